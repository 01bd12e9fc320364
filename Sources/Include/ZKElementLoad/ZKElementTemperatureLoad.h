// Element temperature and humidity loads: a change of temperature (humidity) on the
// elements of a selection, uniform, at listed nodes, or imported from a binary history
// of nodal humidities and temperatures interpolated to the current step. The elements
// turn a temperature into a thermal strain alpha T on their normal strain components and
// record it per integration point in their copy of the load (stored negated).
//
//   LOAD TEMPERATURE|HUMIDITY <element-load keywords> [v] VALUE v REF_VALUE r
//        NODE_ID n NODE_VALUE v REF_NODE_VALUE r ...
//        IMPORT [GEOMETRY "file"] [RESULTS] "file" AUTOMATIC|MANUAL REFERENCE t TARGET t
//        TIME_UNITS "sec|day|min|hour|year" TIME_FNC_ID f
//
// History file: records of (float64 time, int32 n, n x (int32 node id, float64 humidity,
// float64 temperature)), increasing in time, ids increasing within a record.
#pragma once

#include <cstdint>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKLoad/ZKElementLoad.h"

class ZKFEModel;
class ZKNode;

inline constexpr const char* ZK_TEMPERATURE_LOAD_KEYWORDS[] = {
    "VALUE",  "NODE_VALUE", "REF_VALUE", "REF_NODE_VALUE", "NODE_ID",   "HISTORY", "IMPORT",     "TIME",
    "REFERENCE", "TARGET",  "GEOMETRY",  "RESULTS",        "AUTOMATIC", "MANUAL",  "TIME_UNITS", "TIME_FNC_ID"};
inline constexpr double ZK_HISTORY_TIME_NOT_GIVEN = -1e20;

// What the temperature and humidity loads share: the prescribed values and the history.
class ZKElementNodalFieldLoad : public ZKElementLoad {
 public:
  AO<SId<int, int, ZKNode>> node_ids;  // 1-based
  double value = 0.0;
  double ref_value = 0.0;
  AB_UM<double, double> node_values;      // one per node id
  AB_UM<double, double> ref_node_values;  // one per node id
  SId<int, int, ZKFunction> time_fnc_id;
  CString geometry_file;
  CString results_file;
  int32_t time_units = -1;  // index into ZKFEModel::TIME_UNITS; -1: the model's unit
  int32_t automatic = 0;

  ZKElementNodalFieldLoad() = default;
  ZKElementNodalFieldLoad(const ZKElementNodalFieldLoad& src);
  ZKElementNodalFieldLoad& operator=(const ZKElementNodalFieldLoad& src);

  // The ten fields after the element-load part.
  void serialize_fields(CArchive& ar, int schema);
  int read() override;
  void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) override;

  // this.value += x L.value; node value i += L's value of the same node times C[i].
  void add(const ZKElementNodalFieldLoad& other, double x, const AB_UM<double, double>* C);
  // Appends a node (internal reference r) with its value and reference value.
  void append_node(int r, double v, double ref);
  // Fills the node lists from the history file for the interval (R, T]; 0 when the file
  // holds no record. Times below 0 take the model's current step.
  int add_history_load(ZKFEModel* model, double target, double reference);
  // The fields of a part copy from src; node lists only with nodes != 0.
  void take_fields(const ZKElementNodalFieldLoad& src, int nodes);

 protected:
  // 1: the temperature of a history entry, 0: the humidity.
  virtual int history_value_index() const = 0;
  // The message of incompatible parameters (309 temperature, 314 humidity).
  virtual int incompatible_message() const = 0;
  [[noreturn]] void raise_incompatible(double reference, double target) const;
};

class ZKElementTemperatureLoad : public ZKElementNodalFieldLoad {
  ZK_DECLARE_OBJECT(ZKElementTemperatureLoad, ZKElementLoad)

 public:
  // Thermal strain by integration point, one entry per normal component, negated.
  AO_UM<AB_UM<double, double>, AB_UM<double, double>&> eps_T_ini;

  ZKElementTemperatureLoad() = default;
  ZKElementTemperatureLoad(const ZKElementTemperatureLoad& src);
  ~ZKElementTemperatureLoad() override = default;
  ZKElementTemperatureLoad& operator=(const ZKElementTemperatureLoad& src);

  void Serialize(CArchive& ar) override;

  static ZKElementTemperatureLoad* part_copy_constr(const ZKElementTemperatureLoad& src, int nodes);
  int add_temperature_history_load(ZKFEModel* model, double target, double reference) {
    return add_history_load(model, target, reference);
  }
  // x was added to the first n strain components at point ip of the element whose lists
  // these are; position: this load's place in the current list.
  void record_eps_T_ini(int ip, double x, int n, AOp_UM<Op_UM<ZKObject*>>& current,
                        AOp_UM<Op_UM<ZKObject*>>& total, int position);
  // value plus the shape values times the node values.
  double temperature_at(const RCV& h) const;

 protected:
  int history_value_index() const override { return 1; }
  int incompatible_message() const override { return 309; }
};

class ZKElementHumidityLoad : public ZKElementNodalFieldLoad {
  ZK_DECLARE_OBJECT(ZKElementHumidityLoad, ZKElementLoad)

 public:
  ZKElementHumidityLoad() = default;
  ZKElementHumidityLoad(const ZKElementHumidityLoad& src) = default;
  ~ZKElementHumidityLoad() override = default;
  ZKElementHumidityLoad& operator=(const ZKElementHumidityLoad& src);

  void Serialize(CArchive& ar) override;

  static ZKElementHumidityLoad* part_copy_constr(const ZKElementHumidityLoad& src, int nodes);
  int add_humidity_history_load(ZKFEModel* model, double target, double reference) {
    return add_history_load(model, target, reference);
  }

 protected:
  int history_value_index() const override { return 0; }
  int incompatible_message() const override { return 314; }
};
