// The Mesh page: the counts of the current mesh, the settings that steer its derivation
// and the commands Generate mesh and Erase mesh. The settings and counts belong to the
// project's mesh generator; the page writes a setting only after the document's change
// guard agreed.
#pragma once

#include <QComboBox>

#include <functional>

#include "Widgets/MvFormView.h"

class Mv_ApplicationServices;
class Mv_Mesh_Generator;

enum Mv_MeshPageControl {
  MV_CTRL_MESH_GROUP = 1150,
  MV_CTRL_MESH_NODES = 1156,
  MV_CTRL_MESH_ELEMENTS = 1155,
  MV_CTRL_MESH_LINKS = 1154,
  MV_CTRL_MESH_OVERLAP = 1655,
  MV_CTRL_MESH_CONNECTION = 1658,
  MV_CTRL_MESH_LINK_TO_ELEMENT = 1668,
  MV_CTRL_MESH_LINK_MODULUS = 1667,
  MV_CTRL_MESH_CEILINGS_WITHOUT_BENDING = 1664,
  MV_CTRL_MESH_CONVERT_TO_RM = 1665,
  MV_CTRL_MESH_XY_SMART = 1666,
  MV_CTRL_MESH_RIGID_SHORT_BEAMS = 1663,
  MV_CTRL_MESH_LE_LF = 1661,
  MV_CTRL_MESH_GENERATE = 1157,
  MV_CTRL_MESH_ERASE = 1149
};

class Mv_Mesh_FormView : public Mv_FormView {
 public:
  Mv_Mesh_FormView(Mv_ApplicationServices& services, CDorsellDoc* document, QWidget* parent = nullptr);

  void DoDataExchange(Mv_DataExchange& dx) override;
  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  void update_texts() override;

  void OnGenerate();
  void OnErase();
  void OnConnectionChange();
  // The five check boxes.
  void OnCheck(int id);

  QComboBox* connection_box() const { return connection; }

  // The frame's part: every storey shown before a derivation, the other views told of a
  // new or erased mesh, the page shown again after a derivation without messages.
  std::function<void()> show_all_storeys;
  std::function<void()> mesh_changed;
  std::function<void()> show_mesh_page;

 protected:
  void store_typed_value(int id) override;
  void on_edit_kill_focus(int id) override;
  // A mesh discarded meanwhile shows its counts of 0.
  void showEvent(QShowEvent* event) override;

 private:
  void enable_dependent_controls();
  void select_stored_connection();
  Mv_ApplicationServices& services;
  Mv_Mesh_Generator& generator;
  QComboBox* connection = nullptr;
};
