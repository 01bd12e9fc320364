// The plane-stress concrete: parameters with their checks, reading and archiving, the
// point's state with its history record, and the reset of a point.
#include "ZKMaterial/ZKElastIsotropic/ZKTarno/ZKTARNOMaterial.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackOutputs.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Manages the parameters of a plane-stress concrete and the records stored at its material points.
// Parameters live in the 20-entry vector PC and in ISOFT, and are filled by defaults, by name from
// the input, or through numbered items. E, mu and alpha exist both in the elastic base and in PC,
// so code that changes them must copy them across. A state adds labelled records to its base and
// remembers their indices; create_state builds one and passes it to reset_state for the starting
// values. Stress calculation is not done here, but peak_strain and residual_modulus derive values
// for it from PC.
ZK_IMPLEMENT_OBJECT(ZKTarnoAttr, RCVD, 1)
ZK_IMPLEMENT_OBJECT(ZKTARNOMaterialState, (ZKElastState<SigPSS, EEpsPSS>), 1)
// Registered under its run-time type name, as archives hold it.
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKTARNOMaterialState", ZKTARNOMaterialState)
ZK_IMPLEMENT_OBJECT(ZKTARNOMaterial, (ZKElastIsotropic<SigPSS, EEpsPSS, ZKElastState<SigPSS, EEpsPSS>, 3>), 4)

namespace {

// The order must match the item numbers of ZKTarnoAttr, which start at 1, so item 1 reads entry 0.
const char* const kHistoryLabels[ZKTarnoAttr::kSize] = {
    "Y1",     "Y2",     "Rc1",    "Rc2",    "Rt1",    "Rt2",    "s1",     "s2",    "rec",   "ret",   "sc(1)",
    "sc(2)",  "sc(3)",  "eps(1)", "eps(2)", "eps(3)", "sd(1)",  "sd(2)",  "st(1)", "st(2)", "sx(1)", "sx(2)",
    "sx(3)",  "yd(1)",  "yd(2)",  "angle",  "tevol",  "Redg",   "rsm(1)", "rsm(2)", "ns(1)", "ns(2)", "ncr"};

// The position in this list is the case number in set_parameter and the column of the index table
// in get_parameter. Inserting or moving a name means changing all three together.
const char* const kParameterNames[] = {"FT",    "F_T",   "RT", "R_T", "FC", "F_C", "RC",      "R_C",   "GF", "WD",
                                       "EPS_C", "SHEAR", "ISOFT", "C1", "C2", "C3", "COMPRED", "CSOFT", "CD", "CS"};
constexpr int kParameterCount = 20;

// Accepts the result of a non-throwing new, so the null test here is what reports failed memory.
// The record is zeroed before it is added, and the returned index is kept to find it again.
template <class T>
int add_item(ZKMaterState& state, T* item, const char* label) {
  if (item == nullptr) throw_zk_m(ZKAllocExc, "ZKUtils_MFC", 401);
  item->zero();
  return state.add_state_data(item, label);
}

// Record numbers start at 1, so -1 cannot be mistaken for a valid one.
int find_record(ZKMaterState& state, const char* name) {
  for (int i = 1; i <= state.get_num_data(); ++i)
    if (state.get_data_label(i) == name) return i;
  return -1;
}

[[noreturn]] void illegal(const CString& text) { throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, text); }

}  // namespace

// ---- history record ----

CString ZKTarnoAttr::item_label(int item) const {
  return item >= 1 && item <= kSize ? CString(kHistoryLabels[item - 1]) : CString("Unknown");
}

// ---- state ----

ZKTARNOMaterialState::ZKTARNOMaterialState() : base_state(0, 0) {
  history_index = add_item(*this, new (std::nothrow) ZKTarnoAttr, "TARNO_STATE_VARIABLES");
  performance_index = add_item(*this, new (std::nothrow) ZKPerformanceIndex, "PERFORMANCE_INDEX");
  crack_index = add_item(*this, new (std::nothrow) ZKCrackAttr(2), "CRACK_ATTRIBUTES");
}

ZKMaterState& ZKTARNOMaterialState::operator=(const ZKMaterState& src) {
  // Assignment through the base type still reaches the full copy when the source is a concrete
  // state; other sources copy just the base part.
  if (const auto* s = dynamic_cast<const ZKTARNOMaterialState*>(&src)) return *this = *s;
  return base_state::operator=(src);
}

ZKTARNOMaterialState& ZKTARNOMaterialState::operator=(const ZKTARNOMaterialState& src) {
  base_state::operator=(src);
  // The indices follow the copied base data, so that they keep pointing at the matching records of
  // the source's layout.
  history_index = src.history_index;
  performance_index = src.performance_index;
  crack_index = src.crack_index;
  parameters_index = src.parameters_index;
  aging_index = src.aging_index;
  return *this;
}

void ZKTARNOMaterialState::Serialize(CArchive& ar) {
  base_state::Serialize(ar);
  if (ar.IsStoring()) {
    ar << history_index << performance_index << crack_index;
    return;
  }
  ar >> history_index >> performance_index >> crack_index;
  // These two indices are not archived. Resetting them makes the accessors search by label on
  // their next call.
  parameters_index = aging_index = -1;
}

double& ZKTARNOMaterialState::performance() {
  return static_cast<ZKPerformanceIndex*>(get_data(performance_index))->value;
}

RCVD* ZKTARNOMaterialState::current_parameters() {
  // The index is looked up once and then remembered. A state without the record gives a null
  // pointer, which callers have to test, and the search is repeated at the next call.
  if (parameters_index < 1) parameters_index = find_record(*this, "CURRENT_PARAMETERS");
  return parameters_index < 1 ? nullptr : static_cast<RCVD*>(get_data(parameters_index));
}

EEpsPSS* ZKTARNOMaterialState::aging_strain() {
  if (aging_index < 1) aging_index = find_record(*this, "EPS_AGING");
  return aging_index < 1 ? nullptr : static_cast<EEpsPSS*>(get_data(aging_index));
}

// The constructor leaves these two records out, so a state has them only after this call. Calling
// it twice would add a second pair.
void ZKTARNOMaterialState::add_modulus_records() {
  parameters_index = add_item(*this, new (std::nothrow) RCVD(2), "CURRENT_PARAMETERS");
  aging_index = add_item(*this, new (std::nothrow) EEpsPSS, "EPS_AGING");
}

// ---- material ----

void ZKTARNOMaterial::set_defaults() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  // Picks the conversion factor for the model's current unit of that kind; without a model the
  // first table entry is used.
  auto factor = [model](const double* table, ZKUnitType type) { return table[model ? model->units[type].id : 0]; };
  const double stress = factor(ZKFEModel::STRESS_UNITS_FACTOR, ZK_UNITS_STRESS);
  const double force = factor(ZKFEModel::FORCE_UNITS_FACTOR, ZK_UNITS_FORCE);
  const double length = factor(ZKFEModel::LENGTH_UNITS_FACTOR, ZK_UNITS_LENGTH);
  const double mass = factor(ZKFEModel::MASS_UNITS_FACTOR, ZK_UNITS_MASS);
  const double temperature = factor(ZKFEModel::TEMPERATURE_UNITS_FACTOR, ZK_UNITS_TEMPERATURE);
  E = 3e10 * stress;
  mu = 0.2;
  rho = 2300.0 * mass / length;
  alpha = 1.2e-5 / temperature;
  PC.resize(20);
  // Entries not assigned below, such as 8, 13 to 15, 19 and 20, therefore start at zero.
  PC.zero();
  PC(1) = E;
  PC(2) = mu;
  PC(3) = -3e7 * stress;
  PC(4) = 3e6 * stress;
  PC(5) = -1.0;
  PC(6) = 1.0;
  PC(7) = 0.8;
  PC(9) = -1.0;
  PC(10) = 0.6;
  PC(11) = 100.0 * force / length;
  PC(12) = alpha;
  PC(16) = 1.5;
  PC(17) = -5e-4 * length;
  PC(18) = -0.002;
  ISOFT = 1;
  // Has to follow the assignment of E and mu, from which the base forms its elastic matrices.
  calculate_elast_stiff();
  calculate_elast_compl();
}

ZKTARNOMaterial::ZKTARNOMaterial() : elastic(0) { set_defaults(); }

// The base is constructed before the body can check the vector, so each argument tests the length
// itself and passes zero for a wrong one. The body then throws.
ZKTARNOMaterial::ZKTARNOMaterial(const RCV& pc, double density, int isoft)
    : elastic(pc.rows() == 20 ? pc(1) : 0.0, pc.rows() == 20 ? pc(2) : 0.0, density, pc.rows() == 20 ? pc(12) : 0.0) {
  if (pc.rows() != 20) {
    std::cerr << " Error in TARNO PC vector /n/n";
    throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  }
  PC = pc;
  ISOFT = isoft;
}

ZKTARNOMaterial::ZKTARNOMaterial(const ZKTARNOMaterial& src)
    : elastic(src), PC(src.PC), ISOFT(src.ISOFT), parameters_changed(src.parameters_changed) {}

ZKTARNOMaterial& ZKTARNOMaterial::operator=(const ZKTARNOMaterial& src) {
  if (this == &src) return *this;
  elastic::operator=(src);
  PC = src.PC;
  ISOFT = src.ISOFT;
  parameters_changed = src.parameters_changed;
  return *this;
}

void ZKTARNOMaterial::Serialize(CArchive& ar) {
  elastic::Serialize(ar);
  if (ar.IsStoring())
    ar << ISOFT << parameters_changed;
  else
    ar >> ISOFT >> parameters_changed;
  // Loading must take the values in the order they were stored: elastic base, ISOFT, the change
  // flag, then PC.
  PC.Serialize(ar);
}

void ZKTARNOMaterial::write() const {
  elastic::write();
  std::ostream& out = zkout;
  out << std::scientific << std::setprecision(6) << " PC ";
  for (int i = 1; i <= PC.rows(); ++i) out << PC(i) << ' ';
  // Ends the scientific format and restores precision 6, so later output to the shared stream is
  // not affected.
  out.unsetf(std::ios_base::floatfield);
  out << std::setprecision(6);
}

// Consumes the input in pairs of words and returns how many entries it recognised. The first pair
// it cannot use goes back to the stream for the next reader.
int ZKTARNOMaterial::read() {
  static const char* const phrase[] = {"SHEAR", "RETENTION", "FACTOR", "FIXED", "VARIABLE", "ROTATED", "CRACKS"};
  int count = 0;
  for (;;) {
    CString w1, w2;
    zkinp >> w1;
    if (zkinp.fail()) {
      zkinp.clear();
      break;
    }
    zkinp >> w2;
    if (zkinp.fail()) {
      zkinp.clear();
      // A last word without a partner is returned as well; the leading space keeps it apart from
      // whatever text follows or precedes it.
      zkinp.putback(" " + w1);
      break;
    }
    const int k = is_string_in_array(7, phrase, w1.GetString());
    if (k == 0 || k == 1) {
      // Skips the filler words of the phrase. In SHEAR RETENTION FACTOR FIXED 0.2 the loop passes
      // over two words, stops at FIXED, and 0.2 goes to PC(9).
      while (w2.CompareNoCase("RETENTION") == 0 || w2.CompareNoCase("FACTOR") == 0) {
        zkinp >> w2;
        if (zkinp.fail()) {
          zkinp.clear();
          break;
        }
      }
      if (w2.CompareNoCase("FIXED") == 0) {
        shear_mode = w2;
        CString number;
        zkinp >> number;
        double value = 0.0;
        if (!zkinp.fail() && zkinp_string_to_zkreal(number.GetString(), value) != 0)
          PC(9) = value;
        else {
          zkinp.clear();
          // The number after FIXED is optional. A word that is not a number belongs to the next
          // entry and is put back.
          if (!number.IsEmpty()) zkinp.putback(" " + number);
        }
      } else if (w2.CompareNoCase("VARIABLE") == 0) {
        shear_mode = w2;
      }
      ++count;
      continue;
    }
    if (k == 5) {
      PC(19) = 1.0;
      ++count;
      continue;
    }
    if (k == 6) {
      ++count;
      continue;
    }
    double value = 0.0;
    if (zkinp_string_to_zkreal(w2.GetString(), value) != 0 && set_parameter(w1, value) != 0) {
      ++count;
      continue;
    }
    // The second word goes back first, so that the stream delivers the pair in its original order.
    zkinp.putback(" " + w2);
    zkinp.putback(" " + w1);
    break;
  }
  // Named parameters may have changed E, mu or alpha in the base, so the copies in PC and the
  // elastic matrices are renewed once after the whole input.
  PC(1) = E;
  PC(2) = mu;
  PC(12) = alpha;
  calculate_elast_stiff();
  calculate_elast_compl();
  return count;
}

// The base sees the name first, and a name unknown to both returns 0. Values out of range raise an
// input error that shows the value.
int ZKTARNOMaterial::set_parameter(const CString& name, double& value) {
  const int base = elastic::set_parameter(name, value);
  const int k = is_string_in_array(kParameterCount, kParameterNames, name.GetString());
  if (k < 0) return base != 0 ? 1 : 0;
  auto store = [&](int index, bool valid) {
    PC(index) = value;
    if (!valid) illegal(zkreal_to_zkstring(value, 0, 6));
  };
  switch (k) {
    // The first four names are aliases of one strength that must be positive; the next four share
    // PC(3), which must be negative.
    case 0: case 1: case 2: case 3: store(4, value > 0.0); break;
    case 4: case 5: case 6: case 7: store(3, value < 0.0); break;
    case 8: store(11, value > 0.0); break;
    case 9: store(17, value < 0.0); break;
    case 10: store(18, value < 0.0); break;
    case 11: break;
    case 12:
      ISOFT = static_cast<int32_t>(value);
      if (ISOFT < 1 || ISOFT > 6) illegal(CString(std::to_string(ISOFT).c_str()));
      break;
    case 13: store(13, true); break;
    case 14: store(14, true); break;
    case 15: store(15, value >= 0.0); break;
    case 16: store(7, value >= 0.0 && value <= 1.0); break;
    case 17:
      // The number selects a setting of other entries and is not stored itself: 1 sets PC(5) to
      // -1, 2 clears PC(17), and other non-negative values change nothing.
      if (value == 1.0) PC(5) = -1.0;
      if (value == 2.0) PC(17) = 0.0;
      if (!(value >= 0.0)) illegal(zkreal_to_zkstring(value, 0, 6));
      break;
    case 18: store(5, true); break;
    default: store(10, value > 0.0); break;
  }
  return 1;
}

int ZKTARNOMaterial::get_parameter(const CString& name, double& value) {
  const int base = elastic::get_parameter(name, value);
  const int k = is_string_in_array(kParameterCount, kParameterNames, name.GetString());
  // A zero marks names without an entry in PC. ISOFT is answered separately; for SHEAR and CSOFT
  // the call returns 1 and leaves value as the caller passed it.
  static const int index[kParameterCount] = {4, 4, 4, 4, 3, 3, 3, 3, 11, 17, 18, 0, 0, 13, 14, 15, 7, 0, 5, 10};
  if (k < 0) return base != 0 ? 1 : 0;
  if (k == 12)
    value = ISOFT;
  else if (index[k] > 0)
    value = PC(index[k]);
  return 1;
}

int ZKTARNOMaterial::change_parameter(const CString& name, double& value) {
  int result = elastic::change_parameter(name, value);
  static const char* const strength[] = {"FC", "F_C", "RC", "R_C"};
  // These names get their own sign test: a positive strength raises an error, while zero is
  // accepted.
  if (is_string_in_array(4, strength, name.GetString()) >= 0) {
    if (value > 0.0)
      throw_zk(ZKMaterialExtendedAExc, 303, zkreal_to_zkstring(value, 0, 6), zkreal_to_zkstring(PC(3), 0, 6));
    PC(3) = value;
    result = 1;
  }
  parameters_changed = 1;
  // The base may just have changed E, and reset_state, peak_strain and residual_modulus read the
  // modulus from PC.
  PC(1) = E;
  return result;
}

// Items 1 to 5 are the elastic base's, then the strengths and the softening constants.
namespace {
const char* const kItemLabels[] = {"FT", "FC", "GF", "WD", "EPS_C", "ISOFT", "C1", "C2", "C3", "CD", "CS"};
// Position in PC for items 6 to 16, parallel to the labels above. The zero stands for ISOFT, which
// is held outside PC.
const int kItemIndex[] = {4, 3, 11, 17, 18, 0, 13, 14, 15, 5, 10};

CString unit_name(int type) {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[type].name : CString();
}
}  // namespace

CString ZKTARNOMaterial::item_label(int item) const {
  if (item >= 1 && item <= 5) return elastic::item_label(item);
  return item >= 6 && item <= 16 ? CString(kItemLabels[item - 6]) : CString("Unknown");
}

int ZKTARNOMaterial::item_type(int item) const {
  if (item >= 1 && item <= 5) return elastic::item_type(item);
  if (item == 11) return 3;
  return item >= 6 && item <= 16 ? 5 : 0;
}

CString ZKTARNOMaterial::item_units(int item) const {
  if (item >= 1 && item <= 5) return elastic::item_units(item);
  switch (item) {
    case 6:
    case 7: return unit_name(ZK_UNITS_STRESS);
    case 8: return unit_name(ZK_UNITS_FORCE) + "/" + unit_name(ZK_UNITS_LENGTH);
    case 9: return unit_name(ZK_UNITS_LENGTH);
    default: return item >= 10 && item <= 16 ? CString("None") : CString("Unknown");
  }
}

void* ZKTARNOMaterial::item_ptr(int item) const {
  if (item >= 1 && item <= 5) return elastic::item_ptr(item);
  // Taken before the table lookup, whose zero for this item is not a valid PC position.
  if (item == 11) return const_cast<int32_t*>(&ISOFT);
  if (item < 6 || item > 16) return nullptr;
  // Points into this material's own vector, so the pointer lasts no longer than the material or
  // the current storage of PC.
  return const_cast<double*>(&PC(kItemIndex[item - 6]));
}

ZKMaterState* ZKTARNOMaterial::create_state() const {
  auto* state = new (std::nothrow) ZKTARNOMaterialState;
  if (state == nullptr) throw_zk_m(ZKAllocExc, "ZKUtils_MFC", 401);
  // Gives the new state the same starting values as a later reset, so the two cannot drift apart.
  reset_state(*state);
  return state;
}

void ZKTARNOMaterial::reset_state(ZKMaterState& state) const {
  auto* concrete = dynamic_cast<ZKTARNOMaterialState*>(&state);
  if (concrete == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  concrete->sigma().zero();
  concrete->eps().zero();
  concrete->crack_record().zero();
  concrete->performance() = 0.0;
  ZKTarnoAttr& h = concrete->history();
  h.zero();
  // An uncracked point starts with the full elastic modulus in both directions. PC(1) must
  // therefore be up to date with E before states are created or reset.
  h(ZKTarnoAttr::Y1) = h(ZKTarnoAttr::Y2) = PC(1);
  h(ZKTarnoAttr::REDG) = 1.0;
}

// Strains and strength are negative in compression. With fc = -3e7 and e = 3e10 the elastic strain
// is -0.001: a given -0.002 is kept, -0.0005 is replaced by -0.001, and zero or a positive value
// gives -0.002. The result is thus never smaller in size than the elastic strain.
double ZKTARNOMaterial::peak_strain() const {
  const double fc = PC(3), e = PC(1), given = PC(18);
  if (given >= 0.0) return 2.0 * fc / e;
  if (given <= fc / e) return given;
  return fc / e;
}

// PC(15) acts as a fraction of the elastic modulus for softening types 1, 2 and 4; the other types
// get zero.
double ZKTARNOMaterial::residual_modulus() const {
  return ISOFT == 1 || ISOFT == 2 || ISOFT == 4 ? PC(15) * PC(1) : 0.0;
}

// Each result attribute once per model; the crack record's register indices are kept.
void ZKTARNOMaterial::register_output_data(const CString& suffix) const {
  elastic::register_output_data(suffix);
  ZKFEModel* model = FE_Model_Ptr.get();
  // Without a model there is no register, so the work ends with the base class.
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  // The id of the attribute `base` + suffix at `location`, made by `make` when missing.
  auto ensure = [&](const char* base, const char* location, auto make) {
    const CString name = CString(base) + suffix;
    int id = output.find_data_attr(name, location, -1, 0);
    // An attribute already registered under this name and location is reused, so further materials
    // with the same suffix share it.
    if (id >= 1) return id;
    id = -1;
    output.register_data(make(name), id, nullptr, nullptr, 1);
    return output.find_data_attr(name, location, -1, 0);
  };
  auto ip_item = [](int identification, int flag, int a, int b) {
    return [=](const CString& name) -> ZKDataAttr* {
      return new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(identification),
                                        static_cast<ZKDataAttr::PostProcessingFlag>(flag), a, b);
    };
  };
  const int history = ensure("TARNO_STATE_VARIABLES", "ELEMENT_IPS", ip_item(0, 2, 1, 1));
  const int performance = ensure("PERFORMANCE_INDEX", "ELEMENT_IPS", ip_item(0, 2, 1, 1));
  // The point's crack record turned into element axes, and its element average.
  crack_ip_register = ensure("CRACK_ATTRIBUTES", "ELEMENT_IPS", [](const CString& name) -> ZKDataAttr* {
    return new ZKData_ElemIntPoint_CRACK_ATTR(name, static_cast<ZKDataAttr::Identification>(3),
                                              static_cast<ZKDataAttr::PostProcessingFlag>(1), 0, 1);
  });
  crack_element_register = ensure("CRACK_ATTRIBUTES", "ELEMENTS", [&suffix](const CString&) -> ZKDataAttr* {
    return new ZKData_ELEMENT_CRACK_ATTR(suffix.IsEmpty() ? nullptr : suffix.GetString());
  });
  // The crack widths read the same record, at the points and smoothed to the nodes.
  const int width_ips =
      ensure("CRACK_WIDTH", "ELEMENT_IPS", [](const CString&) -> ZKDataAttr* { return new ZKData_ElemIntPoint_CRACK_COD; });
  const int width_nodes = ensure("CRACK_WIDTH", "ELEMENT_NODES",
                                 [](const CString&) -> ZKDataAttr* { return new ZKData_ElemNodes_CRACK_COD; });
  for (int k : {history, history + 1, performance, performance + 1, width_ips, width_nodes}) {
    // The entries right after the history and performance attributes are included, and those may
    // not exist. A failed lookup of -1 gives the pair -1 and 0, which this test skips as well.
    if (k < 1 || k > output.GetSize()) continue;
    if (ZKDataAttr* attribute = output.data_attr(k)) {
      attribute->iterator_fix_flag = 2;
      attribute->iterator_fix_mode = 2;
    }
  }
}
