// The receiver of a running analysis's progress: task, location and message reports.
// An interface only; the main program implements it.
#pragma once

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"

class ZKFEMProgressReport {
 public:
  ZKFEMProgressReport() = default;
  ZKFEMProgressReport(const ZKFEMProgressReport&) = default;
  ZKFEMProgressReport& operator=(const ZKFEMProgressReport&) { return *this; }
  virtual void report_task(unsigned level, CString& text, int flag, int value, unsigned phase) = 0;
  virtual void report_location(unsigned level, AB_UM<int, int>& location) = 0;
  virtual void report_message(int kind, const char* module, int number, const char* text, const char* const* args,
                              int count) = 0;
  virtual ~ZKFEMProgressReport() = default;
};

// The window-message records of the progress messages (sent with their address).
inline constexpr unsigned ZK_WM_REPORT_TASK = 0x0400 + 256;
inline constexpr unsigned ZK_WM_REPORT_LOCATION = 0x0400 + 257;

struct ZKReportTaskRecord {
  uint32_t level;
  const CString* text;
  int32_t flag;
  int32_t value;
  uint32_t phase;
};

struct ZKReportLocationRecord {
  uint32_t level;
  AB_UM<int, int>* location;
};

class CWinApp;
// Sends a progress message synchronously to the application's main window; null while
// the application has no main window (the GUI layer sets it).
typedef void (*ZKProgressMessageSender)(CWinApp* app, unsigned message, void* record);
ZKProgressMessageSender& zk_progress_message_sender();

class ZKFEModel;
// Whether the model's next location report goes out (the first, then one in its interval).
bool zk_location_report_due(const ZKFEModel& model);
