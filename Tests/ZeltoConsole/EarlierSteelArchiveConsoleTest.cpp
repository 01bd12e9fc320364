// A model archive of the earlier build, in which the name "ZK3DBiLinearSteelVonMises"
// still denoted the plain von Mises plasticity with bilinear hardening: its points hold
// the plain plastic states, with no back stress. Restored by today's console, where the
// name is the cyclic steel, the analysis goes on from where the archive left it: the
// plastic strain and the hardening it holds are kept, and the path continues on the
// bilinear curve as an uninterrupted run does.
//
// The earlier archive is made from one that today's console writes for the same model
// with the plain material ("ZK3DBiLinearSteelVonMises1"), by the layout of an object
// record: the material's class name (its 32-bit length, then its bytes) followed by the
// schema words of its class levels, most derived first. Today's plain material writes its
// template level with schema 3; the earlier class wrote its own level with schema 1 in its
// place. The states keep their fields; only their class carries its earlier name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "ZKArchiveBytes.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::request_tables;
using zk_test::Bytes;

constexpr double kE = 200000.0, kFy = 300.0, kH = 2000.0, kStep = 4e-4;

// The unit brick held on its three symmetry planes and pulled along x by kStep a step:
// uniaxial stress at all eight points.
std::string brick(const char* material) {
  std::string text = std::string("TASK DIMENSION 3\n") + "MATERIAL ID 1 NAME \"steel\" TYPE \"" + material +
                     "\" E 200000 MU 0.3 YIELD 300 HARDENING 2000\n"
                     "ELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
                     "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
                     "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                     "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 0 1 0 4 1 1 0 5 0 0 1 6 1 0 1 7 0 1 1 8 1 1 1\n"
                     "ELEMENT INCIDENCES NNODES 8 1 8 7 5 6 4 3 1 2\n"
                     "LOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE";
  auto hold = [&](std::initializer_list<int> nodes, int dof, double value) {
    for (int n : nodes)
      text += " NODE " + std::to_string(n) + " DOF " + std::to_string(dof) + " VALUE " +
              zk_console_test::number(value);
  };
  hold({1, 3, 5, 7}, 1, 0.0);
  hold({1, 2, 5, 6}, 2, 0.0);
  hold({1, 2, 3, 4}, 3, 0.0);
  hold({2, 4, 6, 8}, 1, kStep);
  text +=
      "\nSET NEWTON-RAPHSON FULL_NR ITERATION 300\n"
      "SET DISPLACEMENT ERROR 1e-7 RESIDUAL ERROR 1e-9 ABSOLUTE RESIDUAL ERROR 1e-9 ENERGY ERROR 1e-10\n"
      "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e12 ITER_STOP_RESIDUAL ERROR FACTOR 1e12\n"
      "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e12 ITER_STOP_ENERGY ERROR FACTOR 1e12\n"
      "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" \"EQ_PLASTIC_STRAIN\" END\n";
  return text;
}

// sigma_xx and kappa on the bilinear curve at the total strain e.
double closed_stress(double e) { return e <= kFy / kE ? kE * e : (kFy + kH * e) / (1.0 + kH / kE); }
double closed_kappa(double e) { return e <= kFy / kE ? 0.0 : (kE * e - kFy) / (kE + kH); }

Bytes read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every place of `pattern` in `bytes`.
std::vector<std::size_t> places(const Bytes& bytes, const Bytes& pattern) {
  std::vector<std::size_t> found;
  for (auto it = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()); it != bytes.end();
       it = std::search(it + 1, bytes.end(), pattern.begin(), pattern.end()))
    found.push_back(static_cast<std::size_t>(it - bytes.begin()));
  return found;
}

// A class name as an object record holds it: its 32-bit length, then its bytes.
Bytes class_name(const std::string& name) {
  return zk_test::cat({zk_test::u32(static_cast<unsigned>(name.size())), Bytes(name.begin(), name.end())});
}

// The one place of `from` replaced by `to`.
void replace_once(Bytes& bytes, const Bytes& from, const Bytes& to) {
  const std::vector<std::size_t> at = places(bytes, from);
  ASSERT_EQ(at.size(), 1u) << "the class is named once, where the archive meets it first";
  bytes.erase(bytes.begin() + static_cast<long>(at[0]), bytes.begin() + static_cast<long>(at[0] + from.size()));
  bytes.insert(bytes.begin() + static_cast<long>(at[0]), to.begin(), to.end());
}

class EarlierSteelArchiveTest : public ConsoleJobTest {
 protected:
  EarlierSteelArchiveTest() : ConsoleJobTest(true) {}

  // sigma_xx and kappa of every printed step, all eight points alike.
  void read_steps(std::vector<double>& stress, std::vector<double>& kappa) {
    const std::string out = job_file("job.out");
    const auto s = request_tables(out, "STRESS", 3), k = request_tables(out, "EQ_PLASTIC_STRAIN", 3);
    stress.clear();
    kappa.clear();
    for (std::size_t i = 0; i < s.size() && i < k.size(); ++i) {
      ASSERT_EQ(s[i].size(), 8u);
      ASSERT_EQ(k[i].size(), 8u);
      for (const auto& [key, values] : s[i]) EXPECT_NEAR(values[0], s[i].begin()->second[0], 1e-6);
      stress.push_back(s[i].begin()->second[0]);
      kappa.push_back(k[i].begin()->second[0]);
    }
  }
};

TEST_F(EarlierSteelArchiveTest, TheAnalysisGoesOnFromThePlainStates) {
  // Five steps, past the yield strain 1.5e-3, with the plain material; stored.
  ASSERT_EQ(run(brick("ZK3DBiLinearSteelVonMises1") + "STEP ID 1 TO 5 STATIC LOAD CASE 1 * 1.0 EXECUTE\n" +
                "STORE TO \"plain.arch\"\n"),
            0)
      << output << job_file("job.err");
  Bytes old = read_bytes(folder / "plain.arch");
  ASSERT_FALSE(old.empty());
  replace_once(old, zk_test::cat({class_name("ZK3DBiLinearSteelVonMises1"), zk_test::u32(3)}),
               zk_test::cat({class_name("ZK3DBiLinearSteelVonMises"), zk_test::u32(1)}));
  replace_once(old, class_name("class GPS<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>"),
               class_name("ZKGenPlasticHVState<INST_PARAMS_LIST_ZKGenPlasticHVState>::classGPS"));
  ASSERT_FALSE(HasFailure());
  write_bytes(folder / "old.arch", old);

  // Three more steps from the earlier archive, on one and on eight threads.
  for (const int threads : {1, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    ASSERT_EQ(run("NUM_THREADS " + std::to_string(threads) +
                  "\nRESTORE FROM \"old.arch\"\nSTEP ID 6 TO 8 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"),
              0)
        << output << job_file("job.err");
    EXPECT_NE(job_file("job.msg").find("Step: 8(8) completed"), std::string::npos) << job_file("job.msg");
    std::vector<double> stress, kappa;
    ASSERT_NO_FATAL_FAILURE(read_steps(stress, kappa));
    ASSERT_EQ(stress.size(), 3u) << job_file("job.out");
    for (std::size_t i = 0; i < stress.size(); ++i) {
      const double e = kStep * static_cast<double>(i + 6);
      // Hand values: e = 2.4e-3 gives (300 + 4.8) / 1.01 = 301.782 MPa and kappa 8.911e-4.
      EXPECT_NEAR(stress[i], closed_stress(e), 1e-4 * closed_stress(e)) << "step " << i + 6;
      EXPECT_NEAR(kappa[i], closed_kappa(e), 1e-4 * closed_kappa(e)) << "step " << i + 6;
    }
  }
  EXPECT_NEAR(closed_stress(2.4e-3), 301.782178, 1e-5);

  // The restored steel is the cyclic one with the template's parameters of the archive;
  // stored again, it is written as today's cyclic steel and restores as such.
  ASSERT_EQ(run("RESTORE FROM \"old.arch\"\nSTEP ID 6 STATIC LOAD CASE 1 * 1.0 EXECUTE\nSTORE TO \"again.arch\"\n"
                "RESTORE FROM \"again.arch\"\nSTEP ID 7 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"),
            0)
      << output << job_file("job.err");
  std::vector<double> stress, kappa;
  ASSERT_NO_FATAL_FAILURE(read_steps(stress, kappa));
  ASSERT_EQ(stress.size(), 2u);
  EXPECT_NEAR(stress[1], closed_stress(7 * kStep), 1e-4 * closed_stress(7 * kStep));
  const Bytes again = read_bytes(folder / "again.arch");
  EXPECT_EQ(places(again, class_name("ZK3DBiLinearSteelVonMises")).size(), 1u);
  EXPECT_EQ(places(again, class_name("class GPS3<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>")).size(), 1u);
}

}  // namespace
