// Hostile input through the console host, reader by reader, on one and on eight threads:
// mesher statements whose number slots hold quoted words, nan, inf, huge or subnormal
// numbers, and model archives damaged in one byte. Each run ends quickly with exit status
// 1 and its numbered message in the error file: no abort, no hang, nothing left to the
// next command of a half-read statement or archive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "ZKArchiveBytes.h"

namespace fs = std::filesystem;

namespace {

using zk_console_test::ConsoleJobTest;

constexpr int kThreadCounts[] = {1, 8};
// A hostile case takes well under a second; a hang or an unbounded allocation far longer.
constexpr double kSeconds = 10.0;

class HostileInputTest : public ConsoleJobTest {
 protected:
  HostileInputTest() : ConsoleJobTest(true) {}
  // Runs the text on the given threads: it must fail with status 1 within the bound; the
  // error file's text.
  std::string run_failing(const std::string& text, int threads) {
    const auto start = std::chrono::steady_clock::now();
    const int status = run("NUM_THREADS " + std::to_string(threads) + "\n" + text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string errors = job_file("job.err");
    EXPECT_EQ(status, 1) << output << errors;
    EXPECT_LT(seconds, kSeconds);
    EXPECT_EQ(output.find("terminate called"), std::string::npos) << output;
    return errors;
  }
};

// ---- mesher statements ----

// The unit square in z = 0: corners 1-4, sides 1-4 and surface 1.
const std::string kSquare =
    "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 1 0 0\n  VERTEX 3 XYZ 1 1 0\n  VERTEX 4 XYZ 0 1 0\n"
    "  CURVE 1 VERTEX 1 2\n  CURVE 2 VERTEX 2 3\n  CURVE 3 VERTEX 4 3\n  CURVE 4 VERTEX 1 4\n"
    "  SURFACE 1 CURVE 1 4 3 2\n";

struct Statement {
  const char* what;
  const char* text;      // after the square
  const char* expected;  // what the error file holds
  const char* options = "-d 0.5";
};

// A quoted word in a number slot makes the engine's evaluator throw while the statement's
// own record is named for the mesher's clean-up; a number that is no finite double is the
// mesher's message 3036.
const Statement kStatements[] = {
    {"CurveWithAnUnknownVariable", "  CURVE 5 VERTEX 1 3 SIZE \"x\"\n", "Eval error: Unknown variable X"},
    {"CurveWithADivisionByZero", "  CURVE 5 VERTEX 1 3 SIZE \"=1/0\"\n", "ZKInpFExc: Eval error"},
    {"SurfaceWithAnUnknownVariable", "  SURFACE 2 CURVE 1 4 3 2 SIZE \"x\"\n", "Eval error: Unknown variable X"},
    {"ShellWithAnUnknownVariable", "  SHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 SIZE \"x\"\n",
     "Eval error: Unknown variable X"},
    {"PatchWithAnUnknownVariable", "  PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 SIZE \"x\"\n",
     "Eval error: Unknown variable X"},
    {"VertexAtNan", "  VERTEX 5 XYZ nan 0.5 0\n", "Floating point number expected (nan - read)"},
    {"VertexAtInfinity", "  VERTEX 5 XYZ 0.5 -inf 0\n", "Floating point number expected (-inf - read)"},
    {"VertexBeyondTheDoubles", "  VERTEX 5 XYZ 0.5 0.5 1e400\n", "Floating point number expected (1e400 - read)"},
    {"VertexAtASubnormalNumber", "  VERTEX 5 XYZ 1e-320 0.5 0\n", "Floating point number expected (1e-320 - read)"},
    // A word after a keyword is read upper case: it might have been the next keyword.
    {"CurveSizeNan", "  CURVE 5 VERTEX 1 3 SIZE nan\n", "Floating point number expected (NAN - read)"},
    {"CurveRateInfinite", "  CURVE 5 VERTEX 1 3 RATE inf\n", "Floating point number expected (INF - read)"},
    {"PolygonWeightNan", "  CURVE 5 VERTEX 1 3 DEGREE 2\n    POLYGON 1 XYZ 0.5 0.2 0 WEIGHT nan\n",
     "Floating point number expected (nan - read)"},
    {"VertexWeightZero", "  VERTEX 5 XYZ 2 2 0 WEIGHT 0\n", "Positive weight required"},
    {"VertexSizeNan", "  VERTEX 5 XYZ 0.5 0.5 0 SIZE nan\n", "Floating point number expected (NAN - read)"},
    // Sizes finer than a mesh of the node limit allows: the octree stops at the limit
    // instead of taking the memory (a curve of length 1.41 in 1e-9 pieces).
    {"CurveSizeFinerThanTheNodeLimit", "  CURVE 5 VERTEX 1 3 SIZE 1e-9\n", "Mesh node limit reached", "-d 0.5 -j 1000"},
};

class MesherStatementTest : public HostileInputTest, public ::testing::WithParamInterface<Statement> {};

TEST_P(MesherStatementTest, EndsWithItsMessage) {
  const Statement& c = GetParam();
  const std::string text = std::string("TASK DIMENSION 3\nVMESH_GENERATE \"") + c.options + "\"\n" + kSquare +
                           c.text + "vmesh_end\n";
  for (const int threads : kThreadCounts) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const std::string errors = run_failing(text, threads);
    EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Statements, MesherStatementTest, ::testing::ValuesIn(kStatements),
                         [](const ::testing::TestParamInfo<Statement>& info) { return info.param.what; });

// ---- damaged model archives ----

// A Drucker-Prager brick (the element loop, its material history) after two steps,
// stored; the restore runs one more step.
const std::string kBrick =
    "TASK DIMENSION 3\n"
    "MATERIAL ID 1 NAME \"plastic\" TYPE \"ZK3DDruckerPragerPlasticity\" E 30000 MU 0.2 ALPHA_DP 0.27 K 9.0 "
    "SOFTENING FC -30 WD -0.0005 FC_RES 1\n"
    "ELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 0 1 0 4 1 1 0 5 0 0 1 6 1 0 1 7 0 1 1 8 1 1 1\n"
    "ELEMENT INCIDENCES NNODES 8 1 8 7 5 6 4 3 1 2\n"
    "LOAD CASE 1 NAME \"path\"\n"
    "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 3 DOF 1 VALUE 0 NODE 5 DOF 1 VALUE 0 NODE 7 DOF 1 VALUE 0\n"
    "  NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0 NODE 5 DOF 2 VALUE 0 NODE 6 DOF 2 VALUE 0\n"
    "  NODE 1 DOF 3 VALUE 0 NODE 2 DOF 3 VALUE 0 NODE 3 DOF 3 VALUE 0 NODE 4 DOF 3 VALUE 0\n"
    "  NODE 2 DOF 1 VALUE -1e-4 NODE 4 DOF 1 VALUE -1e-4 NODE 6 DOF 1 VALUE -1e-4 NODE 8 DOF 1 VALUE -1e-4\n"
    "STEP ID 1 TO 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "STORE TO \"sound.arch\"\n";

const char* const kRestoreAndStep = "RESTORE FROM \"damaged.arch\"\nSTEP ID 3 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
const char* const kRefusedRestore = "ZKException: An error during serialization of the model ZKStructures";

using zk_test::Bytes;

// The first place of `pattern` at or after `from` (the bytes' size when there is none).
std::size_t find_bytes(const Bytes& bytes, const Bytes& pattern, std::size_t from = 0) {
  for (std::size_t at = from; at + pattern.size() <= bytes.size(); ++at)
    if (std::equal(pattern.begin(), pattern.end(), bytes.begin() + static_cast<long>(at))) return at;
  return bytes.size();
}

// The brick type's name, then its linearity, two reals, shape, flags and processing
// flags; then its node keys: the local ones, the global ones, each a 16-bit count and
// eight 32-bit keys (7: the three translations).
struct NodeKeys {
  std::size_t local = 0, global = 0;  // the first key of each list
};

NodeKeys brick_node_keys(const Bytes& bytes) {
  const std::string name = "ZKIsoBrick<xxxxxxxx>";
  const std::size_t at = find_bytes(bytes, zk_test::short_text(name));
  NodeKeys keys;
  if (at == bytes.size()) return keys;
  const std::size_t lists = at + 1 + name.size() + 4 + 8 + 8 + 4 + 4 + 4;
  const Bytes eight_sevens = zk_test::cat({zk_test::u16(8), zk_test::u32(7), zk_test::u32(7), zk_test::u32(7),
                                           zk_test::u32(7), zk_test::u32(7), zk_test::u32(7), zk_test::u32(7),
                                           zk_test::u32(7)});
  // The first list comes after its class's schema word.
  const std::size_t local = find_bytes(bytes, eight_sevens, lists);
  if (local > lists + 8) return keys;
  keys.local = local + 2;
  if (find_bytes(bytes, eight_sevens, local + eight_sevens.size()) == local + eight_sevens.size())
    keys.global = local + eight_sevens.size() + 2;
  return keys;
}

struct Damage {
  const char* what;
  // The byte changed: an offset from the first key of the global (or local) node keys.
  bool global;
  int offset;
  unsigned char value;
};

// A node key that names a rotation (8) or every dof (255) beside the translations: the
// element would gather more variables than its vectors hold (a heap overflow, then an
// abort on the unwinding after the element loop's error).
const Damage kDamages[] = {
    {"GlobalKeyOfTheFirstNodeWithARotation", true, 0, 8},
    {"GlobalKeyOfTheLastNodeWithEveryDof", true, 28, 255},
    {"GlobalKeyCountOfNodesBeyondTheType", true, -1, 1},
    {"LocalKeyOfTheThirdNodeWithARotation", false, 8, 15},
};

class DamagedModelArchiveTest : public HostileInputTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedModelArchiveTest, RestoreIsRefused) {
  const Damage& d = GetParam();
  ASSERT_EQ(run(kBrick), 0) << output << job_file("job.err");
  std::ifstream in(folder / "sound.arch", std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const NodeKeys keys = brick_node_keys(bytes);
  ASSERT_NE(keys.local, 0u);
  ASSERT_NE(keys.global, 0u);
  bytes.at(static_cast<std::size_t>(static_cast<long>(d.global ? keys.global : keys.local) + d.offset)) = d.value;
  std::ofstream(folder / "damaged.arch", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  for (const int threads : kThreadCounts) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const std::string errors = run_failing(kRestoreAndStep, threads);
    EXPECT_NE(errors.find(kRefusedRestore), std::string::npos) << errors;
    // Refused before the step: nothing was solved.
    EXPECT_EQ(job_file("job.out").find("Iteration"), std::string::npos);
  }
}

// The list of the requests the convergence monitor prints holds one id, that of the
// convergence request (9); one more names the list's own request: counting its items
// would need its own items, again and again until the stack ended. The step now ends with
// the assertion of the nested builds, its numbered message.
TEST_F(HostileInputTest, AMonitorListNamingItselfEndsTheStep) {
  ASSERT_EQ(run(kBrick), 0) << output << job_file("job.err");
  std::ifstream in(folder / "sound.arch", std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Bytes monitored = zk_test::cat({zk_test::u16(1), zk_test::u32(9), zk_test::u16(1),
                                        zk_test::short_text("STEP_CONVERGENCE")});
  // The monitor's list is stored with each request set that holds it.
  std::size_t at = find_bytes(bytes, monitored);
  ASSERT_NE(at, bytes.size());
  for (; at < bytes.size(); at = find_bytes(bytes, monitored, at + 1)) bytes[at + 2] = 10;
  std::ofstream(folder / "damaged.arch", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  for (const int threads : kThreadCounts) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const std::string errors = run_failing(kRestoreAndStep, threads);
    EXPECT_NE(errors.find("Assertion error in expression: nested_builds < kMostNestedBuilds"), std::string::npos)
        << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, DamagedModelArchiveTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return info.param.what; });

}  // namespace
