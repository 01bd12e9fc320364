// The cell grid and bars of the nonlinear beam geometries: reading, normalisation to the
// isoparametric square, dropping bars outside it, items, archive arrays and the bars'
// corrosion factor.
#include "ZKFEModel/ZKBeamCellSection.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometryCorrosion.h"
#include "ZKGeometryRead.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Extents up to this size count as zero in finish(), which then scales by 1 instead of dividing by
// them. Just above it, 2 / h is still about 9e302 and fits in a double.
constexpr double kTiny = 2.2250738585072014e-303;
// The position in this table is the option number tested in read_bar(): 0 for height, 1 for width.
const char* const kBarOptionWords[] = {"IGNORE_REF_HEIGHT", "IGNORE_REF_WIDTH"};

// Reads one value and reports input error 501 if the stream fails, so callers only have to check
// ranges.
template <class T>
T read_value() {
  T value{};
  if ((zkinp >> value).fail()) zk_geometry_input_error(501);
  return value;
}

// Appends one interval and one material together. The two arrays are matched by index and must
// stay equally long, which serialize_arrays() checks on loading. Material 0 still adds an entry,
// but with no id set.
void append_domain(ZKBeamCellSection& s, int material, int from, int to, int by) {
  ZKInterval<int> interval;
  interval.from = from;
  interval.to = to;
  interval.by = by;
  interval.reset();
  s.cell_intervals.AddC(interval);
  SId<int, int, ZKMaterial> id;
  if (material != 0) id.set_ref_id(material, -1);
  s.domain_materials.AddC(id);
}

}  // namespace

// The two coordinate rows exist even without bars, so code may address bar_coords(1) and
// bar_coords(2) without testing for them.
ZKBeamCellSection::ZKBeamCellSection() { bar_coords.SetSize(2, -1); }
ZKBeamCellSection::ZKBeamCellSection(const ZKBeamCellSection& src) { *this = src; }
ZKBeamCellSection::~ZKBeamCellSection() = default;

ZKBeamCellSection& ZKBeamCellSection::operator=(const ZKBeamCellSection& src) {
  if (this == &src) return *this;
  solid_heights = src.solid_heights;
  solid_widths = src.solid_widths;
  domain_materials = src.domain_materials;
  cell_intervals = src.cell_intervals;
  bar_materials = src.bar_materials;
  bar_areas = src.bar_areas;
  bar_coords = src.bar_coords;
  ref_height = src.ref_height;
  ref_width = src.ref_width;
  bar_options = src.bar_options;
  ips_in_r = src.ips_in_r;
  reduce_tau_xy = src.reduce_tau_xy;
  reduce_tau_xz = src.reduce_tau_xz;
  return *this;
}

// ---- items ----

namespace {
// Groups of the section items in their order; each has count * per items.
enum Group { DOMAIN_MATERIAL, INTERVAL, HEIGHT, WIDTH, BAR_MATERIAL, BAR_POSITION, BAR_AREA, BAR_OPTION, NONE };
// Result of slot_of(): which group a section item belongs to, which object in it, and which value
// of that object.
struct Slot {
  Group group = NONE;
  int index = 0;  // 1-based within the group's objects
  int part = 0;   // 0-based within one object's items
};
// Finds the group by subtracting group sizes from a 0-based number. With one domain, one interval,
// two heights, one width and two bars, k = 11 starts as 10; the groups before BAR_POSITION take 1
// + 3 + 2 + 1 + 2 = 9, leaving 1. With two values per bar that is bar 1, part 1, its second
// coordinate. Numbers below 1 or past the end give NONE.
Slot slot_of(const ZKBeamCellSection& s, int k) {
  const int nb = s.number_of_bars();
  const int counts[8] = {s.domain_materials.GetSize(), s.cell_intervals.GetSize(), s.solid_heights.GetSize(),
                         s.solid_widths.GetSize(), s.bar_materials.GetSize(), nb, nb, nb};
  // An interval shows three values and a bar position two. These figures, the Group order and
  // number_of_section_items() have to agree.
  const int per[8] = {1, 3, 1, 1, 1, 2, 1, 1};
  Slot slot;
  if (k < 1) return slot;
  int left = k - 1;
  for (int g = 0; g < 8; ++g) {
    if (left < counts[g] * per[g]) {
      slot.group = static_cast<Group>(g);
      slot.index = left / per[g] + 1;
      slot.part = left % per[g];
      return slot;
    }
    left -= counts[g] * per[g];
  }
  return slot;
}
}  // namespace

// Each bar adds four items here, two coordinates, an area and an option, besides its material. One
// domain, one interval, two heights, one width and two bars make 17.
int ZKBeamCellSection::number_of_section_items() const {
  return domain_materials.GetSize() + 3 * cell_intervals.GetSize() + solid_heights.GetSize() +
         solid_widths.GetSize() + bar_materials.GetSize() + 4 * number_of_bars();
}

CString ZKBeamCellSection::section_item_label(int k) const {
  const Slot s = slot_of(*this, k);
  static const char* const interval_formats[3] = {"SQF%2i", "SQT%2i", "SQB%2i"};
  static const char* const position_formats[2] = {"RfcRPos%2i", "RfcSPos%2i"};
  switch (s.group) {
    case DOMAIN_MATERIAL: return zk_geometry_numbered_label("SDM%2i", s.index);
    case INTERVAL: return zk_geometry_numbered_label(interval_formats[s.part], s.index);
    case HEIGHT: return zk_geometry_numbered_label("SldHgkt%2i", s.index);
    case WIDTH: return zk_geometry_numbered_label("SldWdth%2i", s.index);
    case BAR_MATERIAL: return zk_geometry_numbered_label("RfM%2i", s.index);
    case BAR_POSITION: return zk_geometry_numbered_label(position_formats[s.part], s.index);
    case BAR_AREA: return zk_geometry_numbered_label("RfcArea%2i", s.index);
    case BAR_OPTION: return zk_geometry_numbered_label("Opt%2i", s.index);
    default: return "Unknown";
  }
}

// As in the geometries that embed these items, 3 marks an integer and 5 a real value.
int ZKBeamCellSection::section_item_type(int k) const {
  switch (slot_of(*this, k).group) {
    case DOMAIN_MATERIAL:
    case INTERVAL:
    case BAR_MATERIAL:
    case BAR_OPTION: return 3;
    case HEIGHT:
    case WIDTH:
    case BAR_POSITION:
    case BAR_AREA: return 5;
    default: return 0;
  }
}

CString ZKBeamCellSection::section_item_units(int k) const {
  switch (slot_of(*this, k).group) {
    case HEIGHT:
    case WIDTH:
    case BAR_POSITION: return zk_geometry_length_unit();
    case BAR_AREA: return zk_geometry_length_unit() + "^2";
    default: return "None";
  }
}

// Most items yield the address of the stored value. Material ids are obtained by a call, so they
// are copied to the caller's scratch; writing there does not change the material, and the next
// material item overwrites it.
void* ZKBeamCellSection::section_item_ptr(int k, int32_t& scratch) const {
  const Slot s = slot_of(*this, k);
  auto p = [](const auto& field) { return const_cast<void*>(static_cast<const void*>(&field)); };
  switch (s.group) {
    case DOMAIN_MATERIAL: scratch = domain_materials(s.index).get_ref_id(); return &scratch;
    case INTERVAL: {
      const ZKInterval<int>& iv = cell_intervals(s.index);
      return s.part == 0 ? p(iv.from) : s.part == 1 ? p(iv.to) : p(iv.by);
    }
    case HEIGHT: return p(solid_heights(s.index));
    case WIDTH: return p(solid_widths(s.index));
    case BAR_MATERIAL: scratch = bar_materials(s.index).get_ref_id(); return &scratch;
    // The row comes first and the bar second: part 0 is row 1, part 1 is row 2.
    case BAR_POSITION: return p(bar_coords(s.part + 1)(s.index));
    case BAR_AREA: return p(bar_areas(s.index));
    case BAR_OPTION: return p(bar_options(s.index));
    default: return nullptr;
  }
}

// ---- archive ----

void ZKBeamCellSection::serialize_arrays(CArchive& ar, bool with_options) {
  // Both nonlinear beam geometries archive through this sequence, so changing the order affects
  // the archives of both.
  domain_materials.Serialize(ar);
  solid_heights.Serialize(ar);
  solid_widths.Serialize(ar);
  cell_intervals.Serialize(ar);
  bar_materials.Serialize(ar);
  bar_areas.Serialize(ar);
  // Storing writes the options whatever the flag says; the flag matters only for loading schemas
  // that had none.
  if (ar.IsStoring() || with_options) {
    bar_options.Serialize(ar);
  } else {
    // The length comes from bar_materials, which must therefore be loaded before this point.
    bar_options.SetSize(bar_materials.GetSize(), -1);
    for (int k = 1; k <= bar_options.GetSize(); ++k) bar_options(k) = 0;
  }
  bar_coords.Serialize(ar);
  if (ar.IsStoring()) return;
  // A damaged record must not leave arrays of different lengths behind.
  const int n = bar_areas.GetSize();
  // Without bars, an archive with no coordinate rows is accepted too; the rows are put back after
  // the check.
  const bool rows_fit = (bar_coords.GetSize() == 2 && bar_coords(1).GetSize() == n && bar_coords(2).GetSize() == n) ||
                        (n == 0 && bar_coords.GetSize() == 0);
  if (domain_materials.GetSize() != cell_intervals.GetSize() || bar_materials.GetSize() != n ||
      bar_options.GetSize() != n || !rows_fit)
    throw_zk(ZKException, 303, "equal lengths of the domain and bar arrays");
  if (bar_coords.GetSize() == 0) bar_coords.SetSize(2, -1);
}

// ---- corrosion ----

double ZKBeamCellSection::bar_reduction_factor(int k, ZKElement* element, const RCV* shape_values) const {
  // Factor 1 means no reduction; it is the answer when there is no valid bar number or no element
  // to take data from.
  if (k < 1) return 1.0;
  if (element == nullptr) return 1.0;
  return zk_corrosion_strided_factor(&element->total_data_list().get(), shape_values, k, number_of_bars(), false);
}

// ---- reading ----

ZKBeamCellSectionReader::ZKBeamCellSectionReader(ZKBeamCellSection& section, int table_size,
                                                 const char* const* table)
    : section(section), table_size(table_size), table(table) {}

// The result is an index into the caller's table, so shared and own keywords arrive through the
// same call; the read loops treat a negative index as the end.
int ZKBeamCellSectionReader::next_keyword() { return zkinp.read_keyword(table_size, table); }

// Enforces the fixed order inside a group: the next keyword is consumed, and a different one is an
// input error.
int ZKBeamCellSectionReader::expect(int keyword) {
  if (next_keyword() != keyword) zk_geometry_input_error(501);
  return keyword;
}

// Expects the count, then that many sizes, and replaces strips read earlier. At least one strip is
// required.
void ZKBeamCellSectionReader::read_strips(AB_UM<double, double>& strips) {
  expect(NUMBER);
  const int n = read_value<int>();
  if (n < 1) zk_geometry_input_error(501);
  expect(VALUES);
  strips.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) {
    const double v = read_value<double>();
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    if (!(v > 0.0)) zk_geometry_input_error(501);
    strips(i) = v;
  }
}

// Reads the material first, then the cells as a stepped range, a single cell or a free list.
// Entries are appended, so domains from earlier groups remain.
void ZKBeamCellSectionReader::read_domain() {
  expect(MATERIAL);
  const int material = read_value<int>();
  if (material < 0) zk_geometry_input_error(501);  // 0 is no material; no id is negative
  expect(QUAD_IDS);
  switch (next_keyword()) {
    case FROM: {
      ZKInterval<int> interval;
      interval.read();
      append_domain(section, material, interval.from, interval.to, interval.by);
      return;
    }
    case AT: {
      const int c = read_value<int>();
      if (c < 1) zk_geometry_input_error(501);
      append_domain(section, material, c, c, 1);
      return;
    }
    case LIST: {
      // The set sorts the ids and drops duplicates, which the run search below depends on.
      std::set<int> ids;
      for (int id = 0; !(zkinp >> id).fail();) {
        if (id < 0) zk_geometry_input_error(501);
        ids.insert(id);
      }
      // The list ends when something other than an integer follows. That leaves the stream failed,
      // so it is cleared to let the next keyword be read.
      zkinp.clear();
      // A domain without cells would have nothing to carry its material.
      if (ids.empty()) zk_geometry_input_error(501);
      auto it = ids.begin();
      // Gathers consecutive ids into ranges. The input 7 3 4 5 4 becomes 3, 4, 5, 7 and gives two
      // domains, 3 to 5 and 7 to 7, with the same material.
      while (it != ids.end()) {
        const int from = *it;
        int to = from;
        for (++it; it != ids.end() && *it == to + 1; ++it) to = *it;
        append_domain(section, material, from, to, 1);
      }
      return;
    }
    default: zk_geometry_input_error(501);
  }
}

// Fills entry k of arrays that shared() has already sized and zeroed. Material, area, S and T must
// come in this order; the options follow.
void ZKBeamCellSectionReader::read_bar(int k) {
  int keyword = next_keyword();
  while (keyword == SOLID || keyword == REINFORCEMENT) keyword = next_keyword();
  if (keyword != MATERIAL) zk_geometry_input_error(501);
  const int material = read_value<int>();
  if (material < 1) zk_geometry_input_error(501);
  section.bar_materials(k).set_ref_id(material, -1);
  expect(ST_AREA);
  const double a = read_value<double>();
  if (!(a > 0.0)) zk_geometry_input_error(501);
  section.bar_areas(k) = a;
  expect(S_COORD);
  const double s = read_value<double>();
  section.bar_coords(1)(k) = s;
  expect(T_COORD);
  const double t = read_value<double>();
  section.bar_coords(2)(k) = t;
  // Options may come in either order or be repeated, since each only sets its bit; the first word
  // that is neither ends the bar.
  for (;;) {
    const int option = zkinp.read_keyword(2, kBarOptionWords);
    if (option == 0)
      section.bar_options(k) |= ZK_BAR_IGNORE_REF_HEIGHT;
    else if (option == 1)
      section.bar_options(k) |= ZK_BAR_IGNORE_REF_WIDTH;
    else
      break;
  }
  // The bar as a square of its area around its position.
  const double half = std::sqrt(a) / 2.0;
  // These extents run over the bars and feed the section size in finish(). A bar of area 4 at s =
  // 10 has half side 1 and covers 9 to 11.
  s_min = std::min(s_min, s - half);
  s_max = std::max(s_max, s + half);
  t_min = std::min(t_min, t - half);
  t_max = std::max(t_max, t + half);
}

// Handles one keyword common to the beam geometries, together with the data after it. The result
// true means go on reading; false makes the caller's loop stop.
bool ZKBeamCellSectionReader::shared(int keyword) {
  ZKBeamCellSection& s = section;
  switch (keyword) {
    case SOLID:
    case REINFORCEMENT: return true;
    case HEIGHTS:
      read_strips(s.solid_heights);
      // Strips in height, or at least one bar, must come before NUMBER_OF_IPS_IN_R, which is
      // refused while this is unset.
      counted = true;
      return true;
    case WIDTHS: read_strips(s.solid_widths); return true;
    case DOMAINS: {
      expect(NUMBER);
      const int n = read_value<int>();
      if (n < 0) zk_geometry_input_error(501);
      for (int i = 1; i <= n; ++i) read_domain();
      return true;
    }
    case BARS: {
      expect(NUMBER);
      const int n = read_value<int>();
      if (n < 0) zk_geometry_input_error(501);
      // A new bar group replaces the previous one, and the five arrays get the same length because
      // they are matched by bar number.
      s.bar_materials.SetSize(n, -1);
      s.bar_areas.SetSize(n, -1);
      s.bar_coords.SetSize(2, -1);
      s.bar_coords(1).SetSize(n, -1);
      s.bar_coords(2).SetSize(n, -1);
      s.bar_options.SetSize(n, -1);
      // The options must start at 0 because read_bar() only adds bits to them.
      for (int k = 1; k <= n; ++k) {
        s.bar_materials(k).attach_id(0);
        s.bar_areas(k) = 0.0;
        s.bar_coords(1)(k) = s.bar_coords(2)(k) = 0.0;
        s.bar_options(k) = 0;
      }
      for (int k = 1; k <= n; ++k) read_bar(k);
      if (n >= 1) counted = true;
      return true;
    }
    case NUMBER_OF_IPS_IN_R: {
      if (!counted) zk_geometry_input_error(501);
      // Out-of-range counts are adjusted, not refused: 1 becomes 2 and 9 becomes 6.
      s.ips_in_r = std::clamp(read_value<int>(), 2, 6);
      return true;
    }
    case REF_WIDTH: s.ref_width = read_value<double>(); return true;
    case REF_HEIGHT: s.ref_height = read_value<double>(); return true;
    case REDUCE_TAU_XY: s.reduce_tau_xy = 1; return true;
    case REDUCE_TAU_XZ: s.reduce_tau_xz = 1; return true;
    // Cancels both reductions, so its place relative to the REDUCE keywords matters.
    case FULL_TAU: s.reduce_tau_xy = s.reduce_tau_xz = 0; return true;
    case CS_ISO_WIDTH: iso_width = read_value<double>(); return true;
    case CS_ISO_HEIGHT: iso_height = read_value<double>(); return true;
    default: return false;  // NUMBER .. LIST outside their groups
  }
}

// Scales the section to a square of side 2 and drops bars outside it. Strips of 100 and 300 give h
// = 400 and g = 0.005, so they become 0.5 and 1.5; with w = 200, l is 0.01 and a bar of area 400
// becomes 0.02. It must follow the whole input and run once for it, as the values are scaled in
// place.
void ZKBeamCellSectionReader::finish(const CString& label) {
  ZKBeamCellSection& s = section;
  double heights = 0.0, widths = 0.0;
  for (int i = 1; i <= s.solid_heights.GetSize(); ++i) heights += s.solid_heights(i);
  for (int i = 1; i <= s.solid_widths.GetSize(); ++i) widths += s.solid_widths(i);
  // A given iso size takes precedence; otherwise the larger of the bar extent and the strip sum
  // counts. An iso size of 0 is accepted and leads to factor 1, leaving that direction unscaled.
  const double h = iso_height >= 0.0 ? iso_height : std::max(t_max - t_min, heights);
  const double w = iso_width >= 0.0 ? iso_width : std::max(s_max - s_min, widths);
  const double g = std::fabs(h) <= kTiny ? 1.0 : 2.0 / h;
  const double l = std::fabs(w) <= kTiny ? 1.0 : 2.0 / w;
  for (int i = 1; i <= s.solid_heights.GetSize(); ++i) s.solid_heights(i) *= g;
  for (int i = 1; i <= s.solid_widths.GetSize(); ++i) s.solid_widths(i) *= l;
  for (int k = 1; k <= s.number_of_bars(); ++k) {
    s.bar_areas(k) *= g * l;
    s.bar_coords(1)(k) *= l;
    s.bar_coords(2)(k) *= g;
  }

  // Going down from the last bar keeps the numbers of those still to be tested, so the message
  // names the bar by its input number. With h = 400, a bar at t = 250 scales to 1.25 and is
  // dropped.
  for (int k = s.number_of_bars(); k >= 1; --k) {
    if (zk_geometry_inside_unit_range(s.bar_coords(1)(k)) && zk_geometry_inside_unit_range(s.bar_coords(2)(k)))
      continue;
    zk_issue_message("ZKUtils_MFC", 810, zkint_to_zkstring(k, 0), label);
    // The bar leaves all five arrays together; removing it from fewer would pair the remaining
    // bars with the wrong data.
    s.bar_materials.RemoveAtF(k);
    s.bar_areas.RemoveAtF(k);
    s.bar_coords(1).RemoveAtF(k);
    s.bar_coords(2).RemoveAtF(k);
    s.bar_options.RemoveAtF(k);
  }

  ZKOutputRegister& output = zk_current_output_register();
  // The lookup comes first so that a second beam geometry does not register the same output again.
  if (output.find_data_attr("M_N_Q_BEAM", "ELEMENT_NODES", -1, 0) < 1) {
    int id = -1;
    output.register_data(new ZKData_INTEG_IP_TO_NODES(-1, "M_N_Q_BEAM"), id, nullptr, nullptr, 1);
  }
  zk_geometry_register_cs_dimensions();
}
