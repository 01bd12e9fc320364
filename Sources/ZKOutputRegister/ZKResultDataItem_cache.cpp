// The per-location caches of result items and their time stamps.
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKUtils/utility.h"

// Keeps results cached in named object lists up to date by pairing a cache with a second entry,
// the stamp, whose name is the cache name plus a suffix. A stamp holds the model time and the
// iteration of the last calculation. Callers ask needs_update, recalculate if it returns 1, and
// then call set_stamp; removing the stamp alone forces a recalculation but keeps the cached
// object.
CString ZKResultDataCache::stamp_name(const char* name) {
  return CString(name != nullptr ? name : "") + ZK_CACHE_STAMP_SUFFIX;
}

int ZKResultDataCache::needs_update(ZKNamedObjectList& list, const char* name, double time, int iteration) {
  int created = 0;
  AB_UM<double, double>* stamp = find_or_create<AB_UM<double, double>>(list, stamp_name(name), created);
  // A new or too short stamp gets placeholder values and is reported as outdated, so the caller
  // must still call set_stamp.
  if (created != 0 || stamp->GetSize() < 2) {
    stamp->SetSize(2, -1);
    (*stamp)(1) = -1.0;
    (*stamp)(2) = 0.0;
    return 1;
  }
  // Time is compared within tolerances, the iteration exactly: a stamp of time 2.0 and iteration 3
  // is outdated at iteration 4.
  if (!is_equal((*stamp)(1), time, ZK_CACHE_TIME_ABS_TOL, ZK_CACHE_TIME_REL_TOL)) return 1;
  return static_cast<int>((*stamp)(2)) != iteration ? 1 : 0;
}

void ZKResultDataCache::set_stamp(ZKNamedObjectList& list, const char* name, double time, int iteration) {
  int created = 0;
  AB_UM<double, double>* stamp = find_or_create<AB_UM<double, double>>(list, stamp_name(name), created);
  stamp->SetSize(2, -1);
  (*stamp)(1) = time;
  (*stamp)(2) = iteration;
}

void ZKResultDataCache::remove(ZKNamedObjectList& list, const char* name) {
  // Searches again after each removal, so entries with the same name all go and shifted positions
  // do no harm.
  for (int i = list.FindNoteF(name); i >= 1; i = list.FindNoteF(name)) list.RemoveAtF(i, 1);
}

void ZKResultDataCache::remove_cache(ZKNamedObjectList& list, const char* name) {
  remove(list, name);
  remove(list, stamp_name(name));
}

void ZKResultDataCache::remove_cache_from_elements(ZKFEModel& model, const char* name) {
  for (int g = 1; g <= model.element_groups.GetSize(); ++g) {
    AO<ZKElement>& elements = model.element_groups(g).elements;
    for (int e = 1; e <= elements.GetSize(); ++e)
      if (elements(e).data_list().holds_items()) remove_cache(elements(e).data_list(), name);
  }
}

void ZKResultDataCache::remove_stamp_from_elements(ZKFEModel& model, const char* name) {
  const CString stamp = stamp_name(name);
  for (int g = 1; g <= model.element_groups.GetSize(); ++g) {
    AO<ZKElement>& elements = model.element_groups(g).elements;
    for (int e = 1; e <= elements.GetSize(); ++e)
      if (elements(e).data_list().holds_items()) remove(elements(e).data_list(), stamp);
  }
}
