// ZKElementLoad: an element's loads in its local directions and in global directions
// combined into one vector whose node blocks follow each node's dofs (global, or the
// element's directions at a node with local dofs), written over the global vector.
//
// Node blocks of the output are packed: a node with local dofs may keep fewer entries
// than its input block, so the output is written behind the input still to be read.
#include <algorithm>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKLoad/ZKElementLoad.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Combines element loads given in local directions with loads given in global directions, node by
// node, and leaves the sum in the global vector G. The 2D and 3D routines turn the vectors with
// the matrix T, the beam and shell routines with directions stored per node as matrix columns.
// Except in the beam routine, a node's input is copied out and its block cleared before the result
// is written at the running offset o, so that order has to stay. The part flags choose which loads
// enter the sum.
int node_count(const ZKElement* element) { return element != nullptr ? element->incidences.GetSize() : 0; }

// The element's node count when there is a part to combine (the thread's model needed:
// 401 without it), else 0.
int nodes_to_combine(const ZKElement* element, int local_part, int global_part) {
  if (local_part == 0 && global_part == 0) return 0;
  if (FE_Model_Ptr.get() == nullptr) throw_zk(ZKAllocExc, 401);
  return node_count(element);
}

// Entries beyond the matrix read as 0, so a smaller T drops those directions without an index
// error.
double at(const RM& m, int i, int j) { return i <= m.rows() && j <= m.columns() ? m(i, j) : 0.0; }

}  // namespace

void ZKElementLoad::transform_and_assemble_element_load_2D(ZKElementGroup*, ZKElement* element, RM* T,
                                                           int local_part, int global_part, RCV* L, RCV* G,
                                                           int use_node_local_dofs) {
  const int N = nodes_to_combine(element, local_part, global_part);
  if (N < 1) return;
  // Block sizes follow from the vector lengths: with 3 nodes, 6 rows in L and 9 in G give g = 2
  // and c = 3.
  const int g = L->rows() / N, c = G->rows() / N;
  // T turns local into global components and its transpose turns them back. For a quarter turn e =
  // 0, f = 1, h = -1 and l = 0, so a local (5, 0) becomes a global (0, 5).
  const double e = at(*T, 1, 1), f = at(*T, 2, 1);
  const double h = g >= 2 ? at(*T, 1, 2) : 0.0, l = g >= 2 ? at(*T, 2, 2) : 0.0;
  int o = 0;
  for (int n = 1; n <= N; ++n) {
    const int iL = (n - 1) * g, iG = (n - 1) * c;
    const double u = g >= 1 ? (*L)(iL + 1) : 0.0, v = g >= 2 ? (*L)(iL + 2) : 0.0;
    const double gx = c >= 1 ? (*G)(iG + 1) : 0.0, gy = c >= 2 ? (*G)(iG + 2) : 0.0;
    // An in-plane rotation: local and global parts added, kept in its own direction.
    const double lr = g >= 3 ? (*L)(iL + 3) : 0.0, gr = c >= 3 ? (*G)(iG + 3) : 0.0;
    // Clearing also leaves zeros, not old input, behind the last packed block.
    for (int k = 1; k <= c; ++k) (*G)(iG + k) = 0.0;
    const bool U = use_node_local_dofs != 0 && element->get_local_displs_dofs(n) != 0;
    double out[3] = {0.0, 0.0, 0.0};
    if (local_part != 0) {
      if (U) {
        out[0] += u, out[1] += v;
      } else {
        out[0] += e * u + h * v, out[1] += f * u + l * v;
      }
      out[2] += lr;
    }
    if (global_part != 0) {
      if (U) {
        out[0] += e * gx + f * gy, out[1] += h * gx + l * gy;
      } else {
        out[0] += gx, out[1] += gy;
      }
      out[2] += gr;
    }
    // With g = 1 and c = 2, a first node with local dofs keeps one entry, so the second node's
    // result starts at entry 2 although its input started at 3.
    const int kept = U ? g : c;
    for (int k = 1; k <= kept && k <= 3 && o + k <= G->rows(); ++k) (*G)(o + k) = out[k - 1];
    o += kept;
  }
}

void ZKElementLoad::transform_and_assemble_element_load_3D(ZKElementGroup*, ZKElement* element, RM* T,
                                                           int local_part, int global_part, RCV* L, RCV* G,
                                                           int use_node_local_dofs) {
  const int N = nodes_to_combine(element, local_part, global_part);
  if (N < 1) return;
  const int d = L->rows() / N, c = G->rows() / N;
  const int dt = std::min(d, 3), ct = std::min(c, 3);
  // Rotations use the lower-right block of a 6 x 6 T, the translations' block of a 3 x 3 one.
  const int r0 = d > 3 && T->rows() >= d ? 3 : 0;
  // Columns past the d local entries count as 0: with one local entry per node, just the first
  // column of T takes part.
  auto A = [&](int k, int j) { return j <= d ? at(*T, k, j) : 0.0; };
  auto B = [&](int k, int j) { return 3 + j <= d ? at(*T, r0 + k, r0 + j) : 0.0; };
  int o = 0;
  for (int n = 1; n <= N; ++n) {
    const int iL = (n - 1) * d, iG = (n - 1) * c;
    double lt[3] = {0, 0, 0}, lr[3] = {0, 0, 0}, gt[3] = {0, 0, 0}, gr[3] = {0, 0, 0};
    for (int j = 1; j <= dt; ++j) lt[j - 1] = (*L)(iL + j);
    for (int j = 1; j <= 3 && 3 + j <= d; ++j) lr[j - 1] = (*L)(iL + 3 + j);
    for (int j = 1; j <= ct; ++j) gt[j - 1] = (*G)(iG + j);
    for (int j = 1; j <= 3 && 3 + j <= c; ++j) gr[j - 1] = (*G)(iG + 3 + j);
    // The sums below use +=, so they rely on the entries from o on having been cleared.
    for (int k = 1; k <= c; ++k) (*G)(iG + k) = 0.0;
    const bool U = use_node_local_dofs != 0 && element->get_local_displs_dofs(n) != 0;
    if (local_part != 0) {
      if (U) {
        for (int k = 1; k <= dt; ++k) (*G)(o + k) += lt[k - 1];
      } else {
        for (int k = 1; k <= ct; ++k)
          for (int j = 1; j <= 3; ++j) (*G)(o + k) += A(k, j) * lt[j - 1];
      }
    }
    if (global_part != 0) {
      if (U) {
        for (int k = 1; k <= dt; ++k)
          for (int j = 1; j <= 3; ++j) (*G)(o + k) += A(j, k) * gt[j - 1];
      } else {
        for (int k = 1; k <= ct; ++k) (*G)(o + k) += gt[k - 1];
      }
    }
    bool R = false;
    if (c > 3) {
      R = use_node_local_dofs != 0 || element->get_local_rots_dofs(n) != 0;
      // With d = 5 and c = 6, rd is 2 and rc is 3: a node with local rotations receives two
      // entries, one with global rotations three.
      const int rd = std::max(0, std::min(d - 3, 3)), rc = std::min(c - 3, 3);
      if (local_part != 0) {
        if (R) {
          for (int k = 1; k <= rd; ++k) (*G)(o + 3 + k) += lr[k - 1];
        } else {
          for (int k = 1; k <= rc; ++k)
            for (int j = 1; j <= 3; ++j) (*G)(o + 3 + k) += B(k, j) * lr[j - 1];
        }
      }
      if (global_part != 0) {
        if (R) {
          for (int k = 1; k <= rd; ++k)
            for (int j = 1; j <= 3; ++j) (*G)(o + 3 + k) += B(j, k) * gr[j - 1];
        } else {
          for (int k = 1; k <= rc; ++k) (*G)(o + 3 + k) += gr[k - 1];
        }
      }
    }
    o += U || R ? d : c;
  }
}

// Without a local part G is left as it came in. Nothing is packed here: each node's six entries
// are written where they were read.
void ZKElementLoad::transform_and_assemble_element_load_beam_1D(ZKElementGroup*, ZKElement* element, RM* V, RM* D,
                                                                int local_part, int global_part, RCV* L, RCV* G) {
  if (local_part == 0) return;
  const int N = node_count(element);
  for (int n = 1; n <= N; ++n) {
    const int i = (n - 1) * 6;
    if (i + 6 > L->rows() || i + 6 > G->rows()) break;
    // The node's frame: X = w x v, Y = w, Z = v.
    const double v[3] = {at(*V, 1, n), at(*V, 2, n), at(*V, 3, n)};
    const double w[3] = {at(*D, 1, n), at(*D, 2, n), at(*D, 3, n)};
    // For w = (0, 1, 0) and v = (0, 0, 1) this gives x = (1, 0, 0). The frame is a pure rotation
    // as long as w and v are perpendicular unit vectors.
    const double x[3] = {w[1] * v[2] - w[2] * v[1], w[2] * v[0] - w[0] * v[2], w[0] * v[1] - w[1] * v[0]};
    for (int part = 0; part < 2; ++part) {
      const int b = i + 3 * part;
      double out[3];
      for (int k = 0; k < 3; ++k)
        out[k] = (global_part != 0 ? (*G)(b + k + 1) : 0.0) + x[k] * (*L)(b + 1) + w[k] * (*L)(b + 2) +
                 v[k] * (*L)(b + 3);
      for (int k = 0; k < 3; ++k) (*G)(b + k + 1) = out[k];
    }
  }
}

// L1 and L2 hold five entries per node, G six. L1's translations are added as global components,
// while L2's run along the node's directions p, q and r; the two rotations of both refer to p and
// q.
void ZKElementLoad::transform_and_assemble_element_load_shell_2D(ZKElementGroup*, ZKElement* element, RM* V1, RM* V2,
                                                                 RM* V3, int first_local, int second_local,
                                                                 int global_part, RCV* L1, RCV* L2, RCV* G,
                                                                 AB_UM<int, int>* node_map) {
  if (first_local == 0 && second_local == 0 && global_part == 0) return;
  // A first vector alone is the second one: loads in the nodes' frames.
  if (L1 != nullptr && L2 == nullptr) {
    L2 = L1, second_local = first_local;
    L1 = nullptr, first_local = 0;
  }
  // A null vector switches its flag off, which keeps the reads below from using it.
  if (L1 == nullptr) first_local = 0;
  if (L2 == nullptr) second_local = 0;
  const int N = node_count(element);
  int o = 0;
  for (int i = 1; i <= N; ++i) {
    // Loads are read by position i, directions and the kind of dofs by n. A 0 in the map, or a
    // position past its end, stops the loop.
    const int n = node_map == nullptr ? i : i <= node_map->GetSize() ? (*node_map)(i) : 0;
    if (n == 0) break;
    const int iL = (i - 1) * 5, iG = (i - 1) * 6;
    const double p[3] = {at(*V1, 1, n), at(*V1, 2, n), at(*V1, 3, n)};
    const double q[3] = {at(*V2, 1, n), at(*V2, 2, n), at(*V2, 3, n)};
    const double r[3] = {at(*V3, 1, n), at(*V3, 2, n), at(*V3, 3, n)};
    double gt[3], gr[3], at_[3] = {0, 0, 0}, ar[2] = {0, 0}, bt[3] = {0, 0, 0}, br[2] = {0, 0};
    for (int k = 0; k < 3; ++k) gt[k] = (*G)(iG + k + 1), gr[k] = (*G)(iG + k + 4);
    for (int k = 1; k <= 6; ++k) (*G)(iG + k) = 0.0;
    if (first_local != 0) {
      for (int k = 0; k < 3; ++k) at_[k] = (*L1)(iL + k + 1);
      ar[0] = (*L1)(iL + 4), ar[1] = (*L1)(iL + 5);
    }
    if (second_local != 0) {
      for (int k = 0; k < 3; ++k) bt[k] = (*L2)(iL + k + 1);
      br[0] = (*L2)(iL + 4), br[1] = (*L2)(iL + 5);
    }
    for (int k = 0; k < 3; ++k) {
      double t = 0.0;
      if (first_local != 0) t += at_[k];
      if (second_local != 0) t += bt[0] * p[k] + bt[1] * q[k] + bt[2] * r[k];
      if (global_part != 0) t += gt[k];
      (*G)(o + k + 1) += t;
    }
    // With local rotations the global moment is projected on p and q: (1, 2, 3) with p and q along
    // the first two axes gives a = 1 and b = 2, and the third component is left out.
    if (element->get_local_rots_dofs(n) != 0) {
      double a = 0.0, b = 0.0;
      if (first_local != 0) a += ar[0], b += ar[1];
      if (second_local != 0) a += br[0], b += br[1];
      if (global_part != 0) {
        a += gr[0] * p[0] + gr[1] * p[1] + gr[2] * p[2];
        b += gr[0] * q[0] + gr[1] * q[1] + gr[2] * q[2];
      }
      (*G)(o + 4) += a, (*G)(o + 5) += b;
      // After a first node of this kind the second node's result starts at entry 6, while its
      // input started at 7.
      o += 5;
    } else {
      for (int k = 0; k < 3; ++k) {
        double t = 0.0;
        if (first_local != 0) t += ar[0] * p[k] + ar[1] * q[k];
        if (global_part != 0) t += gr[k];
        if (second_local != 0) t += br[0] * p[k] + br[1] * q[k];
        (*G)(o + 4 + k) += t;
      }
      o += 6;
    }
  }
}
