// A user material library for the tests: linear isotropic elasticity from E and mu,
// its stiffness scaled by the parameter "FACTOR", with the state variable "WORK" (the
// accumulated work of the stress on the strain increments). Built without the elastic
// stiffness entry under ZK_TEST_NO_ELASTIC, without the transform entry under
// ZK_TEST_NO_TRANSFORM.
#include <cstdint>
#include <cstring>

namespace {

const char* const kParams[] = {"FACTOR"};
const char* const kVars[] = {"WORK"};

void isotropic(double* D, double E, double mu, double factor) {
  for (int k = 0; k < 36; ++k) D[k] = 0.0;
  const double lambda = E * mu / ((1.0 + mu) * (1.0 - 2.0 * mu)), G = E / (2.0 * (1.0 + mu));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) D[i * 6 + j] = factor * (lambda + (i == j ? 2.0 * G : 0.0));
    D[(i + 3) * 6 + i + 3] = factor * G;
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) uint32_t UserDLLMaterialParamsCount() { return 1; }
__attribute__((visibility("default"))) uint32_t UserDLLStateVarsCount() { return 1; }
__attribute__((visibility("default"))) const char* UserDLLMaterialParamName(uint32_t i) {
  return i < 1 ? kParams[i] : "";
}
__attribute__((visibility("default"))) const char* UserDLLStateVarName(uint32_t i) { return i < 1 ? kVars[i] : ""; }

__attribute__((visibility("default"))) uint32_t UserDLLResetState(double, double, double*, double* vars) {
  vars[0] = 0.0;
  return 0;
}

__attribute__((visibility("default"))) void UserDLLCalculateResponse(double* de, double*, double* sig, double E,
                                                                     double mu, double* params, double* vars) {
  double D[36];
  isotropic(D, E, mu, params[0]);
  for (int i = 0; i < 6; ++i) {
    double ds = 0.0;
    for (int j = 0; j < 6; ++j) ds += D[i * 6 + j] * de[j];
    vars[0] += (sig[i] + 0.5 * ds) * de[i];
    sig[i] += ds;
  }
}

__attribute__((visibility("default"))) void UserDLLTangentStiff(double* D, double E, double mu, double* params,
                                                                double*) {
  isotropic(D, E, mu, params[0]);
}

#ifndef ZK_TEST_NO_ELASTIC
__attribute__((visibility("default"))) void UserDLLElasticStiff(double* D, double E, double mu, double* params) {
  isotropic(D, E, mu, params[0]);
}
#endif

#ifndef ZK_TEST_NO_TRANSFORM
// Answers 0: the engine transforms the state elastically from then on.
__attribute__((visibility("default"))) int32_t UserDLLTransformState(double*, double*, double*, double, double,
                                                                     double*, double*) {
  return 0;
}
#endif
}
