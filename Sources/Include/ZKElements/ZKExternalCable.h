// The external cable and the bars with bond, over the two-node truss of a library (2D or
// 3D). One element group is one cable: its elements in group order are the segments
// from the first to the last cable node. The axial strain of a segment is the truss
// strain plus the relative slip of its two end nodes; the slips of the whole group are
// solved once per group and calculation pass (calculate_slips, under the group's lock)
// into the group's matrix "ExternalCableData" (row k: cable node k; column 1 the slip
// since the last commit, column 2 the total slip, for the memory bond 3 the largest and
// 4 the smallest total slip). The group's geometry is a ZKExternalCableGeometry; the
// prestress is the ZKExternalCablePrestress load of the group's last element.
//
// The slips enter the segment as displacements of its end nodes along the segment axis,
// so the truss kinematics, response, stiffness and forces apply unchanged.
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKElementType.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

class ZKElementGroup;
class ZKElement;
class ZKGlobalVector;
class ZKExternalCableGeometry;
class ZKMaterial;
class ZKFEModel;

// Slip laws of the family.
enum ZKCableSlipLaw { ZK_CABLE_FRICTION = 0, ZK_BAR_BOND = 1, ZK_BAR_ADVANCED_BOND = 2, ZK_BAR_MEMORY_BOND = 3 };

// Element-load factor of the model's step passes: the prestress increment of a step is
// this factor times the load's VALUE. The model keeps no such factor: every pass of a
// step applies the full increment.
inline constexpr double ZK_CABLE_ELEMENT_LOAD_FACTOR = 1.0;

template <class Truss, int Dim>
class ZKExternalCableT : public Truss {
 public:
  int32_t diagonal_position = -1;       // per-thread "ExternalCableDiagonal"
  int32_t superdiagonal_position = -1;  // per-thread "ExternalCableSuperDiagonal"
  int32_t subdiagonal_position = -1;    // per-thread "ExternalCableSubDiagonal"
  int32_t slips_position = -1;          // per-thread "ExternalCableSlips"
  int32_t spare_position_1 = -1;        // archived only
  int32_t spare_position_2 = -1;        // archived only
  int32_t data_position = -1;           // group's "ExternalCableData"
  int32_t lengths_position = -1;        // group's "ExternalCableLengths"
  int32_t angles_position = -1;         // group's "ExternalCableAngles"

  ZKExternalCableT();
  ZKExternalCableT(const ZKExternalCableT& src) = default;
  ~ZKExternalCableT() override = default;
  ZKExternalCableT& operator=(const ZKExternalCableT& src) = default;

  // ---- primary slot 8 ----
  virtual void calculate_slips(ZKElementGroup* group, ZKGlobalVector* displacements, ZKExternalCableGeometry* geometry,
                               ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit, double factor);

  // ---- element-type slots ----
  void preset_finite_element(unsigned) override { Truss::preset_finite_element(3u); }
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  int get_local_tau_dim() override { return 1; }
  int is_supporting_slips() override { return 1; }
  void get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM& T, RCV& node_work, RCV& u,
                                ZKElementType* type) override;

  // Axial force of segment element for the slips s1 (first node) and s2 (second node);
  // the element state is not changed.
  double calculate_cable_force(ZKElement* element, ZKElementGroup* group, ZKGlobalVector* displacements,
                               ZKMaterial* material, ZKFEModel* model, double s1, double s2);

 protected:
  // The nine positions in archive order, after the truss part; schema 1 lacks lengths and angles.
  void serialize_positions(CArchive& ar, int schema);
  // Per-thread vectors (rows each) and the once-per-model result registration.
  void set_up_cable(ZKElementGroup* group, unsigned request, int reset, int rows, bool bars);
  // The cable's friction slips (law ZK_CABLE_FRICTION) and the bars' bond slips.
  void cable_slips(ZKElementGroup* group, ZKGlobalVector* gv, ZKExternalCableGeometry* G, ZKMaterial* material,
                   ZKFEModel* model, RMO*& data, int commit, double factor);
  void bar_slips(ZKElementGroup* group, ZKGlobalVector* gv, ZKExternalCableGeometry* G, ZKMaterial* material,
                 ZKFEModel* model, RMO*& data, int commit, double factor, ZKCableSlipLaw law);

  using truss_type = Truss;
};

// The bars with bond over the cable class Cable of a library: every node, the ends
// included, carries bond.
template <class Cable>
class ZKBarWithBondT : public Cable {
 public:
  ZKBarWithBondT() { this->element_flags |= 0x100; }

  void calculate_slips(ZKElementGroup* group, ZKGlobalVector* displacements, ZKExternalCableGeometry* geometry,
                       ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit, double factor) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
};

// The bond scaled by a cohesion value, over the bar class Bond; needs a cohesion
// material and an associated load case.
template <class Bond>
class ZKBarWithAdvancedBondT : public Bond {
 public:
  int32_t cohesion_in_position = -1;   // per-thread "CohesionDataIn"
  int32_t cohesion_out_position = -1;  // per-thread "CohesionDataOut"

  void Serialize(CArchive& ar) override;
  void calculate_slips(ZKElementGroup* group, ZKGlobalVector* displacements, ZKExternalCableGeometry* geometry,
                       ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit, double factor) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
};

// The bond that remembers the slip range of each node, over the bar class Bond.
template <class Bond>
class ZKBarWithMemoryBondT : public Bond {
 public:
  int32_t cohesion_in_position = -1;   // archived only
  int32_t cohesion_out_position = -1;  // archived only

  void Serialize(CArchive& ar) override;
  void calculate_slips(ZKElementGroup* group, ZKGlobalVector* displacements, ZKExternalCableGeometry* geometry,
                       ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit, double factor) override;
};

// The checks of the advanced bond before its slips: the cohesion material and the
// group's associated load case must exist (ZKStructuresExc 301 otherwise); the group's
// "CohesionMaterialPoints" (one point of the cohesion material per bar node) is created
// at the first call and must match the bar afterwards (303).
void zk_check_advanced_bond(ZKElementGroup* group, ZKExternalCableGeometry* geometry, ZKFEModel* model);
