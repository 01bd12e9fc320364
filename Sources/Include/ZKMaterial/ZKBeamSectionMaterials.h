// Beam cross-section materials of the masonry equivalent frame. For the beam stiffness
// each is a one-dimensional elastic isotropic material; in addition it carries the
// strength and strain parameters from which the section resistances and drift limits
// are computed.
//
// ZKBeamBaseMaterial (schema 2): the seven solution and drift parameters, the section
// geometry, diagram points and M-N diagrams, the equilibrium and drift checks.
// ZKBeamMasonryMaterial (schema 5): masonry strengths, strains, stress block, shear
// parameters, stirrups and confinement; its section check.
// ZKBeamRCMaterial (schema 2): concrete strengths and stirrups; its section check and
// shear resistance. ZKBeamReinfBarMaterial (schema 1): the bars (no section check).
// ZKBeamMNDiagramStore (schema 1): the diagrams of one element group.
//
// Compressive forces, strains and strengths are negative. The checks never write into
// the material: design values derived from characteristic ones hold for one call, so one
// material serves all threads of the element loop.
//
// The elastic part (E, MU, RHO, ALPHA and the damping coefficients) is the one-dimensional
// elastic material's, archived before the beam fields.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ZKFEModel/ZKSmartId.h"
#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKPoint.h"

class ZKBeamReinfBarMaterial;
class ZKBeamMNDiagramStore;

class ZKBeamBaseMaterial : public ZK1DElastIsotropic {
  ZK_DECLARE_OBJECT(ZKBeamBaseMaterial, ZK1DElastIsotropic)

 public:
  // Solution and drift parameters, in storage order.
  double REL_TOL = 0.001;
  int32_t ITER_MAX = 20;
  double EPS_SMALL = 1e-6;
  double ALPHA_STEP = 0.05235987755982988;  // 3 degrees
  double ALPHA_TOL = 0.008726646259971648;  // 0.5 degrees
  double FLEX_DRIFT_COEFF = 0.008;
  double SHEAR_DRIFT_COEFF = 0.004;

  explicit ZKBeamBaseMaterial(int n = 0);
  ZKBeamBaseMaterial(const ZKBeamBaseMaterial& src);
  ~ZKBeamBaseMaterial() override;
  ZKBeamBaseMaterial& operator=(const ZKBeamBaseMaterial& src);

  void Serialize(CArchive& ar) override;

  // E above 0 and MU not below 0 (no upper bound), each stored before it is checked.
  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;

  // The model's unit names; "" without a current model.
  static CString unit_name(int type);

  // Chord-rotation drift of a member from its two 12-component displacement vectors.
  static double chord_rotation_drift(const RCV& displacements_1, const RCV& displacements_2, double length);
  // The member deformations: both results receive the chord-rotation drift (geometry unused).
  void calculate_flexural_and_shear_deformations(const RCV& displacements_1, const RCV& displacements_2,
                                                 double length, const ZKBeamGeometry* geometry, double& flexural,
                                                 double& shear) const;
  // The drift check of the masonry members: the drift bits 13-16 from the status word of
  // the section check, the drift bits of earlier calls in history and the drift; with any
  // drift bit the end shears and moments (2, 3, 5, 6, 8, 9, 11, 12) and the components 2,
  // 3, 5, 6 of the two end ultimate vectors (when given) become 0.
  unsigned int drift_limits(const RCV& displacements_1, const RCV& displacements_2, double length, RCV& forces,
                            RCV* ultimate_first, RCV* ultimate_second, unsigned int status,
                            unsigned int history) const;
  // One drift limit applied by itself, along the direction of the mean end moments
  // (flexural) or mean end shears (shear): bits 14 and 16, or 13 and 15, when the drift
  // exceeds the limit, with the moment or shear components zeroed; else 0.
  unsigned int check_flexural_drift(const RCV& displacements_1, const RCV& displacements_2, double length,
                                    const ZKBeamGeometry* geometry, RCV& forces, RCV* ultimate_first,
                                    RCV* ultimate_second) const;
  unsigned int check_shear_drift(const RCV& displacements_1, const RCV& displacements_2, double length,
                                 const ZKBeamGeometry* geometry, RCV& forces, RCV* ultimate_first,
                                 RCV* ultimate_second) const;
  // The same with given shear and flexural drift limits.
  static unsigned int drift_limits_with(const RCV& displacements_1, const RCV& displacements_2, double length,
                                        RCV& forces, RCV* ultimate_first, RCV* ultimate_second, unsigned int status,
                                        unsigned int history, double shear_limit, double flexural_limit);

  // ---- plane geometry of the section (points in section coordinates) ----
  // p in axes turned by the angle of sine s and cosine c.
  static ZKPoint2D rotate_coords(const ZKPoint2D& p, double s, double c);
  static void rotate_coords(double s, double c, double x, double y, double& xr, double& yr);
  static ZKPoint2D translate_coords(const ZKPoint2D& p, double dx, double dy);
  static double line_length(const ZKPoint2D& p1, const ZKPoint2D& p2);
  // Segment p1-p2 as m + t d, t in [-1, 1].
  static void line_params(const ZKPoint2D& p1, const ZKPoint2D& p2, ZKPoint2D& m, ZKPoint2D& d);
  // Line through p along (b, a).
  static void line_params(const ZKPoint2D& p, double a, double b, ZKPoint2D& q, ZKPoint2D& d);
  // 1 when the line (q, d) cuts the segment p1-p2 strictly inside; r the cut point.
  static int line_intersect(const ZKPoint2D& p1, const ZKPoint2D& p2, const ZKPoint2D& q, const ZKPoint2D& d,
                            ZKPoint2D& r);
  static double triangle_area(const ZKPoint2D& p1, const ZKPoint2D& p2, const ZKPoint2D& p3, ZKPoint2D& centroid);
  static double quad_area(const ZKPoint2D& p1, const ZKPoint2D& p2, const ZKPoint2D& p3, const ZKPoint2D& p4,
                          ZKPoint2D& centroid);
  static double pentagon_area(const ZKPoint2D& p1, const ZKPoint2D& p2, const ZKPoint2D& p3, const ZKPoint2D& p4,
                              const ZKPoint2D& p5, ZKPoint2D& centroid);
  static double calc_area(const ZKPoint2D* polygon, int n, ZKPoint2D& centroid);
  // v equal to lo or hi within the least tolerances, or strictly between.
  static bool is_between(double v, double lo, double hi);
  // |x|, negative only when y is negative beyond the smallest normal number.
  static double signed_by(double x, double y) {
    // |y| beyond the smallest normal number and y negative: one comparison.
    return y < -2.2250738585072014e-303 ? -std::fabs(x) : std::fabs(x);
  }

  // ---- diagram points of a section ----
  // A longitudinal bar: its material (null: not a bar material, no stress), global area
  // and turned coordinates.
  struct SectionBar {
    const ZKBeamReinfBarMaterial* material = nullptr;
    double area = 0.0;
    ZKPoint2D at{0.0, 0.0};
  };
  // What every point search of one section shares.
  struct SectionSearch {
    double tol = 0.0;
    int iter_max = 20;
    double eta = 1.0, lambda = 0.8;
    const std::vector<ZKPoint2D>* outline = nullptr;
    const std::vector<SectionBar>* bars = nullptr;
    double eps_t = 0.0, eps_2 = 0.0, eps_cu = 0.0, f_c = 0.0;
  };
  // The resultants of one strain state.
  struct SectionPoint {
    ZKPoint2D centroid{0.0, 0.0};
    double A_c = 0.0, A_sc = 0.0, A_s = 0.0, N = 0.0, M = 0.0, R = 0.0;
  };
  // Curvature search from the reference strain; 1 when the residual moment is within tol.
  int solve_for_limit_point(const SectionSearch& search, double eps_ref, SectionPoint& point) const;
  void test_limit_point(const SectionSearch& search, double eps_ref, double kappa, SectionPoint& point) const;
  // Inclination search with the two extreme fibre strains; 1 when within tol.
  int solve_for_point(const SectionSearch& search, double eps_top, double eps_bottom, SectionPoint& point) const;
  void test_point(const SectionSearch& search, double theta, double eps_top, double eps_bottom,
                  SectionPoint& point) const;
  // Eccentricity of a compressed member with its slenderness.
  static double slenderness_eccentricity(double N, double M, double e0, double h_ef, double t_ef, double t, double f,
                                         double E);

  // ---- M-N diagram ----
  // The values of a diagram's points: at most six, kept in place so that diagrams are
  // copied, stored and restored without the heap.
  template <class T>
  struct PointList {
    static constexpr int kMaxPoints = 6;
    T values[kMaxPoints]{};
    int count = 0;

    size_t size() const { return static_cast<size_t>(count); }
    bool empty() const { return count == 0; }
    T* data() { return values; }
    const T* data() const { return values; }
    T* begin() { return values; }
    T* end() { return values + count; }
    const T* begin() const { return values; }
    const T* end() const { return values + count; }
    T& operator[](size_t i) { return values[i]; }
    const T& operator[](size_t i) const { return values[i]; }
    void clear() { count = 0; }
    // A seventh point is no diagram of this class.
    void push_back(const T& v) {
      if (count >= kMaxPoints) throw std::length_error("a diagram has at most six points");
      values[count++] = v;
    }
    void resize(size_t n) {
      if (n > static_cast<size_t>(kMaxPoints)) throw std::length_error("a diagram has at most six points");
      for (size_t i = static_cast<size_t>(count); i < n; ++i) values[i] = T{};
      count = static_cast<int>(n);
    }
    bool operator==(const PointList& o) const {
      if (count != o.count) return false;
      for (int i = 0; i < count; ++i)
        if (!same(values[i], o.values[i])) return false;
      return true;
    }

   private:
    static bool same(double a, double b) { return a == b; }
    static bool same(const ZKPoint2D& a, const ZKPoint2D& b) { return a.x == b.x && a.y == b.y; }
  };
  // One diagram: its converged points in ascending N.
  struct Diagram {
    PointList<double> N, M, A_c, A_sc;
    PointList<ZKPoint2D> centroid;
    double A_s_aver = 0.0;
  };
  // The bars of the geometry turned by (s, c); f_yd_mean and f_yvd_mean the means of the
  // bar materials' design strengths over all bars, eps_y the largest yield strain and
  // eps_max the largest strain limit (without bars (1 - 2 LAMBDA) eps_mu and 10 times that).
  struct BarData {
    std::vector<SectionBar> bars;
    double f_yd_mean = 0.0, f_yvd_mean = 0.0, eps_y = 0.0, eps_max = 0.0;
  };
  static void section_bars(ZKFEModel* model, ZKBeamGeometry* geometry, double s, double c, double lambda,
                           double eps_mu, BarData& data);
  // The areas and turned positions of section_bars alone (no materials).
  static void turned_bars(ZKBeamGeometry* geometry, double s, double c, std::vector<SectionBar>& bars);
  // The same in two parts: the areas and positions of the section (no turn), then those
  // turned by (s, c), number for number what turned_bars gives.
  static void unturned_bars(ZKBeamGeometry* geometry, std::vector<SectionBar>& bars);
  static void turn_bars(const std::vector<SectionBar>& unturned, double s, double c, std::vector<SectionBar>& bars);
  static void section_outline(const ZKBeamGeometry* geometry, double s, double c, std::vector<ZKPoint2D>& outline);
  // The search settings of a section's diagram over the turned outline and bars.
  void section_search(ZKBeamGeometry* geometry, double f_d, double eta, double lambda, double eps_m, double eps_mu,
                      const std::vector<ZKPoint2D>& outline, const BarData& bars, SectionSearch& search) const;
  // The six point searches of one diagram, every time anew; failed as below.
  void search_diagram(const SectionSearch& search, const BarData& bars, Diagram& diagram, CString& failed) const;
  // The six strain states of the diagram of the section turned by (s, c); failed lists the
  // failed point numbers (each as " k", in descending order), empty when all converged.
  // A diagram of inputs met before (by any thread) is the one searched then.
  void compute_diagram(ZKFEModel* model, ZKBeamGeometry* geometry, double s, double c, double f_d, double eta,
                       double lambda, double eps_m, double eps_mu, Diagram& diagram, BarData& bars,
                       CString& failed) const;
  // The same diagram, held once for all who ask for it.
  std::shared_ptr<const Diagram> shared_diagram(ZKFEModel* model, ZKBeamGeometry* geometry, double s, double c,
                                                double f_d, double eta, double lambda, double eps_m, double eps_mu,
                                                BarData& bars, CString& failed) const;
  // The diagram of the angle at position t of the store (its list just inserted, empty),
  // with warning 706 for the points that did not converge.
  void create_new_M_N_diagram_point(ZKElement* element, int t, ZKBeamMNDiagramStore* store, ZKBeamGeometry* geometry,
                                    double f_d, double& f_yd_mean, double& f_yvd_mean, double eta, double lambda,
                                    double eps_m, double eps_mu) const;
  // The grid of an angular step: k intervals of delta over the full turn (a material's
  // step gives the same grid for every direction read).
  struct GridStep {
    double step = 0.0;
    int k = 1;
    double delta = 2.0 * M_PI;
  };
  // Cached diagram of the element's group for the direction of (M_y, M_z); the outputs as
  // named; the number of diagrams this call created.
  // The diagrams read for one direction: their positions in the store and weights.
  struct DiagramChoice {
    int used[2] = {-1, -1};
    double weight[2] = {1.0, 0.0};
    int count = 1;
  };
  struct DiagramResult {
    double A_c = 0.0, A_sc = 0.0, A_s_aver = 0.0, f_yd_mean = 0.0, f_yvd_mean = 0.0, sin_a = 0.0, cos_a = 1.0;
    double N_u = 0.0;
    ZKPoint2D centroid{0.0, 0.0};
    bool valid = true;  // false when the diagrams used have no converged point
    double alpha = 0.0;  // the direction
    DiagramChoice choice;
  };
  virtual int calculate_M_N_diagram(ZKElement* element, ZKBeamGeometry* geometry, double eta, double lambda,
                                    double eps_m, double eps_mu, double f_d, ZKBeam_3DElemNLParams* nl_params,
                                    double& N, double& M_y, double& M_z, double& e_y, double& e_z,
                                    DiagramResult& result) const;
  // What every diagram read of one section check shares: the group's store and the bars'
  // mean design strengths (section_bars of the unturned section).
  struct DiagramContext {
    ZKBeamMNDiagramStore* store = nullptr;
    double f_yd_mean = 0.0, f_yvd_mean = 0.0;
    GridStep grid;  // of ALPHA_STEP
    // False: the reads leave the centroid and A_s_aver at 0 (the masonry check reads
    // neither, and the diagrams' lines that hold them stay out of the cache).
    bool reads_centroid = true;
    // A store position at or just below which the direction likely lies (where the
    // section read last): tried before the store is searched.
    int near = -1;
  };
  // The context of the element's group, its store created on first need (under the
  // caller's lock).
  void diagram_context(ZKFEModel* model, ZKElement* element, ZKBeamGeometry* geometry, double lambda, double eps_mu,
                       DiagramContext& context) const;
  // calculate_M_N_diagram with a context found before.
  int read_M_N_diagram(const DiagramContext& context, ZKElement* element, ZKBeamGeometry* geometry, double eta,
                       double lambda, double eps_m, double eps_mu, double f_d, double& N, double& M_y, double& M_z,
                       double& e_y, double& e_z, DiagramResult& result) const;
  // The element's group store, created on first need (under the caller's lock).
  static ZKBeamMNDiagramStore* diagram_store(ZKFEModel* model, ZKElement* element);
  static double calculate_ultimate_force(const double* n_list, const double* m_list, int count, double N, double V);
  // N limited to the diagram and to N_u; M at that N; false for an empty diagram.
  static bool interpolate_MN_function(const double* n_list, const double* m_list, int count, double& N, double& M,
                                      double V, double& N_u);
  static int check_max_normal_force(int first, const double* n_list, const double* m_list, double e, int n, double lo,
                                    double hi, double& N);
  // Each check calls it for every section it computes: in line.
  static void check_M_rd_vs_dM_id(double, double, double dM_y, double dM_z, double, double& Mu_y, double& Mu_z,
                                  double M_y, double M_z) {
    Mu_y = M_y < 0.0 ? std::min(Mu_y, dM_y) : std::max(Mu_y, dM_y);
    Mu_z = M_z < 0.0 ? std::min(Mu_z, dM_z) : std::max(Mu_z, dM_z);
  }
  static void eliminate_num_inaccuracies(const ZKBeamGeometry* geometry, double h, double b, double f, double& N,
                                         double& V_y, double& V_z, double& T, double& M_y, double& M_z);
  // The magnitudes up to which eliminate_num_inaccuracies lifts the resistances of a
  // section (0: none), the same for every check of the section.
  struct NumericFloors {
    double N = 0.0, V = 0.0, T = 0.0, M_y = 0.0, M_z = 0.0;
  };
  static NumericFloors numeric_floors(const ZKBeamGeometry* geometry, double h, double b, double f);
  static void eliminate_num_inaccuracies(const NumericFloors& floors, double& N, double& V_y, double& V_z, double& T,
                                         double& M_y, double& M_z) {
    auto floor_at = [](double& v, double threshold) {
      if (std::fabs(v) < threshold) v = signed_by(threshold, v);
    };
    floor_at(N, floors.N);
    floor_at(V_y, floors.V);
    floor_at(V_z, floors.V);
    floor_at(T, floors.T);
    floor_at(M_y, floors.M_y);
    floor_at(M_z, floors.M_z);
  }

  // ---- checks after the section check ----
  int check_beam_equilibrium(double length, RCVO* forces, unsigned int& status, int iteration,
                             ZKBeam_3DElementData* ultimate, RCV& midpoint_forces) override;
  unsigned int check_flexural_and_shear_element_drift_limits(RCVO& displacements_1, RCVO& displacements_2,
                                                             double length, ZKBeamGeometry* geometry, RCVO* forces,
                                                             ZKBeam_3DElementData* ultimate, unsigned int status,
                                                             unsigned int history) override;
  virtual unsigned int check_flexural_element_drift_limits(RCVO& displacements_1, RCVO& displacements_2,
                                                           double length, ZKBeamGeometry* geometry, RCVO* forces,
                                                           ZKBeam_3DElementData* ultimate);
  virtual unsigned int check_shear_element_drift_limits(RCVO& displacements_1, RCVO& displacements_2, double length,
                                                        ZKBeamGeometry* geometry, RCVO* forces,
                                                        ZKBeam_3DElementData* ultimate);

  // The two cached diagram angles around alpha for the angular step: alpha_lo is the
  // largest grid multiple not above alpha, alpha_hi the next; hi_key is alpha_hi, or
  // alpha_hi - 2 pi beyond pi (the key the cache holds it under). The weights are those of
  // the linear interpolation between the two diagrams.
  struct GridAngles {
    double alpha_lo = 0.0, alpha_hi = 0.0, hi_key = 0.0, w_lo = 1.0, w_hi = 0.0;
  };
  static GridStep diagram_grid_step(double alpha_step);
  static GridAngles diagram_grid_angles(double alpha, const GridStep& grid);
  static GridAngles diagram_grid_angles(double alpha, double alpha_step);
  // The value at N of a list of values over an ascending N list: the end values outside,
  // linear inside, the mean of the two where two N are equal within 1e-10.
  static double interpolate_a_c_function(const double* n_list, const double* values, int count, double N);
  // Where N lies on an ascending N list, found once for all the value lists of one
  // diagram; value() gives what interpolate_a_c_function gives for that list.
  class DiagramSegment {
   public:
    DiagramSegment(const double* n_list, int count, double N) {
      if (count < 1) return;
      if (N <= n_list[0]) {
        kind = kAt, i = 0;
        return;
      }
      kind = kAt, i = count - 1;
      if (N >= n_list[count - 1]) return;
      for (int j = 1; j < count; ++j) {
        if (N > n_list[j]) continue;
        i = j;
        const double dn = n_list[j] - n_list[j - 1];
        kind = std::fabs(dn) <= 1e-10 ? kMean : kLinear;
        // The share of the segment, divided once for all the lists.
        if (kind == kLinear) share = (N - n_list[j - 1]) / dn;
        return;
      }
    }
    double value(const double* values) const {
      return value_of([values](int k) { return values[k]; });
    }
    // The same for one coordinate of a list of points, read in place.
    double value(const ZKPoint2D* points, double ZKPoint2D::*coordinate) const {
      return value_of([points, coordinate](int k) { return points[k].*coordinate; });
    }

   private:
    template <class Get>
    double value_of(Get v) const {
      switch (kind) {
        case kAt: return v(i);
        case kMean: return 0.5 * (v(i - 1) + v(i));
        case kLinear: return v(i - 1) + (v(i) - v(i - 1)) * share;
        default: return 0.0;
      }
    }
    enum Kind { kNone, kAt, kMean, kLinear };
    Kind kind = kNone;
    int i = 0;
    double share = 0.0;
  };

 protected:
  // Position (from 1) of keyword in a table of n names, ignoring case; 0 when absent.
  static int find_keyword(const CString& keyword, const char* const* table, int n);

 private:
  void copy_fields(const ZKBeamBaseMaterial& src);
};

// A diagram of a store, held once for all the stores that met it: the members of a frame
// meet about a thousand diagrams, each store a hundred of them, so that a copy in every
// store would take tens of megabytes read apart at every pass. Read as the diagram;
// written through edit(), which makes the holder's own copy first.
class ZKBeamMNHeldDiagram {
 public:
  using Diagram = ZKBeamBaseMaterial::Diagram;
  ZKBeamMNHeldDiagram();
  ZKBeamMNHeldDiagram(const Diagram& d);  // NOLINT: a copy of its own, where a diagram goes
  explicit ZKBeamMNHeldDiagram(std::shared_ptr<const Diagram> shared);
  // Copied also where moved: a holder is never left without a diagram.
  ZKBeamMNHeldDiagram(const ZKBeamMNHeldDiagram&) = default;
  ZKBeamMNHeldDiagram& operator=(const ZKBeamMNHeldDiagram&) = default;
  operator const Diagram&() const { return *held_; }  // NOLINT
  const Diagram& get() const { return *held_; }
  const Diagram* operator->() const { return held_.get(); }
  Diagram& edit();

 private:
  std::shared_ptr<const Diagram> held_;  // never null
};

// The M-N diagrams of one element group, kept among the group's named objects under
// "BEAM_CHECK_M_N_DATA": the angles (ascending) and, at the same positions, the diagrams.
// Diagrams are only added. Schema 1.
class ZKBeamMNDiagramStore : public ZKObject {
  ZK_DECLARE_OBJECT(ZKBeamMNDiagramStore, ZKObject)

 public:
  std::vector<double> angles;
  std::vector<ZKBeamMNHeldDiagram> diagrams;
  // Names the content: a number never given before on every change of angles or
  // diagrams, kept by a copy along with the content. The section checks take diagrams
  // read under a stamp as still stored while it stays: whoever writes the lists other
  // than through insert and Serialize calls changed().
  uint64_t stamp = fresh_stamp();

  ZKBeamMNDiagramStore() = default;
  ZKBeamMNDiagramStore(const ZKBeamMNDiagramStore& src) = default;
  ~ZKBeamMNDiagramStore() override = default;
  ZKBeamMNDiagramStore& operator=(const ZKBeamMNDiagramStore& src) = default;

  void Serialize(CArchive& ar) override;

  int size() const { return static_cast<int>(angles.size()); }
  // Position (from 0) of the angle within the least tolerances; -1 when absent.
  int find(double alpha) const;
  // The same, with next the position of the first angle not below alpha; near is a
  // position tried first (any value is safe).
  int find(double alpha, int& next, int near = -1) const;
  // Position of the angle, inserted with an empty diagram when absent; created tells which.
  int insert(double alpha, bool& created);
  static uint64_t fresh_stamp();
  // Under the group's lock; the section checks read the stamp without it.
  void changed() { __atomic_store_n(&stamp, fresh_stamp(), __ATOMIC_RELEASE); }
};

// The beam materials with a section check (masonry, reinforced concrete): the check reads
// the cached M-N diagrams of the angular grid when ALPHA_STEP is above 1e-10, else it
// searches the diagram of each direction anew. No class record of its own: the classes
// below name ZKBeamBaseMaterial as their base.
class ZKBeamSectionCheckMaterial : public ZKBeamBaseMaterial {
 public:
  using ZKBeamBaseMaterial::ZKBeamBaseMaterial;

  // The status word of the limited components.
  unsigned int check_beam_M_N_T(ZKElement* element, double length, ZKBeamGeometry* geometry, RCVO* forces,
                                RCVO& displacements_1, RCVO& displacements_2, ZKBeam_3DElemNLParams* nl_params,
                                ZKBeam_3DElementData* ultimate, RCV& midpoint_forces) override;
  virtual unsigned int check_beam_M_N_T_direct(ZKElement* element, double length, ZKBeamGeometry* geometry,
                                               RCVO* forces, RCVO& displacements_1, RCVO& displacements_2,
                                               ZKBeam_3DElemNLParams* nl_params, ZKBeam_3DElementData* ultimate,
                                               RCV& midpoint_forces) = 0;
  virtual unsigned int check_beam_M_N_T_cached(ZKElement* element, double length, ZKBeamGeometry* geometry,
                                               RCVO* forces, RCVO& displacements_1, RCVO& displacements_2,
                                               ZKBeam_3DElemNLParams* nl_params, ZKBeam_3DElementData* ultimate,
                                               RCV& midpoint_forces) = 0;
};

class ZKBeamMasonryMaterial : public ZKBeamSectionCheckMaterial {
  ZK_DECLARE_OBJECT(ZKBeamMasonryMaterial, ZKBeamBaseMaterial)

 public:
  double F_D = 0.0;
  double F_VD = 0.0;
  double F_VD_I = 0.0;
  double F_XD_INPLANE = 0.0;
  double F_XD_OUTPLANE = 0.0;
  double EPS_MU = -0.0035;
  double EPS_M = -0.002;
  double ETA = 1.0;
  double LAMBDA = 0.8;
  double F_K = 0.0;
  double F_VK0 = 0.0;
  double F_B = 0.0;
  double COEFF_F_VK = 0.4;
  double F_VLT = 0.0;
  double F_VLT_COEFF = 0.0;
  double F_XK_INPLANE = 0.0;
  double F_XK_OUTPLANE = 0.0;
  double R_RATIO = 1.0;
  double GAMMA_M = 1.0;
  double STIRRUPS_SPACING = 0.0;
  double STIRRUPS_AREA = 0.0;
  SId<int, int, ZKMaterial> STIRRUPS_MATERIAL;
  double COEFF_LAMBDA_C = 0.2;
  int32_t IS_CONFINED = 0;
  double V_RSC = 0.0;
  // The output value of the stirrup-material item, refreshed at each item_ptr call.
  mutable int32_t stirrups_material_item = 0;

  explicit ZKBeamMasonryMaterial(int n = 0);
  ZKBeamMasonryMaterial(const ZKBeamMasonryMaterial& src);
  ~ZKBeamMasonryMaterial() override;
  ZKBeamMasonryMaterial& operator=(const ZKBeamMasonryMaterial& src);

  void Serialize(CArchive& ar) override;

  CString description() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 39; }

  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  int change_parameter(const CString& parameter, double& value) override;
  using ZKMaterial::change_parameter;

  // Design values for one call: a stored magnitude up to 1e-10 is derived, never stored.
  double design_f_d() const;
  double design_f_xd_inplane() const;
  double design_f_xd_outplane() const;

  // ---- section check: the status word of the limited components ----
  unsigned int check_beam_M_N_T_direct(ZKElement* element, double length, ZKBeamGeometry* geometry, RCVO* forces,
                                       RCVO& displacements_1, RCVO& displacements_2, ZKBeam_3DElemNLParams* nl_params,
                                       ZKBeam_3DElementData* ultimate, RCV& midpoint_forces) override;
  unsigned int check_beam_M_N_T_cached(ZKElement* element, double length, ZKBeamGeometry* geometry, RCVO* forces,
                                       RCVO& displacements_1, RCVO& displacements_2, ZKBeam_3DElemNLParams* nl_params,
                                       ZKBeam_3DElementData* ultimate, RCV& midpoint_forces) override;

  // Compressed area of the section (b1 across, b2 along) under N and M with the design
  // compressive strength f_d; A_b receives the area of the bars in the compressed part.
  virtual double calculate_shear_area(ZKBeamGeometry* geometry, double b1, double b2, double N, double M,
                                      double& A_b, double f_d) const;
  // What the shear resistance of one direction reads besides the material.
  struct ShearInput {
    int building_code = 0;
    bool pushover_active = false;
    double V = 0.0, N = 0.0, N_limit = 0.0;               // acting shear, acting and limited axial force
    double Md = 0.0, Mu = 0.0, dM = 0.0, M = 0.0;          // design, ultimate, increment, acting moment
    double b1 = 0.0, b2 = 0.0, A_c = 0.0, A_sc = 0.0;      // dimensions, diagram areas
    double f_yd_mean = 0.0, length = 0.0, f_d = 0.0;       // bars' design yield, member length, design f_d
  };
  // Shear resistance of one direction from the masonry and the dowel action of the bars.
  double calculate_shear_from_solid_and_long_reinforcement(ZKBeamGeometry* geometry, const ShearInput& in) const;
  // Adds the stirrups to both shear resistances (b x h section, member length L) and caps
  // them at 2 MPa b h under building codes 2 and 3; nothing for a section without bars.
  void add_shear_from_shear_reinforcement(ZKFEModel* model, ZKBeamGeometry* geometry, double length, double& Vu_y,
                                          double& Vu_z, double b, double h) const;

 private:
  // 1 when the keyword is the class's (the value stored), 0 otherwise.
  int set_own(const CString& parameter, double value);
  void copy_fields(const ZKBeamMasonryMaterial& src);
};

class ZKBeamReinfBarMaterial : public ZKBeamBaseMaterial {
  ZK_DECLARE_OBJECT(ZKBeamReinfBarMaterial, ZKBeamBaseMaterial)

 public:
  double F_YD = 0.0;
  double F_YVD = 0.0;
  double E_YD_HARD = 0.0;
  double EPS_YD_MAX = 0.01;
  double F_YK = 0.0;
  double F_YVK = 0.0;
  double GAMMA_M = 1.0;

  explicit ZKBeamReinfBarMaterial(int n = 0);
  ZKBeamReinfBarMaterial(const ZKBeamReinfBarMaterial& src);
  ~ZKBeamReinfBarMaterial() override;
  ZKBeamReinfBarMaterial& operator=(const ZKBeamReinfBarMaterial& src);

  void Serialize(CArchive& ar) override;

  CString description() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 14; }

  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  int change_parameter(const CString& parameter, double& value) override;
  using ZKMaterial::change_parameter;

  // Design yield strength: F_YD, or F_YK/GAMMA_M where F_YD is at most 1e-10.
  double design_f_yd() const;

 private:
  double* field(int keyword) const;
};

class ZKBeamRCMaterial : public ZKBeamSectionCheckMaterial {
  ZK_DECLARE_OBJECT(ZKBeamRCMaterial, ZKBeamBaseMaterial)

 public:
  double F_CD = 0.0;
  double F_CVD = 0.0;
  double F_CTD_INPLANE = 0.0;
  double F_CTD_OUTPLANE = 0.0;
  double EPS_CU = -0.0035;
  double EPS_C = -0.002;
  double ETA = 1.0;
  double LAMBDA = 0.8;
  double F_CK = 0.0;
  double F_CVK = 0.0;
  double F_CTK_INPLANE = 0.0;
  double F_CTK_OUTPLANE = 0.0;
  double GAMMA_M = 1.0;
  double STIRRUPS_SPACING = 0.0;
  double STIRRUPS_AREA = 0.0;
  SId<int, int, ZKMaterial> STIRRUPS_MATERIAL;
  double STIRRUPS_K_I = 0.15;
  double STIRRUPS_NI_1 = 0.0;
  double STIRRUPS_EFFECTIVE_DEPTH = 0.0;
  double STIRRUPS_C_RD_C = 0.0;
  double STIRRUPS_NI_MIN = 0.0;
  mutable int32_t stirrups_material_item = 0;

  explicit ZKBeamRCMaterial(int n = 0);
  ZKBeamRCMaterial(const ZKBeamRCMaterial& src);
  ~ZKBeamRCMaterial() override;
  ZKBeamRCMaterial& operator=(const ZKBeamRCMaterial& src);

  void Serialize(CArchive& ar) override;

  CString description() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 35; }

  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  int change_parameter(const CString& parameter, double& value) override;
  using ZKMaterial::change_parameter;

  // ---- section check: the status word of the limited components ----
  unsigned int check_beam_M_N_T_direct(ZKElement* element, double length, ZKBeamGeometry* geometry, RCVO* forces,
                                       RCVO& displacements_1, RCVO& displacements_2, ZKBeam_3DElemNLParams* nl_params,
                                       ZKBeam_3DElementData* ultimate, RCV& midpoint_forces) override;
  unsigned int check_beam_M_N_T_cached(ZKElement* element, double length, ZKBeamGeometry* geometry, RCVO* forces,
                                       RCVO& displacements_1, RCVO& displacements_2, ZKBeam_3DElemNLParams* nl_params,
                                       ZKBeam_3DElementData* ultimate, RCV& midpoint_forces) override;

  // Design values for one call: a stored magnitude up to 1e-10 is derived, never stored.
  double design_f_cd() const;
  double design_f_cvd() const;
  double design_f_ctd_inplane() const;
  double design_f_ctd_outplane() const;
  // Shear resistance V_Rd of the section turned by (s, c) with the compression point p
  // (turned coordinates); f_cd the design compressive strength of the call.
  virtual double calculate_shear(double N, double A_c, ZKBeamGeometry* geometry, double s, double c,
                                 const ZKPoint2D& p, double f_cd) const;
  virtual double calculate_shear(double N, double A_c, ZKBeamGeometry* geometry,
                                 const std::vector<ZKPoint2D>& corners, const std::vector<SectionBar>& bars,
                                 const ZKPoint2D& p, double f_cd) const;
  // The first form from the bars of unturned_bars, which the checks of one section share.
  double calculate_shear(double N, double A_c, ZKBeamGeometry* geometry, const std::vector<SectionBar>& unturned,
                         double s, double c, const ZKPoint2D& p, double f_cd) const;
  unsigned int check_flexural_and_shear_element_drift_limits(RCVO& displacements_1, RCVO& displacements_2,
                                                             double length, ZKBeamGeometry* geometry, RCVO* forces,
                                                             ZKBeam_3DElementData* ultimate, unsigned int status,
                                                             unsigned int history) override;

  // Chord-rotation capacity factor O of the drift limits for the end forces.
  double drift_capacity_factor(ZKFEModel* model, const ZKBeamGeometry* geometry, const RCV& forces,
                               double length) const;
  // The drift-limit check with both limits scaled by O.
  unsigned int drift_limits_rc(ZKFEModel* model, const RCV& displacements_1, const RCV& displacements_2,
                               double length, const ZKBeamGeometry* geometry, RCV& forces, RCV* ultimate_first,
                               RCV* ultimate_second, unsigned int status, unsigned int history) const;

 private:
  int set_own(const CString& parameter, double value);
  void copy_fields(const ZKBeamRCMaterial& src);
};
