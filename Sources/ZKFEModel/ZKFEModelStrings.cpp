// The message table of the module "ZKFEModel", in number order.
#include "ZKFEModel/ZKFEModelStrings.h"

// Holds the module's message texts as pairs of number and template, and finds a text by its
// number. ZKFEModel_text walks the table from the front, with ZKFEModel_string_count as its bound,
// and hands back the stored template as it stands. The inserts %1, %2 and so on are still in the
// returned text, so filling them in is left to the caller. Nothing here changes after
// initialization, so lookups share no mutable state and need no call order.
const AFX_STRING_RESOURCE ZKFEModel_string_table[] = {
    {100, "ZKFEModel"},
    {301, "Invalid %1: %2 specified, in %3"},
    {302, "Invalid dimension specified: dim: %1"},
    {303, "The analysis was successfully terminated after step %1, iteration %2."},
    {304, "group id: %1, name: %2"},
    {305, "FE model"},
    {306, "node id: %1"},
    {307, "load case id: %1, name: %2"},
    {308, "load step id: %1, name: %2"},
    {309, "element id: %1, group id: %2, name: %3"},
    {310, "Invalid mapping of data: %1"},
    {311, "Negative or zero value of element Jacobian: %1, in %2"},
    {312, "Negative or zero value of element volume: %1, in %2"},
    {313, "function id: %1, name: %2"},
    {314, "load id: %1, load case id %2, name: %3"},
    {315, "support id: %1, load case id %2, name: %3"},
    {316, "geometry id: %1, name: %2"},
    {317, "material id: %1, name: %2"},
    {318, "element type id: %1, name: %2"},
    {319, "Incompatible %1 data attributes for request %2: attr1: %3, attr2: %4"},
    {321, "Archive version %1 methods cannot read old archive version %2"},
    {322, "Output data location %1 not known or not registered yet."},
    {323, "Attempt to access non-existent data generator."},
    {324, "The analysis was successfully terminated after step %1\n"},
    {325, "List %1 with nodal loads/supports in load case %2 not defined."},
    {326, "Attempt to read incompatible archive. Reading aborted."},
    {327, "Analysis GUID has been already initialized and cannot be re-initialized."},
    {329, "Specified unit %1 is not recognized. Only %2 are supported."},
    {330, "Sparse matrix solver aborts execution due to: \"%1\"."},
    {331, "The execution is killed due to violation of the step divergence criteria."},
    {332, "The execution is killed due to violation of the iteration divergence criteria."},
    {333, "Unspecified SET NAME for MONITOR/PLOT output data request."},
    {334, "Structural matrices not positive definite (JACOBI)."},
    {335, "Attempt to restore archive of module %1 into running module %2. Loading the target "
          "module."},
    {336, "The analysis aborted due to some internal problems."},
    {337, "The analysis requires symmetric matrices. "},
    {338, "Trying to access a %1, dof %2 that has not been allocated yet."},
    {339, "Invalid isoparametric coordinates (%1,%2) of reinforcement bar %3 in %4. Allowed "
          "range is ((-1..1),(-1..1))."},
    {340, "ZKPardiso solver error: %1 in phase %2. "},
    {341, "Failed to open file %1."},
    {342, "Boundary element load applied to more surfaces or edges within single Load Boundary "
          "command: %1, %2, decorating string %3"},
    {343, "Material idealisation %1 and element idealisation %2 are not compatible in group "
          "%3 element %4."},
    {344, "Break execution at break point: %1, in module %2, message: %3. \n"
          "CTRL+Redraw all windows with graphics! "},
    {345, "Multiple thread exception occurred %1 times. Execution terminated!"},
    {346, "Invalid decorated type %1 specified for %2 element type."},
    {347, "Invalid time %1 at the current step: %2 that is less or equal (within the absolute "
          "precision %3) to the time %4 at the previous step."},
    {348, "Invalid %1 used in %2. Use a material derived from ZKBeamGeometry."},
    {349, "Invalid %1 used in %2. Use a material derived from ZKBeamBaseMaterial."},
    {350, "NURBS Error: %1"},
    {351, "Abandoned %1 type used for %1 id %2; %3 can be no longer executed."},
    {356, "Inadequate macro nodes or loads defined in %1"},
    {357, "Single thread exception occurred %1 times. Execution terminated!"},
    {358, "Incompatible previous and current prestress LC in %1"},
    {359, "Incompatible OS: check ZELTO SW requirements."},
    {360, "Invalid %1 used for %2."},
    {361, "Zero thickness, width or depth in: %1"},
    {362, "Incompatible dofs in %1 allocated by %2."},
    {363, "The analysis was prematurely terminated in %1. See *.error file for more details.\n"},
    {701, "Warning: Diagonal becomes larger (more than 100 times) during reduction of equation: "
          "%1, (node: %2, dof_id: %3); value: %4."},
    {702, "Warning: Loss of at least 7 digits in reducing diagonal of equation: %1, (node: "
          "%2, dof_id: %3); value: %4."},
    {703, "Warning: Sign of diagonal changed when reducing equation: %1, (node: %2, dof_id: "
          "%3); value : %4."},
    {704, "Warning: Reduced diagonal is zero for equation: %1, (node: %2, dof_id: %3)."},
    {705, "Warning: Rank failure for zero unreduced diagonal in equation: %1, (node %2, dof_id "
          "%3)."},
    {706, "Warning: Zero RHS vector"},
    {707, "Warning: Discriminant negative while searching for dlambda, dlambda set to %1."},
    {708, "Warning: a_1=0 & a_2=0 while searching for dlambda, dlambda set to %1."},
    {709, "Warning: Denominator is zero while searching for dlambda, dlambda set to %1."},
    {710, "Warning: Nodes renumbering failed (probably due to topological error in mesh), "
          "no optimization used."},
    {711, "Warning: Attempt to read incompatible archive. Operation endorsed."},
    {712, "Warning: Attempt to call unsupported calculate_integ_point_coords(...) function "
          "for element type %1, name %2."},
    {713, "Warning: Sparse matrix solver warning level %1;  \"%2\"."},
    {714, "Warning: Master node dof: %1 constrained in recursive manner  (kind 1)- check "
          "node:  %2 in array of master nodes;  load case %3, BC: %4, LHS BC id: %5; recursion "
          "suppressed. "},
    {715, "Warning: Redundant (needless) LHS BCs detected for the following u(node_id,dof_id):\n"
          "%1;\nthey will be ignored."},
    {716, "Warning: Convergence criteria not satisfied (JACOBI)."},
    {717, "Warning: (Projected) mass matrix had %1 negative or zero diagonal elements. These "
          "were reset to %2."},
    {718, "Warning: Your current working directory %1 differs from the restored ones %2. "
          "The current working directory will be preserved."},
    {719, "Warning: Attempt to constrain slave/use master non-active or zero dof: %1 of node: "
          "%2, load case: %3, dof BC: %4, LHS BC id: %5; constraint  ignored."},
    {720, "Invalid master-slave BC, selections for master(s) %1, for slave(s) %2 : at least "
          "one of decorated dofs %3 in slave nodes %4 could not be constrained, specified "
          "in %5; BC ignored."},
    {721, "Warning: Superfluous (contradictory) LHS BCs detected for the following u(node_id,dof_id):\n"
          "%1;\nthey will be ignored."},
    {722, "Invalid %1: %2 specified, in %3"},
    {723, "Warning: %1 uses %2 with incompatible prestress load. The prestress load conditions "
          "prevail."},
    {724, "Failed to import results from transport analysis for node %1. Accuracy achieved "
          "only %2"},
    {725, "Warning: Due to geometrical incompatibility deviator radius reduced for %1 to "
          "value %2."},
    {726, "Warning: Due to geometrical incompatibility deviator radius reduced for %1 to "
          "value %2. The additional cases won't be reported."},
    {727, "Error: Due to geometrical incompatibility deviator radius reduced for %1 to more "
          "than %2 times. Its current value is %3. The analysis abandoned."},
    {728, "Warning: For %1 cable section length left to slip (node) %1 has fallen below minimum "
          "length 1.E-10 1."},
    {729, "Serialized node %1 not defined."},
    {730, "Element %1 fails to pass test of planarity: required %2, actual %3"},
    {731, "%1 Incidences adapted to conform to linear element type"},
    {732, "Invalid master-slave BC, selections for master(s) %1, for slave(s) %2 : node of "
          "wrong element type %3, specified in %4; BC ignored."},
    {733, "Warning: Step %1 applied only by %2 % of its original value due to step load reduction."},
    {800, "%1"},
    {802, "Warning: Attempt to constrain node %1 dof: %2 that has been already fixed by load "
          "case: %3, BC: %4, LHS BC id: %5; new constraint coming from load case: %6, BC: "
          "%7, LHS BC id: %8 will be ignored."},
    {803, "Warning: Attempt to use a non-active dof as master dof: %1 of node: %2, load case: "
          "%3, dof BC: %4, LHS BC id %5; constraint  ignored."},
    {804, "Invalid master-slave pair/group BC, master(s) %1, slave: %2, dof %3 specified "
          "in %4; BC ignored. Accuracy achieved only %5."},
    {806, "Error: Master node dof: %1 constrained in recursive manner  (kind 2)- check node: "
          " %2 in array of master nodes;  load case %3, BC: %4, LHS BC id: %5; recursion suppressed."},
    {807, "Invalid master-slave BC, selections for master(s) %1, for slave(s) %2 : %3% slave "
          "nodes could not be constrained as required, specified in %4; BC ignored. More details "
          "in the Zelto .err file."},
    {808, "Error: Sparse matrix solver error level %1;  \"%2\"."},
    {809, "Error: Master node dof: %1 constrained in recursive manner (kind 3)- check node: "
          " %2 in array of master nodes;  load case %3, BC: %4, LHS BC id: %5; recursion suppressed."},
    {811, "Error: Superfluous (contradictory) LHS BCs detected for the following u(node_id,dof_id):\n"
          "%1;\nthey will be added into the existing constraints."},
    {813, "Warning: Cannot open input file %1; using stdin input file."},
    {814, "Warning: Cannot open output file %1; using stdout input file."},
    {815, "Warning: Cannot open message file %1; using stdout input file."},
    {816, "Warning: Cannot open error file %1; using stdout input file."},
    {817, "Invalid RIGID_BODY BC, at least one dof of slaves(s) %1 could not be fixed by "
          "master: %2,  specified in %3; BC ignored."},
    {818, "Invalid RIGID_BODY BC, no selection for list of slaves specified in %1."},
    {819, "Invalid INVERSE_RIGID_BODY BC, at least one dof of masters(s) %1 could not be "
          "used to fixed slave: %2,  specified in %3; BC ignored."},
    {820, "Invalid INVERSE_RIGID_BODY BC, no selection for list of masters specified in %1."},
    {821, "The step execution is abandoned due to violation of the step divergence criteria."},
    {822, "The step execution is abandoned due to violation of the iteration divergence criteria."},
    {823, "Failed to import results from transport analysis for %1 of total %2 nodes."},
    {824, "Warning: Load %1 applied from %2 percent only."},
    {825, "Warning: Obsolete %1 type used for %1 id %2; %3 replaced by %4."},
    {826, "Warning: The material changed from id %1 to id %2 in %3. Due to possible incompatibility "
          "the corresp. mpoints are deleted and history is lost."},
    {827, "Error : Monitor test failed: test file \"%1\", monitor/plot set %2, name \"%3\", "
          "item %4, time %5, current value %6, test value %7."},
    {828, "Error : Monitor test failed: test file \"%1\", monitor/plot set %2, name \"%3\", "
          "item %4, time %5, current test_eqn, %6 req_val %7."},
    {901, "Error: Virtual method not implemented: %1, please report to program developer."},
    {1001, "\nLoad step %1 at time %2"},
    {1002, "---------------------------------------------------------------------------\n"
          "Job: %1, Opening input file: %2\n"
          "---------------------------------------------------------------------------"},
    {1003, "---------------------------------------------------------------------------\n"
          "Job: %1, Opening output file: %2\n"
          "---------------------------------------------------------------------------"},
    {1004, "---------------------------------------------------------------------------\n"
          "Job: %1, Opening error file: %2\n"
          "---------------------------------------------------------------------------"},
    {1005, "---------------------------------------------------------------------------\n"
          "Job: %1, Opening message file: %2\n"
          "---------------------------------------------------------------------------"},
    {1006, "---------------------------------------------------------------------------\n"
          "Job: %1, Closing input file: %2\n"
          "---------------------------------------------------------------------------"},
    {1007, "---------------------------------------------------------------------------\n"
          "Job: %1, Closing output file: %2\n"
          "---------------------------------------------------------------------------"},
    {1008, "---------------------------------------------------------------------------\n"
          "Job: %1, Closing error file: %2\n"
          "---------------------------------------------------------------------------"},
    {1009, "---------------------------------------------------------------------------\n"
          "Job: %1, Closing message file: %2\n"
          "---------------------------------------------------------------------------"},
    {1010, "\n---------------------------------------------------------------------------\n"
          "Job: %1, Log start: %2\n"
          "---------------------------------------------------------------------------"},
    {1011, "\n---------------------------------------------------------------------------\n"
          "Job: %1, Log end: %2\n"
          "---------------------------------------------------------------------------"},
    {1012, "---------------------------------------------------------------------------\n"
          "Step: %1 completed. Elapsed CPU (sec) - step this: %2,  all: %3 \n"
          "---------------------------------------------------------------------------"},
    {1013, "---------------------------------------------------------------------------\n"
          " Iter AverOmega2Err WrstOmega2Err  WorstOmegaId  Omega2Min   Omega2Max\n"
          "---------------------------------------------------------------------------"},
    {1014, "---------------------------------------------------------------------------\n"
          " Iter AverResid2Err WrstRsid2Err   WorstResidId  Resid2Min   Resid2Max\n"
          "---------------------------------------------------------------------------"},
    {1015, "Sturm sequence check applied at shift %1"},
    {1016, "Missing %1 eigenvalues detected"},
    {1017, "Incompatible solver type with eigenvalues Sturm sequence check; the test skipped."},
    {1018, "Reverting to the (best results) iteration id %1 in the current step and continuing "
          "the analysis..."},
    {1019, "Reducing the original step load increment in the current step to %1 and recalculating "
          "it..."},
    {1020, "The step load increment in the current step %1 failed to converge. Total load "
          "applied %2. It returns unconverged."},
    {1021, "The step load increment in the current step applied by %1. Incrementing load "
          "by additional %2."},
    {1022, "Step %1 failed to converge after %2 step load reductions. The model returns to its "
          "state before the step and the analysis ends there."},
    {1023, "Step %1 failed to converge after its step load reductions. The model returns to its "
          "state before the step, which is taken again with %2 times its first length..."},
    {1024, "Step %1 failed to converge in its longer tries. The model returns to its state before "
          "the step, which is taken again at its first length with plain corrections and at most %2 "
          "iterations..."},
    {1025, "Step %1 failed to converge in its last tries. The model returns to its state before the "
          "step, which is taken again holding back the members that reach their drift limits, then "
          "releasing them in parts..."},
};

// Dividing the size of the whole array by the size of one entry gives the number of entries, so
// adding or removing a message needs no change here. This works only where the array itself is
// visible with its full bound; on a pointer to the first entry the same division would give a
// wrong number. The value is a compile-time constant, so it is already set when constructors of
// global objects run. The cast to int matches the signed loop index in ZKFEModel_text.
const int ZKFEModel_string_count =
    static_cast<int>(sizeof(ZKFEModel_string_table) / sizeof(ZKFEModel_string_table[0]));

// Returns the text for a message number, or a null pointer if the table has no such number, so a
// caller must test the result before formatting or printing it. The pointer leads to a string
// literal, which lives as long as the program: the caller must neither free it nor write to it.
// Severity is not reported separately; where a text has a word such as "Warning:" or "Error:", it
// is part of the template, and the number range does not settle it, since 726 starts with
// "Warning:" and 727 with "Error:".
const char* ZKFEModel_text(int number) {
  // A linear search, so it does not rely on the entries being sorted, and a misplaced entry would
  // still be found. For 302 it compares 100, then 301, then 302, and returns at index 2. For 320
  // it runs past 319 and 321 to the end of the table, because it does not stop early at a larger
  // number. The cost grows with the table, with the 1000s reached last. The entry's number is cast
  // to int so that both sides of the comparison are signed.
  for (int i = 0; i < ZKFEModel_string_count; ++i)
    if (static_cast<int>(ZKFEModel_string_table[i].nID) == number) return ZKFEModel_string_table[i].lpszText;
  // Reached only when no entry matched. Zero and negative numbers end here too, since the smallest
  // number in the table is 100, and so does a number in a gap, such as 328. Null keeps an unknown
  // number distinct from a known one, whose entry always supplies a literal.
  return nullptr;
}
