// The Seismic parameters page: the Standard tab (seismic zone, soil category, spectrum
// type, damping, reference ground acceleration) and the Advanced tab (the derived values
// that the analyses use: ag, adg, ny, beta0, S and the corner periods), all bound to the
// project's seismic parameters; the choices come from the project's building standard.
#pragma once

#include <QComboBox>
#include <QPushButton>

#include "Widgets/MvFormView.h"

enum Mv_SeismicControl {
  MV_CTRL_SEISMIC_TABS = 12345,
  MV_CTRL_SEISMIC_ZONE = 1013,
  MV_CTRL_SEISMIC_SOIL = 1017,
  MV_CTRL_SEISMIC_SPECTRUM = 1022,
  MV_CTRL_SEISMIC_DAMPING = 1016,
  MV_CTRL_SEISMIC_AGR = 1018,
  MV_CTRL_SEISMIC_AG_MAP = 1777,
  MV_CTRL_SEISMIC_ZONE_MAP = 1778,
  MV_CTRL_SEISMIC_S = 1385,
  MV_CTRL_SEISMIC_TB = 1387,
  MV_CTRL_SEISMIC_TC = 1388,
  MV_CTRL_SEISMIC_TD = 1389,
  MV_CTRL_SEISMIC_AG = 1384,
  MV_CTRL_SEISMIC_NY = 1392,
  MV_CTRL_SEISMIC_ADG = 1390,
  MV_CTRL_SEISMIC_BETA0 = 1391
};

// "<installation>/Database/Countries/<annex>/<file>".
std::string mv_country_file(const CDorsellDoc& document, const char* file);

class Mv_Seismic_StandardTab_FormView : public Mv_TabPage_FormView {
 public:
  explicit Mv_Seismic_StandardTab_FormView(CDorsellDoc* document, QWidget* parent = nullptr);

  void DoDataExchange(Mv_DataExchange& dx) override;
  void OnInitialUpdate() override;
  void update_texts() override;

  void OnZoneChange();
  void OnSoilChange();
  void OnSpectrumChange();

  QComboBox* zone_box() const { return item<QComboBox>(MV_CTRL_SEISMIC_ZONE); }
  QComboBox* soil_box() const { return item<QComboBox>(MV_CTRL_SEISMIC_SOIL); }
  QComboBox* spectrum_box() const { return item<QComboBox>(MV_CTRL_SEISMIC_SPECTRUM); }

 protected:
  void store_typed_value(int id) override;

 private:
  void fill_spectrum_list();
  void select_stored_zone();
  void select_stored_soil();
  void select_stored_spectrum();
};

class Mv_Seismic_AdvancedTab_FormView : public Mv_TabPage_FormView {
 public:
  explicit Mv_Seismic_AdvancedTab_FormView(CDorsellDoc* document, QWidget* parent = nullptr);

  void DoDataExchange(Mv_DataExchange& dx) override;
  void OnInitialUpdate() override;
  void update_texts() override;

 protected:
  void store_typed_value(int id) override;
};

// A page tab control whose selection of -1, 2 or more counts as the first page and that
// shows its page with the values stored at that moment.
class Mv_ReloadingTabCtrl : public Mv_PageTabCtrl {
 public:
  using Mv_PageTabCtrl::Mv_PageTabCtrl;
  void select_page() override;

 protected:
  int selected_page() const override;
};

class Mv_Seismic_TabCtrl : public Mv_ReloadingTabCtrl {
 public:
  explicit Mv_Seismic_TabCtrl(QWidget* parent) : Mv_ReloadingTabCtrl(317, 373, parent) {}
};

// A host page of two tab pages: the tab control (id 12345) and its pages are made anew at
// every initial update; the Simple user mode hides the control.
class Mv_TabHost_FormView : public Mv_FormView {
 public:
  // right_margin: the room left of the page's right edge.
  Mv_TabHost_FormView(int template_id, int caption0, int caption1, int right_margin, CDorsellDoc* document,
                      QWidget* parent);

  void OnInitialUpdate() override;
  void OnSize(int type, int cx, int cy) override;
  void update_texts() override;
  void DoDataExchange(Mv_DataExchange& dx) override;
  void set_simple_user_mode(bool simple);
  Mv_PageTabCtrl* tab_ctrl() const { return tabs; }

 protected:
  virtual Mv_PageTabCtrl* make_tab_ctrl() = 0;
  virtual Mv_TabPage_FormView* make_page(int index) = 0;

 private:
  Mv_PageTabCtrl* tabs = nullptr;
  int captions[2];
  int right_margin;
  bool simple_mode = false;
};

class Mv_Seismic_FormView : public Mv_TabHost_FormView {
 public:
  explicit Mv_Seismic_FormView(CDorsellDoc* document, QWidget* parent = nullptr);

  Mv_Seismic_StandardTab_FormView* standard_page() const;
  Mv_Seismic_AdvancedTab_FormView* advanced_page() const;

 protected:
  Mv_PageTabCtrl* make_tab_ctrl() override { return new Mv_Seismic_TabCtrl(this); }
  Mv_TabPage_FormView* make_page(int index) override;
};
