// Model archives of the microplane and user materials damaged in one field, through the
// console host on one and on eight threads: a plane count without a table of the law, a
// band of no width, no radial cracks, a user state record claiming billions of values or
// a negative count, and a user state whose record position names another item or none.
// Each restore is refused with the archive's message before anything is solved, instead
// of a law indexing beyond its tables, dividing by zero or reading billions of values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "ZKArchiveBytes.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_test::Bytes;

constexpr int kThreadCounts[] = {1, 8};
const char* const kRefusedRestore = "ZKException: An error during serialization of the model ZKStructures";

// A brick 0.1 on a side pulled along x in two steps, stored; the restore runs one more.
std::string brick(const std::string& material) {
  return "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Verezudaru4\" LOAD\n"
         "MATERIAL ID 1 NAME \"m\" " + material + "\n"
         "ELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "JOINT COORDINATES 1 0 0 0 2 0.1 0 0 3 0 0.1 0 4 0.1 0.1 0 5 0 0 0.1 6 0.1 0 0.1 7 0 0.1 0.1 "
         "8 0.1 0.1 0.1\n"
         "ELEMENT INCIDENCES NNODES 8 1 8 7 5 6 4 3 1 2\n"
         "LOAD CASE 1 NAME \"pull\"\n"
         "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 3 DOF 1 VALUE 0 NODE 5 DOF 1 VALUE 0 NODE 7 DOF 1 VALUE 0\n"
         "  NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0 NODE 5 DOF 2 VALUE 0 NODE 6 DOF 2 VALUE 0\n"
         "  NODE 1 DOF 3 VALUE 0 NODE 2 DOF 3 VALUE 0 NODE 3 DOF 3 VALUE 0 NODE 4 DOF 3 VALUE 0\n"
         "  NODE 2 DOF 1 VALUE 1e-7 NODE 4 DOF 1 VALUE 1e-7 NODE 6 DOF 1 VALUE 1e-7 NODE 8 DOF 1 VALUE 1e-7\n"
         "STEP ID 1 TO 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
         "STORE TO \"sound.arch\"\n";
}

const char* const kRestoreAndStep = "DLL TYPE \"ZKMaterials_Verezudaru4\" LOAD\nRESTORE FROM \"damaged.arch\"\nSTEP ID 3 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";

// Band widths no other field of the archive holds.
const char* const kM4 =
    "TYPE \"ZKVerezudaru4\" E 32173 MU 0.18 FC 30 BAND_TENSION 0.0213 BAND_COMPRESSION 0.0437 RADIAL_CRACKS 3";
const char* const kM7 =
    "TYPE \"ZKMicroplane7\" E 25000 MU 0.18 FC 30 BAND_TENSION 0.0213 BAND_COMPRESSION 0.0437 RADIAL_CRACKS 3";
const char* const kUser = "TYPE \"ZK3DUserMaterial\" E 1000 MU 0.25 UserMaterialDLL \"libZKTestUserMaterial64.so\" FACTOR 1";

// The first place of `pattern` (the bytes' size when there is none).
std::size_t find_bytes(const Bytes& bytes, const Bytes& pattern, std::size_t from = 0) {
  for (std::size_t at = from; at + pattern.size() <= bytes.size(); ++at)
    if (std::equal(pattern.begin(), pattern.end(), bytes.begin() + static_cast<long>(at))) return at;
  return bytes.size();
}

// The band record of both materials: the tension and compression widths (reals), then
// RADIAL_CRACKS (32 bits). The plane count NP (32 bits) comes before the law's constants
// K1 ... K4 (M4) or K1 ... K5 (M7), reals.
const Bytes kBandWidths = zk_test::cat({zk_test::f64s({0.0213, 0.0437}), zk_test::u32(3)});

const Bytes kUserRecordEnd = zk_test::cat({zk_test::short_text("WORK"), zk_test::u32(3)});

struct Damage {
  const char* what;
  const char* material;
  Bytes pattern;  // found once in the sound archive, or first of every point's state
  long offset;    // of the field from the pattern's start
  Bytes value;    // written there
};

const Damage kDamages[] = {
    {"M4PlanesBeyondItsTables", kM4, kBandWidths, -4 * 8 - 4, zk_test::u32(1000)},
    {"M4PlanesWithoutATable", kM4, kBandWidths, -4 * 8 - 4, zk_test::u32(22)},
    {"M4TensionBandOfNoWidth", kM4, kBandWidths, 0, zk_test::f64(0.0)},
    {"M4CompressionBandOfNoWidth", kM4, kBandWidths, 8, zk_test::f64(0.0)},
    {"M4NoRadialCracks", kM4, kBandWidths, 16, zk_test::u32(0)},
    {"M7PlanesBeyondItsTables", kM7, kBandWidths, -5 * 8 - 4, zk_test::u32(1000)},
    {"M7PlanesOfTheM4Only", kM7, kBandWidths, -5 * 8 - 4, zk_test::u32(61)},
    {"M7TensionBandOfNoWidth", kM7, kBandWidths, 0, zk_test::f64(0.0)},
    {"M7CompressionBandNegative", kM7, kBandWidths, 8, zk_test::f64(-0.02)},
    // The user state: its record (the vector's rows and columns, the value, the test
    // library's one name "WORK"), then the record's item number 3.
    {"UserStateWithBillionsOfVariables", kUser, kUserRecordEnd, -16, zk_test::u32(0x7fffffff)},
    {"UserStateWithANegativeVariableCount", kUser, kUserRecordEnd, -16, zk_test::u32(0xffffffff)},
    {"UserStateRecordAtTheStrain", kUser, kUserRecordEnd, 5, zk_test::u32(2)},
    {"UserStateRecordBeyondTheItems", kUser, kUserRecordEnd, 5, zk_test::u32(99)},
};

class DamagedMaterialArchiveTest : public ConsoleJobTest, public ::testing::WithParamInterface<Damage> {
 protected:
  DamagedMaterialArchiveTest() : ConsoleJobTest(true) {}
};

TEST_P(DamagedMaterialArchiveTest, RestoreIsRefused) {
  const Damage& d = GetParam();
  ASSERT_EQ(run(brick(d.material)), 0) << output << job_file("job.err");
  std::ifstream in(folder / "sound.arch", std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = find_bytes(bytes, d.pattern);
  ASSERT_NE(at, bytes.size());
  if (d.material != kUser)
    ASSERT_EQ(find_bytes(bytes, d.pattern, at + 1), bytes.size()) << "the field is that of the material's record";
  const long field = static_cast<long>(at) + d.offset;
  ASSERT_GE(field, 0);
  std::copy(d.value.begin(), d.value.end(), bytes.begin() + field);
  std::ofstream(folder / "damaged.arch", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  for (const int threads : kThreadCounts) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    EXPECT_EQ(run("NUM_THREADS " + std::to_string(threads) + "\n" + kRestoreAndStep), 1) << output;
    const std::string errors = job_file("job.err");
    EXPECT_NE(errors.find(kRefusedRestore), std::string::npos) << errors;
    EXPECT_EQ(output.find("terminate called"), std::string::npos) << output;
    // Refused before the step: nothing was solved.
    EXPECT_EQ(job_file("job.out").find("Iteration"), std::string::npos);
  }
}

class SoundMaterialArchiveTest : public ConsoleJobTest {
 protected:
  SoundMaterialArchiveTest() : ConsoleJobTest(true) {}
};

// The sound archives restore and go on: the damage, not the record, is refused.
TEST_F(SoundMaterialArchiveTest, RestoreAndGoOn) {
  for (const char* material : {kM4, kM7, kUser}) {
    SCOPED_TRACE(material);
    ASSERT_EQ(run(brick(material)), 0) << output << job_file("job.err");
    std::filesystem::copy_file(folder / "sound.arch", folder / "damaged.arch",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(run(kRestoreAndStep), 0) << output << job_file("job.err");
    EXPECT_NE(job_file("job.msg").find("Step: 3(3) completed"), std::string::npos) << job_file("job.msg");
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, DamagedMaterialArchiveTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return info.param.what; });

}  // namespace
