// Beams and shells embedded in solids: the nodes of a named list of beam (or layered
// shell) nodes are tied to the solid elements around them, found through the nearest
// nodes of a named list of solid nodes.
//
//   BEAM_1D_TO_SOLID LIST_BEAM_NODES "beam" LIST_SOLID_NODES "solid" [DISTANCE d]
//          [BEAM_GROUP g] [FROM g1 [TO g2 [BY s]]] [SKIP_DOFS_MASK u] [ROTATION_ARMS n]
//          [SEARCH_RADIUS r] [FIX_ROTATION_BM | _MT | _BT | _LM | _MR | _LR]
//          [ACCEPT_OUTSIDE_ELEMENT [t] | REJECT_OUTSIDE_ELEMENT] ...
//   SHELL_2D_TO_SOLID LIST_SHELL_NODES "shell" LIST_SOLID_NODES "solid" ... [SHELL_GROUP g]
//
// A slave's translations become the interpolation of its host element's nodes; its
// rotations are handed to the beam's or shell's element type (fix_rotations), which
// expresses them by the solid's motion at points around the node, located with
// calculate_master_node_coefficients_to_fix_rotations.
#pragma once

#include <cstdint>
#include <memory>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKKDTreePointCloud/ZKKDtreePointCloud.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKSupport/ZKSupport.h"

class ZKElement;
class ZKElementGroup;
class ZKElementType;

// The part that beams and shells share; not created by itself.
class ZKEmbeddedToSolid : public ZKSupport {
 public:
  typedef AO_UM<AB_UM<int, int>, AB_UM<int, int>&> DofMap;
  typedef AO_UM<AB_UM<int, int>, AB_UM<int, int>&> ElemNodesMap;

  // Statistics counters, in the order of the report.
  enum Counter {
    MASTERS_TESTED,
    KNN_FAILED,
    MASTERS_NOT_EXISTING,
    MASTERS_FOR_INDIRECT,
    TESTED_ELEMENTS,
    BEYOND_LIMIT,
    ELEMENTS_WITH_SLAVE,
    ELEMENTS_OUT_OF_BOX,
    ELEMENTS_EARLIER,
    INDIRECTLY_FIXED,
    SLAVES_NONEXISTENT,
    SLAVES_FAILED,
    COUNTER_SPARE,
    COUNTER_COUNT
  };

  CString master_list_name;
  CString slave_list_name;
  double distance = 1e-10;
  double search_radius = 1e20;
  uint32_t fix_rotation_flags = 0;
  ZKArraySmartIdIntervalHeap<int> solid_groups;
  SId<int, int, ZKElementGroup> beam_group;
  uint32_t skip_dofs_mask = 0;
  int32_t rotation_arms = 1;
  ElemNodesMap* elem_nodes_map = nullptr;    // the model's, not owned
  AB_UM<int, int>* master_internal_ids = nullptr;  // in the model's named objects, not owned
  AB_UM<int, int> current_masters;
  DofMap dof_map;
  AB_UM<int, int> cached_masters;
  RCV cached_coefficients;
  int32_t reject_outside = 1;
  double outside_tolerance = 1e20;
  SId<int, int, ZKElementGroup> search_master_group;
  CString search_master_groups_list;
  int32_t suppress_statistics = 0;
  std::shared_ptr<ZKKDtreePointCloud<double>> point_cloud;
  std::shared_ptr<ZKKDtreeIndex> search_tree;
  uint32_t statistics[COUNTER_COUNT] = {};

  ZKEmbeddedToSolid();
  ZKEmbeddedToSolid(const ZKEmbeddedToSolid& src);
  ~ZKEmbeddedToSolid() override;
  ZKEmbeddedToSolid& operator=(const ZKEmbeddedToSolid& src);

  void Serialize(CArchive& ar) override;
  void check(ZKFEModel* model, ZKLoadCase* case_of_support) override;
  int is_incremental() override { return 0; }
  int apply_lc_multip() override { return 0; }
  int assemble_lhs_bc(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet) override;

  // The arm-point search of the rotation fixing: the first element around the nearest
  // solid nodes that holds the point; its masters' coordinates and coefficients.
  int calculate_master_node_coefficients_to_fix_rotations(RCV& point, RCV& xs, RCV& ys, RCV& zs, RCV& coeffs,
                                                          ZKElement*& element);

 protected:
  // The keyword reader of both kinds; `shell` drops the LM/MR/LR words.
  int read_keywords(bool shell);
  // The whole assembly and the tie of one node of both kinds.
  int assemble_embedded(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet, bool shell);
  int assemble_node_to_solid(ZKElement* master_element, int slave, int local_node, ZKElementGroup* group,
                             ZKElement* element, ZKElementType* element_type, unsigned shape, int coincident,
                             AO_UM<ZKLhsBC, ZKLhsBC&>& records, int first_record, int quiet, bool shell);
  void build_search_tree();

 private:
  void copy_fields(const ZKEmbeddedToSolid& src);
};

class ZKBeam1DToSolid : public ZKEmbeddedToSolid {
  ZK_DECLARE_OBJECT(ZKBeam1DToSolid, ZKSupport)

 public:
  ZKBeam1DToSolid() = default;
  ZKBeam1DToSolid(const ZKBeam1DToSolid& src) = default;
  ~ZKBeam1DToSolid() override = default;
  ZKBeam1DToSolid& operator=(const ZKBeam1DToSolid& src) {
    ZKEmbeddedToSolid::operator=(src);
    return *this;
  }

  int read() override { return read_keywords(false); }
  int assemble_lhs_bc_beam_1D_to_solid(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet) {
    return assemble_embedded(records, quiet, false);
  }
  int assemble_lhs_bc_beam_1D_node_to_solid(ZKElement* master_element, int slave, int local_node,
                                            ZKElementGroup* group, ZKElement* element, ZKElementType* element_type,
                                            unsigned shape, int coincident, AO_UM<ZKLhsBC, ZKLhsBC&>& records,
                                            int first_record, int quiet) {
    return assemble_node_to_solid(master_element, slave, local_node, group, element, element_type, shape,
                                  coincident, records, first_record, quiet, false);
  }
};

class ZKShell2DToSolid : public ZKEmbeddedToSolid {
  ZK_DECLARE_OBJECT(ZKShell2DToSolid, ZKSupport)

 public:
  ZKShell2DToSolid() = default;
  ZKShell2DToSolid(const ZKShell2DToSolid& src) = default;
  ~ZKShell2DToSolid() override = default;
  ZKShell2DToSolid& operator=(const ZKShell2DToSolid& src) {
    ZKEmbeddedToSolid::operator=(src);
    return *this;
  }

  int read() override { return read_keywords(true); }
  int assemble_lhs_bc_shell_2D_to_solid(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet) {
    return assemble_embedded(records, quiet, true);
  }
  int assemble_lhs_bc_shell_2D_node_to_solid(ZKElement* master_element, int slave, int local_node,
                                             ZKElementGroup* group, ZKElement* element, ZKElementType* element_type,
                                             unsigned shape, int coincident, AO_UM<ZKLhsBC, ZKLhsBC&>& records,
                                             int first_record, int quiet) {
    return assemble_node_to_solid(master_element, slave, local_node, group, element, element_type, shape,
                                  coincident, records, first_record, quiet, true);
  }
  // Builds the search tree first when the support has none.
  int calculate_master_node_coefficients_to_fix_rotations(RCV& point, RCV& xs, RCV& ys, RCV& zs, RCV& coeffs,
                                                          ZKElement*& element) {
    if (!search_tree) build_search_tree();
    return ZKEmbeddedToSolid::calculate_master_node_coefficients_to_fix_rotations(point, xs, ys, zs, coeffs,
                                                                                  element);
  }
};
