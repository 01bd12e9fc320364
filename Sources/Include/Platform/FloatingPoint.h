// Floating-point exception traps (which IEEE exceptions raise SIGFPE).
#pragma once

#include <cfenv>

namespace zk::platform {

// Trap masks; combine with '|'.
inline constexpr unsigned fp_invalid = FE_INVALID;
inline constexpr unsigned fp_divide_by_zero = FE_DIVBYZERO;
inline constexpr unsigned fp_overflow = FE_OVERFLOW;
inline constexpr unsigned fp_underflow = FE_UNDERFLOW;
inline constexpr unsigned fp_inexact = FE_INEXACT;
inline constexpr unsigned fp_all_traps =
    fp_invalid | fp_divide_by_zero | fp_overflow | fp_underflow | fp_inexact;

// Each returns the traps enabled before the call. Enabling a trap first clears
// its pending flag, so an old flag does not fault at the next instruction.
unsigned enable_fp_traps(unsigned mask);
unsigned disable_fp_traps(unsigned mask);
// Enables exactly the traps in mask and disables the others.
unsigned set_fp_traps(unsigned mask);
unsigned current_fp_traps();

// Sets the traps for a scope and restores the ones in force before on exit.
class scoped_fp_traps {
 public:
  explicit scoped_fp_traps(unsigned mask) : previous_(set_fp_traps(mask)) {}
  ~scoped_fp_traps() { set_fp_traps(previous_); }
  scoped_fp_traps(const scoped_fp_traps&) = delete;
  scoped_fp_traps& operator=(const scoped_fp_traps&) = delete;

  unsigned previous() const { return previous_; }

 private:
  unsigned previous_;
};

}  // namespace zk::platform
