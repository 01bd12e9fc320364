// The engine's top-level model: its creation at start-up, the analysis run over the
// input document, the renewal before every analysis but the first, and the stop request.
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <thread>

#include "App/CDorsellApp.h"
#include "App/LocalizedStrings.h"
#include "App/MessageBoxes.h"
#include "App/RegistryKey.h"
#include "ClassLib/CException.h"
#include "App/ZKStrStreamBuf.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKExecutionTime/ZKExecutionTime.h"
#include "ZKFEModel/ZKFEMProgressReport.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFPExc.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKReportedError.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKFileNames.h"

namespace {

constexpr const char* program_version = "3.11";

// The engine's progress messages reach the application that hosts the model.
void send_progress_message(CWinApp* app, unsigned message, void* record) {
  if (auto* dorsell = dynamic_cast<CDorsellApp*>(app)) dorsell->on_engine_progress(message, record);
}

void notice(const char* text) { ZKZeltoStreams::message(0, nullptr, nullptr, nullptr, 800, 1, text); }

// The text of an exception as the user reads it, without the blanks around it.
std::string exception_text(CException* e) {
  CString text;
  if (auto* zk = dynamic_cast<ZKException*>(e)) {
    text = zk->get_full_exception_msg();
  } else {
    char buffer[401] = {};
    e->GetErrorMessage(buffer, sizeof buffer - 1);
    text = buffer;
  }
  text.Trim();
  return text.GetString();
}

// Reports an exception caught around the engine the way the engine reports its own;
// the text of the report goes to `error` too, and the engine's exception to `ended`.
template <class F>
bool run_reported(F f, bool flush_errors, std::string* error = nullptr, ZKReportedError* ended = nullptr) {
  std::string text;
  try {
    f();
    return true;
  } catch (CException* e) {
    text = exception_text(e);
    if (auto* zk = dynamic_cast<ZKException*>(e)) {
      if (ended != nullptr) *ended = {zk->get_exception_id(), zk->get_module_name(), zk->get_full_exception_msg()};
      e->ReportError();
    } else {
      ZKException::ReportError(e, nullptr);
    }
    e->Delete();
  } catch (const std::exception& e) {
    text = e.what();
    ZKException::ReportError(e, nullptr);
    if (flush_errors && ZKZeltoStreams::zkerr_ptr != nullptr) ZKZeltoStreams::zkerr_ptr->flush();
  } catch (...) {
    text = "Unhandled exception";
    ZKException::ReportError("Unhandled exception");
    if (flush_errors && ZKZeltoStreams::zkerr_ptr != nullptr) ZKZeltoStreams::zkerr_ptr->flush();
  }
  if (error != nullptr) *error = text.empty() ? "Unhandled exception" : text;
  return false;
}

// The engine's ends that only follow from an error reported before them: the element
// loop's count of failed elements, and the end of a run whose archive was refused.
bool follows_an_earlier_error(const ZKReportedError& e) {
  const std::string module = e.module.GetString();
  return (module == "ZKFEModel" && (e.number == 345 || e.number == 357)) || (module == "ZKUtils_MFC" && e.number == 525);
}

// An engine error in one line, without a closing stop: its number, the first line of its
// text without the exception's class, and the element being computed when that line
// names none.
std::string error_line(const ZKReportedError& e) {
  std::istringstream lines(e.text.GetString());
  std::string first, computing;
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (first.empty() && !line.empty()) first = line;
    if (line.rfind("while computing request ", 0) == 0 && computing.empty()) computing = line;
  }
  const std::size_t colon = first.find(": ");
  if (colon != std::string::npos && first.find(' ') > colon) first.erase(0, colon + 2);
  if (!computing.empty() && first.find("element id: ") == std::string::npos) first += " " + computing;
  // An input error shows the data it was reading on the lines after this one.
  const std::size_t data = first.find(", data being processed");
  if (data != std::string::npos) first.erase(data);
  while (!first.empty() && (first.back() == '.' || first.back() == ':' || first.back() == ' ')) first.pop_back();
  if (e.number <= 0) return first;
  return "message " + std::to_string(e.number) + (e.module.IsEmpty() ? "" : std::string(" of ") + e.module.GetString()) +
         ": " + first;
}

ZKFEModel* create_model(const char* class_name) {
  CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(class_name, 1);
  if (record == nullptr) throw_zk(ZKException, 301, class_name);
  ZKObject* object = ZKObject::create_object_of_kind(record, ZKFEModel::GetThisClass());
  auto* model = dynamic_cast<ZKFEModel*>(object);
  if (model == nullptr) {
    delete object;
    throw_zk(ZKException, 301, class_name);
  }
  ZKFEModel::top_level_process_zelto_format = record;
  return model;
}

// Creates the file empty when it is missing, or when it is to be emptied.
void prepare_file(const std::string& name, bool empty_it) {
  std::ifstream probe(name);
  const bool exists = probe.good();
  probe.close();
  if (!exists || empty_it) std::ofstream(name, std::ios::trunc);
}

}  // namespace

// ---- start-up ----

bool CDorsellApp::start_engine(CMyCommandLineInfo& info) {
  info.module_name = "ZKStructures";
  const bool created = run_reported(
      [&] {
        ZKModuleStateData::load_zelto_dll(info.module_name.c_str(), "", 1, 0);
        engine_model.reset(create_model(info.module_name.c_str()));
        FE_Model_Ptr.set(engine_model.get());
      },
      false);
  if (!created || engine_model == nullptr) return false;
  zk_progress_message_sender() = &send_progress_message;
  if (!info.working_folder.empty()) {
    if (::chdir(info.working_folder.c_str()) == 0) {
      engine_model->work_directory = get_work_directory();
    } else {
      char text[1024];
      std::snprintf(text, sizeof text,
                    "Warning: Unable to locate working directory: %s, using current directory",
                    info.working_folder.c_str());
      show_message_box(text, MV_MB_OK | MV_MB_ICONWARNING);
    }
  }
  // The new project takes its language and code annex from the settings.
  set_interface_language(read_program_language(), false);
  code_annex = read_program_country();
  return open_engine_files();
}

bool CDorsellApp::open_engine_files() {
  CZeltoWinDoc* const documents[] = {&engine_documents.input_document, &engine_documents.output_document,
                                     &engine_documents.message_document, &engine_documents.error_document,
                                     &engine_documents.protocol_document};
  const std::string* const names[] = {&command_line.input_file, &command_line.output_file,
                                      &command_line.message_file, &command_line.error_file,
                                      &command_line.protocol_file};
  bool all_open = true;
  for (int i = 0; i < 5; ++i) {
    text_template.AddDocument(documents[i]);
    if (names[i]->empty()) continue;
    // The input file is never emptied.
    prepare_file(*names[i], i > 0 && command_line.overwrite_files != 0);
    if (!documents[i]->OnOpenDocument(*names[i])) all_open = false;
  }
  return all_open;
}

void CDorsellApp::release_engine_model() {
  if (engine_model != nullptr) {
    // The model's objects find their id maps through the current model while they go.
    FE_Model_Ptr.set(engine_model.get());
    engine_model.reset();
    FE_Model_Ptr.set(nullptr);
    ZKFEModel::clean_fe_models_ptrs(0, nullptr);
  }
  if (zk_progress_message_sender() == &send_progress_message) zk_progress_message_sender() = nullptr;
}

// ---- run ----

void CDorsellApp::run_analysis() {
  if (engine_model != nullptr) engine_model->set_win_app(this);
  zk_progress_message_sender() = &send_progress_message;
  input_start_position = 0;
  if (model_used == 1) {
    model_used = 0;
    renew_engine_model(0);
    return;
  }
  model_used = 1;
  analysis_running = 1;
  FE_Model_Ptr.set(engine_model.get());
  run_engine_input();
  analysis_running = 0;
}

void CDorsellApp::run_engine_input() {
  // Until the engine has processed the input to its end.
  engine_run_failed = true;
  engine_error_text.clear();
  engine_error_reason.clear();
  engine_run_stopped = stop_asked_in_run = false;
  if (batch_execute_mode == 0 && execute_mode == 0) {
    static const char* const questions[] = {
        "Zelto input file is not connected to a file or window. Unless piping via the command line is used,\n"
        "Zelto will wait for input from a stream that cannot be reached. Consequently it will hang !\n\n"
        "Do you want to execute Zelto anyway?",
        "Zelto output file is not connected to a file or window. Unless piping via the command line is used,\n"
        "Zelto will write to a stream that cannot be seen. Consequently the output will be descarted !\n\n"
        "Do you want to execute Zelto anyway?",
        "Zelto message file is not connected to a file or window. Unless piping via the command line is used,\n"
        "Zelto will write to a stream that cannot be seen. Consequently the output will be descarted !\n\n"
        "Do you want to execute Zelto anyway?",
        "Zelto warning and errors file is not connected to a file or window. Unless piping via the command line is "
        "used,\nZelto will write to a stream that cannot be reached. Consequently the output will be descarted !\n\n"
        "Do you want to execute Zelto anyway?"};
    const int states[] = {inp_state, out_state, msg_state, err_state};
    for (int i = 0; i < 4; ++i) {
      if (states[i] != MV_STREAM_STANDARD) continue;
      const unsigned style = MV_MB_YESNO | MV_MB_ICONQUESTION | MV_MB_DEFBUTTON2;
      // During a mesh derivation the question goes to its report and counts as No.
      if (Mv_DerivationReport* report = running_derivation_report()) {
        report->report(questions[i], style);
        return;
      }
      if (show_message_box(questions[i], style) != MV_IDYES) return;
    }
  }
  if (engine_model == nullptr) return;
  const std::string banner = std::string("\nMorvane ") + program_version + "\n";
  notice(banner.c_str());
  ZKExecutionTime::send_job_start_time_msg();
  bool completed = false;
  ZKReportedError ended;
  zk_clear_reported_error();
  {
    ZKFaultTranslatorScope translator;
    completed = run_reported(
        [&] {
          renew_input_stream();
          ZKIStream& input = *ZKZeltoStreams::zkinp_ptr();
          input.clear(0);
          input.seekg(input_start_position, std::ios_base::beg);
          input.reset();
          if (std::ostream* out = ZKZeltoStreams::zkout_ptr()) out->flush();
          engine_model->process(INPUT_FORMAT_ZELTO);
        },
        true, &engine_error_text, &ended);
  }
  engine_run_failed = !completed;
  if (!completed) {
    ZKReportedError first;
    const bool earlier = follows_an_earlier_error(ended) && zk_first_reported_error(first) && first.number != 0;
    engine_error_reason = error_line(earlier ? first : ended);
  }
  engine_run_stopped = !completed && stop_asked_in_run;
  if (!completed) {
    // Traps off after a failure, as the console does.
    engine_model->fp_instructs_settings.activate_catch_fp_instructs_settings(0, 0);
    // The report went to the message text (or, with "/silent", to the error text only):
    // the error text names the error in either case.
    if (!zk_command_line_contains("/silent"))
      if (std::ostream* errors = ZKZeltoStreams::zkerr_ptr) *errors << '\n' << engine_error_text << '\n';
  }
  ZKExecutionTime::send_job_end_time_msg();
  notice("\n");
  for (std::ostream* stream : {ZKZeltoStreams::zkout_ptr(), ZKZeltoStreams::zkmsg_ptr, ZKZeltoStreams::zkerr_ptr})
    if (stream != nullptr) stream->flush();
}

void CDorsellApp::replace_engine_model() {
  if (engine_model == nullptr) return;
  CRuntimeClass* record = engine_model->GetRuntimeClass();
  // The model's objects find their id maps through the current model while they go.
  FE_Model_Ptr.set(engine_model.get());
  engine_model.reset();
  FE_Model_Ptr.set(nullptr);
  // The engine's module list (the libraries and models the run's DLL and MODULE
  // commands added) goes with the run, as at the end of a console job: the next run
  // loads them again.
  ZKFEModel::clean_fe_models_ptrs(0, nullptr);
  bool made = run_reported(
      [&] {
        ZKObject* object = ZKObject::create_object_of_kind(record, ZKFEModel::GetThisClass());
        engine_model.reset(dynamic_cast<ZKFEModel*>(object));
        if (engine_model == nullptr) delete object;
      },
      false);
  (void)made;
  FE_Model_Ptr.set(engine_model.get());
}

void CDorsellApp::renew_engine_model(int no_run) {
  if (engine_model != nullptr) {
    replace_engine_model();
    FE_Model_Ptr.set(nullptr);
    flush_engine_streams();
  }
  if (ZKZeltoStreams::zkinp_ptr_heap.GetSize() >= 1 && ZKZeltoStreams::zkinp_ptr_heap(1) != nullptr)
    ZKZeltoStreams::zkinp_ptr_heap(1)->line_number(1);
  if (no_run == 0) run_analysis();
}

void CDorsellApp::flush_engine_streams() {
  if (out_state != MV_STREAM_DOCUMENT && msg_state != MV_STREAM_DOCUMENT && err_state != MV_STREAM_DOCUMENT) return;
  for (std::ostream* stream : {ZKZeltoStreams::zkout_ptr(), ZKZeltoStreams::zkmsg_ptr, ZKZeltoStreams::zkerr_ptr})
    if (stream != nullptr) stream->flush();
  CZeltoWinDoc* pending[] = {out_state == MV_STREAM_DOCUMENT ? output_stream_document() : nullptr,
                             msg_state == MV_STREAM_DOCUMENT ? message_stream_document() : nullptr,
                             err_state == MV_STREAM_DOCUMENT ? error_stream_document() : nullptr};
  for (CZeltoWinDoc* document : text_template.documents()) {
    for (CZeltoWinDoc*& stream_document : pending)
      if (stream_document != nullptr && stream_document == document) {
        document->DeleteContents();
        stream_document = nullptr;
        break;
      }
    if (pending[0] == nullptr && pending[1] == nullptr && pending[2] == nullptr && inp_state != MV_STREAM_DOCUMENT)
      break;
  }
}

// ---- the model of a stored input ----

std::string mv_model_definition(const std::string& input) {
  // Quoted texts of the input hold no line break: a load step's command starts a line.
  for (std::size_t line = 0; line < input.size();) {
    std::size_t end = input.find('\n', line);
    if (end == std::string::npos) end = input.size();
    const std::size_t first = input.find_first_not_of(" \t\r", line);
    if (first < end && end - first >= 4 && ::strncasecmp(input.c_str() + first, "STEP", 4) == 0 &&
        (first + 4 == end || std::isspace(static_cast<unsigned char>(input[first + 4])) != 0))
      return input.substr(0, line);
    line = end + 1;
  }
  return input;
}

bool CDorsellApp::build_model_from_input(const std::string& input) {
  if (analysis_running != 0 || engine_model == nullptr) return false;
  const std::string definition = mv_model_definition(input);
  replace_engine_model();
  if (engine_model == nullptr) return false;
  // The next run starts from a fresh model again.
  model_used = 1;
  if (definition.find_first_not_of(" \t\r\n") == std::string::npos) return false;
  // The texts of this reading are no run's: the engine's streams and the progress of the
  // run that made the results stay as they were.
  std::ostringstream discarded;
  std::ostream* const kept_streams[] = {ZKZeltoStreams::zkout1_ptr, ZKZeltoStreams::zkout2_ptr,
                                        ZKZeltoStreams::zkmsg_ptr, ZKZeltoStreams::zkerr_ptr};
  ZKZeltoStreams::zkout1_ptr = ZKZeltoStreams::zkout2_ptr = &discarded;
  ZKZeltoStreams::zkmsg_ptr = ZKZeltoStreams::zkerr_ptr = &discarded;
  const ZKProgressMessageSender kept_sender = zk_progress_message_sender();
  zk_progress_message_sender() = nullptr;
  const int kept_level = ZKZeltoStreams::use_zkinp_id;
  std::stringbuf buffer(definition);
  ZKIStream stream(&buffer, "structure");
  ZKIStream* const kept_input = ZKZeltoStreams::zkinp_ptr();
  ZKZeltoStreams::zkinp_ptr() = &stream;
  FE_Model_Ptr.set(engine_model.get());
  bool read = false;
  {
    ZKFaultTranslatorScope translator;
    try {
      engine_model->process(INPUT_FORMAT_ZELTO);
      read = true;
    } catch (CException* e) {
      e->Delete();
    } catch (...) {
    }
  }
  engine_model->fp_instructs_settings.activate_catch_fp_instructs_settings(0, 0);
  ZKZeltoStreams::use_zkinp_id = kept_level;
  ZKZeltoStreams::zkinp_ptr() = kept_input;
  zk_progress_message_sender() = kept_sender;
  ZKZeltoStreams::zkout1_ptr = kept_streams[0];
  ZKZeltoStreams::zkout2_ptr = kept_streams[1];
  ZKZeltoStreams::zkmsg_ptr = kept_streams[2];
  ZKZeltoStreams::zkerr_ptr = kept_streams[3];
  if (read && engine_model->nodes.GetSize() > 0) return true;
  // What a failed reading left is no model to draw.
  replace_engine_model();
  return false;
}

// ---- stop and the per-analysis texts ----

void CDorsellApp::stop_calculation(int reason) {
  if (engine_model != nullptr)
    engine_model->calc_control.set_termination(ZK_TERMINATE_AT_PROGRESS_REPORT, new Mv_ZKStopConfirmation);
  if (analysis_running != 0) stop_asked_in_run = true;
  engine_documents.stop_reason = reason;
}

bool CDorsellApp::store_analysis_texts(int analysis) {
  if (temp_base_name.empty()) return false;
  CZeltoWinDoc* const sources[] = {&engine_documents.input_document, &engine_documents.output_document,
                                   &engine_documents.message_document, &engine_documents.error_document};
  for (std::ostream* stream : {ZKZeltoStreams::zkout_ptr(), ZKZeltoStreams::zkmsg_ptr, ZKZeltoStreams::zkerr_ptr})
    if (stream != nullptr) stream->flush();
  for (int kind = 0; kind < 4; ++kind) {
    if (analysis < 1 || analysis > MV_ANALYSIS_KINDS) return false;
    CZeltoWinDoc& target = engine_documents.analysis_text_documents[kind][analysis - 1];
    target.apply_default_font();
    target.set_text(sources[kind]->get_text());
  }
  return true;
}

void CDorsellApp::save_engine_documents() {
  for (std::ostream* stream : {ZKZeltoStreams::zkout_ptr(), ZKZeltoStreams::zkmsg_ptr, ZKZeltoStreams::zkerr_ptr})
    if (stream != nullptr) stream->flush();
  for (CZeltoWinDoc* document : {output_stream_document(), message_stream_document(), error_stream_document()}) {
    if (document == nullptr || !document->IsModified()) continue;
    const std::string path = document->GetPathName();
    if (path.empty()) continue;
    if (path == inp_name) {
      release_input_stream();
      document->OnSaveDocument(path);
      inp_name = path;
      catch_input_stream(*document);
    } else {
      document->OnSaveDocument(path);
    }
  }
}

// ---- progress ----

void CDorsellApp::on_engine_progress(unsigned message, void* record) {
  if (worker_link != nullptr) {
    report_to_program(message, record);
    return;
  }
  engine_report_active = 1;
  pump_messages();
  // A pause keeps the engine waiting inside its task report.
  while (message == ZK_WM_REPORT_TASK && pause_requested != 0) {
    pump_messages();
    if (pause_requested != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  engine_report_active = 0;
}

// Between two passes of the element loop (at the start of a step or of an iteration) the
// engine may take more threads: the element loops and the solver sum in an order of their
// own, so the results do not change. A step's last iterations, the longest part of an
// analysis followed to its collapse, take the processors that analyses ending meanwhile
// leave.
void CDorsellApp::take_granted_threads(int granted) {
  // A grant of one thread or none keeps the count the worker started with.
  if (ZKFEModel* model = get_engine_model(); model != nullptr && granted > 1) model->take_more_threads(granted);
}

bool Mv_WorkerLink::follow(const ZKReportTaskRecord& task) {
  // An iteration's end carries its step's value (the enclosing task's): the number
  // comes with the iteration's start.
  if (task.level == 8 && task.phase == 1) {
    iteration = task.value;
    return true;
  }
  if (task.level == 8 && task.phase == 0) ++iterations;
  if (task.level != 7 || task.phase != 1) return false;
  step = task.value;
  return true;
}

void CDorsellApp::report_to_program(unsigned message, const void* record) {
  Mv_WorkerLink& link = *worker_link;
  if (message == ZK_WM_REPORT_TASK && record != nullptr &&
      link.follow(*static_cast<const ZKReportTaskRecord*>(record)))
    take_granted_threads(link.threads);
  // As in the program, a pause keeps the engine waiting inside its task report; a stop
  // asked meanwhile ends the run at the report after the pause.
  for (;;) {
    const int reason = link.stop.exchange(-1);
    if (reason >= 0) stop_calculation(reason);
    if (message != ZK_WM_REPORT_TASK || link.pause == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
