// Material points: construction, copying, archiving, saved state copies and the
// response protocol by update mode.
#include "ZKMaterial/ZKMaterPoint.h"

#include "ClassLib/CArchive.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKMaterial/ZKMaterialModel.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// Gives an integration point its material state and wraps the material's response and stiffness
// calls around it. A response may change the state, so numbered copies let trials restart from the
// last accepted one, and update_mode tells whether copy 1 is to be restored or replaced first.
// Around those calls the material's parameters may be scaled by ASR factors, which are taken back
// afterwards. Constants handed with a call are held only while it runs. The point knows its group
// and element by id and looks them up in the current model when needed.
ZK_IMPLEMENT_OBJECT(ZKMaterPoint, ZKObject, 1)

namespace {

// A copy of a state by its own copy factory; ZKAllocExc 401 when none results.
ZKMaterState* copy_of_state(const ZKMaterState& state) {
  ZKObject* copy = state.get_copy_constructor_ptr()(state);
  if (copy == nullptr) throw_zk(ZKAllocExc, 401);
  return static_cast<ZKMaterState*>(copy);
}

}  // namespace

ZKMaterPoint::ZKMaterPoint() = default;

ZKMaterPoint::ZKMaterPoint(const ZKMaterial& material, const SId<int, int, ZKElementGroup>& group,
                           const SId<int, int, ZKElement>& element, int ip, int mode)
    : integ_point(ip), group_id(group), element_id(element), update_mode(mode) {
  state = material.create_state();
}

ZKMaterPoint::ZKMaterPoint(const ZKMaterPoint& src) : ZKObject(src) { copy_fields(src); }

ZKMaterPoint::~ZKMaterPoint() = default;

ZKMaterPoint& ZKMaterPoint::operator=(const ZKMaterPoint& src) {
  if (this != &src) {
    ZKObject::operator=(src);
    copy_fields(src);
  }
  return *this;
}

// The new state is a separate copy, so later responses of one point do not alter the other's
// current state. constants_ is left out on purpose of its lifetime: it points to an argument of a
// running call.
void ZKMaterPoint::copy_fields(const ZKMaterPoint& src) {
  const ZKMaterState* source_state = src.state;
  state = source_state != nullptr ? copy_of_state(*source_state) : nullptr;
  integ_point = src.integ_point;
  group_id = src.group_id;
  element_id = src.element_id;
  stored_states = src.stored_states;
  update_mode = src.update_mode;
}

void ZKMaterPoint::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  state.Serialize(ar);
  group_id.Serialize(ar);
  element_id.Serialize(ar);
  // Nothing in the record tells whether saved copies follow, so loading must run with the same bit
  // 0 of info_for_object as storing did, or the reads fall out of step.
  const bool deep = (ZKObject::info_for_object & 1) != 0;
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(integ_point) << static_cast<int32_t>(update_mode);
    if (deep) stored_states.Serialize(ar);
    return;
  }
  // Read in the order written. A point loaded in mode 1 without copies takes the loaded state as
  // accepted, because its next response finds no copy 1 and stores one.
  ar >> integ_point >> update_mode;
  if (deep)
    stored_states.Serialize(ar);
  else
    stored_states.RemoveAll();
}

// ---------------------------------------------------------------------------------
// Saved copies.

int ZKMaterPoint::store_state(int k) {
  ZKMaterState* current = state;
  if (current == nullptr || k < 1) return 0;
  Op_UM<ZKObject*>& entry = stored_states.GetAtGrowF(k);
  ZKObject* saved = entry;
  if (saved != nullptr) {
    *saved = static_cast<const ZKObject&>(*current);
    return 1;
  }
  entry = copy_of_state(*current);
  return static_cast<ZKObject*>(entry) != nullptr ? 1 : 0;
}

// Copies the contents and leaves the saved one where it is, so the same copy can serve any number
// of trials. An index past the end or an empty slot gives 0 and leaves the current state alone.
int ZKMaterPoint::restore_state(int k) {
  if (k < 1 || k > stored_states.GetSize()) return 0;
  ZKObject* saved = stored_states.GetAtF(k);
  if (saved == nullptr) return 0;
  ZKMaterState* current = state;
  if (current == nullptr)
    state = copy_of_state(*static_cast<ZKMaterState*>(saved));
  else
    static_cast<ZKObject&>(*current) = *saved;
  return 1;
}

// Needs a valid group and a material that can be found. If the element or its type is missing, the
// index passed on stays 0.
void ZKMaterPoint::reset() {
  const int group = group_id;
  if (group < 1) throw_zk(ZKException, 303, "group_id>0");
  ZKFEModel* model = zk_current_fe_model();
  // The point's own material or the group's, as the element type answers.
  int material_index = 0;
  ZKElementType* type = zk_material_model::element_type(model, group);
  ZKElement* element = zk_material_model::element(model, group, element_id);
  if (type != nullptr && element != nullptr)
    type->get_mater_ip_prop_id(integ_point, zk_material_model::group(model, group), element, material_index);
  ZKMaterial* material = model->get_material_ptr(material_index);
  if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
  ZKMaterState* current = state;
  if (current != nullptr) material->reset_state(*current);
  // The copies must be reset too, or the next response in mode 1 would bring the old state back
  // from copy 1.
  for (int k = 1; k <= stored_states.GetSize(); ++k) {
    ZKObject* saved = stored_states.GetAtF(k);
    if (saved != nullptr) material->reset_state(*static_cast<ZKMaterState*>(saved));
  }
}

// ---------------------------------------------------------------------------------
// The response protocol.

ZKElement* ZKMaterPoint::own_element() const {
  const int group = group_id;
  if (group < 1) return nullptr;
  ZKFEModel* model = zk_current_fe_model();
  return zk_material_model::element(model, group, element_id);
}

namespace {

// Puts the scaled parameters back however the material call ends.
class ASRScaling {
 public:
  ASRScaling(ZKMaterPoint& point, ZKMaterial& material) : point_(point), material_(material) {
    // An element computation that found no factors for the point's element scales nothing.
    const ZKPointConstants* constants = point.element_constants();
    // Null constants mean that nothing is known yet, so the factors are still asked for; constants
    // with a null asr mean that there are none, and flags_ stays 0.
    if (constants != nullptr && constants->asr == nullptr) return;
    flags_ = point.apply_ASR_coeffs(nullptr, material, E_, FT_, GF_, FC_);
  }
  // Runs also when the material call throws. Destructors are noexcept by default, so an exception
  // leaving this one would end the program.
  ~ASRScaling() {
    if (flags_ == 0) return;
    try {
      point_.revert_ASR_coeffs(flags_, material_, E_, FT_, GF_, FC_);
    } catch (...) {
      // A material that could scale a parameter can set it back; nothing to report here.
    }
  }
  // A copy would take the same scaling back twice.
  ASRScaling(const ASRScaling&) = delete;
  ASRScaling& operator=(const ASRScaling&) = delete;

 private:
  ZKMaterPoint& point_;
  ZKMaterial& material_;
  double E_ = 0.0, FT_ = 0.0, GF_ = 0.0, FC_ = 0.0;
  unsigned int flags_ = 0;
};

// The response of the material with the ASR factors applied around it.
[[gnu::noinline]] double scaled_by_factors(ZKMaterPoint& point, const RCV& strain, ZKMaterial::UpdateFlag flag,
                                           ZKMaterial& material, RCV& stress) {
  ASRScaling scaling(point, material);
  return material.calculate_response(strain, flag, point, stress);
}

// The material's response, scaled where the point's element may have factors; taken
// without a call, the scaling (and its clean-up) kept out of the usual path.
[[gnu::always_inline]] inline double scaled(ZKMaterPoint& point, const RCV& strain, ZKMaterial::UpdateFlag flag,
                                            ZKMaterial& material, RCV& stress) {
  // Without factors for the point's element there is nothing to scale nor to put back.
  const ZKPointConstants* constants = point.element_constants();
  // The same test as in the ASRScaling constructor; the two must stay alike, or this shortcut
  // would skip scaling that the other path applies.
  if (constants != nullptr && constants->asr == nullptr) return material.calculate_response(strain, flag, point, stress);
  return scaled_by_factors(point, strain, flag, material, stress);
}

// The response protocol by update mode; of this file only, so that both entries take it
// without a call.
[[gnu::always_inline]] inline double respond_by_mode(ZKMaterPoint& point, const RCV& strain,
                                                     ZKMaterial::UpdateFlag flag, ZKMaterial& material, RCV& stress) {
  switch (point.update_mode) {
    case 0:
      // The material honours the flag itself; no copy is kept.
      if (point.stored_states.GetSize() > 0) point.stored_states.RemoveAll();
      return scaled(point, strain, flag, material, stress);
    // The material is told to update whatever the caller's flag, as the restore undoes a rejected
    // trial. Two calls without update followed by one with it all start from copy 1; only the last
    // leaves its result standing, by switching to mode 2.
    case 1: {
      // Every trial restarts from the accepted state (copy 1).
      if (point.restore_state(1) == 0) point.store_state(1);
      const double result = scaled(point, strain, ZKMaterial::UPDATE_STATE, material, stress);
      if (flag == ZKMaterial::UPDATE_STATE) point.update_mode = 2;
      return result;
    }
    case 2: {
      // The last computation was accepted: it becomes copy 1.
      point.store_state(1);
      // Set before the material is called: should it throw, the next response restores copy 1
      // rather than saving a half-changed state as accepted.
      point.update_mode = 1;
      const double result = scaled(point, strain, ZKMaterial::UPDATE_STATE, material, stress);
      if (flag == ZKMaterial::UPDATE_STATE) point.update_mode = 2;
      return result;
    }
    default:
      throw_zk(ZKException, 303, "0");
  }
}

}  // namespace

double ZKMaterPoint::scaled_response(const RCV& strain, ZKMaterial::UpdateFlag flag, ZKMaterial& material,
                                     RCV& stress) {
  return scaled(*this, strain, flag, material, stress);
}

double ZKMaterPoint::calculate_response(const RCV& strain, ZKMaterial::UpdateFlag flag, ZKMaterial& material,
                                        RCV& stress) {
  return respond_by_mode(*this, strain, flag, material, stress);
}

// The point holds the constants handed with a call while it answers it, when they are
// its own element's.
class ZKPointConstantsScope {
 public:
  // Keeps the previous pointer so that nested calls unwind properly. Constants of another element
  // are replaced by null, which sends the scaling back to asking for the factors itself.
  ZKPointConstantsScope(ZKMaterPoint& point, const ZKPointConstants& constants)
      : point_(point), before_(point.constants_) {
    const bool own = constants.group == static_cast<int>(point.group_id) &&
                     constants.element == static_cast<int>(point.element_id);
    point.constants_ = own ? &constants : nullptr;
  }
  ~ZKPointConstantsScope() { point_.constants_ = before_; }
  ZKPointConstantsScope(const ZKPointConstantsScope&) = delete;
  ZKPointConstantsScope& operator=(const ZKPointConstantsScope&) = delete;

 private:
  ZKMaterPoint& point_;
  const ZKPointConstants* before_;
};

double ZKMaterPoint::calculate_response(const RCV& strain, ZKMaterial::UpdateFlag flag, ZKMaterial& material,
                                        RCV& stress, const ZKPointConstants& constants) {
  ZKPointConstantsScope scope(*this, constants);
  return respond_by_mode(*this, strain, flag, material, stress);
}

void ZKMaterPoint::predictor_stiff(ZKMaterial& material, RM& D, unsigned int request,
                                   const ZKPointConstants& constants) {
  ZKPointConstantsScope scope(*this, constants);
  predictor_stiff(material, D, request);
}

// Tangent and secant together are refused, and neither means elastic. The state is used as it
// stands: no copy is restored and update_mode is not touched.
void ZKMaterPoint::predictor_stiff(ZKMaterial& material, RM& D, unsigned int request) {
  const unsigned int kind = request & (ZK_TANGENT_STIFFNESS_REQUEST | ZK_SECANT_STIFFNESS_REQUEST);
  if (kind == (ZK_TANGENT_STIFFNESS_REQUEST | ZK_SECANT_STIFFNESS_REQUEST)) throw_zk(ZKException, 303, "0");
  ASRScaling scaling(*this, material);
  if (kind == ZK_TANGENT_STIFFNESS_REQUEST)
    material.tangent_stiff(*this, D);
  else if (kind == ZK_SECANT_STIFFNESS_REQUEST)
    material.secant_stiff(*this, D);
  else
    material.elast_stiff(*this, D);
}

// ---------------------------------------------------------------------------------
// Sizes.

double ZKMaterPoint::size(const RCV& v, double a, double b) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementType* type = zk_material_model::element_type(model, group_id);
  ZKElement* element = zk_material_model::element(model, group_id, element_id);
  const double s = type != nullptr && element != nullptr ? type->integ_point_size(element, integ_point, v, a) : 0.0;
  // Written so that a NaN size also yields b, since the comparison is then false.
  return s > b ? s : b;
}

double ZKMaterPoint::max_size(double a, double b) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementType* type = zk_material_model::element_type(model, group_id);
  ZKElement* element = zk_material_model::element(model, group_id, element_id);
  const double s = type != nullptr && element != nullptr ? type->integ_point_max_size(element, integ_point, a) : 0.0;
  return s > b ? s : b;
}

// Works from the given shape, thickness and coordinates without looking up the model, with the
// same floor b.
double ZKMaterPoint::size(const RCV& v, double a, double b, double gamma_ref, double gamma_coeff, int shape,
                          double thickness, RMO* coords) {
  const double s = ZKElementType::integ_point_size(v, a, gamma_ref, gamma_coeff, shape, thickness, coords);
  return s > b ? s : b;
}

double ZKMaterPoint::max_size(double a, double b, double gamma_ref, double gamma_coeff, int shape, double thickness,
                              RMO* coords) {
  const double s = ZKElementType::integ_point_max_size(a, gamma_ref, gamma_coeff, shape, thickness, coords);
  return s > b ? s : b;
}
