// FPS: the integration-point state of a fracture-plastic material. One flat elastic
// state ("STRESS", "STRAIN") that holds the own items of a fracture state FRS_ and then
// those of a plastic state GPS_ side by side, without their performance indices, and one
// "PERFORMANCE_INDEX" of its own as the last item. The four transfers copy a part
// state's own items into their range and back, so the part models run on them.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV2/ZKGenPlasticHV2State.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"

namespace zk_fp_detail {

// The thread's scratch objects of the fracture-plastic materials, one per type: the
// instances over different part states never meet each other's objects.
class ScratchSet : public ZKObject {
 public:
  template <class T, class... A>
  T& get(A&&... args) {
    std::unique_ptr<Base>& slot = objects[std::type_index(typeid(T))];
    if (!slot) {
      try {
        slot = std::make_unique<Held<T>>(std::forward<A>(args)...);
      } catch (const std::bad_alloc&) {
        throw zk_make_exception<ZKAllocExc>(__LINE__, "Sources/Include/ZKUtils/ZKTLSGlobalObjectPtr", __TIMESTAMP__,
                                            "ZKUtils_MFC", 401);
      }
    }
    return static_cast<Held<T>*>(slot.get())->value;
  }

 private:
  struct Base {
    virtual ~Base() = default;
  };
  template <class T>
  struct Held : Base {
    template <class... A>
    explicit Held(A&&... args) : value(std::forward<A>(args)...) {}
    T value;
  };
  std::unordered_map<std::type_index, std::unique_ptr<Base>> objects;
};

inline constexpr int kScratchSlot = 56;

// The object of type T of the thread that thread selects (0 or less: the caller),
// made from args on first use.
template <class T, class... A>
T& scratch(int thread, A&&... args) {
  return zk_basic_scratch<ScratchSet>(kScratchSlot, thread > 0 ? thread : 0).get<T>(std::forward<A>(args)...);
}

bool is_performance_index(const ZKObject* item);
// The target takes the source's value (in place when both are of one class, else as a
// copy) and its label.
void copy_item(Op_UM<ZKObject*>& to, const Op_UM<ZKObject*>& from);
// The first own item of a part state: the one after "STRESS" and "STRAIN".
inline int first_own_item_pos(const ZKElastState<Sig3D, EEps3D>& part) { return part.strain_index + 1; }

// Pairs the part state's own items, its performance index passed over, with the
// positions from start on; into_state chooses the direction.
void transfer(ZKMaterState& state, int start, ZKElastState<Sig3D, EEps3D>& part, bool into_state);

// A stored position must name an item of the loaded state.
void check_position(int position, int count);
// Gives the first item in [from, to] labelled "DIRECTION_STATUS..." the label
// "CRACKING_STATUS" (archives of schemas 1 and 2).
void rename_direction_status(ZKMaterState& state, int from, int to);
// Inserts the prototype's own items that the plastic range lacks (schema 1 archives);
// the number inserted.
int insert_missing_plastic_items(ZKMaterState& state, int start, ZKElastState<Sig3D, EEps3D>& prototype);

}  // namespace zk_fp_detail

template <int n, int m, class Sig, class Eps, class SEps0, class SEps1, class FRS_, class GPS_>
class FPS : public ZKElastState<Sig3D, EEps3D> {
 public:
  typedef ZKElastState<Sig3D, EEps3D> base_state;
  typedef FRS_ fract_state_type;
  typedef GPS_ plast_state_type;

 private:
  ZK_DECLARE_TEMPLATE_OBJECT(FPS, base_state)

 public:
  // The version-2 plastic state gained "FC_REDUCTION"; loading upgrades older archives.
  static constexpr bool upgrades = std::is_base_of_v<GPS2_3D_Base, GPS_>;

  int32_t fract_data_start = 0;
  int32_t plast_data_start = 0;
  int32_t performance_index_pos = 0;

  explicit FPS(int tag = -1) : base_state(0, tag) {
    FRS_& F = zk_fp_detail::scratch<Prototype<FRS_>>(tag).state;
    GPS_& P = zk_fp_detail::scratch<Prototype<GPS_>>(tag).state;
    const int c = items.GetSize();
    const int nF = F.items.GetSize(), aF = zk_fp_detail::first_own_item_pos(F);
    const int nP = P.items.GetSize(), aP = zk_fp_detail::first_own_item_pos(P);
    fract_data_start = c + 1;
    plast_data_start = c + 1 + (nF - aF);
    grow(nF - aF + nP - aP);
    copy_fract_state_to_fps(*this, F);
    copy_plast_state_to_fps(*this, P);
    ZKPerformanceIndex* index = new (std::nothrow) ZKPerformanceIndex;
    if (index == nullptr)
      throw zk_make_exception<ZKAllocExc>(__LINE__, "ZKFractPlasticState_ComDef", __TIMESTAMP__, "ZKUtils_MFC", 401);
    performance_index_pos = add_state_data(index, "PERFORMANCE_INDEX");
  }
  FPS(const FPS& src) : base_state(src) { copy_positions(src); }
  ~FPS() override = default;

  using base_state::operator=;
  ZKMaterState& operator=(const ZKMaterState& src) override {
    if (const FPS* s = dynamic_cast<const FPS*>(&src)) return *this = *s;
    return base_state::operator=(src);
  }
  FPS& operator=(const FPS& src) {
    if (&src == this) return *this;
    base_state::operator=(src);
    copy_positions(src);
    return *this;
  }

  void Serialize(CArchive& ar) override {
    base_state::Serialize(ar);
    if (ar.IsStoring()) {
      ar << fract_data_start << plast_data_start << performance_index_pos;
      return;
    }
    ar >> fract_data_start >> plast_data_start >> performance_index_pos;
    const int count = items.GetSize();
    for (int p : {fract_data_start, plast_data_start, performance_index_pos}) zk_fp_detail::check_position(p, count);
    if constexpr (upgrades) {
      const int v = ZKObject::get_archive_version_id(GetRuntimeClass());
      if (v == 1) {
        GPS_& P = zk_fp_detail::scratch<Prototype<GPS_>>(0).state;
        P.fc_reduction() = 1.0;
        // The index moves back with the items inserted before it.
        performance_index_pos += zk_fp_detail::insert_missing_plastic_items(*this, plast_data_start, P);
      }
      if (v == 1 || v == 2) zk_fp_detail::rename_direction_status(*this, fract_data_start, plast_data_start);
    }
  }

  static void copy_fract_state_to_fps(FPS& to, FRS_& from) {
    zk_fp_detail::transfer(to, to.fract_data_start, from, true);
  }
  static void copy_plast_state_to_fps(FPS& to, GPS_& from) {
    zk_fp_detail::transfer(to, to.plast_data_start, from, true);
  }
  static void copy_fps_to_fract_state(FPS& from, FRS_& to) {
    zk_fp_detail::transfer(from, from.fract_data_start, to, false);
  }
  static void copy_fps_to_plast_state(FPS& from, GPS_& to) {
    zk_fp_detail::transfer(from, from.plast_data_start, to, false);
  }

  double& performance() { return static_cast<ZKPerformanceIndex*>(get_data(performance_index_pos))->value; }

 private:
  // The part state whose items a new state takes over, one per thread and type.
  template <class S>
  struct Prototype {
    S state;
  };

  void grow(int count) {
    for (int i = 0; i < count; ++i) add_state_data(nullptr, "");
  }
  void copy_positions(const FPS& src) {
    fract_data_start = src.fract_data_start;
    plast_data_start = src.plast_data_start;
    performance_index_pos = src.performance_index_pos;
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int n, int m, class Sig, class Eps, class SEps0, class SEps1, class FRS_,
                                        class GPS_>),
                             (FPS<n, m, Sig, Eps, SEps0, SEps1, FRS_, GPS_>), FPS, (ZKElastState<Sig3D, EEps3D>), 3,
                             "ZKFractPlasticState<INST_PARAMS_LIST_ZKFractPlasticState>::classFPS")
