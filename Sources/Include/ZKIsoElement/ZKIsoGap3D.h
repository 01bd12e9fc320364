// The gap (interface) elements in space ZKIsoGap6_3D (two triangles) and ZKIsoGap8_3D (two
// quadrilaterals): instances of ZKIsoElement<> over the GAP_3D idealisation whose
// element-type operations differ from the general template's as the plane gaps' do. They
// interpolate and integrate over the interface's mid-surface (one function per node pair,
// the face mask 7 or 15) while the element type keeps the mask of all its nodes (63 or
// 255). The strain is the relative displacement of the two faces along the interface
// frame (two in-face components, then the normal one); the interface material makes the
// contact stresses.
#pragma once

#include "ZKIsoElement/ZKIsoElement.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation11.h"

typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, GAP_3D, 6, 6> ZKIsoGap6_3D;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, GAP_3D, 8, 4> ZKIsoGap8_3D;

#define ZK_ISO_GAP_3D_MEMBERS(G)                                                                                     \
  template <>                                                                                                        \
  G::ZKIsoElement();                                                                                                 \
  template <>                                                                                                        \
  void G::Serialize(CArchive& ar);                                                                                   \
  template <>                                                                                                        \
  void G::preset_finite_element(unsigned decorated_type);                                                            \
  template <>                                                                                                        \
  void G::set_finite_element(ZKElementGroup* group, unsigned request, int reset);                                   \
  template <>                                                                                                        \
  void G::calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,               \
                            unsigned request);                                                                       \
  template <>                                                                                                        \
  void G::add_element_load_to_rhs_bcs(int keep_local, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs, \
                                      double factor, int initial_strains, int loads, int a, int b);                 \
  template <>                                                                                                        \
  void G::calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data);            \
  template <>                                                                                                        \
  void G::calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& points, int flag,       \
                                       ZKElement* element);                                                          \
  template <>                                                                                                        \
  unsigned G::get_elem_space_interpolation_type();

ZK_ISO_GAP_3D_MEMBERS(ZKIsoGap6_3D)
ZK_ISO_GAP_3D_MEMBERS(ZKIsoGap8_3D)
