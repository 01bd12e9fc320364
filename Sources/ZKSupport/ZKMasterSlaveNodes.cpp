// ZKMasterSlaveNodes: copying, archive, input, check and the filling of one record.
#include "ZKSupport/ZKMasterSlaveNodes.h"

#include <iterator>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKMasterSlaveHelpers.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Serialize uses the same 14 as its version while storing. A new archived field needs a higher
// number in both places and a version test of its own with a default for older archives.
ZK_IMPLEMENT_OBJECT(ZKMasterSlaveNodes, ZKSupport, 14)

ZKMasterSlaveNodes::ZKMasterSlaveNodes(unsigned skip_dofs, unsigned allow_ldofs, int reject_outside, double outside,
                                       int accept_first, int smooth_outside)
    : skip_dofs_mask(skip_dofs),
      allow_ldofs_mask(allow_ldofs),
      reject_outside_element(reject_outside),
      outside_tolerance(outside),
      accept_outside_1st_element(accept_first),
      smooth(smooth_outside) {}

ZKMasterSlaveNodes::ZKMasterSlaveNodes(const ZKMasterSlaveNodes& src) : ZKSupport(src) { copy_fields(src); }

ZKMasterSlaveNodes::~ZKMasterSlaveNodes() = default;

ZKMasterSlaveNodes& ZKMasterSlaveNodes::operator=(const ZKMasterSlaveNodes& src) {
  if (&src == this) return *this;
  ZKSupport::operator=(src);
  copy_fields(src);
  return *this;
}

// Every field but the statistics of the last list assembly; the search tree is shared.
void ZKMasterSlaveNodes::copy_fields(const ZKMasterSlaveNodes& src) {
  // The copy constructor and the assignment both rely on this list, so a new member has to be
  // added here or copies lose it.
  slave_node = src.slave_node;
  master_nodes = src.master_nodes;
  cached_master_nodes = src.cached_master_nodes;
  cached_coeffs = src.cached_coeffs;
  cached_coeffs2 = src.cached_coeffs2;
  dofs_map = src.dofs_map;
  master_list_name = src.master_list_name;
  slave_list_name = src.slave_list_name;
  distance = src.distance;
  search_radius = src.search_radius;
  shape = src.shape;
  skip_dofs_mask = src.skip_dofs_mask;
  allow_ldofs_mask = src.allow_ldofs_mask;
  reject_outside_element = src.reject_outside_element;
  outside_tolerance = src.outside_tolerance;
  accept_outside_1st_element = src.accept_outside_1st_element;
  search_master_group_id = src.search_master_group_id;
  search_master_groups_id_list = src.search_master_groups_id_list;
  smooth = src.smooth;
  suppress_report_statistics = src.suppress_report_statistics;
  // The copy points to the same search object. A list assembly makes a new one rather than
  // refilling it, so it does not disturb the other holder.
  kd_tree = src.kd_tree;
}

namespace {

using namespace zk_master_slave;

// The sources the input, check and archive errors name.
constexpr const char* kRead = "Sources/ZKSupport/read(ZKMasterSlaveNodes)";
constexpr const char* kCheck = "Sources/ZKSupport/check(ZKMasterSlaveNodes)";
constexpr const char* kArchive = "Sources/ZKSupport/ZKMasterSlaveNodes_ComDef";

// The result is the position in table, or -1 when none of its words was read. Callers compare it
// with fixed numbers, so the order of the words in the tables matters.
template <size_t N>
int keyword(const char* const (&table)[N]) {
  const int k = zkinp.read_keyword(static_cast<int>(N), table);
  return k >= 0 && k < static_cast<int>(N) ? k : -1;
}

// The positions are the case numbers of the switch in read, and optional_distance expects DISTANCE
// at 4.
constexpr const char* kModes[] = {"PAIRS", "GROUPS", "LISTS", "SELECTIONS", "DISTANCE", "LIST_MASTER_NODES",
                                  "LIST_SLAVE_NODES"};
constexpr const char* kOutside[] = {"ACCEPT_OUTSIDE_ELEMENT", "ACCEPT_OUTSIDE_1ST_ELEMENT", "REJECT_OUTSIDE_ELEMENT",
                                    "ACCEPT_OUTSIDE_ELEMENT_AND_SMOOTH"};

// An optional DISTANCE where another word of the mode set would be an error.
void optional_distance(double& distance) {
  const int k = keyword(kModes);
  if (k == 4)
    distance = number<double>(kRead);
  else if (k >= 0)
    syntax_error(kRead);
}

}  // namespace

// Storing takes every branch; loading follows the same order and uses the archive's version to
// skip fields it does not hold and give most of them defaults. An archive of version 9, for
// example, supplies the outside rule and both masks, while tolerance, smoothing and group filters
// are set here.
void ZKMasterSlaveNodes::Serialize(CArchive& ar) {
  ZKSupport::Serialize(ar);
  const bool storing = ar.IsStoring();
  const int v = storing ? 14 : ZKObject::get_archive_version_id(GetThisClass());
  if (!storing && v < 1)
    throw zk_make_exception<ZKException>(__LINE__, kArchive, __TIMESTAMP__, ZKException::zk_module, 303,
                                         "archive_version_id > 0");
  slave_node.Serialize(ar);
  if (storing || v > 2) {
    io(ar, master_list_name);
    io(ar, slave_list_name);
    io(ar, distance);
  }
  if (storing || v >= 8)
    io(ar, search_radius);
  else
    search_radius = 1e20;
  if (storing || v >= 4) {
    io(ar, shape);
  } else {
    shape = 0;
    skip_dofs_mask = 0;
  }
  if (storing || v >= 5)
    io(ar, skip_dofs_mask);
  else
    skip_dofs_mask = 0;
  if (storing || v >= 9)
    io(ar, allow_ldofs_mask);
  else
    allow_ldofs_mask = 0;
  if (storing || v >= 6) {
    io(ar, reject_outside_element);
  } else {
    reject_outside_element = 1;
    outside_tolerance = 1e20;
  }
  if (storing || v >= 10)
    io(ar, outside_tolerance);
  else
    outside_tolerance = 1e20;
  if (storing || v >= 12)
    io(ar, suppress_report_statistics);
  else
    suppress_report_statistics = 0;
  if (storing || v >= 11) {
    io(ar, smooth);
    io(ar, accept_outside_1st_element);
  } else {
    smooth = accept_outside_1st_element = 0;
  }
  if (storing || v >= 13)
    search_master_group_id.Serialize(ar);
  else
  {
    SId<int, int, ZKElementGroup> none;
    search_master_group_id = none;
  }
  if (storing || v >= 14)
    io(ar, search_master_groups_id_list);
  else
    search_master_groups_id_list.Empty();
  cached_master_nodes.Serialize(ar);
  cached_coeffs.Serialize(ar);
  // The second coefficients sit between the first ones and the master ids, so the test must match
  // on both sides or the rest of the archive is read out of step.
  if (storing || v >= 11) cached_coeffs2.Serialize(ar);
  master_nodes.Serialize(ar);
  if (storing || v >= 7) dofs_map.Serialize(ar);
}

// DISTANCE, SEARCH_RADIUS, the outside rule and the master group filters of a list tie.
void ZKMasterSlaveNodes::read_list_options() {
  // Each option is tried once in this order; a word that comes out of turn is not matched here.
  optional_distance(distance);
  constexpr const char* kRadius[] = {"SEARCH_RADIUS"};
  if (keyword(kRadius) == 0) search_radius = number<double>(kRead);
  const int k = keyword(kOutside);
  // Positions 0, 1 and 3 of kOutside accept a slave outside the element, 1 and 3 adding the
  // first-element and the smoothing flag. REJECT_OUTSIDE_ELEMENT and no word at all end in the
  // same branch.
  if (k == 0 || k == 1 || k == 3) {
    reject_outside_element = 0;
    accept_outside_1st_element = k == 1 ? 1 : 0;
    smooth = k == 3 ? 1 : 0;
    double t = 0.0;
    // The tolerance is optional. A failed extraction leaves the stream in an error state that
    // would block the next keywords, so it is cleared, except at the end of the input, and
    // outside_tolerance keeps its value.
    if ((zkinp >> t).fail()) {
      if ((zkinp.rdstate() & std::ios::eofbit) == 0) zkinp.clear();  // the word is no tolerance
    } else {
      outside_tolerance = t;
    }
  } else {
    reject_outside_element = 1;
  }
  constexpr const char* kGroup[] = {"SEARCH_MASTER_GROUP_ID"};
  if (keyword(kGroup) == 0) search_master_group_id.set_ref_id(number<int>(kRead), -1);
  constexpr const char* kGroups[] = {"SEARCH_MASTER_GROUPS_ID_LIST"};
  if (keyword(kGroups) == 0) quoted(search_master_groups_id_list, kRead);
}

// Reads one object of the item. more is both input and output: PAIRS sets it to 1 and GROUPS to 0,
// and a later call that finds no mode word uses the value left in it to decide how the node ids
// are split.
void ZKMasterSlaveNodes::read(int& more) {
  constexpr const char* kSlave[] = {"SLAVE"};
  constexpr const char* kNodal[] = {"NODAL"};
  constexpr const char* kMasterList[] = {"LIST_MASTER_NODES"};
  constexpr const char* kSlaveList[] = {"LIST_SLAVE_NODES"};
  keyword(kSlave);
  keyword(kNodal);
  bool ids = true;
  switch (keyword(kModes)) {
    case 0:
      more = 1;
      optional_distance(distance);
      break;
    case 1: {
      more = 0;
      optional_distance(distance);
      constexpr const char* kShape[] = {"SHAPE"};
      if (keyword(kShape) == 0) shape = number<unsigned>(kRead);
      break;
    }
    case 2:
    case 3: {
      // List ties take their nodes from named lists, so the id loop is skipped and slave_node is
      // not set here; a zero there is what check and assemble_lhs_bc use to recognise a list tie.
      ids = false;
      reject_outside_element = 1;
      quoted(master_list_name, kRead);
      quoted(slave_list_name, kRead);
      constexpr const char* kReport[] = {"SUPPRESS_REPORT_STATISTICS", "ALLOW_REPORT_STATISTICS"};
      const int r = keyword(kReport);
      if (r >= 0) suppress_report_statistics = r == 0 ? 1 : 0;
      read_list_options();
      break;
    }
    case 5:
      ids = false;
      reject_outside_element = 1;
      quoted(master_list_name, kRead);
      if (keyword(kSlaveList) != 0) syntax_error(kRead);
      quoted(slave_list_name, kRead);
      read_list_options();
      break;
    case 6:
      ids = false;
      reject_outside_element = 1;
      quoted(slave_list_name, kRead);
      if (keyword(kMasterList) != 0) syntax_error(kRead);
      quoted(master_list_name, kRead);
      read_list_options();
      break;
    default:
      break;  // a later object of the item, or DISTANCE consumed
  }
  if (ids) {
    // Masters until an integer fails; then the slave after REPLACES, or at once in pairs.
    constexpr const char* kReplaces[] = {"REPLACES", "REPLACE"};
    // In groups, 1 2 3 REPLACES 7 gives masters 1, 2, 3 and slave 7. In pairs, 5 9 gives master 5
    // and slave 9; the keyword is tried before more is looked at, so 5 REPLACES 9 works too.
    for (;;) {
      int id = 0;
      if ((zkinp >> id).fail()) {
        zkinp.clear();
        break;
      }
      master_nodes.SetSize(master_nodes.GetSize() + 1, -1);
      master_nodes(master_nodes.GetSize()).set_ref_id(id, -1);
      if (keyword(kReplaces) >= 0 || more != 0) {
        slave_node.set_ref_id(number<int>(kRead), -1);
        break;
      }
    }
  }
  // Tail options, each once and in this order.
  constexpr const char* kProcess[] = {"PROCESS_FLAG"};
  constexpr const char* kSkip[] = {"SKIP_DOFS_MASK"};
  constexpr const char* kAllow[] = {"ALLOW_LDOFS_MASK"};
  if (keyword(kProcess) == 0) read_processing_flag();
  if (keyword(kSkip) == 0) skip_dofs_mask = number<unsigned>(kRead);
  if (keyword(kAllow) == 0) allow_ldofs_mask = number<unsigned>(kRead);
}

namespace {

// The range test on dof comes before the shift, which is undefined for a count outside 0 to 31.
bool dof_active(ZKFEModel* model, int node, int dof) {
  return node >= 1 && node <= model->nodes.GetSize() && dof >= 1 && dof <= 32 &&
         (model->nodes(node).active_dofs & (1u << (dof - 1))) != 0u;
}

// Accepts a plain int list or a NodeIds list. For another type or null the result is 0, which
// dof_active rejects, so such masters give no entry.
int master_index(ZKObject* masters, int i) {
  if (auto* list = dynamic_cast<AB_UM<int, int>*>(masters)) return (*list)(i);
  if (auto* ids = dynamic_cast<ZKMasterSlaveNodes::NodeIds*>(masters)) return static_cast<int>((*ids)(i));
  return 0;
}

// The slave side is replaced in both modes. With reset 0 the masters, coefficients and value stay,
// so several calls can build up one record.
void start_record(ZKLhsBC& record, int support_id, int load_case_id, int slave, int slave_dof, int reset) {
  record.slave_nodes.RemoveAll();
  record.slave_dofs.RemoveAll();
  record.equation_numbers.RemoveAll();
  record.add_slave(slave, slave_dof);
  record.id = support_id;
  record.load_case = load_case_id;
  if (reset != 0) {
    record.master_nodes.RemoveAll();
    record.master_dofs.RemoveAll();
    record.master_coefficients.RemoveAll();
    record.second_coefficients.RemoveAll();
    record.value = 0.0;
  }
}

}  // namespace

void ZKMasterSlaveNodes::check(ZKFEModel* model, ZKLoadCase* case_of_support) {
  const CString text = label(model, case_of_support);
  const int n = model->nodes.GetSize();
  // The internal index is tested, while the message shows the reference id. An index of zero means
  // a list tie, which is checked through its two lists further down.
  const int s = static_cast<int>(slave_node);
  if (s != 0) {
    if (s < 1 || s > n)
      check_error(kCheck, 301, "slave node_id", zkint_to_zkstring(slave_node.get_ref_id(), 0), text);
    for (int i = 1; i <= master_nodes.GetSize(); ++i) {
      const int m = static_cast<int>(master_nodes(i));
      if (m < 1 || m > n)
        check_error(kCheck, 301, "master_node_id", zkint_to_zkstring(master_nodes(i).get_ref_id(), 0), text);
    }
    return;
  }
  check_list(model, slave_list_name, "slave node_id", text, kCheck);
  check_list(model, master_list_name, "master node_id", text, kCheck);
}

// Masters without the dof give no entry: the numbering would drop them anyway.
void ZKMasterSlaveNodes::add_generated_lhs_bc(int support_id, int load_case_id, int slave, int slave_dof,
                                              int master_dof, ZKObject* masters, int n, RCV& coeffs, double value,
                                              ZKLhsBC* record, DofMap* dof_map, double factor, int reset,
                                              RCV* coeffs2) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (record == nullptr || model == nullptr) return;
  start_record(*record, support_id, load_case_id, slave, slave_dof, reset);
  // With reset the value was just set to zero, so the former one is dropped; the other overload
  // carries it over.
  record->value += value * factor;
  const bool second = coeffs2 != nullptr && coeffs2->rows() >= 1;
  // The coefficient index follows the position in masters, so a skipped master does not shift the
  // ones after it.
  for (int i = 1; i <= n; ++i) {
    const int m = master_index(masters, i);
    if (!dof_active(model, m, master_dof)) continue;
    if (dof_map == nullptr || dof_map->GetSize() == 0) {
      record->add_master(m, master_dof, factor * coeffs(i));
      if (second) record->second_coefficients.Add(factor * (*coeffs2)(i));
      continue;
    }
    // An entry holds the tied dof, the master's dof and an offset into the coefficients. With
    // entry (1, 5, 8) and i = 2, a tie of dof 1 puts coeffs(10) on dof 5 of the master. A master
    // gets one term per matching entry, none if nothing matches.
    for (int e = 1; e <= dof_map->GetSize(); ++e) {
      const AB_UM<int, int>& entry = (*dof_map)(e);
      if (entry.GetSize() < 3 || entry(1) != master_dof) continue;
      record->add_master(m, entry(2), factor * coeffs(entry(3) + i));
      if (second) record->second_coefficients.Add(factor * (*coeffs2)(entry(3) + i));
    }
  }
}

void ZKMasterSlaveNodes::add_generated_lhs_bc(int support_id, int load_case_id, int slave, int slave_dof,
                                              AB_UM<int, int>* master_dofs, ZKObject* masters, int n,
                                              AB_UM<double, double>* coeffs, double value, ZKLhsBC* record,
                                              double factor, int reset, int master_dof) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (record == nullptr || model == nullptr) return;
  // Saved because the reset clears it: an old value of 2 with value 3 and factor 0.5 gives 3.5,
  // with or without reset.
  const double old_value = reset != 0 ? record->value : 0.0;
  start_record(*record, support_id, load_case_id, slave, slave_dof, reset);
  record->value += old_value + value * factor;
  for (int i = 1; i <= n; ++i) {
    // Each of the three arrays may be null: the slave then serves as its own master, master_dof
    // applies to all terms, and the coefficient is plain factor.
    const int m = masters != nullptr ? master_index(masters, i) : slave;
    const int dof = master_dofs != nullptr ? (*master_dofs)(i) : master_dof;
    if (!dof_active(model, m, dof)) continue;
    record->add_master(m, dof, coeffs != nullptr ? factor * (*coeffs)(i) : factor);
  }
}
