// The message table of the module "ZKStructures", in number order.
#include "ZKStructures/ZKStructures.h"

// Pairs message numbers with the texts shown for them, so that code such as the arc-length
// solution can issue a message by number alone. Rows stand in ascending order, with gaps between
// the groups, so a number is not a row's position. Marks such as %1 stand for values supplied when
// the message is issued. Rows from 1001 on are headings: solution method 6 prints 1003, method 2
// prints 1005 and method 4 prints 1006. The column widths of these headings match the format
// strings that print the iteration lines, so a column changed in one must be changed in the other.
const AFX_STRING_RESOURCE ZKStructures_string_table[] = {
    {100, "ZKStructures"},
    {102, "Exception 1"},
    {103, "Exception 3"},
    {301, "Invalid__ %1: %2 specified, in %3."},
    {302, "Too many nodes for edge boundary load for element id: %1, group id: %2, %3. Number of loaded nodes "
          "is: %4.  "},
    {303, "Invalid vertical axis id in Pushover analysis %1."},
    {304, "Invalid horizontal axis id in Pushover analysis %1."},
    {305, "Pushover analysis: Zero storey height %1 for storey %2."},
    {306, "Pushover analysis: Zero forces gamma factor %."},
    {307, "Pushover analysis: Zero mass norm %."},
    {308, "Pushover analysis: Zero displacements gamma factor %."},
    {309, "Incompatible parameters for element temperature load:\n AUTOMATIC %1, VALUE %2, dimension of "
          "NODE_VALUE %3,\n time REFERENCE %4, \n TARGET %5"},
    {310, "Incremental load function not allowed in %1"},
    {311, "Probably bad beam shape or local coordinate system orientation in %1"},
    {312, "Probably bad shell shape or local coordinate system orientation in %1"},
    {313, "Wrong type of selection %1 or %2 used for MNODE_IDS and MNODE_LOADS"},
    {314, "Incompatible parameters for element humidity load:\n AUTOMATIC %1, VALUE %2, dimension of "
          "NODE_VALUE %3,\n time REFERENCE %4, \n TARGET %5"},
    {315, "Zero denominator in calculating theta_n1_, start_time_: %1, target_time_ %2"},
    {701, "Warning: Convergence criteria not satisfied."},
    {702, "Warning: Trying to extrapolate zero loading to produce previous step length."},
    {703, "Warning: Zero step_length_current, absolute approach adopted."},
    {704, "Warning: Convergence criteria (within Line Search) not satisfied, continuing superordinate "
          "iterations."},
    {705, "Warning: Convergence criteria (within Line Search) not satisfied due to eta limits, continuing "
          "superordinate iterations."},
    {706, "Warning: Convergence criteria not satisfied at %1               (slips%2) ."},
    {707, "Warning: Boundary element load for load_case %1, load %2 has unspecified or empty selection \"%3\" "
          "with boundary surface/edge nodes. The load is ignored. ."},
    {708, "Warning: ZKElementCarbonation load for %1 has negative effective difusivity; reverted to zero."},
    {801, "Warning: Boundary element  %1 for  %2 applied to wrong nodes. Loaded node decoration is %3. The "
          "load will be ignored. "},
    {802, "\nExecution of %1: PO status changed to ULS criteria satisfied. \n"},
    {803, "\nExecution of %1: PO status changed to ULS criteria failed. \n"},
    {804, "\nExecution of %1: PO status changed to displacement criterion satisfied. \n"},
    {805, "\nExecution of %1: PO status changed to displacement criterion not satisfied. \n"},
    {806, "\nExecution of %1: PO status changed to force criterion satisfied. \n"},
    {807, "\nExecution of %1: PO status changed to force criterion not satisfied. \n"},
    {808, "\nExecution of %1: PO status changed to analysis stability criterion not satisfied. \n"},
    {809, "\nExecution of %1: PO status changed to analysis stability criterion satisfied. \n"},
    {810, "\nExecution of %1: PO status changed to DLS criteria satisfied. \n"},
    {811, "\nExecution of %1: PO status changed to DLS criteria failed. \n"},
    {812, "\nExecution of %1: PO status changed to DLS drift criterion exceeded. \n"},
    {813, "\nExecution of %1: PO status changed to DLS criterion not-exceeded. \n"},
    {814, "\nExecution of %1: PO status changed to DLS displacement criterion to satisfied. \n"},
    {815, "\nExecution of %1: PO status changed to DLS displacement criterion not satisfied. \n"},
    {816, "\nExecution of %1: abandoned due to PO status. \n"},
    {817, "Incompatible element load %1 applied to %2. The load is ignored"},
    {1001, "---------------------------------------------------------------------------\nStep: %1, Elapsed CPU "
           "(sec): %2\n---------------------------------------------------------------------------"},
    {1002, " Iteration    Disp.Err   Resid.Err   Res.Abs.E  Energy E. "
           "\n---------------------------------------------------------------------------"},
    {1003, " Iter    Lambda       Eta   Disp.Err  Resid.Err  Res.Abs.E  Energy E. (AL)\n Iter    Lambda       "
           "Eta     Unbal. Energy Ratio: Current   Required "
           "(LS)\n---------------------------------------------------------------------------"},
    {1005, " Iter    Lambda       Eta   Disp.Err  Resid.Err  Res.Abs.E  Energy E. "
           "(AL)\n---------------------------------------------------------------------------"},
    {1006, " Iter       Eta   Disp.Err  Resid.Err  Res.Abs.E  Energy E. (NR)\n Iter       Eta     Unbal. "
           "Energy Ratio: Current   Required (LS)\n---------------------------------------------------------------------------"},
    {1007, " Iter LSIt.        Eta   Disp.Err   Resid.Err   Res.Abs.E   Energy E. "
           "EnergyRatio\n---------------------------------------------------------------------------------"},
};

// Dividing the bytes of the whole array by the bytes of one row gives the number of rows, so a row
// added or removed changes the count without an edit here. This works only where the full array
// definition is visible; through a pointer the same division would give a wrong number. The table
// has no closing row to mark its end, so a loop over it must stop at this count: valid positions
// run from 0 to the count less one. The count is not the highest message number, as the last row
// is numbered 1007 while the table holds far fewer rows.
const int ZKStructures_string_count =
    static_cast<int>(sizeof(ZKStructures_string_table) / sizeof(ZKStructures_string_table[0]));
