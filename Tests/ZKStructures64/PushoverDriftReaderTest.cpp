// Storey drifts of the damage limit state, the PUSHOVER_ANALYSIS reader, the archive
// with its schema gates and the status messages after a load step.
#include <cmath>

#include "PushoverTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKStep/ZKStep.h"

namespace {

// A curve whose criteria all hold (see the one-point evaluation): F 100, D 0.01, m 25.
void set_elastic(ZKPushoverAnalysis& po) {
  po.soil_factor = 1.2;
  po.period_t_b = 0.15;
  po.period_t_c = 0.5;
  po.period_t_d = 2.0;
  po.accel_ground = 0.5;
  po.accel_ground_d = 0.25;
  po.mass_norm = 25.0;
}

}  // namespace

// Storey 1 from the empty id (fixed origin) to node 2 at z 3, moved by (0.006, 0.008):
// resultant drift 0.01, ratio 0.01/3; storey 2 from node 2 to node 3 at z 6 moved by
// (0.009, 0.012): drift sqrt(0.003^2 + 0.004^2) = 0.005, ratio 0.005/3. On axis 1 alone the
// ratios are 0.006/3 and 0.003/3.
TEST_F(PushoverTest, StoreyDriftsGoverningStoreyAndLimit) {
  set_elastic(*po);
  add_node(2, {0.0, 0.0, 3.0}, {0.006, 0.008, 3.0});
  add_node(3, {0.0, 0.0, 6.0}, {0.009, 0.012, 6.0});
  set_curve({100.0}, {0.01});
  set_storeys({0, 2, 3});
  po->execute_pushover_analysis(*model);
  EXPECT_NEAR(po->r_shift, 0.01 / 3.0, 1e-15);
  EXPECT_EQ(po->storey, 1);
  EXPECT_EQ(po->po_status & 0x10u, 0x10u);

  po->horizontal_axis_id = 1;
  po->execute_pushover_analysis(*model);
  EXPECT_NEAR(po->r_shift, 0.006 / 3.0, 1e-15);

  // The resultant ratio 0.00333 exceeds 0.003: drift flag cleared, records kept.
  po->horizontal_axis_id = 0;
  po->storey_dls_coeff = 0.003;
  po->execute_pushover_analysis(*model);
  EXPECT_EQ(po->po_status & 0x10u, 0u);
  EXPECT_NEAR(po->r_shift, 0.006 / 3.0, 1e-15);
  EXPECT_EQ(ZKPushoverAnalysis::dls_status(po->po_status_with_memory), 1);  // decided before
}

TEST_F(PushoverTest, StoreyErrors) {
  set_elastic(*po);
  add_node(2, {0.0, 0.0, 3.0}, {0.0, 0.0, 3.0});
  add_node(4, {1.0, 0.0, 3.0}, {1.0, 0.0, 3.0});
  set_curve({100.0}, {0.01});
  set_storeys({2, 4});
  Raised r = raised_by([&] { po->execute_pushover_analysis(*model); });
  EXPECT_EQ(r.number, 305);
  EXPECT_NE(r.text.find("Zero storey height 0"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("for storey 1."), std::string::npos) << r.text;
  // An id that names no node is refused instead of indexing the nodes.
  set_storeys({2, 77});
  r = raised_by([&] { po->execute_pushover_analysis(*model); });
  EXPECT_EQ(r.number, 301);
  EXPECT_NE(r.text.find("77"), std::string::npos) << r.text;
}

TEST_F(PushoverTest, ReaderKeywords) {
  set_input(
      "GAMMA_FACTOR 1.3 FORCE_MONITOR_NAME \"BASE\" DISPLS_MONITOR_NAME \"TOP X\" MONITOR_ID 2 "
      "PERIOD_T_B 0.15 period_t_c 0.5 PERIOD_T_D 2 SOIL_FACTOR 1.2 ACCEL_GROUND 2.5 ACCEL_GROUND_D 1 "
      "STOREY_NODES_IDS 0 12 25 STEP 1");
  po->read_pushover_analysis();
  EXPECT_EQ(next_word(), "STEP");
  EXPECT_DOUBLE_EQ(po->gamma_factor_d, 1.3);
  EXPECT_DOUBLE_EQ(po->gamma_factor_f, 1.3);
  EXPECT_STREQ(po->force_monitor_name.GetString(), "BASE");
  EXPECT_STREQ(po->displs_monitor_name.GetString(), "TOP X");
  EXPECT_EQ(po->monitor_id, 2);
  EXPECT_DOUBLE_EQ(po->period_t_c, 0.5);
  EXPECT_DOUBLE_EQ(po->accel_ground, 2.5);
  ASSERT_EQ(po->storey_nodes_ids.GetSize(), 3);
  EXPECT_EQ(static_cast<int>(po->storey_nodes_ids(1)), 0);
  EXPECT_EQ(po->storey_nodes_ids(2).get_ref_id(), 12);
  EXPECT_EQ(po->storey_nodes_ids(3).get_ref_id(), 25);

  // A later command keeps what it does not repeat; GAMMA_FACTOR after _D sets both.
  set_input("IS_ACTIVE 1 GAMMA_FACTOR_D 1.4 GAMMA_FACTOR 1.2 END");
  po->read_pushover_analysis();
  EXPECT_EQ(po->is_active, 1);
  EXPECT_DOUBLE_EQ(po->gamma_factor_d, 1.2);
  EXPECT_DOUBLE_EQ(po->gamma_factor_f, 1.2);
  EXPECT_DOUBLE_EQ(po->accel_ground, 2.5);
  EXPECT_EQ(po->storey_nodes_ids.GetSize(), 3);
}

TEST_F(PushoverTest, ReaderSyntaxErrors) {
  set_input("ACCEL_GROUND abc END");
  EXPECT_EQ(raised_by([&] { po->read_pushover_analysis(); }).number, 501);
  set_input("FORCE_MONITOR_NAME BASE END");
  EXPECT_EQ(raised_by([&] { po->read_pushover_analysis(); }).number, 501);
}

TEST_F(PushoverTest, ExecuteRunsTheEvaluationOnTheCurrentModel) {
  set_curve({125.0}, {0.0125});
  set_input("GAMMA_FACTOR 1.25 MASS_NORM 25 SOIL_FACTOR 1.2 PERIOD_T_B 0.15 PERIOD_T_C 0.5 PERIOD_T_D 2 "
            "ACCEL_GROUND 0.5 ACCEL_GROUND_D 0.25 EXECUTE END");
  po->read_pushover_analysis();
  EXPECT_NEAR(po->period_t_norm, 3.14159265358979323846 / 10.0, 1e-14);
  EXPECT_EQ(po->po_status, 0x1Eu);
}

TEST_F(PushoverTest, ArchiveRoundTripKeepsEveryField) {
  add_node(5, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
  ZKPushoverAnalysis a;
  a.is_active = 1;
  a.force_monitor_name = "F";
  a.gamma_factor_f = 1.7;
  a.mass = 33.0;
  a.beta0 = 2.75;
  a.ext_p_f = 0.3;
  a.po_status = 0x16;
  a.po_status_with_memory = 0x1E;
  a.po_stop_if_uls_and_dls_flag = 1;
  a.po_stop_only_if_unstable_flag = 1;
  a.storey_nodes_ids.GetAtAdd();
  a.storey_nodes_ids.GetAtAdd().set_ref_id(5, -1);
  a.entry_damage_time = 2.5;
  a.dls_capacity = 0.02;
  a.uls_capacity = 0.03;
  a.storey = 2;
  a.dls_target_line_f.SetSize(2, -1);
  a.dls_target_line_f(2) = 9.0;
  a.spectrum_d.SetSize(1, -1);
  a.spectrum_d(1) = 4.0;
  a.first_curve_point = 3;
  a.uls_step_index = 4;
  a.dls_step_index = 5;
  a.period_t_norm = 0.31;
  a.max_accel_ground = 1.05;
  a.ductility = 1.25;
  const zk_test::Bytes bytes = zk_test::store(a);
  ZKPushoverAnalysis b;
  zk_test::load(bytes, b);
  EXPECT_EQ(b.is_active, 1);
  EXPECT_STREQ(b.force_monitor_name.GetString(), "F");
  EXPECT_DOUBLE_EQ(b.gamma_factor_f, 1.7);
  EXPECT_DOUBLE_EQ(b.mass, 33.0);
  EXPECT_DOUBLE_EQ(b.beta0, 2.75);
  EXPECT_DOUBLE_EQ(b.ext_p_f, 0.3);
  EXPECT_EQ(b.po_status, 0x16u);
  EXPECT_EQ(b.po_status_with_memory, 0x1Eu);
  EXPECT_EQ(b.po_stop_if_uls_and_dls_flag, 1);
  EXPECT_EQ(b.po_stop_only_if_unstable_flag, 1);
  ASSERT_EQ(b.storey_nodes_ids.GetSize(), 2);
  EXPECT_EQ(static_cast<int>(b.storey_nodes_ids(1)), 0);
  EXPECT_EQ(b.storey_nodes_ids(2).get_ref_id(), 5);
  EXPECT_DOUBLE_EQ(b.entry_damage_time, 2.5);
  EXPECT_DOUBLE_EQ(b.dls_capacity, 0.02);
  EXPECT_DOUBLE_EQ(b.uls_capacity, 0.03);
  EXPECT_EQ(b.storey, 2);
  ASSERT_EQ(b.dls_target_line_f.GetSize(), 2);
  EXPECT_DOUBLE_EQ(b.dls_target_line_f(2), 9.0);
  EXPECT_DOUBLE_EQ(b.spectrum_d(1), 4.0);
  EXPECT_EQ(b.first_curve_point, 3);
  EXPECT_EQ(b.uls_step_index, 4);
  EXPECT_EQ(b.dls_step_index, 5);
  EXPECT_DOUBLE_EQ(b.period_t_norm, 0.31);
  EXPECT_DOUBLE_EQ(b.max_accel_ground, 1.05);
  EXPECT_DOUBLE_EQ(b.ductility, 1.25);
}

// A schema-13 image written field by field in that schema's order: flag 1 of the stored
// word had the opposite sense, the stop flags are dropped, the gated fields take their
// defaults.
TEST_F(PushoverTest, ArchiveOfSchema13) {
  ZKPushoverAnalysis src;
  CRuntimeClass* record = ZKPushoverAnalysis::GetThisClass();
  const UINT schema = record->m_wSchema;
  record->m_wSchema = 13;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    src.ZKObject::Serialize(ar);
    ar << 1 << 1 << CString("F") << 2 << CString("D") << 3;
    ar << 1.1 << 1.2 << 20.0 << 21.0 << 0.15 << 0.5 << 2.0 << 1.0 << 2.5 << 1.2 << 2.0 << 1.0 << 1.5 << 0.8
       << 0.25;
    ar << 0.04 << 0.02 << 0x13u << 1 << 1;  // d_t, d_td, po_status, two stop flags
    src.storey_nodes_ids.Serialize(ar);
    ar << 0.004 << 3.5 << 0.011 << 3 << 0 << 0.005 << 0.012 << 1;
    for (int k = 0; k < 16; ++k) src.spectrum_d.Serialize(ar);
    ar << 2;  // first_curve_point
  });
  record->m_wSchema = schema;
  ZKPushoverAnalysis b;
  zk_test::load(bytes, b);
  EXPECT_EQ(b.po_status, 0x12u);
  EXPECT_EQ(b.po_status_with_memory, 0x12u);
  EXPECT_EQ(b.po_stop_if_uls_and_dls_flag, 0);
  EXPECT_EQ(b.po_stop_only_if_unstable_flag, 0);
  EXPECT_DOUBLE_EQ(b.gamma_factor_f, 1.2);
  EXPECT_DOUBLE_EQ(b.mass, 21.0);
  EXPECT_DOUBLE_EQ(b.ext_p_f, 0.25);
  EXPECT_DOUBLE_EQ(b.entry_damage_time, 3.5);
  EXPECT_DOUBLE_EQ(b.uls_capacity, 0.012);
  EXPECT_EQ(b.storey, 1);
  EXPECT_EQ(b.first_curve_point, 2);
  EXPECT_EQ(b.uls_step_index, 0);
  EXPECT_EQ(b.period_t_norm, 0.0);
  EXPECT_EQ(b.ductility, 0.0);
}

// A model whose step supervision abandons the run when the pushover object asks so.
class PushoverStopModel : public ZKFEModel {
 public:
  ZKPushoverAnalysis* po = nullptr;
  int abandon_step_execution() override { return po != nullptr && po->is_active != 0 ? po->stop_requested() : 0; }
};

TEST_F(PushoverTest, AfterLoadStepIssuesStatusMessagesAndAbandons) {
  PushoverStopModel stop_model;
  FE_Model_Ptr.set(&stop_model);
  stop_model.dimension = 3;
  stop_model.po = po.get();
  ZKOutputMonitor& m = stop_model.monitor_1;
  auto set = [&](const char* name, std::vector<double> v) {
    const int s = m.locate_name_id(name, 1, 0);
    m.series(s).SetSize(1, -1);
    m.series(s)(1).SetSize(static_cast<int>(v.size()), -1);
    for (size_t k = 0; k < v.size(); ++k) m.series(s)(1)(static_cast<int>(k) + 1) = v[k];
  };
  set("LD_DIAGRAM_VALUE_Y", {100.0});
  set("LD_DIAGRAM_VALUE_X", {0.01});
  set_elastic(*po);
  po->is_active = 1;
  ZKLoadStep step;
  unsigned int code = 0;
  msg.str("");
  // Met while the force still holds: the run goes on.
  EXPECT_EQ(po->after_load_step(stop_model, step, code), 0u);
  std::string text = msg.str() + err.str() + out.str();
  EXPECT_NE(text.find("PO status changed to ULS criteria satisfied."), std::string::npos) << text;
  EXPECT_NE(text.find("PO status changed to DLS criteria satisfied."), std::string::npos) << text;
  EXPECT_EQ(text.find("abandoned due to PO status."), std::string::npos) << text;
  // The force falls below 80 %: the ULS is decided and the run abandoned.
  set("LD_DIAGRAM_VALUE_Y", {100.0, 50.0});
  set("LD_DIAGRAM_VALUE_X", {0.01, 0.02});
  EXPECT_EQ(po->after_load_step(stop_model, step, code), 0x20u);
  EXPECT_EQ(code, 0x20u);
  text = msg.str() + err.str() + out.str();
  EXPECT_NE(text.find("abandoned due to PO status."), std::string::npos) << text;
  FE_Model_Ptr.set(model.get());
}

// The messages of a change of single flags. The one-point curve of the evaluation tests
// gives 0x1A (force, DLS displacement, drift) with the generic code and 0x12 (force,
// drift) with the Romanian code; the word before the step is set by hand.
TEST_F(PushoverTest, AfterLoadStepMessagesOfSingleFlags) {
  struct Case {
    int code;
    unsigned int before;
    const char* shown;
  };
  const Case cases[] = {
      {0, 0x1E, "PO status changed to displacement criterion not satisfied."},
      {0, 0x18, "PO status changed to force criterion satisfied."},
      {0, 0x0A, "PO status changed to DLS criteria satisfied."},
      {2, 0x1A, "PO status changed to DLS displacement criterion not satisfied."},
  };
  for (const Case& c : cases) {
    ZKPushoverAnalysis p;
    p.soil_factor = 1.2;
    p.period_t_b = 0.15;
    p.period_t_c = 0.5;
    p.period_t_d = 2.0;
    p.accel_ground = 2.0;
    p.accel_ground_d = 1.0;
    p.gamma_factor_d = p.gamma_factor_f = 1.25;
    p.mass_norm = p.mass = 25.0;
    p.po_status = c.before;
    model->building_code = c.code;
    set_curve({125.0}, {0.0125});
    ZKLoadStep step;
    unsigned int code = 1;
    msg.str("");
    err.str("");
    out.str("");
    EXPECT_EQ(p.after_load_step(*model, step, code), 1u);  // the model core never abandons
    const std::string text = msg.str() + err.str() + out.str();
    EXPECT_NE(text.find(c.shown), std::string::npos) << std::hex << c.before << ": " << text;
    EXPECT_EQ(text.find("abandoned"), std::string::npos);
  }
}
