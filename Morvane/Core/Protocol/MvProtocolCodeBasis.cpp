// The chapter of the code basis: the standard and the clauses the assessment follows,
// the spectrum with the values used and where each comes from (the building standard's
// table or the project), the idealisation of the capacity curves and what ended each
// curve.
#include <cctype>
#include <cmath>
#include <cstdio>

#include "Analysis/MvAssessmentVerdict.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvResults.h"
#include "Protocol/MvProtocolWriting.h"

namespace {

// Writes the chapter that states what an assessment rests on: mostly fixed prose and grids, with
// numbers of the project set into them. The exported function at the end drives the helpers in
// page order: clauses, values, shear law, limit states, idealisation, then how each pushover's
// curve ended. Prose goes to the view and grids to the table object, so the order of the calls
// matters. The helpers share no state; they read the document's parameters and its building
// standard. The damping correction and the mean shear values are worked out here, while the other
// numbers are printed as stored.
std::string text_of(const CString& s) { return std::string(s.GetString(), static_cast<std::size_t>(s.GetLength())); }
std::string number(double x) { return mv_protocol_number(x); }

// Where a value comes from: the standard's table when the project holds the table's
// value, else the project's own.
std::string source(const Mv_Building_Standard& standard, const std::string& key, double used,
                   const std::string& table) {
  // A null pointer means the standard has no value under this key, so there is nothing to compare
  // with and the value counts as the project's.
  const double* v = standard.find_value(key.c_str());
  if (v == nullptr) return "project";
  // The tolerance is relative above 1 and absolute below it, so rounding does not turn a table
  // value into a project one. With 1.2 in the table, a used 1.2 returns the table's name; a used
  // 1.4 returns the project as origin and quotes the 1.2 beside it.
  return std::fabs(*v - used) <= 1e-9 * std::max(1.0, std::fabs(*v)) ? table : "project (the table gives " + number(*v) + ")";
}

// The number (1..5) of the project's ground type among the standard's, 0 for none.
int ground_type_index(const CDorsellDoc& doc) {
  // The result is 1-based because it goes straight into the keys of the spectrum values, while
  // soil_types is 0-based. An unmatched name gives 0, which values() then writes into the key as
  // e0.
  for (int k = 1; k <= 5; ++k)
    if (doc.seismic_parameters.soil_class == doc.building_standard.soil_types[k - 1]) return k;
  return 0;
}

// Expects a type already reduced to 1 or 2. It enters the first row alone; the other rows are
// fixed text, so a changed rule of the analysis needs its row changed here by hand.
void clauses(Mv_Rtf_Table& table, int spectrum_type) {
  const std::string spectrum = "Type " + std::to_string(spectrum_type);
  // The hex escapes are UTF-8 bytes. In C++ such an escape runs on as long as hex digits follow,
  // so a digit or a letter from a to f right after one would be swallowed; split the literal
  // there.
  mv_protocol_grid_table(
      table, {"Standard", "Clause", "What the assessment takes from it"},
      {{"EN 1998-1", "3.2.2.2", "Horizontal elastic response spectrum S_e(T), " + spectrum +
                                    ", with the damping correction \xCE\xB7 = \xE2\x88\x9A(10 / (5 + \xCE\xBE))"},
       {"EN 1998-1", "3.2.1, 4.2.5", "Design ground acceleration a_g = \xCE\xB3_I a_gR with the importance factor"},
       {"EN 1998-1", "4.3.2", "Accidental eccentricity of the storey masses, positive and negative in each analysis"},
       {"EN 1998-1", "4.3.3.4.2", "Pushover analysis in +X, -X, +Y, -Y with a uniform and a triangular lateral "
                                  "load pattern; ULS and DLS targets"},
       {"EN 1998-1", "Annex B", "Target displacement of the equivalent single-degree-of-freedom system (N2 method)"},
       {"EN 1998-3", "Annex C", "Drift limits of masonry piers and spandrels in bending (C.4.2.1) and in shear "
                                "(C.4.3.1), applied as the limit states below say"},
       {"EN 1996-1-1", "3.6.2", "Shear strength of the masonry f_vk = f_vk0 + 0.4 \xCF\x83_d, limited by f_vlt; the "
                                "pushovers take it with mean values, as the capacities below say"}});
}

void values(const CDorsellDoc& doc, Mv_Rtf_Table& grid) {
  const Mv_Building_Standard& standard = doc.building_standard;
  const Mv_AnalysisParameters& a = doc.analysis_parameters;
  const Mv_SeismicParameters& s = doc.seismic_parameters;
  const int ground = ground_type_index(doc);
  // Type 2 selects Table 3.3 and anything else Table 3.2. The spectrum key and the amplification
  // key below make the same choice, so the three must change together.
  const std::string spectrum_table = s.spectrum_type == 2 ? "3.3" : "3.2";
  auto spectrum_key = [&](int q) {
    char key[48];
    // q picks the value: 1 for S, 2 for T_B, 3 for T_C, 4 for T_D. Spectrum type 1 with the second
    // ground type and q = 3 gives table_3_2_EN8_1_e2_3. A key the standard does not hold makes
    // source() report the value as the project's.
    std::snprintf(key, sizeof key, "table_3_%d_EN8_1_e%d_%d", s.spectrum_type == 2 ? 3 : 2, ground, q);
    return std::string(key);
  };
  // The building standard's table of values, by its name.
  const std::string table =
      "table of the building standard" + (standard.name.IsEmpty() ? std::string() : " " + text_of(standard.name));
  const std::string table_of_spectrum = table + ", EN 1998-1 Table " + spectrum_table;
  char importance_key[64], reduction_key[48];
  // The factor is looked up per class and zone: class II in zone 1 asks for
  // gamma_I_EN8_1_Sec_4_2_5_II_zone1. The variadic call converts nothing to fit the format, so the
  // class goes in as a char pointer and the zone as the int that %d needs.
  std::snprintf(importance_key, sizeof importance_key, "gamma_I_EN8_1_Sec_4_2_5_%s_zone%d", a.importance_class.GetString(),
                static_cast<int>(s.seismic_zone));
  std::snprintf(reduction_key, sizeof reduction_key, "dlsReductionFactor_%s", a.importance_class.GetString());
  const std::string beta_key = s.spectrum_type == 2 ? "dynamic_amplification_beta0_spectrum2" : "dynamic_amplification_beta0_spectrum1";
  // Damping is in percent: 5 gives sqrt(10 / 10) = 1 and 15 gives sqrt(10 / 20) = 0.707.
  const double eta = std::sqrt(10.0 / (5.0 + s.damping));
  // Each row is label, number used and origin, in the order of the header below. a_g and a_dg are
  // printed as the document stores them; "computed" tells the reader that they follow from other
  // rows, not that this function derives them.
  std::vector<std::vector<std::string>> rows = {
      {"Spectrum type", "Type " + std::to_string(s.spectrum_type), "project"},
      {"Ground type", text_of(s.soil_class), "project"},
      {"S", number(s.S), source(standard, spectrum_key(1), s.S, table_of_spectrum)},
      {"T_B [s]", number(s.TB), source(standard, spectrum_key(2), s.TB, table_of_spectrum)},
      {"T_C [s]", number(s.TC), source(standard, spectrum_key(3), s.TC, table_of_spectrum)},
      {"T_D [s]", number(s.TD), source(standard, spectrum_key(4), s.TD, table_of_spectrum)},
      {"\xCE\xB2\xE2\x82\x80 (spectral amplification)", number(s.beta0), source(standard, beta_key, s.beta0, table)},
      {"a_gR [m/s2]", number(s.agr), "project (entered)"},
      {"Importance class", text_of(a.importance_class), "project"},
      {"\xCE\xB3_I", number(a.importance_factor),
       source(standard, importance_key, a.importance_factor,
              table + ", EN 1998-1 4.2.5, seismic zone " + std::to_string(s.seismic_zone))},
      {"a_g = \xCE\xB3_I a_gR [m/s2]", number(s.ag), "computed"},
      {"\xCE\xBD (damage limitation)", number(s.ny), source(standard, reduction_key, s.ny, table + ", EN 1998-1 4.4.3.2")},
      {"a_dg = \xCE\xBD a_g [m/s2]", number(s.adg), "computed"},
      {"\xCE\xBE [%]", number(s.damping), "project"},
      {"\xCE\xB7", number(eta), "computed"},
      {"P_d (the ULS capacity must reach P_d d_t)", number(a.p_d),
       source(standard, "pd_EN8_1_Sec4_3_3_4_2_3", a.p_d, table + ", for EN 1998-1 4.3.3.4.2")},
      {"P_F (the ULS capacity is where the force falls to P_F F_max)", number(a.p_f),
       source(standard, "pf_EN8_1_Sec4_3_3_4_2_3", a.p_f, table + ", for EN 1998-1 4.3.3.4.2")},
      {"Accidental eccentricity [%]", number(a.load_eccentricity),
       source(standard, "eccentricity_of_load", a.load_eccentricity, table + ", EN 1998-1 4.3.2")},
      {"Drift limit of a member, bending (ULS)", number(a.masonry_bending_drift),
       source(standard, "bendDriftOM_NCR_EN8_1_Sec_C4_2_1", a.masonry_bending_drift, table + ", EN 1998-3 C.4.2.1")},
      {"Drift limit of a member, shear (ULS)", number(a.masonry_shear_drift),
       source(standard, "shearDriftOM_NCR_EN8_1_Sec_C4_3_1", a.masonry_shear_drift, table + ", EN 1998-3 C.4.3.1")},
      {"Storey drift limit (DLS)", number(a.masonry_damage_drift),
       source(standard, "damageDriftOM_DLR_EN8_1_Sec", a.masonry_damage_drift, table + ", EN 1998-1 4.4.3.2")},
      {"Cracked stiffness factor", number(a.crack_coefficient),
       source(standard, "crackedWallCoeff_EN8_Sec_4_3_1", a.crack_coefficient, table + ", EN 1998-1 4.3.1")},
      {"Confidence factor", "none", "not applied: the program has no knowledge levels (EN 1998-3 3.3)"}};
  mv_protocol_grid_table(grid, {"Value", "Used", "From"}, rows);
}

// The shear law as the engine inputs hold it, per masonry: the pushovers divide the
// strengths and the coefficient of the normal stress by f_k / f_m (mean values) and take
// gamma_M = 1; the static analysis takes the characteristic values with gamma_M.
void shear_law(const CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table) {
  struct Law {
    std::string name;
    double ratio, r, fvk0, phi, fvlt, phi_lt, gamma_M;
  };
  std::vector<Law> laws;
  // The lambda is generic, so each kind of masonry handed to it must have fields of these names,
  // or it does not compile.
  mv_protocol_each_masonry(doc, [&](const auto& m) {
    // The braces fill Law by position and all its members but the name are doubles, so a swapped
    // pair would compile and print under the wrong heading.
    laws.push_back({text_of(m.name), m.fk_fmean, m.ratio_r, m.fvk0, m.phi_fvk, m.fvlt, m.phi_fvlt, m.gamma_M});
  });
  // This text goes out even for a project without masonry; the test for an empty list comes later
  // and guards the table alone.
  append_text(view,
              "Shear of a section, as the engine computes it: V_R = f_v A_c, A_c = l_c t the compressed part of the "
              "section (l_c the larger of N / (\xCE\xBB f t) and 3 (l / 2 - e), at most l, with e = M / N); a "
              "section without compression has no compressed part and no shear capacity. The shear strength is "
              "f_v = min(R f_v0 + c \xCF\x83_d, f_vlt + c_lt \xCF\x83_d) / \xCE\xB3_M, \xCF\x83_d = N / A_c the "
              "compressive stress, 0 when R f_v0 + c \xCF\x83_d < 0. EN 1996-1-1 3.6.2 gives f_vk = f_vk0 + 0.4 "
              "\xCF\x83_d with characteristic values: the pushovers take f_v0 = f_vk0 / (f_k / f_m), c = "
              "0.4 / (f_k / f_m) and f_vlt / (f_k / f_m) with \xCE\xB3_M = 1, that is the characteristic law "
              "divided by f_k / f_m as a whole; the static analysis takes f_vk0, 0.4 and f_vlt with the "
              "material's \xCE\xB3_M. Bending with the normal force: the moment the section carries with a "
              "rectangular stress block of the compressive strength (the mean f_m in the pushovers, f_k / "
              "\xCE\xB3_M in the static analysis) and no tensile strength. The values of the pushover inputs:\n");
  // A row for the pushovers' values and one for the static analysis's, on upright pages.
  std::vector<std::vector<std::string>> rows;
  // A ratio of 0 would divide to infinity or NaN, so the cell shows 0 instead.
  auto mean = [](double v, double ratio) { return ratio != 0.0 ? v / ratio : 0.0; };
  for (const Law& l : laws) {
    // With f_k / f_m = 0.8, a stored f_vk0 of 0.2 prints as 0.25 and a coefficient of 0.4 as 0.5.
    // Gamma_M is a literal here, whatever the material holds.
    rows.push_back({l.name, "pushovers", number(l.ratio), number(l.r), number(mean(l.fvk0, l.ratio)),
                    number(mean(l.phi, l.ratio)), number(mean(l.fvlt, l.ratio)), number(l.phi_lt), "1.000"});
    rows.push_back({l.name, "static", number(l.ratio), number(l.r), number(l.fvk0), number(l.phi), number(l.fvlt),
                    number(l.phi_lt), number(l.gamma_M)});
  }
  if (rows.empty()) return;
  mv_protocol_grid_table(table,
                         {"Masonry", "Analyses", "f_k / f_m", "R", "f_v0 [MPa]", "c", "f_vlt [MPa]", "c_lt",
                          "\xCE\xB3_M"},
                         rows);
}

// The limit states as the program decides them.
std::string limit_states_text(const Mv_AnalysisParameters& a) {
  // The three drift limits inserted here are the same fields that values() prints, so text and
  // table agree. The rules around them are fixed wording that does not follow a change in the
  // analysis.
  return "The ULS of the program is the no-collapse requirement of EN 1998-1 2.1 for the design earthquake a_g, "
         "the DLS its damage limitation requirement for a_dg. Each pushover is decided on its capacity curve: the "
         "ULS holds when the ULS capacity reaches P_d d_t, the DLS when the DLS capacity reaches the DLS target. "
         "A member reaches its drift limit when its chord rotation (the rotation of its ends against the chord, "
         "over its deformable length) exceeds " +
         number(a.masonry_bending_drift) + " after a bending limit of its section, or " +
         number(a.masonry_shear_drift) +
         " after a shear limit; it then carries no shear and no bending. EN 1998-3 gives the flexural drift "
         "(C.4.2.1) as 0.008 H_0 / D with the shear span H_0 and the depth D of the wall: the program applies "
         "the values above as they stand, without the factor H_0 / D. The DLS capacity is the displacement of "
         "the last step whose largest storey drift stays within " +
         number(a.masonry_damage_drift) +
         ". The strengths are those of the capacities above, in the pushovers the mean values of the project's masonry: no confidence "
         "factor is applied.\n\n";
}

// Why the damage limitation acceleration is what it is.
std::string damage_acceleration_text(const Mv_SeismicParameters& s) {
  // Decides from the two accelerations and not from the stored factor, with the tolerance of
  // source(). With a_g = 2, a_dg = 1 and a factor of 0.5, the second sentence is used and quotes
  // 0.5.
  if (std::fabs(s.adg - s.ag) <= 1e-9 * std::max(1.0, std::fabs(s.ag)))
    return "a_dg equals a_g: the reduction factor \xCE\xBD of the damage limitation requirement is 1 for this "
           "importance class.";
  return "a_dg differs from a_g by the reduction factor \xCE\xBD = " + number(s.ny) +
         " of the damage limitation requirement (EN 1998-1 4.4.3.2), which takes the more frequent earthquake of "
         "the DLS.";
}

// What ended the curve, in the words of the summary's verdict, so that the two never differ.
std::string curve_end(CDorsellDoc& doc, const Mv_Results_Analysis& r) {
  std::string text = mv_curve_end_text(mv_analysis_verdict(doc, r));
  // Must come before text[0] is used below. A curve without an end text gets a bare dash, without
  // the full stop.
  if (text.empty()) return "-";
  // toupper takes values in the range of unsigned char; a byte of a UTF-8 letter is negative where
  // char is signed, hence the cast.
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text + ".";
}

}  // namespace

void mv_protocol_code_basis(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table) {
  mv_protocol_heading(view, true, "Code basis");
  const Mv_AnalysisParameters& a = doc.analysis_parameters;
  const Mv_SeismicParameters& s = doc.seismic_parameters;
  std::string standard = text_of(a.standard_name);
  // The annex is named when it has a name and that name differs from the standard's, since equal
  // names would only be repeated in the bracket.
  if (!doc.building_standard.name.IsEmpty() && doc.building_standard.name != a.standard_name)
    standard += " (national annex " + text_of(doc.building_standard.name) + ")";
  append_text(view, "Standard: " + standard + ". The assessment follows these clauses:\n\n");
  // A stored type other than 2 is passed as 1, in line with the table chosen in values().
  clauses(table, s.spectrum_type == 2 ? 2 : 1);
  append_text(view, "\n");
  mv_protocol_heading(view, false, "Values used");
  values(doc, table);
  append_text(view, "\n" + damage_acceleration_text(s) + "\n\n");

  mv_protocol_heading(view, false, "Capacities of the members as computed");
  shear_law(doc, view, table);
  append_text(view, "\n");
  mv_protocol_heading(view, false, "Limit states and drift limits");
  append_text(view, limit_states_text(a));

  mv_protocol_heading(view, false, "Idealisation of the capacity curves");
  // Fixed prose without numbers of the project. For example, d_m* = 20 mm, F_y* = 100 kN and E_m*
  // = 1500 kN mm give d_y* = 2 (20 - 15) = 10 mm. For a short period with q_u = 2, T_C = 0.5 s, T*
  // = 0.25 s and d_et* = 10 mm, d_t* is 10 / 2 (1 + 1 * 2) = 15 mm.
  append_text(view,
              "The capacity curve (base force over the control node's displacement) is divided by the "
              "transformation factor \xCE\x93 = m* / \xCE\xA3 m_i \xCE\xA6_i\xC2\xB2, with m* = \xCE\xA3 m_i "
              "\xCE\xA6_i and the shape \xCE\xA6 of the load pattern taken 1 at the control node, to the curve of "
              "the equivalent single-degree-of-freedom system (EN 1998-1 B.2). It is idealised as "
              "elastic-perfectly plastic of equal deformation energy (B.3): F_y* is taken as the largest base "
              "force, d_m* the displacement at it and E_m* the area under the curve up to it; d_y* = 2 (d_m* - "
              "E_m* / F_y*), and T* = 2\xCF\x80 \xE2\x88\x9A(m* d_y* / F_y*) (B.4). The target of the "
              "single-degree-of-freedom system (B.5) is d_et* = S_e(T*) (T* / 2\xCF\x80)\xC2\xB2 with the "
              "spectrum above; for T* < T_C and F_y* / m* < S_e(T*) it is d_t* = d_et* / q_u (1 + (q_u - 1) T_C / "
              "T*), at least d_et*, with q_u = S_e(T*) m* / F_y*, otherwise d_t* = d_et*. The target of the "
              "building is d_t = \xCE\x93 d_t* (B.6), the DLS target the same with a_dg for a_g; the ULS target is "
              "taken P_d times. The ULS capacity is the displacement at which the base force, after its largest "
              "value, falls to P_F times the largest, interpolated linearly between the last step that kept it "
              "and the first that did not; while the force has not fallen so far, the displacement of the last "
              "step. The DLS capacity is that of the last step whose largest storey drift stays within the "
              "damage limit. The overstrength factor of a pushover is F_max / F_1, the largest base force over the base "
              "force at the first step (the third at the earliest) at which a pier's section reaches its bending "
              "limit.\n\n");
  std::vector<std::vector<std::string>> rows;
  for (const auto& [analysis, results] : mv_printed_analyses(doc)) {
    // The table is about capacity curves, which belong to the pushovers, so static analyses get no
    // row.
    if (analysis->is_static != 0) continue;
    // This is a position in step_numbers, not a step number; the step shown is the one stored at
    // that position. A position outside the list, such as a negative one, prints a dash.
    const int k = results->last_capacity_index;
    const std::string capacity_step =
        k >= 0 && k < results->step_numbers.GetSize() ? std::to_string(results->step_numbers[k]) : std::string("-");
    rows.push_back({mv_protocol_localized(doc.get_analysis_name_id(analysis->kind)), capacity_step,
                    curve_end(doc, *results)});
  }
  // Without a pushover the lead sentence is left out together with the grid, so it never stands
  // over nothing.
  if (!rows.empty()) {
    append_text(view, "What ended each capacity curve:\n\n");
    mv_protocol_grid_table(table, {"Analysis", "Step of the ULS capacity", "End of the curve"}, rows);
  }
}
