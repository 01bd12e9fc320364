// ZKIsoIdealisation<11> (GAP_3D): the interface between two faces in space, two triangles
// (6 or 12 nodes) or two quadrilaterals (8 or 16 nodes) lying on each other. Pair j joins
// the face-1 node of table entry j with the face-2 node of entry j + offset (offset 6 for
// triangles, 8 for quadrilaterals). The frame's rows 1 and 2 lie in the faces, row 3 is
// their normal; the strain is the relative displacement of face 1 against face 2 along
// the three axes. Gaps take no body loads, initial strains or stresses and have no
// geometric nonlinearity.
#pragma once

#include "ZKIsoIdealisation/ZKIsoIdealisation.h"

template <>
class ZKIsoIdealisation<GAP_3D> : public ZKIsoIdealisationParams<GAP_3D> {
 public:
  static constexpr bool is_truss = false;
  static constexpr int dofs = 3;
  static constexpr unsigned default_key = 7u;
  // Pair tables as stored: entries 1..offset face 1, offset + 1.. face 2.
  static constexpr int triangle_table[13] = {0, 1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12};
  static constexpr int quadrilateral_table[17] = {0, 1, 2, 3, 4, 9, 10, 11, 12, 5, 6, 7, 8, 13, 14, 15, 16};
  // 8 or 16 nodes: quadrilateral faces; 6 or 12: triangles; 0 for any other count.
  static constexpr int offset(int nodes) {
    return nodes == 8 || nodes == 16 ? 8 : nodes == 6 || nodes == 12 ? 6 : 0;
  }
  static constexpr int entry(int nodes, int k) {
    return offset(nodes) == 8 ? quadrilateral_table[k] : triangle_table[k];
  }
  static constexpr int face1(int nodes, int pair) { return entry(nodes, pair); }
  static constexpr int face2(int nodes, int pair) { return entry(nodes, pair + offset(nodes)); }

  std::atomic<int32_t> g2l_record_position{-1};
  EvalParser axis_parser;  // kept for the layout; evaluations use the thread's own

  ZKIsoIdealisation() = default;
  ZKIsoIdealisation(const ZKIsoIdealisation& src)
      : ZKIsoIdealisationParams<GAP_3D>(src), g2l_record_position(src.g2l_record_position.load(std::memory_order_relaxed)) {}
  ZKIsoIdealisation& operator=(const ZKIsoIdealisation&) { return *this; }
  virtual ~ZKIsoIdealisation() = default;
  virtual void Serialize(CArchive&) {}

  // The frame into T and the dof transformation's top-left 3 x 3 block, the pair
  // midpoints' in-face coordinates into X (one column per pair, row 3 zero); 303 with "0"
  // for an unsupported node count.
  virtual void calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM& T,
                                                               RM& dof_T);
  // "AVER_G2L_TRANSF_MATRIX" := T.
  virtual int calculate_aver_elem_G2L_node_transf_matrix(ZKElement* element, int nodes, RM& X, RM& T);
  // Three values per node, turned into the frame unless the node's dofs are the element's.
  virtual void get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM& dof_T, RCV& node_work, RCV& u,
                                        ZKElementType* type);
  // Not available: 303.
  virtual void get_masked_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, unsigned, unsigned mask,
                                               RM& dof_T, RCV& node_work, RCV& u, ZKElementType* type);

  // B (3 x 3n): +h_j on the face-1 node of pair j, -h_j on its partner, per direction.
  void calculate_b(RCV* h, RM*, RM&, RM& B, RM* G, int nodes, RM&, RCV*) {
    B.zero();
    if (G != nullptr) G->zero();
    if (offset(nodes) == 0)
      zk_ideal::raise_assertion(__LINE__, "Sources/Include/ZKIsoIdealisation/calculate_b(GAP_3D)", "0");
    for (int j = 1; j <= nodes / 2; ++j)
      for (int c = 1; c <= 3; ++c) {
        B(c, 3 * (face1(nodes, j) - 1) + c) = (*h)(j);
        B(c, 3 * (face2(nodes, j) - 1) + c) = -(*h)(j);
      }
  }
  void add_nonlinear_strains(RM&, RCV&, RCV&, RM&) {}
  void add_b_l1(RCV*, RM&, RM&, int, RM&, RCV&, RM&) {}
  void calculate_ttau(RCV&, RM&) {}
  void add_to_ttau(RCV&, RM&) {}
  void calculate_elem_mass(int nodes, RCV& h, double factor, RM& mass) {
    zk_ideal::add_consistent_mass(nodes, h, factor, mass, 3, 3);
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
