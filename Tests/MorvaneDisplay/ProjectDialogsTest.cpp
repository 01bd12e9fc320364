// The dialogs around the project: the support request's form text and address rules and
// the attachment rules of its dialog, the analysis information dialog and page, the code
// annex dialog's list, and the print statement page's choices and analysis table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>

#include "App/RegistryKey.h"
#include "Calculate/MvApplicationServices.h"
#include "Dialogs/MvContactSupportDialog.h"
#include "Dialogs/MvLocalizationDialog.h"
#include "DocumentTestSupport.h"
#include "Pages/MvAnalysisInfo.h"
#include "Print/MvPrintFormView.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvResults.h"

namespace fs = std::filesystem;

namespace {

// The process's scratch folder, removed when the process ends.
struct ScratchFolder {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path path = fs::temp_directory_path() / ("mv_dialogs_" + std::to_string(::getpid()));
  ~ScratchFolder() {
    // The overload with an error code does not throw on a failed removal; an exception leaving
    // this destructor would end the process.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// Gives a path inside the scratch folder. Only the folder itself is created, not the named entry,
// so callers that want a subfolder create it themselves.
fs::path scratch(const std::string& name) {
  // A static local is built at the first call and destroyed at normal process exit, so all tests
  // of the process share one folder and a name used twice means the same file.
  static const ScratchFolder folder;
  fs::create_directories(folder.path);
  return folder.path / name;
}

// Opening the stream truncates an existing file, so writing the same name again leaves exactly the
// given number of bytes, also for 0.
void write_file_of_size(const fs::path& file, std::size_t bytes) {
  std::ofstream out(file, std::ios::binary);
  out << std::string(bytes, 'x');
}

// ---- the support request ----

TEST(SupportRequest, FormTextIsTheFieldsThenTheFileHeaderInTheFixedLayout) {
  // The layout indents the lines after a boundary by 23 spaces for a field and by 26 for the file
  // header, while the boundary lines themselves start in the first column.
  const std::string b23(23, ' '), b26(26, ' ');
  // The about text brings its own "\r\n" and the layout adds one more "\n", hence "os\r\n\n"
  // before the next boundary. The literal of the last field is split after \x9F because a hex
  // escape takes every hex digit that follows, and the "e" would become part of it.
  const std::string fields = "--ZCg8nds\n" + b23 + "Content-Disposition: form-data; name=\"name\"\n" + b23 + "\n" +
                             b23 + "jana\n" + "--ZCg8nds\n" + b23 + "Content-Disposition: form-data; name=\"email\"\n" +
                             b23 + "\n" + b23 + "jana@example.org\n" + "--ZCg8nds\n" + b23 +
                             "Content-Disposition: form-data; name=\"about\"\n" + b23 + "\n" + b23 + "v 1\r\nos\r\n\n" +
                             "--ZCg8nds\n" + b23 + "Content-Disposition: form-data; name=\"text\"\n" + b23 + "\n" +
                             b23 +
                             "Gr\xC3\xBC\xC3\x9F"
                             "e 100%s\n";
  const std::string file_header = "--ZCg8nds\n" + b26 +
                                  "Content-Disposition: file; name=\"soubor\"; filename=\"House.mrv\"\n" + b26 +
                                  "Content-Type: model\n" + b26 + "Content-Transfer-Encoding: binary\n" + b26 + "\n";
  // The "%s" in the message must come out unchanged: user text is data and must not be taken as a
  // format string.
  Mv_SupportForm form{"jana",
                      "jana@example.org",
                      "v 1\r\nos\r\n",
                      "House.mrv",
                      "Gr\xC3\xBC\xC3\x9F"
                      "e 100%s",
                      false};
  EXPECT_EQ(mv_support_form_text(form), fields);
  // With a file only its header is added, ending in the padded blank line. The closing text is a
  // separate function because the file's bytes belong between the two.
  form.with_file = true;
  EXPECT_EQ(mv_support_form_text(form), fields + file_header);
  EXPECT_EQ(mv_support_closing_text(), "\n--ZCg8nds--\n");
}

TEST(SupportRequest, OnlyHttpsAddressesOrThisMachineReceiveTheRequest) {
  struct Case {
    const char* address;
    const char* url;  // empty: refused
  } const cases[] = {
      {"https://support.example.org/", "https://support.example.org/mrv_support.php?action=send"},
      {"https://support.example.org", "https://support.example.org/mrv_support.php?action=send"},
      {"https://support.example.org/help/", "https://support.example.org/help/mrv_support.php?action=send"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/mrv_support.php?action=send"},
      {"http://localhost:9/", "http://localhost:9/mrv_support.php?action=send"},
      {"http://support.example.org/", ""},  // the message and the project in clear
      {"ftp://support.example.org/", ""},
      {"support.example.org", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(mv_support_request_url(c.address, error), c.url) << c.address;
    // The error text and the URL exclude each other: a refused address must give a reason and an
    // accepted one must leave the error empty. The string is new in each round so that an earlier
    // reason cannot linger.
    EXPECT_EQ(error.empty(), *c.url != '\0') << c.address << ": " << error;
  }
}

TEST(SupportRequest, TheAddressIsASettingWithItsDefault) {
  EXPECT_EQ(read_support_address(), mv_default_support_address);
  Mv_RegistryKey key;
  ASSERT_EQ(key.open_path(mv_program_key_path, MV_KEY_WRITE, MV_HKEY_CURRENT_USER, 1), MV_ERROR_SUCCESS);
  key.write_string(mv_support_address_value, "http://127.0.0.1:4321/");
  EXPECT_EQ(read_support_address(), "http://127.0.0.1:4321/");
  // The setting lives outside the test's objects and would stay after the test, so the default is
  // written back for whatever reads the address next.
  key.write_string(mv_support_address_value, mv_default_support_address);
}

// The services are built from the document, so doc has to be declared before them: members are
// constructed in this order and destroyed in the reverse one.
class SupportDialog : public ::testing::Test {
 protected:
  mv_test::TestDorsellDoc doc;
  Mv_ApplicationServices services{doc};
};

TEST_F(SupportDialog, OpensWithTheVersionTheSystemAndAnEmailOfOneAtSign) {
  Mv_ContactSupport_Dialog dialog(doc, services);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Contact support");
  // The lone at sign is just a starting value; leaving the field with it is refused, as a later
  // test shows.
  EXPECT_EQ(dialog.email, "@");
  EXPECT_EQ(dialog.about, "Morvane Version 3.11 Build 25648  \r\n" + describe_windows_version() + "\r\n");
  EXPECT_EQ(dialog.send_to, read_support_address());
  // An untitled project has nothing to attach.
  EXPECT_FALSE(dialog.attach_box()->isEnabled());
  EXPECT_EQ(dialog.attach, 0);
  EXPECT_TRUE(dialog.size_label()->text().isEmpty());
}

TEST_F(SupportDialog, ALargeProjectWithAMeshStartsUnticked) {
  // The limit is 2000000 bytes, and one byte more starts the box unticked if there is a mesh. The
  // label cannot show that difference: 2000000 / 1024 is 1953.125 and 2000001 / 1024 is barely
  // more, so both read 1953 KB. Without a mesh the size does not matter, and a file of 0 bytes
  // disables the box.
  struct Case {
    std::size_t bytes;
    int mesh;
    bool enabled, ticked;
    const char* size;
  } const cases[] = {
      {2000000, 1, true, true, "  1953 KB"},   // at the limit: sent as it is
      {2000001, 1, true, false, "  1953 KB"},  // above it with a mesh: asked when ticked
      {2000001, 0, true, true, "  1953 KB"},   // no mesh to erase
      {0, 0, false, false, "  0 KB"},          // an empty file sends nothing
  };
  for (const Case& c : cases) {
    const fs::path file = scratch("House.mrv");
    write_file_of_size(file, c.bytes);
    // The path, the file's size and the mesh flag must be in place before the dialog is
    // constructed, since the state of the box is checked right after construction with no further
    // call.
    doc.path_name = file.c_str();
    doc.mesh_result = c.mesh;
    Mv_ContactSupport_Dialog dialog(doc, services);
    EXPECT_EQ(dialog.attach_box()->isEnabled(), c.enabled) << c.bytes;
    EXPECT_EQ(dialog.attach_box()->isChecked(), c.ticked) << c.bytes;
    EXPECT_EQ(dialog.attachment_name, "House.mrv");
    EXPECT_EQ(dialog.size_label()->text().toStdString(), c.size) << c.bytes;
  }
}

TEST_F(SupportDialog, UntickingForgetsTheAttachmentAndAWrongAddressIsTakenBack) {
  const fs::path file = scratch("Small.mrv");
  write_file_of_size(file, 4096);
  doc.path_name = file.c_str();
  Mv_ContactSupport_Dialog dialog(doc, services);
  ASSERT_TRUE(dialog.attach_box()->isChecked());
  dialog.attach_box()->setChecked(false);
  // In Qt setChecked() does not emit clicked(), so the test calls the click handler itself after
  // changing the box.
  dialog.OnAttachmentClicked();
  EXPECT_EQ(dialog.attach, 0);
  EXPECT_TRUE(dialog.attachment_name.empty());
  EXPECT_TRUE(dialog.size_label()->text().isEmpty());
  dialog.attach_box()->setChecked(true);
  dialog.OnAttachmentClicked();
  EXPECT_EQ(dialog.attach, 1);
  EXPECT_EQ(dialog.attachment_name, "Small.mrv");
  // Ticking again finds the name and size anew from the document's path: 4096 / 1024 gives 4 KB.
  EXPECT_EQ(dialog.size_label()->text().toStdString(), "  4 KB");

  dialog.email_edit()->setText("jana@example.org");
  // The focus handler is called directly because the dialog is never shown. It takes the edit's
  // text into the email member if it is acceptable, otherwise it puts the member's value back into
  // the edit.
  dialog.OnEmailKillFocus();
  EXPECT_EQ(dialog.email, "jana@example.org");
  // The lone at sign is refused (answered OK) and the last accepted address comes back.
  dialog.email_edit()->setText("@");
  dialog.OnEmailKillFocus();
  EXPECT_EQ(dialog.email_edit()->text().toStdString(), "jana@example.org");
}

TEST_F(SupportDialog, TickingALargeProjectWithAMeshSendsItsCleanedCopy) {
  const fs::path file = scratch("Large.mrv");
  write_file_of_size(file, 2000001);
  doc.path_name = file.c_str();
  doc.mesh_result = 1;
  Mv_ContactSupport_Dialog dialog(doc, services);
  ASSERT_FALSE(dialog.attach_box()->isChecked());
  // The question is answered OK: the mesh and the results go, and the copy is saved
  // beside the file under the whole name with "_clean.mrv".
  dialog.attach_box()->setChecked(true);
  dialog.OnAttachmentClicked();
  EXPECT_EQ(doc.mesh_result, 0);
  // The document itself moves to the copy's path, so the attachment's name below is also that of
  // the copy: "Large.mrv" with "_clean.mrv" behind the whole name, extension included.
  EXPECT_EQ(std::string(doc.path_name.GetString()), file.string() + "_clean.mrv");
  EXPECT_TRUE(fs::exists(file.string() + "_clean.mrv"));
  // The original must keep its 2000001 filler bytes; only the copy is written.
  EXPECT_EQ(fs::file_size(file), 2000001u);
  EXPECT_EQ(dialog.attach, 1);
  EXPECT_EQ(dialog.attachment_name, "Large.mrv_clean.mrv");
}

TEST_F(SupportDialog, NothingLeavesForAnAddressInClearAndAFailedTransferKeepsTheDialogOpen) {
  Mv_RegistryKey key;
  ASSERT_EQ(key.open_path(mv_program_key_path, MV_KEY_WRITE, MV_HKEY_CURRENT_USER, 1), MV_ERROR_SUCCESS);
  // Port 1 of this machine takes no connection.
  for (const char* address : {"http://support.example.org/", "http://127.0.0.1:1/"}) {
    // The address is stored before the dialog is built because the dialog takes it into send_to
    // when it opens. The first address fails the address rule, the second passes it and then fails
    // to connect.
    key.write_string(mv_support_address_value, address);
    Mv_ContactSupport_Dialog dialog(doc, services);
    // A complete email is entered so that the initial lone at sign cannot be what keeps the dialog
    // open.
    dialog.email_edit()->setText("jana@example.org");
    dialog.OnOK();
    // A QDialog that was never accepted reports Rejected, so this holds as long as OnOK did not
    // call accept().
    EXPECT_NE(dialog.result(), QDialog::Accepted) << address;
  }
  key.write_string(mv_support_address_value, mv_default_support_address);
}

// ---- the analysis information ----

// 19 December 2024, 12:00 UTC: the same day in every time zone but the outermost.
constexpr int64_t kDay = 1734609600;

TEST(AnalysisInformation, ThePageTextFillsTheLocalizedFormat) {
  Mv_AnalysisGeneralInfo info;
  info.date = kDay;
  info.description = "Corner house";
  info.customer = "Town";
  info.designer = "J. Novak";
  info.company = "Statika";
  // The lines are joined by "\r\n" with none after the last.
  EXPECT_EQ(mv_analysis_information_text(info),
            "Date: 19. 12. 2024\r\nProject description: Corner house\r\nCustomer: Town\r\nDesigner: J. Novak\r\n"
            "Company: Statika");
}

TEST(AnalysisInformation, OkStoresTheFiveValuesAndCancelNone) {
  for (const bool ok : {true, false}) {
    mv_test::TestDorsellDoc doc;
    // The extra hour makes the stored time 13:00 UTC, so a lost time of day would show in the date
    // check below.
    doc.general_info.date = kDay + 3600;
    doc.general_info.description = "old";
    Mv_AnalysisInfo_FormView page(&doc);
    page.resize(800, 200);
    page.OnInitialUpdate();
    // The callback stands in for the modal run: it initialises the dialog, edits it as a user
    // would and returns the dialog code, which tells the page whether to store.
    page.run_dialog = [ok](Mv_AnalysisInfo_Dialog& dialog) {
      dialog.OnInitDialog();
      EXPECT_EQ(dialog.edit(0)->toPlainText().toStdString(), "old");
      EXPECT_EQ(dialog.windowTitle().toStdString(), "Analysis information");
      const char* texts[4] = {"Two storeys\nbrick", "Town", "J. Novak", "Statika"};
      for (int i = 0; i < 4; ++i) dialog.edit(i)->setPlainText(texts[i]);
      // The next day in the picker; the time of day stays.
      dialog.date_picker()->setDate(dialog.date_picker()->date().addDays(1));
      // Cancel returns before DoDataExchange, with the edits already changed, so the test shows
      // that typed values alone do not reach the document.
      if (!ok) return static_cast<int>(QDialog::Rejected);
      dialog.DoDataExchange();
      return static_cast<int>(QDialog::Accepted);
    };
    page.OnEdit();
    const std::string shown = page.findChild<QPlainTextEdit*>("mv_analysis_info_text")->toPlainText().toStdString();
    if (ok) {
      // The edit's "\n" is stored as "\r\n". The page's text below is searched with "\n" because
      // toPlainText() gives line breaks back in that form.
      EXPECT_EQ(std::string(doc.general_info.description.GetString()), "Two storeys\r\nbrick");
      EXPECT_EQ(std::string(doc.general_info.company.GetString()), "Statika");
      // One day more is 86400 seconds, and the 3600 of the time of day are kept although the
      // picker was only given a date.
      EXPECT_EQ(doc.general_info.date, kDay + 3600 + 86400);
      EXPECT_NE(shown.find("Date: 20. 12. 2024\nProject description: Two storeys\nbrick\nCustomer: Town"),
                std::string::npos)
          << shown;
    } else {
      EXPECT_EQ(std::string(doc.general_info.description.GetString()), "old");
      EXPECT_EQ(doc.general_info.date, kDay + 3600);
      EXPECT_NE(shown.find("Date: 19. 12. 2024\nProject description: old\n"), std::string::npos) << shown;
    }
    // Neither way of closing marks the project as modified, even though OK changes its
    // information.
    EXPECT_FALSE(doc.modified);
  }
}

// ---- the code annex ----

TEST(CodeAnnex, ListsTheAnnexesSortedAndSelectsTheProjectsOne) {
  const fs::path folder = scratch("installation");
  fs::create_directories(folder / "Database");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // a dialog reads it. The key and description columns must not appear as annexes, and the others
  // stand unsorted to test the sorting.
  std::ofstream(folder / "Database" / "building_standards.csv") << "key;Germany;description;Austria;Czech\nx;1;;2;3\n";
  // The sorted list is Austria 0, Czech 1, Germany 2. The project's annex is matched without
  // regard to case and by its beginning, so "ger" selects 2 and "CZECH" selects 1, while "Poland"
  // matches nothing and gives -1.
  struct Case {
    const char* annex;
    int selected;
  } const cases[] = {{"Austria", 0}, {"ger", 2}, {"CZECH", 1}, {"Poland", -1}, {"", 0}};
  for (const Case& c : cases) {
    mv_test::TestDorsellDoc doc;
    doc.installation_folder = folder.c_str();
    doc.country = c.annex;
    Mv_Localization_Dialog dialog(doc);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Use country specific code annex for");
    QComboBox* box = dialog.annex_box();
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0).toStdString(), "Austria");
    EXPECT_EQ(box->itemText(1).toStdString(), "Czech");
    EXPECT_EQ(box->itemText(2).toStdString(), "Germany");
    EXPECT_EQ(box->currentIndex(), c.selected) << c.annex;
    // OK without an entry keeps the dialog open and the annex as it was.
    dialog.OnOK();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.selected >= 0) << c.annex;
    // OK stores the entry as the list spells it, so "ger" becomes "Germany"; with no entry
    // selected "Poland" stays.
    EXPECT_EQ(std::string(doc.country.GetString()),
              c.selected >= 0 ? box->itemText(c.selected).toStdString() : c.annex);
  }
}

// ---- the print statement page ----

class PrintPage : public ::testing::Test {
 protected:
  // Fills the analyses and their results in the same order, so row i of the table belongs to entry
  // i of both lists. This comes before OnInitialUpdate so that the page starts with three rows.
  void SetUp() override {
    for (int kind : {1, 2, 17}) {
      auto* a = mv_list_append(doc.analyses, new Mv_Analysis_Information);
      a->kind = kind;
      a->is_static = kind == 17 ? 1 : 0;
      auto* r = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
      r->kind = kind;
      r->tree_state = kind == 2 ? 0 : 1;  // analysis 2 was never computed
    }
    page.resize(1000, 200);
    page.OnInitialUpdate();
  }
  int flag(int f) const { return page.settings.flags[f]; }

  mv_test::TestDorsellDoc doc;
  // The page is constructed with the address of doc, so doc must stay declared above it.
  Mv_Print_FormView page{&doc};
};

TEST_F(PrintPage, CompleteThenBriefGivesBackTheDefaults) {
  // A freshly built settings object is the measure for the brief protocol, so a changed default
  // needs no change in this test.
  const Mv_Print_Settings defaults;
  page.on_command(1181);
  for (int f = 0; f < MV_PRINT_FLAG_COUNT; ++f) EXPECT_EQ(flag(f), 1) << f;
  EXPECT_TRUE(page.findChild<QCheckBox*>() != nullptr);
  // Items 1173 and 1174 show which choice is in force: command 1181 sets every flag and checks
  // 1173, command 1177 restores the defaults and checks 1174.
  EXPECT_TRUE(dynamic_cast<QAbstractButton*>(page.GetDlgItem(1173))->isChecked());
  EXPECT_FALSE(dynamic_cast<QAbstractButton*>(page.GetDlgItem(1174))->isChecked());
  page.on_command(1177);
  for (int f = 0; f < MV_PRINT_FLAG_COUNT; ++f) EXPECT_EQ(flag(f), defaults.flags[f]) << f;
  EXPECT_TRUE(dynamic_cast<QAbstractButton*>(page.GetDlgItem(1174))->isChecked());
  // A box toggles its chapter; the always-printed ones cannot be clicked.
  page.on_command(1167);
  EXPECT_EQ(flag(MV_PRINT_ELEMENT_FORCES), 1);
  EXPECT_TRUE(dynamic_cast<QAbstractButton*>(page.GetDlgItem(1167))->isChecked());
  EXPECT_FALSE(page.GetDlgItem(1158)->isEnabled());
  EXPECT_EQ(dynamic_cast<QAbstractButton*>(page.GetDlgItem(1179))->text().toStdString(), "Cross section check Static");
  // Nothing to save before a protocol was built.
  EXPECT_FALSE(page.GetDlgItem(1184)->isEnabled());
}

TEST_F(PrintPage, TheTableMarksComputedAnalysesAndItsHeadingMarksAll) {
  Mv_Grid_Print& grid = *page.grid();
  ASSERT_EQ(grid.GetNumberRows(), 3);
  // The heading names what a click on it would do: "None" while all analyses are marked, "All" as
  // soon as one is not. Row -1 is the heading.
  EXPECT_EQ(grid.QuickGetText(0, -1).toStdString(), "None\nPrint");
  EXPECT_EQ(grid.QuickGetText(0, 0).toStdString(), "\u221A");
  EXPECT_EQ(grid.QuickGetText(0, 1).toStdString(), "");  // marked, never computed
  // A click in column 1 also toggles the mark shown in column 0.
  grid.OnLClicked(1, 0, UG_BUTTON_UP);
  EXPECT_EQ(mv_list_at<Mv_Analysis_Information>(doc.analyses, 0)->selected, 0);
  EXPECT_EQ(grid.QuickGetText(0, 0).toStdString(), "");
  EXPECT_EQ(grid.QuickGetText(0, -1).toStdString(), "All\nPrint");
  // The marks go from 0, 1, 1 to 1, 1, 1 and, with the next heading click, to 0, 0, 0. The
  // analysis that was never computed is marked and unmarked like the others.
  grid.OnTH_LClicked(0, -1, UG_BUTTON_UP);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mv_list_at<Mv_Analysis_Information>(doc.analyses, i)->selected, 1);
  grid.OnTH_LClicked(1, -1, UG_BUTTON_UP);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mv_list_at<Mv_Analysis_Information>(doc.analyses, i)->selected, 0);
}

// The file dialog of Save RTF opens in the folder of the project's file.
TEST_F(PrintPage, SaveRtfAsksInTheProjectsFolder) {
  // The dot in the folder's name checks that the folder is not cut at it like a file name with an
  // extension.
  const fs::path folder = scratch("house.v1");
  fs::create_directories(folder);
  doc.path_name = (folder / "house.mrv").c_str();
  // This text remains if no file dialog was found, which tells that failure apart from a wrong
  // folder.
  std::string shown = "no dialog";
  // save_file_name() blocks in the dialog's own event loop, so the timer has to be set before the
  // call. It fires inside that loop, reads the folder and rejects the dialog, which lets the call
  // return an empty name.
  QTimer::singleShot(0, [&shown] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog != nullptr && dialog->isVisible()) {
        shown = dialog->directory().absolutePath().toStdString();
        dialog->reject();
      }
  });
  EXPECT_EQ(page.save_file_name(), "");
  EXPECT_EQ(shown, fs::absolute(folder).lexically_normal().string());
}

TEST_F(PrintPage, CreateBuildsTheChosenChaptersAndSaveWritesThemAsRtf) {
  // The page belongs to the fixture and outlives these locals, which the callbacks hold by
  // reference, so nothing may invoke the callbacks after the test body ends.
  Mv_Protocol_RichEditView protocol;
  page.protocol_view = [&protocol] { return &protocol; };
  int shown = 0;
  page.protocol_created = [&shown] { ++shown; };
  const fs::path file = scratch("folder.v2") / "protocol";
  fs::create_directories(file.parent_path());
  // Replacing the question for a name keeps the file dialog from opening and fixes a name without
  // an extension.
  page.save_file_name = [&file] { return file.string(); };
  page.on_command(1182);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(page.GetDlgItem(1184)->isEnabled());
  page.on_command(1184);
  // The folder's dot is no extension of the name.
  std::ifstream in(file.string() + ".rtf");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Searching backwards from position 0 can match only at the start, so 0 means the file begins
  // with the RTF signature.
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(rtf.find("Analysis information"), std::string::npos);
  EXPECT_EQ(rtf.find("Materials"), std::string::npos);  // not a chapter of the brief protocol
}

// The page names the project's information that the protocol would print as "not
// given", and says nothing once it is all entered.
TEST_F(PrintPage, WarnsOfTheProjectsInformationLeftEmpty) {
  auto* warning = page.findChild<QLabel*>("mv_print_information_warning");
  ASSERT_NE(warning, nullptr);
  // The missing items are named in the fixed order customer, designer, company. The complete case
  // stands last, so it also shows that a warning already on display is emptied and hidden again.
  const struct {
    const char* customer;
    const char* designer;
    const char* company;
    const char* named;  // nullptr: no warning
  } cases[] = {{"", "", "", "no customer, designer, company:"},
               {"Gemeinde Oberdorf", "", "", "no designer, company:"},
               {"", "A. Engineer", "Statik & Partner", "no customer:"},
               {"Gemeinde Oberdorf", "A. Engineer", "Statik & Partner", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.customer) + "/" + c.designer + "/" + c.company);
    doc.general_info.customer = c.customer;
    doc.general_info.designer = c.designer;
    doc.general_info.company = c.company;
    // The fields are written straight into the document, so the page has to be told to refresh its
    // warning.
    page.OnUpdate();
    const std::string text = warning->text().toStdString();
    if (c.named == nullptr) {
      EXPECT_TRUE(warning->isHidden());
      EXPECT_EQ(text, "");
    } else {
      EXPECT_FALSE(warning->isHidden());
      EXPECT_NE(text.find(c.named), std::string::npos) << text;
      EXPECT_NE(text.find("\"not given\""), std::string::npos) << text;
    }
  }
}

TEST(ProtocolFileName, RtfIsAppendedUnlessTheNameHasAnExtension) {
  // Only a dot in the last part of the path counts, with both slash and backslash as separators:
  // "/p.v1/house" gets ".rtf" although its folder has a dot. A trailing dot counts as an
  // extension, so "house." is left as it is, and another extension such as ".doc" is kept.
  struct Case {
    const char* chosen;
    const char* saved;
  } const cases[] = {{"/p/house", "/p/house.rtf"},
                     {"/p/house.doc", "/p/house.doc"},
                     {"/p.v1/house", "/p.v1/house.rtf"},
                     {"c:\\p.v1\\house", "c:\\p.v1\\house.rtf"},
                     {"house.", "house."},
                     {"d:house", "d:house.rtf"}};
  for (const Case& c : cases) EXPECT_EQ(mv_protocol_file_name(c.chosen), c.saved) << c.chosen;
}

}  // namespace
