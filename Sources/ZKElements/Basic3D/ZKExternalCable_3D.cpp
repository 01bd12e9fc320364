// The external cable and the bars with bond of 3D models: class records, archive forms
// and the slip law each class solves.
#include "ZKElements/ZKExternalCable_3D.h"

#include "ZKElements/ZKExternalCableImpl.h"
#include "ZKElements/ZKExternalCable_2D.h"
#include "ZKFEModel/ZKElementRequest.h"

template class ZKExternalCableT<ZKIsoTruss2_3D, 3>;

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

// ---- bars ----

void ZKBarWithBond_3D::set_finite_element(ZKElementGroup* group, unsigned request, int reset) {
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  if (register_fe_group_and_request(group, request, heap, reset) == 0) return;
  ZKIsoTruss2_3D::set_finite_element(group, request, 1);
  const int n = group != nullptr ? group->elements.GetSize() : 0;
  set_up_cable(group, request, reset, n + 1, true);
}

void ZKBarWithBond_3D::calculate_slips(ZKElementGroup* group, ZKGlobalVector* gv, ZKExternalCableGeometry* geometry,
                                       ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit,
                                       double factor) {
  bar_slips(group, gv, geometry, material, model, data, commit, factor, ZK_BAR_BOND);
}

void ZKBarWithMemoryBond_3D::Serialize(CArchive& ar) {
  ZKExternalCable_3D::Serialize(ar);
  if (ar.IsStoring())
    ar << cohesion_in_position << cohesion_out_position;
  else
    ar >> cohesion_in_position >> cohesion_out_position;
}

void ZKBarWithMemoryBond_3D::calculate_slips(ZKElementGroup* group, ZKGlobalVector* gv,
                                             ZKExternalCableGeometry* geometry, ZKMaterial* material, ZKFEModel* model,
                                             RMO*& data, int commit, double factor) {
  bar_slips(group, gv, geometry, material, model, data, commit, factor, ZK_BAR_MEMORY_BOND);
}

void ZKBarWithAdvancedBond_3D::Serialize(CArchive& ar) {
  ZKExternalCable_3D::Serialize(ar);
  if (ar.IsStoring())
    ar << cohesion_in_position << cohesion_out_position;
  else
    ar >> cohesion_in_position >> cohesion_out_position;
}

void ZKBarWithAdvancedBond_3D::set_finite_element(ZKElementGroup* group, unsigned request, int reset) {
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  if (register_fe_group_and_request(group, request, heap, reset) == 0) return;
  ZKBarWithBond_3D::set_finite_element(group, request, 1);
  if ((request & zk_request::kKinematics) == 0) return;
  zk_cable::thread_object<RCVO>(heap, "CohesionDataIn", cohesion_in_position, 5);
  zk_cable::thread_object<RCVO>(heap, "CohesionDataOut", cohesion_out_position, 1);
}

void ZKBarWithAdvancedBond_3D::calculate_slips(ZKElementGroup* group, ZKGlobalVector* gv,
                                               ZKExternalCableGeometry* geometry, ZKMaterial* material,
                                               ZKFEModel* model, RMO*& data, int commit, double factor) {
  zk_check_advanced_bond(group, geometry, model);
  bar_slips(group, gv, geometry, material, model, data, commit, factor, ZK_BAR_ADVANCED_BOND);
}
