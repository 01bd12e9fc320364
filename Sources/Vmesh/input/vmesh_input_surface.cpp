// The SURFACE statement: its id and clauses, read into the statement's requests; the
// completion builds the surface from them.
#include <cstdlib>
#include <string>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_surface.h"

namespace {

// Reads one SURFACE statement token by token and hands the collected requests to
// vmesh_complete_surface. SurfaceReader runs the loop: clause() turns a keyword into fields of the
// statement and returns the token that follows, which is the next keyword. Clauses affect one
// another through seen, indexed by the SK_ constants, and through previous, for words that have a
// meaning only after another word. A half read statement stays reachable through in_reading, so
// that clean_up can release it. The table must keep the order of the SK_ enum, because its indexes
// are compared with those constants.
constexpr const char* kKeywords[SK_COUNT_OF] = {
    "VIRTUAL", "ORDER", "DEGREE", "SPANS", "KNOTS_U", "KNOTS_V", "MULTIPLICITY_U", "MULTIPLICITY_V",
    "KNOTVECTOR_U", "KNOTVECTOR_V", "REPARAM_U", "REPARAM_V", "KEEP_PARAM", "FIXED", "SURFACE", "PATCH", "SHELL",
    "CURVE", "VERTEX", "SIZE", "RATE", "FACTOR", "ATTRACT", "PROPERTY", "HIDDEN", "HOLE", "OUTPUT", "ELEM", "NODE",
    "BASSOC", "POLYSIZE", "QUAD", "MAP", "DIAGONAL", "SUR", "DEF", "UNI", "ALL", "YES", "NO", "POSITIVE",
    "NEGATIVE", "POINT", "NONE", "FIT", "ITER", "LIMIT", "DIR", "X", "Y", "Z", "XY", "YZ", "XZ", "XYZ", "F", "T",
    "N", "EQUIDISTANT", "DUPLICATE", "COINCIDE", "SLAVE", "MASTER", "NOSLAVE", "NOMASTER", "MIRROR", "WEAK",
    "SIMPLE", "OCTREE", "SMOOTH", "ELEMGROUP", "NODEPROP", "ELEMPROP", "LCS", "SHIFT"};
constexpr int kMaxPolySizes = 257;

// Points at a local variable of vmesh_input_surface, so it has to be null again before that
// function returns.
vmesh_surface_statement* in_reading = nullptr;

// Registered before the statement exists, so it must cope with a null in_reading. Clearing the
// pointer afterwards keeps a second run from releasing the same statement twice.
void clean_up() {
  if (in_reading != nullptr) vmesh_release_surface_statement(*in_reading);
  in_reading = nullptr;
  zelto_close_file(nullptr);
}

int lookup(char* word) { return vmesh_get_keyword_index(word, kKeywords, SK_COUNT_OF); }
// A word outside the table counts as a value; whether it is really a number is left to the
// conversion that follows. Value lists therefore end at the first keyword.
bool is_value(char* word) { return lookup(word) == SK_COUNT_OF; }

vmesh_curve_rec* existing_curve(int id) { return vmesh_input_existing_curve(id); }
vmesh_surface_rec* existing_surface(int id) { return vmesh_input_existing_surface(id); }

int yes_no(int missing) { return vmesh_read_yes_no(missing, kKeywords, SK_COUNT_OF, SK_YES, SK_NO); }

// Works directly on the caller's statement. The member previous is the clause context, -1 before
// the first clause, and attraction carries the ATTRACT value over to the ALL, VERTEX or CURVE that
// follows it.
struct SurfaceReader {
  vmesh_surface_statement& s;
  int previous = -1;
  double attraction = 0.0;

  char* next() { return vmesh_get_next_token(nullptr); }

  // Reads an optional "* m" after a value. Without the star, m keeps the caller's value and the
  // token already fetched is returned, so nothing is lost: in "SIZE DEF RATE" the word RATE comes
  // back, in "SIZE DEF * 0.5 RATE" m becomes 0.5 first.
  char* multiplier(double& m, int missing, int negative) {
    char* w = next();
    if (w == nullptr || std::string(w) != "*") return w;
    m = vmesh_read_fpn(missing);
    if (m < 0.0) VMESH_INPUT_FAIL(negative, nullptr);
    return next();
  }

  // Integer ids up to the next keyword; at least one.
  template <class F>
  char* id_list(int missing, F each) {
    // The keyword that ends the list has already been fetched when the loop stops, so it is
    // returned for the clause loop to handle. The callback sees the ids in the order of the
    // statement.
    char* w = next();
    int n = 0;
    while (w != nullptr && is_value(w)) {
      each(vmesh_get_int_from_token(w));
      ++n;
      w = next();
    }
    if (n == 0) VMESH_INPUT_FAIL(missing, nullptr);
    return w;
  }

  // Takes values up to the next keyword without a count. The length can be judged only once the
  // degree is settled, which direction_knots does in the completion.
  char* knot_vector(std::vector<double>& U, int missing) {
    char* w = next();
    while (w != nullptr && is_value(w)) {
      U.push_back(vmesh_get_fpn_from_token(w));
      w = next();
    }
    if (U.empty()) VMESH_INPUT_FAIL(missing, nullptr);
    return w;
  }

  // Collects edge sizes with repeats: "4 * 3 2" gives 4, 4, 4, 2 before the size factor. DEF and
  // UNI are keywords that serve as values here; another keyword ends the list.
  char* polysize() {
    char* w = next();
    bool after_value = false, after_repeat = false;
    // The limit is tested before each append, so a large repeat count stops at the limit instead
    // of filling memory first.
    auto push = [&](double v) {
      if (static_cast<int>(s.poly_sizes.size()) >= kMaxPolySizes) VMESH_INPUT_FAIL(3157, nullptr);
      s.poly_sizes.push_back(v);
    };
    while (w != nullptr) {
      const int k = lookup(w);
      // The star is no keyword, so lookup() would class it as a value; it has to be caught before
      // the number branch.
      if (std::string(w) == "*") {
        // A repeat needs a value directly before it: a leading star and a chain such as "4 * 3 *
        // 2" are both refused.
        if (!after_value || after_repeat) VMESH_INPUT_FAIL(3156, nullptr);
        const int n = vmesh_read_int(3120);
        if (n < 1) VMESH_INPUT_FAIL(3147, nullptr);
        // Starts at 1 because the value itself is already in the list; "* 1" adds nothing.
        for (int i = 1; i < n; ++i) push(s.poly_sizes.back());
        after_repeat = true;
      } else if (k != SK_COUNT_OF && k != SK_DEF && k != SK_UNI) {
        if (s.poly_sizes.empty()) VMESH_INPUT_FAIL(3118, nullptr);
        return w;
      } else {
        // The default and uniform sizes are taken as they stand, while a written number is scaled
        // by the size factor. The flags let mesh_size warn when one of those sizes is zero.
        if (k == SK_DEF) push(vmesh_settings.eff_default_size), s.poly_def = true;
        else if (k == SK_UNI) push(vmesh_settings.eff_uniform_size), s.poly_uni = true;
        else push(vmesh_get_fpn_from_token(w) * vmesh_settings.o.size_factor);
        after_value = true;
        after_repeat = false;
      }
      w = next();
    }
    return nullptr;
  }

  // Accepts YES or NO, optionally after ELEM or NODE, and sets both output flags from the one
  // answer.
  char* output() {
    vmesh_set_pending_end(3108);
    char* w = vmesh_get_next_token("");
    int k = lookup(w);
    int which = -1;
    if (k == SK_ELEM || k == SK_NODE) {
      which = k;
      w = vmesh_get_next_token("");
      k = lookup(w);
    }
    if (k != SK_YES && k != SK_NO) VMESH_INPUT_FAIL(3033, "%s", w);
    const int yes = k == SK_YES ? 1 : 0;
    // ELEM speaks of elements and leaves nodes on; NODE speaks of nodes and leaves elements off.
    // So ELEM NO gives nodes 1, elements 0; NODE YES gives the same; a plain YES gives 1 and 1.
    s.output_nodes = which == SK_ELEM ? 1 : yes;
    s.output_elems = which == SK_NODE ? 0 : yes;
    // Makes the answer word the context, which clauses() recognises by previous having changed and
    // then leaves alone.
    if (which >= 0) previous = k;
    return next();
  }

  // Encodes the choice as 1, -1 or 2, where 2 means that the point read here decides. NONE stores
  // nothing, so the initial 0 stands.
  char* diagonal() {
    vmesh_set_pending_end(3884);
    char* w = vmesh_get_next_token("");
    const int k = lookup(w);
    if (k == SK_POSITIVE) s.diagonal = 1;
    else if (k == SK_NEGATIVE) s.diagonal = -1;
    else if (k == SK_POINT) {
      s.diagonal_point[0] = vmesh_read_fpn(3090);
      s.diagonal_point[1] = vmesh_read_fpn(3091);
      s.diagonal_point[2] = vmesh_read_fpn(3092);
      s.diagonal = 2;
    } else if (k != SK_NONE) {
      VMESH_INPUT_FAIL(3033, "%s", w);
    }
    return next();
  }

  // Every branch must consume exactly its own arguments and return the token after them, or the
  // loop in clauses() would take an argument for a keyword. The parameter word serves the message
  // for a keyword that cannot start a clause.
  char* clause(int k, const char* word) {
    switch (k) {
      case SK_VIRTUAL: s.is_virtual = 1; return next();
      case SK_ORDER: case SK_DEGREE: {
        // ORDER and DEGREE fill the same field, so whichever comes second is refused.
        if (s.seen[k == SK_ORDER ? SK_DEGREE : SK_ORDER] != 0) VMESH_INPUT_FAIL(4119, nullptr);
        const bool order = k == SK_ORDER;
        // Two separate declarators are evaluated from left to right, so the u value is read before
        // the v value.
        const int a = vmesh_read_int(order ? 3100 : 4049), b = vmesh_read_int(order ? 3101 : 4050);
        const int values[2] = {a, b};
        for (int d = 0; d < 2; ++d) {
          const int v = values[d];
          if (order && v != 0 && (v < 2 || v > 16)) VMESH_INPUT_FAIL(d == 0 ? 3152 : 3153, nullptr);
          if (!order && (v < 0 || v > 15)) VMESH_INPUT_FAIL(d == 0 ? 4070 : 4071, nullptr);
          // The statement keeps degrees: order 4 becomes degree 3, and orders 2 to 16 become 1 to
          // 15. Zero stays zero in both forms and is later replaced by the degree of the boundary
          // curves.
          s.degree[d] = order ? (v == 0 ? 0 : v - 1) : v;
        }
        return next();
      }
      case SK_SPANS: {
        // These tests see only clauses that came earlier. The opposite orders are caught by the
        // KNOTVECTOR clauses and, for FIXED, by statement_checks.
        if (s.seen[SK_FIXED] != 0) VMESH_INPUT_FAIL(4121, nullptr);
        if (s.seen[SK_KNOTVECTOR_U] != 0) VMESH_INPUT_FAIL(4122, nullptr);
        if (s.seen[SK_KNOTVECTOR_V] != 0) VMESH_INPUT_FAIL(4123, nullptr);
        s.spans[0] = vmesh_read_int(4153);
        s.spans[1] = vmesh_read_int(4154);
        if (s.spans[0] < 1) VMESH_INPUT_FAIL(4064, nullptr);
        if (s.spans[1] < 1) VMESH_INPUT_FAIL(4065, nullptr);
        return next();
      }
      case SK_KNOTS_U: case SK_KNOTS_V: {
        const int d = k == SK_KNOTS_U ? 0 : 1;
        // The span count tells how many values to read, so SPANS has to come first: 3 spans take 4
        // knots.
        if (s.seen[SK_SPANS] == 0) VMESH_INPUT_FAIL(d == 0 ? 4124 : 4125, nullptr);
        s.knots[d].assign(static_cast<std::size_t>(s.spans[d] + 1), 0.0);
        for (int i = 0; i <= s.spans[d]; ++i)
          s.knots[d][i] = vmesh_read_fpn(i == 0 ? (d == 0 ? 4052 : 4053) : (d == 0 ? 4073 : 4074));
        return next();
      }
      case SK_MULTIPLICITY_U: case SK_MULTIPLICITY_V: {
        const int d = k == SK_MULTIPLICITY_U ? 0 : 1;
        if (s.seen[SK_SPANS] == 0) VMESH_INPUT_FAIL(d == 0 ? 4126 : 4127, nullptr);
        // One multiplicity per distinct knot, ends included. The range is not judged here but in
        // direction_knots, where the degree is known.
        s.multiplicities[d].assign(static_cast<std::size_t>(s.spans[d] + 1), 0);
        for (int i = 0; i <= s.spans[d]; ++i)
          s.multiplicities[d][i] =
              static_cast<int16_t>(vmesh_read_int(i == 0 ? (d == 0 ? 4055 : 4056) : (d == 0 ? 4076 : 4077)));
        return next();
      }
      case SK_KNOTVECTOR_U: case SK_KNOTVECTOR_V: {
        const int d = k == SK_KNOTVECTOR_U ? 0 : 1;
        if (s.seen[SK_SPANS] != 0) VMESH_INPUT_FAIL(d == 0 ? 4122 : 4123, nullptr);
        return knot_vector(s.knot_vector[d], d == 0 ? 4156 : 4157);
      }
      case SK_REPARAM_U: case SK_REPARAM_V: {
        const int d = k == SK_REPARAM_U ? 0 : 1;
        // Only stored here; an interval of almost no length is refused by statement_checks.
        s.reparam[d] = true;
        s.range[d][0] = vmesh_read_fpn(d == 0 ? 4058 : 4059);
        s.range[d][1] = vmesh_read_fpn(d == 0 ? 4061 : 4062);
        return next();
      }
      case SK_KEEP_PARAM: s.keep[0] = s.keep[1] = true; return next();
      case SK_FIXED: s.fixed = 1; return next();
      case SK_COINCIDE: return next();  // the list follows its kind word
      case SK_SURFACE:
        // The word serves both FIXED and COINCIDE, so its count is cleared to let it appear again
        // in the other role. The context decides which role it has.
        s.seen[SK_SURFACE] = 0;
        if (previous == SK_FIXED) {
          s.parent = existing_surface(vmesh_read_int(3050));
          return next();
        }
        if (previous == SK_COINCIDE) {
          s.seen[SK_COINCIDE] = 0;
          return id_list(3061, [&](int id) { vmesh_add_item_to_head(&s.coinciding[0], existing_surface(id)); });
        }
        VMESH_INPUT_FAIL(3268, nullptr);
      case SK_PATCH: case SK_SHELL: {
        const bool patch = k == SK_PATCH;
        if (previous != SK_COINCIDE) VMESH_INPUT_FAIL(patch ? 3271 : 3272, nullptr);
        // Clearing the count allows another COINCIDE clause, for instance one for patches followed
        // by one for shells.
        s.seen[SK_COINCIDE] = 0;
        const int kind = patch ? VMESH_PATCH : VMESH_SHELL;
        return id_list(patch ? 3062 : 3063, [&](int id) {
          void* e = vmesh_get_entity_by_id(kind, id);
          if (e == nullptr) VMESH_INPUT_FAIL(patch ? 3221 : 3222, "%d", id);
          vmesh_add_item_to_head(&s.coinciding[patch ? 1 : 2], e);
        });
      }
      case SK_CURVE:
        s.seen[SK_CURVE] = 0;
        if (previous == SK_ATTRACT) {
          // Several attraction sets may be given, each with its own ATTRACT value, so the counts
          // are cleared and every set is appended with the value read last.
          s.seen[SK_ATTRACT] = 0;
          vmesh_surface_statement::attraction_set set{static_cast<float>(attraction), 1, {}};
          char* w = id_list(3086, [&](int id) { set.items.push_back(existing_curve(id)); });
          s.attractions.push_back(set);
          return w;
        }
        // The count of CURVE is cleared above for the attraction sets, so a second list of
        // boundary curves needs this flag of its own to be noticed.
        if (s.curves_given) VMESH_INPUT_FAIL(4169, nullptr);
        // The order matters to the completion: indexes 0 and 2 are the sides along u, 1 and 3 the
        // sides along v.
        for (int i = 0; i < 4; ++i) s.curves[i] = existing_curve(vmesh_read_int(3080 + i));
        s.curves_given = true;
        return next();
      case SK_VERTEX: {
        if (previous != SK_ATTRACT) VMESH_INPUT_FAIL(3266, nullptr);
        s.seen[SK_ATTRACT] = s.seen[SK_VERTEX] = 0;
        vmesh_surface_statement::attraction_set set{static_cast<float>(attraction), 0, {}};
        char* w = id_list(3085, [&](int id) {
          set.items.push_back(vmesh_input_existing_vertex(id));
        });
        s.attractions.push_back(set);
        return w;
      }
      case SK_ALL:
        if (previous != SK_ATTRACT) VMESH_INPUT_FAIL(3267, nullptr);
        s.seen[SK_ATTRACT] = 0;
        s.attraction = attraction;
        return next();
      case SK_LCS: {
        s.lcs[0] = existing_curve(vmesh_read_int(3087));
        s.lcs[1] = existing_curve(vmesh_read_int(3088));
        if (s.lcs[0] == s.lcs[1]) VMESH_INPUT_FAIL(3575, nullptr);
        return next();
      }
      case SK_DUPLICATE: s.duplicate = existing_surface(vmesh_read_int(3052)); return next();
      case SK_MIRROR: {
        const int id = vmesh_read_int(3056);
        // Id 0 asks for no mirror and is not looked up.
        s.mirror = id == 0 ? nullptr : existing_surface(id);
        return next();
      }
      case SK_WEAK: case SK_SIMPLE: case SK_OCTREE: case SK_SMOOTH: {
        constexpr int kOutside[4] = {3895, 3966, 3967, 4170};
        // The table is indexed by the distance from SK_WEAK, so WEAK, SIMPLE, OCTREE and SMOOTH
        // must stay adjacent and in this order in the enum.
        if (previous != SK_MIRROR) VMESH_INPUT_FAIL(kOutside[k - SK_WEAK], nullptr);
        if (k == SK_WEAK) s.mirror_weak = 1;
        if (k == SK_SIMPLE) s.mirror_simple = 1;
        if (k == SK_OCTREE) s.mirror_octree = yes_no(4164), s.mirror_octree_given = 1;
        if (k == SK_SMOOTH) s.mirror_smooth = yes_no(4165);
        return next();
      }
      case SK_SLAVE: s.slave = 1; return next();
      case SK_MASTER: s.master = 1; return next();
      case SK_NOSLAVE: s.noslave = 1; return next();
      case SK_NOMASTER: s.nomaster = 1; return next();
      case SK_SIZE: {
        vmesh_set_pending_end(3103);
        char* w = vmesh_get_next_token("");
        const int v = lookup(w);
        s.size_given = true;
        if (v == SK_SUR || v == SK_DEF || v == SK_UNI) {
          // Only the source is noted; mesh_size turns DEF and UNI into numbers, and
          // settle_requests demands a parent surface for SUR.
          s.size_source = v;
        } else if (v != SK_COUNT_OF) {
          VMESH_INPUT_FAIL(3033, "%s", w);
        } else {
          const double size = vmesh_get_fpn_from_token(w);
          if (size < 0.0) VMESH_INPUT_FAIL(3141, nullptr);
          s.size = size * vmesh_settings.o.size_factor;
        }
        // The multiplier is kept apart from the size because a size named by keyword is not known
        // yet.
        return multiplier(s.size_multiplier, 3105, 3142);
      }
      case SK_RATE: {
        vmesh_set_pending_end(3104);
        char* w = vmesh_get_next_token("");
        const int v = lookup(w);
        if (v == SK_DEF) {
          s.rate = vmesh_settings.eff_curvature_rate;
        } else if (v != SK_COUNT_OF) {
          VMESH_INPUT_FAIL(3033, "%s", w);
        } else {
          s.rate = vmesh_get_fpn_from_token(w);
          if (s.rate < 0.0) VMESH_INPUT_FAIL(3144, nullptr);
          s.rate *= vmesh_settings.o.rate_factor;
        }
        double m = 1.0;
        char* after = multiplier(m, 3876, 3878);
        // Unlike the size, the rate is final here, so the multiplier is applied at once; m stays 1
        // when no star follows.
        s.rate *= m;
        return after;
      }
      case SK_FACTOR:
        s.factor = vmesh_read_fpn(3106);
        if (s.factor < 0.0) VMESH_INPUT_FAIL(3143, nullptr);
        return next();
      case SK_ATTRACT:
        attraction = vmesh_read_fpn(3119);
        if (attraction <= -1.0 || attraction > 10.0) VMESH_INPUT_FAIL(3155, nullptr);
        // Stored as a factor above zero: the accepted range above -1 and up to 10 becomes above 0
        // and up to 11, so -0.5 is kept as 0.5.
        attraction += 1.0;
        return next();
      case SK_PROPERTY:
        s.property = vmesh_read_int(3107);
        if (s.property < 0) VMESH_INPUT_FAIL(3145, nullptr);
        return next();
      case SK_HIDDEN:
        // Without the smoothing option the request is dropped silently, but the clause is still
        // accepted.
        if (vmesh_settings.o.smoothing != 0) s.hidden = 1;
        return next();
      case SK_HOLE: s.hole = 1; return next();
      case SK_OUTPUT: return output();
      case SK_BASSOC: s.output_bassoc = yes_no(3112); return next();
      case SK_POLYSIZE: return polysize();
      case SK_QUAD: s.quad = vmesh_settings.o.quad_hexa; return next();
      case SK_MAP:
        // The answer is read whatever the option says, since it has to be consumed; with quad_hexa
        // at 0 a YES still leaves the surface unmapped.
        if (yes_no(3116) != 0) s.mapped = vmesh_settings.o.quad_hexa;
        return next();
      case SK_DIAGONAL: return diagonal();
      case SK_EQUIDISTANT: s.equidistant = vmesh_settings.o.quad_hexa; return next();
      case SK_ELEMGROUP:
        s.elem_group[0] = vmesh_read_int(3122);
        s.elem_group[1] = vmesh_read_int(3123);
        return next();
      case SK_NODEPROP: case SK_ELEMPROP: {
        vmesh_set_pending_end(k == SK_NODEPROP ? 3114 : 3115);
        char*& field = k == SK_NODEPROP ? s.node_property : s.elem_property;
        // The string comes from the C allocator, so an earlier value is released with free, never
        // delete.
        std::free(field);
        field = vmesh_get_next_string("", '\'', 1, 0);
        return next();
      }
      case SK_SHIFT:
        s.shift[0] = vmesh_read_fpn_text("Shift x missing");
        s.shift[1] = vmesh_read_fpn_text("Shift y missing");
        s.shift[2] = vmesh_read_fpn_text("Shift z missing");
        s.shift_given = true;
        return next();
      case SK_FIT: case SK_ITER: case SK_LIMIT:
        // The offset from SK_FIT tells the shared reader which clause it has, 0 for FIT, 1 for
        // ITER and 2 for LIMIT, so these three must stay adjacent in the enum.
        vmesh_read_fitting_clause(k - SK_FIT, kKeywords, SK_COUNT_OF, SK_YES, SK_NO);
        return next();
      case SK_DIR: return next();
      case SK_X: case SK_Y: case SK_Z: case SK_XY: case SK_YZ: case SK_XZ: case SK_XYZ: case SK_F:
        if (previous != SK_DIR) vmesh_raise_direction_error(kKeywords[k]);
        return next();
      case SK_T: case SK_N:
        if (previous != SK_DIR) vmesh_raise_direction_error(kKeywords[k]);
        vmesh_read_direction_components();
        return next();
      default:  // the sub-keywords
        VMESH_INPUT_FAIL(3033, "%s", word);
    }
  }

  void clauses() {
    char* w = next();
    while (w != nullptr) {
      const std::string word = w;
      const int k = vmesh_read_clause_keyword(w, kKeywords, SK_COUNT_OF, s.seen);
      // Kept because clause() may change previous, and the checks below need the context the
      // clause started in.
      const int before = previous;
      w = clause(k, word.c_str());
      // The context rules judge the clause once it has run.
      if (before == SK_FIXED && k != SK_SURFACE) VMESH_INPUT_FAIL(3274, nullptr);
      if (before == SK_COINCIDE && k != SK_SURFACE && k != SK_PATCH && k != SK_SHELL)
        VMESH_INPUT_FAIL(3275, nullptr);
      if (before == SK_ATTRACT && k != SK_ALL && k != SK_VERTEX && k != SK_CURVE) VMESH_INPUT_FAIL(3276, nullptr);
      const bool mirror_option = k == SK_WEAK || k == SK_SIMPLE || k == SK_OCTREE || k == SK_SMOOTH;
      // An option leaves the context at MIRROR, so that options can be chained, as in "MIRROR 5
      // WEAK SMOOTH YES".
      if (mirror_option) previous = SK_MIRROR;
      else if (previous == before) previous = k;  // a two-word OUTPUT set the context itself
    }
    // Lets statement_checks refuse a statement that ends on FIXED, COINCIDE or ATTRACT with
    // nothing after it.
    s.context = previous;
  }
};

}  // namespace

// Serves both the failed and the finished statement. A record still attached is unfinished and is
// discarded; vmesh_complete_surface detaches a finished one first, so it survives.
void vmesh_release_surface_statement(vmesh_surface_statement& s) {
  if (s.record != nullptr) vmesh_input_discard_surface(s.record);
  s.record = nullptr;
  for (vmesh_list_rec*& list : s.coinciding) list = vmesh_destroy_list(list);
  std::free(s.node_property);
  std::free(s.elem_property);
  // Nulling what was freed makes a repeated call harmless.
  s.node_property = s.elem_property = nullptr;
}

vmesh_surface_rec* vmesh_input_surface() {
  vmesh_register_clean_up(clean_up);
  vmesh_surface_statement s;
  // A new surface's own defaults stand until a clause replaces them.
  s.rate = vmesh_model.default_rate;
  s.output_bassoc = vmesh_model.default_bassoc;
  s.start_line = vmesh_get_input_line();
  s.id = vmesh_read_int(3040);
  if (s.id < 1) VMESH_INPUT_FAIL(3134, nullptr);
  if (vmesh_get_surface_by_id(s.id) != nullptr) VMESH_INPUT_FAIL(3208, "%d", s.id);
  // Set up before the clauses, which are the first to allocate lists and strings, so that a
  // failure in them can still release what was gathered.
  const vmesh_statement_in_reading<vmesh_surface_statement> reading(in_reading, s, vmesh_release_surface_statement);
  SurfaceReader reader{s};
  reader.clauses();
  vmesh_surface_rec* surface = vmesh_complete_surface(s);
  vmesh_release_surface_statement(s);
  // The statement is about to go out of scope, and clean_up must not find it afterwards.
  in_reading = nullptr;
  return surface;
}
