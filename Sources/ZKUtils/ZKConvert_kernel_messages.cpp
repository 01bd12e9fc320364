// Messages of the numerical kernels and the range clamps that warn.
#include "ZKUtils/ZKConvert.h"

#include <cstdarg>
#include <string>

#include "ClassLib/CException.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKConvertCLocale.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

namespace {

// The kernel's text: count 0 all length characters, a negative count without the trailing
// blanks, a positive count up to and including that position.
std::string kernel_text(const char* text, int length, const int* count) {
  // The text is taken by its length and needs no terminating zero; a null pointer or a length
  // below 1 gives an empty text.
  if (text == nullptr || length < 1) return std::string();
  std::string s(text, static_cast<std::size_t>(length));
  // A null count acts like 0 and keeps the whole text, trailing blanks included.
  const int c = count != nullptr ? *count : 0;
  if (c < 0) {
    const std::size_t last = s.find_last_not_of(' ');
    // A text of blanks alone has no last character to keep and becomes empty.
    s.resize(last == std::string::npos ? 0 : last + 1);
  } else if (c > 0 && c + 1 < length) {
    // The count is a position starting at 0: a count of 3 with length 10 keeps the four characters
    // 0 to 3. A count at or past the last position cuts nothing.
    s.resize(static_cast<std::size_t>(c) + 1);
  }
  return s;
}

// Severity 1 and 2 report the message and return to the kernel. Any other value, and a null
// pointer too, ends in throw_zk, so callers must not count on coming back.
void issue(std::string body, const int* severity) {
  const int s = severity != nullptr ? *severity : 0;
  const char* prefix = s == 1   ? "Warning in FTN routine: "
                       : s == 2 ? "Error in FTN routine: "
                                : "Abort in FTN routine: ";
  const std::string message = prefix + body;
  if (s == 1)
    ZKZeltoStreams::message(0, nullptr, nullptr, nullptr, 700, 1, message.c_str());
  else if (s == 2)
    ZKZeltoStreams::message(0, nullptr, nullptr, nullptr, 800, 1, message.c_str());
  else
    throw_zk(ZKException, 304, message);
}

void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warn(const char* format, ...) {
  CString text;
  {
    // The scope closes before the message box opens, so the dialog runs in the caller's own locale
    // while the numbers keep the decimal point.
    zk::convert::CLocaleScope c_locale;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
  }
  MyAfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

}  // namespace

void FTNPRT(const char* text, int length, int* count, int* severity) {
  issue(kernel_text(text, length, count), severity);
}

void FTNPRT1(const char* text, int length, int* count, int* severity, const char* further) {
  std::string body = kernel_text(text, length, count);
  // The message is later passed on as a C string and would end at the first zero character, losing
  // the rest and the further text.
  for (char& c : body)
    if (c == '\0') c = ' ';
  if (further != nullptr) body = body + ", (" + further + ")";
  issue(body, severity);
}

// Both limits are allowed values. The maximum is tested first and the minimum last, so with
// crossed limits the minimum wins: 5 with limits 10 and 3 becomes 3, then 10. NaN fails both
// comparisons and stays as it is.
void ImposeMinMaxValDouble(double& value, double minimum, double maximum, int warn_user) {
  if (value > maximum) {
    if (warn_user)
      warn("Value %g is out of range %g ... %g; the value %g is imposed", value, minimum, maximum, maximum);
    // Assigned only after the warning, which has to quote the incoming value.
    value = maximum;
  }
  if (value < minimum) {
    if (warn_user)
      warn("Value %g is out of range %g ... %g; the value %f is imposed", value, minimum, maximum, minimum);
    value = minimum;
  }
}

// Same order of tests as for double; the arguments of the warning are promoted to double, as %f
// expects.
void ImposeMinMaxValFloat(float& value, float minimum, float maximum, int warn_user) {
  if (value > maximum) {
    if (warn_user)
      warn("Value %f is out of range %f ... %f; the value %f is imposed", value, minimum, maximum, maximum);
    value = maximum;
  }
  if (value < minimum) {
    if (warn_user)
      warn("Value %f is out of range %f ... %f; the value %f is imposed", value, minimum, maximum, minimum);
    value = minimum;
  }
}

// The formats in these overloads are tied to the argument type: %i here, %li for long.
void ImposeMinMaxValInt(int& value, int minimum, int maximum, int warn_user) {
  if (value > maximum) {
    if (warn_user)
      warn("Value %i is out of range %i ... %i; the value %i is imposed", value, minimum, maximum, maximum);
    value = maximum;
  }
  if (value < minimum) {
    if (warn_user)
      warn("Value %i is out of range %i ... %i; the value %i is imposed", value, minimum, maximum, minimum);
    value = minimum;
  }
}

// Kept apart from the int form because a long& cannot bind to an int.
void ImposeMinMaxValLong(long& value, long minimum, long maximum, int warn_user) {
  if (value > maximum) {
    if (warn_user)
      warn("Value %li is out of range %li ... %li; the value %li is imposed", value, minimum, maximum, maximum);
    value = maximum;
  }
  if (value < minimum) {
    if (warn_user)
      warn("Value %li is out of range %li ... %li; the value %li is imposed", value, minimum, maximum, minimum);
    value = minimum;
  }
}
