// The table of the individually placed bars of a cross-section, on the reinforcement
// part of the lintel, RC ring, reinforced concrete and reinforced masonry dialogs: one
// row per bar with its position u, v (red when outside the section) and its steel,
// chosen from the project's reinforcements or made on the spot ("Import new...").
// It edits the dialog's working material, which the dialog checks on OK.
#pragma once

#include <functional>

#include "Tables/MvUGCtrl.h"

class CDorsellDoc;
class Mv_Material_Object;
class Mv_Reinforcements_Heap;
class Mv_Topology_Reinforcement;

// The hosting pages (dialog templates).
enum Mv_ReinforcementPage { MV_PAGE_LINTEL_BARS = 382, MV_PAGE_RCRING_BARS = 384, MV_PAGE_RC_BARS = 393,
                            MV_PAGE_REINFMAS_BARS = 427 };

// Whether a page id is one of the four hosting pages.
bool mv_is_bar_page(int page_id);
// The bar list of a sectioned material and the extents u and v must lie in; false for a
// material of another class.
bool mv_section_bars(Mv_Material_Object* material, Mv_Reinforcements_Heap*& bars, double& u_limit, double& v_limit);
// The section's reinforcement ratio in per cent: the bars' steel areas over the section
// area; 0 for a section without extent or a material of another class.
double mv_reinforcement_ratio(Mv_Material_Object* material, const CDorsellDoc& document);

class Mv_Grid_Reinforcement_DataSource : public CUGDataSource {
 public:
  long GetNumRows() override;
  int GetNumCols() override { return 3; }
  int GetCell(int col, long row, CUGCell* cell) override;
  int SetCell(int col, long row, CUGCell* cell) override;
  // The bar's steel by name, or a new one through the reinforcement dialog for
  // "Import new..."; true when the bar has a steel afterwards or a new one was offered.
  bool assign_material(const std::string& name, Mv_Topology_Reinforcement& bar);

  QWidget* page = nullptr;
  Mv_Material_Object* material = nullptr;
  CDorsellDoc* document = nullptr;
  // The host's operations after a change of a bar's steel, and its picture's repaint.
  std::function<void()> steel_changed;
  std::function<void()> invalidate_picture;
};

class Mv_Grid_Reinforcement : public CUGCtrl {
 public:
  Mv_Grid_Reinforcement(int page_id, CDorsellDoc* document, QWidget* parent = nullptr);

  void OnSetup() override;
  void OnDClicked(int col, long row) override;
  void OnSH_LClicked(int col, long row, int updn) override;
  void OnCB_LClicked(int updn) override;
  // The drop list of the steel column: "Import new..." and the project's reinforcements.
  std::vector<std::string> steel_choices() const;

  Mv_Material_Object* material = nullptr;  // set by the hosting page before OnSetup
  Mv_Grid_Reinforcement_DataSource source;
  int source_index = -1;
};
