// The code annex dialog of File New: which country code annex (a column of the
// installation's building-standard table, and the folder of its catalogues) the new
// project uses. OK stores the chosen name as the open document's annex.
#pragma once

#include <QDialog>

class CDorsellDoc;
class QComboBox;

class Mv_Localization_Dialog : public QDialog {
 public:
  explicit Mv_Localization_Dialog(CDorsellDoc& document, QWidget* parent = nullptr);

  // At every change of the activation: the title, the list of annexes and the entry of
  // the document's annex.
  void OnActivate();
  // Stores the chosen entry; a text that is no entry of the list is refused and the
  // dialog stays open.
  void OnOK();
  QComboBox* annex_box() const { return annexes; }

 protected:
  bool event(QEvent* event) override;
  void accept() override { OnOK(); }

 private:
  CDorsellDoc& document;
  QComboBox* annexes;  // 1630
};

// File New's annex step: the dialog, then the chosen annex's building standard into a
// temporary one and, when it loads, into the document with the annex's catalogues.
// false when no new project is to be made (Cancel, or the annex does not load).
bool mv_choose_code_annex(CDorsellDoc& document, QWidget* parent);
