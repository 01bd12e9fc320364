// The crack record of an integration point and its element average.
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackAttr.h"

#include <algorithm>
#include <cstdio>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackOutputs.h"

// The 2 is the archive version of the record. Version 2 blocks hold one value more per crack than
// version 1, and Serialize widens the old ones on loading, so any further change of the block
// layout needs a new number and its own conversion there.
ZK_IMPLEMENT_OBJECT(ZKCrackAttr, ZKData, 2)
ZK_IMPLEMENT_OBJECT(ZKData_ELEMENT_CRACK_ATTR, ZKElemDataAttr, 1)

ZKCrackAttr& ZKCrackAttr::operator=(const ZKCrackAttr& src) {
  // Only these three members are copied. attribute_count need not be, since item_ptr sets it each
  // time it is asked for.
  dimension = src.dimension;
  number_of_cracks = src.number_of_cracks;
  values = src.values;
  return *this;
}

// Gives the record its layout and clears it. Each crack takes a block of d + 5 values: the d
// components of the normal, then size, COD, Sig_n, Sig_t and L_t. Two cracks in 3D need 2 * 8 = 16
// values.
void ZKCrackAttr::set(int n, int d) {
  number_of_cracks = n;
  dimension = d;
  // With no cracks the storage keeps its old length and is only zeroed, so the length of values
  // alone does not tell whether there are cracks.
  if (n > 0) values.resize(n * (d + 5));
  zero();
}

void ZKCrackAttr::zero() {
  for (int i = 1; i <= values.rows(); ++i) values(i) = 0.0;
}

// The crack count is tested first because storage can outlive the cracks. Two cracks in 3D give 3
// + 16 = 19 items.
int ZKCrackAttr::number_of_items() const { return number_of_cracks <= 0 ? 3 : 3 + values.rows(); }

CString ZKCrackAttr::item_label(int item) const {
  static const char* const names[] = {"N.cracks", "Dim", "N.attr"};
  if (item >= 1 && item <= 3) return names[item - 1];
  if (item < 4 || item > 3 + values.rows()) return "Unknown";
  // Splits the item number into crack c and position p in its block. With 3 dimensions and blocks
  // of 8, item 8 gives c = 1 and p = 5, hence tail[1] and "COD1"; item 12 gives c = 2 and p = 1,
  // hence "N2(1)".
  const int c = (item - 4) / block() + 1, p = (item - 4) % block() + 1;
  char text[32];
  // The order of these labels mirrors the storage order after the normal. Other code reads the COD
  // at dimension + 2, so the two must change together.
  static const char* const tail[] = {"Size%d", "COD%d", "Sig_n%d", "Sig_t%d", "L_t%d"};
  if (p <= dimension)
    std::snprintf(text, sizeof text, "N%i(%i)", c, p);
  else
    std::snprintf(text, sizeof text, tail[p - dimension - 1], c);
  return text;
}

int ZKCrackAttr::item_type(int item) const {
  // The three leading items are integer counts (3); the crack values are reals (5).
  if (item <= 0 || item > 3 + values.rows()) return 0;
  return item <= 3 ? 3 : 5;
}

CString ZKCrackAttr::item_units(int item) const {
  if (item <= 3 || item > 3 + values.rows()) return "None";
  const ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return "None";
  const int p = (item - 4) % block() + 1;
  // Sig_n and Sig_t follow size and COD, so in 3D they are at positions 6 and 7 of the block.
  const bool stress = p == dimension + 3 || p == dimension + 4;
  return model->units[stress ? ZK_UNITS_STRESS : ZK_UNITS_LENGTH].name;
}

// Returns addresses inside the record, so they hold only until values is resized. Item 4 is the
// first stored value, values(1).
void* ZKCrackAttr::item_ptr(int item) const {
  auto* self = const_cast<ZKCrackAttr*>(this);
  switch (item) {
    case 1: return &self->number_of_cracks;
    case 2: return &self->dimension;
    // Written at each request, so it needs no set-up in the constructor, in set or in Serialize.
    case 3: attribute_count = 5; return &self->attribute_count;
    default: break;
  }
  if (item < 4 || item > 3 + values.rows()) return nullptr;
  return &self->values(item - 3);
}

void ZKCrackAttr::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << dimension << number_of_cracks;
    values.Serialize(ar);
    return;
  }
  ar >> dimension >> number_of_cracks;
  // The values are read before the counts are checked against them. The check asks for dimension +
  // 4 values per crack, the block size of version 1, so that older records pass and reach the
  // widening below.
  values.Serialize(ar);
  // Counts that do not fit the stored values are not trusted.
  if (dimension < 0 || dimension > 3 || number_of_cracks < 0 ||
      (number_of_cracks > 0 && values.rows() < number_of_cracks * (dimension + 4)))
    throw_zk(ZKException, 303, "crack record");
  const int version = ZKObject::get_archive_version_id(GetThisClass());
  if (version == 1 && number_of_cracks > 0) {
    // Older records have no L_t: widen each block by one value.
    RCV old = values;
    values.resize(number_of_cracks * (dimension + 5));
    zero();
    // The copy in old is needed because zero() has just cleared the values. In 3D the first value
    // of crack 2 moves from old(8) to values(9), and L_t at the end of each block stays 0.
    for (int c = 0; c < number_of_cracks; ++c)
      for (int p = 1; p <= dimension + 4; ++p) values(c * (dimension + 5) + p) = old(c * (dimension + 4) + p);
  }
}

ZKData_ELEMENT_CRACK_ATTR::ZKData_ELEMENT_CRACK_ATTR(const char* suffix)
    : ZKElemDataAttr(CString("CRACK_ATTRIBUTES") + (suffix != nullptr ? suffix : ""), 3, 1, 0, 1) {}

void ZKData_ELEMENT_CRACK_ATTR::Serialize(CArchive& ar) {
  // Base data, reserved and the element record must be written and read in this same order.
  ZKElemDataAttr::Serialize(ar);
  if (ar.IsStoring())
    ar << reserved;
  else
    ar >> reserved;
  element_record.Serialize(ar);
}

// Returns 0 only when there is a current record and the ids match its location one by one.
int ZKData_ELEMENT_CRACK_ATTR::new_items_mapping_needed(AB_UM<int, int>& ids) {
  if (current_record == nullptr || ids.GetSize() != location_id.GetSize()) return 1;
  for (int i = 1; i <= ids.GetSize(); ++i)
    if (ids(i) != location_id(i)) return 1;
  return 0;
}

// The pointers are untyped, so the caller must pass two ZKCrackAttr records, and they must be
// distinct.
void ZKData_ELEMENT_CRACK_ATTR::transform_data(RM& T, void* from, void* to) {
  zk_fr_detail::rotate_crack_record(T, *static_cast<ZKCrackAttr*>(from), *static_cast<ZKCrackAttr*>(to));
}

// Averages the crack records of the element's integration points into element_record and returns
// it in element axes where a frame is available. status separates ids out of range
// (ZK_NO_LOCATION) from places that exist but hold nothing (ZK_NO_DATA); depth tells how far the
// ids were followed.
ZKObject* ZKData_ELEMENT_CRACK_ATTR::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = FE_Model_Ptr.get();
  depth = 1;
  status = ZK_NO_LOCATION;
  if (model == nullptr || ids.GetSize() < 2) return nullptr;
  const int g = ids(1), e = ids(2);
  if (g < 1 || g > zk_model_access::number_of_element_groups(model)) return nullptr;
  status = ZK_NO_DATA;
  if (zk_model_access::element_group_own_id(model, g) < 1 || zk_model_access::is_active_elem_group(model, g) == 0)
    return nullptr;
  depth = 2;
  const int elements = zk_model_access::number_of_elements(model, g);
  if (e < 1 || e > elements) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  if (zk_model_access::element_own_id(model, g, e) < 1 || zk_model_access::is_active_element(model, g, e) == 0)
    return nullptr;
  const int points = zk_model_access::element_state_integ_points(model, g, e);
  if (points <= 0) {
    // Clears the average of the element served before, so that it cannot be taken for this one.
    element_record.set(0, 0);
    return nullptr;
  }
  const CString name = label();
  // The cast gives null both for absent data and for an object of another class, so callers test
  // the result.
  auto record = [&](int p) {
    return dynamic_cast<ZKCrackAttr*>(zk_model_access::element_state_data(model, g, e, p, name, name.GetLength()));
  };
  int n = 0;
  // Point 1 sets the dimension of the average; points with another dimension are left out below,
  // since their blocks are laid out differently.
  const ZKCrackAttr* first = record(1);
  for (int p = 1; p <= points; ++p)
    if (const ZKCrackAttr* r = record(p)) n = std::max(n, static_cast<int>(r->number_of_cracks));
  const int d = first != nullptr ? first->dimension : 0;
  element_record.set(n, d);
  if (n > 0) {
    // Points may have different numbers of cracks, so each crack number has its own count. If 3 of
    // 8 points have a second crack, its sums are divided by 3, not 8.
    std::vector<int> count(n + 1, 0);
    for (int p = 1; p <= points; ++p) {
      ZKCrackAttr* r = record(p);
      if (r == nullptr || r->dimension != d) continue;
      for (int c = 1; c <= r->number_of_cracks && c <= n; ++c) {
        for (int k = 1; k <= 4; ++k) element_record.at(c, d + k) += r->at(c, d + k);
        // s compares this normal with the sum so far. With a sum of (1,0,0) and a normal of
        // (-1,0,0), s is -1 and the normal is subtracted, giving (2,0,0). For the first point the
        // sum is zero, so s is 0 and the normal is added as it stands.
        double s = 0.0;
        for (int k = 1; k <= d; ++k) s += element_record.at(c, k) * r->at(c, k);
        // Opposite normals of one crack do not cancel.
        for (int k = 1; k <= d; ++k) element_record.at(c, k) += s >= 0.0 ? r->at(c, k) : -r->at(c, k);
        ++count[c];
      }
    }
    for (int c = 1; c <= n; ++c) {
      if (count[c] == 0) continue;
      for (int k = 1; k <= d + 4; ++k) element_record.at(c, k) /= count[c];
    }
  }
  // An element without cracks also counts as found: its record then reports zero cracks.
  status = ZK_DATA_FOUND;
  depth = 2;
  return zk_fr_detail::in_element_axes(*this, g, e, element_record, rotated);
}
