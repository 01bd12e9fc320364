// A larger building derived from a project through the program's own project model: the
// top storey (its walls, windows, ceilings and their ceiling loads) copied upwards until
// the building has the storeys asked for, then the whole building copied beside itself
// along x, each copy shifted by the building's plan width (outer face to outer face), so
// that the modules touch without sharing a wall. The program has no notion of a module:
// the copies are separate walls; a storey has one ceiling, so each ceiling takes the
// shifted lines of its copies and traces its loading areas again. The mesh and the results of the
// source are dropped, so that a batch run derives the mesh again and runs every analysis.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTopology.h"

namespace bench {

struct BuildingSize {
  int storeys = 0;
  int modules = 0;
  int walls = 0, windows = 0, ceilings = 0;
  double width = 0.0, storey_pitch = 0.0;
};

namespace detail {

inline void shift(Mv_Point2D& p, double dx) { p.x += dx; }

// Ids of the topology objects come from the document's one counter.
template <class T>
T* copy_object(CDorsellDoc& doc, Mv_ObjectList& list, const T& source) {
  T* copy = mv_list_append(list, new T(source));
  copy->id = doc.next_object_id++;
  copy->mesh_ids.RemoveAll();
  return copy;
}

inline void copy_wall(CDorsellDoc& doc, const Mv_Topology_Wall& w, double dx, double dz) {
  Mv_Topology_Wall* c = copy_object(doc, doc.walls, w);
  c->xg += dx;
  c->z0 += dz;
}

inline void copy_window(CDorsellDoc& doc, const Mv_Topology_Window& w, double dx, double dz) {
  Mv_Topology_Window* c = copy_object(doc, doc.windows, w);
  c->xg += dx;
  c->z0 += dz;
}

// The ceiling raised by dz, with a copy of its ceiling load of its own.
inline void copy_ceiling(CDorsellDoc& doc, const Mv_Topology_Ceiling& source, double dz) {
  Mv_Topology_Ceiling* c = copy_object(doc, doc.Mv_ProjectDocument::ceilings, source);
  c->level += dz;
  c->name.Format("Ceiling %d", doc.next_ceiling_number++);
  for (int i = 0; i < c->outline.GetSize(); ++i)
    if (Mv_Point3D* p = mv_list_at<Mv_Point3D>(c->outline, i)) p->z += dz;
  for (int i = 0; i < c->loading_areas.GetSize(); ++i)
    if (Mv_CeilingGeometryObject* a = c->area_at(i)) a->centroid.z += dz;
  Mv_ObjectList& loads = doc.Mv_ProjectDocument::ceiling_loads;
  for (int i = 0; i < loads.GetSize(); ++i) {
    const Mv_CeilingLoad* q = mv_list_at<Mv_CeilingLoad>(loads, i);
    if (q == nullptr || q->id != source.ceiling_load_id) continue;
    Mv_CeilingLoad* copy = mv_list_append(loads, new Mv_CeilingLoad(*q));
    copy->id = doc.next_ceiling_load_id++;
    copy->ceiling_id = c->id;
    c->ceiling_load_id = copy->id;
    break;
  }
}

inline double loaded_area(const Mv_Topology_Ceiling& c) {
  double sum = 0.0;
  for (int i = 0; i < c.loading_areas.GetSize(); ++i)
    if (const Mv_CeilingGeometryObject* a = c.area_at(i); a != nullptr && a->is_hole == 0) sum += a->area;
  return sum;
}

// Every ceiling with its lines and holes repeated modules times, dx apart, its outline
// and loading areas traced again; false when a ceiling's loaded area is not modules times
// its own afterwards. Copies touch along lines of unequal length (an L-shaped plan), so the
// lines are split where another line's point lies on them, as the ceiling editor's
// correction does, before the areas are traced.
inline bool widen_ceilings(CDorsellDoc& doc, int modules, double dx) {
  Mv_ObjectList& ceilings = doc.Mv_ProjectDocument::ceilings;
  for (int i = 0; i < ceilings.GetSize(); ++i) {
    Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, i);
    if (c == nullptr) continue;
    c->build_points_from_outline();
    const double area = loaded_area(*c);
    std::vector<Mv_Line2D> lines;
    for (int k = 0; k < c->lines.GetSize(); ++k)
      if (const Mv_Line2D* l = c->line_at(k)) lines.push_back(*l);
    std::vector<Mv_Point2D> holes;
    for (int k = 0; k < c->holes.GetSize(); ++k)
      if (const Mv_Point2D* h = c->hole_at(k)) holes.push_back(*h);
    for (int m = 1; m < modules; ++m) {
      for (Mv_Line2D l : lines) {
        shift(l.start, m * dx), shift(l.end, m * dx);
        c->add_line_between(l.start, l.end);
      }
      for (Mv_Point2D h : holes) {
        shift(h, m * dx);
        c->find_or_add_hole_point(h);
      }
    }
    c->resolve_line_conflicts(true);
    if (c->build_loading_areas() == 0) return false;
    if (std::fabs(loaded_area(*c) - modules * area) > 1e-6 * modules * std::max(area, 1.0)) return false;
    c->compute_area_and_centroid();
  }
  return true;
}

// The objects of a list as they are before any copy is appended.
template <class T>
std::vector<T> snapshot(const Mv_ObjectList& list) {
  std::vector<T> out;
  for (int i = 0; i < list.GetSize(); ++i)
    if (const T* o = mv_list_at<T>(list, i)) out.push_back(*o);
  return out;
}

inline std::vector<double> wall_levels(const CDorsellDoc& doc) {
  std::vector<double> levels;
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    if (const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i)) {
      const bool known = std::any_of(levels.begin(), levels.end(), [&](double z) { return std::fabs(z - w->z0) < 1e-6; });
      if (!known) levels.push_back(w->z0);
    }
  std::sort(levels.begin(), levels.end());
  return levels;
}

inline bool on_level(double z, double level) { return std::fabs(z - level) < 1e-6; }

// A project file's id counter may lag behind the ids of its objects: the copies take
// ids above every topology id, and ceiling-load ids above every load's.
inline void raise_id_counters(CDorsellDoc& doc) {
  const Mv_ObjectList* lists[] = {&doc.walls, &doc.windows, &doc.Mv_ProjectDocument::ceilings};
  for (const Mv_ObjectList* list : lists)
    for (int i = 0; i < list->GetSize(); ++i)
      if (const Mv_Topology_Object* o = mv_list_at<Mv_Topology_Object>(*list, i))
        doc.next_object_id = std::max(doc.next_object_id, o->id + 1);
  const Mv_ObjectList& loads = doc.Mv_ProjectDocument::ceiling_loads;
  for (int i = 0; i < loads.GetSize(); ++i)
    if (const Mv_CeilingLoad* q = mv_list_at<Mv_CeilingLoad>(loads, i))
      doc.next_ceiling_load_id = std::max(doc.next_ceiling_load_id, q->id + 1);
  doc.next_ceiling_number = std::max(doc.next_ceiling_number, doc.Mv_ProjectDocument::ceilings.GetSize() + 1);
}

// The storeys above the first `storeys` taken away: their walls and windows, and the
// ceilings above the kept storeys with their ceiling loads.
inline void drop_storeys_above(CDorsellDoc& doc, const std::vector<double>& levels, int storeys) {
  const double first_dropped = levels[storeys];
  for (int i = doc.walls.GetSize() - 1; i >= 0; --i)
    if (const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i); w && w->z0 > first_dropped - 1e-6)
      doc.walls.RemoveAtC(i, 1);
  for (int i = doc.windows.GetSize() - 1; i >= 0; --i)
    if (const Mv_Topology_Window* w = mv_list_at<Mv_Topology_Window>(doc.windows, i); w && w->z0 > first_dropped - 1e-6)
      doc.windows.RemoveAtC(i, 1);
  Mv_ObjectList& ceilings = doc.Mv_ProjectDocument::ceilings;
  Mv_ObjectList& loads = doc.Mv_ProjectDocument::ceiling_loads;
  for (int i = ceilings.GetSize() - 1; i >= 0; --i) {
    const Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, i);
    if (c == nullptr || c->level <= first_dropped + 1e-6) continue;
    for (int k = loads.GetSize() - 1; k >= 0; --k)
      if (const Mv_CeilingLoad* q = mv_list_at<Mv_CeilingLoad>(loads, k); q && q->id == c->ceiling_load_id)
        loads.RemoveAtC(k, 1);
    ceilings.RemoveAtC(i, 1);
  }
}

}  // namespace detail

// The building of the document made storeys x modules (fewer storeys than the project's
// keep its lowest ones); false (with the reason) when the document has no walls.
inline bool derive_larger_building(CDorsellDoc& doc, int storeys, int modules, BuildingSize& size,
                                   std::string& error) {
  using namespace detail;
  std::vector<double> levels = wall_levels(doc);
  if (levels.empty()) return error = "the project has no walls", false;
  if (storeys < 1 || modules < 1) return error = "at least one storey and one module", false;
  if (storeys < static_cast<int>(levels.size())) {
    drop_storeys_above(doc, levels, storeys);
    levels.resize(storeys);
  }
  const double top = levels.back();
  double pitch = 0.0;
  if (levels.size() > 1) pitch = top - levels[levels.size() - 2];
  doc.discard_mesh();
  doc.erase_all_results();
  raise_id_counters(doc);

  const std::vector<Mv_Topology_Wall> walls = snapshot<Mv_Topology_Wall>(doc.walls);
  const std::vector<Mv_Topology_Window> windows = snapshot<Mv_Topology_Window>(doc.windows);
  const std::vector<Mv_Topology_Ceiling> ceilings = snapshot<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings);
  // One storey: its walls' height, and the next storey stands on the slab above them.
  if (pitch <= 0.0) {
    for (const Mv_Topology_Wall& w : walls)
      if (on_level(w.z0, top)) pitch = std::max(pitch, w.height);
    double on_slab = pitch;
    for (const Mv_Topology_Ceiling& c : ceilings)
      if (std::fabs(c.level - (top + pitch)) < 0.1) on_slab = std::max(on_slab, c.level + c.height - top);
    pitch = on_slab;
  }
  for (int k = 1; k <= storeys - static_cast<int>(levels.size()); ++k) {
    const double dz = k * pitch;
    for (const Mv_Topology_Wall& w : walls)
      if (on_level(w.z0, top)) copy_wall(doc, w, 0.0, dz);
    for (const Mv_Topology_Window& w : windows)
      if (on_level(w.z0, top)) copy_window(doc, w, 0.0, dz);
    for (const Mv_Topology_Ceiling& c : ceilings)
      if (c.level > top) copy_ceiling(doc, c, dz);
  }

  double xmin = 1e300, xmax = -1e300;
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    if (const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i)) {
      const Mv_Quad3D r = get_plan_rectangle(w);
      for (const Mv_Point3D& p : r.corners) xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    }
  const double width = xmax - xmin;
  const std::vector<Mv_Topology_Wall> tall_walls = snapshot<Mv_Topology_Wall>(doc.walls);
  const std::vector<Mv_Topology_Window> tall_windows = snapshot<Mv_Topology_Window>(doc.windows);
  for (int m = 1; m < modules; ++m) {
    const double dx = m * width;
    for (const Mv_Topology_Wall& w : tall_walls) copy_wall(doc, w, dx, 0.0);
    for (const Mv_Topology_Window& w : tall_windows) copy_window(doc, w, dx, 0.0);
  }
  if (modules > 1 && !widen_ceilings(doc, modules, width))
    return error = "a widened ceiling does not carry its copies' areas", false;
  doc.set_modified();
  size = {storeys, modules, doc.walls.GetSize(), doc.windows.GetSize(), doc.Mv_ProjectDocument::ceilings.GetSize(),
          width, pitch};
  return true;
}

// Opens the project, derives the larger building and saves it to the path.
inline bool write_larger_building(const std::string& from, const std::string& to, int storeys, int modules,
                                  BuildingSize& size, std::string& error) {
  CDorsellDoc doc;
  // As the program opens a project: the objects read are not taken for edits.
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(from.c_str());
  ZKObject::data_restoring_in_progress = 0;
  if (!opened) return error = "cannot open " + from + ": " + doc.file_error.GetString(), false;
  if (!derive_larger_building(doc, storeys, modules, size, error)) return false;
  if (!doc.save_document(to.c_str(), 0)) return error = "cannot save " + to + ": " + doc.file_error.GetString(), false;
  return true;
}

}  // namespace bench
