/*
 * Computes the signed area and centroid of a loading polygon, and combines the surface loads of a
 * ceiling into one value each for the pushover and the static analysis. A loading area keeps its
 * own copies of its vertices, and its area and centroid are refreshed only by an explicit call.
 * Loads and factors start from the document's building standard, with built-in values behind it.
 * Both classes store their fields in a fixed order, some of them only from a certain file version
 * on. Loads of old files take over a value from their ceiling, so the ceilings must be in the
 * document before the loads are read.
 */
#include "Project/MvCeilingLoad.h"

#include <algorithm>
#include <cmath>

#include "Project/MvArchiveFields.h"
#include "Project/MvArchiveText.h"
#include "Project/MvCeiling.h"
#include "Project/MvSeismicParameters.h"

ZK_IMPLEMENT_OBJECT(Mv_CeilingGeometryObject, ZKObject, 2)
ZK_IMPLEMENT_OBJECT(Mv_CeilingLoad, ZKObject, 1)

namespace {

double standard_value(const char* key, double fallback) {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  if (doc == nullptr) return fallback;
  const double* v = doc->building_standard.find_value(key);
  return v != nullptr ? *v : fallback;
}

// The standard's built-in values when there is no document.
double default_value(const char* key) {
  // Built at the first call and then reused. It also serves a key that the document's standard
  // lacks; a key unknown to both gives 0.
  static const Mv_Building_Standard built_in;
  const double* v = built_in.find_value(key);
  return standard_value(key, v != nullptr ? *v : 0.0);
}

void copy_vertices(Mv_ObjectList& to, const Mv_ObjectList& from) {
  to.RemoveAll();
  for (int i = 0; i < from.GetSize(); ++i)
    if (const Mv_Point2D* p = mv_list_at<Mv_Point2D>(from, i)) {
      Mv_Point2D* copy = new Mv_Point2D;
      *copy = *p;
      mv_list_append(to, copy);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------
// Loading area

Mv_CeilingGeometryObject::Mv_CeilingGeometryObject(const Mv_CeilingGeometryObject& src) : ZKObject(src) {
  *this = src;
}

Mv_CeilingGeometryObject& Mv_CeilingGeometryObject::operator=(const Mv_CeilingGeometryObject& src) {
  // copy_vertices empties its target before reading the source, so without this exit an area
  // assigned to itself would lose its vertices.
  if (&src == this) return *this;
  ZKObject::operator=(src);
  area = src.area;
  is_hole = src.is_hole;
  centroid = src.centroid;
  copy_vertices(vertices, src.vertices);
  id = src.id;
  return *this;
}

void Mv_CeilingGeometryObject::add_vertex(const Mv_Point2D& p) {
  Mv_Point2D* copy = new Mv_Point2D;
  *copy = p;
  mv_list_append(vertices, copy);
}

void Mv_CeilingGeometryObject::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  serialize_value(ar, area);
  serialize_value(ar, id);
  // Older files hold no such value. Reading it anyway would consume the first bytes of the
  // centroid and shift everything after it; the field keeps its earlier value instead, 0 in a new
  // object.
  if (ar.IsStoring() || Mv_ProjectDocument::project_file_version() >= 27) serialize_value(ar, is_hole);
  centroid.Serialize(ar);
  vertices.Serialize(ar);
}

// The polygon is cut into strips below each edge (for the x moment) and left of each
// edge (for the y moment), each a rectangle and a triangle; the coordinates are shifted
// to be non-negative first so that the strips have positive heights.
double Mv_CeilingGeometryObject::compute_area_and_centroid() {
  const int n = vertices.GetSize();
  if (n == 0) return 0.0;
  double min_x = 0.0, min_y = 0.0;
  bool first = true;
  for (int i = 0; i < n; ++i) {
    const Mv_Point2D* p = vertex(i);
    if (p == nullptr) continue;
    if (first || p->x < min_x) min_x = p->x;
    if (first || p->y < min_y) min_y = p->y;
    first = false;
  }
  // Only negative coordinates cause a shift: a smallest x of -3 gives sx = 3, a smallest x of 2
  // gives 0.
  const double sx = std::max(0.0, -min_x), sy = std::max(0.0, -min_y);
  double A = 0.0, Mx = 0.0, My = 0.0;
  for (int i = 0; i < n; ++i) {
    const Mv_Point2D* p1 = vertex(i);
    const Mv_Point2D* p2 = vertex((i + 1) % n);
    if (p1 == nullptr || p2 == nullptr) continue;
    const double x1 = p1->x + sx, y1 = p1->y + sy, x2 = p2->x + sx, y2 = p2->y + sy;
    const double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1), T = w * h / 2.0;
    // Edges running right add their strip and edges running left subtract it, which leaves the
    // inside of a clockwise polygon positive.
    const double s = x2 > x1 ? 1.0 : -1.0;
    const double R = std::min(y1, y2) * w * s;
    // The x of the higher end. The triangle on top of the rectangle has its corners at x1, x2 and
    // this x, so their mean is its centre.
    const double xh = y1 <= y2 ? x2 : x1;
    A += T * s + R;
    Mx += (x1 + x2) * R / 2.0 + T * s * (x1 + x2 + xh) / 3.0;
    // The same for strips reaching to the y axis: edges running down add, edges running up
    // subtract, and yr is the y of the end further right.
    const double s2 = y2 < y1 ? 1.0 : -1.0;
    const double R2 = std::min(x1, x2) * h * s2;
    const double yr = x1 <= x2 ? y2 : y1;
    A += T * s2 + R2;
    My += (y1 + y2) * R2 / 2.0 + T * s2 * (y1 + y2 + yr) / 3.0;
  }
  // Both sets of strips measure the whole polygon, so A holds the area twice. The clockwise square
  // (0,0), (0,2), (2,2), (2,0) gets 4 from its top edge and 4 from its right edge: A = 8, area =
  // 4, and with Mx = My = 4 the centroid is (1, 1).
  area = A / 2.0;
  // A polygon without area has no centroid: it keeps the one it had.
  if (area != 0.0) {
    // Moments and area change sign together, so counterclockwise vertices give the same centroid.
    // Subtracting the shift returns to plan coordinates.
    centroid.x = Mx / area - sx;
    centroid.y = My / area - sy;
  }
  return area;
}

// ---------------------------------------------------------------------------------
// Ceiling load

Mv_CeilingLoad::Mv_CeilingLoad() {
  dead_load = default_value("ceilingLoadDeadLoad");
  permanent_load = default_value("ceilingLoadPermanentLoad");
  live_load = default_value("ceilingLoadLifeLoad");
  snow_load = default_value("ceilingLoadSnowLoad");
  // Quiet, since the factors of a new load are still 0 and setting them is no change worth
  // logging.
  set_default_factors(1);
}

Mv_CeilingLoad::Mv_CeilingLoad(const Mv_CeilingLoad& src) : ZKObject(src) { *this = src; }

Mv_CeilingLoad& Mv_CeilingLoad::operator=(const Mv_CeilingLoad& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  // The copy has the id of its source, so the two cannot be told apart by id until one is changed.
  id = src.id;
  selected = 0;
  name = src.name;
  ceiling_id = src.ceiling_id;
  spare_1 = src.spare_1;
  dead_load = src.dead_load;
  permanent_load = src.permanent_load;
  live_load = src.live_load;
  snow_load = src.snow_load;
  gamma_gp = src.gamma_gp;
  phi_l = src.phi_l;
  psi_2l = src.psi_2l;
  phi_s = src.phi_s;
  psi_2s = src.psi_2s;
  gamma_gs = src.gamma_gs;
  psi_0s = src.psi_0s;
  gamma_ql = src.gamma_ql;
  gamma_qs = src.gamma_qs;
  spare_2 = src.spare_2;
  return *this;
}

bool Mv_CeilingLoad::set_default_factors(int quiet) {
  const struct {
    double* field;
    const char* key;
    int label;
  } factors[] = {{&gamma_gp, "ceilingLoadPermanentGammaG", 30438}, {&phi_l, "ceilingLoadLifeLoadPOPhi", 30779},
                 {&psi_2l, "ceilingLoadLifeLoadPOKsi2", 30780},    {&phi_s, "ceilingLoadSnowLoadPOPhi", 30781},
                 {&psi_2s, "ceilingLoadSnowLoadPOKsi2", 30782},    {&gamma_gs, "ceilingLoadPermanentCoefStatic", 30775},
                 {&gamma_ql, "ceilingLoadLifeLoadGammaQ", 30776},  {&gamma_qs, "ceilingLoadSnowLoadGammaQ", 30783},
                 {&psi_0s, "ceilingLoadSnowLoadKsi0", 30784}};
  if (quiet == 0) {
    // Without a ceiling of that id the prefix names the load itself.
    CString prefix = mv_localized_string(30016) + ": ";
    CString ceiling_name = name;
    if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document())
      for (int i = 0; i < doc->ceilings.GetSize(); ++i) {
        const Mv_Topology_Object* c = mv_list_at<Mv_Topology_Object>(doc->ceilings, i);
        if (c != nullptr && c->id == ceiling_id) {
          ceiling_name = c->name;
          break;
        }
      }
    prefix += ceiling_name;
    for (const auto& f : factors)
      mv_log_value_change(prefix, mv_localized_string(f.label), *f.field, default_value(f.key));
  }
  // Has to follow the logging, which reads the old values through the same pointers.
  for (const auto& f : factors) *f.field = default_value(f.key);
  return true;
}

double Mv_CeilingLoad::get_pushover_load() const {
  // With factors of 1 except psi_2l = 0.3, a dead load of 3, a permanent load of 1.5, a live load
  // of 2 and no snow, the result is 4.5 + 0.6 = 5.1.
  return gamma_gp * (dead_load + permanent_load) + phi_l * psi_2l * live_load + phi_s * psi_2s * snow_load;
}

double Mv_CeilingLoad::get_static_load() const {
  // Here the live load has a single factor and only snow has a second one. Loads of 3, 1, 2 and 1
  // with gamma_gs = 1.35, gamma_ql = gamma_qs = 1.5 and psi_0s = 0.5 give 5.4 + 3 + 0.75 = 9.15.
  return gamma_gs * (dead_load + permanent_load) + gamma_ql * live_load + gamma_qs * psi_0s * snow_load;
}

void Mv_CeilingLoad::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  const bool storing = ar.IsStoring();
  const int32_t v = mv_gate_version(ar);
  mv_serialize_text(ar, name);
  serialize_value(ar, id);
  serialize_value(ar, ceiling_id);
  serialize_value(ar, spare_1);
  // A field that the file's version lacks is skipped and keeps its value, which in a new load is
  // the default from the building standard. The order and the version limits must stay as they
  // are, or existing files are read out of step.
  if (v >= 20) serialize_value(ar, dead_load);
  serialize_value(ar, permanent_load);
  serialize_value(ar, live_load);
  if (v >= 7)
    for (double* d : {&snow_load, &gamma_gp, &phi_l, &phi_s, &gamma_gs, &gamma_ql, &gamma_qs}) serialize_value(ar, *d);
  if (v >= 22)
    for (double* d : {&psi_2l, &psi_2s, &psi_0s}) serialize_value(ar, *d);
  serialize_value(ar, spare_2);
  if (storing) return;
  selected = 0;
  // Files before version 13 kept the surface load in the ceiling: it is a permanent load.
  if (v <= 12)
    if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document())
      for (int i = 0; i < doc->ceilings.GetSize(); ++i) {
        // permanent_load has been read by now, so the old value adds to it: 1.5 here and 2.0 in
        // the ceiling give 3.5. A ceiling that is not in the document yet adds nothing.
        const Mv_Topology_Object* c = mv_list_at<Mv_Topology_Object>(doc->ceilings, i);
        if (c != nullptr && c->id == ceiling_id) permanent_load += mv_ceiling_legacy_load(c);
      }
}
