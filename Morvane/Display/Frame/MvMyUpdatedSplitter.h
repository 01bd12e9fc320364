// The static splitter of the main frame: a pane can hold several views of which one is
// shown, switched by view id; panes keep their minimum sizes in the layout, while a bar
// is dragged and when the window is made smaller.
#pragma once

#include <QSplitter>

#include <map>
#include <vector>

// One row or column of a splitter as the layout sees it.
struct Mv_SplitterPane {
  int minimum = 0;
  int ideal = 0;
  int current = 0;
};

// Lays out the panes in the available size with a gap between them: every pane but the
// last takes its ideal size (at least its minimum), the last takes the rest; a pane that
// would be too small takes the missing size from the panes with slack, searched from
// the last one backwards; finally no pane is below its minimum (they overflow the size).
// border is the frame's double border, which a pane that swallows the gap gives back.
void mv_layout_panes(std::vector<Mv_SplitterPane>& panes, int available, int gap, int border = 2);

class Mv_MyUpdatedSplitter : public QSplitter {
 public:
  // rows x columns with at most one of them above 1.
  Mv_MyUpdatedSplitter(int rows, int columns, QWidget* parent = nullptr);
  ~Mv_MyUpdatedSplitter() override;

  // Makes the view a view of the pane, hides the pane's present view and shows the new
  // one; returns its id, or -1 for a pane outside the splitter or a null view.
  int add_view(int row, int column, QWidget* view);
  // Shows the view in the pane it was added to; nothing for an unknown id.
  void show_view(int id);
  void show_in_pane(int row, int column, int id);
  // Hides the pane's visible view: its id, or -1 when the pane shows none.
  int hide_pane_view(int row, int column);

  QWidget* get_view(int id) const;
  // The id of the view shown in the pane, -1 when none.
  int pane_view_id(int row, int column) const;
  QWidget* GetPane(int row, int column) const;

  void SetRowInfo(int row, int ideal, int minimum);
  void SetColumnInfo(int column, int ideal, int minimum);
  void RecalcLayout();

  int bar_tracking_enabled = 1;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static int pane_key(int row, int column) { return (column << 16) | row; }
  int index_of(int row, int column) const;

  int rows, columns;
  std::vector<QWidget*> panes;
  std::vector<Mv_SplitterPane> infos;
  std::map<int, int> view_positions;
  std::map<int, int> pane_views;
  std::map<int, QWidget*> views;
  int next_view_id = 1;
};
