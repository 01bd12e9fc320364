// The key of the result colours in the building view's upper-left corner: a colour bar
// with nine value labels for a force or the continuous damage, a legend of the damage
// classes for the damage status; and the range of the chosen quantity they show.
#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "App/LocalizedStrings.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "Project/MvResults.h"
#include "View3D/MvOpenGLScene.h"

namespace {

// Finds the range of the chosen quantity over the mesh at the current step and draws its key in
// window coordinates. update_color_scale keeps the range in color_scale_min and color_scale_max
// and puts five stops in draw_objects, from which set_scale_color later takes the bar's colours,
// so the range has to be updated before the bar is drawn. The bar and the legend both draw between
// begin_window_drawing and end_window_drawing, which must stay paired. Their texts go through
// draw_text to draw_raster_text, which paints them with Qt and copies the pixels to the raster
// position.
QString text_of(int id) { return QString::fromStdString(load_localized_string(static_cast<unsigned>(id))); }

// Quantities 0 to 7 have consecutive string ids, so 3 gives 30521. An unknown quantity gives an
// empty title, which draw_text skips.
QString quantity_title(int quantity) {
  if (quantity >= 0 && quantity <= 7) return text_of(30518 + quantity);
  if (quantity == 8) return text_of(30526) + " [0-1]";
  return QString();
}

// The format must hold a ".*" that takes digits, followed by a conversion for a double; a text
// longer than 63 characters is cut.
std::string printed(const char* format, int digits, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, digits, v);
  return text;
}

}  // namespace

// The label of a value on the colour bar: a blank before values that are not negative,
// four significant digits below one.
std::string mv_color_scale_label(double v) {
  std::string number;
  const double a = std::fabs(v);
  // Zero and what is as good as zero are caught here because log10 has no finite value at 0.
  if (a <= 2.220446049250313e-16) {
    number = printed("%.*f", 4, 0.0);
  } else if (a < 1.0) {
    // k is the number of decimals that leaves four significant digits: 0.05 gives k = 5 and
    // "0.05000". Past eight decimals the exponent form takes over: 0.000001234 gives k = 9 and
    // "1.2340E-06".
    const int k = 4 - static_cast<int>(std::floor(std::log10(a) + 1));
    number = k > 8 ? printed("%.*E", 4, v) : printed("%.*f", k < 0 ? 0 : k, v);
  } else {
    number = printed("%.*f", 4, v);
  }
  return (v >= 0 ? " " : "") + number;
}

void Mv_OpenGL_Scene::update_color_scale() {
  CDorsellDoc* doc = CDorsellDoc::get_document();
  const Mv_Results_Analysis* results = doc != nullptr ? doc->get_current_results() : nullptr;
  if (results == nullptr) {
    color_scale_min = color_scale_max = 0.0;
    return;
  }
  // The ends start reversed so that the first value read replaces both.
  double lo = FLT_MAX, hi = -static_cast<double>(FLT_MAX);
  const int quantity = color_scale_quantity;
  // The continuous damage keeps a fixed range, so a colour means the same damage at every step.
  if (quantity == 8) {
    lo = 0.0;
    hi = 1.0;
  } else if (quantity >= 0 && quantity <= 7) {
    const int series = mv_result_series_index(quantity);
    const int s = results->current_step;
    // The loop starts from the mesh, so a result whose element is not in the mesh does not widen
    // the range. A series too short for the current step adds nothing.
    for (int i = 0; i < doc->mesh_elements.GetSize(); ++i) {
      const auto* e = mv_list_at<Mv_Mesh_Element>(doc->mesh_elements, i);
      if (e == nullptr) continue;
      for (int k = 0; k < results->element_results.GetSize(); ++k) {
        const auto* r = mv_list_at<Mv_Results_Element>(results->element_results, k);
        if (r == nullptr || r->element_id != e->id) continue;
        if (s >= 0 && s < r->series[series].GetSize()) {
          lo = std::min(lo, r->series[series][s]);
          hi = std::max(hi, r->series[series][s]);
        }
        // The first record with the element's id counts, as in mv_find_element_results, which
        // picks the record for the colouring.
        break;
      }
    }
  }
  color_scale_min = lo;
  color_scale_max = hi;
  const double middle = (lo + hi) / 2;
  double* v = draw_objects.color_scale_values;
  // The stops run from the highest to the lowest, the order set_scale_color relies on: a range of
  // 0 to 100 gives 100, 75, 50, 25, 0.
  v[0] = hi;
  v[1] = (middle + hi) / 2;
  v[2] = middle;
  v[3] = (middle + lo) / 2;
  v[4] = lo;
}

// Saves both matrices and sets a projection with the origin at the lower left and y growing
// upwards. Lighting is off so that colours show as given, and the depth test is off so that later
// shapes cover earlier ones.
void Mv_OpenGL_Scene::begin_window_drawing() {
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, viewport.right() + 1, 0, viewport.bottom() + 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
}

// Takes back both matrices and leaves the modelview mode current. The depth test and lighting are
// switched on whatever they were before; texturing stays off.
void Mv_OpenGL_Scene::end_window_drawing() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
}

void Mv_OpenGL_Scene::draw_text(double x, double y, const QString& text) {
  if (text.isEmpty()) return;
  glRasterPos2d(x, y);
  draw_raster_text(text);
}

// Needs the raster position set beforehand. OpenGL marks a position outside the view as invalid,
// and the whole text is then dropped.
void Mv_OpenGL_Scene::draw_raster_text(const QString& text) {
  if (text.isEmpty()) return;
  GLboolean valid = GL_FALSE;
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
  if (valid == GL_FALSE) return;
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  QFont font("Sans Serif");
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  QImage image(metrics.horizontalAdvance(text) + 2, metrics.height(), QImage::Format_RGBA8888);
  image.fill(Qt::transparent);
  {
    // The block ends the painter before the image is read.
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(colour[0], colour[1], colour[2]));
    painter.drawText(0, metrics.ascent(), text);
  }
  // The raster position is the text's base line; OpenGL's rows run from the bottom.
  const QImage rows = image.mirrored();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // A bitmap of no size draws nothing but moves the raster position down by the descent, so that
  // the letters' base line lands on the given point.
  glBitmap(0, 0, 0, 0, 0, static_cast<GLfloat>(-metrics.descent()), nullptr);
  glDrawPixels(rows.width(), rows.height(), GL_RGBA, GL_UNSIGNED_BYTE, rows.constBits());
  glDisable(GL_BLEND);
}

void Mv_OpenGL_Scene::draw_color_scale(double m0, double m1) {
  if (color_scale_quantity == 10) return;
  const double b = viewport.bottom() + 1, t = b - 40;
  begin_window_drawing();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(background_color[0], background_color[1], background_color[2], 0.5f);
  glRectd(0, t - 200, 150, b);
  glDisable(GL_BLEND);
  // Eight segments need nine labels: from 0 to 80 the step is 10, with 80 at the top edge.
  const double step = (m1 - m0) * 0.125;
  glBegin(GL_QUADS);
  // Neighbouring segments share the value at their common edge, so the colours run on without a
  // break.
  for (int k = 7; k >= 0; --k) {
    draw_objects.set_scale_color(m1 - step * k);
    glVertex2d(70, t - 20 * k);
    glVertex2d(90, t - 20 * k);
    draw_objects.set_scale_color(m1 - step * (k + 1));
    glVertex2d(90, t - 20 * (k + 1));
    glVertex2d(70, t - 20 * (k + 1));
  }
  glEnd();
  glColor3f(0, 0, 0);
  draw_text(20, t + 10, quantity_title(color_scale_quantity));
  // The base line lies 5 units below the value's edge, so the digits straddle it.
  for (int n = 8; n >= 0; --n)
    draw_text(5, t - (n + 0.25) * 20, QString::fromStdString(mv_color_scale_label(m1 - step * n)));
  glLineWidth(2.0f);
  glBegin(GL_LINE_LOOP);
  glVertex2d(70, t);
  glVertex2d(70, t - 160);
  glVertex2d(90, t - 160);
  glVertex2d(90, t);
  glEnd();
  glLineWidth(1.0f);
  end_window_drawing();
}

void Mv_OpenGL_Scene::draw_damage_legend() {
  if (color_scale_quantity == 10) return;
  struct DamageClass {
    int bit, label;
    float r, g, b;
  };
  // The bits and their order match the damage_filter tests in set_result_color; the two have to
  // change together.
  static const DamageClass classes[5] = {{0x10, 30944, 1, 0, 0},
                                         {0x08, 30945, 1, 0.4f, 0.12f},
                                         {0x04, 30946, 0, 0, 1},
                                         {0x02, 30947, 0, 1, 0},
                                         {0x01, 30948, 1, 1, 0}};
  const double b = viewport.bottom() + 1;
  // Starts one row too high, because each shown class first steps down by 22.5: the first swatch's
  // top lies at b - 40. Hidden classes take no row.
  double a = b - 40 + 22.5;
  int shown = 0;
  for (const DamageClass& c : classes)
    if ((damage_filter & c.bit) != 0) ++shown;
  begin_window_drawing();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(background_color[0], background_color[1], background_color[2], 0.5f);
  glRectd(0, a - 22.5 * shown - 40, 150, b);
  glDisable(GL_BLEND);
  glColor3f(0, 0, 0);
  draw_text(22, a - 12, text_of(30938));
  for (const DamageClass& c : classes) {
    if ((damage_filter & c.bit) == 0) continue;
    a -= 22.5;
    draw_legend_swatch(70, a, 20, 15, c.r, c.g, c.b, text_of(c.label));
  }
  end_window_drawing();
}

// y is the top edge. The same rectangle is drawn filled and then as an outline, after which the
// polygon mode must return to fill or later shapes would show as outlines.
void Mv_OpenGL_Scene::draw_legend_swatch(double x, double y, double w, double h, float red, float green, float blue,
                                         const QString& label) {
  glColor3f(red, green, blue);
  glRectd(x, y - h, x + w, y);
  glColor3f(0, 0, 0);
  glLineWidth(2.0f);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glRectd(x, y - h, x + w, y);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glLineWidth(1.0f);
  draw_text(x - 30, y - 12, label);
}
