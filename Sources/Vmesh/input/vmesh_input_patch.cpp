// The PATCH statement: a planar patch by its boundary curves and their senses, the
// vertices and curves fixed inside it, its subpatches, its plane and its mesh requests.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <new>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_patch.h"

namespace {

// Turns a PATCH statement into a patch record in two stages. PatchReader walks the clauses: what
// can be settled at once goes onto the patch, and what must wait goes into a
// vmesh_patch_statement, which vmesh_complete_patch then receives together with the patch. Each
// clause leaves a context word that limits what may follow, and clauses that read one word too far
// hand it back to the loop. Boundary and fixed curves share side marks on the curve records. Two
// file-level pointers let the error clean-up release a statement that stops halfway.
constexpr const char* kKeywords[PK_COUNT_OF] = {
    "VIRTUAL",  "BOUNDARY", "SUBPATCH",   "FIXED",       "VERTEX",    "CURVE",    "SURFACE",  "PATCH",
    "SHELL",    "NORMAL",   "ORIGIN",     "REF",         "SIZE",      "FACTOR",   "ATTRACT",  "PROPERTY",
    "HIDDEN",   "HOLE",     "OUTPUT",     "ELEM",        "NODE",      "BASSOC",   "QUAD",     "TRIA",
    "DIAGONAL", "MAP",      "ISO",        "DIR",         "DEF",       "UNI",      "ALL",      "YES",
    "NO",       "POSITIVE", "NEGATIVE",   "POINT",       "NONE",      "EPSILON",  "EQUIDISTANT",
    "DUPLICATE", "COINCIDE", "SLAVE",     "MASTER",      "NOSLAVE",   "NOMASTER", "MIRROR",   "WEAK",
    "SIMPLE",   "OCTREE",   "SMOOTH",     "ELEMGROUP",   "NODEPROP",  "ELEMPROP", "LCS"};

// Kept for the error clean-up.
vmesh_patch_rec* building = nullptr;
// Refers to a local of vmesh_input_patch, so it must be null again before that function returns.
vmesh_patch_statement* statement = nullptr;

// Returns a PK_ value, or PK_COUNT_OF for an unknown word, so kKeywords must keep the order of the
// PK_ enum.
int lookup(char* word) { return vmesh_get_keyword_index(word, kKeywords, PK_COUNT_OF); }

bool is_keyword(char* word) { return word != nullptr && lookup(word) != PK_COUNT_OF; }

// Words valid only inside a clause.
bool sub_keyword(int k) {
  // ALL, DIR and the mirror words are not listed because value_clause checks their context with
  // messages of their own. QUAD is a clause as well as a word after ISO.
  switch (k) {
    case PK_ELEM: case PK_NODE: case PK_TRIA: case PK_DEF: case PK_UNI: case PK_YES: case PK_NO:
    case PK_POSITIVE: case PK_NEGATIVE: case PK_POINT: case PK_NONE: return true;
    default: return false;
  }
}

void warn(int number, int a, int b) {
  VMESH_WARNING(number, "%d %d", a, b);
  ++vmesh_run.warning_count;
}

// Curve, vertex and region may be null; the patch must not be.
void error_entities(vmesh_curve_rec* c, vmesh_vertex_rec* v, vmesh_patch_rec* p, vmesh_region_rec* r) {
  if (vmesh_run.terminating != 0) return;
  if (c != nullptr) vmesh_add_error_curve(c);
  if (v != nullptr) vmesh_add_error_vertex(v);
  if (r != nullptr) vmesh_add_error_region(r);
  vmesh_add_error_patch(p);
}

struct PatchReader {
  vmesh_patch_rec* p;
  vmesh_patch_statement& s;
  int structured = vmesh_settings.o.quad_hexa;  // 0 under option -H

  char* next() { return vmesh_get_next_token(nullptr); }

  // Ids up to the next keyword; the last one must not be 0. Returns the word after them.
  template <class F>
  char* ids(int missing, F each) {
    // For 3 -4 FIXED, each gets 3 and -4, and FIXED is returned already consumed, so the caller
    // must not read again before using it. last starts at 0, so an empty list fails like one
    // ending in 0.
    char* w = next();
    int last = 0;
    for (; w != nullptr && !is_keyword(w); w = next()) {
      last = vmesh_get_int_from_token(w);
      each(last);
    }
    if (last == 0) VMESH_INPUT_FAIL(missing, nullptr);
    return w;
  }

  vmesh_patch_rec* existing_patch(int id, int absent) {
    vmesh_patch_rec* q = vmesh_get_patch_by_id(id);
    if (q == nullptr) VMESH_INPUT_FAIL(absent, "%d", id);
    return q;
  }

  // The sign of the id gives the side, swapped for a reversed curve. On a curve that is not
  // reversed, 5 claims side a and goes to curves_pos, while -5 claims side b and goes to
  // curves_neg. A side can be claimed once: 5 and -5 may both bound the patch, but 5 twice fails
  // with 3401.
  void boundary_curve(int id) {
    vmesh_curve_rec* c = vmesh_input_existing_curve(std::abs(id));
    const bool left = (id > 0) != (c->reversed != 0);
    int32_t& claim = left ? c->side_mark_a : c->side_mark_b;
    if (claim != 0) {
      error_entities(c, nullptr, p, nullptr);
      VMESH_INPUT_FAIL(left ? 3401 : 3402, "%d %d", c->id, p->id);
    }
    claim = 1;
    vmesh_add_item_to_head(left ? &p->curves_pos : &p->curves_neg, c);
  }

  void fixed_curve(int id) {
    vmesh_curve_rec* c = vmesh_input_existing_curve(id);
    if (c->is_virtual != 0) return warn(8389, id, p->id);
    if (c->region != nullptr) {
      error_entities(c, nullptr, p, c->region);
      VMESH_INPUT_FAIL(3453, "%d %d %d", id, p->id, c->region->id);
    }
    const bool left = c->side_mark_a != 0, right = c->side_mark_b != 0;
    // Both sides taken means a repeated FIXED id or a curve bounding the patch from both sides, so
    // nothing is added.
    if (left && right) return;
    // One side taken means a boundary curve: BOUNDARY CURVE 5 FIXED CURVE 5 fails here. In the
    // opposite order boundary_curve finds the mark and fails instead.
    if (left || right) {
      error_entities(c, nullptr, p, nullptr);
      VMESH_INPUT_FAIL(left ? 3405 : 3406, "%d %d", id, p->id);
    }
    c->side_mark_a = c->side_mark_b = 1;
    vmesh_add_item_to_head(&p->curves_pos, c);
    vmesh_add_item_to_head(&p->curves_neg, c);
  }

  void fixed_vertex(int id) {
    vmesh_vertex_rec* v = vmesh_input_existing_vertex(id);
    if (v->is_virtual != 0) return warn(8388, id, p->id);
    // The link goes to the physical parent when there is one, so two ids with the same parent add
    // one fixed vertex.
    vmesh_vertex_rec* top = vmesh_get_physical_parent_vertex(v);
    if (top == nullptr) top = v;
    // counter is the mark for a vertex already added; repeats are dropped silently.
    if (top->counter != 0) return;
    if (top->region != nullptr) {
      error_entities(nullptr, v, p, top->region);
      VMESH_INPUT_FAIL(3446, "%d %d %d", id, p->id, top->region->id);
    }
    vmesh_add_item_to_head(&top->fixed_patches, p);
    vmesh_add_item_to_head(&p->fixed_vertices, top);
    top->counter = 1;
  }

  // One attraction set of the entities of the clause (kind 0 vertices, 1 curves).
  char* attraction_set(int kind) {
    auto* a = new (std::nothrow) vmesh_attraction_rec;
    if (a == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_input_patch", nullptr);
    a->factor = static_cast<float>(s.attraction_factor);
    a->kind = kind;
    // Linked to the patch before its ids are read, so a bad id cannot leave the set unreachable.
    vmesh_add_item_to_head(&p->attraction_list, a);
    if (kind == 0)
      return ids(3085, [&](int id) { vmesh_add_item_to_head(&a->list, vmesh_input_existing_vertex(id)); });
    return ids(3086, [&](int id) { vmesh_add_item_to_head(&a->list, vmesh_input_existing_curve(id)); });
  }

  char* curve_clause() {
    const int previous = s.context;
    if (previous != PK_BOUNDARY && previous != PK_FIXED && previous != PK_ATTRACT) VMESH_INPUT_FAIL(3286, nullptr);
    // Clearing both marks lets the pair return, as in BOUNDARY CURVE 1 2 FIXED CURVE 3 BOUNDARY
    // CURVE 4. The leading word must be repeated: after CURVE the context is CURVE, so FIXED CURVE
    // 3 VERTEX 4 fails with 3288.
    s.seen[PK_CURVE] = s.seen[previous] = 0;
    if (previous == PK_BOUNDARY) return ids(3044, [&](int id) { boundary_curve(id); });
    if (previous == PK_FIXED) return ids(3065, [&](int id) { fixed_curve(id); });
    return attraction_set(1);
  }

  char* vertex_clause() {
    const int previous = s.context;
    if (previous != PK_FIXED && previous != PK_ATTRACT) VMESH_INPUT_FAIL(3288, nullptr);
    s.seen[PK_VERTEX] = s.seen[previous] = 0;
    if (previous == PK_FIXED) return ids(3064, [&](int id) { fixed_vertex(id); });
    return attraction_set(0);
  }

  char* coincide_clause(int k) {
    constexpr int kMisplaced[3] = {3289, 3290, 3291}, kMissing[3] = {3061, 3062, 3063};
    constexpr int kAbsent[3] = {3220, 3221, 3222}, kKinds[3] = {VMESH_SURFACE, VMESH_PATCH, VMESH_SHELL};
    // Needs SURFACE, PATCH and SHELL to be consecutive in the enum. PATCH gives 1, hence messages
    // 3290, 3062 and 3221 and the list s.coincide[1].
    const int i = k - PK_SURFACE;
    if (s.context != PK_COINCIDE) VMESH_INPUT_FAIL(kMisplaced[i], nullptr);
    // Only the mark of COINCIDE is cleared, so it can introduce another kind; the mark of the kind
    // itself stays set.
    s.seen[PK_COINCIDE] = 0;
    return ids(kMissing[i], [&](int id) {
      void* e = vmesh_get_entity_by_id(kKinds[i], id);
      if (e == nullptr) VMESH_INPUT_FAIL(kAbsent[i], "%d", id);
      vmesh_add_item_to_head(&s.coincide[i], e);
    });
  }

  // SIZE v, DEF or UNI, then an optional "* multiplier".
  char* size_clause() {
    vmesh_set_pending_end(3103);
    char* w = vmesh_get_next_token("");
    // A word outside the table is taken as a number; a keyword other than DEF and UNI is refused.
    const int k = lookup(w);
    if (k == PK_DEF) {
      s.size_def = true;
    } else if (k == PK_UNI) {
      s.size_uni = true;
    } else if (k != PK_COUNT_OF) {
      VMESH_INPUT_FAIL(3033, "%s", w);
    } else {
      const double value = vmesh_get_fpn_from_token(w);
      if (value < 0.0) VMESH_INPUT_FAIL(3141, nullptr);
      // The global factor is applied at once, the multiplier only recorded. SIZE 2 * 0.5 with a
      // size factor of 3 stores 6 here and 0.5 in the statement.
      p->size = static_cast<float>(static_cast<float>(value) * vmesh_settings.o.size_factor);
    }
    s.size_given = true;
    w = next();
    // The star counts only as a word of its own; any other word goes back to the loop as the next
    // keyword.
    if (w == nullptr || w[0] != '*' || w[1] != '\0') return w;
    const double m = vmesh_read_fpn(3105);
    if (m < 0.0) VMESH_INPUT_FAIL(3142, nullptr);
    s.size_multiplier = m;
    return next();
  }

  void vector(double* d, int first_missing) {
    // Each component has its own message: NORMAL passes 3093 and uses 3093, 3094 and 3095.
    for (int c = 0; c < 3; ++c) d[c] = vmesh_read_fpn(first_missing + c);
  }

  // Normalises in place: 3 0 4 has length 5 and becomes 0.6 0 0.8. The length limit also prevents
  // a division by zero.
  void unit_vector(double* d, int first_missing, int invalid) {
    vector(d, first_missing);
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length < 1e-5) VMESH_INPUT_FAIL(invalid, nullptr);
    for (int c = 0; c < 3; ++c) d[c] /= length;
  }

  int yes_no(int missing) { return vmesh_read_yes_no(missing, kKeywords, PK_COUNT_OF, PK_YES, PK_NO); }

  // A required sub-keyword among the allowed ones.
  int sub_word(int missing, std::initializer_list<int> allowed) {
    vmesh_set_pending_end(missing);
    char* w = vmesh_get_next_token("");
    const int k = lookup(w);
    for (int a : allowed)
      if (a == k) return k;
    VMESH_INPUT_FAIL(3033, "%s", w);
  }

  void require_mirror(int misplaced) {
    if (s.context != PK_MIRROR) VMESH_INPUT_FAIL(misplaced, nullptr);
  }

  void output_clause() {
    const int k = sub_word(3108, {PK_ELEM, PK_NODE, PK_YES, PK_NO});
    if (k == PK_YES || k == PK_NO) {
      p->output_nodes = p->output_elems = k == PK_YES ? 1 : 0;
      return;
    }
    // ELEM turns node output on whatever follows, and NODE turns element output off whatever
    // follows. ELEM NO and NODE YES thus both end with nodes on and elements off.
    const int yes = yes_no(3108);
    if (k == PK_ELEM) {
      p->output_nodes = 1;
      p->output_elems = yes;
    } else {
      p->output_nodes = yes;
      p->output_elems = 0;
    }
  }

  void iso_clause() {
    int k = sub_word(3117, {PK_TRIA, PK_QUAD, PK_YES, PK_NO});
    // The shape is optional: ISO TRIA YES sets iso_type 3 and iso 1, while ISO YES leaves iso_type
    // as it was.
    if (k == PK_TRIA || k == PK_QUAD) {
      p->iso_type = k == PK_TRIA ? 3 : 4;
      k = sub_word(3117, {PK_YES, PK_NO});
    }
    p->iso = k == PK_YES ? 1 : 0;
  }

  void diagonal_clause() {
    // NONE writes nothing, so the patch keeps the value it already has.
    const int k = sub_word(3884, {PK_POSITIVE, PK_NEGATIVE, PK_POINT, PK_NONE});
    if (k == PK_POSITIVE) p->diagonal = 1;
    if (k == PK_NEGATIVE) p->diagonal = -1;
    if (k == PK_POINT) {
      p->diagonal = 2;
      vector(p->diagonal_point, 3090);
    }
  }

  void string_clause(bool node) {
    vmesh_set_pending_end(node ? 3114 : 3115);
    char* text = vmesh_take_record_string(vmesh_get_next_string("", '\'', 1, 0));
    char*& field = node ? p->node_property : p->elem_property;
    delete[] field;
    field = text;
  }

  void lcs_clause() {
    p->lcs_curve1 = vmesh_input_existing_curve(vmesh_read_int(3087));
    p->lcs_curve2 = vmesh_input_existing_curve(vmesh_read_int(3088));
    if (p->lcs_curve1 == p->lcs_curve2) VMESH_INPUT_FAIL(3575, nullptr);
    s.lcs_given = true;
  }

  void attract_clause() {
    const double f = vmesh_read_fpn(3119);
    // The negated form refuses a NaN as well. The stored f + 1 lies above 0 and up to 11: ATTRACT
    // -0.5 gives 0.5 and ATTRACT 0 gives 1. The initial 0 therefore cannot come from an accepted
    // clause.
    if (!(f > -1.0 && f <= 10.0)) VMESH_INPUT_FAIL(3155, nullptr);
    s.attraction_factor = f + 1.0;
  }

  // The clauses without a list of ids; returns the context they leave.
  int value_clause(int k) {
    switch (k) {
      case PK_VIRTUAL: p->is_virtual = 1; break;
      case PK_HOLE: p->hole = 1; break;
      case PK_HIDDEN:
        if (vmesh_settings.o.smoothing != 0) p->hidden = 1;
        break;
      case PK_SLAVE: p->slave = 1; break;
      case PK_MASTER: p->master = 1; break;
      case PK_NOSLAVE: p->noslave = 1; break;
      case PK_NOMASTER: p->nomaster = 1; break;
      case PK_QUAD: p->quad = structured; break;
      case PK_EQUIDISTANT: p->equidistant = structured; break;
      case PK_NORMAL:
        unit_vector(p->normal, 3093, 3158);
        s.normal_given = true;
        break;
      case PK_ORIGIN:
        vector(p->origin, 3881);
        s.origin_given = true;
        break;
      case PK_REF:
        vector(s.ref, 3954);
        s.ref_given = true;
        break;
      case PK_FACTOR: {
        const double f = vmesh_read_fpn(3106);
        if (f < 0.0) VMESH_INPUT_FAIL(3143, nullptr);
        p->factor = static_cast<float>(f);
        s.factor_given = true;
        break;
      }
      case PK_PROPERTY:
        p->property = vmesh_read_int(3107);
        if (p->property < 0) VMESH_INPUT_FAIL(3145, nullptr);
        break;
      case PK_EPSILON: {
        const double e = vmesh_read_fpn_text("Epsilon specification missing");
        if (e < 0.0) VMESH_INPUT_FAIL(3926, nullptr);
        // EPSILON 0 selects the global value from the settings.
        p->epsilon = static_cast<float>(e == 0.0 ? vmesh_settings.o.eps : e);
        break;
      }
      case PK_ELEMGROUP:
        p->tri_elem_group = vmesh_read_int(3122);
        p->quad_elem_group = vmesh_read_int(3123);
        break;
      case PK_NODEPROP:
      case PK_ELEMPROP: string_clause(k == PK_NODEPROP); break;
      case PK_LCS: lcs_clause(); break;
      case PK_DUPLICATE: s.duplicated = existing_patch(vmesh_read_int(3053), 3221); break;
      case PK_MIRROR: {
        const int id = vmesh_read_int(3057);
        // MIRROR 0 names no patch but still sets the context, so WEAK, SIMPLE, OCTREE and SMOOTH
        // may follow it.
        if (id != 0) s.mirrored = existing_patch(id, 3221);
        break;
      }
      case PK_WEAK:
        require_mirror(3896);
        p->mirror_weak = 1;
        // Returning PK_MIRROR instead of k keeps the context, so a further mirror word may follow,
        // as in MIRROR 4 WEAK OCTREE YES.
        return PK_MIRROR;
      case PK_SIMPLE:
        require_mirror(3969);
        p->mirror_simple = 1;
        return PK_MIRROR;
      case PK_OCTREE:
        require_mirror(3970);
        p->mirror_octree = yes_no(4164);
        p->mirror_octree_given = 1;
        return PK_MIRROR;
      case PK_SMOOTH:
        require_mirror(4172);
        p->mirror_smooth = yes_no(4165);
        return PK_MIRROR;
      case PK_BASSOC: p->output_bassoc = yes_no(3112); break;
      case PK_MAP:
        if (yes_no(3116) == 1) p->mapped = structured;
        break;
      case PK_DIAGONAL: diagonal_clause(); break;
      case PK_ISO: iso_clause(); break;
      case PK_DIR:
        // DIR must come directly after the ISO clause, since a clause in between replaces the
        // context.
        if (s.context != PK_ISO) VMESH_INPUT_FAIL(3293, nullptr);
        unit_vector(p->iso_direction, 3096, 3585);
        s.dir_given = true;
        break;
      case PK_OUTPUT: output_clause(); break;
      case PK_ATTRACT: attract_clause(); break;
      case PK_ALL:
        if (s.context != PK_ATTRACT) VMESH_INPUT_FAIL(3287, nullptr);
        // ATTRACT 1 ALL puts the factor 2 on the patch itself instead of in an attraction set.
        // Clearing the mark of ATTRACT lets sets for vertices or curves follow.
        p->attraction = static_cast<float>(s.attraction_factor);
        s.seen[PK_ATTRACT] = 0;
        break;
      default: break;  // BOUNDARY, FIXED and COINCIDE only set the context
    }
    return k;
  }

  // What may follow a keyword that asks for another one.
  void context_rule(int k) {
    // s.context is still the word before k, although clause k has already been carried out.
    // BOUNDARY SIZE 2 therefore stores the size and then fails with 3294.
    switch (s.context) {
      case PK_BOUNDARY:
        if (k != PK_CURVE) VMESH_INPUT_FAIL(3294, nullptr);
        break;
      case PK_FIXED:
        if (k != PK_VERTEX && k != PK_CURVE) VMESH_INPUT_FAIL(3295, nullptr);
        break;
      case PK_ATTRACT:
        if (k != PK_ALL && k != PK_VERTEX && k != PK_CURVE) VMESH_INPUT_FAIL(3297, nullptr);
        break;
      case PK_COINCIDE:
        if (k != PK_SURFACE && k != PK_PATCH && k != PK_SHELL) VMESH_INPUT_FAIL(3296, nullptr);
        break;
      default: break;
    }
  }

  char* list_clause(int k) {
    if (k == PK_CURVE) return curve_clause();
    if (k == PK_VERTEX) return vertex_clause();
    if (k == PK_SUBPATCH) {
      s.seen[PK_SUBPATCH] = 0;
      return ids(3069, [&](int id) { vmesh_add_item_to_head(&s.subpatches, existing_patch(id, 3224)); });
    }
    return coincide_clause(k);
  }

  void clauses() {
    char* w = next();
    while (w != nullptr) {
      const int k = lookup(w);
      if (k == PK_COUNT_OF || sub_keyword(k)) VMESH_INPUT_FAIL(3033, "%s", w);
      vmesh_check_keyword_duplicity(k, s.seen, w);
      // These clauses read ids until they meet the next keyword, so they supply w themselves.
      const bool list = k == PK_CURVE || k == PK_VERTEX || k == PK_SUBPATCH || (k >= PK_SURFACE && k <= PK_SHELL);
      int context = k;
      if (list) {
        w = list_clause(k);
      } else {
        context = value_clause(k);
        // value_clause does nothing for SIZE; it is read here because looking for the star takes
        // one word too many.
        w = k == PK_SIZE ? size_clause() : next();
      }
      context_rule(k);
      s.context = context;
    }
  }
};

}  // namespace

void vmesh_clean_up_patch_input() {
  if (building != nullptr) vmesh_input_discard_patch(building);
  building = nullptr;
  if (statement != nullptr) vmesh_free_patch_statement(*statement);
  statement = nullptr;
  zelto_close_file(nullptr);
}

// Called on both the normal and the error path. Storing the results back keeps the statement from
// holding on to the old list pointers.
void vmesh_free_patch_statement(vmesh_patch_statement& s) {
  s.subpatches = vmesh_destroy_list(s.subpatches);
  for (vmesh_list_rec*& list : s.coincide) list = vmesh_destroy_list(list);
}

vmesh_patch_rec* vmesh_input_patch() {
  vmesh_register_clean_up(vmesh_clean_up_patch_input);
  const int id = vmesh_read_int(3041);
  if (id <= 0) VMESH_INPUT_FAIL(3135, nullptr);
  if (vmesh_get_patch_by_id(id) != nullptr) VMESH_INPUT_FAIL(3209, "%d", id);
  vmesh_patch_rec* p = vmesh_create_patch(id);
  building = p;
  vmesh_patch_statement s;
  // Declared after s, so it is destroyed before the statement it refers to.
  const vmesh_statement_in_reading<vmesh_patch_statement> reading(statement, s, vmesh_free_patch_statement);
  s.start_line = vmesh_get_input_line();
  PatchReader reader{p, s};
  reader.clauses();
  const bool kept = vmesh_complete_patch(p, s);
  vmesh_free_patch_statement(s);
  statement = nullptr;
  // Cleared before the discard below, so the clean-up cannot discard the same patch a second time.
  building = nullptr;
  if (kept) return p;
  vmesh_input_discard_patch(p);
  // Null means that the patch was dropped after a complete reading; a failed statement does not
  // return here.
  return nullptr;
}
