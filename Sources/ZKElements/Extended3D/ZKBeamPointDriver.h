// The point driver of the nonlinear beams (the 1D beam and its beam-bars, the 3D beam):
// at one section point of an axial station it forms the strains of the current
// configuration, asks the material through the element state and adds the point's part
// of the internal forces, stiffness and mass. The beams supply their point set, their
// station frame and their idealisation's kinematics (Beam is the element class, whose
// idealisation base gives calculate_dudx, calculate_b, calculate_du_tdtdx,
// add_nonlinear_strains, add_b_l1, calculate_ttau, calculate_u and calculate_elem_mass).
#pragma once

#include <cstring>
#include <new>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKBeamFrame.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKIsoElement/ZKPointDriver.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixA_B.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

namespace zk_beam_point {

// The thread's scratch of the point computation; the element matrices are null when the
// request does not ask for them, B_nl and its product only for nonlinear types.
struct Scratch {
  RMO& Jinv;
  RMO& dGdq;
  RCVO& G;
  RMO& Teps;
  RCVO& eps;
  RCVO& tau;
  RMO& ttau;
  RMO& B;
  RMO* Bnl;
  RMO& D;
  RMO& Dloc;
  RMO& Dsemi;
  RMO& Fgrad;
  RMO& DB;
  RMO* TB;
  RCVO& eps_loc;
  RCVO& deps_loc;
  RCVO& sig_loc;
  RMO* K;
  RMO* Kip;
  RMO* Mm;
  RMO* Mip;
  RMO* Um;
  RCVO* F;
  RCVO* Fip;
  // A caller that clears station_D with every new Teps lets the points of one station share
  // D: a point whose Dloc is bit-equal to the one D was formed from takes D as it stands.
  bool share_D = false;
  bool station_D = false;
  double Dloc_of_D[9] = {};
};

// The configuration of the station: section heights and widths, the directors of t and
// t + dt, the axial shape values and the element's displacement vector. When the step is
// committed, frame holds the triad (rows) in which the point stresses were formed and
// next_frame the one in which the next step reads them.
struct Station {
  RCVO& a;
  RCVO& b;
  RMO& Vt;
  RMO& Vs;
  RMO& Vt_cur;
  RMO& Vs_cur;
  RCVO& h;
  RMO& dhdr;
  RCVO& u;
  const RM* frame = nullptr;
  const RM* next_frame = nullptr;
};

// The point's stresses are kept in the triad of its station, which turns with the section:
// the step's deformation gradient is handed to the material as it acts between the
// station's two triads.
inline void transform_in_section(ZKElementState& state, ZKMaterial& material, int ip, const RM& F, const Station& st) {
  if (st.frame == nullptr || st.next_frame == nullptr) {
    state.transform_state(ip, material, F);
    return;
  }
  thread_local RMO local(3, 3);
  zk_beam_frame::between_triads(F, *st.frame, *st.next_frame, local);
  state.transform_state(ip, material, local);
}

// What one element computation asks of its points.
struct Settings {
  ZKElementRequest req;
  int dofs;        // element degrees of freedom
  bool nonlinear;  // not a LINEAR element type
  bool reduce_tau_xy, reduce_tau_xz;
  unsigned stiffness_kind;  // the model's solution flags masked with 0xC000
  ZKMaterial::UpdateFlag update;
  // What the element found once for all its points' material calls; null: each finds it.
  const ZKPointConstants* constants = nullptr;
  bool avx = zk_fixed_kernels::avx_sums_available();
  bool strains() const { return req.kinematics; }
  bool response() const { return req.stress || nonlinear; }
};

// The settings of a beam of the geometry g (its shear reductions) in the model (its
// stiffness kind).
template <class Geometry>
Settings settings(const ZKElementRequest& req, int dofs, bool nonlinear, const Geometry& g, const ZKFEModel& model) {
  return Settings{req,
                  dofs,
                  nonlinear,
                  g.reduce_tau_xy != 0,
                  g.reduce_tau_xz != 0,
                  static_cast<unsigned>(model.arc_length.options) & 0xC000u,
                  req.commit ? ZKMaterial::UPDATE_STATE : ZKMaterial::TRIAL_STATE};
}

// What the material calls of the element's points share, found once per element
// computation.
inline ZKPointConstants point_constants(ZKElementGroup& group, ZKElement& element) {
  return ZKPointConstants::of(zk_current_fe_model(), zk_own_smart_id(group), zk_own_smart_id(element));
}

// The element's state, made when it has none (401 when it cannot be made).
inline ZKElementState& element_state_of(ZKElement& element) {
  if (element.element_state() == nullptr) {
    ZKElementState* state = new (std::nothrow) ZKElementState;
    if (state == nullptr) throw_zk(ZKAllocExc, 401);
    element.set_element_state(state);
  }
  ZKElementState* state = dynamic_cast<ZKElementState*>(element.element_state());
  if (state == nullptr) throw_zk(ZKException, 303, "element_state is ZKElementState");
  return *state;
}

// The material point of integration point ip alone.
inline void add_material_point(ZKElementState& state, int ip, const ZKElementGroup* group, ZKElement* element,
                               ZKMaterial& material, int flag) {
  ZKInterval<int> points;
  points.from = points.to = ip;
  points.by = 1;
  state.create_mater_points(points, group, element, material, flag);
}

// Whether the element holds an initial strain or a temperature load, the loads that
// initial_strains adds: without either it adds nothing at any point.
inline bool has_initial_strain_loads(ZKElement& element) {
  return element.data_list().FindClassF(ZKElementInitialStrainLoad::GetThisClass(), 0, 0, 0) >= 1 ||
         element.data_list().FindClassF(ZKElementTemperatureLoad::GetThisClass(), 0, 0, 0) >= 1;
}

// The local initial strain of the point from the element's initial-strain and temperature
// loads, by the negated element-load factor of the model; none while the model updates the
// points in every iteration past the first. add(alpha, f, scratch, strain) is the beam
// idealisation's add_initial_strains at the point. A caller that found the element without
// such loads (has_initial_strain_loads) passes loads false: the strain is zero without a
// search of the loads at every point.
template <class AddInitialStrains>
inline void initial_strains(ZKFEModel& model, ZKElementState& state, ZKMaterial& material, int ip, RCV& deps_loc,
                            bool loads, AddInitialStrains&& add) {
  if (!loads) {
    // At every point of an element without such loads: the few entries cleared here, not
    // through zero and its block fill.
    double* d = deps_loc.get_data();
    const int n = d != nullptr ? deps_loc.rows() * deps_loc.columns() : 0;
    for (int i = 0; i < n; ++i) d[i] = 0.0;
    return;
  }
  deps_loc.zero();
  const bool each_iteration = (static_cast<unsigned>(model.arc_length.options) & 0x2000u) != 0;
  if ((each_iteration && model.current_iteration != 1) || model.element_load_factor == 0.0) return;
  thread_local AB_UM<double, double> dsig;
  thread_local ZKMaterPoint no_point;
  ZKMaterPoint* point = state.get_mater_point(ip);
  add(material.get_expansion_coeff(point != nullptr ? *point : no_point), -model.element_load_factor, dsig, deps_loc);
}

// c = a b and c = aT b (a: K x R) through the fixed-size kernels where the matrices have
// the sizes R x K (K x R), K x C and R x C, else through the general routines: the same
// bits either way.
template <int R, int K, int C>
inline void ab(const RM& a, const RM& b, RM& c) {
  if constexpr (R > 0 && K > 0 && C > 0)
    if (a.rows() == R && a.columns() == K && b.rows() == K && b.columns() == C && c.rows() == R && c.columns() == C)
      return fixed_multiplication<R, K, C>(a, b, c);
  multiplication(a, b, c);
}

template <int R, int K, int C>
inline void atb(const RM& a, const RM& b, RM& c) {
  if constexpr (R > 0 && K > 0 && C > 0)
    if (a.rows() == K && a.columns() == R && b.rows() == K && b.columns() == C && c.rows() == R && c.columns() == C)
      return fixed_transp_multiplication<R, K, C>(a, b, c);
  transp_multiplication(a, b, c);
}

// The products of every point with the strain rotation Teps (3 x 6): c = Teps b (b of 6
// rows) and c = Teps' b (b of 3 rows). Their sums are those of the fixed kernels term for
// term, written in line: the kernels' call costs as much as these few sums. Other sizes
// take the general routines.
inline bool is_column(const RM& v, int rows) { return v.rows() == rows && v.columns() == 1; }

inline void rotate_to_local(const RM& Teps, const RM& b, RM& c) {
  if (Teps.rows() == 3 && Teps.columns() == 6 && is_column(b, 6) && is_column(c, 3)) {
    const double* A = Teps.get_data();
    zk_fixed_kernels::fixed_sums<3, 6, 1>([A](int i, int k) { return A[i + 3 * k]; }, b.get_data(), c.get_data());
    return;
  }
  multiplication(Teps, b, c);
}

inline void rotate_to_global(const RM& Teps, const RM& b, RM& c) {
  if (Teps.rows() == 3 && Teps.columns() == 6 && is_column(b, 3) && is_column(c, 6)) {
    const double* A = Teps.get_data();
    zk_fixed_kernels::fixed_sums<6, 3, 1>([A](int i, int k) { return A[k + 3 * i]; }, b.get_data(), c.get_data());
    return;
  }
  transp_multiplication(Teps, b, c);
}

// to[i] += f * from[i] for i < n (n = N where N is fixed, the loop then unrolled), in
// storage order: the same terms as the element loops over rows and columns add. avx: the
// processor has AVX (asked once per element, not at every point).
template <int N>
inline void add_scaled(int n, double f, const double* from, double* to, bool avx) {
  if constexpr (N >= 4)
    if (avx) return zk_fixed_kernels::avx_add_scaled<N>(f, from, to);
  if constexpr (N > 0) {
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) to[i] += f * from[i];
  } else {
    for (int i = 0; i < n; ++i) to[i] += f * from[i];
  }
}

// The point's material matrix D = Teps' Dloc Teps (and Dsemi = Dloc Teps), formed unless
// the station's D was formed from a bit-equal Dloc.
inline void point_material_matrix(Scratch& x) {
  const bool plain = x.share_D && x.Dloc.rows() == 3 && x.Dloc.columns() == 3;
  if (plain && x.station_D && std::memcmp(x.Dloc.get_data(), x.Dloc_of_D, sizeof x.Dloc_of_D) == 0) return;
  ab<3, 3, 6>(x.Dloc, x.Teps, x.Dsemi);
  atb<6, 3, 6>(x.Teps, x.Dsemi, x.D);
  x.station_D = plain;
  if (plain) std::memcpy(x.Dloc_of_D, x.Dloc.get_data(), sizeof x.Dloc_of_D);
}

// One section point (s, t) with its integration weight gw (det J times the weights).
// kept_B, for a LINEAR beam, is the point's strain-displacement matrix as formed before
// from the same inputs. M is the element's dofs where the products take fixed sizes, 0
// for the general routines.
template <int M, class Beam>
void add_point_of(Beam& beam, int nodes, const Settings& c, Scratch& x, const Station& st, ZKElementState* state,
                  ZKMaterial& material, int ip, double s, double t, double gw, const RM* kept_B) {
  const int m = c.dofs;
  // The strain-displacement matrix of the point: the kept one as it stands, else formed
  // into the scratch.
  const RM* B = &x.B;
  if (c.strains()) {
    // The gradient of the current configuration, the directors of t + dt; a LINEAR beam
    // keeps the sections of time t, so that its forces stay K u.
    RMO& Vt = c.nonlinear ? st.Vt_cur : st.Vt;
    RMO& Vs = c.nonlinear ? st.Vs_cur : st.Vs;
    if (kept_B != nullptr && !c.nonlinear) {
      B = kept_B;
    } else {
      beam.calculate_dudx(nodes, st.h, st.dhdr, s, t, st.a, st.b, Vt, Vs, x.Jinv, x.dGdq);
      beam.calculate_b(nodes, x.dGdq, x.B, x.Bnl);
    }
    if (c.response()) {
      if (c.nonlinear) {
        // The Green-Lagrange strain of the step's total gradient, whose sections turn
        // with the directors: B u would take the step's rotations as small and add
        // strains of their square to a section that only turns.
        beam.calculate_du_tdtdx(nodes, st.u, st.h, st.dhdr, s, t, st.a, st.b, st.Vt, st.Vs, st.Vt_cur, st.Vs_cur,
                                x.Jinv, x.G);
        zk_point::linear_strains(x.G, x.eps);
        beam.add_nonlinear_strains(x.G, x.eps, x.Fgrad);
        beam.add_b_l1(nodes, x.dGdq, x.G, x.B);
      } else {
        ab<6, M, 1>(*B, st.u, x.eps);
      }
      rotate_to_local(x.Teps, x.eps, x.eps_loc);
      if (c.constants != nullptr)
        state->calculate_response(material, ip, x.eps_loc, x.deps_loc, c.update, x.sig_loc, *c.constants);
      else
        state->calculate_response(material, ip, x.eps_loc, x.deps_loc, c.update, x.sig_loc, 1, 0);
      if (c.reduce_tau_xy) x.sig_loc(2) *= 0.833;
      if (c.reduce_tau_xz) x.sig_loc(3) *= 0.833;
      rotate_to_global(x.Teps, x.sig_loc, x.tau);
      // The stress matrix enters the geometric stiffness of nonlinear types only.
      if (c.nonlinear) beam.calculate_ttau(x.tau, x.ttau);
      if (c.req.commit && c.nonlinear) transform_in_section(*state, material, ip, x.Fgrad, st);
    } else {
      x.ttau.zero();
    }
  }
  if (c.req.forces) {
    atb<M, 6, 1>(*B, x.tau, *x.Fip);
    add_scaled<M>(m, gw, x.Fip->get_data(), x.F->get_data(), c.avx);
  }
  if (c.req.stiffness) {
    if (c.constants != nullptr)
      state->predictor_stiff(ip, material, x.Dloc, c.stiffness_kind, *c.constants);
    else
      state->predictor_stiff(ip, material, x.Dloc, c.stiffness_kind);
    if (c.reduce_tau_xy)
      for (int i = 1; i <= 3; ++i) x.Dloc(2, i) *= 0.91287, x.Dloc(i, 2) *= 0.91287;
    if (c.reduce_tau_xz)
      for (int i = 1; i <= 3; ++i) x.Dloc(3, i) *= 0.91287, x.Dloc(i, 3) *= 0.91287;
    point_material_matrix(x);
    ab<6, 6, M>(x.D, *B, x.DB);
    atb<M, 6, M>(*B, x.DB, *x.Kip);
    if (c.nonlinear) {
      multiplication(x.ttau, *x.Bnl, *x.TB);
      add_transp_multiplication(*x.Bnl, *x.TB, *x.Kip);
    }
    add_scaled<M * M>(m * m, gw, x.Kip->get_data(), x.K->get_data(), c.avx);
  }
  if (c.req.mass) {
    thread_local ZKMaterPoint no_point;
    ZKMaterPoint* point = state != nullptr ? state->get_mater_point(ip) : nullptr;
    const double rho = material.get_weight_density(point != nullptr ? *point : no_point);
    beam.calculate_u(nodes, st.h, s, t, st.a, st.b, st.Vt_cur, st.Vs_cur, *x.Um);
    x.Mip->zero();
    beam.calculate_elem_mass(*x.Um, rho * gw, *x.Mip, *x.Mm);
  }
}

// add_point_of with the products of the two- and three-node beams' sizes fixed.
template <class Beam>
void add_point(Beam& beam, int nodes, const Settings& c, Scratch& x, const Station& st, ZKElementState* state,
               ZKMaterial& material, int ip, double s, double t, double gw, const RM* kept_B = nullptr) {
  if (c.dofs == 12) return add_point_of<12>(beam, nodes, c, x, st, state, material, ip, s, t, gw, kept_B);
  if (c.dofs == 18) return add_point_of<18>(beam, nodes, c, x, st, state, material, ip, s, t, gw, kept_B);
  add_point_of<0>(beam, nodes, c, x, st, state, material, ip, s, t, gw, kept_B);
}

// The point scratch both beams set up in set_finite_element for the request: the element
// matrices and vectors, then the strain, stress and material objects. matrix(hint, rows,
// columns) and vector(hint, rows) make the named objects of Beam's hints; the initial-load
// array is made in the heap under its name with its hint.
template <class Beam, class Matrix, class Vector>
void set_up_point_scratch(const ZKElementRequest& req, bool nonlinear, int m, Matrix&& matrix, Vector&& vector,
                          ZKGroupTmpHeap& heap, int32_t* hints, const char* const* names) {
  if (req.stiffness) {
    matrix(Beam::LOCAL_ELEM_STIFF_AT_IP, m, m);
    matrix(Beam::LOCAL_ELEM_STIFF, m, m);
  }
  if (req.mass) {
    matrix(Beam::U_MATRIX, 3, m);
    matrix(Beam::LOCAL_ELEM_MASS, m, m);
    matrix(Beam::LOCAL_ELEM_MASS_AT_IP, m, m);
  }
  if (req.any(zk_request::INTERNAL_FORCES | zk_request::ELEMENT_LOADS)) {
    vector(Beam::LOCAL_ELEM_FORCES_AT_IP, m);
    vector(Beam::LOCAL_ELEM_FORCES, m);
  }
  if (req.any(zk_request::kKinematics | zk_request::ELEMENT_LOADS)) {
    vector(Beam::EPS_VECTOR, 6);
    vector(Beam::DEPS_INI_VECTOR, 6);
    {
      // The six-entry array of the initial loads, of the same class as the other elements' one.
      int32_t& hint = hints[Beam::INIT_DSIG_DEPS];
      AB_UM<double, double>* array = nullptr;
      int at = -1;
      allocate_resize_object_ptr(heap, names[Beam::INIT_DSIG_DEPS], at, 6, -1, array,
                                 __atomic_load_n(&hint, __ATOMIC_RELAXED));
      __atomic_store_n(&hint, at, __ATOMIC_RELAXED);
    }
    vector(Beam::TAU_VECTOR, 6);
    matrix(Beam::TTAU_MATRIX, 9, 9);
    matrix(Beam::B_L_MATRIX, 6, m);
    if (nonlinear) {
      matrix(Beam::B_NL_MATRIX, 9, m);
      matrix(Beam::MAT_STIFF_B_NL, 9, m);
    }
    matrix(Beam::MAT_STIFF, 6, 6);
    matrix(Beam::MAT_STIFF_LOCAL, 3, 3);
    matrix(Beam::MAT_STIFF_SEMI_LOCAL, 3, 6);
    matrix(Beam::DEFORMATION_GRADIENT, 3, 3);
    matrix(Beam::MAT_STIFF_B_L, 6, m);
    vector(Beam::TAU_LOCAL_VECTOR, 3);
    vector(Beam::EPS_LOCAL_VECTOR, 3);
    vector(Beam::DEPS_LOCAL_INI_VECTOR, 3);
  }
  if (req.loads) {
    vector(Beam::LOCAL_ELEM_LOAD, m);
    vector(Beam::ELEMENT_LOAD, m);
  }
}

// The point scratch of one element computation, found by Beam's hints (matrix(hint, rows,
// columns) and vector(hint, rows) find or make the named objects), with the element
// matrices and vectors that the request asks for zeroed.
template <class Beam, class Matrix, class Vector>
Scratch point_scratch(const ZKElementRequest& req, bool nonlinear, int m, Matrix&& matrix, Vector&& vector) {
  RMO *K = nullptr, *Kip = nullptr, *Mm = nullptr, *Mip = nullptr, *Um = nullptr;
  RCVO *F = nullptr, *Fip = nullptr;
  if (req.stiffness) {
    K = &matrix(Beam::LOCAL_ELEM_STIFF, m, m);
    Kip = &matrix(Beam::LOCAL_ELEM_STIFF_AT_IP, m, m);
    K->zero();
  }
  if (req.mass) {
    Mm = &matrix(Beam::LOCAL_ELEM_MASS, m, m);
    Mip = &matrix(Beam::LOCAL_ELEM_MASS_AT_IP, m, m);
    Um = &matrix(Beam::U_MATRIX, 3, m);
    Mm->zero();
  }
  if (req.forces) {
    F = &vector(Beam::LOCAL_ELEM_FORCES, m);
    Fip = &vector(Beam::LOCAL_ELEM_FORCES_AT_IP, m);
    F->zero();
  }
  return Scratch{matrix(Beam::INVERSE_JACOBIAN_MATRIX, 3, 3),
                 matrix(Beam::DU_DX, 9, m),
                 vector(Beam::DU_TDT_DX, 9),
                 matrix(Beam::GLOBAL_TO_LOCAL_STRAIN_M, 3, 6),
                 vector(Beam::EPS_VECTOR, 6),
                 vector(Beam::TAU_VECTOR, 6),
                 matrix(Beam::TTAU_MATRIX, 9, 9),
                 matrix(Beam::B_L_MATRIX, 6, m),
                 nonlinear ? &matrix(Beam::B_NL_MATRIX, 9, m) : nullptr,
                 matrix(Beam::MAT_STIFF, 6, 6),
                 matrix(Beam::MAT_STIFF_LOCAL, 3, 3),
                 matrix(Beam::MAT_STIFF_SEMI_LOCAL, 3, 6),
                 matrix(Beam::DEFORMATION_GRADIENT, 3, 3),
                 matrix(Beam::MAT_STIFF_B_L, 6, m),
                 nonlinear ? &matrix(Beam::MAT_STIFF_B_NL, 9, m) : nullptr,
                 vector(Beam::EPS_LOCAL_VECTOR, 3),
                 vector(Beam::DEPS_LOCAL_INI_VECTOR, 3),
                 vector(Beam::TAU_LOCAL_VECTOR, 3),
                 K,
                 Kip,
                 Mm,
                 Mip,
                 Um,
                 F,
                 Fip};
}

}  // namespace zk_beam_point
