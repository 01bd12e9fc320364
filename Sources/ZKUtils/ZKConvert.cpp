// Numbers written in the engine's output forms; internal ids written as the user's ids.
#include "ZKUtils/ZKConvert.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ZKConvertCLocale.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"

namespace {

const double TINY = 2.2250738585072014e-303;

// printf in the C locale into a CString.
CString format_c(const char* format, ...) __attribute__((format(printf, 1, 2)));
CString format_c(const char* format, ...) {
  // The scope has to cover the FormatV call, or the decimal mark would follow the locale of the
  // host program.
  zk::convert::CLocaleScope c_locale;
  va_list args;
  va_start(args, format);
  CString text;
  text.FormatV(format, args);
  va_end(args);
  return text;
}

// Replaces the zeros at the end of the mantissa by blanks at the front (right-aligned) or
// at the end (left-aligned); the decimal point stays.
CString strip_mantissa_zeros(const CString& formatted, bool left_aligned) {
  std::string s(formatted.GetString(), formatted.GetLength());
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return formatted;
  const std::size_t last = s.find_last_not_of(' ') + 1;
  std::size_t mantissa_end = s.find_first_of("eE", first);
  if (mantissa_end == std::string::npos || mantissa_end > last) mantissa_end = last;
  const std::size_t point = s.find('.', first);
  // Without a point in the mantissa the zeros at the end carry value (100 would become 1), so such
  // a text is returned unchanged.
  if (point == std::string::npos || point >= mantissa_end) return formatted;
  std::size_t keep = mantissa_end;
  while (keep > point + 1 && s[keep - 1] == '0') --keep;
  // The blanks put back equal the zeros taken out, so the width stays. Right-aligned "1.500e+10"
  // has its mantissa end at 5 and keep stops at 3, which gives "  1.5e+10".
  const std::size_t removed = mantissa_end - keep;
  s.erase(keep, removed);
  if (left_aligned)
    s.append(removed, ' ');
  else
    s.insert(0, removed, ' ');
  return CString(s.c_str());
}

}  // namespace

// "%lld" and "%*lld" written by to_chars: ids are written often, and printf takes glibc's
// slow positional path in this process (a library registers a printf type).
CString zkint_to_zkstring(int64_t value, int width) {
  // The longest value, -9223372036854775808, takes 20 characters, and to_chars writes no
  // terminator.
  char digits[24];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), value);
  const int n = static_cast<int>(written.ptr - digits);
  // The width is a minimum: a longer number is never cut, and a width of zero or less gives the
  // bare digits.
  if (width <= n) return CString(digits, n);
  char cell[96];
  if (width > static_cast<int>(sizeof(cell))) return CString(' ', width - n) + CString(digits, n);
  std::memset(cell, ' ', static_cast<size_t>(width - n));
  std::memcpy(cell + (width - n), digits, static_cast<size_t>(n));
  return CString(cell, width);
}

// Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3. NaN
// gives 0.
int zkreal_to_zkint(double x) {
  if (std::isnan(x)) return 0;
  // The limits are tested before the cast, because converting a double outside the int range is
  // undefined. They also keep the later step by one from overflowing.
  if (x >= 2147483647.0) return INT_MAX;
  if (x <= -2147483648.0) return INT_MIN;
  int n = static_cast<int>(x);
  const double rest = x - n;
  if (rest >= 0.5)
    ++n;
  else if (rest <= -0.5)
    --n;
  return n;
}

// The width counts only if it is at least the precision. Width 5 with precision 8 drops both and
// prints plain %g.
CString zkreal_to_zkstring(double x, int width, int precision) {
  if (width >= 1 && width >= precision) return format_c("%*.*g", width, precision, x);
  if (width >= 1) return format_c("%g", x);
  if (precision >= 1) return format_c("%.*g", precision, x);
  return format_c("%g", x);
}

CString zkreal_to_zkstring_ex(double x, int width, int precision, int left_aligned, int strip_zeros) {
  // Fields narrower than 10 are widened to 10, so the digit counts below stay positive.
  const int w = width > 10 ? width : 10;
  const double a = std::fabs(x);
  // Largest magnitude written without an exponent: w = 10 gives 99999999, which leaves room for a
  // sign and the point.
  const double top = std::pow(10.0, w - 2) - 1.0;
  int digits;
  if (a <= TINY) {
    digits = w - 3;
  } else if (a < std::pow(0.1, 4) || a > top) {
    // An exponent of two digits costs six places with sign and point, one of three digits costs
    // seven.
    digits = (std::pow(0.1, 99) < a && a <= std::pow(10.0, 100) - 1.0) ? w - 6 : w - 7;
  } else if (a >= 1.0) {
    digits = w - 2;
  } else {
    // For 0.0123 and w = 10 the logarithm term rounds up to 2, so 6 digits remain and the text is
    // 0.0123000, with one place left for a sign.
    digits = w - 2 - static_cast<int>(std::ceil(-std::log10(a)));  // places of the leading zeros
  }
  // The precision can only lower the digit count; a negative one leaves it to the width.
  if (precision >= 0 && precision < digits) digits = precision;

  const CString text = left_aligned ? format_c("%-#*.*g", w, digits, x) : format_c("%#*.*g", w, digits, x);
  return strip_zeros ? strip_mantissa_zeros(text, left_aligned != 0) : text;
}

CString zkreal_to_zkstring_ex_(double x, int width, int digits, int left_aligned, int mode, int alternate_form) {
  // Eight places besides the decimals: sign, leading digit, point and an exponent of up to five
  // characters such as e-100.
  int w = digits + 8;
  int extra = 0;
  if (width > w) {
    extra = width - w;
  } else if (width < w) {
    // A narrow field costs decimals, but at least one stays. Width 12 with 6 digits gives 4 digits
    // and w = 12; a width below 9 is exceeded.
    digits = width - 8 > 1 ? width - 8 : 1;
    w = digits + 8;
  }

  const double a = std::fabs(x);
  const bool zero = a <= TINY;
  // A non-negative number is formatted one place narrower, because a blank is put in front of it
  // further down.
  const int signed_field = x >= 0 ? w - 1 : w;
  bool fixed;
  int field;
  // Mode 0 chooses by magnitude: with 4 digits and w = 12 the fixed form covers 0.0001 to 1000000.
  // A negative mode keeps the fixed form until the number outgrows the field, and a positive mode
  // always uses the exponent form.
  if (mode == 0) {
    fixed = zero || (std::pow(10.0, -digits) <= a && a <= std::pow(10.0, w - digits - 2));
    field = fixed ? signed_field : w - 1;
  } else if (mode < 0) {
    field = signed_field;
    fixed = zero || a <= std::pow(10.0, field - digits - 1);
  } else {
    fixed = false;
    field = w - 1;
  }

  std::string format = "%";
  if (mode > 0) {
    if (alternate_form) format += '#';
    if (left_aligned) format += '-';
  } else {
    if (left_aligned) format += '-';
    if (alternate_form) format += '#';
  }
  format += fixed ? "*.*f" : "*.*e";

  CString text;
  {
    zk::convert::CLocaleScope c_locale;
    text.Format(format.c_str(), field, digits, x);
  }
  if (x > 0 || zero) text = CString(" ") + text;
  // Width beyond digits + 8 is not given to the number; it becomes blanks on the side away from
  // the alignment.
  if (extra > 0) text = left_aligned ? text + CString(' ', extra) : CString(' ', extra) + text;
  return text;
}

CString mapped_zkint_to_zkstring(int id, ZKObject& map, int width) {
  // The id is widened before its sign is dropped, so the smallest int has a valid magnitude too.
  const int64_t magnitude = std::llabs(static_cast<long long>(id));
  // An object that is not an int-to-int map, or an id outside 1 to GetSize(), falls through to the
  // internal number with its mark. The mark comes on top of the width.
  SIdM<int, int>* ids = dynamic_cast<SIdM<int, int>*>(&map);
  if (ids != nullptr && magnitude >= 1 && magnitude <= ids->GetSize())
    return zkint_to_zkstring(ids->get_ref_id(static_cast<int>(magnitude), 1), width);
  return CString("(internal) ") + zkint_to_zkstring(id, width);
}

// The size counts characters without the terminator, so the buffer needs size + 1 bytes when the
// text is cut. A size of zero or less writes just the terminator.
void zkstring_to_char(CString text, char* buffer, int size) {
  int n = text.GetLength();
  if (size < n) n = size > 0 ? size : 0;
  for (int i = 0; i < n; ++i) buffer[i] = text[i];
  buffer[n] = '\0';
}

// The explicit length keeps zero characters inside the text.
std::string zkstring_to_std_string(const CString& text) { return std::string(text.GetString(), text.GetLength()); }

CString std_string_to_zkstring(const std::string& text) { return CString(text.c_str(), static_cast<int>(text.size())); }
