// ZKElementBodyLoad: a load per unit volume acting through the elements it covers; one
// component per dof bit ("X", "Y", "Z", "ROT_X", "ROT_Y", "ROT_Z", then further dofs),
// scaled by the spatial coefficient of the element load base.
#pragma once

#include "ZKLoad/ZKElementLoad.h"

class ZKElementBodyLoad : public ZKElementLoad {
  ZK_DECLARE_OBJECT(ZKElementBodyLoad, ZKElementLoad)

 public:
  AB_UM<double, double> components;  // 1-based, in dof-bit order
  double accumulated_coeff = 1.0;

  ZKElementBodyLoad() = default;
  ZKElementBodyLoad(const ZKElementBodyLoad& src) = default;
  ~ZKElementBodyLoad() override = default;
  ZKElementBodyLoad& operator=(const ZKElementBodyLoad& src) = default;
};
