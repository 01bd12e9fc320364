// Faults a user makes in the new user's house, made where the project records are seen
// (they share names with the application's header).
#pragma once

class CDorsellDoc;

namespace mv_test {

enum class HouseFault {
  none,
  // A copy of window 5, 4.6 m long, drawn on the 4 m east wall 10.
  window_wider_than_its_wall,
  // The same 1.2 m long: it lies on the wall.
  window_on_a_longer_wall,
  // Walls 4 and 6 and window 5 copied up to 3.2 m, but the copy of wall 6 left at 0.
  copied_wall_left_at_its_level,
  // A copy of wall 10 in its place.
  wall_copied_in_place,
  // The slab's north-east corner cut off 1 m along both walls.
  slab_misses_a_corner,
  // The east wall 0.5 m further east.
  wall_pulled_away,
  // Window 5's opening 2.06 m high: 0.04 m left above it for its 0.2 m lintel.
  lintel_taller_than_its_room,
};

void make_house_fault(CDorsellDoc& doc, HouseFault fault);
// The result of the last derivation (0: no mesh).
int mesh_result_of(CDorsellDoc& doc);

}  // namespace mv_test
