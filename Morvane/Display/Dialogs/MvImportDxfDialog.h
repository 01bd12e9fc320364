// The DXF import: the modal dialog that reads a drawing of one storey plan, converts the
// layers chosen for walls, windows/doors and ceilings, shows the converted objects in
// three tab pages and a preview for correction, and imports them for one or more
// identical storeys; and the page of the navigation tree that starts it.
#pragma once

#include <QDialog>
#include <QTabBar>

#include <map>
#include <string>

#include "Dxf/MvDXFReader.h"
#include "Dxf/MvDXFTopology.h"
#include "Widgets/MvFormView.h"

class CDorsellDoc;
class Mv_DXF_PreviewCtrl;
class Mv_Grid_Topology;
class Mv_ImportDXF_Dialog;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// A tab page: a topology table over the dialog's list of its kind.
class Mv_ImportDxf_TabPage : public Mv_FormView {
 public:
  Mv_ImportDxf_TabPage(int template_id, Mv_ImportDXF_Dialog& dialog, CDorsellDoc* document);
  // A child window of the dialog (not of the tab control).
  bool create_page_window(QWidget* parent);
  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  // The table reads its list again.
  void OnUpdate();
  Mv_Grid_Topology* grid() const { return grid_; }

 private:
  Mv_ImportDXF_Dialog& dialog;
  Mv_Grid_Topology* grid_;
};

class Mv_ImportDxf_WallTab_FormView : public Mv_ImportDxf_TabPage {
 public:
  Mv_ImportDxf_WallTab_FormView(Mv_ImportDXF_Dialog& dialog, CDorsellDoc* document)
      : Mv_ImportDxf_TabPage(351, dialog, document) {}
};
class Mv_ImportDxf_WindowsTab_FormView : public Mv_ImportDxf_TabPage {
 public:
  Mv_ImportDxf_WindowsTab_FormView(Mv_ImportDXF_Dialog& dialog, CDorsellDoc* document)
      : Mv_ImportDxf_TabPage(352, dialog, document) {}
};
class Mv_ImportDxf_CeilingTab_FormView : public Mv_ImportDxf_TabPage {
 public:
  Mv_ImportDxf_CeilingTab_FormView(Mv_ImportDXF_Dialog& dialog, CDorsellDoc* document)
      : Mv_ImportDxf_TabPage(353, dialog, document) {}
};

// The tab strip of the three pages; the pages lie over its display area.
class Mv_ImportDxf_TabCtrl : public QWidget {
 public:
  explicit Mv_ImportDxf_TabCtrl(Mv_ImportDXF_Dialog& dialog);
  void show_selected_tab_page();
  // The display area in the dialog's coordinates.
  QRect display_rect() const;
  QTabBar* bar() const { return bar_; }

  int page_count = 3;
  Mv_ImportDxf_TabPage* pages[3] = {nullptr, nullptr, nullptr};

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Mv_ImportDXF_Dialog& dialog;
  QTabBar* bar_;
};

class Mv_ImportDXF_Dialog : public QDialog {
 public:
  Mv_ImportDXF_Dialog(CDorsellDoc& document, QWidget* parent = nullptr);
  ~Mv_ImportDXF_Dialog() override;

  // The dialog's initialisation (run by the constructor, after the presets are known).
  void OnInitDialog();
  void set_tab_kind(int kind);
  void fill_layer_combo();
  void fill_material_combo();
  void fill_lintel_combo();
  void fill_units_combo();
  // Reads the drawing of a file (the file dialog's choice); false when it cannot be
  // opened or is damaged (the message is shown, the controls stay disabled).
  bool load_dxf_file(const QString& path);

  // ---- handlers ----
  void OnLoadDxf();
  void OnLayerSelChange();
  void OnUnitsSelChange();
  void OnMaterialSelChange();
  void OnLintelSelChange();
  void OnApplyDefaults();
  void OnRemoveSelected();
  void OnMoveToggle();
  void OnMoveToCenter();
  void OnOK();

  // The exchanged data: dX, dY, R and the eccentricities; false when R was refused.
  bool UpdateData(bool save);
  void update_pages();
  QWidget* GetDlgItem(int id) const;
  template <class T>
  T* item(int id) const {
    return dynamic_cast<T*>(GetDlgItem(id));
  }

  CDorsellDoc& document;
  Mv_DXF_Topology topology;
  Mv_DXF_Reader reader;
  Mv_DXF_ImportDefaults defaults;
  int tab_kind = 0;
  CString walls_layer, windows_layer, ceilings_layer;
  int number_of_floors = 1;
  int32_t move_flag = 0;
  Mv_ImportDxf_TabCtrl* tabs = nullptr;
  Mv_DXF_PreviewCtrl* preview = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  template <class T>
  T* add(int id, T* control) {
    control->setParent(this);
    controls[id] = control;
    return control;
  }
  QLineEdit* add_value_edit(int id, QRect r);
  void on_value_update(int id);
  void on_value_kill_focus(int id);
  void enable_inputs(bool on);
  std::string text(int id) const;
  void set_text(int id, const std::string& value);
  void apply_material_choice(bool walls, int32_t id);

  std::map<int, QWidget*> controls;
  bool initialising = false;
};

// The tree's "Import DXF" page: one button that starts the import.
class Mv_ImportDxf_FormView : public Mv_FormView {
 public:
  explicit Mv_ImportDxf_FormView(CDorsellDoc* document, QWidget* parent = nullptr);
  void OnInitialUpdate() override;
  void update_texts() override;
  void OnSize(int type, int cx, int cy) override;
  void OnImport();
  // The other views after the import (the sender is not refreshed).
  std::function<void(QWidget* sender)> update_all_views;
};
