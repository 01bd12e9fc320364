// ZKLoadCase: class record, copying, archive, output, emptying, check and label.
#include "ZKLoadCase/ZKLoadCase.h"

#include <ostream>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

// Keeps the supports and loads of one load case, numbers them as they are appended, and archives,
// prints and checks them. append_support and append_load give an item its position as id and the
// load case's own id; check later demands exactly that, so items put into the arrays in another
// way must follow the same numbering. Errors name the item through its label and end in invalid,
// which throws.
ZK_IMPLEMENT_OBJECT(ZKLoadCase, ZKObject, 2)

ZKLoadCase::ZKLoadCase(const ZKLoadCase& src)
    : ZKObject(src), load_case_id(src.load_case_id), name(src.name), supports(src.supports), loads(src.loads) {}

ZKLoadCase::~ZKLoadCase() = default;

ZKLoadCase& ZKLoadCase::operator=(const ZKLoadCase& src) {
  if (&src == this) return *this;
  load_case_id = src.load_case_id;
  name = src.name;
  supports = src.supports;
  loads = src.loads;
  return *this;
}

void ZKLoadCase::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  // Only loading looks at the version; the order of the fields below is shared by both directions.
  if (!ar.IsStoring()) {
    const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
    if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  }
  load_case_id.Serialize(ar);
  if (ar.IsStoring())
    ar << name;
  else
    ar >> name;
  supports.Serialize(ar);
  loads.Serialize(ar);
}

void ZKLoadCase::write() const {
  std::ostream& os = *ZKZeltoStreams::zkout_ptr();
  if (supports.GetSize() > 0) {
    os << "\n\nSupports:";
    for (int i = 1; i <= supports.GetSize(); ++i) {
      os << "\n";
      // An empty slot is skipped but still leaves its line break.
      if (ZKSupport* s = supports(i)) s->write();
    }
  }
  if (loads.GetSize() > 0) {
    os << "\n\nLoads:";
    for (int i = 1; i <= loads.GetSize(); ++i) {
      os << "\n";
      if (ZKLoad* l = loads(i)) l->write();
    }
  }
}

void ZKLoadCase::delete_contents() {
  load_case_id.data_not_available();
  name.Empty();
  supports.RemoveAll();
  loads.RemoveAll();
}

void ZKLoadCase::append_support(ZKSupport* support) {
  // Taken before the array grows: with two supports present the new one gets id 3 and then slot 3.
  support->id = supports.GetSize() + 1;
  support->load_case = load_case_id;
  supports.SetSize(supports.GetSize() + 1, -1);
  supports(supports.GetSize()) = support;
}

void ZKLoadCase::append_load(ZKLoad* load) {
  // Loads are numbered on their own, so a load and a support may both have id 1.
  load->id = loads.GetSize() + 1;
  load->load_case = load_case_id;
  loads.SetSize(loads.GetSize() + 1, -1);
  loads(loads.GetSize()) = load;
}

CString ZKLoadCase::label(ZKFEModel* model) const {
  CString format;
  // Without the format string the label is empty; this is not treated as an error.
  if (ZKObject::load_ResourceString(307, format, "ZKFEModel") < 1) return CString();
  const int i = static_cast<int>(load_case_id);
  // Without a model there is no map to user ids, so the internal index is shown instead.
  const CString id_text = model != nullptr ? mapped_zkint_to_zkstring(i, model->load_cases_smart_ids_map, 0)
                                           : zkint_to_zkstring(i, 0);
  const char* args[] = {id_text.GetString(), name.GetString()};
  CString result;
  AfxFormatStrings(result, format.GetString(), args, 2);
  return result;
}

namespace {

constexpr const char* kCheckSource = "Sources/ZKLoadCase/check(ZKLoadCase)";

[[noreturn]] void invalid(const char* what, const CString& value, const CString& where) {
  throw zk_make_exception<ZKFEModelExc>(__LINE__, kCheckSource, __TIMESTAMP__, ZKFEModelExc::zk_module, 301, what,
                                        value, where);
}

// The owner's load case must be a load case of the model with this load case's user id.
template <class OWNER>
void check_owner(ZKFEModel* model, ZKLoadCase& lc, OWNER& owner, int position, const char* id_word) {
  // position is the 1-based slot in the array, the same number the append methods gave as id.
  if (owner.id != position) invalid(id_word, zkint_to_zkstring(position, 0), owner.label(model, &lc));
  const int index = static_cast<int>(owner.load_case);
  // The index range is tested first. The user ids are then compared, so an item that carries the
  // id of another load case is refused even though its index is valid.
  if (index < 1 || index > model->load_cases.GetSize() ||
      owner.load_case.get_ref_id() != lc.load_case_id.get_ref_id())
    invalid("load_case_id", mapped_zkint_to_zkstring(index, model->load_cases_smart_ids_map, 0),
            owner.label(model, &lc));
  owner.check(model, &lc);
}

}  // namespace

void ZKLoadCase::check(ZKFEModel* model) {
  // Loads come before supports, and the first fault ends the check because invalid throws.
  for (int i = 1; i <= loads.GetSize(); ++i) {
    ZKLoad* load = loads(i);
    if (load == nullptr) invalid("load_id", zkint_to_zkstring(i, 0), label(model));
    check_owner(model, *this, *load, i, "load_id");
  }
  for (int i = 1; i <= supports.GetSize(); ++i) {
    ZKSupport* support = supports(i);
    if (support == nullptr) invalid("support_id", zkint_to_zkstring(i, 0), label(model));
    check_owner(model, *this, *support, i, "support_id");
  }
}
