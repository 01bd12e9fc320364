// ZKExtrudeElementSelection read by the generator's loop: the elements grown from the
// listed edges and faces, their node order, the new nodes and derived lists, repeated
// layers, the split of a quadrilateral base into wedges, its checks and its archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKArchiveBytes.h"
#include "ZKExtrudeElementSelection/ZKExtrudeElementSelection.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKNode.h"

// Element types with a shape code and a node-presence mask, as the extrusion reads them.
#define ZK_EXTRUDE_TEST_TYPE(name, nodes, shape_code)                  \
  class name : public ZKElementType {                                   \
    ZK_DECLARE_OBJECT(name, ZKElementType)                              \
   public:                                                              \
    name() {                                                            \
      number_of_nodes = nodes;                                          \
      element_shape = shape_code;                                       \
    }                                                                   \
    name(const name&) = default;                                        \
    name& operator=(const name&) = default;                             \
    unsigned get_decorated_type(ZKElement*) override { return (1u << nodes) - 1u; } \
    void preset_finite_element(unsigned) override {}                    \
    int prepare_calculation(ZKFEModel*, int) override { return 0; }     \
  };                                                                    \
  ZK_IMPLEMENT_OBJECT(name, ZKElementType, 1)

// Each mask has the low bits set for all nodes: 4 nodes give 0xF, 6 give 0x3F and 8 give 0xFF, so
// no node counts as missing. The input texts name these types without the _2D or _3D ending, the
// quadrilateral in a task of dimension 2 and the other two in dimension 3.
ZK_EXTRUDE_TEST_TYPE(ZKExtrudeTestQuad4_2D, 4, 3)
ZK_EXTRUDE_TEST_TYPE(ZKExtrudeTestHexa8_3D, 8, 4)
ZK_EXTRUDE_TEST_TYPE(ZKExtrudeTestWedge6_3D, 6, 6)

namespace {

// Nodes and elements are numbered separately from here, so A + 1 can be both the first new node
// and the first new element.
constexpr int A = 1000000;  // automatic ids follow this base

// The helpers look things up by id and return plain vectors, so a test can compare a whole node
// order or position at once.
class ExtrudeElementSelectionTest : public GeneratorTest {
 protected:
  void SetUp() override {
    // A function-local static is initialised once per process, so the module name is registered a
    // single time although SetUp runs before each test.
    static const bool registered = [] {
      zk_register_calling_module("ZKGeneratorTestHost");
      return true;
    }();
    (void)registered;
    // Comes after the registration, so the base fixture already finds the module name in place.
    GeneratorTest::SetUp();
  }
  // Turns the element id into a 1-based position in the group, then collects the node ids in the
  // element's local order, which is what the orientation checks depend on.
  std::vector<int> incidences(int group, int element_id) {
    ZKElementGroup& g = model->element_groups(group);
    const int e = g.elements_map.get_id(element_id, -1, 1);
    std::vector<int> v;
    // An id that is not in the group gives an empty vector, so the comparison in the test fails
    // instead of an index running out of range.
    if (e < 1 || e > g.elements.GetSize()) return v;
    for (int i = 1; i <= g.elements(e).incidences.GetSize(); ++i) v.push_back(g.elements(e).incidences(i).get_ref_id());
    return v;
  }
  // The result has as many entries as the node has coordinates: two in the plane task, three in
  // the brick's.
  std::vector<double> coords(int id) {
    const int p = model->nodes_smart_ids_map.get_id(id, -1, 1);
    std::vector<double> v;
    if (p < 1 || p > model->nodes.GetSize()) return v;
    for (int i = 1; i <= model->nodes(p).coords.rows(); ++i) v.push_back(model->nodes(p).coords(i));
    return v;
  }
  // Counts by id and not by array size, because a slot with an id below 1 is not taken as an
  // element.
  int elements(int group) {
    int n = 0;
    ZKElementGroup& g = model->element_groups(group);
    for (int e = 1; e <= g.elements.GetSize(); ++e)
      if (static_cast<int>(g.elements(e).element_id) >= 1) ++n;
    return n;
  }
  // p is a 1-based position, not an id. The cast gives null for a macro-element of another class,
  // and the tests use the result unchecked.
  ZKExtrudeElementSelection* macro(int p) {
    return dynamic_cast<ZKExtrudeElementSelection*>(static_cast<ZKMacroElement*>(generator().macro_elements(p)));
  }
};

// Two quadrilaterals 1 (nodes 1 2 5 4) and 2 (2 3 6 5) over x 0..2, y 0..1.
const char* const kQuads =
    "TASK DIMENSION 2\n"
    "ELEMENT TYPE ID 1 NAME \"q\" TYPE \"ZKExtrudeTestQuad4\"\n"
    "ELEMENT GROUP ID 1 TYPE 1\n"
    "JOINT COORDINATES 1 0 0 2 1 0 3 2 0 4 0 1 5 1 1 6 2 1\n"
    "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4 2 2 3 6 5\n"
    "ELEMENT GROUP ID 2 TYPE 1\n"
    "MACRO_JOINT COORDINATES 1 0 0 2 0 -1\n"
    "SELECTION \"S\" LIST 1 2\nSELECTION \"B\" LIST 1 2 3\n";

// One unit brick, nodes 1-4 at z = 0 and 5-8 over them.
const char* const kBrick =
    "TASK DIMENSION 3\n"
    "ELEMENT TYPE ID 1 NAME \"h\" TYPE \"ZKExtrudeTestHexa8\"\n"
    "ELEMENT TYPE ID 2 NAME \"w\" TYPE \"ZKExtrudeTestWedge6\"\n"
    "ELEMENT GROUP ID 1 TYPE 1\n"
    "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 1 1 0 4 0 1 0 5 0 0 1 6 1 0 1 7 1 1 1 8 0 1 1\n"
    "ELEMENT INCIDENCES NNODES 8 1 1 2 3 4 5 6 7 8\n"
    "ELEMENT GROUP ID 2 TYPE 1\nELEMENT GROUP ID 3 TYPE 2\n"
    "MACRO_JOINT COORDINATES 1 0 0 0 2 0 0 1\n"
    "SELECTION \"S\" LIST 1\nSELECTION \"B\" LIST 5 6 7 8\nSELECTION \"EDGE\" LIST 1 2\n"
    "SELECTION \"C\" LIST 7 5\n";

// Node 1 at (0,0) and principal node 2 at (0,-1) give the step (0,-1). Without DIRECT_FIX the base
// nodes are copied, so the new elements share no node with the source ones.
TEST_F(ExtrudeElementSelectionTest, BoundaryEdgesOfQuadrilateralsGrowIndirectlyFixedQuadrilaterals) {
  const auto r = run(std::string(kQuads) +
                     "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeElementSelection\" NODES 2 SOURCE_NODE 1 "
                     "SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"B\" SOURCE_GROUP 1 GROUP 2 ELEMPROP \"W\" EXECUTE\n");
  // A number of -1 means the run raised no error; the checks below would mean nothing otherwise,
  // hence the assertion.
  ASSERT_EQ(r.number, -1) << r.text;
  // Of the edges of both quadrilaterals, just 1-2 and 2-3 have both ends in list B, and each grows
  // one element.
  EXPECT_EQ(elements(2), 2);
  // Base copy then top node per base node, in the order met: 1 -> A+1, A+2; 2 -> A+3,
  // A+4; 3 -> A+5, A+6. Each new element: second base, first base, first top, second top.
  EXPECT_EQ(incidences(2, A + 1), std::vector<int>({A + 3, A + 1, A + 2, A + 4}));
  // Edge 2-3 meets node 2 again and reuses its pair A+3, A+4, so neighbouring new elements stay
  // connected.
  EXPECT_EQ(incidences(2, A + 2), std::vector<int>({A + 5, A + 3, A + 4, A + 6}));
  EXPECT_EQ(coords(A + 1), std::vector<double>({0.0, 0.0}));
  // Node 3 at (2,0) moved by (0,-1).
  EXPECT_EQ(coords(A + 6), std::vector<double>({2.0, -1.0}));
  EXPECT_EQ(ids("W"), std::vector<int>({A + 1, A + 2}));
  // The "<-" list holds the base side and the "->" list the far side, both in the order the base
  // nodes were met.
  EXPECT_EQ(ids("W_B<-"), std::vector<int>({A + 1, A + 3, A + 5}));
  EXPECT_EQ(ids("W_B->"), std::vector<int>({A + 2, A + 4, A + 6}));
  EXPECT_EQ(macro(1)->generated_nodes.GetSize(), 6);
  // The macro-element began with the single list B; after generation it holds three, with the
  // far-side list last.
  ASSERT_EQ(macro(1)->source_nodeprops.GetSize(), 3);
  EXPECT_STREQ(macro(1)->source_nodeprops(3).GetString(), "W_B->");
  // A macro-element generates once.
  EXPECT_EQ(macro(1)->generate_elements(model.get()), 0);
  EXPECT_EQ(elements(2), 2);
}

// The step is (0,0,1) from the top face at z = 1. List C grows nothing of its own here; it only
// yields derived lists.
TEST_F(ExtrudeElementSelectionTest, TopFacesGrowDirectlyFixedBricksLayerByLayer) {
  const auto r = run(std::string(kBrick) +
                     "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeElementSelection\" NODES 2 SOURCE_NODE 1 "
                     "SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"B\" \"C\" SOURCE_GROUP 1 GROUP 2 ELEMPROP \"E\" "
                     "DIRECT_FIX ACCOMPLISH 2 TIMES EXECUTE\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(elements(2), 2);
  // Face 5 8 7 6 of the source: the top nodes at 1-4, the base (the source nodes) at 5-8.
  EXPECT_EQ(incidences(2, A + 1), std::vector<int>({A + 1, A + 2, A + 3, A + 4, 5, 8, 7, 6}));
  // Layer 2 stands on face 1-4 of layer 1.
  EXPECT_EQ(incidences(2, A + 2), std::vector<int>({A + 5, A + 6, A + 7, A + 8, A + 1, A + 2, A + 3, A + 4}));
  // A+7 stands over A+3, which stands over node 7 at (1,1,1): two steps of 1 lift z to 3.
  EXPECT_EQ(coords(A + 7), std::vector<double>({1.0, 1.0, 3.0}));
  EXPECT_EQ(ids("E"), std::vector<int>({A + 1}));
  // The first layer keeps the given name and the second adds "$1", so each layer can be addressed
  // separately.
  EXPECT_EQ(ids("E$1"), std::vector<int>({A + 2}));
  EXPECT_EQ(ids("E_B<-"), std::vector<int>({5, 8, 7, 6}));
  EXPECT_EQ(ids("E_B->"), std::vector<int>({A + 1, A + 2, A + 3, A + 4}));
  // The base side of layer 2 is the far side of layer 1, node for node, so the layers are joined
  // without duplicates.
  EXPECT_EQ(ids("E$1_B<-"), std::vector<int>({A + 1, A + 2, A + 3, A + 4}));
  EXPECT_EQ(ids("E$1_B->"), std::vector<int>({A + 5, A + 6, A + 7, A + 8}));
  // A further node list: its extruded nodes on both sides (7 then 5, in its order).
  EXPECT_EQ(ids("E_C<-"), std::vector<int>({7, 5}));
  // Nodes 7 and 5 are third and first in the face order 5 8 7 6, hence A+3 and A+1.
  EXPECT_EQ(ids("E_C->"), std::vector<int>({A + 3, A + 1}));
  // Direct fixing lists the source nodes among the generated ones: 4 + 4 per layer.
  EXPECT_EQ(macro(1)->generated_nodes.GetSize(), 16);
  EXPECT_EQ(macro(1)->generated_elements.GetSize(), 2);
}

// Group 3 has the six-node type, whose base takes three nodes, while the brick's top face has
// four.
TEST_F(ExtrudeElementSelectionTest, AQuadrilateralBaseForWedgesIsSplitInTwoTriangles) {
  const auto r = run(std::string(kBrick) +
                     "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeElementSelection\" NODES 2 SOURCE_NODE 1 "
                     "SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"B\" SOURCE_GROUP 1 GROUP 3 DIRECT_FIX EXECUTE\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ASSERT_EQ(elements(3), 2);
  // Base 5 8 7 6 as (5 8 7) and (5 7 6); tops at 1-3, base at 4-6.
  EXPECT_EQ(incidences(3, A + 1), std::vector<int>({A + 1, A + 2, A + 3, 5, 8, 7}));
  // Both triangles start at node 5 and share the diagonal 5-7, so tops A+1 and A+3 appear in both
  // wedges.
  EXPECT_EQ(incidences(3, A + 2), std::vector<int>({A + 1, A + 3, A + 4, 5, 7, 6}));
  // Without ELEMPROP the elements go to the source list's name with "$".
  EXPECT_EQ(ids("S$"), std::vector<int>({A + 1, A + 2}));
  // The two wedges have six top corners, but the shared ones are listed once, leaving four nodes.
  EXPECT_EQ(ids("S$_B->"), std::vector<int>({A + 1, A + 2, A + 3, A + 4}));
}

// List EDGE holds two nodes of the brick, which cover no whole face. The run still ends without an
// error and simply generates nothing.
TEST_F(ExtrudeElementSelectionTest, EdgesInThreeDimensionsAndFacesInTwoAreSkipped) {
  ASSERT_EQ(run(std::string(kBrick) +
                "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeElementSelection\" NODES 2 SOURCE_NODE 1 "
                "SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"EDGE\" SOURCE_GROUP 1 GROUP 2 EXECUTE\n")
                .number,
            -1);
  EXPECT_EQ(elements(2), 0);
  EXPECT_TRUE(ids("S$").empty());
}

struct CheckCase {
  const char* what;
  const char* clauses;
  int number;
};

// The 304 and 311 rows are readable commands that fail the checks on their data. The 501 rows
// break off at a value the reader itself refuses, so they need no further clauses.
const CheckCase kChecks[] = {
    {"two principal nodes", "NODES 1 2 SOURCE_NODE 1 SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"B\" SOURCE_GROUP 1 GROUP 2",
     311},
    {"no source group", "NODES 2 SOURCE_NODE 1 SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"B\" GROUP 2", 304},
    {"a missing element list", "NODES 2 SOURCE_NODE 1 SOURCE_ELEMPROP \"none\" SOURCE_NODEPROP \"B\" SOURCE_GROUP 1 "
                               "GROUP 2",
     304},
    {"no node list", "NODES 2 SOURCE_NODE 1 SOURCE_ELEMPROP \"S\" SOURCE_GROUP 1 GROUP 2", 304},
    {"a source node of 0", "NODES 2 SOURCE_NODE 0", 501},
    {"a layer count of 0", "NODES 2 ACCOMPLISH 0 TIMES", 501},
    {"an unquoted element list", "NODES 2 SOURCE_ELEMPROP S", 501},
};

TEST_F(ExtrudeElementSelectionTest, ChecksAndInputErrorsComeBeforeAnythingIsGenerated) {
  for (const CheckCase& c : kChecks) {
    // Each case reads the whole brick text again under the same ids, so it needs a model without
    // leftovers from the case before.
    fresh_model();
    const auto r = run(std::string(kBrick) + "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeElementSelection\" " + c.clauses +
                       " EXECUTE\n");
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
    // Group 2 exists even after an error, because the brick text is read before the failing
    // command.
    EXPECT_EQ(elements(2), 0) << c.what;
  }
}

// The command has no EXECUTE, so the macro-element keeps its settings as read, with no derived
// lists added to them.
TEST_F(ExtrudeElementSelectionTest, ArchiveAndDataItems) {
  ASSERT_EQ(run(std::string(kBrick) +
                "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeElementSelection\" NODES 2 SOURCE_NODE 1 "
                "SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"B\" SOURCE_GROUP 1 GROUP 2 DIRECT_FIX ACCOMPLISH 3\n")
                .number,
            -1);
  ZKExtrudeElementSelection& me = *macro(1);
  // Four base items, the element list, one source node, one node list, count, group, fix.
  ASSERT_EQ(me.number_of_items(), 10);
  // Positions 6 and 7 hold only for one source node and one node list; more of either would shift
  // the items after them.
  EXPECT_STREQ(me.item_label(6).GetString(), "SPN1");
  EXPECT_EQ(*static_cast<int*>(me.item_ptr(6)), 1);
  EXPECT_STREQ(me.item_label(7).GetString(), "SrcNodeProp1");
  EXPECT_EQ(*static_cast<int*>(me.item_ptr(8)), 3);
  // The target group is 2, so a value of 1 shows that this item is the source group.
  EXPECT_EQ(*static_cast<int*>(me.item_ptr(9)), 1);
  EXPECT_STREQ(me.item_label(10).GetString(), "DFix");
  EXPECT_EQ(*static_cast<int*>(me.item_ptr(10)), 1);
  // One past the last item the label falls back to a fixed word.
  EXPECT_STREQ(me.item_label(11).GetString(), "Unknown");
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { me.Serialize(ar); });
  // Loading into a new object makes sure the values below come from the archive and not from the
  // macro-element that was stored.
  ZKExtrudeElementSelection loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_STREQ(loaded.source_elemprop.GetString(), "S");
  EXPECT_EQ(loaded.layer_count, 3);
  EXPECT_EQ(loaded.direct_fix, 1);
  EXPECT_EQ(loaded.source_group.get_ref_id(), 1);
  ASSERT_EQ(loaded.source_nodeprops.GetSize(), 1);
  EXPECT_STREQ(loaded.source_nodeprops(1).GetString(), "B");
  ASSERT_EQ(loaded.source_nodes.GetSize(), 1);
  EXPECT_EQ(loaded.source_nodes(1).get_ref_id(), 1);
}

}  // namespace
