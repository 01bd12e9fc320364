// The tables of the derived equivalent-frame mesh and their pages: one grid class shows
// the nodes (with supports and nodal loads), the elements (end nodes, material) or the
// rigid links (nodes, weights, tied degrees of freedom) by the mode of its page; the
// Nodes, Elements and Rigid links pages host it with their Add and Remove buttons.
#pragma once

#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

#include "Project/MvProjectDocument.h"
#include "Tables/MvUGCtrl.h"
#include "Widgets/MvFormView.h"

class Mv_Mesh_Object;

// Modes of the table (the template ids of its pages).
enum Mv_MeshTableMode { MV_MESH_NODES = 320, MV_MESH_ELEMENTS = 321, MV_MESH_RIGID_LINKS = 322 };

class Mv_Grid_Mesh_DataSource : public CUGDataSource {
 public:
  long GetNumRows() override;
  int GetNumCols() override;
  int GetCell(int col, long row, CUGCell* cell) override;
  int SetCell(int col, long row, CUGCell* cell) override;

  CDorsellDoc* document = nullptr;
  Mv_ObjectList* list = nullptr;
  int mode = 0;
  // Redraws the building view after an edit, refused or not.
  std::function<void()> redraw_view;

 private:
  Mv_Mesh_Object* object_at(long row) const;
  int set_node_cell(int col, long row, const CUGCell& cell);
  int set_link_cell(int col, long row, const CUGCell& cell);
};

class Mv_Grid_Mesh : public CUGCtrl {
 public:
  explicit Mv_Grid_Mesh(int mode, QWidget* parent = nullptr);

  void OnSetup() override;
  void OnDClicked(int col, long row) override;
  void OnLClicked(int col, long row, int updn) override;
  void OnSH_LClicked(int col, long row, int updn) override;
  void OnCB_LClicked(int updn) override;

  // Enables the page's Remove button when an object of the list is selected.
  void update_remove_button();

  int mode;
  Mv_Grid_Mesh_DataSource data_source;
  int data_source_index = -1;
  CDorsellDoc* document = nullptr;
  QPushButton* remove_button = nullptr;
  // The building view's redraw.
  std::function<void()> redraw_view;
};

// A page of one mesh table with its Add and Remove buttons.
class Mv_MeshTable_FormView : public Mv_FormView {
 public:
  Mv_MeshTable_FormView(int mode, CDorsellDoc* document, QWidget* parent = nullptr);
  ~Mv_MeshTable_FormView() override;

  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  // The document changed: the table binds to its list again.
  void OnUpdate();
  void update_texts() override;
  // Scrolls the table to the row.
  void show_row(long row) override;

  void OnAdd();
  void OnRemove();

  Mv_Grid_Mesh* grid() const { return grid_; }
  QPushButton* add_button() const;
  QPushButton* remove_button() const;
  // The building view's redraw.
  std::function<void()> redraw_view;
  // The mesh generator's id counter, which the three pages share.
  int32_t* next_mesh_id = nullptr;

 protected:
  // The lists may have changed while the page was hidden (a derivation, a discarded mesh).
  void showEvent(QShowEvent* event) override;

 private:
  void make_grid();
  void refresh();
  Mv_ObjectList* list() const;
  // Nodes: removes the unused selected ones, naming the users of the others.
  void remove_nodes();
  int mode;
  Mv_Grid_Mesh* grid_ = nullptr;
};

class Mv_Nodes_FormView : public Mv_MeshTable_FormView {
 public:
  explicit Mv_Nodes_FormView(CDorsellDoc* document, QWidget* parent = nullptr)
      : Mv_MeshTable_FormView(MV_MESH_NODES, document, parent) {}
};

class Mv_Elements_FormView : public Mv_MeshTable_FormView {
 public:
  explicit Mv_Elements_FormView(CDorsellDoc* document, QWidget* parent = nullptr)
      : Mv_MeshTable_FormView(MV_MESH_ELEMENTS, document, parent) {}
};

class Mv_RigidLinks_FormView : public Mv_MeshTable_FormView {
 public:
  explicit Mv_RigidLinks_FormView(CDorsellDoc* document, QWidget* parent = nullptr)
      : Mv_MeshTable_FormView(MV_MESH_RIGID_LINKS, document, parent) {}
};

// The text of the delete question: the string, a blank, then the ids each followed by
// ", ", at most ten, then ",... ".
std::string mv_delete_question(const std::string& question, const std::vector<int>& ids);
