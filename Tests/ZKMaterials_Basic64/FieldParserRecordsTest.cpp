// The random-field reader's records: the tokenizer's tokens, the parser's start values
// and its owner pointer, and the owning pointer array.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ZKMaterial/TFieldParser.h"

namespace {

// Runs the tokenizer over literal lines, and builds a parser by hand to check its start values and
// its destruction. The count is taken before the first token is read, so counting must not use up
// the line. A token is never longer than its line, which is why a buffer of the line's length plus
// the terminator is enough.
std::vector<std::string> tokens(const char* line, int& count) {
  TFieldTokenizer t(line);
  count = t.number_of_tokens();
  std::vector<char> buffer(std::strlen(line) + 1);
  std::vector<std::string> out;
  while (char* token = t.next_token(buffer.data())) out.emplace_back(token);
  return out;
}

TEST(FieldParserRecords, TokenizerSplitsOutsideQuotes) {
  struct Case {
    const char* line;
    std::vector<std::string> expected;
  };
  // Quotes and backslashes stay in the token: a blank inside quotes does not split, and \" does
  // not end the quoted part.
  const Case cases[] = {
      {" \t  \t", {}},
      {"alpha \"two words\"\tgamma", {"alpha", "\"two words\"", "gamma"}},
      {"a \"x \\\" y\" b", {"a", "\"x \\\" y\"", "b"}},
      {"  lead trail  ", {"lead", "trail"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    int count = -1;
    EXPECT_EQ(tokens(c.line, count), c.expected) << "[" << c.line << "]";
    EXPECT_EQ(count, static_cast<int>(c.expected.size())) << "[" << c.line << "]";
  }
}

TEST(FieldParserRecords, ParserStartsEmptyAndClearsItsOwner) {
  TFieldParser* field = nullptr;
  // The parser gets the address of the very pointer that holds it, and its destructor sets that
  // pointer to null.
  field = new TFieldParser(&field);
  EXPECT_EQ(field->owner, &field);
  EXPECT_EQ(field->values, nullptr);
  EXPECT_EQ(field->coordinates.GetSize(), 0);
  EXPECT_EQ(field->categories.GetSize(), 0);
  EXPECT_EQ(field->status, 0);
  EXPECT_EQ(field->subtype_flag, 0);
  EXPECT_TRUE(field->version.IsEmpty());
  for (int w : field->widths) EXPECT_EQ(w, 20);
  // Records it owns go with it.
  auto* category = new TFieldParser::tagCategory;
  category->name = new char[5];
  std::strcpy(category->name, "wall");
  category->fields.Add(new TFieldParser::tagField);
  // A null entry among the fields must not upset the destructor.
  category->fields.Add(nullptr);
  field->categories.Add(category);
  field->values = new double[4];
  const double point[3] = {1, 2, 3};
  const int32_t indices[3] = {4, 5, 6};
  field->coordinates.Add(TFieldParser::TCoordinates<3, 3>(point, indices));
  EXPECT_EQ(field->coordinates[0].index[2], 6);
  delete field;
  EXPECT_EQ(field, nullptr);
  // An unset point has -1 in its indices, not 0.
  TFieldParser::TCoordinates<3, 3> unset;
  EXPECT_EQ(unset.x, 0.0);
  EXPECT_EQ(unset.index[0], -1);
  EXPECT_EQ(unset.index[2], -1);
}

}  // namespace
