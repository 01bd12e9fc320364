// Shared parts of the id maps: the per-thread search position and warning 705.
#include "ZKIdsMap/ZKIdsMapUM.h"

#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

namespace zk_idsmap_detail {

int& thread_search_position() {
  thread_local int position = -1;
  return position;
}

// Warning 705 of "ZKUtils_MFC" with the new counter and the position of the current input.
void warn_ref_id_counter_reset(int new_counter) {
  int line = 0;
  CString file_name, pending;
  if (ZKIStream* input = zk_current_input()) zk_input_position(*input, line, file_name, pending);
  CString counter_text, line_text;
  counter_text.Format("%d", new_counter);
  line_text.Format("%d", line);
  ZKZeltoStreams::message(__LINE__, __FILE__, __TIMESTAMP__, "ZKUtils_MFC", 705, 3, counter_text.GetString(),
                          file_name.GetString(), line_text.GetString());
}

}  // namespace zk_idsmap_detail
