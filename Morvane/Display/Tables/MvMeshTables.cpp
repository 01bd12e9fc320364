/*
 * Shows the document's mesh nodes, elements or rigid links as an editable table with Add and
 * Remove buttons, one page per mode. The form view owns a grid and the grid a data source, which
 * works directly on the document's list, so a row number is a list index. Edits reach SetCell,
 * which asks the document before storing a value and marks it modified afterwards. Selection is
 * the flag in the mesh objects themselves, shared by table, Add and Remove. OnInitialUpdate has to
 * attach the grid before sizing and updating act on it.
 */
#include "Tables/MvMeshTables.h"

#include <QLabel>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "App/LocalizedStrings.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvMesh.h"

namespace {

enum { CTRL_GRID = 1039, CTRL_ADD = 1594, CTRL_REMOVE = 1595 };

// The node table's load columns: heading (string id, or a fixed text), document list, and
// the dof of a load the table creates.
struct LoadColumn {
  // Used only when fixed_heading is null; the entries with a fixed text carry 0 here.
  int heading_id;
  const char* fixed_heading;
  int list;
  int dof;
};
// The order is the column order: table column 4 is entry 0, column 7 is entry 3
// (MV_LOADS_PATTERN_1). GetCell and set_node_cell both index by column minus kFirstLoadColumn, so
// a new entry also needs the node column count of 14 (4 + 10) raised wherever it is written.
const LoadColumn kLoadColumns[] = {
    {32848, nullptr, MV_LOADS_VERTICAL_PUSHOVER, 3},  {0, "Mx PO", MV_LOADS_MOMENT_X_PUSHOVER, 4},
    {0, "My PO", MV_LOADS_MOMENT_Y_PUSHOVER, 5},      {32849, nullptr, MV_LOADS_PATTERN_1, 0},
    {32850, nullptr, MV_LOADS_PATTERN_2, 0},          {32851, nullptr, MV_LOADS_VERTICAL_STATIC, 3},
    {0, "Mx Static", MV_LOADS_MOMENT_X_STATIC, 4},    {0, "My Static", MV_LOADS_MOMENT_Y_STATIC, 5},
    {32852, nullptr, MV_LOADS_HORIZONTAL_X_STATIC, 0}, {32853, nullptr, MV_LOADS_HORIZONTAL_Y_STATIC, 2},
};
constexpr int kFirstLoadColumn = 4;
constexpr int kNodeHeadings[] = {30101, 30102, 30103, 30444};
constexpr int kElementHeadings[] = {30104, 30105, 30083};
constexpr int kLinkHeadings[] = {30107, 30817, 30818, 30101, 30102, 30103, 30108, 30110, 30112};

// The control ids of the three pages: table, Add, Remove.
struct PageControls {
  int grid, add, remove;
};
// The order in each line is table, Add, Remove. On the rigid link page Add has the higher id
// (1599) and Remove the lower (1598), the reverse of the other two pages.
PageControls controls_of(int mode) {
  switch (mode) {
    case MV_MESH_ELEMENTS: return {1040, 1596, 1597};
    case MV_MESH_RIGID_LINKS: return {1041, 1599, 1598};
    default: return {CTRL_GRID, CTRL_ADD, CTRL_REMOVE};
  }
}

std::string text_of(int id) { return ::load_localized_string(static_cast<unsigned>(id)); }

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  // Text of blanks only has no first character to cut from and becomes empty.
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Empty pieces are kept, so n separators give n + 1 pieces: "3,5," yields "3", "5" and "", and an
// empty text yields one empty piece.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == separator) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  pieces.push_back(piece);
  return pieces;
}

// A weight of the masters: "-" is 0; comma and point both separate the decimals.
double weight_of(std::string piece) {
  piece = trimmed(piece);
  if (piece == "-") return 0.0;
  std::replace(piece.begin(), piece.end(), ',', '.');
  // sscanf expects the decimal sign of the current locale, so both signs are first made a point
  // and then that sign. "0,5" and "0.5" both give 0.5 under either kind of locale; text that does
  // not start with a number gives 0.
  const char point = *std::localeconv()->decimal_point;
  std::replace(piece.begin(), piece.end(), '.', point);
  double value = 0.0;
  return std::sscanf(piece.c_str(), "%lg", &value) == 1 ? value : 0.0;
}

// With several loads on one node the last in the list is the one shown. set_node_cell writes all
// of them, so after an edit they agree. Null when the node has no load in this list.
Mv_Mesh_NodeLoad* last_load_of(const Mv_ObjectList& list, int node_id) {
  Mv_Mesh_NodeLoad* found = nullptr;
  for (int i = 0; i < list.GetSize(); ++i)
    if (auto* l = mv_list_at<Mv_Mesh_NodeLoad>(list, i); l != nullptr && l->node_id == node_id) found = l;
  return found;
}

int count_selected(const Mv_ObjectList* list) {
  int n = 0;
  if (list == nullptr) return 0;
  for (int i = 0; i < list->GetSize(); ++i)
    if (const auto* o = mv_list_at<Mv_Mesh_Object>(*list, i); o != nullptr && o->flag != 0) ++n;
  return n;
}

// The one place that ties a mode to its list. Null without a document or for an unknown mode,
// which callers have to check.
Mv_ObjectList* list_of(CDorsellDoc* document, int mode) {
  if (document == nullptr) return nullptr;
  switch (mode) {
    case MV_MESH_NODES: return &document->mesh_nodes;
    case MV_MESH_ELEMENTS: return &document->mesh_elements;
    case MV_MESH_RIGID_LINKS: return &document->mesh_rigid_links;
    default: return nullptr;
  }
}

}  // namespace

// Ids 4 and 7 are appended to the question as "4, 7, ". A long selection is cut after ten ids and
// ends in ",... ", which keeps the message box small.
std::string mv_delete_question(const std::string& question, const std::vector<int>& ids) {
  std::string text = question + " ";
  int listed = 0;
  for (int id : ids) {
    text += std::to_string(id) + ", ";
    if (++listed == 10) {
      text += ",... ";
      break;
    }
  }
  return text;
}

// ---- data source ----

Mv_Mesh_Object* Mv_Grid_Mesh_DataSource::object_at(long row) const {
  // The heading row -1 and rows past the end give null, so a table that still shows rows of a
  // shortened list reads nothing beyond it.
  if (list == nullptr || row < 0 || row >= list->GetSize()) return nullptr;
  return mv_list_at<Mv_Mesh_Object>(*list, static_cast<int>(row));
}

long Mv_Grid_Mesh_DataSource::GetNumRows() { return list != nullptr ? list->GetSize() : 0; }

int Mv_Grid_Mesh_DataSource::GetNumCols() {
  // These counts have to match the heading arrays above, which GetCell indexes by column once it
  // has checked against them.
  switch (mode) {
    case MV_MESH_NODES: return 14;
    case MV_MESH_ELEMENTS: return 3;
    case MV_MESH_RIGID_LINKS: return 9;
    default: return 0;
  }
}

int Mv_Grid_Mesh_DataSource::GetCell(int col, long row, CUGCell* cell) {
  if (list == nullptr || cell == nullptr) return UG_NA;
  // Row -1 holds the column headings and column -1 the row headings; where both meet is the
  // corner, whose text tells whether every object is selected.
  if (row == -1) {
    if (col == -1) {
      const bool all = count_selected(list) == list->GetSize();
      cell->set_text(text_of(all ? 30875 : 30874) + "\n#");
      return UG_SUCCESS;
    }
    if (col < 0 || col >= GetNumCols()) return UG_NA;
    if (mode == MV_MESH_NODES)
      cell->set_text(col < kFirstLoadColumn ? text_of(kNodeHeadings[col])
                     : kLoadColumns[col - kFirstLoadColumn].fixed_heading != nullptr
                         ? kLoadColumns[col - kFirstLoadColumn].fixed_heading
                         : text_of(kLoadColumns[col - kFirstLoadColumn].heading_id));
    else
      cell->set_text(text_of(mode == MV_MESH_ELEMENTS ? kElementHeadings[col] : kLinkHeadings[col]));
    return UG_SUCCESS;
  }
  Mv_Mesh_Object* object = object_at(row);
  if (object == nullptr) return UG_NA;
  if (object->flag != 0) cell->set_back_color(MV_GRID_SELECTED_BACK);
  const int decimals = mode == MV_MESH_NODES ? 3 : 0;
  if (col == -1) {
    cell->set_number(object->id, 0);
    return UG_SUCCESS;
  }
  if (auto* n = dynamic_cast<Mv_Mesh_Node*>(object); n != nullptr && mode == MV_MESH_NODES) {
    if (col < 3) {
      cell->set_number(col == 0 ? n->x : col == 1 ? n->y : n->z, decimals);
    } else if (col == 3) {
      cell->set_check_box(n->support != 0);
    } else if (col < 14) {
      const LoadColumn& c = kLoadColumns[col - kFirstLoadColumn];
      // A node without a load in this list leaves the cell blank, which keeps it apart from a load
      // of 0.
      if (const Mv_Mesh_NodeLoad* l = last_load_of(document->node_loads[c.list], n->id)) cell->set_number(l->value, 3);
    } else {
      return UG_NA;
    }
    return UG_SUCCESS;
  }
  if (auto* e = dynamic_cast<Mv_Mesh_Element*>(object); e != nullptr && mode == MV_MESH_ELEMENTS) {
    if (col == 0 || col == 1) {
      cell->set_number(col == 0 ? e->node_i : e->node_j, 0);
    } else if (col == 2) {
      // An element whose reference finds no material leaves the cell blank. A long name is cut to
      // the buffer by snprintf.
      if (const Mv_Material_Object* m = document->find_material(e->reference)) {
        char text[512];
        std::snprintf(text, sizeof text, "%s (ID:%d) ", m->name.GetString(), m->id);
        cell->set_text(std::string(text) + (e->short_beam != 0 ? "short" : ""));
      }
    } else {
      return UG_NA;
    }
    return UG_SUCCESS;
  }
  if (auto* l = dynamic_cast<Mv_Mesh_RigidLink*>(object); l != nullptr && mode == MV_MESH_RIGID_LINKS) {
    if (col == 0) {
      std::string text;
      // Written as "3, 5, " with a separator after the last id as well; set_link_cell reads this
      // form back, since it stops at the empty piece at the end.
      for (int k = 0; k < l->nodes.GetSize(); ++k) text += std::to_string(l->nodes[k]) + ", ";
      cell->set_text(text);
    } else if (col == 1) {
      cell->set_check_box(l->inverse != 0);
    } else if (col == 2) {
      std::string text;
      for (int k = 0; k < l->master_weights.GetSize(); ++k) {
        char w[64];
        // Semicolons separate the weights because under some locales %f writes a comma as the
        // decimal sign.
        std::snprintf(w, sizeof w, "%f; ", l->master_weights[k]);
        text += w;
      }
      cell->set_text(text);
    } else if (col < 9) {
      // Columns 3 to 8 show tie[0] to tie[5], the same shift by 3 that set_link_cell uses.
      cell->set_check_box(l->tie[col - 3] != 0);
    } else {
      return UG_NA;
    }
    return UG_SUCCESS;
  }
  return UG_NA;
}

// Sends an edit to the object behind the row. The result starts as UG_ERROR and changes only when
// a value was stored, so a heading row, a column that can't be edited and a refusal by the
// document all end as errors.
int Mv_Grid_Mesh_DataSource::SetCell(int col, long row, CUGCell* cell) {
  Mv_Mesh_Object* object = object_at(row);
  if (object == nullptr || cell == nullptr || document == nullptr) return UG_ERROR;
  int result = UG_ERROR;
  if (col == -1) {
    // The row heading's double click writes the shown id back: the selection toggles.
    object->flag = object->flag != 0 ? 0 : 1;
    if (document->confirm_input_change(1)) {
      object->id = static_cast<int32_t>(std::trunc(mv_grid_cell_value(*cell)));
      result = UG_SUCCESS;
    }
  } else if (mode == MV_MESH_NODES) {
    result = set_node_cell(col, row, *cell);
  } else if (mode == MV_MESH_ELEMENTS) {
    auto* e = dynamic_cast<Mv_Mesh_Element*>(object);
    // The guard comes last in the condition, so the document is not asked about the material
    // column, which can't be edited here. The fraction of a typed number is cut off: 12.7 becomes
    // node id 12.
    if (e != nullptr && (col == 0 || col == 1) && document->confirm_input_change(1)) {
      const auto id = static_cast<int32_t>(std::trunc(mv_grid_cell_value(*cell)));
      (col == 0 ? e->node_i : e->node_j) = id;
      result = UG_SUCCESS;
    }
  } else if (mode == MV_MESH_RIGID_LINKS) {
    result = set_link_cell(col, row, *cell);
  }
  if (result == UG_SUCCESS) document->set_modified();
  // Runs after a refused edit too, so the view shows the state that was kept.
  if (redraw_view) redraw_view();
  return result;
}

int Mv_Grid_Mesh_DataSource::set_node_cell(int col, long row, const CUGCell& cell) {
  auto* n = dynamic_cast<Mv_Mesh_Node*>(object_at(row));
  // The row and column are checked before the guard, so the document is asked only about an edit
  // that can be stored.
  if (n == nullptr || col < 0 || col >= 14 || !document->confirm_input_change(1)) return UG_ERROR;
  // Kept with the three decimals that GetCell shows: 1.23456 is stored as 1.235.
  const double value = mv_round_to_decimals(mv_grid_cell_value(cell), 3);
  if (col < 3) {
    (col == 0 ? n->x : col == 1 ? n->y : n->z) = value;
  } else if (col == 3) {
    // The cell's value is not looked at: any edit of this column flips the flag, which is why
    // OnLClicked can pass an empty cell.
    n->support = n->support != 0 ? 0 : 1;
  } else {
    const LoadColumn& c = kLoadColumns[col - kFirstLoadColumn];
    Mv_ObjectList& loads = document->node_loads[c.list];
    bool found = false;
    // Goes through the whole list without stopping at the first match, so several loads on one
    // node all take the new value.
    for (int i = 0; i < loads.GetSize(); ++i)
      if (auto* l = mv_list_at<Mv_Mesh_NodeLoad>(loads, i); l != nullptr && l->node_id == n->id) {
        l->value = value;
        found = true;
      }
    // The first value typed into a blank cell creates the load, a typed 0 included, with the dof
    // of its column. An existing load keeps its own dof.
    if (!found) mv_list_append(loads, new Mv_Mesh_NodeLoad(n->id, value, c.dof));
  }
  return UG_SUCCESS;
}

int Mv_Grid_Mesh_DataSource::set_link_cell(int col, long row, const CUGCell& cell) {
  auto* l = dynamic_cast<Mv_Mesh_RigidLink*>(object_at(row));
  if (l == nullptr || col < 0 || col >= 9 || !document->confirm_input_change(1)) return UG_ERROR;
  // The typed list replaces the old one and ends at the first piece that is no positive number:
  // "3, 5, x, 7" keeps 3 and 5.
  if (col == 0) {
    l->nodes.RemoveAll();
    for (const std::string& piece : split(trimmed(cell.text), ',')) {
      const long id = std::strtol(piece.c_str(), nullptr, 10);
      if (id <= 0) break;
      l->nodes.Add(static_cast<int>(id));
    }
  } else if (col == 1) {
    l->inverse = l->inverse != 0 ? 0 : 1;
  } else if (col == 2) {
    l->master_weights.RemoveAll();
    // Split at semicolons only, because a comma may be a decimal sign: "0,5; -; 1" gives the
    // weights 0.5, 0 and 1.
    for (const std::string& piece : split(trimmed(cell.text), ';')) l->master_weights.Add(weight_of(piece));
  } else {
    l->tie[col - 3] = l->tie[col - 3] != 0 ? 0 : 1;
  }
  return UG_SUCCESS;
}

// ---- the table ----

Mv_Grid_Mesh::Mv_Grid_Mesh(int mode_, QWidget* parent) : CUGCtrl(parent), mode(mode_) {
  page_id = mode_;
  // Double click is left out of Qt's triggers because OnDClicked opens the editor itself. Without
  // Tab navigation the key leaves the table for the buttons, in the order set by OnInitialUpdate.
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  setTabKeyNavigation(false);
}

void Mv_Grid_Mesh::OnSetup() {
  const std::string face = document != nullptr ? document->interface_font.GetString() : "";
  CUGCellStyle cells;
  GetGridDefault(&cells);
  cells.font_index = AddFont(14, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, face.c_str());
  SetGridDefault(&cells);
  SetTH_Height(35);
  if (mode == MV_MESH_NODES) SetTH_Height(52);
  data_source.document = document;
  data_source.mode = mode;
  data_source.list = list_of(document, mode);
  // Looks up the grid's own callback at the time of the call, so that one may be set or replaced
  // after the setup.
  data_source.redraw_view = [this] {
    if (redraw_view) redraw_view();
  };
  // OnSetup runs again at each OnUpdate, so the source is added only the first time and its index
  // kept; its document and list are looked up anew each time.
  if (data_source_index < 0) data_source_index = AddDataSource(&data_source);
  SetDefDataSource(data_source_index);
  SetGridUsingDataSource(data_source_index);
  update_remove_button();
}

void Mv_Grid_Mesh::update_remove_button() {
  if (remove_button != nullptr) remove_button->setEnabled(count_selected(data_source.list) > 0);
}

void Mv_Grid_Mesh::OnDClicked(int col, long row) {
  GotoCell(col, row);
  StartEdit();
}

// A click on a check-box cell toggles its flag.
void Mv_Grid_Mesh::OnLClicked(int col, long row, int updn) {
  // Acts on the release only, otherwise one click would toggle the flag twice and change nothing.
  if (updn != UG_BUTTON_UP || row < 0) return;
  const bool check = (mode == MV_MESH_NODES && col == 3) || (mode == MV_MESH_RIGID_LINKS && (col == 1 || col >= 3));
  if (!check) return;
  CUGCell cell;
  SetCell(col, row, &cell);
  RedrawAll();
}

void Mv_Grid_Mesh::OnSH_LClicked(int col, long row, int updn) {
  (void)col;
  if (updn != UG_BUTTON_UP || data_source.list == nullptr || row < 0 || row >= data_source.list->GetSize()) return;
  auto* object = mv_list_at<Mv_Mesh_Object>(*data_source.list, static_cast<int>(row));
  if (object == nullptr) return;
  object->flag = object->flag != 0 ? 0 : 1;
  // The document remembers the object selected last, or -1 after a deselection. Selecting a mesh
  // object also drops the selected topology object; deselecting one leaves that as it is.
  if (document != nullptr) document->selected_mesh_id = object->flag != 0 ? object->id : -1;
  if (document != nullptr && object->flag != 0) document->selected_topology_id = -1;
  update_remove_button();
  if (redraw_view) redraw_view();
  RedrawAll();
}

void Mv_Grid_Mesh::OnCB_LClicked(int updn) {
  Mv_ObjectList* list = data_source.list;
  if (updn != UG_BUTTON_DOWN || list == nullptr) return;
  // Clears the selection only when every object is selected; a partial selection is completed
  // first. With 3 of 5 selected one click selects all 5, the next clears them.
  const int set = count_selected(list) == list->GetSize() ? 0 : 1;
  for (int i = 0; i < list->GetSize(); ++i)
    if (auto* o = mv_list_at<Mv_Mesh_Object>(*list, i)) o->flag = set;
  update_remove_button();
  if (redraw_view) redraw_view();
  RedrawAll();
}

// ---- the pages ----

Mv_MeshTable_FormView::Mv_MeshTable_FormView(int mode_, CDorsellDoc* document_, QWidget* parent)
    : Mv_FormView(mode_, document_, parent), mode(mode_) {
  const PageControls c = controls_of(mode);
  // The label only holds the table's place in the form: OnInitialUpdate attaches the grid to it,
  // and OnSize gives both the same rectangle.
  add_control(c.grid, new QLabel("GRID"));
  auto* add = add_control(c.add, new QPushButton("ADD"));
  auto* remove = add_control(c.remove, new QPushButton("REMOVE"));
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
  // Comes after the controls are added, because make_grid hands the Remove button to the grid.
  make_grid();
}

// The grid has no parent until it is attached, so Qt would not delete it for a page that was never
// set up. Once it has one, its destructor takes it off the parent's list, so it is not deleted
// twice.
Mv_MeshTable_FormView::~Mv_MeshTable_FormView() { delete grid_; }

void Mv_MeshTable_FormView::make_grid() {
  grid_ = new Mv_Grid_Mesh(mode);
  grid_->setObjectName(QString("mv_mesh_grid_%1").arg(mode));
  grid_->document = document;
  grid_->remove_button = remove_button();
  grid_->redraw_view = [this] {
    if (redraw_view) redraw_view();
  };
}

QPushButton* Mv_MeshTable_FormView::add_button() const { return item<QPushButton>(controls_of(mode).add); }
QPushButton* Mv_MeshTable_FormView::remove_button() const { return item<QPushButton>(controls_of(mode).remove); }
Mv_ObjectList* Mv_MeshTable_FormView::list() const { return list_of(document, mode); }

void Mv_MeshTable_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  // A grid with a parent was attached by an earlier call. It is replaced by a new one, which
  // starts without a data source index, before attaching again.
  if (grid_->parent() != nullptr) {
    delete grid_;
    make_grid();
  }
  grid_->AttachGrid(this, GetDlgItem(controls_of(mode).grid));
  // The keyboard reaches the table before the buttons, as in the template.
  QWidget::setTabOrder(grid_, add_button());
  QWidget::setTabOrder(add_button(), remove_button());
  update_texts();
  // Sizes the page once by hand, since OnSize skips the table as long as the grid is not attached.
  OnSize(0, width(), height());
}

void Mv_MeshTable_FormView::OnSize(int type, int cx, int cy) {
  Mv_FormView::OnSize(type, cx, cy);
  const PageControls c = controls_of(mode);
  QWidget* placeholder = GetDlgItem(c.grid);
  if (placeholder == nullptr) return;
  // At a width of 600 the table runs from 7 to 466 and the buttons from 473 to 593, with gaps of 7
  // between and beside them. The lower bound of 0 keeps the size from going negative in a narrow
  // window.
  const QRect r(7, 7, std::max(0, cx - 141), std::max(0, cy - 7));
  placeholder->setGeometry(r);
  GetDlgItem(c.add)->setGeometry(cx - 127, 7, 120, 25);
  GetDlgItem(c.add)->show();
  GetDlgItem(c.remove)->setGeometry(cx - 127, 37, 120, 25);
  GetDlgItem(c.remove)->show();
  if (grid_->parent() == nullptr) return;
  grid_->setGeometry(r);
  grid_->SetGridUsingDataSource(grid_->data_source_index);
  const int last = std::max(0, grid_->GetNumberCols() - 1);
  grid_->BestFit(0, last, 1, 1);
  grid_->FitToWindow(0, last);
  grid_->RedrawAll();
}

void Mv_MeshTable_FormView::OnUpdate() {
  if (grid_->parent() == nullptr) return;
  // OnSetup fetches the list for the current document again, so objects changed elsewhere appear
  // when the page is next shown.
  grid_->OnSetup();
  refresh();
  const int last = std::max(0, grid_->GetNumberCols() - 1);
  grid_->BestFit(0, last, 1, 1);
  grid_->FitToWindow(0, last);
  grid_->RedrawAll();
}

void Mv_MeshTable_FormView::showEvent(QShowEvent* event) {
  Mv_FormView::showEvent(event);
  OnUpdate();
}

void Mv_MeshTable_FormView::update_texts() {
  if (add_button() != nullptr && remove_button() != nullptr) {
    set_control_text(controls_of(mode).add, load_text(30026));
    set_control_text(controls_of(mode).remove, load_text(30028));
  }
  grid_->RedrawAll();
}

void Mv_MeshTable_FormView::refresh() {
  grid_->SetGridUsingDataSource(grid_->data_source_index);
  grid_->RedrawAll();
}

void Mv_MeshTable_FormView::show_row(long row) {
  // A row that is not in the table, such as -1 for an object not found, is ignored.
  if (grid_->parent() == nullptr || row < 0 || row >= grid_->GetNumberRows()) return;
  grid_->scrollTo(grid_->model()->index(static_cast<int>(row), 0));
}

void Mv_MeshTable_FormView::OnAdd() {
  Mv_ObjectList* objects = list();
  if (objects == nullptr) return;
  // New elements leave the analyses in place.
  if (mode != MV_MESH_ELEMENTS && !document->confirm_input_change(1)) return;
  // The count before adding limits the loop, so the copies appended at the end are not visited,
  // and it shows afterwards whether anything was copied.
  const int n = objects->GetSize();
  // A reference, so each id handed out also advances the counter itself. With 12 as the next id,
  // copies of two selected objects get 12 and 13 and the counter stands at 14.
  int32_t& next_id = next_mesh_id != nullptr ? *next_mesh_id : document->mesh_object_id_counter;
  for (int i = 0; i < n; ++i) {
    auto* o = mv_list_at<Mv_Mesh_Object>(*objects, i);
    if (o == nullptr || o->flag == 0) continue;
    // The original is deselected and the copy starts unselected, so pressing Add again makes a new
    // blank object rather than another copy.
    o->flag = 0;
    Mv_Mesh_Object* copy = nullptr;
    if (auto* node = dynamic_cast<Mv_Mesh_Node*>(o)) copy = new Mv_Mesh_Node(*node);
    else if (auto* e = dynamic_cast<Mv_Mesh_Element*>(o)) copy = new Mv_Mesh_Element(*e);
    else if (auto* l = dynamic_cast<Mv_Mesh_RigidLink*>(o)) copy = new Mv_Mesh_RigidLink(*l);
    if (copy == nullptr) continue;
    copy->flag = 0;
    // Loads are kept by node id and are not copied along, so the copy of a node starts without
    // those of its original.
    copy->id = next_id++;
    mv_list_append(*objects, copy);
  }
  // Nothing was copied, so a single new object of the page's kind is added, to be filled in
  // through the table.
  if (objects->GetSize() == n) {
    Mv_Mesh_Object* fresh = nullptr;
    if (mode == MV_MESH_NODES) {
      fresh = new Mv_Mesh_Node();
    } else if (mode == MV_MESH_ELEMENTS) {
      auto* e = new Mv_Mesh_Element();
      e->reference = -1;
      e->geometry_id = -1;
      e->source_id = -1;
      fresh = e;
    } else {
      fresh = new Mv_Mesh_RigidLink();
    }
    fresh->id = next_id++;
    mv_list_append(*objects, fresh);
  }
  document->set_modified();
  refresh();
}

void Mv_MeshTable_FormView::OnRemove() {
  Mv_ObjectList* objects = list();
  if (objects == nullptr) return;
  std::vector<int> ids;
  for (int i = 0; i < objects->GetSize(); ++i)
    if (const auto* o = mv_list_at<Mv_Mesh_Object>(*objects, i); o != nullptr && o->flag != 0) ids.push_back(o->id);
  // Two questions come before anything is removed: the user confirms the listed ids, then the
  // document is asked. Without a selection neither appears and the page is only refreshed.
  if (!ids.empty() &&
      message_box(mv_delete_question(load_text(30895), ids), MV_MB_YESNO_EXCLAMATION) == MV_IDYES) {
    if (!document->confirm_input_change(1)) return;
    if (mode == MV_MESH_NODES) {
      remove_nodes();
    } else {
      // Runs from the end because a removal moves the later objects down by one; going forward
      // would skip the object after each one removed.
      for (int i = objects->GetSize() - 1; i >= 0; --i)
        if (const auto* o = mv_list_at<Mv_Mesh_Object>(*objects, i); o != nullptr && o->flag != 0)
          objects->RemoveAtC(i, 1);
    }
    document->set_modified();
  }
  refresh();
  grid_->update_remove_button();
  if (redraw_view) redraw_view();
}

// Removes the selected nodes that nothing uses. A node that is an end of an element or listed in a
// rigid link stays, since removing it would leave them with an id that leads nowhere.
void Mv_MeshTable_FormView::remove_nodes() {
  Mv_ObjectList& nodes = document->mesh_nodes;
  for (int i = nodes.GetSize() - 1; i >= 0; --i) {
    const auto* node = mv_list_at<Mv_Mesh_Node>(nodes, i);
    if (node == nullptr || node->flag == 0) continue;
    std::string users;
    for (int k = 0; k < document->mesh_elements.GetSize(); ++k)
      if (const auto* e = mv_list_at<Mv_Mesh_Element>(document->mesh_elements, k);
          e != nullptr && (e->node_i == node->id || e->node_j == node->id))
        users += std::to_string(e->id) + ", ";
    for (int k = 0; k < document->mesh_rigid_links.GetSize(); ++k) {
      const auto* l = mv_list_at<Mv_Mesh_RigidLink>(document->mesh_rigid_links, k);
      if (l == nullptr) continue;
      for (int m = 0; m < l->nodes.GetSize(); ++m)
        if (l->nodes[m] == node->id) {
          users += std::to_string(l->id) + ", ";
          // One mention is enough, even if the link lists the node twice.
          break;
        }
    }
    // Each node that stays gets a message of its own. If element 12 and rigid link 3 use it, the
    // list reads "12, 3, ", elements first.
    if (!users.empty())
      message_box(load_text(30703) + users, 0);
    else
      nodes.RemoveAtC(i, 1);
  }
}
