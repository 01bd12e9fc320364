// Support and load bases: the load-case coefficient, processing keywords, archives,
// the base defaults and the labels.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKLoad/ZKLoad.h"
#include "ZKSupport/ZKSupport.h"
#include "ZKUtils/ZKIStream.h"

namespace {

using zk_test::Bytes;

// f(x) = 2x + 1 and g(x) = x^2.
class LinearFunction : public ZKFunction {
 public:
  double operator()(const double& x) const override { return 2.0 * x + 1.0; }
};
class SquareFunction : public ZKFunction {
 public:
  double operator()(const double& x) const override { return x * x; }
};

// Registers two functions with simple known values and fixes the time at 3 with a step of 1, so
// that load-case coefficients can be worked out by hand. The tests use the base classes for
// supports and loads directly: their coefficient, flags, defaults, labels and archives. The
// functions are referred to by id, so they must be in the model before a coefficient is asked for.
class SupportTest : public BCRecordTest {
 protected:
  SId<int, int, ZKFunction> f, g;
  void SetUp() override {
    BCRecordTest::SetUp();
    add_function(f, 1, new LinearFunction);
    add_function(g, 2, new SquareFunction);
    // The step before ended at 3 - 1 = 2, which is where the increase of a total function starts.
    model->current_time = 3.0;
    model->time_increment = 1.0;
  }
  // Gives the function a user number and puts it at the position that the id yields. The model
  // receives the raw pointer, and nothing here deletes it.
  void add_function(SId<int, int, ZKFunction>& id, int ref, ZKFunction* function) {
    id.set_ref_id(ref, -1);
    const int p = static_cast<int>(id);
    // Grows the array only when the position lies past its end, so functions already stored keep
    // their places.
    if (p > model->functions.GetSize()) model->functions.SetSize(p, -1);
    function->id = id;
    model->functions(p) = function;
  }
};

struct CoeffCase {
  const char* name;
  bool load;  // a ZKLoad, else a ZKSupport
  int type;
  // An increment function contributes its value at the current time; a total function contributes
  // its increase over the step, or its value where the type is not incremental.
  bool increment, total;  // f as increment function, g as total function
  double multiplier;
  double expected;
};

// The coefficient is the product of the multiplier and the functions' parts. With both functions
// that is 0.5 * 7 * 5 = 17.5. A lumped mass leaves the multiplier out, so 0.0 does not wipe out
// its 9.
TEST_F(SupportTest, LoadCaseCoefficientAtTheCurrentTime) {
  // t = 3, dt = 1: f(3) = 7, g(3) = 9, g(3) - g(2) = 5.
  const std::vector<CoeffCase> cases = {
      {"support without functions", false, ZKSupport::DISPLACEMENT, false, false, 0.5, 0.5},
      {"support with an increment function", false, ZKSupport::DISPLACEMENT, true, false, 0.5, 3.5},
      {"displacement with a total function: its increase", false, ZKSupport::DISPLACEMENT, false, true, 0.5, 2.5},
      {"velocity with a total function: its value", false, ZKSupport::VELOCITY, false, true, 0.5, 4.5},
      {"both functions", false, ZKSupport::DISPLACEMENT, true, true, 0.5, 17.5},
      {"lumped mass ignores the multiplier", true, ZKLoad::LUMPED_MASS, false, false, 0.0, 1.0},
      {"lumped mass is not incremental", true, ZKLoad::LUMPED_MASS, false, true, 0.0, 9.0},
      {"concentrated load with a total function", true, ZKLoad::CONCENTRATED_LOAD, false, true, 2.0, 10.0},
  };
  for (const CoeffCase& c : cases) {
    SCOPED_TRACE(c.name);
    double got = 0.0;
    if (c.load) {
      ZKLoad load;
      load.type = c.type;
      if (c.increment) load.increment_function = f;
      if (c.total) load.total_function = g;
      // The third argument 0 switches the shift by construction time off; the next test covers it.
      got = load.load_lc_func_coeff(c.multiplier, 0, 0, 0, 0);
    } else {
      ZKSupport support;
      support.type = c.type;
      if (c.increment) support.increment_function = f;
      if (c.total) support.total_function = g;
      got = support.load_lc_func_coeff(c.multiplier, 0, 0, 0, 0);
    }
    EXPECT_DOUBLE_EQ(got, c.expected);
  }
}

// A group built at t = 0.5: the functions see t - 0.5 = 2.5, f(2.5) = 6.
TEST_F(SupportTest, ConstructionTimeShiftsTheFunctionsTime) {
  SId<int, int, ZKElementGroup> group;
  group.set_ref_id(1, -1);
  // The group is stored and passed by position, not by its user number.
  const int p = static_cast<int>(group);
  model->element_groups(p).construction_time = 0.5;
  ZKLoad load;
  load.increment_function = f;
  EXPECT_DOUBLE_EQ(load.load_lc_func_coeff(1.0, 0, 1, p, 0), 6.0);
  // Position 0 means no group, so the time is not shifted and f(3) = 7.
  EXPECT_DOUBLE_EQ(load.load_lc_func_coeff(1.0, 0, 1, 0, 0), 7.0);
  EXPECT_DOUBLE_EQ(load.load_lc_func_coeff(1.0, 0, 0, p, 0), 7.0);  // switch off
}

struct FlagsCase {
  const char* input;
  int32_t start, expected;
};

// The words change single bits of the flags: 1 for current coordinates, 2 for copying the
// deformation, 4 for copying it once, 8 for total values. The two copy bits exclude each other, so
// 2 becomes 4 in the second row. INCR_VALUE_DEFINED clears the 8 and turns 9 into 1. Lower case is
// accepted, and bits that no word touches remain.
TEST_F(SupportTest, ProcessingKeywordsSetAndClearFlags) {
  const std::vector<FlagsCase> cases = {
      {"USE_CURRENT_COORDS COPY_DEFORMATION_ONCE COPY_DEFORMATION NEXT", 0, 3},  // the last copy word wins
      {"copy_deformation_once NEXT", 2, 4},
      {"COPY_NO_DEFORMATION USE_REFERENCE_COORDS NEXT", 7, 0},
      {"TOTAL_VALUE_DEFINED NEXT", 0, 8},
      {"INCR_VALUE_DEFINED NEXT", 9, 1},
      {"NEXT", 5, 5},
  };
  for (const FlagsCase& c : cases) {
    SCOPED_TRACE(c.input);
    ZKSupport support;
    support.flags = c.start;
    // Starts at -1, so the 0 below can come only from finding NEXT as the first keyword of the
    // array.
    int left = -1;
    with_input(c.input, [&] {
      support.read_processing_flag();
      const char* next[] = {"NEXT"};
      left = zkinp.read_keyword(1, next);
    });
    EXPECT_EQ(support.flags, c.expected);
    EXPECT_EQ(left, 0);  // the word after the keywords stays in the input
  }
}

// A derived class has to supply its own reading and assembly, as the base versions raise 303. The
// base check accepts anything, even without a load case.
TEST_F(SupportTest, BaseDefaults) {
  ZKSupport support;
  AO<ZKLhsBC> records;
  EXPECT_EQ(raised_by([&] { support.read(); }).number, 303);
  EXPECT_EQ(raised_by([&] { support.assemble_lhs_bc(records, 0); }).number, 303);
  EXPECT_EQ(raised_by([&] { support.check(model.get(), nullptr); }).number, -1);
  EXPECT_EQ(support.apply_lc_multip(), 1);
  EXPECT_EQ(support.is_incremental(), 1);
  support.type = ZKSupport::ACCELERATION;
  // Displacements are prescribed as increments, accelerations as values; this is what decides how
  // a total function counts in the coefficient.
  EXPECT_EQ(support.is_incremental(), 0);

  ZKLoad load;
  AO<ZKRhsBC> rhs;
  const Raised r = raised_by([&] { load.read(); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("Assertion error in expression: 0"), std::string::npos) << r.text;
  EXPECT_EQ(raised_by([&] { load.assemble_rhs_bc(rhs); }).number, 303);
  EXPECT_EQ(load.get_number_of_predictor_corrections(), 0);
  EXPECT_EQ(load.is_incremental(), 1);
  EXPECT_EQ(load.apply_lc_multip(), 1);
  load.type = ZKLoad::LUMPED_MASS;
  // A lumped mass answers 0 to both questions, which gives the two special rows of the coefficient
  // test.
  EXPECT_EQ(load.is_incremental(), 0);
  EXPECT_EQ(load.apply_lc_multip(), 0);
}

TEST_F(SupportTest, LabelsNameTheLoadCase) {
  const int lc = add_load_case(4, "B");
  ZKSupport support;
  support.id = 3;
  support.load_case.attach_id(lc);
  EXPECT_STREQ(support.label(model.get(), &model->load_cases(lc)).GetString(),
               "support id: 3, load case id 4, name: B");
  ZKLoad load;
  load.id = 2;
  load.load_case.attach_id(lc);
  // The load case is passed as null, yet its id and name appear, taken from the load's own
  // reference.
  EXPECT_STREQ(load.label(model.get(), nullptr).GetString(), "load id: 2, load case id 4, name: B");
}

// Checks a full round trip first, then cuts the stored bytes down to an older layout and loads
// that. Finally it does the same round trip for a load and contrasts archiving with copying.
TEST_F(SupportTest, ArchivesRoundTripAndOldSupportSchemas) {
  const int lc = add_load_case(4, "B");
  ZKSupport support;
  support.id = 3;
  support.load_case.attach_id(lc);
  support.increment_function = f;
  support.total_function = g;
  support.flags = 9;
  support.type = 1;
  support.reaction_output = 2;
  const Bytes bytes = zk_test::store(support);
  {
    ZKSupport loaded;
    zk_test::load(bytes, loaded);
    EXPECT_EQ(loaded.id, 3);
    EXPECT_EQ(loaded.load_case.get_ref_id(), 4);
    EXPECT_EQ(loaded.increment_function.get_ref_id(), 1);
    EXPECT_EQ(loaded.total_function.get_ref_id(), 2);
    EXPECT_EQ(loaded.flags, 9);
    EXPECT_EQ(loaded.type, 1);
    EXPECT_EQ(loaded.reaction_output, 2);
  }
  {
    // Schema 3: no total function and no reaction output. The sizes of the first and of
    // a later function id, after the object level the support wrote before them, place
    // the fields.
    ZKObject plain;
    // Measured by storing a plain object, so the test does not depend on how many bytes the base
    // part takes.
    const std::size_t object_level = zk_test::store(plain).size();
    const std::size_t first_id = zk_test::store_bytes([&](CArchive& ar) {
                                   plain.Serialize(ar);
                                   support.increment_function.Serialize(ar);
                                 }).size() - object_level;
    // The second id need not take as many bytes as the first, so both are stored together and the
    // first is subtracted.
    const std::size_t both_ids = zk_test::store_bytes([&](CArchive& ar) {
                                   plain.Serialize(ar);
                                   support.increment_function.Serialize(ar);
                                   support.total_function.Serialize(ar);
                                 }).size() - object_level;
    // The total function's id starts after 8 + 4 bytes and the id of the increment function;
    // total_size is the length to cut.
    const std::size_t total_at = 8 + 4 + first_id, total_size = both_ids - first_id;
    Bytes old(bytes);
    // The first byte holds the schema number that the loader goes by.
    old[0] = 3;
    // The reaction output lies behind the total function, so it is cut first. In the other order
    // the first cut would shift the bytes and make this offset wrong.
    old.erase(old.begin() + total_at + total_size + 8, old.begin() + total_at + total_size + 12);
    old.erase(old.begin() + total_at, old.begin() + total_at + total_size);
    ZKSupport loaded;
    // Given a value beforehand, to show that loading schema 3 clears the field.
    loaded.total_function = f;
    zk_test::load(old, loaded);
    EXPECT_EQ(static_cast<int>(loaded.total_function), 0);
    EXPECT_EQ(loaded.flags, 9);
    EXPECT_EQ(loaded.type, 1);
    EXPECT_EQ(loaded.reaction_output, 0);
    EXPECT_EQ(loaded.load_case.get_ref_id(), 4);
  }
  ZKLoad load;
  load.id = 5;
  load.load_case.attach_id(lc);
  load.total_function = g;
  load.flags = 6;
  load.type = ZKLoad::LUMPED_MASS;
  // A value that the archive must leave out and the copy constructor must keep.
  load.scratch = 77;
  ZKLoad loaded;
  zk_test::load(zk_test::store(load), loaded);
  EXPECT_EQ(loaded.id, 5);
  EXPECT_EQ(loaded.load_case.get_ref_id(), 4);
  EXPECT_EQ(static_cast<int>(loaded.increment_function), 0);
  EXPECT_EQ(loaded.total_function.get_ref_id(), 2);
  EXPECT_EQ(loaded.flags, 6);
  EXPECT_EQ(loaded.type, ZKLoad::LUMPED_MASS);
  EXPECT_EQ(loaded.scratch, 0);  // never archived
  ZKLoad copy(load);
  EXPECT_EQ(copy.scratch, 77);   // but copied
}

}  // namespace
