// The navigation tree in the left pane of the main frame: the project's pages (general
// data, materials, topology, loading, mesh, calculation, results) and one item per
// analysis. Items are known by their text, the string-table text of their page id in
// the interface language; selecting an item shows its page.
#pragma once

#include <QIcon>
#include <QTreeWidget>

#include <string>
#include <vector>

class CMainFrame;
class CDorsellDoc;

class Mv_TreeView : public QTreeWidget {
 public:
  Mv_TreeView(CMainFrame& frame, CDorsellDoc& document, QWidget* parent = nullptr);

  // Rebuilds every item; "Analysis information" is selected afterwards.
  void build_tree();
  // Selects the page's item and shows the page; the id, or 0 for an id of no page or
  // while the frame has no building view.
  int activate_page(int page_id);
  // The first page id whose text equals, in the tree's search order; 0 when none.
  int page_id_from_text(const std::string& text) const;
  // The selected item's page id; any analysis item gives 30023.
  int get_selected_page_id() const;
  // Depth-first from each root item in order.
  QTreeWidgetItem* find_item(const std::string& text) const;
  // The double click on the selected item: the dialog that creates or edits its object
  // (project information, a new material, the brick catalogue, the DXF import); nothing
  // for another item.
  void on_double_click(int page_id);
  // Shows the results of the analysis with the key; false when the results page is missing.
  bool show_analysis(const std::string& key);
  // The analysis items under "Analyses": a new one is not computed (state image 3), the
  // results give it theirs (1 passed, 2 failed, 4 undecided; 0 none).
  void insert_analysis_item(int kind, const std::string& name);
  void remove_analysis_item(int kind);
  void set_analysis_item_state(int kind, int state);
  // The state image of the kind's item, -1 without one.
  int analysis_item_state(int kind) const;

  // The user mode: 0 Simple (no mesh sub-pages), 1 Standard.
  int user_mode = 1;

 private:
  std::string text_of(int id) const;
  QTreeWidgetItem* add(QTreeWidgetItem* parent, int id);
  void set_item_state(QTreeWidgetItem& item, int state);
  void selection_changed();
  // The DXF import dialog of the "Import DXF" item, with the page shown before and after.
  void run_dxf_import();

  CMainFrame& frame;
  CDorsellDoc& document;
  bool building = false;
  // The state images, made at their first use.
  std::vector<QIcon> state_images;
  // Set while the user's selection activates a page: only then does "Import DXF" open
  // its dialog (not when undo or a rebuild shows the page again).
  bool user_selection = false;
};

// The analysis key of a tree text id (30334, 30376-30391), empty for another id.
std::string mv_analysis_key_of_text_id(int id);
