// The calculate panel's services as the program gives them: the application's engine
// run, stop, pause, streams and messages, and the project document's saving, engine input
// and result collection. The application's part and the document's part are compiled
// apart (MvApplicationServicesApp.cpp, MvApplicationServicesDoc.cpp), since the
// application's header and the project records share names.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Calculate/MvCalculateAdvancedTab.h"
#include "Calculate/MvCalculateServices.h"

class CDorsellDoc;
class CZeltoWinDoc;
class Mv_Mesh_Generator;
struct Mv_WorkerLink;
struct Mv_EngineInputSource;

// The engine threads of the running analysis workers, given in the order of their starts
// with the equilibrium iterations each has done, once no analysis is left to start: each
// its whole share of the processors at least, the processors still free one at a time to
// a worker holding the fewest threads, of those to the one that has done the fewest
// iterations, the earlier started first on a tie; no count falls.
std::vector<int> mv_spare_processor_grants(int processors, std::vector<int> threads, const std::vector<int>& done);

class Mv_ApplicationServices : public Mv_CalculateServices {
 public:
  explicit Mv_ApplicationServices(CDorsellDoc& document);
  ~Mv_ApplicationServices() override;

  // ---- the application's part ----
  void flush_engine_streams() override;
  void run_analysis() override;
  void stop_calculation(int reason) override;
  int get_pause_requested() const override;
  void set_pause_requested(int value) override;
  int show_message_box(const std::string& text, unsigned style) override;
  bool batch_execute_mode() const override;
  bool execute_mode() const override;
  bool backup_inp_out_files() const override;
  std::string load_string(int id) override;
  // While the engine processes an input, or a worker runs an analysis.
  bool is_analysis_running() const;
  // The engine's input document, null without an application.
  CZeltoWinDoc* input_document() const;
  // Writes a line of the project's message log to the engine's message output.
  void write_message(const std::string& text) const;
  // The application's CSV file name.
  std::string csv_file() const;
  // One analysis per processor (or as many as "/analysis_workers=N" says), in the batch
  // modes and on the desktop.
  int analysis_workers() const override;
  bool start_analysis_worker(Mv_Analysis_Information& analysis, bool after_another) override;
  bool finish_analysis_worker(Mv_Analysis_Information& analysis) override;
  int running_analysis_workers() const override;
  bool analysis_worker_running(const Mv_Analysis_Information& analysis) const override;
  void read_ended_worker_results() override;
  void wait_for_any_analysis_worker(const std::function<void()>& waiting) override;
  std::vector<Mv_WorkerProgress> analysis_worker_progress() const override;
  void share_spare_processors() override;
  std::string analysis_error(const Mv_Analysis_Information& analysis) const override;
  bool analysis_stopped(const Mv_Analysis_Information& analysis) const override;
  // The same by the analysis kind, for the result pages.
  std::string error_of_kind(int kind) const;
  void show_status(const std::string& text) override;
  // The desktop's Message tab and status bar emptied, so that they tell of what comes next
  // only (a mesh command, another project); the batch modes keep their log.
  void clear_messages();
  // The Calculate page's Message tab in front while the mesh command writes to it.
  void show_derivation_messages() const;
  std::string mesh_fault() const override;
  // Adds a text to the engine's error output, which the Calculate page's Error tab shows.
  void write_error(const std::string& text) const;
  // The engine's model in place of the current one, unless an analysis runs: the model
  // of the project before is not the opened one's.
  void renew_engine_model();
  // Reads the model an analysis' input defines when the engine holds none, so that the
  // "Structure" tab draws the building whose analyses ran before the project was opened
  // or in the workers; false when the engine's model stays as it was.
  bool build_structure_model(const std::string& input);
  // No analysis runs and the engine holds an empty model.
  bool structure_model_missing() const;

  // ---- the document's part ----
  int save_project() override;
  int generate_mesh() override;
  bool write_analysis_input(Mv_Analysis_Information& analysis) override;
  void collect_analysis_results(Mv_Analysis_Information& analysis) override;
  // The structure of the selected analysis (else of the first with a stored input) for
  // the "Structure" tab, read from its stored input when the engine holds no model.
  bool show_stored_structure();
  // The writer's view of the project: the document, the generator's options and step
  // settings and the switches. The mesh of the source is the mesh derivation's to give.
  virtual void fill_input_source(Mv_EngineInputSource& source);

  // The worker's side: its results (the engine's verdict, the four engine texts of the
  // analysis and its results record) written to the file, and read back by the program.
  bool write_worker_results(int kind, const std::string& path) const;
  // What a worker's file holds, read apart from taking it into the project.
  struct WorkerResults;
  static std::shared_ptr<WorkerResults> read_worker_file(CDorsellDoc& document, const std::string& path);
  bool take_worker_results(Mv_Analysis_Information& analysis, WorkerResults& results);
  // The kind of an analysis, for the application's part, which does not see the records.
  static int analysis_kind_of(const Mv_Analysis_Information& analysis);

  // The analysis kinds whose last engine run ended with an error, and the errors' texts.
  std::set<int> engine_failed_kinds;
  std::map<int, std::string> engine_errors;
  // The analysis kinds whose last run the user stopped.
  std::set<int> engine_stopped_kinds;
  // The analysis kinds whose input the writer refused, and its reasons.
  std::map<int, std::string> input_refusals;

  // The step length and its reference (the Advanced settings tab's), none for the defaults.
  const Mv_StepLengths* step_lengths = nullptr;

  // The project's mesh generator, which lives as long as the document.
  Mv_Mesh_Generator& mesh_generator() { return *generator; }
  // The generator's options, counters and step settings from the document's project-file
  // fields (after a project is read or a new one starts), and back (before a save).
  void load_generator_settings();
  void store_generator_settings();

 protected:
  CDorsellDoc& document;
  bool last_run_failed = false, last_run_stopped = false;
  std::string last_run_error;
  // What the last run of the analysis became: failed (with its error) or stopped.
  void record_run_outcome(int kind, bool failed, bool stopped, const std::string& error);
  std::unique_ptr<Mv_Mesh_Generator> generator;

 private:
  struct Worker {
    int process = -1;
    std::string results;
    bool ended = false;
    int status = 0;  // the wait status once ended
    Mv_WorkerLink* link = nullptr;
    int number = 0;  // the order of the starts
    // Its results, read once it ended before its turn (null: unreadable), and whether
    // they were looked for.
    std::shared_ptr<WorkerResults> read_ahead;
    bool looked_ahead = false;
  };
  // The wait between two looks at the running workers.
  void pause_for_workers() const;
  // Passes a stop (its reason, -1 for none) and a pause (-1 to keep) to the running workers.
  void ask_analysis_workers(int stop_reason, int pause);
  // The step and iteration of the running worker started first, for the status bar.
  std::string first_worker_task() const;
  std::string shown_worker_task;
  // Runs the analysis inside the worker process; true when its results were written.
  bool run_in_worker(Mv_Analysis_Information& analysis, bool after_another, const std::string& csv,
                     const std::string& results);
  // The running workers by analysis kind.
  std::map<int, Worker> workers;
  int workers_started = 0;
};
