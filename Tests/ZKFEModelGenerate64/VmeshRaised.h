// What a mesher routine raised: a mesher error ends as the generator's exception 302,
// so the number and text are those of the numbered message it issued first.
#pragma once

#include <functional>

#include "Vmesh/zelto_glue.h"
#include "ZKRaised.h"

namespace zk_test {

inline Raised vmesh_raised(const std::function<void()>& f) {
  vmesh_run.saved_error_number = 0;
  vmesh_run.saved_error_text[0] = '\0';
  Raised r = raised_by(f);
  if (r.number == 302 && vmesh_run.saved_error_number != 0) {
    r.number = vmesh_run.saved_error_number;
    r.text = vmesh_run.saved_error_text;
  }
  return r;
}

}  // namespace zk_test
