// The user-defined material at one point with the test user libraries of the program
// folder (isotropic elasticity scaled by FACTOR, state variable WORK): the argument
// convention from the path, a copy that outlives the material that bound the library,
// rebinding that releases the earlier library, the update flag, the state variables by
// name and the transform answered 0 once; the state-variable record and the state through
// an archive, from the record's own bytes as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Library.h"
#include "ZKArchiveBytes.h"
#include "ZKRaised.h"
#include "ZKMaterial/ZKElastIsotropic/ZKUserMaterial/ZKUserMaterial.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"

namespace {

using zk_test::Bytes;
using zk_test::u32;

const std::string kFull = ZK_BIN_DIR "/libZKTestUserMaterial64.so";
const std::string kNoElastic = ZK_BIN_DIR "/libZKTestUserMaterialNoElastic64.so";

bool loaded(const std::string& file) {
  const std::vector<std::string> files = zk::platform::loaded_libraries();
  return std::any_of(files.begin(), files.end(),
                     [&](const std::string& f) { return f.find(file.substr(file.rfind('/'))) != std::string::npos; });
}

std::unique_ptr<ZK3DUserMaterial> bound(const std::string& path, double factor) {
  auto m = std::make_unique<ZK3DUserMaterial>();
  double e = 1000.0, nu = 0.25;
  m->set_parameter("E", e);
  m->set_parameter("MU", nu);
  m->library_path = path.c_str();
  m->LoadUserMaterialDLLandFunctions();
  m->UserArrayInit();
  m->set_parameter("FACTOR", factor);
  m->calculate_elast_stiff();
  m->calculate_elast_compl();
  return m;
}

ZKUserState& user_state(ZKMaterPoint& p) { return dynamic_cast<ZKUserState&>(*static_cast<ZKMaterState*>(p.state)); }

// sigma_11 for a uniaxial strain 1e-3: (lambda + 2 G) 1e-3 = 1.2 times E 1e-3 for nu 0.25.
double axial_stress(const ZKMaterial& m, ZKMaterPoint& p, ZKMaterial::UpdateFlag flag) {
  RCV de(6), s;
  de.zero();
  de(1) = 1e-3;
  m.calculate_response(de, flag, p, s);
  return s(1);
}

TEST(UserMaterialTest, ReferenceConventionFollowsThePath) {
  const struct {
    const char* path;
    bool reference;
  } cases[] = {{"C:\\libs\\fortran\\user.dll", true},
               {"FORTRAN\\user.dll", false},
               {"/opt/Fortran/libuser.so", true},
               {"C:\\libs\\c\\user.dll", false}};
  for (const auto& c : cases) EXPECT_EQ(zk_user_library_reference_convention(c.path), c.reference) << c.path;
}

TEST(UserMaterialTest, ResponseUpdateFlagAndStateVariables) {
  auto m = bound(kFull, 2.0);
  ASSERT_EQ(m->param_count, 1);
  EXPECT_EQ(m->param_names[1], CString("FACTOR"));
  ZKSimpleMaterPoint p(*m, 1.0);
  EXPECT_NEAR(axial_stress(*m, p, ZKMaterial::TRIAL_STATE), 2.0 * 1.2, 1e-12);
  EXPECT_EQ(user_state(p).sigma()(1), 0.0);
  EXPECT_EQ(user_state(p).get_user_state_data_by_name("WORK"), 0.0);
  EXPECT_NEAR(axial_stress(*m, p, ZKMaterial::UPDATE_STATE), 2.4, 1e-12);
  EXPECT_NEAR(user_state(p).eps()(1), 1e-3, 1e-18);
  EXPECT_NEAR(user_state(p).get_user_state_data_by_name("WORK"), 0.5 * 2.4 * 1e-3, 1e-15);
  bool refused = false;
  try {
    user_state(p).get_user_state_data_by_name("work");
  } catch (ZKException* e) {
    refused = true;
    e->Delete();
  }
  EXPECT_TRUE(refused);
  // The library answers 0 to a transform: from then on the state turns elastically.
  RM T;
  T.resize(3, 3);
  T.zero();
  T(1, 2) = 1.0;
  T(2, 1) = -1.0;
  T(3, 3) = 1.0;
  m->transform_state(T, p);
  EXPECT_EQ(m->transform_enabled.load(), 0);
  EXPECT_NEAR(user_state(p).sigma()(2), 2.4, 1e-12);
}

TEST(UserMaterialTest, CopyKeepsTheLibraryLoadedAndRebindingReleasesIt) {
  auto original = bound(kNoElastic, 1.0);
  auto copy = std::make_unique<ZK3DUserMaterial>(*original);
  original.reset();
  ASSERT_TRUE(loaded(kNoElastic));
  ZKSimpleMaterPoint p(*copy, 1.0);
  EXPECT_NEAR(axial_stress(*copy, p, ZKMaterial::UPDATE_STATE), 1.2, 1e-12);
  // Without the library's elastic stiffness the isotropic one stands in.
  RM K;
  K.resize(6, 6);
  copy->elast_stiff(K);
  EXPECT_NEAR(K(1, 1), 1200.0, 1e-9);
  EXPECT_NEAR(K(4, 4), 400.0, 1e-9);
  copy->library_path = kFull.c_str();
  copy->LoadUserMaterialDLLandFunctions();
  EXPECT_FALSE(loaded(kNoElastic));
  EXPECT_TRUE(loaded(kFull));
}

// Schema words of a record's class levels, its own first, down to ZKObject.
Bytes class_levels(CRuntimeClass* record) {
  Bytes b;
  for (CRuntimeClass* r = record; r != nullptr && r != RUNTIME_CLASS(CObject);
       r = r->m_pfnGetBaseClass != nullptr ? r->m_pfnGetBaseClass() : nullptr)
    b = zk_test::cat({b, u32(r->m_wSchema)});
  return b;
}

std::string text(const CString& s) { return s.GetString(); }

// The record as laid out: the class levels, the vector (rows, one column, the values),
// then one name per value.
TEST(UserStateDataTest, RecordFromItsBytesAndBack) {
  const Bytes bytes = zk_test::cat({class_levels(ZKUserStateData::GetThisClass()), u32(2), u32(1),
                                    zk_test::f64s({1.5, -2.25}), zk_test::short_text("WORK"),
                                    zk_test::short_text("Kappa_t")});
  ZKUserStateData record;  // one value and no names until loaded
  EXPECT_EQ(record.rows(), 1);
  EXPECT_EQ(text(record.item_label(1)), "");
  zk_test::load(bytes, record);
  ASSERT_EQ(record.number_of_items(), 2);
  EXPECT_EQ(record(1), 1.5);
  EXPECT_EQ(record(2), -2.25);
  EXPECT_EQ(text(record.item_label(1)), "WORK");
  EXPECT_EQ(text(record.item_label(2)), "Kappa_t");
  EXPECT_EQ(text(record.description()), "User Material State Data");
  EXPECT_EQ(record.data_format(), 1u);
  EXPECT_EQ(zk_test::store(record), bytes);
  // Assignment takes the values only, a copy the names too.
  ZKUserStateData other(2, {CString("A"), CString("B")});
  other = record;
  EXPECT_EQ(other(2), -2.25);
  EXPECT_EQ(text(other.item_label(1)), "A");
  std::unique_ptr<ZKObject> copy(record.get_copy_constructor_ptr()(record));
  EXPECT_EQ(text(dynamic_cast<ZKUserStateData&>(*copy).item_label(2)), "Kappa_t");
  // A library without state variables: a record of no values and no names.
  ZKUserStateData none(0, {});
  const Bytes empty = zk_test::store(none);
  EXPECT_EQ(empty, zk_test::cat({class_levels(ZKUserStateData::GetThisClass()), u32(0), u32(1)}));
  ZKUserStateData back;
  zk_test::load(empty, back);
  EXPECT_EQ(back.number_of_items(), 0);
  EXPECT_TRUE(back.state_var_names.empty());
}

// A stored state comes back with its values, its names and the record's position; the
// index is the last field of the state's record. An index that names another item is
// refused.
TEST(UserStateDataTest, StateThroughAnArchive) {
  auto m = bound(kFull, 2.0);
  ZKSimpleMaterPoint p(*m, 1.0);
  axial_stress(*m, p, ZKMaterial::UPDATE_STATE);
  ZKUserState& stored = user_state(p);
  ASSERT_EQ(stored.user_data_index, 3);  // after "STRESS" and "STRAIN"
  EXPECT_EQ(text(stored.get_data_label(3)), "USER_STATE_VARS");
  EXPECT_EQ(text(stored.get_user_material_state_data().item_label(1)), "WORK");
  const Bytes bytes = zk_test::store(stored);
  const Bytes tail = zk_test::cat({zk_test::f64(stored.get_user_state_data_by_name("WORK")),
                                   zk_test::short_text("WORK"), u32(3)});
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);

  ZKUserState back;
  zk_test::load(bytes, back);
  EXPECT_EQ(back.user_data_index, 3);
  EXPECT_NEAR(back.get_user_state_data_by_name("WORK"), 0.5 * 2.4 * 1e-3, 1e-15);
  EXPECT_NEAR(back.sigma()(1), 2.4, 1e-12);
  EXPECT_EQ(text(back.get_user_material_state_data().item_label(1)), "WORK");

  // A state never set up takes the record, names included, from the one it is made equal to.
  ZKUserState copy;
  copy = back;
  EXPECT_EQ(copy.user_data_index, 3);
  EXPECT_EQ(&copy.get_user_state_data_by_name("WORK"), &copy.get_user_material_state_data()(1));
  EXPECT_NEAR(copy.get_user_state_data_by_name("WORK"), 0.5 * 2.4 * 1e-3, 1e-15);

  Bytes wrong = bytes;
  const Bytes strain = u32(2);
  std::copy(strain.begin(), strain.end(), wrong.end() - 4);
  ZKUserState refused;
  const zk_test::Raised r = zk_test::raised_by([&] { zk_test::load(wrong, refused); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("usd"), std::string::npos) << r.text;
}

// No record: "usd"; a name no variable bears (any name when there are none), a name in
// another case too: "0".
TEST(UserStateDataTest, LookupFailures) {
  ZKUserState empty;
  const zk_test::Raised none = zk_test::raised_by([&] { empty.get_user_state_data_by_name("WORK"); });
  EXPECT_EQ(none.number, 303);
  EXPECT_NE(none.text.find("usd"), std::string::npos) << none.text;
  ZKUserState no_variables;
  no_variables.user_data_index = no_variables.add_state_data(new ZKUserStateData(0, {}), "USER_STATE_VARS");
  const zk_test::Raised unnamed = zk_test::raised_by([&] { no_variables.get_user_state_data_by_name("WORK"); });
  EXPECT_EQ(unnamed.number, 303);
  EXPECT_NE(unnamed.text.find(": 0"), std::string::npos) << unnamed.text;
  auto m = bound(kFull, 1.0);
  ZKSimpleMaterPoint p(*m, 1.0);
  for (const char* name : {"work", "WORK ", "KAPPA"}) {
    const zk_test::Raised r = zk_test::raised_by([&] { user_state(p).get_user_state_data_by_name(name); });
    EXPECT_EQ(r.number, 303) << name;
    EXPECT_NE(r.text.find(": 0"), std::string::npos) << r.text;
  }
  // A state restored with another number of variables than the library's is not
  // handed to it, whatever the request.
  ZKUserState& state = user_state(p);
  state.items.GetAtF(state.user_data_index) = new ZKUserStateData(0, {});
  const std::function<void()> requests[] = {[&] { axial_stress(*m, p, ZKMaterial::TRIAL_STATE); },
                                            [&] {
                                              RM K;
                                              K.resize(6, 6);
                                              m->tangent_stiff(p, K);
                                            }};
  for (const auto& request : requests) {
    const zk_test::Raised r = zk_test::raised_by(request);
    EXPECT_EQ(r.number, 303);
    EXPECT_NE(r.text.find("usd"), std::string::npos) << r.text;
  }
}


// The library answers stresses and tangents only: the secant and compliance requests and
// the changes with a text or an integer value are refused with assertion 303 and "0".
TEST(UserMaterialTest, UnsupportedRequestsAreRefused) {
  auto m = bound(kFull, 1.0);
  ZKSimpleMaterPoint p(*m, 1.0);
  RM M;
  CString text = "2";
  int number = 2;
  const std::function<void()> requests[] = {
      [&] { m->secant_stiff(p, M); },
      [&] { m->secant_compl(p, M); },
      [&] { m->tangent_compl(p, M); },
      [&] { m->change_parameter("FACTOR", text); },
      [&] { m->change_parameter("FACTOR", number); },
  };
  int k = 0;
  for (const auto& request : requests) {
    SCOPED_TRACE(k++);
    const zk_test::Raised r = zk_test::raised_by(request);
    EXPECT_EQ(r.number, 303);
    EXPECT_NE(r.text.find("Assertion error in expression: 0"), std::string::npos) << r.text;
  }
}


// As a data item the material lists the elastic items, the library path and then each
// user parameter as a real, so that a listing or a reset reads and clears the whole value.
TEST(UserMaterialTest, UserParametersAreRealItems) {
  auto m = bound(kFull, 2.5);
  const int n = m->number_of_items();
  ASSERT_EQ(n, 9);  // Name, E, MU, RHO, ALPHA, DAMP M, DAMP K, the path, FACTOR
  EXPECT_EQ(std::string(m->item_label(8)), "DLL name");
  EXPECT_EQ(m->item_type(8), 2);
  EXPECT_EQ(*static_cast<CString*>(m->item_ptr(8)), CString(kFull.c_str()));
  EXPECT_EQ(std::string(m->item_label(9)), "FACTOR");
  EXPECT_EQ(m->item_type(9), 5);
  EXPECT_EQ(std::string(m->item_units(9)), "None");
  ASSERT_NE(m->item_ptr(9), nullptr);
  EXPECT_EQ(*static_cast<double*>(m->item_ptr(9)), 2.5);
  EXPECT_EQ(m->item_type(10), 0);
  EXPECT_EQ(m->item_ptr(10), nullptr);
  // Clearing the items clears the parameter's value, all eight bytes of it.
  m->ZKData::zero();
  double factor = -1.0;
  EXPECT_EQ(m->get_parameter("FACTOR", factor), 1);
  EXPECT_EQ(factor, 0.0);
}

}  // namespace
