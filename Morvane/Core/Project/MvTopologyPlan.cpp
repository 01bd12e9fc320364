// Plan geometry of walls and openings: their rotated rectangles, contacts between them,
// end neighbours, corners of two walls, the walls joined to a composite wall, the signs
// of a wall's load eccentricities and its extent.
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "Project/MvTopology.h"

namespace {

constexpr double kDegree = 0.017453292519943295;  // pi / 180
constexpr double kPi = 3.141592653589793;

struct Placement {
  double xg, yg, z0, length, thickness, rotation;
};

// The object as T: by its exact class first, as the plan checks ask for the placements of
// every pair of walls and windows and a cast walks the class tree at each.
template <class T>
const T* as(const Mv_Topology_Object* object) {
  if (object == nullptr) return nullptr;
  return typeid(*object) == typeid(T) ? static_cast<const T*>(object) : dynamic_cast<const T*>(object);
}

bool placement_of(const Mv_Topology_Object* object, Placement& p) {
  if (const auto* w = as<Mv_Topology_Wall>(object)) {
    p = {w->xg, w->yg, w->z0, w->length, w->thickness, w->rotation};
    return true;
  }
  if (const auto* o = as<Mv_Topology_Window>(object)) {
    p = {o->xg, o->yg, o->z0, o->length, o->thickness, o->rotation};
    return true;
  }
  return false;
}

Mv_Point2D plan(const Mv_Point3D& p) { return Mv_Point2D(p.x, p.y); }

Mv_Quad3D rectangle_of(const Placement& p) {
  Mv_Quad3D rect(0.01);
  const double a = p.rotation * kDegree;
  const double ux = std::cos(a), uy = std::sin(a);  // axis
  const double nx = -uy, ny = ux;                   // left normal
  const double hl = p.length / 2.0, ht = p.thickness / 2.0;
  const double signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    const double su = signs[i][0] * hl, sn = signs[i][1] * ht;
    rect.corners[i] = Mv_Point3D(p.xg + su * ux + sn * nx, p.yg + su * uy + sn * ny, p.z0, 0.01);
  }
  return rect;
}

Mv_Quad3D midpoints_of(const Mv_Quad3D& rect) {
  Mv_Quad3D mid(0.01);
  for (int i = 0; i < 4; ++i) {
    const Mv_Point3D& a = rect.corners[i];
    const Mv_Point3D& b = rect.corners[(i + 1) % 4];
    mid.corners[i] = Mv_Point3D((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0, 0.01);
  }
  return mid;
}

}  // namespace

bool mv_get_plan_placement(const Mv_Topology_Object* object, double& xg, double& yg, double& z0) {
  Placement p{};
  if (!placement_of(object, p)) return false;
  xg = p.xg;
  yg = p.yg;
  z0 = p.z0;
  return true;
}

Mv_Quad3D get_plan_rectangle(const Mv_Topology_Object* object) {
  Placement p{};
  return placement_of(object, p) ? rectangle_of(p) : Mv_Quad3D(0.01);
}

Mv_Quad3D get_side_midpoints(const Mv_Topology_Object* object) { return midpoints_of(get_plan_rectangle(object)); }

bool touches_rectangle(const Mv_Point2D& p, const Mv_Quad3D& rectangle, double t) {
  const Mv_Point2D probes[4] = {Mv_Point2D(p.x - t, p.y), Mv_Point2D(p.x + t, p.y), Mv_Point2D(p.x, p.y + t),
                                Mv_Point2D(p.x, p.y - t)};
  for (const Mv_Point2D& q : probes)
    if (rectangle.contains_point(q)) return true;
  return false;
}

int get_rectangles_contact(const Mv_Topology_Object* a, const Mv_Topology_Object* b, double t) {
  // The plan's objects are mostly on other levels or far apart, and are met pair by pair:
  // those are told from their placements before their rectangles are formed. A side
  // midpoint of a lies within half its length and half its thickness of its centre in
  // either direction, a probe t further, and b's rectangle as close around its own centre.
  Placement pa{}, pb{};
  const bool placed_a = placement_of(a, pa), placed_b = placement_of(b, pb);
  if (placed_a && placed_b) {
    if (std::fabs(pa.z0 - pb.z0) > t) return MV_CONTACT_NONE;
    const double reach =
        (std::fabs(pa.length) + std::fabs(pa.thickness) + std::fabs(pb.length) + std::fabs(pb.thickness)) / 2.0 + t;
    if (std::fabs(pa.xg - pb.xg) > reach + 1e-9 || std::fabs(pa.yg - pb.yg) > reach + 1e-9) return MV_CONTACT_NONE;
  }
  // Each rectangle formed once, from the placements found above.
  const Mv_Quad3D ra = placed_a ? rectangle_of(pa) : Mv_Quad3D(0.01);
  const Mv_Quad3D rb = placed_b ? rectangle_of(pb) : Mv_Quad3D(0.01);
  // Objects on different levels never touch.
  if (std::fabs(ra.corners[0].z - rb.corners[0].z) > t) return MV_CONTACT_NONE;
  const Mv_Quad3D mid = midpoints_of(ra);
  for (int i = 0; i < 4; ++i)
    if (touches_rectangle(plan(mid.corners[i]), rb, t)) return i + 1;
  return MV_CONTACT_NONE;
}

Mv_Quad3D store_plan_rectangle(const Mv_Topology_Object* object, Mv_RealRows& table) {
  const Mv_Quad3D rect = get_plan_rectangle(object);
  if (table.GetSize() < 4) table.SetSize(4, -1);
  for (int row = 1; row <= 4; ++row) {
    const Mv_Point3D& c = rect.corners[row % 4];  // P2, P3, P4, P1
    AB_UM<double, double>& r = table(row);
    if (r.GetSize() < 3) r.SetSizeAndZero(3, -1);
    r(1) = c.x;
    r(2) = c.y;
    r(3) = c.z;
  }
  return rect;
}

std::vector<const Mv_Topology_Object*> mv_topology_objects(const Mv_ObjectList& list) {
  std::vector<const Mv_Topology_Object*> objects(static_cast<std::size_t>(list.GetSize()));
  for (int i = 0; i < list.GetSize(); ++i) objects[static_cast<std::size_t>(i)] = mv_list_at<Mv_Topology_Object>(list, i);
  return objects;
}

bool Mv_Topology_Object::find_end_neighbours(const Mv_ObjectList* list, double t) {
  if (list == nullptr) return false;
  return find_end_neighbours(mv_topology_objects(*list), t);
}

// The first touching object fills an empty end; a later collinear one replaces it.
bool Mv_Topology_Object::find_end_neighbours(const std::vector<const Mv_Topology_Object*>& objects, double t) {
  end_neighbour_id = -1;
  start_neighbour_id = -1;
  for (const Mv_Topology_Object* entry : objects) {
    if (entry == nullptr || entry->id == id) continue;
    const int c = get_rectangles_contact(this, entry, t);
    const double turn = entry->get_rotation() - get_rotation();
    const bool collinear = turn == 0.0 || turn == 180.0;
    if (c == MV_CONTACT_END && (end_neighbour_id == -1 || collinear)) end_neighbour_id = entry->id;
    if (c == MV_CONTACT_START && (start_neighbour_id == -1 || collinear)) start_neighbour_id = entry->id;
  }
  return end_neighbour_id != -1 && start_neighbour_id != -1;
}

bool Mv_Topology_Wall::get_corner_with(const Mv_Topology_Wall* other, Mv_Point2D& out, double angle_tol) const {
  if (other == nullptr || std::fabs(rotation - other->rotation) < angle_tol) return false;
  const Mv_Quad3D m1 = get_side_midpoints(this);
  const Mv_Quad3D m2 = get_side_midpoints(other);
  const double ax = m1.corners[0].x, ay = m1.corners[0].y;
  const double d1x = m1.corners[2].x - ax, d1y = m1.corners[2].y - ay;
  const double bx = m2.corners[0].x, by = m2.corners[0].y;
  const double d2x = m2.corners[2].x - bx, d2y = m2.corners[2].y - by;
  const double det = d2x * d1y - d2y * d1x;
  if (std::fabs(det) <= 0.025) {
    out.x = 0.0;
    out.y = 0.0;
    return false;
  }
  const double s = ((ax - bx) * d2y - (ay - by) * d2x) / det;
  out.x = ax + s * d1x;
  out.y = ay + s * d1y;
  return true;
}

bool Mv_Topology_Wall::find_connected_walls(double t) {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  return find_connected_walls(doc != nullptr ? &doc->walls : nullptr, t);
}

namespace {

// The neighbours of a composite wall, from those of its columns in the document; true when
// both are known.
bool neighbours_from_columns(Mv_Topology_Wall& wall, double t) {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  if (doc == nullptr) return false;
  // The first composite wall containing wall k other than the column x itself.
  auto pick = [doc](const Mv_Topology_Wall& x, int k) {
    const Mv_Topology_Wall* w = doc->find_wall(k);
    if (w == nullptr) return -1;
    for (int i = 0; i < w->composite_wall_ids.GetSize(); ++i)
      if (w->composite_wall_ids[i] != x.id) return w->composite_wall_ids[i];
    return -1;
  };
  auto neighbours_of_column = [&](int column_id) {
    const Mv_Topology_Wall* column = doc->find_wall(column_id);
    if (column == nullptr) return false;
    Mv_Topology_Wall copy(*column);
    copy.find_end_neighbours(&doc->walls, t);
    wall.end_neighbour_id = pick(copy, copy.end_neighbour_id);
    wall.start_neighbour_id = pick(copy, copy.start_neighbour_id);
    return true;
  };
  if (!neighbours_of_column(wall.end_column_id)) return false;
  if (wall.end_neighbour_id != -1 && wall.start_neighbour_id != -1) return true;
  if (!neighbours_of_column(wall.start_column_id)) return false;
  return wall.end_neighbour_id != -1 && wall.start_neighbour_id != -1;
}

}  // namespace

bool Mv_Topology_Wall::find_connected_walls(const Mv_ObjectList* list, double t) {
  return find_end_neighbours(list, t) || neighbours_from_columns(*this, t);
}

bool Mv_Topology_Wall::find_connected_walls(const std::vector<const Mv_Topology_Object*>& objects, double t) {
  return find_end_neighbours(objects, t) || neighbours_from_columns(*this, t);
}

bool Mv_Topology_Wall::orient_eccentricities(const Mv_Point2D* g) {
  if (g == nullptr) return false;
  const double a = rotation * kDegree;
  const Mv_Point2D centre(xg, yg, MV_POINT_TOLERANCE);
  const Mv_Line2D to_centroid(centre, Mv_Point2D(g->x, g->y, MV_POINT_TOLERANCE));
  const Mv_Line2D axis(centre, Mv_Point2D(xg + std::cos(a), yg + std::sin(a), MV_POINT_TOLERANCE));
  // The wall direction minus the direction to the centroid.
  const double angle = to_centroid.angle_between(axis);
  const double e_out = std::fabs(out_of_plane_eccentricity);
  const double e_in = std::fabs(in_plane_eccentricity);
  out_of_plane_eccentricity = 0.0 < angle && angle < kPi ? -e_out : e_out;
  in_plane_eccentricity = angle <= kPi / 2.0 || angle >= 3.0 * kPi / 2.0 ? e_in : -e_in;
  return true;
}

double Mv_Topology_Wall::get_max_x() const {
  const Mv_Quad3D r = get_plan_rectangle(this);
  double m = -100000.0;
  for (const Mv_Point3D& c : r.corners) m = std::max(m, c.x);
  return m;
}

double Mv_Topology_Wall::get_min_x() const {
  const Mv_Quad3D r = get_plan_rectangle(this);
  double m = 100000.0;
  for (const Mv_Point3D& c : r.corners) m = std::min(m, c.x);
  return m;
}

double Mv_Topology_Wall::get_max_y() const {
  const Mv_Quad3D r = get_plan_rectangle(this);
  double m = -100000.0;
  for (const Mv_Point3D& c : r.corners) m = std::max(m, c.y);
  return m;
}

double Mv_Topology_Wall::get_min_y() const {
  const Mv_Quad3D r = get_plan_rectangle(this);
  double m = 100000.0;
  for (const Mv_Point3D& c : r.corners) m = std::min(m, c.y);
  return m;
}
