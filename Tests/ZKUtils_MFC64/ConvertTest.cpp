// Number and text conversions: output forms, user ids, rounding, texts as numbers,
// range clamps, kernel messages and the separator tokenizer.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Replaces one of the engine's output streams for the lifetime of the object.
class Capture {
 public:
  explicit Capture(std::ostream*& stream) : slot(stream), saved(stream) { slot = &text; }
  ~Capture() { slot = saved; }
  std::string str() const { return text.str(); }

 private:
  std::ostream*& slot;
  std::ostream* saved;
  std::ostringstream text;
};

std::vector<std::string> boxes;
int record_box(LPCTSTR text, UINT) {
  boxes.emplace_back(text);
  return IDOK;
}

}  // namespace

TEST(Convert, Integers) {
  EXPECT_STREQ(zkint_to_zkstring(42, 5), "   42");
  EXPECT_STREQ(zkint_to_zkstring(42, 0), "42");
  EXPECT_STREQ(zkint_to_zkstring(-7, 3), " -7");
  EXPECT_STREQ(zkint_to_zkstring(5000000000LL, 0), "5000000000");  // 64-bit values
}

// The digits are written without printf: they must be printf's own, field and all.
TEST(Convert, IntegersAsPrintfWritesThem) {
  const int64_t values[] = {0, 1, -1, 9, -9, 10, 99999, -99999, 100000, 2147483647, -2147483648LL,
                            INT64_MAX, INT64_MIN, 1234567890123LL};
  const int widths[] = {-5, 0, 1, 2, 5, 10, 19, 20, 21, 95, 96, 97, 200};
  for (const int64_t v : values) {
    for (const int w : widths) {
      char expected[256];
      if (w < 1)
        std::snprintf(expected, sizeof(expected), "%lld", static_cast<long long>(v));
      else
        std::snprintf(expected, sizeof(expected), "%*lld", w, static_cast<long long>(v));
      EXPECT_STREQ(zkint_to_zkstring(v, w), expected) << v << " in " << w;
    }
  }
}

TEST(Convert, RoundingHalvesAwayFromZero) {
  struct Case {
    double x;
    int expected;
  };
  const Case cases[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2},          {-0.5, -1},
                        {0.4, 0}, {7.9, 8},   {1e12, 2147483647}, {-1e12, -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(zkreal_to_zkint(c.x), c.expected) << c.x;
}

TEST(Convert, RealsByWidthAndPrecision) {
  struct Case {
    double x;
    int width, precision;
    const char* expected;
  };
  const Case cases[] = {
      {0.5, 0, 0, "0.5"},             // "%g"
      {3.14159265, 3, 5, "3.14159"},  // width below precision: "%g"
      {2.0 / 3.0, 8, 3, "   0.667"},  // "%*.*g"
      {2.0 / 3.0, 0, 3, "0.667"},     // "%.*g"
  };
  for (const Case& c : cases) EXPECT_STREQ(zkreal_to_zkstring(c.x, c.width, c.precision), c.expected) << c.x;
}

TEST(Convert, OutputTableForm) {
  struct Case {
    double x;
    int width, precision, left, strip;
    const char* expected;
  };
  // W = max(width, 10); digits D from the magnitude (hand counts beside each case).
  const Case cases[] = {
      {123.456, 10, -1, 0, 1, "   123.456"},  // D 8: " 123.45600", two zeros stripped
      {123.456, 10, -1, 0, 0, " 123.45600"}, {123.456, 10, -1, 1, 1, "123.456   "},  // left-aligned: blanks at the end
      {0.0, 10, -1, 0, 0, "  0.000000"},                                             // zero: D 7
      {1.5e-7, 10, -1, 0, 0, " 1.500e-07"},                                          // exponent with two digits: D 4
      {1.5e-7, 10, -1, 0, 1, "   1.5e-07"},                                          // zeros of the mantissa only
      {0.0123, 10, -1, 0, 0, " 0.0123000"},                                          // k = 2 leading zeros: D 6
      {0.1, 10, -1, 0, 0, " 0.1000000"},     // -log10 exactly 1 is not raised: D 7
      {123.456, 10, 4, 0, 0, "     123.5"},  // a smaller precision wins
      {1.0, 12, -1, 0, 0, " 1.000000000"},   // W 12: D 10
      {-2.0, 5, -1, 0, 0, "-2.0000000"},     // W at least 10: D 8
  };
  for (const Case& c : cases)
    EXPECT_STREQ(zkreal_to_zkstring_ex(c.x, c.width, c.precision, c.left, c.strip), c.expected) << c.x;
}

TEST(Convert, FixedOrExponentForm) {
  struct Case {
    double x;
    int width, digits, left, mode, alternate;
    const char* expected;
  };
  // w = digits + 8 = 11 unless noted; a positive value gets a blank in front.
  const Case cases[] = {
      {1.5, 11, 3, 0, 0, 0, "      1.500"},     // fixed, field 10
      {-1.5, 11, 3, 0, 0, 0, "     -1.500"},    // negative: field 11, no blank
      {1e7, 11, 3, 0, 0, 0, "  1.000e+07"},     // above 10^(w - digits - 2): exponent
      {1.5, 11, 3, 0, 1, 0, "  1.500e+00"},     // mode above 0: always exponent
      {123.0, 11, 3, 0, -1, 0, "    123.000"},  // mode below 0: fixed up to 10^6
      {1.5, 13, 3, 1, 0, 0, " 1.500       "},   // two extra blanks at the end
      {1.5, 9, 3, 0, 0, 0, "      1.5"},        // width 9: digits 1, w 9, field 8
  };
  for (const Case& c : cases)
    EXPECT_STREQ(zkreal_to_zkstring_ex_(c.x, c.width, c.digits, c.left, c.mode, c.alternate), c.expected) << c.x;
}

TEST(Convert, InternalIdsAsUserIds) {
  SIdM<int, int> map;
  std::vector<int> ids(3);
  for (int k = 0; k < 3; ++k) ids[k] = std::abs(map.allocate_id_ptr(10 * (k + 1), &ids[k], -1, 1));
  EXPECT_STREQ(mapped_zkint_to_zkstring(-3, map, 0), "30");  // |id| inside the map
  EXPECT_STREQ(mapped_zkint_to_zkstring(2, map, 4), "  20");
  EXPECT_STREQ(mapped_zkint_to_zkstring(7, map, 0), "(internal) 7");
  EXPECT_STREQ(mapped_zkint_to_zkstring(0, map, 0), "(internal) 0");
  map.RemoveAll();
}

TEST(Convert, StringForms) {
  char buffer[8];
  zkstring_to_char(CString("abcdef"), buffer, 3);
  EXPECT_STREQ(buffer, "abc");
  zkstring_to_char(CString("ab"), buffer, 5);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(zkstring_to_std_string(CString("x y")), "x y");
  EXPECT_STREQ(std_string_to_zkstring("z"), "z");
}

TEST(Convert, TextsAsNumbers) {
  long n = -1;
  EXPECT_EQ(zkinp_evaluate_token_zkint("=2.5", n), 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(zkinp_evaluate_token_zkint("7", n), 0);  // not an expression: unchanged
  EXPECT_EQ(n, 3);
  EXPECT_EQ(zkinp_string_to_zkint("12x", n), 1);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(zkinp_string_to_zkint("abc", n), 0);
  double r = 0;
  EXPECT_EQ(zkinp_string_to_zkreal("\"1/4\"", r), 1);
  EXPECT_DOUBLE_EQ(r, 0.25);
  EXPECT_EQ(zkinp_evaluate_token_zkreal("\"2*3", r), 1);  // no closing quote: the rest
  EXPECT_DOUBLE_EQ(r, 6);
  EXPECT_EQ(zkinp_string_to_zkreal("-1.5e2", r), 1);
  EXPECT_DOUBLE_EQ(r, -150);
}

TEST(Convert, EvalCommandWritesToTheCurrentOutput) {
  Capture out(ZKZeltoStreams::zkout1_ptr);
  const int saved = ZKZeltoStreams::use_out2;
  ZKZeltoStreams::use_out2 = 0;
  CString text("=2*3");
  evaluate_zkstring(text);
  CString plain("1+1");
  evaluate_zkstring(plain);
  ZKZeltoStreams::use_out2 = saved;
  EXPECT_EQ(out.str(), "\nEvaluate: =2*3 -> 6\nEvaluate: 1+1 -> 2");
}

TEST(Convert, NumbersIgnoreTheHostsLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no locale with a decimal comma";
  double r = 0;
  const int ok = zkinp_string_to_zkreal("2.5", r);
  const CString text = zkreal_to_zkstring(0.5, 0, 0);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(ok, 1);
  EXPECT_DOUBLE_EQ(r, 2.5);
  EXPECT_STREQ(text, "0.5");
}

TEST(Convert, RangeClamps) {
  boxes.clear();
  AFX_MESSAGE_BOX_HOOK old = AfxSetMessageBoxHook(&record_box);
  int i = 0;
  ImposeMinMaxValInt(i, 1, 5, 0);
  EXPECT_EQ(i, 1);
  EXPECT_TRUE(boxes.empty());
  double d = 7.5;
  ImposeMinMaxValDouble(d, 1, 5, 1);
  EXPECT_EQ(d, 5);
  d = 0.5;
  ImposeMinMaxValDouble(d, 1, 5, 1);
  EXPECT_EQ(d, 1);
  long l = 9;
  ImposeMinMaxValLong(l, 1, 5, 1);
  EXPECT_EQ(l, 5);
  float f = 3;
  ImposeMinMaxValFloat(f, 1, 5, 1);  // inside: no box
  AfxSetMessageBoxHook(old);
  const std::vector<std::string> expected = {"Value 7.5 is out of range 1 ... 5; the value 5 is imposed",
                                             "Value 0.5 is out of range 1 ... 5; the value 1.000000 is imposed",
                                             "Value 9 is out of range 1 ... 5; the value 5 is imposed"};
  EXPECT_EQ(boxes, expected);
}

TEST(Convert, KernelMessages) {
  Capture err(ZKZeltoStreams::zkerr_ptr);
  Capture msg(ZKZeltoStreams::zkmsg_ptr);
  int count = -1, severity = 1;
  FTNPRT("step too small   ", 17, &count, &severity);
  EXPECT_EQ(err.str(), "\nWarning in FTN routine: step too small");
  EXPECT_EQ(msg.str(), "");  // 700 goes to the error stream only

  count = 3;
  severity = 2;
  FTNPRT1(std::string("ab\0def", 6).c_str(), 6, &count, &severity, "ITER");  // up to position 3
  EXPECT_EQ(err.str(), "\nWarning in FTN routine: step too small\nError in FTN routine: ab d, (ITER)");
  EXPECT_EQ(msg.str(), "\nError in FTN routine: ab d, (ITER)");

  count = 0;
  severity = 3;
  try {
    FTNPRT("fatal", 5, &count, &severity);
    FAIL() << "no error";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 304);
    EXPECT_NE(std::string(e->get_full_exception_msg().GetString()).find("Abort in FTN routine: fatal"),
              std::string::npos);
    e->Delete();
  }
}

TEST(Convert, SeparatorTokens) {
  struct Case {
    const char* text;
    const char* separator;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"a, b, c", ",", {"a", "b", "c"}}, {"  a , b  ", ",", {"a ", "b"}},  // trailing white space of a token stays
      {"x::y", "::", {"x", ":y"}},                                         // the separator's further characters stay
      {"single", ",", {"single"}},       {"   ", ",", {}},
  };
  for (const Case& c : cases) {
    ZKToken t(c.text, c.separator);
    std::vector<std::string> got;
    while (t.MoreTokens()) got.emplace_back(t.GetNextToken().GetString());
    EXPECT_EQ(got, c.tokens) << c.text;
    EXPECT_STREQ(t.GetNextToken(), "") << c.text;
  }
}
