// Reading a material's "name value" parameter pairs from the engine input. A pair that is
// not a real number or not a parameter of the material ends the reading and stays in the
// input, name first, for the next reader.
#pragma once

#include "ClassLib/ClassLib.h"

class ZKMaterial;

// Reads the value after name (already taken from the input) and sets it; false when the
// pair is not one of the material's, the input then holds the pair again.
bool read_material_parameter_value(ZKMaterial& material, const CString& name);

// Reads pairs up to the first word that does not start one; returns how many were set.
int read_material_parameter_pairs(ZKMaterial& material);
