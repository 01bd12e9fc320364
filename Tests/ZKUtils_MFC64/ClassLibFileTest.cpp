/*
 * Checks file access on disk and in memory, together with the exceptions raised when it fails.
 * Disk tests work in a folder of their own and compare results through the standard library, so a
 * file must be closed, by Close or by the end of its scope, before its size or contents are
 * checked. Failures are observed both as return values with a filled error object and as
 * exceptions thrown by pointer, which the catcher has to Delete. Tests on memory files and on
 * messages need no folder and run without the fixture.
 */
#include "ClassLib/ClassLib.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each disk test an empty folder and removes it afterwards, also when an ASSERT ends the
// test early.
class ClassLibFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time in separate folders.
    // The removal that follows clears what an earlier process with the same id may have left.
    folder_ = fs::temp_directory_path() /
              ("zk_classlib_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Returns a new string by value, so a caller that needs the characters beyond one expression
  // must store it before taking c_str().
  std::string Path(const char* name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

// Cause of the CFileException* f throws, -1 when none.
int FileCause(const std::function<void()>& f) {
  // Handles CFileException alone; a memory exception, for example, passes through. The cause is
  // copied first because Delete may free the object.
  try {
    f();
  } catch (CFileException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

TEST_F(ClassLibFile, ArchiveThroughFileRoundTrip) {
  const std::string path = Path("data.bin");
  {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    CArchive ar(&file, CArchive::store);
    ar << CString("ZELTO ARCHIVE VERSION") << (DWORD)7 << 3.5;
    // The archive closes before the file, since its remaining buffered bytes still have to be
    // written to it.
    ar.Close();
    file.Close();
  }
  // One length byte, 21 characters, a DWORD and a double make 34 bytes. The string carries no
  // terminating zero.
  EXPECT_EQ(fs::file_size(path), 1u + 21u + 4u + 8u);
  CFile file;
  CFileException error;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite, &error));
  EXPECT_EQ(file.GetFilePath(), path.c_str());
  EXPECT_STREQ(file.GetFileName(), "data.bin");
  EXPECT_STREQ(file.GetFileTitle(), "data");
  CArchive ar(&file, CArchive::load, 4096);
  // The archive takes over the name of the file it is attached to, which lets its error messages
  // say which file failed.
  EXPECT_STREQ(ar.m_strFileName, path.c_str());
  CString header;
  DWORD n;
  double d;
  ar >> header >> n >> d;
  EXPECT_STREQ(header, "ZELTO ARCHIVE VERSION");
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(d, 3.5);
}

TEST_F(ClassLibFile, SeekLengthAndTruncation) {
  const std::string path = Path("seek.bin");
  CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
  file.Write("0123456789", 10);
  EXPECT_EQ(file.GetLength(), 10u);
  // Seek returns the new position from the start: 3 back from the end of 10 bytes is 7, leaving
  // "789" to read.
  EXPECT_EQ(file.Seek(-3, CFile::end), 7u);
  // Read adds no terminator, so the zero fill is what makes the three characters a valid string.
  char buf[8] = {0};
  EXPECT_EQ(file.Read(buf, 8), 3u);
  EXPECT_STREQ(buf, "789");
  // The position stood at 10 and the file now ends at 4, so the test seeks afresh before it checks
  // positions.
  file.SetLength(4);
  EXPECT_EQ(file.SeekToEnd(), 4u);
  file.SeekToBegin();
  EXPECT_EQ(file.GetPosition(), 0u);
  file.Close();

  // Reopening without modeNoTruncate empties the file; with it the data stays.
  { CFile keep(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite); }
  // The braces above destroy the CFile, and so close it, before the size is asked for.
  EXPECT_EQ(fs::file_size(path), 4u);
  { CFile trunc(path.c_str(), CFile::modeCreate | CFile::modeWrite); }
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(ClassLibFile, OpenFailures) {
  struct Case {
    const char* what;
    std::string path;
    UINT flags;
    int cause;
  };
  const Case cases[] = {
      {"missing file", Path("missing.bin"), CFile::modeRead, CFileException::fileNotFound},
      {"missing folder", Path("no/such/file"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
      {"folder as file", folder_.string(), CFile::modeRead, CFileException::accessDenied},
  };
  // Each row is tried in both ways a file can be opened: Open returns false and fills the error
  // object, while the constructor throws. Both must give the same cause. A missing folder is
  // badPath even with modeCreate, which creates the file but not its parents.
  for (const auto& c : cases) {
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error)) << c.what;
    EXPECT_EQ(error.m_cause, c.cause) << c.what;
    EXPECT_STREQ(error.m_strFileName, c.path.c_str()) << c.what;
    EXPECT_EQ(FileCause([&] { CFile f(c.path.c_str(), c.flags); }), c.cause) << c.what;
  }
  char text[256];
  // Built on the stack, so it is not passed to Delete, unlike the exceptions caught by pointer.
  CFileException missing(CFileException::fileNotFound, 2, "/x/y.dat");
  ASSERT_TRUE(missing.GetErrorMessage(text, sizeof(text)));
  EXPECT_STREQ(text, "/x/y.dat was not found.");
}

TEST_F(ClassLibFile, RemoveAndRename) {
  const std::string a = Path("a.txt"), b = Path("b.txt");
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before Rename.
  std::ofstream(a) << "x";
  CFile::Rename(a.c_str(), b.c_str());
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  CFile::Remove(b.c_str());
  EXPECT_FALSE(fs::exists(b));
  // The file was removed just above, so a second Remove has to report the missing file instead of
  // succeeding silently.
  EXPECT_EQ(FileCause([&] { CFile::Remove(b.c_str()); }), CFileException::fileNotFound);
}

TEST(ClassLibMemFile, GrowsAndReadsBack) {
  // The small growth step makes the ten writes of 100 bytes enlarge the block again and again; the
  // comparison below shows that earlier data survive.
  CMemFile file(16);
  std::vector<BYTE> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (BYTE)i;
  for (size_t i = 0; i < data.size(); i += 100) file.Write(&data[i], 100);
  EXPECT_EQ(file.GetLength(), 1000u);
  EXPECT_EQ(file.GetPosition(), 1000u);
  file.SeekToBegin();
  // Asks for more than the file holds. The 200 bytes that were not filled are cut off before the
  // comparison.
  std::vector<BYTE> back(1200);
  EXPECT_EQ(file.Read(back.data(), 1200), 1000u);
  back.resize(1000);
  EXPECT_EQ(back, data);
  // Writing past the end after a seek leaves zeros in the gap.
  file.Seek(1010, CFile::begin);
  file.Write("z", 1);
  EXPECT_EQ(file.GetLength(), 1011u);
  // Left uninitialised, so zeros found here must come from the file: bytes 1000 to 1009 lie
  // between the old end and the "z" at 1010.
  BYTE gap[10];
  file.Seek(1000, CFile::begin);
  file.Read(gap, 10);
  for (BYTE g : gap) EXPECT_EQ(g, 0);
  EXPECT_EQ(FileCause([&] { file.Seek(-1, CFile::begin); }), CFileException::badSeek);
}

TEST(ClassLibMemFile, AttachedBufferAndDetach) {
  BYTE fixed[4] = {'a', 'b', 'c', 'd'};
  CMemFile file(fixed, 4);  // no growth: the buffer is the file
  EXPECT_EQ(file.GetLength(), 4u);
  // The fifth byte stays zero and terminates the four characters read.
  char buf[5] = {0};
  file.Read(buf, 4);
  EXPECT_STREQ(buf, "abcd");
  file.SeekToBegin();
  file.Write("xy", 2);
  // The write shows up in the caller's array because the file works directly on it; the array must
  // therefore outlive the file.
  EXPECT_EQ(fixed[0], 'x');
  bool thrown = false;
  try {
    file.Seek(0, CFile::end);
    // The position is at the end of a block that may not grow, so the write throws. FileCause
    // would not help here, as the exception is a CMemoryException.
    file.Write("more", 4);
  } catch (CMemoryException* e) {
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown);

  // A growing attach copies into its own block; the caller's buffer is never realloc'd.
  BYTE small[2] = {0, 0};
  CMemFile grow(small, 2, 8);
  grow.Write("hello", 5);
  EXPECT_EQ(grow.GetLength(), 5u);
  // Detach hands the block to the caller, who must release it with std::free, and leaves the file
  // empty.
  BYTE* p = grow.Detach();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, small);
  EXPECT_EQ(std::memcmp(p, "hello", 5), 0);
  std::free(p);
  EXPECT_EQ(grow.GetLength(), 0u);
}

TEST_F(ClassLibFile, StdioTextLines) {
  const std::string path = Path("lines.txt");
  {
    CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    file.WriteString("first\n");
    file.WriteString("windows line\r\n");
    // A line of 1500 characters must come back in one piece, whatever size of chunk is used to
    // read it.
    file.WriteString(std::string(1500, 'L').c_str());
    // The first newline ends the long line and the second produces the empty fourth line.
    file.WriteString("\n\nno newline");
  }
  CStdioFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText));
  std::vector<std::string> lines;
  CString line;
  while (file.ReadString(line)) lines.push_back(std::string(line));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], "windows line");
  EXPECT_EQ(lines[2], std::string(1500, 'L'));
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "no newline");

  file.SeekToBegin();
  // This form differs from the CString one: it keeps the newline, and its size includes room for
  // the terminating zero, so sizeof(buf) is right. CR LF arrives as a single newline.
  char buf[64];
  ASSERT_NE(file.ReadString(buf, sizeof(buf)), nullptr);
  EXPECT_STREQ(buf, "first\n");
  ASSERT_NE(file.ReadString(buf, sizeof(buf)), nullptr);
  EXPECT_STREQ(buf, "windows line\n");
}

TEST_F(ClassLibFile, StdioAppendKeepsContents) {
  const std::string path = Path("append.txt");
  std::ofstream(path) << "one\n";
  {
    // With modeNoTruncate the writing starts at the end of the existing text, not over its first
    // bytes.
    CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    file.WriteString("two\n");
  }
  std::ifstream in(path);
  // The extra parentheses keep this from being parsed as the declaration of a function.
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "one\ntwo\n");
}

TEST(ClassLibException, MessagesAndReport) {
  // The rows hold exceptions created with new, and the loop Deletes each one. The checks in the
  // loop are EXPECT because an ASSERT would return early and leak the remaining objects.
  struct Case {
    const char* what;
    CException* e;
    const char* text;
  };
  const Case cases[] = {
      {"archive end", new CArchiveException(CArchiveException::endOfFile, "model.zar"),
       "An attempt was made to access model.zar past its end."},
      {"archive unnamed", new CArchiveException(CArchiveException::badSchema), "an unnamed file contains an incorrect schema."},
      {"file disk full", new CFileException(CFileException::diskFull, 28, "out.dat"), "Disk full while accessing out.dat."},
      {"not supported", new CNotSupportedException, "An unsupported operation was attempted."},
      {"invalid argument", new CInvalidArgException, "Encountered an improper argument."},
  };
  // Static storage lets the hook reach these variables without capturing them; a lambda with
  // captures would not convert to the function pointer the hook needs.
  static std::string s_shown;
  static UINT s_type;
  AFX_MESSAGE_BOX_HOOK pfnOld = AfxSetMessageBoxHook([](LPCTSTR text, UINT type) {
    s_shown = text;
    s_type = type;
    // ReportError must pass this answer on, which proves that the hook was asked in place of a
    // dialog.
    return IDNO;
  });
  for (const auto& c : cases) {
    char text[256];
    EXPECT_TRUE(c.e->GetErrorMessage(text, sizeof(text))) << c.what;
    EXPECT_STREQ(text, c.text) << c.what;
    EXPECT_EQ(c.e->ReportError(MB_YESNO), IDNO) << c.what;
    EXPECT_EQ(s_shown, c.text) << c.what;
    EXPECT_EQ(s_type, MB_YESNO) << c.what;
    c.e->Delete();
  }
  // The hook applies to the whole process, so the old one is put back for later tests.
  AfxSetMessageBoxHook(pfnOld);
}

TEST(ClassLibException, ThrownByPointerAndCaughtAsBase) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    CRuntimeClass* pClass;
  };
  const Case cases[] = {
      {"memory", [] { AfxThrowMemoryException(); }, RUNTIME_CLASS(CMemoryException)},
      {"file", [] { AfxThrowFileException(CFileException::badPath, -1, "p"); }, RUNTIME_CLASS(CFileException)},
      {"archive", [] { AfxThrowArchiveException(CArchiveException::badClass); }, RUNTIME_CLASS(CArchiveException)},
      {"argument", [] { AfxThrowInvalidArgException(); }, RUNTIME_CLASS(CInvalidArgException)},
      {"unsupported", [] { AfxThrowNotSupportedException(); }, RUNTIME_CLASS(CNotSupportedException)},
  };
  for (const auto& c : cases) {
    // The pointer stays valid after the catch block ends, because the exception object lives until
    // Delete is called on it.
    CException* caught = nullptr;
    try {
      c.raise();
    } catch (CException* e) {
      caught = e;
    }
    ASSERT_NE(caught, nullptr) << c.what;
    EXPECT_TRUE(caught->IsKindOf(c.pClass)) << c.what;
    EXPECT_FALSE(caught->IsSerializable()) << c.what;
    caught->Delete();  // the static memory exception survives this
  }
  try {
    AfxThrowMemoryException();
  } catch (CMemoryException* e) {
    // With the flag off, Delete leaves the object in place, so the same exception can be thrown
    // again without allocating memory.
    EXPECT_FALSE(e->m_bAutoDelete);
    e->Delete();
  }
}

}  // namespace
