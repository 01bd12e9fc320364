// The smeared-crack material's instances over the tension-softening laws.
#include <cstdio>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine.h"

template class FR<TSL2, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
template class FR<TSL3, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
template class FR<TSL4, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
template class FR<TSL5, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;

void zk_fr_detail::illegal_real(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  throw_zk_in(zkinp, ZKInpFExc, 503, text);
}
