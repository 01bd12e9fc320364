// An octree over a given model box with default options, and whole-tree checks that are
// made through coordinates only, independent of the links the octree keeps.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/zelto_glue.h"

namespace vmesh_test {

class OctreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vmesh_model = vmesh_model_rec{};
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warning_count = 0;
    vmesh_run.warnings_off = 1;
    vmesh_create_mesh_pools(4);
  }
  void TearDown() override {
    vmesh_destroy_octree();
    vmesh_destroy_mesh();
    vmesh_model = vmesh_model_rec{};
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warnings_off = 0;
  }

  void init(double x0, double y0, double z0, double x1, double y1, double z1) {
    const double box[6] = {x0, y0, z0, x1, y1, z1};
    for (int j = 0; j < 6; ++j) vmesh_model.model_box[j] = box[j];
    vmesh_init_octree();
  }
  vmesh_octant_rec* root() { return vmesh_mesh.root_octant; }
  double size_at(double x, double y, double z) {
    vmesh_octant_rec* at = root();
    const double p[3] = {x, y, z};
    return vmesh_get_octree_mesh_size(&at, p, 1);
  }
  vmesh_octant_rec* terminal_at(double x, double y, double z) {
    const double p[3] = {x, y, z};
    return vmesh_find_terminal_octant(root(), p);
  }

  // Every terminal octant, by an explicit walk.
  static std::vector<vmesh_octant_rec*> terminals() {
    std::vector<vmesh_octant_rec*> out, stack{vmesh_mesh.root_octant};
    while (!stack.empty()) {
      vmesh_octant_rec* o = stack.back();
      stack.pop_back();
      if (o->status == VMESH_OCTANT_DIVIDED)
        for (int i = 0; i < 8; ++i) stack.push_back(vmesh_get_octant_child(o, i));
      else
        out.push_back(o);
    }
    return out;
  }

  static bool inside_box(const double p[3]) {
    for (int j = 0; j < 3; ++j)
      if (p[j] < vmesh_octree.box[j] || p[j] >= vmesh_octree.box[j + 3]) return false;
    return true;
  }

  // Terminal octants that share a face or an edge differ by at most one level: probes
  // just outside every face and edge, on a grid finer than any allowed neighbour.
  static void expect_balanced() {
    for (vmesh_octant_rec* o : terminals()) {
      const double s = o->size, d = 1e-6 * s;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dz = -1; dz <= 1; ++dz) {
            const int dirs[3] = {dx, dy, dz};
            const int outside = (dx != 0) + (dy != 0) + (dz != 0);
            if (outside == 0 || outside == 3) continue;  // corner-only neighbours are free
            for (int a = 1; a < 8; a += 2)
              for (int b = 1; b < 8; b += 2) {
                double p[3];
                const double t[2] = {a / 8.0, b / 8.0};
                int m = 0;
                for (int j = 0; j < 3; ++j) {
                  if (dirs[j] < 0)
                    p[j] = o->origin[j] - d;
                  else if (dirs[j] > 0)
                    p[j] = o->origin[j] + s + d;
                  else
                    p[j] = o->origin[j] + t[m++ % 2] * s;
                }
                if (!inside_box(p)) continue;
                const vmesh_octant_rec* n = vmesh_find_terminal_octant(vmesh_mesh.root_octant, p);
                EXPECT_LE(n->size, 2.0 * s) << "octant " << o->id << " neighbour " << n->id;
                EXPECT_GE(n->size, 0.5 * s) << "octant " << o->id << " neighbour " << n->id;
              }
          }
    }
  }

  // Links: null on the box, otherwise an octant of the same size or larger that holds
  // the point just across the face.
  static void expect_links_consistent() {
    for (vmesh_octant_rec* o : terminals()) {
      ASSERT_NE(o->links, nullptr);
      for (int f = 0; f < 6; ++f) {
        const int axis = f < 3 ? f : 5 - f;
        double p[3];
        for (int j = 0; j < 3; ++j) p[j] = o->origin[j] + 0.5 * o->size;
        p[axis] = f < 3 ? o->origin[axis] - 1e-6 * o->size : o->origin[axis] + o->size * (1 + 1e-6);
        const vmesh_octant_rec* n = o->links->neighbour[f];
        if (!inside_box(p)) {
          EXPECT_EQ(n, nullptr);
          continue;
        }
        ASSERT_NE(n, nullptr) << "octant " << o->id << " face " << f;
        EXPECT_GE(n->size, o->size);
        bool holds = true;
        for (int j = 0; j < 3; ++j) holds = holds && p[j] >= n->origin[j] && p[j] <= n->origin[j] + n->size;
        EXPECT_TRUE(holds) << "octant " << o->id << " face " << f;
      }
    }
  }

  // Octants of equal size meeting at a point share one corner record there, and no
  // corner value exceeds the edge of the octant it belongs to.
  static void expect_corners_shared() {
    std::map<std::tuple<double, double, double, double>, vmesh_octree_corner_rec*> seen;
    for (vmesh_octant_rec* o : terminals())
      for (int i = 0; i < 8; ++i) {
        vmesh_octree_corner_rec* c = vmesh_get_octant_corner(o, i);
        EXPECT_LE(c->value, static_cast<float>(o->size));
        const auto key = std::make_tuple(o->origin[0] + o->size * (i & 1), o->origin[1] + o->size * ((i >> 1) & 1),
                                         o->origin[2] + o->size * ((i >> 2) & 1), o->size);
        auto [it, fresh] = seen.emplace(key, c);
        if (!fresh) EXPECT_EQ(it->second, c) << "octant " << o->id << " corner " << i;
      }
  }
};

// Test names of the radius-and-rate tables, e.g. "Radius1000Rate250" (in thousandths).
template <class Info>
std::string radius_rate_case_name(const Info& info) {
  return "Radius" + std::to_string(std::lround(info.param.radius * 1000.0)) + "Rate" +
         std::to_string(std::lround(info.param.rate * 1000.0));
}

}  // namespace vmesh_test
