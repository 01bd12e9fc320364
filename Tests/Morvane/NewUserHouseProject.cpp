// The one-storey house of a new user, entered as the pages enter it.
#include "NewUserHouseSupport.h"

#include <cmath>
#include <string>

#include "HouseMaterialsSupport.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvMesh.h"
#include "Project/MvResults.h"

namespace mv_test {

namespace {

// Hands back the pointer it has just added, so a record can be created, listed and then filled
// through one typed pointer.
template <class T>
T* append(Mv_ObjectList& list, T* object) {
  return mv_list_append(list, object);
}

// Takes the first plain masonry in the list, which is the house's own only if the document held
// none before the house was entered.
Mv_Material_Masonry_Plain* house_masonry(CDorsellDoc& doc) {
  return mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, 0);
}

}  // namespace

// Both catalogue records are looked up before anything is appended, so a null return leaves the
// document as it was.
Mv_Material_Masonry_Plain* enter_catalogue_masonry(CDorsellDoc& doc, const char* brick_prefix, double fm,
                                                   const char* name) {
  const Mv_CatalogueBrick* unit = nullptr;
  // rfind with position 0 matches only at the start of the name: "Clay unit 30" finds "Clay unit
  // 30 - perforated". The null test keeps the first match, so catalogue order decides between
  // several.
  for (const Mv_CatalogueBrick& b : doc.product_database.bricks)
    if (unit == nullptr && std::string(b.name.GetString()).rfind(brick_prefix, 0) == 0) unit = &b;
  const Mv_Material_Mortar* mortar = nullptr;
  for (int i = 0; i < doc.mortars.GetSize() && mortar == nullptr; ++i) {
    const Mv_Material_Mortar* m = mv_list_at<Mv_Material_Mortar>(doc.mortars, i);
    // The strength is compared exactly, so fm has to be the very value the mortar record holds, as
    // 5.0 is for M5. Mortars of another kind are passed over even at the same strength.
    if (m != nullptr && m->kind == Mv_Material_Mortar::GENERAL_PURPOSE && m->fm == fm) mortar = m;
  }
  if (unit == nullptr || mortar == nullptr) return nullptr;
  Mv_Material_Brick* brick = append(doc.bricks, new Mv_Material_Brick);
  mv_copy_catalogue_brick(*unit, *brick);
  // Numbered after the copy, so that the id is this document's whatever the copy wrote. One
  // counter serves the bricks, masonry, concretes, steel and lintels, so no two of them share a
  // number.
  brick->id = doc.next_material_id++;
  Mv_Material_Masonry_Plain* masonry = append(doc.plain_masonry, new Mv_Material_Masonry_Plain);
  masonry->id = doc.next_material_id++;
  masonry->name = name;
  masonry->brick_id = brick->id;
  masonry->mortar_id = mortar->id;
  // Comes after the brick and mortar ids, which name what the values are derived from: fb 10 and
  // fm 5 give fk 3.655.
  masonry->compute_design_values(1);
  return masonry;
}

// Gives two results: the concrete's id through the reference and the steel as a pointer, because
// each lintel bar takes both the steel's id and its record.
Mv_Material_Reinforcement* enter_lintel_concrete_and_steel(CDorsellDoc& doc, int& concrete_id) {
  Mv_Material_Concrete* concrete = append(doc.concretes, new Mv_Material_Concrete);
  concrete->id = doc.next_material_id++;
  concrete->name = "C25/30";
  concrete->concrete_class = "C25/30";
  // Works from the class name, so concrete_class has to be set first.
  concrete->update_from_class(1);
  concrete_id = concrete->id;
  Mv_Material_Reinforcement* steel = append(doc.reinforcements, new Mv_Material_Reinforcement);
  steel->id = doc.next_material_id++;
  steel->name = "B500 12";
  steel->diameter = 12;
  // The area is a field of its own, so a change of diameter has to be made here as well.
  steel->area = Mv_Material_Reinforcement::bar_area(12);
  return steel;
}

// Each update follows the value it works from: the spectrum after the ground type, the design
// accelerations after agR. With agR 1.5, importance factor 1.0 and nu 0.5 this gives ag 1.5 and
// adg 0.75.
void enter_ground(CDorsellDoc& doc, const char* ground_type, double agr) {
  doc.seismic_parameters.soil_class = ground_type;
  doc.seismic_parameters.update_spectrum_parameters();
  doc.seismic_parameters.agr = agr;
  doc.seismic_parameters.update_design_acceleration();
}

// Also returns false when the slab's outline does not form exactly one loading area. By then the
// materials, walls and slab are already in the document, while the analysis flags and the ground
// are not yet set.
bool enter_new_user_house(CDorsellDoc& doc, double outline_offset) {
  // Materials: the catalogue's brick and mortar, the masonry derived from them.
  Mv_Material_Masonry_Plain* masonry = enter_catalogue_masonry(doc, "Clay unit 30", 5.0, "Brick 30 M5");
  if (masonry == nullptr) return false;
  int concrete = -1;
  Mv_Material_Reinforcement* steel = enter_lintel_concrete_and_steel(doc, concrete);
  Mv_Material_Lintel* lintel = append(doc.lintels, new Mv_Material_Lintel);
  lintel->id = doc.next_material_id++;
  lintel->name = "Lintel 30/20";
  lintel->b = 0.3;
  lintel->h = 0.2;
  lintel->concrete_id = concrete;
  // Four corner bars, each 0.04 m in from the faces of the 0.3 x 0.2 section: 0.3 - 0.04 = 0.26
  // and 0.2 - 0.04 = 0.16.
  for (const auto& [u, v] : {std::pair{0.04, 0.04}, {0.26, 0.04}, {0.04, 0.16}, {0.26, 0.16}})
    mv_list_append(lintel->bars, new Mv_Topology_Reinforcement(u, v, steel->id, steel));

  // Walls on the axes, 3 m high, 0.3 m thick; openings between wall pieces.
  auto wall = [&](double xg, double yg, double length, double rotation) {
    // xg and yg are the middle of the piece, not its start: 1.0 with length 2.0 runs from x 0 to
    // 2. The rotation is in degrees.
    Mv_Topology_Wall* w = append(doc.walls, new Mv_Topology_Wall);
    w->id = doc.next_object_id++;
    w->xg = xg;
    w->yg = yg;
    w->length = length;
    w->thickness = 0.3;
    w->height = 3.0;
    w->rotation = rotation;
    w->material_id = masonry->id;
  };
  // An opening is a full-height piece like a wall, with the hole described inside it. The windows
  // leave 3.0 - 0.9 - 1.5 = 0.6 m above the hole; the door is a window with parapet 0 and leaves
  // 0.9 m.
  auto opening = [&](double xg, double yg, double length, double parapet, double height) {
    Mv_Topology_Window* o = append(doc.windows, new Mv_Topology_Window);
    o->id = doc.next_object_id++;
    o->xg = xg;
    o->yg = yg;
    o->length = length;
    o->thickness = 0.3;
    o->height = 3.0;
    o->parapet_height = parapet;
    o->opening_height = height;
    o->material_id = masonry->id;
    o->lintel_material_id = lintel->id;
  };
  // South: wall x 0 .. 2, door x 2 .. 3 (2.1 high), wall x 3 .. 6.
  wall(1.0, 0.0, 2.0, 0.0);
  opening(2.5, 0.0, 1.0, 0.0, 2.1);
  wall(4.5, 0.0, 3.0, 0.0);
  // North: wall x 0 .. 1, window x 1 .. 2.2, wall x 2.2 .. 3.8, window x 3.8 .. 5, wall x 5 .. 6.
  wall(0.5, 4.0, 1.0, 0.0);
  opening(1.6, 4.0, 1.2, 0.9, 1.5);
  wall(3.0, 4.0, 1.6, 0.0);
  opening(4.4, 4.0, 1.2, 0.9, 1.5);
  wall(5.5, 4.0, 1.0, 0.0);
  // West and east.
  wall(0.0, 2.0, 4.0, 90.0);
  // Turned by 90 degrees, the 4 m length runs along y from 0 to 4 and meets the ends of the south
  // and north axes.
  wall(6.0, 2.0, 4.0, 90.0);

  // The slab as the ceiling editor draws it: four points on the wall axes, four lines.
  Mv_CeilingLoad* load = append(doc.Mv_ProjectDocument::ceiling_loads, new Mv_CeilingLoad);
  load->id = doc.next_ceiling_load_id++;
  load->dead_load = 3.75;
  load->live_load = 2.0;
  Mv_Topology_Ceiling* ceiling = append(doc.Mv_ProjectDocument::ceilings, new Mv_Topology_Ceiling(3.0, 0.2));
  // Walls, openings and ceiling share this counter. Ten pieces come first, so in a fresh project
  // the ceiling is number 11, the number the batch messages are tested for; adding a piece above
  // shifts it.
  ceiling->id = doc.next_object_id++;
  ceiling->name = "1";
  ceiling->ceiling_load_id = load->id;
  // The link is kept on both sides, so each record has to be given the other's id.
  load->ceiling_id = ceiling->id;
  const double o = outline_offset;
  // A positive offset enlarges the slab on all four sides: 0.15 gives 6.3 x 4.3 m, -0.3 gives 5.4
  // x 3.4 m.
  const Mv_Point2D corners[] = {Mv_Point2D(-o, -o), Mv_Point2D(6.0 + o, -o), Mv_Point2D(6.0 + o, 4.0 + o),
                                Mv_Point2D(-o, 4.0 + o)};
  // The modulo joins the fourth corner back to the first, which closes the outline.
  for (int k = 0; k < 4; ++k) ceiling->add_line_between(corners[k], corners[(k + 1) % 4]);
  // Needs all four lines in place.
  if (ceiling->build_loading_areas() != 1) return false;
  ceiling->compute_area_and_centroid();

  // Calculate page: every pushover and the static analysis switched on.
  for (int32_t& flag : doc.analysis_types.flags) flag = 1;
  // Seismic page: ground type B, agR 1.5 m/s2.
  enter_ground(doc, "B", 1.5);
  return true;
}

// Copies the values into a plain struct, so that the tests need none of the project's headers.
// Without a masonry every field stays 0.
NewUserMasonry new_user_masonry(CDorsellDoc& doc) {
  NewUserMasonry r;
  const Mv_Material_Masonry_Plain* m = house_masonry(doc);
  if (m == nullptr) return r;
  r.fb = m->fb;
  r.fbh = m->fbh;
  r.fk = m->fk;
  r.E = m->E;
  r.eps_m = m->eps_m;
  r.eps_mu = m->eps_mu;
  r.weight = m->weight;
  // The brick's fbh is read apart from the masonry's, so that a test can compare the two. If the
  // brick is not found, brick_fbh and group stay 0.
  if (const Mv_Material_Brick* b = doc.find_brick(m->brick_id)) {
    r.brick_fbh = b->fbh;
    r.group = b->group;
  }
  return r;
}

// Recomputes nothing, so it shows what the document holds, even before enter_ground has run.
NewUserSeismic new_user_seismic(CDorsellDoc& doc) {
  NewUserSeismic r;
  r.agr = doc.seismic_parameters.agr;
  r.importance_factor = doc.analysis_parameters.importance_factor;
  r.ag = doc.seismic_parameters.ag;
  r.ny = doc.seismic_parameters.ny;
  r.adg = doc.seismic_parameters.adg;
  return r;
}

bool save_new_user_house(CDorsellDoc& doc, const std::string& path) { return doc.save_document(path.c_str(), 1); }

NewUserResults read_new_user_results(const std::string& path) {
  NewUserResults p;
  // A fresh document reads the file, because the results were saved there by another process and
  // are not in the document the house was entered into.
  CDorsellDoc doc;
  if (!doc.OnOpenDocument(path.c_str())) return p;
  p.opened = true;
  p.analyses = doc.analyses.GetSize();
  for (int i = 0; i < doc.analysis_results.GetSize(); ++i) {
    const Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(doc.analysis_results, i);
    if (r == nullptr) continue;
    NewUserResults::Analysis a;
    a.kind = r->kind;
    a.saved_steps = r->step_numbers.GetSize();
    a.uls_dls_status = r->uls_dls_status;
    // The largest absolute value counts, so a push in the negative direction has a positive peak
    // as well: -80 and 50 give 80. An empty curve leaves 0.
    for (int k = 0; k < r->ld_force.GetSize(); ++k) a.peak_force = std::max(a.peak_force, std::abs(r->ld_force[k]));
    p.results.push_back(a);
  }
  return p;
}

// Generates the mesh in the given document, whose nodes and node loads are then read. An early
// return leaves the remaining fields at 0, with derived and storeys telling how far it came.
NewUserLoadPoint derive_new_user_load_point(CDorsellDoc& doc) {
  NewUserLoadPoint p;
  Mv_Mesh_Generator gen{doc};
  p.derived = gen.generate_mesh() == 1;
  p.storeys = gen.master_nodes.GetSize();
  // Only the first master node is read below, so any other number of storeys ends here.
  if (!p.derived || p.storeys != 1) return p;
  auto node = [&](int id) -> const Mv_Mesh_Node* {
    // Nodes are found by their id, which is not taken to be their place in the list.
    for (int i = 0; i < doc.mesh_nodes.GetSize(); ++i)
      if (const Mv_Mesh_Node* n = mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, i); n != nullptr && n->id == id) return n;
    return nullptr;
  };
  const Mv_Mesh_Node* master = node(gen.master_nodes[0]);
  if (master == nullptr) return p;
  p.master_x = master->x;
  p.master_y = master->y;
  // The storey is 3 m high: its masses are the loads on the nodes above 1.6 m.
  const Mv_ObjectList& vertical = doc.node_loads[MV_LOADS_VERTICAL_PUSHOVER];
  double mx = 0, my = 0;
  for (int i = 0; i < vertical.GetSize(); ++i) {
    const Mv_Mesh_NodeLoad* l = mv_list_at<Mv_Mesh_NodeLoad>(vertical, i);
    const Mv_Mesh_Node* n = l != nullptr ? node(l->node_id) : nullptr;
    // The limit hangs on the master node's level: a master at z 3.1 keeps nodes from 1.6 up, so
    // loads at the foot of the walls stay out.
    if (n == nullptr || n->z < master->z - 1.5) continue;
    // Absolute values make the sum independent of the loads' sign. These are loads used as
    // weights; the centre is a ratio, so no conversion to mass is needed: 10 at x 0 and 30 at x 6
    // give 4.5.
    p.mass += std::fabs(l->value);
    mx += std::fabs(l->value) * n->x;
    my += std::fabs(l->value) * n->y;
  }
  if (p.mass > 0) {
    p.mass_x = mx / p.mass;
    p.mass_y = my / p.mass;
  }
  const Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, 0);
  // The start values lie beyond any plan coordinate, so the first point replaces all four.
  double xmin = 1e30, xmax = -1e30, ymin = 1e30, ymax = -1e30;
  for (int i = 0; c != nullptr && i < c->points.GetSize(); ++i)
    if (const Mv_Point2D* q = mv_list_at<Mv_Point2D>(c->points, i)) {
      xmin = std::min(xmin, q->x), xmax = std::max(xmax, q->x);
      ymin = std::min(ymin, q->y), ymax = std::max(ymax, q->y);
    }
  p.extent_x = xmax - xmin;
  p.extent_y = ymax - ymin;
  return p;
}

}  // namespace mv_test
