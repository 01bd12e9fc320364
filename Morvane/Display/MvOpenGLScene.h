// The OpenGL scene of the building view: the camera (model-view matrix, zoom, pan), the
// lights and textures of its context, the display switches that the view copies into
// it before every frame, and the draw objects. A frame draws the walls, ceilings and
// windows of the project document (or its equivalent-frame mesh) and the axis triad.
// The camera is kept as plain numbers, so that it can be set while no context is current.
#pragma once

#include <QRect>

#include "MvOpenGLDrawObjects.h"
#include "Project/MvVector3D.h"

class QOpenGLContext;

class Mv_OpenGL_Scene {
 public:
  Mv_OpenGL_Scene();
  ~Mv_OpenGL_Scene();
  Mv_OpenGL_Scene(const Mv_OpenGL_Scene&) = delete;
  Mv_OpenGL_Scene& operator=(const Mv_OpenGL_Scene&) = delete;

  void set_default_settings();
  // Sets up the current context (lights, texture names and images); false without one.
  bool init_gl(QOpenGLContext* context);
  // Forgets the context's lights and texture names.
  void release_gl();
  void set_viewport_size(int cx, int cy);
  // Looks at the origin from (1, -1, -1) with z up, mirrored in x; the pan is cleared.
  void set_default_orientation();
  // Centres the camera on the model: the diagonal of its extent spans 85 % of the height.
  // false for an empty project (or an extent of no size), the zoom then stays.
  bool fit_to_model();
  // Draws one frame into the current context's draw buffer at rect's size.
  void render(const QRect& rect);
  void draw_axes();

  // ---- camera steps of the mouse ----
  void pan_by(double dx, double dy);
  void rotate_by(double angle_x, double angle_z);

  bool has_context() const { return gl_context != nullptr; }
  const QOpenGLContext* context() const { return gl_context; }

  double deformation_scale = 250.0;
  int show_undeformed = 0;
  int user_deformation_scale = 0;
  double model_view[16];
  double zoom = 1.0;
  Mv_Vector3D pan;
  Mv_OpenGL_DrawObjects draw_objects;
  float background_color[4] = {1, 1, 1, 1};
  int textures_on = 1, show_reinforcement = 1, show_mesh = 0, show_topology = 1, wireframe = 0,
      show_ceiling_layers = 1, show_deformed = 0, show_labels = 0, show_pointer = 0, show_node_labels = 1,
      show_element_labels = 1, show_color_scale = 0, color_scale_visible = 1, show_info_table = 1, show_axes = 1;
  int info_rows[19];
  int color_scale_quantity = 10;
  int orientation_pending = 1;
  QRect viewport;

 private:
  void draw_mesh();

  QOpenGLContext* gl_context = nullptr;
  GLUquadric* quadric = nullptr;
};
