// ZKIsoIdealisation<10> (GAP_2D): the plane interface of four or six nodes, two faces of
// two or three nodes lying on each other. Node pairs (face 1, face 2): (1, 4), (2, 3) and
// (5, 6). The frame's row 1 runs along the faces (from node 2 to node 1 for nodes
// numbered counterclockwise), row 2 is normal to them and points from face 2 to face 1;
// the strain is the relative displacement of face 1 against face 2 in that frame, so its
// second component is positive when the faces separate. Gaps take no body loads,
// initial strains or stresses and have no geometric nonlinearity.
#pragma once

#include "ZKIsoIdealisation/ZKIsoIdealisation.h"

template <>
class ZKIsoIdealisation<GAP_2D> : public ZKIsoIdealisationParams<GAP_2D> {
 public:
  static constexpr bool is_truss = false;
  static constexpr int dofs = 2;
  static constexpr unsigned default_key = 3u;
  // Entry k (1..3): the face-1 node of pair k; entry k + 3 its face-2 partner.
  static constexpr int pair_table[7] = {0, 1, 2, 5, 4, 3, 6};
  static int face1(int pair) { return pair_table[pair]; }
  static int face2(int pair) { return pair_table[pair + 3]; }

  std::atomic<int32_t> g2l_record_position{-1};

  ZKIsoIdealisation() = default;
  ZKIsoIdealisation(const ZKIsoIdealisation& src)
      : ZKIsoIdealisationParams<GAP_2D>(src), g2l_record_position(src.g2l_record_position.load(std::memory_order_relaxed)) {}
  ZKIsoIdealisation& operator=(const ZKIsoIdealisation&) { return *this; }
  virtual ~ZKIsoIdealisation() = default;
  virtual void Serialize(CArchive&) {}

  // The frame into T (and the dof transformation), the pair midpoints in the frame into
  // X (one column per pair); 303 when a midpoint is off the faces' line by L / 1000.
  virtual void calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM& T,
                                                               RM& dof_T);
  // "AVER_G2L_TRANSF_MATRIX" := T.
  virtual int calculate_aver_elem_G2L_node_transf_matrix(ZKElement* element, int nodes, RM& X, RM& T);
  // Two values per node, turned into the frame unless the node's dofs are the element's.
  virtual void get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM& dof_T, RCV& node_work, RCV& u,
                                        ZKElementType* type);
  // Not available: 303.
  virtual void get_masked_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, unsigned, unsigned mask,
                                               RM& dof_T, RCV& node_work, RCV& u, ZKElementType* type);

  // B (2 x 2n): +h_k on the face-1 node of pair k, -h_k on its partner.
  void calculate_b(RCV* h, RM*, RM&, RM& B, RM* G, int nodes, RM&, RCV*) {
    B.zero();
    if (G != nullptr) G->zero();
    for (int k = 1; k <= nodes / 2; ++k)
      for (int c = 1; c <= 2; ++c) {
        B(c, 2 * (face1(k) - 1) + c) = (*h)(k);
        B(c, 2 * (face2(k) - 1) + c) = -(*h)(k);
      }
  }
  void add_nonlinear_strains(RM&, RCV&, RCV&, RM&) {}
  void add_b_l1(RCV*, RM&, RM&, int, RM&, RCV&, RM&) {}
  void calculate_ttau(RCV&, RM&) {}
  void add_to_ttau(RCV&, RM&) {}
  // h holds the values of the mid-line points (one per pair): each node of pair k takes
  // half of h_k, so the nodes' values sum to one and the total mass is the factor.
  void calculate_elem_mass(int nodes, RCV& h, double factor, RM& mass) {
    if (h.rows() >= nodes) {
      zk_ideal::add_consistent_mass(nodes, h, factor, mass, 2, 2);
      return;
    }
    RCV node_h(nodes);
    node_h.zero();
    for (int k = 1; k <= nodes / 2 && k <= h.rows(); ++k) {
      node_h(face1(k)) = h(k) / 2.0;
      node_h(face2(k)) = h(k) / 2.0;
    }
    zk_ideal::add_consistent_mass(nodes, node_h, factor, mass, 2, 2);
  }
  int add_initial_strains(ZKElementObjectList&, ZKElementObjectList&, const RCV&, double, double, int,
                          AB_UM<double, double>&, RCV&) {
    return 0;
  }
  int add_initial_stresses(ZKElementObjectList&, double, int, AB_UM<double, double>&, RCV&) { return 0; }
  // Gaps take no initial strains: only a cable prestress acts (on stress 1).
  int add_stresses_from_initial_strains_and_temperature_load(ZKMaterial& material, ZKMaterPoint& point,
                                                             ZKElementObjectList& current, ZKElementObjectList&,
                                                             const RCV&, double, RM& D, RCV& initial, double f, int,
                                                             AB_UM<double, double>&, RCV& stress) {
    if (!(std::fabs(f) > zk_ideal::kNegligibleFactor)) return 0;
    initial.zero();
    return zk_ideal::add_stresses_of_initial_strains(material, point, current, D, initial, stress, 0, 0, true);
  }
  int add_elem_body_load(ZKElement*, int, RCV&, double, ZKElementObjectList&, double, RCV&, RCV&, int&,
                         ZKElementType*) {
    return 0;
  }
};
