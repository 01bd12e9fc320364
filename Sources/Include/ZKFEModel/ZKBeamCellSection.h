// ZKBeamCellSection: the part the nonlinear beam geometries share: a section cut into
// height and width strips whose cells carry materials through domains (cell id
// intervals), and reinforcement bars with material, area, position (s, t) and option
// bits, all in isoparametric section coordinates from -1 to 1 after reading.
//
//   HEIGHTS NUMBER n VALUES h1 .. hn   WIDTHS NUMBER n VALUES w1 .. wn
//   DOMAINS NUMBER n { MATERIAL m QUAD_IDS FROM a [TO b] [BY c] | AT c | LIST ids }
//   BARS NUMBER n { [SOLID|REINFORCEMENT] MATERIAL m ST_AREA a S_COORD s T_COORD t
//                   [IGNORE_REF_HEIGHT] [IGNORE_REF_WIDTH] }
//
// Invariants: domain_materials and cell_intervals have one length; the bar arrays have
// one length, the number of bars.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKInterval/ZKIntervalHeap.h"

class ZKMaterial;
class ZKElement;
class ZKFEModel;
class RCV;

// Option bits of a bar.
enum : unsigned { ZK_BAR_IGNORE_REF_HEIGHT = 1, ZK_BAR_IGNORE_REF_WIDTH = 2 };

struct ZKBeamCellSection {
  typedef AO_UM<SId<int, int, ZKMaterial>, SId<int, int, ZKMaterial>&> MaterialIds;
  typedef AB_UM<double, double> Reals;
  typedef AO_UM<Reals, Reals&> RealRows;

  Reals solid_heights;  // strips along t
  Reals solid_widths;   // strips along s
  MaterialIds domain_materials;  // null smart id for material 0
  ZKIntervalHeap<int> cell_intervals;
  MaterialIds bar_materials;
  Reals bar_areas;
  RealRows bar_coords;  // row 1: s of each bar, row 2: t
  double ref_height = 0.0;
  double ref_width = 0.0;
  AB_UM<unsigned, unsigned> bar_options;
  int32_t ips_in_r = 2;
  int32_t reduce_tau_xy = 0;
  int32_t reduce_tau_xz = 0;

  ZKBeamCellSection();
  ZKBeamCellSection(const ZKBeamCellSection& src);
  ZKBeamCellSection& operator=(const ZKBeamCellSection& src);
  ~ZKBeamCellSection();

  int number_of_bars() const { return bar_areas.GetSize(); }

  // Items shared by both classes, after the name: one per domain, three per interval,
  // the strips, then four groups per bar. 0 when item is not among them.
  int number_of_section_items() const;
  // For a section item (counted from 1 after the name): label, type, units, value.
  CString section_item_label(int k) const;
  int section_item_type(int k) const;
  CString section_item_units(int k) const;
  void* section_item_ptr(int k, int32_t& scratch) const;

  // The arrays in their archive order; options only from schema 7 on (else zeros).
  void serialize_arrays(CArchive& ar, bool with_options);

  // Factor of bar k at a point from the element's corrosion objects (entries by node,
  // and within a node by bar); 1 for k below 1.
  double bar_reduction_factor(int k, ZKElement* element, const RCV* shape_values) const;
};

// The reading state of one GEOMETRY command: the keywords both classes know come first
// in their tables.
class ZKBeamCellSectionReader {
 public:
  // The sixteen words both tables start with; then the eight both share.
  enum Shared {
    SOLID, REINFORCEMENT, HEIGHTS, WIDTHS, DOMAINS, BARS, NUMBER, VALUES, MATERIAL, ST_AREA, S_COORD, T_COORD,
    QUAD_IDS, FROM, AT, LIST, NUMBER_OF_IPS_IN_R, REF_WIDTH, REF_HEIGHT, REDUCE_TAU_XY, REDUCE_TAU_XZ, FULL_TAU,
    CS_ISO_WIDTH, CS_ISO_HEIGHT, FIRST_OWN
  };

  ZKBeamCellSectionReader(ZKBeamCellSection& section, int table_size, const char* const* table);
  // The next keyword's index in the table (-1: a word outside it, left in the input).
  int next_keyword();
  // Handles a shared keyword; false when the reading ends with it (a sub-keyword outside
  // its group, used up).
  bool shared(int keyword);
  // After the keywords: scales the section to the isoparametric square, drops the bars
  // outside it (message 810 naming label) and registers the result items.
  void finish(const CString& label);

 private:
  void read_strips(AB_UM<double, double>& strips);
  void read_domain();
  void read_bar(int k);
  int expect(int keyword);

  ZKBeamCellSection& section;
  int table_size;
  const char* const* table;
  bool counted = false;  // HEIGHTS, or BARS with at least one bar, came before
  double iso_width = -1.0, iso_height = -1.0;
  double s_min = 1e20, s_max = -1e20, t_min = 1e20, t_max = -1e20;
};
