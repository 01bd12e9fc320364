// The external cable and the bars with bond of 3D models. ZKExternalCable_3D: friction at the deviators (the
// group's interior nodes), the ends anchored or jacked. ZKBarWithBond_3D: every node,
// the ends included, carries bond; ZKBarWithMemoryBond_3D remembers the slip range of
// each node; ZKBarWithAdvancedBond_3D scales the bond by a cohesion value and needs a
// cohesion material and an associated load case. The members are those of the family's
// templates; these classes give them their class records.
#pragma once

#include "ZKElements/ZKExternalCable.h"
#include "ZKElements/ZKIsoElements_3D.h"

class ZKExternalCable_3D : public ZKExternalCableT<ZKIsoTruss2_3D, 3> {
  ZK_DECLARE_OBJECT(ZKExternalCable_3D, ZKIsoTruss2_3D)

 public:
  ZKExternalCable_3D() = default;
  void Serialize(CArchive& ar) override;
};

class ZKBarWithBond_3D : public ZKBarWithBondT<ZKExternalCable_3D> {
  ZK_DECLARE_OBJECT(ZKBarWithBond_3D, ZKExternalCable_3D)

 public:
  ZKBarWithBond_3D() = default;
};

class ZKBarWithAdvancedBond_3D : public ZKBarWithAdvancedBondT<ZKBarWithBond_3D> {
  ZK_DECLARE_OBJECT(ZKBarWithAdvancedBond_3D, ZKBarWithBond_3D)

 public:
  ZKBarWithAdvancedBond_3D() = default;
};

class ZKBarWithMemoryBond_3D : public ZKBarWithMemoryBondT<ZKBarWithBond_3D> {
  ZK_DECLARE_OBJECT(ZKBarWithMemoryBond_3D, ZKBarWithBond_3D)

 public:
  ZKBarWithMemoryBond_3D() = default;
};

// The bar members are instantiated once, in the library of the 3D elements.
extern template class ZKBarWithBondT<ZKExternalCable_3D>;
extern template class ZKBarWithAdvancedBondT<ZKBarWithBond_3D>;
extern template class ZKBarWithMemoryBondT<ZKBarWithBond_3D>;
