// The calculate panel without its widgets: it runs the analyses that the project asks for
// one after another (mesh first when there is none), writing each analysis's engine input,
// running the engine and collecting the results, with Pause/Resume, Stop (ends the running
// analysis, the run goes on with the next one), Stop all (ends the running analysis and
// removes the ones not yet computed), Erase analyses and the stepping mode "Pause
// analyses". The panel keeps the state of its buttons and progress bar; a display shows
// it. Everything runs on one thread: Stop, Stop all and Pause arrive while the engine is
// parked in its progress report.
#pragma once

#include <string>
#include <vector>

#include "Calculate/MvCalculateAdvancedTab.h"
#include "Calculate/MvCalculateAnalysesTab.h"
#include "Calculate/MvCalculateServices.h"

class CDorsellDoc;

// Command ids of the panel's buttons.
enum Mv_CalculateCommand {
  MV_CMD_RUN_ANALYSES = 1624,
  MV_CMD_STOP_ANALYSIS = 1625,
  MV_CMD_ERASE_ANALYSES = 1626,
  MV_CMD_STOP_ALL_ANALYSES = 1627,
  MV_CMD_TOGGLE_PAUSE = 1628
};

struct Mv_Calculate_Button {
  int text_id = 0;
  bool enabled = false;
};

// What the panel's controls show.
struct Mv_Calculate_Controls {
  Mv_Calculate_Button run{30176, true};
  Mv_Calculate_Button stop{30178, false};
  Mv_Calculate_Button stop_all{30894, false};
  Mv_Calculate_Button pause{30177, false};
  Mv_Calculate_Button erase{30704, true};
  bool progress_visible = false;
  int progress = 0;  // 0 to 100
  // The analyses running side by side, in the order they started, and the step count
  // their progress is measured against.
  std::vector<Mv_WorkerProgress> workers;
  int maximum_steps = 0;
};

// A display of the panel, told when the controls change (also in the middle of a run).
class Mv_Calculate_PanelView {
 public:
  virtual ~Mv_Calculate_PanelView() = default;
  virtual void controls_changed(const Mv_Calculate_Controls& controls) = 0;
};

class Mv_Calculate_Panel {
 public:
  Mv_Calculate_Panel(CDorsellDoc& document, Mv_CalculateServices& services);

  // Runs the command of a button; a disabled button sends none. false for another id.
  bool on_command(int id);

  // The five handlers of the buttons.
  void run_analyses();
  void stop_analysis();
  void stop_all_analyses();
  void toggle_pause();
  void erase_analyses();

  // Relabels the panel: the idle state of the buttons (kept running while an analysis
  // runs), then both tabs.
  void update_texts();

  const Mv_Calculate_Controls& get_controls() const { return controls; }
  std::string text_of(const Mv_Calculate_Button& button) const { return services.load_string(button.text_id); }
  void set_view(Mv_Calculate_PanelView* value) { view = value; }

  // The number of analyses whose results hold recorded steps.
  int count_computed_analyses() const;

  Mv_Calculate_AnalysesTab analyses_tab;
  Mv_Calculate_AdvancedTab advanced_tab;

 private:
  void run_stepping();
  void run_normal();
  void run_in_workers(int workers);
  bool mesh_exists() const;
  // Runs the engine over analysis i and collects its results.
  void compute(int i, bool write_input);
  void set_buttons_running(bool running);
  // The controls while analysis i of n runs, with it as the current analysis; and after.
  void show_running(int i, int n, int kind);
  void show_idle();
  // The progress of the running workers, shown when it changed.
  void show_workers();
  // After an analysis was taken: a failed one is named on the status bar with the
  // engine's error; after the run, how many failed and the first one's error, and the
  // ones the user stopped.
  void show_outcome(const Mv_Analysis_Information& analysis);
  void show_run_outcome();
  // The Stop question, with the running analyses held meanwhile; true on Yes.
  bool stop_confirmed();
  // "(kind) name" of an analysis, and of the analysis at position i of the list.
  std::string analysis_name(const Mv_Analysis_Information& analysis) const;
  std::string analysis_name(int i) const;
  void changed();

  CDorsellDoc& document;
  Mv_CalculateServices& services;
  Mv_Calculate_Controls controls;
  Mv_Calculate_PanelView* view = nullptr;
  bool analysis_in_progress = false;
  // The analyses taken in this run, those of them that failed, and the first failure.
  int taken = 0, failed = 0;
  std::string first_failure;
  // The names of the analyses the user stopped in this run.
  std::string stopped;
};
