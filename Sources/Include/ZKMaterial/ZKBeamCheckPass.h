// A pass of section checks: the checks of one element's forces that its caller makes in a
// row on one thread (the force reduction of a beam). Within a pass the material, the
// element, its geometry and its length stay as they are, so that a check may keep what it
// derives from them alone for the next checks of the pass. Outside a pass nothing is kept.
#pragma once

#include <cstdint>

class ZKBeamCheckPass {
 public:
  ZKBeamCheckPass();
  ~ZKBeamCheckPass();
  ZKBeamCheckPass(const ZKBeamCheckPass&) = delete;
  ZKBeamCheckPass& operator=(const ZKBeamCheckPass&) = delete;

  // The calling thread's open pass, a number no earlier pass of the thread had; 0: none.
  static uint64_t current();

 private:
  uint64_t enclosing;  // the pass open when this one began
};
