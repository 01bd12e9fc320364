// TetGen's files for the mesher benchmarks: the boundary written as a .poly file, and the
// nodes and tetrahedra read back from its .1.node and .1.ele, renumbered from 0.
#pragma once

#include <array>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

inline void write_tetgen_poly(const std::string& base, const std::vector<std::array<double, 3>>& points,
                              const std::vector<std::array<int, 3>>& tris,
                              const std::vector<std::array<double, 3>>& holes) {
  std::ofstream o(base + ".poly");
  o.precision(17);
  o << points.size() << " 3 0 0\n";
  for (std::size_t i = 0; i < points.size(); ++i)
    o << i + 1 << ' ' << points[i][0] << ' ' << points[i][1] << ' ' << points[i][2] << '\n';
  o << tris.size() << " 0\n";
  for (const auto& t : tris) o << "1\n3 " << t[0] + 1 << ' ' << t[1] + 1 << ' ' << t[2] + 1 << '\n';
  o << holes.size() << '\n';
  for (std::size_t i = 0; i < holes.size(); ++i)
    o << i + 1 << ' ' << holes[i][0] << ' ' << holes[i][1] << ' ' << holes[i][2] << '\n';
  o << "0\n";
}

// Attributes and boundary markers after the coordinates and the corners are skipped.
inline void read_tetgen_mesh(const std::string& base, std::vector<std::array<double, 3>>& points,
                             std::vector<std::array<int, 4>>& tetras) {
  std::ifstream nf(base + ".1.node");
  int n = 0, dim = 0, na = 0, nb = 0, first = 1;
  nf >> n >> dim >> na >> nb;
  for (int i = 0; i < n && nf; ++i) {
    int id;
    std::array<double, 3> p;
    nf >> id >> p[0] >> p[1] >> p[2];
    if (i == 0) first = id;
    for (int k = 0; k < na + nb; ++k) {
      double skip;
      nf >> skip;
    }
    points.push_back(p);
  }
  std::ifstream ef(base + ".1.ele");
  int ne = 0, per = 0, ea = 0;
  ef >> ne >> per >> ea;
  for (int i = 0; i < ne && ef; ++i) {
    int id;
    std::array<int, 4> q;
    ef >> id >> q[0] >> q[1] >> q[2] >> q[3];
    for (int k = 4; k < per + ea; ++k) {
      double skip;
      ef >> skip;
    }
    for (int& v : q) v -= first;
    tetras.push_back(q);
  }
}
