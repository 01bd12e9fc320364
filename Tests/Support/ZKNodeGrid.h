// The equations coupled with one equation of a node grid: nx x ny x nz nodes of `dofs`
// equations each (node by node), every dof coupled with all dofs of the nodes within one
// step along every axis (27 nodes in 3D, 9 in 2D). The rows i >= j and i < n of column j,
// ascending: the lower triangle by columns of the first n equations.
#pragma once

#include <algorithm>
#include <vector>

inline std::vector<int> node_grid_column(int nx, int ny, int nz, int dofs, int j, int n) {
  const int p = j / dofs, x = p % nx, y = p / nx % ny, z = p / (nx * ny);
  std::vector<int> column;
  for (int dz = -1; dz <= 1; ++dz)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int a = x + dx, b = y + dy, c = z + dz;
        if (a < 0 || b < 0 || c < 0 || a >= nx || b >= ny || c >= nz) continue;
        for (int d = 0; d < dofs; ++d) {
          const int i = (a + nx * (b + ny * c)) * dofs + d;
          if (i >= j && i < n) column.push_back(i);
        }
      }
  std::sort(column.begin(), column.end());
  return column;
}
