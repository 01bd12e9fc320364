// The stream buffers between the engine streams and the text documents, and the
// documents' storage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "App/CDorsellApp.h"
#include "App/CZeltoWinDoc.h"
#include "App/MessageBoxes.h"
#include "App/ZKStrStreamBuf.h"
#include "Protocol/MvRtfDocument.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

TEST(OutputBuffer, TextReachesTheDocumentAtFlushesAndInFullBlocks) {
  CZeltoWinDoc document;
  {
    ZKStrStreamBuf buffer(&document);
    std::ostream out(&buffer);
    out << "first";
    EXPECT_EQ(document.get_text(), "");
    out.flush();
    EXPECT_EQ(document.get_text(), "first");
    EXPECT_TRUE(document.IsModified());
    // 65,534 characters fill the put area; the next one overflows and goes with them
    // as a block of 65,535.
    document.set_text("");
    out << std::string(65534, 'a');
    EXPECT_EQ(document.get_text(), "");
    out << 'b';
    EXPECT_EQ(document.get_text().size(), 65535u);
    EXPECT_EQ(document.get_text().back(), 'b');
    out << "tail";
  }
  // The rest goes when the buffer ends.
  EXPECT_EQ(document.get_text().substr(65535), "tail");
}

TEST(InputBuffer, ReadsALongDocumentChunkByChunkToItsLastCharacter) {
  CZeltoWinDoc document;
  std::string text;
  for (int i = 0; text.size() < 150000; ++i) text += "line " + std::to_string(i) + "\r";
  document.set_text(text);
  ZKStrStreamBufInp buffer(&document);
  std::istream in(&buffer);
  in.seekg(0);
  std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Carriage returns come as line ends.
  std::string expected = text;
  for (char& c : expected)
    if (c == '\r') c = '\n';
  EXPECT_EQ(read, expected);
}

TEST(InputBuffer, SeeksFromTheStartTheCurrentPositionAndTheEnd) {
  CZeltoWinDoc document;
  document.set_text("0123456789");
  ZKStrStreamBufInp buffer(&document);
  std::istream in(&buffer);
  in.seekg(3);
  EXPECT_EQ(in.get(), '3');
  in.seekg(2, std::ios_base::cur);
  EXPECT_EQ(in.get(), '6');
  in.seekg(-2, std::ios_base::end);
  EXPECT_EQ(in.get(), '8');
  EXPECT_EQ(in.get(), '9');
  EXPECT_EQ(in.get(), std::char_traits<char>::eof());
  // Rewinding reads the document again from its first character, as it now stands.
  in.clear();
  document.set_text("new");
  in.seekg(0);
  std::string word;
  in >> word;
  EXPECT_EQ(word, "new");
}

TEST(TextDocument, StoresPlainOrRichText) {
  const std::string path = (std::filesystem::temp_directory_path() / "mv_doc_test.txt").string();
  CZeltoWinDoc document;
  document.set_text("a {b} \\ c\n\tü\n");
  document.SetModifiedFlag(true);
  ASSERT_TRUE(document.OnSaveDocument(path));
  EXPECT_FALSE(document.IsModified());
  std::ifstream plain(path);
  std::stringstream stored;
  stored << plain.rdbuf();
  EXPECT_EQ(stored.str(), "a {b} \\ c\n\tü\n");
  document.rich_text = 1;
  EXPECT_EQ(engine_document_storage_text(document),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\\f0\\fs20 "
            "a \\{b\\} \\\\ c\\par\n\\tab \\u252?\\par\n}");
  std::remove(path.c_str());
}

// Mend: characters beyond U+FFFF were stored as "?". Each is now its UTF-16 surrogate
// pair of "\u" numbers, as the protocol's writer stores it, and reads back whole.
TEST(TextDocument, RichTextKeepsCharactersOfEveryPlane) {
  const struct {
    const char* name;
    const char* text;   // UTF-8
    const char* words;  // the stored RTF of the text
  } cases[] = {
      {"Latin-1", "\xC3\xBC", "\\u252?"},
      {"euro sign", "\xE2\x82\xAC", "\\u8364?"},
      {"highest of the first plane", "\xEF\xBF\xBD", "\\u-3?"},
      {"first beyond it", "\xF0\x90\x80\x80", "\\u-10240?\\u-9216?"},
      {"G clef", "\xF0\x9D\x84\x9E", "\\u-10188?\\u-8930?"},
      {"emoji", "\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},
      {"last of Unicode", "\xF4\x8F\xBF\xBF", "\\u-9217?\\u-8193?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CZeltoWinDoc document;
    document.rich_text = 1;
    document.set_text(std::string("x ") + c.text + " y\n");
    const std::string rtf = engine_document_storage_text(document);
    EXPECT_NE(rtf.find(std::string("x ") + c.words + " y\\par\n"), std::string::npos) << rtf;
    Mv_RtfContent read;
    ASSERT_TRUE(mv_read_rtf(rtf, read)) << rtf;
    EXPECT_EQ(read.plain_text().substr(0, document.get_text().size()), document.get_text());
  }
}

TEST(MessageBox, BatchModesAnswerYesWithoutShowing) {
  CDorsellApp app;
  app.batch_execute_mode = 1;
  EXPECT_EQ(show_message_box("Question?", MV_MB_YESNO | MV_MB_ICONQUESTION | MV_MB_DEFBUTTON2), MV_IDYES);
  EXPECT_EQ(show_message_box("Note", MV_MB_OK), MV_IDYES);
  app.batch_execute_mode = 0;
  app.execute_mode = 1;
  EXPECT_EQ(show_message_box("Note", MV_MB_OKCANCEL), MV_IDYES);
  app.ExitInstance();
}

// While a mesh derivation runs, messages go to its report, which writes them to the
// engine's message text.
class DerivingApp : public CDorsellApp {
 public:
  struct Report : Mv_DerivationReport {
    int report(const std::string& text, unsigned style) override {
      zkmsg << text << '\n' << std::flush;
      last_style = style;
      return 1;
    }
    unsigned last_style = 0;
  } derivation;
  bool deriving = false;
  Mv_DerivationReport* running_derivation_report() override { return deriving ? &derivation : nullptr; }
};

TEST(MessageBox, DuringAMeshDerivationTheTextGoesToItsReport) {
  DerivingApp app;
  ASSERT_TRUE(app.start_engine(app.command_line));
  app.deriving = true;
  EXPECT_EQ(show_message_box("Walls conflict", MV_MB_YESNO | MV_MB_ICONWARNING), 1);
  EXPECT_EQ(app.derivation.last_style, MV_MB_YESNO | MV_MB_ICONWARNING);
  EXPECT_NE(app.get_message_document()->get_text().find("Walls conflict\n"), std::string::npos);
  // A stream still on its standard stream is a question, which counts as No there:
  // nothing runs.
  app.release_output_stream();
  app.get_input_document()->set_text("EVAL \"1 + 1\"\n");
  app.run_analysis();
  EXPECT_NE(app.get_message_document()->get_text().find("Zelto output file is not connected"), std::string::npos);
  EXPECT_EQ(app.get_message_document()->get_text().find("Morvane 3.11"), std::string::npos);
  // Batch modes answer before the report is asked.
  app.batch_execute_mode = 1;
  EXPECT_EQ(show_message_box("Quiet", MV_MB_OK), MV_IDYES);
  EXPECT_EQ(app.get_message_document()->get_text().find("Quiet"), std::string::npos);
  app.ExitInstance();
}

TEST(InputDocument, LinesInsertedAboveTheReadPositionShiftTheEngineLine) {
  CDorsellApp app;
  ASSERT_TRUE(app.start_engine(app.command_line));
  CZeltoWinDoc& input = *app.get_input_document();
  input.set_text("a\nb\nc\nd\ne\n");
  input.place_caret(1);  // the cached count follows the text
  ZKIStream& engine = *ZKZeltoStreams::zkinp_ptr_heap(1);
  engine.line_number(4);
  // Two lines typed at line 2, above line 4.
  input.set_text("a\nx\ny\nb\nc\nd\ne\n");
  input.place_caret(3);
  EXPECT_EQ(engine.line_number(), 6);
  // Two more typed below the read position change nothing.
  input.set_text("a\nx\ny\nb\nc\nd\ne\nf\ng\n");
  input.place_caret(9);
  EXPECT_EQ(engine.line_number(), 6);
  // Only the document the engine reads counts.
  app.get_output_document()->set_text("1\n2\n3\n");
  app.get_output_document()->place_caret(1);
  EXPECT_EQ(engine.line_number(), 6);
  app.ExitInstance();
}

TEST(StreamOwnership, ADocumentThatGoesReleasesItsStream) {
  CDorsellApp app;
  ASSERT_TRUE(app.start_engine(app.command_line));
  {
    CZeltoWinDoc passing;
    app.catch_error_stream(passing);
    EXPECT_EQ(app.error_stream_document(), &passing);
    zkerr << "into the passing document" << std::flush;
    EXPECT_EQ(passing.get_text(), "into the passing document");
  }
  // The stream is back on the standard error, and writing to it is safe.
  EXPECT_EQ(app.err_state, MV_STREAM_STANDARD);
  EXPECT_EQ(app.err_name, "stderr");
  EXPECT_EQ(app.error_stream_document(), nullptr);
  zkerr << "" << std::flush;
  EXPECT_TRUE(zkerr.good());
  app.ExitInstance();
}

}  // namespace
