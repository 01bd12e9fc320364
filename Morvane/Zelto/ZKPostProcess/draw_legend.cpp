// The text overlay of the result picture: the colour-scale legend at the right edge with
// the shown quantity's name and, below it, the deformation scale, displacement and
// coordinate extremes, the value range, the analysis time and the product lines.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKPostProcess/COpenGLView.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// A text of the legend: its offset from the left edge, its baseline and its font.
struct LegendText {
  // Both in pixels, with y growing downwards as set up by the projection in draw_legend. The
  // offset is relative because the left edge is known only after all texts have been measured.
  double dx, y;
  int font;
  std::string text;
};

}  // namespace

int ZKPostProcess::legend_text_width(int height, const std::string& text) {
  // The glyph lists are made from this font (create_font_lists).
  QFont font(QStringLiteral("Times New Roman"));
  // Qt accepts only pixel sizes above zero, hence the lower bound of 1.
  font.setPixelSize(height > 0 ? height : 1);
  font.setStyleStrategy(QFont::NoAntialias);
  // Trailing blanks (stripped zeros) leave no ink.
  const size_t end = text.find_last_not_of(' ');
  const std::string inked = end == std::string::npos ? std::string() : text.substr(0, end + 1);
  // Each glyph list moves on by its own character's advance.
  const QFontMetrics metrics(font);
  int width = 0;
  for (char c : inked) width += metrics.horizontalAdvance(QString(QChar::fromLatin1(c)));
  return width;
}

CString ZKPostProcess::legend_title(COpenGLView* owner_view) const {
  // A shown result names itself: the document's title is the one its load gave, and the
  // user may have chosen another item since.
  if (data_attr_id > 0 && data_item > 0) return document_title();
  if (owner_view != nullptr && owner_view->GetDocument() != nullptr) return owner_view->GetDocument()->GetTitle();
  return document_title();
}

// The absolute mode gives the factor itself. The relative mode scales the largest displacement to
// a share of the model: extent 10, displacement extent 0.02 and factor 0.1 give 50. Without
// displacements the result is 0 instead of a division by zero.
double ZKPostProcess::legend_deformation_scale() const {
  if (relative_deformation == 0) return deformation_factor;
  return displacement_extent > 0.0 ? model_extent / displacement_extent * deformation_factor : 0.0;
}

CString ZKPostProcess::legend_time_text(double t) {
  const double a = std::fabs(t);
  char number[64];
  // Sizes up to 1e-10 count as zero and stay in fixed notation; other very small or very large
  // times switch to exponents, so 0.0005 becomes 5.00e-04.
  if (a > 1e-10 && (a < 0.001 || a > 99999.9)) {
    std::snprintf(number, sizeof number, "%8.2e", t);
  } else {
    // Digits before the point are paid for with decimals, which keeps the text within eight
    // characters for positive times: 123.4 has a truncated logarithm of 2 and prints with 3
    // decimals as 123.400. Times up to 1 skip the logarithm, which has no finite value at zero.
    const int decimals = a > 1.0 ? 5 - static_cast<int>(std::trunc(std::log10(a))) : 5;
    char pattern[32];
    std::snprintf(pattern, sizeof pattern, "%%8.%1if", decimals);
    std::snprintf(number, sizeof number, pattern, t);
  }
  char line[96];
  std::snprintf(line, sizeof line, "Time: %8s", number);
  return CString(line);
}

// The name is the first word of the title, the item whatever follows the marker: "STRESS at nodes
// for item: S1" gives STRESS and S1. A title without a blank, or starting with one, is taken whole
// as the name.
void ZKPostProcess::legend_title_rows(const CString& title, CString& name, CString& item) {
  const std::string text = title.GetString();
  const size_t blank = text.find(' ');
  name = CString(blank == std::string::npos || blank == 0 ? text.c_str() : text.substr(0, blank).c_str());
  const size_t at = text.find("for item: ");
  // The marker is 10 characters long. Without it, or with nothing after it, the item falls back to
  // a fixed text.
  const std::string rest = at == std::string::npos || at == 0 ? std::string() : text.substr(at + 10);
  item = CString(rest.empty() ? "Damage coeff." : rest.c_str());
}

void ZKPostProcess::draw_legend(COpenGLView* owner_view) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const double w = viewport[2], h = viewport[3];
  glLineWidth(1.0f);
  const bool depth_was_on = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  const bool lighting_was_on = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  if (depth_was_on) glDisable(GL_DEPTH_TEST);
  if (lighting_was_on) {
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_COLOR_MATERIAL);
  }
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // The two calls map pixels to clip space with the origin at the top left: the point (0, 0) lands
  // at (-1, 1) and (w, h) at (1, -1).
  glScaled(2.0 / w, -2.0 / h, 1.0);
  glTranslated(-w / 2, -h / 2, 0.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  const double F = font_size, L = 1.7 * F;
  double x0 = w - static_cast<double>(font_size * 95) / 12.0 * legend_width / 12.0;
  const float text_colour = background == 2 ? 0.0f : 1.0f;
  glColor3f(text_colour, text_colour, text_colour);

  CString name, item;
  legend_title_rows(legend_title(owner_view), name, item);
  const double y2 = 20.0 + L, y3 = y2 + 0.5 * L;
  // Texts are laid out first: the legend moves left until the widest one ends inside
  // the viewport.
  std::vector<LegendText> texts;
  texts.push_back({0.0, 20.0, 2, "LEGEND:"});
  texts.push_back({0.0, y2, 2, name.GetString()});
  texts.push_back({0.0, y3, 1, item.GetString()});

  // With 11 scale points and 2 subdivisions there are 20 colour fields and 21 levels. The
  // subdivision count must not be zero, since rows are divided by it below.
  const int n = scale_count, s = iso_subdivisions, m = (n - 1) * s;
  const int kept = iso_levels.GetSize();
  iso_levels.SetSize(m + 1, -1);
  // Entries beyond the former size are set to 0, because the loops below read all m + 1 levels.
  for (int i = kept + 1; i <= m + 1; ++i) iso_levels(i) = 0.0;
  // draw_limits leaves 1e20 and -1e20 in the value range when it met no value; ends of such size
  // are taken as no scale, and the labels are left out.
  const bool valid = !(std::fabs(iso_levels(1)) > 1.5e19 && std::fabs(iso_levels(m + 1)) > 1.5e19);
  const double yb = y3 + L;
  for (int k = 0; k <= m && valid; ++k) {
    const double yk = yb + k * L, vk = iso_levels(m + 1 - k);
    const bool scale_point = k % s == 0;
    // Rows count from the top, so row k belongs to level m + 1 - k. With n = 11 and s = 2, row 4
    // is scale point 11 - 4 / 2 = 9; odd rows lie between scale points and are never fixed.
    const bool fixed = scale_point && n - k / s >= 1 && n - k / s <= scale_fixed.GetSize() && scale_fixed(n - k / s) != 0;
    CString label;
    if (fixed || k == 0 || k == m)
      label = zkreal_to_zkstring_ex(vk, legend_width, legend_precision, legend_left_align, 1);
    else
      label = zkreal_to_zkstring_ex(vk, legend_inner_width, legend_inner_precision, legend_left_align, 1);
    texts.push_back({L + 5, yk + 0.25 * F, fixed ? 2 : 1, label.GetString()});
  }
  double y = yb + (m + 1) * L;
  auto line = [&](const char* text) {
    texts.push_back({0.0, y, 1, text});
    y += L;
  };
  auto value_line = [&](const char* label, double v) {
    CString text(label);
    text += zkreal_to_zkstring_ex(v, legend_width - 2, -1, 0, 1);
    line(text.GetString());
  };
  if (draw_deformed != 0 || deformed_mesh_mode != 0) {
    line("Deformation scale:");
    line(zkreal_to_zkstring_ex(legend_deformation_scale(), legend_width, -1, 0, 1).GetString());
    y += 0.5 * L;
  }
  static const char* const kDisplacementLabels[6] = {"Max. U_x:", "Min. U_x:", "Max. U_y:",
                                                     "Min. U_y:", "Max. U_z:", "Min. U_z:"};
  static const char* const kCoordinateLabels[6] = {"Max. X: ", "Min. X: ", "Max. Y: ",
                                                   "Min. Y: ", "Max. Z: ", "Min. Z: "};
  // The boxes hold minimum before maximum for each axis while the labels name the maximum first,
  // so the index is swapped in pairs: 0 reads 1, 1 reads 0, 2 reads 3.
  for (int k = 0; k < 6; ++k) value_line(kDisplacementLabels[k], displacement_box[k % 2 == 0 ? k + 1 : k - 1]);
  y += 0.5 * L;
  for (int k = 0; k < 6; ++k) value_line(kCoordinateLabels[k], model_box[k % 2 == 0 ? k + 1 : k - 1]);
  y += 0.5 * L;
  if (valid) {
    value_line("Max.Val:", scale_values(n));
    value_line("Min.Val:", scale_values(1));
  } else {
    // Two blank rows keep the time and the lines below it at the same height as with a valid
    // scale.
    line("");
    line("");
  }
  y += 0.5 * L;
  ZKFEModel* model = FE_Model_Ptr.get();
  line(legend_time_text(model != nullptr ? model->current_time : 0.0).GetString());
  y += 0.5 * L;
  line("ZELTO");
  line("Morvane");

  double widest = 0.0;
  for (const LegendText& t : texts) widest = std::max(widest, t.dx + legend_text_width(font_size, t.text));
  // In a viewport 800 wide, a widest text of 130 forces the left edge to 666 or less, leaving 4
  // pixels of margin.
  x0 = std::min(x0, w - widest - 4.0);
  legend_left_edge = x0;
  const double xb = x0 + L;
  glBegin(GL_QUADS);
  for (int i = 0; i < m; ++i) {
    double upper = iso_levels(m + 1 - i), lower = iso_levels(m - i);
    const double top = yb + i * L, bottom = yb + (i + 1) * L;
    // Equal colours at top and bottom give a flat field; with different ones OpenGL blends between
    // the two levels.
    if (discrete_bands != 0) upper = lower = 0.5 * (upper + lower);
    set_value_colour(&upper, 1);
    glVertex2d(xb, top);
    glVertex2d(x0, top);
    set_value_colour(&lower, 1);
    glVertex2d(x0, bottom);
    glVertex2d(xb, bottom);
  }
  glEnd();

  glColor3f(text_colour, text_colour, text_colour);
  glBegin(GL_LINES);
  // The top and bottom lines cover the left half of the bar; the tick marks drawn below add the
  // right half.
  glVertex2d(x0, yb), glVertex2d(xb - 0.5 * L, yb);
  glVertex2d(x0, yb + m * L), glVertex2d(xb - 0.5 * L, yb + m * L);
  glVertex2d(x0, yb), glVertex2d(x0, yb + m * L);
  glVertex2d(xb, yb), glVertex2d(xb, yb + m * L);
  for (int k = 0; k <= m; ++k) glVertex2d(x0 + 0.5 * L, yb + k * L), glVertex2d(xb, yb + k * L);
  glEnd();
  // Font 2 is made with font 1 where the view gave none.
  const int second = font_list_base_2 != 0 ? font_list_base_2 : font_list_base;
  for (const LegendText& t : texts) print_text_3d(t.font == 2 ? second : font_list_base, t.text.c_str(), x0 + t.dx, t.y, 0.0);

  // Each matrix mode has its own stack, so the mode must be chosen before its pop. The modelview
  // mode is left current.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  if (lighting_was_on) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
  }
  if (depth_was_on) glEnable(GL_DEPTH_TEST);
}
