// The selection macro-elements that copy nodes, copy and overlay elements and lay
// springs, read by the generator's loop: the nodes and elements they make, their ids,
// coordinates and derived lists, repeated copies, and their checks and archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKArchiveBytes.h"
#include "ZKRaised.h"
#include "ZKCopyElementSelection/ZKCopyElementSelection.h"
#include "ZKCopyNodeSelection/ZKCopyNodeSelection.h"
#include "ZKExtrudeSpringSelection/ZKExtrudeSpringSelection.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKOverlayElementSelection/ZKOverlayElementSelection.h"

// Builds a minimal element type whose constructor sets nothing but its node count; the two
// overrides do no work. The class names end in _2D or _3D, while the input texts name them without
// that ending: TYPE "ZKSpringTestOne" under TASK DIMENSION 2 and "ZKSpringTestThree" under TASK
// DIMENSION 3.
#define ZK_SPRING_TEST_TYPE(name, nodes)                                 \
  class name : public ZKElementType {                                     \
    ZK_DECLARE_OBJECT(name, ZKElementType)                                \
   public:                                                                \
    name() { number_of_nodes = nodes; }                                   \
    name(const name&) = default;                                          \
    name& operator=(const name&) = default;                               \
    void preset_finite_element(unsigned) override {}                      \
    int prepare_calculation(ZKFEModel*, int) override { return 0; }       \
  };                                                                      \
  ZK_IMPLEMENT_OBJECT(name, ZKElementType, 1)

ZK_SPRING_TEST_TYPE(ZKSpringTestOne_2D, 1)
ZK_SPRING_TEST_TYPE(ZKSpringTestTwo_2D, 2)
ZK_SPRING_TEST_TYPE(ZKSpringTestThree_3D, 3)

namespace {

// The first automatic id is A + 1 = 1000001. Nodes and elements count separately, so A + 1 can
// name a new node and a new element in the same test.
constexpr int A = 1000000;  // automatic ids follow this base

// The tests pass a whole input text to run(), which gives -1 when nothing was raised and the error
// number otherwise. They then look at the model by user id through the helpers below. Positions in
// the model's arrays start at 1, so each helper first turns an id into a position.
class SelectionMacroElementsTest : public GeneratorTest {
 protected:
  void SetUp() override {
    // The initializer of a function-local static runs once per process, so the module is
    // registered before the first test's base SetUp and not again for later tests.
    static const bool registered = [] {
      zk_register_calling_module("ZKGeneratorTestHost");
      return true;
    }();
    (void)registered;
    GeneratorTest::SetUp();
  }
  // Gives the user ids of the element's nodes in their local order, which the tests compare as it
  // stands. An id that the group doesn't hold gives an empty vector, so a missing element shows up
  // as a failed comparison and not as an access outside the array.
  std::vector<int> incidences(int group, int element_id) {
    ZKElementGroup& g = model->element_groups(group);
    const int e = g.elements_map.get_id(element_id, -1, 1);
    std::vector<int> v;
    if (e < 1 || e > g.elements.GetSize()) return v;
    for (int i = 1; i <= g.elements(e).incidences.GetSize(); ++i) v.push_back(g.elements(e).incidences(i).get_ref_id());
    return v;
  }
  // The vector has one value per row of the node's coords, so two in the 2D texts and three for
  // the brick. An unknown id gives an empty vector. The tests compare the values exactly, which
  // works because the coordinates and shifts used are small whole numbers.
  std::vector<double> coords(int id) {
    const int p = model->nodes_smart_ids_map.get_id(id, -1, 1);
    std::vector<double> v;
    if (p < 1 || p > model->nodes.GetSize()) return v;
    for (int i = 1; i <= model->nodes(p).coords.rows(); ++i) v.push_back(model->nodes(p).coords(i));
    return v;
  }
  // Counts the entries that carry a positive id, not the array size, so slots without an element
  // id don't enter the totals.
  int elements(int group) {
    int n = 0;
    ZKElementGroup& g = model->element_groups(group);
    for (int e = 1; e <= g.elements.GetSize(); ++e)
      if (static_cast<int>(g.elements(e).element_id) >= 1) ++n;
    return n;
  }
  // The same count for nodes: array entries without a positive id are left out.
  int nodes() {
    int n = 0;
    for (int i = 1; i <= model->nodes.GetSize(); ++i)
      if (static_cast<int>(model->nodes(i).node_id) >= 1) ++n;
    return n;
  }
  template <class T>
  T* macro(int p) {
    // The dynamic_cast gives null when macro-element p has another class. Callers dereference the
    // result at once, so T must match the GENERATE name at that position of the text.
    return dynamic_cast<T*>(static_cast<ZKMacroElement*>(generator().macro_elements(p)));
  }
};

// Quadrilaterals 1 (nodes 1 2 5 4) and 2 (2 3 6 5) over x 0..2, y 0..1 in group 1.
// Macro joints: a frame 1 (0,0), 2 (1,0), 3 (0,1) and the same frame moved by (0, 2):
// 4 (0,2), 5 (1,2), 6 (0,3); 7 (2,0) is on the line of 1 and 2.
const char* const kQuads =
    "TASK DIMENSION 2\n"
    "ELEMENT TYPE ID 1 NAME \"q\" TYPE \"ZKExtrudeTestQuad4\"\n"
    "ELEMENT TYPE ID 2 NAME \"one\" TYPE \"ZKSpringTestOne\"\n"
    "ELEMENT TYPE ID 3 NAME \"two\" TYPE \"ZKSpringTestTwo\"\n"
    "ELEMENT GROUP ID 1 TYPE 1\n"
    "JOINT COORDINATES 1 0 0 2 1 0 3 2 0 4 0 1 5 1 1 6 2 1\n"
    "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4 2 2 3 6 5\n"
    "ELEMENT GROUP ID 2 TYPE 1\nELEMENT GROUP ID 3 TYPE 2\nELEMENT GROUP ID 4 TYPE 3\n"
    "MACRO_JOINT COORDINATES 1 0 0 2 1 0 3 0 1 4 0 2 5 1 2 6 0 3 7 2 0\n"
    "SELECTION \"S\" LIST 1 2\nSELECTION \"TOP\" LIST 4 5 6\n";

// The frame 1 2 3 goes to 4 5 6, a shift by (0, 2) without rotation. Each repeat applies this
// shift to the copy before it and not to the source, so node 6 at (2, 1) becomes (2, 3), (2, 5)
// and (2, 7).
TEST_F(SelectionMacroElementsTest, CopiesOfElementsRepeatOnTheirPreviousCopy) {
  const auto r = run(std::string(kQuads) +
                     "MACRO_ELEMENT 1 GENERATE \"ZKCopyElementSelection\" NODES 4 5 6 SOURCE_NODES 1 2 3 "
                     "SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"TOP\" GROUP 1 ELEMPROP \"W\" ACCOMPLISH 3 TIMES EXECUTE\n");
  ASSERT_EQ(r.number, -1) << r.text;
  // The 2 source elements plus 3 copies of 2.
  EXPECT_EQ(elements(1), 8);
  // 6 source nodes plus 3 times 6: nodes 2 and 5, shared by both quadrilaterals, are copied once
  // per repeat, so the copied elements stay connected.
  EXPECT_EQ(nodes(), 24);
  // Copy 1: nodes 1-6 in their order become A+1 .. A+6, moved by (0, 2).
  EXPECT_EQ(incidences(1, A + 1), std::vector<int>({A + 1, A + 2, A + 5, A + 4}));
  EXPECT_EQ(incidences(1, A + 2), std::vector<int>({A + 2, A + 3, A + 6, A + 5}));
  // Node 6 at (2, 1) moved by (0, 2).
  EXPECT_EQ(coords(A + 6), std::vector<double>({2.0, 3.0}));
  // Copy 2 copies copy 1, copy 3 copy 2.
  EXPECT_EQ(incidences(1, A + 4), std::vector<int>({A + 8, A + 9, A + 12, A + 11}));
  // The sixth node of the third copy: y = 1 + 3 * 2 = 7.
  EXPECT_EQ(coords(A + 18), std::vector<double>({2.0, 7.0}));
  // The first copy fills the list under its plain name, and later ones add $ and the number of
  // repeats so far. Ids run on through the copies, two elements at a time.
  EXPECT_EQ(ids("W"), std::vector<int>({A + 1, A + 2}));
  EXPECT_EQ(ids("W$1"), std::vector<int>({A + 3, A + 4}));
  EXPECT_EQ(ids("W$2"), std::vector<int>({A + 5, A + 6}));
  // The members of TOP met element by element: 5 and 4 in element 1, then 6.
  EXPECT_EQ(ids("W_TOP"), std::vector<int>({A + 5, A + 4, A + 6}));
  // The order of the first copy's list, with each id 6 higher because every copy makes six nodes.
  EXPECT_EQ(ids("W$1_TOP"), std::vector<int>({A + 11, A + 10, A + 12}));
  EXPECT_EQ(ids("W$2_TOP"), std::vector<int>({A + 17, A + 16, A + 18}));
  // The nodes of all three copies are collected in the macro-element, 3 * 6.
  EXPECT_EQ(macro<ZKCopyElementSelection>(1)->generated_nodes.GetSize(), 18);
  // The loop has already carried out this macro-element; calling it once more returns 0.
  EXPECT_EQ(macro<ZKCopyElementSelection>(1)->generate_elements(model.get()), 0);
}

TEST_F(SelectionMacroElementsTest, IdenticalFramesCopyInPlaceAndACollinearFrameIsSingular) {
  // Target and source frame are the same joints, so the transformation leaves every point where it
  // is. The copy still gets nodes of its own, A + 1 and up, and doesn't share the source's.
  ASSERT_EQ(run(std::string(kQuads) +
                "MACRO_ELEMENT 1 GENERATE \"ZKCopyElementSelection\" NODES 1 2 3 SOURCE_NODES 1 2 3 "
                "SOURCE_ELEMPROP \"S\" SOURCE_GROUP 1 KEEP_ELEM_IDS GROUP 2 EXECUTE\n")
                .number,
            -1);
  // From another group KEEP_ELEM_IDS keeps the ids; the new nodes lie on the old ones.
  EXPECT_EQ(incidences(2, 1), std::vector<int>({A + 1, A + 2, A + 5, A + 4}));
  // The same place as node 5, under a new id.
  EXPECT_EQ(coords(A + 5), std::vector<double>({1.0, 1.0}));
  // Starts again from an empty model, so kQuads can be read once more and automatic ids begin at A
  // + 1 again.
  fresh_model();
  // Joints 1, 2 and 7 lie at (0, 0), (1, 0) and (2, 0). Three points on one line fix no plane, so
  // no transformation between the frames can be formed.
  const auto r = run(std::string(kQuads) +
                     "MACRO_ELEMENT 1 GENERATE \"ZKCopyElementSelection\" NODES 4 5 6 SOURCE_NODES 1 2 7 "
                     "SOURCE_ELEMPROP \"S\" GROUP 1 EXECUTE\n");
  EXPECT_EQ(r.number, 314) << r.text;
  // The error comes before any copy is made: the group still has its two source elements.
  EXPECT_EQ(elements(1), 2);
  fresh_model();
  // Two target joints against three source joints. Frames are matched joint by joint, so unequal
  // counts are refused.
  EXPECT_EQ(run(std::string(kQuads) + "MACRO_ELEMENT 1 GENERATE \"ZKCopyElementSelection\" NODES 4 5 "
                                      "SOURCE_NODES 1 2 3 GROUP 1 EXECUTE\n")
                .number,
            311);
}

// An overlay makes new elements on the nodes of their sources. The incidences therefore name the
// old ids 1 to 6, and the node count stays the same however many layers are laid.
TEST_F(SelectionMacroElementsTest, OverlaysDuplicateElementsOnTheirNodes) {
  ASSERT_EQ(run(std::string(kQuads) +
                "MACRO_ELEMENT 1 GENERATE \"ZKOverlayElementSelection\" SOURCE_ELEMPROP \"S\" GROUP 1 "
                "ELEMPROP \"LAYER\" KEEP_ELEM_IDS ACCOMPLISH 2 TIMES EXECUTE\n")
                .number,
            -1);
  // KEEP_ELEM_IDS within the own group has no effect: new ids.
  EXPECT_EQ(ids("LAYER"), std::vector<int>({A + 1, A + 2}));
  // The second layer follows the naming of the copies: $1 is added to the list name and the ids
  // run on from the first layer.
  EXPECT_EQ(ids("LAYER$1"), std::vector<int>({A + 3, A + 4}));
  // A + 3 is element 1 in the second layer, with the source's nodes in the source's order.
  EXPECT_EQ(incidences(1, A + 3), std::vector<int>({1, 2, 5, 4}));
  EXPECT_EQ(incidences(1, A + 4), std::vector<int>({2, 3, 6, 5}));
  EXPECT_EQ(nodes(), 6);
  EXPECT_EQ(macro<ZKOverlayElementSelection>(1)->generate_elements(model.get()), 0);
  // 2 sources plus 2 layers of 2; the extra call above has added nothing.
  EXPECT_EQ(elements(1), 6);
  fresh_model();
  ASSERT_EQ(run(std::string(kQuads) + "MACRO_ELEMENT 1 GENERATE \"ZKOverlayElementSelection\" SOURCE_GROUP 1 "
                                      "KEEP_ELEM_IDS GROUP 2 EXECUTE\n")
                .number,
            -1);
  // Without a list the whole source group; from another group the ids are kept.
  EXPECT_EQ(incidences(2, 2), std::vector<int>({2, 3, 6, 5}));
}

// Each overlaid element files its group in the companion list of its output list.
TEST_F(SelectionMacroElementsTest, OverlaidElementsFileTheirGroupWithTheList) {
  // Source group 1 and target group 2 differ here, so the entries of the companion list show which
  // of the two is filed.
  ASSERT_EQ(run(std::string(kQuads) +
                "MACRO_ELEMENT 1 GENERATE \"ZKOverlayElementSelection\" SOURCE_ELEMPROP \"S\" SOURCE_GROUP 1 GROUP 2 "
                "ELEMPROP \"LAYER\" EXECUTE\n")
                .number,
            -1);
  ASSERT_EQ(ids("LAYER").size(), 2u);
  // The companion's name is the output list's name followed by the generator's group suffix. It
  // runs parallel to that list, one group per element, so two overlaid elements give 2 twice and
  // not a single 2.
  const CString companion = CString("LAYER") + generator().group_suffix;
  EXPECT_EQ(ids(companion.GetString()), std::vector<int>({2, 2}));
}

// IN lists 3 1 3. The repeated 3 is copied once, and the copies follow the order of the nodes in
// the model and not that of the list, so node 1 becomes A + 1 and node 3 becomes A + 2.
TEST_F(SelectionMacroElementsTest, CopiesOfNodesRepeatOnTheirPreviousCopy) {
  const auto r = run(std::string(kQuads) +
                     "SELECTION \"IN\" LIST 3 1 3\nSELECTION \"EDGE\" LIST 1\n"
                     "MACRO_ELEMENT 1 GENERATE \"ZKCopyNodeSelection\" NODES 4 5 6 SOURCE_NODES 1 2 3 "
                     "INPUT_NODEPROP \"IN\" OUTPUT_NODEPROP \"OUT\" SOURCE_NODEPROP \"EDGE\" ACCOMPLISH 2 EXECUTE\n");
  ASSERT_EQ(r.number, -1) << r.text;
  // Distinct nodes in the order of their positions: 1 then 3.
  EXPECT_EQ(ids("OUT"), std::vector<int>({A + 1, A + 2}));
  // EDGE holds node 1 alone, so its companion gets the copy of node 1. The name is the output
  // list's, an underscore and the source list's.
  EXPECT_EQ(ids("OUT_EDGE"), std::vector<int>({A + 1}));
  EXPECT_EQ(ids("OUT$1"), std::vector<int>({A + 3, A + 4}));
  EXPECT_EQ(ids("OUT$1_EDGE"), std::vector<int>({A + 3}));
  // Node 3 at (2, 0) moved by (0, 2).
  EXPECT_EQ(coords(A + 2), std::vector<double>({2.0, 2.0}));
  // The second copy starts from A + 2 at (2, 2), so the shift adds up to 4.
  EXPECT_EQ(coords(A + 4), std::vector<double>({2.0, 4.0}));
  fresh_model();
  // Without frames the copies lie on their sources.
  ASSERT_EQ(run(std::string(kQuads) + "SELECTION \"IN\" LIST 6\nMACRO_ELEMENT 1 GENERATE \"ZKCopyNodeSelection\" "
                                      "INPUT_NODEPROP \"IN\" OUTPUT_NODEPROP \"OUT\" EXECUTE\n")
                .number,
            -1);
  EXPECT_EQ(coords(A + 1), std::vector<double>({2.0, 1.0}));
  fresh_model();
  // Target joints are given but neither SOURCE_NODES nor an output list. This text ends in 315,
  // not in the 311 that the element copy raises for unequal joint counts.
  EXPECT_EQ(run(std::string(kQuads) + "MACRO_ELEMENT 1 GENERATE \"ZKCopyNodeSelection\" NODES 4 5 6 "
                                      "INPUT_NODEPROP \"S\" EXECUTE\n")
                .number,
            315);
}

// The node count of the target group's element type decides the shape of the springs: group 3 has
// the one-node type and lays one spring per listed node, group 4 the two-node type and lays one
// per element edge with both ends in the list.
TEST_F(SelectionMacroElementsTest, SpringsOnBoundaryNodesAndEdges) {
  // One-node springs, in the order of the node list; node 9 lies in no element.
  ASSERT_EQ(run(std::string(kQuads) +
                "SELECTION \"B\" LIST 3 1 9\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeSpringSelection\" SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"B\" "
                "SOURCE_GROUP 1 GROUP 3 EXECUTE\n")
                .number,
            -1);
  EXPECT_EQ(elements(3), 2);
  // The spring stands on a new node A + 1 at the place of node 3, the first of the list, and not
  // on node 3 itself.
  EXPECT_EQ(incidences(3, A + 1), std::vector<int>({A + 1}));
  EXPECT_EQ(coords(A + 1), std::vector<double>({2.0, 0.0}));
  // Without ELEMPROP the name of the node list starts with the source element list and a $; with
  // ELEMPROP "K" below it starts with K.
  EXPECT_EQ(ids("S$_B<-"), std::vector<int>({A + 1, A + 2}));
  fresh_model();
  // Two-node springs: the edge 2-5 shared by both elements gets one spring.
  ASSERT_EQ(run(std::string(kQuads) +
                "SELECTION \"B\" LIST 1 2 3 5\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeSpringSelection\" SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"B\" "
                "SOURCE_GROUP 1 GROUP 4 ELEMPROP \"K\" EXECUTE\n")
                .number,
            -1);
  // Nodes 1 2 3 5 hold both ends of the edges 1-2 and 2-5 of element 1 and of 2-3 and 5-2 of
  // element 2. The common edge counts once, which leaves three springs.
  EXPECT_EQ(ids("K"), std::vector<int>({A + 1, A + 2, A + 3}));
  EXPECT_EQ(incidences(4, A + 1), std::vector<int>({A + 1, A + 2}));
  EXPECT_EQ(incidences(4, A + 2), std::vector<int>({A + 2, A + 3}));
  // The new nodes A + 1 to A + 4 stand for 1, 2, 3 and 5, so this spring is the edge 2-5. Springs
  // that meet at node 2 share A + 2.
  EXPECT_EQ(incidences(4, A + 3), std::vector<int>({A + 2, A + 4}));
  EXPECT_EQ(ids("K_B<-"), std::vector<int>({A + 1, A + 2, A + 3, A + 4}));
  // The text names one list, and after the run two are held. In the archive test below, where the
  // springs are not executed, there is one.
  ASSERT_EQ(macro<ZKExtrudeSpringSelection>(1)->source_nodeprops.GetSize(), 2);
  fresh_model();
  // A group list shorter than the element list limits the elements.
  ASSERT_EQ(run(std::string(kQuads) +
                "SELECTION \"B\" LIST 1 2 3 5\nSELECTION \"G\" LIST 1\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeSpringSelection\" SOURCE_GROUPPROP \"G\" SOURCE_ELEMPROP \"S\" "
                "SOURCE_NODEPROP \"B\" GROUP 4 EXECUTE\n")
                .number,
            -1);
  // G has one entry and S two, so element 1 alone is visited. Its edges 1-2 and 2-5 give two
  // springs, and the edge 2-3 of element 2 gets none.
  EXPECT_EQ(elements(4), 2);
}

// A three-node type can't cover a four-node face with one spring, so each face whose nodes are all
// in the list is cut into two triangles.
TEST_F(SelectionMacroElementsTest, ThreeNodeSpringsSplitAFaceInTwoTriangles) {
  const char* brick =
      "TASK DIMENSION 3\n"
      "ELEMENT TYPE ID 1 NAME \"h\" TYPE \"ZKExtrudeTestHexa8\"\n"
      "ELEMENT TYPE ID 2 NAME \"t\" TYPE \"ZKSpringTestThree\"\n"
      "ELEMENT GROUP ID 1 TYPE 1\n"
      "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 1 1 0 4 0 1 0 5 0 0 1 6 1 0 1 7 1 1 1 8 0 1 1\n"
      "ELEMENT INCIDENCES NNODES 8 1 1 2 3 4 5 6 7 8\n"
      "ELEMENT GROUP ID 2 TYPE 2\n"
      "SELECTION \"S\" LIST 1\nSELECTION \"B\" LIST 5 6 7 8\n"
      "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeSpringSelection\" SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"B\" "
      "SOURCE_GROUP 1 GROUP 2 EXECUTE\n";
  ASSERT_EQ(run(brick).number, -1);
  // Face 5 8 7 6 before any spring: split along 8-6 into (5 8 6) and (8 7 6).
  EXPECT_EQ(incidences(2, A + 1), std::vector<int>({A + 1, A + 2, A + 3}));
  // The new nodes A + 1, A + 2, A + 3 and A + 4 stand for 5, 8, 6 and 7. Both triangles use A + 2
  // and A + 3, the ends of the diagonal.
  EXPECT_EQ(incidences(2, A + 2), std::vector<int>({A + 2, A + 4, A + 3}));
  EXPECT_EQ(coords(A + 3), std::vector<double>({1.0, 0.0, 1.0}));
  // Four nodes and not six, as the two triangles share the diagonal's ends.
  EXPECT_EQ(macro<ZKExtrudeSpringSelection>(1)->generated_nodes.GetSize(), 4);
}

TEST_F(SelectionMacroElementsTest, ChecksOfTheSpringsAndArchives) {
  // Springs are laid where their nodes are and take no frame, so a single joint in NODES is
  // already refused.
  EXPECT_EQ(run(std::string(kQuads) + "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeSpringSelection\" NODES 1 "
                                      "SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"TOP\" SOURCE_GROUP 1 GROUP 3 EXECUTE\n")
                .number,
            311);
  fresh_model();
  // No selection is called "none", and a missing node list is an error here, unlike the single
  // missing node 9 above, which is passed over.
  EXPECT_EQ(run(std::string(kQuads) + "MACRO_ELEMENT 1 GENERATE \"ZKExtrudeSpringSelection\" "
                                      "SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"none\" SOURCE_GROUP 1 GROUP 3 EXECUTE\n")
                .number,
            304);
  fresh_model();
  // Neither macro-element has EXECUTE, so they are read and stored but make nothing. That is why
  // the group list "G", which no SELECTION defines, raises no error.
  ASSERT_EQ(run(std::string(kQuads) +
                "MACRO_ELEMENT 1 GENERATE \"ZKCopyElementSelection\" NODES 4 5 6 SOURCE_NODES 1 2 3 "
                "SOURCE_ELEMPROP \"S\" SOURCE_NODEPROP \"TOP\" SOURCE_GROUP 1 KEEP_ELEM_IDS ACCOMPLISH 2 GROUP 2\n"
                "MACRO_ELEMENT 2 GENERATE \"ZKExtrudeSpringSelection\" SOURCE_GROUPPROP \"G\" SOURCE_ELEMPROP \"S\" "
                "SOURCE_NODEPROP \"TOP\" GROUP 3\n")
                .number,
            -1);
  auto& copy = *macro<ZKCopyElementSelection>(1);
  // The number of items grows with the lists a macro-element holds, so the item positions checked
  // below hold for three target joints, three source joints and one node list.
  ASSERT_EQ(copy.number_of_items(), 4 + 3 + 1 + 4);
  EXPECT_STREQ(copy.item_label(7).GetString(), "SPN1");
  // Items 7 to 9 are the source joints, so the last of them reads 3. The cast relies on the item
  // being stored as an int.
  EXPECT_EQ(*static_cast<int*>(copy.item_ptr(9)), 3);
  EXPECT_STREQ(copy.item_label(12).GetString(), "KElId");
  // The object is written to memory and read into a default-constructed one, so the values checked
  // afterwards can come from the archive alone.
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { copy.Serialize(ar); });
  ZKCopyElementSelection loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.copy_count, 2);
  EXPECT_EQ(loaded.keep_elem_ids, 1);
  EXPECT_EQ(loaded.source_group.get_ref_id(), 1);
  ASSERT_EQ(loaded.source_nodes.GetSize(), 3);
  EXPECT_EQ(loaded.source_nodes(3).get_ref_id(), 3);

  auto& springs = *macro<ZKExtrudeSpringSelection>(2);
  EXPECT_EQ(springs.number_of_items(), 8);
  EXPECT_STREQ(springs.item_label(8).GetString(), "SrcGr");
  const zk_test::Bytes more = zk_test::store_bytes([&](CArchive& ar) { springs.Serialize(ar); });
  ZKExtrudeSpringSelection back;
  zk_test::load_bytes(more, [&](CArchive& ar) { back.Serialize(ar); });
  // The list is archived by its name, which comes back although no such list exists in the model.
  EXPECT_STREQ(back.source_groupprop.GetString(), "G");
  EXPECT_STREQ(back.source_elemprop.GetString(), "S");
  ASSERT_EQ(back.source_nodeprops.GetSize(), 1);
}

// The copy node selection's own archive: schema 2 holds the source group after the input
// list's name, here its 32-bit id alone (its smart id class was met before in the record),
// followed by the source lists (a 16-bit count, then the names); an archive of the first
// schema has no source group there. The old record is today's with its schema word set
// to 1 and the group's id taken out.
TEST_F(SelectionMacroElementsTest, FirstSchemaCopyNodeSelectionHasNoSourceGroup) {
  // Without EXECUTE the macro-element keeps exactly what the text gave it, and these values are
  // looked for in the bytes below.
  ASSERT_EQ(run(std::string(kQuads) +
                "SELECTION \"COPY_INPUT\" LIST 3 1 3\nSELECTION \"COPY_EDGE\" LIST 1\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKCopyNodeSelection\" NODES 4 5 6 SOURCE_NODES 1 2 3 SOURCE_GROUP 1 "
                "INPUT_NODEPROP \"COPY_INPUT\" SOURCE_NODEPROP \"COPY_EDGE\" ACCOMPLISH 2\n")
                .number,
            -1);
  auto& copy = *macro<ZKCopyNodeSelection>(1);
  const zk_test::Bytes today = zk_test::store_bytes([&](CArchive& ar) { copy.Serialize(ar); });
  ASSERT_GE(today.size(), 4u);
  // The schema number is the first 32-bit word of the record; the old record is made by changing
  // this word.
  EXPECT_EQ(zk_test::Bytes(today.begin(), today.begin() + 4), zk_test::u32(2));
  // The bytes expected one after another: copy count 2, the input list's name, group id 1, a
  // 16-bit count of 1 and the source list's name.
  const zk_test::Bytes fields = zk_test::cat({zk_test::u32(2), zk_test::short_text("COPY_INPUT"), zk_test::u32(1),
                                              zk_test::u16(1), zk_test::short_text("COPY_EDGE")});
  const auto at = std::search(today.begin(), today.end(), fields.begin(), fields.end());
  // Must stop the test here: with no match, the erase below would work on a position past the end.
  ASSERT_NE(at, today.end()) << "the copy count 2, the input list, group 1 and the source lists";
  // Skips the 4 bytes of the copy count, the length byte and the 10 letters of "COPY_INPUT", 15
  // bytes in all, to reach the group's id. The 10 has to follow any change of that name.
  const long group_at = (at - today.begin()) + 4 + 1 + 10;
  zk_test::Bytes old = today;
  old.erase(old.begin() + group_at, old.begin() + group_at + 4);
  const zk_test::Bytes one = zk_test::u32(1);
  // Overwrites the schema word in place, so the record is shorter by the four erased bytes alone.
  std::copy(one.begin(), one.end(), old.begin());

  struct Case {
    const char* name;
    const zk_test::Bytes* bytes;
    int group;
  };
  // The first schema must leave the group as a default-constructed id has it, so the expected
  // value is taken from such an object and not written as a number.
  const Case cases[] = {{"today's schema", &today, 1}, {"first schema", &old, SId<int, int, ZKElementGroup>().get_ref_id()}};
  for (const Case& c : cases) {
    ZKCopyNodeSelection loaded;
    // A negative number means that nothing was raised. Reading a group from the old record would
    // take four bytes of the list count and name for it and shift all that follows.
    const auto r = zk_test::raised_by([&] { zk_test::load_bytes(*c.bytes, [&](CArchive& ar) { loaded.Serialize(ar); }); });
    ASSERT_LT(r.number, 0) << c.name << ": " << r.text;
    EXPECT_EQ(loaded.source_group.get_ref_id(), c.group) << c.name;
    EXPECT_EQ(loaded.copy_count, 2) << c.name;
    EXPECT_STREQ(loaded.input_nodeprop.GetString(), "COPY_INPUT") << c.name;
    // The lists come after the group in the record, so a right count and name show that reading
    // went on at the right byte in both schemas.
    ASSERT_EQ(loaded.source_nodeprops.GetSize(), 1) << c.name;
    EXPECT_STREQ(loaded.source_nodeprops(1).GetString(), "COPY_EDGE") << c.name;
    ASSERT_EQ(loaded.source_node_ids.GetSize(), 3) << c.name;
  }
}

}  // namespace
