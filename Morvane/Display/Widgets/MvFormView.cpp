/*
 * Binds the edits and check boxes of a page to the project's values, and swaps two tab pages over
 * a framed area. A keystroke in a numeric edit is normalised first; then the document's change
 * guard decides whether the whole page is stored or loaded back over what was typed. Both
 * directions run through one DoDataExchange: the exchange object's save flag picks the direction,
 * and its failed flag turns the calls after a refusal into no-ops. Controls have to be recorded
 * under their ids beforehand, because an id without a matching control is skipped silently. The
 * tab control moves its pages on tab changes and resizes only once pages_created is non-zero.
 */
#include "Widgets/MvFormView.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionTabWidgetFrame>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "App/LocalizedStrings.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTextFormat.h"

namespace {

// Gives six significant digits without trailing zeros: 2.50 becomes "2.5" and 1000000 becomes
// "1e+06".
std::string number_text(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

// The whole text as a number, with a decimal comma or point; false for anything else.
bool mv_read_whole_number(const std::string& typed, double& value) {
  CString adapted(typed.c_str());
  adapt_decimal_separator(adapted);
  const std::string text = adapted.GetString();
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  // Blank input leaves value untouched, but a refusal further down has already overwritten it, so
  // the callers pass a local and copy it on success.
  if (*begin == '\0') return false;
  char* end = nullptr;
  // strtod sets errno for a result out of range, such as 1e999, but does not clear it on success,
  // so an older error would make a good number fail the test below.
  errno = 0;
  value = std::strtod(begin, &end);
  while (end != nullptr && *end == ' ') ++end;
  // The end test refuses "12x", where strtod stops at the x; isfinite refuses the words strtod
  // accepts, such as "inf" and "nan".
  return errno == 0 && end != nullptr && *end == '\0' && std::isfinite(value);
}

std::string mv_range_message(bool integer, double minimum, double maximum) {
  return std::string(integer ? "Please enter an integer between " : "Please enter a number between ") +
         number_text(minimum) + " and " + number_text(maximum) + ".";
}

// ---- data exchange ----

void Mv_DataExchange::text(int id, double& value, double minimum, double maximum) {
  if (failed) return;
  auto* edit = page.item<QLineEdit>(id);
  if (edit == nullptr) return;
  if (!save) {
    char t[64];
    // Fifteen digits show a stored 0.1 as 0.1; seventeen would show 0.10000000000000001.
    std::snprintf(t, sizeof t, "%.15g", value);
    edit->setText(QString::fromUtf8(t));
    return;
  }
  double v = 0.0;
  if (!mv_read_whole_number(edit->text().toStdString(), v)) {
    refuse(edit, "Please enter a number.");
    return;
  }
  if (v < minimum || v > maximum) {
    refuse(edit, mv_range_message(false, minimum, maximum));
    return;
  }
  value = v;
}

void Mv_DataExchange::text(int id, int32_t& value, int32_t minimum, int32_t maximum) {
  if (failed) return;
  auto* edit = page.item<QLineEdit>(id);
  if (edit == nullptr) return;
  if (!save) {
    edit->setText(QString::number(value));
    return;
  }
  // The text is read as a double so that "3.0" passes as 3 while "2.5" is refused by the
  // comparison with its floor.
  double v = 0.0;
  if (!mv_read_whole_number(edit->text().toStdString(), v) || v != std::floor(v)) {
    refuse(edit, "Please enter an integer.");
    return;
  }
  // The range is tested on the double, before the cast: 3000000000 does not fit an int32_t and has
  // to be refused while it is still a double.
  if (v < minimum || v > maximum) {
    refuse(edit, mv_range_message(true, minimum, maximum));
    return;
  }
  value = static_cast<int32_t>(v);
}

// The focus is set after the message box has closed, so that the user lands in the field to
// correct. Setting failed makes the remaining fields of this exchange keep their values.
void Mv_DataExchange::refuse(QWidget* control, const std::string& message) {
  page.message_box(message, MV_MB_EXCLAMATION);
  control->setFocus();
  failed = true;
}

// Any non-zero value loads as checked, and a store writes back just 0 or 1, so a field holding 2
// becomes 1.
void Mv_DataExchange::check(int id, int32_t& value) {
  if (failed) return;
  auto* box = page.item<QAbstractButton>(id);
  if (box == nullptr) return;
  if (save)
    value = box->isChecked() ? 1 : 0;
  else
    box->setChecked(value != 0);
}

// ---- form view ----

Mv_FormView::Mv_FormView(int template_id, CDorsellDoc* document_, QWidget* parent)
    : QWidget(parent), document(document_), template_(template_id) {}

Mv_FormView::~Mv_FormView() = default;

QWidget* Mv_FormView::GetDlgItem(int id) const {
  auto it = controls.find(id);
  return it != controls.end() ? it->second : nullptr;
}

QLineEdit* Mv_FormView::add_number_edit(int id) {
  auto* edit = add_control(id, new QLineEdit);
  number_edits[edit] = id;
  edit->installEventFilter(this);
  // textEdited is raised by the user's typing and not by setText, so loading the page does not
  // start a store.
  connect(edit, &QLineEdit::textEdited, this, [this, id](const QString&) { on_edit_update(id); });
  return edit;
}

std::string Mv_FormView::load_text(int id) const { return load_localized_string(static_cast<unsigned>(id)); }

// Picks the setter by the control's actual type. With an unknown id w is null, every cast gives
// null and nothing happens.
void Mv_FormView::set_control_text(int id, const std::string& text) {
  QWidget* w = GetDlgItem(id);
  const QString t = QString::fromUtf8(text.c_str());
  if (auto* b = dynamic_cast<QAbstractButton*>(w))
    b->setText(t);
  else if (auto* e = dynamic_cast<QLineEdit*>(w))
    e->setText(t);
  else if (auto* l = dynamic_cast<QLabel*>(w))
    l->setText(t);
  else if (auto* g = dynamic_cast<QGroupBox*>(w))
    g->setTitle(t);
  else if (w != nullptr)
    w->setWindowTitle(t);
}

int Mv_FormView::message_box(const std::string& text, int style) {
  // A page without a document shows nothing and answers yes, so questions count as agreed.
  if (document == nullptr) return MV_IDYES;
  return document->show_message_box(text.c_str(), style);
}

// The controls show the project's values.
void Mv_FormView::OnInitialUpdate() { UpdateData(false); }

void Mv_FormView::OnSize(int type, int cx, int cy) { (void)type, (void)cx, (void)cy; }

void Mv_FormView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  OnSize(0, event->size().width(), event->size().height());
}

// Returns false after a refusal, but the fields exchanged before the refused one have already been
// stored.
bool Mv_FormView::UpdateData(bool save) {
  Mv_DataExchange dx(*this, save);
  DoDataExchange(dx);
  return !dx.failed;
}

void Mv_FormView::on_edit_update(int id) {
  auto* edit = item<QLineEdit>(id);
  if (edit == nullptr) return;
  const std::string typed = edit->text().toStdString();
  // Without a selection start and end are both the cursor position. They go through the
  // normalisation with the text and afterwards put the cursor or selection back.
  int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  int end = edit->hasSelectedText() ? start + static_cast<int>(edit->selectedText().size()) : start;
  CString out;
  normalize_number_text(CString(typed.c_str()), out, start, end);
  // The depth limit ends the recursion even if the text never settles: the calls at depth 0 and 1
  // may rewrite it, and the call at depth 2 goes on with the text as it stands.
  if (typed != out.GetString() && update_depth < 2) {
    edit->setText(QString::fromUtf8(out.GetString()));
    if (start == end)
      edit->setCursorPosition(start);
    else
      edit->setSelection(start, end - start);
    // Setting the text raises the update again, which finds the text normalised.
    ++update_depth;
    // The inner call does the storing, and this one returns right after it, so one keystroke is
    // stored once.
    on_edit_update(id);
    --update_depth;
    return;
  }
  // A lone "-" waits for the digits.
  if (typed == "-") return;
  store_typed_value(id);
}

// The id is not needed because the page is exchanged as a whole. If the guard says no,
// UpdateData(false) replaces the typed text with the project's value.
void Mv_FormView::store_typed_value(int id) {
  (void)id;
  const bool allowed = document == nullptr || document->confirm_input_change(edit_scope);
  UpdateData(allowed);
}

// A lone "-" was never stored, so leaving the field brings the project's value back. The reload
// covers the other controls of the page too.
void Mv_FormView::on_edit_kill_focus(int id) {
  auto* edit = item<QLineEdit>(id);
  if (edit != nullptr && edit->text() == "-") UpdateData(false);
}

void Mv_FormView::on_edit_set_focus(int id) {
  auto* edit = item<QLineEdit>(id);
  if (edit == nullptr) return;
  const std::string typed = edit->text().toStdString();
  // The positions are needed only as arguments here; the cursor is not restored afterwards.
  int start = 0, end = 0;
  CString out;
  normalize_number_text(CString(typed.c_str()), out, start, end);
  if (typed != out.GetString()) edit->setText(QString::fromUtf8(out.GetString()));
}

// Only watches the focus changes; the event still goes on to the edit, which needs it for its
// cursor.
bool Mv_FormView::eventFilter(QObject* watched, QEvent* event) {
  auto it = number_edits.find(watched);
  if (it != number_edits.end()) {
    if (event->type() == QEvent::FocusIn) on_edit_set_focus(it->second);
    if (event->type() == QEvent::FocusOut) on_edit_kill_focus(it->second);
  }
  return QWidget::eventFilter(watched, event);
}

// ---- tab pages ----

bool Mv_TabPage_FormView::create_page_window(QWidget* parent) {
  if (parent == nullptr) return false;
  // setParent hides the widget, so show has to come after it.
  setParent(parent);
  setGeometry(parent->rect());
  show();
  return true;
}

void Mv_TabPage_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  update_texts();
}

// ---- page tab control ----

Mv_PageTabCtrl::Mv_PageTabCtrl(int template0, int template1, QWidget* parent) : QWidget(parent), bar(new QTabBar(this)) {
  template_ids[0] = template0;
  template_ids[1] = template1;
  bar->setDrawBase(false);
  connect(bar, &QTabBar::currentChanged, this, [this](int) {
    // Inserting the first tab already raises currentChanged, at a time when there are no pages to
    // show.
    if (pages_created != 0) select_page();
  });
}

// The pages are windows of the host page and go with the control.
Mv_PageTabCtrl::~Mv_PageTabCtrl() {
  if (pages_created == 0) return;
  for (Mv_TabPage_FormView*& p : pages) {
    delete p;
    p = nullptr;
  }
}

void Mv_PageTabCtrl::InsertItem(int index, const std::string& text) {
  bar->insertTab(index, QString::fromUtf8(text.c_str()));
  bar->adjustSize();
}

std::string Mv_PageTabCtrl::GetItemText(int index) const { return bar->tabText(index).toStdString(); }

void Mv_PageTabCtrl::SetItemText(int index, const std::string& text) {
  bar->setTabText(index, QString::fromUtf8(text.c_str()));
  // A longer text (another language, the texts after the first ones) gets its room.
  bar->adjustSize();
}

int Mv_PageTabCtrl::GetItemCount() const { return bar->count(); }
int Mv_PageTabCtrl::GetCurSel() const { return bar->currentIndex(); }
void Mv_PageTabCtrl::SetCurSel(int index) { bar->setCurrentIndex(index); }

// A control without a selection shows its first page.
int Mv_PageTabCtrl::selected_page() const {
  const int s = GetCurSel();
  return s < 0 ? 0 : s;
}

// The pages are siblings of this control, so the result is shifted by pos() into the host's
// coordinates. A 400 x 300 control at (10, 50) with a strip 24 high gives (2, 26, 396, 272) inside
// itself and (12, 76, 396, 272) in the host.
QRect Mv_PageTabCtrl::display_rect() const {
  const int top = bar->sizeHint().height();
  QRect r(0, top, width(), std::max(0, height() - top));
  r.adjust(2, 2, -2, -2);
  return r.translated(pos());
}

void Mv_PageTabCtrl::select_page() {
  const int sel = selected_page();
  if (sel < 0 || sel > 1) return;
  const QRect r = display_rect();
  // Both pages are placed, the hidden one too, so that it is in position when its turn comes.
  for (Mv_TabPage_FormView* p : pages)
    if (p != nullptr) {
      p->setGeometry(r);
      p->hide();
    }
  if (Mv_TabPage_FormView* p = pages[sel]) {
    // The page and this control overlap as siblings, so the page has to be raised to lie above the
    // control's frame.
    p->raise();
    p->show();
  }
  setFocus();
}

void Mv_PageTabCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The strip is never made narrower than its tabs need; in a narrower control its right end is
  // cut off.
  bar->setGeometry(0, 0, std::max(width(), bar->sizeHint().width()), bar->sizeHint().height());
  if (pages_created == 0) return;
  const int sel = selected_page();
  const QRect r = display_rect();
  for (Mv_TabPage_FormView* p : pages)
    if (p != nullptr) {
      p->setGeometry(r);
      p->hide();
    }
  if (sel >= 0 && sel <= 1 && pages[sel] != nullptr) {
    pages[sel]->show();
    pages[sel]->raise();
  }
}

void Mv_PageTabCtrl::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  // Undoes the shift and the 2 pixel inset of display_rect, so the frame surrounds the page and is
  // not covered by it.
  frame.rect = display_rect().translated(-pos()).adjusted(-2, -2, 2, 2);
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

// A box of 50 x 14 units at (10, 8) becomes 75 x 23 pixels at (15, 13). Position and size are
// rounded separately, so boxes that touch in units can overlap by a pixel: x 1 with width 1 ends
// at 4, while x 2 starts at 3.
void mv_place_in_dialog_units(QWidget* control, int x, int y, int width, int height) {
  if (control == nullptr) return;
  // "MS Shell Dlg" 8 pt: a dialog unit is 1.5 pixels across and 1.625 pixels down.
  control->setGeometry(static_cast<int>(std::lround(x * 1.5)), static_cast<int>(std::lround(y * 1.625)),
                       static_cast<int>(std::lround(width * 1.5)), static_cast<int>(std::lround(height * 1.625)));
}
