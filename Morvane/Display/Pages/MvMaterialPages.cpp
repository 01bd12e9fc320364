/*
 * Shows the document's material lists as pages, each with a table and, except for the mortars,
 * buttons to add, edit and remove. The selection is kept in the materials' own selected flags: the
 * table toggles them, and the buttons, Edit and Remove read them back from the list. A page's
 * template id decides its list, its dialogs and its exceptions. OnInitialUpdate creates the table,
 * whose OnSetup binds it to the list; until then the refreshing methods do nothing. Changes end in
 * a refreshed table, re-evaluated buttons and an update of the building view and the frame title.
 */
#include "Pages/MvMaterialPages.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

#include "App/LocalizedStrings.h"
#include "Dialogs/MvMaterialDialogs.h"
#include "Project/MvDorsellDoc.h"
#include "Tables/MvMeshTables.h"
#include "Tables/MvResultTables.h"

namespace {

constexpr uint32_t kSelectedBack = MV_GRID_SELECTED_BACK;

struct PageKind {
  int template_id;
  int tree_id;
  Mv_Material_FormView::Controls controls;
};

// One row per page. The template id must also be known to mv_material_list, and the tree id must
// lead to the same page in mv_create_material_page. The control ids fill Controls in the order of
// its members.
const PageKind kPages[] = {
    {357, 30393, {1275, 1276, 1277, 1278}}, {358, 30394, {1284, 1280, 1281, 1282}},
    {327, 30006, {1061, 1057, 1058, 1059}}, {359, 30007, {1289, 1285, 1286, 1287}},
    {330, 30395, {1072, 1073, 1074, 1075}}, {360, 30396, {1294, 1290, 1291, 1292}},
    {361, 30397, {1299, 1295, 1296, 1297}}, {362, 30398, {1304, 1300, 1301, 1302}},
    {386, 30506, {1484, 1485, 1486, 1487}},
};

const PageKind* page_kind(int template_id) {
  for (const PageKind& k : kPages)
    if (k.template_id == template_id) return &k;
  return nullptr;
}

// Heading rows (-1) and rows past the end give null, so callers need only one check.
Mv_Material_Object* material_in(Mv_ObjectList* list, long row) {
  if (list == nullptr || row < 0 || row >= list->GetSize()) return nullptr;
  return mv_list_at<Mv_Material_Object>(*list, static_cast<int>(row));
}

// True for an empty list as well, so a caller that acts on the answer has to check the size
// itself.
bool all_selected(const Mv_ObjectList& list) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (const Mv_Material_Object* m = mv_list_at<Mv_Material_Object>(list, i); m != nullptr && m->selected == 0)
      return false;
  return true;
}

int selected_count(const Mv_ObjectList& list) {
  int n = 0;
  for (int i = 0; i < list.GetSize(); ++i)
    if (const Mv_Material_Object* m = mv_list_at<Mv_Material_Object>(list, i); m != nullptr && m->selected != 0) ++n;
  return n;
}

std::string text(int id) { return load_localized_string(static_cast<unsigned>(id)); }

}  // namespace

// The ids are the template ids of kPages. Null for another id leaves the table without a data
// source.
Mv_ObjectList* mv_material_list(CDorsellDoc& d, int page_id) {
  switch (page_id) {
    case 357: return &d.bricks;
    case 358: return &d.mortars;
    case 327: return &d.concretes;
    case 359: return &d.reinforcements;
    case 330: return &d.plain_masonry;
    case 360: return &d.reinforced_masonry;
    case 361: return &d.reinforced_concrete;
    case 362: return &d.lintels;
    case 386: return &d.rc_rings;
    default: return nullptr;
  }
}

// ---- the table's data source ----

long Mv_Grid_Material_DataSource::GetNumRows() { return list != nullptr ? list->GetSize() : 0; }

// Row -1 is the top heading and column -1 the side heading. The corner's text follows the
// selection: it changes once all materials are selected, which is also when a click on it would
// clear them.
int Mv_Grid_Material_DataSource::GetCell(int col, long row, CUGCell* cell) {
  if (list == nullptr) return UG_NA;
  if (row == -1) {
    if (col == -1) cell->set_text(text(all_selected(*list) ? 30875 : 30874) + "\n#");
    if (col == 0) cell->set_text(text(30075));
    return UG_SUCCESS;
  }
  Mv_Material_Object* m = material_in(list, row);
  if (m == nullptr) return UG_NA;
  // Set before the columns are told apart, so the side heading is coloured together with the name.
  if (m->selected != 0) cell->set_back_color(kSelectedBack);
  if (col == -1) {
    cell->set_number(m->id, 0);
  } else if (col == 0) {
    // Only mortars have a display name of their own; the other pages show the stored name.
    const auto* mortar = page_id == 358 ? dynamic_cast<const Mv_Material_Mortar*>(m) : nullptr;
    cell->set_text(mortar != nullptr ? mortar->get_display_name().GetString() : m->name.GetString());
  }
  return UG_SUCCESS;
}

// The cell's content is ignored: writing to the side heading toggles the selection, and writing to
// another column changes nothing yet still reports success.
int Mv_Grid_Material_DataSource::SetCell(int col, long row, CUGCell*) {
  Mv_Material_Object* m = material_in(list, row);
  if (m == nullptr) return UG_ERROR;
  if (col == -1) m->selected = m->selected != 0 ? 0 : 1;
  return UG_SUCCESS;
}

// ---- the table ----

Mv_Grid_Material::Mv_Grid_Material(int page_id_, CDorsellDoc* document_, Mv_MaterialPageFrame* frame_)
    : document(document_), frame(frame_) {
  page_id = page_id_;
  setObjectName(QString("mv_material_grid_%1").arg(page_id_));
  // No in-place editing: the name is changed in the material's dialog.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
}

Mv_Material_Object* Mv_Grid_Material::material_at(long row) const { return material_in(source.list, row); }

// Runs again at each OnUpdate, so it must be repeatable: the list is looked up anew, but the data
// source is added only once.
void Mv_Grid_Material::OnSetup() {
  mv_setup_result_grid(*this, document, 35);
  if (GetSH_Width() != 60) SetSH_Width(60);
  source.page_id = page_id;
  if (document != nullptr) {
    source.list = mv_material_list(*document, page_id);
    if (source.list != nullptr) {
      // The index stays -1 until the source is added; refresh_table relies on this to tell whether
      // the table is bound.
      if (source_index < 0) source_index = AddDataSource(&source);
      SetDefDataSource(source_index);
      SetGridUsingDataSource(source_index);
    }
  }
  EnableUpdate(true);
  SetMultiSelectMode(false);
  evaluate_buttons();
}

// Edit needs exactly one selected material, Remove at least one: with two selected, Edit is off
// and Remove is on. Called after changes of the selection and of the list.
void Mv_Grid_Material::evaluate_buttons() {
  if (frame == nullptr || source.list == nullptr) return;
  const int n = selected_count(*source.list);
  if (QWidget* edit = frame->get_page_edit_button(page_id)) edit->setEnabled(n == 1);
  if (QWidget* remove = frame->get_page_remove_button(page_id)) remove->setEnabled(n >= 1);
}

void Mv_Grid_Material::redraw_building_view() {
  if (frame == nullptr) return;
  if (QWidget* view = frame->get_page_view(40002)) view->update();
}

// The toggle happens on release only, so that press and release together count as one change. The
// heading row is left out.
void Mv_Grid_Material::OnLClicked(int, long row, int updn) {
  if (updn == UG_BUTTON_UP && row != -1) {
    if (Mv_Material_Object* m = material_at(row)) m->selected = m->selected != 0 ? 0 : 1;
    evaluate_buttons();
    redraw_building_view();
  }
  RedrawAll();
}

// Clears the whole selection first, so that single_selected finds just this row whatever the
// preceding clicks have toggled.
void Mv_Grid_Material::OnDClicked(int, long row) {
  if (row == -1 || source.list == nullptr) return;
  for (int i = 0; i < source.list->GetSize(); ++i)
    if (Mv_Material_Object* m = mv_list_at<Mv_Material_Object>(*source.list, i)) m->selected = 0;
  if (Mv_Material_Object* m = material_at(row)) m->selected = 1;
  if (frame != nullptr) frame->edit_selected_item(page_id);
  // Evaluated after the edit because the edit may change the selection: an accepted concrete is
  // deselected.
  evaluate_buttons();
  RedrawAll();
}

// Space acts as a click on the row's side heading, Return and Enter as a double click. Other keys
// go to the base table.
void Mv_Grid_Material::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
    CUGCtrl::keyPressEvent(event);
    return;
  }
  // Without a current row the first one is used; in an empty table row 0 is already past the end
  // and nothing happens.
  const long row = GetCurrentRow() >= 0 ? GetCurrentRow() : 0;
  if (row >= GetNumberRows()) return;
  if (key == Qt::Key_Space) {
    OnSH_LClicked(-1, row, UG_BUTTON_DOWN);
    OnSH_LClicked(-1, row, UG_BUTTON_UP);
  } else {
    OnDClicked(std::max(GetCurrentCol(), 0), row);
  }
  event->accept();
}

// Toggles the row like OnLClicked; for row -1 material_at gives null and no flag changes.
void Mv_Grid_Material::OnSH_LClicked(int, long row, int updn) {
  if (updn == UG_BUTTON_UP) {
    if (Mv_Material_Object* m = material_at(row)) m->selected = m->selected != 0 ? 0 : 1;
    evaluate_buttons();
    redraw_building_view();
  }
  RedrawAll();
  redraw_building_view();
}

void Mv_Grid_Material::OnCB_LClicked(int updn) {
  if (updn == UG_BUTTON_UP && source.list != nullptr && source.list->GetSize() > 0) {
    // Decided once before the loop, since the loop changes the flags it depends on. With two of
    // three selected the value is 1 and all three become selected; the next click clears them.
    const int value = all_selected(*source.list) ? 0 : 1;
    for (int i = 0; i < source.list->GetSize(); ++i)
      if (Mv_Material_Object* m = mv_list_at<Mv_Material_Object>(*source.list, i)) m->selected = value;
  }
  evaluate_buttons();
  redraw_building_view();
  RedrawAll();
}

// ---- the pages ----

Mv_Material_FormView::Mv_Material_FormView(int template_id, Controls controls, CDorsellDoc* document_,
                                           Mv_MaterialPageFrame* frame_)
    : Mv_FormView(template_id, document_), ids(controls), frame(frame_) {
  edit_scope = 0;
  setObjectName(QString("mv_material_page_%1").arg(template_id));
  // The template: four buttons (the fourth, "IMPORT", has no command) and the placeholder.
  const int button_ids[] = {ids.add, ids.edit, ids.remove};
  const char* names[] = {"add", "edit", "remove"};
  for (int i = 0; i < 3; ++i) {
    auto* b = add_control(button_ids[i], new QPushButton);
    b->setObjectName(names[i]);
    // Hidden until OnSize has given them their places.
    b->hide();
  }
  // The label holds the place and the control id to which OnInitialUpdate attaches the table.
  add_control(ids.grid, new QLabel("GRID"));
  // The mortar page has no commands: its buttons are not connected, OnSize never shows them and
  // update_texts hides Remove.
  if (template_id != 358) {
    connect(button(ids.add), &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(button(ids.edit), &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(button(ids.remove), &QPushButton::clicked, this, [this] { OnRemove(); });
  } else {
    for (int id : {ids.add, ids.edit}) button(id)->setEnabled(false);
  }
}

// Qt takes a deleted child out of its parent, so the base destructor does not delete the table
// again.
Mv_Material_FormView::~Mv_Material_FormView() { delete grid_; }

void Mv_Material_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  // A repeated initial update replaces the table instead of adding a second one.
  if (grid_ != nullptr) {
    delete grid_;
    grid_ = nullptr;
  }
  grid_ = new Mv_Grid_Material(template_id(), document, frame);
  grid_->AttachGrid(this, GetDlgItem(ids.grid));
  // Clicks on the rows follow the buttons in the keyboard's order.
  setTabOrder(button(ids.remove), grid_);
  update_texts();
  // A page that already has a width is laid out now; otherwise that is left to a later OnSize.
  if (width() > 0) OnSize(0, width(), height());
}

// The table fills the page to the left of the button column. For cx = 800 it spans 7 to 666 and
// the buttons 673 to 793, which leaves gaps of 7.
void Mv_Material_FormView::OnSize(int, int cx, int cy) {
  if (GetDlgItem(ids.grid) == nullptr || button(ids.add) == nullptr) return;
  // Before the table exists, the placeholder takes its geometry.
  QWidget* table = grid_ != nullptr ? static_cast<QWidget*>(grid_) : GetDlgItem(ids.grid);
  table->setGeometry(7, 7, std::max(cx - 141, 0), std::max(cy - 7, 0));
  if (template_id() != 358) {
    const int ys[] = {7, 37, 67};
    const int bs[] = {ids.add, ids.edit, ids.remove};
    for (int i = 0; i < 3; ++i) {
      button(bs[i])->setGeometry(cx - 127, ys[i], 120, 25);
      button(bs[i])->show();
    }
  }
  if (grid_ != nullptr) {
    grid_->BestFit(0, grid_->GetNumberCols() - 1, static_cast<int>(grid_->GetNumberRows()), 1);
    grid_->FitToWindow(0, grid_->GetNumberCols() - 1);
    refresh_table();
  }
}

void Mv_Material_FormView::update_texts() {
  set_control_text(ids.add, text(30026));
  // Page 357 has its own text here; its OnEdit branch copies nothing back from the dialog.
  set_control_text(ids.edit, text(template_id() == 357 ? 30687 : 30027));
  set_control_text(ids.remove, text(30028));
  if (template_id() == 358) button(ids.remove)->hide();
  if (grid_ != nullptr) grid_->RedrawAll();
}

// Called whenever the page is shown, so changes made to the list in the meantime appear.
void Mv_Material_FormView::OnUpdate() {
  if (grid_ == nullptr) return;
  grid_->BestFit(0, grid_->GetNumberCols() - 1, static_cast<int>(grid_->GetNumberRows()), 1);
  grid_->OnSetup();
  grid_->FitToWindow(0, grid_->GetNumberCols() - 1);
  refresh_table();
}

void Mv_Material_FormView::refresh_table() {
  if (grid_ == nullptr || grid_->source_index < 0) return;
  grid_->SetGridUsingDataSource(grid_->source_index);
  grid_->RedrawAll();
}

// Calling setEnabled while painting causes no endless repainting, because Qt ignores a state that
// is already set.
void Mv_Material_FormView::paintEvent(QPaintEvent* event) {
  Mv_FormView::paintEvent(event);
  // Two selected concretes cannot be edited; the table's selection enables Edit again.
  if (template_id() == 327 && document != nullptr && selected_count(document->concretes) > 1)
    button(ids.edit)->setEnabled(false);
}

void Mv_Material_FormView::showEvent(QShowEvent* event) {
  Mv_FormView::showEvent(event);
  OnUpdate();
}

// Without a document there is nothing to ask about and the answer is yes. On false, OnRemove
// leaves the list as it is.
bool Mv_Material_FormView::confirm_change() {
  return document == nullptr || document->confirm_input_change(edit_scope);
}

void Mv_Material_FormView::update_all_views() {
  if (frame == nullptr) return;
  if (QWidget* view = frame->get_page_view(40002)) view->update();
  frame->OnUpdateFrameTitle();
}

// Null means either none selected, without a message, or several, after a message; the search
// stops at the second one. The document must not be null, which OnEdit checks beforehand.
Mv_Material_Object* Mv_Material_FormView::single_selected() {
  Mv_ObjectList* list = mv_material_list(*document, template_id());
  if (list == nullptr) return nullptr;
  Mv_Material_Object* found = nullptr;
  for (int i = 0; i < list->GetSize(); ++i) {
    Mv_Material_Object* m = mv_list_at<Mv_Material_Object>(*list, i);
    if (m == nullptr || m->selected == 0) continue;
    if (found != nullptr) {
      const int page = template_id();
      const std::string message =
          page == 357 ? "Cannot view multiple materials - please selected only one material"
          : page == 327 ? "Cannot edit multiple materials - please selected only one material"
                        : text(30457);
      const std::string caption = page == 357 || page == 327 ? "Morvane Error" : page == 359 ? "Mor_vane Error"
                                                                                            : text(30404);
      mv_window_message_box(this, message, caption, MV_MB_ERROR);
      return nullptr;
    }
    found = m;
  }
  return found;
}

// Concretes and reinforcements are created and appended here; for the derived kinds the document
// runs the dialog and returns null when nothing was added. The brick page only opens its dialog
// and refreshes the table.
void Mv_Material_FormView::OnAdd() {
  if (document == nullptr) return;
  CDorsellDoc& d = *document;
  switch (template_id()) {
    case 357: {
      Mv_Material_Brick_Dialog dialog(d, this);
      if (dialog.DoModal() == QDialog::Accepted) refresh_table();
      break;
    }
    case 327: {
      auto* concrete = new Mv_Material_Concrete;
      // The proposed name uses the next id without taking it: at 12 the name ends in 12, and after
      // a cancel the next attempt proposes 12 again.
      concrete->name.Format("%s %d", text(30006).c_str(), d.next_material_id);
      Mv_Material_Concrete_Dialog dialog(d, this);
      dialog.concrete = *concrete;
      if (dialog.DoModal() == QDialog::Accepted) {
        *concrete = dialog.concrete;
        // Set after the assignment, so the id held by the dialog's copy does not count.
        concrete->id = d.next_material_id++;
        // From here the list owns the concrete; only the cancelled branch deletes it.
        mv_list_append(d.concretes, concrete);
        // Marked modified, unlike the original, so that closing asks to save it.
        d.set_modified();
        refresh_table();
      } else {
        delete concrete;
      }
      break;
    }
    case 359: {
      auto* steel = new Mv_Material_Reinforcement;
      steel->name.Format("%s %d", text(30007).c_str(), d.next_material_id);
      Mv_Material_Reinforcement_Dialog dialog(d, this);
      dialog.reinforcement = *steel;
      if (dialog.DoModal() == QDialog::Accepted) {
        *steel = dialog.reinforcement;
        // As for the concrete, the id is used up only on acceptance.
        steel->id = d.next_material_id++;
        mv_list_append(d.reinforcements, steel);
        d.set_modified();
        refresh_table();
      } else {
        delete steel;
      }
      break;
    }
    case 330: {
      Mv_Material_PlainMas_Dialog dialog(d, this);
      if (d.new_plain_masonry(dialog) != nullptr) refresh_table();
      break;
    }
    case 360: {
      Mv_Material_ReinfMas_Dialog dialog(d, this);
      if (d.new_reinforced_masonry(dialog) != nullptr) refresh_table();
      break;
    }
    case 361: {
      Mv_Material_ReinforcedConcrete_Dialog dialog(d, this);
      if (d.new_reinforced_concrete(dialog) != nullptr) refresh_table();
      break;
    }
    case 362: {
      Mv_Material_Lintel_Dialog dialog(d, this);
      if (d.new_lintel(dialog) != nullptr) refresh_table();
      break;
    }
    case 386: {
      Mv_Material_RCRing_Dialog dialog(d, this);
      if (d.new_rc_ring(dialog) != nullptr) refresh_table();
      break;
    }
    default: break;
  }
  // Reached after a cancelled dialog too, where it merely refreshes.
  if (grid_ != nullptr) grid_->evaluate_buttons();
  update_all_views();
}

namespace {

// The working copy of a masonry, section or reinforced-concrete material edited in its
// dialog; on OK it is assigned to the stored material.
template <class T, class Dialog>
bool edit_copy(CDorsellDoc& d, Mv_Material_Object* stored, QWidget* parent) {
  // A stored material of another type ends the edit before a dialog opens.
  T* material = dynamic_cast<T*>(stored);
  if (material == nullptr) return false;
  // The dialog works on the copy, so a cancel leaves the stored material untouched.
  T copy(*material);
  Dialog dialog(d, parent);
  dialog.edit = 1;
  if (!dialog.do_modal(&copy)) return false;
  d.set_modified();
  *material = copy;
  return true;
}

}  // namespace

// Bricks open by name and return at once, concretes and reinforcements exchange whole records with
// their dialogs, and the remaining kinds go through edit_copy, whose result decides on the refresh
// below.
void Mv_Material_FormView::OnEdit() {
  if (document == nullptr) return;
  CDorsellDoc& d = *document;
  Mv_Material_Object* m = single_selected();
  if (m == nullptr) return;
  bool changed = false;
  switch (template_id()) {
    case 357: {
      Mv_Material_Brick_Dialog dialog(d, this);
      dialog.brick_name = m->name;
      dialog.DoModal();
      return;
    }
    case 327: {
      auto* concrete = dynamic_cast<Mv_Material_Concrete*>(m);
      if (concrete == nullptr) return;
      Mv_Material_Concrete_Dialog dialog(d, this);
      dialog.concrete = *concrete;
      dialog.edit = 1;
      if (dialog.DoModal() == QDialog::Accepted) {
        // The assignment replaces the whole record, so the id is kept aside: usage is looked up by
        // it, and an edit must not change it.
        const int32_t id = concrete->id;
        *concrete = dialog.concrete;
        concrete->id = id;
        // Deselected after the edit, so evaluate_buttons below turns Edit and Remove off.
        concrete->selected = 0;
        refresh_table();
        // The masonry and sections that use it take its values at their next derivation.
        d.set_modified();
        update_all_views();
      }
      break;
    }
    case 359: {
      auto* steel = dynamic_cast<Mv_Material_Reinforcement*>(m);
      if (steel == nullptr) return;
      Mv_Material_Reinforcement_Dialog dialog(d, this);
      dialog.reinforcement = *steel;
      dialog.edit = 1;
      if (dialog.DoModal() == QDialog::Accepted) {
        const int32_t id = steel->id;
        *steel = dialog.reinforcement;
        steel->id = id;
        // The steel stays selected after its edit.
        steel->selected = 1;
        refresh_table();
        d.set_modified();
        update_all_views();
      }
      break;
    }
    case 330: changed = edit_copy<Mv_Material_Masonry_Plain, Mv_Material_PlainMas_Dialog>(d, m, this); break;
    case 360: changed = edit_copy<Mv_Material_Masonry_Reinf, Mv_Material_ReinfMas_Dialog>(d, m, this); break;
    case 361:
      changed = edit_copy<Mv_Material_ReinforcedConcrete, Mv_Material_ReinforcedConcrete_Dialog>(d, m, this);
      break;
    case 362: changed = edit_copy<Mv_Material_Lintel, Mv_Material_Lintel_Dialog>(d, m, this); break;
    case 386: changed = edit_copy<Mv_Material_RCRing, Mv_Material_RCRing_Dialog>(d, m, this); break;
    default: break;
  }
  if (changed) {
    refresh_table();
    update_all_views();
  }
  if (grid_ != nullptr) grid_->evaluate_buttons();
}

// Asks once for all selected materials, then decides for each whether it may go; those still in
// use are kept.
void Mv_Material_FormView::OnRemove() {
  if (document == nullptr || template_id() == 358) return;
  CDorsellDoc& d = *document;
  Mv_ObjectList* list = mv_material_list(d, template_id());
  if (list == nullptr) return;
  // Within this method the name hides the member with the control ids.
  std::vector<int> ids;
  for (int i = 0; i < list->GetSize(); ++i)
    if (const Mv_Material_Object* m = mv_list_at<Mv_Material_Object>(*list, i); m != nullptr && m->selected != 0)
      ids.push_back(m->id);
  // With nothing selected the question is skipped and yes stays false.
  const bool yes = !ids.empty() && d.show_message_box(mv_delete_question(text(30895), ids).c_str(),
                                                      MV_MB_YESNO_EXCLAMATION) == MV_IDYES;
  if (yes && confirm_change()) {
    // Backwards, because a removal moves the later items down: with rows 1 and 2 selected, going
    // forwards would remove 1 and then step over the former 2, now at 1.
    for (int i = list->GetSize() - 1; i >= 0; --i) {
      const Mv_Material_Object* m = mv_list_at<Mv_Material_Object>(*list, i);
      if (m == nullptr || m->selected == 0) continue;
      // A used material is reported and stays in the list, still selected, while the loop goes on
      // with the others.
      const CString usage = d.describe_material_usage(m->id);
      if (!usage.IsEmpty()) {
        d.show_message_box(CString(text(30744).c_str()) + ": " + usage, 0);
        continue;
      }
      // The list owns its items, so m must not be used after this.
      list->RemoveAtC(i, 1);
      d.set_modified();
    }
  }
  refresh_table();
  if (grid_ != nullptr) grid_->evaluate_buttons();
  update_all_views();
}

// Defines the constructor of one page class. The result of page_kind is used without a check, so
// the id must have a row in kPages.
#define MV_MATERIAL_PAGE_BODY(ClassName, template_id)                                                    \
  ClassName::ClassName(CDorsellDoc* document, Mv_MaterialPageFrame* frame)                               \
      : Mv_Material_FormView(template_id, page_kind(template_id)->controls, document, frame) {}
MV_MATERIAL_PAGE_BODY(Mv_Material_Bricks_FormView, 357)
MV_MATERIAL_PAGE_BODY(Mv_Material_Mortar_FormView, 358)
MV_MATERIAL_PAGE_BODY(Mv_Material_Concrete_FormView, 327)
MV_MATERIAL_PAGE_BODY(Mv_Material_Reinforcement_FormView, 359)
MV_MATERIAL_PAGE_BODY(Mv_Material_PlainMasonry_FormView, 330)
MV_MATERIAL_PAGE_BODY(Mv_Material_ReinforcedMasonry_FormView, 360)
MV_MATERIAL_PAGE_BODY(Mv_Material_ConfinedMasonry_FormView, 361)
MV_MATERIAL_PAGE_BODY(Mv_Material_Lintels_FormView, 362)
MV_MATERIAL_PAGE_BODY(Mv_Material_RCRing_FormView, 386)
#undef MV_MATERIAL_PAGE_BODY

Mv_Material_FormView* mv_create_material_page(int tree_id, CDorsellDoc* document, Mv_MaterialPageFrame* frame) {
  // The tree ids are those of kPages; another id gives null. The page is created without a parent,
  // so the caller has to take it over.
  switch (tree_id) {
    case 30393: return new Mv_Material_Bricks_FormView(document, frame);
    case 30394: return new Mv_Material_Mortar_FormView(document, frame);
    case 30006: return new Mv_Material_Concrete_FormView(document, frame);
    case 30007: return new Mv_Material_Reinforcement_FormView(document, frame);
    case 30395: return new Mv_Material_PlainMasonry_FormView(document, frame);
    case 30396: return new Mv_Material_ReinforcedMasonry_FormView(document, frame);
    case 30397: return new Mv_Material_ConfinedMasonry_FormView(document, frame);
    case 30398: return new Mv_Material_Lintels_FormView(document, frame);
    case 30506: return new Mv_Material_RCRing_FormView(document, frame);
    default: return nullptr;
  }
}
