// The solid cell j of a beam cross-section (widths across, heights up, numbered row by
// row), shared by the beams and beam-bricks whose geometries lay out their cells alike.
#pragma once

#include "ZKInterval/ZKInterval.h"

struct ZKBeamSectionCell {
  double s = 0.0, t = 0.0;  // the cell's centre in the section's natural coordinates
  double weight = 0.0;      // its share of the section (natural area)
  int material = 0;
  bool is_void = false;     // a domain without material
};

// The material is the group's unless a domain interval names cell j: its material, or a
// void for a material id below 1.
template <class Geometry>
ZKBeamSectionCell zk_beam_section_cell(const Geometry& g, int j, int group_material) {
  const int nW = g.solid_widths.GetSize();
  const int layer = (j - 1) / nW + 1, cell = (j - 1) % nW + 1;
  ZKBeamSectionCell c;
  double s = -1.0, t = -1.0;
  for (int i = 1; i < cell; ++i) s += g.solid_widths(i);
  for (int i = 1; i < layer; ++i) t += g.solid_heights(i);
  c.s = s + 0.5 * g.solid_widths(cell);
  c.t = t + 0.5 * g.solid_heights(layer);
  c.weight = g.solid_widths(cell) * g.solid_heights(layer);
  c.material = group_material;
  for (int d = 1; d <= g.domain_materials.GetSize() && d <= g.cell_intervals.GetSize(); ++d) {
    const ZKInterval<int>& range = g.cell_intervals(d);
    const int by = range.by == 0 ? 1 : range.by;
    const bool inside = by > 0 ? (j >= range.from && j <= range.to) : (j <= range.from && j >= range.to);
    if (!inside || (j - range.from) % by != 0) continue;
    const int m = static_cast<int>(g.domain_materials(d));
    if (m > 0)
      c.material = m;
    else
      c.is_void = true;
    break;
  }
  return c;
}

// The cells of one section as an element computation finds them at its first station,
// for its other stations: within the computation neither the geometry nor the group's
// material changes, and a kept cell is the one zk_beam_section_cell forms again. Holds
// the first kMost cells; later ones are formed at each station.
struct ZKBeamSectionCells {
  static constexpr int kMost = 16;
  int known = 0;  // cells 1 .. known are kept
  ZKBeamSectionCell cells[kMost];

  template <class Geometry>
  ZKBeamSectionCell cell(const Geometry& g, int j, int group_material) {
    if (j <= known) return cells[j - 1];
    const ZKBeamSectionCell c = zk_beam_section_cell(g, j, group_material);
    if (j == known + 1 && j <= kMost) cells[known++] = c;
    return c;
  }
};

// The next section point of a beam geometry's point set: the grid cells first, row by
// row, then the bars. Point p (s, t, weight, material, is_void, bar, ip) is filled and
// the running point number ip advanced; 1 for a cell, 2 for a bar (whose coordinates the
// caller may rescale to the section's actual size), 0 after the last (cursor reset).
// kept, when given, holds the cells of the computation's earlier stations.
template <class Geometry, class Point>
int zk_next_beam_section_point(const Geometry& g, int group_material, int& cursor, int& ip, Point& p,
                               ZKBeamSectionCells* kept = nullptr) {
  const int cells = g.solid_widths.GetSize() * g.solid_heights.GetSize();
  if (cursor >= cells + g.number_of_bars()) {
    cursor = 0;
    return 0;
  }
  const int j = ++cursor;
  p = Point();
  p.ip = ++ip;
  if (j <= cells) {
    const ZKBeamSectionCell c =
        kept != nullptr ? kept->cell(g, j, group_material) : zk_beam_section_cell(g, j, group_material);
    p.s = c.s;
    p.t = c.t;
    p.weight = c.weight;
    p.material = c.material;
    p.is_void = c.is_void ? 1 : 0;
    return 1;
  }
  const int k = j - cells;
  p.bar = k;
  p.s = g.bar_coords(1)(k);
  p.t = g.bar_coords(2)(k);
  p.weight = g.bar_areas(k);
  p.material = static_cast<int>(g.bar_materials(k));
  return 2;
}

// The material of integration point ip of a beam whose section points repeat at every
// station: a bar's own, a cell's from its domain (0 for a void cell). False, with
// material_id left alone, for a section without points.
template <class Geometry>
bool zk_beam_point_material(const Geometry& g, int ip, int group_material, int& material_id) {
  const int cells = g.solid_widths.GetSize() * g.solid_heights.GetSize();
  const int points = cells + g.number_of_bars();
  if (points < 1) return false;
  const int j = (ip - 1) % points + 1;
  if (j > cells) {
    material_id = static_cast<int>(g.bar_materials(j - cells));
    return true;
  }
  const ZKBeamSectionCell c = zk_beam_section_cell(g, j, group_material);
  material_id = c.is_void ? 0 : c.material;
  return true;
}
