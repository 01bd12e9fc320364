// Element type base: data, copying, archiving, the base answers of the virtual slots
// and the signature test of set_finite_element.
#include "ZKFEModel/ZKElementType.h"

#include <cstdlib>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// The last argument is the archive schema. Serialize branches on the stored number, so a change to
// the archived fields needs a new number here and a matching branch there.
ZK_IMPLEMENT_OBJECT(ZKElementType, ZKObject, 4)

namespace {
// The caller passes its own line so that the exception points to the slot that was called. Being
// noreturn, it also lets slots with a return type do without a return statement.
[[noreturn]] void must_be_provided(int line) {
  throw zk_make_exception<ZKException>(line, "Sources/ZKElementType/ZKElementType", __TIMESTAMP__, "ZKUtils_MFC", 303,
                                       "0");
}
}  // namespace

ZKElementType::ZKElementType() : eltype_name(" ") {}

ZKElementType::ZKElementType(const ZKElementType& src) : ZKObject(src) { copy_fields(src); }

ZKElementType::~ZKElementType() = default;

ZKElementType& ZKElementType::operator=(const ZKElementType& src) {
  if (this != &src) {
    ZKObject::operator=(src);
    copy_fields(src);
  }
  return *this;
}

// Everything but the boundary-load scratch vector.
void ZKElementType::copy_fields(const ZKElementType& src) {
  // The copy constructor and the assignment both rely on this list, so a new member has to be
  // added here or copies will silently lose it.
  number_of_nodes = src.number_of_nodes;
  node_dofs = src.node_dofs;
  node_local_dofs = src.node_local_dofs;
  number_of_integ_points = src.number_of_integ_points;
  eltype_name = src.eltype_name;
  element_flags = src.element_flags;
  linearity = src.linearity;
  gamma_ref = src.gamma_ref;
  gamma_coeff = src.gamma_coeff;
  element_shape = src.element_shape;
  processing_flags = src.processing_flags;
  recovers_nothing = src.recovers_nothing;
  // This is only a hint to a position in the heap. A copied value that does not fit is corrected
  // by register_fe_group_and_request.
  fe_signature_index = src.fe_signature_index;
}

// Reading must follow the order of writing exactly. The members recovers_nothing and
// fe_signature_index are not archived and keep the values they had before loading.
void ZKElementType::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    // The casts fix the width in the archive at 32 bits, whatever the type of the member.
    ar << static_cast<int32_t>(number_of_nodes) << static_cast<int32_t>(number_of_integ_points);
    ar << eltype_name;
    ar << static_cast<int32_t>(linearity) << gamma_ref << gamma_coeff << static_cast<int32_t>(element_shape)
       << static_cast<int32_t>(element_flags) << static_cast<int32_t>(processing_flags);
  } else {
    const int version_id = get_archive_version_id(GetThisClass());
    if (!(version_id > 0))
      throw zk_make_exception<ZKException>(__LINE__, "Sources/ZKElementType/ZKElementType", __TIMESTAMP__,
                                           "ZKUtils_MFC", 303, "version_id > 0");
    // Everything is read into 32-bit locals first, to match what was written. Their zero start
    // matters: an archive older than schema 4 has no processing flags, and the member then becomes
    // 0.
    int32_t nodes = 0, points = 0, lin = 0, shape = 0, flags = 0, processing = 0, skipped = 0;
    ar >> nodes >> points;
    ar >> eltype_name;
    ar >> lin >> gamma_ref >> gamma_coeff >> shape;
    // The value has to be consumed although it is dropped, or the flags after it would be read
    // from the wrong place.
    if (version_id == 2) ar >> skipped;  // a field of that schema that is no longer kept
    ar >> flags;
    if (version_id >= 4) ar >> processing;
    number_of_nodes = nodes;
    number_of_integ_points = points;
    linearity = lin;
    element_shape = shape;
    element_flags = flags;
    processing_flags = processing;
  }
  node_local_dofs.Serialize(ar);
  node_dofs.Serialize(ar);
}

// ---- slots the element classes must provide ----

void ZKElementType::preset_finite_element(unsigned) { must_be_provided(__LINE__); }
void ZKElementType::set_finite_element(ZKElementGroup*, unsigned, int) { must_be_provided(__LINE__); }
void ZKElementType::calculate_element(ZKElementGroup*, ZKElement*, ZKGlobalVector*, unsigned) {
  must_be_provided(__LINE__);
}
void ZKElementType::add_element_load_to_rhs_bcs(int, ZKElementGroup*, ZKElement*, ZKGlobalVector*, double, int, int,
                                                int, int) {
  must_be_provided(__LINE__);
}
void ZKElementType::calculate_element_smooth(int, int, ZKDataAttr*, ZKDataAttr*) { must_be_provided(__LINE__); }
ZKObject* ZKElementType::get_idealisation_ptr() { must_be_provided(__LINE__); }
int ZKElementType::get_local_tau_dim() { must_be_provided(__LINE__); }
int ZKElementType::fix_rotations(ZKObject*, ZKElementGroup*, ZKElement*, int, unsigned, RCV&, RCV&, RCV&, int, double,
                                 double, double, double, int, ZKLhsBC*, ZKLhsBC*, ZKLhsBC*) {
  must_be_provided(__LINE__);
}

// Unlike the slots above, this one does not throw: it issues a message and fills the whole matrix
// with zeros, so that the caller gets defined values.
void ZKElementType::calculate_integ_point_coords(const RM&, AOp_UM<Op_UM<ZKObject*>>&, RM& coords, int, ZKElement*) {
  zk_issue_message("ZKFEModel", 712, ClassName(), eltype_name);
  for (int j = 1; j <= coords.columns(); ++j)
    for (int i = 1; i <= coords.rows(); ++i) coords(i, j) = 0.0;
}

// ---- shapes ----

int ZKElementType::get_number_of_points_linear_element(int shape) {
  switch (shape) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 8;
    case 5: return 4;
    case 6: return 6;
    case 8: return 8;
    case 9: return 6;
    case 10: return 3;
    case 11: return 4;
    // Shape 7 and unknown shapes have no linear form here and give 0.
    default: return 0;
  }
}

int ZKElementType::get_number_of_points_quadratic_element(int shape) {
  // These are thresholds, not full node counts: each is one more than the linear count, as 9 = 8 +
  // 1 for shape 4. Shape 7 is the exception, with 3 against a linear 0. Entry 0 is padding because
  // shapes start at 1.
  static const int threshold[] = {0, 3, 4, 5, 9, 5, 7, 3, 9, 7, 4, 5};
  return shape >= 1 && shape <= 11 ? threshold[shape] : 0;
}

// ---- component maps ----

int ZKElementType::map_elem_ideal_to_global(int ideal_type, int component) {
  // Each row lists the global component for the element's own components in order. Component 3 of
  // a plane type is global 4, and component 4 of a shell type is global 6.
  static const int plane[] = {1, 2, 4}, axi[] = {1, 2, 4, 3}, brick[] = {1, 2, 3, 4, 5, 6}, truss[] = {1},
                   beam[] = {1, 4, 6}, gap2[] = {1, 2}, gap3[] = {1, 2, 3}, shell[] = {1, 2, 4, 6, 5};
  const int* row = nullptr;
  int n = 0;
  switch (ideal_type) {
    case 1: case 2: case 3: row = plane; n = 3; break;
    case 4: row = axi; n = 4; break;
    case 5: case 16: row = brick; n = 6; break;
    case 6: case 7: case 8: case 14: case 15: row = truss; n = 1; break;
    case 9: case 13: case 17: row = beam; n = 3; break;
    case 10: row = gap2; n = 2; break;
    case 11: row = gap3; n = 3; break;
    case 12: case 18: row = shell; n = 5; break;
    default: return component;
  }
  // Zero means that the type has no such component, whereas an unknown type returns the component
  // unchanged.
  return component >= 1 && component <= n ? row[component - 1] : 0;
}

int ZKElementType::map_elem_global_to_ideal(int ideal_type, int component) {
  // The rows are indexed by the global component and always have six entries, with 0 where the
  // type lacks it. For the shell row, global 4 gives 3 and global 6 gives 4, while global 3 gives
  // 0.
  static const int plane[] = {1, 2, 0, 3, 0, 0}, axi[] = {1, 2, 4, 3, 0, 0}, brick[] = {1, 2, 3, 4, 5, 6},
                   truss[] = {1, 0, 0, 0, 0, 0}, beam[] = {1, 0, 0, 2, 0, 3}, gap2[] = {1, 2, 0, 0, 0, 0},
                   gap3[] = {1, 2, 3, 0, 0, 0}, shell[] = {1, 2, 0, 3, 5, 4};
  const int* row = nullptr;
  switch (ideal_type) {
    case 1: case 2: case 3: row = plane; break;
    case 4: row = axi; break;
    case 5: case 13: case 16: row = brick; break;  // BEAM_NL_3D: see the report on its pair
    case 6: case 7: case 8: case 14: case 15: row = truss; break;
    case 9: case 17: row = beam; break;
    case 10: row = gap2; break;
    case 11: row = gap3; break;
    case 12: case 18: row = shell; break;
    default: return component;
  }
  return component >= 1 && component <= 6 ? row[component - 1] : 0;
}

// ---- set_finite_element signature ----

// The heap keeps (group, request, step, iteration) of the last set-up; the class must
// set up again unless the group, step and iteration agree and the stored request covers
// the one asked for.
int ZKElementType::register_fe_group_and_request(ZKElementGroup* group, unsigned request,
                                                 AOp_UM<Op_UM<ZKObject*>>& heap, int reset) {
  typedef AB_UM<unsigned int, unsigned int> Signature;
  // A reset returns before the model is looked up, so it also works when no model is current.
  if (reset != 0) {
    // A missing signature is made empty, which the next call takes as no set-up yet: the
    // resets of later groups then find it by the hint instead of searching the heap.
    int index = -1;
    Signature* signature = nullptr;
    allocate_object_ptr(heap, "SetFE_Signature", index, signature, fe_signature_index);
    if (fe_signature_index != index) fe_signature_index = index;
    signature->Zero();
    return 1;
  }
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr)
    throw zk_make_exception<ZKAllocExc>(__LINE__, "Sources/ZKElementType/ZKElementType", __TIMESTAMP__, "ZKUtils_MFC",
                                        401);
  // The sign of the group id is ignored, and 0 stands for a call without a group.
  const int group_index = group != nullptr ? std::abs(static_cast<int>(group->group_id)) : 0;
  const unsigned now[4] = {static_cast<unsigned>(group_index), request, static_cast<unsigned>(model->current_step_id),
                           static_cast<unsigned>(model->current_iteration)};
  int index = -1;
  Signature* signature = nullptr;
  const int created = allocate_object_ptr(heap, "SetFE_Signature", index, signature, fe_signature_index);
  // The type is shared by the threads of the element loop, which all read it: the hint
  // is written only when it moves, so that its line is not taken from them at every group.
  if (fe_signature_index != index) fe_signature_index = index;
  const bool had_four = signature->GetSize() == 4;
  // A signature of another length cannot be compared. It is brought to four entries and then
  // filled, and the call reports that a set-up is needed.
  if (!had_four) signature->SetSize(4, -1);
  if (created == 0 && had_four) {
    const Signature& s = *signature;
    // The request is a set of bits. A stored 7 covers a request for 3, since 7 & 3 = 3; a stored 4
    // does not cover 6, since 4 & 6 = 4.
    if (s(1) == now[0] && (s(2) & now[1]) == now[1] && s(3) == now[2] && s(4) == now[3]) return 0;
  }
  // The new request replaces the stored one and is not merged with it. Since the signature now
  // counts this set-up as done, a caller that gets 1 has to carry it out.
  for (int k = 0; k < 4; ++k) (*signature)(k + 1) = now[k];
  return 1;
}
