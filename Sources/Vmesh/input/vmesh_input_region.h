// What a REGION statement asked for beyond the fields it set directly on the region, and
// the side fields of the entities that bound regions.
#pragma once

#include "Vmesh/vmesh_region.h"
#include "vmesh_input_private.h"

enum {
  RK_VIRTUAL, RK_BOUNDARY, RK_SUBREGION, RK_FIXED, RK_VERTEX, RK_CURVE, RK_SURFACE, RK_PATCH, RK_SHELL, RK_SIZE,
  RK_FACTOR, RK_PROPERTY, RK_EXTRUDE, RK_WEAK, RK_SIMPLE, RK_OCTREE, RK_HOLE, RK_OUTPUT, RK_HEXA, RK_MAP, RK_ISO,
  RK_SZ, RK_DIR1, RK_DIR2, RK_DEF, RK_UNI, RK_YES, RK_NO, RK_EQUIDISTANT, RK_ELEMGROUP, RK_NODEPROP, RK_ELEMPROP,
  RK_LCS, RK_COUNT_OF
};

struct vmesh_region_statement {
  int seen[RK_COUNT_OF] = {};
  bool size_def = false, size_uni = false, sz_def = false, sz_uni = false;
  double size_multiplier = 1.0, sz_multiplier = 1.0;
  bool base_named = false;
  bool factor_given = false;
  double size = 0.0, iso_size = 0.0, factor = 1.0;
  vmesh_list_rec* subregions = nullptr;  // reverse input order
  int start_line = 0;
};

// The side fields of a surface, patch or shell.
struct vmesh_region_side {
  int32_t* inner_claim;
  int32_t* outer_claim;
  vmesh_region_rec** inner;
  vmesh_region_rec** outer;
  int32_t is_virtual, hole;
  int32_t* bounds_region;
  int32_t id;
};
bool vmesh_region_side_of(int kind, void* entity, vmesh_region_side* side);

// The boundary list of a region for the kind (surface, patch, shell), and its fixed list.
vmesh_list_rec** vmesh_region_boundary_list(vmesh_region_rec* region, int kind);
vmesh_list_rec** vmesh_region_fixed_list(vmesh_region_rec* region, int kind);

// The end of the statement: checks, sizes, sides, fixed entities, links.
void vmesh_complete_region(vmesh_region_rec* region, vmesh_region_statement& statement);
