// VMESH_GENERATE through the generator's loop: the run's progress and ends (continued,
// interrupted, torn down), the token reader over the engine input, the option words
// with their ranges, repeats and derived sizes, and the binary model in the archive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshRaised.h"
#include "ZKArchiveBytes.h"

namespace {

using zk_test::Bytes;
using zk_test::cat;
using zk_test::u16;
using zk_test::u32;
using zk_test::vmesh_raised;

// The process's standard output and error, given back whatever a run reopened them onto,
// with the silencing bits that stay set for the rest of the process once a run reopened
// them (the later tests of this process print again).
class StandardStreamsKept {
 public:
  StandardStreamsKept() : out(dup(STDOUT_FILENO)), err(dup(STDERR_FILENO)), silence(vmesh_run.silence) {}
  ~StandardStreamsKept() {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(out);
    close(err);
    vmesh_run.silence = silence;
  }
  StandardStreamsKept(const StandardStreamsKept&) = delete;
  StandardStreamsKept& operator=(const StandardStreamsKept&) = delete;

 private:
  int out, err, silence;
};

bool on_null_device(int fd) {
  struct stat a {}, b {};
  return fstat(fd, &a) == 0 && stat("/dev/null", &b) == 0 && S_ISCHR(a.st_mode) && a.st_rdev == b.st_rdev;
}

Bytes f64(double v) {
  unsigned long long bits = 0;
  std::memcpy(&bits, &v, 8);
  return zk_test::u64(bits);
}

class VmeshRunTest : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    vmesh_free_model();
  }
  void TearDown() override {
    vmesh_free_model();
    GeneratorTest::TearDown();
  }
  // All the mesher printed: notices and messages reach the error and message streams.
  std::string shown() const { return io.err.str() + io.msg.str(); }
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // Parses the words as the option text of a run (fresh unless told).
  zk_test::Raised parse(const char* text, bool fresh = true) {
    vmesh_run.fresh = fresh ? 1 : 0;
    vmesh_set_default_options();
    vmesh_run.warning_count = 0;
    vmesh_run.warnings_off = 0;
    io.err.str("");
    vmesh_session_scope session;
    return vmesh_raised([&] {
      vmesh_generate_options(nullptr, text);
      vmesh_parse_options();
    });
  }
};

TEST_F(VmeshRunTest, RunsContinueTheModelUntilItIsDestroyed) {
  const zk_test::Raised r = run(
      "VMESH_GENERATE \"\"\nvmesh_end\nVMESH_GENERATE \"-W\"\nVMESH_END\n"
      "VMESH_DESTROY_MODEL\nVMESH_GENERATE \"\"\n#just #comments\nVIEW_MODEL skipped words\nvmesh_end\n");
  ASSERT_EQ(r.number, -1) << r.text;
  const std::string s = shown();
  EXPECT_EQ(count(s, "Program started"), 2u * 2u) << s;  // in both streams
  EXPECT_EQ(count(s, "Program continued"), 2u);
  const size_t first = s.find("Program started"), continued = s.find("Program continued");
  EXPECT_LT(first, continued);
  EXPECT_LT(continued, s.rfind("Program started"));
  for (const char* line : {"Options analyzed", "Input data analyzed", "Program finished", "Real time consumed",
                           "Memory consumed"})
    EXPECT_NE(s.find(line), std::string::npos) << line;
  // "-W" silences the second run's warnings.
  EXPECT_EQ(count(io.err.str(), "There is no entity in the model"), 2u) << io.err.str();
  EXPECT_EQ(count(io.err.str(), "Altogether 1 warning has been generated"), 2u);
  EXPECT_EQ(count(io.out.str(), "VMESH started"), 3u);
  EXPECT_EQ(count(io.out.str(), "VMESH finished"), 3u);
  EXPECT_EQ(generator().vmesh_use_count, 3);
}

// Return ends the run before meshing; the rest of the block is the engine's input.
TEST_F(VmeshRunTest, ReturnInterruptsTheRunAndLeavesTheRestToTheEngine) {
  const zk_test::Raised r =
      run("VMESH_GENERATE \"\"\nRETURN\nVMESH_EXPAND_SELECTIONS GROUP_SUFFIX \"_after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  const std::string s = shown();
  EXPECT_NE(s.find("Input data processed"), std::string::npos) << s;
  EXPECT_NE(s.find("Program interrupted"), std::string::npos);
  EXPECT_EQ(s.find("Input data analyzed"), std::string::npos);
  EXPECT_STREQ(generator().group_suffix.GetString(), "_after");
  EXPECT_EQ(vmesh_run.fresh, 0);  // the model stays for the next run
}

TEST_F(VmeshRunTest, ErrorsEndTheRunWithTheMeshersExceptionAndAFreshModel) {
  struct Case {
    const char* input;
    int message;
    const char* type;
  };
  const Case cases[] = {
      {"VMESH_GENERATE \"-L 5\"\nvmesh_end\n", 3027, "option error"},
      {"VMESH_GENERATE \"-g\"\nvmesh_end\n", 3028, "option error"},
      {"VMESH_GENERATE \"-g a +g b\"\nvmesh_end\n", 3024, "option error"},
      {"VMESH_GENERATE \"\"\nfoo bar\nvmesh_end\n", 3033, "input error"},
      {"VMESH_GENERATE \"\"\nVIEW_MESH a\nVIEW_MESH b\nvmesh_end\n", 3034, "input error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    fresh_model();
    const zk_test::Raised r = vmesh_raised([&] {
      io.set(c.input);
      model->process_zelto_format();
    });
    EXPECT_EQ(r.number, c.message) << r.text;
    EXPECT_EQ(vmesh_run.saved_error_type != 0, true);
    EXPECT_STREQ(zelto_error_type_name(vmesh_run.saved_error_type), c.type);
    EXPECT_EQ(vmesh_run.fresh, 1);
    EXPECT_EQ(vmesh_run.terminating, 0);
    EXPECT_NE(shown().find("Program terminated"), std::string::npos);
  }
  EXPECT_NE(shown().find("FOO"), std::string::npos) << "the keyword is shown in upper case";
}

// "-Q" and its parts silence the mesher's own texts; the engine's streams stay as they
// are. "-Qout" and "-Qerr" also send the process's standard output or error to the null
// device, "-Q" neither.
TEST_F(VmeshRunTest, SilencingTakesTheMeshersTextsOnly) {
  // A run of the tests with its output already on the null device keeps it there.
  const bool out_before = on_null_device(STDOUT_FILENO), err_before = on_null_device(STDERR_FILENO);
  {
    StandardStreamsKept kept;
    ASSERT_EQ(run("VMESH_GENERATE \"-Qout\"\nvmesh_end\n").number, -1);
    EXPECT_TRUE(on_null_device(STDOUT_FILENO));
    EXPECT_EQ(on_null_device(STDERR_FILENO), err_before);
  }
  EXPECT_EQ(shown().find("Program started"), std::string::npos);
  EXPECT_NE(io.err.str().find("There is no entity in the model"), std::string::npos);
  EXPECT_NE(io.out.str().find("VMESH finished"), std::string::npos);
  ASSERT_EQ(run("VMESH_GENERATE \"\"\nvmesh_end\n").number, -1);
  EXPECT_NE(shown().find("Program continued"), std::string::npos);
  struct Case {
    const char* words;
    bool out, err;
  };
  for (const Case& c : {Case{"-Qerr", false, true}, Case{"-Qout -Qerr", true, true}, Case{"-Q -Qout", false, false}}) {
    StandardStreamsKept kept;
    ASSERT_EQ(run(std::string("VMESH_GENERATE \"") + c.words + "\"\nvmesh_end\n").number, -1) << c.words;
    EXPECT_EQ(on_null_device(STDOUT_FILENO), c.out || out_before) << c.words;
    EXPECT_EQ(on_null_device(STDERR_FILENO), c.err || err_before) << c.words;
  }
}

TEST_F(VmeshRunTest, TheTokenReaderEndsStatementsAtLineEnds) {
  char buffer[10241];
  io.set("VIEW_MODEL a b\nnext x vmesh_end y\nlast VMESH_END\n");
  auto word = [&](int mode) {
    const char* w = zelto_get_token(buffer, mode);
    return std::string(w != nullptr ? w : "<null>");
  };
  EXPECT_EQ(word(1), "VIEW_MODEL");
  EXPECT_EQ(word(0), "a");
  EXPECT_EQ(word(0), "b");
  EXPECT_EQ(word(0), "<null>");
  EXPECT_EQ(word(0), "<null>");  // the statement stays ended
  EXPECT_EQ(word(1), "next");    // the word that began the next line was put back
  EXPECT_EQ(word(0), "x");
  EXPECT_EQ(word(0), "vmesh_end");  // inside a line it is a word like any other
  EXPECT_EQ(word(0), "y");
  EXPECT_EQ(word(1), "last");
  EXPECT_EQ(word(0), "<null>");  // last on its line, it ends the statement
  EXPECT_EQ(word(1), "VMESH_END");
  EXPECT_EQ(word(1), "<null>");
}

TEST_F(VmeshRunTest, OptionWordsSetTheirValuesWithinTheirRanges) {
  struct Case {
    const char* words;
    int error;             // 0: none
    const char* warning;   // shown warning text, or null
  };
  const Case cases[] = {
      {"-L 100 200", 0, "Unrecognized option 200 (input ignored)"},
      {"-L 5", 3027, nullptr},
      {"-L abc", 3030, nullptr},
      {"-L", 3026, nullptr},
      {"-e x", 3031, nullptr},
      {"-i -x", 3028, nullptr},
      {"-J 7 1", 3027, nullptr},
      {"-E 1.6", 3027, nullptr},
      {"-m a -m b", 3023, nullptr},
      {"-b a -b b", 3025, nullptr},
      {"-n 1 2 3 4 5 6 -1", 3027, nullptr},
      {"-r 4", 0, "Option -r ignored if neither from node or element renumbering is selected"},
      {"-r 2", 0, "Option -r ignored (element renumbering is disabled)"},
      {"-r 1 -k 3", 0, "Option -r ignored when bubble elements are requested"},
      {"-K -H", 0, "Option -K ignored if option -H is used"},
      {"-o a -o b", 0, "Previously defined value 'a' is ignored"},
      {"-V -V", 0, "Multiple occurrence of option -V"},
      {"-W -V -V", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const zk_test::Raised r = parse(c.words);
    EXPECT_EQ(r.number, c.error != 0 ? c.error : -1) << r.text;
    if (c.warning != nullptr) EXPECT_NE(io.err.str().find(c.warning), std::string::npos) << io.err.str();
  }
  EXPECT_EQ(io.err.str().find("Multiple occurrence"), std::string::npos) << "-W silences the repeat";
  const vmesh_options_rec& o = vmesh_settings.o;
  ASSERT_EQ(parse("-L 100 200 -p -1 -q 8 -J 0 0 -o a -o b -n 1 2 3 4 5 6 7").number, -1);
  EXPECT_EQ(o.listing_size, 100);
  EXPECT_EQ(o.output_spec, 16383);
  EXPECT_EQ(o.quality, 9);
  EXPECT_EQ(o.transition[0], 1.5);
  EXPECT_EQ(o.transition[1], 1.5);
  EXPECT_STREQ(o.names[1], "b");
  EXPECT_EQ(o.max_ids[6], 7);
  ASSERT_EQ(parse("-p 512").number, -1);
  EXPECT_EQ(o.output_spec, 520);
  ASSERT_EQ(parse("-r 4").number, -1);
  EXPECT_EQ(o.renumbering, 0);
}

// Option values may be variables and expressions of the engine input: the evaluator
// gives them, integers rounded; plain words that are neither stay errors.
TEST_F(VmeshRunTest, OptionValuesGoThroughTheEvaluator) {
  ASSERT_EQ(run("EVAL =lines=40\n").number, -1);
  const vmesh_options_rec& o = vmesh_settings.o;
  ASSERT_EQ(parse("-L =lines*5 -d =lines/16").number, -1) << io.err.str();
  EXPECT_EQ(o.listing_size, 200);
  EXPECT_EQ(o.default_size, 2.5);
  ASSERT_EQ(parse("-L =lines+0.6").number, -1);
  EXPECT_EQ(o.listing_size, 41);
  EXPECT_EQ(parse("-L =lines/8").number, 3027) << "the value is held to the option's range";
  EXPECT_EQ(parse("-L lines").number, 3030);
  EXPECT_EQ(parse("-d lines").number, 3031);
}

// The sizes a run uses are derived from the values as given, so continued runs derive
// the same sizes again instead of growing them by their factors.
TEST_F(VmeshRunTest, DerivedSizesComeFromTheRawValuesAtEveryRun) {
  ASSERT_EQ(parse("-d 2 -v 3 -c 2 -w 4").number, -1);
  EXPECT_EQ(vmesh_settings.eff_default_size, 6.0);
  EXPECT_EQ(vmesh_settings.eff_curvature_rate, 8.0);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(parse("-d 5", false).number, -1);
    EXPECT_NE(io.err.str().find("Option -d ignored when processing multiple input"), std::string::npos);
    EXPECT_EQ(vmesh_settings.o.default_size, 2.0);
    EXPECT_EQ(vmesh_settings.eff_default_size, 6.0);
    EXPECT_EQ(vmesh_settings.eff_curvature_rate, 8.0);
  }
  ASSERT_EQ(parse("-u 4").number, -1);
  EXPECT_EQ(vmesh_settings.eff_uniform_size, 4.0);
  EXPECT_EQ(vmesh_settings.eff_default_size, 4.0);
}

TEST_F(VmeshRunTest, TheArgumentVectorCarriesTheRecordAndHasItsBound) {
  vmesh_run.fresh = 1;
  vmesh_set_default_options();
  struct Case {
    int silence;
    const char* word;
  };
  for (const Case& c : {Case{3, "-Q"}, Case{2, "-Qout"}, Case{1, "-Qerr"}}) {
    vmesh_options_rec r = vmesh_settings.o;
    r.silence = c.silence;
    vmesh_generate_options(&r, nullptr);
    ASSERT_EQ(vmesh_run.argc, 2);
    EXPECT_STREQ(vmesh_run.argv[0], "vmesh");
    EXPECT_STREQ(vmesh_run.argv[1], c.word);
  }
  vmesh_options_rec r = vmesh_settings.o;
  r.default_size = 3.0;
  r.listing_size = 50;
  vmesh_generate_options(&r, "-W\t-V\n-A");
  std::vector<std::string> words(vmesh_run.argv, vmesh_run.argv + vmesh_run.argc);
  EXPECT_EQ(words, (std::vector<std::string>{"vmesh", "-L", "50", "-d", "3", "-W", "-V", "-A"}));
  std::string many;
  for (int i = 0; i < 2729; ++i) many += "-W ";
  EXPECT_EQ(vmesh_raised([&] { vmesh_generate_options(nullptr, many.c_str()); }).number, -1);
  many += "-W";
  EXPECT_EQ(vmesh_raised([&] { vmesh_generate_options(nullptr, many.c_str()); }).number, 3032);
}

TEST_F(VmeshRunTest, HelpWordsPrintTheirTextsOnceAndTheRunGoesOn) {
  ASSERT_EQ(parse("-ver -h -ver -P -dir -dir -L 20").number, -1);
  const std::string s = io.err.str() + io.msg.str();
  EXPECT_EQ(count(io.err.str(), "Vmesh - version 2.0.1 (revised August 31, 2016)"), 1u) << s;
  const std::string dots13 = " . . . . . . . . . . . . .", dots19 = dots13 + " . . . . . .";
  const char* const lines[] = {
      "Usage: vmesh [option [parameter(s)]] ...",
      "     -h  usage description                  -F  format description",
      "     -P  parameter description                  [in|out|bgm|bnd|elx]",
      "    -sf  (string) status file name",
      "   -ver  print version                    -dir  print compilation directives",
      "    Renumbering type:      0 - no renumbering (default)",
      "                           2 - element renumbering (disabled)",
      "    Element degree:        1 - linear (default)",
      "    Quality report:        0 - no quality report \n",  // not marked: the default is 1
      "    (cumulative)           1 - element quality report (default)",
      "    Listing size:          10 - 100000 (default = 1000)",
      "    Number of entities:    >= 0 (default = 0, 0, 0, 0, 0, 0, 0)",
      "    Transition factor f2c: 1.0 - 10.0 (default = 1.5)",
      "    User epsilon:          > 0.0 (default = 1.000000e-05)",
  };
  for (const char* line : lines) {
    const std::string want = line;
    EXPECT_NE(io.err.str().find(want), std::string::npos) << "[" << want << "]\n" << s;
  }
  const std::string first = "VMESH_INPUT_BUFFER_SIZE  " + dots13 + " . .  defined (10240 characters)";
  const std::string bezier = "VMESH_BEZIER " + dots19 + " NOT  defined";
  EXPECT_EQ(count(io.err.str(), first), 1u) << s;
  EXPECT_EQ(count(io.err.str(), bezier), 1u);
  EXPECT_EQ(vmesh_settings.o.listing_size, 20);
  ASSERT_EQ(parse("-Qout -h").number, -1);
  vmesh_run.silence = 2;
  io.err.str("");
  vmesh_print_usage();
  vmesh_run.silence = 0;
  EXPECT_EQ(io.err.str().find("Usage:"), std::string::npos);
}

std::string padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

// Each format word prints its own description only, once however often it stands, after
// the immediate help texts and with the run going on.
TEST_F(VmeshRunTest, FormatWordsPrintTheirDescriptionsAfterTheParse) {
  const std::string titles[] = {"Input file description:", "Output file description:",
                                "Background mesh file description:", "Boundary input file description:",
                                "Scribe input command description:"};
  struct Case {
    const char* words;
    bool shows[5];
    std::vector<std::string> lines;  // first, a middle and the last line of each description
  };
  const Case cases[] = {
      {"-Fin -L 20 -Fin",
       {true, false, false, false, false},
       {"Input file description:", "          \\  - line break", padded("Curve # {vertex # #}", 78) + "\\",
        padded("         [nodeprop @]", 78) + "\n", padded("Polyend", 78) + "\n\n" + padded("Surface # {curve # # # #}", 78) + "\\",
        padded("Eof      . . . end of input file", 80),
        "Output {yes | no} ({vertex | curve | surface | patch | shell | region | interface} (#))",
        "       empty lines in the input file are ignored"}},
      {"-Fout -L 20",
       {false, true, false, false, false},
       {"Output file description:", "tetra_id  node(1-4)     ent_key  ent_id  prop_id  elem_data",
        "nodes  edges  trias  quads  tetras  pyrams  wedges  hexas", "    curve       2       -----",
        "    hexa_data:          -----"}},
      {"-Fbgm -L 20",
       {false, false, true, false, false},
       {"Background mesh file description:", "tetra_id  node(1-4 [5-10])", "                 empty lines are ignored"}},
      {"-L 20 -Fbnd",
       {false, false, false, true, false},
       {"Boundary input file description:",
        "Bnd_curve # {bnd_edges # bnd_edge ((#) | (# - #))}                        \\",
        "              [elemgroup @]                                               ", "quad_id   node(1-4)",
        "                 empty lines are ignored"}},
      {"-Felx -L 20",
       {false, false, false, false, true},
       {"Scribe input command description:", "   message \"string\"", "   \"command\" [* #]"}},
      {"-F -L 20 -F", {true, true, true, false, false}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    ASSERT_EQ(parse((std::string(c.words) + " -P").c_str()).number, -1);
    const std::string s = io.err.str();
    EXPECT_EQ(vmesh_settings.o.listing_size, 20);
    EXPECT_EQ(count(s, "Vmesh - version 2.0.1"), 1u);
    // The parameter description is printed at once, the descriptions at the end, in order.
    size_t last = s.find("Parameter description:");
    ASSERT_NE(last, std::string::npos);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(count(s, titles[k]), c.shows[k] ? 1u : 0u) << titles[k] << "\n" << s;
      if (!c.shows[k]) continue;
      const size_t at = s.find(titles[k]);
      EXPECT_GT(at, last) << titles[k];
      last = at;
    }
    for (const std::string& line : c.lines) EXPECT_EQ(count(s, "\n" + line + "\n"), 1u) << "[" << line << "]\n" << s;
  }
  vmesh_run.silence = 2;
  ASSERT_EQ(parse("-F -Fbnd -Felx").number, -1);
  vmesh_run.silence = 0;
  EXPECT_EQ(io.err.str().find("description:"), std::string::npos);
}

// The output description follows the element degree, the quad-hexa support and the
// output specification of the parse.
TEST_F(VmeshRunTest, TheOutputDescriptionFollowsTheSettings) {
  struct Case {
    const char* words;
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      {"-k 2 -H -Fout",
       {"nodes        edges          trias         tetras\n\n",
        "\nedge_id   node(1-2, 3)     ent_key  ent_id  prop_id  elem_data\n",
        "\ntetra_id  node(1-4, 5-10)  ent_key  ent_id  prop_id  elem_data\n",
        "\n    entity  entity_key  node_data\n  " + std::string(33, '-') + "\n", "\n    tetra_data:         -----\n"},
       {"quad_id", "hexa_id", "quad_data", "node(1-3)     "}},
      {"-k 3 -p 16 -Fout",
       {"\nhexa_id   node(1-8, 9-20, 21-26, 27)  ent_key  ent_id  prop_id  elem_data\n",
        "\ncurves   surfaces   patches   shells\n\nentity_key   entity_id   property_id   entity_elems\n"},
       {}},
      {"-p 7 -Fout",
       {"\n  " + std::string(49, '-') + "\n", "\n    vertex      1       -----\n",
        "\n    curve       2       tangent(x y z) coord(t)   \n",
        "\n    shell       6       normal(x y z)  coord(u v) \n"},
       {"sec_clasfs"}},
      {"-p 256 -Fout",
       {"\n  " + std::string(74, '-') + "\n",
        "\n    region      4       sec_clasfs [entity  entity_key  prop](sec_clasfs)  \n"},
       {}},
      {"-p 96 -Fout",
       {"\n    elem_data     iso_type     ngb_elem    \n  " + std::string(43, '-') + "\n    edge_data:    -----\n\n",
        "\n    edge_data:    -----\n\n    tria_data:     " + padded(" type", 12) + " " + padded("(1-3)", 12) + "\n",
        "\n    hexa_data:     " + padded(" type", 12) + " " + padded("(1-6)", 12) + "\n"},
       {"bnd_"}},
      {"-p 512 -Fout",
       {"\n    elem_data     " + padded("bnd_cur_id", 14) + " " + padded("bnd_cur_prop", 14) + "\n",
        "\n    wedge_data:   " + padded(" (1-5)", 15) + padded(" (1-5)", 15) + padded(" (1-5)", 15) +
            padded(" (1-9)", 15) + padded(" (1-9)", 15) + "\n",
        "\n  " + std::string(15 + 5 * 15 + 2, '-') + "\n"},
       {"iso_type", "ngb_elem"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    ASSERT_EQ(parse(c.words).number, -1);
    const std::string s = io.err.str();
    for (const std::string& text : c.present) EXPECT_EQ(count(s, text), 1u) << "[" << text << "]\n" << s;
    for (const std::string& text : c.absent) EXPECT_EQ(count(s, text), 0u) << "[" << text << "]\n" << s;
  }
}

// The stream of an empty model after one run (options as the run leaves them), field by
// field as the layout gives it.
Bytes empty_model_stream() {
  Bytes options = cat({u32(100), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0), f64(1e-5), f64(0.0),
                       f64(3.0), f64(1.0), f64(1.0), f64(1.0), f64(0.0), u32(1)});
  options = cat({options, u32(0), u32(0), u32(0)});  // output, background mesh, fifth name
  // -S -W -H -K -V -C -B -A -Q -k -r -s -p -q -L -f -f
  for (unsigned v : {1u, 0u, 1u, 0u, 0u, 0u, 1u, 1u, 0u, 1u, 0u, 0u, 0u, 1u, 1000u, 0u, 0u})
    options = cat({options, u32(v)});
  options = cat({options, f64(1.0), f64(1.0), f64(1.5), f64(1.5), f64(0.0), u32(0), f64(0), f64(0), f64(0)});
  Bytes counts;
  for (int k = 0; k < 7; ++k) counts = cat({counts, u32(0)});
  return cat({u32(0x3d8b6d72), u32(20), u32(270882), u32(4327490), u32(255), u32(1), u32(15), u16(2), u16(0),
              options, counts});
}

TEST_F(VmeshRunTest, AnEmptyModelIsStoredAndReloadedByteExact) {
  ASSERT_EQ(run("VMESH_GENERATE \"\"\nvmesh_end\n").number, -1);
  const Bytes expected = empty_model_stream();
  const Bytes written = zk_test::store_bytes([](CArchive& ar) { zelto_write_model_to_archive(ar); });
  EXPECT_EQ(written, expected);
  // Reading into the existing model replaces it (note 8025) and writes back the same.
  zk_test::load_bytes(expected, [](CArchive& ar) { zelto_read_model_from_archive(ar); });
  EXPECT_NE(io.err.str().find("Currently loaded model will be destroyed"), std::string::npos);
  EXPECT_EQ(zk_test::store_bytes([](CArchive& ar) { zelto_write_model_to_archive(ar); }), expected);
  // The generator carries it behind its run count.
  const Bytes generator_bytes = zk_test::store(generator());
  ZKFEModelGenerate copy;
  zk_test::load_bytes(generator_bytes, [&](CArchive& ar) { copy.Serialize(ar); });
  EXPECT_EQ(copy.vmesh_use_count, 1);
  EXPECT_EQ(zk_test::store(copy), generator_bytes);
}

TEST_F(VmeshRunTest, DamagedStreamsAreRefused) {
  const Bytes good = empty_model_stream();
  struct Case {
    const char* what;
    Bytes bytes;
    int message;
  };
  Bytes signature = good, compat = good, long_name = good, negative_name = good, cut = good, bad_id = good;
  signature[0] ^= 1;
  compat[16] = 63;  // third compatibility word: 63 is for streams before version 20
  const size_t name_at = 4 * 9 - 4 + 4 * 8 + 8 * 7 + 4;  // the output name's length
  long_name[name_at] = 0x01, long_name[name_at + 1] = 0x02;  // 513 characters
  negative_name[name_at + 3] = 0x80;
  cut.resize(cut.size() - 3);
  bad_id[bad_id.size() - 24] = 1;  // one curve whose id is missing: the stream ends
  // Two curve slots (-n) and one curve of id 5, and one of id 0.
  Bytes outside = bad_id, zero = bad_id;
  outside[40] = 2;
  outside = cat({outside, u32(5)});
  zero = cat({zero, u32(0)});
  const Case cases[] = {
      {"unknown signature", signature, 3010},       {"incompatible words", compat, 3011},
      {"name over 512 characters", long_name, 3017}, {"negative name length", negative_name, 3017},
      {"cut short", cut, 3017},                     {"missing id", bad_id, 3017},
      {"id outside the slots", outside, 3017},      {"id 0", zero, 3017},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = vmesh_raised(
        [&] { zk_test::load_bytes(c.bytes, [](CArchive& ar) { zelto_read_model_from_archive(ar); }); });
    EXPECT_EQ(r.number, c.message) << r.text;
    EXPECT_EQ(vmesh_run.fresh, 1) << "the model being read is gone";
  }
}

}  // namespace

namespace {

// The peak listing memory in kB, (P - 1) / 1024 + 1, or from 1e9 bytes on in MB,
// (P - 1) / 2^20 + 1, printed with no decimals: rounded, not cut.
TEST_F(VmeshRunTest, MemoryConsumedIsRoundedFromThePeak) {
  struct Case {
    double peak;
    const char* line;
  };
  const Case cases[] = {{2048.0, "Memory consumed                 3 kB"},
                        {1024.0, "Memory consumed                 2 kB"},
                        {0.0, "Memory consumed                 1 kB"},
                        {1536.0, "Memory consumed                 2 kB"},
                        {2e9, "Memory consumed              1908 MB"}};
  for (const Case& c : cases) {
    io.err.str("");
    io.msg.str("");
    vmesh_session_scope session;
    vmesh_print_memory_consumed(c.peak);
    EXPECT_NE(shown().find(c.line), std::string::npos) << c.peak << ": " << shown();
  }
}

}  // namespace

namespace {

// Thirty parameter words are the most a message takes; a warning with more ends the run
// with 3871, unless warnings are off ("-W"), when the warning is not even looked at.
TEST_F(VmeshRunTest, WarningWithTooManyWordsEndsTheRunOnlyWhenWarningsAreShown) {
  auto words = [](int n) {
    std::string text;
    for (int k = 1; k <= n; ++k) text += (k > 1 ? " w" : "w") + std::to_string(k);
    return text;
  };
  struct Case {
    int words, warnings_off, raised;
  };
  const Case cases[] = {{30, 0, -1}, {31, 0, 3871}, {31, 1, -1}, {30, 1, -1}};
  for (const Case& c : cases) {
    vmesh_session_scope session;
    vmesh_run.warnings_off = c.warnings_off;
    const std::string text = words(c.words);
    const zk_test::Raised r = vmesh_raised([&] { VMESH_WARNING(8266, "%s", text.c_str()); });
    EXPECT_EQ(r.number, c.raised) << c.words << " words, warnings off " << c.warnings_off << ": " << r.text;
    vmesh_run.warnings_off = 0;
  }
}

}  // namespace
