// ZKDiscreteReinforcementME: a reinforcing bar embedded in a solid mesh. Its principal
// nodes (macro nodes) give a polyline inside the host elements; generation cuts the bar
// at every host face it crosses, makes bar elements of the bar's group between the cut
// points and ties every bar node to the host element around it by a master/slave
// constraint, all of them in one load case of the bar's own.
//
// ZKDiscretePlaneReinforcementME reuses the fields, reader and archive record; it cuts
// flat polygons with the host elements and fills each cut with triangles.
//
// Generation uses the library-wide statics of ZKNodeId and holds the module's critical
// section (ZKReinforcementCriticalSection) from its start to its end; the section is
// left on every way out, also by an exception.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKMacroElement/ZKMacroElement.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKStructuresGenerate/ZKNodeId.h"
#include "ZKStructuresGenerate/ZKStructuresGenerateContainers.h"

class ZKFEModel;
class ZKLoadCase;

// The process-wide critical section of reinforcement generation, held for the life of
// the object.
class ZKReinforcementCriticalSection {
 public:
  ZKReinforcementCriticalSection() : hold(mutex()) {}
  ZKReinforcementCriticalSection(const ZKReinforcementCriticalSection&) = delete;
  ZKReinforcementCriticalSection& operator=(const ZKReinforcementCriticalSection&) = delete;
  static std::recursive_mutex& mutex();

 private:
  std::lock_guard<std::recursive_mutex> hold;
};

class ZKDiscreteReinforcementME : public ZKMacroElement {
  ZK_DECLARE_OBJECT(ZKDiscreteReinforcementME, ZKMacroElement)

 public:
  int32_t approximation = 1;  // 1 polyline, 2 quadratic, 3 cubic, 4 piecewise cubic
  AB_UM<unsigned, unsigned> smooth_mask;
  double minimum_node_distance = 0.0;
  AB_UM<int, int> node_counts;  // per principal node: cut points before it, then itself
  ZKIdsObjectMapSG<ZKNodeId, ZKNodeId&> bar_nodes;
  SId<int, int, ZKLoadCase> load_case_id;
  // Host groups of FROM/AT: one interval set of element-group smart ids per clause.
  ZKArraySmartIdIntervalHeap<int> embedding_intervals;
  CString embedding_selection;
  int32_t tiny = 0;
  double max_segment_size = -1e20;
  int32_t processing_flags = 1;
  double negligible_size = 0.0;
  int32_t generation_requested = 0;
  int32_t reading = 0;
  uint32_t skip_dofs_mask = 0;
  uint32_t allow_ldofs_mask = 0;
  int32_t reject_outside_element = 1;
  double outside_tolerance = 1e20;
  int32_t accept_outside_first_element = 0;
  int32_t accept_outside_and_smooth = 0;

  ZKDiscreteReinforcementME();
  ZKDiscreteReinforcementME(const ZKDiscreteReinforcementME& src);
  ~ZKDiscreteReinforcementME() override = default;
  ZKDiscreteReinforcementME& operator=(const ZKDiscreteReinforcementME& src);
  void Serialize(CArchive& ar) override;

  int read() override;
  void read_processing_flag();
  void check() override;
  void delete_contents() override;
  int generate_elements(ZKFEModel* model) override;
  int reconnect_nodes(ZKFEModel* model) override;

  int use_current_coords() const { return processing_flags & 1; }
  void copy_process_flag_to_load_case(ZKLoadCase& load_case) const;
  // The group of the generated elements names the load case of their ties.
  static void note_load_case_of_ties(ZKElementGroup& group, const SId<int, int, ZKLoadCase>& lid);
  double get_abs_err(ZKFEModel* model) const;
  double get_ext_abs_err(double x) const { return reject_outside_element != 0 ? x : outside_tolerance + x; }

  // Positions first+1..last of bar_nodes belong to segment i (its cut points and
  // principal node i+1).
  void calculate_limit_segment_ids(int i, int& first, int& last) const;

  // Cut of segment [a, b] with the bilinear face of four corners (r, s in [-1, 1]) or
  // the triangle of three (area coordinates): 1 with the point, the segment parameter t
  // and the face coefficients when the segment meets the face within tol.
  static int segment_face_intersection(const double (*face)[3], int corners, const double* a, const double* b,
                                       double tol, double* point, double& t, double* coefficients);

  // The point of the bar's shape at parameter t through m nodes (count coordinates each)
  // with the ascending parameters s[0..m-1]: polyline (approximation 1) or, between two
  // nodes whose mask bits are set (an empty mask: everywhere), quadratic, cubic or
  // piecewise cubic (2, 3, 4) through up to four neighbouring nodes.
  static void interpolate_coords(double t, int count, const double* const* points, int m,
                                 const AB_UM<unsigned, unsigned>& mask, int approximation, const double* s,
                                 double* out);
  // Property output under the bar's own list names: in the automatic mode the element
  // goes to "$E$BR%iL%i" and the node to "$N$BR%iL%i" (also in the semiautomatic mode
  // without a text), filled with the bar's id and the index; otherwise to the text.
  using ZKMacroElement::output_elemprop;
  using ZKMacroElement::output_nodeprop;
  void output_elemprop(int element_id, const char* text, int index);
  void output_nodeprop(int node_id, const char* text, int index);

  // The first interval of FROM/AT clause i (1-based) when both its bounds are set, else null.
  const ZKSmartIdInterval<int>* clause_interval(int clause) const;
  // The internal group numbers the FROM/AT intervals give in order, up to the first one
  // above groups; numbers below 1 are left out.
  std::vector<int> interval_host_groups(int groups) const;

  // The position of a model node (internal number) in bar_nodes, 0 when absent.
  int bar_nodes_position(int node);
  // The bar has its nodes and every element it generated still exists.
  bool generated_elements_stand(ZKFEModel& model) const;

  // Output items: the base's four, then TINY, the host selection, the host intervals,
  // the load case, the first and last bar node and element, the shape and tolerances.
  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

 protected:
  // The value an integer item points to.
  mutable int32_t item_value = 0;

 private:
  void copy_fields(const ZKDiscreteReinforcementME& src);
  void make_copies(int count, const AB_UM<double, double>* shifts);
};

class ZKDiscretePlaneReinforcementME : public ZKDiscreteReinforcementME {
  ZK_DECLARE_OBJECT(ZKDiscretePlaneReinforcementME, ZKDiscreteReinforcementME)

 public:
  typedef AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&> PlaneNodes;
  // The planes, from 1: each the macro nodes of its corners in polygon order.
  AO_UM<PlaneNodes, PlaneNodes&> planes;
  // Per plane: the 1-based positions of its corners in the macro-element's node list, in
  // polygon order.
  AO_UM<AB_UM<int, int>, AB_UM<int, int>&> plane_node_positions;

  ZKDiscretePlaneReinforcementME() { shape = 0; }
  ZKDiscretePlaneReinforcementME(const ZKDiscretePlaneReinforcementME& src)
      : ZKDiscreteReinforcementME(src), planes(src.planes), plane_node_positions(src.plane_node_positions) {}
  ~ZKDiscretePlaneReinforcementME() override = default;
  ZKDiscretePlaneReinforcementME& operator=(const ZKDiscretePlaneReinforcementME& src) {
    ZKDiscreteReinforcementME::operator=(src);
    planes = src.planes;
    plane_node_positions = src.plane_node_positions;
    return *this;
  }
  void Serialize(CArchive& ar) override;
  // PLANE n, THROUGH and NODES/NODE lists; every other word goes to the bar reader.
  int read() override;
  void delete_contents() override;
  // Meshes every plane of 3 or 4 corners into triangles inside solid hosts, linear or
  // quadratic.
  int generate_elements(ZKFEModel* model) override;
  // After the bar's items, one per corner of every plane: "P<plane>_<corner>".
  int number_of_items() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  // Every plane's outline (and, while picking, a fan from its centre to its corners),
  // and the number at the centre of all corners when the drawer shows it.
  int draw_macro_element(int index, ZKVMESHPostProcess* drawer, ZKFEModel* model, double (*points)[4],
                         int flags) override;

 private:
  // The plane and corner of a data item past the bar's own; false when there is none.
  bool plane_item(int item, int& plane, int& corner) const;
};
