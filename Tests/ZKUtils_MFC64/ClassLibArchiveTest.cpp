/*
 * Checks the exact bytes CArchive writes and how it reads them back, using a CMemFile in place of
 * a disk file. Values pass through the archive's buffer into the file, so a storing archive must
 * be closed or destroyed before the file's bytes are examined, and the file must stand at its
 * start before a loading archive reads it. Small helpers capture stored bytes, prepare a file to
 * load from and turn a thrown archive exception into a number that can be compared. Many tests are
 * tables of rows with a label, so that a failure names its row. Expected bytes are written out by
 * hand, which keeps a matching mistake in writer and reader from going unnoticed.
 */
#include "ClassLib/CArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Moves the file position: the length sizes the result, the read starts at byte 0, and the file is
// left at the start, so the caller can load from it straight away.
Bytes FileBytes(CFile& file) {
  Bytes bytes((size_t)file.GetLength());
  file.SeekToBegin();
  // An empty vector may return a null data pointer, so nothing is read for a file of length zero.
  if (!bytes.empty()) {
    EXPECT_EQ(file.Read(bytes.data(), (UINT)bytes.size()), bytes.size());
  }
  file.SeekToBegin();
  return bytes;
}

// Bytes an archive writes.
Bytes Stored(const std::function<void(CArchive&)>& write) {
  // Declared outside the block because the archive keeps using the file until it is closed.
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    write(ar);
    // Close pushes the buffered bytes into the file. Without it, short output could still sit in
    // the archive when the file is read.
    ar.Close();
  }
  return FileBytes(file);
}

// A memory file holding the given bytes, positioned at the start.
void Fill(CMemFile& file, const Bytes& bytes) {
  if (!bytes.empty()) file.Write(bytes.data(), (UINT)bytes.size());
  file.SeekToBegin();
}

// Joins the parts in the order given, which lets expected data be written as prefix, text and
// trailer.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Chars(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Runs f and returns the cause of the CArchiveException* it throws (-1: none thrown).
int ArchiveCause(const std::function<void()>& f) {
  // The exception is thrown as a pointer, so the handler owns it: the cause has to be copied out
  // before Delete, after which the object may be gone. Exceptions of other types pass through to
  // the test framework.
  try {
    f();
  } catch (CArchiveException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

// ---------------------------------------------------------------------------------

TEST(ClassLibArchive, CountFormsByteForByte) {
  // A count takes the smallest form that can hold it, and the all-ones value of each smaller form
  // is reserved as the mark for the next. So 0xFFFE fits in a WORD, while 0xFFFF needs the mark FF
  // FF and then a DWORD, FF FF 00 00. From 0xFFFFFFFF on, both marks precede a 64-bit value, 2 + 4
  // + 8 = 14 bytes.
  struct Case {
    const char* what;
    DWORD_PTR count;
    Bytes bytes;
  };
  const Case cases[] = {
      {"zero", 0, {0x00, 0x00}},
      {"below 0xFFFF", 0xFFFE, {0xFE, 0xFF}},
      {"exactly 0xFFFF", 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {"below 0xFFFFFFFF", 0xFFFFFFFE, {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"exactly 0xFFFFFFFF", 0xFFFFFFFF,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
      {"2^32", 0x100000000ULL, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Stored([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes) << c.what;
    CMemFile file;
    Fill(file, c.bytes);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.ReadCount(), c.count) << c.what;
    // An empty buffer shows that the reader consumed the whole form and left none of its bytes for
    // the next value.
    EXPECT_TRUE(ar.IsBufferEmpty()) << c.what;
  }
}

TEST(ClassLibArchive, StringFormsByteForByte) {
  // The boundary rows matter most. 65533 is 0xFFFD and still fits the WORD form, FF FD FF. 65534
  // is 0xFFFE, which after 0xFF marks a wide string, so it must move to the DWORD form. 70000 is
  // 0x11170, stored as 70 11 01 00.
  struct Case {
    const char* what;
    size_t length;
    Bytes prefix;
  };
  // Length prefixes: BYTE below 0xFF; 0xFF + WORD below 0xFFFE; 0xFF 0xFFFF + DWORD.
  const Case cases[] = {
      {"empty", 0, {0x00}},
      {"short", 3, {0x03}},
      {"254 characters", 254, {0xFE}},
      {"255 characters", 255, {0xFF, 0xFF, 0x00}},
      {"65533 characters", 65533, {0xFF, 0xFD, 0xFF}},
      {"65534 characters", 65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {"65535 characters", 65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {"70000 characters", 70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    std::string text(c.length, 'a');
    // Cycling letters make a lost, repeated or shifted stretch visible, which a run of one letter
    // would hide. No zero byte occurs, so building the CString from c_str() keeps the full length.
    for (size_t i = 0; i < text.size(); ++i) text[i] = (char)('a' + i % 26);
    const CString s(text.c_str());
    Bytes expected = Concat({c.prefix, Chars(text)});
    EXPECT_EQ(Stored([&](CArchive& ar) { ar << s; }), expected) << c.what;

    CMemFile file;
    Fill(file, expected);
    CArchive ar(&file, CArchive::load);
    CString back;
    ar >> back;
    EXPECT_EQ(back.GetLength(), (int)c.length) << c.what;
    EXPECT_TRUE(back == s) << c.what;
  }
}

// A string read into one that holds text ends as the archived text, whatever the block
// held before; a copy that shared the target's block keeps its own text, and a target
// that held the archived text already keeps sharing it.
TEST(ClassLibArchive, StringReadIntoHeldTextEndsAsTheArchivedText) {
  struct Case {
    const char* what;
    const char* held;
    const char* archived;
    bool shared;
  };
  const Case cases[] = {
      {"into an empty string", "", "pier", false},
      {"into a longer text", "a much longer text than the archived one", "pier", false},
      {"into a shorter text", "ab", "a text longer than the one held", false},
      {"into a shared text", "shared text", "pier", true},
      {"into a shared text of the same length", "pies", "pier", true},
      {"into a shared copy of the same text", "pier", "pier", true},
      {"an empty text into a text", "held", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CString archived(c.archived);
    CMemFile file;
    // The bytes 0x05 and 0x07 frame the string. If the string read took too few or too many bytes,
    // the second marker would come back wrong.
    Fill(file, Stored([&](CArchive& ar) { ar << (BYTE)0x05 << archived << (BYTE)0x07; }));
    CString target(c.held);
    // The copy is made before loading, so target and copy share one text block when the read
    // begins. Rows that are not shared get an unrelated empty string.
    const CString copy = c.shared ? target : CString();
    CArchive ar(&file, CArchive::load);
    // The byte before fills the archive's buffer: the string is read from there.
    BYTE before = 0, after = 0;
    ar >> before >> target >> after;
    EXPECT_EQ(before, 0x05);
    EXPECT_EQ(target.GetLength(), archived.GetLength());
    EXPECT_STREQ(target, c.archived);
    EXPECT_EQ(after, 0x07);
    if (c.shared) EXPECT_STREQ(copy, c.held);
    // Compares addresses, not text: for "pier" read over "pier" the target must still point into
    // the block it shares with the copy.
    if (c.shared && std::strcmp(c.held, c.archived) == 0) EXPECT_EQ(target.GetString(), copy.GetString());
  }
}

TEST(ClassLibArchive, WideStringIsReadNarrowed) {
  // 0xFF, 0xFFFE marks a wide string; the length 2 follows, then UTF-16 characters.
  CMemFile file;
  // The length counts characters, not bytes: 2 covers the four bytes 'h' 00 'i' 00. The trailing
  // 0x07 is read correctly only if all four were consumed.
  Fill(file, {0xFF, 0xFE, 0xFF, 0x02, 'h', 0x00, 'i', 0x00, 0x07});
  CArchive ar(&file, CArchive::load);
  CString s;
  BYTE after = 0;
  ar >> s >> after;
  EXPECT_STREQ(s, "hi");
  EXPECT_EQ(after, 0x07);
}

TEST(ClassLibArchive, ValuesInWindowsWidthsLittleEndian) {
  // The casts select the operator and with it the stored width. Values follow each other without
  // padding, 47 bytes in total, least significant byte first, so WORD 0x1234 becomes 34 12.
  Bytes bytes = Stored([](CArchive& ar) {
    ar << (BYTE)0xAB << (WORD)0x1234 << (short)-2 << (LONG)-2 << (DWORD)0x01020304 << (UINT)5 << 'c' << true
       << 1.0f << 1.0 << (LONGLONG)-1 << (ULONGLONG)0x0102030405060708ULL;
  });
  const Bytes expected = {0xAB,                                            // BYTE
                          0x34, 0x12,                                      // WORD
                          0xFE, 0xFF,                                      // short
                          0xFE, 0xFF, 0xFF, 0xFF,                          // LONG (32 bits)
                          0x04, 0x03, 0x02, 0x01,                          // DWORD
                          0x05, 0x00, 0x00, 0x00,                          // UINT
                          'c',                                             // char
                          0x01,                                            // bool
                          0x00, 0x00, 0x80, 0x3F,                          // float 1.0
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // double 1.0
                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // LONGLONG -1
                          0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(bytes, expected);
}

TEST(ClassLibArchive, ValuesRoundTrip) {
  // Most values lie near the ends of their ranges, so a wrong sign or width changes them: 200 read
  // as a signed byte would be -56, and 65000 as a signed short -536.
  const BYTE by = 200;
  const WORD w = 65000;
  const short sh = -32000;
  const int i = std::numeric_limits<int>::min();
  const UINT u = 4000000000U;
  const LONGLONG ll = std::numeric_limits<LONGLONG>::min() + 7;
  const ULONGLONG ull = std::numeric_limits<ULONGLONG>::max() - 3;
  const char ch = '\xF0';
  const bool b = true;
  const float f = -3.25e-7f;
  const double d = 6.02214076e23;
  const CString s("text with\nnewline");
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store, 128);  // small buffer: values cross its end
    // One round takes 61 bytes: 43 for the numbers, 18 for the string with its length byte. The
    // third round starts at byte 122, so its int covers bytes 127 to 130, across the 128-byte
    // mark.
    for (int round = 0; round < 20; ++round) ar << by << w << sh << i << u << ll << ull << ch << b << f << d << s;
  }
  // Writing left the position at the end; without this seek the loading archive would find no
  // data.
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load, 128);
  for (int round = 0; round < 20; ++round) {
    BYTE by2;
    WORD w2;
    short sh2;
    int i2;
    UINT u2;
    LONGLONG ll2;
    ULONGLONG ull2;
    char ch2;
    bool b2;
    float f2;
    double d2;
    CString s2;
    ar >> by2 >> w2 >> sh2 >> i2 >> u2 >> ll2 >> ull2 >> ch2 >> b2 >> f2 >> d2 >> s2;
    // ASSERT ends the test at the first mismatch, because one misread value shifts everything
    // after it.
    ASSERT_EQ(by2, by);
    ASSERT_EQ(w2, w);
    ASSERT_EQ(sh2, sh);
    ASSERT_EQ(i2, i);
    ASSERT_EQ(u2, u);
    ASSERT_EQ(ll2, ll);
    ASSERT_EQ(ull2, ull);
    ASSERT_EQ(ch2, ch);
    ASSERT_EQ(b2, b);
    ASSERT_EQ(f2, f);
    ASSERT_EQ(d2, d);
    ASSERT_TRUE(s2 == s);
  }
  EXPECT_TRUE(ar.IsBufferEmpty());
}

TEST(ClassLibArchive, ShortReadThrowsEndOfFile) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<void(CArchive&)> read;
  };
  // Each row ends before the data its reader needs. The length 0x05 promises five characters and
  // two follow; a leading 0xFF promises a WORD and one byte follows; FF FF promises a DWORD and
  // one byte follows.
  const Case cases[] = {
      {"int from two bytes", {0x01, 0x02}, [](CArchive& ar) { int i; ar >> i; }},
      {"double from nothing", {}, [](CArchive& ar) { double d; ar >> d; }},
      {"string shorter than its length", {0x05, 'a', 'b'}, [](CArchive& ar) { CString s; ar >> s; }},
      {"string length cut", {0xFF, 0x10}, [](CArchive& ar) { CString s; ar >> s; }},
      {"count cut", {0xFF, 0xFF, 0x01}, [](CArchive& ar) { ar.ReadCount(); }},
      {"EnsureRead", {0x01}, [](CArchive& ar) { char buf[4]; ar.EnsureRead(buf, 4); }},
      {"object tag cut", {0xFF}, [](CArchive& ar) { ar.ReadObject(nullptr); }},
  };
  for (const auto& c : cases) {
    CMemFile file;
    Fill(file, c.bytes);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ArchiveCause([&] { c.read(ar); }), CArchiveException::endOfFile) << c.what;
  }
}

TEST(ClassLibArchive, RawReadReturnsWhatIsThere) {
  CMemFile file;
  Fill(file, {1, 2, 3});
  CArchive ar(&file, CArchive::load);
  BYTE buf[8] = {0};
  // Unlike the >> operators and EnsureRead, Read reports a shortage through its result: 3 of the 8
  // bytes asked for, then 0 at the end, with no exception.
  EXPECT_EQ(ar.Read(buf, 8), 3u);
  EXPECT_EQ(buf[2], 3);
  EXPECT_EQ(ar.Read(buf, 8), 0u);
}

TEST(ClassLibArchive, WrongDirectionThrows) {
  CMemFile file;
  CArchive store(&file, CArchive::store);
  // The cause names what the archive can do, not what was tried: reading from a storing archive
  // gives writeOnly, and writing to a loading one gives readOnly.
  EXPECT_EQ(ArchiveCause([&] { int i; store >> i; }), CArchiveException::writeOnly);
  // Ends the first archive's use of the file before a second one is attached to it.
  store.Close();
  CArchive load(&file, CArchive::load);
  EXPECT_EQ(ArchiveCause([&] { load << 1; }), CArchiveException::readOnly);
}

TEST(ClassLibArchive, LargeRawBlocksBypassTheBuffer) {
  std::vector<BYTE> data(100000);
  // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so misplaced
  // blocks are likely to show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = (BYTE)(i * 7);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << (BYTE)1;
    // The byte 1 may still be in the buffer here and has to reach the file before the block, or
    // the order would change. The single bytes on both sides check this, and the length 100002
    // shows that nothing was lost or written twice.
    ar.Write(data.data(), (UINT)data.size());
    ar << (BYTE)2;
  }
  EXPECT_EQ(file.GetLength(), data.size() + 2);
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  BYTE first, last;
  std::vector<BYTE> back(data.size());
  ar >> first;
  // Loading the first byte may have read ahead, so Read has to hand over what is buffered before
  // it takes the rest from the file.
  EXPECT_EQ(ar.Read(back.data(), (UINT)back.size()), back.size());
  ar >> last;
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(back, data);
}

TEST(ClassLibArchive, TextLines) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.WriteString("first\r\nsecond\n\nlast");
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  CString line;
  std::vector<std::string> lines;
  while (ar.ReadString(line)) lines.push_back(std::string(line));
  // CR LF and a bare LF both end a line and neither is returned. An empty line still counts as a
  // line, and so does the last text without a newline; after it ReadString returns false.
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", "last"}));
}

TEST(ClassLibArchive, TextLineIntoBufferStopsAtLimit) {
  CMemFile file;
  Fill(file, Chars("abcdef\nxy"));
  CArchive ar(&file, CArchive::load);
  char buf[8];
  // The limit counts characters without the terminating zero: 4 yields "abcd" and fills five
  // bytes, so 7 is the largest limit for this 8-byte buffer. The next call carries on with "ef"
  // and swallows the newline. Null comes back once nothing is left.
  ASSERT_NE(ar.ReadString(buf, 4), nullptr);
  EXPECT_STREQ(buf, "abcd");
  ASSERT_NE(ar.ReadString(buf, 7), nullptr);
  EXPECT_STREQ(buf, "ef");
  ASSERT_NE(ar.ReadString(buf, 7), nullptr);
  EXPECT_STREQ(buf, "xy");
  EXPECT_EQ(ar.ReadString(buf, 7), nullptr);
}

TEST(ClassLibArchive, FlushOnLoadingGivesBackReadAhead) {
  CMemFile file;
  Fill(file, {1, 2, 3, 4, 5, 6, 7, 8});
  {
    CArchive ar(&file, CArchive::load);
    WORD w;
    ar >> w;
    // Loading the WORD may have pulled more of the file into the buffer. Flush moves the file
    // position back over the unread part, so whoever uses the file next continues at byte 2, just
    // after the value.
    ar.Flush();
  }
  EXPECT_EQ(file.GetPosition(), 2u);
}

}  // namespace
