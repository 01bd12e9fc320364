// The structural library's exception: numbered messages of the module "ZKStructures".
#pragma once

#include "ZKUtils/ZKException.h"

class ZKStructuresExc : public ZKException {
  DECLARE_DYNAMIC(ZKStructuresExc)

 public:
  static constexpr const char* zk_module = "ZKStructures";

  // n argument texts (const char*) follow. Auto-delete.
  ZKStructuresExc(int line, const char* file, const char* stamp, const char* module, int number, int n, ...);
  explicit ZKStructuresExc(BOOL bAutoDelete = FALSE);
  ZKStructuresExc(const ZKStructuresExc& src);
  ZKStructuresExc& operator=(const ZKStructuresExc& src);
  ~ZKStructuresExc() override;

  const char* get_exception_class_msg() const override;
};
