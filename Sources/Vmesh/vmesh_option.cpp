// The mesher's options: the argument vector from the glue's record and the command's
// option text, the option table with its readers, ranges and repeat rules, and the
// defaults. Raw values stay as given; the sizes the model uses are derived from them.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/zelto_glue.h"
#include "ZKUtils/ZKConvert.h"

// Options arrive from a settings record and a command text, are turned into one argument vector,
// and are then parsed back into the current settings. Building the vector writes only those record
// values that differ from the current ones, apart from the silence words and a given origin, and
// puts the words of the text behind them, so that on a conflict the text wins. Parsing is driven
// by tables that give each option its kind, field and range. Defaults must be in place before the
// vector is built, since the comparison and the parse both start from the current settings.
vmesh_settings_rec vmesh_settings;

namespace {

constexpr int kArea = 8192;
// Holds the characters of the argument words. The argument vector points into it, so the words
// stay valid until the next vector is built over them.
char area[kArea];
const char* current_word = "";

[[noreturn]] void option_error(int number) {
  // Skips the leading dash of the option word. It may be called only once the parse has set the
  // current word.
  VMESH_ERROR(VMESH_OPTION_ERROR, number, "vmesh_parse_options", "%s", current_word + 1);
}

void warn(int number, const char* format, ...) {
  // Longer texts are cut to 599 characters; a null format gives an empty text.
  char text[600] = {};
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  VMESH_WARNING(number, "%s", text);
  ++vmesh_run.warning_count;
}

// The kind decides how many words an option consumes: NAME and SKIP_NAME one, VALUES as many as
// its reader asks for, SWITCH and PRINT none. SKIP_NAME drops its word unread.
enum Kind { NAME, SWITCH, VALUES, SKIP_NAME, PRINT };

struct Option {
  const char* word;
  Kind kind;
  // Set for options whose value is accepted only in a fresh run. In a continued run the value is
  // still read and checked, then dropped with a warning.
  bool fresh_only;
};

constexpr Option kTable[] = {
    {"-i", NAME, false},     {"-o", NAME, false},      {"-m", NAME, false},      {"-b", NAME, false},
    {"-Z", SWITCH, false},   {"-sf", NAME, false},     {"-g", SKIP_NAME, false}, {"+g", SKIP_NAME, false},
    {"-n", VALUES, true},    {"-f", VALUES, false},    {"-j", VALUES, false},    {"-L", VALUES, false},
    {"-T", VALUES, true},    {"-r", VALUES, false},    {"-s", VALUES, false},    {"-k", VALUES, false},
    {"-p", VALUES, false},   {"-q", VALUES, false},    {"-u", VALUES, true},     {"-d", VALUES, true},
    {"-v", VALUES, true},    {"-c", VALUES, true},     {"-w", VALUES, true},     {"-t", VALUES, true},
    {"-a", VALUES, false},   {"-e", VALUES, true},     {"-E", VALUES, false},    {"-R", VALUES, false},
    {"-U", VALUES, false},   {"-H", SWITCH, false},    {"-J", VALUES, false},    {"-K", SWITCH, false},
    {"-Q", SWITCH, false},   {"-Qerr", SWITCH, false}, {"-Qout", SWITCH, false}, {"-W", SWITCH, false},
    {"-S", SWITCH, false},   {"-C", SWITCH, false},    {"-B", SWITCH, false},    {"-A", SWITCH, false},
    {"-V", SWITCH, false},   {"-h", PRINT, false},     {"-P", PRINT, false},     {"-F", PRINT, false},
    {"-Fin", PRINT, false},  {"-Fout", PRINT, false},  {"-Fbgm", PRINT, false},  {"-Fbnd", PRINT, false},
    {"-Felx", PRINT, false}, {"-ver", PRINT, false},   {"-dir", PRINT, false}};
constexpr int kOptions = sizeof kTable / sizeof kTable[0];

int find_option(const char* word) {
  // Whole words are compared, so "-Q" and "-Qerr" stay apart and a value glued to its option, such
  // as "-k2", is not found.
  for (int k = 0; k < kOptions; ++k)
    if (std::strcmp(kTable[k].word, word) == 0) return k;
  return -1;
}

// The words behind the option word, consumed as they are read.
struct Cursor {
  char** argv;
  int argc;
  int at;
  // Returns null at the end of the words without moving on, which the readers report as a missing
  // parameter.
  const char* next() { return at < argc ? argv[at++] : nullptr; }
};

long read_int(Cursor& c) {
  const char* w = c.next();
  if (w == nullptr) option_error(3026);
  // A variable or expression of the engine input ("=..." or a quoted one).
  long given = 0;
  // A result of 0 means the word is no expression of the engine, and it is then read as a plain
  // number. The bounds are those of int32_t because the fields are of that type.
  if (zkinp_evaluate_token_zkint(w, given) != 0) {
    if (given < INT32_MIN || given > INT32_MAX) option_error(3030);
    return given;
  }
  char* end = nullptr;
  // strtol sets errno only on failure, so it is cleared first to keep an older error from being
  // taken for this one.
  errno = 0;
  const long v = std::strtol(w, &end, 10);
  // Refuses a word without digits, a word with a rest such as "12x", and a value beyond int32_t.
  if (end == w || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) option_error(3030);
  return v;
}

double read_real(Cursor& c) {
  const char* w = c.next();
  if (w == nullptr) option_error(3026);
  double given = 0.0;
  if (zkinp_evaluate_token_zkreal(w, given) != 0) {
    // An expression can evaluate to infinity or to no number, and neither may reach the range
    // checks or the sizes.
    if (!std::isfinite(given)) option_error(3031);
    return given;
  }
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(w, &end);
  // A number beyond the doubles or below their normal range (1e-320) is no usable value, as
  // in the statements: the sizes derived from it overflow.
  if (end == w || *end != '\0' || errno == ERANGE || !std::isfinite(v)) option_error(3031);
  return v;
}

void range(bool ok) {
  // The condition is written as what must hold, so a comparison with no number, being false, is
  // refused as well.
  if (!ok) option_error(3027);
}

// Option word of each file name of the record (the fifth has none).
constexpr const char* kNameWords[7] = {"-i", "-o", "-m", "-b", "", "-g", "-sf"};

char* name_slot(vmesh_options_rec& o, const char* word) {
  // The position in the word table is the index of the name in the record. "+g" has no entry and
  // gives null.
  for (int k = 0; k < 7; ++k)
    if (std::strcmp(kNameWords[k], word) == 0) return o.names[k];
  return nullptr;
}

void read_name(Cursor& c, char* target) {
  const char* w = c.at < c.argc ? c.argv[c.at] : nullptr;
  // A word that starts with a dash is taken for the next option, so the name counts as missing; a
  // file name cannot begin with a dash. An empty word is accepted and clears the name.
  if (w == nullptr || w[0] == '-') option_error(3028);
  ++c.at;
  if (std::strlen(w) > 512) option_error(3029);
  // The target must have room for 513 bytes, 512 characters and the closing zero.
  std::snprintf(target, 513, "%s", w);
}

// Giving the switch stores the value in the field. Several switches store 0, since they turn off
// something that is otherwise on.
struct Switch {
  const char* word;
  int32_t vmesh_options_rec::*field;
  int32_t value;
};
constexpr Switch kSwitches[] = {{"-Z", &vmesh_options_rec::store_all, 1},
                                {"-H", &vmesh_options_rec::quad_hexa, 0},
                                {"-K", &vmesh_options_rec::convexity, 1},
                                {"-W", &vmesh_options_rec::warnings_off, 1},
                                {"-S", &vmesh_options_rec::smoothing, 0},
                                {"-C", &vmesh_options_rec::curvature_violation, 1},
                                {"-B", &vmesh_options_rec::boundary_conforming, 0},
                                {"-A", &vmesh_options_rec::bassoc, 0},
                                {"-V", &vmesh_options_rec::include_virtual, 1}};

// Integer options with one value and their ranges.
struct IntOption {
  const char* word;
  int32_t vmesh_options_rec::*field;
  long low, high;
  // Format of the old value in the repeat warning. Its second character also selects the argument
  // type there, so only "%ld" and "%d" fit.
  const char* format;
};
constexpr IntOption kInts[] = {{"-j", &vmesh_options_rec::node_limit, 0, INT32_MAX, "%ld"},
                               {"-L", &vmesh_options_rec::listing_size, 10, 100000, "%ld"},
                               {"-T", &vmesh_options_rec::hash_size, 1, INT32_MAX, "%ld"},
                               {"-r", &vmesh_options_rec::renumbering, 0, 7, "%d"},
                               {"-s", &vmesh_options_rec::smoothing_type, 0, 3, "%d"},
                               {"-k", &vmesh_options_rec::degree, 1, 3, "%d"},
                               {"-p", &vmesh_options_rec::output_spec, 0, 16383, "%d"},
                               {"-q", &vmesh_options_rec::quality, 0, 255, "%d"}};

// Number options with one value: the lower bound and whether it may be reached.
struct RealOption {
  const char* word;
  double vmesh_options_rec::*field;
  double low;
  bool low_allowed;
  // The upper bound may be reached. HUGE_VAL leaves the option open upwards, as infinite input is
  // refused before the range check.
  double high;
};
constexpr RealOption kReals[] = {{"-u", &vmesh_options_rec::uniform_size, 0.0, false, HUGE_VAL},
                                 {"-d", &vmesh_options_rec::default_size, 0.0, false, HUGE_VAL},
                                 {"-v", &vmesh_options_rec::size_factor, 0.0, true, HUGE_VAL},
                                 {"-c", &vmesh_options_rec::curvature_rate, 0.0, true, HUGE_VAL},
                                 {"-w", &vmesh_options_rec::rate_factor, 0.0, true, HUGE_VAL},
                                 {"-t", &vmesh_options_rec::curve_density, 0.0, true, HUGE_VAL},
                                 {"-a", &vmesh_options_rec::bg_factor, 0.0, true, HUGE_VAL},
                                 {"-e", &vmesh_options_rec::eps, 0.0, false, HUGE_VAL},
                                 {"-E", &vmesh_options_rec::octant_excess, 1.0, true, 1.5},
                                 {"-R", &vmesh_options_rec::root_size, 0.0, false, HUGE_VAL}};

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The value text of a setting before a repeat overwrites it.
std::string value_text(vmesh_options_rec& o, const char* w) {
  char t[600] = {};
  // Options without a value, the switches and print words, fall through all cases and give an
  // empty text.
  if (char* name = name_slot(o, w)) return name;
  if (is(w, "-n"))
    std::snprintf(t, sizeof t, "%ld %ld %ld %ld %ld %ld %ld", (long)o.max_ids[0], (long)o.max_ids[1],
                  (long)o.max_ids[2], (long)o.max_ids[3], (long)o.max_ids[4], (long)o.max_ids[5], (long)o.max_ids[6]);
  else if (is(w, "-f"))
    std::snprintf(t, sizeof t, "%ld %ld", (long)o.shifts[0], (long)o.shifts[1]);
  else if (is(w, "-J"))
    std::snprintf(t, sizeof t, "%e %e", o.transition[0], o.transition[1]);
  else if (is(w, "-U"))
    std::snprintf(t, sizeof t, "%e %e %e", o.origin[0], o.origin[1], o.origin[2]);
  for (const IntOption& i : kInts)
    if (is(w, i.word)) {
      if (i.format[1] == 'l')
        std::snprintf(t, sizeof t, "%ld", static_cast<long>(o.*(i.field)));
      else
        std::snprintf(t, sizeof t, "%d", o.*(i.field));
    }
  for (const RealOption& r : kReals)
    if (is(w, r.word)) std::snprintf(t, sizeof t, "%e", o.*(r.field));
  return t;
}

// Reads the option's parameters into o, checking them.
void apply(vmesh_options_rec& o, const Option& opt, Cursor& c) {
  const char* w = opt.word;
  switch (opt.kind) {
    case NAME: read_name(c, name_slot(o, w)); return;
    case SKIP_NAME: c.next(); return;
    case PRINT: return;
    case SWITCH:
      // The silence is a pair of bits: "-Qerr" sets 1 and "-Qout" sets 2, so both together equal
      // "-Q", which sets 3.
      if (is(w, "-Q")) o.silence = 3;
      else if (is(w, "-Qerr")) o.silence |= 1;
      else if (is(w, "-Qout")) o.silence |= 2;
      for (const Switch& s : kSwitches)
        if (is(w, s.word)) o.*(s.field) = s.value;
      return;
    case VALUES: break;
  }
  if (is(w, "-n") || is(w, "-f")) {
    const int n = is(w, "-n") ? 7 : 2;
    int32_t* target = is(w, "-n") ? o.max_ids : o.shifts;
    long v[7];
    // All values are read and checked before the first is stored, so the list is taken whole or
    // not at all.
    for (int k = 0; k < n; ++k) range((v[k] = read_int(c)) >= 0);
    for (int k = 0; k < n; ++k) target[k] = static_cast<int32_t>(v[k]);
    return;
  }
  for (const IntOption& i : kInts)
    if (is(w, i.word)) {
      long v = read_int(c);
      // -1 stands for the highest value allowed, 16383, in which the low 14 bits are all set. It
      // must be replaced before the range check, which would refuse it.
      if (is(w, "-p") && v == -1) v = 16383;
      range(v >= i.low && v <= i.high);
      o.*(i.field) = static_cast<int32_t>(v);
      return;
    }
  for (const RealOption& r : kReals)
    if (is(w, r.word)) {
      const double v = read_real(c);
      // The lower bound itself passes only where the table allows it: "-v 0" is accepted, "-d 0"
      // is refused.
      range((v > r.low || (r.low_allowed && v == r.low)) && v <= r.high);
      o.*(r.field) = v;
      return;
    }
  if (is(w, "-U")) {
    for (double& x : o.origin) x = read_real(c);
    // The flag tells an origin given as 0 0 0 from no origin at all.
    o.origin_given = 1;
  } else if (is(w, "-J")) {
    double a = read_real(c), b = read_real(c);
    // 0 asks for the default of 1.5 and is replaced before the check, so "-J 0 1.2" gives 1.5 and
    // 1.2. The first value may go up to 6, the second only up to 2.
    if (a == 0.0) a = 1.5;
    if (b == 0.0) b = 1.5;
    range(a >= 1.0 && a <= 6.0 && b >= 1.0 && b <= 2.0);
    o.transition[0] = a, o.transition[1] = b;
  }
}

struct Words {
  // Pointers into the fixed area, which never moves, so they stay good while the list grows.
  std::vector<char*> list;
  size_t used = 0;
  void add(const char* w) {
    const size_t n = std::strlen(w) + 1;
    // The area keeps its last bytes free, as the word split of the text needs them.
    if (used + n > kArea - 3) VMESH_ERROR(VMESH_MANIP_ERROR, 3032, "vmesh_generate_options", nullptr);
    std::memcpy(area + used, w, n);
    // The bytes are copied, so the caller's word may be a temporary.
    list.push_back(area + used);
    used += n;
  }
  template <class T>
  void add_value(const char* format, T v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    add(buf);
  }
};

// The words that carry the record's settings where they differ from the current ones.
void add_record_words(Words& words, const vmesh_options_rec& r) {
  const vmesh_options_rec& cur = vmesh_settings.o;
  // Index 4 is left out because that name has no option word.
  static constexpr int kNameOrder[] = {0, 1, 2, 3, 5, 6};
  for (int k : kNameOrder)
    if (std::strcmp(r.names[k], cur.names[k]) != 0) {
      words.add(kNameWords[k]);
      words.add(r.names[k]);
    }
  // Unlike the other settings, the silence bits are passed on without a comparison with the
  // current ones.
  if ((r.silence & 3) == 3) {
    words.add("-Q");
  } else {
    if ((r.silence & 1) != 0) words.add("-Qerr");
    if ((r.silence & 2) != 0) words.add("-Qout");
  }
  static constexpr const char* kSwitchOrder[] = {"-W", "-S", "-V", "-C", "-B", "-A", "-Z", "-H", "-K"};
  for (const char* w : kSwitchOrder)
    for (const Switch& s : kSwitches)
      if (is(w, s.word) && r.*(s.field) != cur.*(s.field)) words.add(w);
  if (r.transition[0] != cur.transition[0] || r.transition[1] != cur.transition[1]) {
    words.add("-J");
    for (double t : r.transition) words.add_value("%f", t);
  }
  // One differing value brings out the whole group, because the parser expects the full number of
  // values behind the word.
  auto ints = [&](const char* w, const int32_t* v, const int32_t* c, int n) {
    bool differs = false;
    for (int k = 0; k < n; ++k) differs |= v[k] != c[k];
    if (!differs) return;
    words.add(w);
    for (int k = 0; k < n; ++k) words.add_value("%d", v[k]);
  };
  ints("-n", r.max_ids, cur.max_ids, 7);
  ints("-f", r.shifts, cur.shifts, 2);
  static constexpr const char* kIntOrder[] = {"-L", "-T", "-j", "-r", "-s", "-k", "-p", "-q"};
  for (const char* w : kIntOrder)
    for (const IntOption& i : kInts)
      if (is(w, i.word) && r.*(i.field) != cur.*(i.field)) {
        words.add(w);
        words.add_value("%d", r.*(i.field));
      }
  static constexpr const char* kRealOrder[] = {"-d", "-u", "-v", "-c", "-w", "-t", "-a", "-e", "-E", "-R"};
  for (const char* w : kRealOrder)
    for (const RealOption& o : kReals)
      if (is(w, o.word)) {
        const double v = r.*(o.field);
        // "None" (0) cannot be given where the range refuses 0: the word is left out.
        if (v == cur.*(o.field) || (v == 0.0 && !o.low_allowed)) continue;
        words.add(w);
        // 17 significant digits bring a double back unchanged when it is parsed again.
        words.add_value("%.17g", v);
      }
  if (r.origin_given != 0) {
    words.add("-U");
    for (double x : r.origin) words.add_value("%.17g", x);
  }
}

void final_checks(vmesh_options_rec& o) {
  // Bit 512 needs bit 8 with it: 512 becomes 520, while 520 stays.
  if ((o.output_spec & 512) != 0 && (o.output_spec & 8) == 0) o.output_spec += 8;
  const int r = o.renumbering;
  // Nonzero even values, and any nonzero value with degree 3, are dropped to 0 with a warning. The
  // warning follows the first case that fits: 4 gives 7058, 2 and 6 give 7059, and an odd value
  // with degree 3 gives 7109.
  if (r == 4 || (r != 0 && (r & 1) == 0) || (r != 0 && o.degree == 3)) {
    warn(r == 4 ? 7058 : (r & 1) == 0 ? 7059 : 7109, nullptr);
    o.renumbering = 0;
  }
  // This pair of settings only draws a warning; both values stay.
  if (o.convexity != 0 && o.quad_hexa == 0) warn(7060, nullptr);
  // A nonzero value with none of its three low bits set gets bit 1: 8 becomes 9, while 0 stays 0.
  if (o.quality != 0 && (o.quality & 7) == 0) o.quality |= 1;
}

}  // namespace

// Starting from the current settings means that a field the caller leaves alone compares equal
// later and produces no option word.
void vmesh_init_option_record(vmesh_options_rec* record) { *record = vmesh_settings.o; }

void vmesh_set_default_options() {
  vmesh_options_rec& o = vmesh_settings.o;
  // The copy must be taken before the reset, which would otherwise wipe the values a continued run
  // has to keep.
  const vmesh_options_rec keep = o;
  o = vmesh_options_rec{};
  if (vmesh_run.fresh == 0) {
    // Settings that shape the model hold over a continued run.
    o.hash_size = keep.hash_size;
    for (int k = 0; k < 7; ++k) o.max_ids[k] = keep.max_ids[k];
    o.shifts[0] = keep.shifts[0], o.shifts[1] = keep.shifts[1];
    o.node_limit = keep.node_limit;
    o.uniform_size = keep.uniform_size, o.default_size = keep.default_size, o.size_factor = keep.size_factor;
    o.curvature_rate = keep.curvature_rate, o.rate_factor = keep.rate_factor;
    o.curve_density = keep.curve_density;
    o.eps = keep.eps;
  }
  o.boundary_conforming = 1;
}

void vmesh_generate_options(const vmesh_options_rec* record, const char* text) {
  Words words;
  // The parser starts at word 1, so this place has to be filled.
  static char program[] = "vmesh";  // word 0 lies outside the area
  words.list.push_back(program);
  if (record != nullptr) add_record_words(words, *record);
  if (text != nullptr) {
    const std::string copy = text;
    size_t at = 0;
    // The text is split at white space only, and quotes have no meaning, so a file name with a
    // blank becomes two words. After the last word the position is npos, the next search finds
    // nothing, and the loop ends.
    while ((at = copy.find_first_not_of(" \t\n\r", at)) != std::string::npos) {
      const size_t end = copy.find_first_of(" \t\n\r", at);
      words.add(copy.substr(at, end == std::string::npos ? std::string::npos : end - at).c_str());
      at = end;
    }
  }
  // Only the array of pointers is owned and replaced here; the words belong to the static area.
  // The new array has no closing null, so readers must go by the count.
  delete[] vmesh_run.argv;
  vmesh_run.argc = static_cast<int32_t>(words.list.size());
  vmesh_run.argv = new char*[words.list.size()];
  for (size_t k = 0; k < words.list.size(); ++k) vmesh_run.argv[k] = words.list[k];
}

void vmesh_parse_options() {
  vmesh_options_rec& o = vmesh_settings.o;
  char** argv = vmesh_run.argv;
  const int argc = vmesh_run.argc;
  vmesh_reset_print_guards();
  if (argc <= 1) vmesh_print_usage();
  // This is looked up ahead of the parse so that the switch already holds for warnings about words
  // standing before it.
  for (int k = 1; k < argc; ++k)
    if (is(argv[k], "-W")) vmesh_run.warnings_off = 1;
  // The help words print at once, in the order they stand, with the run's defaults; the
  // format words only mark their descriptions, which follow the parse.
  bool formats[5] = {};
  for (int k = 1; k < argc; ++k) {
    if (is(argv[k], "-ver")) vmesh_print_version();
    if (is(argv[k], "-dir")) vmesh_print_directives();
    if (is(argv[k], "-h")) vmesh_print_usage();
    if (is(argv[k], "-P")) vmesh_print_parameters();
    // "-F" stands for the input, output and background mesh formats; the last two formats are
    // printed only when named themselves.
    const bool all = is(argv[k], "-F");
    formats[0] |= all || is(argv[k], "-Fin");
    formats[1] |= all || is(argv[k], "-Fout");
    formats[2] |= all || is(argv[k], "-Fbgm");
    formats[3] |= is(argv[k], "-Fbnd");
    formats[4] |= is(argv[k], "-Felx");
  }
  int repeats[kOptions] = {};
  // "-g" and "+g" share this count, so one of each is already a repeat.
  int log_words = 0;
  Cursor c{argv, argc, 1};
  while (c.at < argc) {
    current_word = c.next();
    const int k = find_option(current_word);
    if (k < 0) {
      // An unknown option consumes just its own word. Values behind it are then looked up as
      // options themselves, each with a warning of its own.
      warn(7057, "%s", current_word);
      continue;
    }
    const Option& opt = kTable[k];
    const bool log_word = opt.kind == SKIP_NAME;
    const bool repeat = log_word ? log_words++ > 0 : repeats[k]++ > 0;
    if (repeat) {
      if (is(opt.word, "-m")) option_error(3023);
      if (log_word) option_error(3024);
      if (is(opt.word, "-b")) option_error(3025);
      if (is(opt.word, "-sf")) vmesh_terminate("Multiple status file name specification", VMESH_OPTION_ERROR, 0);
    }
    // Taken before the option is read, as the repeat warning shows the value that was replaced.
    const std::string previous = value_text(o, opt.word);
    // The option is read into a copy, so its words are consumed and checked even when a continued
    // run then drops the values.
    vmesh_options_rec read = o;
    apply(read, opt, c);
    if (opt.fresh_only && vmesh_run.fresh == 0) {
      // A repeated option that is dropped in a continued run is reported only the first time.
      if (!repeat) warn(7062, "%s", opt.word);
      continue;
    }
    o = read;
    // Repeated print words cause no warning, as they store nothing.
    if (!repeat || opt.kind == PRINT || log_word) continue;
    if (opt.kind == SWITCH)
      warn(8086, "%s", opt.word);
    else
      warn(8087, "%s %s", opt.word, previous.c_str());
  }
  vmesh_run.warnings_off = o.warnings_off;
  // Bits are only added here, so a silence already set for the run outlasts a parse without "-Q".
  vmesh_run.silence |= o.silence;
  final_checks(o);
  static void (*const kFormatPrinters[5])() = {vmesh_print_input_format, vmesh_print_output_format,
                                                vmesh_print_bg_mesh_format, vmesh_print_boundary_format,
                                                vmesh_print_scribe_format};
  // The descriptions are printed after the whole vector has been read and checked, in this fixed
  // order whatever the order of the words.
  for (int k = 0; k < 5; ++k)
    if (formats[k]) kFormatPrinters[k]();
  // Derived from the raw values only, so a continued run derives the same sizes again.
  vmesh_settings_rec& s = vmesh_settings;
  // Without a default size the uniform size takes its place. With "-u 4 -v 0.5" both effective
  // sizes are 2; adding "-d 6" makes the effective default size 3 and leaves the uniform one at 2.
  const double base = o.default_size != 0.0 ? o.default_size : o.uniform_size;
  s.eff_default_size = base * o.size_factor;
  s.eff_uniform_size = o.uniform_size * o.size_factor;
  s.eff_curvature_rate = o.curvature_rate * o.rate_factor;
  // Stored as the reciprocal: an excess of 1.25 gives 0.8. The range of "-E", 1 to 1.5, keeps a
  // given value away from a division by zero.
  s.eff_octant_excess = 1.0 / o.octant_excess;
}
