// The input pages of the main frame that are built so far: the empty page, the stand-in
// of the pages still to come (it names the page), and the Walls/Columns page, which lists
// the walls of one storey in an editable table; and the building plan, which draws the
// walls of the storey chosen in the toolbar's ceiling-layers box.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <vector>

#include "MvFormView.h"
#include "MvUGCtrl.h"

class Mv_Topology_Wall;

// Control ids of the Walls/Columns page.
enum Mv_WallsControl { MV_CTRL_WALLS_STOREY = 1009, MV_CTRL_WALLS_GRID = 1010 };

// The storey levels of the project: the distinct base levels of its walls, lowest first
// (levels within 0.1 are one storey).
std::vector<double> mv_storey_levels(CDorsellDoc& document);
// The walls whose base level is that of the storey (all walls for -1).
std::vector<Mv_Topology_Wall*> mv_storey_walls(CDorsellDoc& document, int storey);

class Mv_Empty_FormView : public Mv_FormView {
 public:
  // label_id: the string id of the page's tree label, 0 for the empty page.
  Mv_Empty_FormView(int template_id, int label_id, CDorsellDoc* document, QWidget* parent = nullptr);
  void update_texts() override;

 private:
  int label_id;
  QLabel* label;
};

// The walls of the chosen storey, one row each: length, height, thickness, x, y and
// rotation; an edited cell goes through the document's change guard.
class Mv_Grid_Walls_DataSource : public CUGDataSource {
 public:
  explicit Mv_Grid_Walls_DataSource(CDorsellDoc& document) : document(document) {}
  long GetNumRows() override;
  int GetNumCols() override { return 6; }
  int GetCell(int col, long row, CUGCell* cell) override;
  int SetCell(int col, long row, CUGCell* cell) override;

  int storey = 0;
  CDorsellDoc& document;
  // After an edit was stored.
  std::function<void()> stored;
};

class Mv_Walls_FormView : public Mv_FormView {
 public:
  Mv_Walls_FormView(CDorsellDoc* document, QWidget* parent = nullptr);

  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  void update_texts() override;
  void select_storey(int storey);

  QComboBox* storey_box() const { return item<QComboBox>(MV_CTRL_WALLS_STOREY); }
  CUGCtrl* grid() const { return grid_; }
  // Called after a stored edit (the building plan and the frame's title).
  std::function<void()> edited;

 private:
  Mv_Grid_Walls_DataSource source;
  CUGCtrl* grid_ = nullptr;
};

// The building plan: every wall of the chosen storey as its rectangle in plan.
class Mv_BuildingPlan_View : public QWidget {
 public:
  explicit Mv_BuildingPlan_View(CDorsellDoc& document, QWidget* parent = nullptr)
      : QWidget(parent), document(document) {}
  int storey = -1;  // -1: all storeys

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CDorsellDoc& document;
};
