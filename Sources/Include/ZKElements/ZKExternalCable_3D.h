// The external cable and the bars with bond of 3D models. ZKExternalCable_2D: friction at the deviators (the
// group's interior nodes), the ends anchored or jacked. ZKBarWithBond_2D: every node,
// the ends included, carries bond; ZKBarWithMemoryBond_2D remembers the slip range of
// each node; ZKBarWithAdvancedBond_2D scales the bond by a cohesion value and needs a
// cohesion material and an associated load case.
#pragma once

#include "ZKElements/ZKExternalCable.h"
#include "ZKElements/ZKIsoElements_3D.h"

class ZKExternalCable_3D : public ZKExternalCableT<ZKIsoTruss2_3D, 3> {
  ZK_DECLARE_OBJECT(ZKExternalCable_3D, ZKIsoTruss2_3D)

 public:
  ZKExternalCable_3D() = default;
  ZKExternalCable_3D(const ZKExternalCable_3D& src) = default;
  ~ZKExternalCable_3D() override = default;
  ZKExternalCable_3D& operator=(const ZKExternalCable_3D& src) = default;
  void Serialize(CArchive& ar) override;
};

class ZKBarWithBond_3D : public ZKExternalCable_3D {
  ZK_DECLARE_OBJECT(ZKBarWithBond_3D, ZKExternalCable_3D)

 public:
  ZKBarWithBond_3D() { element_flags |= 0x100; }
  ZKBarWithBond_3D(const ZKBarWithBond_3D& src) = default;
  ~ZKBarWithBond_3D() override = default;
  ZKBarWithBond_3D& operator=(const ZKBarWithBond_3D& src) = default;

  void calculate_slips(ZKElementGroup* group, ZKGlobalVector* displacements, ZKExternalCableGeometry* geometry,
                       ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit, double factor) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
};

class ZKBarWithAdvancedBond_3D : public ZKBarWithBond_3D {
  ZK_DECLARE_OBJECT(ZKBarWithAdvancedBond_3D, ZKBarWithBond_3D)

 public:
  int32_t cohesion_in_position = -1;   // per-thread "CohesionDataIn"
  int32_t cohesion_out_position = -1;  // per-thread "CohesionDataOut"

  ZKBarWithAdvancedBond_3D() { element_flags |= 0x100; }
  ZKBarWithAdvancedBond_3D(const ZKBarWithAdvancedBond_3D& src) = default;
  ~ZKBarWithAdvancedBond_3D() override = default;
  ZKBarWithAdvancedBond_3D& operator=(const ZKBarWithAdvancedBond_3D& src) = default;
  void Serialize(CArchive& ar) override;

  void calculate_slips(ZKElementGroup* group, ZKGlobalVector* displacements, ZKExternalCableGeometry* geometry,
                       ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit, double factor) override;
  void set_finite_element(ZKElementGroup* group, unsigned request, int reset) override;
};

class ZKBarWithMemoryBond_3D : public ZKBarWithBond_3D {
  ZK_DECLARE_OBJECT(ZKBarWithMemoryBond_3D, ZKBarWithBond_3D)

 public:
  int32_t cohesion_in_position = -1;   // archived only
  int32_t cohesion_out_position = -1;  // archived only

  ZKBarWithMemoryBond_3D() { element_flags |= 0x100; }
  ZKBarWithMemoryBond_3D(const ZKBarWithMemoryBond_3D& src) = default;
  ~ZKBarWithMemoryBond_3D() override = default;
  ZKBarWithMemoryBond_3D& operator=(const ZKBarWithMemoryBond_3D& src) = default;
  void Serialize(CArchive& ar) override;

  void calculate_slips(ZKElementGroup* group, ZKGlobalVector* displacements, ZKExternalCableGeometry* geometry,
                       ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit, double factor) override;
};
