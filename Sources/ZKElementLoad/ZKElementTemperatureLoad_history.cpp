// The history import of the temperature and humidity loads: the records of the binary
// history file around the interval (R, T] are read in one forward pass into four slots,
// their node sets unified, and the values at R and T interpolated node by node.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/utility.h"

namespace {

constexpr double kTiny = 2.2250738585072014e-303;

struct Record {
  double time = 0.0;
  std::map<int, double> values;  // by node id, ascending
};
typedef std::shared_ptr<Record> Slot;

// Reads the next record; false at the end of the file. A record cut short or holding a
// value that is no number is an error naming the file and the record.
bool read_record(std::ifstream& in, const CString& file, int number, int which, double scale, Record& out) {
  double t = 0.0;
  in.read(reinterpret_cast<char*>(&t), 8);
  if (in.gcount() == 0 && in.eof()) return false;
  auto damaged = [&]() {
    throw_zk(ZKException, 303,
             (CString("complete history record ") + zkint_to_zkstring(number, 0) + " in " + file).GetString());
  };
  if (in.gcount() != 8 || !std::isfinite(t)) damaged();
  int32_t n = 0;
  in.read(reinterpret_cast<char*>(&n), 4);
  if (in.gcount() != 4 || n < 0) damaged();
  out.time = t * scale;
  out.values.clear();
  for (int32_t i = 0; i < n; ++i) {
    int32_t id = 0;
    double v[2] = {0.0, 0.0};
    in.read(reinterpret_cast<char*>(&id), 4);
    if (in.gcount() != 4) damaged();
    in.read(reinterpret_cast<char*>(v), 16);
    if (in.gcount() != 16 || !std::isfinite(v[0]) || !std::isfinite(v[1])) damaged();
    out.values[id] = v[which];
  }
  return true;
}

bool same_time(double a, double b) { return is_equal(a, b, 1e-5, 1e-5); }

double mean(const Record& r) {
  if (r.values.empty()) return 0.0;  // no entry: nothing to average
  double s = 0.0;
  for (const auto& e : r.values) s += e.second;
  return s / static_cast<double>(r.values.size());
}

double interpolate(const Record& a, const Record& b, int id, double t) {
  const double va = a.values.at(id), vb = b.values.at(id);
  if (!(t > a.time)) return va;
  if (!(t < b.time)) return vb;
  if (std::fabs(b.time - a.time) > 1e-10) return va + (vb - va) * (t - a.time) / (b.time - a.time);
  return 0.5 * (va + vb);
}

}  // namespace

int ZKElementNodalFieldLoad::add_history_load(ZKFEModel* model, double T, double R) {
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  if (automatic != 0 && std::fabs(value) > kTiny) raise_incompatible(R, T);
  if (T < 0.0) T = automatic != 0 ? model->current_time : model->current_time + model->time_increment;
  if (R < 0.0) R = T - model->time_increment;
  const int f = time_fnc_id;
  if (f >= 1 && f <= model->functions.GetSize() && static_cast<ZKFunction*>(model->functions(f)) != nullptr) {
    const ZKFunction& g = *static_cast<ZKFunction*>(model->functions(f));
    T = g(T);
    R = g(R);
  }
  // Weights of the imported points at every node of this model, by internal number.
  std::vector<std::vector<std::pair<int, double>>> coeffs;
  if (!geometry_file.IsEmpty()) {
    auto* structures = dynamic_cast<ZKStructures*>(model);
    if (structures == nullptr) throw_zk(ZKException, 303, "structural model");
    structures->calculate_imported_geometry_coeffs(geometry_file, coeffs);
  }
  get_full_path(results_file, model->work_directory, model->current_step_id);
  std::ifstream in(results_file.GetString(), std::ios::binary);
  if (!in) throw_zk(ZKFEModelExc, 341, results_file.GetString());

  const int model_unit = model->units[ZK_UNITS_TIME].id;
  double scale = 1.0;
  if (time_units >= 0 && time_units < ZKFEModel::NUM_TIME_UNITS && time_units != model_unit && model_unit >= 0 &&
      model_unit < ZKFEModel::NUM_TIME_UNITS)
    scale = ZKFEModel::TIME_UNITS_FACTOR[model_unit] / ZKFEModel::TIME_UNITS_FACTOR[time_units];

  const int which = history_value_index();
  Slot A[4];
  auto put = [](Slot& s, const Record& r) {
    if (s)
      *s = r;
    else
      s = std::make_shared<Record>(r);
  };
  int read = 0;
  Record r;
  while (read_record(in, results_file, read + 1, which, scale, r)) {
    ++read;
    const double t = r.time;
    if (t < R || same_time(t, R)) {
      put(A[0], r);
      if (same_time(t, R)) A[1] = A[0];
    } else if (!A[1]) {
      A[1] = std::make_shared<Record>(r);
      if (!A[0]) A[0] = A[1];
      if (same_time(t, T)) A[2] = A[3] = A[1];
    } else if (t > T && !same_time(t, T)) {
      if (A[3]) break;
      A[3] = std::make_shared<Record>(r);
      if (!A[2]) A[2] = A[1]->time <= T ? A[1] : A[0];
    } else {
      put(A[2], r);
      if (same_time(t, T)) A[3] = A[2];
    }
  }
  in.close();
  if (automatic != 0) {
    value = 0.0;
    node_ids.SetSize(0, -1);
    node_values.SetSize(0, -1);
    ref_node_values.SetSize(0, -1);
  }
  if (read == 0) return 0;
  if (!A[1]) {
    A[1] = A[2] = A[3] = A[0];
  } else if (!A[2]) {
    A[2] = A[0];
    A[3] = A[1];
  } else if (!A[3]) {
    A[3] = A[2];
  }
  for (const Slot& s : A)
    if (!s) throw_zk(ZKException, 303, "data_ptrs[id]");

  // One id set for all: the missing entries take their record's mean.
  const double m0 = mean(*A[0]);
  for (int k = 1; k <= 3; ++k)
    for (const auto& e : A[k]->values)
      if (A[0]->values.count(e.first) == 0) A[0]->values[e.first] = m0;
  for (int k = 1; k <= 3; ++k) {
    Record& rec = *A[k];
    const double m = mean(rec);
    for (const auto& e : A[0]->values)
      if (rec.values.count(e.first) == 0) rec.values[e.first] = m;
  }

  std::map<int, std::pair<double, double>> at;  // id -> (T_R, T_T)
  for (const auto& e : A[0]->values)
    at[e.first] = {interpolate(*A[0], *A[1], e.first, R), interpolate(*A[2], *A[3], e.first, T)};

  if (geometry_file.IsEmpty()) {
    for (const auto& e : at) {
      const int node = model->nodes_smart_ids_map.get_id(e.first, -1, 1);
      if (node < 1 || node > model->nodes.GetSize()) continue;  // not a node of the model
      append_node(node, e.second.second - e.second.first, e.second.first);
    }
  } else {
    for (int u = 1; u <= static_cast<int>(coeffs.size()); ++u) {
      double v = 0.0, ref = 0.0;
      for (const auto& pair : coeffs[u - 1]) {
        const auto found = at.find(pair.first);
        if (found == at.end()) continue;  // a point no record holds adds nothing
        v += pair.second * (found->second.second - found->second.first);
        ref += pair.second * found->second.first;
      }
      append_node(u, v, ref);
    }
  }
  return 1;
}
