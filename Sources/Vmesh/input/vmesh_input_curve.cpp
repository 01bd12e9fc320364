// The CURVE statement: its id and clauses, read into the new curve and the statement's
// requests; completion follows.
#include <cmath>
#include <cstdlib>
#include <string>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_private.h"

namespace {

constexpr const char* kKeywords[CK_COUNT_OF] = {
    "VIRTUAL", "ORDER", "DEGREE", "SPANS", "KNOTS", "MULTIPLICITY", "KNOTVECTOR", "REPARAM", "KEEP_PARAM",
    "FIXED", "CURVE", "SURFACE", "VERTEX", "SIZE", "RATE", "DENSITY", "NOSPLIT", "FACTOR", "PROPERTY", "HIDDEN",
    "SWAP", "SMEAR", "ANGLE", "OUTPUT", "ELEM", "NODE", "BASSOC", "COUNT", "POLYSIZE", "CUR", "SUR", "DEF", "UNI",
    "YES", "NO", "FIT", "ITER", "LIMIT", "DIR", "X", "Y", "Z", "XY", "YZ", "XZ", "XYZ", "F", "T", "N",
    "TRANSITION", "EQUIDISTANT", "DUPLICATE", "COINCIDE", "SLAVE", "MASTER", "NOSLAVE", "NOMASTER", "MIRROR",
    "WEAK", "SIMPLE", "OCTREE", "ELEMGROUP", "NODEPROP", "ELEMPROP", "SHIFT"};
constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxPolySizes = 16;

// The curve being read and the statement's coinciding curves, for the error clean-up.
vmesh_curve_rec* building = nullptr;
vmesh_curve_statement* statement_in_reading = nullptr;

void release_statement(vmesh_curve_statement& s) { s.coinciding = vmesh_destroy_list(s.coinciding); }

void clean_up() {
  if (building != nullptr) vmesh_input_discard_curve(building);
  building = nullptr;
  if (statement_in_reading != nullptr) release_statement(*statement_in_reading);
  statement_in_reading = nullptr;
  zelto_close_file(nullptr);
}

int lookup(char* word) { return vmesh_get_keyword_index(word, kKeywords, CK_COUNT_OF); }

bool is_number_word(char* word) { return lookup(word) == CK_COUNT_OF; }

vmesh_curve_rec* existing_curve(int id) { return vmesh_input_existing_curve(id); }

int yes_no(int missing) { return vmesh_read_yes_no(missing, kKeywords, CK_COUNT_OF, CK_YES, CK_NO); }

struct Reader {
  vmesh_curve_rec* c;
  vmesh_curve_statement& s;
  int previous = -1;

  // "*" and a non-negative factor after a value, else the word that ends the clause.
  char* multiplier(double& factor, int missing, int negative) {
    char* w = vmesh_get_next_token(nullptr);
    if (w == nullptr || std::string(w) != "*") return w;
    factor = vmesh_read_fpn(missing);
    if (factor < 0.0) VMESH_INPUT_FAIL(negative, nullptr);
    return vmesh_get_next_token(nullptr);
  }

  char* next() { return vmesh_get_next_token(nullptr); }

  char* size() {
    vmesh_set_pending_end(3103);
    char* w = vmesh_get_next_token("");
    const int k = lookup(w);
    s.size_given = true;
    if (k == CK_CUR) s.size_cur = 1;
    else if (k == CK_SUR) s.size_sur = 1;
    else if (k == CK_DEF) s.size_def = 1;
    else if (k == CK_UNI) s.size_uni = 1;
    else if (k != CK_COUNT_OF) VMESH_INPUT_FAIL(3033, "%s", w);
    else {
      const double v = vmesh_get_fpn_from_token(w);
      if (v < 0.0) VMESH_INPUT_FAIL(3141, nullptr);
      c->size = static_cast<float>(v * vmesh_settings.o.size_factor);
    }
    return multiplier(s.size_multiplier, 3105, 3142);
  }

  // RATE and DENSITY: a value or DEF, then an optional multiplier.
  char* rate_like(float& field, int missing, int negative, double scale, double def, int mmissing, int mnegative) {
    vmesh_set_pending_end(missing);
    char* w = vmesh_get_next_token("");
    const int k = lookup(w);
    double value;
    if (k == CK_DEF) {
      value = def;
    } else if (k != CK_COUNT_OF) {
      VMESH_INPUT_FAIL(3033, "%s", w);
    } else {
      value = vmesh_get_fpn_from_token(w);
      if (value < 0.0) VMESH_INPUT_FAIL(negative, nullptr);
      value *= scale;
    }
    double factor = 1.0;
    char* after = multiplier(factor, mmissing, mnegative);
    field = static_cast<float>(value * factor);
    return after;
  }

  char* polysize() {
    char* w = vmesh_get_next_token(nullptr);
    bool after_value = false, after_repeat = false;
    while (w != nullptr) {
      const int k = lookup(w);
      if (std::string(w) == "*") {
        if (!after_value || after_repeat) VMESH_INPUT_FAIL(3156, nullptr);
        const int n = vmesh_read_int(3120);
        if (n < 1) VMESH_INPUT_FAIL(3147, nullptr);
        for (int i = 1; i < n; ++i) {
          if (static_cast<int>(s.poly_sizes.size()) >= kMaxPolySizes) VMESH_INPUT_FAIL(3157, nullptr);
          s.poly_sizes.push_back(s.poly_sizes.back());
        }
        after_repeat = true;
      } else {
        if (k != CK_COUNT_OF && k != CK_DEF && k != CK_UNI) {
          if (s.poly_sizes.empty()) VMESH_INPUT_FAIL(3118, nullptr);
          return w;
        }
        if (static_cast<int>(s.poly_sizes.size()) >= kMaxPolySizes) VMESH_INPUT_FAIL(3157, nullptr);
        double v;
        if (k == CK_DEF) {
          v = vmesh_settings.eff_default_size;
          s.poly_def = true;
        } else if (k == CK_UNI) {
          v = vmesh_settings.eff_uniform_size;
          s.poly_uni = true;
        } else {
          v = vmesh_get_fpn_from_token(w) * vmesh_settings.o.size_factor;
        }
        s.poly_sizes.push_back(v);
        after_value = true;
        after_repeat = false;
      }
      w = vmesh_get_next_token(nullptr);
    }
    return nullptr;
  }

  // Real values up to the next keyword.
  char* knot_vector() {
    char* w = vmesh_get_next_token(nullptr);
    while (w != nullptr && is_number_word(w)) {
      s.knot_vector.push_back(vmesh_get_fpn_from_token(w));
      w = vmesh_get_next_token(nullptr);
    }
    if (s.knot_vector.empty()) VMESH_INPUT_FAIL(4155, nullptr);
    return w;
  }

  char* coinciding_curves() {
    char* w = vmesh_get_next_token(nullptr);
    int n = 0;
    while (w != nullptr && is_number_word(w)) {
      vmesh_add_item_to_head(&s.coinciding, existing_curve(vmesh_get_int_from_token(w)));
      ++n;
      w = vmesh_get_next_token(nullptr);
    }
    if (n == 0) VMESH_INPUT_FAIL(3060, nullptr);
    return w;
  }

  char* fixed_curve() {
    vmesh_curve_rec* parent = existing_curve(vmesh_read_int(3049));
    c->parent_curve = new vmesh_parent_curve_rec;
    c->parent_curve->curve = parent;
    vmesh_add_item_to_head(&parent->subcurves, c);
    vmesh_input_depend(VMESH_CURVE, c, VMESH_CURVE, parent);
    return next();
  }

  char* fixed_surface() {
    const int id = vmesh_read_int(3050);
    vmesh_surface_rec* parent = vmesh_input_existing_surface(id);
    c->parent_surface = new vmesh_parent_surface_rec;
    c->parent_surface->surface = parent;
    vmesh_input_depend(VMESH_CURVE, c, VMESH_SURFACE, parent);
    return next();
  }

  vmesh_vertex_rec* end_vertex(int missing) {
    vmesh_vertex_rec* v = vmesh_input_existing_vertex(vmesh_read_int(missing));
    vmesh_input_depend(VMESH_CURVE, c, VMESH_VERTEX, v);
    return v;
  }

  char* output() {
    vmesh_set_pending_end(3108);
    char* w = vmesh_get_next_token("");
    int k = lookup(w);
    int which = -1;
    if (k == CK_ELEM || k == CK_NODE) {
      which = k;
      w = vmesh_get_next_token("");
      k = lookup(w);
    }
    if (k != CK_YES && k != CK_NO) VMESH_INPUT_FAIL(3033, "%s", w);
    const int yes = k == CK_YES ? 1 : 0;
    c->output_nodes = which == CK_ELEM ? 1 : yes;
    c->output_elems = which == CK_NODE ? 0 : yes;
    return next();
  }

  char* transition() {
    double f[2];
    constexpr int kMissing[2] = {3919, 3920}, kRange[2] = {3927, 3928};
    constexpr double kHigh[2] = {6.0, 2.0};
    for (int i = 0; i < 2; ++i) {
      vmesh_set_pending_end(kMissing[i]);
      char* w = vmesh_get_next_token("");
      const int k = lookup(w);
      if (k == CK_DEF) {
        f[i] = vmesh_settings.o.transition[i];
      } else if (k != CK_COUNT_OF) {
        VMESH_INPUT_FAIL(3033, "%s", w);
      } else {
        f[i] = vmesh_get_fpn_from_token(w);
        if (f[i] < 1.0 || f[i] > kHigh[i]) VMESH_INPUT_FAIL(kRange[i], nullptr);
      }
    }
    c->transition_f2c = static_cast<float>(f[0]);
    c->transition_c2f = static_cast<float>(f[1]);
    return next();
  }

  // One clause; returns the word after it (null at the end of the statement).
  char* clause(int k, char* word) {
    switch (k) {
      case CK_VIRTUAL: c->is_virtual = 1; return next();
      case CK_ORDER: {
        if (s.seen[CK_DEGREE] != 0) VMESH_INPUT_FAIL(4110, nullptr);
        const int order = vmesh_read_int(3099);
        if (order != 0 && (order < 2 || order > 16)) VMESH_INPUT_FAIL(3151, nullptr);
        if (order != 0) c->degree = static_cast<int16_t>(order - 1), s.degree_given = 1;
        return next();
      }
      case CK_DEGREE: {
        if (s.seen[CK_ORDER] != 0) VMESH_INPUT_FAIL(4110, nullptr);
        const int degree = vmesh_read_int(4048);
        if (degree < 0 || degree > 15) VMESH_INPUT_FAIL(4069, nullptr);
        c->degree = static_cast<int16_t>(degree);
        s.degree_given = 1;
        return next();
      }
      case CK_SPANS: {
        if (s.seen[CK_KNOTVECTOR] != 0) VMESH_INPUT_FAIL(4112, nullptr);
        s.spans = vmesh_read_int(4152);
        if (s.spans < 1) VMESH_INPUT_FAIL(4063, nullptr);
        return next();
      }
      case CK_KNOTS:
        if (s.seen[CK_SPANS] == 0) VMESH_INPUT_FAIL(4113, nullptr);
        s.knots.assign(static_cast<std::size_t>(s.spans + 1), 0.0);
        for (int i = 0; i <= s.spans; ++i) s.knots[i] = vmesh_read_fpn(i == 0 ? 4051 : 4072);
        return next();
      case CK_MULTIPLICITY:
        if (s.seen[CK_SPANS] == 0) VMESH_INPUT_FAIL(4114, nullptr);
        s.multiplicities.assign(static_cast<std::size_t>(s.spans + 1), 0);
        for (int i = 0; i <= s.spans; ++i) s.multiplicities[i] = static_cast<int16_t>(vmesh_read_int(i == 0 ? 4054 : 4075));
        return next();
      case CK_KNOTVECTOR:
        if (s.seen[CK_SPANS] != 0) VMESH_INPUT_FAIL(4112, nullptr);
        return knot_vector();
      case CK_REPARAM:
        s.reparam = true;
        s.t_start = vmesh_read_fpn(4057);
        s.t_end = vmesh_read_fpn(4060);
        return next();
      case CK_KEEP_PARAM: s.keep_param = true; return next();
      case CK_FIXED: c->fixed = 1; return next();
      case CK_CURVE:
        s.seen[CK_CURVE] = 0;
        if (previous == CK_FIXED) return fixed_curve();
        if (previous == CK_COINCIDE) return coinciding_curves();
        VMESH_INPUT_FAIL(3249, nullptr);
      case CK_SURFACE:
        if (previous != CK_FIXED) VMESH_INPUT_FAIL(3252, nullptr);
        return fixed_surface();
      case CK_VERTEX:
        c->vertex1 = end_vertex(3078);
        c->vertex2 = end_vertex(3079);
        return next();
      case CK_SIZE: return size();
      case CK_RATE:
        return rate_like(c->rate, 3104, 3144, vmesh_settings.o.rate_factor, vmesh_settings.eff_curvature_rate, 3876,
                         3878);
      case CK_DENSITY:
        return rate_like(c->density, 3875, 3879, 1.0, vmesh_settings.o.curve_density, 3877, 3880);
      case CK_NOSPLIT: {
        const double v = vmesh_read_fpn(3957);
        if (v < 0.0) VMESH_INPUT_FAIL(3958, nullptr);
        c->nosplit = static_cast<float>(v > 1.0 ? 1.0 : v);
        return next();
      }
      case CK_FACTOR: {
        const double v = vmesh_read_fpn(3106);
        if (v < 0.0) VMESH_INPUT_FAIL(3143, nullptr);
        c->factor = static_cast<float>(v);
        return next();
      }
      case CK_PROPERTY: {
        const int v = vmesh_read_int(3107);
        if (v < 0) VMESH_INPUT_FAIL(3145, nullptr);
        c->property = v;
        return next();
      }
      case CK_HIDDEN:
        if (vmesh_settings.o.smoothing != 0) c->hidden = 1;
        return next();
      case CK_SWAP:
        yes_no(3109);
        c->swap = 0;
        vmesh_input_state.swap_requested = 1;
        return next();
      case CK_SMEAR:
        yes_no(3110);
        c->smear = 0;
        vmesh_input_state.smear_requested = 1;
        return next();
      case CK_ANGLE: {
        s.seen[CK_ANGLE] = 0;
        if (previous != CK_SWAP && previous != CK_SMEAR) VMESH_INPUT_FAIL(3259, nullptr);
        const double a = vmesh_read_fpn(3111);
        if (a < 90.0 || a > 180.0) VMESH_INPUT_FAIL(3154, nullptr);
        const float cosine = static_cast<float>(std::cos(a * kPi / 180.0 + kPi));
        (previous == CK_SWAP ? c->swap_cos : c->smear_cos) = cosine;
        return next();
      }
      case CK_OUTPUT: return output();
      case CK_BASSOC: c->output_bassoc = yes_no(3112); return next();
      case CK_COUNT: {
        const int v = vmesh_read_int(3113);
        if (v < 0) VMESH_INPUT_FAIL(3146, nullptr);
        c->count = v;
        return next();
      }
      case CK_POLYSIZE: return polysize();
      case CK_FIT: case CK_ITER: case CK_LIMIT:
        vmesh_read_fitting_clause(k - CK_FIT, kKeywords, CK_COUNT_OF, CK_YES, CK_NO);
        return next();
      case CK_DIR: return next();
      case CK_X: case CK_Y: case CK_Z: case CK_XY: case CK_YZ: case CK_XZ: case CK_XYZ: case CK_F:
        if (previous != CK_DIR) vmesh_raise_direction_error(kKeywords[k]);
        return next();
      case CK_T: case CK_N:
        if (previous != CK_DIR) vmesh_raise_direction_error(kKeywords[k]);
        vmesh_read_direction_components();
        return next();
      case CK_TRANSITION: return transition();
      case CK_EQUIDISTANT: c->equidistant = 1; return next();
      case CK_DUPLICATE: s.duplicated = existing_curve(vmesh_read_int(3051)); return next();
      case CK_COINCIDE: return next();
      case CK_SLAVE: c->slave = 1; return next();
      case CK_MASTER: c->master = 1; return next();
      case CK_NOSLAVE: c->noslave = 1; return next();
      case CK_NOMASTER: c->nomaster = 1; return next();
      case CK_MIRROR: {
        const int id = vmesh_read_int(3055);
        s.mirror_given = true;
        s.mirror = id == 0 ? nullptr : existing_curve(id);
        return next();
      }
      case CK_WEAK: case CK_SIMPLE: case CK_OCTREE: {
        if (previous != CK_MIRROR) VMESH_INPUT_FAIL(k == CK_WEAK ? 3894 : k == CK_SIMPLE ? 3963 : 3964, nullptr);
        if (k == CK_WEAK) c->mirror_weak = 1;
        if (k == CK_SIMPLE) c->mirror_simple = 1;
        if (k == CK_OCTREE) c->mirror_octree = yes_no(4164), c->mirror_octree_given = 1;
        return next();
      }
      case CK_ELEMGROUP: c->elem_group = vmesh_read_int(3121); return next();
      case CK_NODEPROP:
      case CK_ELEMPROP: {
        vmesh_set_pending_end(k == CK_NODEPROP ? 3114 : 3115);
        char* text = vmesh_take_record_string(vmesh_get_next_string("", '\'', 1, 0));
        char*& field = k == CK_NODEPROP ? c->node_prop : c->elem_prop;
        delete[] field;
        field = text;
        return next();
      }
      case CK_SHIFT:
        vmesh_input_state.curve_shift[0] = vmesh_read_fpn_text("Shift x missing");
        vmesh_input_state.curve_shift[1] = vmesh_read_fpn_text("Shift y missing");
        vmesh_input_state.curve_shift[2] = vmesh_read_fpn_text("Shift z missing");
        return next();
      default:  // ELEM, NODE, CUR, SUR, DEF, UNI, YES, NO
        VMESH_INPUT_FAIL(3033, "%s", word);
    }
  }

  void clauses() {
    char* w = vmesh_get_next_token(nullptr);
    while (w != nullptr) {
      const std::string word = w;
      const int k = vmesh_read_clause_keyword(w, kKeywords, CK_COUNT_OF, s.seen);
      w = clause(k, w);
      // The context rules judge the clause once it has run.
      if (previous == CK_FIXED && k != CK_CURVE && k != CK_SURFACE) VMESH_INPUT_FAIL(3253, nullptr);
      if (previous == CK_COINCIDE && k != CK_CURVE) VMESH_INPUT_FAIL(3254, nullptr);
      // The mirror options follow one another after MIRROR; SWAP and SMEAR stay for ANGLE.
      if (!((k == CK_WEAK || k == CK_SIMPLE || k == CK_OCTREE) && previous == CK_MIRROR)) previous = k;
    }
    if (previous == CK_FIXED) VMESH_INPUT_FAIL(3255, nullptr);
    if (previous == CK_COINCIDE) VMESH_INPUT_FAIL(3256, nullptr);
  }
};

}  // namespace

vmesh_curve_rec* vmesh_input_curve() {
  vmesh_register_clean_up(clean_up);
  const int id = vmesh_read_int(3039);
  if (id < 1) VMESH_INPUT_FAIL(3133, nullptr);
  if (vmesh_get_curve_by_id(id) != nullptr) VMESH_INPUT_FAIL(3207, "%d", id);
  vmesh_curve_statement s;
  s.start_line = vmesh_get_input_line();
  for (double& d : vmesh_input_state.curve_shift) d = 0.0;
  vmesh_curve_rec* c = vmesh_create_curve(id);
  building = c;
  const vmesh_statement_in_reading<vmesh_curve_statement> reading(statement_in_reading, s, release_statement);
  Reader reader{c, s};
  reader.clauses();
  vmesh_complete_curve(c, s);
  s.coinciding = vmesh_destroy_list(s.coinciding);
  building = nullptr;
  statement_in_reading = nullptr;
  return c;
}
