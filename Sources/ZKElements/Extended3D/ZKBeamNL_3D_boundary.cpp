// Face and edge loads of the nonlinear 3D beam: every loaded face or edge of the corners
// becomes a body load of a temporary quadrilateral or truss on those corners; its nodal
// forces act on the corners' translations, which the ties carry to the beam nodes.
#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKBeamNL_3D.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace {

// Element position of a brick node: corners 1-8 and the long edges' middles 17-20.
int position_of(int brick) {
  if (brick >= 1 && brick <= 8) return brick;
  if (brick >= 17 && brick <= 20) return brick - 8;
  return 0;
}

// The force on a corner's translation: into the step's vector at the corner's equation
// (a slave of its tie), or into the model's nodal loads.
void add_corner_force(ZKFEModel* model, ZKGlobalVector* rhs, int node, int dof, double value) {
  if (value == 0.0 || node < 1 || node > model->nodes.GetSize()) return;
  if (rhs != nullptr) {
    const int g = ZKGlobalMatrix::get_global_dof(node, dof, 1);
    if (g >= 1 && g <= rhs->get_total_number_of_dofs()) (*rhs)(g) += value;
    return;
  }
  if (node > model->global_external_loads.GetSize()) return;
  RCV& column = model->global_external_loads(node);
  if (column.rows() < dof) column.resize_copy(dof, 1);
  column(dof) += value;
}

}  // namespace

void ZKBeamNL_3D::add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                                        double multiplier, int a8, int a9) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  std::unique_ptr<ZKElementType> boundary_type;
  CString boundary_name;
  bool applied = false;
  try {
    for (int at = 0; at < list.GetSize();) {
      const int found = list.FindKindOfClassF(ZKElementBoundaryLoad::GetThisClass(), at + 1, 0, at + 1);
      if (found < 1) break;
      at = found;
      auto* load = static_cast<ZKElementBoundaryLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
      if (load->nodes_name.IsEmpty()) continue;
      const int nodes = element->incidences.GetSize();
      if (nodes > 32) throw_zk(ZKException, 303, "number_of_element_nodes<=8*sizeof(ZKInt)");
      // The load keeps its nodes by element position; the faces go by brick number.
      unsigned key = load->boundary_node_key;
      if (key == 0) {
        int index = 0;
        auto* ids = dynamic_cast<AB_UM<int, int>*>(
            get_object_ptr(model->constraint_heap, load->nodes_name.GetString(), index, -1, 0));
        if (ids == nullptr || ids->GetSize() < 1) continue;
        for (int j = 1; j <= nodes && j <= 12; ++j) {
          const int ref = element->incidences(j).get_ref_id();
          for (int k = 1; k <= ids->GetSize(); ++k)
            if ((*ids)(k) == ref) key |= 1u << (j - 1);
        }
        load->boundary_node_key = key;
      }
      unsigned mask = 0;
      for (int b = 1; b <= 20; ++b) {
        const int j = position_of(b);
        if (j >= 1 && j <= nodes && ((key >> (j - 1)) & 1u) != 0) mask |= 1u << (b - 1);
      }
      if (mask == 0) continue;
      const int kind = load->boundary_type != 0 ? load->boundary_type : 2;
      const zk_iso::BoundaryPart* parts = nullptr;
      const char* base = "";
      const int count = zk_iso::solid_boundary_parts(4, 4, kind, parts, base);
      bool marks[32] = {};
      for (;;) {
        int part = -1;
        for (int f = 0; f < count && part < 0; ++f) {
          if (marks[f]) continue;
          bool all = true;
          for (int c : parts[f].corners)
            if (c > 0 && ((mask >> (c - 1)) & 1u) == 0) all = false;
          if (all) part = f;
        }
        // The part's nodes that the beam has, by brick number, with their table positions.
        int B[9], used[9], n = 0;
        unsigned in_part = 0;
        bool unloaded = false;
        if (part >= 0) {
          marks[part] = true;
          for (int q = 0; q < 9; ++q) {
            const int b = parts[part].nodes[q];
            if (b < 1 || position_of(b) == 0) continue;
            B[n] = b;
            used[n++] = q + 1;
            in_part |= 1u << (b - 1);
            if (((mask >> (b - 1)) & 1u) == 0) unloaded = true;
          }
        }
        if (part >= 0 && unloaded) {
          if (load->multiple != 0) continue;
          break;
        }
        if ((mask & ~in_part) != 0 && load->multiple == 0)
          throw_zk(ZKFEModelExc, 342, element->label(model, group), load->label(model, nullptr),
                   std::to_string(mask).c_str());
        if (part < 0 || n <= 1 || (kind == 2 && n <= 2)) break;
        const CString name = CString(base) + std::to_string(n).c_str() + "_3D";
        if (boundary_type == nullptr || name != boundary_name) {
          boundary_type.reset(dynamic_cast<ZKElementType*>(
              ZKObject::create_object_of_kind(name.GetString(), ZKElementType::GetThisClass(), 1)));
          if (boundary_type == nullptr) throw_zk(ZKAllocExc, 401);
          boundary_name = name;
          CString stored = name;
          boundary_type->store_eltype_name(stored);
          boundary_type->linearity = ZK_ELTYPE_LINEAR;
        }
        ZKElement part_element;
        part_element.element_id = element->element_id;
        part_element.incidences.SetSize(n, -1);
        part_element.local_dofs.SetSize(n, -1);
        for (int k = 0; k < n; ++k) {
          part_element.incidences(k + 1) = element->incidences(position_of(B[k]));
          part_element.local_dofs(k + 1) = 0u;
        }
        unsigned decorated = 0;
        if (kind == 1)
          decorated = (1u << n) - 1u;
        else
          for (int k = 0; k < n; ++k) decorated |= 1u << (used[k] - 1);
        boundary_type->preset_finite_element(decorated);
        // The corners carry their translations only.
        for (int k = 1; k <= boundary_type->node_dofs.GetSize(); ++k) boundary_type->node_dofs(k) = 7u;
        for (int k = 1; k <= boundary_type->node_local_dofs.GetSize(); ++k) boundary_type->node_local_dofs(k) = 7u;
        auto* body = new ZKElementBodyLoad;
        static_cast<ZKElementLoad&>(*body) = static_cast<const ZKElementLoad&>(*load);
        body->components = load->components;
        if (load->projection.GetSize() > 0) {
          const double projection = boundary_type->calculate_boundary_load_projection_coeff(&part_element, load);
          for (int k = 1; k <= body->components.GetSize(); ++k) body->components(k) *= projection;
        }
        Op_UM<ZKObject*>& entry = part_element.data_list.GetAtGrowF(1);
        entry = static_cast<ZKObject*>(body);
        boundary_type->set_finite_element(group, 0x200u, 1);
        applied = true;
        load->calculate_tmp_ref_v1_vector(element, model, boundary_type->tmp_ref_v1_vector);
        ZKGeometry* geometry = model->get_geometry_ptr(static_cast<int>(group->geometry));
        const double t = geometry != nullptr ? geometry->get_thickness() : 1.0;
        boundary_type->add_element_load_to_rhs_bcs(1, group, &part_element, nullptr, multiplier / t, 0, 1, a8, a9);
        boundary_type->tmp_ref_v1_vector.RemoveAll();
        RCVO* g_load = nullptr;
        RCVO* l_load = nullptr;
        RMO* turn = nullptr;
        int pos = -1;
        get_object_ptr(heap, "ElementLoad", pos, g_load, -1, 0);
        get_object_ptr(heap, "LocalElemForces", pos, l_load, -1, 0);
        get_object_ptr(heap, "DofsTransf", pos, turn, -1, 0);
        for (int k = 0; k < n; ++k)
          for (int j = 1; j <= 3; ++j) {
            double v = g_load != nullptr && 3 * k + j <= g_load->rows() ? (*g_load)(3 * k + j) : 0.0;
            if (body->local != 0 && l_load != nullptr && turn != nullptr)
              for (int i = 1; i <= 3 && i <= turn->rows() && j <= turn->columns(); ++i)
                v += 3 * k + i <= l_load->rows() ? (*turn)(i, j) * (*l_load)(3 * k + i) : 0.0;
            add_corner_force(model, rhs, static_cast<int>(part_element.incidences(k + 1)), j, v);
          }
        if (load->multiple == 0) break;
      }
    }
  } catch (...) {
    // Reported with the element and counted: the step ends instead of losing the load.
    const CString label = element->label(model, group);
    const CString text = CString("\nwhile computing add_element_boundary_load_to_rhs_bcs for : ") + label;
#pragma omp critical(zk_element_error_messages)
    {
      try {
        throw;
      } catch (ZKException* x) {
        x->ReportError(text.GetString(), MB_OK, 0);
        x->Delete();
      } catch (CException* x) {
        ZKException::ReportError(x, text.GetString());
        x->Delete();
      } catch (std::exception& x) {
        ZKException::ReportError(x, text.GetString());
      } catch (...) {
        ZKException::ReportError(
            (CString("Unhandled exception while computing add_element_boundary_load_to_rhs_bcs for : ") + label)
                .GetString());
      }
    }
    if ((processing_flags & ZK_IGNORE_ELEMENT_TYPE_EXCEPTION) == 0) {
#pragma omp atomic
      ++ZKException::number_of_mthread_exceptions;
    }
  }
  if (applied) set_finite_element(group, 0x200u, 1);
}
