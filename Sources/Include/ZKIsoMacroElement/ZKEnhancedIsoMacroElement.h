// ZKEnhancedIsoMacroElement: an isoparametric macro-element whose sides are given by runs
// of points: the R-edges (running in r) and then the S-edges (running in s) are
// consecutive stretches of the principal-node list, each from its start to its end.
// Every edge becomes a curve through its points (straight, or smoothed per direction and
// per point by the mask), and the generated nodes fill the region by transfinite
// blending between opposite edges. Without edge point counts the principal nodes are
// the corners, in the order of R-edges of two points each.
#pragma once

#include <cstdint>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKIsoMacroElement/ZKIsoMacroElement.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKVMESHPostProcess;

// The keywords of this class, in the order its reader looks for them.
inline constexpr const char* ZK_ENHANCED_MACRO_KEYWORDS[] = {"NUMBER_OF_R_EDGE_POINTS", "NUMBER_OF_S_EDGE_POINTS",
                                                             "SMOOTH_R", "SMOOTH_S", "SMOOTH_MASK"};
// The words after SMOOTH_R and SMOOTH_S and the kinds they store.
inline constexpr const char* ZK_SMOOTHING_WORDS[] = {"OFF", "QUADRATIC", "CUBIC", "PIECEWISE_CUBIC", "ON"};
inline constexpr int ZK_SMOOTHING_KINDS[] = {1, 2, 3, 4, 4};

class ZKEnhancedIsoMacroElement : public ZKIsoMacroElement {
  ZK_DECLARE_OBJECT(ZKEnhancedIsoMacroElement, ZKIsoMacroElement)

 public:
  enum Smoothing { SMOOTH_OFF = 1, SMOOTH_QUADRATIC = 2, SMOOTH_CUBIC = 3, SMOOTH_PIECEWISE_CUBIC = 4 };

  AB_UM<int, int> r_edge_points;  // points per R-edge, in input order
  AB_UM<int, int> s_edge_points;  // points per S-edge
  int32_t smooth_r = SMOOTH_OFF;
  int32_t smooth_s = SMOOTH_OFF;
  // Bit j (word (j-1)/32, bit (j-1)%32): principal node j is a smoothing point; empty:
  // every point is.
  AB_UM<unsigned, unsigned> smooth_mask;

  ZKEnhancedIsoMacroElement() = default;
  ZKEnhancedIsoMacroElement(const ZKEnhancedIsoMacroElement& src);
  ~ZKEnhancedIsoMacroElement() override = default;
  ZKEnhancedIsoMacroElement& operator=(const ZKEnhancedIsoMacroElement& src);
  void Serialize(CArchive& ar) override;

  // Output items after those of the isoparametric base: SMTHR, SMTHS, SMASK, R(k), S(k).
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

  // The point at parameter x of the edge whose points follow list position `offset`,
  // with parameters t (from -1 to +1), in all model coordinates; kind is the smoothing.
  void interpolate_edge_coords(double x, int offset, const AB_UM<double, double>& t, RCV& out, int kind);
  // Chord-length parameters of the edge of n points after list position `offset`.
  void edge_parameters(int offset, int n, AB_UM<double, double>& t);

  // List positions of the corner principal nodes, by local coordinates: QUAD (-1, +1),
  // (+1, +1), (-1, -1), (+1, -1); HEXA (-1, +1, +1), (+1, +1, +1), (-1, -1, +1),
  // (+1, -1, +1), (-1, -1, -1), (+1, -1, -1), (-1, +1, -1), (+1, +1, -1); BAR r = -1, +1.
  // Taken from the R-edges when there are enough of them (2 for a QUAD, 4 for a HEXA),
  // else from the S-edges, else the principal nodes in that order.
  void corner_principal_positions(int* c) const;

 protected:
  // The rules of check both enhanced kinds share. The first runs the macro-element's own
  // check, then wants edges of two points or more and no more edge points than principal
  // nodes; it returns the number of principal nodes in use.
  int check_edge_points();
  // By shape: enough principal nodes in use (N) and an element type of fitting node count;
  // any other shape is refused.
  void check_shape_points(int N);
  // The R-edge and S-edge point counts and the smoothing mask, each with its own archive form.
  void serialize_edge_lists(CArchive& ar);
  // The segment between the macro nodes at list positions p and q through the drawer's
  // line routine (flags value 1 lets it draw).
  void draw_principal_segment(ZKVMESHPostProcess* drawer, ZKFEModel* model, double (*points)[4], int flags,
                              int p, int q);
  // The label and outline both enhanced kinds share; `min_r` and `min_s` are the edge
  // counts from which a family is drawn as polylines (all its edges).
  int draw_enhanced(int index, ZKVMESHPostProcess* drawer, ZKFEModel* model, double (*points)[4], int flags,
                    int min_r, int min_s);
  // The generation run with the corner names of the corner principal nodes.
  int generate_enhanced_grid(ZKFEModel* model, const NodePlacer* place);
};

// Position (1-based) of x among sorted parameters, equal within the default tolerances,
// 0 when none is; lower receives the number of parameters below x.
int zk_find_edge_parameter(double x, const AB_UM<double, double>& t, int& lower);
