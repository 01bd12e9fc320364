// The space-derivative template: lifecycle and archive, the scratch set-up per thread
// and group, the Jacobian and the derivatives in space, and the exported instances.

#include "ZKSpaceInterpolation/ZKSpaceDerivatives.h"

#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKRealMatrix/ZKRealMatrixA_B.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"

namespace {

[[noreturn]] void bad_operands(int line, const char* expression) {
  throw zk_make_exception<ZKException>(line, "Sources/ZKSpaceInterpolation/ZKSpaceDerivatives", __TIMESTAMP__,
                                       "ZKUtils_MFC", 303, expression);
}

}  // namespace

template <class Interp, class Integ, int dim, int nnodes>
ZKSpaceDerivatives<Interp, Integ, dim, nnodes>::ZKSpaceDerivatives()
    : Interp(),
      Integ(),
      jacobian_matrix_index(-1),
      inverse_jacobian_matrix_index(-1),
      dh_dx_index(-1),
      det_jacobian(0.0),
      jacobian_calculated(0) {}

template <class Interp, class Integ, int dim, int nnodes>
ZKSpaceDerivatives<Interp, Integ, dim, nnodes>::ZKSpaceDerivatives(const ZKSpaceDerivatives& src)
    : Interp(src),
      Integ(src),
      jacobian_matrix_index(src.jacobian_matrix_index),
      inverse_jacobian_matrix_index(src.inverse_jacobian_matrix_index),
      dh_dx_index(src.dh_dx_index),
      det_jacobian(src.det_jacobian),
      jacobian_calculated(src.jacobian_calculated) {}

template <class Interp, class Integ, int dim, int nnodes>
ZKSpaceDerivatives<Interp, Integ, dim, nnodes>::~ZKSpaceDerivatives() = default;

template <class Interp, class Integ, int dim, int nnodes>
ZKSpaceDerivatives<Interp, Integ, dim, nnodes>& ZKSpaceDerivatives<Interp, Integ, dim, nnodes>::operator=(
    const ZKSpaceDerivatives& src) {
  jacobian_matrix_index = src.jacobian_matrix_index;
  inverse_jacobian_matrix_index = src.inverse_jacobian_matrix_index;
  dh_dx_index = src.dh_dx_index;
  det_jacobian = src.det_jacobian;
  jacobian_calculated = src.jacobian_calculated;
  Interp::operator=(src);
  Integ::operator=(src);
  return *this;
}

template <class Interp, class Integ, int dim, int nnodes>
void ZKSpaceDerivatives<Interp, Integ, dim, nnodes>::Serialize(CArchive& ar) {
  Interp::Serialize(ar);
  Integ::Serialize(ar);
  if (ar.IsStoring())
    ar << det_jacobian << jacobian_calculated << jacobian_matrix_index << inverse_jacobian_matrix_index
       << dh_dx_index;
  else
    ar >> det_jacobian >> jacobian_calculated >> jacobian_matrix_index >> inverse_jacobian_matrix_index >>
        dh_dx_index;
}

template <class Interp, class Integ, int dim, int nnodes>
void ZKSpaceDerivatives<Interp, Integ, dim, nnodes>::set_ZKSpaceDerivatives(ZKObjectHeap& heap) {
  Integ::set_ZKSpaceIntegration(heap);
  Interp::set_ZKSpaceInterpolation(heap);
  RMO* m = nullptr;
  int position = -1;
  if constexpr (!line_shape) {
    position = jacobian_matrix_index;
    allocate_resize_object_ptr(heap, "JacobianMatrix", position, dim, dim, m, jacobian_matrix_index);
    jacobian_matrix_index = position;
    position = inverse_jacobian_matrix_index;
    allocate_resize_object_ptr(heap, "InverseJacobianMatrix", position, dim, dim, m, inverse_jacobian_matrix_index);
    inverse_jacobian_matrix_index = position;
  }
  position = dh_dx_index;
  allocate_resize_object_ptr(heap, "dh/dxValue", position, this->number_of_interp_functions, line_shape ? 1 : dim, m,
                             dh_dx_index);
  dh_dx_index = position;
}

// Two nodes: half the distance of the first two nodes. Three nodes: the length of the
// tangent vector, summed over the functions and coordinate columns that exist.
template <class Interp, class Integ, int dim, int nnodes>
double ZKSpaceDerivatives<Interp, Integ, dim, nnodes>::line_length(ZKObjectHeap& heap, RM& X) {
  if (X.rows() < dim || X.columns() < 2) bad_operands(__LINE__, "X.rows() >= dim && X.columns() >= 2");
  double sum = 0.0;
  if constexpr (nnodes == 2) {
    (void)heap;
    for (int i = 1; i <= dim; ++i) {
      const double d = X(i, 2) - X(i, 1);
      sum += d * d;
    }
    return 0.5 * std::sqrt(sum);
  } else {
    RMO* D = zk_scratch_object<RMO>(heap, this->dh_dr_value_index, "dh/drValue");
    int terms = this->number_of_interp_functions;
    if (terms > D->rows()) terms = D->rows();
    if (terms > X.columns()) terms = X.columns();
    if (terms > 3) terms = 3;
    for (int i = 1; i <= dim; ++i) {
      double t = 0.0;
      for (int k = 1; k <= terms; ++k) t += (*D)(k, 1) * X(i, k);
      sum += t * t;
    }
    return std::sqrt(sum);
  }
}

template <class Interp, class Integ, int dim, int nnodes>
void ZKSpaceDerivatives<Interp, Integ, dim, nnodes>::calculate_jacobian(ZKObjectHeap& heap, RM& X) {
  if constexpr (line_shape) {
    det_jacobian = line_length(heap, X);
  } else {
    const int n = this->number_of_interp_functions;
    RMO* D = zk_scratch_object<RMO>(heap, this->dh_dr_value_index, "dh/drValue");
    RMO* J = zk_scratch_object<RMO>(heap, jacobian_matrix_index, "JacobianMatrix");
    if (X.rows() < dim || X.columns() < n || D->rows() < n || D->columns() < dim || J->rows() < dim ||
        J->columns() < dim)
      bad_operands(__LINE__, "X, dh/drValue and JacobianMatrix fit the element");
    if (n == nnodes) {
      fixed_transp_multiplication_transp<dim, nnodes>(*D, X, *J);
      if constexpr (dim == 2)
        det_jacobian = (*J)(1, 1) * (*J)(2, 2) - (*J)(1, 2) * (*J)(2, 1);
      else
        det_jacobian = fixed_det3(*J);
    } else {
      transp_multiplication_transp(*D, X, *J);
      det_jacobian = J->det();
    }
  }
  jacobian_calculated = 1;
}

template <class Interp, class Integ, int dim, int nnodes>
void ZKSpaceDerivatives<Interp, Integ, dim, nnodes>::calculate_space_derivatives(ZKObjectHeap& heap, RM& X) {
  RMO* D = zk_scratch_object<RMO>(heap, this->dh_dr_value_index, "dh/drValue");
  RMO* G = zk_scratch_object<RMO>(heap, dh_dx_index, "dh/dxValue");
  if constexpr (line_shape) {
    const double L = line_length(heap, X);
    det_jacobian = L;
    *G = static_cast<const RM&>(*D);
    G->multiply_by(1.0 / L);  // a zero length is rejected by the element's Jacobian test
  } else {
    const int n = this->number_of_interp_functions;
    RMO* J = zk_scratch_object<RMO>(heap, jacobian_matrix_index, "JacobianMatrix");
    RMO* Jinv = zk_scratch_object<RMO>(heap, inverse_jacobian_matrix_index, "InverseJacobianMatrix");
    if (X.rows() < dim || X.columns() < n || D->rows() < n || D->columns() < dim || J->rows() < dim ||
        J->columns() < dim || Jinv->rows() < dim || Jinv->columns() < dim || G->rows() < n || G->columns() < dim)
      bad_operands(__LINE__, "X and the scratch matrices fit the element");
    if (n == nnodes) {
      fixed_transp_multiplication_transp<dim, nnodes>(*D, X, *J);
      det_jacobian = InvertA<dim>(*J, *Jinv);
      fixed_multiplication_transp<dim, nnodes>(*D, *Jinv, *G);
    } else {
      transp_multiplication_transp(*D, X, *J);
      det_jacobian = J->det();
      // A Jacobian too small to invert would leave the inverse of an earlier point.
      if (!invert(dim, *J, *Jinv)) throw_zk(ZKRMExc, 302);
      multiplication_transp(*D, *Jinv, *G);
    }
  }
  jacobian_calculated = 1;
}

#define ZK_SPACE_DERIVATIVES_INSTANTIATE(K, M, D, N) \
  template class ZKSpaceDerivatives<ZKSpaceInterpolation<K>, ZKSpaceIntegration<M>, D, N>;
ZK_SPACE_DERIVATIVES_INSTANCES(ZK_SPACE_DERIVATIVES_INSTANTIATE)
#undef ZK_SPACE_DERIVATIVES_INSTANTIATE
