// The skyline solver next to CHOLMOD on the same matrices: a plane frame (3 dofs per
// node), a 3D frame (6 dofs) and a 2-dof plane-stress grid, each numbered as the engine
// numbers them under SET OPTIMIZE SLOAN (the least profile of its candidate orders), and
// a long building's frame held by rigid floors, their masters numbered last.
// Stages timed separately on both sides: set-up with
// assembly (skyline: profile and element assembly; CHOLMOD: triplet to column form and
// the analysis with its ordering), factorisation, and one solution; wall and CPU time.
// The skyline is factorised by columns (the reference; also with its tall columns each
// on its own rather than by rows, the same factors) and as triangulize chooses (by
// tiles, panels or columns), with one thread and with the engine's thread count (no
// more than are free on the machine, as the engine runs; "T forced": that many
// whatever the load); CHOLMOD with one BLAS thread and with that many. The chosen
// factorisation also runs with 1 and T forced threads back to back several times: the
// median times and the median ratio, with the load average around them; by tiles, also
// the processor time per task of its fastest runs with 1 and T threads (a figure the
// load of the machine leaves nearly alone) and the share T threads spin. A hash of the
// factors' and the solution's bits shows whether two versions give the same factors.
// Two right-hand sides are solved one after the other and in one pass over the factors.
// GFLOP/s of the skyline is the flop count of its profile over the wall time, shown
// next to the rate of a single-thread DGEMM. Each time is the fastest of three runs.
// The process restarts itself before the libraries initialise with OpenMP's threads
// waiting passively and held to one (unless the environment sets them): CHOLMOD's own
// OpenMP loops would otherwise spin against the BLAS threads on a loaded machine and
// run with four threads in its one-thread column. The skyline's threads are its own.
//
// Usage: Bench_SkylineSolve [threads (default 8)] [case-name filter]
#include <cblas.h>
#include <omp.h>
#include <suitesparse/cholmod.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKStream.h"

extern "C" void openblas_set_num_threads(int);

namespace {

bool has_variable(char** envp, const char* name) {
  const size_t n = std::strlen(name);
  for (char** e = envp; e != nullptr && *e != nullptr; ++e)
    if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return true;
  return false;
}

void settle_openmp(int, char** argv, char** envp) {
  static char passive[] = "OMP_WAIT_POLICY=passive", limit[] = "OMP_THREAD_LIMIT=1";
  std::vector<char*> env;
  for (char** e = envp; e != nullptr && *e != nullptr; ++e) env.push_back(*e);
  const size_t count = env.size();
  if (!has_variable(envp, "OMP_WAIT_POLICY")) env.push_back(passive);
  if (!has_variable(envp, "OMP_THREAD_LIMIT")) env.push_back(limit);
  if (argv == nullptr || env.size() == count) return;
  env.push_back(nullptr);
  execve("/proc/self/exe", argv, env.data());
}

}  // namespace

// Runs before the initialisers of the shared libraries.
__attribute__((section(".preinit_array"), used)) static void (*const settle_openmp_at_start)(int, char**, char**) =
    settle_openmp;

namespace {

double wall_now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}
double cpu_now() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}
struct Time {
  double wall = 0, cpu = 0;
};
Time timed(const std::function<void()>& f) {
  const double w = wall_now(), c = cpu_now();
  f();
  return {wall_now() - w, cpu_now() - c};
}

// ---- models: nodes, elements with their node lists, one element matrix per kind ----

struct Model {
  std::string name;
  int dofs = 0;  // per node
  int nodes = 0;
  std::vector<char> fixed;  // per node (1-based)
  ZKNodeGraphInput graph;
  std::vector<int> kind;  // element matrix index per element
  std::vector<RM> matrices;
  std::vector<int> eq;  // first equation - 1 of each node's dofs, -1 fixed
  int neq = 0;
  long long graph_profile = 0, plain_sloan_profile = 0, natural_profile = 0;  // of the node graph
  bool natural = false;  // numbered in the order of the nodes, not by Sloan's
};

RM rotate(const RM& k, const std::vector<std::vector<double>>& R, int nd) {
  // K = T^T k T, T block diagonal of R (3 x 3 blocks; nd = 3 plane or 6 space dofs/node).
  const int n = k.rows();
  std::vector<double> T(n * n, 0.0);
  const int b = static_cast<int>(R.size());
  for (int blk = 0; blk < n / b; ++blk)
    for (int i = 0; i < b; ++i)
      for (int j = 0; j < b; ++j) T[(blk * b + i) * n + blk * b + j] = R[i][j];
  (void)nd;
  RM K(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;
      for (int a = 0; a < n; ++a)
        for (int c = 0; c < n; ++c) s += T[a * n + i] * k(a + 1, c + 1) * T[c * n + j];
      K(i + 1, j + 1) = s;
    }
  return K;
}

RM plane_beam(double L, bool vertical) {
  const double EA = 1e3, EI = 1.0;
  RM k(6, 6);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) k(i, j) = 0;
  const double a = EA / L, b = 12 * EI / (L * L * L), c = 6 * EI / (L * L), d = 4 * EI / L, e = 2 * EI / L;
  const double v[6][6] = {{a, 0, 0, -a, 0, 0},  {0, b, c, 0, -b, c},  {0, c, d, 0, -c, e},
                          {-a, 0, 0, a, 0, 0},  {0, -b, -c, 0, b, -c}, {0, c, e, 0, -c, d}};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) k(i + 1, j + 1) = v[i][j];
  if (!vertical) return k;
  return rotate(k, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, 3);
}

RM space_beam(double L, int axis) {
  const double EA = 1e3, GJ = 0.8, EIy = 1.0, EIz = 1.5;
  RM k(12, 12);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j) k(i, j) = 0;
  auto put = [&](int i, int j, double x) {
    k(i + 1, j + 1) += x;
    if (i != j) k(j + 1, i + 1) += x;
  };
  put(0, 0, EA / L), put(6, 6, EA / L), put(0, 6, -EA / L);
  put(3, 3, GJ / L), put(9, 9, GJ / L), put(3, 9, -GJ / L);
  // v, theta_z (EIz) and w, theta_y (EIy, opposite coupling signs)
  const double L2 = L * L, L3 = L2 * L;
  for (int pass = 0; pass < 2; ++pass) {
    const double EI = pass == 0 ? EIz : EIy, s = pass == 0 ? 1.0 : -1.0;
    const int v1 = pass == 0 ? 1 : 2, t1 = pass == 0 ? 5 : 4, v2 = v1 + 6, t2 = t1 + 6;
    put(v1, v1, 12 * EI / L3), put(v2, v2, 12 * EI / L3), put(v1, v2, -12 * EI / L3);
    put(v1, t1, s * 6 * EI / L2), put(v1, t2, s * 6 * EI / L2);
    put(v2, t1, -s * 6 * EI / L2), put(v2, t2, -s * 6 * EI / L2);
    put(t1, t1, 4 * EI / L), put(t2, t2, 4 * EI / L), put(t1, t2, 2 * EI / L);
  }
  // local axes (rows: e1 along the member, e2, e3) for members along X, Y, Z
  const std::vector<std::vector<double>> R[3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                                 {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
                                                 {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
  return rotate(k, R[axis], 6);
}

// Bilinear plane-stress square of unit side, E = 1, nu = 0.3, 2 x 2 Gauss points;
// dofs (u, v) of nodes (0,0), (1,0), (1,1), (0,1).
RM plane_quad() {
  const double nu = 0.3, f = 1.0 / (1 - nu * nu);
  const double C[3][3] = {{f, f * nu, 0}, {f * nu, f, 0}, {0, 0, f * (1 - nu) / 2}};
  const double xi[4] = {-1, 1, 1, -1}, eta[4] = {-1, -1, 1, 1}, g = 1.0 / std::sqrt(3.0);
  RM K(8, 8);
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) K(i, j) = 0;
  for (double gx : {-g, g})
    for (double gy : {-g, g}) {
      double B[3][8] = {};
      for (int a = 0; a < 4; ++a) {
        const double dx = 0.25 * xi[a] * (1 + eta[a] * gy) * 2, dy = 0.25 * eta[a] * (1 + xi[a] * gx) * 2;  // J = 1/2
        B[0][2 * a] = dx, B[1][2 * a + 1] = dy, B[2][2 * a] = dy, B[2][2 * a + 1] = dx;
      }
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
          double s = 0;
          for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) s += B[p][i] * C[p][q] * B[q][j];
          K(i + 1, j + 1) += s * 0.25;  // det J
        }
    }
  return K;
}

// bays x storeys of unit beams, the base fixed.
Model plane_frame(int bays, int storeys) {
  Model m;
  m.name = "plane frame " + std::to_string(bays) + "x" + std::to_string(storeys);
  m.dofs = 3;
  m.nodes = (bays + 1) * (storeys + 1);
  m.fixed.assign(m.nodes + 1, 0);
  auto id = [&](int i, int s) { return s * (bays + 1) + i + 1; };
  for (int i = 0; i <= bays; ++i) m.fixed[id(i, 0)] = 1;
  m.matrices = {plane_beam(1.0, false), plane_beam(1.0, true)};
  for (int s = 0; s <= storeys; ++s)
    for (int i = 0; i <= bays; ++i) {
      if (i < bays && s > 0) m.graph.elements.push_back({id(i, s), id(i + 1, s)}), m.kind.push_back(0);
      if (s < storeys) m.graph.elements.push_back({id(i, s), id(i, s + 1)}), m.kind.push_back(1);
    }
  return m;
}

// nx x ny columns per storey, beams both ways, the base fixed.
Model space_frame(int nx, int ny, int storeys) {
  Model m;
  m.name = "3D frame " + std::to_string(nx) + "x" + std::to_string(ny) + "x" + std::to_string(storeys);
  m.dofs = 6;
  m.nodes = nx * ny * (storeys + 1);
  m.fixed.assign(m.nodes + 1, 0);
  auto id = [&](int i, int j, int s) { return (s * ny + j) * nx + i + 1; };
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) m.fixed[id(i, j, 0)] = 1;
  m.matrices = {space_beam(1.0, 0), space_beam(1.0, 1), space_beam(1.0, 2)};
  for (int s = 0; s <= storeys; ++s)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        if (s > 0 && i + 1 < nx) m.graph.elements.push_back({id(i, j, s), id(i + 1, j, s)}), m.kind.push_back(0);
        if (s > 0 && j + 1 < ny) m.graph.elements.push_back({id(i, j, s), id(i, j + 1, s)}), m.kind.push_back(1);
        if (s < storeys) m.graph.elements.push_back({id(i, j, s), id(i, j, s + 1)}), m.kind.push_back(2);
      }
  return m;
}

// A long building's frame: nx x ny columns per storey (nx the long way), each storey's
// nodes held to one master node by stiff links, as the rigid floors hold them, the
// nodes numbered across the plan, slice by slice along it, and the masters last: the
// masters' columns reach nearly every equation.
Model rigid_floors(int nx, int ny, int storeys) {
  Model m;
  m.name = "rigid floors " + std::to_string(nx) + "x" + std::to_string(ny) + "x" + std::to_string(storeys);
  m.dofs = 6;
  const int frame_nodes = nx * ny * (storeys + 1);
  m.nodes = frame_nodes + storeys;
  m.fixed.assign(m.nodes + 1, 0);
  auto id = [&](int i, int j, int s) { return (i * ny + j) * (storeys + 1) + s + 1; };
  auto master = [&](int s) { return frame_nodes + s; };
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) m.fixed[id(i, j, 0)] = 1;
  RM link(12, 12);
  for (int a = 1; a <= 12; ++a)
    for (int b = 1; b <= 12; ++b) link(a, b) = a == b ? 1e3 : std::abs(a - b) == 6 ? -1e3 : 0.0;
  m.matrices = {space_beam(1.0, 0), space_beam(1.0, 1), space_beam(1.0, 2), link};
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      for (int s = 0; s <= storeys; ++s) {
        if (s > 0 && i + 1 < nx) m.graph.elements.push_back({id(i, j, s), id(i + 1, j, s)}), m.kind.push_back(0);
        if (s > 0 && j + 1 < ny) m.graph.elements.push_back({id(i, j, s), id(i, j + 1, s)}), m.kind.push_back(1);
        if (s < storeys) m.graph.elements.push_back({id(i, j, s), id(i, j, s + 1)}), m.kind.push_back(2);
        if (s > 0) m.graph.elements.push_back({id(i, j, s), master(s)}), m.kind.push_back(3);
      }
  m.natural = true;
  return m;
}

// nx x ny unit squares, the edge x = 0 fixed.
Model plane_grid(int nx, int ny) {
  Model m;
  m.name = "plane grid " + std::to_string(nx) + "x" + std::to_string(ny);
  m.dofs = 2;
  m.nodes = (nx + 1) * (ny + 1);
  m.fixed.assign(m.nodes + 1, 0);
  auto id = [&](int i, int j) { return j * (nx + 1) + i + 1; };
  for (int j = 0; j <= ny; ++j) m.fixed[id(0, j)] = 1;
  m.matrices = {plane_quad()};
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      m.graph.elements.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}), m.kind.push_back(0);
  return m;
}

void number(Model& m) {
  ZKSkyLineMatrix order;
  int optimize = ZK_OPTIMIZE_SLOAN;
  order.renumber_nodes(optimize, m.nodes, m.graph);
  // The node-graph profile of the order kept, of Sloan's weights 1 and 2 alone and of
  // the natural order.
  AB_UM<int, int> adj, ptr, numbers;
  build_node_graph(m.graph, m.nodes, node_graph_bound(m.graph), adj, ptr);
  int band = 0;
  node_graph_band_profile(adj, ptr, order.node_values, m.nodes, band, m.graph_profile);
  ZKRenumberGlobalDofs plain;
  renumber_nodes_sloan(plain, m.nodes, adj, ptr, numbers);
  node_graph_band_profile(adj, ptr, numbers, m.nodes, band, m.plain_sloan_profile);
  for (int i = 1; i <= m.nodes; ++i) numbers(i) = i;
  node_graph_band_profile(adj, ptr, numbers, m.nodes, band, m.natural_profile);
  m.eq.assign(m.nodes + 1, -1);
  m.neq = 0;
  for (int k = 1; k <= m.nodes; ++k) {
    const int node = m.natural ? k : order.node_in_numbering_order(optimize, m.nodes, k);
    if (!m.fixed[node]) m.eq[node] = m.neq, m.neq += m.dofs;
  }
}

std::vector<int> element_equations(const Model& m, size_t e) {
  std::vector<int> eqs;
  for (int node : m.graph.elements[e])
    for (int k = 1; k <= m.dofs; ++k) eqs.push_back(m.eq[node] < 0 ? 0 : m.eq[node] + k);
  return eqs;
}

std::vector<double> rhs(int n) {
  std::vector<double> b(n);
  for (int i = 0; i < n; ++i) b[i] = std::sin(0.1 * i) + 0.3;
  return b;
}

// ---- skyline ----

struct SkylineResult {
  Time setup, factor_columns, factor1, factorT, factorF, solve, solveT;  // F: T threads whatever the load
  Time factor_each;  // by columns, the tall columns too each on its own
  Time solve_two, solve_together;  // two right-hand sides on 1 thread: in turn, in one pass
  bool together_same_bits = true;
  unsigned long long profile = 0;
  double flops = 0, residual = 0, max_diff = 0;
  int width = 0, tile = 0;
  double median1 = 0, medianT = 0, median_ratio = 0, load_before = 0, load_after = 0;  // back to back
  int usable = 1;         // the team's threads free on the machine when T threads started
  bool same_bits = true;  // factors and solution of 1 and T threads
  unsigned long long bits_hash = 0;  // of those bits: the same factors from one version to the next
  ZKSkyLineTaskTimes tasks1, tasksT;  // by tiles: the best runs of 1 and T threads back to back
  double alone_side_by_side = 0;      // processor time per task of T one-thread factorisations at once
};

// FNV-1a of the bytes of v.
unsigned long long hash_of(const std::vector<double>& v) {
  unsigned long long h = 1469598103934665603ull;
  const auto* p = reinterpret_cast<const unsigned char*>(v.data());
  for (size_t i = 0; i < v.size() * sizeof(double); ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Flops of the Crout sums over the profile: 2 per product of the column updates and
// of the pivot reduction.
double profile_flops(ZKSkyLineMatrix& K) {
  const int n = K.get_number_of_dofs();
  double f = 0;
  for (int c = 2; c <= n; ++c) {
    const long long h = static_cast<long long>(K.column_height(c)), top = c - h;
    for (int r = static_cast<int>(top) + 1; r < c; ++r) f += std::min<long long>(K.column_height(r), r - top);
    f += h;
  }
  return 2 * f;
}

void assemble(const Model& m, ZKSkyLineMatrix& K) {
  ZKElementEquations el;
  for (size_t e = 0; e < m.graph.elements.size(); ++e) {
    const std::vector<int> eqs = element_equations(m, e);
    el.add(eqs.data(), static_cast<int>(eqs.size()));
  }
  K.set_up_profile(m.neq, m.neq, el);
  K.zero();
  for (size_t e = 0; e < el.count(); ++e)
    K.add_element_equations_matrix(el.equations.data() + el.starts[e], static_cast<int>(el.starts[e + 1] - el.starts[e]),
                                   m.matrices[m.kind[e]]);
}

double load_average() {
  double a = 0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &a) != 1) a = 0;
    std::fclose(f);
  }
  return a;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

constexpr int kAlternations = 7;

// T processes, each factorising its own copy of A on one thread, all at once: the
// processor time per task (the best of three runs in each, averaged) where no data
// moves between processors. Against the time per task of one factorisation on T
// threads, it sets what the machine's traffic between processors costs apart from
// what the processors themselves give. 0 where a process could not be started.
double side_by_side_task_time(const ZKSkyLineMatrix& A, int tile, int processes) {
  std::vector<pid_t> children;
  std::vector<int> pipes;
  for (int k = 0; k < processes; ++k) {
    int fd[2];
    if (pipe(fd) != 0) break;
    const pid_t pid = fork();
    if (pid == 0) {
      close(fd[0]);
      double best = 1e30;
      for (int run = 0; run < 3; ++run) {
        ZKSkyLineMatrix F(A);
        ZKSkyLineTaskTimes times;
        F.factorise_by_tiles(tile, 1, &times);
        if (times.tasks > 0) best = std::min(best, times.working / times.tasks);
      }
      const ssize_t written = write(fd[1], &best, sizeof best);
      _exit(written == static_cast<ssize_t>(sizeof best) ? 0 : 1);
    }
    close(fd[1]);
    if (pid < 0) {
      close(fd[0]);
      break;
    }
    children.push_back(pid), pipes.push_back(fd[0]);
  }
  double sum = 0;
  int answered = 0;
  for (size_t k = 0; k < children.size(); ++k) {
    double t = 0;
    if (read(pipes[k], &t, sizeof t) == static_cast<ssize_t>(sizeof t) && t < 1e30) sum += t, ++answered;
    close(pipes[k]);
    waitpid(children[k], nullptr, 0);
  }
  return answered == processes ? sum / answered : 0.0;
}

// The fastest of three runs: the machine is shared.
constexpr int kRepeats = 3;
Time best_of(const std::function<Time()>& f) {
  Time best{1e30, 0};
  for (int k = 0; k < kRepeats; ++k) {
    const Time t = f();
    if (t.wall < best.wall) best = t;
  }
  return best;
}

// Two right-hand sides with the same factors, as an arc-length step starts (the
// reference load and the residual): one solution after the other, and both in one
// pass over the factors, which must give the same bits.
void two_solutions(ZKSkyLineMatrix& K, const std::vector<double>& b, SkylineResult& r) {
  const int n = K.get_number_of_dofs();
  ZKGlobalVector x[2];
  auto fill = [&] {
    for (int k = 0; k < 2; ++k) {
      x[k].set_vector(n, n);
      for (int i = 1; i <= n; ++i) x[k](i) = k == 0 ? b[i - 1] : std::cos(0.3 * i) * (i > n / 10 ? 1.0 : 0.0);
    }
  };
  double out[2] = {};
  r.solve_two = best_of([&] {
    fill();
    return timed([&] {
      for (int k = 0; k < 2; ++k) K.back_substitute(x[k], out[k], 0, 0, 0);
    });
  });
  const std::vector<double> in_turn[2] = {{x[0].data(), x[0].data() + n}, {x[1].data(), x[1].data() + n}};
  ZKGlobalVector* const both[2] = {&x[0], &x[1]};
  const int warn[2] = {0, 0};
  r.solve_together = best_of([&] {
    fill();
    return timed([&] { K.back_substitute_several(both, out, warn, 2, 0, 0); });
  });
  for (int k = 0; k < 2; ++k)
    r.together_same_bits = r.together_same_bits && std::memcmp(in_turn[k].data(), x[k].data(), n * sizeof(double)) == 0;
}

SkylineResult skyline(const Model& m, int threads) {
  SkylineResult r;
  const std::vector<double> b = rhs(m.neq);
  ZKSkyLineMatrix A;
  r.setup = best_of([&] {
    ZKSkyLineMatrix K;
    return timed([&] { assemble(m, K); });
  });
  assemble(m, A);
  r.profile = A.get_profile_size();
  r.flops = profile_flops(A);
  r.width = A.factorisation_panel_width();
  r.tile = A.factorisation_tile_width();
  std::vector<double> ref_diag;
  omp_set_num_threads(1);
  r.factor_columns = best_of([&] {
    ZKSkyLineMatrix K(A);
    const Time t = timed([&] { K.factorise_by_columns(); });
    if (ref_diag.empty())
      for (int i = 1; i <= m.neq; ++i) ref_diag.push_back(K.diagonal_entry(i));
    return t;
  });
  r.factor_each = best_of([&] {
    ZKSkyLineMatrix K(A);
    return timed([&] { K.factorise_by_columns(false); });
  });
  std::vector<double> bits1;
  for (int t : {1, threads}) {
    ZKSkyLineMatrix K;
    omp_set_num_threads(t);
    if (t != 1) r.usable = ZKSkyLineTeam::usable_threads(t);
    // A fresh matrix each time: one factorised before would take its kept factors back.
    (t == 1 ? r.factor1 : r.factorT) = best_of([&] {
      ZKSkyLineMatrix F(A);
      const Time time = timed([&] { F.triangulize(); });
      K = F;
      return time;
    });
    for (int i = 1; i <= m.neq; ++i)
      r.max_diff = std::max(r.max_diff, std::fabs(K.diagonal_entry(i) - ref_diag[i - 1]) / std::fabs(ref_diag[i - 1]));
    ZKGlobalVector x;
    (t == 1 ? r.solve : r.solveT) = best_of([&] {
      x.set_vector(m.neq, m.neq);
      for (int i = 1; i <= m.neq; ++i) x(i) = b[i - 1];
      double out = 0;
      return timed([&] { K.back_substitute(x, out, 0, 0, 0); });
    });
    if (t == 1) two_solutions(K, b, r);
    std::vector<double> bits;
    for (int i = 1; i <= m.neq; ++i) bits.push_back(K.diagonal_entry(i)), bits.push_back(x(i));
    int hint = 0;
    for (int c = 2; c <= m.neq; ++c)
      for (int r = c - static_cast<int>(K.column_height(c)); r < c; ++r) bits.push_back(K.value(r, c, hint));
    if (t == 1)
      bits1 = bits, r.bits_hash = hash_of(bits);
    else
      r.same_bits = std::memcmp(bits.data(), bits1.data(), bits.size() * sizeof(double)) == 0;
    if (t != 1) continue;
    // The team of T threads however loaded the machine: what T threads give where they
    // have the processors.
    if (r.tile > 0 || r.width > 0) {
      auto factorise = [&](ZKSkyLineMatrix& F, int th, ZKSkyLineTaskTimes* times = nullptr) {
        if (r.tile > 0)
          F.factorise_by_tiles(r.tile, th, times);
        else
          F.factorise_by_panels(r.width, th);
      };
      ZKSkyLineMatrix F;
      r.factorF = best_of([&] {
        F = A;
        return timed([&] { factorise(F, threads); });
      });
      for (int i = 1; i <= m.neq; ++i)
        r.same_bits = r.same_bits && std::memcmp(&bits[2 * (i - 1)], &F.diagonal_entry(i), sizeof(double)) == 0;
      // 1 and T threads back to back, kAlternations times: the median of the ratios
      // is steadier on a shared machine than the ratio of the best times.
      r.load_before = load_average();
      std::vector<double> ratios, one, many;
      double best1 = 1e30, bestT = 1e30;
      for (int k = 0; k < kAlternations; ++k) {
        ZKSkyLineTaskTimes times1, timesT;
        F = A;
        const double t1 = timed([&] { factorise(F, 1, &times1); }).wall;
        F = A;
        const double tT = timed([&] { factorise(F, threads, &timesT); }).wall;
        if (t1 < best1) best1 = t1, r.tasks1 = times1;
        if (tT < bestT) bestT = tT, r.tasksT = timesT;
        one.push_back(t1), many.push_back(tT), ratios.push_back(t1 / tT);
      }
      r.load_after = load_average();
      r.median1 = median(one), r.medianT = median(many), r.median_ratio = median(ratios);
      if (r.tile > 0 && threads > 1) r.alone_side_by_side = side_by_side_task_time(A, r.tile, threads);
    }
    if (threads == 1) r.factorT = r.factor1, r.solveT = r.solve;
    // relative residual |b - A x| / |b|
    ZKGlobalVector y;
    y.set_vector(m.neq, m.neq);
    A.multiply_by_vector(x, y, std::max(1, A.calculate_half_bandwidth()));
    double num = 0, den = 0;
    for (int i = 1; i <= m.neq; ++i) num += (b[i - 1] - y(i)) * (b[i - 1] - y(i)), den += b[i - 1] * b[i - 1];
    r.residual = std::sqrt(num / den);
  }
  omp_set_num_threads(1);
  return r;
}

// ---- CHOLMOD ----

struct CholmodResult {
  Time setup, factor1, factorT, solve;
  double residual = 0, flops = 0;  // flops of the factorisation, from the analysis
};

CholmodResult cholmod(const Model& m, int threads) {
  CholmodResult res;
  const std::vector<double> bv = rhs(m.neq);
  for (int t : {1, threads}) {
    openblas_set_num_threads(t);
    omp_set_num_threads(t);  // CHOLMOD's own loops
    cholmod_common c;
    cholmod_start(&c);
    c.print = 0;
    cholmod_sparse* A = nullptr;
    cholmod_factor* L = nullptr;
    const Time setup = timed([&] {
      size_t nnz = 0;
      for (size_t e = 0; e < m.graph.elements.size(); ++e) nnz += m.matrices[m.kind[e]].rows() * m.matrices[m.kind[e]].rows();
      cholmod_triplet* T = cholmod_allocate_triplet(m.neq, m.neq, nnz, 1, CHOLMOD_REAL, &c);
      auto* ti = static_cast<int*>(T->i);
      auto* tj = static_cast<int*>(T->j);
      auto* tx = static_cast<double*>(T->x);
      for (size_t e = 0; e < m.graph.elements.size(); ++e) {
        const std::vector<int> eqs = element_equations(m, e);
        const RM& Ke = m.matrices[m.kind[e]];
        for (size_t a = 0; a < eqs.size(); ++a)
          for (size_t bb = 0; bb < eqs.size(); ++bb) {
            const int r = eqs[a], s = eqs[bb];
            if (r == 0 || s == 0 || r > s) continue;  // upper triangle
            ti[T->nnz] = r - 1, tj[T->nnz] = s - 1, tx[T->nnz] = Ke(int(a) + 1, int(bb) + 1);
            ++T->nnz;
          }
      }
      A = cholmod_triplet_to_sparse(T, T->nnz, &c);
      cholmod_free_triplet(&T, &c);
      L = cholmod_analyze(A, &c);
    });
    const Time f = best_of([&] { return timed([&] { cholmod_factorize(A, L, &c); }); });
    cholmod_dense* b = cholmod_zeros(m.neq, 1, CHOLMOD_REAL, &c);
    std::copy(bv.begin(), bv.end(), static_cast<double*>(b->x));
    cholmod_dense* x = nullptr;
    const Time s = best_of([&] {
      cholmod_free_dense(&x, &c);
      return timed([&] { x = cholmod_solve(CHOLMOD_A, L, b, &c); });
    });
    if (t == 1) {
      res.setup = setup, res.factor1 = f, res.solve = s, res.flops = c.fl;
      // r = b - A x
      double one[2] = {1, 0}, minus[2] = {-1, 0};
      cholmod_dense* r = cholmod_copy_dense(b, &c);
      cholmod_sdmult(A, 0, minus, one, x, r, &c);
      res.residual = cholmod_norm_dense(r, 2, &c) / cholmod_norm_dense(b, 2, &c);
      cholmod_free_dense(&r, &c);
      if (threads == 1) res.factorT = f;
    } else {
      res.factorT = f;
    }
    cholmod_free_dense(&x, &c);
    cholmod_free_dense(&b, &c);
    cholmod_free_factor(&L, &c);
    cholmod_free_sparse(&A, &c);
    cholmod_finish(&c);
  }
  openblas_set_num_threads(1);
  omp_set_num_threads(1);
  return res;
}

double dgemm_rate() {
  openblas_set_num_threads(1);
  const int n = 1024;
  std::vector<double> a(n * n, 1.0), b(n * n, 0.5), c(n * n, 0.0);
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(), n, 0.0, c.data(), n);
  double best = 1e30;
  for (int k = 0; k < 3; ++k) {
    const Time t = timed([&] {
      cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(), n, 0.0, c.data(), n);
    });
    best = std::min(best, t.wall);
  }
  return 2.0 * n * n * n / best / 1e9;
}

// Of the fastest runs by tiles back to back: the processor time per task with 1 and T
// threads, a figure that the load of the machine leaves nearly alone, and the share of
// the processor time T threads spin on the tasks they wait for.
std::string task_times(const SkylineResult& s) {
  if (s.tasks1.tasks == 0 || s.tasksT.tasks == 0) return "";
  char buf[320];
  int n = std::snprintf(buf, sizeof buf, "; processor time per task %.1f us on 1 thread, %.1f us on T (%.2fx), T threads spinning %.0f%%",
                        1e6 * s.tasks1.working / s.tasks1.tasks, 1e6 * s.tasksT.working / s.tasksT.tasks,
                        s.tasksT.working / s.tasks1.working,
                        100.0 * s.tasksT.waiting / (s.tasksT.working + s.tasksT.waiting));
  if (s.alone_side_by_side > 0 && n > 0 && n < static_cast<int>(sizeof buf))
    std::snprintf(buf + n, sizeof buf - n, "; T one-thread factorisations side by side: %.1f us per task",
                  1e6 * s.alone_side_by_side);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  const std::string filter = argc > 2 ? argv[2] : "";
  std::ostringstream sink;  // the profile statistics
  std::ostream* saved_out = ZKZeltoStreams::zkout1_ptr;
  const int saved_use = ZKZeltoStreams::use_out2;
  ZKZeltoStreams::zkout1_ptr = &sink;
  ZKZeltoStreams::use_out2 = 0;

  const double gemm = dgemm_rate();
  const char* wait = std::getenv("OMP_WAIT_POLICY");
  const char* limit = std::getenv("OMP_THREAD_LIMIT");
  std::printf("single-thread DGEMM (n = 1024): %.1f GFLOP/s; T = %d threads; OMP_WAIT_POLICY=%s, OMP_THREAD_LIMIT=%s;"
              " times in ms, wall (cpu)\n",
              gemm, threads, wait ? wait : "(unset)", limit ? limit : "(unset)");
  std::printf(
      "%-24s %6s %9s %8s | %-5s %14s %14s %14s %14s %14s %5s %14s %5s %7s %7s %5s %5s | %14s %14s %14s %14s | %6s "
      "%6s\n",
      "case", "neq", "profile", "Gflop", "panel", "set-up+asm", "by columns", "each column", "fact 1 thr", "fact T thr", "x T",
      "T forced", "x F", "solve 1", "solve T", "GF/s1", "GF/sT", "chol set-up", "chol fact 1", "chol fact T",
      "chol solve", "f+s/1", "f+s/T");
  std::vector<Model> models;
  for (auto bs : {std::pair{20, 50}, std::pair{30, 75}, std::pair{41, 100}}) models.push_back(plane_frame(bs.first, bs.second));
  for (auto s : {std::tuple{5, 5, 10}, std::tuple{8, 8, 20}, std::tuple{11, 11, 30}})
    models.push_back(space_frame(std::get<0>(s), std::get<1>(s), std::get<2>(s)));
  // In the order of its nodes, storey by storey: a band of some 600 rows over 2,400
  // equations, near the skyline of a four-storey masonry building of two modules in the
  // order its input fixes (2,028 equations, 1.33 M entries).
  models.push_back(space_frame(10, 10, 4));
  models.back().natural = true, models.back().name += " natural";
  for (auto g : {std::pair{100, 25}, std::pair{200, 50}, std::pair{316, 79}}) models.push_back(plane_grid(g.first, g.second));
  // Near the 7-storey, 6-module building: 42 masters' columns over some 10,000 equations.
  models.push_back(rigid_floors(220, 1, 7));
  auto ms = [](const Time& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f (%.1f)", 1e3 * t.wall, 1e3 * t.cpu);
    return std::string(buf);
  };
  for (Model& m : models) {
    if (!filter.empty() && m.name.find(filter) == std::string::npos) continue;
    number(m);
    const SkylineResult s = skyline(m, threads);
    const CholmodResult c = cholmod(m, threads);
    std::printf(
        "%-24s %6d %9llu %8.2f | %5d %14s %14s %14s %14s %14s %5.2f %14s %5.2f %7.1f %7.1f %5.1f %5.1f | %14s %14s %14s "
        "%14s | %6.2f %6.2f\n",
        m.name.c_str(), m.neq, s.profile, s.flops / 1e9, s.width, ms(s.setup).c_str(), ms(s.factor_columns).c_str(),
        ms(s.factor_each).c_str(),
        ms(s.factor1).c_str(), ms(s.factorT).c_str(), s.factor1.wall / s.factorT.wall, ms(s.factorF).c_str(),
        s.factorF.wall > 0 ? s.factor1.wall / s.factorF.wall : 0.0, 1e3 * s.solve.wall,
        1e3 * s.solveT.wall, s.flops / s.factor1.wall / 1e9, s.flops / s.factorT.wall / 1e9, ms(c.setup).c_str(),
        ms(c.factor1).c_str(), ms(c.factorT).c_str(), ms(c.solve).c_str(),
        (s.factor1.wall + s.solve.wall) / (c.factor1.wall + c.solve.wall),
        (s.factorT.wall + s.solveT.wall) / (c.factorT.wall + c.solve.wall));
    std::printf(
        "%-24s residual skyline %.1e, CHOLMOD %.1e; pivots by panels vs by columns, max rel. diff %.1e; "
        "1 and T threads: %s (hash %016llx); threads free for T: %d; CHOLMOD %.2f Gflop at %.1f GF/s (1 thr); skyline/CHOLMOD "
        "flops %.2f; node-graph profile kept %lld, Sloan 1/2 alone %lld, natural %lld\n"
        "%-24s %s; 1 vs T forced back to back %d times, medians: %.1f ms, %.1f ms, ratio %.2f"
        " (load average %.1f before, %.1f after)%s\n"
        "%-24s two right-hand sides on 1 thread: in turn %.2f ms, in one pass %.2f ms (%s)\n",
        "", s.residual, c.residual, s.max_diff, s.same_bits ? "same bits" : "DIFFERENT BITS", s.bits_hash, s.usable, c.flops / 1e9,
        c.flops / c.factor1.wall / 1e9, s.flops / c.flops, m.graph_profile, m.plain_sloan_profile, m.natural_profile, "",
        s.tile > 0 ? ("tiles of " + std::to_string(s.tile)).c_str()
        : s.width > 0 ? ("panels of " + std::to_string(s.width)).c_str()
                      : "by columns",
        kAlternations, 1e3 * s.median1, 1e3 * s.medianT, s.median_ratio, s.load_before, s.load_after,
        task_times(s).c_str(), "", 1e3 * s.solve_two.wall, 1e3 * s.solve_together.wall,
        s.together_same_bits ? "same bits" : "DIFFERENT BITS");
    std::fflush(stdout);
  }
  // The statistics stream dies with main: put the streams back before it goes.
  ZKZeltoStreams::zkout1_ptr = saved_out;
  ZKZeltoStreams::use_out2 = saved_use;
  return 0;
}
