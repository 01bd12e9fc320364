// The microplane materials M4 (ZKVerezudaru4) and M7 (ZKMicroplane7) share their point
// state and their crack-band driver: in each principal direction of the strain a band
// of given width follows the microplane law, the rest of the element stays elastic, and
// the increment is split between the two until their stresses agree.
//
//   MATERIAL ... TYPE "ZKVerezudaru4" E e MU nu K1 k1 ... FC fc BAND_TENSION h BAND_COMPRESSION h
#pragma once

#include <cstdint>

#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackAttr.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKTensorV/ZKEngEpsV_Templates.h"

// The kernel history of a point.
class ZKMicroplaneStresses : public RCVD {
  ZK_DECLARE_OBJECT(ZKMicroplaneStresses, RCVD)

 public:
  ZKMicroplaneStresses() : RCVD(21) {}
  ZKMicroplaneStresses(const ZKMicroplaneStresses& src) = default;
  ~ZKMicroplaneStresses() override = default;
  explicit ZKMicroplaneStresses(int rows) : RCVD(rows) {}
  ZKMicroplaneStresses& operator=(const ZKMicroplaneStresses& src) {
    RCVD::operator=(src);
    return *this;
  }
  // Row 1 the volumetric stress, then normal and two shear stresses per microplane.
  CString description() const override { return "Microplane normal and shear stresses."; }
  unsigned int data_format() const override { return 1; }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
};

class ZKVerezudaru4State : public ZKElastState<Sig3D, EEps3D> {
  typedef ZKElastState<Sig3D, EEps3D> base_state;
  ZK_DECLARE_OBJECT(ZKVerezudaru4State, base_state)

 public:
  int32_t history_pos = 0, band_pos = 0, unloading_pos = 0, nonlinear_pos = 0, crack_pos = 0, performance_pos = 0,
          rate_pos = 0;

  ZKVerezudaru4State();
  ZKVerezudaru4State(const ZKVerezudaru4State& src) = default;
  ~ZKVerezudaru4State() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  ZKVerezudaru4State& operator=(const ZKVerezudaru4State& src);
  // The positions of the seven data after the base; schema 1 lacks the strain rate's.
  void Serialize(CArchive& ar) override;

  RCVD& microplane_state() { return *static_cast<RCVD*>(get_data(history_pos)); }
  EEps3D& eps_b() { return *static_cast<EEps3D*>(get_data(band_pos)); }
  EEps3D& eps_u() { return *static_cast<EEps3D*>(get_data(unloading_pos)); }
  EEps3D& eps_nl() { return *static_cast<EEps3D*>(get_data(nonlinear_pos)); }
  ZKCrackAttr& crack_attr() { return *static_cast<ZKCrackAttr*>(get_data(crack_pos)); }
  double& perf_index();
  RCVD& strain_rate() { return *static_cast<RCVD*>(get_data(rate_pos)); }
};

// What both microplane materials keep beside their law: the band, the rate switch, the
// strength and the size arguments of the point's size query.
struct ZKMicroplaneBand {
  int32_t np = 37;
  double fc = 0.0;
  double band_tension = 0.0, band_compression = 0.0;
  int32_t radial_cracks = 1;
  int32_t rate = 0;
  double given_size = 0.0, min_size = 0.0;

  // 1 for a keyword of the band, the strength or NP; bad values throw input error 503.
  // allowed_np: the plane counts the material's law has tables for.
  int set(const CString& name, double value, const int* allowed_np, int allowed_count);
  int get(const CString& name, double& value) const;
  // After a restore: NP one of allowed_np, the band widths and RADIAL_CRACKS as the input
  // takes them; else assertion error 303, which refuses the archive.
  void check_restored(const int* allowed_np, int allowed_count) const;
};

// The elastic base of both materials.
typedef ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> ZKMicroplaneElastic;

// One law evaluation for the band: start strain and increment in, stress out (global).
struct ZKMicroplaneLaw {
  virtual ~ZKMicroplaneLaw() = default;
  virtual void entry(const double* eps0, const double* deps, double* sig) = 0;
  // Copies the end-of-step history into the point's history.
  virtual void store(RCVD& history) = 0;
};

// The crack-band response of a six-component increment; fill is the largest share of
// the element the band may take; with crack_from_elastic the crack test compares the
// nonlinear strain with the elastic strain of the stress (M4), else with the increment
// outside the band (M7). scratch_slot and the next three are the thread's scratch slots.
double zk_microplane_band_response(ZKMicroplaneElastic& material, const ZKMicroplaneBand& band, double fill,
                                   bool crack_from_elastic, ZKMicroplaneLaw& law, const RCV& de, int flag,
                                   ZKMaterPoint& point, RCV& s, int scratch_slot);
// A response of fewer than six components (flag 0 commits it).
void zk_microplane_reduced_response(ZKMicroplaneElastic& material, int copy_slot, const RCV& de, int flag,
                                    ZKMaterPoint& point, RCV& s);
// Result attributes of both materials at "ELEMENT_IPS", "ELEMENT_NODES" and "ELEMENTS";
// M4 also offers the crack widths.
void zk_microplane_register_output(const CString& suffix, bool crack_widths);
// The 6 x 6 tangent of both, s s^T / (s . eps_b) but not below half the elastic
// stiffness; false (K untouched) when s . eps_b is not positive: the tangent is elastic.
bool zk_microplane_band_tangent(ZKMicroplaneElastic& material, ZKMaterPoint& point, RM& K);
ZKVerezudaru4State& zk_microplane_state(ZKMaterPoint& point);
// tangent_stiff of both, the 6 x 6 band tangent in the thread's scratch matrix of the
// slot. For a reduced request it answers that matrix (K untouched), which the material
// reduces to the point's idealisation; otherwise null, K holding the tangent.
const RM* zk_microplane_tangent(ZKMicroplaneElastic& material, int slot, ZKMaterPoint& point, RM& K);

class ZKVerezudaru4 : public ZKMicroplaneElastic {
  ZK_DECLARE_OBJECT(ZKVerezudaru4, ZKMicroplaneElastic)

 public:
  static constexpr int kStateCopySlot = 185;
  static constexpr int kTangentSlot = 186;
  static constexpr int kScratchSlot = 165;

  double k1 = 0.00015, k2 = 500.0, k3 = 15.0, k4 = 150.0;
  double c[21] = {0.62,   2.76, 4.0, 70.0, 2.5,  1.3,  50.0, 8.0, 1.3,  0.73, 0.2,
                  7000.0, 0.23, 0.8, 1.0,  0.02, 0.01, 1.0,  0.4, 0.14, 0.99};
  ZKMicroplaneBand band;

  ZKVerezudaru4();
  ZKVerezudaru4(const double& e, const double& nu, const double& density, const double& expansion, int np,
                const double& k1, const double& k2, const double& k3, const double& k4, const double& fc,
                const double& band_t, const double& band_c, int rate);
  ZKVerezudaru4(const ZKVerezudaru4& src);
  ~ZKVerezudaru4() override;
  virtual ZKVerezudaru4& operator=(const ZKVerezudaru4& src);

  void Serialize(CArchive& ar) override;
  CString description() const override { return "Bazant Microplane Material version M4"; }
  int type_of_items() const override { return 7; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return ZKMicroplaneElastic::number_of_items() + 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  using ZKMicroplaneElastic::change_parameter;
  int change_parameter(const CString& name, double& value) override;
  void write() const override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  double calculate_equivalent_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const;
  // The crack test and records in the principal frame: T the 6 x 6 strain transformation
  // into it, D the principal directions as columns, sig_p the principal-frame stress, L the
  // band size per direction. The number of cracks never decreases.
  void calculate_crack_attribs(const EEps3D& eps_nl, const EEps3D& eps_el, const RM& T, const RM& D,
                               const Sig3D& sig_p, const RCV& L, ZKCrackAttr& attr) const;
  // The band tangent s sT / (s . eps_b), never below half the elastic stiffness.
  void tangent_stiff(ZKMaterPoint& point, RM& K) override;
  void register_output_data(const CString& suffix) const override;

  // Instances in the process; the first initialises the kernel, the last releases it.
  static int count;
};

class ZKMicroplane7 : public ZKMicroplaneElastic {
  ZK_DECLARE_OBJECT(ZKMicroplane7, ZKMicroplaneElastic)

 public:
  static constexpr int kStateCopySlot = 211;
  static constexpr int kScratchSlot = 206;

  double k[5] = {0.00015, 110.0, 30.0, 100.0, 0.0001};
  double c[21] = {0.095,  0.176,  4.0,   50.0,   3500.0, 20.0, 0.1,    8.0,    0.012, 0.33, 0.5,
                  7000.0, 4500.0, 300.0, 4000.0, 60.0,   1.4,  0.0016, 1000.0, 1.8,   250.0};
  ZKMicroplaneBand band;

  ZKMicroplane7();
  ZKMicroplane7(double e, double nu, double density, double expansion, int np, double k1, double k2, double k3,
                double k4, double k5, double fc, double band_t, double band_c, int rate);
  ZKMicroplane7(const ZKMicroplane7& src);
  ~ZKMicroplane7() override;
  virtual ZKMicroplane7& operator=(const ZKMicroplane7& src);

  void Serialize(CArchive& ar) override;
  CString description() const override { return "Bazant Microplane Material version M7"; }
  int type_of_items() const override { return 7; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return ZKMicroplaneElastic::number_of_items() + 8; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  using ZKMicroplaneElastic::change_parameter;
  int change_parameter(const CString& name, double& value) override;
  void write() const override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  double calculate_equivalent_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const;
  void tangent_stiff(ZKMaterPoint& point, RM& K) override;
  void register_output_data(const CString& suffix) const override;

  static int count;
};
