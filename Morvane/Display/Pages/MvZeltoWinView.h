// A read-only view of one engine text: the live stream documents of a run, or the texts
// that an analysis kept.
#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>

#include <functional>
#include <string>

class CZeltoWinView : public QPlainTextEdit {
 public:
  // source gives the text at every update.
  explicit CZeltoWinView(std::function<std::string()> source, QWidget* parent = nullptr)
      : QPlainTextEdit(parent), source(std::move(source)) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
  }
  // Shows the text again when it changed; a text that grew at its end (the engine's
  // output during a run) gets only its new part, so a refresh at every iteration stays cheap.
  void OnUpdate() {
    std::string text = source ? source() : std::string();
    if (text == shown) return;
    if (!shown.empty() && text.size() > shown.size() && text.compare(0, shown.size(), shown) == 0) {
      QTextCursor end(document());
      end.movePosition(QTextCursor::End);
      end.insertText(QString::fromStdString(text.substr(shown.size())));
    } else {
      setPlainText(QString::fromStdString(text));
    }
    shown = std::move(text);
  }

 private:
  std::function<std::string()> source;
  std::string shown;
};
