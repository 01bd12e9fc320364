// The tabs beside the calculate panel: the live load-displacement, pushover criteria and
// convergence charts of the running analysis (read from the engine's monitors at every
// paint), its structure, and the four engine texts (input, output, messages, errors).
#pragma once

#include <QTabWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Charts/MvGraphView.h"
#include "Pages/MvZeltoWinView.h"

class CDorsellDoc;
class Mv_Analysis_Information;
class COpenGLDoc;
class CZeltoWinDoc;
class COpenGLView;

class Mv_CalculateText_TabView : public QTabWidget {
 public:
  enum { LD_TAB = 0, CRITERIA_TAB = 1, CONVERGENCE_TAB = 2, STRUCTURE_TAB = 3, FIRST_TEXT_TAB = 4 };

  // texts gives the engine text document of a stream (0 input, 1 output, 2 messages,
  // 3 errors; none: an empty tab); the structure tab shows the given widget (none: an
  // empty page).
  Mv_CalculateText_TabView(CDorsellDoc* document, std::function<CZeltoWinDoc*(int)> texts,
                           QWidget* structure = nullptr, QWidget* parent = nullptr);
  ~Mv_CalculateText_TabView() override;

  void OnInitialUpdate();
  void update_tab_titles();
  // After every engine run and progress report: the charts grow, the texts follow.
  void refresh();
  // Asked before the structure tab shows the engine's model: true when it made the model
  // anew (from the stored input of an analysis that ran before).
  std::function<bool()> structure_model;
  // The analysis the load-displacement chart is laid out for (none: a pushover).
  std::function<const Mv_Analysis_Information*()> running_analysis;

  CGraph& ld_chart() { return *charts[0]; }
  CGraph& criteria_chart() { return *charts[1]; }
  CGraph& convergence_chart() { return *charts[2]; }
  CGraphView* chart_view(int i) const { return views[i]; }
  // The post-processor view of the structure tab (none without OpenGL or when the
  // caller gave the tab's widget).
  COpenGLView* structure_view() const { return structure_gl; }

  int32_t initialised = 0;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void set_chart_titles();
  // The model of the structure tab made when it is in front and the engine holds none.
  void show_structure();
  CDorsellDoc* document;
  std::function<CZeltoWinDoc*(int)> texts_of;
  QWidget* structure;
  std::unique_ptr<COpenGLDoc> structure_document;
  COpenGLView* structure_gl = nullptr;
  std::array<std::unique_ptr<CGraph>, 3> charts;
  std::array<CGraphView*, 3> views{};
  std::array<CZeltoWinView*, 4> texts{};
};
