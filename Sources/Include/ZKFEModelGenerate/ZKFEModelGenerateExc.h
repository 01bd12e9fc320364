// The generator library's exception: numbered messages of the module "ZKFEModelGenerate".
#pragma once

#include "ZKUtils/ZKException.h"

// Carries an error of the generator library as a message number with its module name, source
// position and argument texts, built from variadic, array or empty constructors.
class ZKFEModelGenerateExc : public ZKException {
  DECLARE_DYNAMIC(ZKFEModelGenerateExc)

 public:
  static constexpr const char* zk_module = "ZKFEModelGenerate";

  // n argument texts (const char*) follow. Auto-delete.
  ZKFEModelGenerateExc(int line, const char* file, const char* stamp, const char* module, int number, int n, ...);
  // An array of texts after n selects this form, since overload resolution ranks the variadic one
  // last; single const char* texts go there.
  ZKFEModelGenerateExc(int line, const char* file, const char* stamp, const char* module, int number, int n,
                       const char* const* args);
  ZKFEModelGenerateExc(int line, const char* file, const char* stamp, const char* module, int number,
                       const char* const* args, int n);
  // Not auto-delete by default: under the MFC convention Delete() then leaves the object to its
  // owner.
  explicit ZKFEModelGenerateExc(BOOL bAutoDelete = FALSE);
  ZKFEModelGenerateExc(const ZKFEModelGenerateExc& src);
  ZKFEModelGenerateExc& operator=(const ZKFEModelGenerateExc& src);
  ~ZKFEModelGenerateExc() override;

  const char* get_exception_class_msg() const override;
};
