// The English (United Kingdom) texts of the project records' string ids.
#include "Project/MvProjectDocument.h"

namespace {

struct StringEntry {
  int id;
  const char* text;
};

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
    {30928, "Error: No material selected in absolute vertical reinforcements ID:"},
    {30929, "Error: Position of absolute vertical reinforcements is out of range ID:"},
};

}  // namespace

CString mv_load_string(int id) {
  for (const StringEntry& e : PROJECT_STRINGS)
    if (e.id == id) return e.text;
  return "???";
}
