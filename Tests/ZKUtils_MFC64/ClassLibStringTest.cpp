/*
 * Pins down the behaviour of CString and AfxFormatStrings on small literal texts. The first tests
 * look at the shared text block: copies point to one block until one of them is written, and the
 * object may be moved as raw bytes. Tables then run searches, extractions and changes, with one
 * row per case and its label printed on failure. The rest covers returned counts, formatting,
 * tokens, direct buffer access, index errors and the numbered placeholders.
 */
#include "ClassLib/CString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "ClassLib/CException.h"

namespace {

// Containers move elements as raw bytes: the moved-to copy must work and the old bytes
// are dropped without a destructor.
TEST(ClassLibString, MemcpyRelocationKeepsTextAndSharing) {
  // Plain byte arrays keep the compiler from running destructors on the elements, so the old ones
  // can vanish without a release. alignas is needed because a byte array alone need not be aligned
  // for a CString.
  alignas(CString) unsigned char oldStorage[3 * sizeof(CString)];
  CString* oldItems = reinterpret_cast<CString*>(oldStorage);
  new (&oldItems[0]) CString("alpha");
  // The long text complements the short one, so that relocation is tried with blocks of quite
  // different sizes.
  new (&oldItems[1]) CString(std::string(300, 'x').c_str());
  CString shared("shared text");
  new (&oldItems[2]) CString(shared);  // shares the block with `shared`

  alignas(CString) unsigned char newStorage[3 * sizeof(CString)];
  std::memcpy(newStorage, oldStorage, sizeof(oldStorage));
  // Overwriting the old bytes exposes a string that still points into its former place: its text
  // would now read as 0xCD.
  std::memset(oldStorage, 0xCD, sizeof(oldStorage));  // the old place is gone
  CString* items = reinterpret_cast<CString*>(newStorage);

  EXPECT_STREQ(items[0], "alpha");
  EXPECT_EQ(items[1].GetLength(), 300);
  EXPECT_EQ(items[2], shared);
  EXPECT_EQ(items[2].GetString(), shared.GetString());  // still one block

  // Writing through the relocated copy must not change the other owner (copy on write).
  items[2].SetAt(0, 'S');
  EXPECT_STREQ(items[2], "Shared text");
  EXPECT_STREQ(shared, "shared text");
  items[0] += "-beta";
  EXPECT_STREQ(items[0], "alpha-beta");

  // Placement new has no matching automatic destruction, so the three relocated owners are
  // released by hand, once each. The old storage must not be destroyed too, or each block would be
  // released twice.
  for (int i = 0; i < 3; ++i) items[i].~CString();
  EXPECT_STREQ(shared, "shared text");  // its block survived the relocated owner's release
}

TEST(ClassLibString, CopiesShareUntilWritten) {
  CString a("abc");
  CString b(a);
  CString c;
  c = b;
  EXPECT_EQ(a.GetString(), b.GetString());
  EXPECT_EQ(a.GetString(), c.GetString());
  b.MakeUpper();
  EXPECT_STREQ(a, "abc");
  EXPECT_STREQ(b, "ABC");
  EXPECT_STREQ(c, "abc");
  // Asking for a writable buffer already has to separate c from a, before a character is written;
  // otherwise the strcpy below would change both.
  LPTSTR p = c.GetBuffer(10);
  EXPECT_NE(p, a.GetString());
  std::strcpy(p, "xy");
  // Without an argument the length is measured up to the terminating zero, here 2 after "xy".
  c.ReleaseBuffer();
  EXPECT_STREQ(c, "xy");
  EXPECT_EQ(c.GetLength(), 2);
  EXPECT_STREQ(a, "abc");
  // The object is just one pointer wide, so all bookkeeping such as the length has to live outside
  // it, with the text.
  EXPECT_EQ(sizeof(CString), sizeof(void*));
}

TEST(ClassLibString, Construction) {
  EXPECT_STREQ(CString(), "");
  // The cast gives the null pointer the type LPCTSTR and so selects the text constructor; null
  // counts as an empty text.
  EXPECT_STREQ(CString((LPCTSTR) nullptr), "");
  EXPECT_STREQ(CString('z', 3), "zzz");
  EXPECT_STREQ(CString("abcdef", 3), "abc");
  // With an explicit count the zero is an ordinary character. Measuring up to the terminator would
  // give length 1 instead of 3.
  CString withZero("a\0b", 3);
  EXPECT_EQ(withZero.GetLength(), 3);
  EXPECT_TRUE(CString().IsEmpty());
}

TEST(ClassLibString, SearchTable) {
  const CString s("one two one");
  struct Case {
    const char* what;
    int got;
    int expected;
  };
  // Positions are zero-based: 'o' stands at 0, 6 and 8, and the second "one" starts at 8.
  // FindOneOf returns the earliest position of a character from the set, not of the first set
  // member: for "wt" that is 't' at 4, before 'w' at 5.
  const Case cases[] = {
      {"Find char", s.Find('o'), 0},
      {"Find char from 1", s.Find('o', 1), 6},
      {"Find char past end", s.Find('o', 50), -1},
      {"Find text", s.Find("one", 1), 8},
      {"Find missing", s.Find("three"), -1},
      {"Find empty text", s.Find(""), 0},
      {"ReverseFind", s.ReverseFind('o'), 8},
      {"ReverseFind missing", s.ReverseFind('z'), -1},
      {"FindOneOf", s.FindOneOf("wt"), 4},
      {"FindOneOf none", s.FindOneOf("xyz"), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(ClassLibString, ExtractionTable) {
  const CString s("Hello, World");
  struct Case {
    const char* what;
    CString got;
    const char* expected;
  };
  // Out-of-range arguments are clamped and do not throw. Mid(-3, 2) moves the start to 0 but keeps
  // the count 2, hence "He". SpanIncluding stops at the first character outside the set, here 'o'
  // at index 4.
  const Case cases[] = {
      {"Mid from 7", s.Mid(7), "World"},
      {"Mid 0,5", s.Mid(0, 5), "Hello"},
      {"Mid clamps count", s.Mid(7, 100), "World"},
      {"Mid start past end", s.Mid(50), ""},
      {"Mid negative start", s.Mid(-3, 2), "He"},
      {"Left", s.Left(4), "Hell"},
      {"Left too many", s.Left(99), "Hello, World"},
      {"Right", s.Right(5), "World"},
      {"Right negative", s.Right(-1), ""},
      {"SpanIncluding", s.SpanIncluding("leH"), "Hell"},
      {"SpanExcluding", s.SpanExcluding(",;"), "Hello"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.got, c.expected) << c.what;
}

TEST(ClassLibString, ChangesTable) {
  struct Case {
    const char* what;
    CString got;
    const char* expected;
  };
  // Each row gets a fresh string and returns it by value, so no change leaks into the next row.
  // All changes run while the table is built; the loop afterwards just compares.
  auto apply = [](const char* text, auto f) {
    CString s(text);
    f(s);
    return s;
  };
  // Replace continues behind the match and does not rescan its own output: in "aaa" the first two
  // characters become "b" and the single 'a' left over stays. An insert position beyond the end
  // appends.
  const Case cases[] = {
      {"MakeUpper", apply("aBc1", [](CString& s) { s.MakeUpper(); }), "ABC1"},
      {"MakeLower", apply("aBc1", [](CString& s) { s.MakeLower(); }), "abc1"},
      {"MakeReverse", apply("abcd", [](CString& s) { s.MakeReverse(); }), "dcba"},
      {"Trim white", apply(" \t a b \r\n", [](CString& s) { s.Trim(); }), "a b"},
      {"TrimLeft white", apply("  ab  ", [](CString& s) { s.TrimLeft(); }), "ab  "},
      {"TrimRight white", apply("  ab  ", [](CString& s) { s.TrimRight(); }), "  ab"},
      {"Trim char", apply("xxabxx", [](CString& s) { s.Trim('x'); }), "ab"},
      {"TrimRight set", apply("ab;,;", [](CString& s) { s.TrimRight(";,"); }), "ab"},
      {"TrimLeft set", apply("0012", [](CString& s) { s.TrimLeft("0"); }), "12"},
      {"Trim all", apply("   ", [](CString& s) { s.Trim(); }), ""},
      {"Replace char", apply("a.b.c", [](CString& s) { s.Replace('.', '/'); }), "a/b/c"},
      {"Replace text longer", apply("a--b--", [](CString& s) { s.Replace("--", "+++"); }), "a+++b+++"},
      {"Replace text by nothing", apply("abcabc", [](CString& s) { s.Replace("b", ""); }), "acac"},
      {"Replace non-overlapping", apply("aaa", [](CString& s) { s.Replace("aa", "b"); }), "ba"},
      {"Remove", apply("a b c", [](CString& s) { s.Remove(' '); }), "abc"},
      {"Insert char", apply("ac", [](CString& s) { s.Insert(1, 'b'); }), "abc"},
      {"Insert text past end", apply("ab", [](CString& s) { s.Insert(10, "cd"); }), "abcd"},
      {"Delete", apply("abcdef", [](CString& s) { s.Delete(1, 2); }), "adef"},
      {"Delete too many", apply("abcdef", [](CString& s) { s.Delete(4, 10); }), "abcd"},
      {"Append char", apply("ab", [](CString& s) { s += 'c'; }), "abc"},
      {"Append self", apply("ab", [](CString& s) { s += s; }), "abab"},
      {"Format", apply("", [](CString& s) { s.Format("%d-%s-%.2f", 42, "x", 1.5); }), "42-x-1.50"},
      {"AppendFormat", apply("n=", [](CString& s) { s.AppendFormat("%05d", 12); }), "n=00012"},
      {"Format from own text", apply("abc", [](CString& s) { s.Format("[%s]", (LPCTSTR)CString(s)); }), "[abc]"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.got, c.expected) << c.what;
}

TEST(ClassLibString, ChangeResultsCountAndLength) {
  // The steps build on each other: "a;b;;c", "a;b;c", "abc", "xyabc", "yabc". Replace and Remove
  // return the number of hits, Insert and Delete the new length. Delete without a count takes one
  // character.
  CString s("a,b,,c");
  EXPECT_EQ(s.Replace(',', ';'), 3);
  EXPECT_EQ(s.Replace(";;", ";"), 1);
  EXPECT_EQ(s.Remove(';'), 2);
  EXPECT_EQ(s.Insert(0, "xy"), 5);
  EXPECT_EQ(s.Delete(0), 4);
  EXPECT_STREQ(s, "yabc");
}

TEST(ClassLibString, FormatLongText) {
  std::string big(5000, 'q');
  CString s;
  // The result needs 5000 + 2 characters, so a formatter with a small fixed buffer would cut it;
  // the last index is 5001.
  s.Format("<%s>", big.c_str());
  EXPECT_EQ(s.GetLength(), 5002);
  EXPECT_EQ(s[0], '<');
  EXPECT_EQ(s[5001], '>');
}

TEST(ClassLibString, Comparisons) {
  CString a("apple"), b("banana");
  EXPECT_TRUE(a == "apple");
  EXPECT_TRUE("apple" == a);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b > "apple");
  EXPECT_TRUE(a <= "apple");
  EXPECT_TRUE("banana" >= b);
  EXPECT_LT(a.Compare("b"), 0);
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  EXPECT_GT(CString("abd").CompareNoCase("ABC"), 0);
  EXPECT_EQ(a + "-" + b, "apple-banana");
  EXPECT_EQ("<" + a, "<apple");
  EXPECT_EQ('x' + a + 'y', "xappley");
}

TEST(ClassLibString, Tokenize) {
  const CString s("  %one%%two three%");
  int pos = 0;
  std::string got;
  // Tokenize advances pos and sets it to -1 once no token is left, which is why the test comes
  // before the token is used. Leading, doubled and trailing separators give no empty tokens.
  for (CString tok = s.Tokenize("% ", pos); pos != -1; tok = s.Tokenize("% ", pos)) got += "[" + std::string(tok) + "]";
  EXPECT_EQ(got, "[one][two][three]");
}

TEST(ClassLibString, BufferAccess) {
  CString s;
  // No terminator is written here, so the measuring ReleaseBuffer depends on the zero that
  // GetBufferSetLength leaves at index 3.
  LPTSTR p = s.GetBufferSetLength(3);
  p[0] = 'a';
  p[1] = 'b';
  p[2] = 'c';
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "abc");
  p = s.GetBuffer(100);
  std::strcpy(p, "longer text");
  // An explicit length cuts the text there: the first 6 characters of "longer text" remain.
  s.ReleaseBuffer(6);
  EXPECT_STREQ(s, "longer");
  s.GetBuffer(0);
  s.ReleaseBuffer(0);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(ClassLibString, BadIndexThrowsInvalidArgument) {
  CString s("ab");
  EXPECT_EQ(s.GetAt(1), 'b');
  bool thrown = false;
  try {
    // Valid indexes are 0 and 1. Index 2, where the terminator stands, is already refused, and the
    // text must stay as it was.
    s.SetAt(2, 'x');
  } catch (CInvalidArgException* e) {
    thrown = true;
    // The exception arrives as a pointer, so the catcher has to release it, through Delete and not
    // the delete operator.
    e->Delete();
  }
  EXPECT_TRUE(thrown);
  EXPECT_STREQ(s, "ab");
}

TEST(ClassLibString, FormatStringsPlaceholders) {
  struct Case {
    const char* format;
    const char* expected;
  };
  // Two texts make %1 and %2 valid. An index without a text, such as %3 or %0, becomes "?", while
  // a percent sign followed by no index is copied as it is.
  LPCTSTR args[] = {"first", "second"};
  const Case cases[] = {
      {"Cannot load DLL: %1", "Cannot load DLL: first"},
      {"%2 then %1", "second then first"},
      {"%3 has no text", "? has no text"},
      {"%0 is no index", "? is no index"},
      {"Unknown system exception %xl", "Unknown system exception %xl"},  // lower case: no placeholder
      {"100%", "100%"},
  };
  for (const auto& c : cases) {
    CString s;
    AfxFormatStrings(s, c.format, args, 2);
    EXPECT_STREQ(s, c.expected) << c.format;
  }
}

// A text of seventeen inserts names them %1 to %17; with fewer texts "%10" stays %1, 0.
TEST(ClassLibString, InsertsFromTenOnAreTwoDigitIndexesWhenThatManyAreGiven) {
  const char* names[17] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q"};
  CString s;
  AfxFormatStrings(s, "%9 after %10 iterations (%11) angle: %16 (%17), %1%2", names, 17);
  EXPECT_STREQ(s, "i after j iterations (k) angle: p (q), ab");
  // Eleven texts allow %10, but 12 is above 11, so "%12" falls back to %1 followed by a literal 2.
  AfxFormatStrings(s, "%10 and %12", names, 11);
  EXPECT_STREQ(s, "j and a2");
  AfxFormatStrings(s, "%10", names, 2);
  EXPECT_STREQ(s, "a0");
  // Capital letters continue the digits as one-character indexes: A is 10 and B is 11, the
  // eleventh name "k".
  AfxFormatStrings(s, "%B", names, 17);
  EXPECT_STREQ(s, "k");
}

}  // namespace
