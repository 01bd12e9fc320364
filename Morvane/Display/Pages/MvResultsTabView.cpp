/*
 * Gathers the results of the current analysis in one tab widget: three charts, four tables, then
 * four text tabs for each of 17 analysis kinds. OnInitialUpdate creates the tabs once and prepares
 * the chart series; OnUpdate then passes the current results to show_analysis, which shows only
 * that kind's text tabs and binds the record's series to the charts. Tabs and series are addressed
 * by position, so the order of creation, the label lists and the index formulas must agree. A
 * selection made in a table comes back through selection_changed, which updates the other views.
 */
#include "Pages/MvResultsTabView.h"

#include "Calculate/MvApplicationEngineServices.h"
#include "App/LocalizedStrings.h"
#include "Charts/MvLoadDisplacementChart.h"
#include "Project/MvDorsellDoc.h"
#include "Tables/MvMeshTables.h"
#include "Tables/MvTopologyGrid.h"
#include "Widgets/MvSmallControls.h"

namespace {

QString text_of(int id) { return QString::fromStdString(load_localized_string(static_cast<unsigned>(id))); }

// The first three titles belong to the charts, the other four to the tables.
constexpr int kTabLabels[7] = {30288, 30722, 30816, 30289, 30290, 30291, 30292};
constexpr int kTextLabels[4] = {30355, 30357, 30358, 30359};
// Same order as the criteria in show_analysis, which binds them by position.
constexpr int kCapacityLabels[3] = {30625, 30626, 30627};
// Same order as the feeds and the colours in show_analysis.
constexpr int kSpectrumLabels[5] = {30710, 30711, 30712, 32881, 32882};

// The chart lines of the results in the order the record keeps them.
enum { SPECTRUM = 0, SDOF_CAPACITY = 2, PERIOD_LINE = 4, IDEAL_LD = 6, DY_LINE = 8, DU_LINE = 10, DT_ULS_LINE = 12,
       DT_DLS_LINE = 14 };

void set_chart_titles(CGraph& chart, int y, int x, int title) {
  chart.y_title = text_of(y);
  chart.x_title = text_of(x);
  chart.title = text_of(title);
}

}  // namespace

Mv_Results_TabView::Mv_Results_TabView(CDorsellDoc* doc, QWidget* parent) : QTabWidget(parent), document(doc) {
  // The charts exist from here on, so they can be filled or given titles before any tab is made.
  for (auto& c : charts) c = std::make_unique<CGraph>();
  // Tabs of other analyses or user modes are hidden; the rest stay reachable by scrolling.
  setTabBar(new Mv_Scrolling_TabBar(this));
}

Mv_Results_TabView::~Mv_Results_TabView() {
  // The views go before the charts they show.
  clear();
  // QTabWidget's clear takes the pages out without deleting them, so each one is deleted here.
  for (CGraphView* v : views) delete v;
  for (auto* t : tables) delete t;
  for (auto* t : texts) delete t;
}

void Mv_Results_TabView::OnInitialUpdate() {
  // Only the creation is limited to the first call; the chart titles below are set at every call.
  if (initialised == 0) {
    for (int i = 0; i < 3; ++i) {
      views[i] = new CGraphView(charts[i].get(), document);
      addTab(views[i], text_of(kTabLabels[i]));
    }
    tables[0] = new Mv_Results_Forces_FormView(document);
    tables[1] = new Mv_Results_Reactions_FormView(document);
    tables[2] = new Mv_Results_Displacements_FormView(document);
    tables[3] = new Mv_Results_Damages_FormView(document);
    for (int i = 0; i < 4; ++i) {
      tables[i]->update_all_views = [this] { selection_changed(); };
      addTab(tables[i], text_of(kTabLabels[3 + i]));
      tables[i]->OnInitialUpdate();
    }
    for (int i = 0; i < 17; ++i)
      for (int j = 0; j < 4; ++j) {
        // Analysis kinds count from 1 and the array from 0: kind 3 has i = 2, the texts 8 to 11
        // and the tabs 15 to 18.
        texts[4 * i + j] =
            new CZeltoWinView([i, j] { return mv_analysis_text(mv_application_engine_services(), i + 1, j); });
        addTab(texts[4 * i + j], text_of(kTextLabels[j]));
      }
    initialised = 1;
  }
  update_ld_diagram(document, nullptr, ld_chart(), nullptr);
  CGraph& capacity = capacity_chart();
  capacity.monitor_set = 2;
  set_chart_titles(capacity, 30649, 30623, 30650);
  capacity.legend_shown = 1;
  // The test keeps a repeated call from adding the same series a second time.
  if (capacity.series.empty()) {
    for (int id : kCapacityLabels) capacity.add_series(text_of(id), "---", "---", 1, 1);
    capacity.h_lines = {1.0};
  }
  CGraph& spectrum = spectrum_chart();
  spectrum.monitor_set = 2;
  set_chart_titles(spectrum, 30707, 30708, 30709);
  spectrum.legend_shown = 1;
  if (spectrum.series.empty())
    for (int id : kSpectrumLabels) spectrum.add_series(text_of(id), "---", "---", 1, 1);
}

void Mv_Results_TabView::OnUpdate() {
  const Mv_Results_Analysis* r = document != nullptr ? document->get_current_results() : nullptr;
  // Without current results the charts and the visible tabs stay as they are, but the tables are
  // still updated.
  if (r != nullptr) show_analysis(*r);
  for (auto* t : tables)
    if (t != nullptr) t->OnUpdate();
}

void Mv_Results_TabView::selection_changed() {
  OnUpdate();
  // The mesh pages show the same flags; the elements page reads them again when shown.
  if (QWidget* frame = window())
    for (QWidget* child : frame->findChildren<QWidget*>()) {
      auto* page = dynamic_cast<Mv_MeshTable_FormView*>(child);
      // The search covers all widgets of the window, and the cast picks out the mesh table pages
      // among them.
      if (page != nullptr && page->grid()->mode != MV_MESH_ELEMENTS) page->OnUpdate();
    }
  const Mv_InputPageLinks& links = mv_input_page_links();
  if (links.update_all_views) links.update_all_views(this);
  if (links.redraw_view) links.redraw_view();
}

void Mv_Results_TabView::show_analysis(const Mv_Results_Analysis& r) {
  const int t = r.kind;
  if (initialised != 0) {
    // Read before the hiding moves the current tab elsewhere.
    const int a = currentIndex();
    for (int i = 0; i < 17; ++i)
      for (int j = 0; j < 4; ++j) {
        const int tab = TEXT_TABS_FIRST + 4 * i + j;
        setTabVisible(tab, i == t - 1);
        // Only the four texts of the shown analysis are brought up to date; the hidden ones wait
        // until their kind is shown.
        if (i == t - 1) texts[4 * i + j]->OnUpdate();
      }
    // Keeps the user on the same sort of text when the analysis changes. From tab 8, the second
    // text of kind 1, a change to kind 3 gives (8 - 7) % 4 + 12 + 3 = 16, the second text of kind
    // 3. A chart or table tab, 0 to 6, stays current.
    if (a > 6 && t >= 1 && t <= 17) setCurrentIndex((a - 7) % 4 + 4 * t + 3);
  }
  // Each line constant is the index of an x series, and its y series follows directly: DT_ULS_LINE
  // uses 12 for x and 13 for y.
  const Mv_RealSeries* lines = r.chart_series;
  const Mv_Analysis_Information* info = nullptr;
  if (document != nullptr)
    for (int i = 0; i < document->analyses.GetSize() && info == nullptr; ++i) {
      const auto* a = mv_list_at<Mv_Analysis_Information>(document->analyses, i);
      // The first entry of this kind ends the search; without one, info stays null.
      if (a != nullptr && a->kind == t) info = a;
    }
  Mv_LoadDisplacementArrays ld;
  ld.x[0] = &r.ld_displacement;
  ld.y[0] = &r.ld_force;
  // "d_t" marks the ULS target itself, "dt_uls" the target times p_d; the capacity is the
  // end of the idealised curve.
  const int pairs[5] = {IDEAL_LD, DY_LINE, DT_ULS_LINE, DT_DLS_LINE, DT_ULS_LINE};
  // Place 0 holds the computed curve, so the lines go to the places 1 to 5.
  for (int i = 0; i < 5; ++i) {
    ld.x[i + 1] = &lines[pairs[i]];
    ld.y[i + 1] = &lines[pairs[i] + 1];
  }
  update_ld_diagram(document, info, ld_chart(), &ld);

  CGraph& capacity = capacity_chart();
  const Mv_RealSeries* criteria[3] = {&r.uls_criterion, &r.dls_criterion, &r.rshift_criterion};
  // Before OnInitialUpdate the chart has no series yet, and the size test then leaves nothing to
  // bind.
  for (int i = 0; i < 3 && i < static_cast<int>(capacity.series.size()); ++i)
    capacity.series[i]->bind_arrays(&r.step_indices, criteria[i]);

  // The target marks of the building are brought to the equivalent single-degree-of-
  // freedom system and up to its capacity plateau; a zero divisor leaves a factor at 1.
  auto second = [](const Mv_RealSeries& s) { return s.GetSize() >= 2 ? s[1] : 0.0; };
  // For example, second x values of 0.012 on the idealised curve and 0.010 on the SDOF curve give
  // g = 1.2, and a target at 0.006 is drawn at 0.006 * 1000 / 1.2 = 5. If the target line ends at
  // 400 and the plateau lies at 0.2, the y factor is 0.0005, so the line ends on the plateau.
  double g = 1.0, h_dls = 1.0, h_uls = 1.0;
  const Mv_RealSeries& ideal_x = lines[IDEAL_LD];
  const Mv_RealSeries& sdof_x = lines[SDOF_CAPACITY];
  const Mv_RealSeries& sdof_y = lines[SDOF_CAPACITY + 1];
  if (ideal_x.GetSize() >= 2 && sdof_x.GetSize() >= 2) {
    if (second(sdof_x) != 0.0) g = second(ideal_x) / second(sdof_x);
    if (lines[DT_DLS_LINE + 1].GetSize() >= 2 && second(lines[DT_DLS_LINE + 1]) != 0.0)
      h_dls = second(sdof_y) / second(lines[DT_DLS_LINE + 1]);
    if (lines[DT_ULS_LINE + 1].GetSize() >= 2 && second(lines[DT_ULS_LINE + 1]) != 0.0)
      h_uls = second(sdof_y) / second(lines[DT_ULS_LINE + 1]);
  }
  // An idealised curve whose second x is 0 makes g 0, and the feeds below divide by it.
  if (g == 0.0) g = 1.0;
  CGraph& spectrum = spectrum_chart();
  struct Feed {
    int line;
    double x_factor, y_factor;
  };
  // Only the two target lines need g and the height factors; the first three are already in the
  // terms of the spectrum.
  const Feed feeds[5] = {{SPECTRUM, 1000.0, 1.0},
                         {SDOF_CAPACITY, 1000.0, 1.0},
                         {PERIOD_LINE, 1000.0, 1.0},
                         {DT_DLS_LINE, 1000.0 / g, h_dls},
                         {DT_ULS_LINE, 1000.0 / g, h_uls}};
  for (int i = 0; i < 5 && i < static_cast<int>(spectrum.series.size()); ++i)
    spectrum.series[i]->bind_arrays(&lines[feeds[i].line], &lines[feeds[i].line + 1], feeds[i].x_factor,
                                    feeds[i].y_factor);
  const uint32_t colours[5] = {mv_graph_rgb(0, 255, 0), mv_graph_rgb(0, 64, 128), mv_graph_rgb(255, 128, 255),
                               mv_graph_rgb(255, 128, 64), mv_graph_rgb(255, 0, 0)};
  std::copy(colours, colours + 5, spectrum.colours);
  for (CGraphView* v : views)
    if (v != nullptr) v->refresh();
}

void Mv_Results_TabView::update_tab_titles() {
  // Does nothing before the tabs are created.
  if (count() > 6)
    for (int i = 0; i < 7; ++i) setTabText(i, text_of(kTabLabels[i]));
  // The texts of analysis i take the tabs 7 + 4 * i to 10 + 4 * i, so at least 4 * i + 11 tabs
  // must exist; the last analysis needs 75.
  for (int i = 0; i < 17 && count() >= 4 * i + 11; ++i)
    for (int j = 0; j < 4; ++j) setTabText(TEXT_TABS_FIRST + 4 * i + j, text_of(kTextLabels[j]));
  update_ld_diagram(document, nullptr, ld_chart(), nullptr);
  CGraph& capacity = capacity_chart();
  set_chart_titles(capacity, 30649, 30623, 30650);
  // The labels are changed in place, so the series keep the data bound to them.
  for (int i = 0; i < 3 && i < static_cast<int>(capacity.series.size()); ++i)
    capacity.series[i]->label = text_of(kCapacityLabels[i]);
  CGraph& spectrum = spectrum_chart();
  set_chart_titles(spectrum, 30707, 30708, 30709);
  for (int i = 0; i < 5 && i < static_cast<int>(spectrum.series.size()); ++i)
    spectrum.series[i]->label = text_of(kSpectrumLabels[i]);
}
