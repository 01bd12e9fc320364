// ZKCreepMaterial: the base of the materials that follow a time-temperature-humidity
// history of their own. What the durability loads read of them is that history.
#pragma once

#include "ZKFEModel/ZKTimeTempHumid.h"
#include "ZKMaterial/ZKMaterial.h"

class ZKCreepMaterial : public ZKMaterial {
 public:
  using ZKMaterial::ZKMaterial;
  int is_creep_material() override { return 1; }
  // The material's history, or none.
  virtual ZKTimeTempHumidHistory* time_temp_humid_history() { return nullptr; }
};
