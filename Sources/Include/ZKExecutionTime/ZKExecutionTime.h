// ZKExecutionTime: processor time of every load step and of the whole job, and the job
// log lines. With the process switch "/ignore_time" all times are 0 and the log lines
// show "---" for the time.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKUtils/ZKObject.h"

class ZKExecutionTime : public ZKObject {
  ZK_DECLARE_OBJECT(ZKExecutionTime, ZKObject)

 public:
  AB_UM<double, double> step_times;  // seconds, 1-based by step id
  int32_t current_step = 0;
  double step_start_time = 0.0;
  double job_time = 0.0;  // not archived

  // Set by the first job start whose command line holds "/ignore_time"; never cleared.
  static int32_t ignore_time;

  ZKExecutionTime() = default;
  ZKExecutionTime(const ZKExecutionTime& src);
  ~ZKExecutionTime() override = default;
  ZKExecutionTime& operator=(const ZKExecutionTime& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // Job log lines 1010 and 1011 on the current output stream; none while the current
  // model's DEBUG flag is set. Return the message text ("" when not sent).
  static CString send_job_start_time_msg();
  static CString send_job_end_time_msg();

  // The local date and time, or "---" while times are ignored.
  static CString time_text();

  // ---- step timing (step id a; a <= 0 times the job) ----
  void record_step_start(int a);
  // a must be the step being timed (assertion 303 "current_step_id==step_id").
  void record_step_end(int a);
  double cpu_in_step(int a);
  double cpu_total(int a);
  // Message 1010 for step s ("Step <user id>(s)"); "" while DEBUG is set.
  static CString send_step_start_time_msg(int s);
  // Message 1012 with the step's and the total time; a is the step being timed or 0.
  CString send_elapsed_time_msg(int a);
  // The memory statistics [MB] on the current output stream, unless times are ignored.
  static void output_memory_info();
};
