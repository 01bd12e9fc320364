// Element loads of the nonlinear 1D beam: body loads integrated over the section points
// with the committed directors, added at the element's dofs.
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

int element_index_of(ZKElementGroup* group, const ZKElement* element) {
  const int n = group->elements.GetSize();
  if (n < 1) return 0;
  const std::ptrdiff_t guess = element - &group->elements(1) + 1;
  if (guess >= 1 && guess <= n && &group->elements(static_cast<int>(guess)) == element) return static_cast<int>(guess);
  for (int i = 1; i <= n; ++i)
    if (&group->elements(i) == element) return i;
  return 0;
}

}  // namespace

void ZKBeamNL_1D::add_element_load_to_rhs_bcs(int no_assembly, ZKElementGroup* group, ZKElement* element,
                                              ZKGlobalVector* rhs, double multiplier, int, int body_loads, int,
                                              int) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list;
  if (list.GetSize() < 1 || list.FindClassF(ZKElementBodyLoad::GetThisClass(), 1, 0, 1) < 1) return;
  if (body_loads == 0) return;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  const int n = nodes_n, m = element_dofs;
  const CString label = element->label(model, group);
  ZKBeam1DGeometry* g = beam_geometry(model, group, label);

  RMO X(3, n), J(3, 3), Jinv(3, 3), dhdr(n, 1), dh_work;
  RCVO a(n), b(n), h(n), global(m), local(m);
  RRV point_work;
  RM none;
  bool vs_new = false, vt_new = false;
  auto directors = [&](const char* name, bool& created) {
    RMO* record = nullptr;
    int at = -1;
    get_object_ptr(element->internal_data_list, name, at, record, -1, 0);
    created = record == nullptr;
    if (record == nullptr) allocate_object_ptr(element->internal_data_list, name, at, record, -1);
    if (record->rows() != n || record->columns() != 3) record->SetSize(n, 3);
    return record;
  };
  RMO& Vs = *directors("VS_T_Vector", vs_new);
  RMO& Vt = *directors("VT_T_Vector", vt_new);
  if (vt_new && !vs_new) throw_zk(ZKException, 303, "calc_vs_vt_a_b_from_scratch");
  if (vs_new && !vt_new) throw_zk(ZKException, 303, "!calc_vs_vt_a_b_from_scratch");
  calculate_elem_local_coords_and_transf_matrices(element, n, X, none, none);

  double r_k[7], w_k[7];
  gauss_rule(g->ips_in_r, r_k, w_k);
  const double e = model->get_negligible_absolute_size_error(0.0);
  int ip = 0, added = 0, local_flag = 0;
  for (int k = 1; k <= g->ips_in_r; ++k) {
    shape_values(n, r_k[k], h, dhdr);
    if (k == 1)
      calculate_vs_vt(vs_new ? 1 : 0, nullptr, X, g, dh_work, point_work, n, element, nullptr, Vt, Vs, nullptr,
                      nullptr, a, b);
    int cursor = 0;
    ZKBeamNL_1DSectionPoint p;
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, &h, &X, p) != 0) {
      if (p.is_void) continue;
      double weight = p.weight;
      if (p.bar > 0) weight *= g->reduction_factor(p.bar, element, &h);
      int own = 0;
      const int mid = get_mater_ip_prop_id(p.ip, group, element, own) != 0 ? own : p.material;
      if (mid <= 0) continue;
      double det = 0.0;
      calculate_dxdr(n, element, p.s, p.t, a, b, h, dhdr, Vt, Vs, J, Jinv, det);
      if (det < e * e * e) {
        const CString value = zkreal_to_zkstring(det, 0, 0);
        if ((processing_flags & ZK_IGNORE_NEGATIVE_JACOBIAN) == 0) throw_zk(ZKFEModelExc, 311, value, label);
        ZKFEModelExc* x = new_zk(ZKFEModelExc, 311, value, label);
        x->ReportError();
        x->Delete();
      }
      const double d = det * w_k[k] * weight;
      added |= add_elem_body_load(element, n, h, d, list, multiplier, global, local, local_flag);
    }
  }
  if (no_assembly != 0 || added == 0) return;
  // Loads given in the element's local frame act along the committed directors of their node.
  for (int i = 1; i <= n; ++i) {
    const int o = 6 * (i - 1);
    double vr[3];
    for (int c = 0; c < 3; ++c) vr[c] = Vs(i, 1 + (c + 1) % 3) * Vt(i, 1 + (c + 2) % 3) -
                                        Vs(i, 1 + (c + 2) % 3) * Vt(i, 1 + (c + 1) % 3);
    for (int c = 1; c <= 3; ++c)
      global(o + c) += local(o + 1) * vr[c - 1] + local(o + 2) * Vs(i, c) + local(o + 3) * Vt(i, c);
  }
  if (rhs != nullptr)
    rhs->add_element_vector(static_cast<int>(group->group_id), element_index_of(group, element), global);
  else
    ZKGlobalVector().add_element_vector(model->global_external_loads, static_cast<int>(group->group_id),
                                        element_index_of(group, element), global);
}
