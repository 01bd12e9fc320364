// The protocol as the main frame shows it: a read-only rich-text window that lays out
// the protocol view's paragraphs, headings, tables and pictures.
#pragma once

#include <QTextEdit>

class Mv_Protocol_RichEditView;

class Mv_Protocol_TextView : public QTextEdit {
 public:
  explicit Mv_Protocol_TextView(QWidget* parent = nullptr);
  // Shows the protocol's text anew (empty without a protocol).
  void show_protocol(const Mv_Protocol_RichEditView* protocol);
};
