// Directions of a region's iso grid, chosen so that as much planar boundary as possible
// lies along grid faces, and the extent of the region's boundary along them.
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"

namespace {

struct planar_rec {
  double n[3];
  // Mesh area, doubled for fixed entities.
  double weight;
};

// Two normals can span a grid only if they are at least 80 degrees apart, in either sense.
constexpr double kPartner = 0.17364818;  // cos 80
constexpr double kAligned = 0.98480775;  // cos 10
// Slope of the loss in contribution: the factor is 1 at exact alignment, about 0.87 at 5 degrees
// and 0.5 at the 10 degree limit, below which cosine it drops to 0.
constexpr double kFall = 32.91151738550902;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
void unit(double* a) {
  const double l = std::sqrt(dot(a, a));
  // A zero vector stays zero instead of being divided by its length.
  if (l > 0)
    for (int x = 0; x < 3; ++x) a[x] /= l;
}

const double* shell_normal(const vmesh_shell_rec* s) {
  // Static, so the pointer returned for a shell without a background surface stays valid. A zero
  // normal is never aligned with an axis.
  static const double none[3] = {0, 0, 0};
  return s->bg_surface != nullptr && s->bg_surface->surface != nullptr ? s->bg_surface->surface->plane_normal : none;
}

void add(std::vector<planar_rec>& out, const double* n, double weight) {
  planar_rec r{{n[0], n[1], n[2]}, weight};
  out.push_back(r);
}

// False when a surface or shell is curved.
bool collect(const vmesh_region_rec* r, std::vector<planar_rec>& out) {
  for (int fixed = 0; fixed < 2; ++fixed) {
    // Fixed entities count twice, so the grid favours them over boundary of equal area.
    const double f = fixed != 0 ? 2.0 : 1.0;
    for (vmesh_list_rec* l = fixed != 0 ? r->fixed_surfaces : r->boundary_surfaces; l != nullptr; l = l->next) {
      auto* s = static_cast<vmesh_surface_rec*>(l->item);
      // The records gathered so far stay in out; the caller drops them and uses default
      // directions.
      if (s->planar == 0) return false;
      add(out, s->plane_normal, f * vmesh_get_surface_mesh_area(s));
    }
    for (vmesh_list_rec* l = fixed != 0 ? r->fixed_patches : r->boundary_patches; l != nullptr; l = l->next) {
      auto* p = static_cast<vmesh_patch_rec*>(l->item);
      add(out, p->normal, f * vmesh_get_patch_mesh_area(p));
    }
    for (vmesh_list_rec* l = fixed != 0 ? r->fixed_shells : r->boundary_shells; l != nullptr; l = l->next) {
      auto* s = static_cast<vmesh_shell_rec*>(l->item);
      if (s->planar == 0) return false;
      add(out, shell_normal(s), f * vmesh_get_shell_mesh_area(s));
    }
  }
  return true;
}

// The contribution of a record aligned with e (0 when it is not).
double contribution(const planar_rec& k, const double* e) {
  // The absolute value makes opposite normals equal, so both sides of a slab support the same
  // axis.
  const double c = std::fabs(dot(k.n, e));
  return c >= kAligned ? (1 - (1 - c) * kFall) * k.weight : 0.0;
}

}  // namespace

void vmesh_get_region_iso_direction(vmesh_region_rec* region) {
  std::vector<planar_rec> all;
  if (!collect(region, all)) {
    // With any curved surface or shell no normals are weighed, and the grid follows the x and y
    // axes.
    const double d1[3] = {1, 0, 0}, d2[3] = {0, 1, 0};
    for (int x = 0; x < 3; ++x) region->iso_dir1[x] = d1[x], region->iso_dir2[x] = d2[x];
    return;
  }
  std::vector<planar_rec> rec;
  // Records of negligible area are dropped, so a sliver cannot set the directions.
  for (const planar_rec& p : all)
    if (p.weight >= vmesh_model.eps2) rec.push_back(p);
  double best = 0;
  int bi = -1, bj = -1;
  // Tries each record as first axis with each partner roughly square to it, and keeps the frame
  // with the highest aligned area. A tie keeps the earlier pair.
  for (std::size_t i = 0; i < rec.size(); ++i) {
    bool partnered = false;
    for (std::size_t j = 0; j < rec.size(); ++j) {
      if (j == i || std::fabs(dot(rec[i].n, rec[j].n)) > kPartner) continue;
      partnered = true;
      double e1[3], e2[3];
      // Builds a right-angled frame even from normals that are not quite square. Normals (1,0,0)
      // and (0,1,0) give e1 = (0,0,1) and e2 = (0,-1,0); the sign does not matter to the score.
      cross(rec[i].n, rec[j].n, e1);
      unit(e1);
      cross(rec[i].n, e1, e2);
      unit(e2);
      const double* axes[3] = {rec[i].n, e2, e1};
      double score = 0;
      // Each record counts for one axis at most, the first it is aligned with.
      for (const planar_rec& k : rec)
        for (const double* e : axes)
          if (const double c = contribution(k, e); c != 0.0 || std::fabs(dot(k.n, e)) >= kAligned) {
            score += c;
            break;
          }
      if (score > best) best = score, bi = static_cast<int>(i), bj = static_cast<int>(j);
    }
    // Without a partner there is only one axis to score, the record's own normal.
    if (!partnered) {
      double score = 0;
      for (const planar_rec& k : rec) score += contribution(k, rec[i].n);
      if (score > best) best = score, bi = static_cast<int>(i), bj = -1;
    }
  }
  if (best == 0.0) {
    if (vmesh_model.run_terminating == 0) vmesh_add_error_region(region);
    VMESH_ERROR(VMESH_MANIP_ERROR, 3478, "vmesh_get_region_iso_direction", "%d", region->id);
  }
  if (bj < 0) {
    // The winner had no partner, so the normal least parallel to it is taken. Starting at 1 rules
    // out exactly parallel ones; if none is left, no second direction exists and an error is
    // raised.
    double least = 1;
    for (std::size_t k = 0; k < rec.size(); ++k) {
      const double c = std::fabs(dot(rec[k].n, rec[bi].n));
      if (c < least) least = c, bj = static_cast<int>(k);
    }
    if (bj < 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_region_iso_direction", nullptr);
  }
  double d2[3];
  // The second direction is the cross product, not the partner's normal, and so is square to the
  // first: (1,0,0) with (0.1,0.995,0) gives (0,0,1).
  cross(rec[bi].n, rec[bj].n, d2);
  unit(d2);
  for (int x = 0; x < 3; ++x) region->iso_dir1[x] = rec[bi].n[x], region->iso_dir2[x] = d2[x];
}

// Slots 2i and 2i+1 hold the lowest and highest projection on direction i. The grid directions
// must be set and the extent must already hold starting values, because this only widens: 0 to 1
// becomes 0 to 2 for a projection of 2.
void vmesh_update_iso_extent_node(vmesh_node_rec* node, double extent[6]) {
  if (node == nullptr || node->id == 0) return;
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  for (int i = 0; i < 3; ++i) {
    const double p = dot(node->point, g.d[i]);
    if (p < extent[2 * i]) extent[2 * i] = p;
    if (p > extent[2 * i + 1]) extent[2 * i + 1] = p;
  }
}

namespace {

void widen_by_listing(const vmesh_pool_rec* nodes, double extent[6]) {
  if (nodes == nullptr) return;
  for (int k = 1; k <= nodes->count; ++k)
    vmesh_update_iso_extent_node(static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, k)), extent);
}

// The nodes of a face listing's items (entities whose nodes are not all listed).
template <class Item, int Corners>
void widen_by_items(const vmesh_pool_rec* items, double extent[6]) {
  if (items == nullptr) return;
  for (int k = 1; k <= items->count; ++k) {
    auto* it = static_cast<Item*>(vmesh_get_pool_pointer_at(items, k));
    if (it == nullptr || it->id == 0) continue;
    for (int c = 0; c < Corners; ++c) vmesh_update_iso_extent_node(it->node[c], extent);
  }
}

template <class E>
void widen_by_entities(vmesh_list_rec* list, double extent[6]) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    auto* e = static_cast<E*>(l->item);
    widen_by_listing(e->node_listing, extent);
    // Corners are visited as well as the node listing; a node met twice does no harm, since only
    // the limits are kept.
    widen_by_items<vmesh_face_rec, 3>(e->face_listing, extent);
    widen_by_items<vmesh_quad_rec, 4>(e->quad_listing, extent);
  }
}

}  // namespace

void vmesh_get_region_iso_extent(vmesh_region_rec* region, double extent[6]) {
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  // Reads the directions stored by vmesh_get_region_iso_direction, so that must run first. The
  // copy into the grid comes before any projection, which uses g.d.
  for (int x = 0; x < 3; ++x) g.d[0][x] = region->iso_dir1[x], g.d[1][x] = region->iso_dir2[x];
  // The third direction completes a right-handed frame and has unit length because the first two
  // are unit vectors at right angles.
  cross(g.d[0], g.d[1], g.d[2]);
  double P[3];
  if (g.boundary_vertices != nullptr) {
    const vmesh_node_rec* n = static_cast<vmesh_vertex_rec*>(g.boundary_vertices->item)->node;
    if (n == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_region_iso_extent", nullptr);
    for (int x = 0; x < 3; ++x) P[x] = n->point[x];
  } else {
    double box[6];
    if (vmesh_get_iso_region_box(region, box) == 0)
      VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_region_iso_extent", nullptr);
    for (int x = 0; x < 3; ++x) P[x] = 0.5 * (box[x] + box[x + 3]);
  }
  // Both ends start at the projection of one point, so the low end never exceeds the high end, and
  // the passes below only move them apart.
  for (int i = 0; i < 3; ++i) extent[2 * i] = extent[2 * i + 1] = dot(P, g.d[i]);
  for (vmesh_list_rec* l = g.boundary_vertices; l != nullptr; l = l->next)
    vmesh_update_iso_extent_node(static_cast<vmesh_vertex_rec*>(l->item)->node, extent);
  for (vmesh_list_rec* l = g.boundary_curves; l != nullptr; l = l->next)
    widen_by_listing(vmesh_get_mesh_entity(l->item)->node_listing, extent);
  widen_by_entities<vmesh_surface_rec>(region->boundary_surfaces, extent);
  widen_by_entities<vmesh_patch_rec>(region->boundary_patches, extent);
  widen_by_entities<vmesh_shell_rec>(region->boundary_shells, extent);
}
