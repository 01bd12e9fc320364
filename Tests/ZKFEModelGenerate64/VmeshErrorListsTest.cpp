// The mesher's typed error ends and its error lists of entities and mesh items.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh.h"
#include "ZKRaised.h"

namespace {

using zk_test::raised_by;

// Checks two sides of the mesher's error reporting: the raising routines, and the lists that
// collect the entities and mesh items an error concerns. The raising test calls each routine
// through raised_by, which turns the raise into a number and a text. The list tests call the add
// routines on plain local records and read the lists back by address. Those lists are shared by
// the whole mesher, so the fixture empties them after each test.
TEST(VmeshRaise, EachRoutineEndsWithItsTypeName) {
  struct Case {
    std::function<void()> raise;
    const char* name;
  };
  const Case cases[] = {
      {[] { vmesh_raise_alloc_error("t", "r", "f", 1); }, "alloc error"},
      {[] { vmesh_raise_manip_error("t", "r", "f", 1); }, "manip error"},
      {[] { vmesh_raise_limit_error("t", "r", "f", 1); }, "limit error"},
      {[] { vmesh_raise_file_error("t", "r", "f", 1); }, "file error"},
      {[] { vmesh_raise_bin_input_error("t", "r", "f", 1, "b"); }, "bin input error"},
      {[] { vmesh_raise_bin_output_error("t", "r", "f", 1, "b"); }, "bin output error"},
      {[] { vmesh_raise_input_error("t", "r", "f", 1, "i", "l"); }, "input error"},
      {[] { vmesh_raise_output_error("t", "r", "f", 1, "o", "l"); }, "output error"},
      {[] { vmesh_raise_option_error("t", "-x", "r", "f", 1); }, "option error"},
      {[] { vmesh_exit(7); }, "unknown error"},
  };
  for (const Case& c : cases) {
    const zk_test::Raised r = raised_by(c.raise);
    // The number is the same for all ten routines, so only the type name in the text tells one
    // error from another.
    EXPECT_EQ(r.number, 302) << c.name;
    EXPECT_NE(r.text.find(c.name), std::string::npos) << r.text;
  }
}

class VmeshErrorListsTest : public ::testing::Test {
 protected:
  void TearDown() override { vmesh_clear_error_lists(); }
  // Walks from the head of the list, so the vector has the newest entry first; expected values
  // below are written in that order.
  static std::vector<void*> items(int which) {
    std::vector<void*> out;
    for (vmesh_list_rec* n = vmesh_get_error_list(which); n != nullptr; n = n->next) out.push_back(n->item);
    return out;
  }
  int32_t entity_a = 1, entity_b = 2;
};

TEST_F(VmeshErrorListsTest, EntitiesAreListedOnceLatestFirst) {
  vmesh_add_error_vertex(&entity_a);
  vmesh_add_error_vertex(&entity_b);
  // Adding entity_a again neither duplicates it nor moves it to the head: a, b, a reads back as b,
  // a.
  vmesh_add_error_vertex(&entity_a);
  EXPECT_EQ(items(VMESH_ERROR_VERTICES), (std::vector<void*>{&entity_b, &entity_a}));
  // The adders and the list numbers are paired by position, so a new kind needs an entry at the
  // same index in both arrays and a higher loop bound. entity_a is already in the vertex list
  // here, which shows that duplicates are looked for within one list only.
  const std::function<void(void*)> adders[] = {vmesh_add_error_curve,  vmesh_add_error_surface,
                                               vmesh_add_error_patch,  vmesh_add_error_shell,
                                               vmesh_add_error_region, vmesh_add_error_interface};
  const int lists[] = {VMESH_ERROR_CURVES,  VMESH_ERROR_SURFACES, VMESH_ERROR_PATCHES,
                       VMESH_ERROR_SHELLS,  VMESH_ERROR_REGIONS,  VMESH_ERROR_INTERFACES};
  for (int k = 0; k < 6; ++k) {
    adders[k](&entity_a);
    EXPECT_EQ(items(lists[k]), (std::vector<void*>{&entity_a})) << k;
  }
  vmesh_clear_error_lists();
  // Runs over every list number, so the node, edge, face and quad lists must be empty as well.
  for (int k = 0; k < VMESH_ERROR_LIST_COUNT; ++k) EXPECT_TRUE(items(k).empty()) << k;
}

// Mesh items bring their owner (by its owner kind) and their nodes along.
TEST_F(VmeshErrorListsTest, MeshItemsBringOwnerAndNodes) {
  vmesh_node_rec n[4] = {};
  // All four nodes belong to entity_a as a vertex, so however many are added, the vertex list
  // gains one entry.
  for (vmesh_node_rec& x : n) x.type = VMESH_VERTEX, x.entity = &entity_a;
  vmesh_add_error_node(&n[0]);
  EXPECT_EQ(items(VMESH_ERROR_VERTICES), (std::vector<void*>{&entity_a}));
  EXPECT_EQ(items(VMESH_ERROR_NODES), (std::vector<void*>{&n[0]}));
  vmesh_edge_rec e{};
  e.type = VMESH_INTERFACE, e.entity = &entity_b, e.node[0] = &n[0], e.node[1] = &n[1];
  vmesh_add_error_edge(&e);
  EXPECT_EQ(items(VMESH_ERROR_INTERFACES), (std::vector<void*>{&entity_b}));
  // n[0] is already listed and keeps its place; only n[1] is new and goes to the head.
  EXPECT_EQ(items(VMESH_ERROR_NODES), (std::vector<void*>{&n[1], &n[0]}));
  EXPECT_EQ(items(VMESH_ERROR_EDGES), (std::vector<void*>{&e}));
  vmesh_face_rec f{};
  f.type = VMESH_INTERFACE, f.entity = &entity_a;  // a face has no interface owner
  for (int k = 0; k < 3; ++k) f.node[k] = &n[k];
  vmesh_add_error_face(&f);
  // The interface list still holds entity_b alone, so the face's owner was passed over, while its
  // third node, n[2], was still added.
  EXPECT_EQ(items(VMESH_ERROR_INTERFACES), (std::vector<void*>{&entity_b}));
  EXPECT_EQ(items(VMESH_ERROR_NODES).size(), 3u);
  vmesh_quad_rec q{};
  q.type = VMESH_PATCH, q.entity = &entity_a;
  for (int k = 0; k < 4; ++k) q.node[k] = &n[k];
  vmesh_add_error_quad(&q);
  EXPECT_EQ(items(VMESH_ERROR_PATCHES), (std::vector<void*>{&entity_a}));
  // The quad shares three nodes with the face, so only n[3] is new: 3 + 1 = 4.
  EXPECT_EQ(items(VMESH_ERROR_NODES).size(), 4u);
  EXPECT_EQ(items(VMESH_ERROR_QUADS), (std::vector<void*>{&q}));
  EXPECT_EQ(items(VMESH_ERROR_FACES), (std::vector<void*>{&f}));
}

}  // namespace
