#include "Protocol/MvProtocolBuilder.h"

#include "Protocol/MvProtocolWriting.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/stat.h>

#include "Analysis/MvAssessmentVerdict.h"
#include "App/LocalizedStrings.h"
#include "Analysis/MvEngineInputWriter.h"
#include "Project/AtomicFile.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "Project/MvResultColumns.h"
#include "Project/MvTextFormat.h"
#include "Project/MvTopology.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKObject.h"

void Mv_Print_Settings::set_brief() {
  for (int32_t& flag : flags) flag = 0;
  for (int f : {MV_PRINT_ANALYSIS_INFORMATION, MV_PRINT_SEISMIC_PARAMETERS, MV_PRINT_SUMMARY,
                MV_PRINT_STATIC_SECTION_CHECK, MV_PRINT_VERTICAL_LOAD_CHECK})
    flags[f] = 1;
}

void Mv_Print_Settings::set_complete() {
  for (int32_t& flag : flags) flag = 1;
}

std::string mv_protocol_words(std::string text) {
  // The program's labels as a report says them: Greek letters as such, words for the
  // short forms of the pages.
  static const std::pair<const char*, const char*> words[] = {
      {"CF damage <0..1>", "Damage (0 to 1)"}, {"CF damage", "Damage"}, {"Failed DOFS", "Limits reached"},
      {"Detailed VertLoad/React check", "Vertical loads and reactions"}, {"Pushover a. diagrams", "Pushover diagrams"},
      {"Gamma_", "\xCE\xB3_"}, {"Psi_", "\xCF\x88_"}, {"Phi_", "\xCF\x86_"}};
  for (const auto& [token, word] : words)
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + std::strlen(word)))
      text.replace(at, std::strlen(token), word);
  return text;
}

std::string mv_protocol_localized(int id) { return mv_protocol_words(load_localized_string(static_cast<unsigned>(id))); }

std::string mv_protocol_number(double x) {
  const CString s = format_number(x, 3, 1);
  return std::string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

std::string mv_protocol_fixed(double x) {
  const CString s = format_number(x, 3, 0);
  return std::string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

void mv_protocol_heading(Mv_Protocol_RichEditView& view, bool chapter, const std::string& title) {
  // A chapter or section after pages turned for a wide table starts upright again.
  if (view.turned_for_table != 0) begin_page_section(view, MV_RTF_PORTRAIT);
  if (chapter)
    begin_chapter(view);
  else
    begin_section(view);
  std::string number_text = std::to_string(view.chapter_number) + ".";
  if (!chapter) number_text += std::to_string(view.section_number) + ".";
  insert_heading(view, number_text + " " + title);
  append_text(view, "\n");
  append_text(view, "\n");
  set_body_format(view);
}

void mv_protocol_bold_line(Mv_Protocol_RichEditView& view, const std::string& text) {
  set_bold_format(view);
  append_text(view, text + "\n");
  set_body_format(view);
}

void mv_protocol_pair_table(Mv_Rtf_Table& table, const std::string& head_label, const std::string& head_value,
                            const std::vector<std::pair<std::string, std::string>>& rows) {
  table.begin_document();
  table.add_pair_row(mv_protocol_words(head_label), mv_protocol_words(head_value));
  for (const auto& [label, value] : rows) table.add_pair_row(mv_protocol_words(label), value);
  table.finish();
}

std::vector<Mv_PrintedAnalysis> mv_printed_analyses(CDorsellDoc& doc) {
  std::vector<Mv_PrintedAnalysis> printed;
  for (int i = 0; i < doc.analyses.GetSize(); ++i) {
    const auto* a = mv_list_at<Mv_Analysis_Information>(doc.analyses, i);
    const Mv_Results_Analysis* r = a != nullptr ? doc.find_results(a->kind) : nullptr;
    // An analysis that was never computed has nothing to print.
    if (a != nullptr && a->selected != 0 && r != nullptr && r->ld_force.GetSize() > 0) printed.push_back({a, r});
  }
  return printed;
}

namespace {

std::string text_of(const CString& s) { return std::string(s.GetString(), static_cast<std::size_t>(s.GetLength())); }

// The file's own name: a backslash is a character of it here, not a folder.
std::string project_name(const CDorsellDoc& doc) {
  const std::string path = text_of(doc.path_name);
  return path.empty() ? text_of(doc.title) : path.substr(path.rfind('/') + 1);
}

// A time as the protocol gives it (UTC): the day, with the time of day when asked.
std::string date_text(int64_t seconds, bool with_time) {
  char text[32] = "";
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (gmtime_r(&t, &tm) != nullptr) std::strftime(text, sizeof text, with_time ? "%Y-%m-%d %H:%M UTC" : "%Y-%m-%d", &tm);
  return text;
}

std::string localized(int id) { return mv_protocol_localized(id); }
std::string number(double x) { return mv_protocol_number(x); }
std::string whole(int n) { return std::to_string(n); }

void open_heading(Mv_Protocol_RichEditView& view, bool chapter, const std::string& title) {
  mv_protocol_heading(view, chapter, title);
}

void put_picture(Mv_Protocol_RichEditView& view, const Mv_RtfPicture& picture) {
  append_text(view, "\n");
  set_paragraph_alignment(view, MV_RTF_CENTER);
  insert_bitmap(view, picture);
  append_text(view, "\n");
  set_paragraph_alignment(view, MV_RTF_LEFT);
}

// A picture shown as wide as given [twips], its sides in proportion.
Mv_RtfPicture shown_at(Mv_RtfPicture picture, int width) {
  picture.shown_width = width;
  picture.shown_height = picture.width > 0 ? width * picture.height / picture.width : 0;
  return picture;
}
// The width of the capacity curve beside its verification, which keeps both on one page.
constexpr int kChartWidth = 5100;

void pair_table(Mv_Rtf_Table& table, const std::string& head_label, const std::string& head_value,
                const std::vector<std::pair<std::string, std::string>>& rows) {
  mv_protocol_pair_table(table, head_label, head_value, rows);
}

void grid_table(Mv_Rtf_Table& table, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows) {
  mv_protocol_grid_table(table, header, rows);
}

const char* material_kind(const Mv_ObjectList& list, const CDorsellDoc& doc) {
  if (&list == &doc.bricks) return "Brick";
  if (&list == &doc.mortars) return "Mortar";
  if (&list == &doc.concretes) return "Concrete";
  if (&list == &doc.reinforcements) return "Reinforcement";
  if (&list == &doc.plain_masonry) return "Masonry";
  if (&list == &doc.reinforced_masonry) return "Reinforced masonry";
  if (&list == &doc.reinforced_concrete) return "Reinforced concrete";
  if (&list == &doc.lintels) return "Lintel";
  return "RC ring";
}

// A material's name as the pages show it: a mortar's with the text of its kind.
std::string material_name(const Mv_Material_Object& m) {
  if (const auto* mortar = dynamic_cast<const Mv_Material_Mortar*>(&m)) return text_of(mortar->get_display_name());
  return text_of(m.name);
}

void write_information(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table,
                       Mv_Protocol_Pictures* pictures) {
  open_heading(view, true, "Analysis information");
  // The project's information stands on the title page; here what the title page lacks.
  int computed = 0;
  for (int i = 0; i < doc.analyses.GetSize(); ++i)
    if (const auto* a = mv_list_at<Mv_Analysis_Information>(doc.analyses, i))
      computed += doc.find_results(a->kind) != nullptr && doc.find_results(a->kind)->ld_force.GetSize() > 0 ? 1 : 0;
  pair_table(table, "Item", "Value",
             {{"Analyses of the project", whole(doc.analyses.GetSize())},
              {"Analyses computed", whole(computed)},
              {"Analyses printed", whole(static_cast<int>(mv_printed_analyses(doc).size()))}});
  Mv_RtfPicture picture;
  if (pictures != nullptr && pictures->building_picture(picture)) put_picture(view, picture);
}

void write_parameters(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table) {
  open_heading(view, true, "Analysis parameters");
  const Mv_Analyses_Settings& s = doc.analyses_settings;
  pair_table(table, "Solver value", "",
             {{"Max. number of steps", whole(s.maximum_steps)},
              {"Max. number of iterations", whole(s.maximum_iterations)},
              {"Required number of iterations", whole(s.required_iterations)},
              {"Frequency of saved steps", whole(s.saved_step_frequency)},
              {"Energy tolerance", number(s.energy_tolerance)},
              {"Equilibrium tolerance", number(s.equilibrium_tolerance)},
              {"Displacement tolerance", number(s.displacement_tolerance)},
              {"Max. force tolerance", number(s.force_tolerance)},
              {"Steps of the vertical load", whole(doc.vertical_load_steps)}});
  append_text(view, "\n");
  pair_table(table, "Assessment parameter", "Value", mv_protocol_assessment_parameters(doc));
}

// A concrete section (lintel, ring beam, reinforced concrete) weighs what its concrete
// weighs; "-" when it names no concrete of the project. Read here without the warning
// its own weight shows.
std::string material_weight(const CDorsellDoc& doc, const Mv_Material_Object& m) {
  int concrete = -1;
  if (const auto* l = dynamic_cast<const Mv_Material_Lintel*>(&m)) concrete = l->concrete_id;
  else if (const auto* r = dynamic_cast<const Mv_Material_RCRing*>(&m)) concrete = r->concrete_id;
  else if (const auto* c = dynamic_cast<const Mv_Material_ReinforcedConcrete*>(&m)) concrete = c->concrete_id;
  else return number(m.weight);
  const Mv_Material_Concrete* found = concrete >= 0 ? doc.find_concrete(concrete) : nullptr;
  return found != nullptr ? number(found->weight) : std::string("-");
}

void write_materials(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table) {
  open_heading(view, true, "Materials");
  std::vector<std::vector<std::string>> rows;
  for (const Mv_ObjectList* list : {&doc.plain_masonry, &doc.reinforced_masonry, &doc.reinforced_concrete,
                                    &doc.concretes, &doc.reinforcements, &doc.lintels, &doc.rc_rings, &doc.bricks,
                                    &doc.mortars})
    for (int i = 0; i < list->GetSize(); ++i)
      if (const auto* m = mv_list_at<Mv_Material_Object>(*list, i))
        rows.push_back({whole(m->id), material_name(*m), material_kind(*list, doc), material_weight(doc, *m)});
  grid_table(table, {"ID", "Name", "Kind", "Weight [kg/m3]"}, rows);
  mv_protocol_masonry_values(doc, view, table);
}

void write_topology(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table,
                    Mv_Protocol_Pictures* pictures) {
  open_heading(view, true, "Topology");
  auto name_of = [&](int id) {
    const Mv_Material_Object* m = doc.find_material(id);
    return m != nullptr ? material_name(*m) : std::string("-");
  };
  open_heading(view, false, "Walls");
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i))
      rows.push_back({whole(w->id), number(w->xg), number(w->yg), number(w->z0), number(w->length),
                      number(w->height), number(w->thickness), number(w->rotation), name_of(w->material_id)});
  grid_table(table, {"ID", "x [m]", "y [m]", "z [m]", "Length [m]", "Height [m]", "Thickness [m]", "Rotation [deg]",
                     "Material"},
             rows);
  open_heading(view, false, "Windows");
  rows.clear();
  for (int i = 0; i < doc.windows.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Window>(doc.windows, i))
      rows.push_back({whole(w->id), number(w->xg), number(w->yg), number(w->z0), number(w->length),
                      number(w->height), number(w->parapet_height), number(w->opening_height),
                      name_of(w->lintel_material_id)});
  grid_table(table, {"ID", "x [m]", "y [m]", "z [m]", "Length [m]", "Height [m]", "Parapet [m]", "Opening [m]",
                     "Lintel"},
             rows);
  open_heading(view, false, "Ceilings");
  rows.clear();
  for (int i = 0; i < doc.ceilings.GetSize(); ++i)
    if (const auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, i))
      rows.push_back({whole(c->id), text_of(c->name), number(c->level), number(c->height), number(c->area)});
  grid_table(table, {"ID", "Name", "Level [m]", "Thickness [m]", "Area [m2]"}, rows);

  mv_protocol_equivalent_frame(doc, view, table, pictures);
}

void write_seismic(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table) {
  open_heading(view, true, "Seismic parameters");
  const Mv_AnalysisParameters& a = doc.analysis_parameters;
  const Mv_SeismicParameters& s = doc.seismic_parameters;
  pair_table(table, "Parameter", "Value",
             {{"Standard", text_of(a.standard_name)},
              {"Importance class", text_of(a.importance_class)},
              {"Importance factor", number(a.importance_factor)},
              {"P_d", number(a.p_d)},
              {"P_f", number(a.p_f)},
              {"Soil class", text_of(s.soil_class)},
              {"Reference ground acceleration a_gR [m/s2]", number(s.agr)},
              {"Design ground acceleration a_g [m/s2]", number(s.ag)},
              {"Damage ground acceleration a_dg [m/s2]", number(s.adg)},
              {"Damping [%]", number(s.damping)},
              {"S", number(s.S)},
              {"T_B [s]", number(s.TB)},
              {"T_C [s]", number(s.TC)},
              {"T_D [s]", number(s.TD)}});
}

// The verification page's value at k in millimetres: 0 beyond the series.
double millimetres(const Mv_RealSeries& series, int k, double factor = 1.0) {
  return k >= 0 && k < series.GetSize() ? series[k] * 1000.0 * factor : 0.0;
}

// A label of the verification page without its colon.
std::string page_label(int id) {
  std::string s = localized(id);
  while (!s.empty() && (s.back() == ':' || s.back() == ' ')) s.pop_back();
  return s;
}

// What the static analysis checks, in the summary's words.
const char* const kStaticVerdictNote =
    "The static analysis checks the piers under the design vertical loads (the static combination of the "
    "ceiling loads and the design strengths f_k / \xCE\xB3_M): it is verified when no pier's section reaches a "
    "limit, not verified otherwise. Spandrels and lintels are not part of the check: the floors' loads reach "
    "the piers at their nodes, and a spandrel or lintel between two piers carries next to no normal force. "
    "Without compression a masonry section has no compressed part and so no shear capacity, so the smallest "
    "shear marks it at a limit: such marks are counted above and listed in the section check, but they are no "
    "load the member fails to carry.";

// A label with the symbol the margins use, before its unit.
std::string named(std::string label, const std::string& symbol) {
  const std::size_t unit = label.find(" [");
  return label.insert(unit != std::string::npos ? unit : label.size(), " " + symbol);
}

double margin(double capacity, double target) { return capacity != 0.0 ? (capacity - target) / capacity * 100.0 : 0.0; }

void write_analysis(CDorsellDoc& doc, const Mv_Analysis_Information& analysis, const Mv_Results_Analysis& r,
                    Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table, Mv_Protocol_Pictures* pictures) {
  open_heading(view, false, localized(doc.get_analysis_name_id(analysis.kind)));
  double max_force = 0.0;
  for (int i = 0; i < r.ld_force.GetSize(); ++i) max_force = std::max(max_force, std::fabs(r.ld_force[i]));
  const int steps = r.ld_force.GetSize();
  const double end_displacement = r.ld_displacement.GetSize() > 0 ? r.ld_displacement[r.ld_displacement.GetSize() - 1] : 0.0;
  std::vector<std::pair<std::string, std::string>> rows;
  if (analysis.is_static != 0) {
    rows.push_back({"Saved steps", whole(steps)});
    for (const auto& row : mv_protocol_static_rows(doc, r, max_force, end_displacement)) rows.push_back(row);
  } else {
    // Forces and displacements of a pushover as magnitudes in the direction of the push,
    // as the capacity curve and the targets are.
    rows.push_back({"Max. base force [kN]", number(max_force)});
    rows.push_back({"Control displacement at the end [mm]", number(std::fabs(end_displacement) * 1000.0)});
    // The verification page's values: at the last capacity step, in millimetres.
    const int k = r.last_capacity_index;
    const double p_d = doc.analysis_parameters.p_d;
    std::string uls_target = page_label(30296);
    char factor[48];
    std::snprintf(factor, sizeof factor, "x %.2f [mm]", p_d);
    if (const std::size_t at = uls_target.find("[mm]"); at != std::string::npos) uls_target.replace(at, 4, factor);
    const double dls_target = millimetres(r.d_td, k), dls_capacity = millimetres(r.dls_capacity, k);
    const double uls_target_value = millimetres(r.d_t, k, p_d), uls_capacity = millimetres(r.uls_capacity, k);
    const Mv_AnalysisVerdict verdict = mv_analysis_verdict(doc, r);
    // A capacity where the run stopped before it was reached is a lower bound: the ULS's
    // when the curve still held the force, the DLS's when the storey drift had not yet
    // passed its limit at the curve's last point and the curve ended without the
    // building's failing (stopped, or left undecided).
    const bool uls_lower = verdict.capacity_is_lower_bound;
    const bool ended_holding = verdict.end == Mv_CurveEnd::stop_rule || verdict.end == Mv_CurveEnd::no_equilibrium ||
                               verdict.end == Mv_CurveEnd::step_limit;
    const bool dls_lower =
        ended_holding && dls_capacity > 0.0 && dls_capacity >= std::fabs(end_displacement) * 1000.0 - 1e-6;
    auto bound = [](bool lower, const std::string& value) { return lower ? "at least " + value : value; };
    rows.push_back({page_label(30294), number(dls_target)});
    rows.push_back({named(page_label(30295), "C_DLS"), bound(dls_lower, number(dls_capacity))});
    rows.push_back({uls_target, number(uls_target_value)});
    rows.push_back({named(page_label(30297), "C_ULS"), bound(uls_lower, number(uls_capacity))});
    rows.push_back({"(C_DLS - d_t,DLS) / C_DLS [%]",
                    bound(dls_lower, number(margin(dls_capacity, dls_target)))});
    rows.push_back({"(C_ULS - P_d d_t) / C_ULS [%]",
                    bound(uls_lower, number(margin(uls_capacity, uls_target_value)))});
    rows.push_back({localized(30646), mv_limit_state_text(verdict.uls)});
    rows.push_back({localized(30643), mv_limit_state_text(verdict.dls)});
    rows.push_back({localized(30651), mv_verdict_word(verdict.verified())});
    rows.push_back({"alpha_u = MAX_AG / a_g", mv_alpha_text(verdict)});
    rows.push_back({"Overstrength factor F_max / F_1", number(r.overstrength_factor)});
    for (const auto& row : mv_protocol_n2_rows(analysis, r, k)) rows.push_back(row);
    rows.push_back({"End of the capacity curve", mv_curve_end_text(verdict)});
  }
  pair_table(table, "Verification", localized(doc.get_analysis_name_id(analysis.kind)), rows);
  if (analysis.is_static != 0) append_text(view, std::string("\n") + kStaticVerdictNote + "\n");
  // The capacity curve with its targets beside the verification; the criteria and the
  // spectrum of the analysis are in the annex.
  if (pictures != nullptr && analysis.is_static == 0) {
    std::vector<Mv_RtfPicture> charts = pictures->analysis_charts(doc, r);
    if (!charts.empty()) put_picture(view, shown_at(charts.front(), kChartWidth));
  }
}

void write_results(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Print_Settings& settings,
                   Mv_Protocol_Pictures* pictures) {
  open_heading(view, true, "Results");
  append_text(view,
              "The verification gives forces and displacements of a pushover as magnitudes in the direction of "
              "the push (a push in -X or -Y as in +X or +Y), in the units of the verification page. The tables of "
              "reactions give the forces of the supports on the building in the global axes: the supports resist "
              "the lateral load, so a push in +X gives negative X reactions, and carry the vertical load upwards "
              "(positive Z).\n\n");
  mv_protocol_verdict_summary(doc, view, settings.tables[0]);
  for (const auto& [a, r] : mv_printed_analyses(doc)) write_analysis(doc, *a, *r, view, settings.tables[1], pictures);
}

}  // namespace

void print_protocol(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Print_Settings& settings,
                    Mv_Protocol_Pictures* pictures) {
  view.chapter_number = 0;
  view.section_number = 0;
  view.clear();
  Mv_Rtf_TableStyle style;
  style.table_alignment = 2;
  style.header_size = 10;
  style.body_size = 10;
  style.header_back_color = 0x969696;
  style.header_text_color = 0;
  style.body_back_color = 0xFFFFFF;
  style.body_text_color = 0;
  style.header_alignment = 2;
  style.body_alignment = 2;
  // One font for the whole protocol: the tables' cells take the protocol font too.
  style.header_font = style.body_font = protocol_font_name();
  for (Mv_Rtf_Table& table : settings.tables) {
    table.set_style(style);
    table.view = &view;
  }
  const int* flags = settings.flags;
  if (flags[MV_PRINT_ANALYSIS_INFORMATION] != 0) {
    write_information(doc, view, settings.tables[0], pictures);
    mv_protocol_code_basis(doc, view, settings.tables[0]);
  }
  if (flags[MV_PRINT_ANALYSIS_PARAMETERS] != 0) write_parameters(doc, view, settings.tables[0]);
  if (flags[MV_PRINT_MATERIALS] != 0) write_materials(doc, view, settings.tables[0]);
  if (flags[MV_PRINT_TOPOLOGY] != 0) write_topology(doc, view, settings.tables[0], pictures);
  if (flags[MV_PRINT_CEILING_LOAD] != 0) mv_protocol_ceiling_loads(doc, view, settings.tables[0]);
  // The code basis gives the seismic values with where they come from: the chapter of
  // the seismic parameters would repeat them.
  if (flags[MV_PRINT_SEISMIC_PARAMETERS] != 0 && flags[MV_PRINT_ANALYSIS_INFORMATION] == 0)
    write_seismic(doc, view, settings.tables[0]);
  // The summary of the analyses with the building's verdict has its chapter here, ahead
  // of the results of the analyses it sums up.
  if (flags[MV_PRINT_SUMMARY] != 0) write_results(doc, view, settings, pictures);
  write_result_chapters(doc, view, settings, pictures);
  settings.protocol = &view;
  settings.finished = 1;
}

std::vector<std::pair<std::string, std::string>> mv_protocol_information_rows(const CDorsellDoc& doc, int64_t now) {
  const Mv_AnalysisGeneralInfo& info = doc.general_info;
  auto given = [](const CString& s) { return s.IsEmpty() ? std::string("not given") : text_of(s); };
  // The file's modification time names the project file the protocol belongs to; a copy
  // of the file gets a time of its own.
  std::string modified = "not saved";
  struct stat file {};
  if (!doc.path_name.IsEmpty() && ::stat(doc.path_name.GetString(), &file) == 0)
    modified = date_text(static_cast<int64_t>(file.st_mtime), true);
  return {{"Project", project_name(doc)},
          {"Description", given(info.description)},
          {"Customer", given(info.customer)},
          {"Designer", given(info.designer)},
          {"Company", given(info.company)},
          {"Project date", info.date != 0 ? date_text(info.date, false) : std::string("not given")},
          {"Program", mv_protocol_program_version()},
          {"Engine", mv_protocol_engine_version()},
          {"Report date", date_text(now, true)},
          {"Project file modified", modified}};
}

std::string mv_protocol_program_version() {
  // The version the program shows in its About box and writes into the engine inputs.
  std::string version = MV_INPUT_PROGRAM_VERSION;
  while (!version.empty() && version.back() == ' ') version.pop_back();
  return version;
}

std::string mv_protocol_engine_version() {
  // The engine's banner, as it prints it at the head of its output.
  std::string banner;
  for (int number : {61446, 61447}) {
    CString text;
    ZKObject::load_ResourceString(number, text, "ZKUtils_MFC");
    if (!text.IsEmpty()) banner += (banner.empty() ? "" : " ") + text_of(text);
  }
  return banner;
}

std::vector<std::string> mv_protocol_missing_information(const CDorsellDoc& doc) {
  std::vector<std::string> missing;
  const Mv_AnalysisGeneralInfo& info = doc.general_info;
  for (const auto& [name, text] : {std::pair{"customer", &info.customer}, std::pair{"designer", &info.designer},
                                   std::pair{"company", &info.company}})
    if (text->IsEmpty()) missing.emplace_back(name);
  return missing;
}

std::vector<std::pair<std::string, std::string>> mv_protocol_static_rows(CDorsellDoc& doc, const Mv_Results_Analysis& r,
                                                                         double reaction_sum, double end_displacement) {
  // The largest single support reaction over the steps.
  double largest = 0.0;
  for (int i = 0; i < r.reaction_results.GetSize(); ++i)
    if (const auto* n = mv_list_at<Mv_Results_Node>(r.reaction_results, i))
      for (int s = 0; s < n->series[2].GetSize(); ++s) largest = std::max(largest, std::fabs(n->series[2][s]));
  // The members whose sections reached a limit at the step the section check prints (the
  // last): a pier spans between levels, a spandrel lies on one (short beams are neither).
  int piers = 0, spandrels = 0;
  const int step = mv_uls_target_step(r);
  for (int j = 0; j < r.element_results.GetSize(); ++j) {
    const auto* e = mv_list_at<Mv_Results_Element>(r.element_results, j);
    if (e == nullptr) continue;
    const Mv_RealSeries& word = e->series[Mv_Results_Element::FAILURE_WORD];
    if (step < 0 || step >= word.GetSize() || zkreal_to_zkint(word[step]) <= 0) continue;
    int ni = 0, nj = 0, short_beam = 0;
    double zi = 0.0, zj = 0.0;
    if (!doc.get_mesh_element_nodes(e->element_id, ni, nj, short_beam) || short_beam != 0 ||
        !doc.get_mesh_node_level(ni, zi) || !doc.get_mesh_node_level(nj, zj))
      continue;
    ++(std::fabs(zi - zj) < 0.01 - 1e-9 ? spandrels : piers);
  }
  // The static analysis follows the sum of the vertical reactions and the mean vertical
  // displacement of the nodes its curve records (upwards positive).
  return {{"Sum of the vertical reactions, largest over the steps [kN]", mv_protocol_number(reaction_sum)},
          {"Largest single vertical reaction [kN]", mv_protocol_number(largest)},
          {"Vertical displacement at the end [mm]", mv_protocol_number(end_displacement * 1000.0)},
          {"Piers with a limit reached", std::to_string(piers)},
          {"Spandrels and lintels marked at a limit (not checked)", std::to_string(spandrels)},
          {mv_protocol_localized(30651), mv_verdict_word(piers == 0)}};
}

Mv_RtfCompletion protocol_completion(const CDorsellDoc* doc, int64_t now) {
  Mv_RtfCompletion c;
  c.information.title = "Assessment protocol";
  c.information.created = now;
  c.contents_title = "Contents";
  if (doc == nullptr) return c;
  const Mv_AnalysisGeneralInfo& info = doc->general_info;
  const std::string name = project_name(*doc);
  c.information.subject = name;
  c.information.author = text_of(info.designer);
  c.information.company = text_of(info.company);
  std::string comment = text_of(info.description);
  if (!info.customer.IsEmpty()) comment += (comment.empty() ? "" : "; ") + std::string("Customer: ") + text_of(info.customer);
  c.information.comment = comment;
  c.footer_text = name;
  c.title_rows = mv_protocol_information_rows(*doc, now);
  // A report without the customer, the designer or the company is a draft, on its title
  // page and on every page's footer.
  const std::vector<std::string> missing = mv_protocol_missing_information(*doc);
  if (!missing.empty()) {
    std::string names;
    for (std::size_t i = 0; i < missing.size(); ++i)
      names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
    c.draft_mark = "DRAFT: the " + names + (missing.size() > 1 ? " are" : " is") + " not given";
    c.footer_text = "DRAFT - " + name;
  }
  return c;
}

bool save_protocol_as_rtf(const Mv_Protocol_RichEditView& view, const std::string& path) {
  // The document with its information, the footer with the page numbers and the
  // contents; a run stopped while it writes leaves the earlier protocol whole.
  const Mv_RtfCompletion completion =
      protocol_completion(CDorsellDoc::get_document(), static_cast<int64_t>(std::time(nullptr)));
  return mv_write_file_atomically(path, view.content.to_rtf(protocol_charset(), &completion));
}

std::string protocol_path_of(const std::string& project_path) {
  const std::size_t slash = project_path.rfind('/');
  const std::size_t dot = project_path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return project_path.substr(0, dot) + ".rtf";
  return project_path + ".rtf";
}
