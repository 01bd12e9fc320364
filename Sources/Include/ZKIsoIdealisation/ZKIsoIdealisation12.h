// ZKIsoIdealisation<12> (LAYERED_SHELL): the kinematics of the degenerated (Ahmad) shell of
// 18 element nodes in 9 pairs through the thickness. Per pair: the director frame (v1, v2
// in the surface, vn from the second-face node to the first) and the current thickness
// from the degenerated-shell routines, the transformation between the pair's global values
// and its five shell dofs (three translations of the mid-surface point, two rotations).
// Shell strains and stresses: e_xx, e_yy, g_xy, g_zx, g_yz. Most members have their own
// argument lists and are not virtual; the element owns the integration through the
// thickness.
#pragma once

#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"

class ZKGeometry;
class ZKMaterial;
class ZKMaterPoint;

template <>
class ZKIsoIdealisationParams<LAYERED_SHELL> {
 public:
  AB_UM<int, int> first_face_nodes;   // pair k: its node on the first face
  AB_UM<int, int> second_face_nodes;  // pair k: its node on the second face
  AB_UM<int, int> node_pair_signs;    // element node j: +pair on the first face, -pair on the second

  ZKIsoIdealisationParams();
  ZKIsoIdealisationParams(const ZKIsoIdealisationParams& src);
  ZKIsoIdealisationParams& operator=(const ZKIsoIdealisationParams&) { return *this; }
  ~ZKIsoIdealisationParams() = default;
};

template <>
class ZKIsoIdealisation<LAYERED_SHELL> : public ZKIsoIdealisationParams<LAYERED_SHELL> {
 public:
  std::atomic<int32_t> g2l_record_position{-1};
  EvalParser axis_parser;  // kept for the layout; evaluations use the thread's own

  ZKIsoIdealisation() = default;
  // The tables are the constant ones, never the source's.
  ZKIsoIdealisation(const ZKIsoIdealisation& src)
      : ZKIsoIdealisationParams<LAYERED_SHELL>(),
        g2l_record_position(src.g2l_record_position.load(std::memory_order_relaxed)) {}
  ZKIsoIdealisation& operator=(const ZKIsoIdealisation&) { return *this; }
  virtual ~ZKIsoIdealisation() = default;
  virtual void Serialize(CArchive&) {}
  // Not available: 303.
  virtual void get_masked_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, unsigned, unsigned mask,
                                               RM& dof_T, RCV& node_work, RCV& u, ZKElementType* type);

  // The director frames (3 x 27, v1 v2 vn per pair) and thicknesses of the pairs, then per
  // pair its local-to-global and global-to-local transformations (6 x 5 and 5 x 6 for a
  // translational pair, the 5 x 5 ones for a rotational pair).
  void calculate_elem_local_coords_and_transf_matrices(ZKElement* element, ZKGeometry* geometry, int pairs, RM& X,
                                                       RM& R, RM& frames, RM& work, RCV& thickness, RM& axes,
                                                       RM& l2g_local, RM& l2g, RM& g2l_local, RM& g2l,
                                                       AO_RM<RM>& local_to_global, AO_RM<RM>& global_to_local,
                                                       RMO& coords);
  // The frames, then "AVER_G2L_TRANSF_MATRIX" := the mean of pairs 1 to 4's frames as rows.
  int calculate_aver_elem_G2L_node_transf_matrix(ZKElement* element, ZKGeometry* geometry, int pairs, RM& X, RM& R,
                                                 RM& frames, RM& work, RCV& thickness, RM& axes, RMO& coords);
  // Five shell values per pair from the pair's global values.
  void get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, AO_RM<RM>& global_to_local, RCV& five,
                                RCV& six, RCV& node_work, RCV& u);
  // The first body load's first three components times the multiplier and its coefficient.
  int add_elem_body_load(ZKElement* element, ZKElementObjectList& list, double multiplier, double out[3]);
  // The initial strain (shell map) and the temperature, interpolated over the faces, on the
  // two normal components.
  int add_initial_strains(ZKElementObjectList& current, ZKElementObjectList& total, RM* H, double zeta, double alpha,
                          double f, int ip, AB_UM<double, double>& scratch, RCV& strain);
  int add_initial_stresses(ZKElementObjectList& current, double f, int ip, AB_UM<double, double>& scratch,
                           RCV& stress) {
    return zk_ideal::add_initial_values(current, 1, f, ip, scratch, stress, shell_map, 5);
  }
  // The stress of the initial strains and temperature (D times them) less a cable prestress.
  int add_stresses_from_initial_strains_and_temperature_load(ZKMaterial& material, ZKMaterPoint& point,
                                                             ZKElementObjectList& current, ZKElementObjectList& total,
                                                             RM* H, double zeta, double alpha, RM& D, RCV& initial,
                                                             double f, int ip, AB_UM<double, double>& scratch,
                                                             RCV& stress) {
    if (!(std::fabs(f) > zk_ideal::kNegligibleFactor)) return 0;
    initial.zero();
    const int contributed = add_initial_strains(current, total, H, zeta, alpha, f, ip, scratch, initial);
    return zk_ideal::add_stresses_of_initial_strains(material, point, current, D, initial, stress, 5, contributed,
                                                     true);
  }
  // mass += factor N^T N (work := factor N^T N).
  void calculate_elem_mass(RM& N, double factor, RM& work, RM& mass);

  // Shell components from the general ones: xx, yy, xy, zx, yz.
  static constexpr int shell_map[5] = {1, 2, 4, 6, 5};

 private:
  void director_frames(ZKElement* element, ZKGeometry* geometry, int pairs, RM& X, RM& R, RM& frames, RM& work,
                       RCV& thickness, RMO& coords);
};
