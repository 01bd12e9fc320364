// The fracture states over the one-dimensional, plane-stress and plane-strain stress types
// (n crack directions, m shear components, k = n + m stress components): the records of
// FRS in the same order, sized for the idealisation. The materials create only the 3D
// states; these exist so that archives and copies can hold them, each registered under
// the full type name "class FRS<...>" (FRS2<...> with "RATE_FACTORS").
#pragma once

#include <new>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankineState.h"

// Keeps the integration-point history of a cracked material in a reduced stress state as a list of
// data records and remembers where each record sits. The constructor appends the records one after
// the other and stores the position that each append returns. Copying and assignment take over the
// elastic part and the positions together, since a position means nothing without its list.
// Loading reads the positions back, tests them against the expected record types and sizes, and
// then passes the state to upgrade_loaded for older layouts. ZKFractRankineState2 adds one more
// record, appended and archived after the inherited part.
template <class Sig, class Eps, class SEps, int n, int m>
class ZKFractRankineState : public ZKElastState<Sig, Eps>, public ZKFractStatePositions {
 public:
  typedef ZKElastState<Sig, Eps> base_state;
  // Length of the moduli and strength vectors, with one entry per normal and per shear component:
  // plane stress has n = 2 and m = 1, hence k = 3.
  static constexpr int k = n + m;

 private:
  ZK_DECLARE_TEMPLATE_OBJECT(ZKFractRankineState, base_state)

 public:
  explicit ZKFractRankineState(int thread = 0) : base_state(0, thread) {
    // The fracture strain has to be appended first, because first_own_item_pos returns its
    // position as the start of the fracture records. A nothrow new yields null when memory runs
    // out, which append turns into the library's own exception.
    fracture_strain_pos = append(new (std::nothrow) SEps, "FRACTURE_STRAIN", 52);
    max_fract_strain_pos = append(new (std::nothrow) ZKMaxFractStrain(n), "MAXIMAL_FRACT_STRAIN", 62);
    transf_matrix_pos = append(new (std::nothrow) ZKTransfMatrix(n, n), "MATERIAL_TRANSFORMATION_MATRIX", 73);
    cracking_moduli_pos = append(new (std::nothrow) ZKCrackingModulus(k), "CRACKING_MODULI", 84);
    cracking_status_pos = append(new (std::nothrow) ZKFRDirInfo<n>, "CRACKING_STATUS", 93);
    tensile_strength_pos = append(new (std::nothrow) ZKTensileStrength(k), "TENSILE_STRENGTH", 103);
    crack_attr_pos = append(new (std::nothrow) ZKCrackAttr(n), "CRACK_ATTRIBUTES", 113);
    performance_index_pos = append(new (std::nothrow) ZKPerformanceIndex, "PERFORMANCE_INDEX", 123);
  }
  // The second base carries min_crack_strain along with the positions, so a copy made during a
  // step keeps the current bound.
  ZKFractRankineState(const ZKFractRankineState& src) : base_state(src), ZKFractStatePositions(src) {}
  ~ZKFractRankineState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override {
    // A source of the same instantiation is copied whole. A state of another type goes to the
    // elastic assignment, which does not know the positions, so they stay as they are.
    if (const auto* s = dynamic_cast<const ZKFractRankineState*>(&src)) return *this = *s;
    return base_state::operator=(src);
  }
  ZKFractRankineState& operator=(const ZKFractRankineState& src) {
    base_state::operator=(src);
    copy_positions(src);
    return *this;
  }
  virtual int first_own_item_pos() const { return fracture_strain_pos; }

  void Serialize(CArchive& ar) override {
    // The order is the archive format: the elastic part, then the positions. Swapping the two
    // calls would make existing archives unreadable.
    base_state::Serialize(ar);
    serialize_positions(ar, this->stress_index);
    if (ar.IsStoring()) return;
    // The check has to precede the upgrade, which goes to the strength and status records by these
    // very positions.
    check_loaded_positions();
    // The version is asked for this template's own class even when the object is a
    // ZKFractRankineState2, so the upgrade follows the layout of the part read here.
    upgrade_loaded(*this, ZKObject::get_archive_version_id(ZKFractRankineState::GetThisClass()),
                   tensile_strength_pos, cracking_status_pos, n, k);
  }

 protected:
  template <class T>
  T& record(int pos) {
    // An unchecked cast: call it only for a position that the constructor set or that holds has
    // accepted for the same T.
    return *static_cast<T*>(this->get_data(pos));
  }
  int append(ZKObject* record, const char* name, int line) {
    if (record == nullptr)
      throw zk_make_exception<ZKAllocExc>(line, "ZKFractRankineState_ComDef", __TIMESTAMP__, "ZKUtils_MFC", 401);
    return this->add_state_data(record, name);
  }
  template <class T>
  bool holds(int pos) {
    // Positions count from 1, so the initial 0 of an unset position is refused. The range tests
    // come first to keep get_data from being called with a bad position. Derived classes pass too:
    // a ZKTensileStrength counts as an RCVD.
    return pos >= 1 && pos <= this->get_num_data() && dynamic_cast<T*>(this->get_data(pos)) != nullptr;
  }
  // After loading: every position names a record of the class and size the state expects.
  void check_loaded_positions() {
    // The number of directions is part of the type ZKFRDirInfo<n>, so this cast tests the status
    // record's size as well. Vectors and the matrix pass as RCVD or RMD whatever their size, which
    // is compared further down.
    const bool sound = holds<EEps<n, m>>(fracture_strain_pos) && holds<RCVD>(max_fract_strain_pos) &&
                       holds<RMD>(transf_matrix_pos) && holds<RCVD>(cracking_moduli_pos) &&
                       holds<ZKFRDirInfo<n>>(cracking_status_pos) && holds<RCVD>(tensile_strength_pos) &&
                       holds<ZKCrackAttr>(crack_attr_pos) && holds<ZKPerformanceIndex>(performance_index_pos) &&
                       holds<Sig>(this->stress_index);
    if (!sound) throw_zk(ZKException, 303, "state item");
    const int strengths = record<RCVD>(tensile_strength_pos).rows();
    const RMD& M = record<RMD>(transf_matrix_pos);
    // Strengths may have k entries or, in older archives, n: 4 or 3 in plane strain. Without shear
    // components the two lengths coincide. The other vectors have one valid length.
    if (record<RCVD>(max_fract_strain_pos).rows() != n || M.rows() != n || M.columns() != n ||
        record<RCVD>(cracking_moduli_pos).rows() != k || (strengths != k && strengths != n))
      throw_zk(ZKException, 303, "state item");
  }

};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Sig, class Eps, class SEps, int n, int m>),
                             (ZKFractRankineState<Sig, Eps, SEps, n, m>), ZKFractRankineState,
                             (ZKElastState<Sig, Eps>), 4,
                             "ZKFractRankineState<INST_PARAMS_LIST_ZKFractRankineState>::classZKFractRankineState")

// With the strain-rate factor of each crack direction.
template <class Sig, class Eps, class SEps, int n, int m>
class ZKFractRankineState2 : public ZKFractRankineState<Sig, Eps, SEps, n, m> {
 public:
  typedef ZKFractRankineState<Sig, Eps, SEps, n, m> base_fracture;

 private:
  ZK_DECLARE_TEMPLATE_OBJECT(ZKFractRankineState2, base_fracture)

 public:
  int32_t rate_factors_pos = 0;

  explicit ZKFractRankineState2(int thread = 0) : base_fracture(thread) {
    // The base constructor has already appended its eight records, so this one lies behind them.
    rate_factors_pos = this->append(new (std::nothrow) ZKRateFactors(n), "RATE_FACTORS", 52);
  }
  ZKFractRankineState2(const ZKFractRankineState2& src) : base_fracture(src), rate_factors_pos(src.rate_factors_pos) {}
  ~ZKFractRankineState2() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override {
    // A plain ZKFractRankineState with the same parameters fails this cast; the base then copies
    // the common part and rate_factors_pos keeps its value.
    if (const auto* s = dynamic_cast<const ZKFractRankineState2*>(&src)) return *this = *s;
    return base_fracture::operator=(src);
  }
  ZKFractRankineState2& operator=(const ZKFractRankineState2& src) {
    base_fracture::operator=(src);
    rate_factors_pos = src.rate_factors_pos;
    return *this;
  }
  void Serialize(CArchive& ar) override {
    base_fracture::Serialize(ar);
    if (ar.IsStoring()) {
      ar << rate_factors_pos;
      return;
    }
    ar >> rate_factors_pos;
    // The inherited check does not cover this position, so it is tested here, with holds first
    // because record casts without a test. The word template is needed for the compiler to read
    // the following < as an argument list in a dependent base.
    if (!this->template holds<RCVD>(rate_factors_pos) || this->template record<RCVD>(rate_factors_pos).rows() != n)
      throw_zk(ZKException, 303, "state item");
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Sig, class Eps, class SEps, int n, int m>),
                             (ZKFractRankineState2<Sig, Eps, SEps, n, m>), ZKFractRankineState2,
                             (ZKFractRankineState<Sig, Eps, SEps, n, m>), 1,
                             "ZKFractRankineState2<INST_PARAMS_LIST_ZKFractRankineState2>::classZKFractRankineState2")

typedef ZKFractRankineState<Sig1D, EEps1D, SEEps<1, 0, 0>, 1, 0> FRS_1D_Base;
typedef ZKFractRankineState<SigPSS, EEpsPSS, SEEps<2, 1, 0>, 2, 1> FRS_PSS_Base;
// Plane strain keeps the out-of-plane normal stress, so n = 3 with one shear component gives k =
// 4, against 3 in plane stress and 1 in one dimension.
typedef ZKFractRankineState<SigPST, EEpsPST, SEEps<3, 1, 0>, 3, 1> FRS_PST_Base;
typedef ZKFractRankineState2<Sig1D, EEps1D, SEEps<1, 0, 0>, 1, 0> FRS2_1D_Base;
typedef ZKFractRankineState2<SigPSS, EEpsPSS, SEEps<2, 1, 0>, 2, 1> FRS2_PSS_Base;
typedef ZKFractRankineState2<SigPST, EEpsPST, SEEps<3, 1, 0>, 3, 1> FRS2_PST_Base;

// These declarations stop including sources from instantiating the six states implicitly, so each
// needs one explicit instantiation in the program. A new combination of parameters should get its
// typedef, its line here and its instantiation together.
extern template class ZKFractRankineState<Sig1D, EEps1D, SEEps<1, 0, 0>, 1, 0>;
extern template class ZKFractRankineState<SigPSS, EEpsPSS, SEEps<2, 1, 0>, 2, 1>;
extern template class ZKFractRankineState<SigPST, EEpsPST, SEEps<3, 1, 0>, 3, 1>;
extern template class ZKFractRankineState2<Sig1D, EEps1D, SEEps<1, 0, 0>, 1, 0>;
extern template class ZKFractRankineState2<SigPSS, EEpsPSS, SEEps<2, 1, 0>, 2, 1>;
extern template class ZKFractRankineState2<SigPST, EEpsPST, SEEps<3, 1, 0>, 3, 1>;
