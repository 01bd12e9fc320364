// The three-storey terraced end house of a first-time user's walk through the pages:
// 14 x 9 m between the wall axes, storeys 2.8 m high on 0.2 m slabs, 0.36 m outer walls,
// a corridor between two 0.25 m inner walls, 42 openings with RC lintels as wide as their
// walls, masonry of the catalogue's solid clay brick with M10, slabs of dead 4.0 and live
// 2.0 kN/m2, ground type C, agR 2.45 m/s2; every analysis run to failure.
#pragma once

#include <string>

class CDorsellDoc;

namespace mv_test {

// Enters the house into the program's document, which holds the installation's standard
// and catalogues; false when the catalogue lacks the brick or the mortar, or a slab has
// no loading area.
bool enter_terraced_end_house(CDorsellDoc& doc);

// On storeys 2 and 3 a 0.25 m partition from the street front to the corridor, drawn
// north from the front's axis on the centre of the front's pier between its second and
// third windows (x 5.625), and taken by the slab above as a line of its loading areas;
// false when a slab then has no loading area.
bool add_upper_partitions(CDorsellDoc& doc);

// What a project holds of the house: its objects, the masonry's fk and the seismic input.
struct TerracedEndHouseHeld {
  int walls = 0, windows = 0, ceilings = 0, outer_walls = 0, analyses_on = 0;
  double fk = 0, agr = 0;
  std::string soil;
  bool operator==(const TerracedEndHouseHeld&) const = default;
};
TerracedEndHouseHeld terraced_end_house_held(CDorsellDoc& doc);

}  // namespace mv_test
