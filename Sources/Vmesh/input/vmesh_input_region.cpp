// The REGION statement: a region by its boundary surfaces, patches and shells, with the
// entities fixed inside it, its subregions and its mesh controls.
#include <cmath>
#include <cstdlib>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_region.h"

namespace {

// Reads one REGION statement word by word into a new region record and then hands it to
// vmesh_complete_region. The clauses loop looks each word up in this table and sends it to the
// entity, size or value reader, while the previous keyword decides what may come next. Surfaces,
// patches and shells are only claimed and listed while reading; linking them to the region is left
// to the completion step. The record and the subregion list under construction sit in file-level
// pointers, so that the registered clean-up can reach them. The table order must match the RK_
// enumeration, because a word's index is its code.
constexpr const char* kKeywords[RK_COUNT_OF] = {
    "VIRTUAL", "BOUNDARY", "SUBREGION", "FIXED", "VERTEX", "CURVE",     "SURFACE",  "PATCH",    "SHELL",
    "SIZE",    "FACTOR",   "PROPERTY",  "EXTRUDE", "WEAK", "SIMPLE",    "OCTREE",   "HOLE",     "OUTPUT",
    "HEXA",    "MAP",      "ISO",       "SZ",    "DIR1",   "DIR2",      "DEF",      "UNI",      "YES",
    "NO",      "EQUIDISTANT", "ELEMGROUP", "NODEPROP", "ELEMPROP", "LCS"};

vmesh_region_rec* building = nullptr;
vmesh_list_rec* subregions = nullptr;

// Releases what an abandoned statement leaves behind. After a normal end vmesh_input_region has
// already cleared building, so a finished region is not discarded here.
void clean_up() {
  if (building != nullptr) vmesh_input_discard_region(building);
  building = nullptr;
  subregions = vmesh_destroy_list(subregions);
  zelto_close_file(nullptr);
}

// RK_COUNT_OF as the result means that the word is no keyword, which is how ids and numbers are
// told from clause words.
int lookup(char* word) { return vmesh_get_keyword_index(word, kKeywords, RK_COUNT_OF); }

bool is_keyword(char* word) { return word != nullptr && lookup(word) != RK_COUNT_OF; }

void warn(int number, int a, int b) {
  VMESH_WARNING(number, "%d %d", a, b);
  ++vmesh_run.warning_count;
}

// Per boundary kind (SURFACE, PATCH, SHELL): the kind and its messages.
struct KindWords {
  int kind, absent, missing_boundary, inner_twice, outer_twice, missing_fixed, fixed_virtual, localized,
      inner_used, outer_used, misplaced;
  const char* missing_base;
};
// Indexed by k - RK_SURFACE, so the rows must keep the order of RK_SURFACE, RK_PATCH and RK_SHELL:
// PATCH is 7 - 6 = row 1.
constexpr KindWords kKinds[3] = {
    {VMESH_SURFACE, 3220, 3045, 3383, 3384, 3066, 8394, 3448, 3395, 3396, 3898, "Missing region base surface id"},
    {VMESH_PATCH, 3221, 3046, 3385, 3386, 3067, 8395, 3449, 3397, 3398, 3899, "Missing region base patch id"},
    {VMESH_SHELL, 3222, 3047, 3387, 3388, 3068, 8396, 3450, 3399, 3400, 3900, "Missing region base shell id"},
};

struct RegionReader {
  vmesh_region_rec* r;
  vmesh_region_statement& s;
  // The clause word that gives the next one its context; RK_COUNT_OF stands for no clause yet.
  int previous = RK_COUNT_OF;
  // EXTRUDE, HEXA, EQUIDISTANT and MAP store this value instead of a plain 1, so with 0 the words
  // are still read and checked but switch nothing on.
  int structured = vmesh_settings.o.quad_hexa;  // 0 under option -H

  char* next() { return vmesh_get_next_token(nullptr); }

  // Ids up to the next keyword, at least one; returns the word that ended them.
  template <class F>
  char* ids(int missing, F each) {
    // The word that stops the loop has already been taken from the input, so it is returned and
    // clauses goes on with it instead of reading another. It is null at the end of the statement.
    char* w = next();
    int n = 0;
    for (; w != nullptr && !is_keyword(w); w = next(), ++n) each(vmesh_get_int_from_token(w));
    if (n == 0) VMESH_INPUT_FAIL(missing, nullptr);
    return w;
  }

  void* existing(const KindWords& kw, int id) {
    void* e = vmesh_get_entity_by_id(kw.kind, id);
    if (e == nullptr) VMESH_INPUT_FAIL(kw.absent, "%d", id);
    return e;
  }

  char* boundary_list(const KindWords& kw) {
    return ids(kw.missing_boundary, [&](int id) {
      // The sign picks the side: 5 claims the inner side of entity 5, -5 the outer side. Giving
      // both is allowed and lists the entity twice, which boundary_sides later reads as fixed
      // inside; giving the same sign twice fails.
      void* e = existing(kw, std::abs(id));
      vmesh_region_side side{};
      vmesh_region_side_of(kw.kind, e, &side);
      int32_t* claim = id > 0 ? side.inner_claim : side.outer_claim;
      if (*claim != 0) VMESH_INPUT_FAIL(id > 0 ? kw.inner_twice : kw.outer_twice, "%d %d", side.id, r->id);
      *claim = 1;
      // Head insertion stores 1 2 3 as 3 2 1; vmesh_complete_region reverses the list at the end.
      vmesh_add_item_to_head(vmesh_region_boundary_list(r, kw.kind), e);
    });
  }

  char* fixed_list(const KindWords& kw) {
    return ids(kw.missing_fixed, [&](int id) {
      void* e = existing(kw, id);
      vmesh_region_side side{};
      vmesh_region_side_of(kw.kind, e, &side);
      if (side.is_virtual != 0) return warn(kw.fixed_virtual, side.id, r->id);
      // The same region on both sides means that the entity is already fixed inside that region.
      if (*side.inner != nullptr && *side.inner == *side.outer)
        VMESH_INPUT_FAIL(kw.localized, "%d %d %d", side.id, r->id, (*side.inner)->id);
      const bool inner = *side.inner_claim != 0, outer = *side.outer_claim != 0;
      // Both claims set means that this entity was already given as fixed, or with both signs, so
      // a repeat is ignored. A single claim means it was given as a one-sided boundary, which
      // contradicts FIXED.
      if (inner && outer) return;
      if (inner) VMESH_INPUT_FAIL(kw.inner_used, "%d %d", side.id, r->id);
      if (outer) VMESH_INPUT_FAIL(kw.outer_used, "%d %d", side.id, r->id);
      *side.inner_claim = *side.outer_claim = 1;
      // A fixed entity goes on the boundary list too, with both sides claimed. For a physical
      // region boundary_sides then moves it to the fixed list.
      vmesh_add_item_to_head(vmesh_region_boundary_list(r, kw.kind), e);
    });
  }

  char* named_base(const KindWords& kw, int k) {
    // An extrusion takes one base, so a second base word is refused as misplaced.
    if (s.base_named) VMESH_INPUT_FAIL(kw.misplaced, nullptr);
    vmesh_set_pending_text(kw.missing_base);
    const int id = vmesh_get_next_int("");
    vmesh_set_pending_text(nullptr);
    void* e = existing(kw, id);
    s.base_named = true;
    // The base is recorded only when EXTRUDE took effect; otherwise its id is still read and must
    // exist, but nothing is stored.
    if (r->extrude == 1) r->base_kind = kw.kind, r->base = e, r->base_given = 1;
    (void)k;
    return next();
  }

  char* entity_clause(int k) {
    if (k == RK_VERTEX || k == RK_CURVE) {
      if (previous != RK_FIXED) VMESH_INPUT_FAIL(k == RK_VERTEX ? 3324 : 3325, nullptr);
      // Clearing the marks lets FIXED VERTEX come again later in the statement.
      s.seen[k] = s.seen[RK_FIXED] = 0;
      return k == RK_VERTEX ? ids(3064, [&](int id) { fix_vertex(id); }) : ids(3065, [&](int id) { fix_curve(id); });
    }
    const KindWords& kw = kKinds[k - RK_SURFACE];
    // The context covers one entity word: after BOUNDARY SURFACE 1 2 the previous word is SURFACE,
    // so a patch needs BOUNDARY PATCH 3. That is why the marks of both words are cleared for
    // reuse.
    if (previous == RK_BOUNDARY || previous == RK_FIXED) {
      const bool boundary = previous == RK_BOUNDARY;
      s.seen[k] = s.seen[previous] = 0;
      return boundary ? boundary_list(kw) : fixed_list(kw);
    }
    if (previous == RK_EXTRUDE) return named_base(kw, k);
    VMESH_INPUT_FAIL(kw.misplaced, nullptr);
  }

  void fix_vertex(int id) {
    vmesh_vertex_rec* v = vmesh_input_existing_vertex(id);
    if (v->is_virtual != 0) return warn(8392, id, r->id);
    // The region owns the physical parent, not the vertex as named, so two vertices with the same
    // parent give one list entry. The message below still shows the id that was typed.
    vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v);
    if (p->region == nullptr) {
      p->region = r;
      vmesh_add_item_to_head(&r->fixed_vertices, p);
    } else if (p->region != r) {
      VMESH_INPUT_FAIL(3445, "%d %d", id, p->region->id);
    }
  }

  void fix_curve(int id) {
    vmesh_curve_rec* c = vmesh_input_existing_curve(id);
    if (c->is_virtual != 0) return warn(8393, id, r->id);
    // Listing happens only when ownership is taken, so repeating a curve in the same region
    // changes nothing.
    if (c->region == nullptr) {
      c->region = r;
      vmesh_add_item_to_head(&r->fixed_curves, c);
    } else if (c->region != r) {
      VMESH_INPUT_FAIL(3451, "%d %d", id, c->region->id);
    }
  }

  // SIZE or SZ: DEF, UNI or a scaled value, then an optional "* multiplier".
  char* size_clause(bool iso) {
    vmesh_set_pending_end(iso ? 4011 : 3103);
    char* w = vmesh_get_next_token("");
    const int k = lookup(w);
    bool& def = iso ? s.sz_def : s.size_def;
    bool& uni = iso ? s.sz_uni : s.size_uni;
    // DEF and UNI leave just a flag, since sizes looks up the effective sizes at the end of the
    // statement. A number is scaled at once: 2 with a size factor of 0.5 is stored as 1.
    if (k == RK_DEF) {
      def = true;
    } else if (k == RK_UNI) {
      uni = true;
    } else if (k != RK_COUNT_OF) {
      VMESH_INPUT_FAIL(3033, "%s", w);
    } else {
      const double value = vmesh_get_fpn_from_token(w);
      if (value < 0.0) VMESH_INPUT_FAIL(iso ? 4012 : 3141, nullptr);
      (iso ? s.iso_size : s.size) = value * vmesh_settings.o.size_factor;
    }
    w = next();
    // The star counts only as a word of its own. Any other word belongs to the next clause and is
    // handed back unread.
    if (w == nullptr || w[0] != '*' || w[1] != '\0') return w;
    const double m = vmesh_read_fpn(iso ? 4010 : 3105);
    if (m < 0.0) VMESH_INPUT_FAIL(iso ? 4013 : 3142, nullptr);
    (iso ? s.sz_multiplier : s.size_multiplier) = m;
    return next();
  }

  void direction(double* d, int which) {
    for (int c = 0; c < 3; ++c) d[c] = vmesh_read_fpn(3096 + c);
    // The direction is stored with unit length: 3 0 4 has length 5 and becomes 0.6 0 0.8. Very
    // short vectors are refused before the division, and the right-angle test in
    // hole_and_directions relies on the unit length.
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length < 1e-5) VMESH_INPUT_FAIL(3586, "%d", which);
    for (int c = 0; c < 3; ++c) d[c] /= length;
  }

  int yes_no(int missing) { return vmesh_read_yes_no(missing, kKeywords, RK_COUNT_OF, RK_YES, RK_NO); }

  void require_extrude(int misplaced) {
    if (previous != RK_EXTRUDE) VMESH_INPUT_FAIL(misplaced, nullptr);
  }

  void lcs() {
    for (int c = 0; c < 3; ++c) r->lcs_curves[c] = vmesh_input_existing_curve(vmesh_read_int(3087 + c));
    // The three curves must differ pairwise.
    if (r->lcs_curves[0] == r->lcs_curves[1] || r->lcs_curves[0] == r->lcs_curves[2] ||
        r->lcs_curves[1] == r->lcs_curves[2])
      VMESH_INPUT_FAIL(3575, nullptr);
  }

  void value_clause(int k) {
    switch (k) {
      case RK_VIRTUAL: r->is_virtual = 1; break;
      case RK_BOUNDARY:
      case RK_FIXED: break;
      case RK_FACTOR:
        s.factor = vmesh_read_fpn(3106);
        if (s.factor < 0.0) VMESH_INPUT_FAIL(3143, nullptr);
        s.factor_given = true;
        break;
      case RK_PROPERTY:
        r->property = vmesh_read_int(3107);
        if (r->property < 0) VMESH_INPUT_FAIL(3145, nullptr);
        break;
      case RK_EXTRUDE: r->extrude = structured; break;
      case RK_HEXA: r->hexa = structured; break;
      case RK_EQUIDISTANT: r->equidistant = structured; break;
      case RK_WEAK:
        require_extrude(3931);
        r->weak = 1;
        break;
      case RK_SIMPLE:
        require_extrude(3975);
        r->simple = 1;
        break;
      case RK_OCTREE:
        require_extrude(3977);
        r->octree_mirror = yes_no(4164);
        r->octree_mirror_given = 1;
        break;
      case RK_HOLE: r->hole = 1; break;
      case RK_OUTPUT: r->output_nodes = r->output_elems = yes_no(3108); break;
      case RK_MAP:
        if (yes_no(3116) == 1) r->mapped = structured;
        break;
      case RK_ISO: r->iso = yes_no(3117); break;
      case RK_DIR1:
      case RK_DIR2: {
        const bool first = k == RK_DIR1;
        const int other = first ? RK_DIR2 : RK_DIR1;
        // A direction must follow ISO, SZ or the other direction, so DIR1 and DIR2 may come in
        // either order.
        if (previous != RK_ISO && previous != RK_SZ && previous != other) VMESH_INPUT_FAIL(first ? 3327 : 3328, nullptr);
        direction(first ? r->iso_dir1 : r->iso_dir2, first ? 1 : 2);
        break;
      }
      case RK_ELEMGROUP:
        for (int g = 0; g < 4; ++g) r->elem_groups[g] = vmesh_read_int(3124 + g);
        break;
      case RK_NODEPROP:
      case RK_ELEMPROP: {
        const bool node = k == RK_NODEPROP;
        vmesh_set_pending_end(node ? 3114 : 3115);
        char* text = vmesh_take_record_string(vmesh_get_next_string("", '\'', 1, 0));
        char*& field = node ? r->node_property : r->elem_property;
        // The region owns this text as an array, so an earlier one is freed before the pointer is
        // replaced; deleting null does nothing.
        delete[] field;
        field = text;
        break;
      }
      case RK_LCS: lcs(); break;
      default: VMESH_INPUT_FAIL(3033, "%s", kKeywords[k]);  // value words out of place
    }
  }

  // Refuses a value word straight after BOUNDARY or FIXED, which must be followed by an entity
  // kind. Once an entity list has been read, previous holds that kind and the rule no longer
  // applies.
  void position_rule(int k) {
    if (previous == RK_BOUNDARY && (k < RK_SURFACE || k > RK_SHELL)) VMESH_INPUT_FAIL(3329, nullptr);
    if (previous == RK_FIXED && (k < RK_VERTEX || k > RK_SHELL)) VMESH_INPUT_FAIL(3330, nullptr);
  }

  void clauses() {
    char* w = next();
    while (w != nullptr) {
      const int k = lookup(w);
      // These words have a meaning only inside another clause, which reads them itself, so meeting
      // one here means it is out of place.
      if (k == RK_COUNT_OF || k == RK_DEF || k == RK_UNI || k == RK_YES || k == RK_NO) VMESH_INPUT_FAIL(3033, "%s", w);
      vmesh_check_keyword_duplicity(k, s.seen, w);
      if (k >= RK_VERTEX && k <= RK_SHELL) {
        const bool base = previous == RK_EXTRUDE && k >= RK_SURFACE;
        w = entity_clause(k);
        // A base leaves EXTRUDE as the context, so WEAK, SIMPLE or OCTREE may still follow it.
        if (!base) previous = k;
        continue;
      }
      if (k == RK_SUBREGION) {
        s.seen[k] = 0;
        w = ids(3071, [&](int id) {
          vmesh_region_rec* sub = vmesh_get_region_by_id(id);
          if (sub == nullptr) VMESH_INPUT_FAIL(3226, "%d", id);
          // The list is kept at file level rather than in the statement, so clean_up can free it
          // if a later word fails.
          vmesh_add_item_to_head(&subregions, sub);
        });
        previous = k;
        continue;
      }
      if (k == RK_SIZE || k == RK_SZ) {
        if (k == RK_SZ && previous != RK_ISO && previous != RK_DIR1 && previous != RK_DIR2)
          VMESH_INPUT_FAIL(4014, nullptr);
        w = size_clause(k == RK_SZ);
        previous = k;
        continue;
      }
      value_clause(k);
      position_rule(k);
      // The extrusion's sub-keywords keep EXTRUDE as the context.
      if (k != RK_WEAK && k != RK_SIMPLE && k != RK_OCTREE) previous = k;
      w = next();
    }
    // The statement ended before BOUNDARY or FIXED was given its entities.
    if (previous == RK_BOUNDARY) VMESH_INPUT_FAIL(3331, nullptr);
    if (previous == RK_FIXED) VMESH_INPUT_FAIL(3332, nullptr);
  }
};

}  // namespace

// Returns the address of the list head so that callers can insert and remove. A kind that is
// neither surface nor patch is taken as shell.
vmesh_list_rec** vmesh_region_boundary_list(vmesh_region_rec* r, int kind) {
  if (kind == VMESH_SURFACE) return &r->boundary_surfaces;
  return kind == VMESH_PATCH ? &r->boundary_patches : &r->boundary_shells;
}

vmesh_list_rec** vmesh_region_fixed_list(vmesh_region_rec* r, int kind) {
  if (kind == VMESH_SURFACE) return &r->fixed_surfaces;
  return kind == VMESH_PATCH ? &r->fixed_patches : &r->fixed_shells;
}

// The claim, region and bounds_region members point into the entity, so writing through them
// changes the entity itself, while is_virtual, hole and id are copies. One generic lambda serves
// the three record types because their fields share names.
bool vmesh_region_side_of(int kind, void* e, vmesh_region_side* side) {
  auto fill = [&](auto* x) {
    *side = {&x->inner_claim, &x->outer_claim, &x->inner_region, &x->outer_region, x->is_virtual, x->hole,
             &x->bounds_region, x->id};
    return true;
  };
  if (kind == VMESH_SURFACE) return fill(static_cast<vmesh_surface_rec*>(e));
  if (kind == VMESH_PATCH) return fill(static_cast<vmesh_patch_rec*>(e));
  if (kind == VMESH_SHELL) return fill(static_cast<vmesh_shell_rec*>(e));
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_region_side_of", nullptr);
}

vmesh_region_rec* vmesh_input_region() {
  vmesh_register_clean_up(clean_up);
  const int id = vmesh_read_int(3043);
  if (id <= 0) VMESH_INPUT_FAIL(3137, nullptr);
  if (vmesh_get_region_by_id(id) != nullptr) VMESH_INPUT_FAIL(3211, "%d", id);
  vmesh_region_rec* r = vmesh_create_region(id);
  // Set before any clause is read, so that a failure from here on lets clean_up discard the
  // half-built region.
  building = r;
  vmesh_region_statement s;
  s.start_line = vmesh_get_input_line();
  RegionReader reader{r, s};
  reader.clauses();
  s.subregions = subregions;
  vmesh_complete_region(r, s);
  // The list is only needed until completion. Clearing building afterwards keeps clean_up away
  // from the finished region.
  subregions = vmesh_destroy_list(subregions);
  building = nullptr;
  return r;
}
