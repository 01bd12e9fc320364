// ZKOutputRequest: reading a request from the input, the requested names and their
// register ids, the per-item questions answered from an item's database, the limits of
// an item over locations, and splitting a monitor request by location.
#include "ZKOutputRegister/ZKOutputRequest.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKInterval/ZKIntervalWithin.h"
#include "ZKOutputRegister/ZKOutputBuildMemo.h"
#include "ZKOutputRegister/ZKOutputDataIterator.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

ZK_IMPLEMENT_OBJECT(ZKOutputRequest, ZKObject, 1)

int32_t ZKOutputRequest::max_output_record_length = 800;
int32_t ZKOutputRequest::extend_int_output_width = 0;
int32_t ZKOutputRequest::extend_real_output_width = 0;
int32_t ZKOutputRequest::last_monitor_set_id = -1;
int32_t ZKOutputRequest::last_step_id = 0;
int32_t ZKOutputRequest::last_iteration_id = 0;
double ZKOutputRequest::last_t = -1.0;
CString ZKOutputRequest::last_set_name;

namespace {

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// The position of a word, counted from 0, is the case number in read(): FROM is 10 and DATA is 12.
// Inserting or moving a word means renumbering the cases there, which the count check below does
// not notice.
constexpr const char* kBodyWords[] = {"NODE",  "NODES",  "ID",     "IDS",   "GROUP", "GROUPS", "ELEMENT",
                                      "ELEMENTS", "IP",  "IPS",    "FROM",  "AT",    "DATA",   "TRACE",
                                      "RECOVERY", "RECORD", "TRACK", "MNODE", "ELEM.", "MELEM",  "LOC_1",
                                      "LOC_2", "LOC_3",  "MULTI_SELECTION", "ENODE", "ENODES"};
constexpr int kNumBodyWords = sizeof(kBodyWords) / sizeof(kBodyWords[0]);
static_assert(kNumBodyWords == 26);

constexpr const char* kDataWords[] = {"ALL", "LIST", "ITEM"};
constexpr const char* kFromAt[] = {"FROM", "AT"};
constexpr const char* kOffOn[] = {"OFF", "ON"};
constexpr const char* kRecoveryModes[] = {"VARIATIONAL", "LUMPED", "NEAREST_IP"};
constexpr const char* kListWords[] = {"ITEM", "END"};
constexpr const char* kRecalculate[] = {"RECALCULATE"};

CString upper(const CString& text) {
  CString t = text;
  t.MakeUpper();
  return t;
}

}  // namespace

// An escaped character is copied as it stands, because changing its case can change its meaning:
// \d matches a digit and \D anything else. The pattern ab\d+x becomes AB\d+X.
CString zk_upper_case_pattern(const CString& pattern) {
  CString out;
  const char* p = pattern.GetString();
  std::string s;
  for (size_t i = 0; p[i] != '\0'; ++i) {
    const char c = p[i];
    if (c == '\\' && p[i + 1] != '\0') {
      s += c;
      s += p[++i];
      continue;
    }
    s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  out = s.c_str();
  return out;
}

namespace {
// One counter for the requests of all threads. Relaxed order is enough for the count itself, but
// it does not make other data written by one thread visible to another.
std::atomic<uint64_t> request_edits{0};
}  // namespace

// Code that changes a request calls this, so that a reader can compare two values of edits() to
// learn whether anything has changed since. The count does not tell which request it was.
void ZKOutputRequest::note_edit() { request_edits.fetch_add(1, std::memory_order_relaxed); }
uint64_t ZKOutputRequest::edits() { return request_edits.load(std::memory_order_relaxed); }

ZKOutputRequest::ZKOutputRequest(unsigned int loc_type, unsigned int f, unsigned int listed_flag)
    : location_type(static_cast<int32_t>(loc_type)), listed(listed_flag), flags(f) {
  note_edit();
}

ZKOutputRequest::ZKOutputRequest(const ZKOutputRequest& src) : ZKObject() { *this = src; }

// The copy constructor works through this operator too, so a new field has to be added here to be
// copied at all. The cached attribute is not taken over but looked up again when it is next
// needed.
ZKOutputRequest& ZKOutputRequest::operator=(const ZKOutputRequest& src) {
  if (&src == this) return *this;
  note_edit();
  location_type = src.location_type;
  domains = src.domains;
  requested_data_ids = src.requested_data_ids;
  listed = src.listed;
  requested_names = src.requested_names;
  item_intervals = src.item_intervals;
  flags = src.flags;
  record_list = src.record_list;
  values_block = src.values_block;
  record_flag = src.record_flag;
  forget_cached_attribute();
  return *this;
}

// Loading must take the fields in the order in which storing wrote them: four numbers first, then
// the six lists. A field added to one branch only would shift everything read after it.
void ZKOutputRequest::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << static_cast<uint32_t>(location_type) << record_flag << listed << flags;
  } else {
    note_edit();
    uint32_t t = 0;
    ar >> t >> record_flag >> listed >> flags;
    location_type = static_cast<int32_t>(t);
    forget_cached_attribute();
  }
  record_list.Serialize(ar);
  values_block.Serialize(ar);
  domains.Serialize(ar);
  requested_data_ids.Serialize(ar);
  requested_names.Serialize(ar);
  item_intervals.Serialize(ar);
}

ZKOutputRegister& ZKOutputRequest::get_register() { return zk_current_output_register(); }

// Reads the location word and then keywords until one is not in the table. A missing word is a
// syntax error, and an unknown location raises exception 322 with that word. TRACE and RECOVERY
// end the request after their own options.
void ZKOutputRequest::read(unsigned int f) {
  note_edit();
  requested_names.RemoveAll();
  requested_data_ids.RemoveAll();
  CString word;
  zkinp >> word;
  if (zkinp.fail() || word.IsEmpty()) syntax_error();
  word.MakeUpper();
  const int t = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, word, 0);
  if (t < 1)
    throw zk_make_exception_in<ZKInpFExc>(zkinp, __LINE__, __FILE__, __TIMESTAMP__, "ZKFEModel", 322,
                                          word.GetString());
  location_type = t;
  flags = f;
  ZKDataAttrLocation* location = ZKDataAttr::data_attr_locations(t);
  const int dim = ZKDataAttr::get_loc_dim(t);
  AB_UM<int, int> counts;
  // The component that the next FROM or AT refers to. It stays set until another component word
  // comes, so several ranges can follow one word; while it is 0, a FROM or AT reads no range.
  int d = 0;
  for (;;) {
    const int k = zkinp.read_keyword(kNumBodyWords, kBodyWords);
    if (k < 0) return;
    switch (k) {
      case 0: case 1: case 2: case 3: case 4: case 5: case 17: case 19: case 20:
        d = 1;
        break;
      case 6: case 7: case 18: case 21:
        d = 2;
        break;
      case 8: case 9: case 22: case 24: case 25:
        d = 3;
        break;
      case 23:
        // The negative sign tells read_location that this is a multiple selection over all
        // components: a location with two components passes -2.
        d = -dim;
        break;
      case 10: case 11:
        if (d != 0 && location != nullptr) {
          // The counts are sized and zeroed at the first range only; later ranges of the same
          // request go on with what read_location left in them.
          if (counts.GetSize() < dim) {
            const int old = counts.GetSize();
            counts.SetSize(dim, -1);
            for (int i = old + 1; i <= dim; ++i) counts(i) = 0;
          }
          location->read_location(domains, counts, d, 0, nullptr);
        }
        break;
      case 12:
        read_data();
        break;
      case 13: {
        const int on = zkinp.read_keyword(2, kOffOn);
        if (on >= 0) set_trace_mater_points(on);
        const int mode = zkinp.read_keyword(3, kRecoveryModes);
        // The first two words are passed on as 0 and 1, the third as 3. If no mode word follows,
        // nothing is set.
        if (mode >= 0) set_stress_recovery(mode == 2 ? 3 : mode);
        return;
      }
      case 14: {
        const int mode = zkinp.read_keyword(3, kRecoveryModes);
        if (mode >= 0) set_stress_recovery(mode == 2 ? 3 : mode);
        return;
      }
      case 15:
        record_flag = 1;
        break;
      case 16:
        record_flag = 0;
        break;
      default:
        return;
    }
  }
}

// ALL ends the data part at once. ITEM adds an interval, and LIST takes quoted names until END,
// after which the outer loop looks for a further ALL, LIST or ITEM. Another word ends the outer
// loop quietly, but inside a list it is a syntax error.
void ZKOutputRequest::read_data() {
  note_edit();
  ZKOutputRegister& reg = get_register();
  for (;;) {
    const int k = zkinp.read_keyword(3, kDataWords);
    if (k == 0) {
      add_request("ALL");
      return;
    }
    if (k == 2) {
      zkinp.read_keyword(2, kFromAt);
      // Outside a list an interval is appended: with two present, this one becomes the third.
      get_items_interval(item_intervals.GetSize() + 1).read();
      continue;
    }
    if (k != 1) return;
    for (;;) {
      CString text;
      if (zkinp.read_quotation(text) >= 0) {
        if ((flags & ZK_OUT_REGEX) != 0) {
          add_matching_requests(reg, zk_upper_case_pattern(text));
        } else {
          text.MakeUpper();
          add_request(text);
        }
        if (zkinp.read_keyword(1, kRecalculate) == 0) {
          const int id = reg.find_data_attr(upper(text), static_cast<unsigned int>(location_type), -1);
          if (ZKDataAttr* attr = reg.data_attr(id)) attr->clear_data_stamps_for_cached_data();
        }
        continue;
      }
      const int w = zkinp.read_keyword(2, kListWords);
      if (w == 0) {
        zkinp.read_keyword(2, kFromAt);
        const int n = requested_names.GetSize();
        // Inside a list the interval belongs to the name read last: after three names it is
        // interval 3. After a pattern that added several names it goes to the last of them only,
        // and before the first name it goes to interval 1.
        get_items_interval(n < 1 ? 1 : n).read();
        continue;
      }
      if (w == 1) break;
      syntax_error();
    }
  }
}

// The matches come in register order, so the first entry of a note at the location is
// the first match with that note: what add_request(name) finds, without a walk over the
// register per match.
void ZKOutputRequest::add_matching_requests(ZKOutputRegister& reg, const CString& pattern) {
  const unsigned int t = static_cast<unsigned int>(location_type);
  std::unordered_map<std::string, int> first_of;
  // Each search starts behind the previous match, so the ids rise and the loop ends.
  for (int id = reg.find_regex_data_attr(pattern, t, 0, -1); id >= 1; id = reg.find_regex_data_attr(pattern, t, id, -1)) {
    const CString& note = reg(id).data_note();
    // Goes by name because add_request(name) gives ALL its special meaning: what was gathered so
    // far is dropped, and later matches are added to the emptied lists.
    if (note.CompareNoCase("ALL") == 0) {
      add_request(note);
      continue;
    }
    // emplace leaves an existing entry alone. If items 4 and 9 carry the same note, both matches
    // add a request for item 4.
    const int first = first_of.emplace(note.GetString(), id).first->second;
    add_request(first);
  }
}

// requested_names and requested_data_ids are parallel lists. A name without an item at this
// location is still kept, with id -1, so that position k means the same request in both.
void ZKOutputRequest::add_request(const char* name) {
  note_edit();
  if (name != nullptr && CString(name).CompareNoCase("ALL") == 0) {
    // delete_requests sets listed to 1, so the 0 that marks a request for all data must be stored
    // after it.
    delete_requests();
    listed = 0;
    return;
  }
  ZKOutputRegister& reg = get_register();
  CString entry(name);
  requested_names.AddF(entry);
  int id = -1;
  for (int i = 1; i <= reg.GetSize(); ++i) {
    if (reg(i).data_note() == name && reg.get_loc_type(i) == static_cast<unsigned int>(location_type)) {
      id = i;
      break;
    }
  }
  requested_data_ids.Add(id);
}

// An id outside the register, or of an item at another location, adds the name Unknown with id -1
// instead of being dropped, which keeps the two lists equally long.
void ZKOutputRequest::add_request(int data_id) {
  note_edit();
  ZKOutputRegister& reg = get_register();
  if (data_id >= 1 && data_id <= reg.GetSize() && reg.get_loc_type(data_id) == static_cast<unsigned int>(location_type)) {
    CString note = reg(data_id).data_note();
    requested_names.AddF(note);
    requested_data_ids.Add(data_id);
  } else {
    CString unknown("Unknown");
    requested_names.AddF(unknown);
    requested_data_ids.Add(-1);
  }
}

void ZKOutputRequest::delete_requests() {
  note_edit();
  listed = 1;
  requested_data_ids.RemoveAll();
  requested_names.RemoveAll();
}

void ZKOutputRequest::add_domain(ZKSmartIdIntervalHeap<int>& domain) {
  note_edit();
  domains.GetAtAdd() = domain;
}

// Positions count from 1. A position outside the list gives -1, the same answer as for a name that
// had no item.
int ZKOutputRequest::get_requested_data_id(int k) const {
  return k >= 1 && k <= requested_data_ids.GetSize() ? requested_data_ids(k) : -1;
}

// Missing intervals up to k are created as 0 to 0 by 1, which get_items_from_to_by takes as all
// items. Asking for interval 3 of an empty list therefore makes three, and the first two restrict
// nothing.
ZKInterval<int>& ZKOutputRequest::get_items_interval(int k) {
  // The caller may change the interval through the reference.
  note_edit();
  if (k < 1) k = 1;
  while (item_intervals.GetSize() < k) {
    ZKInterval<int>& fresh = item_intervals.GetAtAdd();
    fresh.from = fresh.to = 0;
    fresh.by = 1;
  }
  return item_intervals(k);
}

// A position without an interval gives the full range from 1 to n in steps of 1.
void ZKOutputRequest::get_items_from_to_by(int k, int n, int& from, int& to, int& step) const {
  if (k < 1 || k > item_intervals.GetSize()) {
    from = 1;
    to = n;
    step = 1;
    return;
  }
  const ZKInterval<int>& in = item_intervals(k);
  // 0 TO 0 stands for all the items.
  if (in.from == 0 && in.to == 0)
    clamp_item_range(1, n, in.by, n, from, to, step);
  else
    clamp_item_range(in.from, in.to, in.by, n, from, to, step);
}

void ZKOutputRequest::clamp_item_range(int a, int b, int by, int n, int& from, int& to, int& step) {
  // The loops over the result then stay within the item numbers, whatever the input gave.
  zk_interval_within(a, b, by, n, from, to, step);
}

// The questions about an item below go through this function first. It finds the attribute, has it
// create its database on every call, cached or not, and returns false when the id has no
// attribute, in which case the callers give a fixed answer such as Unknown or 0.
bool ZKOutputRequest::position_cache(int id) {
  ZKOutputRegister& reg = get_register();
  if (id < 1 || id > reg.GetSize()) return false;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int step = model != nullptr ? model->current_step_id : -1;
  // The step is part of the key, so the attribute is looked up again when the model moves to
  // another step. A null attribute is not treated as cached, and an item registered later under
  // that id is still found.
  if (id != cached_id || step != cached_step || cached_attribute == nullptr) {
    cached_id = id;
    cached_step = step;
    // A plain pointer into the register. Code that renumbers or removes items has to call
    // forget_cached_attribute, as remove_from_requests does.
    cached_attribute = reg.data_attr(id);
  }
  if (cached_attribute != nullptr) cached_attribute->create_data_attr_database();
  return cached_attribute != nullptr;
}

CString ZKOutputRequest::description(int id) {
  return position_cache(id) ? cached_attribute->global_description() : CString("Unknown");
}
int ZKOutputRequest::number_of_items(int id) {
  return position_cache(id) ? cached_attribute->global_number_of_items() : 0;
}
int ZKOutputRequest::type_of_items(int id) { return position_cache(id) ? cached_attribute->global_type_of_items() : 0; }
CString ZKOutputRequest::item_label(int id, int item) {
  return position_cache(id) ? cached_attribute->global_item_label(item) : CString("Unknown");
}
CString ZKOutputRequest::item_units(int id, int item) {
  return position_cache(id) ? cached_attribute->global_item_units(item) : CString("None");
}
int ZKOutputRequest::item_type(int id, int item) {
  return position_cache(id) ? cached_attribute->global_item_type(item) : 0;
}
// An unknown id gives the address of a shared static text, not null, so a test for null does not
// detect it. With attr given, the pointer comes from that attribute, though id must still be
// valid.
void* ZKOutputRequest::item_ptr(int id, ZKDataAttr* attr, int item) {
  static char none[] = "None";
  if (!position_cache(id)) return none;
  return (attr != nullptr ? attr : cached_attribute)->global_item_ptr(item);
}

// Tells whether some record of the item reaches into the requested domains, judged by the first
// component of each domain alone. Items at a location without components count as available as
// soon as they exist.
int ZKOutputRequest::is_available(int id, int column) {
  if (!position_cache(id)) return 0;
  if (cached_attribute->get_loc_dim() == 0) return 1;
  ZKArrayIntervalHeap<int> boxes;
  walk_domains(boxes);
  // The last member of an interval (from, to, step).
  auto last_of = [](const ZKInterval<int>& in) {
    const int by = in.by != 0 ? in.by : 1;
    // From 1 to 10 by 4 gives 1 + 9 - 1 = 9, the last number the steps really reach.
    return in.from + (in.to - in.from) - (in.to - in.from) % by;
  };
  for (int d = 1; d <= boxes.GetSize(); ++d) {
    if (boxes(d).GetSize() < 1) continue;
    const int first = boxes(d)(1).from;
    const int last = last_of(boxes(d)(1));
    for (int r = 1; r <= cached_attribute->records.GetSize(); ++r) {
      ZKDataAttrRecord& record = cached_attribute->records(r);
      const int columns = record.items_map.GetSize();
      // A record without domains is not bound to certain locations, so its item map alone decides
      // and no further record is looked at.
      if (record.domains.GetSize() == 0) {
        if (column > 0) return columns >= column && record.items_map(column) > 0 ? 1 : 0;
        return columns > 0 ? 1 : 0;
      }
      for (int b = 1; b <= record.domains.GetSize(); ++b) {
        if (record.domains(b).GetSize() < 1) continue;
        const ZKInterval<int>& in = record.domains(b)(1);
        // Two spans overlap when each begins no later than the other ends. Members between the
        // ends are not compared: 1 to 9 by 4 and 2 to 2 count as overlapping.
        if (in.from <= last && last_of(in) >= first && (column > 0 || columns > 0)) return 1;
      }
    }
  }
  return 0;
}

// Turns the request's domains into complete boxes that can be walked, with one interval per
// location component. The defaults are written to walk only, and the request keeps its domains as
// they were given.
void ZKOutputRequest::walk_domains(ZKArrayIntervalHeap<int>& walk) const {
  const int dim = ZKDataAttr::get_loc_dim(location_type);
  // The walk's arrays are filled in place: a walk kept for the next table keeps its room.
  walk.current_interval_id = 0;
  if (dim == 0) {
    walk.RemoveAll();
    return;
  }
  // No domain at all means every location, so one box with open ranges is made.
  if (domains.GetSize() == 0) {
    walk.SetSize(1, -1);
    ZKIntervalHeap<int>& box = walk(1);
    box.SetSize(dim, -1);
    for (int c = 1; c <= dim; ++c) {
      box(c).from = 1;
      box(c).to = 9999999;
      box(c).by = 1;
    }
    return;
  }
  walk = domains;
  for (int d = 1; d <= walk.GetSize(); ++d) {
    ZKIntervalHeap<int>& box = walk(d);
    const int had = box.GetSize();
    if (had < dim) box.SetSize(dim, -1);
    for (int c = 1; c <= dim; ++c) {
      // Components that were not given become 0 to 0 by 1, which the tests below open to 1 to
      // 9999999. With three components and only the first given as 2 to 2, the box covers
      // everything inside 2.
      if (c > had) {
        box(c).from = 0;
        box(c).to = 0;
        box(c).by = 1;
      }
      if (box(c).from < 1) box(c).from = 1;
      if (box(c).to == 0) box(c).to = 9999999;
      if (box(c).by == 0) box(c).by = 1;
    }
  }
}

// Widens the limits by the values of one location and never resets them, so the caller must fill
// row 1 with large and row 2 with small start values. A component without a value is skipped and
// adds nothing to the norm.
void ZKOutputRequest::get_limits_for_at_location_id(ZKDataAttr* attr, int n, int norm, double& min_norm,
                                                    double& max_norm, RM& limits) {
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    void* p = attr->global_item_ptr(i);
    if (p == nullptr) continue;
    int type = attr->global_type_of_items();
    // In a mixed item each component has its own type, which decides how the pointer is read; a
    // wrong type would read the wrong number of bytes.
    if (type == ZK_ITEMS_MIXED) type = attr->global_item_type(i);
    double v = 0.0;
    switch (type) {
      // The conversion keeps character codes from 128 up positive where char is signed: a stored
      // -1 counts as 255.
      case 1: v = static_cast<unsigned char>(*static_cast<const char*>(p)); break;
      case 2: v = static_cast<unsigned char>(static_cast<const CString*>(p)->GetString()[0]); break;
      case 3: v = *static_cast<const int32_t*>(p); break;
      case 4: v = *static_cast<const uint32_t*>(p); break;
      case 5: v = *static_cast<const double*>(p); break;
      default: v = 0.0;
    }
    if (v < limits(1, i)) limits(1, i) = v;
    if (v > limits(2, i)) limits(2, i) = v;
    sum += v * v;
  }
  // The norm has to be taken location by location, because the limits of the components may come
  // from different places. Values 3 and 4 at one location give 5.
  if (norm != 0) {
    const double r = std::sqrt(sum);
    if (r < min_norm) min_norm = r;
    if (r > max_norm) max_norm = r;
  }
}

namespace {

// Fills limits with the minima in row 1 and the maxima in row 2, one column per component and one
// more for the norm if asked for. If no value is met, the start values 1e20 and -1e20 remain, so a
// minimum above its maximum means that there was no data.
void limits_walk(ZKOutputRequest& request, int id, RM& limits, int with_norm, bool within) {
  // Asked first because it goes through position_cache, which has the item's database created
  // before any value is read. An unknown id gives 0 components.
  const int n = request.number_of_items(id);
  const int cols = n + (with_norm != 0 ? 1 : 0);
  limits.SetSize(2, cols);
  for (int i = 1; i <= cols; ++i) {
    limits(1, i) = 1e20;
    limits(2, i) = -1e20;
  }
  double min_norm = 1e20, max_norm = -1e20;
  ZKOutputRegister& reg = ZKOutputRequest::get_register();
  ZKDataAttr* attr = reg.data_attr(id);
  if (attr == nullptr) return;
  if (attr->get_loc_dim() == 0) {
    ZKOutputRequest::get_limits_for_at_location_id(attr, n, n > 1, min_norm, max_norm, limits);
  } else {
    ZKOutputDataIterator walk(static_cast<unsigned int>(request.location_type));
    if (within) {
      // The iterator is itself the list of boxes, so writing through this reference sets what it
      // will walk. That has to happen before select_data_type and the first get_next.
      ZKArrayIntervalHeap<int>& boxes = walk;
      boxes = request.domains;
      const int dim = attr->get_loc_dim();
      // Without domains an empty box is added, which the loop below opens to all locations by the
      // same defaults as in walk_domains.
      if (boxes.GetSize() == 0) boxes.GetAtAdd();
      for (int d = 1; d <= boxes.GetSize(); ++d) {
        const int had = boxes(d).GetSize();
        boxes(d).SetSize(dim, -1);
        for (int c = 1; c <= dim; ++c) {
          if (c > had) boxes(d)(c).from = boxes(d)(c).to = 0;
          if (boxes(d)(c).from < 1) boxes(d)(c).from = 1;
          if (boxes(d)(c).to == 0) boxes(d)(c).to = 9999999;
          if (boxes(d)(c).by == 0) boxes(d)(c).by = 1;
        }
      }
    } else {
      ZKIntervalHeap<int>& box = walk.GetAtAdd();
      box.SetSize(attr->get_loc_dim(), -1);
      for (int c = 1; c <= box.GetSize(); ++c) {
        box(c).from = 1;
        box(c).to = 9999999;
        box(c).by = 1;
      }
    }
    if (walk.select_data_type(id, 1) != 0) {
      int found = 0;
      for (;;) {
        walk.get_next(found, nullptr);
        // get_next sets found to 0 once there are no more locations.
        if (found == 0) break;
        ZKOutputRequest::get_limits_for_at_location_id(walk.data_attribute, n, n > 1, min_norm, max_norm, limits);
      }
    }
  }
  if (with_norm != 0) {
    if (n > 1) {
      limits(1, n + 1) = min_norm;
      limits(2, n + 1) = max_norm;
    } else if (n == 1) {
      // With a single component the norm column repeats that component's limits, signs included:
      // values from -3 to 2 show -3 and 2 there too, not a root of squares.
      limits(1, 2) = limits(1, 1);
      limits(2, 2) = limits(2, 1);
    }
  }
}

}  // namespace

void ZKOutputRequest::get_limits(int id, RM& limits, int with_norm) { limits_walk(*this, id, limits, with_norm, false); }

void ZKOutputRequest::get_limits_within_request_domains(int id, RM& limits, int with_norm) {
  limits_walk(*this, id, limits, with_norm, true);
}

void ZKOutputRequest::set_stress_recovery(int) {
  const ZKDataAttrLocation* location = location_type >= 1 && location_type <= ZKDataAttr::data_attr_locations.GetSize()
                                           ? static_cast<ZKDataAttrLocation*>(ZKDataAttr::data_attr_locations(location_type))
                                           : nullptr;
  if (location == nullptr || location->name != "ELEMENTS") return;
  // The element flags are set through the element incidences item, which this model
  // does not register.
  if (get_register().find_data_attr("ELEMENT_INCIDENCES", "ELEMENTS", -1, 0) < 1)
    zkout << "\nSorry, TRACE flag cannot be set. The request is ignored\n";
}

void ZKOutputRequest::set_trace_mater_points(int on) { set_stress_recovery(on); }

namespace {
// The innermost memo of this thread. Each memo remembers the one before it and restores it when
// destroyed, so memos must end in the reverse order of their creation, as local variables do.
thread_local ZKOutputBuildMemo* split_memo = nullptr;
}  // namespace

ZKOutputBuildMemo::ZKOutputBuildMemo() : previous_(split_memo) { split_memo = this; }
ZKOutputBuildMemo::~ZKOutputBuildMemo() { split_memo = previous_; }
ZKOutputBuildMemo* ZKOutputBuildMemo::current() { return split_memo; }
bool ZKOutputBuildMemo::failed(const ZKDataAttr* item) const {
  return std::find(failed_.begin(), failed_.end(), item) != failed_.end();
}
void ZKOutputBuildMemo::note_failed(const ZKDataAttr* item) {
  if (!failed(item)) failed_.push_back(item);
}

// Gives every location in this request's domains a request of its own, named by the iterator, and
// attaches it to one of the model's two monitors. Returns 0 without splitting when there is no
// model or the location has no components, otherwise 1.
int ZKOutputRequest::split_monitor_data_by_location(ZKFEModel* model, CString& name) {
  note_edit();
  // A location without components is not split; element locations split by element.
  const int dimension = ZKDataAttr::get_loc_dim(location_type);
  if (model == nullptr || dimension < 1) return 0;
  ZKDataAttrLocation* location = nullptr;
  if (location_type >= 1 && location_type <= ZKDataAttr::data_attr_locations.GetSize())
    location = ZKDataAttr::data_attr_locations(static_cast<int>(location_type));
  ZKOutputDataIterator walk(static_cast<unsigned int>(location_type));
  walk_domains(walk);
  walk.reset();
  const CString base = name;
  const bool first_monitor = (flags & ZK_OUT_MONITOR_1) != 0;
  ZKSmartIdBase<int, int>* id = nullptr;
  // Not used by name here: while it lives, ZKOutputBuildMemo::current() returns it to the code
  // called from this loop, so a failure noted at one location is known at the next.
  const ZKOutputBuildMemo memo;
  // The first request of each name that holds one, as a search of the list finds it: a
  // building has many locations, each with a request of its own name.
  std::unordered_map<std::string, int> first_of;
  int indexed = -1;
  auto first_named = [&](const CString& note) {
    const int size = model->output_requests.GetSize();
    // The index is valid for one list size only and is rebuilt if the list has grown or shrunk
    // elsewhere. emplace keeps the first position of a repeated name.
    if (indexed != size) {
      first_of.clear();
      for (int r = 1; r <= size; ++r) {
        const Op_UM<ZKObject*>& held = model->output_requests(r);
        if (static_cast<ZKObject*>(held) != nullptr) first_of.emplace(held.data_note().GetString(), r);
      }
      indexed = size;
    }
    const auto found = first_of.find(note.GetString());
    return found != first_of.end() ? found->second : -1;
  };
  while (walk.get_next_dummy(model, static_cast<unsigned int>(location_type), &name, &id, 3, 3) != 0) {
    int at = first_named(name);
    const bool fresh = at < 1;
    if (fresh) {
      Op_UM<ZKObject*>& slot = model->output_requests.GetAtAdd();
      slot = new ZKOutputRequest;
      slot.data_note(name);
      at = model->output_requests.GetSize();
      first_of.emplace(name.GetString(), at);
      // The new request has just been entered by hand, so the next pass finds the size unchanged
      // and does not rebuild the index.
      indexed = at;
    }
    auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model->output_requests(at)));
    // If the name belongs to an object that is not a request, this location is passed over and its
    // id is deleted below.
    if (request != nullptr && id != nullptr) {
      *request = *this;
      // A single domain of exactly this location.
      request->domains.RemoveAll();
      ZKSmartIdIntervalHeap<int>& box = request->domains.GetAtAdd();
      auto* element = dimension >= 2 ? dynamic_cast<SId<int, int, ZKElement>*>(id) : nullptr;
      // The position the id takes in the box: 2 for an element, behind its group, and 1 for any
      // other id.
      const int c = element != nullptr && location != nullptr ? 2 : 1;
      box.SetSize(c, -1);
      if (c == 2) {
        // The element only (group and element), whatever further components the location has.
        box(1).from = location->create_default_smart_id(1);
        box(1).to = location->create_default_smart_id(1);
        box(1).from->attach_id(static_cast<int>(element->group_id));
        box(1).to->attach_id(static_cast<int>(element->group_id));
        box(1).by = 1;
      }
      // from takes the id itself, so to needs an object of its own; the two ends must not share
      // one.
      ZKObject* copy = id->get_copy_constructor_ptr()(*id);
      if (copy == nullptr) throw_zk(ZKAllocExc, 401);
      box(c).from = id;
      box(c).to = static_cast<ZKSmartIdBase<int, int>*>(copy);
      box(c).by = 1;
      // The box holds the id from here on, and clearing the pointer turns the delete below into a
      // no-op.
      id = nullptr;
      request->flags = flags;
      ZKOutputMonitor& monitor = first_monitor ? model->monitor_1 : model->monitor_2;
      monitor.locate_name_id(name, first_monitor ? 1 : 2, 0);
      // Output is written at once only for a request created in this pass. One that existed
      // already just takes over the new settings and domain.
      if (fresh) request->write_output_data(name, 0);
    }
    delete id;
    id = nullptr;
    // The next location's name is built from the given name again, not from the one made for this
    // location.
    name = base;
  }
  return 1;
}
