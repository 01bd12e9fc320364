// The VERTEX statement: a vertex by coordinates or fixed to a parent vertex, a curve at a
// parameter or a surface at parameters, with its mesh size, weight and flags.
#include <cmath>
#include <cstdlib>
#include <string>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_private.h"

namespace {

// The order must match kKeywords, whose index is used as the enum value. VK_COUNT_OF doubles as
// the result for a word that is no keyword, which is how numbers are told from clauses.
enum { VK_VIRTUAL, VK_XYZ, VK_UV, VK_T, VK_UV_REL, VK_T_REL, VK_UV_ABS, VK_T_ABS, VK_FIXED, VK_VERTEX, VK_CURVE,
       VK_SURFACE, VK_SIZE, VK_WEIGHT, VK_FACTOR, VK_PROPERTY, VK_HIDDEN, VK_OUTPUT, VK_VER, VK_CUR, VK_SUR, VK_DEF,
       VK_UNI, VK_YES, VK_NO, VK_COINCIDE, VK_SLAVE, VK_MASTER, VK_NOSLAVE, VK_NOMASTER, VK_NODEPROP, VK_SHIFT,
       VK_COUNT_OF };
constexpr const char* kKeywords[VK_COUNT_OF] = {
    "VIRTUAL", "XYZ", "UV", "T", "UV_REL", "T_REL", "UV_ABS", "T_ABS", "FIXED", "VERTEX", "CURVE",
    "SURFACE", "SIZE", "WEIGHT", "FACTOR", "PROPERTY", "HIDDEN", "OUTPUT", "VER", "CUR", "SUR", "DEF",
    "UNI", "YES", "NO", "COINCIDE", "SLAVE", "MASTER", "NOSLAVE", "NOMASTER", "NODEPROP", "SHIFT"};

// The vertex under construction, kept at file scope because clean_up takes no arguments. It is
// null once the statement has succeeded.
vmesh_vertex_rec* building = nullptr;
// Vertices named by COINCIDE, gathered while reading and released at the end of the statement or
// by clean_up.
vmesh_list_rec* coinciding = nullptr;

// Discards the half-built vertex and the list. Both pointers are reset, so a second call finds
// neither of them.
void clean_up() {
  if (building != nullptr) vmesh_input_discard_vertex(building);
  building = nullptr;
  coinciding = vmesh_destroy_list(coinciding);
  zelto_close_file(nullptr);
}

int lookup(char* word) { return vmesh_get_keyword_index(word, kKeywords, VK_COUNT_OF); }

void warn(int number, int id) {
  VMESH_WARNING(number, "%d", id);
  ++vmesh_run.warning_count;
}

// A vertex on a surface that has physical sub-surfaces belongs to the innermost one that
// contains it, with its parameters in that surface's own range.
void relocate_to_child_surfaces(vmesh_vertex_rec* v) {
  // Each pass goes one level down, to the first physical child that contains the vertex, and the
  // loop ends where no child does. The vertex must already be fixed to its surface with its
  // parameters set.
  bool moved = false;
  for (;;) {
    vmesh_surface_rec* S = v->surface;
    vmesh_surface_rec* child = nullptr;
    for (vmesh_list_rec* n = S->fixed_surfaces; n != nullptr && child == nullptr; n = n->next) {
      auto* c = static_cast<vmesh_surface_rec*>(n->item);
      if (c->is_virtual == 0 && c->parent != nullptr && vmesh_check_vertex_inside_surface(v, c) == 1) child = c;
    }
    if (child == nullptr) break;
    vmesh_remove_item_list(&S->fixed_vertices, v);
    vmesh_add_item_to_head(&child->fixed_vertices, v);
    const vmesh_surface_box_rec& b = *child->parent;
    // Same as (x - min) / (max - min): in a box from 0.2 to 0.6, the parameter 0.3 becomes 1 - 0.3
    // / 0.4 = 0.25. The inclusion test above used the old parameters, so the rescaling has to
    // follow it.
    v->params[0] = 1.0 - (b.u_max - v->params[0]) / (b.u_max - b.u_min);
    v->params[1] = 1.0 - (b.v_max - v->params[1]) / (b.v_max - b.v_min);
    v->surface = child;
    moved = true;
  }
  // One message for the whole descent, with the final surface and parameters, however many levels
  // were passed.
  if (!moved) return;
  VMESH_WARNING(8017, "%d %d %g %g", v->id, v->surface->id, v->params[0], v->params[1]);
  ++vmesh_run.warning_count;
}

// Works in two stages: clauses reads the whole statement into these fields, then complete checks
// the combination, computes position, size and weight, and stores the request. Keeping them apart
// lets most clauses come in any order, since rules that span several clauses wait for the second
// stage.
struct VertexReader {
  vmesh_vertex_rec* v;
  vmesh_vertex_request r;
  int seen[VK_COUNT_OF] = {};
  // The keyword before the current one, or -1 at the start; FIXED, COINCIDE and the parameter
  // clauses depend on it.
  int previous = -1;
  double shift[3] = {};
  double x[3] = {};
  bool xyz = false, weight_given = false, size_given = false;
  int size_source = -1;
  double size = 0.0, multiplier = 1.0, weight = 1.0;
  vmesh_vertex_rec* parent = nullptr;
  vmesh_curve_rec* curve = nullptr;
  vmesh_surface_rec* surface = nullptr;
  // A value of -1 means that no parameter was given, in which case the vertex is projected onto
  // its curve or surface instead.
  int t_kind = -1, uv_kind = -1;
  double t = 0.0, u = 0.0, vv = 0.0;

  char* next() { return vmesh_get_next_token(nullptr); }

  // Reads vertex numbers until a keyword or the end of the statement and returns the word that
  // stopped it. At least one is required. A word that is not a keyword is taken as a number.
  char* coinciding_vertices() {
    char* w = next();
    int n = 0;
    while (w != nullptr && lookup(w) == VK_COUNT_OF) {
      vmesh_add_item_to_head(&coinciding, vmesh_input_existing_vertex(vmesh_get_int_from_token(w)));
      ++n;
      w = next();
    }
    if (n == 0) VMESH_INPUT_FAIL(3059, nullptr);
    return w;
  }

  char* size_clause() {
    vmesh_set_pending_end(3103);
    char* w = vmesh_get_next_token("");
    const int k = lookup(w);
    size_given = true;
    if (k == VK_VER || k == VK_CUR || k == VK_SUR || k == VK_DEF || k == VK_UNI) {
      size_source = k;
    } else if (k != VK_COUNT_OF) {
      VMESH_INPUT_FAIL(3033, "%s", w);
    } else {
      const double s = vmesh_get_fpn_from_token(w);
      // A typed size must be positive here. The size factor scales typed numbers only; a named
      // source is resolved in complete.
      if (s <= 0.0) VMESH_INPUT_FAIL(3140, nullptr);
      size = s * vmesh_settings.o.size_factor;
    }
    char* after = next();
    // The multiplier is optional and needs the star as a separate word; otherwise the word already
    // read is returned as the next clause.
    if (after == nullptr || std::string(after) != "*") return after;
    multiplier = vmesh_read_fpn(3105);
    if (multiplier < 0.0) VMESH_INPUT_FAIL(3142, nullptr);
    return next();
  }

  char* t_clause(int k) {
    // The current keyword is already counted in seen, so a sum above 1 means that a second form of
    // the parameter was used.
    if (seen[VK_T] + seen[VK_T_REL] + seen[VK_T_ABS] > 1) VMESH_INPUT_FAIL(4107, nullptr);
    // Must directly follow the CURVE clause, which also guarantees that curve is set before its
    // range is read.
    if (previous != VK_CURVE) VMESH_INPUT_FAIL(3237, nullptr);
    double value = vmesh_read_fpn(3129);
    if (k == VK_T_ABS) value = vmesh_normalize_parameter(value, curve->t_start, curve->t_end);
    // The ends are excluded on an ordinary curve, so T 0 fails there, but a collapsed curve
    // accepts 0 and 1 as well.
    const bool inside = curve->collapsed != 0 ? value >= 0.0 && value <= 1.0 : value > 0.0 && value < 1.0;
    if (!inside) VMESH_INPUT_FAIL(3148, nullptr);
    t = value;
    t_kind = k;
    return next();
  }

  char* uv_clause(int k) {
    if (seen[VK_UV] + seen[VK_UV_REL] + seen[VK_UV_ABS] > 1) VMESH_INPUT_FAIL(4108, nullptr);
    // As with T, the clause must directly follow SURFACE, so that surface is set when UV_ABS reads
    // its range.
    if (previous != VK_SURFACE) VMESH_INPUT_FAIL(3236, nullptr);
    u = vmesh_read_fpn(3130);
    vv = vmesh_read_fpn(3131);
    if (k == VK_UV_ABS) {
      u = vmesh_normalize_parameter(u, surface->u_start, surface->u_end);
      vv = vmesh_normalize_parameter(vv, surface->v_start, surface->v_end);
    }
    // Both parameters must lie strictly inside the surface. Written as a negated range, the test
    // also refuses a value that is not a number.
    if (!(u > 0.0 && u < 1.0)) VMESH_INPUT_FAIL(3149, nullptr);
    if (!(vv > 0.0 && vv < 1.0)) VMESH_INPUT_FAIL(3150, nullptr);
    uv_kind = k;
    return next();
  }

  char* clause(int k, const char* word) {
    switch (k) {
      case VK_VIRTUAL: v->is_virtual = 1; return next();
      case VK_XYZ:
        // A shift read earlier is added here, while a later SHIFT adds itself to the stored
        // coordinates, so the two clauses may come in either order. In a model that is not
        // three-dimensional no z is read.
        x[0] = vmesh_read_fpn(3090) + shift[0];
        x[1] = vmesh_read_fpn(3091) + shift[1];
        x[2] = vmesh_input_model_dimension() == 3 ? vmesh_read_fpn(3092) + shift[2] : 0.0;
        xyz = true;
        return next();
      case VK_FIXED: r.fixed = 1; return next();
      case VK_VERTEX: {
        // After COINCIDE the word introduces a list instead of a parent. Its mark is cleared so
        // that a FIXED VERTEX clause remains possible in the same statement.
        if (previous == VK_COINCIDE) {
          seen[VK_VERTEX] = 0;
          return coinciding_vertices();
        }
        if (previous != VK_FIXED) VMESH_INPUT_FAIL(3232, nullptr);
        // The marks are cleared below, so a second parent has to be caught by the pointer.
        if (parent != nullptr) VMESH_INPUT_FAIL(3034, "%s", word);
        parent = vmesh_input_existing_vertex(vmesh_read_int(3048));
        // Frees FIXED for another use: a vertex may be fixed to a parent vertex and also to a
        // curve or surface. That it was fixed at all stays recorded in r.fixed.
        seen[VK_FIXED] = seen[VK_VERTEX] = 0;
        return next();
      }
      case VK_CURVE: {
        if (previous != VK_FIXED) VMESH_INPUT_FAIL(3235, nullptr);
        curve = vmesh_input_existing_curve(vmesh_read_int(3049));
        // Only FIXED is released; the mark for CURVE itself stays.
        seen[VK_FIXED] = 0;
        return next();
      }
      case VK_SURFACE: {
        if (previous != VK_FIXED) VMESH_INPUT_FAIL(3231, nullptr);
        surface = vmesh_input_existing_surface(vmesh_read_int(3050));
        seen[VK_FIXED] = 0;
        return next();
      }
      case VK_T: case VK_T_REL: case VK_T_ABS: return t_clause(k);
      case VK_UV: case VK_UV_REL: case VK_UV_ABS: return uv_clause(k);
      case VK_SIZE: return size_clause();
      case VK_WEIGHT:
        weight = vmesh_read_fpn(3102);
        if (weight <= 0.0) VMESH_INPUT_FAIL(3139, nullptr);
        weight_given = true;
        return next();
      case VK_FACTOR: {
        const double f = vmesh_read_fpn(3106);
        if (f < 0.0) VMESH_INPUT_FAIL(3143, nullptr);
        r.factor = static_cast<float>(f);
        return next();
      }
      case VK_PROPERTY:
        r.property = vmesh_read_int(3107);
        if (r.property < 0) VMESH_INPUT_FAIL(3145, nullptr);
        return next();
      case VK_HIDDEN: r.hidden = 1; return next();
      case VK_OUTPUT: {
        vmesh_set_pending_end(3108);
        char* w = vmesh_get_next_token("");
        const int value = lookup(w);
        if (value != VK_YES && value != VK_NO) VMESH_INPUT_FAIL(3033, "%s", w);
        r.output_nodes = r.output_elems = value == VK_YES ? 1 : 0;
        return next();
      }
      // Does nothing by itself; clauses then insists that the next word is VERTEX.
      case VK_COINCIDE: return next();
      case VK_SLAVE: r.slave = 1; return next();
      case VK_MASTER: r.master = 1; return next();
      case VK_NOSLAVE: r.noslave = 1; return next();
      case VK_NOMASTER: r.nomaster = 1; return next();
      case VK_NODEPROP:
        vmesh_set_pending_end(3114);
        // Frees any string held from before; the last one is freed by vmesh_input_vertex. Freeing
        // null has no effect.
        std::free(r.node_property);
        r.node_property = vmesh_get_next_string("", '\'', 1, 0);
        return next();
      case VK_SHIFT: {
        // A missing shift value raises the message of the last required value before it.
        for (double& d : shift) d = vmesh_get_next_fpn("");
        if (xyz)
          for (int j = 0; j < 3; ++j) x[j] += shift[j];
        return next();
      }
      default:  // VER, CUR, SUR, DEF, UNI, YES, NO
        VMESH_INPUT_FAIL(3033, "%s", word);
    }
  }

  void clauses() {
    char* w = next();
    while (w != nullptr) {
      // Keeps its own copy of the word, because the clause goes on to read further tokens and may
      // still need the word for a message.
      const std::string word = w;
      const int k = vmesh_read_clause_keyword(w, kKeywords, VK_COUNT_OF, seen);
      w = clause(k, word.c_str());
      // The context rules judge the clause once it has run.
      if (previous == VK_FIXED && k != VK_VERTEX && k != VK_CURVE && k != VK_SURFACE) VMESH_INPUT_FAIL(3241, nullptr);
      if (previous == VK_COINCIDE && k != VK_VERTEX) VMESH_INPUT_FAIL(3239, nullptr);
      // Set last, as both the clause and the two context rules need the keyword before this one.
      previous = k;
    }
    // A statement that ends right after FIXED or COINCIDE has no next word for the loop to judge,
    // so both cases are tested again here.
    if (previous == VK_FIXED) VMESH_INPUT_FAIL(3240, nullptr);
    if (previous == VK_COINCIDE) VMESH_INPUT_FAIL(3239, nullptr);
  }

  // The position, checked against the one given.
  void place(const double P[3], vmesh_vertex_rec* involved) {
    vmesh_ctrl_point_rec at;
    at.x = P[0], at.y = P[1], at.z = P[2];
    vmesh_ctrl_point_rec* q = v->ctrl_point;
    // Compares only when a position is already known from XYZ or a parent vertex; otherwise the
    // control point holds just the zeros it was given in complete. On agreement the computed point
    // replaces the typed one, so the vertex takes the exact position.
    if ((xyz || parent != nullptr) && vmesh_check_point_coincidence(q, &at, vmesh_settings.o.eps) == 0) {
      (void)involved;
      VMESH_INPUT_FAIL(3337, "%d", v->id);
    }
    q->x = P[0], q->y = P[1], q->z = P[2];
  }

  void on_curve(double& curve_size, double& curve_weight) {
    vmesh_curve_rec* C = curve;
    // No projection is made on a collapsed curve, so the parameter must be typed, and the curve
    // must have two distinct end vertices.
    if (C->collapsed != 0) {
      if (t_kind < 0) VMESH_INPUT_FAIL(3984, "%d %d", v->id, C->id);
      if (C->vertex1 == C->vertex2) VMESH_INPUT_FAIL(4176, "%d %d", v->id, C->id);
    }
    // A reversed curve had its ends exchanged to run with its parent: a t given on it counts
    // from the end its statement named first. A projection gives the curve's own parameter.
    if (t_kind >= 0 && C->reversed != 0) t = 1.0 - t;
    if (t_kind < 0) {
      double distance = 0.0;
      // Projects the position that complete has stored in the control point, from XYZ or from the
      // parent vertex.
      t = vmesh_input_project_on_curve(C, v->ctrl_point, &distance);
      const double tol = vmesh_settings.o.eps, work = vmesh_model.eps;
      // Fails only if the distance exceeds both tolerances, so the larger one decides: with 1e-4
      // and 1e-6, a distance of 5e-5 passes.
      if (distance * distance > work * work && distance * distance > tol * tol)
        VMESH_INPUT_FAIL(3338, "%d %d %g", v->id, C->id, distance);
    }
    // On a physical curve exactly 0 and 1 pass, but a value just inside them does not: 5e-10 is
    // refused. Projected parameters are tested here as well as typed ones.
    if (C->is_virtual == 0 && ((t > 0.0 && t < 1e-9) || (t > 0.999999999 && t < 1.0) || t < 0.0 || t > 1.0))
      VMESH_ERROR(VMESH_MANIP_ERROR, 4143, "vmesh_input_vertex", "%d %d", v->id, C->id);
    if (t_kind >= 0) {
      double P[3];
      vmesh_get_curve_point(C, t, P);
      place(P, nullptr);
    }
    curve_weight = vmesh_get_curve_weight(C, t);
    if (curve_weight <= 0.0) VMESH_INPUT_FAIL(3346, "%d %d", C->id, v->id);
    curve_size = vmesh_get_curve_point_size(C, t);
    if (curve_size <= 0.0) VMESH_INPUT_FAIL(3348, "%d %d", C->id, v->id);
    // The curve's factor is included in the size handed back, so a size of 2 with factor 0.5 comes
    // out as 1. A factor of zero means no scaling.
    if (C->factor != 0.0f) curve_size *= C->factor;
    // A physical vertex on a collapsed physical curve takes the curve's first vertex as parent,
    // unless the statement names one.
    if (C->collapsed != 0 && C->is_virtual == 0 && v->is_virtual == 0 && parent == nullptr) v->parent = C->vertex1;
    // Comes last, when t has been reversed or projected and has passed the checks.
    vmesh_input_fix_vertex_to_curve(v, C, t);
  }

  // Follows the same path as on_curve: project if no parameters were typed, check the range,
  // place, then read weight and size. Surfaces have no reversed or collapsed case here.
  void on_surface(double& surface_size, double& surface_weight) {
    vmesh_surface_rec* S = surface;
    if (uv_kind < 0) {
      double distance = 0.0;
      vmesh_input_project_on_surface(S, v->ctrl_point, &u, &vv, &distance);
      const double tol = vmesh_settings.o.eps, work = vmesh_model.eps;
      if (distance * distance > work * work && distance * distance > tol * tol)
        VMESH_INPUT_FAIL(3339, "%d %d %g", v->id, S->id, distance);
    }
    // Refuses values outside 0 to 1 and those within 1e-9 of an end without being on it; exactly 0
    // and 1 pass.
    auto invalid = [](double x) { return (x > 0.0 && x < 1e-9) || (x > 0.999999999 && x < 1.0) || x < 0.0 || x > 1.0; };
    if (S->is_virtual == 0 && (invalid(u) || invalid(vv)))
      VMESH_ERROR(VMESH_MANIP_ERROR, 4144, "vmesh_input_vertex", "%d %d", v->id, S->id);
    if (uv_kind >= 0) {
      double P[3];
      vmesh_get_surface_point(S, u, vv, P);
      place(P, nullptr);
    }
    surface_weight = vmesh_get_surface_weight(S, u, vv);
    if (surface_weight <= 0.0) VMESH_INPUT_FAIL(3347, "%d %d", S->id, v->id);
    surface_size = vmesh_get_surface_point_size(S, u, vv);
    if (surface_size <= 0.0) VMESH_INPUT_FAIL(3349, "%d %d", S->id, v->id);
    if (S->factor != 0.0f) surface_size *= S->factor;
    vmesh_input_fix_vertex_to_surface(v, S, u, vv);
  }

  void complete() {
    if (!xyz && r.fixed == 0) VMESH_INPUT_FAIL(3336, "%d", v->id);
    // Projection needs a position to start from. With neither XYZ nor a parent vertex, the curve
    // or surface parameters are the only way to locate the vertex.
    if (!xyz && parent == nullptr) {
      if (curve != nullptr && t_kind < 0) VMESH_INPUT_FAIL(3242, nullptr);
      if (surface != nullptr && uv_kind < 0) VMESH_INPUT_FAIL(3243, nullptr);
    }
    // A virtual vertex drops these requests silently. As hidden is cleared too, the warnings below
    // cannot arise for it.
    if (v->is_virtual != 0) {
      r.hidden = r.property = r.output_nodes = r.output_elems = 0;
      r.slave = r.master = r.noslave = r.nomaster = 0;
    }
    if (r.hidden != 0) {
      // The comma puts the warning and the reset under the same condition; hidden vertices lose
      // the property and the output request but are not refused.
      if (r.property != 0) warn(8104, v->id), r.property = 0;
      if (r.output_nodes != 0) warn(8105, v->id), r.output_nodes = r.output_elems = 0;
    }
    if (r.slave != 0 && r.master != 0) VMESH_INPUT_FAIL(3244, nullptr);
    // Curve and surface exclude each other, while a parent vertex may be combined with either.
    if (curve != nullptr && surface != nullptr) VMESH_INPUT_FAIL(3495, "%d %d %d", v->id, curve->id, surface->id);
    // On a curve or surface the weight is computed from the geometry, so a typed one is refused.
    if (weight_given && curve != nullptr) VMESH_INPUT_FAIL(3229, "%d %d", v->id, curve->id);
    if (weight_given && surface != nullptr) VMESH_INPUT_FAIL(3230, "%d %d", v->id, surface->id);
    if (size_source == VK_VER && parent == nullptr) VMESH_INPUT_FAIL(3340, "%d", v->id);
    if (size_source == VK_CUR && curve == nullptr) VMESH_INPUT_FAIL(3341, "%d", v->id);
    if (size_source == VK_SUR && surface == nullptr) VMESH_INPUT_FAIL(3342, "%d", v->id);
    vmesh_ctrl_point_rec* q = v->ctrl_point;
    // Without XYZ these are zeros, which the parent or the computed curve or surface point then
    // overwrites.
    q->x = x[0], q->y = x[1], q->z = x[2];
    double parent_size = 0.0, parent_weight = 1.0, curve_size = 0.0, curve_weight = 1.0;
    if (parent != nullptr) {
      const double P[3] = {parent->ctrl_point->x, parent->ctrl_point->y, parent->ctrl_point->z};
      if (xyz && vmesh_check_point_coincidence(q, parent->ctrl_point, vmesh_settings.o.eps) == 0)
        VMESH_INPUT_FAIL(3337, "%d", v->id);
      // The parent's position is taken over even when typed coordinates agree within the
      // tolerance, and it is what a following projection starts from.
      q->x = P[0], q->y = P[1], q->z = P[2];
      parent_size = parent->ctrl_point->size;
      parent_weight = parent->ctrl_point->weight;
    }
    if (curve != nullptr) on_curve(curve_size, curve_weight);
    double surface_size = 0.0, surface_weight = 1.0;
    if (surface != nullptr) on_surface(surface_size, surface_weight);
    double s = size;
    if (size_given) {
      // The named sources were computed above, the curve's and the surface's with their factor
      // included. SIZE CUR * 0.5 on a curve of size 2 there gives 1.
      if (size_source == VK_VER) s = parent_size;
      if (size_source == VK_CUR) s = curve_size;
      if (size_source == VK_SUR) s = surface_size;
      if (size_source == VK_DEF) s = vmesh_settings.eff_default_size;
      if (size_source == VK_UNI) s = vmesh_settings.eff_uniform_size;
      s *= multiplier;
    } else if (r.fixed != 0) {
      // Without SIZE, later lines override earlier ones: the size at the curve or surface point
      // wins over the parent vertex's.
      if (parent != nullptr) s = parent_size;
      if (curve != nullptr) s = curve_size;
      if (surface != nullptr) s = surface_size;
    }
    // Also reached when the multiplier is 0. If the default is zero as well and the size factor is
    // not, the vertex only gets a warning, unless it has a factor, which would then have no size
    // to scale.
    if (s == 0.0) {
      s = vmesh_settings.eff_default_size;
      if (s == 0.0 && vmesh_settings.o.size_factor != 0.0) {
        if (r.factor == 0.0f)
          warn(8204, v->id);
        else
          VMESH_INPUT_FAIL(3350, "%d", v->id);
      }
    }
    if (vmesh_settings.o.size_factor == 0.0) r.factor = 0.0f;
    q->size = static_cast<float>(s);
    // Has to follow the reset of the factor above: with a size factor of zero the effective size
    // is zero too.
    r.effective_size = s * r.factor;
    q->weight = weight;
    // Same precedence as for the size; a typed weight, possible only without a curve or surface,
    // is kept.
    if (!weight_given && r.fixed != 0) {
      if (parent != nullptr) q->weight = parent_weight;
      if (curve != nullptr) q->weight = curve_weight;
      if (surface != nullptr) q->weight = surface_weight;
    }
    // A physical vertex on a physical surface may not lie on a physical curve fixed to that
    // surface. The test comes before the move to a child surface, while the vertex still belongs
    // to the surface that was named.
    if (v->is_virtual == 0 && surface != nullptr && surface->is_virtual == 0)
      for (vmesh_list_rec* n = surface->fixed_curves; n != nullptr; n = n->next) {
        auto* C = static_cast<vmesh_curve_rec*>(n->item);
        if (C->is_virtual == 0 && vmesh_check_vertex_curve_incidence(v, C) == 1)
          VMESH_INPUT_FAIL(3522, "%d %d %d", v->id, C->id, surface->id);
      }
    if (v->is_virtual == 0 && surface != nullptr && surface->is_virtual == 0) relocate_to_child_surfaces(v);
    // With a physical parent the vertex takes that parent's property, so a PROPERTY clause of its
    // own is an error, and so are SLAVE and MASTER.
    if (v->is_virtual == 0 && parent != nullptr && vmesh_get_physical_parent_vertex(parent) != nullptr) {
      if (seen[VK_PROPERTY] != 0) VMESH_INPUT_FAIL(3228, "%d %d", v->id, parent->id);
      // One node stands for both: the fixed vertex carries its parent's property.
      r.property = vmesh_get_physical_parent_vertex(parent)->property;
      if (r.slave != 0) VMESH_INPUT_FAIL(4168, "%d %d", v->id, parent->id);
      if (r.master != 0) VMESH_INPUT_FAIL(4167, "%d %d", v->id, parent->id);
    }
    if (parent != nullptr) vmesh_input_fix_vertex_to_vertex(v, parent);
    for (vmesh_list_rec* n = coinciding; n != nullptr; n = n->next) {
      auto* W = static_cast<vmesh_vertex_rec*>(n->item);
      // Both partners must be physical, and each must be its own physical parent. The new vertex
      // is tested along with the named one, after it has been fixed to its parent.
      if (v->is_virtual != 0 || W->is_virtual != 0) VMESH_INPUT_FAIL(3538, nullptr);
      for (vmesh_vertex_rec* x : {v, W})
        if (vmesh_get_physical_parent_vertex(x) != x) VMESH_INPUT_FAIL(3549, "%d", x->id);
    }
    // Comes after the last check, so a refused vertex stores no request. The list and the property
    // string are released soon after this returns, so nothing may keep pointers to them.
    vmesh_input_store_vertex_request(v, r, coinciding);
  }
};

}  // namespace

vmesh_vertex_rec* vmesh_input_vertex() {
  // Registered before the first value is read, so that a failure anywhere in the statement finds
  // the clean-up in place. building is set as soon as the vertex exists, for the same reason.
  vmesh_register_clean_up(clean_up);
  const int id = vmesh_read_int(3038);
  if (id < 1) VMESH_INPUT_FAIL(3132, nullptr);
  // Numbers start at 1 and may not be in use already; both are checked before anything is created.
  if (vmesh_get_vertex_by_id(id) != nullptr) VMESH_INPUT_FAIL(3206, "%d", id);
  vmesh_vertex_rec* v = vmesh_input_create_vertex(id);
  building = v;
  VertexReader reader{v, {}};
  reader.clauses();
  reader.complete();
  std::free(reader.r.node_property);
  coinciding = vmesh_destroy_list(coinciding);
  // Lets go of the finished vertex: if building still pointed to it, a later clean_up would
  // discard it.
  building = nullptr;
  return v;
}
