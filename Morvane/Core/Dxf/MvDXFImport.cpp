// The import of the converted walls, windows and ceilings into the project, once per
// storey, and the document's launch of the import dialog.
#include <cmath>

#include "App/LocalizedStrings.h"
#include "Dxf/MvDXFTopology.h"
#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTextFormat.h"
#include "Project/MvTopology.h"

namespace {

// Passed to the neighbour searches of walls and of windows alike, so both judge contact by the
// same measure.
constexpr double kConnectionTolerance = 0.1;

// A text of the string tables in the interface language.
CString text_of(int id) { return ::load_localized_string(static_cast<unsigned>(id)).c_str(); }

// Corrects by one turn at most, which is enough for an angle within the circle turned by 90
// degrees: 300 + 90 gives 30, and 30 - 90 gives 300.
double in_full_circle(double r) {
  if (r >= 360.0) return r - 360.0;
  if (r < 0.0) return r + 360.0;
  return r;
}

// Lays a nearly square object (or any window) the way that touches walls at both ends,
// keeping the drawn one when turning does not do better.
template <class T, class Test>
void choose_orientation(T& object, Test touches_at_both_ends) {
  // The test runs on the object itself, so the turn is made first and undone unless only the
  // turned position touches at both ends. A window 0.3 by 0.25 at 300 degrees is tried as 0.25 by
  // 0.3 at 30 degrees; on a tie the swap and the angle are reversed.
  const int k0 = touches_at_both_ends(object) ? 1 : 0;
  std::swap(object.length, object.thickness);
  object.rotation = in_full_circle(object.rotation + 90.0);
  const int k1 = touches_at_both_ends(object) ? 1 : 0;
  if (k0 >= k1) {
    std::swap(object.length, object.thickness);
    object.rotation = in_full_circle(object.rotation - 90.0);
  }
}

// Needs a step above zero; mv_import_dxf_topology refuses any other before a storey is imported.
template <class T>
void round_dimensions(T& object, double step) {
  object.length = mv_round_to_dxf_step(object.length, step);
  object.thickness = mv_round_to_dxf_step(object.thickness, step);
  object.height = mv_round_to_dxf_step(object.height, step);
}

// Whatever the message box returns other than Yes counts as No.
bool ask(CDorsellDoc& doc, int text_id) {
  return doc.show_message_box(text_of(text_id), MV_MB_YESNO_EXCLAMATION) == MV_IDYES;
}

// The questions of the state; false when one was answered No.
bool confirm_import(CDorsellDoc& doc, const Mv_DXF_Topology& t, double ceiling_height) {
  // A material id of -1 means none was assigned. A window needs a lintel material in every case,
  // but its own material only when it has a parapet.
  bool unassigned = false;
  for (int i = 0; i < t.walls.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(t.walls, i); w != nullptr && w->material_id == -1) unassigned = true;
  for (int i = 0; i < t.windows.GetSize(); ++i)
    if (const auto* o = mv_list_at<Mv_Topology_Window>(t.windows, i))
      if (o->lintel_material_id == -1 || (o->parapet_height > 0.0 && o->material_id == -1)) unassigned = true;
  // Questions 1 to 3 are all asked, whatever the answers.
  bool go_on = true;
  if (unassigned && !ask(doc, 30879)) go_on = false;
  if (t.walls.GetSize() == 0 && !ask(doc, 30614)) go_on = false;
  if (t.windows.GetSize() == 0 && !ask(doc, 30615)) go_on = false;
  if (t.ceilings.GetSize() > 0) {
    // A thickness of 0 falls in this range and raises the question, while 0.2 does not.
    const bool unspecified = -9999.99999988079 < ceiling_height && ceiling_height < 9.988079071044922e-05;
    if (unspecified && !ask(doc, 30633)) return false;
  } else if (!ask(doc, 30616)) {
    return false;
  }
  return go_on;
}

// Adds copies to the document and keeps the topology as the pattern for the next storey. Walls go
// in before ceilings, because the ceilings look for their supports in the document's walls.
void import_storey(CDorsellDoc& doc, Mv_DXF_Topology& t, const Mv_DXF_ImportSettings& s, double z0) {
  for (int i = 0; i < t.walls.GetSize(); ++i) {
    const auto* converted = mv_list_at<Mv_Topology_Wall>(t.walls, i);
    if (converted == nullptr) continue;
    auto* w = new Mv_Topology_Wall(*converted);
    w->id = doc.next_object_id++;
    // Only a wall with both ratios below 2 may be turned: 0.3 by 0.2 is tried, 0.5 by 0.25 stays
    // as drawn.
    if (w->thickness / w->length < 2.0 && w->length / w->thickness < 2.0)
      choose_orientation(*w, [&](Mv_Topology_Wall& x) { return x.find_connected_walls(&t.walls, kConnectionTolerance); });
    // Rounding follows the choice of orientation, so the contact test sees the dimensions as
    // converted.
    round_dimensions(*w, t.rounding_step);
    mv_list_append(doc.walls, w);
  }
  for (int i = 0; i < t.windows.GetSize(); ++i) {
    const auto* converted = mv_list_at<Mv_Topology_Window>(t.windows, i);
    if (converted == nullptr) continue;
    auto* o = new Mv_Topology_Window(*converted);
    o->id = doc.next_object_id++;
    choose_orientation(*o, [&](Mv_Topology_Window& x) { return x.find_end_neighbours(&t.walls, kConnectionTolerance); });
    round_dimensions(*o, t.rounding_step);
    mv_list_append(doc.windows, o);
  }
  Mv_Topology_Ceiling* last = nullptr;
  for (int i = 0; i < t.ceilings.GetSize(); ++i) {
    const auto* converted = mv_list_at<Mv_Topology_Ceiling>(t.ceilings, i);
    if (converted == nullptr) continue;
    auto* c = new Mv_Topology_Ceiling(*converted);
    c->id = doc.next_object_id++;
    // Ceiling and load refer to each other by id, and the two ids come from separate counters;
    // both links must be set.
    auto* load = new Mv_CeilingLoad;
    load->id = doc.next_ceiling_load_id++;
    c->ceiling_load_id = load->id;
    load->ceiling_id = c->id;
    mv_list_append(doc.ceiling_loads, load);
    c->selected = 0;
    c->assign_supporting_walls(doc.walls);
    last = mv_list_append(doc.ceilings, c);
  }
  // Only the last ceiling of the storey is named here, after the levels it spans: a base of 0,
  // floor height 2.5 and thickness 0.2 give 0 and 2.7.
  if (last != nullptr)
    last->name = text_of(30618) + " " + format_number(z0, 3, 1) + " - " +
                 format_number(z0 + s.floor_height + s.ceiling_height, 3, 1);
  ++doc.next_ceiling_number;
}

}  // namespace

Mv_DXF_ImportResult mv_import_dxf_topology(CDorsellDoc& doc, Mv_DXF_Topology& t, Mv_DXF_ImportSettings s) {
  // The dimensions are rounded by dividing by the step; refused before the document is
  // asked, which may discard the mesh.
  if (!(t.rounding_step > 0.0)) {
    doc.show_message_box(text_of(33140), MV_MB_EXCLAMATION);
    return MV_DXF_KEEP_OPEN;
  }
  if (!doc.confirm_input_change(0)) return MV_DXF_CANCELLED;
  if (!confirm_import(doc, t, s.ceiling_height)) return MV_DXF_KEEP_OPEN;
  // Moved only after all questions are passed, so a dialog that stays open can start the import
  // again without shifting the drawing twice.
  t.translate(t.move_x, t.move_y, 0.0);
  double z0 = s.floor_base;
  // Runs at least once, even for zero floors. The first storey takes the levels the topology
  // already holds; the loop then sets those of the next. With base 0, height 2.5 and thickness 0.2
  // the storeys start at 0, 2.7 and 5.4.
  for (int k = 1; k <= std::max(1, s.floors); ++k) {
    import_storey(doc, t, s, z0);
    z0 += s.floor_height + s.ceiling_height;
    for (int i = 0; i < t.walls.GetSize(); ++i)
      if (auto* w = mv_list_at<Mv_Topology_Wall>(t.walls, i); w != nullptr && w->selected != 0) w->z0 = z0;
    for (int i = 0; i < t.windows.GetSize(); ++i)
      if (auto* o = mv_list_at<Mv_Topology_Window>(t.windows, i); o != nullptr && o->selected != 0) o->z0 = z0;
    t.set_ceilings_level(z0 + s.floor_height);
  }
  // import_dxf offers this height the next time the dialog is launched.
  doc.storey_height = s.floor_height;
  doc.set_modified();
  return MV_DXF_IMPORTED;
}

// Proposes to build on top of the highest ceiling, judged by the first point of its outline;
// ceilings at or below level 0 are passed over. One at 2.5 with thickness 0.2 gives a floor base
// of 2.7; without any, the base is 0 and the thickness 0.2.
void CDorsellDoc::import_dxf() {
  double top = 0.0, thickness = 0.0;
  bool found = false;
  for (int i = 0; i < ceilings.GetSize(); ++i) {
    const auto* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, i);
    const auto* first = c != nullptr ? mv_list_at<Mv_Point3D>(c->outline, 0) : nullptr;
    if (first == nullptr || first->z <= 0.0 || (found && first->z <= top)) continue;
    top = first->z;
    thickness = c->height;
    found = true;
  }
  for (int i = 0; i < ceilings.GetSize(); ++i) {
    auto* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, i);
    if (c == nullptr) continue;
    // Old areas, the id counter and the use counts of the lines are cleared together, so that the
    // rebuild does not start from leftovers.
    c->loading_areas.RemoveAll();
    c->next_area_id = 0;
    for (int k = 0; k < c->lines.GetSize(); ++k)
      if (Mv_Line2D* l = c->line_at(k)) l->area_use_count = 0;
    if (c->build_loading_areas() > 0) c->compute_area_and_centroid();
  }
  run_dxf_import_dialog(top + thickness, storey_height, thickness != 0.0 ? thickness : 0.2);
}
