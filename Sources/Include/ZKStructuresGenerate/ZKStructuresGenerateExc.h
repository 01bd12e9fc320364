// The structural generator library's exception: numbered messages of the module
// "ZKStructuresGenerate" (the checks of the reinforcement macro-elements raise it).
#pragma once

#include "ZKUtils/ZKException.h"

class ZKStructuresGenerateExc : public ZKException {
  DECLARE_DYNAMIC(ZKStructuresGenerateExc)

 public:
  static constexpr const char* zk_module = "ZKStructuresGenerate";

  // n argument texts (const char*) follow. Auto-delete.
  ZKStructuresGenerateExc(int line, const char* file, const char* stamp, const char* module, int number, int n,
                          ...);
  explicit ZKStructuresGenerateExc(BOOL bAutoDelete = FALSE);
  ZKStructuresGenerateExc(const ZKStructuresGenerateExc& src);
  ZKStructuresGenerateExc& operator=(const ZKStructuresGenerateExc& src);
  ~ZKStructuresGenerateExc() override;

  const char* get_exception_class_msg() const override;
};
