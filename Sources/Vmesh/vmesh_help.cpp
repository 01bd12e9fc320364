// The texts that the help options print: the version line, the usage, the parameter
// description with the current settings as defaults, and the compilation directives.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Vmesh/zelto_glue.h"

namespace {

// Builds the help texts piece by piece and sends each through out to the mesher's message routine
// on stdout. The usage, parameter and directive printers call the version printer first. The two
// counters here hold the version line and the directive list to one printing until
// vmesh_reset_print_guards clears them, while the usage and parameter texts repeat at each call.
// The parameter text reads the current settings; the directive list comes from a fixed table.
int version_printed = 0;
int directives_printed = 0;

// The attribute lets the compiler check literal formats against their arguments; GCC does not
// accept it after the parameter list of a definition, hence the separate declaration.
void out(const char* format, ...) __attribute__((format(printf, 1, 2)));
void out(const char* format, ...) {
  // vsnprintf cuts text beyond 1023 characters. The finished text is passed on as an argument of
  // "%s", so a percent sign in it is not read as a format again.
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  vmesh_output_message(stdout, "%s", text);
}

// The empty string still fills the %s of a line whose value is not the current one.
const char* mark(bool on) { return on ? "(default)" : ""; }

// A group of lines for the values 0, 1, 2, 4 ...: the first marked when the setting is
// 0, each further one when its bit is set.
void bit_group(int setting, const char* const* lines, int count) {
  for (int k = 0; k < count; ++k) {
    const int value = k == 0 ? 0 : 1 << (k - 1);
    out(lines[k], value, mark(k == 0 ? setting == 0 : (setting & value) != 0));
  }
}

}  // namespace

// Both guards go back together, so the version line and the directive list can each be printed
// once more.
void vmesh_reset_print_guards() { version_printed = directives_printed = 0; }

void vmesh_print_version() {
  // The counter is compared before it is raised, so only the first call after a reset goes on.
  if (version_printed++ != 0) return;
  out("\n");
  out("Vmesh - version %d.%d.%d (revised %s)\n", vmesh_run.version_major, vmesh_run.version_minor, 1,
      "August 31, 2016");
  out("\n");
}

// Flags are padded to six characters to line up the descriptions. A call without a newline leaves
// its row open for the next call, so the order of the calls shapes the table.
void vmesh_print_usage() {
  vmesh_print_version();
  out("\n");
  out("Usage: vmesh [option [parameter(s)]] ...\n\n");
  out("Options:\n\n");
  out(" %6s  usage description              %6s  format description\n", "-h", "-F");
  // The empty second flag still takes six blanks, which puts the list under the right-hand
  // descriptions.
  out(" %6s  parameter description          %6s  [in|out|bgm|bnd|elx]\n", "-P", "");
  out(" %6s  silent run [out|err]           %6s  suppress warnings\n", "-Q", "-W");
  out(" %6s  include virtual entities       %6s  enable curvature violation\n", "-V", "-C");
  out(" %6s  boundary conforming elements   %6s  disable default bassoc output\n", "-B", "-A");
  out(" %6s  disable nodal smoothing       ", "-S");
  out(" %6s  store all options in binary\n", "-Z");
  out(" %6s  disable quad-hexa support      %6s  enable convexity check\n", "-H", "-K");
  out(" %6s  (string) input file name      ", "-i");
  out(" %6s  (string) output file name     ", "-o");
  out("\n");
  out(" %6s  (string) log file name [+]    ", "-g");
  out(" %6s  (string) bg mesh file name\n", "-m");
  out(" %6s  (string) binary file name     ", "-b");
  out("\n");
  out(" %6s  (7x int #) number of entities  %6s  (2x int #) numbering shift\n", "-n", "-f");
  out(" %6s  (int #) renumbering type       %6s  (int #) smoothing type\n", "-r", "-s");
  out(" %6s  (int #) element degree         %6s  (int #) mesh node limit\n", "-k", "-j");
  out(" %6s  (int #) output specification   %6s  (int #) quality report type\n", "-p", "-q");
  out(" %6s  (fpn #) default mesh size      %6s  (fpn #) uniform mesh size\n", "-d", "-u");
  out(" %6s  (fpn #) mesh size factor       %6s  (fpn #) bg mesh size factor\n", "-v", "-a");
  out(" %6s  (fpn #) default curvature rate %6s  (fpn #) curvature rate factor\n", "-c", "-w");
  out(" %6s  (fpn #) default curve density  %6s  (fpn #) user epsilon\n", "-t", "-e");
  out(" %6s  (int #) default listing size   %6s  (int #) hash table size\n", "-L", "-T");
  out(" %6s  (fpn #) root octant size       %6s  (3x fpn #) root octant origin\n", "-R", "-U");
  out(" %6s  (fpn #) octant size excess     %6s  (2x fpn #) transition factors\n", "-E", "-J");
  out("\n");
  out(" %6s  (string) status file name\n", "-sf");
  out("\n");
  out(" %6s  print version                  %6s  print compilation directives\n\n", "-ver", "-dir");
  out("\n");
}

void vmesh_print_parameters() {
  vmesh_print_version();
  // A reference, not a copy: what the text calls default is the value that the settings hold at
  // this call.
  const vmesh_options_rec& o = vmesh_settings.o;
  out("\n");
  out("Parameter description:\n");
  out("----------------------\n\n");
  static const char* const renumbering[] = {"    Renumbering type:      %d - no renumbering %s\n",
                                            "    (cumulative)           %d - node renumbering %s\n",
                                            "                           %d - element renumbering %s(disabled)\n",
                                            "                           %d - fast renumbering %s\n\n"};
  // The count must match the array, as a larger one would read past its end.
  bit_group(o.renumbering, renumbering, 4);
  static const char* const smoothing[] = {"    Smoothing type:        %d - no weighting %s\n",
                                          "    (cumulative)           %d - element size weighting %s\n",
                                          "                           %d - connectivity weighting %s\n\n"};
  bit_group(o.smoothing_type, smoothing, 3);
  // Tested for equality because the degrees exclude each other; a bit test would mark both 1 and 2
  // for degree 3.
  out("    Element degree:        %d - linear %s\n", 1, mark(o.degree == 1));
  out("    (exclusive)            %d - quadratic %s\n", 2, mark(o.degree == 2));
  out("                           %d - quadratic bubble %s\n\n", 3, mark(o.degree == 3));
  // A line's position fixes the value printed with it: binary output at index 12 gets 1 << 11 =
  // 2048, and the last line, index 14, gets 8192. A line added in the middle would shift the
  // values of those after it.
  static const char* const output[] = {
      "    Output specification:  %d - no additional output %s\n",
      "    (cumulative)           %d - node parameter(s) output %s\n",
      "                           %d - node tangent output %s\n",
      "                           %d - node normal output %s\n",
      "                           %d - boundary entity output %s\n",
      "                           %d - bassoc elements output %s\n",
      "                           %d - neighbour elements output %s\n",
      "                           %d - element iso type output %s\n",
      "                           %d - native node ordering on output %s\n",
      "                           %d - output of node secondary classification(s) %s\n",
      "                           %d - complete boundary entity output %s\n",
      "                           %d - output even if zero quality detected %s\n",
      "                           %d - binary output %s\n",
      "                           %d - simple output %s\n",
      "                           %d - split output to separate files %s\n\n"};
  bit_group(o.output_spec, output, 15);
  static const char* const quality[] = {"    Quality report:        %d - no quality report %s\n",
                                        "    (cumulative)           %d - element quality report %s\n",
                                        "                           %d - dihedral angle quality report %s\n",
                                        "                           %d - connectivity quality report %s\n",
                                        "                           %d - quality distribution report %s\n",
                                        "                           %d - disable face quality report %s\n",
                                        "                           %d - disable cell quality report %s\n",
                                        "                           %d - all entity quality report %s\n",
                                        "                           %d - per entity quality report %s\n"};
  bit_group(o.quality, quality, 9);
  // The last quality line ends with a single newline, unlike the groups above, so the blank line
  // is added here.
  out("\n");
  // Variadic arguments are not converted to fit the format, so the casts make them match %ld
  // whatever the integer type of the fields. The bounds 10 and 100000 are only printed, not
  // checked.
  out("    Listing size:          %d - %d (default = %ld)\n", 10, 100000, static_cast<long>(o.listing_size));
  out("    Hash table size:       >= 1 (default = %ld)\n", static_cast<long>(o.hash_size));
  // The seven limits follow the order named in the next line, from max_ids[0] for ver to
  // max_ids[6] for iface.
  out("    Number of entities:    >= 0 (default = %ld, %ld, %ld, %ld, %ld, %ld, %ld)\n",
      static_cast<long>(o.max_ids[0]), static_cast<long>(o.max_ids[1]), static_cast<long>(o.max_ids[2]),
      static_cast<long>(o.max_ids[3]), static_cast<long>(o.max_ids[4]), static_cast<long>(o.max_ids[5]),
      static_cast<long>(o.max_ids[6]));
  out("             (ordering:    ver, cur, sur, ptch, shll, reg, iface)\n");
  out("    Numbering shift:       >= 0 (default = %ld, %ld)\n", static_cast<long>(o.shifts[0]),
      static_cast<long>(o.shifts[1]));
  out("    Node limit:            >= 0 (default = %ld)\n\n", static_cast<long>(o.node_limit));
  out("    Uniform mesh size:     > 0.0 (default = none)\n");
  out("    Default mesh size:     > 0.0 (default = none)\n");
  out("    Mesh size factor:      >= 0.0 (default = %3.1f)\n", o.size_factor);
  out("    Curvature rate:        >= 0.0 (default = %3.1f)\n", o.curvature_rate);
  out("    Curvature factor:      >= 0.0 (default = %3.1f)\n", o.rate_factor);
  out("    Default curve density: >= 0.0 (default = %3.1f)\n", o.curve_density);
  out("    Bg mesh size factor:   >= 0.0 (default = %3.1f)\n\n", o.bg_factor);
  out("    Root octant origin:    (default = none)\n");
  out("    Root octant size:      > 0.0 (default = none)\n");
  out("    Octant size excess:    1.0 - 1.5 (default = %3.1f)\n\n", o.octant_excess);
  out("    Transition factor f2c: 1.0 - 10.0 (default = %3.1f)\n", o.transition[0]);
  out("                      c2f: 1.0 - 2.0 (default = %3.1f)\n\n", o.transition[1]);
  // The exponent form keeps small values visible: 0.000001 would appear as 0.0 in the %3.1f used
  // above.
  out("    User epsilon:          > 0.0 (default = %e)\n\n", o.eps);
  out("    Log file name:         (default = stderr)\n\n");
  out("\n");
}

void vmesh_print_directives() {
  vmesh_print_version();
  // Tested after the version call, which has its own guard, so a repeated call prints nothing.
  if (directives_printed++ != 0) return;
  struct Directive {
    const char* name;
    bool defined;
  };
  // The flags are literals and no macro is tested, so a changed build option shows only after the
  // table is edited. VMESH_INPUT_BUFFER_SIZE must stay first, because the loop gives the size text
  // to the first entry.
  static constexpr Directive kDirectives[] = {
      {"VMESH_INPUT_BUFFER_SIZE", true}, {"VMESH_BEZIER", false},          {"VMESH_BUBBLE_ELEMENT", true},
      {"VMESH_INTERFACE", true},         {"VMESH_MIRRORING", true},        {"VMESH_QUAD_HEXA_SUPPORT", true},
      {"VMESH_QUAD_HEXA_MAPPING", true}, {"VMESH_QUAD_HEXA_MESHING", true}, {"VMESH_QUAD_HEXA_ISO", true},
      {"VMESH_EXTRUDE", true},           {"VMESH_MASTER_SLAVE", true},     {"VMESH_MASTER_SURFACE", true},
      {"VMESH_COINCIDE", true},          {"VMESH_VIOLATION", true},        {"VMESH_BINARY_SUPPORT", true},
      {"VMESH_PROPERTY", true},          {"VMESH_DEPENDENCY", true},       {"VMESH_MULTIPLE_INPUT", true},
      {"VMESH_BND_MESH", false},         {"VMESH_CURVE_SWAPPING", false},  {"VMESH_CURVE_SMEARING", false},
      {"VMESH_NONPLANAR_PATCH", true},   {"VMESH_ALL_WARNING", true},      {"VMESH_QUALITY_WARNING", true},
      {"VMESH_OUTPUT_NEIGHBOUR", true},  {"VMESH_TMP_OUTPUT", false},      {"VMESH_GRAPHICS_OUTPUT", false},
      {"VMESH_SCRIBE_OUTPUT", false},    {"VMESH_VRML_OUTPUT", false},     {"VMESH_VTK_OUTPUT", false},
      {"VMESH_SCRIBE", false},           {"VMESH_TIMING", true},           {"VMESH_FINE_TIMING", false},
      {"VMESH_STATUS_REPORT", true},     {"VMESH_ERROR_REPORT", false},    {"VMESH_NO_MAIN", true},
      {"VMESH_FUNCTION_INPUT", false},   {"VMESH_FUNCTION_OUTPUT", false}, {"VMESH_SIMPLE_GRAPHICS", false},
      {"VMESH_PC_VERSION", true},        {"VMESH_ZELTO", true},            {"VMESH_DEBUG", false}};
  bool first = true;
  for (const Directive& d : kDirectives) {
    const int length = static_cast<int>(std::char_traits<char>::length(d.name));
    // An odd length is rounded up so that the pattern ends with a dot in column 51. VMESH_DEBUG
    // has 11 characters, so width is 12 and the pattern fills columns 14 to 51, 38 characters.
    const int width = length + length % 2;
    // Blank and dot alternate from the column after the name to a dot in column 51.
    std::string dots;
    for (int column = width + 2; column <= 51; ++column) dots += (column - width) % 2 == 0 ? ' ' : '.';
    // Both texts are 12 characters long, which keeps the column aligned, and the ". ." of the
    // first carries the dots on at columns 53 and 55.
    const char* status = d.defined ? ". .  defined" : "NOT  defined";
    if (first)
      out("%-*s %s %12s (%ld %s)\n", width, d.name, dots.c_str(), status, 10240L, "characters");
    else
      out("%-*s %s %12s\n", width, d.name, dots.c_str(), status);
    first = false;
  }
  out("\n");
}
