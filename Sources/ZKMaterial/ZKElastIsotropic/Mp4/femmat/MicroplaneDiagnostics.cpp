// Diagnostics of the stand-alone microplane solver. A fatal error ends the computation
// with a ZKException carrying the printed text, so that a host process is never ended
// by a material.
#include <cstdio>
#include <string>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKMicroplaneFamily.h"
#include "ZKUtils/ZKException.h"

namespace {

// Turns numeric codes of the solver into text on standard output. A fatal code or a ready-made
// creep text is printed, flushed and then thrown as a ZKException, while a progress code is only
// printed. The codes are positions in the two tables, so reordering or inserting entries changes
// the meaning of every later code.
const char* const kFatal[] = {
    "# of node doesn't match!\n",
    "# of element doesn't match!\n",
    "# of material doesn't match!\n",
    "Pivot process fails.\n",
    "# of natural BC doesn't match.\n",
    "The thickness became negative.\n",
    "The M4 material solver doesn't converge.\n",
    "# of essential BC doesn't match.\n",
    "The data file is not ready!\n",
    "# of test data block doesn't match.\n",
    "Dynamic relaxation doesn't work for the thermal effect or pressure effect.\n",
    "Currently only one essential BC block is allowed for runFEMeq.\n",
    "%dth ele: Jacobian becomes negative.  Check your mesh.\n",
    "The option to choose fintie element method body is wrong.\n",
    "Maximum iteration limit is violated.\n",
    "The basic M4 paprameters are not specified.\n",
    "The rate effect paprameters are not specified.\n",
    "Check your elements name. I don't use the kind of name.\n",
    "Check your materials name. I don't use the kind of name.\n",
    "The mechanical strain printout is not supported.\n",
    "The solid skeleton stress printout is not supported.\n",
};

// Entries ending in a carriage return overwrite one console line as the count advances.
const char* const kProgress[] = {
    "Allocating memory......\n",
    "Reading system data....\n",
    "Reading time data......\n",
    "Reading node #: %d \r",
    "Reading element #: %d \r",
    "Reading material #: %d \r",
    "Reading load #: %d \r",
    "Reading thermal load #: %d \r",
    "Computing mass.........\n",
    "Computing damping......\n",
    "%dth element is being assembled.\r",
    "Reading monitoring data...\n",
    "Reading average--monitoring data...\n",
    "Reading logarithmic time data......\n",
};

// The number is passed to patterns without a conversion as well, where snprintf ignores it. Text
// beyond 255 characters is cut.
std::string format(const char* pattern, int n) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, n);
  return text;
}

}  // namespace

// An unknown kind still throws, with the header line alone. errfem(12, 7) gives "Fatal Error 12"
// and then "7th ele: Jacobian becomes negative...".
void errfem(int kind, int n) {
  std::string text = format("Fatal Error %d\n", kind);
  if (kind >= 0 && kind < static_cast<int>(std::size(kFatal))) text += format(kFatal[kind], n);
  std::fputs(text.c_str(), stdout);
  // Flushed before the throw, so the text is out even if the exception ends the run.
  std::fflush(stdout);
  throw_zk_m(ZKException, "ZKUtils_MFC", 304, CString(text.c_str()));
}

void message(int kind, int n) {
  // Unlike in errfem, an unknown kind is silently ignored.
  if (kind < 0 || kind >= static_cast<int>(std::size(kProgress))) return;
  std::fputs(format(kProgress[kind], n).c_str(), stdout);
  // Needed because the lines ending in a carriage return have no newline to push them out.
  std::fflush(stdout);
}

void creep_fatal_error(const char* text) {
  // Printed as it stands and not through format, so a percent sign in the text is harmless.
  std::fputs(text, stdout);
  std::fflush(stdout);
  throw_zk_m(ZKException, "ZKUtils_MFC", 304, CString(text));
}
