// Exception and string table of the basic material library.
#include "ZKMaterial/ZKElastIsotropic/ZKMaterialBasicExc.h"

#include <cstdarg>

// Defines the exception class of the basic material library together with its message texts, which
// callers pick by number and which hold places such as %1 for the arguments.
IMPLEMENT_DYNAMIC(ZKMaterialBasicExc, ZKException)

ZKMaterialBasicExc::ZKMaterialBasicExc(int line, const char* file, const char* stamp, const char* module, int number,
                                       int n, ...)
    : ZKException(TRUE) {
  // The constructor accepts a variable argument list, so n has to stay the last named parameter
  // for va_start. The list is handed to construct() along with the count n and must still be open
  // there, hence va_end comes after the call.
  va_list args;
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKMaterialBasicExc::ZKMaterialBasicExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}

ZKMaterialBasicExc::~ZKMaterialBasicExc() = default;

const char* ZKMaterialBasicExc::get_exception_class_msg() const { return "ZKMaterialBasicExc:"; }

const AFX_STRING_RESOURCE ZKMaterials_Basic_string_table[] = {
    {100, "ZKMaterials_Basic"},
    {103, "Cannot create material state! Cannot set state data extension for combined material."},
    {302, "Error reading file %1."},
    {304, "Did not find corresponding parameter name."},
    {305, "Error in material point coordinates."},
    {308, "Material %1 for static part must be derived from ZKGeneralElastIsotropic."},
    {309, "Material %1 for transport must be derived from ZKGeneralMaterial."},
    {702, "Warning: Field material not randomized in file %1.\n         Using deterministic values."},
    {703, "Warning: Cannot open random field file %1.\n         Using deterministic values."},
    {704, "Warning: Wrong subtype in file %1."},
    {705, "Warning: Some lines were skipped in file %1."},
    {706, "Beam's M-N diagram did not converge for point(s) %1:  %2, %3. Only converged points used."},
};

// Derived from the table itself, so adding or removing a row needs no second edit; the 12 rows
// above give 12.
const int ZKMaterials_Basic_string_count =
    static_cast<int>(sizeof(ZKMaterials_Basic_string_table) / sizeof(ZKMaterials_Basic_string_table[0]));
