// Stop requests of a running analysis and their confirmation.
#include "ZKUtils/ZKCalcControl.h"

#include "MFC/ZKModuleStateData.h"

namespace {
// Stands in for a null text in either position of the confirmation below.
const char kDefaultQuestion[] = "Do you really want to interrupt the analysis?";
}

ZKStopConfirmation::ZKStopConfirmation(const char* first_text, const char* second_text) {
  // The array is filled from index 1: the first text belongs to the first question, the second to
  // the later ones.
  texts.SetSize(2, -1);
  texts(1) = first_text != nullptr ? first_text : kDefaultQuestion;
  texts(2) = second_text != nullptr ? second_text : kDefaultQuestion;
}

// Asks texts(1) on the first call and texts(2) from the second call on, since the growing count is
// capped at the number of texts. Only Yes gives 1, and No is the preselected button.
uint32_t ZKStopConfirmation::confirm_stop() {
  ++question_count;
  const int n = texts.GetSize();
  if (n < 1) return 0;
  const int which = question_count < n ? question_count : n;
  return MyAfxMessageBox(texts(which), MB_YESNO | MB_DEFBUTTON2, 0) == IDYES ? 1 : 0;
}

// Takes ownership: the object passed in is deleted here when another one, or null, replaces it.
void ZKCalcControl::set_termination(uint32_t method, ZKStopConfirmation* new_confirmation) {
  termination_method = method;
  // Handing over the confirmation already held must not delete it.
  if (new_confirmation != confirmation) {
    delete confirmation;
    confirmation = new_confirmation;
  }
}

// With no confirmation set, the stop is granted without a question.
int32_t ZKCalcControl::call_termination_method() {
  if (confirmation == nullptr) return 1;
  return confirmation->confirm_stop() == 1 ? 1 : 0;
}

// Only the method number is archived; loading leaves the confirmation in place as it is.
void ZKCalcControl::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<uint32_t>(termination_method);
  } else {
    uint32_t method = 0;
    ar >> method;
    termination_method = method;
  }
}
