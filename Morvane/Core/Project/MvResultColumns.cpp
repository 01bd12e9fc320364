/*
 * Turns stored result series into the values and texts of the tables, and picks the step that
 * stands for the ultimate limit state. Node and element series are read through mv_series_value,
 * whose range check turns a short series into 0, an empty text or a skipped node. A
 * load-displacement row combines the control node's own motion with sums over the support
 * reactions and a mean over the nodes linked to it. The records are only read here, never changed.
 */
#include "Project/MvResultColumns.h"

#include <cmath>

#include "Project/MvAnalysisRecords.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKUtils/ZKConvert.h"

bool mv_series_value(const Mv_RealSeries& series, int step, double& value) {
  value = 0.0;
  if (step < 0 || step >= series.GetSize()) return false;
  value = series[step];
  return true;
}

std::string mv_failure_letters(int word, int where) {
  struct Bit {
    int bit;
    const char* letters;
  };
  static const Bit node1[] = {{0, "Nx"}, {1, "Vy"}, {2, "Vz"}, {3, "T"}, {4, "My"}, {5, "Mz"}, {12, "SD"}, {13, "FD"}};
  static const Bit mid[] = {{16, "Nx"}, {17, "Vy"}, {18, "Vz"}, {19, "T"}, {20, "My"}, {21, "Mz"}};
  static const Bit node2[] = {{6, "Nx"}, {7, "Vy"}, {8, "Vz"}, {9, "T"}, {10, "My"}, {11, "Mz"}, {14, "SD"}, {15, "FD"}};
  // Any value of where other than 0 and 1 selects the node 2 table, and n has to match the length
  // of the chosen table. Word 4097 has bits 0 and 12 set, so node 1 gives "Nx,SD" while the other
  // two sections stay empty.
  const Bit* bits = where == 0 ? node1 : (where == 1 ? mid : node2);
  const int n = where == 1 ? 6 : 8;
  std::string text;
  for (int i = 0; i < n; ++i) {
    if ((static_cast<unsigned>(word) >> bits[i].bit & 1u) == 0) continue;
    if (!text.empty()) text += ",";
    text += bits[i].letters;
  }
  return text;
}

std::string mv_element_failure_letters(const Mv_Results_Element& element, int where, int step) {
  double word = 0.0;
  if (!mv_series_value(element.series[Mv_Results_Element::FAILURE_WORD], step, word)) return "";
  return mv_failure_letters(zkreal_to_zkint(word), where);
}

std::string mv_element_row_heading(const Mv_Results_Element& element) {
  return std::to_string(element.element_id) + (element.is_horizontal() ? "   -" : "   |");
}

const Mv_Results_Node* mv_control_node(const Mv_Results_Analysis& r) {
  for (int i = 0; i < r.node_results.GetSize(); ++i) {
    const Mv_Results_Node* n = mv_list_at<Mv_Results_Node>(r.node_results, i);
    if (n != nullptr && n->node_id == r.control_node_id) return n;
  }
  return nullptr;
}

namespace {

// A node's translations (or rotations, from 9) at the row, when all three reach it.
bool triple_at(const Mv_Results_Node& n, int first, int row, double v[3]) {
  // The chain stops at the first component that does not reach the row and leaves the later
  // entries of v unset, so v may be read only after a true result.
  return mv_series_value(n.series[first], row, v[0]) && mv_series_value(n.series[first + 1], row, v[1]) &&
         mv_series_value(n.series[first + 2], row, v[2]);
}

double reaction_sum(const Mv_Results_Analysis& r, int component, int row) {
  double sum = 0.0;
  for (int i = 0; i < r.reaction_results.GetSize(); ++i) {
    const Mv_Results_Node* n = mv_list_at<Mv_Results_Node>(r.reaction_results, i);
    double f = 0.0;
    if (n != nullptr && mv_series_value(n->series[component], row, f)) sum += f;
  }
  return sum;
}

// Mean vertical translation of the nodes rigidly linked to the control node.
double linked_vertical_displacement(const CDorsellDoc& doc, const Mv_Results_Analysis& r, int row) {
  double sum = 0.0;
  int count = 0;
  for (int i = 0; i < doc.mesh_rigid_links.GetSize(); ++i) {
    const auto* link = mv_list_at<Mv_Mesh_RigidLink>(doc.mesh_rigid_links, i);
    // A link counts only when its first entry, at index 1, is the control node.
    if (link == nullptr || link->nodes.GetSize() < 1 || link->nodes(1) != r.control_node_id) continue;
    for (int k = 2; k <= link->nodes.GetSize(); ++k) {
      if (link->nodes(k) == r.control_node_id) continue;
      for (int j = 0; j < r.node_results.GetSize(); ++j) {
        const Mv_Results_Node* n = mv_list_at<Mv_Results_Node>(r.node_results, j);
        double v[3];
        if (n == nullptr || n->node_id != link->nodes(k)) continue;
        if (triple_at(*n, 6, row, v)) {
          // A node whose series do not reach the row is left out of the count as well: 0.002 and
          // 0.004 beside one short series give 0.003.
          sum += v[2];
          ++count;
        }
        break;
      }
    }
  }
  return count > 0 ? sum / count : 0.0;
}

}  // namespace

double mv_load_displacement_value(const CDorsellDoc& doc, const Mv_Results_Analysis& r, const Mv_Results_Node& control,
                                  int row, int column) {
  const CString name = mv_localized_string(doc.get_analysis_name_id(r.kind));
  // A name that does not start with X, an empty one included, is treated as Y.
  const int horizontal = name.GetLength() > 0 && name.GetString()[0] == 'X' ? 0 : 1;  // 0 X, 1 Y
  double v[3];
  switch (column) {
    case 0: return triple_at(control, 6, row, v) ? v[horizontal] * 1000.0 : 0.0;
    // Rounds to three decimals with halves going up: 12.3456 becomes 12346.1 before floor and
    // 12.346 after the division.
    case 1: return std::floor(reaction_sum(r, horizontal, row) * 1000.0 + 0.5) / 1000.0;
    case 2: return linked_vertical_displacement(doc, r, row) * 1000.0;
    case 3: return reaction_sum(r, 2, row);
    case 4: return triple_at(control, 9, row, v) ? v[2] : 0.0;
    // Counter 0 is the initial state, so row 0 asks for load step 1. A step without recorded
    // errors gives -1 here, not 0.
    case 5: return r.convergence_errors.get_max_error_percent(row + 1);
    default: return 0.0;
  }
}

bool mv_step_error_exceeds_tolerance(const CDorsellDoc& doc, double error_percent) {
  const double f = error_percent / 100.0;
  const Mv_Analyses_Settings& s = doc.analyses_settings;
  // Energy and equilibrium count only when both are exceeded, while displacement or force is
  // enough alone. With tolerances 0.01, 0.02, 0.05 and 0.05 in that order, 1.5 % gives false and 3
  // % gives true.
  return (f > s.energy_tolerance && f > s.equilibrium_tolerance) || f > s.displacement_tolerance ||
         f > s.force_tolerance;
}

int mv_uls_target_step(const Mv_Results_Analysis& r) {
  const int steps = r.step_numbers.GetSize();
  if (r.kind == MV_ANALYSIS_STATIC) return steps - 1;
  if (r.po_status.GetSize() == 0) return -1;
  // The status words are kept from the monitor's second entry on, so word i belongs to
  // monitor position i + 1, which the step numbers count.
  int last_ok = -1;
  for (int i = 0; i < r.po_status.GetSize(); ++i) {
    const double w = r.po_status[i];
    if (!std::isnan(w) && ZKPushoverAnalysis::uls_dls_ok(static_cast<unsigned int>(zkreal_to_zkint(w)))) last_ok = i + 1;
  }
  // With last_ok 4 and step numbers 1, 2, 3, 5, 6 the search from the end stops at index 2,
  // because 3 is the last number not above 4.
  for (int t = steps - 1; t >= 0; --t)
    if (last_ok >= r.step_numbers[t]) return t;
  return steps - 1;
}
