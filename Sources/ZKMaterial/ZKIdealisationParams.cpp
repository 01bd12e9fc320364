// Tables of the strain and stress idealisation parameters. The strain and the stress
// class share their maps; their counts differ where the out-of-plane normal is free in
// one and zero in the other (plane stress: free strain, zero stress; plane strain: the
// reverse).
#include "ZKMaterial/ZKIdealisationParams.h"

#include "ZKUtils/ZKException.h"

namespace {

constexpr int kTypes = ZKIdealisationTypes::number_of_tabled_types;

// Row = idealisation, column = item 1-6.
constexpr int kGenericToIdeal[kTypes][6] = {
    {1, 0, 0, 0, 0, 0},  // ONE_D
    {1, 2, 0, 3, 0, 0},  // PLANE_STRESS
    {1, 2, 4, 3, 0, 0},  // PLANE_STRAIN
    {1, 2, 4, 3, 0, 0},  // AXI_SYMMETRIC
    {1, 2, 3, 4, 5, 6},  // THREE_D
    {1, 2, 0, 3, 5, 4},  // SHELL
    {1, 0, 0, 2, 0, 3},  // BEAM_3D
    {1, 2, 0, 0, 0, 0},  // MEMBRANE_AXI
};
constexpr int kIdealToGeneric[kTypes][6] = {
    {1, 0, 0, 0, 0, 0},  // ONE_D
    {1, 2, 4, 0, 0, 0},  // PLANE_STRESS
    {1, 2, 4, 3, 0, 0},  // PLANE_STRAIN
    {1, 2, 4, 3, 0, 0},  // AXI_SYMMETRIC
    {1, 2, 3, 4, 5, 6},  // THREE_D
    {1, 2, 4, 6, 5, 0},  // SHELL
    {1, 4, 6, 0, 0, 0},  // BEAM_3D
    {1, 2, 0, 0, 0, 0},  // MEMBRANE_AXI
};

constexpr int kRelevantItems[kTypes] = {1, 4, 4, 4, 6, 6, 6, 2};
constexpr int kStrainRelevantNormalItems[kTypes] = {1, 3, 2, 3, 3, 2, 1, 2};
constexpr int kStressRelevantNormalItems[kTypes] = {1, 2, 3, 3, 3, 2, 1, 2};
// The number of components of the idealised vectors (the rows of the maps above), for
// strains and stresses alike.
constexpr int kIdealItems[kTypes] = {1, 3, 4, 4, 6, 5, 3, 2};

void check_type(int type) {
  if (type < 0 || type >= kTypes) throw_zk(ZKException, 303, "type >= 0 && type < 8");
}
void check_item(int item) {
  if (item < 1 || item > 6) throw_zk(ZKException, 303, "item >= 1 && item <= 6");
}

int generic_to_ideal(int type, int item) {
  check_type(type);
  check_item(item);
  return kGenericToIdeal[type][item - 1];
}
int ideal_to_generic(int type, int item) {
  check_type(type);
  check_item(item);
  return kIdealToGeneric[type][item - 1];
}
int count(const int (&table)[kTypes], int type) {
  check_type(type);
  return table[type];
}

}  // namespace

int ZKStrainIdealisationParams::generic_3D_item_is_normal(int item) { return item <= 3 ? 1 : 0; }
int ZKStrainIdealisationParams::map_generic_3D_to_ideal(int type, int item) { return generic_to_ideal(type, item); }
int ZKStrainIdealisationParams::map_ideal_to_generic_3D(int type, int item) { return ideal_to_generic(type, item); }
int ZKStrainIdealisationParams::number_of_generic_3D_relevant_items(int type) { return count(kRelevantItems, type); }
int ZKStrainIdealisationParams::number_of_generic_3D_relevant_normal_items(int type) {
  return count(kStrainRelevantNormalItems, type);
}
int ZKStrainIdealisationParams::number_of_ideal_items(int type) { return count(kIdealItems, type); }

int ZKStressIdealisationParams::generic_3D_item_is_normal(int item) { return item <= 3 ? 1 : 0; }
int ZKStressIdealisationParams::map_generic_3D_to_ideal(int type, int item) { return generic_to_ideal(type, item); }
int ZKStressIdealisationParams::map_ideal_to_generic_3D(int type, int item) { return ideal_to_generic(type, item); }
int ZKStressIdealisationParams::number_of_generic_3D_relevant_items(int type) { return count(kRelevantItems, type); }
int ZKStressIdealisationParams::number_of_generic_3D_relevant_normal_items(int type) {
  return count(kStressRelevantNormalItems, type);
}
int ZKStressIdealisationParams::number_of_ideal_items(int type) { return count(kIdealItems, type); }
