// The English (United Kingdom) texts of the project records' string ids.
#include "Project/MvProjectDocument.h"

namespace {

struct StringEntry {
  int id;
  const char* text;
};

const StringEntry PROJECT_STRINGS[] = {
    {30015, "Seismic parameters"},
    {30016, "Ceiling load"},
    {30053, "Ultimate ground acceleration (ag=agr x Gamma_I)[m/s^2]:"},
    {30056, "Soil factor (S):"},
    {30059, "Period Tb [s]:"},
    {30062, "Period Tc [s]:"},
    {30065, "Period Td [s]:"},
    {30334, "Static"},
    {30376, "X+, exc. pos, uni"},
    {30377, "X+, exc. pos, tri"},
    {30378, "X+, exc. neg, uni"},
    {30379, "X+, exc.neg, tri"},
    {30380, "X-, exc. pos, uni"},
    {30381, "X-, exc. pos, tri"},
    {30382, "X-, exc. neg, uni"},
    {30383, "X-, exc.neg, tri"},
    {30384, "Y+, exc. pos, uni"},
    {30385, "Y+, exc. pos, tri"},
    {30386, "Y+, exc. neg, uni"},
    {30387, "Y+, exc.neg, tri"},
    {30388, "Y-, exc. pos, uni"},
    {30389, "Y-, exc. pos, tri"},
    {30390, "Y-, exc. neg, uni"},
    {30391, "Y-, exc.neg, tri"},
    {30438, "Pushover\nGamma_Gp"},
    {30442, "Damage acceleration (adg = ny x ag):"},
    {30450, "Building standard"},
    {30644, "Fail"},
    {30645, "Pass"},
    {30652, "Unknown"},
    {30729, "Selected point is used.\nDo you really want do delete this point?"},
    {30730, "Warning: All possible lines had been inserted.\n"},
    {30731, "Warning: Selected lines are invalid.\n"},
    {30741, "Error: cannot open file .csv with bricks"},
    {30745, "Error: cannot open building_standards.csv file"},
    {30746, "Ceiling model control failed!"},
    {30775, "Static\nGamma_Gs"},
    {30776, "Static\nGamma_QL"},
    {30779, "Pushover\nPhi_L"},
    {30780, "Pushover\nPsi_2L"},
    {30781, "Pushover\nPhi_S"},
    {30782, "Pushover\nPsi_2S"},
    {30783, "Static\nGamma_Qs"},
    {30784, "Static\nPsi_0,S"},
    {30838, "General purpose"},
    {30839, "lightweight"},
    {30840, "Dry-fix"},
    {30841, "Thin-layer"},
    {30842, "In floor %s, at least one loading area has no support."},
    {30887, "DLS reduction factor  (ny)"},
    {30928, "Error: No material selected in absolute vertical reinforcements ID:"},
    {30929, "Error: Position of absolute vertical reinforcements is out of range ID:"},
    {31001, "Start"},
    {31002, "End"},
};

}  // namespace

CString mv_load_string(int id) {
  for (const StringEntry& e : PROJECT_STRINGS)
    if (e.id == id) return e.text;
  return "???";
}
