// What a call raised: the number and full text of the ZKException it threw (-1 and
// an empty text when it threw none).
#pragma once

#include <functional>
#include <string>

#include "ZKUtils/ZKException.h"

namespace zk_test {

struct Raised {
  int number = -1;
  std::string text;
};

inline Raised raised_by(const std::function<void()>& f) {
  Raised r;
  try {
    f();
  } catch (ZKException* e) {
    r.number = e->get_exception_id();
    r.text = e->get_full_exception_msg().GetString();
    e->Delete();
  }
  return r;
}

}  // namespace zk_test
