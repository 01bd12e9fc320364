// Strain and stress idealisation parameters: for each material idealisation, which
// generic 3D component (1 xx, 2 yy, 3 zz, 4 xy, 5 yz, 6 xz) each idealised component is,
// which generic components a state can carry and how many components there are. These
// tables are the one source of the layouts; materials, element states and the element
// libraries all map through them.
//
// Idealised component order: ONE_D (xx); PLANE_STRESS (xx, yy, xy); PLANE_STRAIN and
// AXI_SYMMETRIC (xx, yy, xy, zz); THREE_D (xx, yy, zz, xy, yz, xz); SHELL (xx, yy, xy,
// xz, yz); BEAM_3D (xx, xy, xz); MEMBRANE_AXI (xx, yy). The gap idealisations have no
// row. A type outside 0-7 or an item outside 1-6 raises assertion error 303.
#pragma once

// Material idealisation numbers (the answer of ZKMaterial::get_material_ideal_type).
struct ZKIdealisationTypes {
  enum IdealParam {
    ONE_D = 0,
    PLANE_STRESS = 1,
    PLANE_STRAIN = 2,
    AXI_SYMMETRIC = 3,
    THREE_D = 4,
    SHELL = 5,
    BEAM_3D = 6,
    MEMBRANE_AXI = 7,
    GAP_1D = 8,
    GAP_2D = 9,
    GAP_3D = 10,
  };
  // The idealisations that have table rows: 0 .. number_of_tabled_types - 1.
  static constexpr int number_of_tabled_types = 8;
};

class ZKStrainIdealisationParams : public ZKIdealisationTypes {
 public:
  // 1 when item <= 3 (a normal component), else 0.
  static int generic_3D_item_is_normal(int item);
  // Idealised position (1-based) of generic component item, 0 when the type lacks it.
  static int map_generic_3D_to_ideal(int type, int item);
  // Generic component of idealised position item, 0 when there is none.
  static int map_ideal_to_generic_3D(int type, int item);
  static int number_of_generic_3D_relevant_items(int type);
  static int number_of_generic_3D_relevant_normal_items(int type);
  static int number_of_ideal_items(int type);
};

class ZKStressIdealisationParams : public ZKIdealisationTypes {
 public:
  static int generic_3D_item_is_normal(int item);
  static int map_generic_3D_to_ideal(int type, int item);
  static int map_ideal_to_generic_3D(int type, int item);
  static int number_of_generic_3D_relevant_items(int type);
  static int number_of_generic_3D_relevant_normal_items(int type);
  static int number_of_ideal_items(int type);
};
