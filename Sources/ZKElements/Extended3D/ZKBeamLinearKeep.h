// What a geometrically linear beam keeps between its computations: the strain-
// displacement matrix and the integration weight of every section point, which depend on
// the input geometry only (coordinates, committed directors, section sizes and points).
// The matrices are held once for all the beams that formed the same bytes.
// The point's local triad is not kept: it is formed from the current directors, which
// turn with the nodes' rotations in every computation, so the stiffness and the forces
// are worked out afresh from the kept matrices. The inputs are held as their bytes and
// compared in full at every call that forms anything, so that any change forms the
// matrices afresh; a step's later trials answered by the kept stiffness compare them
// once in the step (a step's iterations read no input).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ZKRealMatrix/ZKRealMatrix.h"

class ZKElement;

namespace zk_beam_keep {

// The bytes of the inputs of an element's point matrices, in the order they were added.
// A key started against a kept one only checks the bytes added against it.
class Key {
 public:
  // Starts the key afresh, or (compare given) as a check of the kept key.
  void start(const Key* compare = nullptr) {
    bytes_.clear();
    kept_ = compare;
    at_ = 0;
    same_ = true;
  }
  void add(double v) { put(&v, sizeof v); }
  void add(int v) { put(&v, sizeof v); }
  // Its size, then every entry, column by column.
  void add(const RM& m);
  // Whether the key checks a kept one, and all bytes added so far were its.
  bool checking() const { return kept_ != nullptr; }
  bool so_far() const { return kept_ != nullptr && same_; }
  // After a check: whether the bytes added were those of the kept key, all of them.
  bool same() const { return kept_ != nullptr && same_ && at_ == kept_->bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  void assign(const Key& other) { bytes_ = other.bytes_; }

 private:
  void put(const void* p, std::size_t n) {
    if (kept_ == nullptr) {
      const unsigned char* c = static_cast<const unsigned char*>(p);
      bytes_.insert(bytes_.end(), c, c + n);
      return;
    }
    if (same_ && (at_ + n > kept_->bytes_.size() || std::memcmp(kept_->bytes_.data() + at_, p, n) != 0)) same_ = false;
    at_ += n;
  }
  std::vector<unsigned char> bytes_;
  const Key* kept_ = nullptr;
  std::size_t at_ = 0;
  bool same_ = true;
};

// Matrices held once for all records of a store that formed the same bytes: the beams of
// a frame repeat a few lengths, sections and directions, so that their point matrices
// and stiffnesses, read at every pass, take a few hundred kilobytes instead of the many
// megabytes that would leave the caches at every pass. Only bit-equal matrices are
// shared: each record reads what it would hold itself. A matrix lives while a record
// holds it.
class SharedMatrices {
 public:
  // The held matrix of m's size and bytes, made from m when none is held.
  std::shared_ptr<const RM> share(const RM& m);
  // How many matrices are held.
  std::size_t held();

 private:
  void sweep();
  std::mutex lock_;
  std::unordered_multimap<uint64_t, std::weak_ptr<const RM>> held_;
  std::size_t sweep_at_ = 1024;  // the entries past which the let-go ones are swept out
};

// A few values in place, more on the heap: a beam's forces and displacement numbers (at
// most eighteen) lie in its record, read with it at every pass instead of apart.
template <class T, std::size_t N>
class FewValues {
 public:
  std::size_t size() const { return size_; }
  T* data() { return size_ <= N ? in_place_ : more_.data(); }
  const T* data() const { return size_ <= N ? in_place_ : more_.data(); }
  // Values kept as far as both sizes hold them, new ones value-initialised.
  void resize(std::size_t n) {
    if (n > N) {
      if (size_ <= N) more_.assign(in_place_, in_place_ + size_);
      more_.resize(n);
    } else if (size_ > N) {
      std::copy(more_.begin(), more_.begin() + static_cast<std::ptrdiff_t>(n), in_place_);
      more_.clear();
    }
    for (std::size_t i = size_; i < n && n <= N; ++i) in_place_[i] = T{};
    size_ = n;
  }
  void assign(std::size_t n, T value) {
    resize(n);
    std::fill(data(), data() + n, value);
  }

 private:
  T in_place_[N] = {};
  std::vector<T> more_;
  std::size_t size_ = 0;
};

// One element's kept point matrices, by integration point (1-based, slot 0 unused).
// The stiffness comes first: the step's trials that it answers read its values (the
// accepted forces and displacement numbers among them) and the shared matrix, and
// nothing else of the record.
struct Record {
  // The element stiffness of a beam whose points all take one linear elastic material,
  // formed from the inputs of key at a computation since the last commit: the step's
  // later forces are then those of that computation and K times the change of u.
  struct Stiffness {
    bool kept = false;
    // F - K u of that computation: what the forces are at u = 0 along K.
    bool accepted_kept = false;
    int group_material = 0;      // the group's material id
    // The points' material and its parameters when K was formed; each thread may compute
    // with its own copy of the material, so that it is told by these, not by its address.
    int material_id = 0;
    // The step in which the inputs were last found to be those of key (none: -1).
    int checked_step = -1;
    double E = 0.0, nu = 0.0;
    double volume = 0.0;
    const void* state = nullptr;  // the element state they were found from
    uint64_t changes = 0;         // the count of state changes then
    // K was formed at zero displacements: the points' triad is then the one of the inputs.
    bool at_rest = false;
    int rows = 0, columns = 0;    // of K
    FewValues<double, 18> accepted_forces;  // one per row of K
    std::shared_ptr<const RM> matrix;     // K
    // The global numbers the element's displacements are read at (0: a zero), and the
    // element loop's kept numbers they were found under (0: none found).
    FewValues<int, 18> gather;
    uint64_t gathered_under = 0;
    // Those numbers while the loop's kept numbers named numbers (0: none) stand, else null.
    const int* gathered(uint64_t numbers) const {
      return numbers != 0 && gathered_under == numbers ? gather.data() : nullptr;
    }

    double* accepted() { return accepted_forces.data(); }
    const double* accepted() const { return accepted_forces.data(); }
    // K column by column.
    const double* K() const { return matrix != nullptr ? matrix->get_data() : nullptr; }
    // K from a matrix, as the store's shared one of its bytes; the accepted forces of
    // another size are left as zeros.
    void take_K(const RM& k, SharedMatrices& shared);
    // K into a matrix, sized to it.
    void give_K(RM& k) const;
  } stiffness;
  Key key;                  // the inputs they were formed from; empty: nothing kept
  std::vector<std::shared_ptr<const RM>> B;  // 6 x m strain-displacement matrix of each point
  std::vector<double> weight;  // det J times the Gauss and section weights
  // det J of each point (infinite where none was formed) and the least of them, which the
  // model's size tolerance is checked against: it may change while the inputs stay.
  std::vector<double> det;
  double least_det = 0.0;
  void forget() {
    key.start();
    stiffness.kept = false;
    stiffness.accepted_kept = false;
    stiffness.checked_step = -1;
  }
};

// The records of one element type, one per element it computed. Each element is
// computed by one thread at a time, so only finding a record needs care. Records of
// elements that went (a model read again, a snapshot put back) are not told apart from
// live ones: past kMost records all are let go, which costs the live ones one forming.
// Every thread keeps the records it was given, sharing them with the store, and finds
// them again without the lock: the element loop hands the elements to the threads in a
// different order at every pass, so only the first ask of an element on a thread takes
// the lock. A thread lets its records of a store go when it finds the store let its
// records go, at its next ask.
class Store {
 public:
  static constexpr std::size_t kMost = 16384;
  Store();
  // The element's record; the calling thread holds it until its next ask of this store
  // or of more than a few others.
  Record* of(const ZKElement* element);
  // The record the calling thread was given for the element and may still use, or null:
  // nothing is made or let go.
  const Record* held(const ZKElement* element) const;
  void clear();
  SharedMatrices& shared() { return shared_; }

 private:
  std::shared_ptr<Record> in_map(const ZKElement* element);
  const uint64_t serial_;  // names the store in the threads' caches; never given twice
  // Counts the times the map let its records go; changed under the lock only.
  std::atomic<uint64_t> generation_{0};
  std::mutex lock_;
  std::unordered_map<const ZKElement*, std::shared_ptr<Record>> records_;
  SharedMatrices shared_;
};

}  // namespace zk_beam_keep
