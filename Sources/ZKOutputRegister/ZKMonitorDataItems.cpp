// The monitor-set item (a monitor series as an item, one location per row) and the
// function-output item, with the destination of the user functions' sampled outputs.
#include "ZKOutputRegister/ZKMonitorDataItems.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

ZK_IMPLEMENT_OBJECT(ZKData_MONITOR_SET, ZKOutputDataAttr, 2)
ZK_IMPLEMENT_OBJECT(ZKData_FNC_I_N, ZKOutputDataAttr, 1)

namespace {

constexpr const char* kOutputData = "OUTPUT_DATA";
constexpr double kTimeAbsTol = 2.2250738585072014e-303;
constexpr double kTimeRelTol = 2.220446049250313e-13;

// The series the monitor's look-up gives the name: the one found before while the
// monitor's name there is still this name (names are unique, and the look-up compares
// them so), without a search for every row a table reads. The time axis and an empty
// name are the look-up's own answers.
int series_of(ZKOutputMonitor& m, const CString& name, int before) {
  const char* text = name.GetString();
  if (before >= 1 && before <= m.names.GetSize() && text[0] != '\0' && std::strcmp(text, "Time") != 0 &&
      std::strcmp(text, "Step") != 0 && std::strcmp(m.names(before).GetString(), text) == 0)
    return before;
  return m.find_data(text, 1);
}

// The attribute's fields that its archive neither carries nor resets, as a new
// attribute has them.
void forget_unarchived_attr_state(ZKDataAttr& a) {
  a.previous_data_ptr = nullptr;
  a.data_ptr = nullptr;
  delete[] a.owned_block;
  a.owned_block = nullptr;
  a.records.RemoveAll();
  a.global_values.remove_all();
  a.current_record_ids = nullptr;
  a.signed_in_location.RemoveAll();
  a.item_int_scratch = 0;
  a.item_real_scratch = 0.0;
  a.item_text_scratch.Empty();
  a.shrunk_label_length = 0;
}

}  // namespace

// Put together without the formatter: every printf of the process takes glibc's slow
// positional path, and a monitor request names one series per location.
namespace {

// "%i" of the number appended to the text.
void append_int(std::string& text, int v) {
  char number[16];
  const std::to_chars_result written = std::to_chars(number, number + sizeof(number), v);
  text.append(number, written.ptr);
}

}  // namespace

CString zk_monitor_set_label(const char* name, int set) {
  std::string label = "MONITOR_SET_";
  append_int(label, set);
  label += '_';
  label += name != nullptr ? name : "";
  // As MakeUpper does it, in one pass over the finished text.
  for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return CString(label.c_str(), static_cast<int>(label.size()));
}

// ---- ZKData_MONITOR_SET ----

ZKData_MONITOR_SET::ZKData_MONITOR_SET() : ZKOutputDataAttr("MONITOR_SET", 23, 0, 0, 1, kOutputData, 0) {}

ZKData_MONITOR_SET::ZKData_MONITOR_SET(const char* name, int set, int thread)
    : ZKOutputDataAttr(zk_monitor_set_label(name, set), 23, 0, 0, 1, kOutputData, thread),
      set_number(set),
      monitored_name(name != nullptr ? name : "") {}

ZKData_MONITOR_SET& ZKData_MONITOR_SET::operator=(const ZKData_MONITOR_SET& src) {
  if (&src == this) return *this;
  ZKOutputDataAttr::operator=(src);
  set_number = src.set_number;
  monitored_name = src.monitored_name;
  current_row = src.current_row;
  series_index = src.series_index;
  cached_item_count = src.cached_item_count;
  cached_labels = src.cached_labels;
  cached_units = src.cached_units;
  stamp_time = src.stamp_time;
  stamp_iteration = src.stamp_iteration;
  stamped = src.stamped;
  return *this;
}

void ZKData_MONITOR_SET::Serialize(CArchive& ar) {
  ZKOutputDataAttr::Serialize(ar);
  if (ar.IsStoring()) {
    ar << monitored_name << set_number;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> monitored_name;
  if (s == 1)
    set_number = 1;
  else
    ar >> set_number;
  current_row = series_index = 0;
  stamped = 0;
  // The rest of what a new item holds (its constructors leave all of it as declared): read
  // into an item of its own class, the item ends as a new one read from the same bytes.
  stamp_time = 0.0;
  stamp_iteration = 0;
  cached_item_count = 0;
  cached_labels.RemoveAll();
  cached_units.RemoveAll();
  forget_unarchived_attr_state(*this);
}

ZKOutputMonitor* ZKData_MONITOR_SET::monitor() const {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return nullptr;
  return set_number == 2 ? &model->monitor_2 : &model->monitor_1;
}

CString ZKData_MONITOR_SET::description() const {
  // Put together as zk_monitor_set_label is, in room taken once: a table of the set
  // prints it.
  std::string text;
  text.reserve(64 + static_cast<size_t>(monitored_name.GetLength()));
  text += "Data for the monitored output: ";
  text += monitored_name.GetString();
  text += " at Monitor set: ";
  append_int(text, set_number);
  return CString(text.c_str(), static_cast<int>(text.size()));
}

int ZKData_MONITOR_SET::number_of_items() const {
  ZKOutputMonitor* m = monitor();
  if (data_ptr == nullptr || m == nullptr) return 0;
  return 2 + std::max(cached_labels.GetSize(), m->get_number_of_data_components(series_index));
}

const CString* ZKData_MONITOR_SET::own_label_text(ZKOutputMonitor* m, int c) const {
  const CString* label = nullptr;
  if (m != nullptr) m->get_data_label(series_index, 0, label, c);
  if (label != nullptr) return label;
  return c >= 1 && c <= cached_labels.GetSize() ? &cached_labels(c) : nullptr;
}

namespace {

// The label of the count-th component with this text: the text trimmed, with its count,
// fitted to the width of a real cell.
CString counted_label(const CString& text, int count) {
  CString label = text;
  label.Trim();
  std::string number;
  append_int(number, count);
  label += number.c_str();
  const int w = ZKOutputRequest::extend_real_output_width != 0 ? 15 : 10;
  if (label.GetLength() > w) return label.Right(w);
  if (label.GetLength() < w) label += CString(' ', w - label.GetLength());
  return label;
}

// Texts equal as CString compares them: the same length and the same characters up to
// the first nul.
struct LabelKey {
  std::string_view head;
  int length;
  bool operator==(const LabelKey& o) const { return length == o.length && head == o.head; }
};
struct LabelKeyHash {
  size_t operator()(const LabelKey& k) const {
    return std::hash<std::string_view>{}(k.head) ^ static_cast<size_t>(k.length);
  }
};
LabelKey key_of(const CString& text) { return {std::string_view(text.GetString()), text.GetLength()}; }

// For each text, 1 + the number of equal texts before it. A few texts are compared with
// those before them; many are counted in a table.
void count_equal_before(const std::vector<const CString*>& texts, std::vector<int>& counts) {
  constexpr size_t kScanned = 32;
  const size_t n = texts.size();
  counts.assign(n, 1);
  if (n <= kScanned) {
    for (size_t c = 1; c < n; ++c)
      for (size_t b = 0; b < c; ++b)
        if (*texts[b] == *texts[c]) ++counts[c];
    return;
  }
  std::unordered_map<LabelKey, int, LabelKeyHash> seen;
  seen.reserve(n);
  for (size_t c = 0; c < n; ++c) counts[c] = ++seen[key_of(*texts[c])];
}

}  // namespace

CString ZKData_MONITOR_SET::item_label(int item) const {
  // The fixed texts are shared: a copy only counts a reference.
  static const CString time_label("Time"), step_label("Step");
  if (item == 1) return time_label;
  if (item == 2) return step_label;
  if (item < 3) return CString();
  const int c = item - 2;
  // The labels are compared where they are kept: a set's items are read label by label.
  static const CString none;
  ZKOutputMonitor* m = monitor();
  const CString* own = own_label_text(m, c);
  const CString& text = own != nullptr ? *own : none;
  int j = 1;
  for (int b = 1; b < c; ++b) {
    const CString* other = own_label_text(m, b);
    if ((other != nullptr ? *other : none) == text) ++j;
  }
  return j < 2 ? text : counted_label(text, j);
}

void ZKData_MONITOR_SET::item_labels_in_order(int n, AO_UM<CString, CString&>& labels) const {
  // item_label counts the equal texts before each component: counted here for all of
  // them at once, the numbers are the same.
  static const CString none;
  thread_local std::vector<const CString*> texts;
  thread_local std::vector<int> counts;
  ZKOutputMonitor* m = monitor();
  texts.clear();
  for (int c = 1; c <= n - 2; ++c) {
    const CString* own = own_label_text(m, c);
    texts.push_back(own != nullptr ? own : &none);
  }
  count_equal_before(texts, counts);
  for (int i = 1; i <= n; ++i) {
    if (i < 3) {
      labels(i) = item_label(i);
      continue;
    }
    const int j = counts[static_cast<size_t>(i - 3)];
    labels(i) = j < 2 ? *texts[static_cast<size_t>(i - 3)] : counted_label(*texts[static_cast<size_t>(i - 3)], j);
  }
}

CString ZKData_MONITOR_SET::item_units(int item) const {
  if (data_ptr == nullptr) return CString("N/A");
  ZKFEModel* model = FE_Model_Ptr.get();
  if (item == 1) return model != nullptr ? model->units[ZK_UNITS_TIME].name : CString("sec");
  static const CString no_units("None");
  if (item == 2) return no_units;
  const int c = item - 2;
  const CString* units = nullptr;
  if (ZKOutputMonitor* m = monitor()) m->get_data_units(series_index, 0, units, c);
  if (units != nullptr) return *units;
  return c >= 1 && c <= cached_units.GetSize() ? cached_units(c) : CString();
}

void* ZKData_MONITOR_SET::item_ptr(int item) const {
  ZKOutputMonitor* m = monitor();
  if (data_ptr == nullptr || m == nullptr || item < 1 || current_row < 1) return nullptr;
  ZKOutputMonitor::Component* values = nullptr;
  if (item <= 2)
    m->get_data_serie(item == 2 ? 1 : 0, 0, 0, values, 0);
  else
    m->get_data_serie(0, series_index, 0, values, item - 2);
  if (values == nullptr || current_row > values->GetSize()) return nullptr;
  return &(*values)(current_row);
}

ZKOutputRequest* zk_last_request_named(ZKFEModel& model, const CString& name) {
  // The notes' hashes pass over the many other requests unread.
  const int32_t hash = zk_note_hash(name);
  for (int r = model.output_requests.GetSize(); r >= 1; --r) {
    const Op_UM<ZKObject*>& held = model.output_requests(r);
    if (held.get_hash_note() != hash || held.data_note() != name) continue;
    if (auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model.output_requests(r))))
      return request;
  }
  return nullptr;
}

namespace {
thread_local ZKMonitorRequestIndex* request_index = nullptr;
}  // namespace

ZKMonitorRequestIndex::ZKMonitorRequestIndex() : previous_(request_index) { request_index = this; }
ZKMonitorRequestIndex::~ZKMonitorRequestIndex() { request_index = previous_; }
ZKMonitorRequestIndex* ZKMonitorRequestIndex::current() { return request_index; }

ZKOutputRequest* ZKMonitorRequestIndex::last_named(ZKFEModel& model, const CString& name) {
  if (model_ != &model) {
    model_ = &model;
    lookups_ = 0;
    by_hash_.clear();
  }
  if (++lookups_ == 1) return zk_last_request_named(model, name);
  if (lookups_ == 2)
    for (int r = 1; r <= model.output_requests.GetSize(); ++r)
      by_hash_[model.output_requests(r).get_hash_note()].push_back(r);
  const auto found = by_hash_.find(zk_note_hash(name));
  if (found == by_hash_.end()) return nullptr;
  for (auto r = found->second.rbegin(); r != found->second.rend(); ++r) {
    if (model.output_requests(*r).data_note() != name) continue;
    if (auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model.output_requests(*r))))
      return request;
  }
  return nullptr;
}

void ZKData_MONITOR_SET::rebuild_cached_lists() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  // The last request of the name is the one that counts.
  ZKMonitorRequestIndex* index = ZKMonitorRequestIndex::current();
  ZKOutputRequest* request =
      index != nullptr ? index->last_named(*model, monitored_name) : zk_last_request_named(*model, monitored_name);
  if (request == nullptr) return;
  cached_item_count = 0;
  // The lists keep their room: they are filled again at every time and iteration.
  cached_labels.SoftRemoveAll();
  cached_units.SoftRemoveAll();
  for (int j = 1; j <= request->requested_data_ids.GetSize(); ++j) {
    const int id = request->requested_data_ids(j);
    // Positioned once for all its items: a built database stays built while they are read.
    const ZKDataAttr* attr = request->positioned_attribute(id);
    const int n = attr != nullptr ? attr->global_number_of_items() : 0;
    if (n <= 0) continue;
    int from = 1, to = n, step = 1;
    request->get_soft_items_from_to_by(j, n, from, to, step);
    if (step <= 0) step = 1;
    if (to >= from) {
      const int items = (to - from) / step + 1;
      cached_labels.reserve(cached_labels.GetSize() + items);
      cached_units.reserve(cached_units.GetSize() + items);
    }
    for (int h = from; h <= to; h += step) {
      ++cached_item_count;
      CString label = attr->global_item_label(h);
      CString units = attr->global_item_units(h);
      cached_labels.AddF(label);
      cached_units.AddF(units);
    }
  }
}

ZKObject* ZKData_MONITOR_SET::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  depth = 1;
  current_row = 0;
  status = ZK_NO_LOCATION;
  ZKOutputMonitor* m = monitor();
  ZKFEModel* model = FE_Model_Ptr.get();
  if (m == nullptr || model == nullptr) return nullptr;
  series_index = series_of(*m, monitored_name, series_index);
  if (series_index <= 0) {
    series_index = 0;
    return nullptr;
  }
  // The lists follow the requests of the name: built once per time and iteration, not
  // for every row a table prints.
  if (stamped == 0 || !is_equal(stamp_time, model->current_time, kTimeAbsTol, kTimeRelTol) ||
      stamp_iteration != model->current_iteration) {
    stamped = 1;
    stamp_time = model->current_time;
    stamp_iteration = model->current_iteration;
    rebuild_cached_lists();
  }
  ZKOutputMonitor::Component* times = nullptr;
  m->get_data_serie(0, 0, 0, times, 0);
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  if (times == nullptr || k < 1 || k > times->GetSize()) {
    series_index = 0;
    return nullptr;
  }
  current_row = k;
  status = ZK_DATA_FOUND;
  return m;
}

int ZKData_MONITOR_SET::rows_after_current() const {
  ZKOutputMonitor* m = monitor();
  if (data_ptr == nullptr || m == nullptr || current_row < 1 || series_index <= 0) return 0;
  // Every row of the time axis is found, with the items the series and the cached lists
  // give, and those stand while the time and iteration do.
  ZKOutputMonitor::Component* times = nullptr;
  m->get_data_serie(0, 0, 0, times, 0);
  if (times == nullptr || times->GetSize() <= current_row) return 0;
  return times->GetSize() - current_row;
}

// ---- ZKData_FNC_I_N ----

ZKData_FNC_I_N::ZKData_FNC_I_N() : ZKOutputDataAttr("FNC_X_ID", 0, 0, 0, 1, kOutputData, 0) {}

ZKData_FNC_I_N::ZKData_FNC_I_N(const char* n)
    : ZKOutputDataAttr(CString(n).MakeUpper(), 0, 0, 0, 1, kOutputData, 0), name(n) {}

ZKData_FNC_I_N& ZKData_FNC_I_N::operator=(const ZKData_FNC_I_N& src) {
  if (&src == this) return *this;
  ZKOutputDataAttr::operator=(src);
  name = src.name;
  values = src.values;
  return *this;
}

void ZKData_FNC_I_N::Serialize(CArchive& ar) {
  ZKOutputDataAttr::Serialize(ar);
  if (ar.IsStoring())
    ar << name;
  else
    ar >> name;
  values.Serialize(ar);
}

CString ZKData_FNC_I_N::item_label(int item) const {
  CString text;
  text.Format("Id %i", item);
  return text;
}

void* ZKData_FNC_I_N::item_ptr(int item) const {
  if (item < 1 || item > values.GetSize()) return nullptr;
  return const_cast<double*>(&values(item));
}

ZKObject* ZKData_FNC_I_N::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  depth = 1;
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  if (k == 1 && values.GetSize() >= 1) {
    status = ZK_DATA_FOUND;
    return &values;
  }
  status = ZK_NO_LOCATION;
  return nullptr;
}

// The values of the function-output item of that name in the current model's register,
// registered at its first output.
AB_UM<double, double>* zk_function_output_values(const CString& name) {
  if (FE_Model_Ptr.get() == nullptr) return nullptr;
  ZKOutputRegister& reg = zk_current_output_register();
  CString label = name;
  label.MakeUpper();
  int id = reg.find_data_attr(label, kOutputData, -1, 0);
  if (id < 1) {
    id = -1;
    reg.register_data(new ZKData_FNC_I_N(name), id, nullptr, nullptr, 1);
  }
  auto* item = dynamic_cast<ZKData_FNC_I_N*>(reg.data_attr(id));
  return item != nullptr ? &item->values : nullptr;
}
