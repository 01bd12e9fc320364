// FR: the smeared-crack (Rankine) material of the extended material library, an
// isotropic elastic 3D material in which up to three orthogonal cracks open when the
// normal stress in a crack direction exceeds the tensile strength, each softening along
// the tension-softening law TSL (held by value) over the crack band of the point. This
// file holds the material's data, parameters, text output, archive form and the hooks
// into the crack response and its state.
#pragma once

#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKTensorV/ZKEngEpsV_Templates.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankineState.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLaw.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace zk_fr_detail {

// Largest unloading factor: 1 would unload along a vertical line.
inline constexpr double kMaxUnload = 0.999999999999778;

inline constexpr const char* kNames[] = {
    "FT",           "F_T",     "RT",           "R_T",           "FIXED",
    "RADIAL_CRACKS", "Z_CRACKS", "RC_CU",        "FC_CU",         "SHEAR_FACTOR",
    "SHEAR",        "TENSION_STIFF", "TENSION_STIFFENING", "TSTIFF", "TSTIFFENING",
    "CRACK_SPACING", "CRACK_SPACING_MIN", "UNLOAD",     "UNLOADING"};
inline constexpr int kNameCount = 19;

// ZKInpFExc 503 with the value, raised through the input stream.
[[noreturn]] void illegal_real(double value);

// What the response needs of the material, independent of its law.
struct CrackParams {
  double E, ft, fixed, shear_factor, tension_stiff, crack_spacing, crack_spacing_min, unload;
  int fixed_on, radial_cracks, ideal_type;
};

// The law as the response sees it: stress at opening w and the maximal opening.
struct CrackLaw {
  const ZKSigmaCODLaw* law;
  double operator()(double w) const { return (*law)(w); }
  double maximal_cod() const { return law->maximal_cod(); }
};

// The response of a smeared-crack point (6 strain components); the state is committed
// when update is set. Returns the error measure.
double crack_response(const CrackParams& p, const CrackLaw& law, const RM& D, const RCV& de, bool update,
                      ZKMaterPoint& point, FRS& state, RCV& s, int thread);
// The secant stiffness (6 x 6) of the point's committed state.
void crack_secant_stiff(const CrackParams& p, const RM& D, FRS& state, RM& K);
// A new point: intact in all directions with the strength ft, the shear cracking moduli
// scaled by shear_factor.
void reset_crack_state(FRS& state, double ft, double shear_factor);
// After the elastic template has carried stress and strain into the configuration F
// (up to 3 x 3): the crack strain, the crack normals and the direction matrix.
void transform_crack_state(const RM& F, FRS& state, int thread);
// The crack result items, each name followed by suffix when one is given; ip_id and
// elem_id cache the register ids of the two "CRACK_ATTRIBUTES" items.
void register_crack_output_data(const char* suffix, int32_t& ip_id, int32_t& elem_id);

}  // namespace zk_fr_detail

template <class TSL, int n, int m, class Sig, class Eps, class SEps>
class FR : public ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> {
 public:
  typedef ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> elastic;

 private:
  ZK_DECLARE_TEMPLATE_OBJECT(FR, elastic)

 public:
  double fc = 0.0;
  double ft;
  TSL tsl;
  double fixed = 0.0;
  int32_t radial_cracks = 1;
  double shear_factor = 20.0;
  double tension_stiff = 0.0;
  double crack_spacing = 0.0;
  double unload = 0.0;
  double crack_spacing_min = 0.0;
  int32_t fixed_on = 0;
  int32_t crack_attr_ip_id = -1;
  int32_t crack_attr_elem_id = -1;

  FR() : FR(0) {}
  explicit FR(int thread) : elastic(thread), ft(3e6 * zk_plastic::stress_factor()) {
    E = 3e10 * zk_plastic::stress_factor();
    mu = 0.3;
    properties |= 0x100;
    this->calculate_elast_stiff();
    this->calculate_elast_compl();
  }
  FR(const double& e, const double& nu, const double& density, const double& expansion, const double& ft_,
     const TSL& law, int fixed_on_, const double& fixed_, const double& shear)
      : elastic(e, nu, density, expansion), ft(ft_), tsl(law), fixed(fixed_), shear_factor(shear), fixed_on(fixed_on_) {
    properties |= 0x100;
  }
  FR(const FR& src) : elastic(src), ft(src.ft), tsl(src.tsl) { copy_members(src); }
  ~FR() override = default;
  virtual FR& operator=(const FR& src) {
    elastic::operator=(src);
    ft = src.ft;
    tsl = src.tsl;
    copy_members(src);
    return *this;
  }

  CString description() const override { return "Rankine-fracture materials"; }
  int type_of_items() const override { return 7; }
  unsigned int data_format() const override { return 1; }

  int set_parameter(const CString& name, double& value) override {
    int taken = elastic::set_parameter(name, value);
    const int i = zk_plastic::find_name(name, zk_fr_detail::kNameCount, zk_fr_detail::kNames);
    if (i >= 0) {
      taken = 1;
      set_own(i, value);
    }
    taken |= tsl.set_parameter(name, value);
    return taken != 0 ? 1 : 0;
  }

  int get_parameter(const CString& name, double& value) override {
    int known = elastic::get_parameter(name, value);
    const int i = zk_plastic::find_name(name, zk_fr_detail::kNameCount, zk_fr_detail::kNames);
    if (i >= 0) {
      known = 1;
      value = own(i);
    }
    known |= tsl.get_parameter(name, value);
    return known != 0 ? 1 : 0;
  }

  // The parameters stay as read for the whole analysis.
  using elastic::change_parameter;
  int change_parameter(const CString& name, double&) override {
    zk_issue_message("ZKMaterials_Extended_A", 305, name);
    return 0;
  }

  void write() const override {
    elastic::write();
    zkout.setf(std::ios::scientific, std::ios::floatfield);
    zkout.precision(2);
    zkout << " ft " << ft;
    if (fixed_on == 1) zkout << " fixed " << fixed;
    if (radial_cracks != 1) zkout << " RADIAL_CRACKS " << radial_cracks;
    tsl.write();
    zkout.unsetf(std::ios::floatfield);
    zkout.precision(6);
  }

  ZKMaterState* create_state() const override {
    FRS* state = new (std::nothrow) FRS(0);
    if (state == nullptr)
      throw zk_make_exception<ZKAllocExc>(__LINE__, "ZKFractRankine", __TIMESTAMP__, "ZKUtils_MFC", 401);
    reset_state(*state);
    return state;
  }
  void reset_state(ZKMaterState& s) const override { zk_fr_detail::reset_crack_state(crack_state(s), ft, shear_factor); }

  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override {
    FRS& state = crack_state(*static_cast<ZKMaterState*>(point.state));
    if (de.rows() != 6) {
      FRS& copy = zk_basic_scratch<FRS>(65, thread_index);
      copy = state;
      const double r = const_cast<FR*>(this)->calculate_reduced_response(de, point, s);
      if (flag != UPDATE_STATE) state = copy;
      return r;
    }
    return zk_fr_detail::crack_response(params(), {&tsl}, get_elast_stiff(), de, flag == UPDATE_STATE, point, state,
                                        s, thread_index);
  }
  void secant_stiff(ZKMaterPoint& point, RM& K) override {
    FRS& state = crack_state(*static_cast<ZKMaterState*>(point.state));
    RM& K6 = zk_basic_scratch<RMD>(66, thread_index);
    zk_fr_detail::crack_secant_stiff(params(), get_elast_stiff(), state, K6);
    if (K.rows() == 6 || K.rows() == 0) {
      K = K6;
      return;
    }
    this->reduce_stiffness(K6, K);
  }
  void tangent_stiff(ZKMaterPoint& point, RM& K) override { secant_stiff(point, K); }
  void transform_state(const RM& F, ZKMaterPoint& point) const override {
    FRS& state = crack_state(*static_cast<ZKMaterState*>(point.state));
    elastic::transform_state(F, point);
    zk_fr_detail::transform_crack_state(F, state, thread_index);
  }
  void register_output_data(const CString& suffix) const override {
    elastic::register_output_data(CString());
    FR& self = const_cast<FR&>(*this);
    zk_fr_detail::register_crack_output_data(suffix.IsEmpty() ? nullptr : static_cast<const char*>(suffix),
                                             self.crack_attr_ip_id, self.crack_attr_elem_id);
  }

  void Serialize(CArchive& ar) override {
    elastic::Serialize(ar);
    if (ar.IsStoring()) {
      ar << ft << fixed_on << fixed << radial_cracks << shear_factor << tension_stiff << crack_spacing
         << crack_spacing_min << unload;
      tsl.Serialize(ar);
      return;
    }
    const int v = ZKObject::get_archive_version_id(FR::GetThisClass());
    ar >> ft >> fixed_on >> fixed;
    if (v >= 2) ar >> radial_cracks;
    if (v >= 3) ar >> shear_factor;
    tension_stiff = crack_spacing = crack_spacing_min = unload = 0.0;
    if (v >= 4) ar >> tension_stiff >> crack_spacing;
    if (v >= 7) ar >> crack_spacing_min;
    if (v >= 6) ar >> unload;
    tsl.Serialize(ar);
  }

 protected:
  static FRS& crack_state(ZKMaterState& s) {
    FRS* typed = dynamic_cast<FRS*>(&s);
    if (typed == nullptr) throw_zk(ZKException, 303, "0");
    return *typed;
  }
  zk_fr_detail::CrackParams params() const {
    return {E,     ft,     fixed,         shear_factor,  tension_stiff, crack_spacing, crack_spacing_min,
            unload, fixed_on, radial_cracks, static_cast<int>(ideal_type)};
  }

 private:
  void copy_members(const FR& src) {
    fixed_on = src.fixed_on;
    fixed = src.fixed;
    radial_cracks = src.radial_cracks;
    shear_factor = src.shear_factor;
    tension_stiff = src.tension_stiff;
    crack_spacing = src.crack_spacing;
    unload = src.unload;
    crack_spacing_min = src.crack_spacing_min;
    crack_attr_ip_id = crack_attr_elem_id = -1;
  }

  // Stores the value of keyword i first, then checks it: a rejected value stays.
  void set_own(int i, double value) {
    using zk_fr_detail::illegal_real;
    switch (i) {
      case 0: case 1: case 2: case 3:
        ft = value;
        if (!(value > 0.0)) illegal_real(value);
        return;
      case 4:
        fixed = value;
        fixed_on = 1;
        return;
      case 5: case 6:
        radial_cracks = static_cast<int32_t>(value);
        return;
      case 7: case 8:
        fc = value;
        if (!(value > 0.0)) illegal_real(value);
        return;
      case 9: case 10:
        shear_factor = value;
        break;
      case 11: case 12: case 13: case 14:
        tension_stiff = value;
        break;
      case 15:
        crack_spacing = value;
        break;
      case 16:
        crack_spacing_min = value;
        break;
      default:
        unload = value;
        if (!(value >= 0.0 && value <= zk_fr_detail::kMaxUnload)) illegal_real(value);
        return;
    }
    if (!(value >= 0.0)) illegal_real(value);
  }

  double own(int i) const {
    switch (i) {
      case 0: case 1: case 2: case 3: return ft;
      case 4: return fixed;
      case 5: case 6: return radial_cracks;
      case 7: case 8: return fc;
      case 9: case 10: return shear_factor;
      case 11: case 12: case 13: case 14: return tension_stiff;
      case 15: return crack_spacing;
      case 16: return crack_spacing_min;
      default: return unload;
    }
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TSL, int n, int m, class Sig, class Eps, class SEps>),
                             (FR<TSL, n, m, Sig, Eps, SEps>), FR,
                             (ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6>), 7,
                             "ZKFractRankine<INST_PARAMS_LIST_ZKFractRankine>::classFR")

typedef FR<TSL2, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>> FR_Hordijk;
typedef FR<TSL3, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>> FR_User;
typedef FR<TSL4, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>> FR_Hordijk2;
typedef FR<TSL5, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>> FR_FRC;

// The Hordijk instance under its own type name.
class FRH_3D : public FR_Hordijk {
  ZK_DECLARE_OBJECT(FRH_3D, FR_Hordijk)

 public:
  FRH_3D() : FR_Hordijk(0) {}
  FRH_3D(const FRH_3D& src) = default;
  ~FRH_3D() override = default;
  using FR_Hordijk::operator=;
  FRH_3D& operator=(const FRH_3D& src) {
    FR_Hordijk::operator=(src);
    return *this;
  }
};
