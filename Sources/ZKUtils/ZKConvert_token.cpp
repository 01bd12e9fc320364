// ZKToken: a text cut at a separator.
#include "ZKUtils/ZKConvert.h"

#include <cstring>

ZKToken::ZKToken(const char* text, const char* sep) : source(text ? text : ""), separator(sep ? sep : "") {
  source.Trim();
  remaining = source;
  if (separator.IsEmpty()) {  // no separator: the whole text is one token
    number_of_tokens = source.IsEmpty() ? 0 : 1;
    return;
  }
  // The count walks a copy with the same cuts as GetNextToken, so both agree and remaining stays
  // untouched.
  CString copy = source;
  for (int at = copy.Find(separator); at >= 0; at = copy.Find(separator)) {
    cut_after_separator(copy, at);
    ++number_of_tokens;
  }
  // Only text after the last separator adds a token: "a,,b," has three, the second of them empty.
  if (!copy.IsEmpty()) ++number_of_tokens;
}

ZKToken::~ZKToken() = default;

void ZKToken::cut_after_separator(CString& text, int at) const {
  text = text.Mid(at + 1);
  // Blanks after a separator go, those before it stay in the token: "a , b" gives "a " and "b".
  text.TrimLeft();
}

int ZKToken::MoreTokens() { return tokens_handed_out < number_of_tokens ? 1 : 0; }

CString ZKToken::GetNextToken() {
  // An exhausted text also gives an empty string, so only MoreTokens can tell it from an empty
  // token.
  if (!MoreTokens()) return CString();
  const int at = separator.IsEmpty() ? -1 : remaining.Find(separator);
  CString token;
  if (at < 0) {
    token = remaining;
    remaining.Empty();
  } else {
    token = remaining.Left(at);
    cut_after_separator(remaining, at);
  }
  ++tokens_handed_out;
  return token;
}
