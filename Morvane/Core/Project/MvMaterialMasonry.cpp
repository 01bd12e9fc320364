// Derivation of plain and reinforced masonry from brick, mortar, concrete and the
// building standard (EN 1996-1-1: fk = K fb^alpha fm^beta by unit group and mortar).
#include <algorithm>
#include <cmath>

#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"

namespace {

// A catalogue value of the brick counts from this magnitude on.
constexpr double kPresent = 9.988079071044922e-5;
// Compares the magnitude, so negative strains count as well: -0.0035 is present, while 0.00005 or
// a stored 0 is treated as no value.
bool present(double x) { return std::fabs(x) >= kPresent; }

// Builds the name of a table value from unit group and column: base "k", group 2, column 1 reads
// "k_Table_3_3_EN6_1_1_e2_1". The callers check group and column first, so that no name outside
// the table's range is asked for.
double key(const char* base, int group, int column) {
  CString name;
  name.Format("%s_Table_3_3_EN6_1_1_e%d_%d", base, group, column);
  return mv_standard_value(name.GetString());
}

// Writes the changed values to the change log under the material's header.
class ChangeLog {
 public:
  // A nonzero no_log leaves doc_ null. That silences the log lines, but set() still stores its
  // values, so both modes derive the same material.
  ChangeLog(int no_log, int category_id, const CString& material_name) {
    doc_ = no_log == 0 ? CDorsellDoc::get_document() : nullptr;
    if (doc_ != nullptr) header_.Format("%s: %s", mv_localized_string(category_id).GetString(), material_name.GetString());
  }
  void operator()(int label_id, double old_value, double new_value) const {
    if (doc_ != nullptr) doc_->log_value_change(mv_localized_string(label_id), old_value, new_value, header_);
  }
  // Logs and stores.
  void set(int label_id, double& field, double value) const {
    (*this)(label_id, field, value);
    // Stored after the log call, which needs the field's previous content as the old value.
    field = value;
  }

 private:
  CDorsellDoc* doc_ = nullptr;
  CString header_;
};

// fbh of the brick, else the standard's default for its group.
double brick_fbh(const Mv_Material_Brick& brick) {
  // An exact 0 means that the brick has no value of its own. Groups 1 and 2 share one default,
  // every other group takes the Group3 one.
  if (brick.fbh != 0.0) return brick.fbh;
  return mv_standard_value(brick.group == 1 || brick.group == 2 ? "def_fb_horizontal_Group2"
                                                                : "def_fb_horizontal_Group3");
}

// fk and fkh by unit group and mortar kind; values the rule does not cover stay.
// Returns whether the precision rule applied.
bool compressive_strengths(const Mv_Material_Brick& brick, const Mv_Material_Mortar& mortar, double fb, double fbh,
                           double& fk, double& fkh) {
  // The caller passes fk and fkh in with the material's present values; a group or mortar without
  // a rule leaves them untouched, so they must be initialised before the call.
  const double fm = mortar.fm;
  const double k_mult = mv_standard_value("k_Mult_Hor_Strength");
  const int g = brick.group;
  // For a precision unit the mortar kind is not looked at and fm does not enter the formula. True
  // is returned even for a group outside 1 to 4, because the callers use it to decide whether the
  // brick's own declared strengths may replace the result.
  if (brick.precision != 0) {
    if (g >= 1 && g <= 4) {
      const double K = key("k", g, 2), alpha = key("alfa", g, 2);
      fk = K * std::pow(fb, alpha);
      fkh = K * k_mult * std::pow(fbh, alpha);
    }
    return true;
  }
  // Column 0 marks a mortar without a formula here, such as thin layer or dry fix on a unit that
  // is not a precision unit: fk and fkh then stay as passed in.
  const int column = mortar.kind == Mv_Material_Mortar::GENERAL_PURPOSE ? 1
                     : mortar.kind == Mv_Material_Mortar::LIGHTWEIGHT   ? 3
                                                                        : 0;
  if (column != 0 && g >= 1 && g <= 3) {
    const double K = key("k", g, column), alpha = key("alfa", g, column), beta = key("beta", g, column);
    // For example K = 0.5, fb = 10, alpha = 0.7, fm = 5 and beta = 0.3 give 0.5 * 5.01 * 1.62,
    // about 4.06.
    fk = K * std::pow(fb, alpha) * std::pow(fm, beta);
    fkh = K * k_mult * std::pow(fbh, alpha) * std::pow(fm, beta);
  }
  // Values declared for general purpose mortar with fm of exactly 5 replace the formula, each on
  // its own: a brick with just fk_m5 keeps the calculated fkh. This also serves groups that the
  // formula above does not cover.
  if (column == 1 && fm == 5.0) {
    if (brick.fk_m5 > 0.0) fk = brick.fk_m5;
    if (brick.fkh_m5 > 0.0) fkh = brick.fkh_m5;
  }
  return false;
}

// fvk0 of the standard before the brick's own values.
double standard_fvk0(const Mv_Material_Brick& brick, const Mv_Material_Mortar& mortar) {
  // The order decides: lightweight mortar wins over a precision unit, and fm is looked at last,
  // for the remaining combinations.
  if (mortar.kind == Mv_Material_Mortar::LIGHTWEIGHT) return mv_standard_value("f_vk0_EN6_1_1_Table_3_4_e1_3");
  if (brick.precision != 0) return mv_standard_value("f_vk0_EN6_1_1_Table_3_4_e1_2");
  return mv_standard_value(mortar.fm == 5.0 ? "f_vk0_EN6_1_1_Table_3_4_e2_1" : "f_vk0_EN6_1_1_Table_3_4_e1_1");
}

double groove_key(const Mv_Material_Brick& brick, const char* with_groove, const char* without) {
  return mv_standard_value(brick.groove != 0 ? with_groove : without);
}

// Bad thin-layer values of a brick: restored from the catalogue brick of the same name,
// else reported.
void check_thin_layer(CDorsellDoc& doc, Mv_Material_Brick& brick) {
  // 0 means no thin-layer value and 0 to 50 is accepted. Anything else goes on, for example -1 or
  // 60, and also NaN, since each comparison with it is false.
  if (brick.fk_thin_layer == 0.0 || (brick.fk_thin_layer >= 0.0 && brick.fk_thin_layer <= 50.0)) return;
  const bool batch = doc.is_batch_mode();
  // While a mesh is being generated in the desktop program, no question is asked: the problem goes
  // to the report and the brick stays as it is.
  const bool to_report = !batch && doc.is_mesh_generation_running();
  const Mv_Material_Brick* source = nullptr;
  for (int i = 0; i < doc.catalogue_bricks.GetSize() && source == nullptr; ++i) {
    const Mv_Material_Brick* b = mv_list_at<Mv_Material_Brick>(doc.catalogue_bricks, i);
    if (b != nullptr && b->name == brick.name) source = b;
  }
  // The program reads the country's catalogue into its product database.
  Mv_Material_Brick from_database;
  // Searched after the document's catalogue list and used just when that gave no match. The first
  // match sets source, which stops further copies. from_database is declared outside the loop
  // because source keeps pointing to it.
  for (const Mv_CatalogueBrick& c : doc.product_database.bricks)
    if (source == nullptr && c.name == brick.name) {
      mv_copy_catalogue_brick(c, from_database);
      source = &from_database;
    }
  if (source != nullptr) {
    const CString question =
        "Error: Brick in this material has unfortunately bad values for the thin layer. Do you want to restore "
        "default values from database?";
    if (to_report) {
      doc.report(question + "\n", MV_LOG_ERROR);
      return;
    }
    // A batch run restores without asking, as the first operand already decides.
    if (batch || doc.show_message_box(question, MV_MB_ERROR | 4) == MV_IDYES) {
      // The assignment replaces the whole brick, id included. Masonries refer to their brick by
      // id, so the project's id is put back; with the catalogue's id they would lose it.
      const int own_id = brick.id;
      brick = *source;
      brick.id = own_id;
    }
    return;
  }
  const CString text =
      "Error: Brick in this material has unfortunately bad values for the thin layer. Please delete this brick "
      "from database and add it again.";
  doc.log_change(text);
  if (to_report)
    doc.report(text + "\n", MV_LOG_ERROR);
  else if (!batch)
    doc.show_message_box(text, MV_MB_ERROR);
}

}  // namespace

namespace {

// The ultimate strain a new masonry of the brick takes from the catalogue: the brick's
// own, else the material's starting value; never of smaller magnitude than the elastic
// limit.
double catalogue_ultimate_strain(const Mv_Material_Brick* brick, double own, double eps_m) {
  // Strains are negative in compression, so std::min picks the larger magnitude. With eps_m =
  // -0.001 a unit value of -0.0035 stays, while -0.0005 becomes -0.001. An eps_m of 0 sets no
  // bound.
  const double unit = brick != nullptr && present(brick->eps_mu) ? brick->eps_mu : own;
  return eps_m < 0.0 ? std::min(unit, eps_m) : unit;
}

// Shared loop for both masonry kinds; limit supplies the kind's own rule for the ultimate strain.
// The result counts values, not materials: a masonry lacking both strains adds 2.
template <class M>
int mend_strains(CDorsellDoc& doc, Mv_ObjectList& list, const char* kind, double starting_eps_mu,
                 double (*limit)(const CDorsellDoc&, const M&, double)) {
  int mended = 0;
  for (int i = 0; i < list.GetSize(); ++i) {
    M* m = mv_list_at<M>(list, i);
    if (m == nullptr) continue;
    const auto note = [&](int label, double& field, double value) {
      CString line;
      line.Format("The project file holds %s = 0 for the %s \"%s\" (a value missing in files of earlier versions): "
                  "the catalogue's value %g is taken.",
                  mv_localized_string(label).GetString(), kind, m->name.GetString(), value);
      field = value;
      doc.mended_strains.push_back(doc.log_change(line));
      ++mended;
    };
    // The elastic limit comes first because limit() reads m->eps_m for its bound. Without a
    // positive E it cannot be calculated and stays 0. For example fk = 4 and E = 4000 give -0.001.
    if (m->eps_m == 0.0 && m->E > 0.0) note(30883, m->eps_m, -m->fk / m->E);
    if (m->eps_mu == 0.0) note(30881, m->eps_mu, limit(doc, *m, starting_eps_mu));
  }
  return mended;
}

double plain_limit(const CDorsellDoc& doc, const Mv_Material_Masonry_Plain& m, double own) {
  return catalogue_ultimate_strain(doc.find_brick(m.brick_id), own, m.eps_m);
}

// As the derivation has it: of the unit's and the concrete's ultimate strain the one of
// smaller magnitude.
double reinforced_limit(const CDorsellDoc& doc, const Mv_Material_Masonry_Reinf& m, double own) {
  // A unit strain of -0.002 beside a concrete eps_cu3 of -0.0035 gives -0.002, which eps_m may
  // then push to a larger magnitude. A missing concrete, or one without a negative eps_cu3, is
  // left out of the comparison.
  const Mv_Material_Brick* brick = doc.find_brick(m.brick_id);
  double unit = brick != nullptr && present(brick->eps_mu) ? brick->eps_mu : own;
  if (const Mv_Material_Concrete* c = doc.find_concrete(m.concrete_id); c != nullptr && c->eps_cu3 < 0.0)
    unit = std::fabs(unit) < std::fabs(c->eps_cu3) ? unit : c->eps_cu3;
  return m.eps_m < 0.0 ? std::min(unit, m.eps_m) : unit;
}

}  // namespace

// The starting strains come from freshly constructed materials, since the stored eps_mu of a
// material to be mended is 0 and cannot serve as its own fallback.
int CDorsellDoc::take_catalogue_strains() {
  mended_strains.clear();
  return mend_strains<Mv_Material_Masonry_Plain>(*this, plain_masonry, "masonry", Mv_Material_Masonry_Plain().eps_mu,
                                                 plain_limit) +
         mend_strains<Mv_Material_Masonry_Reinf>(*this, reinforced_masonry, "reinforced masonry",
                                                 Mv_Material_Masonry_Reinf().eps_mu, reinforced_limit);
}

// Returns 0 with the material unchanged when the document, brick or mortar is not found. The steps
// build on each other through the stored fields: fb and fbh feed fk, fk feeds E, and E feeds G and
// eps_m, so their order must be kept.
int Mv_Material_Masonry_Plain::compute_design_values(int no_log) {
  CDorsellDoc* doc = CDorsellDoc::get_document();
  if (doc == nullptr) return 0;
  Mv_Material_Brick* brick = doc->find_brick(brick_id);
  const Mv_Material_Mortar* mortar = doc->find_mortar(mortar_id);
  if (brick == nullptr || mortar == nullptr) return 0;
  const int kind = mortar->kind;
  // Runs before any brick value is read, because it may replace the brick's contents in place; the
  // pointer stays valid.
  if (kind == Mv_Material_Mortar::THIN_LAYER) check_thin_layer(*doc, *brick);
  const ChangeLog log(no_log, 30395, name);

  const double new_fbh = brick_fbh(*brick);
  log.set(30992, fb, brick->fb);
  log.set(30994, fbh, new_fbh);

  double new_fk = fk, new_fkh = fkh;
  // The brick's dry-fix or thin-layer strength replaces fk just when the precision rule applied;
  // fkh keeps the calculated value.
  if (compressive_strengths(*brick, *mortar, fb, fbh, new_fk, new_fkh)) {
    if (kind == Mv_Material_Mortar::DRY_FIX && brick->fk_dry_fix != 0.0) new_fk = brick->fk_dry_fix;
    if (kind == Mv_Material_Mortar::THIN_LAYER && brick->fk_thin_layer != 0.0) new_fk = brick->fk_thin_layer;
  }
  log.set(30363, fk, mv_round3(new_fk));
  log.set(30837, fkh, mv_round3(new_fkh));

  log.set(30371, fvlt, brick->fb * groove_key(*brick, "f_vlt_EN6_1_1_tg", "f_vlt_EN6_1_1_def"));
  double r = groove_key(*brick, "r_Eq_3_6_EN6_1_1_tg", "r_Eq_3_6_EN6_1_1_def");

  double new_fvk0 = standard_fvk0(*brick, *mortar);
  if (present(brick->fvk0_dry_fix) && kind == Mv_Material_Mortar::DRY_FIX) {
    new_fvk0 = brick->fvk0_dry_fix;
    r = 1.0;
  }
  if (present(brick->fvk0_thin_layer) && kind == Mv_Material_Mortar::THIN_LAYER) {
    new_fvk0 = brick->fvk0_thin_layer;
    r = 1.0;
  }
  // Comes last, so at fm = 5 it also overrides a dry-fix or thin-layer value set above, while a
  // ratio r of 1.0 set there remains.
  if (present(brick->fvk0_m5) && mortar->fm == 5.0) new_fvk0 = brick->fvk0_m5;
  log.set(30370, ratio_r, r);
  log.set(30364, fvk0, new_fvk0);

  double new_phi = mv_standard_value("phi_fvk");
  if (present(brick->phi_fvk_dry_fix) && kind == Mv_Material_Mortar::DRY_FIX)
    new_phi = brick->phi_fvk_dry_fix;
  else if (present(brick->phi_fvk_thin_layer) && kind == Mv_Material_Mortar::THIN_LAYER)
    new_phi = brick->phi_fvk_thin_layer;
  log.set(30846, phi_fvk, new_phi);

  // Uses the rounded fk stored above. A dry-fix masonry ignores the brick's general E: it takes
  // E_dry_fix, or this product when that is 0.
  double new_E = mv_standard_value("k_E") * fk;
  if (brick->E != 0.0 && kind != Mv_Material_Mortar::DRY_FIX)
    new_E = brick->E;
  else if (brick->E_dry_fix != 0.0 && kind == Mv_Material_Mortar::DRY_FIX)
    new_E = brick->E_dry_fix;
  log.set(30365, E, new_E);
  log.set(30366, G, brick->G != 0.0 ? brick->G : E * mv_standard_value("k_G"));

  // A brick without an ultimate strain (the catalogue gives none) keeps the material's own:
  // a strain of 0 would leave the masonry no compressive capacity.
  const double new_eps_mu = eps_mu > eps_m ? eps_m : present(brick->eps_mu) ? brick->eps_mu : eps_mu;
  log.set(30881, eps_mu, new_eps_mu);
  log.set(30883, eps_m, -fk / E);

  const double new_weight = mv_round3(brick->get_weight());
  // Logged on its own because the weight is stored through set_weight() instead of by assignment
  // to the field.
  log(30368, weight, new_weight);
  set_weight(new_weight);

  log.set(30369, gamma_M, mv_standard_value("gamma_M_EN6_1_1"));
  log.set(30096, fk_fmean, mv_standard_value("fmkfmm"));
  log.set(30777, rho_n, mv_standard_value("rho_n"));
  log.set(30778, rho_t, mv_standard_value("rho_t"));
  log.set(30855, phi_fvlt, mv_standard_value("phi_fvlt"));
  log.set(30993, eta, mv_standard_value("eta_masonryplain"));
  fxk1 = 0.0;
  fxk2 = 0.0;
  return 1;
}

// Follows the plain derivation but also needs the concrete, whose fck, E and G cap those of the
// masonry. Returns 0 before changing anything when one of the three materials is missing.
int Mv_Material_Masonry_Reinf::compute_design_values(int no_log) {
  CDorsellDoc* doc = CDorsellDoc::get_document();
  if (doc == nullptr) return 0;
  const Mv_Material_Brick* brick = doc->find_brick(brick_id);
  const Mv_Material_Mortar* mortar = doc->find_mortar(mortar_id);
  const Mv_Material_Concrete* concrete = doc->find_concrete(concrete_id);
  if (brick == nullptr || mortar == nullptr || concrete == nullptr) return 0;
  const int kind = mortar->kind;
  const ChangeLog log(no_log, 30396, name);

  const double new_fbh = brick_fbh(*brick);
  log.set(30992, fb, brick->fb);
  log.set(30994, fbh, new_fbh);

  log.set(30369, gamma_M, mv_standard_value("gamma_M_EN6_1_1"));
  log.set(30096, fk_fmean, mv_standard_value("fmkfmm"));
  log.set(30777, rho_n, mv_standard_value("rho_n"));
  log.set(30778, rho_t, mv_standard_value("rho_t"));
  log.set(30855, phi_fvlt, mv_standard_value("phi_fvlt"));
  log.set(30993, eta, mv_standard_value("eta_masonryreinf"));

  double new_fk = fk, new_fkh = fkh;
  if (compressive_strengths(*brick, *mortar, fb, fbh, new_fk, new_fkh)) {
    if (kind == Mv_Material_Mortar::DRY_FIX && brick->fk_dry_fix != 0.0) new_fk = brick->fk_dry_fix;
  }
  // A calculated 14 with a concrete of fck = 12 gives 12. E and the elastic strain below follow
  // from this capped value; fkh is not capped.
  log.set(30363, fk, std::min(concrete->fck, mv_round3(new_fk)));
  log.set(30837, fkh, mv_round3(new_fkh));

  // Must be stored before r is initialised from ratio_r below; the later set changes it just when
  // a dry-fix brick value makes r 1.0.
  log.set(30370, ratio_r, groove_key(*brick, "r_Eq_3_6_EN6_1_1_tg", "r_Eq_3_6_EN6_1_1_def"));

  const double c = standard_fvk0(*brick, *mortar);
  double new_fvk0 = c, new_fvlt = concrete->fcvk, r = ratio_r;
  // With fcvk = 0.3, a standard value of 0.4 gives 0.3 for both fvk0 and fvlt. A standard value of
  // 0.2 keeps fvk0 at 0.2, and fvlt becomes the smaller of 0.3 and the brick's share of fb.
  if (c > concrete->fcvk)
    new_fvk0 = concrete->fcvk;
  else
    new_fvlt = std::min(concrete->fcvk, brick->fb * groove_key(*brick, "f_vlt_EN6_1_1_tg", "f_vlt_EN6_1_1_def"));
  if (present(brick->fvk0_dry_fix) && kind == Mv_Material_Mortar::DRY_FIX) {
    new_fvk0 = brick->fvk0_dry_fix;
    r = 1.0;
  }
  if (present(brick->fvk0_m5) && mortar->fm == 5.0) new_fvk0 = brick->fvk0_m5;
  log.set(30370, ratio_r, r);
  log.set(30371, fvlt, new_fvlt);
  log.set(30364, fvk0, new_fvk0);

  log.set(30846, phi_fvk,
          present(brick->phi_fvk_dry_fix) && kind == Mv_Material_Mortar::DRY_FIX ? brick->phi_fvk_dry_fix
                                                                                : mv_standard_value("phi_fvk"));

  double candidate = mv_standard_value("k_E") * fk;
  if (present(brick->E) && kind != Mv_Material_Mortar::DRY_FIX)
    candidate = brick->E;
  else if (brick->E_dry_fix != 0.0 && kind == Mv_Material_Mortar::DRY_FIX)
    candidate = brick->E_dry_fix;
  log.set(30365, E, std::min(concrete->E, candidate));
  // E is already capped by the concrete here, so a G derived from it carries that cap before its
  // own limit is applied.
  const double g_candidate = brick->G != 0.0 ? brick->G : E * mv_standard_value("k_G");
  log.set(30366, G, std::min(concrete->G, g_candidate));

  const double new_weight = mv_round3(const_cast<Mv_Material_Brick*>(brick)->get_weight());
  log(30368, weight, new_weight);
  set_weight(new_weight);

  // The ultimate strain of smaller magnitude (the concrete's on a tie), then the elastic limit.
  // A brick without an ultimate strain stands in with the material's own, as in plain masonry.
  const double unit_limit = present(brick->eps_mu) ? brick->eps_mu : eps_mu;
  // With -0.002 for the brick and -0.0035 for the concrete the limit is -0.002. An elastic strain
  // of -0.001 leaves eps_mu at -0.002, one of -0.003 moves it to -0.003, so eps_mu is not smaller
  // in magnitude than eps_m.
  const double limit = std::fabs(unit_limit) < std::fabs(concrete->eps_cu3) ? unit_limit : concrete->eps_cu3;
  const double elastic = -fk / E;
  log.set(30881, eps_mu, std::min(limit, elastic));
  log.set(30883, eps_m, elastic);
  fxk1 = 0.0;
  fxk2 = 0.0;
  return 1;
}
