// The model as a running program has it: created by its registered class name after the
// libraries are loaded, and made the calling thread's current model.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKTLSPointer.h"

inline std::unique_ptr<ZKFEModel> zk_test_model_by_class_name(const char* class_name = "ZKFEModel") {
  CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(class_name, 1);
  std::unique_ptr<ZKFEModel> model(
      record != nullptr ? dynamic_cast<ZKFEModel*>(ZKObject::create_default_object(record)) : nullptr);
  if (model == nullptr) throw std::runtime_error(std::string("no model class of the name ") + class_name);
  FE_Model_Ptr.set(model.get());
  return model;
}
