// The model checks run before the mesh is derived; each reports one message with the
// offending ids through the generator's message routine.
#include <cmath>
#include <vector>

#include "Mesh/MvMeshGenerator.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"

namespace {

// A number as the depth messages write it: 3 significant digits, at least 3 decimals.
CString format_depth(double v) {
  CString s;
  const double a = std::fabs(v);
  // Caught first because log10 of 0 is minus infinity, which cannot be converted to an int.
  if (a <= 2.220446049250313e-16) {
    s.Format("%.*f", 3, 0.0);
  } else if (a < 1.0) {
    // The decimals grow with the zeros after the point: 0.24 gives p = 3 and "0.240", 0.05 gives p
    // = 4 and "0.0500". Beyond 8 decimals the exponent form takes over, as for 0.0000001 with p =
    // 9, written "1.000E-07".
    const int p = 3 - static_cast<int>(std::floor(std::log10(a) + 1.0));
    if (p > 8)
      s.Format("%.*E", 3, v);
    else
      s.Format("%.*f", p, v);
  } else {
    s.Format("%.*f", 3, v);
  }
  return s;
}

// Takes the largest id found so far and returns the new one, so that calls for several lists can
// be chained. An empty list hands the value back unchanged.
template <class T>
int largest_id(const Mv_ObjectList& list, int largest) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (const T* m = mv_list_at<T>(list, i))
      if (m->id > largest) largest = m->id;
  return largest;
}

// The engine input numbers the horizontal variant of a masonry material id + L, L the
// power of ten not below the next material id: from 10^9 on neither the next id nor the
// variants fit the engine's 32-bit ids.
constexpr int kLargestMaterialId = 999999999;

// Whether a plan point lies in an object's plan rectangle by more than the plans' 0.01 m.
// Walls are joined axis to axis: a wall drawn to another's axis puts the centre of the
// other's pier there on its end edge, and the rectangle's even-odd test would take that
// edge as inside at one end of the wall and as outside at the other.
bool lies_inside(const Mv_Topology_Object* o, const Mv_Point2D& p) {
  constexpr double kPlanTolerance = 0.01;
  double xg = 0.0, yg = 0.0, z0 = 0.0;
  mv_get_plan_placement(o, xg, yg, z0);
  const double a = o->get_rotation() * 3.141592653589793 / 180.0;
  const double dx = p.x - xg, dy = p.y - yg;
  // Turns the offset from the centre back by the object's rotation, which gives its parts along
  // the length and across the thickness.
  const double along = dx * std::cos(a) + dy * std::sin(a), across = dy * std::cos(a) - dx * std::sin(a);
  // For a length of 4 and a thickness of 0.3 the point must lie less than 1.99 along and less than
  // 0.14 across from the centre, so a point on the end edge at 2.0 is outside. An object 0.02 m
  // thick or less contains no point.
  return std::fabs(along) < o->get_length() / 2.0 - kPlanTolerance &&
         std::fabs(across) < o->get_thickness() / 2.0 - kPlanTolerance;
}

void append_too_large_ids(const Mv_ObjectList& list, CString& ids) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (const Mv_Material_Object* m = mv_list_at<Mv_Material_Object>(list, i))
      if (m->id > kLargestMaterialId) ids.AppendFormat("%d, ", m->id);
}

}  // namespace

// Gives 0 for no overlap, 1 for one that check_overlaps lists as a warning and -1 for one it lists
// as an error. The test is one-sided: it asks whether the centre of a lies in b, so a caller has
// to try both orders to catch a small object inside a large one.
int Mv_Mesh_Generator::classify_overlap(const Mv_Topology_Object* a, const Mv_Topology_Object* b) const {
  auto is_wall_or_window = [](const Mv_Topology_Object* o) {
    return dynamic_cast<const Mv_Topology_Wall*>(o) != nullptr || dynamic_cast<const Mv_Topology_Window*>(o) != nullptr;
  };
  if (a == nullptr || b == nullptr || !is_wall_or_window(a) || !is_wall_or_window(b)) return 0;
  double ax, ay, az, bx, by, bz;
  mv_get_plan_placement(a, ax, ay, az);
  mv_get_plan_placement(b, bx, by, bz);
  // Objects whose height ranges are apart do not clash, however their plans lie.
  if (bz > az + a->get_height() || az > bz + b->get_height()) return 0;
  if (!lies_inside(b, Mv_Point2D(ax, ay))) return 0;
  // Openings whose axes differ by more than 10 degrees get a warning even when each centre lies in
  // the other. The sine without its sign treats opposite directions as parallel: rotations of 2
  // and 178 differ by 176, which has the sine of 4 degrees.
  if (a->is_opening() && b->is_opening() &&
      std::fabs(std::sin((a->get_rotation() - b->get_rotation()) * 3.141592653589793 / 180.0)) >
          std::sin(10.0 * 3.141592653589793 / 180.0))
    return 1;
  // The centre of a is known to lie in b here. If the centre of b also lies in a, the two cover
  // each other and it is an error; otherwise a warning.
  return lies_inside(a, Mv_Point2D(bx, by)) ? -1 : 1;
}

// Returns 1 when there is an error and 0 otherwise; warnings are reported but do not change the
// result.
int Mv_Mesh_Generator::check_overlaps() {
  CString errors, warnings;
  std::vector<const Mv_Topology_Object*> objects;
  for (int i = 0; i < doc.walls.GetSize(); ++i) objects.push_back(mv_list_at<Mv_Topology_Object>(doc.walls, i));
  for (int i = 0; i < doc.windows.GetSize(); ++i) objects.push_back(mv_list_at<Mv_Topology_Object>(doc.windows, i));
  // Visits each pair in both orders because classify_overlap is one-sided. Two objects that cover
  // each other are therefore listed twice, as "3 - 7" and "7 - 3".
  for (const Mv_Topology_Object* a : objects)
    for (const Mv_Topology_Object* b : objects) {
      if (a == b || a == nullptr || b == nullptr) continue;
      const int c = classify_overlap(a, b);
      if (c == -1) errors.AppendFormat(" %d - %d,", a->id, b->id);
      if (c == 1) warnings.AppendFormat(" %d - %d,", a->id, b->id);
    }
  const Mv_ObjectList& ceilings = doc.Mv_ProjectDocument::ceilings;
  for (int i = 0; i < ceilings.GetSize(); ++i)
    for (int j = i + 1; j < ceilings.GetSize(); ++j) {
      const Mv_Topology_Ceiling* ci = mv_list_at<Mv_Topology_Ceiling>(ceilings, i);
      const Mv_Topology_Ceiling* cj = mv_list_at<Mv_Topology_Ceiling>(ceilings, j);
      if (ci == nullptr || cj == nullptr) continue;
      // Ceilings are compared by level alone, without regard to their place in plan. The margin is
      // the greater thickness of the two but at least 0.1, so thicknesses of 0.15 and 0.2 give
      // 0.2.
      const double m = std::fmax(0.1, std::fmax(ceiling_thickness(ci), ceiling_thickness(cj)));
      if (mv_within(ceiling_level(ci) - ceiling_level(cj), m)) errors.AppendFormat(" %d - %d,", ci->id, cj->id);
    }
  if (!errors.IsEmpty()) report(text(30886) + errors + "\n" + text(33175), 16);
  if (!warnings.IsEmpty()) report(text(30878) + warnings + "\n" + text(33176), 48);
  return errors.IsEmpty() ? 0 : 1;
}

// Collects four lists and then reports the first that is not empty: walls, windows without a
// lintel, lintels without concrete, parapets. A later fault thus shows up only after the earlier
// ones are mended.
bool Mv_Mesh_Generator::check_missing_materials() {
  CString walls, no_lintel, lintel_concrete, parapet;
  for (int i = 0; i < doc.walls.GetSize(); ++i) {
    const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
    if (w == nullptr) continue;
    bool offending = w->material_id == -1;
    CString details;
    // A wall of reinforced concrete can have a material and still be incomplete, so the parts of
    // that material are looked at too. For other materials the cast gives null and the id alone
    // decides.
    if (const Mv_Material_ReinforcedConcrete* rc =
            dynamic_cast<Mv_Material_ReinforcedConcrete*>(doc.find_material(w->material_id))) {
      if (rc->concrete_id == -1) offending = true;
      // The vertical reinforcement needs a material only when it is switched on.
      if (rc->vertical_on != 0 && rc->vertical_material_id == -1) details += "Vertical, ";
      for (int b = 0; b < rc->bars.GetSize(); ++b) {
        const Mv_Topology_Reinforcement* bar = rc->bars.bar(b);
        // Names the bar by its position in the list, counted from 0.
        if (bar != nullptr && bar->material_id == -1) details.AppendFormat("%d, ", b);
      }
      if (!details.IsEmpty()) offending = true;
    }
    if (!offending) continue;
    walls.AppendFormat("%d, ", w->id);
    if (!details.IsEmpty()) walls.AppendFormat("(%s: %s)", text(30007).GetString(), details.GetString());
  }
  for (int i = 0; i < doc.windows.GetSize(); ++i) {
    const Mv_Topology_Window* o = mv_list_at<Mv_Topology_Window>(doc.windows, i);
    if (o == nullptr) continue;
    const Mv_Material_Lintel* lintel = mv_lintel_of(doc, *o);
    // A lintel is asked for only where more than 0.05 is left above the opening. A lintel that is
    // assigned is tested for its concrete instead.
    if (mv_room_above_opening(*o) > 0.05 && o->lintel_material_id == -1)
      no_lintel.AppendFormat("%ld, ", static_cast<long>(o->id));
    else if (lintel != nullptr && lintel->concrete_id == -1)
      lintel_concrete.AppendFormat("%ld, ", static_cast<long>(o->id));
    // Stands apart from the lintel tests, so one window can enter both a lintel list and this one.
    // Without a parapet no parapet material is needed.
    if (o->material_id == -1 && o->parapet_height > 0.0) parapet.AppendFormat("%ld, ", static_cast<long>(o->id));
  }
  if (!walls.IsEmpty()) {
    report(text(30725) + walls, 16);
    return false;
  }
  if (!no_lintel.IsEmpty()) {
    report(text(30726) + " " + no_lintel, 16);
    return false;
  }
  if (!lintel_concrete.IsEmpty()) {
    report(text(30915) + " " + lintel_concrete, 16);
    return false;
  }
  if (!parapet.IsEmpty()) {
    report(text(30727) + " " + parapet, 16);
    return false;
  }
  return true;
}

bool Mv_Mesh_Generator::check_ceiling_dead_loads() {
  CString list;
  for (int i = 0; i < doc.Mv_ProjectDocument::ceiling_loads.GetSize(); ++i) {
    const Mv_CeilingLoad* l = mv_list_at<Mv_CeilingLoad>(doc.Mv_ProjectDocument::ceiling_loads, i);
    // The limit is 0.1 and not 0, so a load that was left at zero or nearly so is caught as well
    // as a negative one.
    if (l != nullptr && l->dead_load < 0.1) list.AppendFormat("%ld, ", static_cast<long>(l->id));
  }
  if (list.IsEmpty()) return true;
  report(text(30880) + ": " + list, 16);
  return false;
}

// Compares the depth that follows from the material with the thickness drawn. Mismatches are
// reported, but the result is true in any case, so they do not fail the check.
bool Mv_Mesh_Generator::check_depths(double tolerance) {
  auto material_depth = [&](int material_id, double thickness) {
    Mv_Material_Object* m = doc.find_material(material_id);
    // Keeps two cases apart: -2 stays when the material is not masonry, while -1 is masonry that
    // has no brick assigned.
    int brick_id = -2;
    if (const Mv_Material_Masonry_Plain* p = dynamic_cast<Mv_Material_Masonry_Plain*>(m)) brick_id = p->brick_id;
    if (const Mv_Material_Masonry_Reinf* r = dynamic_cast<Mv_Material_Masonry_Reinf*>(m)) brick_id = r->brick_id;
    if (const Mv_Material_ReinforcedConcrete* rc = dynamic_cast<Mv_Material_ReinforcedConcrete*>(m))
      return rc->thickness;
    // Neither masonry nor reinforced concrete, or no material found: there is no depth to compare,
    // and 0.0 is passed on.
    if (brick_id == -2) return 0.0;
    const Mv_Material_Brick* brick = brick_id == -1 ? nullptr : doc.find_brick(brick_id);
    // The brick's depth is divided by 1000 to match the thickness, so 240 becomes 0.24. When no
    // brick is found the object's own thickness is returned, so that the missing brick does not
    // appear as a difference in depth.
    return brick != nullptr ? brick->depth / 1000.0 : thickness;
  };
  auto entry = [&](CString& list, long id, double d, double thickness) {
    if (mv_depth_fits(d, thickness, tolerance)) return;
    // An entry reads like "12 (0.240!=0.300),": the id, the depth from the material, the thickness
    // drawn.
    list.AppendFormat("%ld (%s!=%s),  ", id, format_depth(d).GetString(), format_depth(thickness).GetString());
  };
  CString walls, parapets, lintels;
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    if (const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i))
      entry(walls, w->id, material_depth(w->material_id, w->thickness), w->thickness);
  for (int i = 0; i < doc.windows.GetSize(); ++i) {
    const Mv_Topology_Window* o = mv_list_at<Mv_Topology_Window>(doc.windows, i);
    if (o == nullptr) continue;
    if (o->parapet_height > 0.0) entry(parapets, o->id, material_depth(o->material_id, o->thickness), o->thickness);
    const Mv_Material_Lintel* lintel = mv_lintel_of(doc, *o);
    // Entered for windows with and without a lintel; without one the depth is 0.0.
    entry(lintels, o->id, lintel != nullptr ? lintel->b : 0.0, o->thickness);
  }
  // Each list is followed by what it means, what the derivation did and what to change.
  if (!walls.IsEmpty()) report(text(30847) + ": " + walls + "\n" + text(33172), 16);
  if (!parapets.IsEmpty()) report(text(30848) + ": " + parapets + "\n" + text(33173), 16);
  if (!lintels.IsEmpty()) report(text(30849) + ": " + lintels + "\n" + text(33174), 16);
  return true;
}

// Settles the material ids first, then looks for incomplete definitions. It also changes the
// document: next_material_id is set again from the ids in use.
bool Mv_Mesh_Generator::check_material_definitions() {
  // One maximum runs through the nine lists, because the next id is taken from a single counter
  // for them all. It stays -1 when they are empty.
  int largest = -1;
  largest = largest_id<Mv_Material_Object>(doc.bricks, largest);
  largest = largest_id<Mv_Material_Object>(doc.mortars, largest);
  largest = largest_id<Mv_Material_Object>(doc.concretes, largest);
  largest = largest_id<Mv_Material_Object>(doc.reinforcements, largest);
  largest = largest_id<Mv_Material_Object>(doc.plain_masonry, largest);
  largest = largest_id<Mv_Material_Object>(doc.reinforced_masonry, largest);
  largest = largest_id<Mv_Material_Object>(doc.reinforced_concrete, largest);
  largest = largest_id<Mv_Material_Object>(doc.lintels, largest);
  largest = largest_id<Mv_Material_Object>(doc.rc_rings, largest);
  // Tested before the counter is set, so largest + 1 is at most 10^9 and fits an int. On failure
  // next_material_id keeps its value.
  if (largest > kLargestMaterialId) {
    CString ids;
    for (const Mv_ObjectList* list : {&doc.bricks, &doc.mortars, &doc.concretes, &doc.reinforcements,
                                      &doc.plain_masonry, &doc.reinforced_masonry, &doc.reinforced_concrete,
                                      &doc.lintels, &doc.rc_rings})
      append_too_large_ids(*list, ids);
    report(text(30935) + ids, 16);
    return false;
  }
  // With 41 as the largest id the next is 42. When there are no materials the counter is left as
  // it was.
  if (largest >= 0) doc.next_material_id = largest + 1;

  // One list for each kind of composite material, in the order of the message numbers in texts;
  // the index k ties the two together. As in check_missing_materials, the first list that is not
  // empty is reported and ends the check.
  CString lists[4];
  for (int i = 0; i < doc.reinforced_masonry.GetSize(); ++i) {
    const Mv_Material_Masonry_Reinf* r = mv_list_at<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, i);
    if (r != nullptr && (r->brick_id == -1 || r->concrete_id == -1 ||
                         (r->vertical_on != 0 && r->vertical_material_id == -1) ||
                         !r->bars.validate_positions(r->length, r->thickness, false)))
      lists[0].AppendFormat("%d, ", r->id);
  }
  for (int i = 0; i < doc.reinforced_concrete.GetSize(); ++i) {
    const Mv_Material_ReinforcedConcrete* r = mv_list_at<Mv_Material_ReinforcedConcrete>(doc.reinforced_concrete, i);
    if (r != nullptr && (r->concrete_id == -1 || (r->vertical_on != 0 && r->vertical_material_id == -1) ||
                         !r->bars.validate_positions(r->length, r->thickness, false)))
      lists[1].AppendFormat("%d, ", r->id);
  }
  for (int i = 0; i < doc.lintels.GetSize(); ++i) {
    const Mv_Material_Lintel* l = mv_list_at<Mv_Material_Lintel>(doc.lintels, i);
    if (l != nullptr && (l->concrete_id == -1 || !l->bars.validate_positions(l->b, l->h, false)))
      lists[2].AppendFormat("%d, ", l->id);
  }
  for (int i = 0; i < doc.rc_rings.GetSize(); ++i) {
    const Mv_Material_RCRing* r = mv_list_at<Mv_Material_RCRing>(doc.rc_rings, i);
    if (r != nullptr && (r->concrete_id == -1 || !r->bars.validate_positions(r->b, r->h, false)))
      lists[3].AppendFormat("%d, ", r->id);
  }
  const int texts[4] = {30930, 30931, 30932, 30933};
  for (int k = 0; k < 4; ++k)
    if (!lists[k].IsEmpty()) {
      report(text(texts[k]) + lists[k], 16);
      return false;
    }
  return true;
}

// Relies on the loading areas having been assigned to the walls before: a structural wall still at
// -1 is taken as one that carries no ceiling. The ids go out in one message, and a reason for each
// wall follows.
bool Mv_Mesh_Generator::check_wall_ceilings() {
  CString list;
  for (int i = 0; i < structural_walls.GetSize(); ++i) {
    const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
    if (w != nullptr && w->loading_area_id == -1) list.AppendFormat("%ld, ", static_cast<long>(w->id));
  }
  if (list.IsEmpty()) return true;
  report(text(30926) + list, 16);
  // Why each wall found no ceiling to carry, so that the engineer knows what to move.
  report_missed_corners();
  for (int i = 0; i < structural_walls.GetSize(); ++i) {
    const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
    if (w != nullptr && w->loading_area_id == -1) report_fault(wall_ceiling_reason(w));
  }
  return false;
}

// Explains the missing ceiling by the first one whose level matches the wall's top; ceilings after
// it are not looked at. It is meant for walls whose loading_area_id is -1, as the wording takes
// for granted that no area was found.
CString Mv_Mesh_Generator::wall_ceiling_reason(const Mv_Topology_Wall* w) const {
  const double top = w->z0 + w->height;
  const Mv_Point2D centre(w->xg, w->yg);
  CString reason;
  for (int i = 0; i < doc.Mv_ProjectDocument::ceilings.GetSize(); ++i) {
    const Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, i);
    // The level has to lie less than 0.1 from the wall's top, with MV_MESH_EPS taken off the
    // limit. For a top of 2.7 a ceiling at 2.75 matches and one at 2.85 does not.
    if (c == nullptr || !(std::fabs(c->level - top) < 0.1 - MV_MESH_EPS)) continue;
    double nearest = HUGE_VAL;
    bool in_opening = false;
    for (int a = 0; a < c->loading_areas.GetSize(); ++a) {
      const Mv_CeilingGeometryObject* area = c->area_at(a);
      if (area == nullptr) continue;
      // Openings are kept out of the distance, since their edges bound no area that a wall could
      // carry.
      if (area->is_hole != 0) {
        in_opening = in_opening || Mv_Topology_Ceiling::is_point_in_polygon(centre, area->vertices);
        continue;
      }
      nearest = std::fmin(nearest, Mv_Topology_Ceiling::distance_to_polygon_edge(centre, area->vertices));
    }
    // nearest still has its starting value when there was no area other than openings. This is
    // tested before in_opening, so a ceiling made of openings alone is reported as having no
    // loading area.
    if (nearest == HUGE_VAL)
      reason.Format("Wall %ld and ceiling %ld \"%s\": the ceiling has no loading area.", static_cast<long>(w->id),
                    static_cast<long>(c->id), c->name.GetString());
    else if (in_opening)
      reason.Format("Wall %ld and ceiling %ld \"%s\": the wall's centre (%.3f, %.3f) lies in an opening of the "
                    "ceiling.",
                    static_cast<long>(w->id), static_cast<long>(c->id), c->name.GetString(), w->xg, w->yg);
    else
      reason.Format("Wall %ld and ceiling %ld \"%s\": the wall's centre (%.3f, %.3f) lies %.3f m outside the "
                    "ceiling's loading areas, more than half the wall's thickness (%.3f m).",
                    static_cast<long>(w->id), static_cast<long>(c->id), c->name.GetString(), w->xg, w->yg, nearest,
                    w->thickness / 2.0);
    return reason;
  }
  // Reached when no ceiling matched the level, so the message gives the top that was looked for.
  reason.Format("Wall %ld: no ceiling lies at its top, level %.3f m.", static_cast<long>(w->id), top);
  return reason;
}

void Mv_Mesh_Generator::report_ceiling_support_failure() {
  // The supports are assigned ceiling by ceiling, so the first ceiling with an area that
  // no wall at its level took is the one that failed.
  for (int i = 0; i < doc.Mv_ProjectDocument::ceilings.GetSize(); ++i) {
    const Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, i);
    if (c == nullptr) continue;
    // The same level limit as in wall_ceiling_reason, so that a wall counted here is also matched
    // to a ceiling there.
    auto at_level = [&](const Mv_Topology_Wall* w) {
      return std::fabs(w->z0 + w->height - c->level) < 0.1 - MV_MESH_EPS;
    };
    bool failed = false;
    for (int a = 0; a < c->loading_areas.GetSize() && !failed; ++a) {
      const Mv_CeilingGeometryObject* area = c->area_at(a);
      // An opening needs no wall under it.
      if (area == nullptr || area->is_hole != 0) continue;
      bool carried = false;
      for (int k = 0; k < doc.walls.GetSize() && !carried; ++k) {
        const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, k);
        // The level is tested along with the id because area ids are counted per ceiling, so areas
        // of two ceilings can share a number.
        carried = w != nullptr && at_level(w) && w->loading_area_id == area->id;
      }
      failed = !carried;
    }
    if (!failed) continue;
    // This local hides the generator's text() down to the end of the block.
    CString text;
    text.Format("Ceiling %ld \"%s\": a loading area has no wall under it.", static_cast<long>(c->id),
                c->name.GetString());
    report_missed_corners();
    report_fault(text);
    // Walls at this level that took no area are the likely supports, so the reason for each is
    // reported after the ceiling itself.
    for (int k = 0; k < doc.walls.GetSize(); ++k) {
      const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, k);
      if (w != nullptr && at_level(w) && w->loading_area_id == -1) report_fault(wall_ceiling_reason(w));
    }
    // Ends with the first failed ceiling; if none fails, the method reports nothing.
    return;
  }
}
