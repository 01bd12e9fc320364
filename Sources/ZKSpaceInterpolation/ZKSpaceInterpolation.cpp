// The interpolation template: mask rules and integration orders, scratch objects, the
// point, two-stage and free-point evaluations, copying and the archive form.

#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"

#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"
#include "ZKSpaceInterpolationShapes.h"
#include "ZKUtils/utility.h"

namespace {

[[noreturn]] void not_evaluable(int line) {
  throw zk_make_exception<ZKException>(line, "Sources/ZKSpaceInterpolation/ZKSpaceInterpolation", __TIMESTAMP__,
                                       "ZKUtils_MFC", 303, "0");
}

inline bool bit(unsigned mask, int node) { return zk_shapes::present(mask, node); }

bool any_of(unsigned mask, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (bit(mask, i)) return true;
  return false;
}

bool any_of(unsigned mask, std::initializer_list<int> nodes) {
  for (int i : nodes)
    if (bit(mask, i)) return true;
  return false;
}

// Nodes 1 to corners present and no node above last.
bool corners_and_limit(unsigned mask, int corners, int last) {
  const unsigned all = (1u << corners) - 1u;
  return (mask & all) == all && key_length(mask) <= last;
}

// The rule a mask must keep for the kind to be preset with it.
template <unsigned K>
bool preset_valid(unsigned mask) {
  if constexpr (K == 1 || K == 7) return corners_and_limit(mask, 2, 3);
  if constexpr (K == 2) return corners_and_limit(mask, 3, 6);
  if constexpr (K == 3) return corners_and_limit(mask, 4, 9);
  if constexpr (K == 4) return corners_and_limit(mask, 8, 20);
  if constexpr (K == 5 || K == 12) return corners_and_limit(mask, 4, 10);
  if constexpr (K == 6) return corners_and_limit(mask, 6, 15);
  if constexpr (K == 8) {
    if (!corners_and_limit(mask, 8, 18)) return false;
    for (int j = 0; j < 4; ++j)
      if (bit(mask, 9 + j) != bit(mask, 13 + j)) return false;
    return bit(mask, 17) == bit(mask, 18);
  }
  if constexpr (K == 9) return mask == 255u || mask == 983295u || mask == 1048575u;
  if constexpr (K == 10) {
    if (!corners_and_limit(mask, 6, 12)) return false;
    for (int j = 0; j < 3; ++j)
      if (bit(mask, 7 + j) != bit(mask, 10 + j)) return false;
    return true;
  }
  if constexpr (K == 11) return mask == 31u || mask == 8191u;
  return false;
}

// What the evaluations accept: the preset masks, and the four-node cubic lines.
template <unsigned K>
bool evaluable(unsigned mask) {
  if constexpr (K == 1 || K == 7)
    if (mask == 15u) return true;
  return preset_valid<K>(mask);
}

// Values at fixed node positions for the point kinds.
template <unsigned K>
void point_shapes(unsigned mask, const double* x, zk_shapes::Values& v, const int32_t lcoords[20][3],
                  const int32_t depends[12][2]) {
  if constexpr (K == 1) {
    zk_shapes::line(mask, x[0], v);
  } else if constexpr (K == 7) {
    zk_shapes::line(mask, -x[0], v);  // the line reversed
    for (int i = 0; i < 4; ++i) v.d[i][0] = -v.d[i][0];
  } else if constexpr (K == 2) {
    zk_shapes::triangle_kind(mask, x, v);
  } else if constexpr (K == 3) {
    zk_shapes::quad_kind(mask, x, v);
  } else if constexpr (K == 4) {
    zk_shapes::brick(mask, x, v, lcoords, depends);
  } else if constexpr (K == 5 || K == 12) {
    zk_shapes::tetrahedron(mask, x, v, K == 12);
  } else if constexpr (K == 6) {
    zk_shapes::wedge(mask, x, v);
  } else if constexpr (K == 11) {
    zk_shapes::pyramid(mask, x, v);
  } else {
    (void)mask, (void)x, (void)v, (void)lcoords, (void)depends;
  }
}

// The present nodes of the mask in compact order into h (n x 1) and dh (n x D).
void write_values(unsigned mask, int nodes, const zk_shapes::Values& v, RM& h) {
  int p = 0;
  for (int i = 1; i <= nodes; ++i)
    if (bit(mask, i)) h(++p, 1) = v.h[i - 1];
}

void write_derivatives(unsigned mask, int nodes, int dims, const zk_shapes::Values& v, RM& dh) {
  int p = 0;
  for (int i = 1; i <= nodes; ++i) {
    if (!bit(mask, i)) continue;
    ++p;
    for (int k = 1; k <= dims; ++k) dh(p, k) = v.d[i - 1][k - 1];
  }
}

// ---- the two-stage kinds: which lower function and which face each node takes ----

// Shell brick: in-plane quadrilateral position and face (+1: t = +1) per node.
const int shell_brick_lower[18] = {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 9, 9};
const int shell_brick_face[18] = {1, 1, 1, 1, -1, -1, -1, -1, 1, 1, 1, 1, -1, -1, -1, -1, 1, -1};
// Shell wedge: in-plane triangle position and face per node.
const int shell_wedge_lower[12] = {1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6};
const int shell_wedge_face[12] = {1, 1, 1, -1, -1, -1, 1, 1, 1, -1, -1, -1};

template <unsigned K>
constexpr int lower_rows() {
  return K == 8 ? 9 : K == 10 ? 6 : 3;
}
template <unsigned K>
constexpr int lower_columns() {
  return K == 9 ? 1 : 2;
}

// The lower functions (and derivatives) at the lower coordinates x.
template <unsigned K>
void lower_shapes(unsigned mask, const double* x, double* h, double (*d)[2]) {
  if constexpr (K == 8) {
    const bool optional[5] = {bit(mask, 9) && bit(mask, 13), bit(mask, 10) && bit(mask, 14),
                              bit(mask, 11) && bit(mask, 15), bit(mask, 12) && bit(mask, 16),
                              bit(mask, 17) && bit(mask, 18)};
    zk_shapes::quadrilateral(optional, x[0], x[1], h, d);
  } else if constexpr (K == 10) {
    const bool optional[3] = {bit(mask, 7) && bit(mask, 10), bit(mask, 8) && bit(mask, 11),
                              bit(mask, 9) && bit(mask, 12)};
    zk_shapes::triangle(optional, x[0], x[1], h, d);
  } else {
    // Beam axis: end 1 at r = +1, end 2 at r = -1, the middle with nodes 17 to 20.
    const double r = x[0];
    h[0] = 0.5 * (1.0 + r), d[0][0] = 0.5;
    h[1] = 0.5 * (1.0 - r), d[1][0] = -0.5;
    h[2] = 0.0, d[2][0] = 0.0;
    if (bit(mask, 17) && bit(mask, 18) && bit(mask, 19) && bit(mask, 20)) {
      h[2] = 1.0 - r * r, d[2][0] = -2.0 * r;
      for (int e = 0; e < 2; ++e) {
        h[e] -= 0.5 * h[2];
        d[e][0] -= 0.5 * d[2][0];
      }
    }
  }
}

// Beam cross-section: the bilinear set B and the eight-node set S in (s, t).
void beam_sections(double s, double t, double B[4], double dB[4][2], double S[9], double dS[9][2]) {
  const bool none[5] = {false, false, false, false, false};
  const bool sides[5] = {true, true, true, true, false};
  double h[9], d[9][2];
  zk_shapes::quadrilateral(none, s, t, h, d);
  for (int i = 0; i < 4; ++i) B[i] = h[i], dB[i][0] = d[i][0], dB[i][1] = d[i][1];
  zk_shapes::quadrilateral(sides, s, t, S, dS);
}

// The n functions of the two-stage kinds from the lower values (and derivatives).
template <unsigned K>
void product_shapes(unsigned mask, const double* lower_h, const double (*lower_d)[2], double xi3, double xi2,
                    zk_shapes::Values& v) {
  if constexpr (K == 8 || K == 10) {
    const int* lower = K == 8 ? shell_brick_lower : shell_wedge_lower;
    const int* face = K == 8 ? shell_brick_face : shell_wedge_face;
    const int nodes = K == 8 ? 18 : 12;
    for (int i = 0; i < nodes; ++i) {
      const double f = 0.5 * (1.0 + face[i] * xi3);
      const int q = lower[i] - 1;
      v.h[i] = f * lower_h[q];
      v.d[i][0] = f * lower_d[q][0];
      v.d[i][1] = f * lower_d[q][1];
      v.d[i][2] = 0.5 * face[i] * lower_h[q];
    }
  } else {
    double B[4], dB[4][2], S[9], dS[9][2];
    beam_sections(xi2, xi3, B, dB, S, dS);
    auto set = [&](int node, int axial, double sec, const double* dsec) {
      v.h[node] = lower_h[axial] * sec;
      v.d[node][0] = lower_d[axial][0] * sec;
      v.d[node][1] = lower_h[axial] * dsec[0];
      v.d[node][2] = lower_h[axial] * dsec[1];
    };
    // Positions in compact order: the three masks of the kind are complete sets.
    if (number_of_set_bits(mask) > 12) {
      for (int c = 0; c < 4; ++c) {
        set(c, 0, S[c], dS[c]);
        set(4 + c, 1, S[c], dS[c]);
        set(8 + c, 0, S[4 + c], dS[4 + c]);
        set(12 + c, 1, S[4 + c], dS[4 + c]);
        set(16 + c, 2, B[c], dB[c]);
      }
    } else {
      for (int c = 0; c < 4; ++c) {
        set(c, 0, B[c], dB[c]);
        set(4 + c, 1, B[c], dB[c]);
        set(8 + c, 2, B[c], dB[c]);
      }
    }
  }
}

// Beam nodes are written by position (their masks are complete sets); the shells by node.
template <unsigned K>
void write_product(unsigned mask, const zk_shapes::Values& v, RM* h, RM* dh) {
  if constexpr (K == 9) {
    const int n = number_of_set_bits(mask);
    for (int p = 1; p <= n; ++p) {
      if (h) (*h)(p, 1) = v.h[p - 1];
      if (dh)
        for (int k = 1; k <= 3; ++k) (*dh)(p, k) = v.d[p - 1][k - 1];
    }
  } else {
    const int nodes = K == 8 ? 18 : 12;
    if (h) write_values(mask, nodes, v, *h);
    if (dh) write_derivatives(mask, nodes, 3, v, *dh);
  }
}

bool fits(const RM& m, int rows, int columns) { return m.rows() >= rows && m.columns() >= columns; }

}  // namespace

template <unsigned K>
const int32_t ZKSpaceInterpolation<K>::lcoords[20][3] = {
    {1, 1, 1},  {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1}, {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
    {1, -1, -1}, {0, 1, 1},  {-1, 0, 1},  {0, -1, 1}, {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
    {0, -1, -1}, {1, 0, -1}, {1, 1, 0},   {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};

template <unsigned K>
const int32_t ZKSpaceInterpolation<K>::depend_fncs_map[12][2] = {{1, 2}, {2, 3}, {3, 4}, {1, 4}, {5, 6}, {6, 7},
                                                                 {7, 8}, {5, 8}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};

template <unsigned K>
const char* ZKSpaceInterpolation<K>::family_label() {
  switch (K) {
    case 1:
    case 7:
      return "  ZKIsoTruss ";
    case 2:
      return "  ZKIsoTriangle ";
    case 3:
      return "  ZKIsoQuad ";
    case 4:
      return "  ZKIsoBrick ";
    case 5:
    case 12:
      return "  ZKIsoTetra ";
    case 6:
      return "  ZKIsoWedge ";
    case 8:
      return "  ZKIsoShellBrick_3D ";
    case 9:
      return "  ZKIsoBeam_3D ";  // the class template of the beam-brick elements
    case 10:
      return "  ZKIsoShellWedge_3D ";
    default:
      return "  ZKIsoPyramid ";
  }
}

template <unsigned K>
ZKSpaceInterpolation<K>::ZKSpaceInterpolation()
    : number_of_interp_functions(0),
      space_dimension(natural_dimension),
      decorated_type(0),
      natural_coords(),
      deriv_calculated(0),
      h_value_index(-1),
      dh_dr_value_index(-1),
      higher_integration(0) {}

template <unsigned K>
ZKSpaceInterpolation<K>::ZKSpaceInterpolation(const ZKSpaceInterpolation& src)
    : number_of_interp_functions(src.number_of_interp_functions),
      space_dimension(src.space_dimension),
      decorated_type(src.decorated_type),
      natural_coords(src.natural_coords),
      deriv_calculated(src.deriv_calculated),
      h_value_index(src.h_value_index),
      dh_dr_value_index(src.dh_dr_value_index),
      higher_integration(0) {}

template <unsigned K>
ZKSpaceInterpolation<K>::~ZKSpaceInterpolation() = default;

template <unsigned K>
ZKSpaceInterpolation<K>& ZKSpaceInterpolation<K>::operator=(const ZKSpaceInterpolation& src) {
  if (this == &src) return *this;
  number_of_interp_functions = src.number_of_interp_functions;
  space_dimension = src.space_dimension;
  decorated_type = src.decorated_type;
  natural_coords = src.natural_coords;
  deriv_calculated = src.deriv_calculated;
  h_value_index = src.h_value_index;
  dh_dr_value_index = src.dh_dr_value_index;
  return *this;
}

template <unsigned K>
void ZKSpaceInterpolation<K>::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << decorated_type << deriv_calculated << h_value_index << dh_dr_value_index << number_of_interp_functions
       << space_dimension;
  else
    ar >> decorated_type >> deriv_calculated >> h_value_index >> dh_dr_value_index >> number_of_interp_functions >>
        space_dimension;
  natural_coords.RM::Serialize(ar);
}

template <unsigned K>
void ZKSpaceInterpolation<K>::preset_finite_element(unsigned mask, int32_t* o) {
  if (!preset_valid<K>(mask)) throw_zk(ZKFEModelExc, 346, std::to_string(mask), family_label());
  const bool hi = higher_integration != 0;
  if constexpr (K == 1 || K == 7) {
    o[0] = bit(mask, 3) ? 2 : 1;
  } else if constexpr (K == 2) {
    o[0] = any_of(mask, 4, 6) || hi ? 3 : 1;
    o[1] = 0;
  } else if constexpr (K == 3) {
    o[0] = any_of(mask, {5, 7, 9}) || hi ? 3 : 2;
    o[1] = any_of(mask, {6, 8, 9}) || hi ? 3 : 2;
  } else if constexpr (K == 4) {
    o[0] = any_of(mask, {9, 11, 13, 15}) || hi ? 3 : 2;
    o[1] = any_of(mask, {10, 12, 14, 16}) || hi ? 3 : 2;
    o[2] = any_of(mask, 17, 20) || hi ? 3 : 2;
  } else if constexpr (K == 5 || K == 12) {
    o[0] = any_of(mask, 5, 10) || hi ? 4 : 1;
    o[1] = o[2] = 0;
  } else if constexpr (K == 6) {
    o[0] = any_of(mask, 7, 12) || hi ? 3 : 1;
    o[1] = 0;
    o[2] = any_of(mask, 13, 15) || hi ? 3 : 2;
  } else if constexpr (K == 8) {
    o[0] = any_of(mask, {9, 11, 13, 15}) ? 3 : 2;
    o[1] = any_of(mask, {10, 12, 14, 16}) ? 3 : 2;
  } else if constexpr (K == 9) {
    o[0] = mask == 255u ? 2 : 3;
  } else if constexpr (K == 10) {
    o[0] = any_of(mask, 7, 9) ? 7 : 3;
    o[1] = 0;
  } else {
    const int order = mask == 31u ? 2 : 3;
    o[0] = o[1] = o[2] = order;
  }
}

template <unsigned K>
void ZKSpaceInterpolation<K>::set_ZKSpaceInterpolation(ZKObjectHeap& heap) {
  const int n = number_of_set_bits(decorated_type);
  number_of_interp_functions = n;
  RCVO* h = nullptr;
  int position = h_value_index;
  allocate_resize_object_ptr(heap, "hValue", position, n, 1, h, h_value_index);
  h_value_index = position;
  RMO* dh = nullptr;
  position = dh_dr_value_index;
  allocate_resize_object_ptr(heap, "dh/drValue", position, n, space_dimension, dh, dh_dr_value_index);
  dh_dr_value_index = position;
  natural_coords.resize_copy(1, space_dimension);
  deriv_calculated = 0;
}

template <unsigned K>
void ZKSpaceInterpolation<K>::calculate_h(ZKObjectHeap& heap, RM& rcoord, int ip) {
  if constexpr (K == 8 || K == 9 || K == 10) {
    (void)heap, (void)rcoord, (void)ip;
    not_evaluable(__LINE__);  // these kinds evaluate in two stages
  } else {
    deriv_calculated = 0;
    const unsigned mask = decorated_type;
    RCVO* h = zk_scratch_object<RCVO>(heap, h_value_index, "hValue");
    if (!evaluable<K>(mask) || !fits(*h, number_of_set_bits(mask), 1) || ip < 1 || ip > rcoord.rows() ||
        rcoord.columns() < natural_dimension)
      not_evaluable(__LINE__);
    if (natural_coords.columns() < natural_dimension) natural_coords.resize_copy(1, natural_dimension);
    double x[3] = {0.0, 0.0, 0.0};
    for (int k = 1; k <= natural_dimension; ++k) x[k - 1] = natural_coords(1, k) = rcoord(ip, k);
    zk_shapes::Values v;
    point_shapes<K>(mask, x, v, lcoords, depend_fncs_map);
    write_values(mask, max_nodes, v, *h);
  }
}

template <unsigned K>
void ZKSpaceInterpolation<K>::calculate_deriv_h(ZKObjectHeap& heap) {
  if constexpr (K == 8 || K == 9 || K == 10) {
    (void)heap;
    not_evaluable(__LINE__);
  } else {
    RMO* dh = zk_scratch_object<RMO>(heap, dh_dr_value_index, "dh/drValue");
    if constexpr (K == 2 || K == 3 || K == 7) {
      calculate_deriv_h(*dh, natural_coords);
    } else {
      deriv_calculated = 1;
      const unsigned mask = decorated_type;
      if (!evaluable<K>(mask) || !fits(*dh, number_of_set_bits(mask), natural_dimension) ||
          natural_coords.columns() < natural_dimension)
        not_evaluable(__LINE__);
      double x[3] = {0.0, 0.0, 0.0};
      for (int k = 1; k <= natural_dimension; ++k) x[k - 1] = natural_coords(1, k);
      zk_shapes::Values v;
      point_shapes<K>(mask, x, v, lcoords, depend_fncs_map);
      write_derivatives(mask, max_nodes, natural_dimension, v, *dh);
    }
  }
}

template <unsigned K>
void ZKSpaceInterpolation<K>::calculate_deriv_h(RMO& dh_dr, RRV& point) {
  if constexpr (K == 2 || K == 3 || K == 7) {
    deriv_calculated = 1;
    const unsigned mask = decorated_type;
    if (!evaluable<K>(mask) || !fits(dh_dr, number_of_set_bits(mask), natural_dimension) ||
        point.columns() < natural_dimension || point.rows() < 1)
      not_evaluable(__LINE__);
    double x[3] = {0.0, 0.0, 0.0};
    for (int k = 1; k <= natural_dimension; ++k) x[k - 1] = point(1, k);
    zk_shapes::Values v;
    point_shapes<K>(mask, x, v, lcoords, depend_fncs_map);
    write_derivatives(mask, max_nodes, natural_dimension, v, dh_dr);
  } else {
    (void)dh_dr, (void)point;
    not_evaluable(__LINE__);
  }
}

template <unsigned K>
void ZKSpaceInterpolation<K>::calculate_h(ZKObjectHeap& heap, RM& rcoord, int ip, RCVO& h_lower, double* xi3,
                                          double* xi2) {
  if constexpr (K == 8 || K == 9 || K == 10) {
    deriv_calculated = 0;
    const unsigned mask = decorated_type;
    RCVO* h = zk_scratch_object<RCVO>(heap, h_value_index, "hValue");
    constexpr int lower_dims = K == 9 ? 1 : 2;
    if (!evaluable<K>(mask) || !fits(*h, number_of_set_bits(mask), 1) || !fits(h_lower, lower_rows<K>(), 1))
      not_evaluable(__LINE__);
    double lh[9] = {}, ld[9][2] = {};
    if (xi3 == nullptr) {
      if (ip < 1 || ip > rcoord.rows() || rcoord.columns() < lower_dims) not_evaluable(__LINE__);
      if (natural_coords.columns() < natural_dimension) natural_coords.resize_copy(1, natural_dimension);
      double x[2] = {0.0, 0.0};
      for (int k = 1; k <= lower_dims; ++k) x[k - 1] = natural_coords(1, k) = rcoord(ip, k);
      lower_shapes<K>(mask, x, lh, ld);
      for (int i = 1; i <= lower_rows<K>(); ++i) h_lower(i) = lh[i - 1];
    } else {
      for (int i = 1; i <= lower_rows<K>(); ++i) lh[i - 1] = h_lower(i);
    }
    // The remaining coordinates: the thickness (and for the beam the section's s).
    const double t = xi3 ? *xi3 : 0.0;
    const double s = (K == 9 && xi3 && xi2) ? *xi2 : 0.0;
    zk_shapes::Values v;
    product_shapes<K>(mask, lh, ld, t, s, v);
    write_product<K>(mask, v, h, nullptr);
  } else {
    (void)heap, (void)rcoord, (void)ip, (void)h_lower, (void)xi3, (void)xi2;
    not_evaluable(__LINE__);  // point kinds have no two-stage form
  }
}

template <unsigned K>
void ZKSpaceInterpolation<K>::calculate_deriv_h(ZKObjectHeap& heap, RCVO& h_lower, RMO& dh_lower, double* xi3,
                                                double* xi2) {
  if constexpr (K == 8 || K == 9 || K == 10) {
    deriv_calculated = 1;
    const unsigned mask = decorated_type;
    RMO* dh = zk_scratch_object<RMO>(heap, dh_dr_value_index, "dh/drValue");
    constexpr int lower_dims = K == 9 ? 1 : 2;
    if (!evaluable<K>(mask) || !fits(*dh, number_of_set_bits(mask), 3) || !fits(h_lower, lower_rows<K>(), 1) ||
        !fits(dh_lower, lower_rows<K>(), lower_columns<K>()))
      not_evaluable(__LINE__);
    double lh[9] = {}, ld[9][2] = {};
    if (xi3 == nullptr) {
      if (natural_coords.columns() < lower_dims) not_evaluable(__LINE__);
      double x[2] = {0.0, 0.0};
      for (int k = 1; k <= lower_dims; ++k) x[k - 1] = natural_coords(1, k);
      double fresh_h[9] = {};
      lower_shapes<K>(mask, x, fresh_h, ld);
      for (int i = 1; i <= lower_rows<K>(); ++i)
        for (int k = 1; k <= lower_dims; ++k) dh_lower(i, k) = ld[i - 1][k - 1];
    } else {
      for (int i = 1; i <= lower_rows<K>(); ++i)
        for (int k = 1; k <= lower_dims; ++k) ld[i - 1][k - 1] = dh_lower(i, k);
    }
    // Derivatives across the lower coordinates come from the values calculate_h left.
    for (int i = 1; i <= lower_rows<K>(); ++i) lh[i - 1] = h_lower(i);
    const double t = xi3 ? *xi3 : 0.0;
    const double s = (K == 9 && xi3 && xi2) ? *xi2 : 0.0;
    zk_shapes::Values v;
    product_shapes<K>(mask, lh, ld, t, s, v);
    write_product<K>(mask, v, nullptr, dh);
  } else {
    (void)heap, (void)h_lower, (void)dh_lower, (void)xi3, (void)xi2;
    not_evaluable(__LINE__);
  }
}

template class ZKSpaceInterpolation<1>;
template class ZKSpaceInterpolation<2>;
template class ZKSpaceInterpolation<3>;
template class ZKSpaceInterpolation<4>;
template class ZKSpaceInterpolation<5>;
template class ZKSpaceInterpolation<6>;
template class ZKSpaceInterpolation<7>;
template class ZKSpaceInterpolation<8>;
template class ZKSpaceInterpolation<9>;
template class ZKSpaceInterpolation<10>;
template class ZKSpaceInterpolation<11>;
template class ZKSpaceInterpolation<12>;
