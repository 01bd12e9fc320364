// The program's settings store: keys by path in an INI file under the XDG config folder,
// typed values, the defaults of the program key's values and the frame's workspace.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "App/RegistryKey.h"
#include "Calculate/MvProgramPages.h"
#include "Project/MvDorsellDoc.h"

namespace fs = std::filesystem;

namespace {

// Gives each test that uses this fixture an empty settings store by pointing XDG_CONFIG_HOME at a
// temporary folder of its own, then puts the environment back. The tests plant values through
// Mv_RegistryKey, call the program's readers, layout functions or document, and check the result
// through a second read or the raw file text. Order matters within a test: the store starts empty,
// so what is read before a write shows the missing-value case, and later steps build on what
// earlier ones stored.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because the pointer from getenv may not outlive the setenv below.
    saved = old != nullptr ? old : "";
    // Kept apart from the text, since a variable that was unset and one that was set but empty
    // both leave the same saved string.
    had = old != nullptr;
    // The process id keeps parallel runs apart, the test name keeps the tests of one run apart.
    folder = fs::temp_directory_path() /
             ("mv_settings_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an interrupted run could otherwise bring old
    // settings into this test.
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  void TearDown() override {
    // A variable that did not exist before is removed again, not left behind as an empty one.
    if (had)
      ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(folder);
  }
  // Reads the file past the key class, so a test can check the stored form itself. A file that
  // cannot be opened gives an empty text.
  std::string file_text() const {
    std::ifstream in(mv_settings_file());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path folder;
  std::string saved;
  bool had = false;
};

TEST_F(Settings, TheStoreIsAnIniFileUnderTheConfigFolder) {
  EXPECT_EQ(mv_settings_file(), (folder / "Morvane" / "settings.ini").string());
  Mv_RegistryKey key;
  // Setting the path is enough: the writes below succeed without open_path and create the section
  // in a store that is still empty.
  key.path = mv_program_key_path;
  EXPECT_EQ(key.write_string("MorvaneCountry", "Italy"), 0);
  EXPECT_EQ(key.write_dword("MorvaneLanguage", 1040), 0);
  // Each value carries its type as a prefix, sz: for text and dword: for a number in decimal. The
  // typed reads depend on this distinction.
  EXPECT_EQ(file_text(),
            "[Software\\HalvryVovovavoda\\Morvane]\nMorvaneCountry=sz:Italy\nMorvaneLanguage=dword:1040\n");
}

TEST_F(Settings, ValuesKeepTheirTypes) {
  Mv_RegistryKey key;
  key.path = "Software\\HalvryVovovavoda\\Morvane\\";
  // The line break, the backslash and the equals sign all have a meaning in the file's own format,
  // so this text survives only if writing and reading encode and decode them alike.
  ASSERT_EQ(key.write_string("Text", "two\nlines \\ and ="), 0);
  // The largest unsigned 32-bit value, 2^32 - 1; a passage through a signed 32-bit number would
  // not bring it back.
  ASSERT_EQ(key.write_dword("Number", 4294967295u), 0);
  std::string text;
  uint32_t number = 0;
  EXPECT_EQ(key.read_string("Text", text), 0);
  EXPECT_EQ(text, "two\nlines \\ and =");
  EXPECT_EQ(key.read_dword("Number", number), 0);
  EXPECT_EQ(number, 4294967295u);
  // Names are compared as the registry does, without regard to case.
  EXPECT_EQ(key.read_dword("NUMBER", number), 0);
  // A value of another type is invalid data; a missing one is not found.
  EXPECT_EQ(key.read_dword("Text", number), MV_ERROR_INVALID_DATA);
  EXPECT_EQ(key.read_string("Number", text), MV_ERROR_INVALID_DATA);
  EXPECT_EQ(key.read_string("Missing", text), MV_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(text, "two\nlines \\ and =");  // a failed read keeps the old text
  EXPECT_EQ(key.write_string("Null", nullptr), MV_ERROR_INVALID_DATA);
  // A text longer than the 1024-character buffer.
  ASSERT_EQ(key.write_string("Long", std::string(1024, 'x').c_str()), 0);
  EXPECT_EQ(key.read_string("Long", text), MV_ERROR_MORE_DATA);
  // The terminating null counts too: 1023 characters and the null fill the 1024 places exactly,
  // while the 1024 characters above need 1025. The limit shows on reading; the longer write
  // succeeded.
  ASSERT_EQ(key.write_string("Fits", std::string(1023, 'x').c_str()), 0);
  EXPECT_EQ(key.read_string("Fits", text), 0);
}

TEST_F(Settings, OpeningCreatesMissingKeysOnlyWhenAsked) {
  Mv_RegistryKey key;
  EXPECT_EQ(key.open_path("Software\\A\\B", MV_KEY_READ, MV_HKEY_CURRENT_USER, 0), MV_ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(key.is_open());
  EXPECT_EQ(key.open_path("Software\\A\\B", MV_KEY_WRITE, MV_HKEY_CURRENT_USER, 1), 0);
  EXPECT_TRUE(key.is_open());
  // Leading, doubled and trailing backslashes add no components, so this finds the Software\A\B
  // created just above, with creation switched off.
  EXPECT_EQ(key.open_path("\\Software\\\\A\\B\\", MV_KEY_READ, MV_HKEY_CURRENT_USER, 0), 0);
  // The first component is never created.
  EXPECT_EQ(key.open_path("Other\\A", MV_KEY_WRITE, MV_HKEY_CURRENT_USER, 1), MV_ERROR_FILE_NOT_FOUND);
  // Software exists under the current user by now, so the error comes from the root handle and not
  // from the path.
  EXPECT_EQ(key.open_path("Software", MV_KEY_READ, MV_HKEY_LOCAL_MACHINE, 0), MV_ERROR_INVALID_HANDLE);
}

TEST_F(Settings, DeletingASubkeyRefusesOneWithSubkeys) {
  Mv_RegistryKey deep;
  deep.path = "Software\\X\\Parent\\Child";
  ASSERT_EQ(deep.write_dword("v", 1), 0);
  Mv_RegistryKey key;
  key.path = "Software\\X";
  EXPECT_EQ(key.delete_subkey("Parent"), MV_ERROR_ACCESS_DENIED);
  EXPECT_EQ(key.delete_subkey("Missing"), MV_ERROR_FILE_NOT_FOUND);
  Mv_RegistryKey parent;
  parent.path = "Software\\X\\Parent";
  EXPECT_EQ(parent.delete_subkey("Child"), 0);
  uint32_t v = 0;
  EXPECT_EQ(deep.read_dword("v", v), MV_ERROR_FILE_NOT_FOUND);  // the read makes the key again, empty
  Mv_RegistryKey missing;
  missing.path = "Software\\Nowhere";
  EXPECT_EQ(missing.delete_subkey("Child"), MV_ERROR_FILE_NOT_FOUND);
}

TEST_F(Settings, FirstStartWritesTheDefaults) {
  // These three calls must come first: on an empty store they both return the defaults and write
  // them, which the raw reads below then find.
  EXPECT_EQ(read_program_country(), "Austria");
  EXPECT_EQ(read_program_language(), 2057);
  EXPECT_EQ(read_program_user_mode(), 1);
  Mv_RegistryKey key;
  key.path = mv_program_key_path;
  std::string country;
  uint32_t language = 0, mode = 0;
  EXPECT_EQ(key.read_string("MorvaneCountry", country), 0);
  EXPECT_EQ(country, "Austria");
  EXPECT_EQ(key.read_dword("MorvaneLanguage", language), 0);
  EXPECT_EQ(language, 2057u);
  EXPECT_EQ(key.read_dword("MorvaneUserMode", mode), 0);
  EXPECT_EQ(mode, 1u);
}

TEST_F(Settings, InstallerValuesGiveTheFirstLanguageAndUserMode) {
  Mv_RegistryKey key;
  key.path = mv_program_key_path;
  ASSERT_EQ(key.write_string("InstallerLanguage", "1043"), 0);
  ASSERT_EQ(key.write_dword("InstallerUserMode", 0), 0);
  EXPECT_EQ(read_program_language(), 19);
  EXPECT_EQ(read_program_user_mode(), 0);
  // Written back at once: a later installer value changes nothing.
  ASSERT_EQ(key.write_string("InstallerLanguage", "1031"), 0);
  EXPECT_EQ(read_program_language(), 19);
  // A stored country text may be read as a longer one: here the reader returns it with 2006 added.
  ASSERT_EQ(key.write_string("MorvaneCountry", "Romania CR6+P100"), 0);
  EXPECT_EQ(read_program_country(), "Romania CR6+P100 2006");
}

// Most codes come back as the same number; 1043 gives 19 instead, and 1033 or a text that is no
// number falls back to 2057.
TEST(InstallerLanguage, MapsTheInstallerTexts) {
  const std::pair<const char*, int> cases[] = {{"1026", 1026}, {"1029", 1029}, {"1031", 1031}, {"1032", 1032},
                                               {"1036", 1036}, {"1038", 1038}, {"1040", 1040}, {"1043", 19},
                                               {"1048", 1048}, {"1050", 1050}, {"1051", 1051}, {"1060", 1060},
                                               {"1033", 2057}, {"", 2057},     {"abc", 2057}};
  for (const auto& [text, language] : cases) EXPECT_EQ(installer_language_id(text), language) << text;
}

TEST_F(Settings, DesktopLayoutDropsToolbarsAndKeepsAStoredPlacement) {
  Mv_RegistryKey toolbar;
  toolbar.path = std::string(mv_workspace_key_path) + "\\MFCToolBar-59392";
  ASSERT_EQ(toolbar.write_dword("Buttons", 3), 0);
  Mv_RegistryKey placement;
  placement.path = std::string(mv_workspace_key_path) + "\\WindowPlacement";
  ASSERT_EQ(placement.write_dword("ShowCmd", 3), 0);
  prepare_desktop_layout();
  Mv_RegistryKey workspace;
  workspace.path = mv_workspace_key_path;
  // Deleting serves as the probe here: it would return 0 if the toolbar's key were still present.
  EXPECT_EQ(workspace.delete_subkey("MFCToolBar-59392"), MV_ERROR_FILE_NOT_FOUND);
  uint32_t number = 0;
  EXPECT_EQ(workspace.read_dword("ApplicationLook", number), 0);
  EXPECT_EQ(number, 214u);
  // The 3 stored beforehand stays, whereas an empty store gets 1, as the next test shows. Flags
  // and the rectangle were not stored, so they are filled in.
  EXPECT_EQ(placement.read_dword("ShowCmd", number), 0);
  EXPECT_EQ(number, 3u);
  EXPECT_EQ(placement.read_dword("Flags", number), 0);
  EXPECT_EQ(number, 0u);
  std::vector<unsigned char> rect;
  ASSERT_EQ(placement.read_binary("MainWindowRect", rect), 0);
  // 64, 64, 480, 592 as little-endian 32-bit integers.
  const std::vector<unsigned char> expected = {64, 0, 0, 0, 64, 0, 0, 0, 0xE0, 1, 0, 0, 0x50, 2, 0, 0};
  // The low byte comes first: 0xE0 + 1 * 256 = 480 and 0x50 + 2 * 256 = 592.
  EXPECT_EQ(rect, expected);
}

TEST_F(Settings, TheWindowPlacementIsReadOnlyWhole) {
  Mv_WindowPlacement placement;
  EXPECT_FALSE(read_window_placement(placement));  // nothing stored yet
  prepare_desktop_layout();
  ASSERT_TRUE(read_window_placement(placement));
  EXPECT_EQ(placement.flags, 0u);
  EXPECT_EQ(placement.show_command, 1u);
  EXPECT_EQ(std::vector<int>(placement.rect, placement.rect + 4), (std::vector<int>{64, 64, 480, 592}));
  // A rectangle the user made, with a negative corner left of the screen.
  Mv_WindowPlacement moved;
  moved.show_command = 3;
  const int32_t rect[4] = {-8, 20, 1000, 730};
  std::copy(rect, rect + 4, moved.rect);
  store_window_placement(moved);
  ASSERT_TRUE(read_window_placement(placement));
  EXPECT_EQ(placement.show_command, 3u);
  EXPECT_EQ(std::vector<int>(placement.rect, placement.rect + 4), (std::vector<int>{-8, 20, 1000, 730}));
  // A rectangle of 12 bytes is damaged: the placement keeps what it held.
  Mv_RegistryKey key;
  key.path = std::string(mv_workspace_key_path) + "\\WindowPlacement";
  // Four 32-bit numbers need 16 bytes; 12 hold just three. Had they been copied before the length
  // check, rect[0] would be 0x01010101 and not the -8 of the last good read.
  ASSERT_EQ(key.write_binary("MainWindowRect", std::vector<unsigned char>(12, 1)), 0);
  EXPECT_FALSE(read_window_placement(placement));
  EXPECT_EQ(placement.rect[0], -8);
}

TEST_F(Settings, TheProfilesWindowPosNeedsAllTenNumbers) {
  // The show and rect members count only where read is true; the loop skips them for a refused
  // text.
  struct Case {
    const char* text;
    bool read;
    uint32_t show;
    int rect[4];
  };
  // The second number is the show command and the last four are the rectangle: this text gives 1
  // and 30, 40, 830, 640. The third case stops after nine numbers, and the last has ten fields but
  // a letter in the first.
  const Case cases[] = {{"0,1,-1,-1,-1,-1,30,40,830,640", true, 1, {30, 40, 830, 640}},
                        {"2,3,0,0,10,10,-5,6,700,500", true, 3, {-5, 6, 700, 500}},
                        {"0,1,-1,-1,-1,-1,30,40,830", false, 0, {}},
                        {"", false, 0, {}},
                        {"a,1,-1,-1,-1,-1,30,40,830,640", false, 0, {}}};
  Mv_RegistryKey key;
  key.path = "Software\\HalvryVovovavoda\\Morvane\\DesktopLayout\\Morvane\\Settings";
  Mv_WindowPlacement placement;
  EXPECT_FALSE(read_profile_window_pos(placement));  // never written by the program
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(key.write_string("WindowPos", c.text), 0);
    // Starts from a new placement, so that values left by the case before cannot make this one
    // pass.
    placement = Mv_WindowPlacement();
    ASSERT_EQ(read_profile_window_pos(placement), c.read);
    if (!c.read) continue;
    EXPECT_EQ(placement.show_command, c.show);
    EXPECT_EQ(std::vector<int>(placement.rect, placement.rect + 4), std::vector<int>(c.rect, c.rect + 4));
  }
}

TEST_F(Settings, TheProgramsDocumentKeepsItsCountryInTheSettings) {
  {
    Mv_RegistryKey key;
    // The store is empty, so the key is opened with creation on. The values must be in place
    // before initialize below, which is where the document takes them up.
    ASSERT_EQ(key.open_path(mv_program_key_path, MV_KEY_WRITE, MV_HKEY_CURRENT_USER, 1), MV_ERROR_SUCCESS);
    ASSERT_EQ(key.write_string("MorvaneCountry", "Eurocode"), MV_ERROR_SUCCESS);
    ASSERT_EQ(key.write_dword("MorvaneLanguage", 1092), MV_ERROR_SUCCESS);
  }
  Mv_ProgramPages pages;
  pages.initialize();
  CDorsellDoc& doc = pages.get_document();
  // The user's choice, not the default annex and language.
  EXPECT_STREQ(doc.country, "Eurocode");
  EXPECT_EQ(doc.language, 1092);
  // A save writes the project's country back.
  doc.country = "Germany";
  ASSERT_TRUE(doc.save_document((folder / "house.mrv").c_str(), 1));
  // The line break at the end of the searched text makes sure that the whole value is Germany, not
  // the start of a longer name.
  EXPECT_NE(file_text().find("MorvaneCountry=sz:Germany\n"), std::string::npos) << file_text();
}

}  // namespace
