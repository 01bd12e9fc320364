// Quality-driven local swaps: a three-quad node removed or re-connected, a quad pair
// turned, a triangle exchanging its diagonal with a quad, each only where the worst
// element involved gets better.
#include <cmath>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "vmesh_improve_local.h"

using namespace vmesh_improve_local;

namespace {

// Rates the possible re-splits around one node, edge or triangle and carries out the best one that
// beats the present elements. The visitors gather the local configuration, build candidates as
// vmesh_remesh_rec values and hand only the winner to vmesh_remesh_elements, so rating leaves the
// mesh as it is. The thresholds come from the shared vmesh_improve state and count only while iso
// is 1; otherwise they are 0.
double quad_threshold() { return vmesh_improve.iso == 1 ? vmesh_improve.quad_threshold : 0.0; }
double face_threshold() { return vmesh_improve.iso == 1 ? vmesh_improve.face_threshold : 0.0; }

double rate(vmesh_node_rec* const q[4], double ratio) { return vmesh_get_node_quad_quality(q[0], q[1], q[2], q[3], 1, ratio); }

// The smallest rating of the candidate's quads, each above floor; -1 when one is not.
double rate_above(const vmesh_remesh_rec& r, double floor, double ratio) {
  if (!vmesh_remesh_keeps_orientation(r)) return -1.0;
  double value = 2.0;
  for (int i = 0; i < r.n_quads; ++i) {
    const double q = rate(r.quads[i], ratio);
    // The test is strict and written in the negative so that a NaN rating fails too. With floor
    // 0.3, ratings 0.5 and 0.4 give 0.4, while 0.5 and 0.3 give -1.
    if (!(q > floor)) return -1.0;
    value = std::fmin(value, q);
  }
  return value;
}

// Negative ratings become 0, so a replacement for a badly shaped quad still has to rate above 0.
double quality_or_zero(const vmesh_quad_rec* q) { return std::fmax(0.0, vmesh_get_quad_quality(q)); }

// The new diagonal of a three-quad node candidate (none for the re-connection).
bool candidate_edge_ok(const three_quad_rec& c, int which) {
  switch (which) {
    case 1: return new_edge_ok(c.p, c.o, 1.5);
    case 2: return new_edge_ok(c.h, c.f, 1.5);
    case 3: return new_edge_ok(c.e, c.m, 1.5);
    // The re-connection, which 0, ties O to h, m and o; an edge already joining O to one of them
    // rules it out.
    default: return vmesh_find_edge(c.O, c.h) == nullptr && vmesh_find_edge(c.O, c.m) == nullptr &&
                    vmesh_find_edge(c.O, c.o) == nullptr;
  }
}

}  // namespace

void vmesh_improve_three_quad_node(void* item) {
  auto* O = static_cast<vmesh_node_rec*>(item);
  three_quad_rec c;
  if (!vmesh_is_interior_node(O) || !get_three_quads(O, &c)) return;
  double reference = std::fmin(quality_or_zero(c.a), std::fmin(quality_or_zero(c.b), quality_or_zero(c.d)));
  // With iso set, beating the old quads is not enough: each new quad must also exceed the
  // threshold.
  if (vmesh_improve.iso == 1) reference = std::fmax(reference, quad_threshold());
  int best = -1;
  double value = 0.0;
  for (int which = 0; which < 4; ++which) {
    const vmesh_remesh_rec r = three_quad_candidate(c, which);
    if (!candidate_edge_ok(c, which) || !vmesh_remesh_keeps_edges_single(r)) continue;
    const double v = rate_above(r, reference, 2.0);
    // On a tie the earlier candidate stays, so the re-connection goes before the three diagonals.
    if (v > 0.0 && (best < 0 || v > value)) best = which, value = v;
  }
  if (best >= 0) vmesh_remesh_elements(three_quad_candidate(c, best));
}

void vmesh_improve_quad_pair(void* item) {
  auto* e = static_cast<vmesh_edge_rec*>(item);
  quad_pair_rec c;
  if (!vmesh_is_interior_edge(e) || !get_quad_pair(e, &c)) return;
  const double reference = std::fmin(quality_or_zero(c.A1), quality_or_zero(c.A2));
  double value[2] = {-1.0, -1.0};
  if (new_edge_ok(c.L, c.M, 1.5)) value[0] = rate_above(quad_pair_turn(c, 0), reference, 2.0);
  if (new_edge_ok(c.p, c.N, 1.5)) value[1] = rate_above(quad_pair_turn(c, 1), reference, 2.0);
  if (value[0] < 0.0 && value[1] < 0.0) return;
  // A turn that was ruled out holds -1 and loses to the other one; equal ratings choose turn 0.
  vmesh_remesh_elements(quad_pair_turn(c, value[0] >= value[1] ? 0 : 1));
}

void vmesh_improve_face_quad(void* item) {
  auto* T = static_cast<vmesh_face_rec*>(item);
  const double qT = vmesh_get_face_quality(T, nullptr);
  double ratio = 2.0;
  // A weak triangle loosens the ratio for the new quad, up to 2.5: qT 0.9 gives about 2.22, qT 0.5
  // is capped at 2.5.
  if (vmesh_improve.iso == 1 && qT > 0.0) ratio = 2.0 * std::fmin(1.0 / qT, 1.25);
  face_quad_rec choice;
  int diagonal = -1;
  for (int k = 0; k < 3; ++k) {
    face_quad_rec c;
    if (!get_face_quad(T, k, &c)) continue;
    // The triangle's quality enters squared, as for the candidates. A quad of 0.6 with a triangle
    // of 0.7 gives 0.294, which a candidate of 0.5 and 0.8 beats with 0.32.
    double reference = vmesh_get_quad_quality(c.A) * qT * qT;
    vmesh_node_rec* const ends[2][2] = {{c.S, c.C}, {c.P, c.B}};
    for (int which = 0; which < 2; ++which) {
      if (!new_edge_ok(ends[which][0], ends[which][1], 1.5)) continue;
      const vmesh_remesh_rec r = face_quad_exchange(c, which);
      if (!vmesh_remesh_keeps_orientation(r)) continue;
      const double q = rate(r.quads[0], ratio);
      if (!(q > quad_threshold())) continue;
      const double t = vmesh_get_node_tria_quality(r.faces[0][0], r.faces[0][1], r.faces[0][2], 1);
      if (!(t > face_threshold())) continue;
      const double v = t * t * q;
      if (v > reference) reference = v, choice = c, diagonal = which;
    }
  }
  if (diagonal >= 0) vmesh_remesh_elements(face_quad_exchange(choice, diagonal));
}
