// ELEMENT TYPE and ELEMENT GROUP as a user meets them: engine inputs through the console
// host with the real libraries, the element classes coming from the test plug-in
// "ZKTestElements" that the input loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace fs = std::filesystem;

namespace {

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class ElementCommandsConsoleTest : public zk_console_test::ConsoleJobTest {
 protected:
  // Runs the input text; the exit status, with the output and message texts kept.
  int run(const std::string& text) {
    const int status = ConsoleJobTest::run(text);
    out = job_file("job.out");
    msg = job_file("job.msg");
    return status;
  }
  std::string out, msg;
};

const char* const kLoadPlugin = "DLL TYPE \"ZKTestElements\" LOAD\n";

// The space type of TASK chooses the class suffix; a placeholder gives the count and
// the mask of its marks ("ZKTestQuad<xxxx>" in 2D: "ZKTestQuad4_2D", mask 0xF).
TEST_F(ElementCommandsConsoleTest, TypeNameTakesTheSuffixOfTheSpaceType) {
  struct Case {
    const char* dimension;
    const char* type;
    const char* line;
  };
  const Case cases[] = {
      {"2", "ZKTestQuad<xxxx>", "\nTest element ZKTestQuad4_2D: mask 0xF"},
      {"3", "ZKTestTruss<xx>", "\nTest element ZKTestTruss2_3D: mask 0x3"},
      {"3", "ZKTestBeam", "\nTest element ZKTestBeam_3D: mask 0x0"},
  };
  for (const Case& c : cases) {
    const std::string input = std::string("TASK DIMENSION ") + c.dimension + "\n" + kLoadPlugin +
                              "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"" + c.type + "\"\n";
    EXPECT_EQ(run(input), 0) << c.type << ": " << output << msg;
    EXPECT_NE(out.find(c.line), std::string::npos) << c.type << ": " << out;
    EXPECT_EQ(msg.find("Illegal (unregistered) entity"), std::string::npos) << c.type << ": " << msg;
  }
}

// Without the class the expanded name is reported and the run ends with 506.
TEST_F(ElementCommandsConsoleTest, UnregisteredExpandedNameEndsTheRun) {
  EXPECT_EQ(run(std::string("TASK DIMENSION 3\n") + kLoadPlugin + "ELEMENT TYPE ID 1 TYPE \"ZKIsoQuad<xxxxxxxxxx>\"\n"), 1)
      << output;
  EXPECT_NE(msg.find("Illegal (unregistered) entity: ZKIsoQuad10_3D"), std::string::npos) << msg;
}

// Two ASSOC_LC_ID keywords leave one entry, holding the second id.
TEST_F(ElementCommandsConsoleTest, GroupKeepsOneAssociatedLoadCaseWithTheLastId) {
  const std::string input = std::string("TASK DIMENSION 2\n") + kLoadPlugin +
                            "ELEMENT TYPE ID 1 TYPE \"ZKTestQuad<xxxx>\"\n"
                            "ELEMENT GROUP ID 1 TYPE 1 ASSOC_LC_ID 3 ASSOC_LC_ID 7\n"
                            "ELEMENT MATERIALS\n";
  ASSERT_EQ(run(input), 0) << output << msg;
  EXPECT_EQ(count_of(out, "\nTest element group entry ASSOCIATED_LC_ID: "), 1u) << out;
  EXPECT_NE(out.find("\nTest element group entry ASSOCIATED_LC_ID: 7"), std::string::npos) << out;
  EXPECT_NE(out.find("\nTest element group entries ASSOCIATED_LC_ID: 1"), std::string::npos) << out;
}

// The element-type output item shows each definition: its name, the created class, the
// nonlinear-geometry setting and the two gammas (the defaults TRUE, 1 and 1).
TEST_F(ElementCommandsConsoleTest, ElementTypeItemShowsTheDefinitions) {
  const std::string input = std::string("TASK DIMENSION 2\n") + kLoadPlugin +
                            "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKTestQuad<xxxx>\"\n"
                            "ELEMENT TYPE ID 4 NAME \"slabs\" TYPE \"ZKTestQuad<xxxx>\" SEMINONLINEAR GAMMA_REF 0.5 "
                            "GAMMA_COEFF 2\n"
                            "OUTPUT LOCATION ELEMENT_TYPES DATA LIST \"ELEMENT_TYPE\" END\n";
  ASSERT_EQ(run(input), 0) << output << msg;
  const std::size_t at = out.find("Output data for request: ELEMENT_TYPE\nDescription: Element Type data\n");
  ASSERT_NE(at, std::string::npos) << out;
  auto row = [&](const std::string& id) {
    const std::size_t line = out.find("\n" + std::string(5 - id.size(), ' ') + id + " ", at);
    if (line == std::string::npos) return std::vector<std::string>();
    std::istringstream in(out.substr(line + 1, out.find('\n', line + 1) - line - 1));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
  };
  EXPECT_EQ(row("1"), (std::vector<std::string>{"1", "walls", "ZKTestQuad4_2D", "TRUE", "1.", "1."})) << out;
  EXPECT_EQ(row("4"), (std::vector<std::string>{"4", "slabs", "ZKTestQuad4_2D", "SEMITRUE", "0.5", "2."})) << out;
}

}  // namespace
