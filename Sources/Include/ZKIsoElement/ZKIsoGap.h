// The plane gap (interface) elements ZKIsoGap4_2D and ZKIsoGap6_2D: instances of
// ZKIsoElement<> over the GAP_2D idealisation whose element-type operations differ from
// the general template's. They interpolate and integrate along the interface's mid-line
// (one function per node pair, the line mask 3 or 7) while the element type keeps the
// mask of all its nodes (15 or 63). The strain is the relative displacement of the two
// faces in the interface frame; the interface material makes the contact stresses. The
// gaps also
//   - add, in the step that an element's initial-gap load names, each pair's separation
//     in the reference geometry to the element's displacements;
//   - at the committing pass, with an interface material whose "RESET_DISPLS" is not 0,
//     record the node pairs that the model moves onto each other when it updates the
//     node coordinates ("INTERFACE_RESET_DISPLS_PAIRS+n" tables of the thread's heap).
#pragma once

#include "ZKIsoElement/ZKIsoElement.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation10.h"

typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 4, 3> ZKIsoGap4_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 6, 3> ZKIsoGap6_2D;

#define ZK_ISO_GAP_2D_MEMBERS(G)                                                                                     \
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

ZK_ISO_GAP_2D_MEMBERS(ZKIsoGap4_2D)
ZK_ISO_GAP_2D_MEMBERS(ZKIsoGap6_2D)
#undef ZK_ISO_GAP_2D_MEMBERS
