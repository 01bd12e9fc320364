// Load steps: the STEP command's definitions over id ranges, the step classes' check,
// reduction, items and archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessInputTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKStep/ZKStep.h"

namespace {

using zk_test::Bytes;

class StepTest : public ProcessInputTest {
 protected:
  ZKStep* step(int ref) {
    const int i = model->steps_smart_ids_map.get_id(ref, -1, 1);
    if (i < 1 || i > model->steps.GetSize()) return nullptr;
    return static_cast<ZKStep*>(model->steps(i));
  }
  ZKLoadStep* load_step(int ref) { return dynamic_cast<ZKLoadStep*>(step(ref)); }
  // A load step of the model with the load cases (user ids) and multipliers given.
  ZKLoadStep& make_step(const std::vector<int>& cases, const std::vector<double>& multipliers) {
    std::string text = "STEP ID 1 STATIC LOAD CASE";
    for (size_t i = 0; i < cases.size(); ++i)
      text += " " + std::to_string(cases[i]) + " * " + std::to_string(multipliers[i]);
    text += "\n";
    const Outcome r = run(text);
    EXPECT_EQ(r.number, -1) << r.text;
    return *load_step(1);
  }
};

// STEP ID 2 TO 10 BY 4 defines steps 2, 6 and 10 with one definition; ID 5 alone one.
TEST_F(StepTest, IdRangesDefineOneStepPerId) {
  struct Case {
    const char* range;
    std::vector<int> ids;
  };
  for (const Case& c : {Case{"ID 2 TO 10 BY 4", {2, 6, 10}}, Case{"ID 5", {5}}, Case{"ID 3 TO 1 BY -1", {3, 2, 1}}}) {
    SCOPED_TRACE(c.range);
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    const Outcome r = run(std::string("LOAD CASE 1\nLOAD CASE 2\nSTEP ") + c.range +
                          " STATIC NAME \"push\" LOAD CASE 1 * 1.5 ID 2 * -2\n");
    ASSERT_EQ(r.number, -1) << r.text;
    EXPECT_EQ(model->steps.GetSize(), static_cast<int>(c.ids.size()));
    for (int id : c.ids) {
      ZKLoadStep* s = load_step(id);
      ASSERT_NE(s, nullptr) << id;
      EXPECT_STREQ(s->GetRuntimeClass()->m_lpszClassName, "ZKStaticLoadStep");
      EXPECT_EQ(s->id.get_ref_id(), id);
      EXPECT_STREQ(s->name.GetString(), "push");
      ASSERT_EQ(s->load_case_ids.GetSize(), 2);
      EXPECT_EQ(s->load_case_ids(1).get_ref_id(), 1);
      EXPECT_EQ(s->load_case_ids(2).get_ref_id(), 2);
      EXPECT_DOUBLE_EQ(s->multipliers(1), 1.5);
      EXPECT_DOUBLE_EQ(s->multipliers(2), -2.0);
      EXPECT_EQ(r.number, -1);
    }
  }
}

TEST_F(StepTest, RedefiningAStepReplacesIt) {
  ASSERT_EQ(run("LOAD CASE 1\nSTEP ID 1 TO 2 STATIC LOAD CASE 1 * 1\nSTEP ID 2 STATIC LOAD CASE 1 * 3\n").number, -1);
  ASSERT_EQ(model->steps.GetSize(), 2);
  EXPECT_DOUBLE_EQ(load_step(1)->multipliers(1), 1.0);
  EXPECT_DOUBLE_EQ(load_step(2)->multipliers(1), 3.0);
  EXPECT_EQ(load_step(2)->id.get_ref_id(), 2);
}

// TYPE forms "ZK" + Word + "LoadStep"; transient gives the static class.
TEST_F(StepTest, TypeWordNamesTheStepClass) {
  ASSERT_EQ(run("STEP ID 1 TYPE transient NAME \"t\"\n").number, -1);
  EXPECT_STREQ(step(1)->GetRuntimeClass()->m_lpszClassName, "ZKStaticLoadStep");
  const Outcome r = run("STEP ID 2 TYPE foo\n");
  EXPECT_EQ(r.number, 506);
  EXPECT_NE(r.text.find("Illegal (unregistered) entity: ZKFooLoadStep"), std::string::npos) << r.text;
}

// Errors of the command and of the readers.
TEST_F(StepTest, InputErrors) {
  struct Case {
    const char* text;
    int number;
  };
  const Case cases[] = {
      {"STEP ID", 502},                          // no range at the end of the input
      {"STEP ID 1 TO 5 BY -1 STATIC\n", 504},    // a downward step over an upward range
      {"STEP ID 1 BY 0 STATIC\n", 503},          // a zero step
      {"STEP ID 1 STATIC NAME push\n", 501},     // the name is not quoted
      {"STEP ID 1 STATIC LOAD CASE 1 1.0\n", 501},  // "*" missing
      {"STEP ID 1 STATIC LOAD CASE 1 * x\n", 501},  // no multiplier
      {"STEP ID 1 STATIC LOAD CASE 1", 501},     // the input ends before "*"
      {"STEP ID 1 STATIC LOAD CASE 1 *", 501},   // the input ends before the multiplier
      {"STEP ID 1 STATIC LOAD CASE 1 * 2 ID", -1},  // a last "ID" with nothing after it
      {"STEP ID 1 TYPE", 501},                   // no class word
      {"STEP ID 7 EXECUTE\n", 504},              // no step 7 to run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    EXPECT_EQ(run(c.text).number, c.number);
  }
}

TEST_F(StepTest, CheckComparesTheListsAndResolvesTheLoadCases) {
  ASSERT_EQ(run("LOAD CASE 1 NAME \"dead\"\nLOAD CASE 2\n").number, -1);
  ZKLoadStep s;
  s.name = "s";
  SId<int, int, ZKLoadCase> lc1, lc2;
  lc1.attach_id(model->load_cases_smart_ids_map.get_id(1, -1, 1));
  lc2.attach_id(model->load_cases_smart_ids_map.get_id(2, -1, 1));
  s.load_case_ids.SetSize(2, -1);
  s.load_case_ids(1) = lc1;
  s.load_case_ids(2) = lc2;
  s.multipliers.Add(1.0);
  zk_test::Raised r = zk_test::raised_by([&] { s.check(model.get()); });
  EXPECT_EQ(r.number, 301);
  EXPECT_NE(r.text.find("Invalid number of load case multipliers: 1 specified, in load step id"), std::string::npos)
      << r.text;
  s.multipliers.Add(2.0);
  EXPECT_EQ(zk_test::raised_by([&] { s.check(model.get()); }).number, -1);

  // A load case never defined: its id is a placeholder.
  ASSERT_EQ(run("STEP ID 3 STATIC LOAD CASE 9 * 1\n").number, -1);
  r = zk_test::raised_by([&] { load_step(3)->check(model.get()); });
  EXPECT_EQ(r.number, 301);
  EXPECT_NE(r.text.find("Invalid load_case id: "), std::string::npos) << r.text;
}

// reduce_step_load: coeff 0.5 with n = -1 halves and keeps; coeff 1 with n = 2 keeps
// the first two of three.
TEST_F(StepTest, ReduceStepLoadScalesAndCuts) {
  struct Case {
    double coeff;
    int n;
    std::vector<double> multipliers;
  };
  for (const Case& c : {Case{0.5, -1, {0.5, 1.0, 1.5}}, Case{1.0, 2, {1.0, 2.0}}, Case{2.0, 0, {}},
                        Case{1.0, 5, {1.0, 2.0, 3.0}}}) {
    SCOPED_TRACE(c.n);
    ZKLoadStep& s = make_step({1, 2, 3}, {1.0, 2.0, 3.0});
    s.reduce_step_load(c.coeff, c.n, 0);
    ASSERT_EQ(s.multipliers.GetSize(), static_cast<int>(c.multipliers.size()));
    EXPECT_EQ(s.load_case_ids.GetSize(), s.multipliers.GetSize());
    for (size_t i = 0; i < c.multipliers.size(); ++i)
      EXPECT_DOUBLE_EQ(s.multipliers(static_cast<int>(i) + 1), c.multipliers[i]);
    int n = -1, m = -1;
    s.get_step_lc_dim(n, m);
    EXPECT_EQ(n, static_cast<int>(c.multipliers.size()));
    EXPECT_EQ(m, 0);
  }
}

TEST_F(StepTest, ReferenceIdsAndCoefficientsByIndex) {
  ZKLoadStep& s = make_step({4, 7}, {0.25, 3.0});
  int lc = -5;
  double c = -5.0;
  EXPECT_EQ(s.get_ref_lc_id_and_coef(0, lc, c), 0);
  EXPECT_EQ(s.get_ref_lc_id_and_coef(3, lc, c), 0);
  EXPECT_EQ(lc, -5);
  EXPECT_EQ(c, -5.0);
  EXPECT_EQ(s.get_ref_lc_id_and_coef(2, lc, c), 1);
  EXPECT_EQ(lc, 7);
  EXPECT_EQ(c, 3.0);
  EXPECT_EQ(s.get_load_case_id(3), 0);
  EXPECT_EQ(s.get_load_case_id(1), static_cast<int>(s.load_case_ids(1)));
  ZKStep base;
  EXPECT_EQ(base.get_ref_lc_id_and_coef(1, lc, c), 0);
  EXPECT_EQ(base.get_load_case_id(1), 0);
}

// Three load cases: "Step", "Step name ", "LambdaIncr", then "Load Id", "Multiplier"
// three times; the pointers reach the users' ids through the model's maps.
TEST_F(StepTest, ItemsOfALoadStep) {
  ZKLoadStep& s = make_step({4, 7, 9}, {0.25, 3.0, 1.0});
  s.lambda_incr = 0.75;
  ASSERT_EQ(s.number_of_items(), 9);
  const char* labels[] = {"Step", "Step name ", "LambdaIncr", "Load Id", "Multiplier",
                          "Load Id", "Multiplier", "Load Id", "Multiplier"};
  const int types[] = {3, 2, 5, 3, 5, 3, 5, 3, 5};
  for (int k = 1; k <= 9; ++k) {
    EXPECT_STREQ(s.item_label(k).GetString(), labels[k - 1]) << k;
    EXPECT_EQ(s.item_type(k), types[k - 1]) << k;
    EXPECT_STREQ(s.item_units(k).GetString(), "None");
  }
  EXPECT_EQ(*static_cast<int*>(s.item_ptr(1)), 1);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(s.item_ptr(3)), 0.75);
  EXPECT_EQ(*static_cast<int*>(s.item_ptr(6)), 7);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(s.item_ptr(9)), 1.0);
  EXPECT_EQ(s.item_ptr(10), nullptr);
  EXPECT_EQ(s.type_of_items(), 7);
  EXPECT_STREQ(s.description().GetString(), "General step loads");
  EXPECT_STREQ(ZKStep().description().GetString(), "Step loads");
  EXPECT_EQ(ZKStep().number_of_items(), 3);
  EXPECT_EQ(zk_test::raised_by([&] { s.write(out); }).number, 303);
  EXPECT_STREQ(s.label(model.get()).GetString(), "load step id: 1, name: ");
}

// The archive round trip; an archive of step schema 1 has no lambda_incr.
TEST_F(StepTest, ArchiveAndSchemaOne) {
  ZKLoadStep& s = make_step({4, 7}, {0.25, 3.0});
  s.lambda_incr = 0.5;
  s.name = "n";
  const Bytes bytes = zk_test::store(s);
  ZKStaticLoadStep copy;
  zk_test::load(bytes, copy);
  EXPECT_EQ(copy.lambda_incr, 0.5);
  EXPECT_STREQ(copy.name.GetString(), "n");
  ASSERT_EQ(copy.multipliers.GetSize(), 2);
  EXPECT_EQ(copy.load_case_ids(2).get_ref_id(), 7);

  ZKStep plain;
  plain.name = "p";
  plain.lambda_incr = 0.5;
  Bytes old = zk_test::store(plain);
  old.resize(old.size() - 8);  // without lambda_incr
  old[0] = 1;                  // ZKStep schema 1
  ZKStep loaded;
  loaded.lambda_incr = 9.0;
  zk_test::load(old, loaded);
  EXPECT_EQ(loaded.lambda_incr, 0.0);
  EXPECT_STREQ(loaded.name.GetString(), "p");
  old[0] = 0;
  EXPECT_EQ(zk_test::raised_by([&] { zk_test::load(old, loaded); }).number, 303);
}

TEST_F(StepTest, CopiesAndDeleteContents) {
  ZKLoadStep& s = make_step({4}, {0.25});
  s.lambda_incr = 2.0;
  ZKLoadStep copy(s);
  EXPECT_EQ(copy.multipliers(1), 0.25);
  EXPECT_EQ(copy.load_case_ids(1).get_ref_id(), 4);
  ZKStaticLoadStep other;
  static_cast<ZKObject&>(other) = static_cast<const ZKObject&>(s);
  EXPECT_EQ(other.lambda_incr, 2.0);
  copy.delete_contents();
  EXPECT_EQ(copy.lambda_incr, 0.0);
  EXPECT_TRUE(copy.name.IsEmpty());
  EXPECT_EQ(copy.multipliers.GetSize(), 1);  // the lists stay
}

}  // namespace
