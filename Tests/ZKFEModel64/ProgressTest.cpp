// Progress reports: the level stack, the rate of location reports, the window messages
// and the stop request they carry.
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "ModelTestFixture.h"
#include "ZKFEModel/ZKFEMProgressReport.h"
#include "ZKFEModel/ZKFEModelExc.h"

namespace {

// What the model's progress-report object received.
class Recorder : public ZKFEMProgressReport {
 public:
  // Static, so the count can still be read after the objects are gone. It runs on across tests; a
  // test that compares it has to reset it first.
  static inline int destroyed = 0;
  std::vector<std::string> tasks;  // texts
  // Filled in step with tasks: the same index belongs to the same report.
  std::vector<int> task_values;
  int locations = 0;
  void report_task(unsigned, CString& text, int, int value, unsigned) override {
    tasks.push_back(text.GetString());
    task_values.push_back(value);
  }
  void report_location(unsigned, AB_UM<int, int>&) override { ++locations; }
  void report_message(int, const char*, int, const char*, const char* const*, int) override {}
  ~Recorder() override { ++destroyed; }
};

// The window messages sent to the application, with the records' contents.
struct Window {
  // All members are static because the sender is a plain function without an object. Their content
  // outlives a test, so the fixture clears it in SetUp.
  static inline std::vector<unsigned> messages;
  static inline std::vector<ZKReportTaskRecord> tasks;
  static inline std::vector<std::string> task_texts;
  static inline std::vector<ZKReportLocationRecord> locations;
  static inline std::function<void()> on_message;  // what the GUI does while handling
  // Stores first and calls the hook last, so a message is already on record when the hook reacts
  // to it. The application pointer is ignored, and any message other than the task message is read
  // as a location record.
  static void send(CWinApp*, unsigned message, void* record) {
    messages.push_back(message);
    if (message == ZK_WM_REPORT_TASK) {
      tasks.push_back(*static_cast<ZKReportTaskRecord*>(record));
      // The copied record still points to the sender's text, which may be a temporary such as
      // CString("Step"), so the characters are copied while the message is being handled.
      task_texts.push_back(tasks.back().text->GetString());
    } else {
      locations.push_back(*static_cast<ZKReportLocationRecord*>(record));
    }
    if (on_message) on_message();
  }
};

// Gives each test a fresh model with a Recorder and routes the window messages to Window. No
// application is set here: tests that expect window messages call set_win_app themselves.
class ProgressTest : public FEModelTest {
 protected:
  std::unique_ptr<ZKFEModel> model;
  // Not owned: the model destroys the recorder, also when another one replaces it, and this
  // pointer is then no longer valid.
  Recorder* recorder = nullptr;
  int app_stand_in = 0;
  ZKProgressMessageSender saved_sender = nullptr;
  AB_UM<int, int> where;

  void SetUp() override {
    model = model_with_switches({});
    recorder = new Recorder;
    model->set_progress_report(recorder);
    // The sender is shared by the whole process, so the previous one is kept for TearDown.
    saved_sender = zk_progress_message_sender();
    zk_progress_message_sender() = &Window::send;
    Window::messages.clear();
    Window::tasks.clear();
    Window::task_texts.clear();
    Window::locations.clear();
    Window::on_message = nullptr;
    where.SetSize(1, -1);
  }
  void TearDown() override {
    zk_progress_message_sender() = saved_sender;
    // A hook may capture local variables of the test by reference. These are gone by now, so it
    // must not be called while the model is being destroyed.
    Window::on_message = nullptr;
    model.reset();
    FEModelTest::TearDown();
  }
  // Supplies a non-null address that can only be compared or passed on. There is no real
  // application object behind it, so it must not be dereferenced.
  CWinApp* app() { return reinterpret_cast<CWinApp*>(&app_stand_in); }

  // 1-based numbers of the location reports (of n) that reached the report object.
  std::vector<int> sent_of(int n) {
    std::vector<int> sent;
    for (int k = 1; k <= n; ++k) {
      // Comparing the counter before and after the call shows for each single call whether it got
      // through the rate limit.
      const int before = recorder->locations;
      model->report_location(3, where);
      if (recorder->locations > before) sent.push_back(k);
    }
    return sent;
  }
};

// Interval = value * REPORT_LOCATION_STEP / 100 (integer): the first location after a
// task report is sent, then one in every interval calls.
TEST_F(ProgressTest, LocationReportsAreRateLimited) {
  struct Case {
    const char* name;
    int step, value, calls;
    std::vector<int> sent;
  } cases[] = {
      {"step 10, value 50: interval 5", 10, 50, 12, {1, 6, 11}},
      {"value 0: every call", 10, 0, 4, {1, 2, 3, 4}},
      {"step 0: every call", 0, 500, 3, {1, 2, 3}},
      {"interval 1: every call", 10, 10, 3, {1, 2, 3}},
      {"interval 2", 10, 29, 5, {1, 3, 5}},
      {"step 100, value 3", 100, 3, 7, {1, 4, 7}},
  };
  for (const Case& c : cases) {
    // Set before the task report, because that report computes the interval from it. With step 10
    // a value of 29 gives 290 / 100 = 2, so calls 1, 3 and 5 are sent; intervals 0 and 1 both let
    // every call through.
    model->report_location_step = c.step;
    model->report_task(5, CString("Equation solution"), 0, c.value, 1);
    EXPECT_EQ(sent_of(c.calls), c.sent) << c.name;
    // Phase 0 closes the level that phase 1 opened, so the next case starts again from an empty
    // stack.
    model->report_task(5, CString("Equation solution"), 0, 0, 0);
  }
}

TEST_F(ProgressTest, LevelStackGivesTheEnclosingValue) {
  model->set_win_app(app());
  // The interval follows from a step of 10: 500 * 10 / 100 = 50, and for the nested level 40 * 10
  // / 100 = 4.
  model->report_task(7, CString("Step"), 0, 500, 1);
  EXPECT_EQ(model->location_report_interval, 50);
  model->report_task(8, CString("Iteration"), 0, 40, 1);
  EXPECT_EQ(model->location_report_interval, 4);
  model->report_task(8, CString("Iteration"), 0, 2, 2);  // an update leaves the stack
  EXPECT_EQ(model->progress_levels.GetSize(), 2);
  // The interval does follow an update, although the stack does not: 2 * 10 / 100 is 0 in
  // integers, so every location would be sent.
  EXPECT_EQ(model->location_report_interval, 0);
  model->report_task(8, CString("Iteration"), 0, 40, 0);
  EXPECT_EQ(model->location_report_interval, 50);  // the enclosing 500 again
  EXPECT_EQ(model->progress_levels.GetSize(), 1);
  model->report_task(7, CString("Step"), 0, 500, 0);
  model->report_task(7, CString("Step"), 0, 77, 0);  // empty stack: value 0
  EXPECT_EQ(model->progress_levels.GetSize(), 0);
  // The report object gets the caller's values, the window the values after the stack.
  EXPECT_EQ(recorder->task_values, (std::vector<int>{500, 40, 2, 40, 500, 77}));
  ASSERT_EQ(Window::tasks.size(), 6u);
  // The first three reports pass their own value on. Closing level 8 gives the enclosing 500
  // instead of 40, closing level 7 leaves nothing and gives 0, and so does the extra close, whose
  // 77 is dropped.
  const int window_values[] = {500, 40, 2, 500, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Window::tasks[k].value, window_values[k]) << k;
  EXPECT_EQ(Window::tasks[3].level, 8u);
  EXPECT_EQ(Window::tasks[3].phase, 0u);
  EXPECT_EQ(Window::task_texts[1], "Iteration");
  EXPECT_EQ(ZK_WM_REPORT_TASK, 1280u);
  EXPECT_EQ(ZK_WM_REPORT_LOCATION, 1281u);
}

TEST_F(ProgressTest, DisabledReports) {
  model->set_win_app(app());
  model->report_task_disabled = 1;
  model->report_task(1, CString("Input data"), 0, 500, 1);
  model->report_task(0, CString("Analysis completed"), 0, 0, 0);
  model->report_task(0, CString("Analysis completed - exit"), 0, 0, 0);
  EXPECT_TRUE(recorder->tasks.empty());
  // Of the three reports just the one with the exit text reaches the window, and not even that one
  // reaches the report object.
  EXPECT_EQ(Window::task_texts, (std::vector<std::string>{"Analysis completed - exit"}));

  model->report_location_disabled = 1;
  model->report_location(1, where);
  model->report_location(1, where);
  EXPECT_EQ(recorder->locations, 0);
  EXPECT_TRUE(Window::locations.empty());
  model->report_location_disabled = 0;
  where(1) = 42;
  model->report_location(1, where);
  ASSERT_EQ(Window::locations.size(), 1u);
  EXPECT_EQ(Window::locations[0].level, 1u);
  // The record carries the address of the caller's array, not a copy, so its content is valid only
  // as long as that array.
  EXPECT_EQ(Window::locations[0].location, &where);
}

TEST_F(ProgressTest, WithoutApplicationNoMessageAndNoStop) {
  model->current_step_id = 2;
  // The request stays pending to the end of this test: without an application the reports neither
  // act on it nor clear it, while the report object still gets its location.
  model->calc_control.set_termination(ZK_TERMINATE_AT_PROGRESS_REPORT, nullptr);
  EXPECT_EQ(raised([&] {
              model->report_task(7, CString("Step"), 0, 10, 1);
              model->report_location(7, where);
            }).number,
            -1);
  EXPECT_TRUE(Window::messages.empty());
  EXPECT_EQ(recorder->locations, 1);
  EXPECT_EQ(model->calc_control.get_termination_method(), ZK_TERMINATE_AT_PROGRESS_REPORT);
}

// The user presses Stop while the window handles a message of iteration 3 of step 2:
// the report that carries the message ends the run.
TEST_F(ProgressTest, StopRequestDuringARunEndsItWithStepAndIteration) {
  model->set_win_app(app());
  int reports = 0;
  Window::on_message = [&] {
    // The count grows inside the message handling, so the request is already set when the report
    // that sent message 9 goes on.
    if (++reports == 9) model->calc_control.set_termination(ZK_TERMINATE_AT_PROGRESS_REPORT, nullptr);
  };
  std::string text;
  bool stop_class = false;
  int last_step = 0, last_iteration = 0;
  try {
    for (int step = 1; step <= 3; ++step) {
      model->current_step_id = step;
      model->report_task(7, CString("Step"), 0, 100, 1);
      for (int it = 1; it <= 3; ++it) {
        model->current_iteration = it;
        last_step = step, last_iteration = it;
        model->report_task(8, CString("Iteration"), 0, it, 2);
        model->report_location(8, where);
      }
      model->report_task(7, CString("Step"), 0, 100, 0);
    }
  } catch (ZKFEModelExc* e) {
    // The handler catches the base class, so the run-time class is asked for to tell a stop from
    // any other model error.
    stop_class = e->IsKindOf(RUNTIME_CLASS(ZKFEModelStopExc)) != 0;
    text = e->get_full_exception_msg().GetString();
    e->Delete();
  }
  // Messages: step 1 task, then task and location per iteration (7 in step 1), the
  // step's close (8), step 2's task (9).
  EXPECT_TRUE(stop_class);
  EXPECT_EQ(text, "ZKFEModelStopExc: The analysis was successfully terminated after step 2, iteration 3.");
  // Message 9 is sent by the opening report of step 2, before the inner loop runs again. The
  // loop's own records therefore still say step 1, iteration 3, while the text combines the new
  // step 2 with the iteration 3 left in the model.
  EXPECT_EQ(last_step, 1);
  EXPECT_EQ(last_iteration, 3);
  // The request is used up by the stop, so a later run of the same model would not end at its
  // first report.
  EXPECT_EQ(model->calc_control.get_termination_method(), ZK_TERMINATE_NONE);
}

TEST_F(ProgressTest, StopExceptionFromALocationReport) {
  model->set_win_app(app());
  model->current_step_id = 12;
  model->current_iteration = 1;
  model->calc_control.set_termination(ZK_TERMINATE_AT_PROGRESS_REPORT, nullptr);
  const RaisedError r = raised([&] { model->report_location(8, where); });
  EXPECT_EQ(r.number, 303);
  EXPECT_EQ(r.module, "ZKFEModel");
  EXPECT_EQ(r.text, "ZKFEModelStopExc: The analysis was successfully terminated after step 12, iteration 1.");
  EXPECT_EQ(Window::locations.size(), 1u);  // sent before the stop
  // Other methods belong to the solution loops.
  model->calc_control.set_termination(ZK_TERMINATE_AFTER_STEP, nullptr);
  EXPECT_EQ(raised([&] { model->report_location(8, where); }).number, -1);
  EXPECT_EQ(model->calc_control.get_termination_method(), ZK_TERMINATE_AFTER_STEP);
}

// A confirmation that refuses.
class Refuse : public ZKStopConfirmation {
 public:
  // Static, so the test can read it without holding on to the object, which it hands to the model.
  static inline int asked = 0;
  // The return value 0 means that the stop is refused.
  uint32_t confirm_stop() override {
    ++asked;
    return 0;
  }
};

TEST_F(ProgressTest, RefusedStopIsCleared) {
  model->set_win_app(app());
  Refuse::asked = 0;
  model->calc_control.set_termination(ZK_TERMINATE_AT_PROGRESS_REPORT, new Refuse);
  EXPECT_EQ(raised([&] { model->report_task(7, CString("Step"), 0, 1, 1); }).number, -1);
  EXPECT_EQ(raised([&] { model->report_location(7, where); }).number, -1);
  // Two reports were made but the question came once: the refusal at the first one cleared the
  // request, so the second found none.
  EXPECT_EQ(Refuse::asked, 1);
  EXPECT_EQ(model->calc_control.get_termination_method(), ZK_TERMINATE_NONE);
}

TEST_F(ProgressTest, ReportObjectOwnership) {
  // Recorders destroyed in earlier tests are counted too, so the count starts afresh here.
  Recorder::destroyed = 0;
  model->set_progress_report(new Recorder);  // the first one is destroyed
  EXPECT_EQ(Recorder::destroyed, 1);
  ZKFEMProgressReport* held = model->progress_report;
  ZKFEModel other;
  other.set_progress_report(new Recorder);
  // The receiver destroys its own object, takes over the held one and leaves null in the giver.
  // Each object thus has one owner at a time, and the later clearing destroys the held one exactly
  // once.
  model->hand_over_progress_report(&other);
  EXPECT_EQ(Recorder::destroyed, 2);  // the other's own one
  EXPECT_EQ(other.progress_report, held);
  EXPECT_EQ(model->progress_report, nullptr);
  other.clear_progress_report();
  EXPECT_EQ(Recorder::destroyed, 3);
  EXPECT_EQ(other.progress_report, nullptr);
  // The report object is gone by now, and report_message still answers 1.
  EXPECT_EQ(model->report_message(0, "ZKFEModel", 701, "x", nullptr, 0), 1);
  // Makes the fixture's model the current one before the second model goes out of scope and
  // TearDown runs.
  FE_Model_Ptr.set(model.get());
}

}  // namespace
