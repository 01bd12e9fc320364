// The pages that the frame wires to its own views, tree and toolbar: what a page does
// to the other pages and views goes through the hooks the pages offer, set here.
#pragma once

class CMainFrame;
class QWidget;

// The Analysis parameters (30003) and Seismic parameters (30015) pages.
QWidget* mv_create_parameter_page(CMainFrame& frame, int tree_id);
// The pages of the mesh items (30017 Mesh, 30018 Nodes, 30025 Elements, 30019 Rigid
// links).
QWidget* mv_create_mesh_page(CMainFrame& frame, int tree_id);
