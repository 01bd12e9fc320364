// The analyses of a run side by side: each runs in a worker process forked from the
// program once its input is written, so that the worker's engine model, streams and
// project are those the analysis would meet in a run in turn. The worker collects the
// results as the program does and hands them back in a file; the program takes them in
// the order of the analysis list, so that the project is the same as after a run in turn.
// While they run, each worker's step and iteration reach the program, and its stop and
// pause requests the workers, through a page of memory they share.
#include <sched.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>
#include <vector>

#include "App/CDorsellApp.h"
#include "Calculate/MvApplicationServices.h"
#include "Calculate/MvMorvaneApp.h"
#include "Calculate/MvProgramPages.h"
#include "Platform/MessageBox.h"
#include "ZKFEModel/ZKFEMProgressReport.h"
#include "ZKUtils/ZKStream.h"

namespace {

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty() || from == to) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

void flush_all_output() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
}

void flush_engine_buffers() {
  for (std::ostream* stream : {ZKZeltoStreams::zkout_ptr(), ZKZeltoStreams::zkmsg_ptr, ZKZeltoStreams::zkerr_ptr})
    if (stream != nullptr) stream->flush();
}

int processor_count() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

Mv_WorkerLink* new_worker_link() {
  void* page = ::mmap(nullptr, sizeof(Mv_WorkerLink), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return page == MAP_FAILED ? nullptr : new (page) Mv_WorkerLink;
}

void delete_worker_link(Mv_WorkerLink* link) {
  if (link == nullptr) return;
  link->~Mv_WorkerLink();
  ::munmap(link, sizeof(Mv_WorkerLink));
}

}  // namespace

int Mv_ApplicationServices::analysis_workers() const {
  const CDorsellApp* app = get_dorsell_app();
  if (app == nullptr || app->temp_base_name.empty() ||
      (!app->has_display() && app->batch_execute_mode == 0 && app->execute_mode == 0))
    return 1;
  return app->analysis_workers > 0 ? app->analysis_workers : processor_count();
}

bool Mv_ApplicationServices::start_analysis_worker(Mv_Analysis_Information& analysis, bool after_another) {
  CDorsellApp* app = get_dorsell_app();
  if (app == nullptr || app->temp_base_name.empty()) return false;
  // The worker's files are named after the run's base file, so a later start sweeps them
  // when the run is killed.
  const std::string name = app->temp_base_name + ".w" + std::to_string(++workers_started);
  const std::string csv = name + ".csv", results = name + ".res";
  // What the engine streams hold goes into their documents first, so that no text is
  // written twice, by the program and by the worker.
  flush_engine_buffers();
  flush_all_output();
  Mv_WorkerLink* link = new_worker_link();
  if (link == nullptr) return false;
  link->pause = app->pause_requested;
  const pid_t program = ::getpid();
  const pid_t process = ::fork();
  if (process < 0) {
    delete_worker_link(link);
    return false;
  }
  if (process == 0) {
    // A worker ends with the program: killed, it leaves no worker to write the project's
    // files and hold its folder. A program gone before this line leaves none either.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != program) ::_exit(1);
    app->worker_link = link;
    const bool written = run_in_worker(analysis, after_another, csv, results);
    flush_all_output();
    // No destructors: the program's temporary files and streams stay the program's.
    ::_exit(written ? 0 : 1);
  }
  Worker worker;
  worker.process = process;
  worker.results = results;
  worker.link = link;
  worker.number = workers_started;
  workers[analysis_kind_of(analysis)] = worker;
  return true;
}

bool Mv_ApplicationServices::run_in_worker(Mv_Analysis_Information& analysis, bool after_another,
                                           const std::string& csv, const std::string& results) {
  CDorsellApp* app = get_dorsell_app();
  // The window stays the program's: the worker shows nothing and answers its own
  // questions as a batch run does, on its error output.
  if (auto* program = dynamic_cast<Mv_MorvaneApp*>(app)) program->get_pages().set_display(nullptr);
  zk::platform::set_message_box_hook(nullptr);
  // The other workers are the program's to wait for.
  workers.clear();
  CZeltoWinDoc* input = app->get_input_document();
  // The engine writes its own CSV file; the texts keep the name a run in turn writes.
  const std::string common_csv = app->command_line.csv_file;
  const std::string written_input = input->get_text();
  std::string own_input = written_input;
  replace_all(own_input, common_csv, csv);
  input->set_text(own_input);
  app->worker_csv_file = csv;
  // A run in turn renews the model that the analysis before it used.
  if (after_another) app->model_used = 1;
  run_analysis();
  flush_engine_buffers();
  input->set_text(written_input);
  for (CZeltoWinDoc* text : {app->get_output_document(), app->get_message_document(), app->get_error_document()}) {
    std::string own = text->get_text();
    replace_all(own, csv, common_csv);
    text->set_text(own);
  }
  collect_analysis_results(analysis);
  const bool written = write_worker_results(analysis_kind_of(analysis), results);
  std::remove(csv.c_str());
  return written;
}

bool Mv_ApplicationServices::finish_analysis_worker(Mv_Analysis_Information& analysis) {
  const int kind = analysis_kind_of(analysis);
  const auto found = workers.find(kind);
  if (found == workers.end()) return false;
  const Worker worker = found->second;
  workers.erase(found);
  delete_worker_link(worker.link);
  int status = worker.status;
  pid_t ended = worker.ended ? worker.process : -1;
  while (!worker.ended && ended < 0) {
    ended = ::waitpid(worker.process, &status, 0);
    if (ended < 0 && errno != EINTR) break;
  }
  const bool exited = ended == worker.process && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::shared_ptr<WorkerResults> results = worker.read_ahead;
  if (exited && !worker.looked_ahead) results = read_worker_file(document, worker.results);
  const bool taken = exited && results != nullptr && take_worker_results(analysis, *results);
  std::remove(worker.results.c_str());
  if (!taken) {
    engine_failed_kinds.insert(kind);
    engine_stopped_kinds.erase(kind);
    const std::string why = ended == worker.process && WIFSIGNALED(status)
                                ? "The engine of analysis " + std::to_string(kind) + " ended by signal " +
                                      std::to_string(WTERMSIG(status)) + "."
                                : "The engine of analysis " + std::to_string(kind) + " gave back no results.";
    engine_errors[kind] = why;
    std::cerr << "Morvane: " << char(std::tolower(why[0])) << why.substr(1) << "\n";
    write_error(why);
  }
  return taken;
}

std::vector<int> mv_spare_processor_grants(int processors, std::vector<int> threads, const std::vector<int>& done) {
  const int running = static_cast<int>(threads.size());
  if (running < 1) return threads;
  // Whole shares, and never taken back: a thread count changes no result, but a worker
  // holding more threads than its share would crowd the others.
  const int share = processors / running;
  int held = 0;
  for (int& t : threads) {
    t = std::max(t, share);
    held += std::max(t, 1);  // 0 keeps the one thread a worker starts with
  }
  // Which analysis ends last is not known ahead: the one with the fewest iterations done
  // is the likeliest to have the most work left, one started late most of all. The free
  // processors go one at a time to the workers holding the fewest threads, of those to the
  // one furthest behind: one started late would otherwise take every processor freed
  // while the long analyses begun with the run kept one each.
  const auto done_by = [&](int k) { return k < static_cast<int>(done.size()) ? done[k] : 0; };
  for (; held < processors; ++held) {
    int next = 0;
    for (int k = 1; k < running; ++k) {
      const int a = std::max(threads[k], 1), b = std::max(threads[next], 1);
      if (a < b || (a == b && done_by(k) < done_by(next))) next = k;
    }
    threads[next] = std::max(threads[next], 1) + 1;
  }
  return threads;
}

int Mv_ApplicationServices::running_analysis_workers() const {
  int running = 0;
  for (const auto& [kind, worker] : workers) running += worker.ended ? 0 : 1;
  return running;
}

bool Mv_ApplicationServices::analysis_worker_running(const Mv_Analysis_Information& analysis) const {
  const auto found = workers.find(analysis_kind_of(analysis));
  return found != workers.end() && !found->second.ended;
}

// The program waits for the analyses in the order of the list, and those that end before
// their turn are read meanwhile: at the end of a run only the last one's results are left.
void Mv_ApplicationServices::read_ended_worker_results() {
  for (auto& [kind, worker] : workers) {
    if (!worker.ended || worker.looked_ahead) continue;
    worker.looked_ahead = true;
    if (!WIFEXITED(worker.status) || WEXITSTATUS(worker.status) != 0) continue;
    worker.read_ahead = read_worker_file(document, worker.results);
    // Read, the file is not needed again: its removal, a millisecond or more for the
    // results of a long building, is not left for the end of the run.
    std::remove(worker.results.c_str());
  }
}

void Mv_ApplicationServices::wait_for_any_analysis_worker(const std::function<void()>& waiting) {
  // The workers are asked in turn: a wait for any child would also take the status of
  // a process the program started otherwise.
  CDorsellApp* app = get_dorsell_app();
  while (running_analysis_workers() > 0) {
    for (auto& [kind, worker] : workers) {
      if (worker.ended) continue;
      const pid_t ended = ::waitpid(worker.process, &worker.status, WNOHANG);
      if (ended == worker.process || (ended < 0 && errno != EINTR)) {
        worker.ended = true;
        if (ended < 0) worker.status = -1;
        return;
      }
    }
    // The program stays responsive meanwhile: its status bar follows the first running
    // analysis as it follows the engine of a run in turn, and a pause holds it there.
    if (app != nullptr) {
      const std::string task = first_worker_task();
      if (task != shown_worker_task) {
        shown_worker_task = task;
        const CString text(task.c_str());
        ZKReportTaskRecord record{7, &text, 0, 0, 1};
        app->on_engine_progress(ZK_WM_REPORT_TASK, &record);
      } else {
        app->pump_messages();
      }
    }
    if (waiting) waiting();
    pause_for_workers();
  }
}

void Mv_ApplicationServices::pause_for_workers() const {
  // Some 10 ms, less when a worker ends meanwhile: the last analysis of a run is the
  // run's end, and the processors a worker leaves go to the others sooner.
  std::vector<pollfd> ends;
  std::vector<pid_t> processes;
  for (const auto& [kind, worker] : workers) {
    if (worker.ended) continue;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, worker.process, 0));
    if (fd < 0) continue;
    ends.push_back({fd, POLLIN, 0});
    processes.push_back(worker.process);
  }
  if (ends.empty()) ::usleep(10000);
  else ::poll(ends.data(), ends.size(), 10);
  for (std::size_t k = 0; k < ends.size(); ++k) {
    // An ending worker is told a few milliseconds before its status can be taken: it is
    // waited for here, its status left for the caller.
    siginfo_t info{};
    if ((ends[k].revents & POLLIN) != 0)
      while (::waitid(P_PID, static_cast<id_t>(processes[k]), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
      }
    ::close(ends[k].fd);
  }
}

std::string Mv_ApplicationServices::first_worker_task() const {
  const Worker* first = nullptr;
  for (const auto& [kind, worker] : workers)
    if (!worker.ended && worker.link != nullptr && (first == nullptr || worker.number < first->number))
      first = &worker;
  if (first == nullptr) return {};
  return "Step " + std::to_string(first->link->step.load()) + ", iteration " +
         std::to_string(first->link->iteration.load());
}

std::vector<Mv_WorkerProgress> Mv_ApplicationServices::analysis_worker_progress() const {
  std::vector<std::pair<int, Mv_WorkerProgress>> running;
  for (const auto& [kind, worker] : workers)
    if (!worker.ended && worker.link != nullptr)
      running.push_back({worker.number, {kind, worker.link->step.load(), worker.link->iteration.load()}});
  std::sort(running.begin(), running.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Mv_WorkerProgress> progress;
  for (const auto& [number, p] : running) progress.push_back(p);
  return progress;
}

void Mv_ApplicationServices::share_spare_processors() {
  const CDorsellApp* app = get_dorsell_app();
  if (app == nullptr || app->engine_threads_given) return;
  std::vector<Worker*> by_start;
  for (auto& [kind, worker] : workers)
    if (!worker.ended && worker.link != nullptr) by_start.push_back(&worker);
  std::sort(by_start.begin(), by_start.end(), [](const Worker* a, const Worker* b) { return a->number < b->number; });
  std::vector<int> threads, done;
  for (const Worker* worker : by_start) {
    threads.push_back(worker->link->threads);
    done.push_back(worker->link->iterations);
  }
  threads = mv_spare_processor_grants(processor_count(), threads, done);
  for (std::size_t k = 0; k < by_start.size(); ++k) by_start[k]->link->threads = threads[k];
}

void Mv_ApplicationServices::ask_analysis_workers(int stop_reason, int pause) {
  for (auto& [kind, worker] : workers) {
    if (worker.ended || worker.link == nullptr) continue;
    if (stop_reason >= 0) worker.link->stop = stop_reason;
    if (pause >= 0) worker.link->pause = pause;
  }
}
