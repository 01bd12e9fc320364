// The small vector records of the concrete states, the crack-direction matrix and the
// cracking status words.
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRecords.h"

#include <new>
#include <typeinfo>

#include "ZKFEModel/ZKFEModel.h"

// Supplies the run-time behaviour of the small crack records: creation by class name, checked
// assignment, polymorphic copying, and the labels and units of their items. A macro generates the
// parts that are alike for the vector records, and the functions after it add sizes, labels and
// reset values. Items count from 1 throughout. The damage factors differ in sharing one static
// label table among their instances, released with the last counted one, and the fatigue base
// stress differs in being a Sig3D and not a vector.
template class ZKFRDirInfo<1>;
template class ZKFRDirInfo<2>;
template class ZKFRDirInfo<3>;

namespace {

const AFX_TEMPLATE_CLASSINIT init_dir1(&ZKFRDirInfo<1>::classZKFRDirInfo, "class ZKFRDirInfo<1>");
const AFX_TEMPLATE_CLASSINIT init_dir2(&ZKFRDirInfo<2>::classZKFRDirInfo, "class ZKFRDirInfo<2>");
const AFX_TEMPLATE_CLASSINIT init_dir3(&ZKFRDirInfo<3>::classZKFRDirInfo, "class ZKFRDirInfo<3>");

// The format receives exactly one int, so it may hold at most one %i; a format without any comes
// back as plain text.
CString numbered(const char* format, int i) {
  CString text;
  text.Format(format, i);
  return text;
}

// Looks the unit up on each call, so a label follows the current model; with no model loaded the
// text is "None".
CString stress_unit() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_STRESS].name : CString("None");
}

}  // namespace

// Class record, factories and checked assignment of a vector record; Accepts is the
// class a ZKObject must be to be assigned to it, Size the element count made by name.
#define ZK_FR_IMPLEMENT_SIZED_VECTOR_RECORD(Name, Base, Accepts, Text, Format, Size)                      \
  CObject* Name::CreateObject() { return new (std::nothrow) Name(Size); }                                 \
  CRuntimeClass* Name::_GetBaseClass() { return RCVD::GetThisClass(); }                                   \
  CRuntimeClass Name::class##Name = {#Name, (int)sizeof(Name), 1u, &Name::CreateObject,                   \
                                     &Name::_GetBaseClass, nullptr, nullptr};                             \
  CRuntimeClass* Name::GetThisClass() { return &Name::class##Name; }                                     \
  CRuntimeClass* Name::GetRuntimeClass() const { return &Name::class##Name; }                            \
  static AFX_CLASSINIT _init_##Name(&Name::class##Name);                                                 \
  Name::Name(const ZKObject& src) : Name(static_cast<const RCVD&>(dynamic_cast<const Accepts&>(src))) {} \
  ZKObject& Name::operator=(const ZKObject& src) {                                                       \
    const Accepts& from = dynamic_cast<const Accepts&>(src);                                             \
    RCVD::operator=(static_cast<const RCVD&>(from));                                                     \
    return *this;                                                                                        \
  }                                                                                                      \
  ZKObject* Name::copy_constructor(const ZKObject& src) { return new (std::nothrow) Name(src); }         \
  ZKCopyConstructorPtr Name::get_copy_constructor_ptr() const { return &Name::copy_constructor; }        \
  CString Name::description() const { return Text; }                                                     \
  unsigned int Name::data_format() const { return Format; }
// A record created by class name starts with a single element. ZKFatigueBaseCOD uses the sized
// macro directly because it asks for three.
#define ZK_FR_IMPLEMENT_VECTOR_RECORD(Name, Base, Accepts, Text, Format) \
  ZK_FR_IMPLEMENT_SIZED_VECTOR_RECORD(Name, Base, Accepts, Text, Format, 1)

// The third argument decides what may be assigned. With the record's own class there, the
// dynamic_cast throws std::bad_cast for an unrelated vector record; with RCVD there, another kind
// of vector record is accepted and its values are taken over.
ZK_FR_IMPLEMENT_VECTOR_RECORD(ZKCrackingModulus, RCVD, ZKCrackingModulus, "Cracking Modulus", 1)
ZK_FR_IMPLEMENT_VECTOR_RECORD(ZKCrackNormal, RCVD, ZKCrackNormal, "Crack Normal", 2)
ZK_FR_IMPLEMENT_VECTOR_RECORD(ZKMaxFractStrain, RCVD, RCVD, "Maximal Reached Fracturing Strain", 2)
ZK_FR_IMPLEMENT_VECTOR_RECORD(
    ZKFatigueMaxFractStrain, ZKMaxFractStrain, RCVD,
    "Fatigue Maximal Reached Fracturing Strain - damage from last cycling load to be introduced", 2)
ZK_FR_IMPLEMENT_SIZED_VECTOR_RECORD(
    ZKFatigueBaseCOD, RCVD, RCVD, "Fatigue Base COD - crack opening before cycling load, used in damage calculation",
    2, 3)
ZK_FR_IMPLEMENT_VECTOR_RECORD(
    ZKFatigueCyclesToFailure, RCVD, RCVD,
    "Fatigue Cycles To Failure - number of max.sustainable cycles of the last fatigue load", 2)
ZK_FR_IMPLEMENT_VECTOR_RECORD(ZKRateFactors, RCVD, ZKRateFactors, "Rate Factors - Tension", 1)
ZK_FR_IMPLEMENT_VECTOR_RECORD(ZKTensileStrength, RCVD, RCVD, "Tensile/Shear Strength", 2)
ZK_FR_IMPLEMENT_VECTOR_RECORD(ZKDamageFactors, RCVD, ZKDamageFactors, "Fatigue Damage Factors", 1)

ZKCrackingModulus::ZKCrackingModulus(int n) : RCVD(n) { zero(); }
// The elements are cleared explicitly in these constructors, so a new record reads as zero before
// the state fills it.
ZKCrackNormal::ZKCrackNormal(int n) : RCVD(n) { zero(); }
ZKMaxFractStrain::ZKMaxFractStrain(int n) : RCVD(n) { zero(); }
// The base constructor has already cleared the elements.
ZKFatigueMaxFractStrain::ZKFatigueMaxFractStrain(int n) : ZKMaxFractStrain(n) {}
ZKFatigueBaseCOD::ZKFatigueBaseCOD(int n) : RCVD(n) { zero(); }
ZKFatigueCyclesToFailure::ZKFatigueCyclesToFailure(int n) : RCVD(n) { zero(); }
ZKRateFactors::ZKRateFactors(int n) : RCVD(n) { zero(); }
ZKTensileStrength::ZKTensileStrength(int n) : RCVD(n) { zero(); }

CString ZKCrackingModulus::item_label(int i) const { return numbered("E_cr(%i)", i); }
CString ZKCrackNormal::item_label(int i) const { return numbered("N(%i)", i); }
CString ZKMaxFractStrain::item_label(int i) const { return numbered("Eps_ft(%i)", i); }
CString ZKFatigueMaxFractStrain::item_label(int i) const { return numbered("Eps_ft(%i)", i); }
CString ZKFatigueBaseCOD::item_label(int i) const { return numbered("COD(%i)", i); }
// The fourth item is a check value and not a cycle count, hence its own label; items 1 to 3 read
// N_fail(1) to N_fail(3).
CString ZKFatigueCyclesToFailure::item_label(int i) const {
  return i == 4 ? CString("DNVGL_check") : numbered("N_fail(%i)", i);
}
CString ZKRateFactors::item_label(int i) const { return numbered("R(%i)", i); }
// Items 1 to 3 are normal strengths and 4 to 6 shear strengths, in the order 12, 23, 13. Item 5
// gives shear[1], "Tau_t(2,3)"; an index outside 4 to 6 falls back to the Sig_t form.
CString ZKTensileStrength::item_label(int i) const {
  static const char* const shear[] = {"Tau_t(1,2)", "Tau_t(2,3)", "Tau_t(1,3)"};
  return i >= 4 && i <= 6 ? CString(shear[i - 4]) : numbered("Sig_t(%i)", i);
}

CString ZKCrackingModulus::item_units(int i) const { return RCVD::item_units(i); }
CString ZKCrackNormal::item_units(int i) const { return RCVD::item_units(i); }
CString ZKMaxFractStrain::item_units(int i) const { return RCVD::item_units(i); }
CString ZKFatigueMaxFractStrain::item_units(int i) const { return RCVD::item_units(i); }
CString ZKFatigueBaseCOD::item_units(int i) const { return RCVD::item_units(i); }
CString ZKFatigueCyclesToFailure::item_units(int i) const { return RCVD::item_units(i); }
CString ZKRateFactors::item_units(int i) const { return RCVD::item_units(i); }
// The one vector record here that carries the model's stress unit; the others leave the unit to
// RCVD.
CString ZKTensileStrength::item_units(int) const { return stress_unit(); }
CString ZKDamageFactors::item_units(int i) const { return RCVD::item_units(i); }

void ZKFatigueMaxFractStrain::reset() { zero(); }
// Clears at most the first three openings. The bound on rows() keeps a shorter record, such as one
// of size 1, from being written past its end.
void ZKFatigueBaseCOD::reset() {
  for (int i = 1; i <= 3 && i <= rows(); ++i) (*this)(i) = 0.0;
}
// Sets -1 in every row, the fourth included. A newly constructed record holds 0 instead, so the
// two conditions can be told apart.
void ZKFatigueCyclesToFailure::reset() {
  for (int i = 1; i <= rows(); ++i) (*this)(i) = -1.0;
}

// ---- damage factors ----

CString* ZKDamageFactors::label_formats = nullptr;
// Length of label_formats; the two are set and cleared together, and item_label relies on that for
// its bound.
int32_t ZKDamageFactors::label_count = 0;
// Number of living Counted objects, which together own the label table.
int32_t ZKDamageFactors::instance_count = 0;

ZKDamageFactors::Counted::Counted() { ++instance_count; }
// Copies must count too, since their destructors count down; otherwise the table would be deleted
// while records still use it.
ZKDamageFactors::Counted::Counted(const Counted&) { ++instance_count; }
// The last object frees the table and nulls the pointer, which lets the next labelled constructor
// install a new one.
ZKDamageFactors::Counted::~Counted() {
  if (--instance_count == 0) {
    delete[] label_formats;
    label_formats = nullptr;
    label_count = 0;
  }
}

// Starts from factors of 1, which leave a multiplied quantity unchanged, where the other records
// start from 0.
ZKDamageFactors::ZKDamageFactors(int n) : RCVD(n) { reset(); }

// The first labelled record installs the table for all instances. While it exists, later label
// lists are ignored, even if they differ in text or length; the record's own size still follows
// its count.
ZKDamageFactors::ZKDamageFactors(int count, const CString* labels) : RCVD(count) {
  reset();
  if (label_formats != nullptr || count <= 0 || labels == nullptr) return;
  // The strings are copied, so the caller's array need not outlive the constructor.
  label_formats = new CString[count];
  for (int i = 0; i < count; ++i) label_formats[i] = labels[i];
  label_count = count;
}

// The neutral value of a factor is 1, not 0.
void ZKDamageFactors::reset() {
  for (int i = 1; i <= rows(); ++i) (*this)(i) = 1.0;
}

// The shared table goes first and its entry is used as a format with the item number. Without a
// table, item 2 gives "df_ft" and item 4 "Unknown"; items past the end of a short table take the
// same way.
CString ZKDamageFactors::item_label(int i) const {
  if (label_formats != nullptr && i >= 1 && i <= label_count) return numbered(label_formats[i - 1], i);
  // A record restored from an archive has no table of its own: the fatigue state's labels.
  static const char* const fatigue[] = {"df_fc", "df_ft", "df_Gf"};
  if (i >= 1 && i <= 3) return fatigue[i - 1];
  return "Unknown";
}

// ---- base stress of the fatigue load ----

CObject* ZKFatigueBaseStress::CreateObject() { return new (std::nothrow) ZKFatigueBaseStress; }
// A function and not a stored pointer, so the base record is fetched when asked for and does not
// depend on the order of static initialisation.
CRuntimeClass* ZKFatigueBaseStress::_GetBaseClass() { return Sig3D::GetThisClass(); }
// The third value is the schema number that MFC keeps with archived objects of a class; raising it
// affects the reading of older archives.
CRuntimeClass ZKFatigueBaseStress::classZKFatigueBaseStress = {
    "ZKFatigueBaseStress", (int)sizeof(ZKFatigueBaseStress), 1u, &ZKFatigueBaseStress::CreateObject,
    &ZKFatigueBaseStress::_GetBaseClass, nullptr, nullptr};
CRuntimeClass* ZKFatigueBaseStress::GetThisClass() { return &classZKFatigueBaseStress; }
CRuntimeClass* ZKFatigueBaseStress::GetRuntimeClass() const { return &classZKFatigueBaseStress; }
static AFX_CLASSINIT init_base_stress(&ZKFatigueBaseStress::classZKFatigueBaseStress);

// The source first becomes a Sig3D, so what may be assigned is decided by that constructor and not
// by a cast to this class. The ZKData part and the matrix values are then copied separately from
// the temporary, which also makes self-assignment harmless.
ZKObject& ZKFatigueBaseStress::operator=(const ZKObject& src) {
  const Sig3D stress(src);
  ZKData::operator=(stress);
  RM::operator=(stress);
  return *this;
}
// Returns null when memory runs out, because of the nothrow new; the caller owns the object.
ZKObject* ZKFatigueBaseStress::copy_constructor(const ZKObject& src) {
  return new (std::nothrow) ZKFatigueBaseStress(src);
}
ZKCopyConstructorPtr ZKFatigueBaseStress::get_copy_constructor_ptr() const {
  return &ZKFatigueBaseStress::copy_constructor;
}
CString ZKFatigueBaseStress::description() const {
  return "Fatigue Base Stress - stress level before cycling load, used in damage calculation";
}

// ---- crack-direction matrix ----

ZK_IMPLEMENT_OBJECT(ZKTransfMatrix, RMD, 1)
