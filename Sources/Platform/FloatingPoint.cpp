// Floating-point traps over the glibc extensions feenableexcept/fedisableexcept.
#include "Platform/FloatingPoint.h"

namespace zk::platform {

unsigned current_fp_traps() {
  int traps = fegetexcept();
  return traps < 0 ? 0u : static_cast<unsigned>(traps) & fp_all_traps;
}

unsigned enable_fp_traps(unsigned mask) {
  unsigned previous = current_fp_traps();
  mask &= fp_all_traps;
  feclearexcept(static_cast<int>(mask));
  feenableexcept(static_cast<int>(mask));
  return previous;
}

unsigned disable_fp_traps(unsigned mask) {
  unsigned previous = current_fp_traps();
  fedisableexcept(static_cast<int>(mask & fp_all_traps));
  return previous;
}

unsigned set_fp_traps(unsigned mask) {
  unsigned previous = current_fp_traps();
  mask &= fp_all_traps;
  fedisableexcept(static_cast<int>(fp_all_traps & ~mask));
  feclearexcept(static_cast<int>(mask));
  feenableexcept(static_cast<int>(mask));
  return previous;
}

}  // namespace zk::platform
