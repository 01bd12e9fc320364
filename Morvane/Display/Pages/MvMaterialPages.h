// The nine material pages of the navigation tree, each listing one of the project's
// material lists in a material table with Add, Edit (View on the brick page) and Remove
// at its right edge; the mortar page only lists. The table's rows toggle the materials'
// own selection flags, which the page commands act on.
#pragma once

#include <QPushButton>

#include "Pages/MvMaterialPageFrame.h"
#include "Project/MvProjectDocument.h"
#include "Tables/MvUGCtrl.h"
#include "Widgets/MvFormView.h"

class Mv_Material_Object;

// The list that a page's template id selects, null for another id.
Mv_ObjectList* mv_material_list(CDorsellDoc& document, int page_id);

class Mv_Grid_Material_DataSource : public CUGDataSource {
 public:
  long GetNumRows() override;
  int GetNumCols() override { return 1; }
  int GetCell(int col, long row, CUGCell* cell) override;
  int SetCell(int col, long row, CUGCell* cell) override;

  Mv_ObjectList* list = nullptr;  // bound in OnSetup
  int page_id = 0;
};

class Mv_Grid_Material : public CUGCtrl {
 public:
  Mv_Grid_Material(int page_id, CDorsellDoc* document, Mv_MaterialPageFrame* frame);

  void OnSetup() override;
  void OnLClicked(int col, long row, int updn) override;
  void OnDClicked(int col, long row) override;
  void OnSH_LClicked(int col, long row, int updn) override;
  void OnCB_LClicked(int updn) override;
  // Edit (View) with exactly one selected material, Remove with at least one.
  void evaluate_buttons();

  Mv_Grid_Material_DataSource source;
  int source_index = -1;

 protected:
  // The keyboard's clicks: Space is the row heading's click, Return the double click.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Mv_Material_Object* material_at(long row) const;
  void redraw_building_view();

  CDorsellDoc* document;
  Mv_MaterialPageFrame* frame;
};

class Mv_Material_FormView : public Mv_FormView {
 public:
  // The controls of a page: the table's placeholder and the three commands.
  struct Controls {
    int grid, add, edit, remove;
  };
  Mv_Material_FormView(int template_id, Controls controls, CDorsellDoc* document, Mv_MaterialPageFrame* frame);
  ~Mv_Material_FormView() override;

  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  void update_texts() override;
  // A document change: the table's set-up again and its rows.
  void OnUpdate();

  virtual void OnAdd();
  // Edit (View on the brick page) of the one selected material.
  virtual void OnEdit();
  virtual void OnRemove();

  Mv_Grid_Material* grid() const { return grid_; }
  QPushButton* button(int id) const { return item<QPushButton>(id); }
  const Controls ids;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Another page or dialog may have changed the list meanwhile.
  void showEvent(QShowEvent* event) override;
  // Rows from the list, then a repaint.
  void refresh_table();
  // The refusal of two selected materials; null when one or none is selected.
  Mv_Material_Object* single_selected();
  // Asks the document before a material is stored (undo snapshot; mesh and results go).
  bool confirm_change();
  // The other views after a change of the building's materials.
  void update_all_views();

  Mv_MaterialPageFrame* frame;

 private:
  Mv_Grid_Material* grid_ = nullptr;
};

// The pages by their names; each is its list's page (template id and its controls).
#define MV_MATERIAL_PAGE(ClassName)                                                \
  class ClassName : public Mv_Material_FormView {                                  \
   public:                                                                         \
    ClassName(CDorsellDoc* document, Mv_MaterialPageFrame* frame);                 \
  };
MV_MATERIAL_PAGE(Mv_Material_Bricks_FormView)
MV_MATERIAL_PAGE(Mv_Material_Mortar_FormView)
MV_MATERIAL_PAGE(Mv_Material_Concrete_FormView)
MV_MATERIAL_PAGE(Mv_Material_Reinforcement_FormView)
MV_MATERIAL_PAGE(Mv_Material_PlainMasonry_FormView)
MV_MATERIAL_PAGE(Mv_Material_ReinforcedMasonry_FormView)
MV_MATERIAL_PAGE(Mv_Material_ConfinedMasonry_FormView)
MV_MATERIAL_PAGE(Mv_Material_Lintels_FormView)
MV_MATERIAL_PAGE(Mv_Material_RCRing_FormView)
#undef MV_MATERIAL_PAGE

// The page of a material tree id (30393 .. 30506), null for another id.
Mv_Material_FormView* mv_create_material_page(int tree_id, CDorsellDoc* document, Mv_MaterialPageFrame* frame);
