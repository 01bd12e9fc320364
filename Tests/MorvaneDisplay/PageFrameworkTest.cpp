// The page framework under the program's pages: an editable table that stores an edited
// cell through the document's change guard with its column's decimals, and a page whose
// numeric edits are exchanged with project fields within their ranges.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "Tables/MvGridEdit.h"
#include "Tables/MvUGCtrl.h"
#include "Widgets/MvFormView.h"

namespace {

using mv_test::TestDorsellDoc;

// A table of lengths kept with three decimals; the row heading is the row's number.
class LengthSource : public CUGDataSource {
 public:
  LengthSource(TestDorsellDoc& doc, std::vector<double>& lengths) : doc(doc), lengths(lengths) {}
  long GetNumRows() override { return static_cast<long>(lengths.size()); }
  int GetNumCols() override { return 1; }
  int GetCell(int col, long row, CUGCell* cell) override {
    if (row == -1) {
      cell->set_text(col == -1 ? "No" : "Length\n[m]");
      return UG_SUCCESS;
    }
    if (row < 0 || row >= GetNumRows()) return UG_NA;
    if (col == -1) {
      cell->set_number(row + 1, 0);
      return UG_SUCCESS;
    }
    cell->set_number(lengths[row], 3);
    return UG_SUCCESS;
  }
  int SetCell(int col, long row, CUGCell* cell) override {
    if (col != 0 || row < 0 || row >= GetNumRows()) return UG_ERROR;
    return mv_grid_store_edit(doc, 0, *cell, 3, lengths[row]);
  }
  TestDorsellDoc& doc;
  std::vector<double>& lengths;
};

class LengthGrid : public CUGCtrl {
 public:
  explicit LengthGrid(LengthSource& source) : source(source) {}
  void OnSetup() override {
    if (index < 0) index = AddDataSource(&source);
    SetDefDataSource(index);
    SetGridUsingDataSource(index);
  }
  void OnDClicked(int col, long row) override {
    GotoCell(col, row);
    StartEdit();
  }
  LengthSource& source;
  int index = -1;
};

class EditableTable : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.batch = false;
    page.resize(400, 300);
    placeholder->setGeometry(7, 7, 380, 280);
    grid.AttachGrid(&page, placeholder);
    mv_display_test::show_active(page);
    QCoreApplication::processEvents();
  }
  // Double-clicks the cell, types the text into the editor and commits it with Enter.
  void edit_cell(long row, const char* text) {
    const QRect r = grid.visualRect(grid.model()->index(static_cast<int>(row), 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    // The editor of an earlier edit may still wait for its deletion.
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid.viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  TestDorsellDoc doc;
  std::vector<double> lengths{1.5, 2.25};
  LengthSource source{doc, lengths};
  QWidget page;
  QWidget* placeholder = new QWidget(&page);
  LengthGrid grid{source};
};

TEST_F(EditableTable, ShowsNumbersWithTheirDecimalsAndHeadings) {
  EXPECT_EQ(grid.GetNumberRows(), 2);
  EXPECT_EQ(grid.QuickGetText(0, 0).toStdString(), "1.500");
  EXPECT_EQ(grid.QuickGetText(-1, 1).toStdString(), "2");
  EXPECT_EQ(grid.QuickGetText(0, -1).toStdString(), "Length\n[m]");
  // Nothing to show past the rows.
  EXPECT_EQ(grid.QuickGetText(0, 5).toStdString(), "");
  EXPECT_FALSE(placeholder->isVisible());
  EXPECT_EQ(grid.geometry(), QRect(7, 7, 380, 280));
}

TEST_F(EditableTable, AnEditIsReadAsANumberAndKeptWithTheColumnsDecimals) {
  // value * 1000 + 0.5, floored, / 1000.
  struct Case {
    const char* typed;
    double stored;
    const char* shown;
  };
  const Case cases[] = {
      {"2.34567", 2.346, "2.346"}, {"-1.2344", -1.234, "-1.234"}, {"7", 7.0, "7.000"},
      {"-", 0.0, "0.000"},         {"abc", 0.0, "0.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    edit_cell(1, c.typed);
    EXPECT_DOUBLE_EQ(lengths[1], c.stored);
    EXPECT_EQ(grid.QuickGetText(0, 1).toStdString(), c.shown);
  }
  EXPECT_DOUBLE_EQ(lengths[0], 1.5);
}

TEST_F(EditableTable, AnEditTheDocumentRefusesChangesNothing) {
  // A mesh exists and an analysis runs: the guard refuses.
  doc.mesh_result = 1;
  doc.running = true;
  edit_cell(0, "9");
  EXPECT_DOUBLE_EQ(lengths[0], 1.5);
  EXPECT_EQ(grid.QuickGetText(0, 0).toStdString(), "1.500");
  EXPECT_FALSE(doc.messages.empty());
  // Asked and answered No: the mesh stays, the value too.
  doc.running = false;
  doc.answers = {MV_IDNO};
  edit_cell(0, "9");
  EXPECT_DOUBLE_EQ(lengths[0], 1.5);
  EXPECT_EQ(doc.mesh_result, 1);
}

TEST_F(EditableTable, TheRegistrationsOfOneGridAreLimited) {
  std::vector<std::unique_ptr<LengthSource>> more;
  int last = 0;
  for (int i = 0; i < 70; ++i) {
    more.push_back(std::make_unique<LengthSource>(doc, lengths));
    last = grid.AddDataSource(more.back().get());
  }
  EXPECT_EQ(grid.GetDataSourceCount(), UG_MAX_DATA_SOURCES);
  EXPECT_EQ(last, UG_ERROR);
}

// A page with a length (0 to 10) and a count (1 to 5), exchanged in this order.
class FieldsPage : public Mv_FormView {
 public:
  explicit FieldsPage(CDorsellDoc* doc) : Mv_FormView(900, doc) {
    add_number_edit(100);
    add_number_edit(101);
  }
  void DoDataExchange(Mv_DataExchange& dx) override {
    dx.text(100, length, 0.0, 10.0);
    dx.text(101, count, 1, 5);
  }
  double length = 2.5;
  int32_t count = 3;
};

class NumericFields : public ::testing::Test {
 protected:
  void SetUp() override {
    page.resize(300, 100);
    mv_display_test::show_active(page);
    page.UpdateData(false);
  }
  QLineEdit* edit(int id) { return page.item<QLineEdit>(id); }
  void type(int id, const char* keys) {
    edit(id)->setFocus();
    edit(id)->selectAll();
    QTest::keyClicks(edit(id), keys);
  }
  TestDorsellDoc doc;
  FieldsPage page{&doc};
};

TEST_F(NumericFields, TypedValuesAreStoredThroughTheGuardWithinTheirRanges) {
  EXPECT_EQ(edit(100)->text().toStdString(), "2.5");
  type(100, "4.75");
  EXPECT_DOUBLE_EQ(page.length, 4.75);
  EXPECT_GT(doc.snapshots, 0);  // the guard recorded the change
  type(101, "9");
  EXPECT_EQ(page.count, 3);
  EXPECT_TRUE(doc.has_message("Please enter an integer between 1 and 5."));
  // A decimal comma becomes the point at once, the caret stays at the end.
  type(100, "1,5");
  EXPECT_EQ(edit(100)->text().toStdString(), "1.5");
  EXPECT_EQ(edit(100)->cursorPosition(), 3);
  EXPECT_DOUBLE_EQ(page.length, 1.5);
}

TEST_F(NumericFields, ALoneMinusWaitsAndLeavingTheFieldShowsTheStoredValue) {
  type(100, "-");
  EXPECT_DOUBLE_EQ(page.length, 2.5);
  EXPECT_EQ(edit(100)->text().toStdString(), "-");
  edit(101)->setFocus();
  EXPECT_EQ(edit(100)->text().toStdString(), "2.5");
}

TEST_F(NumericFields, AStoreStopsAtTheFirstValueOutsideItsRange) {
  edit(100)->setText("12");
  edit(101)->setText("4");
  EXPECT_FALSE(page.UpdateData(true));
  EXPECT_DOUBLE_EQ(page.length, 2.5);
  EXPECT_EQ(page.count, 3);
  EXPECT_TRUE(doc.has_message("Please enter a number between 0 and 10."));
  // The fields before the refused one are stored.
  edit(100)->setText("6");
  edit(101)->setText("8");
  EXPECT_FALSE(page.UpdateData(true));
  EXPECT_DOUBLE_EQ(page.length, 6.0);
  EXPECT_EQ(page.count, 3);
}

TEST_F(NumericFields, WithResultsAnsweredNoTheKeystrokeIsTakenBack) {
  doc.analysis_types.set_new_project_defaults();
  doc.build_analyses_list();
  doc.answers = {MV_IDNO};
  type(100, "8");
  EXPECT_DOUBLE_EQ(page.length, 2.5);
  EXPECT_EQ(edit(100)->text().toStdString(), "2.5");
}

}  // namespace

// The tab control of a host page shows the page of its selection, and its first page
// while nothing is selected.
TEST(PageTabControl, ShowsTheSelectedPageAndTheFirstWithoutASelection) {
  struct Case {
    const char* name;
    int tabs;
    int selection;  // -1: none made
    int shown;
  };
  const Case cases[] = {
      {"no selection", 0, -1, 0},
      {"first tab", 2, 0, 0},
      {"second tab", 2, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    host.resize(300, 200);
    auto* tabs = new Mv_PageTabCtrl(901, 902, &host);
    tabs->setGeometry(0, 0, 300, 200);
    for (int i = 0; i < c.tabs; ++i) tabs->InsertItem(i, "Tab " + std::to_string(i + 1));
    for (int i = 0; i < 2; ++i) tabs->pages[i] = new Mv_TabPage_FormView(901 + i, nullptr, &host);
    tabs->pages_created = 1;
    if (c.selection >= 0) tabs->SetCurSel(c.selection);
    tabs->select_page();
    ASSERT_EQ(tabs->GetCurSel(), c.selection);
    EXPECT_FALSE(tabs->pages[c.shown]->isHidden());
    EXPECT_TRUE(tabs->pages[1 - c.shown]->isHidden());
  }
}

// A tab relabelled with a longer text (the texts of the language) shows it whole.
TEST(PageTabCtrl, ARelabelledTabShowsItsWholeText) {
  QWidget host;
  host.resize(400, 200);
  auto* tabs = new Mv_PageTabCtrl(901, 902, &host);
  tabs->setGeometry(0, 0, 400, 200);
  tabs->InsertItem(0, "B");
  tabs->InsertItem(1, "A");
  tabs->SetItemText(0, "Building standard");
  tabs->SetItemText(1, "Advanced analysis");
  QTabBar* bar = tabs->tab_bar();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
    EXPECT_LE(bar->tabRect(i).right(), bar->width());
  }
}
