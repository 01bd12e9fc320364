// The iso direction of a patch: the direction of a straight piece of its boundary or fixed
// curves that most boundary length runs parallel or square to (quadrilaterals), or parallel
// or at 60 degrees to (triangles).
#include <cmath>
#include <new>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_iso.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

int count_pieces(const vmesh_list_rec* list) {
  int n = 0;
  for (; list != nullptr; list = list->next) {
    const auto* c = static_cast<const vmesh_curve_rec*>(list->item);
    n += c->straight == 1 ? 1 : c->ctrl_count - 1;
  }
  return n;
}

void add_piece(const double A[3], const double B[3], double weight_factor, std::vector<vmesh_iso_piece_rec>* out) {
  vmesh_iso_piece_rec r{};
  for (int k = 0; k < 3; ++k) r.d[k] = B[k] - A[k];
  const double length = std::sqrt(r.d[0] * r.d[0] + r.d[1] * r.d[1] + r.d[2] * r.d[2]);
  // A piece of about no length keeps its raw difference and length.
  r.w = length;
  if (length > vmesh_model.eps) {
    for (double& x : r.d) x /= length;
    r.w = length * weight_factor;
  }
  out->push_back(r);
}

// The weight function: 1 at the ideal angle falling linearly in the cosine to 0.5 at
// 10 degrees from it.
double angle_weight(double c, bool quad) {
  if (c >= 0.98480775) return 1.0 - (1.0 - c) * 32.91151738550902;
  if (quad) return c <= 0.17364818 ? 1.0 - c * 2.8793852028855125 : 0.0;
  if (c < 0.34202014 || c > 0.64278761) return 0.0;
  return c > 0.5 ? 1.0 - (c - 0.5) * 3.5017043845751052 : 1.0 - (0.5 - c) * 3.164960394318617;
}

[[noreturn]] void fail(vmesh_patch_rec* p, int kind, int number) {
  if (number == 3477 && vmesh_run.terminating == 0) vmesh_add_error_patch(p);
  VMESH_ERROR(kind, number, "vmesh_get_patch_iso_direction", "%d", p->id);
}

}  // namespace

void vmesh_add_curve_iso_pieces(const vmesh_curve_rec* c, double factor, std::vector<vmesh_iso_piece_rec>* out) {
  if (c->straight == 1) {
    const vmesh_ctrl_point_rec* a = c->vertex1->ctrl_point;
    const vmesh_ctrl_point_rec* b = c->vertex2->ctrl_point;
    const double A[3] = {a->x, a->y, a->z}, B[3] = {b->x, b->y, b->z};
    add_piece(A, B, factor, out);
    return;
  }
  const double p = c->degree;
  const double shape = 1.0 - 1.0 / (2.0 * p);
  const int legs = c->ctrl_count - 1;
  for (int i = 0; i < legs; ++i) {
    const vmesh_ctrl_point_rec* a = c->polygon[0][i];
    const vmesh_ctrl_point_rec* b = c->polygon[0][i + 1];
    const double A[3] = {a->x, a->y, a->z}, B[3] = {b->x, b->y, b->z};
    // The end legs carry half the weight of the inner ones.
    const double b_factor = (i == 0 || i == legs - 1) ? 0.5 * factor : factor;
    add_piece(A, B, b_factor * shape, out);
  }
}

void vmesh_get_patch_iso_direction(vmesh_patch_rec* patch) {
  const int count = count_pieces(patch->curves_pos) + count_pieces(patch->curves_neg) +
                    count_pieces(patch->fixed_curves);
  std::vector<vmesh_iso_piece_rec> pieces;
  try {
    pieces.reserve(static_cast<size_t>(count > 0 ? count : 0));
  } catch (const std::bad_alloc&) {
    fail(patch, VMESH_ALLOC_ERROR, 3020);
  }
  for (const vmesh_list_rec* list : {patch->curves_pos, patch->curves_neg})
    for (; list != nullptr; list = list->next)
      vmesh_add_curve_iso_pieces(static_cast<const vmesh_curve_rec*>(list->item), 1.0, &pieces);
  for (const vmesh_list_rec* l = patch->fixed_curves; l != nullptr; l = l->next)
    vmesh_add_curve_iso_pieces(static_cast<const vmesh_curve_rec*>(l->item), 2.0, &pieces);

  const double tol = vmesh_model.eps;
  const bool quad = patch->quad == 1;
  int best = -1;
  double best_score = 0.0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    // A piece of about no length has no direction to offer: near zero, it would pass for
    // square to every other piece.
    if (pieces[i].w < tol) continue;
    double score = 0.0;
    for (const vmesh_iso_piece_rec& q : pieces) {
      if (q.w < tol) continue;
      const double c = std::fabs(q.d[0] * pieces[i].d[0] + q.d[1] * pieces[i].d[1] + q.d[2] * pieces[i].d[2]);
      score += angle_weight(c, quad) * q.w;
    }
    // Scores that differ by rounding only are equal: the earlier piece keeps the lead.
    if (score > best_score * (1.0 + 1e-12)) best_score = score, best = static_cast<int>(i);
  }
  if (best < 0) {
    pieces = {};
    fail(patch, VMESH_MANIP_ERROR, 3477);
  }
  for (int k = 0; k < 3; ++k) patch->iso_direction[k] = pieces[static_cast<size_t>(best)].d[k];
}
