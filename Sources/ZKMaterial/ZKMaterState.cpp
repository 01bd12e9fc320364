// The material state base: labelled items, their lookup and the in-place assignment.
#include "ZKMaterial/ZKMaterState.h"

#include "ClassLib/CArchive.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKThreadContainer.h"

namespace {

// The base has no copy factory: every concrete state class supplies its own.
[[noreturn]] void raise_no_copy_factory(int line) {
  throw zk_make_exception<ZKException>(line, __FILE__, __TIMESTAMP__, ZKException::zk_module, 303, "0");
}

// The calling thread's hint of the last item found by name.
constexpr int kLookupHintEntry = 194;

// The variable parameters live beside the geometries and are created by name.
RCVD* new_variable_parameters(int n) {
  ZKObject* made = ZKObject::create_default_object("ZKVariableParameters", nullptr);
  RCVD* parameters = dynamic_cast<RCVD*>(made);
  if (parameters == nullptr) {
    delete made;
    throw_zk(ZKAllocExc, 401);
  }
  parameters->resize(n);
  parameters->RCV::zero();
  return parameters;
}

}  // namespace

CObject* ZKMaterState::CreateObject() { return new (std::nothrow) ZKMaterState(0, 0); }
CRuntimeClass* ZKMaterState::_GetBaseClass() { return ZKObject::GetThisClass(); }
CRuntimeClass ZKMaterState::classZKMaterState = {
    "ZKMaterState", (int)sizeof(ZKMaterState), 1u, &ZKMaterState::CreateObject, &ZKMaterState::_GetBaseClass,
    nullptr,        nullptr};
CRuntimeClass* ZKMaterState::GetThisClass() { return &ZKMaterState::classZKMaterState; }
CRuntimeClass* ZKMaterState::GetRuntimeClass() const { return &ZKMaterState::classZKMaterState; }
static AFX_CLASSINIT _init_ZKMaterState(&ZKMaterState::classZKMaterState);

ZKMaterState::ZKMaterState(const ZKObject& src) : ZKMaterState(dynamic_cast<const ZKMaterState&>(src)) {}
ZKObject* ZKMaterState::copy_constructor(const ZKObject&) { raise_no_copy_factory(__LINE__); }
ZKCopyConstructorPtr ZKMaterState::get_copy_constructor_ptr() const { raise_no_copy_factory(__LINE__); }

// Items only: objects of the same class are assigned in place, the others replaced by
// copies; thread_index stays.
ZKObject& ZKMaterState::operator=(const ZKObject& src) {
  const ZKMaterState& state = dynamic_cast<const ZKMaterState&>(src);
  if (&state != this) items = state.items;
  return *this;
}

ZKMaterState& ZKMaterState::operator=(const ZKMaterState& src) {
  if (&src == this) return *this;
  thread_index = src.thread_index;
  ZKObject::operator=(src);
  items = src.items;
  return *this;
}

ZKMaterState::ZKMaterState(int n, int thread) : thread_index(thread) {
  if (n > 0) add_state_data(new_variable_parameters(n), "");
}

ZKMaterState::ZKMaterState(const ZKMaterState& src) : ZKObject(src), thread_index(src.thread_index), items(src.items) {}

ZKMaterState::~ZKMaterState() = default;

void ZKMaterState::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    items.Serialize(ar);
    return;
  }
  // The archive names an item by its registered class, which a state's own vector classes
  // (Sig3D for Sig<3,3> and the like) share: an item of the class the state made is read
  // into that object, so that it stays of the class the state reads it as.
  const zk_object_ptr_detail::ZKReadInPlace in_place;
  items.Serialize(ar);
}

int ZKMaterState::add_state_data(ZKObject* object, const char* label) {
  const int n = items.GetSize() + 1;
  try {
    items.SetSize(n, -1);
  } catch (...) {
    delete object;
    throw;
  }
  items.GetAtF(n) = object;
  items.GetAtF(n).data_note(label);
  return n;
}

// Item numbers come from archives too: one that names no item is refused.
ZKObject* ZKMaterState::get_data(int i) {
  if (i < 1 || i > items.GetSize()) throw_zk(ZKException, 303, "0 < i && i <= items.GetSize()");
  return items.GetAtF(i);
}

// The hint is tried first, but the answer is always the first matching item: a hint left
// by a state of another layout (a duplicate label, a prefix of several labels) must not
// hide an earlier match, so the items before it are checked as well.
ZKObject* ZKMaterState::get_data(const char* name, int n) {
  int& hint = *get_TLS_Global_IntHeap().get_element(kLookupHintEntry, 0);
  int found = items.FindNoteF(name, 0, 0, hint, n);
  if (found > 1) {
    const int earlier = items.FindNoteF(name, 1, found - 1, 0, n);
    if (earlier > 0) found = earlier;
  }
  if (found < 1) return nullptr;
  hint = found;
  return items.GetAtF(found);
}

int ZKMaterState::get_num_data() const { return items.GetSize(); }

CString ZKMaterState::get_data_label(int i) const { return items.GetAtF(i).data_note(); }
