// The application shell (offscreen): the view toolbar's pictures drawn from the program's
// SVG resources with their tool tips, table numbers without "-0.000", column headings
// that wrap instead of being cut, the About box and the Documentation command, the
// navigation tree's double clicks, and the language switch that relabels every window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "App/LocalizedStrings.h"
#include "App/RegistryKey.h"
#include "Dialogs/MvAboutDialog.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvOpenGLToolBar.h"
#include "Frame/MvTreeView.h"
#include "Pages/MvAnalysisParametersFormView.h"
#include "Pages/MvResultsTabView.h"
#include "FrameSession.h"
#include "Pages/MvMeshFormView.h"
#include "Platform/MessageBox.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvCeiling.h"
#include "Project/MvResults.h"
#include "Project/MvDorsellDoc.h"
#include "Tables/MvUGCtrl.h"
#include "View3D/MvOpenGLView.h"
#include "Widgets/MvSvgIcon.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;

namespace {

// AppShell copies this file into a folder of its own before opening it, so nothing a test does to
// the project file reaches the example.
const fs::path kExample = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";

// Runs f on the modal dialog that the next command opens, once its loop runs.
void with_dialog(std::function<void(QDialog&)> f) {
  // Call this before the command: a modal dialog keeps the command from returning until it is
  // closed, so nothing placed after it could answer. The zero timer fires in the first event loop
  // that runs, normally the dialog's own. f is captured by copy because the timer outlives this
  // call.
  QTimer::singleShot(0, [f] {
    // With no modal dialog up when the timer fires, f is not called and nothing reports it, so a
    // test that depends on f must check what f did.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) f(*dialog);
  });
}

// ---- pictures ----

TEST(ToolbarIcons, EveryButtonHasAPictureOfItsOwnAndItsToolTip) {
  // The bar needs only a document here, no main frame; the callback that would receive its
  // commands does nothing.
  CDorsellDoc document;
  Mv_OpenGL_ToolBar bar(document, [](int) {});
  // The tips are the English texts, so the interface language must be English when this runs.
  const struct {
    int command;
    const char* tip;
  } buttons[] = {{32799, "View settings"}, {32829, "View textures"}, {32900, "View reinforcements"},
                 {32913, "View rigid links"}, {32910, "View walls"}, {32911, "View windows"},
                 {32912, "View ceilings"}, {32813, "View mesh"}, {32897, "View model"},
                 {32898, "View wired model"}, {32783, "Left"}, {32782, "Right"}, {32779, "Front"},
                 {32781, "Back"}, {32784, "Top"}, {32785, "Bottom"}, {32790, "Top-Middle"},
                 {32901, "Zoom all"}, {32906, "Zoom in"}, {32907, "Zoom out"}, {32899, "View axes"},
                 {32905, "Signal last selected entity"}};
  // Holds the raw pixels of each picture. Two equal pictures collapse into one entry, which leaves
  // the set smaller than the table of buttons.
  std::set<QByteArray> pictures;
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.tip);
    QAction* action = bar.action_of(b.command);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->toolTip().toStdString(), b.tip);
    ASSERT_FALSE(action->icon().isNull());
    // One fixed format makes the bytes comparable between buttons: 21 pixels of 4 bytes are 84
    // bytes a line, 1764 for the picture.
    const QImage picture = action->icon().pixmap(21, 21).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(21, 21));
    int drawn = 0;
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 21; ++x) drawn += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
    // More than 40 of the 441 pixels must have some opacity; a picture that failed to draw would
    // leave them transparent.
    EXPECT_GT(drawn, 40) << "a picture, not an empty square";
    // QByteArray copies the pixels here, which it must, since the image is gone at the end of this
    // round.
    pictures.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
  }
  EXPECT_EQ(pictures.size(), std::size(buttons)) << "no two buttons share a picture";
}

TEST(SvgPictures, TheShapesAreDrawnWhereTheViewBoxPutsThem) {
  // The view box of 24 units is drawn on 48 pixels, so lengths double: the rect covers pixels 0 to
  // 23 both ways, and the circle has its centre at (36, 36), a radius of 6 and an outline 4 wide,
  // a ring from 4 to 8 pixels from the centre.
  const QByteArray svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><g fill=\"#ff0000\">"
      "<rect x=\"0\" y=\"0\" width=\"12\" height=\"12\"/></g>"
      "<circle cx=\"18\" cy=\"18\" r=\"3\" fill=\"none\" stroke=\"#0000ff\" stroke-width=\"2\"/></svg>";
  const QImage picture = mv_render_svg(svg, 48).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(picture.size(), QSize(48, 48));
  // The rect has no fill of its own, so the red also shows that a group's fill passes down to its
  // shapes.
  EXPECT_EQ(picture.pixel(10, 10), qRgba(255, 0, 0, 255)) << "the rect fills the upper left quarter";
  EXPECT_EQ(qAlpha(picture.pixel(36, 36)), 0) << "the circle is not filled";
  // 10 pixels from the centre lies beyond the ring's outer edge at 8.
  EXPECT_EQ(qAlpha(picture.pixel(36 + 10, 36)), 0) << "outside the circle's outline";
  EXPECT_GT(qBlue(picture.pixel(36 + 6, 36)), 200) << "its outline, 6 pixels from the centre at this scale";
  // Another root element, markup that breaks off and a resource that does not exist each give a
  // null picture, which callers can test for.
  EXPECT_TRUE(mv_render_svg("<html/>", 24).isNull());
  EXPECT_TRUE(mv_render_svg("<svg viewBox=\"0 0 24 24\"><rect", 24).isNull());
  EXPECT_TRUE(mv_svg_icon(":/icons/no_such_picture.svg").isNull());
}

// ---- tables ----

TEST(TableNumbers, ANegativeValueThatRoundsToZeroHasNoSign) {
  // The sign goes by the rounded text, not by the value: -0.0004 at 3 decimals becomes 0.000 and
  // loses it, while -0.0016 becomes -0.002 and keeps it. Negative zero counts as zero.
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{-0.0004, 3, "0.000"}, {-0.0, 3, "0.000"},    {-0.4, 0, "0"},
               {-0.0016, 3, "-0.002"}, {0.0004, 3, "0.000"}, {-12.5, 1, "-12.5"}};
  for (const auto& c : cases) EXPECT_EQ(mv_ug_number_text(c.value, c.decimals).toStdString(), c.text) << c.value;
}

TEST(ColumnHeadings, LongHeadingsWrapAtTheirBlanks) {
  const QFontMetrics metrics(QApplication::font());
  // The widths are measured from the application's font, not fixed in pixels, so the expected
  // breaks hold whichever font the machine has.
  const int eccentricity = metrics.horizontalAdvance("eccentricity");
  // The column has room for the longest word and 2 pixels more. The line break already in the
  // heading stays, so the unit keeps a line of its own whether or not the words before it wrap.
  EXPECT_EQ(mv_wrap_heading("In plane eccentricity\n[m]", metrics, eccentricity + 2).toStdString(),
            metrics.horizontalAdvance("In plane eccentricity") > eccentricity + 2 ? "In plane\neccentricity\n[m]"
                                                                                 : "In plane eccentricity\n[m]");
  // A word wider than the column stays whole on its line.
  EXPECT_EQ(mv_wrap_heading("In plane eccentricity", metrics, 5).toStdString(), "In\nplane\neccentricity");
  EXPECT_EQ(mv_wrap_heading("Id", metrics, 500).toStdString(), "Id");
}

// Each test gets a fresh session on its own copy of the example house. The session is a member, so
// it is still open in TearDown, where the frame is needed to switch the language back, and closes
// only when the fixture is destroyed.
class AppShell : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    folder = fs::temp_directory_path() / ("mv_shell_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that broke off may have left a folder of the same name, and copy_file fails when its
    // target exists.
    fs::remove_all(folder);
    fs::create_directories(folder);
    project = folder / "house.mrv";
    fs::copy_file(kExample, project);
    ASSERT_TRUE(session.open(project.string()));
    frame = session.frame();
    ASSERT_NE(frame, nullptr);
    // Message boxes now go to the test's hook instead of waiting for a user. The lists of answers
    // and questions are shared between tests, so both start empty.
    zk::platform::set_message_box_hook(mv_display_test::answer_box);
    mv_display_test::answers.clear();
    mv_display_test::asked.clear();
  }
  // GoogleTest calls this even after a fatal failure in SetUp, so the frame may still be null. The
  // language choice is kept in the program's settings and would otherwise carry over to later
  // tests.
  void TearDown() override {
    // The next test starts in English whatever this one chose.
    if (frame != nullptr && get_interface_language() != MV_LANGUAGE_ENGLISH_UK) frame->on_command(32832);
    fs::remove_all(folder);
  }
  CDorsellDoc& doc() { return session.document(); }
  // The first table found on the page, null when it has none. The page itself must exist.
  CUGCtrl* grid_of(int page) { return frame->get_page_view(page)->findChild<CUGCtrl*>(); }

  fs::path folder, project;
  mv_display_test::FrameSession session;
  CMainFrame* frame = nullptr;
};

TEST_F(AppShell, TheWallsTableShowsEveryHeadingWhole) {
  frame->tree()->activate_page(30011);
  // Lets pending layout and resize events run first; the widths and heights measured below depend
  // on them.
  QApplication::processEvents();
  CUGCtrl* grid = grid_of(30011);
  ASSERT_NE(grid, nullptr);
  const QFontMetrics metrics(grid->horizontalHeader()->font());
  int lines = 0;
  for (int c = 0; c < grid->GetNumberCols(); ++c) {
    // The model hands out the heading already wrapped, with line breaks in it, so each line is
    // measured on its own against the column's width.
    const QString shown = grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    SCOPED_TRACE(shown.toStdString());
    // Keeps the line count of the tallest heading, which the heading row's height is checked
    // against at the end.
    lines = std::max<int>(lines, shown.count('\n') + 1);
    for (const QString& line : shown.split('\n'))
      EXPECT_LE(metrics.horizontalAdvance(line), grid->columnWidth(c)) << "column " << c;
  }
  EXPECT_TRUE(grid->model()->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString().contains("eccentricity"));
  EXPECT_GE(grid->horizontalHeader()->height(), lines * metrics.lineSpacing()) << "the heading row holds every line";
}

// ---- About and Documentation ----

TEST(AboutBox, NamesEveryAuthorOnceInTheOrderDrawn) {
  // Draws: the first is dropped; then index 4 of five, 0 of four, 2 of three, 1 of two, 0 of one.
  const int draws[] = {3, 4, 0, 2, 1, 0};
  int next = 0;
  // A drawn name leaves the pool, so the next index counts among those that remain. The bound
  // passed in shrinks with the pool, and the check inside fails if a draw is not below it.
  const std::string line = mv_about_author_line([&](int n) {
    const int d = draws[next++];
    EXPECT_LT(d, n);
    return d;
  });
  // Six draws for five names, as the first one's value is not used.
  EXPECT_EQ(next, 6);
  EXPECT_EQ(line, "Oskar Lindeberg, Jarin Velkovar, Sanja Vovovavoda, Teodor Halvry, Mila Ostrender");

  Mv_About_Dialog about;
  EXPECT_EQ(about.windowTitle().toStdString(), "About Morvane");
  EXPECT_FALSE(about.windowIcon().isNull()) << "the program's picture";
  EXPECT_EQ(about.label(1593)->text().toStdString(), "Morvane Version 3.11 Build 25648  ");
  EXPECT_EQ(about.label(1631)->text().toStdString(), "Authors");
  // The dialog makes its own draws, which the test does not steer, so it looks for each name and
  // not for an order.
  const std::string names = about.label(1666)->text().toStdString();
  for (const char* name : {"Jarin Velkovar", "Mila Ostrender", "Teodor Halvry", "Sanja Vovovavoda", "Oskar Lindeberg"})
    EXPECT_NE(names.find(name), std::string::npos) << name;
  // An id that no label has gives null, not an empty label.
  EXPECT_EQ(about.label(1000), nullptr);
}

TEST(Documentation, OpensTheManualPageOrSaysThatItIsMissing) {
  // Backslashes turn into slashes, and doubled or trailing ones shrink to one, so both styles of
  // folder give a path of the same form.
  EXPECT_EQ(mv_documentation_page("C:\\Program Files\\Morvane\\"), "C:/Program Files/Morvane/Documentation/index.html");
  EXPECT_EQ(mv_documentation_page("/opt//morvane"), "/opt/morvane/Documentation/index.html");
  const fs::path folder = fs::temp_directory_path() / ("mv_documentation_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // Both ways out of the function are passed in as callbacks and recorded here, so no message box
  // or browser opens during the test.
  std::vector<std::string> messages, opened;
  auto message = [&](const std::string& text) { messages.push_back(text); };
  auto open = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  // With the page missing the result is false, one message names the full path, and the opener is
  // not called.
  EXPECT_FALSE(mv_open_documentation(folder.string(), message, open));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "The program's documentation was not found: " + (folder / "Documentation/index.html").string());
  EXPECT_TRUE(opened.empty());

  fs::create_directories(folder / "Documentation");
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the file
  // is complete before the next call looks for it.
  std::ofstream(folder / "Documentation" / "index.html") << "<html></html>";
  EXPECT_TRUE(mv_open_documentation(folder.string(), message, open));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "file://" + (folder / "Documentation/index.html").string());
  // The page exists now but the opener reports failure, which gives false and a second message,
  // different from the one for a missing page.
  EXPECT_FALSE(mv_open_documentation(folder.string(), message, [](const std::string&) { return false; }));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[1].find("could not be opened"), std::string::npos);
  fs::remove_all(folder);
}

TEST(Documentation, TheBuildPutsTheManualPageIntoTheProgramFolder) {
  // Reads the page from the folder of the built program, so this fails when the build has not put
  // it there.
  std::ifstream page(fs::path(ZK_BIN_DIR) / "Documentation" / "index.html");
  ASSERT_TRUE(page.good());
  const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  EXPECT_NE(html.find("<html"), std::string::npos);
  // The user's page of the pages' fields, not the developers' README.
  for (const char* words : {"Windows/Doors", "between two walls that end at its", "underside of the slab"})
    EXPECT_NE(html.find(words), std::string::npos) << words;
}

// ---- the tree's double clicks ----

TEST_F(AppShell, DoubleClickingAMaterialItemAddsOneOnOkAndNoneOnCancel) {
  // The counts are taken first, since the example may already hold materials; the checks compare
  // against them.
  const int concretes = doc().concretes.GetSize(), next_id = doc().next_material_id;
  with_dialog([](QDialog& dialog) { dialog.reject(); });
  frame->tree()->on_double_click(30006);
  EXPECT_EQ(doc().concretes.GetSize(), concretes);
  EXPECT_EQ(doc().next_material_id, next_id) << "a cancelled concrete uses no id";

  with_dialog([](QDialog& dialog) { dialog.accept(); });
  frame->tree()->on_double_click(30006);
  ASSERT_EQ(doc().concretes.GetSize(), concretes + 1);
  // A new material goes to the end of the list, so its index is the count from before.
  const auto* added = mv_list_at<Mv_Material_Object>(doc().concretes, concretes);
  EXPECT_EQ(added->id, next_id);
  EXPECT_EQ(std::string(added->name.GetString()), "Concrete " + std::to_string(next_id));
  EXPECT_EQ(doc().next_material_id, next_id + 1);

  // The reinforcement too; an item without a dialog does nothing.
  const int steels = doc().reinforcements.GetSize();
  with_dialog([](QDialog& dialog) { dialog.accept(); });
  frame->tree()->on_double_click(30007);
  EXPECT_EQ(doc().reinforcements.GetSize(), steels + 1);
  // No answer is prepared for this double click: a modal dialog opened here would wait for a user.
  frame->tree()->on_double_click(30011);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AppShell, DoubleClickingAnalysisInformationEditsTheProjectTexts) {
  // Cleared first, so that the flag found set below can only come from accepting the dialog.
  doc().set_modified(false);
  with_dialog([](QDialog& dialog) {
    const auto edits = dialog.findChildren<QPlainTextEdit*>();
    ASSERT_FALSE(edits.empty());
    edits[0]->setPlainText("A house on the hill");
    dialog.accept();
  });
  frame->tree()->on_double_click(30002);
  EXPECT_EQ(std::string(doc().general_info.description.GetString()), "A house on the hill");
  EXPECT_TRUE(doc().modified);
  with_dialog([](QDialog& dialog) {
    dialog.findChildren<QPlainTextEdit*>()[0]->setPlainText("Discarded");
    dialog.reject();
  });
  frame->tree()->on_double_click(30002);
  EXPECT_EQ(std::string(doc().general_info.description.GetString()), "A house on the hill");
}

TEST_F(AppShell, SelectingImportDxfOpensItsDialogButUndoDoesNot) {
  QString title;
  auto record_and_cancel = [&title](QDialog& dialog) {
    title = dialog.windowTitle();
    dialog.reject();
  };
  Mv_TreeView* tree = frame->tree();
  // Sets the current item as a user's choice in the tree does; activate_page further down is the
  // callers' way to the same page, and it must not open the dialog.
  tree->setCurrentItem(tree->find_item("Import DXF"));
  // The dialog opens once the selection is handled, before this runs in its loop.
  with_dialog(record_and_cancel);
  // The dialog comes from a queued event, so a few rounds may be needed. The loop stops once the
  // title is recorded, and gives up after five so that a missing dialog fails the check instead of
  // hanging.
  for (int i = 0; i < 5 && title.isEmpty(); ++i) QApplication::processEvents();
  EXPECT_EQ(title.toStdString(), "Import DXF");
  EXPECT_EQ(frame->current_page(), 30010);
  // Shown again by a caller (undo, the user modes), the page opens no dialog.
  frame->tree()->activate_page(30011);
  // The title still holds the text from the first dialog; without this the last check could not
  // tell whether a second one opened.
  title.clear();
  EXPECT_EQ(frame->tree()->activate_page(30010), 30010);
  // With no dialog open the timer finds no modal widget and does nothing, so the title stays
  // empty.
  with_dialog(record_and_cancel);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_TRUE(title.isEmpty());
}

TEST_F(AppShell, TreePagesThatRefreshTheOtherViewsShowTheirCurrentState) {
  // The axes switch changed behind the toolbar's back: only a refresh of the views
  // brings its button up to date.
  Mv_OpenGL_View* view = frame->get_building_view();
  ASSERT_NE(view, nullptr);
  QAction* axes = frame->view_toolbar()->action_of(32899);
  ASSERT_NE(axes, nullptr);
  for (int page : {30002, 30003, 30393, 30394, 30018, 30020}) {
    SCOPED_TRACE(page);
    // Leaves the page of the round before, so that each activation below is a real change of page.
    frame->tree()->activate_page(30011);
    // Set to the opposite of what the button shows: a checked button gets 0. The two agree again
    // only if the page refreshed the toolbar.
    view->show_axes = axes->isChecked() ? 0 : 1;
    EXPECT_EQ(frame->tree()->activate_page(page), page);
    EXPECT_EQ(frame->current_page(), page);
    EXPECT_TRUE(axes->isCheckable());
    EXPECT_EQ(axes->isChecked(), view->show_axes != 0);
  }
  // A page without the refresh leaves the button as it was.
  frame->tree()->activate_page(30011);
  const bool before = axes->isChecked();
  view->show_axes = before ? 0 : 1;
  frame->tree()->activate_page(30006);
  EXPECT_EQ(axes->isChecked(), before);
}

TEST_F(AppShell, AnalysisInformationShowsTheStoreysCheckedInTheLayersBox) {
  Mv_CeilingLayers_Combobox* layers = frame->ceiling_layers();
  ASSERT_GE(doc().ceilings.GetSize(), 2);
  auto* first = mv_list_at<Mv_Topology_Ceiling>(doc().ceilings, 0);
  auto* second = mv_list_at<Mv_Topology_Ceiling>(doc().ceilings, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Items name their ceilings: the example's have no names yet.
  first->name = "Ground ceiling";
  second->name = "Roof ceiling";
  // Filled again because the items take their texts from the names just given.
  layers->fill_layers();
  ASSERT_EQ(layers->count(), doc().ceilings.GetSize() + 1) << "the header and one item per ceiling";
  frame->tree()->activate_page(30011);
  // The second ceiling unchecked, the first hidden though checked: the page applies both.
  first->shown = 0;
  // Item 0 is the header, so the ceiling at index i sits at item i + 1 and item 2 is the second
  // ceiling. Bit 0 of an item's data is its check mark; the other bits are left alone. Changing
  // the data alone hides nothing yet.
  layers->set_item_data(2, layers->item_data(2) & ~1);
  EXPECT_EQ(second->shown, 1);
  EXPECT_EQ(frame->tree()->activate_page(30002), 30002);
  EXPECT_EQ(first->shown, 1);
  EXPECT_EQ(second->shown, 0);
  // Checked again, the next visit shows it.
  layers->set_item_data(2, layers->item_data(2) | 1);
  frame->tree()->activate_page(30011);
  EXPECT_EQ(second->shown, 0) << "another page applies nothing";
  frame->tree()->activate_page(30002);
  EXPECT_EQ(second->shown, 1);
  // Unchecking the second item in the list hides that ceiling, not the first.
  layers->set_item_data(2, 0);
  // Reports the change as the list does when the user picks an item, which applies it at once
  // without a visit to the page.
  layers->on_selection_change(2);
  EXPECT_EQ(second->shown, 0);
  EXPECT_EQ(first->shown, 1);
}

// ---- languages ----

TEST_F(AppShell, TheLanguageMenuListsTheShippedLanguages) {
  QAction* english = frame->language_action(32832);
  QAction* numbers = frame->language_action(32843);
  ASSERT_NE(english, nullptr);
  ASSERT_NE(numbers, nullptr);
  EXPECT_EQ(english->text().toStdString(), "&English");
  EXPECT_EQ(numbers->text().toStdString(), "Numbers of strings");
  EXPECT_TRUE(english->isChecked());
  EXPECT_FALSE(numbers->isChecked());
  // No table, no item: the program ships no German.
  EXPECT_EQ(frame->language_action(32834), nullptr);
  EXPECT_EQ(frame->language_action(32856), nullptr);
  std::vector<std::string> bar;
  for (const QAction* menu : frame->menuBar()->actions()) bar.push_back(menu->text().toStdString());
  // The whole list is compared, so an added, missing or reordered menu fails here.
  EXPECT_EQ(bar, (std::vector<std::string>{"&File", "&Edit", "&Settings", "&Help"}));
}

TEST_F(AppShell, ASwitchRelabelsEveryWindowAndKeepsThePageShown) {
  frame->tree()->activate_page(30017);
  // In this language each text carries its string number in front, as in "(30017)Mesh", so a label
  // that was not reloaded shows by its missing number.
  frame->on_command(32843);
  EXPECT_EQ(get_interface_language(), 1092);
  EXPECT_EQ(doc().language, 1092);
  EXPECT_EQ(read_program_language(), 1092) << "the settings keep it for the next start";
  EXPECT_TRUE(frame->language_action(32843)->isChecked());
  EXPECT_FALSE(frame->language_action(32832)->isChecked());
  // Menus, tree, toolbar, a page and the tab views.
  EXPECT_EQ(frame->menuBar()->actions()[0]->text().toStdString(), "(30792)&File");
  EXPECT_EQ(frame->tree()->topLevelItem(0)->text(0).toStdString(), "(30001)General Data");
  EXPECT_EQ(frame->view_toolbar()->action_of(32813)->toolTip().toStdString(), "(30509)View mesh");
  EXPECT_EQ(frame->ceiling_layers()->itemText(0).toStdString(), ::load_localized_string(30619));
  auto* generate = frame->get_page_view(30017)->findChild<QPushButton*>("mv_generate_mesh");
  // The button is read again after the switch back, so a language switch has to relabel the pages
  // in place; pages built anew would leave this pointer dangling.
  ASSERT_NE(generate, nullptr);
  EXPECT_EQ(generate->text().toStdString(), "(30230)Generate mesh");
  auto* results = dynamic_cast<QTabWidget*>(frame->get_page_view(40004));
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->tabText(0).left(1).toStdString(), "(");
  // The same page, under its new label.
  EXPECT_EQ(frame->current_page(), 30017);
  // The tree's selection and the frame's page are separate states, and the switch has to keep
  // both.
  EXPECT_EQ(frame->tree()->get_selected_page_id(), 30017);
  EXPECT_EQ(frame->tree()->currentItem()->text(0).toStdString(), "(30017)Mesh");

  frame->on_command(32832);
  EXPECT_EQ(frame->tree()->topLevelItem(0)->text(0).toStdString(), "General Data");
  EXPECT_EQ(generate->text().toStdString(), "Generate mesh");
  EXPECT_EQ(read_program_language(), 2057);
}

TEST_F(AppShell, ASwitchOnAnAnalysisKeepsItsResultsShown) {
  // The analysis "X-, exc. pos, uni" in the list and its item in the tree.
  const int kind = 5;
  auto* analysis = mv_list_append(doc().analyses, new Mv_Analysis_Information);
  analysis->kind = kind;
  analysis->direction = -1;
  // The analysis and its results are separate lists matched by kind, so both need an entry.
  mv_list_append(doc().analysis_results, new Mv_Results_Analysis)->kind = kind;
  frame->rebuild_tree();
  Mv_TreeView* tree = frame->tree();
  // The item is looked up by its text in the current language. After the switch the test asks the
  // tree for its current item instead of using this pointer, which a rebuilt tree would no longer
  // own.
  QTreeWidgetItem* item = tree->find_item(::load_localized_string(doc().get_analysis_name_id(kind)));
  ASSERT_NE(item, nullptr);
  tree->setCurrentItem(item);
  ASSERT_EQ(tree->get_selected_page_id(), 30023);
  frame->on_command(32843);
  EXPECT_EQ(tree->get_selected_page_id(), 30023);
  // The page number does not tell which analysis is shown, so the document's current kind is
  // checked as well.
  EXPECT_EQ(doc().current_analysis_kind, kind);
  EXPECT_EQ(tree->currentItem()->text(0).toStdString(), ::load_localized_string(doc().get_analysis_name_id(kind)));
  EXPECT_EQ(tree->currentItem()->text(0).left(1).toStdString(), "(");
  EXPECT_EQ(frame->current_page(), 30023);
}

// A typed P_d scales the ULS target the results tabs show beside the page: the chart's
// legend names the new factor at once, with no analysis chosen again.
TEST_F(AppShell, ATypedTargetFactorReachesTheResultsChartAtOnce) {
  auto* tabs = dynamic_cast<Mv_Results_TabView*>(frame->get_page_view(40004));
  ASSERT_NE(tabs, nullptr);
  frame->show_page_view(30003);
  auto* parameters = dynamic_cast<Mv_AnalysisParameters_FormView*>(frame->get_page_view(30003));
  ASSERT_NE(parameters, nullptr);
  parameters->tab_ctrl()->SetCurSel(1);
  auto* edit = parameters->advanced_page()->item<QLineEdit>(MV_CTRL_P_D);
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  // With the old value selected, the first typed character replaces it instead of adding to it.
  edit->selectAll();
  // The keys arrive one at a time, and neither Enter nor a change of focus follows, so the field
  // must pass its value on while it is being typed.
  QTest::keyClicks(edit, "2.25");
  ASSERT_DOUBLE_EQ(doc().analysis_parameters.p_d, 2.25);
  // The six series are the pushover layout, with the ULS target last at index 5. The size is
  // asserted first because the next line uses that index.
  ASSERT_EQ(tabs->ld_chart().series.size(), 6u);
  // The legend writes the factor with three decimals, so the typed 2.25 ends the label as 2.250.
  EXPECT_TRUE(tabs->ld_chart().series[5]->label.endsWith(" x 2.250")) << tabs->ld_chart().series[5]->label.toStdString();
}

}  // namespace
