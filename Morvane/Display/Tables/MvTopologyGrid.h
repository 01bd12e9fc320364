// The table of walls, of windows and doors, or of ceilings: one row per object of the
// project's list, its dimensions, placement and materials; a value beyond its bounds is
// kept as typed and drawn in red. The row headings select objects, the corner selects
// all or none, and a double click on a ceiling's point counts opens its geometry editor.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "Tables/MvUGCtrl.h"

// The project's owning lists (as the project document declares them).
typedef AOp_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&> Mv_ObjectList;

class CDorsellDoc;
class Mv_DXF_Topology;
class Mv_FormView;
class Mv_MaterialDialog;
class Mv_Topology_Ceiling;
class Mv_Topology_Object;

// Table modes (the page templates); the DXF import's tabs show the converted objects in
// the modes of their kinds.
enum Mv_TopologyMode { MV_TOPOLOGY_WALLS = 315, MV_TOPOLOGY_WINDOWS = 318, MV_TOPOLOGY_CEILINGS = 319 };
enum Mv_DxfTopologyPage { MV_DXF_WALLS_PAGE = 351, MV_DXF_WINDOWS_PAGE = 352, MV_DXF_CEILINGS_PAGE = 353 };

// Drop-list kinds of the material columns.
enum Mv_MaterialListKind {
  MV_LIST_WALL_MATERIAL = 51,
  MV_LIST_LINTEL = 52,
  MV_LIST_RC_RING = 53,
  MV_LIST_PARAPET_MATERIAL = 54
};

// What the input pages ask of the frame around them; unset members do nothing.
struct Mv_InputPageLinks {
  // The building view after an edit of the building.
  std::function<void()> redraw_view;
  // The other views of the document after a change (the sender is not refreshed).
  std::function<void(QWidget* sender)> update_all_views;
  // The storey list of the building view's toolbar.
  std::function<void()> fill_layers;
  // The dialog of a new material of a kind (the kind's string id); none: no dialog.
  std::function<std::unique_ptr<Mv_MaterialDialog>(int kind_string_id, QWidget* parent)> material_dialog;
  // A line on the program's status bar: what an edit changed besides the typed value.
  std::function<void(const std::string&)> show_status;
};
Mv_InputPageLinks& mv_input_page_links();

// "Do you really want to delete selected items? Selected: " and the ids, ten at most.
std::string mv_delete_question(CDorsellDoc& document, const std::vector<int>& ids);

class Mv_Grid_Topology;

class Mv_Grid_Topology_DataSource : public CUGDataSource {
 public:
  long GetNumRows() override;
  int GetNumCols() override;
  int GetCell(int col, long row, CUGCell* cell) override;
  int SetCell(int col, long row, CUGCell* cell) override;

  Mv_Topology_Object* object_at(long row) const;

  Mv_ObjectList* rows = nullptr;
  int page_id = 0;
  int mode = 0;
  CDorsellDoc* document = nullptr;
  Mv_Grid_Topology* grid = nullptr;
  // The DXF import's converted objects (its tabs only): their move and rounding step.
  Mv_DXF_Topology* topology = nullptr;

  bool is_dxf_page() const { return page_id >= MV_DXF_WALLS_PAGE && page_id <= MV_DXF_CEILINGS_PAGE; }

 private:
  // The DXF walls and windows tabs: the rounding step of their dimensions (0 elsewhere),
  // whether X and Y show the import's move, and what a typed column loses of it.
  double source_step() const;
  bool moved() const { return topology != nullptr && (page_id == MV_DXF_WALLS_PAGE || page_id == MV_DXF_WINDOWS_PAGE); }
  double shift_of(int col) const;
  int store_wall(Mv_Topology_Object& object, int col, const CUGCell& cell);
  int store_window(Mv_Topology_Object& object, int col, const CUGCell& cell);
  int store_ceiling(Mv_Topology_Object& object, long row, int col, const CUGCell& cell);
  // The material id of a drop-list text; a text of an import entry makes the new material.
  int32_t material_of_text(const std::string& text, int32_t old_id);
};

class Mv_Grid_Topology : public CUGCtrl {
 public:
  Mv_Grid_Topology(int page_id, CDorsellDoc* document, Mv_FormView* page);

  void OnSetup() override;
  void OnDClicked(int col, long row) override;
  void OnSH_LClicked(int col, long row, int updn) override;
  void OnCB_LClicked(int updn) override;
  int OnEditFinish(int col, long row, const QString& text, bool cancelled) override;

  // The names a material column offers: the materials of its kinds, then the import
  // entries and "None".
  std::vector<std::string> drop_list_items(int col) const;
  // The drop-list kind of a column of the mode, 0 for a column without a list.
  int list_kind(int col) const;
  // Enables the page's Remove, Edit and Change orientation buttons by the selection.
  void update_buttons();
  // Opens the geometry editor on the ceiling of a row.
  void edit_ceiling(long row);

  Mv_Grid_Topology_DataSource source;
  Mv_FormView* page;
  int source_index = -1;
  // The DXF import's preview, redrawn after every change in its tabs.
  std::function<void()> preview_changed;
  // The ceiling geometry editor that edit_ceiling opens, the owner's (the dialogs lie
  // above the tables); true when the ceiling was changed. Unset: none opens.
  std::function<bool(CDorsellDoc& document, Mv_Topology_Ceiling& ceiling, QWidget* parent, int mode,
                     const Mv_ObjectList* walls, double offset_x, double offset_y)>
      ceiling_editor;

 private:
  // The row of the last row-heading click without Shift; a Shift click selects the rows
  // from it to the clicked one.
  long anchor_row = -1;
  void invalidate_preview() {
    if (source.is_dxf_page() && preview_changed) preview_changed();
  }
};
