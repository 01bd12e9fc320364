/*
 * Carries out the commands that change how the building view shows the project, and reports the
 * check state of their buttons. A command id enters on_command, which uses check_state to tell its
 * own ids from foreign ones and then tries the plain switches, the camera table and the remaining
 * cases in turn. The view's integer flags are the shared state: a command changes them and
 * redraws, and check_state reads them back. A change of user mode takes a separate path through
 * the tree and the tabbed pages, before the building view is asked for.
 */
#include "Frame/MvViewCommands.h"

#include <cmath>
#include <functional>

#include "App/LocalizedStrings.h"
#include "Calculate/MvApplicationServices.h"
#include "Calculate/MvProgramPages.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvOpenGLToolBar.h"
#include "Frame/MvTreeView.h"
#include "Pages/MvCalculateFormView.h"
#include "Pages/MvCalculateTextTabView.h"
#include "Pages/MvMeshFormView.h"
#include "Pages/MvSeismicFormView.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "Project/MvTopology.h"
#include "View3D/MvOpenGLView.h"

namespace {

constexpr unsigned kYesNoQuestion = 0x24;
constexpr int kIdYes = 6;
constexpr int kMeshQuestion = 30901;
// The Calculate texts' tabs that the Simple user mode hides: convergence, input,
// output, messages and errors.
constexpr int kAdvancedTextTabs[] = {2, 4, 5, 6, 7};

struct Camera {
  int command;
  double eye[3], up[3];
};
// The position in this table plus one is the view number kept in view_direction, so reordering the
// rows changes what a number means. The last row has zero vectors because on_camera_view never
// passes them to look_from: view 7 takes the default orientation.
constexpr Camera kCameras[] = {{MV_CMD_VIEW_LEFT, {0, 1, 0}, {0, 0, 1}},   {MV_CMD_VIEW_RIGHT, {0, -1, 0}, {0, 0, 1}},
                               {MV_CMD_VIEW_FRONT, {1, 0, 0}, {0, 0, 1}},  {MV_CMD_VIEW_BACK, {-1, 0, 0}, {0, 0, 1}},
                               {MV_CMD_VIEW_TOP, {0, 0, -1}, {0, 1, 0}},   {MV_CMD_VIEW_BOTTOM, {0, 0, 1}, {-1, 0, 0}},
                               {MV_CMD_VIEW_TOP_MIDDLE, {0, 0, 0}, {0, 0, 0}}};

// The view number 1 to 7 of a camera command: MV_CMD_VIEW_FRONT, at index 2, gives 3. 0 means
// another command, which lets callers use the result as a condition. The loop bound has to follow
// the table's length.
int camera_number(int command) {
  for (int i = 0; i < 7; ++i)
    if (kCameras[i].command == command) return i + 1;
  return 0;
}

// The object type cannot be deduced from a lambda, so callers name it. Entries for which
// mv_list_at gives null are skipped.
template <class Object>
void for_each_object(const Mv_ObjectList& list, const std::function<void(Object&)>& act) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (auto* object = mv_list_at<Object>(list, i)) act(*object);
}

// The flag of the building view that a display switch flips.
int* switch_flag(Mv_OpenGL_View& view, int id) {
  // A pointer rather than a value, so that on_command flips the very flag that check_state reads.
  // Null tells on_command that the id is no plain switch.
  switch (id) {
    case MV_CMD_VIEW_REINFORCEMENT: return &view.show_reinforcement;
    case MV_CMD_VIEW_RIGID_LINKS: return &view.show_rigid_links;
    case MV_CMD_VIEW_WALLS: return &view.show_walls;
    case MV_CMD_VIEW_WINDOWS: return &view.show_windows;
    case MV_CMD_VIEW_CEILINGS: return &view.show_ceilings;
    case MV_CMD_VIEW_AXES: return &view.show_axes;
    case MV_CMD_VIEW_SIGNAL: return &view.show_pointer;
    default: return nullptr;
  }
}

}  // namespace

void Mv_ViewCommands::propagate(const Mv_ObjectList& list, int shown) {
  CDorsellDoc& doc = frame.document();
  for_each_object<Mv_Topology_Object>(list, [&](Mv_Topology_Object& object) { mv_set_object_visibility(doc, object, shown); });
}

// Ids for which find_mesh_rigid_link gives null are passed over, so only links change. Unlike
// propagate, this leaves the topology objects' own shown flags alone.
void Mv_ViewCommands::propagate_rigid_links(int shown) {
  CDorsellDoc& doc = frame.document();
  auto links_of = [&](Mv_Topology_Object& object) {
    for (int k = 0; k < object.mesh_ids.GetSize(); ++k)
      if (Mv_Mesh_RigidLink* link = doc.find_mesh_rigid_link(object.mesh_ids[k])) link->visible = shown;
  };
  for (const Mv_ObjectList* list : {&doc.walls, &doc.windows, &doc.ceilings})
    for_each_object<Mv_Topology_Object>(*list, links_of);
}

void Mv_ViewCommands::toggle_mesh(Mv_OpenGL_View& view) {
  view.show_mesh = view.show_mesh == 0 ? 1 : 0;
  // The mesh does not show through a solid model.
  if (view.show_mesh != 0 && view.show_topology != 0 && view.wireframe == 0) view.show_topology = 0;
  view.redraw();
}

void Mv_ViewCommands::on_view_mesh(Mv_OpenGL_View& view) {
  CDorsellDoc& doc = frame.document();
  // A generation is offered only when the mesh is to be switched on and has no nodes; any answer
  // but yes leaves the flags as they were.
  if (view.show_mesh == 0 && doc.mesh_nodes.GetSize() == 0) {
    if (frame.pages().get_services().show_message_box(load_localized_string(kMeshQuestion), kYesNoQuestion) != kIdYes)
      return;
    if (auto* page = dynamic_cast<Mv_Mesh_FormView*>(frame.get_page_view(30017))) page->OnGenerate();
    // The generation leaves the mesh flag as it set it.
    toggle_mesh(view);
    // After both toggles show_mesh has its value back, but a solid model has been switched off on
    // the way. From 1 it goes 0, 1 and the mesh replaces the solid model; from 0 it goes 1, 0 and
    // the check below brings the solid model back.
    toggle_mesh(view);
  } else {
    toggle_mesh(view);
  }
  // With the mesh and both forms of the model off the view would be empty, so the solid model
  // returns.
  if (view.show_mesh == 0 && view.show_topology == 0 && view.wireframe == 0) {
    view.show_topology = 1;
    view.wireframe = 0;
    view.redraw();
  }
}

void Mv_ViewCommands::on_view_model(Mv_OpenGL_View& view) {
  const bool solid = view.show_topology != 0 && view.wireframe == 0;
  const bool wired = view.show_topology != 0 && view.wireframe != 0;
  const bool neither = view.show_topology == 0 && view.wireframe == 0;
  // A solid model goes off, while a wired one turns solid instead of vanishing. The states are
  // read beforehand because both flags are overwritten here.
  view.show_topology = solid ? 0 : (wired || neither) ? 1 : 0;
  view.wireframe = 0;
  if (view.show_mesh != 0 && view.show_topology != 0) view.show_mesh = 0;
  view.redraw();
  // Switching off a solid model that has no mesh beside it would leave nothing, so the mesh takes
  // its place: topology 1, mesh 0 ends as topology 0, mesh 1.
  if (view.show_mesh == 0 && view.show_topology == 0 && view.wireframe == 0) {
    view.show_mesh = 1;
    view.redraw();
  }
}

// A wired model turns solid when the mesh is off and disappears when the mesh is on. Otherwise the
// model becomes wired, and the mesh may stay visible with it.
void Mv_ViewCommands::on_view_wired(Mv_OpenGL_View& view) {
  view.show_topology = 1;
  const bool was_wired = view.wireframe != 0;
  view.wireframe = was_wired ? 0 : 1;
  if (view.show_mesh != 0 && was_wired) view.show_topology = 0;
  view.redraw();
  if (view.show_mesh == 0 && view.show_topology == 0 && view.wireframe == 0) {
    view.show_topology = 1;
    view.wireframe = 0;
    view.redraw();
  }
}

void Mv_ViewCommands::on_camera_view(Mv_OpenGL_View& view, int number) {
  view.view_direction = number;
  view.scene.fit_to_model();
  if (number == 7) {
    view.scene.set_default_orientation();
  } else {
    const Camera& camera = kCameras[number - 1];
    view.scene.look_from(camera.eye, camera.up);
  }
  view.redraw();
}

void Mv_ViewCommands::set_user_mode(int mode) {
  frame.user_mode = mode;
  Mv_TreeView* tree = frame.tree();
  // Read before the rebuild, because build_tree clears the items and selects page 30002.
  const int page = tree->get_selected_page_id();
  auto set_tabs = [&] {
    for (int id : {30003, 30015})
      if (auto* host = dynamic_cast<Mv_TabHost_FormView*>(frame.get_page_view(id))) {
        // Simple mode returns to the first tab before it is applied; Standard keeps the current
        // tab.
        if (mode == 0 && host->tab_ctrl() != nullptr) host->tab_ctrl()->SetCurSel(0);
        host->set_simple_user_mode(mode == 0);
      }
    if (auto* calculate = dynamic_cast<Mv_Calculate_FormView*>(frame.get_page_view(30020))) {
      if (mode == 0 && calculate->tab_ctrl() != nullptr) calculate->tab_ctrl()->SetCurSel(0);
      calculate->set_simple_user_mode(mode == 0);
    }
    if (auto* texts = dynamic_cast<QTabWidget*>(frame.get_page_view(40005)))
      for (int tab : kAdvancedTextTabs)
        if (tab < texts->count()) texts->setTabVisible(tab, mode != 0);
  };
  // build_tree decides on the mesh sub-pages by the tree's own copy of the mode, so it is set
  // before the rebuild.
  tree->user_mode = mode;
  frame.rebuild_tree();
  if (mode == 0) set_tabs();
  // A page that the Simple tree lacks leaves the tree at its first page.
  if (page != 0 && tree->activate_page(page) == 0) frame.show_page_view(page);
  if (mode != 0) set_tabs();
}

bool Mv_ViewCommands::on_command(int id) {
  if (id == MV_CMD_USER_MODE_SIMPLE || id == MV_CMD_USER_MODE_STANDARD) {
    set_user_mode(id == MV_CMD_USER_MODE_SIMPLE ? 0 : 1);
    return true;
  }
  if (check_state(id) == -2) return false;
  Mv_OpenGL_View* view = frame.get_building_view();
  if (view == nullptr) return true;
  if (int* flag = switch_flag(*view, id)) {
    *flag = *flag == 0 ? 1 : 0;
    CDorsellDoc& doc = frame.document();
    // The flag already holds its new value here. Bars, axes and the mark have no objects to
    // update, so their flag alone is enough.
    if (id == MV_CMD_VIEW_WALLS) propagate(doc.walls, *flag);
    if (id == MV_CMD_VIEW_WINDOWS) propagate(doc.windows, *flag);
    if (id == MV_CMD_VIEW_CEILINGS) propagate(doc.ceilings, *flag);
    if (id == MV_CMD_VIEW_RIGID_LINKS) propagate_rigid_links(*flag);
    view->redraw();
    return true;
  }
  if (const int number = camera_number(id)) {
    on_camera_view(*view, number);
    return true;
  }
  switch (id) {
    case MV_CMD_VIEW_SETTINGS: frame.open_view_settings(); break;
    case MV_CMD_VIEW_TEXTURES:
      // "/notextures" keeps them off.
      view->textures_on = view->scene.draw_objects.no_textures != 0 ? 0 : view->textures_on == 0 ? 1 : 0;
      view->redraw();
      break;
    case MV_CMD_VIEW_MESH: on_view_mesh(*view); break;
    case MV_CMD_VIEW_MODEL: on_view_model(*view); break;
    case MV_CMD_VIEW_WIRED: on_view_wired(*view); break;
    case MV_CMD_ZOOM_ALL:
      view->scene.fit_to_model();
      view->redraw();
      break;
    case MV_CMD_ZOOM_IN:
    case MV_CMD_ZOOM_OUT:
      // Equal and opposite exponents make the steps cancel: in multiplies by about 1.174, out by
      // about 0.852, and one of each restores the zoom.
      view->scene.zoom *= std::exp(id == MV_CMD_ZOOM_IN ? 0.16 : -0.16);
      view->redraw();
      break;
    default: break;
  }
  return true;
}

int Mv_ViewCommands::check_state(int id) const {
  if (id == MV_CMD_USER_MODE_SIMPLE || id == MV_CMD_USER_MODE_STANDARD)
    return frame.user_mode == (id == MV_CMD_USER_MODE_SIMPLE ? 0 : 1) ? 1 : 0;
  const bool known = id == MV_CMD_VIEW_SETTINGS || id == MV_CMD_VIEW_TEXTURES || id == MV_CMD_VIEW_MESH ||
                     id == MV_CMD_VIEW_MODEL || id == MV_CMD_VIEW_WIRED || id == MV_CMD_ZOOM_ALL ||
                     id == MV_CMD_ZOOM_IN || id == MV_CMD_ZOOM_OUT || camera_number(id) != 0 ||
                     id == MV_CMD_VIEW_REINFORCEMENT || id == MV_CMD_VIEW_RIGID_LINKS || id == MV_CMD_VIEW_WALLS ||
                     id == MV_CMD_VIEW_WINDOWS || id == MV_CMD_VIEW_CEILINGS || id == MV_CMD_VIEW_AXES ||
                     id == MV_CMD_VIEW_SIGNAL;
  if (!known) return -2;
  Mv_OpenGL_View* view = frame.get_building_view();
  if (view == nullptr) return -1;
  if (const int number = camera_number(id)) return view->view_direction == number ? 1 : 0;
  switch (id) {
    case MV_CMD_VIEW_TEXTURES: return view->scene.draw_objects.no_textures != 0 ? -1 : view->textures_on != 0;
    case MV_CMD_VIEW_MESH: return view->show_mesh != 0;
    case MV_CMD_VIEW_MODEL: return view->show_topology != 0 && view->wireframe == 0;
    case MV_CMD_VIEW_WIRED: return view->wireframe != 0;
    case MV_CMD_VIEW_SETTINGS:
    case MV_CMD_ZOOM_ALL:
    case MV_CMD_ZOOM_IN:
    case MV_CMD_ZOOM_OUT: return -1;
    // Only the plain switches get this far, so switch_flag is not null. An id added to the known
    // list needs a case above or an entry in switch_flag.
    default: return *switch_flag(*view, id) != 0;
  }
}
