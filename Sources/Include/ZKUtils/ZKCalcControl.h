// Calculation control: how a running analysis is asked to stop. A user of the model
// (the main program's Stop commands) writes a termination method, optionally with a
// confirmation; the engine reads the method at its progress reports, at the end of its
// iterations and after each step, and ends the run when the control says so.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectUM_Impl.h"

// Termination methods.
enum ZKTerminationMethod : uint32_t {
  ZK_TERMINATE_NONE = 0,
  ZK_TERMINATE_AT_PROGRESS_REPORT = 1,
  ZK_TERMINATE_AFTER_ITERATION = 2,
  ZK_TERMINATE_AFTER_STEP = 3,
};

// Asks whether a stop request still holds: the first question shows the first text,
// every later one the second, in a Yes/No box with No as the default.
class ZKStopConfirmation {
 public:
  // A null text is replaced by "Do you really want to interrupt the analysis?".
  explicit ZKStopConfirmation(const char* first_text = nullptr, const char* second_text = nullptr);
  ZKStopConfirmation(const ZKStopConfirmation& src) = default;
  ZKStopConfirmation& operator=(const ZKStopConfirmation& src) = default;
  // Confirmations are owned and deleted through this base.
  virtual ~ZKStopConfirmation() = default;

  // 1 for Yes, 0 for No.
  virtual uint32_t confirm_stop();

  int32_t get_question_count() const { return question_count; }

 protected:
  AO_UM<CString, CString&> texts;  // 1-based, two texts
  int32_t question_count = 0;
};

class ZKCalcControl {
 public:
  ZKCalcControl() = default;
  // The method only: a copy holds no confirmation.
  ZKCalcControl(const ZKCalcControl& src) : termination_method(src.termination_method) {}
  // The method only: the target keeps its own confirmation.
  ZKCalcControl& operator=(const ZKCalcControl& src) {
    termination_method = src.termination_method;
    return *this;
  }
  ~ZKCalcControl() { delete confirmation; }

  // Stores the method and takes ownership of the confirmation (may be null); the one
  // held before is deleted.
  void set_termination(uint32_t method, ZKStopConfirmation* new_confirmation);
  uint32_t get_termination_method() const { return termination_method; }
  // 1 when no confirmation is held or it confirms, else 0; the method stays.
  int32_t call_termination_method();

  // The method as one 32-bit integer; the confirmation is neither stored nor changed.
  virtual void Serialize(CArchive& ar);

 private:
  uint32_t termination_method = ZK_TERMINATE_NONE;
  ZKStopConfirmation* confirmation = nullptr;
};
