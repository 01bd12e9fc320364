// The LINEAR 1D beam between its computations: the strain-displacement matrices and the
// weights of its section points, kept while the inputs they are formed from stay the
// same (they take the input geometry and the committed directors, which a LINEAR beam
// never turns), so that a computation does not form the Jacobians and displacement
// gradients of every point again.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <span>
#include <string_view>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKBeamLinearKeep.h"
#include "ZKBeamSectionCell.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"

namespace zk_beam_keep {

void Key::add(const RM& m) {
  add(m.rows());
  add(m.columns());
  if (m.rows() > 0 && m.columns() > 0)
    put(m.get_data(), sizeof(double) * static_cast<std::size_t>(m.rows()) * static_cast<std::size_t>(m.columns()));
}

void Record::Stiffness::take_K(const RM& k, SharedMatrices& shared) {
  const int r = k.rows();
  if (r != rows) accepted_forces.assign(static_cast<std::size_t>(r), 0.0);
  rows = r, columns = k.columns();
  matrix = shared.share(k);
}

void Record::Stiffness::give_K(RM& k) const {
  if (k.rows() != rows || k.columns() != columns) k.resize(rows, columns);
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  if (cells > 0) std::memcpy(k.get_data(), K(), cells * sizeof(double));
}

namespace {

std::size_t cells_of(const RM& m) {
  return m.rows() > 0 && m.columns() > 0 ? static_cast<std::size_t>(m.rows()) * static_cast<std::size_t>(m.columns())
                                         : 0;
}

uint64_t bytes_hash(const RM& m) {
  const std::size_t n = cells_of(m);
  const uint64_t values = std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(n > 0 ? m.get_data() : nullptr), n * sizeof(double)));
  return values ^ (static_cast<uint64_t>(static_cast<uint32_t>(m.rows())) << 32 | static_cast<uint32_t>(m.columns()));
}

bool same_bytes(const RM& a, const RM& b) {
  if (a.rows() != b.rows() || a.columns() != b.columns()) return false;
  const std::size_t n = cells_of(a);
  return n == 0 || std::memcmp(a.get_data(), b.get_data(), n * sizeof(double)) == 0;
}

}  // namespace

std::shared_ptr<const RM> SharedMatrices::share(const RM& m) {
  const uint64_t h = bytes_hash(m);
  std::lock_guard<std::mutex> hold(lock_);
  auto [from, to] = held_.equal_range(h);
  for (auto at = from; at != to; ++at)
    if (std::shared_ptr<const RM> held = at->second.lock(); held != nullptr && same_bytes(*held, m)) return held;
  auto made = std::make_shared<const RM>(m);
  held_.emplace(h, made);
  if (held_.size() >= sweep_at_) sweep();
  return made;
}

std::size_t SharedMatrices::held() {
  std::lock_guard<std::mutex> hold(lock_);
  sweep();
  return held_.size();
}

// Under the lock: the entries of matrices that no record holds any more go.
void SharedMatrices::sweep() {
  for (auto at = held_.begin(); at != held_.end();) at = at->second.expired() ? held_.erase(at) : std::next(at);
  sweep_at_ = std::max<std::size_t>(1024, 2 * held_.size());
}

namespace {

// A thread's records, found by their elements. The elements of a group lie side by side
// and the loop hands a thread runs of them, so that a slot by the element's place in
// memory puts the records of a run in neighbouring slots: one line read finds several.
class RecordTable {
 public:
  Record* find(const ZKElement* element) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = slot_of(element);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.element == element) return s.record;
      if (s.element == nullptr) return nullptr;
    }
  }
  void add(const ZKElement* element, std::shared_ptr<Record> record) {
    if (2 * (held_.size() + 1) > slots_.size()) grow();
    std::size_t i = slot_of(element);
    while (slots_[i].element != nullptr && slots_[i].element != element) i = (i + 1) & mask_;
    slots_[i] = {element, record.get()};
    held_.push_back(std::move(record));
  }
  void clear() {
    slots_.clear();
    held_.clear();
    mask_ = 0;
  }

 private:
  struct Slot {
    const ZKElement* element = nullptr;
    Record* record = nullptr;
  };
  std::size_t slot_of(const ZKElement* element) const {
    return (reinterpret_cast<std::uintptr_t>(element) / sizeof(ZKElement)) & mask_;
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, 2 * old.size()), Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& s : old)
      if (s.element != nullptr) {
        std::size_t i = slot_of(s.element);
        while (slots_[i].element != nullptr) i = (i + 1) & mask_;
        slots_[i] = s;
      }
  }
  std::vector<Slot> slots_;  // a power of two of them, at most half in use
  std::size_t mask_ = 0;
  std::vector<std::shared_ptr<Record>> held_;  // what keeps the records the slots name
};

// A thread's records of one store, as the store gave them, for the store's generation.
struct ThreadRecords {
  uint64_t store = 0;
  uint64_t generation = 0;
  uint64_t used = 0;
  RecordTable records;
};

// The few stores a thread computes with at a time (one per beam type of a model).
constexpr int kThreadStores = 8;

ThreadRecords* thread_stores() {
  thread_local ThreadRecords kept[kThreadStores];
  return kept;
}

ThreadRecords& thread_records(uint64_t store) {
  ThreadRecords* const kept = thread_stores();
  thread_local uint64_t uses = 0;
  ThreadRecords* oldest = &kept[0];
  for (ThreadRecords& k : std::span(kept, kThreadStores)) {
    if (k.store == store) {
      k.used = ++uses;
      return k;
    }
    if (k.used < oldest->used) oldest = &k;
  }
  oldest->store = store;
  oldest->records.clear();
  oldest->used = ++uses;
  return *oldest;
}

uint64_t fresh_serial() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

Store::Store() : serial_(fresh_serial()) {}

Record* Store::of(const ZKElement* element) {
  ThreadRecords& mine = thread_records(serial_);
  const uint64_t generation = generation_.load(std::memory_order_acquire);
  if (mine.generation != generation) {
    mine.records.clear();
    mine.generation = generation;
  }
  if (Record* found = mine.records.find(element)) return found;
  std::shared_ptr<Record> record;
  uint64_t now = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    record = in_map(element);
    now = generation_.load(std::memory_order_relaxed);
  }
  if (mine.generation != now) {
    mine.records.clear();
    mine.generation = now;
  }
  Record* const given = record.get();
  mine.records.add(element, std::move(record));
  return given;
}

const Record* Store::held(const ZKElement* element) const {
  const uint64_t generation = generation_.load(std::memory_order_acquire);
  for (const ThreadRecords& mine : std::span(thread_stores(), kThreadStores)) {
    if (mine.store != serial_) continue;
    if (mine.generation != generation) return nullptr;
    return mine.records.find(element);
  }
  return nullptr;
}

std::shared_ptr<Record> Store::in_map(const ZKElement* element) {
  auto found = records_.find(element);
  if (found != records_.end()) return found->second;
  if (records_.size() >= kMost) {
    records_.clear();
    generation_.fetch_add(1, std::memory_order_release);
  }
  // Allocated apart from its count: the threads' lists keep the counts of records let go.
  std::shared_ptr<Record> record(new Record);
  records_.emplace(element, record);
  return record;
}

void Store::clear() {
  std::lock_guard<std::mutex> hold(lock_);
  records_.clear();
  generation_.fetch_add(1, std::memory_order_release);
}

}  // namespace zk_beam_keep

void ZKBeamNL_1D::points_key_start(const ZKBeam1DGeometry& g, const RM& X, const RM& Vt, const RM& Vs,
                                   const RCV& a, const RCV& b, zk_beam_keep::Key& key) const {
  key.add(nodes_n);
  key.add(element_dofs);
  key.add(g.ips_in_r);
  key.add(X);
  key.add(Vt);
  key.add(Vs);
  key.add(a);
  key.add(b);
}

bool ZKBeamNL_1D::keeps_points_of(const ZKElement* element) const { return !kept->of(element)->key.empty(); }

void ZKBeamNL_1D::points_key(ZKElement* element, ZKBeam1DGeometry& g, int group_material, const RM& X,
                             const RM& Vt, const RM& Vs, const RCV& a, const RCV& b, RCV& h, RM& dhdr,
                             zk_beam_keep::Key& key) {
  points_key_start(g, X, Vt, Vs, a, b, key);
  double r_k[7], w_k[7];
  gauss_rule(g.ips_in_r, r_k, w_k);
  int ip = 0;
  // The cells of the first station serve the others, as in the computation itself.
  ZKBeamSectionCells cells;
  // A cell is the same point at every station (only bars are rescaled there): the later
  // stations add the first one's cell values again, in the same order.
  struct CellValues {
    int is_void;
    double s, t, weight;
  };
  CellValues first[ZKBeamSectionCells::kMost];
  const int cell_count = g.solid_widths.GetSize() * g.solid_heights.GetSize();
  const bool repeat_cells = cell_count <= ZKBeamSectionCells::kMost;
  for (int k = 1; k <= g.ips_in_r; ++k) {
    shape_values(nodes_n, r_k[k], h, dhdr);
    int cursor = 0;
    if (k > 1 && repeat_cells) {
      for (int j = 0; j < cell_count; ++j) {
        const CellValues& c = first[j];
        key.add(c.is_void);
        if (c.is_void) continue;
        key.add(c.s);
        key.add(c.t);
        key.add(c.weight);
      }
      cursor = cell_count;
      ip += cell_count;
    }
    ZKBeamNL_1DSectionPoint p;
    while (next_section_point(g, group_material, cursor, ip, &h, &X, p, &cells) != 0) {
      const bool cell = p.bar == 0 && cursor <= cell_count;
      key.add(p.is_void);
      if (k == 1 && repeat_cells && cell) first[cursor - 1] = {p.is_void, p.s, p.t, p.weight};
      if (p.is_void) continue;
      double weight = p.weight;
      if (p.bar > 0) weight *= g.reduction_factor(p.bar, element, &h);
      key.add(p.s);
      key.add(p.t);
      key.add(weight);
    }
  }
}
