// ZKNotePattern: an ECMAScript pattern searched in the notes of register items, with
// std::regex_search's answer. A pattern of literal text, literal lookaheads, a leading
// "^", a trailing "$" or a trailing ".*" is answered by comparing text: a selection
// walks every note of the register, and the regular-expression engine costs far more
// per note than the comparisons. Any other pattern goes to std::regex.
#pragma once

#include <regex>
#include <string>
#include <vector>

class ZKNotePattern {
 public:
  // std::regex_error for a pattern std::regex refuses.
  explicit ZKNotePattern(const char* pattern);

  // Whether some part of the note matches the pattern.
  bool found_in(const char* note) const;
  // Whether the pattern is answered by text comparisons.
  bool is_plain() const { return plain_; }
  const std::string& text() const { return pattern_; }

 private:
  enum class Kind { LITERAL, AHEAD, NOT_AHEAD };
  struct Piece {
    Kind kind;
    std::string text;
  };

  bool parse_plain();
  bool matches_at(const char* note, size_t length, size_t start) const;

  std::string pattern_;
  std::regex regex_;
  bool plain_ = false;
  bool at_start_ = false;
  bool at_end_ = false;
  std::vector<Piece> pieces_;
};
