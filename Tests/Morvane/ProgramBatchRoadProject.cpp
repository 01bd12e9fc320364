// The one-storey project of the program's batch road test.
#include "DocumentTestSupport.h"
#include "ProgramBatchRoadSupport.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvMesh.h"

namespace mv_test {


// Walls 1 (x 0 .. 1) and 2 (x 2.2 .. 3.2), 3 high and 0.3 thick, masonry 100; window 3
// between them (parapet 0.9, opening 1.5, lintel 300); ceiling 20 at level 3.0, 0.2
// thick, one loading area x 0 .. 3.2, y -2 .. 2 with ceiling load 7.
static void build_one_storey(CDorsellDoc& doc) {
  // Records refer to each other by id, so these numbers must match the uses below: the walls and
  // the window name masonry 100, the lintel concrete 200, the window lintel 300 and the ceiling
  // load 7.
  add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 100, "M")->weight = 1800.0;
  add<Mv_Material_Concrete>(doc.concretes, 200, "C")->weight = 2500.0;
  Mv_Material_Lintel* lintel = add<Mv_Material_Lintel>(doc.lintels, 300, "L");
  lintel->b = 0.3;
  lintel->h = 0.2;
  lintel->concrete_id = 200;
  Mv_CeilingLoad* load = add<Mv_CeilingLoad>(doc.Mv_ProjectDocument::ceiling_loads, 7, "Q");
  load->dead_load = 3.0;
  load->permanent_load = 1.0;
  load->live_load = 2.0;
  // xg is the middle of the wall: with length 1.0, 0.5 gives x 0 .. 1 and 2.7 gives 2.2 .. 3.2.
  for (const auto& [id, xg] : {std::pair{1, 0.5}, {2, 2.7}}) {
    Mv_Topology_Wall* w = add<Mv_Topology_Wall>(doc.walls, id);
    w->xg = xg;
    w->length = 1.0;
    w->thickness = 0.3;
    w->height = 3.0;
    w->material_id = 100;
  }
  Mv_Topology_Window* o = add<Mv_Topology_Window>(doc.windows, 3);
  // 1.6 with half of 1.2 on each side spans x 1.0 .. 2.2, so the window meets both walls without a
  // gap.
  o->xg = 1.6;
  o->length = 1.2;
  o->thickness = 0.3;
  o->height = 3.0;
  o->parapet_height = 0.9;
  o->opening_height = 1.5;
  o->material_id = 100;
  o->lintel_material_id = 300;
  Mv_Topology_Ceiling* c = add<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, 20);
  c->level = 3.0;
  c->height = 0.2;
  c->ceiling_load_id = 7;
  // The point takes its height from c->level, so the level has to be set before this line.
  mv_list_append(c->outline, new Mv_Point3D(0.0, -2.0, c->level, 0.01));
  Mv_CeilingGeometryObject area;
  // The corners run round the rectangle in order, enclosing 3.2 x 4 = 12.8 m^2 with its centroid
  // at (1.6, 0).
  for (const auto& p : {std::pair{0.0, -2.0}, {0.0, 2.0}, {3.2, 2.0}, {3.2, -2.0}})
    area.add_vertex(Mv_Point2D(p.first, p.second));
  // Area and centroid come from the vertices, so this follows the last vertex and precedes handing
  // the area to the ceiling.
  area.compute_area_and_centroid();
  c->add_loading_area(area);
}


bool write_one_storey_project(const std::string& path, double step_length) {
  CDorsellDoc doc;
  // Puts the document into its new-document state first; the records and step settings are then
  // added on top.
  doc.OnNewDocument();
  build_one_storey(doc);
  if (step_length > 0.0) {
    doc.analyses_settings.use_step_length = 1;
    doc.generator_section.step_length = step_length;
    doc.maximum_relative_step_length = 1.0;
  }
  return doc.save_document(path.c_str(), 1);
}

// Takes the mesh sizes from the lists themselves and the counted_ values from the generator's
// section, so a test can tell when the two disagree.
RoadProjectState project_state(CDorsellDoc& doc) {
  RoadProjectState s;
  s.mesh_result = doc.mesh_result;
  s.nodes = doc.mesh_nodes.GetSize();
  s.members = doc.mesh_elements.GetSize();
  s.links = doc.mesh_rigid_links.GetSize();
  s.analyses = doc.analyses.GetSize();
  s.vertical_load_steps = doc.vertical_load_steps;
  s.counted_nodes = doc.generator_section.node_count;
  s.counted_members = doc.generator_section.member_count;
  s.counted_links = doc.generator_section.rigid_link_count;
  return s;
}

std::string reverse_first_element(CDorsellDoc& doc) {
  auto* e = mv_list_at<Mv_Mesh_Element>(doc.mesh_elements, 0);
  if (e == nullptr) return "";
  std::swap(e->node_i, e->node_j);
  // The swap writes straight into the element, so the document has to be told of the change.
  doc.set_modified();
  // Built after the swap, so node_j is the former node_i: element 5 from 1 to 2 gives "5    1  2".
  // The line breaks at both ends make a search match the whole line, not part of a longer one.
  return "\n " + std::to_string(e->id) + "    " + std::to_string(e->node_j) + "  " + std::to_string(e->node_i) + "\n";
}

bool read_project_state(const std::string& path, RoadProjectState& state) {
  CDorsellDoc doc;
  // On failure the caller's state is left as it was.
  if (!doc.OnOpenDocument(path.c_str())) return false;
  state = project_state(doc);
  return true;
}

}  // namespace mv_test
