// Small pieces the master-slave node supports and the embedded beams share: archive and
// input helpers, the check of a node list, the coordinate set of the records, dof bits
// and the statistics stream.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>

#include "ClassLib/CArchive.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKSupport/ZKSupport.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace zk_master_slave {

// One archived field, stored or loaded.
template <class T>
void io(CArchive& ar, T& value) {
  if (ar.IsStoring())
    ar << value;
  else
    ar >> value;
}

// 501 at the current input; source names the reader that raised it (this file without one).
[[noreturn]] inline void syntax_error(const char* source = nullptr) {
  if (source == nullptr) throw_zk_in(zkinp, ZKInpFExc, 501);
  throw zk_make_exception_in<ZKInpFExc>(zkinp, __LINE__, source, __TIMESTAMP__, ZKInpFExc::zk_module, 501);
}

// The next number of the input (501 when there is none).
template <class T>
T number(const char* source = nullptr) {
  T v{};
  if ((zkinp >> v).fail()) syntax_error(source);
  return v;
}

// The next quoted text of the input (501 when there is none).
inline void quoted(CString& text, const char* source = nullptr) {
  text.Empty();
  if (zkinp.read_quotation(text) < 0) syntax_error(source);
}

// A model error of the check that source names (this file without one).
template <class... A>
[[noreturn]] void check_error(const char* source, int number, const A&... args) {
  if (source == nullptr) throw_zk(ZKFEModelExc, number, args...);
  throw zk_make_exception<ZKFEModelExc>(__LINE__, source, __TIMESTAMP__, ZKFEModelExc::zk_module, number, args...);
}

// A list's entries must lie within the model's node ids.
inline void check_list(ZKFEModel* model, const CString& name, const char* what, const CString& label,
                       const char* source = nullptr) {
  AB_UM<int, int>* list = zk_list_node::find_list(model, name);
  if (list == nullptr) check_error(source, 325, name, label);
  if (list->GetSize() == 0) return;
  int lo = (*list)(1), hi = lo;
  for (int i = 2; i <= list->GetSize(); ++i) lo = std::min(lo, (*list)(i)), hi = std::max(hi, (*list)(i));
  int first = 0, last = 0;
  for (int i = 1; i <= model->nodes.GetSize(); ++i) {
    const int id = model->nodes(i).node_id.get_ref_id();
    if (id <= 0) continue;
    if (first == 0 || id < first) first = id;
    if (id > last) last = id;
  }
  if (lo < first) check_error(source, 301, what, zkint_to_zkstring(lo, 0), label);
  if (hi > last) check_error(source, 301, what, zkint_to_zkstring(hi, 0), label);
}

inline AO<ZKNode>& coordinate_set(ZKFEModel* model, int flags) {
  const bool current = (flags & ZKSupport::USE_CURRENT_COORDS) != 0;
  return current || model->reference_nodes.GetSize() < model->nodes.GetSize() ? model->nodes : model->reference_nodes;
}

inline double coordinate(const AO<ZKNode>& set, int node, int axis) {
  const RCV& c = set(node).coords;
  return axis <= c.rows() ? c(axis) : 0.0;
}

inline uint32_t bit(int dof) { return 1u << (dof - 1); }

inline int highest_bit(uint32_t mask) {
  int d = 0;
  for (int j = 1; j <= 32; ++j)
    if ((mask & bit(j)) != 0u) d = j;
  return d;
}

inline int bit_count(uint32_t mask) {
  int n = 0;
  for (; mask != 0u; mask &= mask - 1) ++n;
  return n;
}

// The counters the statistics report names only when they are above zero, in its order:
// knn searches failed, masters not existing, masters tested for the indirect fix, tested
// elements, masters beyond the element size, elements with the slave, elements out of
// the box, elements tried earlier.
inline void write_optional_counts(std::ostream& out, const int (&counts)[8]) {
  static constexpr const char* kFormats[8] = {", knn searches failed: %i",
                                              ", non exist. master or same as slave id: %i",
                                              ", masters nodes tested for indirect fix: %i",
                                              ", tested elements: %i",
                                              ", failed masters out max. elem. size: %i",
                                              ", failed elements with slave id incidence: %i",
                                              ", failed elements out of box: %i",
                                              ", failed elements earlier: %i"};
  char line[96];
  for (int k = 0; k < 8; ++k)
    if (counts[k] > 0) {
      std::snprintf(line, sizeof line, kFormats[k], counts[k]);
      out << line;
    }
}

// The title of a statistics report: the kind ("Master to Slave", "Beam1D-Solid",
// "Shell2D-Solid") with the two lists and their sizes.
inline void write_statistics_title(std::ostream& out, const char* kind, const CString& slaves, int S,
                                   const CString& masters, int M) {
  char line[512];
  std::snprintf(line, sizeof line, "\n\n%s BC statistic: Slave list: %s, dim: %i, Master list: %s, dim: %i", kind,
                slaves.GetString(), S, masters.GetString(), M);
  out << line;
}

// The lines of a statistics report after its title, from the counters (indexed by the
// Counter enumeration of the support, whose names both kinds share): the slaves fixed
// directly and indirectly, failed and nonexistent, the masters tested (the kind's own line
// tested_line), the optional counts, and the largest element size sqrt(L) with the
// seconds since started.
template <class Counter, class Counters>
void write_statistics(std::ostream& out, const Counters& counters, int directly_fixed, int failed,
                      const char* tested_line, double L, std::chrono::steady_clock::time_point started) {
  auto count = [&](Counter c) { return static_cast<int>(counters[c]); };
  char line[256];
  std::snprintf(line, sizeof line,
                "\nslaves directly fixed: %i, indirectly fixed: %i, failed: %i, nonexistent or nonactive %i",
                directly_fixed, count(Counter::INDIRECTLY_FIXED), failed, count(Counter::SLAVES_NONEXISTENT));
  out << line;
  std::snprintf(line, sizeof line, tested_line, count(Counter::MASTERS_TESTED));
  out << line;
  const int optional[8] = {count(Counter::KNN_FAILED),      count(Counter::MASTERS_NOT_EXISTING),
                           count(Counter::MASTERS_FOR_INDIRECT), count(Counter::TESTED_ELEMENTS),
                           count(Counter::BEYOND_LIMIT),    count(Counter::ELEMENTS_WITH_SLAVE),
                           count(Counter::ELEMENTS_OUT_OF_BOX), count(Counter::ELEMENTS_EARLIER)};
  write_optional_counts(out, optional);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::snprintf(line, sizeof line, "\nmax. elem.size: %g, elapsed sec.: %g", std::sqrt(L), seconds);
  out << line;
}

inline std::ostream& statistics_stream() {
  return ZKZeltoStreams::use_out2 && ZKZeltoStreams::zkout2_ptr != nullptr ? *ZKZeltoStreams::zkout2_ptr
                                                                           : *ZKZeltoStreams::zkout_ptr();
}

}  // namespace zk_master_slave
