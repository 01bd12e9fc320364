// The Analysis parameters page: a tab control with the Building standard tab (the code
// annex, the importance class, the partial and load-combination factors) and the
// Advanced settings tab (drift limits, crack coefficient, importance factor, P_d, P_f,
// eccentricity of load, mean values), bound to the project's building standard and
// analysis parameters.
#pragma once

#include <QComboBox>

#include <functional>

#include "ClassLib/ClassLib.h"
#include "Pages/MvSeismicFormView.h"
#include "Widgets/MvFormView.h"

enum Mv_AnalysisParametersControl {
  MV_CTRL_PARAMETERS_TABS = 12345,
  MV_CTRL_BUILDING_STANDARD = 1106,
  MV_CTRL_IMPORTANCE_CLASS = 1108,
  MV_CTRL_IMPORTANCE_FACTOR = 1126,
  MV_CTRL_P_D = 1679,
  MV_CTRL_P_F = 1680,
  MV_CTRL_ECCENTRICITY = 1678,
  MV_CTRL_MEAN_VALUES = 1572
};

class Mv_AnalysisParameters_BuildingTab_FormView : public Mv_TabPage_FormView {
 public:
  explicit Mv_AnalysisParameters_BuildingTab_FormView(CDorsellDoc* document, QWidget* parent = nullptr);

  void DoDataExchange(Mv_DataExchange& dx) override;
  void OnInitialUpdate() override;
  void update_texts() override;

  void OnSelchangeBuildingStandard();
  void OnSelchangeImportanceClass();

  QComboBox* standard_box() const { return item<QComboBox>(MV_CTRL_BUILDING_STANDARD); }
  QComboBox* class_box() const { return item<QComboBox>(MV_CTRL_IMPORTANCE_CLASS); }

  // The Seismic parameters page: relabelled after a new importance class, initialised
  // again after a new code annex.
  std::function<void()> refresh_seismic_page;
  std::function<void()> initialize_seismic_page;

 private:
  void select_annex(const CString& name);
  void replace_catalogues(const CString& annex);
  void update_all_materials();
};

class Mv_AnalysisParameters_AdvancedTab_FormView : public Mv_TabPage_FormView {
 public:
  explicit Mv_AnalysisParameters_AdvancedTab_FormView(CDorsellDoc* document, QWidget* parent = nullptr);

  void DoDataExchange(Mv_DataExchange& dx) override;
  void update_texts() override;
  void OnUseMeanValues();

  // The result views after a new P_d.
  std::function<void()> pd_changed;

 protected:
  void store_typed_value(int id) override;
};

class Mv_AnalysisParameters_TabCtrl : public Mv_ReloadingTabCtrl {
 public:
  explicit Mv_AnalysisParameters_TabCtrl(QWidget* parent) : Mv_ReloadingTabCtrl(334, 335, parent) {}
};

class Mv_AnalysisParameters_FormView : public Mv_TabHost_FormView {
 public:
  explicit Mv_AnalysisParameters_FormView(CDorsellDoc* document, QWidget* parent = nullptr);

  Mv_AnalysisParameters_BuildingTab_FormView* building_page() const;
  Mv_AnalysisParameters_AdvancedTab_FormView* advanced_page() const;

  // Handed to the tab pages whenever they are made.
  std::function<void()> refresh_seismic_page, initialize_seismic_page, pd_changed;

 protected:
  Mv_PageTabCtrl* make_tab_ctrl() override { return new Mv_AnalysisParameters_TabCtrl(this); }
  Mv_TabPage_FormView* make_page(int index) override;
};
