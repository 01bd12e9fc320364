// Team of threads of the skyline solver: tasks handed out by one counter, a short spin
// and then a blocking wait on both sides of a run. The caller waits for the tasks, not
// for the threads: a thread that wakes late finds nothing left and never holds it up.
#include "ZKSkyLineTeam.h"

#include <immintrin.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Some tens of microseconds of pause instructions, then the thread blocks.
constexpr int kSpins = 2000;
}  // namespace

struct ZKSkyLineTeam::State {
  std::mutex m;
  std::condition_variable wake, done;
  std::atomic<unsigned> generation{0};
  std::atomic<int> next{0}, finished{0};
  int count = 0;
  int inside = 0;  // workers taking tasks of the current run (guarded by m)
  const std::function<void(int)>* task = nullptr;
  bool quit = false;
  std::exception_ptr error;
  std::vector<std::thread> workers;

  void work() {
    for (int t; (t = next.fetch_add(1, std::memory_order_acq_rel)) < count;) {
      try {
        (*task)(t);
      } catch (...) {
        std::lock_guard<std::mutex> lock(m);
        if (!error) error = std::current_exception();
      }
      if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
        std::lock_guard<std::mutex> lock(m);
        done.notify_all();
      }
    }
  }

  void worker() {
    unsigned seen = 0;
    for (;;) {
      for (int i = 0; i < kSpins && generation.load(std::memory_order_acquire) == seen; ++i) _mm_pause();
      {
        std::unique_lock<std::mutex> lock(m);
        wake.wait(lock, [&] { return generation.load(std::memory_order_relaxed) != seen || quit; });
        if (quit) return;
        seen = generation.load(std::memory_order_relaxed);
        ++inside;
      }
      work();
      std::lock_guard<std::mutex> lock(m);
      if (--inside == 0) done.notify_all();
    }
  }
};

ZKSkyLineTeam::ZKSkyLineTeam(int threads) : state(std::make_unique<State>()) {
  for (int i = 1; i < threads; ++i) state->workers.emplace_back([s = state.get()] { s->worker(); });
}

ZKSkyLineTeam::~ZKSkyLineTeam() {
  {
    std::lock_guard<std::mutex> lock(state->m);
    state->quit = true;
  }
  state->wake.notify_all();
  for (std::thread& t : state->workers) t.join();
}

int ZKSkyLineTeam::size() const { return static_cast<int>(state->workers.size()) + 1; }

void ZKSkyLineTeam::run(int count, const std::function<void(int)>& task) {
  State& s = *state;
  if (s.workers.empty() || count <= 1) {
    for (int t = 0; t < count; ++t) task(t);
    return;
  }
  {
    std::unique_lock<std::mutex> lock(s.m);
    // Late threads of the last run leave before its task and counters change.
    s.done.wait(lock, [&] { return s.inside == 0; });
    s.task = &task;
    s.count = count;
    s.error = nullptr;
    s.next.store(0, std::memory_order_relaxed);
    s.finished.store(0, std::memory_order_relaxed);
    s.generation.fetch_add(1, std::memory_order_release);
  }
  s.wake.notify_all();
  s.work();
  for (int i = 0; i < kSpins && s.finished.load(std::memory_order_acquire) != count; ++i) _mm_pause();
  std::unique_lock<std::mutex> lock(s.m);
  s.done.wait(lock, [&] { return s.finished.load(std::memory_order_acquire) == count; });
  if (s.error) {
    std::exception_ptr e = s.error;
    s.error = nullptr;
    lock.unlock();
    std::rethrow_exception(e);
  }
}
