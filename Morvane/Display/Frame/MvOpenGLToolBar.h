// The building view's toolbar: its buttons send the view commands to the main frame,
// and in place of its second button stands the ceiling-layers box, a drop-down list of
// the project's ceilings with a check box in front of each. Unchecking a ceiling hides
// it in the building view together with the walls and windows of the storey below it,
// whose tops lie at its level.
#pragma once

#include <QComboBox>
#include <QToolBar>

#include <functional>
#include <map>

class CDorsellDoc;
class Mv_Mesh_Object;
class Mv_OpenGL_View;
class Mv_Topology_Ceiling;
class Mv_Topology_Object;

// The mesh object of an id: a node, else an element, else a rigid link; null for none.
Mv_Mesh_Object* mv_find_mesh_object(CDorsellDoc& document, int id);
// Shows or hides a topology object and the mesh objects made from it.
void mv_set_object_visibility(CDorsellDoc& document, Mv_Topology_Object& object, int shown);
// Shows or hides a ceiling, the walls and windows whose tops lie at its level (within
// 0.05 m) and the mesh objects made from them; nothing for a null ceiling.
void set_ceiling_layer_visibility(CDorsellDoc& document, Mv_Topology_Ceiling* ceiling, int shown);

class Mv_CeilingLayers_Combobox : public QComboBox {
 public:
  static constexpr int ITEM_HEIGHT = 20;

  Mv_CeilingLayers_Combobox(CDorsellDoc& document, QWidget* parent = nullptr);

  // The header "Show/Hide floor" and one checked item per ceiling of the project.
  void fill_layers();
  // An item's data word; bit 0 is its check state.
  int item_data(int index) const;
  void set_item_data(int index, int data);
  // The selected item's ceiling shown or hidden by its check state, the view redrawn,
  // the header (or the first ceiling while the list is open) selected again.
  void on_selection_change(int index);
  // Every ceiling shown or hidden by its item's check state, the view redrawn.
  void apply_layer_visibility();

  void showPopup() override;
  void hidePopup() override;

  Mv_OpenGL_View* building_view = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The first ceiling of the item's name; for an item without a text (a ceiling without a
  // name) the ceiling it was made for. Null for the header.
  Mv_Topology_Ceiling* ceiling_of(int index) const;

  CDorsellDoc& document;
  // A click on an item's check box keeps the list open: its button-up is swallowed.
  bool swallow_button_up = true;
  // The header is out of the list while it is open.
  bool header_removed = false;
};

class Mv_OpenGL_ToolBar : public QToolBar {
 public:
  // The buttons send their command ids to the handler.
  Mv_OpenGL_ToolBar(CDorsellDoc& document, std::function<void(int)> command, QWidget* parent = nullptr);

  // Sets each button's check mark from its command's state (-1 leaves it alone).
  void update_checks(const std::function<int(int)>& state);
  // The tooltips in the current language.
  void update_texts();
  QAction* action_of(int command) const;
  Mv_CeilingLayers_Combobox* layers() const { return layers_; }

 private:
  Mv_CeilingLayers_Combobox* layers_;
  std::map<int, QAction*> buttons;
};
