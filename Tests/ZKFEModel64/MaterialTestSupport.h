// Helpers of the material, tensor and element-state tests: archives in memory and the
// capture of a raised engine exception.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKArchiveBytes.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

namespace zk_mat_test {

using zk_test::Bytes;

inline Bytes store(const std::function<void(CArchive&)>& write) { return zk_test::store_bytes(write); }
inline void load(const Bytes& bytes, const std::function<void(CArchive&)>& read) { zk_test::load_bytes(bytes, read); }

// What an engine exception raised by a call carried.
struct Raised {
  bool raised = false;
  int number = 0;
  std::string module;
  std::string text;  // the full message
  std::string kind;  // the class name of the exception
};

inline Raised raised_by(const std::function<void()>& call) {
  Raised r;
  try {
    call();
  } catch (ZKException* e) {
    r.raised = true;
    r.number = e->get_exception_id();
    r.module = e->get_module_name() ? e->get_module_name() : "";
    r.text = e->get_full_exception_msg().GetString();
    r.kind = e->GetRuntimeClass()->m_lpszClassName;
    if (e->m_bAutoDelete)
      e->Delete();
    else
      delete e;
  }
  return r;
}

// The assertion error 303 of "ZKUtils_MFC" with the given expression.
inline bool is_assertion(const Raised& r, const std::string& expression) {
  return r.raised && r.number == 303 && r.module == "ZKUtils_MFC" &&
         r.text.find("Assertion error in expression: " + expression) != std::string::npos;
}

}  // namespace zk_mat_test
