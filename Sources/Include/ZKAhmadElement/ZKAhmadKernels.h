// Numerical routines of the degenerated (Ahmad) layered shell: Gauss rules, shape
// functions, the geometry and local frame through the thickness, the strain rows B with
// the optional assumed transverse shear field, the deflection-gradient rows G of the
// large-deflection terms and the contributions of one point of one layer.
//
// All arrays are flat, column-major and addressed with 1-based indices as in the shell
// routines of ZKCppAhmadElementIdeal: entry (r, c) of an array with leading dimension ld
// is a[(c - 1) ld + r - 1]; a vector array holds three-vectors, vector v at 3(v - 1).
// Layouts shared with the element:
//   shape   3 x 9: N_k, dN_k/dxi, dN_k/deta in column k
//   coord   nn x 8: columns 1-3 the face-A (top) point of node k, 5-7 the face-B point
//   dicos   three-vectors V1_k, V2_k, V3_k at 3(k - 1) + 1 .. 3(k - 1) + 3
//   B       5 x ndof: e_x', e_y', g_x'y', g_x'z', g_y'z' of every dof column
//   G       2 x ndof: dw'/dx', dw'/dy'
//   bdumy   8 x ndof: the two transverse shear rows at the four 2 x 2 sampling points
// Dof d of node k has column 5(k - 1) + d: u, v, w, then alpha and beta, with the
// displacement field u = sum N_k [u_k + zeta (h_k / 2)(alpha_k V1_k - beta_k V2_k)].
// Nothing is allocated and nothing is kept between calls.
#pragma once

namespace zk_ahmad {

inline constexpr int kMaxNodes = 9;
inline constexpr int kMaxDofs = 45;
inline constexpr int kWorkVectors = 24;
// Transverse shear correction of the stresses and of the material columns.
inline constexpr double kShearFactor = 0.8333333333333334;

// The layers through the thickness of a layered shell: nl ordinary layers of relative
// thickness t (adding up to 2) stacked from zeta = -1, then ns further layers with their
// own thickness and position.
struct AhmadLayers {
  int nl = 0;
  const double* t = nullptr;            // nl relative thicknesses
  int ns = 0;
  const double* further_t = nullptr;    // ns thicknesses
  const double* further_pos = nullptr;  // ns positions zeta
  // Position and weight of layer l (1-based, l <= nl + ns).
  void layer(int l, double& zeta, double& weight) const;
};

}  // namespace zk_ahmad

// Entries 1..n of the abscissae and weights (5 entries each) the in-plane rule (n < 3 the
// two-point, else the three-point rule), entries 4 and 5 the two-point rule.
void set_ahmad_gauss_points(int n, double* posgp, double* weigp);

// SHAPE (3 x 9) at (xi, eta): the eight serendipity functions of the nodes
// 1 (-1,-1), 2 (0,-1), 3 (1,-1), 4 (1,0), 5 (1,1), 6 (0,1), 7 (-1,1), 8 (-1,0) and the bubble.
void calculate_ahmad_shape_functions(double* shape, double xi, double eta);

// Geometry, frame and strain rows of one point at thickness coordinate zeta. mode 2 stops
// after the Jacobian, mode 4 after the local frame (work vectors 8-10), mode 0 writes the
// two transverse shear rows of every column into G, any other mode B and G. The work
// array holds at least 24 three-vectors: 1 position, 2-4 the rows of J, 5-7 the gradients
// of xi, eta, zeta, 8-10 the axes x', y', z'. Bad shapes abort through the shell routines.
void calculate_ahmad_jacobian(double* B, const double* shape, const double* thick, int mode, int nnode, int ndof,
                              double zeta, const double* coord, const double* ref_coord, int use_reference_vector,
                              const double* dicos, int nn, double* G, double* work, double& det_inverse, double& det,
                              const char* label);

// B, G and the volume weight dV of in-plane point (i, j) and layer l. With a != b the
// shear rows are interpolated bilinearly from the 2 x 2 samples, which are evaluated at
// the element's first point (i = j = l = 1) into bdumy. shape receives the shape
// functions of the point.
void calculate_ahmad_b_matrix(double* shape, const double* coord, const double* ref_coord, int use_reference_vector,
                              const double* dicos, int nn, int ndof, int a, int b, int nnode,
                              const double* posgp, const double* weigp, const zk_ahmad::AhmadLayers& layers,
                              const double* thick, double* work, double& det_inverse, double& det, double* B,
                              double* G, double& dV, int i, int j, int l, double* bdumy, const char* label);

// BNL (5 x ndof) of the deflection gradients w_x, w_y; rows 1-3 of B are increased by it.
void add_ahmad_nonlinear_b_matrix(double* B, const double* G, const double* u, int ndof, double* BNL, double& w_x,
                                  double& w_y);

// strain = B u, or with nonlinear > 0 (B - BNL / 2) u.
void calculate_ahmad_strains(double* strain, const double* B, const double* BNL, const double* u, int nonlinear,
                             int ncomp, int ndof);

// The upper triangle (r <= c) of the initial-stress stiffness of the in-plane stresses
// (components 1-3 of stress) added to K (leading dimension ndof).
void add_ahmad_geometric_stiffness(double* K, const double* G, const double* stress, int ndof, double dV);

// K(r, c) += dV sum_m B(m, r) (D B)(m, c) for r <= c; D is 5 x 5.
void add_ahmad_material_stiffness(double* K, const double* B, const double* D, int ndof, double dV);

// F(c) += dV sum_m B(m, c) sigma_m for every column.
void add_ahmad_initial_stress_forces(double* F, int ncomp, int ndof, const double* sigma, double dV, const double* B);

// F += the work-equivalent forces of the body force f (per unit volume) at point (i, j) of
// layer l with volume weight dV.
void add_ahmad_body_load_at_point(double* F, const double f[3], const double* dicos, const double* thick, int nnode,
                                  const double* posgp, const zk_ahmad::AhmadLayers& layers, int i, int j, int l,
                                  double dV);

// The five-dof material matrix of a layer from the point's material matrix: columns 4 and
// 5 of every row times the shear factor.
void scale_ahmad_layer_stiffness(double* D);

// ---- contributions of one point of one layer through the layer's material ----

class ZKElement;
class ZKElementGroup;
class ZKElementType;
class ZKFEModel;
class ZKMaterial;
class RCV;
class RM;

namespace zk_ahmad {

// The integration point of a layer: the element type answers its material and idealisation,
// the element holds its state and loads.
struct AhmadLayerPoint {
  ZKElementType* type = nullptr;
  ZKElement* element = nullptr;
  ZKElementGroup* group = nullptr;
  ZKFEModel* model = nullptr;
  int ip = 0;
  const AhmadLayers* layers = nullptr;
  // 0x1 ordinary layers only, 0x4 further layers only (both or neither: all layers).
  unsigned layer_selection = 0;
  // The material of the point: the element's own for the point, else the layer's.
  ZKMaterial& material() const;
};

}  // namespace zk_ahmad

// The point's initial strains (cleared first with clear set) from the element's loads,
// times factor, when the layer selection lets the point's layer take them. H: the shape
// values (1 x 8) of the temperature interpolation, or none.
void add_ahmad_layer_initial_strains(const zk_ahmad::AhmadLayerPoint& p, RCV& initial, int clear, double factor,
                                     RM* H);
// The stresses of the layer material for the strain; the transverse shear stresses times
// 5/6. With update and nonlinear set the state is turned by the deflection gradients.
void calculate_ahmad_layer_response(const zk_ahmad::AhmadLayerPoint& p, RCV& strain, RCV& initial, int update,
                                    int nonlinear, RCV& stress, double w_x, double w_y, RM* transformation);
// D of the layer material by the predictor kind (0, 0x4000 tangent, 0x8000 secant),
// columns 4 and 5 times 5/6.
void get_ahmad_layer_stiffness(const zk_ahmad::AhmadLayerPoint& p, RM& D, unsigned kind);

// K += the material stiffness of the point (upper triangle) and, with nonlinear set, the
// initial-stress stiffness of its stresses. B, G as for calculate_ahmad_b_matrix; BNL a
// 5 x ndof work array; u the element displacements.
void add_ahmad_stiffness_at_point(const zk_ahmad::AhmadLayerPoint& p, double load_factor, double* B, const double* G,
                                  RM& D, RCV& strain, RCV& initial, RCV& stress, const double* u, int ndof,
                                  double dV, int nonlinear, unsigned kind, double* K);
// The stresses of the point (committed with update set) and, with add set, F += B^T sigma dV.
void add_ahmad_internal_forces_at_point(const zk_ahmad::AhmadLayerPoint& p, double load_factor, double* B,
                                        const double* G, RCV& strain, RCV& initial, RCV& stress, const double* u,
                                        int ndof, double dV, int nonlinear, int update, int add, RM* transformation,
                                        double* F);

// A reinforcement layer given for a shell of thickness ref_thick, in a shell of thickness
// t: its relative thickness times r = ref_thick / t, and a position p off the mid-surface
// moved so that its distance from the nearer face stays the same in length units.
void scale_ahmad_steel_layer(double ref_thick, double t, double saved_thick, double saved_pos, double& thick,
                             double& pos);
