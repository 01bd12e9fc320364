// The load-step driver: the steps of one id interval, each checked, timed and handed to
// the model's step solution, with step-load reduction (restore from an archive written
// before the step and recompute with a smaller load), further executions that apply
// the rest of a reduced step, the load-case contributions and periodic archives.
#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelArchive.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKTimeShares.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKFunction/ZKMultiLinearFunction.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKOutputRegister/ZKStepDataItems.h"
#include "ZKStep/ZKArcLengthOptions.h"
#include "ZKStep/ZKStep.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// A pushover step that found no equilibrium with its own load nor with the reduced ones is
// tried again from the state before it with these multiples of its first length: the
// members that kept changing their state between the iterations of the shorter tries are
// passed over in one step, and the curve goes on only from states of equilibrium.
constexpr double kLongerTries[] = {2.0, 4.0};
constexpr int kLongerTryCount = static_cast<int>(sizeof kLongerTries / sizeof kLongerTries[0]);
// The last tries take the step at its first length with plain corrections, or holding
// its members' failures back, and this many times the iterations: where a storey loses
// its resistance the relaxed corrections of the tries before settle on no state, and the
// last ones need many iterations to follow the load down.
constexpr int kLastTryIterationFactor = 4;

uint32_t& option_bits(ZKFEModel& model) { return reinterpret_cast<uint32_t&>(model.arc_length.options); }

// The option bit and iteration allowance of a last try, for one execution of the step
// (no bit: an ordinary try).
class LastTry {
 public:
  LastTry(ZKFEModel& model, unsigned bit) : model_(model), bit_(bit), iterations_(model.iterations) {
    if (bit_ == 0) return;
    option_bits(model_) |= bit_;
    model_.iterations = iterations_ * kLastTryIterationFactor;
  }
  LastTry(const LastTry&) = delete;
  LastTry& operator=(const LastTry&) = delete;
  ~LastTry() {
    if (bit_ == 0) return;
    option_bits(model_) &= ~bit_;
    model_.iterations = iterations_;
  }

 private:
  ZKFEModel& model_;
  unsigned bit_;
  int iterations_;
};

// The step snapshot of one step id, kept in memory under a reserved temporary file name
// (the name the restore banner shows); the name is removed when the step ends, also by
// an exception. The bytes sit in a block the caller keeps from step to step, so that a
// snapshot reuses the room of the one before. It takes the step snapshot's form: the
// parts a step leaves as they are stay out of it.
class StepArchive {
 public:
  explicit StepArchive(std::vector<unsigned char>& room) : bytes(room) {}
  StepArchive(const StepArchive&) = delete;
  StepArchive& operator=(const StepArchive&) = delete;
  ~StepArchive() { remove(); }
  void store(ZKFEModel& model) {
    if (name.IsEmpty()) {
      name = generate_tmp_file_name(model.work_directory, "ZeltoTmpFile");
      if (name.IsEmpty()) throw_zk(ZKInpFExc, 516);
    }
    step_index = model.current_step_id;
    held = false;
    zk_store_model_to_memory(model, bytes, step_index);
    held = true;
  }
  void restore(ZKFEModel& model) const {
    if (!held) throw_zk(ZKException, 303, "step snapshot stored before its restore");
    zk_restore_model_from_memory(model, bytes, name, step_index);
  }
  // The bytes stay in the block: the next snapshot is written over them, and only room
  // they never filled is cleared for it.
  void remove() {
    if (!name.IsEmpty()) std::remove(name.GetString());
    name.Empty();
    held = false;
  }

 private:
  CString name;
  int step_index = 0;
  bool held = false;
  std::vector<unsigned char>& bytes;
};

// Whether the try just computed set a mark (relaxed its corrections, had a member fail);
// the mark is cleared.
bool take_mark(ZKFEModel& model, unsigned mark) {
  uint32_t& options = option_bits(model);
  const bool set = (options & mark) != 0;
  options &= ~mark;
  return set;
}

ZKStep* step_at(ZKFEModel& model, int index) {
  ZKStep* step = index >= 1 && index <= model.steps.GetSize() ? static_cast<ZKStep*>(model.steps(index)) : nullptr;
  if (step == nullptr) throw_zk(ZKException, 303, "step != nullptr");
  return step;
}

CString real_text(double x) { return zkreal_to_zkstring(x, 0, 0); }

// The current output stream after a line break.
void write_notice(const CString& text) {
  std::ostream& out = *ZKZeltoStreams::zkout_ptr();
  out << "\n" << text.GetString();
  out.flush();
}

void message_and_error_line_break() {
  for (std::ostream* s : {ZKZeltoStreams::zkmsg_ptr, ZKZeltoStreams::zkerr_ptr})
    if (s != nullptr) *s << "\n";
}

CString fatigue_notice(ZKFEModel& m) {
  const char* rule = "---------------------------------------------------------------------------";
  CString text = CString(rule) + "\nFatigue: ";
  CString part;
  if (m.fatigue_task & 1) text += "store base stress; ";
  if (m.fatigue_task & 2) text += "reset fatigue max.fract.strain; ";
  if (m.fatigue_task & 4) {
    part.Format("calculate damage for %g cycles and %f COD load coeff.; ", static_cast<double>(m.fatigue_cycles),
                m.fatigue_cod_load_coeff);
    text += part;
    m.fatigue_cycles_recorded = m.fatigue_cycles;
  }
  if (m.fatigue_task & 8) {
    part.Format("apply damage * %f; ", m.fatigue_max_fract_strain_mult);
    text += part;
    m.fatigue_cycles_applied +=
        static_cast<int32_t>(std::floor(m.fatigue_cycles_recorded * m.fatigue_max_fract_strain_mult + 0.5));
  }
  return text + "\n" + rule;
}

// The periodic archive name: "%s.%04d%s" of the base, the step's id and the compression
// extension split off the end (compared in small letters, written as the table has it).
CString periodic_archive_file_name(const CString& name, int step_ref_id) {
  CString base = name, ext;
  for (int i = 0; i < ZKFEModel::NUM_ARCHIVE_EXTS; ++i) {
    const CString e = ZKFEModel::archive_exts[i];
    if (name.GetLength() <= e.GetLength()) continue;
    CString end = name.Right(e.GetLength());
    end.MakeLower();
    if (end != e) continue;
    base = name.Left(name.GetLength() - e.GetLength());
    ext = e;
    break;
  }
  CString result;
  result.Format("%s.%04d%s", base.GetString(), step_ref_id, ext.GetString());
  return result;
}

bool is_arc_length_method(int method) { return method == 2 || method == 6; }

// The time of a step from the step-time function; a multi-linear one extends its first
// and last segments for it, so that steps past its last point still move on in time.
double step_time(ZKFunction& function, int step) {
  auto* multi_linear = dynamic_cast<ZKMultiLinearFunction*>(&function);
  if (multi_linear == nullptr) return function(static_cast<double>(step));
  struct Extended {
    ZKMultiLinearFunction& f;
    const int kept;
    explicit Extended(ZKMultiLinearFunction& g) : f(g), kept(g.extrapolation) { f.extrapolation = 1; }
    ~Extended() { f.extrapolation = kept; }
  } extended(*multi_linear);
  return function(static_cast<double>(step));
}

}  // namespace

CString zk_periodic_archive_name(const CString& name, int step_ref_id) {
  return periodic_archive_file_name(name, step_ref_id);
}

void ZKFEModel::execute_load_step(ZKInterval<int>& interval) {
  check_throw_debug_exception(1, ZKFEModel::GetThisClass(), label().GetString());
  check();
  const int requests = output_requests.GetSize();
  const int groups = element_groups.GetSize();
  const int period = store_each > 0 ? store_each : (store_each < 0 ? 1 : 0);
  current_step_id = interval.from;
  last_exec_code = 0;
  const double T0 = time_increment;
  const int by = interval.by;
  auto within = [&](int id) { return by > 0 ? id <= interval.to : id >= interval.to; };

  // The cursor stays on the last step run when the range ends at the integer limit.
  bool ran_out = false;
  std::vector<unsigned char> snapshot_room;
  for (; within(current_step_id);) {
    if (last_exec_code >= 2 || abandon_step_execution() != 0) break;
    int R = step_load_reduction_allowance;
    int A = step_load_add_execs_allowance;
    bool booked = false;
    AB_UM<ZKMasterSlavePair<int, double>, ZKMasterSlavePair<int, double>> C = lc_contributions;
    int n = 0, m = 0;
    // A try that does not converge is then computed again or taken back; it writes no
    // output, and the last one ends the run at the state before the step.
    const bool take_back = ends_run_at_unconverged_step() != 0;
    const auto contributions_before = lc_contributions;
    StepArchive archive(snapshot_room);
    if (step_load_reduction_allowance > 0 || take_back) {
      archive.store(*this);
      step_at(*this, current_step_id)->get_step_lc_dim(n, m);
    }
    double M = 1.0, N = 0.0, O = 0.0;
    bool ended = false;
    int longer_tries = 0;
    bool plain_try = false, held_try = false, relaxed = false, members_failed = false;
    for (;;) {
      ZKExecutionTime::send_step_start_time_msg(current_step_id);
      execution_time.record_step_start(current_step_id);
      const int f = static_cast<int>(step_time_function_id);
      if (f >= 1 && f <= functions.GetSize() && static_cast<ZKFunction*>(functions(f)) != nullptr)
        time_increment = step_time(*static_cast<ZKFunction*>(functions(f)), current_step_id) - current_time;
      current_time += time_increment;

      ZKStep* step = step_at(*this, current_step_id);
      element_load_factor = 0.0;
      const int step_number = static_cast<int>(step->id);
      report_task(7, CString("Step"), 0, step_number, 1);
      if (fatigue_task != 0) {
        const CString notice = fatigue_notice(*this);
        write_notice(ZKZeltoStreams::message(0, nullptr, nullptr, "ZKFEModel", 800, 1, notice.GetString()));
      }
      step->check(this);
      {
        int item_id = -1;
        zk_register_result_item<ZKData_STEP_ID>(output_register, ZKData_STEP_ID::item_name, "GLOBAL", item_id);
        auto* step_item = item_id > 0 ? dynamic_cast<ZKData_STEP_ID*>(output_register.data_attr(item_id)) : nullptr;
        if (step_item == nullptr) throw_zk(ZKException, 303, "0");
        step_item->setup(step->name.GetString(), interval.from, interval.to, by);
      }
      // Per-step lists: the elements' step load objects (their data lists), the nodes'
      // step objects, the output register's step data objects, the model's named step
      // objects and the message repeat counts.
      for (int g = 1; g <= groups && g <= element_groups.GetSize(); ++g)
        for (int e = 1; e <= element_groups(g).elements.GetSize(); ++e) element_groups(g).elements(e).data_list().RemoveAll();
      for (int n = 1; n <= nodes.GetSize(); ++n) {
        nodes(n).objects.RemoveAll();
        nodes(n).data_objects.RemoveAll();
      }
      output_register.object_cache.RemoveAll();
      step_heap.RemoveAll();
      ZKZeltoStreams::msgs_count.RemoveAll();

      {
        const LastTry last(*this, held_try ? kArcLengthHeldFailures : (plain_try ? kArcLengthPlainCorrections : 0u));
        last_exec_code = execute_model_load_step(step, 0);
      }
      relaxed = take_mark(*this, kArcLengthRelaxedCorrections) || relaxed;
      members_failed = take_mark(*this, kArcLengthMembersFailed) || members_failed;
      report_task(7, CString("Step"), 0, step_number, 0);
      step = step_at(*this, current_step_id);
      step->lambda_incr = arc_length.step_lambda_incr;

      if (!booked) {
        const int existing = lc_contributions.GetSize();
        int lc = 0;
        double c = 0.0;
        for (int i = 1; step->get_ref_lc_id_and_coef(i, lc, c) == 1; ++i) {
          int found = 0;
          for (int k = 1; k <= existing && found == 0; ++k)
            if (lc_contributions(k).master_val == lc) found = k;
          if (found > 0) {
            lc_contributions(found).slave_val += c * step->lambda_incr;
          } else {
            ZKMasterSlavePair<int, double> entry{lc, c * step->lambda_incr};
            lc_contributions.Add(entry);
          }
        }
        booked = true;
        C = lc_contributions;
      }
      ZKData_STEP_CONVERGENCE::set_statistics(step_iteration_count, last_exec_code);
      const bool failed = (last_exec_code & 1) != 0;
      const bool discarded = failed && take_back;
      // Requests written at every iteration belong to the step solution; a suppressed
      // request skips this one step. The step's requests are timed as one: a building
      // has a request per location, and each would read the clock twice.
      {
        const ZKTimeShareScope timed(ZKTimeShares::OUTPUT);
        for (int i = 1; i <= requests && i <= output_requests.GetSize(); ++i) {
          auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(output_requests(i)));
          if (request == nullptr) continue;
          if (request->is_suppressed() != 0) {
            request->suppress(0);
            continue;
          }
          if (request->each_iteration() == 0 && !discarded)
            request->write_output_data(output_requests(i).data_note(), 0);
        }
      }

      execution_time.record_step_end(current_step_id);
      ZKExecutionTime::output_memory_info();
      execution_time.send_elapsed_time_msg(current_step_id);
      ZKZeltoStreams::zkout_ptr()->flush();

      // A pushover step that still finds no equilibrium after its load reductions is taken
      // once more from the state before it, longer; when that finds none either, the model
      // returns to its state before the step and the run ends there: the curve never goes
      // on from an unbalanced iteration.
      const bool out_of_reductions = discarded && !(step_load_reduction_allowance > 0 && R > 0);
      if (out_of_reductions) {
        const int step_number_failed = static_cast<int>(step_at(*this, current_step_id)->id);
        const double kept_step_length = arc_length.current_step_length;
        archive.restore(*this);
        lc_contributions = contributions_before;
        if (is_arc_length_method(solution_method)) booked = false;
        // The step taken again at this multiple of its first length.
        auto take_again_at = [&](double multiple) {
          arc_length.current_step_length = kept_step_length;
          arc_length.rel_step_length_once = multiple / M;
          M = multiple;
          message_and_error_line_break();
        };
        if (longer_tries < kLongerTryCount && is_arc_length_method(solution_method)) {
          take_again_at(kLongerTries[longer_tries++]);
          zk_issue_message("ZKFEModel", 1023, zkint_to_zkstring(step_number_failed, 0), real_text(M));
          continue;
        }
        if (!plain_try && relaxed && longer_tries > 0) {
          take_again_at(1.0);
          plain_try = true;
          zk_issue_message("ZKFEModel", 1024, zkint_to_zkstring(step_number_failed, 0),
                           zkint_to_zkstring(iterations * kLastTryIterationFactor, 0));
          continue;
        }
        // A step in which members reached their drift limits is then taken holding back
        // their failures until it finds its equilibrium with them, and releasing them in
        // parts at its control displacement.
        if (!held_try && members_failed && longer_tries > 0) {
          take_again_at(1.0);
          held_try = true;
          zk_issue_message("ZKFEModel", 1025, zkint_to_zkstring(step_number_failed, 0));
          continue;
        }
        unconverged_step_id = step_number_failed;
        message_and_error_line_break();
        zk_issue_message("ZKFEModel", 1022, zkint_to_zkstring(step_number_failed, 0),
                         zkint_to_zkstring(step_load_reduction_allowance > 0 ? step_load_reduction_allowance : 0, 0));
        ended = true;
        break;
      }

      const uint32_t method = calc_control.get_termination_method();
      if (method == ZK_TERMINATE_AT_PROGRESS_REPORT || method == ZK_TERMINATE_AFTER_ITERATION ||
          method == ZK_TERMINATE_AFTER_STEP) {
        const int answer = calc_control.call_termination_method();
        calc_control.set_termination(ZK_TERMINATE_NONE, nullptr);
        if (answer == 1) {
          const CString id_text = zkint_to_zkstring(current_step_id, 0);
          if (method == ZK_TERMINATE_AFTER_STEP) {
            last_exec_code += 8;
            throw new ZKFEModelStopExc(0, nullptr, nullptr, "ZKFEModel", 324, 1, id_text.GetString());
          }
          last_exec_code += 16;
          const CString iterations = zkint_to_zkstring(step_iteration_count, 0);
          throw new ZKFEModelStopExc(0, nullptr, nullptr, "ZKFEModel", 303, 2, id_text.GetString(),
                                     iterations.GetString());
        }
      }

      const double Y = N + M;
      if (step_load_reduction_allowance > 0) {
        if (failed && R > 0) {
          const double kept_step_length = arc_length.current_step_length;
          archive.restore(*this);
          // An arc-length step books the load factor of the try that ends it.
          if (is_arc_length_method(solution_method)) {
            lc_contributions = contributions_before;
            booked = false;
            arc_length.current_step_length = kept_step_length;
            arc_length.rel_step_length_once = reduce_step_load_coeff;
            const double reduced = M * reduce_step_load_coeff;
            M = arc_length.min_rel_ref_step_length > 0.0
                    ? (arc_length.min_rel_ref_step_length > reduced ? arc_length.min_rel_ref_step_length : reduced)
                    : reduced;
          } else {
            M *= reduce_step_load_coeff;
            step_at(*this, current_step_id)->reduce_step_load(M, n, m);
          }
          zk_issue_message("ZKFEModel", 1019, real_text(M));
          --R;
          continue;
        }
        if (failed) {
          message_and_error_line_break();
          zk_issue_message("ZKFEModel", 1020, real_text(M), real_text(Y));
        }
        archive.remove();
      }
      O = 1.0 - Y;
      if (Y > 0.9999999999 || A < 1 || failed) break;
      // A further execution reaches the same time again with the rest of the load.
      current_time -= time_increment;
      step_at(*this, current_step_id)->reduce_step_load(1.0 / M, n, m);
      archive.store(*this);
      M = M < O ? M : O;
      step_at(*this, current_step_id)->reduce_step_load(M, n, m);
      --A;
      message_and_error_line_break();
      zk_issue_message("ZKFEModel", 1021, real_text(Y), real_text(M));
      N = Y;
    }

    if (ended) {
      time_increment = T0;
      break;
    }
    ZKStep* step = step_at(*this, current_step_id);
    if (period > 0 && !store_file_name.IsEmpty()) {
      ++store_counter;
      if (store_counter >= period) {
        CString name = periodic_archive_file_name(store_file_name, step->id.get_ref_id());
        store_model_to_archive(name);
        store_counter = 0;
      }
    }
    time_increment = T0;
    if (O > 1e-10)
      zk_issue_message("ZKFEModel", 733, zkint_to_zkstring(step->id.get_ref_id(), 0), real_text((1.0 - O) * 100.0));
    lc_contributions = C;
    if (!zk_interval_next_member(current_step_id, by, interval.to, current_step_id)) {
      ran_out = true;
      break;
    }
  }

  if (!ran_out) current_step_id -= by;
  second_last_time_increment = last_time_increment;
  last_time_increment = time_increment;
  check_throw_debug_exception(2, ZKFEModel::GetThisClass(), label().GetString());
}
