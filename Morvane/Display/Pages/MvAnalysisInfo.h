// The project's general information that heads the protocol (date, description,
// customer, designer, company): the dialog that edits a copy of it, and the Analysis
// information page that shows it as one text with an Edit button.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "Widgets/MvFormView.h"

class Mv_AnalysisGeneralInfo;
class QDateTimeEdit;
class QPlainTextEdit;

class Mv_AnalysisInfo_Dialog : public QDialog {
 public:
  explicit Mv_AnalysisInfo_Dialog(QWidget* parent = nullptr);

  // The working copy; only the opener writes it back, after OK.
  std::string description, customer, designer, company;
  int64_t date = 0;  // seconds since 1970

  // Copies the document's values in, and after OK back.
  void take_from(const Mv_AnalysisGeneralInfo& info);
  void give_to(Mv_AnalysisGeneralInfo& info) const;

  // The edits and the date picker from the copy, the labels in the interface language.
  void OnInitDialog();
  // The four texts into the copy.
  void DoDataExchange();
  // The picker's new day, with the time of day it was given.
  void on_date_changed();

  QPlainTextEdit* edit(int index) const { return edits[index]; }
  QDateTimeEdit* date_picker() const { return picker; }

 protected:
  void showEvent(QShowEvent* event) override;
  void accept() override;

 private:
  QPlainTextEdit* edits[4] = {};    // 1150, 1154, 1156, 1158
  QWidget* labels[5] = {};          // 1147, 1149, 1153, 1155, 1157
  QDateTimeEdit* picker = nullptr;  // 1264
  bool initialised = false;
};

// The information text of the page: the project date as "19. 12. 2024" and the texts,
// in the interface language's format 30032.
std::string mv_analysis_information_text(const Mv_AnalysisGeneralInfo& info);

class Mv_AnalysisInfo_FormView : public Mv_FormView {
 public:
  explicit Mv_AnalysisInfo_FormView(CDorsellDoc* document, QWidget* parent = nullptr);

  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  void update_texts() override;
  // Every document update: the text again.
  void OnUpdate();
  // The Edit button: the dialog over the project's information; the text is rebuilt
  // whatever the answer.
  void OnEdit();

  // The dialog's run; replaceable by a test. The dialog's result (QDialog::Accepted).
  std::function<int(Mv_AnalysisInfo_Dialog& dialog)> run_dialog;

 protected:
  void showEvent(QShowEvent* event) override;
};
