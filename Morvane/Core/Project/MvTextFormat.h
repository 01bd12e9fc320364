// Numbers to text and back in the runtime library's current locale (which the project
// document sets for the interface language), the number check of typed edit fields,
// RTF escaping, UTF-8 conversion and the e-mail address check.
#pragma once

#include <string>

#include "ClassLib/ClassLib.h"

// x with p decimals, or with p significant digits when significant is non-zero.
CString format_number(double x, int p, int significant);
CString int_to_text(int value);
// The number at the start of the text, 0 when there is none ("-" gives 0).
double parse_number(const CString& text);
// Turns the text's decimal separators into the locale's one and returns it ('.' or
// ','), or 0 (text unchanged) when the locale reads neither.
char adapt_decimal_separator(CString& text);
// The value of a typed text and the text the field should show, with the selection
// to set (start and end are changed only where the text is replaced or completed).
double normalize_number_text(const CString& typed, CString& out, int& start, int& end);
CString append_char(const CString& text, char ch);
// The text in the ANSI code page of the interface language, bytes from 0x80 up written
// as \'hh.
CString escape_rtf_text(const CString& text);
// One character beyond ASCII as RTF writes it: each UTF-16 unit as a signed 16-bit "\u"
// number with a "?" fallback, a character beyond U+FFFF as its surrogate pair; a number
// beyond Unicode is the fallback alone.
std::string mv_rtf_unicode(unsigned code_point);
// The UTF-8 bytes of a text; empty for a text that is not valid.
CString utf16_to_utf8(const CString& text);
int is_valid_email_address(const CString& text);
