// The views of the engine text documents (offscreen): two views of one document keep the
// same text, an edit in one replayed into the other at the active view's selection while
// the other keeps its own selection; keys that change no text stay in their view; the
// caret placement keeps the engine's input line right after edits above it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/CDorsellApp.h"
#include "App/CZeltoWinDoc.h"
#include "Pages/MvZeltoWinView.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

struct Selection {
  int anchor;
  int position;
};

void select(CZeltoWinView& view, Selection at) {
  QTextCursor cursor(view.document());
  cursor.setPosition(at.anchor);
  cursor.setPosition(at.position, QTextCursor::KeepAnchor);
  view.setTextCursor(cursor);
}

Selection selection_of(const CZeltoWinView& view) {
  return {view.textCursor().anchor(), view.textCursor().position()};
}

// The position of a line's start (1-based line).
int line_start(const CZeltoWinView& view, int line) {
  return view.document()->findBlockByNumber(line - 1).position();
}

std::string text_of(const CZeltoWinView& view) { return view.toPlainText().toStdString(); }

std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// Two shown views of one document; the second has its own selection and scroll position.
class TwoViews : public ::testing::Test {
 protected:
  void open(const std::string& text) {
    document.set_text(text);
    first = std::make_unique<CZeltoWinView>(&document);
    second = std::make_unique<CZeltoWinView>(&document);
    for (CZeltoWinView* view : {first.get(), second.get()}) {
      view->OnInitialUpdate();
      view->resize(400, 200);
      view->show();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
    ASSERT_GT(second->verticalScrollBar()->maximum(), 0) << "the text must be longer than the view";
  }
  // The second view's caret on a line far down, that line at the top of the view.
  void park_second(int line) {
    select(*second, {line_start(*second, line), line_start(*second, line) + 2});
    second->verticalScrollBar()->setValue(line - 1);
    parked = selection_of(*second);
    parked_top = second->verticalScrollBar()->value();
    ASSERT_EQ(parked_top, line - 1);
  }
  void expect_same_text(const std::string& expected) {
    EXPECT_EQ(text_of(*first), expected);
    EXPECT_EQ(text_of(*second), expected);
    EXPECT_EQ(document.get_text(), expected);
  }
  void expect_second_parked(bool with_top) {
    EXPECT_EQ(selection_of(*second).anchor, parked.anchor);
    EXPECT_EQ(selection_of(*second).position, parked.position);
    if (with_top) EXPECT_EQ(second->verticalScrollBar()->value(), parked_top) << "its first visible line";
  }

  CZeltoWinDoc document;
  std::unique_ptr<CZeltoWinView> first, second;
  Selection parked{0, 0};
  int parked_top = 0;
};

struct ReplayCase {
  const char* name;
  Selection at;  // in the first view, within its first line "line 1"
  std::function<void(CZeltoWinView&)> edit;
  std::string first_line;  // the first line after the edit ("" when it went)
  bool typed;              // typed characters and the commands restore the first visible line
};

TEST_F(TwoViews, AnEditIsReplayedIntoTheOtherViewAtTheActiveSelection) {
  const ReplayCase cases[] = {
      {"typed character", {4, 4}, [](CZeltoWinView& v) { QTest::keyClick(&v, Qt::Key_X); }, "linex 1", true},
      {"typed over a selection", {0, 4}, [](CZeltoWinView& v) { QTest::keyClicks(&v, "row"); }, "row 1", true},
      {"backspace", {4, 4}, [](CZeltoWinView& v) { QTest::keyClick(&v, Qt::Key_Backspace); }, "lin 1", true},
      {"delete key", {0, 5}, [](CZeltoWinView& v) { QTest::keyClick(&v, Qt::Key_Delete); }, "1", false},
      {"cut key", {0, 5}, [](CZeltoWinView& v) { QTest::keyClick(&v, Qt::Key_X, Qt::ControlModifier); }, "1", true},
      {"Cut", {4, 6}, [](CZeltoWinView& v) { v.OnEditCut(); }, "line", true},
      {"Clear", {1, 3}, [](CZeltoWinView& v) { v.OnEditClear(); }, "le 1", true},
      {"Paste",
       {0, 0},
       [](CZeltoWinView& v) {
         QApplication::clipboard()->setText("new ");
         v.OnEditPaste();
       },
       "new line 1",
       true},
      {"paste key over a selection",
       {5, 6},
       [](CZeltoWinView& v) {
         QApplication::clipboard()->setText("one");
         QTest::keyClick(&v, Qt::Key_V, Qt::ControlModifier);
       },
       "line one",
       true},
  };
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    open(numbered_lines(60));
    park_second(40);
    select(*first, c.at);
    c.edit(*first);
    expect_same_text(c.first_line + "\n" + numbered_lines(60).substr(7));
    expect_second_parked(c.typed);
  }
}

// The context menu's entries are the view's commands.
TEST_F(TwoViews, TheContextMenusDeleteClearsInEveryView) {
  open(numbered_lines(60));
  park_second(40);
  select(*first, {0, 5});
  bool deleted = false;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions())
      if (action->objectName() == "edit-delete") {
        action->trigger();
        deleted = true;
      }
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, first->cursorRect().center(),
                          first->viewport()->mapToGlobal(first->cursorRect().center()));
  QApplication::sendEvent(first->viewport(), &event);
  ASSERT_TRUE(deleted);
  expect_same_text("1\n" + numbered_lines(60).substr(7));
  expect_second_parked(true);
}

TEST_F(TwoViews, AReturnSplitsTheLineInBothViews) {
  open(numbered_lines(60));
  park_second(40);
  select(*first, {4, 4});
  QTest::keyClick(first.get(), Qt::Key_Return);
  expect_same_text("line\n 1\n" + numbered_lines(60).substr(7));
  // The second view's selection keeps its numbers (which now lie a character earlier in
  // its text).
  expect_second_parked(true);
}

TEST_F(TwoViews, KeysThatChangeNoTextStayInTheirView) {
  const std::pair<const char*, QKeyCombination> keys[] = {
      {"left", Qt::Key_Left},         {"right", Qt::Key_Right},
      {"up", Qt::Key_Up},             {"down", Qt::Key_Down},
      {"home", Qt::Key_Home},         {"end", Qt::Key_End},
      {"page up", Qt::Key_PageUp},    {"page down", Qt::Key_PageDown},
      {"shift right", Qt::ShiftModifier | Qt::Key_Right},
      {"copy", Qt::ControlModifier | Qt::Key_C},
  };
  for (const auto& [name, key] : keys) {
    SCOPED_TRACE(name);
    open(numbered_lines(60));
    // Caret two lines below the second view's top line: a replay would have moved the
    // view to the first view's caret and back, leaving it scrolled elsewhere.
    select(*second, {line_start(*second, 45), line_start(*second, 45)});
    second->verticalScrollBar()->setValue(42);
    parked = selection_of(*second);
    parked_top = second->verticalScrollBar()->value();
    select(*first, {8, 10});
    QTest::keyClick(first.get(), key.key(), key.keyboardModifiers());
    expect_same_text(numbered_lines(60));
    expect_second_parked(true);
  }
}

TEST_F(TwoViews, UndoGoesToEveryView) {
  const std::pair<const char*, std::function<void(CZeltoWinView&)>> undos[] = {
      {"command", [](CZeltoWinView& v) { v.OnEditUndo(); }},
      {"key", [](CZeltoWinView& v) { QTest::keyClick(&v, Qt::Key_Z, Qt::ControlModifier); }},
  };
  for (const auto& [name, undo] : undos) {
    SCOPED_TRACE(name);
    open(numbered_lines(60));
    select(*first, {0, 0});
    QTest::keyClick(first.get(), Qt::Key_Q);
    select(*first, {1, 7});
    first->OnEditClear();
    expect_same_text("q\n" + numbered_lines(60).substr(7));
    undo(*first);
    expect_same_text("qline 1\n" + numbered_lines(60).substr(7));
    undo(*second);
    expect_same_text(numbered_lines(60));
  }
}

// Mend: an edit that came by neither a key nor a command reached the other view as its
// whole text, which cleared that view's undo history: Undo then went back in one view
// only, and the next key in the other view wrote the undone text back into the document.
// Now the other view makes the same change as an edit of its own.
TEST_F(TwoViews, AnEditByNeitherKeyNorCommandKeepsTheViewsAndTheirUndo) {
  struct EditCase {
    const char* name;
    std::function<void(CZeltoWinView&)> edit;
    // Qt joins a plain insertion next to the typed "a" into the typed step, so one Undo
    // takes both back in the view it was made in; the other view must do the same.
    bool joins_the_typed_step;
  };
  const EditCase edits[] = {
      {"text dropped by the mouse",
       [](CZeltoWinView& v) {
         // A drop reaches the widget that accepted the drag's entry.
         QMimeData dragged;
         dragged.setText("XY");
         const QPoint at = v.cursorRect().center();
         QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(v.viewport(), &enter);
         ASSERT_TRUE(enter.isAccepted());
         QDropEvent drop(QPointF(at), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(v.viewport(), &drop);
       },
       false},
      {"input method",
       [](CZeltoWinView& v) {
         QInputMethodEvent composed;
         composed.setCommitString("XY");
         QApplication::sendEvent(&v, &composed);
       },
       false},
      {"text the program inserts", [](CZeltoWinView& v) { v.insertPlainText("XY"); }, true},
  };
  const std::string rest = numbered_lines(60).substr(7);
  for (const auto& [name, edit, joins] : edits) {
    SCOPED_TRACE(name);
    open(numbered_lines(60));
    select(*first, {0, 0});
    QTest::keyClick(first.get(), Qt::Key_A);
    select(*first, {1, 1});
    edit(*first);
    expect_same_text("aXYline 1\n" + rest);
    // Undo goes back one edit at a time in both views, from either of them.
    first->OnEditUndo();
    expect_same_text(joins ? numbered_lines(60) : "aline 1\n" + rest);
    QTest::keyClick(second.get(), Qt::Key_Z, Qt::ControlModifier);
    expect_same_text(numbered_lines(60));
    // A key in the other view edits the text all views show.
    select(*second, {0, 0});
    QTest::keyClick(second.get(), Qt::Key_B);
    expect_same_text("bline 1\n" + rest);
  }
}

TEST_F(TwoViews, InsertTogglesTheDocumentsInsertMode) {
  open(numbered_lines(60));
  EXPECT_EQ(document.insert_mode, 1);
  select(*first, {0, 0});
  QTest::keyClick(first.get(), Qt::Key_Insert);
  EXPECT_EQ(document.insert_mode, 0);
  EXPECT_TRUE(first->overwriteMode());
  EXPECT_TRUE(second->overwriteMode());
  // Both views overwrite.
  QTest::keyClicks(first.get(), "pi");
  expect_same_text("pine 1\n" + numbered_lines(60).substr(7));
  QTest::keyClick(second.get(), Qt::Key_Insert);
  EXPECT_EQ(document.insert_mode, 1);
  EXPECT_FALSE(first->overwriteMode());
  EXPECT_FALSE(second->overwriteMode());
}

TEST_F(TwoViews, ALaterViewTakesTheEarlierViewsTextAndFormat) {
  open(numbered_lines(60));
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  QTextCursor all(first->document());
  all.select(QTextCursor::Document);
  all.mergeCharFormat(bold);
  document.SetModifiedFlag(true);
  CZeltoWinView third(&document);
  third.OnInitialUpdate();
  EXPECT_EQ(text_of(third), text_of(*first));
  QTextCursor start(third.document());
  EXPECT_EQ(start.charFormat().fontWeight(), QFont::Bold);
  EXPECT_FALSE(document.IsModified());

  // An edit made neither by a key nor by a command reaches the others whole.
  first->moveCursor(QTextCursor::End);
  first->insertPlainText("typed by the program");
  EXPECT_EQ(text_of(*second), text_of(*first));
  EXPECT_EQ(text_of(third), text_of(*first));
  EXPECT_EQ(document.get_text(), text_of(*first));

  // Copying to the other views gives them the first view's text and format.
  {
    const QSignalBlocker quiet(second->document());
    second->setPlainText("apart");
  }
  third.copy_text_to_other_views();
  EXPECT_EQ(text_of(*second), text_of(*first));
  EXPECT_EQ(QTextCursor(second->document()).charFormat().fontWeight(), QFont::Bold);
}

// The engine's input document under a view, the engine's input stream bound to it.
class InputView : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.start_engine(app.command_line));
    ASSERT_EQ(app.input_stream_document(), app.get_input_document());
    app.get_input_document()->set_text(numbered_lines(10));
    view = std::make_unique<CZeltoWinView>(app.get_input_document());
    view->OnInitialUpdate();
    view->resize(400, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->place_caret();
  }
  void TearDown() override {
    view.reset();
    app.ExitInstance();
  }
  ZKIStream& engine_input() { return *ZKZeltoStreams::zkinp_ptr_heap(1); }

  CDorsellApp app;
  std::unique_ptr<CZeltoWinView> view;
};

struct CaretCase {
  const char* name;
  int line;  // where the caret is put (its start)
  std::function<void(CZeltoWinView&)> edit;
  int engine_line;  // the engine's line after the edit, from 6
};

TEST_F(InputView, EditsAboveTheEnginesInputLineShiftIt) {
  const auto key = [](Qt::Key k) { return [k](CZeltoWinView& v) { QTest::keyClick(&v, k); }; };
  const CaretCase cases[] = {
      {"line added above", 2, key(Qt::Key_Return), 7},
      {"line added below", 8, key(Qt::Key_Return), 6},
      {"line joined above", 3, key(Qt::Key_Backspace), 5},
      {"line joined below", 9, key(Qt::Key_Backspace), 6},
      {"character typed above", 2, key(Qt::Key_X), 6},
      {"two lines pasted above",
       2,
       [](CZeltoWinView& v) {
         QApplication::clipboard()->setText("a\nb\n");
         v.OnEditPaste();
         v.place_caret();
       },
       8},
      {"two lines pasted below",
       7,
       [](CZeltoWinView& v) {
         QApplication::clipboard()->setText("a\nb\n");
         v.OnEditPaste();
         v.place_caret();
       },
       6},
      {"lines the program appends",
       2,
       [](CZeltoWinView& v) {
         v.GetDocument()->append_text("more\nand more\n");
         v.OnUpdate();
         QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.cursorRect().center());
       },
       6},
  };
  for (const CaretCase& c : cases) {
    SCOPED_TRACE(c.name);
    app.get_input_document()->set_text(numbered_lines(10));
    view->OnUpdate();
    select(*view, {line_start(*view, c.line), line_start(*view, c.line)});
    view->place_caret();
    engine_input().line_number(6);
    c.edit(*view);
    EXPECT_EQ(engine_input().line_number(), c.engine_line);
    EXPECT_EQ(app.get_input_document()->get_text(), text_of(*view));
  }
}

TEST_F(InputView, TheEngineReadsTheEditedText) {
  select(*view, {0, 4});
  QTest::keyClicks(view.get(), "LINE");
  // A run rewinds the stream, which reads the document again from its start.
  engine_input().clear();
  engine_input().seekg(0);
  std::string read;
  std::getline(engine_input(), read);
  EXPECT_EQ(read, "LINE 1");
}

TEST_F(InputView, TheLastViewOfADocumentReleasesItsStream) {
  CZeltoWinDoc& output = *app.get_output_document();
  ASSERT_EQ(app.output_stream_document(), &output);
  auto one = std::make_unique<CZeltoWinView>(&output);
  auto two = std::make_unique<CZeltoWinView>(&output);
  one.reset();
  EXPECT_EQ(app.output_stream_document(), &output) << "another view still shows the document";
  two.reset();
  EXPECT_EQ(app.output_stream_document(), nullptr);
  EXPECT_EQ(app.out_state, MV_STREAM_STANDARD);
  EXPECT_EQ(app.out_name, "stdout");
  // The input stays with its document while its view is there.
  EXPECT_EQ(app.input_stream_document(), app.get_input_document());
  view.reset();
  EXPECT_EQ(app.inp_state, MV_STREAM_STANDARD);
  EXPECT_EQ(app.inp_name, "stdin");
}

TEST(EngineTextView, AViewOutlivingItsDocumentIsLeftEmptyHanded) {
  auto document = std::make_unique<CZeltoWinDoc>();
  document->set_text("text\n");
  CZeltoWinView view(document.get());
  view.OnInitialUpdate();
  document.reset();
  EXPECT_EQ(view.GetDocument(), nullptr);
  EXPECT_TRUE(view.isReadOnly());
  view.OnUpdate();
  QTest::keyClick(&view, Qt::Key_A);
  EXPECT_EQ(text_of(view), "text\n");
}

}  // namespace
