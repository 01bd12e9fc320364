#include "Pages/MvZeltoWinView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

#include "App/CDorsellApp.h"

namespace {

// Keys that change no text are handled by the view they reach only; so are the modifier
// keys, which come as key presses of their own.
bool changes_no_text(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Cancel:
    case Qt::Key_Pause:
    case Qt::Key_CapsLock:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Print:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Meta:  // the Windows keys as the X server may name them
    case Qt::Key_Menu:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return true;
    default:
      return false;
  }
}

}  // namespace

CZeltoWinView::CZeltoWinView(std::function<std::string()> source_, QWidget* parent)
    : QPlainTextEdit(parent), source(std::move(source_)) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
}

CZeltoWinView::CZeltoWinView(CZeltoWinDoc* document_, QWidget* parent) : QPlainTextEdit(parent), zelto_doc(document_) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  if (zelto_doc == nullptr) {
    setReadOnly(true);
    return;
  }
  source = [this] { return zelto_doc != nullptr ? zelto_doc->get_text() : std::string(); };
  zelto_doc->AddView(this);
  setOverwriteMode(zelto_doc->insert_mode == 0);
  // Whether an edit began a new undo step or joined the last one (Qt joins adjacent
  // plain insertions), so that the other views' histories can do the same.
  connect(QPlainTextEdit::document(), &QTextDocument::undoCommandAdded, this, [this] { step_added = true; });
  connect(QPlainTextEdit::document(), &QTextDocument::contentsChanged, this, [this] { on_contents_changed(); });
}

CZeltoWinView::~CZeltoWinView() {
  disconnect(QPlainTextEdit::document(), nullptr, this, nullptr);
  CZeltoWinDoc* owner = zelto_doc;
  zelto_doc = nullptr;
  if (owner == nullptr) return;
  owner->RemoveView(this);
  if (owner->views().empty())
    if (CDorsellApp* app = get_dorsell_app()) app->release_streams_of(owner);
}

// The view keeps the text it shows.
void CZeltoWinView::document_closed() {
  zelto_doc = nullptr;
  source = nullptr;
  setReadOnly(true);
}

template <class F>
void CZeltoWinView::for_each_view(F&& each) {
  if (zelto_doc == nullptr) return;
  // A copy: the list is the document's, and an edit must not be able to change it.
  const std::vector<CZeltoWinDocView*> views = zelto_doc->views();
  for (CZeltoWinDocView* view : views)
    if (auto* text_view = dynamic_cast<CZeltoWinView*>(view)) each(*text_view);
}

// ---- text ----

void CZeltoWinView::OnInitialUpdate() {
  if (zelto_doc == nullptr) {
    OnUpdate();
    return;
  }
  const CZeltoWinView* earlier = nullptr;
  for (CZeltoWinDocView* view : zelto_doc->views()) {
    if (view == this) break;
    if (auto* text_view = dynamic_cast<const CZeltoWinView*>(view)) earlier = text_view;
  }
  if (earlier != nullptr) {
    take_text_of(*earlier);
  } else {
    ++quiet;
    setPlainText(QString::fromStdString(zelto_doc->get_text()));
    --quiet;
    shown = zelto_doc->get_text();
  }
  zelto_doc->SetModifiedFlag(false);
}

void CZeltoWinView::OnUpdate() {
  if (!source) return;
  std::string text = source();
  if (text == shown) return;
  ++quiet;
  if (!shown.empty() && text.size() > shown.size() && text.compare(0, shown.size(), shown) == 0) {
    QTextCursor end(QPlainTextEdit::document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromStdString(text.substr(shown.size())));
  } else {
    setPlainText(QString::fromStdString(text));
  }
  --quiet;
  shown = std::move(text);
}

void CZeltoWinView::take_text_of(const CZeltoWinView& other) {
  QTextCursor start(other.QPlainTextEdit::document());
  start.movePosition(QTextCursor::Start);
  const QTextCharFormat format = start.charFormat();
  ++quiet;
  setPlainText(other.toPlainText());
  // The format is no edit to undo.
  QPlainTextEdit::document()->setUndoRedoEnabled(false);
  QTextCursor all(QPlainTextEdit::document());
  all.select(QTextCursor::Document);
  all.setCharFormat(format);
  QPlainTextEdit::document()->setUndoRedoEnabled(true);
  setCurrentCharFormat(format);
  --quiet;
  shown = toPlainText().toStdString();
}

void CZeltoWinView::copy_text_to_other_views() {
  if (zelto_doc == nullptr) return;
  CZeltoWinView* first = nullptr;
  for_each_view([&](CZeltoWinView& view) {
    if (first == nullptr)
      first = &view;
    else
      view.take_text_of(*first);
  });
}

void CZeltoWinView::take_edit() {
  if (zelto_doc == nullptr) return;
  std::string text = toPlainText().toStdString();
  if (text != zelto_doc->get_text()) {
    zelto_doc->set_text(text);
    zelto_doc->SetModifiedFlag(true);
  }
  shown = std::move(text);
}

// An edit that came by neither a key nor a command (the mouse's paste or drop, an input
// method) is made in the other views as the one change that turns their text and format
// into this view's: an edit of their own, which their Undo takes back with this view's.
void CZeltoWinView::on_contents_changed() {
  const bool new_step = step_added;
  step_added = false;
  if (quiet != 0 || editing != 0 || zelto_doc == nullptr) return;
  take_edit();
  const QString text = toPlainText();
  const QTextCharFormat format = QTextCursor(QPlainTextEdit::document()).charFormat();
  for_each_view([&](CZeltoWinView& view) {
    if (&view != this) view.take_change_to(text, format, new_step);
  });
}

void CZeltoWinView::take_change_to(const QString& text, const QTextCharFormat& format, bool new_step) {
  const QString own = toPlainText();
  QTextDocument* doc = QPlainTextEdit::document();
  const bool reformat = QTextCursor(doc).charFormat() != format;
  if (own == text && !reformat) return;
  // The changed part lies between the longest common start and end of the two texts.
  const qsizetype most = std::min(own.size(), text.size());
  qsizetype start = 0;
  while (start < most && own[start] == text[start]) ++start;
  qsizetype tail = 0;
  while (tail < most - start && own[own.size() - 1 - tail] == text[text.size() - 1 - tail]) ++tail;
  const Selection kept = selection();
  ++quiet;
  QTextCursor cursor(doc);
  cursor.setPosition(static_cast<int>(start));
  cursor.setPosition(static_cast<int>(own.size() - tail), QTextCursor::KeepAnchor);
  // A step of its own in the undo history when the edit made one in the view it came
  // from; else a plain edit, which joins the last step the same way.
  const bool block = new_step || reformat;
  if (block) cursor.beginEditBlock();
  const QString part = text.mid(start, text.size() - tail - start);
  if (cursor.hasSelection() || !part.isEmpty()) cursor.insertText(part);
  if (reformat) {
    cursor.select(QTextCursor::Document);
    cursor.setCharFormat(format);
    setCurrentCharFormat(format);
  }
  if (block) cursor.endEditBlock();
  select(kept, true);
  --quiet;
  step_added = false;
  shown = toPlainText().toStdString();
}

// ---- selections and replay ----

CZeltoWinView::Selection CZeltoWinView::selection() const {
  const QTextCursor cursor = textCursor();
  return {cursor.anchor(), cursor.position(), verticalScrollBar()->value()};
}

void CZeltoWinView::select(const Selection& at, bool with_first_line) {
  const int last = std::max(0, QPlainTextEdit::document()->characterCount() - 1);
  QTextCursor cursor(QPlainTextEdit::document());
  cursor.setPosition(std::clamp(at.anchor, 0, last));
  cursor.setPosition(std::clamp(at.position, 0, last), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  if (with_first_line) verticalScrollBar()->setValue(at.first_line);
}

void CZeltoWinView::replay(const Selection& at, bool with_first_line,
                           const std::function<void(CZeltoWinView&)>& edit) {
  for_each_view([&](CZeltoWinView& view) {
    if (&view == this) return;
    const Selection own = view.selection();
    ++view.quiet;
    view.select(at, false);
    edit(view);
    view.select(own, with_first_line);
    --view.quiet;
    view.shown = view.toPlainText().toStdString();
  });
}

void CZeltoWinView::apply_insert_mode() {
  if (zelto_doc == nullptr) return;
  const bool overwrite = zelto_doc->insert_mode == 0;
  for_each_view([&](CZeltoWinView& view) { view.setOverwriteMode(overwrite); });
}

void CZeltoWinView::place_caret() {
  if (zelto_doc != nullptr) zelto_doc->place_caret(textCursor().blockNumber() + 1);
}

// ---- keys and commands ----

void CZeltoWinView::keyPressEvent(QKeyEvent* event) {
  if (zelto_doc == nullptr || isReadOnly()) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  // The edit keys are the edit commands.
  if (event->matches(QKeySequence::Undo)) {
    OnEditUndo();
  } else if (event->matches(QKeySequence::Cut)) {
    OnEditCut();
  } else if (event->matches(QKeySequence::Copy)) {
    OnEditCopy();
  } else if (event->matches(QKeySequence::Paste)) {
    OnEditPaste();
  } else {
    // The other views take the key where this view's selection was before it.
    const Selection at = selection();
    if (event->key() == Qt::Key_Insert) {
      zelto_doc->insert_mode = zelto_doc->insert_mode != 0 ? 0 : 1;
      apply_insert_mode();
    }
    ++editing;
    QPlainTextEdit::keyPressEvent(event);
    --editing;
    if (!changes_no_text(event->key())) {
      const bool typed = !event->text().isEmpty();
      replay(at, typed, [&](CZeltoWinView& view) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                       static_cast<quint16>(event->count()));
        view.QPlainTextEdit::keyPressEvent(&copy);
      });
    }
    take_edit();
  }
  event->accept();
  place_caret();
}

void CZeltoWinView::in_every_view(void (QPlainTextEdit::*edit)()) {
  if (zelto_doc == nullptr) return;
  for_each_view([&](CZeltoWinView& view) {
    ++view.quiet;
    (view.*edit)();
    --view.quiet;
    view.shown = view.toPlainText().toStdString();
  });
  take_edit();
}

void CZeltoWinView::OnEditUndo() { in_every_view(&QPlainTextEdit::undo); }

void CZeltoWinView::OnEditCopy() { copy(); }

void CZeltoWinView::OnEditCut() {
  if (zelto_doc == nullptr) return;
  const Selection at = selection();
  ++editing;
  cut();
  --editing;
  // The clipboard has the text already.
  replay(at, true, [](CZeltoWinView& view) {
    QTextCursor cursor = view.textCursor();
    cursor.removeSelectedText();
  });
  take_edit();
}

void CZeltoWinView::OnEditPaste() {
  if (zelto_doc == nullptr) return;
  const Selection at = selection();
  ++editing;
  paste();
  --editing;
  replay(at, true, [](CZeltoWinView& view) { view.paste(); });
  take_edit();
}

void CZeltoWinView::OnEditClear() {
  if (zelto_doc == nullptr) return;
  const Selection at = selection();
  const auto clear = [](CZeltoWinView& view) {
    QTextCursor cursor = view.textCursor();
    cursor.removeSelectedText();
  };
  ++editing;
  clear(*this);
  --editing;
  replay(at, true, clear);
  take_edit();
}

// ---- caret placement ----

void CZeltoWinView::mousePressEvent(QMouseEvent* event) {
  QPlainTextEdit::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) place_caret();
}

void CZeltoWinView::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  place_caret();
}

// The menu's edit entries go through the view's commands, so that every view of the
// document sees them.
void CZeltoWinView::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  if (zelto_doc != nullptr && !isReadOnly()) {
    const std::pair<const char*, void (CZeltoWinView::*)()> commands[] = {
        {"edit-undo", &CZeltoWinView::OnEditUndo},   {"edit-cut", &CZeltoWinView::OnEditCut},
        {"edit-copy", &CZeltoWinView::OnEditCopy},   {"edit-paste", &CZeltoWinView::OnEditPaste},
        {"edit-delete", &CZeltoWinView::OnEditClear}};
    for (QAction* action : menu->actions()) {
      if (action->objectName() == "edit-redo") {
        // Like Undo, or the views would part.
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this] { in_every_view(&QPlainTextEdit::redo); });
      }
      for (const auto& [name, command] : commands)
        if (action->objectName() == name) {
          disconnect(action, &QAction::triggered, nullptr, nullptr);
          connect(action, &QAction::triggered, this, [this, command = command] {
            (this->*command)();
            place_caret();
          });
        }
    }
  }
  menu->exec(event->globalPos());
}
