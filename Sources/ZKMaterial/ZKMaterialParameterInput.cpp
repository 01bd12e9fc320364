/*
 * Reads name and value pairs from the shared input stream into a material, until a pair can't be
 * used, and leaves that pair for the caller to read.
 */
#include "ZKMaterial/ZKMaterialParameterInput.h"

#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

bool read_material_parameter_value(ZKMaterial& material, const CString& name) {
  CString word;
  zkinp >> word;
  if (zkinp.fail()) {
    zkinp.clear();
    zkinp.putback(" " + name);
    return false;
  }
  double value = 0.0;
  if (zkinp_string_to_zkreal(word.GetString(), value) == 0 || material.set_parameter(name, value) == 0) {
    // Put back in reverse of the reading order, so that the name comes before its word again.
    zkinp.putback(" " + word);
    zkinp.putback(" " + name);
    return false;
  }
  return true;
}

int read_material_parameter_pairs(ZKMaterial& material) {
  int count = 0;
  for (;;) {
    CString name;
    zkinp >> name;
    if (zkinp.fail()) {
      zkinp.clear();
      return count;
    }
    if (!read_material_parameter_value(material, name)) return count;
    ++count;
  }
}
