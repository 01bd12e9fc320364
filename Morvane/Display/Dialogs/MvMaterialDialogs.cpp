/*
 * Builds and runs the modal dialogs in which the materials of a project are made and edited. A
 * form body ties its rows to fields of the working material by address; the editing dialog builds
 * the rows, derives the computed values, loads the controls and runs. A choice box writes its
 * field at once and triggers a new derivation and load, while OK exchanges the fields, checks name
 * and material, and asks the document before closing. The kinds of material differ in their build,
 * derive and validate steps. The brick dialog stands apart: it copies a catalogue entry straight
 * into the document.
 */
#include "Dialogs/MvMaterialDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

#include "App/LocalizedStrings.h"
#include "Dialogs/MvReinforcementGrid.h"
#include "Platform/MessageBox.h"
#include "Widgets/MvSmallControls.h"

namespace {

std::string text(int id) { return load_localized_string(static_cast<unsigned>(id)); }

// load() looks the stored class up in these texts by exact match, so a class spelled differently
// leaves the box without a selection.
const std::vector<std::string> kConcreteClasses = {"C12/15", "C16/20", "C20/25", "C25/30", "C30/37",
                                                   "C35/45", "C40/50", "C45/55", "C50/60", "C55/67",
                                                   "C60/75", "C70/85", "C80/95", "C90/105"};

// Strengths and moduli are positive; strains are shortenings (negative).
constexpr double kHuge = 1.0e9;

// Fixed decimals, so columns of small strains stay readable: 0.0035 with 6 decimals gives
// "0.003500".
QString value_text(double value, int decimals) {
  char t[64];
  std::snprintf(t, sizeof t, "%.*f", decimals, value);
  return QString::fromUtf8(t);
}

}  // namespace

int mv_window_message_box(QWidget*, const std::string& message, const std::string& caption, int style) {
  // The program's message routine shows it over the active window, always (also in the
  // batch modes, as the window's own box).
  return zk::platform::message_box(message.c_str(), caption.c_str(), static_cast<unsigned>(style));
}

// ---- the body ----

Mv_MaterialDialog_Body::Mv_MaterialDialog_Body(int template_id, CDorsellDoc* document, QWidget* parent)
    : Mv_FormView(template_id, document, parent), form_(new QFormLayout(this)) {
  edit_scope = 0;
}

// Ids follow the order in which the rows are built. They link a number row to its edit in
// DoDataExchange() and store_typed_value().
int Mv_MaterialDialog_Body::next_control_id() { return control_id++; }

QLineEdit* Mv_MaterialDialog_Body::add_name(CString& name) {
  // The address is kept, so the string must outlive the body. The name stays out of the numbers
  // list because it has no range and is trimmed when saved.
  name_ = &name;
  name_edit_ = add_control(next_control_id(), new QLineEdit);
  name_edit_->setObjectName("name");
  form_->addRow(QString::fromStdString(text(30918)), name_edit_);
  return name_edit_;
}

QLineEdit* Mv_MaterialDialog_Body::add_number(const std::string& label, double& value, double minimum,
                                              double maximum) {
  const int id = next_control_id();
  QLineEdit* edit = add_number_edit(id);
  edit->setObjectName(QString::fromStdString(label));
  // One of the two pointers is null, and that tells the exchange whether the row is a real or an
  // integer. The value's address is kept, so it must live as long as the body.
  numbers.push_back({id, &value, nullptr, minimum, maximum});
  form_->addRow(QString::fromStdString(label), edit);
  return edit;
}

QLineEdit* Mv_MaterialDialog_Body::add_integer(const std::string& label, int32_t& value, int32_t minimum,
                                               int32_t maximum) {
  const int id = next_control_id();
  QLineEdit* edit = add_number_edit(id);
  edit->setObjectName(QString::fromStdString(label));
  // The bounds travel as doubles and are cast back in the exchange; a double holds each int32_t
  // exactly, so nothing is lost.
  numbers.push_back({id, nullptr, &value, static_cast<double>(minimum), static_cast<double>(maximum)});
  form_->addRow(QString::fromStdString(label), edit);
  return edit;
}

QComboBox* Mv_MaterialDialog_Body::add_choice(const std::string& label, int32_t& id, const Mv_ObjectList& list,
                                              const char* none_text) {
  auto* box = add_control(next_control_id(), new QComboBox);
  box->setObjectName(QString::fromStdString(label));
  // The entry for no material carries -1 as its data, so an id of -1 selects it in load() and
  // choosing it writes -1 back.
  if (none_text != nullptr) box->addItem(QString::fromStdString(none_text), -1);
  for (int i = 0; i < list.GetSize(); ++i) {
    const Mv_Material_Object* m = mv_list_at<Mv_Material_Object>(list, i);
    // Materials the mesh derivation made for itself are not offered.
    if (m == nullptr || m->option_flag == 1) continue;
    const auto* mortar = dynamic_cast<const Mv_Material_Mortar*>(m);
    box->addItem(QString::fromUtf8(mortar != nullptr ? mortar->get_display_name().GetString() : m->name.GetString()),
                 m->id);
  }
  choices.push_back({box, &id});
  // Connected after the box is filled: the first addItem() on an empty box makes that item current
  // and would otherwise overwrite the id. Capturing the reference parameter refers to the caller's
  // variable itself, so the handler may run after this method has returned, as long as that
  // variable lives.
  connect(box, &QComboBox::currentIndexChanged, this, [this, box, &id](int index) {
    // Index -1 means nothing is selected; the stored id is then kept.
    if (index < 0) return;
    id = box->itemData(index).toInt();
    if (choice_changed) choice_changed();
  });
  form_->addRow(QString::fromStdString(label), box);
  return box;
}

QComboBox* Mv_MaterialDialog_Body::add_texts(const std::string& label, CString& value,
                                             const std::vector<std::string>& items) {
  auto* box = add_control(next_control_id(), new QComboBox);
  box->setObjectName(QString::fromStdString(label));
  for (const std::string& t : items) box->addItem(QString::fromStdString(t));
  texts_.emplace_back(box, &value);
  // As in add_choice(), the connection follows the filling so that the first item does not replace
  // the stored text.
  connect(box, &QComboBox::currentIndexChanged, this, [this, box, &value](int index) {
    if (index < 0) return;
    value = box->itemText(index).toUtf8().constData();
    if (choice_changed) choice_changed();
  });
  form_->addRow(QString::fromStdString(label), box);
  return box;
}

void Mv_MaterialDialog_Body::add_shown(const std::string& label, const double& value, int decimals) {
  auto* shown_label = add_control(next_control_id(), new QLabel);
  shown_label->setObjectName(QString::fromStdString(label));
  // The address of the value is kept and read again at each load(), so the argument must be a
  // lasting variable, not a temporary or a computed expression.
  shown.push_back({shown_label, &value, decimals});
  form_->addRow(QString::fromStdString(label), shown_label);
}

void Mv_MaterialDialog_Body::focus_first() {
  if (name_edit_ != nullptr) name_edit_->setFocus();
}

void Mv_MaterialDialog_Body::add_widget(QWidget* widget) { form_->addRow(widget); }

void Mv_MaterialDialog_Body::DoDataExchange(Mv_DataExchange& dx) {
  // In the saving direction the name loses its surrounding blanks, so a name of blanks alone
  // arrives empty and is refused by the dialog's accept().
  if (name_ != nullptr && name_edit_ != nullptr) {
    if (dx.save)
      *name_ = name_edit_->text().trimmed().toUtf8().constData();
    else
      name_edit_->setText(QString::fromUtf8(name_->GetString()));
  }
  for (const Number& n : numbers) {
    if (n.real != nullptr)
      dx.text(n.id, *n.real, n.minimum, n.maximum);
    else
      dx.text(n.id, *n.integer, static_cast<int32_t>(n.minimum), static_cast<int32_t>(n.maximum));
  }
}

// Needed before a load(), which writes the stored name back into the edit and would discard what
// the user has typed there since.
void Mv_MaterialDialog_Body::keep_typed_name() {
  if (name_ != nullptr && name_edit_ != nullptr) *name_ = name_edit_->text().trimmed().toUtf8().constData();
}

// Takes over a single edit without a message: text that is no number or lies out of range leaves
// the stored value as it was.
void Mv_MaterialDialog_Body::store_typed_value(int id) {
  const auto* edit = item<QLineEdit>(id);
  if (edit == nullptr) return;
  for (const Number& n : numbers) {
    if (n.id != id) continue;
    double v = 0.0;
    // The range test comes before the cast below, so the integer conversion stays within int32_t.
    // In an integer row 12.5 passes this test but is not stored, because it is no whole number.
    if (!mv_read_whole_number(edit->text().toStdString(), v) || v < n.minimum || v > n.maximum) return;
    if (n.real != nullptr)
      *n.real = v;
    else if (v == std::floor(v))
      *n.integer = static_cast<int32_t>(v);
    return;
  }
}

// Brings the controls in line with the bound fields, including the computed labels. Derived values
// must be up to date before this runs.
void Mv_MaterialDialog_Body::load() {
  UpdateData(false);
  for (const Choice& c : choices) {
    // Without the blocker, setting the index would fire the box's handler, which writes the field
    // and calls load() again through choice_changed. It also keeps an id that is not in the list:
    // findData() gives -1, the box shows no selection and the field stays.
    const QSignalBlocker quiet(c.box);
    const int index = c.box->findData(*c.id);
    c.box->setCurrentIndex(index);
  }
  for (const auto& [box, value] : texts_) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findText(QString::fromUtf8(value->GetString())));
  }
  for (const Shown& s : shown) s.label->setText(value_text(*s.value, s.decimals));
}

// ---- the editing dialogs ----

Mv_Material_EditDialog::Mv_Material_EditDialog(int template_id, int title_id_, CDorsellDoc& document_,
                                               QWidget* parent)
    : QDialog(parent),
      document(document_),
      title_id(title_id_),
      body_(new Mv_MaterialDialog_Body(template_id, &document_)),
      buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)) {
  setWindowTitle(QString::fromStdString(text(title_id)));
  setObjectName(QString("mv_material_dialog_%1").arg(template_id));
  setMinimumWidth(380);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(body_);
  layout->addWidget(buttons);
  // accept() is virtual, so the OK button reaches the checks of Mv_Material_EditDialog::accept()
  // although the base class is named here.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QPushButton* Mv_Material_EditDialog::ok_button() const { return buttons->button(QDialogButtonBox::Ok); }

// The given material is edited in place, and choice boxes change it before OK. A caller that needs
// the old values after Cancel has to pass a copy.
bool Mv_Material_EditDialog::do_modal(Mv_Material_Object* material) {
  working = material;
  return DoModal() == QDialog::Accepted;
}

// Runs the fixed sequence of build, derive, load and exec. build() adds its rows each time it is
// called, so a dialog object is meant for one run.
int Mv_Material_EditDialog::DoModal() {
  if (working == nullptr) return QDialog::Rejected;
  build();
  // The order matters: the typed name is saved first, then the values that depend on the choice
  // are computed, then the controls are refreshed from the fields.
  body_->choice_changed = [this] {
    body_->keep_typed_name();
    derive();
    body_->load();
  };
  // Read after build(), because build() may clear the flag, as the concrete dialog does to keep
  // values typed by hand.
  if (derive_at_open) derive();
  body_->load();
  ok_button()->setDefault(true);
  body_->focus_first();
  return exec();
}

// A material being edited may keep its own name: with id 7 the search finds id 7 itself and the
// name counts as free. For a new material (edit is 0) a match is refused whatever its id.
bool Mv_Material_EditDialog::name_is_free() const {
  const Mv_Material_Object* other = document.find_material_by_name(working->name);
  return other == nullptr || (edit != 0 && other->id == working->id);
}

void Mv_Material_EditDialog::accept() {
  // The values go into the working material first; a value out of its range keeps the
  // dialog open with its message.
  if (!body_->UpdateData(true)) return;
  if (working->name.IsEmpty()) {
    document.show_message_box(MV_EMPTY_NAME_MESSAGE, MV_MB_ERROR);
    return;
  }
  if (!name_is_free()) {
    document.show_message_box(text(30453).c_str(), MV_MB_ERROR);
    return;
  }
  // The material's own check runs before the document is asked, so a refused material does not
  // lead to the guard below.
  if (!validate_material()) return;
  // The project is about to change: the guard takes the undo snapshot, and a refusal
  // (the mesh and the results are kept) leaves the material as it was.
  if (!document.confirm_input_change(0)) {
    // The refusal closes the dialog as cancelled, so do_modal() returns false and the caller sees
    // no accepted change.
    QDialog::reject();
    return;
  }
  QDialog::accept();
}

void Mv_Material_Concrete_Dialog::build() {
  // Values typed over the class's stay until another class is chosen.
  derive_at_open = false;
  Mv_MaterialDialog_Body& b = *body();
  b.add_name(concrete.name);
  // Choosing a class leads through choice_changed to derive() and load(), so figures taken from
  // the class replace those shown in the rows below.
  b.add_texts("Class:", concrete.concrete_class, kConcreteClasses);
  b.add_number("fck [MPa]:", concrete.fck, 1e-3, kHuge);
  b.add_number("fcvk [MPa]:", concrete.fcvk, 1e-6, kHuge);
  b.add_number("E [MPa]:", concrete.E, 1e-3, kHuge);
  b.add_number("G [MPa]:", concrete.G, 1e-3, kHuge);
  b.add_number("Gamma C:", concrete.gamma_C, 1e-3, 100.0);
  // The standard gives eps_cu3 as a strain and eps_c3 in per mille; the labels say which.
  b.add_number("eps_cu3 [-]:", concrete.eps_cu3, -1000.0, 0.0);
  b.add_number("eps_c3 [\u2030]:", concrete.eps_c3, -1000.0, 0.0);
  b.add_number("fcvk / fcvm:", concrete.fcvk_fcvm, 1e-6, 10.0);
  b.add_number("eta:", concrete.eta, 0.0, 10.0);
  b.add_number("Weight [kg/m3]:", concrete.weight, 0.0, 1.0e5);
}

// A class outside the table keeps the values as they are.
void Mv_Material_Concrete_Dialog::derive() { concrete.update_from_class(1); }

void Mv_Material_Reinforcement_Dialog::build() {
  Mv_MaterialDialog_Body& b = *body();
  b.add_name(reinforcement.name);
  b.add_number("fyk [MPa]:", reinforcement.fyk, 1e-3, kHuge);
  // The minimum is -1 rather than 1 so that the mark for a manual area passes the range check.
  QLineEdit* diameter = b.add_integer("Diameter [mm]:", reinforcement.diameter, -1, 1000);
  b.add_number("E [MPa]:", reinforcement.E, 1e-3, kHuge);
  b.add_number("fyk / fym:", reinforcement.fyk_fym, 1e-6, 10.0);
  b.add_number("Gamma S:", reinforcement.gamma_S, 1e-3, 100.0);
  QLineEdit* area = b.add_number("Area [mm2]:", reinforcement.area, 1e-6, kHuge);
  // The engine takes the area: a typed diameter gives the area of its bar, and an area
  // typed by hand makes the diameter "manual" (-1).
  QObject::connect(diameter, &QLineEdit::textEdited, area, [area](const QString& typed) {
    // textEdited fires for typing but not for setText(), so this handler and the one for the area
    // do not set each other off. A diameter of 0, 12.5 or 1200 leaves the area alone.
    double d = 0.0;
    if (mv_read_whole_number(typed.toStdString(), d) && d > 0.0 && d == std::floor(d) && d <= 1000.0)
      area->setText(QString::number(Mv_Material_Reinforcement::bar_area(static_cast<int>(d)), 'g', 15));
  });
  QObject::connect(area, &QLineEdit::textEdited, diameter, [diameter](const QString& typed) {
    double a = 0.0, d = 0.0;
    // An area equal to that of the current diameter keeps the diameter. Where the diameter is
    // already -1 or unreadable, there is no bar to compare with and a readable area writes -1.
    const bool sized = mv_read_whole_number(diameter->text().toStdString(), d) && d > 0.0 && d == std::floor(d);
    if (mv_read_whole_number(typed.toStdString(), a) &&
        !(sized && a == Mv_Material_Reinforcement::bar_area(static_cast<int>(d))))
      diameter->setText("-1");
  });
  // The rows are already bound by address, but they are filled by the load() that follows build(),
  // so the defaults set here still reach the form.
  if (edit == 0) reinforcement.set_default_factors(1);
  // Remembered so that validate_material() can tell which of the two values changed while the
  // dialog was open.
  opened_diameter = reinforcement.diameter;
  opened_area = reinforcement.area;
}

bool Mv_Material_Reinforcement_Dialog::validate_material() {
  Mv_Material_Reinforcement& r = reinforcement;
  // Covers a new diameter whose area did not follow: opened with 12 and now 16 while the area is
  // still the opened one, the area is computed for 16. An area that was changed as well is left as
  // entered.
  if (r.diameter > 0 && r.diameter != opened_diameter && r.area == opened_area)
    r.area = Mv_Material_Reinforcement::bar_area(r.diameter);
  return true;
}

namespace {

void add_masonry_values(Mv_MaterialDialog_Body& b, double& fk, double& fkh, double& fvk0, double& fvlt, double& E,
                        double& G, double& eps_m, double& eps_mu, double& weight) {
  // These rows are labels, since the figures result from the chosen components; derive() computes
  // them and load() shows them. The strains need six decimals to be legible.
  b.add_shown("fk [MPa]:", fk, 3);
  b.add_shown("fkh [MPa]:", fkh, 3);
  b.add_shown("fvk0 [MPa]:", fvk0, 3);
  b.add_shown("fvlt [MPa]:", fvlt, 3);
  b.add_shown("E [MPa]:", E, 1);
  b.add_shown("G [MPa]:", G, 1);
  b.add_shown("eps_m:", eps_m, 6);
  b.add_shown("eps_mu:", eps_mu, 6);
  b.add_shown("Weight [kg/m3]:", weight, 1);
}

// A steel made on the spot through "Import new..." joins the steel choice of the dialog.
void add_missing_steels(QComboBox* box, const Mv_ObjectList& steels) {
  if (box == nullptr) return;
  // Adding to an empty box selects the new item; with signals blocked that does not change the
  // material's steel id. Entries are added when their id is missing, so the current choice and the
  // existing order remain.
  const QSignalBlocker quiet(box);
  for (int i = 0; i < steels.GetSize(); ++i)
    if (const auto* m = mv_list_at<Mv_Material_Object>(steels, i);
        m != nullptr && m->option_flag != 1 && box->findData(m->id) < 0)
      box->addItem(QString::fromUtf8(m->name.GetString()), m->id);
}

// The bar table of a section beside its cross-section picture, the section's
// reinforcement ratio below, and the commands that add a bar and remove the selected
// ones. steel_box is the dialog's own steel choice, refilled after a new steel.
Mv_Grid_Reinforcement* add_bar_table(Mv_MaterialDialog_Body& body, int page_id, CDorsellDoc& document,
                                     Mv_Material_Object* material, QComboBox* steel_box) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* grid = new Mv_Grid_Reinforcement(page_id, &document, box);
  // Table, picture, ratio and the two commands work on this same object, so a change made through
  // one is seen by the others after a refresh.
  grid->material = material;
  grid->setMinimumHeight(140);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  auto* picture = new Mv_Reinforcement_DisplayCtrl;
  picture->setObjectName("section_picture");
  picture->setMinimumSize(220, 160);
  picture->section_object = material;
  // The picture follows the typed h and b through its own repaints.
  picture->start_timer();
  auto* ratio = new QLabel;
  ratio->setObjectName("reinforcement_ratio");
  auto* table_row = new QHBoxLayout;
  table_row->addWidget(grid, 1);
  table_row->addWidget(picture, 1);
  auto* row = new QHBoxLayout;
  auto* add = new QPushButton(QString::fromStdString(text(30026)));
  add->setObjectName("add_bar");
  auto* remove = new QPushButton(QString::fromStdString(text(30028)));
  remove->setObjectName("remove_bars");
  row->addWidget(add);
  row->addWidget(remove);
  row->addStretch(1);
  layout->addLayout(table_row);
  layout->addWidget(ratio);
  layout->addLayout(row);
  body.add_widget(box);
  grid->OnSetup();
  grid->source.page = box;
  // The lambda outlives this function inside the callbacks. It copies the pointers and refers to
  // the document, which therefore has to outlive the dialog.
  const auto show_ratio = [ratio, material, &document] {
    ratio->setText(QString::asprintf("Reinforcement ratio [%%]: %.3f", mv_reinforcement_ratio(material, document)));
  };
  show_ratio();
  grid->source.invalidate_picture = [picture, show_ratio] {
    picture->update();
    show_ratio();
  };
  // steel_box may be null; add_missing_steels() then returns at once and the ratio is still
  // refreshed.
  grid->source.steel_changed = [steel_box, show_ratio, &document] {
    add_missing_steels(steel_box, document.reinforcements);
    show_ratio();
  };
  // Used after bars were added or removed: the table takes its rows from the source again before
  // it is redrawn, then the picture and the ratio follow.
  const auto bars_changed = [grid, picture, show_ratio] {
    grid->SetGridUsingDataSource(grid->source_index);
    grid->RedrawAll();
    picture->update();
    show_ratio();
  };
  QObject::connect(add, &QPushButton::clicked, grid, [grid, bars_changed] {
    Mv_Reinforcements_Heap* bars = nullptr;
    double u = 0.0, v = 0.0;
    // Fetches the bar list and the two extents u and v of the section. Without a section that has
    // bars, the command does nothing.
    if (!mv_section_bars(grid->material, bars, u, v)) return;
    // A new bar starts at the section's centre with the first steel of the project.
    Mv_Material_Reinforcement* steel = nullptr;
    if (CDorsellDoc* doc = grid->source.document)
      steel = mv_list_at<Mv_Material_Reinforcement>(doc->reinforcements, 0);
    // With u = 0.30 and v = 0.20 the bar lands at (0.15, 0.10). In a project without steels it
    // gets the id -1 and a null steel.
    mv_list_append(*bars, new Mv_Topology_Reinforcement(u / 2.0, v / 2.0, steel != nullptr ? steel->id : -1, steel));
    bars_changed();
  });
  QObject::connect(remove, &QPushButton::clicked, grid, [grid, bars_changed] {
    Mv_Reinforcements_Heap* bars = nullptr;
    double u = 0.0, v = 0.0;
    if (!mv_section_bars(grid->material, bars, u, v)) return;
    // Runs backwards so that a removal does not shift the bars still to be visited: with 1 and 2
    // selected, 2 goes first and 1 keeps its index.
    for (int i = bars->GetSize() - 1; i >= 0; --i)
      if (const Mv_Topology_Reinforcement* bar = bars->bar(i); bar != nullptr && bar->selected != 0)
        bars->RemoveAtC(i, 1);
    bars_changed();
  });
  return grid;
}

}  // namespace

void Mv_Material_PlainMas_Dialog::build() {
  auto* m = dynamic_cast<Mv_Material_Masonry_Plain*>(working);
  // A working material of another kind gives an empty form here, and validate_material() then
  // refuses OK.
  if (m == nullptr) return;
  Mv_MaterialDialog_Body& b = *body();
  b.add_name(m->name);
  b.add_choice(text(30393) + ":", m->brick_id, document.bricks, "-");
  b.add_choice(text(30394) + ":", m->mortar_id, document.mortars, "-");
  add_masonry_values(b, m->fk, m->fkh, m->fvk0, m->fvlt, m->E, m->G, m->eps_m, m->eps_mu, m->weight);
}

void Mv_Material_PlainMas_Dialog::derive() {
  // Runs at opening and after each change of brick or mortar, so the labels match the current
  // pair.
  if (auto* m = dynamic_cast<Mv_Material_Masonry_Plain*>(working)) m->compute_design_values(1);
}

bool Mv_Material_PlainMas_Dialog::validate_material() {
  const auto* m = dynamic_cast<Mv_Material_Masonry_Plain*>(working);
  if (m == nullptr) return false;
  // The box offers "-" for no brick, so the selection has to be checked here; returning false
  // keeps the dialog open.
  if (document.find_brick(m->brick_id) == nullptr) {
    document.show_message_box(text(30957).c_str(), MV_MB_ERROR);
    return false;
  }
  if (document.find_mortar(m->mortar_id) == nullptr) {
    document.show_message_box("Error: No mortar material selected!", MV_MB_ERROR);
    return false;
  }
  return true;
}

namespace {

// The evenly spaced vertical bars: their rows across the thickness and the spacings of
// the end zones and between them. A spacing must be positive, or the bars' layout would
// never leave the end.
void add_vertical_bar_layout(Mv_MaterialDialog_Body& b, int32_t& layers, double& s_vl, double& l_vl, double& s_vr,
                             double& l_vr, double& s_v) {
  // The spacings have a floor of 0.001 m, while the two ring sizes may be 0.
  b.add_integer("Rows of vertical bars:", layers, 1, 4);
  b.add_number("Left ring spacing (s_vl)[m]", s_vl, 1e-3, 1000.0);
  b.add_number("Left ring size (l_vl)[m]", l_vl, 0.0, 1000.0);
  b.add_number("Right ring spacing (s_vr)[m]", s_vr, 1e-3, 1000.0);
  b.add_number("Right ring size (l_vr)[m]", l_vr, 0.0, 1000.0);
  b.add_number("Default spacing (s_v)[m]", s_v, 1e-3, 1000.0);
}

}  // namespace

void Mv_Material_ReinfMas_Dialog::build() {
  auto* m = dynamic_cast<Mv_Material_Masonry_Reinf*>(working);
  if (m == nullptr) return;
  Mv_MaterialDialog_Body& b = *body();
  b.add_name(m->name);
  b.add_choice(text(30393) + ":", m->brick_id, document.bricks, "-");
  b.add_choice(text(30394) + ":", m->mortar_id, document.mortars, "-");
  b.add_choice(text(30006) + ":", m->concrete_id, document.concretes, "-");
  b.add_number("h [m]:", m->length, 1e-3, 1000.0);
  b.add_number("b [m]:", m->thickness, 1e-3, 1000.0);
  b.add_number("Cover [mm]:", m->cover, 0.0, 1000.0);
  // The box is kept so that the bar table can add a steel to it that was made while the dialog is
  // open.
  QComboBox* steel = b.add_choice("Vertical reinforcement:", m->vertical_material_id, document.reinforcements, "-");
  add_vertical_bar_layout(b, m->vertical_layers, m->s_vl, m->l_vl, m->s_vr, m->l_vr, m->s_v);
  add_masonry_values(b, m->fk, m->fkh, m->fvk0, m->fvlt, m->E, m->G, m->eps_m, m->eps_mu, m->weight);
  add_bar_table(b, MV_PAGE_REINFMAS_BARS, document, m, steel);
}

void Mv_Material_ReinfMas_Dialog::derive() {
  if (auto* m = dynamic_cast<Mv_Material_Masonry_Reinf*>(working)) m->compute_design_values(1);
}

bool Mv_Material_ReinfMas_Dialog::validate_material() {
  auto* m = dynamic_cast<Mv_Material_Masonry_Reinf*>(working);
  if (m == nullptr) return false;
  // The switch is no control of its own but follows the steel choice: -1 turns it off, another id
  // turns it on. It is set before validate() so that the check meets the current state.
  m->vertical_on = m->vertical_material_id != -1 ? 1 : 0;
  if (m->validate(1) == 0) return false;
  if (document.find_mortar(m->mortar_id) == nullptr) {
    document.show_message_box("Error: No mortar material selected!", MV_MB_ERROR);
    return false;
  }
  return true;
}

void Mv_Material_ReinforcedConcrete_Dialog::build() {
  auto* m = dynamic_cast<Mv_Material_ReinforcedConcrete*>(working);
  if (m == nullptr) return;
  Mv_MaterialDialog_Body& b = *body();
  b.add_name(m->name);
  b.add_choice(text(30006) + ":", m->concrete_id, document.concretes, "-");
  b.add_number("h [m]:", m->length, 1e-3, 1000.0);
  b.add_number("b [m]:", m->thickness, 1e-3, 1000.0);
  b.add_number("Cover [mm]:", m->cover, 0.0, 1000.0);
  b.add_choice("Vertical reinforcement:", m->vertical_material_id, document.reinforcements, "-");
  add_vertical_bar_layout(b, m->vertical_layers, m->s_vl, m->l_vl, m->s_vr, m->l_vr, m->s_v);
  b.add_number("rho n:", m->rho_n, 0.0, 1.0);
  b.add_number("rho t:", m->rho_t, 0.0, 1.0);
  add_bar_table(b, MV_PAGE_RC_BARS, document, m, nullptr);
  // A new section starts with default ratios; an existing one keeps its own. Set before load(), so
  // the two rho rows show them.
  if (edit == 0) m->set_default_ratios(1);
}

bool Mv_Material_ReinforcedConcrete_Dialog::validate_material() {
  auto* m = dynamic_cast<Mv_Material_ReinforcedConcrete*>(working);
  if (m == nullptr) return false;
  // Derived from the steel choice before validate() runs, as in the reinforced masonry dialog.
  m->vertical_on = m->vertical_material_id != -1 ? 1 : 0;
  return m->validate(1) != 0;
}

namespace {

// The stirrup area is no value of its own: the branches times the area of one bar of the
// stirrup steel, as the mesh derivation and the engine take it. The dialog shows it in
// mm2 beside the steel and keeps it in the section in m2.
void add_section_fields(Mv_MaterialDialog_Body& b, CDorsellDoc& document, Mv_Material_Object& material,
                        Mv_BeamSection& s, int page_id, const double& stirrup_area_mm2) {
  // The callers pass one object twice, as the material that has the name and as the beam section
  // that has the dimensions.
  b.add_name(material.name);
  b.add_choice(text(30006) + ":", s.concrete_id, document.concretes, "-");
  b.add_number("h [m]:", s.h, 1e-3, 100.0);
  b.add_number("b [m]:", s.b, 1e-3, 100.0);
  b.add_number("Cover [mm]:", s.cover, 0.0, 1000.0);
  b.add_number("Stirrup spacing [m]:", s.stirrup_spacing, 1e-3, 100.0);
  QLineEdit* branches = b.add_integer("Stirrup branches:", s.stirrup_branches, 1, 100);
  QComboBox* steel = b.add_choice("Stirrups:", s.stirrup_material_id, document.reinforcements, "-");
  b.add_shown("Stirrup area [mm2]:", stirrup_area_mm2, 3);
  // Found by its label, which add_shown() also sets as the object name; both texts must be changed
  // together.
  auto* area = b.findChild<QLabel*>("Stirrup area [mm2]:");
  // The typed branches show their area at once; the value is kept at OK.
  QObject::connect(branches, &QLineEdit::textEdited, area, [area, steel, &document](const QString& typed) {
    // The typed text is converted here because the section's own branch count may still be the old
    // one. An area of 0.0001 m2 is shown as 100.000 mm2; unreadable text leaves the label as it
    // is.
    double n = 0.0;
    const Mv_Material_Reinforcement* bar = document.find_reinforcement(steel->currentData().toInt());
    if (mv_read_whole_number(typed.toStdString(), n))
      area->setText(value_text(mv_stirrup_area(bar, static_cast<int>(n)) * 1000000.0, 3));
  });
  add_bar_table(b, page_id, document, &material, steel);
}

void derive_stirrup_area(CDorsellDoc& document, Mv_BeamSection& s, double& shown_mm2) {
  // The section keeps m2 and the dialog's own variable holds the same area in mm2, since the label
  // needs a lasting value to read from.
  s.stirrup_area = mv_stirrup_area(document.find_reinforcement(s.stirrup_material_id), s.stirrup_branches);
  shown_mm2 = s.stirrup_area * 1000000.0;
}

}  // namespace

void Mv_Material_Lintel_Dialog::build() {
  if (auto* m = dynamic_cast<Mv_Material_Lintel*>(working))
    add_section_fields(*body(), document, *m, *m, MV_PAGE_LINTEL_BARS, stirrup_area_mm2);
}

void Mv_Material_Lintel_Dialog::derive() {
  if (auto* m = dynamic_cast<Mv_Material_Lintel*>(working)) derive_stirrup_area(document, *m, stirrup_area_mm2);
}

bool Mv_Material_Lintel_Dialog::validate_material() {
  auto* m = dynamic_cast<Mv_Material_Lintel*>(working);
  if (m == nullptr || m->validate(1) == 0) return false;
  // Branches typed last trigger no choice change, so the area is computed again here from the
  // values just exchanged; otherwise the section would keep the former area.
  derive();
  return true;
}

void Mv_Material_RCRing_Dialog::build() {
  if (auto* m = dynamic_cast<Mv_Material_RCRing*>(working))
    add_section_fields(*body(), document, *m, *m, MV_PAGE_RCRING_BARS, stirrup_area_mm2);
}

void Mv_Material_RCRing_Dialog::derive() {
  if (auto* m = dynamic_cast<Mv_Material_RCRing*>(working)) derive_stirrup_area(document, *m, stirrup_area_mm2);
}

bool Mv_Material_RCRing_Dialog::validate_material() {
  // The area must follow the branches typed last, as for the lintel. The ring has no further check
  // and is accepted as it stands.
  derive();
  return true;
}

// ---- the brick catalogue ----

Mv_Material_Brick_Dialog::Mv_Material_Brick_Dialog(CDorsellDoc& document_, QWidget* parent)
    : QDialog(parent), document(document_), list_(new QListWidget), values(new QLabel) {
  setWindowTitle(QString::fromStdString(text(30393)));
  setObjectName("mv_material_dialog_368");
  list_->setObjectName("catalogue");
  // Row i of the list is entry i of the catalogue; show_brick() and accept() index by row, so the
  // list must not be sorted or filtered on its own.
  for (const Mv_CatalogueBrick& b : document.product_database.bricks)
    list_->addItem(QString::fromUtf8(b.name.GetString()));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(values);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { show_brick(row); });
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
}

void Mv_Material_Brick_Dialog::show_brick(int row) {
  const auto& bricks = document.product_database.bricks;
  // Row -1 stands for no selection and clears the text.
  if (row < 0 || row >= static_cast<int>(bricks.size())) {
    values->clear();
    return;
  }
  const Mv_CatalogueBrick& b = bricks[static_cast<std::size_t>(row)];
  values->setText(QString::asprintf("Group %d, fb = %.3f MPa, fbh = %.3f MPa, %.0f x %.0f x %.0f mm", b.group, b.fb,
                                    b.fbh, b.length, b.depth, b.height));
}

int Mv_Material_Brick_Dialog::DoModal() {
  const QString wanted = QString::fromUtf8(brick_name.GetString());
  // No given name selects the first entry. A name the catalogue does not have leaves -1, so
  // nothing is selected and OK asks for a choice.
  int row = brick_name.IsEmpty() ? 0 : -1;
  for (int i = 0; i < list_->count() && row < 0; ++i)
    if (list_->item(i)->text() == wanted) row = i;
  list_->setCurrentRow(row);
  // Called directly because setCurrentRow() sends no signal when the row stays the same, for
  // instance at -1.
  show_brick(row);
  list_->setFocus();
  return exec();
}

void Mv_Material_Brick_Dialog::accept() {
  const int row = list_->currentRow();
  const auto& bricks = document.product_database.bricks;
  if (row < 0 || row >= static_cast<int>(bricks.size())) {
    document.show_message_box(text(30957).c_str(), MV_MB_ERROR);
    return;
  }
  // Asked after the selection is known to be valid and before the document is touched; a refusal
  // closes the dialog with the bricks unchanged.
  if (!document.confirm_input_change(0)) {
    QDialog::reject();
    return;
  }
  const Mv_CatalogueBrick& chosen = bricks[static_cast<std::size_t>(row)];
  Mv_Material_Brick* brick = document.find_brick_by_name(chosen.name);
  if (brick != nullptr) {
    // A brick of that name is refreshed in place. Materials refer to bricks by id, so the id is
    // put back after the copy and those references still hold.
    const int32_t id = brick->id;
    mv_copy_catalogue_brick(chosen, *brick);
    brick->id = id;
  } else {
    brick = mv_list_append(document.bricks, new Mv_Material_Brick);
    mv_copy_catalogue_brick(chosen, *brick);
    // Set after the copy so that the copy cannot replace it. With a counter of 12 the brick gets
    // 12 and the next material 13.
    brick->id = document.next_material_id++;
  }
  document.set_modified();
  QDialog::accept();
}

// Maps the string id of a material kind to its dialog. An id outside these five gives null, which
// the caller has to test before use.
std::unique_ptr<Mv_MaterialDialog> mv_new_material_dialog(int kind_string_id, CDorsellDoc& document, QWidget* parent) {
  switch (kind_string_id) {
    case 30395: return std::make_unique<Mv_Material_PlainMas_Dialog>(document, parent);
    case 30396: return std::make_unique<Mv_Material_ReinfMas_Dialog>(document, parent);
    case 30397: return std::make_unique<Mv_Material_ReinforcedConcrete_Dialog>(document, parent);
    case 30398: return std::make_unique<Mv_Material_Lintel_Dialog>(document, parent);
    case 30506: return std::make_unique<Mv_Material_RCRing_Dialog>(document, parent);
    default: return nullptr;
  }
}
