// The extended 3D element library's exception and string table: the module
// "ZKElements_3D_Extended" has its name as its only text. No code raises the class; the
// element code reports with the exceptions of the model and structural modules.
#pragma once

#include "ClassLib/ModuleState.h"
#include "ZKUtils/ZKException.h"

class ZKElem3DExtendedExc : public ZKException {
  DECLARE_DYNAMIC(ZKElem3DExtendedExc)

 public:
  static constexpr const char* zk_module = "ZKElements_3D_Extended";

  // n argument texts (const char*) follow. Auto-delete.
  ZKElem3DExtendedExc(int line, const char* file, const char* stamp, const char* module, int number, int n, ...);
  explicit ZKElem3DExtendedExc(BOOL bAutoDelete = FALSE);
  ZKElem3DExtendedExc(const ZKElem3DExtendedExc& src);
  ZKElem3DExtendedExc& operator=(const ZKElem3DExtendedExc& src);
  ~ZKElem3DExtendedExc() override;

  const char* get_exception_class_msg() const override;
};

extern const AFX_STRING_RESOURCE ZKElements_3D_Extended_string_table[];
extern const int ZKElements_3D_Extended_string_count;

extern "C" void ZKElements_3D_Extended_register_module_state();
