// Reads the nodes and the elements of one type from a Gmsh mesh file in the 2.2 ASCII
// format, the nodes renumbered from 0 in file order. Shared by the mesher benchmarks.
#pragma once

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// type: Gmsh's element type (2 triangle, 4 tetrahedron) with N nodes.
template <int N>
void read_gmsh_elements(const std::string& file, int type, std::vector<std::array<double, 3>>& points,
                        std::vector<std::array<int, N>>& elements) {
  std::ifstream in(file);
  std::string line;
  std::map<int, int> index;
  while (std::getline(in, line)) {
    if (line == "$Nodes") {
      int n = 0;
      in >> n;
      for (int i = 0; i < n; ++i) {
        int id;
        std::array<double, 3> p;
        in >> id >> p[0] >> p[1] >> p[2];
        index[id] = static_cast<int>(points.size());
        points.push_back(p);
      }
    } else if (line == "$Elements") {
      int n = 0;
      in >> n;
      std::getline(in, line);
      for (int i = 0; i < n; ++i) {
        std::getline(in, line);
        std::istringstream s(line);
        int id, t, ntags;
        s >> id >> t >> ntags;
        for (int k = 0; k < ntags; ++k) {
          int skip;
          s >> skip;
        }
        if (t != type) continue;
        std::array<int, N> e;
        for (int& v : e) {
          int node;
          s >> node;
          v = index[node];
        }
        elements.push_back(e);
      }
    }
  }
}
