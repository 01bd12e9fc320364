// ZKIsoIdealisation<N>: the kinematic half of an isoparametric element: its element
// frame, the gathering of its variables, the strain-displacement and gradient matrices,
// the geometric stress matrix, the consistent mass and the body load at one integration
// point. The element type owns the loop over integration points and calls these members
// once per element or per point; every element class inherits one instance first.
//
// Built here: 1 PLANE_2D, 2 PLANE_2_5D, 3 PLANE_3D, 4 AXISYMMETRIC, 5 BRICK, 6 TRUSS_2D,
// 7 TRUSS_3D, 9 BEAM_3D, 15 TRUSS_ASYM and 16 LAYERED_SHELL_3D (the brick's kinematics
// under its own number); the gaps 10 and 11, the circumferential trusses
// 8 and 14 and 17 BEAM_NL_1D have headers of their own. The plane elements
// placed in space (2 and 3) work in their own frame: in-plane u, v and, for 3, the normal
// w (no linear stiffness; it enters the nonlinear strains, the stress stiffness and the mass).
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "ClassLib/ClassLib.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/EvalParser.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKUtils/ZKObject.h"

class ZKElementType;
class ZKGlobalVector;
class ZKFEModel;
class ZKMaterial;
class ZKMaterPoint;

enum ZKIdealisationType {
  PLANE_2D = 1,
  PLANE_2_5D = 2,
  PLANE_3D = 3,
  AXISYMMETRIC = 4,
  BRICK = 5,
  TRUSS_2D = 6,
  TRUSS_3D = 7,
  CIRCUMFERENTIAL_TRUSS_ASYM = 8,
  BEAM_3D = 9,
  GAP_2D = 10,
  GAP_3D = 11,
  LAYERED_SHELL = 12,
  BEAM_NL_3D = 13,
  CIRCUMFERENTIAL_TRUSS2_ASYM = 14,
  TRUSS_ASYM = 15,
  LAYERED_SHELL_3D = 16,
  BEAM_NL_1D = 17,
  LAYERED_SHELL_2D = 18
};

typedef AOp_UM<Op_UM<ZKObject*>> ZKElementObjectList;

namespace zk_ideal {

// A length or squared length not above this is zero.
inline constexpr double kZeroLength = 2.2250738585072014e-303;
// Load factors not above this in magnitude add nothing.
inline constexpr double kNegligibleFactor = 1e-10;

// Per-thread integer cells of the load searches and the object slot of the nodal
// body-load coefficients.
inline constexpr int kBodyLoadCell = 209;
inline constexpr int kBodyLoadCoeffSlot = 339;

// General exception 303 ("Assertion error in expression: %1") under source.
[[noreturn]] void raise_assertion(int line, const char* source, const char* expression);
// The calling thread's model; ZKAllocExc 401 when it has none.
ZKFEModel* current_model();
// Coordinate comp (1..3) of the element's j-th node as the model holds it.
double node_coord(ZKFEModel* model, ZKElement* element, int j, int comp);
// The same in the reference configuration (the current one for a node without it).
double node_ref_coord(ZKFEModel* model, ZKElement* element, int j, int comp);
// The model's NODAL_IMPERFECTIONS vectors (null without them): looked up once per element,
// as the search through the model's lists costs more than the coordinates themselves.
const ZKRealColumnVectorArray* nodal_imperfections(ZKFEModel* model);
double node_ref_coord(ZKFEModel* model, ZKElement* element, int j, int comp,
                      const ZKRealColumnVectorArray* imperfections);
// Coordinate c (1..3) of internal node number node in the reference configuration (the
// current one for a node without it), 0 for no such node.
double reference_coord(ZKFEModel* model, int node, int c);
// Components 1..rows of the first nodes nodes into the columns of X, in the reference or
// the current configuration.
void element_coords(ZKFEModel* model, ZKElement* element, int nodes, int rows, bool reference, RM& X);
// A geometrically linear element type works on the reference geometry: the steps move the
// nodes, and its later steps would otherwise see the earlier steps' deformed shape.
bool linear_geometry(const ZKElementType* type);
// The element type an idealisation is part of. The cross-cast is remembered per thread
// for the last object and its class, as the element loop asks at every point.
template <class Ideal>
const ZKElementType* own_element_type(const Ideal* self) {
  struct Last {
    const void* object = nullptr;
    const std::type_info* type = nullptr;
    const ZKElementType* cast = nullptr;
  };
  thread_local Last last;
  const std::type_info& type = typeid(*self);
  if (last.object != self || last.type != &type) last = {self, &type, dynamic_cast<const ZKElementType*>(self)};
  return last.cast;
}

// The common gathering of element variables (idealisations without transformation).
// masked: read with mask and walk mask & node key; otherwise zero out and take all.
// rotations, when given, receive the rotations (variables 4 to 6) of every element node
// as a look-up of those alone gives them, from the same read of the node.
void gather_elem_variables(ZKGlobalVector& gv, ZKElement* element, ZKElementType* type, RCV& node_work, RCV& out,
                           int masked, unsigned mask, unsigned local_flags_mask, double (*rotations)[3] = nullptr);
// The global numbers that the unmasked gathering (local flags mask 0xFFFFFF) reads out's
// m values at within the element loop, in their order (0 for a value it leaves zero):
// the values are those of the vector at the numbers for as long as the loop's kept
// numbers stand. False where a value would be read otherwise (a dof without a positive
// number, a node outside the model's list, no loop running): the caller gathers.
bool gather_numbers(ZKElement* element, ZKElementType* type, int* numbers, int m);

// The common body load. Without an element type the keys are default_local and
// default_global at every node.
int add_body_loads(ZKElement* element, int nodes, const RCV& h, double volume, ZKElementObjectList& list,
                   double multiplier, RCV& global, RCV& local, int& local_flag, ZKElementType* type,
                   unsigned default_local, unsigned default_global);

// The first initial strain (kind 0) or stress (kind 1) load of the list for point ip:
// f times its components map[0..n-1] (1 X, 2 Y, 3 Z, 4 XY, 5 YZ, 6 XZ of the six-entry
// scratch) are added to v(1..n); 1 when a load was found, 0 (nothing added) when |f| is
// not above 1e-10 or the list holds none.
int add_initial_values(ZKElementObjectList& list, int kind, double f, int ip, AB_UM<double, double>& scratch, RCV& v,
                       const int* map, int n);

// The thermal strain of the first temperature load of the current list at point ip:
// x = alpha T f (T from the shape values h) added to v(1..n), the normal components,
// and recorded in the load; 1 when a load was found, 0 when |f| is not above 1e-10.
int add_temperature_strains(ZKElementObjectList& current, ZKElementObjectList& total, const RCV& h, double alpha,
                            double f, int ip, RCV& v, int n);

// The element's "AVER_G2L_TRANSF_MATRIX" record, found (hint updated) or created, sized
// rows x columns.
RM& aver_g2l_record(ZKElement* element, int32_t& hint, int rows, int columns);
// The same with the hint an idealisation keeps: the elements of one type are computed on
// several threads at once, so the hint is read and written as a relaxed atomic.
RM& aver_g2l_record(ZKElement* element, std::atomic<int32_t>& hint, int rows, int columns);

// The user reference direction of the element group's geometry (kind 1 two nodes, 2 a
// vector, 3 three formulas in x, y, z evaluated at the point at): its kind, r filled (zero
// for any other kind or without a geometry). The formulas are evaluated on the calling
// thread's own evaluator, refreshed from the input stream's, never on a shared one.
int user_reference(ZKFEModel* model, ZKElement* element, const double at[3], double r[3]);
// The calling thread's evaluator of reference formulas.
EvalParser& thread_axis_parser();

// The end of the common stresses from initial strains: when strains contributed, the
// predictor stiffness of the point's element state into D and D times the first n initial
// strains added to the stress; with cable, the prestress of the list's first
// ZKExternalCablePrestress subtracted from stress 1. Whether anything was added.
int add_stresses_of_initial_strains(ZKMaterial& material, ZKMaterPoint& point, ZKElementObjectList& list, RM& D,
                                    const RCV& initial, RCV& stress, int n, int contributed, bool cable);

// Consistent mass with dofs translational (or all) dofs per node of stride per node.
inline void add_consistent_mass(int nodes, const RCV& h, double factor, RM& mass, int dofs, int stride) {
  for (int i = 1; i <= nodes; ++i)
    for (int k = i; k <= nodes; ++k) {
      const double m = h(i) * h(k) * factor;
      for (int d = 1; d <= dofs; ++d) {
        mass(stride * (i - 1) + d, stride * (k - 1) + d) += m;
        if (i != k) mass(stride * (k - 1) + d, stride * (i - 1) + d) += m;
      }
    }
}

inline double norm3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
inline void cross3(const double a[3], const double b[3], double c[3]) {
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  c[0] = x, c[1] = y, c[2] = z;
}

}  // namespace zk_ideal

// The parameter base of idealisation N: no data (the layered shell's is its own).
template <int N>
class ZKIsoIdealisationParams {
 public:
  ZKIsoIdealisationParams() = default;
  ZKIsoIdealisationParams(const ZKIsoIdealisationParams&) = default;
  ZKIsoIdealisationParams& operator=(const ZKIsoIdealisationParams&) { return *this; }
  ZKIsoIdealisationParams& operator=(ZKIsoIdealisationParams&&) { return *this; }
};

template <int N>
class ZKIsoIdealisation : public ZKIsoIdealisationParams<N> {
  static_assert(N == PLANE_2D || N == PLANE_2_5D || N == PLANE_3D || N == AXISYMMETRIC || N == BRICK ||
                    N == TRUSS_2D || N == TRUSS_3D || N == BEAM_3D || N == TRUSS_ASYM || N == LAYERED_SHELL_3D,
                "idealisation not built");

 public:
  static constexpr bool is_truss = N == TRUSS_2D || N == TRUSS_3D || N == TRUSS_ASYM;
  // The solids: the brick and the shells built as solids.
  static constexpr bool is_brick = N == BRICK || N == LAYERED_SHELL_3D;
  // Plane elements placed in space: element frame, element dofs turned from the nodes'.
  static constexpr bool in_space = N == PLANE_2_5D || N == PLANE_3D;
  static constexpr bool is_plane = N == PLANE_2D || in_space;
  // The meridian plane (x radius, y axis) with the hoop strain u / r as third component.
  static constexpr bool is_axisymmetric = N == AXISYMMETRIC;
  // Dofs per node of the element variables (translations; 6 for the beam).
  static constexpr int dofs = is_brick || N == TRUSS_3D || N == PLANE_3D ? 3 : N == BEAM_3D ? 6 : 2;
  static constexpr unsigned default_key = dofs == 2 ? 3u : dofs == 3 ? 7u : 63u;
  // The nodes' key: the 2.5D element's two dofs come from the three global translations.
  static constexpr unsigned default_global_key = N == PLANE_2_5D ? 7u : default_key;

  std::atomic<int32_t> g2l_record_position{-1};
  EvalParser axis_parser;  // kept for the layout; evaluations use the thread's own

  ZKIsoIdealisation() = default;
  // The parser's state is never copied.
  ZKIsoIdealisation(const ZKIsoIdealisation& src)
      : ZKIsoIdealisationParams<N>(src), g2l_record_position(src.g2l_record_position.load(std::memory_order_relaxed)) {}
  ZKIsoIdealisation& operator=(const ZKIsoIdealisation&) { return *this; }
  virtual ~ZKIsoIdealisation() = default;
  // An idealisation carries no persistent state.
  virtual void Serialize(CArchive&) {}

  // Node coordinates (global) into X; the trusses 6 and 7 also build their frame.
  virtual void calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM& T,
                                                               RM& dof_T) {
    ZKFEModel* model = zk_ideal::current_model();
    if constexpr (in_space) {
      plane_in_space_frame(model, element, nodes, X, T, dof_T);
      return;
    }
    const int n = nodes < 0 ? -nodes : nodes;
    const int rows = N == PLANE_2D || N == AXISYMMETRIC || N == TRUSS_2D || N == TRUSS_ASYM ? 2 : 3;
    const bool reference = zk_ideal::linear_geometry(zk_ideal::own_element_type(this));
    zk_ideal::element_coords(model, element, n, rows, reference, X);
    if constexpr (N == TRUSS_2D) {
      truss_2d_frame(X, T, dof_T);
    } else if constexpr (N == TRUSS_3D) {
      truss_3d_frame(model, X, T, dof_T);
    }
  }

  virtual int calculate_aver_elem_G2L_node_transf_matrix(ZKElement* element, int nodes, RM& X, RM& T) {
    if constexpr (N == BEAM_3D || in_space) {
      RM& record = zk_ideal::aver_g2l_record(element, g2l_record_position, T.rows(), T.columns());
      record = T;
      return 1;
    } else if constexpr (N == TRUSS_2D || N == TRUSS_ASYM) {
      RM& record = zk_ideal::aver_g2l_record(element, g2l_record_position, 2, 2);
      record.zero();
      record(1, 1) = X(1, 2) - X(1, 1);
      record(1, 2) = X(2, 2) - X(2, 1);
      plane_frame(record);
      (void)nodes;
      return 1;
    } else if constexpr (N == TRUSS_3D) {
      return truss_3d_aver_record(element, nodes);
    } else {
      (void)element, (void)nodes, (void)X, (void)T;
      return 0;
    }
  }

  virtual void get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM& dof_T, RCV& node_work, RCV& u,
                                        ZKElementType* type) {
    if constexpr (in_space) {
      gather_in_frame(gv, element, dof_T, node_work, u);
      return;
    }
    (void)dof_T;
    zk_ideal::gather_elem_variables(gv, element, type, node_work, u, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
  }
  virtual void get_masked_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, unsigned, unsigned mask, RM&,
                                               RCV& node_work, RCV& u, ZKElementType* type) {
    if constexpr (in_space)
      zk_ideal::raise_assertion(__LINE__, "Sources/Include/ZKIsoIdealisation/get_masked_local_elem_variables", "0");
    zk_ideal::gather_elem_variables(gv, element, type, node_work, u, 1, mask, 0xFFFFFFFFu);
  }

  // ---- strain-displacement ----
  void calculate_b(RCV* h, RM*, RM& dhdx, RM& B, RM* G, int nodes, RM& X, RCV*) {
    // The beam (9) has no strain-displacement matrix of its own.
    B.zero();
    if (G) G->zero();
    if constexpr (N == AXISYMMETRIC) {
      // Rows e_rr, e_zz, e_theta, g_rz; G rows u,r u,z v,r v,z u/r.
      const double r = radius(*h, X, nodes);
      for (int j = 1; j <= nodes; ++j) {
        const double nx = dhdx(j, 1), ny = dhdx(j, 2), hr = (*h)(j) / r;
        const int u = 2 * j - 1, v = 2 * j;
        B(1, u) = nx;
        B(2, v) = ny;
        B(3, u) = hr;
        B(4, u) = ny, B(4, v) = nx;
        if (G) {
          (*G)(1, u) = nx, (*G)(2, u) = ny;
          (*G)(3, v) = nx, (*G)(4, v) = ny;
          (*G)(5, u) = hr;
        }
      }
    } else if constexpr (N == PLANE_2D || N == PLANE_2_5D) {
      // Rows e_xx, e_yy, g_xy; G rows u,x u,y v,x v,y.
      for (int j = 1; j <= nodes; ++j) {
        const double nx = dhdx(j, 1), ny = dhdx(j, 2);
        const int u = 2 * j - 1, v = 2 * j;
        B(1, u) = nx;
        B(2, v) = ny;
        B(3, u) = ny, B(3, v) = nx;
        if (G) {
          (*G)(1, u) = nx, (*G)(2, u) = ny;
          (*G)(3, v) = nx, (*G)(4, v) = ny;
        }
      }
    } else if constexpr (N == PLANE_3D) {
      // As PLANE_2D with a w column per node; G rows u,x u,y v,x v,y w,x w,y.
      for (int j = 1; j <= nodes; ++j) {
        const double nx = dhdx(j, 1), ny = dhdx(j, 2);
        const int u = 3 * (j - 1) + 1, v = u + 1, w = u + 2;
        B(1, u) = nx;
        B(2, v) = ny;
        B(3, u) = ny, B(3, v) = nx;
        if (G) {
          (*G)(1, u) = nx, (*G)(2, u) = ny;
          (*G)(3, v) = nx, (*G)(4, v) = ny;
          (*G)(5, w) = nx, (*G)(6, w) = ny;
        }
      }
    } else if constexpr (is_brick) {
      for (int j = 1; j <= nodes; ++j) {
        const double nx = dhdx(j, 1), ny = dhdx(j, 2), nz = dhdx(j, 3);
        const int u = 3 * (j - 1) + 1, v = u + 1, w = u + 2;
        B(1, u) = nx;
        B(2, v) = ny;
        B(3, w) = nz;
        B(4, u) = ny, B(4, v) = nx;
        B(5, v) = nz, B(5, w) = ny;
        B(6, u) = nz, B(6, w) = nx;
        if (G) {
          for (int a = 0; a < 3; ++a) {
            (*G)(3 * a + 1, u + a) = nx;
            (*G)(3 * a + 2, u + a) = ny;
            (*G)(3 * a + 3, u + a) = nz;
          }
        }
      }
    } else if constexpr (is_truss) {
      constexpr int d = dofs;
      if (nodes == 2) {
        const double l2 = axis_length2(X);
        for (int k = 1; k <= d; ++k) {
          const double a = X(k, 2) - X(k, 1);
          B(1, k) = -a / l2;
          B(1, d + k) = a / l2;
        }
      } else {
        for (int k = 1; k <= d; ++k) {
          double t = 0.0;
          for (int j = 1; j <= 3; ++j) t += dhdx(j, 1) * X(k, j);
          for (int j = 1; j <= 3; ++j) B(1, d * (j - 1) + k) = dhdx(j, 1) * t;
        }
      }
      if (G) {
        const int m = nodes == 3 ? 3 : 2;
        for (int j = 1; j <= m; ++j)
          for (int k = 1; k <= d; ++k) (*G)(k, d * (j - 1) + k) = dhdx(j, 1);
      }
    }
  }

  // Green-Lagrange strains from the linear ones (the trusses take dh/dx as first argument).
  void add_nonlinear_strains(RM& B_or_dhdx, RCV& u, RCV& eps, RM& F) {
    if constexpr (N == AXISYMMETRIC) {
      RM& B = B_or_dhdx;
      const int n = u.size() / 2;
      double uz = 0.0;
      for (int j = 1; j <= n; ++j) uz += B(2, 2 * j) * u(2 * j - 1);
      const double ur = eps(1), vz = eps(2), hoop = eps(3), vr = eps(4) - uz;
      eps(1) += 0.5 * (ur * ur + vr * vr);
      eps(2) += 0.5 * (uz * uz + vz * vz);
      eps(3) += 0.5 * hoop * hoop;
      eps(4) += ur * uz + vr * vz;
      F.zero();
      F(1, 1) = 1.0 + ur, F(1, 2) = uz;
      F(2, 1) = vr, F(2, 2) = 1.0 + vz;
      F(3, 3) = 1.0 + hoop;
    } else if constexpr (N == PLANE_2D || N == PLANE_2_5D) {
      RM& B = B_or_dhdx;
      const int n = u.size() / 2;
      double uy = 0.0;
      for (int j = 1; j <= n; ++j) uy += B(2, 2 * j) * u(2 * j - 1);
      const double ux = eps(1), vy = eps(2), vx = eps(3) - uy;
      eps(1) += 0.5 * (ux * ux + vx * vx);
      eps(2) += 0.5 * (uy * uy + vy * vy);
      eps(3) += ux * uy + vx * vy;
      F.zero();
      F(1, 1) = 1.0 + ux, F(1, 2) = uy;
      F(2, 1) = vx, F(2, 2) = 1.0 + vy;
    } else if constexpr (N == PLANE_3D) {
      RM& B = B_or_dhdx;
      const int n = u.size() / 3;
      double uy = 0.0, wx = 0.0, wy = 0.0;
      for (int j = 1; j <= n; ++j) {
        const int c = 3 * (j - 1);
        uy += B(2, c + 2) * u(c + 1);
        wx += B(1, c + 1) * u(c + 3);
        wy += B(2, c + 2) * u(c + 3);
      }
      const double ux = eps(1), vy = eps(2), vx = eps(3) - uy;
      eps(1) += 0.5 * (ux * ux + vx * vx + wx * wx);
      eps(2) += 0.5 * (uy * uy + vy * vy + wy * wy);
      eps(3) += ux * uy + vx * vy + wx * wy;
      F.zero();
      F(1, 1) = 1.0 + ux, F(1, 2) = uy;
      F(2, 1) = vx, F(2, 2) = 1.0 + vy;
    } else if constexpr (is_brick) {
      RM& B = B_or_dhdx;
      const int n = u.size() / 3;
      double g[3][3] = {};  // g[a][k] = d u_a / d x_k
      double uy = 0.0, uz = 0.0, vz = 0.0;
      for (int j = 1; j <= n; ++j) {
        const int c = 3 * (j - 1);
        uy += B(2, c + 2) * u(c + 1);
        uz += B(3, c + 3) * u(c + 1);
        vz += B(3, c + 3) * u(c + 2);
      }
      g[0][0] = eps(1), g[1][1] = eps(2), g[2][2] = eps(3);
      g[0][1] = uy, g[0][2] = uz, g[1][2] = vz;
      g[1][0] = eps(4) - uy, g[2][0] = eps(6) - uz, g[2][1] = eps(5) - vz;
      for (int k = 0; k < 3; ++k) {
        double s = 0.0;
        for (int a = 0; a < 3; ++a) s += g[a][k] * g[a][k];
        eps(k + 1) += 0.5 * s;
      }
      auto mix = [&](int p, int q) { return g[0][p] * g[0][q] + g[1][p] * g[1][q] + g[2][p] * g[2][q]; };
      eps(4) += mix(0, 1);
      eps(5) += mix(1, 2);
      eps(6) += mix(2, 0);
      F.zero();
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) F(i + 1, k + 1) = (i == k ? 1.0 : 0.0) + g[i][k];
    } else if constexpr (is_truss) {
      (void)F;
      constexpr int d = dofs;
      const int m = u.size() == 3 * d ? 3 : 2;
      double s = 0.0;
      for (int k = 1; k <= d; ++k) {
        double w = 0.0;
        for (int j = 1; j <= m; ++j) w += B_or_dhdx(j, 1) * u(d * (j - 1) + k);
        s += w * w;
      }
      eps(1) += 0.5 * s;
    }
  }

  // Adds the initial-displacement matrix B_L1 to B; the trusses write the stretch to F.
  void add_b_l1(RCV* h, RM& dhdx, RM& B, int nodes, RM& X, RCV& u, RM& F) {
    if constexpr (N == AXISYMMETRIC) {
      (void)F;
      const double r = radius(*h, X, nodes);
      double ur = 0.0, uz = 0.0, vr = 0.0, vz = 0.0, radial = 0.0;
      for (int j = 1; j <= nodes; ++j) {
        ur += dhdx(j, 1) * u(2 * j - 1), uz += dhdx(j, 2) * u(2 * j - 1);
        vr += dhdx(j, 1) * u(2 * j), vz += dhdx(j, 2) * u(2 * j);
        radial += (*h)(j) * u(2 * j - 1);
      }
      for (int j = 1; j <= nodes; ++j) {
        const double nx = dhdx(j, 1), ny = dhdx(j, 2);
        const int cu = 2 * j - 1, cv = 2 * j;
        B(1, cu) += nx * ur, B(1, cv) += nx * vr;
        B(2, cu) += ny * uz, B(2, cv) += ny * vz;
        B(3, cu) += (radial / r) * (*h)(j) / r;
        B(4, cu) += ny * ur + nx * uz, B(4, cv) += ny * vr + nx * vz;
      }
    } else if constexpr (N == PLANE_2D || N == PLANE_2_5D) {
      (void)X, (void)F;
      double ux = 0.0, uy = 0.0, vx = 0.0, vy = 0.0;
      for (int j = 1; j <= nodes; ++j) {
        ux += dhdx(j, 1) * u(2 * j - 1), uy += dhdx(j, 2) * u(2 * j - 1);
        vx += dhdx(j, 1) * u(2 * j), vy += dhdx(j, 2) * u(2 * j);
      }
      for (int j = 1; j <= nodes; ++j) {
        const double nx = dhdx(j, 1), ny = dhdx(j, 2);
        const int cu = 2 * j - 1, cv = 2 * j;
        B(1, cu) += nx * ux, B(1, cv) += nx * vx;
        B(2, cu) += ny * uy, B(2, cv) += ny * vy;
        B(3, cu) += ny * ux + nx * uy, B(3, cv) += ny * vx + nx * vy;
      }
    } else if constexpr (N == PLANE_3D) {
      (void)X, (void)F;
      double g[3][2] = {};  // g[a][k]: d (u, v, w)_a / d (x, y)_k
      for (int j = 1; j <= nodes; ++j)
        for (int a = 0; a < 3; ++a)
          for (int k = 0; k < 2; ++k) g[a][k] += dhdx(j, k + 1) * u(3 * (j - 1) + a + 1);
      for (int j = 1; j <= nodes; ++j) {
        const double nx = dhdx(j, 1), ny = dhdx(j, 2);
        for (int a = 0; a < 3; ++a) {
          const int c = 3 * (j - 1) + a + 1;
          B(1, c) += nx * g[a][0];
          B(2, c) += ny * g[a][1];
          B(3, c) += ny * g[a][0] + nx * g[a][1];
        }
      }
    } else if constexpr (is_brick) {
      (void)X, (void)F;
      double g[3][3] = {};
      for (int j = 1; j <= nodes; ++j)
        for (int a = 0; a < 3; ++a)
          for (int k = 0; k < 3; ++k) g[a][k] += dhdx(j, k + 1) * u(3 * (j - 1) + a + 1);
      for (int j = 1; j <= nodes; ++j) {
        const double nx = dhdx(j, 1), ny = dhdx(j, 2), nz = dhdx(j, 3);
        for (int a = 0; a < 3; ++a) {
          const int c = 3 * (j - 1) + a + 1;
          B(1, c) += nx * g[a][0];
          B(2, c) += ny * g[a][1];
          B(3, c) += nz * g[a][2];
          B(4, c) += ny * g[a][0] + nx * g[a][1];
          B(5, c) += nz * g[a][1] + ny * g[a][2];
          B(6, c) += nz * g[a][0] + nx * g[a][2];
        }
      }
    } else if constexpr (is_truss) {
      constexpr int d = dofs;
      F.zero();
      if (nodes == 2) {
        const double l2 = axis_length2(X);
        double c2 = 0.0;
        for (int k = 1; k <= d; ++k) {
          const double a = X(k, 2) - X(k, 1), r = u(d + k) - u(k);
          c2 += (a + r) * (a + r);
          B(1, k) += -r / l2;
          B(1, d + k) += r / l2;
        }
        F(1, 1) = std::sqrt(c2) / std::sqrt(l2);
      } else {
        double c2 = 0.0;
        for (int k = 1; k <= d; ++k) {
          double w = 0.0, t = 0.0;
          for (int j = 1; j <= 3; ++j) {
            w += dhdx(j, 1) * u(d * (j - 1) + k);
            t += dhdx(j, 1) * (X(k, j) + u(d * (j - 1) + k));
          }
          for (int j = 1; j <= 3; ++j) B(1, d * (j - 1) + k) += dhdx(j, 1) * w;
          c2 += t * t;
        }
        F(1, 1) = std::sqrt(c2);
      }
    }
  }

  // ---- geometric stress matrix ----
  void calculate_ttau(RCV& sigma, RM& S) {
    S.zero();
    add_to_ttau(sigma, S);
  }
  void add_to_ttau(RCV& sigma, RM& S) {
    if constexpr (N == AXISYMMETRIC) {
      // Stresses s_rr, s_zz, s_theta, s_rz.
      for (int i = 1; i <= 3; i += 2) {
        S(i, i) += sigma(1);
        S(i + 1, i + 1) += sigma(2);
        S(i + 1, i) += sigma(4);
        S(i, i + 1) = S(i + 1, i);
      }
      S(5, 5) += sigma(3);
    } else if constexpr (is_plane) {
      for (int b = 0; b < (N == PLANE_3D ? 3 : 2); ++b) {
        const int i = 2 * b + 1;
        S(i, i) += sigma(1);
        S(i + 1, i + 1) += sigma(2);
        S(i + 1, i) += sigma(3);
        S(i, i + 1) = S(i + 1, i);
      }
    } else if constexpr (is_brick) {
      double t[3][3] = {{S(1, 1) + sigma(1), S(1, 2) + sigma(4), S(1, 3) + sigma(6)},
                        {0.0, S(2, 2) + sigma(2), S(2, 3) + sigma(5)},
                        {0.0, 0.0, S(3, 3) + sigma(3)}};
      t[1][0] = t[0][1], t[2][0] = t[0][2], t[2][1] = t[1][2];
      for (int b = 0; b < 3; ++b)
        for (int i = 0; i < 3; ++i)
          for (int k = 0; k < 3; ++k) S(3 * b + i + 1, 3 * b + k + 1) = t[i][k];
    } else if constexpr (is_truss) {
      for (int k = 1; k <= dofs; ++k) S(k, k) += sigma(1);
    }
  }

  // ---- mass and body load ----
  void calculate_elem_mass(int nodes, RCV& h, double factor, RM& mass) {
    if (nodes < 1) return;
    zk_ideal::add_consistent_mass(nodes, h, factor, mass, dofs, dofs);
  }

  // ---- initial strains and stresses ----
  // The components of the idealisation's strain and stress vectors, by their numbers in
  // the six-entry arrays of the initial loads.
  static constexpr int initial_map_length = is_truss ? 1 : N == BEAM_3D || is_plane ? 3 : N == AXISYMMETRIC ? 4 : 6;
  static constexpr int initial_map[6] = {1, is_truss ? 0 : N == BEAM_3D ? 4 : 2, N == BEAM_3D ? 6 : is_plane ? 4 : 3,
                                         4, 5, 6};

  // Normal strain components, which take the thermal strain.
  static constexpr int normal_components = is_brick || N == AXISYMMETRIC ? 3 : is_plane ? 2 : 1;

  // f times the current initial strain of point ip into strain (its idealisation's
  // components), and f alpha T of a temperature load on the normal components.
  int add_initial_strains(ZKElementObjectList& current, ZKElementObjectList& total, const RCV& h, double alpha,
                          double f, int ip, AB_UM<double, double>& scratch, RCV& strain) {
    const int initial =
        zk_ideal::add_initial_values(current, 0, f, ip, scratch, strain, initial_map, initial_map_length);
    const int thermal = zk_ideal::add_temperature_strains(current, total, h, alpha, f, ip, strain, normal_components);
    return initial != 0 || thermal != 0 ? 1 : 0;
  }
  int add_initial_stresses(ZKElementObjectList& current, double f, int ip, AB_UM<double, double>& scratch,
                           RCV& stress) {
    return zk_ideal::add_initial_values(current, 1, f, ip, scratch, stress, initial_map, initial_map_length);
  }

  int add_elem_body_load(ZKElement* element, int nodes, RCV& h, double volume, ZKElementObjectList& list,
                         double multiplier, RCV& global, RCV& local, int& local_flag, ZKElementType* type) {
    return zk_ideal::add_body_loads(element, nodes, h, volume, list, multiplier, global, local, local_flag, type,
                                    default_key, default_global_key);
  }
  // The stress of the initial strains and temperature (D times them) less a cable prestress.
  int add_stresses_from_initial_strains_and_temperature_load(ZKMaterial& material, ZKMaterPoint& point,
                                                             ZKElementObjectList& current, ZKElementObjectList& total,
                                                             const RCV& h, double alpha, RM& D, RCV& initial,
                                                             double f, int ip, AB_UM<double, double>& scratch,
                                                             RCV& stress) {
    if (!(std::fabs(f) > zk_ideal::kNegligibleFactor)) return 0;
    initial.zero();
    const int contributed = add_initial_strains(current, total, h, alpha, f, ip, scratch, initial);
    return zk_ideal::add_stresses_of_initial_strains(material, point, current, D, initial, stress, initial_map_length,
                                                     contributed, true);
  }

 private:
  // The radius at the point: the shape values times the nodes' x.
  static double radius(const RCV& h, const RM& X, int nodes) {
    double r = 0.0;
    for (int j = 1; j <= nodes; ++j) r += h(j) * X(1, j);
    return r;
  }
  static double axis_length2(const RM& X) {
    double l2 = 0.0;
    for (int k = 1; k <= dofs; ++k) l2 += (X(k, 2) - X(k, 1)) * (X(k, 2) - X(k, 1));
    return l2;
  }
  static double plane_frame(RM& T);
  void truss_2d_frame(RM& X, RM& T, RM& dof_T);
  void truss_3d_frame(ZKFEModel* model, RM& X, RM& T, RM& dof_T);
  // The element frame of the plane elements placed in space: T (3 x 3), the nodes'
  // in-plane coordinates into X, the planarity test, T's rows into the dof transformation.
  void plane_in_space_frame(ZKFEModel* model, ZKElement* element, int nodes, RM& X, RM& T, RM& dof_T);
  // Element dofs per node: the node's own when its dofs are the element's, else turned.
  void gather_in_frame(ZKGlobalVector& gv, ZKElement* element, RM& dof_T, RCV& node_work, RCV& u);
  int truss_3d_aver_record(ZKElement* element, int nodes);
};

// Frame of the plane truss: first row the axis (c, s), second (-s, c); the length.
template <int N>
double ZKIsoIdealisation<N>::plane_frame(RM& T) {
  const double a = T(1, 1), b = T(1, 2);
  const double l = std::sqrt(a * a + b * b);
  if (l <= zk_ideal::kZeroLength) return l;
  T(1, 1) = a / l, T(1, 2) = b / l;
  T(2, 1) = -b / l, T(2, 2) = a / l;
  return l;
}

template <int N>
void ZKIsoIdealisation<N>::truss_2d_frame(RM& X, RM& T, RM& dof_T) {
  if (T.rows() < 2 || X.columns() < 2) return;
  T.zero();
  T(1, 1) = X(1, 2) - X(1, 1);
  T(1, 2) = X(2, 2) - X(2, 1);
  if (T(1, 1) * T(1, 1) + T(1, 2) * T(1, 2) <= zk_ideal::kZeroLength) return;
  const double length = plane_frame(T);
  if (length <= zk_ideal::kZeroLength)
    zk_ideal::raise_assertion(__LINE__,
                              "Sources/Include/ZKIsoIdealisation/calculate_elem_local_coords_and_transf_matrices(TRUSS_2D)",
                              "!is_zero(element_size)");
  if (dof_T.rows() > 0) dof_T = T;
}

extern template class ZKIsoIdealisation<PLANE_2D>;
extern template class ZKIsoIdealisation<PLANE_2_5D>;
extern template class ZKIsoIdealisation<PLANE_3D>;
extern template class ZKIsoIdealisation<AXISYMMETRIC>;
extern template class ZKIsoIdealisation<BRICK>;
extern template class ZKIsoIdealisation<LAYERED_SHELL_3D>;
extern template class ZKIsoIdealisation<TRUSS_2D>;
extern template class ZKIsoIdealisation<TRUSS_3D>;
extern template class ZKIsoIdealisation<BEAM_3D>;
extern template class ZKIsoIdealisation<TRUSS_ASYM>;
