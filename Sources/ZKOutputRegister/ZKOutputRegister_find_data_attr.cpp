// Look-ups of the output register by (label, location), by regular expression and by
// the selection-list prefix, and the removal of an item with the renumbering it needs.
#include <algorithm>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <strings.h>

#include "ZKOutputRegister/ZKNotePattern.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"

namespace {

// Throws exception 303 when the name has no entry in the location table, so a returned type is at
// least 1. A null name is looked up as an empty string.
unsigned int known_location(const char* location_name, int thread) {
  const int t = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations,
                                                  location_name != nullptr ? location_name : "", thread);
  if (t < 1) throw_zk(ZKException, 303, "loc_type > 0");
  return static_cast<unsigned int>(t);
}

// The callers walk the register match by match with one pattern: it is compiled once
// per thread, not for every match.
const ZKNotePattern& compiled_pattern(const char* pattern) {
  // One slot per thread: a call with another text destroys the pattern that an earlier returned
  // reference points to, so a caller must not keep that reference across searches with different
  // patterns.
  thread_local std::unique_ptr<ZKNotePattern> last;
  if (last != nullptr && last->text() == pattern) return *last;
  last.reset();
  try {
    last = std::make_unique<ZKNotePattern>(pattern);
  } catch (const std::regex_error&) {
    throw_zk(ZKException, 303, "regular expression");
  }
  return *last;
}

}  // namespace

int ZKOutputRegister::find_data_attr(const char* name, const char* location_name, int hint, int thread) const {
  return find_data_attr(name, known_location(location_name, thread), hint);
}

// The unnamed last argument, the hint, has no effect. Entries sharing a hash value are confirmed
// with entry_is, and the lowest id wins: if ids 7 and 4 both fit, the result is 4 in whatever
// order the index yields them. Without a fit it is -1.
int ZKOutputRegister::find_data_attr(const char* name, unsigned int loc_type, int) const {
  if (name == nullptr || loc_type == 0) return -1;
  auto range = hash_index.equal_range(hash_data_attrib(name, static_cast<int>(loc_type)));
  int found = -1;
  for (auto it = range.first; it != range.second; ++it)
    if ((found < 0 || it->second < found) && entry_is(it->second, name, loc_type)) found = it->second;
  return found;
}

int ZKOutputRegister::find_regex_data_attr(const char* pattern, const char* location_name, int after,
                                           int hint) const {
  return find_regex_data_attr(pattern, known_location(location_name, 0), after, hint);
}

// The hint is tried before the walk, so the result need not be the nearest match. With after 3,
// hint 8 and ten items, item 8 is tested first and then 4 to 10. Only ids above after are
// returned, which lets a caller pass the last result back to step on.
int ZKOutputRegister::find_regex_data_attr(const char* pattern, unsigned int loc_type, int after, int hint) const {
  const ZKNotePattern& re = compiled_pattern(pattern != nullptr ? pattern : "");
  auto matches = [&](int i) {
    const ZKDataAttr* a = data_attr(i);
    if (a == nullptr || static_cast<unsigned int>(a->get_loc_type()) != loc_type) return false;
    const CString& note = (*this)(i).data_note();
    return re.found_in(note.GetString());
  };
  if (after < hint && hint <= GetSize() && matches(hint)) return hint;
  for (int i = std::max(after, 0) + 1; i <= GetSize(); ++i)
    if (matches(i)) return i;
  return -1;
}

// id is both cursor and result: the search starts behind it, and at the end it is set to 0, so a
// further call begins again at item 1.
int ZKOutputRegister::find_next_data_selection_id(int& id) const {
  static const char prefix[] = "SELECTION_IDS_";
  const unsigned int t = known_location("OUTPUT_DATA", 0);
  for (int i = std::max(id, 0) + 1; i <= GetSize(); ++i) {
    const ZKDataAttr* a = data_attr(i);
    if (a == nullptr || static_cast<unsigned int>(a->get_loc_type()) != t) continue;
    if (strncasecmp((*this)(i).data_note().GetString(), prefix, sizeof prefix - 1) == 0) {
      id = i;
      return i;
    }
  }
  id = 0;
  return 0;
}

int ZKOutputRegister::remove_data(const char* name, unsigned int loc_type, int hint) {
  const int r = find_data_attr(name, loc_type, hint);
  if (r < 1) return r;
  // An item that is still the parent of another is not removed. The test comes before the first
  // change, so a refusal leaves the register as it was.
  for (int i = 1; i <= GetSize(); ++i)
    if (parent_data_type(i) == r) return -1;
  RemoveAtC(r - 1, 1);
  for (int i = r; i <= GetSize(); ++i)
    if (ZKDataAttr* a = data_attr(i)) a->set_data_id(i);
  for (int i = 1; i <= GetSize(); ++i) {
    ZKDataAttr* a = data_attr(i);
    // No parent equals r at this point, as that was ruled out above. With item 3 removed, a parent
    // id of 5 becomes 4 and a parent id of 2 stays.
    if (a == nullptr || a->parent_data_type() <= r) continue;
    if (int* p = a->parent_data_id_ptr()) --*p;
  }
  // The index stores ids, and those above r have just moved.
  rebuild_registered_hash_data_attribs();
  remove_from_requests(r);
  return r;
}

// The current model's output requests keep data ids too: the removed id goes with its
// name, the ids above it move down by one.
void ZKOutputRegister::remove_from_requests(int removed) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  for (int q = 1; q <= model->output_requests.GetSize(); ++q) {
    auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model->output_requests(q)));
    if (request == nullptr) continue;
    ZKOutputRequest::note_edit();
    AB_UM<int, int>& ids = request->requested_data_ids;
    // Runs from the end because RemoveAt shifts the later entries down; going forward would skip
    // the entry after a removed one. RemoveAt counts from 0 and RemoveAtF from 1, hence j - 1 and
    // j.
    for (int j = ids.GetSize(); j >= 1; --j) {
      if (ids(j) == removed) {
        ids.RemoveAt(j - 1, 1);
        if (j <= request->requested_names.GetSize()) request->requested_names.RemoveAtF(j, 1);
      } else if (ids(j) > removed) {
        --ids(j);
      }
    }
    // The cached id may now belong to a different item.
    request->forget_cached_attribute();
  }
}
