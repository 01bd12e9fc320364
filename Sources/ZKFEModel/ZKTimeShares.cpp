// The engine's cumulative time shares and their line in the message file.
#include "ZKFEModel/ZKTimeShares.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>

#include "Platform/Process.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Nanoseconds per part. Relaxed order is enough since each counter stands alone and guards no
// other data.
std::atomic<int64_t> sums[ZKTimeShares::PARTS];
// Zero means that no job has been started by reset; job_seconds then returns 0.
std::atomic<int64_t> job_start{0};
std::atomic<int64_t> iteration_count{0};
// Depth of nested scopes on this thread; only the outermost one adds its time.
thread_local int open_scopes = 0;

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// A scope still open during the reset later adds its whole duration, including the time before it.
void ZKTimeShares::reset() {
  for (auto& s : sums) s.store(0, std::memory_order_relaxed);
  job_start.store(now_ns(), std::memory_order_relaxed);
  iteration_count.store(0, std::memory_order_relaxed);
}

void ZKTimeShares::add(Part part, int64_t nanoseconds) {
  // A part outside the range is dropped silently, as seconds returns 0 for it.
  if (part >= 0 && part < PARTS) sums[part].fetch_add(nanoseconds, std::memory_order_relaxed);
}

void ZKTimeShares::count_iteration() { iteration_count.fetch_add(1, std::memory_order_relaxed); }

int64_t ZKTimeShares::iterations() { return iteration_count.load(std::memory_order_relaxed); }

double ZKTimeShares::seconds(Part part) {
  return part >= 0 && part < PARTS ? static_cast<double>(sums[part].load(std::memory_order_relaxed)) * 1e-9 : 0.0;
}

double ZKTimeShares::job_seconds() {
  const int64_t start = job_start.load(std::memory_order_relaxed);
  return start == 0 ? 0.0 : static_cast<double>(now_ns() - start) * 1e-9;
}

bool ZKTimeShares::requested() {
  for (std::string arg : zk::platform::command_line()) {
    // The argument is a copy, so lowering it leaves the command line alone. The unsigned char
    // parameter matters: tolower is undefined for negative values.
    std::transform(arg.begin(), arg.end(), arg.begin(), [](unsigned char c) { return std::tolower(c); });
    // A substring is enough, so the switch is also found inside a longer argument.
    if (arg.find("/print_time_shares") != std::string::npos) return true;
  }
  return false;
}

void ZKTimeShares::write_if_requested() {
  if (ZKZeltoStreams::zkmsg_ptr == nullptr || !requested()) return;
  const double job = job_seconds();
  const double s = seconds(SOLVER), e = seconds(ELEMENTS), o = seconds(OUTPUT), p = seconds(PRINT);
  // Shares are relative to wall time, so scopes on parallel threads can exceed 100 %: two threads
  // with 3 s each in a 4 s job give 150 %.
  auto share = [job](double x) { return job > 0.0 ? 100.0 * x / job : 0.0; };
  char line[320];
  std::snprintf(line, sizeof line,
                "\nTime shares [sec]: solver: %.3f (%.1f %%), element loop: %.3f (%.1f %%), output: %.3f (%.1f %%), "
                "print: %.3f (%.1f %%), job: %.3f, iterations: %lld\n",
                s, share(s), e, share(e), o, share(o), p, share(p), job, static_cast<long long>(iterations()));
  *ZKZeltoStreams::zkmsg_ptr << line;
  ZKZeltoStreams::zkmsg_ptr->flush();
}

// counts must be taken before the depth grows. An element scope opened inside a solver scope finds
// depth 1 and adds nothing, so its time goes to the solver alone.
ZKTimeShareScope::ZKTimeShareScope(ZKTimeShares::Part p) : part(p), counts(open_scopes == 0) {
  ++open_scopes;
  if (counts) start = std::chrono::steady_clock::now();
}

ZKTimeShareScope::~ZKTimeShareScope() {
  // The depth belongs to the thread, so a scope must end on the thread that opened it.
  --open_scopes;
  if (counts)
    ZKTimeShares::add(part, std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                                .count());
}
