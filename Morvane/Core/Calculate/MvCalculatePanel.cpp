#include "Calculate/MvCalculatePanel.h"

#include <algorithm>
#include <vector>

#include "Project/MvDorsellDoc.h"

namespace {

constexpr int RUN_ANALYSES = 30176, CONTINUE = 30630, PAUSE = 30177, RESUME = 32847;
constexpr int MESH_QUESTION = 30613, ALL_COMPUTED = 30743, INPUT_WRITTEN = 30742, STOP_QUESTION = 30870,
              ALL_ERASED = 30705;
constexpr int ANALYSIS_FAILED = 33141, ANALYSES_FAILED = 33142, NO_MESH = 33143, INPUT_NOT_WRITTEN = 33170,
              ANALYSES_STOPPED = 33171;

// The text with %1, %2, ... replaced by the values in turn.
std::string filled(std::string text, const std::vector<std::string>& values) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::string mark = "%" + std::to_string(k + 1);
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), values[k]);
  }
  return text;
}

}  // namespace

Mv_Calculate_Panel::Mv_Calculate_Panel(CDorsellDoc& document_, Mv_CalculateServices& services_)
    : analyses_tab(document_.analysis_types, [&services_](int id) { return services_.load_string(id); }),
      advanced_tab(document_, services_),
      document(document_),
      services(services_) {}

bool Mv_Calculate_Panel::on_command(int id) {
  const Mv_Calculate_Button* button = nullptr;
  switch (id) {
    case MV_CMD_RUN_ANALYSES: button = &controls.run; break;
    case MV_CMD_STOP_ANALYSIS: button = &controls.stop; break;
    case MV_CMD_STOP_ALL_ANALYSES: button = &controls.stop_all; break;
    case MV_CMD_TOGGLE_PAUSE: button = &controls.pause; break;
    case MV_CMD_ERASE_ANALYSES: button = &controls.erase; break;
    default: return false;
  }
  if (!button->enabled) return true;
  switch (id) {
    case MV_CMD_RUN_ANALYSES: run_analyses(); break;
    case MV_CMD_STOP_ANALYSIS: stop_analysis(); break;
    case MV_CMD_STOP_ALL_ANALYSES: stop_all_analyses(); break;
    case MV_CMD_TOGGLE_PAUSE: toggle_pause(); break;
    default: erase_analyses(); break;
  }
  return true;
}

void Mv_Calculate_Panel::changed() {
  if (view != nullptr) view->controls_changed(controls);
}

bool Mv_Calculate_Panel::mesh_exists() const { return document.mesh_result != 0; }

int Mv_Calculate_Panel::count_computed_analyses() const {
  int k = 0;
  for (int i = 0; i < document.analysis_results.GetSize(); ++i) {
    const Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(document.analysis_results, i);
    if (r != nullptr && r->step_numbers.GetSize() != 0) ++k;
  }
  return k;
}

void Mv_Calculate_Panel::set_buttons_running(bool running) {
  analysis_in_progress = running;
  controls.run.enabled = !running;
  controls.stop.enabled = running;
  controls.stop_all.enabled = running;
  controls.pause.enabled = running;
}

void Mv_Calculate_Panel::update_texts() {
  controls.run.text_id = RUN_ANALYSES;
  // A relabelling during a run (a change of language) keeps the running state.
  if (analysis_in_progress) {
    controls.pause.text_id = services.get_pause_requested() != 0 ? RESUME : PAUSE;
  } else {
    controls.pause.text_id = PAUSE;
    set_buttons_running(false);
    controls.erase.enabled = true;
  }
  analyses_tab.update_texts();
  advanced_tab.update_texts();
  changed();
}

void Mv_Calculate_Panel::run_analyses() {
  services.flush_engine_streams();
  if (services.backup_inp_out_files() && document.path_name.IsEmpty() && services.save_project() == 0) return;
  document.set_modified();
  document.stop_reason = 0;
  taken = failed = 0;
  first_failure.clear();
  stopped.clear();
  if (document.analyses_settings.pause_analyses != 0) {
    run_stepping();
  } else {
    run_normal();
    show_run_outcome();
  }
}

void Mv_Calculate_Panel::show_outcome(const Mv_Analysis_Information& analysis) {
  ++taken;
  if (services.analysis_stopped(analysis)) {
    stopped += (stopped.empty() ? "" : ", ") + analysis_name(analysis);
    return;
  }
  const std::string error = services.analysis_error(analysis);
  if (error.empty()) return;
  ++failed;
  const std::string name = analysis_name(analysis);
  // The status bar takes the error's first line; the pages show all of it.
  const std::string line = filled(services.load_string(ANALYSIS_FAILED), {name, error.substr(0, error.find('\n'))});
  if (first_failure.empty()) first_failure = line;
  services.show_status(line);
}

std::string Mv_Calculate_Panel::analysis_name(const Mv_Analysis_Information& analysis) const {
  const int name_id = document.get_analysis_name_id(analysis.kind);
  return "(" + std::to_string(analysis.kind) + ") " + (name_id > 0 ? services.load_string(name_id) : std::string());
}

std::string Mv_Calculate_Panel::analysis_name(int i) const {
  const Mv_Analysis_Information* analysis = mv_list_at<Mv_Analysis_Information>(document.analyses, i);
  return analysis != nullptr ? analysis_name(*analysis) : std::to_string(i + 1);
}

void Mv_Calculate_Panel::show_run_outcome() {
  std::string line;
  if (failed > 0)
    line = filled(services.load_string(ANALYSES_FAILED), {std::to_string(failed), std::to_string(taken), first_failure});
  // The analyses whose curve ended at a step without equilibrium, with that step.
  std::string unconverged;
  for (int i = 0; i < document.analyses.GetSize(); ++i) {
    const Mv_Analysis_Information* a = mv_list_at<Mv_Analysis_Information>(document.analyses, i);
    const Mv_Results_Analysis* r = a != nullptr ? document.find_results(a->kind) : nullptr;
    if (r == nullptr || r->unconverged_step <= 0) continue;
    unconverged += (unconverged.empty() ? "" : "; ") + analysis_name(*a) + " at step " + std::to_string(r->unconverged_step);
  }
  if (!unconverged.empty()) line += (line.empty() ? "" : " ") + ("Did not converge: " + unconverged + ".");
  if (!stopped.empty()) line += (line.empty() ? "" : " ") + filled(services.load_string(ANALYSES_STOPPED), {stopped});
  // A run that found every listed analysis computed says so instead of doing nothing.
  if (taken == 0 && document.analyses.GetSize() > 0 && count_computed_analyses() == document.analyses.GetSize())
    line = services.load_string(ALL_COMPUTED);
  if (!line.empty()) services.show_status(line);
}

void Mv_Calculate_Panel::compute(int i, bool write_input) {
  Mv_Analysis_Information* analysis = mv_list_at<Mv_Analysis_Information>(document.analyses, i);
  if (analysis == nullptr) return;
  // An analysis whose input could not be written is not run: it stays uncomputed.
  if (write_input && !services.write_analysis_input(*analysis)) return;
  services.run_analysis();
  services.collect_analysis_results(*analysis);
  show_outcome(*analysis);
}

// A run takes every listed analysis without results, also one left out in the middle of
// an earlier run, not only those after the count of computed ones.
void Mv_Calculate_Panel::run_stepping() {
  Mv_Calculate_AnalysesTab& state = analyses_tab;
  controls.run.text_id = CONTINUE;
  controls.erase.enabled = false;
  changed();
  if (state.stepping_started == 0) {
    document.shown_input_refusal.Empty();
    if (mesh_exists()) {
      document.build_analyses_list();
      state.current_analysis_index = document.next_pending_analysis(0);
      state.input_written = 0;
    } else if (services.show_message_box(services.load_string(MESH_QUESTION),
                                         MV_CALC_MB_YESNO | MV_CALC_MB_ICONEXCLAMATION) == MV_CALC_IDYES) {
      document.erase_all_results();
      if (services.generate_mesh() != 0) {
        document.build_analyses_list();
        state.current_analysis_index = 0;
        state.input_written = 0;
      }
    }
    state.stepping_started = 1;
  }
  const int i = state.current_analysis_index;
  const int n = document.analyses.GetSize();
  if (state.input_written == 0) {
    if (i < 0 || i >= n) {
      services.show_message_box(services.load_string(ALL_COMPUTED), MV_CALC_MB_OK);
      controls.run.text_id = RUN_ANALYSES;
      state.stepping_started = 0;
      controls.erase.enabled = true;
      changed();
      return;
    }
    Mv_Analysis_Information* analysis = mv_list_at<Mv_Analysis_Information>(document.analyses, i);
    if (analysis == nullptr || !services.write_analysis_input(*analysis)) {
      // Nothing is left to run: the analysis stays uncomputed and the next click writes
      // the next one's input.
      services.show_message_box(filled(services.load_string(INPUT_NOT_WRITTEN), {analysis_name(i)}),
                                MV_CALC_MB_OK | MV_CALC_MB_ICONEXCLAMATION);
      state.current_analysis_index = document.next_pending_analysis(i + 1);
      return;
    }
    state.input_written = 1;
    services.show_message_box(services.load_string(INPUT_WRITTEN), MV_CALC_MB_OK);
    return;
  }
  set_buttons_running(true);
  controls.progress = 99;
  controls.progress_visible = true;
  changed();
  compute(i, false);
  if (document.stop_reason != 0) document.remove_uncomputed_results();
  state.input_written = 0;
  state.current_analysis_index = document.next_pending_analysis(i + 1);
  set_buttons_running(false);
  controls.progress_visible = false;
  changed();
}

void Mv_Calculate_Panel::run_normal() {
  Mv_Calculate_AnalysesTab& state = analyses_tab;
  document.shown_input_refusal.Empty();
  if (mesh_exists()) {
    document.build_analyses_list();
    state.current_analysis_index = document.next_pending_analysis(0);
    state.input_written = 0;
  } else {
    const bool yes = services.batch_execute_mode() ||
                     services.show_message_box(services.load_string(MESH_QUESTION),
                                               MV_CALC_MB_YESNO | MV_CALC_MB_ICONEXCLAMATION) == MV_CALC_IDYES;
    if (yes) {
      document.discard_mesh();
      if (services.generate_mesh() != 0) {
        document.build_analyses_list();
        state.current_analysis_index = 0;
        state.input_written = 0;
      } else {
        // Nothing is run: the status bar says so and why, beside the derivation's own report.
        const std::string fault = services.mesh_fault();
        services.show_status(services.load_string(NO_MESH) + (fault.empty() ? "" : " " + fault));
      }
    }
  }
  const int n = document.analyses.GetSize();
  controls.progress_visible = true;
  changed();
  const int workers = services.analysis_workers();
  if (workers > 1) {
    run_in_workers(workers);
    controls.progress_visible = false;
    changed();
    return;
  }
  for (int i = document.next_pending_analysis(0); i < n; i = document.next_pending_analysis(i + 1)) {
    // Stop all ends the run before the next analysis.
    if (document.stop_reason != 0) {
      document.remove_uncomputed_results();
      break;
    }
    Mv_Analysis_Information* analysis = mv_list_at<Mv_Analysis_Information>(document.analyses, i);
    if (analysis == nullptr) continue;
    show_running(i, n, analysis->kind);
    compute(i, true);
    show_idle();
  }
  controls.progress_visible = false;
  changed();
}

// The analyses side by side: up to `workers` run at once, each in a worker with its input
// written just before it starts, and their results are taken in the order of the list,
// as a run in turn takes them. Stop and Stop all reach every running worker: Stop ends
// them and the run goes on with the next ones; Stop all ends them and starts no more.
void Mv_Calculate_Panel::run_in_workers(int workers) {
  Mv_Calculate_AnalysesTab& state = analyses_tab;
  const int n = document.analyses.GetSize();
  std::vector<int> order;
  for (int i = document.next_pending_analysis(0); i < n; i = document.next_pending_analysis(i + 1))
    if (mv_list_at<Mv_Analysis_Information>(document.analyses, i) != nullptr) order.push_back(i);
  enum Start { NOT_RUN, IN_WORKER, IN_PROGRAM };
  std::vector<Start> started(order.size(), NOT_RUN);
  std::size_t next = 0;
  bool ran_before = false;
  auto start = [&](std::size_t k) {
    Mv_Analysis_Information* analysis = mv_list_at<Mv_Analysis_Information>(document.analyses, order[k]);
    // The worker sees the program as a run in turn leaves it for this analysis.
    state.current_analysis_index = order[k];
    document.current_analysis_kind = analysis->kind;
    // An analysis whose input could not be written is not run: it stays uncomputed.
    if (!services.write_analysis_input(*analysis)) return;
    started[k] = services.start_analysis_worker(*analysis, ran_before) ? IN_WORKER : IN_PROGRAM;
    ran_before = true;
  };
  for (std::size_t k = 0; k < order.size(); ++k) {
    // A worker that ends makes room for the next analysis, whichever worker it is; after
    // Stop all none starts. The program handles its messages until the analysis whose
    // results come next has ended.
    for (;;) {
      const bool stopping = document.stop_reason != 0;
      while (!stopping && next < order.size() && services.running_analysis_workers() < workers) start(next++);
      services.read_ended_worker_results();
      const Mv_Analysis_Information* waited = mv_list_at<Mv_Analysis_Information>(document.analyses, order[k]);
      if (k >= next || started[k] != IN_WORKER || !services.analysis_worker_running(*waited)) break;
      // The last analyses of the run finish sooner on the processors the others left.
      if (!stopping && next == order.size()) services.share_spare_processors();
      // Stop, Stop all and Pause are there while the program waits.
      show_running(order[k], n, waited->kind);
      services.wait_for_any_analysis_worker([this] { show_workers(); });
    }
    if (k >= next) {
      document.remove_uncomputed_results();
      break;
    }
    const int i = order[k];
    Mv_Analysis_Information* analysis = mv_list_at<Mv_Analysis_Information>(document.analyses, i);
    show_running(i, n, analysis->kind);
    if (started[k] == IN_WORKER) {
      services.finish_analysis_worker(*analysis);
      show_outcome(*analysis);
    } else if (started[k] == IN_PROGRAM) {
      compute(i, true);
    }
    show_workers();
    show_idle();
  }
}

void Mv_Calculate_Panel::show_workers() {
  std::vector<Mv_WorkerProgress> progress = services.analysis_worker_progress();
  if (progress == controls.workers) return;
  controls.workers = std::move(progress);
  controls.maximum_steps = static_cast<int>(advanced_tab.get_value(MV_SOLVER_MAXIMUM_STEPS));
  changed();
}

void Mv_Calculate_Panel::show_running(int i, int n, int kind) {
  set_buttons_running(true);
  controls.erase.enabled = false;
  controls.progress = std::min(static_cast<int>((i + 0.5) * 100.0 / n), 100);
  changed();
  analyses_tab.current_analysis_index = i;
  // The views show the running analysis (colour scale, deformation); without a building
  // view the document still takes it as the current one.
  document.current_analysis_kind = kind;
  document.select_analysis(kind);
}

void Mv_Calculate_Panel::show_idle() {
  set_buttons_running(false);
  controls.erase.enabled = true;
  changed();
}

bool Mv_Calculate_Panel::stop_confirmed() {
  // The analyses in workers wait while the question is open, as the engine of a run in
  // turn waits inside the report that shows it; a pause of before stays.
  const int paused = services.get_pause_requested();
  services.set_pause_requested(1);
  const bool yes = services.show_message_box(services.load_string(STOP_QUESTION),
                                             MV_CALC_MB_YESNO | MV_CALC_MB_DEFBUTTON2) == MV_CALC_IDYES;
  services.set_pause_requested(paused);
  return yes;
}

void Mv_Calculate_Panel::stop_analysis() {
  if (!stop_confirmed()) return;
  services.stop_calculation(0);
  document.stop_reason = 0;
}

void Mv_Calculate_Panel::stop_all_analyses() {
  if (!stop_confirmed()) return;
  services.stop_calculation(1);
  document.stop_reason = 1;
}

void Mv_Calculate_Panel::toggle_pause() {
  const int paused = services.get_pause_requested();
  controls.pause.text_id = paused != 0 ? PAUSE : RESUME;
  services.set_pause_requested(paused != 0 ? 0 : 1);
  changed();
}

void Mv_Calculate_Panel::erase_analyses() {
  document.set_modified();
  document.erase_all_results();
  services.show_message_box(services.load_string(ALL_ERASED), MV_CALC_MB_OK | MV_CALC_MB_ICONINFORMATION);
}
