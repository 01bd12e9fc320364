// The external cable and the bars with bond of 2D models; the _ASym names are second
// class records of the same classes, for axisymmetric models. ZKExternalCable_2D: friction at the deviators (the
// group's interior nodes), the ends anchored or jacked. ZKBarWithBond_2D: every node,
// the ends included, carries bond; ZKBarWithMemoryBond_2D remembers the slip range of
// each node; ZKBarWithAdvancedBond_2D scales the bond by a cohesion value and needs a
// cohesion material and an associated load case. The members are those of the family's
// templates; these classes give them their class records.
#pragma once

#include "ZKElements/ZKExternalCable.h"
#include "ZKElements/ZKIsoElements_2D.h"

class ZKExternalCable_2D : public ZKExternalCableT<ZKIsoTruss2_2D, 2> {
  ZK_DECLARE_OBJECT(ZKExternalCable_2D, ZKIsoTruss2_2D)

 public:
  ZKExternalCable_2D() = default;
  void Serialize(CArchive& ar) override;
};

class ZKBarWithBond_2D : public ZKBarWithBondT<ZKExternalCable_2D> {
  ZK_DECLARE_OBJECT(ZKBarWithBond_2D, ZKExternalCable_2D)

 public:
  ZKBarWithBond_2D() = default;
};

class ZKBarWithAdvancedBond_2D : public ZKBarWithAdvancedBondT<ZKBarWithBond_2D> {
  ZK_DECLARE_OBJECT(ZKBarWithAdvancedBond_2D, ZKBarWithBond_2D)

 public:
  ZKBarWithAdvancedBond_2D() = default;
};

class ZKBarWithMemoryBond_2D : public ZKBarWithMemoryBondT<ZKBarWithBond_2D> {
  ZK_DECLARE_OBJECT(ZKBarWithMemoryBond_2D, ZKBarWithBond_2D)

 public:
  ZKBarWithMemoryBond_2D() = default;
};

// The bar members are instantiated once, in the library of the 2D elements.
extern template class ZKBarWithBondT<ZKExternalCable_2D>;
extern template class ZKBarWithAdvancedBondT<ZKBarWithBond_2D>;
extern template class ZKBarWithMemoryBondT<ZKBarWithBond_2D>;
