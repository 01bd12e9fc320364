// Element loads read from LOAD items of a load case: body, boundary, initial strain,
// stress and gap, and external cable prestress loads, with their values, errors,
// data items, archives and the result attributes they register.
#include <cmath>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKArchiveBytes.h"
#include "StructuresTestFixture.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKExternalCable/ZKExternalCableLoads.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKOutputRegister.h"

namespace {

class ElementLoadsTest : public StructuresInputTest {
 protected:
  template <class T>
  T* load(int lc, int i) {
    if (lc < 1 || lc > model->load_cases.GetSize()) return nullptr;
    ZKLoadCase& c = model->load_cases(lc);
    if (i < 1 || i > c.loads.GetSize()) return nullptr;
    return dynamic_cast<T*>(static_cast<ZKLoad*>(c.loads(i)));
  }
  std::vector<double> values(const AB_UM<double, double>& v) {
    std::vector<double> out;
    for (int i = 1; i <= v.GetSize(); ++i) out.push_back(const_cast<AB_UM<double, double>&>(v)(i));
    return out;
  }
  bool registered(const char* name, const char* location) {
    return model->output_register.find_data_attr(name, location, -1, 0) >= 1;
  }
  std::string text_item(const ZKData& d, int item) {
    void* p = d.item_ptr(item);
    if (p == nullptr) return "<none>";
    return d.item_type(item) == 1 ? std::string(static_cast<const char*>(p))
                                  : std::string(static_cast<CString*>(p)->GetString());
  }
};

const char* const k3D =
    "TASK DIMENSION 3\nUNITS FORCE \"kN\" LENGTH \"m\" ;\n"
    "JOINT COORDINATES 1 0 0 0  2 1 0 0  3 2 0 0\n";
const char* const k2D = "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0  2 1 0  3 2 0\n";

// Value vectors of body loads: X, Y, Z fill the first three, ROT_* and DOF grow the
// vector keeping what is there.
TEST_F(ElementLoadsTest, BodyLoadValueVectors) {
  struct Case {
    const char* model;
    const char* items;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {k3D, "X 1 Y 2 Z 3 ROT_Y 5", {1, 2, 3, 0, 5}},
      {k3D, "X 1 Y 2 Z 3 DOF 6 7 DOF 4 8", {1, 2, 3, 8, 0, 7}},
      {k3D, "VALUE Z -24.5", {0, 0, -24.5}},
      {k2D, "X 1 Y 2", {1, 2}},
      {k2D, "ROT_Z 4 Z 3", {0, 0, 3, 0, 0, 4}},  // Z is there once the vector has grown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    TearDown();
    SetUp();
    ASSERT_EQ(run(std::string(c.model) + "LOAD CASE 1 LOAD BODY GROUP 1 " + c.items + "\n").number, -1);
    auto* body = load<ZKElementBodyLoad>(1, 1);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(values(body->components), c.expected);
  }
}

// Z in a plane model before any growth, a dof number outside 1 to 32 (no dof bit to
// write) and a number that cannot be read are syntax errors.
TEST_F(ElementLoadsTest, BodyLoadInputErrors) {
  struct Case {
    const char* model;
    const char* items;
  };
  const Case cases[] = {{k2D, "Z 1"},   {k3D, "DOF 0 1"}, {k3D, "DOF -2 1"},
                        {k3D, "DOF 33 1"}, {k3D, "X abc"}, {k3D, "MNODE_IDS ids"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    TearDown();
    SetUp();
    EXPECT_EQ(run(std::string(c.model) + "LOAD CASE 1 LOAD BODY GROUP 1 " + c.items + "\n").number, 501);
  }
}

// The macro-node names make the suffix; the load registers its attributes at both
// locations under the upper-cased suffixed names, and its items carry the model's units.
TEST_F(ElementLoadsTest, BodyLoadSuffixAttributesAndItems) {
  ASSERT_EQ(run(std::string(k3D) +
                "LOAD CASE 1 LOAD BODY GROUP 1 Z -2 MNODE_IDS \"ids\" MNODE_LOADS \"q\" MNODE_DOFS_MASK 4 "
                "MNODE_DIM1 2 MNODE_MAX_DISTANCE 0.1\n")
                .number,
            -1);
  auto* body = load<ZKElementBodyLoad>(1, 1);
  ASSERT_NE(body, nullptr);
  std::string suffix;
  body->body_load_suffix(suffix);
  EXPECT_EQ(suffix, "_ids_q_4");
  EXPECT_EQ(std::string(body->description().GetString()), "Current element load: _ids_q_4");
  for (const char* location : {"ELEMENT_IPS", "ELEMENT_NODES"}) {
    EXPECT_TRUE(registered("ELEM_BODY_LOAD_INCR_IDS_Q_4", location)) << location;
    EXPECT_TRUE(registered("TOTAL_ELEM_BODY_LOAD_IDS_Q_4", location)) << location;
    EXPECT_TRUE(registered("ELEM_BODY_LOAD_INCR", location)) << location;
    EXPECT_TRUE(registered("TOTAL_ELEM_BODY_LOAD", location)) << location;
  }
  // 16 base items, 6 own, 3 values.
  ASSERT_EQ(body->number_of_items(), 25);
  EXPECT_EQ(text_item(*body, 17), "Body");
  EXPECT_EQ(std::string(body->item_label(18).GetString()), "Mnode Ids selection");
  EXPECT_EQ(text_item(*body, 18), "ids");
  EXPECT_EQ(*static_cast<uint32_t*>(body->item_ptr(20)), 4u);
  EXPECT_EQ(std::string(body->item_units(21).GetString()), "m");
  EXPECT_EQ(std::string(body->item_label(25).GetString()), "Body 3");
  EXPECT_EQ(std::string(body->item_units(25).GetString()), "kN/m^3");
  EXPECT_EQ(*static_cast<double*>(body->item_ptr(25)), -2.0);

  // Archive round trip.
  ZKElementBodyLoad back;
  zk_test::load(zk_test::store(*body), back);
  EXPECT_EQ(values(back.components), values(body->components));
  EXPECT_EQ(std::string(back.mnode_ids.GetString()), "ids");
  EXPECT_EQ(back.mnode_dofs_mask, 4u);
  EXPECT_EQ(back.mnode_dim1, 2);
  EXPECT_DOUBLE_EQ(back.mnode_max_distance, 0.1);
  EXPECT_EQ(back.has_same_suffices(*body), 1);
  EXPECT_EQ(back.has_same_suffices_and_elem_coeffs(*body), 1);
}

// The initial strain: uniform and per-point rows, synonyms, the assembled values and GLOBAL.
TEST_F(ElementLoadsTest, InitialStrainRowsAndAssembly) {
  ASSERT_EQ(run(std::string(k3D) + "LOAD CASE 1 LOAD INITIAL STRAIN GROUP 1 X 1e-3 IP 2 XY 5e-4 YX 6e-4 IP 3 Z 2\n")
                .number,
            -1);
  auto* strain = load<ZKElementInitialStrainLoad>(1, 1);
  ASSERT_NE(strain, nullptr);
  EXPECT_EQ(strain->local, 1);
  EXPECT_EQ(values(strain->uniform_values), std::vector<double>({1e-3}));
  ASSERT_EQ(strain->ip_values.GetSize(), 3);
  EXPECT_EQ(strain->ip_values(1).GetSize(), 0);
  EXPECT_EQ(values(strain->ip_values(2)), std::vector<double>({0, 0, 0, 6e-4}));  // the last value wins
  AB_UM<double, double> six;
  six.SetSize(6, -1);
  const std::vector<std::vector<double>> expected = {
      {1e-3, 0, 0, 0, 0, 0}, {1e-3, 0, 0, 6e-4, 0, 0}, {1e-3, 0, 2, 0, 0, 0}, {1e-3, 0, 0, 0, 0, 0}};
  for (int ip = 1; ip <= 4; ++ip) {
    strain->assem_init_strain(six, ip);
    EXPECT_EQ(values(six), expected[ip - 1]) << ip;
  }
  // Items: the uniform part, then the row of output_ip.
  strain->output_ip = 2;
  ASSERT_EQ(strain->number_of_items(), 16 + 1 + 1 + 4);
  EXPECT_EQ(std::string(strain->item_label(18).GetString()), "Unif.X");
  EXPECT_EQ(std::string(strain->item_label(22).GetString()), "Var.XY");
  EXPECT_EQ(*static_cast<double*>(strain->item_ptr(22)), 6e-4);
  EXPECT_EQ(std::string(strain->item_units(22).GetString()), "None");
  EXPECT_EQ(text_item(*strain, 17), "Init strain");
  // add of a three-row load to a one-row load leaves three rows; multiply scales all.
  ZKElementInitialStrainLoad one;
  one.allocate_init_strain_in_IP(1, 1);
  one.ip_values(1)(1) = 1.0;
  one.add(*strain, 2.0);
  EXPECT_EQ(one.ip_values.GetSize(), 3);
  EXPECT_EQ(values(one.uniform_values), std::vector<double>({2e-3}));
  one.multiply(0.5);
  EXPECT_EQ(values(one.ip_values(3)), std::vector<double>({0, 0, 2}));
  EXPECT_TRUE(registered("ELEM_INIT_STRAIN_INCR", "ELEMENT_IPS"));
  EXPECT_TRUE(registered("ELEM_INIT_STRAIN_INCR", "ELEMENT_NODES"));
  EXPECT_TRUE(registered("TOTAL_ELEM_INIT_STRAIN", "ELEMENT_IPS"));
}

TEST_F(ElementLoadsTest, InitialStressAndGapLoads) {
  ASSERT_EQ(run(std::string(k3D) +
                "LOAD CASE 1 LOAD STRESS GROUP 1 ZX 5 GAP GROUP 1 INIT_STEP_ID 3 INIT_STEP_ID 5\n")
                .number,
            -1);
  auto* stress = load<ZKElementInitialStressLoad>(1, 1);
  ASSERT_NE(stress, nullptr);
  EXPECT_EQ(values(stress->uniform_values), std::vector<double>({0, 0, 0, 0, 0, 5}));
  EXPECT_EQ(std::string(stress->item_units(18).GetString()), "kN/m^2");
  EXPECT_EQ(std::string(stress->item_label(23).GetString()), "Unif.XZ");
  auto* gap = load<ZKElementInitialGapLoad>(1, 2);
  ASSERT_NE(gap, nullptr);
  EXPECT_EQ(gap->init_step_id.get_ref_id(), 5);
  EXPECT_EQ(gap->number_of_items(), 18);
  EXPECT_EQ(text_item(*gap, 17), "Init gap");
  EXPECT_EQ(*static_cast<int32_t*>(gap->item_ptr(18)), 5);
  EXPECT_EQ(gap->is_incremental(), 0);
  EXPECT_EQ(gap->apply_lc_multip(), 0);
}

TEST_F(ElementLoadsTest, InitialLoadErrors) {
  struct Case {
    const char* items;
    int number;
  };
  const Case cases[] = {{"STRAIN GROUP 1 GLOBAL X 1", 513}, {"STRESS GROUP 1 X", 501}, {"STRAIN GROUP 1 IP x", 501},
                        {"STRAIN GROUP 1 IP -1 X 1", 303}, {"GAP GROUP 1 INIT_STEP_ID a", 501}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    TearDown();
    SetUp();
    EXPECT_EQ(run(std::string(k3D) + "LOAD CASE 1 LOAD " + c.items + "\n").number, c.number);
  }
  ZKElementInitialStrainLoad l;
  AO_UM<ZKRhsBC, ZKRhsBC&> records;
  EXPECT_EQ(zk_test::raised_by([&] { l.assemble_rhs_bc(records); }).number, 303);
}

// The boundary type follows the dimension unless given; the sign rule of COMPATIBLE_3D
// acts on a LOCAL EDGE load of a plane model only (all loads here are LOCAL).
TEST_F(ElementLoadsTest, BoundaryTypeAndSignRule) {
  struct Case {
    const char* model;
    const char* items;
    int type;
    double x;
  };
  const Case cases[] = {
      {k3D, "X 1", 2, 1.0},
      {k2D, "X 1", 1, 1.0},
      {k2D, "SURFACE X 1", 2, 1.0},
      {k2D, "EDGE COMPATIBLE_3D X 1", 1, -1.0},
      {k2D, "COMPATIBLE_3D X 1", 1, 1.0},
      {k3D, "EDGE COMPATIBLE_3D X 1", 1, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    TearDown();
    SetUp();
    ASSERT_EQ(run(std::string(c.model) + "LOAD CASE 1 LOAD BOUNDARY GROUP 1 LOCAL NODES \"n\" " + c.items + "\n").number,
              -1);
    auto* b = load<ZKElementBoundaryLoad>(1, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->boundary_type, c.type);
    EXPECT_EQ(b->components(1), c.x);
  }
}

TEST_F(ElementLoadsTest, BoundaryLoadInputErrors) {
  for (const char* items : {"REF_V1_IDS 5 5", "MULTIPLE MAYBE", "NODES n", "PROJECTION 0 0 0", "DOF 0 1"}) {
    SCOPED_TRACE(items);
    TearDown();
    SetUp();
    EXPECT_EQ(run(std::string(k3D) + "LOAD CASE 1 LOAD BOUNDARY GROUP 1 " + items + "\n").number, 501);
  }
}

// Items, suffix, reference vector kinds and the registered attributes.
TEST_F(ElementLoadsTest, BoundaryLoadItemsAndReferenceVector) {
  ASSERT_EQ(run(std::string(k3D) +
                "LOAD CASE 1 LOAD BOUNDARY GROUP 1 NODES \"top\" EDGE_NO_DUPLICATES MERGE_STRING \"m\" Z -3 "
                "REF_V1_IDS 1 3 PROJECTION 0 0 2\n")
                .number,
            -1);
  auto* b = load<ZKElementBoundaryLoad>(1, 1);
  ASSERT_NE(b, nullptr);
  std::string suffix;
  b->boundary_load_suffix(suffix);
  EXPECT_EQ(suffix, "top_m");
  EXPECT_EQ(std::string(b->description().GetString()), "Current element load: ");
  EXPECT_TRUE(registered("ELEM_BOUNDARY_LOAD_INCR_AT_TOP_M", "ELEMENT_IPS"));
  EXPECT_TRUE(registered("TOTAL_ELEM_BOUNDARY_LOAD_AT_TOP_M", "ELEMENT_NODES"));
  ASSERT_EQ(b->number_of_items(), 16 + 19 + 3 + 3);
  EXPECT_EQ(text_item(*b, 19), "EdgeNoDupl");
  EXPECT_EQ(std::string(b->item_label(38).GetString()), "BLoad 3");
  EXPECT_EQ(std::string(b->item_units(38).GetString()), "kN/m");
  EXPECT_EQ(std::string(b->item_label(41).GetString()), "BLDir 3");
  EXPECT_EQ(*static_cast<double*>(b->item_ptr(41)), 1.0);  // normalised
  EXPECT_EQ(*static_cast<int32_t*>(b->item_ptr(28)), 3);    // head
  EXPECT_EQ(*static_cast<int32_t*>(b->item_ptr(29)), 1);    // tail
  // V1 from node 1 to node 3: (2, 0, 0).
  AB_UM<double, double> v;
  ZKElement element;
  EXPECT_EQ(b->calculate_tmp_ref_v1_vector(&element, model.get(), v), 1);
  EXPECT_EQ(values(v), std::vector<double>({2, 0, 0}));
}

// A second equal load with MERGE joins the first: read answers 0, the first load's nodes
// become its private merged list, which a third load extends.
TEST_F(ElementLoadsTest, BoundaryLoadsMerge) {
  ASSERT_EQ(run(std::string(k2D) +
                "SELECTION \"a\" LIST 1 2 ;\nSELECTION \"b\" LIST 2 3 ;\nSELECTION \"c\" LIST 3 4 ;\n"
                "LOAD CASE 1 LOAD BOUNDARY GROUP 1 NODES \"a\" Y -1 "
                "BOUNDARY GROUP 1 NODES \"b\" Y -1 MERGE BOUNDARY GROUP 1 NODES \"c\" Y -1 MERGE "
                "BOUNDARY GROUP 1 NODES \"c\" Y -2 MERGE\n")
                .number,
            -1);
  ZKLoadCase& c = model->load_cases(1);
  ASSERT_EQ(c.loads.GetSize(), 2);  // the last has other values
  auto* first = load<ZKElementBoundaryLoad>(1, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first->nodes_name.GetString()), "a&$BOUNDLMERGED$&");
  int index = 0;
  auto* merged = dynamic_cast<AB_UM<int, int>*>(
      get_object_ptr(model->constraint_heap, "a&$BOUNDLMERGED$&", index, -1, 0));
  ASSERT_NE(merged, nullptr);
  std::vector<int> ids;
  for (int i = 1; i <= merged->GetSize(); ++i) ids.push_back((*merged)(i));
  EXPECT_EQ(ids, std::vector<int>({1, 2, 3, 4}));
  // The attribute keeps the unmerged name.
  EXPECT_TRUE(registered("ELEM_BOUNDARY_LOAD_INCR_AT_A", "ELEMENT_IPS"));
}

TEST_F(ElementLoadsTest, CablePrestressInput) {
  struct Case {
    const char* items;
    double prestress;
    int ends;
  };
  const Case cases[] = {
      {"START_AND_END_NODE 1000", 1000, 3}, {"1000", 1000, 0}, {"VALUE END_NODE 500", 500, 1}, {"START_NODE 7", 7, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    TearDown();
    SetUp();
    ASSERT_EQ(run(std::string(k3D) + "LOAD CASE 1 LOAD PRESTRESSING " + c.items + "\n").number, -1);
    auto* p = load<ZKExternalCablePrestress>(1, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->prestress, c.prestress);
    EXPECT_EQ(p->ends, c.ends);
    EXPECT_EQ(p->number_of_items(), 19);
    EXPECT_EQ(std::string(p->item_units(18).GetString()), "kN/m^2");
  }
  TearDown();
  SetUp();
  EXPECT_EQ(run(std::string(k3D) + "LOAD CASE 1 LOAD PRESTRESSING END_NODE x\n").number, 501);
}

// Pairs of position and value, the direction, and VALUE_FNC, which ends the reading.
TEST_F(ElementLoadsTest, FixedPrestressInput) {
  ASSERT_EQ(run(std::string(k2D) +
                "LOAD CASE 1 LOAD FIXED_PRESTRESSING START_TO_END 0 100 1 200 "
                "FIXED_PRESTRAINING END_TO_START VALUE_FNC 3\n")
                .number,
            -1);
  auto* fixed = load<ZKExternalCableFixedPrestress>(1, 1);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(values(fixed->positions), std::vector<double>({0, 1}));
  EXPECT_EQ(values(fixed->values), std::vector<double>({100, 200}));
  EXPECT_EQ(fixed->number_of_items(), 22);
  EXPECT_EQ(std::string(fixed->item_label(21).GetString()), "Coord    2");
  EXPECT_EQ(std::string(fixed->item_label(22).GetString()), "Value    2");
  EXPECT_EQ(text_item(*fixed, 18), "S->E");
  auto* strain = load<ZKExternalCableFixedPrestrain>(1, 2);
  ASSERT_NE(strain, nullptr);
  EXPECT_EQ(strain->value_fnc_id.get_ref_id(), 3);
  EXPECT_EQ(strain->direction, 2);
  EXPECT_EQ(strain->positions.GetSize(), 0);
  EXPECT_EQ(text_item(*strain, 17), "Fixed Pre-strain");
  TearDown();
  SetUp();
  EXPECT_EQ(run(std::string(k2D) + "LOAD CASE 1 LOAD FIXED_PRESTRESSING 0 100 1\n").number, 501);
}

// The element-node attribute's kind follows its name: exact names before prefixes.
TEST(ElementNodeLoadAttribute, KindByName) {
  struct Case {
    const char* name;
    int kind;
  };
  const Case cases[] = {{"ELEM_TEMPERATURE_INCR", 1},     {"ELEM_TOTAL_TEMPERATURE", 2},  {"TOTAL_ELEM_INIT_STRESS", 6},
                        {"ELEM_BODY_LOAD_INCR_A_B", 7},   {"ELEM_BODY", 0},               {"TOTAL_ELEM_BODY_LOAD", 8},
                        {"ELEM_BOUNDARY_LOAD_INCR_AT_N", 9}, {"ELEM_HUMIDITY_INCR", 13},  {"elem_humidity_incr", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::kind_of(c.name), c.kind) << c.name;
}

}  // namespace

namespace {

// Sub-point counts are reordered so that the active directions come first.
TEST(BodyLoadMacroNodes, DimensionsReorder) {
  struct Case {
    int in[3], out[3];
  };
  const Case cases[] = {{{1, 3, 2}, {3, 2, 1}}, {{1, 1, 4}, {4, 1, 1}}, {{2, 1, 3}, {2, 3, 1}}, {{1, 1, 1}, {1, 1, 1}}};
  for (const Case& c : cases) {
    int32_t d1 = c.in[0], d2 = c.in[1], d3 = c.in[2];
    ZKElementBodyLoad::reorder_dims(d1, d2, d3);
    EXPECT_EQ(d1, c.out[0]);
    EXPECT_EQ(d2, c.out[1]);
    EXPECT_EQ(d3, c.out[2]);
  }
}

class BodyLoadMacroNodesTest : public StructuresInputTest {};

// A line cell from (4, 0) (corner xi = +1) to (0, 0) with loads 10 and 30 (mask one bit),
// three sub-points: at xi = -1, 0, 1 the positions 0, 2, 4, the intensities 30, 20, 10,
// the shares' lengths 1, 2, 1 (half-widths 1/2 of the parametric interval).
TEST_F(BodyLoadMacroNodesTest, LineCellSubPoints) {
  ASSERT_EQ(run("TASK DIMENSION 2\n").number, -1);
  ZKElementBodyLoad load;
  load.mnode_dofs_mask = 2u;
  load.mnode_dim1 = 3;
  const double corners[6] = {4, 0, 0, 0, 0, 0};
  AB_UM<double, double> loads;
  loads.SetSize(2, -1);
  loads(1) = 10.0;
  loads(2) = 30.0;
  struct Case {
    double xi, x, value;
  };
  const Case cases[] = {{-1, 0, 30 * 1.0}, {0, 2, 20 * 2.0}, {1, 4, 10 * 1.0}};
  for (const Case& c : cases) {
    double x = -1, y = -1, z = -1, w = -1;
    EXPECT_EQ(load.calculate_subpoint_data_1(1, 1, 2, c.xi, 0, 0, x, y, z, w, corners), 1);
    EXPECT_NEAR(x, c.x, 1e-12) << c.xi;
    EXPECT_NEAR(y, 0.0, 1e-12);
    AB_UM<double, double> values;
    EXPECT_EQ(load.calculate_subpoint_data_2(1, loads, 1, 2, c.xi, 0, 0, values, corners), 1);
    ASSERT_EQ(values.GetSize(), 1);
    EXPECT_NEAR(values(1), c.value, 1e-12) << c.xi;
  }
}

// The plain form applies nothing; lists of one class are error 313; an id list whose
// length is not a multiple of the cell's corners is refused with 356 before any entry
// beyond it is read.
TEST_F(BodyLoadMacroNodesTest, AssemblyChecks) {
  ASSERT_EQ(run("TASK DIMENSION 2\nSELECTION \"ids\" LIST 1 2 3 ;\nSELECTION \"more\" LIST 1 2 ;\n").number, -1);
  AB_UM<double, double>* q = nullptr;
  int index = 0;
  allocate_object_ptr(model->constraint_heap, "q", index, q, -1);
  ASSERT_NE(q, nullptr);
  q->SetSize(3, -1);
  for (int i = 1; i <= 3; ++i) (*q)(i) = 1.0;
  RCV local(4), global(4);
  ZKElement element;
  ZKElementBodyLoad plain;
  EXPECT_EQ(plain.add_element_mnode_body_load_to_rhs_bcs(nullptr, &element, local, global, 1.0, 0, 0), 0);
  ZKElementBodyLoad missing;
  missing.mnode_ids = "none";
  missing.mnode_loads = "q";
  EXPECT_EQ(missing.add_element_mnode_body_load_to_rhs_bcs(nullptr, &element, local, global, 1.0, 0, 0), 0);
  ZKElementBodyLoad same;
  same.mnode_ids = "ids";
  same.mnode_loads = "more";
  EXPECT_EQ(zk_test::raised_by([&] { same.add_element_mnode_body_load_to_rhs_bcs(nullptr, &element, local, global, 1.0,
                                                                                 0, 0); })
                .number,
            313);
  ZKElementBodyLoad odd;
  odd.mnode_ids = "ids";
  odd.mnode_loads = "q";
  odd.mnode_dofs_mask = 1u;
  odd.mnode_dim2 = 2;  // becomes (2, 1, 1): line cells of two corners, three ids
  const zk_test::Raised r =
      zk_test::raised_by([&] { odd.add_element_mnode_body_load_to_rhs_bcs(nullptr, &element, local, global, 1.0, 0, 0); });
  EXPECT_EQ(r.number, 356) << r.text;
  EXPECT_EQ(odd.mnode_dim1, 2);
  EXPECT_EQ(odd.mnode_dim2, 1);
}

// The boundary load's own assembler over a line cell of the macro nodes 2 (0, 2) and 1
// (2, 2) on the top edge of the quadrilateral [0, 2] x [0, 2] (nodes 1 (2, 2), 2 (0, 2),
// 3 (0, 0), 4 (2, 0), two dofs each): q = 5 along y (mask 2) at the three sub-points x =
// 0, 1, 2 with the shares 0.5, 1, 0.5 of the edge's length gives 2.5, 5, 2.5, so 5 at dof 2
// of nodes 1 and 2 in the element's work vector (entries 2 and 4), 10 in all. The counts
// (1, 3) are reordered to (3, 1); a second call in the same pass applies nothing more (its
// sub-points are marked in the load's map).
TEST_F(BodyLoadMacroNodesTest, BoundaryLoadAssemblerPacksTheElementDofs) {
  ASSERT_EQ(run("TASK DIMENSION 2\n"
                "MATERIAL ID 1 TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
                "ELEMENT TYPE ID 1 TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
                "GEOMETRY ID 1 TYPE \"2D\" THICKNESS 1\n"
                "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                "JOINT COORDINATES 1 2 2 2 0 2 3 0 0 4 2 0\n"
                "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
                "MACRO_JOINT COORDINATES 1 2 2 2 0 2\n"
                "SELECTION \"edge\" LIST 2 1 ;\nSELECTION_REAL \"qe\" LIST 5 5 ;\n")
                .number,
            -1)
      << err.str();
  ZKElementGroup& group = model->element_groups(1);
  ZKElementType* type = group.get_element_type(model.get());
  ASSERT_NE(type, nullptr);
  ZKElementBoundaryLoad load;
  load.mnode_ids = "edge";
  load.mnode_loads = "qe";
  load.mnode_dofs_mask = 2u;
  load.mnode_dim2 = 3;
  EXPECT_EQ(load.add_element_mnode_boundary_load_to_rhs_bcs(type, &group.elements(1), nullptr, 1.0, 0, 0), 1);
  EXPECT_EQ(load.mnode_dim1, 3);
  EXPECT_EQ(load.mnode_dim2, 1);
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
  int at = -1;
  RCVO* work = nullptr;
  ASSERT_NE(get_object_ptr(heap, "ElementLoad", at, work, -1, 0), nullptr);
  ASSERT_EQ(work->rows(), 8);
  const double expected[] = {0, 5, 0, 5, 0, 0, 0, 0};
  for (int r = 1; r <= 8; ++r) EXPECT_NEAR((*work)(r), expected[r - 1], 1e-12) << "entry " << r;
  EXPECT_EQ(load.add_element_mnode_boundary_load_to_rhs_bcs(type, &group.elements(1), nullptr, 1.0, 0, 0), 0);
}

}  // namespace

namespace {

// Relative depth and width of element nodes: layered shells by face, 3D beams by the
// corner of the section, beam bricks by the corner of their node in the full numbering.
TEST(ElementOrientation, DepthAndWidthOfNodes) {
  struct Case {
    int ideal, n, i;
    bool beam_brick;
    int shape;
    double D, W;
  };
  const Case cases[] = {
      {12, 2, 2, false, 0, 1, 0},   {12, 6, 6, false, 0, -1, 0},  {12, 17, 17, false, 0, 0, 0},
      {13, 1, 1, false, 0, 1, 1},   {13, 6, 6, false, 0, 1, -1},  {13, 11, 11, false, 0, -1, -1},
      {13, 12, 12, false, 0, -1, 1}, {13, 13, 13, false, 0, 0, 0}, {5, 17, 17, true, 0, 1, 1},
      {5, 12, 12, true, 0, 0, 0},   {5, 17, 17, false, 8, 1, 0},  {5, 17, 17, false, 4, 0, 0},
      {5, 10, 10, false, 9, -1, 0},  {5, 3, 3, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    double D = 9, W = 9;
    ZKData_ELEMENT_ORIENTATION::depth_and_width(c.ideal, c.n, c.i, c.beam_brick, c.shape, D, W);
    EXPECT_EQ(D, c.D) << c.ideal << " " << c.n;
    EXPECT_EQ(W, c.W) << c.ideal << " " << c.n;
  }
  ZKData_ELEMENT_ORIENTATION a;
  EXPECT_EQ(std::string(a.label().GetString()), "ELEMENT_ORIENTATION");
  EXPECT_EQ(std::string(a.item_label(2).GetString()), "RelatWidth");
  EXPECT_EQ(std::string(a.item_units(3).GetString()), "Unknown");
}

}  // namespace

namespace {

class CableValuesTest : public StructuresInputTest {};

// FIXED_PRESTRESSING 0 100 1 200 on a cable of length 10 from x = 0 to x = 10 in elements
// of lengths 5, 4 and 1: the centres at 2.5, 7 and 9.5 get 100 + 100 s / 10 = 125, 170
// and 195; the running length ends at 10.
TEST_F(CableValuesTest, FixedPrestressAtElementCentres) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0  2 5 0  3 9 0  4 10 0\n").number, -1);
  model->element_groups.SetSize(1, -1);
  ZKElementGroup& group = model->element_groups(1);
  group.elements.SetSize(3, -1);
  for (int e = 1; e <= 3; ++e) {
    group.elements(e).incidences.SetSize(2, -1);
    group.elements(e).incidences(1).attach_id(e);
    group.elements(e).incidences(2).attach_id(e + 1);
  }
  EXPECT_DOUBLE_EQ(ZKExternalCableFixedLoad::cable_length(1, 0, model.get()), 10.0);
  EXPECT_DOUBLE_EQ(ZKExternalCableFixedLoad::cable_length(1, 2, model.get()), 4.0);
  ZKExternalCableFixedPrestress load;
  const double pairs[2][2] = {{0, 100}, {1, 200}};
  for (const auto& pair : pairs) {
    load.positions.GetAtGrowF(load.positions.GetSize() + 1) = pair[0];
    load.values.GetAtGrowF(load.values.GetSize() + 1) = pair[1];
  }
  double s = 0.0;
  const double expected[3] = {125.0, 170.0, 195.0};
  for (int e = 1; e <= 3; ++e)
    EXPECT_NEAR(load.calculate_prestress_value(1, e, model.get(), 10.0, s), expected[e - 1], 1e-9) << e;
  EXPECT_DOUBLE_EQ(s, 10.0);
}

}  // namespace
