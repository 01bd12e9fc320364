// The materials' records in the project file. Storing writes the newest layout; loading
// follows the project-file version v of the file (the general information's version),
// and a field an older file lacks keeps its default unless stated.
#include <cmath>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "Project/MvArchiveFields.h"
#include "Project/MvArchiveText.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"

namespace {

// Reads a value that older layouts held and moves the archive past it; the callers ignore the
// result. Leaving a call out would shift the later fields of that record by eight bytes.
double read_dropped_double(CArchive& ar) {
  double dropped = 0.0;
  ar >> dropped;
  return dropped;
}

// The u and v arrays of the old bar lists.
struct OldBars {
  AB_UM<double, double> u, v;
  int32_t material_id = -1;
  // The two arrays stand together at the front of the old record. material_id comes later among
  // the other fields, so the callers read it themselves before they call append_to.
  void read(CArchive& ar) {
    u.Serialize(ar);
    v.Serialize(ar);
  }
  void append_to(Mv_Reinforcements_Heap& bars) const {
    bars.RemoveAll();
    // Pairs the arrays by index up to the shorter one, so 4 u values and 3 v values give 3 bars.
    // The bars share one material_id, which therefore has to be read before this runs.
    const int n = u.GetSize() < v.GetSize() ? u.GetSize() : v.GetSize();
    for (int i = 0; i < n; ++i)
      mv_list_append(bars, new Mv_Topology_Reinforcement(u[i], v[i], material_id, nullptr));
  }
};

// fb and fbh of masonry records older than version 107, which lack them.
void old_masonry_strengths(int32_t v, int brick_id, double fk, double& fb, double& fbh) {
  // Takes the brick's own fb if the document finds the brick; otherwise solves fk = K * fb^alpha *
  // 10^beta for fb. The two version tests differ because version 107 stores fb but not fbh: a 106
  // file gets both values here, a 107 file just fbh, and a 108 file keeps what was read.
  if (v < 107) {
    CDorsellDoc* doc = CDorsellDoc::get_document();
    const Mv_Material_Brick* brick = doc != nullptr ? doc->find_brick(brick_id) : nullptr;
    if (brick != nullptr) {
      fb = brick->fb;
    } else {
      const double K = mv_standard_value("k_Table_3_3_EN6_1_1_e1_1");
      const double alpha = mv_standard_value("alfa_Table_3_3_EN6_1_1_e1_1");
      const double beta = mv_standard_value("beta_Table_3_3_EN6_1_1_e1_1");
      fb = std::pow(fk / (std::pow(10.0, beta) * K), 1.0 / alpha);
    }
  }
  if (v <= 107) fbh = fb * mv_standard_value("k_Mult_Hor_Strength");
}

}  // namespace

// The derived materials' records begin with this one, so a field added or moved here shifts the
// contents of each of them.
void Mv_Material_Object::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  const int32_t v = mv_gate_version(ar);
  mv_serialize_text(ar, name);
  serialize_value(ar, id);
  if (v >= 78) serialize_value(ar, linked_id);
  serialize_value(ar, weight);
  if (v > 64) serialize_value(ar, option_flag);
  // The selection is not part of the record, so a loaded material starts unselected.
  if (ar.IsLoading()) selected = 0;
}

void Mv_Material_Brick::Serialize(CArchive& ar) {
  Mv_Material_Object::Serialize(ar);
  const int32_t v = mv_gate_version(ar);
  serialize_value(ar, fb, length, depth, height, group, precision, groove, reinforcement, confined);
  mv_serialize_text(ar, picture);
  mv_serialize_text(ar, product_sheet);
  // Each test lets in the fields that came after that version: a version 33 file goes on to
  // infilled and fbh and stops before fk_dry_fix. The sequence is the file format, so a new field
  // belongs at the end, behind a higher version.
  if (v > 30) serialize_value(ar, infilled);
  if (v > 32) serialize_value(ar, fbh);
  if (v > 33) serialize_value(ar, fk_dry_fix, phi_fvk_dry_fix, E, G);
  if (v > 36) serialize_value(ar, E_dry_fix);
  if (v > 38) serialize_value(ar, fvk0_dry_fix);
  if (v > 51) serialize_value(ar, eps_mu);
  if (v > 103) serialize_value(ar, fk_m5, fkh_m5);
  if (v > 107) serialize_value(ar, fvk0_m5);
  if (v > 113) serialize_value(ar, fk_thin_layer, phi_fvk_thin_layer, fvk0_thin_layer);
}

void Mv_Material_Mortar::Serialize(CArchive& ar) {
  Mv_Material_Object::Serialize(ar);
  // These fields are read alike from a file of any version; a further one would need a version
  // test.
  serialize_value(ar, fm, kind, mortar_value_1, mortar_value_2, mortar_option, mortar_switch_1, mortar_switch_2, mortar_value_3,
     mortar_value_4);
}

void Mv_Material_Masonry_Plain::Serialize(CArchive& ar) {
  Mv_Material_Object::Serialize(ar);
  const int32_t v = mv_gate_version(ar);
  serialize_value(ar, fk);
  // fkh stands between fk and fvk0, not at the end, so files up to version 32 go straight from fk
  // to fvk0.
  if (v > 32) serialize_value(ar, fkh);
  serialize_value(ar, fvk0, E, G, gamma_M, ratio_r, fvlt, fxk1, fxk2, brick_id, mortar_id);
  if (v > 3) serialize_value(ar, fk_fmean);
  if (v > 20) serialize_value(ar, rho_n, rho_t);
  if (v > 30) serialize_value(ar, is_infill);
  if (v > 37) serialize_value(ar, phi_fvk);
  if (v > 45) serialize_value(ar, phi_fvlt);
  if (v > 51) serialize_value(ar, eps_mu);
  if (v > 52) serialize_value(ar, eps_m);
  if (v > 104) serialize_value(ar, eta);
  if (v >= 107) serialize_value(ar, fb);
  if (v > 107) serialize_value(ar, fbh);
  // Has to follow the reading of fk and brick_id, which the derivation starts from.
  if (ar.IsLoading()) old_masonry_strengths(v, brick_id, fk, fb, fbh);
}

void Mv_Material_Masonry_Reinf::Serialize(CArchive& ar) {
  Mv_Material_Object::Serialize(ar);
  const int32_t v = mv_gate_version(ar);
  serialize_value(ar, fk);
  // Later files put fkh before fk_fmean, versions 4 to 32 hold fk_fmean alone, and version 3 and
  // older hold neither.
  if (v > 32)
    serialize_value(ar, fkh, fk_fmean);
  else if (v > 3)
    serialize_value(ar, fk_fmean);
  serialize_value(ar, fvk0, fk_initial, fvk0_initial, E, G, gamma_M, ratio_r, fvlt, fxk1, fxk2, brick_id, mortar_id, concrete_id,
     vertical_material_id, vertical_layers, stirrup_spacing, stirrup_area, stirrup_material_id);
  // Version 107 put is_confined in front of vertical_on; versions 62 to 106 hold vertical_on
  // alone. Older files have no such switch and load with the vertical bars on.
  if (v >= 107)
    serialize_value(ar, is_confined, vertical_on);
  else if (v >= 62)
    serialize_value(ar, vertical_on);
  else if (ar.IsLoading())
    vertical_on = 1;
  serialize_value(ar, s_vl, l_vl, s_vr, l_vr, s_v);
  // These values keep their places in the record in both directions. Another array length would
  // shift cover and what follows it.
  for (double& value : reserved_values) serialize_value(ar, value);
  if (v > 4) serialize_value(ar, cover);
  if (v > 20) serialize_value(ar, rho_n, rho_t);
  if (v > 37) serialize_value(ar, phi_fvk);
  if (v > 45) serialize_value(ar, phi_fvlt);
  if (v > 51) serialize_value(ar, eps_mu);
  if (v > 52) serialize_value(ar, eps_m);
  if (v > 57) serialize_value(ar, stirrup_branches);
  if (v > 65) serialize_value(ar, length, thickness);
  if (v > 104) serialize_value(ar, eta);
  if (v >= 107) serialize_value(ar, v_rsc_design, v_rsc_mean, lambda_c_design, lambda_c_mean, fb);
  if (v > 107) serialize_value(ar, fbh);
  if (v > 63) bars.Serialize(ar);
  if (ar.IsLoading()) old_masonry_strengths(v, brick_id, fk, fb, fbh);
}

void Mv_Material_Concrete::Serialize(CArchive& ar) {
  Mv_Material_Object::Serialize(ar);
  // Storing has its own field list, so its order must stay equal to what the loading part below
  // reads for the newest file.
  if (ar.IsStoring()) {
    serialize_value(ar, fck, fcvk, fcvk_fcvm, E, G, gamma_C, eps_cu3, eps_c3);
    mv_serialize_text(ar, concrete_class);
    serialize_value(ar, eta);
    return;
  }
  // Two numbers steer the loading: the class's own archive version decides about gamma_C, the
  // project-file version about the other optional fields.
  const int schema = ZKObject::get_archive_version_id(Mv_Material_Concrete::GetThisClass());
  const int32_t v = mv_gate_version(ar);
  serialize_value(ar, fck, fcvk);
  if (v > 84) serialize_value(ar, fcvk_fcvm);
  serialize_value(ar, E, G);
  if (schema > 1) serialize_value(ar, gamma_C);
  // Up to version 50 the record ends here. The weight read by the base record is replaced, and the
  // strains, the class and eta stay as they were.
  if (v <= 50) {
    weight = 2500.0;
    return;
  }
  // Versions 51 to 58 carry one more number ahead of the strains. A version 57 file, for example,
  // gives that number, then eps_cu3, eps_c3 and the class, but no eta.
  if (v < 59) read_dropped_double(ar);
  if (v > 51) serialize_value(ar, eps_cu3);
  if (v > 52) serialize_value(ar, eps_c3);
  if (v > 55) mv_serialize_text(ar, concrete_class);
  if (v > 106) serialize_value(ar, eta);
}

void Mv_Material_Reinforcement::Serialize(CArchive& ar) {
  Mv_Material_Object::Serialize(ar);
  const int32_t v = mv_gate_version(ar);
  serialize_value(ar, fyk, diameter, E, gamma_S);
  if (v > 3) serialize_value(ar, fyk_fym);
  // Before version 63 the area follows from the diameter, which must be read first: 10 gives
  // 78.54.
  if (v >= 63)
    serialize_value(ar, area);
  else
    area = bar_area(diameter);
}

void Mv_Material_Lintel::Serialize(CArchive& ar) {
  Mv_Material_Object::Serialize(ar);
  if (ar.IsStoring()) {
    serialize_value(ar, h, b, section_option, cover, stirrup_spacing, concrete_id, stirrup_material_id, stirrup_area,
       stirrup_branches);
    bars.Serialize(ar);
    return;
  }
  const int32_t v = mv_gate_version(ar);
  OldBars old;
  // The arrays come ahead of h and b, but the bars are built at the end, once their material is
  // known.
  if (v < 72) old.read(ar);
  serialize_value(ar, h, b);
  // From version 119 the fields run as in the storing branch, with cover after section_option.
  // Earlier files have no cover, and below version 72 the bars' common material stands between
  // concrete_id and stirrup_material_id.
  if (v > 118) {
    serialize_value(ar, section_option, cover, stirrup_spacing, concrete_id, stirrup_material_id, stirrup_area);
  } else {
    if (v <= 22) read_dropped_double(ar);
    serialize_value(ar, section_option, stirrup_spacing, concrete_id);
    if (v < 72) serialize_value(ar, old.material_id);
    serialize_value(ar, stirrup_material_id);
    if (v > 16) serialize_value(ar, stirrup_area);
  }
  if (v > 57) serialize_value(ar, stirrup_branches);
  if (v < 72)
    old.append_to(bars);
  else
    bars.Serialize(ar);
}

void Mv_Material_RCRing::Serialize(CArchive& ar) {
  Mv_Material_Object::Serialize(ar);
  if (ar.IsStoring()) {
    // The branches come before the stirrup area here, the reverse of the lintel's record, so the
    // two lists are not interchangeable.
    serialize_value(ar, h, b, section_option, cover, stirrup_spacing, concrete_id, stirrup_material_id, stirrup_branches,
       stirrup_area);
    bars.Serialize(ar);
    return;
  }
  const int32_t v = mv_gate_version(ar);
  OldBars old;
  if (v < 73) old.read(ar);
  serialize_value(ar, h, b, section_option);
  if (v < 119) {
    serialize_value(ar, stirrup_spacing, concrete_id);
    if (v < 73) serialize_value(ar, old.material_id);
    serialize_value(ar, stirrup_material_id);
    if (v > 56) serialize_value(ar, stirrup_branches);
  } else {
    serialize_value(ar, cover, stirrup_spacing, concrete_id, stirrup_material_id, stirrup_branches);
  }
  if (v > 74) serialize_value(ar, stirrup_area);
  if (v < 73)
    old.append_to(bars);
  else
    bars.Serialize(ar);
}

void Mv_Material_ReinforcedConcrete::Serialize(CArchive& ar) {
  Mv_Material_Object::Serialize(ar);
  if (ar.IsStoring()) {
    serialize_value(ar, length, thickness, rc_option, stirrup_spacing, concrete_id, vertical_material_id, stirrup_material_id,
       vertical_layers, vertical_on, s_vl, l_vl, s_vr, l_vr, s_v, cover, rho_n, rho_t, stirrup_branches,
       stirrup_area);
    bars.Serialize(ar);
    return;
  }
  const int32_t v = mv_gate_version(ar);
  OldBars old;
  if (v < 70) old.read(ar);
  // Files before version 59 hold the two sizes in the opposite order; one common order would swap
  // length and thickness for them.
  if (v >= 59)
    serialize_value(ar, length, thickness);
  else
    serialize_value(ar, thickness, length);
  serialize_value(ar, rc_option, stirrup_spacing, concrete_id);
  // Version 70 still holds the bars' material id although the arrays ended with version 69. It is
  // read there to keep the position and then not used.
  if (v <= 70)
    serialize_value(ar, old.material_id, stirrup_material_id);
  else if (v < 88)
    serialize_value(ar, stirrup_material_id);
  else
    serialize_value(ar, vertical_material_id, stirrup_material_id, vertical_layers, vertical_on, s_vl, l_vl, s_vr, l_vr, s_v,
       cover);
  if (v > 20) serialize_value(ar, rho_n, rho_t);
  if (v > 57) serialize_value(ar, stirrup_branches);
  if (v > 74) serialize_value(ar, stirrup_area);
  // Version 69 carries the bars in both forms: the arrays are turned into bars first, then the
  // list's own record is read. Older files have just the arrays, newer ones just the list.
  if (v < 70) old.append_to(bars);
  if (v > 68) bars.Serialize(ar);
}
