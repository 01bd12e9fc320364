// The building view's commands of the main frame: display switches (textures, bars,
// rigid links, walls, windows, ceilings, mesh, solid and wired model, axes, the mark of
// the last selected entity), seven camera views, zooming, the view settings, and the two
// user modes. Each switch flips a flag of the building view and redraws it; the check
// state of its button is read from the same flag.
#pragma once

#include "Project/MvProjectDocument.h"

class CMainFrame;
class Mv_OpenGL_View;

enum Mv_ViewCommand {
  MV_CMD_VIEW_SETTINGS = 32799,
  MV_CMD_VIEW_TEXTURES = 32829,
  MV_CMD_VIEW_REINFORCEMENT = 32900,
  MV_CMD_VIEW_RIGID_LINKS = 32913,
  MV_CMD_VIEW_WALLS = 32910,
  MV_CMD_VIEW_WINDOWS = 32911,
  MV_CMD_VIEW_CEILINGS = 32912,
  MV_CMD_VIEW_MESH = 32813,
  MV_CMD_VIEW_MODEL = 32897,
  MV_CMD_VIEW_WIRED = 32898,
  MV_CMD_VIEW_LEFT = 32783,
  MV_CMD_VIEW_RIGHT = 32782,
  MV_CMD_VIEW_FRONT = 32779,
  MV_CMD_VIEW_BACK = 32781,
  MV_CMD_VIEW_TOP = 32784,
  MV_CMD_VIEW_BOTTOM = 32785,
  MV_CMD_VIEW_TOP_MIDDLE = 32790,
  MV_CMD_ZOOM_ALL = 32901,
  MV_CMD_ZOOM_IN = 32906,
  MV_CMD_ZOOM_OUT = 32907,
  MV_CMD_VIEW_AXES = 32899,
  MV_CMD_VIEW_SIGNAL = 32905,
  MV_CMD_USER_MODE_SIMPLE = 32893,
  MV_CMD_USER_MODE_STANDARD = 32894
};

class Mv_ViewCommands {
 public:
  explicit Mv_ViewCommands(CMainFrame& frame) : frame(frame) {}

  // Runs a command of the building view or a user mode; false for another id. Without
  // a building view the view's commands do nothing (and count as handled).
  bool on_command(int id);
  // The check state of a command's button: 0 or 1, -1 to leave it as it is.
  int check_state(int id) const;

 private:
  // The shown flag of every object of the list and the visible flag of its mesh objects.
  void propagate(const Mv_ObjectList& list, int shown);
  void propagate_rigid_links(int shown);
  void toggle_mesh(Mv_OpenGL_View& view);
  void on_view_mesh(Mv_OpenGL_View& view);
  void on_view_model(Mv_OpenGL_View& view);
  void on_view_wired(Mv_OpenGL_View& view);
  void on_camera_view(Mv_OpenGL_View& view, int number);
  void set_user_mode(int mode);

  CMainFrame& frame;
};
