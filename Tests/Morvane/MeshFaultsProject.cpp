// The faults of the new user's house.
#include "MeshFaultsSupport.h"

#include <vector>

#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTopology.h"

namespace mv_test {

namespace {

// The copy brings its source's id along, so it takes the next free one. The id passed in must
// exist, because the lookup is dereferenced.
Mv_Topology_Window* copy_window(CDorsellDoc& doc, int id) {
  auto* copy = mv_list_append(doc.windows, new Mv_Topology_Window(*doc.find_window(id)));
  copy->id = doc.next_object_id++;
  return copy;
}

Mv_Topology_Wall* copy_wall(CDorsellDoc& doc, int id) {
  auto* copy = mv_list_append(doc.walls, new Mv_Topology_Wall(*doc.find_wall(id)));
  copy->id = doc.next_object_id++;
  return copy;
}

void redraw_slab(CDorsellDoc& doc, const std::vector<Mv_Point2D>& points) {
  auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, 0);
  c->points.RemoveAll();
  c->lines.RemoveAll();
  c->loading_areas.RemoveAll();
  c->outline.RemoveAll();
  // The modulo closes the outline: with 5 points, k = 4 joins point 4 to point 0. The loading
  // areas and the centroid are rebuilt only after the last edge is in.
  for (size_t k = 0; k < points.size(); ++k) c->add_line_between(points[k], points[(k + 1) % points.size()]);
  c->build_loading_areas();
  c->compute_area_and_centroid();
}

}  // namespace

void make_house_fault(CDorsellDoc& doc, HouseFault fault) {
  switch (fault) {
    case HouseFault::none: break;
    case HouseFault::window_wider_than_its_wall:
    case HouseFault::window_on_a_longer_wall: {
      Mv_Topology_Window* o = copy_window(doc, 5);
      // Turned 90 degrees about (6, 2), a length of 4.6 reaches from y = -0.3 to 4.3, and 1.2 from
      // 1.4 to 2.6.
      o->xg = 6.0;
      o->yg = 2.0;
      o->rotation = 90.0;
      if (fault == HouseFault::window_wider_than_its_wall) o->length = 4.6;
      break;
    }
    case HouseFault::copied_wall_left_at_its_level:
      // The order of copying sets the ids the test expects: 12 for wall 4, 13 for wall 6, then 14
      // for the window.
      for (int id : {4, 6}) copy_wall(doc, id)->z0 = id == 4 ? 3.2 : 0.0;
      copy_window(doc, 5)->z0 = 3.2;
      break;
    case HouseFault::wall_copied_in_place: copy_wall(doc, 10); break;
    case HouseFault::slab_misses_a_corner:
      redraw_slab(doc, {Mv_Point2D(0, 0), Mv_Point2D(6, 0), Mv_Point2D(6, 3), Mv_Point2D(5, 4), Mv_Point2D(0, 4)});
      break;
    // This moves the wall itself, so the slab and the neighbouring walls stay on the old axis x =
    // 6.
    case HouseFault::wall_pulled_away: doc.find_wall(10)->xg = 6.5; break;
    case HouseFault::lintel_taller_than_its_room: doc.find_window(5)->opening_height = 2.06; break;
  }
}

int mesh_result_of(CDorsellDoc& doc) { return doc.mesh_result; }

}  // namespace mv_test
