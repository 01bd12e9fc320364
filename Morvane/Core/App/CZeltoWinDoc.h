// The engine text documents: the texts that the engine's input, output, message and
// error streams are bound to, and the list (template) that holds them. Without a display
// a document is its text, its path and its modified flag; views come with the desktop.
#pragma once

#include <string>
#include <vector>

class CDorsellApp;

// A view of an engine text document as the document knows it: the desktop's text views
// register here, in the order they are made.
class CZeltoWinDocView {
 public:
  virtual ~CZeltoWinDocView() = default;
  // The document goes before the view: the view must not reach it any more.
  virtual void document_closed() = 0;
};

class CZeltoWinDoc {
 public:
  CZeltoWinDoc() = default;
  CZeltoWinDoc(const CZeltoWinDoc&) = delete;
  CZeltoWinDoc& operator=(const CZeltoWinDoc&) = delete;
  // A stream still bound to the document goes back to its standard stream; views still
  // showing the document are told.
  virtual ~CZeltoWinDoc();

  // Empties the text and applies the default font.
  virtual bool OnNewDocument();
  // Loads the file and binds an engine stream by the path's extension.
  virtual bool OnOpenDocument(const std::string& path);
  // Writes the text to path (rich text with "/rtf" on the command line or the rich-text
  // flag set); the document stays modified when the file cannot be written.
  virtual bool OnSaveDocument(const std::string& path);
  // The text documents never ask to be saved.
  virtual bool SaveModified() { return true; }

  // Appends narrow text at the end. Text that the program adds or deletes is no edit
  // above the engine's read position: the cached line count follows it.
  void append_text(const char* text, std::size_t length);
  void append_text(const std::string& text) { append_text(text.data(), text.size()); }
  void apply_default_font() {}
  // Deletes the contents.
  void DeleteContents() {
    text.clear();
    line_count = count_lines();
  }

  // The caret was placed on a line (1-based) after an edit: when the engine reads this
  // document and the line lies before its current input line, a changed number of
  // lines shifts the engine's line counter, so that input errors keep pointing at their
  // lines.
  void place_caret(int caret_line);
  int count_lines() const;

  const std::string& get_text() const { return text; }
  void set_text(const std::string& value) { text = value; }
  const std::string& GetPathName() const { return path; }
  void SetPathName(const std::string& value) { path = value; }
  bool IsModified() const { return modified; }
  void SetModifiedFlag(bool value = true) { modified = value; }

  // The views showing the document, in the order they were added (not owned).
  void AddView(CZeltoWinDocView* view);
  void RemoveView(CZeltoWinDocView* view);
  const std::vector<CZeltoWinDocView*>& views() const { return view_list; }

  int insert_mode = 1;
  int line_count = 1;
  int rich_text = 0;

 private:
  std::string text;
  std::string path;
  bool modified = false;
  std::vector<CZeltoWinDocView*> view_list;
};

// The multiple-document template of the engine text documents: the documents added to
// it, in order (not owned).
class CZeltoWinDocTemplate {
 public:
  void AddDocument(CZeltoWinDoc* document);
  void RemoveDocument(CZeltoWinDoc* document);
  const std::vector<CZeltoWinDoc*>& documents() const { return list; }

 private:
  std::vector<CZeltoWinDoc*> list;
};

// The document's text in the storage form the command line asks for.
std::string engine_document_storage_text(const CZeltoWinDoc& document);
