// The regime record of plastic integration points, the scalar history items and the
// extended material library's exception with its string table.
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"

#include <cstdarg>

// Keeps the yield state of a material point as bit flags plus one real value, and presents them to
// output code as seven numbered items. It also registers the scalar history classes with their
// archive versions, and defines an exception type with the numbered messages it belongs to. The
// item methods share one numbering from 1 to 7, so labels, types and pointers have to change
// together.
IMPLEMENT_DYNAMIC(ZKMaterialExtendedAExc, ZKException)

ZKMaterialExtendedAExc::ZKMaterialExtendedAExc(int line, const char* file, const char* stamp, const char* module,
                                               int number, int n, ...)
    : ZKException(TRUE) {
  va_list args;
  // n is the last named argument and tells construct how many message arguments follow; a wrong
  // count would make it read arguments that were not passed.
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKMaterialExtendedAExc::ZKMaterialExtendedAExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}
ZKMaterialExtendedAExc::~ZKMaterialExtendedAExc() = default;
const char* ZKMaterialExtendedAExc::get_exception_class_msg() const { return "ZKMaterialExtendedAExc:"; }

// The numbers are the codes given at the throw, such as 301 and 302 in F5::project_with, and %1,
// %2 and so on mark the places of the arguments. Changing a number here detaches its message from
// the throwing code.
const AFX_STRING_RESOURCE ZKMaterials_Extended_A_string_table[] = {
    {100, "ZKMaterials_Extended_A"},
    {101, "Warning: Snap back on the constitutive/material level. Decrease element size or post-peak softening. "
          "Problem detected in material id %1, group %4, element %3, ip %2, band size %5."},
    {301, "ZK5ParamYieldF::project_stress_on_f - division by zero"},
    {302, "Return mapping failed: the return line misses the yield surface."},
    {303, "Illegal value of compressive strength. New value = %1, Old value = %2."},
    {304, "Snap back on the constitutive/material level. Decrease element size or post-peak softening."},
    {305, "Material ZKFractRankine cannot change material parameter %1."},
    {306, "Tensile strength in plastic part less then tensile strength in fracturing part in material model %1."},
    {307, "FC0 in material model %1 is too small causing the initial tensile strength in the plastic part to be "
          "below the one in fracture part. The two surface may not intersect each other."},
    {308, "FC0 greater then FC in material %1."},
    {309, "Plastic surface and fracture surface in fracture plastic material %1 do not intersect. This can be due "
          "to too low value of FC0 or too high FT."},
    {310, "Tensile strength in fracture-plastic model should be less than half of the compressive strength."},
    {311, "Material ZK3DNonLinCementitious2Variable cannot change material parameter %1."},
    {312, "Illegal value of shear retention factor: %1"},
    {313, "Illegal value of ISOFT parameter: %1"},
    {314, "Error in User material: %1"},
};
// Computed from the table itself, so a new row needs no second edit.
const int ZKMaterials_Extended_A_string_count =
    static_cast<int>(sizeof(ZKMaterials_Extended_A_string_table) / sizeof(ZKMaterials_Extended_A_string_table[0]));

// The last argument is the archive version; ZKYieldInfo::Serialize depends on the 2 here to know
// that value was stored.
ZK_IMPLEMENT_OBJECT(ZKYieldInfo, ZKData, 2)
ZK_IMPLEMENT_OBJECT(ZKPlasticScalar, ZKData, 1)
ZK_IMPLEMENT_OBJECT(ZKSoftHardParam, ZKPlasticScalar, 1)
ZK_IMPLEMENT_OBJECT(ZKEqPlasticStrain, ZKPlasticScalar, 1)
ZK_IMPLEMENT_OBJECT(ZKPerformanceIndex, ZKPlasticScalar, 1)
ZK_IMPLEMENT_OBJECT(ZKSimpleFatigueState, ZKMaterState, 1)

namespace {

// Item i (1..6) of the record and its bit; the items do not follow the bit order.
constexpr int32_t kItemBits[6] = {ZK_YIELD_ELASTIC, ZK_YIELD_YIELDED, ZK_YIELD_HARDENING,
                                  ZK_YIELD_SOFTENING, ZK_YIELD_PERFECT, ZK_YIELD_UNLOADING};
// One entry longer than kItemBits: the seventh label belongs to the real value, which has no bit.
constexpr const char* kItemLabels[7] = {"Elastic",  "Yielded",   "Hardening", "Softening", "Perfect plasticity",
                                        "Unloading", "Crush band"};

}  // namespace

void ZKYieldInfo::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << flags << value;
    return;
  }
  ar >> flags;
  // Archives of version 1 end after the flags. Clearing value first keeps a reused object from
  // holding on to its previous number.
  value = 0.0;
  if (ZKObject::get_archive_version_id(GetThisClass()) >= 2) ar >> value;
}

int ZKYieldInfo::item_type(int item) const {
  if (item >= 1 && item <= 6) return ZK_ITEM_INT_3;
  return item == 7 ? ZK_ITEM_REAL : 0;
}

CString ZKYieldInfo::item_label(int item) const {
  return item >= 1 && item <= 7 ? CString(kItemLabels[item - 1]) : CString("Unknown");
}

void* ZKYieldInfo::item_ptr(int item) const {
  if (item >= 1 && item <= 6) {
    // A flag has no integer of its own, so it is unpacked into scratch. The next call for a flag
    // overwrites it: a caller must copy the result before asking again, and writing through the
    // pointer does not change flags. If just the yielded and softening bits are set, items 2 and 4
    // give 1 and the other flags 0.
    scratch = (flags & kItemBits[item - 1]) != 0 ? 1 : 0;
    return &scratch;
  }
  // Unlike the flags, this points at the stored value itself, so the cast lets a write reach the
  // record.
  if (item == 7) return const_cast<double*>(&value);
  scratch = 0;
  return nullptr;
}

void ZKPlasticScalar::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  if (ar.IsStoring())
    ar << value;
  else
    ar >> value;
}

ZKSimpleFatigueState::~ZKSimpleFatigueState() = default;
