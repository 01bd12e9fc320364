// The step's tables in the global vectors and the per-node vectors: prescribed values,
// nodal and element loads, reactions, coordinate increments; the element states before
// a step; the nodal dofs the elements allocate; materials by class name.
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>
#include <string>

#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKStep/ZKStep.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

namespace {

// Serialises the reports and the failure count of the element-load assembly.
omp_lock_t& element_load_report_lock() {
  static omp_lock_t lock;
  // Initialisation of a function-local static runs once even if several threads arrive together,
  // so the lock is set up exactly once and before any caller receives it.
  static const bool ready = [] {
    omp_init_lock(&lock);
    return true;
  }();
  (void)ready;
  return lock;
}

}  // namespace

namespace {

// Equation numbers count from 1. Zero and negative numbers, which mark dofs without an equation of
// their own, fail the test, so callers can pass them unchecked.
bool in_vector(ZKGlobalVector& v, int e) { return e >= 1 && e <= v.get_total_number_of_dofs(); }

// Per-node vector entry (node, dof), grown to the dof when shorter.
double& node_entry(AO_RM<RCV, RCV&>& heap, int node, int dof) {
  // The caller must have checked that node lies in the heap and dof is at least 1. A column of 3
  // rows asked for dof 6 is resized to 6 rows first.
  RCV& column = heap(node);
  if (column.rows() < dof) column.resize_copy(dof, 1);
  return column(dof);
}

// Messages 362 for the nodes whose elements disagree on their dofs, then 363.
[[noreturn]] void report_incompatible_dofs(ZKFEModel& model, const std::vector<int>& conflicts) {
  AO_UM<AB_UM<int, int>, AB_UM<int, int>&>& map = *ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::model_element_nodes_map(&model);
  for (const int m : conflicts) {
    CString elements;
    if (m <= map.GetSize()) {
      const AB_UM<int, int>& triples = map(m);
      // Each node's list is flat, in threes: group, element, position of the node in the element.
      // Six entries thus name two elements, and an incomplete triple at the end is ignored.
      for (int t = 1; t + 2 <= triples.GetSize(); t += 3) {
        ZKElementGroup& group = model.element_groups(triples(t));
        elements += t == 1 ? " " : ", ";
        elements += group.elements(triples(t + 1)).label(&model, &group) + " at enode " +
                    zkint_to_zkstring(triples(t + 2), 0) + " ";
      }
    }
    zk_issue_message("ZKFEModel", 362, model.nodes(m).label(&model), elements);
  }
  const ZKStep* step = model.current_step_id >= 1 && model.current_step_id <= model.steps.GetSize()
                           ? static_cast<const ZKStep*>(model.steps(model.current_step_id))
                           : nullptr;
  // The throw comes after the loop so that every conflicting node has its own message first.
  // Outside a valid step the label is empty.
  throw_zk(ZKFEModelExc, 363, step != nullptr ? step->label(&model) : CString());
}

// Bit maps of the element loads' sub-points: a bit per sub-point applied, the last word
// the number of sub-points.
typedef AB_UM<unsigned int, unsigned int> ZKLoadBitMap;
constexpr const char* kBodyLoadMap = "ElemBodyLoadMNodeDofsMap_";
constexpr const char* kBoundaryLoadMap = "ElemBoundaryLoadMNodeDofsMap_";

int set_bits(unsigned int word) {
  int n = 0;
  // Each round clears the lowest set bit, so the loop runs once per set bit: 10110 becomes 10100,
  // 10000, then 0, giving 3.
  for (; word != 0u; word &= word - 1u) ++n;
  return n;
}

// Warning 824 for every body-load map, then every boundary-load map after it, whose
// set bits fall short of its count; the count is consumed.
void check_element_load_coverage(AOp_UM<Op_UM<ZKObject*>>& heap) {
  int from = 1;
  for (const char* prefix : {"ElemBodyLoadMNodeDofsMap", "ElemBoundaryLoadMNodeDofsMap"}) {
    int last = 0;
    for (int i = from; i <= heap.GetSize(); ++i) {
      const CString& name = heap(i).data_note();
      // Seven letters are enough to tell the two kinds apart, "ElemBod" from "ElemBou"; whatever
      // follows them in the name is not compared.
      if (name.GetLength() < 7 || std::strncmp(name.GetString(), prefix, 7) != 0) continue;
      auto* bits = dynamic_cast<ZKLoadBitMap*>(static_cast<ZKObject*>(heap(i)));
      if (bits == nullptr || bits->GetSize() < 1) continue;
      last = i;
      // The count is read and its word cleared before the bits are summed, otherwise a count of 5
      // (binary 101) would add two bits of its own. A second check of the same map finds 0
      // expected and stays silent.
      const unsigned int expected = (*bits)(bits->GetSize());
      (*bits)(bits->GetSize()) = 0u;
      long long applied = 0;
      for (int w = 1; w <= bits->GetSize(); ++w) applied += set_bits((*bits)(w));
      // Being below the expected number implies that number is above zero, so the division is
      // defined. 30 of 40 sub-points reports 75; the product is formed in 64 bits to avoid
      // overflow.
      if (applied < static_cast<long long>(expected))
        zk_issue_message("ZKFEModel", 824, name,
                         zkint_to_zkstring(static_cast<int>(applied * 100 / static_cast<long long>(expected)), 0));
    }
    if (last > 0) from = last + 1;
  }
}

typedef ZKMasterSlavePair<int, unsigned> NodeDofsMask;
typedef AB_UM<NodeDofsMask, NodeDofsMask> NodeDofsMasks;

}  // namespace

// ---- prescribed values ----

void ZKFEModel::add_lhs_bcs(ZKGlobalVector& v, unsigned mask) {
  for (int r = 1; r <= supports.GetSize(); ++r) {
    ZKLhsBC& bc = supports(r);
    for (int j = 1; j <= bc.equation_numbers.GetSize(); ++j) {
      const int dof = j <= bc.slave_dofs.GetSize() ? bc.slave_dofs(j) : 0;
      // A full mask lets every entry through, even one with no slave dof recorded. Any other mask
      // needs a dof from 1 to 32, which also keeps the shift within the word: mask 5 (binary 101)
      // passes dofs 1 and 3.
      if (mask != 0xffffffffu && (dof < 1 || dof > 32 || ((mask >> (dof - 1)) & 1u) == 0)) continue;
      const int e = bc.equation_numbers(j);
      // Values accumulate, so two records on the same equation add up, and the vector must hold
      // its starting values before the call.
      if (e != 0 && in_vector(v, e)) v(e) += bc.value;
    }
  }
}

void ZKFEModel::add_lhs_bcs(ZKGlobalVector& v, double x) {
  for (int r = 1; r <= supports.GetSize(); ++r) {
    ZKLhsBC& bc = supports(r);
    for (int j = 1; j <= bc.equation_numbers.GetSize(); ++j) {
      const int e = bc.equation_numbers(j);
      // Same walk as the masked form but over all dofs: a prescribed value of 0.2 with x = 0.5
      // adds 0.1.
      if (e != 0 && in_vector(v, e)) v(e) += bc.value * x;
    }
  }
}

// ---- nodal and element loads ----

void ZKFEModel::add_rhs_bcs(int a, int b, int flag) {
  if (flag != 0) {
    for (int r = 1; r <= rhs_bcs.GetSize(); ++r) {
      ZKRhsBC& record = rhs_bcs(r);
      // Nodes and dofs are read as pairs, and the shorter list sets the end. This form works from
      // node and dof, so it needs no equation numbers.
      for (int i = 1; i <= record.nodes.GetSize() && i <= record.dofs.GetSize(); ++i) {
        const int node = static_cast<int>(record.nodes(i));
        if (node >= 1 && node <= global_external_loads.GetSize() && record.dofs(i) >= 1)
          node_entry(global_external_loads, node, record.dofs(i)) += record.value;
      }
    }
  }
  // The null vector tells the element types that there is no global vector to add to.
  if (a != 0 || b != 0) add_global_element_load_to_rhs_bcs(1.0, nullptr, a, b, 0, 1);
  // The check follows the element assembly and consumes the counts of the maps. Of the add_rhs_bcs
  // forms only this one makes it.
  check_element_load_coverage(step_heap);
}

void ZKFEModel::add_rhs_bcs(double x, int a, int b, int flag) {
  if (flag != 0) {
    for (int r = 1; r <= rhs_bcs.GetSize(); ++r) {
      ZKRhsBC& record = rhs_bcs(r);
      for (int i = 1; i <= record.nodes.GetSize() && i <= record.dofs.GetSize(); ++i) {
        const int node = static_cast<int>(record.nodes(i));
        if (node >= 1 && node <= global_external_loads.GetSize() && record.dofs(i) >= 1)
          node_entry(global_external_loads, node, record.dofs(i)) += record.value * x;
      }
    }
  }
  if (a != 0 || b != 0) add_global_element_load_to_rhs_bcs(x, nullptr, a, b, 0, 1);
}

void ZKFEModel::add_rhs_bcs(ZKGlobalVector& v, int a, int b, int flag, int c, int d) {
  // Nodal loads need both flag and d to be nonzero, whereas the element loads below depend on a
  // and b and merely receive c and d.
  if (flag != 0 && d != 0) {
    for (int r = 1; r <= rhs_bcs.GetSize(); ++r) {
      ZKRhsBC& record = rhs_bcs(r);
      for (int i = 1; i <= record.equation_numbers.GetSize(); ++i) {
        const int e = record.equation_numbers(i);
        if (in_vector(v, e)) v(e) += record.value;
      }
    }
  }
  if (a != 0 || b != 0) add_global_element_load_to_rhs_bcs(1.0, &v, a, b, c, d);
}

void ZKFEModel::add_rhs_bcs(ZKGlobalVector& v, double x, int a, int b, int flag) {
  if (flag != 0) {
    for (int r = 1; r <= rhs_bcs.GetSize(); ++r) {
      ZKRhsBC& record = rhs_bcs(r);
      for (int i = 1; i <= record.equation_numbers.GetSize(); ++i) {
        const int e = record.equation_numbers(i);
        // Records are located by equation number here, so those still at the zero set by
        // actualize_bcs add nothing.
        if (in_vector(v, e)) v(e) += record.value * x;
      }
    }
  }
  if (a != 0 || b != 0) add_global_element_load_to_rhs_bcs(x, &v, a, b, 0, 1);
}

void ZKFEModel::add_global_element_load_to_rhs_bcs(double x, ZKGlobalVector* v, int a, int b, int c, int d) {
  // The counter is static and also ends the element loop below; a count left from earlier work
  // would stop the first group before its first element.
  ZKException::number_of_mthread_exceptions = 0;
  for (int g = 1; g <= element_groups.GetSize(); ++g) {
    ZKElementGroup& group = element_groups(g);
    if (group.is_active_elem_group(current_time, 0) == 0) continue;
    ZKElementType* type = group.get_element_type(this);
    if (type == nullptr) throw_zk(ZKException, 303, "element_type");
    const int group_number = static_cast<int>(group.group_id);
    const int old_linearity = type->linearity;
    // The type is switched to linear for the load assembly only. Both catch-all handlers below
    // swallow their exceptions, so the line that restores the old setting is reached after a
    // failure too.
    type->linearity = ZK_ELTYPE_LINEAR;
    const bool ignored = (type->processing_flags & ZK_IGNORE_ELEMENT_TYPE_EXCEPTION) != 0;
    // Every failure is reported with the element or group it concerns and counted
    // (unless the type ignores its failures); the assembly stops after the group.
    auto report = [&](const CString& label, bool element) {
      const CString text = CString("\nwhile computing add_global_element_load_to_rhs_bcs for : ") + label;
      // Everything up to the unlock sits inside a catch-all, so a failing report cannot leave the
      // lock held and block the next one.
      omp_set_lock(&element_load_report_lock());
      try {
        try {
          // Rethrows the exception in flight so the handlers below can sort it by type, which
          // means report may only be called from inside a catch block. The memory and file
          // handlers must precede the CException one, their base class, because the first match
          // wins.
          throw;
        } catch (CMemoryException* e) {
          ZKException::ReportError(e, text.GetString());
          // MFC exceptions are thrown by pointer, and the handler that ends them has to delete
          // them.
          e->Delete();
        } catch (CFileException* e) {
          ZKException::ReportError(e, text.GetString());
          e->Delete();
        } catch (CException* e) {
          if (auto* own = dynamic_cast<ZKException*>(e))
            own->ReportError(text.GetString(), 0, 0);
          else
            ZKException::ReportError(e, text.GetString());
          e->Delete();
        } catch (std::exception* e) {
          ZKException::ReportError(*e, text.GetString());
        } catch (std::exception& e) {
          ZKException::ReportError(e, text.GetString());
        } catch (...) {
          const char* head = element ? "Unhandled exception\nwhile computing add_global_element_load_to_rhs_bcs for : "
                                     : "Unhandled exception while computing add_global_element_load_to_rhs_bcs for : ";
          ZKException::ReportError((CString(head) + label).GetString());
        }
      } catch (...) {
        // A report that fails still counts the failure.
      }
      // Failures of a type that ignores them are reported but not counted, so the loop moves on to
      // the next element.
      if (!ignored) ++ZKException::number_of_mthread_exceptions;
      omp_unset_lock(&element_load_report_lock());
    };
    try {
      ZKElementGroup::prepare_threads_group_tmp_heaps(1);
      bool first = true;
      // The first counted failure ends the loop, and the remaining elements of the group are not
      // tried.
      for (int i = 1; i <= group.elements.GetSize() && ZKException::number_of_mthread_exceptions < 1; ++i) {
        ZKElement& element = group.elements(i);
        if (element.is_active_element(current_time, group.construction_time, 0) == 0) continue;
        if (element.data_list().GetSize() == 0) continue;  // no step load objects
        // Preparing the type belongs to the group; a failure there names the group. The
        // slots are set up for a group's first loaded element: most groups carry none.
        if (first) {
          ZKElementGroup::set_ZKElementGroup();
          ZKGlobalMatrix::set_up_element_dofs_mapping(group_number, i, nullptr);
          type->set_finite_element(&group, 0x200u, 0);
          first = false;
        }
        try {
          ZKGlobalMatrix::set_up_element_dofs_mapping(group_number, i, nullptr);
          type->add_element_load_to_rhs_bcs(0, &group, &element, v, x, a, b, c, d);
        } catch (...) {
          // Caught per element so that the message can name it and, when failures are ignored, the
          // rest of the group still runs. The outer handler gives up the whole group.
          report(element.label(this, &group), true);
        }
      }
    } catch (...) {
      report(group.label(this), false);
    }
    type->linearity = old_linearity;
    if (ZKException::number_of_mthread_exceptions > 0) {
      // The count is saved and the static reset before the throw, leaving zero for the next user
      // of the counter. Later groups are not visited, and the clearing of the maps below is
      // skipped.
      const int count = ZKException::number_of_mthread_exceptions;
      ZKException::number_of_mthread_exceptions = 0;
      throw_zk(ZKFEModelExc, num_threads > 1 ? 345 : 357, zkint_to_zkstring(count, 0));
    }
  }
  // With b set, the maps are zeroed once all groups are through, so the next assembly starts with
  // no sub-point marked. Here the whole prefix, including its underscore, must match.
  if (b != 0) {
    for (const char* prefix : {kBodyLoadMap, kBoundaryLoadMap}) {
      const std::size_t length = std::strlen(prefix);
      for (int i = 1; i <= step_heap.GetSize(); ++i) {
        const CString& name = step_heap(i).data_note();
        if (name.GetLength() < static_cast<int>(length) || std::strncmp(name.GetString(), prefix, length) != 0) continue;
        if (auto* bits = dynamic_cast<ZKLoadBitMap*>(static_cast<ZKObject*>(step_heap(i)))) bits->Zero();
      }
    }
  }
}

// ---- moving values between vectors ----

void ZKFEModel::add_ZKGlobalVector_to_ZKRCVHeap(ZKGlobalVector& v, AO_RM<RCV, RCV&>& heap, int flag1, int flag2) {
  if (flag1 != 0) {
    for (int n = 1; n <= nodes.GetSize() && n <= global_forces.GetSize(); ++n) {
      ZKNode& node = nodes(n);
      for (int j = 1; j <= node.dofs.GetSize(); ++j) {
        const int e = node.dofs(j);
        // A positive entry in a node's dof list is an equation number. Zero and negative entries
        // have no place in the vector and are left to the support records below.
        if (e > 0 && in_vector(v, e)) node_entry(global_forces, n, j) += v(e);
      }
    }
  }
  if (flag2 == 0) return;
  for (int r = 1; r <= supports.GetSize(); ++r) {
    ZKLhsBC& bc = supports(r);
    for (int j = 1; j <= bc.equation_numbers.GetSize() && j <= bc.slave_nodes.GetSize(); ++j) {
      const int e = bc.equation_numbers(j);
      const int node = static_cast<int>(bc.slave_nodes(j));
      // The support part goes by the equation numbers held in the records themselves, and adds
      // each value at the slave node and dof of the same position.
      if (!in_vector(v, e) || node < 1 || node > heap.GetSize() || bc.slave_dofs(j) < 1) continue;
      node_entry(heap, node, bc.slave_dofs(j)) += v(e);
    }
  }
}

// A missing node or coordinate counts as 0 on either side, so without a reference node the full
// current coordinate comes back. With 10.5 now and 10.0 in the reference the result is 0.5. Only
// the upper end of coordinate is checked; callers pass 1 or more.
double ZKFEModel::get_delta_coord(int node, int coordinate) {
  const double current = node >= 1 && node <= nodes.GetSize() && coordinate <= nodes(node).coords.rows()
                             ? nodes(node).coords(coordinate)
                             : 0.0;
  const double reference = node >= 1 && node <= reference_nodes.GetSize() &&
                                   coordinate <= reference_nodes(node).coords.rows()
                               ? reference_nodes(node).coords(coordinate)
                               : 0.0;
  return current - reference;
}

void ZKFEModel::add_displs_current_minus_reference_coords(ZKGlobalVector& v) {
  for (int n = 1; n <= nodes.GetSize(); ++n) {
    // The rows can outnumber the spatial coordinates, since find_nodal_dofs_allocated_by_elements
    // lengthens these vectors to cover the allocated dofs; the extra rows are handled alike.
    for (int j = 1; j <= nodes(n).coords.rows(); ++j) {
      const int e = ZKGlobalMatrix::get_global_dof(n, j, 1);
      if (in_vector(v, e)) v(e) += get_delta_coord(n, j);
    }
  }
}

void ZKFEModel::clean_glb_reacts_loaded_in_previous_and_not_current_step(unsigned mask) {
  for (int n = 1; n <= nodes.GetSize() && n <= global_external_loads.GetSize(); ++n) {
    ZKNode& node = nodes(n);
    // The limit of 32 keeps the shift inside the mask word.
    for (int j = 1; j <= node.dofs.GetSize() && j <= 32; ++j) {
      if (((mask >> (j - 1)) & 1u) == 0) continue;
      const int e = node.dofs(j);
      // A negative dof entry points to a support record: -7 means supports(7). Free dofs and
      // records with master nodes are passed over, leaving dofs that are prescribed directly.
      if (e >= 0 || -e > supports.GetSize() || supports(-e).master_nodes.GetSize() != 0) continue;
      if (j <= global_external_loads(n).rows()) global_external_loads(n)(j) = 0.0;
    }
  }
}

// ---- element states and allocated dofs ----

void ZKFEModel::create_elements_state() {
  for (int g = 1; g <= element_groups.GetSize(); ++g) {
    ZKElementGroup& group = element_groups(g);
    if (group.is_active_elem_group(current_time, 0) == 0) continue;
    ZKElementType* type = group.get_element_type(this);
    // A group without a type is skipped quietly, unlike in the element-load assembly, which
    // throws.
    if (type == nullptr) continue;
    for (int i = 1; i <= group.elements.GetSize(); ++i) {
      ZKElement& element = group.elements(i);
      if (element.is_active_element(current_time, group.construction_time, 0) != 0)
        type->create_element_state(&group, &element, 0);
    }
  }
}

void ZKFEModel::find_nodal_dofs_allocated_by_elements() {
  // Only the active dofs are reset. The local words keep what they held, and the groups below add
  // to them.
  for (int n = 1; n <= nodes.GetSize(); ++n) nodes(n).active_dofs = 0u;
  std::vector<int> conflicts;
  for (int g = 1; g <= element_groups.GetSize(); ++g) {
    ZKElementGroup& group = element_groups(g);
    if (static_cast<int>(group.group_id) < 1 || group.is_active_elem_group(current_time, 0) == 0) continue;
    ZKElementType* type = group.get_element_type(this);
    if (type == nullptr) continue;
    // The dofs the type takes in a local system; a node's local word collects them.
    const unsigned type_key = static_cast<unsigned>(type->get_element_local_dofs_cs());
    const int e = type->number_of_nodes;
    for (int i = 1; i <= group.elements.GetSize(); ++i) {
      ZKElement& element = group.elements(i);
      if (element.is_active_element(current_time, group.construction_time, 0) == 0) continue;
      if (element.local_dofs().GetSize() != e) element.local_dofs().SetSizeAndZero(e, -1);
      for (int k = 1; k <= element.incidences.GetSize(); ++k) {
        const int m = static_cast<int>(element.incidences(k));
        // Incidences that name no node are skipped, as are positions beyond the type's own dof
        // tables.
        if (m < 1 || m > nodes.GetSize() || k > type->node_dofs.GetSize() || k > type->node_local_dofs.GetSize())
          continue;
        ZKNode& node = nodes(m);
        // This key is formed with the local word as it stood before this element; the allocation
        // further down forms it again, because the merge may change that word.
        const unsigned u = ZKElementGroup::element_dofs_key(type, k, node.local_dofs);
        // A node with any bit set above the low 24 of its local word is left out of both the merge
        // and the conflict test.
        if ((node.local_dofs & ~0xFFFFFFu) == 0) {
          // Dofs allocated already must be local or global as this type takes them.
          const unsigned shared = u & node.active_dofs;
          // Compares only dofs that are already allocated and wanted again. With active 0111, u
          // 0011 and a local word of 0, a type key of 0011 gives 0 against 0011, a conflict; a
          // type key of 0 gives 0 on both sides and passes.
          if ((shared & node.local_dofs) == (shared & type_key))
            node.local_dofs |= type_key;
          else if (std::find(conflicts.begin(), conflicts.end(), m) == conflicts.end())
            conflicts.push_back(m);
        }
        node.active_dofs |= ZKElementGroup::element_dofs_key(type, k, node.local_dofs);
        // Stores which of the element's dofs at this node are local, so it must come after the
        // merge above.
        if (k <= element.local_dofs().GetSize()) element.local_dofs()(k) = u & node.local_dofs;
      }
    }
  }
  // Raised only after all groups are done, so that one run lists every conflicting node.
  if (!conflicts.empty()) report_incompatible_dofs(*this, conflicts);
  // Forced allocations: internal node indices, then the ALLOCATE_DOFS pairs by user id.
  AOp_UM<Op_UM<ZKObject*>>* lists = zk_named_selections(this);
  if (lists != nullptr) {
    for (const char* name : {"FORCED_ALLOC_NODAL_DOFS", "EXTERNAL_FORCED_ALLOC_NODAL_DOFS"}) {
      int at = 0;
      auto* pairs = dynamic_cast<NodeDofsMasks*>(get_object_ptr(*lists, name, at, -1, 0));
      if (pairs == nullptr) continue;
      const bool external = name[0] == 'E';
      for (int p = 1; p <= pairs->GetSize(); ++p) {
        const NodeDofsMask& entry = (*pairs)(p);
        const int n = external ? nodes_smart_ids_map.get_id(entry.master_val, -1, 1) : entry.master_val;
        // Forced dofs are added to those from the elements and never remove any. They come after
        // the conflict test and are not subject to it. A pair whose node cannot be found is
        // ignored.
        if (n >= 1 && n <= nodes.GetSize()) nodes(n).active_dofs |= entry.slave_val;
      }
    }
  }
  // The value vectors of the current and the reference nodes cover the allocated dofs.
  for (int n = 1; n <= nodes.GetSize(); ++n) {
    // Bits above the low 24 do not count towards the length. The vectors only grow: three rows
    // with a length of 2 stay at three.
    const int length = key_length(nodes(n).active_dofs & 0xffffffu);
    if (nodes(n).coords.rows() < length) nodes(n).coords.resize_copy(length, 1);
    if (n <= reference_nodes.GetSize() && reference_nodes(n).coords.rows() < length)
      reference_nodes(n).coords.resize_copy(length, 1);
  }
}

ZKMaterial* ZKFEModel::create_material_type(const CString& class_name) {
  // An empty or unknown name leaves the pointers null and ends in message 506 below, like a class
  // that is not a material.
  CRuntimeClass* record = class_name.IsEmpty() ? nullptr : ZKObject::get_CRuntimeClass_ptr(class_name, 1);
  ZKObject* object = record != nullptr ? ZKObject::create_default_object(record) : nullptr;
  auto* material = dynamic_cast<ZKMaterial*>(object);
  if (material == nullptr) {
    // An object of some other class is freed before the throw, since nobody else holds it;
    // deleting null does nothing.
    delete object;
    throw_zk(ZKInpFExc, 506, class_name);
  }
  // The caller receives the only pointer to the new object and has to take ownership of it.
  return material;
}
