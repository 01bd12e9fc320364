// The assessment protocol as a user gets it: the real Morvane runs a project in batch
// mode with "/rtf" under Xvfb (the X11 platform) and writes "<project>.rtf" beside it.
// The file must read as RTF, hold every analysis's verification table with the
// engine's numbers (compared with the engine output that "/backupinpoutfiles" keeps),
// and the building picture as a 600 x 400 image. The picture goes to the build folder.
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

#include "Platform/RunProgram.h"
#include "ProgramBatchRoadSupport.h"
#include "Protocol/MvRtfDocument.h"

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
// verification table (the building), and those after each analysis's table (its charts).
struct ProtocolPictures {
  std::vector<Mv_RtfPicture> building;
  std::map<std::string, std::vector<Mv_RtfPicture>> charts;
};
ProtocolPictures pictures_by_analysis(const Mv_RtfContent& content) {
  ProtocolPictures found;
  std::vector<Mv_RtfPicture>* current = &found.building;
  for (const Mv_RtfBlock& b : content.get_blocks()) {
    if (b.kind == Mv_RtfBlock::TABLE_ROW && b.cells.size() == 2 && b.cells[0].text() == "Verification")
      current = &found.charts[b.cells[1].text()];
    for (const Mv_RtfRun& r : b.runs)
      if (r.is_picture) current->push_back(r.picture);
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

// Each pushover's three charts, 600 x 400: the green load-displacement curve, the
// yellow DLS criterion of the capacity/target chart and the green elastic spectrum.
void expect_charts_of_pushover(const std::vector<Mv_RtfPicture>& charts, const std::string& name) {
  ASSERT_EQ(charts.size(), 3u) << "load-displacement, capacity/target and spectrum charts";
  const QRgb kinds[3] = {qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 255, 0)};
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
// again after reducing its load is printed once per try: only its last try counts.
struct Series {
  double largest = 0.0, last = 0.0;
  int count = 0;
};
Series read_series(const fs::path& out, const std::string& name) {
  std::map<int, double> by_step;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() < 8 || w[0] != name || w[1] != "Step:") continue;
    by_step[std::atoi(w[2].c_str())] = std::strtod(w[7].c_str(), nullptr);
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
    ASSERT_TRUE(table.count("Max. base force [kN]"));
    expect_printed(table.at("Max. base force [kN]"), force.largest, "largest force");
    expect_printed(table.at("Control displacement at the end [m]"), displacement.last, "final displacement");
    const std::string verdict = table.count("Limit states") ? table.at("Limit states") : "";
    EXPECT_TRUE(verdict == "Pass" || verdict == "Fail" || verdict == "Unknown") << verdict;
    if (kind < 17) {
      for (const char* row : {"ULS capacity [m]", "ULS target d_t x P_d [m]", "DLS capacity [m]", "DLS target d_td [m]",
                              "Ultimate limit state", "Damage limit state", "Overstrength factor"})
        EXPECT_TRUE(table.count(row) && !table.at(row).empty()) << row;
    }
  }

  // The building picture, then three charts after each pushover's table; none after
  // the static analysis's.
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
