// The isoparametric element types of the basic 2D library: what each registered name
// creates, the archive of the remembered scratch positions, the smoothing of
// integration-point values onto the element's nodes and of nodal values onto its
// integration points, and an integration-point item read from the element states after
// a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKArchiveBytes.h"
#include "ZKElements/ZKIsoElements_2D.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Registered names and what the instance arguments make of them: interpolation K,
// shape, nodes, GAMMA_COEFF (1.5 for quadrilaterals), no category bit for plane
// elements and trusses with corner nodes only, two dofs (key 3) per node, three stress
// components of the plane idealisation and one of the truss.
TEST(IsoElement2D, RegisteredNamesCreateTheirInstances) {
  struct Case {
    const char* name;
    unsigned interpolation;
    int shape, nodes, points;
    double gamma_coeff;
    int ideal, tau;
  };
  const Case cases[] = {{"ZKIsoQuad4_2D", 3, 3, 4, 4, 1.5, 1, 3},
                        {"ZKIsoTriangle3_2D", 2, 2, 3, 1, 1.0, 1, 3},
                        {"ZKIsoTruss2_2D", 1, 1, 2, 1, 1.0, 6, 1}};
  for (const Case& c : cases) {
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKElementType::GetThisClass(), 0));
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(type->GetRuntimeClass()->m_wSchema, 2u) << c.name;
    EXPECT_EQ(type->GetRuntimeClass()->m_pfnGetBaseClass(), ZKElementType::GetThisClass()) << c.name;
    EXPECT_EQ(type->get_elem_space_interpolation_type(), c.interpolation) << c.name;
    EXPECT_EQ(type->element_shape, c.shape) << c.name;
    EXPECT_EQ(type->number_of_nodes, c.nodes) << c.name;
    EXPECT_EQ(type->get_element_ideal_type(), c.ideal) << c.name;
    EXPECT_EQ(type->get_local_tau_dim(), c.tau) << c.name;
    EXPECT_EQ(type->element_flags, 0) << c.name;
    EXPECT_DOUBLE_EQ(type->gamma_coeff, c.gamma_coeff) << c.name;
    ASSERT_EQ(type->node_dofs.GetSize(), c.nodes) << c.name;
    for (int k = 1; k <= c.nodes; ++k) {
      EXPECT_EQ(type->node_dofs(k), 3u) << c.name;
      EXPECT_EQ(type->node_local_dofs(k), 3u) << c.name;
    }
    // The full decorated type gives the corner rule: 2 x 2 Gauss points, one point for
    // the triangle and the two-node truss.
    type->preset_finite_element((1u << c.nodes) - 1u);
    EXPECT_EQ(type->number_of_integ_points, c.points) << c.name;
    EXPECT_EQ(type->get_decorated_type(nullptr), (1u << c.nodes) - 1u) << c.name;
  }
}

TEST(IsoElement2D, ArchiveAndCopyKeepTheScratchPositions) {
  ZKIsoQuad4_2D src;
  for (int i = 0; i < zk_iso::SLOT_COUNT; ++i) src.scratch_slots[i] = 2 * i + 3;
  src.linearity = ZK_ELTYPE_LINEAR;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { src.Serialize(ar); });
  ZKIsoQuad4_2D loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  for (int i = 0; i < zk_iso::SLOT_COUNT; ++i) EXPECT_EQ(loaded.scratch_slots[i], 2 * i + 3) << i;
  EXPECT_EQ(loaded.linearity, ZK_ELTYPE_LINEAR);
  EXPECT_EQ(loaded.get_decorated_type(nullptr), 0xFu);
  // "MatStiff" (member 19) is the 14th position of the record, after "SubVectorG".
  const size_t tail = 29 * 4;
  ASSERT_GE(bytes.size(), tail);
  auto at = [&](int position) {
    const size_t o = bytes.size() - tail + 4 * static_cast<size_t>(position - 1);
    return bytes[o] | bytes[o + 1] << 8 | bytes[o + 2] << 16 | bytes[o + 3] << 24;
  };
  EXPECT_EQ(at(13), src.scratch_slots[zk_iso::SUB_VECTOR_G]);
  EXPECT_EQ(at(14), src.scratch_slots[zk_iso::MAT_STIFF]);
  EXPECT_EQ(at(15), src.scratch_slots[zk_iso::EPS_VECTOR]);
  EXPECT_EQ(at(29), src.scratch_slots[zk_iso::ELEMENT_LOAD]);
  std::unique_ptr<ZKObject> copy(src.get_copy_constructor_ptr()(src));
  auto* quad = dynamic_cast<ZKIsoQuad4_2D*>(copy.get());
  ASSERT_NE(quad, nullptr);
  for (int i = 0; i < zk_iso::SLOT_COUNT; ++i) EXPECT_EQ(quad->scratch_slots[i], src.scratch_slots[i]) << i;
}

// The springs: ZKSpring_2D a class of the truss with one node, ZKSpring_ASym a class of
// its own derived from it.
TEST(IsoElement2D, SpringsAreOneNodeTrusses) {
  struct Case {
    const char* name;
    const char* base;
  };
  for (const Case& c : {Case{"ZKSpring_2D", "ZKIsoTruss2_2D"}, Case{"ZKSpring_ASym", "ZKSpring_2D"}}) {
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKElementType::GetThisClass(), 0));
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(type->GetRuntimeClass()->m_wSchema, 1u) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_pfnGetBaseClass()->m_lpszClassName, c.base);
    EXPECT_EQ(type->number_of_nodes, 1) << c.name;
    EXPECT_EQ(type->is_spring(), 1) << c.name;
    EXPECT_EQ(type->get_element_ideal_type(), 6) << c.name;
    type->preset_finite_element(1u);  // any mask: nodes 1 and 2 of the line
    EXPECT_EQ(type->get_decorated_type(nullptr), 3u) << c.name;
    EXPECT_EQ(type->number_of_integ_points, 1) << c.name;
    ASSERT_EQ(type->node_dofs.GetSize(), 2) << c.name;
  }
}

// A version-1 record ends after 26 positions: the last three load as -1.
TEST(IsoElement2D, VersionOneRecordLeavesTheLastThreePositionsUnset) {
  ZKIsoQuad4_2D src;
  for (int i = 0; i < zk_iso::SLOT_COUNT; ++i) src.scratch_slots[i] = i + 1;
  zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { src.Serialize(ar); });
  const zk_test::Bytes schema = zk_test::u32(1);
  std::copy(schema.begin(), schema.end(), bytes.begin());
  bytes.resize(bytes.size() - 3 * 4);
  ZKIsoQuad4_2D loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  for (int i = 0; i < zk_iso::SLOT_COUNT; ++i) {
    const bool unset = i == zk_iso::DEFORMATION_GRADIENT || i == zk_iso::LOCAL_ELEM_LOAD || i == zk_iso::ELEMENT_LOAD;
    EXPECT_EQ(loaded.scratch_slots[i], unset ? -1 : i + 1) << i;
  }
}

// An integration-point attribute of the test: one real item, the field f(x, y) at the
// point's coordinates; a node attribute that records what smoothing writes.
class FieldAtPoints : public ZKDataAttr {
 public:
  std::vector<std::array<double, 2>> points;  // by integration point
  double (*field)(double, double) = nullptr;
  mutable double value = 0.0;
  unsigned int set_location(AB_UM<int, int>& ids, unsigned int& depth) override {
    depth = 3;
    const int p = ids(3);
    if (p < 1 || p > static_cast<int>(points.size())) return 0;
    value = field(points[p - 1][0], points[p - 1][1]);
    return 2;
  }
  int number_of_items() const override { return 1; }
  int item_type(int) const override { return 5; }
  void* item_ptr(int) const override { return &value; }
};

class NodeValues : public ZKDataAttr {
 public:
  mutable std::vector<double> values = std::vector<double>(8, 0.0);
  int node = 0;
  unsigned int set_location(AB_UM<int, int>& ids, unsigned int& depth) override {
    depth = 3;
    node = ids(3);
    return 2;
  }
  int number_of_items() const override { return 1; }
  int item_type(int) const override { return 5; }
  void* item_ptr(int) const override { return &values[static_cast<size_t>(node)]; }
};

class IsoModelTest : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  zk_test::Raised run(const std::string& text) {
    input.set(text);
    return zk_test::raised_by([&] { model->process_zelto_format(); });
  }
  // Set-up of group 1 for a request on the calling thread.
  ZKElementType* set_up(unsigned request) {
    ZKElementGroup& group = model->element_groups(1);
    ZKElementType* type = group.get_element_type(model.get());
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    ZKElementGroup::set_ZKElementGroup();
    type->set_finite_element(&group, request, 1);
    return type;
  }
  zk_test::TextInput input;
};

// A distorted quadrilateral.
const double kNodes[4][2] = {{0.0, 0.0}, {2.0, 0.2}, {2.3, 1.9}, {-0.1, 1.5}};

std::string quad_model() {
  std::string text = "TASK DIMENSION 2\nJOINT COORDINATES";
  for (int k = 0; k < 4; ++k)
    text += " " + std::to_string(k + 1) + " " + std::to_string(kNodes[k][0]) + " " + std::to_string(kNodes[k][1]);
  return text +
         "\nELEMENT TYPE ID 1 TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
         "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 4 1 1 2 3 4\n";
}

double linear_field(double x, double y) { return 1.0 + 2.0 * x - 3.0 * y; }
double constant_field(double, double) { return 4.5; }

// The integration-point coordinates (request 64) are the shape-function means of the
// nodes; fitted with the shape functions (VARIATIONAL), a linear field comes back
// exactly at the nodes; with LINEAR a constant field does.
TEST_F(IsoModelTest, LinearFieldComesBackExactlyAtTheNodes) {
  ASSERT_TRUE(run(quad_model()).number < 0) << run(quad_model()).text;
  ZKElementGroup& group = model->element_groups(1);
  ZKElement& element = group.elements(1);
  const zk_test::Raised computed = zk_test::raised_by([&] { set_up(64)->calculate_element(&group, &element, nullptr, 64); });
  ASSERT_LT(computed.number, 0) << computed.number << ": " << computed.text;
  RMO* ip = nullptr;
  int at = -1;
  get_object_ptr(element.internal_data_list(), "IP_COORDS", at, ip, -1, 0);
  ASSERT_NE(ip, nullptr);
  ASSERT_EQ(ip->columns(), 4);
  // Gauss point 1 at (-1/√3, -1/√3): the bilinear map of the nodes there.
  const double g = 1.0 / std::sqrt(3.0);
  const double h1 = 0.25 * (1 + g) * (1 + g), h2 = 0.25 * (1 - g) * (1 + g), h3 = 0.25 * (1 - g) * (1 - g);
  const double x1 = h1 * kNodes[0][0] + h2 * (kNodes[1][0] + kNodes[3][0]) + h3 * kNodes[2][0];
  EXPECT_NEAR((*ip)(1, 1), x1, 1e-12);

  struct Case {
    const char* name;
    int option;
    double (*field)(double, double);
  };
  const Case cases[] = {{"variational, linear field", 0, linear_field}, {"linear, constant field", 1, constant_field}};
  for (const Case& c : cases) {
    FieldAtPoints at_points;
    at_points.field = c.field;
    for (int i = 1; i <= 4; ++i) at_points.points.push_back({(*ip)(1, i), (*ip)(2, i)});
    NodeValues at_nodes;
    element.set_stress_recovery_flag(c.option);
    const zk_test::Raised smoothed =
        zk_test::raised_by([&] { set_up(128)->calculate_element_smooth(1, 1, &at_points, &at_nodes); });
    ASSERT_LT(smoothed.number, 0) << c.name << ": " << smoothed.number << ": " << smoothed.text;
    for (int k = 1; k <= 4; ++k)
      EXPECT_NEAR(at_nodes.values[static_cast<size_t>(k)], c.field(kNodes[k - 1][0], kNodes[k - 1][1]), 1e-12)
          << c.name << ", node " << k;
    // The element's area: the quadrilateral's by the shoelace formula.
    double area = 0.0;
    for (int k = 0; k < 4; ++k)
      area += kNodes[k][0] * kNodes[(k + 1) % 4][1] - kNodes[(k + 1) % 4][0] * kNodes[k][1];
    EXPECT_NEAR(element.volume(), 0.5 * area, 1e-12) << c.name;
  }
}

// A body load per unit volume (0, -2) on a rectangle 2 x 1 of thickness 0.5 and on a
// triangle of area 1 (same thickness): the consistent nodal loads are γ t ∫ h_a dA, a
// quarter of γ t A = -2 at each corner of the rectangle and a third of γ t A = -1 at
// each corner of the triangle.
TEST_F(IsoModelTest, BodyLoadGivesTheConsistentNodalLoads) {
  struct Case {
    const char* type;
    int nodes;
    const char* coords;
    double share;
  };
  const Case cases[] = {{"ZKIsoQuad<xxxx>", 4, "1 0 0  2 2 0  3 2 1  4 0 1", -0.5},
                        {"ZKIsoTriangle<xxx>", 3, "1 0 0  2 2 0  3 0 1", -1.0 / 3.0}};
  for (const Case& c : cases) {
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    std::string incidences = "1";
    for (int k = 1; k <= c.nodes; ++k) incidences += " " + std::to_string(k);
    const zk_test::Raised read = run(std::string("TASK DIMENSION 2\nJOINT COORDINATES ") + c.coords +
                                     "\nGEOMETRY ID 1 TYPE \"2D\" THICKNESS 0.5\n"
                                     "ELEMENT TYPE ID 1 TYPE \"" + c.type + "\" LINEAR\n"
                                     "ELEMENT GROUP 1 TYPE 1 GEOMETRY 1 INCIDENCES NNODES " +
                                     std::to_string(c.nodes) + " " + incidences + "\n");
    ASSERT_LT(read.number, 0) << c.type << ": " << read.text;
    ZKElement& e = model->element_groups(1).elements(1);
    ZKElementBodyLoad* load = nullptr;
    int at = -1;
    allocate_object_ptr(e.data_list(), "gravity", at, load, -1);
    load->components.SetSize(2, -1);
    load->components(1) = 0.0, load->components(2) = -2.0;
    model->global_external_loads.SetSize(model->nodes.GetSize(), -1);
    for (int n = 1; n <= model->nodes.GetSize(); ++n) {
      model->global_external_loads(n).resize(2);
      model->global_external_loads(n).zero();
    }
    const zk_test::Raised r = zk_test::raised_by([&] {
      ZKElementGroup& group = model->element_groups(1);
      set_up(0x200)->add_element_load_to_rhs_bcs(0, &group, &e, nullptr, 1.0, 0, 1, 0, 0);
    });
    ASSERT_LT(r.number, 0) << c.type << ": " << r.text;
    for (int n = 1; n <= c.nodes; ++n) {
      EXPECT_NEAR(model->global_external_loads(n)(1), 0.0, 1e-12) << c.type << " node " << n;
      EXPECT_NEAR(model->global_external_loads(n)(2), c.share, 1e-12) << c.type << " node " << n;
    }
  }
}

// The objects a set-up makes in the thread's heap: request 64 only the derivative
// part's, 128 only the five needed by every request, 2 the stiffness objects too.
TEST_F(IsoModelTest, SetUpMakesTheObjectsTheRequestNeeds) {
  ASSERT_LT(run(quad_model()).number, 0);
  struct Case {
    unsigned request;
    bool coords, stiffness, forces;
  };
  const Case cases[] = {{64, false, false, false}, {128, true, false, false}, {2, true, true, false},
                        {1, true, false, true}};
  for (const Case& c : cases) {
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
    heap.RemoveAll();
    set_up(c.request);
    auto has = [&](const char* name) { return heap.FindNoteF(name, 0, 0, 0, 0) >= 1; };
    EXPECT_TRUE(has("hValue")) << c.request;
    EXPECT_TRUE(has("dh/dxValue")) << c.request;
    for (const char* name : {"ElementCoords", "CoordsTransf", "DofsTransf", "NodalVector", "ElemDispls"})
      EXPECT_EQ(has(name), c.coords) << c.request << " " << name;
    for (const char* name : {"LocalElemStiff", "MatStiff", "b_lMatrix", "SubMatrixLL"})
      EXPECT_EQ(has(name), c.stiffness || (c.forces && std::string(name) != "LocalElemStiff" &&
                                           std::string(name) != "SubMatrixLL"))
          << c.request << " " << name;
    EXPECT_EQ(has("LocalElemForces"), c.forces) << c.request;
    EXPECT_FALSE(has("ElementLoad")) << c.request;
  }
}

// A quadrilateral numbered clockwise has a negative Jacobian: ZKFEModelExc 311 names
// the element; with IGNORE_NEGATIVE_JACOBIAN the integration goes on and the element's
// volume is the negative area.
TEST_F(IsoModelTest, NegativeJacobianRaises311UnlessIgnored) {
  ASSERT_LT(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0  2 0 1  3 2 1  4 2 0\n"
                "MATERIAL ID 1 TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
                "ELEMENT TYPE ID 1 TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
                "ELEMENT GROUP 1 TYPE 1 MATERIAL 1 INCIDENCES NNODES 4 1 1 2 3 4\n")
                .number,
            0);
  ZKElementGroup& group = model->element_groups(1);
  ZKElement& element = group.elements(1);
  // The integration-point coordinates alone need no Jacobian.
  const zk_test::Raised raised = zk_test::raised_by([&] { set_up(64)->calculate_element(&group, &element, nullptr, 64); });
  ASSERT_LT(raised.number, 0) << raised.text;
  ZKElementType* type = group.get_element_type(model.get());
  auto compute = [&] {
    return zk_test::raised_by([&] {
      ZKElementGroup::prepare_threads_group_tmp_heaps(1);
      ZKElementGroup::set_ZKElementGroup();
      type->set_finite_element(&group, 0x8, 1);
      type->calculate_element(&group, &element, nullptr, 0x8);
    });
  };
  const zk_test::Raised r = compute();
  EXPECT_EQ(r.number, 311) << r.text;
  EXPECT_NE(r.text.find("Negative or zero value of element Jacobian"), std::string::npos) << r.text;
  type->processing_flags |= ZK_IGNORE_NEGATIVE_JACOBIAN;
  const zk_test::Raised ignored = compute();
  EXPECT_LT(ignored.number, 0) << ignored.text;
  EXPECT_NEAR(element.volume(), -2.0, 1e-12);
}

// The integration-point item "STRESS" of the elastic material over two groups of one
// quadrilateral each after a step: the first group is built at time 5 and so inactive
// at the step's time 1; the second group's element has a state of four points.
TEST_F(IsoModelTest, IntegrationPointDataComeFromTheElementState) {
  std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 TYPE \"2D\" THICKNESS 1\n"
      "JOINT COORDINATES 1 0 0  2 1 0  3 1 1  4 0 1  5 2 0  6 2 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1 CONSTRUCT_TIME_DEPEND_ACTIVE GROUP_CONSTRUCT_TIME 5\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
      "ELEMENT GROUP ID 2 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "ELEMENT INCIDENCES NNODES 4 2 2 5 6 3\n"
      "LOAD CASE 1\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 6; ++n)
    text += " NODE " + std::to_string(n) + " DOF 1 VALUE 0 NODE " + std::to_string(n) + " DOF 2 VALUE 0";
  text += "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  const zk_test::Raised r = run(text);
  ASSERT_LT(r.number, 0) << r.text;
  FE_Model_Ptr.set(model.get());
  const int id = model->output_register.find_data_attr("STRESS", "ELEMENT_IPS", -1, 0);
  ASSERT_GE(id, 1);
  auto* stress = dynamic_cast<ZKElemIntPointDataAttr*>(model->output_register.data_attr(id));
  ASSERT_NE(stress, nullptr);
  ZKElemIntPointDataAttr missing("NO_SUCH_ITEM", ZKDataAttr::NO_IDENTIFICATION, ZKDataAttr::NO_POST_PROCESSING, 0,
                                 0);
  struct Case {
    ZKElemIntPointDataAttr* attr;
    std::vector<int> at;
    unsigned int status, depth;
    bool data;
  };
  const std::vector<Case> cases = {
      {stress, {1, 1, 2}, 1, 1, false},   // inactive group
      {stress, {2, 1, 2}, 2, 3, true},
      {stress, {2, 1, 4}, 2, 3, true},    // the last point
      {stress, {2, 1, 5}, 0, 3, false},   // beyond the state's points
      {stress, {2, 2, 1}, 0, 2, false},   // no such element
      {stress, {3, 1, 1}, 0, 1, false},   // no such group
      {&missing, {2, 1, 2}, 1, 3, false}, // the state has no such data
  };
  for (const Case& c : cases) {
    AB_UM<int, int> at;
    for (int k : c.at) at.Add(k);
    unsigned int status = 9, depth = 0;
    ZKObject* data = c.attr->access_data(at, status, depth);
    const std::string where = std::to_string(c.at[0]) + "," + std::to_string(c.at[1]) + "," + std::to_string(c.at[2]);
    EXPECT_EQ(status, c.status) << where;
    EXPECT_EQ(depth, c.depth) << where;
    EXPECT_EQ(data != nullptr, c.data) << where;
  }
}

// The reference coordinates of the nodes of a unit square, mapped to its 2 x 2 Gauss
// points: every point lies at (1/2 +- 1/(2 sqrt 3), 1/2 +- 1/(2 sqrt 3)), each
// combination once.
TEST_F(IsoModelTest, NodalValuesMappedToTheIntegrationPoints) {
  ASSERT_LT(run("TASK DIMENSION 2\n"
                "MATERIAL ID 1 TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
                "ELEMENT TYPE ID 1 TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
                "GEOMETRY ID 1 TYPE \"2D\" THICKNESS 1\n"
                "JOINT COORDINATES 1 0 0  2 1 0  3 1 1  4 0 1\n"
                "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n")
                .number,
            0);
  FE_Model_Ptr.set(model.get());
  const int id = model->output_register.find_data_attr("REFERENCE_NODAL_COORDINATES", "NODES", -1, 0);
  ASSERT_GE(id, 1);
  auto* coords = dynamic_cast<ZKNodalDataAttr*>(model->output_register.data_attr(id));
  ASSERT_NE(coords, nullptr);
  AB_UM<int, int> at;
  at.Add(1);
  at.Add(1);
  RM nodal, ips;
  EXPECT_EQ(coords->calculate_IP_values_from_nodes(at, nodal, ips), 1);
  EXPECT_EQ(at.GetSize(), 2);
  EXPECT_EQ(at(1), 1);
  ASSERT_EQ(nodal.rows(), 2);
  ASSERT_EQ(nodal.columns(), 4);
  const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(nodal(j, k), corners[k - 1][j - 1]) << j << "," << k;
  ASSERT_EQ(ips.rows(), 2);
  ASSERT_EQ(ips.columns(), 4);
  const double lo = 0.5 - 0.5 / std::sqrt(3.0), hi = 0.5 + 0.5 / std::sqrt(3.0);
  int seen[2][2] = {{0, 0}, {0, 0}};
  for (int i = 1; i <= 4; ++i) {
    int side[2] = {-1, -1};
    for (int j = 1; j <= 2; ++j) {
      if (std::fabs(ips(j, i) - lo) < 1e-12) side[j - 1] = 0;
      if (std::fabs(ips(j, i) - hi) < 1e-12) side[j - 1] = 1;
    }
    ASSERT_TRUE(side[0] >= 0 && side[1] >= 0) << "point " << i << ": " << ips(1, i) << ", " << ips(2, i);
    ++seen[side[0]][side[1]];
  }
  for (auto& row : seen)
    for (int n : row) EXPECT_EQ(n, 1);
}

}  // namespace
