/*
 * Builds the pages that have to act on other pages and hangs the frame's side of those actions on
 * their hooks. A hook that needs another page looks it up by id when it runs, because the pages
 * are made one after another and the target may not exist when the hook is set. A lookup that
 * finds nothing, or a page of another type, is passed over. The import dialog for DXF files is run
 * from here as well.
 */
#include "Frame/MvFramePages.h"

#include "Calculate/MvApplicationServices.h"
#include "Dialogs/MvImportDxfDialog.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvOpenGLToolBar.h"
#include "Frame/MvTreeView.h"
#include "Mesh/MvMeshGenerator.h"
#include "Pages/MvAnalysisParametersFormView.h"
#include "Pages/MvMeshFormView.h"
#include "Pages/MvResultsTabView.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Tables/MvMeshTables.h"

// ---- the parameter pages ----

QWidget* mv_create_parameter_page(CMainFrame& frame, int tree_id) {
  CDorsellDoc* document = &frame.document();
  // The seismic page gets no hooks: it is the one that the hooks of the analysis parameters page
  // act on.
  if (tree_id == 30015) {
    auto* page = new Mv_Seismic_FormView(document);
    page->set_simple_user_mode(frame.user_mode == 0);
    return page;
  }
  auto* page = new Mv_AnalysisParameters_FormView(document);
  page->set_simple_user_mode(frame.user_mode == 0);
  // Rewrites the seismic page's texts only; the next hook runs its whole OnInitialUpdate().
  page->refresh_seismic_page = [&frame] {
    if (auto* seismic = dynamic_cast<Mv_FormView*>(frame.get_page_view(30015))) seismic->update_texts();
  };
  page->initialize_seismic_page = [&frame] {
    if (auto* seismic = dynamic_cast<Mv_FormView*>(frame.get_page_view(30015))) seismic->OnInitialUpdate();
  };
  // P_d scales the ULS target everywhere it is shown: the results page, the chart's line
  // and legend of the results tabs, the summary table.
  page->pd_changed = [&frame] {
    if (auto* results = dynamic_cast<Mv_FormView*>(frame.get_page_view(30023))) results->update_texts();
    if (auto* tabs = dynamic_cast<Mv_Results_TabView*>(frame.get_page_view(40004))) tabs->OnInitialUpdate();
    frame.update_all_views();
  };
  return page;
}

// ---- the mesh pages ----

QWidget* mv_create_mesh_page(CMainFrame& frame, int tree_id) {
  CDorsellDoc* document = &frame.document();
  Mv_ApplicationServices& services = frame.pages().get_services();
  // The hooks below copy this helper, since the local one is gone by the time they run.
  auto redraw_view = [&frame] {
    if (QWidget* view = frame.get_page_view(40002)) view->update();
  };
  if (tree_id == 30017) {
    auto* page = new Mv_Mesh_FormView(services, document);
    // Every ceiling layer is shown before a mesh is made.
    page->show_all_storeys = [&frame] {
      CDorsellDoc& doc = frame.document();
      for (int i = 0; i < doc.ceilings.GetSize(); ++i)
        set_ceiling_layer_visibility(doc, mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, i), 1);
      frame.ceiling_layers()->fill_layers();
      if (QWidget* view = frame.get_page_view(40002)) view->update();
    };
    // A new mesh makes the three mesh tables out of date along with the drawing, and the title may
    // need its mark of a modified project.
    page->mesh_changed = [&frame, redraw_view] {
      for (int id : {30018, 30025, 30019})
        if (auto* table = dynamic_cast<Mv_MeshTable_FormView*>(frame.get_page_view(id))) table->OnUpdate();
      redraw_view();
      frame.OnUpdateFrameTitle();
    };
    page->show_mesh_page = [&frame] {
      // The tree goes first so that its selection follows the page; without a tree, or when it
      // answers 0, the page is shown directly.
      if (frame.tree() == nullptr || frame.tree()->activate_page(30017) == 0) frame.show_page_view(30017);
    };
    return page;
  }
  Mv_MeshTable_FormView* page = nullptr;
  if (tree_id == 30018) page = new Mv_Nodes_FormView(document);
  else if (tree_id == 30025) page = new Mv_Elements_FormView(document);
  else page = new Mv_RigidLinks_FormView(document);
  // The page gets the address of the generator's own counter, not a copy, so both see the same
  // next id.
  page->next_mesh_id = &services.mesh_generator().next_object_id;
  page->redraw_view = [&frame, redraw_view] {
    redraw_view();
    frame.OnUpdateFrameTitle();
  };
  return page;
}

// ---- the document's DXF import dialog ----

void CMainFrame::run_dxf_import(double floor_base, double floor_height, double ceiling_height) {
  Mv_ImportDXF_Dialog dialog(document(), this);
  dialog.defaults.floor_base = floor_base;
  dialog.defaults.floor_height = floor_height;
  dialog.defaults.ceiling_height = ceiling_height;
  // The defaults have to be in place before this call, which sets the dialog up.
  dialog.OnInitDialog();
  dialog.exec();
}
