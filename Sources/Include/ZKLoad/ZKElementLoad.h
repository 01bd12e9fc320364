// ZKElementLoad: the base of the loads that act through finite elements. It says which
// element groups and which of their elements the load covers (id ranges with a step, or
// named id lists of user ids), scales the load by a spatial coefficient and says whether
// its directions are element-local. LOAD CASE input after "LOAD ELEMENT":
//
//   GROUP g [TO g2 [BY s]] [ELEMENT e [TO e2 [BY s]]] | GROUP SELECTION "groups"
//   ELEMENT SELECTION "elements"  CONST c  COEFF_X a  COEFF_Y b  COEFF_Z d
//   FNC_X f  FNC_Y f  FNC_Z f  LOCAL | GLOBAL  INSIDE_T_TDT_ONLY  CONSIDER_CONSTR_TIME
//
// Ranges and the iteration work on internal ids; element ids are positions within their
// group. The derived loads iterate:
//   get_ref_group_element_list_ptrs(G, E, thread); g-cursor = 0;
//   while (get_next_group_id(g, model, G, g-cursor))
//     e-cursor = G && E ? g-cursor - 1 : 0;
//     while (get_next_element_id(e, group g, E, e-cursor)) ... load element e of group g
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKLoad/ZKLoad.h"

inline constexpr const char* ZK_ELEMENT_LOAD_KEYWORDS[] = {
    "GROUP", "ELEMENT", "SELECTION", "CONST",  "COEFF_X", "COEFF_Y",           "COEFF_Z",
    "FNC_X", "FNC_Y",   "FNC_Z",     "LOCAL",  "GLOBAL",  "INSIDE_T_TDT_ONLY", "CONSIDER_CONSTR_TIME"};
inline constexpr const char* ZK_ELEMENT_LOAD_RANGE_KEYWORDS[] = {"TO", "BY"};

// Group internal id -> element internal id -> decoration word (bit p: the element's node
// at position p of its type's full numbering lies on the load's node list).
typedef std::map<int, std::unordered_multimap<int, unsigned>> ZKBoundaryDecorationMap;
typedef std::map<int, std::unordered_map<int, unsigned>> ZKBoundaryDecorationSingleMap;

class ZKElementLoad : public ZKLoad {
  ZK_DECLARE_OBJECT(ZKElementLoad, ZKLoad)

 public:
  SId<int, int, ZKElementGroup> group_id_from;
  SId<int, int, ZKElementGroup> group_id_to;
  int32_t group_step = 1;
  SId<int, int, ZKElement> element_id_from;  // relative to group_id_from
  SId<int, int, ZKElement> element_id_to;
  int32_t element_step = 1;
  CString group_list_name;
  CString element_list_name;
  double constant = 1.0;
  double coeff_x = 0.0, coeff_y = 0.0, coeff_z = 0.0;
  SId<int, int, ZKFunction> function_x, function_y, function_z;
  int32_t local = 0;
  int32_t inside_step_only = 0;
  int32_t consider_construction_time = 0;

  ZKElementLoad() = default;
  ZKElementLoad(const ZKElementLoad& src);
  ~ZKElementLoad() override = default;
  ZKElementLoad& operator=(const ZKElementLoad& src);

  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  // The item words of an element load (a step BY below 1 is refused with 503); 1.
  int read() override;
  // Element loads reach the global vector through the element types: 303.
  void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) override;
  void check(ZKFEModel* model, ZKLoadCase* case_of_load) override;

  // The named lists (null when not named); a named list that does not exist raises 325,
  // or, in the allocating form, is created empty. thread < 1: the calling thread.
  void get_ref_group_element_list_ptrs(AB_UM<int, int>*& groups, AB_UM<int, int>*& elements, int thread);
  void allocate_ref_group_element_list_ptrs(AB_UM<int, int>*& groups, AB_UM<int, int>*& elements, int thread);
  // The next covered group (1, or 0 at the end with group 0); cursor starts at 0.
  int get_next_group_id(int& group, ZKFEModel* model, AB_UM<int, int>* groups, int& cursor);
  // The next covered element of the group; ids beyond the group's elements are passed over.
  int get_next_element_id(int& element, ZKElementGroup* group, AB_UM<int, int>* elements, int& cursor);
  // The spatial coefficient at the element's centre (reference coordinates) and, with a
  // node list and an output array, at each node of the list from offset + 1 on.
  double get_spatial_coeff(ZKFEModel* model, ZKElement* element, AO_UM<SId<int, int, ZKNode>, SId<int, int, ZKNode>&>* nodes,
                           AB_UM<double, double>* values, int offset);
  int has_same_coeffs(const ZKElementLoad& other, double abs_tol, double rel_tol) const;

  // Adds the covered elements touching the node list (user ids) with their decoration words.
  void optimize_boundary_list(AB_UM<int, int>* groups, AB_UM<int, int>* elements, AB_UM<int, int>* nodes,
                              ZKBoundaryDecorationMap& map);
  static unsigned retrieve_boundary_node_decoration(int group, int element, ZKBoundaryDecorationSingleMap& map);
  void assemble_ref_group_elem_uomsets(AB_UM<int, int>* groups, AB_UM<int, int>* elements,
                                       std::unordered_multiset<uint64_t>& pairs, std::unordered_multiset<int>& group_set,
                                       std::unordered_multiset<int>& element_set);
  static void assemble_ref_group_elem_id_key(int group, int element, uint64_t& key);
  static void disassemble_group_elem_id_key(uint64_t key, int& group, int& element);

  int number_of_elem_load_items() const { return 16; }

  // An element's summed loads in its local directions (L) and in global directions (G)
  // combined into G, node block by node block, each in the directions of the node's dofs:
  // global, or the element's at a node with local dofs. Blocks are packed: a node with
  // local dofs keeps as many entries as its local block. The presence flags say which
  // parts count; all 0 leaves G as it is.
  // Isoparametric elements in plane models: T (element to global) gives its upper-left
  // 2 x 2 block; use_node_local_dofs 0 keeps every node global.
  static void transform_and_assemble_element_load_2D(ZKElementGroup* group, ZKElement* element, RM* T,
                                                     int local_part, int global_part, RCV* L, RCV* G,
                                                     int use_node_local_dofs);
  // Spatial elements: T is 3 x 3 or 6 x 6. With use_node_local_dofs 0 (beams and shells)
  // translations stay global and a node's rotations are local when it has local rotation
  // dofs; with 1 a node with local displacement dofs takes local translations and every
  // node local rotations.
  static void transform_and_assemble_element_load_3D(ZKElementGroup* group, ZKElement* element, RM* T,
                                                     int local_part, int global_part, RCV* L, RCV* G,
                                                     int use_node_local_dofs);
  // The nonlinear 1D beam: six components per node in both vectors; V and D hold per node
  // (column) the two direction vectors of its frame X = D x V, Y = D, Z = V.
  static void transform_and_assemble_element_load_beam_1D(ZKElementGroup* group, ZKElement* element, RM* V, RM* D,
                                                          int local_part, int global_part, RCV* L, RCV* G);
  // The 2D layered shell: local vectors of five components per node (L1 translations in
  // global axes, L2 in the node frame V1, V2, V3; two rotations about V1 and V2), G of six;
  // a node with local rotation dofs keeps five. node_map gives the nodes, 0 ending them.
  static void transform_and_assemble_element_load_shell_2D(ZKElementGroup* group, ZKElement* element, RM* V1,
                                                           RM* V2, RM* V3, int first_local, int second_local,
                                                           int global_part, RCV* L1, RCV* L2, RCV* G,
                                                           AB_UM<int, int>* node_map = nullptr);
};
