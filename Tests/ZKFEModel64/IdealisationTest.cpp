// Idealisation parameters: the component maps between generic 3D order (1 xx, 2 yy, 3 zz,
// 4 xy, 5 yz, 6 xz) and each idealisation's vector order, and the component counts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ZKMaterial/ZKIdealisationParams.h"
#include "ZKUtils/ZKException.h"

namespace {

typedef ZKIdealisationTypes T;

// One row serves both directions. In kGenericToIdeal the item is a generic component and expected
// its vector position; in kIdealToGeneric the roles are swapped. An expected 0 means that the
// component or position has no counterpart in that idealisation.
struct MapCase {
  const char* name;
  int type;
  int item;
  int expected;
};
// Google Test finds this by argument-dependent lookup, so it must stay in the namespace of
// MapCase; a failure then shows the row's name instead of a dump of the struct's bytes.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

// generic -> ideal: the position of a generic component in the idealised vector.
const std::vector<MapCase> kGenericToIdeal = {
    {"one_d_xx", T::ONE_D, 1, 1},
    {"one_d_xy_absent", T::ONE_D, 4, 0},
    {"plane_stress_zz_absent", T::PLANE_STRESS, 3, 0},
    {"plane_stress_xy_third", T::PLANE_STRESS, 4, 3},
    {"plane_strain_zz_fourth", T::PLANE_STRAIN, 3, 4},
    {"plane_strain_xy_third", T::PLANE_STRAIN, 4, 3},
    {"axisym_hoop_fourth", T::AXI_SYMMETRIC, 3, 4},
    {"three_d_xz_sixth", T::THREE_D, 6, 6},
    {"shell_xz_fourth", T::SHELL, 6, 4},
    {"shell_yz_fifth", T::SHELL, 5, 5},
    {"shell_zz_absent", T::SHELL, 3, 0},
    {"beam_xy_second", T::BEAM_3D, 4, 2},
    {"beam_xz_third", T::BEAM_3D, 6, 3},
    {"beam_yy_absent", T::BEAM_3D, 2, 0},
    {"membrane_yy_second", T::MEMBRANE_AXI, 2, 2},
    {"membrane_xy_absent", T::MEMBRANE_AXI, 4, 0},
};

// ideal -> generic: the generic component of an idealised position.
const std::vector<MapCase> kIdealToGeneric = {
    {"one_d_first", T::ONE_D, 1, 1},
    {"one_d_second_none", T::ONE_D, 2, 0},
    {"plane_stress_third_xy", T::PLANE_STRESS, 3, 4},
    {"plane_stress_fourth_none", T::PLANE_STRESS, 4, 0},
    {"plane_strain_fourth_zz", T::PLANE_STRAIN, 4, 3},
    {"axisym_third_xy", T::AXI_SYMMETRIC, 3, 4},
    {"three_d_fifth_yz", T::THREE_D, 5, 5},
    {"shell_fourth_xz", T::SHELL, 4, 6},
    {"shell_sixth_none", T::SHELL, 6, 0},
    {"beam_second_xy", T::BEAM_3D, 2, 4},
    {"beam_third_xz", T::BEAM_3D, 3, 6},
    {"membrane_third_none", T::MEMBRANE_AXI, 3, 0},
};

// The row name becomes part of the test name, so within one table names must be unique and hold
// only letters, digits and underscores.
std::string case_name(const ::testing::TestParamInfo<MapCase>& info) { return info.param.name; }

class GenericToIdeal : public ::testing::TestWithParam<MapCase> {};
// The strain and stress classes are held to the same map, although their counts of normal
// components differ. For a shell, xz (6) must give position 4 from both, and zz (3) must give 0
// from both.
TEST_P(GenericToIdeal, StrainAndStressAgree) {
  const MapCase& c = GetParam();
  EXPECT_EQ(ZKStrainIdealisationParams::map_generic_3D_to_ideal(c.type, c.item), c.expected);
  EXPECT_EQ(ZKStressIdealisationParams::map_generic_3D_to_ideal(c.type, c.item), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, GenericToIdeal, ::testing::ValuesIn(kGenericToIdeal), case_name);

class IdealToGeneric : public ::testing::TestWithParam<MapCase> {};
TEST_P(IdealToGeneric, StrainAndStressAgree) {
  const MapCase& c = GetParam();
  EXPECT_EQ(ZKStrainIdealisationParams::map_ideal_to_generic_3D(c.type, c.item), c.expected);
  EXPECT_EQ(ZKStressIdealisationParams::map_ideal_to_generic_3D(c.type, c.item), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, IdealToGeneric, ::testing::ValuesIn(kIdealToGeneric), case_name);

// Every idealised position maps to a generic component and back to itself; the positions
// in use are exactly 1 .. number_of_ideal_items.
TEST(IdealisationMaps, IdealToGenericAndBackIsIdentity) {
  // The tabled types are numbered from 0 without a gap. The gap idealisations are not among them;
  // the maps raise for those, as the last test shows.
  for (int type = 0; type < T::number_of_tabled_types; ++type) {
    int used = 0;
    // All six positions are asked of every type, so a short vector must answer 0 for its unused
    // positions and not raise: a beam gives 1, 4, 6 and then three zeros.
    for (int p = 1; p <= 6; ++p) {
      const int g = ZKStressIdealisationParams::map_ideal_to_generic_3D(type, p);
      // Item 0 lies outside the generic table and would raise 303 in the way back, so unused
      // positions are left out here.
      if (g == 0) continue;
      ++used;
      // For the shell, p = 4 gives g = 6 and must come back as 4. The opposite trip is no
      // identity, since a generic component may be absent and map to 0.
      EXPECT_EQ(ZKStressIdealisationParams::map_generic_3D_to_ideal(type, g), p) << "type " << type << " p " << p;
      EXPECT_EQ(ZKStrainIdealisationParams::map_generic_3D_to_ideal(type, g), p) << "type " << type << " p " << p;
    }
    EXPECT_EQ(used, ZKStressIdealisationParams::number_of_ideal_items(type)) << "type " << type;
    EXPECT_EQ(used, ZKStrainIdealisationParams::number_of_ideal_items(type)) << "type " << type;
  }
}

// Strain and stress have separate normal counts because plane stress has a zz strain but no zz
// stress (3 and 2), while plane strain has it the other way round (2 and 3).
struct CountCase {
  const char* name;
  int type;
  int relevant;
  int strain_normal;
  int stress_normal;
  int ideal;  // the vector lengths: 3 for plane stress, 4 for plane strain
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

// The relevant components can outnumber the vector entries: plane stress counts 4 with zz, which
// has no position in its vector of 3, and a beam counts 6 against a vector of 3.
const std::vector<CountCase> kCounts = {
    {"one_d", T::ONE_D, 1, 1, 1, 1},
    {"plane_stress", T::PLANE_STRESS, 4, 3, 2, 3},
    {"plane_strain", T::PLANE_STRAIN, 4, 2, 3, 4},
    {"axisym", T::AXI_SYMMETRIC, 4, 3, 3, 4},
    {"three_d", T::THREE_D, 6, 3, 3, 6},
    {"shell", T::SHELL, 6, 2, 2, 5},
    {"beam", T::BEAM_3D, 6, 1, 1, 3},
    {"membrane", T::MEMBRANE_AXI, 2, 2, 2, 2},
};

class IdealisationCounts : public ::testing::TestWithParam<CountCase> {};
TEST_P(IdealisationCounts, OfBothClasses) {
  const CountCase& c = GetParam();
  EXPECT_EQ(ZKStrainIdealisationParams::number_of_generic_3D_relevant_items(c.type), c.relevant);
  EXPECT_EQ(ZKStressIdealisationParams::number_of_generic_3D_relevant_items(c.type), c.relevant);
  EXPECT_EQ(ZKStrainIdealisationParams::number_of_generic_3D_relevant_normal_items(c.type), c.strain_normal);
  EXPECT_EQ(ZKStressIdealisationParams::number_of_generic_3D_relevant_normal_items(c.type), c.stress_normal);
  EXPECT_EQ(ZKStrainIdealisationParams::number_of_ideal_items(c.type), c.ideal);
  EXPECT_EQ(ZKStressIdealisationParams::number_of_ideal_items(c.type), c.ideal);
}
INSTANTIATE_TEST_SUITE_P(Cases, IdealisationCounts, ::testing::ValuesIn(kCounts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IdealisationMaps, NormalItemsAreTheFirstThree) {
  EXPECT_EQ(ZKStrainIdealisationParams::generic_3D_item_is_normal(3), 1);
  EXPECT_EQ(ZKStrainIdealisationParams::generic_3D_item_is_normal(4), 0);
  EXPECT_EQ(ZKStressIdealisationParams::generic_3D_item_is_normal(1), 1);
  EXPECT_EQ(ZKStressIdealisationParams::generic_3D_item_is_normal(6), 0);
}

// Arguments outside the tables raise the assertion error instead of reading past them.
TEST(IdealisationMaps, OutOfTableArgumentsRaise303) {
  struct Bad {
    int type, item;
  };
  // The rows lie just outside each bound: a gap type without a table, a negative type, and the
  // items 0 and 7 on either side of 1 .. 6.
  for (Bad b : {Bad{T::GAP_1D, 1}, Bad{-1, 1}, Bad{T::THREE_D, 0}, Bad{T::THREE_D, 7}}) {
    try {
      ZKStressIdealisationParams::map_generic_3D_to_ideal(b.type, b.item);
      // This failure is not fatal, so the remaining rows are still tried.
      ADD_FAILURE() << "no error for type " << b.type << " item " << b.item;
    } catch (ZKException* e) {
      // The error is thrown as a pointer, so the handler catches a pointer and has to release it
      // with Delete() once the number is read.
      EXPECT_EQ(e->get_exception_id(), 303);
      e->Delete();
    }
  }
  try {
    ZKStrainIdealisationParams::number_of_ideal_items(T::GAP_3D);
    ADD_FAILURE() << "no error for a gap idealisation";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    e->Delete();
  }
}

}  // namespace
