/*
 * Fills eight tabs that follow a running analysis: three charts, the structure and four engine
 * texts, in the order of kTabLabels. The constructor only makes the chart objects; OnInitialUpdate
 * makes the views, tabs and series, and sets initialised so that a second call does nothing.
 * Afterwards refresh brings charts and texts up to date, while the structure goes through
 * show_structure, which a tab change and the show event reach too. The caller's hooks may be unset
 * and are tested before use.
 */
#include "Pages/MvCalculateTextTabView.h"

#include "App/LocalizedStrings.h"
#include "Charts/MvLoadDisplacementChart.h"
#include "Project/MvResults.h"
#include "View3D/MvOpenGLView.h"
#include "Widgets/MvSmallControls.h"
#include "ZKPostProcess/COpenGLView.h"

namespace {

QString text_of(int id) { return QString::fromStdString(load_localized_string(static_cast<unsigned>(id))); }

constexpr int kTabLabels[8] = {30407, 30722, 30408, 30409, 30355, 30357, 30358, 30359};
constexpr int kCriteriaLabels[3] = {30625, 30626, 30627};
constexpr const char* kCriteriaKeys[3] = {"uls_criterion", "dls_criterion", "rshift_criterion"};

}  // namespace

Mv_CalculateText_TabView::Mv_CalculateText_TabView(CDorsellDoc* doc, std::function<CZeltoWinDoc*(int)> texts_,
                                                   QWidget* structure_, QWidget* parent)
    : QTabWidget(parent), document(doc), texts_of(std::move(texts_)), structure(structure_) {
  // Made here because ld_chart() and its siblings dereference these pointers, even before
  // OnInitialUpdate.
  for (auto& c : charts) c = std::make_unique<CGraph>();
  // Tabs of other analyses or user modes are hidden; the rest stay reachable by scrolling.
  setTabBar(new Mv_Scrolling_TabBar(this));
  // The first addTab already fires this signal; show_structure then returns at once, as
  // structure_gl is still null.
  connect(this, &QTabWidget::currentChanged, this, [this](int) { show_structure(); });
}

Mv_CalculateText_TabView::~Mv_CalculateText_TabView() {
  // The structure view goes before its document.
  delete structure_gl;
  // Deleting a chart page below can fire currentChanged and so show_structure, which the null
  // pointer turns back.
  structure_gl = nullptr;
  // The chart views go before their charts.
  for (CGraphView*& v : views) {
    // Left to the QTabWidget base, the pages would be deleted only after the member charts are
    // gone.
    delete v;
    v = nullptr;
  }
}

void Mv_CalculateText_TabView::set_chart_titles() {
  CGraph& criteria = criteria_chart();
  criteria.y_title = text_of(30649);
  criteria.x_title = text_of(30623);
  criteria.title = text_of(30650);
  CGraph& convergence = convergence_chart();
  convergence.y_title = text_of(30713);
  convergence.x_title = text_of(30714);
  convergence.title = text_of(30715);
}

void Mv_CalculateText_TabView::OnInitialUpdate() {
  if (initialised != 0) return;
  for (int i = 0; i < 3; ++i) {
    views[i] = new CGraphView(charts[i].get(), document);
    addTab(views[i], text_of(kTabLabels[i]));
  }
  // A platform without OpenGL cannot compose the post-processor's window.
  if (structure == nullptr && mv_opengl_available()) {
    structure_document = std::make_unique<COpenGLDoc>();
    structure_gl = new COpenGLView(structure_document.get());
    structure_gl->setObjectName("mv_structure_view");
    structure = structure_gl->frame();
  }
  // The placeholder keeps index 3 occupied, so the texts still start at FIRST_TEXT_TAB.
  if (structure == nullptr) structure = new QWidget;
  addTab(structure, text_of(kTabLabels[STRUCTURE_TAB]));
  for (int j = 0; j < 4; ++j) {
    texts[j] = new CZeltoWinView(texts_of ? texts_of(j) : nullptr);
    texts[j]->OnInitialUpdate();
    addTab(texts[j], text_of(kTabLabels[FIRST_TEXT_TAB + j]));
  }
  set_chart_titles();
  CGraph& convergence = convergence_chart();
  convergence.monitor_set = 1;
  convergence.legend_shown = 1;
  for (int i = 1; i <= 4; ++i)
    convergence.add_series(QString::number(i), "Time", "ConvergenceMonitor", 1, i);
  update_ld_diagram(document, running_analysis ? running_analysis() : nullptr, ld_chart(), nullptr);
  CGraph& criteria = criteria_chart();
  criteria.monitor_set = 2;
  criteria.legend_shown = 1;
  for (int i = 0; i < 3; ++i)
    criteria.add_series(text_of(kCriteriaLabels[i]), "Time", "PUSHOVER_ANALYSIS", 1,
                        get_pushover_component(kCriteriaKeys[i]));
  criteria.h_lines = {1.0};
  initialised = 1;
}

void Mv_CalculateText_TabView::update_tab_titles() {
  // Before OnInitialUpdate there are no tabs to rename.
  if (count() > 7)
    for (int i = 0; i < 8; ++i) setTabText(i, text_of(kTabLabels[i]));
  update_ld_diagram(document, running_analysis ? running_analysis() : nullptr, ld_chart(), nullptr);
  set_chart_titles();
  CGraph& criteria = criteria_chart();
  for (int i = 0; i < 3 && i < static_cast<int>(criteria.series.size()); ++i) {
    criteria.series[i]->label = text_of(kCriteriaLabels[i]);
    criteria.series[i]->x_name = "Time";
    criteria.series[i]->y_name = "PUSHOVER_ANALYSIS";
  }
}

void Mv_CalculateText_TabView::refresh() {
  for (CGraphView* v : views)
    if (v != nullptr) v->refresh();
  for (CZeltoWinView* t : texts)
    if (t != nullptr) t->OnUpdate();
  show_structure();
  if (structure_gl != nullptr) structure_gl->request_repaint();
}

void Mv_CalculateText_TabView::show_structure() {
  // The model is asked for last, since structure_model may build it anew: that work is spared
  // while another tab is in front or the widget is hidden.
  if (structure_gl == nullptr || !structure_model || currentIndex() != STRUCTURE_TAB || !isVisible()) return;
  if (structure_model()) structure_gl->refresh_all_views();
}

void Mv_CalculateText_TabView::showEvent(QShowEvent* event) {
  QTabWidget::showEvent(event);
  // Catches up on a structure tab that was chosen while the widget was hidden, when isVisible()
  // turned the call away.
  show_structure();
}
