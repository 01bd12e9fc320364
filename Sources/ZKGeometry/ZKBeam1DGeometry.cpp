// ZKBeam1DGeometry: the nonlinear 1D beam's section, its expressions, items and archive.
#include "ZKFEModel/ZKBeam1DGeometry.h"

#include <iterator>

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKGeometryRead.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Implements a beam geometry whose cell grid and bars come from ZKBeamCellSection, adding five
// expression strings and a reversal flag. Input goes through read(), which handles its own
// keywords and passes the others to ZKBeamCellSectionReader; the reader's finish() then scales and
// filters what was collected. The item methods present the result as one numbered list: the name,
// the section items, then eleven own items. Serialize() archives the scalars of both parts ahead
// of the shared arrays and uses the stored schema number to fill fields that older archives lack.
ZK_IMPLEMENT_OBJECT(ZKBeam1DGeometry, ZKGeometry, 10)

namespace {

// The values are positions in ZK_BEAM_1D_GEOMETRY_KEYWORDS, because read() switches on the index
// the reader returns. Starting at FIRST_OWN keeps them clear of the shared keywords, so this order
// and the table must change together.
enum Own { CS_WIDTH_EQN = ZKBeamCellSectionReader::FIRST_OWN, CS_HEIGHT_EQN, VT_X_EQN, VT_Y_EQN, VT_Z_EQN, REVERSE_R };

constexpr int kOwnItems = 11;
const char* const kOwnLabels[kOwnItems] = {"CS Width Eqn.     ", "CS Height Eqn.    ", "VT_X Eqn.         ",
                                           "VT_Y Eqn.         ", "VT_Z Eqn.         ", "Ref.height",
                                           "Ref.width",          "IPs_r",              "RXY",
                                           "RXZ",                "Rev.R"};
// Parallel to kOwnLabels and to the cases of item_ptr(): 2 goes with a string field, 5 with a real
// one and 3 with an integer.
const int kOwnTypes[kOwnItems] = {2, 2, 2, 2, 2, 5, 5, 3, 3, 3, 3};

// An item after the section items: its number among the own ones (1..11), else 0.
int own_item(const ZKBeam1DGeometry& g, int item) {
  // With six section items, item 8 gives 8 - 1 - 6 = 1, the width expression, and item 18 gives
  // 11, the last one.
  const int k = item - 1 - g.number_of_section_items();
  return k >= 1 && k <= kOwnItems ? k : 0;
}

}  // namespace

ZKBeam1DGeometry::ZKBeam1DGeometry() = default;
ZKBeam1DGeometry::ZKBeam1DGeometry(const ZKBeam1DGeometry& src) : ZKGeometry(src), ZKBeamCellSection(src) {
  vt_x_eqn = src.vt_x_eqn;
  vt_y_eqn = src.vt_y_eqn;
  vt_z_eqn = src.vt_z_eqn;
  cs_width_eqn = src.cs_width_eqn;
  cs_height_eqn = src.cs_height_eqn;
  reverse_r = src.reverse_r;
}
ZKBeam1DGeometry::~ZKBeam1DGeometry() = default;

// A new own field needs a line here, in the copy constructor and in Serialize(), or it is lost on
// copying or archiving.
ZKBeam1DGeometry& ZKBeam1DGeometry::operator=(const ZKBeam1DGeometry& src) {
  ZKGeometry::operator=(src);
  ZKBeamCellSection::operator=(src);
  vt_x_eqn = src.vt_x_eqn;
  vt_y_eqn = src.vt_y_eqn;
  vt_z_eqn = src.vt_z_eqn;
  cs_width_eqn = src.cs_width_eqn;
  cs_height_eqn = src.cs_height_eqn;
  reverse_r = src.reverse_r;
  return *this;
}

void ZKBeam1DGeometry::Serialize(CArchive& ar) {
  ZKGeometry::Serialize(ar);
  if (ar.IsStoring()) {
    // The reference sizes, ips_in_r and the tau flags belong to the section base, but
    // serialize_arrays() does not cover them, so they are archived here.
    ar << ref_height << ref_width << cs_width_eqn << cs_height_eqn << vt_x_eqn << vt_y_eqn << vt_z_eqn << ips_in_r
       << reduce_tau_xy << reduce_tau_xz << reverse_r;
    serialize_arrays(ar, true);
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> ref_height >> ref_width >> cs_width_eqn >> cs_height_eqn >> vt_x_eqn >> vt_y_eqn >> vt_z_eqn >> ips_in_r;
  // Schema 5, for example, stored none of these three flags: they stay 0, and serialize_arrays()
  // is told below to zero the bar options as well.
  reduce_tau_xy = reduce_tau_xz = reverse_r = 0;
  if (s >= 6) ar >> reduce_tau_xy >> reduce_tau_xz;
  if (s >= 8) ar >> reverse_r;
  if (s == 9) {
    // A record that only this schema had: read and dropped.
    SId<int, int, ZKNode> head, tail;
    AB_UM<double, double> vector;
    CString x, y, z;
    // The record lies between the scalars and the arrays, so it has to be consumed in full before
    // the arrays can be read.
    head.Serialize(ar);
    tail.Serialize(ar);
    vector.Serialize(ar);
    ar >> x >> y >> z;
  }
  serialize_arrays(ar, s >= 7);
}

CString ZKBeam1DGeometry::item_label(int item) const {
  if (item == 1) return ZKGeometry::item_label(1);
  if (const int k = own_item(*this, item)) return kOwnLabels[k - 1];
  if (item >= 2 && item <= 1 + number_of_section_items()) return section_item_label(item - 1);
  return "Unknown";
}

int ZKBeam1DGeometry::item_type(int item) const {
  if (item == 1) return ZK_ITEM_STRING;
  if (const int k = own_item(*this, item)) return kOwnTypes[k - 1];
  if (item >= 2 && item <= 1 + number_of_section_items()) return section_item_type(item - 1);
  return 0;
}

CString ZKBeam1DGeometry::item_units(int item) const {
  if (const int k = own_item(*this, item)) return k <= 7 ? zk_geometry_length_unit() : CString("None");
  if (item >= 2 && item <= 1 + number_of_section_items()) return section_item_units(item - 1);
  return "None";
}

// The caller must cast by item_type(). A section item that is a material id comes back through
// scratch_int, so the next such call overwrites it.
void* ZKBeam1DGeometry::item_ptr(int item) const {
  auto p = [](const auto& field) { return const_cast<void*>(static_cast<const void*>(&field)); };
  if (item == 1) return p(name);
  switch (own_item(*this, item)) {
    case 1: return p(cs_width_eqn);
    case 2: return p(cs_height_eqn);
    case 3: return p(vt_x_eqn);
    case 4: return p(vt_y_eqn);
    case 5: return p(vt_z_eqn);
    case 6: return p(ref_height);
    case 7: return p(ref_width);
    case 8: return p(ips_in_r);
    case 9: return p(reduce_tau_xy);
    case 10: return p(reduce_tau_xz);
    case 11: return p(reverse_r);
    default: break;
  }
  if (item >= 2 && item <= 1 + number_of_section_items()) return section_item_ptr(item - 1, scratch_int);
  return nullptr;
}

int ZKBeam1DGeometry::number_of_items() const { return 1 + number_of_section_items() + kOwnItems; }

void ZKBeam1DGeometry::read() {
  const ZKGeometryReadSource source("Sources/ZKGeometry/ZKBeam1DGeometry_read");
  constexpr int n = static_cast<int>(std::size(ZK_BEAM_1D_GEOMETRY_KEYWORDS));
  ZKBeamCellSectionReader reader(*this, n, ZK_BEAM_1D_GEOMETRY_KEYWORDS);
  for (bool more = true; more;) {
    const int keyword = reader.next_keyword();
    switch (keyword) {
      case CS_WIDTH_EQN: zk_geometry_read_quotation(cs_width_eqn); break;
      case CS_HEIGHT_EQN: zk_geometry_read_quotation(cs_height_eqn); break;
      case VT_X_EQN: zk_geometry_read_quotation(vt_x_eqn); break;
      case VT_Y_EQN: zk_geometry_read_quotation(vt_y_eqn); break;
      case VT_Z_EQN: zk_geometry_read_quotation(vt_z_eqn); break;
      // Each occurrence toggles the flag, so giving the keyword twice restores the earlier state.
      case REVERSE_R: reverse_r = reverse_r != 0 ? 0 : 1; break;
      // A negative index, or a keyword the shared part does not accept on its own, ends the loop.
      default: more = keyword >= 0 && reader.shared(keyword); break;
    }
  }
  reader.finish(label(zk_current_fe_model()));
}
