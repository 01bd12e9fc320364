/*
 * Keeps the camera of the building view and draws its frames. Camera moves multiply model_view by
 * small matrices, and render loads the result, scales it by zoom and shifts the model's centre to
 * the origin. pan records the shift contained in model_view, so that fit_to_model can take it out
 * again. init_gl has to run with the context current before render draws anything; after
 * release_gl render returns at once. Within a frame the building comes first, then the mesh with
 * its labels, the axes, and the tables and keys on top.
 */
#include "View3D/MvOpenGLScene.h"

#include <QOpenGLContext>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "Project/MvResults.h"

namespace {

// 4 x 4 matrices in OpenGL's column order.
typedef std::array<double, 16> Matrix;

Matrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Row r of column c lies at c * 4 + r. In a * b, b acts on a point first: a factor on the left
// works in view space, one on the right in model space.
Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
      m[c * 4 + r] = s;
    }
  return m;
}

Matrix translation(double x, double y, double z) {
  Matrix m = identity();
  // Elements 12 to 14 are the fourth column, which holds the shift.
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

// glRotated's matrix: angle in degrees about the axis (normalised here).
Matrix rotation(double degrees, double x, double y, double z) {
  const double len = std::sqrt(x * x + y * y + z * z);
  if (len == 0.0) return identity();
  x /= len;
  y /= len;
  z /= len;
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a), t = 1.0 - c;
  // Written column by column. For 90 degrees about z, c = 0 and s = 1, so the first column is (0,
  // 1, 0): x turns into y.
  return {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0, t * x * y - s * z, t * y * y + c,
          t * y * z + s * x, 0,                 t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,
          0,                 0,                 0,                 1};
}

// gluLookAt's matrix.
Matrix look_at(const double eye[3], const double centre[3], const double up[3]) {
  // The eye must differ from the centre, and up must not run along the line of sight, since the
  // lengths of both vectors are divided by.
  double f[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
  const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  for (double& v : f) v /= fl;
  double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
  const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  for (double& v : s) v /= sl;
  // Needs no normalising: s and f are unit vectors at right angles.
  const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
  Matrix m = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
  return multiply(m, translation(-eye[0], -eye[1], -eye[2]));
}

Matrix to_matrix(const double v[16]) {
  Matrix m;
  std::memcpy(m.data(), v, sizeof(double) * 16);
  return m;
}

}  // namespace

// model_view and info_rows have no initial values in the class, so they get them here and in
// set_default_settings.
Mv_OpenGL_Scene::Mv_OpenGL_Scene() : quadric(gluNewQuadric()) {
  const Matrix m = identity();
  std::memcpy(model_view, m.data(), sizeof model_view);
  set_default_settings();
}

Mv_OpenGL_Scene::~Mv_OpenGL_Scene() { gluDeleteQuadric(quadric); }

// Resets switches, colours and the deformation scale but leaves model_view, zoom and pan alone.
// The deformation scale comes from the current results if there are any, else it is 250.
void Mv_OpenGL_Scene::set_default_settings() {
  draw_objects.set_default_colors();
  background_color[0] = background_color[1] = background_color[2] = background_color[3] = 1.0f;
  show_mesh = 0;
  show_topology = 1;
  wireframe = 0;
  show_ceiling_layers = 1;
  show_deformed = 0;
  show_labels = 0;
  show_pointer = 0;
  show_node_labels = show_element_labels = 1;
  show_color_scale = 0;
  color_scale_visible = 1;
  show_info_table = 1;
  show_axes = 1;
  for (int& row : info_rows) row = 1;
  color_scale_quantity = 10;
  show_undeformed = 0;
  user_deformation_scale = 0;
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  const Mv_Results_Analysis* results = doc != nullptr ? doc->get_current_results() : nullptr;
  deformation_scale = results != nullptr ? results->get_deformation_scale(0.25) : 250.0;
}

// The context must already be current, as the OpenGL calls go to the current one whatever pointer
// is passed.
bool Mv_OpenGL_Scene::init_gl(QOpenGLContext* context) {
  if (context == nullptr) return false;
  gl_context = context;
  const GLfloat white[4] = {1, 1, 1, 1};
  const GLfloat position0[4] = {20, 20, 20, 0}, position1[4] = {-20, -20, 20, 0};
  const GLfloat ambient[4] = {0.8f, 0.8f, 0.8f, 1};
  glMatrixMode(GL_MODELVIEW);
  // A light's position is transformed by the model-view matrix in force when it is set. With the
  // identity both lights stay fixed to the viewer while the model turns; the fourth component 0
  // makes them directional.
  glLoadIdentity();
  glLightfv(GL_LIGHT0, GL_POSITION, position0);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, white);
  glLightfv(GL_LIGHT1, GL_POSITION, position1);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT1, GL_SPECULAR, white);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  // With lighting on, this lets glColor set the material, so the draw code needs just a colour.
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHT1);
  glColor4f(1, 1, 1, 1);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (draw_objects.no_textures == 0) {
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    draw_objects.make_texture_images();
    // Names of this context; the names of a context left behind are not ours to use.
    glGenTextures(4, draw_objects.texture_names);
    for (int i = 0; i < 4; ++i) {
      Mv_TextureImage& image = draw_objects.textures[i];
      // The source goes in as a temporary copy because the same image is also the target.
      load_texture_image(Mv_TextureImage(image), image, static_cast<int>(max_size));
      glBindTexture(GL_TEXTURE_2D, draw_objects.texture_names[i]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      // No mipmaps are loaded, and OpenGL's default minifying filter would need them to use the
      // texture at all.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   image.pixels.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  viewport = QRect();
  return true;
}

// Makes no OpenGL call, so it needs no current context. With gl_context null, render and pick
// return at once until init_gl runs again.
void Mv_OpenGL_Scene::release_gl() {
  gl_context = nullptr;
  for (GLuint& name : draw_objects.texture_names) name = 0;
}

void Mv_OpenGL_Scene::set_viewport_size(int cx, int cy) {
  viewport.setRight(cx);
  viewport.setBottom(cy);
}

// Together with the mirror and render's reversed depth, this eye point shows the model as seen
// from its (1, 1, 1) side, from above.
void Mv_OpenGL_Scene::set_default_orientation() {
  pan = Mv_Vector3D(0, 0, 0);
  const double eye[3] = {1, -1, -1}, up[3] = {0, 0, 1};
  look_from(eye, up);
}

void Mv_OpenGL_Scene::look_from(const double eye[3], const double up[3]) {
  const double centre[3] = {0, 0, 0};
  Matrix m = look_at(eye, centre, up);
  Matrix mirror = identity();
  mirror[0] = -1;
  // The mirror acts on the model before the view. It is one reflection and the reversed depth
  // range in render another; together they leave the picture the right way round, so changing one
  // alone would show the building mirrored.
  m = multiply(m, mirror);
  std::memcpy(model_view, m.data(), sizeof model_view);
}

// The pan is taken out before the extent is judged, so the view is recentred even when the result
// is false.
bool Mv_OpenGL_Scene::fit_to_model() {
  CDorsellDoc* doc = CDorsellDoc::get_document();
  double lo[3], hi[3];
  if (doc == nullptr) return false;
  doc->get_model_extent(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  // pan_by adds shifts on the left and rotate_by turns on the right, so the opposite shift on the
  // left cancels the pan whatever the order of moves was.
  const Matrix m = multiply(translation(-pan.x, -pan.y, -pan.z), to_matrix(model_view));
  std::memcpy(model_view, m.data(), sizeof model_view);
  pan = Mv_Vector3D(0, 0, 0);
  // These values mark an extent that no object has widened; they are caught before they are
  // squared, which would overflow.
  for (int k = 0; k < 3; ++k)
    if (hi[k] == -DBL_MAX || lo[k] == DBL_MAX) return false;
  const double d = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                             (hi[2] - lo[2]) * (hi[2] - lo[2]));
  if (d == 0.0) return false;
  // The view is 2 units high, from -1 to 1, and 1.7 is 85 % of that. An extent of 8 x 9 x 12 has
  // the diagonal 17 and gives a zoom of 0.1.
  zoom = 1.7 / d;
  return true;
}

// Shifts in view units, in which the window is 2 high. The zoom is applied to the model before
// this matrix, so it does not alter the step.
void Mv_OpenGL_Scene::pan_by(double dx, double dy) {
  const Matrix m = multiply(translation(dx, dy, 0), to_matrix(model_view));
  std::memcpy(model_view, m.data(), sizeof model_view);
  pan = Mv_Vector3D(pan.x + dx, pan.y + dy, pan.z);
}

void Mv_OpenGL_Scene::rotate_by(double angle_x, double angle_z) {
  // Elements 0, 4 and 8 are the first row, the screen's horizontal axis in model coordinates. The
  // model tilts about that axis and then turns about its own z. Both factors stand on the right,
  // so the pan stays as it is.
  Matrix m = multiply(to_matrix(model_view), rotation(angle_x, model_view[0], model_view[4], model_view[8]));
  m = multiply(m, rotation(angle_z, 0, 0, 1));
  std::memcpy(model_view, m.data(), sizeof model_view);
}

void Mv_OpenGL_Scene::render(const QRect& rect) {
  if (gl_context == nullptr) return;
  CDorsellDoc* doc = CDorsellDoc::get_document();
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  if (doc != nullptr) doc->get_model_extent(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  // For an extent still at DBL_MAX and -DBL_MAX the sum is 0, so the centre falls on the origin.
  const double c[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  glClearColor(background_color[0], background_color[1], background_color[2], background_color[3]);
  glDisable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // The drawing buffer of a frame may be another one than the last frame's (the
  // picture export draws into its own), so the viewport follows every frame.
  const double w = rect.width(), h = rect.height() > 0 ? rect.height() : 1;
  glViewport(0, 0, rect.width(), rect.height());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Near 100 and far -100 reverse the depth: the smaller view z lies in front. pick uses the same
  // range.
  glOrtho(-w / h, w / h, -1, 1, 100, -100);
  glMatrixMode(GL_MODELVIEW);
  viewport = rect;
  // Done once, before model_view is loaded, so the first frame already has the default view.
  if (orientation_pending != 0) {
    set_default_orientation();
    zoom *= 0.15;
    orientation_pending = 0;
  }
  glPushMatrix();
  glLoadMatrixd(model_view);
  // The zoom scales the normals too; without normalising them the brightness would change with the
  // zoom.
  glEnable(GL_NORMALIZE);
  glScaled(zoom, zoom, zoom);
  // The frame's own pointer switch for the building objects too: taken only after them,
  // a picture with the lines turned off would still show those of the frame before.
  draw_objects.show_pointer = show_pointer;
  if (doc != nullptr && show_topology != 0) {
    glPushMatrix();
    glTranslated(-c[0], -c[1], -c[2]);
    for (const Mv_ObjectList* list : {&doc->walls, &doc->ceilings, &doc->windows})
      draw_objects.draw_objects(*list, 0, textures_on, show_reinforcement, show_mesh, show_topology, wireframe);
    glPopMatrix();
  }
  glColor3f(1, 0, 0);
  draw_objects.show_undeformed = show_undeformed;
  draw_objects.show_pointer = show_pointer;
  if (doc != nullptr && show_mesh != 0) {
    glPushMatrix();
    glTranslated(-c[0], -c[1], -c[2]);
    draw_mesh();
    // Labels are placed by model coordinates and so come before the matrix is popped.
    if (show_labels != 0 && show_node_labels != 0) draw_node_labels();
    if (show_labels != 0 && show_element_labels != 0) draw_element_labels();
    glPopMatrix();
  }
  if (show_axes != 0) {
    glMatrixMode(GL_PROJECTION);
    // The pan cancels out, leaving the triad 0.4 from the left and lower edges: with w / h = 1.5
    // its origin is at (-1.1, -0.6).
    const double vx = pan.x + w / h - 0.4, vy = pan.y + 0.6;
    glTranslated(-vx, -vy, 0);
    glMatrixMode(GL_MODELVIEW);
    // Loaded afresh without the zoom, so the triad turns with the model but keeps its size.
    glLoadMatrixd(model_view);
    glEnable(GL_NORMALIZE);
    draw_axes();
    glMatrixMode(GL_PROJECTION);
    glTranslated(vx, vy, 0);
    glMatrixMode(GL_MODELVIEW);
  }
  glPopMatrix();
  if (doc != nullptr && show_mesh != 0 && show_info_table != 0) draw_info_table(rect);
  if (show_color_scale != 0 && color_scale_visible != 0) {
    // Quantity 9 is shown by classes and does not use the minimum and maximum.
    if (color_scale_quantity == 9)
      draw_damage_legend();
    else
      draw_color_scale(color_scale_min, color_scale_max);
  }
  glFlush();
}

// Does not test for a document; render calls it only with one open.
void Mv_OpenGL_Scene::draw_mesh() {
  CDorsellDoc* doc = CDorsellDoc::get_document();
  draw_objects.deformation_scale = deformation_scale;
  for (const Mv_ObjectList* list : {&doc->mesh_nodes, &doc->mesh_elements, &doc->mesh_rigid_links})
    draw_objects.draw_objects(*list, 0, textures_on, show_reinforcement, show_mesh, show_topology, wireframe);
}

void Mv_OpenGL_Scene::draw_axes() {
  glPushMatrix();
  glEnable(GL_LIGHTING);
  // Clearing the depth puts the triad in front of everything drawn so far, so the model has to be
  // drawn before it.
  glClear(GL_DEPTH_BUFFER_BIT);
  glScaled(0.1, 0.1, 0.1);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  struct Axis {
    float r, g, b;
    double angle, x, y, z;
    const char* label;
    double lx, ly, lz;
  };
  const Axis axes[3] = {{1, 0, 0, 90, 0, 1, 0, "X", 4.2, 0, 0},
                        {0, 1, 0, -90, 1, 0, 0, "Y", 0, 4.2, 0},
                        {0, 0, 1, 0, 0, 0, 1, "Z", 0, 0, 4.2}};
  for (const Axis& a : axes) {
    glPushMatrix();
    glColor3f(a.r, a.g, a.b);
    // Set before the rotation, so the label's place is along the unrotated axes: 4.2 is just past
    // the tip, a shaft of 3 and a cone of 1.
    glRasterPos3d(a.lx, a.ly, a.lz);
    draw_raster_text(QString::fromLatin1(a.label));
    // gluCylinder builds along z. 90 degrees about y takes that to x, -90 about x takes it to y,
    // and z needs no turn.
    if (a.angle != 0.0) glRotated(a.angle, a.x, a.y, a.z);
    gluCylinder(quadric, 0.1, 0.1, 3, 20, 20);
    glTranslated(0, 0, 3);
    gluCylinder(quadric, 0.25, 0.0, 1, 20, 20);
    glPopMatrix();
  }
  glColor3f(0.3f, 0.3f, 0.3f);
  gluSphere(quadric, 0.3, 20, 20);
  glPopMatrix();
}
