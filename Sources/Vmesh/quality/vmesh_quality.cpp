// The quality calculation: every element of the evaluated entities measured by its
// category's function, classified and folded into the category statistics.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_quality.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"

// Measures the elements of each entity and gathers counts, sums, extremes and histograms per
// category in this global result. The entry function takes a handed-over list or builds one from
// the model, then evaluates faces before regions. For each element kind an entity clears the
// shared walk record, steps through a listing with a callback that counts into walk, and folds
// walk into the result. The callbacks receive only the element, so the entity, category and normal
// must stand in walk beforehand, and calculations cannot overlap.
vmesh_quality_state_rec vmesh_quality_state;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Radians to degrees, as 1/pi times 180.
constexpr double kToDegrees = 0.3183098861837907 * 180.0;

struct category_limits {
  double upper, lower;
};
// Rows are indexed by the VMESH_Q_ category, so their order must follow that enumeration; the
// angle and valency tables below depend on theirs in the same way.
constexpr category_limits kLimits[VMESH_Q_CATEGORIES] = {{0.866, 0.577}, {0.8, 0.5},   {0.6, 0.4},
                                                         {0.866, 0.707}, {0.866, 0.707}, {0.75, 0.5},
                                                         {0.75, 0.5},    {0.6, 0.4}};
struct angle_limits {
  double small, large;
};
// In radians, like the measured angles: the first row is 30 and 90 degrees, the next two 45 and
// 135, the last 35 and 105. Angles equal to a limit count as normal.
constexpr angle_limits kAngles[VMESH_A_CATEGORIES] = {
    {0.523598775, 1.570796327}, {0.785398163, 2.35619449}, {0.785398163, 2.35619449}, {0.610865238, 1.832595715}};
struct valency_limits {
  int low, high, histogram;
};
// A valency up to low is low, up to high is normal, and above it high: the first row makes 4 low,
// 5 to 7 normal and 8 high. Histogram is the largest valency that gets a bin.
constexpr valency_limits kValency[VMESH_V_FAMILIES] = {{4, 7, 15}, {2, 5, 10}, {6, 16, 30}};

// A list handed over in place of the model's entities, read by the next calculation only.
std::vector<vmesh_quality_entity_rec> handed_entities;

// The entity in hand: its accumulators and what its element functions need.
struct entity_walk {
  const vmesh_quality_entity_rec* entity = nullptr;
  int category = 0, angle_category = 0, family = 0;
  // Null when the entity has no constant normal; the oriented quality functions receive it as it
  // is.
  const double* normal = nullptr;
  vmesh_quality_stats q;
  vmesh_angle_stats a;
  vmesh_valency_stats v;
};
entity_walk walk;

int type() { return vmesh_quality_state.type; }
bool bit(int b) { return (type() & b) != 0; }

[[noreturn]] void unexpected() { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_calculate_quality", nullptr); }

// Patch and shell messages follow the surface message directly, so base 7121 becomes 7122 for a
// patch and 7123 for a shell. New message numbers have to keep this spacing.
int entity_kind_offset(int kind) { return kind == VMESH_PATCH ? 1 : kind == VMESH_SHELL ? 2 : 0; }

// base is the message of a surface (or region) element; patch and shell follow it.
[[noreturn]] void zero_quality(int base, int plain, int element_id, int owner_kind) {
  const int id = walk.entity->id;
  // The region case comes first and never reaches the plain message, which is why the cell
  // callbacks pass 0 for both plain and owner_kind.
  if (walk.entity->kind == VMESH_REGION)
    VMESH_ERROR(VMESH_MANIP_ERROR, base, "vmesh_calculate_quality", "%d %d", element_id, id);
  if (owner_kind != VMESH_SURFACE && owner_kind != VMESH_PATCH && owner_kind != VMESH_SHELL)
    VMESH_ERROR(VMESH_MANIP_ERROR, plain, "vmesh_calculate_quality", "%d", element_id);
  VMESH_ERROR(VMESH_MANIP_ERROR, base + entity_kind_offset(owner_kind), "vmesh_calculate_quality", "%d %d",
              element_id, id);
}

void count_quality(double q, int element_id, int zero_base, int zero_plain, int owner_kind) {
  // Written as a negation so that a NaN is stopped as well; past this line the reciprocal is taken
  // of a positive value.
  if (!(q > 0.0)) zero_quality(zero_base, zero_plain, element_id, owner_kind);
  vmesh_quality_stats& e = walk.q;
  vmesh_quality_stats& c = vmesh_quality_state.quality[walk.category];
  // Taken before e.worst is lowered, because the test for worst_id below compares q with the worst
  // of all earlier elements, those of this entity included.
  const double worst_before = std::min(c.worst, e.worst);
  e.sum += q;
  e.reciprocal_sum += 1.0 / q;
  if (q < e.worst) e.worst = q;
  if (bit(VMESH_QUALITY_HISTOGRAMS)) ++e.histogram[vmesh_quality_bin(q)];
  const category_limits& l = kLimits[walk.category];
  if (q >= l.upper) {
    ++e.good;
  } else if (q < l.lower) {
    ++e.poor;
    // An id is recorded only for a poor element that beats everything before it in the category,
    // so a category without poor elements keeps no worst id.
    if (q < worst_before) e.worst_id = element_id;
  } else {
    ++e.fair;
  }
}

void count_angles(const double* angle, int n, double smallest, double largest) {
  vmesh_angle_stats& e = walk.a;
  e.min = std::min(e.min, smallest);
  e.max = std::max(e.max, largest);
  const angle_limits& l = kAngles[walk.angle_category];
  for (int k = 0; k < n; ++k) {
    const double a = angle[k];
    if (bit(VMESH_QUALITY_HISTOGRAMS)) {
      // The factor is 18/pi, so bins are 10 degrees wide and centred on multiples of ten: 60
      // degrees gives 6 - 0.5 = 5.5 and bin 5, which covers 55 to 65. Bin 0 takes everything below
      // 15 degrees and the clamp holds the top end.
      const int b = static_cast<int>(a * 5.729577951308232 - 0.5);
      ++e.histogram[std::clamp(b, 0, VMESH_ANGLE_BINS - 1)];
    }
    if (a < l.small)
      ++e.small;
    else if (a > l.large)
      ++e.large;
    else
      ++e.normal;
    // Only the tetra line prints a mean angle, so no other category needs the sum.
    if (walk.angle_category == VMESH_A_TETRA) e.sum += a;
  }
}

// ---- element functions ----

void vmesh_report_face(void* item) {
  auto* f = static_cast<vmesh_face_rec*>(item);
  // Id zero is a deleted face that still has its place in the listing; a marked face is an iso
  // one, which the caller counts separately.
  if (f->id == 0 || f->mark != 0) return;
  if (bit(VMESH_QUALITY_ELEMENTS)) {
    const double q = walk.entity->mirrored != 0 ? vmesh_get_face_oriented_quality(f, walk.normal, nullptr)
                                                : vmesh_get_face_quality(f, nullptr);
    count_quality(q, f->id, 7121, 7114, f->type);
  }
  if (bit(VMESH_QUALITY_ANGLES)) {
    double lo = 0.0, hi = 0.0, a[3] = {};
    vmesh_get_face_angle_quality(f, &lo, &hi, a);
    count_angles(a, 3, lo, hi);
  }
}

void quad_angles(const vmesh_quad_rec* q) {
  if (!bit(VMESH_QUALITY_ANGLES)) return;
  double lo = 0.0, hi = 0.0, a[4] = {};
  vmesh_get_quad_map_shape(q, &lo, &hi, a);
  count_angles(a, 4, lo, hi);
}

void vmesh_report_quad(void* item) {
  auto* q = static_cast<vmesh_quad_rec*>(item);
  if (q->id == 0 || q->mark != 0) return;
  if (bit(VMESH_QUALITY_ELEMENTS)) {
    const double raw = walk.entity->mirrored != 0 ? vmesh_get_quad_oriented_quality(q, walk.normal)
                                                  : vmesh_get_quad_quality(q);
    // The root is taken only of a positive value. Anything else is passed as 0, which ends in the
    // zero-quality error instead of a NaN: 0.64 gives 0.8, -0.1 gives the error.
    count_quality(raw > 0.0 ? std::sqrt(raw) : 0.0, q->id, 7124, 7115, q->type);
  }
  quad_angles(q);
}

void vmesh_report_quad_map(void* item) {
  auto* q = static_cast<vmesh_quad_rec*>(item);
  if (q->id == 0) return;
  // A mapped entity must not contain marked quads, so one here is an error, whereas
  // vmesh_report_quad just skips it.
  if (q->mark != 0) unexpected();
  if (bit(VMESH_QUALITY_ELEMENTS)) count_quality(vmesh_get_quad_map_quality(q), q->id, 7124, 7115, q->type);
  quad_angles(q);
}

void vmesh_report_tetra(void* item) {
  auto* t = static_cast<vmesh_tetra_rec*>(item);
  if (t->id == 0) return;
  if (bit(VMESH_QUALITY_ELEMENTS)) count_quality(vmesh_get_tetra_shape_quality(t, nullptr), t->id, 7127, 0, 0);
  if (bit(VMESH_QUALITY_ANGLES)) {
    double lo = 0.0, hi = 0.0, a[6] = {};
    vmesh_get_tetra_angle_quality(t, &lo, &hi, a);
    count_angles(a, 6, lo, hi);
  }
}

void vmesh_report_pyram(void* item) {
  auto* p = static_cast<vmesh_pyram_rec*>(item);
  if (p->id == 0) return;
  // No test of the elements bit is needed: the pyramid, wedge and hexahedron walks start only
  // after evaluate_region_elements has checked it.
  count_quality(vmesh_get_pyram_shape_quality(p, nullptr), p->id, 7128, 0, 0);
}

void vmesh_report_wedge(void* item) {
  auto* w = static_cast<vmesh_wedge_rec*>(item);
  if (w->id == 0) return;
  count_quality(vmesh_get_wedge_quality(w), w->id, 7129, 0, 0);
}

void vmesh_report_hexa_extrude(void* item) {
  auto* h = static_cast<vmesh_hexa_rec*>(item);
  if (h->id == 0) return;
  if (h->mark != 0) unexpected();
  count_quality(vmesh_get_hexa_extrude_quality(h->node), h->id, 7130, 0, 0);
}

void vmesh_report_hexa_map(void* item) {
  auto* h = static_cast<vmesh_hexa_rec*>(item);
  if (h->id == 0) return;
  if (h->mark != 0) unexpected();
  count_quality(vmesh_get_hexa_map_quality(h->node), h->id, 7130, 0, 0);
}

void vmesh_report_hexa(void* item) {
  auto* h = static_cast<vmesh_hexa_rec*>(item);
  // Hexahedra of the iso path are not measured; the walk only verifies that each one still in the
  // mesh is marked.
  if (h->id != 0 && h->mark == 0) unexpected();
}

void count_valency(int v) {
  vmesh_valency_stats& e = walk.v;
  const valency_limits& l = kValency[walk.family];
  ++e.count;
  e.sum += v;
  e.min = std::min(e.min, v);
  e.max = std::max(e.max, v);
  // A valency beyond the last bin is left out of the histogram but still enters the count, sum and
  // extremes.
  if (bit(VMESH_QUALITY_HISTOGRAMS) && v >= 1 && v <= l.histogram) ++e.histogram[v];
  if (v <= l.low)
    ++e.low;
  else if (v <= l.high)
    ++e.normal;
  else
    ++e.high;
}

// Face valency: edges on surfaces, patches and shells; a node touching the other kind
// of element counts in neither family.
void face_node_valency(void* item, bool quads) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id == 0) return;
  int v = 0;
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    // Edges of other types are passed over before the element test, so they neither add to the
    // valency nor disqualify the node.
    if (e->type != VMESH_SURFACE && e->type != VMESH_PATCH && e->type != VMESH_SHELL) continue;
    // Returning here drops the node from this family altogether, even if some of its edges were
    // already counted in v.
    if (quads ? vmesh_edge_has_faces(e) : vmesh_edge_quads(e) != nullptr) return;
    ++v;
  }
  if (v == 0) unexpected();
  count_valency(v);
}
void vmesh_report_face_node(void* item) { face_node_valency(item, false); }
void vmesh_report_quad_node(void* item) { face_node_valency(item, true); }

void vmesh_report_tetra_node(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id == 0) return;
  if (n->num_edges == 0) unexpected();
  count_valency(n->num_edges);
}

void step_listing(vmesh_pool_rec* listing, void (*visit)(void*)) {
  if (listing == nullptr) return;
  // Pool positions start at 1 and may be empty. Deleted elements are passed on, so every visitor
  // has to check for id zero itself.
  for (int k = 1; k <= listing->count; ++k)
    if (void* item = vmesh_get_pool_pointer_at(listing, k)) visit(item);
}

// ---- folding and entity lines ----

const char* entity_word(int kind) {
  switch (kind) {
    case VMESH_PATCH: return "  Patch  ";
    case VMESH_SHELL: return "  Shell  ";
    case VMESH_REGION: return "  Region ";
    default: return "  Surface";
  }
}

// The separate prototype carries the format attribute, which lets the compiler check the arguments
// of each call against its format string.
void entity_line(const char* tail, ...) __attribute__((format(printf, 1, 2)));
void entity_line(const char* format, ...) {
  if (!bit(VMESH_QUALITY_ENTITY_LINES)) return;
  char text[400];
  va_list args;
  va_start(args, format);
  // Longer text is cut to the buffer and stays terminated.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  vmesh_output_message(stderr, "%s %5ld: %s", entity_word(walk.entity->kind), static_cast<long>(walk.entity->id),
                       text);
}

// Must run before a listing is stepped through, since the categories select the limits used while
// counting. The valency part is left alone; walk_valency resets that.
void clear_walk(int category, int angle_category) {
  walk.category = category;
  walk.angle_category = angle_category;
  walk.q = vmesh_quality_stats{};
  walk.a = vmesh_angle_stats{};
}

// n counts into the category; m is the whole count of the entity's elements of the kind.
void fold_quality(int n, int m, const char* label) {
  const vmesh_quality_stats& e = walk.q;
  vmesh_quality_stats& c = vmesh_quality_state.quality[walk.category];
  c.count += n;
  c.good += e.good, c.fair += e.fair, c.poor += e.poor;
  c.sum += e.sum, c.reciprocal_sum += e.reciprocal_sum;
  // The entity holds an id only if its element was worse than the category's worst so far, so it
  // can replace the earlier id without another comparison. Folding must therefore follow each
  // entity directly, before the next one is counted.
  if (e.worst_id != 0) c.worst_id = e.worst_id;
  c.worst = std::min(c.worst, e.worst);
  for (int k = 0; k < VMESH_QUALITY_BINS; ++k) c.histogram[k] += e.histogram[k];
  // When every element was an iso one nothing was measured, and the means below would divide by a
  // zero sum.
  if (n == 0) return;
  // The bracket holds the mean, the harmonic mean and the worst: two elements of 0.5 and 1.0, with
  // m = 2, print 0.750, 0.667 and 0.500.
  entity_line("%*s %s quality: %6ld %6ld %6ld   (%5.3f %5.3f %5.3f)\n", walk.entity->kind == VMESH_REGION ? 1 : 2,
              "", label, static_cast<long>(e.good), static_cast<long>(e.fair), static_cast<long>(e.poor), e.sum / m,
              m / e.reciprocal_sum, e.worst);
}

void fold_angles(int n, const char* label) {
  const vmesh_angle_stats& e = walk.a;
  vmesh_angle_stats& c = vmesh_quality_state.angles[walk.angle_category];
  // An angle-only report still needs the element count of the category.
  if (!bit(VMESH_QUALITY_ELEMENTS)) vmesh_quality_state.quality[walk.category].count += n;
  c.small += e.small, c.normal += e.normal, c.large += e.large;
  c.min = std::min(c.min, e.min);
  c.max = std::max(c.max, e.max);
  c.sum += e.sum;
  for (int k = 0; k < VMESH_ANGLE_BINS; ++k) c.histogram[k] += e.histogram[k];
  // Each tetra contributes six angles, hence the mean over 6 n; sums and extremes are kept in
  // radians and converted only for printing.
  if (walk.angle_category == VMESH_A_TETRA)
    entity_line("%1s %s  angles: %6ld %6ld %6ld   (%5.1f %5.1f %5.1f)\n", "", label, static_cast<long>(e.normal),
                static_cast<long>(e.small), static_cast<long>(e.large), e.sum / (6.0 * n) * 57.29577951308232,
                e.min * kToDegrees, e.max * kToDegrees);
  else
    entity_line("%2s %s  angles: %6ld %6ld %6ld   (%5.1f %5.1f)\n", "", label, static_cast<long>(e.normal),
                static_cast<long>(e.small), static_cast<long>(e.large), e.min * kToDegrees, e.max * kToDegrees);
}

void fold_valency(int family, double divisor, const char* label) {
  const vmesh_valency_stats& e = walk.v;
  vmesh_valency_stats& c = vmesh_quality_state.valency[family];
  // For tetra nodes the category takes the entity's whole node count, which the caller passes as
  // divisor; face families take the nodes actually counted, because mixed nodes drop out.
  c.count += family == VMESH_V_TETRA ? static_cast<int32_t>(divisor) : e.count;
  c.low += e.low;
  c.normal += e.normal, c.high += e.high;
  c.sum += e.sum;
  c.min = std::min(c.min, e.min);
  c.max = std::max(c.max, e.max);
  // The upper bound is inclusive since the histogram is indexed by the valency itself, not by
  // valency minus one.
  for (int k = 0; k <= VMESH_VALENCY_LIMIT; ++k) c.histogram[k] += e.histogram[k];
  if (family == VMESH_V_TETRA)
    entity_line("%1s %s valency: %6ld %6ld %6ld   (%5.2f %5d %5d)\n", "", label, static_cast<long>(e.normal),
                static_cast<long>(e.low), static_cast<long>(e.high), e.sum / divisor, e.min, e.max);
  else
    entity_line("%2s %s valency: %6ld %6ld %6ld   (%5.3f %5d %5d)\n", "", label, static_cast<long>(e.normal),
                static_cast<long>(e.low), static_cast<long>(e.high), e.sum / divisor, e.min, e.max);
}

void walk_valency(int family, vmesh_pool_rec* nodes, void (*visit)(void*)) {
  // The family selects the limits in count_valency and so has to be set before the nodes are
  // visited.
  walk.family = family;
  walk.v = vmesh_valency_stats{};
  step_listing(nodes, visit);
}

// ---- the face part ----

void evaluate_face_entity(const vmesh_quality_entity_rec& s) {
  if (s.is_virtual != 0 || s.hole != 0 || s.hidden != 0) return;
  walk.entity = &s;
  walk.normal = s.normal;
  // A mapped entity is expected to hold quads only. With triangles present it is reported, counted
  // as a warning and left out of every statistic, valency included.
  if (s.mapped != 0 && s.face_count != 0) {
    VMESH_WARNING(8278 + entity_kind_offset(s.kind), "%d", s.id);
    ++vmesh_run.warning_count;
    return;
  }
  if (!bit(VMESH_QUALITY_ALL_ENTITIES) && s.output_elements == 0) return;
  const bool patch = s.kind == VMESH_PATCH;
  if (bit(VMESH_QUALITY_ELEMENTS) || bit(VMESH_QUALITY_ANGLES)) {
    if (s.face_count != 0) {
      clear_walk(VMESH_Q_TRIA, VMESH_A_TRIA);
      step_listing(s.faces, vmesh_report_face);
      // The visitor skips marked faces, so they are taken off the count folded into the category
      // and totalled on their own.
      const int iso = patch ? s.iso_faces : 0;
      vmesh_quality_state.iso_trias += iso;
      if (bit(VMESH_QUALITY_ELEMENTS)) fold_quality(s.face_count - iso, s.face_count, "tria");
      if (bit(VMESH_QUALITY_ANGLES)) fold_angles(s.face_count - iso, "tria");
    }
    if (s.quad_count != 0) {
      // A patch with iso quads takes this branch even if it is mapped, because the mapped visitor
      // raises an error on a marked quad.
      if (s.unstructured_quads != 0 || (patch && s.iso_quads != 0)) {
        clear_walk(VMESH_Q_QUAD, VMESH_A_QUAD);
        step_listing(s.quads, vmesh_report_quad);
        const int iso = patch ? s.iso_quads : 0;
        vmesh_quality_state.iso_quads += iso;
        if (bit(VMESH_QUALITY_ELEMENTS)) fold_quality(s.quad_count - iso, s.quad_count, "quad");
        if (bit(VMESH_QUALITY_ANGLES)) fold_angles(s.quad_count - iso, "quad");
      } else if (s.mapped != 0) {
        clear_walk(VMESH_Q_QUAD_MAP, VMESH_A_QUAD_MAP);
        step_listing(s.quads, vmesh_report_quad_map);
        if (bit(VMESH_QUALITY_ELEMENTS)) fold_quality(s.quad_count, s.quad_count, "quad");
        if (bit(VMESH_QUALITY_ANGLES)) fold_angles(s.quad_count, "quad");
      }
    }
  }
  if (bit(VMESH_QUALITY_VALENCY) && s.node_count != 0) {
    // The same nodes are walked twice, once per family. A family that counted no node is not
    // folded, which also keeps a zero divisor out of its mean.
    walk_valency(VMESH_V_TRIA, s.nodes, vmesh_report_face_node);
    if (walk.v.count != 0) fold_valency(VMESH_V_TRIA, walk.v.count, "tria");
    walk_valency(VMESH_V_QUAD, s.nodes, vmesh_report_quad_node);
    if (walk.v.count != 0) fold_valency(VMESH_V_QUAD, walk.v.count, "quad");
  }
}

// ---- the cell part ----

void evaluate_region_elements(const vmesh_quality_entity_rec& r) {
  const bool quality = bit(VMESH_QUALITY_ELEMENTS);
  if (r.tetra_count != 0) {
    clear_walk(VMESH_Q_TETRA, VMESH_A_TETRA);
    step_listing(r.tetras, vmesh_report_tetra);
    if (quality) fold_quality(r.tetra_count, r.tetra_count, "tetra");
    if (bit(VMESH_QUALITY_ANGLES)) fold_angles(r.tetra_count, "tetra");
  }
  // Angles are gathered for tetrahedra only, so without the elements bit the other cell kinds have
  // nothing to add.
  if (!quality) return;
  if (r.extruded != 0) {
    if (r.wedge_count != 0) {
      clear_walk(VMESH_Q_WEDGE, 0);
      step_listing(r.wedges, vmesh_report_wedge);
      fold_quality(r.wedge_count, r.wedge_count, "wedge");
    }
    if (r.hexa_count != 0) {
      clear_walk(VMESH_Q_HEXA_EXTRUDE, 0);
      step_listing(r.hexas, vmesh_report_hexa_extrude);
      fold_quality(r.hexa_count, r.hexa_count, " hexa");
    }
    return;
  }
  if (r.pyram_count != 0) {
    clear_walk(VMESH_Q_PYRAM, 0);
    step_listing(r.pyrams, vmesh_report_pyram);
    fold_quality(r.pyram_count, r.pyram_count, "pyram");
  }
  // Wedges are accepted only in an extruded region, which has already returned above.
  if (r.wedge_count != 0) unexpected();
  // The iso case is tested before the mapped one, so a region with both gets its hexahedra counted
  // as iso or not, without a quality.
  if ((r.hexa_request != 0 || r.iso_hexas != 0) && r.hexa_count != 0) {
    step_listing(r.hexas, vmesh_report_hexa);
    vmesh_quality_state.iso_hexas += r.iso_hexas;
    vmesh_quality_state.non_iso_hexas += r.hexa_count - r.iso_hexas;
  } else if (r.mapped != 0 && r.hexa_count != 0) {
    clear_walk(VMESH_Q_HEXA_MAP, 0);
    step_listing(r.hexas, vmesh_report_hexa_map);
    fold_quality(r.hexa_count, r.hexa_count, " hexa");
  }
}

void evaluate_region(const vmesh_quality_entity_rec& r) {
  if (r.is_virtual != 0 || r.hole != 0) return;
  if (!bit(VMESH_QUALITY_ALL_ENTITIES) && r.output_elements == 0) return;
  walk.entity = &r;
  walk.normal = nullptr;
  if (bit(VMESH_QUALITY_ELEMENTS) || bit(VMESH_QUALITY_ANGLES)) evaluate_region_elements(r);
  if (bit(VMESH_QUALITY_VALENCY) && r.node_count != 0) {
    // Unlike the face families this one is folded without checking the count, as the divisor is
    // the node count just tested to be nonzero.
    walk_valency(VMESH_V_TETRA, r.nodes, vmesh_report_tetra_node);
    fold_valency(VMESH_V_TETRA, r.node_count, "tetra");
  }
}

// ---- the model's entities ----

// The items of a listing that are still in the mesh (a deleted one keeps its place with
// id zero), or those of them that pass the test.
template <class T>
int listed(const vmesh_pool_rec* p, bool (*test)(const T*) = nullptr) {
  int n = 0;
  for (int k = 1; p != nullptr && k <= p->count; ++k) {
    auto* e = static_cast<const T*>(vmesh_get_pool_pointer_at(p, k));
    if (e != nullptr && e->id != 0 && (test == nullptr || test(e))) ++n;
  }
  return n;
}

// Iso elements are those the iso meshing marked.
template <class T>
int marked(const vmesh_pool_rec* p) {
  // The lambda captures nothing and so converts to the plain function pointer that listed expects.
  return listed<T>(p, [](const T* e) { return e->mark != 0; });
}

// Null stands for a normal that varies over the entity or is not known. A shell takes the normal
// of its background surface and so shares that surface's planarity test.
const double* constant_normal(const vmesh_surface_rec* s) {
  return s != nullptr && s->planar != 0 ? s->plane_normal : nullptr;
}
const double* constant_normal(const vmesh_patch_rec* p) { return p->normal; }
const double* constant_normal(const vmesh_shell_rec* h) {
  return h->bg_surface != nullptr ? constant_normal(h->bg_surface->surface) : nullptr;
}
bool mirrored(const vmesh_surface_rec* s) { return s->mirror_surface != nullptr; }
bool mirrored(const vmesh_patch_rec* p) { return p->mirror_patch != nullptr; }
bool mirrored(const vmesh_shell_rec* h) { return h->mirror_shell != nullptr; }

// Builds a snapshot: the counts are taken now, but the listings and the normal are borrowed
// pointers into the mesh, so the mesh must stay unchanged until the entity is evaluated.
template <class E>
vmesh_quality_entity_rec face_entity(const E* e, int kind) {
  vmesh_quality_entity_rec q;
  q.kind = kind;
  q.id = e->id;
  q.is_virtual = e->is_virtual, q.hole = e->hole, q.hidden = e->hidden;
  q.output_elements = e->output_elems;
  // Set when the entity has a mirror partner; its faces and unstructured quads are then measured
  // by the oriented functions.
  q.mirrored = mirrored(e) ? 1 : 0;
  // A mapping request wins over a quad request, as in the meshing.
  q.unstructured_quads = e->mapped != 0 ? 0 : e->quad, q.mapped = e->mapped;
  q.normal = constant_normal(e);
  q.nodes = e->node_listing, q.faces = e->face_listing, q.quads = e->quad_listing;
  q.node_count = listed<vmesh_node_rec>(q.nodes), q.face_count = listed<vmesh_face_rec>(q.faces);
  q.quad_count = listed<vmesh_quad_rec>(q.quads);
  // Iso counts are filled in for patches only and otherwise keep the record's initial value.
  if (kind == VMESH_PATCH) {
    q.iso_faces = marked<vmesh_face_rec>(q.faces);
    q.iso_quads = marked<vmesh_quad_rec>(q.quads);
  }
  return q;
}

vmesh_quality_entity_rec region_entity(const vmesh_region_rec* r) {
  vmesh_quality_entity_rec q;
  q.kind = VMESH_REGION;
  q.id = r->id;
  q.is_virtual = r->is_virtual, q.hole = r->hole;
  q.output_elements = r->output_elems;
  // A hexahedron request goes with a mapping or an iso request; only the iso one makes
  // iso hexahedra.
  q.extruded = r->extrude, q.hexa_request = r->hexa != 0 && r->mapped == 0 ? 1 : 0, q.mapped = r->mapped;
  q.nodes = r->node_listing(), q.tetras = r->tetra_listing(), q.pyrams = r->pyram_listing();
  q.wedges = r->wedge_listing(), q.hexas = r->hexa_listing();
  q.node_count = listed<vmesh_node_rec>(q.nodes), q.tetra_count = listed<vmesh_tetra_rec>(q.tetras);
  q.pyram_count = listed<vmesh_pyram_rec>(q.pyrams), q.wedge_count = listed<vmesh_wedge_rec>(q.wedges);
  q.hexa_count = listed<vmesh_hexa_rec>(q.hexas);
  q.iso_hexas = marked<vmesh_hexa_rec>(q.hexas);
  return q;
}

template <class E, class F>
void collect(int registry_index, std::vector<vmesh_quality_entity_rec>& out, F make) {
  // Entities with id zero are left out here, so the list never holds a deleted one.
  for (vmesh_list_rec* l = vmesh_model.registry.lists[registry_index]; l != nullptr; l = l->next)
    if (auto* e = static_cast<const E*>(l->item); e != nullptr && e->id != 0) out.push_back(make(e));
}

// Surfaces, patches, shells and regions, each kind in the order of its model list.
std::vector<vmesh_quality_entity_rec> model_entities() {
  std::vector<vmesh_quality_entity_rec> out;
  collect<vmesh_surface_rec>(VMESH_REG_SURFACE, out, [](auto* e) { return face_entity(e, VMESH_SURFACE); });
  collect<vmesh_patch_rec>(VMESH_REG_PATCH, out, [](auto* e) { return face_entity(e, VMESH_PATCH); });
  collect<vmesh_shell_rec>(VMESH_REG_SHELL, out, [](auto* e) { return face_entity(e, VMESH_SHELL); });
  collect<vmesh_region_rec>(VMESH_REG_REGION, out, region_entity);
  return out;
}

}  // namespace

int vmesh_quality_bin(double q) {
  // The element functions keep q within 1 but a rounding above it must not index past
  // the top bin.
  return std::clamp(static_cast<int>(q * 19.99998), 0, VMESH_QUALITY_BINS - 1);
}

// Takes over the list and replaces one still waiting. An empty list has the same effect as none:
// the next calculation reads the model.
void vmesh_set_quality_entities(std::vector<vmesh_quality_entity_rec> list) { handed_entities = std::move(list); }

int vmesh_calculate_quality() {
  // The exchange empties the handed list as it is read, so a later call falls back to the model
  // unless a new list is set.
  const std::vector<vmesh_quality_entity_rec> entities =
      handed_entities.empty() ? model_entities() : std::exchange(handed_entities, {});
  // The reset comes before the type is stored, and the type before the first bit test, because
  // bit() reads it from this state.
  vmesh_quality_state = vmesh_quality_state_rec{};
  vmesh_quality_state.type = vmesh_settings.o.quality;
  // The outer loop over kinds puts surfaces before patches and shells even when a handed list
  // mixes them.
  if (!bit(VMESH_QUALITY_NO_FACES))
    for (int kind : {VMESH_SURFACE, VMESH_PATCH, VMESH_SHELL})
      for (const vmesh_quality_entity_rec& e : entities)
        if (e.kind == kind) evaluate_face_entity(e);
  if (!bit(VMESH_QUALITY_NO_CELLS))
    for (const vmesh_quality_entity_rec& e : entities)
      if (e.kind == VMESH_REGION) evaluate_region(e);
  // walk.entity points into the local list, which ends with this function, so the record is
  // cleared before returning.
  walk = entity_walk{};
  return type();
}
