// The process-wide table of model services of the materials.
#include "ZKMaterial/ZKMaterialModelServices.h"

ZKMaterialModelServices& zk_material_model_services() {
  static ZKMaterialModelServices services;
  return services;
}
