// The test program's own classes (element types, geometries, functions) are created by
// name once the program is a registered module; it registers once.
#pragma once

#include "MFC/ZKModuleStateData.h"

inline void register_element_test_host() {
  static const bool registered = [] {
    zk_register_calling_module("ZKElementTestHost");
    return true;
  }();
  (void)registered;
}
