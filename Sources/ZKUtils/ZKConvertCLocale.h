// Number texts of the input and output are always in the C locale, whatever locale the
// host program has set (a GUI library sets the user's locale at start-up).
#pragma once

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace zk::convert {

locale_t c_locale();

// Switches the calling thread to the C locale for its lifetime.
class CLocaleScope {
 public:
  CLocaleScope() : previous(uselocale(c_locale())) {}
  ~CLocaleScope() { uselocale(previous); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous;
};

}  // namespace zk::convert

inline double zk_c_strtod(const char* text) { return strtod_l(text, nullptr, zk::convert::c_locale()); }
