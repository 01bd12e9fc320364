// The Analyses page: one read-only row per analysis with its limit states and the figures
// of its pushover assessment at the last evaluated step, alpha_u and what ended its curve,
// and above them the building's verdict with the governing analysis.
#pragma once

#include "Tables/MvUGCtrl.h"
#include "Widgets/MvFormView.h"

class CDorsellDoc;

inline constexpr int MV_CTRL_ANALYSES_SUMMARY = 1043;
inline constexpr int MV_CTRL_BUILDING_VERDICT = 1044;

class Mv_Grid_AnalysisAnalyses_DataSource : public CUGDataSource {
 public:
  static constexpr int ROWS = 16, COLUMNS = 21;
  static constexpr int ALPHA_COLUMN = 19, CURVE_END_COLUMN = 20;
  long GetNumRows() override { return ROWS; }
  int GetNumCols() override { return COLUMNS; }
  int GetCell(int col, long row, CUGCell* cell) override;

  CDorsellDoc* document = nullptr;
};

class Mv_Grid_AnalysisAnalyses : public CUGCtrl {
 public:
  explicit Mv_Grid_AnalysisAnalyses(CDorsellDoc* document);

  void OnSetup() override;
  void OnLClicked(int col, long row, int updn) override { (void)col, (void)row, (void)updn; }
  void OnSH_LClicked(int col, long row, int updn) override;

  Mv_Grid_AnalysisAnalyses_DataSource data_source;
  int data_source_index = -1;

 private:
  CDorsellDoc* document;
};

class Mv_Analyses_FormView : public Mv_FormView {
 public:
  explicit Mv_Analyses_FormView(CDorsellDoc* document, QWidget* parent = nullptr);
  ~Mv_Analyses_FormView() override;

  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  void update_texts() override;

  Mv_Grid_AnalysisAnalyses* grid() const { return grid_; }

 private:
  // The building's verdict and the governing analysis above the table.
  void show_building_verdict();

  Mv_Grid_AnalysisAnalyses* grid_ = nullptr;
};
