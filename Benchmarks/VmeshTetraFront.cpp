// The tetrahedral front of the mesher on a box, a cylinder and a box with a hole, next
// to TetGen ("tetgen -pqY", the boundary kept) and Gmsh ("gmsh -3") on the same boundary
// triangles when they are installed: element count, smallest dihedral angle, mean
// quality (the mesher's tetrahedron quality, 1 for the regular one), the meshed volume's
// relative error and tetrahedra per second. The front runs on one thread; the external
// programs' times include writing and reading their files.
//
// Usage: Bench_VmeshTetraFront [size factor (default 1; smaller is finer)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GmshMeshReader.h"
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
  {
    std::ofstream o(base + ".poly");
    o.precision(17);
    o << b.points.size() << " 3 0 0\n";
    for (std::size_t i = 0; i < b.points.size(); ++i)
      o << i + 1 << ' ' << b.points[i][0] << ' ' << b.points[i][1] << ' ' << b.points[i][2] << '\n';
    o << b.tris.size() << " 0\n";
    for (const auto& t : b.tris) o << "1\n3 " << t[0] + 1 << ' ' << t[1] + 1 << ' ' << t[2] + 1 << '\n';
    if (hole != nullptr)
      o << "1\n1 " << (*hole)[0] << ' ' << (*hole)[1] << ' ' << (*hole)[2] << '\n';
    else
      o << "0\n";
    o << "0\n";
  }
  const double t0 = now();
  const std::string cmd = "tetgen -pqYQ " + base + ".poly >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  const double t1 = now();
  row r;
  r.mesher = "tetgen";
  if (rc != 0) return r;
  std::vector<point> pts;
  std::vector<std::array<int, 4>> tets;
  std::ifstream nf(base + ".1.node");
  int n = 0, dim = 0, na = 0, nb = 0;
  nf >> n >> dim >> na >> nb;
  int first = 1;
  for (int i = 0; i < n; ++i) {
    int id;
    point p;
    nf >> id >> p[0] >> p[1] >> p[2];
    if (i == 0) first = id;
    for (int k = 0; k < na + nb; ++k) {
      double skip;
      nf >> skip;
    }
    pts.push_back(p);
  }
  std::ifstream ef(base + ".1.ele");
  int ne = 0, per = 0, ea = 0;
  ef >> ne >> per >> ea;
  for (int i = 0; i < ne; ++i) {
    int id;
    std::array<int, 4> q;
    ef >> id >> q[0] >> q[1] >> q[2] >> q[3];
    for (int k = 4; k < per + ea; ++k) {
      double skip;
      ef >> skip;
    }
    for (int& v : q) v -= first;
    tets.push_back(q);
  }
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
  return 0;
}
