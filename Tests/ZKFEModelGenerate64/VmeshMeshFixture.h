// A fresh mesh state for each test: pools, the model tolerances of a unit-sized model
// and stand-ins for the entities that own the records.
#pragma once

#include <gtest/gtest.h>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_region.h"
#include "ZKRaised.h"

namespace vmesh_test {

class MeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vmesh_model = vmesh_model_rec{};
    vmesh_model.eps = 1e-14;
    vmesh_model.eps2 = 1e-28;
    vmesh_model.eps3 = 1e-42;
    vmesh_create_mesh_pools(4);  // the smallest blocks, so records span several of them
    vmesh_mesh.root_size = 10.0;
  }
  void TearDown() override {
    vmesh_clear_error_lists();  // refused records are named there
    vmesh_destroy_mesh();
    vmesh_model = vmesh_model_rec{};
  }

  // Regions that own records, and opaque owners of records whose kinds have no record
  // type of their own here.
  vmesh_region_rec* region(int k = 0) { return &regions[k]; }
  void* entity(int k) { return &owners[8 + k]; }

  vmesh_node_rec* node(double x, double y, double z, int type = VMESH_REGION, void* owner = nullptr) {
    const double p[3] = {x, y, z}, uv[2] = {0.0, 0.0};
    return vmesh_create_node(p, uv, type, owner != nullptr ? owner : static_cast<void*>(region()), nullptr);
  }
  vmesh_edge_rec* edge(vmesh_node_rec* a, vmesh_node_rec* b, int type = VMESH_REGION, void* owner = nullptr) {
    return vmesh_create_edge(a, b, type, owner != nullptr ? owner : static_cast<void*>(region()), nullptr);
  }
  // A face put into the face lists of the edges between its nodes (as the meshing does).
  vmesh_face_rec* face(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, int type = VMESH_REGION,
                       void* owner = nullptr) {
    vmesh_face_rec* f = vmesh_create_face(a, b, c, type, owner != nullptr ? owner : static_cast<void*>(region()),
                                          nullptr, vmesh_mesh.region_face_pool);
    vmesh_node_rec* n[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
      if (vmesh_edge_rec* e = vmesh_find_edge(n[i], n[(i + 1) % 3])) vmesh_link_edge_face(e, f);
    return f;
  }
  vmesh_quad_rec* quad(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_node_rec* d,
                       int type = VMESH_REGION, void* owner = nullptr) {
    vmesh_quad_rec* q =
        vmesh_create_quad(a, b, c, d, type, owner != nullptr ? owner : static_cast<void*>(region()), nullptr);
    vmesh_node_rec* n[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
      if (vmesh_edge_rec* e = vmesh_find_edge(n[i], n[(i + 1) % 4])) vmesh_add_item_to_head(vmesh_edge_quad_list(e), q);
    return q;
  }
  vmesh_region_rec regions[8];
  int owners[16] = {};
};

inline void expect_point(const double* p, double x, double y, double z, double tol = 1e-15) {
  EXPECT_NEAR(p[0], x, tol);
  EXPECT_NEAR(p[1], y, tol);
  EXPECT_NEAR(p[2], z, tol);
}

}  // namespace vmesh_test
