// The skyline solver's team of threads: every task runs once per run, over many runs
// back to back and with work of the caller between start and wait; a task's exception
// reaches the caller and the team goes on; the usable thread count stays within the
// request. A team of OpenMP members runs every task once under a thread number of its
// own, the caller's 0, also when the members slept between runs.
#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ZKGlobalMatrix/ZKSkyLineTeam.h"

namespace {

TEST(SkylineTeam, EveryTaskRunsOncePerRun) {
  for (int threads : {1, 3, 8}) {
    ZKSkyLineTeam team(threads);
    EXPECT_EQ(team.size(), threads);
    std::vector<std::atomic<int>> hits(97);
    for (int run = 0; run < 300; ++run) {
      const int count = 1 + run % 97;
      team.run(count, [&](int t) { hits[t].fetch_add(1); });
      for (int t = 0; t < 97; ++t) {
        ASSERT_EQ(hits[t].load(), t < count ? 1 : 0) << threads << " threads, run " << run << " task " << t;
        hits[t].store(0);
      }
    }
  }
}

TEST(SkylineTeam, StartLetsTheCallerWorkBeforeWait) {
  ZKSkyLineTeam team(8);
  std::vector<std::atomic<int>> hits(40);
  for (int run = 0; run < 100; ++run) {
    const std::function<void(int)> task = [&](int t) { hits[t].fetch_add(1); };
    team.start(40, task);
    volatile double x = 0;
    for (int i = 0; i < 2000 * (run % 5); ++i) x = x + 1.0;  // the caller's own work
    team.wait();
    for (int t = 0; t < 40; ++t) {
      ASSERT_EQ(hits[t].load(), 1) << "run " << run << " task " << t;
      hits[t].store(0);
    }
  }
  team.wait();  // nothing started: returns at once
}

TEST(SkylineTeam, TaskExceptionReachesTheCaller) {
  ZKSkyLineTeam team(4);
  std::atomic<int> ran{0};
  EXPECT_THROW(team.run(50,
                        [&](int t) {
                          ran.fetch_add(1);
                          if (t == 17) throw std::runtime_error("task 17");
                        }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 50) << "the other tasks still run";
  ran.store(0);
  team.run(10, [&](int) { ran.fetch_add(1); });
  EXPECT_EQ(ran.load(), 10);
}

// The caller takes tasks as thread 0, the members inside their region as 1 .. threads-1.
TEST(SkylineTeam, OpenMPMembersTakeEveryTaskUnderTheirThreadNumbers) {
  const std::thread::id caller = std::this_thread::get_id();
  for (int threads : {1, 2, 5}) {
    const auto team = ZKSkyLineTeam::openmp_members(threads, 0);
    EXPECT_EQ(team->size(), threads);
    std::vector<std::atomic<int>> hits(64);
    std::atomic<int> misnumbered{0};
    for (int run = 0; run < 40; ++run) {
      // Every fourth run after a pause in which the members block; every third wakes one
      // of them only.
      if (run % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const int count = 1 + run % 64;
      team->run(
          count,
          [&](int t) {
            hits[t].fetch_add(1);
            const int n = omp_get_thread_num();
            const bool on_caller = std::this_thread::get_id() == caller;
            if (on_caller ? n != 0 || omp_in_parallel() != 0 : n < 1 || n >= threads || omp_in_parallel() == 0)
              misnumbered.fetch_add(1);
          },
          run % 3 == 1 ? 1 : 0);
      for (int t = 0; t < 64; ++t) {
        ASSERT_EQ(hits[t].load(), t < count ? 1 : 0) << threads << " threads, run " << run << " task " << t;
        hits[t].store(0);
      }
    }
    EXPECT_EQ(misnumbered.load(), 0);
    EXPECT_THROW(team->run(9,
                           [](int t) {
                             if (t == 4) throw std::runtime_error("task 4");
                           }),
                 std::runtime_error);
  }
}

TEST(SkylineTeam, UsableThreadsWithinTheRequest) {
  EXPECT_EQ(ZKSkyLineTeam::usable_threads(1), 1);
  EXPECT_EQ(ZKSkyLineTeam::usable_threads(0), 1);
  const int n = ZKSkyLineTeam::usable_threads(8);
  EXPECT_GE(n, 1);
  EXPECT_LE(n, 8);
}

}  // namespace
