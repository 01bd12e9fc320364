// The layered shell's director frames, pair transformations, element variables and loads.
#include "ZKIsoIdealisation/ZKIsoIdealisation12.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKElementTransform/ZKElementTransform.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKCppAhmadElementIdeal.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"

namespace {

// Entry k of both tables together names the two nodes of pair k, one on each face: pair 1 joins
// nodes 3 and 7, pair 9 nodes 17 and 18.
constexpr int kFirst[9] = {3, 11, 4, 12, 1, 9, 2, 10, 17};
constexpr int kSecond[9] = {7, 15, 8, 16, 5, 13, 6, 14, 18};
// The inverse of the two tables above, indexed by node: the size is the pair number and the sign
// the face, positive for the first. Node 13 gives -6, because kSecond holds 13 in sixth place. A
// change to one table has to be carried into the others.
constexpr int kSigns[18] = {5, 7, 1, 3, -5, -7, -1, -3, 6, 8, 2, 4, -6, -8, -2, -4, 9, -9};

// Moves a zero-based C array into a one-based table; values must hold at least n entries.
void fill(AB_UM<int, int>& table, const int* values, int n) {
  table.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) table(i) = values[i - 1];
}

// A node's coordinate; a geometrically linear shell keeps to the input geometry, which the
// steps do not move.
template <class Self>
double node_x(const Self* self, ZKFEModel* model, ZKElement* element, int k, int c) {
  // The run-time cast gives null when the object has no ZKElementType part, and that null is
  // passed on.
  return zk_ideal::linear_geometry(dynamic_cast<const ZKElementType*>(self)) ? zk_ideal::node_ref_coord(model, element, k, c)
                                                                              : zk_ideal::node_coord(model, element, k, c);
}

// Group ids count from 1; an id outside the model's range gives null. The result points into the
// model's own array.
ZKElementGroup* group_of(ZKFEModel* model, ZKElement* element) {
  const int g = static_cast<int>(element->element_id.group_id);
  return g >= 1 && g <= model->element_groups.GetSize() ? &model->element_groups(g) : nullptr;
}

}  // namespace

ZKIsoIdealisationParams<LAYERED_SHELL>::ZKIsoIdealisationParams() {
  fill(first_face_nodes, kFirst, 9);
  fill(second_face_nodes, kSecond, 9);
  fill(node_pair_signs, kSigns, 18);
}

ZKIsoIdealisationParams<LAYERED_SHELL>::ZKIsoIdealisationParams(const ZKIsoIdealisationParams& src)
    : first_face_nodes(src.first_face_nodes),
      second_face_nodes(src.second_face_nodes),
      node_pair_signs(src.node_pair_signs) {}

void ZKIsoIdealisation<LAYERED_SHELL>::get_masked_local_elem_variables(ZKGlobalVector&, ZKElement*, unsigned, unsigned,
                                                                       RM&, RCV&, RCV&, ZKElementType*) {
  zk_ideal::raise_assertion(__LINE__, "Sources/Include/ZKIsoIdealisation/get_local_elem_variables(LAYERED_SHELL)",
                            "0");
}

// Gathers coordinates and reference data with one row for each pair, then has WORKS derive the
// frames and thicknesses. In a row, columns 1 to 3 belong to the first-face node and 5 to 7 to the
// second; pair k's axes are read back from columns 3k-2 to 3k of frames.
void ZKIsoIdealisation<LAYERED_SHELL>::director_frames(ZKElement* element, ZKGeometry* geometry, int pairs, RM& X,
                                                       RM& R, RM& frames, RM& work, RCV& thickness, RMO& coords) {
  ZKFEModel* model = zk_ideal::current_model();
  int head = 0, tail = 0;
  AB_UM<double, double>* vector = nullptr;
  CString *x_eqn = nullptr, *y_eqn = nullptr, *z_eqn = nullptr;
  // Without a geometry the mode is 0, which leads to the default case below: the reference data of
  // the pair's own nodes.
  const int mode =
      geometry != nullptr ? static_cast<int>(geometry->use_user_ref_v1(head, tail, vector, x_eqn, y_eqn, z_eqn)) : 0;
  coords.SetSize(3, 8);
  for (int i = 1; i <= 8; ++i)
    for (int c = 1; c <= 3; ++c) coords(c, i) = node_x(this, model, element, i, c);
  // Keeps the loop within the nodes the element has: 16 incidences allow 8 pairs even when 9 are
  // asked for.
  const int n = std::min(pairs, element->incidences.GetSize() / 2);
  double reference[3] = {0.0, 0.0, 0.0};
  // The equations are evaluated once, at the mean of the eight corners, so the pairs of an element
  // share one reference vector.
  if (mode == 3) {
    double at[3] = {0.0, 0.0, 0.0};
    for (int i = 1; i <= 8; ++i)
      for (int c = 0; c < 3; ++c) at[c] += coords(c + 1, i) / 8.0;
    EvalParser& parser = zk_ideal::thread_axis_parser();
    const int level = ZKZeltoStreams::use_zkinp_id;
    // The level is checked against the stream heap before the current stream is touched. The
    // assignment does not rebind the reference: it overwrites the thread's own parser with the
    // stream's, and evaluation then runs on the thread's object.
    if (level >= 1 && level <= ZKZeltoStreams::zkinp_ptr_heap.GetSize() && ZKZeltoStreams::zkinp_ptr() != nullptr &&
        zkinp.eval_parser_ptr != nullptr)
      parser = *zkinp.eval_parser_ptr;
    const CString* eqns[3] = {x_eqn, y_eqn, z_eqn};
    for (int c = 0; c < 3; ++c) reference[c] = parser.evaluate(eqns[c]->GetString(), 3, "x", at[0], "y", at[1], "z", at[2]);
  }
  for (int k = 1; k <= n; ++k) {
    const int a = static_cast<int>(element->incidences(first_face_nodes(k)));
    const int b = static_cast<int>(element->incidences(second_face_nodes(k)));
    // Columns 4 and 8 are never set again, and modes 2 and 3 also leave the second-face half of R
    // at this zero.
    for (int c = 1; c <= 8; ++c) X(k, c) = R(k, c) = 0.0;
    for (int c = 1; c <= 3; ++c) {
      X(k, c) = node_x(this, model, element, first_face_nodes(k), c);
      X(k, c + 4) = node_x(this, model, element, second_face_nodes(k), c);
      switch (mode) {
        case 1:
          R(k, c) = zk_ideal::reference_coord(model, head, c);
          R(k, c + 4) = zk_ideal::reference_coord(model, tail, c);
          break;
        case 2:
          R(k, c) = (*vector)(c);
          break;
        case 3:
          R(k, c) = reference[c - 1];
          break;
        default:
          R(k, c) = zk_ideal::reference_coord(model, a, c);
          R(k, c + 4) = zk_ideal::reference_coord(model, b, c);
          break;
      }
    }
  }
  work.zero();
  frames.zero();
  thickness.zero();
  double s1 = 0.0, s2 = 0.0;
  // Held in a named variable because WORKS receives only a raw pointer and a length, so the text
  // must outlive the call.
  const CString label = element->label(model, group_of(model, element));
  // The matrices are column-major with their row counts as leading dimensions.
  ZKCppAhmadElementIdeal::WORKS(&X(1, 1), &R(1, 1), mode, &frames(1, 1), &thickness(1), X.rows(), n, 27, &work(1, 1),
                                s1, s2, label.GetString(), static_cast<uint64_t>(label.GetLength()));
}

// Computes the director frames first, then turns each pair's axes and thickness into two versions
// of the transformations and stores the one that suits the pair's dofs.
void ZKIsoIdealisation<LAYERED_SHELL>::calculate_elem_local_coords_and_transf_matrices(
    ZKElement* element, ZKGeometry* geometry, int pairs, RM& X, RM& R, RM& frames, RM& work, RCV& thickness, RM& axes,
    RM& l2g_local, RM& l2g, RM& g2l_local, RM& g2l, AO_RM<RM>& local_to_global, AO_RM<RM>& global_to_local,
    RMO& coords) {
  director_frames(element, geometry, pairs, X, R, frames, work, thickness, coords);
  ZKFEModel* model = zk_ideal::current_model();
  // The arrays only grow, so they may hold more entries than this element has pairs.
  if (local_to_global.GetSize() < pairs) local_to_global.SetSize(pairs, -1);
  if (global_to_local.GetSize() < pairs) global_to_local.SetSize(pairs, -1);
  for (int k = 1; k <= pairs; ++k) {
    for (int i = 1; i <= 3; ++i)
      for (int c = 1; c <= 3; ++c) axes(i, c) = frames(i, 3 * (k - 1) + c);
    ZKElementTransform<3, 3, 5, 6>::calculate_coords_transf_L2G_and_G2L_matrix(thickness(k), axes, l2g_local, l2g,
                                                                              g2l_local, g2l);
    // A pair is rotational when its first node carries local dofs.
    const int j = first_face_nodes(k);
    unsigned flags = 0;
    // The element's own dof flags take precedence; the model node is consulted only when the
    // element's list is too short. Only the low 24 bits count, and a node number out of range
    // gives 0, which selects the version without local dofs.
    if (element->local_dofs().GetSize() >= j) {
      flags = element->get_local_dofs(j) & 0xFFFFFFu;
    } else {
      const int node = static_cast<int>(element->incidences(j));
      flags = node >= 1 && node <= model->nodes.GetSize() ? model->nodes(node).local_dofs & 0xFFFFFFu : 0u;
    }
    local_to_global(k) = flags != 0 ? l2g_local : l2g;
    global_to_local(k) = flags != 0 ? g2l_local : g2l;
  }
}

// Averages the frames of the first four pairs into the element's 3x3 record. The indices of frames
// are swapped on purpose: axes stand in its columns but become rows of the record. The rows are
// plain means and are not scaled back to unit length.
int ZKIsoIdealisation<LAYERED_SHELL>::calculate_aver_elem_G2L_node_transf_matrix(ZKElement* element,
                                                                                 ZKGeometry* geometry, int pairs, RM& X,
                                                                                 RM& R, RM& frames, RM& work,
                                                                                 RCV& thickness, RM&, RMO& coords) {
  director_frames(element, geometry, pairs, X, R, frames, work, thickness, coords);
  RM& record = zk_ideal::aver_g2l_record(element, g2l_record_position, 3, 3);
  record.zero();
  for (int k = 1; k <= 4; ++k)
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) record(r, c) += frames(c, 3 * (k - 1) + r);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) record(r, c) *= 0.25;
  return 1;
}

// Reduces each pair to five local values by multiplying its nodal values with the pair's matrix,
// so global_to_local must be filled beforehand. Pair 2 lands in u(6) to u(10).
void ZKIsoIdealisation<LAYERED_SHELL>::get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element,
                                                                AO_RM<RM>& global_to_local, RCV& five, RCV& six,
                                                                RCV& node_work, RCV& u) {
  ZKFEModel* model = zk_ideal::current_model();
  u.zero();
  for (int k = 1; k <= element->incidences.GetSize() / 2 && 5 * k <= u.rows(); ++k) {
    const int a = static_cast<int>(element->incidences(first_face_nodes(k)));
    const int b = static_cast<int>(element->incidences(second_face_nodes(k)));
    const unsigned flags = a >= 1 && a <= model->nodes.GetSize() ? model->nodes(a).local_dofs & 0xFFFFFFu : 0u;
    // With local dofs, the second node adds two values to the first node's three, giving five;
    // otherwise it adds three, giving six. The vector chosen has to match the column count of the
    // pair's matrix.
    RCV& v = flags != 0 ? five : six;
    const int second = flags != 0 ? 2 : 3;
    gv.get_values_at_node(a, node_work, 1, 0, 0xFFFFFFFFu);
    for (int c = 1; c <= 3; ++c) v(c) = c <= node_work.rows() ? node_work(c) : 0.0;
    gv.get_values_at_node(b, node_work, 1, 0, 0xFFFFFFFFu);
    for (int c = 1; c <= second; ++c) v(3 + c) = c <= node_work.rows() ? node_work(c) : 0.0;
    const RM& G = global_to_local(k);
    for (int i = 1; i <= 5; ++i) {
      double s = 0.0;
      for (int c = 1; c <= G.columns() && c <= v.rows(); ++c) s += G(i, c) * v(c);
      u(5 * (k - 1) + i) = s;
    }
  }
}

// Returns 0 and leaves out untouched when the factor is negligible or the list has no body load.
// Otherwise it overwrites out rather than adding to it: multiplier 2, component 3 and coefficient
// 0.5 give 3.
int ZKIsoIdealisation<LAYERED_SHELL>::add_elem_body_load(ZKElement* element, ZKElementObjectList& list,
                                                         double multiplier, double out[3]) {
  if (std::fabs(multiplier) <= zk_ideal::kNegligibleFactor) return 0;
  // A reference into this thread's storage, so the assignment below records the load's index
  // there; it keeps its old value when no load is found.
  int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(zk_ideal::kBodyLoadCell);
  const int found = list.FindClassF(ZKElementBodyLoad::GetThisClass(), 0, 0, 0);
  if (found < 1) return 0;
  hint = found;
  auto* load = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
  const double c = load->get_spatial_coeff(FE_Model_Ptr.get(), element, nullptr, nullptr, 0);
  const int m = std::min(3, load->components.GetSize());
  for (int i = 1; i <= 3; ++i) out[i - 1] = i <= m ? multiplier * load->components(i) * c : 0.0;
  return 1;
}

// Adds initial strains first and thermal strains second, both scaled by f. Without a temperature
// load the result is that of the first part; with one it is 1.
int ZKIsoIdealisation<LAYERED_SHELL>::add_initial_strains(ZKElementObjectList& current, ZKElementObjectList& total,
                                                          RM* H, double zeta, double alpha, double f, int ip,
                                                          AB_UM<double, double>& scratch, RCV& strain) {
  if (std::fabs(f) <= zk_ideal::kNegligibleFactor) return 0;
  const int initial = zk_ideal::add_initial_values(current, 0, f, ip, scratch, strain, shell_map, 5);
  const int found = current.FindClassF(ZKElementTemperatureLoad::GetThisClass(), 0, 0, 0);
  if (found < 1) return initial;
  auto* load = static_cast<ZKElementTemperatureLoad*>(static_cast<ZKObject*>(current.GetAtF(found)));
  // Nodes beyond the 16th, or beyond the values supplied, add nothing to the temperature.
  const int m = std::min(load->node_values.GetSize(), 16);
  double temperature = load->value;
  // The null test must precede the column test. Without H the temperature stays at the load's
  // uniform value.
  for (int k = 1; k <= 8 && H != nullptr && k <= H->columns(); ++k) {
    const double h = (*H)(1, k);
    // The faces are blended linearly through the thickness: zeta = 1 takes the first face alone,
    // -1 the second. At zeta = 0, face values 20 and 40 with h = 0.25 add 7.5.
    if (first_face_nodes(k) <= m) temperature += h * 0.5 * (1.0 + zeta) * load->node_values(first_face_nodes(k));
    if (second_face_nodes(k) <= m) temperature += h * 0.5 * (1.0 - zeta) * load->node_values(second_face_nodes(k));
  }
  const double x = temperature * alpha * f;
  // Thermal expansion enters the two in-plane normal strains equally. A temperature of 100 with
  // alpha 1e-5 and f = 0.5 adds 0.0005 to each.
  for (int i = 1; i <= 2 && i <= strain.rows(); ++i) strain(i) += x;
  load->record_eps_T_ini(ip, x, 2, current, total, found);
  return 1;
}

// Adds factor times N-transposed N to mass, so contributions build up over calls and the caller
// has to clear mass beforehand. Work is overwritten and ends up holding this call's share alone.
void ZKIsoIdealisation<LAYERED_SHELL>::calculate_elem_mass(RM& N, double factor, RM& work, RM& mass) {
  const int n = N.columns();
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) {
      double s = 0.0;
      // Columns (1,2) and (3,4) give 11, which a factor of 0.5 turns into 5.5.
      for (int r = 1; r <= N.rows(); ++r) s += N(r, i) * N(r, k);
      work(i, k) = factor * s;
      mass(i, k) += work(i, k);
    }
}
