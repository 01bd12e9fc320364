// The message table of the module "ZKFEModelGenerate", in number order. Texts that end
// in a blank keep it.
#include "ZKFEModelGenerate/ZKFEModelGenerateStrings.h"

// Pairs each message number with its text, where %1, %2 and so on mark the places for the
// arguments given at the throw. The arguments must therefore match the text in number and order:
// check throws 303 with one argument and 304 with three. A placeholder may occur twice, as %1 does
// in 4147. The numbers have gaps, so a number is not a position in the table. Entry 701 is a
// single text, since the compiler joins adjacent literals.
const AFX_STRING_RESOURCE ZKFEModelGenerate_string_table[] = {
    {100, "ZKFEModelGenerate"},
    {301, "macro node id: %1"},
    {302, "VMESH generator %1. More information available in the execution's message/error file."},
    {303, "Invalid mapping of data: %1"},
    {304, "Invalid %1: %2 specified, in %3"},
    {305, "VMESH error while storing %1 element %2 from group %3 with property %4 located at %5 id %6"},
    {306, "Invalid macro_node_id for: %1"},
    {307, "macro element id: %1, name: %2 type: %3"},
    {308, "No principal nodes specified for %1"},
    {309, "Decoration string %1 doesn't match number of macroelement nodes %2 in macroelement %3."},
    {310, "Incompatible number of principal nodes %1 and decoration string %2 in macroelement %3. "},
    {311, "Incompatible number of principal nodes %1 and macroelement type in macroelement %2."},
    {312, "Unsupported shape %1 in macroelement %2 "},
    {313, "Invalid element type %1 used by macroelement %2"},
    {314, "Singular transformation defined for macroelement %1"},
    {315, "Incompatible number of source principal nodes %1 in macroelement %2"},
    {318, "Invalid parameter: %1=%2 in UPDATE_ELEMENT_AGE for track: %3."},
    {319, "Incompatible principal nodes on r,s edges in macroelement %1"},
    {320, "Multiple use of principal node %1 on %2 edges in %3"},
    {321, "Needs USE_TRACK_MACRO_NODES_IDS_FULL to recognize GCode thicknesses and widths."},
    {322, "Track gcode filename not specified; import aborted."},
    {323, "Solution with variable print thickness must use zero min_rel_height."},
    {324, "Variable print thickness is incompatible with simplify_vert >= 0."},
    {701, "Warning: An attempt to extrude quadrilateral base defined by nodes %1, %2, %3, %4 using wedge %5 in %6. "
          "The base has been split in two triangles."},
    {3017, "Binary reading error"},
    {3018, "Binary writing error"},
    {3020, "Memory allocation failed"},
    {3199, "Invalid epsilon value encountered"},
    {3213, "Curve with too high identification number (%1) encountered"},
    {3472, "Physical collapsed curve (%1) must have identical vertices or vertices with common direct physical parent"},
    {3706, "Item not present in list"},
    {3864, "Unexpected situation"},
    {3870, "Too many error parameters"},
    {4102, "Refinement of knot vector of curve %1 with respect to knot vector of curve %2 failed"},
    {4103, "Refinement of knot vector of curve %1 with respect to knot vector of surface %2 failed"},
    {4104, "Refinement of knot vector of fixed curve %1 with respect to knot vector of parent curve %2 failed"},
    {4105, "Refinement of knot vector of fixed curve %1 with respect to knot vector of parent surface %2 failed"},
    {4147, "Curve %1 is not sufficiently smooth at ctrl point %2\nConsider fixing a vertex at t = %3 to curve %1"},
};

// The count is derived from the array itself, so adding or removing a row needs no second edit.
// This works only where the full array definition is visible: a pointer to the table, or a
// declaration without its bound, does not give sizeof the number of rows. The cast turns the
// unsigned size into the int that is declared here.
const int ZKFEModelGenerate_string_count =
    static_cast<int>(sizeof(ZKFEModelGenerate_string_table) / sizeof(ZKFEModelGenerate_string_table[0]));
