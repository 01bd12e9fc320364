// What a SURFACE statement asked for, shared by its reader, its completion and the
// reading of its control net.
#pragma once

#include <vector>

#include "Vmesh/vmesh_surface.h"
#include "vmesh_input_private.h"

enum {
  SK_VIRTUAL = 0, SK_ORDER, SK_DEGREE, SK_SPANS, SK_KNOTS_U, SK_KNOTS_V, SK_MULTIPLICITY_U, SK_MULTIPLICITY_V,
  SK_KNOTVECTOR_U, SK_KNOTVECTOR_V, SK_REPARAM_U, SK_REPARAM_V, SK_KEEP_PARAM, SK_FIXED, SK_SURFACE, SK_PATCH,
  SK_SHELL, SK_CURVE, SK_VERTEX, SK_SIZE, SK_RATE, SK_FACTOR, SK_ATTRACT, SK_PROPERTY, SK_HIDDEN, SK_HOLE,
  SK_OUTPUT, SK_ELEM, SK_NODE, SK_BASSOC, SK_POLYSIZE, SK_QUAD, SK_MAP, SK_DIAGONAL, SK_SUR, SK_DEF, SK_UNI, SK_ALL,
  SK_YES, SK_NO, SK_POSITIVE, SK_NEGATIVE, SK_POINT, SK_NONE, SK_FIT, SK_ITER, SK_LIMIT, SK_DIR, SK_X, SK_Y, SK_Z,
  SK_XY, SK_YZ, SK_XZ, SK_XYZ, SK_F, SK_T, SK_N, SK_EQUIDISTANT, SK_DUPLICATE, SK_COINCIDE, SK_SLAVE, SK_MASTER,
  SK_NOSLAVE, SK_NOMASTER, SK_MIRROR, SK_WEAK, SK_SIMPLE, SK_OCTREE, SK_SMOOTH, SK_ELEMGROUP, SK_NODEPROP,
  SK_ELEMPROP, SK_LCS, SK_SHIFT, SK_COUNT_OF
};

struct vmesh_surface_statement {
  int id = 0;
  int seen[SK_COUNT_OF] = {};
  int context = -1;  // the last clause keyword (or sub-keyword) of the statement
  int start_line = 0;
  // NURBS definition, index 0 for u and 1 for v.
  int degree[2] = {};
  int spans[2] = {1, 1};
  std::vector<double> knots[2];
  std::vector<int16_t> multiplicities[2];
  std::vector<double> knot_vector[2];
  bool reparam[2] = {}, keep[2] = {};
  double range[2][2] = {{0.0, 1.0}, {0.0, 1.0}};
  // Topology and association.
  int fixed = 0;
  vmesh_surface_rec* parent = nullptr;
  vmesh_list_rec* coinciding[3] = {};  // surfaces, patches, shells
  bool curves_given = false;
  vmesh_curve_rec* curves[4] = {};
  vmesh_curve_rec* lcs[2] = {};
  vmesh_surface_rec* duplicate = nullptr;
  vmesh_surface_rec* mirror = nullptr;
  int mirror_weak = 0, mirror_simple = 0, mirror_octree = 0, mirror_octree_given = 0, mirror_smooth = 0;
  int slave = 0, master = 0, noslave = 0, nomaster = 0;
  // Meshing and output.
  int is_virtual = 0, hidden = 0, hole = 0, property = 0;
  int output_nodes = 0, output_elems = 1, output_bassoc = 1;
  int quad = 0, mapped = 0, equidistant = 0, diagonal = 0;
  double diagonal_point[3] = {};
  bool size_given = false;
  int size_source = -1;  // SUR, DEF or UNI
  double size = 0.0, size_multiplier = 1.0, rate = 0.0, factor = 1.0;
  double attraction = 0.0;
  struct attraction_set {
    float factor;
    int kind;  // 0 vertices, 1 curves
    std::vector<void*> items;
  };
  std::vector<attraction_set> attractions;
  std::vector<double> poly_sizes;
  bool poly_def = false, poly_uni = false;
  int elem_group[2] = {};
  char* node_property = nullptr;  // C library allocations
  char* elem_property = nullptr;
  double shift[3] = {};
  bool shift_given = false;
  int negative_weight = 0;
  vmesh_surface_rec* record = nullptr;  // under construction, discarded on an error
};

// The surface's control net while its interior is read, with a given flag per point.
struct vmesh_surface_net {
  vmesh_surface_rec* surface = nullptr;
  int nu = 0, nv = 0;
  std::vector<int32_t> given;
  vmesh_ctrl_point_rec& at(int i, int j) { return *surface->ctrl_net[j * nu + i]; }
  int32_t& given_at(int i, int j) { return given[static_cast<std::size_t>(j * nu + i)]; }
};

vmesh_surface_rec* vmesh_complete_surface(vmesh_surface_statement& statement);
// FIXED SURFACE: a copy when the four curves are the parent's in its order; the record
// (with its requests and loop) becomes the copy or the part of the parent.
bool vmesh_fixed_surface_is_copy(const vmesh_surface_statement& statement);
void vmesh_complete_fixed_surface(vmesh_surface_rec* surface, vmesh_surface_statement& statement, bool copy);
void vmesh_input_surface_ctrl_polygon(vmesh_surface_statement& statement, vmesh_surface_net& net);
void vmesh_release_surface_statement(vmesh_surface_statement& statement);
