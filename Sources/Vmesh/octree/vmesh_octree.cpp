// The octree mesh-size field: set-up over the model, division with the balance rule,
// the size query and imposing sizes at points with their spreading into neighbours.
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_octree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/resource.h>
#include <unistd.h>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/zelto_glue.h"

vmesh_octree_rec vmesh_octree;

namespace {

constexpr double kSizeFactor = 0.85;

int face_of(int axis, int high) { return high != 0 ? 5 - axis : axis; }

double* new_point(double x, double y, double z) {
  auto* p = static_cast<double*>(vmesh_get_pool_item(vmesh_octree.points));
  p[0] = x, p[1] = y, p[2] = z;
  return p;
}

vmesh_octree_corner_rec* new_corner(double value) {
  auto* c = static_cast<vmesh_octree_corner_rec*>(vmesh_get_pool_item(vmesh_octree.corners));
  c->value = static_cast<float>(value);
  return c;
}

vmesh_octant_link_rec* new_links() {
  auto* l = static_cast<vmesh_octant_link_rec*>(vmesh_get_pool_item(vmesh_octree.links));
  *l = vmesh_octant_link_rec{};
  return l;
}

// An octree that follows the sizes of a mesh of N nodes holds a few octants per node: a
// request finer than the node limit (option -j) allows ends the run as the nodes beyond the
// limit would, before the octants take the memory.
constexpr long long kOctantsPerNode = 64;

// What an octree that follows the sizes of a curve or a surface takes per mesh node, about:
// some five octants with their corners, links and origins (some 190 bytes each).
constexpr double kOctreeBytesPerNode = 1024.0;
constexpr double kOctantBytes = 190.0;

// The memory the process can have: the machine's, or less when its address space is bounded.
double memory_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  double bytes = pages > 0 && page > 0 ? static_cast<double>(pages) * static_cast<double>(page) : 0.0;
  rlimit r{};
  if (getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
    bytes = bytes > 0.0 ? std::min(bytes, static_cast<double>(r.rlim_cur)) : static_cast<double>(r.rlim_cur);
  return bytes;
}

vmesh_octant_rec* new_octant() {
  const long long limit = vmesh_settings.o.node_limit;
  if (limit > 0 && static_cast<long long>(vmesh_octree.counter) >= kOctantsPerNode * limit)
    VMESH_ERROR(VMESH_MANIP_ERROR, 4015, "vmesh_divide_terminal_octant", nullptr);
  // Half the memory at the most, so that the octree ends the run before an allocation fails.
  if (vmesh_octree.octant_capacity > 0.0 && vmesh_octree.counter >= vmesh_octree.octant_capacity)
    VMESH_ERROR(VMESH_MANIP_ERROR, 4015, "vmesh_divide_terminal_octant", nullptr);
  auto* o = static_cast<vmesh_octant_rec*>(vmesh_get_pool_item(vmesh_octree.octants));
  *o = vmesh_octant_rec{};
  o->id = ++vmesh_octree.counter;
  o->status = VMESH_OCTANT_EMPTY;
  return o;
}

void lower(vmesh_octree_corner_rec* corner, double value) {
  if (value < corner->value) corner->value = static_cast<float>(value);
}

void lower_corners(vmesh_octant_rec* octant, double value) {
  if (octant == nullptr || octant->status == VMESH_OCTANT_DIVIDED) return;
  for (int i = 0; i < 8; ++i) lower(vmesh_get_octant_corner(octant, i), value);
}

// The corner i of the octant, taken from the terminal octant below it at that corner.
vmesh_octree_corner_rec* corner_at(vmesh_octant_rec* octant, int i) {
  while (octant->status == VMESH_OCTANT_DIVIDED) octant = vmesh_get_octant_child(octant, i);
  return vmesh_get_octant_corner(octant, i);
}

// Per coordinate and without branches: every point search descends through it.
int child_index(const vmesh_octant_rec* octant, const double point[3]) {
  const double h = 0.5 * octant->size;
  const double* o = octant->origin;
  return static_cast<int>(point[0] >= o[0] + h) | static_cast<int>(point[1] >= o[1] + h) << 1 |
         static_cast<int>(point[2] >= o[2] + h) << 2;
}

// A terminal neighbour whose own link on the opposite face is not this octant is larger.
bool larger_terminal(const vmesh_octant_rec* n, int face, const vmesh_octant_rec* octant) {
  return n != nullptr && n->status != VMESH_OCTANT_DIVIDED && n->links->neighbour[5 - face] != octant;
}

void warn_too_fine(const double at[3]) {
  VMESH_WARNING(8043, "%10.3e %10.3e %10.3e %ld %e", at[0], at[1], at[2], static_cast<long>(vmesh_octree.max_depth),
                vmesh_octree.min_size);
  ++vmesh_run.warning_count;
}

vmesh_pool_rec* octree_pool(std::size_t item_size) {
  const int listing = vmesh_settings.o.listing_size;
  return vmesh_create_pool(std::min(listing > 0 ? listing : 1000, 100), item_size);
}

// The centre of face f: an existing corner of a divided neighbour of the same size, else
// a new one. A larger terminal neighbour is divided first so that the balance holds.
vmesh_octree_corner_rec* face_centre(vmesh_octant_rec* octant, int f, double h) {
  vmesh_octant_rec* n = octant->links->neighbour[f];
  if (larger_terminal(n, f, octant)) {
    vmesh_divide_terminal_octant(n);
    n = octant->links->neighbour[f];
  }
  if (n != nullptr && n->status == VMESH_OCTANT_DIVIDED && n->size == octant->size) {
    const int axis = f < 3 ? f : 5 - f;
    const bool low = f < 3;
    return low ? corner_at(vmesh_get_octant_child(n, 7), 1 << axis)
               : corner_at(vmesh_get_octant_child(n, 0), 7 - (1 << axis));
  }
  return new_corner(h);
}

// The midpoint of the edge along axis i on the faces fa (axis a) and fc (axis c).
vmesh_octree_corner_rec* edge_midpoint(vmesh_octant_rec* octant, int i, int a, int ha, int c, int hc, double h) {
  const int fa = face_of(a, ha), fc = face_of(c, hc);
  vmesh_octant_rec* na = octant->links->neighbour[fa];
  vmesh_octant_rec* nc = octant->links->neighbour[fc];
  const int bi = 1 << i;
  if (na != nullptr && na->status == VMESH_OCTANT_DIVIDED && na->size == octant->size) {
    const int k = (ha == 0 ? 1 << a : 0) | (hc != 0 ? 1 << c : 0);
    return corner_at(vmesh_get_octant_child(na, k), k + bi);
  }
  if (nc != nullptr && nc->status == VMESH_OCTANT_DIVIDED && nc->size == octant->size) {
    const int k = (hc == 0 ? 1 << c : 0) | (ha != 0 ? 1 << a : 0);
    return corner_at(vmesh_get_octant_child(nc, k), k + bi);
  }
  if (na != nullptr && nc != nullptr && na->links != nullptr) {
    vmesh_octant_rec* d = na->links->neighbour[fc];
    if (d != nullptr && d->status == VMESH_OCTANT_DIVIDED && d->size == octant->size) {
      const int k = (ha == 0 ? 1 << a : 0) | (hc == 0 ? 1 << c : 0);
      return corner_at(vmesh_get_octant_child(d, k), k + bi);
    }
    if (larger_terminal(d, fc, na)) vmesh_divide_terminal_octant(d);
  }
  return new_corner(h);
}

void place_node_again(vmesh_octant_rec* divided, vmesh_node_rec* node) {
  vmesh_octant_rec* at = divided;
  const double size = vmesh_get_octree_mesh_size(&at, node->point, 1);
  node->octant = at;
  node->size = static_cast<float>(size);
  vmesh_add_octant_node(at->links, node);
  if (node->type != VMESH_REGION)
    at->status = VMESH_OCTANT_OTHER_NODES;
  else if (at->status == VMESH_OCTANT_EMPTY)
    at->status = VMESH_OCTANT_REGION_NODES;
}

}  // namespace

namespace {

// Room for at least count front nodes, the capacity a multiple of four (the searches copy
// them four at a time).
void reserve_front_nodes(vmesh_octant_link_rec* links, int count) {
  if (count <= links->front_capacity) return;
  int capacity = links->front_capacity == 0 ? 4 : 2 * links->front_capacity;
  while (capacity < count) capacity *= 2;
  void* grown = std::realloc(links->front_nodes, sizeof(vmesh_node_rec*) * static_cast<std::size_t>(capacity));
  if (grown == nullptr) throw std::bad_alloc();
  links->front_nodes = static_cast<vmesh_node_rec**>(grown);
  links->front_capacity = capacity;
}

void free_front_nodes(vmesh_octant_link_rec* links) {
  std::free(links->front_nodes);
  links->front_nodes = nullptr;
  links->front_count = links->front_capacity = 0;
}

// The entries of the list whose nodes have a front count, in its order.
void take_front_nodes(vmesh_octant_link_rec* links) {
  int count = 0;
  for (int i = 0; i < links->node_count; ++i) count += links->nodes[i]->front != 0 ? 1 : 0;
  if (count == 0) {
    free_front_nodes(links);
    return;
  }
  reserve_front_nodes(links, count);
  int k = 0;
  for (int i = 0; i < links->node_count; ++i)
    if (links->nodes[i]->front != 0) links->front_nodes[k++] = links->nodes[i];
  links->front_count = k;
}

// The node list of the octant the node's octant field leads to, if the node is in it.
vmesh_octant_link_rec* listing_links(const vmesh_node_rec* node) {
  const vmesh_octant_rec* o = node->octant;
  if (o == nullptr || o->status == VMESH_OCTANT_DIVIDED || o->links == nullptr) return nullptr;
  vmesh_octant_link_rec* links = o->links;
  for (int i = links->node_count - 1; i >= 0; --i)
    if (links->nodes[i] == node) return links;
  return nullptr;
}

}  // namespace

void vmesh_add_octant_node(vmesh_octant_link_rec* links, vmesh_node_rec* node) {
  if (links->node_count == links->node_capacity) {
    const int capacity = links->node_capacity == 0 ? 4 : 2 * links->node_capacity;
    void* grown = std::realloc(links->nodes, sizeof(vmesh_node_rec*) * static_cast<std::size_t>(capacity));
    if (grown == nullptr) throw std::bad_alloc();
    links->nodes = static_cast<vmesh_node_rec**>(grown);
    links->node_capacity = capacity;
  }
  links->nodes[links->node_count++] = node;
  // The newest entry: the newest front node too.
  if (node->front != 0) {
    reserve_front_nodes(links, links->front_count + 1);
    links->front_nodes[links->front_count++] = node;
  }
}

void vmesh_detach_octant_node(vmesh_octant_link_rec* links, const vmesh_node_rec* node) {
  int at = links->node_count - 1;
  while (at >= 0 && links->nodes[at] != node) --at;
  if (at < 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3708, "vmesh_detach_item_list", nullptr);
  std::memmove(links->nodes + at, links->nodes + at + 1,
               sizeof(vmesh_node_rec*) * static_cast<std::size_t>(links->node_count - at - 1));
  --links->node_count;
  // The newest front entry of the node goes with it: the front nodes stay in the list's order.
  int f = links->front_count - 1;
  while (f >= 0 && links->front_nodes[f] != node) --f;
  if (f < 0) return;
  std::memmove(links->front_nodes + f, links->front_nodes + f + 1,
               sizeof(vmesh_node_rec*) * static_cast<std::size_t>(links->front_count - f - 1));
  if (--links->front_count == 0) free_front_nodes(links);
}

void vmesh_octant_node_joined_front(vmesh_node_rec* node) {
  if (vmesh_octree.tmp_in_force != 0) vmesh_octree.front_joined_in_tmp = 1;
  if (vmesh_octree.front_nodes_stale != 0) return;
  vmesh_octant_link_rec* links = listing_links(node);
  if (links == nullptr) {
    // Listed elsewhere or nowhere: no list can be told.
    vmesh_octree.front_nodes_stale = 1;
    return;
  }
  take_front_nodes(links);
}

void vmesh_octant_node_left_front(vmesh_node_rec* node) {
  const vmesh_octant_rec* o = node->octant;
  if (o == nullptr || o->status == VMESH_OCTANT_DIVIDED || o->links == nullptr) return;
  vmesh_octant_link_rec* links = o->links;
  int k = 0;
  for (int i = 0; i < links->front_count; ++i)
    if (links->front_nodes[i] != node) links->front_nodes[k++] = links->front_nodes[i];
  links->front_count = k;
  if (k == 0) free_front_nodes(links);
}

void vmesh_refresh_octant_front_nodes() {
  if (vmesh_octree.front_nodes_stale == 0) return;
  for (vmesh_pool_rec* pool : {vmesh_octree.links, vmesh_saved_octant_links()}) {
    if (pool == nullptr) continue;
    for (int i = 1; i <= pool->count; ++i)
      take_front_nodes(static_cast<vmesh_octant_link_rec*>(vmesh_get_pool_item_at(pool, i)));
  }
  vmesh_octree.front_nodes_stale = 0;
}

void vmesh_free_octant_node_lists(vmesh_pool_rec* links) {
  if (links == nullptr) return;
  for (int i = 1; i <= links->count; ++i) {
    auto* l = static_cast<vmesh_octant_link_rec*>(vmesh_get_pool_item_at(links, i));
    std::free(l->nodes);
    l->nodes = nullptr;
    l->node_count = l->node_capacity = 0;
    free_front_nodes(l);
  }
}

void vmesh_destroy_octree() {
  vmesh_octree_rec& t = vmesh_octree;
  if (t.tmp_in_force != 0) vmesh_restore_octree();
  vmesh_free_octant_node_lists(t.links);
  for (vmesh_pool_rec* pool :
       {t.points, t.octants, t.corners, t.links, t.tmp_points, t.tmp_octants, t.tmp_corners, t.tmp_links})
    vmesh_destroy_pool(pool);
  t = vmesh_octree_rec{};
  vmesh_forget_octant_neighbourhoods();
  vmesh_mesh.root_octant = nullptr;
  vmesh_mesh.root_size = 0.0;
}

vmesh_octant_rec* vmesh_create_octree_root(const double origin[3], double size) {
  vmesh_octree_rec& t = vmesh_octree;
  t.counter = 0;
  t.samples = 0.0;
  t.sample_capacity = std::max(memory_bytes(), 0.0) / kOctreeBytesPerNode;
  t.octant_capacity = 0.5 * std::max(memory_bytes(), 0.0) / kOctantBytes;
  vmesh_octant_rec* root = new_octant();
  root->origin = new_point(origin[0], origin[1], origin[2]);
  root->size = static_cast<float>(size);
  root->links = new_links();
  for (int i = 0; i < 8; ++i) root->item[i] = new_corner(size);
  for (int j = 0; j < 3; ++j) t.box[j] = origin[j], t.box[j + 3] = origin[j] + size;
  vmesh_mesh.root_octant = root;
  vmesh_mesh.root_size = size;
  vmesh_forget_octant_neighbourhoods();
  return root;
}

int vmesh_get_octree_depth_limit(double size) {
  return static_cast<int>(std::log2(size / (10.0 * vmesh_model.eps)) + 0.5);
}

void vmesh_init_octree() {
  vmesh_destroy_octree();
  vmesh_octree_rec& t = vmesh_octree;
  t.points = octree_pool(3 * sizeof(double));
  t.octants = octree_pool(sizeof(vmesh_octant_rec));
  t.corners = octree_pool(sizeof(vmesh_octree_corner_rec));
  t.links = octree_pool(sizeof(vmesh_octant_link_rec));
  const vmesh_options_rec& o = vmesh_settings.o;
  const double* box = vmesh_model.model_box;
  double origin[3] = {box[0], box[1], box[2]};
  if (o.origin_given != 0) {
    double moved = 0.0;
    for (int j = 0; j < 3; ++j) {
      origin[j] = std::min(o.origin[j], box[j]);
      moved += (origin[j] - o.origin[j]) * (origin[j] - o.origin[j]);
    }
    if (moved != 0.0) {
      VMESH_WARNING(8029, "%10.3e %10.3e %10.3e", origin[0], origin[1], origin[2]);
      ++vmesh_run.warning_count;
    }
  }
  double R = o.root_size;
  for (int j = 0; j < 3; ++j) R = std::max(R, box[j + 3] - origin[j]);
  // A model of one point gives a unit cube, also about a given origin (log2(0) has no depth).
  if (R == 0.0) R = 1.0;
  if (o.origin_given == 0)
    for (int j = 0; j < 3; ++j) origin[j] = 0.5 * (box[j] + box[j + 3]) - 0.5 * R;
  if (o.root_size != 0.0 && R != o.root_size) {
    VMESH_WARNING(8030, "%e", R);
    ++vmesh_run.warning_count;
  }
  vmesh_create_octree_root(origin, R);
  double a = 0.0;
  for (double b : t.box) a = std::max(a, std::fabs(b));
  vmesh_model.eps = a > 0.0 ? 1e-14 * a : 1e-14;
  vmesh_model.eps2 = vmesh_model.eps * vmesh_model.eps;
  vmesh_model.eps3 = vmesh_model.eps2 * vmesh_model.eps;
  t.max_depth = static_cast<int16_t>(vmesh_get_octree_depth_limit(R));
  t.min_size = R * std::pow(2.0, -t.max_depth);
  double& u = vmesh_settings.eff_uniform_size;
  if (u > 0.0) {
    const double E = 1.0 / vmesh_settings.eff_octant_excess;
    // Compared as a double: a size far below the root's asks for more levels than an int holds.
    const double needed = std::trunc(std::log2(kSizeFactor * R / (E * u)) + 5e-5);
    if (!(needed <= t.max_depth)) {
      VMESH_WARNING(8041, "%ld %e", static_cast<long>(t.max_depth), t.min_size);
      ++vmesh_run.warning_count;
      u = 1.05 * t.min_size;
    }
  }
}

vmesh_octant_rec* vmesh_find_terminal_octant(vmesh_octant_rec* octant, const double point[3]) {
  while (octant->status == VMESH_OCTANT_DIVIDED) octant = vmesh_get_octant_child(octant, child_index(octant, point));
  return octant;
}

vmesh_octant_rec* vmesh_clear_ancestor(vmesh_octant_rec* at, const double point[3]) {
  vmesh_octant_rec* root = vmesh_mesh.root_octant;
  // Far beyond the rounding of the octants' origins, far below the smallest octant.
  const double margin = 1e-9 * vmesh_mesh.root_size;
  auto inside = [&](const vmesh_octant_rec* o, int j) {
    return point[j] > o->origin[j] + margin && point[j] < o->origin[j] + o->size - margin;
  };
  for (; at != root; at = at->parent)
    if (inside(at, 0) && inside(at, 1) && inside(at, 2)) break;
  return at;
}

vmesh_octant_rec* vmesh_find_terminal_octant_near(vmesh_octant_rec* hint, const double point[3]) {
  if (hint == nullptr) return vmesh_find_terminal_octant(vmesh_mesh.root_octant, point);
  return vmesh_find_terminal_octant(vmesh_clear_ancestor(hint, point), point);
}

int vmesh_divide_terminal_octant(vmesh_octant_rec* octant) {
  const double s = octant->size, h = 0.5 * s;
  if (s < 1.5 * vmesh_octree.min_size) {
    const double* o = octant->origin;
    const double centre[3] = {o[0] + h, o[1] + h, o[2] + h};
    warn_too_fine(centre);
    return 0;
  }
  vmesh_octree_corner_rec* centres[6];
  for (int f : {0, 5, 1, 4, 2, 3}) centres[f] = face_centre(octant, f, h);
  // Edge midpoints by axis; edge e has bit 0 for the high side of the lower other axis a
  // and bit 1 for the high side of the other one c.
  vmesh_octree_corner_rec* mids[3][4];
  for (int i = 0; i < 3; ++i) {
    const int a = i == 0 ? 1 : 0, c = i == 2 ? 1 : 2;
    for (int e = 0; e < 4; ++e) mids[i][e] = edge_midpoint(octant, i, a, e & 1, c, e >> 1, h);
  }
  vmesh_octree_corner_rec* centre = new_corner(h);

  vmesh_octant_link_rec* parent_links = octant->links;
  vmesh_octant_rec* outer[6];
  std::copy(parent_links->neighbour, parent_links->neighbour + 6, outer);
  vmesh_node_rec** aside = parent_links->nodes;
  const int aside_count = parent_links->node_count;
  // The children take their front nodes as their nodes come.
  std::free(parent_links->front_nodes);
  octant->status = VMESH_OCTANT_DIVIDED;
  vmesh_octree_corner_rec* corners[8];
  for (int i = 0; i < 8; ++i) {
    corners[i] = vmesh_get_octant_corner(octant, i);
    lower(corners[i], h);
  }
  const double* o = octant->origin;
  for (int i = 0; i < 8; ++i) {
    vmesh_octant_rec* child = new_octant();
    child->parent = octant;
    child->size = static_cast<float>(h);
    if (i == 0) {
      child->origin = octant->origin;
      child->links = parent_links;
      *child->links = vmesh_octant_link_rec{};
    } else {
      child->origin = new_point(o[0] + h * (i & 1), o[1] + h * ((i >> 1) & 1), o[2] + h * ((i >> 2) & 1));
      child->links = new_links();
    }
    child->item[i] = corners[i];
    child->item[7 - i] = centre;
    for (int j = 0; j < 3; ++j) {
      const int b = 1 << j, sib = i ^ b, high = (i & b) != 0 ? 1 : 0;
      const int a = j == 0 ? 1 : 0, c = j == 2 ? 1 : 2;
      child->item[sib] = mids[j][((i >> a) & 1) | (((i >> c) & 1) << 1)];
      child->item[7 - sib] = centres[face_of(j, high)];
      const int out_face = face_of(j, high);
      child->links->neighbour[5 - out_face] = nullptr;  // set when the sibling exists
      vmesh_octant_rec* n = outer[out_face];
      if (n != nullptr && n->status == VMESH_OCTANT_DIVIDED) {
        vmesh_octant_rec* across = vmesh_get_octant_child(n, sib);
        child->links->neighbour[out_face] = across;
        if (across->links != nullptr) across->links->neighbour[5 - out_face] = child;
      } else {
        child->links->neighbour[out_face] = n;
      }
    }
    octant->item[i] = child;
  }
  // Inner faces link the siblings.
  for (int i = 0; i < 8; ++i) {
    vmesh_octant_rec* child = vmesh_get_octant_child(octant, i);
    for (int j = 0; j < 3; ++j) {
      const int b = 1 << j, high = (i & b) != 0 ? 1 : 0;
      child->links->neighbour[5 - face_of(j, high)] = vmesh_get_octant_child(octant, i ^ b);
    }
  }
  for (int k = aside_count - 1; k >= 0; --k) place_node_again(octant, aside[k]);
  std::free(aside);
  octant->links = nullptr;
  return 1;
}

double vmesh_get_octree_mesh_size(vmesh_octant_rec** octant, const double point[3], int check) {
  vmesh_octant_rec* at = *octant;
  if (at->status == VMESH_OCTANT_DIVIDED) *octant = at = vmesh_find_terminal_octant(at, point);
  const double s = at->size;
  const double* o = at->origin;
  double d[3] = {point[0] - o[0], point[1] - o[1], point[2] - o[2]};
  double e[3] = {s - d[0], s - d[1], s - d[2]};
  if (check != 0) {
    double worst = 0.0;
    for (int j = 0; j < 3; ++j) worst = std::max({worst, d[j], e[j]});
    if (worst > 1.1 * s) {
      char text[160];
      std::snprintf(text, sizeof text, "Octree overflow detected (x = %10.3e, y = %10.3e, z = %10.3e)", point[0],
                    point[1], point[2]);
      if (worst > 1.5 * s) {
        if (vmesh_model.run_terminating == 0) {
          vmesh_mark_error_point(point, vmesh_model.marker_size);
        }
        VMESH_ERROR(VMESH_MANIP_ERROR, 3654, "vmesh_get_octree_mesh_size", "%10.3e %10.3e %10.3e", point[0],
                    point[1], point[2]);
      }
      ++vmesh_run.warning_count;
      vmesh_output_warning(stderr, "Warning: %s\n", text);
    }
  } else {
    for (int j = 0; j < 3; ++j) {
      if (d[j] > 1.5 * s) d[j] = 1.5 * s, e[j] = -0.5 * s;
      if (e[j] > 1.5 * s) d[j] = -0.5 * s, e[j] = 1.5 * s;
    }
  }
  // The trilinear weights of the corners in their order (bit k of the index: high along
  // axis k), written out: every placed point asks for its size here.
  const double w[8] = {e[0] * e[1] * e[2], d[0] * e[1] * e[2], e[0] * d[1] * e[2], d[0] * d[1] * e[2],
                       e[0] * e[1] * d[2], d[0] * e[1] * d[2], e[0] * d[1] * d[2], d[0] * d[1] * d[2]};
  // Summed in the corners' order, written out: as a loop it kept its counter and read the
  // octant's corner list anew at each step.
  void* const* c = at->item;
  auto v = [c](int i) { return static_cast<const vmesh_octree_corner_rec*>(c[i])->value; };
  double value = 0.0;
  value += v(0) * w[0], value += v(1) * w[1], value += v(2) * w[2], value += v(3) * w[3];
  value += v(4) * w[4], value += v(5) * w[5], value += v(6) * w[6], value += v(7) * w[7];
  value = value / (s * s * s) * kSizeFactor;
  const double u = vmesh_settings.eff_uniform_size;
  return u != 0.0 ? std::min(value, u) : value;
}

double vmesh_get_octree_finest_size() { return 1.5 * vmesh_octree.min_size * kSizeFactor; }

void vmesh_check_octree_request(double nodes) {
  const double memory = memory_bytes();
  const double room = memory > 0.0 ? memory / kOctreeBytesPerNode : HUGE_VAL;
  const long long limit = vmesh_settings.o.node_limit;
  const bool over_limit = limit > 0 && !(nodes <= static_cast<double>(limit));
  if (!over_limit && nodes <= room) return;
  // The message says only that a limit was reached: which one and the estimate go before it.
  if (over_limit)
    vmesh_output_message(stderr, "About %.0f mesh nodes are asked for, more than the node limit of %lld\n", nodes,
                         limit);
  else
    vmesh_output_message(stderr, "About %.0f mesh nodes are asked for, more than the %.0f that %.0f MB of memory hold\n",
                         nodes, room, memory / (1024.0 * 1024.0));
  VMESH_ERROR(VMESH_MANIP_ERROR, 4015, "vmesh_build_octree", nullptr);
}

void vmesh_count_octree_samples(double samples) {
  vmesh_octree_rec& t = vmesh_octree;
  t.samples += samples;
  if (!(t.samples <= t.sample_capacity) && t.sample_capacity > 0.0)
    VMESH_ERROR(VMESH_MANIP_ERROR, 4015, "vmesh_count_octree_sample", nullptr);
}

double vmesh_clip_point_to_octree_box(double point[3], double size) {
  double moved = 0.0;
  for (int j = 0; j < 3; ++j) {
    const double lo = vmesh_octree.box[j], hi = vmesh_octree.box[j + 3];
    const double was = point[j];
    point[j] = std::clamp(point[j], lo, hi);
    moved += std::fabs(point[j] - was);
  }
  return size + 0.5 * moved;
}

void vmesh_impose_point_size_on_octree(const double point[3], double size, double band, int clip, int spread) {
  if (!(size > 0.0)) return;
  vmesh_octant_rec* root = vmesh_mesh.root_octant;
  if (root == nullptr) return;
  const double excess = vmesh_settings.eff_octant_excess;  // 1 / E
  double value = size / kSizeFactor;
  const double W = vmesh_mesh.root_size * excess;
  // Coarser than the root's halves: only the root's corners can take it.
  auto root_only = [&](double v) {
    if (v < W && root->status != VMESH_OCTANT_DIVIDED) lower_corners(root, v);
  };
  if (W < 2.0 * value) return root_only(value);
  double at[3] = {point[0], point[1], point[2]};
  if (clip != 0) {
    value = vmesh_clip_point_to_octree_box(at, value);
    if (W < 2.0 * value) return root_only(value);
  }
  // Kept a double until it is bounded: a tiny size asks for more levels than an int holds.
  const double levels = std::trunc(std::log2(W / value) + 5e-5);
  if (!(levels > 0.0)) return root_only(value);
  int depth = vmesh_octree.max_depth;
  if (levels > depth) {
    warn_too_fine(at);
    value = vmesh_octree.min_size * 0.5 * excess;
  } else {
    depth = static_cast<int>(levels);
  }
  vmesh_refine_octree_point(root, depth, at[0], at[1], at[2], value, band, spread);
}

void vmesh_refine_octree_point(vmesh_octant_rec* start, int depth, double x, double y, double z, double value,
                               double band, int spread) {
  const double P[3] = {x, y, z};
  const double excess = vmesh_settings.eff_octant_excess;
  vmesh_octant_rec* at = start;
  double l = at->size;
  int k = 0;
  for (int n = 0; n < depth; ++n) {
    if (at->status != VMESH_OCTANT_DIVIDED && vmesh_divide_terminal_octant(at) == 0) {
      value = l * 0.5 * excess;
      break;
    }
    l *= 0.5;
    k = child_index(at, P);
    at = vmesh_get_octant_child(at, k);
  }
  if (vmesh_octree.bg_mode != 0 && spread == 0) return;
  const bool terminal = at->status != VMESH_OCTANT_DIVIDED;
  const double h = 0.5 * l;
  double c[3];
  for (int j = 0; j < 3; ++j) c[j] = at->origin[j] + h;
  if (terminal && value < l) {
    if (vmesh_octree.bg_mode == 0) {
      lower_corners(at, value);
    } else {
      const double t = (1.0 - band) * h;
      for (int i = 0; i < 8; ++i) {
        bool near = true;
        for (int j = 0; j < 3; ++j) {
          const bool high = (i >> j) & 1;
          if ((high && P[j] < c[j] - t) || (!high && P[j] > c[j] + t)) near = false;
        }
        if (near) lower(vmesh_get_octant_corner(at, i), value);
      }
    }
  }
  if (spread == 0 || !(band > 0.0) || at->parent == nullptr) return;
  if (band >= 1.0) band = 1.0 - vmesh_model.eps;
  vmesh_octant_rec* held = at;
  int levels = 0;
  while (held->status == VMESH_OCTANT_DIVIDED) {
    held = vmesh_get_octant_child(held, k);
    if (++levels >= 2) return;
  }
  const double t2 = (1.0 - 0.5 * band) * h;
  double shift[3] = {0.0, 0.0, 0.0};
  for (int j = 0; j < 3; ++j) {
    const bool high = (k >> j) & 1;
    const int f = face_of(j, high ? 1 : 0);
    if (held->links->neighbour[f] == nullptr) continue;
    if (!high && P[j] < c[j] - t2) shift[j] = -l;
    if (high && P[j] > c[j] + t2) shift[j] = l;
  }
  if (terminal) {
    for (int j = 0; j < 3; ++j) {
      if (shift[j] == 0.0) continue;
      const int f = face_of(j, shift[j] > 0.0 ? 1 : 0);
      vmesh_octant_rec* n = at->links->neighbour[f];
      if (n == nullptr || n->status == VMESH_OCTANT_DIVIDED) continue;
      if (n->links->neighbour[5 - f] != at) vmesh_divide_terminal_octant(n);
      lower_corners(at->links->neighbour[f], value);
    }
    static const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (const auto& p : pairs) {
      if (shift[p[0]] == 0.0 || shift[p[1]] == 0.0) continue;
      double Q[3] = {x, y, z};
      Q[p[0]] += shift[p[0]], Q[p[1]] += shift[p[1]];
      vmesh_refine_octree_point(vmesh_mesh.root_octant, depth, Q[0], Q[1], Q[2], value, band, 0);
    }
  }
  if (shift[0] != 0.0 && shift[1] != 0.0 && shift[2] != 0.0)
    vmesh_refine_octree_point(vmesh_mesh.root_octant, depth, x + shift[0], y + shift[1], z + shift[2], value, band,
                              0);
}

void vmesh_refine_octant_uniformly(vmesh_octant_rec* octant, int depth, double value) {
  if (depth > 0) {
    if (octant->status == VMESH_OCTANT_DIVIDED || vmesh_divide_terminal_octant(octant) != 0) {
      for (int i = 0; i < 8; ++i) vmesh_refine_octant_uniformly(vmesh_get_octant_child(octant, i), depth - 1, value);
      return;
    }
    value = octant->size * 0.5 * vmesh_settings.eff_octant_excess;
  }
  if (octant->status != VMESH_OCTANT_DIVIDED && value < octant->size) lower_corners(octant, value);
}
