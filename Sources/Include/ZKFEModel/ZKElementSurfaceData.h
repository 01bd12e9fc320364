// Drawing data of element faces for the post-processor: ZKElementSurfaceData describes
// one face (or the line of a line element) by its corner and mid-side element nodes,
// its normal and its sort value; ZKOutlineSurfaceData collects, per model node, the face
// edges that end there, so that an edge shared by two nearly coplanar faces drops out
// and only boundary and crease edges stay to be drawn.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKObject.h"

class ZKElement;
class ZKOutlineSurfaceData;

class ZKElementSurfaceData : public ZKObject {
  ZK_DECLARE_OBJECT(ZKElementSurfaceData, ZKObject)

 public:
  int32_t active = 0;                 // non-zero: the record describes a face (first sort key)
  int32_t primitive = 0;              // the drawing primitive the post-processor uses
  AB_UM<int, int> corner_nodes;       // element node numbers, in order around the face
  AB_UM<int, int> midside_nodes;      // per edge i (corner i to i + 1): its mid-side node, 0 none
  RCV normal;                         // three rows
  double sort_value = 0.0;            // second sort key
  int32_t category = 0;               // set by the post-processor
  AB_UM<int, int> extra_list_1, extra_list_2;

  ZKElementSurfaceData();
  ZKElementSurfaceData(const ZKElementSurfaceData& src);
  ~ZKElementSurfaceData() override = default;
  ZKElementSurfaceData& operator=(const ZKElementSurfaceData& src);

  void Serialize(CArchive& ar) override;

  // Adds the face's edges (through mid-side nodes where they exist) to the outline set;
  // 1 when the set received a new outline.
  int add_outline_data(AO<ZKOutlineSurfaceData>& outlines, ZKElement& element, double tolerance);
  // Adds the edge (p, q), p < q internal node numbers, with the face normal; slot is the
  // outline the face uses (0 at its start). 1 when added, 0 when an existing edge was
  // removed instead (the same face, or a face whose normal agrees within tolerance).
  static int add_outline_data(AO<ZKOutlineSurfaceData>& outlines, int p, int q, const RCV& normal, int& slot,
                              double tolerance);
  // Empties the lists and zeroes the normal of records first .. last (negative: counted
  // back from the end, -1 the last record; 0: the first or the last record).
  static void clean(AO<ZKElementSurfaceData>& records, int first, int last);
  // qsort comparison of two records: inactive ones first, active ones by sort_value.
  static int compare_element_surface_data(const void* a, const void* b);
};

// The two flags, the sort value and the count of the corner nodes.
constexpr unsigned long long zk_archive_least_bytes(const ZKElementSurfaceData*) { return 18; }

// The edges of one node: partner k with the normal of the face it came from.
struct ZKOutlineEdgeList {
  AB_UM<int, int> partners;
  AO_RM<RCV, RCV&> normals;
};

class ZKOutlineSurfaceData : public ZKObject {
  ZK_DECLARE_OBJECT(ZKOutlineSurfaceData, ZKObject)

 public:
  AB_UM<int, int> nodes;         // kept empty
  AO_RM<RCV, RCV&> vectors;      // kept empty
  // One entry per model node (by internal number): null or an owned ZKOutlineEdgeList.
  AB_UM<void*, void*> node_edges;

  ZKOutlineSurfaceData() = default;
  ZKOutlineSurfaceData(const ZKOutlineSurfaceData& src);
  ~ZKOutlineSurfaceData() override;
  ZKOutlineSurfaceData& operator=(const ZKOutlineSurfaceData& src);

  // The edge lists are archived with the table (entry by entry: present or not).
  void Serialize(CArchive& ar) override;

  ZKOutlineEdgeList* edges_of(int node) const {
    return node >= 1 && node <= node_edges.GetSize() ? static_cast<ZKOutlineEdgeList*>(node_edges(node)) : nullptr;
  }
  // The table with count empty entries (the edge lists held before are deleted).
  void reset_table(int count);

 private:
  void delete_edge_lists();
  void copy_edge_lists(const ZKOutlineSurfaceData& src);
};

// The count of its node entries.
constexpr unsigned long long zk_archive_least_bytes(const ZKOutlineSurfaceData*) { return 4; }
