// The external cable and the bars with bond of 2D models; the _ASym names are second
// class records of the same classes, for axisymmetric models. ZKExternalCable_2D: friction at the deviators (the
// group's interior nodes), the ends anchored or jacked. ZKBarWithBond_2D: every node,
// the ends included, carries bond; ZKBarWithMemoryBond_2D remembers the slip range of
// each node; ZKBarWithAdvancedBond_2D scales the bond by a cohesion value and needs a
// cohesion material and an associated load case.
#pragma once

#include "ZKElements/ZKExternalCable.h"
#include "ZKElements/ZKIsoElements_2D.h"

class ZKExternalCable_2D : public ZKExternalCableT<ZKIsoTruss2_2D, 2> {
  ZK_DECLARE_OBJECT(ZKExternalCable_2D, ZKIsoTruss2_2D)

 public:
  ZKExternalCable_2D() = default;
  ZKExternalCable_2D(const ZKExternalCable_2D& src) = default;
  ~ZKExternalCable_2D() override = default;
  ZKExternalCable_2D& operator=(const ZKExternalCable_2D& src) = default;
  void Serialize(CArchive& ar) override;
};

class ZKBarWithBond_2D : public ZKExternalCable_2D {
  ZK_DECLARE_OBJECT(ZKBarWithBond_2D, ZKExternalCable_2D)

 public:
  ZKBarWithBond_2D() { element_flags |= 0x100; }
  ZKBarWithBond_2D(const ZKBarWithBond_2D& src) = default;
  ~ZKBarWithBond_2D() override = default;
  ZKBarWithBond_2D& operator=(const ZKBarWithBond_2D& src) = default;

  void calculate_slips(ZKElementGroup* group, ZKGlobalVector* displacements, ZKExternalCableGeometry* geometry,
                       ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit, double factor) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
};

class ZKBarWithAdvancedBond_2D : public ZKBarWithBond_2D {
  ZK_DECLARE_OBJECT(ZKBarWithAdvancedBond_2D, ZKBarWithBond_2D)

 public:
  int32_t cohesion_in_position = -1;   // per-thread "CohesionDataIn"
  int32_t cohesion_out_position = -1;  // per-thread "CohesionDataOut"

  ZKBarWithAdvancedBond_2D() { element_flags |= 0x100; }
  ZKBarWithAdvancedBond_2D(const ZKBarWithAdvancedBond_2D& src) = default;
  ~ZKBarWithAdvancedBond_2D() override = default;
  ZKBarWithAdvancedBond_2D& operator=(const ZKBarWithAdvancedBond_2D& src) = default;
  void Serialize(CArchive& ar) override;

  void calculate_slips(ZKElementGroup* group, ZKGlobalVector* displacements, ZKExternalCableGeometry* geometry,
                       ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit, double factor) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
};

class ZKBarWithMemoryBond_2D : public ZKBarWithBond_2D {
  ZK_DECLARE_OBJECT(ZKBarWithMemoryBond_2D, ZKBarWithBond_2D)

 public:
  int32_t cohesion_in_position = -1;   // archived only
  int32_t cohesion_out_position = -1;  // archived only

  ZKBarWithMemoryBond_2D() { element_flags |= 0x100; }
  ZKBarWithMemoryBond_2D(const ZKBarWithMemoryBond_2D& src) = default;
  ~ZKBarWithMemoryBond_2D() override = default;
  ZKBarWithMemoryBond_2D& operator=(const ZKBarWithMemoryBond_2D& src) = default;
  void Serialize(CArchive& ar) override;

  void calculate_slips(ZKElementGroup* group, ZKGlobalVector* displacements, ZKExternalCableGeometry* geometry,
                       ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit, double factor) override;
};

// The checks of the advanced bond before its slips: the cohesion material and the
// group's associated load case must exist (ZKStructuresExc 301 otherwise); the group's
// "CohesionMaterialPoints" (one point of the cohesion material per bar node) is created
// at the first call and must match the bar afterwards (303).
void zk_check_advanced_bond(ZKElementGroup* group, ZKExternalCableGeometry* geometry, ZKFEModel* model);
