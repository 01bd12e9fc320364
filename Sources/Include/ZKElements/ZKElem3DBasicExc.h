// The basic 3D element library's exception and string table: numbered messages of the
// module "ZKElements_3D_Basic".
#pragma once

#include "ClassLib/ModuleState.h"
#include "ZKUtils/ZKException.h"

class ZKElem3DBasicExc : public ZKException {
  DECLARE_DYNAMIC(ZKElem3DBasicExc)

 public:
  static constexpr const char* zk_module = "ZKElements_3D_Basic";

  // n argument texts (const char*) follow. Auto-delete.
  ZKElem3DBasicExc(int line, const char* file, const char* stamp, const char* module, int number, int n, ...);
  explicit ZKElem3DBasicExc(BOOL bAutoDelete = FALSE);
  ZKElem3DBasicExc(const ZKElem3DBasicExc& src);
  ZKElem3DBasicExc& operator=(const ZKElem3DBasicExc& src);
  ~ZKElem3DBasicExc() override;

  const char* get_exception_class_msg() const override;
};

extern const AFX_STRING_RESOURCE ZKElements_3D_Basic_string_table[];
extern const int ZKElements_3D_Basic_string_count;

extern "C" void ZKElements_3D_Basic_register_module_state();
