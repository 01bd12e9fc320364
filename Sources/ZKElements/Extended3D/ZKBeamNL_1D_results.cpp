// Results and geometric queries of the nonlinear 1D beam: the section forces
// "M_N_Q_BEAM" at the element nodes, the section size at a node, the sizes a material
// asks of a point, the element's box and its corner numbering.
#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKBeamFrame.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKJacobianCheck.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKCrackBandDirection.h"

namespace {

// Returns null for a missing group, an id below 1 or a geometry of another class. Callers in the
// size queries take null as "no section known" and fall back, instead of failing.
ZKBeam1DGeometry* group_beam_geometry(ZKFEModel* model, const ZKElementGroup* group) {
  const int id = group != nullptr ? static_cast<int>(group->geometry) : 0;
  return model != nullptr && id >= 1 ? dynamic_cast<ZKBeam1DGeometry*>(model->get_geometry_ptr(id)) : nullptr;
}

// Group ids count from 1; an id outside the model's groups gives null, which group_beam_geometry
// accepts.
ZKElementGroup* group_of(ZKFEModel* model, ZKElement* element) {
  const int g = static_cast<int>(element->element_id.group_id);
  return g >= 1 && g <= model->element_groups.GetSize() ? &model->element_groups(g) : nullptr;
}

// Evaluates a section equation at a point, with x, y and z bound to its coordinates, so sections
// may vary along the beam. `x` must hold three components. The parser belongs to the thread, so
// parallel calls do not share it.
double evaluate_at(const CString& eqn, const RCV& x) {
  EvalParser& parser = ZKIsoIdealisation<BEAM_NL_1D>::thread_parser();
  return parser.evaluate(eqn.GetString(), 3, "x", x(1), "y", x(2), "z", x(3));
}

}  // namespace

// Turns point stresses into six section forces at each node. Each force is the section area times
// a shape-weighted mean of stress or of stress times lever arm: item 1 is the axial force, 2 and 3
// the shears, 4 the torsion, 5 and 6 the bending moments. The Gauss loop fills numerators and
// denominators, and the division comes only when the results are written to `target`.
int ZKBeamNL_1D::calculate_element_intergrate_smooth(int group_index, int element_index, ZKDataAttr*,
                                                     ZKDataAttr* target) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  const int n = nodes_n;
  const CString label = element->label(model, group);
  ZKBeam1DGeometry* g = beam_geometry(model, group, label);
  ZKElementState* state = dynamic_cast<ZKElementState*>(element->element_state());

  RMO X(3, n), Vt(n, 3), Vs(n, 3), J(3, 3), Jinv(3, 3), dhdr(n, 1), dh_work;
  RCVO a(n), b(n), h(n);
  RRV point_work;
  RM none;
  RMO* vs = nullptr;
  RMO* vt = nullptr;
  int at = -1;
  get_object_ptr(element->internal_data_list(), "VS_T_Vector", at, vs, -1, 0);
  get_object_ptr(element->internal_data_list(), "VT_T_Vector", at, vt, -1, 0);
  // One director without the other is an inconsistent element and throws. With neither stored,
  // calculate_vs_vt is asked to build them.
  if ((vs == nullptr) != (vt == nullptr))
    throw_zk(ZKException, 303, vs == nullptr ? "!calc_vs_vt_a_b_from_scratch" : "calc_vs_vt_a_b_from_scratch");
  const int build = vs == nullptr ? 1 : 0;
  // Works on copies, so this results pass does not write into the element's director records.
  if (!build) Vs = static_cast<const RM&>(*vs), Vt = static_cast<const RM&>(*vt);
  calculate_elem_local_coords_and_transf_matrices(element, n, X, none, none);

  // Indexed from 1 for up to three nodes and six forces; row and column 0 stay unused.
  double lhs[4] = {0, 0, 0, 0}, rhs[4][7] = {};
  double r_k[7], w_k[7];
  // The rule arrays are also read from index 1, so seven entries hold at most six stations.
  gauss_rule(g->ips_in_r, r_k, w_k);
  const double e = model->get_negligible_absolute_size_error(0.0);
  double volume = 0.0;
  int ip = 0;
  RCV sigma(6);
  for (int k = 1; k <= g->ips_in_r; ++k) {
    shape_values(n, r_k[k], h, dhdr);
    if (k == 1)
      calculate_vs_vt(build, nullptr, X, g, dh_work, point_work, n, element, nullptr, Vt, Vs, nullptr, nullptr, a,
                      b);
    // Width and height at the station, interpolated from the nodal sizes. They need `b` and `a`,
    // so calculate_vs_vt has to run at the first station before this line.
    double bw = 0.0, hh = 0.0;
    for (int i = 1; i <= n; ++i) bw += h(i) * b(i), hh += h(i) * a(i);
    int cursor = 0;
    ZKBeamNL_1DSectionPoint p;
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, &h, &X, p) != 0) {
      if (p.is_void) continue;
      double weight = p.weight;
      if (p.bar > 0) weight *= g->reduction_factor(p.bar, element, &h);
      double det = 0.0;
      calculate_dxdr(n, element, p.s, p.t, a, b, h, dhdr, Vt, Vs, J, Jinv, det);
      zk_jacobian::check_cube(det, e, processing_flags, label);
      const double w = det * w_k[k] * weight;
      // Volume is summed before the material and stress tests, so points without material, state
      // or stress still count in it, though not in the means.
      volume += w;
      int own = 0;
      const int mid = get_mater_ip_prop_id(p.ip, group, element, own) != 0 ? own : p.material;
      ZKMaterial* material = mid > 0 ? model->get_material_ptr(mid) : nullptr;
      if (material == nullptr || state == nullptr) continue;
      sigma.zero();
      // A point that yields no stress is left out of both `rhs` and `lhs`, so it does not pull the
      // mean towards zero.
      if (state->get_element_sigma(*material, p.ip, sigma, ZKStressIdealisationParams::THREE_D) == 0) continue;
      const double s_rr = sigma(1), t_rs = sigma(4), t_rt = sigma(6);
      for (int l = 1; l <= n; ++l) {
        // The area bw * hh is in the numerator only. A uniform axial stress of 1000 on a 0.2 by
        // 0.3 section gives 0.06 * 1000 = 60 at each node, whatever the length, because h(l) * w
        // cancels in the division.
        const double V = bw * hh * h(l) * w;
        rhs[l][1] += V * s_rr;
        // p.t * hh / 2 is the lever arm, since p.t runs from -1 to 1 over the height. For a stress
        // S * t the mean of t * t over a solid section is 1/3, giving S * bw * hh * hh / 6, the
        // usual bending result; 0.2 by 0.3 gives 0.003 * S.
        rhs[l][5] += V * s_rr * p.t * hh / 2.0;
        rhs[l][6] -= V * s_rr * p.s * bw / 2.0;
        rhs[l][2] += V * t_rs;
        // Torsion has two parts: the rs shear acting at its t arm with a minus sign, and the rt
        // shear at its s arm with a plus sign.
        rhs[l][4] -= V * t_rs * p.t * hh / 2.0;
        rhs[l][3] += V * t_rt;
        rhs[l][4] += V * t_rt * p.s * bw / 2.0;
        lhs[l] += h(l) * w;
      }
    }
  }
  element->set_volume(volume);
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = group_index, ids(2) = element_index;
  for (int l = 1; l <= n; ++l) {
    ids(3) = l;
    unsigned depth = 3;
    target->set_location(ids, depth);
    for (int j = 1; j <= 6; ++j) {
      double* item = static_cast<double*>(target->item_ptr(j));
      // A node that received no weight gets 0 and not a division by zero, so an element without
      // state writes zeros.
      if (item != nullptr) *item = lhs[l] != 0.0 ? rhs[l][j] / lhs[l] : 0.0;
    }
  }
  return 1;
}

// Integration-point values to the element nodes: the shape-weighted means over the
// section points (lumped weights).
void ZKBeamNL_1D::calculate_element_smooth(int group_index, int element_index, ZKDataAttr* source,
                                           ZKDataAttr* target) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  const int n = nodes_n;
  const CString label = element->label(model, group);
  ZKBeam1DGeometry* g = beam_geometry(model, group, label);
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = group_index, ids(2) = element_index;
  const int total = get_total_number_of_integ_points(group, element);
  int first = 0;
  // Looks for the first point that has data in `source`. Status 2 means found, 1 means go on, and
  // any other status throws. The search also leaves `source` placed at that point, and the item
  // count read next depends on it.
  for (int p = 1; p <= total && first == 0; ++p) {
    ids(3) = p;
    unsigned depth = 0;
    const unsigned status = source->set_location(ids, depth);
    if (status == 2) first = p;
    else if (status != 1) throw_zk(ZKException, 303, "0");
  }
  const int items = first > 0 ? source->number_of_items() : 0;
  if (first == 0 || items < 1) throw_zk(ZKException, 303, "0");

  RMO X(3, n), Vt(n, 3), Vs(n, 3), J(3, 3), Jinv(3, 3), dhdr(n, 1), dh_work, rhs(n, items);
  RCVO a(n), b(n), h(n), lhs(n);
  RRV point_work;
  RM none;
  rhs.zero();
  lhs.zero();
  RMO* vs = nullptr;
  RMO* vt = nullptr;
  int at = -1;
  get_object_ptr(element->internal_data_list(), "VS_T_Vector", at, vs, -1, 0);
  get_object_ptr(element->internal_data_list(), "VT_T_Vector", at, vt, -1, 0);
  if ((vs == nullptr) != (vt == nullptr))
    throw_zk(ZKException, 303, vs == nullptr ? "!calc_vs_vt_a_b_from_scratch" : "calc_vs_vt_a_b_from_scratch");
  const int build = vs == nullptr ? 1 : 0;
  if (!build) Vs = static_cast<const RM&>(*vs), Vt = static_cast<const RM&>(*vt);
  calculate_elem_local_coords_and_transf_matrices(element, n, X, none, none);
  double r_k[7], w_k[7];
  gauss_rule(g->ips_in_r, r_k, w_k);
  const double e = model->get_negligible_absolute_size_error(0.0);
  double volume = 0.0;
  int ip = 0;
  for (int k = 1; k <= g->ips_in_r; ++k) {
    shape_values(n, r_k[k], h, dhdr);
    if (k == 1)
      calculate_vs_vt(build, nullptr, X, g, dh_work, point_work, n, element, nullptr, Vt, Vs, nullptr, nullptr, a,
                      b);
    int cursor = 0;
    ZKBeamNL_1DSectionPoint p;
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, &h, &X, p) != 0) {
      if (p.is_void) continue;
      double weight = p.weight;
      if (p.bar > 0) weight *= g->reduction_factor(p.bar, element, &h);
      double det = 0.0;
      calculate_dxdr(n, element, p.s, p.t, a, b, h, dhdr, Vt, Vs, J, Jinv, det);
      zk_jacobian::check_cube(det, e, processing_flags, label);
      const double w = det * w_k[k] * weight;
      volume += w;
      ids(3) = p.ip;
      unsigned depth = 0;
      // Points without a source record add neither value nor weight; their volume has been counted
      // already.
      if (source->set_location(ids, depth) != 2) continue;
      for (int i = 1; i <= n; ++i) {
        // The same weight goes into the numerator and into `lhs`, so a constant field comes back
        // unchanged. With weights 3 and 1 on values 10 and 20, the node gets (30 + 20) / 4 = 12.5.
        const double m = w * h(i);
        for (int j = 1; j <= items; ++j) {
          const void* value = source->item_ptr(j);
          // Type 5 items are read as double and type 3 as int. Items of other types add nothing,
          // and a null item counts as 0 while its weight still stands.
          const int type = source->item_type(j);
          if (type == 5)
            rhs(i, j) += m * (value != nullptr ? *static_cast<const double*>(value) : 0.0);
          else if (type == 3)
            rhs(i, j) += m * (value != nullptr ? *static_cast<const int*>(value) : 0);
        }
        lhs(i) += m;
      }
    }
  }
  element->set_volume(volume);
  for (int i = 1; i <= n; ++i) {
    ids(3) = i;
    unsigned depth = 0;
    target->set_location(ids, depth);
    for (int j = 1; j <= items; ++j) {
      void* item = target->item_ptr(j);
      if (item == nullptr) continue;
      const double x = lhs(i) != 0.0 ? rhs(i, j) / lhs(i) : 0.0;
      // The target's own item type decides how the mean is stored; an integer item takes the value
      // converted by zkreal_to_zkint.
      if (target->item_type(j) == 5)
        *static_cast<double*>(item) = x;
      else if (target->item_type(j) == 3)
        *static_cast<int*>(item) = zkreal_to_zkint(x);
    }
  }
}

// Gives the section height and width at one element node by evaluating the geometry's equations at
// the node's model coordinates. Without a beam geometry it returns 0 with both sizes set to 0.
// `node` counts from 1 within the element.
int ZKBeamNL_1D::calculate_thickness_at_enode(int node, ZKElement* element, double& height, double& width) {
  height = width = 0.0;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  ZKBeam1DGeometry* g = group_beam_geometry(model, group_of(model, element));
  if (g == nullptr) return 0;
  const RCV& x = model->nodes(static_cast<int>(element->incidences(node))).coords;
  height = evaluate_at(g->cs_height_eqn, x);
  width = evaluate_at(g->cs_width_eqn, x);
  return 1;
}

// The size comes from scratch data in the calling thread's heap, so it refers to the element that
// thread last set up. Thread containers count from 1, hence the + 1. The larger of the two gamma
// factors scales the result.
double ZKBeamNL_1D::integ_point_max_size(ZKElement* element, int, double limit) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  const bool sections = group_beam_geometry(model, group_of(model, element)) != nullptr;
  const double size = zk_beam_frame::point_max_size(*this, heap, ZK_BEAM_NL_1D_SCRATCH_NAMES, sections, 1, limit);
  return std::max(gamma_coeff, gamma_ref) * size;
}

// Measures the element's extent along a given direction: the two end nodes are projected on it and
// widened by the section's share. For a beam of length 2 along x and the axial direction, `across`
// is 0 and the size is 2. For the pure s direction with D = 0.4, both ends project to the same p
// and the size is 0.2.
double ZKBeamNL_1D::integ_point_size_basic(ZKElement* element, int, const RCV& direction, double limit) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  RMO* X = nullptr;
  RMO* C = nullptr;
  int at = -1;
  get_object_ptr(heap, ZK_BEAM_NL_1D_SCRATCH_NAMES[ELEMENT_COORDS], at, X, hints[ELEMENT_COORDS], 0);
  // The coordinates must have been put in this thread's scratch by an earlier set-up of the
  // element; otherwise the call throws.
  if (X == nullptr) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  get_object_ptr(heap, ZK_BEAM_NL_1D_SCRATCH_NAMES[COORDS_TRANSF], at, C, hints[COORDS_TRANSF], 0);
  // The direction in the local axes (r, s, t), then in the global ones.
  double d[3] = {0.0, 0.0, 0.0};
  for (int c = 0; c < std::min(3, direction.rows()); ++c) d[c] = direction(c + 1);
  zk_crack_band::unit(d);
  // Taken while `d` is still in local axes, because the turn on the next line overwrites it with
  // global components.
  const double across = d[1] + d[2];
  zk_crack_band::turn(C, true, d);
  double D = 1.0;
  if (group_beam_geometry(model, group_of(model, element)) != nullptr) {
    double sum = 0.0;
    for (int node = 1; node <= nodes_n; ++node) {
      double height = 0.0, width = 0.0;
      calculate_thickness_at_enode(node, element, height, width);
      sum += (height + width) / 2.0;
    }
    // D is the average over the nodes of the mean of height and width. It stays 1 when the group
    // has no beam geometry.
    D = sum / nodes_n;
  }
  double lo = 1e300, hi = -1e300;
  for (int node : {1, 2}) {
    double p = 0.0;
    for (int c = 1; c <= std::min(3, X->rows()) && node <= X->columns(); ++c) p += (*X)(c, node) * d[c - 1];
    for (double v : {p - across * D / 4.0, p + across * D / 4.0}) lo = std::min(lo, v), hi = std::max(hi, v);
  }
  const double size = hi - lo;
  // A positive limit caps the size before scaling: 1.5 against a size of 2 gives gamma_ref * 1.5,
  // while a limit of 0 is ignored.
  return gamma_ref * (limit > 0.0 && limit <= size ? limit : size);
}

// Computes the position of the section points from the given nodal coordinates, not from the
// model's nodes. A null element is reported on the spot and the call returns with `coords`
// unchanged, whereas a missing group or geometry data throws.
void ZKBeamNL_1D::calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>&, RM& coords, int,
                                               ZKElement* element) {
  if (element == nullptr) {
    ZKFEModelExc* x = new_zk(ZKFEModelExc, 712, CString(GetRuntimeClass()->m_lpszClassName), eltype_name);
    x->ReportError();
    x->Delete();
    return;
  }
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  ZKElementGroup* group = group_of(model, element);
  if (group == nullptr) throw_zk(ZKException, 303, "0");
  const int n = nodes_n;
  ZKBeam1DGeometry* g = beam_geometry(model, group, element->label(model, group));
  // The first committed directors when the element keeps them, else the committed ones.
  RMO* vs = nullptr;
  RMO* vt = nullptr;
  int at = -1;
  get_object_ptr(element->internal_data_list(), "REF_VS_T_Vector", at, vs, -1, 0);
  get_object_ptr(element->internal_data_list(), "REF_VT_T_Vector", at, vt, -1, 0);
  if (vs != nullptr && vt == nullptr) throw_zk(ZKException, 303, "vt_t_value_ptr");
  // The committed pair is looked up only when no reference pair was found, and is built anew when
  // that is missing too.
  if (vs == nullptr) {
    get_object_ptr(element->internal_data_list(), "VS_T_Vector", at, vs, -1, 0);
    get_object_ptr(element->internal_data_list(), "VT_T_Vector", at, vt, -1, 0);
    if ((vs == nullptr) != (vt == nullptr))
      throw_zk(ZKException, 303, vs == nullptr ? "!calc_vs_vt_a_b_from_scratch" : "calc_vs_vt_a_b_from_scratch");
  }
  const int build = vs == nullptr ? 1 : 0;
  RMO X(3, n), Vt(n, 3), Vs(n, 3), dhdr(n, 1), dh_work;
  RCVO a(n), b(n), h(n);
  RRV point_work;
  // Zeroed first because `nodal` may have fewer rows or columns than the element needs; what it
  // lacks stays 0.
  X.zero();
  for (int c = 1; c <= std::min(3, nodal.rows()); ++c)
    for (int i = 1; i <= n && i <= nodal.columns(); ++i) X(c, i) = nodal(c, i);
  if (!build) Vs = static_cast<const RM&>(*vs), Vt = static_cast<const RM&>(*vt);
  // Void cells and points whose number lies beyond the columns of `coords` are skipped below, so
  // their columns keep this zero.
  coords.zero();
  const int rows = std::min(3, coords.rows());
  double r_k[7], w_k[7];
  gauss_rule(g->ips_in_r, r_k, w_k);
  int ip = 0;
  for (int k = 1; k <= g->ips_in_r; ++k) {
    shape_values(n, r_k[k], h, dhdr);
    if (k == 1)
      calculate_vs_vt(build, nullptr, X, g, dh_work, point_work, n, element, nullptr, Vt, Vs, nullptr, nullptr, a, b);
    // x = sum N_i X_i + (S/2) b vs + (T/2) h vt, sizes and directors interpolated.
    double width = 0.0, height = 0.0;
    for (int i = 1; i <= n; ++i) width += h(i) * b(i), height += h(i) * a(i);
    int cursor = 0;
    ZKBeamNL_1DSectionPoint p;
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, &h, &X, p) != 0) {
      if (p.is_void || p.ip < 1 || p.ip > coords.columns()) continue;
      for (int c = 1; c <= rows; ++c) {
        double x = 0.0, s = 0.0, t = 0.0;
        for (int i = 1; i <= n; ++i) x += h(i) * X(c, i), s += h(i) * Vs(i, c), t += h(i) * Vt(i, c);
        // Half the size turns a section coordinate into a distance. With width 0.2, p.s = 1 shifts
        // the point by 0.1 along the s director; with height 0.3, p.t = -0.5 shifts it by -0.075
        // along the t director.
        coords(c, p.ip) = x + p.s / 2.0 * width * s + p.t / 2.0 * height * t;
      }
    }
  }
}

// Widens an existing box by the element's nodes and section. `nodes` must point to an array of
// ZKNode and `limits` to doubles ordered as minimum, maximum for each axis. The box is only ever
// enlarged, so the caller has to start it with usable bounds.
void ZKBeamNL_1D::find_limits(ZKElement* element, void* nodes, void* limits) {
  if (element == nullptr || nodes == nullptr || limits == nullptr) return;
  ZKFEModel* model = FE_Model_Ptr.get();
  ZKBeam1DGeometry* g = model != nullptr ? group_beam_geometry(model, group_of(model, element)) : nullptr;
  const AO<ZKNode>& points = *static_cast<const AO<ZKNode>*>(nodes);
  double* box = static_cast<double*>(limits);
  for (int i = 1; i <= element->incidences.GetSize(); ++i) {
    const int k = static_cast<int>(element->incidences(i));
    if (k < 1 || k > points.GetSize()) continue;
    const RCV& x = points(k).coords;
    // Half of height plus width is never less than the half diagonal, so the box holds the section
    // at the node however it is turned. For 0.3 by 0.4 this gives 0.35 against a half diagonal of
    // 0.25. Without a geometry the bare node counts.
    const double half = g != nullptr ? (evaluate_at(g->cs_height_eqn, x) + evaluate_at(g->cs_width_eqn, x)) / 2.0 : 0.0;
    for (int j = 1; j <= x.size() && j <= 3; ++j) {
      box[2 * j - 2] = std::min(box[2 * j - 2], x(j) - half);
      box[2 * j - 1] = std::max(box[2 * j - 1], x(j) + half);
    }
  }
}

// Gives the four corner nodes of one of three quadrilaterals. With `flag` set, these are the
// consecutive groups 1 to 4, 5 to 8 and 9 to 12; otherwise the second table mixes nodes of
// different groups, so index 2 gives 2, 3, 7, 6. An index outside 1 to 3 throws.
void ZKBeamNL_1D::node_indices_for_3D(int index, int flag, int& a, int& b, int& c, int& d) const {
  static const int with_flag[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  static const int without[3][4] = {{1, 4, 8, 5}, {2, 3, 7, 6}, {9, 10, 12, 11}};
  if (index < 1 || index > 3) throw_zk(ZKException, 303, "0");
  const int* q = flag != 0 ? with_flag[index - 1] : without[index - 1];
  a = q[0], b = q[1], c = q[2], d = q[3];
}
