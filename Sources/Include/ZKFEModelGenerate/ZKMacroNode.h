// A macro node (macro joint) of the generator: its own smart id in the generator's
// macro-node map and its coordinates (as many as were read).
#pragma once

#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModelGenerate/ZKMacroSmartIds.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModelGenerate;

class ZKMacroNode : public ZKObject {
  ZK_DECLARE_OBJECT(ZKMacroNode, ZKObject)

 public:
  ZKMacroNodeSmartId id;  // own id
  RCV coords;             // x, y and, in 3D, z
  AOp_UM<Op_UM<ZKObject*>> attachments;

  ZKMacroNode() = default;
  ZKMacroNode(const ZKMacroNode& src) : ZKObject(src), id(src.id), coords(src.coords) {
    attachments = src.attachments;
  }
  ~ZKMacroNode() override = default;
  ZKMacroNode& operator=(const ZKMacroNode& src);
  void Serialize(CArchive& ar) override;

  // One entry [ID] id [NCOORDS n] [X] x1 ... xn from zkinp; id stays unbound when no
  // integer came first, the stream fails when a number is missing.
  void read();
  // Marks the data not available, drops the attachments and zeroes the coordinates.
  void delete_contents();
  CString label(ZKFEModelGenerate* generator);
};

// Its id, the two coordinate dimensions and the count of the attachments.
constexpr unsigned long long zk_archive_least_bytes(const ZKMacroNode*) { return 14; }
