// ZKBeamGeometry: the beam section's fields, items, bar check, coordinate maps, the
// completion of the section properties and the archive form.
#include <cmath>

#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKGeometryRead.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

// Holds the section of a beam described by dimensions, integral properties and reinforcement bars.
// Bar positions and areas are kept in local coordinates spanning y_min to y_max and z_min to
// z_max, and the transf methods convert them to real size. From these,
// complete_section_properties() fills in the area and moments that were not given, weighting bars
// by stiffness ratios from the caller. Items are numbered as 33 fixed ones followed by the bar
// arrays, while Serialize() loads older schemas with default values.
ZK_IMPLEMENT_OBJECT(ZKBeamGeometry, ZKGeometry, 7)

namespace {

// Serves two tests: a section property below it, including a negative one, counts as missing, and
// a local range no wider than this cannot be used as a divisor.
constexpr double kNotGiven = 1e-10;
// The label and type tables, the cases of item_ptr() and the number ranges in item_units() all
// follow this numbering; bar items start at 34.
constexpr int kFixedItems = 33;

const char* const kItemLabels[kFixedItems] = {
    "Name           ", "Elem. Type     ", "RedMT",     "RedCoeff",  "UpdDr",     "Area",      "Inertia Y",
    "Inertia X",       "Polar m.",        "Torgue m.", "Shear Y",   "Shear Z",   "Winkler X", "Winkler Y",
    "Winkler Z",       "Paster. X",       "Paster. Y", "Paster. Z", "Local_z X", "Local_z Y", "Local_z Z",
    "Width",           "Height",          "ro_n",      "class",     "iter_tol",  "miter",     "y_min",
    "y_max",           "z_min",           "z_max",     "eff_b_cf",  "eff_h_cf"};
// The codes tell how to read the address from item_ptr(): 2 the name string, 1 the theory text as
// plain characters, 3 an integer, 5 a real value.
const int kItemTypes[kFixedItems] = {2, 1, 3, 5, 3, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
                                     5, 5, 5, 5, 5, 5, 5, 3, 5, 3, 5, 5, 5, 5, 5, 5};

// Returns string literals, so the pointer stays valid after the call; item_ptr() depends on that.
// Values without a case read as Default.
const char* theory_text(int theory) {
  switch (theory) {
    case ZKBeamGeometry::TIMOSHENKO: return "Timoshenko";
    case ZKBeamGeometry::MINDLIN: return "Mindlin";
    case ZKBeamGeometry::KIRCHHOFF: return "Kirchhoff";
    case ZKBeamGeometry::TIMOSHENKO_CSF: return "Timosch with CSF";
    default: return "Default";
  }
}

// Which bar group an item past the fixed ones falls in (1 materials, 2 areas, 3 local y,
// 4 local z, 0 none) and the bar number within it.
int bar_item(const ZKBeamGeometry& g, int item, int& k) {
  // With two bars, items 34 and 35 are materials, 36 and 37 areas, 38 and 39 local y, 40 and 41
  // local z. Item 39 starts as k = 6; taking off two groups of 2 leaves 2, the second bar's y. A
  // missing coordinate row counts as size 0, so it is not accessed.
  const int sizes[4] = {g.bar_materials.GetSize(), g.bar_areas.GetSize(),
                        g.bar_coords.GetSize() >= 1 ? g.bar_coords(1).GetSize() : 0,
                        g.bar_coords.GetSize() >= 2 ? g.bar_coords(2).GetSize() : 0};
  k = item - kFixedItems;
  for (int group = 0; group < 4; ++group) {
    if (k >= 1 && k <= sizes[group]) return group + 1;
    k -= sizes[group];
  }
  return 0;
}

}  // namespace

// The three vectors need three components each, because item_ptr() addresses components 1 to 3
// without checking the size.
ZKBeamGeometry::ZKBeamGeometry() : winkler_coeffs(3), pasternak_coeffs(3), local_z_dir(3) {}

ZKBeamGeometry::ZKBeamGeometry(const ZKBeamGeometry& src) : ZKGeometry(src) { *this = src; }

ZKBeamGeometry::~ZKBeamGeometry() = default;

// The copy constructor also ends here, so a new field needs adding in this one place for both
// kinds of copy.
ZKBeamGeometry& ZKBeamGeometry::operator=(const ZKBeamGeometry& src) {
  if (this == &src) return *this;
  ZKGeometry::operator=(src);
  beam_theory = src.beam_theory;
  area = src.area;
  inertia_y = src.inertia_y;
  inertia_z = src.inertia_z;
  polar_moment = src.polar_moment;
  torsion_moment = src.torsion_moment;
  shear_coeff_y = src.shear_coeff_y;
  shear_coeff_z = src.shear_coeff_z;
  winkler_coeffs = src.winkler_coeffs;
  pasternak_coeffs = src.pasternak_coeffs;
  ro_n = src.ro_n;
  section_class = src.section_class;
  height = src.height;
  width = src.width;
  bar_materials = src.bar_materials;
  bar_areas = src.bar_areas;
  bar_coords = src.bar_coords;
  reduce_stiffness = src.reduce_stiffness;
  reduce_coeff = src.reduce_coeff;
  update_beam_dir = src.update_beam_dir;
  local_z_dir = src.local_z_dir;
  iter_tol = src.iter_tol;
  miter = src.miter;
  y_min = src.y_min;
  y_max = src.y_max;
  z_min = src.z_min;
  z_max = src.z_max;
  eff_b_cf = src.eff_b_cf;
  eff_h_cf = src.eff_h_cf;
  return *this;
}

void ZKBeamGeometry::Serialize(CArchive& ar) {
  ZKGeometry::Serialize(ar);
  if (ar.IsStoring()) {
    // Loading takes the fields in this order, with schema tests for later additions; a new field
    // needs its place in both branches and a default.
    ar << beam_theory << reduce_stiffness << reduce_coeff << update_beam_dir << width << height << ro_n
       << section_class << area << inertia_y << inertia_z << polar_moment << torsion_moment << shear_coeff_y
       << shear_coeff_z << iter_tol << miter << y_min << y_max << z_min << z_max << eff_b_cf << eff_h_cf;
    local_z_dir.Serialize(ar);
    winkler_coeffs.Serialize(ar);
    pasternak_coeffs.Serialize(ar);
    bar_materials.Serialize(ar);
    bar_areas.Serialize(ar);
    bar_coords.Serialize(ar);
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  // Schema 2, for example, falls to the defaults here, then reads width, height, ro_n, class and
  // the bars, and later takes the defaults for the iteration limits, the local ranges and the
  // effective factors.
  if (s >= 3) {
    ar >> beam_theory >> reduce_stiffness;
    if (s >= 6)
      ar >> reduce_coeff;
    else
      reduce_coeff = 0.5;
    ar >> update_beam_dir;
  } else {
    beam_theory = reduce_stiffness = update_beam_dir = 0;
    reduce_coeff = 0.5;
  }
  if (s >= 2) {
    ar >> width >> height >> ro_n >> section_class;
  } else {
    width = height = 0.0;
    ro_n = 1.0;
    section_class = 1;
  }
  ar >> area >> inertia_y >> inertia_z >> polar_moment >> torsion_moment >> shear_coeff_y >> shear_coeff_z;
  if (s >= 4) {
    ar >> iter_tol >> miter;
  } else {
    iter_tol = 0.01;
    miter = 30;
  }
  if (s >= 5) {
    ar >> y_min >> y_max >> z_min >> z_max;
  } else {
    // With the range -1 to 1, the transf methods reduce to scaling a position by half the width or
    // height.
    y_min = z_min = -1.0;
    y_max = z_max = 1.0;
  }
  if (s >= 7) {
    ar >> eff_b_cf >> eff_h_cf;
  } else {
    eff_b_cf = eff_h_cf = 1.0;
  }
  local_z_dir.Serialize(ar);
  winkler_coeffs.Serialize(ar);
  pasternak_coeffs.Serialize(ar);
  if (s >= 2) {
    bar_materials.Serialize(ar);
    bar_areas.Serialize(ar);
    bar_coords.Serialize(ar);
  } else {
    // Schema 1 had no bars; clearing removes those the object may have held before loading.
    bar_materials.RemoveAll();
    bar_areas.RemoveAll();
    bar_coords.RemoveAll();
  }
  // A damaged record must not leave bars whose arrays differ in length.
  const int n = bar_areas.GetSize();
  // The coordinate rows are checked only if there are bars, since a section without bars may have
  // no rows at all.
  if (bar_materials.GetSize() != n || (n > 0 && (bar_coords.GetSize() != 2 || bar_coords(1).GetSize() != n ||
                                                 bar_coords(2).GetSize() != n)))
    throw_zk(ZKException, 303, "bar_materials.GetSize() == bar_areas.GetSize() == bar_coords rows");
}

CString ZKBeamGeometry::item_label(int item) const {
  if (item >= 1 && item <= kFixedItems) return kItemLabels[item - 1];
  int k = 0;
  switch (bar_item(*this, item, k)) {
    case 1: return zk_geometry_numbered_label("Mat%2i", k);
    case 2: return zk_geometry_numbered_label("Area%2i", k);
    case 3: return zk_geometry_numbered_label("Yl coord%2i", k);
    case 4: return zk_geometry_numbered_label("Zl coord%2i", k);
    default: return "Unknown";
  }
}

int ZKBeamGeometry::item_type(int item) const {
  if (item >= 1 && item <= kFixedItems) return kItemTypes[item - 1];
  int k = 0;
  const int group = bar_item(*this, item, k);
  // Group 1 holds material ids, the other three real values; group 0 means there is no such item.
  return group == 1 ? 3 : group >= 2 ? 5 : 0;
}

CString ZKBeamGeometry::item_units(int item) const {
  int k = 0;
  if (item >= 1 && item <= kFixedItems) {
    if (item == 6) return zk_geometry_length_unit() + "^2";
    if (item >= 7 && item <= 10) return zk_geometry_length_unit() + "^4";
    if (item == 11 || item == 12) return zk_geometry_length_unit() + "^3";
    if (item >= 13 && item <= 15) return zk_geometry_force_unit() + "/" + zk_geometry_length_unit();
    if (item >= 16 && item <= 18) return zk_geometry_force_unit() + "/" + zk_geometry_length_unit() + "^2";
    if ((item >= 19 && item <= 23) || (item >= 28 && item <= 31)) return zk_geometry_length_unit();
    return "None";
  }
  switch (bar_item(*this, item, k)) {
    case 2: return zk_geometry_length_unit() + "^2";
    case 3:
    case 4: return zk_geometry_length_unit();
    default: return "None";
  }
}

void* ZKBeamGeometry::item_ptr(int item) const {
  auto p = [](const auto& field) { return const_cast<void*>(static_cast<const void*>(&field)); };
  switch (item) {
    case 1: return p(name);
    // Yields the text for the theory, not the address of beam_theory. It points to a literal, so
    // it must not be written through.
    case 2: return const_cast<char*>(theory_text(beam_theory));
    case 3: return p(reduce_stiffness);
    case 4: return p(reduce_coeff);
    case 5: return p(update_beam_dir);
    case 6: return p(area);
    case 7: return p(inertia_y);
    case 8: return p(inertia_z);
    case 9: return p(polar_moment);
    case 10: return p(torsion_moment);
    case 11: return p(shear_coeff_y);
    case 12: return p(shear_coeff_z);
    case 13:
    case 14:
    // Items 13 to 15 map to components 1 to 3; the next two vectors use the same kind of offset.
    case 15: return p(winkler_coeffs(item - 12));
    case 16:
    case 17:
    case 18: return p(pasternak_coeffs(item - 15));
    case 19:
    case 20:
    case 21: return p(local_z_dir(item - 18));
    case 22: return p(width);
    case 23: return p(height);
    case 24: return p(ro_n);
    case 25: return p(section_class);
    case 26: return p(iter_tol);
    case 27: return p(miter);
    case 28: return p(y_min);
    case 29: return p(y_max);
    case 30: return p(z_min);
    case 31: return p(z_max);
    case 32: return p(eff_b_cf);
    case 33: return p(eff_h_cf);
    default: break;
  }
  int k = 0;
  switch (bar_item(*this, item, k)) {
    case 1:
      // The id is copied to scratch_int, so the address holds this material only until the next
      // material item is asked for.
      scratch_int = bar_materials(k).get_ref_id();
      return &scratch_int;
    case 2: return p(bar_areas(k));
    case 3: return p(bar_coords(1)(k));
    case 4: return p(bar_coords(2)(k));
    default: return nullptr;
  }
}

int ZKBeamGeometry::number_of_items() const {
  // Counts the array sizes themselves, as bar_item() does, so the two agree even when the
  // coordinate rows are absent.
  int n = kFixedItems + bar_materials.GetSize() + bar_areas.GetSize();
  for (int r = 1; r <= bar_coords.GetSize(); ++r) n += bar_coords(r).GetSize();
  return n;
}

// Stops with an exception at the first bar outside the local square, naming its coordinates and
// number. ZKBeamCellSectionReader::finish() instead drops such bars with a message. The model is
// needed only for the label.
void ZKBeamGeometry::check(ZKFEModel* model) {
  for (int k = 1; k <= bar_areas.GetSize(); ++k) {
    const double y = bar_coords(1)(k);
    const double z = bar_coords(2)(k);
    if (zk_geometry_inside_unit_range(y) && zk_geometry_inside_unit_range(z)) continue;
    throw_zk(ZKFEModelExc, 339, zkreal_to_zkstring(y, 0, 0), zkreal_to_zkstring(z, 0, 0), zkint_to_zkstring(k, 0),
             label(model));
  }
}

// Maps the local range linearly onto the real width, centred on 0: y_min goes to -width / 2 and
// y_max to width / 2. With a range of 0 to 10 and width 0.4, y = 7.5 gives (15 - 10) / 10 * 0.2 =
// 0.1. An empty range throws, as it would divide by zero.
double ZKBeamGeometry::transf_y2glob(double y) {
  if (std::fabs(y_max - y_min) <= kNotGiven) throw_zk(ZKException, 303, "!is_nearly_zero(y_max-y_min)");
  return (2.0 * y - (y_max + y_min)) / (y_max - y_min) * width / 2.0;
}

double ZKBeamGeometry::transf_z2glob(double z) {
  if (std::fabs(z_max - z_min) <= kNotGiven) throw_zk(ZKException, 303, "!is_nearly_zero(z_max-z_min)");
  return (2.0 * z - (z_max + z_min)) / (z_max - z_min) * height / 2.0;
}

// Scales by the ratio of the real section to the local one. With width 0.4, height 0.6 and both
// ranges -1 to 1, a local area of 0.02 becomes 0.02 * 0.24 / 4 = 0.0012.
double ZKBeamGeometry::transf_area2glob(double a) {
  if (std::fabs(z_max - z_min) <= kNotGiven) throw_zk(ZKException, 303, "!is_nearly_zero(z_max-z_min)");
  if (std::fabs(y_max - y_min) <= kNotGiven) throw_zk(ZKException, 303, "!is_nearly_zero(y_max-y_min)");
  return a * width * height / ((y_max - y_min) * (z_max - z_min));
}

// Fills in only the properties that count as missing, so given values stay. The array needs one
// ratio per bar, starting at index 0 for bar 1; a null pointer leaves the bars out and uses the
// plain rectangle.
void ZKBeamGeometry::complete_section_properties(const double* stiffness_ratios) {
  const int n = stiffness_ratios != nullptr ? number_of_bars() : 0;
  // Sums in bar order, so that every element computes the same numbers.
  auto bars = [&](auto term) {
    // A bar with ratio 0 is skipped before its term is evaluated, so it adds nothing and its
    // coordinates are not converted.
    double sum = 0.0;
    for (int k = 1; k <= n; ++k)
      if (stiffness_ratios[k - 1] != 0.0) sum += stiffness_ratios[k - 1] * term(k);
    return sum;
  };
  // For a 0.4 by 0.6 section and one bar of real area 0.0012 with ratio 7, this gives 0.24 +
  // 0.0084 = 0.2484.
  if (area < kNotGiven)
    area = width * height + bars([&](int k) { return transf_area2glob(bar_areas(k)); });
  // The bar term is area times squared distance from the centre. The same bar at z = 0.15 adds 7 *
  // 0.0012 * 0.0225 = 0.000189 to the rectangle's 0.0072.
  if (inertia_y < kNotGiven)
    inertia_y = width * height * height * height / 12.0 + bars([&](int k) {
                  const double z = transf_z2glob(bar_coords(2)(k));
                  return transf_area2glob(bar_areas(k)) * z * z;
                });
  if (inertia_z < kNotGiven)
    inertia_z = height * width * width * width / 12.0 + bars([&](int k) {
                  const double y = transf_y2glob(bar_coords(1)(k));
                  return transf_area2glob(bar_areas(k)) * y * y;
                });
  // This and the torsion moment come last because they add up both inertias, whether given or
  // computed just above.
  if (polar_moment < kNotGiven) polar_moment = inertia_y + inertia_z;
  if (torsion_moment < kNotGiven) torsion_moment = inertia_y + inertia_z;
}
