// The triangular surface front of the mesher on a unit square, a planar L-shape with a
// square hole and a quarter cylinder at a uniform size, next to Gmsh ("gmsh -2", its
// default surface algorithm) on the same geometries and size when it is installed:
// wall time, triangle count, smallest and mean quality (the mesher's triangle measure, 1
// for the equilateral triangle) and the smallest and largest angle. The front's time is
// the meshing of the entity from its discretized boundary; Gmsh's includes its start,
// the boundary discretization and writing its file.
//
// A second table shows the quad front against Gmsh with Mesh.RecombineAll=1: quads,
// triangles, the quad share and the smallest and mean quad quality (the mesher's quad
// measure, 1 for the square).
//
// Usage: Bench_VmeshSurfaceFront [size factor (default 1; smaller is finer)]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "GmshMeshReader.h"
#include "VmeshSurfaceFrontShapes.h"

namespace {

using vmesh_front_shapes::figures_rec;
using vmesh_front_shapes::shape;

// One line of the triangle table. ok starts false and is set only once a mesher has delivered at
// least one triangle, so a row returned early prints as failed rather than as zeros.
struct row {
  std::string mesher;
  figures_rec f;
  double seconds = 0.0;
  bool ok = false;
};

// Seconds on the monotonic clock. Its origin is arbitrary, so only the difference of two calls has
// a meaning; a change of the system time does not disturb it.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The model is built before the first clock reading and the figures are taken after the second, so
// neither counts towards the time.
row run_front(shape s, double size) {
  vmesh_front_shapes::front_model m(s, size);
  const double t0 = now();
  m.run();
  const double t1 = now();
  row r;
  r.mesher = "front";
  r.f = vmesh_front_shapes::front_figures(m);
  r.seconds = t1 - t0;
  r.ok = r.f.triangles > 0;
  return r;
}

// The shell's exit status answers the question: "command -v" returns 0 only if the name resolves
// to something it can run.
bool have(const char* program) {
  const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::string work_dir() {
  char tmpl[] = "/tmp/vmesh_surface_bench_XXXXXX";
  // mkdtemp fills in the X's of tmpl in place and returns a pointer to that same array, so the
  // result has to be copied into the returned string before tmpl goes out of scope. The plain
  // "/tmp" stands for failure, and main tests for it before deleting.
  const char* d = mkdtemp(tmpl);
  return d != nullptr ? d : "/tmp";
}

// The same geometry in Gmsh's own language.
void write_geo(shape s, double size, const std::string& file) {
  std::ofstream g(file);
  // 17 significant digits let a double survive the trip through text unchanged.
  g.precision(17);
  g << "h = " << size << ";\n";
  if (s == shape::quarter_cylinder) {
    const double R = vmesh_front_shapes::kRadius, H = vmesh_front_shapes::kHeight;
    g << "Point(1) = {" << R << ", 0, 0, h};\nPoint(2) = {0, " << R << ", 0, h};\n";
    g << "Point(3) = {" << R << ", 0, " << H << ", h};\nPoint(4) = {0, " << R << ", " << H << ", h};\n";
    g << "Point(5) = {0, 0, 0, h};\nPoint(6) = {0, 0, " << H << ", h};\n";
    // A Gmsh circle arc is given as start, centre, end, so points 5 and 6 on the axis serve only
    // as centres and lie on no edge of the surface.
    g << "Circle(1) = {1, 5, 2};\nCircle(2) = {3, 6, 4};\nLine(3) = {1, 3};\nLine(4) = {2, 4};\n";
    g << "Curve Loop(1) = {1, 4, -2, -3};\nSurface(1) = {1};\n";
    return;
  }
  std::vector<std::vector<vmesh_test::Vec>> loops;
  if (s == shape::square)
    loops = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  else
    loops = vmesh_front_shapes::l_shape_loops();
  int point = 0, line = 0;
  std::vector<int> loop_ids;
  for (const auto& loop : loops) {
    const int first_point = point + 1, first_line = line + 1;
    for (const auto& X : loop) g << "Point(" << ++point << ") = {" << X[0] << ", " << X[1] << ", " << X[2] << ", h};\n";
    const int n = static_cast<int>(loop.size());
    // The modulo closes the loop. With n = 4 and first_point = 1, i = 3 writes a line from point 4
    // back to point 1.
    for (int i = 0; i < n; ++i)
      g << "Line(" << ++line << ") = {" << first_point + i << ", " << first_point + (i + 1) % n << "};\n";
    loop_ids.push_back(static_cast<int>(loop_ids.size()) + 1);
    g << "Curve Loop(" << loop_ids.back() << ") = {";
    for (int i = 0; i < n; ++i) g << (i > 0 ? ", " : "") << first_line + i;
    g << "};\n";
  }
  // Gmsh takes the first loop as the outer boundary and the later ones as holes, so the order of
  // loops matters.
  g << "Plane Surface(1) = {";
  for (std::size_t i = 0; i < loop_ids.size(); ++i) g << (i > 0 ? ", " : "") << loop_ids[i];
  g << "};\n";
}

row run_gmsh(shape s, double size, const std::string& dir) {
  const std::string base = dir + "/shape";
  write_geo(s, size, base + ".geo");
  const double t0 = now();
  // One thread is requested, and the mesh is written in format 2.2, which is what gets read back
  // below.
  const std::string cmd = "gmsh -2 -nt 1 -format msh22 -o " + base + ".msh " + base + ".geo >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  const double t1 = now();
  row r;
  r.mesher = "gmsh";
  if (rc != 0) return r;
  std::vector<std::array<double, 3>> pts;
  std::vector<std::array<int, 3>> tris;
  // 2 is the Gmsh element type of the three-node triangle.
  read_gmsh_elements<3>(base + ".msh", 2, pts, tris);
  r.f = vmesh_front_shapes::mesh_figures(pts, tris);
  r.seconds = t1 - t0;
  r.ok = !tris.empty();
  return r;
}

// ---- quads ----

struct quad_row {
  std::string mesher;
  int quads = 0, triangles = 0;
  double min_quality = 0.0, mean_quality = 0.0;
  double seconds = 0.0;
  bool ok = false;
};

// The points come by value because the node records point into this copy; it must not be resized
// while they are in use. Each index in quads must be below points.size(). The mesher and seconds
// fields are left to the caller.
void quad_figures(std::vector<std::array<double, 3>> points, const std::vector<std::array<int, 4>>& quads,
                  int triangles, quad_row& r) {
  std::vector<vmesh_node_rec> nodes(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) nodes[i].point = points[i].data();
  r.quads = static_cast<int>(quads.size());
  r.triangles = triangles;
  // Starts from the measure's best value so that the first worse quad replaces it. Without quads
  // it stays 1, but ok is then false and the figure is not printed.
  r.min_quality = 1.0;
  double sum = 0.0;
  for (const auto& q : quads) {
    vmesh_quad_rec rec{};
    rec.id = -1;
    for (int k = 0; k < 4; ++k) rec.node[k] = &nodes[q[k]];
    const double v = vmesh_get_quad_quality(&rec);
    r.min_quality = std::min(r.min_quality, v);
    sum += v;
  }
  r.mean_quality = quads.empty() ? 0.0 : sum / quads.size();
  r.ok = !quads.empty();
}

quad_row run_quad_front(shape s, double size) {
  vmesh_front_shapes::front_model m(s, size);
  const double t0 = now();
  m.run_quad();
  const double t1 = now();
  quad_row r;
  r.mesher = "front";
  std::vector<std::array<double, 3>> points;
  std::vector<std::array<int, 4>> quads;
  // Nodes are told apart by address and numbered in the order they are first met.
  std::map<const vmesh_node_rec*, int> index;
  for (vmesh_quad_rec* q : m.quads()) {
    std::array<int, 4> t;
    for (int k = 0; k < 4; ++k) {
      // emplace leaves an existing entry alone, so a shared node keeps its first number and its
      // point is stored once: two quads with a common edge give 6 points, not 8.
      auto [it, fresh] = index.emplace(q->node[k], static_cast<int>(points.size()));
      if (fresh) points.push_back({q->node[k]->point[0], q->node[k]->point[1], q->node[k]->point[2]});
      t[k] = it->second;
    }
    quads.push_back(t);
  }
  quad_figures(points, quads, static_cast<int>(m.faces().size()), r);
  r.seconds = t1 - t0;
  return r;
}

quad_row run_gmsh_quads(shape s, double size, const std::string& dir) {
  const std::string base = dir + "/shape";
  write_geo(s, size, base + ".geo");
  const double t0 = now();
  // Recombination is switched on from the command line, so the geometry file is the same as for
  // the triangle run.
  const std::string cmd = "gmsh -2 -nt 1 -setnumber Mesh.RecombineAll 1 -format msh22 -o " + base + ".msh " + base +
                          ".geo >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  const double t1 = now();
  quad_row r;
  r.mesher = "gmsh";
  if (rc != 0) return r;
  // Of the triangles only the count is used. Their points go to pts_t so that pts stays the list
  // the quads index.
  std::vector<std::array<double, 3>> pts, pts_t;
  std::vector<std::array<int, 4>> quads;
  std::vector<std::array<int, 3>> tris;
  read_gmsh_elements<4>(base + ".msh", 3, pts, quads);
  read_gmsh_elements<3>(base + ".msh", 2, pts_t, tris);
  quad_figures(pts, quads, static_cast<int>(tris.size()), r);
  r.seconds = t1 - t0;
  return r;
}

void print_quads(shape s, double size, const quad_row& r) {
  const char* name = vmesh_front_shapes::shape_name(s);
  if (!r.ok) {
    std::printf("%-18s %6.3f %-6s failed\n", name, size, r.mesher.c_str());
    return;
  }
  // The cast avoids integer division: 90 quads and 10 triangles give 0.9, not 0. The denominator
  // is positive because ok implies at least one quad.
  const double share = static_cast<double>(r.quads) / (r.quads + r.triangles);
  std::printf("%-18s %6.3f %-6s %9.4f %7d %9d %7.3f %7.3f %7.3f\n", name, size, r.mesher.c_str(), r.seconds, r.quads,
              r.triangles, share, r.min_quality, r.mean_quality);
}

void print(shape s, double size, const row& r) {
  const char* name = vmesh_front_shapes::shape_name(s);
  if (!r.ok) {
    std::printf("%-18s %6.3f %-6s failed\n", name, size, r.mesher.c_str());
    return;
  }
  std::printf("%-18s %6.3f %-6s %9.4f %9d %7.3f %7.3f %9.1f %9.1f\n", name, size, r.mesher.c_str(), r.seconds,
              r.f.triangles, r.f.min_quality, r.f.mean_quality, r.f.min_angle, r.f.max_angle);
}

}  // namespace

int main(int argc, char** argv) {
  const double f = argc > 1 ? std::atof(argv[1]) : 1.0;
  const struct {
    shape s;
    double size;
  } cases[] = {{shape::square, 0.02 * f}, {shape::l_shape_with_hole, 0.05 * f}, {shape::quarter_cylinder, 0.04 * f}};
  const bool gmsh = have("gmsh");
  std::printf("%-18s %6s %-6s %9s %9s %7s %7s %9s %9s\n", "shape", "size", "mesher", "time [s]", "triangles",
              "min q", "mean q", "min angle", "max angle");
  for (const auto& c : cases) {
    print(c.s, c.size, run_front(c.s, c.size));
    if (!gmsh) continue;
    const std::string dir = work_dir();
    print(c.s, c.size, run_gmsh(c.s, c.size, dir));
    const std::string clean = "rm -rf " + dir;
    // When no directory of its own could be made, dir is the shared /tmp itself, which must not be
    // removed.
    if (dir != "/tmp") std::system(clean.c_str());
  }
  std::printf("\n%-18s %6s %-6s %9s %7s %9s %7s %7s %7s\n", "shape", "size", "mesher", "time [s]", "quads",
              "triangles", "share", "min q", "mean q");
  for (const auto& c : cases) {
    print_quads(c.s, c.size, run_quad_front(c.s, c.size));
    if (!gmsh) continue;
    const std::string dir = work_dir();
    print_quads(c.s, c.size, run_gmsh_quads(c.s, c.size, dir));
    const std::string clean = "rm -rf " + dir;
    if (dir != "/tmp") std::system(clean.c_str());
  }
  if (!gmsh) std::printf("gmsh not found\n");
  return 0;
}
