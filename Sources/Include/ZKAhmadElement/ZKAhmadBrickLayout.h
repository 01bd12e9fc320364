// The layout of brick-shaped input of the degenerated shell: a twenty-node brick is
// renumbered so that its thickness runs from face 5-8 (zeta = -1) to face 1-4 (zeta = +1),
// either by a fixed orientation row or by detection from its edge directions.
#pragma once

namespace zk_ahmad {

// Row h (1-6): new node i (1-20) is old node kBrickOrientations[h - 1][i - 1].
// 1 t, 2 r, 3 s, 4 -t, 5 -r, 6 -s.
inline constexpr int kBrickOrientations[6][20] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
    {1, 4, 8, 5, 2, 3, 7, 6, 12, 20, 16, 17, 10, 19, 14, 18, 9, 11, 15, 13},
    {1, 5, 6, 2, 4, 8, 7, 3, 17, 13, 18, 9, 20, 15, 19, 11, 12, 16, 14, 10},
    {8, 7, 6, 5, 4, 3, 2, 1, 15, 14, 13, 16, 11, 10, 9, 12, 20, 19, 18, 17},
    {7, 3, 2, 6, 8, 4, 1, 5, 19, 10, 18, 14, 20, 12, 17, 16, 15, 11, 9, 13},
    {7, 8, 4, 3, 6, 5, 1, 2, 15, 20, 11, 19, 13, 17, 9, 18, 14, 16, 12, 10}};

// The orientation row of a brick from its current corner coordinates x (x[k - 1][c] for
// corner k = 1..8): without a detection vector row 3 when the s edges are strictly the
// shortest, else row 1; with one the edge direction most aligned with it, reversed when
// it points against it.
int detect_brick_orientation(const double x[8][3], const double* detection_vector);

// new_nodes[i - 1] = old_nodes[row h entry i - 1] for i = 1..count (count <= 20).
template <class T>
void reorient_brick_nodes(int h, const T* old_nodes, T* new_nodes, int count) {
  for (int i = 0; i < count && i < 20; ++i) new_nodes[i] = old_nodes[kBrickOrientations[h - 1][i] - 1];
}

// The dominant global axis (1-3) of a director V3 for the pair constraint, 0 when no
// component is above 1e-10 in square.
int dominant_director_axis(const double v1[3], const double v2[3]);

}  // namespace zk_ahmad
