// A read-only view of one engine text: the live stream documents of a run, or the texts
// that an analysis kept.
#pragma once

#include <QPlainTextEdit>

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
  // Shows the text again when it changed.
  void OnUpdate() {
    const QString text = source ? QString::fromStdString(source()) : QString();
    if (text != toPlainText()) setPlainText(text);
  }

 private:
  std::function<std::string()> source;
};
