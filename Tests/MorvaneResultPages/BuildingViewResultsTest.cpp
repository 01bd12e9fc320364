// The building view over the assessed bundled example: the derived frame coloured by a
// result with its colour key, a click on a pier that fills the information table with
// the pier's results, and the deformed shape at the analysis' last step. The program's
// main window is shown on the X11 platform; the pictures go into the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QTreeWidgetItem>

#include <array>
#include <cmath>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "AssessedProject.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvTreeView.h"
#include "Project/MvMesh.h"
#include "Pages/MvResultsTabView.h"
#include "Tables/MvMeshTables.h"
#include "Tables/MvUGCtrl.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvResults.h"
#include "View3D/MvOpenGLSettingsDialog.h"
#include "View3D/MvOpenGLView.h"
#include "Widgets/MvSmallControls.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFolder = MV_ASSESSMENT_FOLDER;
const fs::path kScreenshots = MV_SCREENSHOT_FOLDER;

QImage picture(Mv_OpenGL_View& view, const std::string& name) {
  view.redraw();
  QCoreApplication::processEvents();
  const QImage image = view.grabFramebuffer();
  fs::create_directories(kScreenshots);
  image.save(QString::fromStdString((kScreenshots / name).string()), "PNG");
  return image;
}

int count_pixels(const QImage& image, const std::function<bool(QColor)>& wanted, int from_x = 0) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = from_x; x < image.width(); ++x)
      if (wanted(image.pixelColor(x, y))) ++n;
  return n;
}

int differing_pixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++n;
  return n;
}

class BuildingViewResults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    document = mv_results_test::open_assessed_project((kFolder / "TwoStoreyHouse.mrv").string());
    ASSERT_NE(document, nullptr);
    frame = mv_results_test::open_main_frame();
    ASSERT_NE(frame, nullptr);
    frame->resize(1400, 900);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // The first pushover's item: its results on the mesh.
    QTreeWidgetItem* analyses = frame->tree()->find_item("Analyses");
    ASSERT_NE(analyses, nullptr);
    frame->tree()->setCurrentItem(analyses->child(1));
    QCoreApplication::processEvents();
    view = frame->get_building_view();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->show_mesh, 1);
    results = document->get_current_results();
    ASSERT_NE(results, nullptr);
    ASSERT_GT(results->node_results.GetSize(), 0);
    last_step = mv_list_at<Mv_Results_Node>(results->node_results, 0)->series[6].GetSize() - 1;
    ASSERT_GT(last_step, 0);
    document->select_result_step(last_step);
    view->show_axes = 0;  // the triad's green axis would count as a coloured member
  }
  void TearDown() override { mv_results_test::close_program(); }

  void colour_by(int quantity) {
    view->scene.color_scale_quantity = view->scene.draw_objects.result_quantity = quantity;
    view->show_color_scale = 1;
    view->scene.update_color_scale();
  }

  // Where the view draws a model point (the scene's camera, the window's rows from the top).
  QPoint pixel_of(double x, double y, double z) {
    double lo[3], hi[3];
    document->get_model_extent(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    const double p[3] = {(x - (lo[0] + hi[0]) / 2) * view->scene.zoom, (y - (lo[1] + hi[1]) / 2) * view->scene.zoom,
                         (z - (lo[2] + hi[2]) / 2) * view->scene.zoom};
    const double* m = view->scene.model_view;
    const double ex = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const double ey = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const double w = view->width(), h = view->height();
    return QPoint(static_cast<int>((ex * h / w + 1) / 2 * w), static_cast<int>(h - (ey + 1) / 2 * h));
  }

  CDorsellDoc* document = nullptr;
  CMainFrame* frame = nullptr;
  Mv_OpenGL_View* view = nullptr;
  Mv_Results_Analysis* results = nullptr;
  int last_step = -1;
};

TEST_F(BuildingViewResults, FrameIsDrawnInTheColoursOfTheAxialForceWithItsKey) {
  const QImage plain = picture(*view, "building_frame_plain.png");
  colour_by(0);
  ASSERT_LT(view->scene.color_scale_min, view->scene.color_scale_max);
  const double* v = view->scene.draw_objects.color_scale_values;
  EXPECT_DOUBLE_EQ(v[0], view->scene.color_scale_max);
  EXPECT_DOUBLE_EQ(v[4], view->scene.color_scale_min);
  EXPECT_DOUBLE_EQ(v[2], (v[0] + v[4]) / 2);
  const QImage coloured = picture(*view, "building_frame_axial_force.png");

  // The bar: red at the top (the maximum), blue at the bottom, outlined in black.
  const QColor top = coloured.pixelColor(80, 43), bottom = coloured.pixelColor(80, 40 + 157);
  EXPECT_GT(top.red(), 200);
  EXPECT_LT(top.blue(), 60);
  EXPECT_GT(bottom.blue(), 200);
  EXPECT_LT(bottom.red(), 90);
  EXPECT_EQ(coloured.pixelColor(70, 100), QColor(0, 0, 0));
  // The plain mesh has its members in red; coloured, the middle of the range is green.
  auto greenish = [](QColor c) { return c.green() > c.red() + 60; };
  EXPECT_LT(count_pixels(plain, greenish, 160), 50);
  EXPECT_GT(count_pixels(coloured, greenish, 160), 300);

  // The damage status: the legend with its five swatches when all classes are chosen.
  view->scene.damage_filter = view->scene.draw_objects.damage_filter = 0x1F;
  colour_by(9);
  const QImage legend = picture(*view, "building_frame_damage_status.png");
  const double b = view->height();
  for (int k = 1; k <= 5; ++k) {
    const int row = static_cast<int>(b - (b - 40 + 22.5 - 22.5 * k) + 7);
    const QColor swatch = legend.pixelColor(80, row);
    EXPECT_TRUE(swatch != QColor(255, 255, 255) && swatch != QColor(0, 0, 0)) << k;
  }
  EXPECT_EQ(legend.pixelColor(80, 47), QColor(255, 0, 0)) << "SD first";
}

// The key switched off in the settings: no bar and no damage legend, while the mesh keeps
// its result colours.
TEST_F(BuildingViewResults, AHiddenKeyLeavesTheMeshInItsResultColours) {
  colour_by(0);
  view->color_scale_visible = 0;
  const QImage hidden = picture(*view, "building_frame_axial_force_without_key.png");
  const QColor background = hidden.pixelColor(5, 5);
  EXPECT_EQ(hidden.pixelColor(80, 43), background) << "no bar";
  EXPECT_EQ(hidden.pixelColor(70, 100), background) << "no outline of the bar";
  auto greenish = [](QColor c) { return c.green() > c.red() + 60; };
  EXPECT_GT(count_pixels(hidden, greenish, 160), 300);

  view->scene.damage_filter = view->scene.draw_objects.damage_filter = 0x1F;
  colour_by(9);
  const QImage no_legend = picture(*view, "building_frame_damage_status_without_key.png");
  EXPECT_EQ(no_legend.pixelColor(80, 47), background) << "no SD swatch";
  auto red = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
  EXPECT_EQ(count_pixels(no_legend, red, 0) - count_pixels(no_legend, red, 160), 0) << "nothing red left of the model";

  view->color_scale_visible = 1;
  EXPECT_EQ(picture(*view, "building_frame_damage_status_with_key.png").pixelColor(80, 47), QColor(255, 0, 0));
}

// Without the mesh the walls and windows show the results of the members derived from
// them: coloured by the axial force, the building takes the scale's colours (its middle
// green) in place of its materials' colours, and without a colour quantity it has none.
TEST_F(BuildingViewResults, WallsAndWindowsTakeTheColoursOfTheirMembersWithoutTheMesh) {
  view->show_mesh = 0;
  view->show_topology = 1;
  view->wireframe = 0;
  view->textures_on = 0;
  const QImage plain = picture(*view, "building_walls_plain.png");
  colour_by(0);
  const QImage coloured = picture(*view, "building_walls_axial_force.png");
  auto greenish = [](QColor c) { return c.green() > c.red() + 60 && c.green() > c.blue() + 60; };
  // The colour key lies left of x = 160.
  EXPECT_LT(count_pixels(plain, greenish, 160), 50);
  EXPECT_GT(count_pixels(coloured, greenish, 160), 2000);
  colour_by(10);
  EXPECT_LT(count_pixels(picture(*view, "building_walls_no_quantity.png"), greenish, 160), 50);
}

TEST_F(BuildingViewResults, ClickOnAPierShowsItsResultsInTheTable) {
  colour_by(0);
  view->show_info_table = 1;
  picture(*view, "building_frame_before_pick.png");
  // A pier: a member whose ends lie at different levels; its middle is clicked.
  const Mv_Mesh_Element* pier = nullptr;
  QPoint at;
  for (int i = 0; i < document->mesh_elements.GetSize() && pier == nullptr; ++i) {
    auto* e = mv_list_at<Mv_Mesh_Element>(document->mesh_elements, i);
    const Mv_Mesh_Node *a = e->get_node_i(), *b = e->get_node_j();
    if (a == nullptr || b == nullptr || std::fabs(a->z - b->z) < 1.0) continue;
    at = pixel_of((a->x + b->x) / 2, (a->y + b->y) / 2, (a->z + b->z) / 2);
    if (!view->rect().contains(at)) continue;
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    if (view->scene.picked_object_id == e->id) pier = e;
    else if (view->scene.picked_object_id >= 0)
      QTest::mouseClick(view, Qt::LeftButton, {}, at);  // another object in front: its selection goes again
  }
  ASSERT_NE(pier, nullptr) << "no pier could be clicked at its middle";
  EXPECT_EQ(document->selected_mesh_id, pier->id);
  EXPECT_EQ(view->scene.pick_x, at.x());
  EXPECT_EQ(view->scene.pick_y, at.y());

  const Mv_Results_Element* r = nullptr;
  for (int i = 0; i < results->element_results.GetSize(); ++i)
    if (auto* e = mv_list_at<Mv_Results_Element>(results->element_results, i); e->element_id == pier->id) r = e;
  ASSERT_NE(r, nullptr);
  const int s = results->current_step;
  const Mv_InfoTable table = view->scene.info_table_rows();
  EXPECT_EQ(table.kind, MV_PICKED_ELEMENT);
  EXPECT_EQ(table.title.toStdString(), "Element id " + std::to_string(pier->id));
  ASSERT_GE(table.rows.size(), 9u);
  const char* labels[8] = {"Nx [kN]", "Vy [kN]", "Vz [kN]", "T [kNm]", "My1 [kNm]", "Mz1 [kNm]", "My2 [kNm]",
                           "Mz2 [kNm]"};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(table.rows[k].label.toStdString(), labels[k]);
    EXPECT_DOUBLE_EQ(table.rows[k].value, r->series[k][s]) << labels[k];
  }
  EXPECT_DOUBLE_EQ(table.rows[0].ultimate, r->series[8][s]);
  EXPECT_EQ(table.rows[8].label.toStdString(), "CF damage");
  EXPECT_DOUBLE_EQ(table.rows[8].value, r->series[20][s]);
  EXPECT_EQ(table.failure_modes, mv_failure_modes(std::lround(r->series[21][s])));

  const QImage shot = picture(*view, "building_frame_info_table.png");
  // The white table beside the click point, with its black frame.
  int white = 0;
  for (int dx = 10; dx < 130; ++dx)
    for (int dy = -150; dy < 150; ++dy)
      if (shot.rect().contains(at + QPoint(dx, dy)) && shot.pixelColor(at + QPoint(dx, dy)) == QColor(255, 255, 255))
        ++white;
  EXPECT_GT(white, 2000);

  // The picked member survives a mesh made anew (new objects, the same ids): it is kept by id.
  const int pier_id = pier->id;
  std::vector<Mv_Mesh_Element*> copies;
  for (int i = 0; i < document->mesh_elements.GetSize(); ++i)
    copies.push_back(new Mv_Mesh_Element(*mv_list_at<Mv_Mesh_Element>(document->mesh_elements, i)));
  document->mesh_elements.RemoveAll();
  for (Mv_Mesh_Element* e : copies) mv_list_append(document->mesh_elements, e);
  pier = nullptr;
  EXPECT_EQ(view->scene.info_table_rows().kind, MV_PICKED_ELEMENT);
  EXPECT_EQ(view->scene.picked_object_id, pier_id);
}

// Without the information table a click on a member opens the elements page and scrolls
// its table to the member's row: a member far down the list, clicked with the table
// scrolled to its top, ends with its row inside the table's viewport.
TEST_F(BuildingViewResults, ClickOnAMemberScrollsTheElementsTableToItsRow) {
  view->show_info_table = 0;
  picture(*view, "building_frame_before_row_pick.png");
  frame->show_page_view(30025);
  QCoreApplication::processEvents();
  auto* page = dynamic_cast<Mv_MeshTable_FormView*>(frame->get_page_view(30025));
  ASSERT_NE(page, nullptr);
  CUGCtrl* grid = page->grid();
  ASSERT_GT(grid->GetNumberRows(), 20);
  auto row_visible = [&](int row) {
    const int top = grid->rowViewportPosition(row);
    return top >= 0 && top + grid->rowHeight(row) <= grid->viewport()->height();
  };
  // The last member whose middle is drawn clear of others: its row lies below the table's first screen.
  int picked_row = -1;
  for (int i = document->mesh_elements.GetSize() - 1; i >= 0 && picked_row < 0; --i) {
    auto* e = mv_list_at<Mv_Mesh_Element>(document->mesh_elements, i);
    const Mv_Mesh_Node *a = e->get_node_i(), *b = e->get_node_j();
    if (a == nullptr || b == nullptr) continue;
    const QPoint at = pixel_of((a->x + b->x) / 2, (a->y + b->y) / 2, (a->z + b->z) / 2);
    if (!view->rect().contains(at)) continue;
    grid->scrollToTop();
    QCoreApplication::processEvents();
    if (row_visible(i)) continue;
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    if (document->selected_mesh_id == e->id) {
      picked_row = i;
    } else if (document->selected_mesh_id >= 0) {
      QTest::mouseClick(view, Qt::LeftButton, {}, at);  // another object: its selection goes again
      QCoreApplication::processEvents();
    }
  }
  ASSERT_GE(picked_row, 0) << "no member down the list could be clicked";
  EXPECT_EQ(frame->tree()->get_selected_page_id(), 30025);
  EXPECT_TRUE(row_visible(picked_row)) << "row " << picked_row;
}

TEST_F(BuildingViewResults, LabelsNameTheNodesInBlackAndTheElementsInBlue) {
  const QImage plain = picture(*view, "building_frame_without_labels.png");
  view->show_labels = 1;
  const QImage labelled = picture(*view, "building_frame_labels.png");
  auto blue_text = [](QColor c) { return c.blue() > 150 && c.red() < 60 && c.green() < 60; };
  EXPECT_GT(count_pixels(labelled, blue_text, 160), count_pixels(plain, blue_text, 160) + 100);
  view->scene.show_element_labels = 0;
  const QImage nodes_only = picture(*view, "building_frame_node_labels.png");
  EXPECT_LT(count_pixels(nodes_only, blue_text, 160), count_pixels(plain, blue_text, 160) + 20);
  EXPECT_GT(differing_pixels(plain, nodes_only), 300) << "the node ids";
}

TEST_F(BuildingViewResults, DeformedShapeAtTheLastStepDiffersFromTheUndeformedOne) {
  ASSERT_EQ(results->current_step, last_step);
  view->scene.show_undeformed = 0;
  const QImage undeformed = picture(*view, "building_frame_undeformed.png");
  view->show_deformed = 1;
  const QImage deformed = picture(*view, "building_frame_deformed_last_step.png");
  EXPECT_GT(differing_pixels(undeformed, deformed), 500);
  // With the undeformed shape below it, grey members appear.
  view->scene.show_undeformed = 1;
  const QImage both = picture(*view, "building_frame_deformed_over_undeformed.png");
  auto grey = [](QColor c) { return c.red() == c.green() && c.green() == c.blue() && c.red() > 40 && c.red() < 220; };
  EXPECT_GT(count_pixels(both, grey, 160), count_pixels(deformed, grey, 160) + 200);
}


// A click on the row heading of the forces table selects that member: the view draws it in
// the selection colour; a second click gives it back its own.
TEST_F(BuildingViewResults, RowHeadingOfTheForcesTableSelectsTheMemberInTheView) {
  auto* tabs = frame->findChild<Mv_Results_TabView*>("mv_results_tabs");
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentWidget(tabs->table_page(0));
  QCoreApplication::processEvents();
  Mv_Grid_Results* grid = tabs->table_page(0)->grid();
  ASSERT_TRUE(grid->isVisible());
  ASSERT_GT(grid->GetNumberRows(), 0);
  const int id = mv_list_at<Mv_Results_Element>(results->element_results, 0)->element_id;
  Mv_Mesh_Element* member = nullptr;
  for (int i = 0; i < document->mesh_elements.GetSize(); ++i)
    if (auto* e = mv_list_at<Mv_Mesh_Element>(document->mesh_elements, i); e->id == id) member = e;
  ASSERT_NE(member, nullptr);
  auto selection_blue = [](QColor c) {
    return c.blue() > 150 && c.red() < 80 && c.green() > 60 && c.green() < c.blue();
  };
  const QImage before = picture(*view, "building_frame_before_row_click.png");

  QHeaderView* rows = grid->verticalHeader();
  const QPoint heading(rows->width() / 2, rows->sectionViewportPosition(0) + rows->sectionSize(0) / 2);
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, heading);
  QCoreApplication::processEvents();
  EXPECT_EQ(member->flag, 1);
  EXPECT_EQ(document->selected_mesh_id, id);
  const QImage selected = picture(*view, "building_frame_row_selected.png");
  tabs->grab().save(QString::fromStdString((kScreenshots / "results_forces_row_selected.png").string()), "PNG");
  EXPECT_GT(count_pixels(selected, selection_blue, 160), count_pixels(before, selection_blue, 160) + 50);

  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, heading);
  QCoreApplication::processEvents();
  EXPECT_EQ(member->flag, 0);
  EXPECT_EQ(document->selected_mesh_id, -1);
  const QImage deselected = picture(*view, "building_frame_row_deselected.png");
  EXPECT_LT(count_pixels(deselected, selection_blue, 160), count_pixels(before, selection_blue, 160) + 10);
}

}  // namespace

namespace {

using Switches = std::array<int, 3>;  // mesh, model, wire

// A click on a check or choice box's mark (its middle may lie beyond its text).
void click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

Switches switches_of(const Mv_OpenGL_View& v) { return {v.show_mesh, v.show_topology, v.wireframe}; }

TEST_F(BuildingViewResults, SettingsDialogKeepsTheMeshApartFromTheFilledModel) {
  Mv_OpenGLSettings_Dialog dialog(*view, true);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  struct Case {
    Switches from, mesh, model, wire;
  };
  const Case cases[] = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 1}}, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 1}},
                        {{1, 1, 1}, {0, 1, 1}, {1, 0, 0}, {1, 0, 0}}, {{0, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 1, 0}},
                        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}}, {{1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}},
                        {{0, 0, 1}, {1, 0, 1}, {0, 1, 0}, {0, 1, 0}}, {{1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}}};
  auto set = [&](const Switches& s) {
    view->show_mesh = s[0];
    view->show_topology = s[1];
    view->wireframe = s[2];
    dialog.load_pages();
  };
  for (const Case& c : cases) {
    set(c.from);
    click(dialog.mesh);
    EXPECT_EQ(switches_of(*view), c.mesh);
    set(c.from);
    dialog.click_model();
    EXPECT_EQ(switches_of(*view), c.model);
    set(c.from);
    dialog.click_wire();
    EXPECT_EQ(switches_of(*view), c.wire);
    EXPECT_EQ(dialog.wire->isChecked(), view->wireframe != 0) << "the boxes follow the options";
  }
}

TEST_F(BuildingViewResults, SettingsDialogAppliesTheQuantityAndTheDamageClasses) {
  view->scene.color_scale_quantity = 7;
  {
    Mv_OpenGLSettings_Dialog dialog(*view, true);
    EXPECT_TRUE(dialog.quantities[9]->isChecked()) << "Mz2";
    EXPECT_EQ(view->show_color_scale, 1);
    EXPECT_EQ(view->scene.draw_objects.result_quantity, 7);
    EXPECT_LT(view->scene.color_scale_min, view->scene.color_scale_max);
    for (QCheckBox* box : dialog.damage_classes) EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(dialog.damage_group->isEnabled());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    click(dialog.quantities[5]);
    EXPECT_EQ(view->scene.color_scale_quantity, 9);
    EXPECT_EQ(view->scene.draw_objects.damage_filter, 0x1F);
    EXPECT_TRUE(dialog.damage_group->isEnabled());
    click(dialog.damage_classes[0]);
    EXPECT_EQ(view->scene.damage_filter, 0x0F);
    EXPECT_EQ(view->scene.draw_objects.damage_filter, 0x0F) << "SD off in both";
    fs::create_directories(kScreenshots);
    dialog.grab().save(QString::fromStdString((kScreenshots / "view_settings_display.png").string()), "PNG");
    picture(*view, "building_frame_damage_without_sd.png");
  }
  view->scene.color_scale_quantity = 10;
  Mv_OpenGLSettings_Dialog none(*view, false);
  EXPECT_TRUE(none.quantities[10]->isChecked());
  EXPECT_EQ(view->show_color_scale, 0);
  EXPECT_FALSE(none.scale_group->isEnabled()) << "off an analysis page";
}

TEST_F(BuildingViewResults, SettingsDialogEditsTheScaleRowsAndColoursLive) {
  Mv_OpenGLSettings_Dialog dialog(*view, true);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_FALSE(dialog.deformation_scale->isEnabled());
  click(dialog.user_scale);
  EXPECT_EQ(view->scene.user_deformation_scale, 1);
  ASSERT_TRUE(dialog.deformation_scale->isEnabled());
  dialog.deformation_scale->selectAll();
  QTest::keyClicks(dialog.deformation_scale, "50");
  EXPECT_DOUBLE_EQ(view->scene.deformation_scale, 50.0);
  // Another analysis keeps the user's scale.
  document->select_analysis(3);
  EXPECT_DOUBLE_EQ(view->scene.deformation_scale, 50.0);

  dialog.tabs->setCurrentIndex(1);
  click(dialog.info_rows[3]);  // Displacement Z
  EXPECT_EQ(view->scene.info_rows[5], 0);
  dialog.tabs->setCurrentIndex(2);
  dialog.sizes[0]->selectAll();
  QTest::keyClicks(dialog.sizes[0], "0.2");
  EXPECT_DOUBLE_EQ(view->scene.draw_objects.node_radius, 0.2);
  fs::create_directories(kScreenshots);
  dialog.grab().save(QString::fromStdString((kScreenshots / "view_settings_colours.png").string()), "PNG");

  view->scene.draw_objects.wall_color = {0, 0, 0};
  click(dialog.defaults);
  EXPECT_TRUE(dialog.isVisible()) << "Default leaves the dialog open";
  EXPECT_FLOAT_EQ(view->scene.draw_objects.wall_color.r, 0.9f);
  // The walls' swatch shows the restored colour (0.9 truncated to 229) inside its black
  // outline.
  const Mv_Color3& wall = view->scene.draw_objects.wall_color;
  const QImage swatch = dialog.swatch_colours[1]->grab().toImage();
  const auto byte = [](float c) { return static_cast<int>(c * 255.0f); };
  EXPECT_EQ(swatch.pixel(swatch.width() / 2, swatch.height() / 2),
            QColor(byte(wall.r), byte(wall.g), byte(wall.b)).rgb());
  EXPECT_EQ(swatch.pixel(0, 0), QColor(Qt::black).rgb());
  EXPECT_DOUBLE_EQ(view->scene.draw_objects.node_radius, 0.04);
  EXPECT_EQ(view->scene.info_rows[5], 1);
  EXPECT_EQ(view->scene.user_deformation_scale, 0);
  EXPECT_FALSE(dialog.user_scale->isChecked());
  EXPECT_TRUE(dialog.quantities[10]->isChecked());
}

// The deformation scale is a number field: every change is normalised before it is
// stored, a lone "-" waits for the digits and goes back to the stored scale when the
// field is left, and leaving the field stores what it shows.
TEST_F(BuildingViewResults, TheDeformationScaleFieldFollowsTheNumberFieldRules) {
  Mv_OpenGLSettings_Dialog dialog(*view, true);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  click(dialog.user_scale);
  QLineEdit& field = *dialog.deformation_scale;
  ASSERT_TRUE(field.isEnabled());
  const struct {
    const char* typed;
    const char* shown;
    double stored;
  } cases[] = {{"2,5", "2.5", 2.5}, {"-", "-", 2.5}, {"-4", "-4", -4.0}, {"x", "0", 0.0}, {"12", "12", 12.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    field.selectAll();
    QTest::keyClicks(&field, c.typed);
    EXPECT_EQ(field.text().toStdString(), c.shown);
    EXPECT_DOUBLE_EQ(view->scene.deformation_scale, c.stored);
  }
  QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
  field.setText("-");
  QCoreApplication::sendEvent(&field, &out);
  EXPECT_EQ(field.text().toStdString(), "12") << "a lone minus shows the stored scale again";
  field.setText("7,5");
  QCoreApplication::sendEvent(&field, &in);
  EXPECT_EQ(field.text().toStdString(), "7.5") << "entering normalises";
  EXPECT_DOUBLE_EQ(view->scene.deformation_scale, 12.0);
  QCoreApplication::sendEvent(&field, &out);
  EXPECT_DOUBLE_EQ(view->scene.deformation_scale, 7.5) << "leaving stores";
}

// The colour page: the background alone on top, the building's three colours in the
// group "Topology view settings", the mesh's colours and sizes in "Mesh view settings".
// A swatch shows each component as its single-precision product with 255 truncated
// (0.5 as 127, 0.9 as 229).
TEST_F(BuildingViewResults, ColourPageGroupsItsSettingsAndTruncatesTheShownBytes) {
  view->scene.draw_objects.element_color = {0.5f, 0.9f, 1.0f};
  Mv_OpenGLSettings_Dialog dialog(*view, true);
  EXPECT_EQ(dialog.swatch_colours[6]->color, QColor(127, 229, 255));
  ASSERT_NE(dialog.topology_group, nullptr);
  ASSERT_NE(dialog.mesh_group, nullptr);
  EXPECT_EQ(dialog.topology_group->title(), QString("Topology view settings"));
  EXPECT_EQ(dialog.mesh_group->title(), QString("Mesh view settings"));
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(dialog.topology_group->isAncestorOf(dialog.swatches[k]), k >= 1 && k <= 3) << k;
    EXPECT_EQ(dialog.mesh_group->isAncestorOf(dialog.swatches[k]), k >= 4) << k;
  }
  for (QLineEdit* field : dialog.sizes) EXPECT_TRUE(dialog.mesh_group->isAncestorOf(field));
}

// The information page: the seven node rows under "Node information", the twelve element
// rows (the id, the ultimate forces, the forces and the damage) under "Element information".
TEST_F(BuildingViewResults, InformationPageGroupsTheNodeAndTheElementRows) {
  Mv_OpenGLSettings_Dialog dialog(*view, true);
  ASSERT_NE(dialog.node_group, nullptr);
  ASSERT_NE(dialog.element_group, nullptr);
  EXPECT_EQ(dialog.node_group->title(), QString("Node information"));
  EXPECT_EQ(dialog.element_group->title(), QString("Element information"));
  for (int k = 0; k < 19; ++k) {
    EXPECT_EQ(dialog.node_group->isAncestorOf(dialog.info_rows[k]), k < 7) << k;
    EXPECT_EQ(dialog.element_group->isAncestorOf(dialog.info_rows[k]), k >= 7) << k;
  }
}

// The size fields take what is typed through the number normaliser: a decimal comma
// becomes the point, an emptied field shows "0" and stores 0, negative numbers are taken,
// and a lone "-" stores nothing until the field is left, which shows the stored size.
TEST_F(BuildingViewResults, SettingsDialogSizeFieldsTakeNormalisedNumbers) {
  Mv_OpenGLSettings_Dialog dialog(*view, true);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.tabs->setCurrentIndex(2);
  Mv_OpenGL_DrawObjects& d = view->scene.draw_objects;
  d.node_radius = 0.04;
  d.selected_node_radius = 0.06;
  d.element_radius = 0.02;
  d.selected_element_radius = 0.03;
  d.rigid_link_width = 2.0f;
  dialog.load_pages();
  auto stored = [&] {
    return std::array<double, 5>{d.node_radius, d.selected_node_radius, d.element_radius, d.selected_element_radius,
                                 d.rigid_link_width};
  };
  struct Case {
    const char* name;
    int field;
    const char* keys;  // "" empties the field
    const char* shown;
    std::array<double, 5> sizes;  // after this and the cases before it
  };
  const Case cases[] = {
      {"decimal comma", 0, "0,5", "0.5", {0.5, 0.06, 0.02, 0.03, 2.0}},
      {"emptied", 2, "", "0", {0.5, 0.06, 0.0, 0.03, 2.0}},
      {"negative", 3, "-0.5", "-0.5", {0.5, 0.06, 0.0, -0.5, 2.0}},
      {"link width", 4, "3,5", "3.5", {0.5, 0.06, 0.0, -0.5, 3.5}},
      {"lone minus", 1, "-", "-", {0.5, 0.06, 0.0, -0.5, 3.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLineEdit* field = dialog.sizes[c.field];
    field->selectAll();
    if (*c.keys == '\0')
      QTest::keyClick(field, Qt::Key_Backspace);
    else
      QTest::keyClicks(field, c.keys);
    EXPECT_EQ(field->text().toStdString(), c.shown);
    EXPECT_EQ(stored(), c.sizes);
  }
  QFocusEvent leave(QEvent::FocusOut);
  QApplication::sendEvent(dialog.sizes[1], &leave);
  EXPECT_EQ(dialog.sizes[1]->text().toStdString(), "0.06");
  EXPECT_EQ(stored()[1], 0.06);
}

}  // namespace
