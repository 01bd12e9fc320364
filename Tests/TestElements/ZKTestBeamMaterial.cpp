// Test plug-in "ZKTestElements": a beam section material for console runs of the 3D beam,
// elastic only. It reads E, MU and RHO after its TYPE and answers them to the element;
// its section checks are those of the base (no component exceeds its resistance).
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

class ZKTestBeamMaterial : public ZKBeamBaseMaterial {
  ZK_DECLARE_OBJECT(ZKTestBeamMaterial, ZKBeamBaseMaterial)

 public:
  ZKTestBeamMaterial() = default;
  ZKTestBeamMaterial(const ZKTestBeamMaterial&) = default;
  ZKTestBeamMaterial& operator=(const ZKTestBeamMaterial&) = default;

  int read() override {
    int count = 0;
    for (;;) {
      CString name;
      zkinp >> name;
      if (zkinp.fail()) {
        zkinp.clear();
        break;
      }
      double* target = name == "E" ? &young : name == "MU" ? &poisson : name == "RHO" ? &density : nullptr;
      if (target == nullptr) {
        zkinp.putback(name + " ");
        break;
      }
      zkinp >> *target;
      ++count;
    }
    return count;
  }
  void write() const override {}
  void register_output_data(const CString&) const override {}
  void calculate_elast_stiff() override {}
  void calculate_elast_compl() override {}
  double get_young_modulus(ZKMaterPoint&) const override { return young; }
  double get_mu(ZKMaterPoint&) const override { return poisson; }
  double get_weight_density(ZKMaterPoint&) const override { return density; }

  // Its own elastic constants, whatever the base keeps.
  double young = 0.0, poisson = 0.0, density = 0.0;
};
ZK_IMPLEMENT_OBJECT(ZKTestBeamMaterial, ZKBeamBaseMaterial, 1)
