// The mesher's numbered messages take their texts from the generator's string table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateStrings.h"
#include "ZKUtils/ZKStream.h"

namespace {

// The comparison is strict, so a number listed twice fails just as one out of place does. The
// failure output names the later entry of the offending pair.
TEST(VmeshMessageTexts, TableIsInStrictNumberOrder) {
  // Starting at 1 gives each entry a predecessor to compare with, and a table of one entry passes
  // without a comparison.
  for (int k = 1; k < ZKFEModelGenerate_string_count; ++k)
    EXPECT_LT(ZKFEModelGenerate_string_table[k - 1].nID, ZKFEModelGenerate_string_table[k].nID)
        << ZKFEModelGenerate_string_table[k].nID;
}

// Messages the mesher issues, formatted the way its error and warning reporters do.
TEST(VmeshMessageTexts, IssuedMessagesCarryTheirTexts) {
  // One message to format: its number, the arguments in the order the call receives them, and the
  // words that must appear in the result.
  struct Case {
    int number;
    // Arguments are passed as strings even where they stand for numbers, and an empty list is
    // passed as a count of zero.
    std::vector<const char*> args;
    const char* text;
  };
  // Rows with several arguments mostly use a different value for each, so a swapped placeholder
  // changes the text: 4098 with 2, 3, 8 must read surface 2, degree 3, at least 8. Row 7138 passes
  // a single 7 that must appear twice.
  const Case cases[] = {
      {3072, {}, "Missing ctrl point id"},
      {3468, {"7"}, "Collapsed region (7) detected"},
      {3478, {"7"}, "Something wrong with region 7"},
      {4080, {"2"}, "Invalid knot vector v detected on surface 2"},
      {4083, {"2"}, "Invalid multiplicity of distinct knots v detected on surface 2"},
      {4086, {"2"}, "Zero range knot vector v detected on surface 2"},
      {4089, {"2"}, "Poor parameterization of surface 2 (check knot vector v spacing)"},
      {4098, {"2", "3", "8"}, "Size of knot vector v of surface 2 of degree 3 in v must be at least 8"},
      {7044, {"7"}, "Local coordinate system of region 7 ignored (not righthandside)"},
      {7045, {"7"}, "Local coordinate system of region 7 cannot be enforced"},
      {7132, {"7"}, "Iso size of region 7 is too large to generate iso elements"},
      {7138, {"7"},
       "Either iso size of region 7 or size of (some or all) elements bounding region 7 is too large to generate "
       "iso elements"},
      {8332, {}, "Midedge, midface and midcell bg nodes ignored"},
      {8385, {"2", "1", "3"}, "Multiplicity of knot vector v of surface 2 increased by 1 to reflect degree expansion to 3"},
      {8387, {"2", "6", "1", "3"},
       "Size of knot vector v of surface 2 increased to 6 to reflect knot vectors of curves 1 and 3"},
      // Listed with the mesher's messages though no routine here issues them yet.
      {3000, {}, "Input file name missing"},
      {3184, {}, "Zero direction vector"},
      {3415, {}, "Invalid model topology detected"},
      {3444, {"5"}, "Invalid topology of shell 5 detected. Check bg surface normal orientation"},
      {3691, {}, "Curve not discretized"},
      {3701, {}, "Degenerated element detected"},
      {3725, {"9", "1", "2", "3"}, "Master of slave node 9 not found (x = 1, y = 2, z = 3)"},
      {3856, {"4", "6"}, "Curve (4) cannot be bounded by bnd vertex (6)"},
      {4280, {}, "Output cannot be completed if output of nodal parameters and/or normal is requested"},
  };
  // The checks do not stop the loop, so one run reports every number whose text differs.
  for (const Case& c : cases) {
    // The argument array has no end marker, which is why its length goes along as a separate
    // count.
    const CString text = ZKZeltoStreams::message(0, "", "", ZKFEModelGenerateExc::zk_module, c.number,
                                                 c.args.data(), static_cast<int>(c.args.size()));
    // Searching for a part instead of comparing the whole string leaves room for whatever the
    // formatter puts around the text.
    EXPECT_NE(std::string(text.GetString()).find(c.text), std::string::npos) << c.number << ": " << text.GetString();
  }
}

}  // namespace
