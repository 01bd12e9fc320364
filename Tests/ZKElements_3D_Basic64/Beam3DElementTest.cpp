// The 3D beam element: its local matrices against the closed-form frame matrices, its
// section constants and errors in a model built from an input text, and the reduction
// of its end forces with a scripted section material.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKArchiveBytes.h"
#include "ZKElements/ZKBeam_3D.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKGroupTmpHeapHold.h"
#include "ZKHeapListChange.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// A beam section material of the tests: E, MU and RHO from the input, and section checks
// that answer the status words and ultimate shears of a script, call by call.
class ZKTestBeamSectionMaterial : public ZKBeamBaseMaterial {
  ZK_DECLARE_OBJECT(ZKTestBeamSectionMaterial, ZKBeamBaseMaterial)

 public:
  struct Answer {
    unsigned status;
    double ultimate_shear;
  };
  std::vector<Answer> script;
  int checks = 0, drift_checks = 0;
  double young = 0.0, poisson = 0.0, density = 0.0;  // its own, whatever the base keeps

  ZKTestBeamSectionMaterial() = default;
  ZKTestBeamSectionMaterial(const ZKTestBeamSectionMaterial&) = default;
  ZKTestBeamSectionMaterial& operator=(const ZKTestBeamSectionMaterial&) = default;

  int read() override {
    int count = 0;
    for (;;) {
      CString name;
      zkinp >> name;
      if (zkinp.fail()) {
        zkinp.clear();
        break;
      }
      if (name == "E") {
        zkinp >> young;
      } else if (name == "MU") {
        zkinp >> poisson;
      } else if (name == "RHO") {
        zkinp >> density;
      } else {
        zkinp.putback(name + " ");
        break;
      }
      ++count;
    }
    return count;
  }
  void write() const override {}
  void register_output_data(const CString&) const override {}
  double get_young_modulus(ZKMaterPoint&) const override { return young; }
  double get_mu(ZKMaterPoint&) const override { return poisson; }
  double get_weight_density(ZKMaterPoint&) const override { return density; }

  // Instead of the script: the x-z plane's shear resistance of each end from the end's
  // moment, as the compressed length of a masonry section gives it; end 2 is checked
  // first, as the section check does, and each end's shear is cut on its own.
  std::function<double(double)> end_shear_resistance;

  unsigned int check_beam_M_N_T(ZKElement*, double, ZKBeamGeometry*, RCVO* F, RCVO&, RCVO&, ZKBeam_3DElemNLParams*,
                                ZKBeam_3DElementData* ultimate, RCV&) override {
    if (end_shear_resistance) return check_each_end(*F, *ultimate);
    const bool scripted = checks < static_cast<int>(script.size());
    const Answer a = scripted ? script[static_cast<size_t>(checks)] : Answer{0, 0.0};
    ++checks;
    for (int c = 2; c <= 3; ++c) ultimate->end_1(c) = ultimate->end_2(c) = ultimate->mid_section(c) = a.ultimate_shear;
    // As the section check does, a shear above the ultimate shear is cut to it.
    if (scripted && cut_shears)
      for (int j : {2, 3, 8, 9})
        if (std::fabs((*F)(j)) > a.ultimate_shear) (*F)(j) = std::copysign(a.ultimate_shear, (*F)(j));
    return a.status;
  }
  bool cut_shears = false;
  unsigned check_each_end(RCVO& F, ZKBeam_3DElementData& ultimate) {
    ++checks;
    constexpr double kAmple = 1e6;
    for (int c = 2; c <= 3; ++c) ultimate.end_1(c) = ultimate.end_2(c) = ultimate.mid_section(c) = kAmple;
    unsigned status = 0;
    const struct {
      int shear, moment;
      unsigned bit;
      RCV& ultimate;
    } ends[2] = {{9, 11, 1u << 8, ultimate.end_2}, {3, 5, 1u << 2, ultimate.end_1}};
    for (const auto& end : ends) {
      const double Vu = end_shear_resistance(std::fabs(F(end.moment)));
      end.ultimate(3) = Vu;
      if (std::fabs(F(end.shear)) > Vu) {
        F(end.shear) = std::copysign(Vu, F(end.shear));
        status |= end.bit;
      }
    }
    return status;
  }
  // The total displacements the last drift check was given.
  RCV drift_totals;
  unsigned int check_flexural_and_shear_element_drift_limits(RCVO& totals, RCVO&, double, ZKBeamGeometry*, RCVO*,
                                                             ZKBeam_3DElementData*, unsigned int,
                                                             unsigned int) override {
    ++drift_checks;
    drift_totals = totals;
    return 0;
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestBeamSectionMaterial, ZKBeamBaseMaterial, 1)

// A material that is not a beam section material.
class ZKTestPlainMaterial : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZKTestPlainMaterial, ZKMaterial)

 public:
  ZKTestPlainMaterial() = default;
  ZKTestPlainMaterial(const ZKTestPlainMaterial&) = default;
  int read() override { return 0; }
  void write() const override {}
  void register_output_data(const CString&) const override {}
  double get_young_modulus(ZKMaterPoint&) const override { return 30000.0; }
};
ZK_IMPLEMENT_OBJECT(ZKTestPlainMaterial, ZKMaterial, 1)

namespace {

constexpr double kTol = 1e-9;

// Nothing raised; the text of what was.
::testing::AssertionResult ok(const zk_test::Raised& r) {
  if (r.number < 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "raised " << r.number << ": " << r.text;
}

void expect_matrix_near(const RM& K, const double (*expected)[12], double scale, const std::string& what) {
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j)
      EXPECT_NEAR(K(i, j), expected[i - 1][j - 1], kTol * scale) << what << " K(" << i << "," << j << ")";
}

// The Euler-Bernoulli (Φ = 0) or Timoshenko space-frame matrix with the shear
// parameters Φy = 12 E Iz / (κz G A L²) (x-y plane) and Φz = 12 E Iy / (κy G A L²).
void frame_matrix(double E, double G, double A, double Iy, double Iz, double J, double L, double phi_y, double phi_z,
                  double (*K)[12]) {
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) K[i][j] = 0.0;
  auto set = [&](int i, int j, double v) { K[i - 1][j - 1] = K[j - 1][i - 1] = v; };
  set(1, 1, E * A / L), set(7, 7, E * A / L), set(1, 7, -E * A / L);
  set(4, 4, G * J / L), set(10, 10, G * J / L), set(4, 10, -G * J / L);
  const double cz = E * Iz / (1.0 + phi_y), cy = E * Iy / (1.0 + phi_z);
  // x-y plane: v (2, 8), θz (6, 12)
  set(2, 2, 12 * cz / (L * L * L)), set(8, 8, 12 * cz / (L * L * L)), set(2, 8, -12 * cz / (L * L * L));
  set(2, 6, 6 * cz / (L * L)), set(2, 12, 6 * cz / (L * L)), set(6, 8, -6 * cz / (L * L)), set(8, 12, -6 * cz / (L * L));
  set(6, 6, (4 + phi_y) * cz / L), set(12, 12, (4 + phi_y) * cz / L), set(6, 12, (2 - phi_y) * cz / L);
  // x-z plane: w (3, 9), θy (5, 11)
  set(3, 3, 12 * cy / (L * L * L)), set(9, 9, 12 * cy / (L * L * L)), set(3, 9, -12 * cy / (L * L * L));
  set(3, 5, -6 * cy / (L * L)), set(3, 11, -6 * cy / (L * L)), set(5, 9, 6 * cy / (L * L)), set(9, 11, 6 * cy / (L * L));
  set(5, 5, (4 + phi_z) * cy / L), set(11, 11, (4 + phi_z) * cy / L), set(5, 11, (2 - phi_z) * cy / L);
}

ZKBeamGeometry rectangle(int theory) {
  ZKBeamGeometry g;
  g.beam_theory = theory;
  g.area = 0.15;
  g.inertia_y = 0.003125;
  g.inertia_z = 0.001125;
  g.polar_moment = g.torsion_moment = 0.00425;
  g.shear_coeff_y = 0.8;
  g.shear_coeff_z = 0.7;
  return g;
}

// E 30000, ν 0.25 (G 12000), L 2.
constexpr double kE = 30000.0, kG = 12000.0, kL = 2.0;

TEST(Beam3DMatrices, KirchhoffAndTimoshenkoMatchTheClosedFormFrameMatrix) {
  struct Case {
    const char* name;
    int theory;
    bool shear;
  };
  const Case cases[] = {{"kirchhoff", ZKBeamGeometry::KIRCHHOFF, false},
                        {"timoshenko", ZKBeamGeometry::TIMOSHENKO, true}};
  for (const Case& c : cases) {
    ZKBeamGeometry g = rectangle(c.theory);
    ZKBeam_3D beam;
    RM K(12, 12);
    beam.calculate_linear_stiffness(kL, kG, kE, &g, 0.0, K, ZKBeam_3D::STIFFNESS, 1.0, 1.0, 1.0);
    // Kirchhoff's torsion is G (Iy + Iz), Timoshenko's G TORGUE (both 0.00425 here).
    const double phi_y = c.shear ? 12 * kE * g.inertia_z / (g.shear_coeff_z * kG * g.area * kL * kL) : 0.0;
    const double phi_z = c.shear ? 12 * kE * g.inertia_y / (g.shear_coeff_y * kG * g.area * kL * kL) : 0.0;
    double expected[12][12];
    frame_matrix(kE, kG, g.area, g.inertia_y, g.inertia_z, 0.00425, kL, phi_y, phi_z, expected);
    expect_matrix_near(K, expected, kE, c.name);
  }
}

// The six rigid-body motions of a beam along x (translations, and rotations about the
// axes through node 1, node 2 at x = L) give no end forces, in every formulation.
TEST(Beam3DMatrices, RigidBodyMotionsGiveZeroForces) {
  for (int theory : {ZKBeamGeometry::TIMOSHENKO, ZKBeamGeometry::MINDLIN, ZKBeamGeometry::KIRCHHOFF,
                     ZKBeamGeometry::TIMOSHENKO_CSF}) {
    ZKBeamGeometry g = rectangle(theory);
    ZKBeam_3D beam;
    RM K(12, 12);
    beam.calculate_linear_stiffness(kL, kG, kE, &g, 0.0, K, ZKBeam_3D::STIFFNESS, 1.0, 1.0, 1.0);
    std::vector<std::vector<double>> modes;
    for (int d = 1; d <= 3; ++d) {
      std::vector<double> u(12, 0.0);
      u[d - 1] = u[d + 5] = 1.0;
      modes.push_back(u);
    }
    // Rotation about x: θx at both nodes. About y: w = -θ x, θy = θ. About z: v = θ x.
    modes.push_back({0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0});
    modes.push_back({0, 0, 0, 0, 1, 0, 0, 0, -kL, 0, 1, 0});
    modes.push_back({0, 0, 0, 0, 0, 1, 0, kL, 0, 0, 0, 1});
    for (size_t m = 0; m < modes.size(); ++m)
      for (int i = 1; i <= 12; ++i) {
        double f = 0.0;
        for (int j = 1; j <= 12; ++j) f += K(i, j) * modes[m][static_cast<size_t>(j) - 1];
        EXPECT_NEAR(f, 0.0, 1e-9 * kE) << "theory " << theory << " mode " << m << " row " << i;
      }
  }
}

// The consistent mass matrix is symmetric and carries the member's mass ρ A L in each
// translation; its torsional inertia is ρ POLAR L.
TEST(Beam3DMatrices, MassMatrixIsSymmetricWithTheMemberMass) {
  const double rho = 2.4;
  for (int theory : {ZKBeamGeometry::TIMOSHENKO, ZKBeamGeometry::KIRCHHOFF}) {
    ZKBeamGeometry g = rectangle(theory);
    ZKBeam_3D beam;
    RM M(12, 12);
    beam.calculate_mass_matrix(kL, kG, kE, rho, &g, M);
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 12; ++j) EXPECT_NEAR(M(i, j), M(j, i), 1e-12) << i << "," << j;
    const double mass = rho * g.area * kL;  // 0.72
    for (int d = 1; d <= 4; ++d) {
      const int a = d, b = d + 6;
      const double total = M(a, a) + M(a, b) + M(b, a) + M(b, b);
      EXPECT_NEAR(total, d == 4 ? rho * g.polar_moment * kL : mass, 1e-12) << "dof " << d;
    }
  }
}

TEST(Beam3DMatrices, ReducedStiffnessHalvesBendingNotAxialOrTimoshenkoTorsion) {
  ZKBeamGeometry g = rectangle(ZKBeamGeometry::TIMOSHENKO);
  ZKBeam_3D beam;
  RM K(12, 12), R(12, 12);
  beam.calculate_linear_stiffness(kL, kG, kE, &g, 0.0, K, ZKBeam_3D::STIFFNESS, 1.0, 1.0, 1.0);
  g.reduce_stiffness = 1;
  beam.calculate_linear_stiffness(kL, kG, kE, &g, 0.0, R, ZKBeam_3D::STIFFNESS, 1.0, 1.0, 1.0);
  EXPECT_NEAR(R(1, 1), K(1, 1), 1e-9);
  EXPECT_NEAR(R(4, 4), K(4, 4), 1e-9);
  for (int i : {2, 3, 5, 6}) EXPECT_NEAR(R(i, i), 0.5 * K(i, i), 1e-9) << i;
}

// ---- a model from an input text ----

class BeamModelTest : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  void SetUp() override {
    // The test's materials are found by name like those of a plug-in.
    static const bool registered = [] {
      zk_register_calling_module("ZKBeamTestHost");
      return true;
    }();
    (void)registered;
    EngineModelTest::SetUp();
  }
  zk_test::Raised run(const std::string& text) {
    input.set(text);
    return zk_test::raised_by([&] { model->process_zelto_format(); });
  }
  // One computation of element 1 of group 1 on the calling thread.
  zk_test::Raised compute(unsigned request) {
    return zk_test::raised_by([&] {
      ZKElementGroup& group = model->element_groups(1);
      ZKElementType* type = group.get_element_type(model.get());
      ZKElementGroup::prepare_threads_group_tmp_heaps(1);
      ZKElementGroup::set_ZKElementGroup();
      type->set_finite_element(&group, request, 1);
      type->calculate_element(&group, &group.elements(1), nullptr, request);
    });
  }
  // The element loads of element 1 of group 1 at factor 1 into the model's zeroed loads.
  zk_test::Raised apply_element_loads() {
    model->global_external_loads.SetSize(model->nodes.GetSize(), -1);
    for (int n = 1; n <= model->nodes.GetSize(); ++n) {
      model->global_external_loads(n).resize(6);
      model->global_external_loads(n).zero();
    }
    return zk_test::raised_by([&] {
      ZKElementGroup& group = model->element_groups(1);
      ZKElementType* type = group.get_element_type(model.get());
      ZKElementGroup::prepare_threads_group_tmp_heaps(1);
      ZKElementGroup::set_ZKElementGroup();
      type->set_finite_element(&group, ZKBeam_3D::ELEMENT_LOADS, 1);
      type->add_element_load_to_rhs_bcs(0, &group, &element(), nullptr, 1.0, 0, 1, 0, 0);
    });
  }
  ZKBeamGeometry& geometry() { return *dynamic_cast<ZKBeamGeometry*>(model->get_geometry_ptr(1)); }
  ZKElement& element() { return model->element_groups(1).elements(1); }
  template <class T>
  T* record(const char* name) {
    T* r = nullptr;
    int at = -1;
    get_object_ptr(element().internal_data_list(), name, at, r, -1, 0);
    return r;
  }

  zk_test::TextInput input;
};

std::string beam_model(const std::string& geometry, const std::string& material,
                       const std::string& second_node = "4 0 0") {
  return "TASK DIMENSION 3\n"
         "JOINT COORDINATES 1 0 0 0  2 " + second_node + "\n"
         "ELEMENT TYPE ID 1 NAME \"BEAMS\" TYPE \"ZKBeam\" LINEAR\n" + geometry + material +
         "ELEMENT GROUP 1 TYPE 1 GEOMETRY 1 MATERIAL 1 INCIDENCES NNODES 2 1 1 2\n";
}

const char* const kRectangle =
    "GEOMETRY ID 1 NAME \"pier\" TYPE \"BEAM\" WIDTH 0.3 HEIGHT 0.5 LOCAL Z AXIS DIR_X 0 DIR_Y 0 DIR_Z 1\n";
const char* const kSectionMaterial = "MATERIAL ID 1 NAME \"masonry\" TYPE \"ZKTestBeamSectionMaterial\" E 30000 MU 0.25\n";

TEST_F(BeamModelTest, FirstComputationFillsTheSectionConstantsAndTheRecords) {
  ASSERT_TRUE(ok(run(beam_model(kRectangle, kSectionMaterial))));
  EXPECT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
  // b h = 0.15, b h³/12 = 0.003125, b³ h/12 = 0.001125, sum 0.00425.
  EXPECT_NEAR(geometry().area, 0.15, 1e-15);
  EXPECT_NEAR(geometry().inertia_y, 0.003125, 1e-15);
  EXPECT_NEAR(geometry().inertia_z, 0.001125, 1e-15);
  EXPECT_NEAR(geometry().polar_moment, 0.00425, 1e-15);
  EXPECT_NEAR(geometry().torsion_moment, 0.00425, 1e-15);
  ASSERT_NE(record<ZKBeam_3DElementData>("BEAM_FORCES"), nullptr);
  ASSERT_NE(record<ZKBeam_3DElementData>("ULTIMATE_BEAM_FORCES"), nullptr);
  ZKBeam_3DElemNLParams* params = record<ZKBeam_3DElemNLParams>("BEAM_NL_PARAMS");
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->coeff_nx, 1.0);
  EXPECT_EQ(params->min_ratio, 1.0);
  EXPECT_GE(model->output_register.find_data_attr("BEAM_FORCES", "ELEMENT_NODES", -1, 0), 1);
  EXPECT_GE(model->output_register.find_data_attr("ULTIMATE_BEAM_FORCES", "ELEMENT_NODES", -1, 0), 1);
}

TEST_F(BeamModelTest, GivenSectionConstantsStay) {
  ASSERT_TRUE(ok(run(beam_model("GEOMETRY ID 1 TYPE \"BEAM\" AREA 0.2 INERTIA_Y 0.01 WIDTH 0.3 HEIGHT 0.5 DIR_Z 1\n",
                              kSectionMaterial))
                   ));
  EXPECT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
  EXPECT_EQ(geometry().area, 0.2);
  EXPECT_EQ(geometry().inertia_y, 0.01);
  EXPECT_NEAR(geometry().inertia_z, 0.001125, 1e-15);
  EXPECT_NEAR(geometry().torsion_moment, 0.011125, 1e-15);
}

// A request of 64 only creates the force record; 0x20 does nothing at all.
TEST_F(BeamModelTest, RequestsThatComputeNothing) {
  ASSERT_TRUE(ok(run(beam_model(kRectangle, kSectionMaterial))));
  EXPECT_TRUE(ok(compute(ZKBeam_3D::NOTHING)));
  EXPECT_EQ(record<ZKBeam_3DElementData>("BEAM_FORCES"), nullptr);
  EXPECT_TRUE(ok(compute(ZKBeam_3D::IP_COORDS)));
  EXPECT_NE(record<ZKBeam_3DElementData>("BEAM_FORCES"), nullptr);
  EXPECT_EQ(record<ZKBeam_3DElemNLParams>("BEAM_NL_PARAMS"), nullptr);
  EXPECT_EQ(geometry().area, 0.0);
}

TEST_F(BeamModelTest, WrongGeometryOrMaterialIsNamedWithTheElement) {
  struct Case {
    const char* name;
    std::string input;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {"geometry", beam_model("GEOMETRY ID 1 NAME \"tie\" TYPE \"Truss\"\n", kSectionMaterial), 348,
       "Invalid geometry id: 1, name: tie used in element id: 1, group id: 1, name:  . Use a material derived "
       "from ZKBeamGeometry."},
      {"material", beam_model(kRectangle, "MATERIAL ID 1 NAME \"plain\" TYPE \"ZKTestPlainMaterial\"\n"), 349,
       "Invalid material id: 1, name: plain used in element id: 1, group id: 1, name:  . Use a material derived "
       "from ZKBeamBaseMaterial."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_TRUE(ok(run(c.input)));
    const zk_test::Raised r = compute(ZKBeam_3D::STIFFNESS);
    ASSERT_TRUE(r.number >= 0);
    EXPECT_EQ(r.number, c.number);
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
}

// A local z direction along the member, or none at all, leaves no frame: refused with
// the element named instead of a frame of NaN.
TEST_F(BeamModelTest, LocalZAlongTheAxisOrZeroIsRefused) {
  ASSERT_TRUE(ok(run(beam_model("GEOMETRY ID 1 TYPE \"BEAM\" WIDTH 0.3 HEIGHT 0.5 DIR_X 1\n", kSectionMaterial))));
  zk_test::Raised r = compute(ZKBeam_3D::STIFFNESS);
  ASSERT_TRUE(r.number >= 0);
  EXPECT_EQ(r.number, 360);
  EXPECT_NE(r.text.find("used for element id: 1, group id: 1"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("LOCAL Z AXIS"), std::string::npos) << r.text;
  geometry().local_z_dir.zero();
  r = compute(ZKBeam_3D::STIFFNESS);
  ASSERT_TRUE(r.number >= 0);
  EXPECT_EQ(r.number, 360);
}

// A member along global y with local z = global z: the delivered global stiffness is
// the local one rotated, K_g = Dᵀ K D; the axial stiffness E A / L lands on global v.
TEST_F(BeamModelTest, DeliveredStiffnessIsRotatedToGlobalAxes) {
  ASSERT_TRUE(ok(run(beam_model(kRectangle, kSectionMaterial, "0 4 0"))));
  ASSERT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
  AB_UM<int, int>* indices = nullptr;
  get_object_ptr(heap, 1, indices);
  RMO* K = nullptr;
  get_object_ptr(heap, (*indices)(1), K);
  ASSERT_NE(K, nullptr);
  const double EA_L = 30000.0 * 0.15 / 4.0;
  EXPECT_NEAR((*K)(2, 2), EA_L, 1e-9);
  EXPECT_NEAR((*K)(2, 8), -EA_L, 1e-9);
  EXPECT_NEAR((*K)(1, 7), -(*K)(1, 1), 1e-9);  // bending across the member along global x
  EXPECT_NEAR((*K)(8, 8), EA_L, 1e-9);
}

// The beam's result items are looked for once in a hold of the heap; a register put back
// without them (a step snapshot taken before the first set-up) gets them again at the
// first set-up of the next hold, and outside a hold at every set-up.
TEST_F(BeamModelTest, ResultItemsComeBackToARegisterPutBackWithoutThem) {
  ASSERT_TRUE(ok(run(beam_model(kRectangle, kSectionMaterial))));
  auto registered = [&] {
    return model->output_register.find_data_attr("BEAM_FORCES", "ELEMENT_NODES", -1, 0) >= 1 &&
           model->output_register.find_data_attr("ULTIMATE_BEAM_FORCES", "ELEMENT_NODES", -1, 0) >= 1;
  };
  ASSERT_FALSE(registered());
  ZKOutputRegister without;
  without = model->output_register;
  ZKElementGroup::prepare_threads_group_tmp_heaps(1);
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
  for (const bool in_hold : {true, true, false}) {
    SCOPED_TRACE(in_hold ? "in a hold" : "outside a hold");
    ZKElementGroup::set_ZKElementGroup();
    {
      std::optional<ZKGroupTmpHeapHold> hold;
      if (in_hold) hold.emplace(&heap);
      for (int group = 0; group < 2; ++group) {
        ASSERT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
        EXPECT_TRUE(registered()) << "set-up " << group;
      }
    }
    model->output_register = without;
    ASSERT_FALSE(registered());
    // Outside a hold the register may change between set-ups.
    if (!in_hold) {
      ASSERT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
      EXPECT_TRUE(registered());
    }
  }
}

// The scratch the beam keeps while the element loop holds the heap follows the heap: in
// a hold the stiffness is delivered as without one, again with the kept objects; after
// the heap's list changed (its objects taken out, another one first) a new hold of the
// same heap finds the objects again, and so does a computation outside a hold.
TEST_F(BeamModelTest, KeptScratchFollowsTheHeapFromHoldToHold) {
  ASSERT_TRUE(ok(run(beam_model(kRectangle, kSectionMaterial, "0 4 0"))));
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
  auto delivered = [&] {
    AB_UM<int, int>* indices = ZKElementGroup::get_group_tmp_heap_indices(heap);
    EXPECT_NE(indices, nullptr);
    RMO* K = nullptr;
    if (indices != nullptr) get_object_ptr(heap, (*indices)(1), K);
    EXPECT_NE(K, nullptr);
    return K != nullptr ? std::vector<double>(K->get_data(), K->get_data() + K->rows() * K->columns())
                        : std::vector<double>();
  };
  ASSERT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
  const std::vector<double> expected = delivered();
  ASSERT_EQ(expected.size(), 144u);
  std::vector<std::unique_ptr<ZKObject>> gone;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) zk_test::change_heap_list(heap, gone);
    ZKElementGroup::set_ZKElementGroup();
    if (round == 2) {  // outside a hold
      ASSERT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
      EXPECT_EQ(delivered(), expected);
      continue;
    }
    const ZKGroupTmpHeapHold hold(&heap);
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
      EXPECT_EQ(delivered(), expected) << "pass " << pass;
    }
  }
}

// The nodes' values read once serve the beam's direction and its displacements: the
// frame, the coordinates and the local displacements are those of the computation that
// reads each node where it needs it, bit for bit, also when the type's dofs of a node
// leave out a translation (the direction then reads the translations on its own).
TEST_F(BeamModelTest, NodeValuesReadOnceGiveTheFrameAndDisplacementsOfSeparateReads) {
  ASSERT_TRUE(ok(run(beam_model(kRectangle, kSectionMaterial, "3 4 1"))));
  for (int k = 1; k <= 2; ++k) {
    ZKNode& node = model->nodes(k);
    node.active_dofs = 0x3Fu;
    node.dofs.SetSize(6, -1);
    for (int d = 1; d <= 6; ++d) node.dofs(d) = 6 * (k - 1) + d;
  }
  ZKGlobalVector gv;
  gv.set_vector(12, 12);
  for (int i = 1; i <= 12; ++i) gv(i) = 0.01 * i - 0.003 / i;
  ZKElementGroup& group = model->element_groups(1);
  auto* type = dynamic_cast<ZKBeam_3D*>(group.get_element_type(model.get()));
  ASSERT_NE(type, nullptr);
  for (const unsigned first_node_dofs : {0x3Fu, 0x3Du}) {
    SCOPED_TRACE(first_node_dofs);
    type->node_dofs(1) = first_node_dofs;
    RM T[2] = {RM(3, 3), RM(3, 3)}, D[2] = {RM(6, 6), RM(6, 6)}, X[2] = {RM(3, 2), RM(3, 2)};
    RCV nodal[2], local[2] = {RCV(12), RCV(12)};
    RCV read[2];
    type->read_node_values(&element(), gv, read);
    for (int way = 0; way < 2; ++way) {
      const RCV* given = way == 1 ? read : nullptr;
      type->calculate_elem_local_coords_and_transf_matrices1(model.get(), &group, &element(), &geometry(), &gv,
                                                             T[way], D[way], X[way], given);
      type->get_local_elem_displacements(&element(), &gv, D[way], nodal[way], local[way], given);
    }
    EXPECT_EQ(std::memcmp(T[0].get_data(), T[1].get_data(), 9 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(D[0].get_data(), D[1].get_data(), 36 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(X[0].get_data(), X[1].get_data(), 6 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(local[0].get_data(), local[1].get_data(), 12 * sizeof(double)), 0);
    // Each row of the transformation summed over the columns in order.
    for (int k = 1; k <= 2; ++k)
      for (int i = 1; i <= 6; ++i) {
        double s = 0.0;
        for (int j = 1; j <= 6; ++j) s += D[1](i, j) * read[k - 1](j);
        EXPECT_EQ(local[1](6 * (k - 1) + i), s) << k << " " << i;
      }
    ASSERT_EQ(nodal[0].rows(), nodal[1].rows());
    EXPECT_EQ(std::memcmp(nodal[0].get_data(), nodal[1].get_data(), 6 * sizeof(double)), 0);
  }
  type->node_dofs(1) = 0x3Fu;
}

// The drift limits that read the member's displacements get its total displacements (the
// nodes' positions against the reference, in the element's axes: each row of the 6 x 6
// transformation summed over the columns in order), formed for them by the reduction; a
// member whose drift bits are kept, whose limits read none, is given them unformed.
TEST_F(BeamModelTest, DriftLimitsThatReadDisplacementsGetTheTotalDisplacements) {
  ASSERT_TRUE(ok(run(beam_model(kRectangle, kSectionMaterial, "3 4 1"))));
  ASSERT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
  ASSERT_GE(model->reference_nodes.GetSize(), 2);
  for (int k = 1; k <= 2; ++k)
    for (int d = 1; d <= 3; ++d) model->nodes(k).coords(d) += 0.01 * k + 0.003 * d;
  ZKElementGroup& group = model->element_groups(1);
  auto* type = dynamic_cast<ZKBeam_3D*>(group.get_element_type(model.get()));
  auto* material = dynamic_cast<ZKTestBeamSectionMaterial*>(model->get_material_ptr(1));
  ASSERT_NE(type, nullptr);
  ASSERT_NE(material, nullptr);
  RM T(3, 3), D(6, 6), X(3, 2);
  type->calculate_elem_local_coords_and_transf_matrices(model.get(), &group, &element(), &geometry(), T, D, X);
  double expected[12];
  for (int k = 1; k <= 2; ++k) {
    const RCV& x = model->nodes(k).coords;
    const RCV& r = model->reference_nodes(k).coords;
    for (int i = 1; i <= 6; ++i) {
      double s = 0.0;
      for (int j = 1; j <= 6; ++j) s += D(i, j) * ((j <= x.rows() ? x(j) : 0.0) - (j <= r.rows() ? r(j) : 0.0));
      expected[6 * (k - 1) + i - 1] = s;
    }
  }
  ASSERT_NE(expected[0], 0.0);
  for (const unsigned history : {0u, 1u << 12}) {
    SCOPED_TRACE(history);
    ZKBeam_3DElemNLParams params;
    params.udcor = history;
    RCVO F, totals, increments;
    RCV S(6), nodal;
    F.resize(12), totals.resize(12), increments.resize(12);
    F.zero(), increments.zero();
    for (int i = 1; i <= 12; ++i) totals(i) = -1.0;  // not formed
    // A shear cut to its resistance: the drift limits read the displacements.
    F(2) = 30, F(8) = -30, F(6) = 15, F(12) = 15;
    material->checks = material->drift_checks = 0;
    material->cut_shears = true;
    material->script = {{1u << 1, 10.0}, {1u << 1, 10.0}, {1u << 1, 10.0}};
    type->reduce_element_forces(&element(), 1.0, F, material, &geometry(), totals, increments, &params, S, &D, &nodal);
    EXPECT_EQ(material->drift_checks, 1);
    ASSERT_EQ(material->drift_totals.rows(), 12);
    if (history == 0) {
      EXPECT_EQ(std::memcmp(material->drift_totals.get_data(), expected, sizeof expected), 0);
    } else {
      for (int i = 1; i <= 12; ++i) EXPECT_EQ(material->drift_totals(i), -1.0) << i;
    }
  }
  material->cut_shears = false;
  material->script.clear();
}

// The end forces of a displacement increment (from none) are K du of the element's local
// matrix, each row summed over all twelve columns in their order, to the bit, in both
// bending planes.
TEST_F(BeamModelTest, IncrementForcesAreTheLocalStiffnessTimesTheIncrement) {
  ASSERT_TRUE(ok(run(beam_model(kRectangle, kSectionMaterial, "3 4 1"))));
  ASSERT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
  for (int k = 1; k <= 2; ++k) {
    ZKNode& node = model->nodes(k);
    node.active_dofs = 0x3Fu;
    node.dofs.SetSize(6, -1);
    for (int d = 1; d <= 6; ++d) node.dofs(d) = 6 * (k - 1) + d;
  }
  ZKGlobalVector gv;
  gv.set_vector(12, 12);
  for (int i = 1; i <= 12; ++i) gv(i) = 0.001 * i - 0.0037 / i;
  ZKElementGroup& group = model->element_groups(1);
  auto* type = dynamic_cast<ZKBeam_3D*>(group.get_element_type(model.get()));
  ASSERT_NE(type, nullptr);
  RM T(3, 3), D(6, 6), X(3, 2), K(12, 12);
  RCV nodal, du(12);
  if (geometry().update_beam_dir != 0)
    type->calculate_elem_local_coords_and_transf_matrices1(model.get(), &group, &element(), &geometry(), &gv, T, D, X);
  else
    type->calculate_elem_local_coords_and_transf_matrices(model.get(), &group, &element(), &geometry(), T, D, X);
  type->get_local_elem_displacements(&element(), &gv, D, nodal, du);
  const double L = std::fabs(X(1, 2) - X(1, 1));
  type->calculate_linear_stiffness(L, 30000.0 / 2.5, 30000.0, &geometry(), 0.0, K, ZKBeam_3D::INTERNAL_FORCES, 1.0,
                                   1.0, 1.0);
  const unsigned request = ZKBeam_3D::INTERNAL_FORCES | ZKBeam_3D::COMMIT_FORCES;
  ASSERT_TRUE(ok(zk_test::raised_by([&] {
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    ZKElementGroup::set_ZKElementGroup();
    type->set_finite_element(&group, request, 1);
    type->calculate_element(&group, &element(), &gv, request);
  })));
  const ZKBeam_3DElementData* forces = record<ZKBeam_3DElementData>("BEAM_FORCES");
  ASSERT_NE(forces, nullptr);
  int bending = 0;
  for (int i = 1; i <= 12; ++i) {
    double s = 0.0;
    for (int j = 1; j <= 12; ++j) s += K(i, j) * du(j);
    const double f = i <= 6 ? forces->end_1(i) : forces->end_2(i - 6);
    EXPECT_EQ(std::memcmp(&f, &s, sizeof s), 0) << i << ": " << f << " against " << s;
    if ((i - 1) % 6 == 1 || (i - 1) % 6 == 2) bending += s != 0.0 ? 1 : 0;
  }
  EXPECT_EQ(bending, 4);
}

// ---- force reduction with a scripted section material ----

class BeamReductionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int at = -1;
    allocate_object_ptr(element.internal_data_list(), "ULTIMATE_BEAM_FORCES", at, ultimate, -1);
    geometry.iter_tol = 0.01;
    geometry.miter = 20;
    F.resize(12);
    F.zero();
    total.resize(12);
    total.zero();
    increments.resize(12);
    increments.zero();
    S.resize(6);
    S.zero();
  }
  int reduce() { return beam.reduce_element_forces(&element, 1.0, F, &material, &geometry, total, increments, &params, S); }
  // A new case: no forces, states or checks left from the one before.
  void start_case() {
    F.zero();
    S.zero();
    params = ZKBeam_3DElemNLParams();
    material.checks = material.drift_checks = 0;
  }

  ZKBeam_3D beam;
  ZKElement element;
  ZKBeam_3DElementData* ultimate = nullptr;
  ZKBeamGeometry geometry;
  ZKTestBeamSectionMaterial material;
  ZKBeam_3DElemNLParams params;
  RCVO F, total, increments;
  RCV S;
};

constexpr unsigned bit(int b) { return 1u << (b - 1); }

// No bit: forces as they were, 0 iterations, the drift check made, S recomputed.
TEST_F(BeamReductionTest, FirstCheckWithoutBitsKeepsTheForces) {
  F(1) = -2, F(7) = 2, F(2) = 3, F(8) = -3, F(6) = 1, F(12) = 2;
  EXPECT_EQ(reduce(), 0);
  EXPECT_EQ(F(2), 3.0);
  EXPECT_EQ(F(12), 2.0);
  EXPECT_EQ(material.drift_checks, 1);
  EXPECT_EQ(S(1), 2.0);   // (F(7) - F(1)) / 2
  EXPECT_EQ(S(2), -3.0);  // (F(8) - F(2)) / 2
}

// Shear above the ultimate shear with end moments that fit it (Vu L = 4 >= |M1 + M2| = 3):
// the moments stay and the shear becomes that of the moments, (M1 + M2) / L = 3, with the
// sign of the nodal-force convention F(2) = (F(6) + F(12)) / L, F(8) = -F(2); the shear
// of the ultimate shear, 4, would leave the element out of balance.
TEST_F(BeamReductionTest, ShearOfTheMomentsWhenTheMomentsFit) {
  F(2) = -6, F(8) = 6, F(6) = 1, F(12) = 2;
  material.script = {{bit(2), 4.0}, {bit(2), 4.0}};
  EXPECT_EQ(reduce(), 1);
  EXPECT_EQ(F(2), 3.0);
  EXPECT_EQ(F(8), -3.0);
  EXPECT_EQ(F(6), 1.0);
  EXPECT_EQ(F(12), 2.0);
  EXPECT_EQ(S(2), -3.0);
}

// End moments 10 and 20 against Vu = 20 (L = 1): the larger end moment is cut so that
// the sum is Vu L: o = 1 - 20/30, M2 = |10 - (2/3) 30| = 10; the next check finds the
// shear fitting (W = 0) and stops.
TEST_F(BeamReductionTest, LargerEndMomentIsCutToTheShearResistance) {
  F(2) = -30, F(8) = 30, F(6) = 10, F(12) = 20;
  material.script = {{bit(2), 20.0}, {bit(2), 20.0}, {bit(2), 20.0}};
  reduce();
  EXPECT_NEAR(F(6), 10.0, 1e-12);
  EXPECT_NEAR(F(12), 10.0, 1e-12);
  EXPECT_EQ(material.drift_checks, 1);
}

// Two points of the same residual (W = -10 at o = 0 and o = 1/3) give no secant: the
// interval is halved (o = 1/6, M2 = |10 - (5/6) 30| = 15) instead of ending the analysis,
// and the next residual (Vu = 25: W = 25 - 30 (5/6) = 0) ends the iteration.
TEST_F(BeamReductionTest, VanishingSecantFallsBackToBisection) {
  F(2) = -30, F(8) = 30, F(6) = 10, F(12) = 20;
  material.script = {{bit(2), 20.0}, {bit(2), 20.0}, {bit(2), 10.0}, {bit(2), 25.0}};
  EXPECT_NO_THROW(reduce());
  EXPECT_NEAR(F(6), 10.0, 1e-12);
  EXPECT_NEAR(F(12), 15.0, 1e-12);
}

// Every way the reduction ends leaves V L = M1 + M2 (L = 1) and equal and opposite shears.
// - equal end moments 15 and 15 against Vu = 10: the larger end alone would have to turn
//   to 10 - 15 = -5 (the old result |15 - 10| = 5 left a sum of 20); both come down to 5;
// - the iteration limit (1): Vu falls from 20 to 10 after the first cut of the moments
//   10 and 20 to 10 and 10; the moments follow the last Vu, 5 and 5;
// - the x-z plane whose shear the check cut while the x-y plane was treated (the pier of
//   the bundled house): moments -50, -50 (F(3) = -(F(5) + F(11)) / L = 100) and a shear
//   cut to 20 without a bit at the next check: the moments come down to -10, -10.
TEST_F(BeamReductionTest, EveryExitLeavesShearAndEndMomentsInBalance) {
  struct Case {
    const char* name;
    int miter;
    double F2, F3, F5, F6, F11, F12;
    std::vector<ZKTestBeamSectionMaterial::Answer> script;
    double V2, V3, M5, M6, M11, M12;
  } cases[] = {
      {"equal end moments", 20, 30, 0, 0, 15, 0, 15, {{bit(2), 10.0}, {bit(2), 10.0}, {bit(2), 10.0}},
       10, 0, 0, 5, 0, 5},
      {"iteration limit", 1, 30, 0, 0, 10, 0, 20, {{bit(2), 20.0}, {bit(2), 20.0}, {bit(2), 10.0}},
       10, 0, 0, 5, 0, 5},
      {"shear cut in the other plane's pass", 20, 0, 100, -50, 0, -50, 0,
       {{bit(3) | bit(9), 20.0}, {bit(3) | bit(9), 20.0}, {0, 20.0}}, 0, 20, -10, 0, -10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_case();
    material.cut_shears = true;
    material.script = c.script;
    geometry.miter = c.miter;
    F(2) = c.F2, F(8) = -c.F2, F(3) = c.F3, F(9) = -c.F3;
    F(5) = c.F5, F(6) = c.F6, F(11) = c.F11, F(12) = c.F12;
    reduce();
    EXPECT_NEAR(F(2), c.V2, 1e-12);
    EXPECT_NEAR(F(8), -c.V2, 1e-12);
    EXPECT_NEAR(F(3), c.V3, 1e-12);
    EXPECT_NEAR(F(9), -c.V3, 1e-12);
    EXPECT_NEAR(F(5), c.M5, 1e-12);
    EXPECT_NEAR(F(6), c.M6, 1e-12);
    EXPECT_NEAR(F(11), c.M11, 1e-12);
    EXPECT_NEAR(F(12), c.M12, 1e-12);
    EXPECT_NEAR(F(2), F(6) + F(12), 1e-12);
    EXPECT_NEAR(F(3), -(F(5) + F(11)), 1e-12);
  }
}

// A member numbered either way round gives the same forces. End moments -0.6 and -0.9
// (L = 1, F(3) = -(F(5) + F(11)) / L = 1.5) against an end shear resistance of 3 - 2 |M|
// (1.8 at the smaller end, 1.2 at the larger): only the larger end's shear exceeds, and
// its moment comes down until the shear both ends carry is its resistance and in balance
// with the moments, 3 - 2 M = 0.6 + M: M = 0.8, V = 1.4. The smaller end moment stays.
// With the larger moment at end 1 the pass of the x-y plane must not hand its cut of end
// 1's shear (1.2) to the x-z plane: from there the moments would only be balanced, to
// 0.6 and 0.6, at a shear of 1.2.
TEST_F(BeamReductionTest, EitherEndOrderGivesTheSameForces) {
  struct Case {
    const char* name;
    double M5, M11;  // the end moments as numbered
    double expect_M5, expect_M11;
  } cases[] = {
      {"larger moment at end 2", -0.6, -0.9, -0.6, -0.8},
      {"larger moment at end 1", -0.9, -0.6, -0.8, -0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_case();
    material.end_shear_resistance = [](double M) { return 3.0 - 2.0 * M; };
    geometry.iter_tol = 1e-12;
    F(5) = c.M5, F(11) = c.M11;
    F(3) = -(c.M5 + c.M11), F(9) = -F(3);
    reduce();
    // The secant steps end within a few 1e-7 of the root here, by the iteration limit.
    EXPECT_NEAR(F(3), 1.4, 1e-6);
    EXPECT_NEAR(F(9), -1.4, 1e-6);
    EXPECT_NEAR(F(5), c.expect_M5, 1e-6);
    EXPECT_NEAR(F(11), c.expect_M11, 1e-6);
  }
}

TEST_F(BeamReductionTest, MissingUltimateRecordIsAnAssertion) {
  element.internal_data_list().RemoveAll();
  const zk_test::Raised r = zk_test::raised_by([&] { reduce(); });
  ASSERT_TRUE(r.number >= 0);
  EXPECT_EQ(r.number, 303);
}

}  // namespace

namespace {

// ---- a linear step of the structural model ----

// E 30000, ν 0.25 (G 12000); section 0.3 x 0.5 (A 0.15, Iy 0.003125, Iz 0.001125),
// SHEAR_Y 0.8; L 4. The clamped end holds all six dofs of node 1.
constexpr double kStepE = 30000.0, kStepG = 12000.0, kStepL = 4.0, kA = 0.15, kIy = 0.003125, kIz = 0.001125;

std::string clamp(int node) {
  std::string s = "  SUPPORT SIMPLE";
  for (int d = 1; d <= 6; ++d) s += " NODE " + std::to_string(node) + " DOF " + std::to_string(d) + " VALUE 0";
  return s + "\n";
}

class BeamStepTest : public BeamModelTest {
 protected:
  // The step's total displacement of a node's dof.
  double displacement(int node, int dof) {
    ZKGlobalVector* u = nullptr;
    int at = -1;
    get_object_ptr(model->global_data_heap, "GlobalDispls", at, u, -1, 0);
    if (u == nullptr) return 1e300;
    RCV values(6);
    values.zero();
    u->get_values_at_node(node, values, 0, 0, 63u);
    return values(dof);
  }
};

// Tip loads on a cantilever of one element: the tip deflection of the beam theory
// (Timoshenko: P L³ / (3 E I) + P L / (κ G A); Kirchhoff without the shear term), the
// tip rotation P L² / (2 E I), and the end forces: shear P and moment P L at the clamp.
TEST_F(BeamStepTest, CantileverTipLoadMatchesTheBeamTheories) {
  struct Case {
    const char* theory;
    bool shear;
  };
  const double P = 0.01;
  for (const Case& c : {Case{"TIMOSHENKO", true}, Case{"KIRCHHOFF", false}}) {
    SCOPED_TRACE(c.theory);
    TearDown();
    SetUp();
    const std::string geometry = std::string("GEOMETRY ID 1 NAME \"pier\" TYPE \"BEAM\" WIDTH 0.3 HEIGHT 0.5 ") +
                                 c.theory + " LOCAL Z AXIS DIR_X 0 DIR_Y 0 DIR_Z 1\n";
    const std::string text = beam_model(geometry, kSectionMaterial) + "LOAD CASE 1 NAME \"tip\"\n" + clamp(1) +
                              "  LOAD SIMPLE NODE 2 DOF 3 VALUE 0.01 NODE 2 DOF 2 VALUE 0.01\n"
                              "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
    ASSERT_TRUE(ok(run(text)));
    ASSERT_GE(model->nodes(2).coords.rows(), 6) << input.msg.str() << input.err.str() << input.out.str();
    const double w = P * kStepL * kStepL * kStepL / (3 * kStepE * kIy) + (c.shear ? P * kStepL / (0.8 * kStepG * kA) : 0);
    const double v = P * kStepL * kStepL * kStepL / (3 * kStepE * kIz) + (c.shear ? P * kStepL / (0.8 * kStepG * kA) : 0);
    EXPECT_NEAR(displacement(2, 3), w, 1e-9 * w) << input.msg.str() << input.err.str() << input.out.str();
    EXPECT_NEAR(displacement(2, 2), v, 1e-9 * v);
    // w grows with x under +Z: θy = -dw/dx; v under +Y: θz = +dv/dx.
    EXPECT_NEAR(displacement(2, 5), -P * kStepL * kStepL / (2 * kStepE * kIy), 1e-9);
    EXPECT_NEAR(displacement(2, 6), P * kStepL * kStepL / (2 * kStepE * kIz), 1e-9);
    ZKBeam_3DElementData* forces = record<ZKBeam_3DElementData>("BEAM_FORCES");
    ASSERT_NE(forces, nullptr);
    EXPECT_NEAR(forces->end_2(3), P, 1e-12);
    EXPECT_NEAR(forces->end_2(2), P, 1e-12);
    EXPECT_NEAR(forces->end_1(3), -P, 1e-12);
    EXPECT_NEAR(forces->end_1(5), P * kStepL, 1e-12);   // clamp moment about y
    EXPECT_NEAR(forces->end_1(6), -P * kStepL, 1e-12);  // clamp moment about z
    EXPECT_NEAR(forces->end_2(5), 0.0, 1e-12);
  }
}

}  // namespace

namespace {

// A beam clamped at both ends, of two elements of 2, with a load P at mid-span: the
// mid-span deflection P L³ / (192 E I) + P L / (4 κ G A) (Timoshenko; Kirchhoff without
// the shear term), shears P / 2 and the end and mid-span moments P L / 8.
TEST_F(BeamStepTest, FixedFixedBeamUnderAMidSpanLoad) {
  const double P = 0.02;
  for (const char* theory : {"TIMOSHENKO", "KIRCHHOFF"}) {
    SCOPED_TRACE(theory);
    TearDown();
    SetUp();
    const bool shear = std::string(theory) == "TIMOSHENKO";
    const std::string text =
        std::string("TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0  2 2 0 0  3 4 0 0\n"
                    "ELEMENT TYPE ID 1 NAME \"BEAMS\" TYPE \"ZKBeam\" LINEAR\n"
                    "GEOMETRY ID 1 TYPE \"BEAM\" WIDTH 0.3 HEIGHT 0.5 ") +
        theory + " LOCAL Z AXIS DIR_X 0 DIR_Y 0 DIR_Z 1\n" + kSectionMaterial +
        "ELEMENT GROUP 1 TYPE 1 GEOMETRY 1 MATERIAL 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n"
        "LOAD CASE 1\n" + clamp(1) + clamp(3) + "  LOAD SIMPLE NODE 2 DOF 3 VALUE 0.02\n"
        "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
    ASSERT_TRUE(ok(run(text)));
    const double w = P * kStepL * kStepL * kStepL / (192 * kStepE * kIy) + (shear ? P * kStepL / (4 * 0.8 * kStepG * kA) : 0);
    EXPECT_NEAR(displacement(2, 3), w, 1e-9 * w);
    EXPECT_NEAR(displacement(2, 5), 0.0, 1e-12);
    for (int e = 1; e <= 2; ++e) {
      ZKBeam_3DElementData* forces = nullptr;
      int at = -1;
      get_object_ptr(model->element_groups(1).elements(e).internal_data_list(), "BEAM_FORCES", at, forces, -1, 0);
      ASSERT_NE(forces, nullptr);
      for (double shear_force : {forces->end_1(3), forces->end_2(3)}) EXPECT_NEAR(std::fabs(shear_force), P / 2, 1e-12);
      for (double moment : {forces->end_1(5), forces->end_2(5)}) EXPECT_NEAR(std::fabs(moment), P * kStepL / 8, 1e-12);
    }
  }
}

// "BEAM_FORCES" after a cantilever step (tip load P = 0.01 along z, L = 4): element node
// 1 shows the section force, the negated end force; node 2 the end force as stored;
// labels and units of the item.
TEST_F(BeamStepTest, BeamForcesItemShowsTheSectionForces) {
  const std::string text = beam_model(kRectangle, kSectionMaterial) + "LOAD CASE 1\n" + clamp(1) +
                           "  LOAD SIMPLE NODE 2 DOF 3 VALUE 0.01\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  ASSERT_TRUE(ok(run(text)));
  const int id = model->output_register.find_data_attr("BEAM_FORCES", "ELEMENT_NODES", -1, 0);
  ASSERT_GE(id, 1);
  ZKDataAttr* item = model->output_register.data_attr(id);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->description(), "Beam nodal forces");
  EXPECT_EQ(item->number_of_items(), 6);
  const char* labels[] = {"F_x", "F_y", "F_z", "M_x", "M_y", "M_z", "Unknown"};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(item->item_label(i), labels[i - 1]) << i;
  EXPECT_EQ(item->item_units(3), "MN");
  EXPECT_EQ(item->item_units(5), "MNm");
  EXPECT_EQ(item->item_units(7), "None");
  EXPECT_EQ(item->item_type(7), 0);
  // Clamp end: end force (shear -P, moment +P L about y) shown negated; tip: shear +P, no moment.
  const struct {
    int node, item;
    double value;
  } cases[] = {{1, 3, 0.01}, {1, 5, -0.04}, {2, 3, 0.01}, {2, 5, 0.0}};
  for (const auto& c : cases) {
    AB_UM<int, int> ids;
    ids.SetSize(3, -1);
    ids(1) = 1, ids(2) = 1, ids(3) = c.node;
    unsigned depth = 0;
    ASSERT_EQ(item->set_location(ids, depth), 2u) << c.node;
    auto* value = static_cast<double*>(item->item_ptr(c.item));
    ASSERT_NE(value, nullptr);
    EXPECT_NEAR(*value, c.value, 1e-12) << "node " << c.node << " item " << c.item;
  }
}

// A body load per unit volume γ = 2 along global z on a member along x, assembled before
// any element computation: the area 0.15 is completed first; q = γ A = 0.3 gives q L / 2
// = 0.6 at each node and the fixed-end moments ∓ q L² / 12 = ∓ 0.4 about y.
TEST_F(BeamModelTest, BodyLoadBeforeTheFirstComputationUsesTheSectionArea) {
  ASSERT_TRUE(ok(run(beam_model(kRectangle, kSectionMaterial))));
  ZKElement& e = element();
  ZKElementBodyLoad* load = nullptr;
  int at = -1;
  allocate_object_ptr(e.data_list(), "body", at, load, -1);
  load->components.SetSize(3, -1);
  load->components(1) = 0.0, load->components(2) = 0.0, load->components(3) = 2.0;
  ASSERT_TRUE(ok(apply_element_loads()));
  EXPECT_NEAR(geometry().area, 0.15, 1e-15);
  const double expected[2][6] = {{0, 0, 0.6, 0, -0.4, 0}, {0, 0, 0.6, 0, 0.4, 0}};
  for (int n = 1; n <= 2; ++n)
    for (int d = 1; d <= 6; ++d)
      EXPECT_NEAR(model->global_external_loads(n)(d), expected[n - 1][d - 1], 1e-12) << "node " << n << " dof " << d;
}

}  // namespace

namespace {

// Coefficients after a reduction (E 30000, G 12000, A 0.15, Iy 0.003125, Iz 0.001125,
// L 1): k1 = r1; k3 = κy r2 G k1 A L² / (12 E k1 Iz + κy G k1 A L² - 12 E r2 Iz), with the
// y coefficient also for the z plane: κy 0.8, r2 0.5, k1 1 gives 720 / (405 + 1440 -
// 202.5) = 0.43836 (SHEAR_Z 0.5 would give 0.40816); r3 1 gives k2 = 1; ratios below 0.1
// give 0.1.
// Edge loads of 2 along global Z on the member of L = 4 (local z = global Z): a load whose
// node list holds both nodes gives q L / 2 = 4 and the fixed-end moments q L² / 12 at
// each node; the first load that does not load the member (one node, or a list that is
// missing) ends the member's edge loads.
TEST_F(BeamModelTest, EdgeLoadsUpToTheFirstThatMissesTheMember) {
  struct Case {
    const char* name;
    std::vector<const char*> lists;
    bool loaded;
  };
  const Case cases[] = {{"both nodes", {"both"}, true},
                        {"both, then one", {"both", "one"}, true},
                        {"one, then both", {"one", "both"}, false},
                        {"missing list, then both", {"none", "both"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    new_model();
    ASSERT_TRUE(ok(run(beam_model(kRectangle, kSectionMaterial) + "SELECTION \"both\" LIST 1 2 ;\n"
                                                                  "SELECTION \"one\" LIST 2 ;\n")));
    for (size_t k = 0; k < c.lists.size(); ++k) {
      ZKElementBoundaryLoad* load = nullptr;
      int at = -1;
      allocate_object_ptr(element().data_list(), ("edge " + std::to_string(k)).c_str(), at, load, -1);
      load->nodes_name = c.lists[k];
      load->components.SetSize(3, -1);
      load->components(1) = 0.0, load->components(2) = 0.0, load->components(3) = 2.0;
    }
    ASSERT_TRUE(ok(apply_element_loads()));
    const double m = c.loaded ? 2.0 * 16.0 / 12.0 : 0.0, v = c.loaded ? 4.0 : 0.0;
    const double expected[2][6] = {{0, 0, v, 0, -m, 0}, {0, 0, v, 0, m, 0}};
    for (int n = 1; n <= 2; ++n)
      for (int d = 1; d <= 6; ++d)
        EXPECT_NEAR(model->global_external_loads(n)(d), expected[n - 1][d - 1], 1e-12) << "node " << n << " dof " << d;
  }
}

TEST(Beam3DMatrices, StiffnessCoefficientsOfTheReducedForces) {
  ZKBeamGeometry g = rectangle(ZKBeamGeometry::TIMOSHENKO);
  g.shear_coeff_y = 0.8;
  g.shear_coeff_z = 0.5;
  double k1 = 0, k2 = 0, k3 = 0;
  ZKBeam_3D::calculate_stiffness_coefficients(1.0, 0.5, 1.0, 1.0, kE, kG, &g, k1, k2, k3);
  EXPECT_DOUBLE_EQ(k1, 1.0);
  EXPECT_NEAR(k2, 1.0, 1e-12);
  EXPECT_NEAR(k3, 720.0 / (405.0 + 1440.0 - 202.5), 1e-12);
  ZKBeam_3D::calculate_stiffness_coefficients(0.4, 1.0, 1.0, 2.0, kE, kG, &g, k1, k2, k3);
  EXPECT_DOUBLE_EQ(k1, 0.4);
  ZKBeam_3D::calculate_stiffness_coefficients(0.05, 1.0, 1.0, 2.0, kE, kG, &g, k1, k2, k3);
  EXPECT_DOUBLE_EQ(k1, 0.1);
}

}  // namespace

namespace {

// The seventeen scratch positions follow the element type's part in the archive.
TEST(Beam3DArchive, RoundTripKeepsTheScratchPositions) {
  ZKBeam_3D src;
  for (int i = 0; i < ZKBeam_3D::SLOT_COUNT; ++i) src.scratch_slots[i] = 3 * i + 1;
  src.linearity = ZK_ELTYPE_LINEAR;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { src.Serialize(ar); });
  ZKBeam_3D loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  for (int i = 0; i < ZKBeam_3D::SLOT_COUNT; ++i) EXPECT_EQ(loaded.scratch_slots[i], 3 * i + 1) << i;
  EXPECT_EQ(loaded.linearity, ZK_ELTYPE_LINEAR);
  EXPECT_EQ(loaded.number_of_nodes, 2);
  // The copy factory copies the positions too.
  std::unique_ptr<ZKObject> copy(src.get_copy_constructor_ptr()(src));
  auto* beam = dynamic_cast<ZKBeam_3D*>(copy.get());
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->scratch_slots[ZKBeam_3D::ELEMENT_LOAD], src.scratch_slots[ZKBeam_3D::ELEMENT_LOAD]);
}

// Only the eigenvalue request (exactly 6) uses the stored coefficients: with COEFF_NX
// 0.5 the delivered axial stiffness is 0.5 E A / L there and E A / L for a request of 2.
TEST_F(BeamModelTest, StoredCoefficientsOnlyForTheEigenvalueRequest) {
  ASSERT_TRUE(ok(run(beam_model(kRectangle, kSectionMaterial))));
  ASSERT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
  record<ZKBeam_3DElemNLParams>("BEAM_NL_PARAMS")->coeff_nx = 0.5;
  auto delivered_axial = [&] {
    ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
    AB_UM<int, int>* indices = nullptr;
    get_object_ptr(heap, 1, indices);
    RMO* K = nullptr;
    get_object_ptr(heap, (*indices)(1), K);
    return (*K)(1, 1);
  };
  const double EA_L = 30000.0 * 0.15 / 4.0;
  ASSERT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS | ZKBeam_3D::MASS)));
  EXPECT_NEAR(delivered_axial(), 0.5 * EA_L, 1e-9);
  ASSERT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
  EXPECT_NEAR(delivered_axial(), EA_L, 1e-9);
}

}  // namespace

namespace {

// Geometric stiffness of an axial force N without shear deformation (G very large):
// the classical (N / L) [6/5, L/10, 2 L²/15, -L²/30] terms in both bending planes; no
// axial or torsional term; nothing for the other formulations.
TEST(Beam3DMatrices, GeometricStiffnessOfTheAxialForce) {
  ZKBeamGeometry g = rectangle(ZKBeamGeometry::TIMOSHENKO);
  ZKBeam_3D beam;
  beam.linearity = ZK_ELTYPE_NONLINEAR;
  const double N = 3.0, L = kL, Gbig = 1e15;
  RM K(12, 12);
  K.zero();
  beam.calculate_geometric_stiffness(L, Gbig, kE, &g, N, K, ZKBeam_3D::STIFFNESS, 1.0, 1.0, 1.0);
  const double tol = 1e-6;
  EXPECT_NEAR(K(2, 2), 6 * N / (5 * L), tol);
  EXPECT_NEAR(K(2, 8), -6 * N / (5 * L), tol);
  EXPECT_NEAR(K(2, 6), N / 10, tol);
  EXPECT_NEAR(K(6, 6), 2 * N * L / 15, tol);
  EXPECT_NEAR(K(6, 12), -N * L / 30, tol);
  EXPECT_NEAR(K(3, 3), 6 * N / (5 * L), tol);
  EXPECT_NEAR(K(3, 5), -N / 10, tol);
  EXPECT_NEAR(K(5, 11), -N * L / 30, tol);
  EXPECT_EQ(K(1, 1), 0.0);
  EXPECT_EQ(K(4, 4), 0.0);
  g.beam_theory = ZKBeamGeometry::KIRCHHOFF;
  RM none(12, 12);
  none.zero();
  beam.calculate_geometric_stiffness(L, Gbig, kE, &g, N, none, ZKBeam_3D::STIFFNESS, 1.0, 1.0, 1.0);
  EXPECT_EQ(none.two_norm(), 0.0);
  // A stability request on a geometrically nonlinear type is an assertion.
  g.beam_theory = ZKBeamGeometry::TIMOSHENKO;
  const zk_test::Raised r = zk_test::raised_by([&] {
    beam.calculate_geometric_stiffness(L, kG, kE, &g, N, K, ZKBeam_3D::ELEMENT_STABILITY, 1.0, 1.0, 1.0);
  });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("!(request & ELEMENT_STABILITY && nonlin_geometry)"), std::string::npos) << r.text;
}

}  // namespace

namespace {

// Bars count with their modulus ratio when their material is one of the model's: a bar
// of material 1 (ratio 1) with BAR_AREA 0.4 in bar coordinates adds 0.4 b h / 4 = 0.015
// to the area and, at BAR_LOCAL_Z 0.5 (z = 0.125), 0.015 z² to Iy; a bar of material 7,
// which the model does not hold, adds nothing.
TEST_F(BeamModelTest, BarsCountOnlyWithAMaterialOfTheModel) {
  struct Case {
    int material;
    double area, inertia_y;
  };
  for (const Case& c : {Case{1, 0.165, 0.003125 + 0.015 * 0.125 * 0.125}, Case{7, 0.15, 0.003125}}) {
    SCOPED_TRACE(c.material);
    TearDown();
    SetUp();
    const std::string text = "GEOMETRY ID 1 TYPE \"BEAM\" WIDTH 0.3 HEIGHT 0.5 DIR_Z 1 BARS NUMBER 1 MATERIAL " +
                                 std::to_string(c.material) + " BAR_AREA 0.4 BAR_LOCAL_Y 0 BAR_LOCAL_Z 0.5\n";
    ASSERT_TRUE(ok(run(beam_model(text, kSectionMaterial))));
    ASSERT_TRUE(ok(compute(ZKBeam_3D::STIFFNESS)));
    EXPECT_NEAR(geometry().area, c.area, 1e-15);
    EXPECT_NEAR(geometry().inertia_y, c.inertia_y, 1e-15);
    EXPECT_NEAR(geometry().inertia_z, 0.001125, 1e-15);
  }
}

}  // namespace
