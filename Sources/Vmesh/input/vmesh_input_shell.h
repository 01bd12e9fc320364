// What a SHELL statement asked for beyond the fields it set directly on the shell, the
// work lists its error clean-up frees, and the completion after the last keyword.
#pragma once

#include "Vmesh/vmesh_shell.h"
#include "vmesh_input_private.h"

enum {
  HK_VIRTUAL, HK_BOUNDARY, HK_SUBSHELL, HK_FIXED, HK_VERTEX, HK_CURVE, HK_SURFACE, HK_PATCH, HK_SHELL, HK_BGSURFACE,
  HK_SIZE, HK_RATE, HK_FACTOR, HK_ATTRACT, HK_PROPERTY, HK_HIDDEN, HK_HOLE, HK_OUTPUT, HK_ELEM, HK_NODE, HK_BASSOC,
  HK_QUAD, HK_DIAGONAL, HK_MAP, HK_DEF, HK_UNI, HK_ALL, HK_YES, HK_NO, HK_POSITIVE, HK_NEGATIVE, HK_POINT, HK_NONE,
  HK_EQUIDISTANT, HK_DUPLICATE, HK_COINCIDE, HK_SLAVE, HK_MASTER, HK_NOSLAVE, HK_NOMASTER, HK_MIRROR, HK_WEAK,
  HK_SIMPLE, HK_OCTREE, HK_SMOOTH, HK_ELEMGROUP, HK_NODEPROP, HK_ELEMPROP, HK_LCS, HK_COUNT_OF
};

struct vmesh_shell_statement {
  int seen[HK_COUNT_OF] = {};
  int context = HK_COUNT_OF;  // the keyword the statement ended on
  bool size_given = false;
  double size_multiplier = 1.0;
  vmesh_shell_rec* duplicate = nullptr;
  vmesh_shell_rec* mirror = nullptr;
  // Work lists, prepended: subshells, coinciding surfaces, patches and shells.
  vmesh_list_rec* subshells = nullptr;
  vmesh_list_rec* coinciding[3] = {};
  int start_line = 0;
};

// The steps after the last keyword: statement checks, requests that exclude one another,
// mesh size, subshells, the boundary lists, the vertices, the checks against the
// background surface, coincidences and dependencies.
void vmesh_complete_shell(vmesh_shell_rec* shell, vmesh_shell_statement& statement);
// A shell record that is not registered goes with its links (the pending one on an
// error, an empty one after the statement).
void vmesh_input_discard_shell(vmesh_shell_rec* shell);
