// Base slots that read an element's records and the thread's group heap.
// They wait for the element, element-group and element-state classes of the model core;
// until those are in, a call reports assertion 303 instead of computing on guesses.
#include "ZKFEModel/ZKElementType.h"
#include "ZKUtils/ZKException.h"

namespace {
[[noreturn]] void not_available(int line) {
  throw zk_make_exception<ZKException>(line, "Sources/ZKElementType/ZKElementType_element_ops", __TIMESTAMP__,
                                       "ZKUtils_MFC", 303, "0");
}
}  // namespace

void ZKElementType::calculate_element_smooth_nearest_ip(int, int, ZKDataAttr*, ZKDataAttr*) { not_available(__LINE__); }
void ZKElementType::calculate_box_3D_element_smooth_nodes_nearest_ip(int, int, ZKDataAttr*, AO_RM<RCV, RCV&>&,
                                                                     AO_RM<RCV, RCV&>&) {
  not_available(__LINE__);
}
double ZKElementType::integ_point_size_basic(ZKElement*, int, const RCV&, double) { not_available(__LINE__); }
double ZKElementType::integ_point_size(ZKElement*, int, const RCV&, double) { not_available(__LINE__); }
double ZKElementType::integ_point_max_size(ZKElement*, int, double) { not_available(__LINE__); }
void ZKElementType::create_element_state(const ZKElementGroup*, ZKElement*, int) { not_available(__LINE__); }
int ZKElementType::get_mater_ip_prop_id(int, ZKElementGroup*, ZKElement*, int&) { not_available(__LINE__); }
void ZKElementType::find_limits(ZKElement*, void*, void*) { not_available(__LINE__); }
