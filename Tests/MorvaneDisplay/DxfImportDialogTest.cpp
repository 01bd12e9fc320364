// The DXF import dialog over the main frame of a new project, driven through its
// handlers as the controls call them: the presets and disabled inputs before a drawing,
// a damaged drawing refused with its message, the layers converted into the three tabs
// (rounded to the step, shown with the move), the tab kinds, the rounding step refused
// at 0, and the import of the converted storey into the project.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <string>

#include "Dialogs/MvImportDxfDialog.h"
#include "DxfTestSupport.h"
#include "Frame/MvMainFrame.h"
#include "FrameSession.h"
#include "Platform/MessageBox.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTopology.h"
#include "Tables/MvTopologyGrid.h"

namespace fs = std::filesystem;
using mv_display_test::answer_box;
using mv_display_test::answers;
using mv_display_test::asked;
using namespace mv_test;

namespace {

// Two walls (an outline 412.3456 x 30 cm, and a lone diagonal), a window outline and
// the slab, in centimetres.
std::string plan_drawing() {
  DxfGroups g = dxf_layer_table({"0", "WALLS", "WINDOWS", "CEILING"});
  dxf_append(g, {{0, "SECTION"}, {2, "ENTITIES"}});
  dxf_append(g, dxf_lwpolyline("WALLS", {{0, -15}, {412.3456, -15}, {412.3456, 15}, {0, 15}}));
  dxf_append(g, dxf_line("WALLS", 585, 0, 615, 400));
  dxf_append(g, dxf_lwpolyline("WINDOWS", {{150, -15}, {250, -15}, {250, 15}, {150, 15}}));
  dxf_append(g, dxf_lwpolyline("CEILING", {{-15, -15}, {615, -15}, {615, 415}, {-15, 415}}));
  dxf_append(g, {{0, "ENDSEC"}, {0, "EOF"}});
  return dxf_text(g);
}

class DxfImportDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.open());
    zk::platform::set_message_box_hook(answer_box);
    answers.clear();
    asked.clear();
    folder = fs::temp_directory_path() / ("mv_dxf_dialog_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return folder / name;
  }
  void choose(Mv_ImportDXF_Dialog& d, const char* layer) {
    auto* layers = d.item<QComboBox>(1241);
    layers->setCurrentIndex(layers->findText(layer));
    d.OnLayerSelChange();
  }
  static std::string shown(Mv_ImportDXF_Dialog& d, int tab, int row, int col) {
    return d.tabs->pages[tab]->grid()->QuickGetText(col, row).toStdString();
  }
  CDorsellDoc& doc() { return session.document(); }

  mv_display_test::FrameSession session;
  fs::path folder;
};

}  // namespace

TEST_F(DxfImportDialog, WaitsForADrawingAndRefusesADamagedOne) {
  Mv_ImportDXF_Dialog d(doc(), session.frame());
  d.OnInitDialog();
  EXPECT_EQ(d.windowTitle().toStdString(), "Import DXF");
  // Without a preset the floor base reads -1.000: not set.
  EXPECT_EQ(d.item<QLineEdit>(1178)->text().toStdString(), "-1.000");
  EXPECT_DOUBLE_EQ(d.defaults.floor_base, -1.0);
  EXPECT_DOUBLE_EQ(d.defaults.window_height, 1.5);
  EXPECT_DOUBLE_EQ(d.defaults.parapet_height, 0.9);
  EXPECT_FALSE(d.item<QPushButton>(1)->isEnabled());
  EXPECT_TRUE(d.item<QPushButton>(3)->isEnabled());

  const std::string good = plan_drawing();
  for (const std::string& bytes : {good.substr(0, good.size() - 8), dxf_text({{0, "LINE"}, {10, "1e"}, {0, "EOF"}})}) {
    asked.clear();
    EXPECT_FALSE(d.load_dxf_file(QString::fromStdString(write("bad.dxf", bytes).string())));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Cannot open dxf file.\n\nThe DXF file is damaged: ", 0), 0u) << asked[0];
    EXPECT_EQ(d.windowTitle().toStdString(), "Import DXF");
    EXPECT_FALSE(d.item<QPushButton>(1)->isEnabled());
    EXPECT_EQ(d.reader.layers.GetSize(), 0);
  }
  asked.clear();
  EXPECT_FALSE(d.load_dxf_file(QString::fromStdString((folder / "missing.dxf").string())));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Cannot open dxf file.");
}

TEST_F(DxfImportDialog, ConvertsTheChosenLayersAndImportsTheStorey) {
  Mv_ImportDXF_Dialog d(doc(), session.frame());
  d.defaults.floor_base = 0.0;
  d.defaults.floor_height = 2.8;
  d.defaults.ceiling_height = 0.2;
  d.OnInitDialog();
  const fs::path drawing = write("plan.dxf", plan_drawing());
  ASSERT_TRUE(d.load_dxf_file(QString::fromStdString(drawing.string())));
  EXPECT_EQ(d.windowTitle().toStdString(), "Import DXF - " + drawing.string() + ", 4 layers");
  EXPECT_TRUE(d.item<QPushButton>(1)->isEnabled());
  ASSERT_EQ(d.item<QComboBox>(1241)->count(), 4);

  choose(d, "WALLS");
  ASSERT_EQ(d.topology.walls.GetSize(), 2);
  EXPECT_EQ(d.item<QComboBox>(1240)->currentText().toStdString(), "cm");
  const auto* w = mv_list_at<Mv_Topology_Wall>(d.topology.walls, 0);
  // Outlines are rounded to 0.01 drawing units before the scaling.
  EXPECT_NEAR(w->length, 4.1235, 1e-12);
  EXPECT_DOUBLE_EQ(w->height, 2.8);
  EXPECT_EQ(w->selected, 1);
  // The table shows the dimensions rounded to the step R with its decimals.
  EXPECT_EQ(shown(d, 0, 0, 0), "4.12");
  d.item<QLineEdit>(1180)->setText("0.05");
  EXPECT_DOUBLE_EQ(d.topology.rounding_step, 0.05);
  EXPECT_EQ(shown(d, 0, 0, 0), "4.10");
  // A step of 0 is refused when the edit is left: the step stays.
  asked.clear();
  d.item<QLineEdit>(1180)->setText("0");
  Q_EMIT d.item<QLineEdit>(1180)->editingFinished();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "The rounding step must be greater than 0.");
  EXPECT_DOUBLE_EQ(d.topology.rounding_step, 0.05);
  EXPECT_EQ(d.item<QLineEdit>(1180)->text().toStdString(), "0.05");

  d.tabs->bar()->setCurrentIndex(1);
  EXPECT_EQ(d.tab_kind, 1);
  EXPECT_EQ(d.item<QGroupBox>(1246)->title().toStdString(), "Window information");
  choose(d, "WINDOWS");
  ASSERT_EQ(d.topology.windows.GetSize(), 1);
  const auto* o = mv_list_at<Mv_Topology_Window>(d.topology.windows, 0);
  EXPECT_NEAR(o->length, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(o->parapet_height, 0.9);
  EXPECT_DOUBLE_EQ(o->opening_height, 1.5);
  // The move shows in X and is taken off what is typed there.
  d.item<QLineEdit>(1175)->setText("10");
  EXPECT_EQ(shown(d, 1, 0, 3), "12.000");
  auto* table = d.tabs->pages[1]->grid();
  ASSERT_TRUE(table->model()->setData(table->model()->index(0, 3), "15", Qt::EditRole));
  EXPECT_DOUBLE_EQ(o->xg, 5.0);
  d.item<QLineEdit>(1175)->setText("0");

  d.tabs->bar()->setCurrentIndex(2);
  EXPECT_EQ(d.item<QGroupBox>(1246)->title().toStdString(), "Ceiling information");
  for (int id : {1255, 1259, 1187, 1672}) EXPECT_FALSE(d.GetDlgItem(id)->isHidden()) << id;
  for (int id : {1256, 1242, 1671, 1188, 1189}) EXPECT_TRUE(d.GetDlgItem(id)->isHidden()) << id;
  choose(d, "CEILING");
  ASSERT_EQ(d.topology.ceilings.GetSize(), 1);
  EXPECT_DOUBLE_EQ(mv_list_at<Mv_Topology_Ceiling>(d.topology.ceilings, 0)->level, 2.8);

  const int walls = doc().walls.GetSize();
  answers = {MV_IDYES};  // some wall has no material
  d.OnOK();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(doc().walls.GetSize(), walls + 2);
  EXPECT_EQ(doc().windows.GetSize(), 1);
  EXPECT_EQ(doc().ceilings.GetSize(), 1);
}
