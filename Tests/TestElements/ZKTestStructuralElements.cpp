// Test plug-in "ZKTestElements": small structural elements with closed-form answers, so
// that console runs of load steps can be checked by hand. Each element takes its axial
// stiffness (EA, or k for a spring) from the parameter "E" of its group's material and
// has no integration points.
//
// Displacements of an element: with the type's linearity set linear by the element loop
// (the linear solution) the element input holds the total displacements from the
// reference configuration; otherwise it holds the step's displacements on top of the
// current coordinates.
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace {

// The calling thread's element scratch of the element loop: 1 stiffness, 3 forces.
template <class T>
T& scratch(int slot) {
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  AB_UM<int, int>* indices = nullptr;
  get_object_ptr(heap, 1, indices);
  if (indices == nullptr) throw_zk(ZKException, 303, "indices != NULL");
  T* object = nullptr;
  get_object_ptr(heap, (*indices)(slot), object);
  if (object == nullptr) throw_zk(ZKException, 303, "object != NULL");
  return *object;
}

double material_stiffness(ZKFEModel* model, ZKElementGroup* group) {
  ZKMaterial* material = model->get_material_ptr(static_cast<int>(group->material));
  if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
  double E = 0.0;
  if (material->get_parameter(CString("E"), E) == 0) throw_zk(ZKException, 303, "E");
  return E;
}

// Node i's position components 1..dims: current + input, the input being the displacement
// since the coordinates were last moved (linear and nonlinear alike).
void positions(ZKFEModel* model, ZKElement* element, ZKGlobalVector* u, int dims, double x[2][2],
               double X[2][2]) {
  for (int i = 1; i <= 2; ++i) {
    const int node = static_cast<int>(element->incidences(i));
    const RCV& ref = model->reference_nodes(node).coords;
    const RCV& cur = model->nodes(node).coords;
    RCV at;
    if (u != nullptr && u->get_total_number_of_dofs() > 0)
      u->get_values_at_node(node, at, 0, 1, dims == 1 ? 1u : 3u);
    for (int j = 1; j <= dims; ++j) {
      const double d = j <= at.rows() ? at(j) : 0.0;
      X[i - 1][j - 1] = ref(j);
      x[i - 1][j - 1] = cur(j) + d;
    }
  }
}

class ZKTestStructuralElement : public ZKElementType {
 public:
  int prepare_calculation(ZKFEModel*, int) override { return 0; }
  int get_total_number_of_integ_points(const ZKElementGroup*, const ZKElement*) override { return 0; }
  void set_finite_element(ZKElementGroup*, unsigned, int) override {}
  int is_spring() override { return 1; }

 protected:
  void set_nodes(unsigned dofs) {
    number_of_nodes = 2;
    number_of_integ_points = 0;
    node_dofs.SetSize(2, -1);
    node_local_dofs.SetSize(2, -1);
    for (int i = 1; i <= 2; ++i) {
      node_dofs(i) = dofs;
      node_local_dofs(i) = 0u;
    }
  }
};

}  // namespace

// A spring along x between two nodes, one dof per node: N = k d + c d^3 with d the
// elongation, k the material's E and c = k cubic_factor().
class ZKTestLinearSpring_2D : public ZKTestStructuralElement {
  ZK_DECLARE_OBJECT(ZKTestLinearSpring_2D, ZKElementType)

 public:
  ZKTestLinearSpring_2D() = default;
  ZKTestLinearSpring_2D(const ZKTestLinearSpring_2D&) = default;
  ZKTestLinearSpring_2D& operator=(const ZKTestLinearSpring_2D&) = default;
  void preset_finite_element(unsigned) override { set_nodes(1u); }
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* u, unsigned mode) override {
    if ((mode & 3u) == 0) return;
    ZKFEModel* model = FE_Model_Ptr.get();
    const double k = material_stiffness(model, group);
    double x[2][2], X[2][2];
    positions(model, element, u, 1, x, X);
    const double d = (x[1][0] - x[0][0]) - (X[1][0] - X[0][0]);
    const double c = k * cubic_factor();
    if (mode & 2u) {
      const double kt = k + 3.0 * c * d * d;
      RMO& K = scratch<RMO>(1);
      K.resize(2, 2);
      K(1, 1) = K(2, 2) = kt;
      K(1, 2) = K(2, 1) = -kt;
    }
    if (mode & 1u) {
      RCVO& F = scratch<RCVO>(3);
      F.resize(2);
      F(2) = k * d + c * d * d * d;
      F(1) = -F(2);
    }
  }

 protected:
  // c / k.
  virtual double cubic_factor() const { return 0.0; }
};
ZK_IMPLEMENT_OBJECT(ZKTestLinearSpring_2D, ZKElementType, 1)

// The hardening spring: N = k (d + d^3).
class ZKTestHardeningSpring_2D : public ZKTestLinearSpring_2D {
  ZK_DECLARE_OBJECT(ZKTestHardeningSpring_2D, ZKElementType)

 public:
  ZKTestHardeningSpring_2D() = default;
  ZKTestHardeningSpring_2D(const ZKTestHardeningSpring_2D&) = default;
  ZKTestHardeningSpring_2D& operator=(const ZKTestHardeningSpring_2D&) = default;

 protected:
  double cubic_factor() const override { return 1.0; }
};
ZK_IMPLEMENT_OBJECT(ZKTestHardeningSpring_2D, ZKElementType, 1)

// A plane two-node bar with the Green-Lagrange strain e = (L^2 - L0^2) / (2 L0^2) and
// N = EA e: the forces f2 = EA e x / L0 = -f1 (x the current bar vector) and the
// tangent block EA / L0 (x x^T / L0^2 + e I) (exact for any rotation of the bar).
class ZKTestNLTruss_2D : public ZKTestStructuralElement {
  ZK_DECLARE_OBJECT(ZKTestNLTruss_2D, ZKElementType)

 public:
  ZKTestNLTruss_2D() = default;
  ZKTestNLTruss_2D(const ZKTestNLTruss_2D&) = default;
  ZKTestNLTruss_2D& operator=(const ZKTestNLTruss_2D&) = default;
  void preset_finite_element(unsigned) override { set_nodes(3u); }
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* u, unsigned mode) override {
    if ((mode & 3u) == 0) return;
    ZKFEModel* model = FE_Model_Ptr.get();
    const double EA = material_stiffness(model, group);
    double x[2][2], X[2][2];
    positions(model, element, u, 2, x, X);
    const double v[2] = {x[1][0] - x[0][0], x[1][1] - x[0][1]};
    const double V[2] = {X[1][0] - X[0][0], X[1][1] - X[0][1]};
    const double L0sq = V[0] * V[0] + V[1] * V[1];
    if (!(L0sq > 0.0)) throw_zk(ZKException, 303, "L0 > 0");
    const double L0 = std::sqrt(L0sq);
    const double e = (v[0] * v[0] + v[1] * v[1] - L0sq) / (2.0 * L0sq);
    if (mode & 2u) {
      RMO& K = scratch<RMO>(1);
      K.resize(4, 4);
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
          const double k = EA / L0 * (v[a] * v[b] / L0sq + (a == b ? e : 0.0));
          K(a + 1, b + 1) = K(a + 3, b + 3) = k;
          K(a + 1, b + 3) = K(a + 3, b + 1) = -k;
        }
    }
    if (mode & 1u) {
      RCVO& F = scratch<RCVO>(3);
      F.resize(4);
      for (int a = 0; a < 2; ++a) {
        F(a + 3) = EA * e * v[a] / L0;
        F(a + 1) = -F(a + 3);
      }
    }
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestNLTruss_2D, ZKElementType, 1)

// A plane two-node bar of unit area with one integration point and small strains. The
// bar's initial strain e0 (the element's current initial strain and temperature loads,
// taken through the truss idealisation, alpha from the group's material) reaches the load vector as the forces EA e0 (-n, n); the internal
// forces are EA e (-n, n) of the total strain e, so that the bar's stress is
// E (e - e0). Tangent EA / L0 n n^T (n the reference direction).
class ZKTestInitStrainTruss_2D : public ZKTestStructuralElement {
  ZK_DECLARE_OBJECT(ZKTestInitStrainTruss_2D, ZKElementType)

 public:
  ZKTestInitStrainTruss_2D() = default;
  ZKTestInitStrainTruss_2D(const ZKTestInitStrainTruss_2D&) = default;
  ZKTestInitStrainTruss_2D& operator=(const ZKTestInitStrainTruss_2D&) = default;
  void preset_finite_element(unsigned) override {
    set_nodes(3u);
    number_of_integ_points = 1;
  }
  int get_total_number_of_integ_points(const ZKElementGroup*, const ZKElement*) override { return 1; }
  int get_element_ideal_type() override { return TRUSS_2D; }
  void add_element_load_to_rhs_bcs(int compute_only, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                   double factor, int, int loads, int, int) override {
    if (loads == 0) return;
    ZKFEModel* model = FE_Model_Ptr.get();
    const double EA = material_stiffness(model, group);
    double n[2], L0 = 0.0;
    direction(model, element, n, L0);
    RCV eps(1);
    eps(1) = 0.0;
    AB_UM<double, double> six;
    ZKIsoIdealisation<TRUSS_2D> ideal;
    // The one point lies midway: both shape values 1/2.
    RCV h(2);
    h(1) = h(2) = 0.5;
    ZKMaterPoint point;
    const double alpha = model->get_material_ptr(static_cast<int>(group->material))->get_expansion_coeff(point);
    if (ideal.add_initial_strains(element->data_list(), element->total_data_list(), h, alpha, factor, 1, six, eps) == 0 ||
        compute_only != 0)
      return;
    RCV F(4);
    for (int a = 0; a < 2; ++a) {
      F(a + 3) = EA * eps(1) * n[a];
      F(a + 1) = -F(a + 3);
    }
    int position = 0;
    for (int i = 1; i <= group->elements.GetSize(); ++i)
      if (&group->elements(i) == element) position = i;
    if (rhs != nullptr)
      rhs->add_element_vector(static_cast<int>(group->group_id), position, F);
    else
      ZKGlobalVector().add_element_vector(model->global_external_loads, static_cast<int>(group->group_id), position, F);
  }
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* u, unsigned mode) override {
    if ((mode & 3u) == 0) return;
    ZKFEModel* model = FE_Model_Ptr.get();
    const double EA = material_stiffness(model, group);
    double x[2][2], X[2][2];
    positions(model, element, u, 2, x, X);
    double n[2], L0 = 0.0;
    direction(model, element, n, L0);
    const double d[2] = {x[1][0] - x[0][0] - (X[1][0] - X[0][0]), x[1][1] - x[0][1] - (X[1][1] - X[0][1])};
    const double e = (d[0] * n[0] + d[1] * n[1]) / L0;
    if (mode & 2u) {
      RMO& K = scratch<RMO>(1);
      K.resize(4, 4);
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
          const double k = EA / L0 * n[a] * n[b];
          K(a + 1, b + 1) = K(a + 3, b + 3) = k;
          K(a + 1, b + 3) = K(a + 3, b + 1) = -k;
        }
    }
    if (mode & 1u) {
      RCVO& F = scratch<RCVO>(3);
      F.resize(4);
      for (int a = 0; a < 2; ++a) {
        F(a + 3) = EA * e * n[a];
        F(a + 1) = -F(a + 3);
      }
    }
  }

 private:
  static void direction(ZKFEModel* model, ZKElement* element, double n[2], double& L0) {
    double x[2][2], X[2][2];
    positions(model, element, nullptr, 2, x, X);
    const double V[2] = {X[1][0] - X[0][0], X[1][1] - X[0][1]};
    L0 = std::sqrt(V[0] * V[0] + V[1] * V[1]);
    if (!(L0 > 0.0)) throw_zk(ZKException, 303, "L0 > 0");
    n[0] = V[0] / L0;
    n[1] = V[1] / L0;
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestInitStrainTruss_2D, ZKElementType, 1)
