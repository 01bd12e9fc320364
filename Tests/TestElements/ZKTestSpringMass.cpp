// Test plug-in "ZKTestElements": a spring along x between its two nodes that carries a
// unit point mass at its second node. The stiffness is the AREA (thickness) of the
// group's geometry, 1 without one. A chain fixed at its first node then has
// K = k tridiag(-1, 2, -1) (last diagonal k) and M = I, so its eigenvalues are known
// in closed form.
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Slots of the element loop's per-thread scratch: the element stiffness and mass.
enum { STIFFNESS = 1, MASS = 2 };

RMO& scratch_matrix(int slot) {
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  AB_UM<int, int>* indices = nullptr;
  get_object_ptr(heap, 1, indices);
  if (indices == nullptr) throw_zk(ZKAllocExc, 401);
  RMO* matrix = nullptr;
  get_object_ptr(heap, (*indices)(slot), matrix);
  if (matrix == nullptr || matrix->rows() < 2 || matrix->columns() < 2) throw_zk(ZKException, 303, "scratch 2x2");
  return *matrix;
}

double spring_stiffness(ZKElementGroup* group) {
  ZKFEModel* model = FE_Model_Ptr.get();
  const int g = group != nullptr ? static_cast<int>(group->geometry) : 0;
  ZKGeometry* geometry = model != nullptr && g >= 1 ? model->get_geometry_ptr(g) : nullptr;
  return geometry != nullptr ? geometry->get_thickness() : 1.0;
}

}  // namespace

class ZKTestSpringMassBase : public ZKElementType {
 public:
  void preset_finite_element(unsigned) override {
    number_of_nodes = 2;
    node_dofs.SetSize(2, -1);
    node_local_dofs.SetSize(2, -1);
    for (int i = 1; i <= 2; ++i) {
      node_dofs(i) = 1u;
      node_local_dofs(i) = 0u;
    }
  }
  int prepare_calculation(ZKFEModel*, int) override { return 0; }
  void set_finite_element(ZKElementGroup*, unsigned, int) override {}
  void calculate_element(ZKElementGroup* group, ZKElement*, ZKGlobalVector*, unsigned request) override {
    if ((request & 0xau) != 0) {
      const double k = spring_stiffness(group);
      RMO& K = scratch_matrix(STIFFNESS);
      K(1, 1) = K(2, 2) = k;
      K(1, 2) = K(2, 1) = -k;
    }
    if ((request & 4u) != 0) {
      RMO& M = scratch_matrix(MASS);
      M(1, 1) = M(1, 2) = M(2, 1) = 0.0;
      M(2, 2) = 1.0;
    }
  }
};

#define ZK_TEST_SPRING_MASS_ELEMENT(name)          \
  class name : public ZKTestSpringMassBase {       \
    ZK_DECLARE_OBJECT(name, ZKElementType)         \
   public:                                         \
    name() = default;                              \
    name(const name&) = default;                   \
    name& operator=(const name&) = default;        \
  };                                               \
  ZK_IMPLEMENT_OBJECT(name, ZKElementType, 1)

ZK_TEST_SPRING_MASS_ELEMENT(ZKTestSpringMass_2D)
ZK_TEST_SPRING_MASS_ELEMENT(ZKTestSpringMass_3D)
