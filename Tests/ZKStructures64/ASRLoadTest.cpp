// The alkali-silica reaction load: its model functions against their formulas, the
// reaction-extent iteration, the mode words and other keywords of its input with their
// unit conversions, its archive (also of an older schema) and its element result.
#include <cmath>
#include <string>

#include "StructuresTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKElementLoad/ZKElementASRLoad.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKOutputRegister.h"

namespace {

class ASRLoadTest : public StructuresInputTest {
 protected:
  // The model works in MN, m, kg (stresses in MPa, densities in kg/m^3), C and days.
  ZKElementASRLoad* read_load(const std::string& words) {
    const std::string text =
        "TASK DIMENSION 3\nUNITS FORCE \"MN\" LENGTH \"m\" MASS \"kg\" TIME \"day\" TEMPERATURE \"C\" ;\n"
        "LOAD CASE 1 LOAD ASR GROUP 1 " +
        words + "\n";
    last = run(text);
    if (last.number != -1) return nullptr;
    return dynamic_cast<ZKElementASRLoad*>(static_cast<ZKLoad*>(model->load_cases(1).loads(1)));
  }
  zk_test::Raised last;
};

TEST_F(ASRLoadTest, StressHumidityAndMixFactorsFollowTheirFormulas) {
  ZKElementASRLoad* load = read_load("");
  ASSERT_NE(load, nullptr) << err.str();
  // Stress factor of the mean stress s = -(s1 + s2 + s3) / (3 fc), b = exp(beta_shape):
  // 1 - s b / (1 - (1 - b) s) in compression, 1 in tension or without a strength.
  const double b = std::exp(-2.0);
  struct Case {
    double s1, s2, s3, fc, gamma;
  };
  const Case cases[] = {
      {1.0, 2.0, 3.0, 30.0, 1.0},        // tension
      {0.0, 0.0, 0.0, 30.0, 1.0},        // unstressed
      {-30.0, -30.0, -30.0, 30.0, 0.0},  // mean compression equal to fc
      {-15.0, -15.0, -15.0, 30.0, 1.0 - 0.5 * b / (1.0 - 0.5 * (1.0 - b))},  // about 0.881
      {-45.0, 0.0, 0.0, 30.0, 1.0 - 0.5 * b / (1.0 - 0.5 * (1.0 - b))},
      {-20.0, -20.0, -20.0, 0.0, 1.0},   // no strength known
  };
  for (const Case& c : cases) EXPECT_NEAR(load->gamma_c_fnc(c.s1, c.s2, c.s3, c.fc), c.gamma, 1e-12) << c.s1;
  EXPECT_NEAR(load->gamma_c_fnc(-15, -15, -15, 30), 0.8808, 1e-4);
  load->beta_shape = 1.5;  // any shape: no expansion at the mean compression fc
  EXPECT_NEAR(load->gamma_c_fnc(-30, -30, -30, 30), 0.0, 1e-12);

  // Weights: full above S_L = -0.3 MPa, none below S_U = -10 MPa, log-linear between
  // (one half at the geometric mean of the two).
  EXPECT_EQ(load->weight_factor(0.5), 1.0);
  EXPECT_EQ(load->weight_factor(-0.2), 1.0);
  EXPECT_NEAR(load->weight_factor(-0.3), 1.0, 1e-12);
  EXPECT_NEAR(load->weight_factor(-std::sqrt(3.0)), 0.5, 1e-12);
  EXPECT_NEAR(load->weight_factor(-10.0), 0.0, 1e-12);
  EXPECT_EQ(load->weight_factor(-12.0), 0.0);

  // Humidity factor (h - 0.75) / 0.25, negative below H_MIN.
  EXPECT_NEAR(load->f_m_fnc(1.0), 1.0, 1e-12);
  EXPECT_NEAR(load->f_m_fnc(0.75), 0.0, 1e-12);
  EXPECT_NEAR(load->f_m_fnc(0.5), -1.0, 1e-12);

  // Asymptotic strain: the alkali 6.2 - 3.7 = 2.5 kg/m^3 is less than the silica needs
  // (0.218 x 0.154 x 0.3 x 1613.4 = 16.25), so eps_inf = 2.5 x 1e-6 / 0.154.
  EXPECT_NEAR(load->eps_cal_inf_fnc(), 2.5e-6 / 0.154, 1e-15);
  load->total_alkali = 30.0;  // more alkali than the silica needs: all silica reacts
  EXPECT_NEAR(load->eps_cal_inf_fnc(), 0.3 * 1613.4 * 1e-6 * 0.218, 1e-15);
  load->total_alkali = 3.0;  // below the threshold: no reaction products
  EXPECT_EQ(load->eps_cal_inf_fnc(), 0.0);

  // Reduction factors 1 - (1 - beta) xi.
  double fE = 0, ft = 0, fc = 0, fG = 0;
  load->damage_EfG(0.5, fE, ft, fc, fG);
  EXPECT_NEAR(fE, 0.55, 1e-15);
  EXPECT_NEAR(ft, 0.8, 1e-15);
  EXPECT_NEAR(fc, 0.875, 1e-15);
  EXPECT_NEAR(fG, 0.8, 1e-15);
  load->damage_EfG(1.0, fE, ft, fc, fG);
  EXPECT_NEAR(fE, 0.1, 1e-15);
  EXPECT_NEAR(fc, 0.75, 1e-15);
}

TEST_F(ASRLoadTest, ArrheniusTimesAndTheReactionExtentIteration) {
  ZKElementASRLoad* load = read_load("");
  ASSERT_NE(load, nullptr) << err.str();
  // At the reference 311.15 K the times are their inputs; at 300 K they grow by
  // exp(U (1/300 - 1/311.15)).
  EXPECT_NEAR(load->tau_c_fnc_(311.15), 80.0, 1e-12);
  EXPECT_NEAR(load->tau_l_fnc_(311.15), 145.0, 1e-12);
  EXPECT_NEAR(load->tau_c_fnc_(300.0), 80.0 * std::exp(5400.0 / 300.0 - 5400.0 / 311.15), 1e-9);
  EXPECT_NEAR(load->tau_l_fnc_(300.0), 145.0 * std::exp(9400.0 / 300.0 - 9400.0 / 311.15), 1e-9);
  const double e = std::exp(-145.0 / 80.0);
  EXPECT_NEAR(load->lambda_fnc(311.15, 0.3), (e + 1.0) / (e + 0.3), 1e-14);

  // One backward-Euler step: (xi - xi_n)/dt tau_c Lambda(xi) = 1 - xi within the
  // residual tolerance 1e-5, the extent growing and staying below 1.
  struct Step {
    double ksi_n, dt;
  };
  const Step steps[] = {{0.0, 1.0}, {0.0, 30.0}, {0.4, 10.0}, {0.95, 500.0}};
  for (const Step& s : steps) {
    double ksi = -1.0;
    ASSERT_EQ(load->solve_ksi_n1(s.ksi_n, s.dt, 80.0, 311.15, ksi), 1) << s.ksi_n;
    const double r = (ksi - s.ksi_n) / s.dt * 80.0 * load->lambda_fnc(311.15, ksi) - (1.0 - ksi);
    EXPECT_LE(std::fabs(r), 1e-5);
    EXPECT_GT(ksi, s.ksi_n);
    EXPECT_LT(ksi, 1.0);
  }
  // No iterations allowed: the answer 0 at once with the start value; zero iterations:
  // only the start value is tried.
  load->max_iters = -1;
  double ksi = -1.0;
  EXPECT_EQ(load->solve_ksi_n1(0.2, 10.0, 80.0, 311.15, ksi), 0);
  EXPECT_EQ(ksi, 0.2);
  load->max_iters = 0;
  EXPECT_EQ(load->solve_ksi_n1(0.2, 10.0, 80.0, 311.15, ksi), 0);
}

TEST_F(ASRLoadTest, KeywordsAreReadInTheirUnitsAndModeWordsChangeTheBits) {
  ZKElementASRLoad* load = read_load(
      "U_C 5000 THETA_0 30 TAU_C_0 70 TAU_L_0 100 STEP_TIME_INCR 5 SAND_MASS 1500 MEASSURED_ASR_STRAIN 2e-6 "
      "S_L -0.5 S_U -8 BETA_FC 0.7 H_AVER 0.1 MAX_NUMBER_OF_ITERS 7 T_AVER_OFFSET 2 TIME_FNC_ID 4");
  ASSERT_NE(load, nullptr) << err.str();
  EXPECT_NEAR(load->U_C, 5273.15, 1e-9);  // converted as a temperature
  EXPECT_NEAR(load->theta_0, 303.15, 1e-9);
  EXPECT_EQ(load->tau_c_0, 70.0);
  EXPECT_EQ(load->tau_l_0, 100.0);
  EXPECT_EQ(load->step_time_incr, 5.0);
  EXPECT_EQ(load->sand_mass, 1500.0);
  EXPECT_EQ(load->measured_strain, 2e-6);
  EXPECT_EQ(load->S_L, -0.5);
  EXPECT_EQ(load->S_U, -8.0);
  EXPECT_EQ(load->beta_fc, 0.7);
  EXPECT_EQ(load->H_aver_offset, 0.1);
  EXPECT_EQ(load->max_iters, 7);
  EXPECT_EQ(load->T_aver_offset, 2.0);
  EXPECT_EQ(load->time_fnc_id.get_ref_id(), 4);
  EXPECT_EQ(load->mode, 125);
  EXPECT_EQ(load->local, 1);
  // The results the load reports in.
  EXPECT_GE(model->output_register.find_data_attr("ASR_KSI", "ELEMENTS", -1, 0), 1);
  EXPECT_GE(model->output_register.find_data_attr("ELEM_INIT_STRAIN_INCR", "ELEMENT_IPS", -1, 0), 1);
  EXPECT_GE(model->output_register.find_data_attr("ELEM_INIT_STRESS_INCR", "ELEMENT_NODES", -1, 0), 1);
  // The items after those of the initial strain load.
  const int n = load->number_of_items() - 16;
  EXPECT_EQ(std::string(load->item_label(n + 1).GetString()), "U_c");
  EXPECT_EQ(std::string(load->item_units(n + 6).GetString()), "kgm^-3");
  EXPECT_EQ(std::string(load->item_units(n + 14).GetString()), "Day");
  EXPECT_EQ(load->item_type(n + 13), 3);
  EXPECT_EQ(*static_cast<int*>(load->item_ptr(n + 16)), 4);
  EXPECT_EQ(*static_cast<double*>(load->item_ptr(n + 14)), 5.0);

  struct Mode {
    const char* words;
    int mode;
  };
  const Mode modes[] = {
      {"MODE APPLY_NOTHING", 0},
      {"MODE APPLY_INIT_STRAINS", 1},
      {"MODE APPLY_INIT_STRESSES_DIRECT APPLY_INIT_STRESSES", 4},  // the later word wins
      {"ASR_MODE APPLY_INIT_STRESSES_INDIRECT APPLY_INIT_STRESSES_DIRECT", 2},
      {"MODE APPLY_INIT_STRAINS APPLY_REDUCTION_ALL", 121},
      {"MODE APPLY_REDUCTION_E APPLY_REDUCTION_FC", 72},
      {"MODE APPLY_REDUCTION_FT APPLY_REDUCTION_GF APPLY_NOTHING APPLY_REDUCTION_GF", 32},
      {"MODE APPLY_ALL", 125},
      {"MODE APPLY_INIT_STRAINS H_MIN 0.5", 1},  // the list ends at the next keyword
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.words);
    TearDown();
    SetUp();
    ZKElementASRLoad* l = read_load(m.words);
    ASSERT_NE(l, nullptr) << err.str();
    EXPECT_EQ(l->mode, m.mode);
  }
  TearDown();
  SetUp();
  ASSERT_NE(read_load("MODE APPLY_NOTHING H_MIN 0.5"), nullptr);
}

TEST_F(ASRLoadTest, DefaultsFollowTheModelUnits) {
  // N, mm, t: stresses in MPa (N/mm^2), densities in t/mm^3.
  ASSERT_EQ(run("TASK DIMENSION 3\nUNITS FORCE \"N\" LENGTH \"mm\" MASS \"ton\" TIME \"sec\" ;\n").number, -1);
  ZKElementASRLoad load;
  EXPECT_NEAR(load.sand_mass, 1613.4e-12, 1e-22);
  EXPECT_NEAR(load.threshold_alkali, 3.7e-12, 1e-24);
  EXPECT_NEAR(load.measured_strain, 1e-6 * 1e12, 1e-3);
  EXPECT_NEAR(load.S_L, -0.3, 1e-15);
  EXPECT_NEAR(load.S_U, -10.0, 1e-15);
  EXPECT_EQ(load.T_aver_offset, 0.0);
  EXPECT_NEAR(load.eps_cal_inf_fnc(), 2.5e-6 / 0.154, 1e-15);  // the same strain in any units
}

TEST_F(ASRLoadTest, ArchiveKeepsEveryStoredFieldAndOlderSchemasGetTheirDefaults) {
  ZKElementASRLoad* load = read_load(
      "U_C 5000 TAU_C_0 70 SAND_MASS 1500 THRESHOLD_ALKALI_IN_CONCRETE 3 MAX_NUMBER_OF_ITERS 9 STEP_TIME_INCR 2 "
      "T_AVER_OFFSET 1.5 TIME_FNC_ID 2 S_L -0.4 BETA_GF 0.5 H_MIN 0.6 BETA_SHAPE_FACTOR -1 BETA_FC 0.8 "
      "MODE APPLY_INIT_STRAINS APPLY_INIT_STRESSES_DIRECT");
  ASSERT_NE(load, nullptr) << err.str();
  load->init_stress_load.allocate_init_stress_in_IP(2, 3);
  load->init_stress_load.ip_values(2)(3) = 4.5;
  load->tolerance = 1e-3;
  ZKElementASRLoad back;
  zk_test::load(zk_test::store(*load), back);
  EXPECT_NEAR(back.U_C, 5273.15, 1e-9);
  EXPECT_EQ(back.tau_c_0, 70.0);
  EXPECT_EQ(back.sand_mass, 1500.0);
  EXPECT_EQ(back.threshold_alkali, 3.0);
  EXPECT_EQ(back.max_iters, 9);
  EXPECT_EQ(back.step_time_incr, 2.0);
  EXPECT_EQ(back.T_aver_offset, 1.5);
  EXPECT_EQ(back.time_fnc_id.get_ref_id(), 2);
  EXPECT_EQ(back.S_L, -0.4);
  EXPECT_EQ(back.beta_Gf, 0.5);
  EXPECT_EQ(back.H_min, 0.6);
  EXPECT_EQ(back.beta_shape, -1.0);
  EXPECT_EQ(back.beta_fc, 0.8);
  EXPECT_EQ(back.mode, 3);
  EXPECT_EQ(back.local, 1);
  ASSERT_EQ(back.init_stress_load.ip_values.GetSize(), 2);
  EXPECT_EQ(back.init_stress_load.ip_values(2)(3), 4.5);
  EXPECT_EQ(back.tolerance, 1e-5);  // not archived
  ZKElementASRLoad copy(*load);
  EXPECT_EQ(copy.beta_fc, 0.8);
  EXPECT_EQ(copy.tolerance, 1e-5);  // not copied

  // Schema 3: the archive ends after S_L .. BETA_GF; the later fields take their defaults
  // and there is no stress load. The embedded stress load's part is as long as a second
  // stress load in one archive plus its own class version.
  ZKElementInitialStressLoad a, b;
  const zk_test::Bytes one = zk_test::store(a);
  const zk_test::Bytes two = zk_test::store_bytes([&](CArchive& ar) {
    a.Serialize(ar);
    b.Serialize(ar);
  });
  ZKElementASRLoad plain = *load;
  plain.init_stress_load = ZKElementInitialStressLoad();
  zk_test::Bytes bytes = zk_test::store(plain);
  const std::size_t tail = 3 * 8 + 4 + 8 + (two.size() - one.size()) + 4;
  ASSERT_GT(bytes.size(), tail);
  bytes.resize(bytes.size() - tail);
  ASSERT_EQ(bytes[0], 6);
  bytes[0] = 3;
  ZKElementASRLoad old;
  old.H_min = 0.1;
  old.mode = 1;
  old.beta_fc = 0.1;
  old.init_stress_load.allocate_init_stress_in_IP(1, 1);
  zk_test::load(bytes, old);
  EXPECT_EQ(old.S_L, -0.4);
  EXPECT_EQ(old.beta_Gf, 0.5);
  EXPECT_EQ(old.mode, 125);
  EXPECT_EQ(old.beta_fc, 0.75);
  EXPECT_EQ(old.H_min, 0.75);
  EXPECT_EQ(old.H_aver_offset, 0.0);
  EXPECT_EQ(old.beta_shape, -2.0);
  EXPECT_EQ(old.init_stress_load.ip_values.GetSize(), 0);
  EXPECT_EQ(old.time_fnc_id.get_ref_id(), 2);
  // A stored schema below 1 is refused.
  bytes[0] = 0;
  ZKElementASRLoad none;
  EXPECT_EQ(zk_test::raised_by([&] { zk_test::load(bytes, none); }).number, 303);
}

TEST_F(ASRLoadTest, GlobalFrameAndUnreadableNumbersAreInputErrors) {
  EXPECT_EQ(read_load("GLOBAL"), nullptr);
  EXPECT_EQ(last.number, 513);
  TearDown();
  SetUp();
  EXPECT_EQ(read_load("BETA_E x"), nullptr);
  EXPECT_EQ(last.number, 501);
}

TEST(ASRResultTest, ElementRecordIsCopiedWithItsLabels) {
  ZKData_ASR_KSI attr;
  EXPECT_EQ(std::string(attr.label().GetString()), "ASR_KSI");
  EXPECT_EQ(std::string(attr.description().GetString()), "ASR data");
  EXPECT_EQ(std::string(attr.item_label(1).GetString()), "Ksi");
  EXPECT_EQ(std::string(attr.item_label(8).GetString()), "PrevGfCoeff");
  EXPECT_EQ(std::string(attr.item_label(10).GetString()), "Aver.EpsV");
  EXPECT_EQ(std::string(attr.item_label(11).GetString()), "Undef");
  EXPECT_EQ(std::string(attr.item_units(3).GetString()), "None");
  // A new record: the factors 1, the extent and the mean strain 0.
  ZKElement element;
  AB_UM<double, double>* record = zk_element_ASR_record(element);
  ASSERT_EQ(record->GetSize(), 10);
  EXPECT_EQ((*record)(1), 0.0);
  for (int k = 2; k <= 9; ++k) EXPECT_EQ((*record)(k), 1.0) << k;
  EXPECT_EQ((*record)(10), 0.0);
  (*record)(1) = 0.25;
  EXPECT_EQ((*zk_element_ASR_record(element))(1), 0.25);  // found again, not renewed
}

}  // namespace
