// Work nets of the surface module: value records addressed like a surface's net.
#pragma once

#include <cstddef>
#include <vector>

#include "Vmesh/vmesh_geometry.h"

namespace vmesh_surface_detail {

// The records lie in one block and refs points at each of them, which lets routines that expect an
// array of point pointers work on it. Copying is deleted because copied refs would still point
// into the other grid; take copies the values and relinks.
struct Grid {
  int nu = 0, nv = 0;
  std::vector<vmesh_ctrl_point_rec> points;
  std::vector<vmesh_ctrl_point_rec*> refs;
  Grid(int u, int v) { reset(u, v); }
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;
  void reset(int u, int v) {
    nu = u, nv = v;
    points.assign(static_cast<std::size_t>(u) * v, vmesh_ctrl_point_rec{});
    relink();
  }
  void take(const Grid& other) {
    nu = other.nu, nv = other.nv;
    points = other.points;
    relink();
  }
  // Must follow any change to points that can move its storage.
  void relink() {
    refs.resize(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) refs[k] = &points[k];
  }
  vmesh_ctrl_point_rec** at(int i, int j) { return refs.data() + j * nu + i; }
};

}  // namespace vmesh_surface_detail
