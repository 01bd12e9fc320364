// The mesh tables and their pages: edits of nodes, loads, elements and rigid links are
// stored through the change guard with the column's rounding and keep the mesh; the
// corner and the delete question; Add copies the selected objects with new ids, Remove
// keeps the nodes that elements or links still use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvMesh.h"
#include "Project/MvResults.h"
#include "Tables/MvMeshTables.h"

namespace {

using mv_test::TestDorsellDoc;

class MeshTables : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int id = 1; id <= 3; ++id) mv_list_append(doc.mesh_nodes, new Mv_Mesh_Node(id, 0.0, 2.5 * id))->id = id;
    auto* e = mv_list_append(doc.mesh_elements, new Mv_Mesh_Element);
    e->id = 4;
    e->node_i = 1;
    e->node_j = 2;
    auto* l = mv_list_append(doc.mesh_rigid_links, new Mv_Mesh_RigidLink);
    l->id = 5;
    l->nodes.Add(2);
    l->nodes.Add(3);
    doc.mesh_result = 1;
  }
  // The table of a mode over the document.
  Mv_Grid_Mesh_DataSource source(int mode) {
    Mv_Grid_Mesh_DataSource s;
    s.document = &doc;
    s.mode = mode;
    s.list = mode == MV_MESH_NODES      ? &doc.mesh_nodes
             : mode == MV_MESH_ELEMENTS ? &doc.mesh_elements
                                        : &doc.mesh_rigid_links;
    return s;
  }
  static int set(Mv_Grid_Mesh_DataSource& s, int col, long row, const std::string& text) {
    CUGCell cell;
    cell.set_text(text);
    return s.SetCell(col, row, &cell);
  }
  static std::string text(Mv_Grid_Mesh_DataSource& s, int col, long row) {
    CUGCell cell;
    if (s.GetCell(col, row, &cell) != UG_SUCCESS) return "<na>";
    return cell.is_number ? mv_ug_number_text(cell.number, cell.decimals).toStdString() : cell.text;
  }
  Mv_Mesh_Node* node(int i) { return mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, i); }
  TestDorsellDoc doc;
};

TEST_F(MeshTables, NodeEditsAreRoundedAndLoadsAreCreatedOnce) {
  Mv_Grid_Mesh_DataSource s = source(MV_MESH_NODES);
  EXPECT_EQ(s.GetNumCols(), 14);
  EXPECT_EQ(set(s, 0, 0, "1.23456"), UG_SUCCESS);
  EXPECT_DOUBLE_EQ(node(0)->x, 1.235);
  EXPECT_EQ(text(s, 0, 0), "1.235");
  EXPECT_EQ(set(s, 3, 1, "anything"), UG_SUCCESS);
  EXPECT_EQ(node(1)->support, 1);
  EXPECT_EQ(text(s, 3, 1), "1");
  // The vertical static load of node 3 (column 9): appended with dof 3, then changed.
  Mv_ObjectList& loads = doc.node_loads[MV_LOADS_VERTICAL_STATIC];
  EXPECT_EQ(text(s, 9, 2), "");
  ASSERT_EQ(set(s, 9, 2, "-12.3456"), UG_SUCCESS);
  ASSERT_EQ(loads.GetSize(), 1);
  const auto* load = mv_list_at<Mv_Mesh_NodeLoad>(loads, 0);
  EXPECT_EQ(load->node_id, 3);
  EXPECT_EQ(load->dof, 3);
  EXPECT_DOUBLE_EQ(load->value, -12.346);
  ASSERT_EQ(set(s, 9, 2, "7"), UG_SUCCESS);
  EXPECT_EQ(loads.GetSize(), 1);
  EXPECT_EQ(text(s, 9, 2), "7.000");
  // A horizontal Y load takes dof 2; the moments 4 (Mx) and 5 (My).
  ASSERT_EQ(set(s, 13, 0, "1"), UG_SUCCESS);
  ASSERT_EQ(set(s, 5, 0, "1"), UG_SUCCESS);
  ASSERT_EQ(set(s, 6, 0, "1"), UG_SUCCESS);
  EXPECT_EQ(mv_list_at<Mv_Mesh_NodeLoad>(doc.node_loads[MV_LOADS_HORIZONTAL_Y_STATIC], 0)->dof, 2);
  EXPECT_EQ(mv_list_at<Mv_Mesh_NodeLoad>(doc.node_loads[MV_LOADS_MOMENT_X_PUSHOVER], 0)->dof, 4);
  EXPECT_EQ(mv_list_at<Mv_Mesh_NodeLoad>(doc.node_loads[MV_LOADS_MOMENT_Y_PUSHOVER], 0)->dof, 5);
  // Mesh edits keep the mesh.
  EXPECT_EQ(doc.mesh_result, 1);
  EXPECT_TRUE(doc.modified);
}

TEST_F(MeshTables, ElementAndLinkTextsAreReadAsTheColumnsSay) {
  Mv_Grid_Mesh_DataSource e = source(MV_MESH_ELEMENTS);
  ASSERT_EQ(set(e, 1, 0, "2.5"), UG_SUCCESS);
  EXPECT_EQ(mv_list_at<Mv_Mesh_Element>(doc.mesh_elements, 0)->node_j, 2);
  ASSERT_EQ(set(e, 0, 0, "3.9"), UG_SUCCESS);
  EXPECT_EQ(mv_list_at<Mv_Mesh_Element>(doc.mesh_elements, 0)->node_i, 3);
  EXPECT_EQ(set(e, 2, 0, "x"), UG_ERROR);  // the material is shown only
  EXPECT_EQ(text(e, 2, 0), "");            // no material has the id

  Mv_Grid_Mesh_DataSource l = source(MV_MESH_RIGID_LINKS);
  const auto* link = mv_list_at<Mv_Mesh_RigidLink>(doc.mesh_rigid_links, 0);
  ASSERT_EQ(set(l, 0, 0, " 3, 5, x, 7 "), UG_SUCCESS);
  ASSERT_EQ(link->nodes.GetSize(), 2);
  EXPECT_EQ(text(l, 0, 0), "3, 5, ");
  ASSERT_EQ(set(l, 2, 0, "0,5;-;1"), UG_SUCCESS);
  EXPECT_EQ(text(l, 2, 0), "0.500000; 0.000000; 1.000000; ");
  ASSERT_EQ(set(l, 1, 0, ""), UG_SUCCESS);
  EXPECT_EQ(link->inverse, 1);
  ASSERT_EQ(set(l, 8, 0, ""), UG_SUCCESS);  // Mz
  EXPECT_EQ(link->tie[5], 0);
  EXPECT_EQ(text(l, 8, 0), "0");
  EXPECT_EQ(set(l, 9, 0, ""), UG_ERROR);
}

TEST_F(MeshTables, RefusedEditsChangeNothing) {
  mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
  doc.answers = {MV_IDNO};
  Mv_Grid_Mesh_DataSource s = source(MV_MESH_NODES);
  EXPECT_EQ(set(s, 2, 0, "9"), UG_ERROR);
  EXPECT_DOUBLE_EQ(node(0)->z, 2.5);
  // The question is about the analyses only.
  ASSERT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(doc.messages[0].first, load_localized_string(30869) + "\n" + load_localized_string(33178));
  // Yes deletes the analyses and stores; the mesh stays.
  EXPECT_EQ(set(s, 2, 0, "9"), UG_SUCCESS);
  EXPECT_DOUBLE_EQ(node(0)->z, 9.0);
  EXPECT_EQ(doc.analysis_results.GetSize(), 0);
  EXPECT_EQ(doc.mesh_result, 1);
}

TEST_F(MeshTables, CornerAndDeleteQuestion) {
  Mv_Grid_Mesh_DataSource s = source(MV_MESH_NODES);
  EXPECT_EQ(text(s, -1, -1), load_localized_string(30874) + "\n#");
  for (int i = 0; i < 3; ++i) node(i)->flag = 1;
  EXPECT_EQ(text(s, -1, -1), load_localized_string(30875) + "\n#");
  doc.mesh_nodes.RemoveAll();
  EXPECT_EQ(s.GetNumRows(), 0);
  EXPECT_EQ(text(s, -1, -1), load_localized_string(30875) + "\n#");
  EXPECT_EQ(text(s, 0, 0), "<na>");

  std::vector<int> ids;
  for (int id = 1; id <= 12; ++id) ids.push_back(id);
  EXPECT_EQ(mv_delete_question("Q:", ids), "Q: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ,... ");
  EXPECT_EQ(mv_delete_question("Q:", {7, 9}), "Q: 7, 9, ");
}

TEST_F(MeshTables, AddCopiesTheSelectedNodesWithTheGeneratorsIds) {
  Mv_Nodes_FormView page(&doc);
  page.OnInitialUpdate();
  int32_t next_id = 40;
  page.next_mesh_id = &next_id;
  for (int i = 0; i < 3; ++i) node(i)->flag = 1;
  page.OnAdd();
  ASSERT_EQ(doc.mesh_nodes.GetSize(), 6);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(node(i)->flag, 0);
    EXPECT_EQ(node(3 + i)->id, 40 + i);
    EXPECT_EQ(node(3 + i)->flag, 0);
    EXPECT_DOUBLE_EQ(node(3 + i)->z, node(i)->z);
  }
  EXPECT_EQ(next_id, 43);
  // Nothing selected: one new node at the origin.
  page.OnAdd();
  ASSERT_EQ(doc.mesh_nodes.GetSize(), 7);
  EXPECT_EQ(node(6)->id, 43);
  EXPECT_DOUBLE_EQ(node(6)->z, 0.0);
  EXPECT_EQ(page.grid()->GetNumberRows(), 7);
}

TEST_F(MeshTables, RemoveKeepsNodesInUse) {
  Mv_Nodes_FormView page(&doc);
  page.OnInitialUpdate();
  // Node 1 is used by element 4; a new node 9 is used by nothing.
  mv_list_append(doc.mesh_nodes, new Mv_Mesh_Node(1.0, 1.0, 1.0))->id = 9;
  node(0)->flag = 1;
  node(3)->flag = 1;
  page.OnRemove();
  ASSERT_EQ(doc.messages.size(), 2u);
  EXPECT_EQ(doc.messages[0].first, load_localized_string(30895) + " 1, 9, ");
  EXPECT_EQ(doc.messages[1].first, load_localized_string(30703) + "4, ");
  ASSERT_EQ(doc.mesh_nodes.GetSize(), 3);
  EXPECT_EQ(node(0)->id, 1);
  EXPECT_EQ(node(2)->id, 3);
  // A refused removal of elements deletes nothing.
  Mv_Elements_FormView elements(&doc);
  elements.OnInitialUpdate();
  mv_list_at<Mv_Mesh_Element>(doc.mesh_elements, 0)->flag = 1;
  doc.answers = {MV_IDNO};
  elements.OnRemove();
  EXPECT_EQ(doc.mesh_elements.GetSize(), 1);
  elements.OnRemove();
  EXPECT_EQ(doc.mesh_elements.GetSize(), 0);
}

// The row heading toggles the object's selection: it becomes the picked object and the
// building view is redrawn; the Remove button follows whether anything is selected.
TEST_F(MeshTables, RowHeadingSelectsTheObjectForTheBuildingView) {
  struct Case {
    int mode;
    long row;
    int id;
  } const cases[] = {{MV_MESH_NODES, 1, 2}, {MV_MESH_ELEMENTS, 0, 4}, {MV_MESH_RIGID_LINKS, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Mv_MeshTable_FormView page(c.mode, &doc);
    page.OnInitialUpdate();
    int redraws = 0;
    page.redraw_view = [&redraws] { ++redraws; };
    Mv_Grid_Mesh* grid = page.grid();
    ASSERT_NE(grid->data_source.list, nullptr);
    auto* object = mv_list_at<Mv_Mesh_Object>(*grid->data_source.list, static_cast<int>(c.row));
    ASSERT_NE(object, nullptr);
    doc.selected_topology_id = 8;
    grid->OnSH_LClicked(-1, c.row, UG_BUTTON_DOWN);
    EXPECT_EQ(object->flag, 0);
    grid->OnSH_LClicked(-1, c.row, UG_BUTTON_UP);
    EXPECT_EQ(object->flag, 1);
    EXPECT_EQ(doc.selected_mesh_id, c.id);
    EXPECT_EQ(doc.selected_topology_id, -1);
    EXPECT_TRUE(page.remove_button()->isEnabled());
    EXPECT_EQ(redraws, 1);
    CUGCell cell;
    grid->data_source.GetCell(0, c.row, &cell);
    EXPECT_EQ(cell.back_color, MV_GRID_SELECTED_BACK);
    grid->OnSH_LClicked(-1, c.row, UG_BUTTON_UP);
    EXPECT_EQ(object->flag, 0);
    EXPECT_EQ(doc.selected_mesh_id, -1);
    EXPECT_FALSE(page.remove_button()->isEnabled());
    EXPECT_EQ(redraws, 2);
  }
}

// The flag columns are check boxes: checked for "1", their text not drawn beside them,
// and a click on one toggles the flag.
TEST_F(MeshTables, FlagColumnsAreCheckBoxes) {
  node(1)->support = 1;
  Mv_Mesh_RigidLink& link = *mv_list_at<Mv_Mesh_RigidLink>(doc.mesh_rigid_links, 0);
  for (int k = 0; k < 6; ++k) link.tie[k] = k == 2 ? 1 : 0;
  struct Case {
    int mode;
    int col;
    long row;
    bool checked;
  } const cases[] = {{MV_MESH_NODES, 3, 1, true},       {MV_MESH_NODES, 3, 0, false},
                     {MV_MESH_RIGID_LINKS, 1, 0, false}, {MV_MESH_RIGID_LINKS, 5, 0, true},
                     {MV_MESH_RIGID_LINKS, 4, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + ": column " + std::to_string(c.col) + ", row " + std::to_string(c.row));
    Mv_MeshTable_FormView page(c.mode, &doc);
    page.OnInitialUpdate();
    Mv_Grid_Mesh* grid = page.grid();
    const QModelIndex index = grid->model()->index(static_cast<int>(c.row), c.col);
    EXPECT_EQ(grid->model()->data(index, Qt::CheckStateRole), QVariant(c.checked ? Qt::Checked : Qt::Unchecked));
    EXPECT_EQ(grid->model()->data(index, Qt::DisplayRole).toString(), "");
    EXPECT_EQ(text(grid->data_source, c.col, c.row), c.checked ? "1" : "0") << "the cell's text";
    grid->OnLClicked(c.col, c.row, UG_BUTTON_UP);
    EXPECT_EQ(grid->model()->data(index, Qt::CheckStateRole), QVariant(c.checked ? Qt::Unchecked : Qt::Checked));
  }
  // The other cells have no box.
  Mv_MeshTable_FormView nodes(MV_MESH_NODES, &doc);
  nodes.OnInitialUpdate();
  EXPECT_FALSE(nodes.grid()->model()->data(nodes.grid()->model()->index(0, 0), Qt::CheckStateRole).isValid());
}

}  // namespace
