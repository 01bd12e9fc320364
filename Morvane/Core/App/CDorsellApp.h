// The main program's application object: start-up and command line, the unattended run
// modes, the engine's top-level model with its analysis run and stop, the binding of
// the engine streams to the engine text documents, and shut-down. Everything runs on
// the one GUI thread; the core needs no display.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "App/CMyCommandLineInfo.h"
#include "App/CZeltoWinDoc.h"
#include "App/MvCommandTarget.h"
#include "ClassLib/CWinApp.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKCalcControl.h"

class ZKIStream;

// 1 while the engine processes an input.
extern int64_t analysis_running;
// 1 while the engine waits inside a task report and the program has control.
extern int engine_report_active;

// Stream binding states.
enum Mv_StreamState { MV_STREAM_STANDARD = 1, MV_STREAM_DOCUMENT = 2, MV_STREAM_FILE = 3, MV_STREAM_REBINDING = 4 };

// Number of analysis kinds (pushover 1-16, static 17).
inline constexpr int MV_ANALYSIS_KINDS = 17;

// The stop confirmation of the main program: a stop request always holds.
class Mv_ZKStopConfirmation : public ZKStopConfirmation {
 public:
  uint32_t confirm_stop() override { return 1; }
};

// The engine text documents that the project document will own: the four stream
// documents, the protocol and the per-analysis copies of the four texts (input, output,
// message, error; analyses 1 to 17).
struct Mv_EngineDocuments {
  CZeltoWinDoc input_document, output_document, message_document, error_document, protocol_document;
  CZeltoWinDoc analysis_text_documents[4][MV_ANALYSIS_KINDS];
  int stop_reason = 0;  // 0 after Stop, 1 after Stop all
};

// The message routine of a running mesh derivation (the project's mesh generator): while
// it runs, the program's messages and questions go there instead of a box.
class Mv_DerivationReport {
 public:
  virtual ~Mv_DerivationReport() = default;
  // Writes the text to the engine's message stream; the result stands for the answer.
  virtual int report(const std::string& text, unsigned style) = 0;
};

struct ZKReportTaskRecord;

// What a worker process and the program share while the worker's analysis runs (memory
// mapped before the worker starts): the engine's step and iteration as the worker last
// reported them, and the program's stop and pause requests.
struct Mv_WorkerLink {
  std::atomic<int> step{0}, iteration{0};
  std::atomic<int> iterations{0};  // equilibrium iterations ended so far, of all steps
  std::atomic<int> stop{-1};  // the reason of a stop not yet taken, -1 for none
  std::atomic<int> pause{0};
  // The engine threads the program grants from the worker's next iteration on; 0 keeps the
  // count the worker started with.
  std::atomic<int> threads{0};

  // Takes the step and iteration from an engine task report; true at the start of a
  // step or of an iteration.
  bool follow(const ZKReportTaskRecord& task);
};

class CDorsellApp : public CWinApp {
 public:
  CDorsellApp();
  ~CDorsellApp() override;
  CDorsellApp(const CDorsellApp&) = delete;
  CDorsellApp& operator=(const CDorsellApp&) = delete;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // ---- temporary files ----
  const std::string& get_temp_folder();
  // A new, uniquely named file in the temporary folder ("mrv" + hex + ".tmp"); empty when
  // none can be made. It holds the process id, and the run keeps it locked until it ends,
  // so that a later start tells the files of a killed run from those of a live one.
  std::string get_temp_file_name(const char* prefix);
  int purge_temp_files();
  int delete_stale_files(const std::string& pattern);
  // Deletes what runs that were killed left in the temporary folder: each base file that
  // no live run holds, with the files named after it; returns the number deleted.
  int sweep_abandoned_runs();

  // ---- engine ----
  bool start_engine(CMyCommandLineInfo& info);
  void run_analysis();
  void run_engine_input();
  void renew_engine_model(int no_run);
  // A fresh model in place of the current one; the engine's texts stay.
  void replace_engine_model();
  // A fresh model read from an analysis' stored input up to its first load step, for the
  // post-processor to draw; false (and an empty model) when it defines no node.
  bool build_model_from_input(const std::string& input);
  void flush_engine_streams();
  void stop_calculation(int reason);
  bool store_analysis_texts(int analysis);
  void save_engine_documents();
  CZeltoWinDoc* get_input_document() { return &engine_documents.input_document; }
  CZeltoWinDoc* get_output_document() { return &engine_documents.output_document; }
  CZeltoWinDoc* get_message_document() { return &engine_documents.message_document; }
  CZeltoWinDoc* get_error_document() { return &engine_documents.error_document; }
  CZeltoWinDoc* get_protocol_document() { return &engine_documents.protocol_document; }
  Mv_EngineDocuments& get_engine_documents() { return engine_documents; }
  ZKFEModel* get_engine_model() { return engine_model.get(); }

  // ---- stream binding ----
  // A document that already carries the stream releases it (a second open toggles off).
  void catch_input_stream(CZeltoWinDoc& document);
  void catch_output_stream(CZeltoWinDoc& document);
  void catch_message_stream(CZeltoWinDoc& document);
  void catch_error_stream(CZeltoWinDoc& document);
  void release_input_stream();
  void release_output_stream();
  void release_message_stream();
  void release_error_stream();
  // Releases the stream bound to the document (messages, output, input, errors).
  void release_streams_of(const CZeltoWinDoc* document);
  // The document an output-like stream's buffer is bound to, or null.
  CZeltoWinDoc* output_stream_document() const;
  CZeltoWinDoc* message_stream_document() const;
  CZeltoWinDoc* error_stream_document() const;
  CZeltoWinDoc* input_stream_document() const;

  // ---- progress ----
  // Handles the engine's task (WM_USER+256) and location (WM_USER+257) reports: the
  // program has control while it runs, and a pause keeps the engine waiting in it.
  // In a worker, the report goes to the program through the link instead, and the
  // program's stop and pause requests are taken there.
  virtual void on_engine_progress(unsigned message, void* record);
  // Lets the program react while the engine is parked in a report; a display pumps its
  // message queue here.
  virtual void pump_messages() {}
  // The desktop program shows the running analysis and takes Pause and Stop while the
  // engine reports: it keeps its analyses in its own engine.
  virtual bool has_display() const { return false; }

  // The report of the mesh derivation while one runs, else null.
  virtual Mv_DerivationReport* running_derivation_report() { return nullptr; }

  // ---- command line ----
  // "-" starts a flag; so does "/", unless the argument is a path: it holds a further
  // "/" or names an existing file or folder ("/tmp/house.mrv" is the project).
  static bool is_flag_argument(const std::string& arg);
  // Sets the four run-mode switches from the arguments that are not paths, found as
  // texts in any letter case.
  void scan_switches(const std::vector<std::string>& args);
  // Hands every argument, from the program path on, to the parser.
  static void parse_arguments(CMyCommandLineInfo& info, const std::vector<std::string>& args);

  // ---- pages of the main frame ----
  // The page of a tree id that takes commands (Mesh 30017, Calculate 30020), null while
  // there is none.
  virtual Mv_CommandTarget* find_page(int tree_id) {
    (void)tree_id;
    return nullptr;
  }
  // Chooses the tree item of a page as the caret item, which shows the page.
  virtual void select_tree_page(int tree_id) { (void)tree_id; }
  // File Exit (57665): a modified project is saved without asking, then the program closes.
  virtual void exit_command() {}
  // The batch road of "/execute" and "/batch_execute": Generate mesh on the Mesh page (a
  // mesh the project holds is kept), then Erase analyses and Run analyses on the
  // Calculate page, and with "/batch_execute" Exit.
  void run_batch_road();
  // After the run of the batch road: says which analyses failed and sets the exit status.
  virtual void check_batch_analyses() {}
  // With "/rtf": the assessment protocol of the batch run, written beside the project.
  virtual void write_batch_protocol() {}

  // ---- project argument and batch road ----
  // Opens a project file; the project document of a later stage reads it. false when the
  // file cannot be read.
  virtual bool open_project_file(const std::string& path);
  // The characters after the last ".", "/", ":" or "\" (the whole text without any).
  static std::string path_extension(const std::string& path);

  std::string temp_folder;
  std::string temp_base_name;
  // The descriptors that hold the locks of this run's temporary files; made before the
  // command line, which takes the base file.
  std::vector<int> held_temp_files;
  CMyCommandLineInfo command_line;
  int batch_execute_mode = 0, execute_mode = 0, backup_inp_out_files = 0, no_textures = 0, rtf_mode = 0;
  // "/analysis_workers=N": how many analyses of a run run at once; 0 for one per processor.
  int analysis_workers = 0;
  // "/num_threads=N" or "/num_unused_threads=N" fix the engine's threads; otherwise the
  // workers of a run take the processors that the ended ones leave.
  bool engine_threads_given = false;
  // In a worker process, the CSV file its engine writes instead of the command line's,
  // and its link to the program (null in the program itself).
  std::string worker_csv_file;
  Mv_WorkerLink* worker_link = nullptr;
  int pause_requested = 0;
  CZeltoWinDocTemplate text_template;
  std::unique_ptr<ZKFEModel> engine_model;
  int model_used = 0;
  int input_start_position = 0;
  std::string inp_name = "stdin", out_name = "stdout", msg_name = "stdmsg", err_name = "stderr";
  int inp_state = MV_STREAM_STANDARD, out_state = MV_STREAM_STANDARD, msg_state = MV_STREAM_STANDARD,
      err_state = MV_STREAM_STANDARD;
  // The code annex of new projects, from the settings.
  std::string code_annex;
  // The project that the command line opened, empty while untitled.
  std::string project_file;
  // Exit status of the process: non-zero when start-up or a batch run failed.
  int exit_code = 0;
  // Why the project argument could not be opened ("" when it was).
  std::string project_error;
  // A batch run holds the lock of its project's folder (mv_lock_folder) until it ends;
  // -1 while it holds none.
  int folder_lock = -1;
  // The last engine run ended with an error, and the error's text ("" when it did not).
  bool engine_run_failed = false;
  std::string engine_error_text;
  // Why it failed, in one line: the engine's message number and text of the error that
  // ended it, or of the first one reported where the end only follows from that.
  std::string engine_error_reason;
  // The last engine run ended because the user stopped it, whatever the engine threw on
  // its way out (a stop at an element's report ends the element loop with its count).
  bool engine_run_stopped = false;
  bool stop_asked_in_run = false;

 private:
  struct OutputBinding;
  bool open_engine_files();
  void open_project_argument();
  void bind_output_like(OutputBinding& binding, CZeltoWinDoc& document);
  void release_output_like(OutputBinding& binding);
  void install_standard_input();
  // Deletes the model; the engine's pointers to it and to this application are cleared.
  void release_engine_model();
  void renew_input_stream();
  void restore_engine_streams();

  Mv_EngineDocuments engine_documents;
  void release_temp_files();
  // Takes the lock of the folder that holds the project; false, with the reason said,
  // when another run holds it, when it cannot be taken or when the folder cannot be
  // written.
  bool lock_project_folder(const std::string& project);
  void release_folder_lock();
  void report_to_program(unsigned message, const void* record);
  // In a worker: the engine threads the program granted, taken at the start of a step or
  // of an iteration.
  void take_granted_threads(int granted);

  // Streams and buffers that the application made and owns; the engine's slots point at
  // them while they are bound.
  struct OutputBinding {
    std::ostream** slot;
    int* state;
    std::string* name;
    const char* standard_name;
    std::streambuf* standard_buffer;
    bool unit_buffered;
    std::unique_ptr<std::ostream> stream;
    std::unique_ptr<std::streambuf> buffer;
    CZeltoWinDoc* document = nullptr;
  };
  OutputBinding output_binding, message_binding, error_binding;
  std::unique_ptr<ZKIStream> input_stream;
  std::unique_ptr<std::streambuf> input_buffer;
  CZeltoWinDoc* input_document_bound = nullptr;
  // The engine's own streams found at construction, put back at the end.
  ZKIStream* engine_input = nullptr;
  std::ostream *engine_output = nullptr, *engine_message = nullptr, *engine_error = nullptr;
};

// The one application object (null before it is built).
CDorsellApp* get_dorsell_app();

// An engine input up to the line that starts its first load step ("STEP"): the model it
// defines, without the analysis.
std::string mv_model_definition(const std::string& input);
