// The widgets of the calculate panel: the Calculate page with its buttons (Run analyses,
// Stop, Stop all, Pause, Erase analyses) and progress bar, its tab control with the
// Analyses tab (the 4 x 4 selection grid, Static, Check all) and the Advanced settings
// tab (solver and step settings). The widgets only show the run logic's state and hand
// the user's clicks and typed values to it.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <functional>
#include <vector>

#include <QWidget>

#include "Calculate/MvCalculatePanel.h"
#include "Tables/MvUGCtrl.h"
#include "Widgets/MvFormView.h"

// Control ids of the pages.
enum Mv_CalculateControl {
  MV_CTRL_CALCULATE_TABS = 1234,
  MV_CTRL_CALCULATE_PROGRESS = 1662,
  MV_CTRL_ANALYSES_GRID = 1138,
  MV_CTRL_CHECK_ALL = 1145,
  MV_CTRL_STATIC = 1626
};

class Mv_Grid_Calculate_DataSource : public CUGDataSource {
 public:
  long GetNumRows() override;
  int GetNumCols() override;
  int GetCell(int col, long row, CUGCell* cell) override;
  int SetCell(int col, long row, CUGCell* cell) override;

  // The switches of the project, through the tab's logic; none until the grid's set-up.
  Mv_Calculate_AnalysesTab* switches = nullptr;
};

class Mv_Grid_Calculate : public CUGCtrl {
 public:
  explicit Mv_Grid_Calculate(Mv_Calculate_AnalysesTab* tab, QWidget* parent = nullptr) : CUGCtrl(parent), tab(tab) {}

  void OnSetup() override;
  void OnLClicked(int col, long row, int updn) override;
  void OnTH_LClicked(int col, long row, int updn) override;
  void OnSH_LClicked(int col, long row, int updn) override;

  Mv_Grid_Calculate_DataSource data_source;
  int data_source_index = -1;
  // Brings the Check all button of the Calculate page in line after a click.
  std::function<void()> switches_changed;
  // The interface font face of the document.
  std::string font_face;

 private:
  void after_click();
  Mv_Calculate_AnalysesTab* tab;
};

class Mv_Calculate_AnalysesTab_FormView : public Mv_TabPage_FormView {
 public:
  Mv_Calculate_AnalysesTab_FormView(Mv_Calculate_AnalysesTab& logic, CDorsellDoc* document);
  ~Mv_Calculate_AnalysesTab_FormView() override;

  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  void OnUpdate();
  void update_texts() override;
  virtual void update_check_all_button();
  void DoDataExchange(Mv_DataExchange& dx) override;

  void check_all();
  void toggle_static();

  Mv_Grid_Calculate* grid() const { return grid_; }
  Mv_Calculate_AnalysesTab& logic;

 private:
  void make_grid();
  Mv_Grid_Calculate* grid_ = nullptr;
};

class Mv_Calculate_AdvancedTab_FormView : public Mv_TabPage_FormView {
 public:
  Mv_Calculate_AdvancedTab_FormView(Mv_Calculate_AdvancedTab& logic, CDorsellDoc* document);

  void update_texts() override;
  void DoDataExchange(Mv_DataExchange& dx) override;

  void click_check(int id);
  void select_stop_after(int index);
  void default_values();

  QComboBox* stop_after() const { return stop_after_; }
  Mv_Calculate_AdvancedTab& logic;

 protected:
  void store_typed_value(int id) override;

 private:
  void set_enabled_states();
  QComboBox* stop_after_ = nullptr;
};

class Mv_Calculate_TabCtrl : public Mv_PageTabCtrl {
 public:
  explicit Mv_Calculate_TabCtrl(QWidget* parent) : Mv_PageTabCtrl(337, 338, parent) {}

 protected:
  // -1 counts as the first page; nothing else is clamped.
  int selected_page() const override {
    const int s = GetCurSel();
    return s < 0 ? 0 : s;
  }
};

// The analyses running side by side, under the run's progress bar: a column per analysis
// in the order they started, filled as far as its engine's step has come of the step
// count of the settings, with the step's number where it fits; the tool tip names each
// with its step and iteration.
class Mv_Calculate_WorkerBars : public QWidget {
 public:
  explicit Mv_Calculate_WorkerBars(QWidget* parent) : QWidget(parent) {}
  void show_workers(const std::vector<Mv_WorkerProgress>& workers, int maximum_steps);
  const std::vector<Mv_WorkerProgress>& shown() const { return workers; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Mv_WorkerProgress> workers;
  int maximum_steps = 1;
};

class Mv_Calculate_FormView : public Mv_FormView, public Mv_Calculate_PanelView {
 public:
  Mv_Calculate_FormView(Mv_Calculate_Panel& panel, CDorsellDoc* document, QWidget* parent = nullptr);
  ~Mv_Calculate_FormView() override;

  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  void update_texts() override;
  void DoDataExchange(Mv_DataExchange& dx) override;
  void controls_changed(const Mv_Calculate_Controls& controls) override;

  // The Simple user mode hides the tab control.
  void set_simple_user_mode(bool simple);

  Mv_Calculate_TabCtrl* tab_ctrl() const { return tabs; }
  Mv_Calculate_AnalysesTab_FormView* analyses_page() const;
  Mv_Calculate_AdvancedTab_FormView* advanced_page() const;
  QPushButton* button(int id) const { return item<QPushButton>(id); }
  QProgressBar* progress_bar() const { return item<QProgressBar>(MV_CTRL_CALCULATE_PROGRESS); }
  Mv_Calculate_WorkerBars* worker_bars() const { return worker_bars_; }

 private:
  Mv_Calculate_Panel& panel;
  Mv_Calculate_WorkerBars* worker_bars_ = nullptr;
  Mv_Calculate_TabCtrl* tabs = nullptr;
  bool simple_mode = false;
};
