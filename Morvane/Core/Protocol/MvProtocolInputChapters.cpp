// The parts of the protocol's input chapters that the verdict rests on beside the
// solver settings: the parameters of the assessment (drift limits, damage limit, factors),
// the masonry strengths as the analyses use them, the ceiling loads with their
// combination factors and the storey masses; and the values of the N2 method of each
// pushover as its results hold them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "Analysis/MvEngineInputWriter.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "Protocol/MvProtocolWriting.h"

namespace {

// Supplies the input values and the N2 results that the protocol prints, partly as pairs of label
// and text for a caller to lay out, partly written straight to the view and the table. Labels come
// from the string table or are fixed text. The storey masses are worked out from the mesh loads in
// a function of their own, so that the storey table of the frame and the mass table here show the
// same figures. The N2 rows are read back from the chart lines stored with a pushover's results.
typedef std::vector<std::pair<std::string, std::string>> Pairs;

std::string text_of(const CString& s) { return std::string(s.GetString(), static_cast<std::size_t>(s.GetLength())); }

// A string-table label without its closing colon.
std::string label(int id) {
  // The trimming takes colons and spaces in any mixture from the end, so "Limit : " becomes
  // "Limit". The emptiness test comes first because back() on an empty string is undefined.
  std::string s = mv_protocol_localized(id);
  while (!s.empty() && (s.back() == ':' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string number(double x) { return mv_protocol_number(x); }
std::string fixed(double x) { return mv_protocol_fixed(x); }

}  // namespace

Pairs mv_protocol_assessment_parameters(const CDorsellDoc& doc) {
  const Mv_AnalysisParameters& a = doc.analysis_parameters;
  // Read once and used for the three kinds of masonry and concrete below, which differ by the
  // prefix added to them.
  const std::string bending = label(30193), shear = label(30195);
  return {{"Masonry: " + bending, number(a.masonry_bending_drift)},
          {"Masonry: " + shear, number(a.masonry_shear_drift)},
          {"Reinforced masonry: " + bending, number(a.reinforced_masonry_bending_drift)},
          {"Reinforced masonry: " + shear, number(a.reinforced_masonry_shear_drift)},
          {"Reinforced concrete: " + bending, number(a.concrete_bending_drift)},
          {"Reinforced concrete: " + shear, number(a.concrete_shear_drift)},
          {label(30185) + " (storey drift, DLS)", number(a.masonry_damage_drift)},
          {label(30205), number(a.crack_coefficient)},
          {label(30197), number(a.importance_factor)},
          {"P_d (ULS target factor)", number(a.p_d)},
          {"P_f (force ratio of the ULS)", number(a.p_f)},
          {mv_protocol_localized(30877) + " [%]", number(a.load_eccentricity)},
          {mv_protocol_localized(30653) + " (PushOver)", a.use_mean_values != 0 ? "Yes" : "No"}};
}

void mv_protocol_masonry_values(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table) {
  // Holds copies of what the two tables need, so the masonry objects are visited once. The braces
  // below fill it by position, and a swapped pair of doubles would go unnoticed by the compiler.
  struct Values {
    std::string name;
    double fk, fkh, fvk0, E, G, gamma_M, ratio;
  };
  std::vector<Values> all;
  mv_protocol_each_masonry(doc, [&](const auto& m) {
    all.push_back({text_of(m.name), m.fk, m.fkh, m.fvk0, m.E, m.G, m.gamma_M, m.fk_fmean});
  });
  // Returns before the heading is written, so a project without masonry shows no empty section.
  if (all.empty()) return;
  mv_protocol_heading(view, false, "Masonry strengths and moduli");
  append_text(view, "Characteristic values of the masonry:\n");
  std::vector<std::vector<std::string>> rows;
  for (const Values& v : all)
    rows.push_back({v.name, fixed(v.fk), fixed(v.fkh), fixed(v.fvk0), fixed(v.E), fixed(v.G), fixed(v.gamma_M),
                    fixed(v.ratio)});
  mv_protocol_grid_table(table,
                         {"Masonry", "f_k\n[MPa]", "f_k,h\n[MPa]", "f_vk0\n[MPa]", "E\n[MPa]", "G\n[MPa]", "\xCE\xB3_M",
                          "f_k / f_m"},
                         rows);
  // What the engine input takes (the pushover analyses the mean values with Gamma_M 1,
  // the static analysis the characteristic values with the material's Gamma_M).
  append_text(view,
              "\nValues as the analyses use them: the pushover analyses take mean values (f_m = f_k / (f_k / f_m)) "
              "with \xCE\xB3_M = 1, the static analysis takes design values (f_d = f_k / \xCE\xB3_M); both take E and G "
              "as given:\n");
  // The vector is used again for the second table; without this the characteristic rows would
  // appear once more under its headings.
  rows.clear();
  // For f_k = 4 MPa, a ratio of 0.8 gives a mean of 5 and a gamma_M of 2 gives a design value of
  // 2. A zero divisor yields 0 in both helpers.
  auto mean = [](double f, double ratio) { return ratio != 0.0 ? f / ratio : 0.0; };
  auto design = [](double f, double gamma) { return gamma != 0.0 ? f / gamma : 0.0; };
  for (const Values& v : all)
    rows.push_back({v.name, fixed(mean(v.fk, v.ratio)), fixed(mean(v.fkh, v.ratio)), fixed(mean(v.fvk0, v.ratio)),
                    fixed(design(v.fk, v.gamma_M)), fixed(design(v.fkh, v.gamma_M)), fixed(design(v.fvk0, v.gamma_M))});
  mv_protocol_grid_table(table,
                         {"Masonry", "f_m\n[MPa]", "f_m,h\n[MPa]", "f_vm0\n[MPa]", "f_d\n[MPa]", "f_d,h\n[MPa]",
                          "f_vd0\n[MPa]"},
                         rows);
}

std::vector<Mv_StoreyMass> mv_protocol_storey_masses(const CDorsellDoc& doc) {
  // Levels are collected once by node id, since each load is looked up again for each storey
  // below.
  std::map<int, double> level_of;
  for (int i = 0; i < doc.mesh_nodes.GetSize(); ++i)
    if (const auto* n = mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, i)) level_of[n->id] = n->z;
  auto z_of = [&](int id) {
    const auto found = level_of.find(id);
    // A load on an unknown node is taken at level 0. With the lowest storey above 0 that is below
    // its band, so such a load counts nowhere.
    return found != level_of.end() ? found->second : 0.0;
  };
  // The storeys are the levels of the lateral loads; a vertical load belongs to the
  // storey whose band between the half-heights holds it, as the pushover's masses do.
  const Mv_ObjectList& pattern = doc.node_loads[MV_LOADS_PATTERN_1];
  const Mv_ObjectList& vertical = doc.node_loads[MV_LOADS_VERTICAL_PUSHOVER];
  std::vector<double> levels;
  for (int i = 0; i < pattern.GetSize(); ++i)
    if (const auto* l = mv_list_at<Mv_Mesh_NodeLoad>(pattern, i)) levels.push_back(z_of(l->node_id));
  std::vector<Mv_StoreyMass> storeys;
  double below = 0.0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // Expects the levels in ascending order, as the bands are formed from neighbours. Levels 3 and
    // 6 give the bands 1.5 to 4.5 and 4.5 to 6: the first starts from a level of 0, and the top
    // one ends at its own level because above equals z there.
    const double z = levels[i], above = i + 1 < levels.size() ? levels[i + 1] : z;
    const double low = (below + z) / 2.0, high = (z + above) / 2.0;
    Mv_StoreyMass s{z, 0.0, 0.0};
    for (int k = 0; k < vertical.GetSize(); ++k)
      if (const auto* v = mv_list_at<Mv_Mesh_NodeLoad>(vertical, k); v != nullptr && v->dof == 3) {
        const double zv = z_of(v->node_id);
        // The lower bound is excluded and the upper included, so a load exactly at 4.5 goes to the
        // lower storey and is not counted twice. Downward loads are negative, hence the
        // subtraction: a value of -10 adds 10 kN.
        if (low < zv && zv <= high) s.load -= v->value;
      }
    // Kilonewtons over m/s2 give tonnes: 98.1 kN at 9.81 m/s2 are 10 t.
    s.mass = s.load / MV_GRAVITY;
    storeys.push_back(s);
    // Keeps the storey's own level, not the edge of its band; the next pass halves the distance
    // itself.
    below = z;
  }
  return storeys;
}

void mv_protocol_ceiling_loads(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table) {
  mv_protocol_heading(view, true, "Ceiling loads and storey masses");
  auto ceiling_name = [&](int id) {
    for (int i = 0; i < doc.ceilings.GetSize(); ++i)
      if (const auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, i); c != nullptr && c->id == id)
        return text_of(c->name);
    return std::string("-");
  };
  mv_protocol_heading(view, false, "Ceiling loads");
  append_text(view,
              "Surface loads of the pushover analyses: \xCE\xB3_Gp (g + g2) + \xCF\x86_L \xCF\x88_2L q_L + \xCF\x86_S "
              "\xCF\x88_2S q_S; of the static analysis: \xCE\xB3_Gs (g + g2) + \xCE\xB3_QL q_L + \xCE\xB3_Qs "
              "\xCF\x88_0,S q_S.\n");
  // One table per load: the loads, the factors of the two combinations and the
  // surface loads they give.
  auto one_line = [](int id) {
    // Line breaks meant for narrow headings would split the label cell of a pair table, so they
    // become spaces.
    std::string s = mv_protocol_localized(id);
    for (char& c : s)
      if (c == '\n') c = ' ';
    return s;
  };
  for (int i = 0; i < doc.ceiling_loads.GetSize(); ++i) {
    const auto* l = mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, i);
    if (l == nullptr) continue;
    if (i > 0) append_text(view, "\n");
    // The last two rows take the combined loads from the ceiling load's own methods and not from
    // the formulas printed above, so those formulas must be kept in step with the methods.
    mv_protocol_pair_table(table, label(30016), text_of(l->name),
                           {{one_line(30618), ceiling_name(l->ceiling_id)},
                            {one_line(30774), fixed(l->dead_load)},
                            {one_line(30125), fixed(l->permanent_load)},
                            {one_line(30126), fixed(l->live_load)},
                            {one_line(30300), fixed(l->snow_load)},
                            {one_line(30438), fixed(l->gamma_gp)},
                            {one_line(30779), fixed(l->phi_l)},
                            {one_line(30780), fixed(l->psi_2l)},
                            {one_line(30781), fixed(l->phi_s)},
                            {one_line(30782), fixed(l->psi_2s)},
                            {one_line(30775), fixed(l->gamma_gs)},
                            {one_line(30776), fixed(l->gamma_ql)},
                            {one_line(30783), fixed(l->gamma_qs)},
                            {one_line(30784), fixed(l->psi_0s)},
                            {"Pushover load [kN/m2]", fixed(l->get_pushover_load())},
                            {"Static load [kN/m2]", fixed(l->get_static_load())}});
  }

  mv_protocol_heading(view, false, "Storey masses");
  append_text(view,
              "The vertical loads of the pushover analyses over g = 9.81 m/s2, each taken at the level of the "
              "lateral load between the half-heights of the storeys below and above.\n");
  std::vector<std::vector<std::string>> rows;
  double load = 0.0, mass = 0.0;
  // Uses the same function as the storey table of the frame, so the two cannot differ. Loads at or
  // below half the height of the first storey lie in no band and are missing from the sums as
  // well.
  const std::vector<Mv_StoreyMass> storeys = mv_protocol_storey_masses(doc);
  for (std::size_t i = 0; i < storeys.size(); ++i) {
    rows.push_back({std::to_string(i + 1), fixed(storeys[i].level), fixed(storeys[i].load), fixed(storeys[i].mass)});
    load += storeys[i].load;
    mass += storeys[i].mass;
  }
  // Written even without storeys, where it shows zeros.
  rows.push_back({"Sum", "", fixed(load), fixed(mass)});
  mv_protocol_grid_table(table, {"Storey", "Level [m]", "Vertical load [kN]", "Mass [t]"}, rows);
}

namespace {

// Point p (0-based) of a chart line, 0 when the line is shorter.
double point(const Mv_RealSeries& line, int p) { return p < line.GetSize() ? line[p] : 0.0; }

}  // namespace

// Writes nothing itself but returns the rows. k is the position of the period in period_t_norm,
// and the other values come from the chart lines of the results.
Pairs mv_protocol_n2_rows(const Mv_Analysis_Information& analysis, const Mv_Results_Analysis& r, int k) {
  const Mv_PushOver_Parameters& p = analysis.pushover_parameters;
  // The chart lines of the evaluation, in its order: the demand spectrum, the SDOF curve
  // (0, 0), (d_y*, F_y*/m*), ..., the period line (0, 0), (d_et*, S_e(T*)) and the
  // capacity curve (0, 0), (Gamma d_y*, Gamma F_y*), ...
  const Mv_RealSeries* lines = r.chart_series;
  // Each line takes two series, abscissas at the even index and ordinates at the odd one. Point 1
  // is the one after the origin; for the SDOF curve that is the yield point, with the force
  // already divided by the mass.
  const double d_y = point(lines[2], 1), a_y = point(lines[3], 1);
  const double d_et = point(lines[4], 1), s_e = point(lines[5], 1);
  // The capacity curve holds the force of the building, so the factor is taken out again: 150 kN
  // with a factor of 1.25 give F_y* = 120 kN. A factor of 0 gives 0.
  const double f_y = p.force_factor != 0.0 ? point(lines[7], 1) / p.force_factor : 0.0;
  const double period = k >= 0 && k < r.period_t_norm.GetSize() ? r.period_t_norm[k] : 0.0;
  // Displacements are stored in metres and shown in millimetres. q_u needs no mass, because a_y is
  // already F_y* / m*: S_e = 3 over a_y = 1.5 gives 2. When the SDOF curve is missing a_y is 0,
  // and a dash is printed instead of a division by zero.
  return {{"\xCE\x93 (transformation factor)", number(p.displacement_factor)},
          {"m* [t]", number(p.normalised_mass)},
          {"T* [s]", number(period)},
          {"F_y* [kN]", number(f_y)},
          {"d_y* [mm]", number(d_y * 1000.0)},
          {"S_e(T*) [m/s2]", number(s_e)},
          {"q_u = S_e(T*) m* / F_y*", a_y != 0.0 ? number(s_e / a_y) : std::string("-")},
          {"d_et* [mm]", number(d_et * 1000.0)}};
}
