// What the concretes that embed a fracture-plastic material share: a deep copy of the
// embedded material, its archive with its class, the archived list of parameter names
// and the data items that follow the embedded material's (a "Parameter" and a
// "Function" per name).
#pragma once

#include <memory>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKMaterial/ZKMaterial.h"

namespace zk_embedded {

// A copy of the material by its own copy factory (null for null).
std::unique_ptr<ZKMaterial> copy_of(const ZKMaterial* src);
// Stores the material with its class, or loads one (303 when the archive holds none).
void archive_material(CArchive& ar, std::unique_ptr<ZKMaterial>& material);
void archive_names(CArchive& ar, AO_UM<CString, CString&>& names);

// The items after the embedded material's b items, for n names: label, type, units.
CString pair_label(int item, int b, int n);
int pair_type(int item, int b, int n);

}  // namespace zk_embedded
