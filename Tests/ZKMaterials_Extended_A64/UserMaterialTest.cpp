// The user-defined material at one point with the test user libraries of the program
// folder (isotropic elasticity scaled by FACTOR, state variable WORK): the argument
// convention from the path, a copy that outlives the material that bound the library,
// rebinding that releases the earlier library, the update flag, the state variables by
// name and the transform answered 0 once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Library.h"
#include "ZKMaterial/ZKElastIsotropic/ZKUserMaterial/ZKUserMaterial.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"

namespace {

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

}  // namespace
