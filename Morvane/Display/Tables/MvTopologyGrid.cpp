/*
 * Edits walls, windows and ceilings in tables that work either on the project's lists or on the
 * converted objects of a DXF import. OnSetup binds the data source to a list and a mode; GetCell
 * then formats each value and colours doubtful ones red, while SetCell passes an entry to the
 * store method of the mode. A successful store redraws the building view, marks the document
 * modified and repaints the table. Selection is a flag on each object, from which the buttons and
 * the corner heading are worked out. Dialogs, status bar and view are reached through the hooks of
 * mv_input_page_links, which may be empty and are tested before use.
 */
#include "Tables/MvTopologyGrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <string>

#include "App/LocalizedStrings.h"
#include "Dxf/MvDXFTopology.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTextFormat.h"
#include "Project/MvTopology.h"
#include "Tables/MvMeshTables.h"
#include "Tables/MvResultTables.h"
#include "Widgets/MvFormView.h"

namespace {

// 2^-23: the bounds of the red marks.
constexpr double kEps = 1.1920928955078125e-7;
// This is 1000 less the tolerance, so a dimension of 1000 fails; kLevelMax is 1000 plus the
// tolerance, so a level of 1000 passes.
constexpr double kDimensionMax = 999.9999998807907;
constexpr double kLevelMax = 1000.0000001192093;

// These checks only colour cells; the store methods do not call them, so a value out of range is
// kept and shown in red. A dimension of 0 fails, a level of 0 passes.
bool dimension_ok(double v) { return kEps < v && v < kDimensionMax; }
bool level_ok(double v) { return -kEps <= v && v <= kLevelMax; }
// Parapet and opening together must stay within the window's height: 1.0 and 1.5 fit a height of
// 2.5 but not one of 2.4. The tolerance absorbs the rounding of the sum.
bool openings_fit(const Mv_Topology_Window& w) {
  const double sum = w.parapet_height + w.opening_height;
  return -kEps <= sum && sum <= w.height + kEps;
}

// The string tables in the interface language.
std::string text_of(CDorsellDoc& doc, int id) {
  (void)doc;
  return ::load_localized_string(static_cast<unsigned>(id));
}

// A text of the string tables with its marks %1, %2 and %3 replaced by the values.
std::string filled(CDorsellDoc& doc, int id, const QString& v1, const QString& v2, const QString& v3) {
  // The three values go into one arg call, which replaces the marks in a single pass; a lintel
  // name that itself contains "%2" is therefore left as it is.
  return QString::fromStdString(text_of(doc, id)).arg(v1, v2, v3).toStdString();
}

// Why the window's lintel does not suit it, by the derivation's rules: one line for a
// lintel higher than the room above the opening, one for a lintel not as wide as the
// wall is thick; empty when it suits it or the window has none.
std::string lintel_faults(CDorsellDoc& doc, const Mv_Topology_Window& w) {
  const Mv_Material_Lintel* lintel = mv_lintel_of(doc, w);
  if (lintel == nullptr) return {};
  const QString name = QString::fromUtf8(lintel->name.GetString());
  std::string faults;
  // A negative room above the opening is given as 0 in the message.
  if (!mv_lintel_fits_above_opening(*lintel, w))
    faults = filled(doc, 33180, name, QString::number(lintel->h),
                    QString::number(std::max(mv_room_above_opening(w), 0.0)));
  // The line break is added only when the first fault is there, so a single fault gives a single
  // line.
  if (!mv_depth_fits(lintel->b, w.thickness))
    faults += (faults.empty() ? "" : "\n") +
              filled(doc, 33179, name, QString::number(lintel->b), QString::number(w.thickness));
  return faults;
}

// Only the text colour changes, so a red mark stays visible on the background of a selected row.
void mark_red(CUGCell* cell) {
  cell->has_text_color = true;
  cell->text_color = MV_GRID_WARNING_TEXT;
}

// The page's button of a command, null when it has none.
QWidget* page_button(Mv_FormView* page, int id) { return page != nullptr ? page->GetDlgItem(id) : nullptr; }

void append_names(std::vector<std::string>& out, const Mv_ObjectList& list) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (const auto* m = mv_list_at<Mv_Material_Object>(list, i)) out.emplace_back(m->name.GetString());
}

// The suffix is joined to the localized text; the two eccentricity columns of the walls use it to
// put their unit on a second line.
struct Heading {
  int text_id;
  const char* suffix;
};
// The position in these arrays is the column number. Order and length must match the cases of
// GetCell, the field arrays of the store methods and the counts of GetNumCols: 10 for walls, 11
// for windows, 7 for ceilings.
const Heading kWallHeadings[] = {{30077, ""}, {30078, ""}, {30084, ""}, {30079, ""},       {30080, ""},
                                 {30081, ""}, {30082, ""}, {30852, "\n[m]"}, {30853, "\n[m]"}, {30083, ""}};
const Heading kWindowHeadings[] = {{30077, ""}, {30078, ""}, {30084, ""}, {30079, ""}, {30080, ""}, {30081, ""},
                                   {30082, ""}, {30085, ""}, {30086, ""}, {30087, ""}, {30088, ""}};
const Heading kCeilingHeadings[] = {{30075, ""}, {30099, ""}, {30084, ""}, {30100, ""},
                                    {30403, ""}, {30103, ""}, {30506, ""}};

// A drop list that knows whether its current entry came from keys typed on it (the
// list's search by first letters) rather than from a choice in its popup.
class DropList : public QComboBox {
 public:
  using QComboBox::QComboBox;
  bool typing = false;
  // The current entry opens a dialog and a typed letter put it there.
  bool typed_onto_dialog_entry = false;

 protected:
  // The base class emits activated while it handles the key, so the flag has to be up around
  // exactly this call for the delegate to see it. Arrow keys that step through the closed list
  // pass here too and count as typing.
  void keyPressEvent(QKeyEvent* event) override {
    typing = true;
    QComboBox::keyPressEvent(event);
    typing = false;
  }
};

// The drop list of a material column: the names of the document, committed on choice.
// An entry that opens a dialog (its text ends in "...") is committed only when chosen,
// not when a typed letter lands on it.
class DropListDelegate : public QStyledItemDelegate {
 public:
  // The grid is made the parent because setItemDelegate takes no ownership; the delegate is then
  // deleted with the grid it refers to.
  explicit DropListDelegate(Mv_Grid_Topology& grid) : QStyledItemDelegate(&grid), grid(grid) {}

  // Columns without a list keep Qt's standard editor. The entries are read anew for each editor,
  // so a material added since the last edit is offered.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (grid.list_kind(index.column()) == 0) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new DropList(parent);
    box->setObjectName("mv_topology_drop_list");
    for (const std::string& name : grid.drop_list_items(index.column())) box->addItem(QString::fromStdString(name));
    // The activated signal comes only from the user's action, so the preselection made in
    // setEditorData does not commit anything.
    connect(box, &QComboBox::activated, box, [this, box] {
      box->typed_onto_dialog_entry = box->typing && box->currentText().endsWith("...");
      if (box->typed_onto_dialog_entry) return;
      // The method is const while the signals are not, hence the cast. The commit comes before the
      // close because it still needs the editor to read the choice from.
      auto* self = const_cast<DropListDelegate*>(this);
      Q_EMIT self->commitData(box);
      Q_EMIT self->closeEditor(box);
    });
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = dynamic_cast<QComboBox*>(editor);
    if (box == nullptr) return QStyledItemDelegate::setEditorData(editor, index);
    const int at = box->findText(index.data(Qt::DisplayRole).toString());
    // A cell whose text is not in the list, such as the blank of a missing material, preselects
    // the last entry, which drop_list_items always appends last.
    box->setCurrentIndex(at >= 0 ? at : box->count() - 1);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* box = dynamic_cast<DropList*>(editor);
    if (box == nullptr) return QStyledItemDelegate::setModelData(editor, model, index);
    // Qt also commits an editor that loses the focus, without passing through the activated
    // handler, so a dialog entry reached by typing has to be stopped here as well.
    if (box->typed_onto_dialog_entry) return;
    model->setData(index, box->currentText(), Qt::EditRole);
  }

 private:
  Mv_Grid_Topology& grid;
};

}  // namespace

// One set of hooks serves all the tables; it is created at the first call and lives until the
// program ends.
Mv_InputPageLinks& mv_input_page_links() {
  static Mv_InputPageLinks links;
  return links;
}

std::string mv_delete_question(CDorsellDoc& document, const std::vector<int>& ids) {
  return mv_delete_question(text_of(document, 30895), ids);
}

// ---- data source ----

Mv_Topology_Object* Mv_Grid_Topology_DataSource::object_at(long row) const {
  // Gives null for any row outside the list, including the heading row -1, and callers rely on
  // this as their range check.
  if (rows == nullptr || row < 0 || row >= rows->GetSize()) return nullptr;
  return mv_list_at<Mv_Topology_Object>(*rows, static_cast<int>(row));
}

long Mv_Grid_Topology_DataSource::GetNumRows() { return rows != nullptr ? rows->GetSize() : 0; }

int Mv_Grid_Topology_DataSource::GetNumCols() {
  switch (mode) {
    case MV_TOPOLOGY_WALLS: return 10;
    case MV_TOPOLOGY_WINDOWS: return 11;
    case MV_TOPOLOGY_CEILINGS: return 7;
    default: return 0;
  }
}

int Mv_Grid_Topology_DataSource::GetCell(int col, long row, CUGCell* cell) {
  if (rows == nullptr || document == nullptr || col < -1 || col >= GetNumCols()) return UG_NA;
  if (row == -1) {
    if (col == -1) {
      // The corner shows one text when every object is selected and another otherwise, by the same
      // test that OnCB_LClicked uses to choose between selecting and clearing. An empty list
      // counts as all selected.
      bool all = true;
      for (long r = 0; r < GetNumRows() && all; ++r)
        if (const Mv_Topology_Object* o = object_at(r)) all = o->selected != 0;
      cell->set_text(text_of(*document, all ? 30875 : 30874) + "\n#");
      return UG_SUCCESS;
    }
    const Heading& h = mode == MV_TOPOLOGY_WALLS     ? kWallHeadings[col]
                       : mode == MV_TOPOLOGY_WINDOWS ? kWindowHeadings[col]
                                                     : kCeilingHeadings[col];
    cell->set_text(text_of(*document, h.text_id) + h.suffix);
    return UG_SUCCESS;
  }
  Mv_Topology_Object* object = object_at(row);
  if (object == nullptr) return UG_NA;
  if (object->selected != 0) cell->set_back_color(MV_GRID_SELECTED_BACK);
  if (col == -1) {
    cell->set_number(object->id, 0);
    return UG_SUCCESS;
  }
  // The DXF tabs of walls and windows show the dimensions as the import rounds them.
  const double step = source_step();
  // The number of decimals follows from the rounding step: 0.01 has the logarithm -2 and gives 2,
  // while 0.005 has about -2.3, rounded down to -3, and gives 3. The red mark judges the stored
  // value, not the rounded one.
  auto dimension = [&](double v) {
    if (step > 0.0)
      cell->set_text(format_number(mv_round_to_dxf_step(v, step), static_cast<int>(-std::floor(std::log10(step))), 0)
                         .GetString());
    else
      cell->set_text(format_number(v, 3, 1).GetString());
    // The value is passed as formatted text, so this flag records that the cell still takes a
    // number.
    cell->takes_number = true;
    if (!dimension_ok(v)) mark_red(cell);
  };
  // Moved import objects keep their source coordinates and are shifted only for display: a stored
  // 100 with a move of -95 is shown as 5. The store methods take the same shift off again through
  // shift_of.
  const double dx = moved() ? topology->move_x : 0.0, dy = moved() ? topology->move_y : 0.0;
  // A material id that is no longer found is shown as a blank instead of failing.
  auto material = [&](int32_t id) {
    const Mv_Material_Object* m = document->find_material(id);
    cell->set_text(m != nullptr ? m->name.GetString() : " ");
  };
  if (auto* w = dynamic_cast<Mv_Topology_Wall*>(object)) {
    switch (col) {
      case 0: dimension(w->length); break;
      case 1: dimension(w->thickness); break;
      case 2: dimension(w->height); break;
      case 3: cell->set_number(w->xg + dx, 3); break;
      case 4: cell->set_number(w->yg + dy, 3); break;
      case 5:
        cell->set_number(w->z0, 3);
        if (!level_ok(w->z0)) mark_red(cell);
        break;
      case 6: cell->set_number(w->rotation, 3); break;
      case 7: cell->set_number(w->in_plane_eccentricity, 3); break;
      case 8: cell->set_number(w->out_of_plane_eccentricity, 3); break;
      default: material(w->material_id); break;
    }
  } else if (auto* o = dynamic_cast<Mv_Topology_Window*>(object)) {
    switch (col) {
      case 0: dimension(o->length); break;
      case 1: dimension(o->thickness); break;
      case 2:
        dimension(o->height);
        // The same test marks the height, parapet and opening cells, so all three turn red
        // together when the sum does not fit.
        if (!openings_fit(*o)) mark_red(cell);
        break;
      case 3:
      case 4:
        cell->set_number(col == 3 ? o->xg + dx : o->yg + dy, 3);
        // Marked where the position is entered, before the derivation refuses it.
        if (!is_dxf_page() && mv_wall_under_window(document->walls, *o) != nullptr) mark_red(cell);
        break;
      case 5:
        cell->set_number(o->z0, 3);
        if (!level_ok(o->z0)) mark_red(cell);
        break;
      case 6: cell->set_number(o->rotation, 3); break;
      case 7:
      case 8: {
        const double v = col == 7 ? o->parapet_height : o->opening_height;
        cell->set_number(v, 3);
        if (!level_ok(v) || !openings_fit(*o)) mark_red(cell);
        break;
      }
      case 9: material(o->material_id); break;
      default:
        material(o->lintel_material_id);
        // Marked where the lintel is chosen, before the derivation refuses or warns of it.
        cell->tool_tip = lintel_faults(*document, *o);
        // The fault text is both the tool tip and the condition of the mark, so a red lintel cell
        // always has its explanation.
        if (!cell->tool_tip.empty()) mark_red(cell);
        break;
    }
  } else if (auto* c = dynamic_cast<Mv_Topology_Ceiling*>(object)) {
    switch (col) {
      case 0: cell->set_text(c->name.GetString()); break;
      case 1: cell->set_number(c->area, 3); break;
      case 2:
        cell->set_number(c->height, 3);
        if (!dimension_ok(c->height)) mark_red(cell);
        break;
      // Columns 3 and 4 are counts of other objects, so SetCell refuses them and a double click
      // opens the ceiling editor instead.
      case 3: cell->set_number(c->points.GetSize(), 0); break;
      case 4: cell->set_number(c->loading_areas.GetSize(), 0); break;
      case 5: cell->set_number(c->level, 3); break;
      default: material(c->rc_ring_material_id); break;
    }
  } else {
    return UG_NA;
  }
  return UG_SUCCESS;
}

// Turns the chosen text into a material id. One of the five dialog texts opens the dialog for a
// new material and returns the id of what the document makes from it; any other text is looked up
// by name. With no hook, no dialog or no new material the old id is returned, so the object keeps
// its material.
int32_t Mv_Grid_Topology_DataSource::material_of_text(const std::string& text, int32_t old_id) {
  struct Import {
    int text_id;
    int kind_string_id;
  };
  // Pairs the text of a list entry with the id that selects both the dialog and the document's
  // method below. A dialog entry added to drop_list_items needs its pair here, or its text is
  // looked up as a material name.
  static const Import imports[] = {{30697, 30395}, {30698, 30396}, {30699, 30397}, {30700, 30398}, {30425, 30506}};
  for (const Import& i : imports) {
    if (text != text_of(*document, i.text_id)) continue;
    const Mv_InputPageLinks& links = mv_input_page_links();
    std::unique_ptr<Mv_MaterialDialog> dialog =
        links.material_dialog ? links.material_dialog(i.kind_string_id, grid != nullptr ? grid->window() : nullptr)
                              : nullptr;
    if (dialog == nullptr) return old_id;
    Mv_Material_Object* made = nullptr;
    switch (i.kind_string_id) {
      case 30395: made = document->new_plain_masonry(*dialog); break;
      case 30396: made = document->new_reinforced_masonry(*dialog); break;
      case 30397: made = document->new_reinforced_concrete(*dialog); break;
      case 30398: made = document->new_lintel(*dialog); break;
      default: made = document->new_rc_ring(*dialog); break;
    }
    return made != nullptr ? made->id : old_id;
  }
  return document->get_material_id(text.c_str());
}

// The cast to a reference throws if the list holds another type, so the mode and the list of a
// data source must always be set together.
int Mv_Grid_Topology_DataSource::store_wall(Mv_Topology_Object& object, int col, const CUGCell& cell) {
  auto& w = dynamic_cast<Mv_Topology_Wall&>(object);
  if (col == 9) {
    w.material_id = material_of_text(cell.text, w.material_id);
    return UG_SUCCESS;
  }
  // Indexed by columns 0 to 8 in the order of the headings. The entry is rounded to four decimals
  // before the shift is taken off, so it is the displayed coordinate that is round, not the stored
  // one.
  double* fields[] = {&w.length, &w.thickness, &w.height, &w.xg, &w.yg, &w.z0,
                      &w.rotation, &w.in_plane_eccentricity, &w.out_of_plane_eccentricity};
  *fields[col] = mv_round_to_decimals(mv_grid_cell_value(cell), 4) - shift_of(col);
  return UG_SUCCESS;
}

int Mv_Grid_Topology_DataSource::store_window(Mv_Topology_Object& object, int col, const CUGCell& cell) {
  auto& w = dynamic_cast<Mv_Topology_Window&>(object);
  if (col == 9) {
    w.material_id = material_of_text(cell.text, w.material_id);
    return UG_SUCCESS;
  }
  if (col == 10) {
    w.lintel_material_id = material_of_text(cell.text, w.lintel_material_id);
    return UG_SUCCESS;
  }
  const double v = mv_round_to_decimals(mv_grid_cell_value(cell), 4);
  // With a parapet of 1.0 and an opening of 1.2 the top is at 2.2; a new parapet of 1.5 leaves an
  // opening of 0.7. A parapet of 2.5 would leave -0.3, so the opening becomes 0 and the top rises
  // to 2.5.
  if (col == 7) {
    // The top of the opening stays where it was; the status bar says what that changed.
    const double opening = std::max(0.0, w.parapet_height - v + w.opening_height);
    // Runs before the new values are stored because the message quotes the old opening beside the
    // new one.
    if (opening != w.opening_height && mv_input_page_links().show_status) {
      mv_input_page_links().show_status(filled(*document, 33145, QString::fromStdString(text_of(*document, 30086)),
                                               QString::number(w.opening_height), QString::number(opening)));
    }
    w.opening_height = opening;
    w.parapet_height = v;
    return UG_SUCCESS;
  }
  // The null holds the place of column 7, which has already returned above, so that the later
  // index still matches its column.
  double* fields[] = {&w.length, &w.thickness, &w.height, &w.xg, &w.yg, &w.z0, &w.rotation, nullptr, &w.opening_height};
  *fields[col] = v - shift_of(col);
  return UG_SUCCESS;
}

// Area, height and ring material are stored directly. A level must first keep its distance from
// the project's other ceilings and then reorders them; the name is handled in SetCell and the
// counts cannot be stored.
int Mv_Grid_Topology_DataSource::store_ceiling(Mv_Topology_Object& object, long row, int col, const CUGCell& cell) {
  auto& c = dynamic_cast<Mv_Topology_Ceiling&>(object);
  switch (col) {
    case 1: c.area = mv_round_to_decimals(mv_grid_cell_value(cell), 4); return UG_SUCCESS;
    case 2: c.height = mv_round_to_decimals(mv_grid_cell_value(cell), 4); return UG_SUCCESS;
    case 6: c.rc_ring_material_id = material_of_text(cell.text, c.rc_ring_material_id); return UG_SUCCESS;
    case 5: break;
    default: return UG_ERROR;
  }
  const double v = mv_round_to_decimals(mv_grid_cell_value(cell), 4);
  for (int i = 0; i < document->ceilings.GetSize(); ++i) {
    const auto* other = mv_list_at<Mv_Topology_Ceiling>(document->ceilings, i);
    // The row number means the same ceiling only when the table shows the project's own list. For
    // an import list no row is skipped and the level is compared with all the project's ceilings.
    if (other == nullptr || (rows == &document->ceilings && i == row)) continue;
    // The distance is the other ceiling's height, but at least 0.1. Beside a ceiling at 3.0 with a
    // height of 0.2, levels between 2.8 and 3.2 are refused, while 2.8 and 3.2 themselves pass
    // thanks to the tolerance. The refusal comes before anything is changed.
    const double gap = std::max(0.1, other->height);
    const double g = other->level - v;
    if (-gap + kEps < g && g < gap - kEps) {
      document->show_message_box(text_of(*document, 30854).c_str(), MV_MB_EXCLAMATION);
      return UG_ERROR;
    }
  }
  c.level = v;
  // The outline points carry the level as their own z and have to follow it.
  for (int i = 0; i < c.outline.GetSize(); ++i)
    if (auto* p = mv_list_at<Mv_Point3D>(c.outline, i)) p->z = v;
  // Sorting can put another ceiling at this row, so the row number must not be used for this
  // object afterwards.
  document->sort_ceilings_by_level();
  return UG_SUCCESS;
}

int Mv_Grid_Topology_DataSource::SetCell(int col, long row, CUGCell* cell) {
  Mv_Topology_Object* object = object_at(row);
  if (object == nullptr || document == nullptr || col < -1 || col >= GetNumCols()) return UG_ERROR;
  // The row heading only toggles the selection; that is no change of the input, so it neither asks
  // for confirmation nor marks the document modified.
  if (col == -1) {
    object->selected = object->selected != 0 ? 0 : 1;
    if (grid != nullptr) grid->RedrawAll();
    return UG_SUCCESS;
  }
  const bool ceiling = mode == MV_TOPOLOGY_CEILINGS;
  if (ceiling && (col == 3 || col == 4)) return UG_ERROR;
  int result = UG_SUCCESS;
  // A new name skips the confirmation that the other columns of the project's tables ask for, but
  // the layers are filled again because of it.
  if (ceiling && col == 0) {
    object->name = cell->text.c_str();
    if (mv_input_page_links().fill_layers) mv_input_page_links().fill_layers();
  } else {
    // The converted objects of the DXF import are not the project's yet.
    if (!is_dxf_page() && !document->confirm_input_change(0)) return UG_ERROR;
    if (mode == MV_TOPOLOGY_WALLS)
      result = store_wall(*object, col, *cell);
    else if (mode == MV_TOPOLOGY_WINDOWS)
      result = store_window(*object, col, *cell);
    else
      result = store_ceiling(*object, row, col, *cell);
  }
  // A refused entry leaves the view, the modified mark and the table as they were.
  if (result == UG_SUCCESS) {
    if (mv_input_page_links().redraw_view) mv_input_page_links().redraw_view();
    document->set_modified();
    // A sorted level, a moved opening or a name changes other cells of the table too.
    if (grid != nullptr) grid->RedrawAll();
  }
  return result;
}

// ---- the table ----

Mv_Grid_Topology::Mv_Grid_Topology(int page_id_, CDorsellDoc* document, Mv_FormView* page) : page(page) {
  page_id = page_id_;
  source.document = document;
  source.grid = this;
  setItemDelegate(new DropListDelegate(*this));
  // Editing starts from the keyboard here; a double click is left out because OnDClicked decides
  // between the cell editor and the ceiling editor.
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  setTabKeyNavigation(false);
}

void Mv_Grid_Topology::OnSetup() {
  mv_setup_result_grid(*this, source.document, page_id == MV_TOPOLOGY_WALLS ? 52 : 35);
  SetSH_Width(40);
  // A list that is already set is kept, together with its mode. The import pages get the mode of
  // their kind here but no list, so they stay unbound until their list has been assigned and
  // OnSetup runs again.
  if (source.rows == nullptr && source.document != nullptr) {
    source.mode = page_id == MV_DXF_WALLS_PAGE     ? MV_TOPOLOGY_WALLS
                  : page_id == MV_DXF_WINDOWS_PAGE ? MV_TOPOLOGY_WINDOWS
                  : page_id == MV_DXF_CEILINGS_PAGE ? MV_TOPOLOGY_CEILINGS
                                                    : page_id;
    source.page_id = page_id;
    switch (page_id) {
      case MV_TOPOLOGY_WALLS: source.rows = &source.document->walls; break;
      case MV_TOPOLOGY_WINDOWS: source.rows = &source.document->windows; break;
      case MV_TOPOLOGY_CEILINGS: source.rows = &source.document->ceilings; break;
      default: break;
    }
  }
  if (source.rows != nullptr) {
    // OnSetup can run more than once, so the source is registered only the first time.
    if (source_index < 0) source_index = AddDataSource(&source);
    SetDefDataSource(source_index);
    SetGridUsingDataSource(source_index);
  }
  EnableUpdate(true);
  SetMultiSelectMode(false);
  update_buttons();
}

// The result 0 means a plain cell: DropListDelegate then uses the standard editor. The column
// numbers must match those that the store methods pass to material_of_text.
int Mv_Grid_Topology::list_kind(int col) const {
  switch (source.mode) {
    case MV_TOPOLOGY_WALLS: return col == 9 ? MV_LIST_WALL_MATERIAL : 0;
    case MV_TOPOLOGY_WINDOWS: return col == 9 ? MV_LIST_PARAPET_MATERIAL : col == 10 ? MV_LIST_LINTEL : 0;
    case MV_TOPOLOGY_CEILINGS: return col == 6 ? MV_LIST_RC_RING : 0;
    default: return 0;
  }
}

// Lists the document's materials first, then the entries that open a dialog, then one closing
// entry. A column without a list returns early and gets no closing entry.
std::vector<std::string> Mv_Grid_Topology::drop_list_items(int col) const {
  std::vector<std::string> items;
  CDorsellDoc* doc = source.document;
  if (doc == nullptr) return items;
  switch (list_kind(col)) {
    case MV_LIST_WALL_MATERIAL:
      append_names(items, doc->plain_masonry);
      append_names(items, doc->reinforced_masonry);
      append_names(items, doc->reinforced_concrete);
      for (int id : {30697, 30698, 30699}) items.push_back(text_of(*doc, id));
      break;
    case MV_LIST_LINTEL:
      append_names(items, doc->lintels);
      items.push_back(text_of(*doc, 30700));
      break;
    case MV_LIST_RC_RING:
      append_names(items, doc->rc_rings);
      items.push_back(text_of(*doc, 30425));
      break;
    // Parapets are offered plain masonry only, unlike walls, which may use all three masonry and
    // concrete lists.
    case MV_LIST_PARAPET_MATERIAL:
      append_names(items, doc->plain_masonry);
      items.push_back(text_of(*doc, 30697));
      break;
    default: return items;
  }
  items.push_back(text_of(*doc, 30507));
  return items;
}

// Has to be called after each change of the selection. Removing needs at least one selected
// object, whereas button 1039 of the ceilings needs exactly one.
void Mv_Grid_Topology::update_buttons() {
  if (source.is_dxf_page()) return;
  int selected = 0;
  for (long r = 0; r < source.GetNumRows(); ++r)
    if (const Mv_Topology_Object* o = source.object_at(r); o != nullptr && o->selected != 0) ++selected;
  const int remove_id = page_id == MV_TOPOLOGY_WALLS ? 1011 : page_id == MV_TOPOLOGY_WINDOWS ? 1034 : 1036;
  if (QWidget* b = page_button(page, remove_id)) b->setEnabled(selected >= 1);
  if (page_id == MV_TOPOLOGY_CEILINGS)
    if (QWidget* b = page_button(page, 1039)) b->setEnabled(selected == 1);
  if (page_id == MV_TOPOLOGY_WALLS)
    if (QWidget* b = page_button(page, 1013)) b->setEnabled(selected >= 1);
}

void Mv_Grid_Topology::OnSH_LClicked(int col, long row, int updn) {
  (void)col;
  if (updn != UG_BUTTON_DOWN) return;
  invalidate_preview();
  Mv_Topology_Object* object = source.object_at(row);
  if (object == nullptr || source.document == nullptr) return;
  // Shift selects all rows from the anchor to the clicked one, in either direction, and never
  // clears any. The anchor stays put, so a second Shift click starts from the same row; if it no
  // longer lies in the list, the click is a plain toggle.
  if ((QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0 && source.object_at(anchor_row) != nullptr) {
    for (long r = std::min(anchor_row, row); r <= std::max(anchor_row, row); ++r)
      if (Mv_Topology_Object* o = source.object_at(r)) o->selected = 1;
  } else {
    object->selected = object->selected != 0 ? 0 : 1;
    anchor_row = row;
  }
  // Selecting here drops the selected mesh object, so that the two kinds are not current at the
  // same time.
  if (object->selected != 0) source.document->selected_mesh_id = -1;
  source.document->selected_topology_id = object->id;
  update_buttons();
  if (mv_input_page_links().redraw_view) mv_input_page_links().redraw_view();
  RedrawAll();
}

void Mv_Grid_Topology::OnCB_LClicked(int updn) {
  if (updn != UG_BUTTON_DOWN || source.rows == nullptr) return;
  // Worked out completely before the second loop changes the flags. A partly selected list becomes
  // fully selected; only a fully selected one is cleared.
  bool all = true;
  for (long r = 0; r < source.GetNumRows() && all; ++r)
    if (const Mv_Topology_Object* o = source.object_at(r)) all = o->selected != 0;
  for (long r = 0; r < source.GetNumRows(); ++r)
    if (Mv_Topology_Object* o = source.object_at(r)) o->selected = all ? 0 : 1;
  invalidate_preview();
  update_buttons();
  if (mv_input_page_links().redraw_view) mv_input_page_links().redraw_view();
  RedrawAll();
}

void Mv_Grid_Topology::edit_ceiling(long row) {
  auto* ceiling = dynamic_cast<Mv_Topology_Ceiling*>(source.object_at(row));
  if (ceiling == nullptr || source.document == nullptr || !ceiling_editor) return;
  // An import ceiling is edited against the walls of the import and its move; a project ceiling
  // gets no wall list and a move of zero.
  const bool edited =
      source.topology != nullptr
          ? ceiling_editor(*source.document, *ceiling, window(), MV_DXF_CEILINGS_PAGE, &source.topology->walls,
                           source.topology->move_x, source.topology->move_y)
          : ceiling_editor(*source.document, *ceiling, window(), MV_TOPOLOGY_CEILINGS, nullptr, 0.0, 0.0);
  if (edited) {
    invalidate_preview();
    RedrawAll();
    if (mv_input_page_links().redraw_view) mv_input_page_links().redraw_view();
  }
}

void Mv_Grid_Topology::OnDClicked(int col, long row) {
  // Double clicks on the headings have negative rows and start no editing.
  if (row < 0) return;
  if (source.mode == MV_TOPOLOGY_CEILINGS && (col == 3 || col == 4))
    edit_ceiling(row);
  else
    StartEdit();
  update_buttons();
}

int Mv_Grid_Topology::OnEditFinish(int col, long row, const QString& text, bool cancelled) {
  (void)col, (void)row, (void)text, (void)cancelled;
  // The preview is dropped even when the edit was cancelled; the entry itself is stored by
  // SetCell, not here.
  invalidate_preview();
  return 1;
}

// The result 0 means no rounding step, and GetCell then uses its ordinary number format. As the
// topology is read right after moved(), that test must hold only when there is one.
double Mv_Grid_Topology_DataSource::source_step() const {
  return moved() && topology->rounding_step > 0.0 ? topology->rounding_step : 0.0;
}

// Only columns 3 and 4, the x and y positions of walls and windows, are shifted. With a move of
// -95 in x an entry of 6 is stored as 101, which GetCell shows as 6 again.
double Mv_Grid_Topology_DataSource::shift_of(int col) const {
  if (!moved()) return 0.0;
  return col == 3 ? topology->move_x : col == 4 ? topology->move_y : 0.0;
}
