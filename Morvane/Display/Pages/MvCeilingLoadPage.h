// The Ceiling load page: one row per ceiling load, that is per ceiling, with the
// ceiling's name, its four area loads and the nine factors with which they enter the
// pushover and the static load combinations. Loads come and go with their ceilings.
#pragma once

#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "Tables/MvUGCtrl.h"
#include "Widgets/MvFormView.h"

// The project's owning lists (as the project document declares them).
typedef AOp_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&> Mv_ObjectList;

class Mv_CeilingLoad;
class Mv_Topology_Ceiling;

class Mv_Grid_CeilingLoad_DataSource : public CUGDataSource {
 public:
  long GetNumRows() override;
  int GetNumCols() override { return 14; }
  int GetCell(int col, long row, CUGCell* cell) override;
  int SetCell(int col, long row, CUGCell* cell) override;

  Mv_CeilingLoad* load_at(long row) const;
  // The ceiling of the row's load, null when it is missing.
  Mv_Topology_Ceiling* ceiling_of(long row) const;

  Mv_ObjectList* loads = nullptr;
  CDorsellDoc* document = nullptr;
};

class Mv_Grid_CeilingLoad : public CUGCtrl {
 public:
  explicit Mv_Grid_CeilingLoad(CDorsellDoc* document);
  void OnSetup() override;
  void OnDClicked(int col, long row) override;
  void OnSH_LClicked(int col, long row, int updn) override;
  void OnCB_LClicked(int updn) override;

  Mv_Grid_CeilingLoad_DataSource source;
  int source_index = -1;
};

class Mv_CeilingsLoad_FormView : public Mv_FormView {
 public:
  explicit Mv_CeilingsLoad_FormView(CDorsellDoc* document, QWidget* parent = nullptr);
  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  void update_texts() override;
  void OnUpdate();
  Mv_Grid_CeilingLoad* grid() const { return grid_; }

 private:
  Mv_Grid_CeilingLoad* grid_;
};
