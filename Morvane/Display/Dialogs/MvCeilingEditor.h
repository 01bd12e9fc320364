// The ceiling geometry editor: a modal dialog over a working copy of one ceiling with
// its points, the lines between them (from which the loading areas are traced) and one
// interior point per opening, each in its own table, and a preview over the walls.
// Points on lines, crossing lines and loose line ends are marked; OK accepts only a
// geometry whose loading areas can be built and are valid.
#pragma once

#include <QDialog>
#include <QWidget>

#include <memory>
#include <vector>

#include "Dialogs/MvDXFPreview.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "Tables/MvUGCtrl.h"

// The project's owning lists (as the project document declares them).
typedef AOp_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&> Mv_ObjectList;

class CDorsellDoc;
class Mv_Topology_Ceiling;
class Mv_Topology_Wall;
class Mv_Ceilings_Points_Dialog;
class QCheckBox;
class QLineEdit;
class QPushButton;

// Normalises what was typed into a number field (decimal separator, completion); false
// only without a control.
bool normalize_edit_number(QLineEdit* edit);

// The three tables share one pattern: a list of the working ceiling, two columns.
class Mv_Grid_CeilingTable : public CUGCtrl {
 public:
  explicit Mv_Grid_CeilingTable(Mv_Ceilings_Points_Dialog& dialog) : dialog(dialog) {}
  void OnSetup() override;
  void OnDClicked(int col, long row) override;
  void OnSH_LClicked(int col, long row, int updn) override;
  void OnCB_LClicked(int updn) override;
  // The flag of the row's object, null past the end.
  virtual int32_t* selection_of(long row) = 0;
  virtual long count() = 0;
  // After a click on a row heading.
  virtual void after_selection() {}

 protected:
  // After an edit: col 0 goes on to col 1, col 1 to col 0 of the next row (wrapping).
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  Mv_Ceilings_Points_Dialog& dialog;
};

class Mv_Grid_CeilingPoints_DataSource : public CUGDataSource {
 public:
  long GetNumRows() override;
  int GetNumCols() override { return 2; }
  int GetCell(int col, long row, CUGCell* cell) override;
  int SetCell(int col, long row, CUGCell* cell) override;
  Mv_Ceilings_Points_Dialog* dialog = nullptr;
  bool holes = false;  // the interior points of openings instead of the points
  double offset_x = 0.0, offset_y = 0.0;
};

class Mv_Grid_CeilingLines_DataSource : public CUGDataSource {
 public:
  long GetNumRows() override;
  int GetNumCols() override { return 2; }
  int GetCell(int col, long row, CUGCell* cell) override;
  int SetCell(int col, long row, CUGCell* cell) override;
  Mv_Ceilings_Points_Dialog* dialog = nullptr;
};

class Mv_Grid_CeilingPoints : public Mv_Grid_CeilingTable {
 public:
  explicit Mv_Grid_CeilingPoints(Mv_Ceilings_Points_Dialog& dialog, bool holes);
  int32_t* selection_of(long row) override;
  long count() override { return source.GetNumRows(); }
  void after_selection() override;
  Mv_Grid_CeilingPoints_DataSource source;
};
using Mv_Grid_CeilingHoles = Mv_Grid_CeilingPoints;

class Mv_Grid_CeilingLines : public Mv_Grid_CeilingTable {
 public:
  explicit Mv_Grid_CeilingLines(Mv_Ceilings_Points_Dialog& dialog);
  int32_t* selection_of(long row) override;
  long count() override { return source.GetNumRows(); }
  void after_selection() override;
  Mv_Grid_CeilingLines_DataSource source;

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

class Mv_Ceilings_Points_Dialog : public QDialog {
 public:
  // mode: 319 the project's ceilings, 353 those of the drawing import.
  Mv_Ceilings_Points_Dialog(CDorsellDoc& document, Mv_Topology_Ceiling& ceiling, int mode,
                            const Mv_ObjectList& walls, QWidget* parent = nullptr);
  ~Mv_Ceilings_Points_Dialog() override;

  void refresh_preview();
  void refresh_tables();
  // Runs the conflict check without correction and enables Correct conflicts by it.
  void enable_by_conflict_check();
  void refresh_holes();

  // ---- commands ----
  void add_point();
  void remove_points();
  void add_line();
  void remove_lines();
  void add_opening_point();
  void remove_opening_points();
  void view_all_walls();
  void view_walls_above();
  void view_walls_below();
  void correct_conflicts();
  void on_ok();
  void on_tolerance_edited();

  CDorsellDoc& document;
  Mv_Topology_Ceiling* ceiling;
  int mode;
  int view_all = 1, view_above = 1, view_below = 1;
  Mv_Grid_CeilingPoints* points_table;
  Mv_Grid_CeilingLines* lines_table;
  Mv_Grid_CeilingHoles* holes_table;
  Mv_DXF_PreviewCtrl* preview;
  QPushButton* correct_button;
  QLineEdit* tolerance_edit;
  QCheckBox *all_box, *above_box, *below_box, *point_labels_box, *line_labels_box;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The tolerance field: entering it normalises its text; leaving it with a lone "-"
  // shows the stored tolerance again.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The question of a removal and whether it was answered Yes; nothing selected: false.
  bool ask_removal(const std::vector<int>& ids);
  QPushButton* ok_button;
  QWidget* preview_frame;
};

// Runs the editor on a working copy of the ceiling and assigns the copy on OK; true then.
// The DXF import's ceilings (mode 353) come with the import's walls and its move, which
// the point and opening tables add to what they show.
bool mv_edit_ceiling_geometry(CDorsellDoc& document, Mv_Topology_Ceiling& ceiling, QWidget* parent,
                              int mode = 319, const Mv_ObjectList* walls = nullptr, double offset_x = 0.0,
                              double offset_y = 0.0);
