// The protocol's section of the equivalent frame, written so that the frame can be built
// again from it: how the members come from the walls and openings, the storeys with
// their master nodes (the centres of mass), the masses and the eccentric positions the
// pushovers move them to, the control node, every node with its coordinates, every
// member with its kind, nodes, section and deformable length, and every rigid link with
// the offsets of its nodes from its master.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "Analysis/MvEngineInputWriter.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvMesh.h"
#include "Project/MvResults.h"
#include "Protocol/MvProtocolBuilder.h"
#include "Protocol/MvProtocolWriting.h"

namespace {

// Turns the mesh of the document into tables from which the frame can be rebuilt: storeys, nodes,
// members, rigid floors and the remaining rigid links. Small lookups resolve ids to nodes,
// geometries and ceilings, and builders turn the records into rows of text. The section function
// first fixes the list of master nodes and the control node, because the storey table, the node
// roles and the sorting of the links depend on them. A storey's number is its position in that
// list throughout. Records with missing nodes are skipped or shown with a dash.
typedef std::vector<std::string> Row;

std::string text_of(const CString& s) { return std::string(s.GetString(), static_cast<std::size_t>(s.GetLength())); }
std::string fixed(double x) { return mv_protocol_fixed(x); }
std::string whole(int n) { return std::to_string(n); }

// Fixed text that restates the rules of the mesh in words. It does not follow a change in how
// members, links or master nodes are made, so it has to be kept in step by hand.
const char* const kDerivation =
    "The analyses take the building as an equivalent frame of members between nodes. Each wall is a pier: a "
    "member on the wall's axis from its base to its top, whose section is the wall's length by its thickness; its "
    "deformable length is the whole height of the wall (openings beside it do not shorten it). Each opening "
    "gives horizontal members at the two ends of its axis: a spandrel of the masonry under it (the parapet), a "
    "lintel and a spandrel of the masonry above it, each of its own height by its thickness; their ends are tied "
    "to the top or the base of the piers beside the opening by rigid links. A ceiling with a ring beam gets "
    "ring beams along the wall tops. Each ceiling is a rigid floor: every node at its level is tied to one "
    "master node, which the mesh places at the centre of the storey's mass. The lateral loads of a pushover act "
    "at the master nodes, moved by the accidental eccentricity across the push (EN 1998-1 4.3.2); the control "
    "node, whose displacement the capacity curve follows, is the master node of the highest storey. A member's "
    "deformable length is the distance between its nodes, over which the engine takes its chord rotation for "
    "the drift limits.\n\n";

// Searches the list from the start on each call and returns the first node with the id, or null
// when there is none, so callers must test the result. The pointer belongs to the document.
const Mv_Mesh_Node* node_of(const CDorsellDoc& doc, int id) {
  for (int i = 0; i < doc.mesh_nodes.GetSize(); ++i)
    if (const auto* n = mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, i); n != nullptr && n->id == id) return n;
  return nullptr;
}

const Mv_Mesh_Geometry* geometry_of(const CDorsellDoc& doc, int id) {
  for (int i = 0; i < doc.mesh_geometries.GetSize(); ++i)
    if (const auto* g = mv_list_at<Mv_Mesh_Geometry>(doc.mesh_geometries, i); g != nullptr && g->id == id) return g;
  return nullptr;
}

// The degrees of freedom a link ties, in words.
std::string tied_words(const Mv_Mesh_RigidLink& link) {
  // The order must match the indices of link.tie: translations first, then rotations. Ties at 0, 1
  // and 5 read "ux uy rz".
  static const char* const names[6] = {"ux", "uy", "uz", "rx", "ry", "rz"};
  std::string words;
  int tied = 0;
  for (int k = 0; k < 6; ++k)
    if (link.tie[k] != 0) {
      words += (words.empty() ? "" : " ") + std::string(names[k]);
      ++tied;
    }
  // The section function compares its cells with the exact word "all" to decide whether the column
  // can be dropped, so the word must not change on one side alone.
  return tied == 6 ? std::string("all") : words.empty() ? std::string("none") : words;
}

// The ceiling whose rigid floor the link is, null for another link.
const Mv_Topology_Ceiling* floor_of(const CDorsellDoc& doc, const Mv_Mesh_RigidLink& link) {
  for (int i = 0; i < doc.ceilings.GetSize(); ++i)
    if (const auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, i); c != nullptr && c->mesh_link_id == link.id)
      return c;
  return nullptr;
}

// The storeys' master nodes: the nodes of the first lateral pattern, lowest first.
std::vector<int> master_nodes(const CDorsellDoc& doc) {
  // Keeps the order of the loads, without sorting or removing duplicates. That order gives the
  // storey numbers, and storeys_table() pairs it by index with the masses, which are built from
  // the same list.
  std::vector<int> ids;
  const Mv_ObjectList& pattern = doc.node_loads[MV_LOADS_PATTERN_1];
  for (int i = 0; i < pattern.GetSize(); ++i)
    if (const auto* l = mv_list_at<Mv_Mesh_NodeLoad>(pattern, i)) ids.push_back(l->node_id);
  return ids;
}

// The node whose displacement the capacity curves follow: a pushover's own control node,
// else the highest master node.
int control_node(CDorsellDoc& doc, const std::vector<int>& masters) {
  // The first result of a pushover that names a control node wins. Without such a result, for
  // instance before the pushovers have run, the search below decides.
  for (int i = 0; i < doc.analysis_results.GetSize(); ++i)
    if (const auto* r = mv_list_at<Mv_Results_Analysis>(doc.analysis_results, i);
        r != nullptr && r->kind != MV_ANALYSIS_STATIC && r->control_node_id > 0)
      return r->control_node_id;
  // The test top < 0 lets the first node found through whatever its level, even one below 0. At
  // equal levels the earlier node stays, and -1 is returned when no master node exists.
  int top = -1;
  double z = 0.0;
  for (int id : masters)
    if (const Mv_Mesh_Node* n = node_of(doc, id); n != nullptr && (top < 0 || n->z > z)) {
      top = id;
      z = n->z;
    }
  return top;
}

void storeys_table(CDorsellDoc& doc, Mv_Rtf_Table& table, const std::vector<int>& masters, int control) {
  Mv_EngineInputSource source;
  // The extent query below reads this source, so it has to be filled before the loop.
  mv_fill_engine_input_source(doc, source);
  const std::vector<Mv_StoreyMass> masses = mv_protocol_storey_masses(doc);
  // Percent to a fraction: 5 becomes 0.05, which on a floor 10 m long gives an eccentricity of 0.5
  // m.
  const double share = doc.analysis_parameters.load_eccentricity / 100.0;
  std::vector<Row> rows;
  for (std::size_t s = 0; s < masters.size(); ++s) {
    const Mv_Mesh_Node* m = node_of(doc, masters[s]);
    // A master without a node loses its row but the index runs on, so later storeys keep their
    // numbers and their masses.
    if (m == nullptr) continue;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    const bool extent = mv_storey_extent(source, m->z, xmin, xmax, ymin, ymax);
    // Without an extent for the level the eccentricities are 0, and both positions of a push fall
    // on the master node.
    const double ex = extent ? (xmax - xmin) * share : 0.0, ey = extent ? (ymax - ymin) * share : 0.0;
    std::string node = whole(m->id) + (m->id == control ? " (control)" : "");
    // The shift is across the push: pushes in X vary y by e_y and pushes in Y vary x by e_x. With
    // y = 4 and e_y = 0.5 the cell reads 3.5 / 4.5, negative eccentricity first. A storey beyond
    // the list of masses gets a dash.
    rows.push_back({whole(static_cast<int>(s) + 1), node, fixed(m->z), fixed(m->x), fixed(m->y),
                    s < masses.size() ? fixed(masses[s].mass) : std::string("-"), fixed(ex), fixed(ey),
                    fixed(m->y - ey) + " / " + fixed(m->y + ey), fixed(m->x - ex) + " / " + fixed(m->x + ex)});
  }
  if (rows.empty()) return;
  mv_protocol_grid_table(table,
                         {"Storey", "Master node", "z [m]", "x_m [m]", "y_m [m]", "Mass [t]", "e_x [m]", "e_y [m]",
                          "y in \xC2\xB1X pushes [m]", "x in \xC2\xB1Y pushes [m]"},
                         rows);
}

// A member's kind: a pier stands, a lintel and a ring beam are of their materials, the
// other horizontal members are spandrels of masonry.
std::string member_kind(const CDorsellDoc& doc, const Mv_Mesh_Element& e, const Mv_Mesh_Geometry* g) {
  // Spandrel is what remains when no test below applies, also when the material is not found,
  // since dynamic_cast of a null pointer gives null. The vertical test comes first, so an upright
  // member is a pier whatever its material.
  std::string kind = "spandrel";
  const Mv_Material_Object* m = doc.find_material(e.reference);
  if (g != nullptr && g->kind == MV_GEOMETRY_VERTICAL)
    kind = "pier";
  else if (dynamic_cast<const Mv_Material_Lintel*>(m) != nullptr)
    kind = "lintel";
  else if (dynamic_cast<const Mv_Material_RCRing*>(m) != nullptr)
    kind = "ring beam";
  return e.short_beam != 0 ? kind + " (short)" : kind;
}

// A long narrow table in two blocks abreast, the second block going on from the first.
void two_abreast(Mv_Rtf_Table& table, const Row& header, const std::vector<Row>& rows) {
  // Rounded up, so that the left block takes the odd row: 5 rows give 3, with rows 1 to 3 on the
  // left, 4 and 5 on the right and a blank block beside row 3.
  const std::size_t half = (rows.size() + 1) / 2;
  Row doubled = header;
  doubled.insert(doubled.end(), header.begin(), header.end());
  std::vector<Row> folded;
  for (std::size_t i = 0; i < half; ++i) {
    Row row = rows[i];
    const Row empty(header.size(), "");
    // Both choices are const rows, so the reference binds without a copy; empty is declared before
    // it and lives as long. The blank row has the header's width, which the data rows must share.
    const Row& right = i + half < rows.size() ? rows[i + half] : empty;
    row.insert(row.end(), right.begin(), right.end());
    folded.push_back(row);
  }
  mv_protocol_grid_table(table, doubled, folded);
}

}  // namespace

// One row per mesh element in the order of the list. The eight cells must stay in the order of the
// header that the section function prints over them.
std::vector<std::vector<std::string>> mv_protocol_frame_members(const CDorsellDoc& doc) {
  std::vector<Row> rows;
  for (int i = 0; i < doc.mesh_elements.GetSize(); ++i) {
    const auto* e = mv_list_at<Mv_Mesh_Element>(doc.mesh_elements, i);
    if (e == nullptr) continue;
    const Mv_Mesh_Geometry* g = geometry_of(doc, e->geometry_id);
    const Mv_Mesh_Node *a = node_of(doc, e->node_i), *b = node_of(doc, e->node_j);
    // The distance in space serves upright and horizontal members alike: nodes at z = 0 and z = 3
    // on one vertical give 3. Both nodes are needed for it.
    const std::string length = a != nullptr && b != nullptr ? fixed(std::hypot(b->x - a->x, b->y - a->y, b->z - a->z)) : "-";
    // The section's depth in the frame's plane by its width across it, on one line (no-break
    // spaces): the column is as wide as it.
    const std::string section = g != nullptr ? fixed(g->height) + "\xC2\xA0x\xC2\xA0" + fixed(g->width) : "-";
    const Mv_Material_Object* m = doc.find_material(e->reference);
    rows.push_back({whole(e->id), member_kind(doc, *e, g), whole(e->source_id), whole(e->node_i), whole(e->node_j),
                    section, length, m != nullptr ? text_of(m->name) : std::string("-")});
  }
  return rows;
}

void mv_protocol_equivalent_frame(CDorsellDoc& doc, Mv_Protocol_RichEditView& view, Mv_Rtf_Table& table,
                                  Mv_Protocol_Pictures* pictures) {
  mv_protocol_heading(view, false, "Equivalent frame");
  append_text(view, kDerivation);
  // A null pointer is allowed and leaves the pictures out.
  if (pictures != nullptr)
    for (const Mv_RtfPicture& picture : pictures->frame_pictures(doc)) {
      set_paragraph_alignment(view, MV_RTF_CENTER);
      insert_bitmap(view, picture);
      append_text(view, "\n");
      // Alignment is set back after each picture, so that the text that follows is not centred.
      set_paragraph_alignment(view, MV_RTF_LEFT);
    }
  const std::vector<int> masters = master_nodes(doc);
  const int control = control_node(doc, masters);

  mv_protocol_bold_line(view, "Storeys, their centres of mass and the eccentric positions of the pushovers");
  append_text(view,
              "x_m, y_m: the master node at the centre of the storey's mass; e_x, e_y: the accidental eccentricity, " +
                  mv_protocol_number(doc.analysis_parameters.load_eccentricity) +
                  " % of the floor's extent in x and y. A push in \xC2\xB1X moves the master node to y_m - e_y "
                  "(negative eccentricity) or y_m + e_y (positive), a push in \xC2\xB1Y to x_m - e_x or x_m + e_x.\n");
  storeys_table(doc, table, masters, control);
  append_text(view, "\n");

  mv_protocol_bold_line(view, "Nodes");
  std::vector<Row> rows;
  for (int i = 0; i < doc.mesh_nodes.GetSize(); ++i)
    if (const auto* n = mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, i)) {
      std::string role = n->support != 0 ? "support" : "";
      // Being a master replaces "support" in the role, while the control mark below is added to
      // it: the master of storey 3 that is also the control node reads "master 3, control".
      for (std::size_t s = 0; s < masters.size(); ++s)
        if (masters[s] == n->id) role = "master " + whole(static_cast<int>(s) + 1);
      if (n->id == control) role += ", control";
      rows.push_back({whole(n->id), fixed(n->x), fixed(n->y), fixed(n->z), role.empty() ? "-" : role});
    }
  append_text(view, "Support: all six degrees of freedom fixed; master n: the master node of storey n.\n");
  two_abreast(table, {"Node", "x [m]", "y [m]", "z [m]", "Role"}, rows);
  append_text(view, "\n");

  mv_protocol_bold_line(view, "Members");
  append_text(view,
              "From: the wall of a pier, the opening of a spandrel or lintel, the ceiling of a ring beam. Section: "
              "its depth in the frame's plane (a pier's length along the wall, a spandrel's or lintel's height) by "
              "its width (the thickness). Length: the deformable length between the member's nodes.\n");
  mv_protocol_grid_table(table,
                         {"Member", "Kind", "From", "Node i", "Node j", "Section [m]", "Length [m]", "Material"},
                         mv_protocol_frame_members(doc));
  append_text(view, "\n");

  // Rigid floors by their nodes (their offsets follow from the coordinates above), the
  // other links with each node's offset from the master.
  std::vector<Row> floors, offsets;
  for (int i = 0; i < doc.mesh_rigid_links.GetSize(); ++i) {
    const auto* link = mv_list_at<Mv_Mesh_RigidLink>(doc.mesh_rigid_links, i);
    // The first node of a link is its master, so a link without nodes must be left out before
    // nodes[0] is read.
    if (link == nullptr || link->nodes.GetSize() == 0) continue;
    const int master = link->nodes[0];
    const Mv_Topology_Ceiling* c = floor_of(doc, *link);
    // A link counts as a rigid floor when a ceiling refers to it or when its master is a storey's
    // master node. In the second case the ceiling may be missing and its name is a dash.
    if (c != nullptr || std::find(masters.begin(), masters.end(), master) != masters.end()) {
      std::string tied;
      for (int k = 1; k < link->nodes.GetSize(); ++k) tied += (k > 1 ? ", " : "") + whole(link->nodes[k]);
      floors.push_back({whole(link->id), c != nullptr ? text_of(c->name) : "-", whole(master), tied_words(*link), tied});
      continue;
    }
    const Mv_Mesh_Node* m = node_of(doc, master);
    for (int k = 1; k < link->nodes.GetSize(); ++k) {
      const Mv_Mesh_Node* n = node_of(doc, link->nodes[k]);
      if (m == nullptr || n == nullptr) continue;
      // The offset is node minus master, so a node 1.5 m below its master has dz = -1.5. The mark
      // for an inverse link makes the cell differ from "all", which keeps the column in the table.
      offsets.push_back({whole(link->id), whole(master), whole(n->id), fixed(n->x - m->x), fixed(n->y - m->y),
                         fixed(n->z - m->z), tied_words(*link) + (link->inverse != 0 ? " (inverse)" : "")});
    }
  }
  if (!floors.empty()) {
    mv_protocol_bold_line(view, "Rigid floors");
    mv_protocol_grid_table(table, {"Link", "Ceiling", "Master node", "Tied", "Nodes tied to the master"}, floors);
    append_text(view, "\n");
  }
  if (!offsets.empty()) {
    mv_protocol_bold_line(view, "Rigid links of the members' ends");
    append_text(view, "Each node's offset (dx, dy, dz) from its link's master node; the links tie all six degrees of "
                      "freedom unless the table says otherwise.\n");
    bool all_tied = true;
    for (const Row& row : offsets) all_tied = all_tied && row.back() == "all";
    // When each link ties everything, the last cell goes from the rows and the heading is not
    // added below. Both must follow the same flag, because two_abreast() relies on equal widths.
    if (all_tied)
      for (Row& row : offsets) row.pop_back();
    Row header = {"Link", "Master", "Node", "dx [m]", "dy [m]", "dz [m]"};
    if (!all_tied) header.push_back("Tied");
    two_abreast(table, header, offsets);
  }
}
