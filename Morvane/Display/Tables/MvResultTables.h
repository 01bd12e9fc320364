// The result tables of the current analysis at its displayed step: element forces,
// support reactions, node displacements and component damages. One table class serves
// the four pages by the page id; a click on a row heading selects the element or node
// in the whole program.
#pragma once

#include <functional>
#include <string>

#include "Project/MvResultColumns.h"
#include "Tables/MvUGCtrl.h"
#include "Widgets/MvFormView.h"

class CDorsellDoc;
class Mv_Results_Analysis;

// Page ids (dialog templates) and their table placeholders.
enum Mv_ResultsPage {
  MV_PAGE_RESULTS_FORCES = 342,
  MV_PAGE_RESULTS_REACTIONS = 343,
  MV_PAGE_RESULTS_DISPLACEMENTS = 344,
  MV_PAGE_RESULTS_DAMAGES = 345
};

// The default cells and headings of the result tables: the interface font, centred,
// multi-line, with that heading height.
void mv_setup_result_grid(CUGCtrl& grid, const CDorsellDoc* document, int heading_height);

class Mv_Grid_Results_DataSource : public CUGDataSource {
 public:
  long GetNumRows() override;
  int GetNumCols() override;
  int GetCell(int col, long row, CUGCell* cell) override;

  CDorsellDoc* document = nullptr;
  int table_kind = 0;  // the page id

 private:
  Mv_Results_Analysis* results() const;
};

class Mv_Grid_Results : public CUGCtrl {
 public:
  Mv_Grid_Results(int page_id, CDorsellDoc* document);

  void OnSetup() override;
  void OnSH_LClicked(int col, long row, int updn) override;
  void OnTH_LClicked(int col, long row, int updn) override;

  Mv_Grid_Results_DataSource data_source;
  int data_source_index = -1;
  // Tells the other views of the document that the selection changed.
  std::function<void()> update_all_views;

 private:
  CDorsellDoc* document;
};

class Mv_Results_Table_FormView : public Mv_FormView {
 public:
  Mv_Results_Table_FormView(int page_id, CDorsellDoc* document, QWidget* parent = nullptr);
  ~Mv_Results_Table_FormView() override;

  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  // Every document update.
  void OnUpdate();

  Mv_Grid_Results* grid() const { return grid_; }
  std::function<void()> update_all_views;

 private:
  void make_grid();
  int placeholder_id() const;
  Mv_Grid_Results* grid_ = nullptr;
};

// The four pages differ only in their template.
class Mv_Results_Forces_FormView : public Mv_Results_Table_FormView {
 public:
  explicit Mv_Results_Forces_FormView(CDorsellDoc* doc, QWidget* parent = nullptr)
      : Mv_Results_Table_FormView(MV_PAGE_RESULTS_FORCES, doc, parent) {}
};
class Mv_Results_Reactions_FormView : public Mv_Results_Table_FormView {
 public:
  explicit Mv_Results_Reactions_FormView(CDorsellDoc* doc, QWidget* parent = nullptr)
      : Mv_Results_Table_FormView(MV_PAGE_RESULTS_REACTIONS, doc, parent) {}
};
class Mv_Results_Displacements_FormView : public Mv_Results_Table_FormView {
 public:
  explicit Mv_Results_Displacements_FormView(CDorsellDoc* doc, QWidget* parent = nullptr)
      : Mv_Results_Table_FormView(MV_PAGE_RESULTS_DISPLACEMENTS, doc, parent) {}
};
class Mv_Results_Damages_FormView : public Mv_Results_Table_FormView {
 public:
  explicit Mv_Results_Damages_FormView(CDorsellDoc* doc, QWidget* parent = nullptr)
      : Mv_Results_Table_FormView(MV_PAGE_RESULTS_DAMAGES, doc, parent) {}
};
