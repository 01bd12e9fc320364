#pragma once
// Cumulative wall time of the engine's main parts during a job (equation solver, element
// loop, the output requests of the steps, the output the input's commands write at once)
// and the job's equilibrium iterations, printed at the job's end with the switch
// "/print_time_shares".
// The clocks only read time: they never change what the engine computes or writes.
#include <atomic>
#include <chrono>
#include <cstdint>

struct ZKTimeShares {
  enum Part { SOLVER = 0, ELEMENTS = 1, OUTPUT = 2, PRINT = 3, PARTS = 4 };

  // Empties the sums and starts the job's clock.
  static void reset();
  static void add(Part part, int64_t nanoseconds);
  // One equilibrium iteration of a nonlinear step ended.
  static void count_iteration();
  static int64_t iterations();
  static double seconds(Part part);
  static double job_seconds();
  // Whether the command line asks for the shares.
  static bool requested();
  // The line of the shares on the message stream, when requested.
  static void write_if_requested();
};

// Times its scope into one part. Only the outermost scope of a thread counts, so that
// a part that calls another (output computing element results) is not counted twice.
class ZKTimeShareScope {
 public:
  explicit ZKTimeShareScope(ZKTimeShares::Part part);
  ZKTimeShareScope(const ZKTimeShareScope&) = delete;
  ZKTimeShareScope& operator=(const ZKTimeShareScope&) = delete;
  ~ZKTimeShareScope();

 private:
  ZKTimeShares::Part part;
  bool counts;
  std::chrono::steady_clock::time_point start;
};
