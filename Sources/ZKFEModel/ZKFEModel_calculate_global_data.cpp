// calculate_global_data: the model's element loop. Group by group in container order,
// the active elements are computed by their element type (in an OpenMP loop when
// NUM_THREADS is set) and their stiffness, internal forces and mass are assembled, then
// the lumped masses are added. An exception in an element is reported with the
// element's label, counted, and ends the run after the group.
//
// Results do not depend on the thread count: the elements of a window of consecutive
// indices are computed in parallel into per-element slots, and the slots are then
// assembled on the calling thread in element order, so every global entry receives its
// contributions in one fixed order.
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKTimeShares.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRhsBC/ZKRhsBC.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace {

// Slots of the scratch objects in "GroupTmpHeapIndices".
enum { STIFFNESS = 1, MASS = 2, FORCES = 3, DOFS_MAP = 4, SLAVE_MAP = 5 };

// Elements computed before their window is assembled: as many as keep the window's
// results near 2^22 reals (32 MB), between 256 and 16384; fewer windows mean fewer
// barriers.
int window_size(ZKElementType& type, bool with_mass) {
  int dofs = 0;
  for (int i = 1; i <= type.node_dofs.GetSize(); ++i) dofs += key_length(type.node_dofs(i) & 0xffffffu);
  const long long per_element = static_cast<long long>(dofs) * dofs * (with_mass ? 2 : 1) + dofs + 1;
  return static_cast<int>(std::clamp(4194304LL / per_element, 256LL, 16384LL));
}

omp_lock_t& report_lock() {
  static omp_lock_t lock;
  static const bool ready = [] {
    omp_init_lock(&lock);
    return true;
  }();
  (void)ready;
  return lock;
}

// The calling thread's scratch of the selected group heap container.
struct Scratch {
  ZKGroupTmpHeap* heap = nullptr;
  AB_UM<int, int>* indices = nullptr;

  void bind() {
    heap = &ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
    ZKElementGroup::set_ZKElementGroup();
    get_object_ptr(*heap, 1, indices);
    if (indices == nullptr) throw_zk(ZKAllocExc, 401);
  }
  template <class T>
  T& get(int slot) {
    T* object = nullptr;
    get_object_ptr(*heap, (*indices)(slot), object);
    if (object == nullptr) throw_zk(ZKAllocExc, 401);
    return *object;
  }
};

// One element's computed results, kept until its window is assembled.
struct ElementSlot {
  bool computed = false;
  std::vector<int> dofs_map, slave_map;
  std::vector<double> K, M, F;
  int K_rows = 0, K_cols = 0, M_rows = 0, M_cols = 0, F_rows = 0;
};

void save_matrix(const RM& A, std::vector<double>& to, int& rows, int& cols) {
  rows = A.rows();
  cols = A.columns();
  const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  to.resize(n);
  if (n > 0) std::memcpy(to.data(), A.get_data(), n * sizeof(double));
}

void load_matrix(RM& A, const std::vector<double>& from, int rows, int cols) {
  if (A.rows() != rows || A.columns() != cols) A.resize(rows, cols);
  if (!from.empty()) std::memcpy(A.get_data(), from.data(), from.size() * sizeof(double));
}

void save_ints(AB_UM<int, int>& a, std::vector<int>& to) {
  to.resize(static_cast<size_t>(a.GetSize()));
  for (int i = 1; i <= a.GetSize(); ++i) to[static_cast<size_t>(i) - 1] = a(i);
}

void load_ints(AB_UM<int, int>& a, const std::vector<int>& from) {
  a.SetSize(static_cast<int>(from.size()), -1);
  for (int i = 1; i <= a.GetSize(); ++i) a(i) = from[static_cast<size_t>(i) - 1];
}

// The context of an element's (or a group's) failure.
CString context(unsigned mode, const CString& label, bool unknown, bool element) {
  CString text = unknown ? (element ? "Unhandled exception\nwhile computing request " : "Unhandled exception while computing request ")
                         : "\nwhile computing request ";
  text += zkint_to_zkstring(static_cast<int64_t>(mode), 0);
  text += " for : ";
  text += label;
  return text;
}

// Reports the exception in flight under the lock and counts it unless the element type
// ignores its exceptions. label_of gives the label when it is needed.
template <class LABEL>
void report_current_exception(unsigned mode, bool element, bool ignored, LABEL label_of) {
  omp_set_lock(&report_lock());
  try {
    try {
      throw;
    } catch (CMemoryException* e) {
      ZKException::ReportError(e, context(mode, label_of(), false, element).GetString());
      e->Delete();
    } catch (CFileException* e) {
      ZKException::ReportError(e, context(mode, label_of(), false, element).GetString());
      e->Delete();
    } catch (ZKException* e) {
      e->ReportError(context(mode, label_of(), false, element).GetString(), MB_OK, 0);
      e->Delete();
    } catch (CException* e) {
      ZKException::ReportError(e, context(mode, label_of(), false, element).GetString());
      e->Delete();
    } catch (std::exception* e) {
      ZKException::ReportError(*e, context(mode, label_of(), false, element).GetString());
      delete e;
    } catch (std::exception& e) {
      ZKException::ReportError(e, context(mode, label_of(), false, element).GetString());
    } catch (...) {
      ZKException::ReportError(context(mode, label_of(), true, element).GetString());
    }
  } catch (...) {
    // A report that fails still counts the failure.
  }
  if (!ignored) ++ZKException::number_of_mthread_exceptions;
  omp_unset_lock(&report_lock());
}

// A mass v on dof e enters (e, e); on a slave of record r with masters a_j it enters
// (e_i, e_j) with v a_i a_j, as the slave's displacement is sum a_j u_j (couplings
// outside the matrix's profile are left out; the diagonal is always there).
void add_lumped_masses(ZKFEModel& model, ZKGlobalMatrix& mass, AO<ZKRhsBC>& records) {
  int hint = 0;
  auto add = [&](int row, int col, double x) {
    if (row < 1 || col < 1) return;
    if (double* cell = mass.value_ptr(row, col, hint)) *cell += x;
  };
  for (int r = 1; r <= records.GetSize(); ++r) {
    ZKRhsBC& record = records(r);
    for (int i = 1; i <= record.nodes.GetSize() && i <= record.dofs.GetSize(); ++i) {
      const int node = static_cast<int>(record.nodes(i));
      const int dof = record.dofs(i);
      if (node < 1 || node > model.nodes.GetSize() || dof < 1 || dof > model.nodes(node).dofs.GetSize()) continue;
      const int e = model.nodes(node).dofs(dof);
      const double v = record.value;
      if (e > 0) {
        add(e, e, v);
      } else if (e < 0 && -e <= model.supports.GetSize()) {
        ZKLhsBC& bc = model.supports(-e);
        const int masters = std::min(bc.master_nodes.GetSize(), std::min(bc.master_dofs.GetSize(), bc.master_coefficients.GetSize()));
        for (int a = 1; a <= masters; ++a) {
          const int ea = ZKGlobalMatrix::get_global_dof(static_cast<int>(bc.master_nodes(a)), bc.master_dofs(a), 1);
          for (int b = 1; b <= masters; ++b) {
            const int eb = ZKGlobalMatrix::get_global_dof(static_cast<int>(bc.master_nodes(b)), bc.master_dofs(b), 1);
            if (ea < 1 || eb < 1 || (mass.is_symmetric() && ea > eb)) continue;
            add(ea, eb, v * bc.master_coefficients(a) * bc.master_coefficients(b));
          }
        }
      }
    }
  }
}

bool group_is_active(const ZKElementGroup& group, double time) { return group.is_active_elem_group(time, 0) != 0; }

}  // namespace

void ZKFEModel::calculate_global_data(ZKGlobalMatrix* stiffness, ZKGlobalMatrix* mass, ZKGlobalVector* rhs,
                                      ZKGlobalVector* mass_rhs, ZKGlobalVector* element_input, unsigned mode) {
  ZKTimeShareScope timed(ZKTimeShares::ELEMENTS);
  CString text = "Assembling:";
  unsigned kind = 0;
  if ((mode & 0xau) != 0) {
    if (stiffness != nullptr) stiffness->zero();
    text += " Stiffness";
    kind = 3;
  }
  if ((mode & 1u) != 0) {
    for (int i = 1; i <= global_forces.GetSize(); ++i) global_forces(i) = 0.0;
    text += " Internal Forces";
    if (kind == 0) kind = 4;
  }
  const bool with_mass = (mode & 4u) != 0 && mass != nullptr;
  if (with_mass) {
    text += " Mass Matrix";
    if (kind == 0) kind = 10;
    mass->zero();
  }
  int count = 0;
  for (int g = 1; g <= element_groups.GetSize(); ++g)
    if (group_is_active(element_groups(g), current_time)) count += element_groups(g).elements.GetSize();
  report_task(kind, text, 2, count, 1);

  // The assembly calls take null vectors as empty ones.
  ZKGlobalVector none;
  ZKGlobalVector& u = element_input != nullptr ? *element_input : none;
  ZKGlobalVector& f = rhs != nullptr ? *rhs : none;
  ZKGlobalVector& f_mass = mass_rhs != nullptr ? *mass_rhs : none;

  ZKException::number_of_mthread_exceptions = 0;
  const int threads = num_threads;
  ZKElementGroup::prepare_threads_group_tmp_heaps(threads > 0 ? threads : 1);
  std::vector<ElementSlot> slots;

  for (int g = 1; g <= element_groups.GetSize(); ++g) {
    ZKElementGroup& group = element_groups(g);
    if (!group_is_active(group, current_time)) continue;
    const int group_number = static_cast<int>(group.group_id);
    group.once_guard.reset();
    const int n = group.elements.GetSize();
    ZKElementType* type = group.get_element_type(this);
    if (type == nullptr) throw_zk(ZKException, 303, "element_type");
    const int old_linearity = type->linearity;
    if (solution_method <= 0 || type->linearity == ZK_ELTYPE_SEMINONLINEAR) type->linearity = ZK_ELTYPE_LINEAR;
    const bool ignored = (type->processing_flags & ZK_IGNORE_ELEMENT_TYPE_EXCEPTION) != 0;
    const double group_time = group.construction_time;
    AB_UM<int, int> location;
    location.SetSize(2, -1);
    location(1) = group.group_id.get_ref_id();
    location(2) = 0;
    auto element_label = [&](int i) { return [this, &group, i] { return group.elements(i).label(this, &group); }; };
    auto group_label = [this, &group] { return group.label(this); };

    // Computes element i into the calling thread's scratch; false when it is skipped.
    auto compute = [&](int i, bool& first) -> bool {
      ZKElement& element = group.elements(i);
      if (element.is_active_element(current_time, group_time, 0) == 0) return false;
      ZKGlobalMatrix::set_up_element_dofs_mapping(group_number, i, nullptr);
      if (first) {
        type->set_finite_element(&group, mode, 1);
        first = false;
      }
      type->calculate_element(&group, &element, element_input, mode);
      return true;
    };
    // Assembles element i from the calling thread's scratch.
    auto assemble = [&](int i, Scratch& scratch) {
      if ((mode & 2u) != 0 && stiffness != nullptr) stiffness->add_element_matrix(group_number, i, u, f);
      if ((mode & 1u) != 0)
        f.ZKGlobalVector::add_element_vector(global_forces, group_number, i, scratch.get<RCVO>(FORCES));
      if (with_mass) {
        const int kept = (*scratch.indices)(STIFFNESS);
        (*scratch.indices)(STIFFNESS) = (*scratch.indices)(MASS);
        try {
          mass->add_element_matrix(group_number, i, u, f_mass);
        } catch (...) {
          (*scratch.indices)(STIFFNESS) = kept;
          throw;
        }
        (*scratch.indices)(STIFFNESS) = kept;
      }
    };

    if (threads == 0) {
      // One pass on the calling thread, element by element.
      try {
        FE_Model_Ptr.set(this);
        Scratch scratch;
        scratch.bind();
        bool first = true;
        for (int i = 1; i <= n; ++i) {
          if (ZKException::number_of_mthread_exceptions >= 1) break;
          try {
            location(2) = group.elements(i).element_id.get_ref_id();
            if ((mode & 0x100u) != 0) group.elements(i).data_list.RemoveAll();
            if (!compute(i, first)) continue;
            assemble(i, scratch);
            report_location(kind, location);
          } catch (...) {
            report_current_exception(mode, true, ignored, element_label(i));
          }
        }
      } catch (...) {
        report_current_exception(mode, false, ignored, group_label);
      }
    } else {
      const int chunk = min_chunk_size_per_thread;
      ZKFEModel* model = this;
      // The type sets up once per thread and group, whatever the window.
      std::vector<char> first_of_thread(static_cast<size_t>(threads), 1);
      const int window = window_size(*type, with_mass);
      for (int from = 1; from <= n && ZKException::number_of_mthread_exceptions < 1; from += window) {
        const int to = std::min(n, from + window - 1);
        const int width = to - from + 1;
        if (static_cast<int>(slots.size()) < width) slots.resize(static_cast<size_t>(width));
        for (int k = 0; k < width; ++k) slots[static_cast<size_t>(k)].computed = false;
        is_running_parallel = 1;
        // No more threads than elements: a small group (often one element) would wake the
        // whole team to wait at its barriers.
#pragma omp parallel num_threads(std::min(threads, width))
        {
          try {
            FE_Model_Ptr.set(model);
            Scratch scratch;
            scratch.bind();
            char& first_flag = first_of_thread[static_cast<size_t>(omp_get_thread_num())];
            bool first = first_flag != 0;
            auto body = [&](int i) {
              if (ZKException::number_of_mthread_exceptions >= 1) return;
              try {
                if ((mode & 0x100u) != 0) group.elements(i).data_list.RemoveAll();
                if (!compute(i, first)) return;
                first_flag = first ? 1 : 0;
                ElementSlot& slot = slots[static_cast<size_t>(i - from)];
                save_ints(scratch.get<AB_UM<int, int>>(DOFS_MAP), slot.dofs_map);
                save_ints(scratch.get<AB_UM<int, int>>(SLAVE_MAP), slot.slave_map);
                if ((mode & 2u) != 0) save_matrix(scratch.get<RMO>(STIFFNESS), slot.K, slot.K_rows, slot.K_cols);
                if (with_mass) save_matrix(scratch.get<RMO>(MASS), slot.M, slot.M_rows, slot.M_cols);
                if ((mode & 1u) != 0) {
                  int cols = 0;
                  save_matrix(scratch.get<RCVO>(FORCES), slot.F, slot.F_rows, cols);
                }
                slot.computed = true;
              } catch (...) {
                report_current_exception(mode, true, ignored, element_label(i));
              }
            };
            if (threads > 1 && chunk >= 1) {
#pragma omp for schedule(dynamic, chunk)
              for (int i = from; i <= to; ++i) body(i);
            } else {
#pragma omp for schedule(static)
              for (int i = from; i <= to; ++i) body(i);
            }
          } catch (...) {
            report_current_exception(mode, false, ignored, group_label);
          }
        }
        is_running_parallel = 0;
        // The window's results in element order, through the calling thread's scratch.
        try {
          Scratch scratch;
          scratch.bind();
          for (int i = from; i <= to; ++i) {
            if (ZKException::number_of_mthread_exceptions >= 1) break;
            ElementSlot& slot = slots[static_cast<size_t>(i - from)];
            if (!slot.computed) continue;
            try {
              location(2) = group.elements(i).element_id.get_ref_id();
              load_ints(scratch.get<AB_UM<int, int>>(DOFS_MAP), slot.dofs_map);
              load_ints(scratch.get<AB_UM<int, int>>(SLAVE_MAP), slot.slave_map);
              if ((mode & 2u) != 0) load_matrix(scratch.get<RMO>(STIFFNESS), slot.K, slot.K_rows, slot.K_cols);
              if (with_mass) load_matrix(scratch.get<RMO>(MASS), slot.M, slot.M_rows, slot.M_cols);
              if ((mode & 1u) != 0) load_matrix(scratch.get<RCVO>(FORCES), slot.F, slot.F_rows, 1);
              assemble(i, scratch);
              report_location(kind, location);
            } catch (...) {
              report_current_exception(mode, true, ignored, element_label(i));
            }
          }
        } catch (...) {
          report_current_exception(mode, false, ignored, group_label);
        }
      }
      FE_Model_Ptr.set(this);
    }

    if (ZKException::number_of_mthread_exceptions > 0) {
      const int c = ZKException::number_of_mthread_exceptions;
      ZKException::number_of_mthread_exceptions = 0;
      type->linearity = old_linearity;
      throw_zk(ZKFEModelExc, threads < 2 ? 357 : 345, zkint_to_zkstring(c, 0));
    }
    type->linearity = old_linearity;
  }

  // Lumped masses on the mass diagonal.
  int at = 0;
  if (with_mass) {
    auto* lumped = dynamic_cast<AO<ZKRhsBC>*>(get_object_ptr(global_data_heap, "LUMPED_MASSES", at, -1, 0));
    if (lumped != nullptr) add_lumped_masses(*this, *mass, *lumped);
  }
  report_task(kind, text, 0, 0, 0);
}
