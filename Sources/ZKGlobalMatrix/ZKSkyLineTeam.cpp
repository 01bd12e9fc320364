// Team of threads of the skyline solver. One atomic word holds the run's generation,
// its task count and the next task: a thread claims a task by advancing the word, so a
// claim can only succeed while that run is on, and no lock is taken while the threads
// are awake. Idle threads spin a while and then block; the caller waits for the tasks,
// not for the threads, so a thread that wakes late never holds it up. A team of OpenMP
// threads is one parallel region kept open by a thread of its own, its first member,
// which takes no task: the caller works in its place, under its thread number 0.
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"

#include <dirent.h>
#include <fcntl.h>
#include <immintrin.h>
#include <linux/futex.h>
#include <omp.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// About 200 microseconds of pause instructions (longer than the serial step between
// two runs of the factorisation), then the thread blocks.
constexpr int kSpins = 8000;

extern "C" int openblas_get_num_threads() __attribute__((weak));
extern "C" void openblas_set_num_threads(int) __attribute__((weak));

// generation (24 bits) | count (20 bits) | next task (20 bits)
constexpr uint64_t kIndexBits = 20, kMask = (uint64_t{1} << kIndexBits) - 1;
constexpr int kMaxTasks = static_cast<int>(kMask);
inline uint64_t generation_of(uint64_t w) { return w >> (2 * kIndexBits); }
inline int count_of(uint64_t w) { return static_cast<int>((w >> kIndexBits) & kMask); }
inline int index_of(uint64_t w) { return static_cast<int>(w & kMask); }

// The blocked threads wait on a word of their own, which every run and the end of the
// team change: the caller wakes as many of them as it asks for in one call, and they
// take no lock on their way back.
void wait_for_change(std::atomic<uint32_t>& word, uint32_t seen) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}
void wake_waiting(std::atomic<uint32_t>& word, int count) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

}  // namespace

struct ZKSkyLineTeam::State {
  // The word that spinning threads read and the count that every finished task writes
  // on lines of their own.
  alignas(64) std::atomic<uint64_t> word{0};
  alignas(64) std::atomic<int> finished{0};
  alignas(64) std::atomic<bool> quit{false};
  alignas(64) std::atomic<uint32_t> bell{0};  // changed by every run and by the end: blocked threads wait on it
  std::atomic<int> sleepers{0};               // threads blocked or about to block on it
  const std::function<void(int)>* task = nullptr;  // set before its run is published
  int spins = kSpins;  // pauses of an idle thread before it blocks
  int caller_spins = kSpins;  // pauses of the caller waiting for the last tasks before it blocks
  int members = 1;     // the threads that take tasks, the caller counted
  std::mutex m;
  std::condition_variable done, quitting;
  bool caller_waiting = false;
  int pending = 0;  // tasks of the run started last (the caller's own)
  std::exception_ptr error;
  std::vector<std::thread> workers;  // of an OpenMP team: the thread that holds its region

  // The first member of an OpenMP team holds the region until the team goes.
  void hold_region() {
    std::unique_lock<std::mutex> lock(m);
    quitting.wait(lock, [&] { return quit.load(std::memory_order_acquire); });
  }

  // Claims and runs tasks of generation g until none is left or another run began.
  void work(uint64_t w, uint64_t g) {
    while (generation_of(w) == g && index_of(w) < count_of(w)) {
      if (!word.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
      const int count = count_of(w);
      try {
        (*task)(index_of(w));
      } catch (...) {
        std::lock_guard<std::mutex> lock(m);
        if (!error) error = std::current_exception();
      }
      if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
        std::lock_guard<std::mutex> lock(m);
        if (caller_waiting) done.notify_all();
      }
      w = word.load(std::memory_order_acquire);
    }
  }

  void worker() {
    uint64_t seen = 0;
    for (;;) {
      uint64_t w = word.load(std::memory_order_acquire);
      for (int spun = 0; generation_of(w) == seen; w = word.load(std::memory_order_acquire)) {
        if (quit.load(std::memory_order_acquire)) return;
        if (++spun < spins) {
          _mm_pause();
          continue;
        }
        // Counted among the sleepers before it looks at the word once more: a run published
        // after that look finds it counted and rings, and the bell read before the look has
        // changed by then, so that the wait returns at once.
        const uint32_t rung = bell.load();
        sleepers.fetch_add(1);
        if (generation_of(word.load()) == seen && !quit.load()) wait_for_change(bell, rung);
        sleepers.fetch_sub(1);
        spun = 0;
      }
      seen = generation_of(w);
      work(w, seen);
    }
  }
};

ZKSkyLineTeam::ZKSkyLineTeam(int threads) : state(std::make_unique<State>()) {
  state->members = std::max(threads, 1);
  for (int i = 1; i < threads; ++i) state->workers.emplace_back([s = state.get()] { s->worker(); });
}

std::unique_ptr<ZKSkyLineTeam> ZKSkyLineTeam::blocking_members(int threads) {
  constexpr int kIdleSpins = 256, kCallerSpins = 8000;
  return openmp_members(threads, kIdleSpins, kCallerSpins);
}

std::unique_ptr<ZKSkyLineTeam> ZKSkyLineTeam::openmp_members(int threads, int spins, int caller_spins) {
  std::unique_ptr<ZKSkyLineTeam> team(new ZKSkyLineTeam(1));
  State& s = *team->state;
  s.spins = std::max(spins, 0);
  s.caller_spins = caller_spins < 0 ? s.spins : caller_spins;
  s.members = std::max(threads, 1);
  if (s.members > 1)
    s.workers.emplace_back([p = &s] {
#pragma omp parallel num_threads(p->members)
      {
        if (omp_get_thread_num() == 0)
          p->hold_region();
        else
          p->worker();
      }
    });
  return team;
}

ZKSkyLineTeam::~ZKSkyLineTeam() {
  {
    std::lock_guard<std::mutex> lock(state->m);
    state->quit.store(true);
  }
  state->bell.fetch_add(1);
  wake_waiting(state->bell, INT_MAX);
  state->quitting.notify_all();
  for (std::thread& t : state->workers) t.join();
}

namespace {

// The processors online, looked up once: the C library reads them from a file at every
// call, and the element loop asks for each of its windows.
int online_processors(int otherwise) {
  static const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : otherwise;
}

// The processors that others' running threads leave: those of the system less the
// others, at most those of the process's set (the others may run outside it).
int processors_left(int others, int otherwise) {
  cpu_set_t set;
  const int own = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : otherwise;
  return std::min(own, online_processors(own) - std::max(0, others));
}

// The fourth field of the load average: the threads running or runnable on the system
// now, the caller's too. Read through a descriptor kept by the thread, without a stream.
int running_threads() {
  // (A forked child reads through its copy: the read names its own offset.)
  struct Kept {
    int fd = -1;
    ~Kept() {
      if (fd >= 0) close(fd);
    }
  };
  thread_local Kept kept;
  if (kept.fd < 0) kept.fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (kept.fd < 0) return 0;
  char text[128];
  const ssize_t n = pread(kept.fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  text[n] = 0;
  // "a b c r/total last": r follows the third space.
  const char* p = text;
  for (int spaces = 0; *p != 0 && spaces < 3; ++p)
    if (*p == ' ') ++spaces;
  int running = 0;
  for (; *p >= '0' && *p <= '9'; ++p) running = running * 10 + (*p - '0');
  return *p == '/' ? running : 0;
}

}  // namespace

int ZKSkyLineTeam::usable_threads(int requested) {
  if (requested <= 1) return 1;
  int running = running_threads();
  // Less our own running threads (this one, the pools of OpenMP and of the mathematics
  // library still spinning after their last region): they give way to the team.
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      char path[300], line[512];
      std::snprintf(path, sizeof path, "/proc/self/task/%s/stat", e->d_name);
      std::FILE* f = std::fopen(path, "r");
      if (f == nullptr) continue;
      const size_t n = std::fread(line, 1, sizeof line - 1, f);
      std::fclose(f);
      line[n] = 0;
      const char* close = std::strrchr(line, ')');
      if (close != nullptr && close[1] == ' ' && close[2] == 'R') --running;
    }
    closedir(dir);
  }
  return std::max(1, std::min(requested, processors_left(running, requested)));
}

int ZKSkyLineTeam::idle_processors(int requested) {
  if (requested <= 1) return 1;
  // One look at the run queue every two milliseconds: the loops that ask come back
  // within a millisecond, and the count changes on the scale of the scheduler's slices.
  using clock = std::chrono::steady_clock;
  thread_local clock::time_point looked;
  thread_local int idle = 1;
  const clock::time_point now = clock::now();
  if (now - looked >= std::chrono::milliseconds(2)) {
    looked = now;
    idle = processors_left(running_threads() - 1, requested);  // the caller is one of the running
  }
  return std::max(1, std::min(requested, idle));
}

int ZKSkyLineTeam::size() const { return state->members; }

void ZKSkyLineTeam::run(int count, const std::function<void(int)>& task, int woken) {
  if (state->workers.empty() || count <= 1) {
    for (int t = 0; t < count; ++t) task(t);
    return;
  }
  for (int first = 0; first < count; first += kMaxTasks) {  // more tasks than a word counts: in parts
    const int n = std::min(kMaxTasks, count - first);
    const std::function<void(int)> part = [&](int t) { task(first + t); };
    start(n, first == 0 && n == count ? task : part, woken);
    wait();
  }
}

void ZKSkyLineTeam::start(int count, const std::function<void(int)>& task, int woken) {
  State& s = *state;
  s.pending = count;
  if (s.workers.empty() || count <= 0) {
    s.task = &task;
    return;
  }
  s.task = &task;
  s.finished.store(0, std::memory_order_relaxed);
  const uint64_t g = (generation_of(s.word.load(std::memory_order_relaxed)) + 1) & ((uint64_t{1} << 24) - 1);
  const uint64_t w = (g << (2 * kIndexBits)) | (static_cast<uint64_t>(count) << kIndexBits);
  s.word.store(w);
  s.bell.fetch_add(1);
  const int sleeping = s.sleepers.load();
  if (sleeping > 0) wake_waiting(s.bell, woken <= 0 || woken >= sleeping ? INT_MAX : woken);
}

void ZKSkyLineTeam::wait() {
  State& s = *state;
  const int n = s.pending;
  s.pending = 0;
  if (n <= 0) return;
  if (s.workers.empty()) {
    for (int t = 0; t < n; ++t) (*s.task)(t);
    return;
  }
  const uint64_t w = s.word.load(std::memory_order_acquire);
  s.work(w, generation_of(w));
  for (int i = 0; i < s.caller_spins && s.finished.load(std::memory_order_acquire) != n; ++i) _mm_pause();
  std::unique_lock<std::mutex> lock(s.m);
  s.caller_waiting = true;
  s.done.wait(lock, [&] { return s.finished.load(std::memory_order_acquire) == n; });
  s.caller_waiting = false;
  if (s.error) {
    std::exception_ptr e = s.error;
    s.error = nullptr;
    lock.unlock();
    std::rethrow_exception(e);
  }
}

ZKSkyLineSerialBlas::ZKSkyLineSerialBlas() {
  if (openblas_get_num_threads != nullptr && openblas_set_num_threads != nullptr) {
    saved = openblas_get_num_threads();
    if (saved > 1) openblas_set_num_threads(1);
  }
}

ZKSkyLineSerialBlas::~ZKSkyLineSerialBlas() {
  if (saved > 1) openblas_set_num_threads(saved);
}
