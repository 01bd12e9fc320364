// Durability loads: the carbonation and the chloride ingress of concrete elements, and
// the corrosion of the reinforcement near their exposed faces that follows. Neither
// adds to the right-hand side; each step advances per-node histories kept in the
// elements ("CARBONATION", "CHLORIDES" array sets) and lowers the remaining area
// fractions of reinforcement points ("CCorrosion", "ClCorrosion" array sets). The sets
// live in the elements' total lists, which keep them through the analysis (the current
// lists are emptied before every step).
// Inside these loads times are in years, lengths in mm, contents in kg/m^3, stresses in MPa.
//
//   LOAD CARBONATION <element-load keywords> WATER_MASS w CEMENT_MASS c SCM_MASS s K_CO2 k
//        CO2 c RH h CONCRETE_COVER d NODES "list" [MERGE|MERGE_ADVANCED] MERGE_STRING "s"
//        TYPE_STRING "s" NO_ELEM_OUTPUT RH_AVER h <corrosion keywords>
//   LOAD CHLORIDES <element-load keywords> D_REF d TIME_D_REF t M_COEFF m TIME_M_COEFF t
//        CS c CL_CRIT c CONCRETE_COVER d NODES "list" ... CEMENT_MASS c T_AVER_OFFSET t
//   corrosion keywords: A1 A2 A3 F_T_CH W_D B R_CORR DX_CORR_DT_SPALLING MAX_REINF_DEPTH
//        MAX_CORR_DT PSI TIME_FNC_ID IMMEDIATE_UPDATE_CORROSION_ON|_OFF
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKFEModel/ZKTimeTempHumid.h"
#include "ZKLoad/ZKElementLoad.h"

class ZKFEModel;
class ZKData_CURRENT_ELEM_TEMPERATURE_INCR$;

// (element group, element, point index) -> smallest remaining area fraction of the step.
typedef std::map<std::tuple<int, int, int>, double> ZKCorrosionMap;
// One array per element node or reinforcement point.
typedef AO_UM<AB_UM<double, double>, AB_UM<double, double>&> ZKDurabilityArraySet;

inline constexpr const char* ZK_CARBONATION_CORROSION_NAME = "CCorrosion";
inline constexpr const char* ZK_CHLORIDE_CORROSION_NAME = "ClCorrosion";
inline constexpr const char* ZK_CARBON_REINF_NODES = "CORRODED_CARBON_REINF_NODES";
inline constexpr const char* ZK_CHLOR_REINF_NODES = "CORRODED_CHLOR_REINF_NODES";

// The corrosion parameters both loads read with the same keywords (stored units:
// A1, A2 m; A3 m/MPa; F_T_CH MPa; W_D mm; DX_CORR_DT_SPALLING micrometres per year;
// MAX_REINF_DEPTH model length; MAX_CORR_DT years).
struct ZKCorrosionParams {
  double A1 = 7.44e-05, A2 = 7.3e-06, A3 = -1.74e-05, F_T_CH = 3.5, W_D = 1.0, B = 9.5, R_CORR = 1.0;
  double DX_CORR_DT_SPALLING = 30.0, MAX_REINF_DEPTH = 0.0, MAX_CORR_DT = 1.0 / 12.0, PSI = 1.0;
  SId<int, int, ZKFunction> time_function;
  int32_t immediate_update = 0;
};

struct ZKExposedFace;

// The load-specific parts of the corrosion of one point.
class ZKCorrosionModel {
 public:
  virtual ~ZKCorrosionModel() = default;
  virtual double induction_time(double w_mm, double cover_mm) = 0;
  virtual double cracking_penetration(double d_mm, double cover_mm) const = 0;
  virtual double spalling_penetration(double w_mm, double x_cr) const = 0;
  // The point lies in the face with the weights of the face's nodes, at the cover (mm).
  virtual void point_in_face(const ZKExposedFace&, const double* /*weights*/, double /*cover_mm*/) {}
  // Current density of a sub-step at corrosion age tau (years) after the induction time T_ind.
  virtual double current_density(double tau, double T_ind) const = 0;
  virtual double penetration_rate(double i, int spalled) const = 0;
  virtual const ZKCorrosionParams& corrosion_params() const = 0;
};

// A reinforcement point to be corroded: its entry `index` (1-based) in the array set of
// `element` (which has `points` entries), node id, position (model units), bar area A0
// (model units) and half thickness h_s.
struct ZKReinfPoint {
  int group = 0, element_index = 0, index = 0, node_id = 0;
  double x[3] = {0.0, 0.0, 0.0};
  double A0 = 0.0, h_s = 0.0;
  ZKElement* element = nullptr;
  int points = 0;
};

// An exposed face: 2 (edge), 3 or 4 corner coordinates and their element node numbers.
struct ZKExposedFace {
  int count = 0;
  double x[4][3] = {};
  int nodes[4] = {0, 0, 0, 0};
};

// The search grid of a load's step: the widened box of the model's nodes, the cell
// counts and the cell maps of the reinforcement (pairs of group and element maps of
// discrete reinforcement, embedded shells and embedded beams).
typedef AO_UM<AO_UM<AO_UM<AB_UM<int, int>, AB_UM<int, int>&>, AO_UM<AB_UM<int, int>, AB_UM<int, int>&>&>,
              AO_UM<AO_UM<AB_UM<int, int>, AB_UM<int, int>&>, AO_UM<AB_UM<int, int>, AB_UM<int, int>&>&>&>
    ZKCellMap;
struct ZKReinfSearchGrid {
  double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0};
  int n[3] = {1, 1, 1};
  int three_d = 1;
  ZKCellMap* maps[6] = {};
};

// One reinforcement point against the exposed faces of one element (see the load
// classes): F_L model length -> mm, w crack width (model length), t and t_prev in years,
// face_tol the inside tolerance. Node ids of points inside a face are appended to nodes.
// Returns the number of faces that contained the point.
int zk_update_reinf_point_corrosion(ZKCorrosionModel& model, const char* array_name,
                                    const std::vector<ZKExposedFace>& faces, const ZKReinfPoint& point, double F_L,
                                    double w, double t, double t_prev, double face_tol, ZKCorrosionMap& map,
                                    AB_UM<int, int>* nodes);
// The exposed faces of an element by its shape number: the faces of the shape's table
// whose nodes all have their bit (1-based element node) set in mask, in table order.
std::vector<ZKExposedFace> zk_exposed_faces(ZKFEModel* model, ZKElement& element, int shape, unsigned mask);
// The grid of cells of size 1.05 depth over the model, with its cell maps (kept in the
// model's step objects; built when missing or of another grid).
void zk_setup_reinf_search_grid(ZKFEModel* model, double depth, ZKReinfSearchGrid& grid);
// The corrosion points of one reinforcement element: kind 0 discrete reinforcement,
// 1 embedded layered shell, 2 embedded beam.
void zk_reinf_element_points(ZKFEModel* model, int kind, int g, int e, std::vector<ZKReinfPoint>& points);
// Every reinforcement point of the cells around the exposed element (widened by the
// load's MAX_REINF_DEPTH) against the element's exposed faces.
void zk_corrode_reinf_near_element(ZKFEModel* model, ZKReinfSearchGrid& grid, ZKElement& exposed,
                                   const std::vector<ZKExposedFace>& faces, ZKCorrosionModel& load,
                                   const char* array_name, double F_L, double w, double t, double t_prev,
                                   double face_tol, ZKCorrosionMap& map, AB_UM<int, int>* nodes);
// Registers the result "SELECTION_IDS_" + name of the model's named list (once).
void zk_register_list_result(ZKFEModel* model, const char* name);
// Writes map entries into the named array sets of the model's elements.
void zk_write_corrosion_map(ZKFEModel* model, const ZKCorrosionMap& map, const char* array_name);
// The element's named array set, created (one empty array per entry) or resized to n.
ZKDurabilityArraySet* zk_element_array_set(ZKElement& element, const char* name, int n);
// The corrosion array set of a reinforcement element, created with n entries of 1.
ZKDurabilityArraySet* zk_corrosion_array_set(ZKElement& element, const char* name, int n);

class ZKElementCarbonationLoad : public ZKElementLoad, public ZKCorrosionModel {
  ZK_DECLARE_OBJECT(ZKElementCarbonationLoad, ZKElementLoad)

 public:
  double water = 200.0, cement = 400.0, scm = 50.0, k_co2 = 0.5, co2 = 0.00036, rh = 0.5, cover = 20.0;
  double K = 0.0;
  double depth_h = 0.0, time_h = 0.0, crack_h = 0.0, induction_h = 0.0;  // scratch history
  CString nodes_name;
  int32_t reserved = 0;
  CString merge_string, type_string;
  ZKCorrosionParams corrosion;
  double rh_aver = 0.6;
  double face_tol = 0.001;
  int32_t no_elem_output = 0;  // not archived
  // Scratch of the corrosion of an element: its creep history (or none) and the years
  // per model time unit.
  ZKTimeTempHumidHistory* creep_history = nullptr;
  double years_per_time = 1.0;

  ZKElementCarbonationLoad() = default;
  ZKElementCarbonationLoad(const ZKElementCarbonationLoad& src);
  ~ZKElementCarbonationLoad() override = default;
  ZKElementCarbonationLoad& operator=(const ZKElementCarbonationLoad& src);

  void Serialize(CArchive& ar) override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return number_of_elem_load_items() + 13; }
  int read() override;
  void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) override;
  int is_incremental() override { return 0; }
  int apply_lc_multip() override { return 0; }
  // One step of the load.
  void assemble_rhs_bc(double lc_coeff, int lc_id, ZKBoundaryDecorationMap& map, ZKCorrosionMap& corrosion_map);

  void setup(double x);
  double giveCarbonationDepth(double t, double w);
  double giveInductionTime_(double w, double cover_mm);
  double i_corr_fnc_(double rh) const;
  double x_corr_cr_fnc_(double d, double c) const;
  double x_corr_sp_fnc_(double w, double x_cr) const;
  double dx_corr_dt_fnc_(double i, int spalled) const;
  std::string attribute_name() const;

  // ZKCorrosionModel
  double induction_time(double w_mm, double cover_mm) override { return giveInductionTime_(w_mm, cover_mm); }
  double cracking_penetration(double d, double c) const override { return x_corr_cr_fnc_(d, c); }
  double spalling_penetration(double w, double x_cr) const override { return x_corr_sp_fnc_(w, x_cr); }
  // With a creep history the humidity of the history at the sub-step's absolute time.
  double current_density(double tau, double T_ind) const override;
  double penetration_rate(double i, int spalled) const override { return dx_corr_dt_fnc_(i, spalled); }
  const ZKCorrosionParams& corrosion_params() const override { return corrosion; }
};

class ZKElementChloridesLoad : public ZKElementLoad, public ZKCorrosionModel {
  ZK_DECLARE_OBJECT(ZKElementChloridesLoad, ZKElementLoad)

 public:
  double D_ref = 31.53, t_ref = 10.0, m = 0.66, t_c = 30.0, cover = 20.0, C_s = 0.103, C_crit = 0.014;
  double conc_crack_h = 0.0, ind_crack_h = 0.0, conc_factor_h = 1.0, ind_factor_h = 1.0;  // scratch history
  CString nodes_name;
  int32_t reserved = 0;
  CString merge_string, type_string;
  ZKCorrosionParams corrosion;
  double cement = 250.0;
  double T_offset = 25.0;
  double face_tol = 0.001;
  int32_t no_elem_output = 0;  // not archived
  // Scratch of the corrosion of one point: content at the point and temperature (K).
  double point_content = 0.0, point_temperature = 298.15, multiplier = 1.0;
  // Scratch of the corrosion of an element: its node arrays, its group and element, the
  // total-temperature attribute (or none), its creep history (or none), the years per
  // model time unit and the model's base temperature.
  ZKDurabilityArraySet* face_arrays = nullptr;
  int exposed_group = 0, exposed_element = 0;
  ZKData_CURRENT_ELEM_TEMPERATURE_INCR$* temperature_attr = nullptr;
  ZKTimeTempHumidHistory* creep_history = nullptr;
  double years_per_time = 1.0, base_temperature = 0.0;

  ZKElementChloridesLoad();
  ZKElementChloridesLoad(const ZKElementChloridesLoad& src);
  ~ZKElementChloridesLoad() override = default;
  ZKElementChloridesLoad& operator=(const ZKElementChloridesLoad& src);

  void Serialize(CArchive& ar) override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return number_of_elem_load_items() + 12; }
  int read() override;
  void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) override;
  int is_incremental() override { return 0; }
  int apply_lc_multip() override { return 0; }
  void assemble_rhs_bc(double lc_coeff, int lc_id, ZKBoundaryDecorationMap& map, ZKCorrosionMap& corrosion_map);

  void setup();
  double apparent_diffusion(double t) const;
  // Advances a crack history (w_h, F) to w; returns F.
  static double crack_factor(double& w_h, double& F, double w);
  double giveConcentrationAtReinforcement(double a, double t, double w, double d);
  double recalcConcentrationAtReinforcement(double a, double C_r, double d, double d_r) const;
  double giveInductionTime_(double a, double w, double cover_mm);
  double i_corr_fnc_(double Cl, double T, double tau) const;
  double x_corr_cr_fnc_(double d, double c) const;
  double x_corr_sp_fnc_(double w, double x_cr) const;
  double dx_corr_dt_fnc_(double i, int spalled) const;
  std::string attribute_name() const;

  double induction_time(double w_mm, double cover_mm) override { return giveInductionTime_(multiplier, w_mm, cover_mm); }
  double cracking_penetration(double d, double c) const override { return x_corr_cr_fnc_(d, c); }
  double spalling_penetration(double w, double x_cr) const override { return x_corr_sp_fnc_(w, x_cr); }
  void point_in_face(const ZKExposedFace& face, const double* weights, double cover_mm) override;
  double current_density(double tau, double T_ind) const override;
  // The temperature (model unit) in kelvin.
  double kelvin(double T) const;
  double penetration_rate(double i, int spalled) const override { return dx_corr_dt_fnc_(i, spalled); }
  const ZKCorrosionParams& corrosion_params() const override { return corrosion; }
};

// The per-node results of a durability load: positions 5 and 6 of the node's array in
// the element's array set of the attribute's name.
class ZKDurabilityNodeAttr : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKDurabilityNodeAttr, ZKElemNodalDataAttr)

 public:
  AB_UM<double, double> values;  // the node's two results last handed out

  ZKDurabilityNodeAttr() = default;
  ZKDurabilityNodeAttr(const char* name) : ZKElemNodalDataAttr(name, 6, 2, 1, 1) {}
  ZKDurabilityNodeAttr(const ZKDurabilityNodeAttr& src) = default;
  ZKDurabilityNodeAttr& operator=(const ZKDurabilityNodeAttr& src) = default;

  CString description() const override { return label_text; }
  int type_of_items() const override { return 5; }
  int item_type(int item) const override { return item >= 1 && item <= 2 ? 5 : 0; }
  int number_of_items() const override { return 2; }
  void* item_ptr(int item) const override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 protected:
  virtual int key_offset() const { return 20; }
};

class ZKData_CARBONATION : public ZKDurabilityNodeAttr {
  ZK_DECLARE_OBJECT(ZKData_CARBONATION, ZKDurabilityNodeAttr)

 public:
  ZKData_CARBONATION() : ZKDurabilityNodeAttr("CARBONATION_AT_") {}
  explicit ZKData_CARBONATION(const char* name);
  CString item_label(int item) const override;
  CString item_units(int item) const override;
};

class ZKData_CHLORIDES : public ZKDurabilityNodeAttr {
  ZK_DECLARE_OBJECT(ZKData_CHLORIDES, ZKDurabilityNodeAttr)

 public:
  ZKData_CHLORIDES() : ZKDurabilityNodeAttr("CHLORIDES_AT_") {}
  explicit ZKData_CHLORIDES(const char* name);
  CString item_label(int item) const override;
  CString item_units(int item) const override;

 protected:
  int key_offset() const override { return 18; }
};

// Area loss of the reinforcement points, 1 - remaining fraction, per element node.
class ZKData_REINF_CORROSION : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_REINF_CORROSION, ZKElemNodalDataAttr)

 public:
  const AB_UM<double, double>* chlorides = nullptr;   // entries of the point last accessed
  const AB_UM<double, double>* carbonation = nullptr;
  double value = 0.0;

  ZKData_REINF_CORROSION() : ZKElemNodalDataAttr("REINF_CORROSION", 6, 2, 0, 1) {}
  explicit ZKData_REINF_CORROSION(const char* name);
  ZKData_REINF_CORROSION(const ZKData_REINF_CORROSION& src) = default;
  ZKData_REINF_CORROSION& operator=(const ZKData_REINF_CORROSION& src) = default;

  CString description() const override { return label_text; }
  int type_of_items() const override { return 5; }
  int item_type(int item) const override { return item >= 1 && item <= 3 ? 5 : 0; }
  CString item_label(int item) const override;
  CString item_units(int) const override { return "None"; }
  int number_of_items() const override { return 3; }
  void* item_ptr(int item) const override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

// Merges a load just read (merge mode 1 MERGE, 2 MERGE_ADVANCED) into an earlier load of
// its kind in its load case with the same MERGE_STRING, coefficients and mix (carbonation:
// W, C, S, k, CO2, RH, cover; chlorides: cover, C_s, C_crit): the earlier load takes its
// elements and a merged list of boundary nodes. 0 when merged (the caller drops the load).
int zk_merge_durability_load(ZKElementCarbonationLoad& load, int mode);
int zk_merge_durability_load(ZKElementChloridesLoad& load, int mode);

// The structural model's step of the durability loads of one load case under its step
// coefficient: the case's largest MAX_REINF_DEPTH to all of them, then the carbonation
// loads with their map written into "CCorrosion", then the chloride loads with
// "ClCorrosion".
void zk_update_durability_loads(ZKFEModel* model, ZKLoadCase& load_case, double lc_coeff, int fixed);
