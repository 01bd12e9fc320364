/*
 * Creates the C locale once, on first use, and hands the same handle to each caller.
 */
#include "ZKConvertCLocale.h"
namespace zk::convert {
locale_t c_locale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}
}  // namespace zk::convert
