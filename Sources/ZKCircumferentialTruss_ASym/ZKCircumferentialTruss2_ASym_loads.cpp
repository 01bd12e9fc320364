// Surface loads on the ring band: a boundary load on the band's chord is integrated as a
// body load by the plane two-node truss over the chord, on a private copy of the group (the
// model's group and element type stay as they are, so other threads may go on with them),
// with the factor 2 pi r / A that turns the line load into the load on the ring.
#include <memory>
#include <string>

#include "ZKCircumferentialTruss_ASym/ZKCircumferentialTruss_ASym.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"

template <int N>
void ZKCircumferentialTrussType<N>::add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element,
                                                                         ZKGlobalVector* rhs, double factor, int a,
                                                                         int b) {
  if constexpr (!band) return;
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  if (list.FindKindOfClassF(ZKElementBoundaryLoad::GetThisClass(), 1, 0, 1) < 1) return;
  ZKFEModel* model = zk_iso::current_model();
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  std::unique_ptr<ZKElementType> truss;
  std::unique_ptr<zk_face_load::PrivateGroup> own;
  CString truss_name;
  RCV result(element_dofs);
  result.zero();
  bool computed = false;
  try {
    for (int position = 0; ZKElementBoundaryLoad* load = zk_face_load::next_boundary_load(list, position);) {
      const unsigned mask = zk_face_load::load_node_mask(model, load, element);
      if (mask == 0) continue;
      const int kind = load->boundary_type != 0 ? load->boundary_type : (model->get_dimension() == 3 ? 2 : 1);
      bool taken = false;
      for (;;) {
        // The one edge, the chord 1-2, once per load when both its nodes are loaded.
        const bool edge = !taken && kind == 1 && element_shape == 1 && (mask & 3u) == 3u;
        taken = taken || edge;
        const int E[2] = {1, 2};
        const int m = edge ? 2 : 0;
        const unsigned in_edge = edge ? 3u : 0u;
        if ((mask & ~in_edge) != 0 && load->multiple == 0)
          throw_zk(ZKFEModelExc, 342, element->label(model, group), load->label(model, nullptr),
                   std::to_string(mask).c_str());
        if (m > 1) {
          if (model->get_space_type() != 4) throw_zk(ZKException, 303, "0");
          const CString name = CString("ZKIsoTruss") + std::to_string(m).c_str() + "_2D";
          ZKElementType* type = zk_face_load::part_type(truss, truss_name, name);
          if (own == nullptr) own = std::make_unique<zk_face_load::PrivateGroup>(*group);
          ZKElement part;
          zk_face_load::set_part_nodes(part, element, E, m, true);
          double radius = 0.0;
          for (int k = 0; k < m; ++k) {
            type->node_dofs(k + 1) = node_dofs(E[k]);
            type->node_local_dofs(k + 1) = node_local_dofs(E[k]);
            radius += zk_ideal::node_coord(model, element, E[k], 1) / m;
          }
          if (zk_face_load::distinct_nodes(element, E, m) >= 2) {
            type->preset_finite_element((1u << m) - 1u);
            ZKElementBodyLoad* body = zk_face_load::attach_body_load(part, load, this, &part);
            zk_face_load::add_part_load(model, group, &own->group, type, element, part, load,
                                        6.283185307179586 * radius * factor, a, b, &computed);
            const zk_face_load::PartLoads forces = {zk_scratch_object<RCVO>(heap, -1, "ElementLoad"),
                                                    zk_scratch_object<RCVO>(heap, -1, "LocalElemForces"),
                                                    zk_scratch_object<RMO>(heap, -1, "DofsTransf")};
            for (int k = 0; k < m; ++k)
              for (int d = 1; d <= 2; ++d) result(2 * (E[k] - 1) + d) += forces.at(k, d, body->local != 0, 2);
          }
        }
        if (!(edge && load->multiple != 0)) break;
      }
    }
  } catch (...) {
    zk_face_load::report_current_exception(this, element->label(model, group));
  }
  if (!computed) return;
  // The truss used this thread's scratch: the element's dofs map and this type's scratch
  // are set up again before the loads go in.
  ZKGlobalMatrix::set_up_element_dofs_mapping(static_cast<int>(group->group_id), zk_iso::element_index(group, element),
                                              nullptr);
  set_finite_element(group, zk_request::ELEMENT_LOADS, 1);
  zk_face_load::assemble(model, rhs, static_cast<int>(group->group_id), zk_iso::element_index(group, element), result);
}

template void ZKCircumferentialTrussType<CIRCUMFERENTIAL_TRUSS_ASYM>::add_element_boundary_load_to_rhs_bcs(
    ZKElementGroup*, ZKElement*, ZKGlobalVector*, double, int, int);
template void ZKCircumferentialTrussType<CIRCUMFERENTIAL_TRUSS2_ASYM>::add_element_boundary_load_to_rhs_bcs(
    ZKElementGroup*, ZKElement*, ZKGlobalVector*, double, int, int);
