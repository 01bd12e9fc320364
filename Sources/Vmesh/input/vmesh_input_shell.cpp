// The SHELL statement: a shell on a background surface by its boundary curves, its
// subshells, the entities fixed inside it and its mesh controls.
#include <cstdlib>
#include <new>
#include <string>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_shell.h"

namespace {

// Reads one SHELL statement keyword by keyword into a new shell record, then hands it over for
// completion. ShellReader::clauses looks up a keyword and clause acts on it; the handlers return
// the word that stopped them, which becomes the next keyword. Flags and numbers go straight onto
// the shell, while subshells, coincidences and the duplicate and mirror partners wait in the
// statement object. The pointers pending and in_reading let clean_up release a half-read
// statement. Curve side marks and vertex counters set during reading stay set until the completion
// clears them.
constexpr const char* kKeywords[HK_COUNT_OF] = {
    "VIRTUAL", "BOUNDARY", "SUBSHELL", "FIXED", "VERTEX", "CURVE", "SURFACE", "PATCH", "SHELL", "BGSURFACE",
    "SIZE", "RATE", "FACTOR", "ATTRACT", "PROPERTY", "HIDDEN", "HOLE", "OUTPUT", "ELEM", "NODE", "BASSOC", "QUAD",
    "DIAGONAL", "MAP", "DEF", "UNI", "ALL", "YES", "NO", "POSITIVE", "NEGATIVE", "POINT", "NONE", "EQUIDISTANT",
    "DUPLICATE", "COINCIDE", "SLAVE", "MASTER", "NOSLAVE", "NOMASTER", "MIRROR", "WEAK", "SIMPLE", "OCTREE",
    "SMOOTH", "ELEMGROUP", "NODEPROP", "ELEMPROP", "LCS"};

// Non-null from the creation of the record until vmesh_complete_shell has returned, so an error in
// either phase still finds the shell to discard.
vmesh_shell_rec* pending = nullptr;
vmesh_shell_statement* in_reading = nullptr;

// The list heads are overwritten with what the destroy call returns, so no stale pointer is left
// for a second release.
void release_work_lists(vmesh_shell_statement& s) {
  s.subshells = vmesh_destroy_list(s.subshells);
  for (vmesh_list_rec*& list : s.coinciding) list = vmesh_destroy_list(list);
}

// Both pointers are nulled after use, so a repeated call discards nothing twice.
void clean_up() {
  if (pending != nullptr) vmesh_input_discard_shell(pending);
  pending = nullptr;
  if (in_reading != nullptr) release_work_lists(*in_reading);
  in_reading = nullptr;
  zelto_close_file(nullptr);
}

// The index found in the table is used directly as the HK_ code, so the table and the enum must
// keep the same order. HK_COUNT_OF means the word is not a keyword.
int lookup(char* word) { return vmesh_get_keyword_index(word, kKeywords, HK_COUNT_OF); }
bool is_keyword(char* word) { return lookup(word) != HK_COUNT_OF; }

void warn(int number, int a, int b) {
  VMESH_WARNING(number, "%d %d", a, b);
  ++vmesh_run.warning_count;
}

// Entities are recorded for the error only while no termination is under way; v and c may be null,
// the shell is always added. Callers with a two-value format leave c3 at 0.
[[noreturn]] void fail_with(int number, vmesh_shell_rec* h, vmesh_curve_rec* c, vmesh_vertex_rec* v,
                            const char* format, int a, int b, int c3 = 0) {
  if (vmesh_run.terminating == 0) {
    if (v != nullptr) vmesh_add_error_vertex(v);
    if (c != nullptr) vmesh_add_error_curve(c);
    vmesh_add_error_shell(h);
  }
  VMESH_ERROR(VMESH_INPUT_ERROR, number, "vmesh_input_shell", format, a, b, c3);
}

struct ShellReader {
  vmesh_shell_rec* h;
  vmesh_shell_statement& s;
  // The last keyword handled, with the mirror options folded into HK_MIRROR. HK_COUNT_OF stands
  // for the start of the statement, so no context matches there.
  int previous = HK_COUNT_OF;
  float attraction = 0.0f;  // the pending factor plus 1
  // QUAD, EQUIDISTANT and MAP store this value instead of 1, so they are still accepted but
  // request nothing when it is 0.
  const int structured = vmesh_settings.o.quad_hexa;  // 0 under option -H

  char* next() { return vmesh_get_next_token(nullptr); }

  // Ids up to the next keyword, at least one; returns the word that ended them.
  template <class F>
  char* ids(int missing, F each) {
    // The ending word is handed back because it is already consumed and clauses needs it as the
    // next keyword; null means the statement ended. For "4 -6 SIZE" each runs with 4 and -6, and
    // SIZE is returned.
    char* w = next();
    int n = 0;
    for (; w != nullptr && !is_keyword(w); w = next(), ++n) each(vmesh_get_int_from_token(w));
    if (n == 0) VMESH_INPUT_FAIL(missing, nullptr);
    return w;
  }

  int yes_no(int missing) { return vmesh_read_yes_no(missing, kKeywords, HK_COUNT_OF, HK_YES, HK_NO); }

  // Handles an optional "* value" after a number. Without the star m keeps the caller's default
  // and the word just read is returned, so nothing is lost.
  char* multiplier(double& m, int missing, int negative) {
    char* w = next();
    if (w == nullptr || std::string(w) != "*") return w;
    m = vmesh_read_fpn(missing);
    if (m < 0.0) VMESH_INPUT_FAIL(negative, nullptr);
    return next();
  }

  void boundary_curve(int signed_id) {
    vmesh_curve_rec* c = vmesh_input_existing_curve(std::abs(signed_id));
    // The sign of the id and the curve's own reversed flag cancel each other: 7 on a plain curve
    // and -7 on a reversed one are both left, 7 on a reversed one is right.
    const bool left = (signed_id > 0) != (c->reversed != 0);
    int32_t& side = left ? c->side_mark_a : c->side_mark_b;
    // The same side twice is fatal, but "7 -7" passes: both marks are then set, and clean_side
    // turns the curve into a fixed curve.
    if (side != 0) fail_with(left ? 3403 : 3404, h, c, nullptr, "%d %d", c->id, h->id);
    side = 1;
    vmesh_add_item_to_head(left ? &h->curves_pos : &h->curves_neg, c);
  }

  void fixed_vertex(int id) {
    vmesh_vertex_rec* v = vmesh_input_existing_vertex(id);
    if (v->is_virtual != 0) return warn(8390, id, h->id);
    // The physical parent stands in for the vertex, and its counter marks it as taken, so a
    // repeated id or two vertices with one parent give a single entry.
    vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v);
    if (p->counter != 0) return;
    if (p->region != nullptr)
      fail_with(3447, h, nullptr, p, "%d %d %d", id, h->id, p->region->id);
    // Linked both ways. settle_fixed_vertices removes this back link again if the vertex turns out
    // to lie on the boundary or on a curve.
    vmesh_add_item_to_head(&p->fixed_shells, h);
    vmesh_add_item_to_head(&h->fixed_vertices, p);
    p->counter = 1;
  }

  void fixed_curve(int id) {
    vmesh_curve_rec* c = vmesh_input_existing_curve(id);
    if (c->is_virtual != 0) return warn(8391, id, h->id);
    if (c->region != nullptr)
      fail_with(3454, h, c, nullptr, "%d %d %d", id, h->id, c->region->id);
    // Both marks set means the curve is already fixed, or bounds the shell from both sides, and
    // the repeat is ignored. One mark means a one-sided boundary curve, which cannot be fixed as
    // well.
    const bool left = c->side_mark_a != 0, right = c->side_mark_b != 0;
    if (left && right) return;
    if (left) fail_with(3407, h, c, nullptr, "%d %d", id, h->id);
    if (right) fail_with(3408, h, c, nullptr, "%d %d", id, h->id);
    // A fixed curve is entered as a curve on both sides, so the merge with the subshells and
    // clean_side need no separate case for it.
    c->side_mark_a = c->side_mark_b = 1;
    vmesh_add_item_to_head(&h->curves_pos, c);
    vmesh_add_item_to_head(&h->curves_neg, c);
  }

  char* attraction_set(int kind) {
    auto* a = new (std::nothrow) vmesh_attraction_rec;
    if (a == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_input_shell", nullptr);
    a->factor = attraction;
    a->kind = kind;
    // Linked to the shell before the ids are read, so the record can be reached through the
    // pending shell if a bad id ends the statement.
    vmesh_add_item_to_head(&h->attraction_list, a);
    char* w = ids(kind == 0 ? 3085 : 3086, [&](int id) {
      void* e = kind == 0 ? static_cast<void*>(vmesh_input_existing_vertex(id))
                          : static_cast<void*>(vmesh_input_existing_curve(id));
      vmesh_add_item_to_head(&a->list, e);
    });
    vmesh_reverse_list(&a->list);
    return w;
  }

  char* vertex_list() {
    if (previous != HK_FIXED && previous != HK_ATTRACT) VMESH_INPUT_FAIL(3306, nullptr);
    // Clearing the seen entries lets the pair occur again. The context must be repeated each time:
    // "FIXED VERTEX 1 2 FIXED CURVE 5" is accepted, while CURVE directly after the vertex ids
    // fails with 3304.
    s.seen[HK_VERTEX] = 0;
    const int context = previous;
    s.seen[context] = 0;
    if (context == HK_ATTRACT) return attraction_set(0);
    return ids(3064, [&](int id) { fixed_vertex(id); });
  }

  char* curve_list() {
    if (previous != HK_BOUNDARY && previous != HK_FIXED && previous != HK_ATTRACT) VMESH_INPUT_FAIL(3304, nullptr);
    s.seen[HK_CURVE] = 0;
    const int context = previous;
    s.seen[context] = 0;
    if (context == HK_ATTRACT) return attraction_set(1);
    if (context == HK_BOUNDARY) return ids(3044, [&](int id) { boundary_curve(id); });
    return ids(3065, [&](int id) { fixed_curve(id); });
  }

  char* coinciding(int k) {
    constexpr int kMisplaced[3] = {3307, 3308, 3309}, kMissing[3] = {3061, 3062, 3063};
    constexpr int kAbsent[3] = {3220, 3221, 3222}, kKinds[3] = {VMESH_SURFACE, VMESH_PATCH, VMESH_SHELL};
    // Indexes the message tables and s.coinciding, which relies on SURFACE, PATCH and SHELL being
    // consecutive in the enum.
    const int i = k - HK_SURFACE;
    if (previous != HK_COINCIDE) VMESH_INPUT_FAIL(kMisplaced[i], nullptr);
    s.seen[HK_COINCIDE] = 0;
    return ids(kMissing[i], [&](int id) {
      void* e = vmesh_get_entity_by_id(kKinds[i], id);
      if (e == nullptr) VMESH_INPUT_FAIL(kAbsent[i], "%d", id);
      vmesh_add_item_to_head(&s.coinciding[i], e);
    });
  }

  char* bg_surface() {
    const int id = vmesh_read_int(3084);
    if (id < 1) VMESH_INPUT_FAIL(3138, nullptr);
    vmesh_surface_rec* surface = vmesh_get_surface_by_id(id);
    if (surface == nullptr) VMESH_INPUT_FAIL(3227, "%d", id);
    h->bg_surface = new (std::nothrow) vmesh_bg_surface_rec;
    if (h->bg_surface == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_input_shell", nullptr);
    h->bg_surface->surface = surface;
    // The surface learns of the shell at once, before the shell is complete, and the dependency is
    // recorded along with it.
    vmesh_add_item_to_head(&surface->fixed_shells, h);
    vmesh_input_depend(VMESH_SHELL, h, VMESH_SURFACE, surface);
    return next();
  }

  char* size() {
    vmesh_set_pending_end(3103);
    char* w = vmesh_get_next_token("");
    const int v = lookup(w);
    s.size_given = true;
    // DEF and UNI are only noted here; mesh_size replaces the value later. The literal value alone
    // is scaled by size_factor, and the multiplier is kept aside for mesh_size.
    if (v == HK_DEF || v == HK_UNI) {
      s.seen[v] = 1;
    } else if (v != HK_COUNT_OF) {
      VMESH_INPUT_FAIL(3033, "%s", w);
    } else {
      const double value = vmesh_get_fpn_from_token(w);
      if (value < 0.0) VMESH_INPUT_FAIL(3141, nullptr);
      h->size = static_cast<float>(value * vmesh_settings.o.size_factor);
    }
    return multiplier(s.size_multiplier, 3105, 3142);
  }

  char* rate() {
    vmesh_set_pending_end(3104);
    char* w = vmesh_get_next_token("");
    const int v = lookup(w);
    double rate = 0.0;
    if (v == HK_DEF) {
      // DEF takes the effective rate as it is, a literal is scaled by rate_factor. Unlike the
      // size, the multiplier is applied here: 0.4 * 0.5 with a rate_factor of 1 stores 0.2.
      rate = vmesh_settings.eff_curvature_rate;
    } else if (v != HK_COUNT_OF) {
      VMESH_INPUT_FAIL(3033, "%s", w);
    } else {
      rate = vmesh_get_fpn_from_token(w);
      if (rate < 0.0) VMESH_INPUT_FAIL(3144, nullptr);
      rate *= vmesh_settings.o.rate_factor;
    }
    double m = 1.0;
    char* after = multiplier(m, 3876, 3878);
    h->rate = static_cast<float>(rate * m);
    return after;
  }

  char* output() {
    vmesh_set_pending_end(3108);
    char* w = vmesh_get_next_token("");
    int k = lookup(w);
    int which = -1;
    if (k == HK_ELEM || k == HK_NODE) {
      which = k;
      w = vmesh_get_next_token("");
      k = lookup(w);
    }
    if (k != HK_YES && k != HK_NO) VMESH_INPUT_FAIL(3033, "%s", w);
    const int yes = k == HK_YES ? 1 : 0;
    // ELEM forces node output on and lets the answer decide the elements; NODE forces element
    // output off. So ELEM NO gives nodes 1 and elements 0, a bare YES gives 1 and 1.
    h->output_nodes = which == HK_ELEM ? 1 : yes;
    h->output_elems = which == HK_NODE ? 0 : yes;
    return next();
  }

  char* diagonal() {
    vmesh_set_pending_end(3884);
    char* w = vmesh_get_next_token("");
    const int k = lookup(w);
    if (k == HK_POSITIVE) {
      h->diagonal = 1;
    } else if (k == HK_NEGATIVE) {
      h->diagonal = -1;
    } else if (k == HK_POINT) {
      // The coordinate index is added to the message number, so a missing x, y or z is told apart
      // as 3090, 3091 or 3092.
      for (int c = 0; c < 3; ++c) h->diagonal_point[c] = vmesh_read_fpn(3090 + c);
      h->diagonal = 2;
    } else if (k != HK_NONE) {
      VMESH_INPUT_FAIL(3033, "%s", w);
    }
    return next();
  }

  vmesh_shell_rec* existing_shell(int id) {
    vmesh_shell_rec* other = vmesh_get_shell_by_id(id);
    if (other == nullptr) VMESH_INPUT_FAIL(3222, "%d", id);
    return other;
  }

  char* mirror_option(int k) {
    constexpr int kOutside[4] = {3897, 3972, 3973, 4174};
    // The index relies on WEAK, SIMPLE, OCTREE and SMOOTH being consecutive in the enum, in this
    // order.
    if (previous != HK_MIRROR) VMESH_INPUT_FAIL(kOutside[k - HK_WEAK], nullptr);
    if (k == HK_WEAK) h->mirror_weak = 1;
    if (k == HK_SIMPLE) h->mirror_simple = 1;
    if (k == HK_OCTREE) h->mirror_octree = yes_no(4164), h->mirror_octree_given = 1;
    if (k == HK_SMOOTH) h->mirror_smooth = yes_no(4165);
    return next();
  }

  char* strings(int k) {
    vmesh_set_pending_end(k == HK_NODEPROP ? 3114 : 3115);
    char* text = vmesh_take_record_string(vmesh_get_next_string("", '\'', 1, 0));
    char*& field = k == HK_NODEPROP ? h->node_property : h->elem_property;
    // The shell owns the string as a new[] array. The new text is taken first, then the old one is
    // released.
    delete[] field;
    field = text;
    return next();
  }

  char* clause(int k, const char* word) {
    switch (k) {
      case HK_VIRTUAL: h->is_virtual = 1; return next();
      case HK_HOLE: h->hole = 1; return next();
      case HK_SLAVE: h->slave = 1; return next();
      case HK_MASTER: h->master = 1; return next();
      case HK_NOSLAVE: h->noslave = 1; return next();
      case HK_NOMASTER: h->nomaster = 1; return next();
      case HK_HIDDEN:
        // Accepted without effect when smoothing is off.
        if (vmesh_settings.o.smoothing != 0) h->hidden = 1;
        return next();
      case HK_QUAD: h->quad = structured; return next();
      case HK_EQUIDISTANT: h->equidistant = structured; return next();
      case HK_MAP:
        if (yes_no(3116) == 1) h->mapped = structured;
        return next();
      case HK_BASSOC: h->output_bassoc = yes_no(3112); return next();
      case HK_OUTPUT: return output();
      case HK_PROPERTY:
        h->property = vmesh_read_int(3107);
        if (h->property < 0) VMESH_INPUT_FAIL(3145, nullptr);
        return next();
      case HK_FACTOR: {
        const double f = vmesh_read_fpn(3106);
        if (f < 0.0) VMESH_INPUT_FAIL(3143, nullptr);
        h->factor = static_cast<float>(f);
        return next();
      }
      case HK_SIZE: return size();
      case HK_RATE: return rate();
      case HK_DIAGONAL: return diagonal();
      case HK_LCS: {
        h->lcs_curve1 = vmesh_input_existing_curve(vmesh_read_int(3087));
        h->lcs_curve2 = vmesh_input_existing_curve(vmesh_read_int(3088));
        if (h->lcs_curve1 == h->lcs_curve2) VMESH_INPUT_FAIL(3575, nullptr);
        return next();
      }
      case HK_ELEMGROUP:
        h->tri_elem_group = vmesh_read_int(3122);
        h->quad_elem_group = vmesh_read_int(3123);
        return next();
      case HK_NODEPROP:
      case HK_ELEMPROP: return strings(k);
      case HK_BGSURFACE: return bg_surface();
      case HK_DUPLICATE: s.duplicate = existing_shell(vmesh_read_int(3054)); return next();
      case HK_MIRROR: {
        const int id = vmesh_read_int(3058);
        // Id 0 means no mirror shell, yet the mirror options may still follow because the keyword
        // itself was MIRROR.
        s.mirror = id == 0 ? nullptr : existing_shell(id);
        return next();
      }
      case HK_WEAK:
      case HK_SIMPLE:
      case HK_OCTREE:
      case HK_SMOOTH: return mirror_option(k);
      case HK_ATTRACT: {
        const double f = vmesh_read_fpn(3119);
        // The open lower bound keeps the stored factor above zero: -0.5 is stored as 0.5, and the
        // largest value, 10, as 11.
        if (f <= -1.0 || f > 10.0) VMESH_INPUT_FAIL(3155, nullptr);
        attraction = static_cast<float>(f + 1.0);
        return next();
      }
      case HK_ALL:
        if (previous != HK_ATTRACT) VMESH_INPUT_FAIL(3305, nullptr);
        // ALL sets one factor for the whole shell; VERTEX and CURVE store it in a list record
        // through attraction_set instead.
        h->attraction = attraction;
        s.seen[HK_ATTRACT] = 0;
        return next();
      case HK_BOUNDARY:
      case HK_FIXED:
      case HK_COINCIDE: return next();
      case HK_SUBSHELL:
        s.seen[HK_SUBSHELL] = 0;
        return ids(3070, [&](int id) {
          vmesh_shell_rec* sub = vmesh_get_shell_by_id(id);
          if (sub == nullptr) VMESH_INPUT_FAIL(3225, "%d", id);
          vmesh_add_item_to_head(&s.subshells, sub);
        });
      case HK_VERTEX: return vertex_list();
      case HK_CURVE: return curve_list();
      case HK_SURFACE:
      case HK_PATCH:
      case HK_SHELL: return coinciding(k);
      default: VMESH_INPUT_FAIL(3033, "%s", word);  // the sub-keywords out of place
    }
  }

  // A context keyword is followed directly by one of its objects.
  void context_rule(int before, int k) {
    if (before == HK_BOUNDARY && k != HK_CURVE) VMESH_INPUT_FAIL(3311, nullptr);
    if (before == HK_FIXED && k != HK_VERTEX && k != HK_CURVE) VMESH_INPUT_FAIL(3312, nullptr);
    if (before == HK_COINCIDE && k != HK_SURFACE && k != HK_PATCH && k != HK_SHELL) VMESH_INPUT_FAIL(3313, nullptr);
    if (before == HK_ATTRACT && k != HK_ALL && k != HK_VERTEX && k != HK_CURVE) VMESH_INPUT_FAIL(3314, nullptr);
  }

  void clauses() {
    char* w = next();
    while (w != nullptr) {
      // Copied because clause reads further tokens while the message in its default case still
      // needs this word.
      const std::string word = w;
      const int k = lookup(w);
      if (k == HK_COUNT_OF) VMESH_INPUT_FAIL(3033, "%s", word.c_str());
      vmesh_check_keyword_duplicity(k, s.seen, w);
      const int before = previous;
      w = clause(k, word.c_str());
      // Tested after the clause has run, so a handler's own message wins: BOUNDARY VERTEX reports
      // 3306 and not 3311.
      context_rule(before, k);
      const bool mirror_option = k == HK_WEAK || k == HK_SIMPLE || k == HK_OCTREE || k == HK_SMOOTH;
      // Folding the options into MIRROR lets them be chained, as in "MIRROR 4 WEAK OCTREE YES".
      previous = mirror_option ? HK_MIRROR : k;
    }
    // A statement that stops right after a context keyword such as FIXED leaves it here, and
    // statement_checks rejects it.
    s.context = previous;
  }
};

}  // namespace

vmesh_shell_rec* vmesh_input_shell() {
  vmesh_register_clean_up(clean_up);
  vmesh_shell_statement s;
  s.start_line = vmesh_get_input_line();
  const int id = vmesh_read_int(3042);
  if (id < 1) VMESH_INPUT_FAIL(3136, nullptr);
  if (vmesh_get_shell_by_id(id) != nullptr) VMESH_INPUT_FAIL(3210, "%d", id);
  vmesh_shell_rec* h = vmesh_create_shell(id);
  // Set directly after creation, so that any later error discards the record.
  pending = h;
  const vmesh_statement_in_reading<vmesh_shell_statement> reading(in_reading, s, release_work_lists);
  ShellReader reader{h, s};
  reader.clauses();
  // The records were prepended while reading; this restores the input order.
  vmesh_reverse_list(&h->attraction_list);
  vmesh_complete_shell(h, s);
  release_work_lists(s);
  in_reading = nullptr;
  // Cleared only after the completion, whose checks can still end in an error.
  pending = nullptr;
  // An empty shell stays linked where the statement linked it, outside the tables.
  if (h->id == 0) {
    vmesh_keep_empty_shell(h);
    return nullptr;
  }
  return h;
}
