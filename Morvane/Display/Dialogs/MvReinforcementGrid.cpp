/*
 * Shows and edits a section's placed bars as table rows, working directly on the material the host
 * sets. mv_section_bars reduces the four section classes to one bar list and two extents, and the
 * row count, the cells, the steel ratio and the selection clicks build on it. An edit in the steel
 * column travels as a name to assign_material, which finds the steel or makes a new one through
 * the reinforcement dialog. The material must be set before OnSetup, which attaches the data
 * source. Selection lives in the bars themselves, so the host's picture can be repainted from the
 * same state.
 */
#include "Dialogs/MvReinforcementGrid.h"

#include <QComboBox>
#include <QStyledItemDelegate>

#include "App/LocalizedStrings.h"
#include "Dialogs/MvMaterialDialogs.h"
#include "Project/MvDorsellDoc.h"
#include "Tables/MvResultTables.h"

namespace {

// Positions this close to a face count as on it.
constexpr double kFaceTolerance = 1.1920928955078125e-07;

// Serves both as the drop list's first entry and as the key assign_material compares with, so both
// must come from this one string.
std::string import_new_text() { return load_localized_string(30425); }

// The drop list of the steel column.
class SteelDelegate : public QStyledItemDelegate {
 public:
  // The grid is also the delegate's Qt parent and deletes it, so the stored reference stays valid.
  explicit SteelDelegate(Mv_Grid_Reinforcement& grid) : QStyledItemDelegate(&grid), grid(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != 2) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setObjectName("steel_choice");
    // The names are read anew for each editor, so a steel made a moment ago in another row is
    // already offered.
    for (const std::string& name : grid.steel_choices()) box->addItem(QString::fromUtf8(name.c_str()));
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = dynamic_cast<QComboBox*>(editor);
    if (box == nullptr) {
      QStyledItemDelegate::setEditorData(editor, index);
      return;
    }
    // A text that is not in the list, such as the blank of a bar without steel, falls back to
    // entry 0, the import entry.
    const int at = box->findText(index.data(Qt::EditRole).toString());
    box->setCurrentIndex(at >= 0 ? at : 0);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* box = dynamic_cast<QComboBox*>(editor))
      model->setData(index, box->currentText(), Qt::EditRole);
    else
      QStyledItemDelegate::setModelData(editor, model, index);
  }

 private:
  Mv_Grid_Reinforcement& grid;
};

}  // namespace

// Returns false for null or another class and then leaves the three outputs untouched, so callers
// must test the result before using bars.
bool mv_section_bars(Mv_Material_Object* material, Mv_Reinforcements_Heap*& bars, double& u_limit, double& v_limit) {
  if (auto* m = dynamic_cast<Mv_Material_Lintel*>(material)) {
    bars = &m->bars, u_limit = m->b, v_limit = m->h;
  } else if (auto* r = dynamic_cast<Mv_Material_RCRing*>(material)) {
    bars = &r->bars, u_limit = r->b, v_limit = r->h;
  } else if (auto* c = dynamic_cast<Mv_Material_ReinforcedConcrete*>(material)) {
    bars = &c->bars, u_limit = c->length, v_limit = c->thickness;
  } else if (auto* s = dynamic_cast<Mv_Material_Masonry_Reinf*>(material)) {
    bars = &s->bars, u_limit = s->length, v_limit = s->thickness;
  } else {
    return false;
  }
  return true;
}

// Extents are in metres and steel areas in mm², hence the factor 1.0e-6. Four bars of 113 mm² in a
// 0.25 x 0.20 m section give 452e-6 / 0.05 * 100 = 0.904 per cent.
double mv_reinforcement_ratio(Mv_Material_Object* material, const CDorsellDoc& document) {
  Mv_Reinforcements_Heap* bars = nullptr;
  double W = 0.0, H = 0.0;
  // The negated comparison also turns away a NaN extent, and it keeps the division below from
  // meeting a zero area.
  if (!mv_section_bars(material, bars, W, H) || !(W * H > 0.0)) return 0.0;
  double steel_mm2 = 0.0;
  for (int i = 0; i < bars->GetSize(); ++i) {
    const Mv_Topology_Reinforcement* bar = bars->bar(i);
    if (bar == nullptr) continue;
    // A bar whose pointer is not set is resolved through its id; if that finds nothing either, the
    // bar adds no steel.
    const Mv_Material_Reinforcement* steel =
        bar->material != nullptr ? bar->material : document.find_reinforcement(bar->material_id);
    if (steel != nullptr) steel_mm2 += steel->area;
  }
  return steel_mm2 * 1.0e-6 / (W * H) * 100.0;
}

// ---- data source ----

long Mv_Grid_Reinforcement_DataSource::GetNumRows() {
  Mv_Reinforcements_Heap* bars = nullptr;
  double u = 0.0, v = 0.0;
  return mv_section_bars(material, bars, u, v) ? bars->GetSize() : 0;
}

// Row -1 is the heading row and column -1 the row numbers. Headings are answered before the
// material is checked, so they appear even when there is no section.
int Mv_Grid_Reinforcement_DataSource::GetCell(int col, long row, CUGCell* cell) {
  Mv_Reinforcements_Heap* bars = nullptr;
  double u_limit = 0.0, v_limit = 0.0;
  const bool has = mv_section_bars(material, bars, u_limit, v_limit);
  if (row == -1) {
    static const char* const headings[] = {"u [m]", "v [m]"};
    if (col == -1) cell->set_text("#");
    if (col == 0 || col == 1) cell->set_text(headings[col]);
    if (col == 2) cell->set_text(load_localized_string(30083));
    return col >= -1 && col <= 2 ? UG_SUCCESS : UG_NA;
  }
  if (!has || row < 0 || row >= bars->GetSize() || col < -1 || col > 2) return UG_NA;
  const Mv_Topology_Reinforcement* bar = bars->bar(static_cast<int>(row));
  if (bar == nullptr) return UG_NA;
  if (bar->selected != 0) cell->set_back_color(MV_GRID_SELECTED_BACK);
  if (col == -1) {
    cell->set_number(static_cast<double>(row + 1), 0);
  } else if (col == 2) {
    cell->set_text(bar->material != nullptr ? bar->material->name.GetString() : " ");
  } else {
    const double value = col == 0 ? bar->u : bar->v;
    const double limit = col == 0 ? u_limit : v_limit;
    cell->set_number(value, 3);
    // A bar on a face counts as outside. With a limit of 0.25, the values 0 and 0.25 turn red
    // while 0.249 does not; a NaN turns red as well.
    if (!(kFaceTolerance < value && value < limit - kFaceTolerance)) {
      cell->has_text_color = true;
      cell->text_color = MV_GRID_WARNING_TEXT;
    }
  }
  return UG_SUCCESS;
}

// Writes straight into the bar. Positions are stored unclamped, and one outside the section is
// merely coloured by GetCell.
int Mv_Grid_Reinforcement_DataSource::SetCell(int col, long row, CUGCell* cell) {
  Mv_Reinforcements_Heap* bars = nullptr;
  double u_limit = 0.0, v_limit = 0.0;
  if (!mv_section_bars(material, bars, u_limit, v_limit) || row < 0 || row >= bars->GetSize()) return UG_ERROR;
  Mv_Topology_Reinforcement* bar = bars->bar(static_cast<int>(row));
  if (bar == nullptr) return UG_ERROR;
  int result = UG_SUCCESS;
  if (col == -1) {
    cell->set_number(static_cast<double>(row + 1), 0);
    return UG_SUCCESS;
  }
  if (col == 0 || col == 1) {
    (col == 0 ? bar->u : bar->v) = mv_grid_cell_value(*cell);
  } else if (col == 2) {
    const bool assigned = assign_material(cell->text, *bar);
    // Runs whatever the outcome, so the host's derived values are refreshed even after a cancelled
    // dialog.
    if (steel_changed) steel_changed();
    // A name without a steel is refused for reinforced masonry only; the other sections report
    // success.
    if (!assigned && dynamic_cast<Mv_Material_Masonry_Reinf*>(material) != nullptr) result = UG_ERROR;
  } else {
    result = UG_ERROR;
  }
  if (invalidate_picture) invalidate_picture();
  return result;
}

bool Mv_Grid_Reinforcement_DataSource::assign_material(const std::string& name, Mv_Topology_Reinforcement& bar) {
  // The page's parent becomes the parent of the dialog below, so a page without one cannot assign
  // a steel.
  if (page == nullptr || page->parentWidget() == nullptr || document == nullptr) return false;
  if (name != import_new_text()) {
    bar.material = document->find_reinforcement_by_name(name.c_str());
    if (bar.material == nullptr) return false;
    bar.material_id = bar.material->id;
    return true;
  }
  auto* steel = new Mv_Material_Reinforcement;
  // The proposed name carries the coming id: with next_material_id at 12 it ends in "12". The
  // counter itself moves on only after OK.
  steel->name.Format("%s %d", load_localized_string(30007).c_str(), document->next_material_id);
  Mv_Material_Reinforcement_Dialog dialog(*document, page->parentWidget());
  // The dialog edits its own copy, so Cancel leaves the document and the bar as they were.
  dialog.reinforcement = *steel;
  if (dialog.DoModal() == QDialog::Accepted) {
    *steel = dialog.reinforcement;
    // The id must be set after the copy back, which overwrites the whole object. From the append
    // on, the list and the bar share this one object, so it must not be deleted here.
    steel->id = document->next_material_id++;
    mv_list_append(document->reinforcements, steel);
    document->set_modified();
    bar.material = steel;
    bar.material_id = steel->id;
  } else {
    delete steel;
  }
  // Cancel also counts as handled, so the cell edit is not refused.
  return true;
}

// ---- grid ----

Mv_Grid_Reinforcement::Mv_Grid_Reinforcement(int page_id_, CDorsellDoc* document, QWidget* parent) : CUGCtrl(parent) {
  page_id = page_id_;
  source.document = document;
  setObjectName("mv_bar_grid");
  setItemDelegate(new SteelDelegate(*this));
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::DoubleClicked);
  // Tab then moves on to the dialog's next control instead of the next cell.
  setTabKeyNavigation(false);
}

std::vector<std::string> Mv_Grid_Reinforcement::steel_choices() const {
  // The import entry is always present and first, even without a document; setEditorData relies on
  // its index 0.
  std::vector<std::string> names{import_new_text()};
  if (CDorsellDoc* doc = source.document)
    for (int i = 0; i < doc->reinforcements.GetSize(); ++i)
      if (const auto* r = mv_list_at<Mv_Material_Reinforcement>(doc->reinforcements, i))
        names.emplace_back(r->name.GetString());
  return names;
}

void Mv_Grid_Reinforcement::OnSetup() {
  CUGCellStyle cells;
  mv_setup_result_grid(*this, source.document, GetTH_Height());
  // Read back after the common setup, so only the cell type changes and the rest of that style is
  // kept.
  GetGridDefault(&cells);
  cells.cell_type_ex = 0;
  SetGridDefault(&cells);
  SetSH_Width(40);
  source.page = parentWidget();
  source.material = material;
  if (material != nullptr) {
    // The source is added once; a repeated OnSetup reuses its index and merely takes over the
    // current material.
    if (source_index < 0) source_index = AddDataSource(&source);
    SetDefDataSource(source_index);
    SetGridUsingDataSource(source_index);
  }
  EnableUpdate(true);
  SetMultiSelectMode(false);
}

void Mv_Grid_Reinforcement::OnDClicked(int, long) { StartEdit(); }

bool mv_is_bar_page(int page_id) {
  return page_id == MV_PAGE_LINTEL_BARS || page_id == MV_PAGE_RCRING_BARS || page_id == MV_PAGE_RC_BARS ||
         page_id == MV_PAGE_REINFMAS_BARS;
}

void Mv_Grid_Reinforcement::OnSH_LClicked(int, long row, int updn) {
  // Reacting to the press alone keeps the release of the same click from toggling the bar back.
  if (updn != UG_BUTTON_DOWN) return;
  Mv_Reinforcements_Heap* bars = nullptr;
  double u = 0.0, v = 0.0;
  if (material != nullptr && mv_is_bar_page(page_id) && mv_section_bars(material, bars, u, v))
    if (Mv_Topology_Reinforcement* bar = bars->bar(static_cast<int>(row))) {
      bar->selected = bar->selected != 0 ? 0 : 1;
      if (source.invalidate_picture) source.invalidate_picture();
    }
  RedrawAll();
}

void Mv_Grid_Reinforcement::OnCB_LClicked(int updn) {
  if (updn != UG_BUTTON_DOWN) return;
  Mv_Reinforcements_Heap* bars = nullptr;
  double u = 0.0, v = 0.0;
  if (material == nullptr || !mv_is_bar_page(page_id) || !mv_section_bars(material, bars, u, v)) return;
  // Clears the selection only if each bar is already selected. With three of four selected, the
  // first click selects all four and the next clears them.
  bool all = true;
  for (int i = 0; i < bars->GetSize(); ++i)
    if (const Mv_Topology_Reinforcement* bar = bars->bar(i); bar != nullptr && bar->selected == 0) all = false;
  for (int i = 0; i < bars->GetSize(); ++i)
    if (Mv_Topology_Reinforcement* bar = bars->bar(i)) bar->selected = all ? 0 : 1;
  RedrawAll();
  if (source.invalidate_picture) source.invalidate_picture();
}
