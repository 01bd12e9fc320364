// The English (United Kingdom) texts of the project records' string ids.
#include "Project/MvProjectDocument.h"

namespace {

// One row of the lookup table. The text is a string literal, so the pointer stays valid for the
// whole run and nothing has to free it.
struct StringEntry {
  int id;
  const char* text;
};

// The rows are not sorted by id: 30006 follows 30652 and 30612 follows 30994, so a lookup has to
// scan and cannot bisect. Each id occurs once; of two rows with the same id the scan would show
// only the first. Texts with a placeholder, such as the %d in 30889, have to go through a
// formatting call with a matching argument before they are shown.
const StringEntry PROJECT_STRINGS[] = {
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
    {30644, "Fail"},
    {30645, "Pass"},
    {30652, "Unknown"},
    {30006, "Concrete"},
    {30007, "Reinforcement"},
    {30022, "Analyses"},
    {30096, "fk / fmean"},
    {30132, "fck [MPa]"},
    {30158, "Gamma S"},
    {30176, "Run analyses"},
    {30340, "fyk / fym"},
    {30363, "fk [MPa]"},
    {30364, "fvk0 [MPa]"},
    {30365, "E [MPa]"},
    {30366, "G [MPa]"},
    {30368, "Weight [kg/m3]"},
    {30369, "Gamma M"},
    {30370, "Ratio r"},
    {30371, "fvlt [MPa]"},
    {30373, "Gamma C"},
    {30395, "Masonry"},
    {30396, "Reinforced masonry"},
    {30397, "Reinforced concrete"},
    {30398, "Lintels"},
    {30506, "RC Ring"},
    {30692, "Execution in progress ... It is necessary to stop all analyses and redo the current operation."},
    {30693, "Data are changing ... It is necessary to delete mesh and all analyses. Do you really want it?"},
    {30695,
     "Save the current changes and proceed (YES)\nDiscard the current changes and proceed (NO)\nCancel the "
     "operation (CANCEL)"},
    {30744, "Warning"},
    {30777, "rho n"},
    {30778, "rho t"},
    {30837, "fkh [MPa]"},
    {30838, "General purpose"},
    {30839, "lightweight"},
    {30840, "Dry-fix"},
    {30841, "Thin-layer"},
    {30846, "Phi_fvk"},
    {30855, "Phi_fvlt"},
    {30869, "Data are changing ... It is necessary to delete all analyses. Do you really want it?"},
    {30881, "\u03b5_mu"},
    {30882, "\u03b5_cu3"},
    {30883, "\u03b5_m"},
    {30884, "\u03b5_c3"},
    {30889, "Warning: No concrete material in material ID: %d. Weight = 0"},
    {30927, "Error: No concrete material selected!"},
    {30957, "Error: No brick material selected!"},
    {30958, "Error: No vertical reinforcement material selected!"},
    {30992, "fb"},
    {30993, "eta"},
    {30994, "fbh"},
    {30612, "Some elements have no material assigned"},
    {30749, "Element group ID"},
    {30928, "Error: No material selected in absolute vertical reinforcements ID:"},
    {30929, "Error: Position of absolute vertical reinforcements is out of range ID:"},
};

}  // namespace

// Scans the table from the top and returns the first text whose id matches, as a CString built
// from the literal. Id 30645, for example, gives "Pass".
CString mv_load_string(int id) {
  for (const StringEntry& e : PROJECT_STRINGS)
    if (e.id == id) return e.text;
  // An id without a row gives this visible marker and not an empty string, so a caller cannot
  // detect a missing text by testing for emptiness.
  return "???";
}
