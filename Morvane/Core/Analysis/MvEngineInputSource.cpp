// The writer's view of the project: the mesh and loads of the document as plain records.
#include <regex>

#include "Analysis/MvAnalysisEngineServices.h"
#include "Analysis/MvEngineInputWriter.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "Project/MvTopology.h"

namespace {

// Mv_MeshRealArray is read here through [] from 0 to GetSize() - 1, whereas the id and node arrays
// below are read through () from 1 to GetSize(). Mixing the two forms shifts every entry by one.
// An empty array gives an empty vector.
std::vector<double> reals(const Mv_MeshRealArray& a) {
  std::vector<double> v;
  for (int i = 0; i < a.GetSize(); ++i) v.push_back(a[i]);
  return v;
}

// A mesh derived before its members were named: the name from the wall or window of the
// geometry's first member, so that the engine's messages still say which it is.
CString name_from_source(CDorsellDoc& doc, const Mv_Mesh_Geometry& g) {
  // The search stops at the first member that uses the geometry, so a geometry shared by several
  // members takes its name from the earliest in the list.
  const Mv_Mesh_Element* member = nullptr;
  for (int i = 0; i < doc.mesh_elements.GetSize() && member == nullptr; ++i)
    if (const auto* e = mv_list_at<Mv_Mesh_Element>(doc.mesh_elements, i); e != nullptr && e->geometry_id == g.id)
      member = e;
  // A geometry that no member uses stays unnamed.
  if (member == nullptr) return CString();
  // The source id is looked up among the walls first; a window is tried only when no wall has it.
  if (const Mv_Topology_Wall* w = doc.find_wall(member->source_id))
    return mv_member_name("pier", "wall", w, mv_storey_at(doc.walls, w->z0));
  const Mv_Topology_Window* o = doc.find_window(member->source_id);
  const Mv_Mesh_Node* n = doc.find_mesh_node(member->node_i);
  if (o == nullptr || n == nullptr) return CString();
  // The material is tested before the height, so a lintel is recognised wherever its node lies.
  // The rest is split at the parapet's top by the member's first node: with z0 = 3.0 and
  // parapet_height = 1.0, a node at 3.5 gives "parapet" and one at exactly 4.0 gives "spandrel".
  const char* part = g.material_id == o->lintel_material_id ? "lintel"
                     : n->z < o->z0 + o->parapet_height   ? "parapet"
                                                            : "spandrel";
  return mv_member_name(part, "window", o, mv_storey_at(doc.walls, o->z0));
}

bool holds(const Mv_Topology_Object& o, int id) {
  for (int k = 1; k <= o.mesh_ids.GetSize(); ++k)
    if (o.mesh_ids(k) == id) return true;
  return false;
}

// "rigid link of wall 12 (Outer S), storey 2" for the wall, window or ceiling whose mesh
// holds the node; empty for none.
CString link_owner(CDorsellDoc& doc, int node) {
  // The order decides who is named when several objects hold the node: walls come before windows,
  // and windows before ceilings.
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i); w != nullptr && holds(*w, node))
      return mv_member_name("rigid link", "wall", w, mv_storey_at(doc.walls, w->z0));
  for (int i = 0; i < doc.windows.GetSize(); ++i)
    if (const auto* o = mv_list_at<Mv_Topology_Window>(doc.windows, i); o != nullptr && holds(*o, node))
      return mv_member_name("rigid link", "window", o, mv_storey_at(doc.walls, o->z0));
  for (int i = 0; i < doc.ceilings.GetSize(); ++i)
    if (const auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, i); c != nullptr && holds(*c, node))
      return mv_member_name("rigid link", "ceiling", c, mv_storey_at(doc.walls, c->level));
  return CString();
}

}  // namespace

// Adds to the engine's message which object a failing link element belongs to. Only the first
// match in the text is explained, and a message without one comes back unchanged.
std::string mv_engine_error_with_objects(CDorsellDoc& doc, const std::string& error) {
  // Accepts the groups 1000000 to 1000003. The closing word boundary rejects longer numbers:
  // 10000001 does not match, although it starts with 1000000. Being static, the pattern is
  // compiled once.
  static const std::regex named("element id: ([0-9]+), group id: (100000[0-3])\\b");
  std::smatch m;
  if (!std::regex_search(error, m, named)) return error;
  const int element = std::stoi(m[1]);
  Mv_EngineInputSource source;
  // The link elements are derived anew from the document as it is now, so the element number is
  // looked up in the current mesh and not in the input the engine read.
  mv_fill_engine_input_source(doc, source);
  for (const Mv_LinkElement& e : mv_link_elements(source)) {
    if (e.id != element) continue;
    // The slave node is tried before the master; if no object holds either, the note still gives
    // the two node numbers.
    CString owner = link_owner(doc, e.slave);
    if (owner.IsEmpty()) owner = link_owner(doc, e.master);
    if (owner.IsEmpty()) owner = "rigid link";
    const std::string note = "; element " + std::to_string(element) + " is the " + owner.GetString() +
                             " (from node " + std::to_string(e.master) + " to node " + std::to_string(e.slave) + ")";
    std::string text = error;
    // The note goes at the end of the line with the match, before its line break, so later lines
    // of the message stay intact. The offset found in error is valid in text because text is still
    // an identical copy.
    const std::size_t end = text.find('\n', static_cast<std::size_t>(m.position(0)));
    text.insert(end == std::string::npos ? text.size() : end, note);
    return text;
  }
  return error;
}

// Each list filled here is emptied first, so a source can be filled again. The source keeps a
// pointer to the document, which must outlive it. Null list entries are skipped, so a record's
// position may differ from the document's; records refer to each other by id.
void mv_fill_engine_input_source(CDorsellDoc& doc, Mv_EngineInputSource& source) {
  source.document = &doc;
  source.nodes.clear();
  for (int i = 0; i < doc.mesh_nodes.GetSize(); ++i)
    if (const auto* n = mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, i)) source.nodes.push_back({n->id, n->x, n->y, n->z, n->support});
  source.members.clear();
  for (int i = 0; i < doc.mesh_elements.GetSize(); ++i)
    if (const auto* e = mv_list_at<Mv_Mesh_Element>(doc.mesh_elements, i))
      source.members.push_back({e->id, e->node_i, e->node_j, e->geometry_id, e->short_beam});
  source.geometries.clear();
  for (int i = 0; i < doc.mesh_geometries.GetSize(); ++i) {
    const auto* g = mv_list_at<Mv_Mesh_Geometry>(doc.mesh_geometries, i);
    if (g == nullptr) continue;
    Mv_InputGeometry r;
    r.id = g->id;
    r.name = g->name.IsEmpty() ? name_from_source(doc, *g) : g->name;
    r.width = g->width;
    r.height = g->height;
    r.rotation = g->rotation;
    r.material_id = g->material_id;
    r.kind = g->kind;
    r.bar_material_ids = reals(g->bar_material_ids);
    r.bar_areas = reals(g->bar_areas);
    r.bar_local_z = reals(g->bar_z);
    r.bar_local_y = reals(g->bar_y);
    source.geometries.push_back(r);
  }
  source.rigid_links.clear();
  for (int i = 0; i < doc.mesh_rigid_links.GetSize(); ++i) {
    const auto* l = mv_list_at<Mv_Mesh_RigidLink>(doc.mesh_rigid_links, i);
    if (l == nullptr) continue;
    Mv_InputRigidLink r;
    for (int k = 1; k <= l->nodes.GetSize(); ++k) r.nodes.push_back(l->nodes(k));
    for (int k = 0; k < 6; ++k) r.ties[k] = l->tie[k];
    r.inverse = l->inverse;
    r.master_weights = reals(l->master_weights);
    source.rigid_links.push_back(r);
  }
  // Stops at the smaller of the two counts, so neither array is read or written past its end.
  for (int list = 0; list < MV_NODE_LOAD_LISTS && list < CDorsellDoc::NODE_LOAD_LIST_COUNT; ++list) {
    source.node_loads[list].clear();
    for (int i = 0; i < doc.node_loads[list].GetSize(); ++i)
      if (const auto* l = mv_list_at<Mv_Mesh_NodeLoad>(doc.node_loads[list], i))
        source.node_loads[list].push_back({l->node_id, l->dof, l->value});
  }
  source.ceilings.clear();
  for (int i = 0; i < doc.ceilings.GetSize(); ++i) {
    const auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, i);
    if (c == nullptr) continue;
    Mv_InputCeiling r;
    r.level = c->level;
    r.thickness = c->height;
    for (int k = 0; k < c->outline.GetSize(); ++k)
      if (const auto* p = mv_list_at<Mv_Point3D>(c->outline, k)) {
        // Both coordinates are added together, so the two vectors keep equal lengths even when a
        // null point is skipped.
        r.outline_x.push_back(p->x);
        r.outline_y.push_back(p->y);
      }
    source.ceilings.push_back(r);
  }
  const Mv_AnalysisParameters& a = doc.analysis_parameters;
  Mv_EngineInputParameters& p = source.parameters;
  p.bend_drift_plain = a.masonry_bending_drift;
  p.shear_drift_plain = a.masonry_shear_drift;
  p.damage_drift_plain = a.masonry_damage_drift;
  p.bend_drift_reinforced = a.reinforced_masonry_bending_drift;
  p.shear_drift_reinforced = a.reinforced_masonry_shear_drift;
  p.bend_drift_concrete = a.concrete_bending_drift;
  p.shear_drift_concrete = a.concrete_shear_drift;
  p.crack_coefficient = a.crack_coefficient;
  p.p_d = a.p_d;
  p.p_f = a.p_f;
  p.load_eccentricity = a.load_eccentricity;
  const Mv_SeismicParameters& s = doc.seismic_parameters;
  p.tb = s.TB;
  p.tc = s.TC;
  p.td = s.TD;
  p.beta0 = s.beta0;
  p.soil_factor = s.S;
  p.ag = s.ag;
  p.adg = s.adg;
  p.damping = s.damping;
  source.vertical_load_steps = doc.vertical_load_steps;
  source.minimum_relative_step_length = doc.minimum_relative_step_length;
  source.maximum_relative_step_length = doc.maximum_relative_step_length;
  source.in_progress = doc.is_mesh_generation_running() ? 1 : 0;
  // csv_file is read here, not set, so the caller must fill it in beforehand. Without an engine
  // the flag is 0.
  source.backup_inp_out_files =
      doc.analysis_engine != nullptr && doc.analysis_engine->backup_inp_out_files(source.csv_file) ? 1 : 0;
}

void mv_fill_engine_input_source(Mv_Mesh_Generator& generator, Mv_EngineInputSource& source) {
  // Must come first: it also sets the vertical load steps, the relative step lengths and
  // in_progress from the document, and the generator's values below have to replace them.
  mv_fill_engine_input_source(generator.doc, source);
  source.master_nodes.clear();
  for (int k = 1; k <= generator.master_nodes.GetSize(); ++k) source.master_nodes.push_back(generator.master_nodes(k));
  // Only the address is stored, so the generator must live as long as the source is used.
  source.infill_walls = &generator.infill_walls;
  source.rigid_short_beams = generator.rigid_short_beams;
  source.change_rigid_link_to_element = generator.change_rigid_link_to_element;
  source.xy_smart_reinforcement = generator.xy_smart_reinforcement;
  source.link_modulus = generator.link_modulus;
  source.vertical_load_steps = generator.vertical_load_steps;
  source.step_length = generator.step_length;
  source.default_step_length = generator.default_step_length;
  source.minimum_relative_step_length = generator.minimum_relative_step_length;
  source.maximum_relative_step_length = generator.maximum_relative_step_length;
  source.in_progress = generator.in_progress;
}
