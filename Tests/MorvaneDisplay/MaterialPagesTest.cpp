// The material pages over the program's own frame and the bundled example (offscreen):
// the material table's selection and the page buttons it sets, a masonry made from a
// catalogue brick with its design values, a concrete of another class, the refusals of
// bad entries, the removal of materials in use, and the bar table of a lintel. The
// modal dialogs are driven from the event queue as a user's keys reach them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "App/LocalizedStrings.h"
#include "App/MvUndoManager.h"
#include "Dialogs/MvMaterialDialogs.h"
#include "Dialogs/MvReinforcementGrid.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvTreeView.h"
#include "MaterialPagesProgram.h"
#include "Pages/MvMaterialPages.h"
#include "Platform/MessageBox.h"
#include "Project/MvDorsellDoc.h"
#include "Widgets/MvSmallControls.h"

namespace fs = std::filesystem;
using mv_material_test::program_document;

namespace {

const fs::path kExample = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";

double round3(double x) { return std::floor(1000.0 * x + 0.5) / 1000.0; }

struct Box {
  std::string text, caption;
};
std::vector<Box> boxes;
int record_box(const char* text, const char* caption, unsigned) {
  boxes.push_back({text != nullptr ? text : "", caption != nullptr ? caption : ""});
  return zk::platform::id_yes;
}

// Runs f on the modal dialog that the next command opens, once its loop runs.
void with_dialog(std::function<void(QDialog&)> f) {
  QTimer::singleShot(0, [f] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) f(*dialog);
  });
}

template <class T>
T* child(QDialog& dialog, const std::string& name) {
  return dialog.findChild<T*>(QString::fromStdString(name));
}

void choose(QDialog& dialog, const std::string& combo, int id) {
  QComboBox* box = child<QComboBox>(dialog, combo);
  ASSERT_NE(box, nullptr) << combo;
  const int index = box->findData(id);
  ASSERT_GE(index, 0) << combo << " " << id;
  box->setCurrentIndex(index);
}

void type_into(QDialog& dialog, const std::string& edit, const std::string& text) {
  QLineEdit* line = child<QLineEdit>(dialog, edit);
  ASSERT_NE(line, nullptr) << edit;
  line->setText(QString::fromStdString(text));
}

class MaterialPages : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_materials_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(kExample, folder / "house.mrv");
    frame = mv_material_test::open_program((folder / "house.mrv").string());
    ASSERT_NE(frame, nullptr);
    // Every change a few seconds after the last: each takes its own snapshot.
    mv_material_test::program_undo().clock = [n = 1000000L]() mutable { return n += 5000; };
    previous_hook = zk::platform::set_message_box_hook(record_box);
    boxes.clear();
  }
  void TearDown() override {
    zk::platform::set_message_box_hook(previous_hook);
    mv_material_test::close_program();
    fs::remove_all(folder);
  }
  CDorsellDoc& doc() { return program_document(); }
  Mv_Material_FormView* page(int form_id) {
    auto* p = dynamic_cast<Mv_Material_FormView*>(frame->get_page_view(form_id));
    EXPECT_NE(p, nullptr) << form_id;
    return p;
  }
  bool asked(const std::string& text) const {
    for (const Box& b : boxes)
      if (b.text == text) return true;
    return false;
  }
  // The first mortar of that kind.
  const Mv_Material_Mortar* first_mortar(int kind) {
    for (int i = 0; i < doc().mortars.GetSize(); ++i)
      if (const auto* m = mv_list_at<Mv_Material_Mortar>(doc().mortars, i); m->kind == kind) return m;
    return nullptr;
  }

  fs::path folder;
  CMainFrame* frame = nullptr;
  zk::platform::message_box_hook previous_hook = nullptr;
};

TEST_F(MaterialPages, TheTableSelectsByRowsAndCornerAndSetsTheButtons) {
  ASSERT_TRUE(frame->tree()->activate_page(30395));
  Mv_Material_FormView* masonry = page(330);
  Mv_ObjectList& list = doc().plain_masonry;
  // A second masonry beside those of the example.
  mv_list_append(list, new Mv_Material_Masonry_Plain)->id = doc().next_material_id++;
  for (int i = 0; i < list.GetSize(); ++i) mv_list_at<Mv_Material_Object>(list, i)->selected = 0;
  masonry->OnUpdate();
  Mv_Grid_Material* grid = masonry->grid();
  ASSERT_EQ(grid->GetNumberRows(), list.GetSize());
  QPushButton* edit = masonry->button(1074);
  QPushButton* remove = masonry->button(1075);
  EXPECT_EQ(grid->QuickGetText(-1, -1).toStdString(), "All\n#");
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_FALSE(remove->isEnabled());

  // A click on the top heading selects nothing; the release over a row toggles it.
  grid->OnLClicked(0, -1, UG_BUTTON_UP);
  grid->OnLClicked(0, 0, UG_BUTTON_DOWN);
  EXPECT_EQ(mv_list_at<Mv_Material_Object>(list, 0)->selected, 0);
  grid->OnLClicked(0, 0, UG_BUTTON_UP);
  EXPECT_EQ(mv_list_at<Mv_Material_Object>(list, 0)->selected, 1);
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_TRUE(remove->isEnabled());
  CUGCell cell;
  ASSERT_EQ(grid->cell_of(0, 0, cell), UG_SUCCESS);
  EXPECT_EQ(cell.back_color, MV_GRID_SELECTED_BACK);
  grid->OnSH_LClicked(-1, 1, UG_BUTTON_UP);
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_TRUE(remove->isEnabled());

  // With one of them selected the corner selects all, then none.
  grid->OnSH_LClicked(-1, 1, UG_BUTTON_UP);
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_EQ(grid->QuickGetText(-1, -1).toStdString(), "All\n#");
  grid->OnCB_LClicked(UG_BUTTON_UP);
  EXPECT_EQ(grid->QuickGetText(-1, -1).toStdString(), "None\n#");
  grid->OnCB_LClicked(UG_BUTTON_UP);
  for (int i = 0; i < list.GetSize(); ++i) EXPECT_EQ(mv_list_at<Mv_Material_Object>(list, i)->selected, 0);
  EXPECT_FALSE(remove->isEnabled());

  // Two selected: Edit refuses with the page's message and opens nothing.
  grid->OnCB_LClicked(UG_BUTTON_UP);
  masonry->OnEdit();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, load_localized_string(30457));
  EXPECT_EQ(boxes[0].caption, "Morvane error");

  // An empty list reads "None" and leaves the corner alone.
  Mv_Material_FormView* rings = page(386);
  doc().rc_rings.RemoveAll();
  rings->OnUpdate();
  EXPECT_EQ(rings->grid()->QuickGetText(-1, -1).toStdString(), "None\n#");
  rings->grid()->OnCB_LClicked(UG_BUTTON_UP);
  EXPECT_FALSE(rings->button(1486)->isEnabled());
  EXPECT_FALSE(rings->button(1487)->isEnabled());
  // The mortar page shows no command.
  EXPECT_FALSE(page(358)->button(1280)->isVisible());
  EXPECT_FALSE(page(358)->button(1282)->isVisible());
}

TEST_F(MaterialPages, AMasonryOfACatalogueBrickTakesItsDesignValues) {
  ASSERT_FALSE(doc().product_database.bricks.empty());
  const Mv_CatalogueBrick& source = doc().product_database.bricks[0];
  // The first catalogue unit: clay, group 2, fb 12 MPa, no fbh, tongue and groove,
  // 212 kg/m2 over a depth of 250 mm.
  ASSERT_EQ(source.group, 2);
  ASSERT_EQ(source.fb, 12.0);
  ASSERT_EQ(source.fbh, 0.0);
  ASSERT_EQ(source.groove, 1);
  const int brick_id = doc().next_material_id;
  const std::size_t snapshots = mv_material_test::program_undo().snapshots.size();

  with_dialog([](QDialog& d) {
    child<QListWidget>(d, "catalogue")->setCurrentRow(0);
    d.accept();
  });
  page(357)->OnAdd();
  const Mv_Material_Brick* brick = doc().find_brick(brick_id);
  ASSERT_NE(brick, nullptr);
  EXPECT_EQ(brick->name, source.name);
  EXPECT_EQ(doc().next_material_id, brick_id + 1);
  EXPECT_EQ(page(357)->grid()->GetNumberRows(), doc().bricks.GetSize());

  const Mv_Material_Mortar* general = first_mortar(Mv_Material_Mortar::GENERAL_PURPOSE);
  ASSERT_NE(general, nullptr);
  const int mortar = general->id;
  const double fm = general->fm;
  ASSERT_GT(fm, 0.0);
  const int count = doc().plain_masonry.GetSize();
  std::string shown_fk;
  with_dialog([&](QDialog& d) {
    choose(d, "Bricks:", brick_id);
    choose(d, "Mortar:", mortar);
    shown_fk = child<QLabel>(d, "fk [MPa]:")->text().toStdString();
    d.accept();
  });
  page(330)->OnAdd();
  ASSERT_EQ(doc().plain_masonry.GetSize(), count + 1);
  const auto* m = mv_list_at<Mv_Material_Masonry_Plain>(doc().plain_masonry, count);
  EXPECT_EQ(m->id, brick_id + 1);
  EXPECT_EQ(m->name, CString(("Masonry " + std::to_string(brick_id + 1)).c_str()));
  // Group 2 with general-purpose mortar: fk = 0.45 * 12^0.7 * fm^0.3 (5.113 for M10);
  // fbh = 2.0 (the group's default), fkh = 0.45 * 0.5 * 2^0.7 * fm^0.3; tongue and
  // groove: fvlt = 12 * 0.045 = 0.54, r = 0.5; fvk0 = 0.2 for M5, else 0.3;
  // E = 1000 fk, G = 0.4 E, eps_m = -fk / E; weight 212 / 250 mm = 848 kg/m3.
  const double fk = round3(0.45 * std::pow(12.0, 0.7) * std::pow(fm, 0.3));
  EXPECT_DOUBLE_EQ(round3(0.45 * std::pow(12.0, 0.7) * std::pow(10.0, 0.3)), 5.113);
  EXPECT_DOUBLE_EQ(m->fk, fk);
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.3f", fk);
  EXPECT_EQ(shown_fk, shown);
  EXPECT_DOUBLE_EQ(m->fbh, 2.0);
  EXPECT_DOUBLE_EQ(m->fkh, round3(0.45 * 0.5 * std::pow(2.0, 0.7) * std::pow(fm, 0.3)));
  EXPECT_DOUBLE_EQ(m->fvlt, 0.54);
  EXPECT_DOUBLE_EQ(m->ratio_r, 0.5);
  EXPECT_DOUBLE_EQ(m->fvk0, fm == 5.0 ? 0.2 : 0.3);
  EXPECT_DOUBLE_EQ(m->E, 1000.0 * fk);
  EXPECT_DOUBLE_EQ(m->G, 400.0 * fk);
  EXPECT_DOUBLE_EQ(m->eps_m, -0.001);
  EXPECT_DOUBLE_EQ(m->weight, 848.0);
  EXPECT_DOUBLE_EQ(m->gamma_M, 2.2);
  EXPECT_TRUE(doc().modified);
  // Each of the two changes was recorded for the undo first.
  EXPECT_EQ(mv_material_test::program_undo().snapshots.size(), snapshots + 2);
}

TEST_F(MaterialPages, AConcreteOfAnotherClassTakesTheClassValues) {
  Mv_Material_Concrete* concrete = mv_list_at<Mv_Material_Concrete>(doc().concretes, 0);
  ASSERT_NE(concrete, nullptr);
  const int id = concrete->id;
  concrete->selected = 1;
  with_dialog([](QDialog& d) {
    QComboBox* box = child<QComboBox>(d, "Class:");
    box->setCurrentIndex(box->findText("C30/37"));
    d.accept();
  });
  page(327)->OnEdit();
  // EN 1992-1-1 Table 3.1: C30/37 has fck 30, Ecm 33 GPa; G = E / (2 (1 + 0.2)).
  EXPECT_EQ(concrete->concrete_class, "C30/37");
  EXPECT_EQ(concrete->fck, 30.0);
  EXPECT_EQ(concrete->E, 33000.0);
  EXPECT_EQ(concrete->G, 13750.0);
  EXPECT_EQ(concrete->eps_cu3, -0.0035);
  EXPECT_EQ(concrete->gamma_C, 1.5);
  EXPECT_EQ(concrete->id, id);
  EXPECT_EQ(concrete->selected, 0);
}

// A strength as the user gives it, in the concrete's fck (0.001 to 1e9 MPa): a text that is
// no number or a value outside the range is refused at OK with its message and the
// concrete keeps its strength; a decimal comma is the point.
TEST_F(MaterialPages, AStrengthTakesNumbersOfItsRangeOnly) {
  Mv_Material_Concrete* concrete = mv_list_at<Mv_Material_Concrete>(doc().concretes, 0);
  ASSERT_NE(concrete, nullptr);
  const std::string range = mv_range_message(false, 1e-3, 1e9);
  const struct {
    const char* typed;
    std::string message;  // empty: stored
    double stored;
  } cases[] = {{"abc", "Please enter a number.", 0.0}, {"2,5", "", 2.5}, {"1,5x", "Please enter a number.", 0.0},
               {"-3", range, 0.0},
               {"", "Please enter a number.", 0.0},    {"1e3", "", 1000.0}, {"0", range, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const double before = concrete->fck;
    concrete->selected = 1;
    boxes.clear();
    with_dialog([&](QDialog& d) {
      type_into(d, "fck [MPa]:", c.typed);
      d.accept();
      if (d.isVisible()) d.reject();
    });
    page(327)->OnEdit();
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(concrete->fck, c.stored);
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.message);
      EXPECT_EQ(concrete->fck, before);
    }
  }
  // Typed key by key, the field's normaliser turns the comma into the point at once.
  concrete->selected = 1;
  std::string shown;
  with_dialog([&](QDialog& d) {
    QLineEdit* fck = child<QLineEdit>(d, "fck [MPa]:");
    fck->setFocus();
    fck->selectAll();
    QTest::keyClicks(fck, "3,5");
    shown = fck->text().toStdString();
    d.accept();
  });
  page(327)->OnEdit();
  EXPECT_EQ(shown, "3.5");
  EXPECT_EQ(concrete->fck, 3.5);
  // A number with a letter after it stays as typed and is refused as letters are.
  concrete->selected = 1;
  boxes.clear();
  with_dialog([&](QDialog& d) {
    QLineEdit* fck = child<QLineEdit>(d, "fck [MPa]:");
    fck->setFocus();
    fck->selectAll();
    QTest::keyClicks(fck, "1,5x");
    shown = fck->text().toStdString();
    d.accept();
    if (d.isVisible()) d.reject();
  });
  page(327)->OnEdit();
  EXPECT_EQ(shown, "1.5x");
  EXPECT_TRUE(asked("Please enter a number."));
  EXPECT_EQ(concrete->fck, 3.5);
}

TEST_F(MaterialPages, BadEntriesAreRefusedWithTheirMessagesAndChangeNothing) {
  const Mv_Material_Reinforcement* existing = mv_list_at<Mv_Material_Reinforcement>(doc().reinforcements, 0);
  ASSERT_NE(existing, nullptr);
  const struct {
    const char* field;
    std::string value;
    std::string message;
  } cases[] = {
      {"fyk [MPa]:", "-5", mv_range_message(false, 1e-3, 1e9)},
      {"E [MPa]:", "abc", "Please enter a number."},
      {"Diameter [mm]:", "2.5", "Please enter an integer."},
      {"name", "", MV_EMPTY_NAME_MESSAGE},
      {"name", existing->name.GetString(), load_localized_string(30453)},
  };
  for (const auto& c : cases) {
    const int count = doc().reinforcements.GetSize();
    const int next = doc().next_material_id;
    const std::size_t snapshots = mv_material_test::program_undo().snapshots.size();
    boxes.clear();
    bool stayed_open = false;
    with_dialog([&](QDialog& d) {
      type_into(d, c.field, c.value);
      d.accept();
      stayed_open = d.isVisible();
      d.reject();
    });
    page(359)->OnAdd();
    EXPECT_TRUE(stayed_open) << c.field << " " << c.value;
    ASSERT_EQ(boxes.size(), 1u) << c.field << " " << c.value;
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(doc().reinforcements.GetSize(), count);
    EXPECT_EQ(doc().next_material_id, next);
    EXPECT_EQ(mv_material_test::program_undo().snapshots.size(), snapshots);
  }

  // Sections and masonry without the materials they need.
  const struct {
    int form;
    std::string message;
  } missing[] = {{362, load_localized_string(30927)}, {330, load_localized_string(30957)},
                 {360, load_localized_string(30957)}, {361, load_localized_string(30927)}};
  for (const auto& c : missing) {
    const int next = doc().next_material_id;
    boxes.clear();
    with_dialog([](QDialog& d) {
      d.accept();
      d.reject();
    });
    page(c.form)->OnAdd();
    ASSERT_FALSE(boxes.empty()) << c.form;
    EXPECT_EQ(boxes[0].text, c.message) << c.form;
    EXPECT_EQ(doc().next_material_id, next);
  }
}

TEST_F(MaterialPages, RemovingSelectedMaterialsKeepsThoseInUse) {
  Mv_ObjectList& list = doc().plain_masonry;
  auto* unused = mv_list_append(list, new Mv_Material_Masonry_Plain);
  unused->id = doc().next_material_id++;
  const int unused_id = unused->id;
  int in_use = 0;
  for (int i = 0; i < list.GetSize(); ++i) {
    auto* m = mv_list_at<Mv_Material_Object>(list, i);
    m->selected = 1;
    if (!doc().describe_material_usage(m->id).IsEmpty()) ++in_use;
  }
  ASSERT_GT(in_use, 0);
  const int count = list.GetSize();
  page(330)->OnRemove();
  // The question lists the ids; each material in use gets its warning.
  ASSERT_GE(boxes.size(), 1u + in_use);
  EXPECT_EQ(boxes[0].text.rfind(load_localized_string(30895) + " ", 0), 0u);
  EXPECT_NE(boxes[0].text.find(std::to_string(unused_id) + ", "), std::string::npos);
  int warnings = 0;
  for (const Box& b : boxes) warnings += b.text.rfind("Warning: \nMaterial ID #", 0) == 0 ? 1 : 0;
  EXPECT_EQ(warnings, in_use);
  EXPECT_EQ(list.GetSize(), count - 1);
  EXPECT_EQ(doc().find_material(unused_id), nullptr);
}

// The delete question names at most ten ids: exactly ten end in ",... " as more than ten
// do, fewer are listed as they are; every selected material not in use goes.
TEST_F(MaterialPages, TheDeleteQuestionListsAtMostTenIds) {
  struct Case {
    int selected;
    bool cut;  // the question ends in ",... "
  };
  const Case cases[] = {{9, false}, {10, true}, {12, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    Mv_ObjectList& list = doc().concretes;
    for (int i = 0; i < list.GetSize(); ++i) mv_list_at<Mv_Material_Object>(list, i)->selected = 0;
    const int count = list.GetSize();
    std::string expected = load_localized_string(30895) + " ";
    for (int k = 0; k < c.selected; ++k) {
      auto* m = mv_list_append(list, new Mv_Material_Concrete);
      m->id = doc().next_material_id++;
      m->selected = 1;
      if (k < 10) expected += std::to_string(m->id) + ", ";
    }
    if (c.cut) expected += ",... ";
    boxes.clear();
    page(327)->OnRemove();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, expected);
    EXPECT_EQ(list.GetSize(), count);
  }
}

TEST_F(MaterialPages, TheBarTableShowsBarsOutsideTheSectionInRedAndTakesTheirSteel) {
  Mv_Material_Lintel lintel;
  lintel.b = 0.25;
  lintel.h = 0.30;
  for (double u : {0.25, 0.1, 0.2}) mv_list_append(lintel.bars, new Mv_Topology_Reinforcement(u, 0.05, -1, nullptr));
  // The table on its page inside the dialog.
  QDialog host;
  QWidget bar_page(&host);
  Mv_Grid_Reinforcement grid(MV_PAGE_LINTEL_BARS, &doc(), &bar_page);
  grid.material = &lintel;
  grid.OnSetup();
  ASSERT_EQ(grid.GetNumberRows(), 3);
  CUGCell u, v;
  ASSERT_EQ(grid.cell_of(0, 0, u), UG_SUCCESS);
  ASSERT_EQ(grid.cell_of(1, 0, v), UG_SUCCESS);
  // u equals b: on the face, red; v = 0.05 lies inside.
  EXPECT_TRUE(u.has_text_color);
  EXPECT_EQ(u.text_color, MV_GRID_WARNING_TEXT);
  EXPECT_FALSE(v.has_text_color);
  EXPECT_EQ(grid.QuickGetText(0, 1).toStdString(), "0.100");
  QAbstractItemModel* model = grid.model();
  EXPECT_TRUE(model->setData(model->index(1, 0), "-", Qt::EditRole));
  EXPECT_EQ(lintel.bars.bar(1)->u, 0.0);
  ASSERT_EQ(grid.cell_of(0, 1, u), UG_SUCCESS);
  EXPECT_TRUE(u.has_text_color);

  // The steel by name from the drop list, which begins with "Import new...".
  const auto* steel = mv_list_at<Mv_Material_Reinforcement>(doc().reinforcements, 0);
  ASSERT_NE(steel, nullptr);
  const std::vector<std::string> choices = grid.steel_choices();
  ASSERT_EQ(choices.size(), static_cast<std::size_t>(doc().reinforcements.GetSize()) + 1);
  EXPECT_EQ(choices[0], "Import new...");
  EXPECT_TRUE(model->setData(model->index(0, 2), steel->name.GetString(), Qt::EditRole));
  EXPECT_EQ(lintel.bars.bar(0)->material, steel);
  EXPECT_EQ(lintel.bars.bar(0)->material_id, steel->id);
  // A new steel cancelled: the bar keeps its steel and no id is used.
  const int next = doc().next_material_id;
  const int steels = doc().reinforcements.GetSize();
  bool offered = false;
  with_dialog([&](QDialog& d) {
    offered = d.objectName() == "mv_material_dialog_331";
    d.reject();
  });
  model->setData(model->index(0, 2), "Import new...", Qt::EditRole);
  EXPECT_TRUE(offered);
  EXPECT_EQ(lintel.bars.bar(0)->material, steel);
  EXPECT_EQ(doc().next_material_id, next);
  EXPECT_EQ(doc().reinforcements.GetSize(), steels);

  // Two of three selected: the corner selects the third, then clears all three.
  grid.OnSH_LClicked(-1, 0, UG_BUTTON_DOWN);
  grid.OnSH_LClicked(-1, 2, UG_BUTTON_DOWN);
  grid.OnCB_LClicked(UG_BUTTON_DOWN);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lintel.bars.bar(i)->selected, 1);
  grid.OnCB_LClicked(UG_BUTTON_DOWN);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lintel.bars.bar(i)->selected, 0);
}

// The reinforced concrete dialog shows its section beside the bar table: the bars inside
// it in blue, the one on its face left out; a bar's new steel shows the new ratio at once.
TEST_F(MaterialPages, TheSectionPictureShowsTheBarsAndTheRatioFollowsTheSteel) {
  auto* steel = mv_list_at<Mv_Material_Reinforcement>(doc().reinforcements, 0);
  ASSERT_NE(steel, nullptr);
  ASSERT_GT(steel->area, 0.0);
  Mv_Material_ReinforcedConcrete wall;
  wall.name = "Section";
  wall.length = 0.60;
  wall.thickness = 0.25;
  wall.concrete_id = mv_list_at<Mv_Material_Object>(doc().concretes, 0)->id;
  for (double u : {0.1, 0.3, 0.5})
    mv_list_append(wall.bars, new Mv_Topology_Reinforcement(u, 0.05, steel->id, steel));
  mv_list_append(wall.bars, new Mv_Topology_Reinforcement(0.0, 0.2, -1, nullptr));  // on the face, no steel
  const auto ratio_text = [&](int bars) {
    return QString::asprintf("Reinforcement ratio [%%]: %.3f", bars * steel->area * 1e-6 / (0.60 * 0.25) * 100.0)
        .toStdString();
  };
  std::string shown_before, shown_after;
  int blue_dots = 0, grey = 0;
  bool found = false;
  with_dialog([&](QDialog& d) {
    d.resize(760, 620);
    auto* picture = child<Mv_Reinforcement_DisplayCtrl>(d, "section_picture");
    auto* ratio = child<QLabel>(d, "reinforcement_ratio");
    auto* grid = d.findChild<Mv_Grid_Reinforcement*>();
    found = picture != nullptr && ratio != nullptr && grid != nullptr;
    if (!found) return d.reject();
    EXPECT_EQ(picture->section_object, grid->material);
    QApplication::processEvents();
    const QImage image = picture->grab().toImage();
    fs::create_directories(MV_SCREENSHOT_DIR);
    d.grab().save(QString::fromStdString((fs::path(MV_SCREENSHOT_DIR) / "material_dialog_section.png").string()));
    // Blue dots: count the separate runs along the bars' row v = 0.05.
    const QRect r = Mv_Reinforcement_DisplayCtrl::section_rect(image.width(), image.height(), 0.60, 0.25);
    const double s = r.width() / 0.60;
    const int row = static_cast<int>(std::lround(r.y() - s * 0.05));
    bool in_dot = false;
    for (int x = 0; x < image.width(); ++x) {
      const bool dot = image.pixelColor(x, row) == QColor(0, 0, 255);
      blue_dots += dot && !in_dot ? 1 : 0;
      in_dot = dot;
    }
    // The bar on the face at v = 0.2 is not drawn.
    const int face_row = static_cast<int>(std::lround(r.y() - s * 0.2));
    for (int x = r.x() - 6; x <= r.x() + 6; ++x) grey += image.pixelColor(x, face_row) == QColor(0, 0, 255) ? 1 : 0;
    shown_before = ratio->text().toStdString();
    QAbstractItemModel* model = grid->model();
    model->setData(model->index(3, 2), steel->name.GetString(), Qt::EditRole);
    shown_after = ratio->text().toStdString();
    d.reject();
  });
  auto dialog = mv_new_material_dialog(30397, doc(), frame);
  ASSERT_NE(dialog, nullptr);
  dialog->do_modal(&wall);
  ASSERT_TRUE(found);
  EXPECT_EQ(blue_dots, 3);
  EXPECT_EQ(grey, 0);
  EXPECT_EQ(shown_before, ratio_text(3));
  EXPECT_EQ(shown_after, ratio_text(4));
}

// A bar's area is its diameter's unless typed by hand; a lintel's stirrup area is no
// value of its own but its branches times the area of one bar of its stirrup steel,
// shown in mm2 under its label and kept in m2 as the engine takes it.
TEST_F(MaterialPages, TheBarAreaFollowsItsDiameterAndTheStirrupAreaItsSteel) {
  auto* steel = mv_list_at<Mv_Material_Reinforcement>(doc().reinforcements, 0);
  ASSERT_NE(steel, nullptr);
  const double area_10 = Mv_Material_Reinforcement::bar_area(10), area_12 = Mv_Material_Reinforcement::bar_area(12);
  EXPECT_DOUBLE_EQ(area_10, 78.54);   // pi 10^2 / 4 = 78.5398
  EXPECT_DOUBLE_EQ(area_12, 113.097);  // pi 12^2 / 4 = 113.0973
  const struct {
    const char* name;
    const char* diameter;  // typed; nullptr: left
    const char* area;      // typed; nullptr: left
    int stored_diameter;
    double stored_area;
  } cases[] = {
      {"a new diameter gives its bar's area", "12", nullptr, 12, area_12},
      {"an area typed with it is kept", "12", "100", 12, 100.0},
      {"an area typed alone is kept", nullptr, "2,5", 10, 2.5},
      {"manual keeps the area", "-1", nullptr, -1, area_10},
      {"a number with more after it is refused", "1,5x", nullptr, 10, area_10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    steel->diameter = 10;
    steel->area = area_10;
    steel->selected = 1;
    boxes.clear();
    with_dialog([&](QDialog& d) {
      if (c.diameter != nullptr) type_into(d, "Diameter [mm]:", c.diameter);
      if (c.area != nullptr) type_into(d, "Area [mm2]:", c.area);
      d.accept();
      if (d.isVisible()) d.reject();
    });
    page(359)->OnEdit();
    EXPECT_EQ(steel->diameter, c.stored_diameter);
    EXPECT_DOUBLE_EQ(steel->area, c.stored_area);
    if (c.stored_diameter == 10 && c.diameter != nullptr) EXPECT_TRUE(asked("Please enter an integer.") ||
                                                                      asked("Please enter a number."));
  }
  // Typed key by key, the area follows the diameter at once.
  steel->diameter = 10;
  steel->area = area_10;
  steel->selected = 1;
  std::string shown;
  with_dialog([&](QDialog& d) {
    QLineEdit* diameter = child<QLineEdit>(d, "Diameter [mm]:");
    diameter->setFocus();
    diameter->selectAll();
    QTest::keyClicks(diameter, "12");
    shown = child<QLineEdit>(d, "Area [mm2]:")->text().toStdString();
    d.reject();
  });
  page(359)->OnEdit();
  EXPECT_EQ(shown, "113.097");

  // The lintel: two branches of the steel, then three typed.
  steel->diameter = 10;
  steel->area = area_10;
  Mv_Material_Lintel lintel;
  lintel.name = "Stirrup lintel";
  lintel.concrete_id = mv_list_at<Mv_Material_Object>(doc().concretes, 0)->id;
  lintel.stirrup_material_id = steel->id;
  lintel.stirrup_branches = 2;
  lintel.stirrup_area = 50.3;  // an older dialog's mm2 typed into the m2 field
  std::string opened, typed;
  with_dialog([&](QDialog& d) {
    opened = child<QLabel>(d, "Stirrup area [mm2]:")->text().toStdString();
    QLineEdit* branches = child<QLineEdit>(d, "Stirrup branches:");
    branches->setFocus();
    branches->selectAll();
    QTest::keyClicks(branches, "3");
    typed = child<QLabel>(d, "Stirrup area [mm2]:")->text().toStdString();
    d.accept();
    if (d.isVisible()) d.reject();
  });
  auto dialog = mv_new_material_dialog(30398, doc(), frame);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->do_modal(&lintel));
  EXPECT_EQ(opened, "157.080");  // 2 x 78.54
  EXPECT_EQ(typed, "235.620");   // 3 x 78.54
  EXPECT_EQ(lintel.stirrup_branches, 3);
  EXPECT_DOUBLE_EQ(lintel.stirrup_area, 3 * area_10 / 1e6);
}

// The lintel dialog as a user fills it: the typed name outlives the choice of the
// concrete, and the section picture takes a typed h and b at once (the grey section's
// box against the picture's own scale of the new extent).
TEST_F(MaterialPages, TheLintelDialogKeepsTheTypedNameAndDrawsTheTypedSection) {
  const int concrete = mv_list_at<Mv_Material_Object>(doc().concretes, 0)->id;
  const struct {
    const char* name;
    const char* h;  // typed; nullptr: left
    const char* b;
    double stored_h, stored_b;
  } cases[] = {
      {"deeper", "0,6", nullptr, 0.6, 0.25},
      {"wider and shallower", "0.2", "0.5", 0.2, 0.5},
      {"a height out of its range leaves the picture", "0", nullptr, 0.3, 0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mv_Material_Lintel lintel;
    lintel.b = 0.25, lintel.h = 0.3;
    std::string name_after_choice;
    QRect grey, expected;
    with_dialog([&](QDialog& d) {
      d.resize(760, 620);
      QLineEdit* name = child<QLineEdit>(d, "name");
      auto* picture = child<Mv_Reinforcement_DisplayCtrl>(d, "section_picture");
      if (name == nullptr || picture == nullptr) return d.reject();
      name->setFocus();
      QTest::keyClicks(name, "Over the door");
      choose(d, load_localized_string(30006) + ":", concrete);
      name_after_choice = name->text().toStdString();
      for (const auto& [label, typed] : {std::pair{"h [m]:", c.h}, std::pair{"b [m]:", c.b}}) {
        if (typed == nullptr) continue;
        QLineEdit* edit = child<QLineEdit>(d, label);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
      }
      picture->repaint();
      const QImage image = picture->grab().toImage();
      grey = QRect();
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixelColor(x, y) == QColor(200, 200, 200)) grey |= QRect(x, y, 1, 1);
      const QRect r = Mv_Reinforcement_DisplayCtrl::section_rect(image.width(), image.height(), c.stored_b, c.stored_h);
      expected = QRect(QPoint(r.x(), r.y() - r.height()), QPoint(r.x() + r.width(), r.y()));
      if (c.stored_h != 0.3) d.accept();
      if (d.isVisible()) d.reject();
    });
    auto dialog = mv_new_material_dialog(30398, doc(), frame);
    ASSERT_NE(dialog, nullptr);
    const bool accepted = dialog->do_modal(&lintel);
    EXPECT_EQ(name_after_choice, "Over the door");
    // The grey fill lies inside the section's black outline.
    EXPECT_LE(std::abs(grey.width() - expected.width()), 3) << grey.width() << " " << expected.width();
    EXPECT_LE(std::abs(grey.height() - expected.height()), 3) << grey.height() << " " << expected.height();
    if (c.stored_h != 0.3) {
      EXPECT_TRUE(accepted);
      EXPECT_EQ(std::string(lintel.name.GetString()), "Over the door");
      EXPECT_EQ(lintel.concrete_id, concrete);
      EXPECT_DOUBLE_EQ(lintel.h, c.stored_h);
      EXPECT_DOUBLE_EQ(lintel.b, c.stored_b);
    }
  }
}

// A steel made on the spot in the bar table joins the dialog's own steel choice and
// counts in the ratio at once.
TEST_F(MaterialPages, ASteelMadeInTheBarTableJoinsTheSteelChoice) {
  struct Case {
    int kind;
    const char* steel_box;
  };
  for (const Case c : {Case{30396, "Vertical reinforcement:"}, Case{30398, "Stirrups:"}}) {
    SCOPED_TRACE(c.kind);
    Mv_Material_Masonry_Reinf masonry;
    masonry.length = 1.0, masonry.thickness = 0.3;
    Mv_Material_Lintel lintel;
    lintel.b = 0.25, lintel.h = 0.3;
    Mv_Material_Object* material = c.kind == 30396 ? static_cast<Mv_Material_Object*>(&masonry) : &lintel;
    Mv_Reinforcements_Heap& bars = c.kind == 30396 ? masonry.bars : lintel.bars;
    material->name = "Sectioned";
    mv_list_append(bars, new Mv_Topology_Reinforcement(0.1, 0.1, -1, nullptr));
    const int next = doc().next_material_id;
    bool listed = false, listed_before = true;
    std::string ratio_before, ratio_after;
    with_dialog([&](QDialog& d) {
      QComboBox* box = child<QComboBox>(d, c.steel_box);
      auto* grid = d.findChild<Mv_Grid_Reinforcement*>();
      auto* ratio = child<QLabel>(d, "reinforcement_ratio");
      if (box == nullptr || grid == nullptr || ratio == nullptr) return d.reject();
      listed_before = box->findData(next) >= 0;
      ratio_before = ratio->text().toStdString();
      // The reinforcement dialog opened by "Import new..." is accepted as it comes.
      with_dialog([](QDialog& steel) { steel.accept(); });
      grid->model()->setData(grid->model()->index(0, 2), "Import new...", Qt::EditRole);
      listed = box->findData(next) >= 0;
      ratio_after = ratio->text().toStdString();
      d.reject();
    });
    auto dialog = mv_new_material_dialog(c.kind, doc(), frame);
    ASSERT_NE(dialog, nullptr);
    dialog->do_modal(material);
    EXPECT_EQ(doc().next_material_id, next + 1);
    EXPECT_FALSE(listed_before);
    EXPECT_TRUE(listed);
    EXPECT_EQ(ratio_before, "Reinforcement ratio [%]: 0.000");
    EXPECT_NE(ratio_after, ratio_before);
  }
}

}  // namespace
