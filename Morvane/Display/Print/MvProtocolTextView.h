// The protocol as the main frame shows it: a read-only rich-text window that lays out
// the protocol view's paragraphs, headings, tables and pictures.
#pragma once

#include <QTextEdit>

#include <cstddef>
#include <functional>

class Mv_Protocol_RichEditView;

class Mv_Protocol_TextView : public QTextEdit {
 public:
  explicit Mv_Protocol_TextView(QWidget* parent = nullptr);
  // Shows the protocol's text anew (empty without a protocol). progress, when given, is
  // asked now and then with the blocks laid so far and their count; false from it stops,
  // the text shown stays as it was, and the result is false.
  bool show_protocol(const Mv_Protocol_RichEditView* protocol,
                     const std::function<bool(std::size_t, std::size_t)>& progress = {});
  // The next show_protocol lays the text out again even when it is the one shown.
  void forget_shown() { shown = nullptr; }

 private:
  // The protocol shown and its number of blocks: showing the page again lays out nothing.
  const Mv_Protocol_RichEditView* shown = nullptr;
  std::size_t shown_blocks = 0;
  // The document shown, when it was laid here (null for the editor's own first one).
  QTextDocument* laid = nullptr;
  bool laying = false;
};
