// The bilinear yield law's input, echo and archive, and the equivalent plastic strain.
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKSteelHardening.h"

#include <cstdio>

#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Handles a yield law with a strength fy and a modulus H: keyword input, echo, archive and access
// by name, and computes the equivalent plastic strain from a strain vector. A strength that is not
// positive ends in an input exception carrying the value, both from the input and from
// set_parameter.
[[noreturn]] void illegal_real(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, text);
}

}  // namespace

// The base law has no data of its own, so these three throw; a derived law must override them
// before it is listed, read or archived.
void ZKSigmaYieldLaw::write() const { throw_zk(ZKException, 303, "0"); }
void ZKSigmaYieldLaw::read() { throw_zk(ZKException, 303, "0"); }
void ZKSigmaYieldLaw::Serialize(CArchive&, int) { throw_zk(ZKException, 303, "0"); }

void BLYL::write() const {
  std::ostream& out = zkout;
  out << "YIELD" << " " << "STRENGTH" << " " << fy << "HARDENING" << " " << "MODULUS" << " " << H;
}

void BLYL::read() {
  static const char* const yield[] = {"YIELD"};
  static const char* const strength[] = {"STRENGTH"};
  static const char* const hardening[] = {"HARDENING"};
  static const char* const modulus[] = {"MODULUS"};
  for (;;) {
    double* target = nullptr;
    if (zkinp.read_keyword(1, yield) == 0) {
      // The result is ignored, which makes the second word optional: YIELD 400 and YIELD STRENGTH
      // 400 both set fy to 400.
      zkinp.read_keyword(1, strength);
      target = &fy;
    } else if (zkinp.read_keyword(1, hardening) == 0) {
      zkinp.read_keyword(1, modulus);
      target = &H;
    } else {
      return;
    }
    double v = 0.0;
    zkinp >> v;
    if (zkinp.fail()) {
      zkinp.clear();
      throw_zk_in(zkinp, ZKInpFExc, 501);
    }
    *target = v;
    // The negated test also catches NaN. H is not tested, so zero or a negative modulus is
    // accepted.
    if (target == &fy && !(v > 0.0)) illegal_real(v);
  }
}

void BLYL::Serialize(CArchive& ar, int) {
  if (ar.IsStoring())
    ar << fy << H;
  else
    ar >> fy >> H;
}

int BLYL::set_parameter(const CString& name, double& value) {
  if (name.CompareNoCase("YIELD") == 0) {
    fy = value;
    if (!(value > 0.0)) illegal_real(value);
    return 1;
  }
  if (name.CompareNoCase("HARDENING") == 0) {
    H = value;
    return 1;
  }
  return 0;
}

int BLYL::get_parameter(const CString& name, double& value) {
  if (name.CompareNoCase("YIELD") == 0) {
    value = fy;
    return 1;
  }
  if (name.CompareNoCase("HARDENING") == 0) {
    value = H;
    return 1;
  }
  return 0;
}

double zk_equivalent_plastic_strain(const RCV& strain, int normal) {
  double sum = 0.0;
  // Components up to normal count fully, the later ones by half, which suits engineering shear
  // strains. Strains 0.003, -0.0015, -0.0015 give a sum of 1.35e-5, a root of 0.003674 and, times
  // sqrt(2/3), a result of 0.003. An empty vector gives 0.
  for (int i = 1; i <= strain.GetSize(); ++i) sum += (i <= normal ? 1.0 : 0.5) * strain(i) * strain(i);
  return 0.816496580927726 * std::sqrt(sum);
}
