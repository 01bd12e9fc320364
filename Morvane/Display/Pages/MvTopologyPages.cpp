/*
 * Runs the pages on which the walls, windows and ceilings of a building are listed and edited, and
 * keeps a register of the open building pages. The objects live in the document's lists, and which
 * rows are selected is a flag on the objects themselves, so buttons and table share it. A button
 * handler asks the document to confirm the change, edits the list, marks the project as modified
 * and reloads the table; where other views are affected it notifies them too. Ceilings carry a
 * second list along, their loads, which must keep the same order as the ceilings.
 */
#include "Pages/MvTopologyPages.h"

#include <QHeaderView>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "App/LocalizedStrings.h"
#include "Dialogs/MvCeilingEditor.h"
#include "Pages/MvCeilingLoadPage.h"
#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTextFormat.h"
#include "Project/MvTopology.h"

namespace {

// Message-box styles and answers of the copy question.
constexpr int kYesNoCancel = 3, kIdCancel = 2;

// The table's place in the page's template.
int grid_control_of(int template_id) {
  switch (template_id) {
    case MV_TOPOLOGY_WALLS: return 1012;
    case MV_TOPOLOGY_WINDOWS: return 1032;
    default: return 1038;
  }
}

}  // namespace

// ---- the common page ----

Mv_Topology_FormView::Mv_Topology_FormView(int template_id, CDorsellDoc* document, QWidget* parent)
    : Mv_FormView(template_id, document, parent) {
  edit_scope = 0;
  grid_ = add_control(grid_control_of(template_id), new Mv_Grid_Topology(template_id, document, this));
  grid_->ceiling_editor = mv_edit_ceiling_geometry;
  grid_->setObjectName(template_id == MV_TOPOLOGY_WALLS     ? "mv_walls_grid"
                       : template_id == MV_TOPOLOGY_WINDOWS ? "mv_windows_grid"
                                                            : "mv_ceilings_grid");
}

// The button gets no position here: OnSize places the ones whose ids button_ids lists. With
// auto-default off, Enter in a dialog does not press it.
QPushButton* Mv_Topology_FormView::add_button(int id, const char* name, std::function<void()> handler) {
  auto* b = add_control(id, new QPushButton);
  b->setObjectName(name);
  b->setAutoDefault(false);
  connect(b, &QPushButton::clicked, this, [handler = std::move(handler)] { handler(); });
  return b;
}

void Mv_Topology_FormView::OnInitialUpdate() {
  // The table is attached first, since both calls that follow work on it.
  grid_->AttachGrid(this, grid_);
  update_texts();
  OnSize(0, width(), height());
}

void Mv_Topology_FormView::OnSize(int type, int cx, int cy) {
  Mv_FormView::OnSize(type, cx, cy);
  // The table leaves a strip for the buttons: on a page 600 wide it runs from 7 to 466, and the
  // buttons from 473 to 593. They are 30 apart, so the third one starts at 67.
  grid_->setGeometry(7, 7, std::max(cx - 141, 0), std::max(cy - 7, 0));
  const std::vector<int> ids = button_ids();
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (QPushButton* b = button(ids[i])) {
      b->setGeometry(cx - 127, 7 + 30 * static_cast<int>(i), 120, 25);
      b->show();
    }
  const int last = grid_->GetNumberCols() - 1;
  grid_->BestFit(0, last, static_cast<int>(grid_->GetNumberRows()), template_id() == MV_TOPOLOGY_WALLS ? 2 : 1);
  grid_->FitToWindow(0, last);
  refresh_table();
}

void Mv_Topology_FormView::OnUpdate() {
  grid_->SetGridUsingDataSource(grid_->source_index);
  grid_->OnSetup();
  const int last = grid_->GetNumberCols() - 1;
  grid_->BestFit(0, last, static_cast<int>(grid_->GetNumberRows()), 1);
  grid_->FitToWindow(0, last);
  grid_->RedrawAll();
}

void Mv_Topology_FormView::refresh_table() {
  // A negative index means that no data source has been chosen yet, so there is nothing to load.
  if (grid_->source_index < 0) return;
  grid_->SetGridUsingDataSource(grid_->source_index);
  grid_->RedrawAll();
  grid_->update_buttons();
}

void Mv_Topology_FormView::notify_views() {
  // The links are optional, so each is tested before its call. The page passes itself along as the
  // sender of the change.
  if (mv_input_page_links().update_all_views) mv_input_page_links().update_all_views(this);
  if (mv_input_page_links().redraw_view) mv_input_page_links().redraw_view();
}

void Mv_Topology_FormView::show_row(long row) {
  // A row outside the table, or a table without columns, has no model index to scroll to, so the
  // request is ignored.
  if (row < 0 || row >= grid_->GetNumberRows() || grid_->GetNumberCols() == 0) return;
  grid_->scrollTo(grid_->model()->index(static_cast<int>(row), 0));
}

int Mv_Topology_FormView::selected_count() const { return static_cast<int>(selected_ids().size()); }

// The ids come in list order, and empty places in the list are skipped.
std::vector<int> Mv_Topology_FormView::selected_ids() const {
  std::vector<int> ids;
  const Mv_ObjectList& list = objects();
  for (int i = 0; i < list.GetSize(); ++i)
    if (const auto* o = mv_list_at<Mv_Topology_Object>(list, i); o != nullptr && o->selected != 0) ids.push_back(o->id);
  return ids;
}

namespace {

// Removes the selected objects (after the question and the change guard); false when
// the guard refused.
bool remove_selected(CDorsellDoc& doc, Mv_ObjectList& list, const std::vector<int>& ids, int results_only,
                     bool guard_each) {
  if (ids.empty()) return true;
  // Answering no also returns true, just as an empty selection does: the result tells whether the
  // guard refused, not whether something was removed.
  if (doc.show_message_box(mv_delete_question(doc, ids).c_str(), MV_MB_YESNO_EXCLAMATION) != MV_IDYES) return true;
  if (!guard_each && !doc.confirm_input_change(results_only)) return false;
  // Going from the end keeps the remaining indexes valid: with rows 1 and 3 selected, removing 3
  // first leaves row 1 where it was.
  for (int i = list.GetSize() - 1; i >= 0; --i) {
    const auto* o = mv_list_at<Mv_Topology_Object>(list, i);
    if (o == nullptr || o->selected == 0) continue;
    if (guard_each && !doc.confirm_input_change(results_only)) return false;
    list.RemoveAtC(i);
    // A ceiling's load stands at its position.
    if (&list == &doc.ceilings && i < doc.ceiling_loads.GetSize()) doc.ceiling_loads.RemoveAtC(i);
  }
  return true;
}

}  // namespace

// ---- walls ----

Mv_Walls_FormView::Mv_Walls_FormView(CDorsellDoc* document, QWidget* parent)
    : Mv_Topology_FormView(MV_TOPOLOGY_WALLS, document, parent) {
  add_button(1009, "mv_walls_add", [this] { OnAdd(); });
  add_button(1011, "mv_walls_remove", [this] { OnRemove(); });
  add_button(1013, "mv_walls_turn", [this] { OnChangeOrientation(); });
}

void Mv_Walls_FormView::update_texts() {
  set_control_text(1009, load_text(30026));
  set_control_text(1011, load_text(30028));
  set_control_text(1013, load_text(30873));
  grid_->RedrawAll();
}

namespace {

// Add of the walls and windows pages: copies of the selected objects, or one new one.
template <class T>
bool add_objects(CDorsellDoc& doc, Mv_ObjectList& list, int question_id) {
  if (!doc.confirm_input_change(0)) return false;
  // The count is fixed before anything is appended. The copy loop therefore does not reach its own
  // copies, and a size still equal to n later tells that nothing was copied.
  const int n = list.GetSize();
  int selected = 0;
  for (int i = 0; i < n; ++i)
    if (const auto* o = mv_list_at<T>(list, i); o != nullptr && o->selected != 0) ++selected;
  if (selected > 0) {
    char text[512];
    // The localized text is the format and takes the number of selected objects; a text longer
    // than the buffer is cut off.
    std::snprintf(text, sizeof text, ::load_localized_string(static_cast<unsigned>(question_id)).c_str(), selected);
    const int answer = doc.show_message_box(text, kYesNoCancel);
    if (answer == kIdCancel) return false;
    if (answer == MV_IDYES)
      for (int i = 0; i < n; ++i) {
        T* o = mv_list_at<T>(list, i);
        if (o == nullptr || o->selected == 0) continue;
        // Source and copy both end up unselected, so pressing Add again does not copy the same
        // objects once more.
        o->selected = 0;
        T* copy = new T(*o);
        copy->selected = 0;
        // The copy constructor duplicates the id as well, so the copy needs a new one from the
        // document's counter.
        copy->id = doc.next_object_id++;
        mv_list_append(list, copy);
      }
  }
  // Reached with the list unchanged when nothing was selected or the answer was no. With four
  // objects, two of them selected, yes gives six and no gives five.
  if (list.GetSize() == n) {
    T* made = new T;
    made->id = doc.next_object_id++;
    mv_list_append(list, made);
  }
  doc.set_modified();
  return true;
}

}  // namespace

void Mv_Walls_FormView::OnAdd() {
  if (add_objects<Mv_Topology_Wall>(*document, document->walls, 30937)) refresh_table();
}

void Mv_Walls_FormView::OnRemove() {
  if (!remove_selected(*document, document->walls, selected_ids(), 0, false)) return;
  document->set_modified();
  refresh_table();
  notify_views();
}

void Mv_Walls_FormView::OnChangeOrientation() {
  if (!document->confirm_input_change(0)) return;
  for (int i = 0; i < document->walls.GetSize(); ++i) {
    auto* w = mv_list_at<Mv_Topology_Wall>(document->walls, i);
    if (w == nullptr || w->selected == 0) continue;
    std::swap(w->length, w->thickness);
    // Brings the angle back into the range from 0 up to, but not including, 360: 300 becomes 390
    // and then 30, and -120 becomes -30 and then 330.
    w->rotation += 90.0;
    if (w->rotation >= 360.0) w->rotation -= 360.0;
    if (w->rotation < 0.0) w->rotation += 360.0;
  }
  document->set_modified();
  refresh_table();
  notify_views();
}

// ---- windows ----

Mv_Windows_FormView::Mv_Windows_FormView(CDorsellDoc* document, QWidget* parent)
    : Mv_Topology_FormView(MV_TOPOLOGY_WINDOWS, document, parent) {
  add_button(1033, "mv_windows_add", [this] { OnAdd(); });
  add_button(1034, "mv_windows_remove", [this] { OnRemove(); });
}

void Mv_Windows_FormView::update_texts() {
  set_control_text(1033, load_text(30026));
  set_control_text(1034, load_text(30028));
  grid_->RedrawAll();
}

void Mv_Windows_FormView::OnAdd() {
  if (add_objects<Mv_Topology_Window>(*document, document->windows, 30936)) refresh_table();
}

void Mv_Windows_FormView::OnRemove() {
  if (!remove_selected(*document, document->windows, selected_ids(), 0, false)) return;
  document->set_modified();
  refresh_table();
  notify_views();
}

// ---- ceilings ----

Mv_Ceilings_FormView::Mv_Ceilings_FormView(CDorsellDoc* document, QWidget* parent)
    : Mv_Topology_FormView(MV_TOPOLOGY_CEILINGS, document, parent) {
  add_button(1035, "mv_ceilings_add", [this] { OnAdd(); });
  add_button(1039, "mv_ceilings_edit", [this] { OnEdit(); });
  add_button(1036, "mv_ceilings_remove", [this] { OnRemove(); });
}

void Mv_Ceilings_FormView::update_texts() {
  set_control_text(1035, load_text(30026));
  set_control_text(1039, load_text(30027));
  set_control_text(1036, load_text(30028));
  grid_->RedrawAll();
}

// Follows a change to the list of ceilings: besides the table and the other views, the list of
// layers is filled again where that link is set.
void Mv_Ceilings_FormView::close_change() {
  refresh_table();
  notify_views();
  if (mv_input_page_links().fill_layers) mv_input_page_links().fill_layers();
}

// Completes a ceiling and appends it together with a load of its own. The load is a copy of
// load_source, or a default one when that is null. The list takes the pointer, so a caller must
// have set level and outline before the call.
void Mv_Ceilings_FormView::append_ceiling(Mv_Topology_Ceiling* ceiling, const Mv_CeilingLoad* load_source) {
  CDorsellDoc& doc = *document;
  // The outline has to be complete at this point, because areas and centroid are worked out from
  // it.
  ceiling->build_loading_areas();
  ceiling->compute_area_and_centroid();
  ceiling->id = doc.next_object_id++;
  ceiling->name = CString(::load_localized_string(30618).c_str()) + " " + int_to_text(doc.next_ceiling_number++);
  auto* load = load_source != nullptr ? new Mv_CeilingLoad(*load_source) : new Mv_CeilingLoad;
  load->id = doc.next_ceiling_load_id++;
  // Ceiling and load name each other by id, which replaces the ids that both copies brought along
  // from their sources.
  ceiling->ceiling_load_id = load->id;
  load->ceiling_id = ceiling->id;
  // Each list grows by one entry, so a ceiling and its load stand at the same index.
  // remove_selected relies on that when it removes both by position.
  mv_list_append(doc.ceiling_loads, load);
  mv_list_append(doc.ceilings, ceiling);
}

void Mv_Ceilings_FormView::OnAdd() {
  CDorsellDoc& doc = *document;
  if (!doc.confirm_input_change(0)) return;
  const int n = doc.ceilings.GetSize();
  // Of several ceilings at the same greatest level, the first in the list is taken.
  const Mv_Topology_Ceiling* highest = nullptr;
  for (int i = 0; i < n; ++i)
    if (const auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, i); c != nullptr &&
                                                                          (highest == nullptr || c->level > highest->level))
      highest = c;
  const double top = highest != nullptr ? highest->level : 0.0;
  // The next floor lies one storey up: the height from the floor on which the walls that
  // carry the top ceiling stand (their base where they stand on the ground) to it, and
  // the floor height with the copy's thickness where no wall carries it.
  double storey = 0.0;
  for (int i = 0; i < doc.walls.GetSize(); ++i) {
    const auto* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
    // Keeps the walls whose top lies less than 0.1 from the level of the top ceiling.
    if (w == nullptr || std::fabs(w->z0 + w->height - top) >= 0.1) continue;
    // Takes a lower ceiling as the wall's floor if the wall starts between its level and its upper
    // side, give or take 0.1. With ceilings at 2.8 (0.2 thick) and 5.8, a wall from 3.0 with
    // height 2.8 ends at 5.8 and stands on the lower ceiling; the base becomes 2.8, the storey 3.0
    // and the next level 8.8.
    double base = w->z0;
    for (int j = 0; j < n; ++j)
      if (const auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, j);
          c != nullptr && c->level < top - 0.1 && c->level - 0.1 <= w->z0 && w->z0 <= c->level + c->height + 0.1)
        base = std::min(base, c->level);
    // Where the walls give different heights, the largest one counts.
    storey = std::max(storey, top - base);
  }
  // Walls already standing on the top ceiling carry the next one at their top.
  double carried = 0.0;
  const double top_thickness = highest != nullptr ? highest->height : 0.0;
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
        highest != nullptr && w != nullptr && top - 0.1 <= w->z0 && w->z0 <= top + top_thickness + 0.1)
      carried = std::max(carried, w->z0 + w->height);
  // Walls already standing on the top ceiling come first, then the measured storey, then the
  // document's storey height plus the thickness. The values were worked out before any copy is
  // made, so ceilings copied together land on the same level instead of being stacked.
  auto next_level = [&](const Mv_Topology_Ceiling& c) {
    if (carried > top + 0.1) return carried;
    return top + (storey > 0.0 ? storey : doc.storey_height + c.height);
  };
  // Finds the load by its id. Null, when no load has that id, makes append_ceiling create a
  // default one.
  auto load_of = [&](const Mv_Topology_Ceiling& c) -> const Mv_CeilingLoad* {
    for (int i = 0; i < doc.ceiling_loads.GetSize(); ++i)
      if (const auto* l = mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, i); l != nullptr && l->id == c.ceiling_load_id)
        return l;
    return nullptr;
  };
  int copied = 0;
  // n is the size before the loop, so the appended copies are not visited.
  for (int i = 0; i < n; ++i) {
    auto* source = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, i);
    if (source == nullptr || source->selected == 0) continue;
    source->selected = 0;
    auto* copy = new Mv_Topology_Ceiling(*source);
    copy->selected = 0;
    // The level does not depend on the source's own: a copy of a lower ceiling also goes above the
    // top one.
    copy->level = next_level(*copy);
    append_ceiling(copy, load_of(*source));
    ++copied;
  }
  if (copied == 0) {
    Mv_Topology_Ceiling* made = nullptr;
    // An empty building starts with a square of 2 x 2 around the origin; the modulo closes it with
    // a line from the last corner to the first. Otherwise the top ceiling serves as the pattern,
    // but its load is not copied.
    if (highest == nullptr) {
      made = new Mv_Topology_Ceiling(0.0, 0.15);
      const Mv_Point2D corners[] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
      for (int k = 0; k < 4; ++k) made->add_line_between(corners[k], corners[(k + 1) % 4]);
    } else {
      made = new Mv_Topology_Ceiling(*highest);
      made->selected = 0;
      made->level = next_level(*made);
    }
    append_ceiling(made, nullptr);
  }
  doc.set_modified();
  close_change();
}

void Mv_Ceilings_FormView::OnRemove() {
  const std::vector<int> ids = selected_ids();
  if (!remove_selected(*document, document->ceilings, ids, 0, true)) return;
  if (!ids.empty()) document->set_modified();
  close_change();
}

void Mv_Ceilings_FormView::OnEdit() {
  // Opens the editor for the first selected ceiling in list order; further selected ones are
  // ignored, and without a selection nothing happens.
  for (int i = 0; i < document->ceilings.GetSize(); ++i) {
    const auto* c = mv_list_at<Mv_Topology_Ceiling>(document->ceilings, i);
    if (c == nullptr || c->selected == 0) continue;
    grid_->edit_ceiling(i);
    window()->update();
    return;
  }
}

// ---- the frame's building pages ----

namespace {

// A QPointer turns null when its widget is destroyed, so pages need not sign off from the
// register.
std::vector<QPointer<QWidget>>& building_pages() {
  static std::vector<QPointer<QWidget>> pages;
  return pages;
}

}  // namespace

QWidget* mv_create_building_page(int tree_id, CDorsellDoc& document) {
  QWidget* page = nullptr;
  switch (tree_id) {
    case 30011: page = new Mv_Walls_FormView(&document); break;
    case 30012: page = new Mv_Windows_FormView(&document); break;
    case 30013: page = new Mv_Ceilings_FormView(&document); break;
    case 30016: page = new Mv_CeilingsLoad_FormView(&document); break;
    // An id without a building page gives null, and nothing is registered.
    default: return nullptr;
  }
  std::vector<QPointer<QWidget>>& pages = building_pages();
  // Entries of destroyed pages are dropped whenever a page is made, so the register does not grow
  // as pages are opened and closed.
  pages.erase(std::remove_if(pages.begin(), pages.end(), [](const QPointer<QWidget>& p) { return p.isNull(); }),
              pages.end());
  pages.emplace_back(page);
  return page;
}

// Skips the sender, which has already refreshed its own table. The loop runs over the register
// itself, so an OnUpdate reached from here must not create a building page: adding an entry could
// move the vector's storage under the loop.
void mv_update_building_pages(QWidget* sender) {
  for (const QPointer<QWidget>& p : building_pages()) {
    if (p.isNull() || p.data() == sender) continue;
    if (auto* topology = dynamic_cast<Mv_Topology_FormView*>(p.data()))
      topology->OnUpdate();
    else if (auto* loads = dynamic_cast<Mv_CeilingsLoad_FormView*>(p.data()))
      loads->OnUpdate();
  }
}
