/*
 * Keeps the plan geometry of one ceiling as lists of points, lines, hole points and loading areas,
 * and turns an outline into that geometry. New lines pass through add_line or insert_next_line,
 * and add_line merges their ends into stored points, so neighbouring lines meet in one point.
 * Conflict resolution then tests each line against the points and the other lines, and either
 * marks what it finds or splits the lines there. Ids come from counters that are not saved:
 * loading sets them to 0, and the next addition works them out from the list.
 */
#include "Project/MvCeiling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Project/MvArchiveFields.h"
#include "Project/MvArchiveText.h"

ZK_IMPLEMENT_OBJECT(Mv_Topology_Ceiling, Mv_Topology_Object, 1)

namespace {

// Added to a squared distance in the overlap test, so two collinear lines that merely touch do not
// count as overlapping.
constexpr double kEps = 1.1920928955078125e-07;  // 2^-23

// The search starts from 0, so an empty list or one without a T gives 0.
template <class T>
int32_t largest_id(const Mv_ObjectList& list) {
  int32_t largest = 0;
  for (int i = 0; i < list.GetSize(); ++i)
    if (const T* o = mv_list_at<T>(list, i)) largest = std::max(largest, o->id);
  return largest;
}

// The variant for lists of points, lines or areas, whose ids have no common base here; other
// objects are skipped.
int32_t largest_list_id(const Mv_ObjectList& list) {
  int32_t largest = 0;
  for (int i = 0; i < list.GetSize(); ++i) {
    const ZKObject* o = list[i];
    if (const Mv_Point2D* p = dynamic_cast<const Mv_Point2D*>(o))
      largest = std::max(largest, p->id);
    else if (const Mv_Line2D* l = dynamic_cast<const Mv_Line2D*>(o))
      largest = std::max(largest, l->id);
    else if (const Mv_CeilingGeometryObject* a = dynamic_cast<const Mv_CeilingGeometryObject*>(o))
      largest = std::max(largest, a->id);
  }
  return largest;
}

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The lower end of a line: smaller y beyond the end's tolerance, or the same y within it
// and smaller x beyond it.
const Mv_Point2D& lower_end(const Mv_Line2D& l) {
  const Mv_Point2D& a = l.start;
  const Mv_Point2D& b = l.end;
  const double t = a.tolerance;
  if (a.y < b.y - t) return a;
  if (std::fabs(a.y - b.y) <= t && a.x < b.x - t) return a;
  return b;
}

// The same order as lower_end, with the tolerance of p.
bool is_below(const Mv_Point2D& p, const Mv_Point2D& q) {
  const double t = p.tolerance;
  return p.y < q.y - t || (std::fabs(p.y - q.y) <= t && p.x < q.x - t);
}

// Squared length, to be compared with squared distances only.
double length2(const Mv_Line2D& l) {
  const double dx = l.end.x - l.start.x, dy = l.end.y - l.start.y;
  return dx * dx + dy * dy;
}

}  // namespace

// A null pointer or another kind of object gives 0.
double mv_ceiling_legacy_load(const Mv_Topology_Object* object) {
  const Mv_Topology_Ceiling* c = dynamic_cast<const Mv_Topology_Ceiling*>(object);
  return c != nullptr ? c->legacy_load : 0.0;
}

Mv_Topology_Ceiling::Mv_Topology_Ceiling(const Mv_Topology_Ceiling& src) : Mv_Topology_Object(src) { *this = src; }

// Members are copied by hand: one left out here keeps its old value, also in copy construction,
// which runs through this operator. The id counters travel with the lists they belong to.
Mv_Topology_Ceiling& Mv_Topology_Ceiling::operator=(const Mv_Topology_Ceiling& src) {
  if (&src == this) return *this;
  Mv_Topology_Object::operator=(src);
  selected = src.selected;
  next_point_id = src.next_point_id;
  next_line_id = src.next_line_id;
  next_hole_id = src.next_hole_id;
  next_area_id = src.next_area_id;
  ceiling_load_id = src.ceiling_load_id;
  mesh_link_id = src.mesh_link_id;
  height = src.height;
  legacy_load = src.legacy_load;
  reserved_2 = src.reserved_2;
  area = src.area;
  level = src.level;
  rc_ring_material_id = src.rc_ring_material_id;
  centroid = src.centroid;
  conflict_tolerance = src.conflict_tolerance;
  outline = src.outline;
  points = src.points;
  lines = src.lines;
  holes = src.holes;
  loading_areas = src.loading_areas;
  return *this;
}

// A counter of 0 means not yet determined. With ids 3 and 7 in the list it becomes 8, 8 is
// returned and 9 is kept; an empty list starts at id 0.
int32_t Mv_Topology_Ceiling::take_id(int32_t& counter, const Mv_ObjectList& list) {
  if (counter == 0) counter = list.GetSize() == 0 ? 0 : largest_list_id(list) + 1;
  return counter++;
}

// A point within p's tolerance is reused, otherwise a copy is stored. The copy gets a new id in
// place of the one p carries.
Mv_Point2D* Mv_Topology_Ceiling::find_or_add_point(const Mv_Point2D& p) {
  for (int i = 0; i < points.GetSize(); ++i)
    if (Mv_Point2D* q = point_at(i); q != nullptr && q->matches(p, p.tolerance)) return q;
  Mv_Point2D* copy = new Mv_Point2D;
  *copy = p;
  // The id is taken before the copy joins the list, so the search for the largest id does not see
  // the copy's old one.
  copy->id = take_id(next_point_id, points);
  return mv_list_append(points, copy);
}

Mv_Point2D* Mv_Topology_Ceiling::find_or_add_hole_point(const Mv_Point2D& p) {
  for (int i = 0; i < holes.GetSize(); ++i)
    if (Mv_Point2D* q = hole_at(i); q != nullptr && q->matches(p, p.tolerance)) return q;
  Mv_Point2D* copy = new Mv_Point2D;
  *copy = p;
  copy->id = take_id(next_hole_id, holes);
  return mv_list_append(holes, copy);
}

// Lines ending in the point go with it, found by the id of their ends and not by position. The
// user is asked only if there are such lines, and a No leaves everything unchanged; without a
// document they go unasked.
bool Mv_Topology_Ceiling::remove_point(int index) {
  const Mv_Point2D* p = index >= 0 && index < points.GetSize() ? point_at(index) : nullptr;
  if (p == nullptr) return false;
  const int32_t id = p->id;
  std::vector<int> used;
  for (int i = 0; i < lines.GetSize(); ++i)
    if (const Mv_Line2D* l = line_at(i); l != nullptr && (l->start.id == id || l->end.id == id)) used.push_back(i);
  if (!used.empty()) {
    Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
    if (doc != nullptr && doc->show_message_box(mv_localized_string(30729), MV_MB_YESNO_EXCLAMATION) == MV_IDNO)
      return false;
    // Highest index first, so the removals do not shift the indices still to come.
    for (auto it = used.rbegin(); it != used.rend(); ++it) lines.RemoveAtC(*it);
  }
  points.RemoveAtC(index);
  return true;
}

int Mv_Topology_Ceiling::next_line_id_from_list() const {
  return lines.GetSize() == 0 ? 0 : largest_id<Mv_Line2D>(lines) + 1;
}

// Joins the first pair of points, in list order, that has no line yet. With points A, B, C lying
// apart and only A-B drawn, the pass for A skips A itself and B and adds A-C. Null means that no
// pair is left.
Mv_Line2D* Mv_Topology_Ceiling::insert_next_line() {
  const int n = points.GetSize();
  if (n < 2) return nullptr;
  for (int i = 0; i < n; ++i) {
    const Mv_Point2D* a = point_at(i);
    if (a == nullptr) continue;
    bool any_candidate = false;
    for (int j = 0; j < n; ++j) {
      const Mv_Point2D* b = point_at(j);
      if (b == nullptr || b->matches(*a, a->tolerance)) continue;
      any_candidate = true;
      const Mv_Line2D candidate(*a, *b);
      bool exists = false;
      for (int k = 0; k < lines.GetSize() && !exists; ++k)
        if (const Mv_Line2D* l = line_at(k); l != nullptr && *l == candidate) exists = true;
      if (exists) continue;
      if (next_line_id == 0) next_line_id = next_line_id_from_list();
      Mv_Line2D* line = new Mv_Line2D(*a, *b);
      line->id = next_line_id++;
      return mv_list_append(lines, line);
    }
    // Every point lies on the first one: nothing can be joined.
    if (!any_candidate) return nullptr;
  }
  return nullptr;
}

// Returns the equal line if there is one, else a new line between stored points.
Mv_Line2D* Mv_Topology_Ceiling::add_line(const Mv_Line2D& line) {
  for (int k = 0; k < lines.GetSize(); ++k)
    if (Mv_Line2D* l = line_at(k); l != nullptr && *l == line) return l;
  if (next_line_id == 0) next_line_id = next_line_id_from_list();
  const Mv_Point2D a = *find_or_add_point(line.start);
  const Mv_Point2D b = *find_or_add_point(line.end);
  // Both ends fell on the same place, so there is no line and the caller gets null; points added
  // just above stay in the list.
  if (a.matches(b, a.tolerance)) return nullptr;
  Mv_Line2D* added = new Mv_Line2D(a, b);
  added->id = next_line_id++;
  return mv_list_append(lines, added);
}

Mv_Line2D* Mv_Topology_Ceiling::add_line_between(const Mv_Point2D& p, const Mv_Point2D& q) {
  return add_line(Mv_Line2D(p, q));
}

Mv_CeilingGeometryObject* Mv_Topology_Ceiling::add_loading_area(const Mv_CeilingGeometryObject& a) {
  Mv_CeilingGeometryObject* copy = new Mv_CeilingGeometryObject(a);
  copy->id = take_id(next_area_id, loading_areas);
  return mv_list_append(loading_areas, copy);
}

// Existing points are left alone and their number is returned. The result is 0 for an empty
// outline and also after a build, so it does not tell the two apart.
int Mv_Topology_Ceiling::build_points_from_outline() {
  if (points.GetSize() > 0) return points.GetSize();
  if (outline.GetSize() == 0) return 0;
  for (int i = 0; i < outline.GetSize(); ++i) {
    const Mv_Point3D* c = mv_list_at<Mv_Point3D>(outline, i);
    if (c == nullptr) continue;
    Mv_Point2D p(c->x, c->y, MV_POINT_TOLERANCE);
    p.id = c->id;
    find_or_add_point(p);
  }
  // Counted after merging: an outline A, B, C, D, A yields four points, the lines A-B, B-C, C-D
  // and the closing D-A.
  const int n = points.GetSize();
  for (int k = 0; k + 1 < n; ++k) add_line_between(*point_at(k), *point_at(k + 1));
  if (n > 1) add_line_between(*point_at(n - 1), *point_at(0));
  return 0;
}

// Returns 1 for a crossing inside both lines, with the place in out, -1 for collinear lines that
// overlap, and 0 otherwise; out is (0, 0) unless the result is 1.
int Mv_Topology_Ceiling::intersect_lines(const Mv_Line2D& b, const Mv_Line2D& q, Mv_Point2D& out) const {
  const double g = conflict_tolerance;
  out.x = 0.0;
  out.y = 0.0;
  const double dbx = b.end.x - b.start.x, dby = b.end.y - b.start.y;
  const double dqx = q.end.x - q.start.x, dqy = q.end.y - q.start.y;
  const double d = (q.start.x - q.end.x) * (b.start.y - b.end.y) - (q.start.y - q.end.y) * (b.start.x - b.end.x);
  // d equals den below except for its sign, so this test also keeps the divisions away from zero.
  // For b (0,0)-(4,0) and q (2,-1)-(2,1), den is 8, s and r are both 0.5, and the crossing is
  // (2,0).
  if (std::fabs(d) >= g) {
    // b.start + s (b.end - b.start) = q.start + r (q.end - q.start)
    const double wx = q.start.x - b.start.x, wy = q.start.y - b.start.y;
    const double den = cross(dbx, dby, dqx, dqy);
    const double s = cross(wx, wy, dqx, dqy) / den;
    const double r = cross(wx, wy, dbx, dby) / den;
    // The margin g at both ends keeps lines that share a corner from counting as crossing.
    if (g < r && r < 1.0 - g && g < s && s < 1.0 - g) {
      out.x = b.start.x - s * (b.start.x - b.end.x);
      out.y = b.start.y - s * (b.start.y - b.end.y);
      return 1;
    }
    return 0;
  }
  // Parallel but not on the same straight line: no conflict.
  if (std::fabs(cross(b.start.x - q.start.x, b.start.y - q.start.y, b.start.x - b.end.x, b.start.y - b.end.y)) >= g)
    return 0;
  const Mv_Point2D& P = lower_end(b);
  const Mv_Point2D& Q = lower_end(q);
  const double pq = (P.x - Q.x) * (P.x - Q.x) + (P.y - Q.y) * (P.y - Q.y);
  // The line that begins lower must reach past the lower end of the other. For (0,0)-(4,0) and
  // (3,0)-(6,0), 16 exceeds 9 and they overlap; were the second to begin at (4,0), 16 against 16
  // plus kEps would not.
  const bool overlap = is_below(P, Q) ? length2(b) >= pq + kEps : length2(q) >= pq + kEps;
  return overlap ? -1 : 0;
}

// With correct set, lines are split at points lying on them and at crossings; otherwise conflicts
// are only marked. Every split starts the search again from the first line, since the list and its
// indices have changed.
bool Mv_Topology_Ceiling::resolve_line_conflicts(bool correct) {
  for (int i = 0; i < points.GetSize(); ++i)
    if (Mv_Point2D* p = point_at(i)) p->marked = 0;
  for (int i = 0; i < lines.GetSize(); ++i)
    if (Mv_Line2D* l = line_at(i)) l->marked = 0;
  bool marked_line = false;
  // Each correction removes a line and splits it; the bound only guards against
  // tolerances that would split the same place for ever.
  long corrections_left = 64L * (lines.GetSize() + points.GetSize() + 1);
  bool restart = true;
  while (restart) {
    restart = false;
    for (int i = 0; i < lines.GetSize() && !restart; ++i) {
      Mv_Line2D* b = line_at(i);
      if (b == nullptr) continue;
      // Each pass begins with fresh conflict flags, so none remain from a pass that a split cut
      // short.
      if (i == 0)
        for (int k = 0; k < points.GetSize(); ++k)
          if (Mv_Point2D* p = point_at(k)) p->in_conflict = 0;
      int j = 0;
      for (int k = 0; k < points.GetSize() && !restart; ++k) {
        Mv_Point2D* c = point_at(k);
        if (c == nullptr || !b->contains_point(*c, conflict_tolerance)) continue;
        // Once the allowance is used up, conflicts are marked as if correct were not set, and the
        // loop can end.
        if (correct && corrections_left-- > 0) {
          // Copies, because the line is removed below. The two parts are appended behind it, so
          // index i still names the old line.
          const Mv_Point2D s = b->start, e = b->end, at = *c;
          add_line_between(s, at);
          add_line_between(e, at);
          lines.RemoveAtC(i);
          restart = true;
        } else {
          b->marked = 1;
          marked_line = true;
          c->marked = 1;
          c->in_conflict = 1;
          ++j;
        }
      }
      if (restart) break;
      for (int k = 0; k < lines.GetSize() && !restart; ++k) {
        if (k == i) continue;
        const Mv_Line2D* q = line_at(k);
        if (q == nullptr) continue;
        Mv_Point2D x;
        const int r = intersect_lines(*b, *q, x);
        if (r == 1 && correct && corrections_left-- > 0) {
          const Mv_Point2D bs = b->start, be = b->end, qs = q->start, qe = q->end;
          // All four parts go through add_line with this point, so they end in one shared stored
          // point.
          Mv_Point2D crossing(x.x, x.y, MV_POINT_TOLERANCE);
          add_line(Mv_Line2D(bs, crossing));
          add_line(Mv_Line2D(be, crossing));
          add_line(Mv_Line2D(qs, crossing));
          add_line(Mv_Line2D(qe, crossing));
          // The larger index goes first; removing the smaller one first would shift the other.
          lines.RemoveAtC(std::max(i, k));
          lines.RemoveAtC(std::min(i, k));
          restart = true;
        } else if (r != 0) {
          // Overlaps land here even when correcting, as they are never split.
          ++j;
        }
      }
      if (restart) break;
      b->has_point_on = j > 0 ? 1 : 0;
      if (j > 0) {
        b->marked = 1;
        marked_line = true;
      }
    }
  }
  for (int k = 0; k < points.GetSize(); ++k) {
    Mv_Point2D* p = point_at(k);
    if (p == nullptr) continue;
    // A closed outline has at least two line ends at each point. In an open chain A-B-C, A and C
    // have one each and are marked, B is not.
    int ends = 0;
    for (int i = 0; i < lines.GetSize(); ++i) {
      const Mv_Line2D* l = line_at(i);
      if (l != nullptr && (l->start.matches(*p, l->start.tolerance) || l->end.matches(*p, l->end.tolerance))) ++ends;
    }
    if (ends < 2) {
      p->marked = 1;
      p->in_conflict = 1;
    }
  }
  return points.GetSize() > 0 || marked_line;
}

// Saving and loading run through the same sequence, so the order of these lines is the file
// format. A field behind a version gate is not read from older files.
void Mv_Topology_Ceiling::Serialize(CArchive& ar) {
  Mv_Topology_Object::Serialize(ar);
  const bool storing = ar.IsStoring();
  const int32_t v = mv_gate_version(ar);
  serialize_value(ar, height);
  serialize_value(ar, legacy_load);
  serialize_value(ar, reserved_2);
  serialize_value(ar, area);
  serialize_value(ar, ceiling_load_id);
  if (v >= 92) serialize_value(ar, mesh_link_id);
  outline.Serialize(ar);
  if (v >= 10) {
    serialize_value(ar, level);
    points.Serialize(ar);
    lines.Serialize(ar);
    loading_areas.Serialize(ar);
  }
  if (v > 25) holes.Serialize(ar);
  if (v > 85) serialize_value(ar, conflict_tolerance);
  if (v > 112) serialize_value(ar, rc_ring_material_id);
  // What follows only brings loaded data up to date.
  if (storing) return;
  // Zero makes the next addition derive its id from the loaded list.
  next_point_id = next_line_id = next_hole_id = next_area_id = 0;
  // These records hold no level, so the height of the first outline corner serves.
  if (v <= 9)
    if (const Mv_Point3D* first = mv_list_at<Mv_Point3D>(outline, 0)) level = first->z;
  if (v <= 12) {
    build_points_from_outline();
    build_loading_areas();
  }
  // Runs after the geometry of older files has been built.
  compute_area_and_centroid();
  // Records without a ring material of their own carry it in material_id, so it is moved over and
  // material_id is set to -1. The limit must match the gate of rc_ring_material_id above.
  if (v <= 112) {
    rc_ring_material_id = material_id;
    material_id = -1;
  }
}
