/*
 * Turns drawing entities into building objects in metres. mv_dxf_convert_layer drives the work: it
 * empties the list of one kind, has add_from_layer or add_ceilings_from_layer refill it, scales
 * the result and applies the defaults that are set. Walls and windows share one path, told apart
 * by a bool, that ends in add_object; a ceiling gathers loose lines and points, and its loading
 * areas are traced after scaling. The unit guessed from the walls is kept in the caller's defaults
 * and read again for windows and ceilings, so the walls must be converted first for the guess to
 * reach them.
 */
#include "Dxf/MvDXFTopology.h"

#include <algorithm>
#include <cmath>

#include "Dxf/MvDXFReader.h"
#include "Project/MvCeiling.h"
#include "Project/MvTopology.h"

namespace {

constexpr double kDegrees = 57.29577951308232;

// The rotation of a direction in degrees, to one decimal, in [0, 180).
double rotation_of(double dx, double dy) {
  // The quotient drops the sense of the direction, so a line drawn from either end gives one
  // angle: (1, -1) and (-1, 1) both give -45 and then 135. With dx = 0 the division gives an
  // infinity and atan 90 or -90, which both end as 90. dx and dy must not both be 0, which would
  // give NaN; add_object refuses that case.
  double r = std::atan(dy / dx) * kDegrees;
  // Rounding comes before the shift by 180 so that the result stays below 180: -0.04 becomes 0
  // here, whereas 179.96 would round to 180.0.
  r = std::floor(10.0 * r + 0.5) / 10.0;
  return r < 0.0 ? r + 180.0 : r;
}

template <class F>
void for_each_wall(Mv_ObjectList& list, F f) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (auto* w = mv_list_at<Mv_Topology_Wall>(list, i)) f(*w);
}
template <class F>
void for_each_window(Mv_ObjectList& list, F f) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (auto* w = mv_list_at<Mv_Topology_Window>(list, i)) f(*w);
}
template <class F>
void for_each_ceiling(Mv_ObjectList& list, F f) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (auto* c = mv_list_at<Mv_Topology_Ceiling>(list, i)) f(*c);
}

// The loading areas of a ceiling traced again from its lines; its area and centroid when
// they could be.
bool rebuild_loading_areas(Mv_Topology_Ceiling& c) {
  c.resolve_line_conflicts(false);
  // The old areas go, and the id counter and the lines' use counts start again from 0, before the
  // new trace; otherwise counts from an earlier trace would carry over into it.
  c.loading_areas.RemoveAll();
  c.next_area_id = 0;
  for (int i = 0; i < c.lines.GetSize(); ++i)
    if (Mv_Line2D* l = c.line_at(i)) l->area_use_count = 0;
  if (c.build_loading_areas() <= 0) return false;
  c.compute_area_and_centroid();
  return true;
}

}  // namespace

// Works in units of ten steps and keeps one decimal of them, which amounts to rounding to the
// step. For x = 1.234 and a step of 0.01 the unit is 0.1, x is 12.34 units, rounded to 12.3, and
// the result 1.23. The negated test also returns x for a step that is NaN.
double mv_round_to_dxf_step(double x, double step) {
  if (!(step > 0.0)) return x;
  const double unit = 10.0 * step;
  return std::floor(x / unit * 10.0 + 0.5) / 10.0 * unit;
}

// A step of 0 or below switches the rounding off. With a step of 0.01, 0.2449 is 24.49 steps and
// becomes 0.24.
double Mv_DXF_Topology::round_to_step(double x) const {
  const double s = rounding_step;
  return s > 0.0 ? std::floor(x / s + 0.5) * s : x;
}

double Mv_DXF_Topology::distance(const Mv_Point3D& a, const Mv_Point3D& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool Mv_DXF_Topology::intersect_lines(const Mv_Point3D& p1, const Mv_Point3D& p2, const Mv_Point3D& p3,
                                      const Mv_Point3D& p4, Mv_Point3D& out) {
  const double ax = p2.x - p1.x, ay = p2.y - p1.y;
  const double bx = p4.x - p3.x, by = p4.y - p3.y;
  // det is the cross product of the directions: the product of the lengths times the sine of the
  // angle between them. Measuring it against that product makes the parallel test independent of
  // the drawing unit, and the zero check catches a line without length in plan.
  const double det = ax * by - ay * bx;
  const double scale = std::hypot(ax, ay) * std::hypot(bx, by);
  if (scale == 0.0 || std::fabs(det) <= 1e-12 * scale) return false;
  // t is the place of the crossing on A, 0 at p1 and 1 at p2. For A from (0, 0) to (4, 0) and B
  // from (1, -1) to (1, 1), det is 8 and t is 2 / 8 = 0.25, which gives (1, 0).
  const double t = ((p3.x - p1.x) * by - (p3.y - p1.y) * bx) / det;
  Mv_Point3D x(p1.x + t * ax, p1.y + t * ay, 0.0, 0.01);
  // Only A's extent counts; B may be cut anywhere.
  const double length = distance(p1, p2);
  // A point on the line lies between the ends when it is nearer to both than they are to each
  // other. The comparison is strict, so a crossing exactly at an end of A does not count. out
  // keeps its old value on failure.
  if (!(length > distance(p1, x) && length > distance(p2, x))) return false;
  out = x;
  return true;
}

// Last step of both the wall and the window path. The callers pass the longer side as length, and
// its direction as dx and dy. On false nothing was created, and the callers then leave the used
// flags alone.
bool Mv_DXF_Topology::add_object(bool wall, double xg, double yg, double length, double thickness, double dx,
                                 double dy) {
  // Coincident points give no direction.
  if (dx == 0.0 && dy == 0.0) return false;
  const double rotation = rotation_of(dx, dy);
  if (wall) {
    auto* w = new Mv_Topology_Wall;
    w->xg = xg, w->yg = yg, w->length = length, w->thickness = thickness, w->rotation = rotation;
    // Stands until a height from the defaults replaces it.
    w->height = 2.0;
    // The wall setters pass over unselected walls, so a new one must be selected to take the
    // defaults; the same holds for windows.
    w->selected = 1;
    // Counted up before use, so the first id is 1. mv_dxf_convert_layer empties the list but
    // leaves the counter, so ids go on rising when a layer is converted again.
    w->id = ++wall_id_counter;
    mv_list_append(walls, w);
  } else {
    auto* o = new Mv_Topology_Window;
    o->xg = xg, o->yg = yg, o->length = length, o->thickness = thickness, o->rotation = rotation;
    o->height = 2.0;
    o->selected = 1;
    o->id = ++window_id_counter;
    mv_list_append(windows, o);
  }
  return true;
}

// The ends of the two diagonals are the corners of the rectangle: their mean is its centre, and
// the distances from one end of a to both ends of b are its sides. For a from (0, 0) to (4, 0.3)
// and b from (0, 0.3) to (4, 0), e is 0.3 and f is 4, so the length is 4, the thickness 0.3, the
// centre (2, 0.15) and the rotation 0.
bool Mv_DXF_Topology::object_from_lines(Mv_DXF_Entity_Line& a, Mv_DXF_Entity_Line& b, bool wall) {
  const double xg = (a.start.x + a.end.x + b.start.x + b.end.x) / 4.0;
  const double yg = (a.start.y + a.end.y + b.start.y + b.end.y) / 4.0;
  double e = distance(a.start, b.start), f = distance(a.start, b.end);
  // Windows drawn by their diagonals are rounded, walls are not.
  if (!wall) e = round_to_step(e), f = round_to_step(f);
  const bool along_e = e > f;
  const Mv_Point3D& other = along_e ? b.start : b.end;
  if (!add_object(wall, xg, yg, along_e ? e : f, along_e ? f : e, a.start.x - other.x, a.start.y - other.y))
    return false;
  // Set once the object exists, so that add_from_layer does not offer these lines for another
  // pair.
  a.used = b.used = 1;
  return true;
}

// The first four vertices are taken as corners in drawing order, with v0-v1 and v1-v2 as the two
// sides. Further vertices, such as a fifth that repeats the first, are ignored.
bool Mv_DXF_Topology::object_from_polyline(Mv_DXF_Entity_PolyLine& polyline, bool wall) {
  if (polyline.vertices.GetSize() < 4) return false;
  const Mv_Point3D *v0 = polyline.vertex(0), *v1 = polyline.vertex(1), *v2 = polyline.vertex(2),
                   *v3 = polyline.vertex(3);
  if (v0 == nullptr || v1 == nullptr || v2 == nullptr || v3 == nullptr) return false;
  const double xg = (v0->x + v1->x + v2->x + v3->x) / 4.0;
  const double yg = (v0->y + v1->y + v2->y + v3->y) / 4.0;
  double d = distance(*v0, *v1), g = distance(*v1, *v2);
  // Walls drawn as outlines are rounded, windows are not.
  if (wall) d = round_to_step(d), g = round_to_step(g);
  const bool along_d = d > g;
  // One direction ends at v1 and so does the other, from v2; the sense does not matter, as
  // rotation_of gives the same angle for both.
  const double dx = along_d ? v1->x - v0->x : v1->x - v2->x;
  const double dy = along_d ? v1->y - v0->y : v1->y - v2->y;
  if (!add_object(wall, xg, yg, along_d ? d : g, along_d ? g : d, dx, dy)) return false;
  polyline.used = 1;
  return true;
}

bool Mv_DXF_Topology::wall_from_lines(Mv_DXF_Entity_Line& a, Mv_DXF_Entity_Line& b) {
  return object_from_lines(a, b, true);
}
bool Mv_DXF_Topology::window_from_lines(Mv_DXF_Entity_Line& a, Mv_DXF_Entity_Line& b) {
  return object_from_lines(a, b, false);
}
bool Mv_DXF_Topology::wall_from_polyline(Mv_DXF_Entity_PolyLine& polyline) {
  return object_from_polyline(polyline, true);
}
bool Mv_DXF_Topology::window_from_polyline(Mv_DXF_Entity_PolyLine& polyline) {
  return object_from_polyline(polyline, false);
}

void Mv_DXF_Topology::add_from_layer(const Mv_ObjectList& source, int layer, bool wall) {
  Mv_ObjectList entities(source);
  for (int i = 0; i < entities.GetSize(); ++i) {
    if (auto* p = mv_list_at<Mv_DXF_Entity_PolyLine>(entities, i)) {
      if (p->layer == layer) object_from_polyline(*p, wall);
      continue;
    }
    auto* a = mv_list_at<Mv_DXF_Entity_Line>(entities, i);
    if (a == nullptr || a->layer != layer || a->used != 0) continue;
    Mv_Point3D crossing;
    bool paired = false;
    // The search starts at 0 and not after i, because intersect_lines looks at a's extent alone
    // and so is not symmetric: an earlier axis-parallel line that found no partner is still unused
    // and can serve as b. The first line that fits is taken, so the order of the entities decides
    // when several cross a.
    for (int k = 0; k < entities.GetSize() && !paired; ++k) {
      auto* b = mv_list_at<Mv_DXF_Entity_Line>(entities, k);
      if (b == nullptr || b->layer != layer || b->used != 0 || b->serial == a->serial) continue;
      if (intersect_lines(a->start, a->end, b->start, b->end, crossing)) paired = object_from_lines(*a, *b, wall);
    }
    // For an axis-parallel line the made-up diagonal would be the same line reversed, and the
    // rectangle would have no thickness.
    if (paired || a->start.x == a->end.x || a->start.y == a->end.y) continue;
    // A lone diagonal of an axis-parallel rectangle: the other diagonal is made up.
    Mv_DXF_Entity_Line c;
    // A diagonal from (0, 0) to (4, 0.3) gets a partner from (0, 0.3) to (4, 0).
    c.start = Mv_Point3D(a->start.x, a->end.y, 0.0, 0.01);
    c.end = Mv_Point3D(a->end.x, a->start.y, 0.0, 0.01);
    object_from_lines(*a, c, wall);
  }
}

void Mv_DXF_Topology::add_walls_from_layer(const Mv_ObjectList& entities, int layer) {
  add_from_layer(entities, layer, true);
}
void Mv_DXF_Topology::add_windows_from_layer(const Mv_ObjectList& entities, int layer) {
  add_from_layer(entities, layer, false);
}

// Gives the entry at position 0, so successive calls add to one ceiling until the list is emptied.
Mv_Topology_Ceiling& Mv_DXF_Topology::imported_ceiling() {
  if (auto* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, 0)) return *c;
  return *mv_list_append(ceilings, new Mv_Topology_Ceiling(0.0, 0.15));
}

void Mv_DXF_Topology::add_ceiling_polyline(const Mv_DXF_Entity_PolyLine& polyline) {
  const int n = polyline.vertices.GetSize();
  if (n < 2) return;
  Mv_Topology_Ceiling& c = imported_ceiling();
  c.selected = 1;
  c.id = ceiling_id;
  auto plan = [&](int i) { return Mv_Point2D(polyline.vertex(i)->x, polyline.vertex(i)->y); };
  // n vertices give n - 1 edges here and the closing edge below, so an outline left open in the
  // drawing is closed too.
  for (int i = 0; i + 1 < n; ++i) c.add_line(Mv_Line2D(plan(i), plan(i + 1)));
  c.add_line(Mv_Line2D(plan(n - 1), plan(0)));
}

void Mv_DXF_Topology::add_ceiling_line(Mv_DXF_Entity_Line& line) {
  Mv_Topology_Ceiling& c = imported_ceiling();
  c.selected = 1;
  c.id = ceiling_id;
  c.add_line(Mv_Line2D(Mv_Point2D(line.start.x, line.start.y), Mv_Point2D(line.end.x, line.end.y)));
  line.used = 1;
}

// The calls for polylines, lines and points add to the same ceiling. No loading area is traced
// here; that waits for scale_ceilings, when the geometry is complete.
void Mv_DXF_Topology::add_ceilings_from_layer(const Mv_ObjectList& source, int layer) {
  Mv_ObjectList entities(source);
  for (int i = 0; i < entities.GetSize(); ++i) {
    auto* e = mv_list_at<Mv_DXF_Entity_Object>(entities, i);
    if (e == nullptr || e->layer != layer) continue;
    if (auto* p = dynamic_cast<Mv_DXF_Entity_PolyLine*>(e)) {
      add_ceiling_polyline(*p);
    } else if (auto* l = dynamic_cast<Mv_DXF_Entity_Line*>(e)) {
      add_ceiling_line(*l);
    } else if (auto* q = dynamic_cast<Mv_DXF_Entity_Point*>(e)) {
      Mv_Topology_Ceiling& c = imported_ceiling();
      c.selected = 1;
      c.id = ceiling_id;
      c.find_or_add_point(Mv_Point2D(q->position.x, q->position.y, 0.005));
      q->used = 1;
    }
  }
}

// Expects walls still in drawing units. A mean of 0.24 gives m, 24 cm and 240 mm. The ranges for
// cm and mm overlap between 50 and 100, where cm wins by being tested first, so 60 reads as cm.
// Means outside the ranges, such as 2 or 1500, fall back to m, as does a list without walls.
CString Mv_DXF_Topology::guess_length_unit() const {
  double sum = 0.0;
  int n = 0;
  for (int i = 0; i < walls.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(walls, i)) sum += w->thickness, ++n;
  if (n == 0) return "m";
  const double t = sum / n;
  if (0.05 < t && t < 1.0) return "m";
  if (5.0 < t && t < 100.0) return "cm";
  if (50.0 < t && t < 1000.0) return "mm";
  return "m";
}

// Divides, so 24 with a factor of 100 becomes 0.24; the factor must not be 0. Heights and z0 stay
// as they are, since the conversion does not read them from the drawing.
void Mv_DXF_Topology::scale_walls(double k) {
  for_each_wall(walls, [k](Mv_Topology_Wall& w) {
    w.xg /= k, w.yg /= k, w.length /= k, w.thickness /= k;
  });
}

void Mv_DXF_Topology::scale_windows(double k) {
  for_each_window(windows, [k](Mv_Topology_Window& w) {
    w.xg /= k, w.yg /= k, w.length /= k, w.thickness /= k;
  });
}

void Mv_DXF_Topology::scale_ceilings(double k) {
  for_each_ceiling(ceilings, [k](Mv_Topology_Ceiling& c) {
    for (int i = 0; i < c.points.GetSize(); ++i)
      if (Mv_Point2D* p = c.point_at(i)) p->x /= k, p->y /= k;
    for (int i = 0; i < c.lines.GetSize(); ++i)
      if (Mv_Line2D* l = c.line_at(i)) l->start.x /= k, l->start.y /= k, l->end.x /= k, l->end.y /= k;
    for (int i = 0; i < c.holes.GetSize(); ++i)
      if (Mv_Point2D* p = c.hole_at(i)) p->x /= k, p->y /= k;
    // The result is not looked at here; mv_dxf_convert_layer knows a failed trace by its empty
    // loading_areas list.
    rebuild_loading_areas(c);
  });
}

// Changes selected walls only. The window setters keep the same rule, while the two ceiling
// setters do not look at the flag.
void Mv_DXF_Topology::set_walls_height(double value) {
  for_each_wall(walls, [value](Mv_Topology_Wall& w) {
    if (w.selected != 0) w.height = value;
  });
}
void Mv_DXF_Topology::set_windows_height(double value) {
  for_each_window(windows, [value](Mv_Topology_Window& w) {
    if (w.selected != 0) w.height = value;
  });
}
void Mv_DXF_Topology::set_windows_parapet_height(double value) {
  for_each_window(windows, [value](Mv_Topology_Window& w) {
    if (w.selected != 0) w.parapet_height = value;
  });
}
void Mv_DXF_Topology::set_windows_opening_height(double value) {
  for_each_window(windows, [value](Mv_Topology_Window& w) {
    if (w.selected != 0) w.opening_height = value;
  });
}
void Mv_DXF_Topology::set_windows_lintel(int32_t material_id) {
  for_each_window(windows, [material_id](Mv_Topology_Window& w) {
    if (w.selected != 0) w.lintel_material_id = material_id;
  });
}
void Mv_DXF_Topology::set_ceilings_height(double value) {
  for_each_ceiling(ceilings, [value](Mv_Topology_Ceiling& c) { c.height = value; });
}
void Mv_DXF_Topology::set_ceilings_level(double value) {
  for_each_ceiling(ceilings, [value](Mv_Topology_Ceiling& c) {
    // The outline points carry a z of their own, which has to follow the level.
    c.level = value;
    for (int i = 0; i < c.outline.GetSize(); ++i)
      if (auto* p = mv_list_at<Mv_Point3D>(c.outline, i)) p->z = value;
  });
}

void Mv_DXF_Topology::translate(double dx, double dy, double dz) {
  for_each_wall(walls, [&](Mv_Topology_Wall& w) { w.xg += dx, w.yg += dy, w.z0 += dz; });
  for_each_window(windows, [&](Mv_Topology_Window& w) { w.xg += dx, w.yg += dy, w.z0 += dz; });
  for_each_ceiling(ceilings, [&](Mv_Topology_Ceiling& c) {
    for (int i = 0; i < c.outline.GetSize(); ++i)
      if (auto* p = mv_list_at<Mv_Point3D>(c.outline, i)) p->x += dx, p->y += dy, p->z += dz;
    for (int i = 0; i < c.points.GetSize(); ++i)
      if (Mv_Point2D* p = c.point_at(i)) p->x += dx, p->y += dy;
    for (int i = 0; i < c.holes.GetSize(); ++i)
      if (Mv_Point2D* p = c.hole_at(i)) p->x += dx, p->y += dy;
    for (int i = 0; i < c.lines.GetSize(); ++i)
      if (Mv_Line2D* l = c.line_at(i)) l->start.x += dx, l->start.y += dy, l->end.x += dx, l->end.y += dy;
    // A shift leaves the shape of the areas as it is, so their vertices and centroids are moved
    // along instead of being traced again.
    for (int i = 0; i < c.loading_areas.GetSize(); ++i) {
      Mv_CeilingGeometryObject* a = c.area_at(i);
      if (a == nullptr) continue;
      a->centroid.x += dx, a->centroid.y += dy;
      for (int k = 0; k < a->vertices.GetSize(); ++k)
        if (auto* v = mv_list_at<Mv_Point2D>(a->vertices, k)) v->x += dx, v->y += dy;
    }
  });
}

// Measures the centres of the walls, not their outlines; windows stand in when there are no walls,
// and ceiling outlines when there are neither. It just sets move_x and move_y and moves nothing.
// Wall centres from x = 2 to x = 10 give move_x = -6.
void Mv_DXF_Topology::get_walls_extent() {
  // The bounds start inverted, so x1 < x0 means that no point has been met yet. A single wall
  // gives x0 = x1 and counts as found.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  auto widen = [&](double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  };
  for_each_wall(walls, [&](Mv_Topology_Wall& w) { widen(w.xg, w.yg); });
  if (x1 < x0) for_each_window(windows, [&](Mv_Topology_Window& w) { widen(w.xg, w.yg); });
  if (x1 < x0)
    for_each_ceiling(ceilings, [&](Mv_Topology_Ceiling& c) {
      for (int i = 0; i < c.outline.GetSize(); ++i)
        if (auto* p = mv_list_at<Mv_Point3D>(c.outline, i)) widen(p->x, p->y);
    });
  if (x1 < x0) {
    move_x = move_y = 0.0;
    return;
  }
  move_x = -(x0 + x1) / 2.0;
  move_y = -(y0 + y1) / 2.0;
}

double mv_dxf_unit_factor(const CString& unit) {
  if (unit == "cm") return 100.0;
  if (unit == "mm") return 1000.0;
  return 1.0;
}

bool mv_dxf_convert_layer(Mv_DXF_Topology& t, const Mv_DXF_Reader& reader, int kind, const CString& name,
                          Mv_DXF_ImportDefaults& d, std::vector<int>* failed_ceilings) {
  const Mv_DXF_Entity_Layer* layer = reader.find_layer(name);
  // Tested before a list is emptied, so an unknown layer name leaves the earlier conversion in
  // place.
  if (layer == nullptr) return false;
  const int n = layer->serial;
  auto set = [](double v) { return v != -1.0; };
  if (kind == MV_DXF_WALLS) {
    t.walls.RemoveAll();
    t.add_walls_from_layer(reader.polylines, n);
    t.add_walls_from_layer(reader.lines, n);
    // The guess needs the unscaled thicknesses and so comes before scale_walls. It replaces the
    // unit the caller passed in.
    d.unit = t.guess_length_unit();
    if (d.unit != "m") t.scale_walls(mv_dxf_unit_factor(d.unit));
    for_each_wall(t.walls, [&](Mv_Topology_Wall& w) {
      if (w.selected == 0) return;
      if (d.walls_material_id != -1) w.material_id = d.walls_material_id;
      if (set(d.floor_base)) w.z0 = d.floor_base;
    });
    if (set(d.floor_height)) t.set_walls_height(d.floor_height);
  } else if (kind == MV_DXF_WINDOWS) {
    t.windows.RemoveAll();
    t.add_windows_from_layer(reader.polylines, n);
    t.add_windows_from_layer(reader.lines, n);
    if (d.unit != "m") t.scale_windows(mv_dxf_unit_factor(d.unit));
    for_each_window(t.windows, [&](Mv_Topology_Window& w) {
      if (w.selected == 0) return;
      if (d.parapet_material_id != -1) w.material_id = d.parapet_material_id;
      if (set(d.floor_base)) w.z0 = d.floor_base;
    });
    if (d.lintel_id != -1) t.set_windows_lintel(d.lintel_id);
    if (set(d.floor_height)) t.set_windows_height(d.floor_height);
    if (set(d.parapet_height)) t.set_windows_parapet_height(d.parapet_height);
    if (set(d.window_height)) t.set_windows_opening_height(d.window_height);
  } else {
    t.ceilings.RemoveAll();
    t.add_ceilings_from_layer(reader.polylines, n);
    t.add_ceilings_from_layer(reader.lines, n);
    t.add_ceilings_from_layer(reader.points, n);
    // Scaled by the unit, then traced afresh (by 1 when the drawing is in metres).
    t.scale_ceilings(mv_dxf_unit_factor(d.unit));
    for (int i = 0; i < t.ceilings.GetSize(); ++i) {
      const auto* c = mv_list_at<Mv_Topology_Ceiling>(t.ceilings, i);
      // Records the position in the list, not the ceiling's id.
      if (c != nullptr && c->loading_areas.GetSize() == 0 && failed_ceilings != nullptr) failed_ceilings->push_back(i);
    }
    if (set(d.ceiling_height)) t.set_ceilings_height(d.ceiling_height);
    // The level is the top of the storey and needs both values: a base of 3 and a height of 2.7
    // give 5.7.
    if (set(d.floor_height) && set(d.floor_base)) t.set_ceilings_level(d.floor_base + d.floor_height);
  }
  return true;
}
