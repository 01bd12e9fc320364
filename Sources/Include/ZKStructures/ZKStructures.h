// The structural model: the top-level model class of the engine, created by its class
// name when a job starts. For now it adds nothing to the model core; the step
// solutions, eigenvalue analysis and pushover evaluation extend it.
#pragma once

#include "ZKFEModel/ZKFEModel.h"

class ZKStructures : public ZKFEModel {
  ZK_DECLARE_OBJECT(ZKStructures, ZKFEModel)

 public:
  // Registers the nodal result items (displacements, forces, dof numbers).
  ZKStructures();
  ZKStructures(const ZKStructures&) = default;
  ZKStructures& operator=(const ZKStructures&) = default;
  ~ZKStructures() override = default;
};
