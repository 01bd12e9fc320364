// ZKMaterialBasicExc: the errors of the basic material library, with their texts from
// the string table of "ZKMaterials_Basic". Also thrown by the extended material library.
#pragma once

#include "ClassLib/ModuleState.h"
#include "ZKUtils/ZKException.h"

class ZKMaterialBasicExc : public ZKException {
  DECLARE_DYNAMIC(ZKMaterialBasicExc)

 public:
  static constexpr const char* zk_module = "ZKMaterials_Basic";

  ZKMaterialBasicExc(int line, const char* file, const char* stamp, const char* module, int number, int n, ...);
  explicit ZKMaterialBasicExc(BOOL bAutoDelete = FALSE);
  ZKMaterialBasicExc(const ZKMaterialBasicExc& src) = default;
  ZKMaterialBasicExc& operator=(const ZKMaterialBasicExc& src) = default;
  ~ZKMaterialBasicExc() override;
  // "ZKMaterialBasicExc:"
  const char* get_exception_class_msg() const override;
};

extern "C" void ZKMaterials_Basic_register_module_state();
extern const AFX_STRING_RESOURCE ZKMaterials_Basic_string_table[];
extern const int ZKMaterials_Basic_string_count;
