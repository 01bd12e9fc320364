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
#include "ZKIsoElement/ZKFaceElementLoad.h"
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
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  std::unique_ptr<ZKElementType> boundary_type;
  CString boundary_name;
  bool applied = false;
  try {
    for (int at = 0; ZKElementBoundaryLoad* load = zk_face_load::next_boundary_load(list, at);) {
      if (load->nodes_name.IsEmpty()) continue;
      const int nodes = element->incidences.GetSize();
      if (nodes > 32) throw_zk(ZKException, 303, "number_of_element_nodes<=8*sizeof(ZKInt)");
      // The load keeps its nodes by element position; the faces go by brick number.
      unsigned key = load->boundary_node_key;
      if (key == 0) {
        AB_UM<int, int>* ids = zk_face_load::node_list(model, load);
        if (ids == nullptr) continue;
        key = zk_face_load::loaded_nodes(*ids, element, nodes < 12 ? nodes : 12);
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
        const int part = zk_face_load::next_loaded_part(parts, count, marks, mask);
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
        zk_face_load::part_type(boundary_type, boundary_name, name);
        int E[9];
        for (int k = 0; k < n; ++k) E[k] = position_of(B[k]);
        ZKElement part_element;
        zk_face_load::set_part_nodes(part_element, element, E, n, false);
        unsigned decorated = 0;
        if (kind == 1)
          decorated = (1u << n) - 1u;
        else
          for (int k = 0; k < n; ++k) decorated |= 1u << (used[k] - 1);
        boundary_type->preset_finite_element(decorated);
        // The corners carry their translations only.
        for (int k = 1; k <= boundary_type->node_dofs.GetSize(); ++k) boundary_type->node_dofs(k) = 7u;
        for (int k = 1; k <= boundary_type->node_local_dofs.GetSize(); ++k) boundary_type->node_local_dofs(k) = 7u;
        ZKElementBodyLoad* body =
            zk_face_load::attach_body_load(part_element, load, boundary_type.get(), &part_element);
        // Applied from here on: even a failure below leaves this type's scratch to set up again.
        applied = true;
        zk_face_load::add_part_load(model, group, group, boundary_type.get(), element, part_element, load, multiplier,
                                    a8, a9);
        const zk_face_load::PartLoads forces = zk_face_load::find_part_loads(heap);
        for (int k = 0; k < n; ++k)
          for (int j = 1; j <= 3; ++j)
            add_corner_force(model, rhs, static_cast<int>(part_element.incidences(k + 1)), j,
                             forces.at(k, j, body->local != 0));
        if (load->multiple == 0) break;
      }
    }
  } catch (...) {
    // Reported with the element and counted: the step ends instead of losing the load.
    zk_face_load::report_current_exception(this, element->label(model, group));
  }
  if (applied) set_finite_element(group, 0x200u, 1);
}
