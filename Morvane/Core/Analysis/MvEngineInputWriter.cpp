/*
 * Turns a building model into the text input of a finite element engine, for a static analysis or
 * a pushover. write_analysis_input derives the pushover factors from the storey loads, has
 * materials and pushover data checked, and then either refuses with a reason and an empty input or
 * lets Writer append the text. Writer emits its blocks in a fixed order, because later blocks
 * refer to ids and names of earlier ones: materials, geometries, element groups, load cases,
 * monitors, load steps. Node lookup, link elements, the material offset and the quoting of texts
 * support that writing.
 */
#include "Analysis/MvEngineInputWriter.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

#include "App/CZeltoWinDoc.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"
#include "ZKUtils/utility.h"

namespace {

// These two names are compared as whole strings with the project's building standard. A standard
// spelt differently falls into the Eurocode branch, both in load_steps and in
// compute_pushover_parameters.
constexpr const char* ROMANIA_2006 = "Romania CR6+P100 2006";
constexpr const char* ROMANIA_2013 = "Romania CR6+P100 2013";
// A hair below 0.01: the level window of a ceiling's mid-plane.
constexpr double LEVEL_WINDOW = 0.00999988079071045;
// Share of the residual tolerances that the lateral steps of a pushover keep (see
// load_steps).
constexpr double kLateralResidualShare = 0.5;

// The attribute lets the compiler check each call's arguments against its pattern, which the
// variadic signature alone would not do.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  // Formatted once into a buffer of the line's size: a measuring pass first would format
  // every number of the input twice.
  char line[512];
  // The first pass consumes a copy of the argument list, so that args is still unread if a second
  // pass is needed.
  va_list args;
  va_start(args, pattern);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(line, sizeof line, pattern, copy);
  va_end(copy);
  std::string text;
  // vsnprintf returns the full length without the terminator, so a line of up to 511 characters
  // comes straight from the buffer. One of 512 or more is formatted again into a string of its
  // exact size, and a negative result (a formatting error) gives an empty text.
  if (n > 0 && static_cast<std::size_t>(n) < sizeof line) {
    text.assign(line, static_cast<std::size_t>(n));
  } else if (n > 0) {
    text.assign(static_cast<std::size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, pattern, args);
  }
  va_end(args);
  return text;
}

const char* text_of(const CString& s) { return static_cast<const char*>(s); }

constexpr double kSteelDensity = 7850.0;

// A project text between the quotes of the input.
std::string quoted(const CString& s) { return mv_engine_quoted_text(text_of(s)); }

bool is_master(const Mv_EngineInputSource& source, int id) {
  for (int m : source.master_nodes)
    if (m == id) return true;
  return false;
}

// The horizontal degree of freedom and the sense of a pushover direction.
int horizontal_dof(int direction) { return direction == 1 || direction == -1 ? 1 : 2; }
double sense(int direction) { return direction == 1 || direction == 2 ? 1.0 : -1.0; }

// Plan extent of the ceilings whose mid-plane lies at level z; false when none does.
bool storey_extent(const Mv_EngineInputSource& source, double z, double& xmin, double& xmax, double& ymin,
                   double& ymax) {
  // The limits start inverted so that the first corner replaces all four. When no ceiling matches
  // they keep these values, so the extent may be used only if the function returns true.
  xmin = ymin = 1e20;
  xmax = ymax = -1e20;
  bool found = false;
  for (const Mv_InputCeiling& c : source.ceilings) {
    // The mid-plane is the level plus half the thickness: a ceiling at level 2.8 with a thickness
    // of 0.2 matches z = 2.9. The condition below is written negated so that a NaN distance is
    // skipped as well.
    const double d = c.level + 0.5 * c.thickness - z;
    if (!(-LEVEL_WINDOW < d && d < LEVEL_WINDOW)) continue;
    for (std::size_t i = 0; i < c.outline_x.size() && i < c.outline_y.size(); ++i) {
      found = true;
      xmin = std::min(xmin, c.outline_x[i]);
      xmax = std::max(xmax, c.outline_x[i]);
      ymin = std::min(ymin, c.outline_y[i]);
      ymax = std::max(ymax, c.outline_y[i]);
    }
  }
  return found;
}

// Writes one input from start to end. It keeps references to the source, the analysis and the
// target document, so it must not outlive them, and it fixes everything that depends on the
// analysis (direction, sense, material offset, standard) once in the constructor.
class Writer {
 public:
  // The source's document is dereferenced in the initialiser list, so it must not be null;
  // write_analysis_input returns before this point when there is no project.
  Writer(const Mv_EngineInputSource& source, const Mv_Analysis_Information& analysis, CZeltoWinDoc& input)
      : src(source), an(analysis), out(input), doc(*source.document) {
    pushover = an.is_static == 0;
    d = an.direction;
    D = horizontal_dof(d);
    s = sense(d);
    // Horizontal masonry is written under its own id plus L. With a next material id of 37, L is
    // 100 and material 5 gets the horizontal copy 105, which cannot meet an id below 37.
    L = mv_horizontal_material_offset(doc.next_material_id);
    standard = text_of(doc.building_standard.name);
    // Either option needs the elastic link material, the two link geometries and element types 2
    // and 3, so link_material, link_geometries and element_types test this one flag.
    links_as_elements = src.rigid_short_beams != 0 || src.change_rigid_link_to_element != 0;
  }

  // The order of the calls is part of the input's format. Groups name materials and geometries
  // written before them, rigid bodies name the selections, the pushover block names the two
  // load-displacement monitors, and the load steps name the load cases by number.
  void write() {
    // put only appends, so text left from an earlier analysis would otherwise stand before the new
    // input.
    out.DeleteContents();
    header();
    nodes();
    // The steels first: the masonries, reinforced concretes, lintels and rings name their
    // stirrup steel, which the engine must know when it reads them.
    reinforcement();
    masonry();
    concrete_based();
    link_material();
    geometries();
    link_geometries();
    element_types();
    member_groups();
    link_groups();
    infill_dofs();
    supports();
    rigid_link_selections();
    rigid_bodies();
    vertical_loads();
    horizontal_loads();
    solution_settings();
    node_order();
    load_displacement_monitors();
    result_monitors();
    if (pushover) pushover_block();
    load_steps();
    output_requests();
  }

 private:
  void put(const std::string& piece) { out.append_text(piece); }

  // The ratio is characteristic over mean strength, so dividing gives the mean: 3.5 with a ratio
  // of 0.7 becomes 5.0 in a pushover and stays 3.5 in a static analysis. The ratio must not be
  // zero.
  double mean(double value, double ratio) const { return pushover ? value / ratio : value; }

  void header() {
    // A time given by the source takes precedence over the clock, which makes the header the same
    // from run to run.
    std::string date = src.generated_at;
    if (date.empty()) {
      char buffer[64];
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      std::strftime(buffer, sizeof buffer, "%m/%d/%Y, %H:%M:%S", &local);
      date = buffer;
    }
    put(format("\n// Generated %s \n// by %s\n", date.c_str(), MV_INPUT_PROGRAM_VERSION));
    const Mv_AnalysisGeneralInfo& info = doc.general_info;
    put(format("\n\nTASK name \"%s\"", quoted(info.description).c_str()));
    // The three fields are joined before quoting, so the limits on word length and repeated blanks
    // apply across their borders too.
    const CString title = info.customer + ", " + info.designer + ", " + info.company;
    put(format("\nTITLE \"%s\"", quoted(title).c_str()));
    put("\nDIMENSION 3 ;\n");
    put("\nUNITS\n   force \"kN\"   temperature \"C\"   length \"m\"   time \"sec\"  mass \"ton\" ; \n");
    // Opens the block that nodes() fills and closes with its semicolon; nothing may be written
    // between the two.
    put("\nJOINT COORDINATES");
  }

  // Writes the coordinates, moving only the master nodes: by a fixed offset in a static analysis
  // with links as elements, by the load eccentricity in a pushover. The source's own coordinates
  // stay as they are, so find_node and mv_link_elements see the unmoved nodes.
  void nodes() {
    for (const Mv_InputNode& n : src.nodes) {
      const bool master = is_master(src, n.id);
      if (master && !pushover && src.change_rigid_link_to_element != 0) {
        // x is printed with four decimals here because the shift of 0.0005 would be rounded away
        // or doubled with the three decimals used elsewhere.
        put(format("\n%i NCOORDS 6   %.4f %.3f %.3f 0. 0. 0. ", n.id, n.x + 0.0005, n.y, n.z));
      } else if (master && pushover) {
        double xmin, xmax, ymin, ymax;
        // The result is not tested because check_pushover_input has already refused master nodes
        // that lie at no ceiling level. Whoever calls write_engine_input directly has to make sure
        // of that beforehand.
        storey_extent(src, n.z, xmin, xmax, ymin, ymax);
        const double extent = (d == 1 || d == -1) ? ymax - ymin : xmax - xmin;
        // The eccentricity is a percentage of the plan extent across the load: for a load along x
        // and a storey 12 m deep in y, 5 % gives 12 / 100 * 5 = 0.6 m. The node then moves in y by
        // +0.6 when the analysis has eccentricity 4 and by -0.6 otherwise.
        double e = extent / 100.0 * src.parameters.load_eccentricity;
        if (an.eccentricity != 4) e = -e;
        if (d == 1 || d == -1)
          put(format("\n%i NCOORDS 6   %.3f %.6f %.3f 0. 0. 0. ", n.id, n.x, n.y + e, n.z));
        else
          put(format("\n%i NCOORDS 6   %.6f %.3f %.3f 0. 0. 0. ", n.id, n.x + e, n.y, n.z));
      } else {
        put(format("\n%i NCOORDS 6   %.3f %.3f %.3f 0. 0. 0. ", n.id, n.x, n.y, n.z));
      }
    }
    put("\n ; \n");
  }

  void drift_and_strain_lines(std::string& t, double flex, double shear, double eps_mu, double eps_m, double eta) {
    t += format("   FLEX_DRIFT_COEFF %g\n", flex);
    t += format("   SHEAR_DRIFT_COEFF %g \n", shear);
    t += format("   EPS_MU %g \n", eps_mu);
    t += format("   EPS_M %g \n", eps_m);
    t += format("   ETA %g \n", eta);
  }

  // Plain and reinforced masonry share these lines; the strengths are mean values in a
  // pushover.
  template <class M>
  void masonry_strength_lines(std::string& t, M& m, bool horizontal) {
    // The one ratio fk_fmean scales the compressive, shear and flexural strengths alike wherever
    // mean() is applied below.
    const double r = m.fk_fmean;
    // The input is in kN and m, hence the factor 1000 on moduli and strengths: a modulus held as
    // 3500 is written as 3.5e+06. %g keeps six significant digits.
    t += format("   E %g \n", m.E * 1000.0);
    // Poisson's ratio follows from the isotropic relation G = E / (2 (1 + mu)): with G = 0.4 E it
    // is 1 / 0.8 - 1 = 0.25. G must not be zero.
    t += format("   MU %g \n", m.E / (2.0 * m.G) - 1.0);
    t += format("   RHO %g \n", m.get_weight());
    // Compressive strengths go out negative. With fk = 3.5 and a ratio of 0.7 the line holds -3500
    // in a static analysis and -5000 in a pushover; the horizontal copy starts from fkh instead.
    t += format("   F_K %g \n", mean(-(horizontal ? m.fkh : m.fk) * 1000.0, r));
    // A pushover works with mean strengths, so the partial safety factor is 1 there; the
    // characteristic values of a static analysis go with the material's own factor.
    t += format("   GAMMA_M %g \n", pushover ? 1.0 : m.gamma_M);
    t += format("   F_VK0 %g \n", mean(m.fvk0 * 1000.0, r));
    t += format("   COEFF_F_VK %g \n", mean(m.phi_fvk, r));
    t += format("   R_RATIO %g  \n", m.ratio_r);
    t += format("   F_XK %g \n", mean(m.fxk1 * 1000.0, r));
    t += format("   F_VLT_CONST %g \n", mean(m.fvlt * 1000.0, r));
    t += format("   F_VLT_COEFF %g \n", m.phi_fvlt);
  }

  // Writes one masonry once per direction. The horizontal copy has the shifted id, the suffix _H
  // and the strengths fkh and fbh; member_groups picks it for the sections of kind 1.
  void plain_masonry(Mv_Material_Masonry_Plain& m, bool horizontal) {
    const Mv_EngineInputParameters& p = src.parameters;
    std::string t = "\n";
    t += "// PLAIN MASONRY \n";
    t += format("MATERIAL ID %i NAME \"%s\" TYPE \"ZKBeamMasonryMaterial\" \n", horizontal ? m.id + L : m.id,
                quoted(m.name + (horizontal ? "_H" : "_V")).c_str());
    masonry_strength_lines(t, m, horizontal);
    drift_and_strain_lines(t, p.bend_drift_plain, p.shear_drift_plain, m.eps_mu, m.eps_m, m.eta);
    // Only the 2013 Romanian code gets this line, with the characteristic value even in a
    // pushover.
    if (standard == ROMANIA_2013) t += format("   F_B %g \n", -(horizontal ? m.fbh : m.fb) * 1000.0);
    put(t);
    put("\n ; \n");
  }

  // Works like plain_masonry, with the drift limits for reinforced masonry and, under the 2013
  // Romanian code, the data of confined masonry.
  void reinforced_masonry(Mv_Material_Masonry_Reinf& m, bool horizontal) {
    const Mv_EngineInputParameters& p = src.parameters;
    std::string t = "\n";
    t += "// REINF MASONRY \n";
    t += format("MATERIAL ID %i NAME \"%s\" TYPE \"ZKBeamMasonryMaterial\"\n", horizontal ? m.id + L : m.id,
                quoted(m.name + (horizontal ? "_H" : "_V")).c_str());
    masonry_strength_lines(t, m, horizontal);
    drift_and_strain_lines(t, p.bend_drift_reinforced, p.shear_drift_reinforced, m.eps_mu, m.eps_m, m.eta);
    if (standard == ROMANIA_2013) {
      t += format("   F_B %g \n", -(horizontal ? m.fbh : m.fb) * 1000.0);
      t += format("   IS_CONFINED %i \n", m.is_confined);
      // The confinement values are written only for masonry that is confined, and they come as
      // ready mean or design values, so no ratio is applied to them.
      if (m.is_confined != 0) {
        t += format("   V_RSC %g \n", pushover ? m.v_rsc_mean : m.v_rsc_design);
        t += format("   COEFF_LAMBDA_C %g \n", pushover ? m.lambda_c_mean : m.lambda_c_design);
      }
    }
    // The text collected so far must go out first: stirrups() appends to the document directly,
    // and its line belongs inside this material, before the closing semicolon.
    put(t);
    stirrups(m.stirrup_spacing, m.stirrup_branches, m.stirrup_material_id);
    put("\n ; \n");
  }

  // The area from the steel and the branches, whatever a dialog or an older file left in
  // the material's own field (the derivation sets it so for the materials it uses).
  void stirrups(double spacing, int branches, int material) {
    // -1 stands for no stirrups, and the material then simply has no stirrup line. Other ids must
    // be reinforcements of the project, which check_material_input tests before anything is
    // written.
    if (material == -1) return;
    const double area = mv_stirrup_area(doc.find_reinforcement(material), branches);
    put(format("   STIRRUPS_SPACING %g STIRRUPS_AREA %g STIRRUPS_MATERIAL %i \n", spacing, area, material));
  }

  // Goes through both masonry lists twice: first each material under its own id, then each again
  // as the horizontal copy with the id raised by L. Both copies are written whether or not a
  // section uses them.
  void masonry() {
    for (int pass = 0; pass < 2; ++pass) {
      const bool horizontal = pass == 1;
      for (int i = 0; i < doc.plain_masonry.GetSize(); ++i)
        if (auto* m = mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, i)) plain_masonry(*m, horizontal);
      for (int i = 0; i < doc.reinforced_masonry.GetSize(); ++i)
        if (auto* m = mv_list_at<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, i))
          reinforced_masonry(*m, horizontal);
    }
  }

  // The id and name belong to the material that members refer to, while the stiffness and
  // strengths are read from the concrete c that it names. A null stirrup_material means a material
  // that has no stirrups at all, and spacing and branches are then ignored.
  void concrete_material(const char* comment, int id, const CString& name, Mv_Material_Concrete& c,
                         const int* stirrup_material, double spacing, int branches) {
    const Mv_EngineInputParameters& p = src.parameters;
    std::string t = "\n";
    t += comment;
    t += format("MATERIAL ID %i NAME \"%s\" TYPE \"ZKBeamRCMaterial\"\n", id, quoted(name).c_str());
    t += format("   E %g \n", c.E * 1000.0);
    t += format("   MU %g \n", 0.3);
    t += format("   RHO %g \n", c.get_weight());
    // The mean strength is taken as fck + 8 N/mm2, the rule of Eurocode 2: a concrete with fck =
    // 20 goes out as -28000 in a pushover and as -20000 in a static analysis.
    t += format("   F_CK %g \n", pushover ? -(c.fck + 8.0) * 1000.0 : -c.fck * 1000.0);
    t += format("   GAMMA_M %g \n", pushover ? 1.0 : c.gamma_C);
    // Here too the division by the characteristic to mean ratio gives the mean, so it is applied
    // in a pushover only.
    t += format("   F_CVK %g \n", pushover ? c.fcvk * 1000.0 / c.fcvk_fcvm : c.fcvk * 1000.0);
    t += format("   FLEX_DRIFT_COEFF %g \n", p.bend_drift_concrete);
    t += format("   SHEAR_DRIFT_COEFF %g \n", p.shear_drift_concrete);
    t += format("   EPS_CU %g \n", c.eps_cu3);
    // The concrete keeps its strain at peak stress in per mille, as the building
    // standard gives it; the engine takes a strain.
    t += format("   EPS_C %g \n", c.eps_c3 / 1000.0);
    t += format("   ETA %g \n", c.eta);
    put(t);
    if (stirrup_material != nullptr) stirrups(spacing, branches, *stirrup_material);
    put("\n ; \n");
  }

  // Reinforced concretes, lintels and rings each name a concrete by id and are skipped if the
  // project does not hold it. The plain concretes come last, under their own ids and without
  // stirrups.
  void concrete_based() {
    for (int i = 0; i < doc.reinforced_concrete.GetSize(); ++i) {
      auto* m = mv_list_at<Mv_Material_ReinforcedConcrete>(doc.reinforced_concrete, i);
      Mv_Material_Concrete* c = m != nullptr ? doc.find_concrete(m->concrete_id) : nullptr;
      if (c != nullptr)
        concrete_material("// REINF CONCRETE \n", m->id, m->name, *c, &m->stirrup_material_id, m->stirrup_spacing,
                          m->stirrup_branches);
    }
    for (int i = 0; i < doc.lintels.GetSize(); ++i) {
      auto* m = mv_list_at<Mv_Material_Lintel>(doc.lintels, i);
      Mv_Material_Concrete* c = m != nullptr ? doc.find_concrete(m->concrete_id) : nullptr;
      if (c != nullptr)
        concrete_material("// LINTELS \n", m->id, m->name, *c, &m->stirrup_material_id, m->stirrup_spacing,
                          m->stirrup_branches);
    }
    for (int i = 0; i < doc.rc_rings.GetSize(); ++i) {
      auto* m = mv_list_at<Mv_Material_RCRing>(doc.rc_rings, i);
      Mv_Material_Concrete* c = m != nullptr ? doc.find_concrete(m->concrete_id) : nullptr;
      if (c != nullptr)
        concrete_material("// RC RING \n", m->id, m->name, *c, &m->stirrup_material_id, m->stirrup_spacing,
                          m->stirrup_branches);
    }
    for (int i = 0; i < doc.concretes.GetSize(); ++i)
      if (auto* c = mv_list_at<Mv_Material_Concrete>(doc.concretes, i))
        concrete_material("// CONCRETE plain \n", c->id, c->name, *c, nullptr, 0.0, 0);
  }

  // Must run before the other materials, since their STIRRUPS_MATERIAL lines give the ids written
  // here.
  void reinforcement() {
    for (int i = 0; i < doc.reinforcements.GetSize(); ++i) {
      auto* r = mv_list_at<Mv_Material_Reinforcement>(doc.reinforcements, i);
      if (r == nullptr) continue;
      put("\n");
      put("// REINFORCEMENT \n");
      put(format("MATERIAL ID %i NAME \"%s\" TYPE \"ZKBeamReinfBarMaterial\"\n", r->id, quoted(r->name).c_str()));
      put(format("   E %g \n", r->E * 1000.0));
      put(format("   MU %g \n", 0.3));
      // The density of steel, as the masonry's and the concrete's are given [kg/m3]: the
      // reinforcement's own weight is a default no page shows, older files hold 1800.
      put(format("   RHO %g \n", kSteelDensity));
      // With fyk = 500 and a ratio fyk_fym of 0.8 a pushover gets 625000 and a static analysis
      // 500000; the safety factor below follows the same choice.
      put(format("   F_YK %g \n", pushover ? r->fyk * 1000.0 / r->fyk_fym : r->fyk * 1000.0));
      put(format("   GAMMA_M %g \n", pushover ? 1.0 : r->gamma_S));
      put("\n ; \n");
    }
  }

  // The id 1000000 is repeated as a literal in link_geometries, member_groups and link_groups, so
  // it has to be changed in all of them together.
  void link_material() {
    if (!links_as_elements) return;
    put("\n");
    put("// RIGID LINK ELASTIC \n");
    put("MATERIAL ID 1000000 NAME \"\" TYPE \"ZK3DElastIsotropic\" \n");
    put(format("   E %g \n", src.link_modulus * 1000.0));
    put("   MU 0.0 \n");
    put("\n ; \n");
  }

  void geometries() {
    for (const Mv_InputGeometry& g : src.geometries) {
      // A section of kind 1 keeps these start values: its local z axis points straight up. The
      // others take a horizontal axis from their rotation in degrees, so 90 gives about (0, 1, 0).
      double ax = 0.0, ay = 0.0, az = 1.0, sa = 0.0, ca = 0.0;
      if (g.kind != 1) {
        const double a = g.rotation * 0.0174532925;
        ax = std::cos(a);
        ay = std::sin(a);
        az = 0.0;
        // The absolute values make the comparison in bars() independent of which way the axis
        // points: rotations of 0 and 180 degrees count as the same.
        sa = std::fabs(ay);
        ca = std::fabs(ax);
      }
      std::string factors;
      // Only sections of kind 0 get reduction factors. They come from the material, whichever of
      // the three types that have them it is; with another type, or no material found, the text
      // stays empty.
      if (g.kind == 0) {
        Mv_Material_Object* m = doc.find_material(g.material_id);
        if (auto* pm = dynamic_cast<Mv_Material_Masonry_Plain*>(m))
          factors = section_factors(pm->rho_t, pm->rho_n);
        else if (auto* rm = dynamic_cast<Mv_Material_Masonry_Reinf*>(m))
          factors = section_factors(rm->rho_t, rm->rho_n);
        else if (auto* rc = dynamic_cast<Mv_Material_ReinforcedConcrete*>(m))
          factors = section_factors(rc->rho_t, rc->rho_n);
      }
      put(format("\nGEOMETRY ID %i NAME \"%s\" TYPE \"BEAM\" \n   WIDTH %g HEIGHT %g\n   COEFFICIENT SHEAR_Y %.1f "
                 "SHEAR_Z %.1f\n   LOCAL Z AXIS DIR_X %g DIR_Y %g DIR_Z %g\n   REDUCE_MT_STIFF\n   REDUCE_MT_COEFF "
                 "%g\n   UPDATE_BEAM_DIR RO_N %f \n %s",
                 g.id, quoted(g.name).c_str(), g.width, g.height, 0.8, 0.8, ax, ay, az, src.parameters.crack_coefficient, 1.0,
                 factors.c_str()));
      if (!g.bar_material_ids.empty()) bars(g, sa, ca);
      put("\n");
    }
  }

  // rho_t is written for the width and for the height alike, rho_n for the axial line alone.
  static std::string section_factors(double rho_t, double rho_n) {
    return format("\n   EFF_WIDTH_FACTOR %f \n   EFF_HEIGHT_FACTOR %f \n   RO_N %f \n", rho_t, rho_t, rho_n);
  }

  // Writes the bars of a section, adapting flagged ones to the load direction when
  // xy_smart_reinforcement is on. The lines are collected first because their number has to stand
  // before them and is known only after the skipped bars are left out.
  void bars(const Mv_InputGeometry& g, double sa, double ca) {
    const bool x_direction = d == 1 || d == -1;
    const bool y_direction = d == 2 || d == -2;
    std::string lines;
    int kept = 0;
    for (std::size_t i = 0; i < g.bar_material_ids.size(); ++i) {
      const int material = static_cast<int>(g.bar_material_ids[i]);
      // -1 is an unused place in the list. It and steels the project does not hold are passed over
      // without being counted.
      if (material == -1) continue;
      Mv_Material_Reinforcement* r = doc.find_reinforcement(material);
      if (r == nullptr) continue;
      // Area and positions are parallel to the material ids; where one of those lists is shorter,
      // the bar gets 0 for the value.
      const double area = i < g.bar_areas.size() ? g.bar_areas[i] : 0.0;
      const double local_y = i < g.bar_local_y.size() ? g.bar_local_y[i] : 0.0;
      const double local_z = i < g.bar_local_z.size() ? g.bar_local_z[i] : 0.0;
      int used = material;
      double used_area = area;
      if (src.xy_smart_reinforcement != 0 && r->option_flag != 0) {
        // 0.38268 is the sine of 22.5 degrees. With the local z axis at 0 degrees sa is 0 and ca
        // is 1: a load along x takes the linked steel with twice the area (0.0003 becomes 0.0006),
        // a load along y drops the bar. At 45 degrees both are 0.707 and the bar is written as it
        // is.
        if ((sa < 0.38268 && x_direction) || (ca < 0.38268 && y_direction)) {
          used = r->linked_id;
          used_area = 2.0 * area;
        }
        if ((sa < 0.38268 && y_direction) || (ca < 0.38268 && x_direction)) continue;
      }
      lines += format("\nmaterial %i bar_area %g bar_local_y %g bar_local_z %g", used, used_area, local_y, local_z);
      ++kept;
    }
    // The count must equal the number of lines that follow, and it is written even when it is 0.
    put(format("\nBars number %i", kept));
    put(lines);
  }

  // Gives the links their two sections from one pattern. The first argument carries id and name,
  // the other three the vector: (0, 0, 1) for horizontal links and (1, 1.2, 0), which lies in
  // plan, for vertical ones.
  void link_geometries() {
    if (!links_as_elements) return;
    static const char* const first =
        "\nGEOMETRY ID %s TYPE \"Beam1D\"\n\t\t  SOLID\n\t\t  HEIGHTS NUMBER 2 VALUES 1 1\n\t\t  WIDTHS  NUMBER 2 "
        "VALUES 1 1\n\t\t  DOMAINS NUMBER 1\n\t\t  MATERIAL 1000000 QUAD_IDS FROM 1 TO 4\n\t\t  NUMBER_OF_IPS_IN_R "
        "2\n\t\t  //REF_HEIGHT 1\n\t\t  //REF_WIDTH 1\n\t\t  CS_WIDTH_EQN \"1\"\n\t\t  CS_HEIGHT_EQN \"1\"\n\t\t  "
        "VT_X_EQN \"%s\"\n\t\t  VT_Y_EQN \"%s\"\n\t\t  VT_Z_EQN \"%s\"\n";
    put(format(first, "1000000 NAME \"horizontal\"", "0.", "0.", "1."));
    put(format(first, "1000001 NAME \"vertical\"", "1.", "1.2", "0."));
  }

  // The numbers 1, 2 and 3 are what the TYPE entries in member_groups and link_groups refer to.
  // Types 2 and 3 exist only when links or short beams are written as elements.
  void element_types() {
    std::string t = "\nELEMENT TYPE ID 1 NAME \"BEAMS\" TYPE \"ZKBeam\" LINEAR ;\n";
    if (links_as_elements) {
      t += "\nELEMENT TYPE ID 2 NAME \"BEAMS\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n";
      t += "\nELEMENT TYPE ID 3 NAME \"BEAMS\" TYPE \"ZKIsoBeamBar<xx>\" LINEAR ;\n";
    }
    put(t);
  }

  // Writes one element group per geometry, numbered by its position from 1 and not by the
  // geometry's id. Each group scans all members for its geometry. Members marked as short beams
  // are left out of it and gathered for group 1000005, which goes out only with rigid_short_beams
  // on.
  void member_groups() {
    std::string short_beams =
        "\nELEMENT GROUP ID 1000005 NAME \"ShortBeamElements\" TYPE 3 MATERIAL 1000000 GEOMETRY 1000001\nELEMENT "
        "INCIDENCES";
    int k = 0;
    for (const Mv_InputGeometry& g : src.geometries) {
      ++k;
      int material = g.material_id;
      // The warning does not stop the writing: the group still goes out with material -1.
      if (material == -1) missing_material_warning(k);
      Mv_Material_Object* found = doc.find_material(material);
      // Sections of kind 1 in masonry refer to the horizontal copy: material 5 with L = 100 is
      // written as 105. Other materials have no such copy and keep their id. A material that is
      // not found is null here, for which dynamic_cast also gives null.
      if (g.kind == 1 && (dynamic_cast<Mv_Material_Masonry_Plain*>(found) != nullptr ||
                          dynamic_cast<Mv_Material_Masonry_Reinf*>(found) != nullptr))
        material += L;
      put(format("\nELEMENT GROUP ID %i NAME \"%s\" TYPE 1 MATERIAL %i GEOMETRY %i\nELEMENT INCIDENCES", k,
                 quoted(g.name).c_str(), material, g.id));
      for (const Mv_InputMember& e : src.members) {
        if (e.geometry_id != g.id) continue;
        // The incidence runs from node_j to node_i; exchanging them would reverse the element's
        // direction.
        const std::string line = format("\n %i    %i  %i", e.id, e.node_j, e.node_i);
        if (e.short_beam != 0)
          short_beams += line;
        else
          put(line);
      }
      put("\n ; \n");
    }
    put("\n");
    if (src.rigid_short_beams != 0) put(short_beams);
  }

  // k is the position of the geometry counted from 1. A batch run gets no message, an analysis in
  // progress gets a line in the report so that it is not held up, and otherwise a message box
  // appears.
  void missing_material_warning(int k) {
    if (doc.is_batch_mode()) return;
    CString text = doc.load_localized_string(30612) + ". " + doc.load_localized_string(30749) + " ";
    text += format("%i", k).c_str();
    if (src.in_progress != 0)
      doc.report(text, 0);
    else
      doc.show_message_box(text, 0);
  }

  // The group number completes the id in the header: 100000%i with 3 gives 1000003, which stays
  // clear of the 1000005 of the short beams. mv_link_elements decides which link belongs to which
  // group.
  void link_groups() {
    if (src.change_rigid_link_to_element == 0) return;
    static const char* const headers[4] = {
        "\nELEMENT GROUP ID 100000%i NAME \"vertical\" TYPE 3 MATERIAL 1000000 GEOMETRY 1000001\nELEMENT INCIDENCES",
        "\nELEMENT GROUP ID 100000%i NAME \"horizontal\" TYPE 3 MATERIAL 1000000 GEOMETRY 1000000\nELEMENT INCIDENCES",
        "\nELEMENT GROUP ID 100000%i NAME \"horizontal ceiling\" TYPE 2 MATERIAL 1000000 GEOMETRY 1000000\nELEMENT "
        "INCIDENCES",
        "\nELEMENT GROUP ID 100000%i NAME \"vertical\" TYPE 3 MATERIAL 1000000 GEOMETRY 1000001\nELEMENT INCIDENCES"};
    const std::vector<Mv_LinkElement> elements = mv_link_elements(src);
    for (int group = 0; group < 4; ++group) {
      put(format(headers[group], group));
      for (const Mv_LinkElement& e : elements)
        if (e.group == group) put(format("\n %i %i %i", e.id, e.master, e.slave));
      put("\n ; \n\n");
    }
  }

  // Marks the mesh nodes of infill walls and windows. A wall counts as infill by being in the
  // source's list, which may be null; a window counts by its material, a plain masonry with
  // is_infill set.
  void infill_dofs() {
    if (src.infill_walls != nullptr) {
      for (int i = 0; i < src.infill_walls->GetSize(); ++i) {
        auto* wall = mv_list_at<Mv_Topology_Wall>(*src.infill_walls, i);
        if (wall == nullptr) continue;
        for (int k = 1; k <= wall->mesh_ids.GetSize(); ++k) {
          const int id = wall->mesh_ids(k);
          // mesh_ids is read from 1 on. A 0 is no node, and an id that is not among the nodes
          // written would name a node the engine does not have.
          if (id != 0 && src.find_node(id) != nullptr)
            put(format("\nALLOCATE_DOFS NODE ID %i DOFS_DECOR %i // INFILL WALL %i", id, 4, wall->id));
        }
      }
    }
    put("\n ; \n");
    for (int i = 0; i < doc.windows.GetSize(); ++i) {
      auto* window = mv_list_at<Mv_Topology_Window>(doc.windows, i);
      if (window == nullptr) continue;
      auto* m = dynamic_cast<Mv_Material_Masonry_Plain*>(doc.find_material(window->material_id));
      if (m == nullptr || m->is_infill == 0) continue;
      for (int k = 1; k <= window->mesh_ids.GetSize(); ++k) {
        const int id = window->mesh_ids(k);
        if (id != 0 && src.find_node(id) != nullptr)
          put(format("\nALLOCATE_DOFS NODE ID %i DOFS_DECOR %i // INFILL WINDOW %i", id, 4, window->id));
      }
    }
    put("\n ; \n");
  }

  // A supported node is held in all six degrees of freedom; partial supports are not
  // distinguished. The load steps apply this case with the factor 1.
  void supports() {
    put("\nLOAD CASE ID 1 NAME \"SUPPORTS\"");
    for (const Mv_InputNode& n : src.nodes)
      if (n.support != 0)
        for (int dof = 1; dof <= 6; ++dof) put(format("\nSUPPORT SIMPLE NODE %i DOF %i VALUE 0.0", n.id, dof));
    put("\n ; \n");
  }

  // Decides for both rigid_link_selections and rigid_bodies, so that a body never refers to a
  // selection that was not written. A link needs a first node and at least one more. When links
  // become elements, only those that tie none of the degrees of freedom 3, 4 and 5 remain rigid
  // bodies.
  bool written_link(const Mv_InputRigidLink& link) const {
    if (link.nodes.size() < 2) return false;
    return src.change_rigid_link_to_element == 0 || (link.ties[2] == 0 && link.ties[3] == 0 && link.ties[4] == 0);
  }

  void rigid_link_selections() {
    int j = 0;
    for (const Mv_InputRigidLink& link : src.rigid_links) {
      // j counts the skipped links too. rigid_bodies counts in the same way, which is what makes
      // the names BC_j_..._id agree between the two blocks.
      ++j;
      if (!written_link(link)) continue;
      // nodes[0] is the master, or the slave of an inverse link, and goes into the name; the nodes
      // after it form the list.
      std::string t = format(link.inverse != 0 ? "\nSELECTION \"BC_%i_Slave_%i\" LIST " : "\nSELECTION \"BC_%i_Master_%i\" LIST ",
                             j, link.nodes[0]);
      for (std::size_t k = 1; k < link.nodes.size(); ++k) t += format("%ld ", static_cast<long>(link.nodes[k]));
      t += " ; ";
      put(t);
    }
    put("\n");
  }

  void rigid_bodies() {
    put("\nLOAD CASE ID 2 NAME \"RIGID BODY BCS\"");
    int j = 0;
    for (const Mv_InputRigidLink& link : src.rigid_links) {
      ++j;
      if (!written_link(link)) continue;
      // FIX_DOFS is a bit mask with degree of freedom 1 in the lowest bit: ties in 1, 2 and 6 give
      // 1 + 2 + 32 = 35, all six give 63.
      int fix = 0;
      for (int k = 0; k < 6; ++k)
        if (link.ties[k] != 0) fix += 1 << k;
      std::string t;
      if (link.inverse != 0) {
        t = format("\nINVERSE_RIGID_BODY SLAVE_ID %i MASTER_SELECTION \"BC_%i_Slave_%i\" FIX_DOFS %i MASTER_WEIGHT ",
                   link.nodes[0], j, link.nodes[0], fix);
        // The weights are written without node ids, so master_weights has to follow the order of
        // the nodes after nodes[0].
        for (double w : link.master_weights) t += " " + format(" %8.3f", w);
      } else {
        t = format("\nRIGID_BODY MASTER_ID %i SLAVE_SELECTION \"BC_%i_Master_%i\" FIX_DOFS %i", link.nodes[0], j,
                   link.nodes[0], fix);
      }
      put(t);
    }
    put("\n ; \n");
  }

  void load_lines(const std::vector<Mv_InputNodeLoad>& list) {
    for (const Mv_InputNodeLoad& l : list) put(format("\nLOAD SIMPLE NODE %i DOF %i VALUE %g", l.node_id, l.dof, l.value));
  }

  // Case 3 has its own load lists for a pushover and for a static analysis, the force list first
  // and then the two moment lists.
  void vertical_loads() {
    put("\nLOAD CASE ID 3 NAME \"VERTICAL LOADS\"");
    if (pushover) {
      load_lines(src.node_loads[MV_LOADS_VERTICAL_PUSHOVER]);
      load_lines(src.node_loads[MV_LOADS_MOMENT_Y_PUSHOVER]);
      load_lines(src.node_loads[MV_LOADS_MOMENT_X_PUSHOVER]);
    } else {
      load_lines(src.node_loads[MV_LOADS_VERTICAL_STATIC]);
      load_lines(src.node_loads[MV_LOADS_MOMENT_Y_STATIC]);
      load_lines(src.node_loads[MV_LOADS_MOMENT_X_STATIC]);
    }
    put("\n ; \n");
  }

  void horizontal_loads() {
    if (pushover) {
      put("\nLOAD CASE ID 4 NAME \"HORIZONTAL LOADS\"");
      const auto& list = src.node_loads[an.load_pattern == 1 ? MV_LOADS_PATTERN_1 : MV_LOADS_PATTERN_2];
      // The pattern's values get the degree of freedom and the sign of the analysis direction: a
      // load of 40 in direction -2 becomes DOF 2 with VALUE -40. The dof stored in the load is not
      // used.
      for (const Mv_InputNodeLoad& l : list)
        put(format("\nLOAD SIMPLE NODE %i DOF %i VALUE %g", l.node_id, D, s * l.value));
      put("\n ; \n");
      return;
    }
    // A static analysis has both horizontal directions at once, as cases 4 and 5, and takes the
    // values with their own signs.
    put("\nLOAD CASE ID 4 NAME \"HORIZONTAL LOADS X\"");
    for (const Mv_InputNodeLoad& l : src.node_loads[MV_LOADS_HORIZONTAL_X_STATIC])
      put(format("\nLOAD SIMPLE NODE %i DOF %i VALUE %g", l.node_id, 1, l.value));
    put("\n ; \n");
    put("\nLOAD CASE ID 5 NAME \"HORIZONTAL LOADS Y\"");
    for (const Mv_InputNodeLoad& l : src.node_loads[MV_LOADS_HORIZONTAL_Y_STATIC])
      put(format("\nLOAD SIMPLE NODE %i DOF %i VALUE %g", l.node_id, 2, l.value));
    put("\n ; \n");
  }

  // Joins the settings texts of the project with fixed error factors and line-search limits. Its
  // last statement is not closed here; the next semicolon written by Writer is the one in
  // node_order(), so the two calls belong together.
  void solution_settings() {
    const Mv_Analyses_Settings& st = doc.analyses_settings;
    put(text_of(st.get_error_limits_text()));
    put("\n  ");
    put("\n            SET relative STEP_STOP_DISPLACEMENT error factor 1000;\n            SET relative "
        "ITER_STOP_DISPLACEMENT error factor 100000;\n            SET relative STEP_STOP_RESIDUAL error factor "
        "1000;\n            SET relative ITER_STOP_RESIDUAL error factor 100000;\n            SET absolute "
        "STEP_STOP_RESIDUAL error factor 1000;\n            SET absolute ITER_STOP_RESIDUAL error factor "
        "100000;\n            SET relative STEP_STOP_ENERGY error factor 1000;\n            SET relative "
        "ITER_STOP_ENERGY error factor 100000;\n            ");
    put("\n  ");
    put(text_of(st.get_arc_length_text()));
    put("\n");
    put("\nSET LINE-SEARCH");
    put("\nSET LINE_SEARCH_WITH_ITERATIONS");
    put(format("\n    UNBALANCED_ENERGY_LIMIT     %.1f", 0.8));
    put(format("\n    LINE_SEARCH_ITERATION_LIMIT %.1f", 2.0));
    put(format("\nSET MINIMUM_ETA %.2f", 0.01));
    put(format("\nSET MAXIMUM_ETA %.2f", 1.0));
    put("\n");
    put(text_of(st.get_best_iteration_text()));
  }

  // The engine numbers the equations in the node order of the derivation, whose profile
  // grows with the building; Sloan's order keeps the profile, and with it the skyline
  // factorisation, small (the graph includes the rigid links, so it is recomputed at each
  // set-up rather than once). The engine orders the graph it factorises; renumbering the
  // derivation's nodes instead would change the node numbers the results and the protocol
  // show.
  void node_order() { put("\nSET OPTIMIZE SLOAN\n ;\n"); }

  // Writes the two monitors of the load-displacement curve. pushover_block refers to them by name,
  // so the names must stay the same in both places. Without a top master node neither is written.
  void load_displacement_monitors() {
    const int T = src.get_top_master_node();
    if (T == -1) return;
    if (pushover) {
      // In a pushover the curve follows the top master itself, in the degree of freedom of the
      // load.
      put(format("\nOUTPUT  MONITOR_2 NAME \"LD_DIAGRAM_VALUE_X\" EACH STEP\n   LOCATION NODES Node AT %i DATA LIST "
                 "\"DISPLACEMENTS\" END ITEM AT %i TRACK ; ",
                 T, D));
    } else {
      // In a static analysis it follows the mean vertical displacement (item 3) of the nodes tied
      // to the top master, gathered from the links whose first node it is.
      std::string t = "\nSELECTION \"LD_X\" LIST";
      for (const Mv_InputRigidLink& link : src.rigid_links)
        if (link.nodes.size() >= 2 && link.nodes[0] == T)
          for (std::size_t k = 1; k < link.nodes.size(); ++k) t += format(" %d", link.nodes[k]);
      t += "  ;\n";
      put(t);
      put(format("\nOUTPUT MONITOR_2 NAME \"LD_DIAGRAM_VALUE_X\" EACH STEP\n AVERAGE LOCATION NODES NODES AT "
                 "SELECTION \"LD_X\" DATA LIST \"DISPLACEMENTS\" END ITEM AT %i TRACK ; ",
                 3));
    }
    // The force of the curve is the sum of the reactions of all supported nodes: the base shear
    // along the load in a pushover, the vertical reaction in a static analysis.
    std::string t = "\n\nSELECTION \"LD_REACTION\" LIST";
    for (const Mv_InputNode& n : src.nodes)
      if (n.support != 0) t += format(" %d", n.id);
    t += "  ;\n";
    put(t);
    put(format("\nOUTPUT MONITOR_2 NAME \"LD_DIAGRAM_VALUE_Y\" EACH STEP\n SUMMATION LOCATION NODES NODES AT SELECTION "
               "\"LD_REACTION\" DATA LIST \"REACTIONS\" ITEM AT %i END TRACK ; ",
               pushover ? D : 3));
    put("\n");
  }

  void result_monitors() {
    put("\nOUTPUT  MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION NAME \"DISPLACEMENTS\" EACH STEP\n   LOCATION NODES DATA "
        "LIST \"DISPLACEMENTS\" END RECORD ; \n");
    put("\n");
    std::string t = "SELECTION \"REACTIONS\" LIST ";
    for (const Mv_InputNode& n : src.nodes)
      if (n.support != 0) t += format(" %i", n.id);
    t += " ; ";
    put(t);
    put("\nOUTPUT  MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION NAME \"REACTIONS\" EACH STEP \n   LOCATION NODES NODE AT "
        "SELECTION \"REACTIONS\" DATA LIST \"REACTIONS\" END RECORD ;  ");
    put("\n");
    if (pushover) {
      // The lateral loads as applied at each step, against which the reactions and the
      // element forces of the curve can be checked.
      const auto& list = src.node_loads[an.load_pattern == 1 ? MV_LOADS_PATTERN_1 : MV_LOADS_PATTERN_2];
      // A pattern without loads would leave a selection with no nodes, so the monitor is left out
      // with it.
      if (!list.empty()) {
        std::string loaded = "\nSELECTION \"LATERAL_LOADS\" LIST ";
        for (const Mv_InputNodeLoad& l : list) loaded += format(" %i", l.node_id);
        put(loaded + " ; ");
        put("\nOUTPUT  MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION NAME \"LATERAL_LOADS\" EACH STEP \n   LOCATION NODES "
            "NODE AT SELECTION \"LATERAL_LOADS\" DATA LIST \"PARTIAL_EXTERNAL_FORCES\" END RECORD ;  ");
        put("\n");
      }
    }
    put("\nOUTPUT  MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION NAME \"BEAM_FORCES\" EACH STEP\n   LOCATION ELEMENT_NODES "
        "DATA LIST \"BEAM_FORCES\" END RECORD ; ");
    put("\nOUTPUT  MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION NAME \"ULTIMATE_BEAM_FORCES\" EACH STEP\n   LOCATION "
        "ELEMENT_NODES  DATA LIST \"ULTIMATE_BEAM_FORCES\" END RECORD ; ");
    put(format("\nOUTPUT  MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION NAME \"BEAM_UDCOR\" EACH STEP\n   LOCATION "
               "ELEMENT_NODES Group DATA LIST \"BEAM_NL_PARAMS\" END ITEM AT %i RECORD ; ",
               8));
    put(format("\nOUTPUT  MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION NAME \"BEAM_CF_DAMAGE\" EACH STEP\n   LOCATION "
               "ELEMENT_NODES DATA LIST \"BEAM_NL_PARAMS\" END ITEM AT %i RECORD ; ",
               12));
    put(format("\nOUTPUT  MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION NAME \"BEAM_MIDPOINT_MOMENTS\" EACH STEP\n   LOCATION "
               "ELEMENTS DATA LIST \"BEAM_NL_MIDPOINT_PARAMS\" END ITEM FROM %i to %i RECORD ; ",
               5, 6));
    put(format("\nOUTPUT  MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION NAME \"ULTIMATE_BEAM_MIDPOINT_FORCES\" EACH "
               "STEP\n   LOCATION ELEMENTS DATA LIST \"BEAM_NL_MIDPOINT_PARAMS\" END ITEM FROM %i to %i RECORD ; ",
               7, 12));
    put("\n ; \n");
    put("\n");
  }

  // Hands the engine the factors for evaluating the curve. Those taken from pushover_parameters
  // have to be computed beforehand by compute_pushover_parameters.
  void pushover_block() {
    const Mv_PushOver_Parameters& pp = an.pushover_parameters;
    const Mv_EngineInputParameters& p = src.parameters;
    put("\nOUTPUT  MONITOR_2 NAME \"PUSHOVER_ANALYSIS\" EACH STEP LOCATION GLOBAL DATA LIST "
        "\"PUSHOVER_ANALYSIS_RESULTS\" END TRACK ;");
    put("\n");
    // The evaluation is set up but switched off with IS_ACTIVE 0; load_steps turns it on after the
    // vertical load, so that the vertical steps are not part of the curve.
    for (const char* piece : {"\nPUSHOVER_ANALYSIS", "\nIS_ACTIVE 0", "\nMONITOR_ID 2",
                              "\nFORCE_MONITOR_NAME \"LD_DIAGRAM_VALUE_Y\"", "\nFORCE_ITEM_ID 1",
                              "\nDISPLS_MONITOR_NAME \"LD_DIAGRAM_VALUE_X\"", "\nDISPLS_ITEM_ID 1"})
      put(piece);
    put(format("\nGAMMA_FACTOR_D %g", pp.displacement_factor));
    put(format("\nGAMMA_FACTOR_F %g", pp.force_factor));
    put(format("\nMASS_NORM %g", pp.normalised_mass));
    put(format("\nMASS %g", pp.total_mass));
    put(format("\nPERIOD_T_B %g", p.tb));
    put(format("\nPERIOD_T_C %g", p.tc));
    put(format("\nPERIOD_T_D %g", p.td));
    put(format("\nETA_FACTOR %g", pp.damping_factor));
    put(format("\nBETA0 %g", p.beta0));
    put(format("\nSOIL_FACTOR %g", p.soil_factor));
    put(format("\nACCEL_GROUND %g", p.ag));
    put(format("\nACCEL_GROUND_D %g", p.adg));
    put(format("\nP_D %g", p.p_d));
    put(format("\nP_F %g", p.p_f));
    put(text_of(doc.analyses_settings.get_failure_force_ratio_text()));
    put(format("\nSTOREY_DLS_COEFF %g", p.damage_drift_plain));
    put("\nSTOREY_NODES_IDS 0 ");
    for (int id : src.master_nodes) put(format("%i ", id));
    put("\nVERTICAL_AXIS_ID 3");
    // The axis has no sign: directions 1 and -1 both give 1, 2 and -2 give 2.
    put(format("\nHORIZONTAL_AXIS_ID %i", std::abs(d)));
    put(text_of(doc.analyses_settings.get_stop_criterion_text()));
    put("\n ;\n");
  }

  // Prints all data of monitor set 2 except the convergence monitor, which the negative lookahead
  // in the expression excludes. In a pushover it is written twice, after the vertical load and at
  // the end; because of the overwrite the second print replaces the first.
  void csv_block() {
    put(format("\n\nPRINT file_open \"%s\" overwrite ", src.csv_file.c_str()));
    put("\nPRINT FORMAT_CSV_ON REGEX_ON LOCATION OUTPUT_DATA DATA LIST "
        "\"(?!MONITOR_SET_2_CONVERGENCEMONITORINSTEP)MONITOR_SET_2.*\" END ; ");
    put("\nPRINT file_close ; \n ");
  }

  // Writes the steps that run the analysis. A static analysis raises vertical and horizontal loads
  // together and ends there. A pushover first applies the vertical load, then switches on the
  // evaluation and follows the lateral load with the arc-length method.
  void load_steps() {
    const Mv_Analyses_Settings& st = doc.analyses_settings;
    // The vertical load takes at least two steps in the static analysis, one in a pushover.
    const int nv = std::max(src.vertical_load_steps, pushover ? 1 : 2);
    // Each step takes an equal share of the load: four steps have the factor 0.250000 each. The
    // lower bound on nv also keeps this division away from zero when no steps are set.
    const double f = 1.0 / nv;
    if (!pushover) {
      put("SET NEWTON-RAPHSON_AND_LINE-SEARCH \n ; ");
      put(format("\nSTEP ID %i to %i STATIC NAME \"Excessive Horizontal load\" LOAD CASE  1 * %.1f  2 * %.1f 3 * %f "
                 "4 * %f 5 * %f EXECUTE \n ; \n",
                 1, nv, 1.0, 1.0, f, f, f));
      return;
    }
    put("SET NEWTON-RAPHSON_AND_LINE-SEARCH \n ;");
    // The standard has to match one of the two names exactly; every other one, an empty name
    // included, is calculated with the Eurocode.
    if (standard == ROMANIA_2006)
      put("\nSET BUILDING_CODE ROMANIAN_CODE \n ;");
    else if (standard == ROMANIA_2013)
      put("\nSET BUILDING_CODE ROMANIAN_CR6_P100_2013 \n ;");
    else
      put("\nSET BUILDING_CODE EURO_CODE \n ;");
    put(format("\nSTEP ID %i to %i STATIC NAME \"Vertical load\" LOAD CASE  1 * %.1f  2 * %.1f 3 * %f EXECUTE \n ; \n", 1,
               nv, 1.0, 1.0, f));
    if (src.backup_inp_out_files != 0) csv_block();
    put("\n\nPUSHOVER_ANALYSIS IS_ACTIVE 1\n\n");
    // The engine measures the residual of a pushover's lateral steps against the lateral
    // load they reached, whatever the building's weight. The norm of the residual spreads
    // over the nodes, while the base shear sums it: half the tolerances keep the lateral
    // load and the base shear together within the tolerance's share.
    put(format("SET Residual error %f ; \nSET Absolute Residual Error %f ; \n",
               kLateralResidualShare * st.equilibrium_tolerance, kLateralResidualShare * st.force_tolerance));
    put(text_of(st.get_step_reduction_text()));
    // -1 in the settings asks for the default length; any other value is used as it stands.
    double length = src.step_length == -1.0 ? src.default_step_length : src.step_length;
    std::string location;
    // With the top master's one dof as the location the arc-length constraint holds that dof
    // fixed within a step, and a line search weighed over it measures rounding: such steps
    // go without one.
    const char* method = "SET ARC-LENGTH_AND_LINE-SEARCH";
    if (st.only_top_master_displacement != 0) {
      method = "SET ARC-LENGTH";
      // The last entry of master_nodes is taken as the top, so that list has to run from the
      // lowest storey to the highest. The monitors choose by height instead, through
      // get_top_master_node.
      const int last = src.master_nodes.empty() ? -1 : src.master_nodes.back();
      location = format("\n LOCATION \nNODE AT %d DOF AT %d COEFF 1.000 \n", last, D);
    } else {
      const int n = static_cast<int>(src.nodes.size());
      const double before = length;
      // Without a single controlled node the length is multiplied by the number of nodes: 200
      // nodes with 0.001 give 0.2. The calculation is also left in the input as a comment.
      length *= n;
      put(format("\n/* STEP_LENGTH_ONCE %d * %f = %f */\n", n, before, length));
    }
    put(format("%s \nSTEP_LENGTH_ONCE %f\n MIN_REL_REF_STEP_LENGTH %f MAX_REL_REF_STEP_LENGTH %f", method, length,
               src.minimum_relative_step_length, src.maximum_relative_step_length));
    put(location);
    // The numbering goes on after the vertical steps, so maximum_steps includes them: with one
    // vertical step and a maximum of 100 this is 2 to 100. At least one lateral step is requested,
    // even if the maximum is lower.
    put(format("\nSTEP ID %i to %i STATIC NAME \"Horizontal load\" LOAD CASE  1 * %.1f  2 * %.1f 4 * %.1f EXECUTE \n ; \n",
               nv + 1, std::max(nv + 1, st.maximum_steps), 1.0, 1.0, 1.0));
    put("\n");
  }

  void output_requests() {
    put("\n");
    for (const char* list : {"DATA LIST \"MONITOR_SET_2_LD_DIAGRAM_VALUE_X\" END \n;\n",
                             "DATA LIST \"MONITOR_SET_2_LD_DIAGRAM_VALUE_Y\" END \n;\n",
                             "DATA LIST \"MONITOR_SET_2_PUSHOVER_ANALYSIS\" END \n;\n"}) {
      put("OUTPUT  STANDARD RECORD LENGTH 800 \n");
      put("LOCATION OUTPUT_DATA \n");
      put(list);
    }
    // Comes after the steps, so the file holds the monitors of the whole analysis.
    if (src.backup_inp_out_files != 0) csv_block();
  }

  const Mv_EngineInputSource& src;
  const Mv_Analysis_Information& an;
  CZeltoWinDoc& out;
  CDorsellDoc& doc;
  bool pushover = true;
  bool links_as_elements = false;
  // d is the signed direction, D its degree of freedom and L the id offset of horizontal masonry;
  // the constructor replaces these start values.
  int d = 1, D = 1, L = 1;
  double s = 1.0;
  std::string standard;
};

}  // namespace

// Looks up a node through an index that is built on first use and again when the node vector has
// moved or changed its size. The method is const but fills that index, so concurrent calls on one
// source need a lock.
const Mv_InputNode* Mv_EngineInputSource::find_node(int id) const {
  if (placed_nodes != nodes.data() || placed_count != nodes.size()) {
    node_places.clear();
    for (std::size_t k = 0; k < nodes.size(); ++k) node_places.emplace(nodes[k].id, k);
    placed_nodes = nodes.data();
    placed_count = nodes.size();
  }
  const auto found = node_places.find(id);
  // The place is checked against the node's present id, since ids can change while address and
  // size of the vector stay the same. The scan below then finds the node; an id that does not
  // exist costs a full pass through the nodes.
  if (found != node_places.end() && nodes[found->second].id == id) return &nodes[found->second];
  // A node whose id was changed after the places were taken.
  for (const Mv_InputNode& n : nodes)
    if (n.id == id) return &n;
  return nullptr;
}

// Returns the highest master node, or -1. The height starts at 0 and must be exceeded, so masters
// at or below z = 0 are not considered, and of two at the same height the first is kept.
int Mv_EngineInputSource::get_top_master_node() const {
  int top = -1;
  double top_z = 0.0;
  for (int id : master_nodes) {
    const Mv_InputNode* n = find_node(id);
    if (n != nullptr && n->z > top_z) {
      top = id;
      top_z = n->z;
    }
  }
  return top;
}

// Gives the smallest power of ten, from 10 up, that is not below the next material id: 10 stays
// 10, 11 and 37 give 100. Since the ids in use are smaller than the next one, an id plus this
// offset cannot equal another id in use.
int mv_horizontal_material_offset(int next_material_id) {
  if (next_material_id <= 1) return 1;
  // 10^10 is no int: the search ends at 10^9 (the mesh checks refuse ids from 10^9 on).
  int L = 10;
  while (L < next_material_id && L <= std::numeric_limits<int>::max() / 10) L *= 10;
  return L;
}

// Derives the factors that turn the building into an equivalent single mass and stores them in the
// analysis. The nodes of the load pattern must be in order of rising height, because each storey's
// band reaches halfway to its neighbours in the list.
void compute_pushover_parameters(const Mv_EngineInputSource& source, Mv_Analysis_Information& analysis) {
  const std::vector<Mv_InputNodeLoad>& P =
      source.node_loads[analysis.load_pattern == 1 ? MV_LOADS_PATTERN_1 : MV_LOADS_PATTERN_2];
  const std::vector<Mv_InputNodeLoad>& V = source.node_loads[MV_LOADS_VERTICAL_PUSHOVER];
  const double s = sense(analysis.direction);
  auto z_of = [&](int id) {
    const Mv_InputNode* n = source.find_node(id);
    return n != nullptr ? n->z : 0.0;
  };
  // Storey masses m_i of the bands around the pattern's nodes, and the force values F_i.
  std::vector<double> m(P.size(), 0.0), F(P.size(), 0.0), z(P.size(), 0.0);
  double zprev = 0.0;
  for (std::size_t i = 0; i < P.size(); ++i) {
    const double zi = z_of(P[i].node_id);
    const double znext = i + 1 < P.size() ? z_of(P[i + 1].node_id) : zi;
    F[i] = s * P[i].value;
    z[i] = zi;
    // With pattern nodes at 3 and 6 the bands are 1.5 to 4.5 and 4.5 to 6; the ground is taken at
    // 0. The lower limit is excluded and the upper one included, so a load at exactly 4.5 counts
    // once, for the lower storey.
    const double zlow = (zprev + zi) / 2.0, zhigh = (zi + znext) / 2.0;
    double sum = 0.0;
    for (const Mv_InputNodeLoad& v : V) {
      const double zv = z_of(v.node_id);
      if (zlow < zv && zv <= zhigh) sum += v.value;
    }
    // Vertical loads act downwards and are negative, so the sign is turned to get a positive mass:
    // a sum of -20 times gravity gives 20.
    m[i] = -sum / MV_GRAVITY;
    zprev = zi;
  }
  // The pattern is a force pattern F_i = m_i Phi_i (EN 1998-1 Annex B): the displacement
  // shape is Phi_i = F_i / m_i, normalised to 1 at the control node, the highest storey
  // that has mass. A storey without mass carries no term of the sums.
  std::size_t top = P.size();
  for (std::size_t i = 0; i < P.size(); ++i)
    if (m[i] != 0.0 && (top == P.size() || z[i] >= z[top])) top = i;
  // Without any mass, or with no force at the control node, this is 0 and the divisions below give
  // no finite numbers. check_pushover_input then refuses the analysis.
  const double phi_top = top < P.size() ? F[top] / m[top] : 0.0;
  double M = 0.0, A = 0.0, B = 0.0;
  for (std::size_t i = 0; i < P.size(); ++i) {
    M += m[i];
    if (m[i] == 0.0) continue;
    // Example: masses 20 and 10 with forces 100 and 100 have the shapes 5 and 10, normalised to
    // 0.5 and 1. Then M = 30, A = 10 + 10 = 20 and B = 5 + 10 = 15. The sense of the load cancels
    // in this division.
    const double phi = F[i] / m[i] / phi_top;
    A += m[i] * phi;
    B += m[i] * phi * phi;
  }
  Mv_PushOver_Parameters& p = analysis.pushover_parameters;
  p.total_mass = std::fabs(M);
  // In the example 20 / 15 = 1.333 serves as factor for displacements and forces, and the
  // normalised mass is 20.
  p.displacement_factor = p.force_factor = std::fabs(A / B);
  p.normalised_mass = std::fabs(A);
  const char* name = source.document != nullptr ? text_of(source.document->building_standard.name) : "";
  const std::string standard = name;
  if (standard == ROMANIA_2006 || standard == ROMANIA_2013) {
    // The Romanian codes use their own force factor and mass: in the example 400 / (15 * 30) =
    // 0.889 and 15. The displacement factor stays 1.333.
    p.force_factor = std::fabs(A * A / (B * M));
    p.normalised_mass = std::fabs(B);
  }
  // The damping is in percent: 5 gives a factor of 1, 10 gives 0.816. At -5 or below there is no
  // finite result, which check_pushover_input catches.
  p.damping_factor = std::sqrt(10.0 / (5.0 + source.parameters.damping));
}

bool mv_storey_extent(const Mv_EngineInputSource& source, double z, double& xmin, double& xmax, double& ymin,
                      double& ymax) {
  return storey_extent(source, z, xmin, xmax, ymin, ymax);
}

// Returns the reason why a pushover cannot run, or an empty text. It reads the factors left by
// compute_pushover_parameters, so that has to run first; static analyses pass at once.
CString check_pushover_input(const Mv_EngineInputSource& source, const Mv_Analysis_Information& analysis) {
  if (analysis.is_static != 0) return CString();
  const auto& P =
      source.node_loads[analysis.load_pattern == 1 ? MV_LOADS_PATTERN_1 : MV_LOADS_PATTERN_2];
  if (P.empty()) return "the mesh has no lateral load pattern";
  // Written as a negation so that a NaN damping is refused as well.
  if (!(source.parameters.damping > -5.0)) return "the damping ratio is -5 % or less";
  const Mv_PushOver_Parameters& p = analysis.pushover_parameters;
  for (double v : {p.displacement_factor, p.force_factor, p.normalised_mass, p.total_mass, p.damping_factor})
    if (!std::isfinite(v)) return "the storey masses give no finite pushover factors";
  for (int id : source.master_nodes) {
    const Mv_InputNode* n = source.find_node(id);
    if (n == nullptr) continue;
    double xmin, xmax, ymin, ymax;
    // nodes() moves each master by a share of its storey's extent and needs a ceiling for that.
    // The same window is used here and there, so a master accepted here has an extent when it is
    // written.
    if (!storey_extent(source, n->z, xmin, xmax, ymin, ymax)) {
      CString text;
      text.Format("master node %i lies at no ceiling level", id);
      return text;
    }
  }
  return CString();
}

namespace {

// The engine's word length less a margin for the quote that opens the word.
constexpr std::size_t kLongestWord = 250;

bool engine_delimiter(unsigned char c) { return c == 0 || (c >= 7 && c <= 13) || c == ' '; }

}  // namespace

// Breaks the rigid links into single elements from the first node to each further one, sorted by
// position: group 0 takes the vertical ones, group 1 the level ones that tie degrees of freedom 3,
// 4 and 5, group 3 the inclined ones. One counter runs over all groups, so the ids from 1000000 on
// are unique among the links.
std::vector<Mv_LinkElement> mv_link_elements(const Mv_EngineInputSource& src) {
  // Coordinates count as equal up to a difference of 0.01; the two is_equal calls add the bounds
  // themselves, where rounding could decide either way.
  auto small = [](double v) {
    if (-0.01 < v && v < 0.01) return true;
    return is_equal(v, -0.01, 2.2250738585072014e-303, 2.220446049250313e-13) ||
           is_equal(v, 0.01, 2.2250738585072014e-303, 2.220446049250313e-13);
  };
  std::vector<Mv_LinkElement> elements;
  int id = 1000000;
  for (int group = 0; group < 4; ++group)
    for (const Mv_InputRigidLink& link : src.rigid_links) {
      if (link.nodes.size() < 2) continue;
      const Mv_InputNode* m = src.find_node(link.nodes[0]);
      const bool ties_345 = link.ties[2] != 0 && link.ties[3] != 0 && link.ties[4] != 0;
      for (std::size_t k = 1; k < link.nodes.size(); ++k) {
        const Mv_InputNode* n = src.find_node(link.nodes[k]);
        // A link to a missing node, or of a node to itself, makes no element.
        if (m == nullptr || n == nullptr || m->id == n->id) continue;
        const bool sx = small(m->x - n->x), sy = small(m->y - n->y), sz = small(m->z - n->z);
        bool take = false;
        if (group == 0) take = sx && sy;
        if (group == 1) take = sz && ties_345;
        if (group == 3) take = !sz && !(sx && sy);
        if (take) elements.push_back({id++, group, m->id, n->id});
      }
    }
  return elements;
}

// Makes a project text fit to stand between quotes in the input, without ending the quote or
// starting a comment there. A null pointer gives an empty text. For example a//b becomes a/ /b,
// and "A";x becomes 'A' ;x.
std::string mv_engine_quoted_text(const char* text) {
  std::string out;
  std::size_t word = 0;
  // The opening quote stands before the text in the same word.
  char last = '"';
  auto put_char = [&](char c) {
    if (c == ' ') {
      // Runs of blanks shrink to one. The test also holds for control characters, which arrive
      // here already turned into blanks.
      if (last == ' ') return;
      // A word longer than the limit is split by a blank, and the character at hand begins the
      // next word. The count is in bytes, so a character of several bytes counts more than once.
      word = 0;
    } else if (++word > kLongestWord) {
      out += ' ';
      word = 1;
    }
    out += c;
    last = c;
  };
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    char c = *p;
    // The cast matters for bytes from 128 on: as negative chars they would compare as less than 32
    // and be lost from accented letters.
    if (engine_delimiter(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    if (c == '"') c = '\'';
    if (c == ';' && last != ' ') put_char(' ');
    put_char(c);
    // The blank parts the two characters of a comment mark; the second one is written by the next
    // round of the loop.
    if ((c == '/' && (p[1] == '/' || p[1] == '*')) || (c == '*' && p[1] == '/')) put_char(' ');
  }
  return out;
}

namespace {

// A strain of the masonry that no analysis can run with: none, or no shortening.
bool no_shortening(double strain) { return !(strain < 0.0); }

// Reports the first material of the list whose eps_mu or eps_m is not negative. Shortening is
// negative here, so 0 is refused, and so is NaN, because no_shortening negates the comparison. An
// empty result means that the whole list passed.
template <class M>
CString check_masonry_strains(const Mv_ObjectList& list, const char* kind) {
  for (int i = 0; i < list.GetSize(); ++i) {
    const M* m = mv_list_at<M>(list, i);
    if (m == nullptr) continue;
    const struct {
      int label;
      double value;
    } strains[] = {{30881, m->eps_mu}, {30883, m->eps_m}};
    for (const auto& s : strains)
      if (no_shortening(s.value)) {
        CString text;
        text.Format("the %s \"%s\" holds %s = %g; no analysis can run with a strain that is no shortening (below 0)",
                    kind, text_of(m->name),
                    mv_localized_string(s.label).GetString(), s.value);
        return text;
      }
  }
  return CString();
}

// A material's stirrups that cannot be written: a steel that is no reinforcement of the
// project, or no spacing.
template <class M>
CString check_stirrups(const CDorsellDoc& doc, const Mv_ObjectList& list, const char* kind) {
  for (int i = 0; i < list.GetSize(); ++i) {
    const M* m = mv_list_at<M>(list, i);
    if (m == nullptr || m->stirrup_material_id == -1) continue;
    CString text;
    // An unknown steel is reported before a bad spacing, so a material with both gets the first
    // message. Materials with the id -1 have no stirrups and are passed over above.
    if (doc.find_reinforcement(m->stirrup_material_id) == nullptr)
      text.Format("the %s \"%s\" names the stirrup steel %d, which is no reinforcement of the project", kind,
                  text_of(m->name), m->stirrup_material_id);
    else if (!(m->stirrup_spacing > 0.0))
      text.Format("the %s \"%s\" has stirrups at a spacing of %g m", kind, text_of(m->name), m->stirrup_spacing);
    if (!text.IsEmpty()) return text;
  }
  return CString();
}

}  // namespace

CString check_material_input(const CDorsellDoc& doc) {
  // All six checks run while the array is filled; the order of the entries decides which reason is
  // returned when several fail.
  const CString reasons[] = {
      check_masonry_strains<Mv_Material_Masonry_Plain>(doc.plain_masonry, "masonry"),
      check_masonry_strains<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, "reinforced masonry"),
      check_stirrups<Mv_Material_Masonry_Reinf>(doc, doc.reinforced_masonry, "reinforced masonry"),
      check_stirrups<Mv_Material_ReinforcedConcrete>(doc, doc.reinforced_concrete, "reinforced concrete"),
      check_stirrups<Mv_Material_Lintel>(doc, doc.lintels, "lintel"),
      check_stirrups<Mv_Material_RCRing>(doc, doc.rc_rings, "RC ring"),
  };
  for (const CString& reason : reasons)
    if (!reason.IsEmpty()) return reason;
  return CString();
}

// Writes without any check. The document must be set, and for a pushover the factors must be
// computed and the checks passed; write_analysis_input sees to all of it.
void write_engine_input(const Mv_EngineInputSource& source, const Mv_Analysis_Information& analysis,
                        CZeltoWinDoc& input) {
  Writer(source, analysis, input).write();
}

// Returns true when the input is written. On a refusal it returns false with an empty input, puts
// the bare reason into refusal if that is given, and tells the user in a full sentence. The
// pushover factors in analysis are updated even when the analysis is then refused.
bool write_analysis_input(const Mv_EngineInputSource& source, Mv_Analysis_Information& analysis, CZeltoWinDoc& input,
                          CString* refusal) {
  // Without a project there is nothing to write (and nobody to tell).
  if (source.document == nullptr) {
    input.DeleteContents();
    return false;
  }
  // Must precede the checks, which test these factors for finite values.
  if (analysis.is_static == 0) compute_pushover_parameters(source, analysis);
  {
    CString reason = check_material_input(*source.document);
    // The material check comes first and its reason wins; the pushover data are looked at only
    // when the materials pass.
    if (reason.IsEmpty()) reason = check_pushover_input(source, analysis);
    if (!reason.IsEmpty()) {
      input.DeleteContents();
      const Mv_AnalysisKindInfo* info = nullptr;
      // Finds the entry that gives the analysis its localized name; a kind missing from the table
      // is shown as a question mark.
      for (const Mv_AnalysisKindInfo& k : MV_ANALYSIS_KINDS)
        if (k.kind == analysis.kind) info = &k;
      CString text = "The analysis ";
      text += info != nullptr ? source.document->load_localized_string(info->name_id) : CString("?");
      text += " is not run: ";
      text += reason;
      text += ".";
      if (refusal != nullptr) *refusal = reason;
      CDorsellDoc& doc = *source.document;
      // A reason that holds for every analysis of a run is shown once in that run.
      if (source.in_progress != 0 || doc.is_batch_mode() || reason == doc.shown_input_refusal)
        doc.report(text, MV_LOG_ERROR);
      else
        doc.show_message_box(text, MV_MB_ERROR);
      // Remembered so that the next analysis refused for the same reason goes to the report
      // instead of opening another message box. A successful write does not reset it here.
      doc.shown_input_refusal = reason;
      return false;
    }
  }
  write_engine_input(source, analysis, input);
  return true;
}
