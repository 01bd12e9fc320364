// Shared parts of the id maps: the per-thread search position and warning 705.
#include "ZKIdsMap/ZKIdsMapUM.h"

#include <ostream>

#include "ZKUtils/ZKException.h"

namespace zk_idsmap_detail {

int& thread_search_position() {
  thread_local int position = -1;
  return position;
}

// The one place where the id maps issue a message: warning 705 of "ZKUtils_MFC" with the
// new counter and the current input position.
void warn_ref_id_counter_reset(int new_counter) {
  ZKExceptionServices& services = zk_exception_services();
  int line = 0;
  CString file_name, pending;
  if (ZKIStream* input = services.current_input()) services.input_position(*input, line, file_name, pending);
  CString counter_text, line_text;
  counter_text.Format("%d", new_counter);
  line_text.Format("%d", line);
  const char* args[3] = {counter_text, file_name, line_text};
  CString text_template, text;
  services.module_text("ZKUtils_MFC", 705, text_template);
  AfxFormatStrings(text, text_template, args, 3);
  if (std::ostream* out = services.message_stream()) *out << text.GetString() << '\n';
}

}  // namespace zk_idsmap_detail
