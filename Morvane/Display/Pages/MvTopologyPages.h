// The pages of the building's topology: Walls/Columns and Windows/Doors, which add,
// copy, turn and remove walls and openings, and Ceilings, which adds ceilings floor by
// floor with their loads, opens the geometry editor and removes them. Each page hosts the
// topology table and asks the document's change guard before every change.
#pragma once

#include <QPushButton>

#include <functional>
#include <vector>

#include "Tables/MvTopologyGrid.h"
#include "Widgets/MvFormView.h"

class Mv_CeilingLoad;
class Mv_Topology_Ceiling;

class Mv_Topology_FormView : public Mv_FormView {
 public:
  Mv_Topology_FormView(int template_id, CDorsellDoc* document, QWidget* parent);

  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  // The document changed: the table again.
  virtual void OnUpdate();
  // Scrolls the table so that the row is visible.
  void show_row(long row) override;
  Mv_Grid_Topology* grid() const { return grid_; }
  QPushButton* button(int id) const { return item<QPushButton>(id); }

 protected:
  // The page's buttons from the top, in their order at the right edge.
  virtual std::vector<int> button_ids() const = 0;
  void refresh_table();
  // After a change of the building: the table, the other views.
  void notify_views();
  int selected_count() const;
  // The ids of the selected objects in list order.
  std::vector<int> selected_ids() const;
  Mv_ObjectList& objects() const { return *grid_->source.rows; }
  QPushButton* add_button(int id, const char* name, std::function<void()> handler);

  Mv_Grid_Topology* grid_;
};

class Mv_Walls_FormView : public Mv_Topology_FormView {
 public:
  explicit Mv_Walls_FormView(CDorsellDoc* document, QWidget* parent = nullptr);
  void update_texts() override;
  void OnAdd();
  void OnRemove();
  void OnChangeOrientation();

 protected:
  std::vector<int> button_ids() const override { return {1009, 1011, 1013}; }
};

class Mv_Windows_FormView : public Mv_Topology_FormView {
 public:
  explicit Mv_Windows_FormView(CDorsellDoc* document, QWidget* parent = nullptr);
  void update_texts() override;
  void OnAdd();
  void OnRemove();

 protected:
  std::vector<int> button_ids() const override { return {1033, 1034}; }
};

class Mv_Ceilings_FormView : public Mv_Topology_FormView {
 public:
  explicit Mv_Ceilings_FormView(CDorsellDoc* document, QWidget* parent = nullptr);
  void update_texts() override;
  void OnAdd();
  void OnRemove();
  void OnEdit();

 protected:
  std::vector<int> button_ids() const override { return {1035, 1039, 1036}; }

 private:
  // Closing a change: the table, the other views and the storey list.
  void close_change();
  // Numbers, names, gives a load to and appends a new ceiling (its load copied from
  // the source's when there is one).
  void append_ceiling(Mv_Topology_Ceiling* ceiling, const Mv_CeilingLoad* load_source);
};

// The topology pages and the ceiling-load page of the frame's page list, null for
// another tree id (30011 walls, 30012 windows, 30013 ceilings, 30016 ceiling load).
QWidget* mv_create_building_page(int tree_id, CDorsellDoc& document);
// The document changed: every building page but the sender shows it again.
void mv_update_building_pages(QWidget* sender);
