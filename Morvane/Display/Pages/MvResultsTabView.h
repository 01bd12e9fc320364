// The tabs of the results item: the load-displacement, capacity/target and spectrum
// charts of the selected analysis, the four result tables, and the four saved engine
// texts of each of the 17 analyses, of which only those of the selected one are shown.
#pragma once

#include <QTabWidget>

#include <array>
#include <memory>

#include "Charts/MvGraphView.h"
#include "Pages/MvZeltoWinView.h"
#include "Tables/MvResultTables.h"

class CDorsellDoc;
class Mv_Results_Analysis;

class Mv_Results_TabView : public QTabWidget {
 public:
  static constexpr int TEXT_TABS_FIRST = 7;
  static constexpr int TAB_COUNT = 7 + 4 * 17;

  explicit Mv_Results_TabView(CDorsellDoc* document, QWidget* parent = nullptr);
  ~Mv_Results_TabView() override;

  void OnInitialUpdate();
  // Every update of the project document: shows the current analysis.
  void OnUpdate();
  // A result table's row heading changed the selection of a mesh object: the tables, the
  // mesh pages and the building view show it.
  void selection_changed();
  // Loads the analysis' arrays into the three charts and shows its text tabs.
  void show_analysis(const Mv_Results_Analysis& results);
  void update_tab_titles();

  // The chart documents of the three charts (the protocol renders them).
  CGraph& ld_chart() { return *charts[0]; }
  CGraph& capacity_chart() { return *charts[1]; }
  CGraph& spectrum_chart() { return *charts[2]; }
  CGraphView* chart_view(int i) const { return views[i]; }
  Mv_Results_Table_FormView* table_page(int i) const { return tables[i]; }

  int32_t initialised = 0;

 private:
  CDorsellDoc* document;
  std::array<std::unique_ptr<CGraph>, 3> charts;
  std::array<CGraphView*, 3> views{};
  std::array<Mv_Results_Table_FormView*, 4> tables{};
  std::array<CZeltoWinView*, 68> texts{};
};
