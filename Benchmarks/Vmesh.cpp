// The whole mesher run by the console host on four solids (cube, cylinder, box with a
// cubic hole, L-prism) at a coarse and a fine size: tetrahedra, the time of the run, of
// its 3D stage (the regions' tetrahedral front) and of the hand-over of the mesh into
// the finite-element model, tetrahedra per second of the run, the console's peak
// resident memory per tetrahedron (of every program), the smallest dihedral angle, the share
// of tetrahedra with one under 20 degrees and the mean radius ratio
// (3 r / R, 1 for the regular tetrahedron). The stages are timed by the run's own
// progress lines, stamped here as they reach its output file (the mesher's log, option
// "-g", goes there line by line). TetGen ("tetgen -pqY", the
// boundary kept) and Gmsh ("gmsh -3") fill the boundary triangles of the same mesh beside
// it when they are installed; their times include writing and reading their files. As
// those add few inner points, TetGen runs once more with a volume bound that gives about
// our count of tetrahedra ("tg=n"), since rates are only comparable at equal counts; its
// 3D seconds there are its own, the writing of its files left out.
//
// With a thread count above 1 our mesher runs once more with that many threads ("ours/N");
// the mesh is the same, only the times differ.
//
// Usage: Bench_Vmesh [size factor (default 1; smaller is finer)] [threads (default 1)]
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "GmshMeshReader.h"
#include "TetgenMeshFiles.h"

namespace {

using point = std::array<double, 3>;
using tetra = std::array<int, 4>;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

std::string number(double x) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", x);
  return b;
}

// ---- the solids, as mesher blocks ----

const char* const kHead =
    "TASK DIMENSION 3\n"
    "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
    "ELEMENT TYPE ID 1 NAME \"tetras\" TYPE \"ZKIsoTetra<xxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "VMESH_GENERATE \"-g vmesh.log\"\n";

const char* const kListing =
    "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
    "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";

struct solid {
  const char* name;
  std::string text;       // the entities; the region follows with its size
  std::string boundary;   // the region's boundary clauses
  double volume;
  std::vector<point> holes;  // a point in every hole, for TetGen
};

// The box lo..hi as vertices, curves and surfaces numbered on from the firsts given; the
// signs of its surfaces for a region inside it (or, with outside, around it).
std::string box(const point& lo, const point& hi, int vertex, int curve, int surface, bool outside,
                std::string& sides) {
  std::string t;
  for (int k = 0; k < 8; ++k) {
    const bool i = k == 1 || k == 2 || k == 5 || k == 6, j = k % 4 >= 2, l = k >= 4;
    t += "  VERTEX " + std::to_string(vertex + k) + " XYZ " + number(i ? hi[0] : lo[0]) + " " +
         number(j ? hi[1] : lo[1]) + " " + number(l ? hi[2] : lo[2]) + "\n";
  }
  const int ends[12][2] = {{1, 2}, {2, 3}, {4, 3}, {1, 4}, {5, 6}, {6, 7}, {8, 7}, {5, 8}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  for (int k = 0; k < 12; ++k)
    t += "  CURVE " + std::to_string(curve + k) + " VERTEX " + std::to_string(vertex - 1 + ends[k][0]) + " " +
         std::to_string(vertex - 1 + ends[k][1]) + "\n";
  const int loops[6][4] = {{1, 4, 3, 2}, {5, 8, 7, 6}, {1, 9, 5, 10}, {3, 12, 7, 11}, {4, 9, 8, 12}, {2, 10, 6, 11}};
  const int inward[6] = {1, -1, -1, 1, 1, -1};  // surfaces 1, 4 and 5 have their normals into the box
  for (int k = 0; k < 6; ++k) {
    t += "  SURFACE " + std::to_string(surface + k) + " CURVE";
    for (int c : loops[k]) t += " " + std::to_string(curve - 1 + c);
    t += "\n";
    sides += " " + std::to_string((outside ? -1 : 1) * inward[k] * (surface + k));
  }
  return t;
}

solid cube() {
  solid s{"cube", "", " BOUNDARY SURFACE", 1.0, {}};
  s.text = box({0, 0, 0}, {1, 1, 1}, 1, 1, 1, false, s.boundary);
  return s;
}

solid holed_box() {
  solid s{"holed box", "", " BOUNDARY SURFACE", 1.0 - 0.4 * 0.4 * 0.4, {{0.5, 0.5, 0.5}}};
  s.text = box({0, 0, 0}, {1, 1, 1}, 1, 1, 1, false, s.boundary) +
           box({0.3, 0.3, 0.3}, {0.7, 0.7, 0.7}, 9, 13, 7, true, s.boundary);
  return s;
}

// r = 0.5, h = 1: quarter arcs as rational quadratics, the side as four surfaces with
// their normals outwards, the caps as patches with their normals upwards.
solid cylinder() {
  const double r = 0.5, h = 1.0, w = std::sqrt(0.5), pi = std::acos(-1.0);
  solid s{"cylinder", "", " BOUNDARY SURFACE -1 -2 -3 -4 BOUNDARY PATCH 1 -2", pi * r * r * h, {}};
  for (int k = 0; k < 8; ++k) {
    const double a = pi / 2 * (k % 4);
    s.text += "  VERTEX " + std::to_string(k + 1) + " XYZ " + number(r * std::cos(a)) + " " +
              number(r * std::sin(a)) + " " + number(k < 4 ? 0.0 : h) + "\n";
  }
  for (int k = 0; k < 8; ++k) {
    const double a = pi / 2 * (k % 4) + pi / 4;
    s.text += "  CURVE " + std::to_string(k + 1) + " VERTEX " + std::to_string(k + 1) + " " +
              std::to_string(k / 4 * 4 + (k + 1) % 4 + 1) + " DEGREE 2\n  POLYGON 1 XYZ " +
              number(r / w * std::cos(a)) + " " + number(r / w * std::sin(a)) + " " + number(k < 4 ? 0.0 : h) +
              " WEIGHT " + number(w) + "\n";
  }
  for (int k = 0; k < 4; ++k)
    s.text += "  CURVE " + std::to_string(k + 9) + " VERTEX " + std::to_string(k + 1) + " " + std::to_string(k + 5) + "\n";
  for (int k = 0; k < 4; ++k)
    s.text += "  SURFACE " + std::to_string(k + 1) + " DEGREE 2 1 CURVE " + std::to_string(k + 1) + " " +
              std::to_string(k + 9) + " " + std::to_string(k + 5) + " " + std::to_string((k + 1) % 4 + 9) + "\n";
  s.text += "  PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4\n  PATCH 2 NORMAL 0 0 1 BOUNDARY CURVE 5 6 7 8\n";
  return s;
}

// The L of the unit square less its quarter [0.5, 1]^2, one high; every face a plane
// patch bounded by a directed loop about its normal: the caps' normals upwards, the
// sides' outwards.
solid l_prism() {
  const double xy[6][2] = {{0, 0}, {1, 0}, {1, 0.5}, {0.5, 0.5}, {0.5, 1}, {0, 1}};
  solid s{"L-prism", "", " BOUNDARY PATCH 1 -2 -3 -4 -5 -6 -7 -8", 0.75, {}};
  for (int k = 0; k < 12; ++k)
    s.text += "  VERTEX " + std::to_string(k + 1) + " XYZ " + number(xy[k % 6][0]) + " " + number(xy[k % 6][1]) +
              " " + number(k < 6 ? 0.0 : 1.0) + "\n";
  for (int k = 0; k < 12; ++k)  // 1-6 below, 7-12 above, along the L
    s.text += "  CURVE " + std::to_string(k + 1) + " VERTEX " + std::to_string(k + 1) + " " +
              std::to_string(k / 6 * 6 + (k + 1) % 6 + 1) + "\n";
  for (int k = 0; k < 6; ++k)  // 13-18 upwards
    s.text += "  CURVE " + std::to_string(k + 13) + " VERTEX " + std::to_string(k + 1) + " " + std::to_string(k + 7) + "\n";
  s.text += "  PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 5 6\n  PATCH 2 NORMAL 0 0 1 BOUNDARY CURVE 7 8 9 10 11 12\n";
  for (int k = 0; k < 6; ++k) {
    const double dx = xy[(k + 1) % 6][0] - xy[k][0], dy = xy[(k + 1) % 6][1] - xy[k][1];
    s.text += "  PATCH " + std::to_string(k + 3) + " NORMAL " + number(dy) + " " + number(-dx) + " 0 BOUNDARY CURVE " +
              std::to_string(k + 1) + " " + std::to_string((k + 1) % 6 + 13) + " -" + std::to_string(k + 7) + " -" +
              std::to_string(k + 13) + "\n";
  }
  return s;
}

// ---- one run of the console host ----

struct row {
  std::string mesher;
  long tetras = 0;
  double run = 0, stage3d = 0, handover = 0, rate = 0, bytes_per_tetra = 0, min_dihedral = 0, mean_ratio = 0;
  double under20 = 0;  // per cent of the tetrahedra with a dihedral angle under 20 degrees
  bool ok = false, staged = false, timed3d = false;  // staged: all stages timed; timed3d: the 3D stage
};

std::string console_path() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./x");
  return path.substr(0, path.rfind('/')) + "/ZeltoConsole";
}

std::string work_dir() {
  char tmpl[] = "/tmp/vmesh_bench_XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d != nullptr ? d : "";
}

// The moments at which the run's progress lines reached its output file; the file is
// followed through inotify while the console runs, so no line is polled for.
struct stamps {
  std::map<std::string, double> at;
};

void take_lines(const std::string& text, size_t& done, double t, stamps& s) {
  for (size_t eol; (eol = text.find('\n', done)) != std::string::npos; done = eol + 1) {
    const std::string line = text.substr(done, eol - done);
    for (const char* label : {"Program started", "Surfaces discretized", "Regions discretized",
                              "Discretization done", "Output data processed", "Program finished"})
      if (line.rfind(label, 0) == 0 && !s.at.count(label)) s.at[label] = t;
  }
}

// Runs the console on dir/job.inp with the given threads; false when it failed. peak_kb:
// its peak resident set.
bool run_console(const std::string& dir, int threads, stamps& s, long& peak_kb) {
  const std::string console = console_path();
  if (access(console.c_str(), X_OK) != 0) return false;
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0) return false;
  inotify_add_watch(watch, dir.c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE);
  // A listing left by an earlier run would be read as this run's progress.
  const std::string msg = dir + "/job.out";
  unlink(msg.c_str());
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1), dup2(null, 2);
    // One thread is the console's default: no switch.
    const std::string switch_threads = "/num_threads=" + std::to_string(threads);
    if (threads > 1)
      execl(console.c_str(), console.c_str(), "/silent", "/extend_real_output_width", switch_threads.c_str(), "job.inp",
            nullptr);
    else
      execl(console.c_str(), console.c_str(), "/silent", "/extend_real_output_width", "job.inp", nullptr);
    _exit(127);
  }
  // The console's end wakes the wait as well as a change of the file.
  const int ended_fd = pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
  std::string text;
  size_t done = 0;
  int status = 0;
  rusage usage{};
  char events[4096];
  for (;;) {
    const bool ended = wait4(pid, &status, WNOHANG, &usage) == pid;
    const double t = now();
    std::ifstream f(msg);
    if (f) {
      f.seekg(static_cast<std::streamoff>(text.size()));
      text.append(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
      take_lines(text, done, t, s);
    }
    if (ended) break;
    pollfd p[2] = {{watch, POLLIN, 0}, {ended_fd, POLLIN, 0}};
    if (poll(p, ended_fd >= 0 ? 2 : 1, ended_fd >= 0 ? -1 : 1000) > 0 && (p[0].revents & POLLIN) != 0)
      (void)!read(watch, events, sizeof events);
  }
  if (ended_fd >= 0) close(ended_fd);
  close(watch);
  peak_kb = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The rows of a listing in the console's output after its request header and "Units" line.
std::vector<std::vector<double>> listed_rows(const std::string& out, const std::string& request) {
  std::vector<std::vector<double>> rows;
  size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos || (at = out.find("\nUnits", at)) == std::string::npos) return rows;
  const char* p = out.c_str() + out.find('\n', at + 1) + 1;
  while (*p != '\0') {
    const char* eol = std::strchr(p, '\n');
    if (eol == nullptr) eol = p + std::strlen(p);
    std::vector<double> v;
    const char* q = p;
    for (;;) {
      while (q < eol && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
      if (q >= eol) break;
      char* end = nullptr;
      const double x = std::strtod(q, &end);
      if (end == q || end > eol) break;
      v.push_back(x);
      q = end;
    }
    if (v.size() < 4 || q != eol) break;
    rows.push_back(std::move(v));
    p = *eol != '\0' ? eol + 1 : eol;
  }
  return rows;
}

// ---- figures of a mesh ----

point sub(const point& a, const point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
point cross(const point& a, const point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const point& a, const point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const point& a) { return std::sqrt(dot(a, a)); }

double min_dihedral(const std::array<point, 4>& p) {
  double smallest = 180.0;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      int o[2], n = 0;
      for (int k = 0; k < 4; ++k)
        if (k != i && k != j) o[n++] = k;
      const point e = sub(p[j], p[i]);
      const point a = cross(e, sub(p[o[0]], p[i])), b = cross(e, sub(p[o[1]], p[i]));
      const double c = dot(a, b) / (norm(a) * norm(b));
      smallest = std::min(smallest, std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / M_PI);
    }
  return smallest;
}

// 3 r / R: r = 3 V / (face areas), R = |a^2 (b x c) + b^2 (c x a) + c^2 (a x b)| / (12 V).
double radius_ratio(const std::array<point, 4>& p) {
  const point a = sub(p[1], p[0]), b = sub(p[2], p[0]), c = sub(p[3], p[0]);
  const double v = std::fabs(dot(a, cross(b, c))) / 6.0;
  if (v <= 0.0) return 0.0;
  const double area = 0.5 * (norm(cross(a, b)) + norm(cross(b, c)) + norm(cross(c, a)) +
                             norm(cross(sub(p[2], p[1]), sub(p[3], p[1]))));
  const point bc = cross(b, c), ca = cross(c, a), ab = cross(a, b);
  point m{};
  for (int k = 0; k < 3; ++k) m[k] = dot(a, a) * bc[k] + dot(b, b) * ca[k] + dot(c, c) * ab[k];
  const double inner = 3.0 * v / area, outer = norm(m) / (12.0 * v);
  return 3.0 * inner / outer;
}

void add_figures(row& r, const std::vector<point>& pts, const std::vector<tetra>& tets) {
  r.tetras = static_cast<long>(tets.size());
  r.min_dihedral = 180.0;
  double sum = 0.0;
  long under = 0;
  for (const tetra& t : tets) {
    const std::array<point, 4> p{pts[t[0]], pts[t[1]], pts[t[2]], pts[t[3]]};
    const double smallest = min_dihedral(p);
    r.min_dihedral = std::min(r.min_dihedral, smallest);
    under += smallest < 20.0 ? 1 : 0;
    sum += radius_ratio(p);
  }
  r.mean_ratio = tets.empty() ? 0.0 : sum / tets.size();
  r.under20 = tets.empty() ? 0.0 : 100.0 * under / tets.size();
  r.ok = !tets.empty();
}

// The faces met once: the boundary of the mesh, each with the node opposite to it.
std::vector<tetra> skin(const std::vector<tetra>& tets) {
  std::map<std::array<int, 3>, tetra> once;
  for (const tetra& t : tets)
    for (int k = 0; k < 4; ++k) {
      const tetra face{t[(k + 1) % 4], t[(k + 2) % 4], t[(k + 3) % 4], t[k]};
      std::array<int, 3> key{face[0], face[1], face[2]};
      std::sort(key.begin(), key.end());
      if (!once.erase(key)) once.emplace(key, face);
    }
  std::vector<tetra> out;
  for (const auto& [key, face] : once) out.push_back(face);
  return out;
}

// ---- our mesher ----

row run_ours(const solid& s, double size, int threads, const std::string& dir, std::vector<point>& pts,
             std::vector<tetra>& tets) {
  row r;
  r.mesher = threads > 1 ? "ours/" + std::to_string(threads) : "ours";
  {
    std::ofstream o(dir + "/job.inp");
    o << kHead << s.text << "  REGION 1" << s.boundary << " SIZE " << size << " ELEMGROUP 1 1 1 1\nvmesh_end\n"
      << kListing;
  }
  stamps st;
  long peak_kb = 0;
  if (!run_console(dir, threads, st, peak_kb)) return r;
  auto span = [&](const char* from, const char* to) {
    return st.at.count(from) && st.at.count(to) ? st.at[to] - st.at[from] : -1.0;
  };
  r.run = span("Program started", "Program finished");
  r.stage3d = span("Surfaces discretized", "Regions discretized");
  r.handover = span("Discretization done", "Output data processed");
  r.staged = r.run >= 0.0 && r.stage3d >= 0.0 && r.handover >= 0.0;
  std::ifstream f(dir + "/job.out");
  const std::string out((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::map<int, int> index;
  for (const auto& v : listed_rows(out, "REFERENCE_NODAL_COORDINATES")) {
    index[static_cast<int>(v[0])] = static_cast<int>(pts.size());
    pts.push_back({v[1], v[2], v[3]});
  }
  for (const auto& v : listed_rows(out, "ELEMENT_INCIDENCES")) {
    if (v.size() != 10) return r;
    tetra q;
    for (int k = 0; k < 4; ++k) {
      const auto it = index.find(static_cast<int>(v[6 + k]));
      if (it == index.end()) return r;
      q[k] = it->second;
    }
    tets.push_back(q);
  }
  add_figures(r, pts, tets);
  r.rate = r.run > 0.0 ? r.tetras / r.run : 0.0;
  r.bytes_per_tetra = r.tetras > 0 ? peak_kb * 1024.0 / r.tetras : 0.0;
  return r;
}

// ---- the other programs, on the boundary triangles of our mesh ----

bool have(const char* program) {
  const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// The skin's nodes renumbered from 0 and its triangles, each turned outwards (away from
// the node opposite to it).
struct surface_mesh {
  std::vector<point> pts;
  std::vector<std::array<int, 3>> tris;
  std::vector<int> shell;  // the connected shell of each triangle, 0 the one furthest out
  int shells = 0;
};

surface_mesh boundary_of(const std::vector<point>& pts, const std::vector<tetra>& tets) {
  surface_mesh m;
  std::map<int, int> index;
  auto node = [&](int n) {
    auto [it, fresh] = index.emplace(n, static_cast<int>(m.pts.size()));
    if (fresh) m.pts.push_back(pts[n]);
    return it->second;
  };
  for (const tetra& f : skin(tets)) {
    std::array<int, 3> t{f[0], f[1], f[2]};
    if (dot(cross(sub(pts[t[1]], pts[t[0]]), sub(pts[t[2]], pts[t[0]])), sub(pts[f[3]], pts[t[0]])) > 0.0)
      std::swap(t[1], t[2]);
    m.tris.push_back({node(t[0]), node(t[1]), node(t[2])});
  }
  // Shells: triangles joined through their nodes.
  std::vector<int> parent(m.pts.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  for (const auto& t : m.tris) parent[find(t[1])] = parent[find(t[2])] = find(t[0]);
  int far = 0;
  for (size_t i = 0; i < m.pts.size(); ++i)
    if (m.pts[i][0] > m.pts[far][0]) far = static_cast<int>(i);
  std::map<int, int> number{{find(far), 0}};
  for (const auto& t : m.tris) {
    const int root = find(t[0]);
    const auto [it, fresh] = number.emplace(root, static_cast<int>(number.size()));
    m.shell.push_back(it->second);
  }
  m.shells = static_cast<int>(number.size());
  return m;
}

// Runs a program with its output into log; its exit code (-1 when it did not run) and its
// peak resident set.
int run_program(const std::vector<std::string>& args, const std::string& log, long& peak_kb) {
  peak_kb = 0;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) _exit(127);
    dup2(out, 1), dup2(out, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  peak_kb = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The value after label in TetGen's log, or -1.
double logged_seconds(const std::string& log, const std::string& label) {
  const size_t at = log.find(label);
  return at == std::string::npos ? -1.0 : std::atof(log.c_str() + at + label.size());
}

row run_tetgen(const surface_mesh& b, const solid& s, const std::string& dir, const std::string& switches,
               const char* name) {
  row r;
  r.mesher = name;
  const std::string base = dir + "/shape", log = dir + "/tetgen.log";
  write_tetgen_poly(base, b.pts, b.tris, s.holes);
  const double t0 = now();
  long peak_kb = 0;
  const int rc = run_program({"tetgen", switches, base + ".poly"}, log, peak_kb);
  std::vector<point> pts;
  std::vector<tetra> tets;
  read_tetgen_mesh(base, pts, tets);
  r.run = now() - t0;
  if (rc != 0) return r;
  add_figures(r, pts, tets);
  r.rate = r.run > 0.0 ? r.tetras / r.run : 0.0;
  r.bytes_per_tetra = r.tetras > 0 ? peak_kb * 1024.0 / r.tetras : 0.0;
  std::ifstream f(log);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const double total = logged_seconds(text, "Total running seconds:"), output = logged_seconds(text, "Output seconds:");
  if (total >= 0.0 && output >= 0.0) {
    r.stage3d = total - output;
    r.timed3d = true;
  }
  return r;
}

// TetGen with a bound on the tetrahedra's volume set for count tetrahedra: a first run at
// our mean volume, then one with the bound scaled by how far the first missed the count.
row run_tetgen_at_count(const surface_mesh& b, const solid& s, const std::string& dir, long count) {
  double bound = s.volume / static_cast<double>(count);
  row r;
  for (int pass = 0; pass < 2; ++pass) {
    char a[40];
    std::snprintf(a, sizeof a, "a%.12f", bound);
    r = run_tetgen(b, s, dir, std::string("-pq1.414Y") + a, "tg=n");
    if (!r.ok) return r;
    bound *= static_cast<double>(r.tetras) / static_cast<double>(count);
  }
  return r;
}

// Gmsh meshes the volume inside the surface loops of the skin's shells.
row run_gmsh(const surface_mesh& b, const std::string& dir) {
  row r;
  r.mesher = "gmsh";
  const std::string base = dir + "/shape";
  {
    std::ofstream o(base + ".msh");
    o.precision(17);
    o << "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n" << b.pts.size() << '\n';
    for (size_t i = 0; i < b.pts.size(); ++i) o << i + 1 << ' ' << b.pts[i][0] << ' ' << b.pts[i][1] << ' ' << b.pts[i][2] << '\n';
    o << "$EndNodes\n$Elements\n" << b.tris.size() << '\n';
    for (size_t i = 0; i < b.tris.size(); ++i) {
      const int shell = b.shell[i] + 1;
      o << i + 1 << " 2 2 " << shell << ' ' << shell << ' ' << b.tris[i][0] + 1 << ' ' << b.tris[i][1] + 1 << ' '
        << b.tris[i][2] + 1 << '\n';
    }
    o << "$EndElements\n";
    std::ofstream g(base + ".geo");
    g << "Merge \"" << base << ".msh\";\n";
    for (int k = 1; k <= b.shells; ++k) g << "Surface Loop(" << k << ") = {" << k << "};\n";
    g << "Volume(1) = {";
    for (int k = 1; k <= b.shells; ++k) g << (k > 1 ? ", " : "") << k;
    g << "};\nPhysical Volume(1) = {1};\n";
  }
  const double t0 = now();
  long peak_kb = 0;
  const int rc =
      run_program({"gmsh", "-3", "-nt", "1", "-format", "msh22", "-o", base + ".3.msh", base + ".geo"}, "/dev/null", peak_kb);
  std::vector<point> pts;
  std::vector<tetra> tets;
  read_gmsh_elements<4>(base + ".3.msh", 4, pts, tets);
  r.run = now() - t0;
  if (rc != 0) return r;
  add_figures(r, pts, tets);
  r.rate = r.run > 0.0 ? r.tetras / r.run : 0.0;
  r.bytes_per_tetra = r.tetras > 0 ? peak_kb * 1024.0 / r.tetras : 0.0;
  return r;
}

void print(const std::string& shape, double size, const row& r) {
  if (!r.ok) {
    std::printf("%-10s %7.4f %-7s failed\n", shape.c_str(), size, r.mesher.c_str());
    return;
  }
  const double stage3d = r.staged || r.timed3d ? r.stage3d : -1.0, handover = r.staged ? r.handover : -1.0;
  const double rate3d = stage3d > 0.0 ? r.tetras / stage3d : -1.0;
  std::printf("%-10s %7.4f %-7s %9ld %8.2f %8.2f %8.2f %10.0f %10.0f %8.0f %8.2f %6.2f %8.3f\n", shape.c_str(),
              size, r.mesher.c_str(), r.tetras, r.run, stage3d, handover, r.rate, rate3d, r.bytes_per_tetra,
              r.min_dihedral, r.under20, r.mean_ratio);
}

}  // namespace

int main(int argc, char** argv) {
  const double f = argc > 1 ? std::atof(argv[1]) : 1.0;
  const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  const solid solids[] = {cube(), cylinder(), holed_box(), l_prism()};
  const bool tetgen = have("tetgen"), gmsh = have("gmsh");
  std::printf("%-10s %7s %-7s %9s %8s %8s %8s %10s %10s %8s %8s %6s %8s\n", "solid", "size", "mesher", "tetras",
              "run s", "3D s", "hand s", "tetras/s", "3D tets/s", "B/tetra", "min dih", "<20 %", "radius r");
  std::printf("(-1: not measured; tetras/s: of the run; B/tetra: peak resident bytes of each program; <20 %%: the\n"
              " share of tetrahedra with a dihedral angle under 20 degrees; tg=n: TetGen at about our count,\n"
              " its 3D seconds its own running time less its output)\n");
  for (const solid& s : solids)
    for (const double size : {0.1 * f, 0.05 * f}) {
      const std::string dir = work_dir();
      if (dir.empty()) return 1;
      std::vector<point> pts;
      std::vector<tetra> tets;
      const row ours = run_ours(s, size, 1, dir, pts, tets);
      print(s.name, size, ours);
      if (ours.ok && threads > 1) {
        std::vector<point> again_pts;
        std::vector<tetra> again_tets;
        print(s.name, size, run_ours(s, size, threads, dir, again_pts, again_tets));
      }
      if (!ours.ok && std::getenv("BENCH_VMESH_KEEP") != nullptr) std::printf("  (files in %s)\n", dir.c_str());
      if (ours.ok && (tetgen || gmsh)) {
        const surface_mesh b = boundary_of(pts, tets);
        if (tetgen) {
          print(s.name, size, run_tetgen(b, s, dir, "-pqYQ", "tetgen"));
          print(s.name, size, run_tetgen_at_count(b, s, dir, ours.tetras));
        }
        if (gmsh) print(s.name, size, run_gmsh(b, dir));
      }
      if (std::getenv("BENCH_VMESH_KEEP") == nullptr) std::system(("rm -rf " + dir).c_str());
    }
  return 0;
}
