// The octree mesh-size field of the mesher: octants with shared single-precision corner
// values, division with the balance rule, the size query, imposing a size at a point,
// point location and neighbourhoods, and the temporary octrees that replace the run's
// octree while one entity is meshed against a size field of its own.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_control.h"

struct vmesh_octant_rec;
struct vmesh_node_rec;
struct vmesh_pool_rec;

// The value shared by every octant of equal size meeting at a point: the required
// element size near it divided by 0.85.
struct vmesh_octree_corner_rec {
  float value;
};

// Faces: 0 low x, 1 low y, 2 low z, 3 high z, 4 high y, 5 high x (opposite face 5 - f).
// The mesh nodes inside a terminal octant lie in one array, oldest first; the searches read
// them newest first, and many octants per search, so no list is walked node by node.
// The searches of the tetrahedral front read only the front nodes: the entries of the list
// whose nodes have a front count, in the list's order, kept in a second array (its capacity
// a multiple of four; no array while empty). It holds every entry of a node on the front and
// may still hold one of a node that left it where the node's octant field did not lead.
// The front nodes come first: the searches ask for the record's start.
struct vmesh_octant_link_rec {
  vmesh_node_rec** front_nodes;
  int32_t front_count;
  int32_t front_capacity;
  vmesh_octant_rec* neighbour[6];
  vmesh_node_rec** nodes;
  int32_t node_count;
  int32_t node_capacity;
};

// Adds the entry, and to the front nodes when the node has a front count.
void vmesh_add_octant_node(vmesh_octant_link_rec* links, vmesh_node_rec* node);
// Takes out the newest entry of the node, the others keeping their order; a node that is
// not there ends the run (3708).
void vmesh_detach_octant_node(vmesh_octant_link_rec* links, const vmesh_node_rec* node);
// After a node's front count went from 0 to another value, and back (vmesh_node_front_changed
// calls them): the front nodes of the octant the node's octant field leads to follow. A node
// not listed there makes every list be taken again from the node lists before the next
// search, and so does a node that joined while a temporary octree was in force, once the
// run's octree is back (it may be listed there too).
void vmesh_octant_node_joined_front(vmesh_node_rec* node);
void vmesh_octant_node_left_front(vmesh_node_rec* node);
// Takes the front nodes again from the node lists (of the run's octree kept aside too) when
// they are to be.
void vmesh_refresh_octant_front_nodes();

// Status codes of an octant.
enum {
  VMESH_OCTANT_DIVIDED = 1,
  VMESH_OCTANT_EMPTY = 2,
  VMESH_OCTANT_REGION_NODES = 3,
  VMESH_OCTANT_OTHER_NODES = 4,
};

// Child and corner index: bit 0 high x, bit 1 high y, bit 2 high z.
// A search reads the id and the links of every octant it meets: they come first, on one
// cache line with most placings of the record in its block.
struct vmesh_octant_rec {
  int32_t id;  // negated while a search has it marked
  int32_t status;
  vmesh_octant_link_rec* links;  // null once divided
  vmesh_octant_rec* parent;
  double* origin;  // the low corner; child 0 shares its parent's point
  double size;
  void* item[8];  // corners of a terminal octant, children of a divided one
};

inline vmesh_octree_corner_rec* vmesh_get_octant_corner(const vmesh_octant_rec* octant, int i) {
  return static_cast<vmesh_octree_corner_rec*>(octant->item[i]);
}
inline vmesh_octant_rec* vmesh_get_octant_child(const vmesh_octant_rec* octant, int i) {
  return static_cast<vmesh_octant_rec*>(octant->item[i]);
}

// The octree state beside the root and size (vmesh_mesh.root_octant, vmesh_mesh.root_size).
struct vmesh_octree_rec {
  double box[6] = {};
  int16_t max_depth = 0;
  double min_size = 0.0;
  int32_t counter = 0;
  vmesh_pool_rec* points = nullptr;
  vmesh_pool_rec* octants = nullptr;
  vmesh_pool_rec* corners = nullptr;
  vmesh_pool_rec* links = nullptr;
  // The listings reserved for temporary octrees and the run that created them.
  vmesh_pool_rec* tmp_points = nullptr;
  vmesh_pool_rec* tmp_octants = nullptr;
  vmesh_pool_rec* tmp_corners = nullptr;
  vmesh_pool_rec* tmp_links = nullptr;
  int32_t tmp_run = -1;
  int32_t bg_mode = 0;    // the background mesh writes into the octree
  int32_t tmp_in_force = 0;
  int32_t front_nodes_stale = 0;       // the octants' front nodes are to be taken again
  int32_t front_joined_in_tmp = 0;     // a node joined the front while a temporary octree was in force
  double chord_factor = 1.5 / 0.85;
  // Size samples imposed by the refinement along curves and over surfaces since the root
  // was made, and how many of them and of the octants the memory allows (0: no bound known).
  double samples = 0.0, sample_capacity = 0.0, octant_capacity = 0.0;
};
extern vmesh_octree_rec vmesh_octree;

constexpr double VMESH_CHORD_FACTOR = 1.7647058823529411;

// Set-up over the model box (vmesh_model.model_box) from the options -R, -U, -E, -u, -L.
void vmesh_init_octree();
// Frees the octree and the temporary listings (model teardown).
void vmesh_destroy_octree();
// Frees the node lists held by the link records of a listing.
void vmesh_free_octant_node_lists(vmesh_pool_rec* links);
// A new root (id 1) over the cube at the origin with the edge, made current.
vmesh_octant_rec* vmesh_create_octree_root(const double origin[3], double size);
// The number of halvings that keep octants above ten times the model tolerance.
int vmesh_get_octree_depth_limit(double size);

int vmesh_divide_terminal_octant(vmesh_octant_rec* octant);
vmesh_octant_rec* vmesh_find_terminal_octant(vmesh_octant_rec* octant, const double point[3]);
// The lowest of the octant and its ancestors holding the point clear of its faces, else
// the root: an octant on the root's descent path to the point.
vmesh_octant_rec* vmesh_clear_ancestor(vmesh_octant_rec* at, const double point[3]);
// The terminal octant the descent from the root reaches, found from an octant nearby
// (null: from the root): up to the first ancestor holding the point clear of its faces.
vmesh_octant_rec* vmesh_find_terminal_octant_near(vmesh_octant_rec* hint, const double point[3]);
// Required element size at the point; the octant pointer becomes the terminal octant
// used. check 1: a point far outside it ends the run (3654).
double vmesh_get_octree_mesh_size(vmesh_octant_rec** octant, const double point[3], int check);
void vmesh_impose_point_size_on_octree(const double point[3], double size, double band, int clip, int spread);
// Ends the run with the node limit's message when the sizes of the model ask for more nodes
// than the octree could hold in the memory there is: it is called before the refinement
// takes that memory. nodes adds up the entities' extents over their sizes (length / size
// for a curve, area / size^2 for a surface, from a few samples).
void vmesh_check_octree_request(double nodes);
// Counts size samples of the refinement along a curve or over a surface or shell (a final
// piece or cell, which a mesh following the sizes fills with a node or so). Sizes that
// shrink towards a degenerate point of a parametrisation (a zero weight, a cusp) ask for
// samples without end: past what the memory could hold nodes for, the run ends with the
// node limit's message as vmesh_check_octree_request does.
void vmesh_count_octree_samples(double samples);
// The smallest size the octree can follow: finer sizes are taken as this one.
double vmesh_get_octree_finest_size();
void vmesh_refine_octree_point(vmesh_octant_rec* start, int depth, double x, double y, double z, double value,
                               double band, int spread);
double vmesh_clip_point_to_octree_box(double point[3], double size);
void vmesh_refine_octant_uniformly(vmesh_octant_rec* octant, int depth, double value);

// Neighbourhoods: the octant first, then the terminal octants sharing the face, edge
// (faces fa, fc of two different axes) or corner; the count is returned.
int vmesh_locate_point_octant(vmesh_octant_rec* start, vmesh_octant_rec** out, const double point[3],
                              double tolerance);
// The same from a node's octant for its point, kept per node between calls; at most 9,
// and out takes nine.
int vmesh_get_node_reached_octants(const vmesh_node_rec* node, double tolerance, vmesh_octant_rec** out);
// vmesh_prefetch_node_reach (vmesh_octree_kept.h) asks for what it reads.
// Lets go of what the calls above kept (when the front that asked for it ends).
void vmesh_release_node_reaches();
// The table of the kept reaches takes at most 2^bits slots from now on, until it is
// released: the answers stay the same, fewer are kept.
void vmesh_shrink_node_reaches(int bits);
// Which neighbours of the terminal octant holding a point the tolerance reaches (the
// octant alone, across a face, an edge or at a corner); the neighbourhood of the locate
// above is the one of the reach.
struct vmesh_octant_reach {
  int kind = 0;  // 0 the octant alone, 1 face a, 2 edge on faces a and b, 3 corner a
  int a = 0, b = 0;
  bool operator==(const vmesh_octant_reach&) const = default;
};
vmesh_octant_reach vmesh_get_point_octant_reach(vmesh_octant_rec* octant, const double point[3], double tolerance);
int vmesh_get_reached_octants(vmesh_octant_rec* octant, const vmesh_octant_reach& reach, vmesh_octant_rec** out);
// vmesh_prefetch_reached_octants (vmesh_octree_kept.h) asks for what it reads first.
int vmesh_get_face_neighbours(vmesh_octant_rec* octant, vmesh_octant_rec** out, int face);
int vmesh_get_edge_neighbours(vmesh_octant_rec* octant, vmesh_octant_rec** out, int fa, int fc);
int vmesh_get_corner_neighbours(vmesh_octant_rec* octant, vmesh_octant_rec** out, int corner);
// The edge and corner neighbourhoods are kept between calls; a new, emptied or restored
// octree makes them all be found again.
void vmesh_forget_octant_neighbourhoods();
// The same, and the table that kept them goes back to the heap (it is made again on use).
void vmesh_release_octant_neighbourhoods();
// Lists and marks (negated id) the octant and every octant touching it; at most 64.
int vmesh_collect_octant_neighbourhood(vmesh_octant_rec* octant, vmesh_octant_rec** out);

// Temporary octrees: one at a time, each build paired with its restore.
double vmesh_build_tmp_octree(const double box[6]);
void vmesh_restore_octree();
// The run's octant links kept aside while a temporary octree is in force (null otherwise).
vmesh_pool_rec* vmesh_saved_octant_links();
void vmesh_update_node_octree_size(vmesh_list_rec* item);

// ---- the octree step of a run ----
struct vmesh_curve_rec;
struct vmesh_vertex_rec;
struct vmesh_surface_rec;
struct vmesh_patch_rec;
// Sets up the octree, settles the model's mesh sizes and refines the octree from its
// vertices, curves, surfaces, patches and shells, with the octree mirror marks.
void vmesh_build_octree();
void vmesh_refine_octree_vertex(vmesh_vertex_rec* vertex);
void vmesh_refine_octree_surface(vmesh_surface_rec* surface);
void vmesh_refine_octree_patch(vmesh_patch_rec* patch);
void vmesh_mark_surface_octree_mirror(vmesh_surface_rec* surface);
void vmesh_mark_patch_octree_mirror(vmesh_patch_rec* patch);
// 1 when the vertex, its parents and what it is fixed to are all virtual; the curve's
// form: every parent curve virtual.
int vmesh_check_vertex_virtual_ancestry(const vmesh_vertex_rec* vertex);
int vmesh_check_curve_virtual_ancestry(const vmesh_curve_rec* curve);
void vmesh_refine_octree_curve_entity(vmesh_curve_rec* curve);
// Along [t0, t1] of the current curve (the last one refined), knot span by knot span.
void vmesh_refine_octree_curve_interval(const double start[3], const double end[3], double t0, double t1, int soff,
                                        int coff);
void vmesh_refine_octree_curve_piece(const double Pa[3], const double Pb[3], double a, double b, int soff, int coff);
double vmesh_get_curve_ctrl_size(double t);
double vmesh_get_curve_curvature_size(double t);
void vmesh_mark_curve_octree_mirror(vmesh_curve_rec* curve);
// Size samples of the transition check along [a, b]: factor times the octree sizes,
// kept in the curve until vmesh_refine_octree_curve_samples imposes and frees them.
void vmesh_refine_octree_curve(vmesh_curve_rec* curve, double a, double b, double factor);
void vmesh_refine_octree_curve_samples(vmesh_curve_rec* curve);

// ---- refinement over surfaces and shells ----
// What the refinement reads of a surface (or of the part of a shell's background
// surface in the shell's parameter box): its sizes, knot vectors, boundary facts and
// evaluations through the functions given with the record evaluated.
struct vmesh_octree_surface_rec {
  const void* entity = nullptr;
  void (*point)(const void* entity, double u, double v, double P[3]) = nullptr;
  double (*point_size)(const void* entity, double u, double v) = nullptr;
  double (*curvature)(const void* entity, double u, double v) = nullptr;
  double (*directional_curvature)(const void* entity, double u, double v, double angle) = nullptr;
  int16_t degree_u = 1, degree_v = 1;
  int16_t knot_count_u = 0, knot_count_v = 0;
  const double* knots_u = nullptr;  // full, clamped vectors over [0, 1]
  const double* knots_v = nullptr;
  int16_t depth_u = 1, depth_v = 1;  // sampling depths per knot span
  float size = 0.0f, factor = 0.0f, rate = 0.0f;
  int32_t planar = 0;
  int32_t collapsed[4] = {};  // boundary curves: edge v = 0, u = 0, v = 1, u = 1
  double corner00[3] = {}, corner11[3] = {};
  int32_t hole_count = 0;
  const double* holes = nullptr;  // parameter boxes u0, v0, u1, v1
};

// Refines over the parameter box (0, 0, 1, 1 for a surface; a shell's box with no holes
// and clip 0); nothing when neither sizes nor curvature ask for anything.
void vmesh_refine_octree_surface_part(const vmesh_octree_surface_rec* surface, const double uv_box[4], int clip);
double vmesh_get_surface_ctrl_size(double u, double v);
double vmesh_get_surface_curvature_size(double u, double v);
void vmesh_refine_octree_surface_box(double u0, double v0, double u1, double v1, int cpoff, int coff);
void vmesh_refine_octree_subsurface(double u0, double v0, double u1, double v1, int cpoff, int coff, int u_settled,
                                    int v_settled);
void vmesh_refine_octree_u_knot_line(const double P0[3], const double P1[3], double u, double v0, double v1, int cpoff,
                                     int coff, int impose_at_crossings);
void vmesh_refine_octree_v_knot_line(const double P0[3], const double P1[3], double u0, double u1, double v, int cpoff,
                                     int coff, int impose_at_crossings);

// ---- refinement over patches ----
// What the refinement reads of a patch: its size and factor, the frame of its background
// surface (the rectangle O + a A + b B, 0 <= a, b <= 1, around its boundary) and its
// boundary curves of both lists.
struct vmesh_octree_patch_rec {
  float size = 0.0f, factor = 0.0f;
  double origin[3] = {}, A[3] = {}, B[3] = {};
  vmesh_curve_rec* const* curves = nullptr;
  int32_t curve_count = 0;
};
// Imposes the patch's size at the inside cells of a grid over its frame, when it asks
// for one (a factor, or a negative size).
void vmesh_refine_octree_patch_part(const vmesh_octree_patch_rec* patch);
void vmesh_build_octree_subpatch();
// Frees the grid work arrays of the patches after a failed run.
void vmesh_clean_up_octree();

// The size of a vertex at its point: with factor 0 only a size handed down (negative)
// is imposed, with band 0.5; otherwise its size with band 1 - factor / 2.
void vmesh_impose_vertex_size_on_octree(const double point[3], double size, double factor, int clip);

// ---- shells ----
struct vmesh_shell_rec;
// Refines over the shell's parameter box of its background surface with the shell's
// sizes; nothing for a removed shell or a hole.
void vmesh_refine_octree_shell(vmesh_shell_rec* shell);
// The nodes the sizes of an entity ask for (for vmesh_check_octree_request).
double vmesh_get_octree_curve_request(vmesh_curve_rec* curve);
double vmesh_get_octree_surface_request(vmesh_surface_rec* surface);
double vmesh_get_octree_shell_request(vmesh_shell_rec* shell);
double vmesh_get_octree_surface_part_request(const vmesh_octree_surface_rec* surface, const double uv_box[4]);
// Octree mirroring on by default as for surfaces, and off with warning 8321 when the
// parameter boxes of the two shells do not agree.
void vmesh_mark_shell_octree_mirror(vmesh_shell_rec* shell);
