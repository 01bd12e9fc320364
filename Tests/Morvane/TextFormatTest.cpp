// Numbers to text and back, the typed-number check in the point and comma locales,
// RTF escaping, UTF-8 and the e-mail address check.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Project/MvTextFormat.h"

namespace {

struct NormalizeCase {
  const char* typed;
  const char* shown;
  int start, end;  // expected selection; -1: left as it was
  double value;
};

// Runs the cases with the selection starting at (-1, -1).
void check_normalize(const NormalizeCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const NormalizeCase& c = cases[i];
    CString out;
    int start = -1, end = -1;
    const double v = normalize_number_text(c.typed, out, start, end);
    EXPECT_STREQ(out, c.shown) << c.typed;
    EXPECT_EQ(start, c.start) << c.typed;
    EXPECT_EQ(end, c.end) << c.typed;
    EXPECT_DOUBLE_EQ(v, c.value) << c.typed;
  }
}

}  // namespace

TEST(MvTextFormat, FormatNumber) {
  std::setlocale(LC_ALL, "C");
  const struct {
    double x;
    int p, s;
    const char* text;
  } cases[] = {{1e-17, 2, 0, "0.00"},      {1e-17, 2, 1, "0.00"},         {0.00123, 3, 1, "0.00123"},
               {1.23e-7, 3, 1, "1.230E-07"}, {123.4, 10, 1, "1.2340000000E+02"}, {123.4, 3, 1, "123.400"},
               {-2.5, 1, 0, "-2.5"},      {0.5, 0, 1, "0"},              {1234.5, 2, 0, "1234.50"},
               // A negative value that rounds to zero loses its sign; one that does not keeps it.
               {-0.0004, 3, 0, "0.000"},  {-0.4, 0, 1, "0"},             {-0.0004, 3, 1, "-0.000400"},
               {-0.0016, 3, 0, "-0.002"},
               // Just below 1 (a factor that is 1 but for its last bit) is still below 1: three
               // decimals as for 1, not two.
               {std::nextafter(1.0, 0.0), 3, 1, "1.000"}, {-std::nextafter(1.0, 0.0), 3, 1, "-1.000"},
               {0.9994, 3, 1, "0.999"},  {std::nextafter(0.1, 0.0), 3, 1, "0.100"}};
  for (const auto& c : cases) EXPECT_STREQ(format_number(c.x, c.p, c.s), c.text) << c.x << " " << c.p;
  // 0.5 with 0 significant digits: a = 0, d = 0 -> "%.0f" -> "0" (round to even).
  EXPECT_STREQ(int_to_text(-42), "-42");
  EXPECT_STREQ(append_char("ab", 'c'), "abc");
}

TEST(MvTextFormat, ParseAndNormalizeInThePointLocale) {
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(parse_number("-"), 0.0);
  EXPECT_EQ(parse_number("1,5"), 1.5);  // the comma becomes the point
  EXPECT_EQ(parse_number("2.5kN"), 2.5);
  EXPECT_EQ(parse_number("abc"), 0.0);
  CString t = "1,5";
  EXPECT_EQ(adapt_decimal_separator(t), '.');
  EXPECT_STREQ(t, "1.5");
  const NormalizeCase cases[] = {
      {"", "0", 0, 1, 0},         {"-", "-", 1, 1, 0},        {"1", "1", -1, -1, 1},
      {"1.", "1.", -1, -1, 1},    {"1.5", "1.5", -1, -1, 1.5}, {"007", "7", 1, 1, 7},
      {".", "0.", 2, 2, 0},       {"0.", "0.", 2, 2, 0},      {"-.", "-0.", 3, 3, 0},
      {"-0.", "-0.", 3, 3, 0},    {"00", "0", -1, -1, 0},      {"0", "0", -1, -1, 0},
      {"0.00", "0.00", -1, -1, 0}, {"-0.0", "-0.0", -1, -1, 0}, {"x", "0", -1, -1, 0},
      {"2,50", "2.50", -1, -1, 2.5}, {"1.50000000001", "1.5", 3, 3, 1.50000000001},
      // A number with more after it stays as typed, for the field's check to refuse.
      {"1,5x", "1.5x", -1, -1, 1.5}, {"2.5kN", "2.5kN", -1, -1, 2.5}, {"1e", "1e", -1, -1, 1}};
  check_normalize(cases, sizeof(cases) / sizeof(cases[0]));
}

// The comma locale, compiled for the test when the system has the locale sources.
TEST(MvTextFormat, CommaLocale) {
  char pattern[] = "/tmp/mv_locale_XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
  const bool built = std::system(command.c_str()) == 0;
  setenv("LOCPATH", folder.c_str(), 1);
  const bool set = built && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  if (set) {
    EXPECT_EQ(parse_number("1,5"), 1.5);
    EXPECT_EQ(parse_number("1.5"), 1.5);
    EXPECT_STREQ(format_number(2.25, 2, 0), "2,25");
    CString t = "3.5";
    EXPECT_EQ(adapt_decimal_separator(t), ',');
    EXPECT_STREQ(t, "3,5");
    const NormalizeCase cases[] = {{"1", "1", -1, -1, 1},    {"1,", "1,", -1, -1, 1}, {"1,5", "1,5", -1, -1, 1.5},
                                   {"1.5", "1,5", -1, -1, 1.5}, {",", "0,", 2, 2, 0},   {"-,", "-0,", 3, 3, 0},
                                   {"0,0", "0,0", -1, -1, 0}, {"0.0", "0,0", -1, -1, 0}, {"007", "7", 1, 1, 7}};
    check_normalize(cases, sizeof(cases) / sizeof(cases[0]));
  }
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  std::system(("rm -rf '" + folder + "'").c_str());
  if (!set) GTEST_SKIP() << "no German locale can be built here";
}

TEST(MvTextFormat, RtfAndUtf8) {
  // e acute is 0xe9 in Windows-1252 (the code page without a document).
  EXPECT_STREQ(escape_rtf_text("caf\xc3\xa9 {x}\\"), "caf\\'e9 {x}\\");
  EXPECT_STREQ(escape_rtf_text("\xe2\x82\xac"), "\\'80");  // the euro sign
  EXPECT_STREQ(escape_rtf_text("\xe4\xb8\xad"), "?");      // no mapping: the default character
  EXPECT_STREQ(utf16_to_utf8("caf\xc3\xa9"), "caf\xc3\xa9");
  EXPECT_STREQ(utf16_to_utf8(""), "");
  EXPECT_STREQ(utf16_to_utf8("bad \xc3"), "");
}

TEST(MvTextFormat, EmailAddresses) {
  const struct {
    const char* address;
    int valid;
  } cases[] = {{"a@b.c", 1},           {"a@b", 0},           {"a.@b.c", 0},       {"a@.b.c", 0},
               {"a@b..c", 0},          {"\"a b\"@b.c", 1},   {"\"a\\x\"@b.c", 0}, {"\"a\\ b\"@b.c", 1},
               {"@", 0},               {"a", 0},             {"a b@c.d", 0},      {"a(b@c.d", 0},
               {"\"a\".b@c.d", 1},     {"\"a\"b@c.d", 0},    {"\"a", 0},          {"x\"a\"@b.c", 0},
               {"@b.c", 1},            {"a@b.c@d.e", 0},     {"first.last@mail.example.org", 1}};
  for (const auto& c : cases) EXPECT_EQ(is_valid_email_address(c.address), c.valid) << c.address;
}
