// ZKNodeId: a node id that orders nodes by their position along a direction. The
// reinforcement generators keep the nodes they make along a bar in a sorted node map of
// node ids, ordered by the projection of the node coordinates on the direction of the
// bar segment at hand.
//
// The order reads three statics shared by every node map of the library: the node
// container whose coordinates are compared, the probe point (the coordinates of a node id
// whose internal number is below 1) and the principal direction (empty: the coordinate
// vectors are compared entry by entry). A node map stays sorted only under the statics it
// was built and searched with.
#pragma once

#include <ostream>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKNodeId {
 public:
  SId<int, int, ZKNode> node_id;

  ZKNodeId() = default;
  ZKNodeId(const ZKNodeId& src) : node_id(src.node_id) {}
  virtual ~ZKNodeId() = default;
  ZKNodeId& operator=(const ZKNodeId& src) {
    node_id = src.node_id;
    return *this;
  }

  // The node smart id's archive form, nothing else.
  virtual void Serialize(CArchive& ar) { node_id.Serialize(ar); }

  bool operator==(const ZKNodeId& other) const;
  bool operator!=(const ZKNodeId& other) const { return !(*this == other); }
  bool operator<(const ZKNodeId& other) const;
  bool operator>(const ZKNodeId& other) const;

  // Points the order at the current model's nodes (current coordinates when the argument
  // is not 0, else reference ones) and sets the probe point to zero in the model's
  // dimension; the principal direction is left as it is. ZKAllocExc 401 without a model.
  static void set_nodes_ptr_and_coords_dim(int use_current_coords);

  static AO<ZKNode>* nodes_ptr;
  static RCV coords;
  static AB_UM<double, double> princ_dir;  // 1-based

 private:
  // The coordinates this id stands for.
  const RCV& point() const;
  // Sum over the principal direction of princ_dir(i) times the point's i-th coordinate.
  static double projection(const RCV& p);
};

// A node id takes its smart id's 32-bit value.
constexpr unsigned long long zk_archive_least_bytes(const ZKNodeId*) { return 4; }

std::ostream& operator<<(std::ostream& out, const ZKNodeId& id);
