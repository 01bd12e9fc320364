// A selection of the generator: a named list of node ids, element ids, integration
// points or element nodes chosen by geometry from macro nodes (box, line, plane, point,
// nearest). SELECTION "name" GENERATE hands its clauses to read(); the list itself
// lives in the model's named-object heap under the selection's name and is published
// as "SELECTION_IDS_<NAME>".
//
// Entries of element-mode lists: whole elements (group id, element id); integration
// points (group id, element id, point number); element nodes (group id, element id,
// local node number); global nodes and node mode: the node id.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKFEModelGenerate/ZKMacroSmartIds.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKObject.h"

class ZKElement;
class ZKElementGroup;
class ZKFEModel;
class ZKFEModelGenerate;

class ZKSelection : public ZKObject {
  ZK_DECLARE_OBJECT(ZKSelection, ZKObject)

 public:
  // The distance that marks a NEAREST selection.
  static constexpr double NEAREST_DISTANCE = -1e20;

  CString name;
  AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&> macro_node_ids;  // 1-based; their number picks the shape
  double distance = 0.0;
  SId<int, int, ZKElementGroup> group_from;
  SId<int, int, ZKElementGroup> group_to;
  // Position of the list in the named-object heap: negated until the list is made.
  int32_t list_index = -1;
  CString source_node_selection;
  CString source_group_selection;
  CString source_element_selection;
  int32_t location_kind = 0;  // 0 elements, 1 integration points, 2 element nodes, 3 global nodes
  int32_t inside_only = 0;

  ZKSelection() = default;
  ZKSelection(const ZKSelection& src);
  ~ZKSelection() override = default;
  ZKSelection& operator=(const ZKSelection& src);
  void Serialize(CArchive& ar) override;

  // The GENERATE clauses from zkinp, on the thread's current model and its generator.
  virtual void read();
  virtual void generate_list(ZKFEModel* model, ZKFEModelGenerate* generator);
  void delete_contents();

  void generate_list_box_2D(ZKFEModel* model, ZKFEModelGenerate* generator);
  void generate_list_box_3D(ZKFEModel* model, ZKFEModelGenerate* generator);
  void generate_list_line_2D(ZKFEModel* model, ZKFEModelGenerate* generator);
  void generate_list_line_3D(ZKFEModel* model, ZKFEModelGenerate* generator);
  void generate_list_plane_3D(ZKFEModel* model, ZKFEModelGenerate* generator);
  void generate_list_point(ZKFEModel* model, ZKFEModelGenerate* generator);
  void generate_list_nearest(ZKFEModel* model, ZKFEModelGenerate* generator);

  // Whether the projection of X (0-based) falls on the segment AB / over the triangle ABC.
  static int is_inside(const double* X, const RCV& A, const RCV& B);
  static int is_inside(const double* X, const RCV& A, const RCV& B, const RCV& C);

  // The internal position of the next node to visit (cursor starts at 0), 0 at the end.
  int next_node_id(int& cursor, AB_UM<int, int>*& list, ZKFEModel* model);
  // The next element to visit (cursor and group start at 0): the cursor, 0 at the end.
  int next_element_id(int& cursor, int& group, AB_UM<int, int>*& group_list, AB_UM<int, int>*& element_list,
                      ZKFEModel* model, ZKElementGroup*& element_group, ZKElement*& element);
  // Reorders a node list by the sum of the signed coordinates of the directions
  // (+k adds coordinate k, -k subtracts it).
  void sort_selection(ZKFEModel* model, const int* directions, int count);
};

// Its name's length, the distance, the first group, the list index and the count of its
// macro nodes.
constexpr unsigned long long zk_archive_least_bytes(const ZKSelection*) { return 19; }
