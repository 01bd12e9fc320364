// The one-storey house a new user enters through the pages, built where the project
// records are seen (they share names with the application's header): 6 x 4 m between
// the wall axes, 3 m high, 0.3 m walls of catalogue masonry ("Clay unit 30 - perforated"
// with M5), a door and two windows with a lintel, a slab drawn on the wall axes with
// dead 3.75 and live 2.0 kN/m2, ground type B, agR 1.5.
#pragma once

#include <string>
#include <vector>

class CDorsellDoc;

namespace mv_test {

struct NewUserMasonry {
  double fb = 0, fbh = 0, fk = 0, E = 0, eps_m = 0, eps_mu = 0, weight = 0;
  double brick_fbh = 0;
  int group = 0;
};

// Enters the house into the program's document, which holds the installation's standard
// and catalogues, with the slab's outline `outline_offset` outside the wall axes; false
// when the catalogue lacks the brick or the mortar.
bool enter_new_user_house(CDorsellDoc& doc, double outline_offset = 0.0);
NewUserMasonry new_user_masonry(CDorsellDoc& doc);
bool save_new_user_house(CDorsellDoc& doc, const std::string& path);

struct NewUserSeismic {
  double agr = 0, importance_factor = 0, ag = 0, ny = 0, adg = 0;
};
NewUserSeismic new_user_seismic(CDorsellDoc& doc);

struct NewUserResults {
  bool opened = false;
  int analyses = 0;
  struct Analysis {
    int kind = 0;
    int saved_steps = 0;
    int uls_dls_status = 0;
    double peak_force = 0;
  };
  std::vector<Analysis> results;
};
NewUserResults read_new_user_results(const std::string& path);

// The point of the storey's lateral load after the mesh derivation of the entered house,
// against the centre of its masses summed here from the pushover vertical loads above the
// storey's mid-height, and the extent of the slab's outline.
struct NewUserLoadPoint {
  bool derived = false;
  int storeys = 0;
  double master_x = 0, master_y = 0, mass_x = 0, mass_y = 0, mass = 0;
  double extent_x = 0, extent_y = 0;
};
NewUserLoadPoint derive_new_user_load_point(CDorsellDoc& doc);

}  // namespace mv_test
