// Planar patches of the mesher: the record, its life in the model's patch tables, the
// plane, box and parameters of a patch, its removal with everything built on it and its
// binary stream record.
#pragma once

#include <cstdint>
#include <vector>

#include "Vmesh/vmesh_face_common.h"
#include "Vmesh/vmesh_registry.h"

struct vmesh_vertex_rec;
struct vmesh_curve_rec;
struct vmesh_surface_rec;
struct vmesh_region_rec;
struct vmesh_list_rec;
struct vmesh_pool_rec;
struct vmesh_octree_patch_rec;

// A region of a plane bounded by curves used in the positive sense (the patch to their
// left seen against the normal) or the negative one; holes are loops like the outer one.
struct vmesh_patch_rec : vmesh_face_common_rec {
  int32_t aux_flag_c = 0;
  float epsilon = 0.0f;
  int32_t iso = 0;
  int32_t off_plane = 1;
  int32_t check_flag_a = 0, check_flag_b = 0;
  vmesh_surface_rec* bg_surface = nullptr;  // owned, not in the surface tables
  vmesh_vertex_rec* lcs_vertex1 = nullptr;
  vmesh_vertex_rec* lcs_vertex2 = nullptr;
  double origin[3] = {};
  double normal[3] = {};
  double iso_direction[3] = {};
  double iso_extent[2] = {};
  int32_t iso_type = 0;
  vmesh_patch_rec* parent = nullptr;
  vmesh_patch_rec* mirror_patch = nullptr;
  // +1 or -1: the sense in which a simple mirror's off-plane distances follow its
  // source's (0 when both are planar)
  int16_t mirror_orientation = 0;
};

// Records and the patch tables.
vmesh_patch_rec* vmesh_create_patch(int id);
void vmesh_insert_patch(vmesh_patch_rec* patch);
vmesh_patch_rec* vmesh_get_patch_by_id(int id);
vmesh_patch_rec* vmesh_lookup_patch(int id);
vmesh_patch_rec* vmesh_get_next_patch(vmesh_patch_rec* patch, int wrap);
vmesh_patch_rec* vmesh_get_prev_patch(vmesh_patch_rec* patch, int wrap);
// Frees what the record owns (the record stays); the user pointer is ignored.
void vmesh_destroy_patch(vmesh_patch_rec* patch, void* user = nullptr);
// The mesh data and the background surface released.
void vmesh_destroy_patch_mesh(vmesh_patch_rec* patch);
// Removes the patch after everything that depends on it.
void vmesh_remove_patch(vmesh_patch_rec* patch, void* user = nullptr);

// The plane of the patch's geometry: its unit normal into normal, a point of it into
// point; 0 when no plane fits.
int vmesh_get_patch_normal(vmesh_patch_rec* patch, double point[3]);
// origin moved along normal to the mid-plane of the patch's vertices.
void vmesh_setup_patch_plane(vmesh_patch_rec* patch);
// The bounding box; mode 1 starts from origin and adds the projected vertices.
void vmesh_update_patch_extent(vmesh_patch_rec* patch, double box[6], int mode);
// (u, v) of a point on the background surface's axes.
void vmesh_get_patch_point_uv(const vmesh_patch_rec* patch, const double point[3], double uv[2]);
double vmesh_get_patch_mesh_area(const vmesh_patch_rec* patch);
// A non-planar patch drops its attractions with a warning (8228).
void vmesh_check_patch_attraction(vmesh_patch_rec* patch);

// Checks before meshing: the outline neither crosses nor touches itself away from the
// vertices its curves share (3440 with the two curves) and encloses a positive area seen
// along the normal (3441); the points lie in the plane within epsilon (1 when within the working tolerance,
// sets planar and off_plane); the boundary curves chain at every boundary vertex (3439,
// 3440); the outline turns left at every vertex (0 at the first that turns right).
void vmesh_check_patch_geometry(vmesh_patch_rec* patch);
int vmesh_check_patch_planarity(vmesh_patch_rec* patch);
void vmesh_check_patch_topology(vmesh_patch_rec* patch);
int vmesh_check_patch_vertex_convexity(vmesh_patch_rec* patch);
// The planar rectangle the patch is meshed on, built on first request (after the
// mirrored patch's) and owned by the patch.
vmesh_surface_rec* vmesh_create_patch_bg_surface(vmesh_patch_rec* patch);
// The octree's record of the patch: its sizes, the frame of its background surface and
// its boundary curves (held in the given vector).
void vmesh_get_patch_octree_record(vmesh_patch_rec* patch, vmesh_octree_patch_rec* record,
                                   std::vector<vmesh_curve_rec*>* curves);

// Binary stream records.
void vmesh_write_patch_to_file(const vmesh_patch_rec* patch);
void vmesh_read_patch_from_file(vmesh_patch_rec* patch);
void vmesh_write_patch_list_to_file(const vmesh_list_rec* list);
void vmesh_read_patch_list_from_file(vmesh_list_rec** list);
