/*
 * Converts between numbers and text under the C library's current locale, and checks or encodes
 * texts for edit fields and RTF. The locale's decimal separator is found by trial parsing, and
 * parsing and field normalisation both adapt the text to it before reading a number. Formatting
 * and parsing must therefore run under the same locale, or separators will not match. The text
 * functions walk UTF-8 sequence by sequence with one shared length check, which decides whether a
 * malformed byte is replaced or the whole text is refused.
 */
#include "Project/MvTextFormat.h"

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Project/MvDorsellDoc.h"

namespace {

// The value is cleared first, so a failed read leaves 0, which normalize_number_text relies on.
// Characters after the number are ignored here; whole_number detects them.
bool read_number(const CString& text, double& value) {
  value = 0.0;
  return std::sscanf(text.GetString(), "%lg", &value) == 1;
}

// The text holds the number and nothing after it but blanks.
bool whole_number(const CString& text) {
  const char* begin = text.GetString();
  char* end = nullptr;
  std::strtod(begin, &end);
  // strtod leaves the end at the start when it finds no number at all.
  if (end == nullptr || end == begin) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}

// Negative counts become 0, since printf treats a negative precision as none given and would print
// six decimals. normalize_number_text passes such counts for very short texts.
CString fixed(double x, int decimals) {
  CString s;
  s.Format("%.*f", decimals < 0 ? 0 : decimals, x);
  return s;
}

// The Windows code page of an interface language.
const char* code_page_of(int language) {
  switch (language) {
    case 1026:
    case 1092:
      return "CP1251";
    case 1029:
    case 1038:
    case 1048:
    case 1050:
    case 1051:
    case 1060:
    case 2074:
    case 6170:
      return "CP1250";
    case 1032:
      return "CP1253";
    default:
      // Languages not listed get this page, including 2057, which escape_rtf_text uses when there
      // is no document.
      return "CP1252";
  }
}

// Length of the UTF-8 sequence at s (n bytes left), 0 when it is malformed.
int utf8_length(const unsigned char* s, size_t n) {
  // The lead byte's high bits give the length, and each following byte must begin with the bits
  // 10. At least one byte must be left, because s[0] is read before n is tested.
  int len = s[0] < 0x80 ? 1 : (s[0] & 0xE0) == 0xC0 ? 2 : (s[0] & 0xF0) == 0xE0 ? 3 : (s[0] & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || static_cast<size_t>(len) > n) return 0;
  for (int k = 1; k < len; ++k)
    if ((s[k] & 0xC0) != 0x80) return 0;
  return len;
}

// strchr also finds the terminating zero of its list, so a zero byte has to be excluded
// separately.
bool is_special(unsigned char c) { return std::strchr("()<>@,;:\\\"[]", c) != nullptr && c != 0; }
bool printable(unsigned char c) { return c >= 33 && c <= 126; }

}  // namespace

namespace {

// A negative value that rounds to zero prints without its sign ("-0.000" is "0.000").
CString unsigned_zero(const CString& text) {
  const char* s = text.GetString();
  if (s[0] != '-') return text;
  // The scan stops at the exponent, whose digits say nothing about whether the printed mantissa is
  // zero.
  for (const char* c = s + 1; *c != '\0' && *c != 'E' && *c != 'e'; ++c)
    if (*c >= '1' && *c <= '9') return text;
  return CString(s + 1);
}

// In significant mode, the zeros after the point of a value below 1 are made up with extra
// decimals. With p = 3, 0.01234 gives a = -1 and d = 4, so "0.0123"; 123.4 gives a = 0 and prints
// "123.400". For 0.0000001, d is 9, above the limit of 8, and the text becomes "1.000E-07".
CString format_number_text(double x, int p, int significant) {
  CString s;
  if (significant == 0 || x == 0.0) {
    s.Format("%.*f", p, x);
    return s;
  }
  const double magnitude = std::fabs(x);
  // Below 1 the leading digit is never left of the point, though log10 + 1 of the largest
  // double below 1 rounds to 1.
  const int a = magnitude >= 1.0 || !std::isfinite(magnitude)
                    ? 0
                    : std::min(0, static_cast<int>(std::floor(std::log10(magnitude) + 1.0)));
  const int d = p - a;
  if (d < 0)
    s.Format("%.*f", 0, x);
  else if (d > 8)
    s.Format("%.*E", p, x);
  else
    s.Format("%.*f", d, x);
  return s;
}

}  // namespace

// Values within 2^-52 of zero count as zero. Infinities bypass unsigned_zero, because "-inf" has
// no digit from 1 to 9 and would lose its sign.
CString format_number(double x, int p, int significant) {
  if (std::fabs(x) <= 2.220446049250313e-16) x = 0.0;
  return std::isfinite(x) ? unsigned_zero(format_number_text(x, p, significant)) : format_number_text(x, p, significant);
}

CString int_to_text(int value) {
  CString s;
  s.Format("%ld", static_cast<long>(value));
  return s;
}

char adapt_decimal_separator(CString& text) {
  double v = 0.0;
  // The value must be tested as well as the count: under a point locale sscanf reads "0,1"
  // successfully, but stops at the comma and gives 0.
  if (std::sscanf("0,1", "%lg", &v) == 1 && v == 0.1) {
    text.Replace('.', ',');
    return ',';
  }
  if (std::sscanf("0.1", "%lg", &v) == 1 && v == 0.1) {
    text.Replace(',', '.');
    return '.';
  }
  return 0;
}

// Works on a copy, so the caller's text keeps its separators. Under a point locale "3,5 m" gives
// 3.5, as trailing characters are ignored.
double parse_number(const CString& text) {
  if (text == "-") return 0.0;
  CString t = text;
  adapt_decimal_separator(t);
  double v = 0.0;
  return read_number(t, v) ? v : 0.0;
}

// Unfinished input such as "-" or "-0." is kept or completed so that typing can go on, with the
// caret placed behind it. Empty text becomes a selected "0", which the next key replaces.
double normalize_number_text(const CString& typed, CString& out, int& start, int& end) {
  CString t = typed;
  const char c = adapt_decimal_separator(t);
  out = t;
  if (t.IsEmpty()) {
    out = "0";
    start = 0;
    end = 1;
    return 0.0;
  }
  if (out == "-") {
    start = end = 1;
    return 0.0;
  }
  if (c != 0) {
    const CString sep(c, 1);
    if (out == sep || out == "0" + sep) {
      out = "0" + sep;
      start = end = 2;
      return 0.0;
    }
    if (out == "-" + sep || out == "-0" + sep) {
      out = "-0" + sep;
      start = end = 3;
      return 0.0;
    }
  }
  double v = 0.0;
  // A number followed by other characters stays as typed: cutting them off would change
  // the value without a word; the field's check refuses the text.
  if (read_number(t, v) && !whole_number(t)) {
    out = t;
    return v;
  }
  if (v != 0.0) {
    const CString full = fixed(v, 8);
    // Text that begins the eight-decimal form, such as "5." or "2.50", is left alone. Otherwise it
    // is rewritten: "007" becomes "7" and ".5" becomes "0.5" under a point locale. The returned
    // value is the one read, not rounded to the eight decimals shown.
    if (full.Find(t.GetString()) != 0) {
      out = full;
      // Zeros are trimmed only when a separator is present, as the trim would otherwise eat into a
      // whole number such as 1000.
      if (c != 0 && out.Find(c) >= 0) {
        out.TrimRight('0');
        out.TrimRight(c);
      }
      start = end = out.GetLength();
    }
    return v;
  }
  const int n = t.GetLength();
  // Keeps zeros still being typed: "0.00" has length 4 and equals zero with 2 decimals, and "-0.0"
  // matches the signed form. Other texts of value zero, such as "00" or "abc", become "0".
  if (!(t == fixed(0.0, n - 2) || t == "-" + fixed(0.0, n - 3))) out = "0";
  return 0.0;
}

CString append_char(const CString& text, char ch) {
  CString s = text;
  s += ch;
  return s;
}

namespace {

// RTF writes a UTF-16 unit as a signed 16-bit number.
std::string rtf_unit_escape(unsigned short unit) {
  return "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
}

}  // namespace

std::string mv_rtf_unicode(unsigned code_point) {
  if (code_point < 0x10000) return rtf_unit_escape(static_cast<unsigned short>(code_point));
  if (code_point > 0x10FFFF) return "?";
  const unsigned offset = code_point - 0x10000;
  return rtf_unit_escape(static_cast<unsigned short>(0xD800 + (offset >> 10))) +
         rtf_unit_escape(static_cast<unsigned short>(0xDC00 + (offset & 0x3FF)));
}

// Each character is converted on its own, so one that fails becomes "?" without affecting its
// neighbours. Under CP1252 the bytes C3 A9 become E9 and are written as \'e9. ASCII bytes pass
// unchanged.
CString escape_rtf_text(const CString& text) {
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  iconv_t cd = iconv_open(code_page_of(doc != nullptr ? doc->language : 2057), "UTF-8");
  std::string out;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.GetString());
  const size_t n = static_cast<size_t>(text.GetLength());
  for (size_t i = 0; i < n;) {
    int len = utf8_length(s + i, n - i);
    std::string bytes;
    if (len == 0) {
      // Skips just the offending byte, so reading resumes at the next possible sequence start.
      len = 1;
      bytes = "?";
    } else if (len == 1) {
      bytes.assign(1, static_cast<char>(s[i]));
    } else {
      char in_buffer[4];
      std::memcpy(in_buffer, s + i, static_cast<size_t>(len));
      char out_buffer[8];
      char* in = in_buffer;
      char* to = out_buffer;
      size_t in_left = static_cast<size_t>(len), out_left = sizeof(out_buffer);
      // A character the code page lacks becomes its default character.
      if (cd == reinterpret_cast<iconv_t>(-1) || iconv(cd, &in, &in_left, &to, &out_left) == static_cast<size_t>(-1))
        bytes = "?";
      else
        bytes.assign(out_buffer, static_cast<size_t>(to - out_buffer));
    }
    for (unsigned char b : bytes) {
      if (b >= 0x80) {
        char hex[8];
        std::snprintf(hex, sizeof(hex), "\\'%02x", b);
        out += hex;
      } else {
        out += static_cast<char>(b);
      }
    }
    i += static_cast<size_t>(len);
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return CString(out.c_str(), static_cast<int>(out.size()));
}

// No conversion takes place: the bytes are checked and returned as they are. One malformed
// sequence empties the whole result, so a caller cannot tell it from an empty input.
CString utf16_to_utf8(const CString& text) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.GetString());
  const size_t n = static_cast<size_t>(text.GetLength());
  for (size_t i = 0; i < n;) {
    const int len = utf8_length(s + i, n - i);
    if (len == 0) return CString();
    i += static_cast<size_t>(len);
  }
  return text;
}

int is_valid_email_address(const CString& text) {
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text.GetString());
  const int n = text.GetLength();
  int at = -1;
  for (int i = 0; i < n && at < 0;) {
    const unsigned char ch = t[i];
    // A quoted section may open at the start or after a dot. Inside it, specials and "@" are
    // allowed and a backslash is accepted only before a blank; after it must come "@" or a dot.
    if (ch == '"' && (i == 0 || t[i - 1] == '.' || t[i - 1] == '"')) {
      ++i;
      for (;;) {
        if (i >= n) return 0;
        const unsigned char q = t[i];
        if (q == '"') break;
        if (q < 32 || q > 126) return 0;
        if (q == '\\') {
          if (i + 1 < n && t[i + 1] == ' ') {
            i += 2;
            continue;
          }
          return 0;
        }
        ++i;
      }
      ++i;  // past the closing mark
      if (i >= n) return 0;
      if (t[i] == '@') {
        at = i;
      } else if (t[i] == '.') {
        ++i;
      } else {
        return 0;
      }
      continue;
    }
    if (ch == '@') {
      at = i;
      break;
    }
    if (!printable(ch) || is_special(ch)) return 0;
    ++i;
  }
  if (at < 0) return 0;
  if (at > 0 && t[at - 1] == '.') return 0;
  const int domain = at + 1;
  if (domain >= n) return 0;
  bool dot = false;
  for (int i = domain; i < n; ++i) {
    const unsigned char ch = t[i];
    // "@" is among the specials, so a second one after the separator refuses the address.
    if (!printable(ch) || is_special(ch)) return 0;
    if (ch == '.') {
      if (i == domain || t[i - 1] == '.') return 0;
      dot = true;
    }
  }
  return dot ? 1 : 0;
}
