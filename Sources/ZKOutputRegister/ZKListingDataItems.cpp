// The listings of the output register and of the model's output requests as items.
#include <cstdio>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKUtils/ZKException.h"

namespace {

// Presents the program's own bookkeeping as output items: one class describes a registered data
// attribute in eight columns, the other lists an output request with its requested data. The
// request listing has a variable layout of three head items followed by one block per requested
// name. Its access_data must run first, since it stores the request's position and resolves new
// names to register ids; locate then turns an item number into a place in that layout, and the
// label, type and value methods all rely on it. Values are returned through scratch members, so a
// pointer holds its value only until the next item is asked for.
const char* format_name(unsigned int f) {
  static const char* const names[] = {"Scalar", "Vector", "Tensor", "PTensor"};
  return f >= 1 && f <= 4 ? names[f - 1] : "Unknown";
}

const char* type_name(int t) {
  // This table starts at code 0, unlike format_name, whose codes start at 1. Code 3 gives "Int"
  // and code 9 gives "N/A yet".
  static const char* const names[] = {"Unknown", "Char", "String", "Int", "UInt", "Real", "Class", "Mixed", "LastTyp"};
  return t >= 0 && t <= 8 ? names[t] : "N/A yet";
}

CString fmt_int(const char* format, int a) {
  CString t;
  t.Format(format, a);
  return t;
}

CString fmt_int2(const char* format, int a, int b) {
  CString t;
  t.Format(format, a, b);
  return t;
}

ZKOutputRequest* request_at(int k) {
  ZKFEModel* model = FE_Model_Ptr.get();
  // Positions count from 1, so position 0, which a failed look-up leaves behind, yields null here
  // and makes the callers report no items.
  if (model == nullptr || k < 1 || k > model->output_requests.GetSize()) return nullptr;
  return dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model->output_requests(k)));
}

// The item numbers a, a + s, ... of requested name j that do not exceed its end.
int item_count(ZKOutputRequest& r, int j, int& from, int& step) {
  const int id = r.get_requested_data_id(j);
  const int n = r.number_of_items(id);
  int to = n;
  from = 1;
  step = 1;
  // The presets stand for the full range, 1 to n by 1, until the request puts its own values in
  // their place.
  r.get_items_from_to_by(j, n, from, to, step);
  // An empty range counts as no items. The step test also keeps the division below from dividing
  // by zero.
  if (step <= 0 || to < from) return 0;
  // With from 2, to 9 and step 3 this gives 7 / 3 + 1 = 3, the items 2, 5 and 8.
  return (to - from) / step + 1;
}

}  // namespace

// ---- CURRENT_OUTPUT_DATA_ATTRIBUTES ----

CString ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES::item_label(int item) const {
  static const char* const labels[] = {"Registration label                                    ",
                                       "Reg. type       ", "Format ", "Type   ", "Interp", "Pproc", "Items",
                                       "Data description"};
  // The table is indexed straight after this test, so the range must match its eight entries and
  // the cases in item_ptr.
  if (item < 1 || item > 8) throw_zk(ZKException, 303, "0");
  return CString(labels[item - 1]);
}

void* ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES::item_ptr(int item) const {
  if (item < 1 || item > 8) throw_zk(ZKException, 303, "0");
  const ZKDataAttr* a = dynamic_cast<const ZKDataAttr*>(data_ptr);
  if (a == nullptr) return nullptr;
  // The method is const, yet the value needs storage that outlives the call, so the object's own
  // scratch members are written through this cast.
  auto& self = const_cast<ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES&>(*this);
  CString& text = self.item_text_scratch;
  switch (item) {
    case 1: {
      ZKOutputRegister& reg = zk_current_output_register();
      const int id = location_id.GetSize() >= 1 ? location_id(1) : 0;
      // The first location component serves as the register index, and the note kept with that
      // register entry is shown. When the index is out of range the attribute's own label takes
      // its place.
      text = id >= 1 && id <= reg.GetSize() ? reg(id).data_note() : a->label();
      break;
    }
    case 2: {
      const int t = a->get_loc_type();
      // A location type outside the table gives an empty text, not an error.
      text = t >= 1 && t <= data_attr_locations.GetSize() ? data_attr_locations(t)->name : CString("");
      break;
    }
    case 3: text = format_name(a->global_data_format()); break;
    case 4: text = type_name(a->global_type_of_items()); break;
    case 5: text = a->interpolateable() != 0 ? "Yes" : "No"; break;
    case 6: text = a->post_processing_flag() != 0 ? "Yes" : "No"; break;
    case 7:
      // The count is the one integer column, so it returns early with a pointer to the integer
      // scratch.
      self.item_int_scratch = a->global_number_of_items();
      return &self.item_int_scratch;
    default:
      text = a->global_description().IsEmpty() ? CString("Not set yet") : a->global_description();
  }
  // The text columns hand out the characters of the scratch string, not the CString object. The
  // next text item overwrites them.
  return const_cast<char*>(text.GetString());
}

// ---- CURRENT_MONITOR_REQUESTS ----

ZKObject* ZKData_CURRENT_MONITOR_REQUESTS::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                       unsigned int& depth) {
  depth = 1;
  // Cleared before any test, so that after a failed look-up the item methods find no request and
  // do not describe the previous one.
  current_position = 0;
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  ZKOutputRequest* r = request_at(k);
  if (r == nullptr) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  // Names added since the last look-up get their register ids now.
  const int old = r->requested_data_ids.GetSize();
  const int names = r->requested_names.GetSize();
  // A change in the number of names is reported before the id list is resized.
  if (old != names) ZKOutputRequest::note_edit();
  r->requested_data_ids.SetSize(names, -1);
  ZKOutputRegister& reg = zk_current_output_register();
  // Only the added tail is looked up and ids resolved earlier stay as they are. With 2 ids and 5
  // names, entries 3 to 5 are searched.
  for (int j = old + 1; j <= names; ++j)
    r->requested_data_ids(j) = reg.find_data_attr(r->requested_names(j), static_cast<unsigned int>(r->location_type), -1);
  current_position = k;
  status = ZK_DATA_FOUND;
  return r;
}

// Maps an item number to its place. On success j is 0 for the three head items, otherwise the
// requested name; place is 1 to 4 for the block's fixed items and 5 to 7 for label, type and unit
// of its element e, whose item number is a.
bool ZKData_CURRENT_MONITOR_REQUESTS::locate(int item, int& j, int& place, int& e, int& a) const {
  j = place = e = a = 0;
  if (item >= 1 && item <= 3) {
    place = item;
    return true;
  }
  ZKOutputRequest* r = request_at(current_position);
  if (r == nullptr || item < 1) return false;
  int first = 4;
  for (j = 1; j <= r->requested_data_ids.GetSize(); ++j) {
    int from = 1, step = 1;
    const int m = item_count(*r, j, from, step);
    // Each block has four fixed items and three per element, so its size depends on the item range
    // of that request.
    const int size = 4 + 3 * m;
    if (item < first + size) {
      const int q = item - first + 1;  // 1-based within the block
      if (q <= 4) {
        place = q;
      } else {
        e = (q - 5) / 3 + 1;
        // With m = 2 and from = step = 1 the first block covers items 4 to 13. Item 12 has q = 9,
        // so e = 4 / 3 + 1 = 2, place = 5 + 4 % 3 = 6 and a = 2: the type of the second element.
        place = 5 + (q - 5) % 3;
        a = from + step * (e - 1);
      }
      return true;
    }
    first += size;
  }
  return false;
}

int ZKData_CURRENT_MONITOR_REQUESTS::number_of_items() const {
  ZKOutputRequest* r = request_at(current_position);
  if (r == nullptr) return 0;
  // Must add up the same layout that locate walks. Two names with 2 and 0 elements give 3 + 10 + 4
  // = 17 items.
  int n = 3;
  for (int j = 1; j <= r->requested_data_ids.GetSize(); ++j) {
    int from = 1, step = 1;
    n += 4 + 3 * item_count(*r, j, from, step);
  }
  return n;
}

CString ZKData_CURRENT_MONITOR_REQUESTS::item_label(int item) const {
  int j = 0, place = 0, e = 0, a = 0;
  if (!locate(item, j, place, e, a)) return CString("Unknown");
  if (j == 0) {
    static const char* const heads[] = {"Monitor name      ", "LType", "OSave"};
    return CString(heads[place - 1]);
  }
  switch (place) {
    case 1: return fmt_int("Requested data %5i", j);
    case 2: return fmt_int("Data description %5i", j);
    case 3: return fmt_int("N%4i", j);
    case 4: return fmt_int("T%4i", j);
    case 5: return fmt_int2("ILabel%1i %3i", j, e);
    case 6: return fmt_int2("T%1i %2i", j, e);
    default: return fmt_int2("U%1i %2i", j, e);
  }
}

int ZKData_CURRENT_MONITOR_REQUESTS::item_type(int item) const {
  int j = 0, place = 0, e = 0, a = 0;
  if (!locate(item, j, place, e, a)) return 0;
  // The codes have to agree with the pointers item_ptr returns: 2 goes with a CString, 3 with an
  // integer.
  if (j == 0) return place == 1 ? 2 : 3;
  return (place == 3 || place == 4 || place == 6) ? 3 : 2;
}

void* ZKData_CURRENT_MONITOR_REQUESTS::item_ptr(int item) const {
  ZKOutputRequest* r = request_at(current_position);
  int j = 0, place = 0, e = 0, a = 0;
  if (r == nullptr || !locate(item, j, place, e, a)) return nullptr;
  auto& self = const_cast<ZKData_CURRENT_MONITOR_REQUESTS&>(*this);
  CString& text = self.item_text_scratch;
  int32_t& number = self.item_int_scratch;
  if (j == 0) {
    if (place == 1) {
      // The monitor's name is the note stored with the list entry, not a member of the request.
      text = FE_Model_Ptr.get()->output_requests(current_position).data_note();
      return &text;
    }
    number = place == 2 ? r->location_type : r->record_flag;
    return &number;
  }
  // From here on j is at least 1. The request is asked by register id d, while the item range is
  // kept per name j.
  const int d = r->get_requested_data_id(j);
  int from = 1, step = 1;
  switch (place) {
    case 1: text = j <= r->requested_names.GetSize() ? r->requested_names(j) : CString(); return &text;
    case 2: text = r->description(d); return &text;
    case 3: number = item_count(*r, j, from, step); return &number;
    case 4: number = r->type_of_items(d); return &number;
    case 5: text = r->item_label(d, a); return &text;
    case 6: number = r->item_type(d, a); return &number;
    default: text = r->item_units(d, a); return &text;
  }
}
