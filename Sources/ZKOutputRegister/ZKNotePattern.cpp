// The patterns of register selections: the plain form read from the pattern text, and
// its search as comparisons at every start position of the note.
#include "ZKOutputRegister/ZKNotePattern.h"

#include <cstring>

namespace {

constexpr const char* kSyntaxCharacters = "^$\\.*+?()[]{}|";

bool is_syntax(char c) { return c != '\0' && std::strchr(kSyntaxCharacters, c) != nullptr; }
bool is_quantifier(char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

// One literal character at p (an ordinary one or an escaped syntax character): its
// length in the pattern, 0 where p holds anything else.
int literal_at(const char* p, char& c) {
  if (p[0] == '\\' && is_syntax(p[1])) {
    c = p[1];
    return 2;
  }
  if (p[0] == '\0' || is_syntax(p[0])) return 0;
  c = p[0];
  return 1;
}

bool prefix_at(const char* note, size_t length, size_t at, const std::string& text) {
  return length - at >= text.size() && std::memcmp(note + at, text.data(), text.size()) == 0;
}

}  // namespace

ZKNotePattern::ZKNotePattern(const char* pattern)
    : pattern_(pattern != nullptr ? pattern : ""), regex_(pattern_, std::regex::ECMAScript) {
  plain_ = parse_plain();
  if (!plain_) pieces_.clear();
}

// The plain form: [^] { literal | (?=literal) | (?!literal) } [.* | .*? | $], where no
// literal character or lookahead carries a quantifier. A trailing .* may match nothing,
// so it changes no answer of a search.
bool ZKNotePattern::parse_plain() {
  const char* p = pattern_.c_str();
  if (*p == '^') {
    at_start_ = true;
    ++p;
  }
  while (*p != '\0') {
    if (p[0] == '.' && p[1] == '*' && (p[2] == '\0' || (p[2] == '?' && p[3] == '\0'))) return true;
    if (p[0] == '$' && p[1] == '\0') {
      at_end_ = true;
      return true;
    }
    if (p[0] == '(' && p[1] == '?' && (p[2] == '=' || p[2] == '!')) {
      Piece ahead{p[2] == '=' ? Kind::AHEAD : Kind::NOT_AHEAD, std::string()};
      p += 3;
      for (char c = 0; int n = literal_at(p, c); p += n) ahead.text += c;
      if (*p != ')' || is_quantifier(p[1])) return false;
      ++p;
      pieces_.push_back(std::move(ahead));
      continue;
    }
    char c = 0;
    const int n = literal_at(p, c);
    if (n == 0 || is_quantifier(p[n])) return false;
    p += n;
    if (pieces_.empty() || pieces_.back().kind != Kind::LITERAL) pieces_.push_back(Piece{Kind::LITERAL, std::string()});
    pieces_.back().text += c;
  }
  return true;
}

bool ZKNotePattern::matches_at(const char* note, size_t length, size_t start) const {
  size_t at = start;
  for (const Piece& piece : pieces_) {
    const bool there = prefix_at(note, length, at, piece.text);
    if (piece.kind == Kind::LITERAL) {
      if (!there) return false;
      at += piece.text.size();
    } else if (there != (piece.kind == Kind::AHEAD)) {
      return false;
    }
  }
  return !at_end_ || at == length;
}

bool ZKNotePattern::found_in(const char* note) const {
  if (note == nullptr) note = "";
  if (!plain_) return std::regex_search(note, regex_);
  const size_t length = std::strlen(note);
  const size_t last = at_start_ ? 0 : length;
  for (size_t start = 0; start <= last; ++start)
    if (matches_at(note, length, start)) return true;
  return false;
}
