/*
 * Shows the project's general information as one read-only text and lets the user edit it in a
 * modal dialog. The page's OnEdit fills a dialog from the document through take_from, runs it, and
 * writes back with give_to after OK. The dialog works on plain strings and a time in seconds: its
 * edits are read when it is accepted, while the date follows the picker at once. Line ends are
 * converted on the way in and out, so the edits see LF and the document keeps CR LF.
 */
#include "Pages/MvAnalysisInfo.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <ctime>

#include "App/LocalizedStrings.h"
#include "Pages/MvSeismicFormView.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvDorsellDoc.h"

namespace {

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string s(const QString& text) { return text.toUtf8().toStdString(); }
// Takes the stored length along, so the copy does not depend on a search for the terminating zero.
std::string text_of(const CString& c) { return std::string(c.GetString(), static_cast<std::size_t>(c.GetLength())); }
// The edits show line feeds; the project keeps the texts with CR LF.
QString shown(const std::string& text) { return q(text).replace("\r\n", "\n"); }
// Expects LF-only text, as toPlainText returns it: "a\nb" becomes "a\r\nb". A text that already
// had CR LF would end up with a doubled CR.
std::string kept(const QString& text) { return s(QString(text).replace("\n", "\r\n")); }

}  // namespace

// ---- the dialog ----

Mv_AnalysisInfo_Dialog::Mv_AnalysisInfo_Dialog(QWidget* parent) : QDialog(parent) {
  setObjectName("mv_analysis_info_dialog");
  setModal(true);
  struct Row {
    int label_y, edit_y;
  };
  // Rows are 35 units apart and an edit is 32 high, which leaves 3 units between edits. Each label
  // sits 2 units below the top of its edit.
  constexpr Row rows[4] = {{29, 27}, {64, 62}, {99, 97}, {134, 132}};
  labels[0] = new QLabel(this);
  mv_place_in_dialog_units(labels[0], 10, 14, 46, 12);
  picker = new QDateTimeEdit(this);
  picker->setObjectName("mv_analysis_info_date");
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
  mv_place_in_dialog_units(picker, 56, 11, 77, 12);
  for (int i = 0; i < 4; ++i) {
    labels[i + 1] = new QLabel(this);
    mv_place_in_dialog_units(labels[i + 1], 10, rows[i].label_y, 46, 12);
    edits[i] = new QPlainTextEdit(this);
    edits[i]->setTabChangesFocus(true);
    mv_place_in_dialog_units(edits[i], 56, rows[i].edit_y, 136, 32);
  }
  edits[0]->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  mv_place_in_dialog_units(ok, 87, 166, 50, 14);
  mv_place_in_dialog_units(cancel, 142, 166, 50, 14);
  // The fixed size is 198 by 187 dialog units in pixels: 198 * 1.5 = 297, and 187 * 1.625 =
  // 303.875, cut to 303.
  setFixedSize(static_cast<int>(198 * 1.5), static_cast<int>(187 * 1.625));
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  // This signal also fires when code sets the picker, so on_date_changed checks the initialised
  // flag before it writes the date.
  connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { on_date_changed(); });
}

void Mv_AnalysisInfo_Dialog::take_from(const Mv_AnalysisGeneralInfo& info) {
  description = text_of(info.description);
  customer = text_of(info.customer);
  designer = text_of(info.designer);
  company = text_of(info.company);
  date = info.date;
}

void Mv_AnalysisInfo_Dialog::give_to(Mv_AnalysisGeneralInfo& info) const {
  info.description = description.c_str();
  info.customer = customer.c_str();
  info.designer = designer.c_str();
  info.company = company.c_str();
  info.date = date;
}

void Mv_AnalysisInfo_Dialog::showEvent(QShowEvent* event) {
  // The edits are filled at the first show only; showing the dialog again must not overwrite what
  // has been typed.
  if (!initialised) OnInitDialog();
  QDialog::showEvent(event);
}

void Mv_AnalysisInfo_Dialog::OnInitDialog() {
  initialised = true;
  // The order description, customer, designer, company is that of the edits, and DoDataExchange
  // repeats it. Change both together, or texts land in the wrong field.
  const std::string* texts[4] = {&description, &customer, &designer, &company};
  for (int i = 0; i < 4; ++i) edits[i]->setPlainText(shown(*texts[i]));
  setWindowTitle(q(load_localized_string(30002)));
  // Labels run date, description, customer, designer, company. The ids are deliberately not in
  // ascending order, so don't sort them.
  const unsigned label_ids[5] = {30186, 30187, 30189, 30188, 30190};
  for (int i = 0; i < 5; ++i) static_cast<QLabel*>(labels[i])->setText(q(load_localized_string(label_ids[i])));
  const int64_t given = date;
  // With the flag down, the signal from setDateTime leaves the date alone. The flag goes up again
  // afterwards so that the user's choices count.
  initialised = false;
  picker->setDateTime(QDateTime::fromSecsSinceEpoch(given));
  initialised = true;
  date = given;
  edits[0]->setFocus();
}

// Joins the picked day with the old local time of day: 19 December 14:30 with the 20th picked
// gives 20 December 14:30.
void Mv_AnalysisInfo_Dialog::on_date_changed() {
  // The picker shows the day only; the time of day stays the one it was given.
  if (initialised) date = QDateTime(picker->date(), QDateTime::fromSecsSinceEpoch(date).time()).toSecsSinceEpoch();
}

// The date is not read here, since on_date_changed keeps it current.
void Mv_AnalysisInfo_Dialog::DoDataExchange() {
  std::string* texts[4] = {&description, &customer, &designer, &company};
  for (int i = 0; i < 4; ++i) *texts[i] = kept(edits[i]->toPlainText());
}

// Cancel skips this, so the copy keeps the texts it was given. A date picked before Cancel does
// stay in the copy, but the page then drops the whole dialog.
void Mv_AnalysisInfo_Dialog::accept() {
  DoDataExchange();
  QDialog::accept();
}

// ---- the page ----

std::string mv_analysis_information_text(const Mv_AnalysisGeneralInfo& info) {
  char day[32] = "";
  const std::time_t t = static_cast<std::time_t>(info.date);
  std::tm local{};
  // If the time cannot be converted, day stays empty and the text is built without a date.
  if (localtime_r(&t, &local) != nullptr) std::strftime(day, sizeof day, "%d. %m. %Y", &local);
  return load_localized_format(
      30032, {day, text_of(info.description), text_of(info.customer), text_of(info.designer), text_of(info.company)});
}

Mv_AnalysisInfo_FormView::Mv_AnalysisInfo_FormView(CDorsellDoc* document, QWidget* parent)
    : Mv_FormView(311, document, parent) {
  setObjectName("mv_analysis_info_page");
  auto* text = add_control(1005, new QPlainTextEdit);
  text->setObjectName("mv_analysis_info_text");
  text->setReadOnly(true);
  auto* edit = add_control(1004, new QPushButton);
  edit->setObjectName("mv_analysis_info_edit");
  mv_place_in_dialog_units(text, 11, 11, 58, 33);
  mv_place_in_dialog_units(edit, 52, 5, 53, 22);
  connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
  run_dialog = [](Mv_AnalysisInfo_Dialog& dialog) { return dialog.exec(); };
}

void Mv_AnalysisInfo_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  update_texts();
}

void Mv_AnalysisInfo_FormView::OnSize(int type, int cx, int cy) {
  Mv_FormView::OnSize(type, cx, cy);
  QWidget* text = GetDlgItem(1005);
  QWidget* edit = GetDlgItem(1004);
  if (text == nullptr || edit == nullptr) return;
  // For a page 800 wide the text spans 7 to 666 and the button 673 to 793, which leaves 7 pixels
  // between them and at the right edge.
  text->setGeometry(7, 7, cx - 141, cy - 7);
  edit->setGeometry(cx - 127, 7, 120, 25);
  text->show();
  edit->show();
}

void Mv_AnalysisInfo_FormView::update_texts() {
  OnUpdate();
  set_control_text(1004, load_text(30027));
}

void Mv_AnalysisInfo_FormView::OnUpdate() {
  if (auto* text = item<QPlainTextEdit>(1005); text != nullptr && document != nullptr)
    text->setPlainText(shown(mv_analysis_information_text(document->general_info)));
}

void Mv_AnalysisInfo_FormView::OnEdit() {
  if (document == nullptr) return;
  Mv_AnalysisInfo_Dialog dialog(this);
  // Must come before the run, because the dialog fills its edits from these values when it is
  // first shown.
  dialog.take_from(document->general_info);
  // The edit neither marks the project modified nor updates the other views.
  if (run_dialog(dialog) == QDialog::Accepted) dialog.give_to(document->general_info);
  OnUpdate();
}

void Mv_AnalysisInfo_FormView::showEvent(QShowEvent* event) {
  Mv_FormView::showEvent(event);
  // Picks up changes made to the information while the page was hidden.
  OnUpdate();
}
