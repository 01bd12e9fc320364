// ZKElementBodyLoad: construction, archive, input, suffixes and data items.
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"

#include <cstdio>

#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Keeps the components of an element body load with its mnode selection, and moves them through
// input, archive and a numbered item interface. read fills the fields from keywords and then
// registers two attributes whose names carry a suffix made from the selection; description uses
// the same suffix. The item functions share one numbering: up to 16 belongs to the base class, 17
// to 22 are fixed fields, and from 23 on come the components. A change to that numbering has to be
// made in all four of them.
ZK_IMPLEMENT_OBJECT(ZKElementBodyLoad, ZKElementLoad, 4)

void zk_grow_zeroed(AB_UM<double, double>& v, int n) {
  // Only grows: a vector that is long enough is left alone, and otherwise just the new entries are
  // set to 0, so values read earlier survive.
  const int old = v.GetSize();
  if (n <= old) return;
  v.SetSize(n, -1);
  for (int i = old + 1; i <= n; ++i) v(i) = 0.0;
}

namespace {

ZKFEModel* model_or_401() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

// Without a model the name is empty rather than an error, unlike model_or_401.
CString unit_name(int type) {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[type].name : CString();
}

}  // namespace

// Needs an existing model, else error 401 is thrown. A dimension of 0 or less still gives one
// component.
ZKElementBodyLoad::ZKElementBodyLoad() {
  ZKFEModel* model = model_or_401();
  const int d = model->get_dimension();
  zk_grow_zeroed(components, d > 0 ? d : 1);
}

void ZKElementBodyLoad::Serialize(CArchive& ar) {
  ZKElementLoad::Serialize(ar);
  if (ar.IsStoring()) {
    ar << mnode_ids << mnode_loads << mnode_dofs_mask << mnode_max_distance << mnode_coeff << mnode_dim1 << mnode_dim2
       << mnode_dim3;
    components.Serialize(ar);
    return;
  }
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  if (v < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  // Set before the version is examined, because archives below version 3 hold no dimensions. A
  // version 2 archive thus fills the five mnode fields and keeps 1 for all three.
  mnode_dim1 = mnode_dim2 = mnode_dim3 = 1;
  if (v == 1) {
    // A version 1 archive has no mnode fields, so values the object already held are cleared
    // instead of staying behind.
    mnode_ids.Empty();
    mnode_loads.Empty();
    mnode_dofs_mask = 0;
    mnode_max_distance = 0.0;
    mnode_coeff = 0.0;
  } else {
    ar >> mnode_ids >> mnode_loads >> mnode_dofs_mask >> mnode_max_distance >> mnode_coeff;
    if (v >= 3) ar >> mnode_dim1 >> mnode_dim2 >> mnode_dim3;
  }
  // The components come last in each version, matching the storing branch, so new fields have to
  // be read before them.
  components.Serialize(ar);
}

CString ZKElementBodyLoad::description() const {
  std::string suffix;
  body_load_suffix(suffix);
  return ZKElementLoad::description() + CString(suffix.c_str());
}

// Ids "A", loads "B" and mask 3 give "_A_B_3"; empty names and a zero mask leave no part.
void ZKElementBodyLoad::body_load_suffix(std::string& suffix) const {
  suffix.clear();
  if (!mnode_ids.IsEmpty()) suffix += std::string("_") + mnode_ids.GetString();
  if (!mnode_loads.IsEmpty()) suffix += std::string("_") + mnode_loads.GetString();
  if (mnode_dofs_mask != 0) suffix += "_" + std::to_string(mnode_dofs_mask);
}

// Compares the fields rather than the joined text, since ids "A" alone and loads "A" alone would
// both read "_A".
int ZKElementBodyLoad::has_same_suffices(const ZKElementBodyLoad& other) const {
  return mnode_ids == other.mnode_ids && mnode_loads == other.mnode_loads && mnode_dofs_mask == other.mnode_dofs_mask
             ? 1
             : 0;
}

int ZKElementBodyLoad::has_same_suffices_and_elem_coeffs(const ZKElementBodyLoad& other) const {
  return has_same_coeffs(other, ZK_ELEM_LOAD_ABS_TOL, ZK_ELEM_LOAD_REL_TOL) != 0 && has_same_suffices(other) != 0 ? 1
                                                                                                                 : 0;
}

// Every call on a body load raises error 303.
void ZKElementBodyLoad::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>&) { throw_zk(ZKException, 303, "0"); }

namespace {

constexpr int kBodyKeywords = static_cast<int>(std::size(ZK_BODY_LOAD_KEYWORDS));
// The values are indices into ZK_BODY_LOAD_KEYWORDS, so both must keep the same order. read also
// computes component numbers from B_X and B_ROT_X, which requires each group of three to stay
// consecutive.
enum BodyKeyword {
  B_VALUE, B_X, B_Y, B_Z, B_ROT_X, B_ROT_Y, B_ROT_Z, B_DOF, B_MNODE_IDS, B_MNODE_LOADS, B_MASK, B_DISTANCE,
  B_DIM1, B_DIM2, B_DIM3
};

[[noreturn]] void syntax_error(ZKIStream& in) { throw_zk_in(in, ZKInpFExc, 501); }

template <class T>
T read_number(ZKIStream& in) {
  T v{};
  if ((in >> v).fail()) syntax_error(in);
  return v;
}

}  // namespace

int ZKElementBodyLoad::read() {
  ZKElementLoad::read();
  ZKIStream& in = zkinp;
  // Only the components the vector has are cleared (a one-dimensional model has one).
  for (int i = 1; i <= 3 && i <= components.GetSize(); ++i) components(i) = 0.0;
  for (;;) {
    // An index outside the table ends the load's own input.
    const int k = in.read_keyword(kBodyKeywords, ZK_BODY_LOAD_KEYWORDS);
    if (k < 0 || k >= kBodyKeywords) break;
    switch (k) {
      case B_VALUE: break;
      case B_X:
      case B_Y:
      case B_Z: {
        const int i = k - B_X + 1;
        // X, Y and Z never enlarge the vector: with two components, a Z value is a syntax error.
        if (components.GetSize() < i) syntax_error(in);
        components(i) = read_number<double>(in);
        break;
      }
      case B_ROT_X:
      case B_ROT_Y:
      case B_ROT_Z: {
        // Rotations are components 4 to 6. B_ROT_Y gives 5, and a vector of two grows to five with
        // 3 and 4 set to 0.
        const int i = k - B_ROT_X + 4;
        // Read before the vector grows, so bad input leaves its size unchanged.
        const double v = read_number<double>(in);
        zk_grow_zeroed(components, i);
        components(i) = v;
        break;
      }
      case B_DOF: {
        const int i = read_number<int>(in);
        // A dof number names a bit of a node key: 1 to 32.
        if (i < 1 || i > 32) syntax_error(in);
        const double v = read_number<double>(in);
        zk_grow_zeroed(components, i);
        components(i) = v;
        break;
      }
      case B_MNODE_IDS:
      case B_MNODE_LOADS: {
        CString& name = k == B_MNODE_IDS ? mnode_ids : mnode_loads;
        name.Empty();
        if (in.read_quotation(name) < 0) syntax_error(in);
        break;
      }
      case B_MASK: mnode_dofs_mask = static_cast<uint32_t>(read_number<unsigned int>(in)); break;
      case B_DISTANCE: mnode_max_distance = read_number<double>(in); break;
      case B_DIM1: mnode_dim1 = read_number<int>(in); break;
      case B_DIM2: mnode_dim2 = read_number<int>(in); break;
      // Takes B_DIM3, the one keyword without a case of its own; a keyword added to the table
      // needs its own case or it would end up here.
      default: mnode_dim3 = read_number<int>(in); break;
    }
  }
  // Built after the loop, as the ids, loads and mask may come in any order among the keywords.
  std::string suffix;
  body_load_suffix(suffix);
  zk_register_element_load_attributes("ELEM_BODY_LOAD_INCR", suffix, "ZKData_CURRENT_ELEM_BODY_LOAD_INCR");
  zk_register_element_load_attributes("TOTAL_ELEM_BODY_LOAD", suffix, "ZKData_CURRENT_TOTAL_ELEM_BODY_LOAD");
  return 1;
}

CString ZKElementBodyLoad::item_label(int item) const {
  if (item <= 16) return ZKElementLoad::item_label(item);
  switch (item) {
    case 17: return "Element load type";
    case 18: return "Mnode Ids selection";
    case 19: return "MNode Load selection";
    case 20: return "Mask";
    case 21: return "Max. dist.";
    case 22: return "MnodeCoeff";
    default: break;
  }
  // Item 23 is component 1, labelled "Body 1".
  if (item - 22 <= components.GetSize()) {
    char text[32];
    std::snprintf(text, sizeof text, "Body %i", item - 22);
    return text;
  }
  return "Unknown";
}

// The code must fit what item_ptr returns for the same item: 1 for plain text, 2 for a CString, 3
// for the mask and 5 for a double. Items 21 and 22 reach the default with -1 and 0, which pass the
// size test even for an empty vector.
int ZKElementBodyLoad::item_type(int item) const {
  if (item <= 16) return ZKElementLoad::item_type(item);
  switch (item) {
    case 17: return 1;
    case 18:
    case 19: return 2;
    case 20: return 3;
    default: return item - 22 <= components.GetSize() ? 5 : 0;
  }
}

CString ZKElementBodyLoad::item_units(int item) const {
  if (item <= 16) return ZKElementLoad::item_units(item);
  // Tested before the general range up to 22, which would otherwise report "None" for the
  // distance.
  if (item == 21) return unit_name(ZK_UNITS_LENGTH);
  if (item <= 22) return "None";
  if (item - 22 <= components.GetSize()) return unit_name(ZK_UNITS_FORCE) + "/" + unit_name(ZK_UNITS_LENGTH) + "^3";
  return "Unknown";
}

// Hands out writable addresses of the members although the method is const, so writes through them
// change the load. Item 17 points to a string literal and must only be read.
void* ZKElementBodyLoad::item_ptr(int item) const {
  if (item <= 16) return ZKElementLoad::item_ptr(item);
  auto* self = const_cast<ZKElementBodyLoad*>(this);
  switch (item) {
    case 17: return const_cast<char*>("Body");
    case 18: return &self->mnode_ids;
    case 19: return &self->mnode_loads;
    case 20: return &self->mnode_dofs_mask;
    case 21: return &self->mnode_max_distance;
    case 22: return &self->mnode_coeff;
    default: break;
  }
  const int i = item - 22;
  // The address lies inside the vector's storage, so it should not be kept across a call that may
  // enlarge the vector, such as read.
  return i <= components.GetSize() ? &self->components(i) : nullptr;
}
