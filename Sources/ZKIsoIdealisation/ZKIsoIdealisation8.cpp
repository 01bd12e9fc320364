// The circumferential trusses: coordinates, element variables, body loads and the
// initial strains of the hoop.
#include "ZKIsoIdealisation/ZKIsoIdealisation8.h"

#include <cmath>

#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKUtils/ZKTLSPointer.h"

// Provides the hoop truss in two forms: a ring with a single node and a band between two nodes,
// told apart at compile time by the constant band. Coordinates and unknowns are gathered here, and
// body loads and initial strains are added to the caller's vectors. The only strain is the hoop
// strain, in row 1. The ring has no axis of its own, so just the band stores an averaged frame and
// accepts masked gathering.
template <int N>
void ZKCircumferentialTrussIdealisation<N>::calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM&,
                                                                             RM&) {
  ZKFEModel* model = zk_ideal::current_model();
  const int n = nodes < 0 ? -nodes : nodes;
  // Only the first coordinate is written; any further rows of X keep what the caller put there.
  for (int i = 1; i <= n && i <= X.columns(); ++i) X(1, i) = zk_ideal::node_coord(model, element, i, 1);
}

// The return value tells whether a frame was stored: 1 for the band, 0 for the ring.
template <int N>
int ZKCircumferentialTrussIdealisation<N>::calculate_aver_elem_G2L_node_transf_matrix(ZKElement* element, int, RM& X, RM&) {
  if constexpr (band) {
    RM& record = zk_ideal::aver_g2l_record(element, g2l_record_position, 2, 2);
    record.zero();
    // The band's direction from node 1 to node 2; an X with a single row gives b = 0, an axis
    // along the first coordinate.
    const double a = X(1, 2) - X(1, 1), b = X.rows() >= 2 ? X(2, 2) - X(2, 1) : 0.0;
    const double l = std::sqrt(a * a + b * b);
    if (l > zk_ideal::kZeroLength) {
      // Row 1 is the unit axis and row 2 the same axis turned by 90 degrees: a = 3 and b = 4 give
      // (0.6, 0.8) and (-0.8, 0.6).
      record(1, 1) = a / l, record(1, 2) = b / l;
      record(2, 1) = -b / l, record(2, 2) = a / l;
    } else {
      record(1, 1) = a, record(1, 2) = b;
    }
    return 1;
  } else {
    (void)element, (void)X;
    return 0;
  }
}

template <int N>
void ZKCircumferentialTrussIdealisation<N>::get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM&, RCV& node_work,
                                                    RCV& u, ZKElementType* type) {
  if constexpr (band) {
    zk_ideal::gather_elem_variables(gv, element, type, node_work, u, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
  } else {
    (void)type;
    // Clearing first leaves u at zero when the node has no active value; otherwise the ring's
    // single unknown is the node's first active one.
    u.zero();
    gv.get_values_at_node(static_cast<int>(element->incidences(1)), node_work, 1, 1, 0xFFFFFFFFu);
    if (node_work.rows() >= 1 && u.rows() >= 1) u(1) = node_work(1);
  }
}

template <int N>
void ZKCircumferentialTrussIdealisation<N>::get_masked_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, unsigned,
                                                           unsigned mask, RM&, RCV& node_work, RCV& u,
                                                           ZKElementType* type) {
  if constexpr (band) {
    zk_ideal::gather_elem_variables(gv, element, type, node_work, u, 1, mask, 0xFFFFFFFFu);
  } else {
    (void)gv, (void)element, (void)mask, (void)node_work, (void)u, (void)type;
    zk_ideal::raise_assertion(
        __LINE__, "Sources/Include/ZKIsoIdealisation/get_local_elem_variables(ZKCircumferentialTruss_ASym)", "0");
  }
}

// Adds each body load found and returns 1 if there was one, even if it has no components and so
// contributes nothing. Only the first component acts on a hoop truss.
template <int N>
int ZKCircumferentialTrussIdealisation<N>::add_elem_body_load(ZKElement* element, int, RCV&, double volume, ZKElementObjectList& list,
                                             double multiplier, RCV& global, RCV& local, int& local_flag,
                                             ZKElementType*) {
  if (std::fabs(multiplier) <= zk_ideal::kNegligibleFactor) return 0;
  CRuntimeClass* record = ZKElementBodyLoad::GetThisClass();
  int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(zk_ideal::kBodyLoadCell);
  int added = 0, position = 0;
  while (position < list.GetSize()) {
    const int found = list.FindClassF(record, position + 1, 0, position + 1);
    if (found < 1) break;
    hint = found;
    position = found;
    auto* load = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
    local_flag = load->local;
    // No coefficient array is passed, so the returned value alone scales the whole load.
    const double c = load->get_spatial_coeff(FE_Model_Ptr.get(), element, nullptr, nullptr, 0);
    if (load->components.GetSize() >= 1) {
      RCV& target = load->local ? local : global;
      const double value = c * load->components(1) * volume * multiplier;
      if constexpr (band) {
        // The band has two entries per node, so 1 and 3 are the first direction at its two nodes.
        // Each gets half: a value of 10 adds 5 to both.
        target(1) += 0.5 * value;
        target(3) += 0.5 * value;
      } else {
        target(1) += value;
      }
    }
    added = 1;
  }
  return added;
}

// Adds the given initial strain and the thermal strain, both scaled by f, to the hoop strain. A
// negligible f returns before anything is added or recorded.
template <int N>
int ZKCircumferentialTrussIdealisation<N>::add_initial_strains(ZKElementObjectList& current, ZKElementObjectList& total, const RCV&,
                                              double alpha, double f, int ip, AB_UM<double, double>& scratch,
                                              RCV& strain) {
  if (std::fabs(f) <= zk_ideal::kNegligibleFactor) return 0;
  static constexpr int map[1] = {1};
  const int initial = zk_ideal::add_initial_values(current, 0, f, ip, scratch, strain, map, 1);
  int thermal = 0;
  // Only one temperature record is looked up, unlike the body loads, which are searched to the end
  // of the list.
  const int found = current.FindClassF(ZKElementTemperatureLoad::GetThisClass(), 0, 0, 0);
  if (found >= 1) {
    auto* load = static_cast<ZKElementTemperatureLoad*>(static_cast<ZKObject*>(current.GetAtF(found)));
    // The ring has one point: the uniform value and the first nodal value.
    double temperature = load->value;
    // A uniform value of 20 and a first nodal value of 5 make 25; with alpha = 1e-5 and f = 1 the
    // strain grows by 2.5e-4.
    if (load->node_values.GetSize() >= 1) temperature += load->node_values(1);
    const double x = temperature * alpha * f;
    strain(1) += x;
    // The recorded strain already contains the factor f, exactly as it was added above.
    load->record_eps_T_ini(ip, x, 1, current, total, found);
    thermal = 1;
  }
  return initial != 0 || thermal != 0 ? 1 : 0;
}

// The method bodies are in this source file, so other sources can link only to the forms
// instantiated here; a new form needs its own line.
template class ZKCircumferentialTrussIdealisation<CIRCUMFERENTIAL_TRUSS_ASYM>;
template class ZKCircumferentialTrussIdealisation<CIRCUMFERENTIAL_TRUSS2_ASYM>;
