// The external cable and the bars with bond of 3D models: class records, archive forms
// and the slip law each class solves.
#include "ZKElements/ZKExternalCable_3D.h"

#include "ZKElements/ZKExternalCableImpl.h"
#include "ZKFEModel/ZKElementRequest.h"

template class ZKExternalCableT<ZKIsoTruss2_3D, 3>;
template class ZKBarWithBondT<ZKExternalCable_3D>;
template class ZKBarWithAdvancedBondT<ZKBarWithBond_3D>;
template class ZKBarWithMemoryBondT<ZKBarWithBond_3D>;

ZK_IMPLEMENT_OBJECT(ZKExternalCable_3D, ZKIsoTruss2_3D, 2)
ZK_IMPLEMENT_OBJECT(ZKBarWithBond_3D, ZKExternalCable_3D, 1)
ZK_IMPLEMENT_OBJECT(ZKBarWithAdvancedBond_3D, ZKBarWithBond_3D, 1)
ZK_IMPLEMENT_OBJECT(ZKBarWithMemoryBond_3D, ZKBarWithBond_3D, 1)

void ZKExternalCable_3D::Serialize(CArchive& ar) {
  ZKIsoTruss2_3D::Serialize(ar);
  // The bars archive under the cable's class number.
  const int schema = ar.IsStoring() ? 2 : ZKObject::get_archive_version_id(ZKExternalCable_3D::GetThisClass());
  serialize_positions(ar, schema);
}
