// ZKOnDemand<A>: an array member that most objects leave empty, held behind one pointer
// and made on the first access that may change it. An element of a generated mesh has no
// loads, local dofs, named data or material per point: the members cost a pointer each
// instead of a whole array. Reading an absent array reads a shared empty one; an array
// emptied again keeps its storage until the object is copied or cleared.
#pragma once

#include <memory>
#include <utility>

#include "ClassLib/ClassLib.h"

namespace zk_on_demand_detail {
// The held kind of an array of owning holders, for the helpers that name it.
template <class A, class = void>
struct held_kind {};
template <class A>
struct held_kind<A, std::void_t<typename A::object_type>> {
  typedef typename A::object_type object_type;
};
}  // namespace zk_on_demand_detail

template <class A>
class ZKOnDemand : public zk_on_demand_detail::held_kind<A> {
 public:
  ZKOnDemand() = default;
  ZKOnDemand(const ZKOnDemand& src) {
    if (src.holds_items()) part_ = std::make_unique<A>(*src.part_);
  }
  ZKOnDemand(ZKOnDemand&&) noexcept = default;
  ~ZKOnDemand() = default;
  ZKOnDemand& operator=(const ZKOnDemand& src) {
    if (&src == this) return *this;
    if (src.holds_items()) {
      if (part_ != nullptr) *part_ = *src.part_;
      else part_ = std::make_unique<A>(*src.part_);
    } else {
      part_.reset();
    }
    return *this;
  }
  ZKOnDemand& operator=(ZKOnDemand&&) noexcept = default;
  ZKOnDemand& operator=(const A& src) {
    get() = src;
    return *this;
  }

  // ---- the array itself ----
  A& get() {
    if (part_ == nullptr) part_ = std::make_unique<A>();
    return *part_;
  }
  const A& get() const { return part_ != nullptr ? *part_ : *empty(); }
  operator A&() { return get(); }
  operator const A&() const { return get(); }
  A* operator->() { return &get(); }
  const A* operator->() const { return &get(); }
  bool holds_items() const { return part_ != nullptr && part_->GetSize() > 0; }
  bool made() const { return part_ != nullptr; }

  // ---- the calls the owners make, without making an absent array ----
  int GetSize() const { return part_ != nullptr ? part_->GetSize() : 0; }
  int size() const { return GetSize(); }
  void RemoveAll() {
    if (part_ != nullptr) part_->RemoveAll();
  }
  void release() { part_.reset(); }
  // A size of 0 leaves an absent array absent.
  template <class... Rest>
  void SetSize(int n, Rest&&... rest) {
    if (n == 0 && part_ == nullptr) return;
    get().SetSize(n, std::forward<Rest>(rest)...);
  }
  template <class... Rest>
  void SetSizeAndZero(int n, Rest&&... rest) {
    if (n == 0 && part_ == nullptr) return;
    get().SetSizeAndZero(n, std::forward<Rest>(rest)...);
  }
  template <class... Args>
  decltype(auto) Add(Args&&... args) {
    return get().Add(std::forward<Args>(args)...);
  }
  decltype(auto) GetAtAdd() { return get().GetAtAdd(); }
  template <class... Args>
  decltype(auto) GetAtGrowF(Args&&... args) {
    return get().GetAtGrowF(std::forward<Args>(args)...);
  }
  template <class... Args>
  decltype(auto) GetAtF(Args&&... args) {
    return get().GetAtF(std::forward<Args>(args)...);
  }
  template <class... Args>
  decltype(auto) GetAtF(Args&&... args) const {
    return get().GetAtF(std::forward<Args>(args)...);
  }
  template <class... Args>
  decltype(auto) FindNoteF(Args&&... args) const {
    return get().FindNoteF(std::forward<Args>(args)...);
  }
  template <class... Args>
  decltype(auto) FindClassF(Args&&... args) const {
    return get().FindClassF(std::forward<Args>(args)...);
  }
  decltype(auto) GetData() { return get().GetData(); }
  decltype(auto) GetData() const { return get().GetData(); }
  decltype(auto) operator()(int i) { return get()(i); }
  decltype(auto) operator()(int i) const { return get()(i); }

  // The array's image; an absent one is written as an empty array of its class, and an
  // array read empty is dropped again.
  void Serialize(CArchive& ar) {
    if (part_ == nullptr && ar.IsStoring()) {
      A none;
      none.Serialize(ar);
      return;
    }
    get().Serialize(ar);
    if (ar.IsLoading() && part_->GetSize() == 0) part_.reset();
  }

 private:
  static const A* empty() {
    static const A none;
    return &none;
  }
  std::unique_ptr<A> part_;
};
