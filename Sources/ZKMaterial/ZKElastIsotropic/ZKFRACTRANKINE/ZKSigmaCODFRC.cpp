// Hordijk softening with the plateau that the fibres of fibre-reinforced concrete carry.
#include <algorithm>
#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLaw.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLawDetail.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"
#include "ZKUtils/ZKStream.h"

using namespace zk_plastic;
using namespace zk_tsl;

namespace {
// Takes the larger of the Hordijk stress and a constant fibre stress gff / wff, and lets the
// result fall off once the opening passes wff. Strength and fracture energy are inherited, and
// names not listed here go on to TSL1. The first two names mean gff and the last two wff, which
// the index tests below rely on.
constexpr const char* kTSL5Names[] = {"G_FF", "GFF", "W_FF", "WFF"};
}

TSL5& TSL5::operator=(const TSL5& src) {
  ft = src.ft;
  gf = src.gf;
  gff = src.gff;
  wff = src.wff;
  return *this;
}

double TSL5::operator()(const double& w) const {
  // A vanishing wff gives no plateau instead of a division by zero.
  const double plateau = std::fabs(wff) > kTiny && std::fabs(wff) > std::fabs(gff) * kEps ? gff / wff : 0.0;
  double s = std::max(plateau, TSL2::operator()(w));
  if (w > wff) {
    // r is the overshoot relative to wff: an opening of 1.05 wff keeps 0.95 of the stress, and
    // from 1.1 wff on only 0.001 ft remains.
    const double r = std::fabs(wff) > kTiny && std::fabs(wff) > std::fabs(w) * kEps ? w / wff - 1.0 : 1.0;
    // The fibres pull out over the last tenth of the plateau's opening.
    s = r < 0.1 ? (1.0 - r) * s : 0.001 * ft;
  }
  return std::max(0.001 * ft, s);
}

// The fibres may carry beyond the Hordijk opening, or the other way round, so the larger one
// counts.
double TSL5::maximal_cod() const { return std::max(wff, TSL2::maximal_cod()); }

int TSL5::set_parameter(const CString& name, double& value) {
  const int i = find_name(name, 4, kTSL5Names);
  if (i < 0) return TSL1::set_parameter(name, value);
  positive(value);
  (i < 2 ? gff : wff) = value;
  return 1;
}

int TSL5::get_parameter(const CString& name, double& value) {
  const int i = find_name(name, 4, kTSL5Names);
  if (i < 0) return TSL1::get_parameter(name, value);
  value = i < 2 ? gff : wff;
  return 1;
}

void TSL5::write() const {
  TSL1::write();
  zkout << " G_FF " << gff << " W_FF " << wff;
}

// The base values are written here directly; the order ft, gf, gff, wff is the archive format.
void TSL5::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << ft << gf << gff << wff;
  else
    ar >> ft >> gf >> gff >> wff;
}
