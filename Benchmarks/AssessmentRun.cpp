// The whole assessment of the bundled example project (a two-storey masonry house: the
// pushovers and the static analysis), run headless by the main program in batch mode,
// once with one engine thread and once with all threads. Prints the time of each
// analysis (from the step lines of the engine's files), the total, the share of the
// engine's time in the equation solver, the element loop and the output requests (the
// engine's "/print_time_shares" line), and whether the capacity curves (the monitor
// lines "LD_DIAGRAM_VALUE_X" / "LD_DIAGRAM_VALUE_Y") of the two runs are identical.
//
//   Bench_AssessmentRun [--threads=N] [--passive] [--keep] [--project=FILE.mrv] [--program=Morvane]
//
// Each run works in a fresh temporary folder (removed afterwards unless --keep). --passive
// runs the program with OMP_WAIT_POLICY=passive: on a machine loaded by other work, idle
// threads spinning at the element loop's barriers take the processors from the busy ones.
#include <fcntl.h>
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

namespace fs = std::filesystem;

namespace {

struct Shares {
  bool found = false;
  double solver = 0.0, elements = 0.0, output = 0.0, job = 0.0;
};

struct Analysis {
  int number = 0;
  double seconds = -1.0;            // from the step lines; negative when there are none
  std::vector<std::string> curve;   // the capacity curve's monitor lines, in order
  Shares shares;
};

struct Run {
  int threads = 0;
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

// The engine's line "Time shares [sec]: solver: s (..), element loop: e (..), output: o (..), job: t".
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
  s.found = value("solver:", s.solver) && value("element loop:", s.elements) && value("output:", s.output) &&
            value("job:", s.job);
  return s;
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

Run assess(const fs::path& program, const fs::path& project, int threads) {
  Run run;
  run.threads = threads;
  char pattern[] = "/tmp/zk_assessment_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return run;
  run.folder = pattern;
  fs::copy_file(project, run.folder / project.filename());
  const std::vector<std::string> args = {project.filename().string(), "/batch_execute", "/backupinpoutfiles",
                                         "/num_threads=" + std::to_string(threads), "/print_time_shares"};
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
    a.curve = curve_lines(out_text);
    run.analyses[n] = std::move(a);
  }
  return run;
}

void print_run(const Run& run) {
  std::printf("\n%d thread%s: exit code %d, wall time %.2f s, folder %s\n", run.threads, run.threads == 1 ? "" : "s",
              run.exit_code, run.wall, run.folder.c_str());
  // steps: the engine's elapsed time at its last step ("all:"); job: from the job's start
  // to its end, input and the closing output included.
  std::printf("%8s %10s %10s %10s %10s %10s %8s\n", "analysis", "steps [s]", "solver", "elements", "output", "job [s]",
              "points");
  Shares sum;
  double total = 0.0;
  for (const auto& [n, a] : run.analyses) {
    if (a.seconds >= 0.0) total += a.seconds;
    char time[32] = "-";
    if (a.seconds >= 0.0) std::snprintf(time, sizeof time, "%.3f", a.seconds);
    if (a.shares.found) {
      std::printf("%8d %10s %10.3f %10.3f %10.3f %10.3f %8zu\n", n, time, a.shares.solver, a.shares.elements,
                  a.shares.output, a.shares.job, a.curve.size() / 2);
      sum.solver += a.shares.solver, sum.elements += a.shares.elements, sum.output += a.shares.output;
      sum.job += a.shares.job;
    } else {
      std::printf("%8d %10s %10s %10s %10s %10s %8zu\n", n, time, "-", "-", "-", "-", a.curve.size() / 2);
    }
  }
  std::printf("%8s %10.3f %10.3f %10.3f %10.3f %10.3f\n", "total", total, sum.solver, sum.elements, sum.output,
              sum.job);
  if (sum.job > 0.0)
    std::printf("engine time shares: solver %.1f %%, element loop %.1f %%, output %.1f %%, other %.1f %%\n",
                100.0 * sum.solver / sum.job, 100.0 * sum.elements / sum.job, 100.0 * sum.output / sum.job,
                100.0 * (sum.job - sum.solver - sum.elements - sum.output) / sum.job);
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

}  // namespace

int main(int argc, char** argv) {
  const fs::path bin = own_directory();
  fs::path program = bin / "Morvane";
  fs::path project = fs::path(ZK_SOURCE_DIR) / "Examples" / "TwoStoreyHouse.mrv";
  int all = static_cast<int>(std::thread::hardware_concurrency());
  bool keep = false;
  bool passive = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--threads=", 0) == 0) all = std::atoi(a.c_str() + 10);
    else if (a == "--keep") keep = true;
    else if (a == "--passive") passive = true;
    else if (a.rfind("--project=", 0) == 0) project = fs::absolute(a.substr(10));
    else if (a.rfind("--program=", 0) == 0) program = fs::absolute(a.substr(10));
    else {
      std::fprintf(stderr, "usage: %s [--threads=N] [--passive] [--keep] [--project=FILE.mrv] [--program=Morvane]\n",
                   argv[0]);
      return 2;
    }
  }
  if (all < 1) all = 1;
  if (!fs::exists(program) || !fs::exists(project)) {
    std::fprintf(stderr, "missing %s or %s\n", program.c_str(), project.c_str());
    return 2;
  }
  if (passive) setenv("OMP_WAIT_POLICY", "passive", 1);
  std::printf("assessment of %s by %s%s\n", project.c_str(), program.c_str(),
              passive ? " (OMP_WAIT_POLICY=passive)" : "");
  std::vector<Run> runs;
  for (int threads : {1, all}) {
    runs.push_back(assess(program, project, threads));
    print_run(runs.back());
  }
  const std::string same = compare_curves(runs[0], runs[1]);
  std::printf("\ncapacity curves, 1 against %d threads: %s\n", all, same.c_str());
  bool ok = same == "identical";
  for (const Run& r : runs) {
    if (r.exit_code != 0 || r.analyses.empty()) ok = false;
    if (!keep && !r.folder.empty()) fs::remove_all(r.folder);
  }
  return ok ? 0 : 1;
}
