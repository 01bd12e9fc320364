// The verification results page of the current analysis: the damage and ultimate limit
// state verification with target displacements and capacities (for the static analysis
// a short summary), and the control node's load-displacement record step by step; a
// click on a row makes that step the displayed step of the whole program.
#pragma once

#include <functional>
#include <string>

#include "Tables/MvUGCtrl.h"
#include "Widgets/MvFormView.h"

class CDorsellDoc;
class Mv_Results_Analysis;
class Mv_Results_Node;

// Control ids of the page.
enum Mv_ResultsControl {
  MV_CTRL_RESULTS_TITLE = 1197,
  MV_CTRL_DLS_TARGET_LABEL = 1188,
  MV_CTRL_DLS_TARGET = 1019,
  MV_CTRL_DLS_CAPACITY_LABEL = 1027,
  MV_CTRL_DLS_CAPACITY = 1026,
  MV_CTRL_DLS_LABEL = 1543,
  MV_CTRL_DLS_VERDICT = 1566,
  MV_CTRL_ULS_TARGET_LABEL = 1189,
  MV_CTRL_ULS_TARGET = 1017,
  MV_CTRL_ULS_CAPACITY_LABEL = 1190,
  MV_CTRL_ULS_CAPACITY = 1195,
  MV_CTRL_ULS_LABEL = 1565,
  MV_CTRL_ULS_VERDICT = 1567,
  MV_CTRL_STATIC_SUMMARY = 1191,
  MV_CTRL_CURVE_END = 1568,
  MV_CTRL_RESULTS_GRID = 1196
};

class Mv_Grid_AnalysisResult_DataSource : public CUGDataSource {
 public:
  long GetNumRows() override;
  int GetNumCols() override { return 6; }
  int GetCell(int col, long row, CUGCell* cell) override;

  CDorsellDoc* document = nullptr;

 private:
  // The current results and the control node's displacement record, fetched anew.
  Mv_Results_Analysis* results() const;
  const Mv_Results_Node* control_node(const Mv_Results_Analysis& r) const;
};

class Mv_Grid_AnalysisResult : public CUGCtrl {
 public:
  explicit Mv_Grid_AnalysisResult(CDorsellDoc* document);

  void OnSetup() override;
  virtual void OnCellChange(int old_col, int new_col, long old_row, long new_row);
  void OnLClicked(int col, long row, int updn) override;
  void OnSH_LClicked(int col, long row, int updn) override;

  Mv_Grid_AnalysisResult_DataSource data_source;
  int data_source_index = -1;
  // Redraws the building view and the results tabs after the displayed step changed.
  std::function<void()> step_changed;

 private:
  void select_step(long row);
  CDorsellDoc* document;
};

class Mv_Results_FormView : public Mv_FormView {
 public:
  explicit Mv_Results_FormView(CDorsellDoc* document, QWidget* parent = nullptr);
  ~Mv_Results_FormView() override;

  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  void update_texts() override;
  // Every document update.
  void OnUpdate();

  Mv_Grid_AnalysisResult* grid() const { return grid_; }
  std::function<void()> step_changed;
  // Why the last run of the analysis of a kind failed ("" when it did not, or none).
  std::function<std::string(int)> failure_of;

 private:
  void make_grid();
  // Widths, rows and a redraw after the table or its window changed.
  void refresh_grid();
  Mv_Grid_AnalysisResult* grid_ = nullptr;
};
