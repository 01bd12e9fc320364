// The OpenGL scene of the building view: the camera (model-view matrix, zoom, pan), the
// lights and textures of its context, the display switches that the view copies into
// it before every frame, and the draw objects. A frame draws the walls, ceilings and
// windows of the project document (or its equivalent-frame mesh) and the axis triad.
// The camera is kept as plain numbers, so that it can be set while no context is current.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "Project/MvVector3D.h"
#include "View3D/MvOpenGLDrawObjects.h"

class CDorsellDoc;
class Mv_Mesh_Object;
class QOpenGLContext;

enum { MV_PICKED_NODE = 1, MV_PICKED_ELEMENT = 2, MV_PICKED_LINK = 3 };

// What a pick selected: the list page of the object and its 1-based row; page 0 when
// nothing was selected (a miss, or a second click that cleared the selection).
struct Mv_Pick {
  int page = 0;
  int row = 0;
  bool switch_page = false;
};

// The information table's content for the picked mesh object.
struct Mv_InfoRow {
  QString label;
  double value = 0.0;
  bool red = false;
  bool has_ultimate = false;
  double ultimate = 0.0;
};
struct Mv_InfoTable {
  int kind = 0;  // 0: nothing to show
  bool found = false, show_title = false, ultimate_column = false, show_failure_modes = false;
  int switched_rows = 0;  // the rows switched on, with or without a value
  QString title, failure_modes;
  std::vector<Mv_InfoRow> rows;
};

// The failure modes of an element's failure word: "Nx,Vy,My,SD".
QString mv_failure_modes(long word);

// A value as the colour bar labels it: " 1.0000", " 0.05000", "-0.002000", " 1.0000E-09".
std::string mv_color_scale_label(double value);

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
  // Looks at the origin from the eye point with the up vector, mirrored in x.
  void look_from(const double eye[3], const double up[3]);
  // Centres the camera on the model: the diagonal of its extent spans 85 % of the height.
  // false for an empty project (or an extent of no size), the zoom then stays.
  bool fit_to_model();
  // Draws one frame into the current context's draw buffer at rect's size.
  void render(const QRect& rect);
  void draw_axes();
  // The range of the colour-scale quantity over the mesh elements at the current step,
  // and the draw objects' stops.
  void update_color_scale();
  void draw_color_scale(double minimum, double maximum);
  void draw_damage_legend();
  void draw_legend_swatch(double x, double y, double width, double height, float red, float green, float blue,
                          const QString& label);
  // A text at a window point (y upwards) in the current colour.
  void draw_text(double x, double y, const QString& text);
  // A text at the current raster position; nothing when that lies outside the window.
  void draw_raster_text(const QString& text);
  // The ids of the mesh nodes and elements beside them (model coordinates).
  void draw_node_labels();
  void draw_element_labels();

  // ---- the user's settings between runs ----
  std::vector<uint8_t> settings_bytes();
  void restore_settings(const std::vector<uint8_t>& bytes);
  // From the settings store (nothing changes without a stored value); the damage
  // classes are cleared.
  void load_stored_settings();
  void store_settings();

  // ---- picking (the view's context current) ----
  // Selects the object drawn at the client point and returns its page and row.
  Mv_Pick pick(int x, int y);
  Mv_Mesh_Object* find_mesh_object_by_color(const uint8_t pixel[3]);
  // The table of the object picked last, at the click point; and its rows.
  void draw_info_table(const QRect& rect);
  void draw_info_row(double value, const QString& label, double& x, double& y, double column, double step);
  Mv_InfoTable info_table_rows() const;
  int pick_x = 0, pick_y = 0;
  // The picked mesh object by id and kind (the mesh lists may be made anew); -1 for none.
  int picked_object_id = -1, picked_object_kind = 0;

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
  // The damage classes the legend lists and the settings dialog shows; the draw objects
  // colour by their own copy.
  uint8_t damage_filter = 0;
  double color_scale_min = 0.0, color_scale_max = 0.0;
  int orientation_pending = 1;
  QRect viewport;

 private:
  void draw_mesh();
  void pick_mesh_object(CDorsellDoc& doc, const uint8_t pixel[3], int x, int y, Mv_Pick& result);
  void pick_topology_objects(CDorsellDoc& doc, const uint8_t pixel[3], Mv_Pick& result);
  // Window coordinates for the keys: orthographic over the viewport, no depth, unlit.
  void begin_window_drawing();
  void end_window_drawing();

  QOpenGLContext* gl_context = nullptr;
  GLUquadric* quadric = nullptr;
};
