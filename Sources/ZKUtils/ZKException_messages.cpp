// The message table of this library, in number order.
#include "ZKUtils/ZKUtils_MFC_messages.h"

#include <cstdint>
#include <cstdio>

#include "Platform/Process.h"

// Each number may appear once, since the lookup returns the first match. %1 to %9 name an argument
// by its position in the call, not in the text: 305 prints its second argument, the function,
// before the first, the DLL. A placeholder without an argument shows as '?', so a changed text
// must still fit its callers. 200 and 304 consist of their argument alone; the kernel messages use
// 304 for their abort text. ZKException adds the address space note to 401 by its number, so that
// entry cannot be renumbered on its own.
const AFX_STRING_RESOURCE ZKUtils_MFC_string_table[] = {
    {100, "ZKUtils_MFC"},
    {200, "%1"},
    {301, "Attempt to find CRuntimeClass for unregistered class: %1"},
    {302, "Cannot load DLL: %1"},
    {303, "Assertion error in expression: %1"},
    {304, "%1"},
    {305, "Cannot find function %2 in DLL: %1"},
    {306, "Stored parameter name %1 does not match the name %2 in the user DLL"},
    {307, "Number of stored parameters %1 does not match %2 in the user DLL"},
    {308, "Number of stored state variables %1 does not match %2 in the user DLL"},
    {309, "An error during serialization of the model %1; possibly more info in ___.err file."},
    {310, "Currently running module %1 must not be removed."},
    {311, "Attempt to refer to non-loaded module %1."},
    {312, "Cannot add/rename because module name %1 is already used for another module."},
    {313, "Wrong module %1 loaded. It must be derived from ZKFEModel."},
    {401, "Allocation of internal variable(s) failed."},
    {402, "Operation with file %1 failed."},
    {501, "Syntax error reading ZELTO input"},
    {502, "Reached end of file"},
    {503, "Illegal real number: %1"},
    {504, "Illegal integer number: %1 "},
    {505, "Tag for COMMENT too short"},
    {506, "Illegal (unregistered) entity: %1"},
    {508, "Illegal model dimension, dim: %1"},
    {509, "Illegal model space type, type: %1"},
    {510, "Execution broken by the user"},
    {511, "Undefined list"},
    {512, "Attempt to delete or activate or inactivate non-existent entity: %1 %2"},
    {513, "The loading must not be defined in global coordinate system."},
    {514, "Execution broken by the user with message:\n\n%1\n\n"},
    {515, "Cannot retrieve current working directory, (_getcwd error). "},
    {516, "Cannot create a unique filename for a temporary file, (_tempnam error)."},
    {517, "Cannot open file %1; file probably does not exist."},
    {518, "Cannot delete temporary file %1."},
    {519, "It is not possible to input imperfection for node %1 prior its coordinates are specified"},
    {520, "Friction UNLOAD coefficient has been superseded by SLIP_UNLOAD_COEFF, (= Friction UNLOAD "
          "coefficient/BOND_COHESION"},
    {521, "Currently running module %1 whilst expecting module %2."},
    {522, "Step at time %1 has already been defined. (The assumed absolute accuracy is %2)."},
    {523, "Syntax error, unknown group_id while reading reference element id"},
    {524, "Integer overflow error"},
    {525, "Execution terminated the system"},
    {526, "An attempt to jump on a missing label %1 at line %2. End of file reached"},
    {527, "Python error: %1"},
    {528, "Eval error: %1"},
    {529, "DLL %1 not loaded."},
    {701, "Warning: DLL %1 registered, but module has module_state_ptr=NULL; checking current module state"},
    {702, "Warning: DLL %1 not registered, module state not found"},
    {703, "Warning: Registered DLL at index %1 has module_state_ptr=NULL, checking current module"},
    {704, "Warning: Cannot attach private buffer (of specified length) to stream"},
    {705, "Warning:  Due to a conflict with previously input data the reference IDs base counter had to "
          "be reset to value:  %1; (input filename %2, line %3). "},
    {801, "Floating point exception: Inexact result"},
    {802, "Floating point exception: Division by zero"},
    {803, "Floating point exception: Denormal operand"},
    {804, "Floating point exception: Invalid operation"},
    {805, "Floating point exception: Overflow"},
    {806, "Floating point exception: Stack check"},
    {807, "Floating point exception: Underflow"},
    {808, "Floating point exception: Multiple floating point faults"},
    {809, "Floating point exception: Multiple floating point traps"},
    {810, "RBar %1 out of CS in %2. It'll be removed."},
    {901, "System exception: Access violation"},
    {902, "System exception: Datatype misalignment"},
    {903, "System exception: Array bounds exceeded"},
    {904, "System exception: Illegal instruction"},
    {905, "System exception: Integer division by zero"},
    {906, "System exception: Integer overflow"},
    {907, "System exception: Invalid handle"},
    {908, "System exception: Noncontinuable exception"},
    {909, "System exception: Stack overflow"},
    {910, "Unknown system exception %xl"},
    {61446, "ZELTO"},
    {61447, "x64 Version 8.0.0.25561 modif."},
    {61448, "(c) HalvryVovovavoda"},
};

// Derived from the table, so a new entry needs no second change. The cast to int matches the
// signed index of the lookup loop.
const int ZKUtils_MFC_string_count =
    static_cast<int>(sizeof(ZKUtils_MFC_string_table) / sizeof(ZKUtils_MFC_string_table[0]));

// Returns the table's own string, which lives as long as the program and must not be freed. A
// number without an entry, such as 507, gives null and not an empty text, so the caller has to
// test for it.
const char* ZKUtils_MFC_text(int number) {
  // A plain scan from the front: it does not rely on the number order, and an entry out of order
  // would still be found.
  for (int i = 0; i < ZKUtils_MFC_string_count; ++i)
    if (static_cast<int>(ZKUtils_MFC_string_table[i].nID) == number) return ZKUtils_MFC_string_table[i].lpszText;
  return nullptr;
}

// Gives the sentence that is put behind the message of exhausted memory. It begins with a line
// break, so it stands on a line of its own between that message and the source line.
std::string zk_address_space_note() {
  const std::uint64_t limit = zk::platform::address_space_limit();
  // A limit of 0 gives an empty note, which leaves the message as it was.
  if (limit == 0) return {};
  // The fixed part takes 52 characters and the shifted limit at most 14 digits, so the text fits
  // with its terminator. A longer wording has to be checked against this size.
  char text[96];
  // Shifting by 20 bits divides by 1048576 and rounds down: 4294967296 bytes are shown as 4096 MB,
  // and a limit below one megabyte as 0 MB. The cast makes the argument match %llu whatever type
  // stands behind uint64_t.
  std::snprintf(text, sizeof text, "\nThe address space of the process is limited to %llu MB.",
                static_cast<unsigned long long>(limit >> 20));
  return text;
}
