// The engine's cumulative time shares: a scope inside another one of the same thread
// adds nothing (its time is the outer part's), and scopes of parallel threads all add.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "ZKFEModel/ZKTimeShares.h"

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(TimeSharesTest, InnerScopesCountForTheOuterPartOnly) {
  ZKTimeShares::reset();
  {
    ZKTimeShareScope output(ZKTimeShares::OUTPUT);
    sleep_ms(10);
    ZKTimeShareScope elements(ZKTimeShares::ELEMENTS);
    sleep_ms(10);
  }
  EXPECT_GE(ZKTimeShares::seconds(ZKTimeShares::OUTPUT), 0.020);
  EXPECT_EQ(ZKTimeShares::seconds(ZKTimeShares::ELEMENTS), 0.0);
  // After the outer scope a scope of its own counts again.
  { ZKTimeShareScope elements(ZKTimeShares::ELEMENTS); sleep_ms(5); }
  EXPECT_GE(ZKTimeShares::seconds(ZKTimeShares::ELEMENTS), 0.005);
  EXPECT_GE(ZKTimeShares::job_seconds(), 0.025);
  ZKTimeShares::reset();
  for (int p = 0; p < ZKTimeShares::PARTS; ++p) EXPECT_EQ(ZKTimeShares::seconds(ZKTimeShares::Part(p)), 0.0);
}

TEST(TimeSharesTest, ParallelScopesAllAdd) {
  ZKTimeShares::reset();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      ZKTimeShareScope solver(ZKTimeShares::SOLVER);
      sleep_ms(10);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_GE(ZKTimeShares::seconds(ZKTimeShares::SOLVER), 0.040);
}

}  // namespace
