/*
 * Loads a DXF drawing, turns chosen layers into walls, windows and ceilings, lets the user adjust
 * them in tables beside a preview, and imports the result into the document. The tab pages and the
 * preview point into the lists of one shared topology, so a change shows once update_pages and
 * preview->update have run. The usual path is load_dxf_file, OnLayerSelChange, edits through
 * on_value_update, then OnOK. The tab kind decides which list, layer name and inputs the handlers
 * use. OnInitDialog has to follow construction, because it gives the pages their parent and binds
 * their tables.
 */
#include "Dialogs/MvImportDxfDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <unistd.h>

#include "App/LocalizedStrings.h"
#include "Dialogs/MvCeilingEditor.h"
#include "Dialogs/MvDXFPreview.h"
#include "Dialogs/MvMaterialDialogs.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTextFormat.h"
#include "Project/MvTopology.h"
#include "Tables/MvTopologyGrid.h"

namespace {

std::string localized(int id) { return ::load_localized_string(static_cast<unsigned>(id)); }

// A list of the dialog that is told when it drops down and when it closes up.
class DropDownList : public QComboBox {
 public:
  // Both hooks are optional; an empty one is skipped.
  std::function<void()> dropping_down, closed_up;
  void showPopup() override {
    // Runs before the base call, so that an item added by the hook is already in the list when it
    // opens.
    if (dropping_down) dropping_down();
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    // Runs after the base call, so the hook sees the list already closed.
    if (closed_up) closed_up();
  }
};
QString qtext(int id) { return QString::fromStdString(localized(id)); }
CString message(int id) { return localized(id).c_str(); }

// A new temporary file of our own ("dxf" prefix) for the copy of the drawing.
std::string temporary_copy_name() {
  // An unset TMPDIR and an empty one both fall back to /tmp.
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") + "/dxfXXXXXX.tmp";
  // mkstemps replaces the six X in place and creates the file; 4 is the length of the ".tmp"
  // suffix that must stay untouched. As the file then exists, load_dxf_file has to copy with
  // overwrite_existing.
  const int fd = ::mkstemps(pattern.data(), 4);
  // The empty name is the failure mark that load_dxf_file tests for.
  if (fd < 0) return "";
  ::close(fd);
  return pattern;
}

// The unit's size in metres.
double unit_size(const CString& unit) {
  // Only "cm" and "mm" are told apart; any other text, "m" and the empty one included, counts as
  // 1.0.
  if (unit == "cm") return 0.01;
  if (unit == "mm") return 0.001;
  return 1.0;
}

// The text of a double as the dialog's data exchange writes it.
std::string exchanged(double v) {
  char buffer[64];
  // Fifteen significant digits keep a decimal input readable: 0.1 is written as "0.1", without the
  // binary remainder that 17 digits would show.
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

// Controls that wait for a drawing (disabled until one is loaded).
const int kInputControls[] = {1,    1175, 1177, 1539, 1541, 1542, 1674, 1176, 1178, 1180, 1187, 1188, 1189, 1190,
                              1191, 1240, 1241, 1242, 1264, 1249, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257,
                              1258, 1259, 1260, 1261, 1669, 1671, 1672};
// Controls that the tab kind shows or hides.
const int kKindControls[] = {1255, 1256, 1257, 1258, 1259, 1669, 1260, 1261, 1190, 1191,
                             1671, 1672, 1264, 1188, 1189, 1242, 1187};

}  // namespace

// ---- tab pages ----

Mv_ImportDxf_TabPage::Mv_ImportDxf_TabPage(int template_id, Mv_ImportDXF_Dialog& dialog, CDorsellDoc* document)
    : Mv_FormView(template_id, document), dialog(dialog) {
  // The table's placeholder of the template.
  add_control(template_id == 351 ? 1260 : template_id == 352 ? 1261 : 1262, new QWidget);
  // The table is made here but stays without data until OnInitialUpdate; a negative source_index
  // marks that state.
  grid_ = new Mv_Grid_Topology(template_id, document, this);
  grid_->ceiling_editor = mv_edit_ceiling_geometry;
  grid_->setObjectName(template_id == 351 ? "mv_dxf_walls_grid" : template_id == 352 ? "mv_dxf_windows_grid"
                                                                                      : "mv_dxf_ceilings_grid");
}

// The parent is the dialog itself and not the tab control, so page positions are in dialog
// coordinates; display_rect is written for that.
bool Mv_ImportDxf_TabPage::create_page_window(QWidget* parent) {
  setParent(parent);
  setGeometry(parent->rect());
  show();
  return true;
}

void Mv_ImportDxf_TabPage::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  const int placeholder = template_id() == 351 ? 1260 : template_id() == 352 ? 1261 : 1262;
  grid_->AttachGrid(this, GetDlgItem(placeholder));
  // The table works on the dialog's own lists through these pointers, so the topology has to stay
  // in place as long as the table is used.
  grid_->source.topology = &dialog.topology;
  grid_->source.rows = template_id() == 351   ? &dialog.topology.walls
                       : template_id() == 352 ? &dialog.topology.windows
                                              : &dialog.topology.ceilings;
  // Lets an edit in the table repaint the preview; the pointer is looked up at each call, not
  // captured.
  grid_->preview_changed = [this] {
    if (dialog.preview != nullptr) dialog.preview->update();
  };
  // The source is registered once; a repeated initial update reuses the index instead of adding a
  // second source.
  if (grid_->source_index < 0) grid_->source_index = grid_->AddDataSource(&grid_->source);
  grid_->SetDefDataSource(grid_->source_index);
  grid_->SetGridUsingDataSource(grid_->source_index);
  grid_->RedrawAll();
}

void Mv_ImportDxf_TabPage::OnSize(int type, int cx, int cy) {
  Mv_FormView::OnSize(type, cx, cy);
  // Leaves 7 pixels at the left and top only; the right and bottom edges are those of the page.
  // The clamp keeps a page smaller than the margin from giving a negative size.
  grid_->setGeometry(7, 7, std::max(cx - 7, 0), std::max(cy - 7, 0));
  grid_->show();
  // A size can arrive before OnInitialUpdate has bound the data; there are no columns to fit then.
  if (grid_->source_index < 0) return;
  const int last = grid_->GetNumberCols() - 1;
  // Columns are first sized to their contents and then fitted to the window, so the second call
  // has the last word on the widths.
  grid_->BestFit(0, last, static_cast<int>(grid_->GetNumberRows()), 1);
  grid_->FitToWindow(0, last);
}

void Mv_ImportDxf_TabPage::OnUpdate() {
  // OnInitDialog writes edits before the pages are initialised, and such a write gets here through
  // on_value_update and update_pages. Without this test an unbound table would be reloaded.
  if (grid_->source_index < 0) return;
  grid_->SetGridUsingDataSource(grid_->source_index);
  const int last = grid_->GetNumberCols() - 1;
  grid_->BestFit(0, last, static_cast<int>(grid_->GetNumberRows()), 1);
  grid_->FitToWindow(0, last);
  grid_->RedrawAll();
}

// ---- the tab control ----

Mv_ImportDxf_TabCtrl::Mv_ImportDxf_TabCtrl(Mv_ImportDXF_Dialog& dialog)
    : QWidget(&dialog), dialog(dialog), bar_(new QTabBar(this)) {
  setObjectName("mv_dxf_tabs");
  bar_->setObjectName("mv_dxf_tab_bar");
  // The bar also signals when its first tab is added and gives -1 when it has none, hence the
  // clamp to 0. The dialog is reached through this because the plain name would mean the
  // constructor's parameter, which the lambda does not capture.
  connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
    show_selected_tab_page();
    this->dialog.set_tab_kind(std::max(index, 0));
  });
}

// The page area in the dialog's coordinates, below the bar and 2 pixels inside the frame. With the
// control at (14, 254) sized 674 x 300 and a bar 30 high, the result is (16, 286) sized 670 x 266.
QRect Mv_ImportDxf_TabCtrl::display_rect() const {
  const int top = bar_->sizeHint().height();
  return QRect(geometry().topLeft() + QPoint(2, top + 2), QSize(std::max(width() - 4, 0), std::max(height() - top - 4, 0)));
}

void Mv_ImportDxf_TabCtrl::show_selected_tab_page() {
  // Before any tab exists the index is -1 and page 0 is taken.
  const int selected = std::max(bar_->currentIndex(), 0);
  const QRect r = display_rect();
  for (int i = 0; i < page_count; ++i) {
    if (pages[i] == nullptr) continue;
    pages[i]->setGeometry(r);
    pages[i]->setVisible(i == selected);
    // Pages are siblings of this control, not its children, so the selected one must be raised or
    // the control could cover it.
    if (i == selected) pages[i]->raise();
  }
}

void Mv_ImportDxf_TabCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
  // The page area follows from this control's size and bar height, so the pages are placed again
  // after the bar.
  show_selected_tab_page();
}

void Mv_ImportDxf_TabCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().mid().color());
  const int top = bar_->sizeHint().height();
  // The frame starts under the bar. An outline covers one pixel more than the size given, hence
  // the -1 in both directions.
  painter.drawRect(0, top, width() - 1, height() - top - 1);
}

// ---- the dialog ----

Mv_ImportDXF_Dialog::Mv_ImportDXF_Dialog(CDorsellDoc& document_, QWidget* parent)
    : QDialog(parent), document(document_) {
  setObjectName("mv_import_dxf_dialog");
  setSizeGripEnabled(true);
  setMinimumSize(700, 300);
  auto label = [&](int id, QRect r) { add(id, new QLabel)->setGeometry(r); };
  auto group = [&](int id, QRect r) { add(id, new QGroupBox)->setGeometry(r); };
  // Auto default is switched off so that Enter in an edit finishes that edit instead of pressing
  // the button.
  auto button = [&](int id, const char* name, void (Mv_ImportDXF_Dialog::*handler)()) {
    auto* b = add(id, new QPushButton);
    b->setObjectName(name);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
  };
  auto combo = [&](int id, QRect r, const char* name) {
    auto* c = add(id, new DropDownList);
    c->setGeometry(r);
    c->setObjectName(name);
    return c;
  };
  button(3, "mv_dxf_load", &Mv_ImportDXF_Dialog::OnLoadDxf);
  button(1, "mv_dxf_import", &Mv_ImportDXF_Dialog::OnOK);
  auto* cancel = add(2, new QPushButton);
  cancel->setObjectName("mv_dxf_cancel");
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  group(1247, QRect(7, 7, 230, 100));
  label(1249, QRect(15, 27, 112, 20));
  auto* floors = add(1254, new QSpinBox);
  floors->setGeometry(130, 25, 95, 22);
  floors->setRange(1, 99);
  floors->setObjectName("mv_dxf_floors");
  // The floor count goes straight into its member and takes no part in UpdateData.
  connect(floors, &QSpinBox::valueChanged, this, [this](int n) { number_of_floors = n; });
  label(1251, QRect(15, 52, 112, 20));
  add_value_edit(1178, QRect(130, 50, 95, 22));
  label(1250, QRect(15, 77, 112, 20));
  add_value_edit(1176, QRect(130, 75, 95, 22));
  group(1248, QRect(7, 112, 230, 75));
  label(1252, QRect(15, 132, 112, 20));
  // The activated signal comes only from a choice by the user, here and for the other lists, so
  // refilling a list or setting its index in code does not start its handler.
  connect(combo(1240, QRect(130, 130, 95, 22), "mv_dxf_units"), &QComboBox::activated, this,
          [this] { OnUnitsSelChange(); });
  label(1253, QRect(15, 157, 112, 20));
  add_value_edit(1180, QRect(130, 155, 95, 22));
  group(1246, QRect(244, 7, 240, 228));
  label(1255, QRect(252, 27, 100, 20));
  connect(combo(1241, QRect(355, 25, 120, 22), "mv_dxf_layers"), &QComboBox::activated, this,
          [this] { OnLayerSelChange(); });
  label(1256, QRect(252, 52, 100, 20));
  connect(combo(1242, QRect(355, 50, 120, 22), "mv_dxf_materials"), &QComboBox::activated, this,
          [this] { OnMaterialSelChange(); });
  label(1257, QRect(252, 77, 100, 20));
  connect(combo(1264, QRect(355, 75, 120, 22), "mv_dxf_lintels"), &QComboBox::activated, this,
          [this] { OnLintelSelChange(); });
  // An empty material or lintel list gets one empty item when it drops down; a list that
  // closes up with nothing chosen shows its first item (without choosing it).
  for (int id : {1241, 1242, 1264}) {
    auto* list = item<DropDownList>(id);
    QComboBox* filled = item<QComboBox>(id == 1264 ? 1264 : 1242);
    list->dropping_down = [filled] {
      if (filled->count() == 0) filled->addItem(QString());
    };
    list->closed_up = [list] {
      if (list->currentIndex() < 0 && list->count() > 0) list->setCurrentIndex(0);
    };
  }
  label(1258, QRect(252, 102, 100, 20));
  add_value_edit(1188, QRect(355, 100, 120, 22));
  label(1259, QRect(252, 127, 100, 20));
  add_value_edit(1189, QRect(355, 125, 120, 22));
  // Lies exactly over the edit 1189; set_tab_kind shows 1189 for windows and 1187 for ceilings,
  // never both.
  add_value_edit(1187, QRect(355, 125, 120, 22));
  group(1669, QRect(250, 150, 228, 56));
  label(1260, QRect(256, 166, 112, 18));
  add_value_edit(1190, QRect(370, 164, 100, 20));
  label(1261, QRect(256, 186, 112, 18));
  add_value_edit(1191, QRect(370, 184, 100, 20));
  button(1671, "mv_dxf_apply", &Mv_ImportDXF_Dialog::OnApplyDefaults)->setGeometry(252, 210, 110, 22);
  button(1672, "mv_dxf_remove", &Mv_ImportDXF_Dialog::OnRemoveSelected)->setGeometry(366, 210, 110, 22);
  // The empty rectangles here and below are filled in by resizeEvent, which places the parts that
  // depend on the dialog's size.
  group(1245, QRect());
  preview = add(1538, new Mv_DXF_PreviewCtrl);
  preview->setObjectName("mv_dxf_preview");
  // The preview only borrows the lists, so a change to them needs a repaint but no copying.
  preview->wall_list = &topology.walls;
  preview->window_list = &topology.windows;
  preview->ceiling_list = &topology.ceilings;
  group(1644, QRect());
  auto* move = button(1539, "mv_dxf_move", &Mv_ImportDXF_Dialog::OnMoveToggle);
  move->setCheckable(true);
  add(1541, new QLabel("X:"));
  add(1542, new QLabel("Y:"));
  add_value_edit(1175, QRect());
  add_value_edit(1177, QRect());
  button(1674, "mv_dxf_center", &Mv_ImportDXF_Dialog::OnMoveToCenter);
  group(1244, QRect());
  tabs = add(1243, new Mv_ImportDxf_TabCtrl(*this));
  // The index in this array is the tab kind: 0 walls, 1 windows, 2 ceilings. The tabs are added in
  // the same order, and set_tab_kind and the handlers rely on it.
  tabs->pages[0] = new Mv_ImportDxf_WallTab_FormView(*this, &document);
  tabs->pages[1] = new Mv_ImportDxf_WindowsTab_FormView(*this, &document);
  tabs->pages[2] = new Mv_ImportDxf_CeilingTab_FormView(*this, &document);
  resize(1000, 620);
}

Mv_ImportDXF_Dialog::~Mv_ImportDXF_Dialog() = default;

// Returns null for an id that was never added, so loops over id tables test the result.
QWidget* Mv_ImportDXF_Dialog::GetDlgItem(int id) const {
  auto it = controls.find(id);
  return it != controls.end() ? it->second : nullptr;
}

std::string Mv_ImportDXF_Dialog::text(int id) const {
  // An id that is unknown or belongs to another kind of control gives the empty string.
  if (auto* e = item<QLineEdit>(id)) return e->text().toStdString();
  return "";
}

// Finds out the control's type by casts, so one call serves edits, buttons, labels and groups; an
// unknown id does nothing. A text that differs from the one in an edit fires textChanged and
// thereby runs on_value_update, just as typing does.
void Mv_ImportDXF_Dialog::set_text(int id, const std::string& value) {
  QWidget* w = GetDlgItem(id);
  const QString t = QString::fromStdString(value);
  if (auto* e = dynamic_cast<QLineEdit*>(w)) e->setText(t);
  if (auto* b = dynamic_cast<QAbstractButton*>(w)) b->setText(t);
  if (auto* l = dynamic_cast<QLabel*>(w)) l->setText(t);
  if (auto* g = dynamic_cast<QGroupBox*>(w)) g->setTitle(t);
}

// Each keystroke goes to on_value_update, and the end of editing to on_value_kill_focus, both with
// the control's id; that id alone decides where the value is stored.
QLineEdit* Mv_ImportDXF_Dialog::add_value_edit(int id, QRect r) {
  auto* e = add(id, new QLineEdit);
  e->setGeometry(r);
  e->setObjectName(QString("mv_dxf_edit_%1").arg(id));
  connect(e, &QLineEdit::textChanged, this, [this, id] { on_value_update(id); });
  connect(e, &QLineEdit::editingFinished, this, [this, id] { on_value_kill_focus(id); });
  return e;
}

// Run once before the dialog is used. The order matters: defaults first, then texts, then the
// pages, which need a parent before their tables are bound, and the layout last.
void Mv_ImportDXF_Dialog::OnInitDialog() {
  // While this is set, on_value_update takes only the five storey and opening values below and
  // leaves the tables alone.
  initialising = true;
  // Writing 1.5 and 0.9 into these edits is also what stores them: on_value_update puts them into
  // the default window height and parapet height.
  set_text(1189, format_number(1.5, 3, 0).GetString());
  set_text(1188, format_number(0.9, 3, 0).GetString());
  set_text(1178, format_number(defaults.floor_base, 3, 0).GetString());
  set_text(1176, format_number(defaults.floor_height, 3, 0).GetString());
  set_text(1187, format_number(defaults.ceiling_height, 3, 0).GetString());
  initialising = false;
  const std::pair<int, int> texts[] = {{3, 30351},    {1, 30352},    {1247, 30344}, {1249, 30328}, {1251, 30330},
                                       {1250, 30329}, {1248, 30349}, {1252, 30331}, {1253, 30332}, {1255, 30333},
                                       {1258, 30337}, {1245, 30348}, {1644, 30632}, {1539, 30632}, {1674, 30785},
                                       {1244, 30350}, {1671, 30872}, {1672, 30028}};
  for (const auto& [id, text_id] : texts) set_text(id, localized(text_id));
  set_text(2, "Cancel");
  set_text(1257, localized(30088) + ":");
  set_text(1669, localized(30871) + ":");
  set_text(1260, localized(30852) + ":");
  set_text(1261, localized(30853) + ":");
  setWindowTitle(qtext(30010));
  UpdateData(false);
  set_tab_kind(0);
  for (Mv_ImportDxf_TabPage* page : tabs->pages) {
    // The parent has to come first, since OnInitialUpdate attaches the table to the page as it
    // stands.
    page->create_page_window(this);
    page->OnInitialUpdate();
  }
  for (int id : {30011, 30012, 30013}) tabs->bar()->addTab(qtext(id));
  tabs->show_selected_tab_page();
  fill_units_combo();
  item<QSpinBox>(1254)->setValue(1);
  // Nothing can be entered or imported until load_dxf_file switches the inputs on.
  enable_inputs(false);
  // Lays the controls out at the present size without waiting for a real event; resizeEvent
  // accepts null for this call.
  resizeEvent(nullptr);
}

// Hides everything that depends on the kind and then shows what the kind needs. A control named in
// a row of the table below must also stand in kKindControls, or it would stay visible after the
// next switch.
void Mv_ImportDXF_Dialog::set_tab_kind(int kind) {
  tab_kind = kind;
  for (int id : kKindControls)
    if (QWidget* w = GetDlgItem(id)) w->hide();
  // A material label of 0 means that the kind has no material; the label then keeps its old text,
  // which is not seen because it is hidden.
  struct Kind {
    int group, material_label;
    std::vector<int> shown;
  };
  static const Kind kinds[] = {
      {30347, 30083, {1255, 1256, 1242, 1669, 1260, 1190, 1261, 1191, 1671, 1672}},
      {30346, 30087, {1255, 1256, 1242, 1257, 1264, 1258, 1188, 1259, 1189, 1669, 1671, 1672}},
      {30345, 0, {1255, 1259, 1187, 1672}}};
  // A kind out of range is drawn to the nearest row, so the table is not read outside its three
  // entries.
  const Kind& k = kinds[std::clamp(kind, 0, 2)];
  set_text(1246, localized(k.group));
  if (k.material_label != 0) set_text(1256, localized(k.material_label) + ":");
  // One label serves two edits: the ceiling's 1187 for kind 2 and the window's 1189 for kind 1.
  set_text(1259, localized(kind == 2 ? 30343 : 30338));
  for (int id : k.shown)
    if (QWidget* w = GetDlgItem(id)) w->show();
  // The chosen layer is kept per kind and the material names depend on the kind, so the lists are
  // rebuilt at each switch.
  fill_layer_combo();
  fill_material_combo();
  fill_lintel_combo();
}

void Mv_ImportDXF_Dialog::fill_layer_combo() {
  auto* c = item<QComboBox>(1241);
  c->clear();
  const CString& chosen = tab_kind == 0 ? walls_layer : tab_kind == 1 ? windows_layer : ceilings_layer;
  for (int i = 0; i < reader.layers.GetSize(); ++i)
    if (const auto* l = mv_list_at<Mv_DXF_Entity_Layer>(reader.layers, i)) c->addItem(QString::fromUtf8(l->name.GetString()));
  // A name that is not among the layers, such as before the first choice, gives -1 and leaves the
  // list without a selection.
  c->setCurrentIndex(c->findText(QString::fromUtf8(chosen.GetString())));
}

// Rebuilds the list but keeps the selected position, not the selected name. The three entries for
// making a new material come first, then for walls and windows the document's materials by group.
void Mv_ImportDXF_Dialog::fill_material_combo() {
  auto* c = item<QComboBox>(1242);
  // Has to be read before clear, which drops the selection.
  const int kept = c->currentIndex();
  c->clear();
  for (int id : {30697, 30699, 30698}) c->addItem(qtext(id));
  if (tab_kind == 0 || tab_kind == 1) {
    auto names = [&](const Mv_ObjectList& list, bool skip_generated) {
      for (int i = 0; i < list.GetSize(); ++i)
        if (const auto* m = mv_list_at<Mv_Material_Object>(list, i); m != nullptr && !(skip_generated && m->option_flag != 0))
          c->addItem(QString::fromUtf8(m->name.GetString()));
    };
    names(document.plain_masonry, false);
    // Reinforced masonry with a nonzero option_flag is left out; the other two groups are listed
    // in full.
    names(document.reinforced_masonry, true);
    names(document.reinforced_concrete, false);
  }
  // Set explicitly because the first item added to an empty list selects itself. Going from walls
  // with position 3 to ceilings, which have just items 0 to 2, gives -1.
  c->setCurrentIndex(kept < c->count() ? kept : -1);
}

void Mv_ImportDXF_Dialog::fill_lintel_combo() {
  auto* c = item<QComboBox>(1264);
  const int kept = c->currentIndex();
  c->clear();
  // The entry for making a new lintel is always item 0, even when the document has none.
  c->addItem(qtext(30700));
  for (int i = 0; i < document.lintels.GetSize(); ++i)
    if (const auto* m = mv_list_at<Mv_Material_Object>(document.lintels, i)) c->addItem(QString::fromUtf8(m->name.GetString()));
  c->setCurrentIndex(kept < c->count() ? kept : -1);
}

void Mv_ImportDXF_Dialog::fill_units_combo() {
  auto* c = item<QComboBox>(1240);
  c->clear();
  for (const char* unit : {"mm", "cm", "m"}) c->addItem(unit);
  c->setCurrentIndex(c->findText(defaults.unit.GetString()));
}

// The table includes the import button, id 1, so the inputs and the import are released together.
void Mv_ImportDXF_Dialog::enable_inputs(bool on) {
  for (int id : kInputControls)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
}

void Mv_ImportDXF_Dialog::update_pages() {
  for (Mv_ImportDxf_TabPage* page : tabs->pages) page->OnUpdate();
}

// With true the edits are read into the topology, with false the way is the opposite. The storey
// and opening values are not handled here; on_value_update keeps those in the defaults.
bool Mv_ImportDXF_Dialog::UpdateData(bool save) {
  if (!save) {
    set_text(1175, exchanged(topology.move_x));
    set_text(1177, exchanged(topology.move_y));
    set_text(1180, exchanged(topology.rounding_step));
    set_text(1190, exchanged(topology.in_plane_eccentricity));
    set_text(1191, exchanged(topology.out_of_plane_eccentricity));
    item<QPushButton>(1539)->setChecked(move_flag != 0);
    return true;
  }
  topology.move_x = parse_number(text(1175).c_str());
  topology.move_y = parse_number(text(1177).c_str());
  topology.in_plane_eccentricity = parse_number(text(1190).c_str());
  topology.out_of_plane_eccentricity = parse_number(text(1191).c_str());
  // The import divides by the rounding step: one of 0 or below is not taken.
  const double step = parse_number(text(1180).c_str());
  // Written as a negation so that a NaN is refused as well. By then the offsets and eccentricities
  // are already stored; only the step keeps its last valid value.
  if (!(step > 0.0)) return false;
  topology.rounding_step = step;
  return true;
}

// Stores a value as it is typed and passes it on to the objects it concerns. The id selects the
// target; values without a case of their own go through UpdateData.
void Mv_ImportDXF_Dialog::on_value_update(int id) {
  if (initialising && id != 1178 && id != 1176 && id != 1187 && id != 1188 && id != 1189) return;
  auto* edit = item<QLineEdit>(id);
  // normalize_edit_number may rewrite the text, which would fire textChanged and call this method
  // again from within.
  const QSignalBlocker quiet(edit);
  normalize_edit_number(edit);
  const std::string typed = edit->text().toStdString();
  // A lone minus is the start of a negative number, so nothing is stored yet; on_value_kill_focus
  // settles it if no digit follows.
  if (typed == "-") return;
  const double v = parse_number(typed.c_str());
  // Only selected walls and windows are moved to the new base; the others keep their level.
  auto selected_levels = [&](double z0) {
    for (int i = 0; i < topology.walls.GetSize(); ++i)
      if (auto* w = mv_list_at<Mv_Topology_Wall>(topology.walls, i); w != nullptr && w->selected != 0) w->z0 = z0;
    for (int i = 0; i < topology.windows.GetSize(); ++i)
      if (auto* w = mv_list_at<Mv_Topology_Window>(topology.windows, i); w != nullptr && w->selected != 0) w->z0 = z0;
  };
  switch (id) {
    case 1178:
      defaults.floor_base = v;
      selected_levels(v);
      // Ceilings lie at the top of the storey: base 3 and height 2.8 give 5.8. The next case does
      // the same sum, so the level stays right whichever of the two values changes.
      topology.set_ceilings_level(defaults.floor_height + v);
      break;
    case 1176:
      defaults.floor_height = v;
      topology.set_walls_height(v);
      topology.set_windows_height(v);
      topology.set_ceilings_level(defaults.floor_base + v);
      break;
    case 1187:
      defaults.ceiling_height = v;
      topology.set_ceilings_height(v);
      break;
    case 1188:
      defaults.parapet_height = v;
      topology.set_windows_parapet_height(v);
      break;
    case 1189:
      defaults.window_height = v;
      topology.set_windows_opening_height(v);
      break;
    case 1175:
    case 1177:
      UpdateData(true);
      if (move_flag != 0) preview->update();
      break;
    default: UpdateData(true); break;
  }
  // The eccentricities reach the walls only by OnApplyDefaults, so typing them changes no table
  // row. During the initial fill the tables are not yet bound.
  if (id != 1190 && id != 1191 && !initialising) update_pages();
}

void Mv_ImportDXF_Dialog::on_value_kill_focus(int id) {
  auto* edit = item<QLineEdit>(id);
  // A minus left alone becomes "0", and that change stores the zero through on_value_update. For
  // 1190 the value still held by the topology is written back instead.
  if (edit->text() == "-") {
    if (id == 1190)
      UpdateData(false);
    else
      edit->setText("0");
  }
  // This runs after the minus was replaced: "-" in the step's edit has become "0", which
  // on_value_update did not accept, and is refused here.
  if (id == 1180 && !(parse_number(edit->text().toStdString().c_str()) > 0.0)) {
    // Refused at input: the tables and the import divide by the step.
    document.show_message_box(message(33140), MV_MB_EXCLAMATION);
    // The text put back is the step the topology already holds, so on_value_update has nothing to
    // do.
    const QSignalBlocker quiet(edit);
    edit->setText(QString::fromStdString(exchanged(topology.rounding_step)));
  }
  if ((id == 1175 || id == 1177) && move_flag != 0) {
    update_pages();
    preview->update();
  }
}

// Reads the drawing from a temporary copy and keeps the given path in reader.path. Returns false
// after a message if copying, opening or reading fails; the inputs are enabled only on success.
bool Mv_ImportDXF_Dialog::load_dxf_file(const QString& path) {
  reader.path = path.toUtf8().constData();
  const std::string copy = temporary_copy_name();
  std::error_code failed;
  if (!copy.empty())
    std::filesystem::copy_file(path.toStdString(), copy, std::filesystem::copy_options::overwrite_existing, failed);
  // The copy reports errors through the error code and does not throw, so a failed copy ends in
  // the same message as a failed open.
  if (copy.empty() || failed || !reader.open(copy.c_str())) {
    std::filesystem::remove(copy, failed);
    document.show_message_box(message(30728), MV_MB_EXCLAMATION);
    return false;
  }
  const bool read = reader.read();
  // Called before the result is tested, so it runs whether or not reading succeeded.
  reader.delete_file();
  if (!read) {
    document.show_message_box(message(30728) + "\n\n" + reader.error, MV_MB_EXCLAMATION);
    return false;
  }
  // The new drawing brings other layers; a layer name chosen earlier is selected again if the
  // drawing has it too.
  fill_layer_combo();
  fill_material_combo();
  fill_lintel_combo();
  char count[32];
  std::snprintf(count, sizeof count, "%ld", static_cast<long>(reader.layers.GetSize()));
  setWindowTitle(QString::fromStdString(localized(30010) + " - " + path.toStdString() + ", " + count + " " +
                                        localized(30617)));
  enable_inputs(true);
  return true;
}

void Mv_ImportDXF_Dialog::OnLoadDxf() {
  // Switched off first and on again only at the end of a successful load, so a cancelled or failed
  // choice leaves the inputs disabled.
  enable_inputs(false);
  QFileDialog files(this, "Open DXF File", QString(), "DXF file format(*.dxf) (*.dxf);;All Files (*.*) (*)");
  files.setObjectName("mv_dxf_file_dialog");
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setFileMode(QFileDialog::ExistingFile);
  if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) {
    document.show_message_box(message(30728), MV_MB_EXCLAMATION);
    return;
  }
  load_dxf_file(files.selectedFiles().front());
}

// Converts the chosen layer into objects of the current kind.
void Mv_ImportDXF_Dialog::OnLayerSelChange() {
  // The name is kept for the current kind, so that fill_layer_combo can select it again when the
  // user comes back to this tab.
  const CString name = item<QComboBox>(1241)->currentText().toUtf8().constData();
  (tab_kind == 0 ? walls_layer : tab_kind == 1 ? windows_layer : ceilings_layer) = name;
  // Receives positions in the ceiling list, not object ids; they are used at once, before anything
  // can shift the list.
  std::vector<int> failed;
  if (mv_dxf_convert_layer(topology, reader, tab_kind, name, defaults, &failed)) {
    // Shows the unit that stands in the defaults after the walls are converted.
    if (tab_kind == 0) fill_units_combo();
    // A ceiling whose loading areas could not be traced goes to the geometry editor.
    for (int index : failed)
      if (auto* c = mv_list_at<Mv_Topology_Ceiling>(topology.ceilings, index))
        mv_edit_ceiling_geometry(document, *c, this, 353, &topology.walls, topology.move_x, topology.move_y);
  }
  update_pages();
  preview->update();
  UpdateData(false);
}

void Mv_ImportDXF_Dialog::OnUnitsSelChange() {
  const CString chosen = item<QComboBox>(1240)->currentText().toUtf8().constData();
  // Old unit over new one: from mm to cm this is 0.001 / 0.01 = 0.1, as 300 mm are 30 cm.
  const double factor = unit_size(defaults.unit) / unit_size(chosen);
  if (chosen != defaults.unit) {
    // The three lists are scaled by the same factor, so walls, windows and ceilings still fit one
    // another.
    topology.scale_walls(factor);
    topology.scale_windows(factor);
    topology.scale_ceilings(factor);
  }
  // Stored only after the factor was taken, since it is the starting unit of the next change.
  defaults.unit = chosen;
  update_pages();
  preview->update();
}

void Mv_ImportDXF_Dialog::apply_material_choice(bool walls, int32_t id) {
  (walls ? defaults.walls_material_id : defaults.parapet_material_id) = id;
}

// The first three entries are commands that open a material dialog; other entries match none of
// them and leave made null.
void Mv_ImportDXF_Dialog::OnMaterialSelChange() {
  auto* c = item<QComboBox>(1242);
  // Taken before the list is rebuilt below, which would lose it.
  const QString chosen = c->currentText();
  const std::pair<int, int> imports[] = {{30697, 30395}, {30699, 30397}, {30698, 30396}};
  Mv_Material_Object* made = nullptr;
  for (const auto& [text_id, kind] : imports) {
    if (chosen != qtext(text_id)) continue;
    const Mv_InputPageLinks& links = mv_input_page_links();
    std::unique_ptr<Mv_MaterialDialog> dialog = links.material_dialog ? links.material_dialog(kind, this) : nullptr;
    // Without a dialog to show, the choice is treated as one that made nothing.
    if (dialog == nullptr) break;
    made = kind == 30395   ? static_cast<Mv_Material_Object*>(document.new_plain_masonry(*dialog))
           : kind == 30397 ? static_cast<Mv_Material_Object*>(document.new_reinforced_concrete(*dialog))
                           : static_cast<Mv_Material_Object*>(document.new_reinforced_masonry(*dialog));
  }
  // Only a new material is remembered; an existing one is given by Apply.
  if (tab_kind == 0 || tab_kind == 1) apply_material_choice(tab_kind == 0, made != nullptr ? made->id : -1);
  fill_material_combo();
  // Selected by name because a new material may be listed ahead of others and shift the positions
  // that fill_material_combo keeps.
  c->setCurrentIndex(c->findText(made != nullptr ? QString::fromUtf8(made->name.GetString()) : chosen));
  update_pages();
}

void Mv_ImportDXF_Dialog::OnLintelSelChange() {
  auto* c = item<QComboBox>(1264);
  const QString chosen = c->currentText();
  QString select = chosen;
  if (tab_kind == 1) {
    if (chosen == qtext(30700)) {
      const Mv_InputPageLinks& links = mv_input_page_links();
      std::unique_ptr<Mv_MaterialDialog> dialog = links.material_dialog ? links.material_dialog(30398, this) : nullptr;
      // Named "Lintel" and the next id; a cancelled one is discarded.
      auto lintel = std::make_unique<Mv_Material_Lintel>();
      char number[32];
      std::snprintf(number, sizeof number, "%ld", static_cast<long>(document.next_material_id));
      // The number is only read here. The counter moves on when the dialog is confirmed, so with
      // 12 as the next id a cancelled lintel leaves 12 for the next one.
      lintel->name = CString(localized(30637).c_str()) + " " + number;
      if (dialog != nullptr && dialog->do_modal(lintel.get())) {
        document.set_modified();
        lintel->id = document.next_material_id++;
        defaults.lintel_id = lintel->id;
        // The name is read after the dialog, which was given the lintel to edit, and so the list
        // selects the name as it then stands.
        select = QString::fromUtf8(lintel->name.GetString());
        // The list takes ownership here and the pointer is empty afterwards, so id and name have
        // to be read before.
        mv_list_append(document.lintels, lintel.release());
      }
    } else if (const Mv_Material_Lintel* lintel = document.find_lintel_by_name(chosen.toUtf8().constData())) {
      defaults.lintel_id = lintel->id;
    }
  }
  update_pages();
  fill_lintel_combo();
  c->setCurrentIndex(c->findText(select));
}

// Gives the entered values to the selected objects and remembers the material and lintel as
// defaults. Ceilings have no branch; the button is hidden for them.
void Mv_ImportDXF_Dialog::OnApplyDefaults() {
  UpdateData(true);
  const CString material = item<QComboBox>(1242)->currentText().toUtf8().constData();
  const CString lintel_name = item<QComboBox>(1264)->currentText().toUtf8().constData();
  // Null if no material bears the selected text. The walls then still get their eccentricities but
  // keep their material.
  const Mv_Material_Object* m = document.find_material_by_name(material);
  if (tab_kind == 0) {
    if (m != nullptr) defaults.walls_material_id = m->id;
    for (int i = 0; i < topology.walls.GetSize(); ++i) {
      auto* w = mv_list_at<Mv_Topology_Wall>(topology.walls, i);
      if (w == nullptr || w->selected == 0) continue;
      w->in_plane_eccentricity = topology.in_plane_eccentricity;
      w->out_of_plane_eccentricity = topology.out_of_plane_eccentricity;
      if (m != nullptr) w->material_id = m->id;
    }
  } else if (tab_kind == 1) {
    if (m != nullptr) {
      defaults.parapet_material_id = m->id;
      for (int i = 0; i < topology.windows.GetSize(); ++i)
        if (auto* w = mv_list_at<Mv_Topology_Window>(topology.windows, i); w != nullptr && w->selected != 0)
          w->material_id = m->id;
    }
    // Looked up apart from the material, so either of the two can be applied without the other.
    if (const Mv_Material_Lintel* l = document.find_lintel_by_name(lintel_name)) {
      defaults.lintel_id = l->id;
      topology.set_windows_lintel(l->id);
    }
  }
  update_pages();
}

void Mv_ImportDXF_Dialog::OnRemoveSelected() {
  // A reference, so that the removal below works on the topology's own list for the current kind.
  Mv_ObjectList& list = tab_kind == 0 ? topology.walls : tab_kind == 1 ? topology.windows : topology.ceilings;
  std::vector<int> ids;
  for (int i = 0; i < list.GetSize(); ++i)
    if (const auto* o = mv_list_at<Mv_Topology_Object>(list, i); o != nullptr && o->selected != 0) ids.push_back(o->id);
  // Nothing is asked when nothing is selected. Removal runs from the end, because each one moves
  // the later entries down: going upwards, after removing entry 2 the old entry 3 would sit at 2
  // and be skipped.
  if (!ids.empty() &&
      document.show_message_box(mv_delete_question(document, ids).c_str(), MV_MB_YESNO_EXCLAMATION) == MV_IDYES)
    for (int i = list.GetSize() - 1; i >= 0; --i)
      if (const auto* o = mv_list_at<Mv_Topology_Object>(list, i); o != nullptr && o->selected != 0) list.RemoveAtC(i);
  update_pages();
  preview->update();
}

void Mv_ImportDXF_Dialog::OnMoveToggle() {
  // This flag, not the button's state, is what on_value_update, on_value_kill_focus and
  // OnMoveToCenter look at.
  move_flag = move_flag != 0 ? 0 : 1;
  if (move_flag == 0) return;
  update_pages();
  preview->update();
  UpdateData(false);
}

void Mv_ImportDXF_Dialog::OnMoveToCenter() {
  // Centring belongs to the move mode; outside it the user gets a message and nothing changes.
  if (move_flag == 0) {
    document.show_message_box(message(30876), 0);
    return;
  }
  topology.get_walls_extent();
  UpdateData(false);
  update_pages();
  preview->update();
}

void Mv_ImportDXF_Dialog::OnOK() {
  // Takes in the last edits. The result is not needed: a refused step leaves the previous valid
  // one in the topology.
  UpdateData(true);
  const Mv_DXF_ImportSettings settings{defaults.floor_base, defaults.floor_height, defaults.ceiling_height,
                                       number_of_floors};
  // A finished import closes the dialog as accepted and a cancelled one as rejected. Any other
  // result leaves it open with the user's data, so another attempt is possible.
  switch (mv_import_dxf_topology(document, topology, settings)) {
    case MV_DXF_IMPORTED:
      // The hook may be unset, so it is tested before the call.
      if (mv_input_page_links().fill_layers) mv_input_page_links().fill_layers();
      accept();
      break;
    case MV_DXF_CANCELLED: reject(); break;
    default: break;
  }
}

void Mv_ImportDXF_Dialog::resizeEvent(QResizeEvent* event) {
  if (event != nullptr) QDialog::resizeEvent(event);
  // A resize can arrive while the constructor is still adding controls; there is nothing complete
  // to place then.
  if (tabs == nullptr || GetDlgItem(1244) == nullptr) return;
  const int cx = width(), cy = height();
  // Below a height of 569 the layout stops shrinking. Half the extra height, in whole pixels, goes
  // to the preview: at 620 that is 51 / 2 = 25, making it 230 high. The right column starts at x,
  // which is 806 for a width of 1000.
  const int h = std::max(cy, 569), e = (h - 569) / 2, x = cx - 194;
  const std::pair<int, QRect> places[] = {
      {1244, QRect(7, 237 + e, cx - 12, h - 247 + e)}, {1243, QRect(14, 254 + e, cx - 26, h - 269 + e)},
      {3, QRect(x, 7, 180, 25)},        {1, QRect(x, 37, 180, 25)},         {2, QRect(x, 67, 180, 25)},
      {1644, QRect(x, 97, 180, 100)},   {1539, QRect(x + 15, 112, 120, 15)}, {1541, QRect(x + 15, 132, 15, 15)},
      {1542, QRect(x + 15, 152, 15, 15)}, {1175, QRect(x + 35, 132, 120, 20)}, {1177, QRect(x + 35, 152, 120, 20)},
      {1674, QRect(x + 5, 172, 170, 22)}, {1245, QRect(490, 7, cx - 691, 233 + e)},
      {1538, QRect(497, 28, cx - 705, 205 + e)}};
  // Each control is raised in turn, so a group frame has to stand in the table before the controls
  // inside it, or it would cover them.
  for (const auto& [id, r] : places)
    if (QWidget* w = GetDlgItem(id)) {
      w->setGeometry(r);
      w->raise();
      w->show();
    }
  // Must follow the loop, which has just raised the tab control above the pages.
  tabs->show_selected_tab_page();
  update();
}

// ---- the tree's page ----

Mv_ImportDxf_FormView::Mv_ImportDxf_FormView(CDorsellDoc* document, QWidget* parent)
    : Mv_FormView(323, document, parent) {
  auto* button = add_control(1042, new QPushButton);
  button->setObjectName("mv_import_dxf_button");
  connect(button, &QPushButton::clicked, this, [this] { OnImport(); });
  update_texts();
}

void Mv_ImportDxf_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  update_texts();
}

void Mv_ImportDxf_FormView::update_texts() {
  if (auto* b = item<QPushButton>(1042)) b->setText(QString::fromStdString(load_text(30115)));
}

void Mv_ImportDxf_FormView::OnSize(int type, int cx, int cy) {
  Mv_FormView::OnSize(type, cx, cy);
  if (QWidget* b = GetDlgItem(1042)) {
    // Keeps the button 7 pixels from the right edge: for a width of 500 it runs from 373 to 493.
    b->setGeometry(cx - 127, 7, 120, 25);
    b->show();
  }
}

void Mv_ImportDxf_FormView::OnImport() {
  if (document != nullptr) document->import_dxf();
  // The other views are refreshed once import_dxf has returned, whatever came of it; this page is
  // passed along as the sender.
  if (update_all_views) update_all_views(this);
}
