// Number and text conversions shared by every module: numbers written in the engine's
// output forms, internal ids written as the user's ids, reals rounded to integers, texts
// evaluated as numbers with the input language's expression rule, range clamps that
// warn, the message routines of the numerical kernels and a small separator tokenizer.
// Numbers are written and read in the C locale whatever locale the host has set.
#pragma once

#include <cstdint>
#include <string>

#include "ClassLib/CString.h"

class ZKObject;

// Decimal, right-aligned in a field of width characters when width is 1 or more.
CString zkint_to_zkstring(int64_t value, int width);
// Nearest integer, halves away from zero; values beyond the int range give its ends, NaN 0.
int zkreal_to_zkint(double x);
// "%*.*g", "%.*g" or "%g" by width and precision.
CString zkreal_to_zkstring(double x, int width, int precision);
// The writer of the output tables: a field of at least 10 characters, always with a
// decimal point; strip_zeros replaces trailing mantissa zeros by blanks.
CString zkreal_to_zkstring_ex(double x, int width, int precision, int left_aligned, int strip_zeros);
// Fixed-point or exponent writer in a field of digits + 8 characters (mode: 0 by range,
// below 0 by range of the field, above 0 always exponent).
CString zkreal_to_zkstring_ex_(double x, int width, int digits, int left_aligned, int mode, int alternate_form);
// The user's id of internal id |id| through the smart-ids map (an SIdM<int, int>);
// "(internal) " and the id when it is not in the map.
CString mapped_zkint_to_zkstring(int id, ZKObject& map, int width);

// The first min(size, length) characters and a NUL; buffer holds size + 1 characters.
void zkstring_to_char(CString text, char* buffer, int size);
std::string zkstring_to_std_string(const CString& text);
CString std_string_to_zkstring(const std::string& text);

// A text beginning with "=" or a double quote is evaluated by the current input stream's
// evaluator: 1 and the value (rounded for the integer form); 0 otherwise, value unchanged.
int zkinp_evaluate_token_zkint(const char* text, long& value);
int zkinp_evaluate_token_zkreal(const char* text, double& value);
// The expression rule, else the standard scan; 1 when either gave a value.
int zkinp_string_to_zkint(const char* text, long& value);
int zkinp_string_to_zkreal(const char* text, double& value);
// The EVAL command: evaluates the text and writes "Evaluate: text -> value" to the current
// output stream. A text in neither expression form is evaluated as it stands.
void evaluate_zkstring(CString& text);

// A value above the maximum becomes the maximum, one below the minimum the minimum; with
// warn set each change is first shown in a warning box.
void ImposeMinMaxValDouble(double& value, double minimum, double maximum, int warn);
void ImposeMinMaxValFloat(float& value, float minimum, float maximum, int warn);
void ImposeMinMaxValInt(int& value, int minimum, int maximum, int warn);
void ImposeMinMaxValLong(long& value, long minimum, long maximum, int warn);

// Messages of the numerical kernels: severity 1 a warning (message 700), 2 an error
// (message 800), any other raises ZKException 304. count 0 takes all length characters,
// a negative count the text without trailing blanks, a positive count the characters up
// to and including that 0-based position.
void FTNPRT(const char* text, int length, int* count, int* severity);
// The same; NULs become blanks and a further text is appended as ", (further)".
void FTNPRT1(const char* text, int length, int* count, int* severity, const char* further);

// Cuts a text at a separator. Tokens keep their trailing white space; the white space
// after a separator is dropped.
class ZKToken {
 public:
  ZKToken(const char* text, const char* separator);
  virtual ~ZKToken();
  // The next token, or the empty string when none is left.
  virtual CString GetNextToken();
  virtual int MoreTokens();

 private:
  int number_of_tokens = 0;
  int tokens_handed_out = 0;
  CString source;
  CString remaining;
  CString separator;

  // Cuts text after the first character of the separator occurrence at position at.
  void cut_after_separator(CString& text, int at) const;
};
