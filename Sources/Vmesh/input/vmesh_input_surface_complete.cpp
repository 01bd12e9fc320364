// A SURFACE statement made into a surface: the requests that exclude one another, the
// mesh size, the loop of the four boundary curves with its corners and orientation, the
// degrees and knot vectors in agreement with the curves, and the control net whose
// boundary comes from the curves and whose interior is read.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_surface.h"

namespace {

// Builds a surface record in a fixed sequence, driven by vmesh_complete_surface at the end. The
// statement itself is settled first, and later steps read the corrected values from it.
// bind_corners then fills the Loop with shared vertices, which orient needs to find directions and
// raise degrees, and the knots depend on both. The new record hangs on the statement until the
// last line, so that a failure on the way can discard it. Links from the boundary curves back to
// the surface come last.
constexpr double kParamTol = 1e-9;
// Half of kParamTol, the least distance allowed between neighbouring knots given in the statement,
// so one value cannot match two of them at once.
constexpr double kKnotTol = 5e-10;
constexpr double kRatioTol = 1e-5;

// The arguments are long, so formats passed here need %ld. Code that calls VMESH_WARNING directly
// has to raise the count itself.
void warn(int number, const char* format, long a, long b = 0, long c = 0) {
  VMESH_WARNING(number, format, a, b, c);
  ++vmesh_run.warning_count;
}

// Climbs to the topmost vertex; one without a parent is its own root, and null gives null.
vmesh_vertex_rec* root_vertex(vmesh_vertex_rec* v) {
  while (v != nullptr && v->parent != nullptr) v = v->parent;
  return v;
}

bool common_root(vmesh_vertex_rec* a, vmesh_vertex_rec* b) { return root_vertex(a) == root_vertex(b); }

// A relative test: 1.0 against 1.00002 differs, as the ratio is off by about 2e-5. With b zero and
// a nonzero the quotient is infinite, which counts as different.
bool differ(double a, double b) { return std::fabs(1.0 - a / b) > kRatioTol; }

// Refuses contradictions that can be judged without looking at the curves. It must run before
// settle_requests, which follows the four curve pointers and relies on the curves_given test here.
void statement_checks(vmesh_surface_statement& s) {
  // The reader checks the word after each of these three; only the end of the statement shows that
  // no word came at all.
  if (s.context == SK_FIXED) VMESH_INPUT_FAIL(3277, nullptr);
  if (s.context == SK_COINCIDE) VMESH_INPUT_FAIL(3278, nullptr);
  if (s.context == SK_ATTRACT) VMESH_INPUT_FAIL(3279, nullptr);
  if (s.mirror_weak != 0 && s.mirror_simple != 0) VMESH_INPUT_FAIL(3968, nullptr);
  if (s.fixed != 0) {
    // Catches SPANS written before FIXED; the reader refuses the other order itself.
    if (s.seen[SK_SPANS] != 0) VMESH_INPUT_FAIL(4132, "%d", s.id);
    if (s.seen[SK_KNOTVECTOR_U] != 0) VMESH_INPUT_FAIL(4133, "%d", s.id);
    if (s.seen[SK_KNOTVECTOR_V] != 0) VMESH_INPUT_FAIL(4134, "%d", s.id);
  } else if (s.seen[SK_KEEP_PARAM] != 0) {
    VMESH_INPUT_FAIL(4159, "%d", s.id);
  }
  for (int d = 0; d < 2; ++d)
    if (s.reparam[d] && std::fabs(s.range[d][1] - s.range[d][0]) < kParamTol)
      VMESH_INPUT_FAIL(d == 0 ? 4091 : 4092, "%d", s.id);
  for (int d = 0; d < 2; ++d)
    if (s.keep[d] && s.reparam[d]) {
      // An explicit range wins over the parent's parameterization, separately in each direction,
      // so the other direction may still keep it.
      s.keep[d] = false;
      warn(d == 0 ? 8374 : 8375, "%ld", s.id);
      vmesh_output_warning(stderr,
                           d == 0 ? "Warning: Request to keep parent parameterization on fixed surface %ld ignored "
                                    "for u direction\n"
                                  : "Warning: Request to keep parent parameterization on fixed surface %ld ignored "
                                    "for v direction\n",
                           static_cast<long>(s.id));
    }
  if (!s.curves_given) VMESH_INPUT_FAIL(3280, nullptr);
  if (s.seen[SK_POLYSIZE] != 0 && s.fixed == 0) VMESH_INPUT_FAIL(3265, "%d", s.id);
}

// Reduces the requests to a set that can hold together, mostly by dropping the weaker one with a
// warning. The order counts, because later tests see what earlier ones have cleared.
void settle_requests(vmesh_surface_statement& s) {
  if (s.is_virtual != 0) {
    // Cleared before the other tests, so that a virtual surface raises no warnings about requests
    // it cannot use.
    s.hole = s.hidden = s.property = s.output_nodes = s.output_elems = 0;
    s.equidistant = s.quad = s.mapped = s.diagonal = 0;
    s.mirror = s.duplicate = nullptr;
    s.slave = s.master = s.noslave = s.nomaster = 0;
  }
  if (s.hole != 0) {
    if (s.hidden != 0) warn(8139, "%ld", s.id), s.hidden = 0;
    if (s.property != 0) warn(8138, "%ld", s.id), s.property = 0;
    if (s.output_nodes != 0) warn(8140, "%ld", s.id), s.output_nodes = s.output_elems = 0;
    if (s.duplicate != nullptr) warn(8137, "%ld", s.id);
    if (s.mirror != nullptr) warn(8141, "%ld", s.id), s.mirror = nullptr;
    s.duplicate = nullptr;
  }
  if (s.hidden != 0 && s.property != 0) warn(8142, "%ld", s.id), s.property = 0;
  if (s.slave != 0 && s.master != 0) VMESH_INPUT_FAIL(4171, nullptr);
  if (s.output_nodes != 0 && s.hidden != 0) warn(8143, "%ld", s.id), s.hidden = 0;
  // SUR takes its size from a parent surface, so one must have been named.
  if (s.size_source == SK_SUR && s.parent == nullptr) VMESH_INPUT_FAIL(3345, "%d", s.id);
  if (s.is_virtual == 0)
    for (vmesh_curve_rec* c : s.curves)
      if (c->is_virtual != 0) VMESH_INPUT_FAIL(3369, "%d %d", c->id, s.id);
  // A diagonal has a meaning only on a mapped mesh. This also covers MAP YES given while the quad
  // option is off, which leaves mapped at 0.
  if (s.diagonal != 0 && s.mapped == 0) warn(8244, "%ld", s.id), s.diagonal = 0;
  if (s.lcs[0] == nullptr && (s.diagonal == 1 || s.diagonal == -1)) warn(8270, "%ld", s.id);
}

// Settles the final size. With SIZE DEF * 0.5, FACTOR 2 and a default size of 4, the base 4
// becomes 2 and then 4 again.
void mesh_size(vmesh_surface_statement& s) {
  const vmesh_options_rec& o = vmesh_settings.o;
  if (o.size_factor == 0.0) {
    // A zero size factor switches sizing off. Zeroing factor as well disables the later demand in
    // orient for a size at each corner.
    s.size = s.factor = 0.0;
    return;
  }
  if (s.size_given) {
    double base = s.size;
    // A written number has already been scaled in the reader; DEF and UNI replace it here with the
    // effective sizes.
    if (s.size_source == SK_DEF) base = vmesh_settings.eff_default_size;
    if (s.size_source == SK_UNI) base = vmesh_settings.eff_uniform_size;
    s.size = s.size_multiplier * base;
    if (s.size == 0.0 && (s.size_source == SK_DEF || s.size_source == SK_UNI) && s.factor != 0.0)
      warn(8206, "%ld", s.id);
  }
  if (((s.poly_def && vmesh_settings.eff_default_size == 0.0) || (s.poly_uni && vmesh_settings.eff_uniform_size == 0.0)) && s.factor != 0.0)
    warn(8211, "%ld", s.id);
  s.size *= s.factor;
}

// Corner i is shared by curves i and i + 1, with corner 3 joining curve 3 to curve 0. The reversed
// flags are per curve, the elevations per direction, u first.
struct Loop {
  vmesh_vertex_rec* corner[4] = {};
  int reversed[4] = {};
  int elevation[2] = {};
};

// The corners shared by neighbouring curves, checked for weight and mesh size.
void bind_corners(vmesh_surface_statement& s, Loop& loop, bool copy) {
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    vmesh_curve_rec* a = s.curves[i];
    vmesh_curve_rec* b = s.curves[j];
    // A free surface may not have two collapsed neighbours or overlapping ones. A part of a fixed
    // parent may have a collapsed side only where the parent curve is collapsed too, and a copy
    // skips both tests.
    if (s.fixed == 0) {
      if (a->collapsed != 0 && b->collapsed != 0) VMESH_INPUT_FAIL(3378, "%d %d %d", a->id, b->id, s.id);
      if (vmesh_check_subcurve_overlap(a, b) != 0) VMESH_INPUT_FAIL(3379, "%d %d %d", a->id, b->id, s.id);
    } else if (!copy && a->collapsed != 0) {
      const vmesh_curve_rec* up = a->parent_curve != nullptr ? a->parent_curve->curve : nullptr;
      if (up == nullptr || up->collapsed == 0) VMESH_INPUT_FAIL(3517, "%d %d", a->id, s.id);
    }
    vmesh_vertex_rec* va = nullptr;
    vmesh_vertex_rec* vb = nullptr;
    // The same vertex on both curves is preferred over two related ones, so this pass must finish
    // before the search by common root starts.
    for (vmesh_vertex_rec* x : {a->vertex1, a->vertex2})
      for (vmesh_vertex_rec* y : {b->vertex1, b->vertex2})
        if (va == nullptr && x == y) va = x, vb = y;
    // Runs to effect only if no identical vertex was found; it accepts different vertices that
    // descend from the same root.
    for (vmesh_vertex_rec* x : {a->vertex1, a->vertex2})
      for (vmesh_vertex_rec* y : {b->vertex1, b->vertex2})
        if (va == nullptr && common_root(x, y)) va = x, vb = y;
    if (va == nullptr) VMESH_INPUT_FAIL(3380, "%d %d %d", a->id, b->id, s.id);
    // A common root may itself be virtual, which is not enough to join the sides of a physical
    // surface.
    if (s.is_virtual == 0 && vmesh_get_common_physical_vertex(va, vb) == nullptr)
      VMESH_INPUT_FAIL(3381, "%d %d %d", a->id, b->id, s.id);
    if (va != vb) {
      vmesh_ctrl_point_rec* p = va->ctrl_point;
      vmesh_ctrl_point_rec* q = vb->ctrl_point;
      // Two vertices standing for one corner must agree in weight, because a single control point
      // has to serve both sides.
      if (differ(p->weight, q->weight)) VMESH_INPUT_FAIL(3375, "%d %d %d %d %d", va->id, vb->id, a->id, b->id, s.id);
      if (p->size != q->size && differ(p->size, q->size)) {
        vmesh_vertex_rec* larger = p->size > q->size ? va : vb;
        const float smaller = std::min(p->size, q->size);
        // Unequal sizes are settled in favour of the finer mesh: with 0.5 and 0.3 the first vertex
        // is changed to 0.3. This alters the vertex itself, so other entities that use it see the
        // new size.
        larger->ctrl_point->size = smaller;
        VMESH_WARNING(8222, "%d %d %d %d %d %d %g", va->id, vb->id, a->id, b->id, s.id, larger->id,
                      static_cast<double>(smaller));
        ++vmesh_run.warning_count;
      }
    }
    // The corner is the vertex of the earlier curve, which may differ from the later curve's own
    // vertex; comparisons in orient allow for that.
    loop.corner[i] = va;
  }
}

// Finds which curves run against the surface, rejects loops folded onto themselves and raises the
// surface degree to that of its curves.
void orient(vmesh_surface_statement& s, Loop& loop) {
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    vmesh_curve_rec* c = s.curves[j];
    vmesh_vertex_rec* corner = loop.corner[i];
    // Curves 0 and 1 both start at corner 0, so corners 0, 1, 2, 3 lie at (u, v) = (0, 0), (0, 1),
    // (1, 1), (1, 0). Seen from corner i, the next curve should start there for indexes 1 and 2
    // and end there for 3 and 0.
    vmesh_vertex_rec* end = j == 1 || j == 2 ? c->vertex1 : c->vertex2;
    // When both corners of a curve share a root, comparing roots cannot tell its ends apart, so
    // only the identity of the vertices decides. A curve with one vertex at both ends counts as
    // not reversed.
    if (common_root(loop.corner[i], loop.corner[j]))
      loop.reversed[j] = c->vertex1 != c->vertex2 && end != corner ? 1 : 0;
    else
      loop.reversed[j] = end != corner && !common_root(end, corner) ? 1 : 0;
  }
  vmesh_vertex_rec** v = loop.corner;
  // Opposite corners must differ. Neighbouring ones may coincide, which is what a collapsed side
  // looks like.
  if (v[2] == v[0] || v[3] == v[1]) VMESH_INPUT_FAIL(3376, "%d", s.id);
  if (s.is_virtual == 0 && (vmesh_get_common_physical_vertex(v[2], v[0]) != nullptr ||
                            vmesh_get_common_physical_vertex(v[3], v[1]) != nullptr))
    VMESH_INPUT_FAIL(3376, "%d", s.id);
  for (int i = 0; i < 4; ++i) {
    const int d = i % 2;  // curves 1 and 3 run along u, 2 and 4 along v
    vmesh_curve_rec* c = s.curves[i];
    if (c->degree > s.degree[d]) {
      // Adds up over the two opposite curves: degree 2 against curves of degree 3 and then 4 rises
      // by 1 and again by 1, giving elevation 2.
      loop.elevation[d] += c->degree - s.degree[d];
      s.degree[d] = c->degree;
      VMESH_WARNING(d == 0 ? 8382 : 8383, "%d %d %d", s.id, c->id, s.degree[d]);
      ++vmesh_run.warning_count;
    }
    // Sizes at the corners are needed unless sizing is switched off by a zero factor.
    if (s.factor != 0.0 && loop.corner[i]->ctrl_point->size == 0.0f)
      VMESH_INPUT_FAIL(3352, "%d %d", loop.corner[i]->id, s.id);
  }
}

// Distinct knots and multiplicities of one direction.
struct Knots {
  std::vector<double> D;
  std::vector<int16_t> M;
  int spans() const { return static_cast<int>(D.size()) - 1; }
};

// A curve's knots in the side's direction, raised to the surface degree p.
Knots curve_knots(const vmesh_curve_rec* c, int reversed, int p) {
  Knots k;
  k.D.resize(static_cast<std::size_t>(c->spans + 1));
  k.M.assign(c->multiplicity, c->multiplicity + c->spans + 1);
  // Works on copies, so the curve keeps its own knots when the lists are reversed and raised
  // below.
  vmesh_get_distinct_knots(c->spans, c->multiplicity, c->knots, k.D.data());
  if (reversed != 0) {
    std::reverse(k.D.begin(), k.D.end());
    std::reverse(k.M.begin(), k.M.end());
    // Reversal maps x to 1 - x, which relies on knots running from 0 to 1: 0, 0.3, 1 becomes 0,
    // 0.7, 1.
    for (double& x : k.D) x = 1.0 - x;
  }
  // Raising the degree by one raises every multiplicity by one, which keeps the continuity: {3, 1,
  // 3} of degree 2 becomes {4, 2, 4} of degree 3.
  for (int16_t& m : k.M) m = static_cast<int16_t>(m + p - c->degree);
  return k;
}

// True when the knots coincide within the tolerance and the surface has at least the curve's
// multiplicity inside. End multiplicities are not compared. A surface with more spans also yields
// false, but merging then need not add anything.
bool contains(const Knots& surface, const Knots& curve) {
  if (curve.spans() != surface.spans()) return false;
  for (int i = 0; i <= surface.spans(); ++i) {
    if (std::fabs(surface.D[i] - curve.D[i]) > kKnotTol) return false;
    if (i > 0 && i < surface.spans() && surface.M[i] < curve.M[i]) return false;
  }
  return true;
}

// Forms the union, with the higher multiplicity where knots coincide. {0, 0.5, 1} with {4, 1, 4}
// and {0, 0.25, 0.5, 1} with {4, 1, 2, 4} give the second set.
void merge(Knots& into, const Knots& other) {
  for (std::size_t i = 0; i < other.D.size(); ++i) {
    auto at = std::find_if(into.D.begin(), into.D.end(), [&](double x) { return std::fabs(x - other.D[i]) <= kKnotTol; });
    if (at != into.D.end()) {
      int16_t& m = into.M[static_cast<std::size_t>(at - into.D.begin())];
      m = std::max(m, other.M[i]);
      continue;
    }
    // Kept as an index, because one position has to serve both vectors; inserting after the last
    // smaller knot keeps D rising.
    const auto pos = std::upper_bound(into.D.begin(), into.D.end(), other.D[i]) - into.D.begin();
    into.D.insert(into.D.begin() + pos, other.D[i]);
    into.M.insert(into.M.begin() + pos, other.M[i]);
  }
}

// The number of knots counted with multiplicity, which is the length of the expanded vector.
int sum(const Knots& k) {
  int m = 0;
  for (int16_t x : k.M) m += x;
  return m;
}

// The knots of direction d (0: u with curves 1 and 3, 1: v with curves 2 and 4).
Knots direction_knots(vmesh_surface_statement& s, const Loop& loop, int d, double& start, double& end) {
  const int p = s.degree[d];
  constexpr int kShort[2] = {4097, 4098}, kInvalid[2] = {4079, 4080}, kMult[2] = {4082, 4083};
  constexpr int kZero[2] = {4085, 4086}, kPoor[2] = {4088, 4089}, kRaised[2] = {8384, 8385}, kGrown[2] = {8386, 8387};
  Knots k;
  bool given = false;
  if (!s.knot_vector[d].empty()) {
    std::vector<double>& U = s.knot_vector[d];
    const int n = static_cast<int>(U.size());
    if (n < 2 * p + 2) VMESH_INPUT_FAIL(kShort[d], "%d %d %d", s.id, p, 2 * p + 2);
    const int spans = vmesh_count_knot_spans(n, U.data());
    if (spans == 0) VMESH_INPUT_FAIL(kInvalid[d], "%d", s.id);
    // There can be no more distinct knots than values, so n entries are enough room; the surplus
    // is cut off once the spans are counted.
    k.M.assign(static_cast<std::size_t>(n), 0);
    vmesh_get_knot_multiplicity(n, U.data(), k.M.data());
    k.M.resize(static_cast<std::size_t>(spans + 1));
    if (vmesh_check_knot_multiplicity(p, spans, k.M.data()) == 0) VMESH_INPUT_FAIL(kInvalid[d], "%d", s.id);
    k.D.resize(static_cast<std::size_t>(spans + 1));
    vmesh_get_distinct_knots(spans, k.M.data(), U.data(), k.D.data());
    given = true;
  } else {
    const int spans = s.spans[d];
    if (!s.multiplicities[d].empty()) {
      k.M = s.multiplicities[d];
      if (k.M.front() == 0) k.M.front() = static_cast<int16_t>(p + 1);
      if (k.M.back() == 0) k.M.back() = static_cast<int16_t>(p + 1);
      if (vmesh_check_knot_multiplicity(p, spans, k.M.data()) == 0) VMESH_INPUT_FAIL(kMult[d], "%d", s.id);
    } else {
      k.M.assign(static_cast<std::size_t>(spans + 1), 1);
      k.M.front() = k.M.back() = static_cast<int16_t>(p + 1);
    }
    given = !s.knots[d].empty();
    if (given) {
      k.D = s.knots[d];
    } else {
      k.D.resize(static_cast<std::size_t>(spans + 1));
      // Without given knots the spans are equal: 4 spans give 0, 0.25, 0.5, 0.75, 1.
      for (int i = 0; i <= spans; ++i) k.D[i] = static_cast<double>(i) / spans;
    }
  }
  start = 0.0, end = 1.0;
  if (given) {
    // Has to come before rescaling, which needs a range of some length.
    if (std::fabs(k.D.back() - k.D.front()) < kKnotTol) VMESH_INPUT_FAIL(kZero[d], "%d", s.id);
    vmesh_rescale_knot_vector(k.spans(), k.D.data(), 0.0, 1.0, &start, &end);
    // Tested after rescaling, so the tolerance is relative to the whole range. It also catches
    // knots that decrease, as their difference is negative.
    for (int i = 1; i <= k.spans(); ++i)
      if (k.D[i] - k.D[i - 1] < kParamTol) VMESH_INPUT_FAIL(kPoor[d], "%d", s.id);
  }
  if (loop.elevation[d] > 0) {
    for (int16_t& m : k.M) m = static_cast<int16_t>(m + loop.elevation[d]);
    VMESH_WARNING(kRaised[d], "%d %d %d", s.id, loop.elevation[d], p);
    ++vmesh_run.warning_count;
  }
  const int before = sum(k);
  bool contained = true;
  Knots sides[2];
  for (int n = 0; n < 2; ++n) {
    const int i = d + 2 * n;
    const vmesh_curve_rec* c = s.curves[i];
    sides[n] = curve_knots(c, loop.reversed[i], p);
    // A curve of one span has no inner knots to contribute, so it never forces a merge by itself.
    if (c->spans > 1 && !contains(k, sides[n])) contained = false;
  }
  if (!contained) {
    // Once one side is missing something both are merged, since the sides may lack knots of each
    // other as well.
    for (const Knots& side : sides) merge(k, side);
    // Merging knots that are already there leaves the sum unchanged, so the warning is raised only
    // when the surface really grew.
    if (sum(k) != before) {
      VMESH_WARNING(kGrown[d], "%d %d %d %d", s.id, sum(k), s.curves[d]->id, s.curves[d + 2]->id);
      ++vmesh_run.warning_count;
    }
  }
  return k;
}

std::vector<double> expand(const Knots& k) {
  std::vector<double> U(static_cast<std::size_t>(sum(k)));
  vmesh_expand_knot_vector(k.spans(), k.M.data(), k.D.data(), U.data());
  return U;
}

// Copies the settled requests into the record, narrowing sizes and factors to float. It must
// follow settle_requests and mesh_size, whose results it takes.
void store_requests(vmesh_surface_rec* r, vmesh_surface_statement& s) {
  r->property = s.property, r->hidden = s.hidden, r->hole = s.hole, r->is_virtual = s.is_virtual;
  r->slave = s.slave, r->master = s.master, r->noslave = s.noslave, r->nomaster = s.nomaster;
  r->output_nodes = s.output_nodes, r->output_elems = s.output_elems, r->output_bassoc = s.output_bassoc;
  r->quad = s.quad, r->mapped = s.mapped, r->equidistant = s.equidistant;
  r->diagonal = static_cast<int16_t>(s.diagonal);
  for (int k = 0; k < 3; ++k) r->diagonal_point[k] = s.diagonal_point[k];
  r->size = static_cast<float>(s.size), r->rate = static_cast<float>(s.rate), r->factor = static_cast<float>(s.factor);
  r->attraction = static_cast<float>(s.attraction);
  for (const auto& set : s.attractions) {
    auto* a = new vmesh_attraction_rec;
    a->factor = set.factor;
    a->kind = set.kind;
    // Items are added at the head, so walking backwards leaves the list in the order of the
    // statement. The sets themselves are added forwards and put right by the reversal after the
    // loop.
    for (auto it = set.items.rbegin(); it != set.items.rend(); ++it) vmesh_add_item_to_head(&a->list, *it);
    vmesh_add_item_to_head(&r->attraction_list, a);
  }
  vmesh_reverse_list(&r->attraction_list);
  r->lcs_curve1 = s.lcs[0], r->lcs_curve2 = s.lcs[1];
  r->mirror_weak = s.mirror_weak, r->mirror_simple = s.mirror_simple;
  r->mirror_octree = s.mirror_octree, r->mirror_octree_given = s.mirror_octree_given;
  // Stored only when the option was written, so that otherwise the value the record was created
  // with stands.
  if (s.seen[SK_SMOOTH] != 0) r->mirror_smooth = s.mirror_smooth;
  r->tri_elem_group = s.elem_group[0], r->quad_elem_group = s.elem_group[1];
  r->node_property = vmesh_input_record_string(s.node_property);
  r->elem_property = vmesh_input_record_string(s.elem_property);
}

// Gives the record its own arrays for one direction and derives the count of control points from
// the knots.
void store_knots(vmesh_surface_rec* r, int d, const Knots& k, int degree) {
  const std::vector<double> U = expand(k);
  auto* M = new int16_t[k.M.size()];
  std::copy(k.M.begin(), k.M.end(), M);
  auto* V = new double[U.size()];
  std::copy(U.begin(), U.end(), V);
  const int m = static_cast<int>(U.size());
  if (d == 0) {
    r->degree_u = static_cast<int16_t>(degree), r->spans_u = static_cast<int16_t>(k.spans());
    r->multiplicity_u = M, r->knots_u = V, r->knot_count_u = static_cast<int16_t>(m);
    // Knots less degree less one: multiplicities {4, 1, 4} at degree 3 make 9 knots and 5 control
    // points.
    r->ctrl_count_u = static_cast<int16_t>(m - degree - 1);
  } else {
    r->degree_v = static_cast<int16_t>(degree), r->spans_v = static_cast<int16_t>(k.spans());
    r->multiplicity_v = M, r->knots_v = V, r->knot_count_v = static_cast<int16_t>(m);
    r->ctrl_count_v = static_cast<int16_t>(m - degree - 1);
  }
}

// Members of the named entity's coincidence group and the entity itself join this one's.
void link_coinciding(vmesh_surface_rec* r, const vmesh_surface_statement& s) {
  constexpr int kPhysical[3] = {3540, 3541, 3542};
  for (int kind = 0; kind < 3; ++kind)
    for (vmesh_list_rec* n = s.coinciding[kind]; n != nullptr; n = n->next) {
      if (r->is_virtual != 0) VMESH_INPUT_FAIL(kPhysical[kind], nullptr);
      if (kind == 0) {
        auto* other = static_cast<vmesh_surface_rec*>(n->item);
        if (other->is_virtual != 0) VMESH_INPUT_FAIL(3540, nullptr);
        // If A already coincides with B and this surface names A, it is linked with B as well, in
        // both directions. A itself is linked after the loop, so that its list does not change
        // while it is walked.
        for (vmesh_list_rec* m = other->coincide_surfaces; m != nullptr; m = m->next) {
          auto* x = static_cast<vmesh_surface_rec*>(m->item);
          vmesh_input_link(&r->coincide_surfaces, x);
          vmesh_input_link(&x->coincide_surfaces, r);
        }
        vmesh_input_link(&r->coincide_surfaces, other);
        vmesh_input_link(&other->coincide_surfaces, r);
      } else {
        // Recorded on the surface's side alone; the patch or shell gets no link back here.
        vmesh_input_link(kind == 1 ? &r->coincide_patches : &r->coincide_shells, n->item);
      }
    }
}

void link_duplicate_and_mirror(vmesh_surface_rec* r, vmesh_surface_statement& s) {
  // A duplicate of a virtual surface or a hole is ignored with a warning. Otherwise the group is
  // joined as for coinciding surfaces, its members first and the named surface last.
  if (vmesh_surface_rec* d = s.duplicate) {
    if (d->is_virtual != 0) {
      warn(8146, "%ld %ld", s.id, d->id);
    } else if (d->hole != 0) {
      warn(8147, "%ld %ld", s.id, d->id);
    } else {
      for (vmesh_list_rec* n = d->duplicates; n != nullptr; n = n->next) {
        auto* x = static_cast<vmesh_surface_rec*>(n->item);
        vmesh_input_link(&r->duplicates, x);
        vmesh_input_link(&x->duplicates, r);
      }
      vmesh_input_link(&r->duplicates, d);
      vmesh_input_link(&d->duplicates, r);
    }
  }
  if (vmesh_surface_rec* m = s.mirror) {
    if (m->is_virtual != 0) {
      warn(8144, "%ld %ld", s.id, m->id);
    } else if (m->hole != 0) {
      warn(8145, "%ld %ld", s.id, m->id);
    } else {
      // A mirror is a one-way relation: this surface depends on the other, which gets no link back
      // here.
      vmesh_input_depend(VMESH_SURFACE, r, VMESH_SURFACE, m);
      r->mirror_surface = m;
      r->mirror = 1;
    }
  }
}

// The record with the statement's requests and its boundary loop.
vmesh_surface_rec* new_record(vmesh_surface_statement& s, const Loop& loop) {
  vmesh_surface_rec* r = vmesh_input_create_surface(s.id);
  // Attached at once, before anything else can fail, so that releasing the statement discards the
  // half built record.
  s.record = r;
  store_requests(r, s);
  for (int i = 0; i < 4; ++i) {
    r->curve[i] = s.curves[i];
    r->vertex[i] = loop.corner[i];
    r->reversed[i] = loop.reversed[i];
    vmesh_input_depend(VMESH_SURFACE, r, VMESH_CURVE, s.curves[i]);
  }
  return r;
}

// A surface of its own: knots in agreement with its curves and the control net read.
vmesh_surface_rec* free_surface(vmesh_surface_statement& s, const Loop& loop, vmesh_line_scope& line) {
  // Neighbouring curves were compared in bind_corners; this adds the two opposite pairs.
  for (int d = 0; d < 2; ++d)
    if (vmesh_check_subcurve_overlap(s.curves[d], s.curves[d + 2]) != 0)
      VMESH_INPUT_FAIL(3382, "%d %d %d", s.curves[d]->id, s.curves[d + 2]->id, s.id);
  Knots knots[2];
  double start[2], end[2];
  for (int d = 0; d < 2; ++d) {
    // Both directions are settled before the record exists, so a refused knot vector leaves no
    // record behind.
    knots[d] = direction_knots(s, loop, d, start[d], end[d]);
    // REPARAM changes only the range reported for the surface; the knots themselves stay between 0
    // and 1.
    if (s.reparam[d]) start[d] = s.range[d][0], end[d] = s.range[d][1];
  }
  vmesh_surface_rec* r = new_record(s, loop);
  for (int d = 0; d < 2; ++d) store_knots(r, d, knots[d], s.degree[d]);
  r->u_start = start[0], r->u_end = end[0], r->v_start = start[1], r->v_end = end[1];
  // The sides must have the surface's knots before the net is built, because its boundary is taken
  // from them. With a single span there are no inner knots to insert.
  if (r->spans_u != 1) vmesh_refine_curve_ctrl_polygon_surface(r, 0), vmesh_refine_curve_ctrl_polygon_surface(r, 2);
  if (r->spans_v != 1) vmesh_refine_curve_ctrl_polygon_surface(r, 1), vmesh_refine_curve_ctrl_polygon_surface(r, 3);
  vmesh_create_surface_ctrl_polygon(r);
  vmesh_surface_net net;
  net.surface = r;
  net.nu = r->ctrl_count_u;
  net.nv = r->ctrl_count_v;
  // Boundary points are marked as given, since the curves supply them. In a net of 4 by 5 that is
  // 14 of 20 points, leaving 6 inner ones to be read.
  net.given.assign(static_cast<std::size_t>(net.nu * net.nv), 0);
  for (int j = 0; j < net.nv; ++j)
    for (int i = 0; i < net.nu; ++i)
      if (i == 0 || j == 0 || i == net.nu - 1 || j == net.nv - 1) net.given_at(i, j) = 1;
  {
    // The completion works under the line where the statement began, but the net is read from the
    // lines after it. The inner scope returns to the reading position, and the new position is
    // saved before that scope ends, so that reading resumes behind the net.
    vmesh_line_scope real(line.saved);
    vmesh_input_surface_ctrl_polygon(s, net);
    line.saved = vmesh_get_input_line();
  }
  auto larger = [](const vmesh_curve_rec* a, const vmesh_curve_rec* b) { return std::max(a->span_samples, b->span_samples); };
  // The denser of two opposite curves sets the sampling of its direction.
  r->sampling_u = larger(s.curves[0], s.curves[2]);
  r->sampling_v = larger(s.curves[1], s.curves[3]);
  if (r->negative_weight != 0) {
    // Negative weights call for denser sampling, at least degree + 2 per span: 5 for a cubic
    // direction.
    r->sampling_u = std::max<int16_t>(r->sampling_u, static_cast<int16_t>(r->degree_u + 2));
    r->sampling_v = std::max<int16_t>(r->sampling_v, static_cast<int16_t>(r->degree_v + 2));
  }
  return r;
}

vmesh_surface_rec* fixed_surface(vmesh_surface_statement& s, const Loop& loop, bool copy) {
  vmesh_surface_rec* r = new_record(s, loop);
  vmesh_complete_fixed_surface(r, s, copy);
  return r;
}

}  // namespace

// Carries out the whole completion and returns a record the caller may keep. The sequence matters,
// as each step relies on what the ones before it have checked or filled in.
vmesh_surface_rec* vmesh_complete_surface(vmesh_surface_statement& s) {
  vmesh_line_scope line(s.start_line);
  statement_checks(s);
  settle_requests(s);
  mesh_size(s);
  const bool copy = vmesh_fixed_surface_is_copy(s);
  if (copy) warn(8450, "%ld %ld", s.id, s.parent->id);
  for (int d = 0; d < 2; ++d)
    if (s.degree[d] == 0) s.degree[d] = std::max(s.curves[d]->degree, s.curves[d + 2]->degree);
  Loop loop;
  bind_corners(s, loop, copy);
  orient(s, loop);
  vmesh_surface_rec* r = s.fixed != 0 ? fixed_surface(s, loop, copy) : free_surface(s, loop, line);
  // Needs the record, and settle_requests has already dropped the mirror and duplicate of a hole
  // or virtual surface.
  link_duplicate_and_mirror(r, s);
  vmesh_get_surface_extent(r, r->extent);
  link_coinciding(r, s);
  if (s.shift_given && r->diagonal == 2)
    for (int k = 0; k < 3; ++k) r->diagonal_point[k] += s.shift[k];
  // Last, when nothing can fail any more: the curves know the surface they bound.
  if (r->is_virtual == 0)
    for (vmesh_curve_rec* c : s.curves) {
      // The physical parent of the curve learns of the surface too, if it is another curve.
      vmesh_input_link(&c->bounded_surfaces, r);
      vmesh_curve_rec* top = vmesh_get_physical_parent_curve(c);
      if (top != nullptr && top != c) vmesh_input_link(&top->bounded_surfaces, r);
      // For a part of a fixed surface, the curve is also linked to the physical surface the part
      // belongs to.
      if (r->parent != nullptr && r->parent->surface->is_virtual == 0) vmesh_input_link(&c->bounded_surfaces, r->parent->surface);
      // The surface's mesh decides the edges of its boundary.
      if (r->hole == 0) {
        // Holes are left out, so they do not mark their curves as driven by a surface size.
        c->size_driven = 1;
        if (top != nullptr) top->size_driven = 1;
      }
    }
  // Hands the record over to the caller. Without this the release of the statement that follows
  // would discard the finished surface.
  s.record = nullptr;
  return r;
}
