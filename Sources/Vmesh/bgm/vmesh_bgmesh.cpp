// Background-mesh files. A mesh file holds a mesh record, a count record and the node
// and element sections; a listing file names further mesh files. Every node imposes its
// size on the octree; every element is sampled recursively until each of its edges is
// short against the octree cells its sizes ask for.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Vmesh/vmesh_bgmesh.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/zelto_glue.h"

namespace {

constexpr int kLineBuffer = 10240;
constexpr int kNameLength = 512;
constexpr int kMaxFiles = 100000;
constexpr int kDepthGuard = 40;
constexpr double kSizeFactor = 0.85;

enum { NODES, EDGES, TRIAS, QUADS, TETRAS, PYRAMS, WEDGES, HEXAS, KINDS };

struct bg_state {
  FILE* file = nullptr;
  std::string name;
  long line = 0;
  char buffer[kLineBuffer] = {};
  int multiple = 0;
  double level_size[40] = {};
  double FR = 0.0;
  int msize_type = 0;
  long counts[KINDS] = {};
  // Indexed by node id - 1, only when the file has elements.
  std::vector<double> coords;
  std::vector<float> sizes;
  std::vector<int16_t> levels;
  std::vector<char> read;  // the node's record has been met
  std::vector<FILE*> open;  // the listing file and the file it names
};
bg_state bg;

void where() {
  vmesh_output_message(stderr, "Background mesh file %s, line %ld\n", bg.name.c_str(), bg.line);
}

#define BG_ERROR(kind, number, ...)                                          \
  do {                                                                       \
    where();                                                                 \
    VMESH_ERROR(kind, number, "vmesh_build_octree_bg_mesh", __VA_ARGS__);    \
  } while (0)

void free_arrays() {
  bg.coords = {};
  bg.sizes = {};
  bg.levels = {};
  bg.read = {};
}

double cell_size(int k) {
  if (k < 0) return vmesh_mesh.root_size * std::ldexp(1.0, -k);
  if (k < 40) return bg.level_size[k];
  double s = bg.level_size[39];
  for (int i = 39; i < k; ++i) s *= 0.5;
  return s;
}

int16_t level_of(double h) {
  const double a = std::fabs(h);
  if (!(a > 0.0) || !std::isfinite(a)) return 0;
  // A size far below the root's gives a level beyond any depth (and beyond an int): the
  // depth limit takes it.
  const double l = std::log2(bg.FR / a) + 5e-5;
  if (!(l > 0.0)) return 0;
  return static_cast<int16_t>(std::min(l, 1000.0));
}

bool outside(const double P[3]) {
  for (int j = 0; j < 3; ++j)
    if (P[j] < vmesh_octree.box[j] || P[j] > vmesh_octree.box[j + 3]) return true;
  return false;
}

void refine_at(const double P[3], int level, double h) {
  vmesh_refine_octree_point(vmesh_mesh.root_octant, level, P[0], P[1], P[2], h, 0.5, 1);
}

// A point made from others: the mean of their absolute sizes, negative when one of them
// lies outside and so does the new point.
vmesh_bg_point_rec mean_point(const vmesh_bg_point_rec* const* from, int n, bool always_signed) {
  vmesh_bg_point_rec r{};
  double h = 0.0;
  bool negative = false;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < 3; ++j) r.P[j] += from[i]->P[j] / n;
    h += std::fabs(from[i]->size) / n;
    negative = negative || from[i]->size < 0.0;
  }
  r.size = ((negative || always_signed) && outside(r.P)) ? -h : h;
  r.level = level_of(r.size);
  return r;
}
vmesh_bg_point_rec midpoint(const vmesh_bg_point_rec& a, const vmesh_bg_point_rec& b) {
  const vmesh_bg_point_rec* f[2] = {&a, &b};
  return mean_point(f, 2, false);
}

// Imposes the size at a point made from the points given.
void sample(const vmesh_bg_point_rec& p, bool from_negative) {
  double P[3] = {p.P[0], p.P[1], p.P[2]};
  double h = std::fabs(p.size);
  if (from_negative && outside(P)) h = vmesh_clip_point_to_octree_box(P, h);
  const int level = level_of(h);
  if (level >= 1) refine_at(P, level, h);
}

double gap2(const vmesh_bg_point_rec& a, const vmesh_bg_point_rec& b) {
  double d = 0.0;
  for (int j = 0; j < 3; ++j) d += (a.P[j] - b.P[j]) * (a.P[j] - b.P[j]);
  return d;
}

// Splits are counted once an element is no longer than the root's diagonal: only from there
// on can they refine anything. The halvings of a larger one (a node far outside the model)
// are counted apart, and so are its pieces that are still larger than the root: near the
// short edge of a thin element they double in number with every halving. Past either
// bound such a piece is sampled once, at its centre.
constexpr int kOuterGuard = 200;
constexpr long kOuterPieces = 1L << 12;
int depth = 0, outer_depth = 0;
long outer_pieces = 0;
struct depth_scope {
  explicit depth_scope(bool outer) : outer(outer) {
    ++(outer ? outer_depth : depth);
    if (outer) ++outer_pieces;
  }
  ~depth_scope() { --(outer ? outer_depth : depth); }
  bool outer;
};

bool larger_than_root(const double* l2, int n) {
  const double R = vmesh_mesh.root_size;
  for (int e = 0; e < n; ++e)
    if (l2[e] > 3.0 * R * R) return true;
  return false;
}

bool guard_reached(bool outer) {
  return outer ? outer_depth >= kOuterGuard || outer_pieces >= kOuterPieces : depth >= kDepthGuard;
}

// A point outside the box is moved into it and its size grows by half the distance moved;
// past the root's size (F R) that size has no level. An element that lies that far from
// the octree box therefore imposes nothing, however finely it is split. The distance is
// bounded from below along the axes and the diagonals: for n with components -1, 0, 1, the
// distance moved is at least n.P less the box's largest n.B.
bool beyond_reach(const vmesh_bg_point_rec* const* p, int n) {
  const double* box = vmesh_octree.box;
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      for (int c = -1; c <= 1; ++c) {
        if (a == 0 && b == 0 && c == 0) continue;
        const int d[3] = {a, b, c};
        double reach = 0.0;  // the box's largest n.B
        for (int j = 0; j < 3; ++j) reach += d[j] * (d[j] > 0 ? box[j + 3] : box[j]);
        double nearest = HUGE_VAL;
        for (int i = 0; i < n; ++i)
          nearest = std::min(nearest, a * p[i]->P[0] + b * p[i]->P[1] + c * p[i]->P[2]);
        if (0.5 * (nearest - reach) > bg.FR) return true;
      }
  return false;
}

// The first `need` integers of a record.
bool read_ints(const char* s, long* out, int need) {
  for (int i = 0; i < need; ++i) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (end == s || errno != 0) return false;
    out[i] = v;
    s = end;
  }
  return true;
}

// How many integers the record holds, up to `most`.
int count_ints(const char* s, long* out, int most) {
  int n = 0;
  while (n < most) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (end == s || errno != 0) break;
    out[n++] = v;
    s = end;
  }
  return n;
}

void read_file(const std::string& name);

// ---- listing files ----

void read_listing(const char* line) {
  if (bg.multiple != 0) BG_ERROR(VMESH_MANIP_ERROR, 3727, nullptr);
  long v[3];
  if (!read_ints(line, v, 3)) BG_ERROR(VMESH_INPUT_ERROR, 3729, nullptr);
  const long files = v[1], naming = v[2];
  if (naming < -1 || naming > 1) BG_ERROR(VMESH_INPUT_ERROR, 4043, nullptr);
  if (naming >= 0 && files > kMaxFiles - naming) BG_ERROR(VMESH_INPUT_ERROR, 4041, "%ld", kMaxFiles - naming);
  bg.multiple = 1;
  const std::string base = vmesh_settings.o.names[2];
  for (long j = 0; j < files; ++j) {
    std::string name;
    if (naming == -1) {
      const char* l = vmesh_get_next_relevant_line();
      const std::size_t n = std::strcspn(l, " \t\r\n");
      if (n == 0) BG_ERROR(VMESH_MANIP_ERROR, 3864, nullptr);
      name.assign(l, n);
    } else {
      name = base + "." + std::to_string(naming + j);
    }
    // A composed name is bounded like a listed one.
    if (name.size() > static_cast<std::size_t>(kNameLength)) BG_ERROR(VMESH_INPUT_ERROR, 4042, "%s", name.c_str());
    FILE* file = bg.file;
    const std::string listing = bg.name;
    const long line_count = bg.line;
    bg.file = nullptr;
    read_file(name);
    bg.file = file, bg.name = listing, bg.line = line_count;
  }
  bg.multiple = 0;
}

// ---- mesh files ----

void read_counts(int mesh_type) {
  int fields = 0, error = 0;
  int kinds[8] = {};
  switch (mesh_type) {
    case 3: fields = 4, error = 3731, kinds[0] = NODES, kinds[1] = EDGES, kinds[2] = TRIAS, kinds[3] = TETRAS; break;
    case 4: fields = 4, error = 3732, kinds[0] = NODES, kinds[1] = EDGES, kinds[2] = QUADS, kinds[3] = HEXAS; break;
    case 7:
      fields = 8, error = 3733;
      for (int k = 0; k < 8; ++k) kinds[k] = k;
      break;
    default: BG_ERROR(VMESH_MANIP_ERROR, 3165, nullptr);
  }
  long v[8];
  if (!read_ints(vmesh_get_next_relevant_line(), v, fields)) BG_ERROR(VMESH_INPUT_ERROR, error, nullptr);
  for (long& c : bg.counts) c = 0;
  for (int k = 0; k < fields; ++k) bg.counts[kinds[k]] = v[k];
  for (long c : bg.counts)
    if (c < 0) BG_ERROR(VMESH_INPUT_ERROR, 3754, nullptr);
  const long* c = bg.counts;
  if (c[NODES] == 0) BG_ERROR(VMESH_INPUT_ERROR, 3750, nullptr);
  if (c[EDGES] > 0 && c[NODES] <= 1) BG_ERROR(VMESH_INPUT_ERROR, 3751, nullptr);
  if (c[TRIAS] > 0 && c[NODES] <= 2) BG_ERROR(VMESH_INPUT_ERROR, 3752, nullptr);
  if (c[TETRAS] > 0 && c[NODES] <= 3) BG_ERROR(VMESH_INPUT_ERROR, 3753, nullptr);
}

void read_node() {
  const char* l = vmesh_get_next_relevant_line();
  long id = 0;
  double x[4];
  char* end = nullptr;
  errno = 0;
  id = std::strtol(l, &end, 10);
  bool ok = end != l && errno == 0;
  for (int j = 0; ok && j < 4; ++j) {
    const char* s = end;
    x[j] = std::strtod(s, &end);
    // nan and inf are no coordinates or sizes.
    ok = end != s && std::isfinite(x[j]);
  }
  if (!ok) BG_ERROR(VMESH_INPUT_ERROR, 3734, nullptr);
  if (id < 1 || id > bg.counts[NODES]) BG_ERROR(VMESH_INPUT_ERROR, 3742, nullptr);
  const bool arrays = !bg.read.empty();
  // A node given twice would leave another without a record (and size 0).
  if (arrays && bg.read[id - 1] != 0) BG_ERROR(VMESH_INPUT_ERROR, 3742, nullptr);
  const double R = vmesh_mesh.root_size, K = vmesh_settings.o.bg_factor;
  const double msize = x[3];
  double h = 0.0;
  int level = 0;
  if (msize > 0.0) {
    h = K * msize / kSizeFactor;
    level = level_of(h);
  } else if (msize == 0.0) {
    if (bg.msize_type == 1) BG_ERROR(VMESH_INPUT_ERROR, 4045, nullptr);
    h = R / kSizeFactor;
  } else {
    if (bg.msize_type == 0 || bg.msize_type == 1) BG_ERROR(VMESH_INPUT_ERROR, 3755, nullptr);
    h = R / kSizeFactor;
  }
  double P[3] = {x[0], x[1], x[2]};
  const bool out = outside(P);
  if (level > vmesh_octree.max_depth) {
    level = vmesh_octree.max_depth;
    h = 0.5 * vmesh_octree.min_size * vmesh_settings.eff_octant_excess;
    VMESH_WARNING(8031, "%ld %e", id, h * kSizeFactor);
    ++vmesh_run.warning_count;
  }
  if (arrays) {
    for (int j = 0; j < 3; ++j) bg.coords[3 * (id - 1) + j] = P[j];
    bg.sizes[id - 1] = static_cast<float>(out ? -h : h);
    bg.levels[id - 1] = static_cast<int16_t>(level);
    bg.read[id - 1] = 1;
  }
  if (level <= 0) return;
  if (!out) {
    refine_at(P, level, h);
    return;
  }
  h = vmesh_clip_point_to_octree_box(P, h);
  level = level_of(h);
  if (level > 0) refine_at(P, level, h);
}

vmesh_bg_point_rec node_point(long id) {
  vmesh_bg_point_rec p{};
  for (int j = 0; j < 3; ++j) p.P[j] = bg.coords[3 * (id - 1) + j];
  p.size = bg.sizes[id - 1];
  p.level = bg.levels[id - 1];
  return p;
}

// An element record: its id and corner node ids, validated.
void read_element(int kind, int corners, long* nodes) {
  static const int record_errors[KINDS] = {0, 3735, 3736, 3737, 3738, 3739, 3740, 3741};
  static const int number_errors[KINDS] = {0, 3743, 3744, 3745, 3746, 3747, 3748, 3749};
  long v[9];
  if (!read_ints(vmesh_get_next_relevant_line(), v, corners + 1))
    BG_ERROR(VMESH_INPUT_ERROR, record_errors[kind], nullptr);
  if (v[0] < 1 || v[0] > bg.counts[kind]) BG_ERROR(VMESH_INPUT_ERROR, number_errors[kind], nullptr);
  for (int i = 0; i < corners; ++i) {
    nodes[i] = v[i + 1];
    if (nodes[i] < 1 || nodes[i] > bg.counts[NODES]) BG_ERROR(VMESH_INPUT_ERROR, 3757, "%d", i + 1);
  }
  if (kind == EDGES || kind == TRIAS || kind == QUADS || kind == TETRAS)
    for (int i = 0; i < corners; ++i)
      for (int j = i + 1; j < corners; ++j)
        if (nodes[i] == nodes[j]) BG_ERROR(VMESH_INPUT_ERROR, 3756, nullptr);
}

void tetra(const vmesh_bg_point_rec& a, const vmesh_bg_point_rec& b, const vmesh_bg_point_rec& c,
           const vmesh_bg_point_rec& d, const int mark[4]) {
  const vmesh_bg_point_rec* p[4] = {&a, &b, &c, &d};
  const double l2[6] = {gap2(a, b), gap2(a, c), gap2(a, d), gap2(b, c), gap2(b, d), gap2(c, d)};
  vmesh_refine_octree_bg_tetra(p, l2, mark);
}

vmesh_bg_point_rec centre(const std::vector<vmesh_bg_point_rec>& pts) {
  std::vector<const vmesh_bg_point_rec*> f;
  for (const auto& p : pts) f.push_back(&p);
  return mean_point(f.data(), static_cast<int>(f.size()), true);
}

// Four tetrahedra over a quadrilateral face and a volume centre, each marked on the face.
void face_fan(const std::vector<vmesh_bg_point_rec>& face, const vmesh_bg_point_rec& V) {
  const vmesh_bg_point_rec F = centre(face);
  static const int mark[4] = {0, 0, 0, 1};
  for (int i = 0; i < 4; ++i) tetra(face[i], face[(i + 1) % 4], F, V, mark);
}

void sample_element(int kind, const long* n) {
  outer_pieces = 0;
  std::vector<vmesh_bg_point_rec> p;
  const int corners[KINDS] = {0, 2, 3, 4, 4, 5, 6, 8};
  for (int i = 0; i < corners[kind]; ++i) p.push_back(node_point(n[i]));
  switch (kind) {
    case EDGES: vmesh_refine_octree_bg_edge(p[0], p[1], gap2(p[0], p[1])); break;
    case TRIAS: {
      const vmesh_bg_point_rec* f[3] = {&p[0], &p[1], &p[2]};
      const double l2[3] = {gap2(p[0], p[1]), gap2(p[1], p[2]), gap2(p[2], p[0])};
      const int mark[3] = {1, 1, 1};
      vmesh_refine_octree_bg_face(f, l2, mark);
      break;
    }
    case QUADS: {
      const vmesh_bg_point_rec C = centre(p);
      for (int i = 0; i < 4; ++i) {
        const vmesh_bg_point_rec& a = p[i];
        const vmesh_bg_point_rec& b = p[(i + 1) % 4];
        const vmesh_bg_point_rec* f[3] = {&a, &b, &C};
        const double l2[3] = {gap2(a, b), gap2(b, C), gap2(C, a)};
        const int mark[3] = {1, 0, 0};
        vmesh_refine_octree_bg_face(f, l2, mark);
      }
      break;
    }
    case TETRAS: {
      const int mark[4] = {1, 1, 1, 1};
      tetra(p[0], p[1], p[2], p[3], mark);
      break;
    }
    case PYRAMS: {
      const vmesh_bg_point_rec C = centre({p[0], p[1], p[2], p[3]});
      const int mark[4] = {0, 0, 1, 1};
      for (int i = 0; i < 4; ++i) tetra(p[i], p[(i + 1) % 4], C, p[4], mark);
      break;
    }
    case WEDGES: {
      const vmesh_bg_point_rec V = centre(p);
      const int mark[4] = {0, 0, 0, 1};
      tetra(p[0], p[1], p[2], V, mark);
      tetra(p[5], p[4], p[3], V, mark);
      static const int faces[3][4] = {{0, 3, 4, 1}, {1, 4, 5, 2}, {2, 5, 3, 0}};
      for (const auto& f : faces) face_fan({p[f[0]], p[f[1]], p[f[2]], p[f[3]]}, V);
      break;
    }
    case HEXAS: {
      const vmesh_bg_point_rec V = centre(p);
      static const int faces[6][4] = {{0, 1, 2, 3}, {0, 4, 5, 1}, {1, 5, 6, 2},
                                      {2, 6, 7, 3}, {3, 7, 4, 0}, {7, 6, 5, 4}};
      for (const auto& f : faces) face_fan({p[f[0]], p[f[1]], p[f[2]], p[f[3]]}, V);
      break;
    }
    default: break;
  }
}

void read_mesh(const char* line) {
  long v[3];
  const int given = count_ints(line, v, 3);
  if (given < 2) BG_ERROR(VMESH_INPUT_ERROR, 3730, nullptr);
  bg.msize_type = 0;
  if (given == 3) {
    if (v[2] < -1 || v[2] > 1) BG_ERROR(VMESH_INPUT_ERROR, 4044, nullptr);
    bg.msize_type = static_cast<int>(v[2]);
  }
  const long mesh_type = v[0], degree = v[1];
  if (degree == 2) {
    VMESH_WARNING(8000, nullptr);
    ++vmesh_run.warning_count;
  } else if (degree == 3) {
    VMESH_WARNING(8332, nullptr);
    ++vmesh_run.warning_count;
  } else if (degree != 1) {
    BG_ERROR(VMESH_MANIP_ERROR, 3164, nullptr);
  }
  const double R = vmesh_mesh.root_size;
  for (int k = 0; k < 40; ++k) bg.level_size[k] = R * std::ldexp(1.0, -k);
  bg.FR = vmesh_settings.eff_octant_excess * R;
  if (mesh_type != 3 && mesh_type != 4 && mesh_type != 7) BG_ERROR(VMESH_MANIP_ERROR, 3165, nullptr);
  read_counts(static_cast<int>(mesh_type));
  bool elements = false;
  for (int k = EDGES; k < KINDS; ++k) elements = elements || bg.counts[k] != 0;
  if (elements) {
    const std::size_t n = static_cast<std::size_t>(bg.counts[NODES]);
    try {
      bg.coords.assign(3 * n, 0.0);
      bg.sizes.assign(n, 0.0f);
      bg.levels.assign(n, 0);
      bg.read.assign(n, 0);
    } catch (const std::bad_alloc&) {
      free_arrays();
      BG_ERROR(VMESH_ALLOC_ERROR, 3020, nullptr);
    }
  }
  for (long i = 0; i < bg.counts[NODES]; ++i) read_node();
  static const int corners[KINDS] = {0, 2, 3, 4, 4, 5, 6, 8};
  for (int kind = EDGES; kind < KINDS; ++kind)
    for (long i = 0; i < bg.counts[kind]; ++i) {
      long nodes[8];
      read_element(kind, corners[kind], nodes);
      sample_element(kind, nodes);
    }
  free_arrays();
}

void read_file(const std::string& name) {
  bg.name = name;
  bg.line = 0;
  bg.file = std::fopen(name.c_str(), "r");
  if (bg.file == nullptr) VMESH_ERROR(VMESH_FILE_ERROR, 3004, "vmesh_build_octree_bg_mesh", "%s", name.c_str());
  bg.open.push_back(bg.file);
  const char* line = vmesh_get_next_relevant_line();
  long first = 0;
  if (!read_ints(line, &first, 1)) BG_ERROR(VMESH_INPUT_ERROR, 3728, nullptr);
  if (first == 0)
    read_listing(line);
  else
    read_mesh(line);
  bg.open.pop_back();
  std::fclose(bg.file);
  bg.file = nullptr;
}

}  // namespace

// ---- lines ----

char* vmesh_get_next_relevant_line() {
  for (;;) {
    if (std::fgets(bg.buffer, kLineBuffer, bg.file) == nullptr) {
      if (std::feof(bg.file)) BG_ERROR(VMESH_INPUT_ERROR, 3014, nullptr);
      BG_ERROR(VMESH_INPUT_ERROR, 3015, nullptr);
    }
    ++bg.line;
    char* s = bg.buffer;
    while (*s == ' ') ++s;
    if (*s == '\n' || *s == '\r' || *s == '#' || *s == '\0') continue;
    return s;
  }
}

// ---- sampling ----

double vmesh_get_bg_split_ratio(double l2, int a, int b) {
  if (a == 0 && b == 0) return 0.0;
  const int c = std::min(a, b), f = std::max(a, b);
  const double lambda =
      (cell_size(a) + cell_size(b)) / 4.0 + 2.0 * cell_size(c) + (std::ldexp(1.0, f - c) - 1.0) * 2.0 * cell_size(f);
  return l2 / (lambda * lambda);
}

void vmesh_refine_octree_bg_edge(const vmesh_bg_point_rec& a, const vmesh_bg_point_rec& b, double l2) {
  const vmesh_bg_point_rec* ends[2] = {&a, &b};
  if (beyond_reach(ends, 2)) return;
  const vmesh_bg_point_rec M = midpoint(a, b);
  const bool negative = a.size < 0.0 || b.size < 0.0;
  const bool outer = larger_than_root(&l2, 1);
  if (vmesh_get_bg_split_ratio(l2, a.level, b.level) < 1.0 || guard_reached(outer)) {
    sample(M, negative);
    return;
  }
  depth_scope scope(outer);
  vmesh_refine_octree_bg_edge(a, M, 0.25 * l2);
  vmesh_refine_octree_bg_edge(b, M, 0.25 * l2);
}

void vmesh_refine_octree_bg_face(const vmesh_bg_point_rec* const p[3], const double l2[3], const int mark[3]) {
  const int ends[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  bool small = true;
  for (int e = 0; e < 3; ++e)
    small = small && vmesh_get_bg_split_ratio(l2[e], p[ends[e][0]]->level, p[ends[e][1]]->level) < 1.0;
  if (beyond_reach(p, 3)) return;
  const bool negative = p[0]->size < 0.0 || p[1]->size < 0.0 || p[2]->size < 0.0;
  const bool outer = larger_than_root(l2, 3);
  if (small || guard_reached(outer)) {
    sample(mean_point(p, 3, false), negative);
    return;
  }
  vmesh_bg_point_rec M[3];  // on edges ab, bc, ca
  for (int e = 0; e < 3; ++e) {
    M[e] = midpoint(*p[ends[e][0]], *p[ends[e][1]]);
    if (mark[e] != 0 && p[ends[e][0]]->size > 0.0 && p[ends[e][1]]->size > 0.0 && M[e].level > 0)
      sample(M[e], false);
  }
  const double q[3] = {0.25 * l2[0], 0.25 * l2[1], 0.25 * l2[2]};
  depth_scope scope(outer);
  {
    const vmesh_bg_point_rec* t[3] = {p[0], &M[0], &M[2]};
    const double l[3] = {q[0], q[1], q[2]};
    const int m[3] = {mark[0], 0, mark[2]};
    vmesh_refine_octree_bg_face(t, l, m);
  }
  {
    const vmesh_bg_point_rec* t[3] = {&M[0], p[1], &M[1]};
    const double l[3] = {q[0], q[1], q[2]};
    const int m[3] = {mark[0], mark[1], 0};
    vmesh_refine_octree_bg_face(t, l, m);
  }
  {
    const vmesh_bg_point_rec* t[3] = {&M[2], &M[1], p[2]};
    const double l[3] = {q[0], q[1], q[2]};
    const int m[3] = {0, mark[1], mark[2]};
    vmesh_refine_octree_bg_face(t, l, m);
  }
  {
    const vmesh_bg_point_rec* t[3] = {&M[0], &M[1], &M[2]};
    const double l[3] = {q[2], q[0], q[1]};
    const int m[3] = {0, 0, 0};
    vmesh_refine_octree_bg_face(t, l, m);
  }
}

void vmesh_refine_octree_bg_tetra(const vmesh_bg_point_rec* const p[4], const double l2[6], const int mark[4]) {
  // Edge e joins corners ends[e]; it lies on the two faces opposite the other corners.
  static const int ends[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  auto edge = [](int i, int j) {
    if (i > j) std::swap(i, j);
    return i == 0 ? j - 1 : (i == 1 ? j + 1 : 5);
  };
  bool small = true;
  for (int e = 0; e < 6; ++e)
    small = small && vmesh_get_bg_split_ratio(l2[e], p[ends[e][0]]->level, p[ends[e][1]]->level) < 1.0;
  if (beyond_reach(p, 4)) return;
  bool negative = false;
  for (int i = 0; i < 4; ++i) negative = negative || p[i]->size < 0.0;
  const bool outer = larger_than_root(l2, 6);
  if (small || guard_reached(outer)) {
    sample(mean_point(p, 4, false), negative);
    return;
  }
  vmesh_bg_point_rec M[6];
  for (int e = 0; e < 6; ++e) {
    const int i = ends[e][0], j = ends[e][1];
    M[e] = midpoint(*p[i], *p[j]);
    bool on_marked = false;
    for (int k = 0; k < 4; ++k)
      if (k != i && k != j && mark[k] != 0) on_marked = true;
    if (on_marked && p[i]->size > 0.0 && p[j]->size > 0.0 && M[e].level > 0) sample(M[e], false);
  }
  depth_scope scope(outer);
  // Corner tetrahedra: corner i keeps its place, the others move to the midpoints of the
  // edges from i; every edge of a corner tetrahedron halves the edge of the same corners.
  for (int i = 0; i < 4; ++i) {
    const vmesh_bg_point_rec* t[4];
    for (int k = 0; k < 4; ++k) t[k] = k == i ? p[i] : &M[edge(i, k)];
    double l[6];
    for (int e = 0; e < 6; ++e) l[e] = 0.25 * l2[e];
    int m[4];
    for (int k = 0; k < 4; ++k) m[k] = k == i ? 0 : mark[k];
    vmesh_refine_octree_bg_tetra(t, l, m);
  }
  // The inner octahedron around its diagonal of middle length.
  const double U = gap2(M[edge(0, 3)], M[edge(1, 2)]);
  const double V = gap2(M[edge(1, 3)], M[edge(0, 2)]);
  const double W = gap2(M[edge(2, 3)], M[edge(0, 1)]);
  int diagonal;
  if (U < V)
    diagonal = W < U ? 0 : (V < W ? 1 : 2);
  else
    diagonal = W < V ? 1 : (U < W ? 0 : 2);
  // Diagonal ends and the equator around it, in cyclic order.
  static const int axes[3][2][2] = {{{0, 3}, {1, 2}}, {{1, 3}, {0, 2}}, {{2, 3}, {0, 1}}};
  static const int rings[3][4][2] = {{{0, 1}, {0, 2}, {2, 3}, {1, 3}},
                                     {{0, 1}, {0, 3}, {2, 3}, {1, 2}},
                                     {{0, 2}, {0, 3}, {1, 3}, {1, 2}}};
  const vmesh_bg_point_rec& X = M[edge(axes[diagonal][0][0], axes[diagonal][0][1])];
  const vmesh_bg_point_rec& Y = M[edge(axes[diagonal][1][0], axes[diagonal][1][1])];
  for (int r = 0; r < 4; ++r) {
    const auto& e0 = rings[diagonal][r];
    const auto& e1 = rings[diagonal][(r + 1) % 4];
    const vmesh_bg_point_rec& A = M[edge(e0[0], e0[1])];
    const vmesh_bg_point_rec& B = M[edge(e1[0], e1[1])];
    const vmesh_bg_point_rec* t[4] = {&X, &Y, &A, &B};
    const double l[6] = {gap2(X, Y), gap2(X, A), gap2(X, B), gap2(Y, A), gap2(Y, B), gap2(A, B)};
    const int m[4] = {0, 0, 0, 0};
    vmesh_refine_octree_bg_tetra(t, l, m);
  }
}

// ---- the entry ----

void vmesh_clean_up_bg_mesh() {
  free_arrays();
  for (FILE* f : bg.open) std::fclose(f);
  bg.open.clear();
  bg.file = nullptr;
  bg.multiple = 0;
  depth = 0;
  outer_depth = 0;
  outer_pieces = 0;
}

int vmesh_build_octree_bg_mesh() {
  if (vmesh_settings.o.bg_factor == 0.0) return 0;
  const char* name = vmesh_settings.o.names[2];
  if (name[0] == '\0') return 0;
  vmesh_register_clean_up(vmesh_clean_up_bg_mesh);
  vmesh_clean_up_bg_mesh();
  const int32_t mode = vmesh_octree.bg_mode;
  vmesh_octree.bg_mode = 1;
  struct mode_scope {
    int32_t saved;
    ~mode_scope() { vmesh_octree.bg_mode = saved; }
  } scope{mode};
  read_file(name);
  return 1;
}
