// NODAL TEMPERATURE and NODAL HUMIDITY: a value per node, given node by node or, for the
// nodes of a named node list, as a linear function of their coordinates, plus the base
// value of the model. Both readers share one table layout and differ in three words.
#include "ZKFEModel/ZKNode.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr const char* ZK_NODAL_TEMPERATURE_KEYWORDS[] = {
    "VALUE",  "TEMPERATURE", "SETTING", "SETTINGS",  "BASE_TEMPERATURE",     "CONST",
    "COEFF_X", "COEFF_Y",    "COEFF_Z", "SELECTION", "GENERATE_TEMPERATURE", "NODE"};
constexpr const char* ZK_NODAL_HUMIDITY_KEYWORDS[] = {
    "VALUE",  "HUMIDITY", "SETTING", "SETTINGS",  "BASE_HUMIDITY",     "CONST",
    "COEFF_X", "COEFF_Y", "COEFF_Z", "SELECTION", "GENERATE_HUMIDITY", "NODE"};
enum { K_VALUE = 0, K_FIELD, K_SETTING, K_SETTINGS, K_BASE, K_CONST, K_CX, K_CY, K_CZ, K_SELECTION, K_GENERATE, K_NODE };

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

double read_real() {
  double v = 0.0;
  zkinp >> v;
  if (zkinp.fail()) syntax_error();
  return v;
}

// The entry of the node reference r, the array grown with zeros to reach it.
double& entry(AB_UM<double, double>& field, int r) {
  const int n = field.GetSize();
  if (r > n) {
    field.SetSize(r, -1);
    for (int i = n + 1; i <= r; ++i) field(i) = 0.0;
  }
  return field(r);
}

struct FieldWords {
  const char* const* keywords;
  const char* command;  // names the command in its errors
  const char* reading;  // the place of warning 722
};

void read_nodal_field(ZKStructures& model, AB_UM<double, double>& field, double& base, const FieldWords& words) {
  SId<int, int, ZKNode> node;
  double factor = 1.0, constant = 0.0, cx = 0.0, cy = 0.0, cz = 0.0;
  AB_UM<int, int>* list = nullptr;
  for (;;) {
    switch (zkinp.read_keyword(12, words.keywords)) {
      case K_NODE: {
        int id = 0;
        zkinp >> id;
        if (zkinp.fail()) syntax_error();
        if (id < 1) throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(id, 0));
        node.set_ref_id(id, -1);
        break;
      }
      case K_FIELD: {
        const double v = read_real();
        const int r = node;
        // A value needs the node it belongs to.
        if (r < 1) throw_zk_in(zkinp, ZKInpFExc, 506, (CString(words.command) + " before NODE").GetString());
        entry(field, r) = v;
        break;
      }
      case K_BASE: base = read_real(); break;
      case K_VALUE: {
        double v = 0.0;
        zkinp >> v;
        if (zkinp.fail())
          zkinp.clear();
        else
          factor = v;
        break;
      }
      case K_CONST: constant = read_real(); break;
      case K_CX: cx = read_real(); break;
      case K_CY: cy = read_real(); break;
      case K_CZ: cz = read_real(); break;
      case K_SELECTION: {
        CString name;
        if (zkinp.read_quotation(name) < 0) syntax_error();
        list = zk_list_node::find_list(&model, name);
        if (list == nullptr) syntax_error();
        break;
      }
      case K_GENERATE: {
        if (list == nullptr) throw_zk_in(zkinp, ZKInpFExc, 511);
        for (int i = 1; i <= list->GetSize(); ++i) {
          const int user_id = (*list)(i);
          const int r = zk_list_node::node_of(&model, user_id);
          if (r < 1) {
            zk_issue_message("ZKFEModel", 722, "node_id", zkint_to_zkstring(user_id, 0), words.reading);
            continue;
          }
          entry(field, r) = zk_list_node::linear_value(&model, r, constant, cx, cy, cz) * factor;
        }
        break;
      }
      case K_SETTING:
      case K_SETTINGS: break;
      default: return;
    }
  }
}

}  // namespace

void ZKStructures::read_nodal_temperatures() {
  const FieldWords words{ZK_NODAL_TEMPERATURE_KEYWORDS, "TEMPERATURE", "reading temperature"};
  read_nodal_field(*this, nodal_temperatures, base_temperature, words);
}

void ZKStructures::read_nodal_humidities() {
  const FieldWords words{ZK_NODAL_HUMIDITY_KEYWORDS, "HUMIDITY", "reading humidity"};
  read_nodal_field(*this, nodal_humidities, base_humidity, words);
}
