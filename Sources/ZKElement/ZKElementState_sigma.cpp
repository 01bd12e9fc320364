// The stress of an integration point in a requested idealisation: components of a
// combined material added up, a smeared reinforcement's uniaxial stress spread along
// its direction, any other stress mapped through the generic 3D components.
#include <cmath>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"

namespace {

typedef ZKStressIdealisationParams Params;

// out := 0 with the idealisation's length.
void zero_sized(RCV& out, int ideal) {
  out.resize(Params::number_of_ideal_items(ideal));
  out.zero();
}

}  // namespace

int ZKElementState::get_element_sigma(ZKMaterial& material, int ip, RCV& out,
                                      ZKStressIdealisationParams::IdealParam ideal) {
  ZKMaterPoint* point = get_mater_point(ip);
  if (point == nullptr) {
    zero_sized(out, ideal);
    return 0;
  }
  return get_element_sigma(material, *point, out, ideal);
}

int ZKElementState::get_element_sigma(ZKMaterial& material, ZKMaterPoint& point, RCV& out,
                                      ZKStressIdealisationParams::IdealParam ideal) {
  zero_sized(out, ideal);
  ZKMaterState* state = point.state;

  // A combined material: the sum of its components' stresses.
  const int components = state != nullptr ? state->combined_component_count() : -1;
  if (components >= 0) {
    ZKFEModel* model = zk_current_fe_model();
    for (int i = 1; i <= components; ++i) {
      const int index = material.combined_component_material(i);
      ZKMaterial* component = model->get_material_ptr(index);
      ZKMaterState* component_state = state->combined_component_state(i);
      if (component == nullptr || component_state == nullptr) continue;
      // The component's state is borrowed by a temporary point, never owned by it.
      ZKMaterPoint borrowed;
      borrowed.integ_point = point.integ_point;
      borrowed.group_id = point.group_id;
      borrowed.element_id = point.element_id;
      borrowed.update_mode = point.update_mode;
      borrowed.state.attach(component_state);
      RCV part;
      int answered = 0;
      try {
        answered = get_element_sigma(*component, borrowed, part, ideal);
      } catch (...) {
        borrowed.state.detach();
        throw;
      }
      borrowed.state.detach();
      if (answered == 1)
        for (int k = 1; k <= out.rows() && k <= part.rows(); ++k) out(k) += part(k);
    }
    return 1;
  }

  RCVD* sigma = material.get_sigma(point);
  if (sigma == nullptr) return 0;
  const RCV& s = *sigma;

  // A smeared reinforcement: p = (d1 d1, d2 d2, d3 d3, d1 d2, d2 d3, d1 d3) times s(1).
  const RM* direction = state != nullptr ? state->reinforcement_direction() : nullptr;
  if (direction != nullptr) {
    double d[3] = {0.0, 0.0, 0.0};
    for (int k = 1; k <= 3 && k <= direction->rows(); ++k) d[k - 1] = (*direction)(k, 1);
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length > 0.0)
      for (double& x : d) x /= length;
    const double p[6] = {d[0] * d[0], d[1] * d[1], d[2] * d[2], d[0] * d[1], d[1] * d[2], d[0] * d[2]};
    for (int i = 1; i <= out.rows() && i <= 6; ++i) out(i) = p[i - 1] * s(1);
    return 1;
  }

  const int M = material.get_material_ideal_type();
  if (M == ideal) {
    out = s;
    return 1;
  }
  const int items = Params::number_of_ideal_items(M);
  for (int i = 1; i <= items && i <= s.rows(); ++i) {
    const int g = Params::map_ideal_to_generic_3D(M, i);
    const int j = g != 0 ? Params::map_generic_3D_to_ideal(ideal, g) : 0;
    if (j != 0) out(j) = s(i);
  }
  return 1;
}
