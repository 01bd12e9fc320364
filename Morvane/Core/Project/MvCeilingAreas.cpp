// The loading areas of a ceiling: the closed polygons of its plan graph of points and
// lines, traced face by face; their check, the slab's area and centroid, and the walls
// that carry each area.
#include <cmath>

#include "Project/MvCeiling.h"

namespace {

// Far below the spacing of doubles at coordinates of ordinary size, so it changes a comparison
// only where the values are themselves almost zero: 3.0 + kTiny is exactly 3.0.
constexpr double kTiny = 1.1754943508222875e-38;  // 2^-126
constexpr double kLevelTolerance = 0.09999988079071045;  // 0.1 - 2^-23
constexpr double kEdgeTolerance = 0.01;                   // the points' own tolerance

bool incident(const Mv_Line2D& l, const Mv_Point2D& p) {
  return p.matches(l.start, p.tolerance) || p.matches(l.end, p.tolerance);
}

}  // namespace

// Counts the edges that a ray from p towards larger x crosses; an odd count means inside. Points
// on the boundary depend on the side: in the square from (0,0) to (4,4), the point (0,2) has only
// the right edge ahead and is inside, while (4,2) has none and is outside.
bool Mv_Topology_Ceiling::is_point_in_polygon(const Mv_Point2D& p, const Mv_ObjectList& polygon) {
  const int n = polygon.GetSize();
  if (n < 2) return false;
  int crossings = 0;
  for (int i = 0; i < n; ++i) {
    const Mv_Point2D* a = mv_list_at<Mv_Point2D>(polygon, i);
    const Mv_Point2D* b = mv_list_at<Mv_Point2D>(polygon, (i + 1) % n);
    if (a == nullptr || b == nullptr) continue;
    const double yi = a->y, yn = b->y;
    // An edge includes its lower end and excludes its upper one, so a boundary that passes through
    // a vertex at the ray's height is counted once. A horizontal edge meets neither condition,
    // which also keeps yn - yi below from being zero.
    if ((yi <= p.y + kTiny && p.y < yn - kTiny) || (p.y < yi - kTiny && p.y + kTiny >= yn)) {
      const double x = a->x + (p.y - yi) / (yn - yi) * (b->x - a->x);
      if (x > p.x + kTiny) ++crossings;
    }
  }
  return crossings % 2 == 1;
}

double Mv_Topology_Ceiling::distance_to_polygon_edge(const Mv_Point2D& p, const Mv_ObjectList& polygon) {
  const int n = polygon.GetSize();
  // A polygon without vertices keeps this value, so it lies outside every finite margin.
  double best = HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    const Mv_Point2D* a = mv_list_at<Mv_Point2D>(polygon, i);
    const Mv_Point2D* b = mv_list_at<Mv_Point2D>(polygon, (i + 1) % n);
    if (a == nullptr || b == nullptr) continue;
    const double dx = b->x - a->x, dy = b->y - a->y;
    const double l2 = dx * dx + dy * dy;
    // The foot of the perpendicular as a fraction of the edge, limited to 0..1 so that beyond an
    // end the distance is to that end: for the edge (0,0)-(4,0) and p = (5,0), 1.25 becomes 1 and
    // the distance is 1. An edge of no length is measured as its single point.
    double u = l2 > 0.0 ? ((p.x - a->x) * dx + (p.y - a->y) * dy) / l2 : 0.0;
    u = std::fmax(0.0, std::fmin(1.0, u));
    best = std::fmin(best, std::hypot(p.x - (a->x + u * dx), p.y - (a->y + u * dy)));
  }
  return best;
}

const Mv_CeilingGeometryObject* Mv_Topology_Ceiling::find_loading_area_at(const Mv_Point2D& p, double margin) const {
  const Mv_CeilingGeometryObject* nearest = nullptr;
  double best = margin;
  for (int i = 0; i < loading_areas.GetSize(); ++i) {
    const Mv_CeilingGeometryObject* a = area_at(i);
    if (a == nullptr || a->is_hole) continue;
    if (is_point_in_polygon(p, a->vertices)) return a;
    const double d = distance_to_polygon_edge(p, a->vertices);
    // An edge exactly at the margin still counts, and of two areas at the same distance, as along
    // a shared edge, the later one in the list is taken.
    if (d <= best) {
      best = d;
      nearest = a;
    }
  }
  return nearest;
}

const Mv_Point2D* Mv_Topology_Ceiling::find_trace_start() const {
  const Mv_Point2D* best = nullptr;
  for (int k = 0; k < points.GetSize(); ++k) {
    const Mv_Point2D* p = point_at(k);
    if (p == nullptr) continue;
    bool open = false;
    for (int i = 0; i < lines.GetSize() && !open; ++i)
      if (const Mv_Line2D* l = line_at(i); l != nullptr && l->area_use_count < 2 && incident(*l, *p)) open = true;
    if (!open) continue;
    const double t = p->tolerance;
    // Heights within the tolerance count as equal: with 0.01, points at y = 3.000 and y = 3.005
    // are ordered by x.
    if (best == nullptr || p->y > best->y + t || (std::fabs(p->y - best->y) <= t && p->x > best->x + t)) best = p;
  }
  return best;
}

// Each line bounds at most two polygons, one per side (its use count); from the top
// point the smallest direction and then the smallest turn follow a face boundary, so the
// first polygon of each pass is the outer boundary of what is left, not a loading area.
int Mv_Topology_Ceiling::build_loading_areas() {
  // The areas are numbered afresh, so an area id that a wall kept from an earlier trace may now
  // denote another area until the supports are assigned again.
  loading_areas.RemoveAll();
  next_area_id = 0;
  for (int i = 0; i < lines.GetSize(); ++i)
    if (Mv_Line2D* l = line_at(i)) l->area_use_count = 0;
  bool outline_taken = false;
  auto fail = [&]() {
    if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document())
      doc->show_message_box(mv_localized_string(30746), MV_MB_EXCLAMATION);
    return 0;
  };
  // Every pass uses up at least one more side of a line; more passes mean a graph the
  // trace cannot resolve.
  for (int pass = 0;; ++pass) {
    const Mv_Point2D* start = find_trace_start();
    if (start == nullptr) break;
    if (pass > 2 * lines.GetSize() + 2) return fail();
    Mv_Point2D S;
    S = *start;
    // A line with one side used borders both a finished area and the rest. At 0 again, it can
    // carry the outer boundary of the rest and then the area inside it. In a rectangle split by
    // one line, pass 0 takes the outline and one half; without this reset, the boundary of the
    // other half would use up its lines and that half would never be stored.
    for (int i = 0; i < lines.GetSize(); ++i)
      if (Mv_Line2D* l = line_at(i); l != nullptr && l->area_use_count == 1) l->area_use_count = 0;
    Mv_Line2D* L = nullptr;
    double best = 10.0;
    for (int i = 0; i < lines.GetSize(); ++i) {
      Mv_Line2D* l = line_at(i);
      if (l == nullptr || l->area_use_count >= 2 || !incident(*l, S)) continue;
      const double a = l->angle_at(S);
      if (a < best) best = a, L = l;
    }
    if (L == nullptr) return fail();
    bool first_polygon = true;
    while (L->area_use_count < 2) {
      Mv_CeilingGeometryObject polygon;
      Mv_Point2D Q;
      Q = L->other_end(S);
      const int32_t B = Q.id;
      int32_t prev = -1;
      // The polygon closes when the walk runs along its first line again in the same direction,
      // from S to B. Reaching B alone is not enough, since a boundary that touches itself can pass
      // through a point more than once.
      while (!(Q.id == B && prev == S.id)) {
        Mv_Line2D* M = nullptr;
        double turn = MV_NO_ANGLE;
        for (int i = 0; i < lines.GetSize(); ++i) {
          Mv_Line2D* m = line_at(i);
          // The line the walk arrived on is no candidate, so the walk cannot turn back. A point
          // without another open line, such as the loose end of a line, therefore makes the whole
          // trace fail.
          if (m == nullptr || m->area_use_count >= 2 || !incident(*m, Q) || *m == *L) continue;
          const double t = L->angle_between(*m);
          if (t < turn) turn = t, M = m;
        }
        if (M == nullptr) return fail();
        ++M->area_use_count;
        polygon.add_vertex(Q);
        prev = Q.id;
        const Mv_Point2D next = M->other_end(Q);
        Q = next;
        L = M;
      }
      if (first_polygon) {
        // Only the first boundary of the first pass is the slab's outline; in later passes it
        // encloses merely the areas still left.
        if (!outline_taken) {
          outline.RemoveAll();
          for (int i = 0; i < polygon.vertex_count(); ++i) {
            const Mv_Point2D* v = polygon.vertex(i);
            mv_list_append(outline, new Mv_Point3D(v->x, v->y, level, 0.01));
          }
          outline_taken = true;
        }
      } else {
        polygon.compute_area_and_centroid();
        add_loading_area(polygon);
      }
      first_polygon = false;
      // Starting from the far end of the first line makes the next polygon run along it the other
      // way, which takes the face on its other side. That uses the line up and ends the pass.
      S = Q;
      // L is the polygon's first line, traversed a second time on closing.
    }
  }
  // Each hole point marks the innermost area around it. An area r replaces the pick unless a
  // vertex of the pick lies inside r: with a 2 by 2 opening within a 10 by 10 area, the opening is
  // chosen in either list order.
  for (int h = 0; h < holes.GetSize(); ++h) {
    const Mv_Point2D* H = hole_at(h);
    if (H == nullptr) continue;
    Mv_CeilingGeometryObject* pick = nullptr;
    for (int i = 0; i < loading_areas.GetSize(); ++i) {
      Mv_CeilingGeometryObject* r = area_at(i);
      if (r == nullptr || !is_point_in_polygon(*H, r->vertices)) continue;
      bool pick_inside_r = false;
      for (int k = 0; pick != nullptr && k < pick->vertex_count() && !pick_inside_r; ++k)
        pick_inside_r = is_point_in_polygon(*pick->vertex(k), r->vertices);
      if (pick == nullptr || !pick_inside_r) pick = r;
    }
    if (pick != nullptr) pick->is_hole = 1;
  }
  return loading_areas.GetSize();
}

bool Mv_Topology_Ceiling::check_loading_areas() {
  const int n = loading_areas.GetSize();
  for (int i = 0; i < n; ++i) {
    const Mv_CeilingGeometryObject* p = area_at(i);
    if (p == nullptr) return false;
    for (int j = i + 1; j < n; ++j) {
      const Mv_CeilingGeometryObject* q = area_at(j);
      if (q == nullptr) return false;
      for (int k = 0; k < q->vertex_count(); ++k) {
        const Mv_Point2D* v = q->vertex(k);
        bool shared = false;
        for (int m = 0; m < p->vertex_count() && !shared; ++m) shared = p->vertex(m)->id == v->id;
        // A common vertex lies on the boundary of p, where the even-odd test may answer either
        // way, so it is no sign of an overlap.
        if (shared || !is_point_in_polygon(*v, p->vertices)) continue;
        for (int m = 0; m < q->vertex_count(); ++m) {
          // Looking up a point by its id relies on the ids being equal to the list positions.
          Mv_Point2D* point = point_at(q->vertex(m)->id);
          if (point == nullptr) return false;
          point->marked = 1;
          point->in_conflict = 1;
        }
        for (int l = 0; l < lines.GetSize(); ++l) {
          Mv_Line2D* line = line_at(l);
          if (line == nullptr) continue;
          const Mv_Point2D* a = point_at(line->start.id);
          const Mv_Point2D* b = point_at(line->end.id);
          // One conflicting end is enough to mark a line. The point flags are not cleared here, so
          // points flagged before the call mark their lines as well.
          if ((a != nullptr && a->in_conflict) || (b != nullptr && b->in_conflict)) {
            line->marked = 1;
            line->has_point_on = 1;
          }
        }
        return false;
      }
    }
  }
  return true;
}

void Mv_Topology_Ceiling::compute_area_and_centroid() {
  double sum = 0.0, mx = 0.0, my = 0.0;
  for (int i = 0; i < loading_areas.GetSize(); ++i) {
    const Mv_CeilingGeometryObject* a = area_at(i);
    if (a == nullptr || a->is_hole) continue;
    // The areas are signed, and the sign cancels in the quotient when they all share it. Areas of
    // 6 at x = 1 and 2 at x = 5 give (6 + 10) / 8 = 2.
    sum += a->area;
    mx += a->area * a->centroid.x;
    my += a->area * a->centroid.y;
  }
  area = sum;
  if (sum != 0.0) {
    centroid.x = mx / sum;
    centroid.y = my / sum;
  } else {
    centroid.x = centroid.y = 0.0;
  }
}

bool Mv_Topology_Ceiling::assign_supporting_walls(const Mv_ObjectList& walls) {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  for (int a = 0; a < loading_areas.GetSize(); ++a) {
    const Mv_CeilingGeometryObject* q = area_at(a);
    if (q == nullptr || q->is_hole) continue;
    bool unsupported = true;
    for (int w = 0; w < walls.GetSize(); ++w) {
      Mv_Topology_Wall* r = mv_list_at<Mv_Topology_Wall>(walls, w);
      if (r == nullptr) continue;
      if (doc != nullptr && doc->is_infilled_masonry(r->material_id)) continue;
      // A centre inside the area wins over an edge within the wall's thickness, whichever
      // area comes first.
      const Mv_Point2D centre(r->xg, r->yg);
      const bool at_level = std::fabs(r->z0 + r->height - level) < kLevelTolerance;
      // An edge claims only a wall that still has -1, while a centre inside also takes over a wall
      // that an earlier area got by its edge. For a wall 0.24 thick the edge may lie up to 0.12 +
      // 0.01 = 0.13 from the centre.
      if (at_level && (is_point_in_polygon(centre, q->vertices) ||
                       (r->loading_area_id == -1 &&
                        distance_to_polygon_edge(centre, q->vertices) <= r->thickness / 2.0 + kEdgeTolerance))) {
        r->loading_area_id = q->id;
        const Mv_Point2D c(q->centroid.x, q->centroid.y);
        r->orient_eccentricities(&c);
        unsupported = false;
      }
      // Of a part wall only the height of its top is compared. It can show that the area is
      // supported, but neither the part nor r gets an area id from it.
      for (int k = 0; k < r->part_wall_ids.GetSize(); ++k) {
        const Mv_Topology_Wall* part = doc != nullptr ? doc->find_wall(r->part_wall_ids[k]) : nullptr;
        if (part != nullptr && std::fabs(part->z0 + part->height - level) < kLevelTolerance) {
          unsupported = false;
          break;
        }
      }
    }
    if (unsupported) {
      CString text;
      text.Format(mv_localized_string(30842).GetString(), name.GetString());
      CString ids;
      for (int k = q->vertex_count() - 1; k >= 0; --k) {
        if (k == q->vertex_count() - 1)
          ids.AppendFormat("%d", q->vertex(k)->id);
        else
          ids.AppendFormat(", %d", q->vertex(k)->id);
      }
      text.AppendFormat(" (%s)", ids.GetString());
      if (doc != nullptr) doc->show_message_box(text, MV_MB_EXCLAMATION);
      return false;
    }
  }
  return true;
}

// The reset has to come before all ceilings, because the claim by edge depends on -1 and ids of an
// earlier check would block it. After a failure, the areas and ceilings that follow are not
// visited, so the assignment is incomplete.
bool mv_check_ceiling_supports(const Mv_ObjectList& walls) {
  for (int w = 0; w < walls.GetSize(); ++w)
    if (Mv_Topology_Wall* r = mv_list_at<Mv_Topology_Wall>(walls, w)) r->loading_area_id = -1;
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  if (doc == nullptr) return true;
  for (int c = 0; c < doc->ceilings.GetSize(); ++c)
    if (Mv_Topology_Ceiling* ceiling = mv_list_at<Mv_Topology_Ceiling>(doc->ceilings, c))
      if (!ceiling->assign_supporting_walls(walls)) return false;
  return true;
}
