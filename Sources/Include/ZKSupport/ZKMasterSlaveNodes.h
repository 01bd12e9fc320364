// ZKMasterSlaveNodes: ties of slave nodes to master nodes or master elements.
//
//   MASTER PAIRS [DISTANCE d] m1 [REPLACES] s1 m2 s2 ...
//   MASTER GROUPS [DISTANCE d] [SHAPE k] m1 m2 ... REPLACES s ...
//   MASTER LISTS "masters" "slaves" [DISTANCE d] [SEARCH_RADIUS r]
//          [ACCEPT_OUTSIDE_ELEMENT [t] | ACCEPT_OUTSIDE_1ST_ELEMENT [t] |
//           ACCEPT_OUTSIDE_ELEMENT_AND_SMOOTH [t] | REJECT_OUTSIDE_ELEMENT]
//          [SEARCH_MASTER_GROUP_ID g] [SEARCH_MASTER_GROUPS_ID_LIST "groups"]
//   ... [PROCESS_FLAG ...] [SKIP_DOFS_MASK u] [ALLOW_LDOFS_MASK u]
//
// A slave dof d becomes sum c_i times dof d of master i. Pairs and groups interpolate
// the slave's position among their masters; lists tie each slave to a coincident master
// node or, with a negative DISTANCE, to the nodes of a master element around it.
//
// The coefficient operations locate a point in a master element given by its node
// coordinates and return the element's shape-function values there. Shape numbers:
// 1 line, 2 triangle, 3 quadrilateral, 4 hexahedron, 5 tetrahedron, 6 wedge, 8 and 9 the
// solid-shell hexahedron and wedge, 10 and 11 the layered-shell triangle and
// quadrilateral (interpolated on their mid-surface); 0 chooses by the node count.
#pragma once

#include <cstdint>
#include <memory>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKSupport/ZKSupport.h"

class ZKElement;
class ZKElementGroup;
class ZKElementType;
class ZKGeometry;
struct ZKMasterNodeSearch;

// The node vectors of a layered-shell or nonlinear-beam master element at its first c
// nodes, from which its equivalent solid is built. The idealisations that know them live
// in the structures library, which fills the hook below when it loads.
struct ZKEquivalentSolidFrames {
  int ideal = 0;      // 18 layered shell, 17 nonlinear beam, 0 any other element
  int shape = 0;      // the element type's shape number
  unsigned mask = 0;  // shell: the decoration whose numbering node_indices_for_3D follows
  int c = 0;          // nodes used
  RM v1, v2, vn;      // c x 3; shell: v1, v2, normal; beam: vs in v1, vt in v2
  RCV a, b;           // shell: thickness in a; beam: dimensions along vs (a) and vt (b)
};
struct ZKMasterSlaveHooks {
  // Fills the frames of the element's first nodes (coordinates xs, ys, zs; at most n of
  // them) when its type is a layered shell or a nonlinear beam; leaves ideal 0 otherwise.
  void (*equivalent_solid_frames)(ZKElement* element, ZKElementType* type, ZKGeometry* geometry, const RCV& xs,
                                  const RCV& ys, const RCV& zs, int n, ZKEquivalentSolidFrames& frames) = nullptr;
};
ZKMasterSlaveHooks& zk_master_slave_hooks();

class ZKMasterSlaveNodes : public ZKSupport {
  ZK_DECLARE_OBJECT(ZKMasterSlaveNodes, ZKSupport)

 public:
  typedef AO_UM<AB_UM<int, int>, AB_UM<int, int>&> DofMap;
  typedef AO_UM<SId<int, int, ZKNode>, SId<int, int, ZKNode>&> NodeIds;

  // Records of the model's array that one candidate master element produced.
  struct TmpSolutionData {
    int from = 0;
    int to = 0;
  };

  SId<int, int, ZKNode> slave_node;
  NodeIds master_nodes;
  NodeIds cached_master_nodes;
  RCV cached_coeffs;
  RCV cached_coeffs2;
  DofMap dofs_map;
  CString master_list_name;
  CString slave_list_name;
  double distance = 1e-10;
  double search_radius = 1e20;
  unsigned shape = 0;
  unsigned skip_dofs_mask = 0;
  unsigned allow_ldofs_mask = 0;
  int32_t reject_outside_element = 1;
  double outside_tolerance = 1e20;
  int32_t accept_outside_1st_element = 0;
  SId<int, int, ZKElementGroup> search_master_group_id;
  CString search_master_groups_id_list;
  int32_t smooth = 0;
  int32_t suppress_report_statistics = 0;
  // The master nodes' search tree of the last list assembly; copies share it.
  std::shared_ptr<ZKMasterNodeSearch> kd_tree;
  int32_t statistics[13] = {};

  ZKMasterSlaveNodes() : ZKMasterSlaveNodes(0, 0, 1, 1e20, 0, 0) {}
  ZKMasterSlaveNodes(unsigned skip_dofs, unsigned allow_ldofs, int reject_outside, double outside, int accept_first,
                     int smooth_outside);
  ZKMasterSlaveNodes(const ZKMasterSlaveNodes& src);
  ~ZKMasterSlaveNodes() override;
  ZKMasterSlaveNodes& operator=(const ZKMasterSlaveNodes& src);

  void Serialize(CArchive& ar) override;
  void check(ZKFEModel* model, ZKLoadCase* case_of_support) override;
  int is_incremental() override { return 0; }
  int apply_lc_multip() override { return 0; }
  int assemble_lhs_bc(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet) override;
  // One object of a MASTER or SOLID_TO_SOLID item; `more` is 1 in pairs mode and carries
  // over to the next object of the item.
  virtual void read(int& more);
  using ZKSupport::read;

  int assemble_lhs_bc_slave_by_masters(ZKElement* master_element, unsigned& failed_dofs,
                                       AO_UM<ZKLhsBC, ZKLhsBC&>& records, int start, int quiet);
  int assemble_lhs_bc_slaves_list_by_masters_list(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet);
  int find_best_solution(AB_UM<TmpSolutionData, TmpSolutionData>& candidates, AO<ZKNode>& coordinates,
                         AO_UM<ZKLhsBC, ZKLhsBC&>& records);

  // Fills one record: slave dof of the slave node tied to dof master_dof of the masters
  // (internal indices in an AB_UM<int>, or node smart ids), coefficient factor x c(i).
  // With reset the record starts anew, else the masters are appended and value added.
  static void add_generated_lhs_bc(int support_id, int load_case_id, int slave, int slave_dof, int master_dof,
                                   ZKObject* masters, int n, RCV& coeffs, double value, ZKLhsBC* record,
                                   DofMap* dof_map, double factor, int reset, RCV* coeffs2);
  static void add_generated_lhs_bc(int support_id, int load_case_id, int slave, int slave_dof,
                                   AB_UM<int, int>* master_dofs, ZKObject* masters, int n,
                                   AB_UM<double, double>* coeffs, double value, ZKLhsBC* record, double factor,
                                   int reset, int master_dof);

  // Plane models (x, y). Result 1 when the point is represented by the master nodes;
  // on 0 `accuracy` tells how close the search came (1e20 on entry: not yet set).
  static int calculate_master_node_coefficients_2D(unsigned shape, RCV& xs, RCV& ys, int n, double x, double y,
                                                   RCV& coeffs, int reject_outside, double outside_tolerance,
                                                   double tolerance, double& accuracy);
  // Models in space. `n` returns 16 for an 18-node hexahedron; `coeffs2`, when given,
  // receives the shape values at the point clamped into the element.
  static int calculate_master_node_coefficients_3D(ZKElement* element, DofMap* dof_map, unsigned shape, RCV& xs,
                                                   RCV& ys, RCV& zs, int& n, double x, double y, double z,
                                                   RCV& coeffs, int reject_outside, double outside_tolerance,
                                                   double tolerance, double& accuracy, RCV* coeffs2);
  // The coefficients T of the equivalent solid of a layered-shell or beam master as
  // coefficients of the element nodes' translations and rotations (7c or 10c rows), and
  // the dof map that tells which block belongs to which master dof.
  static void convert_equivalent_solid_coefficients(ZKElementType* type, const ZKEquivalentSolidFrames& frames,
                                                    const RCV& T, RCV& target, DofMap* dof_map);

 private:
  void copy_fields(const ZKMasterSlaveNodes& src);
  void read_list_options();
};
