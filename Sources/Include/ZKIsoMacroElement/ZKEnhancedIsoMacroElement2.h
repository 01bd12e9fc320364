// ZKEnhancedIsoMacroElement2: the enhanced macro-element over a network of edges. Besides
// the boundary edges a QUAD or HEXA may carry inner R-edges and S-edges that run across
// the region from one edge of the other family to another; every generated node is the
// Boolean sum of the loftings between the edges around it in both families less the mean
// of the two corner estimates of its cell (a Coons patch per cell of the network). The
// edges of one family can share one parametrisation (STRUCT_EDGE_R, STRUCT_EDGE_S).
#pragma once

#include <cstdint>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIsoMacroElement/ZKEnhancedIsoMacroElement.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKMacroNode;
class ZKMacroNodeSmartId;

inline constexpr const char* ZK_ENHANCED2_MACRO_KEYWORDS[] = {"STRUCT_EDGE_R", "STRUCT_EDGE_S"};

class ZKEnhancedIsoMacroElement2 : public ZKEnhancedIsoMacroElement {
  ZK_DECLARE_OBJECT(ZKEnhancedIsoMacroElement2, ZKEnhancedIsoMacroElement)

 public:
  typedef AO_UM<ZKMacroNode, ZKMacroNode&> MacroNodes;
  typedef AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&> PrincipalNodes;
  typedef AB_UM<double, double> Values;
  typedef AO_UM<AB_UM<double, double>, AB_UM<double, double>&> EdgeValues;
  typedef AB_UM<int, int> Ints;

  // The edges of one family around a cross-coordinate value: 1 the nearest flagged edge
  // at or above, 2 the nearest flagged at or below, 3 the nearest unflagged at or below,
  // 4 the nearest unflagged at or above (index 0 unused).
  struct Surrounding {
    double bounds[5] = {0, 0, 0, 0, 0};
    int edges[5] = {0, 0, 0, 0, 0};
  };

  // k > 0: the parametrisation of edge k for every edge of the family; 0: their mean;
  // below 0: each edge its own.
  int32_t struct_edge_r = 0;
  int32_t struct_edge_s = 0;

  ZKEnhancedIsoMacroElement2() = default;
  ZKEnhancedIsoMacroElement2(const ZKEnhancedIsoMacroElement2& src);
  ~ZKEnhancedIsoMacroElement2() override = default;
  ZKEnhancedIsoMacroElement2& operator=(const ZKEnhancedIsoMacroElement2& src);
  void Serialize(CArchive& ar) override;

  // Output items after those of the first enhanced kind: STR_R and STR_S.
  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  int read() override;
  int generate_elements(ZKFEModel* model) override;
  void check() override;
  int draw_macro_element(int index, ZKVMESHPostProcess* drawer, ZKFEModel* model, double (*points)[4],
                         int flags) override;
  int try_apply_dxyz(ZKFEModel* model) override;

  // ---- the edge networks ----
  // Chord-length p values (-1 to +1, consecutive points at least 1e-5 apart) and the
  // first and last list positions of every edge of a family; `running` is the list
  // position before the family's first point and ends at its last.
  static void calculate_rs_edges_p_values_and_rs_edges_p_index_start_end(int dim, MacroNodes& nodes,
                                                                        PrincipalNodes& ids, int& running,
                                                                        const Ints& counts, EdgeValues& p,
                                                                        Ints& start, Ints& end);
  // 1 when the family has at most one edge or all its edges have the same point count.
  int check_struct_mapping(const Ints& counts);
  void enforce_struct_mapping_to_edges_p_values(EdgeValues& p, int k);
  // Where each edge of a family lies across it (the other family's p values at its ends)
  // and whether it is flagged (QUAD: it meets the other family; HEXA: on face 1).
  static void calculate_rs_edge_sr_coord(MacroNodes& nodes, PrincipalNodes& ids, unsigned shape, int count,
                                         const Ints& start, const Ints& end, int other_count,
                                         const Ints& other_start, const Ints& other_end,
                                         EdgeValues& other_p, Values& cross, Ints& flags);
  static void find_surrounding_sr_edges_for_rs_coord(double x, const Values& cross, const Ints& flags,
                                                     Surrounding& around);
  // The point at parameter x of the edge whose points follow list position `offset`.
  void interpolate_coords(double x, int dim, MacroNodes& nodes, unsigned kind, int offset, const Values& p,
                          RCV& out, Values& xs, Values& ys);
  // Lofting between the surrounding edges of one family: a its own coordinate, b the
  // cross coordinate, t the third (NaN for a QUAD).
  void rs_based_approximate(double a, double b, double t, int dim, MacroNodes& nodes, unsigned kind, int count,
                            EdgeValues& p, const Surrounding& around, const Ints& start, RCV& out, RCV& work,
                            Values& xs, Values& ys);
  // Bilinear (trilinear) interpolation of the corners of the cell, taken on the
  // surrounding edges of one family at the other family's bounds.
  void iso_rs_edges_based_approximate(double a, double b, double t, int dim, MacroNodes& nodes, unsigned kind,
                                      const Ints& start, EdgeValues& p, const Surrounding& own,
                                      const Surrounding& other, RCV& out, RCV& work, Values& xs, Values& ys);
};
