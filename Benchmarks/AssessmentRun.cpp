// The whole assessment of the bundled example project (a two-storey masonry house: the
// pushovers and the static analysis), run headless by the main program in batch mode:
// the analyses one after another with one engine thread and with all threads, then side
// by side (one worker process per processor) with one engine thread each, the last ones
// taking the processors that the ended ones left (the program's choice when no thread
// count is given). Prints the wall
// time of each run, the time of each analysis (from the step lines of the engine's
// files), the total, the time per equilibrium iteration, the share of the engine's time
// in the equation solver, the element loop, the output requests and the print commands
// (the engine's "/print_time_shares" line) and their milliseconds per iteration, the time
// per iteration without the print commands (they print the capacity curves' table, which
// only the kept engine inputs of "/backupinpoutfiles" hold), the skyline profile
// of the largest analysis (its equations and column heights) with the set-ups of the
// equations per iteration, whether the capacity curves (the monitor lines
// "LD_DIAGRAM_VALUE_X" / "LD_DIAGRAM_VALUE_Y") of the runs are identical and whether the
// saved project files are.
//
//   Bench_AssessmentRun [--threads=N] [--workers=N] [--passive] [--keep] [--project=FILE.mrv] [--program=Morvane]
//                       [--storeys=N --modules=M] [--write=FILE.mrv]
//
// --storeys and --modules assess a larger building derived from the project (its top
// storey copied upwards, the whole copied beside itself; LargerBuilding.h); --write only
// saves that building to the file and runs nothing.
//
// Each run works in a fresh temporary folder (removed afterwards unless --keep). --passive
// runs the program with OMP_WAIT_POLICY=passive: on a machine loaded by other work, idle
// threads spinning at the element loop's barriers take the processors from the busy ones.
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LargerBuilding.h"

namespace fs = std::filesystem;

namespace {

struct Shares {
  bool found = false;
  double solver = 0.0, elements = 0.0, output = 0.0, job = 0.0;
  double print = 0.0;   // the output the input's commands write at once (0 from an engine without the share)
  long iterations = 0;  // equilibrium iterations of the job
  // The job's time outside the four parts.
  double other() const { return job - solver - elements - output - print; }
};

// The skyline's profile as the engine prints it at each set-up of the equations: the
// factorisation's work grows with the square of the column heights, so a poor node order
// shows here first.
struct Profile {
  int setups = 0;                // profile statistics blocks (one per step)
  long equations = 0;            // of the last set-up
  double average_height = 0.0;   // of the last set-up
  long maximum_height = 0;       // of the last set-up
  double entries() const { return average_height * static_cast<double>(equations); }
};

struct Analysis {
  int number = 0;
  Profile profile;
  double seconds = -1.0;            // from the step lines; negative when there are none
  long iterations = 0;              // equilibrium iterations of all steps
  std::vector<std::string> curve;   // the capacity curve's monitor lines, in order
  Shares shares;
};

struct Run {
  int threads = 0;
  int workers = 1;
  int exit_code = -1;
  double wall = 0.0;
  fs::path folder;
  std::map<int, Analysis> analyses;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The "all:" seconds of the last "Step: ... completed. Elapsed CPU (sec) - step this: x, all: y"
// line of a text; negative when there is none.
double last_elapsed_all(const std::string& text) {
  double all = -1.0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("completed. Elapsed") == std::string::npos) continue;
    const size_t at = line.rfind("all:");
    if (at == std::string::npos) continue;
    char* end = nullptr;
    const double v = std::strtod(line.c_str() + at + 4, &end);
    if (end != line.c_str() + at + 4) all = v;
  }
  return all;
}

// The engine's line "Time shares [sec]: solver: s (..), element loop: e (..), output: o (..), print: p (..),
// job: t, iterations: n". The engine counts the iterations itself: its iteration tables also hold
// line-search rows and stop at the message limit.
Shares read_shares(const std::string& text) {
  Shares s;
  const size_t at = text.rfind("Time shares [sec]:");
  if (at == std::string::npos) return s;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  auto value = [&line](const char* key, double& v) {
    const size_t k = line.find(key);
    if (k == std::string::npos) return false;
    v = std::strtod(line.c_str() + k + std::char_traits<char>::length(key), nullptr);
    return true;
  };
  double iterations = 0.0;
  s.found = value("solver:", s.solver) && value("element loop:", s.elements) && value("output:", s.output) &&
            value("job:", s.job) && value("iterations:", iterations);
  value("print:", s.print);
  s.iterations = static_cast<long>(iterations);
  return s;
}

// The engine's "Global matrix profile statistics (SkyLine Matrix)" blocks of an output text.
Profile read_profile(const std::string& text) {
  Profile p;
  auto number_after = [&text](const char* key, size_t from, size_t to, double& v) {
    const size_t k = text.find(key, from);
    if (k == std::string::npos || k >= to) return false;
    v = std::strtod(text.c_str() + k + std::char_traits<char>::length(key), nullptr);
    return true;
  };
  const std::string title = "Global matrix profile statistics (SkyLine Matrix)";
  for (size_t at = text.find(title); at != std::string::npos; at = text.find(title, at + title.size())) {
    const size_t end = std::min(text.size(), at + 400);
    double n = 0.0, average = 0.0, maximum = 0.0;
    if (!number_after("Number of global dofs:", at, end, n) || !number_after("Average column height:", at, end, average) ||
        !number_after("Maximum column height:", at, end, maximum))
      continue;
    ++p.setups;
    p.equations = static_cast<long>(n), p.average_height = average, p.maximum_height = static_cast<long>(maximum);
  }
  return p;
}

// The monitor lines of the capacity curve, as the setup script reads them.
std::vector<std::string> curve_lines(const std::string& text) {
  std::vector<std::string> curve;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    if ((first == "LD_DIAGRAM_VALUE_X" || first == "LD_DIAGRAM_VALUE_Y") && second == "Step:") curve.push_back(line);
  }
  return curve;
}

fs::path own_directory() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

// Runs the program in the folder with the arguments; its standard streams go to files there.
int run_program(const fs::path& program, const fs::path& folder, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = open("/dev/null", O_RDONLY);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    if (none >= 0) dup2(none, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

Run assess(const fs::path& program, const fs::path& project, int threads, int workers) {
  Run run;
  run.threads = threads;
  run.workers = workers;
  char pattern[] = "/tmp/zk_assessment_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return run;
  run.folder = pattern;
  fs::copy_file(project, run.folder / project.filename());
  std::vector<std::string> args = {project.filename().string(), "/batch_execute", "/backupinpoutfiles",
                                   "/print_time_shares", "/analysis_workers=" + std::to_string(workers)};
  // Without a thread count the program gives the last analyses the processors the ended ones left.
  if (threads > 0) args.push_back("/num_threads=" + std::to_string(threads));
  const auto start = std::chrono::steady_clock::now();
  run.exit_code = run_program(program, run.folder, args);
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const std::string base = project.stem().string();
  const fs::path files = run.folder / base;
  for (int n = 1; n <= 99; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%02d", base.c_str(), n);
    const fs::path msg = files / (std::string(name) + ".msg"), out = files / (std::string(name) + ".out");
    if (!fs::exists(msg) && !fs::exists(out)) continue;
    Analysis a;
    a.number = n;
    const std::string msg_text = read_text(msg), out_text = read_text(out);
    a.seconds = last_elapsed_all(msg_text);
    if (a.seconds < 0.0) a.seconds = last_elapsed_all(out_text);
    a.shares = read_shares(msg_text);
    a.iterations = a.shares.iterations;
    a.curve = curve_lines(out_text);
    a.profile = read_profile(out_text);
    run.analyses[n] = std::move(a);
  }
  return run;
}

void print_run(const Run& run) {
  const std::string threads = run.threads > 0 ? std::to_string(run.threads) + " engine thread" +
                                                    (run.threads == 1 ? "" : "s")
                                              : "1 engine thread, more for the last";
  std::printf("\n%s, %s: exit code %d, wall time %.2f s, folder %s\n",
              run.workers == 1 ? "in turn" : (std::to_string(run.workers) + " analyses at once").c_str(),
              threads.c_str(), run.exit_code, run.wall, run.folder.c_str());
  // steps: the engine's elapsed time at its last step ("all:"); job: from the job's start
  // to its end, input and the closing output included.
  std::printf("%8s %10s %10s %10s %10s %10s %10s %8s %8s\n", "analysis", "steps [s]", "solver", "elements", "output",
              "print", "job [s]", "points", "iters");
  Shares sum;
  double total = 0.0;
  long iterations = 0;
  for (const auto& [n, a] : run.analyses) {
    if (a.seconds >= 0.0) total += a.seconds;
    iterations += a.iterations;
    char time[32] = "-";
    if (a.seconds >= 0.0) std::snprintf(time, sizeof time, "%.3f", a.seconds);
    if (a.shares.found) {
      std::printf("%8d %10s %10.3f %10.3f %10.3f %10.3f %10.3f %8zu %8ld\n", n, time, a.shares.solver,
                  a.shares.elements, a.shares.output, a.shares.print, a.shares.job, a.curve.size() / 2, a.iterations);
      sum.solver += a.shares.solver, sum.elements += a.shares.elements, sum.output += a.shares.output;
      sum.print += a.shares.print, sum.job += a.shares.job;
    } else {
      std::printf("%8d %10s %10s %10s %10s %10s %10s %8zu %8ld\n", n, time, "-", "-", "-", "-", "-",
                  a.curve.size() / 2, a.iterations);
    }
  }
  std::printf("%8s %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f %8s %8ld\n", "total", total, sum.solver, sum.elements,
              sum.output, sum.print, sum.job, "", iterations);
  if (iterations > 0)
    std::printf("time per iteration: %.3f ms (engine job time / iterations)\n", 1000.0 * sum.job / iterations);
  // The kept engine inputs alone print the capacity curves' table ("/backupinpoutfiles"):
  // an analysis the program runs without the switch does not.
  if (iterations > 0 && sum.print > 0.0)
    std::printf("time per iteration without the print commands: %.3f ms\n",
                1000.0 * (sum.job - sum.print) / iterations);
  if (sum.job > 0.0 && iterations > 0)
    std::printf("per iteration: solver %.3f ms, element loop %.3f ms, output %.3f ms, print %.3f ms, other %.3f ms\n",
                1000.0 * sum.solver / iterations, 1000.0 * sum.elements / iterations, 1000.0 * sum.output / iterations,
                1000.0 * sum.print / iterations, 1000.0 * sum.other() / iterations);
  // The largest analysis's profile; a set-up per step, each followed by one factorisation
  // under the modified Newton-Raphson and arc-length methods of the pushovers.
  const Analysis* largest = nullptr;
  long setups = 0;
  for (const auto& [n, a] : run.analyses) {
    setups += a.profile.setups;
    if (largest == nullptr || a.profile.entries() > largest->profile.entries()) largest = &a;
  }
  if (largest != nullptr && largest->profile.setups > 0)
    std::printf("skyline profile: %ld equations, average column height %.1f, maximum %ld (%.2f M entries); %ld "
                "set-ups of the equations, %.3f per iteration\n",
                largest->profile.equations, largest->profile.average_height, largest->profile.maximum_height,
                1e-6 * largest->profile.entries(), setups,
                iterations > 0 ? static_cast<double>(setups) / static_cast<double>(iterations) : 0.0);
  if (sum.job > 0.0)
    std::printf("engine time shares: solver %.1f %%, element loop %.1f %%, output %.1f %%, print %.1f %%, "
                "other %.1f %%\n",
                100.0 * sum.solver / sum.job, 100.0 * sum.elements / sum.job, 100.0 * sum.output / sum.job,
                100.0 * sum.print / sum.job, 100.0 * sum.other() / sum.job);
  std::fflush(stdout);  // a larger building's run takes minutes: its table shows when it ends
}

// "identical", or the first difference of the capacity curves.
std::string compare_curves(const Run& a, const Run& b) {
  if (a.analyses.size() != b.analyses.size())
    return "different: " + std::to_string(a.analyses.size()) + " against " + std::to_string(b.analyses.size()) +
           " analyses";
  for (const auto& [n, x] : a.analyses) {
    const auto it = b.analyses.find(n);
    if (it == b.analyses.end()) return "different: analysis " + std::to_string(n) + " missing in the second run";
    const std::vector<std::string>& p = x.curve;
    const std::vector<std::string>& q = it->second.curve;
    for (size_t i = 0; i < p.size() && i < q.size(); ++i)
      if (p[i] != q[i]) return "different: analysis " + std::to_string(n) + "\n  " + p[i] + "\n  " + q[i];
    if (p.size() != q.size())
      return "different: analysis " + std::to_string(n) + " has " + std::to_string(p.size()) + " against " +
             std::to_string(q.size()) + " curve lines";
  }
  return "identical";
}

// The processors this process may run on (e.g. under taskset), as Morvane counts them.
int usable_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path bin = own_directory();
  fs::path program = bin / "Morvane";
  fs::path project = fs::path(ZK_SOURCE_DIR) / "Examples" / "TwoStoreyHouse.mrv";
  int all = usable_processors();
  int workers = 0;  // one per processor
  bool keep = false;
  bool passive = false;
  int storeys = 0, modules = 0;
  bool sizes_given = false;
  fs::path written;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--threads=", 0) == 0) all = std::atoi(a.c_str() + 10);
    else if (a.rfind("--workers=", 0) == 0) workers = std::atoi(a.c_str() + 10);
    else if (a == "--keep") keep = true;
    else if (a == "--passive") passive = true;
    else if (a.rfind("--project=", 0) == 0) project = fs::absolute(a.substr(10));
    else if (a.rfind("--program=", 0) == 0) program = fs::absolute(a.substr(10));
    else if (a.rfind("--storeys=", 0) == 0) storeys = std::atoi(a.c_str() + 10), sizes_given = true;
    else if (a.rfind("--modules=", 0) == 0) modules = std::atoi(a.c_str() + 10), sizes_given = true;
    else if (a.rfind("--write=", 0) == 0) written = fs::absolute(a.substr(8));
    else {
      std::fprintf(stderr,
                   "usage: %s [--threads=N] [--workers=N] [--passive] [--keep] [--project=FILE.mrv] "
                   "[--program=Morvane] [--storeys=N --modules=M] [--write=FILE.mrv]\n",
                   argv[0]);
      return 2;
    }
  }
  if (all < 1) all = 1;
  if (workers < 1) workers = usable_processors();
  if (workers < 2) workers = 2;
  if (!fs::exists(program) || !fs::exists(project)) {
    std::fprintf(stderr, "missing %s or %s\n", program.c_str(), project.c_str());
    return 2;
  }
  fs::path derived_folder;
  if (sizes_given) {
    if (storeys < 1 || modules < 1) {
      std::fprintf(stderr, "--storeys and --modules go together, each at least 1\n");
      return 2;
    }
    fs::path to = written;
    if (to.empty()) {
      char pattern[] = "/tmp/zk_building_XXXXXX";
      if (mkdtemp(pattern) == nullptr) return 2;
      derived_folder = pattern;
      to = derived_folder / (project.stem().string() + "_" + std::to_string(storeys) + "x" + std::to_string(modules) +
                             ".mrv");
    }
    bench::BuildingSize size;
    std::string error;
    if (!bench::write_larger_building(project.string(), to.string(), storeys, modules, size, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    std::printf("%d storeys x %d modules (storey pitch %.3f m, module width %.3f m): %d walls, %d windows, %d "
                "ceilings in %s\n",
                size.storeys, size.modules, size.storey_pitch, size.width, size.walls, size.windows, size.ceilings,
                to.c_str());
    if (!written.empty()) return 0;
    project = to;
  } else if (!written.empty()) {
    std::fprintf(stderr, "--write needs --storeys and --modules\n");
    return 2;
  }
  if (passive) setenv("OMP_WAIT_POLICY", "passive", 1);
  std::printf("assessment of %s by %s%s\n", project.c_str(), program.c_str(),
              passive ? " (OMP_WAIT_POLICY=passive)" : "");
  std::vector<Run> runs;
  runs.push_back(assess(program, project, 1, 1));
  print_run(runs.back());
  runs.push_back(assess(program, project, all, 1));
  print_run(runs.back());
  runs.push_back(assess(program, project, 0, workers));
  print_run(runs.back());
  std::printf("\nwall time: in turn %.2f s, %d analyses at once %.2f s (%.1f times faster)\n", runs[0].wall, workers,
              runs[2].wall, runs[2].wall > 0.0 ? runs[0].wall / runs[2].wall : 0.0);
  bool ok = true;
  for (size_t k = 1; k < runs.size(); ++k) {
    const std::string same = compare_curves(runs[0], runs[k]);
    std::printf("capacity curves, in turn with 1 thread against run %zu: %s\n", k + 1, same.c_str());
    ok = ok && same == "identical";
  }
  // The project files differ in the elapsed times of the kept engine texts; the test
  // compares them whole with "/ignore_time".
  for (const Run& r : runs) {
    if (r.exit_code != 0 || r.analyses.empty()) ok = false;
    if (!keep && !r.folder.empty()) fs::remove_all(r.folder);
  }
  if (!keep && !derived_folder.empty()) fs::remove_all(derived_folder);
  return ok ? 0 : 1;
}
