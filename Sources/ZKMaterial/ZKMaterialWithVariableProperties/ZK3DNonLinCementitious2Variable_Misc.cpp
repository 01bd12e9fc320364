// Reading, output items and the operations of the variable-property concrete: each
// applies the parameters' functions to the calling thread's copy of the embedded
// material and hands the call on.
#include <unordered_map>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlasticState_ComDef.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterialParameterInput.h"
#include "ZKMaterial/ZKMaterialWithTempDepProperties.h"
#include "ZKMaterial/ZKMaterialWithVariableProperties/ZK3DNonLinCementitious2Variable.h"
#include "ZKMaterial/ZKMaterialWithVariableProperties/ZKEmbeddedMaterial.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

const char* const kSource = "Sources/ZKMaterial/ZKMaterialWithVariableProperties/ZK3DNonLinCementitious2Variable_Misc";
const char* const kWords[] = {"PARAMETER", "PARAM", "F", "IDEALISATION", "USE_ABS_TIME", "USE_REL_TIME"};
const char* const kF[] = {"F"};

// The thread's copies of the embedded materials, by material and with the version of the
// material they were taken at.
struct Copies {
  struct Copy {
    uint64_t version = 0;
    std::unique_ptr<ZKMaterial> material;
  };
  std::unordered_map<uint64_t, Copy> by_material;
};

// A word that is missing or not an integer raises an input error; the stream's fail state is
// cleared first.
int read_function_id() {
  CString word;
  zkinp >> word;
  long id = 0;
  if (zkinp.fail() || zkinp_string_to_zkint(word.GetString(), id) == 0) {
    zkinp.clear();
    throw_zk_in(zkinp, ZKInpFExc, 501);
  }
  return static_cast<int>(id);
}

// Age is the model time less the construction times of the group and of the element. At time 100,
// with 30 for the group and 5 for the element, it is 65. A group index out of range leaves the
// plain model time, and an element index out of range subtracts only the group's time.
double age_of(ZKMaterPoint& point, const ZKFEModel& model) {
  double t = model.current_time;
  const int g = point.get_group_index(), e = point.get_element_index();
  if (g >= 1 && g <= model.element_groups.GetSize()) {
    const ZKElementGroup& group = const_cast<ZKFEModel&>(model).element_groups(g);
    t -= group.construction_time;
    if (e >= 1 && e <= group.elements.GetSize()) t -= const_cast<ZKElementGroup&>(group).elements(e).construction_time();
  }
  return t;
}

}  // namespace

// Every access to the embedded material that needs it present goes through here, so use after
// delete_contents() raises an exception instead of dereferencing null.
ZKMaterial& ZK3DNonLinCementitious2Variable::master() const {
  if (!embedded_material) throw_zk(ZKException, 303, "embedded material");
  return *embedded_material;
}

// Returns the thread's copy with the functions evaluated. They take the model time if use_abs_time
// is set, at_time is true or there is no point; otherwise they take the point's age. The next call
// for the same material in this thread writes new values into the same copy, so use the reference
// at once and don't keep it.
ZKMaterial& ZK3DNonLinCementitious2Variable::applied(ZKMaterPoint* point, bool at_time, bool in_response) const {
  // Keyed by serial and not by address, because a new material may be allocated where a deleted
  // one was.
  Copies::Copy& copy = zk_fp_detail::scratch<Copies>(0).by_material[serial_];
  // A new entry has no material yet; an existing one is cloned again only when the version has
  // moved on.
  if (!copy.material || copy.version != version_) {
    copy.material = zk_embedded::copy_of(&master());
    copy.version = version_;
  }
  ZKMaterial& material = *copy.material;
  const ZKFEModel* model = FE_Model_Ptr.get();
  // Without a model there is no time to evaluate at, and without names nothing varies, so the copy
  // is used with the embedded values.
  if (model == nullptr || parameter_names.GetSize() == 0) return material;
  double t = model->current_time;
  if (use_abs_time == 0 && !at_time && point != nullptr) {
    t = age_of(*point, *model);
    // The response goes on with a tiny positive age for a point not yet constructed: -3 becomes
    // 1e-10. The other operations refuse such an age, but let rounding noise above -1e-10 through.
    // The negated comparison also catches NaN.
    if (in_response) {
      if (t < 0.0) t = 1e-10;
    } else if (!(t > -1e-10)) {
      throw_zk(ZKException, 303, "age> (-ZKREAL_SMALL)");
    }
  }
  auto* self = const_cast<ZK3DNonLinCementitious2Variable*>(this);
  for (int i = 1; i <= parameter_names.GetSize(); ++i) {
    const ZKFunction* f = ZKParameterWrapperSupport::function(self->function_ids(i));
    // A parameter without a function keeps the value the copy already has.
    if (f == nullptr) continue;
    double value = (*f)(t);
    material.change_parameter(self->parameter_names(i), value);
  }
  return material;
}

// ---- input and output ----

int ZK3DNonLinCementitious2Variable::read() {
  // Plain parameters and the idealisation go straight into the embedded material; only the PARAM
  // entries are stored in this object.
  ZKMaterial& embedded = master();
  int count = 0;
  for (;;) {
    // The result is an index into kWords, so the tests below depend on the order of that table.
    const int word = zkinp.read_keyword(6, kWords);
    if (word == 0 || word == 1) {
      CString name;
      if (zkinp.read_quotation(name) < 0) throw_zk_in(zkinp, ZKInpFExc, 501);
      if (zkinp.read_keyword(1, kF) < 0) break;
      const int id = read_function_id();
      // A name and its function are added under the same index, n. Serialize() and applied() need
      // the two arrays to stay equally long, and a missing F leaves the loop before either has
      // grown.
      const int n = parameter_names.GetSize() + 1;
      parameter_names.SetSize(n, -1);
      parameter_names(n) = name;
      function_ids.SetSize(n, -1);
      function_ids(n).set_ref_id(id, -1);
    } else if (word == 3) {
      const int t = zkinp.read_keyword(ZKGeneralElastIsotropic::NUM_IDEAL_NAMES, ZKGeneralElastIsotropic::IDEAL_NAMES);
      if (t < 0) throw_zk_in(zkinp, ZKInpFExc, 501);
      // Only an elastic material has this field; for another type the word is read and has no
      // effect.
      if (auto* elastic = dynamic_cast<ZKGeneralElastIsotropic*>(&embedded)) elastic->ideal_type = t;
    } else if (word == 4 || word == 5) {
      use_abs_time = word == 4 ? 1 : 0;
    } else {
      CString name;
      zkinp >> name;
      if (zkinp.fail()) {
        zkinp.clear();
        break;
      }
      // On failure the name is back in the stream, so the caller can go on with whatever follows
      // this material.
      if (!read_material_parameter_value(embedded, name)) break;
    }
    ++count;
  }
  // The loop's local names are out of scope here, so these are the outer material's id and name.
  embedded.id = id;
  embedded.name = name;
  // The elastic matrices depend on the parameters read above, so they are computed after the loop.
  // changed() comes last, so that later calls clone the finished material.
  embedded.calculate_elast_stiff();
  embedded.calculate_elast_compl();
  changed();
  return count;
}

void ZK3DNonLinCementitious2Variable::write() const {
  ZKMaterial::write();
  master().write();
  int ideal = master().get_material_ideal_type();
  // Keeps the index within the name table, as a material may report an idealisation that has no
  // name there.
  if (ideal < 0 || ideal >= ZKGeneralElastIsotropic::NUM_IDEAL_NAMES) ideal = 4;
  zkout << " IDEALISATION " << ZKGeneralElastIsotropic::IDEAL_NAMES[ideal];
  auto* self = const_cast<ZK3DNonLinCementitious2Variable*>(this);
  for (int i = 1; i <= parameter_names.GetSize(); ++i)
    zkout << " PARAM " << self->parameter_names(i) << " F " << self->function_ids(i).get_ref_id();
}

// Afterwards master() throws, and with it the item and parameter queries, until the object is
// given a new embedded material, for example by assignment.
void ZK3DNonLinCementitious2Variable::delete_contents() {
  embedded_material.reset();
  parameter_names.SetSize(0, -1);
  function_ids.SetSize(0, -1);
  changed();
}

// The embedded material's items come first, then two per parameter: its name and its function.
// With 40 embedded items and 2 parameters, items 41 and 42 belong to the first parameter, 43 and
// 44 to the second.
int ZK3DNonLinCementitious2Variable::number_of_items() const {
  return master().number_of_items() + 2 * parameter_names.GetSize();
}
CString ZK3DNonLinCementitious2Variable::item_label(int item) const {
  const int b = master().number_of_items();
  if (item >= 1 && item <= b) return master().item_label(item);
  return zk_embedded::pair_label(item, b, parameter_names.GetSize());
}
int ZK3DNonLinCementitious2Variable::item_type(int item) const {
  const int b = master().number_of_items();
  if (item >= 1 && item <= b) return master().item_type(item);
  return zk_embedded::pair_type(item, b, parameter_names.GetSize());
}
CString ZK3DNonLinCementitious2Variable::item_units(int item) const {
  const int b = master().number_of_items();
  return item >= 1 && item <= b ? master().item_units(item) : CString("None");
}
void* ZK3DNonLinCementitious2Variable::item_ptr(int item) const {
  const int b = master().number_of_items();
  if (item >= 1 && item <= b) return master().item_ptr(item);
  // Item 43 of that example gives k = 3 and i = 2; k is odd, so it is the second name. Item 44
  // gives k = 4, again i = 2, and is its function id.
  const int k = item - b;
  if (k < 1 || k > 2 * parameter_names.GetSize()) return nullptr;
  auto* self = const_cast<ZK3DNonLinCementitious2Variable*>(this);
  const int i = (k + 1) / 2;
  if (k % 2 == 1) return &self->parameter_names(i);
  // The id is copied into one member shared by all function items, so the pointer's content is
  // overwritten by the next such query.
  item_value_ = self->function_ids(i).get_ref_id();
  return &item_value_;
}

// ---- parameters ----

int ZK3DNonLinCementitious2Variable::change_parameter(const CString& parameter, CString&) {
  // Direct changes are refused with a message and the result 0; the other two overloads end here
  // as well.
  ZKZeltoStreams::message(__LINE__, kSource, __TIMESTAMP__, "ZKMaterials_Extended_A", 311, 1, parameter.GetString());
  return 0;
}
int ZK3DNonLinCementitious2Variable::change_parameter(const CString& parameter, int&) {
  CString unused;
  return change_parameter(parameter, unused);
}
int ZK3DNonLinCementitious2Variable::change_parameter(const CString& parameter, double&) {
  CString unused;
  return change_parameter(parameter, unused);
}
// Gives the embedded material's own value, not the one a function yields at some time.
int ZK3DNonLinCementitious2Variable::get_parameter(const CString& parameter, double& value) {
  return master().get_parameter(parameter, value);
}
int ZK3DNonLinCementitious2Variable::set_parameter(const CString& parameter, double& value) {
  // The new value lands in the embedded material, so the threads' copies must be renewed. For a
  // parameter that has a function, applied() writes over it again.
  changed();
  return master().set_parameter(parameter, value);
}
void ZK3DNonLinCementitious2Variable::check(ZKFEModel* model) {
  changed();
  master().check(model);
}
void ZK3DNonLinCementitious2Variable::register_output_data(const CString& suffix) const {
  master().register_output_data(suffix);
}
ZKMaterState* ZK3DNonLinCementitious2Variable::create_state() const { return master().create_state(); }
int ZK3DNonLinCementitious2Variable::get_material_ideal_type() const { return master().get_material_ideal_type(); }

// ---- operations at a point ----

void ZK3DNonLinCementitious2Variable::reset_state(ZKMaterState& state) const {
  // No point is passed, so no age can be found and the functions take the model time.
  applied(nullptr, true, false).reset_state(state);
}
double ZK3DNonLinCementitious2Variable::calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point,
                                                           RCV& stress) const {
  // The one call with in_response set, so a negative age is raised to 1e-10 here and doesn't
  // throw.
  return applied(&point, false, true).calculate_response(strain, flag, point, stress);
}
void ZK3DNonLinCementitious2Variable::tangent_stiff(ZKMaterPoint& point, RM& D) {
  // The stiffness, compliance and transformation calls evaluate at the point's age under relative
  // time and throw when that age is -1e-10 or less.
  applied(&point, false, false).tangent_stiff(point, D);
}
void ZK3DNonLinCementitious2Variable::secant_stiff(ZKMaterPoint& point, RM& D) {
  applied(&point, false, false).secant_stiff(point, D);
}
void ZK3DNonLinCementitious2Variable::tangent_compl(ZKMaterPoint& point, RM& C) {
  applied(&point, false, false).tangent_compl(point, C);
}
void ZK3DNonLinCementitious2Variable::secant_compl(ZKMaterPoint& point, RM& C) {
  applied(&point, false, false).secant_compl(point, C);
}
void ZK3DNonLinCementitious2Variable::transform_state(const RM& transformation, ZKMaterPoint& point) const {
  applied(&point, false, false).transform_state(transformation, point);
}
// Without a point there is no age to evaluate the functions at, so these two overloads throw;
// callers must use the ones that take a point.
void ZK3DNonLinCementitious2Variable::elast_stiff(RM&) { throw_zk(ZKException, 303, "0"); }
void ZK3DNonLinCementitious2Variable::elast_compl(RM&) { throw_zk(ZKException, 303, "0"); }
void ZK3DNonLinCementitious2Variable::elast_stiff(ZKMaterPoint& point, RM& D) {
  // The point serves only to evaluate the functions; the matrix then comes from the copy's
  // overload without a point.
  applied(&point, false, false).elast_stiff(D);
}
void ZK3DNonLinCementitious2Variable::elast_compl(ZKMaterPoint& point, RM& C) {
  applied(&point, false, false).elast_compl(C);
}
double ZK3DNonLinCementitious2Variable::get_weight_density(ZKMaterPoint& point) const {
  // This and the three getters below use the model time even under relative time, so they work for
  // points not yet constructed, where the age test would throw.
  return applied(&point, true, false).get_weight_density(point);
}
double ZK3DNonLinCementitious2Variable::get_young_modulus(ZKMaterPoint& point) const {
  return applied(&point, true, false).get_young_modulus(point);
}
double ZK3DNonLinCementitious2Variable::get_mu(ZKMaterPoint& point) const {
  return applied(&point, true, false).get_mu(point);
}
double ZK3DNonLinCementitious2Variable::get_expansion_coeff(ZKMaterPoint& point) const {
  return applied(&point, true, false).get_expansion_coeff(point);
}
