// Model-level errors of every engine library. The texts come from the string table of
// the module "ZKFEModel"; raise them through the family's helper:
//   throw_zk(ZKFEModelExc, 360, what, where);
// A stop request of the user ends a running analysis with ZKFEModelStopExc (message 303,
// step and iteration), which handlers of ZKFEModelExc and ZKException also catch.
#pragma once

#include "ZKUtils/ZKException.h"

class ZKFEModelExc : public ZKException {
  DECLARE_DYNAMIC(ZKFEModelExc)

 public:
  // The string table that throw_zk names for this family.
  static constexpr const char* zk_module = "ZKFEModel";

  // Main constructor: n argument texts (const char*) follow. Auto-delete.
  ZKFEModelExc(int line, const char* file, const char* stamp, const char* module, int number, int n,
               ...);
  // An empty exception (no number, no texts).
  explicit ZKFEModelExc(BOOL bAutoDelete = FALSE);
  ZKFEModelExc(const ZKFEModelExc& src);
  ZKFEModelExc& operator=(const ZKFEModelExc& src);
  ~ZKFEModelExc() override;

  const char* get_exception_class_msg() const override;
};

class ZKFEModelStopExc : public ZKFEModelExc {
  DECLARE_DYNAMIC(ZKFEModelStopExc)

 public:
  ZKFEModelStopExc(int line, const char* file, const char* stamp, const char* module, int number,
                   int n, ...);
  explicit ZKFEModelStopExc(BOOL bAutoDelete = FALSE);
  ZKFEModelStopExc(const ZKFEModelStopExc& src);
  ZKFEModelStopExc& operator=(const ZKFEModelStopExc& src);
  ~ZKFEModelStopExc() override;

  const char* get_exception_class_msg() const override;
};
