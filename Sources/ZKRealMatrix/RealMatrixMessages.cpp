// String table of the module "ZKRealMatrix".

#include "ZKRealMatrix/ZKRealMatrixModule.h"

// Pairs message numbers with texts; 302 is the number the closed-form inverses throw on a zero
// determinant.
const AFX_STRING_RESOURCE ZKRealMatrix_string_table[] = {
    {100, "ZKRealMatrix"},
    {301, "InvertA::det() supported only for dimension <=3"},
    {302, "InvertA: zero determinant"},
};

// Follows the table's size, so a new entry is counted automatically.
const int ZKRealMatrix_string_count =
    static_cast<int>(sizeof(ZKRealMatrix_string_table) / sizeof(ZKRealMatrix_string_table[0]));
