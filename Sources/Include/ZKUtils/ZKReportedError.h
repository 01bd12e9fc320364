// The first engine exception reported since a host last cleared the record. A run that
// fails ends with an exception that often only follows from an earlier one (the element
// loop's count, the command that ends the run after a refused archive): the host names
// the first one as the reason.
#pragma once

#include "ClassLib/ClassLib.h"

struct ZKReportedError {
  int number = 0;      // the message number; 0 for a report of a plain text
  CString module;      // the module whose message it is; empty for a plain text
  CString text;        // the reported text, without the thread prefix
};

void zk_clear_reported_error();
// False when nothing was reported since the record was cleared.
bool zk_first_reported_error(ZKReportedError& first);
