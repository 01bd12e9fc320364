// The material base: construction, copying, archiving, data items, label and the base
// behaviour of the material interface.
#include "ZKMaterial/ZKMaterial.h"

#include "ClassLib/CArchive.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterialModel.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// The class record by hand: the base material's own copy factory is an assertion, so that
// every concrete material supplies its own.
CObject* ZKMaterial::CreateObject() { return new (std::nothrow) ZKMaterial(0, 0); }
// The base record named here links the class into the runtime hierarchy under ZKData, so it has to
// follow the real C++ base.
CRuntimeClass* ZKMaterial::_GetBaseClass() { return ZKData::GetThisClass(); }
CRuntimeClass ZKMaterial::classZKMaterial = {"ZKMaterial",     (int)sizeof(ZKMaterial), 1u, &ZKMaterial::CreateObject,
                                             &ZKMaterial::_GetBaseClass, nullptr, nullptr};
CRuntimeClass* ZKMaterial::GetThisClass() { return &ZKMaterial::classZKMaterial; }
CRuntimeClass* ZKMaterial::GetRuntimeClass() const { return &ZKMaterial::classZKMaterial; }
// This static object enters the class record in the runtime class list while the program loads,
// before a material can be looked up by its class name.
static AFX_CLASSINIT _init_ZKMaterial(&ZKMaterial::classZKMaterial);

// The cast is to a reference, so a source of another class raises std::bad_cast instead of giving
// a partly filled material.
ZKMaterial::ZKMaterial(const ZKObject& src) : ZKMaterial(dynamic_cast<const ZKMaterial&>(src)) {}
ZKObject& ZKMaterial::operator=(const ZKObject& src) { return *this = dynamic_cast<const ZKMaterial&>(src); }
ZKObject* ZKMaterial::copy_constructor(const ZKObject&) { raise_not_provided(__LINE__); }
ZKCopyConstructorPtr ZKMaterial::get_copy_constructor_ptr() const { raise_not_provided(__LINE__); }

// The caller hands in its own __LINE__, so the exception points at the slot that a concrete
// material had to supply and not at this helper.
void ZKMaterial::raise_not_provided(int line) {
  throw zk_make_exception<ZKException>(line, __FILE__, __TIMESTAMP__, ZKException::zk_module, 303, "0");
}

// ---------------------------------------------------------------------------------

ZKMaterial::ZKMaterial(int n, int thread) : thread_index(thread) {
  // A material made with n = 0, as CreateObject makes it, gets no matrices and relies on Serialize
  // or a derived class to supply them.
  if (n <= 0) return;
  RMO* matrix = nullptr;
  int slot = -1;
  allocate_resize_object_ptr(data_heap, ZK_ELASTIC_STIFFNESS_NAME, slot, n, n, matrix, -1);
  elast_stiff_id = slot;
  // The slot variable is passed by reference and still holds the stiffness entry here; putting it
  // back to -1 keeps the compliance from being tied to that same entry.
  slot = -1;
  allocate_resize_object_ptr(data_heap, ZK_ELASTIC_COMPLIANCE_NAME, slot, n, n, matrix, -1);
  elast_compl_id = slot;
}

ZKMaterial::ZKMaterial(const ZKMaterial& src) : ZKData(src) { copy_fields(src); }

ZKMaterial::~ZKMaterial() = default;

ZKMaterial& ZKMaterial::operator=(const ZKMaterial& src) {
  // Self-assignment is skipped, so that no field is assigned from itself.
  if (this != &src) {
    ZKData::operator=(src);
    copy_fields(src);
  }
  return *this;
}

// Both the copy constructor and the assignment go through here, so a field added to the class has
// to be added here too or both lose it. The slot numbers stay meaningful only because data_heap is
// copied along with them.
void ZKMaterial::copy_fields(const ZKMaterial& src) {
  id = src.id;
  name = src.name;
  data_heap = src.data_heap;
  elast_stiff_id = src.elast_stiff_id;
  elast_compl_id = src.elast_compl_id;
  properties = src.properties;
  thread_index = src.thread_index;
}

void ZKMaterial::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  id.Serialize(ar);
  if (ar.IsStoring()) {
    ar << name;
    // The casts fix the stored width at 32 bits, and the reading branch below has to take the
    // three numbers in the same order.
    ar << static_cast<int32_t>(elast_stiff_id) << static_cast<int32_t>(elast_compl_id)
       << static_cast<int32_t>(properties);
  } else {
    ar >> name;
    ar >> elast_stiff_id >> elast_compl_id >> properties;
  }
  data_heap.Serialize(ar);
  // The slots can be checked only now, because they precede the heap in the archive.
  if (ar.IsStoring()) return;
  // The matrices are read through their slots as soon as a material is whole.
  for (const int slot : {elast_stiff_id, elast_compl_id}) {
    // Slot 0 means that the material has no such matrix, which is allowed here; get_elast_stiff
    // and get_elast_compl still refuse it when asked.
    if (slot == 0) continue;
    // With two heap entries, slots 1 and 2 are looked up, while 3 or -1 gives null and is refused
    // below.
    ZKObject* matrix = slot >= 1 && slot <= data_heap.GetSize() ? get_object_ptr(data_heap, slot) : nullptr;
    // A dynamic_cast of null is null, so one test catches a slot outside the heap, an empty slot
    // and an object of another class.
    if (dynamic_cast<RMO*>(matrix) == nullptr) throw_zk(ZKException, 303, "elast_matrix_id <= data_heap.GetSize()");
  }
}

CString ZKMaterial::label(ZKFEModel* model) const {
  CString format;
  // Without the format text in the resources the label is empty; no error is raised.
  if (ZKObject::load_ResourceString(317, format, "ZKFEModel") < 1) return CString();
  const int internal = id;
  ZKObject* map = SId<int, int, ZKMaterial>::smart_ids_map_of(model);
  // With an id map in the model the internal id is translated through it; otherwise the reference
  // id held by the id itself is printed.
  const CString input_id = map != nullptr ? mapped_zkint_to_zkstring(internal, *map, 0)
                                          : zkint_to_zkstring(id.get_ref_id(), 0);
  // These pointers borrow the buffers of input_id and name, so both strings have to outlive the
  // formatting call.
  const char* args[2] = {input_id.GetString(), name.GetString()};
  CString text;
  MyAfxFormatStrings(text, format.GetString(), args, 2);
  return text;
}

namespace {
// The matrix in a slot of the data heap; a slot outside the heap or without an object (a
// material without that matrix, or one restored from a damaged archive) is refused.
const RM& matrix_in_slot(const AOp_UM<Op_UM<ZKObject*>>& heap, int slot) {
  ZKObject* matrix = slot >= 1 && slot <= heap.GetSize()
                         ? get_object_ptr(const_cast<AOp_UM<Op_UM<ZKObject*>>&>(heap), slot)
                         : nullptr;
  if (matrix == nullptr) throw_zk(ZKException, 303, "elast_matrix_id <= data_heap.GetSize()");
  // The unchecked cast relies on the slots holding RMO objects, which Serialize verifies for a
  // material read from an archive.
  return *static_cast<RMO*>(matrix);
}
}  // namespace

const RM& ZKMaterial::get_elast_stiff() const { return matrix_in_slot(data_heap, elast_stiff_id); }
const RM& ZKMaterial::get_elast_compl() const { return matrix_in_slot(data_heap, elast_compl_id); }

// ---- ZKData slots: the name is the only item ----

CString ZKMaterial::description() const { return "Material Data"; }
int ZKMaterial::type_of_items() const { return ZK_ITEMS_MIXED; }
// Any number up to 1 is answered as the name, so 0 and negative numbers behave like item 1 here
// and in the slots below.
CString ZKMaterial::item_label(int item) const { return item <= 1 ? "Name           " : "UNKNOWN"; }
int ZKMaterial::item_type(int item) const { return item <= 1 ? ZK_ITEM_STRING : 0; }
unsigned int ZKMaterial::data_format() const { return 1; }
CString ZKMaterial::item_units(int item) const { return item <= 1 ? "None" : "Unknown"; }
// The pointer gives write access to the name even though the method is const.
void* ZKMaterial::item_ptr(int item) const { return item <= 1 ? const_cast<CString*>(&name) : nullptr; }
int ZKMaterial::number_of_items() const { return 1; }

// ---- the material interface: base behaviour ----

void ZKMaterial::write() const { raise_not_provided(__LINE__); }
int ZKMaterial::read() { raise_not_provided(__LINE__); }

// The slot numbers are kept although the heap is emptied, so get_elast_stiff and get_elast_compl
// refuse them from here on.
void ZKMaterial::delete_contents() {
  id.data_not_available();
  name.Empty();
  data_heap.RemoveAll();
  properties = 0;
  thread_index = -1;
}

// The return value 0 says that the parameter was not taken. The value is left untouched, so a
// caller has to look at the result before using it.
int ZKMaterial::change_parameter(const CString&, CString&) { return 0; }
int ZKMaterial::change_parameter(const CString&, int&) { return 0; }
int ZKMaterial::change_parameter(const CString&, double&) { return 0; }
int ZKMaterial::get_parameter(const CString&, double&) { return 0; }
int ZKMaterial::set_parameter(const CString&, double&) { return 0; }
RCVD* ZKMaterial::get_sigma(ZKMaterPoint&) { return nullptr; }

ZKMaterState* ZKMaterial::create_state() const { raise_not_provided(__LINE__); }
void ZKMaterial::reset_state(ZKMaterState&) const { raise_not_provided(__LINE__); }

// The slot has to name an RMO in the heap, since the cast is unchecked. The target receives the
// matrix values, so changing it afterwards does not touch the stored matrix.
void ZKMaterial::copy_matrix(int32_t slot, RM& target) const {
  RMO* stored = static_cast<RMO*>(get_object_ptr(const_cast<AOp_UM<Op_UM<ZKObject*>>&>(data_heap), slot));
  target = static_cast<const RM&>(*stored);
}

// The base material is linear: tangent and secant are both the stored elastic matrix and the point
// plays no part. A nonlinear material has to override these.
void ZKMaterial::tangent_stiff(ZKMaterPoint&, RM& D) { copy_matrix(elast_stiff_id, D); }
void ZKMaterial::secant_stiff(ZKMaterPoint&, RM& D) { copy_matrix(elast_stiff_id, D); }
void ZKMaterial::tangent_compl(ZKMaterPoint&, RM& C) { copy_matrix(elast_compl_id, C); }
void ZKMaterial::secant_compl(ZKMaterPoint&, RM& C) { copy_matrix(elast_compl_id, C); }
void ZKMaterial::elast_stiff(RM& D) { copy_matrix(elast_stiff_id, D); }
void ZKMaterial::elast_stiff(ZKMaterPoint&, RM& D) { copy_matrix(elast_stiff_id, D); }
void ZKMaterial::elast_compl(RM& C) { copy_matrix(elast_compl_id, C); }
void ZKMaterial::elast_compl(ZKMaterPoint&, RM& C) { copy_matrix(elast_compl_id, C); }
void ZKMaterial::calculate_elast_stiff() { raise_not_provided(__LINE__); }
void ZKMaterial::calculate_elast_compl() { raise_not_provided(__LINE__); }

double ZKMaterial::calculate_response(const RCV&, UpdateFlag, ZKMaterPoint&, RCV&) const {
  raise_not_provided(__LINE__);
}
// Nothing is rotated here; a material that keeps directional data in its state has to override
// this.
void ZKMaterial::transform_state(const RM&, ZKMaterPoint&) const {}
void ZKMaterial::register_output_data(const CString&) const { raise_not_provided(__LINE__); }

double ZKMaterial::get_weight_density(ZKMaterPoint&) const { return 0.0; }
double ZKMaterial::get_young_modulus(ZKMaterPoint&) const { return 0.0; }
double ZKMaterial::get_mu(ZKMaterPoint&) const { return 0.0; }
double ZKMaterial::get_fc(ZKMaterPoint&) const { return 0.0; }
double ZKMaterial::get_ft(ZKMaterPoint&) const { return 0.0; }
// Zero matters to ZKMaterPoint::apply_ASR_coeffs: when the mean GF factor differs from one, a
// fracture energy below 1e-10 makes it return before scaling any parameter.
double ZKMaterial::get_Gf(ZKMaterPoint&) const { return 0.0; }
double ZKMaterial::get_expansion_coeff(ZKMaterPoint&) const { return 0.0; }
double ZKMaterial::get_damping_alpha_coeff() const { return 0.0; }
double ZKMaterial::get_damping_beta_coeff() const { return 0.0; }

int ZKMaterial::get_elem_ideal_type(ZKMaterPoint& point) {
  // Constants already gathered for the element answer directly and save the lookup of the group
  // and the current model.
  if (const ZKPointConstants* constants = point.element_constants()) return constants->element_ideal;
  const int group = point.get_group_index();
  // A group below 1 names no group, so a null model is passed and the current one is not
  // consulted.
  return zk_material_model::point_ideal_type(group < 1 ? nullptr : zk_current_fe_model(), group);
}

void ZKMaterial::check(ZKFEModel*) {}

void ZKMaterial::preset_ZKMaterial(ZKElement*) { raise_not_provided(__LINE__); }
