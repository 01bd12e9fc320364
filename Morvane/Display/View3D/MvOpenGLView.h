// The building view: the window in which the project's building is shown in 3D. It
// holds the display options, copies them into its scene before every frame, turns
// mouse drags and the wheel into camera steps, and gives the protocol its 600 x 400
// picture, rendered off-screen into a framebuffer in memory whatever the window's size
// (and also while the window has never been shown).
#pragma once

#include <QImage>
#include <QOpenGLWidget>

#include <functional>
#include <memory>

#include "View3D/MvOpenGLScene.h"

class QMenu;
class QOffscreenSurface;
class QOpenGLContext;

class Mv_OpenGL_View : public QOpenGLWidget {
 public:
  static constexpr int PICTURE_WIDTH = 600;
  static constexpr int PICTURE_HEIGHT = 400;

  explicit Mv_OpenGL_View(QWidget* parent = nullptr);
  ~Mv_OpenGL_View() override;

  // Copies the options into the scene and draws a frame of rect's size into the
  // current context's draw buffer.
  void draw(const QRect& rect);
  // Draws the window anew.
  void redraw() { update(); }
  // The default options, settings and camera, fitted to the model.
  void reset_view();
  void on_document_opened(int show_topology_value);
  // The picture of the building at 600 x 400 (RGB); a null image when OpenGL cannot
  // draw it ("Could not load image." goes to the program's message routine).
  QImage copy_to_bitmap();
  // The window's current picture on the clipboard.
  void copy_to_clipboard();
  // Picks at a point of the window (a left click without a drag), then redraws.
  Mv_Pick pick_at(QPoint point);
  // Shows the picked object's page and row; set by the main frame.
  std::function<void(const Mv_Pick&)> on_pick;
  // The commands of the context menu that the main frame handles (camera views, mesh,
  // textures, the view settings); set by the main frame.
  std::function<void(int)> on_frame_command;
  // Fills the context menu: the "Look" and "View" submenus, "Copy to clipboard" and
  // "View settings", their check marks set.
  void fill_context_menu(QMenu& menu);
  // The view's own commands: free rotation, copy to clipboard, deformation, labels,
  // colour scale, information table; false for another id.
  bool on_command(int id);
  // The check state of a command of the menu: 0 or 1, -1 for none.
  int check_state(int id) const;

  Mv_OpenGL_Scene scene;
  int show_mesh = 0, show_topology = 1, wireframe = 0, panning = 0, rotating = 0, rotation_enabled = 1,
      mouse_moved = 0, show_ceiling_layers = 1, show_deformed = 0, show_labels = 0, show_pointer = 1,
      show_color_scale = 0, color_scale_visible = 1, show_info_table = 0, show_axes = 1, textures_on = 1,
      show_reinforcement = 1, show_walls = 1, show_windows = 1, show_ceilings = 1, show_rigid_links = 1,
      view_direction = 7;
  // The first ceiling layer's check state while the layers list is open.
  int floor_shown = 1;
  QPoint last_mouse_point;

 protected:
  void initializeGL() override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void copy_options_to_scene();
  // Makes a context current for a picture: the window's when it has one, else one of
  // the view's own on an off-screen surface. false when neither can be made.
  bool make_picture_context_current(bool& own);

  bool settings_loaded = false;
  std::unique_ptr<QOffscreenSurface> picture_surface;
  std::unique_ptr<QOpenGLContext> picture_context;
};

// The surface format of the building view's contexts: OpenGL 2.1 with the fixed
// functions (compatibility profile), a depth buffer.
QSurfaceFormat mv_building_view_format();
// true when the platform can make a context of that format.
bool mv_opengl_available();
