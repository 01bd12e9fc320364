// One pass of the element loop (stiffness and internal forces, mode 3) over 100 000
// four-node plane elements on a strip, at 0 (sequential), 1, 2, 4 and 8 threads,
// printed as a speed-up table against one thread. Each element integrates its 8 x 8
// stiffness at 2 x 2 Gauss points and its internal forces K u from a displacement
// field; the assembly into the skyline matrix runs in element order on the calling
// thread, so the results are the same at every thread count (checked here too). Each
// row is the best of five passes; on a loaded machine the parallel rows suffer most.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MFC/ZKModuleStateData.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Times the model's element loop with a small quad element and compares a checksum of the results
// between thread counts. build_model writes the strip as input text, points the process-wide
// streams at its own buffers and lets the model read the text. main then maps the equations and
// calls calculate_global_data repeatedly, while calculate_element leaves its stiffness and forces
// in scratch objects of the running thread. The stream pointers and FE_Model_Ptr are shared state
// that build_model sets and main resets after the model is gone.
extern "C" void openblas_set_num_threads(int);

namespace {

template <class T>
T& scratch(int slot) {
  // Each thread takes its own container, numbered from 1, so elements computed at the same time do
  // not write over each other's results.
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  // Object 1 of the heap is an index table that turns the slot into the object's place in the
  // heap. Slot 1 takes the stiffness here and slot 3 the internal forces.
  AB_UM<int, int>* indices = nullptr;
  get_object_ptr(heap, 1, indices);
  T* object = nullptr;
  get_object_ptr(heap, (*indices)(slot), object);
  return *object;
}

}  // namespace

// Bilinear plane-stress quad, E = 1, nu = 0.3, thickness 1.
class ZKBenchQuad4_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKBenchQuad4_2D, ZKElementType)

 public:
  ZKBenchQuad4_2D() = default;
  ZKBenchQuad4_2D(const ZKBenchQuad4_2D&) = default;
  ZKBenchQuad4_2D& operator=(const ZKBenchQuad4_2D&) = default;
  void preset_finite_element(unsigned) override {
    number_of_nodes = 4;
    node_dofs.SetSize(4, -1);
    node_local_dofs.SetSize(4, -1);
    for (int i = 1; i <= 4; ++i) {
      // Bits 1 and 2 stand for the x and y displacements, in line with active_dofs in build_model
      // and the order u[2a], u[2a+1] below.
      node_dofs(i) = 3u;
      node_local_dofs(i) = 0u;
    }
  }
  void set_finite_element(ZKElementGroup*, unsigned, int) override {}
  void calculate_element(ZKElementGroup*, ZKElement* element, ZKGlobalVector*, unsigned mode) override {
    ZKFEModel* model = FE_Model_Ptr.get();
    double x[4], y[4], u[8];
    for (int a = 0; a < 4; ++a) {
      const ZKNode& n = model->nodes(static_cast<int>(element->incidences(a + 1)));
      x[a] = n.coords(1);
      y[a] = n.coords(2);
      // The displacements come from a fixed field of the coordinates, not from the vector passed
      // in, so the forces are non-zero although main zeroes its u.
      u[2 * a] = 1e-3 * x[a] * y[a];
      u[2 * a + 1] = -2e-3 * x[a];
    }
    const double nu = 0.3, c = 1.0 / (1.0 - nu * nu);
    const double D[3][3] = {{c, c * nu, 0}, {c * nu, c, 0}, {0, 0, c * (1 - nu) / 2}};
    double K[8][8] = {};
    const double g = 1.0 / std::sqrt(3.0);
    // Corners run counter-clockwise from (-1,-1), and the incidences must follow the same order to
    // keep det positive. A unit square gives J = diag(0.5, 0.5) and det = 0.25.
    const double xi_a[4] = {-1, 1, 1, -1}, eta_a[4] = {-1, -1, 1, 1};
    // The 2 x 2 Gauss weights are all 1, so det is the only factor in the sum for K.
    for (int gp = 0; gp < 4; ++gp) {
      const double xi = g * xi_a[gp], eta = g * eta_a[gp];
      double dxi[4], deta[4];
      for (int a = 0; a < 4; ++a) {
        dxi[a] = 0.25 * xi_a[a] * (1 + eta * eta_a[a]);
        deta[a] = 0.25 * eta_a[a] * (1 + xi * xi_a[a]);
      }
      double J[2][2] = {};
      for (int a = 0; a < 4; ++a) {
        J[0][0] += dxi[a] * x[a];
        J[0][1] += dxi[a] * y[a];
        J[1][0] += deta[a] * x[a];
        J[1][1] += deta[a] * y[a];
      }
      const double det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
      double B[3][8] = {};
      for (int a = 0; a < 4; ++a) {
        // Derivatives in x and y through the inverse of J, whose rows belong to xi and eta and
        // whose columns belong to x and y.
        const double dx = (J[1][1] * dxi[a] - J[0][1] * deta[a]) / det;
        const double dy = (-J[1][0] * dxi[a] + J[0][0] * deta[a]) / det;
        B[0][2 * a] = dx;
        B[1][2 * a + 1] = dy;
        B[2][2 * a] = dy;
        B[2][2 * a + 1] = dx;
      }
      // K += B^T D B det
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
          double s = 0.0;
          for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) s += B[p][i] * D[p][q] * B[q][j];
          K[i][j] += s * det;
        }
    }
    if (mode & 2u) {
      RMO& Ke = scratch<RMO>(1);
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) Ke(i + 1, j + 1) = K[i][j];
    }
    // The forces need K too, which is why K is integrated before either mode bit is looked at.
    if (mode & 1u) {
      RCVO& F = scratch<RCVO>(3);
      for (int i = 0; i < 8; ++i) {
        double s = 0.0;
        for (int j = 0; j < 8; ++j) s += K[i][j] * u[j];
        F(i + 1) = s;
      }
    }
  }
};
ZK_IMPLEMENT_OBJECT(ZKBenchQuad4_2D, ZKElementType, 1)

namespace {

constexpr int kElements = 100000;

// The strip 1 x kElements of unit squares read through the input.
struct SavedStreams {
  std::ostream *out = nullptr, *err = nullptr, *msg = nullptr;
  ZKIStream* input = nullptr;
};
SavedStreams saved;

std::unique_ptr<ZKFEModel> build_model() {
  zk_register_calling_module("ZKBenchGlobalData");
  saved.out = ZKZeltoStreams::zkout1_ptr;
  saved.err = ZKZeltoStreams::zkerr_ptr;
  saved.msg = ZKZeltoStreams::zkmsg_ptr;
  std::ostringstream text;
  text << "TASK DIMENSION 2\nJOINT COORDINATES";
  // Nodes are numbered across the strip: 2i+1 at (i,0) and 2i+2 at (i,1). Element 1 thus has nodes
  // 1, 3, 4, 2, and the node numbers of an element differ by at most 3, which keeps coupled nodes
  // close together.
  for (int i = 0; i <= kElements; ++i) text << " " << 2 * i + 1 << " " << i << " 0 " << 2 * i + 2 << " " << i << " 1";
  text << "\nELEMENT TYPE ID 1 TYPE \"ZKBenchQuad4_2D\"\nELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 4";
  for (int e = 1; e <= kElements; ++e)
    text << " " << e << " " << 2 * e - 1 << " " << 2 * e + 1 << " " << 2 * e + 2 << " " << 2 * e;
  text << "\n";
  // Static, like the buffer and the input stream below, because the global pointers still refer to
  // them after this function returns.
  static std::ostringstream sink;
  ZKZeltoStreams::zkout1_ptr = &sink;
  ZKZeltoStreams::zkerr_ptr = &sink;
  ZKZeltoStreams::zkmsg_ptr = &sink;
  ZKZeltoStreams::use_zkinp_id = 1;
  // Slot 1 must exist before its stream is saved and replaced.
  if (ZKZeltoStreams::zkinp_ptr_heap.GetSize() < 1) ZKZeltoStreams::push_input_level();
  saved.input = ZKZeltoStreams::zkinp_ptr_heap(1);
  static std::stringbuf buffer;
  buffer.str(text.str());
  static ZKIStream stream(&buffer, "bench.inp");
  stream.set_word_length(256);
  ZKZeltoStreams::zkinp_ptr_heap(1) = &stream;
  ZKFEModel::top_level_process_zelto_format = ZKFEModel::GetThisClass();
  auto model = std::make_unique<ZKFEModel>();
  FE_Model_Ptr.set(model.get());
  model->process(INPUT_FORMAT_ZELTO);
  FE_Model_Ptr.set(model.get());
  for (int i = 1; i <= model->nodes.GetSize(); ++i) model->nodes(i).active_dofs = 3u;
  model->global_forces.SetSize(model->nodes.GetSize(), -1);
  return model;
}

}  // namespace

int main() {
  // Keeps BLAS from adding threads of its own, so the rows differ only in the threads of the
  // element loop.
  openblas_set_num_threads(1);
  std::unique_ptr<ZKFEModel> model = build_model();
  ZKSkyLineMatrix K;
  K.set_matrix_symmetry(1);
  K.set_up_global_dofs_mapping();
  ZKGlobalVector u, f;
  u.set_vector(K.get_number_of_dofs(), K.get_total_number_of_dofs());
  f.set_vector(K.get_number_of_dofs(), K.get_total_number_of_dofs());
  u.zero();
  f.zero();
  std::printf("One global-data pass (mode 3: stiffness and internal forces), %d elements, %d equations\n",
              model->element_groups(1).elements.GetSize(), K.get_number_of_dofs());
  std::printf("%8s %12s %10s %s\n", "threads", "time [ms]", "speed-up", "same result");
  double reference_time = 0.0;
  double reference_norm = -1.0;
  for (int threads : {0, 1, 2, 4, 8}) {
    model->set_threads_use(threads, 0);
    if (threads == 0) model->num_threads = 0;
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
      const auto t0 = std::chrono::steady_clock::now();
      model->calculate_global_data(&K, nullptr, &f, nullptr, &u, 3);
      const auto t1 = std::chrono::steady_clock::now();
      best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    // The checksum sums the squares of the nodal forces, the diagonal and the entries next to it,
    // outside the timed part.
    double norm = 0.0;
    for (int i = 1; i <= model->nodes.GetSize(); ++i)
      for (int j = 1; j <= model->global_forces(i).rows(); ++j) norm += model->global_forces(i)(j) * model->global_forces(i)(j);
    int hint = 0;
    for (int e = 1; e <= K.get_number_of_dofs(); ++e) {
      const double d = *K.value_ptr(e, e, hint);
      norm += d * d;
      // A null pointer for the neighbouring entry adds nothing to the sum.
      if (e > 1)
        if (const double* c = K.value_ptr(e - 1, e, hint)) norm += *c * *c;
    }
    if (threads == 1) reference_time = best;
    // The first row, the sequential one, sets the reference. The comparison below is exact, so
    // even a rounding difference from another order of summation prints NO.
    if (reference_norm < 0) reference_norm = norm;
    // The sequential row runs before the one-thread time is known and prints a dash. With 80 ms at
    // one thread and 20 ms at four, the four-thread row shows 4.00.
    const double speed_up = threads >= 1 && reference_time > 0 ? reference_time / best : 0.0;
    std::printf("%8s %12.1f %10s %s\n", threads == 0 ? "seq" : std::to_string(model->num_threads).c_str(), best,
                threads >= 1 ? std::to_string(speed_up).substr(0, 4).c_str() : "-",
                norm == reference_norm ? "yes" : "NO");
    std::fflush(stdout);
  }
  model.reset();
  FE_Model_Ptr.set(nullptr);
  // The streams of this run go before the process's own are torn down.
  ZKZeltoStreams::zkinp_ptr_heap(1) = saved.input;
  ZKZeltoStreams::zkout1_ptr = saved.out;
  ZKZeltoStreams::zkerr_ptr = saved.err;
  ZKZeltoStreams::zkmsg_ptr = saved.msg;
  std::fflush(stdout);
  return 0;
}
