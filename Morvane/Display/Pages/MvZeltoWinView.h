// A view of one engine text. Over an engine text document the view is editable, and the
// views of one document keep the same text: an edit in one is replayed into the others.
// Over a text source (the texts an analysis kept) it only shows the text.
#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <string>

#include "App/CZeltoWinDoc.h"

class QContextMenuEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QTextCharFormat;

class CZeltoWinView : public QPlainTextEdit, public CZeltoWinDocView {
 public:
  // source gives the text at every update; the view is read-only.
  explicit CZeltoWinView(std::function<std::string()> source, QWidget* parent = nullptr);
  // A view of the document, added to its views; without a document the view is empty
  // and read-only.
  explicit CZeltoWinView(CZeltoWinDoc* document, QWidget* parent = nullptr);
  // The last view of a document releases the engine stream bound to it.
  ~CZeltoWinView() override;

  CZeltoWinDoc* GetDocument() const { return zelto_doc; }

  // Takes the text and character format of the view that comes before this one in the
  // document's view list (the document's text when there is none); the document is then
  // unmodified.
  void OnInitialUpdate();
  // Shows the text again when it changed; a text that grew at its end (the engine's
  // output during a run) gets only its new part, so a refresh at every iteration stays cheap.
  void OnUpdate();
  // Every other view of the document takes the first view's text and the character
  // format at its start.
  void copy_text_to_other_views();

  // The edit commands: Undo goes to every view of the document, Copy to this one only;
  // Cut, Paste and Clear are replayed into the other views at this view's selection.
  void OnEditUndo();
  void OnEditCut();
  void OnEditCopy();
  void OnEditPaste();
  void OnEditClear();

  // Tells the document on which line (1-based) the caret is, so that an edit above the
  // engine's read position keeps its line counter right.
  void place_caret();

  void document_closed() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct Selection {
    int anchor = 0;
    int position = 0;
    int first_line = 0;
  };
  Selection selection() const;
  void select(const Selection& selection, bool with_first_line);
  // Runs edit in every other view of the document at the given selection, each view
  // getting its own selection (with_first_line: also its first visible line) back.
  void replay(const Selection& at, bool with_first_line, const std::function<void(CZeltoWinView&)>& edit);
  // The document's text after an edit in this view.
  void take_edit();
  // The other view's text in place of this one's, with the format at its start.
  void take_text_of(const CZeltoWinView& other);
  // This view's text made the given one by a single edit of the part that differs, and
  // its format the given one; new_step: the edit is a step of its own in the undo
  // history, else it joins the last step as plain edits do. The view keeps its
  // selection and first visible line.
  void take_change_to(const QString& text, const QTextCharFormat& format, bool new_step);
  // Runs edit in every view of the document (Undo, Redo).
  void in_every_view(void (QPlainTextEdit::*edit)());
  void apply_insert_mode();
  void on_contents_changed();
  template <class F>
  void for_each_view(F&& each);

  std::function<std::string()> source;
  CZeltoWinDoc* zelto_doc = nullptr;
  std::string shown;
  // quiet: the program changes the text (updates, replays from another view); editing:
  // a key or command of this view's own, which replays itself.
  int quiet = 0;
  int editing = 0;
  // The document's undo history got a new step since the last change of its contents.
  bool step_added = false;
};
