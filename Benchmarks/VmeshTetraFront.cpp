// The tetrahedral front of the mesher on a box, a cylinder and a box with a hole, next
// to TetGen ("tetgen -pqY", the boundary kept) and Gmsh ("gmsh -3") on the same boundary
// triangles when they are installed: element count, smallest dihedral angle, mean
// quality (the mesher's tetrahedron quality, 1 for the regular one), the meshed volume's
// relative error and tetrahedra per second. The front runs on one thread; the external
// programs' times include writing and reading their files.
// The box is also meshed wholly by the console host (surfaces by the triangle front, the
// region by the tetrahedral front, the time that of the whole run), and TetGen and Gmsh
// fill the boundary triangles that run made.
//
// Usage: Bench_VmeshTetraFront [size factor (default 1; smaller is finer)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "GmshMeshReader.h"
#include "TetgenMeshFiles.h"
#include "Vmesh/vmesh_element.h"
#include "VmeshTetraShapes.h"

namespace {

using vmesh_shapes::boundary;
using vmesh_shapes::point;

struct row {
  std::string mesher;
  int tetras = 0;
  double min_dihedral = 0.0, mean_quality = 0.0, volume_error = 0.0, rate = 0.0;
  bool ok = false;
};

// Figures of a mesh given as points and 0-based node quadruples.
row figures(const std::string& name, const std::vector<point>& pts, const std::vector<std::array<int, 4>>& tets,
            double volume, double seconds) {
  row r;
  r.mesher = name;
  r.tetras = static_cast<int>(tets.size());
  r.min_dihedral = 180.0;
  double v = 0.0, q = 0.0;
  std::vector<vmesh_node_rec> nodes(pts.size());
  std::vector<point> coords = pts;
  for (std::size_t i = 0; i < pts.size(); ++i) nodes[i].point = coords[i].data();
  for (const auto& t : tets) {
    vmesh_tetra_rec rec{};
    for (int k = 0; k < 4; ++k) rec.node[k] = &nodes[t[k]];
    double tv = vmesh_get_tetra_volume(&rec);
    if (tv < 0.0) {  // the other programs' node order
      std::swap(rec.node[0], rec.node[1]);
      tv = -tv;
    }
    v += tv;
    double dummy = 0.0;
    q += vmesh_get_tetra_quality(&rec, &dummy);
    r.min_dihedral = std::min(r.min_dihedral, vmesh_shapes::dihedral_min(&rec));
  }
  r.mean_quality = tets.empty() ? 0.0 : q / tets.size();
  r.volume_error = std::fabs(v - volume) / volume;
  r.rate = seconds > 0.0 ? tets.size() / seconds : 0.0;
  r.ok = !tets.empty();
  return r;
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

row run_front(const boundary& b) {
  vmesh_shapes::front_model m(b, b.size);
  const double t0 = now();
  vmesh_discretize_region_tetra();
  const double t1 = now();
  std::vector<point> pts;
  std::vector<std::array<int, 4>> tets;
  std::map<const vmesh_node_rec*, int> index;
  for (vmesh_tetra_rec* t : m.tetras()) {
    std::array<int, 4> q;
    for (int k = 0; k < 4; ++k) {
      auto [it, fresh] = index.emplace(t->node[k], static_cast<int>(pts.size()));
      if (fresh) pts.push_back({t->node[k]->point[0], t->node[k]->point[1], t->node[k]->point[2]});
      q[k] = it->second;
    }
    tets.push_back(q);
  }
  return figures("front", pts, tets, b.volume, t1 - t0);
}

// The rows of a listing in the console's output after the request's header and its
// "Units" line, each as its numbers; the table ends at the first line that is not one.
std::vector<std::vector<double>> listed_rows(const std::string& out, const std::string& request) {
  std::vector<std::vector<double>> rows;
  size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos || (at = out.find("\nUnits", at)) == std::string::npos) return rows;
  std::istringstream in(out.substr(out.find('\n', at + 1) + 1));
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::vector<double> v;
    for (double x; l >> x;) v.push_back(x);
    if (v.size() < 4 || !l.eof()) break;
    rows.push_back(v);
  }
  return rows;
}

std::string console_path() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./x");
  return dir.substr(0, dir.rfind('/')) + "/ZeltoConsole";
}

// The unit box by the console host from its vertices; the boundary the run made (the
// faces of one tetrahedron only, turned into the solid) is kept for the other programs.
row run_pipeline(double h, const std::string& dir, boundary& made) {
  row r;
  r.mesher = "ours";
  const std::string console = console_path();
  if (access(console.c_str(), X_OK) != 0) return r;
  {
    std::ofstream o(dir + "/job.inp");
    o << "TASK DIMENSION 3\n"
         "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
         "ELEMENT TYPE ID 1 NAME \"tetras\" TYPE \"ZKIsoTetra<xxxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "VMESH_GENERATE \"\"\n";
    for (int k = 0; k < 8; ++k)
      o << "  VERTEX " << k + 1 << " XYZ " << (k == 1 || k == 2 || k == 5 || k == 6) << ' ' << (k % 4 >= 2) << ' '
        << k / 4 << '\n';
    const int ends[12][2] = {{1, 2}, {2, 3}, {4, 3}, {1, 4}, {5, 6}, {6, 7}, {8, 7}, {5, 8}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
    for (int k = 0; k < 12; ++k) o << "  CURVE " << k + 1 << " VERTEX " << ends[k][0] << ' ' << ends[k][1] << '\n';
    o << "  SURFACE 1 CURVE 1 4 3 2\n  SURFACE 2 CURVE 5 8 7 6\n  SURFACE 3 CURVE 1 9 5 10\n"
         "  SURFACE 4 CURVE 3 12 7 11\n  SURFACE 5 CURVE 4 9 8 12\n  SURFACE 6 CURVE 2 10 6 11\n"
         "  REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 SIZE "
      << h << " ELEMGROUP 1 1 1 1\nvmesh_end\n"
      << "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
         "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
  }
  const std::string cmd = "cd " + dir + " && " + console + " /silent /extend_real_output_width job.inp >/dev/null 2>&1";
  const double t0 = now();
  const int rc = std::system(cmd.c_str());
  const double t1 = now();
  if (rc != 0) return r;
  std::ifstream f(dir + "/job.out");
  const std::string out((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::map<int, int> index;
  std::vector<point> pts;
  for (const auto& v : listed_rows(out, "REFERENCE_NODAL_COORDINATES")) {
    index[static_cast<int>(v[0])] = static_cast<int>(pts.size());
    pts.push_back({v[1], v[2], v[3]});
  }
  std::vector<std::array<int, 4>> tets;
  for (const auto& v : listed_rows(out, "ELEMENT_INCIDENCES")) {
    if (v.size() != 10) return r;
    std::array<int, 4> q;
    for (int k = 0; k < 4; ++k) q[k] = index.at(static_cast<int>(v[6 + k]));
    tets.push_back(q);
  }
  // A face met once lies on the boundary.
  std::map<std::array<int, 3>, std::array<int, 4>> once;
  for (const auto& t : tets)
    for (int k = 0; k < 4; ++k) {
      std::array<int, 4> face{t[(k + 1) % 4], t[(k + 2) % 4], t[(k + 3) % 4], t[k]};
      std::array<int, 3> key{face[0], face[1], face[2]};
      std::sort(key.begin(), key.end());
      if (!once.erase(key)) once.emplace(key, face);
    }
  made = boundary{};
  for (const auto& [key, face] : once) {
    const point& a = pts[face[0]];
    const point& d = pts[face[3]];
    made.add_tri(made.add_point(pts[face[0]]), made.add_point(pts[face[1]]), made.add_point(pts[face[2]]),
                 {d[0] - a[0], d[1] - a[1], d[2] - a[2]});
  }
  made.volume = 1.0;
  made.size = h;
  return figures("ours", pts, tets, 1.0, t1 - t0);
}

bool have(const char* program) {
  const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::string work_dir() {
  char tmpl[] = "/tmp/vmesh_tetra_bench_XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d != nullptr ? d : "/tmp";
}

row run_tetgen(const boundary& b, const point* hole, const std::string& dir) {
  const std::string base = dir + "/shape";
  std::vector<point> holes;
  if (hole != nullptr) holes.push_back(*hole);
  write_tetgen_poly(base, b.points, b.tris, holes);
  const double t0 = now();
  const std::string cmd = "tetgen -pqYQ " + base + ".poly >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  const double t1 = now();
  row r;
  r.mesher = "tetgen";
  if (rc != 0) return r;
  std::vector<point> pts;
  std::vector<std::array<int, 4>> tets;
  read_tetgen_mesh(base, pts, tets);
  return figures("tetgen", pts, tets, b.volume, t1 - t0);
}

// Gmsh meshes the volume inside the surface loops of the shells found in the boundary.
row run_gmsh(const boundary& b, const std::string& dir) {
  const int shells = b.hole_start != 0 ? 2 : 1;
  const std::string base = dir + "/shape";
  {
    std::ofstream o(base + ".msh");
    o.precision(17);
    o << "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n" << b.points.size() << '\n';
    for (std::size_t i = 0; i < b.points.size(); ++i)
      o << i + 1 << ' ' << b.points[i][0] << ' ' << b.points[i][1] << ' ' << b.points[i][2] << '\n';
    o << "$EndNodes\n$Elements\n" << b.tris.size() << '\n';
    // Each shell is a surface of its own.
    for (std::size_t i = 0; i < b.tris.size(); ++i) {
      const int s = b.hole_start != 0 && i >= b.hole_start ? 2 : 1;
      const auto& t = b.tris[i];
      o << i + 1 << " 2 2 " << s << ' ' << s << ' ' << t[0] + 1 << ' ' << t[1] + 1 << ' ' << t[2] + 1 << '\n';
    }
    o << "$EndElements\n";
    std::ofstream g(base + ".geo");
    g << "Merge \"" << base << ".msh\";\n";
    for (int s = 1; s <= shells; ++s) g << "Surface Loop(" << s << ") = {" << s << "};\n";
    g << "Volume(1) = {";
    for (int s = 1; s <= shells; ++s) g << (s > 1 ? ", " : "") << s;
    g << "};\nPhysical Volume(1) = {1};\n";
  }
  const double t0 = now();
  const std::string cmd =
      "gmsh -3 -nt 1 -format msh22 -o " + base + ".3.msh " + base + ".geo >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  const double t1 = now();
  row r;
  r.mesher = "gmsh";
  if (rc != 0) return r;
  std::vector<point> pts;
  std::vector<std::array<int, 4>> tets;
  read_gmsh_elements<4>(base + ".3.msh", 4, pts, tets);
  return figures("gmsh", pts, tets, b.volume, t1 - t0);
}

void print(const std::string& shape, const row& r) {
  if (!r.ok) {
    std::printf("%-10s %-7s failed\n", shape.c_str(), r.mesher.c_str());
    return;
  }
  std::printf("%-10s %-7s %9d %10.2f %9.3f %11.1e %12.0f\n", shape.c_str(), r.mesher.c_str(), r.tetras,
              r.min_dihedral, r.mean_quality, r.volume_error, r.rate);
}

}  // namespace

int main(int argc, char** argv) {
  const double f = argc > 1 ? std::atof(argv[1]) : 1.0;
  struct shape {
    const char* name;
    boundary b;
    bool hole;
  };
  std::vector<shape> shapes;
  shapes.push_back({"box", vmesh_shapes::box(1.0, 1.0, 1.0, 0.05 * f), false});
  shapes.push_back({"cylinder", vmesh_shapes::cylinder(0.5, 1.0, 0.05 * f), false});
  shapes.push_back({"holed box", vmesh_shapes::box_with_hole(1.0, 0.4, 0.05 * f), true});
  const bool tetgen = have("tetgen"), gmsh = have("gmsh");
  std::printf("%-10s %-7s %9s %10s %9s %11s %12s\n", "shape", "mesher", "tetras", "min dihed", "mean q",
              "vol error", "tetras/s");
  for (const shape& s : shapes) {
    print(s.name, run_front(s.b));
    const std::string dir = work_dir();
    const point centre{0.5, 0.5, 0.5};
    if (tetgen) print(s.name, run_tetgen(s.b, s.hole ? &centre : nullptr, dir));
    if (gmsh) print(s.name, run_gmsh(s.b, dir));
    const std::string clean = "rm -rf " + dir;
    if (dir != "/tmp") std::system(clean.c_str());
  }
  // The box wholly by our pipeline, the others on the boundary it made.
  const std::string dir = work_dir();
  boundary made;
  const row ours = run_pipeline(0.05 * f, dir, made);
  print("box (all)", ours);
  if (ours.ok && tetgen) print("box (all)", run_tetgen(made, nullptr, dir));
  if (ours.ok && gmsh) print("box (all)", run_gmsh(made, dir));
  const std::string clean = "rm -rf " + dir;
  if (dir != "/tmp") std::system(clean.c_str());
  return 0;
}
