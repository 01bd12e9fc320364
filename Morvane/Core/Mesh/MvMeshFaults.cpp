// The objects at fault when the derivation cannot go on, named so that the engineer
// knows what to move: the ends of windows that no wall takes, walls that stand in one
// place, the wall corners a ceiling does not reach, the loading areas that enclose no area,
// the lintels taller than the room their window leaves above the opening; and, as a warning, wall ends that stop short of another wall.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Mesh/MvMeshGenerator.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"

namespace {

constexpr double kContact = 0.1;   // the contact tolerance of the neighbour search
constexpr double kLevel = 0.1;     // objects of one storey
// Applied per axis to wall centres, and also used to merge repeated corners of a loading area.
constexpr double kSamePlace = 0.01;
constexpr double kGapLimit = 1.0;  // farther walls are not taken for a missed joint
constexpr double kNoArea = 1e-6;   // of the ceiling's extent squared

// A coordinate as the engineer typed it: at most 3 decimals, no trailing zeros.
std::string coordinate(double v) {
  char text[32];
  // Values that would round to zero are set to it, otherwise -0.0004 would print as "-0".
  std::snprintf(text, sizeof text, "%.3f", std::fabs(v) < 0.0005 ? 0.0 : v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  // The three decimals guarantee a point at which the stripping of zeros stops, so 100 keeps its
  // own: "100.000" becomes "100." and then "100", while "2.500" becomes "2.5".
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string point_text(double x, double y) { return "(" + coordinate(x) + ", " + coordinate(y) + ")"; }

std::string named(const char* kind, const Mv_Topology_Object* o) {
  std::string s = std::string(kind) + " " + std::to_string(o->id);
  if (!o->name.IsEmpty()) s += std::string(" \"") + o->name.GetString() + "\"";
  return s;
}

// The distance in plan from a point to an object's rectangle, 0 inside it.
double distance_to_rectangle(const Mv_Point2D& p, const Mv_Topology_Object* o) {
  const Mv_Quad3D r = get_plan_rectangle(o);
  if (r.contains_point(p)) return 0.0;
  double best = HUGE_VAL;
  for (int i = 0; i < 4; ++i) {
    const Mv_Point3D& a = r.corners[i];
    const Mv_Point3D& b = r.corners[(i + 1) % 4];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    // The foot of the perpendicular is held within the edge. For the edge from (0, 0) to (4, 0)
    // and the point (5, 1), u = 1.25 becomes 1 and the distance runs to the corner, 1.41. An edge
    // without length counts as its first point.
    const double u = l2 > 0.0 ? std::fmax(0.0, std::fmin(1.0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2)) : 0.0;
    best = std::fmin(best, std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy)));
  }
  return best;
}

// The midpoint of an object's end side (towards its rotation) or of its start side.
Mv_Point2D side_point(const Mv_Topology_Object* o, bool end) {
  const Mv_Quad3D mid = get_side_midpoints(o);
  const Mv_Point3D& m = mid.corners[end ? 0 : 2];
  return Mv_Point2D(m.x, m.y);
}

bool centre_inside(const Mv_Topology_Object* o, const Mv_Topology_Object* other) {
  double x = 0.0, y = 0.0, z = 0.0;
  mv_get_plan_placement(o, x, y, z);
  return get_plan_rectangle(other).contains_point(Mv_Point2D(x, y));
}

}  // namespace

// The first wall in the list at the window's level that shares its place, or null. The centres are
// tested both ways, because a window wider than the wall can contain the wall's centre while its
// own centre lies beside the wall.
const Mv_Topology_Wall* mv_wall_under_window(const Mv_ObjectList& walls, const Mv_Topology_Window& window) {
  for (int k = 0; k < walls.GetSize(); ++k) {
    const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(walls, k);
    if (w == nullptr || std::fabs(w->z0 - window.z0) >= kLevel) continue;
    if (centre_inside(&window, w) || centre_inside(w, &window)) return w;
  }
  return nullptr;
}

// Keeps the first fault as the reason for the failure; later ones are reported but do not replace
// it. The order in which the checks run therefore decides what failure_reason returns.
void Mv_Mesh_Generator::report_fault(const CString& message) {
  if (fault.IsEmpty()) fault = message;
  report(message, 16);
}

// A fault that names the objects takes precedence over the general first error.
CString Mv_Mesh_Generator::failure_reason() const {
  if (!fault.IsEmpty()) return fault;
  return first_error;
}

// For each window without a wall at both ends, names the free ends and picks the most telling
// cause: wider than the wall it lies on, lying on a wall, a wall there on another level, or no
// wall at all.
void Mv_Mesh_Generator::report_window_ends(const Mv_ObjectList& wall_list) {
  for (int i = 0; i < doc.windows.GetSize(); ++i) {
    Mv_Topology_Window* o = mv_list_at<Mv_Topology_Window>(doc.windows, i);
    if (o == nullptr) continue;
    // The neighbour search writes its result into the object, so it runs on a copy and the window
    // in the document keeps its own ids.
    Mv_Topology_Window probe(*o);
    if (probe.find_end_neighbours(&wall_list, kContact)) continue;
    std::string ends;
    std::vector<Mv_Point2D> free_ends;
    for (const bool end : {true, false}) {
      if ((end ? probe.end_neighbour_id : probe.start_neighbour_id) != -1) continue;
      free_ends.push_back(side_point(o, end));
      ends += std::string(ends.empty() ? "" : " and ") + point_text(free_ends.back().x, free_ends.back().y);
    }
    const bool both = free_ends.size() == 2;
    const std::string touch = std::string(both ? "its ends " : "its end ") + ends + (both ? " touch" : " touches");
    const Mv_Topology_Wall* under = mv_wall_under_window(wall_list, *o);
    // A wall that touches a free end in plan but stands on another level.
    const Mv_Topology_Wall* elsewhere = nullptr;
    for (int k = 0; k < wall_list.GetSize(); ++k) {
      const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(wall_list, k);
      // Walls of the window's own level are passed over: the search above has already found that
      // they do not touch the free end.
      if (w == nullptr || std::fabs(w->z0 - o->z0) < kLevel) continue;
      for (const Mv_Point2D& p : free_ends)
        if (elsewhere == nullptr && touches_rectangle(p, get_plan_rectangle(w), kContact)) elsewhere = w;
    }
    std::string text;
    // The order of the cases matters, as the second condition also holds for a window that is too
    // wide. A window of 2.0 m on a wall of 1.5 m gets the first text, one of 1.0 m the second.
    if (under != nullptr && o->length > under->length)
      text = named("Window", o) + " (" + coordinate(o->length) + " m) is wider than " + named("wall", under) +
             " (" + coordinate(under->length) + " m): " + touch + " no wall.";
    else if (under != nullptr)
      text = named("Window", o) + " lies on " + named("wall", under) + ": " + touch +
             " no wall; an opening goes between two walls that end at its sides.";
    else if (elsewhere != nullptr)
      text = named("Window", o) + ": " + touch + " no wall at its level " + coordinate(o->z0) + " m; " +
             named("wall", elsewhere) + " there stands at level " + coordinate(elsewhere->z0) + " m.";
    else
      text = named("Window", o) + ": " + touch + " no wall at its level " + coordinate(o->z0) + " m.";
    report_fault(text.c_str());
  }
}

// Compares each pair once, the later wall being named as standing in the place of the earlier one.
// Centre and level decide; length and rotation are not compared. Three walls in one place give
// three messages.
void Mv_Mesh_Generator::report_walls_in_one_place() {
  for (int i = 0; i < doc.walls.GetSize(); ++i) {
    const Mv_Topology_Wall* a = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
    for (int j = i + 1; a != nullptr && j < doc.walls.GetSize(); ++j) {
      const Mv_Topology_Wall* b = mv_list_at<Mv_Topology_Wall>(doc.walls, j);
      if (b == nullptr || std::fabs(a->xg - b->xg) >= kSamePlace || std::fabs(a->yg - b->yg) >= kSamePlace ||
          std::fabs(a->z0 - b->z0) >= kLevel)
        continue;
      report_fault((named("Wall", b) + " stands in the place of " + named("wall", a) + ": centre " +
                    point_text(b->xg, b->yg) + ", level " + coordinate(b->z0) + " m.")
                       .c_str());
    }
  }
}

// For each ceiling, looks at the corners formed by walls that end at its level and reports those
// which no loading area contains or comes close to.
void Mv_Mesh_Generator::report_missed_corners() {
  // The qualified name selects the list of the base class Mv_ProjectDocument, even if CDorsellDoc
  // has a member of the same name.
  for (int c = 0; c < doc.Mv_ProjectDocument::ceilings.GetSize(); ++c) {
    const Mv_Topology_Ceiling* ceiling = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, c);
    if (ceiling == nullptr) continue;
    auto carries = [&](const Mv_Topology_Wall* w) {
      // The top of the wall has to lie at the ceiling's level: a wall from 0 with a height of 2.75
      // carries a ceiling at 2.8, but not one at 2.9.
      return std::fabs(w->z0 + w->height - ceiling->level) < kLevel - MV_MESH_EPS;
    };
    auto reached = [&](const Mv_Point2D& p, double margin) {
      for (int a = 0; a < ceiling->loading_areas.GetSize(); ++a) {
        const Mv_CeilingGeometryObject* area = ceiling->area_at(a);
        // A hole carries no load, so lying in one does not count as being reached.
        if (area == nullptr || area->is_hole != 0) continue;
        if (Mv_Topology_Ceiling::is_point_in_polygon(p, area->vertices) ||
            Mv_Topology_Ceiling::distance_to_polygon_edge(p, area->vertices) <= margin)
          return true;
      }
      return false;
    };
    // Each corner once, from the wall that comes first.
    auto comes_before = [&](const Mv_Topology_Wall* a, const Mv_Topology_Wall* b) {
      // The position in doc.walls decides, not the id. Two walls that name each other would
      // otherwise report their corner twice.
      for (int k = 0; k < doc.walls.GetSize(); ++k) {
        const Mv_Topology_Object* w = mv_list_at<Mv_Topology_Object>(doc.walls, k);
        if (w == a || w == b) return w == a;
      }
      return false;
    };
    for (int i = 0; i < doc.walls.GetSize(); ++i) {
      Mv_Topology_Wall* a = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
      if (a == nullptr || !carries(a)) continue;
      // A copy again, so that the search leaves the neighbours stored in the document alone.
      Mv_Topology_Wall joined(*a);
      joined.find_end_neighbours(&doc.walls, kContact);
      for (const int neighbour : {joined.end_neighbour_id, joined.start_neighbour_id}) {
        const Mv_Topology_Wall* b = doc.find_wall(neighbour);
        if (b == nullptr || !carries(b) || !comes_before(a, b)) continue;
        Mv_Point2D corner;
        if (!a->get_corner_with(b, corner, 1.0)) continue;
        // The ceiling may stop short of the corner by half the thicker wall plus 0.01: walls of
        // 0.36 and 0.24 allow 0.19.
        if (reached(corner, std::fmax(a->thickness, b->thickness) / 2.0 + 0.01)) continue;
        report_fault((named("Ceiling", ceiling) + " does not reach the corner " + point_text(corner.x, corner.y) +
                      " of walls " + std::to_string(a->id) + " and " + std::to_string(b->id) + ".")
                         .c_str());
      }
    }
  }
}

namespace {

// The square of the diagonal of a ceiling's plan extent: the box of its outline and of its
// areas' corners (-1 when it has no point).
double plan_extent_squared(const Mv_Topology_Ceiling& ceiling) {
  // The box starts inside out, so the first point sets all four limits. If x0 is still greater
  // than x1 at the end, there was no point.
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  auto extend = [&](double x, double y) {
    x0 = std::fmin(x0, x), y0 = std::fmin(y0, y), x1 = std::fmax(x1, x), y1 = std::fmax(y1, y);
  };
  for (int i = 0; i < ceiling.outline.GetSize(); ++i)
    if (const Mv_Point3D* p = mv_list_at<Mv_Point3D>(ceiling.outline, i)) extend(p->x, p->y);
  for (int a = 0; a < ceiling.loading_areas.GetSize(); ++a)
    if (const Mv_CeilingGeometryObject* area = ceiling.area_at(a))
      for (int k = 0; k < area->vertex_count(); ++k)
        if (const Mv_Point2D* v = area->vertex(k)) extend(v->x, v->y);
  if (x0 > x1) return -1.0;
  return (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
}

// An area's corners in their order, each place once.
std::vector<Mv_Point2D> distinct_corners(const Mv_CeilingGeometryObject& area) {
  std::vector<Mv_Point2D> corners;
  for (int k = 0; k < area.vertex_count(); ++k) {
    const Mv_Point2D* v = area.vertex(k);
    if (v == nullptr) continue;
    bool seen = false;
    // A polygon that repeats its first corner to close itself is listed without the repetition.
    // The first occurrence stays, so the order of the corners is kept.
    for (const Mv_Point2D& q : corners) seen = seen || q.matches(*v, kSamePlace);
    if (!seen) corners.push_back(*v);
  }
  return corners;
}

}  // namespace

// Goes through all areas before answering, so that each one without an area is reported and not
// just the first. False means that at least one was found.
bool Mv_Mesh_Generator::check_loading_area_sizes() {
  bool sound = true;
  for (int c = 0; c < doc.Mv_ProjectDocument::ceilings.GetSize(); ++c) {
    const Mv_Topology_Ceiling* ceiling = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, c);
    if (ceiling == nullptr) continue;
    // Rounding leaves a polygon traced back over its own edges some 1e-16 of the extent
    // squared; the smallest real field of a floor is thousands of times that bound.
    const double d2 = plan_extent_squared(*ceiling);
    // A ceiling without any point has no extent to measure against.
    if (d2 < 0.0) continue;
    for (int a = 0; a < ceiling->loading_areas.GetSize(); ++a) {
      const Mv_CeilingGeometryObject* area = ceiling->area_at(a);
      // The walls carry the magnitude of an area, whichever way round it is traced.
      if (area == nullptr || area->is_hole != 0 || std::fabs(area->area) > kNoArea * d2) continue;
      const std::vector<Mv_Point2D> corners = distinct_corners(*area);
      std::string text = named("Ceiling", ceiling) + " at level " + coordinate(ceiling->level) + " m: loading area " +
                         std::to_string(a + 1);
      for (size_t k = 0; k < corners.size(); ++k)
        text += (k == 0 ? " on the corners " : ", ") + point_text(corners[k].x, corners[k].y);
      text += " encloses no area; the walls under it would carry none of the ceiling's load.";
      report_fault(text.c_str());
      sound = false;
    }
  }
  return sound;
}

// Returns null both for a window without a lintel and for an id that is not in the list.
// check_lintels_fit passes over both.
const Mv_Material_Lintel* mv_lintel_of(const CDorsellDoc& doc, const Mv_Topology_Window& window) {
  if (window.lintel_material_id == -1) return nullptr;
  for (int k = 0; k < doc.lintels.GetSize(); ++k) {
    const auto* l = mv_list_at<Mv_Material_Lintel>(doc.lintels, k);
    if (l != nullptr && l->id == window.lintel_material_id) return l;
  }
  return nullptr;
}

// What remains between the opening and the top of the window object: 2.75 less 0.9 and 1.5 leaves
// 0.35. The result is negative if parapet and opening together exceed the height.
double mv_room_above_opening(const Mv_Topology_Window& window) {
  return window.height - window.parapet_height - window.opening_height;
}

// The tolerance is half the last decimal that coordinate prints. It keeps rounding in the
// subtraction from rejecting a lintel exactly as high as the room.
bool mv_lintel_fits_above_opening(const Mv_Material_Lintel& lintel, const Mv_Topology_Window& window) {
  return lintel.h <= mv_room_above_opening(window) + 0.0005;
}

// Checks each window and returns false if at least one lintel is too high. The walk does not stop
// at the first, so each of them gets its message.
bool Mv_Mesh_Generator::check_lintels_fit() {
  bool fit = true;
  for (int i = 0; i < doc.windows.GetSize(); ++i) {
    const Mv_Topology_Window* o = mv_list_at<Mv_Topology_Window>(doc.windows, i);
    if (o == nullptr) continue;
    const Mv_Material_Lintel* lintel = mv_lintel_of(doc, *o);
    if (lintel == nullptr || mv_lintel_fits_above_opening(*lintel, *o)) continue;
    const double room = mv_room_above_opening(*o);
    // A negative room is shown as 0, since a height below zero would tell the engineer nothing.
    std::string text = named("Window", o) + ": its lintel \"" + lintel->name.GetString() + "\" is " +
                       coordinate(lintel->h) + " m high, but " + coordinate(std::fmax(room, 0.0)) +
                       " m are left above the opening (height " + coordinate(o->height) + " m less parapet " +
                       coordinate(o->parapet_height) + " m and opening " + coordinate(o->opening_height) +
                       " m); the lintel would reach into the ceiling. Choose a lintel at most " +
                       coordinate(std::fmax(room, 0.0)) + " m high, or lower the opening or the parapet.";
    report_fault(text.c_str());
    fit = false;
  }
  return fit;
}

// Looks for wall ends that touch neither a wall nor a window and names the nearest wall of the
// same level within kGapLimit. This is only a warning: it goes through report and not
// report_fault, so failure_reason does not return it as a fault.
void Mv_Mesh_Generator::warn_wall_gaps() {
  // Each gap once, from the wall that comes first.
  std::set<std::pair<int, int>> warned;
  for (int i = 0; i < doc.walls.GetSize(); ++i) {
    const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
    if (w == nullptr) continue;
    Mv_Topology_Wall probe(*w);
    probe.find_end_neighbours(&doc.walls, kContact);
    // A second copy for the windows, as the search among the walls has already filled the ids of
    // the first. An end that meets a window is a regular joint and no gap.
    Mv_Topology_Wall in_row(*w);
    in_row.find_end_neighbours(&doc.windows, kContact);
    for (const bool end : {true, false}) {
      if ((end ? probe.end_neighbour_id : probe.start_neighbour_id) != -1 ||
          (end ? in_row.end_neighbour_id : in_row.start_neighbour_id) != -1)
        continue;
      const Mv_Point2D p = side_point(w, end);
      const Mv_Topology_Wall* nearest = nullptr;
      // Starting at the limit rules out walls at 1.0 m or farther. Of two walls equally near, the
      // one earlier in the list is kept.
      double gap = kGapLimit;
      for (int k = 0; k < doc.walls.GetSize(); ++k) {
        const Mv_Topology_Wall* other = mv_list_at<Mv_Topology_Wall>(doc.walls, k);
        if (other == nullptr || other == w || std::fabs(other->z0 - w->z0) >= kLevel) continue;
        const double d = distance_to_rectangle(p, other);
        if (d < gap) gap = d, nearest = other;
      }
      // The ids are put in order, so the gap between walls 3 and 7 gives the pair (3, 7) from
      // either side and the second insert fails. The null test must come first, because the insert
      // reads the id of the nearest wall.
      if (nearest == nullptr || !warned.insert(std::minmax(w->id, nearest->id)).second) continue;
      report(("Warning: " + named("Wall", w) + " ends " + coordinate(gap) + " m short of " +
              named("wall", nearest) + " at " + point_text(p.x, p.y) + "; walls are joined only where they touch.")
                 .c_str(),
             48);
    }
  }
}
