/*
 * Builds the two tabs on which a project's seismic input is chosen and edited, and the host page
 * that holds them in a tab control. Both tabs work directly on the seismic parameters of the
 * shared document. A choice in a list runs through a handler that asks the document to confirm the
 * change, stores the value, has dependent values updated and marks the project as modified. Code
 * that fills or resets a list blocks its signals, since the handler would otherwise store what is
 * merely being displayed. A tab that is selected reloads its boxes, so values changed on the other
 * tab show up there.
 */
#include "Pages/MvSeismicFormView.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Project/MvDorsellDoc.h"

namespace {

// Pairs a control with the localized string it shows; the suffix is appended after the string is
// loaded. The pairs hold for one tab each: 1026 and 1032 occur in both tables with different
// strings.
struct Label {
  int id, string_id;
  const char* suffix;
};
const Label kStandardLabels[] = {{1021, 30038, ""}, {1025, 30041, ""}, {1032, 30044, ""},
                                 {1024, 30050, ""}, {1026, 30808, ""}, {1383, 30015, ""}};
const Label kAdvancedLabels[] = {{1026, 30053, ""}, {1031, 30442, ""}, {1027, 30056, ""}, {1028, 30059, ""},
                                 {1029, 30062, ""}, {1030, 30065, ""}, {1032, 30856, ":"}, {1033, 30887, ":"},
                                 {1019, 30071, ""}, {1386, 30015, ""}};

// A key that the standard lacks reads as 0. The callers take the value as a sum of offered
// choices, so 0 leaves the list concerned empty and disabled.
double standard_value(const CDorsellDoc& document, const char* key) {
  const double* v = document.building_standard.find_value(key);
  return v != nullptr ? *v : 0.0;
}

// The 16 x 16 map symbol of the map buttons.
QIcon map_symbol() {
  // The symbol is painted in code, so the buttons need no picture file of their own.
  QPixmap picture(16, 16);
  picture.fill(QColor(235, 245, 255));
  QPainter painter(&picture);
  painter.setPen(QColor(40, 90, 160));
  painter.drawRect(1, 2, 13, 11);
  painter.setBrush(QColor(90, 170, 90));
  painter.drawEllipse(4, 5, 7, 5);
  return QIcon(picture);
}

// Tries the file by opening it for reading; the temporary stream closes it again at once. An
// exception counts as a file that does not open, so the map button is hidden and the error does
// not reach the page.
bool file_opens(const std::string& path) {
  try {
    return std::ifstream(path, std::ios::binary).good();
  } catch (...) {
    return false;
  }
}

// The handler keeps the file pointer itself and not a copy of the text, so the name must outlive
// the page, as the string literals passed here do. The page is the context object of the
// connection, which ends with it and so keeps the captured reference valid. The path is put
// together at the click and thus follows the building standard of that moment.
QPushButton* add_map_button(Mv_FormView& page, int id, const char* file) {
  auto* button = page.add_control(id, new QPushButton);
  button->setIcon(map_symbol());
  QObject::connect(button, &QPushButton::clicked, &page, [&page, file] {
    if (page.GetDocument() == nullptr) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(mv_country_file(*page.GetDocument(), file))));
  });
  return button;
}

// Hides the button when there is no document or the standard's folder holds no such map. The tabs
// call this from update_texts, so the answer is as fresh as the last update of the texts.
void show_map_button(Mv_FormView& page, int id, const char* file) {
  if (QWidget* b = page.GetDlgItem(id))
    b->setVisible(page.GetDocument() != nullptr && file_opens(mv_country_file(*page.GetDocument(), file)));
}

// Selects the first entry that begins with the text, looking from the second entry on
// and then from the top, as the list's own search does.
void select_by_prefix(QComboBox* box, const QString& text) {
  const int n = box->count();
  // The lists' handlers also hear index changes made by code. Without the block, putting a refused
  // choice back would run the handler again and ask the same question a second time.
  const QSignalBlocker block(box);
  for (int k = 0; k < n; ++k) {
    // With three entries the order is 1, 2, 0, and with a single one it is 0. When no entry begins
    // with the text, the selection stays as it is.
    const int i = (k + 1) % std::max(n, 1);
    if (box->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
      box->setCurrentIndex(i);
      return;
    }
  }
}

}  // namespace

// Joins the parts with plain slashes: folder "/opt/app", standard "XY" and file "map_ag.png" give
// "/opt/app/Database/Countries/XY/map_ag.png". The file is not checked here; show_map_button does
// that.
std::string mv_country_file(const CDorsellDoc& document, const char* file) {
  return std::string(document.installation_folder.GetString()) + "/Database/Countries/" +
         document.building_standard.name.GetString() + "/" + file;
}

// ---- Standard tab ----

Mv_Seismic_StandardTab_FormView::Mv_Seismic_StandardTab_FormView(CDorsellDoc* document_, QWidget* parent)
    : Mv_TabPage_FormView(317, document_, parent) {
  edit_scope = 0;
  mv_place_in_dialog_units(add_control(1383, new QGroupBox), 4, 1, 462, 76);
  mv_place_in_dialog_units(add_control(1021, new QLabel), 8, 11, 100, 12);
  mv_place_in_dialog_units(add_map_button(*this, MV_CTRL_SEISMIC_ZONE_MAP, "map_zone.png"), 106, 8, 16, 16);
  mv_place_in_dialog_units(add_control(MV_CTRL_SEISMIC_ZONE, new QComboBox), 123, 10, 58, 13);
  mv_place_in_dialog_units(add_control(1025, new QLabel), 8, 28, 100, 12);
  mv_place_in_dialog_units(add_control(MV_CTRL_SEISMIC_SOIL, new QComboBox), 123, 26, 58, 13);
  mv_place_in_dialog_units(add_control(1032, new QLabel), 8, 45, 100, 12);
  mv_place_in_dialog_units(add_control(MV_CTRL_SEISMIC_SPECTRUM, new QComboBox), 123, 43, 58, 13);
  mv_place_in_dialog_units(add_control(1024, new QLabel), 8, 57, 130, 17);
  mv_place_in_dialog_units(add_number_edit(MV_CTRL_SEISMIC_DAMPING), 151, 59, 30, 13);
  mv_place_in_dialog_units(add_control(1026, new QLabel), 198, 8, 195, 19);
  mv_place_in_dialog_units(add_number_edit(MV_CTRL_SEISMIC_AGR), 398, 9, 30, 13);
  mv_place_in_dialog_units(add_map_button(*this, MV_CTRL_SEISMIC_AG_MAP, "map_ag.png"), 430, 8, 16, 16);
  item<QLabel>(1026)->setWordWrap(true);
  zone_box()->setObjectName("mv_seismic_zone");
  soil_box()->setObjectName("mv_seismic_soil");
  spectrum_box()->setObjectName("mv_seismic_spectrum");
  // The handlers are connected while the lists are still empty. From here on, code that changes a
  // list has to block its signals unless the handler is meant to run.
  connect(zone_box(), &QComboBox::currentIndexChanged, this, [this](int) { OnZoneChange(); });
  connect(soil_box(), &QComboBox::currentIndexChanged, this, [this](int) { OnSoilChange(); });
  connect(spectrum_box(), &QComboBox::currentIndexChanged, this, [this](int) { OnSpectrumChange(); });
}

// Moves damping and agr between the document and their boxes, in the direction that the exchange
// object carries. The limits of 1e308 either way are so wide that they do not restrict practical
// input. The three lists are not part of the exchange; their handlers store them.
void Mv_Seismic_StandardTab_FormView::DoDataExchange(Mv_DataExchange& dx) {
  if (document == nullptr) return;
  Mv_SeismicParameters& s = document->seismic_parameters;
  dx.text(MV_CTRL_SEISMIC_DAMPING, s.damping, -1e308, 1e308);
  dx.text(MV_CTRL_SEISMIC_AGR, s.agr, -1e308, 1e308);
}

void Mv_Seismic_StandardTab_FormView::OnInitialUpdate() {
  Mv_TabPage_FormView::OnInitialUpdate();
  if (document == nullptr) return;
  // The lists' handlers store what the lists show. A stored value that the lists show
  // already is left alone: storing it again would re-derive the values that follow from
  // it and take the engineer's own ones, and would ask to discard mesh and results.
  // Nor is a value the lists bring in line with their entries a change of the engineer's:
  // an untouched project stays unmodified.
  const bool was_modified = document->modified;
  const Mv_SeismicParameters& s = document->seismic_parameters;
  // The comparison uses the shown text. With a stored zone of 5, update_texts finds no such entry
  // and selects "0" where that is offered; "0" differs from "5", so the handler runs to store 0.
  // An index of -1 shows nothing that could be stored.
  if (zone_box()->currentIndex() >= 0 && zone_box()->currentText() != QString::number(s.seismic_zone)) OnZoneChange();
  if (soil_box()->currentIndex() >= 0 && soil_box()->currentText().toStdString() != s.soil_class.GetString())
    OnSoilChange();
  if (spectrum_box()->currentIndex() >= 0 && spectrum_box()->currentText() != QString::number(s.spectrum_type))
    OnSpectrumChange();
  // The handlers mark the project as modified, so the flag goes back to its earlier state after
  // the last of them has run.
  document->set_modified(was_modified);
}

void Mv_Seismic_StandardTab_FormView::update_texts() {
  if (document == nullptr) return;
  for (const Label& l : kStandardLabels) set_control_text(l.id, load_text(l.string_id) + l.suffix);
  UpdateData(false);
  const Mv_SeismicParameters& s = document->seismic_parameters;
  // Zones offered: the bits of the standard's sum.
  {
    QComboBox* box = zone_box();
    // The first entry added to an empty combo box becomes the current one and signals a change.
    // Unblocked, refilling the list would store that first zone in place of the engineer's.
    const QSignalBlocker block(box);
    box->clear();
    // Bit z stands for zone z: a sum of 14 is 2 + 4 + 8 and offers the zones 1, 2 and 3. Zone 0
    // needs the bit of value 1.
    const int zones = static_cast<int>(standard_value(*document, "sum_of_seismic_zone"));
    for (int z = 0; z <= 4; ++z)
      if ((zones >> z) & 1) box->addItem(QString::number(z));
    int i = box->findText(QString::number(s.seismic_zone));
    // A stored zone that is not offered shows as zone 0; if that is not offered either, the index
    // is -1 and the list shows no selection. The stored value is left alone here.
    if (i < 0) i = box->findText("0");
    box->setCurrentIndex(i);
    box->setEnabled(box->count() >= 2);
  }
  {
    QComboBox* box = soil_box();
    const QSignalBlocker block(box);
    box->clear();
    // An entry named "-" is an empty place in the standard's list and is not offered.
    for (const CString& name : document->building_standard.soil_types)
      if (name != "-") box->addItem(QString::fromUtf8(name.GetString()));
    int i = box->findText(QString::fromUtf8(s.soil_class.GetString()));
    if (i < 0) i = box->findText(QString::fromUtf8(document->building_standard.soil_types[0].GetString()));
    box->setCurrentIndex(i);
    box->setEnabled(true);
  }
  // The offered types depend on the stored soil category. The call refills the list and thereby
  // loses its selection, so the stored type is selected afterwards.
  fill_spectrum_list();
  {
    QComboBox* box = spectrum_box();
    const QSignalBlocker block(box);
    int i = box->findText(QString::number(s.spectrum_type));
    if (i < 0) i = box->findText("1");
    box->setCurrentIndex(i);
  }
  show_map_button(*this, MV_CTRL_SEISMIC_AG_MAP, "map_ag.png");
  show_map_button(*this, MV_CTRL_SEISMIC_ZONE_MAP, "map_zone.png");
}

// The types offered for the stored soil category (category 1 when none is named so).
void Mv_Seismic_StandardTab_FormView::fill_spectrum_list() {
  const Mv_SeismicParameters& s = document->seismic_parameters;
  int category = 1;
  // The position of the soil class in the standard, counted from 1, picks the key: a class that
  // stands third reads "sum_of_spectrum_type_soil3". The first match wins.
  for (int k = 1; k <= 5; ++k)
    if (document->building_standard.soil_types[k - 1] == s.soil_class) {
      category = k;
      break;
    }
  const std::string key = "sum_of_spectrum_type_soil" + std::to_string(category);
  const int offered = static_cast<int>(standard_value(*document, key.c_str()));
  QComboBox* box = spectrum_box();
  const QSignalBlocker block(box);
  box->clear();
  // 1 offers type 1, 2 offers type 2 and 3 offers both. Any other sum leaves the list empty. The
  // list is enabled just when there are two types to choose from.
  if (offered == 1 || offered == 3) box->addItem("1");
  if (offered == 2 || offered == 3) box->addItem("2");
  box->setEnabled(box->count() == 2);
}

void Mv_Seismic_StandardTab_FormView::select_stored_zone() {
  select_by_prefix(zone_box(), QString::number(document->seismic_parameters.seismic_zone));
}
void Mv_Seismic_StandardTab_FormView::select_stored_soil() {
  select_by_prefix(soil_box(), QString::fromUtf8(document->seismic_parameters.soil_class.GetString()));
}
void Mv_Seismic_StandardTab_FormView::select_stored_spectrum() {
  select_by_prefix(spectrum_box(), QString::number(document->seismic_parameters.spectrum_type));
}

void Mv_Seismic_StandardTab_FormView::OnZoneChange() {
  if (document == nullptr) return;
  // The question comes before anything is stored, so a refusal needs no more than showing the
  // stored zone again.
  if (!document->confirm_input_change(0)) {
    select_stored_zone();
    return;
  }
  if (zone_box()->currentIndex() < 0) return;
  document->seismic_parameters.seismic_zone = zone_box()->currentText().toInt();
  document->analysis_parameters.update_importance_factor();
  document->set_modified();
}

void Mv_Seismic_StandardTab_FormView::OnSoilChange() {
  if (document == nullptr) return;
  if (!document->confirm_input_change(0)) {
    select_stored_soil();
    return;
  }
  if (soil_box()->currentIndex() < 0) return;
  // The class has to be stored before fill_spectrum_list runs, which reads it from the document to
  // find the category.
  document->seismic_parameters.soil_class = soil_box()->currentText().toUtf8().constData();
  document->seismic_parameters.update_spectrum_parameters();
  document->set_modified();
  // Refilling clears the selection, so its position is noted first. Position 1 survives if two
  // types are still offered; with one entry left, position 0 is taken.
  const int remembered = spectrum_box()->currentIndex();
  fill_spectrum_list();
  const QSignalBlocker block(spectrum_box());
  spectrum_box()->setCurrentIndex(remembered >= 0 && remembered < spectrum_box()->count() ? remembered : 0);
}

void Mv_Seismic_StandardTab_FormView::OnSpectrumChange() {
  if (document == nullptr) return;
  if (!document->confirm_input_change(0)) {
    select_stored_spectrum();
    return;
  }
  if (spectrum_box()->currentIndex() < 0) return;
  document->seismic_parameters.spectrum_type = spectrum_box()->currentText().toInt();
  document->seismic_parameters.update_spectrum_parameters();
  document->set_modified();
}

// agr does not invalidate the mesh: only the results are asked about.
void Mv_Seismic_StandardTab_FormView::store_typed_value(int id) {
  // Other boxes, here the damping, go through the common handling of the tab pages.
  if (id != MV_CTRL_SEISMIC_AGR) {
    Mv_TabPage_FormView::store_typed_value(id);
    if (document != nullptr) document->set_modified();
    return;
  }
  if (document->confirm_input_change(1)) {
    // The exchange stores the typed agr first, and the design acceleration is updated after it.
    // When the change is refused, the exchange runs the other way and the box shows the stored
    // value again.
    UpdateData(true);
    document->seismic_parameters.update_design_acceleration();
    document->set_modified();
  } else {
    UpdateData(false);
  }
}

// ---- Advanced tab ----

Mv_Seismic_AdvancedTab_FormView::Mv_Seismic_AdvancedTab_FormView(CDorsellDoc* document_, QWidget* parent)
    : Mv_TabPage_FormView(373, document_, parent) {
  edit_scope = 0;
  mv_place_in_dialog_units(add_control(1019, new QGroupBox), 4, 0, 129, 81);
  mv_place_in_dialog_units(add_control(1386, new QGroupBox), 135, 0, 243, 82);
  // One row places a label and its number box: control ids, then the label's position and size,
  // then the position and width of the box. The box height is 13 in each row.
  struct Field {
    int label, edit;
    int lx, ly, lw, lh, ex, ey, ew;
  };
  const Field fields[] = {
      {1027, MV_CTRL_SEISMIC_S, 8, 12, 82, 16, 90, 14, 39},       {1028, MV_CTRL_SEISMIC_TB, 8, 27, 72, 16, 90, 28, 39},
      {1029, MV_CTRL_SEISMIC_TC, 8, 43, 52, 17, 90, 44, 39},      {1030, MV_CTRL_SEISMIC_TD, 8, 60, 72, 15, 90, 59, 39},
      {1026, MV_CTRL_SEISMIC_AG, 138, 14, 197, 16, 340, 15, 34},  {1033, MV_CTRL_SEISMIC_NY, 138, 31, 198, 13, 340, 29, 34},
      {1031, MV_CTRL_SEISMIC_ADG, 139, 46, 199, 15, 340, 44, 34}, {1032, MV_CTRL_SEISMIC_BETA0, 138, 61, 198, 19, 340, 60, 34},
  };
  for (const Field& f : fields) {
    mv_place_in_dialog_units(add_control(f.label, new QLabel), f.lx, f.ly, f.lw, f.lh);
    mv_place_in_dialog_units(add_number_edit(f.edit), f.ex, f.ey, f.ew, 13);
    item<QLineEdit>(f.edit)->setObjectName(QString("mv_seismic_%1").arg(f.edit));
  }
  mv_place_in_dialog_units(add_map_button(*this, MV_CTRL_SEISMIC_ZONE_MAP, "map_tc.png"), 73, 42, 16, 16);
  // adg is shown only.
  GetDlgItem(1031)->setEnabled(false);
  GetDlgItem(MV_CTRL_SEISMIC_ADG)->setEnabled(false);
}

void Mv_Seismic_AdvancedTab_FormView::DoDataExchange(Mv_DataExchange& dx) {
  if (document == nullptr) return;
  Mv_SeismicParameters& s = document->seismic_parameters;
  // adg takes part although its box is disabled: this is how the box gets the new value after a
  // change of ny.
  const std::pair<int, double*> fields[] = {{MV_CTRL_SEISMIC_S, &s.S},   {MV_CTRL_SEISMIC_TB, &s.TB},
                                            {MV_CTRL_SEISMIC_TC, &s.TC}, {MV_CTRL_SEISMIC_TD, &s.TD},
                                            {MV_CTRL_SEISMIC_AG, &s.ag}, {MV_CTRL_SEISMIC_NY, &s.ny},
                                            {MV_CTRL_SEISMIC_ADG, &s.adg}, {MV_CTRL_SEISMIC_BETA0, &s.beta0}};
  for (const auto& [id, value] : fields) dx.text(id, *value, -1e308, 1e308);
}

void Mv_Seismic_AdvancedTab_FormView::OnInitialUpdate() { Mv_TabPage_FormView::OnInitialUpdate(); }

void Mv_Seismic_AdvancedTab_FormView::update_texts() {
  for (const Label& l : kAdvancedLabels) set_control_text(l.id, load_text(l.string_id) + l.suffix);
  UpdateData(false);
  show_map_button(*this, MV_CTRL_SEISMIC_ZONE_MAP, "map_tc.png");
}

void Mv_Seismic_AdvancedTab_FormView::store_typed_value(int id) {
  if (document == nullptr) return;
  // ny is handled apart from the other boxes because the damage acceleration adg is updated with
  // it.
  if (id != MV_CTRL_SEISMIC_NY) {
    Mv_TabPage_FormView::store_typed_value(id);
    document->set_modified();
    return;
  }
  auto* edit = item<QLineEdit>(id);
  if (!document->confirm_input_change(0)) {
    UpdateData(false);
    return;
  }
  // Text and caret are saved before the exchanges, which rewrite the box. The second exchange is
  // needed to show the new adg, and it reformats ny as well, so a number still being typed is put
  // back afterwards.
  const QString typed = edit->text();
  const int caret = edit->cursorPosition();
  UpdateData(true);
  document->seismic_parameters.update_damage_acceleration();
  document->set_modified();
  UpdateData(false);
  // The exchange's reformatting must not disturb the typing.
  edit->setText(typed);
  edit->setCursorPosition(caret);
}

// ---- tab control and host pages ----

int Mv_ReloadingTabCtrl::selected_page() const {
  // With no tab selected GetCurSel gives a negative index; that and anything above 1 map to page
  // 0, so the result is a valid index into the two pages.
  const int s = GetCurSel();
  return s < 0 || s > 1 ? 0 : s;
}

void Mv_ReloadingTabCtrl::select_page() {
  // The boxes are reloaded before the page is shown: a soil class chosen on the Standard tab
  // changes spectrum values that the Advanced tab displays. Without created page windows there is
  // nothing to reload.
  if (pages_created != 0)
    if (Mv_TabPage_FormView* p = pages[selected_page()]) p->UpdateData(false);
  Mv_PageTabCtrl::select_page();
}

Mv_TabHost_FormView::Mv_TabHost_FormView(int template_id, int caption0, int caption1, int right_margin_,
                                         CDorsellDoc* document_, QWidget* parent)
    : Mv_FormView(template_id, document_, parent), captions{caption0, caption1}, right_margin(right_margin_) {}

void Mv_TabHost_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  // At the first update the pointer is null and the delete does nothing; at a later one it removes
  // the old control before a new one is made under the same id.
  delete tabs;
  tabs = add_control(12345, make_tab_ctrl());
  tabs->setGeometry(7, 7, 90, 90);
  tabs->show();
  tabs->pages[0] = make_page(0);
  tabs->pages[1] = make_page(1);
  tabs->pages[0]->create_page_window(this);
  // The flag records whether the second page got its window; it decides whether the pages are
  // initialised, and select_page tests it before reloading a page.
  tabs->pages_created = tabs->pages[1]->create_page_window(this) ? 1 : 0;
  if (tabs->pages_created != 0) {
    tabs->pages[0]->OnInitialUpdate();
    tabs->pages[1]->OnInitialUpdate();
  }
  tabs->InsertItem(0, load_text(captions[0]));
  tabs->InsertItem(1, load_text(captions[1]));
  tabs->select_page();
  // Replaces the provisional 90 x 90 geometry by one that fits the host page as it is now.
  OnSize(0, width(), height());
  // The user mode may have been set before the control existed, so the remembered mode is applied
  // here.
  if (simple_mode) tabs->hide();
}

void Mv_TabHost_FormView::set_simple_user_mode(bool simple) {
  simple_mode = simple;
  if (tabs != nullptr) tabs->setVisible(!simple);
}

void Mv_TabHost_FormView::OnSize(int type, int cx, int cy) {
  Mv_FormView::OnSize(type, cx, cy);
  if (tabs == nullptr) return;
  // With a page 800 wide and the margin of 141 used by the seismic page, the control is 659 wide.
  // The lower limit of 0 keeps a very small page from giving a negative size.
  tabs->setGeometry(7, 7, std::max(0, cx - right_margin), std::max(0, cy - 7));
  // The control goes beneath its siblings so that it does not cover the other controls of the
  // page.
  tabs->lower();
}

void Mv_TabHost_FormView::update_texts() {
  if (tabs == nullptr) return;
  tabs->SetItemText(0, load_text(captions[0]));
  tabs->SetItemText(1, load_text(captions[1]));
  for (Mv_TabPage_FormView* p : tabs->pages)
    if (p != nullptr) p->update_texts();
}

void Mv_TabHost_FormView::DoDataExchange(Mv_DataExchange& dx) {
  if (tabs == nullptr) return;
  // Passes the exchange on to both pages in the same direction. A failure in one is recorded for
  // the host, and the other page is still processed.
  for (Mv_TabPage_FormView* p : tabs->pages)
    if (p != nullptr && !p->UpdateData(dx.save)) dx.failed = true;
}

Mv_Seismic_FormView::Mv_Seismic_FormView(CDorsellDoc* document_, QWidget* parent)
    : Mv_TabHost_FormView(374, 30448, 30446, 141, document_, parent) {
  setObjectName("mv_seismic_page");
}

Mv_TabPage_FormView* Mv_Seismic_FormView::make_page(int index) {
  if (index == 0) return new Mv_Seismic_StandardTab_FormView(document);
  return new Mv_Seismic_AdvancedTab_FormView(document);
}

Mv_Seismic_StandardTab_FormView* Mv_Seismic_FormView::standard_page() const {
  // Null until the first initial update has made the tab control, so callers have to test the
  // result.
  return tab_ctrl() != nullptr ? dynamic_cast<Mv_Seismic_StandardTab_FormView*>(tab_ctrl()->pages[0]) : nullptr;
}
Mv_Seismic_AdvancedTab_FormView* Mv_Seismic_FormView::advanced_page() const {
  return tab_ctrl() != nullptr ? dynamic_cast<Mv_Seismic_AdvancedTab_FormView*>(tab_ctrl()->pages[1]) : nullptr;
}
