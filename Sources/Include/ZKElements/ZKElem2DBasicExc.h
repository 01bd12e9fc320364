// The basic 2D element library's exception and string table: numbered messages of the
// module "ZKElements_2D_Basic".
#pragma once

#include "ClassLib/ModuleState.h"
#include "ZKUtils/ZKException.h"

class ZKElem2DBasicExc : public ZKException {
  DECLARE_DYNAMIC(ZKElem2DBasicExc)

 public:
  static constexpr const char* zk_module = "ZKElements_2D_Basic";

  // n argument texts (const char*) follow. Auto-delete.
  ZKElem2DBasicExc(int line, const char* file, const char* stamp, const char* module, int number, int n, ...);
  explicit ZKElem2DBasicExc(BOOL bAutoDelete = FALSE);
  ZKElem2DBasicExc(const ZKElem2DBasicExc& src);
  ZKElem2DBasicExc& operator=(const ZKElem2DBasicExc& src);
  ~ZKElem2DBasicExc() override;

  const char* get_exception_class_msg() const override;
};

extern const AFX_STRING_RESOURCE ZKElements_2D_Basic_string_table[];
extern const int ZKElements_2D_Basic_string_count;

extern "C" void ZKElements_2D_Basic_register_module_state();
