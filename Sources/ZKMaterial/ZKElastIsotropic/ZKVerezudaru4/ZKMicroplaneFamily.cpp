// The data items of the microplane family and of its creep and shrinkage records, and
// the named vectors of the family's state.
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKMicroplaneFamily.h"

#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterDriver.h"
#include "ZKUtils/ZKException.h"

// Material parameters are presented as numbered items: for a given number the caller gets a label,
// a type code, a unit and the address of the value. Numbers start at 1 and run on through the
// inheritance chain; M4, M4R and M4RC subtract the items that precede their own and hand lower
// numbers to the base class. M4 and M4RC pass higher numbers on to an embedded shrinkage or creep
// record. The label, unit and address tables of a class must therefore keep one common order. The
// state part adds three named vectors and remembers their positions.
ZK_IMPLEMENT_OBJECT(ZKM4State, (ZKElastState<Sig3D, EEps3D>), 4)
ZK_IMPLEMENT_OBJECT(B3, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(B3T, B3, 1)
ZK_IMPLEMENT_OBJECT(SHR3, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(MAT, (ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6>), 1)
ZK_IMPLEMENT_OBJECT(M4, SVKT, 1)
ZK_IMPLEMENT_OBJECT(M4R, M4, 1)
ZK_IMPLEMENT_OBJECT(M4RC, M4R, 1)
ZK_IMPLEMENT_OBJECT(SVK, MAT, 1)
ZK_IMPLEMENT_OBJECT(SVKT, SVK, 1)

// ---- shrinkage and creep records ----

CString SHR3::item_label(int item) const {
  static const char* const labels[] = {"ES0", "VA", "FC", "TSH"};
  return item >= 1 && item <= 4 ? CString(labels[item - 1]) : CString("UNKNOWN");
}

CString SHR3::item_units(int item) const {
  if (item == 3) return "MPa";
  if (item == 4) {
    // The time unit is the one the current model is set to, so the text can differ between models;
    // without a model it is empty.
    const ZKFEModel* model = FE_Model_Ptr.get();
    return model != nullptr ? model->units[ZK_UNITS_TIME].name : CString();
  }
  return item >= 1 && item <= 2 ? CString("None") : CString("Unknown");
}

// The const is cast away so that the caller can write the parameter through the returned address.
// Numbers outside 1 to 4 give null.
void* SHR3::item_ptr(int item) const {
  auto* self = const_cast<SHR3*>(this);
  double* values[] = {&self->ES0, &self->VA, &self->FC, &self->TSH};
  return item >= 1 && item <= 4 ? values[item - 1] : nullptr;
}

CString B3::item_label(int item) const {
  static const char* const labels[] = {"Chain", "CDegr", "Lambd", "VPow", "Tau", "C",     "C1",    "Q1",   "Q2",
                                       "Q3",    "Q4",    "WC",    "CC",   "AC",  "Humd0", "Temp0", "Time0"};
  return item >= 1 && item <= 17 ? CString(labels[item - 1]) : CString("Unknown");
}

// Code 3 marks Chain, which item_ptr returns apart from the double table; the doubles from item 2
// on have code 5. A caller must read the address by this code.
int B3::item_type(int item) const { return item < 2 ? 3 : 5; }

CString B3::item_units(int item) const {
  static const char* const units[] = {"None",   "None",  "None",  "None",  "Days",  "MPa^-2/day",
                                      "MPa/K",  "1/MPa", "1/MPa", "1/MPa", "1/MPa", "None",
                                      "kg/m^3", "None",  "None",  "deg C", "Days"};
  return item >= 1 && item <= 17 ? CString(units[item - 1]) : CString("Unknown");
}

void* B3::item_ptr(int item) const {
  auto* self = const_cast<B3*>(this);
  if (item == 1) return &self->Chain;
  // Chain is not in this table, so the index is item - 2, whereas labels and units use item - 1.
  // Item 8 gives values[6], which is Q[0], and labels[7], which is "Q1".
  double* values[] = {&self->CDegr, &self->Lambd, &self->VPow,  &self->Tau,  &self->C,  &self->C1,
                      &self->Q[0],  &self->Q[1],  &self->Q[2],  &self->Q[3], &self->WC, &self->CC,
                      &self->AC,    &self->Humd0, &self->Temp0, &self->Time0};
  return item >= 2 && item <= 17 ? values[item - 2] : nullptr;
}

// ---- state ----

ZKM4State::ZKM4State() : base_state(0, 0) {
  // The nothrow form returns null when memory runs out, and the check turns that into the
  // library's own exception before the vector is registered under its label.
  auto add = [&](const char* label) {
    auto* item = new (std::nothrow) RCVD;
    if (item == nullptr) throw_zk_m(ZKAllocExc, "ZKUtils_MFC", 401);
    return add_state_data(item, label);
  };
  stress_pos = add("VOLUMETRIC_STRESS");
  strain_pos = add("VOLUMETRIC_STRAIN");
  internal_pos = add("M4_INTERNAL_VARS");
}

ZKM4State& ZKM4State::operator=(const ZKM4State& src) {
  base_state::operator=(src);
  // The positions index the state data handled by the base assignment, so they are taken from the
  // same source.
  stress_pos = src.stress_pos, strain_pos = src.strain_pos, internal_pos = src.internal_pos;
  return *this;
}

// ---- M4, M4R, M4RC ----

CString M4::item_label(int item) const {
  // The position within this class's own items, counted from 1; zero or less means that the item
  // belongs to SVKT. Own numbers 1 to 10 are the M4 parameters, and from 11 on the shrinkage
  // record answers with its items from 1.
  const int own = item - SVKT::number_of_items();
  if (own < 1) return SVKT::item_label(item);
  static const char* const labels[] = {"NP", "K1", "K2", "K3", "K4", "PSI", "ETA_V", "ETA_D", "ETA_N", "MYUI"};
  if (own <= 10) return labels[own - 1];
  return shrinkage.item_label(own - 10);
}

int M4::item_type(int item) const {
  const int own = item - SVKT::number_of_items();
  if (own < 1) return SVKT::item_type(item);
  // The shrinkage items also fall under code 5, which fits because SHR3 holds doubles only.
  return own == 1 ? 3 : 5;
}

CString M4::item_units(int item) const {
  const int own = item - SVKT::number_of_items();
  if (own < 1) return SVKT::item_units(item);
  return own <= 10 ? CString("None") : shrinkage.item_units(own - 10);
}

void* M4::item_ptr(int item) const {
  const int own = item - SVKT::number_of_items();
  if (own < 1) return SVKT::item_ptr(item);
  auto* self = const_cast<M4*>(this);
  if (own == 1) return &self->NP;
  // Own items 2 to 5 are K1 to K4, hence the offset of 2; items 6 to 10 below use an offset of 6.
  // Own item 5 gives ks[3], K4, and own item 6 gives values[0], PSI.
  if (own <= 5) {
    double* ks[] = {&self->K1, &self->K2, &self->K3, &self->K4};
    return ks[own - 2];
  }
  if (own <= 10) {
    double* values[] = {&self->PSI, &self->ETA_V, &self->ETA_D, &self->ETA_N, &self->MY_U1};
    return values[own - 6];
  }
  // Numbers past the end of the shrinkage record come back as null from SHR3.
  return shrinkage.item_ptr(own - 10);
}

CString M4R::item_label(int item) const {
  const int own = item - m4_items();
  if (own < 1) return M4::item_label(item);
  static const char* const labels[] = {"T0r", "Qr", "Cr0", "Cr2"};
  return own <= 4 ? CString(labels[own - 1]) : CString("Unknown");
}

int M4R::item_type(int item) const { return item - m4_items() < 1 ? M4::item_type(item) : 5; }

CString M4R::item_units(int item) const {
  const int own = item - m4_items();
  if (own < 1) return M4::item_units(item);
  static const char* const units[] = {"deg C", "K", "1/sec", "1/sec"};
  return own <= 4 ? CString(units[own - 1]) : CString("Unknown");
}

void* M4R::item_ptr(int item) const {
  const int own = item - m4_items();
  if (own < 1) return M4::item_ptr(item);
  auto* self = const_cast<M4R*>(this);
  // The order follows the labels and units of this class: own item 2 is Qr, with the label "Qr"
  // and the unit K.
  double* values[] = {&self->T0r, &self->Qr, &self->Cr0, &self->Cr2};
  return own <= 4 ? values[own - 1] : nullptr;
}

CString M4RC::item_label(int item) const {
  // The 4 stands for the items M4R adds, so it must change together with the tables there. Creep
  // item 1, Chain, has the number m4_items() + 5.
  const int own = item - m4_items() - 4;
  return own < 1 ? M4R::item_label(item) : creep.item_label(own);
}

int M4RC::item_type(int item) const {
  const int own = item - m4_items() - 4;
  return own < 1 ? M4R::item_type(item) : creep.item_type(own);
}

CString M4RC::item_units(int item) const {
  const int own = item - m4_items() - 4;
  return own < 1 ? M4R::item_units(item) : creep.item_units(own);
}

void* M4RC::item_ptr(int item) const {
  const int own = item - m4_items() - 4;
  return own < 1 ? M4R::item_ptr(item) : creep.item_ptr(own);
}
