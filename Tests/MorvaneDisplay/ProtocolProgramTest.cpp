// The assessment protocol as a user gets it: the real Morvane runs a project in batch
// mode with "/rtf" under Xvfb (the X11 platform) and writes "<project>.rtf" beside it.
// The file must read as RTF, hold every analysis's verification table with the
// engine's numbers (compared with the engine output that "/backupinpoutfiles" keeps),
// and the building picture as a 600 x 400 image. The picture goes to the build folder.
// The chapters of results at the ULS target step are compared with the numbers of the
// project that the run saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MasonryPierHand.h"
#include "Platform/RunProgram.h"
#include "ProgramBatchRoadSupport.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvMesh.h"
#include "Project/MvResults.h"
#include "Protocol/MvRtfDocument.h"
#include "ZKFileBytes.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExample = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";

// The analyses' names in kind order (the string table's English texts).
const char* const kAnalysisNames[17] = {
    "X+, exc. pos, uni", "X+, exc. pos, tri", "X+, exc. neg, uni", "X+, exc.neg, tri", "X-, exc. pos, uni",
    "X-, exc. pos, tri", "X-, exc. neg, uni", "X-, exc.neg, tri",  "Y+, exc. pos, uni", "Y+, exc. pos, tri",
    "Y+, exc. neg, uni", "Y+, exc.neg, tri",  "Y-, exc. pos, uni", "Y-, exc. pos, tri", "Y-, exc. neg, uni",
    "Y-, exc.neg, tri",  "Static"};

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets (or, with no value, removes) an environment variable for the processes the test
// starts, and puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name(name) {
    const char* old = std::getenv(name);
    had = old != nullptr;
    if (had) previous = old;
    value != nullptr ? (void)::setenv(name, value, 1) : (void)::unsetenv(name);
  }
  ~ScopedEnv() { had ? (void)::setenv(name.c_str(), previous.c_str(), 1) : (void)::unsetenv(name.c_str()); }

 private:
  std::string name, previous;
  bool had = false;
};

// Morvane in batch mode in the project's folder, under a virtual X server or, with
// xvfb false, without any display.
int run_batch(const fs::path& project, std::vector<std::string> switches, std::string& console, bool xvfb = true) {
  ScopedEnv platform("QT_QPA_PLATFORM", xvfb ? "xcb" : nullptr);
  // xvfb-run gives its program the display of its own server.
  ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
  std::vector<std::string> args = {"-a", "-s", "-screen 0 1280x1024x24", ZK_BIN_DIR "/Morvane", project.string()};
  if (!xvfb) args.erase(args.begin(), args.begin() + 4);
  args.insert(args.end(), switches.begin(), switches.end());
  const fs::path here = fs::current_path();
  fs::current_path(project.parent_path());
  const int status = zk::platform::run_program(xvfb ? "xvfb-run" : ZK_BIN_DIR "/Morvane", args, &console);
  fs::current_path(here);
  return status;
}

// Each pair table of the protocol from its header row on: label -> value.
typedef std::map<std::string, std::string> PairTable;
std::map<std::string, PairTable> pair_tables(const Mv_RtfContent& content, const std::string& head) {
  std::map<std::string, PairTable> tables;
  PairTable* current = nullptr;
  for (const Mv_RtfBlock& b : content.get_blocks()) {
    if (b.kind != Mv_RtfBlock::TABLE_ROW) {
      if (!b.text().empty()) current = nullptr;
      continue;
    }
    if (b.cells.size() == 2 && b.cells[0].text() == head)
      current = &tables[b.cells[1].text()];
    else if (current != nullptr && b.cells.size() == 2)
      (*current)[b.cells[0].text()] = b.cells[1].text();
  }
  return tables;
}

// The pictures in the order the protocol holds them: those before the first
// verification table (the building, and the frame's and the plans, drawn at 1280 x 840),
// and each analysis's charts: the capacity curve after its table, the criteria and the
// spectrum after its name in the annex.
struct ProtocolPictures {
  std::vector<Mv_RtfPicture> building, frame;
  std::map<std::string, std::vector<Mv_RtfPicture>> charts;
};
ProtocolPictures pictures_by_analysis(const Mv_RtfContent& content) {
  ProtocolPictures found;
  std::vector<Mv_RtfPicture>* current = &found.building;
  for (const Mv_RtfBlock& b : content.get_blocks()) {
    if (b.kind == Mv_RtfBlock::TABLE_ROW && b.cells.size() == 2 && b.cells[0].text() == "Verification")
      current = &found.charts[b.cells[1].text()];
    if (b.kind == Mv_RtfBlock::PARAGRAPH && b.style == 0 && found.charts.count(b.text()) > 0)
      current = &found.charts[b.text()];
    for (const Mv_RtfRun& r : b.runs)
      if (r.is_picture) (current == &found.building && r.picture.width == 1280 ? found.frame : *current).push_back(r.picture);
  }
  return found;
}

QImage image_of(const Mv_RtfPicture& picture) {
  QImage image;
  image.loadFromData(reinterpret_cast<const uchar*>(picture.png.data()), static_cast<int>(picture.png.size()), "PNG");
  return image;
}

long count_colour(const QImage& image, QRgb colour) {
  long n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) ++n;
  return n;
}

// Each pushover's three charts, 600 x 400: the green load-displacement curve, the blue
// DLS criterion of the capacity/target chart and the green elastic spectrum.
void expect_charts_of_pushover(const std::vector<Mv_RtfPicture>& charts, const std::string& name) {
  ASSERT_EQ(charts.size(), 3u) << "load-displacement, capacity/target and spectrum charts";
  const QRgb kinds[3] = {qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("chart " + std::to_string(i));
    EXPECT_EQ(charts[i].width, 600);
    EXPECT_EQ(charts[i].height, 400);
    const QImage image = image_of(charts[i]);
    ASSERT_EQ(image.size(), QSize(600, 400));
    EXPECT_GT(count_colour(image, kinds[i]), 50) << "the analysis's curve is drawn";
    if (name == "X+, exc. pos, uni")
      image.save(QString::fromStdString(std::string(MV_SCREENSHOT_DIR) + "/protocol_chart_" + std::to_string(i) +
                                        ".png"));
  }
}

// The share of pixels that are not the white background.
double drawn_share(const QImage& image) {
  long drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++drawn;
  return double(drawn) / (double(image.width()) * image.height());
}

// The largest |value| and the last value of an engine output series, as the README's
// main job reads them ("NAME Step: n ..." lines, eighth field). A step the engine tried
// again after reducing its load is printed once per try: only its last try counts, and
// none of a step the engine took back (its .msg names it).
struct Series {
  double largest = 0.0, last = 0.0;
  int count = 0;
};
Series read_series(const fs::path& out, const std::string& name) {
  fs::path msg = out;
  const int taken_back = zk_test::step_taken_back(zk_test::file_bytes(msg.replace_extension(".msg")));
  std::map<int, double> by_step;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() < 8 || w[0] != name || w[1] != "Step:") continue;
    const int step = std::atoi(w[2].c_str());
    if (taken_back > 0 && step >= taken_back) continue;
    by_step[step] = std::strtod(w[7].c_str(), nullptr);
  }
  Series s;
  for (const auto& [step, v] : by_step) {
    s.largest = std::max(s.largest, std::fabs(v));
    s.last = v;
    ++s.count;
  }
  return s;
}

// A printed number agrees with a value to the half unit of its last decimal.
void expect_printed(const std::string& printed, double value, const std::string& what) {
  ASSERT_FALSE(printed.empty()) << what;
  const std::size_t dot = printed.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(printed.size() - dot - 1);
  EXPECT_NEAR(std::strtod(printed.c_str(), nullptr), value, 0.5 * std::pow(10.0, -decimals) * 1.0001) << what;
}

class ProtocolProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_protocol_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_directories(MV_SCREENSHOT_DIR);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(ProtocolProgram, BatchRunWritesTheProtocolOfEveryAnalysis) {
  const fs::path project = folder / "TwoStoreyHouse.mrv";
  fs::copy_file(kExample, project);
  std::string console;
  ASSERT_EQ(run_batch(project, {"/batch_execute", "/rtf", "/backupinpoutfiles"}, console), 0) << console;
  const fs::path protocol = folder / "TwoStoreyHouse.rtf";
  ASSERT_TRUE(fs::exists(protocol)) << console;
  EXPECT_NE(console.find(protocol.string()), std::string::npos) << "the run names its protocol";
  EXPECT_FALSE(fs::exists(folder / "temp.bmp"));

  Mv_RtfContent content;
  std::string error;
  ASSERT_TRUE(mv_read_rtf(bytes_of(protocol), content, &error)) << error;
  const auto verification = pair_tables(content, "Verification");
  for (int kind = 1; kind <= 17; ++kind) {
    SCOPED_TRACE(kAnalysisNames[kind - 1]);
    const auto found = verification.find(kAnalysisNames[kind - 1]);
    ASSERT_NE(found, verification.end());
    const PairTable& table = found->second;
    char base[64];
    std::snprintf(base, sizeof base, "TwoStoreyHouse_%02d.out", kind);
    const fs::path out = folder / "TwoStoreyHouse" / base;
    const Series force = read_series(out, "LD_DIAGRAM_VALUE_Y");
    const Series displacement = read_series(out, "LD_DIAGRAM_VALUE_X");
    ASSERT_GT(force.count, 1) << out;
    // A pushover's force and displacement in the direction of the push; the static
    // analysis's vertical reaction and vertical displacement (upwards positive).
    const bool pushover = kind < 17;
    const std::string force_row =
        pushover ? "Max. base force [kN]" : "Sum of the vertical reactions, largest over the steps [kN]";
    const std::string end_row = pushover ? "Control displacement at the end [mm]" : "Vertical displacement at the end [mm]";
    ASSERT_TRUE(table.count(force_row));
    expect_printed(table.at(force_row), force.largest, "largest force");
    expect_printed(table.at(end_row), (pushover ? std::fabs(displacement.last) : displacement.last) * 1000.0,
                   "final displacement");
    EXPECT_EQ(table.count(pushover ? "Sum of the vertical reactions, largest over the steps [kN]" : "Max. base force [kN]"),
              0u);
    const std::string verdict = table.count("Limit states") ? table.at("Limit states") : "";
    if (pushover)
      EXPECT_TRUE(verdict == "verified" || verdict == "not verified") << verdict;
    else
      EXPECT_TRUE(verdict == "verified" || verdict == "not verified") << "in the summary's words: " << verdict;
    if (kind < 17) {
      for (const char* row : {"ULS capacity C_ULS [mm]", "ULS target x 1.50 [mm]", "DLS capacity C_DLS [mm]",
                              "DLS target [mm]", "(C_ULS - P_d d_t) / C_ULS [%]", "(C_DLS - d_t,DLS) / C_DLS [%]",
                              "Ultimate limit state", "Damage limit state", "Overstrength factor F_max / F_1", "T* [s]",
                              "\xCE\x93 (transformation factor)", "q_u = S_e(T*) m* / F_y*",
                              "alpha_u = MAX_AG / a_g", "End of the capacity curve"})
        EXPECT_TRUE(table.count(row) && !table.at(row).empty()) << row;
    }
  }

  // The statement of the result: each analysis with its verdicts, d_t, p_d d_t, capacity,
  // alpha_u and what ended its curve, as the batch run's line says them, and the
  // building's verdict with the governing analysis.
  const std::string text = content.plain_text();
  for (int kind = 1; kind <= 17; ++kind) {
    SCOPED_TRACE(kAnalysisNames[kind - 1]);
    char label[32];
    std::snprintf(label, sizeof label, "Morvane: analysis %02d \"", kind);
    const std::size_t at = console.find(label);
    ASSERT_NE(at, std::string::npos) << console;
    const std::string line = console.substr(at, console.find('\n', at) - at);
    char row[96];
    std::snprintf(row, sizeof row, "%02d %s\t%s", kind, kAnalysisNames[kind - 1],
                  line.find("\": verified") != std::string::npos ? "verified" : "not verified");
    const std::size_t row_at = text.find(row);
    ASSERT_NE(row_at, std::string::npos) << row << "\n" << text.substr(0, 3000);
    if (kind == 17) continue;
    const std::size_t alpha_at = line.find(", alpha_u ");
    ASSERT_NE(alpha_at, std::string::npos) << line;
    const std::string alpha = line.substr(alpha_at + 10, line.find(';', alpha_at) - alpha_at - 10);
    const std::string printed = text.substr(row_at, text.find('\n', row_at) - row_at);
    EXPECT_NE(printed.find("\t" + alpha + "\t"), std::string::npos) << printed << " / " << line;
  }
  const std::size_t building_at = console.find("Morvane: building: ");
  ASSERT_NE(building_at, std::string::npos) << console;
  std::string building = console.substr(building_at + 9, console.find('\n', building_at) - building_at - 9);
  building[0] = 'B';
  EXPECT_NE(text.find(building), std::string::npos) << building;
  EXPECT_NE(building.find("governing analysis "), std::string::npos) << building;

  // The building picture, the frame and the plans of its two storeys, then each
  // pushover's three charts (the capacity curve after its table, the others in the
  // annex); none for the static analysis.
  const ProtocolPictures by_analysis = pictures_by_analysis(content);
  for (int kind = 1; kind <= 16; ++kind) {
    SCOPED_TRACE(kAnalysisNames[kind - 1]);
    const auto charts = by_analysis.charts.find(kAnalysisNames[kind - 1]);
    ASSERT_NE(charts, by_analysis.charts.end());
    expect_charts_of_pushover(charts->second, kAnalysisNames[kind - 1]);
  }
  EXPECT_TRUE(by_analysis.charts.at("Static").empty());
  const std::vector<Mv_RtfPicture>& pictures = by_analysis.building;
  ASSERT_EQ(pictures.size(), 1u) << "the building picture";
  EXPECT_EQ(by_analysis.frame.size(), 3u) << "the frame and the plans of the two storeys";
  EXPECT_EQ(pictures[0].width, 600);
  EXPECT_EQ(pictures[0].height, 400);
  QImage image;
  ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(pictures[0].png.data()),
                                 static_cast<int>(pictures[0].png.size()), "PNG"));
  EXPECT_EQ(image.size(), QSize(600, 400));
  image.save(QString::fromStdString(std::string(MV_SCREENSHOT_DIR) + "/protocol_building_picture.png"));
  EXPECT_GT(drawn_share(image), 0.05) << "the building covers part of the picture";
}

TEST_F(ProtocolProgram, ProjectNameWithBracesBackslashesAndUmlautsSurvives) {
  const std::string name = "Haus {\xC3\x84} \\ \xC3\xB6\xC3\xBC";
  const fs::path project = folder / (name + ".mrv");
  ASSERT_TRUE(mv_test::write_one_storey_project(project.string()));
  // A user's own file of the old temporary name stays as it is.
  { std::ofstream(folder / "temp.bmp") << "the user's picture"; }
  std::string console;
  ASSERT_EQ(run_batch(project, {"/batch_execute", "/rtf"}, console), 0) << console;
  EXPECT_EQ(bytes_of(folder / "temp.bmp"), "the user's picture");
  const fs::path protocol = folder / (name + ".rtf");
  ASSERT_TRUE(fs::exists(protocol)) << console;
  const std::string rtf = bytes_of(protocol);
  for (unsigned char c : rtf) ASSERT_LT(c, 0x80) << "non-ASCII characters are written as escapes";
  Mv_RtfContent content;
  std::string error;
  ASSERT_TRUE(mv_read_rtf(rtf, content, &error)) << error;
  const auto info = pair_tables(content, "Project");
  EXPECT_EQ(info.count(name + ".mrv"), 1u) << content.plain_text().substr(0, 400);
  EXPECT_EQ(pictures_by_analysis(content).building.size(), 1u);
  EXPECT_EQ(pictures_by_analysis(content).frame.size(), 2u) << "the frame and the plan of its storey";
}

// Without a display OpenGL cannot draw: the protocol is written all the same, without
// its building picture, and the run says why; the charts need no OpenGL and are there.
TEST_F(ProtocolProgram, WithoutADisplayTheProtocolHasNoPicture) {
  const fs::path project = folder / "House.mrv";
  ASSERT_TRUE(mv_test::write_one_storey_project(project.string()));
  std::string console;
  ASSERT_EQ(run_batch(project, {"/batch_execute", "/rtf"}, console, false), 0) << console;
  EXPECT_NE(console.find("the building picture of the protocol could not be drawn"), std::string::npos) << console;
  Mv_RtfContent content;
  std::string error;
  ASSERT_TRUE(mv_read_rtf(bytes_of(folder / "House.rtf"), content, &error)) << error;
  const ProtocolPictures found = pictures_by_analysis(content);
  EXPECT_TRUE(found.building.empty());
  // The frame and its plan are drawn without OpenGL.
  EXPECT_EQ(found.frame.size(), 2u);
  int pushovers = 0;
  for (const auto& [analysis, charts] : found.charts) {
    if (analysis == "Static") {
      EXPECT_TRUE(charts.empty());
      continue;
    }
    ++pushovers;
    EXPECT_EQ(charts.size(), 3u) << analysis;
  }
  EXPECT_GT(pushovers, 0) << content.plain_text().substr(0, 400);
  EXPECT_EQ(pair_tables(content, "Project").count("House.mrv"), 1u);
}

}  // namespace

namespace {

// The protocol's result chapters as tables: chapter title -> analysis -> the tables
// under each "Step n" line (one entry with an empty step for a chapter without steps).
// A table begins at its header row, whose first cell is "Element", "Node" or "Step";
// the documents flushed every 50 rows continue the table they belong to.
typedef std::vector<std::vector<std::string>> TableRows;
struct StepTables {
  std::string step;
  std::vector<TableRows> tables;
};
typedef std::map<std::string, std::map<std::string, std::vector<StepTables>>> Chapters;

// "12.3. Title" -> "Title".
std::string without_number(const std::string& heading) {
  const std::size_t blank = heading.find(' ');
  return blank == std::string::npos ? heading : heading.substr(blank + 1);
}

Chapters result_chapters(const Mv_RtfContent& content) {
  Chapters chapters;
  std::map<std::string, std::vector<StepTables>>* chapter = nullptr;
  std::vector<StepTables>* section = nullptr;
  for (const Mv_RtfBlock& b : content.get_blocks()) {
    const std::string text = b.text();
    if (b.kind == Mv_RtfBlock::PARAGRAPH) {
      if (b.style == 1) {
        // The annex carries the same chapters for the analyses the body leaves to it.
        std::string title = without_number(text);
        if (title.rfind("Annex: ", 0) == 0) title.erase(0, 7);
        chapter = &chapters[title];
        section = nullptr;
      } else if (b.style == 2 && chapter != nullptr) {
        section = &(*chapter)[without_number(text)];
      } else if (section != nullptr && text.rfind("Step ", 0) == 0) {
        section->push_back({text, {}});
      }
      continue;
    }
    if (section == nullptr) continue;
    std::vector<std::string> cells;
    for (const Mv_RtfCell& c : b.cells) cells.push_back(c.text());
    const std::string& first = cells.empty() ? std::string() : cells[0];
    if (section->empty()) section->push_back({"", {}});
    std::vector<TableRows>& tables = section->back().tables;
    // A header row repeated at the top of a page continues its table.
    if (!tables.empty() && !tables.back().empty() && cells == tables.back().front()) continue;
    if (first == "Element" || first == "Node" || first == "Step" || tables.empty()) tables.emplace_back();
    tables.back().push_back(cells);
  }
  return chapters;
}

double series_at(const Mv_RealSeries& s, int k) { return k >= 0 && k < s.GetSize() ? s[k] : 0.0; }

double vertical_reactions(const Mv_Results_Analysis& r, int step) {
  double sum = 0.0;
  for (int i = 0; i < r.reaction_results.GetSize(); ++i)
    if (const auto* n = mv_list_at<Mv_Results_Node>(r.reaction_results, i)) sum += series_at(n->series[2], step);
  return sum;
}

// The vertical node loads of the analysis (downwards positive).
double vertical_load(const CDorsellDoc& doc, const Mv_Results_Analysis& r) {
  const Mv_ObjectList& loads = doc.node_loads[r.kind == 17 ? 5 : 0];
  double sum = 0.0;
  for (int i = 0; i < loads.GetSize(); ++i)
    if (const auto* l = mv_list_at<Mv_Mesh_NodeLoad>(loads, i); l != nullptr && l->dof == 3) sum -= l->value;
  return sum;
}

// One batch run with "/rtf" of the bundled example for all the chapters' tests; the
// saved project holds the numbers the engine gave.
class ProtocolProgramChapters : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new fs::path(fs::temp_directory_path() / ("mv_protocol_chapters_" + std::to_string(::getpid())));
    fs::remove_all(*folder);
    fs::create_directories(*folder);
    const fs::path project = *folder / "TwoStoreyHouse.mrv";
    fs::copy_file(kExample, project);
    std::string console;
    run_status = run_batch(project, {"/batch_execute", "/rtf"}, console, false);
    run_console = new std::string(console);
    content = new Mv_RtfContent;
    read = mv_read_rtf(bytes_of(*folder / "TwoStoreyHouse.rtf"), *content, nullptr);
    chapters = new Chapters(result_chapters(*content));
    doc = new CDorsellDoc;
    opened = doc->OnOpenDocument(project.string().c_str());
  }
  static void TearDownTestSuite() {
    delete doc;
    delete chapters;
    delete content;
    delete run_console;
    fs::remove_all(*folder);
    delete folder;
  }
  void SetUp() override {
    ASSERT_EQ(run_status, 0) << *run_console;
    ASSERT_TRUE(read);
    ASSERT_TRUE(opened);
  }

  // The row of the analysis in the one table of the vertical loads, empty for none.
  static std::vector<std::string> vertical_load_row(const std::string& analysis) {
    bool in_chapter = false;
    for (const Mv_RtfBlock& b : content->get_blocks()) {
      if (b.kind == Mv_RtfBlock::PARAGRAPH && b.style == 1)
        in_chapter = without_number(b.text()) == "Vertical loads and reactions";
      if (!in_chapter || b.kind != Mv_RtfBlock::TABLE_ROW || b.cells.empty() || b.cells[0].text() != analysis) continue;
      std::vector<std::string> cells;
      for (const Mv_RtfCell& c : b.cells) cells.push_back(c.text());
      return cells;
    }
    return {};
  }

  // The tables of a chapter for an analysis at the ULS target step that the result
  // collection chose (the displayed step, which a batch run leaves as it is).
  static const std::vector<TableRows>& target_step_tables(const std::string& chapter, int kind) {
    static const std::vector<TableRows> none;
    const Mv_Results_Analysis* r = doc->find_results(kind);
    const auto c = chapters->find(chapter);
    if (r == nullptr || c == chapters->end()) return none;
    const auto s = c->second.find(kAnalysisNames[kind - 1]);
    if (s == c->second.end() || s->second.size() != 1) return none;
    const StepTables& step = s->second[0];
    if (r->current_step < 0 || step.step != "Step " + std::to_string(r->step_numbers[r->current_step])) return none;
    return step.tables;
  }

  static fs::path* folder;
  static int run_status;
  static std::string* run_console;
  static bool read, opened;
  static Mv_RtfContent* content;
  static Chapters* chapters;
  static CDorsellDoc* doc;
};

fs::path* ProtocolProgramChapters::folder = nullptr;
int ProtocolProgramChapters::run_status = -1;
std::string* ProtocolProgramChapters::run_console = nullptr;
bool ProtocolProgramChapters::read = false;
bool ProtocolProgramChapters::opened = false;
Mv_RtfContent* ProtocolProgramChapters::content = nullptr;
Chapters* ProtocolProgramChapters::chapters = nullptr;
CDorsellDoc* ProtocolProgramChapters::doc = nullptr;

// Element rows follow the element records; every value cell is compared.
void expect_element_rows(const TableRows& table, const Mv_Results_Analysis& r, int step,
                         const std::vector<int>& series, const std::string& what) {
  ASSERT_EQ(table.size(), static_cast<std::size_t>(r.element_results.GetSize()) + 1) << what;
  ASSERT_EQ(table[0].size(), series.size() + 1) << what;
  EXPECT_EQ(table[0][0], "Element");
  for (int i = 0; i < r.element_results.GetSize(); ++i) {
    const auto* e = mv_list_at<Mv_Results_Element>(r.element_results, i);
    const std::vector<std::string>& row = table[static_cast<std::size_t>(i) + 1];
    ASSERT_EQ(std::atoi(row[0].c_str()), e->element_id) << what;
    for (std::size_t c = 0; c < series.size(); ++c)
      expect_printed(row[c + 1], series_at(e->series[series[c]], step), what + " element " + row[0]);
  }
}

TEST_F(ProtocolProgramChapters, ForcesAndDamagesOfEveryElement) {
  for (int kind = 1; kind <= 17; ++kind) {
    SCOPED_TRACE(kAnalysisNames[kind - 1]);
    const Mv_Results_Analysis& r = *doc->find_results(kind);
    const int s = r.current_step;
    const std::vector<TableRows>& forces = target_step_tables("Forces", kind);
    ASSERT_EQ(forces.size(), 1u);
    // Beam forces 1-6, 11, 12 and the midpoint moments.
    expect_element_rows(forces[0], r, s, {0, 1, 2, 3, 4, 5, 6, 7, 22, 23}, "forces");
    EXPECT_EQ(forces[0][0][1], "Nx'\n[kN]");

    const std::vector<TableRows>& damages = target_step_tables("Component damages", kind);
    ASSERT_EQ(damages.size(), 4u) << "damage with failures, ultimate forces at node 1, node 2, mid-length";
    expect_element_rows(damages[1], r, s, {8, 9, 10, 11, 12, 13}, "ultimate at node 1");
    expect_element_rows(damages[2], r, s, {14, 15, 16, 17, 18, 19}, "ultimate at node 2");
    expect_element_rows(damages[3], r, s, {24, 25, 26, 27, 28, 29}, "ultimate at mid-length");
    // The failure letters show the bits of the failure word: node 1 bits 0-5, 12, 13;
    // mid-length 16-21; node 2 6-11, 14, 15.
    const unsigned masks[3] = {0x303Fu, 0x3F0000u, 0xCFC0u};
    ASSERT_EQ(damages[0].size(), static_cast<std::size_t>(r.element_results.GetSize()) + 1);
    for (int i = 0; i < r.element_results.GetSize(); ++i) {
      const auto* e = mv_list_at<Mv_Results_Element>(r.element_results, i);
      const std::vector<std::string>& row = damages[0][static_cast<std::size_t>(i) + 1];
      ASSERT_EQ(row.size(), 5u);
      expect_printed(row[1], series_at(e->series[20], s), "damage");
      const unsigned word = static_cast<unsigned>(std::lround(series_at(e->series[21], s)));
      for (int where = 0; where < 3; ++where)
        EXPECT_EQ(row[2 + where].empty(), (word & masks[where]) == 0) << row[0] << " word " << word;
    }
  }
}

TEST_F(ProtocolProgramChapters, ReactionsSumToTheVerticalLoad) {
  for (int kind = 1; kind <= 17; ++kind) {
    SCOPED_TRACE(kAnalysisNames[kind - 1]);
    const Mv_Results_Analysis& r = *doc->find_results(kind);
    const int s = r.current_step;
    const std::vector<TableRows>& tables = target_step_tables("Reactions", kind);
    ASSERT_EQ(tables.size(), 1u);
    const TableRows& t = tables[0];
    ASSERT_EQ(t.size(), static_cast<std::size_t>(r.reaction_results.GetSize()) + 2) << "header, supports, sum";
    double printed_fz = 0.0;
    for (int i = 0; i < r.reaction_results.GetSize(); ++i) {
      const auto* n = mv_list_at<Mv_Results_Node>(r.reaction_results, i);
      const std::vector<std::string>& row = t[static_cast<std::size_t>(i) + 1];
      ASSERT_EQ(row[0], std::to_string(n->node_id));
      for (int c = 0; c < 6; ++c) expect_printed(row[c + 1], series_at(n->series[c], s), "reaction of " + row[0]);
      printed_fz += std::strtod(row[3].c_str(), nullptr);
    }
    ASSERT_EQ(t.back()[0], "Sum");
    const double sum = std::strtod(t.back()[3].c_str(), nullptr);
    EXPECT_NEAR(sum, printed_fz, 0.0005 * r.reaction_results.GetSize());
    // The supports carry the whole vertical load at the target step, to within 0.1 %
    // (a step ends when its residual is below the 1 % force tolerance).
    const double load = vertical_load(*doc, r);
    ASSERT_GT(load, 0.0);
    EXPECT_NEAR(sum, load, 1e-3 * load);

    // One table of all the analyses, a row for each printed step.
    const std::vector<std::string>& row = vertical_load_row(kAnalysisNames[kind - 1]);
    ASSERT_EQ(row.size(), 6u) << kAnalysisNames[kind - 1];
    EXPECT_EQ(row[1], std::to_string(r.step_numbers[s]));
    expect_printed(row[2], load, "applied vertical load");
    expect_printed(row[3], vertical_reactions(r, s), "vertical reactions");
    EXPECT_LT(std::fabs(std::strtod(row[5].c_str(), nullptr)), 0.1) << "difference in per cent";
  }
}

TEST_F(ProtocolProgramChapters, DisplacementsOfTheNodes) {
  for (int kind : {1, 6, 11, 16, 17}) {
    SCOPED_TRACE(kAnalysisNames[kind - 1]);
    const Mv_Results_Analysis& r = *doc->find_results(kind);
    const int s = r.current_step;
    const std::vector<TableRows>& tables = target_step_tables("Displacements", kind);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0].size(), static_cast<std::size_t>(r.node_results.GetSize()) + 1)
        << "every node, across the documents flushed at 50 rows";
    for (int i = 0; i < r.node_results.GetSize(); i += 7) {
      const auto* n = mv_list_at<Mv_Results_Node>(r.node_results, i);
      const std::vector<std::string>& row = tables[0][static_cast<std::size_t>(i) + 1];
      ASSERT_EQ(row[0], std::to_string(n->node_id));
      // Translations in millimetres, rotations in radians.
      for (int c = 0; c < 6; ++c)
        expect_printed(row[c + 1], series_at(n->series[6 + c], s) * (c < 3 ? 1000.0 : 1.0), "node " + row[0]);
    }
  }
}

TEST_F(ProtocolProgramChapters, PushoverDiagramListsEveryStep) {
  for (int kind = 1; kind <= 17; ++kind) {
    SCOPED_TRACE(kAnalysisNames[kind - 1]);
    const Mv_Results_Analysis& r = *doc->find_results(kind);
    const auto& sections = chapters->at("Pushover diagrams");
    const auto found = sections.find(kAnalysisNames[kind - 1]);
    ASSERT_NE(found, sections.end());
    ASSERT_EQ(found->second.size(), 1u);
    ASSERT_EQ(found->second[0].tables.size(), 1u);
    const TableRows& t = found->second[0].tables[0];
    ASSERT_EQ(t.size(), static_cast<std::size_t>(r.step_numbers.GetSize()) + 1);
    const std::string axis = kAnalysisNames[kind - 1][0] == 'X' ? "X" : "Y";
    const Mv_Results_Node* control = nullptr;
    for (int i = 0; i < r.node_results.GetSize(); ++i)
      if (const auto* n = mv_list_at<Mv_Results_Node>(r.node_results, i); n != nullptr && n->node_id == r.control_node_id)
        control = n;
    ASSERT_NE(control, nullptr);
    for (int k = 0; k < r.step_numbers.GetSize(); ++k) {
      const std::vector<std::string>& row = t[static_cast<std::size_t>(k) + 1];
      ASSERT_EQ(row[0], std::to_string(r.step_numbers[k]));
      expect_printed(row[1], series_at(control->series[axis == "X" ? 6 : 7], k) * 1000.0, "control displacement");
      expect_printed(row[4], vertical_reactions(r, k), "vertical reactions");
    }
  }
}

// Each element's three sections: acting over ultimate forces; a section whose check
// limited a component has reached its limit.
TEST_F(ProtocolProgramChapters, SectionChecksOfPushoversAndOfTheStaticAnalysis) {
  EXPECT_EQ(chapters->at("Cross section check").count("Static"), 0u);
  EXPECT_EQ(chapters->at("Cross section check Static").size(), 1u);
  for (int kind = 1; kind <= 17; ++kind) {
    SCOPED_TRACE(kAnalysisNames[kind - 1]);
    const Mv_Results_Analysis& r = *doc->find_results(kind);
    const int s = r.current_step;
    const std::vector<TableRows>& tables =
        target_step_tables(kind == 17 ? "Cross section check Static" : "Cross section check", kind);
    ASSERT_EQ(tables.size(), 1u);
    const TableRows& t = tables[0];
    ASSERT_EQ(t.size(), 3u * r.element_results.GetSize() + 1);
    for (int i = 0; i < r.element_results.GetSize(); ++i) {
      const auto* e = mv_list_at<Mv_Results_Element>(r.element_results, i);
      // Without an ultimate force there is no ratio.
      auto expect_ratio = [&](const std::string& printed, int acting, int ultimate, const char* what) {
        const double u = std::fabs(series_at(e->series[ultimate], s));
        if (u == 0.0)
          EXPECT_EQ(printed, "-") << what;
        else
          expect_printed(printed, std::fabs(series_at(e->series[acting], s)) / u, what);
      };
      const std::vector<std::string>& node1 = t[3 * static_cast<std::size_t>(i) + 1];
      const std::vector<std::string>& mid = t[3 * static_cast<std::size_t>(i) + 2];
      const std::vector<std::string>& node2 = t[3 * static_cast<std::size_t>(i) + 3];
      ASSERT_EQ(node1[1], "Node 1");
      ASSERT_EQ(mid[1], "Mid");
      ASSERT_EQ(node2[1], "Node 2");
      expect_ratio(node1[2], 0, 8, "Nx' at node 1");
      expect_ratio(node1[6], 4, 12, "My' at node 1");
      expect_ratio(mid[6], 22, 28, "My' at mid-length");
      expect_ratio(node2[7], 7, 19, "Mz' at node 2");
      for (const auto* row : {&node1, &mid, &node2})
        EXPECT_EQ((*row)[9], (*row)[8] == "-" ? "within\xC2\xA0limits" : "limit\xC2\xA0reached") << (*row)[0] << " " << (*row)[1];
    }
  }
}


// The ratios of the piers' moments worked out by hand from the forces that the protocol
// prints. A compressed pier bends a little out of its plane by the accidental
// eccentricity 0.05 t N, so the section check resists the moment (|My'|, |Mz'| + 0.05 t
// N) with the stress block's diagram of that direction (the 3-degree grid angles on
// either side, on the chords between their strain states), at the acting normal force.
// The printed ultimate My' is that resistance in the plane, and the ratio My'/My'u is
// the share of the resistance the section uses in the direction of its moment: for a
// wall bent out of its plane it is far from its in-plane rocking moment.
TEST_F(ProtocolProgramChapters, SectionCheckRatiosOfThePiersByHand) {
  // The masonry as the protocol lists it.
  double f_m = 0.0;
  for (const auto& [name, steps] : chapters->at("Materials"))
    for (const StepTables& st : steps)
      for (const TableRows& t : st.tables)
        for (std::size_t j = 0; j + 1 < t.size(); ++j)
          if (t[j].size() > 1 && t[j][1].rfind("f_m", 0) == 0) f_m = std::strtod(t[j + 1][1].c_str(), nullptr) * 1000.0;
  ASSERT_GT(f_m, 0.0);
  zk_masonry_hand::Masonry hand{f_m, 0.0, 0.0, 0.0, 0.0};
  int checked = 0, out_of_plane = 0;
  for (int kind : {1, 9, 16}) {
    SCOPED_TRACE(kAnalysisNames[kind - 1]);
    const Mv_Results_Analysis& r = *doc->find_results(kind);
    const int s = r.current_step;
    const std::vector<TableRows>& check = target_step_tables("Cross section check", kind);
    const std::vector<TableRows>& damages = target_step_tables("Component damages", kind);
    const std::vector<TableRows>& forces = target_step_tables("Forces", kind);
    ASSERT_EQ(check.size(), 1u);
    ASSERT_EQ(damages.size(), 4u);  // letters, ultimate forces at node 1, node 2, mid-length
    ASSERT_EQ(forces.size(), 1u);
    for (int i = 0; i < r.element_results.GetSize(); ++i) {
      const auto* e = mv_list_at<Mv_Results_Element>(r.element_results, i);
      const Mv_Mesh_Element* me = nullptr;
      for (int k = 0; k < doc->mesh_elements.GetSize(); ++k)
        if (const auto* x = mv_list_at<Mv_Mesh_Element>(doc->mesh_elements, k); x && x->id == e->element_id) me = x;
      ASSERT_NE(me, nullptr);
      const Mv_Mesh_Geometry* g = nullptr;
      for (int k = 0; k < doc->mesh_geometries.GetSize(); ++k)
        if (const auto* x = mv_list_at<Mv_Mesh_Geometry>(doc->mesh_geometries, k); x && x->id == me->geometry_id) g = x;
      ASSERT_NE(g, nullptr);
      // Plain masonry piers, deeper in their plane (HEIGHT, My) than thick (WIDTH).
      if (g->kind != MV_GEOMETRY_VERTICAL || g->height <= g->width || g->bar_areas.GetSize() != 0 ||
          dynamic_cast<Mv_Material_Masonry_Plain*>(doc->find_material(g->material_id)) == nullptr)
        continue;
      const std::vector<std::string>& printed_forces = forces[0][static_cast<std::size_t>(i) + 1];
      const double N = -std::strtod(printed_forces[1].c_str(), nullptr);
      if (N < 20.0) continue;
      hand.t = g->width;
      const double D = g->height, dM = 0.05 * hand.t * N;
      for (int end = 0; end < 2; ++end) {
        const std::vector<std::string>& row = check[0][3 * static_cast<std::size_t>(i) + (end == 0 ? 1 : 3)];
        SCOPED_TRACE(row[0] + " " + row[1]);
        // A section at a limit prints 1 (its moment came back as the resistance).
        if (row[8] != "-") continue;
        const double My = std::fabs(std::strtod(printed_forces[5 + 2 * end].c_str(), nullptr));
        const double Mz = std::fabs(std::strtod(printed_forces[6 + 2 * end].c_str(), nullptr));
        const double phi = std::atan2(Mz + dM, My);
        // The engine finds each strain state's direction to within R = 1e-3 b^3 h f_m of
        // its moment across it (near a corner of a thin section the states of small N move
        // much with it): its resistance lies between those of the states R across either
        // way, here within 0.1 %.
        const double R = 1e-3 * hand.t * hand.t * hand.t * D * f_m;
        const double M = zk_masonry_hand::turned_moment(hand, D, N, phi);
        double low = M, high = M;
        for (double across : {-R, R}) {
          const double x = zk_masonry_hand::turned_moment(hand, D, N, phi, across);
          low = std::min(low, x), high = std::max(high, x);
        }
        // The forces' last digit turns the direction by up to 5e-4 / |M| as well.
        const double digit = 5e-4 * (1.0 + M / std::hypot(My, Mz + dM));
        low = low * (1.0 - 1e-3) * std::cos(phi) - digit;
        high = high * (1.0 + 1e-3) * std::cos(phi) + digit;
        const std::vector<std::string>& ultimate = damages[1 + end][static_cast<std::size_t>(i) + 1];
        const double Mu_y = std::fabs(std::strtod(ultimate[5].c_str(), nullptr));
        EXPECT_GE(Mu_y, low) << "My'u, N " << N << ", turned by " << phi * 180.0 / M_PI;
        EXPECT_LE(Mu_y, high) << "My'u, N " << N << ", turned by " << phi * 180.0 / M_PI;
        // The ratio to its three decimals.
        const double ratio = std::strtod(row[6].c_str(), nullptr);
        EXPECT_GE(ratio, (My - 5e-4) / high - 5e-4) << "My'/My'u";
        EXPECT_LE(ratio, (My + 5e-4) / low + 5e-4) << "My'/My'u";
        if (phi > 10.0 * M_PI / 180.0) ++out_of_plane;
        ++checked;
      }
    }
  }
  std::printf("pier sections checked by hand: %d, of them with moments turned by more than 10 degrees: %d\n",
              checked, out_of_plane);
  EXPECT_GT(checked, 20);
  EXPECT_GT(out_of_plane, 5);
}

}  // namespace
