// The assessment protocol as the engineer hands it in: the real Morvane writes the
// protocol of the bundled house in batch mode with "/rtf" under Xvfb, a real word
// processor (LibreOffice, headless, with a profile of its own in the build folder) turns
// it into PDF, and the PDF's text (pdftotext) must hold the contents with the right
// page numbers, the footer with the page numbers on every page, every heading, the
// mortars' display names, whole header words, turned pages for the wide tables, and for
// one analysis the verification page's values in millimetres, consistent with the N2
// method of EN 1998-1 Annex B; the title page with the project's information, the
// program's version and the report's date; the code basis with its clauses; and in the
// RTF itself the contents' page numbers as the word processor lays the pages out; the
// summary of the analyses with alpha_u and the building's verdict; the equivalent frame
// with its coordinates, member kinds, sections and deformable lengths, the storeys'
// centres of mass and the control node, with its pictures; the code basis with the law
// as computed and no confidence factor; no blank page, a header row at the top of every
// page that goes on with a table; and the same house without its customer, designer and
// company marked a draft. A few pages go to the build folder as PNG.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/RunProgram.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvResults.h"
#include "Project/MvTextFormat.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvCeiling.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"
#include "Project/MvMesh.h"
#include "Protocol/MvProtocolBuilder.h"
#include "Protocol/MvRtfDocument.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExample = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";
const char* const kCustomer = "Gemeinde Oberdorf";
const char* const kDesigner = "A. Engineer";
const char* const kCompany = "Statik & Partner";

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The pages of pdftotext's text, apart at its form feeds.
std::vector<std::string> pages_of(const std::string& text) {
  std::vector<std::string> pages;
  std::string page;
  for (char c : text) {
    if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else {
      page += c;
    }
  }
  return pages;
}

// The batch run with "/rtf" of the project under Xvfb, in its folder.
int run_batch(const fs::path& project, std::string& console) {
  const fs::path here = fs::current_path();
  fs::current_path(project.parent_path());
  const int status = zk::platform::run_program(
      "xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", ZK_BIN_DIR "/Morvane", project.string(), "/batch_execute", "/rtf"},
      &console);
  fs::current_path(here);
  return status;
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

// The printed value after a label on a line of the analysis's pages.
std::string value_after(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& line : lines) {
    const std::string t = trimmed(line);
    if (t.compare(0, label.size(), label) == 0 && t.size() > label.size() && t[label.size()] == ' ')
      return trimmed(t.substr(label.size()));
  }
  return "";
}

class ProtocolInWordProcessor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The build folder holds the run, the word processor's profile and the PDF.
    folder = new fs::path(fs::path(MV_SCREENSHOT_DIR).parent_path() /
                          ("protocol_office_" + std::to_string(::getpid())));
    fs::remove_all(*folder);
    fs::create_directories(*folder);
    fs::create_directories(MV_SCREENSHOT_DIR);
    const fs::path project = *folder / "TwoStoreyHouse.mrv";
    fs::copy_file(kExample, project);
    log = new std::string;
    {
      // The project's information, which the title page prints.
      CDorsellDoc filler;
      saved_information = filler.OnOpenDocument(project.string().c_str());
      filler.general_info.customer = kCustomer;
      filler.general_info.designer = kDesigner;
      filler.general_info.company = kCompany;
      saved_information = saved_information && filler.save_document(project.string().c_str(), 0);
    }
    // The house as it comes, without its customer, designer and company: a draft.
    const fs::path draft = *folder / "draft" / "TwoStoreyHouse.mrv";
    fs::create_directories(draft.parent_path());
    fs::copy_file(kExample, draft);
    {
      ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
      ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
      std::string console, draft_console;
      batch_status = run_batch(project, console);
      draft_status = run_batch(draft, draft_console);
      *log += "Morvane: " + console + "Morvane (draft): " + draft_console;
    }
    const fs::path rtf = *folder / "TwoStoreyHouse.rtf";
    std::string out;
    office_status = zk::platform::run_program(
        "soffice",
        {"-env:UserInstallation=file://" + (*folder / "office_profile").string(), "--headless", "--convert-to", "pdf",
         "--outdir", folder->string(), rtf.string()},
        &out);
    *log += "soffice: " + out;
    pdf = new fs::path(*folder / "TwoStoreyHouse.pdf");
    text_status = zk::platform::run_program("pdftotext", {"-layout", pdf->string(), (*folder / "protocol.txt").string()},
                                            &out);
    pages = new std::vector<std::string>(pages_of(bytes_of(*folder / "protocol.txt")));
    // The draft's PDF, from its own word processor profile.
    std::string draft_out;
    draft_office_status = zk::platform::run_program(
        "soffice",
        {"-env:UserInstallation=file://" + (*folder / "draft_profile").string(), "--headless", "--convert-to", "pdf",
         "--outdir", draft.parent_path().string(), (draft.parent_path() / "TwoStoreyHouse.rtf").string()},
        &draft_out);
    zk::platform::run_program("pdftotext", {"-layout", (draft.parent_path() / "TwoStoreyHouse.pdf").string(),
                                            (draft.parent_path() / "protocol.txt").string()},
                              &draft_out);
    *log += "soffice (draft): " + draft_out;
    draft_pages = new std::vector<std::string>(pages_of(bytes_of(draft.parent_path() / "protocol.txt")));
    content = new Mv_RtfContent;
    read = mv_read_rtf(bytes_of(rtf), *content, nullptr);
    doc = new CDorsellDoc;
    opened = doc->OnOpenDocument(project.string().c_str());
  }
  static void TearDownTestSuite() {
    delete doc;
    delete content;
    delete pages;
    delete draft_pages;
    delete pdf;
    delete log;
    fs::remove_all(*folder);
    delete folder;
  }
  void SetUp() override {
    ASSERT_EQ(batch_status, 0) << *log;
    ASSERT_EQ(office_status, 0) << *log;
    ASSERT_EQ(text_status, 0) << *log;
    ASSERT_TRUE(read);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(saved_information);
    ASSERT_GT(pages->size(), 10u) << *log;
  }

  // The text of the pages from the heading's up to the next heading of its level or above.
  static std::string text_under(const std::string& heading) {
    const auto all = headings();
    int level = 0, first = 0, last = static_cast<int>(pages->size());
    for (std::size_t h = 0; h < all.size(); ++h) {
      if (all[h].first == heading) {
        level = all[h].second;
        first = page_of_heading(heading, 2);
        for (std::size_t k = h + 1; k < all.size(); ++k)
          if (all[k].second <= level) {
            last = std::max(first, page_of_heading(all[k].first, first - 1));
            break;
          }
        break;
      }
    }
    std::string text;
    for (int p = first - 1; first > 0 && p < last && p < static_cast<int>(pages->size()); ++p) text += (*pages)[p];
    return text;
  }
  // The numbered heading whose title follows its number, of the level.
  static std::string numbered(const std::string& title, int level) {
    for (const auto& [h, l] : headings())
      if (l == level && h.substr(h.find(' ') + 1) == title) return h;
    return "";
  }

  // The 1-based page of the text whose line is the heading, after the contents; 0 when none.
  static int page_of_heading(const std::string& heading, int from) {
    for (std::size_t p = static_cast<std::size_t>(from); p < pages->size(); ++p)
      for (const std::string& line : lines_of((*pages)[p]))
        if (trimmed(line) == heading) return static_cast<int>(p) + 1;
    return 0;
  }

  // The headings of the saved protocol in their order, with their levels.
  static std::vector<std::pair<std::string, int>> headings() {
    std::vector<std::pair<std::string, int>> found;
    for (const Mv_RtfBlock& b : content->get_blocks())
      if (b.style > 0 && !b.text().empty()) found.emplace_back(b.text(), b.style);
    return found;
  }

  void FooterWithPageNumbersOnEveryPage();
  void ContentsWithThePagesOfEveryHeading();
  void MortarsByTheirDisplayNames();
  void HeaderWordsAreNeverBroken();
  void WideChaptersOnTurnedPages();
  void VerificationValuesOfThePageInMillimetres();
  void PagesRenderedForALook();
  void TitlePageWithTheProjectsInformation();
  // The numbered heading of the code basis chapter.
  static std::string code_basis_heading() {
    for (const auto& [h, level] : headings())
      if (level == 1 && h.substr(h.find(' ') + 1) == "Code basis") return h;
    return "";
  }
  void CodeBasisWithItsClauses();
  void ContentsPageNumbersInTheRtfItself();
  void SummaryWithAlphaAndTheBuildingsVerdict();

  static fs::path *folder, *pdf;
  static std::string* log;
  void FrameThatCanBeBuiltAgain();
  void CodeBasisWithTheLawAsComputed();
  void NoBlankPageAndAHeaderRowOnEveryPageOfATable();
  void DraftMarkWithoutTheProjectsInformation();

  static int batch_status, office_status, text_status, draft_status, draft_office_status;
  static std::vector<std::string>*pages, *draft_pages;
  static bool read, opened, saved_information;
  static Mv_RtfContent* content;
  static CDorsellDoc* doc;
};

fs::path* ProtocolInWordProcessor::folder = nullptr;
fs::path* ProtocolInWordProcessor::pdf = nullptr;
std::string* ProtocolInWordProcessor::log = nullptr;
int ProtocolInWordProcessor::batch_status = -1;
int ProtocolInWordProcessor::office_status = -1;
int ProtocolInWordProcessor::text_status = -1;
int ProtocolInWordProcessor::draft_status = -1;
int ProtocolInWordProcessor::draft_office_status = -1;
std::vector<std::string>* ProtocolInWordProcessor::pages = nullptr;
std::vector<std::string>* ProtocolInWordProcessor::draft_pages = nullptr;
bool ProtocolInWordProcessor::read = false;
bool ProtocolInWordProcessor::opened = false;
bool ProtocolInWordProcessor::saved_information = false;
Mv_RtfContent* ProtocolInWordProcessor::content = nullptr;
CDorsellDoc* ProtocolInWordProcessor::doc = nullptr;

// Every page's footer names the project and gives the page's number and the count.
void ProtocolInWordProcessor::FooterWithPageNumbersOnEveryPage() {
  const std::size_t n = pages->size();
  for (std::size_t p = 0; p < n; ++p)
    EXPECT_NE((*pages)[p].find("TwoStoreyHouse.mrv - Page " + std::to_string(p + 1) + " of " + std::to_string(n)),
              std::string::npos)
        << "page " << p + 1;
  std::string info;
  ASSERT_EQ(zk::platform::run_program("pdfinfo", {pdf->string()}, &info), 0);
  EXPECT_NE(info.find("Title:           Assessment protocol"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           " + std::to_string(n)), std::string::npos) << info;
}

// The contents list every chapter and section heading with the page the word
// processor put it on; every chapter heading is in the text.
void ProtocolInWordProcessor::ContentsWithThePagesOfEveryHeading() {
  const auto all = headings();
  int chapters = 0;
  for (const auto& [h, level] : all) chapters += level == 1 ? 1 : 0;
  // The chapters of a complete protocol, as the batch run writes it: information, code
  // basis (which gives the seismic values), parameters, materials, topology, ceiling
  // loads, results, the governing analysis's forces, reactions, displacements, damages,
  // section check and pushover diagram, the static section check, the vertical loads,
  // and the annex's five chapters of the other analyses, their pushover diagrams and
  // the criteria and spectrum charts.
  EXPECT_EQ(chapters, 22);
  // The title has the first page, the contents begin on the second.
  EXPECT_EQ((*pages)[0].find("Contents"), std::string::npos);
  ASSERT_NE((*pages)[1].find("Contents"), std::string::npos);
  // The contents pages: up to the page that holds the first chapter heading.
  int first_text_page = 0;
  for (std::size_t p = 0; p < pages->size() && first_text_page == 0; ++p)
    for (const std::string& line : lines_of((*pages)[p]))
      if (trimmed(line) == all.front().first) first_text_page = static_cast<int>(p) + 1;
  ASSERT_GT(first_text_page, 1);
  std::map<std::string, int> listed;
  for (int p = 0; p + 1 < first_text_page; ++p)
    for (const std::string& line : lines_of((*pages)[static_cast<std::size_t>(p)])) {
      const std::string t = trimmed(line);
      const std::size_t digits = t.find_last_not_of("0123456789");
      if (digits == std::string::npos || digits + 1 == t.size()) continue;
      const std::size_t dots = t.find_last_not_of(". ", digits);
      if (dots == std::string::npos || dots == digits) continue;
      listed[t.substr(0, dots + 1)] = std::atoi(t.c_str() + digits + 1);
    }
  for (const auto& [h, level] : all) {
    SCOPED_TRACE(h);
    const int page = page_of_heading(h, first_text_page - 1);
    EXPECT_GT(page, 0) << "the heading is in the text";
    const auto entry = listed.find(h);
    ASSERT_NE(entry, listed.end()) << "the contents list the heading";
    EXPECT_EQ(entry->second, page);
  }
}

// Mortars print with the texts of their kinds, as the pages show them.
void ProtocolInWordProcessor::MortarsByTheirDisplayNames() {
  const std::pair<const char*, const char*> kinds[] = {{"MV_NAME_GENERALPURPOSE", "General purpose"},
                                                       {"MV_NAME_LIGHTWEIGHT", "lightweight"},
                                                       {"MV_NAME_DRYFIX", "Dry-fix"},
                                                       {"MV_NAME_THINLAYER", "Thin-layer"}};
  std::string all;
  for (const std::string& p : *pages) all += p;
  ASSERT_GT(doc->mortars.GetSize(), 0);
  for (int i = 0; i < doc->mortars.GetSize(); ++i) {
    const auto* m = mv_list_at<Mv_Material_Mortar>(doc->mortars, i);
    std::string shown(m->name.GetString());
    for (const auto& [token, text] : kinds)
      if (const std::size_t at = shown.find(token); at != std::string::npos) shown.replace(at, std::strlen(token), text);
    // The materials table: the row of the mortar holds its name (a long name may wrap
    // between its words).
    bool found = false;
    for (const std::string& line : lines_of(all))
      if (line.find(shown) != std::string::npos) found = true;
    EXPECT_TRUE(found) << shown;
  }
  EXPECT_NE(all.find("M5 General purpose"), std::string::npos);
  EXPECT_EQ(all.find("MV_NAME"), std::string::npos);
}

// The words of every table header come out whole: no column is narrower than a word.
void ProtocolInWordProcessor::HeaderWordsAreNeverBroken() {
  std::map<std::string, std::size_t> in_headers;
  for (const Mv_RtfBlock& b : content->get_blocks()) {
    if (b.kind != Mv_RtfBlock::TABLE_ROW || b.cells.empty() || b.cells[0].shading != 0x969696) continue;
    for (const Mv_RtfCell& c : b.cells) {
      std::string word;
      for (char ch : c.text() + " ") {
        if (ch == ' ' || ch == '\n') {
          bool letters = word.size() >= 5;
          for (char w : word) letters = letters && std::isalpha(static_cast<unsigned char>(w));
          if (letters) ++in_headers[word];
          word.clear();
        } else {
          word += ch;
        }
      }
    }
  }
  ASSERT_GT(in_headers.size(), 20u);
  std::string all;
  for (const std::string& p : *pages) all += p;
  for (const auto& [word, n] : in_headers) EXPECT_GE(count_of(all, word), n) << word;
}

// The chapters of wide tables are on turned pages.
void ProtocolInWordProcessor::WideChaptersOnTurnedPages() {
  const auto all = headings();
  for (const char* title : {"Forces", "Cross section check"}) {
    std::string heading;
    for (const auto& [h, level] : all)
      if (level == 1 && h.substr(h.find(' ') + 1) == title) heading = h;
    ASSERT_FALSE(heading.empty()) << title;
    const int page = page_of_heading(heading, 1);
    ASSERT_GT(page, 0) << heading;
    std::string info;
    ASSERT_EQ(zk::platform::run_program(
                  "pdfinfo", {"-f", std::to_string(page), "-l", std::to_string(page), pdf->string()}, &info),
              0);
    EXPECT_NE(info.find("841.89 x 595.") , std::string::npos) << heading << "\n" << info;
  }
  std::string info;
  ASSERT_EQ(zk::platform::run_program("pdfinfo", {"-f", "1", "-l", "1", pdf->string()}, &info), 0);
  EXPECT_NE(info.find("595.") , std::string::npos);
  EXPECT_EQ(info.find("841.89 x 595."), std::string::npos) << "the first page stands upright";
}

// The verification of the first analysis: the verification page's values (at the last
// capacity step, in millimetres, by the page's number format), and the N2 values that
// give them by EN 1998-1 Annex B.
void ProtocolInWordProcessor::VerificationValuesOfThePageInMillimetres() {
  const Mv_Results_Analysis* r = doc->find_results(1);
  ASSERT_NE(r, nullptr);
  std::string heading;
  for (const auto& [h, level] : headings())
    if (level == 2 && h.size() > 4 && h.substr(h.find(' ') + 1) == "X+, exc. pos, uni") {
      heading = h;
      break;
    }
  ASSERT_FALSE(heading.empty());
  const int page = page_of_heading(heading, 1);
  ASSERT_GT(page, 0);
  std::vector<std::string> lines;
  for (int p = page - 1; p < page + 1 && p < static_cast<int>(pages->size()); ++p)
    for (const std::string& l : lines_of((*pages)[static_cast<std::size_t>(p)])) lines.push_back(l);
  const int k = r->last_capacity_index;
  ASSERT_GE(k, 0);
  const double p_d = doc->analysis_parameters.p_d;
  auto page_value = [](const Mv_RealSeries& s, int k, double factor) {
    const double v = k < s.GetSize() ? s[k] * 1000.0 * factor : 0.0;
    return std::string(format_number(v, 3, 1).GetString());
  };
  char uls_label[64];
  std::snprintf(uls_label, sizeof uls_label, "ULS target x %.2f [mm]", p_d);
  const std::pair<std::string, std::string> rows[] = {{"DLS target [mm]", page_value(r->d_td, k, 1.0)},
                                                      {"DLS capacity C_DLS [mm]", page_value(r->dls_capacity, k, 1.0)},
                                                      {uls_label, page_value(r->d_t, k, p_d)},
                                                      {"ULS capacity C_ULS [mm]", page_value(r->uls_capacity, k, 1.0)}};
  // A capacity where the run stopped before it was reached reads as the lower bound it is.
  auto without_bound = [](std::string v) { return v.rfind("at least ", 0) == 0 ? v.substr(9) : v; };
  for (const auto& [label, value] : rows) EXPECT_EQ(without_bound(value_after(lines, label)), value) << label;
  const std::string curve_end = value_after(lines, "End of the capacity curve");
  if (curve_end.find("the run stopped") != std::string::npos)
    EXPECT_EQ(value_after(lines, "ULS capacity C_ULS [mm]").rfind("at least ", 0), 0u) << curve_end;
  // The margins are named for what they are: (C - demand) / C.
  const double c_uls = std::strtod(rows[3].second.c_str(), nullptr), demand = std::strtod(rows[2].second.c_str(), nullptr);
  EXPECT_NEAR(std::strtod(without_bound(value_after(lines, "(C_ULS - P_d d_t) / C_ULS [%]")).c_str(), nullptr),
              (c_uls - demand) / c_uls * 100.0, 0.01);

  // By hand from the printed N2 values (EN 1998-1 B.5 and B.6): T* = 2 pi sqrt(m* d_y* /
  // F_y*), q_u = S_e(T*) m* / F_y*, d_et* = S_e (T*/2 pi)^2, and for T* < T_C and q_u > 1
  // d_t* = d_et* / q_u (1 + (q_u - 1) T_C / T*), never below d_et*; the ULS target is
  // Gamma d_t* P_d. Tolerances follow the three printed digits.
  auto number = [&](const std::string& label) { return std::strtod(value_after(lines, label).c_str(), nullptr); };
  const double gamma = number("\xCE\x93 (transformation factor)"), m = number("m* [t]"), t = number("T* [s]");
  const double f_y = number("F_y* [kN]"), d_y = number("d_y* [mm]") / 1000.0, s_e = number("S_e(T*) [m/s2]");
  const double q_u = number("q_u = S_e(T*) m* / F_y*"), d_et = number("d_et* [mm]") / 1000.0;
  ASSERT_GT(gamma * m * t * f_y * d_y * s_e, 0.0);
  const double pi = 3.141592653589793;
  EXPECT_NEAR(t, 2.0 * pi * std::sqrt(m * d_y / f_y), 0.005 * t);
  EXPECT_NEAR(q_u, s_e * m / f_y, 0.005 * q_u);
  EXPECT_NEAR(d_et, s_e * std::pow(t / (2.0 * pi), 2.0), 0.01 * d_et);
  const double t_c = doc->seismic_parameters.TC;
  double d_t = d_et;
  if (t < t_c && q_u > 1.0) d_t = std::max(d_et, d_et / q_u * (1.0 + (q_u - 1.0) * t_c / t));
  EXPECT_NEAR(std::strtod(value_after(lines, uls_label).c_str(), nullptr), gamma * d_t * p_d * 1000.0,
              0.01 * gamma * d_t * p_d * 1000.0);
}

// The first page, the verification of the first analysis and its charts, for a look.
void ProtocolInWordProcessor::PagesRenderedForALook() {
  std::string heading;
  for (const auto& [h, level] : headings())
    if (level == 2 && h.substr(h.find(' ') + 1) == "X+, exc. pos, uni") {
      heading = h;
      break;
    }
  const int verification = page_of_heading(heading, 1);
  ASSERT_GT(verification, 0);
  for (const auto& [page, name] : std::vector<std::pair<int, std::string>>{
           {1, "protocol_page_first"}, {2, "protocol_page_contents"},
           {page_of_heading(code_basis_heading(), 2), "protocol_page_code_basis"},
           {verification, "protocol_page_verification"},
           {verification + 1, "protocol_page_charts"}}) {
    const std::string stem = std::string(MV_SCREENSHOT_DIR) + "/" + name;
    ASSERT_EQ(zk::platform::run_program("pdftoppm", {"-png", "-r", "60", "-singlefile", "-f", std::to_string(page), "-l",
                                                     std::to_string(page), pdf->string(), stem}),
              0);
    QImage image(QString::fromStdString(stem + ".png"));
    ASSERT_FALSE(image.isNull()) << stem;
    long drawn = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(drawn, image.width() * image.height() / 100) << stem << " shows something";
  }
}

// The title page on its own: the title, the project, and the project's information
// filled from the project (customer, designer, company), the program with its version
// and the report's date; the page holds no contents and no chapter.
void ProtocolInWordProcessor::TitlePageWithTheProjectsInformation() {
  const std::vector<std::string> lines = lines_of((*pages)[0]);
  EXPECT_NE((*pages)[0].find("Assessment protocol"), std::string::npos);
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(today, sizeof today, "%Y-%m-%d", &tm);
  const std::pair<std::string, std::string> rows[] = {{"Project", "TwoStoreyHouse.mrv"},
                                                      {"Customer", kCustomer},
                                                      {"Designer", kDesigner},
                                                      {"Company", kCompany},
                                                      {"Program", "Morvane Version 3.11 Build 25648"},
                                                      {"Engine", "ZELTO x64 Version 8.0.0.25561 modif."}};
  for (const auto& [label, value] : rows) EXPECT_EQ(value_after(lines, label), value) << label;
  EXPECT_EQ(value_after(lines, "Report date").substr(0, 10), today);
  // The file's time is labelled as what it is.
  EXPECT_EQ(value_after(lines, "Project file modified").size(), std::string("2027-01-02 01:30 UTC").size());
  EXPECT_EQ((*pages)[0].find("Revision"), std::string::npos);
  // One version of the program in the whole protocol.
  std::string all;
  for (const std::string& p : *pages) all += p;
  EXPECT_EQ(all.find("Morvane 0."), std::string::npos);
  // A report with its information is no draft.
  EXPECT_EQ(all.find("DRAFT"), std::string::npos);
  EXPECT_EQ((*pages)[0].find("1. Analysis information"), std::string::npos);
}

// The code basis names the standard's clauses the assessment follows, the values with
// where they come from, why a_dg is what it is, the idealisation rule and what ended
// each capacity curve.
void ProtocolInWordProcessor::CodeBasisWithItsClauses() {
  const std::string heading = code_basis_heading();
  ASSERT_FALSE(heading.empty());
  const int first = page_of_heading(heading, 2);
  ASSERT_GT(first, 2);
  // The chapter's pages: up to the one of the next chapter's heading.
  const auto all = headings();
  int last = first;
  for (std::size_t h = 0; h + 1 < all.size(); ++h)
    if (all[h].first == heading)
      for (std::size_t k = h + 1; k < all.size() && last == first; ++k)
        if (all[k].second == 1) last = std::max(first, page_of_heading(all[k].first, first - 1));
  std::string chapter;
  for (int p = first - 1; p < last && p < static_cast<int>(pages->size()); ++p) chapter += (*pages)[p];
  for (const char* clause : {"EN 1998-1", "3.2.2.2", "4.3.2", "4.3.3.4.2", "Annex B", "EN 1998-3", "Annex C",
                             "EN 1996-1-1", "3.6.2"})
    EXPECT_NE(chapter.find(clause), std::string::npos) << clause;
  for (const char* text : {"Spectrum type", "T_C [s]", "EN 1998-1 Table 3.", "a_dg", "equal deformation energy",
                           "What ended each capacity curve"})
    EXPECT_NE(chapter.find(text), std::string::npos) << text;
  EXPECT_TRUE(chapter.find("a_dg equals a_g") != std::string::npos ||
              chapter.find("a_dg differs from a_g") != std::string::npos);
}

// The contents in the RTF itself: every heading's PAGEREF carries a page number as its
// result (never "?"), the page the word processor put the heading on, and the count of
// pages is the document's.
void ProtocolInWordProcessor::ContentsPageNumbersInTheRtfItself() {
  const std::string rtf = bytes_of(*folder / "TwoStoreyHouse.rtf");
  EXPECT_NE(rtf.find("{\\field{\\*\\fldinst TOC "), std::string::npos);
  EXPECT_EQ(rtf.find("{\\fldrslt ?}"), std::string::npos);
  const auto all = headings();
  const std::size_t n = pages->size();
  int wrong = 0;
  for (std::size_t h = 0; h < all.size(); ++h) {
    const std::string field = "PAGEREF _Toc" + std::to_string(h + 1) + " \\\\h}{\\fldrslt ";
    const std::size_t at = rtf.find(field);
    ASSERT_NE(at, std::string::npos) << all[h].first;
    const int cached = std::atoi(rtf.c_str() + at + field.size());
    const int page = page_of_heading(all[h].first, 2);
    if (cached != page) ++wrong;
    EXPECT_EQ(cached, page) << all[h].first;
  }
  EXPECT_NE(rtf.find("{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt " + std::to_string(n) + "}}"), std::string::npos);
  std::printf("protocol: %zu pages, %d of %zu cached contents pages differ from the word processor's\n", n, wrong,
              all.size());
}

// The statement of the result as the PDF shows it: every analysis's row with its
// verdict and alpha_u as the batch run's line gives them, and the building's verdict
// with its governing analysis.
void ProtocolInWordProcessor::SummaryWithAlphaAndTheBuildingsVerdict() {
  std::string all;
  for (const std::string& p : *pages) all += p + "\n";
  // The summary's table, between its header (with alpha_u) and the building's verdict.
  const std::size_t header = all.find("alpha_u");
  ASSERT_NE(header, std::string::npos);
  const std::size_t end = all.find("Building: ", header);
  ASSERT_NE(end, std::string::npos);
  const std::vector<std::string> table = lines_of(all.substr(header, end - header));
  for (int kind = 1; kind <= 16; ++kind) {
    char label[32];
    std::snprintf(label, sizeof label, "Morvane: analysis %02d \"", kind);
    const std::size_t at = log->find(label);
    ASSERT_NE(at, std::string::npos) << *log;
    const std::string line = log->substr(at, log->find('\n', at) - at);
    SCOPED_TRACE(line);
    const std::size_t alpha_at = line.find(", alpha_u ");
    ASSERT_NE(alpha_at, std::string::npos);
    const std::string alpha = line.substr(alpha_at + 10, line.find(';', alpha_at) - alpha_at - 10);
    const std::string verdict = line.find("\": verified") != std::string::npos ? "verified" : "not verified";
    // The row's lines: from the one that starts with its number (the cells wrap) up to
    // the next row's; its first line holds the verdicts.
    char id[8], next[8];
    std::snprintf(id, sizeof id, "%02d ", kind);
    std::snprintf(next, sizeof next, "%02d ", kind + 1);
    std::string first, row;
    for (const std::string& l : table) {
      if (first.empty() && trimmed(l).rfind(id, 0) == 0) first = l;
      else if (!first.empty() && trimmed(l).rfind(next, 0) == 0) break;
      if (!first.empty()) row += l + " \n";
    }
    ASSERT_FALSE(first.empty()) << "no row of the analysis";
    // alpha_u's number, with "at least" where the capacity is a lower bound.
    const std::string value = alpha.substr(alpha.rfind(' ') + 1);
    EXPECT_NE(row.find(" " + value + " "), std::string::npos) << row;
    if (alpha.rfind("at least", 0) == 0) EXPECT_NE(row.find("at least"), std::string::npos) << row;
    if (verdict == "verified")
      EXPECT_EQ(first.find("not verified"), std::string::npos) << first;
    else
      EXPECT_NE(first.find("not verified"), std::string::npos) << first;
  }
  // The building's verdict, as the batch run says it (the PDF's text may wrap it).
  const std::size_t building_at = log->find("Morvane: building: ");
  ASSERT_NE(building_at, std::string::npos) << *log;
  std::string building = log->substr(building_at + 9, log->find('\n', building_at) - building_at - 9);
  building[0] = 'B';
  auto words = [](const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
    return out;
  };
  EXPECT_NE(words(all).find(words(building)), std::string::npos) << building;
  EXPECT_NE(building.find("governing analysis "), std::string::npos) << building;
}

// A number as the protocol's tables give a length: three decimals.
std::string three(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", std::fabs(x) < 5e-4 ? 0.0 : x);
  return text;
}

// Whether the words follow each other in the text with only blanks between them.
bool in_sequence(const std::string& given, const std::vector<std::string>& words) {
  // No-break spaces keep a cell's words on one line; here they are blanks.
  std::string text = given;
  for (std::size_t at = text.find("\xC2\xA0"); at != std::string::npos; at = text.find("\xC2\xA0", at))
    text.replace(at, 2, " ");
  std::string pattern = "(^|\\s)";
  for (std::size_t i = 0; i < words.size(); ++i)
    pattern += (i > 0 ? "\\s+" : "") + std::regex_replace(words[i], std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
  return std::regex_search(text, std::regex(pattern + "(\\s|$)"));
}

// The images of the PDF per page, from pdfimages' list.
std::map<int, int> images_per_page(const fs::path& pdf) {
  std::string list;
  zk::platform::run_program("pdfimages", {"-list", pdf.string()}, &list);
  std::map<int, int> images;
  for (const std::string& line : lines_of(list)) {
    const int page = std::atoi(line.c_str());
    if (page > 0) ++images[page];
  }
  return images;
}

// The equivalent frame can be built again from the protocol: every node with its
// coordinates; every member with its kind, nodes, section and deformable length, a
// pier's taken by hand from its wall (length x thickness, the wall's height); the storeys
// with their master nodes at the centres of mass, the eccentricity as 5 % of the floor's
// extent from the ceiling outlines, and the control node; the rigid floors tie nodes at
// their master's level; the frame's picture and a plan of each storey.
void ProtocolInWordProcessor::FrameThatCanBeBuiltAgain() {
  const std::string heading = numbered("Equivalent frame", 2);
  ASSERT_FALSE(heading.empty());
  const std::string text = text_under(heading);
  ASSERT_GT(doc->mesh_nodes.GetSize(), 20);
  std::map<int, const Mv_Mesh_Node*> nodes;
  int found = 0;
  for (int i = 0; i < doc->mesh_nodes.GetSize(); ++i) {
    const auto* n = mv_list_at<Mv_Mesh_Node>(doc->mesh_nodes, i);
    nodes[n->id] = n;
    const bool listed = in_sequence(text, {std::to_string(n->id), three(n->x), three(n->y), three(n->z)});
    found += listed ? 1 : 0;
    EXPECT_TRUE(listed) << "node " << n->id;
  }
  EXPECT_EQ(found, doc->mesh_nodes.GetSize());
  std::map<int, const Mv_Topology_Wall*> walls;
  for (int i = 0; i < doc->walls.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(doc->walls, i)) walls[w->id] = w;
  int piers = 0, spandrels = 0;
  for (int i = 0; i < doc->mesh_elements.GetSize(); ++i) {
    const auto* e = mv_list_at<Mv_Mesh_Element>(doc->mesh_elements, i);
    const auto wall = walls.find(e->source_id);
    const bool pier = wall != walls.end() && nodes.at(e->node_i)->z != nodes.at(e->node_j)->z;
    if (pier) {
      const Mv_Topology_Wall& w = *wall->second;
      ++piers;
      EXPECT_TRUE(in_sequence(text, {std::to_string(e->id), "pier", std::to_string(w.id), std::to_string(e->node_i),
                                     std::to_string(e->node_j), three(w.length), "x", three(w.thickness),
                                     three(w.height)}))
          << "pier " << e->id;
    } else {
      const bool listed = in_sequence(text, {std::to_string(e->id), "spandrel", std::to_string(e->source_id)}) ||
                          in_sequence(text, {std::to_string(e->id), "lintel", std::to_string(e->source_id)}) ||
                          in_sequence(text, {std::to_string(e->id), "ring", "beam"});
      spandrels += listed ? 1 : 0;
      EXPECT_TRUE(listed) << "member " << e->id;
    }
  }
  EXPECT_GT(piers, 10);
  EXPECT_GT(spandrels, 5);
  // The storeys: the master nodes, lowest first, at the centres of mass; e = 5 % of the
  // extent of the ceilings at the master's level.
  const Mv_ObjectList& pattern = doc->node_loads[MV_LOADS_PATTERN_1];
  ASSERT_EQ(pattern.GetSize(), 2);
  const Mv_Results_Analysis* r = doc->find_results(1);
  ASSERT_NE(r, nullptr);
  for (int s = 0; s < pattern.GetSize(); ++s) {
    const Mv_Mesh_Node& m = *nodes.at(mv_list_at<Mv_Mesh_NodeLoad>(pattern, s)->node_id);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (int c = 0; c < doc->ceilings.GetSize(); ++c) {
      const auto* ceiling = mv_list_at<Mv_Topology_Ceiling>(doc->ceilings, c);
      if (std::fabs(ceiling->level + ceiling->height / 2.0 - m.z) > 0.01) continue;
      for (int k = 0; k < ceiling->outline.GetSize(); ++k) {
        const auto* q = mv_list_at<Mv_Point3D>(ceiling->outline, k);
        x0 = std::min(x0, q->x), x1 = std::max(x1, q->x), y0 = std::min(y0, q->y), y1 = std::max(y1, q->y);
      }
    }
    const double share = doc->analysis_parameters.load_eccentricity / 100.0;
    ASSERT_LT(x0, x1);
    std::vector<std::string> row = {std::to_string(s + 1), std::to_string(m.id)};
    if (m.id == r->control_node_id) row.push_back("(control)");
    for (const std::string& v : {three(m.z), three(m.x), three(m.y)}) row.push_back(v);
    const std::vector<std::string> eccentric = {three((x1 - x0) * share), three((y1 - y0) * share),
                                                three(m.y - (y1 - y0) * share), "/", three(m.y + (y1 - y0) * share)};
    EXPECT_TRUE(in_sequence(text, row)) << "storey " << s + 1;
    EXPECT_TRUE(in_sequence(text, eccentric)) << "storey " << s + 1;
  }
  EXPECT_EQ(count_of(text, "(control)"), 1u);
  EXPECT_TRUE(in_sequence(text, {"master", "node,", "which", "the", "mesh", "places", "at", "the", "centre", "of", "the",
                                 "storey's", "mass."}));
  // A rigid floor ties its nodes at its master's level.
  for (int i = 0; i < doc->mesh_rigid_links.GetSize(); ++i) {
    const auto* l = mv_list_at<Mv_Mesh_RigidLink>(doc->mesh_rigid_links, i);
    bool floor = false;
    for (int s = 0; s < pattern.GetSize(); ++s) floor = floor || mv_list_at<Mv_Mesh_NodeLoad>(pattern, s)->node_id == l->nodes[0];
    if (!floor) continue;
    for (int k = 1; k < l->nodes.GetSize(); ++k)
      EXPECT_NEAR(nodes.at(l->nodes[k])->z, nodes.at(l->nodes[0])->z, 0.01) << "link " << l->id;
  }
  for (const char* table : {"Rigid floors", "Rigid links of the members' ends"})
    EXPECT_NE(text.find(table), std::string::npos) << table;
  // The pictures: the frame and the plans of the two storeys.
  const int first = page_of_heading(heading, 2);
  int images = 0;
  for (const auto& [page, n] : images_per_page(*pdf))
    if (page >= first && page <= first + 2) images += n;
  EXPECT_GE(images, 3);
  const std::string stem = std::string(MV_SCREENSHOT_DIR) + "/protocol_page_frame";
  ASSERT_EQ(zk::platform::run_program("pdftoppm", {"-png", "-r", "60", "-singlefile", "-f", std::to_string(first), "-l",
                                                   std::to_string(first), pdf->string(), stem}),
            0);
  QImage image(QString::fromStdString(stem + ".png"));
  ASSERT_FALSE(image.isNull());
  // The frame's members are drawn in colour under the text.
  long coloured = 0;
  for (int y = image.height() / 3; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      coloured += std::abs(qRed(c) - qBlue(c)) > 80 ? 1 : 0;
    }
  EXPECT_GT(coloured, 500) << stem;
}

// The code basis states the law as computed: the shear strength with the values the
// pushover inputs hold (f_vk0, 0.4 and f_vlt over f_k / f_m, gamma_M 1), the drift
// limits without H_0 / D, the limit states, the overstrength factor, and that no
// confidence factor is applied.
void ProtocolInWordProcessor::CodeBasisWithTheLawAsComputed() {
  const std::string text = text_under(code_basis_heading());
  ASSERT_FALSE(text.empty());
  for (const char* words : {"f_v0 = f_vk0 / (f_k / f_m)", "0.4 / (f_k / f_m)", "no confidence", "Confidence factor",
                            "without the factor H_0 / D", "no-collapse requirement of EN 1998-1 2.1",
                            "damage limitation requirement", "F_max / F_1", "a_gR [m/s2]"})
    EXPECT_NE(text.find(words), std::string::npos) << words;
  EXPECT_EQ(text.find("seismic zone 0)"), std::string::npos);
  ASSERT_GT(doc->plain_masonry.GetSize(), 0);
  for (int i = 0; i < doc->plain_masonry.GetSize(); ++i) {
    const auto* m = mv_list_at<Mv_Material_Masonry_Plain>(doc->plain_masonry, i);
    const double r = m->fk_fmean;
    // The row of the masonry: its name, f_k / f_m, R, f_vk0 / r, 0.4 / r, f_vlt / r.
    EXPECT_TRUE(in_sequence(text, {three(r), three(m->ratio_r), three(m->fvk0 / r), three(m->phi_fvk / r),
                                   three(m->fvlt / r)}))
        << m->name.GetString();
  }
}

// No page is blank: each holds text beside its footer, or a picture; and every page that
// goes on with a table begins with the table's header row, never with a row of numbers.
void ProtocolInWordProcessor::NoBlankPageAndAHeaderRowOnEveryPageOfATable() {
  const std::map<int, int> images = images_per_page(*pdf);
  const std::regex data_row(R"(^\s*-?[0-9])"), heading(R"(^\s*\d+\.(\d+\.)?\s+\S)");
  int continued = 0;
  for (std::size_t p = 0; p < pages->size(); ++p) {
    std::vector<std::string> text;
    for (const std::string& l : lines_of((*pages)[p]))
      if (!trimmed(l).empty() && l.find(" - Page ") == std::string::npos) text.push_back(l);
    EXPECT_TRUE(!text.empty() || images.count(static_cast<int>(p) + 1) > 0) << "page " << p + 1 << " is blank";
    if (p < 5 || text.empty()) continue;
    const bool row = std::regex_search(text[0], data_row) && !std::regex_search(text[0], heading);
    EXPECT_FALSE(row) << "page " << p + 1 << " begins without the header row: " << text[0];
    continued += text[0].find("Node") != std::string::npos || text[0].find("Element") != std::string::npos ? 1 : 0;
  }
  // The long tables do go on over pages.
  EXPECT_GT(continued, 10);
}

// The house without its customer, designer and company is a draft: on its title page and
// in every page's footer.
void ProtocolInWordProcessor::DraftMarkWithoutTheProjectsInformation() {
  ASSERT_EQ(draft_status, 0) << *log;
  ASSERT_EQ(draft_office_status, 0) << *log;
  ASSERT_GT(draft_pages->size(), 10u) << *log;
  EXPECT_NE((*draft_pages)[0].find("DRAFT: the customer, designer and company are not given"), std::string::npos)
      << (*draft_pages)[0];
  for (std::size_t p = 0; p < draft_pages->size(); ++p)
    EXPECT_NE((*draft_pages)[p].find("DRAFT - TwoStoreyHouse.mrv - Page " + std::to_string(p + 1) + " of "),
              std::string::npos)
        << "page " << p + 1;
}

// One run of the program and of the word processor for all the checks, each of which
// reports on its own.
TEST_F(ProtocolInWordProcessor, SavedProtocolAsTheEngineerOpensIt) {
  {
    SCOPED_TRACE("FooterWithPageNumbersOnEveryPage");
    FooterWithPageNumbersOnEveryPage();
  }
  {
    SCOPED_TRACE("ContentsWithThePagesOfEveryHeading");
    ContentsWithThePagesOfEveryHeading();
  }
  {
    SCOPED_TRACE("MortarsByTheirDisplayNames");
    MortarsByTheirDisplayNames();
  }
  {
    SCOPED_TRACE("HeaderWordsAreNeverBroken");
    HeaderWordsAreNeverBroken();
  }
  {
    SCOPED_TRACE("WideChaptersOnTurnedPages");
    WideChaptersOnTurnedPages();
  }
  {
    SCOPED_TRACE("VerificationValuesOfThePageInMillimetres");
    VerificationValuesOfThePageInMillimetres();
  }
  {
    SCOPED_TRACE("PagesRenderedForALook");
    PagesRenderedForALook();
  }
  {
    SCOPED_TRACE("TitlePageWithTheProjectsInformation");
    TitlePageWithTheProjectsInformation();
  }
  {
    SCOPED_TRACE("CodeBasisWithItsClauses");
    CodeBasisWithItsClauses();
  }
  {
    SCOPED_TRACE("ContentsPageNumbersInTheRtfItself");
    ContentsPageNumbersInTheRtfItself();
  }
  {
    SCOPED_TRACE("SummaryWithAlphaAndTheBuildingsVerdict");
    SummaryWithAlphaAndTheBuildingsVerdict();
  }
  {
    SCOPED_TRACE("FrameThatCanBeBuiltAgain");
    FrameThatCanBeBuiltAgain();
  }
  {
    SCOPED_TRACE("CodeBasisWithTheLawAsComputed");
    CodeBasisWithTheLawAsComputed();
  }
  {
    SCOPED_TRACE("NoBlankPageAndAHeaderRowOnEveryPageOfATable");
    NoBlankPageAndAHeaderRowOnEveryPageOfATable();
  }
  {
    SCOPED_TRACE("DraftMarkWithoutTheProjectsInformation");
    DraftMarkWithoutTheProjectsInformation();
  }
}

}  // namespace
