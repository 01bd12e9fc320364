/*
 * Binds two tab pages straight to the document's building standard and analysis parameters, with
 * tables that drive the creation, captions and data exchange of their fields. The change handlers
 * here ask the document's confirm_input_change first and put the stored state back when it
 * refuses; P_f is the exception. Choosing another standard sets off a longer chain: load the
 * factors, reset the parameters, swap the product catalogues and, on request, recompute the
 * materials. The host page makes the tabs and passes their notifications on to its own callbacks.
 * Boxes are refilled with their signals blocked, so that a refresh is not taken for a user's
 * choice.
 */
#include "Pages/MvAnalysisParametersFormView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cfloat>

#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"

namespace {

// A factor of the building standard: edit, label, caption, key, place of the label.
struct Factor {
  int edit, label, string_id;
  // Looked up in the loaded standard by this exact text. A key the standard does not know leaves
  // its edit out of the exchange without a message.
  const char* key;
  int x, y;
};
// One row is enough to create, place, caption and exchange a factor. Control ids count per page:
// 1112 here and 1112 in kLimits are different fields.
const Factor kFactors[] = {
    {1112, 1109, 30369, "gamma_M_EN6_1_1", 130, 8},
    {1113, 1110, 30373, "gamma_C_RC_EN2_1_1", 130, 28},
    {1114, 1111, 30158, "gamma_S_RC_EN2_1_1", 130, 48},
    {1117, 1115, 30438, "ceilingLoadPermanentGammaG", 230, 8},
    {1118, 1116, 30775, "ceilingLoadPermanentCoefStatic", 230, 32},
    {1121, 1119, 30779, "ceilingLoadLifeLoadPOPhi", 330, 8},
    {1122, 1120, 30780, "ceilingLoadLifeLoadPOKsi2", 330, 32},
    {1124, 1123, 30776, "ceilingLoadLifeLoadGammaQ", 330, 56},
    {1127, 1125, 30781, "ceilingLoadSnowLoadPOPhi", 450, 8},
    {1128, 1126, 30782, "ceilingLoadSnowLoadPOKsi2", 450, 28},
    {1130, 1129, 30783, "ceilingLoadSnowLoadGammaQ", 450, 48},
    {1132, 1131, 30784, "ceilingLoadSnowLoadKsi0", 450, 68},
};
// The chosen text itself is stored as the importance class. Keep the shorter names ahead of the
// longer ones that begin with them, because find_prefix takes the first match: "I" must precede
// "II".
constexpr const char* kClasses[] = {"I", "II", "III", "IV"};

// Advanced settings: edit, label, caption (0: the fixed text), field, group column, row.
struct Limit {
  int edit, label, string_id;
  const char* fixed;
  // A pointer to member lets one loop bind each edit to its own parameter.
  double Mv_AnalysisParameters::*field;
  // Columns 0 to 2 are groups of their own. Columns 3 and 4 share the fourth group, where column 4
  // continues at the fourth row.
  int column, row;
  bool hidden;
};
const Limit kLimits[] = {
    {1111, 1124, 30193, nullptr, &Mv_AnalysisParameters::masonry_bending_drift, 0, 0, false},
    {1112, 1128, 30195, nullptr, &Mv_AnalysisParameters::masonry_shear_drift, 0, 1, false},
    {1114, 1130, 30193, nullptr, &Mv_AnalysisParameters::reinforced_masonry_bending_drift, 1, 0, false},
    {1115, 1131, 30195, nullptr, &Mv_AnalysisParameters::reinforced_masonry_shear_drift, 1, 1, false},
    {1113, 1129, 30185, nullptr, &Mv_AnalysisParameters::reinforced_masonry_damage_drift, 1, 2, true},
    {1142, 1141, 30193, nullptr, &Mv_AnalysisParameters::concrete_bending_drift, 2, 0, false},
    {1144, 1143, 30195, nullptr, &Mv_AnalysisParameters::concrete_shear_drift, 2, 1, false},
    {1140, 1139, 30185, nullptr, &Mv_AnalysisParameters::concrete_damage_drift, 2, 2, true},
    {1110, 1123, 30185, nullptr, &Mv_AnalysisParameters::masonry_damage_drift, 3, 0, false},
    {1125, 1135, 30205, nullptr, &Mv_AnalysisParameters::crack_coefficient, 3, 1, false},
    {1126, 1136, 30197, nullptr, &Mv_AnalysisParameters::importance_factor, 3, 2, false},
    {1679, 1676, 0, "P_d:", &Mv_AnalysisParameters::p_d, 4, 0, false},
    {1680, 1677, 0, "P_f:", &Mv_AnalysisParameters::p_f, 4, 1, false},
    {1678, 1675, 30877, "[%]:", &Mv_AnalysisParameters::load_eccentricity, 4, 2, false},
};
// The order of the exchange.
constexpr int kLimitOrder[] = {1110, 1111, 1112, 1113, 1114, 1115, 1140, 1142, 1144, 1125, 1126, 1679, 1680, 1678};

// The first entry that begins with the text, without regard to case; -1 when none.
int find_prefix(const QComboBox* box, const QString& text) {
  // "II" finds "II" and not "III" because the entries are tried in order. An empty text matches
  // the first entry.
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).startsWith(text, Qt::CaseInsensitive)) return i;
  return -1;
}

}  // namespace

// ---- Building standard tab ----

Mv_AnalysisParameters_BuildingTab_FormView::Mv_AnalysisParameters_BuildingTab_FormView(CDorsellDoc* document_,
                                                                                     QWidget* parent)
    : Mv_TabPage_FormView(334, document_, parent) {
  edit_scope = 0;
  mv_place_in_dialog_units(add_control(1105, new QLabel), 6, 8, 110, 12);
  mv_place_in_dialog_units(add_control(MV_CTRL_BUILDING_STANDARD, new QComboBox), 6, 20, 110, 13);
  mv_place_in_dialog_units(add_control(1107, new QLabel), 6, 40, 110, 12);
  mv_place_in_dialog_units(add_control(MV_CTRL_IMPORTANCE_CLASS, new QComboBox), 6, 52, 50, 13);
  standard_box()->setObjectName("mv_building_standard");
  class_box()->setObjectName("mv_importance_class");
  for (const Factor& f : kFactors) {
    auto* label = add_control(f.label, new QLabel);
    mv_place_in_dialog_units(label, f.x, f.y, 60, 20);
    mv_place_in_dialog_units(add_number_edit(f.edit), f.x + 62, f.y + 2, 30, 13);
  }
  // currentIndexChanged also fires for changes made by code, so whatever fills or resets these
  // boxes has to block their signals first.
  connect(standard_box(), &QComboBox::currentIndexChanged, this, [this](int) { OnSelchangeBuildingStandard(); });
  connect(class_box(), &QComboBox::currentIndexChanged, this, [this](int) { OnSelchangeImportanceClass(); });
}

void Mv_AnalysisParameters_BuildingTab_FormView::DoDataExchange(Mv_DataExchange& dx) {
  if (document == nullptr) return;
  // Runs in both directions, depending on dx. The bounds of plus and minus DBL_MAX set no
  // practical limit on a factor.
  for (const Factor& f : kFactors)
    if (double* v = document->building_standard.find_value(f.key)) dx.text(f.edit, *v, -DBL_MAX, DBL_MAX);
}

void Mv_AnalysisParameters_BuildingTab_FormView::OnInitialUpdate() { Mv_TabPage_FormView::OnInitialUpdate(); }

void Mv_AnalysisParameters_BuildingTab_FormView::update_texts() {
  if (document == nullptr) return;
  set_control_text(1105, load_text(30450) + ":");
  set_control_text(1107, load_text(30436));
  for (const Factor& f : kFactors) set_control_text(f.label, load_text(f.string_id) + ":");
  {
    QComboBox* box = class_box();
    // Without the block, clear and addItem would run OnSelchangeImportanceClass, which could ask
    // the user and mark the project modified during a mere refresh.
    const QSignalBlocker block(box);
    box->clear();
    for (const char* c : kClasses) box->addItem(c);
    // An exact match is wanted here. A stored class that is not in the list gives -1 and leaves
    // the box without a selection.
    box->setCurrentIndex(box->findText(QString::fromUtf8(document->analysis_parameters.importance_class.GetString())));
  }
  QComboBox* box = standard_box();
  const QSignalBlocker block(box);
  box->clear();
  std::vector<QString> names;
  for (const CString& name : read_code_annex_names(*document))
    if (name != "description") names.push_back(QString::fromUtf8(name.GetString()));
  // Sorted without regard to case, in line with the comparison in find_prefix.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  for (const QString& name : names) box->addItem(name);
  // A country the table has no column of takes the standard it fell back to: the box
  // names the standard that the project uses.
  const CString& country = document->country;
  const bool offered = find_prefix(box, QString::fromUtf8(country.GetString())) >= 0;
  // If the country is not offered and the standard has no name either, the search for the country
  // finds nothing and the box stays unselected.
  select_annex(offered || document->building_standard.name.IsEmpty() ? country : document->building_standard.name);
}

// Moves the box only and never the document. The blocked signal keeps a restored selection from
// starting OnSelchangeBuildingStandard again.
void Mv_AnalysisParameters_BuildingTab_FormView::select_annex(const CString& name) {
  QComboBox* box = standard_box();
  const QSignalBlocker block(box);
  box->setCurrentIndex(find_prefix(box, QString::fromUtf8(name.GetString())));
}

// Everything that can stop the change is checked before the document is touched: the confirmation,
// an empty selection, the country already in use, and the user's No. After that the new standard
// is in place whatever the last question brings.
void Mv_AnalysisParameters_BuildingTab_FormView::OnSelchangeBuildingStandard() {
  if (document == nullptr) return;
  if (!document->confirm_input_change(0)) {
    select_annex(document->analysis_parameters.standard_name);
    return;
  }
  if (standard_box()->currentIndex() < 0) return;
  // Copied out of the box, so the steps below keep using the chosen name even if the box is
  // refilled meanwhile.
  const CString annex = standard_box()->currentText().toUtf8().constData();
  if (annex == document->country) return;
  if (message_box(load_text(30999), 52) == MV_IDNO) {
    select_annex(document->country);
    return;
  }
  // Loaded ahead of the resets and the material updates, so that those run with the new standard
  // already in the document.
  document->building_standard.load_from_csv(document->installation_folder, annex, 0);
  document->analysis_parameters.standard_name = annex;
  document->country = annex;
  document->set_modified();
  OnInitialUpdate();
  document->analysis_parameters.reset_to_defaults();
  if (initialize_seismic_page) initialize_seismic_page();
  replace_catalogues(annex);
  // No at this point leaves the new standard and catalogues in force and only skips the
  // recomputation, so existing materials keep their present values.
  if (message_box(load_text(31000), 36) == MV_IDNO) return;
  // One log entry goes in before the materials are recomputed and one after, so entries logged
  // during the update stand between the two.
  document->log_change(CString(load_text(30004).c_str()) + " - " + load_text(31001).c_str() + ":");
  update_all_materials();
  document->log_change(CString(load_text(30004).c_str()) + " - " + load_text(31002).c_str() + ":");
}

// The country's brick and mortar catalogues; the project keeps the mortars it uses and
// gains those of the catalogue it lacks.
void Mv_AnalysisParameters_BuildingTab_FormView::replace_catalogues(const CString& annex) {
  // Both lists and their loaded marks are cleared before loading, so no product of the former
  // country stays in the catalogue.
  Mv_Product_DataBase& db = document->product_database;
  db.bricks.clear();
  db.mortars.clear();
  db.bricks_loaded = 0;
  db.mortars_loaded = 0;
  db.load_bricks(Mv_Product_DataBase::bricks_path(document->installation_folder, annex));
  db.load_mortars(Mv_Product_DataBase::mortars_path(document->installation_folder, annex));
  Mv_ObjectList& mortars = document->mortars;
  // Goes backwards because a removal shifts the later entries down: with index 2 removed, the old
  // index 3 moves to 2, and it has already been looked at.
  for (int i = mortars.GetSize() - 1; i >= 0; --i)
    if (const auto* m = mv_list_at<Mv_Material_Mortar>(mortars, i);
        m != nullptr && document->describe_material_usage(m->id).IsEmpty())
      mortars.RemoveAtC(i, 1);
  // Runs after the removal, so unused mortars come back with the new catalogue's values. A mortar
  // still in use that has the same name keeps its own values and id.
  for (const Mv_CatalogueMortar& c : db.mortars) {
    if (document->find_mortar_by_name(c.name) != nullptr) continue;
    auto* m = mv_list_append(mortars, new Mv_Material_Mortar);
    mv_copy_catalogue_mortar(c, *m);
    // Each added mortar takes the next number of the document's counter, which must move on with
    // it so that ids stay unique.
    m->id = document->next_material_id++;
  }
}

// Works through the loads and materials in place. Concretes come before reinforced masonry, which
// refers to a concrete by id, so keep the order when adding a kind.
void Mv_AnalysisParameters_BuildingTab_FormView::update_all_materials() {
  CDorsellDoc& d = *document;
  for (int i = 0; i < d.ceiling_loads.GetSize(); ++i)
    if (auto* l = mv_list_at<Mv_CeilingLoad>(d.ceiling_loads, i)) l->set_default_factors(0);
  for (int i = 0; i < d.concretes.GetSize(); ++i)
    if (auto* m = mv_list_at<Mv_Material_Concrete>(d.concretes, i)) m->update_from_class(0);
  for (int i = 0; i < d.reinforcements.GetSize(); ++i)
    if (auto* m = mv_list_at<Mv_Material_Reinforcement>(d.reinforcements, i)) m->set_default_factors(0);
  for (int i = 0; i < d.reinforced_concrete.GetSize(); ++i)
    if (auto* m = mv_list_at<Mv_Material_ReinforcedConcrete>(d.reinforced_concrete, i)) m->set_default_ratios(0);
  // An id below 1 means that no brick or mortar is assigned. Such a masonry is passed over and
  // keeps its values; the reinforced kind below also needs a concrete.
  for (int i = 0; i < d.plain_masonry.GetSize(); ++i)
    if (auto* m = mv_list_at<Mv_Material_Masonry_Plain>(d.plain_masonry, i); m != nullptr && m->brick_id >= 1 &&
                                                                             m->mortar_id >= 1)
      m->compute_design_values(0);
  for (int i = 0; i < d.reinforced_masonry.GetSize(); ++i)
    if (auto* m = mv_list_at<Mv_Material_Masonry_Reinf>(d.reinforced_masonry, i);
        m != nullptr && m->brick_id >= 1 && m->mortar_id >= 1 && m->concrete_id >= 1)
      m->compute_design_values(0);
}

void Mv_AnalysisParameters_BuildingTab_FormView::OnSelchangeImportanceClass() {
  if (document == nullptr) return;
  if (document->confirm_input_change(0) && class_box()->currentIndex() >= 0) {
    document->analysis_parameters.importance_class = class_box()->currentText().toUtf8().constData();
    // Must follow the assignment above, since the factor is derived from the class.
    document->analysis_parameters.update_importance_factor();
    document->set_modified();
    UpdateData(true);
  } else {
    // Refused, or nothing selected: the stored class returns to the box. The signal is blocked
    // because this change would otherwise call the handler again and ask a second time.
    const QSignalBlocker block(class_box());
    class_box()->setCurrentIndex(
        find_prefix(class_box(), QString::fromUtf8(document->analysis_parameters.importance_class.GetString())));
  }
  // Called on both paths, so the Seismic page is refreshed after a refusal too.
  if (refresh_seismic_page) refresh_seismic_page();
}

// ---- Advanced settings tab ----

Mv_AnalysisParameters_AdvancedTab_FormView::Mv_AnalysisParameters_AdvancedTab_FormView(CDorsellDoc* document_,
                                                                                     QWidget* parent)
    : Mv_TabPage_FormView(335, document_, parent) {
  edit_scope = 0;
  // Group boxes from left to right; the position in this list is the group's column in kLimits.
  const int groups[] = {1116, 1117, 1138, 1122};
  // The "Other" group is wider, so that its captions show whole, yet it ends within the
  // pane of a main window 1100 pixels wide.
  for (int g = 0; g < 4; ++g)
    mv_place_in_dialog_units(add_control(groups[g], new QGroupBox), 4 + 124 * g, 0, g < 3 ? 122 : 182, 80);
  for (const Limit& l : kLimits) {
    const int column = std::min(l.column, 3);
    // Gives y = 12, 28 and 44 for rows 0 to 2. Fields of columns 3 and 4 get only a provisional
    // place here, which the second loop replaces.
    const int y = 12 + 16 * (l.column == 4 ? l.row + 3 : l.row);
    mv_place_in_dialog_units(add_control(l.label, new QLabel), 8 + 124 * column, y, 80, 12);
    mv_place_in_dialog_units(add_number_edit(l.edit), 88 + 124 * column, y, 36, 12);
    item<QLineEdit>(l.edit)->setObjectName(QString("mv_parameter_%1").arg(l.edit));
    // Hidden fields are still created, because kLimitOrder names their edits and the exchange
    // covers them like the visible ones.
    if (l.hidden) {
      for (int id : {l.label, l.edit}) {
        GetDlgItem(id)->hide();
        GetDlgItem(id)->setEnabled(false);
      }
    }
  }
  // The "Other" group holds six fields and the check box.
  for (const Limit& l : kLimits)
    if (l.column >= 3) {
      // Six rows and the check box under them fill the group's height.
      const int y = 9 + 10 * (l.column == 4 ? l.row + 3 : l.row);
      // The first field of column 4 has y = 9 + 10 * 3 = 39, and its last 59. That one ends at 69,
      // just where the check box begins.
      mv_place_in_dialog_units(GetDlgItem(l.label), 380, y, 124, 10);
      mv_place_in_dialog_units(GetDlgItem(l.edit), 506, y, 36, 10);
    }
  auto* mean = add_control(MV_CTRL_MEAN_VALUES, new QCheckBox);
  mv_place_in_dialog_units(mean, 380, 69, 150, 10);
  // clicked comes from the user only, so setting the box during a refresh does not flip the stored
  // value.
  connect(mean, &QCheckBox::clicked, this, [this] { OnUseMeanValues(); });
}

void Mv_AnalysisParameters_AdvancedTab_FormView::DoDataExchange(Mv_DataExchange& dx) {
  if (document == nullptr) return;
  Mv_AnalysisParameters& a = document->analysis_parameters;
  // The outer loop fixes the order of the exchange and the inner one finds the row. An edit
  // missing from kLimitOrder would be shown but neither filled nor stored. The eccentricity is
  // limited to 0 to 1000; the others are practically unlimited.
  for (int id : kLimitOrder)
    for (const Limit& l : kLimits)
      if (l.edit == id)
        dx.text(id, a.*l.field, id == MV_CTRL_ECCENTRICITY ? 0.0 : -DBL_MAX, id == MV_CTRL_ECCENTRICITY ? 1000.0 : DBL_MAX);
  dx.check(MV_CTRL_MEAN_VALUES, a.use_mean_values);
}

void Mv_AnalysisParameters_AdvancedTab_FormView::update_texts() {
  set_control_text(1676, "P_d:");
  set_control_text(1675, load_text(30877) + "[%]:");
  // Label 1675 is left out because its caption, set above, has "[%]:" added to it; the loop would
  // overwrite that with the bare text.
  for (const Limit& l : kLimits)
    if (l.string_id != 0 && l.label != 1675) set_control_text(l.label, load_text(l.string_id));
  set_control_text(1677, "P_f:");
  set_control_text(MV_CTRL_MEAN_VALUES, load_text(30653) + "(PushOver)");
  const std::pair<int, int> groups[] = {{1116, 30395}, {1117, 30396}, {1138, 30397}, {1122, 30211}};
  for (const auto& [id, text] : groups) set_control_text(id, load_text(text));
  UpdateData(false);
}

// Flips the stored value instead of reading the box. The refresh at the end then shows the result,
// and after a refusal it undoes the tick that the click had already changed.
void Mv_AnalysisParameters_AdvancedTab_FormView::OnUseMeanValues() {
  if (document != nullptr && document->confirm_input_change(0)) {
    int32_t& mean = document->analysis_parameters.use_mean_values;
    mean = mean == 0 ? 1 : 0;
    document->set_modified();
  }
  UpdateData(false);
}

// Decides what follows from an edited number: P_f is just stored, the other fields need the
// document's consent, and the importance factor and P_d also update what depends on them.
void Mv_AnalysisParameters_AdvancedTab_FormView::store_typed_value(int id) {
  if (document == nullptr) return;
  auto* edit = item<QLineEdit>(id);
  if (id == MV_CTRL_P_F) {
    // P_f only rates the results: it is stored without asking.
    UpdateData(true);
    document->set_modified();
    return;
  }
  if (!document->confirm_input_change(0)) {
    // A refusal discards the typed text by loading the stored values into the fields again.
    UpdateData(false);
    return;
  }
  UpdateData(true);
  document->set_modified();
  if (id == MV_CTRL_IMPORTANCE_FACTOR) {
    // The refresh below rewrites the edits from stored numbers, so the typed text and the caret
    // are saved and put back. Otherwise a text such as "1." could change under the user's hands.
    const QString typed = edit->text();
    const int caret = edit->cursorPosition();
    // Needs the new importance factor, which UpdateData(true) has stored by now.
    document->seismic_parameters.update_design_acceleration();
    UpdateData(false);
    edit->setText(typed);
    edit->setCursorPosition(caret);
  } else if (id == MV_CTRL_P_D && pd_changed) {
    pd_changed();
  }
}

// ---- host page ----

Mv_AnalysisParameters_FormView::Mv_AnalysisParameters_FormView(CDorsellDoc* document_, QWidget* parent)
    : Mv_TabHost_FormView(313, 30450, 30354, 7, document_, parent) {
  setObjectName("mv_analysis_parameters_page");
}

// Index 1 gives the Advanced settings tab, any other index the Building standard tab.
// building_page and advanced_page rely on the same numbering.
Mv_TabPage_FormView* Mv_AnalysisParameters_FormView::make_page(int index) {
  if (index == 1) {
    auto* advanced = new Mv_AnalysisParameters_AdvancedTab_FormView(document);
    // The page gets a small relay and not a copy of the host's callback. The host's callback can
    // therefore be set or replaced after the page exists, but the host must outlive the page.
    advanced->pd_changed = [this] {
      if (pd_changed) pd_changed();
    };
    return advanced;
  }
  auto* building = new Mv_AnalysisParameters_BuildingTab_FormView(document);
  building->refresh_seismic_page = [this] {
    if (refresh_seismic_page) refresh_seismic_page();
  };
  building->initialize_seismic_page = [this] {
    if (initialize_seismic_page) initialize_seismic_page();
  };
  return building;
}

// Null before the tab control exists, and also while its page has not been made, since
// dynamic_cast passes a null pointer through.
Mv_AnalysisParameters_BuildingTab_FormView* Mv_AnalysisParameters_FormView::building_page() const {
  return tab_ctrl() != nullptr ? dynamic_cast<Mv_AnalysisParameters_BuildingTab_FormView*>(tab_ctrl()->pages[0])
                               : nullptr;
}
Mv_AnalysisParameters_AdvancedTab_FormView* Mv_AnalysisParameters_FormView::advanced_page() const {
  return tab_ctrl() != nullptr ? dynamic_cast<Mv_AnalysisParameters_AdvancedTab_FormView*>(tab_ctrl()->pages[1])
                               : nullptr;
}
