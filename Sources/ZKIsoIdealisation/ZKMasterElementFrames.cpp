// The frames of a master element whose nodes carry rotations: a layered shell gives its
// director frames and thickness at the nodes, a nonlinear beam its section directions and
// dimensions, from which the model core builds the element's equivalent solid.
#include "ZKIsoIdealisation/ZKMasterElementFrames.h"

#include <algorithm>

#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation17.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation18.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace {

// Supplies the nodal directors and section sizes of one element through the master-slave hook
// table. The installed function looks at the dynamic type of the element type and hands a layered
// shell or a nonlinear beam to its own helper; for other types the result stays as the caller
// passed it. Both helpers demand the matching geometry, gather the nodal coordinates into a
// matrix, let the element type calculate the directors and then copy the outcome into the result.
// A geometry of the wrong kind ends in an exception that names the geometry and the element.
[[noreturn]] void wrong_geometry(ZKElement* element, ZKGeometry* geometry) {
  ZKFEModel* model = FE_Model_Ptr.get();
  throw_zk(ZKFEModelExc, 360, geometry != nullptr ? geometry->label(model) : CString("geometry"),
           element->label(model, nullptr));
}

// X holds one column per node, while the director matrices of the callers hold one row per node.
// All indices start at 1, and the three lists need at least c entries.
void coordinates(const RCV& xs, const RCV& ys, const RCV& zs, int c, RM& X) {
  for (int k = 1; k <= c; ++k) X(1, k) = xs(k), X(2, k) = ys(k), X(3, k) = zs(k);
}

void shell_frames(ZKIsoIdealisation<LAYERED_SHELL_2D>* shell, ZKElement* element, ZKElementType* type,
                  ZKGeometry* geometry, const RCV& xs, const RCV& ys, const RCV& zs, int n,
                  ZKEquivalentSolidFrames& f) {
  // The interpolation base decides between quad and triangle; a shell type with neither base is
  // refused before its geometry is looked at.
  auto* quad = dynamic_cast<ZKSpaceInterpolation<3>*>(type);
  auto* triangle = quad == nullptr ? dynamic_cast<ZKSpaceInterpolation<2>*>(type) : nullptr;
  if (quad == nullptr && triangle == nullptr) throw_zk(ZKException, 303, "0");
  auto* g = dynamic_cast<ZKLayeredShellGeometry*>(geometry);
  if (g == nullptr) wrong_geometry(element, geometry);
  // Limits the work to nodes that have both an incidence and a coordinate, and to eight at most: a
  // nine-node quad gives c = 8, in step with the centre node taken out of the mask below.
  const int c = std::min({element->incidences.GetSize(), n, 8});
  if (c < 1) return;
  RM X(3, c), v1(c, 3), v2(c, 3), vn(c, 3);
  RCV a(c);
  coordinates(xs, ys, zs, c, X);
  shell->calculate_a_value(g->thickness_eqn.GetString(), X, a);
  RMO dh;
  dh.SetSize(c, 2);
  RRV point;
  if (quad != nullptr) {
    // The frames of the boundary nodes only: the centre node leaves the decoration, on a
    // copy so that the type shared by the other elements stays as it is.
    ZKSpaceInterpolation<3> interpolation(*quad);
    f.mask = interpolation.get_decorated_type() & ~0x100u;
    interpolation.set_decorated_type(f.mask);
    // The function count has to follow the mask: 0x1FF without bit 0x100 is 0xFF, which gives 8
    // functions instead of 9.
    interpolation.set_number_of_interp_functions(number_of_set_bits(f.mask));
    shell->calculate_v1_v2(1, &interpolation, X, g, dh, point, c, element, nullptr, v1, v2, vn, nullptr, nullptr,
                           nullptr);
  } else {
    ZKSpaceInterpolation<2> interpolation(*triangle);
    f.mask = interpolation.get_decorated_type();
    interpolation.set_number_of_interp_functions(number_of_set_bits(f.mask));
    shell->calculate_v1_v2(1, &interpolation, X, g, dh, point, c, element, nullptr, v1, v2, vn, nullptr, nullptr,
                           nullptr);
  }
  f.ideal = LAYERED_SHELL_2D;
  f.shape = type->element_shape;
  f.c = c;
  f.v1 = v1, f.v2 = v2, f.vn = vn;
  f.a = a;
}

void beam_frames(ZKIsoIdealisation<BEAM_NL_1D>* beam, ZKElement* element, ZKGeometry* geometry, const RCV& xs,
                 const RCV& ys, const RCV& zs, int n, ZKEquivalentSolidFrames& f) {
  auto* g = dynamic_cast<ZKBeam1DGeometry*>(geometry);
  if (g == nullptr) wrong_geometry(element, geometry);
  const int c = std::min(element->incidences.GetSize(), n);
  if (c < 1) return;
  RM X(3, c), Vt(c, 3), Vs(c, 3);
  RCV a(c), b(c);
  RMO dh;
  RRV point;
  coordinates(xs, ys, zs, c, X);
  // The first directors land in Vt and the second in Vs, an order that the copies into v1 and v2
  // below rely on. No interpolation is passed, unlike for the shell.
  beam->calculate_vs_vt(1, nullptr, X, g, dh, point, c, element, nullptr, Vt, Vs, nullptr, nullptr, a, b);
  // The beam's section spans a along its first director and b along its second.
  f.ideal = BEAM_NL_1D;
  f.shape = 1;
  f.c = c;
  f.v1 = Vt, f.v2 = Vs;
  f.a = a, f.b = b;
}

void equivalent_solid_frames(ZKElement* element, ZKElementType* type, ZKGeometry* geometry, const RCV& xs,
                             const RCV& ys, const RCV& zs, int n, ZKEquivalentSolidFrames& frames) {
  if (element == nullptr || type == nullptr) return;
  if (auto* shell = dynamic_cast<ZKIsoIdealisation<LAYERED_SHELL_2D>*>(type))
    shell_frames(shell, element, type, geometry, xs, ys, zs, n, frames);
  else if (auto* beam = dynamic_cast<ZKIsoIdealisation<BEAM_NL_1D>*>(type))
    beam_frames(beam, element, geometry, xs, ys, zs, n, frames);
}

}  // namespace

void zk_fill_master_slave_hooks() { zk_master_slave_hooks().equivalent_solid_frames = &equivalent_solid_frames; }

// Assigning a default-constructed table resets every hook in it, not just the one filled above.
void zk_clear_master_slave_hooks() { zk_master_slave_hooks() = ZKMasterSlaveHooks(); }
