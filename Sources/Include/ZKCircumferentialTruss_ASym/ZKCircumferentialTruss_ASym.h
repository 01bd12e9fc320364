// The circumferential (hoop) trusses of axisymmetric models (x the radius, y the axis):
//   ZKCircumferentialTruss_ASym   a ring through one node, of the group geometry's area;
//   ZKCircumferentialTruss2_ASym  a conical ring band between two nodes, of the geometry's
//                                 thickness times the chord between them.
// Both carry only the hoop stress; stiffness, forces and mass act on the radial dofs of
// their nodes. They keep no element data: every computation takes its matrices from the
// calling thread's scratch heap of the group, found by remembered positions (hints that
// are right for every thread, since each heap is filled in the same order).
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKElementType.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation8.h"

namespace zk_hoop {

enum Slot {
  NODAL_VECTOR,
  ELEM_DISPLS,
  EPS_VECTOR,
  DEPS_INI_VECTOR,
  INIT_DSIG_DEPS,
  TAU_VECTOR,
  TTAU_MATRIX,
  MAT_STIFF,
  B_L_MATRIX,
  B_NL_MATRIX,
  ELEMENT_COORDS,
  DEFORMATION_GRADIENT,
  LOCAL_ELEM_LOAD,
  ELEMENT_LOAD,
  SLOT_COUNT
};

inline constexpr const char* kScratchNames[SLOT_COUNT] = {
    "NodalVector", "ElemDispls", "epsVector",   "deps_iniVector",      "InitDsigDeps",  "tauVector",  "ttauMatrix",
    "MatStiff",    "b_lMatrix",  "b_nlMatrix",  "ElementCoords",       "DeformationGradient", "LocalElemLoad",
    "ElementLoad"};

// The positions an archive keeps, in its order; the other three start afresh.
inline constexpr int kArchived[11] = {NODAL_VECTOR,  ELEM_DISPLS, MAT_STIFF,   EPS_VECTOR,  DEPS_INI_VECTOR,
                                      INIT_DSIG_DEPS, TAU_VECTOR, TTAU_MATRIX, B_L_MATRIX, B_NL_MATRIX,
                                      ELEMENT_COORDS};

}  // namespace zk_hoop

template <int N>
class ZKCircumferentialTrussType : public ZKElementType, public ZKIsoIdealisation<N> {
 public:
  static constexpr bool band = N == CIRCUMFERENTIAL_TRUSS2_ASYM;
  static constexpr int Nodes = band ? 2 : 1;
  static constexpr int element_dofs = 2 * Nodes;
  typedef ZKIsoIdealisation<N> Idealisation;

  ZK_DECLARE_TEMPLATE_OBJECT(ZKCircumferentialTrussType, ZKElementType)

 public:
  int32_t scratch_slots[zk_hoop::SLOT_COUNT];  // remembered heap positions, -1 until set up

  ZKCircumferentialTrussType();
  ZKCircumferentialTrussType(const ZKCircumferentialTrussType& src);
  ~ZKCircumferentialTrussType() override = default;
  ZKCircumferentialTrussType& operator=(const ZKCircumferentialTrussType& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  int get_element_ideal_type() override { return N; }
  int get_element_local_dofs_cs() override { return 0; }
  unsigned get_decorated_type(ZKElement*) override { return band ? 3u : 0u; }
  // The ring's nodes are fixed: any decoration is accepted and ignored.
  void preset_finite_element(unsigned) override {}
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  void add_element_load_to_rhs_bcs(int keep_local, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                   double factor, int initial_strains, int loads, int a, int b) override;
  void calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) override;
  double integ_point_size_basic(ZKElement* element, int ip, const RCV& direction, double max_size) override;
  double integ_point_max_size(ZKElement* element, int ip, double max_size) override;
  int get_local_tau_dim() override { return 1; }
  void calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& points, int flag,
                                    ZKElement* element) override;

  // The band's surface loads: each boundary load on its chord, integrated by the plane
  // two-node truss over the chord and turned into the ring's load (nothing for one node).
  virtual void add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                                    double factor, int a, int b);

  // The ring's volume: where 0 in the element computation, 1 in the element loads (no
  // reduction factor, 1 for a group without geometry), 2 in the smoothing. X holds the
  // nodes' radii.
  double ring_volume(ZKFEModel* model, ZKElementGroup* group, ZKElement* element, const RM& X, int where) const;

 private:
  template <class T>
  T& slot(ZKObjectHeap& heap, int s);
  void make(ZKObjectHeap& heap, int s, int rows, int columns);
};

typedef ZKCircumferentialTrussType<CIRCUMFERENTIAL_TRUSS_ASYM> ZKCircumferentialTruss_ASym;
typedef ZKCircumferentialTrussType<CIRCUMFERENTIAL_TRUSS2_ASYM> ZKCircumferentialTruss2_ASym;

extern template class ZKCircumferentialTrussType<CIRCUMFERENTIAL_TRUSS_ASYM>;
extern template class ZKCircumferentialTrussType<CIRCUMFERENTIAL_TRUSS2_ASYM>;
