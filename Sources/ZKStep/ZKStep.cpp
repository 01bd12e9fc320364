// Load steps: class records, copying, archive, the data-item view, reading, check and
// the step-load reduction.
#include "ZKStep/ZKStep.h"

#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKStepDataItems.h"

#include <cerrno>
#include <cstdlib>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKOutputRegister/ZKStepDataItems.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Defines load steps: a numbered, named step with a load increment, and a derived step that adds
// pairs of load case and multiplier. Reading stores internal ids where the model knows them and
// otherwise keeps the user's number as a reference, which check later verifies against the defined
// load cases. Archiving, reading and the numbered item view all handle the base part first and
// then the pairs. The two pair lists run in parallel, so whatever resizes one has to resize the
// other.
ZK_IMPLEMENT_OBJECT(ZKStep, ZKData, 2)
ZK_IMPLEMENT_OBJECT(ZKLoadStep, ZKStep, 1)
ZK_IMPLEMENT_OBJECT(ZKStaticLoadStep, ZKLoadStep, 1)

namespace {

constexpr const char* kCheckSource = "Sources/ZKStep/check(ZKLoadStep)";

// Guards loading only; the storing paths do not call it.
void check_schema(CRuntimeClass* record) {
  if (ZKObject::get_archive_version_id(record) <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
}

// Error 401 when no model is set, so the item view and the reader can use the reference without a
// test.
ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

// The address of the user id the map holds for an internal id; null outside the map.
int* mapped_ref_id(SIdM<int, int>& map, int internal) {
  // Valid internal ids run from 1 to the map size. Zero and negative ids, as references not yet
  // defined have, give null rather than an access outside the map.
  if (internal < 1 || internal > map.GetSize()) return nullptr;
  return &map.ZKIdsObjectMapUM<SIdC<int, int>, SIdC<int, int>&>::get_ref_id(internal, 1).ref_id;
}

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// The next word; 502 at the end of the input.
CString required_word() {
  // The stream state is tested after the read, which separates the end of the input, error 502,
  // from a word that is merely wrong, error 501.
  CString word;
  zkinp >> word;
  if (zkinp.fail()) throw_zk_in(zkinp, ZKInpFExc, 502);
  return word;
}

bool parse_int(const CString& word, int& value) {
  const char* text = word.GetString();
  // Needed because strtol leaves end at the terminator of an empty text, which would pass the test
  // below as a valid 0.
  if (*text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // The whole word has to be used, so "12a" is refused. errno catches values too large for long,
  // and the range test those that fit a 64-bit long but not an int.
  if (*end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// Same whole-word rule as parse_int, but value may already be changed when the result is false.
bool parse_real(const char* text, double& value) {
  if (*text == '\0') return false;
  char* end = nullptr;
  value = std::strtod(text, &end);
  return *end == '\0';
}

int read_int() {
  int value = 0;
  if (!parse_int(required_word(), value)) syntax_error();
  return value;
}

}  // namespace

// ---- ZKStep ----

ZKStep::ZKStep(const ZKStep& src) : ZKData(src), id(src.id), name(src.name), lambda_incr(src.lambda_incr) {}

ZKStep& ZKStep::operator=(const ZKStep& src) {
  if (&src == this) return *this;
  id = src.id;
  name = src.name;
  lambda_incr = src.lambda_incr;
  return *this;
}

void ZKStep::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  if (ar.IsStoring()) {
    id.Serialize(ar);
    ar << name << lambda_incr;
    return;
  }
  // Schema 1 archives hold only id and name, so the increment is set to 0 and read from schema 2
  // on. Both branches must keep the order id, name, increment.
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  id.Serialize(ar);
  ar >> name;
  lambda_incr = 0.0;
  if (archive_version_id >= 2) ar >> lambda_incr;
}

CString ZKStep::description() const { return CString("Step loads"); }

CString ZKStep::item_label(int item) const {
  if (item == 1) return CString("Step");
  if (item == 2) return CString("Step name ");
  return CString("LambdaIncr");
}

// The codes match the pointers from item_ptr: 3 goes with an int, 2 with a CString and 5 with a
// double.
int ZKStep::item_type(int item) const {
  if (item == 1) return 3;
  if (item == 2) return 2;
  return 5;
}

// Points at live data, not copies: the user id inside the model's map, or the member of this step.
// The id pointer is null while the step is not in the map.
void* ZKStep::item_ptr(int item) const {
  if (item == 1) return mapped_ref_id(current_model().steps_smart_ids_map, static_cast<int>(id));
  if (item == 2) return const_cast<CString*>(&name);
  return const_cast<double*>(&lambda_incr);
}

void ZKStep::read() {
  for (;;) {
    switch (zkinp.read_keyword(2, ZK_STEP_KEYWORDS)) {
      case 0: {
        const int ref = read_int();  // 502 at the end of the input
        // A positive result is the internal id of a known step, which is attached. Otherwise its
        // negated value goes in together with the user's number, keeping the reference open.
        const int found = id.get_id(ref, 0);
        if (found > 0)
          id.attach_id(found);
        else
          id.set_ref_id(ref, -found);
        break;
      }
      case 1: {
        CString text;
        if (zkinp.read_quotation(text) < 0) {
          // Tell the end of the input from a missing quotation.
          CString word;
          // Probing with one more word tells the two errors apart. The word is put back before
          // error 501 is raised, with a blank so that it stays separate from what follows.
          zkinp >> word;
          if (zkinp.fail()) throw_zk_in(zkinp, ZKInpFExc, 502);
          zkinp.putback(word + " ");
          syntax_error();
        }
        name = text;
        break;
      }
      default: {
        // The first other word ends the definition; its steps become printable.
        int item_id = -1;
        // Done at the end of each definition, using the current model, so reading a step needs a
        // model even if it has neither id nor name.
        zk_register_result_item<ZKData_STEP_LOAD>(current_model().output_register, ZKData_STEP_LOAD::item_name,
                                                  "OUTPUT_DATA", item_id);
        return;
      }
    }
  }
}

void ZKStep::write(std::ostream&) const { throw_zk(ZKException, 303, "0"); }

void ZKStep::delete_contents() {
  id.data_not_available();
  name.Empty();
  lambda_incr = 0.0;
}

// Shows the user's number when a model is given and the internal one otherwise. The result is
// empty if the text resource cannot be loaded.
CString ZKStep::label(ZKFEModel* model) const {
  CString format;
  if (ZKObject::load_ResourceString(308, format, "ZKFEModel") < 1) return CString();
  const int i = static_cast<int>(id);
  const CString id_text =
      model != nullptr ? mapped_zkint_to_zkstring(i, model->steps_smart_ids_map, 0) : zkint_to_zkstring(i, 0);
  const char* args[] = {id_text.GetString(), name.GetString()};
  CString result;
  AfxFormatStrings(result, format.GetString(), args, 2);
  return result;
}

// ---- ZKLoadStep ----

ZKLoadStep::ZKLoadStep(const ZKLoadStep& src)
    : ZKStep(src), load_case_ids(src.load_case_ids), multipliers(src.multipliers) {}

ZKLoadStep& ZKLoadStep::operator=(const ZKLoadStep& src) {
  if (&src == this) return *this;
  ZKStep::operator=(src);
  load_case_ids = src.load_case_ids;
  multipliers = src.multipliers;
  return *this;
}

// The base part comes first in the archive. This class has a schema number of its own, tested
// separately from that of ZKStep.
void ZKLoadStep::Serialize(CArchive& ar) {
  ZKStep::Serialize(ar);
  if (!ar.IsStoring()) check_schema(GetThisClass());
  load_case_ids.Serialize(ar);
  multipliers.Serialize(ar);
}

// Counts complete pairs only, so lists of unequal length never expose half a pair in the item
// view.
int ZKLoadStep::paired_items() const {
  const int a = load_case_ids.GetSize(), b = multipliers.GetSize();
  return a < b ? a : b;
}

// Three items from the base and two per pair: two pairs give 7.
int ZKLoadStep::number_of_items() const { return 3 + 2 * paired_items(); }

CString ZKLoadStep::item_label(int item) const {
  if (item <= 3) return ZKStep::item_label(item);
  return (item - 3) % 2 == 1 ? CString("Load Id") : CString("Multiplier");
}

int ZKLoadStep::item_type(int item) const {
  if (item <= 3) return ZKStep::item_type(item);
  return (item - 3) % 2 == 1 ? 3 : 5;
}

void* ZKLoadStep::item_ptr(int item) const {
  if (item <= 3) return ZKStep::item_ptr(item);
  // Items after the third alternate between load id and multiplier. Item 6 gives j = 3, p = 2, the
  // load id of pair 2; item 7 gives j = 4, p = 2, its multiplier.
  const int j = item - 3, p = (j + 1) / 2;
  if (p > paired_items()) return nullptr;
  if (j % 2 == 1)
    return mapped_ref_id(current_model().load_cases_smart_ids_map, static_cast<int>(load_case_ids(p)));
  return const_cast<double*>(&multipliers(p));
}

void ZKLoadStep::read() {
  ZKStep::read();
  // Up to two introductory keywords are consumed. The results are ignored because the words are
  // optional.
  zkinp.read_keyword(2, ZK_LOAD_STEP_KEYWORDS);
  zkinp.read_keyword(2, ZK_LOAD_STEP_KEYWORDS);
  // A step read again replaces its pairs instead of adding to them.
  load_case_ids.RemoveAll();
  multipliers.RemoveAll();
  for (;;) {
    zkinp.read_keyword(1, ZK_STEP_KEYWORDS);  // "ID"
    CString word;
    zkinp >> word;
    // The end of the input is a normal end of the list here, since a step may be the last thing in
    // the file.
    if (zkinp.fail()) return;
    int lc = 0;
    if (!parse_int(word, lc)) {
      // A word that is no integer belongs to whatever follows the step, so it is handed back for
      // the next reader.
      zkinp.putback(word + " ");
      return;
    }
    // "*" and the multiplier, also written together as "*m"; a pair cut short is a syntax error.
    CString star;
    zkinp >> star;
    if (zkinp.fail() || star.GetLength() < 1 || star[0] != '*') syntax_error();
    double multiplier = 0.0;
    const char* rest = star.GetString() + 1;
    // A lone "*" means the multiplier is the next word, as in "3 * 1.5"; otherwise it is the rest
    // of this word, as in "3 *1.5".
    if (*rest == '\0') {
      CString value;
      zkinp >> value;
      if (zkinp.fail() || !parse_real(value.GetString(), multiplier)) syntax_error();
    } else if (!parse_real(rest, multiplier)) {
      syntax_error();
    }
    SId<int, int, ZKLoadCase> lc_id;
    const int found = lc_id.get_id(lc, 0);
    if (found > 0)
      lc_id.attach_id(found);
    else
      lc_id.set_ref_id(lc, -found);
    // Both lists grow only here, after the whole pair has been read, so they stay equally long.
    load_case_ids.SetSize(load_case_ids.GetSize() + 1, -1);
    load_case_ids(load_case_ids.GetSize()) = lc_id;
    multipliers.Add(multiplier);
  }
}

// Throws at the first problem: unequal list lengths, then a load case that is not defined, then
// whatever the load case's own check raises.
void ZKLoadStep::check(ZKFEModel* model) {
  auto invalid = [](const char* what, const CString& value, const CString& where) {
    throw zk_make_exception<ZKFEModelExc>(__LINE__, kCheckSource, __TIMESTAMP__, ZKFEModelExc::zk_module, 301, what,
                                          value, where);
  };
  if (load_case_ids.GetSize() != multipliers.GetSize())
    invalid("number of load case multipliers", zkint_to_zkstring(multipliers.GetSize(), 0), label(model));
  for (int i = 1; i <= load_case_ids.GetSize(); ++i) {
    const int e = static_cast<int>(load_case_ids(i));
    // Being in range is not enough: the entry must also carry its own position as id, which tells
    // a defined load case from a slot that is merely allocated.
    const bool defined = e >= 1 && e <= model->load_cases.GetSize() &&
                         static_cast<int>(model->load_cases(e).load_case_id) == e;
    if (!defined) {
      // An open reference may be stored as a negative id; its absolute value finds the entry whose
      // label goes into the message. Without such an entry, the label of a default load case is
      // used.
      const int at = e < 0 ? -e : e;
      const CString where = at >= 1 && at <= model->load_cases.GetSize() ? model->load_cases(at).label(model)
                                                                          : ZKLoadCase().label(model);
      invalid("load_case id", mapped_zkint_to_zkstring(e, model->load_cases_smart_ids_map, 0), where);
    }
    model->load_cases(e).check(model);
  }
}

// Gives the internal id, or 0 for a position outside the list; get_ref_lc_id_and_coef gives the
// user's number instead.
int ZKLoadStep::get_load_case_id(int i) const {
  if (i < 1 || i > load_case_ids.GetSize()) return 0;
  return static_cast<int>(load_case_ids(i));
}

// Returns 1 on success. On 0 neither lc nor coef has been touched, so the caller has to test the
// result first.
int ZKLoadStep::get_ref_lc_id_and_coef(int i, int& lc, double& coef) const {
  if (i < 1 || i > load_case_ids.GetSize() || i > multipliers.GetSize()) return 0;
  lc = load_case_ids(i).get_ref_id();
  coef = multipliers(i);
  return 1;
}

// Scales first, then keeps the first n pairs. Multipliers 1, 2, 3 with coeff 0.5 and n = 2 become
// 0.5 and 1. A negative n keeps all pairs, and 0 removes them all.
void ZKLoadStep::reduce_step_load(double coeff, int n, int) {
  for (int i = 1; i <= multipliers.GetSize(); ++i) multipliers(i) *= coeff;
  if (n < 0) return;
  // Limited to the present length so that a large n cannot add empty pairs.
  const int keep = multipliers.GetSize() < n ? multipliers.GetSize() : n;
  multipliers.SetSize(keep, -1);
  load_case_ids.SetSize(keep, -1);
}

// ---- ZKStaticLoadStep ----

void ZKStaticLoadStep::Serialize(CArchive& ar) { ZKLoadStep::Serialize(ar); }
