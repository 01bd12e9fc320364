// A fresh mesher model for each test: the registry's containers for a hash size and
// the maximum ids, registered vertices and curves, and the removal lines printed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_vertex.h"

namespace zk_test {

class VmeshModelTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(10, {}); }
  void TearDown() override {
    vmesh_destroy_registry();
    vmesh_model = vmesh_model_rec{};
  }
  // The containers of a fresh model; maximum ids in registry order.
  static void reset(int hash_size, std::vector<int32_t> max_ids) {
    vmesh_destroy_registry();
    vmesh_model = vmesh_model_rec{};
    max_ids.resize(VMESH_KIND_COUNT, 0);
    vmesh_allocate_registry(hash_size, max_ids.data());
  }
  static vmesh_vertex_rec* vertex(int id) {
    vmesh_vertex_rec* v = vmesh_create_vertex(id);
    vmesh_register_entity(VMESH_VERTEX, v);
    return v;
  }
  static vmesh_curve_rec* curve(int id, vmesh_vertex_rec* from = nullptr, vmesh_vertex_rec* to = nullptr) {
    vmesh_curve_rec* c = vmesh_create_curve(id);
    c->vertex1 = from, c->vertex2 = to;
    vmesh_insert_curve(c);
    return c;
  }
  // The vertex fixed to the curve at t, in the curve's own list.
  static void fix(vmesh_vertex_rec* v, vmesh_curve_rec* c, double t) {
    v->curve = c;
    v->params = new double[1]{t};
    vmesh_add_item_to_head(&c->fixed_vertices, v);
  }
  // "Removing ..." lines in order; the message sink may echo a line.
  static std::vector<std::string> removal_lines(const std::string& printed) {
    std::vector<std::string> lines;
    for (size_t at = printed.find("Removing"); at != std::string::npos; at = printed.find("Removing", at + 1))
      lines.push_back(printed.substr(at, printed.find('\n', at) - at));
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
  }
};

}  // namespace zk_test
