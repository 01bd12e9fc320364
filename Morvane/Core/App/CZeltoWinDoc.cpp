/*
 * Holds an engine text document: it loads, saves and grows the text, and can offer the document to
 * the application as one of the engine's streams. Opening a file picks the stream from the file
 * name, and the destructor gives the stream back. The stored line_count is shared by loading,
 * appending and caret moves; its difference from a fresh count shows how many lines an edit added
 * or removed. Saving goes through a conversion that yields plain text or RTF.
 */
#include "App/CZeltoWinDoc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "App/CDorsellApp.h"
#include "App/MessageBoxes.h"
#include "Platform/Process.h"
#include "Project/AtomicFile.h"
#include "Project/MvTextFormat.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Expects word in lower case, since the joined arguments are lowered before the search. It matches
// as a substring, and arguments that are paths are left out.
bool command_line_holds(const char* word) {
  std::string line;
  const std::vector<std::string>& args = zk::platform::command_line();
  for (std::size_t i = 1; i < args.size(); ++i)
    if (CDorsellApp::is_flag_argument(args[i])) line += args[i] + " ";
  std::transform(line.begin(), line.end(), line.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return line.find(word) != std::string::npos;
}

// Asks whether the document is to take over a stream that is bound elsewhere already.
bool may_catch(int state, const char* format, const std::string& path) {
  if (state == MV_STREAM_STANDARD) return true;
  char text[2048];
  std::snprintf(text, sizeof text, format, path.c_str());
  return show_message_box(text, MV_MB_YESNO | MV_MB_ICONQUESTION) == MV_IDYES;
}

// Next code point of UTF-8 text; a stray byte stands for itself.
unsigned next_code_point(const std::string& text, std::size_t& i) {
  const auto c = static_cast<unsigned char>(text[i]);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  // A lead byte whose sequence would run past the end of the text is returned alone, so the loop
  // below never reads beyond it.
  if (extra == 0 || i + extra >= text.size()) {
    ++i;
    return c;
  }
  // The mask keeps the payload bits of the lead byte. For C3 A9, extra is 1, the mask 0x1F leaves
  // 3, and (3 << 6) | 0x29 gives 0xE9.
  unsigned code = c & (0x3Fu >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return c;
    }
    code = (code << 6) | (next & 0x3F);
  }
  i += extra + 1;
  return code;
}

std::string rich_text_of(const std::string& text) {
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\\f0\\fs20 ";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\\' || c == '{' || c == '}') {
      rtf += '\\';
      rtf += c;
      ++i;
    } else if (c == '\n') {
      // RTF readers ignore a bare line break, so the paragraph needs its control word.
      rtf += "\\par\n";
      ++i;
    } else if (c == '\t') {
      rtf += "\\tab ";
      ++i;
    } else if (static_cast<unsigned char>(c) < 0x80) {
      rtf += c;
      ++i;
    } else {
      // next_code_point moves i itself, by at least one byte, so the loop also ends on malformed
      // text.
      rtf += mv_rtf_unicode(next_code_point(text, i));
    }
  }
  return rtf + "}";
}

}  // namespace

std::string engine_document_storage_text(const CZeltoWinDoc& document) {
  if (document.rich_text != 0 || command_line_holds("/rtf")) return rich_text_of(document.get_text());
  return document.get_text();
}

CZeltoWinDoc::~CZeltoWinDoc() {
  // The streams go first, while the document is still whole. When the application itself is
  // destroyed, its destructor has already restored the streams and cleared the global pointer, so
  // its own documents skip this.
  if (CDorsellApp* app = get_dorsell_app()) app->release_streams_of(this);
  // The list is moved out so that a view calling RemoveView from document_closed cannot disturb
  // the loop.
  const std::vector<CZeltoWinDocView*> left = std::move(view_list);
  for (CZeltoWinDocView* view : left) view->document_closed();
}

void CZeltoWinDoc::AddView(CZeltoWinDocView* view) {
  // Null and duplicates are ignored, so each view is told of the closing once.
  if (view != nullptr && std::find(view_list.begin(), view_list.end(), view) == view_list.end())
    view_list.push_back(view);
}

void CZeltoWinDoc::RemoveView(CZeltoWinDocView* view) {
  view_list.erase(std::remove(view_list.begin(), view_list.end(), view), view_list.end());
}

bool CZeltoWinDoc::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(false);
  apply_default_font();
  return true;
}

bool CZeltoWinDoc::OnOpenDocument(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened leaves the present text, path and flags untouched.
  if (!in) return false;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Carriage returns are dropped, so lines end in "\n" alone, the character that count_lines
  // counts.
  content.erase(std::remove(content.begin(), content.end(), '\r'), content.end());
  text = std::move(content);
  line_count = count_lines();
  path = file;
  modified = false;
  apply_default_font();
  CDorsellApp* app = get_dorsell_app();
  if (app == nullptr) return true;
  // The kind is told by the file's own name: a folder such as "/home/a.o/" must not make
  // every file in it an output file.
  const std::size_t slash = file.rfind('/');
  std::string upper = slash == std::string::npos ? file : file.substr(slash + 1);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The first match decides: "a.inp.out" is offered as input. Refusing the question leaves the
  // document open without a stream, and the result is still true.
  if (upper.find(".INP") != std::string::npos) {
    if (may_catch(app->inp_state, "Use/catch %s as ZELTO input file?", file)) app->catch_input_stream(*this);
  } else if (upper.find(".OUT") != std::string::npos || upper.find(".O") != std::string::npos) {
    if (may_catch(app->out_state, "Use/catch %s as ZELTO output file?", file)) app->catch_output_stream(*this);
  } else if (upper.find(".MSG") != std::string::npos) {
    if (may_catch(app->msg_state, "Use/catch %s as ZELTO message file?", file)) app->catch_message_stream(*this);
  } else if (upper.find(".ERR") != std::string::npos) {
    if (may_catch(app->err_state, "Use/catch %s as ZELTO warnings & error file?", file))
      app->catch_error_stream(*this);
  }
  return true;
}

bool CZeltoWinDoc::OnSaveDocument(const std::string& file) {
  // After a failed write the document stays marked as modified.
  if (!mv_write_file_atomically(file, engine_document_storage_text(*this))) return false;
  modified = false;
  return true;
}

void CZeltoWinDoc::append_text(const char* added, std::size_t length) {
  text.append(added, length);
  // Counts just the added part, which spares a scan of the whole text on each append and keeps
  // place_caret from taking engine output for an edit.
  line_count += static_cast<int>(std::count(added, added + length, '\n'));
  SetModifiedFlag(true);
}

int CZeltoWinDoc::count_lines() const { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

void CZeltoWinDoc::place_caret(int caret_line) {
  const int lines = count_lines();
  CDorsellApp* app = get_dorsell_app();
  if (app != nullptr && app->input_stream_document() == this && lines != line_count &&
      ZKZeltoStreams::zkinp_ptr_heap.GetSize() >= 1 && ZKZeltoStreams::zkinp_ptr_heap(1) != nullptr) {
    ZKIStream& input = *ZKZeltoStreams::zkinp_ptr_heap(1);
    if (caret_line < input.line_number()) input.line_number(input.line_number() + lines - line_count);
  }
  // Updated last, because the shift above needs the old count.
  line_count = lines;
}

void CZeltoWinDocTemplate::AddDocument(CZeltoWinDoc* document) {
  if (document != nullptr && std::find(list.begin(), list.end(), document) == list.end()) list.push_back(document);
}

void CZeltoWinDocTemplate::RemoveDocument(CZeltoWinDoc* document) {
  list.erase(std::remove(list.begin(), list.end(), document), list.end());
}
