// The message table of the module "ZKStructuresGenerate", in number order; the double
// blanks and the trailing blank of 302 are part of the texts.
#include "ZKStructuresGenerate/ZKStructuresGenerateStrings.h"

const AFX_STRING_RESOURCE ZKStructuresGenerate_string_table[] = {
    {100, "ZKStructuresGenerate"},
    {302, "Invalid specification for intervals for embedding solids for %1, (data item: %2) "},
    {801, "Error: Reinforcement bar %1 has no intersection with the specified embedding solids. The bar is removed."},
    {802, "Warning: Principal node %1 has not been fixed while generating  %2."},
    {803,
     "Error: Reinforcement planes %1 has no intersection with the specified embedding solids. The planes are "
     "removed."},
    {804, "Warning: Node %1 has not been fixed while generating  %2."},
};

const int ZKStructuresGenerate_string_count =
    static_cast<int>(sizeof(ZKStructuresGenerate_string_table) / sizeof(ZKStructuresGenerate_string_table[0]));
