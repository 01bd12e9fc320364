// The external cable and the bars with bond of 2D models: class records, archive forms
// and the slip law each class solves.
#include "ZKElements/ZKExternalCable_2D.h"

#include "ZKElements/ZKExternalCableImpl.h"
#include "ZKFEModel/ZKElementRequest.h"

// Builds the cable and the bars from templates stacked on one another: the plain bar extends the
// cable, and the advanced and memory bars extend the plain bar. Each class is then registered
// twice, under a plane and an axisymmetric name. Archiving adds the cable's positions to the truss
// data, and a separate check prepares a group for bond with a cohesion material by validating its
// input and creating its slip points on first use.
template class ZKExternalCableT<ZKIsoTruss2_2D, 2>;
template class ZKBarWithBondT<ZKExternalCable_2D>;
template class ZKBarWithAdvancedBondT<ZKBarWithBond_2D>;
template class ZKBarWithMemoryBondT<ZKBarWithBond_2D>;

ZK_IMPLEMENT_OBJECT(ZKExternalCable_2D, ZKIsoTruss2_2D, 2)
ZK_IMPLEMENT_OBJECT(ZKBarWithBond_2D, ZKExternalCable_2D, 1)
ZK_IMPLEMENT_OBJECT(ZKBarWithAdvancedBond_2D, ZKBarWithBond_2D, 1)
ZK_IMPLEMENT_OBJECT(ZKBarWithMemoryBond_2D, ZKBarWithBond_2D, 1)

// The axisymmetric names: a second record of each class, differing only in its name.
namespace {
CRuntimeClass* cable_base() { return ZKIsoTruss2_2D::GetThisClass(); }
CRuntimeClass* bar_base() { return ZKExternalCable_2D::GetThisClass(); }
CRuntimeClass* bond_base() { return ZKBarWithBond_2D::GetThisClass(); }
// Size, number and create function equal those of the plane class, so creating an object by an
// axisymmetric name yields the plane C++ type. The base functions also lead to plane classes, not
// to other aliases.
CRuntimeClass alias_records[] = {
    {"ZKExternalCable_ASym", (int)sizeof(ZKExternalCable_2D), 2, &ZKExternalCable_2D::CreateObject, &cable_base,
     nullptr, nullptr},
    {"ZKBarWithBond_ASym", (int)sizeof(ZKBarWithBond_2D), 1, &ZKBarWithBond_2D::CreateObject, &bar_base, nullptr,
     nullptr},
    {"ZKBarWithAdvancedBond_ASym", (int)sizeof(ZKBarWithAdvancedBond_2D), 1, &ZKBarWithAdvancedBond_2D::CreateObject,
     &bond_base, nullptr, nullptr},
    {"ZKBarWithMemoryBond_ASym", (int)sizeof(ZKBarWithMemoryBond_2D), 1, &ZKBarWithMemoryBond_2D::CreateObject,
     &bond_base, nullptr, nullptr}};
// Each of these static objects links its record into the module's class list at start-up; without
// it a lookup by name would not find the alias.
AFX_CLASSINIT alias_init_0(&alias_records[0]);
AFX_CLASSINIT alias_init_1(&alias_records[1]);
AFX_CLASSINIT alias_init_2(&alias_records[2]);
AFX_CLASSINIT alias_init_3(&alias_records[3]);
}  // namespace

void ZKExternalCable_2D::Serialize(CArchive& ar) {
  ZKIsoTruss2_2D::Serialize(ar);
  // The bars archive under the cable's class number.
  const int schema = ar.IsStoring() ? 2 : ZKObject::get_archive_version_id(ZKExternalCable_2D::GetThisClass());
  // The positions follow the truss data, and reading relies on the same order. The 2 used for
  // storing equals the number in the cable's ZK_IMPLEMENT_OBJECT, so the two have to change
  // together.
  serialize_positions(ar, schema);
}

void zk_check_advanced_bond(ZKElementGroup* group, ZKExternalCableGeometry* geometry, ZKFEModel* model) {
  const CString label = group->label(model);
  const int material = static_cast<int>(geometry->cohesion_material);
  // Rejects zero, a number past the end and an empty slot alike, which is why the pointer fetched
  // again below needs no test.
  if (material < 1 || material > model->materials.GetSize() || model->get_material_ptr(material) == nullptr)
    throw_zk(ZKStructuresExc, 301, "cohesion material_id",
             zkint_to_zkstring(material != 0 ? geometry->cohesion_material.get_ref_id() : material, 0), label);
  int index = 0;
  ZKObject* note = get_object_ptr(group->data_list, ZK_ASSOCIATED_LC_ID, index, 0, 0);
  // The cast of a null pointer is null, so a missing entry and one of another type end in the same
  // error.
  auto* lc = dynamic_cast<SId<int, int, ZKLoadCase>*>(note);
  if (lc == nullptr) throw_zk(ZKStructuresExc, 301, "associated load case_id", zkint_to_zkstring(index < 1 ? -1 : index, 0), label);
  const int k = static_cast<int>(*lc);
  if (k < 1 || k > model->load_cases.GetSize())
    throw_zk(ZKStructuresExc, 301, "associated load case_id", zkint_to_zkstring(lc->get_ref_id(), 0), label);
  // One point of the cohesion material per bar node, kept with the group.
  const int number_of_slips = group->elements.GetSize() + 1;
  typedef AOp<Op<ZKMaterPoint*>> Points;
  int at = 0;
  Points* cohesion_mpoints_ptr = nullptr;
  // A nonzero result means the array is new and must be filled. Otherwise the existing points are
  // kept and only checked, so repeated calls do not replace them.
  if (allocate_object_ptr(group->data_list, "CohesionMaterialPoints", at, cohesion_mpoints_ptr, 0) != 0) {
    ZKMaterial* cohesion = model->get_material_ptr(material);
    cohesion_mpoints_ptr->SetSize(number_of_slips, -1);
    for (int slip_id = 1; slip_id <= number_of_slips; ++slip_id) {
      // All points carry the first element's id and differ by slip_id, so the group needs at least
      // one element.
      ZKMaterPoint* point =
          new (std::nothrow) ZKMaterPoint(*cohesion, group->group_id, group->elements(1).element_id, slip_id, 1);
      if (point == nullptr) throw_zk(ZKAllocExc, 401);
      (*cohesion_mpoints_ptr)(slip_id) = point;
    }
    return;
  }
  // Points made for 4 elements number 5; if the group later has 5 elements, 6 are expected and
  // this throws.
  if (cohesion_mpoints_ptr->GetSize() != number_of_slips)
    throw_zk(ZKException, 303, "cohesion_mpoints_ptr->GetSize()==number_of_slips");
  for (int slip_id = 1; slip_id <= number_of_slips; ++slip_id)
    if (static_cast<ZKMaterPoint*>((*cohesion_mpoints_ptr)(slip_id)) == nullptr)
      throw_zk(ZKException, 303, "*((*cohesion_mpoints_ptr)(slip_id))");
}
