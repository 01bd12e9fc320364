// Model archives of the interface materials whose point states are mistyped: an item
// number of the state names an item of another class, or no item. Through the console
// host on one and on eight threads each restore is refused with the archive's message
// before anything is solved, instead of the law taking one record for another.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ConsoleTestSupport.h"
#include "ZKArchiveBytes.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_test::Bytes;

constexpr int kThreadCounts[] = {1, 8};
const char* const kRefusedRestore = "ZKException: An error during serialization of the model ZKStructures";

const char* const kMohrCoulomb =
    "TYPE \"ZK2DInterface\" K_NN 1000 K_TT 200 K_NN_MIN 1 K_TT_MIN 1 FT 0.2 COHESION 0.3 FRICTION 0.5";
const char* const kAachen =
    "TYPE \"ZK2DInterfaceAachen\" K_NN 1000 K_TT 200 F_T 0.2 F_S 0.3 M 0.5 F_C0 20 F_C 30 S_N 1e30 S_T 1e30 R_N 1 "
    "R_T 1";

// One plane gap of length 2 between two held blocks, pressed shut by 0.001 and stored.
std::string pressed_gap(const std::string& material) {
  std::string supports = "  SUPPORT SIMPLE";
  for (int node = 1; node <= 4; ++node)
    for (int dof = 1; dof <= 2; ++dof)
      supports += " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " +
                  (node > 2 && dof == 2 ? "-0.001" : "0");
  return "TASK DIMENSION 2\nMATERIAL ID 1 NAME \"joint\" " + material +
         "\nELEMENT TYPE ID 1 NAME \"gaps\" TYPE \"ZKIsoGap<xxxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"gap\" TYPE \"2D\" THICKNESS 1\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "JOINT COORDINATES 1 0 0  2 2 0  3 2 0  4 0 0\n"
         "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
         "LOAD CASE 1 NAME \"press\"\n" +
         supports +
         "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
         "STORE TO \"sound.arch\"\n";
}

const char* const kRestoreAndStep = "RESTORE FROM \"damaged.arch\"\nSTEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";

// Both states end their archive with the seven item numbers 1 ... 7 of the items their
// constructor made. Mohr-Coulomb: traction, displacement, yield flags, plastic and
// inelastic displacements, cracking flag, performance index. Aachen: traction,
// displacement, plastic and inelastic displacements, internal variables, cracking flag,
// performance index.
const Bytes kItemNumbers =
    zk_test::cat({zk_test::u32(1), zk_test::u32(2), zk_test::u32(3), zk_test::u32(4), zk_test::u32(5),
                  zk_test::u32(6), zk_test::u32(7)});

struct Mistyping {
  const char* what;
  const char* material;
  int field;     // 0-based among the seven numbers
  unsigned item; // the number written there
};

const Mistyping kMistypings[] = {
    {"TractionAtTheYieldFlags", kMohrCoulomb, 0, 3},
    {"DisplacementAtThePlasticDisplacement", kMohrCoulomb, 1, 4},
    {"YieldFlagsAtTheTraction", kMohrCoulomb, 2, 1},
    {"InelasticDisplacementAtTheCrackingFlag", kMohrCoulomb, 4, 6},
    {"CrackingFlagAtThePerformanceIndex", kMohrCoulomb, 5, 7},
    {"PerformanceIndexBeyondTheItems", kMohrCoulomb, 6, 8},
    {"AachenPlasticAtTheInelasticDisplacement", kAachen, 2, 4},
    {"AachenVariablesAtTheTraction", kAachen, 4, 1},
    {"AachenTractionAtNoItem", kAachen, 0, 0},
};

Bytes read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DamagedInterfaceArchiveTest : public ConsoleJobTest, public ::testing::WithParamInterface<Mistyping> {
 protected:
  DamagedInterfaceArchiveTest() : ConsoleJobTest(true) {}
};

TEST_P(DamagedInterfaceArchiveTest, RestoreIsRefused) {
  const Mistyping& m = GetParam();
  ASSERT_EQ(run(pressed_gap(m.material)), 0) << output << job_file("job.err");
  Bytes bytes = read_bytes(folder / "sound.arch");
  // Every point's state gets the same damage.
  int states = 0;
  for (auto at = std::search(bytes.begin(), bytes.end(), kItemNumbers.begin(), kItemNumbers.end());
       at != bytes.end(); at = std::search(at + 1, bytes.end(), kItemNumbers.begin(), kItemNumbers.end())) {
    const Bytes value = zk_test::u32(m.item);
    std::copy(value.begin(), value.end(), at + 4 * m.field);
    ++states;
  }
  ASSERT_GT(states, 0) << "the states' item numbers";
  std::ofstream(folder / "damaged.arch", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  for (const int threads : kThreadCounts) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    EXPECT_EQ(run("NUM_THREADS " + std::to_string(threads) + "\n" + kRestoreAndStep), 1) << output;
    const std::string errors = job_file("job.err");
    EXPECT_NE(errors.find(kRefusedRestore), std::string::npos) << errors;
    EXPECT_EQ(output.find("terminate called"), std::string::npos) << output;
    EXPECT_EQ(job_file("job.out").find("Iteration"), std::string::npos) << "refused before the step";
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, DamagedInterfaceArchiveTest, ::testing::ValuesIn(kMistypings),
                         [](const ::testing::TestParamInfo<Mistyping>& info) { return info.param.what; });

class SoundInterfaceArchiveTest : public ConsoleJobTest {
 protected:
  SoundInterfaceArchiveTest() : ConsoleJobTest(true) {}
};

// The sound archives restore and go on, on both thread counts.
TEST_F(SoundInterfaceArchiveTest, RestoreAndGoOn) {
  for (const char* material : {kMohrCoulomb, kAachen}) {
    SCOPED_TRACE(material);
    ASSERT_EQ(run(pressed_gap(material)), 0) << output << job_file("job.err");
    std::filesystem::copy_file(folder / "sound.arch", folder / "damaged.arch",
                               std::filesystem::copy_options::overwrite_existing);
    for (const int threads : kThreadCounts) {
      EXPECT_EQ(run("NUM_THREADS " + std::to_string(threads) + "\n" + kRestoreAndStep), 0)
          << output << job_file("job.err");
      EXPECT_NE(job_file("job.msg").find("Step: 2(2) completed"), std::string::npos) << job_file("job.msg");
    }
  }
}

}  // namespace
