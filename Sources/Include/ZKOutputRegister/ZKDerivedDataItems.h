// The result items derived from a parent item of the same register: those the output
// register makes by itself when it registers an item (the element-node interpolation of
// an integration-point item, the nodal average of an element-node item, the principal
// values of a symmetric tensor item) and the integrated and membrane smoothing items
// that the shell and beam geometries register. Each keeps the data id of its parent
// (parent_data_type answers it, parent_data_id_ptr points at it).
#pragma once

#include <cstdint>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKElement;

// An interpolateable integration-point item carried to the element nodes by the
// element's stress-recovery method; label and codes are the parent's.
class ZKData_IP_TO_NODES : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_IP_TO_NODES, ZKElemNodalDataAttr)

 public:
  int32_t parent_id = -1;  // -1: "STRESS" at "ELEMENT_IPS" on first use

  ZKData_IP_TO_NODES() = default;
  // Over entry parent_id of the current model's register.
  explicit ZKData_IP_TO_NODES(int parent_id);
  ZKData_IP_TO_NODES(int parent_id, const ZKDataAttr& parent);
  ZKData_IP_TO_NODES(const ZKData_IP_TO_NODES& src) = default;
  ~ZKData_IP_TO_NODES() override = default;
  ZKData_IP_TO_NODES& operator=(const ZKData_IP_TO_NODES& src);
  void Serialize(CArchive& ar) override;

  int parent_data_type() const override { return parent_id; }
  int* parent_data_id_ptr() const override { return const_cast<int32_t*>(&parent_id); }

  // The parent's values smoothed to the element nodes by the element's recovery method;
  // one smoothing serves every node of the element until its stamp goes stale.
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int allocate_output_data(int delta, int set) override;
  // The database of this item is built from the node value objects.
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
};

// Cross-sectional forces and moments of beams and layered shells at the element nodes,
// integrated from an integration-point stress item.
class ZKData_INTEG_IP_TO_NODES : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_INTEG_IP_TO_NODES, ZKElemNodalDataAttr)

 public:
  // Resultant kinds: 0 by the group's geometry, 1 layered shell, 2 beam.
  enum { RESULTANTS_AUTOMATIC = 0, RESULTANTS_SHELL = 1, RESULTANTS_BEAM = 2 };
  int32_t parent_id = -1;  // -1: "STRESS" at "ELEMENT_IPS" on first use
  int32_t resultant_kind = RESULTANTS_AUTOMATIC;

  ZKData_INTEG_IP_TO_NODES() : ZKData_INTEG_IP_TO_NODES(-1, nullptr) {}
  // With a name: that label ("M_N_Q_BEAM", "M_N_Q_SHELL" select the kind), parent left
  // to the first use; without one and a parent id above 0: "INTEG_" + the parent's label.
  ZKData_INTEG_IP_TO_NODES(int parent_id, const char* name);
  ZKData_INTEG_IP_TO_NODES(const ZKData_INTEG_IP_TO_NODES& src) = default;
  ~ZKData_INTEG_IP_TO_NODES() override = default;
  ZKData_INTEG_IP_TO_NODES& operator=(const ZKData_INTEG_IP_TO_NODES& src);
  void Serialize(CArchive& ar) override;

  int parent_data_type() const override { return parent_id; }
  int* parent_data_id_ptr() const override { return const_cast<int32_t*>(&parent_id); }

  // The resultants at the element nodes, integrated by the element type from the parent's
  // stresses; one integration serves every node of the element until its stamp goes stale.
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  CString description() const override;
  CString item_label(int item) const override;
  CString item_units(int item) const override;
  int allocate_output_data(int delta, int set) override;
  // Built as an item without parent: the resultants are not the parent's items.
  int create_data_attr_database() override;
  void map_data_attr_values_from_parent(const ZKDataAttrValues& parent_values, ZKDataAttrValues& values) override;
};

// Strains of layered shells at the element nodes, averaged through the thickness.
class ZKData_SHELL_MEMBRANE_STRAIN : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_SHELL_MEMBRANE_STRAIN, ZKElemNodalDataAttr)

 public:
  int32_t parent_id = -1;  // "STRAIN" at "ELEMENT_IPS" when registered at construction
  int32_t computing = 0;
  // The node values of the element last accessed (held, not owned) and, per element
  // node, the node on the other face of the shell (0 none).
  AOp_UM<Op_UM<ZKObject*>>* node_values = nullptr;
  std::vector<int> paired_nodes;

  ZKData_SHELL_MEMBRANE_STRAIN();
  ZKData_SHELL_MEMBRANE_STRAIN(const ZKData_SHELL_MEMBRANE_STRAIN& src) = default;
  ~ZKData_SHELL_MEMBRANE_STRAIN() override = default;
  ZKData_SHELL_MEMBRANE_STRAIN& operator=(const ZKData_SHELL_MEMBRANE_STRAIN& src);
  void Serialize(CArchive& ar) override;

  int parent_data_type() const override { return parent_id; }
  int* parent_data_id_ptr() const override { return const_cast<int32_t*>(&parent_id); }

  // The parent's strains smoothed to the element nodes of a layered shell whose element
  // type interpolates over shell bricks (types 8 and 9); other groups have no data.
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  // The mean of the node's value and that of the node on the other face: the strain of
  // the mid-surface. While the element type writes the node values, the node's own item.
  void* item_ptr(int item) const override;
  int allocate_output_data(int delta, int set) override;
  // Built over the parent, looked up first when it was not registered at construction.
  int create_data_attr_database() override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;

  // The node on the other face of node k of an element of n nodes, by the face pairs of
  // the twenty-node brick (1-4 with 5-8, 9-12 with 13-16, 17 with 18); 0 for none.
  static int paired_shell_node(int k, int n);
};

// An element-node item averaged at the global nodes; label and codes are the parent's.
class ZKData_ELEMENT_NODES_TO_GLOBAL_NODES : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ELEMENT_NODES_TO_GLOBAL_NODES, ZKNodalDataAttr)

 public:
  int32_t parent_id = -1;

  ZKData_ELEMENT_NODES_TO_GLOBAL_NODES() = default;
  explicit ZKData_ELEMENT_NODES_TO_GLOBAL_NODES(int parent_id);
  ZKData_ELEMENT_NODES_TO_GLOBAL_NODES(int parent_id, const ZKDataAttr& parent);
  ZKData_ELEMENT_NODES_TO_GLOBAL_NODES(const ZKData_ELEMENT_NODES_TO_GLOBAL_NODES& src) = default;
  ~ZKData_ELEMENT_NODES_TO_GLOBAL_NODES() override = default;
  ZKData_ELEMENT_NODES_TO_GLOBAL_NODES& operator=(const ZKData_ELEMENT_NODES_TO_GLOBAL_NODES& src);
  void Serialize(CArchive& ar) override;

  int parent_data_type() const override { return parent_id; }
  int* parent_data_id_ptr() const override { return const_cast<int32_t*>(&parent_id); }

  // The parent's values averaged over the element nodes at the node, weighted by the
  // elements' sizes; kept in the node's list until the model time or iteration changes.
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  void* item_ptr(int item) const override;
  int allocate_output_data(int delta, int set) override;
  // The database of this item is built from the parent's global items.
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;

  // Entry n of map: the triples (group, element, local node) of every element node at
  // global node n, for the groups and elements active at the model's time.
  static void element_nodes_vs_global_nodes_map(ZKFEModel* model, AO_UM<AB_UM<int, int>, AB_UM<int, int>&>& map,
                                                int activity_flag);
  // The element-node map kept in the model's output register, built when new or shorter
  // than the node count.
  static AO_UM<AB_UM<int, int>, AB_UM<int, int>&>* model_element_nodes_map(ZKFEModel* model);
  // The weight of an element node: the element's volume, or a size from its bounding box.
  static double element_weight(ZKFEModel* model, int group, int element);

  // ---- cell maps of elements over a box (one uniform grid level) ----
  typedef AO_UM<AO_UM<AO_UM<AB_UM<int, int>, AB_UM<int, int>&>, AO_UM<AB_UM<int, int>, AB_UM<int, int>&>&>,
                AO_UM<AO_UM<AB_UM<int, int>, AB_UM<int, int>&>, AO_UM<AB_UM<int, int>, AB_UM<int, int>&>&>&>
      CellMap;
  // The cell (1-based, clamped to the box) of a point.
  static void global_nodes_octree_coords_3D(double x, double y, double z, double xmin, double xmax, double ymin,
                                            double ymax, double zmin, double zmax, int nx, int ny, int nz, int& i,
                                            int& j, int& k);
  static void global_nodes_octree_coords_2D(double x, double y, double xmin, double xmax, double ymin, double ymax,
                                            int nx, int ny, int& i, int& j);
  // The cell range of an element's nodes (reference coordinates), widened by margin.
  static void find_element_octree_min_max_ids(ZKElement* element, ZKFEModel* model, double xmin, double xmax,
                                              double ymin, double ymax, double zmin, double zmax, int nx, int ny,
                                              int nz, int& imin, int& imax, int& jmin, int& jmax, int& kmin,
                                              int& kmax, double margin);
  // Every element entered in each cell of its node range: its group in group_map, its
  // number in element_map.
  static void elements_vs_octree_map(ZKFEModel* model, double xmin, double xmax, double ymin, double ymax,
                                     double zmin, double zmax, int nx, int ny, int nz, int three_d,
                                     CellMap& group_map, CellMap& element_map);
  // The reinforcement kind of a group's elements for the corrosion search: 2 embedded
  // layered shells (a layered-shell geometry with reinforcement layers), 3 embedded beams
  // (a 3D or 1D beam geometry with bars), 0 otherwise.
  static int embedded_reinforcement_kind(ZKFEModel* model, int group);
  // The reinforcement of the model in the cells of its node range: maps[0], maps[1] the
  // groups and elements of discrete reinforcement (the generator's bars and planes),
  // maps[2], maps[3] of embedded shells, maps[4], maps[5] of embedded beams.
  static void reinf_elements_vs_octree_map(ZKFEModel* model, double xmin, double xmax, double ymin, double ymax,
                                           double zmin, double zmax, int nx, int ny, int nz, int three_d,
                                           CellMap* const* maps);
  // The same for imported elements: node n at coords(n) (x, y, z), element e of group g
  // with the node indices incidences(g)(e).
  static void import_elements_vs_octree_map(AO_UM<AB_UM<double, double>, AB_UM<double, double>&>& coords,
                                            AO_UM<AO_UM<AB_UM<int, int>, AB_UM<int, int>&>,
                                                  AO_UM<AB_UM<int, int>, AB_UM<int, int>&>&>& incidences,
                                            double xmin, double xmax, double ymin, double ymax, double zmin,
                                            double zmax, int nx, int ny, int nz, int three_d, CellMap& group_map,
                                            CellMap& element_map);
};

// Principal values and directions of a symmetric tensor item, at the parent's location
// type, labelled "PRINCIPAL_" + the parent's label, data format 4.
class ZKData_PRINCIPAL_VALUES : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_PRINCIPAL_VALUES, ZKDataAttr)

 public:
  int32_t parent_id = 0;
  CString label_text;
  int32_t computed = 0;
  int32_t tensor_dimension = 0;  // number of principal values, 0-3
  RM directions;                 // column k: unit direction of value k
  RCV values;

  ZKData_PRINCIPAL_VALUES();
  explicit ZKData_PRINCIPAL_VALUES(int parent_id);
  ZKData_PRINCIPAL_VALUES(int parent_id, const ZKDataAttr& parent);
  ZKData_PRINCIPAL_VALUES(const ZKData_PRINCIPAL_VALUES& src);
  ~ZKData_PRINCIPAL_VALUES() override = default;
  ZKData_PRINCIPAL_VALUES& operator=(const ZKData_PRINCIPAL_VALUES& src);
  void Serialize(CArchive& ar) override;

  CString label() const override { return label_text; }
  int parent_data_type() const override { return parent_id; }
  int* parent_data_id_ptr() const override { return const_cast<int32_t*>(&parent_id); }

  // The parent's data at the same location; the values are computed at the first item read.
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  unsigned int assess_data(AB_UM<int, int>& ids, unsigned int& depth) override;
  CString get_loc_label(int component) const override;
  CString description() const override;
  int type_of_items() const override;
  int item_type(int) const override { return 5; }
  int number_of_items() const override { return tensor_dimension * (tensor_dimension + 1); }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  void map_data_attr_values_from_parent(const ZKDataAttrValues& parent_values, ZKDataAttrValues& values) override;
  CRuntimeClass* map_data_attr_values_from_parent_rtclass() const override {
    return ZKData_PRINCIPAL_VALUES::GetThisClass();
  }
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;

  // Values in descending order, directions as the matching unit columns; strains
  // (identification 6 or 17) with halved shear components.
  void calculate_principal_values_vectors();
  // Tensor dimension of a tensor of that many components: 1, 2 (3), 3 (4 or 6), else 0.
  static int dimension_of_components(int components);

 private:
  ZKDataAttr* parent_attr() const;
};

// What the reinforcement cell maps call on the model's generator (a class of the
// generator library, held as an object of unknown class here): the (group, element)
// positions of the elements that its discrete-reinforcement macro-elements generated.
// The generator library fills the table when it loads.
struct ZKReinforcementGeneratorHooks {
  void (*discrete_reinforcement_elements)(ZKObject* generator, AB_UM<int, int>& groups,
                                          AB_UM<int, int>& elements) = nullptr;
};
ZKReinforcementGeneratorHooks& zk_reinforcement_generator_hooks();
