// The calculate panel's run logic without a display: the analyses run one after another
// through an engine runner that reports progress the way the engine does, and the user's
// clicks (Pause, Stop, Stop all) arrive inside those reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "App/LocalizedStrings.h"
#include "Calculate/MvApplicationServices.h"
#include "Calculate/MvCalculatePanel.h"
#include "Calculate/MvProgramPages.h"
#include "CalculateTestSupport.h"
#include "DocumentTestSupport.h"

namespace {

using mv_test::TestDorsellDoc;

// An engine that computes a fixed number of steps per analysis and reports after every
// step; at a report it lets the script click, waits there while a pause is requested and
// ends the analysis when a stop was requested.
class FakeEngine : public Mv_CalculateServices {
 public:
  explicit FakeEngine(CDorsellDoc& document) : doc(document) {}

  void flush_engine_streams() override { ++flushes; }
  int save_project() override {
    ++saves;
    return save_answer;
  }
  int generate_mesh() override {
    ++generations;
    if (mesh_succeeds) doc.mesh_result = 1;
    return mesh_succeeds ? 1 : 0;
  }
  bool write_analysis_input(Mv_Analysis_Information& analysis) override {
    written.push_back(analysis.kind);
    return analysis.kind != unwritable_kind;
  }
  void run_analysis() override {
    ++runs;
    terminate = false;
    steps_done = 0;
    for (int step = 1; step <= steps_per_analysis; ++step) {
      steps_done = step;
      report(step);
      while (pause != 0) {
        ++paused_reports;
        report(step);
        if (paused_reports > 1000) return;  // a pause nobody ends
      }
      if (terminate) break;
    }
  }
  void collect_analysis_results(Mv_Analysis_Information& analysis) override {
    collected.push_back({analysis.kind, steps_done});
    Mv_Results_Analysis* r = doc.find_results(analysis.kind);
    if (r == nullptr) return;
    r->step_numbers.RemoveAll();
    for (int s = 1; s <= steps_done; ++s) r->step_numbers.Add(s);
    r->current_step = steps_done - 1;
    r->unconverged_step = unconverged.count(analysis.kind) != 0 ? unconverged.at(analysis.kind) : 0;
    if (terminate)
      stopped.insert(analysis.kind);
    else
      stopped.erase(analysis.kind);
  }
  bool analysis_stopped(const Mv_Analysis_Information& analysis) const override {
    return stopped.count(analysis.kind) != 0;
  }
  void stop_calculation(int reason) override {
    terminate = true;
    stop_reasons.push_back(reason);
  }
  int get_pause_requested() const override { return pause; }
  void set_pause_requested(int value) override { pause = value; }
  int show_message_box(const std::string& text, unsigned style) override {
    messages.push_back({text, style});
    pause_at_messages.push_back(pause);
    if (answers.empty()) return MV_CALC_IDYES;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  bool batch_execute_mode() const override { return batch; }
  bool execute_mode() const override { return false; }
  bool backup_inp_out_files() const override { return backup; }
  std::string load_string(int id) override { return load_localized_string(static_cast<unsigned>(id)); }
  std::string analysis_error(const Mv_Analysis_Information& analysis) const override {
    const auto found = errors.find(analysis.kind);
    return found != errors.end() ? found->second : std::string();
  }
  void show_status(const std::string& text) override { status.push_back(text); }

  void report(int step) {
    if (at_report) at_report(runs, step);
  }
  bool asked(const std::string& text) const {
    for (const auto& m : messages)
      if (m.first == text) return true;
    return false;
  }

  CDorsellDoc& doc;
  int steps_per_analysis = 4;
  int steps_done = 0;
  bool terminate = false;
  int pause = 0;
  int paused_reports = 0;
  int runs = 0, flushes = 0, saves = 0, generations = 0;
  int save_answer = 1;
  bool mesh_succeeds = true;
  bool batch = false, backup = false;
  int unwritable_kind = -1;
  std::vector<int> written;
  std::vector<std::pair<int, int>> collected;  // kind, steps computed
  std::map<int, int> unconverged;              // kind, the step taken back that ended its run
  std::vector<int> stop_reasons;
  std::vector<std::pair<std::string, unsigned>> messages;
  std::vector<int> pause_at_messages;  // the pause flag while each box was open
  std::set<int> stopped;               // kinds whose last run was stopped
  std::vector<int> answers;
  std::function<void(int run, int step)> at_report;
  // The engine's error of the kinds that fail, and the status bar's lines.
  std::map<int, std::string> errors;
  std::vector<std::string> status;
};

// Records the progress bar at every change while it is shown.
class ProgressLog : public Mv_Calculate_PanelView {
 public:
  void controls_changed(const Mv_Calculate_Controls& c) override {
    if (c.progress_visible && c.stop.enabled && (values.empty() || values.back() != c.progress))
      values.push_back(c.progress);
    states.push_back(c);
  }
  std::vector<int> values;
  std::vector<Mv_Calculate_Controls> states;
};

// Kinds: +X positive eccentricity modal 2, +X negative modal 4, +Y positive modal 10,
// +Y negative modal 12 (within an eccentricity the uniform analysis would come first).
class CalculatePanel : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.analysis_types.set_new_project_defaults();
    doc.mesh_result = 1;  // a mesh exists
  }
  void switch_on_four() {
    doc.analysis_types.flags[1] = 1;      // +X negative eccentricity
    doc.analysis_types.flags[4 * 2 + 1] = 1;  // +Y negative eccentricity
  }
  std::vector<int> listed_kinds() const {
    std::vector<int> kinds;
    for (int i = 0; i < doc.analyses.GetSize(); ++i)
      kinds.push_back(mv_list_at<Mv_Analysis_Information>(doc.analyses, i)->kind);
    return kinds;
  }
  TestDorsellDoc doc;
  FakeEngine engine{doc};
  Mv_Calculate_Panel panel{doc, engine};
};

using Kinds = std::vector<int>;
using Collected = std::vector<std::pair<int, int>>;

TEST_F(CalculatePanel, RunComputesTheSwitchedOnAnalysesInOrderWithProgress) {
  switch_on_four();
  doc.analysis_types.flags[16] = 1;  // static, last
  ProgressLog log;
  panel.set_view(&log);
  ASSERT_TRUE(panel.on_command(MV_CMD_RUN_ANALYSES));
  EXPECT_EQ(engine.written, (Kinds{2, 4, 10, 12, 17}));
  EXPECT_EQ(engine.collected, (Collected{{2, 4}, {4, 4}, {10, 4}, {12, 4}, {17, 4}}));
  EXPECT_EQ(listed_kinds(), (Kinds{2, 4, 10, 12, 17}));
  EXPECT_EQ(panel.count_computed_analyses(), 5);
  // floor((i + 0.5) * 100 / 5) for i = 0..4.
  EXPECT_EQ(log.values, (std::vector<int>{10, 30, 50, 70, 90}));
  EXPECT_EQ(doc.current_analysis_kind, 17);
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(engine.flushes, 1);
  // Idle again: Run and Erase enabled, the others disabled, the bar hidden.
  const Mv_Calculate_Controls& c = panel.get_controls();
  EXPECT_TRUE(c.run.enabled);
  EXPECT_TRUE(c.erase.enabled);
  EXPECT_FALSE(c.stop.enabled || c.stop_all.enabled || c.pause.enabled || c.progress_visible);
  EXPECT_EQ(panel.text_of(c.run), "Run analyses");
}

TEST_F(CalculatePanel, ProgressOfFourAnalysesAndButtonsWhileRunning) {
  switch_on_four();
  ProgressLog log;
  panel.set_view(&log);
  std::vector<Mv_Calculate_Controls> seen;
  engine.at_report = [&](int, int step) {
    if (step == 1) seen.push_back(panel.get_controls());
  };
  panel.run_analyses();
  EXPECT_EQ(log.values, (std::vector<int>{12, 37, 62, 87}));
  ASSERT_EQ(seen.size(), 4u);
  for (const Mv_Calculate_Controls& c : seen) {
    EXPECT_FALSE(c.run.enabled);
    EXPECT_FALSE(c.erase.enabled);
    EXPECT_TRUE(c.stop.enabled && c.stop_all.enabled && c.pause.enabled);
    EXPECT_TRUE(c.progress_visible);
  }
}

TEST_F(CalculatePanel, StopEndsTheRunningAnalysisAndTheRunGoesOnWithTheNext) {
  switch_on_four();
  engine.at_report = [&](int run, int step) {
    if (run == 2 && step == 2) panel.on_command(MV_CMD_STOP_ANALYSIS);
  };
  panel.run_analyses();
  EXPECT_EQ(engine.stop_reasons, (std::vector<int>{0}));
  ASSERT_EQ(engine.messages.size(), 1u);
  EXPECT_EQ(engine.messages[0].first, "Do you really want to interrupt analysis?");
  EXPECT_EQ(engine.messages[0].second, MV_CALC_MB_YESNO | MV_CALC_MB_DEFBUTTON2);
  // The analysis waited while the question was open, and goes on when it is answered.
  EXPECT_EQ(engine.pause_at_messages, (std::vector<int>{1}));
  EXPECT_EQ(engine.get_pause_requested(), 0);
  // The second analysis ends after its second step; the third and fourth run in full.
  EXPECT_EQ(engine.collected, (Collected{{2, 4}, {4, 2}, {10, 4}, {12, 4}}));
  EXPECT_EQ(listed_kinds(), (Kinds{2, 4, 10, 12}));
  EXPECT_EQ(doc.stop_reason, 0);
  // The stopped analysis is named as stopped, not as failed.
  ASSERT_FALSE(engine.status.empty());
  EXPECT_EQ(engine.status.back().find("failed"), std::string::npos) << engine.status.back();
  EXPECT_EQ(engine.status.back().rfind("Stopped by the user: (4) ", 0), 0u) << engine.status.back();

  // Run analyses again: every listed analysis holds results, and the status bar says so.
  engine.written.clear();
  panel.run_analyses();
  EXPECT_TRUE(engine.written.empty());
  EXPECT_EQ(engine.status.back(), "All analyses computed");
}

TEST_F(CalculatePanel, AStopAskedWhilePausedKeepsThePause) {
  engine.at_report = [&](int run, int step) {
    if (run != 1 || step != 1) return;
    if (engine.get_pause_requested() == 0 && engine.messages.empty()) {
      panel.on_command(MV_CMD_TOGGLE_PAUSE);
      panel.on_command(MV_CMD_STOP_ANALYSIS);
      // Still paused after the answer: the stop waits for Resume.
      EXPECT_EQ(engine.get_pause_requested(), 1);
      panel.on_command(MV_CMD_TOGGLE_PAUSE);
    }
  };
  panel.run_analyses();
  EXPECT_EQ(engine.pause_at_messages, (std::vector<int>{1}));
  EXPECT_EQ(engine.collected, (Collected{{2, 1}, {10, 4}}));
}

TEST_F(CalculatePanel, StopAllRemovesTheAnalysesNotYetComputedAndTheNextRunAppendsThem) {
  switch_on_four();
  engine.at_report = [&](int run, int step) {
    if (run == 2 && step == 2) panel.on_command(MV_CMD_STOP_ALL_ANALYSES);
  };
  panel.run_analyses();
  EXPECT_EQ(engine.stop_reasons, (std::vector<int>{1}));
  EXPECT_EQ(engine.collected, (Collected{{2, 4}, {4, 2}}));
  EXPECT_EQ(listed_kinds(), (Kinds{2, 4}));
  EXPECT_EQ(doc.analysis_results.GetSize(), 2);
  EXPECT_EQ(doc.stop_reason, 1);
  EXPECT_EQ(doc.current_analysis_kind, -1);

  // The next run resets the stop reason and starts after the two computed analyses.
  engine.at_report = nullptr;
  engine.written.clear();
  panel.run_analyses();
  EXPECT_EQ(doc.stop_reason, 0);
  EXPECT_EQ(engine.written, (Kinds{10, 12}));
  EXPECT_EQ(listed_kinds(), (Kinds{2, 4, 10, 12}));
  EXPECT_EQ(panel.count_computed_analyses(), 4);
}

TEST_F(CalculatePanel, StopAllDuringTheLastAnalysisRemovesNothing) {
  engine.at_report = [&](int run, int step) {
    if (run == 2 && step == 1) panel.on_command(MV_CMD_STOP_ALL_ANALYSES);
  };
  panel.run_analyses();
  EXPECT_EQ(engine.collected, (Collected{{2, 4}, {10, 1}}));
  EXPECT_EQ(listed_kinds(), (Kinds{2, 10}));
}

TEST_F(CalculatePanel, AStopQuestionAnsweredNoChangesNothing) {
  engine.answers = {7, 7};  // No, No
  engine.at_report = [&](int run, int step) {
    if (run == 1 && step == 1) {
      panel.on_command(MV_CMD_STOP_ANALYSIS);
      panel.on_command(MV_CMD_STOP_ALL_ANALYSES);
    }
  };
  panel.run_analyses();
  EXPECT_TRUE(engine.stop_reasons.empty());
  EXPECT_EQ(engine.collected, (Collected{{2, 4}, {10, 4}}));
}

TEST_F(CalculatePanel, PauseKeepsTheEngineWaitingInItsReportUntilResume) {
  int pumps_while_paused = 0;
  std::string text_while_paused;
  engine.at_report = [&](int run, int step) {
    if (run != 1 || step != 2) return;
    if (engine.get_pause_requested() == 0 && pumps_while_paused == 0) {
      panel.on_command(MV_CMD_TOGGLE_PAUSE);
      text_while_paused = panel.text_of(panel.get_controls().pause);
      return;
    }
    // Three reports pass while parked, then the user resumes.
    if (++pumps_while_paused == 3) panel.on_command(MV_CMD_TOGGLE_PAUSE);
  };
  panel.run_analyses();
  EXPECT_EQ(text_while_paused, "Resume");
  EXPECT_EQ(pumps_while_paused, 3);
  EXPECT_EQ(engine.paused_reports, 3);
  EXPECT_EQ(engine.get_pause_requested(), 0);
  EXPECT_EQ(panel.text_of(panel.get_controls().pause), "Pause");
  // Nothing was lost: both analyses ran all their steps.
  EXPECT_EQ(engine.collected, (Collected{{2, 4}, {10, 4}}));
}

TEST_F(CalculatePanel, RelabellingDuringAPausedRunKeepsTheRunningState) {
  Mv_Calculate_Controls during;
  engine.at_report = [&](int run, int step) {
    if (run != 1 || step != 1) return;
    if (engine.get_pause_requested() == 0) {
      panel.on_command(MV_CMD_TOGGLE_PAUSE);
      return;
    }
    panel.update_texts();  // the interface language changes
    during = panel.get_controls();
    panel.on_command(MV_CMD_TOGGLE_PAUSE);
  };
  panel.run_analyses();
  EXPECT_EQ(panel.text_of(during.pause), "Resume");
  EXPECT_TRUE(during.pause.enabled && during.stop.enabled && during.stop_all.enabled);
  EXPECT_FALSE(during.run.enabled || during.erase.enabled);
  EXPECT_EQ(engine.collected, (Collected{{2, 4}, {10, 4}}));
}

TEST_F(CalculatePanel, DisabledButtonsSendNoCommand) {
  EXPECT_TRUE(panel.on_command(MV_CMD_STOP_ANALYSIS));
  EXPECT_TRUE(panel.on_command(MV_CMD_STOP_ALL_ANALYSES));
  EXPECT_TRUE(panel.on_command(MV_CMD_TOGGLE_PAUSE));
  EXPECT_TRUE(engine.messages.empty());
  EXPECT_TRUE(engine.stop_reasons.empty());
  EXPECT_EQ(engine.get_pause_requested(), 0);
  EXPECT_FALSE(panel.on_command(1149));
}

TEST_F(CalculatePanel, WithoutAMeshTheBatchRunDerivesItWithoutAsking) {
  doc.mesh_result = 0;
  engine.batch = true;
  panel.run_analyses();
  EXPECT_EQ(engine.generations, 1);
  EXPECT_TRUE(engine.messages.empty());
  EXPECT_EQ(engine.written, (Kinds{2, 10}));
}

TEST_F(CalculatePanel, WithoutAMeshAnsweredNoOnlyTheListedAnalysesRun) {
  doc.mesh_result = 0;
  engine.answers = {7};
  panel.run_analyses();
  EXPECT_TRUE(engine.asked("Mesh not generated! Generate the mesh now?"));
  EXPECT_EQ(engine.generations, 0);
  EXPECT_TRUE(engine.written.empty());
  EXPECT_EQ(doc.analyses.GetSize(), 0);
}

TEST_F(CalculatePanel, AFailedMeshGenerationRunsNothing) {
  doc.mesh_result = 0;
  engine.batch = true;
  engine.mesh_succeeds = false;
  panel.run_analyses();
  EXPECT_EQ(engine.generations, 1);
  EXPECT_EQ(engine.runs, 0);
  EXPECT_TRUE(panel.get_controls().run.enabled);
}

// A failed analysis is named on the status bar as it ends, with the engine's first line;
// after the run the bar says how many failed and names the first.
TEST_F(CalculatePanel, FailedAnalysesAreNamedOnTheStatusBarWithTheEnginesError) {
  switch_on_four();
  engine.errors[4] = "ZKFEModelExc: The execution is killed due to violation of the step divergence criteria.\n"
                     "Source line: 121";
  engine.errors[12] = "Unhandled exception";
  panel.run_analyses();
  EXPECT_EQ(engine.collected, (Collected{{2, 4}, {4, 4}, {10, 4}, {12, 4}}));
  EXPECT_EQ(engine.status,
            (std::vector<std::string>{
                "(4) X+, exc.neg, tri failed: ZKFEModelExc: The execution is killed due to violation of the step "
                "divergence criteria.",
                "(12) Y+, exc.neg, tri failed: Unhandled exception",
                "2 of 4 analyses failed. (4) X+, exc.neg, tri failed: ZKFEModelExc: The execution is killed due to "
                "violation of the step divergence criteria."}));
  // A run without failures says nothing more.
  engine.errors.clear();
  engine.status.clear();
  doc.erase_all_results();
  panel.run_analyses();
  EXPECT_TRUE(engine.status.empty());
}

// The analyses whose curve ended at a step without equilibrium are named after the run,
// with that step, behind the failed ones.
TEST_F(CalculatePanel, AnalysesThatDidNotConvergeAreNamedOnTheStatusBar) {
  switch_on_four();
  engine.unconverged = {{4, 5}, {10, 3}};
  panel.run_analyses();
  ASSERT_FALSE(engine.status.empty());
  EXPECT_EQ(engine.status.back(), "Did not converge: (4) X+, exc.neg, tri at step 5; (10) Y+, exc. pos, tri at step 3.");
  engine.errors[12] = "Unhandled exception";
  engine.status.clear();
  doc.erase_all_results();
  panel.run_analyses();
  ASSERT_FALSE(engine.status.empty());
  EXPECT_EQ(engine.status.back(),
            "1 of 4 analyses failed. (12) Y+, exc.neg, tri failed: Unhandled exception Did not converge: (4) X+, "
            "exc.neg, tri at step 5; (10) Y+, exc. pos, tri at step 3.");
}

TEST_F(CalculatePanel, AFailedMeshDerivationIsNamedOnTheStatusBar) {
  doc.mesh_result = 0;
  engine.mesh_succeeds = false;
  panel.run_analyses();
  EXPECT_TRUE(engine.written.empty());
  EXPECT_EQ(engine.status, (std::vector<std::string>{"No mesh could be derived: no analysis was run."}));
}

TEST_F(CalculatePanel, AnAnalysisWhoseInputCannotBeWrittenIsNotRunAndTheRunGoesOn) {
  engine.unwritable_kind = 2;
  panel.run_analyses();
  EXPECT_EQ(engine.written, (Kinds{2, 10}));
  EXPECT_EQ(engine.collected, (Collected{{10, 4}}));
  EXPECT_EQ(panel.count_computed_analyses(), 1);
}

// An analysis left without results in the middle of a run is the one the next run takes,
// in normal mode and in stepping mode (not the ones after the count of computed ones).
TEST_F(CalculatePanel, ARunAfterASkippedAnalysisRunsExactlyThatOne) {
  for (const bool stepping : {false, true}) {
    SCOPED_TRACE(stepping ? "stepping" : "normal");
    TestDorsellDoc d;
    d.analysis_types.set_new_project_defaults();
    d.mesh_result = 1;
    FakeEngine e{d};
    Mv_Calculate_Panel p{d, e};
    d.analysis_types.flags[1] = 1;
    d.analysis_types.flags[4 * 2 + 1] = 1;
    e.unwritable_kind = 4;  // the second of 2, 4, 10, 12
    p.run_analyses();
    ASSERT_EQ(e.collected, (Collected{{2, 4}, {10, 4}, {12, 4}}));
    ASSERT_EQ(p.count_computed_analyses(), 3);
    e.unwritable_kind = -1;
    e.written.clear();
    e.collected.clear();
    if (stepping) {
      d.analyses_settings.pause_analyses = 1;
      for (int click = 0; click < 3; ++click) p.run_analyses();  // input, run, all computed
      EXPECT_EQ(e.messages.back().first, "All analyses computed");
    } else {
      p.run_analyses();
    }
    EXPECT_EQ(e.written, (Kinds{4}));
    EXPECT_EQ(e.collected, (Collected{{4, 4}}));
    EXPECT_EQ(p.count_computed_analyses(), 4);
  }
}

TEST_F(CalculatePanel, AllComputedRunsNothing) {
  panel.run_analyses();
  engine.written.clear();
  panel.run_analyses();
  EXPECT_TRUE(engine.written.empty());
  EXPECT_EQ(engine.runs, 2);
}

TEST_F(CalculatePanel, BackupOfAnUntitledProjectSavesFirstAndAnUnsavedProjectRunsNothing) {
  engine.backup = true;
  engine.save_answer = 0;
  panel.run_analyses();
  EXPECT_EQ(engine.saves, 1);
  EXPECT_EQ(engine.runs, 0);
  EXPECT_FALSE(doc.modified);
  doc.path_name = "/tmp/house.mrv";
  panel.run_analyses();
  EXPECT_EQ(engine.saves, 1);
  EXPECT_EQ(engine.runs, 2);
}

TEST_F(CalculatePanel, EraseAnalysesRemovesEveryResultWithoutAsking) {
  panel.run_analyses();
  doc.modified = false;
  ASSERT_TRUE(panel.on_command(MV_CMD_ERASE_ANALYSES));
  EXPECT_EQ(doc.analyses.GetSize(), 0);
  EXPECT_EQ(doc.analysis_results.GetSize(), 0);
  EXPECT_TRUE(doc.modified);
  ASSERT_EQ(engine.messages.size(), 1u);
  EXPECT_EQ(engine.messages[0].first, "All analyses erased");
  EXPECT_EQ(engine.messages[0].second, MV_CALC_MB_OK | MV_CALC_MB_ICONINFORMATION);
}

TEST_F(CalculatePanel, SteppingModeAlternatesBetweenWritingAndRunning) {
  doc.analyses_settings.pause_analyses = 1;
  struct Click {
    const char* message;  // shown by the click, "" for none
    Kinds written;
    int runs;
    const char* run_text;
  };
  const Click clicks[] = {
      {"Input file generated", {2}, 0, "Continue"},
      {"", {2}, 1, "Continue"},
      {"Input file generated", {2, 10}, 1, "Continue"},
      {"", {2, 10}, 2, "Continue"},
      {"All analyses computed", {2, 10}, 2, "Run analyses"},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.message);
    engine.messages.clear();
    panel.on_command(MV_CMD_RUN_ANALYSES);
    if (*c.message != '\0') {
      ASSERT_EQ(engine.messages.size(), 1u);
      EXPECT_EQ(engine.messages[0].first, c.message);
    } else {
      EXPECT_TRUE(engine.messages.empty());
    }
    EXPECT_EQ(engine.written, c.written);
    EXPECT_EQ(engine.runs, c.runs);
    EXPECT_EQ(panel.text_of(panel.get_controls().run), c.run_text);
  }
  EXPECT_TRUE(panel.get_controls().erase.enabled);
  EXPECT_EQ(panel.analyses_tab.stepping_started, 0);
  EXPECT_EQ(panel.count_computed_analyses(), 2);
}

// An input that cannot be written is said so, and the click after it writes the next
// analysis's input instead of running the engine on what the input document holds.
TEST_F(CalculatePanel, SteppingOverAnInputThatCannotBeWritten) {
  doc.analyses_settings.pause_analyses = 1;
  struct Case {
    const char* name;
    int unwritable_kind;
    struct Click {
      const char* message;
      Kinds written;
      Collected collected;
    };
    std::vector<Click> clicks;
  };
  const char* failed_first = "The engine input of (2) X+, exc. pos, tri could not be written: "
                             "the analysis is not run.";
  const Case cases[] = {
      {"the first of two",
       2,
       {{failed_first, {2}, {}},
        {"Input file generated", {2, 10}, {}},
        {"", {2, 10}, {{10, 4}}},
        {"All analyses computed", {2, 10}, {{10, 4}}}}},
      {"the last of two",
       10,
       {{"Input file generated", {2}, {}},
        {"", {2}, {{2, 4}}},
        {"The engine input of (10) Y+, exc. pos, tri could not be written: the analysis is not run.",
         {2, 10},
         {{2, 4}}},
        {"All analyses computed", {2, 10}, {{2, 4}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDorsellDoc d;
    d.analysis_types.set_new_project_defaults();
    d.mesh_result = 1;
    d.analyses_settings.pause_analyses = 1;
    FakeEngine e{d};
    Mv_Calculate_Panel p{d, e};
    e.unwritable_kind = c.unwritable_kind;
    for (const Case::Click& click : c.clicks) {
      SCOPED_TRACE(click.message);
      e.messages.clear();
      p.on_command(MV_CMD_RUN_ANALYSES);
      if (*click.message != '\0') {
        ASSERT_EQ(e.messages.size(), 1u);
        EXPECT_EQ(e.messages[0].first, click.message);
      } else {
        EXPECT_TRUE(e.messages.empty());
      }
      EXPECT_EQ(e.written, click.written);
      EXPECT_EQ(e.collected, click.collected);
      EXPECT_EQ(e.runs, static_cast<int>(click.collected.size()));
    }
    EXPECT_EQ(p.count_computed_analyses(), 1);
  }
}

// The analysis that runs is made the views' current one, so they recompute their colour
// scale for it; without a building view the document still takes it as current.
TEST_F(CalculatePanel, TheRunningAnalysisIsSelectedForTheViews) {
  struct ViewDoc : TestDorsellDoc {
    bool view = false;
    std::vector<int> recoloured;  // the current kind at each colour-scale update
    bool has_building_view() const override { return view; }
    void update_view_color_scale() override { recoloured.push_back(current_analysis_kind); }
  };
  struct Case {
    const char* name;
    bool view;
    std::vector<int> kinds_seen_by_the_engine;
    std::vector<int> recoloured;
  };
  const Case cases[] = {
      {"with a building view", true, {2, 10}, {2, 10}},
      {"without one", false, {2, 10}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewDoc d;
    d.view = c.view;
    d.analysis_types.set_new_project_defaults();
    d.mesh_result = 1;
    FakeEngine e{d};
    Mv_Calculate_Panel p{d, e};
    std::vector<int> seen;
    e.at_report = [&](int, int step) {
      if (step == 1) seen.push_back(d.current_analysis_kind);
    };
    p.run_analyses();
    EXPECT_EQ(seen, c.kinds_seen_by_the_engine);
    EXPECT_EQ(d.recoloured, c.recoloured);
    EXPECT_EQ(d.current_analysis_kind, 10);
  }
}

TEST_F(CalculatePanel, SteppingKeepsEraseDisabledUntilTheSequenceEnds) {
  doc.analyses_settings.pause_analyses = 1;
  panel.run_analyses();
  EXPECT_FALSE(panel.get_controls().erase.enabled);
  panel.run_analyses();
  EXPECT_FALSE(panel.get_controls().erase.enabled);
  EXPECT_TRUE(panel.get_controls().run.enabled);
  EXPECT_FALSE(panel.get_controls().progress_visible);
}

TEST_F(CalculatePanel, SteppingStopAllRemovesTheRest) {
  doc.analyses_settings.pause_analyses = 1;
  engine.at_report = [&](int, int step) {
    if (step == 3) panel.on_command(MV_CMD_STOP_ALL_ANALYSES);
  };
  panel.run_analyses();  // writes +X
  panel.run_analyses();  // runs it, stopped after 3 steps
  EXPECT_EQ(engine.collected, (Collected{{2, 3}}));
  EXPECT_EQ(listed_kinds(), (Kinds{2}));
  engine.messages.clear();
  panel.run_analyses();
  ASSERT_EQ(engine.messages.size(), 1u);
  EXPECT_EQ(engine.messages[0].first, "All analyses computed");
}

TEST_F(CalculatePanel, SteppingWithEverythingComputedReportsAtTheFirstClick) {
  panel.run_analyses();
  doc.analyses_settings.pause_analyses = 1;
  engine.messages.clear();
  panel.run_analyses();
  ASSERT_EQ(engine.messages.size(), 1u);
  EXPECT_EQ(engine.messages[0].first, "All analyses computed");
  EXPECT_EQ(panel.text_of(panel.get_controls().run), "Run analyses");
}

TEST_F(CalculatePanel, UncheckingPauseAnalysesInTheMiddleRunsTheRestNormally) {
  doc.analyses_settings.pause_analyses = 1;
  panel.run_analyses();  // writes +X
  doc.analyses_settings.pause_analyses = 0;
  panel.run_analyses();
  EXPECT_EQ(engine.runs, 2);
  // The button keeps "Continue" until the texts are updated.
  EXPECT_EQ(panel.text_of(panel.get_controls().run), "Continue");
  panel.update_texts();
  EXPECT_EQ(panel.text_of(panel.get_controls().run), "Run analyses");
}

// Workers that end in a scripted order: the first one started that is in `slow` ends last.
class WorkerEngine : public FakeEngine {
 public:
  using FakeEngine::FakeEngine;
  int analysis_workers() const override { return 2; }
  bool start_analysis_worker(Mv_Analysis_Information& analysis, bool after_another) override {
    if (analysis.kind == unstartable_kind) return false;
    started.push_back({analysis.kind, after_another});
    running.push_back(analysis.kind);
    most_running = std::max(most_running, static_cast<int>(running.size()));
    return true;
  }
  bool finish_analysis_worker(Mv_Analysis_Information& analysis) override {
    std::erase(running, analysis.kind);
    steps_done = steps_per_analysis;
    collect_analysis_results(analysis);
    return true;
  }
  int running_analysis_workers() const override { return static_cast<int>(running.size()); }
  bool analysis_worker_running(const Mv_Analysis_Information& analysis) const override {
    return std::find(running.begin(), running.end(), analysis.kind) != running.end();
  }
  void wait_for_any_analysis_worker(const std::function<void()>& waiting) override {
    if (waiting) waiting();
    if (at_wait) at_wait();
    for (int kind : running)
      if (kind != slow) {
        std::erase(running, kind);
        ended.push_back(kind);
        return;
      }
    if (!running.empty()) {
      ended.push_back(running.front());
      running.erase(running.begin());
    }
  }
  std::vector<Mv_WorkerProgress> analysis_worker_progress() const override {
    std::vector<Mv_WorkerProgress> progress;
    for (int kind : running) progress.push_back({kind, 10 * kind, 1});
    return progress;
  }
  void stop_calculation(int reason) override {
    FakeEngine::stop_calculation(reason);
    stopped = running;
  }
  void share_spare_processors() override { starts_at_share.push_back(static_cast<int>(started.size())); }
  std::vector<int> starts_at_share;  // how many workers had started at each share
  std::vector<int> stopped;  // the workers running when the stop came
  std::vector<std::pair<int, bool>> started;  // kind, after another
  std::vector<int> running, ended;
  int most_running = 0;
  int slow = -1, unstartable_kind = -1;
  std::function<void()> at_wait;
};

// A project with a mesh and the kinds 2, 4, 10, 12 and 17 switched on.
struct WorkerDoc : TestDorsellDoc {
  WorkerDoc() {
    analysis_types.set_new_project_defaults();
    mesh_result = 1;
    for (int flag : {1, 4 * 2 + 1, 16}) analysis_types.flags[flag] = 1;
  }
};

TEST(CalculatePanelWorkers, AnalysesRunSideBySideAndTheirResultsAreTakenInTheListOrder) {
  WorkerDoc doc;
  WorkerEngine engine(doc);
  engine.slow = 2;             // the first analysis takes longest
  engine.unwritable_kind = 4;  // not run: no input
  engine.unstartable_kind = 12;  // no worker: run in the program
  Mv_Calculate_Panel panel(doc, engine);
  panel.run_analyses();
  // The inputs in the list's order (12 again for its run in the program); while the slow
  // first one runs, the ones after it take the second worker in turn.
  EXPECT_EQ(engine.written, (Kinds{2, 4, 10, 12, 17, 12}));
  EXPECT_EQ(engine.started, (std::vector<std::pair<int, bool>>{{2, false}, {10, true}, {17, true}}));
  // The program waits for the slow one while the others end, and takes its results first.
  EXPECT_EQ(engine.ended, (Kinds{10, 17, 2}));
  EXPECT_EQ(engine.most_running, 2);
  EXPECT_EQ(engine.runs, 1);  // 12, in the program
  EXPECT_EQ(engine.collected, (Collected{{2, 4}, {10, 4}, {12, 4}, {17, 4}}));
  EXPECT_EQ(panel.count_computed_analyses(), 4);
  EXPECT_EQ(doc.current_analysis_kind, 17);
  EXPECT_TRUE(engine.running.empty());
  // The spare processors are shared only once every analysis has started.
  EXPECT_FALSE(engine.starts_at_share.empty());
  for (int starts : engine.starts_at_share) EXPECT_EQ(starts, 3);
}

// The threads the running workers hold once none is left to start, in the order of their
// starts: the processors are shared in whole shares, those still free go one at a time to
// a worker holding the fewest threads, of those to the one with the fewest iterations done
// (the earlier started on a tie), and no worker loses threads it holds.
TEST(CalculatePanelWorkers, SpareProcessorsGoInWholeSharesAndTheRestToThoseHoldingFewestThreads) {
  struct Case {
    int processors;
    std::vector<int> held, done, given;
  };
  const Case cases[] = {
      {8, {1, 1, 1, 1, 1, 1, 1, 1}, {50, 40, 30, 20, 10, 20, 30, 40}, {1, 1, 1, 1, 1, 1, 1, 1}},
      {8, {1, 1, 1, 1, 1, 1, 1}, {50, 50, 50, 10, 50, 50, 50}, {1, 1, 1, 2, 1, 1, 1}},
      {8, {1, 1, 1, 1, 1, 1, 1}, {50, 50, 50, 50, 50, 50, 50}, {2, 1, 1, 1, 1, 1, 1}},
      // the one started last has done the fewest
      {15, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {645, 388, 605, 476, 534, 432, 508, 461, 591, 614, 502, 562, 496, 23},
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
      {15, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {645, 388, 605, 476, 534, 432, 508, 461, 614, 502, 562, 23},
       {1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2}},
      // only the processors still free are given: what a worker holds is not handed out again
      {8, {2, 1, 1, 1, 1}, {10, 90, 30, 20, 90}, {2, 1, 2, 2, 1}},
      {8, {2, 1, 1, 1, 1}, {90, 90, 30, 20, 90}, {2, 1, 2, 2, 1}},
      {8, {2, 2, 2}, {90, 10, 50}, {2, 3, 3}},
      // one started late holds more threads already: the long analyses begun with the run
      // take the processors freed next, however far it is behind
      {15, {1, 1, 1, 1, 1, 1, 1, 1, 6}, {900, 782, 892, 786, 796, 1053, 888, 807, 161},
       {1, 2, 1, 1, 1, 1, 1, 1, 6}},
      {15, {1, 2, 1, 1, 1, 1, 1, 1}, {1375, 1116, 1307, 1125, 1155, 1447, 1221, 1167}, {2, 2, 2, 2, 2, 1, 2, 2}},
      {8, {1, 4}, {90, 10}, {4, 4}},
      {8, {6, 1}, {10, 10}, {6, 4}},
      {8, {3}, {0}, {8}},
      {4, {0, 0, 0}, {30, 20, 10}, {1, 1, 2}},
      {2, {1, 1, 1}, {30, 20, 10}, {1, 1, 1}},
      {8, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<int> given = mv_spare_processor_grants(c.processors, c.held, c.done);
    EXPECT_EQ(given, c.given) << c.processors << " processors, " << c.held.size() << " running";
  }
}

// While the program waits for its workers, their progress reaches the panel's controls in
// the order they started, the stop buttons are there, and Stop all ends every running
// worker and starts no more; the results of the stopped ones are taken.
TEST(CalculatePanelWorkers, StopAllWhileWaitingEndsEveryRunningWorkerAndStartsNoMore) {
  WorkerDoc doc;
  WorkerEngine engine(doc);
  engine.slow = 2;
  Mv_Calculate_Panel panel(doc, engine);
  ProgressLog log;
  panel.set_view(&log);
  bool clicked = false;
  engine.at_wait = [&] {
    if (clicked) return;
    clicked = true;
    EXPECT_TRUE(panel.get_controls().stop_all.enabled);
    EXPECT_TRUE(panel.on_command(MV_CMD_STOP_ALL_ANALYSES));
  };
  panel.run_analyses();
  EXPECT_EQ(engine.started, (std::vector<std::pair<int, bool>>{{2, false}, {4, true}}));
  EXPECT_EQ(engine.stop_reasons, (std::vector<int>{1}));
  EXPECT_EQ(engine.stopped, (Kinds{2, 4}));
  EXPECT_EQ(engine.collected, (Collected{{2, 4}, {4, 4}}));
  EXPECT_EQ(panel.count_computed_analyses(), 2);
  bool both_shown = false;
  for (const Mv_Calculate_Controls& c : log.states)
    both_shown = both_shown || c.workers == std::vector<Mv_WorkerProgress>{{2, 20, 1}, {4, 40, 1}};
  EXPECT_TRUE(both_shown) << "the running workers' progress was not shown";
  EXPECT_TRUE(log.states.back().workers.empty());
  EXPECT_TRUE(engine.running.empty());
  EXPECT_TRUE(engine.starts_at_share.empty()) << "stopped analyses take no more processors";
}

}  // namespace

namespace mv_test {
namespace {

class PanelPages : public BatchPages {
 public:
  PanelPages() {
    doc.analysis_types.set_new_project_defaults();
    doc.mesh_result = 1;
    engine.batch = true;
    panel.run_analyses();  // an earlier run
    doc.analysis_types.flags[16] = 1;
    doc.modified = false;
    engine.generations = 0;
    engine.messages.clear();
  }
  Mv_CommandTarget* page(int tree_id) override {
    if (tree_id == 30017) return &mesh_page;
    if (tree_id == 30020) return &calculate_page;
    return nullptr;
  }
  int computed_analyses() const override { return panel.count_computed_analyses(); }
  int listed_analyses() const override { return doc.analyses.GetSize(); }
  int mesh_derivations() const override { return engine.generations; }
  int messages_shown() const override { return static_cast<int>(engine.messages.size()); }
  bool modified() const override { return doc.modified; }

  TestDorsellDoc doc;
  FakeEngine engine{doc};
  Mv_Calculate_Panel panel{doc, engine};
  Mv_Mesh_Page mesh_page{doc, engine};
  Mv_Calculate_Page calculate_page{panel};
};

}  // namespace

std::unique_ptr<BatchPages> make_batch_pages() { return std::make_unique<PanelPages>(); }

}  // namespace mv_test
