// Background-mesh files: a text mesh of nodes carrying required sizes, read line by line
// and imposed on the octree by sampling every element finely enough for the octree
// levels its sizes ask for.
#pragma once

#include <cstdint>

// 0 when no background mesh is used (size factor 0 or no "-m" name), 1 after the file,
// or every file a listing file names, has been imposed.
int vmesh_build_octree_bg_mesh();
// The next line that is not blank or a comment, from its first non-space character.
char* vmesh_get_next_relevant_line();
// The split measure of an edge of squared length l2 between nodes of levels a and b:
// below 1 it is sampled, from 1 on it is halved.
double vmesh_get_bg_split_ratio(double l2, int a, int b);
// Error clean-up: frees the node arrays and closes the file.
void vmesh_clean_up_bg_mesh();

// A sample point of the background mesh: its place, its signed size (negative outside
// the octree box) and the octree level of the size.
struct vmesh_bg_point_rec {
  double P[3];
  double size;
  int16_t level;
};
void vmesh_refine_octree_bg_edge(const vmesh_bg_point_rec& a, const vmesh_bg_point_rec& b, double l2);
// Edges 0: ab, 1: bc, 2: ca; one mark per edge.
void vmesh_refine_octree_bg_face(const vmesh_bg_point_rec* const p[3], const double l2[3], const int mark[3]);
// Edges 01, 02, 03, 12, 13, 23; face k is the one opposite corner k, one mark per face.
void vmesh_refine_octree_bg_tetra(const vmesh_bg_point_rec* const p[4], const double l2[6], const int mark[4]);
