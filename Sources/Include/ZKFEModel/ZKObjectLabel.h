// Labels of the model's objects in messages: the user's id through the model's
// smart-ids map, or "(internal) " and the internal id when the map is not bound.
#pragma once

#include <cstdlib>

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKObject.h"

template <class X>
CString zk_user_id_text(ZKFEModel* model, int index) {
  SIdM<int, int>* map = SId<int, int, X>::smart_ids_map_of(model);
  if (map != nullptr) return mapped_zkint_to_zkstring(index, *map, 0);
  return CString("(internal) ") + zkint_to_zkstring(std::abs(index), 0);
}

// The model core's string `text_number` formatted with the user's id and the name.
template <class X>
CString zk_id_and_name_label(ZKFEModel* model, int text_number, int index, const CString& name) {
  CString format;
  if (ZKObject::load_ResourceString(text_number, format, "ZKFEModel") < 1) format.Empty();
  const CString id_text = zk_user_id_text<X>(model, index);
  const char* args[] = {id_text.GetString(), name.GetString()};
  CString result;
  AfxFormatStrings(result, format.GetString(), args, 2);
  return result;
}
