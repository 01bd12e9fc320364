/*
 * Gives the project's materials their defaults, copies, ids and weights. Most defaults come
 * through mv_standard_value from the building standard of the open document, so what a new
 * material holds depends on the document open at that moment. Other objects refer to a material by
 * its id, and change_id therefore walks the document's lists and rewrites the references before it
 * changes the material's own id. Lintels, rings and reinforced concrete do not report a weight of
 * their own but look up the concrete they name.
 */
#include "Project/MvMaterials.h"

#include <cmath>

#include "Project/MvDorsellDoc.h"
#include "ZKUtils/ZKConvert.h"

ZK_IMPLEMENT_OBJECT(Mv_Material_Object, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(Mv_Material_Brick, Mv_Material_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_Material_Mortar, Mv_Material_Object, 2)
ZK_IMPLEMENT_OBJECT(Mv_Material_Masonry_Plain, Mv_Material_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_Material_Masonry_Reinf, Mv_Material_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_Material_Concrete, Mv_Material_Object, 2)
ZK_IMPLEMENT_OBJECT(Mv_Material_Reinforcement, Mv_Material_Object, 2)
ZK_IMPLEMENT_OBJECT(Mv_Material_Lintel, Mv_Material_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_Material_RCRing, Mv_Material_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_Material_ReinforcedConcrete, Mv_Material_Object, 1)

double mv_round3(double x) { return std::floor(1000.0 * x + 0.5) / 1000.0; }

// Without a document the built-in standard answers; it is created at the first such need and kept.
// An unknown key gives 0.0, which a caller cannot tell from a stored 0, so a misspelt key shows up
// as a zero factor and not as an error.
double mv_standard_value(const char* key) {
  static const Mv_Building_Standard built_in;
  const Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  const double* value = (doc != nullptr ? doc->building_standard : built_in).find_value(key);
  return value != nullptr ? *value : 0.0;
}

namespace {

// Calls f for every material of class T in the list.
template <class T, class F>
void for_each_in(Mv_ObjectList& list, F f) {
  // Entries for which mv_list_at gives null are skipped.
  for (int i = 0; i < list.GetSize(); ++i)
    if (T* m = mv_list_at<T>(list, i)) f(*m);
}

void rewrite(int32_t& field, int old_id, int new_id) {
  if (field == old_id) field = new_id;
}

// Bars carry their own material id, separate from that of the stirrups, so they are gone through
// one by one.
void rewrite_bars(Mv_Reinforcements_Heap& bars, int old_id, int new_id) {
  for (int i = 0; i < bars.GetSize(); ++i)
    if (Mv_Topology_Reinforcement* bar = bars.bar(i)) rewrite(bar->material_id, old_id, new_id);
}

// fb that gives fk with fm = 10 in group 1 with general-purpose mortar.
double default_fb(double fk) {
  // Solves fk = K * fb^alpha * 10^beta for fb. Unlike the derivation for old files, the result is
  // rounded to three decimals, so 14.28571 would become 14.286.
  const double K = mv_standard_value("k_Table_3_3_EN6_1_1_e1_1");
  const double alpha = mv_standard_value("alfa_Table_3_3_EN6_1_1_e1_1");
  const double beta = mv_standard_value("beta_Table_3_3_EN6_1_1_e1_1");
  return mv_round3(std::pow(fk / (std::pow(10.0, beta) * K), 1.0 / alpha));
}

// The weight of the concrete a section uses; 0 with the warning when it names none.
double concrete_weight(int concrete_id, int material_id, int style) {
  // Reading a weight can raise a message box: this happens if the section names no concrete and a
  // document is open. material_id serves just to name the section in that text. Without a document
  // the result is 0 and no message appears.
  CDorsellDoc* doc = CDorsellDoc::get_document();
  if (concrete_id == -1) {
    if (doc != nullptr) {
      CString text;
      text.Format(mv_localized_string(30889).GetString(), material_id);
      doc->show_message_box(text, style);
    }
    return 0.0;
  }
  // A concrete id naming no concrete of the project weighs nothing either.
  Mv_Material_Concrete* concrete = doc != nullptr ? doc->find_concrete(concrete_id) : nullptr;
  return concrete != nullptr ? concrete->get_weight() : 0.0;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Mv_Material_Object

void mv_copy_catalogue_brick(const Mv_CatalogueBrick& c, Mv_Material_Brick& b) {
  // The brick's id, its link and its selection are left alone, so a brick already used by masonry
  // can be refilled without breaking the references to it.
  b.name = c.name;
  b.group = c.group;
  b.fb = c.fb;
  // A catalogue unit without its horizontal strength gets the value the masonry derivation
  // takes for its group, so that the brick shows what is used.
  b.fbh = c.fbh != 0.0 ? c.fbh
                       : mv_standard_value(c.group == 1 || c.group == 2 ? "def_fb_horizontal_Group2"
                                                                        : "def_fb_horizontal_Group3");
  b.fk_dry_fix = c.fk_dry_fix;
  b.phi_fvk_dry_fix = c.phi_fvk_dry_fix;
  b.E_dry_fix = c.E_dry_fix;
  b.fvk0_dry_fix = c.fvk0_dry_fix;
  b.eps_mu = c.eps_mu;
  b.fk_m5 = c.fk_m5;
  b.fkh_m5 = c.fkh_m5;
  b.fvk0_m5 = c.fvk0_m5;
  b.fk_thin_layer = c.fk_thin_layer;
  b.phi_fvk_thin_layer = c.phi_fvk_thin_layer;
  b.fvk0_thin_layer = c.fvk0_thin_layer;
  b.E = c.E;
  b.G = c.G;
  b.length = c.length;
  b.depth = c.depth;
  b.height = c.height;
  b.precision = c.precision;
  b.groove = c.groove;
  b.infilled = c.infilled;
  b.reinforcement = c.reinforcement;
  b.confined = c.confined;
  b.picture = c.picture;
  b.product_sheet = c.product_sheet;
  b.set_weight(c.weight);
}

void mv_copy_catalogue_mortar(const Mv_CatalogueMortar& c, Mv_Material_Mortar& m) {
  // The mortar's other values and its id stay as they are.
  m.name = c.name;
  m.kind = c.kind;
  m.fm = c.fm;
  m.set_weight(c.weight);
}


// The copy keeps the id but links to the source itself, not to what the source was linked to: a
// source with id 7 and link 3 gives a copy with id 7 and link 7. The copy starts unselected.
Mv_Material_Object::Mv_Material_Object(const Mv_Material_Object& src)
    : ZKObject(src),
      id(src.id),
      linked_id(src.id),
      selected(0),
      name(src.name),
      weight(src.weight),
      option_flag(src.option_flag) {}

// Follows the same rule for link and selection as the copy constructor, and the two must stay
// alike. Assigning a material to itself would therefore also reset its link and selection.
Mv_Material_Object& Mv_Material_Object::operator=(const Mv_Material_Object& src) {
  ZKObject::operator=(src);
  id = src.id;
  linked_id = src.id;
  selected = 0;
  name = src.name;
  weight = src.weight;
  option_flag = src.option_flag;
  return *this;
}

double Mv_Material_Object::get_weight() { return weight; }

int Mv_Material_Object::set_weight(double value) {
  weight = value;
  return 1;
}

// Changes just the id. The derived versions first rewrite the references to their kind.
int Mv_Material_Object::change_id(int new_id) {
  id = new_id;
  return new_id;
}

// ---------------------------------------------------------------------------------
// References rewritten by change_id

int Mv_Material_Brick::change_id(int new_id) {
  // The walk compares with the current id, so id may change only after it. Without a document
  // there is nothing to rewrite, and the brick simply takes the new id.
  if (CDorsellDoc* doc = CDorsellDoc::get_document()) {
    for_each_in<Mv_Material_Masonry_Plain>(doc->plain_masonry, [&](auto& m) { rewrite(m.brick_id, id, new_id); });
    for_each_in<Mv_Material_Masonry_Reinf>(doc->reinforced_masonry,
                                           [&](auto& m) { rewrite(m.brick_id, id, new_id); });
  }
  id = new_id;
  return new_id;
}

int Mv_Material_Mortar::change_id(int new_id) {
  // Both masonry kinds name a mortar, so both lists are walked while id still holds the old value.
  if (CDorsellDoc* doc = CDorsellDoc::get_document()) {
    for_each_in<Mv_Material_Masonry_Plain>(doc->plain_masonry, [&](auto& m) { rewrite(m.mortar_id, id, new_id); });
    for_each_in<Mv_Material_Masonry_Reinf>(doc->reinforced_masonry,
                                           [&](auto& m) { rewrite(m.mortar_id, id, new_id); });
  }
  id = new_id;
  return new_id;
}

int Mv_Material_Concrete::change_id(int new_id) {
  if (CDorsellDoc* doc = CDorsellDoc::get_document()) {
    // One generic function serves four material types, because each has a concrete_id. Plain
    // masonry has none and is not visited.
    auto f = [&](auto& m) { rewrite(m.concrete_id, id, new_id); };
    for_each_in<Mv_Material_Masonry_Reinf>(doc->reinforced_masonry, f);
    for_each_in<Mv_Material_ReinforcedConcrete>(doc->reinforced_concrete, f);
    for_each_in<Mv_Material_Lintel>(doc->lintels, f);
    for_each_in<Mv_Material_RCRing>(doc->rc_rings, f);
  }
  id = new_id;
  return new_id;
}

int Mv_Material_Reinforcement::change_id(int new_id) {
  if (CDorsellDoc* doc = CDorsellDoc::get_document()) {
    const int old_id = id;
    // Masonry and reinforced concrete can name a reinforcement in three places: the vertical bars,
    // the stirrups and each single bar.
    auto vertical = [&](auto& m) {
      rewrite(m.vertical_material_id, old_id, new_id);
      rewrite(m.stirrup_material_id, old_id, new_id);
      rewrite_bars(m.bars, old_id, new_id);
    };
    // Lintels and rings have no vertical material, so this form leaves that field out; using the
    // other one for them would not compile.
    auto section = [&](auto& m) {
      rewrite(m.stirrup_material_id, old_id, new_id);
      rewrite_bars(m.bars, old_id, new_id);
    };
    for_each_in<Mv_Material_Masonry_Reinf>(doc->reinforced_masonry, vertical);
    for_each_in<Mv_Material_ReinforcedConcrete>(doc->reinforced_concrete, vertical);
    for_each_in<Mv_Material_Lintel>(doc->lintels, section);
    for_each_in<Mv_Material_RCRing>(doc->rc_rings, section);
    // Reinforcements linked to this one follow the new id as well, including this one if it is
    // linked to itself.
    for_each_in<Mv_Material_Reinforcement>(doc->reinforcements,
                                           [&](auto& m) { rewrite(m.linked_id, old_id, new_id); });
  }
  id = new_id;
  return new_id;
}

int Mv_Material_Masonry_Plain::change_id(int new_id) {
  // Windows are included because they too carry a masonry material, apart from their lintel's.
  if (CDorsellDoc* doc = CDorsellDoc::get_document()) {
    for_each_in<Mv_Topology_Wall>(doc->walls, [&](auto& w) { rewrite(w.material_id, id, new_id); });
    for_each_in<Mv_Topology_Window>(doc->windows, [&](auto& w) { rewrite(w.material_id, id, new_id); });
  }
  id = new_id;
  return new_id;
}

int Mv_Material_Masonry_Reinf::change_id(int new_id) {
  // The wall materials of three types share the wall's material_id, and the comparison looks at
  // the number alone. Their ids must therefore differ between the types, or walls of another type
  // would be rewritten too.
  if (CDorsellDoc* doc = CDorsellDoc::get_document())
    for_each_in<Mv_Topology_Wall>(doc->walls, [&](auto& w) { rewrite(w.material_id, id, new_id); });
  id = new_id;
  return new_id;
}

int Mv_Material_ReinforcedConcrete::change_id(int new_id) {
  if (CDorsellDoc* doc = CDorsellDoc::get_document())
    for_each_in<Mv_Topology_Wall>(doc->walls, [&](auto& w) { rewrite(w.material_id, id, new_id); });
  id = new_id;
  return new_id;
}

int Mv_Material_Lintel::change_id(int new_id) {
  // A window holds its lintel in a field of its own, so its masonry reference is not touched.
  if (CDorsellDoc* doc = CDorsellDoc::get_document())
    for_each_in<Mv_Topology_Window>(doc->windows, [&](auto& w) { rewrite(w.lintel_material_id, id, new_id); });
  id = new_id;
  return new_id;
}

int Mv_Material_RCRing::change_id(int new_id) {
  // The document does the rewriting for rings; it gets the old id and so must be called before the
  // assignment.
  if (CDorsellDoc* doc = CDorsellDoc::get_document()) doc->rewrite_rc_ring_references(id, new_id);
  id = new_id;
  return new_id;
}

// ---------------------------------------------------------------------------------
// Defaults

Mv_Material_Mortar::Mv_Material_Mortar() { weight = 1800.0; }

CString Mv_Material_Mortar::get_display_name() const {
  // The stored name may contain one of these tokens in place of a text. They are replaced in a
  // copy, so name keeps the token and the shown text can follow the language. A name without a
  // token comes back unchanged.
  static const struct {
    const char* token;
    int text_id;
  } TOKENS[] = {{"MV_NAME_GENERALPURPOSE", 30838},
                {"MV_NAME_LIGHTWEIGHT", 30839},
                {"MV_NAME_DRYFIX", 30840},
                {"MV_NAME_THINLAYER", 30841}};
  CString shown = name;
  for (const auto& t : TOKENS) shown.Replace(t.token, mv_localized_string(t.text_id).GetString());
  return shown;
}

// fb is worked back from an fk of 4.5, and fbh is then taken from fb. Members are initialised in
// the order of their declaration, so fb has to be declared before fbh.
Mv_Material_Masonry_Plain::Mv_Material_Masonry_Plain()
    : gamma_M(mv_standard_value("gamma_M_EN6_1_1")),
      phi_fvk(mv_standard_value("phi_fvk")),
      phi_fvlt(mv_standard_value("phi_fvlt")),
      fk_fmean(mv_standard_value("fmkfmm")),
      rho_n(mv_standard_value("rho_n")),
      rho_t(mv_standard_value("rho_t")),
      eta(mv_standard_value("eta_masonryplain")),
      fb(default_fb(4.5)),
      fbh(fb * mv_standard_value("k_Mult_Hor_Strength")) {
  // A base-class member cannot stand in the initialiser list, so the weight is set here.
  weight = 1800.0;
}

// As for plain masonry, fbh needs fb declared before it; the starting fk is 6.106 here. The
// standard's cover is multiplied by 1000, and the bar layout divides by 1000 again.
Mv_Material_Masonry_Reinf::Mv_Material_Masonry_Reinf()
    : fk_fmean(mv_standard_value("fmkfmm")),
      gamma_M(mv_standard_value("gamma_M_EN6_1_1")),
      phi_fvk(mv_standard_value("phi_fvk")),
      phi_fvlt(mv_standard_value("phi_fvlt")),
      cover(mv_standard_value("cover") * 1000.0),
      eta(mv_standard_value("eta_masonryreinf")),
      fb(default_fb(6.106)),
      fbh(fb * mv_standard_value("k_Mult_Hor_Strength")),
      rho_n(mv_standard_value("rho_n")),
      rho_t(mv_standard_value("rho_t")) {
  weight = 1800.0;
}

// Starts from the ordinary defaults and then takes over the values both kinds share, so whatever
// is not assigned below keeps its default. The new material has the same id as the plain one and
// is linked to it.
Mv_Material_Masonry_Reinf::Mv_Material_Masonry_Reinf(const Mv_Material_Masonry_Plain& plain)
    : Mv_Material_Masonry_Reinf() {
  name = plain.name;
  id = plain.id;
  weight = plain.weight;
  option_flag = plain.option_flag;
  linked_id = plain.id;
  selected = 0;
  fk = plain.fk;
  fkh = plain.fkh;
  fk_fmean = plain.fk_fmean;
  fvk0 = plain.fvk0;
  E = plain.E;
  G = plain.G;
  gamma_M = plain.gamma_M;
  ratio_r = plain.ratio_r;
  fvlt = plain.fvlt;
  fxk1 = plain.fxk1;
  fxk2 = plain.fxk2;
  rho_n = plain.rho_n;
  rho_t = plain.rho_t;
  phi_fvk = plain.phi_fvk;
  phi_fvlt = plain.phi_fvlt;
  eps_mu = plain.eps_mu;
  eps_m = plain.eps_m;
  eta = plain.eta;
  fb = plain.fb;
  fbh = plain.fbh;
  fk_initial = 6.106;
  fvk0_initial = 0.27;
  // The plain masonry's brick and mortar are not carried over; its brick serves below just for the
  // thickness.
  brick_id = 0;
  mortar_id = -1;
  concrete_id = 0;
  // Such a spacing reaches past the middle of an ordinary wall in one step. For L = 2 and a cover
  // of 50 the vertical layout then has one bar at -0.95 and one at 0.95 in each layer.
  s_vl = l_vl = s_vr = l_vr = s_v = 100.0;
  CDorsellDoc* doc = CDorsellDoc::get_document();
  const Mv_Material_Brick* brick = doc != nullptr ? doc->find_brick(plain.brick_id) : nullptr;
  // A brick depth of 365 gives a thickness of 0.365; without the brick it is 0.3.
  thickness = brick != nullptr ? brick->depth / 1000.0 : 0.3;
}

// The strains start with the values of class C12. update_from_class replaces them once a class is
// set.
Mv_Material_Concrete::Mv_Material_Concrete()
    : fcvk_fcvm(mv_standard_value("fcvkfcvm")),
      gamma_C(mv_standard_value("gamma_C_RC_EN2_1_1")),
      eps_cu3(mv_standard_value("eps_cu3_EN2_1_1_C12")),
      eps_c3(mv_standard_value("eps_c3_EN2_1_1_C12")),
      eta(mv_standard_value("eta_reinforcedconcrete")) {
  weight = 2500.0;
}

// area is computed from diameter, so diameter must be declared, and thereby initialised, before
// it.
Mv_Material_Reinforcement::Mv_Material_Reinforcement()
    : fyk(mv_standard_value("reinforcementDefaultFyk")),
      diameter(zkreal_to_zkint(mv_standard_value("reinforcementDefaultDiameter"))),
      E(mv_standard_value("reinforcementDefaultModulE")),
      fyk_fym(mv_standard_value("reinforcementDefaultFykFym")),
      gamma_S(mv_standard_value("gamma_S_RC_EN2_1_1")),
      area(bar_area(diameter)) {
  weight = mv_standard_value("reinforcementDefaultWeight");
}

double Mv_Material_Reinforcement::bar_area(int d) {
  // The cast makes the product a floating-point one, so a large diameter cannot overflow int. A
  // diameter of 10 gives 78.54.
  return mv_round3(static_cast<double>(d) * d * 3.1415926535 / 4.0);
}

double mv_stirrup_area(const Mv_Material_Reinforcement* steel, int branches) {
  // Dividing by 1000000 turns square millimetres into square metres: 2 branches of 78.54 give
  // 0.00015708. No steel gives an area of 0.
  return steel != nullptr ? branches * steel->area / 1000000.0 : 0.0;
}

// Outside design the factor is 1.0, so strengths divided by it stay unreduced.
double Mv_Material_Reinforcement::get_gamma_s(int design) { return design != 0 ? gamma_S : 1.0; }

Mv_BeamSection::Mv_BeamSection() : cover(mv_standard_value("cover") * 1000.0) {}
Mv_Material_ReinforcedConcrete::Mv_Material_ReinforcedConcrete()
    : rho_n(mv_standard_value("rho_n")),
      rho_t(mv_standard_value("rho_t")),
      cover(mv_standard_value("cover") * 1000.0) {}

// ---------------------------------------------------------------------------------
// Weights of the concrete sections

double Mv_Material_Lintel::get_weight() { return concrete_weight(concrete_id, id, 0); }
double Mv_Material_RCRing::get_weight() { return concrete_weight(concrete_id, id, 0); }
// Uses the error style for its message box, where lintel and ring pass 0.
double Mv_Material_ReinforcedConcrete::get_weight() { return concrete_weight(concrete_id, id, MV_MB_ERROR); }
