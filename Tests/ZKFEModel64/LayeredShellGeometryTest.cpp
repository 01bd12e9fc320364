// The layered shell geometry: layers and their completion to the isoparametric depth,
// reinforcement outside the section, the current-layer rules, layer positions with a
// reference thickness, the depth direction (top nodes, nodes, vector, expressions),
// corrosion of reinforcement layers, items and archive forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GeometryKindsTestFixture.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKMaterial/ZKMaterial.h"

namespace {

class LayeredShellGeometryTest : public GeometryKindsTest {
 protected:
  // Starts from an empty model each time, so a geometry pointer from an earlier call must not be
  // used after the next one. FE_Model_Ptr has to be set again at once, since the model it referred
  // to is destroyed by the assignment. Other tests pass units or a whole element mesh as `before`.
  ZKLayeredShellGeometry* read_fresh(const std::string& items, const std::string& before = "TASK DIMENSION 3\n") {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    return read_one<ZKLayeredShellGeometry>(before + "GEOMETRY ID 1 NAME \"slab\" TYPE \"LayeredShell\" " + items +
                                            "\n");
  }
  // For input expected to fail: returns the outcome with its error number and text instead of a
  // geometry. The model is new here too, so layers from one case cannot make the next one valid.
  Outcome error_of(const std::string& items) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    return run("GEOMETRY ID 1 TYPE \"LayeredShell\" " + items + "\n");
  }
  // Copies a 1-based array into a std::vector, which can be compared whole and is printed on
  // failure.
  static std::vector<double> values(const AB_UM<double, double>& a) {
    std::vector<double> v;
    for (int i = 1; i <= a.GetSize(); ++i) v.push_back(a(i));
    return v;
  }
};

// Layers must fill the natural depth from -1 to 1, a total of 2. With c the larger of the solid
// sum and the reinforcement's extent, zero-thickness solid layers share 2 - c equally, e.g. (2 -
// 0.5) / 2 = 0.75 each. Without such layers everything is multiplied by f = 2 / c, e.g. 0.1 * 10 =
// 1.
TEST_F(LayeredShellGeometryTest, LayersAreCompletedToTheDepthTwo) {
  struct Case {
    const char* what;
    const char* items;
    std::vector<double> solid, positions, thicknesses;
  };
  const Case cases[] = {
      // c = 0.2, no zero layer: f = 10.
      {"scaled", "SOLID LAYER 1 MATERIAL 1 THICKNESS 0.1 LAYER 2 MATERIAL 1 THICKNESS 0.1", {1, 1}, {}, {}},
      // Two zero layers share 2 - 0.5.
      {"zero layers share the rest", "SOLID LAYER 1 THICKNESS 0.5 LAYER 2 LAYER 3", {0.5, 0.75, 0.75}, {}, {}},
      // c = max(0.5, 0.4 + 0.1/2 - (-0.4 - 0.1/2)) = 0.9 < 2 with one zero layer: 2 - 0.9 = 1.1.
      {"the reinforcement's extent counts", "SOLID LAYER 1 THICKNESS 0.5 LAYER 2 REINFORCEMENT LAYER 1 THICKNESS "
       "0.01 POSITION 0.4 DIAMETER 0.1 LAYER 2 SAME_AS 1 POSITION -0.4 DIAMETER 0.1", {0.5, 1.1}, {0.4, -0.4}, {0.01, 0.01}},
      // c = 4: f = 0.5 on solid thicknesses, positions and reinforcement thicknesses.
      {"reinforcement scaled with the stack", "SOLID LAYER 1 THICKNESS 4 REINFORCEMENT LAYER 1 THICKNESS 0.02 "
       "POSITION 1.6 DIAMETER 0.016", {2}, {0.8}, {0.01}},
      {"already 2", "SOLID LAYER 1 THICKNESS 1.5 LAYER 2 THICKNESS 0.5", {1.5, 0.5}, {}, {}},
      {"no layers", "REF_THICK 0.3", {}, {}, {}},
      // Without extent nothing can be scaled (no division by zero).
      {"reinforcement without extent", "REINFORCEMENT LAYER 1 THICKNESS 0.01", {}, {0.0}, {0.01}},
  };
  for (const Case& c : cases) {
    ZKLayeredShellGeometry* g = read_fresh(c.items);
    ASSERT_NE(g, nullptr) << c.what;
    const std::vector<double> solid = values(g->solid_thicknesses), pos = values(g->rfc_positions),
                              thick = values(g->rfc_thicknesses);
    // The sizes are asserted first, because the loops below index the expected vectors by the
    // actual size.
    ASSERT_EQ(solid.size(), c.solid.size()) << c.what;
    for (std::size_t i = 0; i < solid.size(); ++i) EXPECT_NEAR(solid[i], c.solid[i], 1e-14) << c.what;
    ASSERT_EQ(pos.size(), c.positions.size()) << c.what;
    for (std::size_t i = 0; i < pos.size(); ++i) {
      EXPECT_NEAR(pos[i], c.positions[i], 1e-14) << c.what;
      EXPECT_NEAR(thick[i], c.thicknesses[i], 1e-14) << c.what;
    }
    // The arrays of one kind run in parallel, one entry per layer, also for properties the input
    // did not give.
    EXPECT_EQ(g->solid_materials.GetSize(), g->number_of_solid_layers()) << c.what;
    EXPECT_EQ(g->rfc_options.GetSize(), g->number_of_rfc_layers()) << c.what;
    EXPECT_EQ(g->rfc_diameters.GetSize(), g->number_of_rfc_layers()) << c.what;
  }
  // The loop has replaced the model several times, so the first case is read again. Its two layers
  // of thickness 1 stack upwards from -1: layer 1 spans -1 to 0 with its middle at -0.5, layer 2
  // spans 0 to 1 with its middle at 0.5.
  ZKLayeredShellGeometry* g = read_fresh(cases[0].items);
  double pos = 0.0, thick = 0.0;
  g->get_layer_thick_and_pos(0.0, 1, pos, thick);
  EXPECT_DOUBLE_EQ(pos, -0.5);
  EXPECT_DOUBLE_EQ(thick, 1.0);
  g->get_layer_thick_and_pos(0.0, 2, pos, thick);
  EXPECT_DOUBLE_EQ(pos, 0.5);
  // Reading the geometry also registers its output data; an index of 1 or more means that the
  // entry was found.
  EXPECT_GE(model->output_register.find_data_attr("LAYRED_SHELL_GEOMETRY", "GEOMETRIES", -1, 0), 1);
  EXPECT_GE(model->output_register.find_data_attr("M_N_Q_SHELL", "ELEMENT_NODES", -1, 0), 1);
  EXPECT_GE(model->output_register.find_data_attr("SHELL_MEMBRANE_STRAIN", "ELEMENT_NODES", -1, 0), 1);
  // This entry is expected exactly when its runtime class can be found, so the check holds whether
  // or not the class is linked in.
  EXPECT_EQ(model->output_register.find_data_attr("ELEMENT_CS_DIMENSIONS", "ELEMENTS", -1, 0) >= 1,
            ZKObject::get_CRuntimeClass_ptr("ZKData_ELEMENT_CS_DIMENSIONS", 1) != nullptr);
}

// A bar beyond the faces at ±1 (here 1.2) is removed with a message and reading goes on. All five
// reinforcement arrays must lose the same entry, or later layers would get another layer's
// properties; the distinct materials 2, 3 and 4 reveal a wrong shift.
TEST_F(LayeredShellGeometryTest, ReinforcementOutsideTheSectionIsDropped) {
  ZKLayeredShellGeometry* g = read_fresh(
      "SOLID LAYER 1 MATERIAL 1 THICKNESS 2 REINFORCEMENT LAYER 1 MATERIAL 2 THICKNESS 0.01 POSITION 0.5 DIAMETER "
      "0.012 IGNORE_REF_THICKNESS LAYER 2 MATERIAL 3 THICKNESS 0.02 POSITION 1.2 DIAMETER 0 LAYER 3 MATERIAL 4 "
      "THICKNESS 0.03 POSITION -0.7 DIAMETER 0");  // extent 1.2 - (-0.7) < 2: nothing is scaled
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->number_of_rfc_layers(), 2);
  EXPECT_EQ(g->rfc_materials(1).get_ref_id(), 2);
  EXPECT_EQ(g->rfc_materials(2).get_ref_id(), 4) << "the layers after it move up";
  EXPECT_EQ(values(g->rfc_positions), (std::vector<double>{0.5, -0.7}));
  EXPECT_EQ(values(g->rfc_thicknesses), (std::vector<double>{0.01, 0.03}));
  EXPECT_EQ(values(g->rfc_diameters), (std::vector<double>{0.012, 0.0}));
  // Bit value 1 is what IGNORE_REF_THICKNESS sets; layer 1 keeps it after the removal.
  EXPECT_EQ(g->rfc_options(1), 1u);
  EXPECT_EQ(g->rfc_options(2), 0u);
  EXPECT_EQ(g->rfc_materials.GetSize(), 2);
  // The number in the message is the one from the input, before the layers move up. Both output
  // streams are searched.
  EXPECT_TRUE(has(err.str() + msg.str(), "RBar 2 out of CS in geometry id: 1, name: slab. It'll be removed."))
      << err.str() << msg.str();
}

// The reader keeps a current kind, solid until REINFORCEMENT is read, and a current layer number.
// A property word needs a layer of that number in the current kind; otherwise reading stops with
// error 501.
TEST_F(LayeredShellGeometryTest, CurrentLayerRules) {
  struct Case {
    const char* what;
    const char* items;
  };
  const Case cases[] = {
      {"POSITION for a solid layer", "SOLID LAYER 1 POSITION 0.5"},
      {"DIAMETER for a solid layer", "LAYER 1 DIAMETER 0.01"},
      {"IGNORE_REF_THICKNESS for a solid layer", "LAYER 1 IGNORE_REF_THICKNESS"},
      {"LAYER 0", "SOLID LAYER 0"},
      {"MATERIAL without a layer", "SOLID MATERIAL 1"},
      {"THICKNESS without a layer", "REINFORCEMENT THICKNESS 0.1"},
      {"SAME_AS beyond the layers", "REINFORCEMENT LAYER 1 LAYER 2 SAME_AS 3"},
      {"SAME_AS 0", "SOLID LAYER 1 SAME_AS 0"},
      {"the same depth node twice", "DETECT_DEPTH_IDS 4 4"},
      {"the same v1 node twice", "REF_V1_IDS 2 2"},
      {"a word for a thickness", "SOLID LAYER 1 THICKNESS thin"},
      {"a short depth vector", "DETECT_VECTOR 0 1"},
      {"a negative material", "SOLID LAYER 1 MATERIAL -2"},
      // The current layer number of one kind is no layer of the other.
      {"solid layer 2, then REINFORCEMENT without LAYER", "SOLID LAYER 1 LAYER 2 REINFORCEMENT MATERIAL 1"},
      {"reinforcement layer 3, then SOLID without LAYER", "SOLID LAYER 1 REINFORCEMENT LAYER 3 SOLID THICKNESS 1"},
      {"reinforcement layer 2, then SOLID SAME_AS", "SOLID LAYER 1 REINFORCEMENT LAYER 2 SOLID SAME_AS 1"},
  };
  for (const Case& c : cases) {
    const Outcome r = error_of(c.items);
    EXPECT_EQ(r.number, 501) << c.what << "\n" << r.text;
    EXPECT_TRUE(has(r.text, "Syntax error reading ZELTO input")) << c.what << "\n" << r.text;
  }
  // Switching kinds keeps the layer number where the other kind has that layer.
  ZKLayeredShellGeometry* g =
      read_fresh("SOLID LAYER 1 THICKNESS 1 LAYER 2 REINFORCEMENT LAYER 2 POSITION 0.5 SOLID THICKNESS 1 "
                 "REINFORCEMENT DIAMETER 0.02");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(values(g->solid_thicknesses), (std::vector<double>{1, 1}));
  EXPECT_EQ(values(g->rfc_diameters), (std::vector<double>{0, 0.02}));
  EXPECT_EQ(values(g->rfc_positions), (std::vector<double>{0, 0.5}));
}

TEST_F(LayeredShellGeometryTest, SameAsCopiesAllButTheDiameter) {
  // The order of words matters. DIAMETER comes before SAME_AS to show that the copy leaves it
  // alone, while POSITION comes after it and replaces the copied 0.8. The solid sum is 2 and the
  // bars extend over 0.8 + 0.01 + 0.8 + 0.005 = 1.615, so no scaling blurs the comparison.
  ZKLayeredShellGeometry* g = read_fresh(
      "SOLID LAYER 1 MATERIAL 5 THICKNESS 1 LAYER 2 SAME_AS 1 REINFORCEMENT LAYER 1 MATERIAL 6 THICKNESS 0.01 "
      "POSITION 0.8 DIAMETER 0.02 IGNORE_REF_THICKNESS LAYER 2 DIAMETER 0.01 SAME_AS 1 POSITION -0.8");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->solid_materials(2).get_ref_id(), 5);
  EXPECT_DOUBLE_EQ(g->solid_thicknesses(2), 1.0);
  EXPECT_EQ(g->rfc_materials(2).get_ref_id(), 6);
  EXPECT_DOUBLE_EQ(g->rfc_thicknesses(2), 0.01);
  EXPECT_DOUBLE_EQ(g->rfc_positions(2), -0.8);
  EXPECT_DOUBLE_EQ(g->rfc_diameters(2), 0.01) << "not copied";
  EXPECT_EQ(g->rfc_options(2), 1u);
}

// With a reference thickness, bar positions and thicknesses were given for that thickness and are
// converted to the real one, keeping the real distance to the nearer face. At 0.2 a bar at 0.8 is
// 0.2 * 0.2 / 2 = 0.02 below the face; at 0.4 it must be at 0.9, as 0.1 * 0.4 / 2 = 0.02.
TEST_F(LayeredShellGeometryTest, LayerPositionsForTheReferenceThickness) {
  // Built without the input reader, so nothing completes or scales the layers, and each parallel
  // array has to be sized by hand before it is filled.
  ZKLayeredShellGeometry g;
  g.solid_thicknesses.SetSize(1, -1);
  g.solid_thicknesses(1) = 2.0;
  g.solid_materials.SetSize(1, -1);
  // Layers 1 and 2 share position 0.8 and differ in the option bit alone, which isolates its
  // effect.
  const double p[] = {0.8, 0.8, 0.0, -0.8};
  const unsigned options[] = {0, ZK_LAYER_IGNORE_REF_THICKNESS, 0, 0};
  g.rfc_materials.SetSize(4, -1);
  g.rfc_thicknesses.SetSize(4, -1);
  g.rfc_positions.SetSize(4, -1);
  g.rfc_diameters.SetSize(4, -1);
  g.rfc_options.SetSize(4, -1);
  for (int j = 1; j <= 4; ++j) {
    g.rfc_thicknesses(j) = 0.01;
    g.rfc_positions(j) = p[j - 1];
    g.rfc_diameters(j) = 0.0;
    g.rfc_options(j) = options[j - 1];
  }
  g.ref_thickness = 0.2;
  // r = 0.2 / 0.4 = 0.5: thick 0.005; pos = 1 - (1 - 0.8) * 0.5 = 0.9, or -1 + 0.2 * 0.5 = -0.9.
  struct Case {
    const char* what;
    double x;
    // Layer numbers run through the solid layers first: with one solid layer, k = 1 is that layer
    // and k = 2 to 5 are reinforcement layers 1 to 4.
    int k;
    double pos, thick;
  };
  const Case cases[] = {
      {"solid layer", 0.4, 1, 0.0, 2.0},
      {"near the top face", 0.4, 2, 0.9, 0.005},
      {"ignores the reference", 0.4, 3, 0.8, 0.01},
      {"at the middle", 0.4, 4, 0.0, 0.005},
      {"near the bottom face", 0.4, 5, -0.9, 0.005},
      {"no real thickness", 0.0, 2, 0.8, 0.01},
  };
  for (const Case& c : cases) {
    // Neither value is an expected result, so an output that is left unwritten fails the check.
    double pos = 7.0, thick = 7.0;
    g.get_layer_thick_and_pos(c.x, c.k, pos, thick);
    EXPECT_NEAR(pos, c.pos, 1e-15) << c.what;
    EXPECT_NEAR(thick, c.thick, 1e-15) << c.what;
  }
  // Zero means that no reference thickness was given, and the stored position comes back unchanged
  // even though the real thickness is known.
  g.ref_thickness = 0.0;
  double pos = 0.0, thick = 0.0;
  g.get_layer_thick_and_pos(0.4, 2, pos, thick);
  EXPECT_DOUBLE_EQ(pos, 0.8) << "no reference thickness";
}

// Nodes 1..8 of a brick at (0..1)^3, node 9 above; one 8-node element.
const char* const kBrick =
    "TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 1 0 0 3 1 1 0 4 0 1 0 5 0 0 1 6 1 0 1 7 1 1 1 8 0 1 1 9 0 0 3\n"
    "ELEMENT GROUP 1 GEOMETRY 1 INCIDENCES NNODES 8 1 1 2 3 4 5 6 7 8\n";

// The return value tells which source gave the vector: 0 none, 1 nodes, 2 vector, 3 expressions.
// The second id of DETECT_DEPTH_IDS is the head, so 3 9 gives (0, 0, 3) - (1, 1, 0) = (-1, -1, 3).
// The vector is not normalised.
TEST_F(LayeredShellGeometryTest, DepthDirectionForAnElement) {
  struct Case {
    const char* what;
    const char* items;
    int answer;
    std::vector<double> v;
  };
  const Case cases[] = {
      {"a vector", "DETECT_VECTOR 0 0 1", 2, {0, 0, 1}},
      {"nodes: 9 - 3", "DETECT_DEPTH_IDS 3 9", 1, {-1, -1, 3}},
      {"expressions at the centre (0.5, 0.5, 0.5)", "DETECT_DEPTH_X_EQN \"x\" DETECT_DEPTH_Y_EQN \"y*4\" "
       "DETECT_DEPTH_Z_EQN \"1\"", 3, {0.5, 2, 1}},
      {"none", "SET_DEPTH_T", 0, {}},
      {"a top-node list that is not there", "TOP_NODES_SELECTION \"missing\" DETECT_VECTOR 1 0 0", 2, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    ZKLayeredShellGeometry* g = read_fresh(c.items, kBrick);
    ASSERT_NE(g, nullptr) << c.what;
    AB_UM<double, double> v;
    // Starts with a wrong size on purpose: the call must resize v to the three components, or
    // empty it when there is no direction.
    v.SetSize(5, -1);
    EXPECT_EQ(g->get_detect_depth_vector(model.get(), &model->element_groups(1).elements(1), v), c.answer) << c.what;
    EXPECT_EQ(values(v), c.v) << c.what;
  }
}

// A face is chosen when at least three of its nodes are in the list. The answer is then 4 and
// depth_detection becomes -(face + 1), the same codes that the SET_DEPTH words store: face 0 holds
// nodes 1 to 4 and gives -1, as SET_DEPTH_T does; face 4 gives -5, as SET_DEPTH_REVERSED_R does.
TEST_F(LayeredShellGeometryTest, TopNodeListGivesTheFace) {
  struct Case {
    std::vector<int> top;  // input ids in the list
    int answer, detection;
  };
  const Case cases[] = {
      {{7, 5, 6}, 4, -4},      // face 3 (8, 7, 6, 5), unsorted list
      {{1, 2, 4, 9}, 4, -1},   // face 0 (1, 2, 3, 4)
      {{2, 6, 7, 3}, 4, -5},   // faces 4 (7, 3, 2, 6) with all four
      {{1, 7}, 2, 1},          // no face with three: the vector
  };
  for (const Case& c : cases) {
    ZKLayeredShellGeometry* g = read_fresh("TOP_NODES_SELECTION \"top\" DETECT_VECTOR 0 0 1", kBrick);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->depth_detection, 1) << "the list detects the depth";
    AB_UM<int, int>* list = nullptr;
    int index = 0;
    // The selection is created after the geometry was read: the geometry stores the name, and the
    // list is looked up when the depth direction is requested.
    allocate_object_ptr(*zk_named_selections(model.get()), "top", index, list, 0);
    for (int id : c.top) list->Add(id);
    AB_UM<double, double> v;
    EXPECT_EQ(g->get_detect_depth_vector(model.get(), &model->element_groups(1).elements(1), v), c.answer);
    EXPECT_EQ(g->depth_detection, c.detection);
    // The step number records when the list was last sorted. Sorting happens in place, so the
    // shared selection itself changes its order.
    EXPECT_EQ(g->top_nodes_sorted_step, model->current_step_id) << "sorted for the current step";
    EXPECT_TRUE(std::is_sorted(list->GetData(), list->GetData() + list->GetSize()));
  }
}

TEST_F(LayeredShellGeometryTest, KeywordsAndUserDirections) {
  ZKLayeredShellGeometry* g = read_fresh(
      "REVERSE_DEPTH SET_DEPTH_REVERSED_R REF_V1_VECTOR 1 0 0 REF_THICK 0.25 INTERFACE \"joints\" REDUCE_TAU_XY "
      "REDUCE_TAU_XZ_YZ THICKNESS_EQN \"0.2+x\" DETECT_DEPTH_X_EQN \"0\" DETECT_DEPTH_Y_EQN \"0\" "
      "DETECT_DEPTH_Z_EQN \"1\"");
  ASSERT_NE(g, nullptr);
  // REVERSE_DEPTH is a flag of its own and is independent of the reversed directions in
  // depth_detection.
  EXPECT_EQ(g->reverse_depth, 1);
  // The depth expressions that follow in the input leave the code of SET_DEPTH_REVERSED_R in
  // place.
  EXPECT_EQ(g->depth_detection, -5);
  EXPECT_DOUBLE_EQ(g->ref_thickness, 0.25);
  EXPECT_STREQ(g->interface_nodes.GetString(), "joints");
  EXPECT_EQ(g->reduce_tau_xy, 1);
  EXPECT_EQ(g->reduce_tau_xz_yz, 1);
  EXPECT_STREQ(g->thickness_eqn.GetString(), "0.2+x");
  int head = -1, tail = -1;
  AB_UM<double, double>* vector = nullptr;
  CString *x = nullptr, *y = nullptr, *z = nullptr;
  // The call returns which source applies and points its arguments at the geometry's own members
  // without copying, so the pointers are valid no longer than g.
  EXPECT_EQ(g->use_user_ref_v1(head, tail, vector, x, y, z), ZKGeometry::USER_REF_V1_VECTOR);
  EXPECT_EQ(vector, &g->ref_vector);
  EXPECT_EQ(g->use_user_detect_depth(head, tail, vector, x, y, z), ZKGeometry::USER_DETECT_DEPTH_EQNS);
  EXPECT_EQ(x, &g->depth_x_eqn);
  // Each pair is an index into words and the expected code. Directions T, R and S are -1 to -3 and
  // their reversed forms -4 to -6; R reversed is covered by the input above.
  const int detections[][2] = {{0, 1}, {1, -1}, {2, -2}, {3, -3}, {4, -4}, {5, -6}};
  const char* words[] = {"DETECT_DEPTH", "SET_DEPTH_T", "SET_DEPTH_R", "SET_DEPTH_S", "SET_DEPTH_REVERSED_T",
                         "SET_DEPTH_REVERSED_S"};
  for (const auto& d : detections) EXPECT_EQ(read_fresh(words[d[0]])->depth_detection, d[1]) << words[d[0]];
  // FULL_TAU comes last and cancels the reduction set before it.
  EXPECT_EQ(read_fresh("REDUCE_TAU_XY REDUCE_TAU_XZ_YZ FULL_TAU")->reduce_tau_xz_yz, 0);
}

// The factor for a layer is the sum over the element's points of the point's weight times the
// stored value. Corrosion objects of both kinds combine as a product.
TEST_F(LayeredShellGeometryTest, ReinforcementCorrosion) {
  ZKLayeredShellGeometry g;
  // The size gives the number of reinforcement layers L, needed to find a point's entry; the
  // thickness values play no part in the expected factors.
  g.rfc_thicknesses.SetSize(2, -1);
  ZKElement e;
  RCV half(2);
  half(1) = half(2) = 0.5;
  // Layer 0 stands for no reinforcement layer and is never reduced.
  EXPECT_DOUBLE_EQ(g.reduction_factor(0, &e, &half), 1.0);
  EXPECT_DOUBLE_EQ(g.reduction_factor(2, &e, &half), 1.0) << "no corrosion objects";
  typedef AB_UM<double, double> Reals;
  // Attaches a named list to the element, one entry per point and layer. Writing at GetSize()
  // appends, so the order of firsts is the order of the entries.
  auto add = [&](const char* note, const std::vector<double>& firsts) {
    AO_UM<Reals, Reals&>* entries = nullptr;
    int index = 0;
    allocate_object_ptr(e.total_data_list(), note, index, entries, 0);
    for (double f : firsts) {
      Reals entry;
      entry.SetSize(1, -1);
      entry(1) = f;
      entries->SetAtGrowC(entries->GetSize(), entry);
    }
  };
  // Entry j + L (i - 1): point 1 layers 1, 2, then point 2 layers 1, 2.
  add("CCorrosion", {0.9, 0.8, 0.7, 0.6});
  // With L = 2, layer 2 uses entry 2 + 2 * 0 = 2 for point 1 and entry 2 + 2 * 1 = 4 for point 2.
  EXPECT_DOUBLE_EQ(g.reduction_factor(2, &e, &half), 0.7) << "0.5*0.8 + 0.5*0.6";
  EXPECT_DOUBLE_EQ(g.reduction_factor(1, &e, &half), 0.8) << "0.5*0.9 + 0.5*0.7";
  add("ClCorrosion", {0.5, 0.5, 0.5, 0.5});
  // The second list is 0.5 throughout, which halves the 0.7 found before.
  EXPECT_DOUBLE_EQ(g.reduction_factor(2, &e, &half), 0.35);
}

// Item numbers depend on the layers: the name, two items per solid layer, five per reinforcement
// layer, then the remaining ones. Here 22 + 2 * 2 + 5 * 1 = 31. Solid items are grouped by
// property, so both materials precede the first thickness.
TEST_F(LayeredShellGeometryTest, Items) {
  ZKLayeredShellGeometry* g = read_fresh(
      "SOLID LAYER 1 MATERIAL 3 THICKNESS 1 LAYER 2 MATERIAL 4 THICKNESS 1 REINFORCEMENT LAYER 1 MATERIAL 5 "
      "THICKNESS 0.01 POSITION 0.5 DIAMETER 0.02 TOP_NODES_SELECTION \"top\"");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->number_of_items(), 31) << "22 + 4 + 5";
  struct Case {
    int item;
    const char* label;
    int type;
    const char* units;
  };
  // The type codes must agree with the pointers from item_ptr(): 2 goes with a CString and 3 with
  // an int, as the casts below show. Numbers outside 1 to 31 give "Unknown" and type 0.
  const Case cases[] = {
      {1, "Name           ", 2, "None"}, {2, "Sld 1", 3, "None"},          {3, "Sld 2", 3, "None"},
      {4, "SldThick 1", 5, "m"},         {6, "Rfc 1", 3, "None"},          {7, "RfcThick 1", 5, "m"},
      {8, "RfcPos 1", 5, "m"},           {9, "RfcDiam 1", 5, "m"},         {10, "RfO 1", 3, "None"},
      {11, "TopNodesList", 2, "None"},   {12, "Rev_D", 3, "None"},         {13, "D_Det", 3, "None"},
      {14, "DHead", 3, "None"},          {17, "RTail", 3, "None"},         {18, "Ref. Thick", 5, "m"},
      {20, "RXZYZ", 3, "None"},          {21, "Interface nodes list with 6 dofs", 2, "None"},
      {22, "REF_V1_X", 5, "m"},          {25, "Ref V1_x Eqn", 2, "m"}, {28, "Thick. equation", 2, "m"},
      {31, "DDepth_z Eqn", 2, "m"},      {32, "Unknown", 0, "None"},       {0, "Unknown", 0, "None"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(g->item_label(c.item).GetString(), c.label) << c.item;
    EXPECT_EQ(g->item_type(c.item), c.type) << c.item;
    EXPECT_STREQ(g->item_units(c.item).GetString(), c.units) << c.item;
  }
  EXPECT_EQ(*static_cast<int*>(g->item_ptr(3)), 4) << "material of solid layer 2";
  EXPECT_EQ(*static_cast<int*>(g->item_ptr(13)), 1);
  EXPECT_STREQ(static_cast<CString*>(g->item_ptr(11))->GetString(), "top");
  // The items of the v1 vector are listed even when there is no vector, so a caller has to test
  // the pointer.
  EXPECT_EQ(g->item_ptr(22), nullptr) << "no v1 vector";
  EXPECT_EQ(g->item_ptr(32), nullptr);
  // Reading the same id again updates the existing geometry, so g stays valid; -1 means that no
  // error was raised.
  ASSERT_EQ(run("GEOMETRY ID 1 DETECT_VECTOR 0 0 1\n").number, -1);
  // The depth vector adds three items at 14 to 16 and moves all later ones up by three, so an item
  // number must not be kept across a change of the geometry.
  EXPECT_EQ(g->number_of_items(), 34);
  EXPECT_STREQ(g->item_label(14).GetString(), "D_Vect1");
  EXPECT_DOUBLE_EQ(*static_cast<double*>(g->item_ptr(16)), 1.0);
}

TEST_F(LayeredShellGeometryTest, ArchiveRoundTripAndOlderSchemas) {
  // Almost every property gets its own value, so a skipped or swapped field shows up. SET_DEPTH_S
  // comes last and decides depth_detection, although a vector, nodes and a top-node list precede
  // it.
  ZKLayeredShellGeometry* g = read_fresh(
      "SOLID LAYER 1 MATERIAL 3 THICKNESS 1 LAYER 2 MATERIAL 4 THICKNESS 1 REINFORCEMENT LAYER 1 MATERIAL 5 "
      "THICKNESS 0.01 POSITION 0.5 DIAMETER 0.016 IGNORE_REF_THICKNESS REVERSE_DEPTH DETECT_VECTOR 0 0 1 "
      "REF_V1_IDS 2 7 REF_V1_VECTOR 1 0 0 REF_V1_X_EQN \"a\" REF_V1_Y_EQN \"b\" REF_V1_Z_EQN \"c\" "
      "DETECT_DEPTH_IDS 7 2 DETECT_DEPTH_X_EQN \"d\" DETECT_DEPTH_Y_EQN \"e\" DETECT_DEPTH_Z_EQN \"f\" REF_THICK 0.3 "
      "INTERFACE \"i\" REDUCE_TAU_XY THICKNESS_EQN \"t\" TOP_NODES_SELECTION \"top\" SET_DEPTH_S",
      "UNITS FORCE \"N\" LENGTH \"mm\"\nTASK DIMENSION 3\n");
  ASSERT_NE(g, nullptr);
  // Any value other than -1 would do; it proves that the loaded object does not take over the
  // marker.
  g->top_nodes_sorted_step = 3;
  // Checks the copy and the loaded object alike. Many values are compared with constants and not
  // with a, so an error in reading the input would also be seen.
  auto same = [](const ZKLayeredShellGeometry& a, const ZKLayeredShellGeometry& b, const char* what) {
    EXPECT_STREQ(b.name.GetString(), "slab") << what;
    EXPECT_EQ(values(a.solid_thicknesses), values(b.solid_thicknesses)) << what;
    EXPECT_EQ(b.solid_materials(2).get_ref_id(), 4) << what;
    EXPECT_EQ(b.rfc_materials(1).get_ref_id(), 5) << what;
    EXPECT_EQ(values(a.rfc_positions), values(b.rfc_positions)) << what;
    EXPECT_EQ(values(a.rfc_thicknesses), values(b.rfc_thicknesses)) << what;
    EXPECT_EQ(values(b.rfc_diameters), (std::vector<double>{0.016})) << what;
    EXPECT_EQ(b.rfc_options(1), 1u) << what;
    EXPECT_EQ(b.reverse_depth, 1) << what;
    EXPECT_EQ(b.depth_detection, -3) << what;
    EXPECT_EQ(values(b.depth_vector), (std::vector<double>{0, 0, 1})) << what;
    EXPECT_EQ(b.ref_head_node.get_ref_id(), 7) << what;
    EXPECT_EQ(b.depth_head_node.get_ref_id(), 2) << what;
    EXPECT_STREQ(b.ref_z_eqn.GetString(), "c") << what;
    EXPECT_STREQ(b.depth_y_eqn.GetString(), "e") << what;
    EXPECT_DOUBLE_EQ(b.ref_thickness, 0.3) << what;
    EXPECT_STREQ(b.interface_nodes.GetString(), "i") << what;
    EXPECT_EQ(b.reduce_tau_xy, 1) << what;
    EXPECT_STREQ(b.thickness_eqn.GetString(), "t") << what;
    EXPECT_STREQ(b.top_nodes_selection.GetString(), "top") << what;
  };
  // The copy is made through the object's own factory function and belongs to the caller, hence
  // the unique_ptr.
  std::unique_ptr<ZKObject> copy(g->get_copy_constructor_ptr()(*g));
  same(*g, *dynamic_cast<ZKLayeredShellGeometry*>(copy.get()), "copy");
  const zk_test::Bytes bytes = stored(*g);
  // The current schema number, 16, opens the archive.
  EXPECT_EQ(zk_test::Bytes(bytes.begin(), bytes.begin() + 8), zk_test::cat({zk_test::u32(16), zk_test::u32(1)}));
  ZKLayeredShellGeometry loaded;
  load(loaded, bytes);
  same(*g, loaded, "archive");
  EXPECT_EQ(loaded.top_nodes_sorted_step, -1) << "sorted again after loading";

  // Schema 10: no diameters (0.02 m each, here 20 mm), no option bits, no v1 or depth
  // expressions, no depth nodes, no top-node list, no reverse flag.
  const zk_test::Bytes ten = older(10, *g, [&](CArchive& ar) {
    ar << g->depth_detection;
    g->depth_vector.Serialize(ar);
    g->ref_head_node.Serialize(ar);
    g->ref_tail_node.Serialize(ar);
    ar << g->ref_thickness << g->interface_nodes << g->reduce_tau_xy << g->reduce_tau_xz_yz << g->thickness_eqn;
    g->solid_materials.Serialize(ar);
    g->solid_thicknesses.Serialize(ar);
    g->rfc_materials.Serialize(ar);
    g->rfc_thicknesses.Serialize(ar);
    g->rfc_positions.Serialize(ar);
    g->ref_vector.Serialize(ar);
  });
  ZKLayeredShellGeometry old;
  // Filled with values that the old archive does not contain: loading must reset them to defaults
  // instead of leaving them from before.
  old.reverse_depth = 1;
  old.ref_x_eqn = "old";
  old.depth_head_node.set_ref_id(7, -1);
  load(old, ten);
  EXPECT_EQ(values(old.rfc_diameters), (std::vector<double>{20.0}));
  // The option array still needs one entry per layer, each 0, to stay parallel to the other
  // reinforcement arrays.
  EXPECT_EQ(old.rfc_options.GetSize(), 1);
  EXPECT_EQ(old.rfc_options(1), 0u);
  EXPECT_EQ(old.reverse_depth, 0);
  EXPECT_EQ(old.depth_detection, -3);
  EXPECT_EQ(old.ref_head_node.get_ref_id(), 7);
  EXPECT_STREQ(old.thickness_eqn.GetString(), "t");
  EXPECT_TRUE(old.ref_x_eqn.IsEmpty());
  EXPECT_EQ(static_cast<int>(old.depth_head_node), 0);
  EXPECT_TRUE(old.top_nodes_selection.IsEmpty());
  EXPECT_EQ(values(old.ref_vector), (std::vector<double>{1, 0, 0}));

  // Schema 3: depth detection and vector, then only the layers.
  const zk_test::Bytes three = older(3, *g, [&](CArchive& ar) {
    ar << g->depth_detection;
    g->depth_vector.Serialize(ar);
    g->solid_materials.Serialize(ar);
    g->solid_thicknesses.Serialize(ar);
    g->rfc_materials.Serialize(ar);
    g->rfc_thicknesses.Serialize(ar);
    g->rfc_positions.Serialize(ar);
  });
  ZKLayeredShellGeometry s3;
  // Set beforehand for the same reason: schema 3 has neither field, so both must return to 0.
  s3.ref_thickness = 9.0;
  s3.reduce_tau_xy = 1;
  load(s3, three);
  EXPECT_EQ(s3.depth_detection, -3);
  EXPECT_DOUBLE_EQ(s3.ref_thickness, 0.0);
  EXPECT_EQ(s3.reduce_tau_xy, 0);
  EXPECT_EQ(s3.number_of_solid_layers(), 2);
  EXPECT_EQ(values(s3.rfc_diameters), (std::vector<double>{20.0}));
  // Schema 0 is refused with error 303.
  EXPECT_EQ(zk_test::raised_by([&] { load(s3, older(0, *g, [](CArchive&) {})); }).number, 303);
}

}  // namespace
