// Tokenizing input stream: word reading, comments, pending text, keywords and typed values.
#include "ZKUtils/ZKIStream.h"

#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKConvertCLocale.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Blank skipping on the pending text uses the C locale's classification.
bool is_blank_c(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char* copy_marker(const char* text, int& length) {
  length = static_cast<int>(std::strlen(text));
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

void free_marker(char*& marker, int& length) {
  delete[] marker;
  marker = nullptr;
  length = 0;
}

// Position of marker in text, or npos.
std::size_t find_marker(const std::string& text, const char* marker) {
  return marker ? text.find(marker) : std::string::npos;
}

}  // namespace

// Line, name and pending input of a stream for the texts of input errors.
void zk_input_position(ZKIStream& stream, int& line, CString& name, CString& pending) {
  line = stream.line_number();
  name = stream.get_stream_name();
  stream.query_pending_input_data(&pending);
}

bool is_white_space(char c) { return c == 0 || (c >= 7 && c <= 13) || c == ' '; }

bool is_end_line_char(char c) { return c == 0 || c == 7 || c == 8 || c == 10 || c == 12 || c == 13; }

int is_string_in_array(int n, const char* const* table, const char* text) {
  for (int i = 0; i < n; ++i)
    if (table[i] != nullptr && strcasecmp(table[i], text) == 0) return i;
  return -1;
}

void convert_to_upper(char* text) {
  for (; text && *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

ZKIStream::ZKIStream(std::streambuf* buffer, const char* name)
    : std::istream(buffer), eval_parser_ptr(&zkinp_eval_parser), stream_name(name ? name : "") {
  pending.reserve(32);
}

ZKIStream::~ZKIStream() {
  free_marker(comment_begin, comment_begin_len);
  free_marker(comment_end, comment_end_len);
  free_marker(line_comment, line_comment_len);
}

void ZKIStream::set_stream_name(const char* name) { stream_name = name ? name : ""; }

int ZKIStream::rdstate() const { return static_cast<int>(std::istream::rdstate()) | pending_state; }

void ZKIStream::clear(int state) {
  std::istream::clear(static_cast<std::ios::iostate>(state));
  pending_state = state & ~static_cast<int>(std::ios::eofbit);
}

void ZKIStream::reset() {
  pending.clear();
  read_pos = 0;
}

// ---- the underlying input ----

// Characters put back come first; a failed stream gives nothing.
int ZKIStream::get_underlying() {
  if (std::istream::rdstate() & (std::ios::failbit | std::ios::badbit)) return EOF;
  if (!underlying_back.empty()) {
    const char c = underlying_back.back();
    underlying_back.pop_back();
    return static_cast<unsigned char>(c);
  }
  if ((std::istream::rdstate() & std::ios::eofbit) || rdbuf() == nullptr) return EOF;
  const int c = rdbuf()->sbumpc();
  if (c == EOF) std::istream::setstate(std::ios::eofbit);
  return c;
}

void ZKIStream::eatwhite() {
  for (;;) {
    const int c = get_underlying();
    if (c == EOF) return;
    if (c == '\n') {
      ++line;
      line_end_flag = 1;
    }
    if (!is_white_space(static_cast<char>(c))) {
      putback_underlying(static_cast<char>(c));
      return;
    }
  }
}

void ZKIStream::search_for_end_comment() {
  std::size_t matched = 0;
  while (matched < static_cast<std::size_t>(comment_end_len)) {
    const int c = get_underlying();
    if (c == EOF) return;
    if (c == '\n') {
      ++line;
      line_end_flag = -1;
    }
    if (c == static_cast<unsigned char>(comment_end[matched]))
      ++matched;
    else
      matched = (c == static_cast<unsigned char>(comment_end[0])) ? 1 : 0;
  }
}

// Skips the rest of the line; its line feed stays in the input, so that it is counted
// (and flags a line end) for the word that follows it.
void ZKIStream::search_for_end_of_line() {
  for (;;) {
    const int c = get_underlying();
    if (c == EOF) return;
    if (c == '\n') {
      putback_underlying('\n');
      return;
    }
  }
}

// ---- word reading ----

void ZKIStream::read_word() {
  for (;;) {
    line_end_flag = 0;
    if (pending_count() <= 0) {
      reset();
      eatwhite();
    } else if (read_pos > 0) {
      pending.erase(0, read_pos);
      read_pos = 0;
    }

    bool started = !pending.empty();
    for (;;) {
      const int c = get_underlying();
      if (c == '\n') {
        ++line;
        line_end_flag = started ? -1 : 1;
      }
      if (static_cast<int>(pending.size()) >= word_length) break;  // the word is full; the character just read is lost
      if (c == EOF) {
        if (started)  // an empty input leaves nothing pending, so readers see its end
          pending.push_back(' ');
        break;
      }
      char ch = static_cast<char>(c);
      if (started) {
        if (ch == ';') {
          putback_underlying(';');
          ch = ' ';
        } else if (comment_end != nullptr && ch == comment_end[0]) {
          const int c2 = get_underlying();
          if (c2 != EOF && comment_end_len > 1 && c2 == static_cast<unsigned char>(comment_end[1])) {
            putback_underlying(static_cast<char>(c2));
            putback_underlying(ch);
            ch = ' ';
          } else if (c2 != EOF) {
            putback_underlying(static_cast<char>(c2));
          }
        }
      }
      if (is_white_space(ch)) {
        pending.push_back(' ');
        if (!started) continue;
        if (c == '\n') {
          putback_underlying('\n');
          --line;
        }
        break;
      }
      pending.push_back(ch);
      started = true;
    }

    // The marker that comes first in the word decides: a line comment marker inside a
    // block comment's text is no line comment, and the other way round.
    const std::size_t block = find_marker(pending, comment_begin);
    const std::size_t line_mark = find_marker(pending, line_comment);
    if (block != std::string::npos && (line_mark == std::string::npos || block <= line_mark)) {
      search_for_end_comment();
      pending.resize(block);
      continue;  // text on both sides of the comment joins into one word
    }
    if (line_mark != std::string::npos) {
      search_for_end_of_line();
      pending.resize(line_mark);
      if (pending.empty()) continue;
      line_end_flag = -1;  // the word ends where the line does
    }
    return;
  }
}

// ---- pending text ----

void ZKIStream::skip_blanks() {
  while (read_pos < pending.size() && is_blank_c(pending[read_pos])) ++read_pos;
  pending_state &= ~static_cast<int>(std::ios::eofbit);
}

// Blank skipping, word reading when nothing is pending, blank skipping; false at the end.
bool ZKIStream::next_word() {
  skip_blanks();
  if (pending_count() <= 0) read_word();
  skip_blanks();
  if (pending_count() > 0) return true;
  reset();
  pending_state |= std::ios::eofbit;
  return false;
}

std::size_t ZKIStream::word_end() const {
  std::size_t end = read_pos;
  while (end < pending.size() && !is_white_space(pending[end])) ++end;
  return end;
}

std::string ZKIStream::take_word() {
  const std::size_t end = word_end();
  std::string word = pending.substr(read_pos, end - read_pos);
  read_pos = end;
  return word;
}

void ZKIStream::consume_word() {
  read_pos = word_end();
  skip_blanks();
}

void ZKIStream::fail_extraction() { std::istream::setstate(std::ios::failbit); }

int ZKIStream::read_keyword(int n, const char* const* table) {
  if (!next_word()) return -1;
  const std::size_t end = word_end();
  char word[256];
  const std::size_t len = std::min<std::size_t>(end - read_pos, 255);
  std::memcpy(word, pending.data() + read_pos, len);
  word[len] = '\0';
  const int index = is_string_in_array(n, table, word);
  if (index >= 0) read_pos = end;
  return index;
}

// ---- numbers ----

// 1 and value when the pending word is an expression ("=expr" or "\"expr\""), 0 when it is not.
// The word is consumed for an expression.
int ZKIStream::evaluate_word(double& value) {
  const std::size_t end = word_end();
  const char first = pending[read_pos];
  if (first != '=' && first != '"') return 0;

  std::string expr = pending.substr(read_pos + 1, end - read_pos - 1);
  bool consumed = false;
  if (first == '"') {
    std::size_t quote = expr.find('"');
    if (quote == std::string::npos) {
      // The expression goes on in the following words, up to the closing quote.
      read_pos = end;
      consumed = true;
      while ((quote = expr.find('"')) == std::string::npos &&
             static_cast<int>(expr.size()) <= quoted_expression_limit) {
        if (!next_word()) throw_zk_in(*this, ZKInpFExc, 502);
        expr += ' ';
        expr += take_word();
      }
    }
    if (quote != std::string::npos) expr.resize(quote);
  }
  // A word that fails to evaluate stays pending, so the error text shows it.
  value = eval_parser_ptr->evaluate(expr.c_str(), 0);
  if (!consumed) read_pos = end;
  skip_blanks();
  return 1;
}

// The standard scan of the word; it needs only a leading number.
bool ZKIStream::read_number(const char* format, void* value) {
  const std::size_t end = word_end();
  const std::string word = pending.substr(read_pos, end - read_pos);
  zk::convert::CLocaleScope c_locale;
  return std::sscanf(word.c_str(), format, value) == 1;
}

template <class T>
ZKIStream& ZKIStream::extract_rounded(T& value, const char* format) {
  if (!next_word()) {
    fail_extraction();
    return *this;
  }
  double v;
  if (evaluate_word(v)) {
    value = static_cast<T>(zkreal_to_zkint(v));
    return *this;
  }
  T scanned;
  if (!read_number(format, &scanned)) {
    fail_extraction();
    return *this;
  }
  value = scanned;
  consume_word();
  return *this;
}

template <class T>
ZKIStream& ZKIStream::extract_real(T& value, const char* format) {
  if (!next_word()) {
    fail_extraction();
    return *this;
  }
  double v;
  if (evaluate_word(v)) {
    value = static_cast<T>(v);
    return *this;
  }
  T scanned;
  if (!read_number(format, &scanned)) {
    fail_extraction();
    return *this;
  }
  value = scanned;
  consume_word();
  return *this;
}

template <class T>
ZKIStream& ZKIStream::extract_unsigned(T& value, const char* format) {
  T scanned;
  if (!next_word() || !read_number(format, &scanned)) {
    fail_extraction();
    return *this;
  }
  value = scanned;
  consume_word();
  return *this;
}

ZKIStream& ZKIStream::operator>>(short& value) { return extract_rounded(value, "%hd"); }
ZKIStream& ZKIStream::operator>>(int& value) { return extract_rounded(value, "%d"); }
ZKIStream& ZKIStream::operator>>(long& value) { return extract_rounded(value, "%ld"); }
ZKIStream& ZKIStream::operator>>(unsigned short& value) { return extract_unsigned(value, "%hu"); }
ZKIStream& ZKIStream::operator>>(unsigned int& value) { return extract_unsigned(value, "%u"); }
ZKIStream& ZKIStream::operator>>(unsigned long& value) { return extract_unsigned(value, "%lu"); }
ZKIStream& ZKIStream::operator>>(float& value) { return extract_real(value, "%f"); }
ZKIStream& ZKIStream::operator>>(double& value) { return extract_real(value, "%lf"); }

ZKIStream& ZKIStream::operator>>(long double& value) {
  double v = 0.0;
  *this >> v;
  if (!(std::istream::rdstate() & std::ios::failbit)) value = v;
  return *this;
}

// ---- characters and words ----

ZKIStream& ZKIStream::extract_char(char& value) {
  if (!next_word()) {
    fail_extraction();
    return *this;
  }
  value = pending[read_pos++];
  return *this;
}

ZKIStream& ZKIStream::operator>>(char& value) { return extract_char(value); }

ZKIStream& ZKIStream::operator>>(signed char& value) {
  char c;
  extract_char(c);
  if (!(std::istream::rdstate() & std::ios::failbit)) value = static_cast<signed char>(c);
  return *this;
}

ZKIStream& ZKIStream::operator>>(unsigned char& value) {
  char c;
  extract_char(c);
  if (!(std::istream::rdstate() & std::ios::failbit)) value = static_cast<unsigned char>(c);
  return *this;
}

ZKIStream& ZKIStream::operator>>(CString& value) {
  value.Empty();
  if (!next_word()) {
    fail_extraction();
    return *this;
  }
  const std::string word = take_word();
  value.SetString(word.data(), static_cast<int>(word.size()));
  return *this;
}

// A character array holds at most the word length and a NUL, whatever was put back; the
// rest of a longer word stays pending.
ZKIStream& ZKIStream::extract_chars(char* value) {
  if (!next_word()) {
    if (value) value[0] = '\0';
    fail_extraction();
    return *this;
  }
  std::size_t end = word_end();
  if (word_length > 0 && end - read_pos > static_cast<std::size_t>(word_length)) end = read_pos + word_length;
  std::memcpy(value, pending.data() + read_pos, end - read_pos);
  value[end - read_pos] = '\0';
  read_pos = end;
  return *this;
}

ZKIStream& ZKIStream::operator>>(char* value) { return extract_chars(value); }
ZKIStream& ZKIStream::operator>>(signed char* value) { return extract_chars(reinterpret_cast<char*>(value)); }
ZKIStream& ZKIStream::operator>>(unsigned char* value) { return extract_chars(reinterpret_cast<char*>(value)); }

ZKIStream& ZKIStream::read(char* buffer, int count) {
  last_read_count = 0;
  if (count <= 0) return *this;
  if (pending_count() <= 0) read_word();
  const int n = std::min(count, std::max(pending_count(), 0));
  if (n > 0) {
    std::memcpy(buffer, pending.data() + read_pos, n);
    read_pos += n;
  }
  last_read_count = n;
  if (n < count) pending_state |= std::ios::eofbit | std::ios::failbit;
  return *this;
}

int ZKIStream::read_quotation(CString& text) {
  text.Empty();
  char c;
  extract_char(c);
  if (std::istream::rdstate() & std::ios::failbit) {
    std::istream::clear(std::istream::rdstate() & ~std::ios::failbit);
    return -1;
  }
  if (c != '"') {
    putback(c);
    return -1;
  }
  int length = 0;
  for (;;) {
    read(&c, 1);
    if (last_read_count < 1) {
      pending_state &= ~static_cast<int>(std::ios::failbit);
      throw_zk_in(*this, ZKInpFExc, 502);
    }
    if (c == '"') return length;
    text.AppendChar(c);
    ++length;
  }
}

// ---- put-back ----

ZKIStream& ZKIStream::putback(char c) {
  if (pending_count() <= 0) reset();
  pending.insert(read_pos, 1, c);
  return *this;
}

ZKIStream& ZKIStream::putback(const CString& text) { return putback(text.GetLength(), text.GetString()); }

ZKIStream& ZKIStream::putback(int length, const char* text) {
  putback(' ');
  for (int i = length - 1; i >= 0; --i) putback(text[i]);
  return *this;
}

// ---- markers ----

void ZKIStream::set_comment(const char* begin, const char* end) {
  if (begin == nullptr || begin[0] == '\0') throw_zk_in(*this, ZKInpFExc, 505);
  free_marker(comment_begin, comment_begin_len);
  free_marker(comment_end, comment_end_len);
  comment_begin = copy_marker(begin, comment_begin_len);
  comment_end = copy_marker(end ? end : "", comment_end_len);
}

void ZKIStream::set_line_comment(const char* marker) {
  if (marker == nullptr || marker[0] == '\0') throw_zk_in(*this, ZKInpFExc, 505);
  free_marker(line_comment, line_comment_len);
  line_comment = copy_marker(marker, line_comment_len);
}

// ---- position for error texts ----

int ZKIStream::query_pending_input_data(CString* text) {
  const int saved_underlying = static_cast<int>(std::istream::rdstate());
  const int saved_pending = pending_state;
  std::istream::clear();

  std::string shown = pending.substr(read_pos);
  const std::size_t limit = text ? 20 : 80;
  std::string taken;  // every character read ahead, to be put back afterwards
  auto next = [&]() {
    const int c = get_underlying();
    if (c != EOF) taken.push_back(static_cast<char>(c));
    return c;
  };
  auto skip_to = [&](const char* stop, std::size_t n) {
    std::size_t matched = 0;
    for (int c; matched < n && (c = next()) != EOF;)
      matched = (c == static_cast<unsigned char>(stop[matched])) ? matched + 1 : (c == stop[0] ? 1 : 0);
  };

  if (shown.size() < limit) {
    for (;;) {
      // At the limit the look-ahead still finishes the word it is in.
      if (shown.size() >= limit && is_white_space(shown.back())) break;
      const int c = next();
      if (c == EOF) break;
      if (c == '/') {
        const int c2 = next();
        if (c2 == '/') {
          for (int d = next(); d != EOF && d != '\n' && d != '\r'; d = next()) {
          }
          break;
        }
        if (c2 == '*') {
          skip_to("*/", 2);
          break;
        }
        if (c2 != EOF) {  // read again as the next character
          taken.pop_back();
          putback_underlying(static_cast<char>(c2));
        }
      }
      shown.push_back(static_cast<char>(c));
    }
  }

  // Reading continues as if nothing had been looked at.
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) putback_underlying(*it);
  std::istream::clear(static_cast<std::ios::iostate>(saved_underlying));
  pending_state = saved_pending;

  if (text) text->SetString(shown.data(), static_cast<int>(shown.size()));
  return static_cast<int>(shown.size());
}
