// The pages on which a building is entered, in the main frame of a new project: the
// Walls/Columns, Windows/Doors and Ceilings pages with the topology table, the Ceiling
// load page and the ceiling geometry editor; commands and typed cells as the user gives
// them, the program's questions answered from a queue.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>

#include <deque>
#include <string>
#include <vector>

#include "App/LocalizedStrings.h"
#include "App/MvUndoManager.h"
#include "Dialogs/MvCeilingEditor.h"
#include "Dialogs/MvMaterialDialogs.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvTreeView.h"
#include "FrameSession.h"
#include "LintelWidthCases.h"
#include "Pages/MvCeilingLoadPage.h"
#include "Pages/MvTopologyPages.h"
#include "Platform/MessageBox.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"

namespace {

using mv_display_test::answer_box;
using mv_display_test::answers;
using mv_display_test::asked;

class BuildingPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.open());
    frame = session.frame();
    zk::platform::set_message_box_hook(answer_box);
    answers.clear();
    asked.clear();
  }
  CDorsellDoc& doc() { return session.document(); }
  template <class Page>
  Page* page(int tree_id) {
    EXPECT_EQ(frame->tree()->activate_page(tree_id), tree_id);
    return dynamic_cast<Page*>(frame->get_page_view(tree_id));
  }
  // Types a cell of a page's table as the user ends an edit.
  static bool type(CUGCtrl* grid, int row, int col, const char* text) {
    return grid->model()->setData(grid->model()->index(row, col), text, Qt::EditRole);
  }
  static QString shown(CUGCtrl* grid, int row, int col) { return grid->QuickGetText(col, row); }
  static bool red(CUGCtrl* grid, int row, int col) {
    CUGCell cell;
    return grid->cell_of(col, row, cell) == UG_SUCCESS && cell.has_text_color &&
           cell.text_color == MV_GRID_WARNING_TEXT;
  }
  // The text shown when the pointer rests on a cell.
  static std::string tip(CUGCtrl* grid, int row, int col) {
    return grid->model()->data(grid->model()->index(row, col), Qt::ToolTipRole).toString().toStdString();
  }
  // A new lintel of the project, h high and b wide.
  Mv_Material_Lintel* new_lintel(const char* name, double h, double b) {
    auto* lintel = mv_list_append(doc().lintels, new Mv_Material_Lintel);
    lintel->id = doc().next_material_id++;
    lintel->name = name;
    lintel->h = h;
    lintel->b = b;
    return lintel;
  }
  Mv_Topology_Wall* wall(int i) { return mv_list_at<Mv_Topology_Wall>(doc().walls, i); }
  Mv_Topology_Window* opening(int i) { return mv_list_at<Mv_Topology_Window>(doc().windows, i); }
  Mv_Topology_Ceiling* ceiling(int i) { return mv_list_at<Mv_Topology_Ceiling>(doc().ceilings, i); }

  mv_display_test::FrameSession session;
  CMainFrame* frame = nullptr;
};

TEST_F(BuildingPages, AddCopiesTheSelectedWallsOrMakesANewOne) {
  auto* walls = page<Mv_Walls_FormView>(30011);
  ASSERT_NE(walls, nullptr);
  for (int i = 0; i < 3; ++i) walls->button(1009)->click();
  ASSERT_EQ(doc().walls.GetSize(), 3);
  // Nothing was selected: no question, default walls with the next ids.
  EXPECT_TRUE(asked.empty());
  EXPECT_DOUBLE_EQ(wall(0)->length, 1.0);
  EXPECT_DOUBLE_EQ(wall(0)->height, 2.0);
  EXPECT_EQ(wall(1)->id, wall(0)->id + 1);
  EXPECT_FALSE(walls->button(1011)->isEnabled());
  ASSERT_TRUE(type(walls->grid(), 0, 0, "5"));
  wall(0)->selected = wall(2)->selected = 1;
  walls->grid()->update_buttons();
  EXPECT_TRUE(walls->button(1011)->isEnabled());
  EXPECT_TRUE(walls->button(1013)->isEnabled());

  struct Case {
    const char* name;
    int answer;
    int walls;
    bool sources_selected;
  };
  const Case cases[] = {
      {"cancel changes nothing", zk::platform::id_cancel, 3, true},
      {"no adds one new wall", zk::platform::id_no, 4, true},
      {"yes copies both", zk::platform::id_yes, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int next = doc().next_object_id;
    asked.clear();
    answers = {c.answer};
    walls->OnAdd();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "2 wall(s) are selected, do you want to copy them?");
    EXPECT_EQ(doc().walls.GetSize(), c.walls);
    EXPECT_EQ(wall(0)->selected != 0, c.sources_selected);
    if (c.walls == 6) {
      EXPECT_DOUBLE_EQ(wall(4)->length, 5.0);
      EXPECT_EQ(wall(4)->id, next);
      EXPECT_EQ(wall(5)->id, next + 1);
      EXPECT_EQ(wall(4)->selected, 0);
    }
  }
}

TEST_F(BuildingPages, ChangeOrientationTurnsTheSelectedWalls) {
  auto* walls = page<Mv_Walls_FormView>(30011);
  struct Case {
    double length, thickness, rotation;
    double turned_rotation;
  };
  const Case cases[] = {{5.0, 0.3, 300.0, 30.0}, {4.0, 0.25, 270.0, 0.0}, {2.0, 0.2, 10.0, 100.0}};
  for (int i = 0; i < 4; ++i) walls->OnAdd();
  for (int i = 0; i < 3; ++i) {
    Mv_Topology_Wall* w = wall(i);
    w->length = cases[i].length, w->thickness = cases[i].thickness, w->rotation = cases[i].rotation;
    w->selected = 1;
  }
  // The fourth is not selected and stays as it is.
  walls->OnChangeOrientation();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(wall(i)->length, cases[i].thickness);
    EXPECT_DOUBLE_EQ(wall(i)->thickness, cases[i].length);
    EXPECT_DOUBLE_EQ(wall(i)->rotation, cases[i].turned_rotation);
    EXPECT_EQ(wall(i)->selected, 1);
  }
  EXPECT_DOUBLE_EQ(wall(3)->rotation, 0.0);
}

// The inputs of a user into a wall's length and width: a text that is no number is
// refused with the message (after the editor has closed) and the wall keeps its value; a
// decimal comma is the point; values outside (0, 1000) m are stored as typed and red.
TEST_F(BuildingPages, WallDimensionCellsTakeNumbersOnly) {
  auto* walls = page<Mv_Walls_FormView>(30011);
  walls->OnAdd();
  CUGCtrl* grid = walls->grid();
  wall(0)->length = 4.0;
  wall(0)->thickness = 0.3;
  struct Case {
    const char* typed;
    bool refused;
    double stored;
    bool red;
  };
  const Case cases[] = {{"abc", true, 0.0, false}, {"2,5", false, 2.5, false}, {"-3", false, -3.0, true},
                        {"", false, 0.0, true},     {"1e3", false, 1000.0, true}, {"0", false, 0.0, true},
                        {"0,25", false, 0.25, false}};
  for (int col : {0, 1}) {
    double* field = col == 0 ? &wall(0)->length : &wall(0)->thickness;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(col) + " \"" + c.typed + "\"");
      const double before = *field;
      asked.clear();
      EXPECT_EQ(type(grid, 0, col, c.typed), !c.refused);
      QCoreApplication::processEvents();
      if (c.refused) {
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], MV_GRID_NOT_A_NUMBER);
        EXPECT_EQ(*field, before);
      } else {
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(*field, c.stored);
        EXPECT_EQ(red(grid, 0, col), c.red);
      }
    }
  }
  // The height beside them was never touched.
  EXPECT_DOUBLE_EQ(wall(0)->height, 2.0);
}

TEST_F(BuildingPages, TypedWallAndWindowCellsAreRoundedAndOutOfBoundValuesShownRed) {
  auto* walls = page<Mv_Walls_FormView>(30011);
  walls->OnAdd();
  CUGCtrl* grid = walls->grid();
  ASSERT_EQ(grid->GetNumberRows(), 1);
  EXPECT_EQ(shown(grid, -1, 0).toStdString(), "Length \n[m]");
  EXPECT_EQ(shown(grid, -1, 7).toStdString(), "In plane eccentricity\n[m]");
  EXPECT_EQ(shown(grid, -1, -1).toStdString(), "All\n#");
  ASSERT_TRUE(type(grid, 0, 0, "4.123456"));
  EXPECT_DOUBLE_EQ(wall(0)->length, 4.1235);
  ASSERT_TRUE(type(grid, 0, 6, "-"));
  EXPECT_DOUBLE_EQ(wall(0)->rotation, 0.0);
  EXPECT_FALSE(red(grid, 0, 0));
  // A wall of no length is kept as typed and marked.
  ASSERT_TRUE(type(grid, 0, 0, "0"));
  EXPECT_DOUBLE_EQ(wall(0)->length, 0.0);
  EXPECT_TRUE(red(grid, 0, 0));
  EXPECT_TRUE(red(grid, 0, 1));  // a new wall has no thickness yet

  auto* windows = page<Mv_Windows_FormView>(30012);
  windows->OnAdd();
  CUGCtrl* table = windows->grid();
  ASSERT_TRUE(type(table, 0, 2, "3"));
  ASSERT_TRUE(type(table, 0, 7, "0.9"));
  ASSERT_TRUE(type(table, 0, 8, "1.5"));
  // A new parapet height keeps the top of the opening, and the status bar says so.
  std::vector<std::string> status;
  mv_input_page_links().show_status = [&status](const std::string& text) { status.push_back(text); };
  ASSERT_TRUE(type(table, 0, 7, "1.2"));
  EXPECT_DOUBLE_EQ(opening(0)->parapet_height, 1.2);
  EXPECT_DOUBLE_EQ(opening(0)->opening_height, 1.2);
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0], "Window/door height: 1.5 -> 1.2, so that the top of the opening stays where it was");
  // The same parapet again changes nothing and says nothing.
  ASSERT_TRUE(type(table, 0, 7, "1.2"));
  EXPECT_EQ(status.size(), 1u);
  mv_input_page_links().show_status = nullptr;
  EXPECT_FALSE(red(table, 0, 2));
  ASSERT_TRUE(type(table, 0, 7, "3.0"));
  EXPECT_DOUBLE_EQ(opening(0)->opening_height, 0.0);
  // Parapet and opening higher than the window: all three are marked.
  ASSERT_TRUE(type(table, 0, 8, "0.5"));
  for (int col : {2, 7, 8}) EXPECT_TRUE(red(table, 0, col)) << col;
  // The corner selects all, then none.
  table->OnCB_LClicked(UG_BUTTON_DOWN);
  EXPECT_EQ(opening(0)->selected, 1);
  EXPECT_EQ(shown(table, -1, -1).toStdString(), "None\n#");
  EXPECT_TRUE(windows->button(1034)->isEnabled());
  table->OnCB_LClicked(UG_BUTTON_DOWN);
  EXPECT_EQ(opening(0)->selected, 0);
  // Every stored edit took its undo snapshot through the change guard.
  EXPECT_TRUE(doc().modified);
}

// A lintel higher than the room its window leaves above the opening is marked where the
// opening is entered, before the derivation refuses it.
TEST_F(BuildingPages, ALintelThatDoesNotFitAboveItsOpeningIsShownRed) {
  auto* windows = page<Mv_Windows_FormView>(30012);
  windows->OnAdd();
  CUGCtrl* table = windows->grid();
  opening(0)->lintel_material_id = new_lintel("Lintel 36/25", 0.25, opening(0)->thickness)->id;
  const struct {
    const char* height;
    const char* parapet;
    const char* opening;
    bool red;
  } cases[] = {{"3", "0.9", "1.5", false}, {"3", "0.9", "1.85", false}, {"3", "0.9", "1.86", true},
               {"2.8", "0.9", "1.5", false}, {"2.8", "1.2", "1.5", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.height) + " " + c.parapet + " " + c.opening);
    ASSERT_TRUE(type(table, 0, 8, "0"));
    ASSERT_TRUE(type(table, 0, 2, c.height));
    ASSERT_TRUE(type(table, 0, 7, c.parapet));
    ASSERT_TRUE(type(table, 0, 8, c.opening));
    ASSERT_DOUBLE_EQ(opening(0)->parapet_height, std::stod(c.parapet));
    ASSERT_DOUBLE_EQ(opening(0)->opening_height, std::stod(c.opening));
    EXPECT_EQ(red(table, 0, 10), c.red);
    EXPECT_EQ(tip(table, 0, 10).empty(), !c.red) << tip(table, 0, 10);
    EXPECT_FALSE(red(table, 0, 2));
  }
  // The last: 2.8 m less 1.2 m and 1.5 m.
  EXPECT_EQ(tip(table, 0, 10),
            "Lintel \"Lintel 36/25\" is 0.25 m high, but 0.1 m are left above the opening (its Height less the "
            "parapet and the opening): the lintel would reach into the ceiling, and no mesh is derived. Choose a "
            "lintel at most 0.1 m high, or lower the opening or the parapet.");
}

// A lintel that is not as wide as the wall is thick at its opening is marked where it is
// chosen, by the rule the mesh warns of it with; the tool tip gives the rule, the lintel's
// width and the wall's thickness.
TEST_F(BuildingPages, ALintelNotAsWideAsItsWallIsShownRedWithTheRule) {
  auto* windows = page<Mv_Windows_FormView>(30012);
  windows->OnAdd();
  CUGCtrl* table = windows->grid();
  Mv_Material_Lintel* lintel = new_lintel("RC lintel", 0.2, 0.3);
  opening(0)->height = 3.0;
  opening(0)->parapet_height = 0.9;
  opening(0)->opening_height = 1.5;
  EXPECT_EQ(tip(table, 0, 10), "");
  opening(0)->lintel_material_id = lintel->id;
  for (const mv_test::LintelWidthCase& c : mv_test::kLintelWidthCases) {
    SCOPED_TRACE(std::to_string(c.b) + " in " + std::to_string(c.thickness));
    lintel->b = c.b;
    ASSERT_TRUE(type(table, 0, 1, std::to_string(c.thickness).c_str()));
    ASSERT_DOUBLE_EQ(opening(0)->thickness, c.thickness);
    EXPECT_EQ(red(table, 0, 10), c.warned);
    EXPECT_EQ(tip(table, 0, 10).empty(), !c.warned) << tip(table, 0, 10);
    EXPECT_FALSE(red(table, 0, 1));
  }
  lintel->b = 0.25;
  ASSERT_TRUE(type(table, 0, 1, "0.36"));
  EXPECT_EQ(tip(table, 0, 10),
            "Lintel \"RC lintel\" is 0.25 m wide, but the wall is 0.36 m thick at this opening (its Width): a lintel "
            "is as wide as its wall is thick, to within 0.1 m, or the mesh warns of it and takes the lintel with its "
            "own width. Give the lintel a width b of 0.36 m, or pick a lintel of that width.");
  // Too high as well: both rules, one a line.
  lintel->h = 0.7;
  EXPECT_EQ(tip(table, 0, 10).rfind("Lintel \"RC lintel\" is 0.7 m high, but 0.6 m are left above the opening", 0),
            0u);
  EXPECT_NE(tip(table, 0, 10).find(".\nLintel \"RC lintel\" is 0.25 m wide"), std::string::npos);
}

// A window that lies on a wall of its storey, or that a wall lies in, is marked where its
// position is entered: an opening goes between two walls that end at its sides.
TEST_F(BuildingPages, AWindowOnAWallOfItsStoreyIsShownRed) {
  page<Mv_Walls_FormView>(30011)->OnAdd();
  wall(0)->length = 6.0;
  wall(0)->thickness = 0.36;
  wall(0)->height = 2.8;
  wall(0)->xg = 3.0;
  wall(0)->yg = 0.0;
  wall(0)->z0 = 0.0;
  wall(0)->rotation = 0.0;
  auto* windows = page<Mv_Windows_FormView>(30012);
  windows->OnAdd();
  CUGCtrl* table = windows->grid();
  const struct {
    double length, xg, yg, z0;
    bool red;
  } cases[] = {
      {1.2, 3.0, 0.0, 0.0, true},    // in the middle of the full-length wall
      {1.2, 5.9, 0.1, 0.0, true},    // its centre still inside the wall
      {8.0, 3.0, 0.0, 0.0, true},    // the wall's centre inside the window
      {1.2, 3.0, 0.0, 2.8, false},   // the storey above
      {1.2, 6.8, 0.0, 0.0, false},   // beyond the wall's end
      {1.2, 3.0, 0.5, 0.0, false},   // beside the wall in plan
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " at " + std::to_string(c.xg) + ", " + std::to_string(c.yg) + ", " +
                 std::to_string(c.z0));
    opening(0)->length = c.length;
    opening(0)->thickness = 0.36;
    opening(0)->xg = c.xg;
    opening(0)->yg = c.yg;
    opening(0)->z0 = c.z0;
    EXPECT_EQ(red(table, 0, 3), c.red);
    EXPECT_EQ(red(table, 0, 4), c.red);
    EXPECT_FALSE(red(table, 0, 0));
  }
}

// Letters typed on the window table's lintel list search its entries; landing on
// "Import Lintel..." opens no dialog and changes nothing. Chosen from the list, it opens
// the lintel dialog.
TEST_F(BuildingPages, LettersTypedOnTheLintelListOpenNoDialog) {
  auto* windows = page<Mv_Windows_FormView>(30012);
  windows->OnAdd();
  const int lintel = opening(0)->lintel_material_id;
  int dialogs = 0;
  const auto program_dialog = mv_input_page_links().material_dialog;
  mv_input_page_links().material_dialog = [&dialogs](int, QWidget*) {
    ++dialogs;
    return std::unique_ptr<Mv_MaterialDialog>();
  };
  CUGCtrl* table = windows->grid();
  const QModelIndex cell = table->model()->index(0, 10);
  table->setCurrentIndex(cell);
  table->edit(cell);
  auto* list = table->findChild<QComboBox*>("mv_topology_drop_list");
  ASSERT_NE(list, nullptr);
  QTest::keyClick(list, Qt::Key_I);
  EXPECT_EQ(list->currentText().toStdString(), "Import Lintel...");
  EXPECT_EQ(dialogs, 0);
  // The editor closes as the user leaves the cell: still nothing.
  QTest::keyClick(list, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(opening(0)->lintel_material_id, lintel);

  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(table->findChild<QComboBox*>("mv_topology_drop_list"), nullptr);
  table->edit(cell);
  list = table->findChild<QComboBox*>("mv_topology_drop_list");
  ASSERT_NE(list, nullptr);
  const int entry = list->findText("Import Lintel...");
  ASSERT_GE(entry, 0);
  list->setCurrentIndex(entry);
  Q_EMIT list->activated(entry);
  QApplication::processEvents();
  EXPECT_EQ(dialogs, 1);
  mv_input_page_links().material_dialog = program_dialog;
}

// A click on a row heading selects that row; a Shift click selects the rows from it to
// the clicked one.
TEST_F(BuildingPages, AShiftClickOnARowHeadingExtendsTheSelection) {
  auto* walls = page<Mv_Walls_FormView>(30011);
  for (int i = 0; i < 5; ++i) walls->OnAdd();
  ASSERT_EQ(doc().walls.GetSize(), 5);
  QHeaderView* headings = walls->grid()->verticalHeader();
  auto click = [&](int row, Qt::KeyboardModifiers keys) {
    const QPoint at(headings->width() / 2, headings->sectionViewportPosition(row) + headings->sectionSize(row) / 2);
    QTest::mouseClick(headings->viewport(), Qt::LeftButton, keys, at);
  };
  click(1, Qt::NoModifier);
  click(3, Qt::ShiftModifier);
  std::vector<int> selected;
  for (int i = 0; i < 5; ++i) selected.push_back(wall(i)->selected);
  EXPECT_EQ(selected, (std::vector<int>{0, 1, 1, 1, 0}));
  // Without Shift a click toggles its row only.
  click(4, Qt::NoModifier);
  click(2, Qt::NoModifier);
  selected.clear();
  for (int i = 0; i < 5; ++i) selected.push_back(wall(i)->selected);
  EXPECT_EQ(selected, (std::vector<int>{0, 1, 0, 1, 1}));
}

// A table wider than its page scrolls: no column is squeezed below its texts, not those
// under a short heading ("Xg", "Yg", "Z0") whose longest word would let it be narrow.
TEST_F(BuildingPages, ATableWiderThanItsPageCutsNoCellText) {
  auto* walls = page<Mv_Walls_FormView>(30011);
  walls->OnAdd();
  wall(0)->xg = 10.125, wall(0)->yg = 12.5, wall(0)->z0 = 5.4;
  auto* windows = page<Mv_Windows_FormView>(30012);
  for (int i = 0; i < 3; ++i) windows->OnAdd();
  opening(0)->xg = 10.125, opening(1)->yg = 12.75, opening(2)->z0 = 5.4;
  struct Case {
    const char* name;
    Mv_Topology_FormView* page;
    int width;
  };
  const Case cases[] = {{"walls, narrow", walls, 600}, {"windows, narrow", windows, 600},
                        {"windows, wide", windows, 1600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.page->resize(c.width, 300);
    c.page->OnSize(0, c.width, 300);
    CUGCtrl* grid = c.page->grid();
    const QFontMetrics metrics(grid->font());
    for (int col = 0; col < grid->GetNumberCols(); ++col)
      for (long row = 0; row < grid->GetNumberRows(); ++row) {
        const QString text = grid->QuickGetText(col, row);
        EXPECT_LE(metrics.horizontalAdvance(text) + 8, grid->columnWidth(col))
            << "column " << col << " row " << row << ": " << text.toStdString();
      }
  }
  // The wide page leaves no room unused.
  CUGCtrl* grid = windows->grid();
  int total = 0;
  for (int col = 0; col < grid->GetNumberCols(); ++col) total += grid->columnWidth(col);
  EXPECT_GE(total, 1600 - 141 - grid->GetSH_Width() - 2 * grid->frameWidth());
}

TEST_F(BuildingPages, RemoveAsksWithTenIdsAtMost) {
  auto* windows = page<Mv_Windows_FormView>(30012);
  for (int i = 0; i < 12; ++i) windows->OnAdd();
  for (int i = 0; i < 11; ++i) opening(i)->selected = 1;
  std::string ids;
  for (int i = 0; i < 10; ++i) ids += std::to_string(opening(i)->id) + ", ";
  answers = {zk::platform::id_no};
  windows->OnRemove();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Do you really want to delete selected items? Selected: " + ids + ",... ");
  EXPECT_EQ(doc().windows.GetSize(), 12);
  windows->OnRemove();
  ASSERT_EQ(doc().windows.GetSize(), 1);
  EXPECT_EQ(opening(0)->selected, 0);
  // Nothing selected: nothing asked.
  asked.clear();
  windows->OnRemove();
  EXPECT_TRUE(asked.empty());
}

// Walls 2.7 m high under a slab at 2.7 m: the copy goes one storey up, to 5.4 m, whatever
// the floor height and the slab's thickness; the copied walls then carry it.
TEST_F(BuildingPages, ACopiedCeilingGoesOneStoreyUp) {
  auto* ceilings = page<Mv_Ceilings_FormView>(30013);
  ASSERT_NE(ceilings, nullptr);
  ceilings->OnAdd();
  ASSERT_EQ(doc().ceilings.GetSize(), 1);
  Mv_Topology_Ceiling* ground = ceiling(0);
  ground->level = 2.7;
  ground->height = 0.1;
  auto* w = mv_list_append(doc().walls, new Mv_Topology_Wall);
  w->id = doc().next_object_id++;
  w->length = 2.0;
  w->thickness = 0.3;
  w->height = 2.7;
  ASSERT_DOUBLE_EQ(doc().storey_height, 2.7);
  ground->selected = 1;
  ceilings->OnAdd();
  ASSERT_EQ(doc().ceilings.GetSize(), 2);
  EXPECT_DOUBLE_EQ(ceiling(1)->level, 5.4);
  // Nothing selected and no wall up to the new top: the floor height and the thickness.
  ceilings->OnAdd();
  ASSERT_EQ(doc().ceilings.GetSize(), 3);
  EXPECT_DOUBLE_EQ(ceiling(2)->level, 5.4 + 2.7 + 0.1);
}

// Storeys of 2.7 m walls over 0.2 m slabs, the upper walls standing on the slab (from
// 2.9 m) or at its level (from 2.7 m): the copy of the top slab goes one storey up, the
// slabs' distance, and the walls copied a storey up then carry it; the copy of the lowest
// slab goes to the top of the walls that stand on it.
TEST_F(BuildingPages, ACopiedTopCeilingKeepsTheDistanceOfTheStoreysBelow) {
  auto* ceilings = page<Mv_Ceilings_FormView>(30013);
  ASSERT_NE(ceilings, nullptr);
  struct Case {
    const char* name;
    std::vector<double> slabs;
    double upper_walls_base;
    int copied;
    double expected;
  };
  const Case cases[] = {{"walls on the slab", {2.7, 5.6}, 2.9, 1, 8.5},
                        {"walls at the slab's level", {2.7, 5.4}, 2.7, 1, 8.1},
                        {"the lowest slab, walls on it", {2.7}, 2.9, 0, 5.6},
                        {"the lowest slab, walls at its level", {2.7}, 2.7, 0, 5.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc().ceilings.RemoveAll();
    doc().walls.RemoveAll();
    for (double level : c.slabs) {
      ceilings->OnAdd();
      Mv_Topology_Ceiling* slab = ceiling(doc().ceilings.GetSize() - 1);
      slab->level = level;
      slab->height = 0.2;
    }
    for (double base : {0.0, c.upper_walls_base}) {
      auto* w = mv_list_append(doc().walls, new Mv_Topology_Wall);
      w->id = doc().next_object_id++;
      w->length = 4.0, w->thickness = 0.3, w->height = 2.7, w->z0 = base;
    }
    ceiling(c.copied)->selected = 1;
    ceilings->OnAdd();
    ASSERT_EQ(doc().ceilings.GetSize(), static_cast<int>(c.slabs.size()) + 1);
    EXPECT_NEAR(ceiling(doc().ceilings.GetSize() - 1)->level, c.expected, 1e-9);
  }
}

TEST_F(BuildingPages, CeilingsAreAddedFloorByFloorWithTheirLoads) {
  auto* ceilings = page<Mv_Ceilings_FormView>(30013);
  ASSERT_NE(ceilings, nullptr);
  const int object_id = doc().next_object_id, load_id = doc().next_ceiling_load_id, floor = doc().next_ceiling_number;
  ceilings->OnAdd();
  ASSERT_EQ(doc().ceilings.GetSize(), 1);
  const Mv_Topology_Ceiling* first = ceiling(0);
  EXPECT_EQ(std::string(first->name.GetString()), "Floor " + std::to_string(floor));
  EXPECT_EQ(first->id, object_id);
  EXPECT_DOUBLE_EQ(first->level, 0.0);
  EXPECT_DOUBLE_EQ(first->height, 0.15);
  EXPECT_DOUBLE_EQ(first->area, 4.0);  // 2 m x 2 m about the origin
  EXPECT_EQ(first->points.GetSize(), 4);
  EXPECT_EQ(doc().next_object_id, object_id + 1);
  EXPECT_EQ(doc().next_ceiling_number, floor + 1);
  ASSERT_EQ(doc().ceiling_loads.GetSize(), 1);
  const auto* load = mv_list_at<Mv_CeilingLoad>(doc().ceiling_loads, 0);
  EXPECT_EQ(load->id, load_id);
  EXPECT_EQ(load->ceiling_id, first->id);
  EXPECT_EQ(first->ceiling_load_id, load->id);

  // Nothing selected: the highest is copied one floor up.
  ceilings->OnAdd();
  ASSERT_EQ(doc().ceilings.GetSize(), 2);
  EXPECT_DOUBLE_EQ(ceiling(1)->level, doc().storey_height + 0.15);
  EXPECT_EQ(doc().ceiling_loads.GetSize(), 2);

  // A level that collides with the other ceiling is refused.
  CUGCtrl* grid = ceilings->grid();
  asked.clear();
  EXPECT_FALSE(type(grid, 0, 5, std::to_string(ceiling(1)->level - 0.05).c_str()));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Warning: Collision of two ceilings");
  EXPECT_DOUBLE_EQ(ceiling(0)->level, 0.0);
  // A level above the other one moves the ceiling up the list; ids stay with positions.
  const int id0 = ceiling(0)->id, id1 = ceiling(1)->id;
  ASSERT_TRUE(type(grid, 0, 5, "9"));
  EXPECT_DOUBLE_EQ(ceiling(1)->level, 9.0);
  EXPECT_EQ(ceiling(0)->id, id0);
  EXPECT_EQ(ceiling(1)->id, id1);
  EXPECT_EQ(mv_list_at<Mv_CeilingLoad>(doc().ceiling_loads, 1)->ceiling_id, id1);
  // The point counts are no edit.
  EXPECT_FALSE(type(grid, 0, 3, "7"));

  // Remove takes the load along.
  ceiling(0)->selected = 1;
  ceilings->OnRemove();
  EXPECT_EQ(doc().ceilings.GetSize(), 1);
  EXPECT_EQ(doc().ceiling_loads.GetSize(), 1);
  EXPECT_DOUBLE_EQ(ceiling(0)->level, 9.0);
}

TEST_F(BuildingPages, CeilingLoadsAreTypedToThreeDecimals) {
  page<Mv_Ceilings_FormView>(30013)->OnAdd();
  auto* loads = page<Mv_CeilingsLoad_FormView>(30016);
  ASSERT_NE(loads, nullptr);
  CUGCtrl* grid = loads->grid();
  ASSERT_EQ(grid->GetNumberRows(), 1);
  EXPECT_EQ(grid->GetNumberCols(), 14);
  EXPECT_EQ(shown(grid, -1, 1).toStdString(), "Dead load\n[kN/m2]");
  const auto* load = mv_list_at<Mv_CeilingLoad>(doc().ceiling_loads, 0);
  struct Case {
    const char* typed;
    double stored;
  };
  const Case cases[] = {{"1.23456", 1.235}, {"0.0005", 0.001}, {"-1.2345", -1.234}, {"", 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(type(grid, 0, 1, c.typed));
    EXPECT_DOUBLE_EQ(load->dead_load, c.stored);
  }
  ASSERT_TRUE(type(grid, 0, 13, "0.7"));
  EXPECT_DOUBLE_EQ(load->psi_0s, 0.7);
  // The floor's name is not edited here.
  const std::string name = ceiling(0)->name.GetString();
  EXPECT_FALSE(type(grid, 0, 0, "Attic"));
  EXPECT_EQ(std::string(ceiling(0)->name.GetString()), name);
  // The row heading selects the ceiling.
  grid->OnSH_LClicked(-1, 0, UG_BUTTON_UP);
  EXPECT_EQ(ceiling(0)->selected, 1);
  EXPECT_EQ(doc().selected_topology_id, ceiling(0)->id);
}

// A load whose ceiling id is stale (as in the bundled example) is shown as the load of the
// ceiling that names it, the one whose slab carries it in the mesh; a load that no ceiling
// names stays an empty row.
TEST_F(BuildingPages, ALoadWithAStaleCeilingIdIsShownWithTheCeilingThatNamesIt) {
  page<Mv_Ceilings_FormView>(30013)->OnAdd();
  auto* load = mv_list_at<Mv_CeilingLoad>(doc().ceiling_loads, 0);
  load->ceiling_id = 9999;
  load->dead_load = 3.75;
  CUGCtrl* grid = page<Mv_CeilingsLoad_FormView>(30016)->grid();
  ASSERT_EQ(grid->GetNumberRows(), 1);
  EXPECT_EQ(shown(grid, 0, 0).toStdString(), ceiling(0)->name.GetString());
  EXPECT_EQ(shown(grid, 0, 1).toStdString(), "3.750");
  ceiling(0)->ceiling_load_id = load->id + 1;
  grid->RedrawAll();
  EXPECT_EQ(shown(grid, 0, 1).toStdString(), "");
}

// The wall table's "Import Unreinf Masonry..." entry opens the masonry dialog; a
// cancelled dialog, or one whose values do not validate (a new project holds no brick),
// adds no material and keeps the wall's.
TEST_F(BuildingPages, TheImportEntryOfTheMaterialColumnOpensTheMasonryDialog) {
  auto* walls = page<Mv_Walls_FormView>(30011);
  walls->OnAdd();
  CUGCtrl* grid = walls->grid();
  const int32_t before = wall(0)->material_id;
  const int masonries = doc().plain_masonry.GetSize();
  const std::string import = ::load_localized_string(30697);
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    std::string title;
    bool stayed_open = false;
    QTimer::singleShot(0, [&, ok] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      title = dialog->windowTitle().toStdString();
      if (ok) {
        dialog->accept();
        stayed_open = dialog->isVisible();
      }
      dialog->reject();
    });
    ASSERT_TRUE(type(grid, 0, 9, import.c_str()));
    EXPECT_FALSE(title.empty()) << "no dialog";
    EXPECT_EQ(stayed_open, ok);
    EXPECT_EQ(wall(0)->material_id, before);
    EXPECT_EQ(doc().plain_masonry.GetSize(), masonries);
  }
}

class CeilingEditor : public BuildingPages {
 protected:
  Mv_Ceilings_Points_Dialog& open(Mv_Topology_Ceiling& c) {
    dialog = std::make_unique<Mv_Ceilings_Points_Dialog>(doc(), c, MV_TOPOLOGY_CEILINGS, doc().walls);
    return *dialog;
  }
  static Mv_Topology_Ceiling polygon(std::initializer_list<std::pair<double, double>> corners) {
    Mv_Topology_Ceiling c(2.7, 0.2);
    std::vector<Mv_Point2D> points;
    for (const auto& [x, y] : corners) points.emplace_back(x, y);
    for (std::size_t i = 0; i < points.size(); ++i) c.add_line_between(points[i], points[(i + 1) % points.size()]);
    return c;
  }
  std::unique_ptr<Mv_Ceilings_Points_Dialog> dialog;
};

TEST_F(CeilingEditor, NewPointsTakeTheNextIdsAndAreMarkedUntilLinesEndAtThem) {
  Mv_Topology_Ceiling empty(0.0, 0.15);
  Mv_Ceilings_Points_Dialog& d = open(empty);
  EXPECT_EQ(d.windowTitle().toStdString(), "Ceiling geometry");
  EXPECT_EQ(d.points_table->QuickGetText(-1, -1).toStdString(), "None");
  d.add_point();
  d.add_point();
  ASSERT_EQ(empty.points.GetSize(), 2);
  EXPECT_EQ(empty.point_at(0)->id, 0);
  EXPECT_EQ(empty.point_at(1)->id, 1);
  EXPECT_NE(empty.point_at(0)->marked, 0);
  EXPECT_NE(empty.point_at(1)->marked, 0);
  EXPECT_TRUE(d.correct_button->isEnabled());
  // Typed coordinates, "-" as 0; then a line between the two.
  ASSERT_TRUE(type(d.points_table, 1, 0, "3.5"));
  ASSERT_TRUE(type(d.points_table, 1, 1, "-"));
  EXPECT_DOUBLE_EQ(empty.point_at(1)->x, 3.5);
  EXPECT_DOUBLE_EQ(empty.point_at(1)->y, 0.0);
  d.add_line();
  ASSERT_EQ(empty.lines.GetSize(), 1);
  // Every pair is joined now.
  asked.clear();
  d.add_line();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Warning: All possible lines had been inserted.\n");
  // Moving a point moves the end of its line.
  ASSERT_TRUE(type(d.points_table, 1, 1, "2"));
  EXPECT_DOUBLE_EQ(empty.line_at(0)->end.y, 2.0);
}

TEST_F(CeilingEditor, LineEndsAreTypedAsPointIds) {
  Mv_Topology_Ceiling square = polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  Mv_Ceilings_Points_Dialog& d = open(square);
  const Mv_Line2D& first = *square.line_at(0);
  const int from = first.start.id, to = first.end.id;
  // The id of the other end turns the line round.
  ASSERT_TRUE(type(d.lines_table, 0, 0, std::to_string(to).c_str()));
  EXPECT_EQ(square.line_at(0)->start.id, to);
  EXPECT_EQ(square.line_at(0)->end.id, from);
  // A point that does not exist is named and the line keeps its end.
  asked.clear();
  EXPECT_FALSE(type(d.lines_table, 0, 1, "42"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Point doesn't exist42");
  EXPECT_EQ(square.line_at(0)->end.id, from);
}

TEST_F(CeilingEditor, OkAcceptsOnlyAClosedPolygonThatDoesNotCrossItself) {
  struct Case {
    const char* name;
    Mv_Topology_Ceiling ceiling;
    bool remove_a_line;
    bool accepted;
  };
  Case cases[] = {
      {"a closed rectangle", polygon({{0, 0}, {6, 0}, {6, 4}, {0, 4}}), false, true},
      {"an open outline", polygon({{0, 0}, {6, 0}, {6, 4}, {0, 4}}), true, false},
      {"a polygon that crosses itself", polygon({{0, 0}, {6, 4}, {6, 0}, {0, 4}}), false, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.remove_a_line) c.ceiling.lines.RemoveAtC(3);
    Mv_Ceilings_Points_Dialog& d = open(c.ceiling);
    asked.clear();
    d.on_ok();
    EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(asked.empty());
      EXPECT_DOUBLE_EQ(c.ceiling.area, 24.0);
    } else {
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(asked.back(), "Warning: Selected lines are invalid.\n");
    }
  }
}

TEST_F(CeilingEditor, TheToleranceIsNormalisedAndStoredThroughTheChangeGuard) {
  Mv_Topology_Ceiling square = polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  Mv_Ceilings_Points_Dialog& d = open(square);
  struct Case {
    const char* typed;
    const char* shown;
    double stored;
  };
  const Case cases[] = {{"0,05", "0.05", 0.05}, {"", "0", 0.0}, {"0.02", "0.02", 0.02}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    d.tolerance_edit->setText(c.typed);
    d.on_tolerance_edited();
    EXPECT_EQ(d.tolerance_edit->text().toStdString(), c.shown);
    EXPECT_DOUBLE_EQ(square.conflict_tolerance, c.stored);
  }
  // With a mesh the guard asks first; No keeps the tolerance.
  doc().mesh_result = 1;
  asked.clear();
  answers = {zk::platform::id_no};
  d.tolerance_edit->setText("0.3");
  d.on_tolerance_edited();
  doc().mesh_result = 0;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_DOUBLE_EQ(square.conflict_tolerance, 0.02);
  EXPECT_EQ(d.tolerance_edit->text().toStdString(), "0.02");

  // Entering the field normalises its text; leaving it with a lone "-" shows the stored
  // tolerance again, and leaving it with another text keeps that text.
  QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
  d.tolerance_edit->setText("0,5");
  QCoreApplication::sendEvent(d.tolerance_edit, &in);
  EXPECT_EQ(d.tolerance_edit->text().toStdString(), "0.5");
  d.tolerance_edit->setText("-");
  d.on_tolerance_edited();
  EXPECT_DOUBLE_EQ(square.conflict_tolerance, 0.02) << "a lone minus waits for the digits";
  QCoreApplication::sendEvent(d.tolerance_edit, &out);
  EXPECT_EQ(d.tolerance_edit->text().toStdString(), "0.02");
  d.tolerance_edit->setText("-0.1");
  QCoreApplication::sendEvent(d.tolerance_edit, &out);
  EXPECT_EQ(d.tolerance_edit->text().toStdString(), "-0.1");
}

}  // namespace
