// The thread count of the element loops and the per-thread heaps sized to it.
#include <omp.h>

#include <algorithm>
#include <cstdlib>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKThreadContainer.h"

void zk_set_runtime_threads(int count);

void ZKFEModel::set_threads_use(int threads, int chunk) {
  const int p = omp_get_num_procs();
  const int requested = threads >= 0 ? threads : p - std::abs(threads);
  if (requested < 0) {
    num_threads = 0;
    zk_set_runtime_threads(1);
  } else {
    num_threads = std::min(requested, p);
    zk_set_runtime_threads(num_threads < 1 ? 1 : num_threads);
  }
  min_chunk_size_per_thread = chunk < 0 ? 0 : chunk;
  const int e = std::max(num_threads, 1);
  get_TLS_Global_IntHeap().set_containers(e, 259);
  get_TLS_Global_VoidPtrHeap().set_containers(e, 3);
  get_TLS_Global_ObjectPtrHeap().set_containers(e, 340);
}
