// The quality report: class lines, means, worst element and merged distributions of
// every category that holds elements, then the checks of the iso elements.
#include <cstdio>

#include "Vmesh/vmesh_quality.h"
#include "Vmesh/zelto_glue.h"

namespace {

constexpr double kToDegrees = 57.29577951308232;

struct quality_block {
  int category;
  const char* heading;
  double upper, lower;
};
constexpr quality_block kQualityBlocks[VMESH_Q_CATEGORIES] = {
    {VMESH_Q_TRIA, "Quality of unstructured triangles:\n", 0.866, 0.577},
    {VMESH_Q_QUAD, "Quality of unstructured quadrilaterals:\n", 0.8, 0.5},
    {VMESH_Q_QUAD_MAP, "Quality of structured quadrilaterals:\n", 0.6, 0.4},
    {VMESH_Q_TETRA, "Quality of unstructured tetrahedra:\n", 0.866, 0.707},
    {VMESH_Q_PYRAM, "Quality of unstructured pyramids:\n", 0.866, 0.707},
    {VMESH_Q_WEDGE, "Quality of semistructured wedges:\n", 0.75, 0.5},
    {VMESH_Q_HEXA_EXTRUDE, "Quality of semistructured hexahedra:\n", 0.75, 0.5},
    {VMESH_Q_HEXA_MAP, "Quality of structured hexahedra:\n", 0.6, 0.4}};

struct angle_block {
  int category, quality_category, per_element;
  const char* heading;
  double small, large;
};
constexpr angle_block kAngleBlocks[VMESH_A_CATEGORIES] = {
    {VMESH_A_TRIA, VMESH_Q_TRIA, 3, "Angles of unstructured triangles:\n", 0.523598775, 1.570796327},
    {VMESH_A_QUAD, VMESH_Q_QUAD, 4, "Angles of unstructured quadrilaterals:\n", 0.785398163, 2.35619449},
    {VMESH_A_QUAD_MAP, VMESH_Q_QUAD_MAP, 4, "Angles of structured quadrilaterals:\n", 0.785398163, 2.35619449},
    {VMESH_A_TETRA, VMESH_Q_TETRA, 6, "Angles of unstructured tetrahedra:\n", 0.610865238, 1.832595715}};

struct valency_block {
  int family;
  const char* heading;
  int low, high, histogram;
  const char* line;
};
constexpr valency_block kValencyBlocks[VMESH_V_FAMILIES] = {
    {VMESH_V_TRIA, "Valency of nodes of unstructured triangles:\n", 4, 7, 15, "    %6ld :  %5d          %6.2f %%\n"},
    {VMESH_V_QUAD, "Valency of nodes of unstructured quarilaterals:\n", 2, 5, 10,
     " %9ld :  %5d          %6.2f %%\n"},
    {VMESH_V_TETRA, "Valency of nodes of unstructured tetrahedra:\n", 6, 16, 30, " %9ld :  %5d          %6.2f %%\n"}};

const vmesh_quality_state_rec& state() { return vmesh_quality_state; }
bool bit(int type, int b) { return (type & b) != 0; }

template <class... A>
void out(const char* format, A... args) {
  vmesh_output_message(stdout, format, args...);
}

double percent(long count, double whole) { return 100.0 * static_cast<double>(count) / whole; }

// A distribution with the leading and trailing runs of empty bins merged into one line.
void distribution(const int32_t* bins, int count, double first, double width, double whole, const char* format) {
  int i = 0;
  double lo = first;
  while (i < count) {
    int a = i;
    while (a < count && bins[a] == 0) ++a;
    double hi = lo + width;
    if (a > 1 && (i == 0 || a == count)) {
      hi += (a - i - 1) * width;
      i = a - 1;
    }
    out(format, static_cast<long>(bins[i]), lo, hi, percent(bins[i], whole));
    ++i;
    lo = hi;
  }
}

void report_quality_block(int type, const quality_block& b) {
  const vmesh_quality_stats& s = state().quality[b.category];
  if (s.count == 0) return;
  const double n = s.count;
  out(b.heading);
  const char* line = " %9ld : (%5.3f - %5.3f) %6.2f %%\n";
  out(line, static_cast<long>(s.good), 1.0, b.upper, percent(s.good, n));
  out(line, static_cast<long>(s.fair), b.upper, b.lower, percent(s.fair, n));
  out(line, static_cast<long>(s.poor), b.lower, 0.0, percent(s.poor, n));
  out(" %9.5f : arithmetic mean quality\n", s.sum / n);
  out(" %9.5f : harmonic mean quality\n", n / s.reciprocal_sum);
  const bool tiny = s.worst < 1e-4;
  if (s.worst_id != 0)
    out(tiny ? " %9.1e : worst quality (%ld)\n" : " %9.5f : worst quality (%ld)\n", s.worst,
        static_cast<long>(s.worst_id));
  else
    out(tiny ? " %9.1e : worst quality\n" : " %9.5f : worst quality\n", s.worst);
  if (bit(type, VMESH_QUALITY_HISTOGRAMS)) {
    out("\n");
    distribution(s.histogram, VMESH_QUALITY_BINS, 0.0, 0.05, n, line);
  }
  out("\n");
}

void report_angle_block(int type, const angle_block& b) {
  const int n = state().quality[b.quality_category].count;
  if (n == 0) return;
  const vmesh_angle_stats& s = state().angles[b.category];
  const double whole = static_cast<double>(n) * b.per_element;
  const double small = b.small * kToDegrees, large = b.large * kToDegrees;
  out(b.heading);
  const char* line = " %9ld : (%5.1f - %5.1f) %6.2f %%\n";
  out(line, static_cast<long>(s.small), 0.0, small, percent(s.small, whole));
  out(line, static_cast<long>(s.normal), small, large, percent(s.normal, whole));
  out(line, static_cast<long>(s.large), large, 180.0, percent(s.large, whole));
  if (b.category == VMESH_A_TETRA) {
    out(" %9.3f : average dihedral angle\n", s.sum / whole * kToDegrees);
    out(" %9.3f : minimum dihedral angle\n", s.min * kToDegrees);
    out(" %9.3f : maximum dihedral angle\n", s.max * kToDegrees);
  } else {
    out(" %9.3f - minimum dihedral angle\n", s.min * kToDegrees);
    out(" %9.3f - maximum dihedral angle\n", s.max * kToDegrees);
  }
  if (bit(type, VMESH_QUALITY_HISTOGRAMS)) {
    out("\n");
    distribution(s.histogram, VMESH_ANGLE_BINS, 5.0, 10.0, whole, line);
  }
  out("\n");
}

void report_valency_block(int type, const valency_block& b) {
  const vmesh_valency_stats& s = state().valency[b.family];
  if (s.count == 0) return;
  const double whole = s.count;
  out(b.heading);
  const char* line = " %9ld : (%5d - %5d) %6.2f %%\n";
  out(line, static_cast<long>(s.low), 0, b.low, percent(s.low, whole));
  out(line, static_cast<long>(s.normal), b.low + 1, b.high, percent(s.normal, whole));
  out(line, static_cast<long>(s.high), b.high + 1, 1000, percent(s.high, whole));
  out(" %9.3f : average valency\n", s.sum / whole);
  out(" %9d : minimum valency\n", s.min);
  out(" %9d : maximum valency\n", s.max);
  if (bit(type, VMESH_QUALITY_HISTOGRAMS)) {
    out("\n");
    for (int v = s.min; v <= s.max && v <= b.histogram; ++v)
      out(b.line, static_cast<long>(v >= 0 ? s.histogram[v] : 0), v, percent(v >= 0 ? s.histogram[v] : 0, whole));
  }
  out("\n");
}

}  // namespace

void vmesh_report_quality() {
  const int type = vmesh_settings.o.quality;
  const bool quality = bit(type, VMESH_QUALITY_ELEMENTS), angles = bit(type, VMESH_QUALITY_ANGLES),
             valency = bit(type, VMESH_QUALITY_VALENCY);
  if (!bit(type, VMESH_QUALITY_NO_FACES)) {
    if (quality) report_quality_block(type, kQualityBlocks[VMESH_Q_TRIA]);
    if (angles) report_angle_block(type, kAngleBlocks[VMESH_A_TRIA]);
    if (valency) report_valency_block(type, kValencyBlocks[VMESH_V_TRIA]);
    if (quality) report_quality_block(type, kQualityBlocks[VMESH_Q_QUAD]);
    if (angles) report_angle_block(type, kAngleBlocks[VMESH_A_QUAD]);
    if (valency) report_valency_block(type, kValencyBlocks[VMESH_V_QUAD]);
    if (quality) report_quality_block(type, kQualityBlocks[VMESH_Q_QUAD_MAP]);
    if (angles) report_angle_block(type, kAngleBlocks[VMESH_A_QUAD_MAP]);
  }
  if (!bit(type, VMESH_QUALITY_NO_CELLS)) {
    if (quality) report_quality_block(type, kQualityBlocks[VMESH_Q_TETRA]);
    if (angles) report_angle_block(type, kAngleBlocks[VMESH_A_TETRA]);
    if (valency) report_valency_block(type, kValencyBlocks[VMESH_V_TETRA]);
    if (quality) report_quality_block(type, kQualityBlocks[VMESH_Q_PYRAM]);
    if (quality) report_quality_block(type, kQualityBlocks[VMESH_Q_WEDGE]);
    if (state().non_iso_hexas != 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_report_quality", nullptr);
    if (quality) report_quality_block(type, kQualityBlocks[VMESH_Q_HEXA_EXTRUDE]);
    if (quality) report_quality_block(type, kQualityBlocks[VMESH_Q_HEXA_MAP]);
  }
  if (state().iso_trias != 0 || state().iso_quads != 0 || state().iso_hexas != 0) {
    VMESH_WARNING(8475, nullptr);
    ++vmesh_run.warning_count;
  }
}
