// The input pages of the main frame that are built so far: the empty page, the stand-in
// of the pages still to come (it names the page); and the building plan, which draws the
// walls of the storey chosen in the toolbar's ceiling-layers box.
#pragma once

#include <QLabel>
#include <QWidget>

#include <vector>

#include "Widgets/MvFormView.h"

class Mv_Topology_Wall;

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
