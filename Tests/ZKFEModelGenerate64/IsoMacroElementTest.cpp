// Macro joints and isoparametric macro-elements read by the generator's loop: the
// structured meshes they generate (node and element counts, numbering, corner
// coordinates, named lists), their checks, deletion and the joint reader's errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "GeneratorTestTypes.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModelGenerate/ZKMacroDataAttrs.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKNode.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKIsoMacroElement/ZKIsoMacroElement.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKSupport/ZKComplexNode.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"

ZK_GEN_TEST_TYPE(ZKGenTestBar2_2D, 2, 1)
ZK_GEN_TEST_TYPE(ZKGenTestBar3_2D, 3, 1)
ZK_GEN_TEST_TYPE(ZKGenTestQuad4_2D, 4, 3)
ZK_GEN_TEST_TYPE(ZKGenTestQuad8_2D, 8, 3)
ZK_GEN_TEST_TYPE(ZKGenTestQuad9_2D, 9, 3)
ZK_GEN_TEST_TYPE(ZKGenTestHexa8_3D, 8, 4)
ZK_GEN_TEST_TYPE(ZKGenTestHexa20_3D, 20, 4)

namespace {

class IsoMacroElementTest : public GeneratorTest {
 protected:
  // The test program's element types are created by name once it is a registered module.
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKGeneratorTestHost");
      return true;
    }();
    (void)registered;
    GeneratorTest::SetUp();
  }
  // Model node of user id `ref` or null.
  ZKNode* node(int ref) {
    const int p = model->nodes_smart_ids_map.get_id(ref, -1, 1);
    return p >= 1 && p <= model->nodes.GetSize() ? &model->nodes(p) : nullptr;
  }
  int count_nodes() {
    int n = 0;
    for (int i = 1; i <= model->nodes.GetSize(); ++i)
      if (static_cast<int>(model->nodes(i).node_id) != 0) ++n;
    return n;
  }
  ZKElementGroup& group() { return model->element_groups(1); }
  std::vector<int> incidences(int e) {
    std::vector<int> v;
    ZKElement& el = group().elements(e);
    for (int i = 1; i <= el.incidences.GetSize(); ++i) v.push_back(el.incidences(i).get_ref_id());
    return v;
  }
  ZKIsoMacroElement* macro(int p) { return dynamic_cast<ZKIsoMacroElement*>(static_cast<ZKMacroElement*>(generator().macro_elements(p))); }
};

std::string head(int dim, const char* type) {
  return "TASK DIMENSION " + std::to_string(dim) + "\nELEMENT TYPE ID 1 NAME \"t\" TYPE \"" + type +
         "\"\nELEMENT GROUP ID 1 TYPE 1\n";
}

struct MeshCase {
  const char* what;
  int dim;
  const char* type;
  const char* joints;
  const char* element;  // after MACRO_ELEMENT 1 GENERATE
  int base;             // node numbering base
  int nodes, elements;
  double first[3], last[3];
  std::vector<int> first_element;
  const char* list;  // a named list and its ids (none when null)
  std::vector<int> list_ids;
};

// Sizes and numbering by hand from the grid rules: grid index 1 is the local +1 end;
// a linear direction of N divisions has N + 1 points, a quadratic one 2N + 1; a
// serendipity quadrilateral drops its cell centres, a serendipity hexahedron every point
// with two or more mid-point indices.
const MeshCase kMeshes[] = {
    // Bar (0,0)-(4,0), 4 divisions, base 100: nodes 101..105 from x = 4 down to 0.
    {"linear bar", 2, "ZKGenTestBar2", "1 0 0 2 4 0",
     "\"ZKIsoMacroElement<xx>\" NODES 1 2 BAR DIVISION 4 GROUP 1 COUNTER NODAL_BASE 100 "
     "NODEPROP \"a\" ID 1 NODEPROP \"b\" ID 2",
     100, 5, 4, {4, 0, 0}, {0, 0, 0}, {1, 2}, "ab", {102, 103, 104}},
    // Ratios 1 2 with 3 divisions: sizes 0.4, 0.8, 0.8; coordinates 1, 0.6, -0.2, -1, so x =
    // 2 (1 + r) = 4, 3.2, 1.6, 0.
    {"bar with ratios", 2, "ZKGenTestBar2", "1 0 0 2 4 0",
     "\"ZKIsoMacroElement<xx>\" NODES 1 2 BAR DIVISION 3 DR 1 2 GROUP 1", 0, 4, 3, {4, 0, 0}, {0, 0, 0}, {1, 2},
     nullptr, {}},
    // Quadratic bar, 2 divisions: 5 nodes, elements (1, 3, 2) and (3, 5, 4).
    {"quadratic bar", 2, "ZKGenTestBar3", "1 0 0 2 4 0",
     "\"ZKIsoMacroElement<xx>\" NODES 1 2 BAR QUADRATIC DIVISION 2 GROUP 1", 0, 5, 2, {4, 0, 0}, {0, 0, 0},
     {1, 3, 2}, nullptr, {}},
    // Quadrilateral 3 x 2 with corners 1 (3,2), 2 (0,2), 3 (0,0), 4 (3,0): 4 x 3 points,
    // order SR, node j + 3 (i - 1); side j = first (corners 1, 2) is nodes 1, 4, 7, 10.
    {"linear quadrilateral", 2, "ZKGenTestQuad4", "1 3 2 2 0 2 3 0 0 4 3 0",
     "\"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD DIVISION 3 DIR 2 DIVISION 2 GROUP 1 "
     "NODEPROP \"a\" ID 1 NODEPROP \"b\" ID 2",
     0, 12, 6, {3, 2, 0}, {0, 0, 0}, {1, 4, 5, 2}, "ab", {1, 4, 7, 10}},
    // Quadratic serendipity quadrilateral 2 x 1: rows along s of 3, 2, 3, 2, 3 points.
    {"quadratic 8-node quadrilateral", 2, "ZKGenTestQuad8", "1 3 2 2 0 2 3 0 0 4 3 0",
     "\"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD QUADRATIC DIVISION 2 DIR 2 DIVISION 1 GROUP 1", 0, 13, 2,
     {3, 2, 0}, {0, 0, 0}, {1, 6, 8, 3, 4, 7, 5, 2}, nullptr, {}},
    // With the 9-node type every one of the 5 x 3 points is a node.
    {"quadratic 9-node quadrilateral", 2, "ZKGenTestQuad9", "1 3 2 2 0 2 3 0 0 4 3 0",
     "\"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD QUADRATIC DIVISION 2 DIR 2 DIVISION 1 GROUP 1", 0, 15, 2,
     {3, 2, 0}, {0, 0, 0}, {1, 7, 9, 3, 4, 8, 6, 2, 5}, nullptr, {}},
    // Unit brick, divisions 1, 2, 3 (points 2, 3, 4): order RST, 24 nodes, 6 elements;
    // node 1 at corner 1 (+1,+1,+1) = (1,1,1), node 24 at corner 7 = (0,0,0).
    {"linear brick", 3, "ZKGenTestHexa8",
     "1 1 1 1 2 0 1 1 3 0 0 1 4 1 0 1 5 1 1 0 6 0 1 0 7 0 0 0 8 1 0 0",
     "\"ZKIsoMacroElement<xxxxxxxx>\" NODES 1 2 3 4 5 6 7 8 HEXA DIVISION 1 DIR 2 DIVISION 2 DIR 3 DIVISION 3 "
     "GROUP 1",
     0, 24, 6, {1, 1, 1}, {0, 0, 0}, {1, 2, 4, 3, 7, 8, 10, 9}, nullptr, {}},
    // Quadratic brick of one cell: the 20 serendipity points, one element.
    {"quadratic brick", 3, "ZKGenTestHexa20",
     "1 1 1 1 2 0 1 1 3 0 0 1 4 1 0 1 5 1 1 0 6 0 1 0 7 0 0 0 8 1 0 0",
     "\"ZKIsoMacroElement<xxxxxxxx>\" NODES 1 2 3 4 5 6 7 8 HEXA QUADRATIC GROUP 1", 0, 20, 1, {1, 1, 1},
     {0, 0, 0}, {1, 3, 8, 6, 13, 15, 20, 18, 2, 5, 7, 4, 14, 17, 19, 16, 9, 10, 12, 11}, nullptr, {}},
};

TEST_F(IsoMacroElementTest, GeneratedMeshesHaveTheGridsCountsNumberingAndLists) {
  for (const MeshCase& c : kMeshes) {
    SCOPED_TRACE(c.what);
    fresh_model();
    const std::string text = head(c.dim, c.type) + "MACRO_JOINT COORDINATES " + c.joints +
                             "\nMACRO_ELEMENT 1 GENERATE " + c.element + " EXECUTE\n";
    const zk_test::Raised r = run(text);
    ASSERT_EQ(r.number, -1) << r.text;
    EXPECT_EQ(count_nodes(), c.nodes);
    ASSERT_EQ(group().elements.GetSize(), c.elements);
    ZKNode* first = node(c.base + 1);
    ZKNode* last = node(c.base + c.nodes);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(node(c.base + c.nodes + 1), nullptr);
    for (int k = 1; k <= c.dim; ++k) {
      EXPECT_NEAR(first->coords(k), c.first[k - 1], 1e-12) << "first node, coordinate " << k;
      EXPECT_NEAR(last->coords(k), c.last[k - 1], 1e-12) << "last node, coordinate " << k;
    }
    std::vector<int> expected = c.first_element;
    for (int& n : expected) n += c.base;
    EXPECT_EQ(incidences(1), expected);
    if (c.list != nullptr) EXPECT_EQ(ids(c.list), c.list_ids);
    EXPECT_EQ(generator().node_counter, c.base + c.nodes);
  }
}

TEST_F(IsoMacroElementTest, RatiosPlaceTheBarNodes) {
  ASSERT_EQ(run(head(2, "ZKGenTestBar2") +
                "MACRO_JOINT COORDINATES 1 0 0 2 4 0\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xx>\" NODES 1 2 BAR DIVISION 3 DR 1 2 GROUP 1 EXECUTE\n")
                .number,
            -1);
  // x = 2 (1 + r) at r = 1, 0.6, -0.2, -1.
  const double x[] = {4.0, 3.2, 1.6, 0.0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(node(i + 1)->coords(1), x[i], 1e-12);
}

TEST_F(IsoMacroElementTest, QuadCornerAndSideListsFollowTheNodeNames) {
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") +
                "MACRO_JOINT COORDINATES 1 3 2 2 0 2 3 0 0 4 3 0\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD DIVISION 3 DIR 2 DIVISION 2 "
                "GROUP 1 NODEPROP \"a\" ID 1 NODEPROP \"b\" ID 2 ELEMPROP \"w\" EXECUTE\n")
                .number,
            -1);
  EXPECT_EQ(ids("a"), std::vector<int>({1}));
  EXPECT_EQ(ids("b"), std::vector<int>({10}));
  EXPECT_EQ(ids("w"), std::vector<int>({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ids("w_AllNodes").size(), 12u);
}

// Without automatic properties the ELEMPROP list still files each element's group (here
// 5) in its companion list.
TEST_F(IsoMacroElementTest, ElementListFilesTheGroupOfEachElement) {
  ASSERT_EQ(run("TASK DIMENSION 2\nELEMENT TYPE ID 1 NAME \"t\" TYPE \"ZKGenTestQuad4\"\nELEMENT GROUP ID 5 TYPE 1\n"
                "MACRO_JOINT COORDINATES 1 3 2 2 0 2 3 0 0 4 3 0\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD DIVISION 3 GROUP 5 "
                "ELEMPROP \"w\" EXECUTE\n")
                .number,
            -1);
  EXPECT_EQ(ids("w"), std::vector<int>({1, 2, 3}));
  const CString companion = CString("w") + generator().group_suffix;
  EXPECT_EQ(ids(companion.GetString()), std::vector<int>({5, 5, 5}));
}

TEST_F(IsoMacroElementTest, AutomaticPropertiesGoToTheMacroElementLists) {
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") +
                "VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC\n"
                "MACRO_JOINT COORDINATES 1 1 1 2 0 1 3 0 0 4 1 0\n"
                "MACRO_ELEMENT 4 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD GROUP 1 EXECUTE\n")
                .number,
            -1);
  // In creation order (i outer): order RS numbers the grid i + 2 (j - 1).
  EXPECT_EQ(ids("$N$ME4"), std::vector<int>({1, 3, 2, 4}));
  EXPECT_EQ(ids("$E$ME4"), std::vector<int>({1}));
  EXPECT_EQ(generator().prop_generation, 2);
}

// IMPORT MELEMENT appends what a macro-element generated, in its creation order (i outer,
// along the edge from joint 1 to joint 2; the 3 x 2 grid of DIVISION 2 creates nodes 1-6 at
// (1,1), (1,0), (0.5,1), (0.5,0), (0,1), (0,0)); a word outside the import table ends
// IMPORT and is read as the next item.
TEST_F(IsoMacroElementTest, ImportOfAMacroElementAppendsItsGeneratedNodesAndElements) {
  const std::string mesh = head(2, "ZKGenTestQuad4") +
                           "MACRO_JOINT COORDINATES 1 1 1 2 0 1 3 0 0 4 1 0\n"
                           "MACRO_ELEMENT 4 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD DIVISION 2 GROUP 1 "
                           "EXECUTE\n";
  struct Case {
    const char* what;
    const char* selection;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"nodes", "SELECTION \"M\" IMPORT MELEMENT 4 NODES", {1, 2, 3, 4, 5, 6}},
      {"elements after the items already there", "SELECTION \"M\" LIST 9 IMPORT FROM MELEMENT 4 ELEMENTS",
       {9, 1, 2}},
      {"both, then an item of the command", "SELECTION \"M\" IMPORT MELEMENT 4 ELEMENTS GENERATED NODES REVERSE",
       {6, 5, 4, 3, 2, 1, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_model();
    const auto r = run(mesh + c.selection);
    ASSERT_EQ(r.number, -1) << r.text;
    EXPECT_EQ(ids("M"), c.expected);
  }
  ASSERT_NE(node(3), nullptr);
  EXPECT_DOUBLE_EQ(node(3)->coords(1), 0.5);
  EXPECT_DOUBLE_EQ(node(3)->coords(2), 1.0);
}

// With automatic properties every generated element files its group in the companion
// list of the macro-element's element list; a generation registers the result items a
// mesh needs, and a load step's generation the elements' local frames as well.
TEST_F(IsoMacroElementTest, GenerationFilesGroupsAndRegistersTheMeshResults) {
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") +
                "VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC\n"
                "MACRO_JOINT COORDINATES 1 1 1 2 0 1 3 0 0 4 1 0\n"
                "MACRO_ELEMENT 4 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD DIVISION 2 GROUP 1 "
                "EXECUTE\n")
                .number,
            -1);
  EXPECT_EQ(ids("$E$ME4").size(), 2u);
  const CString companion = CString("$E$ME4") + generator().group_suffix;
  EXPECT_EQ(ids(companion.GetString()), std::vector<int>({1, 1}));
  struct Attr {
    const char* name;
    const char* location;
  };
  const Attr attrs[] = {{"REFERENCE_NODAL_COORDINATES", "NODES"}, {"CURRENT_NODAL_COORDINATES", "NODES"},
                        {"REFERENCE_BORDER_COORDINATE", "NODES"}, {"ELEMENT_INCIDENCES", "ELEMENTS"},
                        {"ELEMENT_MATERIAL_TYPES", "ELEMENTS"},    {"IP_COORDINATES", "ELEMENT_IPS"},
                        {"REFERENCE_IP_COORDINATES", "ELEMENT_IPS"}, {"DISPLACEMENTS_AT_IPS", "ELEMENT_IPS"},
                        {"ELEMENT_OUTPUT_OPTIONS", "ELEMENTS"}};
  for (const Attr& a : attrs) EXPECT_GE(model->output_register.find_data_attr(a.name, a.location, -1, 0), 1) << a.name;
  EXPECT_EQ(generator().execute_model_load_step(nullptr, 0), 0);
  EXPECT_GE(model->output_register.find_data_attr("LOCAL_COORDS_SYSTEM", "ELEMENTS", -1, 0), 1);
}

TEST_F(IsoMacroElementTest, RegenerationReplacesTheFirstMeshAndDeleteEmptiesIt) {
  const std::string joints = head(2, "ZKGenTestQuad4") + "MACRO_JOINT COORDINATES 1 1 1 2 0 1 3 0 0 4 1 0\n";
  ASSERT_EQ(run(joints + "MACRO_ELEMENT 3 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD DIVISION 2 "
                         "GROUP 1 EXECUTE\n")
                .number,
            -1);
  EXPECT_EQ(count_nodes(), 6);
  // A second GENERATE removes the first mesh (nodes 1 to 6) before reading the new
  // content; the divisions stay as read, the counters go on from where the first run
  // left them (nodes 7 to 12, elements 3 and 4).
  ASSERT_EQ(run("MACRO_ELEMENT 3 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD GROUP 1 EXECUTE\n").number,
            -1);
  EXPECT_EQ(count_nodes(), 6);
  EXPECT_EQ(group().elements.GetSize(), 2);
  EXPECT_EQ(node(1), nullptr);
  EXPECT_NE(node(7), nullptr);
  EXPECT_NE(node(12), nullptr);
  EXPECT_EQ(group().elements(1).element_id.get_ref_id(), 3);
  // A second EXECUTE without GENERATE creates nothing.
  ASSERT_EQ(run("MACRO_ELEMENT 3 UPDATE EXECUTE\n").number, -1);
  EXPECT_EQ(count_nodes(), 6);
  ASSERT_EQ(run("MACRO_ELEMENT 3 DELETE\n").number, -1);
  EXPECT_EQ(count_nodes(), 0);
  EXPECT_EQ(group().elements.GetSize(), 0);
  EXPECT_EQ(generator().macro_elements.GetSize(), 0);
  EXPECT_EQ(run("MACRO_ELEMENT 3 DELETE\n").number, 512);
}

struct ErrorCase {
  const char* what;
  const char* text;
  int number;
};

const ErrorCase kErrors[] = {
    {"unknown class", "MACRO_ELEMENT 1 GENERATE \"ZKNoSuchMacro\"", 506},
    {"not a macro-element class", "MACRO_ELEMENT 1 GENERATE \"ZKNode\"", 506},
    {"id below 1", "MACRO_ELEMENT 0 GENERATE \"ZKIsoMacroElement<xxxx>\"", 501},
    {"decoration and node count", "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xx_x>\" NODES 1 2 3 4 QUAD GROUP 1 EXECUTE",
     309},
    {"no decoration", "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement\" NODES 1 2 3 4 QUAD GROUP 1 EXECUTE", 310},
    {"bar of four nodes", "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 BAR GROUP 1 EXECUTE",
     311},
    {"quadratic on a 4-node type",
     "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD QUADRATIC GROUP 1 EXECUTE", 313},
    {"no shape", "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 GROUP 1 EXECUTE", 312},
    {"unknown principal node",
     "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 9 QUAD GROUP 1 EXECUTE", 301},
    {"principal node 0",
     "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 0 2 3 4 QUAD GROUP 1 EXECUTE", 301},
    {"negative ratio", "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" DIVISION 2 DR 1 -1", 501},
    {"ratios summing to zero",
     "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD DIVISION 2 DR 0 0 GROUP 1 EXECUTE", 501},
    {"DEFAULT_DZ in 2D", "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" DEFAULT_DZ 0.5", 501},
    {"DIR 3 in 2D", "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" DIR 3", 501},
    {"joint with one coordinate", "MACRO_JOINT COORDINATES 7 NCOORDS 1 5", 501},
    {"joint coordinate not a number", "MACRO_JOINT COORDINATES 7 1 ABC", 501},
    {"delete unknown joint", "MACRO_JOINT DELETE 9", 512},
    {"delete unknown macro-element", "MACRO_DELETE MACRO_ELEMENT 9", 512},
};

TEST_F(IsoMacroElementTest, BadInputAndFailedChecksRaiseTheirMessages) {
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.what);
    fresh_model();
    const std::string text = head(2, "ZKGenTestQuad4") + "MACRO_JOINT COORDINATES 1 1 1 2 0 1 3 0 0 4 1 0\n" + c.text +
                             "\n";
    const zk_test::Raised r = run(text);
    EXPECT_EQ(r.number, c.number) << r.text;
    EXPECT_EQ(group().elements.GetSize(), 0);
  }
}

TEST_F(IsoMacroElementTest, DefaultSizeSetsTheDivisionsForOneRun) {
  // Bar of length 1: 1/0.3 rounds to 3; a size of 5 gives 0, raised to 1.
  ASSERT_EQ(run(head(2, "ZKGenTestBar2") +
                "MACRO_JOINT COORDINATES 1 0 0 2 1 0\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xx>\" NODES 1 2 BAR DIVISION 7 DR 1 2 DEFAULT_DX 0.3 "
                "GROUP 1 EXECUTE\n"
                "MACRO_ELEMENT 2 GENERATE \"ZKIsoMacroElement<xx>\" NODES 1 2 BAR DEFAULT_DX 5 GROUP 1 EXECUTE\n")
                .number,
            -1);
  EXPECT_EQ(group().elements.GetSize(), 4);
  ZKIsoMacroElement* first = macro(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->divisions(1), 7);
  EXPECT_EQ(first->division_ratios(1).GetSize(), 2);
}

TEST_F(IsoMacroElementTest, MacroJointsAreStoredEmptiedAndRemoved) {
  ASSERT_EQ(run(head(3, "ZKGenTestHexa8") +
                "MACRO_JOINT COORDINATES 1 0 0 0 2 1 0 0 5 NCOORDS 2 X 1.5 2.5 6 NCOORDS 6 0.5 0.5 9 0 0 0\n")
                .number,
            -1);
  ZKFEModelGenerate& g = generator();
  ASSERT_EQ(g.macro_nodes.GetSize(), 4);
  EXPECT_EQ(g.macro_nodes(2).coords.rows(), 3);
  EXPECT_EQ(g.macro_nodes(3).coords.rows(), 2);
  EXPECT_DOUBLE_EQ(g.macro_nodes(3).coords(2), 2.5);
  EXPECT_DOUBLE_EQ(model->max_y, 2.5);
  // Six coordinates, as model joints are often written: the z bounds follow only nodes of three.
  EXPECT_EQ(g.macro_nodes(4).coords.rows(), 6);
  EXPECT_DOUBLE_EQ(g.macro_nodes(4).coords(3), 9.0);
  EXPECT_DOUBLE_EQ(model->max_z, 0.0);
  ASSERT_EQ(run("MACRO_JOINT DELETE 6\n").number, -1);
  // Referenced by a macro-element: DELETE empties it, ENFORCED DELETE removes it.
  ASSERT_EQ(run("MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xx>\" NODES 2 5 BAR\n"
                "MACRO_JOINT DELETE 5\n")
                .number,
            -1);
  ASSERT_EQ(g.macro_nodes.GetSize(), 3);
  EXPECT_DOUBLE_EQ(g.macro_nodes(3).coords(1), 0.0);
  ASSERT_EQ(run("MACRO_JOINT ENFORCED DELETE 5\nMACRO_DELETE ID\n").number, -1);
  EXPECT_EQ(g.macro_nodes.GetSize(), 2);
  ASSERT_EQ(run("MACRO_DELETE MACRO_ELEMENT 1 MACRO_NODE 1\n").number, -1);
  EXPECT_EQ(g.macro_elements.GetSize(), 0);
  EXPECT_EQ(g.macro_nodes.GetSize(), 1);
}

// Two 8-node quadrilaterals under a 4-node element type, sharing the edge 2-3 and its
// midside node 6: corners 1 (0,0) 2 (2,0) 3 (2,2) 4 (0,2) 9 (4,0) 10 (4,2), midside nodes
// 5 6 7 8 of the first and 11 12 13 (and 6) of the second: seven distinct midside nodes.
const char* const kTwoQuadratic =
    "JOINT COORDINATES 1 0 0 2 2 0 3 2 2 4 0 2 5 1 0 6 2 1 7 1 2 8 0 1 9 4 0 10 4 2 11 3 0 12 4 1 13 3 2\n"
    "ELEMENT INCIDENCES NNODES 8 1 1 2 3 4 5 6 7 8 2 2 9 10 3 11 12 13 6\n";

struct PolicyCase {
  const char* policy;
  int result;             // of a further linearization call (0: nothing left to cut)
  int remaining_nodes;    // model nodes after the cut
  int supports;           // of the linearization load case (-1: none made)
};

// Policy 1 only cuts; 2 ties every midside node in both directions (7 x 2 supports); 3
// erases the seven midside nodes no element uses any more.
const PolicyCase kPolicies[] = {
    {"SKIP_REMOVE_NLIN_NODES", 0, 13, -1},
    {"ONLY_DISCONNECT_NLIN_NODES", 0, 13, -1},
    {"DISCONNECT_NLIN_NODES_AND_FIX_THEM", 0, 13, 14},
    {"DISCONNECT_NLIN_NODES_AND_ERASE_THEM", 0, 6, -1},
};

TEST_F(IsoMacroElementTest, LinearizationPoliciesCutTieOrEraseTheMidsideNodes) {
  for (const PolicyCase& c : kPolicies) {
    SCOPED_TRACE(c.policy);
    fresh_model();
    const zk_test::Raised r =
        run(head(2, "ZKGenTestQuad4") + kTwoQuadratic + "REMOVE_NLIN_NODES_POLICY " + c.policy + "\n");
    ASSERT_EQ(r.number, -1) << r.text;
    ZKFEModelGenerate& g = generator();
    const int cut = std::string(c.policy) == "SKIP_REMOVE_NLIN_NODES" ? 8 : 4;
    EXPECT_EQ(group().elements(1).incidences.GetSize(), cut);
    EXPECT_EQ(group().elements(2).incidences.GetSize(), cut);
    EXPECT_EQ(count_nodes(), c.remaining_nodes);
    if (c.supports < 0) {
      EXPECT_EQ(static_cast<int>(g.linearization_load_case), 0);
    } else {
      const int lc = static_cast<int>(g.linearization_load_case);
      ASSERT_GE(lc, 1);
      ZKLoadCase& load_case = model->load_cases(lc);
      ASSERT_EQ(load_case.supports.GetSize(), c.supports);
      // Node 6 (shared): 0.5 of node 2 and 0.5 of node 3 in each direction.
      bool shared_seen = false;
      for (int i = 1; i <= load_case.supports.GetSize(); ++i) {
        auto* s = dynamic_cast<ZKComplexNodeSupport*>(static_cast<ZKSupport*>(load_case.supports(i)));
        ASSERT_NE(s, nullptr);
        ZKLhsBC& bc = s->constraint;
        ASSERT_EQ(bc.master_nodes.GetSize(), 2);
        EXPECT_DOUBLE_EQ(bc.master_coefficients(1), 0.5);
        EXPECT_DOUBLE_EQ(bc.master_coefficients(2), 0.5);
        EXPECT_EQ(bc.master_dofs(1), bc.slave_dofs(1));
        if (bc.slave_nodes(1).get_ref_id() == 6) {
          shared_seen = true;
          EXPECT_EQ(bc.master_nodes(1).get_ref_id(), 2);
          EXPECT_EQ(bc.master_nodes(2).get_ref_id(), 3);
        }
      }
      EXPECT_TRUE(shared_seen);
      int index = 0;
      auto* forced = dynamic_cast<AB_UM<ZKMasterSlavePair<int, unsigned>, ZKMasterSlavePair<int, unsigned>>*>(
          get_object_ptr(*zk_named_selections(model.get()), "EXTERNAL_FORCED_ALLOC_NODAL_DOFS", index, -1, 0));
      ASSERT_NE(forced, nullptr);
      ASSERT_EQ(forced->GetSize(), 7);
      for (int i = 1; i <= 7; ++i) EXPECT_EQ((*forced)(i).slave_val, 3u);
      // Every step gets the load case with the coefficient 1, once per call.
      ZKStepLoadCases cases;
      ZKStepCoefficients coeffs;
      for (int step = 1; step <= 2; ++step) EXPECT_EQ(g.execute_model_load_step(nullptr, 2, &cases, &coeffs), 0);
      ASSERT_EQ(cases.GetSize(), 2);
      EXPECT_EQ(static_cast<int>(cases(2)), lc);
      EXPECT_DOUBLE_EQ(coeffs(1), 1.0);
      EXPECT_DOUBLE_EQ(coeffs(2), 1.0);
    }
    // A second call finds nothing left to cut.
    EXPECT_EQ(g.linearize_element_incidences(g.linearization_policy), c.result);
  }
}

// Node 6 is the midside node of edge 2-3 in the first element and, listed out of place,
// of edge 10-3 in the second: its parents are 2, 3, 10, 3. The first direction shares
// among the four entries (2: 1/4, 3: 1/2, 10: 1/4); the repeated 3 then leaves the list and
// the second direction shares among three (1/3 each).
TEST_F(IsoMacroElementTest, RepeatedParentsLeaveTheListForTheNextDirection) {
  fresh_model();
  const zk_test::Raised r = run(head(2, "ZKGenTestQuad4") +
                                "JOINT COORDINATES 1 0 0 2 2 0 3 2 2 4 0 2 5 1 0 6 2 1 7 1 2 8 0 1 9 4 0 10 4 2 "
                                "11 3 0 12 4 1 13 3 2\n"
                                "ELEMENT INCIDENCES NNODES 8 1 1 2 3 4 5 6 7 8 2 2 9 10 3 11 12 6 13\n"
                                "REMOVE_NLIN_NODES_POLICY DISCONNECT_NLIN_NODES_AND_FIX_THEM\n");
  ASSERT_EQ(r.number, -1) << r.text;
  const int lc = static_cast<int>(generator().linearization_load_case);
  ASSERT_GE(lc, 1);
  ZKLoadCase& load_case = model->load_cases(lc);
  const struct {
    int dof;
    std::vector<std::pair<int, double>> masters;
  } expected[] = {{1, {{2, 0.25}, {3, 0.5}, {10, 0.25}}}, {2, {{2, 1.0 / 3.0}, {3, 1.0 / 3.0}, {10, 1.0 / 3.0}}}};
  int seen = 0;
  for (int i = 1; i <= load_case.supports.GetSize(); ++i) {
    auto* s = dynamic_cast<ZKComplexNodeSupport*>(static_cast<ZKSupport*>(load_case.supports(i)));
    ASSERT_NE(s, nullptr);
    ZKLhsBC& bc = s->constraint;
    if (bc.slave_nodes(1).get_ref_id() != 6) continue;
    for (const auto& e : expected) {
      if (bc.slave_dofs(1) != e.dof) continue;
      ++seen;
      SCOPED_TRACE(e.dof);
      ASSERT_EQ(bc.master_nodes.GetSize(), static_cast<int>(e.masters.size()));
      for (int k = 1; k <= bc.master_nodes.GetSize(); ++k) {
        EXPECT_EQ(bc.master_nodes(k).get_ref_id(), e.masters[static_cast<size_t>(k - 1)].first);
        EXPECT_EQ(bc.master_dofs(k), e.dof);
        EXPECT_NEAR(bc.master_coefficients(k), e.masters[static_cast<size_t>(k - 1)].second, 1e-15);
      }
    }
  }
  EXPECT_EQ(seen, 2);
}

TEST_F(IsoMacroElementTest, CommonKeywordsSetDecorationNamesAndCounters) {
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") +
                "MACRO_JOINT COORDINATES 1 1 1 2 0 1 3 0 0\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xx_x>\" NODES 1 2 3 NAME \"w\" "
                "NODEPROP \"b\" ID 2 NODEPROP \"a\" ID 1 GROUP 1 COUNTER BASE 100 NODAL_BASE 5000\n"
                "MACRO_ELEMENT 2 GENERATE \"ZKIsoMacroElement<xx\" NODES GROUP 1\n")
                .number,
            -1);
  ZKIsoMacroElement* first = macro(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->decoration, 0xBu);  // bits 1, 2 and 4
  EXPECT_EQ(ZKMacroElement::decoration_string(first->decoration), CString("xx_x"));
  EXPECT_EQ(first->principal_nodes.GetSize(), 3);
  EXPECT_EQ(first->name, CString("w"));
  ASSERT_EQ(first->node_prop_names.GetSize(), 2);
  EXPECT_EQ(first->node_prop_names(1), CString("a"));
  EXPECT_EQ(first->node_prop_names(2), CString("b"));
  ASSERT_EQ(first->node_props.GetSize(), 2);
  EXPECT_EQ(first->node_props(1), 1);
  EXPECT_EQ(first->node_props(2), 2);  // b's entry raised when a was inserted before it
  EXPECT_EQ(generator().element_counters[1], 100);
  EXPECT_EQ(generator().node_counter, 5000);
  ZKIsoMacroElement* second = macro(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->decoration, 3u);  // "<" without ">" reads to the end
  EXPECT_EQ(second->principal_nodes.GetSize(), 0);
}

// A macro node emptied by DELETE while a macro-element still names it keeps its place in
// the coordinates' locations but has no data there; a place beyond the nodes is none.
TEST_F(IsoMacroElementTest, EmptiedMacroNodeHasNoCoordinateData) {
  ASSERT_EQ(run(head(3, "ZKGenTestHexa8") + "MACRO_JOINT COORDINATES 1 0 0 0 2 1 0 0 5 2 0 0\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xx>\" NODES 2 5 BAR\n"
                "MACRO_JOINT DELETE 5\n")
                .number,
            -1);
  ASSERT_EQ(generator().macro_nodes.GetSize(), 3);
  const int coords_id = model->output_register.find_data_attr("MACRO_NODAL_COORDINATES", "MACRO_NODES", -1, 0);
  ASSERT_GE(coords_id, 1);
  ZKDataAttr* coords = model->output_register.data_attr(coords_id);
  const struct {
    int position;
    unsigned status;
  } cases[] = {{1, ZK_DATA_FOUND}, {3, ZK_NO_DATA}, {4, ZK_NO_LOCATION}};
  for (const auto& c : cases) {
    AB_UM<int, int> at;
    at.SetSize(1, -1);
    at(1) = c.position;
    unsigned depth = 0;
    EXPECT_EQ(coords->set_location(at, depth), c.status) << "position " << c.position;
  }
}

TEST_F(IsoMacroElementTest, ReferencedMacroElementIsEmptiedUnlessEnforced) {
  const std::string joints = head(2, "ZKGenTestQuad4") + "MACRO_JOINT COORDINATES 1 1 1 2 0 1 3 0 0 4 1 0\n";
  ASSERT_EQ(run(joints + "MACRO_ELEMENT 2 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD GROUP 1 EXECUTE\n")
                .number,
            -1);
  ZKFEModelGenerate& g = generator();
  {
    // Another smart id bound to the macro-element keeps it from being removed.
    ZKMacroElementSmartId holder;
    holder.set_ref_id(2, -1);
    ASSERT_EQ(run("MACRO_DELETE MACRO_ELEMENT 2\n").number, -1);
    ASSERT_EQ(g.macro_elements.GetSize(), 1);
    // Emptying removed the mesh.
    EXPECT_EQ(count_nodes(), 0);
    // The emptied macro-element's place has no generated data; its own items stay.
    const struct {
      const char* view;
      unsigned status;
    } views[] = {{"MACRO_ELEMENT_GENERATED_ELEMENTS", ZK_NO_DATA}, {"MACRO_ELEMENT_GENERATED_NODES", ZK_NO_DATA},
                 {"MACRO_ELEMENT_INCIDENCES", ZK_NO_DATA},         {"MACRO_ELEMENT_PROPERTIES", ZK_NO_DATA},
                 {"MACRO_ELEMENT_DATA", ZK_DATA_FOUND}};
    for (const auto& v : views) {
      const int attr_id = model->output_register.find_data_attr(v.view, "MACRO_ELEMENTS", -1, 0);
      ASSERT_GE(attr_id, 1) << v.view;
      AB_UM<int, int> at;
      at.SetSize(1, -1);
      at(1) = 1;
      unsigned depth = 0;
      EXPECT_EQ(model->output_register.data_attr(attr_id)->set_location(at, depth), v.status) << v.view;
    }
    ASSERT_EQ(run("MACRO_ELEMENT 2 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD GROUP 1 EXECUTE\n").number,
              -1);
    ASSERT_EQ(run("MACRO_DELETE ENFORCED MACRO_ELEMENT 2\n").number, -1);
    EXPECT_EQ(g.macro_elements.GetSize(), 0);
    EXPECT_EQ(static_cast<int>(holder), 0);
  }
  // Removal without emptying leaves the generated mesh in the model.
  EXPECT_EQ(count_nodes(), 4);
}

TEST_F(IsoMacroElementTest, ServicesHandOutMacroObjectsAndCheckPositions) {
  ZKFEModelGenerate& g = generator();
  int count = -1;
  g.execute_generator_service(20, 1, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(g.execute_generator_service(12, 1, 1), nullptr);
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") +
                "MACRO_JOINT COORDINATES 5 1 1 6 0 1 7 0 0 8 1 0\n"
                "MACRO_ELEMENT 3 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 5 6 7 8 QUAD GROUP 1\n")
                .number,
            -1);
  g.execute_generator_service(19, 1, &count);
  EXPECT_EQ(count, 4);
  ZKMacroNode* node = nullptr;
  g.execute_generator_service(11, 2, 2, &node);
  ASSERT_NE(node, nullptr);
  EXPECT_DOUBLE_EQ(node->coords(1), 0.0);
  EXPECT_DOUBLE_EQ(node->coords(2), 1.0);
  // By input id: position 0 and the id 8.
  g.execute_generator_service(11, 3, 0, 8, &node);
  ASSERT_EQ(node, &g.macro_nodes(4));
  // A position outside the array gives no node.
  node = &g.macro_nodes(1);
  g.execute_generator_service(11, 2, 9, &node);
  EXPECT_EQ(node, nullptr);
  auto* me = static_cast<ZKMacroElement*>(g.execute_generator_service(12, 2, 0, 3));
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(g.execute_generator_service(12, 1, 2), nullptr);
  int value = -1;
  g.execute_generator_service(23, 3, me, 2, &value);
  EXPECT_EQ(value, 6);
  g.execute_generator_service(24, 3, me, 2, &value);
  EXPECT_EQ(value, 2);
  g.execute_generator_service(23, 3, me, 5, &value);
  EXPECT_EQ(value, 0);
  g.execute_generator_service(25, 2, 3, &value);
  EXPECT_EQ(value, 7);
  g.execute_generator_service(27, 2, me, &value);
  EXPECT_EQ(value, 3);
  g.execute_generator_service(28, 2, &g.macro_nodes(3), &value);
  EXPECT_EQ(value, 3);
  value = 42;
  EXPECT_EQ(g.execute_generator_service(32, 1, &value), nullptr);
  EXPECT_EQ(value, 42);
}

TEST_F(IsoMacroElementTest, ArchiveKeepsTheDivisionSettings) {
  // The per-direction arrays take the model's dimension.
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4")).number, -1);
  ZKIsoMacroElement stored;
  stored.name = "wall";
  stored.shape = 3;
  stored.decoration = 0xF;
  stored.elem_prop = "masonry";
  stored.quadratic = 1;
  stored.divisions(1) = 4;
  stored.divisions(2) = 2;
  stored.division_ratios(2).AddF(1.0);
  stored.division_ratios(2).AddF(3.0);
  stored.default_sizes(1) = 0.25;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { stored.Serialize(ar); });
  ZKIsoMacroElement loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.name, CString("wall"));
  EXPECT_EQ(loaded.shape, 3);
  EXPECT_EQ(loaded.decoration, 0xFu);
  EXPECT_EQ(loaded.elem_prop, CString("masonry"));
  EXPECT_EQ(loaded.quadratic, 1);
  ASSERT_EQ(loaded.divisions.GetSize(), 2);
  EXPECT_EQ(loaded.divisions(1), 4);
  EXPECT_EQ(loaded.divisions(2), 2);
  ASSERT_EQ(loaded.division_ratios(2).GetSize(), 2);
  EXPECT_DOUBLE_EQ(loaded.division_ratios(2)(2), 3.0);
  EXPECT_EQ(loaded.division_ratios(1).GetSize(), 0);
  EXPECT_DOUBLE_EQ(loaded.default_sizes(1), 0.25);
  EXPECT_DOUBLE_EQ(loaded.default_sizes(2), -1.0);
}

TEST_F(IsoMacroElementTest, OutputItemsListTheSettingsOfEachDirection) {
  ASSERT_EQ(run("TASK DIMENSION 3\n").number, -1);
  ZKIsoMacroElement me;
  // A new object of a 3D model: 4 + 1 + 3 + 3 items and no ratios.
  EXPECT_EQ(me.number_of_items(), 11);
  me.division_ratios(1).AddF(1.0);
  me.division_ratios(1).AddF(2.0);
  for (int k = 0; k < 3; ++k) me.division_ratios(2).AddF(1.0);
  me.shape = 4;
  me.name = "wall";
  ASSERT_EQ(me.number_of_items(), 16);
  EXPECT_EQ(me.item_label(1), CString("Name           "));
  EXPECT_EQ(*static_cast<CString*>(me.item_ptr(1)), CString("wall"));
  EXPECT_STREQ(static_cast<const char*>(me.item_ptr(2)), "ZKIsoMacroElement");
  EXPECT_STREQ(static_cast<const char*>(me.item_ptr(4)), "BRICK");
  EXPECT_EQ(me.item_label(5), CString("2nd \xB0"));
  EXPECT_EQ(me.item_label(8), CString("NDivT"));
  EXPECT_EQ(me.item_label(11), CString("DefDZ"));
  EXPECT_DOUBLE_EQ(*static_cast<double*>(me.item_ptr(11)), -1.0);
  const char* const labels[] = {"DivR(1)", "DivR(2)", "DivS(1)", "DivS(2)", "DivS(3)"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(me.item_label(12 + i), CString(labels[i]));
  EXPECT_DOUBLE_EQ(*static_cast<double*>(me.item_ptr(13)), 2.0);
  EXPECT_EQ(me.item_label(17), CString("Unknown"));
  EXPECT_EQ(me.item_ptr(17), nullptr);
}

// The generator's loop registers the macro-element views when it ends; each reads the
// macro-element at the position it is given.
TEST_F(IsoMacroElementTest, ResultViewsReadTheMacroElementAtTheirPosition) {
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") +
                "MACRO_JOINT COORDINATES 11 1 1 12 0 1 13 0 0 14 1 0\n"
                "MACRO_ELEMENT 7 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 11 12 13 14 QUAD NAME \"wall\" "
                "ELEMPROP \"m\" NODEPROP \"c\" ID 2 GROUP 1 COUNTER NODAL_BASE 40 EXECUTE\n")
                .number,
            -1);
  auto view = [&](const char* name) -> ZKDataAttr* {
    const int id = model->output_register.find_data_attr(name, "MACRO_ELEMENTS", -1, 0);
    if (id < 1) return nullptr;
    ZKDataAttr* attr = model->output_register.data_attr(id);
    AB_UM<int, int> at;
    at.SetSize(1, -1);
    at(1) = 1;
    unsigned depth = 0;
    return attr != nullptr && attr->set_location(at, depth) == ZK_DATA_FOUND ? attr : nullptr;
  };
  ZKDataAttr* incidences = view("MACRO_ELEMENT_INCIDENCES");
  ASSERT_NE(incidences, nullptr);
  ASSERT_EQ(incidences->number_of_items(), 7);
  EXPECT_EQ(*static_cast<CString*>(incidences->item_ptr(1)), CString("ZKIsoMacroElement"));
  EXPECT_EQ(*static_cast<int*>(incidences->item_ptr(3)), 3);
  EXPECT_EQ(*static_cast<int*>(incidences->item_ptr(5)), 12);
  EXPECT_EQ(incidences->item_label(5), CString("MN. 2"));
  ZKDataAttr* nodes = view("MACRO_ELEMENT_GENERATED_NODES");
  ASSERT_NE(nodes, nullptr);
  ASSERT_EQ(nodes->number_of_items(), 6);
  EXPECT_EQ(*static_cast<int*>(nodes->item_ptr(3)), 41);
  ZKDataAttr* elements = view("MACRO_ELEMENT_GENERATED_ELEMENTS");
  ASSERT_NE(elements, nullptr);
  EXPECT_EQ(elements->number_of_items(), 3);
  EXPECT_EQ(*static_cast<int*>(elements->item_ptr(2)), 1);
  ZKDataAttr* properties = view("MACRO_ELEMENT_PROPERTIES");
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(*static_cast<CString*>(properties->item_ptr(2)), CString("m"));
  EXPECT_EQ(properties->item_ptr(3), nullptr);
  EXPECT_EQ(*static_cast<CString*>(properties->item_ptr(4)), CString("c"));
  ZKDataAttr* data = view("MACRO_ELEMENT_DATA");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->number_of_items(), 9);  // 4 + 1 + 2 + 2, no ratios
  EXPECT_EQ(*static_cast<CString*>(data->item_ptr(1)), CString("wall"));
  // The coordinates of macro node 13 (position 3).
  const int coords_id = model->output_register.find_data_attr("MACRO_NODAL_COORDINATES", "MACRO_NODES", -1, 0);
  ASSERT_GE(coords_id, 1);
  ZKDataAttr* coords = model->output_register.data_attr(coords_id);
  AB_UM<int, int> at;
  at.SetSize(1, -1);
  at(1) = 3;
  unsigned depth = 0;
  ASSERT_EQ(coords->set_location(at, depth), static_cast<unsigned>(ZK_DATA_FOUND));
  ASSERT_EQ(coords->number_of_items(), 2);
  EXPECT_EQ(coords->item_label(2), CString("X(2)"));
  EXPECT_DOUBLE_EQ(*static_cast<double*>(coords->item_ptr(1)), 0.0);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(coords->item_ptr(2)), 0.0);
  at(1) = 1;
  ASSERT_EQ(coords->set_location(at, depth), static_cast<unsigned>(ZK_DATA_FOUND));
  EXPECT_DOUBLE_EQ(*static_cast<double*>(coords->item_ptr(2)), 1.0);
}

// A macro-element data view made under a name of its own is found by that name and reads
// the same macro-element items as "MACRO_ELEMENT_DATA"; copies and archives keep the name.
TEST_F(IsoMacroElementTest, MacroElementDataViewUnderItsOwnName) {
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") +
                "MACRO_JOINT COORDINATES 11 1 1 12 0 1 13 0 0 14 1 0\n"
                "MACRO_ELEMENT 7 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 11 12 13 14 QUAD NAME \"wall\" "
                "GROUP 1 EXECUTE\n")
                .number,
            -1);
  auto* named = new ZKMacroElementDataAttr(CString("WALL_ITEMS"), 0, 0, 0, 1);
  EXPECT_EQ(named->label(), CString("WALL_ITEMS"));
  EXPECT_EQ(named->data_format(), 1u);
  int id = 0;
  model->output_register.register_data(named, id, nullptr, nullptr, 1);
  ASSERT_GE(id, 1);
  EXPECT_EQ(model->output_register.find_data_attr("WALL_ITEMS", "MACRO_ELEMENTS", -1, 0), id);
  ZKDataAttr* attr = model->output_register.data_attr(id);
  ASSERT_NE(attr, nullptr);
  AB_UM<int, int> at;
  at.SetSize(1, -1);
  at(1) = 1;
  unsigned depth = 0;
  ASSERT_EQ(attr->set_location(at, depth), static_cast<unsigned>(ZK_DATA_FOUND));
  EXPECT_EQ(*static_cast<CString*>(attr->item_ptr(1)), CString("wall"));
  EXPECT_EQ(attr->get_loc_label(1), CString("MElem"));
  const ZKMacroElementDataAttr copy(*named);
  EXPECT_EQ(copy.label(), CString("WALL_ITEMS"));
  ZKMacroElementDataAttr loaded;
  zk_test::load(zk_test::store(*named), loaded);
  EXPECT_EQ(loaded.label(), CString("WALL_ITEMS"));
}

}  // namespace

// ---- macro-elements bounded by edge point lists ----

#include <algorithm>
#include <cmath>

#include "ZKIsoMacroElement/ZKEnhancedIsoMacroElement.h"

namespace {

class EnhancedMacroElementTest : public IsoMacroElementTest {
 protected:
  ZKEnhancedIsoMacroElement* enhanced(int p) {
    return dynamic_cast<ZKEnhancedIsoMacroElement*>(static_cast<ZKMacroElement*>(generator().macro_elements(p)));
  }
};

TEST_F(EnhancedMacroElementTest, ReaderStoresSmoothingEdgeCountsAndMask) {
  const std::string joints = "MACRO_JOINT COORDINATES 11 0 0 12 1 0 13 2 0 14 0 1 15 2 1\n";
  struct Case {
    const char* what;
    const char* keywords;
    int smooth_r, smooth_s, quadratic;
    std::vector<int> r_edges;
  };
  const std::vector<Case> cases = {
      {"defaults", "QUAD", 1, 1, 0, {}},
      {"ON is piecewise cubic", "QUAD SMOOTH_R ON", 4, 1, 0, {}},
      {"PIECEWISE_CUBIC", "QUAD SMOOTH_R PIECEWISE_CUBIC SMOOTH_S OFF", 4, 1, 0, {}},
      {"QUADRATIC after a smoothing word is the element order", "QUAD SMOOTH_S CUBIC QUADRATIC", 1, 3, 1, {}},
      {"QUADRATIC as smoothing word", "QUAD SMOOTH_R QUADRATIC", 2, 1, 0, {}},
      {"edge counts append", "QUAD NUMBER_OF_R_EDGE_POINTS 3 2 SMOOTH_R CUBIC NUMBER_OF_R_EDGE_POINTS 4", 3, 1, 0,
       {3, 2, 4}},
  };
  for (const auto& c : cases) {
    fresh_model();
    const zk_test::Raised r = run(head(2, "ZKGenTestQuad4") + joints +
                                  "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement\" NODES 11 12 13 14 15 " +
                                  c.keywords + " GROUP 1\n");
    ASSERT_EQ(r.number, -1) << c.what << r.text;
    ZKEnhancedIsoMacroElement* me = enhanced(1);
    ASSERT_NE(me, nullptr) << c.what;
    EXPECT_EQ(me->smooth_r, c.smooth_r) << c.what;
    EXPECT_EQ(me->smooth_s, c.smooth_s) << c.what;
    EXPECT_EQ(me->quadratic, c.quadratic) << c.what;
    std::vector<int> edges;
    for (int i = 1; i <= me->r_edge_points.GetSize(); ++i) edges.push_back(me->r_edge_points(i));
    EXPECT_EQ(edges, c.r_edges) << c.what;
    EXPECT_EQ(me->shape, 3) << c.what;
  }
  // The mask: "x__x" + "1" after five principal nodes sets bits 1, 4 and 5.
  fresh_model();
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") + joints +
                "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement\" NODES 11 12 13 14 15 "
                "SMOOTH_MASK \"x__x\" \"1\" QUAD\n")
                .number,
            -1);
  ASSERT_EQ(enhanced(1)->smooth_mask.GetSize(), 1);
  EXPECT_EQ(enhanced(1)->smooth_mask(1), 0x19u);
  const char* bad[] = {
      "NODES 11 12 13 14 SMOOTH_MASK \"x__x\" \"1\"",  // longer than the four nodes
      "NODES 11 12 13 14 15 SMOOTH_MASK \"x-x\"",      // a hyphen
      "NODES 11 12 13 14 15 SMOOTH_R LINEAR",          // not a smoothing word
  };
  for (const char* b : bad) {
    fresh_model();
    EXPECT_EQ(run(head(2, "ZKGenTestQuad4") + joints + "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement\" " + b +
                  " QUAD\n")
                  .number,
              501)
        << b;
  }
}

TEST_F(EnhancedMacroElementTest, CheckMatchesEdgeCornersShapesAndTypes) {
  const std::string joints = "MACRO_JOINT COORDINATES 11 0 1 12 1 1.2 13 2 1 14 0 0 15 2 0\n";
  struct Case {
    const char* what;
    const char* type;
    const char* element;
    int raised;
  };
  const std::vector<Case> cases = {
      {"corners meet", "ZKGenTestQuad4",
       "NODES 11 12 13 14 15 15 13 14 11 QUAD NUMBER_OF_R_EDGE_POINTS 3 2 NUMBER_OF_S_EDGE_POINTS 2 2", -1},
      {"S-edge 2 reversed", "ZKGenTestQuad4",
       "NODES 11 12 13 14 15 15 13 11 14 QUAD NUMBER_OF_R_EDGE_POINTS 3 2 NUMBER_OF_S_EDGE_POINTS 2 2", 319},
      {"one R-edge", "ZKGenTestQuad4", "NODES 11 12 13 14 QUAD NUMBER_OF_R_EDGE_POINTS 4", 319},
      {"two R-edges only", "ZKGenTestQuad4", "NODES 11 12 13 14 15 QUAD NUMBER_OF_R_EDGE_POINTS 3 2", -1},
      {"two R-edges on a bar", "ZKGenTestBar2", "NODES 11 12 13 14 BAR NUMBER_OF_R_EDGE_POINTS 2 2", 319},
      {"more edge points than nodes", "ZKGenTestQuad4", "NODES 11 12 13 14 QUAD NUMBER_OF_R_EDGE_POINTS 3 2", 311},
      {"no principal nodes", "ZKGenTestQuad4", "QUAD", 311},
      {"linear quad on an 8-node type", "ZKGenTestQuad8", "NODES 11 13 14 15 QUAD", 313},
  };
  for (const auto& c : cases) {
    fresh_model();
    const zk_test::Raised r = run(head(2, c.type) + joints + "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement\" " +
                                  c.element + " GROUP 1 EXECUTE\n");
    EXPECT_EQ(r.number, c.raised) << c.what << " " << r.text;
  }
  // 311 names the element type's node count.
  fresh_model();
  const zk_test::Raised r = run(head(2, "ZKGenTestQuad4") + joints +
                                "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement\" QUAD GROUP 1 EXECUTE\n");
  EXPECT_NE(r.text.find("principal nodes 4 and"), std::string::npos) << r.text;
}

// Quarter annulus, inner radius 1 and outer radius 2, in the first quadrant: R-edge 1 the
// outer arc and R-edge 2 the inner arc, each of seven points 15 degrees apart from 90 down
// to 0 degrees (joints 1-7 and 11-17); the S-edges are the straight radial sides. Equal
// spacing makes the chord-length parameters -1, -2/3, ..., +1.
std::string annulus(const char* extra, int r_divisions) {
  std::string joints = "MACRO_JOINT COORDINATES";
  const double pi = std::acos(-1.0);
  char text[96];
  for (int k = 0; k < 7; ++k) {
    const double a = pi / 2 - k * pi / 12;
    std::snprintf(text, sizeof text, " %d %.17g %.17g %d %.17g %.17g", k + 1, 2 * std::cos(a), 2 * std::sin(a), k + 11,
                  std::cos(a), std::sin(a));
    joints += text;
  }
  return head(2, "ZKGenTestQuad4") + joints +
         "\nMACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement\" NODES 1 2 3 4 5 6 7 11 12 13 14 15 16 17 17 7 11 1 "
         "QUAD NUMBER_OF_R_EDGE_POINTS 7 7 NUMBER_OF_S_EDGE_POINTS 2 2 " +
         extra + " DIVISION " + std::to_string(r_divisions) + " DIR 2 DIVISION 2 GROUP 1 EXECUTE\n";
}

TEST_F(EnhancedMacroElementTest, QuarterAnnulusEdgeNodesLieOnTheArcs) {
  // 6 divisions in r meet every arc point: the 7 nodes of each arc lie on it to round-off;
  // 3 x 7 nodes in all, the middle row at radius about 1.5.
  ASSERT_EQ(run(annulus("", 6)).number, -1);
  ASSERT_EQ(count_nodes(), 21);
  int outer = 0, inner = 0;
  for (int i = 1; i <= model->nodes.GetSize(); ++i) {
    const RCV& x = model->nodes(i).coords;
    const double rho = std::hypot(x(1), x(2));
    EXPECT_GE(x(1), -1e-12);
    EXPECT_GE(x(2), -1e-12);
    if (std::fabs(rho - 2) < 0.2) {
      ++outer;
      EXPECT_NEAR(rho, 2.0, 1e-14);
    }
    if (std::fabs(rho - 1) < 0.2) {
      ++inner;
      EXPECT_NEAR(rho, 1.0, 1e-14);
    }
  }
  EXPECT_EQ(outer, 7);
  EXPECT_EQ(inner, 7);
}

TEST_F(EnhancedMacroElementTest, SmoothedArcsFollowTheCircleBetweenThePoints) {
  // 12 divisions put every other edge node half-way between two arc points. Straight
  // pieces leave those on the chord, at R cos(7.5 degrees), 0.017 inside the circle. The
  // polynomial pieces through the neighbouring points err radially by order R h^4 / 40
  // (h = pi / 12: 2e-4; the third-derivative error of a circle is tangential); the
  // Hermite pieces with chord slopes by order R h^3 / 16 (2e-3).
  const double chord = std::cos(std::acos(-1.0) / 24);
  struct Case {
    const char* smoothing;
    bool on_chord;
    double tolerance;
  };
  for (const Case c : {Case{"SMOOTH_R OFF", true, 0}, Case{"SMOOTH_R CUBIC", false, 1e-3},
                       Case{"SMOOTH_R QUADRATIC", false, 1e-3}, Case{"SMOOTH_R ON", false, 5e-3}}) {
    fresh_model();
    ASSERT_EQ(run(annulus(c.smoothing, 12)).number, -1) << c.smoothing;
    ASSERT_EQ(count_nodes(), 39) << c.smoothing;
    int outer = 0;
    for (int i = 1; i <= model->nodes.GetSize(); ++i) {
      const RCV& x = model->nodes(i).coords;
      const double rho = std::hypot(x(1), x(2));
      if (std::fabs(rho - 2) > 0.2) continue;
      ++outer;
      const double a = std::atan2(x(2), x(1)) / (std::acos(-1.0) / 12);
      const bool at_point = std::fabs(a - std::round(a)) < 1e-9;
      if (at_point)
        EXPECT_NEAR(rho, 2.0, 1e-14) << c.smoothing;
      else if (c.on_chord)
        EXPECT_NEAR(rho, 2.0 * chord, 1e-13) << c.smoothing;
      else
        EXPECT_NEAR(rho, 2.0, c.tolerance) << c.smoothing;
    }
    EXPECT_EQ(outer, 13) << c.smoothing;
  }
}

TEST_F(EnhancedMacroElementTest, StraightEdgesGiveTheBilinearMeshAndSizesSetDivisions) {
  // Two straight R-edges of three unevenly spaced points (0, 1, 3 along x): parameters -1,
  // -1/3, +1, so the node at r = -1/3 is the middle point exactly.
  const std::string joints = "MACRO_JOINT COORDINATES 1 0 1 2 1 1 3 3 1 4 0 0 5 1 0 6 3 0\n";
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") + joints +
                "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement\" NODES 1 2 3 4 5 6 QUAD "
                "NUMBER_OF_R_EDGE_POINTS 3 3 DIVISION 3 DIR 2 DIVISION 1 GROUP 1 EXECUTE\n")
                .number,
            -1);
  ASSERT_EQ(count_nodes(), 8);
  // r = 1, 1/3, -1/3, -1: x = 3, 2 (between -1/3 and +1: (2/3 * 3 + 2/3 * 1) / (4/3)), 1, 0.
  std::vector<double> xs;
  for (int i = 1; i <= model->nodes.GetSize(); ++i) xs.push_back(model->nodes(i).coords(1));
  std::sort(xs.begin(), xs.end());
  const double expect[8] = {0, 0, 1, 1, 2, 2, 3, 3};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(xs[i], expect[i], 1e-14);

  // DEFAULT_DX 0.5 on R-edges of lengths 3 and 5: mean 4, 8 divisions, for this run only.
  fresh_model();
  const std::string j2 = "MACRO_JOINT COORDINATES 1 0 1 2 3 1 3 0 0 4 5 0\n";
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") + j2 +
                "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement\" NODES 1 2 3 4 QUAD "
                "NUMBER_OF_R_EDGE_POINTS 2 2 DEFAULT_DX 0.5 DIVISION 2 DR 1 3 GROUP 1 EXECUTE\n")
                .number,
            -1);
  EXPECT_EQ(count_nodes(), 9 * 2);
  EXPECT_EQ(enhanced(1)->divisions(1), 2);
  EXPECT_EQ(enhanced(1)->division_ratios(1).GetSize(), 2);
}

// A smoothing kind outside 1-4 can only come from a damaged archive; the run stops at the
// first edge point it would smooth, even on edges of two points, which are straight
// whatever their kind.
TEST_F(EnhancedMacroElementTest, UnknownSmoothingKindStopsTheRun) {
  const std::string joints = "MACRO_JOINT COORDINATES 1 0 1 2 3 1 3 0 0 4 3 0\n";
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") + joints +
                "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement\" NODES 1 2 3 4 QUAD "
                "NUMBER_OF_R_EDGE_POINTS 2 2 DIVISION 2 GROUP 1\n")
                .number,
            -1);
  ZKEnhancedIsoMacroElement* me = enhanced(1);
  ASSERT_NE(me, nullptr);
  ASSERT_EQ(me->generated_nodes.GetSize(), 0);
  me->smooth_r = 7;
  const zk_test::Raised r = zk_test::raised_by([&] { me->generate_elements(model.get()); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("Assertion error in expression: 0"), std::string::npos) << r.text;
}

TEST_F(EnhancedMacroElementTest, ArchiveKeepsEdgesSmoothingAndMask) {
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4")).number, -1);
  ZKEnhancedIsoMacroElement stored;
  stored.shape = 3;
  stored.smooth_r = 3;
  stored.smooth_s = 4;
  stored.r_edge_points.AddF(3);
  stored.r_edge_points.AddF(2);
  stored.s_edge_points.AddF(2);
  stored.smooth_mask.AddF(0x19u);
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { stored.Serialize(ar); });
  ZKEnhancedIsoMacroElement loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.smooth_r, 3);
  EXPECT_EQ(loaded.smooth_s, 4);
  ASSERT_EQ(loaded.r_edge_points.GetSize(), 2);
  EXPECT_EQ(loaded.r_edge_points(2), 2);
  ASSERT_EQ(loaded.s_edge_points.GetSize(), 1);
  ASSERT_EQ(loaded.smooth_mask.GetSize(), 1);
  EXPECT_EQ(loaded.smooth_mask(1), 0x19u);
  // Items after the base's: SMTHR, SMTHS, SMASK, R(1), R(2), S(1), then NONE.
  const int base = loaded.ZKIsoMacroElement::number_of_items();
  EXPECT_EQ(loaded.number_of_items(), base + 6);
  EXPECT_EQ(loaded.item_label(base + 1), CString("SMTHR"));
  EXPECT_EQ(loaded.item_label(base + 5), CString("R(2)"));
  EXPECT_EQ(loaded.item_label(base + 6), CString("S(1)"));
  EXPECT_EQ(loaded.item_label(base + 7), CString("NONE"));
  EXPECT_EQ(*static_cast<int*>(loaded.item_ptr(base + 5)), 2);
  EXPECT_EQ(loaded.item_type(base + 3), 3);
}

}  // namespace
