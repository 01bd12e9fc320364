// Input tokenizer: words, comments, keywords, quotations and numbers written as expressions.
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKInpFExc.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A stream configured as the engine's command processor does.
class Tokenizer : public ::testing::Test {
 protected:
  ZKIStream& open(const std::string& text) {
    buffer = std::make_unique<std::stringbuf>(text);
    stream = std::make_unique<ZKIStream>(buffer.get(), "TEST");
    stream->set_comment("/*", "*/");
    stream->set_line_comment("//");
    stream->set_word_length(256);
    return *stream;
  }

  std::vector<std::string> words(const std::string& text) {
    ZKIStream& in = open(text);
    std::vector<std::string> result;
    CString word;
    while (!(in >> word).fail()) result.emplace_back(word.GetString());
    return result;
  }

  std::unique_ptr<std::stringbuf> buffer;
  std::unique_ptr<ZKIStream> stream;
};

using Words = std::vector<std::string>;

TEST_F(Tokenizer, WordsSemicolonsAndComments) {
  struct Case {
    const char* text;
    Words expected;
  };
  const Case cases[] = {
      {"abc;", {"abc", ";"}},         // a semicolon after a word is a word of its own
      {";def abc", {";def", "abc"}},  // a word may begin with it
      {"abc;def", {"abc", ";def"}},
      {"ab/*x y*/cd", {"abcd"}},  // joined across a block comment
      {"ab/*x*/ cd", {"ab", "cd"}},
      {"/* a\n b */ first", {"first"}},
      {"ab// note\ncd", {"ab", "cd"}},
      {"// whole line\nab", {"ab"}},
      {"ab//\ncd", {"ab", "cd"}},
      {"ab //x/*y\ncd */", {"ab", "cd", "*/"}},  // a block marker inside a line comment is text
      {"  \t\n  ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(words(c.text), c.expected) << c.text;
}

TEST_F(Tokenizer, LineCommentCountsItsLineOnce) {
  ZKIStream& in = open("first// note\nsecond");
  CString word;
  in >> word;
  EXPECT_STREQ(word, "first");
  EXPECT_EQ(in.line_end_flag, -1);  // the word ended with its line
  in >> word;
  EXPECT_STREQ(word, "second");
  EXPECT_EQ(in.line_number(), 2);
  EXPECT_EQ(in.line_end_flag, 1);  // a line end came before it
}

TEST_F(Tokenizer, LineNumbersAndLineEndFlags) {
  ZKIStream& in = open("a\nb c /* x\ny */ d");
  CString word;
  struct Step {
    const char* word;
    int line;
    int flag;
  };
  // Hand trace: a ends at the line feed (-1); b follows a line end (1); c neither (0);
  // d follows a block comment that holds one line end (restart: 0).
  const Step steps[] = {{"a", 1, -1}, {"b", 2, 1}, {"c", 2, 0}, {"d", 3, 0}};
  for (const Step& s : steps) {
    in >> word;
    EXPECT_STREQ(word, s.word);
    EXPECT_EQ(in.line_number(), s.line) << s.word;
    EXPECT_EQ(in.line_end_flag, s.flag) << s.word;
  }
}

TEST_F(Tokenizer, OverlongWordIsCutAtTheWordLength) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
  const Words got = words(text);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], text.substr(0, 256));
  EXPECT_EQ(got[1], text.substr(257));  // the 257th character is lost, 43 remain
}

TEST_F(Tokenizer, CharacterArrayHoldsAtMostTheWordLength) {
  ZKIStream& in = open("");
  in.set_word_length(8);
  in.putback(CString("abcdefghijkl"));  // put-back text is not cut by word reading
  char word[9];
  in >> word;
  EXPECT_STREQ(word, "abcdefgh");
  in >> word;
  EXPECT_STREQ(word, "ijkl");
}

TEST_F(Tokenizer, KeywordsMatchWholeWordsWithoutCase) {
  static const char* const table[] = {"TASK", "UNITS"};
  ZKIStream& in = open("task TASKS units");
  EXPECT_EQ(in.read_keyword(2, table), 0);
  EXPECT_EQ(in.read_keyword(2, table), -1);  // TASK only prefixes TASKS
  CString word;
  in >> word;
  EXPECT_STREQ(word, "TASKS");  // still pending
  EXPECT_EQ(in.read_keyword(2, table), 1);
  EXPECT_EQ(in.read_keyword(2, table), -1);  // end of input
}

TEST_F(Tokenizer, PutBackWordIsReadFirst) {
  static const char* const table[] = {"xyz", "abc"};
  ZKIStream& in = open("rest");
  in.putback(CString("ABC"));
  EXPECT_EQ(in.read_keyword(2, table), 1);
  CString word;
  in >> word;
  EXPECT_STREQ(word, "rest");
}

TEST_F(Tokenizer, IntegersFromExpressionsAndPlainWords) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"=2*3.4", 7},                                    // 6.8 rounded
      {"=-2.5", -3},                                    // halves away from zero
      {"=2.5", 3},   {"7.9", 7},                        // the scan takes the leading integer
      {"12abc", 12}, {"\"2*3\"", 6}, {"\"1 + 2\"", 3},  // the quoted expression goes on over the next word
  };
  for (const Case& c : cases) {
    ZKIStream& in = open(c.text);
    int value = 0;
    in >> value;
    EXPECT_FALSE(in.fail()) << c.text;
    EXPECT_EQ(value, c.expected) << c.text;
    CString rest;
    in >> rest;
    EXPECT_TRUE(in.fail()) << c.text << ": the whole word is consumed";
  }
}

TEST_F(Tokenizer, RealsFromExpressionsAndPlainWords) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {{"\"2*3\"", 6}, {"=1/4", 0.25}, {"-1.5e2", -150}, {"=pi", 3.141592653589793}};
  for (const Case& c : cases) {
    ZKIStream& in = open(c.text);
    double value = 0;
    in >> value;
    EXPECT_FALSE(in.fail()) << c.text;
    EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
  }
}

TEST_F(Tokenizer, ExpressionLeavesTheFollowingWordPending) {
  ZKIStream& in = open("");
  in.putback(CString("=1+2 further"));
  double value = 0;
  in >> value;
  EXPECT_DOUBLE_EQ(value, 3);
  CString word;
  in >> word;
  EXPECT_STREQ(word, "further");
}

TEST_F(Tokenizer, FailedNumberKeepsTheWordPending) {
  ZKIStream& in = open("=5 abc");
  unsigned int u = 99;
  in >> u;  // unsigned types take no expressions
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(u, 99u);
  in.clear();
  CString word;
  in >> word;
  EXPECT_STREQ(word, "=5");

  int i = 0;
  in >> i;
  EXPECT_TRUE(in.fail());
  in.clear();
  in >> word;
  EXPECT_STREQ(word, "abc");
}

TEST_F(Tokenizer, PendingInputForErrorTexts) {
  ZKIStream& in = open("abc 1 2 3 4 5 6 7 8 9 10 11 12");
  double value;
  in >> value;
  ASSERT_TRUE(in.fail());
  CString shown;
  in.query_pending_input_data(&shown);
  // "abc " is pending; 16 more characters reach the limit of 20 on a blank.
  EXPECT_STREQ(shown, "abc 1 2 3 4 5 6 7 8 ");
  EXPECT_TRUE(in.fail());  // states restored
  in.clear();
  CString word;
  for (const char* expected : {"abc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}) {
    in >> word;
    EXPECT_STREQ(word, expected);
  }
  EXPECT_EQ(in.line_number(), 1);
}

TEST_F(Tokenizer, PendingInputLookAheadFinishesItsWordAndStopsAtComments) {
  ZKIStream& in = open("x 12345678901234567890123 y");
  char c;
  in >> c;
  CString shown;
  in.query_pending_input_data(&shown);
  EXPECT_STREQ(shown, " 12345678901234567890123 ");  // the limit falls inside the number

  ZKIStream& in2 = open("x abc // note\nmore");
  in2 >> c;
  in2.query_pending_input_data(&shown);
  EXPECT_STREQ(shown, " abc ");
  CString word;
  in2 >> word >> word;
  EXPECT_STREQ(word, "more");
  EXPECT_EQ(in2.line_number(), 2);
}

TEST_F(Tokenizer, QuotationsFoldDelimiters) {
  struct Case {
    const char* text;
    int length;
    const char* expected;
  };
  const Case cases[] = {
      {"\"hello   world\"", 11, "hello world"},
      {"\"two\n\tlines\"", 9, "two lines"},
      {"\"a/* note */b\"", 2, "ab"},  // comments inside the quotes are removed
      {"\"x;y\"", 4, "x ;y"},         // a blank comes before a semicolon after characters
  };
  for (const Case& c : cases) {
    ZKIStream& in = open(c.text);
    CString text;
    EXPECT_EQ(in.read_quotation(text), c.length) << c.text;
    EXPECT_STREQ(text, c.expected) << c.text;
  }
}

TEST_F(Tokenizer, QuotationNeedsAQuote) {
  ZKIStream& in = open("plain");
  CString text;
  EXPECT_EQ(in.read_quotation(text), -1);
  EXPECT_FALSE(in.fail());
  CString word;
  in >> word;
  EXPECT_STREQ(word, "plain");
}

TEST_F(Tokenizer, UnterminatedQuotationIsAnInputErrorAtTheStreamsPosition) {
  ZKIStream& in = open("first\n\"never closed");
  CString text;
  in >> text;
  try {
    in.read_quotation(text);
    FAIL() << "no error";
  } catch (ZKInpFExc* e) {
    EXPECT_EQ(e->get_exception_id(), 502);
    const std::string message = e->get_full_exception_msg().GetString();
    EXPECT_NE(message.find("Reached end of file, line: 2, file: TEST, data being processed:\n"), std::string::npos)
        << message;
    e->Delete();
  }
}

TEST_F(Tokenizer, EmptyCommentMarkerIsRefusedAndTheOldOnesStay) {
  ZKIStream& in = open("ab/*x*/cd");
  try {
    in.set_comment("", "*/");
    FAIL() << "no error";
  } catch (ZKInpFExc* e) {
    EXPECT_EQ(e->get_exception_id(), 505);
    e->Delete();
  }
  CString word;
  in >> word;
  EXPECT_STREQ(word, "abcd");
}

TEST(TokenizerFunctions, StringTablesAndCharacterClasses) {
  static const char* const table[] = {"alpha", "Beta", "beta"};
  EXPECT_EQ(is_string_in_array(3, table, "BETA"), 1);
  EXPECT_EQ(is_string_in_array(3, table, "gamma"), -1);
  char text[] = "mixed Case1";
  convert_to_upper(text);
  EXPECT_STREQ(text, "MIXED CASE1");
  for (char c : {'\0', '\a', '\t', '\n', '\r', ' '}) EXPECT_TRUE(is_white_space(c)) << int(c);
  for (char c : {'a', ';', '\x0e', '\x06'}) EXPECT_FALSE(is_white_space(c)) << int(c);
  EXPECT_TRUE(is_end_line_char('\n'));
  EXPECT_FALSE(is_end_line_char('\t'));
}

}  // namespace
