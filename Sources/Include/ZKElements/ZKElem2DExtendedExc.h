// The extended 2D element library's exception and string table: the module
// "ZKElements_2D_Extended" has its name as its only text. No code raises the class; the
// element code reports with the exceptions of the model and structural modules.
#pragma once

#include "ClassLib/ModuleState.h"
#include "ZKUtils/ZKException.h"

class ZKElem2DExtendedExc : public ZKException {
  DECLARE_DYNAMIC(ZKElem2DExtendedExc)

 public:
  static constexpr const char* zk_module = "ZKElements_2D_Extended";

  // n argument texts (const char*) follow. Auto-delete.
  ZKElem2DExtendedExc(int line, const char* file, const char* stamp, const char* module, int number, int n, ...);
  explicit ZKElem2DExtendedExc(BOOL bAutoDelete = FALSE);
  ZKElem2DExtendedExc(const ZKElem2DExtendedExc& src);
  ZKElem2DExtendedExc& operator=(const ZKElem2DExtendedExc& src);
  ~ZKElem2DExtendedExc() override;

  const char* get_exception_class_msg() const override;
};

extern const AFX_STRING_RESOURCE ZKElements_2D_Extended_string_table[];
extern const int ZKElements_2D_Extended_string_count;

extern "C" void ZKElements_2D_Extended_register_module_state();
