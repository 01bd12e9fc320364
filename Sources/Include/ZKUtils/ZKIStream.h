// The tokenizing input stream through which every reader takes the engine's input: words,
// comments, line counting, pending text, keyword matching, values written as expressions.
#pragma once

#include <istream>
#include <string>

#include "ClassLib/CString.h"

class EvalParser;

// Input stream over any stream buffer. Words read from the buffer wait in the pending
// text until extractions consume them; a word that no reader takes stays pending for the
// next reader. One thread at a time uses a stream.
class ZKIStream : public std::istream {
 public:
  ZKIStream(std::streambuf* buffer, const char* name);
  ~ZKIStream() override;
  ZKIStream(const ZKIStream&) = delete;
  ZKIStream& operator=(const ZKIStream&) = delete;

  // Index (from 0) of the next word in the table, compared without regard to case; the word
  // is consumed on a match. -1 leaves the word pending (also -1 at the end of the input).
  int read_keyword(int n, const char* const* table);
  // Text in double quotes (runs of delimiters folded to one blank); its length, or -1 when
  // the next word does not start with a double quote. ZKInpFExc 502 when the input ends first.
  int read_quotation(CString& text);

  // One character: the next non-blank pending character.
  ZKIStream& operator>>(char& value);
  ZKIStream& operator>>(signed char& value);
  ZKIStream& operator>>(unsigned char& value);
  // One word converted; "=expr" and "\"expr\"" are evaluated (not for the unsigned types).
  ZKIStream& operator>>(short& value);
  ZKIStream& operator>>(unsigned short& value);
  ZKIStream& operator>>(int& value);
  ZKIStream& operator>>(unsigned int& value);
  ZKIStream& operator>>(long& value);
  ZKIStream& operator>>(unsigned long& value);
  ZKIStream& operator>>(float& value);
  ZKIStream& operator>>(double& value);
  ZKIStream& operator>>(long double& value);
  // One word. The character arrays receive at most the word length and a NUL.
  ZKIStream& operator>>(CString& value);
  ZKIStream& operator>>(char* value);
  ZKIStream& operator>>(signed char* value);
  ZKIStream& operator>>(unsigned char* value);

  // Up to count characters of pending text (a word is read first if nothing is pending).
  ZKIStream& read(char* buffer, int count);
  std::streamsize gcount() const { return last_read_count; }

  // Text put in front of the pending text; strings are followed by a blank.
  ZKIStream& putback(char c);
  ZKIStream& putback(const CString& text);
  ZKIStream& putback(int length, const char* text);

  // The pending text and a short look-ahead (20 characters with text, else 80), for error
  // texts. Reading afterwards continues exactly as before the call.
  int query_pending_input_data(CString* text);

  // Skips delimiters of the underlying input, counting line feeds.
  void eatwhite();

  // ZKInpFExc 505 for a begin marker shorter than one character; the old markers then stay.
  void set_comment(const char* begin, const char* end);
  void set_line_comment(const char* marker);

  void set_stream_name(const char* name);
  const char* get_stream_name() const { return stream_name; }
  int line_number() const { return line; }
  void line_number(int value) { line = value; }
  int query_line_count() const { return line; }
  int get_word_length() const { return word_length; }
  void set_word_length(int length) { word_length = length; }

  // States of the underlying stream and of the pending text combined.
  int rdstate() const;
  // The underlying stream gets state, the pending text state without its end-of-file bit.
  void clear(int state = 0);
  // Drops the pending text; the next read starts a new word.
  void reset();

  int line_end_flag = 0;  // 1: a line end came before the last word; -1: it ended at one
  int line_end_memo = 0;  // free for readers
  EvalParser* eval_parser_ptr;

 private:
  std::string pending;  // pending text from read_pos on
  std::size_t read_pos = 0;
  int pending_state = 0;        // state bits of the pending text
  std::string underlying_back;  // characters put back into the underlying input, last on top
  char* comment_begin = nullptr;
  char* comment_end = nullptr;
  char* line_comment = nullptr;
  int comment_begin_len = 0;
  int comment_end_len = 0;
  int line_comment_len = 0;
  int line = 1;
  int word_length = 0;
  CString stream_name;
  std::streamsize last_read_count = 0;
  int quoted_expression_limit = 400;

  int pending_count() const { return static_cast<int>(pending.size() - read_pos); }
  int get_underlying();
  void putback_underlying(char c) { underlying_back.push_back(c); }
  void read_word();
  void search_for_end_comment();
  void search_for_end_of_line();
  void skip_blanks();
  bool next_word();
  std::size_t word_end() const;
  std::string take_word();
  void consume_word();
  void fail_extraction();
  int evaluate_word(double& value);
  bool read_number(const char* format, void* value);
  template <class T>
  ZKIStream& extract_rounded(T& value, const char* format);
  template <class T>
  ZKIStream& extract_real(T& value, const char* format);
  template <class T>
  ZKIStream& extract_unsigned(T& value, const char* format);
  ZKIStream& extract_char(char& value);
  ZKIStream& extract_chars(char* value);
};

// Index of the first entry equal to text without regard to case, or -1.
int is_string_in_array(int n, const char* const* table, const char* text);
void convert_to_upper(char* text);
// NUL, bell to carriage return, blank.
bool is_white_space(char c);
// NUL, bell, backspace, line feed, form feed, carriage return.
bool is_end_line_char(char c);
