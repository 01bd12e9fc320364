// What a PATCH statement asked for beyond the fields it set directly on the patch, and
// the completion that turns it into a consistent patch.
#pragma once

#include "Vmesh/vmesh_patch.h"
#include "vmesh_input_private.h"

enum {
  PK_VIRTUAL, PK_BOUNDARY, PK_SUBPATCH, PK_FIXED, PK_VERTEX, PK_CURVE, PK_SURFACE, PK_PATCH, PK_SHELL, PK_NORMAL,
  PK_ORIGIN, PK_REF, PK_SIZE, PK_FACTOR, PK_ATTRACT, PK_PROPERTY, PK_HIDDEN, PK_HOLE, PK_OUTPUT, PK_ELEM, PK_NODE,
  PK_BASSOC, PK_QUAD, PK_TRIA, PK_DIAGONAL, PK_MAP, PK_ISO, PK_DIR, PK_DEF, PK_UNI, PK_ALL, PK_YES, PK_NO,
  PK_POSITIVE, PK_NEGATIVE, PK_POINT, PK_NONE, PK_EPSILON, PK_EQUIDISTANT, PK_DUPLICATE, PK_COINCIDE, PK_SLAVE,
  PK_MASTER, PK_NOSLAVE, PK_NOMASTER, PK_MIRROR, PK_WEAK, PK_SIMPLE, PK_OCTREE, PK_SMOOTH, PK_ELEMGROUP,
  PK_NODEPROP, PK_ELEMPROP, PK_LCS, PK_COUNT_OF
};

struct vmesh_patch_statement {
  int seen[PK_COUNT_OF] = {};
  int context = PK_COUNT_OF;  // the clause keyword (or sub-keyword) read last
  double ref[3] = {};
  bool normal_given = false, origin_given = false, ref_given = false, dir_given = false, lcs_given = false;
  bool size_given = false, size_def = false, size_uni = false, factor_given = false;
  double size_multiplier = 1.0;
  double attraction_factor = 0.0;
  vmesh_patch_rec* duplicated = nullptr;
  vmesh_patch_rec* mirrored = nullptr;
  // Work lists, in reverse input order.
  vmesh_list_rec* subpatches = nullptr;
  vmesh_list_rec* coincide[3] = {};  // surfaces, patches, shells
  int start_line = 0;
};

// The end of the statement: checks, sizes, subpatches, sides, vertices, plane, topology,
// coincidences and links. Returns false when every boundary curve cancelled out (the
// caller drops the patch).
bool vmesh_complete_patch(vmesh_patch_rec* patch, vmesh_patch_statement& statement);
// The error end of a statement: the patch under construction and the work lists go, the
// input is closed.
void vmesh_clean_up_patch_input();
// Frees the statement's work lists.
void vmesh_free_patch_statement(vmesh_patch_statement& statement);
