// Moment-normal force diagram of a beam section: six strain states per direction, the
// per-group store of diagrams on a grid of angles, and reading N and M from a diagram.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ClassLib/CArchive.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKSharedNote.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKBeam_3DElementData.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelArchive.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKUtils/ZKArchiveBytes.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

ZK_IMPLEMENT_OBJECT(ZKBeamMNDiagramStore, ZKObject, 1)

namespace {

constexpr double kTiny = 2.2250738585072014e-303;
constexpr double kRel = 2.220446049250313e-13;

// is_equal(a, b, kTiny, kRel) in line: every read of a diagram compares angles with it.
bool same_angle(double a, double b) {
  if (std::fabs(a) < kTiny && std::fabs(b) < kTiny) return true;
  return std::fabs(a - b) <= kRel * (std::fabs(a) + std::fabs(b));
}

using Diagram = ZKBeamBaseMaterial::Diagram;
template <class T>
using PointList = ZKBeamBaseMaterial::PointList<T>;

// The archive holds a diagram as its angle and A_s_aver, then each list as its int32
// count and its values (a centroid as x, y), all in the archive's raw value bytes. The
// store goes into every step snapshot, so a diagram is laid out in a block of its own
// and written at once.
constexpr size_t kMostDiagramBytes = 2 * sizeof(double) + 5 * sizeof(int32_t) + 6 * 6 * sizeof(double);

template <class T>
unsigned char* put_list(unsigned char* at, const PointList<T>& list) {
  const int32_t n = list.count;
  std::memcpy(at, &n, sizeof(n));
  at += sizeof(n);
  std::memcpy(at, list.data(), list.size() * sizeof(T));
  return at + list.size() * sizeof(T);
}

template <class T>
void load_list(CArchive& ar, PointList<T>& list) {
  int32_t n = 0;
  ar >> n;
  // Six points a diagram at most; a larger count is no store of this class.
  if (n < 0 || n > 6) throw_zk(ZKException, 303, "number_of_points <= 6");
  list.resize(static_cast<size_t>(n));
  ar.EnsureRead(list.data(), static_cast<UINT>(list.size() * sizeof(T)));
}

// The step snapshot holds a store's angles alone: diagrams are only added, and each is a
// function of its angle and the group's section, so the store read back in place drops
// those added since and keeps the others as they are, bit for bit. A store that does not
// hold every angle of the snapshot (not the one it was taken from) is emptied and made
// again diagram by diagram as the checks meet their directions.
void serialize_snapshot_angles(CArchive& ar, ZKBeamMNDiagramStore& store) {
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(store.angles.size());
    if (!store.angles.empty()) ar.Write(store.angles.data(), static_cast<UINT>(store.angles.size() * sizeof(double)));
    return;
  }
  int32_t n = 0;
  ar >> n;
  if (n < 0 || !zk_archive_holds(ar, static_cast<uint64_t>(n) * sizeof(double)))
    throw_zk(ZKException, 303, "number_of_diagrams >= 0");
  thread_local std::vector<double> held;
  held.resize(static_cast<size_t>(n));
  if (n > 0) ar.EnsureRead(held.data(), static_cast<UINT>(held.size() * sizeof(double)));
  if (held.size() == store.angles.size() &&
      std::memcmp(held.data(), store.angles.data(), held.size() * sizeof(double)) == 0)
    return;
  size_t kept = 0;
  for (size_t i = 0; i < store.angles.size() && kept < held.size(); ++i) {
    if (std::memcmp(&store.angles[i], &held[kept], sizeof(double)) != 0) continue;
    if (kept != i) {
      store.angles[kept] = store.angles[i];
      store.diagrams[kept] = std::move(store.diagrams[i]);
    }
    ++kept;
  }
  if (kept < held.size()) kept = 0;
  store.angles.resize(kept);
  store.diagrams.resize(kept);
  store.changed();
}

const std::shared_ptr<const ZKBeamBaseMaterial::Diagram>& empty_diagram() {
  static const std::shared_ptr<const ZKBeamBaseMaterial::Diagram> empty =
      std::make_shared<const ZKBeamBaseMaterial::Diagram>();
  return empty;
}

}  // namespace

ZKBeamMNHeldDiagram::ZKBeamMNHeldDiagram() : held_(empty_diagram()) {}
ZKBeamMNHeldDiagram::ZKBeamMNHeldDiagram(const Diagram& d) : held_(std::make_shared<const Diagram>(d)) {}
ZKBeamMNHeldDiagram::ZKBeamMNHeldDiagram(std::shared_ptr<const Diagram> shared)
    : held_(shared != nullptr ? std::move(shared) : empty_diagram()) {}

ZKBeamBaseMaterial::Diagram& ZKBeamMNHeldDiagram::edit() {
  auto own = std::make_shared<Diagram>(*held_);
  Diagram& d = *own;
  held_ = std::move(own);
  return d;
}

void ZKBeamMNDiagramStore::Serialize(CArchive& ar) {
  static_assert(sizeof(ZKPoint2D) == 2 * sizeof(double));
  ZKObject::Serialize(ar);
  if (ZKStepSnapshotForm::step_index() != 0) {
    serialize_snapshot_angles(ar, *this);
    return;
  }
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(angles.size());
    for (size_t i = 0; i < angles.size(); ++i) {
      const Diagram& d = diagrams[i];
      unsigned char block[kMostDiagramBytes];
      unsigned char* at = block;
      std::memcpy(at, &angles[i], sizeof(double));
      std::memcpy(at + sizeof(double), &d.A_s_aver, sizeof(double));
      at += 2 * sizeof(double);
      at = put_list(at, d.N);
      at = put_list(at, d.M);
      at = put_list(at, d.A_c);
      at = put_list(at, d.A_sc);
      at = put_list(at, d.centroid);
      ar.Write(block, static_cast<UINT>(at - block));
    }
    return;
  }
  int32_t n = 0;
  ar >> n;
  if (n < 0 || n > 1000000) throw_zk(ZKException, 303, "number_of_diagrams >= 0");
  angles.assign(n, 0.0);
  diagrams.assign(n, ZKBeamMNHeldDiagram());
  changed();
  for (int i = 0; i < n; ++i) {
    Diagram& d = diagrams[i].edit();
    ar >> angles[i] >> d.A_s_aver;
    load_list(ar, d.N);
    load_list(ar, d.M);
    load_list(ar, d.A_c);
    load_list(ar, d.A_sc);
    load_list(ar, d.centroid);
  }
}

int ZKBeamMNDiagramStore::find(double alpha) const {
  int next = 0;
  return find(alpha, next);
}

int ZKBeamMNDiagramStore::find(double alpha, int& next, int near) const {
  // The first angle not below alpha: at near or just after it when the angles there
  // bracket alpha (a direction changes little from pass to pass, and a search of the
  // building's many stores waits on a line at each halving), else searched.
  const int n = size();
  if (near >= 0 && near < n && angles[near] < alpha && (near + 1 == n || !(angles[near + 1] < alpha)))
    next = near + 1;
  else if (near >= 0 && near < n && !(angles[near] < alpha) && (near == 0 || angles[near - 1] < alpha))
    next = near;
  else
    next = static_cast<int>(std::lower_bound(angles.begin(), angles.end(), alpha) - angles.begin());
  const auto it = angles.begin() + next;
  // The angle at or above alpha first, then the one below.
  auto matches = [alpha](double a) { return a == alpha || same_angle(a, alpha); };
  if (it != angles.end() && matches(*it)) return next;
  if (it != angles.begin() && matches(*(it - 1))) return next - 1;
  return -1;
}

int ZKBeamMNDiagramStore::insert(double alpha, bool& created) {
  const int found = find(alpha);
  created = found < 0;
  if (!created) return found;
  const auto at = std::lower_bound(angles.begin(), angles.end(), alpha) - angles.begin();
  angles.insert(angles.begin() + at, alpha);
  diagrams.insert(diagrams.begin() + at, ZKBeamMNHeldDiagram());
  changed();
  return static_cast<int>(at);
}

uint64_t ZKBeamMNDiagramStore::fresh_stamp() {
  // Stores of different groups change under different locks.
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// ---- reading a diagram ----

double ZKBeamBaseMaterial::calculate_ultimate_force(const double* n_list, const double* m_list, int n, double N,
                                                    double V) {
  if (n < 1) return 0.0;
  if (N >= 0.0) return n_list[n - 1];
  const double e = std::fabs(N) > 1e-10 ? V / N : 0.0;
  const double e1 = std::min(e, 0.0);
  double N_u = 0.0;
  for (int i = 1; i < n; ++i) {
    const double f = e1 * (n_list[i - 1] - n_list[i]) + m_list[i] - m_list[i - 1];
    if (std::fabs(f) <= kTiny) continue;
    const double N_star = (m_list[i] * n_list[i - 1] - m_list[i - 1] * n_list[i]) / f;
    N_u = N_star;
    const double lower = i == 1 ? -1e20 : n_list[i - 1];
    const double upper = i == n - 1 ? 1e20 : n_list[i];
    if (is_between(N_star, lower, upper)) break;
  }
  return N_u;
}

bool ZKBeamBaseMaterial::interpolate_MN_function(const double* n_list, const double* m_list, int n, double& N,
                                                 double& M, double V, double& N_u) {
  if (n < 1) return false;
  N_u = calculate_ultimate_force(n_list, m_list, n, N, V);
  if ((N >= 0.0 && N > N_u) || (N < 0.0 && N < N_u)) N = N_u;
  if (N <= n_list[0]) {
    N = n_list[0];
    M = m_list[0];
    return true;
  }
  if (N >= n_list[n - 1]) {
    N = n_list[n - 1];
    M = m_list[n - 1];
    return true;
  }
  M = 0.0;
  for (int i = 1; i < n; ++i) {
    if (N > n_list[i]) continue;
    const double dn = n_list[i] - n_list[i - 1];
    M = std::fabs(dn) <= 1e-10 ? 0.5 * (m_list[i - 1] + m_list[i])
                               : m_list[i - 1] + (m_list[i] - m_list[i - 1]) * ((N - n_list[i - 1]) / dn);
    break;
  }
  return true;
}

int ZKBeamBaseMaterial::check_max_normal_force(int k, const double* n_list, const double* m_list, double e, int n,
                                               double lo, double hi, double& N) {
  if (N >= 0.0) return 0;
  // Fewer than three points make no parabola: no root.
  if (n < 3) return -1;
  double a = 0.0, b = 0.0, c = 0.0;
  for (int j = 0; j <= n - 3; ++j) {
    const double x0 = n_list[k + j], x1 = n_list[k + j + 1], x2 = n_list[k + j + 2];
    const double y0 = m_list[k + j], y1 = m_list[k + j + 1], y2 = m_list[k + j + 2];
    const double d0 = (x0 - x1) * (x0 - x2), d1 = (x1 - x0) * (x1 - x2), d2 = (x2 - x0) * (x2 - x1);
    if (d0 == 0.0 || d1 == 0.0 || d2 == 0.0) return -1;
    a += y0 / d0 + y1 / d1 + y2 / d2;
    b += -y0 * (x1 + x2) / d0 - y1 * (x0 + x2) / d1 - y2 * (x0 + x1) / d2;
    c += y0 * x1 * x2 / d0 + y1 * x0 * x2 / d1 + y2 * x0 * x1 / d2;
  }
  a /= n - 2;
  b /= n - 2;
  c /= n - 2;
  double root = 0.0;
  if (!solve_quadratic_eqn(a, b - e, c, root, lo - 1e-10, hi + 1e-10, 0)) return -1;
  if (root > N) {
    N = root;
    return 1;
  }
  return 0;
}

ZKBeamBaseMaterial::NumericFloors ZKBeamBaseMaterial::numeric_floors(const ZKBeamGeometry* g, double h, double b,
                                                                     double f) {
  // A floor of 0 lifts nothing: no magnitude lies below it.
  NumericFloors floors;
  if (!g) return floors;
  const double fa = std::fabs(f);
  floors.N = fa * g->area * 1e-5;
  floors.V = fa * g->area * 1e-6;
  floors.T = fa * g->torsion_moment * 1e-6;
  if (h != 0.0) floors.M_y = fa * g->inertia_y / h * 2e-6;
  if (b != 0.0) floors.M_z = fa * g->inertia_z / b * 2e-6;
  return floors;
}

void ZKBeamBaseMaterial::eliminate_num_inaccuracies(const ZKBeamGeometry* g, double h, double b, double f, double& N,
                                                    double& V_y, double& V_z, double& T, double& M_y, double& M_z) {
  eliminate_num_inaccuracies(numeric_floors(g, h, b, f), N, V_y, V_z, T, M_y, M_z);
}

// ---- building a diagram ----

void ZKBeamBaseMaterial::section_outline(const ZKBeamGeometry* g, double s, double c, std::vector<ZKPoint2D>& outline) {
  const double b = g->width, h = g->height;
  const ZKPoint2D corners[4] = {{b / 2, h / 2}, {-b / 2, h / 2}, {-b / 2, -h / 2}, {b / 2, -h / 2}};
  outline.resize(4);
  for (int i = 0; i < 4; ++i) outline[i] = rotate_coords(corners[i], s, c);
}

namespace {

// The bar material of a bar's material number; none for a number of another kind.
const ZKBeamReinfBarMaterial* bar_material(ZKFEModel* model, int id) {
  const ZKMaterial* m =
      model && id >= 1 && id <= model->materials.GetSize() ? static_cast<ZKMaterial*>(model->materials(id)) : nullptr;
  return dynamic_cast<const ZKBeamReinfBarMaterial*>(m);
}

// The bars' materials in bar order with their design strengths, a material looked up
// again only where a bar's number differs from the last one found.
class BarMaterials {
 public:
  explicit BarMaterials(ZKFEModel* model) : model_(model) {}
  // The material of a bar of number id, null for none; fresh when just looked up.
  const ZKBeamReinfBarMaterial* of(int id, bool& fresh) {
    fresh = false;
    if (id == remembered_ && material_ != nullptr) return material_;
    const ZKBeamReinfBarMaterial* bars = bar_material(model_, id);
    if (!bars) return nullptr;
    remembered_ = id;
    material_ = bars;
    f_yd = bars->design_f_yd();
    f_yvd = std::fabs(bars->F_YVD) <= 1e-10 ? bars->F_YVK / bars->GAMMA_M : bars->F_YVD;
    fresh = true;
    return bars;
  }
  double f_yd = 0.0, f_yvd = 0.0;  // of the material last found

 private:
  ZKFEModel* model_;
  int remembered_ = 0;
  const ZKBeamReinfBarMaterial* material_ = nullptr;
};

// The means of section_bars alone: the same sums in the same order, without turning the
// bars (a check reads only these of the unturned section).
void bar_mean_strengths(ZKFEModel* model, ZKBeamGeometry* g, double& f_yd_mean, double& f_yvd_mean) {
  const int n = g->number_of_bars();
  f_yd_mean = f_yvd_mean = 0.0;
  if (n < 1) return;
  BarMaterials materials(model);
  bool fresh = false;
  for (int i = 1; i <= n; ++i) {
    if (!materials.of(std::abs(static_cast<int>(g->bar_materials(i))), fresh)) continue;
    f_yd_mean += materials.f_yd;
    f_yvd_mean += materials.f_yvd;
  }
  f_yd_mean /= n;
  f_yvd_mean /= n;
}

}  // namespace

void ZKBeamBaseMaterial::unturned_bars(ZKBeamGeometry* g, std::vector<SectionBar>& bars) {
  const int n = g->number_of_bars();
  bars.resize(n > 0 ? n : 0);
  for (int i = 1; i <= n; ++i) {
    SectionBar& bar = bars[i - 1];
    bar.area = g->transf_area2glob(g->bar_areas(i));
    bar.at = {g->transf_y2glob(g->bar_coords(1)(i)), g->transf_z2glob(g->bar_coords(2)(i))};
  }
}

void ZKBeamBaseMaterial::turn_bars(const std::vector<SectionBar>& unturned, double s, double c,
                                   std::vector<SectionBar>& bars) {
  bars.resize(unturned.size());
  for (size_t i = 0; i < unturned.size(); ++i) {
    bars[i].area = unturned[i].area;
    bars[i].at = rotate_coords(unturned[i].at, s, c);
  }
}

void ZKBeamBaseMaterial::turned_bars(ZKBeamGeometry* g, double s, double c, std::vector<SectionBar>& bars) {
  const int n = g->number_of_bars();
  bars.resize(n > 0 ? n : 0);
  for (int i = 1; i <= n; ++i) {
    SectionBar& bar = bars[i - 1];
    bar.area = g->transf_area2glob(g->bar_areas(i));
    bar.at = rotate_coords({g->transf_y2glob(g->bar_coords(1)(i)), g->transf_z2glob(g->bar_coords(2)(i))}, s, c);
  }
}

void ZKBeamBaseMaterial::section_bars(ZKFEModel* model, ZKBeamGeometry* g, double s, double c, double lambda,
                                      double eps_mu, BarData& data) {
  const int n = g->number_of_bars();
  turned_bars(g, s, c, data.bars);
  data.f_yd_mean = data.f_yvd_mean = 0.0;
  if (n < 1) {
    data.eps_y = (1.0 - 2.0 * lambda) * eps_mu;
    data.eps_max = 10.0 * data.eps_y;
    return;
  }
  data.eps_y = data.eps_max = 0.0;
  BarMaterials materials(model);
  bool fresh = false;
  for (int i = 1; i <= n; ++i) {
    SectionBar& bar = data.bars[i - 1];
    bar.material = materials.of(std::abs(static_cast<int>(g->bar_materials(i))), fresh);
    if (!bar.material) continue;
    if (fresh) {
      data.eps_y = std::max(data.eps_y, materials.f_yd / bar.material->E);
      data.eps_max = std::max(data.eps_max, bar.material->EPS_YD_MAX);
    }
    data.f_yd_mean += materials.f_yd;
    data.f_yvd_mean += materials.f_yvd;
  }
  data.f_yd_mean /= n;
  data.f_yvd_mean /= n;
}

namespace {

// The six searches of a diagram are a pure function of the turned outline, the bars, the
// bar material values they read and the search settings. The same diagram comes back
// often (the same direction of a member after a step is restored, members of one
// section, the same section met by another thread), so it is kept under the bits of all
// of its inputs: a diagram met again is the one computed before, number for number,
// whichever thread computed it.
using DiagramKey = std::vector<uint64_t>;

void put_bits(DiagramKey& key, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof(bits));
  key.push_back(bits);
}

void diagram_key(const ZKBeamBaseMaterial::SectionSearch& search, const std::vector<ZKPoint2D>& outline,
                 const ZKBeamBaseMaterial::BarData& bars, double eps_small, DiagramKey& key) {
  key.clear();
  for (const double v : {search.tol, search.eta, search.lambda, search.eps_t, search.eps_2, search.eps_cu,
                         search.f_c, bars.eps_y, bars.eps_max, eps_small})
    put_bits(key, v);
  key.push_back(static_cast<uint64_t>(static_cast<uint32_t>(search.iter_max)));
  key.push_back(outline.size());
  for (const ZKPoint2D& p : outline) put_bits(key, p.x), put_bits(key, p.y);
  key.push_back(bars.bars.size());
  for (const ZKBeamBaseMaterial::SectionBar& bar : bars.bars) {
    put_bits(key, bar.area);
    put_bits(key, bar.at.x);
    put_bits(key, bar.at.y);
    key.push_back(bar.material != nullptr ? 1 : 0);
    if (bar.material == nullptr) continue;
    put_bits(key, bar.material->design_f_yd());
    put_bits(key, bar.material->E);
    put_bits(key, bar.material->E_YD_HARD);
    put_bits(key, bar.material->EPS_YD_MAX);
  }
}

struct KeyHash {
  size_t operator()(const DiagramKey& key) const {
    uint64_t h = 14695981039346656037ull;
    for (const uint64_t w : key) {
      h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
      h *= 1099511628211ull;
    }
    return static_cast<size_t>(h ^ (h >> 32));
  }
};

// The diagrams of the process, shared by all element groups and threads. An entry is
// written once and never changed; a full store starts again (the next asks compute the
// same numbers).
class KnownDiagrams {
 public:
  // The threads look up side by side; only an addition takes the store alone.
  bool find(const DiagramKey& key, std::shared_ptr<const Diagram>& d, CString& failed) {
    std::shared_lock<std::shared_mutex> guard(lock);
    const auto hit = known.find(key);
    if (hit == known.end()) return false;
    d = hit->second.diagram;
    failed = hit->second.failed.c_str();
    return true;
  }
  void add(const DiagramKey& key, const std::shared_ptr<const Diagram>& d, const CString& failed) {
    std::unique_lock<std::shared_mutex> guard(lock);
    if (known.size() >= kLimit) known.clear();
    known.emplace(key, Entry{d, std::string(failed.GetString())});
  }

 private:
  static constexpr size_t kLimit = 1 << 15;
  struct Entry {
    std::shared_ptr<const Diagram> diagram;
    std::string failed;
  };
  std::shared_mutex lock;
  std::unordered_map<DiagramKey, Entry, KeyHash> known;
};

KnownDiagrams& known_diagrams() {
  static KnownDiagrams known;
  return known;
}

}  // namespace

void ZKBeamBaseMaterial::section_search(ZKBeamGeometry* g, double f_d, double eta, double lambda, double eps_m,
                                        double eps_mu, const std::vector<ZKPoint2D>& outline, const BarData& bars,
                                        SectionSearch& search) const {
  const double b = g->width, h = g->height;
  search.tol = -(b * b * b * REL_TOL * f_d * h);
  search.iter_max = ITER_MAX;
  search.eta = eta;
  search.lambda = lambda;
  search.outline = &outline;
  search.bars = &bars.bars;
  search.eps_t = bars.eps_max;
  search.eps_2 = eps_m;
  search.eps_cu = eps_mu;
  search.f_c = f_d;
}

void ZKBeamBaseMaterial::search_diagram(const SectionSearch& search, const BarData& bars, Diagram& d,
                                        CString& failed) const {
  SectionPoint points[6];
  int ok[6];
  ok[0] = solve_for_limit_point(search, search.eps_2, points[0]);
  ok[1] = solve_for_point(search, search.eps_cu, 0.0, points[1]);
  ok[2] = solve_for_point(search, search.eps_cu, bars.eps_y, points[2]);
  ok[3] = solve_for_point(search, search.eps_cu, bars.eps_max, points[3]);
  ok[4] = solve_for_point(search, search.eps_cu / 3.0, bars.eps_max, points[4]);
  ok[5] = solve_for_limit_point(search, bars.eps_max, points[5]);
  failed.Empty();
  for (int k = 5; k >= 0; --k)
    if (!ok[k]) failed += (" " + zkint_to_zkstring(k, 0)).GetString();
  d = Diagram();
  double A_s = 0.0;
  for (int k = 0; k < 6; ++k) {
    if (!ok[k]) continue;
    d.N.push_back(points[k].N);
    d.M.push_back(points[k].M);
    d.A_c.push_back(points[k].A_c);
    d.A_sc.push_back(points[k].A_sc);
    d.centroid.push_back(points[k].centroid);
    A_s += points[k].A_s;
  }
  d.A_s_aver = d.N.empty() ? 0.0 : A_s / static_cast<double>(d.N.size());
}

void ZKBeamBaseMaterial::compute_diagram(ZKFEModel* model, ZKBeamGeometry* g, double s, double c, double f_d,
                                         double eta, double lambda, double eps_m, double eps_mu, Diagram& d,
                                         BarData& bars, CString& failed) const {
  d = *shared_diagram(model, g, s, c, f_d, eta, lambda, eps_m, eps_mu, bars, failed);
}

std::shared_ptr<const ZKBeamBaseMaterial::Diagram> ZKBeamBaseMaterial::shared_diagram(
    ZKFEModel* model, ZKBeamGeometry* g, double s, double c, double f_d, double eta, double lambda, double eps_m,
    double eps_mu, BarData& bars, CString& failed) const {
  thread_local std::vector<ZKPoint2D> outline;
  section_outline(g, s, c, outline);
  section_bars(model, g, s, c, lambda, eps_mu, bars);
  SectionSearch search;
  section_search(g, f_d, eta, lambda, eps_m, eps_mu, outline, bars, search);
  thread_local DiagramKey key;
  diagram_key(search, outline, bars, EPS_SMALL, key);
  KnownDiagrams& known = known_diagrams();
  std::shared_ptr<const Diagram> d;
  if (known.find(key, d, failed)) return d;
  auto made = std::make_shared<Diagram>();
  search_diagram(search, bars, *made, failed);
  d = std::move(made);
  known.add(key, d, failed);
  return d;
}

namespace {

CString step_label(ZKFEModel* model) {
  if (!model) return CString();
  const int i = model->current_step_id;
  ZKStep* step = i >= 1 && i <= model->steps.GetSize() ? static_cast<ZKStep*>(model->steps(i)) : nullptr;
  return step ? step->label(model) : CString();
}

ZKElementGroup* group_of(ZKFEModel* model, ZKElement* element) {
  if (!model || !element) return nullptr;
  const int i = std::abs(static_cast<int>(element->element_id.group_id));
  return i >= 1 && i <= model->element_groups.GetSize() ? &model->element_groups(i) : nullptr;
}

}  // namespace

void zk_beam_warn_diagram(ZKFEModel* model, ZKElement* element, const CString& failed) {
  ZKElementGroup* group = group_of(model, element);
  const CString element_label = element ? element->label(model, group) : CString();
  // Checks of several threads may warn at once; the message streams take one at a time.
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  zk_issue_message("ZKMaterials_Basic", 706, failed, element_label, step_label(model));
}

void ZKBeamBaseMaterial::create_new_M_N_diagram_point(ZKElement* element, int t, ZKBeamMNDiagramStore* store,
                                                      ZKBeamGeometry* g, double f_d, double& f_yd_mean,
                                                      double& f_yvd_mean, double eta, double lambda, double eps_m,
                                                      double eps_mu) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  const double alpha = store->angles[t];
  BarData bars;
  CString failed;
  store->diagrams[t] = ZKBeamMNHeldDiagram(
      shared_diagram(model, g, std::sin(alpha), std::cos(alpha), f_d, eta, lambda, eps_m, eps_mu, bars, failed));
  store->changed();
  f_yd_mean = bars.f_yd_mean;
  f_yvd_mean = bars.f_yvd_mean;
  if (!failed.IsEmpty()) zk_beam_warn_diagram(model, element, failed);
}

ZKBeamMNDiagramStore* ZKBeamBaseMaterial::diagram_store(ZKFEModel* model, ZKElement* element) {
  ZKElementGroup* group = group_of(model, element);
  if (!group) throw_zk(ZKException, 303, "element_group != nullptr");
  // The groups hold their stores at like positions: the last one found is tried first,
  // its holder sharing the note's text once found.
  static const ZKSharedNote note("BEAM_CHECK_M_N_DATA");
  thread_local int guess = 0;
  return note.found_or_made<ZKBeamMNDiagramStore>(group->data_list, guess);
}

namespace {

// The diagrams the direction alpha reads from the store: a stored angle, or a grid angle,
// alone (whether stored already or not, so that the result does not depend on which
// element met the direction first), else the two grid diagrams around it with their
// weights. make(angle) gives the position of a grid angle's diagram.
template <class Make>
void choose_diagrams(const ZKBeamMNDiagramStore& store, double alpha, int near, const ZKBeamBaseMaterial::GridStep& step,
                     Make&& make, ZKBeamBaseMaterial::DiagramChoice& c) {
  const ZKBeamBaseMaterial::GridAngles grid = ZKBeamBaseMaterial::diagram_grid_angles(alpha, step);
  int at = 0;  // the first stored angle not below alpha
  const int stored = store.find(alpha, at, near);
  if (stored >= 0) {
    c.used[0] = stored;
  } else if (same_angle(alpha, grid.alpha_lo)) {
    c.used[0] = make(grid.alpha_lo);
  } else if (same_angle(alpha, grid.alpha_hi)) {
    c.used[0] = make(grid.hi_key);
  } else {
    // Mostly both grid diagrams are stored already, side by side where the direction
    // would go: found there they need no search of their own.
    if (grid.alpha_hi <= M_PI && at >= 1 && at < store.size() && store.angles[at - 1] == grid.alpha_lo &&
        store.angles[at] == grid.alpha_hi) {
      c.used[0] = at - 1;
      c.used[1] = at;
    } else if (grid.alpha_hi > M_PI) {
      c.used[1] = make(grid.hi_key);
      c.used[0] = make(grid.alpha_lo);
    } else {
      c.used[0] = make(grid.alpha_lo);
      c.used[1] = make(grid.alpha_hi);
    }
    c.weight[0] = grid.w_lo;
    c.weight[1] = grid.w_hi;
    c.count = 2;
  }
}

}  // namespace

void ZKBeamBaseMaterial::diagram_context(ZKFEModel* model, ZKElement* element, ZKBeamGeometry* g, double, double,
                                         DiagramContext& context) const {
  context.store = diagram_store(model, element);
  context.grid = diagram_grid_step(ALPHA_STEP);
  bar_mean_strengths(model, g, context.f_yd_mean, context.f_yvd_mean);
}

int ZKBeamBaseMaterial::calculate_M_N_diagram(ZKElement* element, ZKBeamGeometry* g, double eta, double lambda,
                                              double eps_m, double eps_mu, double f_d, ZKBeam_3DElemNLParams*,
                                              double& N, double& M_y, double& M_z, double& e_y, double& e_z,
                                              DiagramResult& result) const {
  DiagramContext context;
  diagram_context(FE_Model_Ptr.get(), element, g, lambda, eps_mu, context);
  return read_M_N_diagram(context, element, g, eta, lambda, eps_m, eps_mu, f_d, N, M_y, M_z, e_y, e_z, result);
}

int ZKBeamBaseMaterial::read_M_N_diagram(const DiagramContext& context, ZKElement* element, ZKBeamGeometry* g,
                                         double eta, double lambda, double eps_m, double eps_mu, double f_d,
                                         double& N, double& M_y, double& M_z, double& e_y, double& e_z,
                                         DiagramResult& result) const {
  const double N0 = N;
  double alpha = 0.0;
  if (std::fabs(M_y) > 1e-10 || std::fabs(M_z) > 1e-10) {
    alpha = std::atan2(M_z, M_y);
  } else if (g->number_of_bars() > 0) {
    double A = 0.0, sy = 0.0, sz = 0.0;
    for (int i = 1; i <= g->number_of_bars(); ++i) {
      const double a = g->transf_area2glob(g->bar_areas(i));
      A += a;
      sy += g->transf_y2glob(g->bar_coords(1)(i)) * a;
      sz += g->transf_z2glob(g->bar_coords(2)(i)) * a;
    }
    const double y = A != 0.0 ? sy / A : 0.0, z = A != 0.0 ? sz / A : 0.0;
    if (std::fabs(y) > 1e-10 || std::fabs(z) > 1e-10) alpha = std::atan2(z, y) - M_PI / 2.0;
  }
  result.sin_a = std::sin(alpha);
  result.cos_a = std::cos(alpha);
  const double V = std::sqrt(e_y * e_y + e_z * e_z);

  ZKBeamMNDiagramStore* store = context.store;
  int created = 0;
  // The position of the angle's diagram, made when absent; an insertion at or before a
  // position kept in used moves that one on.
  DiagramChoice choice;
  auto make = [&](double angle) {
    bool fresh = false;
    const int i = store->insert(angle, fresh);
    if (fresh) {
      for (int& u : choice.used)
        if (u >= i) ++u;
      double f_yd_mean = 0.0, f_yvd_mean = 0.0;
      create_new_M_N_diagram_point(element, i, store, g, f_d, f_yd_mean, f_yvd_mean, eta, lambda, eps_m, eps_mu);
      ++created;
    }
    return i;
  };
  // A context of another step (not this material's) has its grid made here.
  const bool own_grid = std::memcmp(&context.grid.step, &ALPHA_STEP, sizeof(double)) == 0;
  choose_diagrams(*store, alpha, context.near, own_grid ? context.grid : diagram_grid_step(ALPHA_STEP), make, choice);
  result.alpha = alpha;
  result.choice = choice;
  const int* used = choice.used;
  double weight[2] = {choice.weight[0], choice.weight[1]};
  int count = choice.count;

  // Each diagram read at N0; a diagram without converged points is left out.
  struct Read {
    double N, M, A_c, A_sc, A_s_aver, N_u;
    ZKPoint2D centroid;
  } read[2];
  bool ok[2] = {false, false};
  for (int k = 0; k < count; ++k) {
    const Diagram& d = store->diagrams[used[k]];
    const int n = static_cast<int>(d.N.size());
    Read& r = read[k];
    if (n < 1) continue;
    ok[k] = true;
    // What interpolate_MN_function gives, the segment inside the list found once for the
    // moment and the other lists.
    const double* n_list = d.N.data();
    r.N = N0;
    r.N_u = calculate_ultimate_force(n_list, d.M.data(), n, r.N, V);
    if ((r.N >= 0.0 && r.N > r.N_u) || (r.N < 0.0 && r.N < r.N_u)) r.N = r.N_u;
    const bool inside = !(r.N <= n_list[0]) && !(r.N >= n_list[n - 1]);
    if (!inside) {
      const int end = r.N <= n_list[0] ? 0 : n - 1;
      r.N = n_list[end];
      r.M = d.M.data()[end];
    }
    const DiagramSegment at(n_list, n, r.N);
    if (inside) r.M = at.value(d.M.data());
    r.A_c = at.value(d.A_c.data());
    r.A_sc = at.value(d.A_sc.data());
    r.A_s_aver = 0.0;
    r.centroid = {0.0, 0.0};
    if (!context.reads_centroid) continue;
    r.A_s_aver = d.A_s_aver;
    r.centroid = {at.value(d.centroid.data(), &ZKPoint2D::x), at.value(d.centroid.data(), &ZKPoint2D::y)};
  }
  if (count == 2 && ok[0] != ok[1]) {
    // One diagram has no point: the other one alone.
    if (ok[1]) read[0] = read[1];
    count = 1;
    ok[0] = true;
    weight[0] = 1.0;
  }
  result.f_yd_mean = context.f_yd_mean;
  result.f_yvd_mean = context.f_yvd_mean;
  result.valid = ok[0];
  if (!result.valid) return created;
  double M;
  if (count == 1) {
    const Read& r = read[0];
    N = r.N, M = r.M, result.A_c = r.A_c, result.A_sc = r.A_sc, result.A_s_aver = r.A_s_aver;
    result.centroid = r.centroid;
    result.N_u = r.N_u;
  } else {
    const double a = weight[0], b = weight[1];
    const Read &lo = read[0], &hi = read[1];
    N = a * lo.N + b * hi.N;
    M = a * lo.M + b * hi.M;
    result.A_c = a * lo.A_c + b * hi.A_c;
    result.A_sc = a * lo.A_sc + b * hi.A_sc;
    result.N_u = a * lo.N_u + b * hi.N_u;
    result.centroid = {a * lo.centroid.x + b * hi.centroid.x, a * lo.centroid.y + b * hi.centroid.y};
    result.A_s_aver = 0.5 * (lo.A_s_aver + hi.A_s_aver);
  }
  M_y = M * result.cos_a;
  M_z = M * result.sin_a;
  if (std::fabs(N0) > 1e-10) {
    const double r = std::fabs(N / N0);
    if (r < 1.0) e_y *= r, e_z *= r;
  }
  return created;
}
