/*
 * Shows the summary page of the analyses: a bold verdict line for the building above a grid with
 * one row per analysis. The data source works out each cell when the grid asks for it, from the
 * analysis result at the row's index and the document's parameters, and takes the verdict texts
 * from the assessment functions. The page attaches the grid once in OnInitialUpdate and places it
 * in OnSize, which also refreshes the verdict line.
 */
#include "Pages/MvAnalysesFormView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "Analysis/MvAssessmentVerdict.h"
#include "App/LocalizedStrings.h"
#include "Project/MvDorsellDoc.h"
#include "Tables/MvResultTables.h"
#include "ZKUtils/ZKConvert.h"

namespace {

// Columns 19 and 20 (alpha_u and the curve's end) have their own headings.
constexpr int kHeadings[Mv_Grid_AnalysisAnalyses_DataSource::COLUMNS] = {
    30651, 30118, 30119, 30296, 30121, 30576, 30574, 30900, 30961, 30962,
    30965, 30966, 30964, 30968, 30967, 30971, 30989, 30990, 32846, 0, 0};

std::string text(int id) { return load_localized_string(static_cast<unsigned>(id)); }

// Space kept above the grid for the verdict line: the label covers y 4 to 44 and the grid starts
// at 47.
constexpr int kVerdictHeight = 40;

// The static analysis fails when a pier (end levels 0.01 m apart or more) has a positive
// failure word at the evaluated step.
bool static_pier_failed(CDorsellDoc& doc, const Mv_Results_Analysis& r) {
  const int s = r.current_step;
  for (int i = 0; i < r.element_results.GetSize(); ++i) {
    const Mv_Results_Element* e = mv_list_at<Mv_Results_Element>(r.element_results, i);
    int ni = 0, nj = 0, short_beam = 0;
    double zi = 0.0, zj = 0.0;
    // Elements whose nodes or levels the document cannot give are passed over and do not count as
    // failed.
    if (e == nullptr || !doc.get_mesh_element_nodes(e->element_id, ni, nj, short_beam)) continue;
    if (!doc.get_mesh_node_level(ni, zi) || !doc.get_mesh_node_level(nj, zj)) continue;
    // Equal end levels mean a horizontal element: 2.8 and 2.8 is skipped, 0.0 and 2.8 is checked
    // as a pier.
    if (std::fabs(static_cast<float>(zi) - static_cast<float>(zj)) < 0.01f) continue;
    const Mv_RealSeries& word = e->series[Mv_Results_Element::FAILURE_WORD];
    // A pier without a value at this step counts as not failed. The first failed pier settles the
    // answer.
    if (s >= 0 && s < word.GetSize() && zkreal_to_zkint(word[s]) > 0) return true;
  }
  return false;
}

}  // namespace

int Mv_Grid_AnalysisAnalyses_DataSource::GetCell(int col, long row, CUGCell* cell) {
  if (cell == nullptr || document == nullptr || col < -1 || col >= COLUMNS) return UG_NA;
  CDorsellDoc& doc = *document;
  // Scales the target displacement in column 3, its heading and the margin in column 6; the three
  // must use the same factor to agree.
  const double p_d = doc.analysis_parameters.p_d;
  if (row == -1) {
    if (col == -1) {
      cell->set_text(text(30075));
    } else if (col == 3) {
      // Puts the factor in front of the unit on a new line: with p_d 1.5, "[mm]" becomes "x 1.50
      // [mm]". A text without "[mm]" is shown unchanged.
      std::string t = text(30296);
      char factor[64];
      std::snprintf(factor, sizeof factor, "\nx %.2f [mm]", p_d);
      const std::size_t at = t.find("[mm]");
      if (at != std::string::npos) t.replace(at, 4, factor);
      cell->set_text(t);
    } else if (col == 7) {
      cell->set_text(text(30900) + "\n [%]");
    } else if (col == ALPHA_COLUMN) {
      cell->set_text("alpha_u\nMAX_AG / a_g");
    } else if (col == CURVE_END_COLUMN) {
      cell->set_text("The curve ended");
    } else {
      cell->set_text(text(kHeadings[col]));
    }
    return UG_SUCCESS;
  }
  const Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(doc.analysis_results, static_cast<int>(row));
  // A row whose analysis has no result yet gives UG_NA, its name included.
  if (row < 0 || row >= ROWS || r == nullptr) return UG_NA;
  if (col == -1) {
    // Results and analyses are matched by index. Without an analysis at this index, the name comes
    // from the result's own kind.
    const Mv_Analysis_Information* a = mv_list_at<Mv_Analysis_Information>(doc.analyses, static_cast<int>(row));
    cell->set_text(text(doc.get_analysis_name_id(a != nullptr ? a->kind : r->kind)));
    return UG_SUCCESS;
  }
  // The series columns are read at the last entry of the ULS capacity, so that a row's values
  // belong to the same step: 5 entries give k = 4. An empty series gives -1, and the cells filled
  // through number stay empty.
  const int k = r->uls_capacity.GetSize() - 1;
  // Leaves v untouched when there is no value, so callers must set it first.
  auto series_at = [k](const Mv_RealSeries& s, double& v) {
    if (k < 0 || k >= s.GetSize()) return false;
    v = s[k];
    return true;
  };
  auto number = [&](const Mv_RealSeries& s, double factor, int decimals) {
    double v = 0.0;
    if (!series_at(s, v)) return UG_SUCCESS;  // no value at k: the cell stays empty
    v *= factor;
    // Whole-number columns, such as the storey and the step ids, are cut and not rounded: 7.9
    // shows as 7.
    cell->set_number(decimals == 0 ? std::trunc(v) : v, decimals);
    return UG_SUCCESS;
  };
  // The safety margin of a capacity and a target, 0 when the capacity is 0 or missing.
  auto margin = [&](const Mv_RealSeries& capacity, const Mv_RealSeries& target, double target_factor) {
    // A capacity of 0.020 and a target of 0.010 with factor 1.5 give (0.020 - 0.015) / 0.020,
    // shown as 25. A target above the capacity gives a negative margin. No conversion to
    // millimetres is needed, as the unit cancels out.
    double c = 0.0, t = 0.0;
    series_at(capacity, c);
    series_at(target, t);
    t *= target_factor;
    cell->set_number(c != 0.0 ? (c - t) / c * 100.0 : 0.0, 3);
    return UG_SUCCESS;
  };
  switch (col) {
    case 0:
      // The step is tested first, so a result at step -1 gets a fixed text and no verdict. A
      // static analysis is judged by its piers, the others by the assessment.
      if (r->current_step == -1)
        cell->set_text(text(30972));
      else if (r->kind == MV_ANALYSIS_STATIC)
        cell->set_text(text(static_pier_failed(doc, *r) ? 30644 : 30645));
      else
        cell->set_text(mv_page_word(mv_analysis_verdict(doc, *r)));
      return UG_SUCCESS;
    // The displacements are multiplied by 1000 for display in millimetres: 0.0123 shows as 12.3.
    case 1: return number(r->d_td, 1000.0, 3);
    case 2: return number(r->dls_capacity, 1000.0, 3);
    case 3: return number(r->d_t, 1000.0 * p_d, 3);
    case 4: return number(r->uls_capacity, 1000.0, 3);
    case 5: return margin(r->dls_capacity, r->d_td, 1.0);
    case 6: return margin(r->uls_capacity, r->d_t, p_d);
    case 7: {
      double e = 0.0;
      if (!r->get_max_error(e)) return UG_SUCCESS;
      cell->set_number(e, 3);
      // The error comes in percent, the tolerances are fractions: 2 becomes 0.02 before the
      // comparison.
      const double f = e / 100.0;
      const Mv_Analyses_Settings& s = doc.analyses_settings;
      // Energy and equilibrium must both be exceeded to warn, displacement or force alone is
      // enough. With 0.02 against an energy tolerance of 0.01 and 0.05 for the rest, the text
      // keeps its normal colour.
      if ((f > s.energy_tolerance && f > s.equilibrium_tolerance) || f > s.displacement_tolerance ||
          f > s.force_tolerance) {
        cell->has_text_color = true;
        cell->text_color = MV_GRID_WARNING_TEXT;
      }
      return UG_SUCCESS;
    }
    case 8: return number(r->storey, 1.0, 0);
    case 9: return number(r->r_shift, 1.0, 3);
    case 10: return number(r->dls_criterion, 1.0, 3);
    case 11: return number(r->rshift_criterion, 1.0, 3);
    case 12: return number(r->uls_criterion, 1.0, 3);
    case 13: return number(r->dls_step_id, 1.0, 0);
    case 14: return number(r->uls_step_id, 1.0, 0);
    case 15: return number(r->period_t_norm, 1.0, 3);
    case 16: {
      // The ground acceleration is shown divided by the importance factor: 2.4 with factor 1.2
      // gives 2. A factor of 0 leaves the value unscaled, which avoids a division by zero.
      const double importance = doc.analysis_parameters.importance_factor;
      return number(r->max_accel_ground, importance != 0.0 ? 1.0 / importance : 1.0, 3);
    }
    case 17: return number(r->ductility, 1.0, 3);
    // A single value of the analysis, not a series, so it is shown even when k is -1.
    case 18: cell->set_number(r->overstrength_factor, 3); return UG_SUCCESS;
    case ALPHA_COLUMN:
    case CURVE_END_COLUMN: {
      // Static analyses leave both columns empty, and so do results the verdict finds nothing for.
      if (r->kind == MV_ANALYSIS_STATIC) return UG_SUCCESS;
      const Mv_AnalysisVerdict v = mv_analysis_verdict(doc, *r);
      if (!v.has_results) return UG_SUCCESS;
      if (col == ALPHA_COLUMN) {
        cell->set_text(mv_alpha_text(v));
        return UG_SUCCESS;
      }
      // A capacity where the run stopped is a lower bound: said beside the curve's end.
      std::string end = mv_curve_end_text(v);
      if (v.capacity_is_lower_bound) end += " (capacity and alpha_u: at least the values shown)";
      cell->set_text(end);
      return UG_SUCCESS;
    }
    default: return UG_NA;
  }
}

Mv_Grid_AnalysisAnalyses::Mv_Grid_AnalysisAnalyses(CDorsellDoc* doc) : document(doc) { page_id = 324; }

void Mv_Grid_AnalysisAnalyses::OnSetup() {
  mv_setup_result_grid(*this, document, 52);
  if (document != nullptr) {
    data_source.document = document;
    // The index is kept, so a repeated setup does not add the source again.
    if (data_source_index < 0) data_source_index = AddDataSource(&data_source);
    SetDefDataSource(data_source_index);
    SetGridUsingDataSource(data_source_index);
  }
  // 100 pixels, or the analyses' names whole ("X+, exc. pos, uni").
  int side = 100;
  // The names are measured through the grid, so the data source must be bound before this loop.
  // The 12 pixels are room beside the text.
  const QFontMetrics metrics(verticalHeader()->font());
  for (long row = 0; row < GetNumberRows(); ++row)
    side = std::max(side, metrics.horizontalAdvance(QuickGetText(-1, row)) + 12);
  SetSH_Width(side);
  SetColWidth(0, 50);
  SetMultiSelectMode(false);
  EnableUpdate(false);
}

void Mv_Grid_AnalysisAnalyses::OnSH_LClicked(int col, long row, int updn) {
  (void)col, (void)updn;
  // Moves to the first cell of the clicked row; unlike the result tables, it selects no record.
  GotoCell(0, row);
}

Mv_Analyses_FormView::Mv_Analyses_FormView(CDorsellDoc* doc, QWidget* parent)
    : Mv_FormView(324, doc, parent) {
  // An empty label that marks the grid's place: AttachGrid gets it, and OnSize copies its geometry
  // to the grid.
  add_control(MV_CTRL_ANALYSES_SUMMARY, new QLabel);
  auto* verdict = new QLabel;
  verdict->setWordWrap(true);
  verdict->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The engineer copies the verdict into the report.
  verdict->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QFont bold = verdict->font();
  bold.setBold(true);
  verdict->setFont(bold);
  add_control(MV_CTRL_BUILDING_VERDICT, verdict);
  grid_ = new Mv_Grid_AnalysisAnalyses(doc);
}

// Covers a page closed before OnInitialUpdate, when the grid has no parent to delete it. An
// attached grid leaves its parent on deletion and is not deleted twice.
Mv_Analyses_FormView::~Mv_Analyses_FormView() { delete grid_; }

void Mv_Analyses_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  // Attached at the first call only, as the same grid serves later ones. This must come before
  // OnSize, which does not lay out a grid without a parent.
  if (grid_->parent() == nullptr) grid_->AttachGrid(this, GetDlgItem(MV_CTRL_ANALYSES_SUMMARY));
  update_texts();
  OnSize(0, width(), height());
}

void Mv_Analyses_FormView::OnSize(int type, int cx, int cy) {
  Mv_FormView::OnSize(type, cx, cy);
  QWidget* placeholder = GetDlgItem(MV_CTRL_ANALYSES_SUMMARY);
  if (placeholder == nullptr) return;
  if (QWidget* verdict = GetDlgItem(MV_CTRL_BUILDING_VERDICT))
    verdict->setGeometry(7, 4, std::max(0, cx - 14), kVerdictHeight);
  // The frame lays the page out again after every run: the verdict follows the results.
  show_building_verdict();
  placeholder->setGeometry(7, 7 + kVerdictHeight, std::max(0, cx - 7), std::max(0, cy - 7 - kVerdictHeight));
  if (grid_->parent() == nullptr) return;
  grid_->setGeometry(placeholder->geometry());
  // Fitted again at each layout over all rows, since the texts and their widths change with the
  // results.
  grid_->BestFit(0, grid_->GetNumberCols() - 1, grid_->GetNumberRows(), 1);
  grid_->RedrawAll();
}

void Mv_Analyses_FormView::update_texts() {
  show_building_verdict();
  // The cells load their texts at each request, so a redraw is enough to show them in a new
  // language.
  grid_->RedrawAll();
}

void Mv_Analyses_FormView::show_building_verdict() {
  std::string verdict;
  CDorsellDoc* doc = GetDocument();
  // Without a document or results the text stays empty, which clears a verdict shown earlier.
  if (doc != nullptr && doc->analysis_results.GetSize() > 0) verdict = mv_building_verdict_line(mv_building_verdict(*doc));
  // Makes the line start with a capital. The cast is needed because toupper is undefined for
  // negative char values, and the test keeps index 0 from being written in an empty string.
  if (!verdict.empty()) verdict[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(verdict[0])));
  set_control_text(MV_CTRL_BUILDING_VERDICT, verdict);
}
