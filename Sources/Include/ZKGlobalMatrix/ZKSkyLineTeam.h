// A team of threads for the skyline solver's dense products and substitutions. An idle
// thread spins a few microseconds and then blocks, so that it never keeps burning a core
// that a working thread, another pool or another process needs: on a loaded machine a
// team of spinning threads loses far more than it gains.
#pragma once

#include <omp.h>
#include <unistd.h>

#include <functional>
#include <memory>

class ZKSkyLineTeam {
 public:
  // threads counts the calling thread; 1 or less runs every task on the caller.
  explicit ZKSkyLineTeam(int threads);
  // A team of OpenMP threads: members 1 .. threads - 1 of one parallel region held open
  // by a thread of its own (member 0, which takes no task), and the caller in member 0's
  // place, so that a task runs with omp_get_thread_num() 0 .. threads - 1 and finds that
  // thread-numbered scratch. An idle member pauses spins times, then blocks; the caller
  // waiting for the last tasks of a run pauses caller_spins times (spins when negative).
  static std::unique_ptr<ZKSkyLineTeam> openmp_members(int threads, int spins, int caller_spins = -1);
  // The OpenMP team of the engine's loops that come back only after serial work (the
  // element loop after the solver and the output, the tall columns after the element
  // loop): its idle threads block at once, so that none takes a processor from the
  // analyses beside this one meanwhile, and the caller pauses some 200 microseconds at
  // most for the last tasks (it has its processor; a thread that blocks for the few
  // microseconds of a task waits far longer for the scheduler to give it back).
  static std::unique_ptr<ZKSkyLineTeam> blocking_members(int threads);
  ~ZKSkyLineTeam();
  ZKSkyLineTeam(const ZKSkyLineTeam&) = delete;
  ZKSkyLineTeam& operator=(const ZKSkyLineTeam&) = delete;

  // The threads that take tasks, the caller counted.
  int size() const;
  // The threads worth starting for a request: no more than the processors the process
  // may run on, nor than those of the system that no running thread of another process
  // holds at this moment; at least 1. Like the dynamic thread count of OpenMP: on a loaded machine a team that
  // waits for preempted threads runs slower than one thread.
  static int usable_threads(int requested);
  // The same for a loop that asks often, counting every running thread but the caller
  // as another's (its own idle threads block), from a look at the run queue at most
  // every two milliseconds.
  static int idle_processors(int requested);
  // task(0) .. task(count - 1), each once, on any thread of the team including the
  // caller; returns when all have run. The first exception of a task is rethrown here.
  // woken > 0 wakes at most that many blocked threads (those awake take tasks too).
  void run(int count, const std::function<void(int)>& task, int woken = 0);
  // The same in two halves: start hands the tasks to the other threads and returns, so
  // that the caller can do other work; wait takes the tasks still left and returns when
  // all have run. task must live until wait returns; at most 2^20 - 1 tasks.
  void start(int count, const std::function<void(int)>& task, int woken = 0);
  void wait();

 private:
  struct State;
  std::unique_ptr<State> state;
};

// A team kept by the calling thread from call to call: made by make(threads) again for
// another thread count, and in a forked process, whose copy names threads that are not
// there (it is left as it is). Each kind of make keeps a team of its own.
template <class Make>
ZKSkyLineTeam& zk_kept_team(int threads, Make&& make) {
  struct Kept {
    std::unique_ptr<ZKSkyLineTeam> team;
    int threads = 0;
    pid_t owner = 0;
    ~Kept() {
      if (owner != getpid()) (void)team.release();
    }
  };
  thread_local Kept kept;
  const pid_t pid = getpid();
  if (kept.owner != pid) (void)kept.team.release();
  if (!kept.team || kept.threads != threads) {
    kept.team.reset();
    kept.team = make(threads);
    kept.threads = threads;
    kept.owner = pid;
  }
  return *kept.team;
}

// The threads a factorisation or a sweep of the solver takes: the forced count, else one
// inside a parallel region or where the engine runs on one thread, else what take gives
// for the engine's thread count (a look at the run queue: it is asked last).
template <class Take>
int zk_solver_threads(int forced, Take&& take) {
  if (forced > 0) return forced;
  if (omp_in_parallel() != 0 || omp_get_max_threads() <= 1) return 1;
  return take(omp_get_max_threads());
}

// The mathematics library runs single-threaded while it lives: the solver's threads
// share the products themselves, and a long dot product that the library split among
// its own threads would give sums that depend on their count.
class ZKSkyLineSerialBlas {
 public:
  ZKSkyLineSerialBlas();
  ~ZKSkyLineSerialBlas();
  ZKSkyLineSerialBlas(const ZKSkyLineSerialBlas&) = delete;
  ZKSkyLineSerialBlas& operator=(const ZKSkyLineSerialBlas&) = delete;

 private:
  int saved = 1;
};
