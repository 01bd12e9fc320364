// Concrete by strength class, reinforcement factors, reinforced-concrete ratios, the
// normalised bar layouts of the reinforced sections and their checks.
#include <cstring>

#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"

namespace {

// Does nothing if no_log is not 0 or no document is open. The entry's header joins the category
// text and the material's name, as in "category: name".
void log_change(int no_log, int category_id, const CString& material_name, int label_id, double old_value,
                double new_value) {
  CDorsellDoc* doc = no_log == 0 ? CDorsellDoc::get_document() : nullptr;
  if (doc == nullptr) return;
  CString header;
  header.Format("%s: %s", mv_localized_string(category_id).GetString(), material_name.GetString());
  doc->log_value_change(mv_localized_string(label_id), old_value, new_value, header);
}

void add_point(Mv_ObjectList& points, double x, double y) { mv_list_append(points, new Mv_Point2D(x, y)); }

// With show at 0 the check stays silent and the caller just returns its 0.
void refuse(int show, int text_id) {
  if (show == 0) return;
  if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document())
    doc->show_message_box(mv_localized_string(text_id), MV_MB_ERROR);
}

// Bars of a lintel or ring: v up the height h, u across the width b.
void section_bar_positions(const Mv_Reinforcements_Heap& bars, double h, double b, Mv_ObjectList& points) {
  points.RemoveAll();
  // Both coordinates are scaled so that the section's edges lie at -1 and 1, and the sign of the
  // width is turned. With h = 0.4 and b = 0.3, a bar at u = 0.05, v = 0.1 becomes (-0.5, 0.667). h
  // and b must not be 0.
  for (int i = 0; i < bars.GetSize(); ++i)
    if (const Mv_Topology_Reinforcement* bar = bars.bar(i))
      add_point(points, (bar->v - h / 2.0) / (h / 2.0), -(bar->u - b / 2.0) / (b / 2.0));
}

// Bars given in the material's length x thickness frame, centred in the section L x t.
void absolute_bar_positions(const Mv_Reinforcements_Heap& bars, double length, double thickness, double t, double L,
                            Mv_ObjectList& points) {
  points.RemoveAll();
  // The bar keeps its real distance from the centre; only the scale comes from the section. With
  // length 1.0, u = 0.1 lies 0.4 before the centre, which gives -0.4 for L = 2.0. In a section
  // shorter than the material's frame a bar can fall outside -1 to 1.
  for (int i = 0; i < bars.GetSize(); ++i)
    if (const Mv_Topology_Reinforcement* bar = bars.bar(i))
      add_point(points, (bar->u - length / 2.0) / (L / 2.0), (bar->v - thickness / 2.0) / (t / 2.0));
}

// The two callers fill this by position in braces, so the order of the members must match theirs.
// cover is in thousandths of the unit of the other lengths.
struct VerticalLayout {
  int vertical_on, vertical_layers;
  double cover, s_vl, l_vl, s_vr, l_vr, s_v;
};

int vertical_bar_positions(const VerticalLayout& m, double t, double L, Mv_ObjectList& points) {
  points.RemoveAll();
  // Both early returns leave points empty, and 0 tells the caller that there is no vertical
  // layout.
  if (m.vertical_on == 0) return 0;
  // A spacing that is not positive (a damaged file) would never leave the wall's end.
  if (!(m.s_vl > 0.0 && m.s_vr > 0.0 && m.s_v > 0.0)) return 0;
  const double c = m.cover / 1000.0;
  const int n = m.vertical_layers;
  const double half = L / 2.0;
  // Positions are fractions of the half length and half thickness. With L = 2, t = 0.3 and a cover
  // of 50, the outermost bar lies at x0 = 0.95 and the outer layers at d = 0.667.
  const double x0 = 1.0 - c / half;
  const double d = (t / 2.0 - c) / (t / 2.0);
  for (int i = 1; i <= n; ++i) {
    double y = 0.0;
    // A single layer stays in the middle at y = 0. Two to four layers are spread evenly between -d
    // and d.
    if (n == 2) y = i == 1 ? d : -d;
    if (n == 3) y = i == 1 ? -d : i == 2 ? 0.0 : d;
    if (n == 4) y = i == 1 ? -d : i == 2 ? -d / 3.0 : i == 3 ? d / 3.0 : d;
    double s = m.s_vl;
    // Walks from the left end to the middle, with x as the mirrored position. The step that would
    // leave the end zone l_vl already uses s_v. With half = 1, x0 = 0.95, s_vl = 0.2, l_vl = 0.5
    // and s_v = 0.3 the bars lie at -0.95, -0.75, -0.55 and -0.25, and the next step passes the
    // middle, so one more goes to 0.
    for (double x = x0; x > 0.0;) {
      const double next = x - s / half;
      if (next < 1.0 - m.l_vl / half) s = m.s_v;
      add_point(points, -x, y);
      if (next < 0.0 && x > 0.75 * m.s_v) add_point(points, 0.0, y);
      x -= s / half;
    }
    // The left walk may have left s at s_v, so it is set anew. This walk adds no bar at the
    // middle, which would double the one from the left.
    s = m.s_vr;
    for (double x = x0; x > 0.0;) {
      if (x - s / half < 1.0 - m.l_vr / half) s = m.s_v;
      add_point(points, x, y);
      x -= s / half;
    }
  }
  return 1;
}

// The first text is compared with the material's concrete_class, the second completes the keys of
// the building standard.
const char* const CONCRETE_CLASSES[][2] = {
    {"C12/15", "C12"}, {"C16/20", "C16"}, {"C20/25", "C20"}, {"C25/30", "C25"}, {"C30/37", "C30"},
    {"C35/45", "C35"}, {"C40/50", "C40"}, {"C45/55", "C45"}, {"C50/60", "C50"}, {"C55/67", "C55"},
    {"C60/75", "C60"}, {"C70/85", "C70"}, {"C80/95", "C80"}, {"C90/105", "C90"}};

// "fck" and "C25" give the key "fck_EN2_1_1_C25". A key the standard does not hold yields 0.
double class_key(const char* base, const char* suffix) {
  CString name;
  name.Format("%s_EN2_1_1_%s", base, suffix);
  return mv_standard_value(name.GetString());
}

}  // namespace

int Mv_Material_Concrete::update_from_class(int no_log) {
  const char* suffix = nullptr;
  // The class text must match a row exactly, including case and the part after the slash. An
  // unknown class returns 0 and leaves the material unchanged.
  for (const auto& row : CONCRETE_CLASSES)
    if (std::strcmp(concrete_class.GetString(), row[0]) == 0) suffix = row[1];
  if (suffix == nullptr) return 0;
  const double new_fck = class_key("fck", suffix), new_E = class_key("ec", suffix), new_G = class_key("gc", suffix),
               new_fcvk = class_key("fcvk", suffix), new_eps_cu3 = class_key("eps_cu3", suffix),
               new_eps_c3 = class_key("eps_c3", suffix), new_gamma_C = mv_standard_value("gamma_C_RC_EN2_1_1");
  // The log takes the old values from the fields, so these calls must stay ahead of the
  // assignments.
  log_change(no_log, 30006, name, 30132, fck, new_fck);
  log_change(no_log, 30006, name, 30365, E, new_E);
  log_change(no_log, 30006, name, 30366, G, new_G);
  log_change(no_log, 30006, name, 30373, gamma_C, new_gamma_C);
  log_change(no_log, 30006, name, 30882, eps_cu3, new_eps_cu3);
  log_change(no_log, 30006, name, 30884, eps_c3, new_eps_c3);
  fck = new_fck;
  E = new_E;
  G = new_G;
  fcvk = new_fcvk;
  gamma_C = new_gamma_C;
  eps_cu3 = new_eps_cu3;
  eps_c3 = new_eps_c3;
  return 1;
}

int Mv_Material_Reinforcement::set_default_factors(int no_log) {
  const double new_gamma = mv_standard_value("gamma_S_RC_EN2_1_1");
  const double new_ratio = mv_standard_value("reinforcementDefaultFykFym");
  // Logged before the assignment for the same reason as in the concrete's update.
  log_change(no_log, 30007, name, 30158, gamma_S, new_gamma);
  log_change(no_log, 30007, name, 30340, fyk_fym, new_ratio);
  gamma_S = new_gamma;
  fyk_fym = new_ratio;
  return 1;
}

int Mv_Material_ReinforcedConcrete::set_default_ratios(int no_log) {
  const double new_n = mv_standard_value("rho_n"), new_t = mv_standard_value("rho_t");
  log_change(no_log, 30397, name, 30777, rho_n, new_n);
  log_change(no_log, 30397, name, 30778, rho_t, new_t);
  rho_n = new_n;
  rho_t = new_t;
  return 1;
}

int Mv_BeamSection::get_bar_positions(Mv_ObjectList& points) const {
  section_bar_positions(bars, h, b, points);
  return 1;
}

int Mv_Material_Masonry_Reinf::get_absolute_bar_positions(Mv_ObjectList& points, double t, double L) const {
  absolute_bar_positions(bars, length, thickness, t, L, points);
  return 1;
}

int Mv_Material_ReinforcedConcrete::get_absolute_bar_positions(Mv_ObjectList& points, double t, double L) const {
  absolute_bar_positions(bars, length, thickness, t, L, points);
  return 1;
}

int Mv_Material_Masonry_Reinf::get_vertical_bar_positions(Mv_ObjectList& points, double t, double L) const {
  return vertical_bar_positions({vertical_on, vertical_layers, cover, s_vl, l_vl, s_vr, l_vr, s_v}, t, L, points);
}

int Mv_Material_ReinforcedConcrete::get_vertical_bar_positions(Mv_ObjectList& points, double t, double L) const {
  return vertical_bar_positions({vertical_on, vertical_layers, cover, s_vl, l_vl, s_vr, l_vr, s_v}, t, L, points);
}

int Mv_Material_Lintel::validate(int show) const {
  // Tests just for the unset id -1; whether the id names a concrete of the project is not checked
  // here. The bars are then held against b for u and h for v.
  if (concrete_id == -1) {
    refuse(show, 30927);
    return 0;
  }
  return bars.validate_positions(b, h, show != 0) ? 1 : 0;
}

int Mv_Material_Masonry_Reinf::validate(int show) const {
  // The first condition that applies gives the message: brick, then concrete, then vertical
  // reinforcement. The last one counts only while the vertical bars are switched on.
  const int text_id = brick_id == -1                                   ? 30957
                      : concrete_id == -1                              ? 30927
                      : vertical_on != 0 && vertical_material_id == -1 ? 30958
                                                                       : 0;
  if (text_id != 0) {
    refuse(show, text_id);
    return 0;
  }
  return bars.validate_positions(length, thickness, show != 0) ? 1 : 0;
}

int Mv_Material_ReinforcedConcrete::validate(int show) const {
  const int text_id = concrete_id == -1 ? 30927 : vertical_on != 0 && vertical_material_id == -1 ? 30958 : 0;
  if (text_id != 0) {
    refuse(show, text_id);
    return 0;
  }
  return bars.validate_positions(length, thickness, show != 0) ? 1 : 0;
}
