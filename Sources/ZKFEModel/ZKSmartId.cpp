// Non-template parts of the model smart ids: the raise helpers,
// the emptying of a cell whose object goes away, the archive's registration by position
// and the node kind's node-parallel arrays.
#include "ZKFEModel/ZKSmartId.h"

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKUtils/ZKArchiveBytes.h"

int32_t destructing_zelto = 0;

namespace zk_smart_id_detail {

void raise_assertion(int line, const char* source, const char* expression) {
  throw zk_make_exception<ZKException>(line, source, __TIMESTAMP__, "ZKUtils_MFC", 303, expression);
}

void raise_alloc(int line, const char* source) {
  throw zk_make_exception<ZKAllocExc>(line, source, __TIMESTAMP__, "ZKUtils_MFC", 401);
}


void drop_cell(SIdM<int, int>& map, int id) {
  if (id < 1 || id > map.GetSize()) return;
  SIdC<int, int>& cell = map(id);
  cell.id_ptrs.for_each([](int* p) { *p = 0; });
  cell.id_ptrs.clear();
  map.RemoveAtC(id - 1, 1);
  map.update_smart_ids(id, -1, 1);
}

void check_archived_id(CArchive& ar, SIdM<int, int>& map, int32_t id) {
  // Cells beyond the map are filled by the rest of the archive, one byte at least each;
  // a few more are allowed for an archive that ends with the id.
  constexpr unsigned long long slack = 1024;
  const long long wide = id;
  const unsigned long long magnitude = static_cast<unsigned long long>(wide < 0 ? -wide : wide);
  const unsigned long long within = static_cast<unsigned long long>(map.GetSize()) + slack;
  if (magnitude > within && !zk_archive_holds(ar, magnitude - within))
    raise_assertion(__LINE__, "Sources/ZKIdsMap/ZKSmartId", "abs(id) <= ids_map_size + archive_bytes_left");
}

int& element_groups_being_read() {
  static int count = 0;
  return count;
}

void register_in_grown_cell(SIdM<int, int>& map, int id, int* id_ptr) {
  map.assert_sorting(0);
  map.GetAtGrowF(id).allocate_id_ptr(id_ptr, -1);
  map.assert_sorting(1);
}

void node_data_setup(int a) {
  if (a == 0) raise_assertion(__LINE__, "Sources/ZKIdsMap/ZKSmartId(ZKNode)", "0");
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model != nullptr) zk_model_access::nodes_parallel_arrays_setup(model, a);
}

}  // namespace zk_smart_id_detail
