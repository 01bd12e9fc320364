// The materials of the houses users enter through the pages, for the files that see the
// project records: a masonry of a catalogue brick and mortar, the lintels' concrete
// C25/30 and steel B500 12, and the ground.
#pragma once

class CDorsellDoc;
class Mv_Material_Masonry_Plain;
class Mv_Material_Reinforcement;

namespace mv_test {

// The catalogue's first brick whose name begins with the prefix, and its general-purpose
// mortar of strength fm, in the project; the masonry derived from them, null when the
// catalogue lacks either.
Mv_Material_Masonry_Plain* enter_catalogue_masonry(CDorsellDoc& doc, const char* brick_prefix, double fm,
                                                   const char* name);
// The concrete (its id into concrete_id) and the steel.
Mv_Material_Reinforcement* enter_lintel_concrete_and_steel(CDorsellDoc& doc, int& concrete_id);
// The Seismic page's ground type and agR (m/s2), with the values they give.
void enter_ground(CDorsellDoc& doc, const char* ground_type, double agr);

}  // namespace mv_test
