// What the calculate panel asks of the rest of the program while it runs the analyses:
// the application's engine (streams, run, stop, pause), the project's mesh generator
// (generation, engine input of one analysis), the result collection, saving and the
// message routine. The
// desktop and the batch program give the application's own; a run without an engine
// gives its own runner.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Mv_Analysis_Information;

// Message-box buttons and icons of the panel's messages (the platform's values).
inline constexpr unsigned MV_CALC_MB_OK = 0x0, MV_CALC_MB_YESNO = 0x4, MV_CALC_MB_ICONEXCLAMATION = 0x30,
                          MV_CALC_MB_ICONINFORMATION = 0x40, MV_CALC_MB_DEFBUTTON2 = 0x100;
inline constexpr int MV_CALC_IDYES = 6;

// How far the analysis of a running worker is: its engine's step and iteration.
struct Mv_WorkerProgress {
  int kind = 0;
  int step = 0;
  int iteration = 0;
  bool operator==(const Mv_WorkerProgress&) const = default;
};

class Mv_CalculateServices {
 public:
  virtual ~Mv_CalculateServices() = default;

  // Moves what the engine wrote so far into the engine text documents.
  virtual void flush_engine_streams() = 0;
  // Saves the project, asking for a name when it has none; nonzero when it was saved.
  virtual int save_project() = 0;
  // Derives the equivalent-frame mesh into the project; nonzero when a mesh was made.
  virtual int generate_mesh() = 0;
  // Writes the engine input of the analysis into the engine's input document; false
  // when it could not be written (the analysis is then run on an empty input).
  virtual bool write_analysis_input(Mv_Analysis_Information& analysis) = 0;
  // Runs the engine on the input document, synchronously; engine errors are reported
  // inside and never reach the caller.
  virtual void run_analysis() = 0;
  // Reads the results of the analysis just run from the engine into its results record
  // (the project document's collection); never fails the run.
  virtual void collect_analysis_results(Mv_Analysis_Information& analysis) = 0;
  // Asks the running engine model to end at its next progress report.
  virtual void stop_calculation(int reason) = 0;
  // The pause flag that keeps the engine waiting inside its progress report.
  virtual int get_pause_requested() const = 0;
  virtual void set_pause_requested(int value) = 0;
  // Shows a message or question and returns the button pressed; the batch modes answer
  // Yes without showing anything.
  virtual int show_message_box(const std::string& text, unsigned style) = 0;
  // The command-line switches "/batch_execute", "/execute" and "/backupinpoutfiles".
  virtual bool batch_execute_mode() const = 0;
  virtual bool execute_mode() const = 0;
  virtual bool backup_inp_out_files() const = 0;
  // A text of the string table in the interface language.
  virtual std::string load_string(int id) = 0;

  // How many analyses may run at once; 1 runs them one after another in this process.
  virtual int analysis_workers() const { return 1; }
  // Runs the analysis, whose input was just written, in a worker process of its own;
  // after_another: an analysis ran before it in this run, so its engine model is renewed
  // first, as a run in turn does. false when no worker could be started.
  virtual bool start_analysis_worker(Mv_Analysis_Information& analysis, bool after_another) {
    (void)analysis;
    (void)after_another;
    return false;
  }
  // Waits for the worker of the analysis and takes its results and engine texts into the
  // project, as collect_analysis_results does; false when the worker gave none.
  virtual bool finish_analysis_worker(Mv_Analysis_Information& analysis) {
    (void)analysis;
    return false;
  }
  // The workers still running, and whether the analysis's worker is one of them.
  virtual int running_analysis_workers() const { return 0; }
  virtual bool analysis_worker_running(const Mv_Analysis_Information& analysis) const {
    (void)analysis;
    return false;
  }
  // Reads the results of the workers that ended before their analysis's turn, so that
  // finish_analysis_worker finds them read.
  virtual void read_ended_worker_results() {}
  // Waits until one of the running workers ends (at once when none runs); the program's
  // messages are handled meanwhile, and `waiting` is called now and then.
  virtual void wait_for_any_analysis_worker(const std::function<void()>& waiting) { (void)waiting; }
  // The running workers in the order they started.
  virtual std::vector<Mv_WorkerProgress> analysis_worker_progress() const { return {}; }
  // Called once no analysis is left to start: the processors that ended workers left are
  // shared among the running ones as engine threads.
  virtual void share_spare_processors() {}

  // Why the last run of the analysis failed, in the engine's words; "" when it did not.
  virtual std::string analysis_error(const Mv_Analysis_Information& analysis) const {
    (void)analysis;
    return {};
  }
  // Whether the user stopped the last run of the analysis (no failure).
  virtual bool analysis_stopped(const Mv_Analysis_Information& analysis) const {
    (void)analysis;
    return false;
  }
  // A line on the program's status bar (the batch modes have none).
  virtual void show_status(const std::string& text) { (void)text; }
  // Why the last mesh command derived no mesh, naming the objects at fault; "" when it
  // cannot say.
  virtual std::string mesh_fault() const { return {}; }
};
