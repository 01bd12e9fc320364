// The spring material read in a structural model: the incremental law with a constant
// stiffness, the force as a tabulated function of the total displacement, the stiffness
// and compliance forms, parameter errors and the archive.
#include <gtest/gtest.h>

#include <string>

#include "../ZKStructures64/StructuresTestFixture.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKArchiveBytes.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKSpringMaterial/ZKSpringMaterial.h"
#include "ZKOutputRegister/ZKOutputRegister.h"

// Piecewise linear through (0, 0), (0.001, 10), (0.002, 15), (0.004, 20), continued
// with its end slopes (10000 below 0, 2500 beyond 0.004).
class ZKSpringTestTable : public ZKFunction {
  ZK_DECLARE_OBJECT(ZKSpringTestTable, ZKFunction)

 public:
  ZKSpringTestTable() = default;
  ZKSpringTestTable(const ZKSpringTestTable&) = default;
  ZKSpringTestTable& operator=(const ZKSpringTestTable&) = default;
  double operator()(const double& x) const override {
    static const double xs[4] = {0.0, 0.001, 0.002, 0.004};
    static const double ys[4] = {0.0, 10.0, 15.0, 20.0};
    int k = 1;
    while (k < 3 && x > xs[k]) ++k;
    return ys[k - 1] + (ys[k] - ys[k - 1]) * (x - xs[k - 1]) / (xs[k] - xs[k - 1]);
  }
};
ZK_IMPLEMENT_OBJECT(ZKSpringTestTable, ZKFunction, 1)

namespace {

class SpringMaterialTest : public StructuresInputTest {
 protected:
  ZKSpringMaterial* read_spring(const std::string& parameters) {
    // The test program's function class is created by name once the program is a module.
    static const bool host = [] {
      zk_register_calling_module("ZKSpringTestHost");
      return true;
    }();
    (void)host;
    const zk_test::Raised r =
        run("TASK DIMENSION 2\nFUNCTION ID 3 TYPE \"ZKSpringTestTable\"\n"
            "MATERIAL ID 1 TYPE \"ZKSpringMaterial\" " +
            parameters + "\n");
    if (r.number != -1) {
      raised = r;
      return nullptr;
    }
    return dynamic_cast<ZKSpringMaterial*>(model->get_material_ptr(1));
  }
  static double step(ZKMaterial& m, ZKMaterPoint& p, double du, ZKMaterial::UpdateFlag flag) {
    RCV de(1), s;
    de(1) = du;
    m.calculate_response(de, flag, p, s);
    return s(1);
  }
  static double one(void (ZKMaterial::*form)(ZKMaterPoint&, RM&), ZKMaterial& m, ZKMaterPoint& p) {
    RM D;
    (m.*form)(p, D);
    return D(1, 1);
  }
  zk_test::Raised raised;
};

// Without a function the force accumulates K du: K = 200, du 0.01 then 0.02 gives 2 then
// 6; tangent and secant stiffness K (F / u = 6 / 0.03); a trial leaves the state.
TEST_F(SpringMaterialTest, LinearLawAccumulatesTheIncrements) {
  ZKSpringMaterial* spring = read_spring("K 200");
  ASSERT_NE(spring, nullptr) << raised.text;
  ZKSimpleMaterPoint point(*spring, 1.0);
  EXPECT_DOUBLE_EQ(step(*spring, point, 0.01, ZKMaterial::UPDATE_STATE), 2.0);
  EXPECT_DOUBLE_EQ(step(*spring, point, 0.02, ZKMaterial::UPDATE_STATE), 6.0);
  EXPECT_DOUBLE_EQ(step(*spring, point, 0.05, ZKMaterial::TRIAL_STATE), 16.0);
  auto* state = dynamic_cast<ZKSpringState*>(static_cast<ZKMaterState*>(point.state));
  ASSERT_NE(state, nullptr);
  EXPECT_DOUBLE_EQ(state->force(), 6.0);
  EXPECT_DOUBLE_EQ(state->displacement(), 0.03);
  EXPECT_DOUBLE_EQ(one(&ZKMaterial::tangent_stiff, *spring, point), 200.0);
  EXPECT_NEAR(one(&ZKMaterial::secant_stiff, *spring, point), 200.0, 1e-9);
  EXPECT_NEAR(one(&ZKMaterial::secant_compl, *spring, point), 0.005, 1e-15);
  EXPECT_DOUBLE_EQ(one(&ZKMaterial::tangent_compl, *spring, point), 0.005);
  EXPECT_EQ(state->get_data("SPRING_STRESS", 0), state->get_data(state->force_index));
}

// At zero displacement and force the secant forms fall back to K and 1 / K.
TEST_F(SpringMaterialTest, SecantFormsAtRestAreTheElasticOnes) {
  ZKSpringMaterial* spring = read_spring("K 400");
  ASSERT_NE(spring, nullptr) << raised.text;
  ZKSimpleMaterPoint point(*spring, 1.0);
  EXPECT_DOUBLE_EQ(one(&ZKMaterial::secant_stiff, *spring, point), 400.0);
  EXPECT_DOUBLE_EQ(one(&ZKMaterial::secant_compl, *spring, point), 1.0 / 400.0);
}

// With the table as its law the force is the table at the total displacement, at and
// between its points, whatever K was given; K becomes the slope at 0 (10000), and the
// tangent the slope of the segment that holds the displacement.
TEST_F(SpringMaterialTest, FunctionLawGivesTheTabulatedForce) {
  ZKSpringMaterial* spring = read_spring("K 5 FUNCTION 3");
  ASSERT_NE(spring, nullptr) << raised.text;
  EXPECT_NEAR(spring->K, 10000.0, 1e-6);
  ZKSimpleMaterPoint point(*spring, 1.0);
  struct Case {
    double du, force, tangent;
  };
  // Totals 0.001, 0.0015, 0.002, 0.003, 0.004.
  const Case cases[] = {{0.001, 10.0, 7500.0},  // at 0.001 the central difference straddles the kink
                        {0.0005, 12.5, 5000.0},
                        {0.0005, 15.0, 3750.0},
                        {0.001, 17.5, 2500.0},
                        {0.001, 20.0, 2500.0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(step(*spring, point, c.du, ZKMaterial::UPDATE_STATE), c.force, 1e-9);
    EXPECT_NEAR(one(&ZKMaterial::tangent_stiff, *spring, point), c.tangent, 1e-3 * c.tangent);
  }
  double f = 0.0;
  ASSERT_EQ(spring->get_parameter("function", f), 1);
  EXPECT_EQ(f, 1.0);  // the function's number in the model
}

// K not above 0 is error 503, a function id 0 error 504; another name ends the reading
// and stays in the input.
TEST_F(SpringMaterialTest, ParameterErrors) {
  EXPECT_EQ(read_spring("K 0"), nullptr);
  EXPECT_EQ(raised.number, 503);
  EXPECT_EQ(read_spring("K -2"), nullptr);
  EXPECT_EQ(raised.number, 503);
  TearDown();
  SetUp();
  EXPECT_EQ(read_spring("FUNCTION 0"), nullptr);
  EXPECT_EQ(raised.number, 504);
}

// The archive holds K, the function, density, expansion, the reserved integer and the
// damping coefficients; a copy of the stored bytes loads back the same values.
TEST_F(SpringMaterialTest, ArchiveRoundTrip) {
  ZKSpringMaterial* spring = read_spring("K 300 RHO 7 ALPHA 2e-5 DAMPING_MASS 0.1 DAMPING_STIFF 0.2");
  ASSERT_NE(spring, nullptr) << raised.text;
  const zk_test::Bytes bytes = zk_test::store(*spring);
  ZKSpringMaterial loaded;
  zk_test::load(bytes, loaded);
  EXPECT_EQ(loaded.K, 300.0);
  EXPECT_EQ(loaded.rho, 7.0);
  EXPECT_EQ(loaded.alpha, 2e-5);
  EXPECT_EQ(loaded.damping_mass, 0.1);
  EXPECT_EQ(loaded.damping_stiff, 0.2);
  RM D;
  loaded.elast_stiff(D);
  EXPECT_EQ(D(1, 1), 300.0);
}

// A schema 1 image holds K and the function only: the rest takes the defaults in the
// model's units (those of a new spring), not the stored density and damping.
TEST_F(SpringMaterialTest, SchemaOneArchiveTakesTheDefaults) {
  ZKSpringMaterial* spring = read_spring("K 300 RHO 7 DAMPING_MASS 0.1");
  ASSERT_NE(spring, nullptr) << raised.text;
  zk_test::Bytes bytes = zk_test::store(*spring);
  // The class's schema is the image's first 32-bit word; the later fields stay unread.
  ASSERT_GE(bytes.size(), 4u);
  bytes[0] = 1, bytes[1] = bytes[2] = bytes[3] = 0;
  ZKSpringMaterial loaded;
  zk_test::load(bytes, loaded);
  const ZKSpringMaterial fresh;
  EXPECT_EQ(loaded.K, 300.0);
  EXPECT_NE(loaded.rho, 7.0);
  EXPECT_DOUBLE_EQ(loaded.rho, fresh.rho);
  EXPECT_DOUBLE_EQ(loaded.alpha, fresh.alpha);
  EXPECT_EQ(loaded.damping_mass, 0.0);
}

// The echo names K and the function's number; the seven data items in their order.
TEST_F(SpringMaterialTest, EchoAndDataItems) {
  ZKSpringMaterial* spring = read_spring("K 200 FUNCTION 3");
  ASSERT_NE(spring, nullptr) << raised.text;
  out.str("");
  spring->write();
  EXPECT_EQ(out.str(), "K 10000 FUNCTION \n *data_id_ptr: 1 ");
  EXPECT_EQ(spring->number_of_items(), 7);
  const char* labels[] = {"Name           ", "K", "Function", "RHO", "ALPHA", "DAMP M", "DAMP K"};
  const int types[] = {2, 5, 3, 5, 5, 5, 5};
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(std::string(spring->item_label(i).GetString()), labels[i - 1]);
    EXPECT_EQ(spring->item_type(i), types[i - 1]);
  }
  EXPECT_EQ(*static_cast<int32_t*>(spring->item_ptr(3)), 3);  // the function's input id
  EXPECT_EQ(std::string(spring->item_label(8).GetString()), "UNKNOWN");
  EXPECT_EQ(spring->item_ptr(8), nullptr);
}

// The two results are registered at the integration points, with the suffix.
TEST_F(SpringMaterialTest, RegistersItsTwoResults) {
  ZKSpringMaterial* spring = read_spring("K 1");
  ASSERT_NE(spring, nullptr) << raised.text;
  spring->register_output_data("_#1");
  EXPECT_GE(model->output_register.find_data_attr("SPRING_STRESS_#1", "ELEMENT_IPS", -1, 0), 1);
  EXPECT_GE(model->output_register.find_data_attr("SPRING_STRAIN_#1", "ELEMENT_IPS", -1, 0), 1);
}

}  // namespace
