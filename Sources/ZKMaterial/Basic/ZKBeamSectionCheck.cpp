// Section resistance check of the masonry and reinforced-concrete beam materials: the
// acting forces of the second end, the first end and the midpoint limited to the M-N
// diagram, the shear and the torsion resistance, with one status bit per limited force.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKBeam_3DElementData.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKBeamCheckPass.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKPrefetch.h"
#include "ZKUtils/ZKTLSPointer.h"

void zk_beam_warn_diagram(ZKFEModel* model, ZKElement* element, const CString& failed);

namespace {

constexpr double kDerive = 1e-10;

double derived(double design, double characteristic, double gamma) {
  if (std::fabs(design) > kDerive) return design;
  return gamma != 0.0 ? characteristic / gamma : characteristic;
}

constexpr unsigned int bit(int n) { return 1u << (n - 1); }

// The diagram store of a group is found, filled and read under a lock of that group:
// groups computed side by side take different locks (groups whose numbers share a
// stripe share one), the elements of one group take turns.
// Each lock has a line of its own: locks side by side would move their line between the
// threads taking neighbouring stripes at every element.
constexpr int kLockStripes = 64;
struct DiagramLocks {
  struct alignas(64) Stripe {
    omp_lock_t lock;
  };
  Stripe stripes[kLockStripes];
  DiagramLocks() {
    for (Stripe& s : stripes) omp_init_lock(&s.lock);
  }
  ~DiagramLocks() {
    for (Stripe& s : stripes) omp_destroy_lock(&s.lock);
  }
};
omp_lock_t& diagram_lock(const ZKElement* element) {
  static DiagramLocks l;
  const unsigned int group = element ? static_cast<unsigned int>(std::abs(static_cast<int>(element->element_id.group_id))) : 0u;
  return l.stripes[group % kLockStripes].lock;
}
// Elements are computed side by side only by the threads of a parallel region (as the
// assembly's atomic adds assume): outside one no other thread reads the store.
struct Locked {
  explicit Locked(omp_lock_t& l) : lock(omp_in_parallel() ? &l : nullptr) {
    if (lock != nullptr) omp_set_lock(lock);
  }
  ~Locked() {
    if (lock != nullptr) omp_unset_lock(lock);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  omp_lock_t* lock;
};

bool pushover_active(ZKFEModel* model) {
  auto* s = dynamic_cast<ZKStructures*>(model);
  if (!s) return false;
  auto* p = dynamic_cast<ZKPushoverAnalysis*>(static_cast<ZKObject*>(s->pushover_analysis));
  return p && p->is_active != 0;
}

// The midpoint value of component k (1..6) from the end forces.
[[gnu::always_inline]] inline double midpoint_value(const RCV& f, int k) {
  const double mean = (f(k + 6) - f(k)) / 2.0;
  if (k >= 5) return mean;
  return ZKBeamBaseMaterial::signed_by(std::min(std::fabs(f(k)), std::fabs(f(k + 6))), mean);
}

// What one section check needs of its material besides the shared base fields.
struct Design {
  bool masonry = true;
  bool cached = true;
  int code = 0;
  double f = 0.0;                   // f_d or f_cd (negative)
  double f_t_in = 0.0, f_t_out = 0.0;  // flexural tensile strengths
  double f_slender = 0.0, E = 0.0;  // for the slenderness eccentricity
  double T_u_factor = 0.0;          // T_u = TORGUE * factor
  double eta = 1.0, lambda = 0.8, eps_2 = 0.0, eps_u = 0.0;
};

// Step 3 and 5 of a section: the M-N resistance and the shear resistance.
struct SectionResult {
  double N1 = 0.0, Mu_y = 0.0, Mu_z = 0.0, N_u = 0.0, A_c = 0.0, A_sc = 0.0, f_yd_m = 0.0;
  double Vu_y = 0.0, Vu_z = 0.0;
  int new_diagrams = 0;
  bool valid = true;
};

struct Section {
  double N, Vy, Vz, T, My, Mz;
};

// What steps 1 to 5 of a section give: the design and ultimate moments, the limited axial
// force and the shear and torsion resistances before they take the signs of the acting
// forces. They read the axial force and the moments of the section, not its shears or
// torsion (but for the confined masonry shear of a pushover under building code 3).
// Not zeroed: compute_resistance sets every field where it succeeds, and nothing reads
// one otherwise.
struct Resistance {
  double Md_y, Md_z, dM_y, dM_z, Mu_y, Mu_z;
  double N1, N_u, A_c, Vu_y, Vu_z, T_u;
};

// What one section of an element gave. The resistance is a pure function of the section
// forces it reads, the element's constants (below) and the diagrams it read: a section of
// the same element with bit-equal forces of those kinds and constants, whose group store
// still has the stamp it had then, has the same resistance again, and only its comparison
// with the acting forces is made anew. A store that changed (rarely, and mostly by
// diagrams of other directions) has the section computed afresh.
struct SectionMemo {
  bool valid = false;
  double in[5] = {0, 0, 0, 0, 0};  // N, My, Mz and, where the shear resistance reads them, Vy, Vz
  uint64_t stamp = 0;  // the store's stamp after the section's diagrams were read (0: none)
  bool done = false;
  Resistance resistance;
};

// Everything besides the forces and diagrams that the check of a plain masonry section
// reads: the length, the design values, the material's shear values, the geometry.
constexpr int kMemoConstants = 39;

// The last two computed sections of one section of the element: the force reduction and
// the iterations come back to the forces before the last ones as well.
struct SectionMemos {
  SectionMemo entry[2];
  int newest = 0;
};

struct ElementMemo {
  double constants[kMemoConstants];
  SectionMemos sections[3];
  // The store positions of the diagrams each section read last (-1: none): the
  // directions change little from pass to pass.
  int recent[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
  // Where the group store and, of those diagrams, the angle, the holder and the diagram
  // lay then: fetched into the cache together at the element's next check, before the
  // store is looked up, since the building's many stores lie far apart. Only fetched: an
  // address the store has since let go costs a fetch in vain, nothing more.
  const void* store_at = nullptr;
  const void* recent_at[3][2][3] = {};
};

// The memos of the calling thread's elements: an element computed by another thread
// next time finds none there and is checked afresh. The memos lie in one block in the
// order the elements first came (the element loop's order), found through a small open
// table of element addresses, so that a lookup reads the table and not the memos.
class ElementMemos {
 public:
  ElementMemo& of(const ZKElement* element, bool& created) {
    if (slots.empty()) {
      slots.assign(kSlots, Slot{});
      memos.reserve(kMost);  // never moved: a memo found stays where it is until cleared
    }
    size_t i = first_slot(element);
    for (; slots[i].element; i = (i + 1) & (kSlots - 1)) {
      if (slots[i].element == element) {
        created = false;
        return memos[slots[i].memo];
      }
    }
    if (memos.size() >= kMost) {
      std::fill(slots.begin(), slots.end(), Slot{});
      memos.clear();
      i = first_slot(element);
    }
    slots[i] = {element, memos.size()};
    memos.emplace_back();
    created = true;
    return memos.back();
  }

 private:
  static constexpr size_t kMost = 1024;
  static constexpr size_t kSlots = 2 * kMost;  // a power of two, at most half full
  struct Slot {
    const ZKElement* element = nullptr;
    size_t memo = 0;
  };
  static size_t first_slot(const ZKElement* element) {
    const uint64_t a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(element)) >> 4;
    return static_cast<size_t>((a * 0x9e3779b97f4a7c15ull) >> 53) & (kSlots - 1);
  }
  std::vector<Slot> slots;
  std::vector<ElementMemo> memos;
};

ElementMemo& element_memo(const ZKElement* element, bool& created) {
  thread_local ElementMemos memos;
  return memos.of(element, created);
}

bool same_bits(const double* a, const double* b, int n) { return std::memcmp(a, b, n * sizeof(double)) == 0; }

class SectionChecker {
 public:
  SectionChecker(const ZKBeamBaseMaterial& m, const Design& d, ZKElement* e, double L, ZKBeamGeometry* g,
                 std::vector<ZKBeamBaseMaterial::SectionBar>& bars)
      : material(m), design(d), element(e), lock(diagram_lock(e)), length(L), geometry(g),
        model(FE_Model_Ptr.get()), unturned(bars) {
    // Only the masonry shear of building code 3 reads it.
    pushover = design.masonry && design.code == 3 && pushover_active(model);
    floors = ZKBeamBaseMaterial::numeric_floors(g, g->height, g->width, design.f);
  }

  unsigned int run(RCVO* forces, ZKBeam_3DElemNLParams* nl, ZKBeam_3DElementData* ultimate, RCV& midpoint) {
    RCV& f = *forces;
    unsigned int status = 0;
    // The group's store, the bars' mean strengths and the element's memo are the same for
    // the three sections and for every run of a checker kept through a pass.
    if (!prepared) {
      find_memo();
      if (design.cached) {
        fetch_recent_diagrams();
        Locked guard(lock);
        material.diagram_context(model, element, geometry, design.lambda, design.eps_u, context);
        context.reads_centroid = !design.masonry;
        if (memo) memo->store_at = context.store;
      }
      // The cached shear of every section turns the same bars.
      if (design.cached && !design.masonry) ZKBeamBaseMaterial::unturned_bars(geometry, unturned);
      prepared = true;
    }
    if (midpoint.rows() != 6) midpoint.resize(6);
    for (int section = 0; section < 3; ++section) {
      Section s;
      if (section == 0) s = {f(7), f(8), f(9), f(10), f(11), f(12)};
      else if (section == 1) s = {-f(1), -f(2), -f(3), -f(4), -f(5), -f(6)};
      else {
        for (int k = 1; k <= 6; ++k) midpoint(k) = midpoint_value(f, k);
        s = {midpoint(1), midpoint(2), midpoint(3), midpoint(4), midpoint(5), midpoint(6)};
      }
      const int base = section == 0 ? 6 : section == 1 ? 0 : 16;
      double u[6];
      double ac_ratio = 0.0;
      int new_diagrams = 0;
      const bool done = check_section(s, section, base, status, u, ac_ratio, new_diagrams);
      if (done) {
        if (section == 0) {
          f(7) = s.N, f(8) = s.Vy, f(9) = s.Vz, f(10) = s.T, f(11) = s.My, f(12) = s.Mz;
        } else if (section == 1) {
          f(1) = -s.N, f(2) = -s.Vy, f(3) = -s.Vz, f(4) = -s.T, f(5) = -s.My, f(6) = -s.Mz;
        } else {
          midpoint(1) = s.N, midpoint(2) = s.Vy, midpoint(3) = s.Vz, midpoint(4) = s.T, midpoint(5) = s.My,
          midpoint(6) = s.Mz;
        }
        if (ultimate) {
          RCV& target = section == 0 ? ultimate->end_2 : section == 1 ? ultimate->end_1 : ultimate->mid_section;
          if (target.rows() != 6) target.resize(6);
          const double sign = section == 1 ? -1.0 : 1.0;
          double* to = &target(1);  // the six values lie in a row
          for (int k = 0; k < 6; ++k) to[k] = sign * u[k];
        }
      }
      if (nl) {
        int32_t& tntst = section == 0 ? nl->tntst_node_2 : section == 1 ? nl->tntst_node_1 : nl->tntst_mid;
        int32_t& ntst = section == 0 ? nl->ntst_node_2 : section == 1 ? nl->ntst_node_1 : nl->ntst_mid;
        double& ratio = section == 0 ? nl->ac_a_ratio_node_2 : section == 1 ? nl->ac_a_ratio_node_1 : nl->ac_a_ratio_mid;
        ++tntst;
        ntst += new_diagrams;
        if (done) ratio = ac_ratio;
      }
    }
    // A limited midpoint scales both ends of the component by one ratio.
    const double t = material.REL_TOL;
    for (int j = 1; j <= 6; ++j) {
      const double m = midpoint_value(f, j), x = midpoint(j);
      if ((1.0 - t) * std::fabs(m) > std::max(std::fabs(x), 1e-10) && std::fabs(m) > 1e-10) {
        const double r = std::fabs(x / m);
        if (r < 1.0) {
          f(j) *= r;
          f(j + 6) *= r;
          status |= bit(j) | bit(j + 6);
        }
      }
    }
    return status;
  }

 private:
  // The element's memo, for a plain masonry section of the cached check; its sections
  // forgotten when a constant changed.
  void find_memo() {
    memo = nullptr;
    if (!design.cached || !design.masonry || geometry->number_of_bars() != 0) return;
    const auto& m = static_cast<const ZKBeamMasonryMaterial&>(material);
    const ZKBeamGeometry& g = *geometry;
    const double c[kMemoConstants] = {length, static_cast<double>(design.code), design.f, design.f_t_in,
                                      design.f_t_out, design.f_slender, design.E, design.T_u_factor, design.eta,
                                      design.lambda, design.eps_2, design.eps_u, m.REL_TOL, m.ALPHA_STEP, m.F_VD,
                                      m.R_RATIO, m.F_VK0, m.F_VLT, m.COEFF_F_VK, m.F_VLT_COEFF, m.GAMMA_M, m.LAMBDA,
                                      m.COEFF_LAMBDA_C, static_cast<double>(m.IS_CONFINED), m.F_VD_I, m.F_B, m.V_RSC,
                                      pushover ? 1.0 : 0.0, g.width, g.height, g.ro_n, g.eff_h_cf, g.eff_b_cf,
                                      g.torsion_moment, static_cast<double>(g.section_class), g.area, g.inertia_y,
                                      g.inertia_z, static_cast<double>(g.number_of_bars())};
    bool created = false;
    memo = &element_memo(element, created);
    // Its sections are read after its constants are compared: all of it at once.
    zk_prefetch_bytes(memo, sizeof(ElementMemo));
    if (created || !same_bits(memo->constants, c, kMemoConstants)) {
      std::memcpy(memo->constants, c, sizeof c);
      for (SectionMemos& kept : memo->sections) kept.entry[0].valid = kept.entry[1].valid = false;
    }
  }

  // The group store and the diagrams the element's sections read last, all at once: found
  // one after another through the store, each would wait for its own.
  void fetch_recent_diagrams() const {
    if (!memo || !memo->store_at) return;
    zk_prefetch_bytes(memo->store_at, sizeof(ZKBeamMNDiagramStore));
    // Of a diagram the masonry check reads the lists before the centroids.
    const std::size_t read =
        design.masonry ? offsetof(ZKBeamBaseMaterial::Diagram, centroid) : sizeof(ZKBeamBaseMaterial::Diagram);
    for (const auto& section : memo->recent_at)
      for (const auto& at : section) {
        if (at[2] == nullptr) continue;
        __builtin_prefetch(at[0]);
        __builtin_prefetch(at[1]);
        zk_prefetch_bytes(at[2], read);
      }
  }

  // Where the diagrams of the last read lie, taken under the store's lock.
  void note_read_places(const ZKBeamBaseMaterial::DiagramChoice& choice) {
    const ZKBeamMNDiagramStore& store = *context.store;
    for (int k = 0; k < 2; ++k) {
      const int i = k < choice.count ? choice.used[k] : -1;
      const bool held = i >= 0 && i < store.size() && i < static_cast<int>(store.diagrams.size());
      read_at[k][0] = held ? &store.angles[static_cast<std::size_t>(i)] : nullptr;
      read_at[k][1] = held ? &store.diagrams[static_cast<std::size_t>(i)] : nullptr;
      read_at[k][2] = held ? &store.diagrams[static_cast<std::size_t>(i)].get() : nullptr;
    }
  }

  // Whether the group store is as it was when the memo's section read its diagrams. The
  // stamp is read without the lock: a change that lands just after the read is one made
  // after the memo was taken, as it would be with the lock.
  bool store_unchanged(const SectionMemo& m) const {
    return m.stamp == __atomic_load_n(&context.store->stamp, __ATOMIC_ACQUIRE);
  }

  // Whether the shear resistance reads the acting shears (then they are part of the key).
  bool shear_reads_shears() const {
    return pushover && design.masonry && static_cast<const ZKBeamMasonryMaterial&>(material).IS_CONFINED != 0;
  }

  // One section, its resistance from the memo when it holds the section's; false when its
  // diagram has no converged point (forces left as they are).
  bool check_section(Section& s, int section, int base, unsigned int& status, double* u, double& ac_ratio,
                     int& new_diagrams) {
    SectionMemos* kept = memo ? &memo->sections[section] : nullptr;
    const bool shears = shear_reads_shears();
    const double in[5] = {s.N, s.My, s.Mz, shears ? s.Vy : 0.0, shears ? s.Vz : 0.0};
    if (kept) {
      for (const int e : {kept->newest, 1 - kept->newest}) {
        const SectionMemo& m = kept->entry[e];
        if (!m.valid || !same_bits(m.in, in, 5) || !store_unchanged(m)) continue;
        kept->newest = e;
        // Nothing is made: the diagrams are there.
        new_diagrams = 0;
        if (!m.done) return false;
        compare(s, m.resistance, base, status, u, ac_ratio);
        return true;
      }
    }
    // The older of the two takes the section.
    SectionMemo* m = kept ? &kept->entry[1 - kept->newest] : nullptr;
    if (m) m->valid = false;
    recording = m;
    recorded = false;
    Resistance r;
    read_choice.reset();
    context.near = memo ? memo->recent[section][0] : -1;
    const bool done = compute_resistance(s, section == 2, r, new_diagrams);
    recording = nullptr;
    if (memo) {
      memo->recent[section][0] = read_choice ? read_choice->used[0] : -1;
      memo->recent[section][1] = read_choice && read_choice->count > 1 ? read_choice->used[1] : -1;
      std::memcpy(memo->recent_at[section], read_choice ? read_at : no_places, sizeof read_at);
    }
    if (m && recorded) {
      m->valid = true;
      std::memcpy(m->in, in, sizeof in);
      m->done = done;
      if (done) m->resistance = r;
      kept->newest = 1 - kept->newest;
    }
    if (done) compare(s, r, base, status, u, ac_ratio);
    return done;
  }

  // Steps 1 to 5 of a section; false when its diagram has no converged point.
  bool compute_resistance(const Section& s, bool midpoint, Resistance& res, int& new_diagrams) {
    const double b = geometry->width, h = geometry->height;
    const double L0 = geometry->ro_n * length;
    const double N = s.N, My = s.My, Mz = s.Mz;
    // 1. Additional moments from eccentricity.
    double e_y = 0.0, e_z = 0.0;
    if (N < 0.0) {
      if (design.masonry && design.code == 3) {
        const double e_a = length / 300.0;
        e_z = b > h ? 0.0 : std::max(b / 30.0, e_a);
        e_y = b < h ? 0.0 : std::max(h / 30.0, e_a);
      } else {
        const double e_0 = L0 / 450.0;
        e_z = b > h ? 0.0 : std::max(0.05 * b, e_0);
        e_y = b < h ? 0.0 : std::max(0.05 * h, e_0);
        if (midpoint) {
          const double fs = design.f_slender, E = design.E;
          if (design.masonry || !design.cached) {
            if (b > h) {
              e_y = std::max(0.05 * h, ZKBeamBaseMaterial::slenderness_eccentricity(N, My, e_0, L0,
                                                                                   geometry->eff_h_cf * h, h, fs, E));
              e_z = 0.0;
            } else {
              e_z = std::max(0.05 * b, ZKBeamBaseMaterial::slenderness_eccentricity(N, Mz, e_0, L0,
                                                                                   geometry->eff_b_cf * b, b, fs, E));
            }
          } else if (b > h) {
            e_y = ZKBeamBaseMaterial::slenderness_eccentricity(N, My, e_y, L0, geometry->eff_h_cf * h, h, fs, E);
          } else {
            e_z = ZKBeamBaseMaterial::slenderness_eccentricity(N, Mz, e_z, L0, geometry->eff_b_cf * b, b, fs, E);
          }
        }
      }
    }
    const double dMy_e = ZKBeamBaseMaterial::signed_by(e_y * std::fabs(N), My);
    const double dMz_e = ZKBeamBaseMaterial::signed_by(e_z * std::fabs(N), Mz);
    // 2. The part the flexural tensile strength carries.
    const double B_y = std::fabs(My + dMy_e), B_z = std::fabs(Mz + dMz_e);
    double c_y = 0.5, c_z = 0.5;
    if (B_y > B_z && B_y > 1e-10) {
      c_y = 1.0 / (B_z / B_y + 1.0);
      c_z = 1.0 - c_y;
    } else if (B_z > B_y && B_z > 1e-10) {
      c_z = 1.0 / (B_y / B_z + 1.0);
      c_y = 1.0 - c_z;
    }
    const double f_ty = b < h ? design.f_t_in : design.f_t_out;
    const double f_tz = b < h ? design.f_t_out : design.f_t_in;
    const double M_ty = (b * h * h / 6.0) * f_ty * c_y;
    const double M_tz = (b * b * h / 6.0) * f_tz * c_z;
    double Md_y = ZKBeamBaseMaterial::signed_by(std::max(B_y - M_ty, 0.0), My);
    double Md_z = ZKBeamBaseMaterial::signed_by(std::max(B_z - M_tz, 0.0), Mz);
    double Me_y = ZKBeamBaseMaterial::signed_by(std::max(std::fabs(dMy_e) - M_ty, 0.0), My);
    double Me_z = ZKBeamBaseMaterial::signed_by(std::max(std::fabs(dMz_e) - M_tz, 0.0), Mz);
    double dM_y = Md_y - My, dM_z = Md_z - Mz;
    double T_u = geometry->torsion_moment * design.T_u_factor;

    // 3. M-N resistance.
    SectionResult r;
    ZKPoint2D p{0.0, 0.0};
    double sin_a = 0.0, cos_a = 1.0;
    // The direct check's turned outline and bars (the cached one reads the diagrams only).
    std::vector<ZKPoint2D>* outline = nullptr;
    ZKBeamBaseMaterial::BarData* bars = nullptr;
    if (design.cached) {
      double N1 = N, Mu_y = Md_y, Mu_z = Md_z;
      ZKBeamBaseMaterial::DiagramResult d;
      {
        Locked guard(lock);
        r.new_diagrams = material.read_M_N_diagram(context, element, geometry, design.eta, design.lambda,
                                                   design.eps_2, design.eps_u, design.f, N1, Mu_y, Mu_z, Me_y, Me_z,
                                                   d);
        if (recording) {
          recording->stamp = context.store->stamp;
          recorded = true;
        }
        note_read_places(d.choice);
      }
      new_diagrams = design.masonry ? r.new_diagrams : (r.new_diagrams > 0 ? 1 : 0);
      read_choice = d.choice;
      if (!d.valid) return false;
      r.N1 = N1, r.Mu_y = Mu_y, r.Mu_z = Mu_z, r.N_u = d.N_u, r.A_c = d.A_c, r.A_sc = d.A_sc;
      r.f_yd_m = d.f_yd_mean;
      sin_a = d.sin_a, cos_a = d.cos_a, p = d.centroid;
    } else {
      new_diagrams = 1;
      outline = &scratch_outline();
      bars = &scratch_bars();
      const double alpha = std::atan2(Md_z, Md_y);
      sin_a = std::sin(alpha), cos_a = std::cos(alpha);
      ZKBeamBaseMaterial::Diagram& d = scratch_diagram();
      CString failed;
      material.compute_diagram(model, geometry, sin_a, cos_a, design.f, design.eta, design.lambda, design.eps_2,
                               design.eps_u, d, *bars, failed);
      if (!failed.IsEmpty()) zk_beam_warn_diagram(model, element, failed);
      const int n = static_cast<int>(d.N.size());
      double N1 = N, M_u = 0.0;
      if (!ZKBeamBaseMaterial::interpolate_MN_function(d.N.data(), d.M.data(), n, N1, M_u, std::hypot(Me_y, Me_z),
                                                       r.N_u))
        return false;
      r.N1 = N1;
      const ZKBeamBaseMaterial::DiagramSegment at(d.N.data(), n, N1);
      r.A_c = at.value(d.A_c.data());
      r.A_sc = at.value(d.A_sc.data());
      r.f_yd_m = bars->f_yd_mean;
      r.Mu_y = M_u * cos_a;
      r.Mu_z = M_u * sin_a;
      if (!design.masonry) {
        p = {at.value(d.centroid.data(), &ZKPoint2D::x), at.value(d.centroid.data(), &ZKPoint2D::y)};
        ZKBeamBaseMaterial::section_outline(geometry, sin_a, cos_a, *outline);
      }
      if (std::fabs(N) > 1e-10 && std::fabs(N1 / N) < 1.0) {
        dM_y *= std::fabs(N1 / N);
        dM_z *= std::fabs(N1 / N);
      }
    }
    double Mu_y = r.Mu_y, Mu_z = r.Mu_z;
    const double N1 = r.N1;

    // 4. Moment cap.
    const double k = geometry->section_class == 1 ? 0.4 : 0.3;
    const double cap_y = std::fabs(k * design.f * b * h * h), cap_z = std::fabs(k * design.f * b * b * h);
    if (std::fabs(Mu_y) > cap_y) Mu_y = ZKBeamBaseMaterial::signed_by(cap_y, Mu_y);
    if (std::fabs(Mu_z) > cap_z) Mu_z = ZKBeamBaseMaterial::signed_by(cap_z, Mu_z);

    // 5. Shear resistance.
    double Vu_y, Vu_z;
    if (design.masonry) {
      const auto& m = static_cast<const ZKBeamMasonryMaterial&>(material);
      ZKBeamMasonryMaterial::ShearInput in;
      in.building_code = design.code;
      in.pushover_active = pushover;
      in.N = N, in.N_limit = N1, in.A_c = r.A_c, in.A_sc = r.A_sc, in.f_yd_mean = r.f_yd_m, in.length = length;
      in.f_d = design.f;
      in.V = s.Vz, in.Md = Md_y, in.Mu = Mu_y, in.dM = dM_y, in.M = My, in.b1 = b, in.b2 = h;
      Vu_z = m.calculate_shear_from_solid_and_long_reinforcement(geometry, in);
      in.V = s.Vy, in.Md = Md_z, in.Mu = Mu_z, in.dM = dM_z, in.M = Mz, in.b1 = h, in.b2 = b;
      Vu_y = m.calculate_shear_from_solid_and_long_reinforcement(geometry, in);
      m.add_shear_from_shear_reinforcement(model, geometry, length, Vu_y, Vu_z, b, h);
    } else {
      const auto& m = static_cast<const ZKBeamRCMaterial&>(material);
      const double V = design.cached ? m.calculate_shear(N, r.A_c, geometry, unturned, sin_a, cos_a, p, design.f)
                                     : m.calculate_shear(N, r.A_c, geometry, *outline, bars->bars, p, design.f);
      Vu_y = Vu_z = V;
    }
    res.Md_y = Md_y, res.Md_z = Md_z, res.dM_y = dM_y, res.dM_z = dM_z, res.Mu_y = Mu_y, res.Mu_z = Mu_z;
    res.N1 = N1, res.N_u = r.N_u, res.A_c = r.A_c, res.Vu_y = Vu_y, res.Vu_z = Vu_z, res.T_u = T_u;
    return true;
  }

  // Steps 6 to 9 of a section: its resistance with the signs of the acting forces, the
  // ultimate forces, the forces limited to them and the status bits.
  void compare(Section& s, const Resistance& res, int base, unsigned int& status, double* u, double& ac_ratio) {
    const double b = geometry->width, h = geometry->height;
    const double My = s.My, Mz = s.Mz;
    double Md_y = res.Md_y, Md_z = res.Md_z, dM_y = res.dM_y, dM_z = res.dM_z, Mu_y = res.Mu_y, Mu_z = res.Mu_z;
    const double N1 = res.N1;
    double Vu_y = res.Vu_y, Vu_z = res.Vu_z, T_u = res.T_u;
    Vu_y = ZKBeamBaseMaterial::signed_by(Vu_y, s.Vy);
    Vu_z = ZKBeamBaseMaterial::signed_by(Vu_z, s.Vz);
    T_u = ZKBeamBaseMaterial::signed_by(T_u, s.T);

    // 6. In-place adjustments.
    double N_lim = N1;
    ZKBeamBaseMaterial::check_M_rd_vs_dM_id(Md_y, Md_z, dM_y, dM_z, N_lim, Mu_y, Mu_z, My, Mz);
    ZKBeamBaseMaterial::eliminate_num_inaccuracies(floors, N_lim, Vu_y, Vu_z, T_u, Mu_y, Mu_z);

    // 7. Ultimate forces.
    u[0] = res.N_u, u[1] = Vu_y, u[2] = Vu_z, u[3] = T_u, u[4] = Mu_y - dM_y, u[5] = Mu_z - dM_z;

    // 8. Comparison.
    const double t = material.REL_TOL;
    auto exceeds = [t](double X, double X_u) { return std::max(std::fabs(X_u), 1e-10) < (1.0 - t) * std::fabs(X); };
    if (exceeds(s.N, N_lim)) s.N = N_lim, status |= bit(base + 1);
    if (exceeds(s.Vy, Vu_y)) s.Vy = Vu_y, status |= bit(base + 2);
    if (exceeds(s.Vz, Vu_z)) s.Vz = Vu_z, status |= bit(base + 3);
    if (exceeds(s.T, T_u)) s.T = T_u;
    const bool limit_y = exceeds(Md_y, Mu_y), limit_z = exceeds(Md_z, Mu_z);
    if (limit_y) Md_y = Mu_y, status |= bit(base + 5);
    if (limit_z) Md_z = Mu_z, status |= bit(base + 6);
    if ((My >= 0.0 && Md_y - dM_y < 0.0) || (My < 0.0 && Md_y - dM_y > 0.0)) dM_y = Md_y;
    if ((Mz >= 0.0 && Md_z - dM_z < 0.0) || (Mz < 0.0 && Md_z - dM_z > 0.0)) dM_z = Md_z;
    // 9. An unlimited moment comes back exactly.
    s.My = limit_y ? Md_y - dM_y : My;
    s.Mz = limit_z ? Md_z - dM_z : Mz;
    ac_ratio = b * h != 0.0 ? res.A_c / (b * h) : 0.0;
  }

  static std::vector<ZKPoint2D>& scratch_outline() {
    thread_local std::vector<ZKPoint2D> v;
    return v;
  }
  static ZKBeamBaseMaterial::BarData& scratch_bars() {
    thread_local ZKBeamBaseMaterial::BarData d;
    return d;
  }
  static ZKBeamBaseMaterial::Diagram& scratch_diagram() {
    thread_local ZKBeamBaseMaterial::Diagram d;
    return d;
  }

  const ZKBeamBaseMaterial& material;
  const Design& design;
  ZKElement* element;
  omp_lock_t& lock;  // the element group's, taken for each visit of its store
  double length;
  ZKBeamGeometry* geometry;
  ZKFEModel* model;
  bool pushover = false;
  ZKBeamBaseMaterial::NumericFloors floors;  // of the section, for step 6
  ZKBeamBaseMaterial::DiagramContext context;
  bool prepared = false;  // context and memo found
  ElementMemo* memo = nullptr;
  SectionMemo* recording = nullptr;  // the memo the section being computed fills
  bool recorded = false;              // its stamp is in
  std::optional<ZKBeamBaseMaterial::DiagramChoice> read_choice;  // of the section being computed
  const void* read_at[2][3] = {};  // where its diagrams lay (ElementMemo::recent_at)
  static constexpr const void* no_places[2][3] = {};
  std::vector<ZKBeamBaseMaterial::SectionBar>& unturned;  // the section's bars for the cached shear
};

// A section check needs a compressive strength and a section.
void require_section(double f, const ZKBeamGeometry* geometry) {
  if (!geometry) throw_zk(ZKException, 303, "geometry != nullptr");
  if (!(geometry->width > 0.0) || !(geometry->height > 0.0)) throw_zk(ZKException, 303, "width > 0 && height > 0");
  if (!(std::fabs(f) > kDerive)) throw_zk(ZKException, 303, "|f_d| > 0");
}

Design masonry_design(const ZKBeamMasonryMaterial& m, bool cached) {
  Design d;
  d.masonry = true;
  d.cached = cached;
  ZKFEModel* model = FE_Model_Ptr.get();
  d.code = model ? model->building_code : 0;
  d.f = m.design_f_d();
  d.f_t_in = m.design_f_xd_inplane();
  d.f_t_out = m.design_f_xd_outplane();
  d.f_slender = std::max(m.F_K, m.F_D);
  d.E = m.E;
  d.T_u_factor = m.GAMMA_M != 0.0 ? m.F_VLT / m.GAMMA_M : m.F_VLT;
  d.eta = m.ETA, d.lambda = m.LAMBDA, d.eps_2 = m.EPS_M, d.eps_u = m.EPS_MU;
  return d;
}

Design rc_design(const ZKBeamRCMaterial& m, bool cached) {
  Design d;
  d.masonry = false;
  d.cached = cached;
  ZKFEModel* model = FE_Model_Ptr.get();
  d.code = model ? model->building_code : 0;
  d.f = m.design_f_cd();
  d.f_t_in = m.design_f_ctd_inplane();
  d.f_t_out = m.design_f_ctd_outplane();
  d.f_slender = std::max(m.F_CK, m.F_CD);
  d.E = m.E;
  d.T_u_factor = m.design_f_cvd();
  d.eta = m.ETA, d.lambda = m.LAMBDA, d.eps_2 = m.EPS_C, d.eps_u = m.EPS_CU;
  return d;
}

}  // namespace

unsigned int ZKBeamSectionCheckMaterial::check_beam_M_N_T(ZKElement* element, double length,
                                                          ZKBeamGeometry* geometry, RCVO* forces, RCVO& d1, RCVO& d2,
                                                          ZKBeam_3DElemNLParams* nl, ZKBeam_3DElementData* ultimate,
                                                          RCV& midpoint) {
  if (ALPHA_STEP > 1e-10) return check_beam_M_N_T_cached(element, length, geometry, forces, d1, d2, nl, ultimate, midpoint);
  return check_beam_M_N_T_direct(element, length, geometry, forces, d1, d2, nl, ultimate, midpoint);
}

namespace {

// The checker of the calling thread's last check in a pass: a check of the same material
// variant, element, geometry and length in the same pass runs it again as it stands.
struct KeptChecker {
  uint64_t pass = 0;
  const ZKBeamBaseMaterial* material = nullptr;
  const ZKElement* element = nullptr;
  const ZKBeamGeometry* geometry = nullptr;
  double length = 0.0;
  bool cached = false;
  Design design;
  std::optional<SectionChecker> checker;
  std::vector<ZKBeamBaseMaterial::SectionBar> bars;  // the kept checker's unturned bars

  bool holds(uint64_t p, const ZKBeamBaseMaterial& m, const ZKElement* e, const ZKBeamGeometry* g, double L,
             bool c) const {
    return checker && pass == p && material == &m && element == e && geometry == g && same_bits(&length, &L, 1) &&
           cached == c;
  }
};

KeptChecker& kept_checker() {
  thread_local KeptChecker kept;
  return kept;
}

// One check by the design values make() gives: outside a pass by a checker of its own,
// within one by the pass's kept checker.
template <class Make>
unsigned int check_by(const ZKBeamBaseMaterial& material, bool cached, Make&& make, ZKElement* element,
                      double length, ZKBeamGeometry* geometry, RCVO* forces, ZKBeam_3DElemNLParams* nl,
                      ZKBeam_3DElementData* ultimate, RCV& midpoint) {
  const uint64_t pass = ZKBeamCheckPass::current();
  if (pass == 0) {
    const Design d = make();
    require_section(d.f, geometry);
    std::vector<ZKBeamBaseMaterial::SectionBar> bars;
    return SectionChecker(material, d, element, length, geometry, bars).run(forces, nl, ultimate, midpoint);
  }
  KeptChecker& kept = kept_checker();
  if (!kept.holds(pass, material, element, geometry, length, cached)) {
    kept.checker.reset();
    kept.design = make();
    require_section(kept.design.f, geometry);
    kept.checker.emplace(material, kept.design, element, length, geometry, kept.bars);
    kept.pass = pass;
    kept.material = &material;
    kept.element = element;
    kept.geometry = geometry;
    kept.length = length;
    kept.cached = cached;
  }
  return kept.checker->run(forces, nl, ultimate, midpoint);
}

}  // namespace

// ---- masonry ----

unsigned int ZKBeamMasonryMaterial::check_beam_M_N_T_cached(ZKElement* element, double length,
                                                            ZKBeamGeometry* geometry, RCVO* forces, RCVO&, RCVO&,
                                                            ZKBeam_3DElemNLParams* nl, ZKBeam_3DElementData* ultimate,
                                                            RCV& midpoint) {
  const auto design = [this] { return masonry_design(*this, true); };
  return check_by(*this, true, design, element, length, geometry, forces, nl, ultimate, midpoint);
}

unsigned int ZKBeamMasonryMaterial::check_beam_M_N_T_direct(ZKElement* element, double length,
                                                            ZKBeamGeometry* geometry, RCVO* forces, RCVO&, RCVO&,
                                                            ZKBeam_3DElemNLParams* nl, ZKBeam_3DElementData* ultimate,
                                                            RCV& midpoint) {
  const auto design = [this] { return masonry_design(*this, false); };
  return check_by(*this, false, design, element, length, geometry, forces, nl, ultimate, midpoint);
}

// ---- reinforced concrete ----

double ZKBeamRCMaterial::design_f_cd() const { return derived(F_CD, F_CK, GAMMA_M); }
double ZKBeamRCMaterial::design_f_cvd() const { return derived(F_CVD, F_CVK, GAMMA_M); }
double ZKBeamRCMaterial::design_f_ctd_inplane() const { return derived(F_CTD_INPLANE, F_CTK_INPLANE, GAMMA_M); }
double ZKBeamRCMaterial::design_f_ctd_outplane() const { return derived(F_CTD_OUTPLANE, F_CTK_OUTPLANE, GAMMA_M); }

unsigned int ZKBeamRCMaterial::check_beam_M_N_T_cached(ZKElement* element, double length, ZKBeamGeometry* geometry,
                                                       RCVO* forces, RCVO&, RCVO&, ZKBeam_3DElemNLParams* nl,
                                                       ZKBeam_3DElementData* ultimate, RCV& midpoint) {
  const auto design = [this] { return rc_design(*this, true); };
  return check_by(*this, true, design, element, length, geometry, forces, nl, ultimate, midpoint);
}

unsigned int ZKBeamRCMaterial::check_beam_M_N_T_direct(ZKElement* element, double length, ZKBeamGeometry* geometry,
                                                       RCVO* forces, RCVO&, RCVO&, ZKBeam_3DElemNLParams* nl,
                                                       ZKBeam_3DElementData* ultimate, RCV& midpoint) {
  const auto design = [this] { return rc_design(*this, false); };
  return check_by(*this, false, design, element, length, geometry, forces, nl, ultimate, midpoint);
}
