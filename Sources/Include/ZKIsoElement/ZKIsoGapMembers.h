// The element-type operations in which the gap (interface) elements differ from the
// general ZKIsoElement<> template, declared for one instance G; ZKIsoGapImpl.h defines them.
#pragma once

#include "ZKIsoElement/ZKIsoElement.h"

// Expands to explicit member specializations, so the compiler takes the gap versions of
// construction, archiving, set-up, stiffness and load calculation and smoothing instead of
// generating them from the template. Expand it at namespace scope after the typedef and before
// anything that would instantiate these members, since a specialization declared after such a use
// is ill-formed. The extern template lines that follow it in ZKIsoGap_ASym.h then govern only the
// members not listed here. G has to be a typedef name: the commas of a written-out
// ZKIsoElement<...> would split into several macro arguments. ZKIsoGap4_ASym and ZKIsoGap6_ASym
// are separate instances, so each needs its own expansion.
#define ZK_ISO_GAP_MEMBERS(G)                                                                                        \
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
