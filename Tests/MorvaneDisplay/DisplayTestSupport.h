// The widgets' tests: one application object for the whole run (made when the tests
// start, not when they are listed), and an engine stand-in that reports its steps the
// way the engine does, pumping the event queue at every report as the main frame does.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "App/LocalizedStrings.h"
#include "Calculate/MvCalculateServices.h"
#include "DocumentTestSupport.h"

namespace mv_display_test {

// Shows a window and makes it the active one, so that it takes the keyboard focus.
inline void show_active(QWidget& window) {
  window.show();
  window.activateWindow();
  (void)QTest::qWaitForWindowActive(&window, 1000);
}

// Clicks a button from the event queue, as the user's click arrives while the engine
// is parked in its progress report.
inline void post_click(QPushButton* button) {
  QTimer::singleShot(0, button, [button] { button->click(); });
}

class PumpingEngine : public Mv_CalculateServices {
 public:
  explicit PumpingEngine(CDorsellDoc& document) : doc(document) {}

  void flush_engine_streams() override {}
  int save_project() override { return 1; }
  int generate_mesh() override {
    doc.mesh_result = 1;
    return 1;
  }
  bool write_analysis_input(Mv_Analysis_Information& analysis) override {
    written.push_back(analysis.kind);
    return true;
  }
  void run_analysis() override {
    ++runs;
    terminate = false;
    steps_done = 0;
    for (int step = 1; step <= steps_per_analysis && !terminate; ++step) {
      steps_done = step;
      report(step);
      while (pause != 0 && paused_reports < 1000) {
        ++paused_reports;
        report(step);
      }
    }
  }
  void collect_analysis_results(Mv_Analysis_Information& analysis) override {
    collected.push_back({analysis.kind, steps_done});
    if (Mv_Results_Analysis* r = doc.find_results(analysis.kind)) {
      r->step_numbers.RemoveAll();
      for (int s = 1; s <= steps_done; ++s) r->step_numbers.Add(s);
      r->current_step = steps_done - 1;
    }
  }
  void stop_calculation(int reason) override {
    terminate = true;
    stop_reasons.push_back(reason);
  }
  int get_pause_requested() const override { return pause; }
  void set_pause_requested(int value) override { pause = value; }
  int show_message_box(const std::string& text, unsigned style) override {
    messages.push_back({text, style});
    return MV_CALC_IDYES;
  }
  bool batch_execute_mode() const override { return false; }
  bool execute_mode() const override { return false; }
  bool backup_inp_out_files() const override { return false; }
  std::string load_string(int id) override { return load_localized_string(static_cast<unsigned>(id)); }

  bool asked(const std::string& text) const {
    for (const auto& m : messages)
      if (m.first == text) return true;
    return false;
  }
  // The progress report: the script acts, then the event queue is pumped.
  void report(int step) {
    if (at_report) at_report(runs, step);
    QCoreApplication::processEvents();
  }

  CDorsellDoc& doc;
  int steps_per_analysis = 3;
  int steps_done = 0;
  bool terminate = false;
  int pause = 0;
  int paused_reports = 0;
  int runs = 0;
  std::vector<int> written;
  std::vector<std::pair<int, int>> collected;  // kind, steps computed
  std::vector<int> stop_reasons;
  std::vector<std::pair<std::string, unsigned>> messages;
  std::function<void(int run, int step)> at_report;
};

}  // namespace mv_display_test
