// Start and end of the random-field reader's records, and the line tokenizer.
#include "ZKMaterial/TFieldParser.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

TFieldParser::tagCategory::~tagCategory() {
  delete[] name;
  delete[] text;
}

TFieldParser::TColumn::~TColumn() {
  delete[] category;
  delete[] field;
  delete[] category_text;
  delete[] field_text;
}

TFieldParser::TFieldParser(TFieldParser** owner_field) : owner(owner_field) {}

TFieldParser::~TFieldParser() {
  delete[] values;
  values = nullptr;
  if (owner != nullptr) *owner = nullptr;
}

TFieldTokenizer::TFieldTokenizer(const char* line) {
  const size_t n = line != nullptr ? std::strlen(line) : 0;
  text = new char[n + 1];
  if (n > 0) std::memcpy(text, line, n);
  text[n] = 0;
  cursor = text;
  std::unique_ptr<char[]> scratch(new char[n + 1]);
  while (next_token(scratch.get()) != nullptr) ++count;
  cursor = text;
}

TFieldTokenizer::~TFieldTokenizer() { delete[] text; }

char* TFieldTokenizer::next_token(char* buffer) {
  if (cursor == nullptr || *cursor == 0) return nullptr;
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  char* out = buffer;
  bool quoted = false;
  while (*cursor != 0) {
    const char c = *cursor;
    if (!quoted && (c == ' ' || c == '\t')) break;
    if (c == '"') {
      if (!quoted)
        quoted = true;
      else if (cursor == text || cursor[-1] != '\\')
        quoted = false;
    }
    // A multibyte character is taken as a whole.
    int length = std::mblen(cursor, MB_LEN_MAX);
    if (length < 1) length = 1;
    for (int k = 0; k < length && *cursor != 0; ++k) *out++ = *cursor++;
  }
  *out = 0;
  return out == buffer ? nullptr : buffer;
}
