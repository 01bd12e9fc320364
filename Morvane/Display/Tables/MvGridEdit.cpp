/*
 * Asks the document first and only then rounds and writes, so a refusal leaves the field alone.
 */
#include "Tables/MvGridEdit.h"

#include "Project/MvDorsellDoc.h"

int mv_grid_store_edit(CDorsellDoc& document, int results_only, const CUGCell& cell, int decimals, double& field) {
  if (!document.confirm_input_change(results_only)) return UG_ERROR;
  field = mv_round_to_decimals(mv_grid_cell_value(cell), decimals);
  return UG_SUCCESS;
}
