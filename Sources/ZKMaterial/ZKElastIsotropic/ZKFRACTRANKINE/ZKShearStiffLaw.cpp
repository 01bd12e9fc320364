// The shear-stiffness law base: every evaluation must come from a concrete law.
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKShearStiffLaw.h"

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLawDetail.h"

void ZKShearStiffLaw::write() const { zk_tsl::missing(); }
double ZKShearStiffLaw::operator()(const double&, const double&, const double&, const double&,
                                         const double&) const {
  zk_tsl::missing();
}
double ZKShearStiffLaw::strength(const double&, const double&, const double&, const double&) const {
  zk_tsl::missing();
}
void ZKShearStiffLaw::Serialize(CArchive&) { zk_tsl::missing(); }
