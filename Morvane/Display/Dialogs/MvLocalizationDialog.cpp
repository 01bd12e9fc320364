/*
 * Lets the user pick a country code annex in a modal dialog, then brings that annex's standard and
 * catalogues into the document. The dialog rebuilds its list and selects the document's annex
 * again when its activation changes, and OK writes the picked entry to document.country.
 * mv_choose_code_annex() reads that field afterwards, so the dialog has to finish before the
 * standard and the catalogues are loaded.
 */
#include "Dialogs/MvLocalizationDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPushButton>

#include "App/LocalizedStrings.h"
#include "Platform/MessageBox.h"
#include "Project/MvBuildingStandard.h"
#include "Project/MvDorsellDoc.h"
#include "Widgets/MvFormView.h"

Mv_Localization_Dialog::Mv_Localization_Dialog(CDorsellDoc& document_, QWidget* parent)
    : QDialog(parent), document(document_) {
  setObjectName("mv_code_annex_dialog");
  setModal(true);
  annexes = new QComboBox(this);
  annexes->setObjectName("mv_code_annex_box");
  annexes->setEditable(true);
  // Typed text must not become a list entry on Enter, because OnOK() accepts what the list holds.
  annexes->setInsertPolicy(QComboBox::NoInsert);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  mv_place_in_dialog_units(annexes, 7, 7, 207, 14);
  mv_place_in_dialog_units(ok, 110, 32, 50, 14);
  mv_place_in_dialog_units(cancel, 164, 32, 50, 14);
  // The 221 x 53 dialog units become 331 x 86 pixels; the casts drop the fractions.
  setFixedSize(static_cast<int>(221 * 1.5), static_cast<int>(53 * 1.625));
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  OnActivate();
}

bool Mv_Localization_Dialog::event(QEvent* e) {
  const bool handled = QDialog::event(e);
  // The box's own drop-down list is no change of the dialog's activation.
  if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) &&
      QApplication::activePopupWidget() == nullptr)
    OnActivate();
  return handled;
}

void Mv_Localization_Dialog::OnActivate() {
  setWindowTitle(QString::fromStdString(load_localized_string(30761)));
  annexes->clear();
  QStringList names;
  for (const CString& name : read_code_annex_names(document))
    if (name != "description") names << QString::fromUtf8(name.GetString());
  names.sort(Qt::CaseInsensitive);
  annexes->addItems(names);
  // The first entry, in sorted order, that begins with the document's annex.
  const QString annex = QString::fromUtf8(document.country.GetString());
  int found = -1;
  for (int i = 0; i < annexes->count() && found < 0; ++i)
    if (annexes->itemText(i).startsWith(annex, Qt::CaseInsensitive)) found = i;
  annexes->setCurrentIndex(found);
  if (found < 0) annexes->setEditText(QString());
}

void Mv_Localization_Dialog::OnOK() {
  // The match covers the whole text but ignores case: a typed "de" finds an entry "DE", and the
  // list's spelling is what gets stored.
  const int entry = annexes->findText(annexes->currentText(), Qt::MatchFixedString);
  if (entry < 0 || annexes->currentText().isEmpty()) {
    QApplication::beep();
    return;
  }
  document.country = annexes->itemText(entry).toUtf8().constData();
  // The base class is named because this class's accept() calls OnOK() and would recurse without
  // end.
  QDialog::accept();
}

bool mv_choose_code_annex(CDorsellDoc& document, QWidget* parent) {
  Mv_Localization_Dialog dialog(document, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  Mv_Building_Standard standard;
  // Reading into a local object leaves document.building_standard untouched when the load fails.
  if (standard.load_from_csv(document.installation_folder, document.country, 1) == 0) {
    document.show_message_box("Error: Cannot open building standard file.\nUnmatched number of strings.",
                              zk::platform::mb_ok | zk::platform::mb_iconerror);
    return false;
  }
  document.building_standard = standard;
  // Emptied before the load so that no brick or mortar of the previous annex stays in the
  // catalogue.
  document.product_database.bricks.clear();
  document.product_database.mortars.clear();
  document.load_catalogues(document.installation_folder, document.country);
  return true;
}
