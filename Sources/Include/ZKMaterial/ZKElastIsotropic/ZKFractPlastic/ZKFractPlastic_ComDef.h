// FP: the fracture-plastic concrete material template. One 3D material made of two
// complete materials held by value: a smeared-crack material FRH for cracking in
// tension and a plasticity material GP for crushing in compression. It routes the
// parameters to both, checks that their strengths fit, archives them and at every point
// splits each strain increment between them (calculate_response_ZKFractPlastic.h). The
// point's state is FPS over the two part states. What differs between the instances
// (name, description, checks, the crack hand-over, output items) is their Kind.
#pragma once

#include <cmath>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlasticState_ComDef.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace zk_fp_detail {

// Units of an output item: those of the model's stress, length or force/length, a
// fixed text, or none.
enum Units { STRESS, LENGTH, FORCE_PER_LENGTH, NONE_TEXT, EMPTY };

template <class M>
struct Item {
  const char* label;
  void* (*value)(M& material);  // null: the item has no value
  int type;                     // 3 integer, 5 real
  Units units;
};

// What one instance of the template adds to the shared code.
template <class M>
struct Kind {
  const char* description;
  int32_t flag_bit;
  const Item<M>* items;
  int item_count;
  int type_beyond;       // item type beyond the table
  Units units_beyond;    // units beyond the table
  int type_beyond_from;  // own number from which type_beyond holds (up to it: 5)
  void (*check)(M& material, ZKFEModel* model);
  // The compressive-strength reduction from cracking; null: the plastic part keeps its own.
  void (*modify_plast_state)(const M& material, typename M::FractState& f, typename M::PlastState& p);
  bool abandoned;  // the response is no longer computed
  // A default of the instance beyond the template's; null: none.
  void (*construct)(M& material) = nullptr;
};

CString units_text(Units units);
// ZKMaterialExtendedAExc with the material's number as the argument.
[[noreturn]] void raise_check(int number, const ZKMaterial& material, const char* source, int line);
// The fracture block ("FRACTURING") 0, the plastic block ("PLASTIC") 1, else -1; after
// a block keyword ZKInpFExc 502 when the input ends.
int read_part_keyword();
// The largest of 0 and the three maximal crack strains.
double max_crack_strain(const RCV& max_fract_strain);
bool is_multiplier_name(const CString& name);
// 1 when sigma stays within the strength of every crack direction (rows of M are the
// crack normals), else 0.
int check_sigma(const Sig3D& sigma, const RM& M, const RCV& strength);

}  // namespace zk_fp_detail

template <int n, int m, class Sig, class Eps, class SEps0, class SEps1, class FRH, class GP_, class FRS_, class GPS_>
class FP : public ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> {
 public:
  typedef ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> elastic;
  typedef FPS<n, m, Sig, Eps, SEps0, SEps1, FRS_, GPS_> State;
  typedef FRS_ FractState;
  typedef GPS_ PlastState;

 private:
  ZK_DECLARE_TEMPLATE_OBJECT(FP, elastic)

 public:
  FRH fracture;
  GP_ plastic;
  double ft_multiplier = 2.0;
  // The user numbers of the model functions that the output items report, filled on request.
  int32_t function_numbers[6] = {};

  // Defined per instance: its description, checks, hand-over and output items.
  static const zk_fp_detail::Kind<FP>& kind();

  FP() : FP(0) {}
  explicit FP(int tag) : elastic(tag) {
    properties |= kind().flag_bit;
    ft_multiplier = 2.0;
    if (kind().construct != nullptr) kind().construct(*this);
  }
  FP(const double& e, const double& nu, const double& density, const double& expansion, const FRH& f, const GP_& p)
      : elastic(e, nu, density, expansion), fracture(f), plastic(p) {
    properties |= kind().flag_bit;
  }
  FP(const FP& src) : elastic(src), fracture(src.fracture), plastic(src.plastic), ft_multiplier(src.ft_multiplier) {}
  ~FP() override = default;
  virtual FP& operator=(const FP& src) {
    elastic::operator=(src);
    fracture = src.fracture;
    plastic = src.plastic;
    ft_multiplier = src.ft_multiplier;
    return *this;
  }

  void Serialize(CArchive& ar) override {
    elastic::Serialize(ar);
    if (ar.IsStoring()) {
      ar << ft_multiplier;
    } else {
      ft_multiplier = 2.0;
      if (ZKObject::get_archive_version_id(FP::GetThisClass()) > 1) ar >> ft_multiplier;
    }
    fracture.Serialize(ar);
    plastic.Serialize(ar);
  }

  CString description() const override { return kind().description; }
  int type_of_items() const override { return 7; }
  unsigned int data_format() const override { return 1; }

  // ---- output items: the elastic base's, then the instance's table ----
  int number_of_items() const override { return elastic::number_of_items() + kind().item_count; }
  CString item_label(int item) const override {
    const int k = item - elastic::number_of_items();
    if (k < 1) return elastic::item_label(item);
    return k <= kind().item_count ? CString(kind().items[k - 1].label) : CString("UNKNOWN");
  }
  int item_type(int item) const override {
    const int k = item - elastic::number_of_items();
    if (k < 1) return elastic::item_type(item);
    if (k <= kind().item_count) return kind().items[k - 1].type;
    return k < kind().type_beyond_from ? 5 : kind().type_beyond;
  }
  CString item_units(int item) const override {
    const int k = item - elastic::number_of_items();
    if (k < 1) return elastic::item_units(item);
    return zk_fp_detail::units_text(k <= kind().item_count ? kind().items[k - 1].units : kind().units_beyond);
  }
  void* item_ptr(int item) const override {
    const int k = item - elastic::number_of_items();
    if (k < 1) return elastic::item_ptr(item);
    if (k > kind().item_count || kind().items[k - 1].value == nullptr) return nullptr;
    return kind().items[k - 1].value(*const_cast<FP*>(this));
  }

  void write() const override {
    elastic::write();
    zkout << "\nFracturing Part ";
    fracture.write();
    zkout << "\nPlastic Part ";
    plastic.write();
  }

  int read() override {
    elastic::read();
    int blocks = 0;
    for (;;) {
      const int block = zk_fp_detail::read_part_keyword();
      if (block < 0) break;
      if (block == 0)
        fracture.read();
      else
        plastic.read();
      ++blocks;
    }
    fracture.calculate_elast_stiff();
    fracture.calculate_elast_compl();
    plastic.calculate_elast_stiff();
    plastic.calculate_elast_compl();
    return blocks;
  }

  // "FT" sets the fracture part's strength and the plastic part's times the multiplier;
  // every other name reaches the elastic base and both parts.
  int set_parameter(const CString& name, double& value) override {
    int taken = elastic::set_parameter(name, value);
    taken |= fracture.set_parameter(name, value);
    double v = value;
    if (zk_fp_detail::is_multiplier_name(name)) {
      take_multiplier(v);
      taken = 1;
    } else if (name.CompareNoCase("FT") == 0) {
      v *= ft_multiplier;
    }
    taken |= plastic.set_parameter(name, v);
    return taken != 0 ? 1 : 0;
  }
  using elastic::change_parameter;
  int change_parameter(const CString& name, double& value) override {
    int taken = elastic::change_parameter(name, value);
    taken |= fracture.change_parameter(name, value);
    double v = value;
    if (zk_fp_detail::is_multiplier_name(name)) {
      take_multiplier(v);
      return 1;
    }
    if (name.CompareNoCase("FT") == 0) v *= ft_multiplier;
    taken |= plastic.change_parameter(name, v);
    return taken != 0 ? 1 : 0;
  }
  int get_parameter(const CString& name, double& value) override {
    int known = elastic::get_parameter(name, value);
    known |= fracture.get_parameter(name, value);
    if (zk_fp_detail::is_multiplier_name(name)) {
      value = ft_multiplier;
      return 1;
    }
    if (name.CompareNoCase("FT") == 0) {
      double own = value;
      known |= plastic.get_parameter(name, own);
    } else {
      known |= plastic.get_parameter(name, value);
    }
    return known != 0 ? 1 : 0;
  }

  double get_fc(ZKMaterPoint&) const override { return plastic.yield_function.fc; }
  double get_ft(ZKMaterPoint&) const override { return fracture.ft; }
  double get_Gf(ZKMaterPoint&) const override { return fracture.tsl.Gf_fnc(); }

  void calculate_elast_stiff() override {
    elastic::calculate_elast_stiff();
    fracture.calculate_elast_stiff();
    plastic.calculate_elast_stiff();
  }
  void calculate_elast_compl() override {
    elastic::calculate_elast_compl();
    fracture.calculate_elast_compl();
    plastic.calculate_elast_compl();
  }
  void register_output_data(const CString& location) const override {
    elastic::register_output_data(location);
    fracture.register_output_data(location);
    plastic.register_output_data(location);
  }

  void check(ZKFEModel* model) override { kind().check(*this, model); }

  // ---- states, response and stiffness (calculate_response_ZKFractPlastic.h) ----
  ZKMaterState* create_state() const override {
    State* state = new (std::nothrow) State(thread_index);
    if (state == nullptr)
      throw zk_make_exception<ZKAllocExc>(201, "Sources/Include/ZKMaterial/ZKElastIsotropic/ZKFractPlastic/"
                                          "ZKFractPlastic_ComDef", __TIMESTAMP__, "ZKUtils_MFC", 401);
    reset_state(*state);
    return state;
  }
  void reset_state(ZKMaterState& s) const override;
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  void transform_state(const RM& T, ZKMaterPoint& point) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& D) override;
  void secant_stiff(ZKMaterPoint& point, RM& D) override;

  // The hooks through which each part's state acts on the other.
  void modify_fract_state(GPS_& p, ZKMaterPoint& point, FRS_& f) const;
  void modify_plast_state(FRS_& f, ZKMaterPoint&, GPS_& p) const {
    if (kind().modify_plast_state != nullptr) kind().modify_plast_state(*this, f, p);
  }

 protected:
  // The plastic part's tensile strength follows the fracture part's at the new multiplier.
  void take_multiplier(double v) {
    ft_multiplier = v;
    double ft = v * fracture.ft;
    plastic.set_parameter("FT", ft);
  }
  // The order test of the response: 1 when the stress opens or extends no crack.
  int check_fract_sigma(const RCV& sigma, FRS_& f) const {
    Sig3D s;
    for (int i = 1; i <= 6; ++i) s(i) = sigma(i);
    if constexpr (requires { fracture.check_sigma(s, f); })
      return fracture.check_sigma(s, f);
    else
      return zk_fp_detail::check_sigma(s, f.transformation(), f.strength());
  }
  static State& fp_state(ZKMaterState& s) {
    State* typed = dynamic_cast<State*>(&s);
    if (typed == nullptr) throw_zk(ZKException, 303, "0");
    return *typed;
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int n, int m, class Sig, class Eps, class SEps0, class SEps1, class FRH,
                                        class GP_, class FRS_, class GPS_>),
                             (FP<n, m, Sig, Eps, SEps0, SEps1, FRH, GP_, FRS_, GPS_>), FP,
                             (ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6>), 3,
                             "ZKFractPlastic<INST_PARAMS_LIST_ZKFractPlastic>::classFP")

#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/calculate_response_ZKFractPlastic.h"
