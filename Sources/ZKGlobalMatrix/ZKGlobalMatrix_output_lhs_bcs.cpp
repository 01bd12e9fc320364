// The table of the current constraint records, written through a temporary request.
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKGlobalMatrix/ZKConstraintElimination.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKUtils/ZKStream.h"

void output_lhs_bcs() {
  ZKOutputRequest request(3, 0, 1);
  // The item lives at "OUTPUT_DATA"; a request at the default location would not find it.
  const int at = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "OUTPUT_DATA", 0);
  if (at >= 1) request.location_type = at;
  request.add_request("CURRENT_LHS_BC");
  request.write_output_data("", 0);
  zkout.flush();
}
