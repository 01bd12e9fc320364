/*
 * Runs the mesh command from model checks to finished lists, and holds the object factories,
 * look-ups, message reporting and project-file section that the derivation stages share.
 * generate_mesh resets the run's state, calls derive_mesh, and empties the mesh again through
 * clear when the derivation fails. derive_mesh works on wall copies, so it can join walls without
 * changing the document's own, and hands neighbours and mesh ids back at the end. Members must
 * exist before loads, and loads before the master nodes move to the mass centres. Messages go
 * through report, which collects error texts only while in_progress is set.
 */
#include "Mesh/MvMeshGenerator.h"

#include <cmath>

#include "Project/MvArchiveFields.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"

namespace {

// Some texts are more than plain messages: 31004 is a printf format that takes two integers and a
// string in that order, and 32903 ends so that window ids can be appended. Rewording must keep
// those placeholders and endings.
struct MeshString {
  int id;
  const char* text;
};

// The English (United Kingdom) texts of the derivation's messages.
const MeshString MESH_STRINGS[] = {
    {30007, "Reinforcement"},
    {30020, "Calculate"},
    {30358, "Message"},
    {30611, "Mesh generated"},
    {30612, "Some elements have no material assigned"},
    {30725, "Warning: No material for wall ID"},
    {30726, "Warning: No lintel material for windows ID"},
    {30727, "Warning: No parapet material for windows ID"},
    {30847, "Warning: Bad depth in wall"},
    {30848, "Warning: Bad depth in window parapet"},
    {30849, "Warning: Bad depth in lintel"},
    {30878, "Warning: Walls conflict"},
    {30880, "Warning: No dead load for ceiling ID"},
    {30886, "Error: Walls conflict"},
    {30912,
     "Warning: Ground acceleration probably incorrent, total value in m/s2 should be specified. For instance agr = "
     "0.32g => 3.14 m/s2."},
    {30915, "Warning: Missing concrete in lintel material for windows ID"},
    {30926, "Warning: No ceiling for wall ID "},
    {30930, "Error: Error in reinforced masonry material ID:"},
    {30931, "Error: Error in reinforced concrete material ID:"},
    {30932, "Error: Error in lintel material ID:"},
    {30933, "Error: Error in RCring material ID:"},
    {30935, "Error: Material ID too large:"},
    {31004, "Info: Material from wall id %d is used as main material for new Reinforced Masonry material id %d (%s)."},
    {32903, "Eror: Probably incorect orientation of a neighbouring wall. Missing a neighbour for window id: "},
    {33172,
     "The unit of the wall's masonry is not as deep as the wall is thick (unit depth != wall thickness, in m). The "
     "mesh is derived with the wall's thickness. Give the wall's material a unit of its thickness, or enter the "
     "thickness its unit gives."},
    {33173,
     "The unit of the parapet's masonry is not as deep as the window is thick (unit depth != window thickness, in "
     "m). The parapet is derived with the window's thickness. Give the window's material a unit of its thickness, or "
     "enter the thickness its unit gives."},
    {33174,
     "The lintel is not as wide as the window is thick (lintel width b != window thickness, in m; 0 for a window "
     "without a lintel). The lintel is derived with its own width. Give the lintel the window's thickness as its "
     "width b, or pick a lintel of that width."},
    {33175,
     "In each pair the two take one place: each one's centre lies in the other's plan where their heights meet (or "
     "two ceilings lie closer than their thickness). No mesh is derived. Delete one of the two, or move it."},
    {33176,
     "In each pair the first one's centre (Xg, Yg) lies in the second one's plan where their heights meet or touch: "
     "the derivation goes on, and the first one's piers may stand inside the second. Shorten or move the first one "
     "so that it ends at the other's face, or check the two storeys' heights (Z0 and height)."},
};

// Drops what a mesh left on the building's objects. With neighbours false the neighbour ids stay
// as they are, which is how clear treats the ceilings. The cast is needed because mesh_part_ids
// exists only on walls, while a list may hold other topology objects.
void clear_generated_ids(Mv_ObjectList& list, bool neighbours) {
  for (int i = 0; i < list.GetSize(); ++i) {
    Mv_Topology_Object* o = mv_list_at<Mv_Topology_Object>(list, i);
    if (o == nullptr) continue;
    if (neighbours) o->end_neighbour_id = o->start_neighbour_id = -1;
    o->mesh_ids.RemoveAll();
    if (Mv_Topology_Wall* w = dynamic_cast<Mv_Topology_Wall*>(o)) w->mesh_part_ids.RemoveAll();
  }
}

// Removes the materials of a list that the derivation generated.
void remove_generated(Mv_ObjectList& list) {
  // Runs from the back, because removing entry i shifts the later entries down; a forward loop
  // would skip the one after each removal. Only entries with option_flag 1 go, so the other
  // materials stay.
  for (int i = list.GetSize() - 1; i >= 0; --i) {
    const Mv_Material_Object* m = mv_list_at<Mv_Material_Object>(list, i);
    if (m != nullptr && m->option_flag == 1) list.RemoveAtC(i, 1);
  }
}

}  // namespace

CString mv_mesh_string(int id) {
  for (const MeshString& e : MESH_STRINGS)
    if (e.id == id) return e.text;
  return "???";
}

// Rotation is in degrees, counter-clockwise from the x axis. A wall of length 4 centred at (1, 2)
// gives (3, 2) and (-1, 2) at rotation 0, and (1, 4) and (1, 0) at rotation 90. The order of the
// two ends matters to callers that tell the start of an axis from its end.
void mv_axis_ends(const Mv_Topology_Object* object, double& x1, double& y1, double& x2, double& y2) {
  double xg = 0.0, yg = 0.0, z0 = 0.0;
  mv_get_plan_placement(object, xg, yg, z0);
  const double a = object->get_rotation() * 3.141592653589793 / 180.0;
  const double h = object->get_length() / 2.0;
  x1 = xg + h * std::cos(a);
  y1 = yg + h * std::sin(a);
  x2 = xg - h * std::cos(a);
  y2 = yg - h * std::sin(a);
}

Mv_Mesh_Generator::Mv_Mesh_Generator(CDorsellDoc& document) : doc(document) {}

Mv_Mesh_Generator::~Mv_Mesh_Generator() = default;

Mv_ObjectList& Mv_Mesh_Generator::nodes() { return doc.mesh_nodes; }
Mv_ObjectList& Mv_Mesh_Generator::members() { return doc.mesh_elements; }
Mv_ObjectList& Mv_Mesh_Generator::links() { return doc.mesh_rigid_links; }
Mv_ObjectList& Mv_Mesh_Generator::geometries() { return doc.mesh_geometries; }
Mv_ObjectList& Mv_Mesh_Generator::loads(int list) { return doc.node_loads[list]; }

CString Mv_Mesh_Generator::text(int id) const {
  CString s = doc.load_localized_string(id);
  if (s == "???") s = mv_mesh_string(id);
  return s;
}

// The first outline point's z takes precedence over the level field, which serves only for a
// ceiling without outline points.
double Mv_Mesh_Generator::ceiling_level(const Mv_Topology_Ceiling* ceiling) {
  const Mv_Point3D* first = mv_list_at<Mv_Point3D>(ceiling->outline, 0);
  return first != nullptr ? first->z : ceiling->level;
}

double Mv_Mesh_Generator::ceiling_thickness(const Mv_Topology_Ceiling* ceiling) { return ceiling->height; }

// Any combination other than the pushover one gets the static factor.
double Mv_Mesh_Generator::self_weight_factor(int combination) const {
  return mv_standard_value(combination == MV_COMBINATION_PUSHOVER ? "ceilingLoadPermanentGammaG"
                                                                  : "ceilingLoadPermanentCoefStatic");
}

// ---------------------------------------------------------------------------------
// New objects and look-ups

Mv_Mesh_Node* Mv_Mesh_Generator::new_node(double x, double y, double z) {
  // Nodes, members and rigid links draw from one counter, so an id names one object across the
  // three lists, and looking up a member's id among the nodes finds nothing. Geometries have a
  // counter of their own, so a geometry id may equal a node id.
  Mv_Mesh_Node* n = mv_list_append(nodes(), new Mv_Mesh_Node(x, y, z));
  n->id = next_object_id++;
  return n;
}

Mv_Mesh_Element* Mv_Mesh_Generator::new_member(int node_i, int node_j, const Mv_Mesh_Geometry* geometry,
                                               int source_id, int reference) {
  Mv_Mesh_Element* e = mv_list_append(members(), new Mv_Mesh_Element);
  e->id = next_object_id++;
  e->node_i = node_i;
  e->node_j = node_j;
  // A member without a geometry carries -1, which new_geometry never hands out, as its ids count
  // up from 1.
  e->geometry_id = geometry != nullptr ? geometry->id : -1;
  e->source_id = source_id;
  e->reference = reference;
  return e;
}

Mv_Mesh_RigidLink* Mv_Mesh_Generator::new_link(int master, int slave) {
  Mv_Mesh_RigidLink* r = mv_list_append(links(), new Mv_Mesh_RigidLink);
  r->id = next_object_id++;
  r->nodes.Add(master);
  // A negative slave makes a link that holds only its master; the caller can add further nodes to
  // it later.
  if (slave >= 0) r->nodes.Add(slave);
  return r;
}

Mv_Mesh_Geometry* Mv_Mesh_Generator::new_geometry(double width, double height, double rotation, int material_id,
                                                  int kind) {
  Mv_Mesh_Geometry* g = mv_list_append(geometries(), new Mv_Mesh_Geometry);
  g->id = next_geometry_id++;
  g->width = width;
  g->height = height;
  g->rotation = rotation;
  g->material_id = material_id;
  g->kind = kind;
  return g;
}

// Adds only the nodes appended since the last call, so a look-up costs no full walk of the list. A
// list shorter than the indexed count must have been emptied, and the index starts anew. A list
// emptied and refilled to the old length between two look-ups would not be noticed here, so code
// that empties the nodes must reset the index itself, as clear does.
void Mv_Mesh_Generator::index_nodes() const {
  const Mv_ObjectList& list = doc.mesh_nodes;
  if (list.GetSize() < node_index.indexed) node_index = NodeIndex{true};
  for (; node_index.indexed < list.GetSize(); ++node_index.indexed) {
    Mv_Mesh_Node* n = mv_list_at<Mv_Mesh_Node>(list, node_index.indexed);
    // The indexed count moves on past a null entry too, so that it keeps matching positions in the
    // list.
    if (n == nullptr) continue;
    node_index.by_id.emplace(n->id, n);
    node_index.in_order.push_back(n);
  }
}

Mv_Mesh_Node* Mv_Mesh_Generator::node_by_id(int id) const {
  // Outside a derivation other code may change the node list, so the index is not used and the
  // document is asked directly.
  if (!node_index.active) return doc.find_mesh_node(id);
  index_nodes();
  const auto found = node_index.by_id.find(id);
  return found != node_index.by_id.end() ? found->second : nullptr;
}

Mv_Mesh_Element* Mv_Mesh_Generator::member_by_id(int id) const { return doc.find_mesh_element(id); }

Mv_Mesh_Geometry* Mv_Mesh_Generator::geometry_by_id(int id) const {
  for (int i = 0; i < doc.mesh_geometries.GetSize(); ++i) {
    Mv_Mesh_Geometry* g = mv_list_at<Mv_Mesh_Geometry>(doc.mesh_geometries, i);
    if (g != nullptr && g->id == id) return g;
  }
  return nullptr;
}

// Searches the working copies, not the document's walls. A change to the wall returned reaches the
// document only for the fields that derive_mesh copies back at its end.
Mv_Topology_Wall* Mv_Mesh_Generator::structural_wall(int id) const {
  for (int i = 0; i < structural_walls.GetSize(); ++i) {
    Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
    if (w != nullptr && w->id == id) return w;
  }
  return nullptr;
}

// Keeps one entry per node in a list: amounts of 10 and then 5 on the same node leave a single
// load of 15 in direction 3. A node without an entry gets a new one.
void Mv_Mesh_Generator::add_vertical_load(int list, int node_id, double amount) {
  Mv_ObjectList& l = loads(list);
  for (int i = 0; i < l.GetSize(); ++i) {
    Mv_Mesh_NodeLoad* load = mv_list_at<Mv_Mesh_NodeLoad>(l, i);
    if (load != nullptr && load->node_id == node_id) {
      load->dof = 3;
      load->value += amount;
      return;
    }
  }
  mv_list_append(l, new Mv_Mesh_NodeLoad(node_id, amount, 3));
}

// ---------------------------------------------------------------------------------
// Mesh command and derivation driver

int Mv_Mesh_Generator::generate_mesh() {
  // Set before the first check, since report gathers reported_errors and first_error only while
  // this is on. The three texts are emptied first so that they describe this run alone.
  in_progress = 1;
  reported_errors.Empty();
  fault.Empty();
  first_error.Empty();
  structural_walls.RemoveAll();
  infill_walls.RemoveAll();
  // A new mesh is numbered from 1 and adds one master node per storey; the counters and
  // the list read from the project file may still be those of a mesh discarded since.
  master_nodes.RemoveAll();
  // All four lists must be empty before numbering restarts; with objects still present, starting
  // at 1 again would give their ids out a second time.
  if (nodes().GetSize() == 0 && members().GetSize() == 0 && links().GetSize() == 0 && geometries().GetSize() == 0)
    next_object_id = next_geometry_id = 1;
  // The ceilings by level, lowest first; the ceiling pages pair the loads with the
  // ceilings by position, so the loads move along.
  doc.sort_ceilings_by_level();
  result = derive_mesh();
  if (result == 1) {
    report(text(30611), 64);
  } else {
    report("Errors were encountered during meshing! Mesh could not be generated. ", 16);
    // A failed run may have left nodes, members and loads half built, so everything derived is
    // removed. The three error texts are not touched by clear and still give the reason
    // afterwards.
    clear();
  }
  doc.mesh_result = result;
  in_progress = 0;
  return result;
}

void Mv_Mesh_Generator::copy_walls() {
  structural_walls.RemoveAll();
  infill_walls.RemoveAll();
  for (int i = 0; i < doc.walls.GetSize(); ++i) {
    Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
    if (w == nullptr) continue;
    // Only a plain masonry material can mark a wall as infill. A wall whose material is missing or
    // of another kind gives a null cast and counts as structural.
    const Mv_Material_Masonry_Plain* m = dynamic_cast<Mv_Material_Masonry_Plain*>(doc.find_material(w->material_id));
    mv_list_append(m != nullptr && m->is_infill ? infill_walls : structural_walls, new Mv_Topology_Wall(*w));
  }
}

// Ties the index to one derivation. Because derive_mesh returns from many places, the destructor
// is what switches the index off on each of them; otherwise later look-ups could meet pointers to
// nodes deleted since.
struct Mv_Mesh_Generator::NodeIndexing {
  Mv_Mesh_Generator& generator;
  explicit NodeIndexing(Mv_Mesh_Generator& g) : generator(g) { generator.node_index = {true}; }
  ~NodeIndexing() { generator.node_index = {}; }
};

// Returns 1 for a finished mesh and 0 for a stop. The checks before build_members come first so
// that a faulty model is reported before objects are created.
int Mv_Mesh_Generator::derive_mesh() {
  const NodeIndexing indexing(*this);
  rigid_short_beams = 0;
  if (!check_window_neighbours(&doc.walls, &doc.windows)) return 0;
  warn_wall_gaps();
  // Only a hint, with style 0, so it counts neither as an error nor as a warning. An agr typed as
  // 0.32, meaning a share of g, triggers it; 3.14 m/s2 does not.
  if (doc.seismic_parameters.agr < 0.5) report(text(30912), 0);
  if (check_overlaps() != 0) {
    report_walls_in_one_place();
    return 0;
  }
  if (!check_missing_materials()) return 0;
  if (!check_ceiling_dead_loads()) return 0;
  // Depth differences only produce messages; the result is not used and the derivation goes on
  // with the entered thickness.
  check_depths(MV_DEPTH_TOLERANCE);
  if (!check_material_definitions()) return 0;

  // The first neighbour check linked the document's walls, infill included. Those links and the
  // results of earlier conversions are wiped before copying, so that the copies start clean.
  for (int i = 0; i < doc.walls.GetSize(); ++i) {
    Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
    if (w == nullptr) continue;
    w->end_neighbour_id = w->start_neighbour_id = -1;
    w->end_column_id = w->panel_wall_id = w->start_column_id = -1;
    w->part_wall_ids.RemoveAll();
    w->composite_wall_ids.RemoveAll();
  }
  copy_walls();
  lowest_wall_base = 0.0;
  for (int i = 0; i < structural_walls.GetSize(); ++i) {
    const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
    // The first wall sets the value whatever its height, so a building that starts at 3 m gets 3
    // and not the initial 0. Infill walls do not count.
    if (w != nullptr && (i == 0 || w->z0 < lowest_wall_base)) lowest_wall_base = w->z0;
  }
  // Repeated on the structural copies, because an infill wall accepted as a neighbour in the first
  // check is not in this list. A window that stood against infill alone fails here.
  if (!check_window_neighbours(&structural_walls, &doc.windows)) return 0;
  if (change_pm_rc_to_rm != 0) {
    convert_confined_masonry();
    // The conversion can replace walls by composites, so neighbours found before it may name walls
    // that are gone.
    if (!check_window_neighbours(&structural_walls, &doc.windows)) return 0;
  }
  check_material_definitions();
  if (!check_loading_area_sizes()) return 0;
  if (!check_lintels_fit()) return 0;
  // Only this run over all the document's walls can stop the derivation; the result of the run
  // over the structural copies below is not used.
  if (!mv_check_ceiling_supports(doc.walls)) {
    report_ceiling_support_failure();
    return 0;
  }
  mv_check_ceiling_supports(structural_walls);
  if (!check_wall_ceilings()) return 0;

  // Loads are entered by node id, so the members and their nodes have to be there first. Both
  // combinations are then loaded for walls and for windows.
  build_members();
  if (!add_wall_loads(MV_COMBINATION_PUSHOVER, 0.1)) return 0;
  if (!add_wall_loads(MV_COMBINATION_STATIC, 0.1)) return 0;
  if (!add_window_self_weight(MV_COMBINATION_PUSHOVER, 0.1)) return 0;
  if (!add_window_self_weight(MV_COMBINATION_STATIC, 0.1)) return 0;
  set_default_step_length();
  link_walls_to_supports();
  place_master_nodes_at_mass_centres();

  node_count = nodes().GetSize();
  member_count = members().GetSize();
  link_count = links().GetSize();
  if (node_count == 0) {
    // In batch mode nobody can answer a message box, so the run ends without one.
    if (doc.is_batch_mode()) return 0;
    const CString message = "Meshing is not possible. Too few points in the model.";
    if (in_progress != 0)
      report(message, 64);
    else
      doc.show_message_box(message, 64);
    return 0;
  }
  doc.set_modified();

  // Pattern 1 starts as a copy of pattern 2's master-node entries.
  loads(MV_LOADS_PATTERN_1).RemoveAll();
  for (int i = 0; i < loads(MV_LOADS_PATTERN_2).GetSize(); ++i)
    if (const Mv_Mesh_NodeLoad* l = mv_list_at<Mv_Mesh_NodeLoad>(loads(MV_LOADS_PATTERN_2), i))
      mv_list_append(loads(MV_LOADS_PATTERN_1), new Mv_Mesh_NodeLoad(*l));
  build_lateral_pattern(1);
  build_lateral_pattern(2);

  for (int i = 0; i < structural_walls.GetSize(); ++i) {
    const Mv_Topology_Wall* copy = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
    if (copy == nullptr) continue;
    Mv_Topology_Wall* w = doc.find_wall(copy->id);
    // A composite wall may have an id the document does not know; its results then go to the first
    // of its parts. A composite of walls 4 and 5 hands its neighbours and mesh ids to wall 4 only.
    if (w == nullptr && copy->part_wall_ids.GetSize() > 0) w = doc.find_wall(copy->part_wall_ids[0]);
    if (w == nullptr) continue;
    w->end_neighbour_id = copy->end_neighbour_id;
    w->start_neighbour_id = copy->start_neighbour_id;
    w->mesh_part_ids = copy->mesh_part_ids;
    w->mesh_ids = copy->mesh_ids;
  }
  // Copies are stored, not the working walls themselves, because the next mesh command empties
  // structural_walls.
  doc.meshed_walls.RemoveAll();
  for (int i = 0; i < structural_walls.GetSize(); ++i)
    if (const Mv_Topology_Wall* copy = mv_list_at<Mv_Topology_Wall>(structural_walls, i))
      mv_list_append(doc.meshed_walls, new Mv_Topology_Wall(*copy));
  return 1;
}

// Besides checking, this refreshes the connections of each wall in the list, so it has to run
// again whenever the set of walls changes. It returns true only if each window finds its end
// neighbours within 0.1.
bool Mv_Mesh_Generator::check_window_neighbours(Mv_ObjectList* wall_list, Mv_ObjectList* window_list) {
  Mv_ObjectList& wall_objects = wall_list != nullptr ? *wall_list : structural_walls;
  Mv_ObjectList& window_objects = window_list != nullptr ? *window_list : doc.windows;
  const std::vector<const Mv_Topology_Object*> walls = mv_topology_objects(wall_objects);
  for (int i = 0; i < wall_objects.GetSize(); ++i)
    if (Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(wall_objects, i)) w->find_connected_walls(walls, 0.1);
  CString missing;
  for (int i = 0; i < window_objects.GetSize(); ++i) {
    Mv_Topology_Window* o = mv_list_at<Mv_Topology_Window>(window_objects, i);
    if (o != nullptr && !o->find_end_neighbours(walls, 0.1)) missing.AppendFormat("%d ,", o->id);
  }
  if (missing.IsEmpty()) return true;
  // Cuts the trailing separator: windows 3 and 7 give "3 ,7 ,", which becomes "3 ,7".
  missing = missing.Left(missing.GetLength() - 2);
  report(text(32903) + missing, 16);
  // A wall copied in place is the likelier cause; it comes first.
  report_walls_in_one_place();
  report_window_ends(wall_objects);
  return false;
}

void Mv_Mesh_Generator::set_default_step_length() {
  double top = 0.0, base = 0.0;
  bool first = true;
  for (int i = 0; i < doc.Mv_ProjectDocument::ceilings.GetSize(); ++i) {
    const Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, i);
    // Hidden ceilings and walls do not count towards the building's height.
    if (c == nullptr || c->shown == 0) continue;
    const double z = ceiling_level(c) + ceiling_thickness(c);
    if (first || z > top) top = z;
    first = false;
  }
  first = true;
  for (int i = 0; i < doc.walls.GetSize(); ++i) {
    const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
    if (w == nullptr || w->shown == 0) continue;
    if (first || w->z0 < base) base = w->z0;
    first = false;
  }
  // The drift is a percentage of the height. With a top at 6.23, a base at 0 and a drift of 0.33
  // the value is 0.020559, which the next line rounds to five decimals, 0.02056.
  const double x = (top - base) * doc.analysis_parameters.masonry_damage_drift / 100.0;
  default_step_length = std::floor(x * 100000.0 + 0.5) / 100000.0;
  // A step length the user has fixed is kept; only the default is renewed.
  if (doc.analyses_settings.use_step_length == 0) step_length = default_step_length;
}

// The style is a set of bits: 16 marks an error, 32 a warning, 64 an information. A style of 48
// therefore raises both error counters and enters reported_errors, but never becomes first_error,
// which is kept for a plain 16. A style of 0 raises message_count alone.
int Mv_Mesh_Generator::report(const CString& message, int style) {
  ++message_count;
  if (style & 16) {
    ++error_count;
    if (in_progress != 0) reported_errors += message + "\n";
    if (in_progress != 0 && (style & 32) == 0 && first_error.IsEmpty()) first_error = message;
  }
  if (style & (16 | 32)) ++error_or_warning_count;
  if (style & 64) ++information_count;
  // The document writes it to the engine's message stream and shows the message tab.
  doc.report(message, style);
  return 1;
}

void Mv_Mesh_Generator::reset_counters() {
  next_object_id = 1;
  next_geometry_id = 1;
  master_nodes.RemoveAll();
  node_count = member_count = link_count = 0;
  message_count = error_count = error_or_warning_count = information_count = 0;
}

// Resets the message counters too, so after a failed command they read 0 while the error texts
// remain. The options and step settings are left alone.
void Mv_Mesh_Generator::clear() {
  reset_counters();
  nodes().RemoveAll();
  // The index holds pointers to the nodes just removed, so it is emptied at once but stays active
  // for the running derivation.
  if (node_index.active) node_index = NodeIndex{true};
  members().RemoveAll();
  links().RemoveAll();
  geometries().RemoveAll();
  for (int k = 0; k < MV_NODE_LOAD_LISTS; ++k) loads(k).RemoveAll();
  clear_generated_ids(structural_walls, true);
  clear_generated_ids(infill_walls, true);
  clear_generated_ids(doc.walls, true);
  clear_generated_ids(doc.windows, true);
  clear_generated_ids(doc.Mv_ProjectDocument::ceilings, false);
  remove_generated(doc.reinforced_masonry);
  remove_generated(doc.reinforcements);
}

// ---------------------------------------------------------------------------------
// Project-file section

void Mv_Mesh_Generator::Serialize(CArchive& ar) {
  const bool storing = ar.IsStoring();
  const int32_t v = mv_gate_version(ar);
  serialize_value(ar, result);
  serialize_value(ar, node_count);
  serialize_value(ar, member_count);
  serialize_value(ar, link_count);
  serialize_value(ar, next_object_id);
  serialize_value(ar, next_geometry_id);
  if (storing || v >= 30) {
    serialize_value(ar, minimum_relative_overlapping);
    serialize_value(ar, inter_storey_connection);
    serialize_value(ar, vertical_load_steps);
  } else {
    minimum_relative_overlapping = 0.8;
    inter_storey_connection = 0;
    vertical_load_steps = 1;
    // These three have gates of their own further down, which set them again for the same old
    // files.
    rigid_short_beams = ceiling_without_bending_stiffness = change_pm_rc_to_rm = 1;
  }
  if (storing || v > 30) {
    serialize_value(ar, maximum_relative_step_length);
    serialize_value(ar, minimum_relative_step_length);
  }
  if (storing || v >= 42) {
    serialize_value(ar, rigid_short_beams);
    serialize_value(ar, ceiling_without_bending_stiffness);
  } else {
    rigid_short_beams = ceiling_without_bending_stiffness = change_pm_rc_to_rm = 1;
  }
  if (storing || v >= 69)
    serialize_value(ar, change_pm_rc_to_rm);
  else
    change_pm_rc_to_rm = 1;
  if (storing || v > 112) {
    serialize_value(ar, change_rigid_link_to_element);
    serialize_value(ar, xy_smart_reinforcement);
  } else {
    // Versions 77 to 112 hold only the second of the two fields. Still older files hold neither,
    // and xy_smart_reinforcement keeps the value the object already has.
    change_rigid_link_to_element = 0;
    if (v > 76) serialize_value(ar, xy_smart_reinforcement);
  }
  if (storing || v >= 80) {
    serialize_value(ar, default_step_length);
    serialize_value(ar, step_length);
    if (!storing) {
      // A stored bound of -1 means that the bound is not used, so its flag is switched off.
      if (minimum_relative_step_length == -1.0) doc.analyses_settings.use_minimum_relative_step_length = 0;
      if (maximum_relative_step_length == -1.0) doc.analyses_settings.use_maximum_relative_step_length = 0;
    }
  }
  if (storing || v > 96) {
    serialize_value(ar, le_lf);
  } else {
    le_lf = 0.2;
    // Must come after the reading above: a version 81 file has its step lengths read and perhaps
    // its flags cleared, and then gets the bounds 0.1 and 10 with both flags on.
    if (v < 82) {
      minimum_relative_step_length = 0.1;
      maximum_relative_step_length = 10.0;
      doc.analyses_settings.use_minimum_relative_step_length = 1;
      doc.analyses_settings.use_maximum_relative_step_length = 1;
      doc.analyses_settings.maximum_iterations = 30;
      doc.analyses_settings.required_iterations = 15;
    }
  }
  if (storing || v >= 115)
    serialize_value(ar, link_modulus);
  else
    link_modulus = 1000000.0;
  if (storing || v > 8) master_nodes.Serialize(ar);
  // The field appears twice in the stream from version 42 on, and only here in version 41. Both
  // places have to stay, or whatever follows in the archive would be read from the wrong position.
  // The value read here is the one that holds.
  if (storing || v > 40)
    serialize_value(ar, rigid_short_beams);
  else
    rigid_short_beams = 1;
  // The wall copies are not part of this section but are rebuilt from the document, so its walls
  // and materials must have been read before.
  if (!storing) copy_walls();
}
