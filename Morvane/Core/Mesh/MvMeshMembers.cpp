// The member stage: piers from walls, spandrels and lintels from openings, diaphragms
// from ceilings and ring beams along the wall tops, tied together by rigid links.
#include <cmath>

#include "Mesh/MvMeshGenerator.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"

namespace {

// The linear scan leaves the array and its order untouched when the id is already there.
void append_unique(Mv_IntArray& ids, int id) {
  for (int i = 0; i < ids.GetSize(); ++i)
    if (ids[i] == id) return;
  ids.Add(id);
}

bool contains(const Mv_MeshIntArray& ids, int id) {
  for (int i = 0; i < ids.GetSize(); ++i)
    if (ids[i] == id) return true;
  return false;
}

// Whether (px, py) lies within t of the plan segment s-r and strictly between its ends.
bool on_segment(const Mv_Mesh_Node* s, const Mv_Mesh_Node* r, const Mv_Mesh_Node* p, double t) {
  const double dx = r->x - s->x, dy = r->y - s->y;
  const double l2 = dx * dx + dy * dy;
  // Two nodes at the same plan position give a zero length, by which both divisions below would
  // divide.
  if (l2 <= 0.0) return false;
  // u is the position along s-r, 0 at s and 1 at r. With s (0, 0), r (4, 0) and p (1, 0.05), u is
  // 4 / 16 = 0.25 and the distance d below is 0.2 / 4 = 0.05.
  const double u = ((p->x - s->x) * dx + (p->y - s->y) * dy) / l2;
  // The ends are excluded so that members which merely meet at a node do not count as overlapping.
  // The negated form also rejects a NaN.
  if (!(u > 0.0 && u < 1.0)) return false;
  const double d = std::fabs((p->x - s->x) * dy - (p->y - s->y) * dx) / std::sqrt(l2);
  return mv_within(d, t);
}

}  // namespace

CString Mv_Mesh_Generator::member_name(const char* part, const char* kind, const Mv_Topology_Object* object,
                                       double z0) const {
  return mv_member_name(part, kind, object, mv_storey_at(structural_walls, z0));
}

// The order matters. Piers come first because link_to_pier looks up their end nodes for the
// openings. Ceilings come last because a diaphragm gathers the nodes already standing at its
// mid-level, and its ring beams reuse the slab nodes made while tying the piers. Master nodes are
// sorted once the ceilings have added theirs.
void Mv_Mesh_Generator::build_members() {
  CString unsupported;
  for (int i = 0; i < structural_walls.GetSize(); ++i) {
    Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
    // The pier is built whatever add_pier returns; false only puts the wall's id into the warning.
    if (w != nullptr && !add_pier(w, 0.1)) unsupported.AppendFormat("%d,  ", w->id);
  }
  if (!unsupported.IsEmpty())
    report("Warning: There is no wall or ceiling under these walls and they are not at the bottom of the "
           "construction :" +
               unsupported,
           16);
  for (int i = 0; i < doc.windows.GetSize(); ++i)
    if (Mv_Topology_Window* o = mv_list_at<Mv_Topology_Window>(doc.windows, i)) add_opening_members(o, 0.1);
  for (int i = 0; i < doc.Mv_ProjectDocument::ceilings.GetSize(); ++i)
    if (Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, i))
      add_ceiling_diaphragm(c, 0.1);
  sort_master_nodes();
}

// The tolerance applies to each coordinate on its own, so the search region is a box. The first
// node found in it wins, even if a later one is nearer, and null means that none fits.
Mv_Mesh_Node* Mv_Mesh_Generator::find_node(double x, double y, double z, double tolerance) const {
  const auto near = [&](const Mv_Mesh_Node* n) {
    return mv_within(n->x - x, tolerance) && mv_within(n->y - y, tolerance) && mv_within(n->z - z, tolerance);
  };
  if (node_index.active) {
    index_nodes();
    for (Mv_Mesh_Node* n : node_index.in_order)
      if (near(n)) return n;
    return nullptr;
  }
  for (int i = 0; i < doc.mesh_nodes.GetSize(); ++i) {
    Mv_Mesh_Node* n = mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, i);
    if (n != nullptr && near(n)) return n;
  }
  return nullptr;
}

// Looks for a slab with a face near level z and returns null if there is none. ceiling_level is
// the underside, so d is 0 there and h at the top face.
Mv_Topology_Ceiling* Mv_Mesh_Generator::find_ceiling_at(double z, double t) const {
  Mv_Topology_Ceiling* found = nullptr;
  double best = t;
  for (int i = 0; i < doc.Mv_ProjectDocument::ceilings.GetSize(); ++i) {
    Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, i);
    if (c == nullptr) continue;
    const double h = ceiling_thickness(c);
    const double d = z - ceiling_level(c);
    if (!(-t + MV_MESH_EPS < d && d < h + t - MV_MESH_EPS)) continue;
    // With h = 0.3 and t = 0.1, a first candidate is taken at d = 0 or d = 0.3, but not at d =
    // 0.15, which is 0.15 away from both faces.
    if (std::fabs(d) <= best || std::fabs(std::fabs(d) - h) <= best) {
      best = std::fabs(d);
      found = c;
    }
  }
  return found;
}

// Builds the wall's vertical member between a base node and a top node at its centre, then ties
// each end to the slab it touches. Returns false only if no slab carries the base and the base is
// not at the lowest level. The wall must not be null.
bool Mv_Mesh_Generator::add_pier(Mv_Topology_Wall* w, double t) {
  Mv_Mesh_Node* bottom = new_node(w->xg, w->yg, w->z0);
  Mv_Mesh_Node* top = new_node(w->xg, w->yg, w->z0 + w->height);
  Mv_Mesh_Geometry* g = new_geometry(w->thickness, w->length, w->rotation, w->material_id, MV_GEOMETRY_VERTICAL);
  g->name = member_name("pier", "wall", w, w->z0);
  fill_section_reinforcement(g);
  Mv_Mesh_Element* pier = new_member(bottom->id, top->id, g, w->id, w->material_id);
  w->mesh_ids.Add(bottom->id);
  w->mesh_ids.Add(top->id);
  w->mesh_ids.Add(pier->id);
  w->mesh_part_ids.Add(pier->id);

  // The end E tied to the ceiling node at level zc.
  auto connect = [&](Mv_Topology_Ceiling* c, Mv_Mesh_Node* e, double zc) {
    // Walls above and below a slab meet in one node at its mid-level. With a slab 0.2 thick on a
    // wall top at 3.0, the lower wall asks for 3.0 + 0.1 and the upper one, standing at 3.2, for
    // 3.2 - 0.1, so both get the node at 3.1.
    Mv_Mesh_Node* cn = find_node(w->xg, w->yg, zc, 0.01);
    if (cn == nullptr) {
      cn = new_node(w->xg, w->yg, zc);
      c->mesh_ids.Add(cn->id);
    }
    for (int i = 0; i < links().GetSize(); ++i) {
      Mv_Mesh_RigidLink* r = mv_list_at<Mv_Mesh_RigidLink>(links(), i);
      if (r == nullptr || !contains(r->nodes, cn->id)) continue;
      // The first link that holds the slab node decides. With tie[2] set, the end joins that link.
      // With tie[2] cleared, as add_ceiling_diaphragm does for slabs without bending stiffness,
      // the search stops and the end gets a link of its own.
      if (r->tie[2] == 1) {
        r->nodes.Add(e->id);
        return;
      }
      break;
    }
    Mv_Mesh_RigidLink* r = new_link(cn->id, e->id);
    c->mesh_ids.Add(r->id);
  };

  bool ok = true;
  Mv_Topology_Ceiling* below = find_ceiling_at(w->z0, t);
  // A slab whose outline runs along the wall's axis or inside its faces carries the wall
  // as one whose outline encloses it does.
  const bool on_area = below != nullptr && below->find_loading_area_at(Mv_Point2D(w->xg, w->yg),
                                                                       w->thickness / 2.0 + 0.01) != nullptr;
  if (on_area) {
    connect(below, bottom, w->z0 - ceiling_thickness(below) / 2.0);
  } else {
    // A base without a slab under it gets a support at whatever level it stands; the level only
    // decides the return value.
    bottom->support = 1;
    if (!mv_within(w->z0 - lowest_wall_base, t)) ok = false;
  }
  if (Mv_Topology_Ceiling* above = find_ceiling_at(w->z0 + w->height, t))
    connect(above, top, w->z0 + w->height + ceiling_thickness(above) / 2.0);
  return ok;
}

// Stacks parapet, lintel and spandrel between the two neighbouring piers. With z0 = 0, height 3.0,
// parapet 0.9, opening 1.5 and lintel 0.2, the parapet axis is at 0.45, the lintel axis at 2.5,
// and the spandrel is 0.4 high with its axis at 2.8. An opening without a neighbour on either side
// gets nothing and returns false.
bool Mv_Mesh_Generator::add_opening_members(Mv_Topology_Window* o, double t) {
  (void)t;
  // The +L/2 end touches the end neighbour, the -L/2 end the start neighbour.
  if (o->start_neighbour_id == -1 || o->end_neighbour_id == -1) return false;
  // The cast gives null for other kinds of material, so only plain masonry can count as infill.
  const Mv_Material_Masonry_Plain* plain = dynamic_cast<Mv_Material_Masonry_Plain*>(doc.find_material(o->material_id));
  const bool infill = plain != nullptr && plain->is_infill != 0;
  double x1, y1, x2, y2;
  mv_axis_ends(o, x1, y1, x2, y2);
  Mv_Topology_Wall* wall_1 = structural_wall(o->end_neighbour_id);
  Mv_Topology_Wall* wall_2 = structural_wall(o->start_neighbour_id);

  // The two end nodes and their links are made even without a member, so an infill parapet or
  // spandrel still adds nodes to the piers' links.
  auto make = [&](const char* part, double z, double width, double height, int material_id, bool with_member) {
    Mv_Mesh_Node* n1 = new_node(x1, y1, z);
    Mv_Mesh_Node* n2 = new_node(x2, y2, z);
    o->mesh_ids.Add(n1->id);
    o->mesh_ids.Add(n2->id);
    if (with_member) {
      Mv_Mesh_Geometry* g = new_geometry(width, height, 0.0, material_id, MV_GEOMETRY_HORIZONTAL);
      g->name = member_name(part, "window", o, o->z0);
      fill_section_reinforcement(g);
      Mv_Mesh_Element* e = new_member(n1->id, n2->id, g, o->id, material_id);
      o->mesh_ids.Add(e->id);
    }
    link_to_pier(wall_1, n1, z);
    link_to_pier(wall_2, n2, z);
  };

  const double p = o->parapet_height;
  if (p > 0.0) make("parapet", o->z0 + p / 2.0, o->thickness, p, o->material_id, !infill);
  Mv_Material_Lintel* lintel = nullptr;
  for (int i = 0; i < doc.lintels.GetSize() && lintel == nullptr; ++i) {
    Mv_Material_Lintel* l = mv_list_at<Mv_Material_Lintel>(doc.lintels, i);
    if (l != nullptr && o->lintel_material_id != -1 && l->id == o->lintel_material_id) lintel = l;
  }
  // A lintel id of -1, or one that matches no lintel, leaves f at 0, and the whole rest above the
  // opening goes to the spandrel.
  const double f = lintel != nullptr ? lintel->h : 0.0;
  // The lintel's own id is passed as the material id, which is how fill_section_reinforcement
  // finds its bars. The member is made for infill too.
  if (f > 0.0) make("lintel", o->z0 + p + o->opening_height + f / 2.0, lintel->b, f, lintel->id, true);
  // The rest above the opening is a difference of lengths entered to the millimetre: one
  // that is 0.1 but for its rounding makes no spandrel either.
  const double s = o->height - p - o->opening_height - f;
  if (s > 0.1 + 1e-9) make("spandrel", o->z0 + o->height - s / 2.0, o->thickness, s, o->material_id, !infill);
  return true;
}

// Ties an opening's node to one end of the pier and returns the link used, or null if the wall is
// missing, z is outside its height or the pier's node cannot be found.
Mv_Mesh_RigidLink* Mv_Mesh_Generator::link_to_pier(Mv_Topology_Wall* w, Mv_Mesh_Node* node, double z) {
  if (w == nullptr || node == nullptr) return nullptr;
  const double d = z - w->z0;
  if (d < 0.0 || d > w->height) return nullptr;
  // The lower half goes to the base and the upper half to the top, with the exact middle counted
  // as upper. For a wall from 0 to 3.0, a parapet at 0.45 is tied to the base and a lintel at 2.5
  // to the top.
  const double level = d < w->height / 2.0 ? w->z0 : w->z0 + w->height;
  Mv_Mesh_Node* pier_node = find_node(w->xg, w->yg, level, 0.01);
  if (pier_node == nullptr) return nullptr;
  for (int i = 0; i < links().GetSize(); ++i) {
    Mv_Mesh_RigidLink* r = mv_list_at<Mv_Mesh_RigidLink>(links(), i);
    // Only a link that has the pier's node in first place is extended; one that holds it further
    // down the list is passed over.
    if (r != nullptr && r->nodes.GetSize() > 0 && r->nodes[0] == pier_node->id) {
      r->nodes.Add(node->id);
      return r;
    }
  }
  Mv_Mesh_RigidLink* r = new_link(pier_node->id, node->id);
  // The link is recorded with the wall, not with the opening, since later openings beside the same
  // pier may join it.
  w->mesh_ids.Add(r->id);
  return r;
}

// Makes the slab's link with a master node at its centroid and then, if the ceiling has a ring
// material, the ring beams. The diaphragm is complete before the first return, so false means only
// that there are no ring beams.
bool Mv_Mesh_Generator::add_ceiling_diaphragm(Mv_Topology_Ceiling* c, double t) {
  const double zc = ceiling_level(c), h = ceiling_thickness(c);
  Mv_Mesh_RigidLink* link = new_link(-1, -1);
  // The placeholder ids are dropped so that the master, added below, is the first node of the
  // link.
  link->nodes.RemoveAll();
  if (ceiling_without_bending_stiffness != 0) link->tie[2] = link->tie[3] = link->tie[4] = 0;
  c->mesh_link_id = link->id;
  c->mesh_ids.Add(link->id);
  // The master node is placed at the centroid, so this has to run before the node is made.
  c->compute_area_and_centroid();
  const double zm = zc + h / 2.0;
  Mv_Mesh_Node* master = new_node(c->centroid.x, c->centroid.y, zm);
  master_nodes.Add(master->id);
  c->mesh_ids.Add(master->id);
  mv_list_append(loads(MV_LOADS_PATTERN_2), new Mv_Mesh_NodeLoad(master->id, 0.0, 0));
  link->nodes.Add(master->id);
  for (int i = 0; i < nodes().GetSize(); ++i) {
    const Mv_Mesh_Node* n = mv_list_at<Mv_Mesh_Node>(nodes(), i);
    // The master already leads the link and stands at zm itself, so without the test against it
    // the loop would add it a second time.
    if (n != nullptr && n != master && mv_within(n->z - zm, t)) link->nodes.Add(n->id);
  }

  if (c->rc_ring_material_id == -1) return false;
  Mv_Material_RCRing* ring = nullptr;
  for (int i = 0; i < doc.rc_rings.GetSize() && ring == nullptr; ++i) {
    Mv_Material_RCRing* r = mv_list_at<Mv_Material_RCRing>(doc.rc_rings, i);
    if (r != nullptr && r->id == c->rc_ring_material_id) ring = r;
  }
  if (ring == nullptr) {
    // An id that matches no ring is reset in the ceiling itself, so later runs take the early
    // return above.
    c->rc_ring_material_id = -1;
    return false;
  }
  // One geometry serves all the ring beams of this ceiling.
  Mv_Mesh_Geometry* g = new_geometry(ring->b, ring->h, 0.0, ring->id, MV_GEOMETRY_HORIZONTAL);
  g->name = member_name("ring beam", "ceiling", c, zc);
  fill_section_reinforcement(g);
  for (int i = 0; i < doc.windows.GetSize(); ++i) {
    Mv_Topology_Window* o = mv_list_at<Mv_Topology_Window>(doc.windows, i);
    if (o == nullptr) continue;
    add_ring_beam_to_window(c, g, structural_wall(o->start_neighbour_id), o, zm, t);
    add_ring_beam_to_window(c, g, structural_wall(o->end_neighbour_id), o, zm, t);
  }
  for (int i = 0; i < structural_walls.GetSize(); ++i) {
    Mv_Topology_Wall* w1 = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
    // Only walls whose top meets the slab's underside take part: a top at 3.0 with h = 0.2 gives
    // 3.1, the same as zm.
    if (w1 == nullptr || !mv_within(w1->z0 + w1->height + h / 2.0 - zm, t)) continue;
    // Each pair comes up in both orders; add_ring_member compares members in both directions, so
    // the second pass does not duplicate a beam.
    for (int j = 0; j < structural_walls.GetSize(); ++j) {
      Mv_Topology_Wall* w2 = mv_list_at<Mv_Topology_Wall>(structural_walls, j);
      if (w2 == nullptr || w2 == w1 || !mv_within(w2->z0 + w2->height + h / 2.0 - zm, t)) continue;
      if (get_rectangles_contact(w1, w2, 0.1) == MV_CONTACT_NONE) continue;
      add_ring_beams_between(c, g, w1, w2, zm, t);
    }
  }
  // resolve_overlap can move an end of an existing member onto its other end. Such members of no
  // length are removed here, from the back so that the removals do not shift the entries still to
  // be visited.
  for (int i = members().GetSize() - 1; i >= 0; --i) {
    const Mv_Mesh_Element* e = mv_list_at<Mv_Mesh_Element>(members(), i);
    if (e != nullptr && e->node_i == e->node_j) members().RemoveAtC(i, 1);
  }
  return true;
}

bool Mv_Mesh_Generator::add_ring_beam_to_window(Mv_Topology_Ceiling* c, Mv_Mesh_Geometry* g, Mv_Topology_Wall* wall,
                                                Mv_Topology_Window* o, double zm, double t) {
  if (wall == nullptr || o == nullptr) return false;
  Mv_Topology_Wall stand_in;
  stand_in.id = o->id;
  stand_in.xg = o->xg;
  stand_in.yg = o->yg;
  stand_in.z0 = o->z0;
  stand_in.rotation = o->rotation;
  stand_in.length = o->length;
  stand_in.height = o->height;
  stand_in.thickness = o->thickness;
  return add_ring_beams_between(c, g, wall, &stand_in, zm, t);
}

// Joins the mid-slab nodes of two walls by up to two legs through a node k: the corner where the
// walls meet at an angle, or the node of w1 where they run on in line.
bool Mv_Mesh_Generator::add_ring_beams_between(Mv_Topology_Ceiling* c, Mv_Mesh_Geometry* g, Mv_Topology_Wall* w1,
                                               Mv_Topology_Wall* w2, double zm, double t) {
  const double h = ceiling_thickness(c);
  // This keeps out openings that do not reach the slab; the wall loop has already made the same
  // test.
  if (!mv_within(w2->z0 + w2->height + h / 2.0 - zm, t)) return false;
  Mv_Mesh_Node* n1 = find_node(w1->xg, w1->yg, w1->z0 + w1->height + h / 2.0, 0.01);
  Mv_Mesh_Node* n2 = find_node(w2->xg, w2->yg, w2->z0 + w2->height + h / 2.0, 0.01);
  Mv_Mesh_Node* k = nullptr;
  Mv_Point2D corner;
  // Walls at rotations 0 and 90 are joined through their corner, so the beam follows the wall axes
  // instead of cutting across. At 0 and 5 the beam runs straight.
  if (std::fabs(w1->rotation - w2->rotation) >= 10.0 && w1->get_corner_with(w2, corner, 10.0)) {
    k = find_node(corner.x, corner.y, zm, 0.01);
    if (k == nullptr) {
      k = new_node(corner.x, corner.y, zm);
      c->mesh_ids.Add(k->id);
    }
  } else {
    k = find_node(w1->xg, w1->yg, zm, 0.01);
    // Many beams can pass through this node, and the ceiling should list it once.
    if (k != nullptr) append_unique(c->mesh_ids, k->id);
  }
  if (n1 == nullptr) {
    n1 = new_node(w1->xg, w1->yg, zm);
    c->mesh_ids.Add(n1->id);
  }
  if (n2 == nullptr) {
    n2 = new_node(w2->xg, w2->yg, zm);
    c->mesh_ids.Add(n2->id);
  }
  // In the straight case k is normally n1 itself; the leg then has no length and add_ring_member
  // accepts it without adding anything.
  bool ok = add_ring_member(n1, k, g, c, t);
  if (ok) ok = add_ring_member(k, n2, g, c, t);
  return ok;
}

bool Mv_Mesh_Generator::add_ring_member(Mv_Mesh_Node* p, Mv_Mesh_Node* q, Mv_Mesh_Geometry* g,
                                        Mv_Topology_Ceiling* c, double t) {
  if (p == nullptr || q == nullptr) return false;
  if (p == q) return true;
  for (int i = 0; i < members().GetSize(); ++i) {
    Mv_Mesh_Element* e = mv_list_at<Mv_Mesh_Element>(members(), i);
    // The direction of a member does not matter here: p-q and q-p are the same beam.
    if (e != nullptr && ((e->node_i == p->id && e->node_j == q->id) || (e->node_i == q->id && e->node_j == p->id)))
      return !resolve_overlap(p, q, e, t);
  }
  Mv_Mesh_Element* e = new Mv_Mesh_Element;
  e->node_i = p->id;
  e->node_j = q->id;
  e->geometry_id = g->id;
  e->reference = g->material_id;
  e->source_id = c->id;
  // The new member is tested before it is listed. If trimming leaves it without length, nothing
  // else refers to it yet and it can be deleted, and no object id has been used up.
  if (!resolve_overlap(p, q, e, t)) {
    delete e;
    return false;
  }
  e->id = next_object_id++;
  mv_list_append(members(), e);
  c->mesh_ids.Add(e->id);
  return true;
}

// Trims members that run over each other from a shared node, so that no stretch is modelled twice.
// Either m or the existing member is shortened. Returns false if m has shrunk to a single node.
bool Mv_Mesh_Generator::resolve_overlap(Mv_Mesh_Node* p, Mv_Mesh_Node* q, Mv_Mesh_Element* m, double t) {
  for (int i = 0; i < members().GetSize(); ++i) {
    Mv_Mesh_Element* e = mv_list_at<Mv_Mesh_Element>(members(), i);
    if (e == nullptr || e == m) continue;
    const bool has_p = e->node_i == p->id || e->node_j == p->id;
    const bool has_q = e->node_i == q->id || e->node_j == q->id;
    // Only members that share exactly one end with m matter: s is the shared node, r the far end
    // of m and x the far end of e.
    if (has_p == has_q) continue;
    Mv_Mesh_Node* s = has_p ? p : q;
    Mv_Mesh_Node* r = has_p ? q : p;
    Mv_Mesh_Node* x = node_by_id(e->node_i == s->id ? e->node_j : e->node_i);
    // on_segment looks at the plan alone, so members that leave the level of s have to be dropped
    // first.
    if (x == nullptr || !mv_within(r->z - s->z, t) || !mv_within(x->z - s->z, t)) continue;
    // The far end of e lies within m, so m keeps only the part beyond it: with s at 0, x at 3 and
    // r at 5, m becomes 3-5.
    if (on_segment(s, r, x, t)) {
      if (m->node_i == s->id)
        m->node_i = x->id;
      else if (m->node_j == s->id)
        m->node_j = x->id;
    } else if (on_segment(s, x, r, t)) {
      // Here m is the shorter one and e gives way: with s at 0, r at 5 and x at 8, e becomes 5-8.
      if (e->node_i == s->id)
        e->node_i = r->id;
      else
        e->node_j = r->id;
    }
  }
  return m->node_i != m->node_j;
}

// Orders the master nodes from the lowest to the highest by repeated selection: levels 6.2, 3.1,
// 9.3 become 3.1, 6.2, 9.3. An id without a node counts as level 0.
void Mv_Mesh_Generator::sort_master_nodes() {
  Mv_MeshIntArray sorted;
  Mv_MeshIntArray rest(master_nodes);
  while (rest.GetSize() > 0) {
    int best = 0;
    double best_z = 0.0;
    for (int i = 0; i < rest.GetSize(); ++i) {
      const Mv_Mesh_Node* n = node_by_id(rest[i]);
      const double z = n != nullptr ? n->z : 0.0;
      // The strict comparison keeps nodes at equal levels in their previous order.
      if (i == 0 || z < best_z) {
        best = i;
        best_z = z;
      }
    }
    sorted.Add(rest[best]);
    rest.RemoveAt(best, 1);
  }
  master_nodes = sorted;
}

// Searches lintels, ring beams, reinforced masonry and reinforced concrete in that order, and the
// first entry with the geometry's material id supplies the bars. If none matches, the geometry is
// left without bars. The stirrup area is written back into the material, not into the geometry.
void Mv_Mesh_Generator::fill_section_reinforcement(Mv_Mesh_Geometry* g) {
  const int m = g->material_id;
  auto append = [&](int material, double area, double z, double y) {
    g->bar_material_ids.Add(material);
    g->bar_areas.Add(area);
    g->bar_z.Add(std::fmax(-1.0, std::fmin(1.0, z)));
    g->bar_y.Add(std::fmax(-1.0, std::fmin(1.0, y)));
  };
  auto bar_area = [&](int reinforcement_id) {
    const Mv_Material_Reinforcement* r = doc.find_reinforcement(reinforcement_id);
    return r != nullptr ? r->area : 0.0;
  };
  // Bars of a heap with their normalised positions.
  auto add_bars = [&](const Mv_Reinforcements_Heap& bars, const Mv_ObjectList& points, double b, double h) {
    // Bars and positions are paired by index, so the shorter list sets the end.
    for (int i = 0; i < bars.GetSize() && i < points.GetSize(); ++i) {
      const Mv_Topology_Reinforcement* bar = bars.bar(i);
      const Mv_Point2D* pt = mv_list_at<Mv_Point2D>(points, i);
      if (bar == nullptr || pt == nullptr || bar->material_id == -1) continue;
      // The area is stored relative to the section: a bar area of 200 in a section of 0.3 by 0.5
      // gives 800 / 150000, about 0.0053.
      append(bar->material_id, 4.0 * bar_area(bar->material_id) / (1000000.0 * b * h), pt->x, pt->y);
    }
  };
  // An unknown stirrup id leaves the material's previous stirrup area as it was.
  auto stirrups = [&](int stirrup_id, int branches, double& stirrup_area) {
    if (const Mv_Material_Reinforcement* s = doc.find_reinforcement(stirrup_id))
      stirrup_area = mv_stirrup_area(s, branches);
  };
  // Unlike add_bars, this puts one and the same material at all the points.
  auto vertical = [&](const Mv_ObjectList& points, int vertical_id) {
    if (vertical_id == -1 || doc.find_reinforcement(vertical_id) == nullptr) return;
    for (int i = 0; i < points.GetSize(); ++i)
      if (const Mv_Point2D* pt = mv_list_at<Mv_Point2D>(points, i))
        append(vertical_id, 4.0 * bar_area(vertical_id) / (1000000.0 * g->width * g->height), pt->x, pt->y);
  };
  for (int i = 0; i < doc.lintels.GetSize(); ++i) {
    Mv_Material_Lintel* l = mv_list_at<Mv_Material_Lintel>(doc.lintels, i);
    if (l == nullptr || l->id != m) continue;
    Mv_ObjectList points;
    l->get_bar_positions(points);
    add_bars(l->bars, points, l->b, l->h);
    stirrups(l->stirrup_material_id, l->stirrup_branches, l->stirrup_area);
    return;
  }
  for (int i = 0; i < doc.rc_rings.GetSize(); ++i) {
    Mv_Material_RCRing* r = mv_list_at<Mv_Material_RCRing>(doc.rc_rings, i);
    if (r == nullptr || r->id != m) continue;
    Mv_ObjectList points;
    r->get_bar_positions(points);
    add_bars(r->bars, points, r->b, r->h);
    stirrups(r->stirrup_material_id, r->stirrup_branches, r->stirrup_area);
    return;
  }
  for (int i = 0; i < doc.reinforced_masonry.GetSize(); ++i) {
    Mv_Material_Masonry_Reinf* r = mv_list_at<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, i);
    if (r == nullptr || r->id != m) continue;
    Mv_ObjectList points, vertical_points;
    // Here the positions depend on the size of the section, so they are worked out for each
    // geometry; lintels and ring beams bring their own b and h.
    r->get_absolute_bar_positions(points, g->width, g->height);
    add_bars(r->bars, points, g->width, g->height);
    r->get_vertical_bar_positions(vertical_points, g->width, g->height);
    vertical(vertical_points, r->vertical_material_id);
    stirrups(r->stirrup_material_id, r->stirrup_branches, r->stirrup_area);
    return;
  }
  for (int i = 0; i < doc.reinforced_concrete.GetSize(); ++i) {
    Mv_Material_ReinforcedConcrete* r = mv_list_at<Mv_Material_ReinforcedConcrete>(doc.reinforced_concrete, i);
    if (r == nullptr || r->id != m) continue;
    Mv_ObjectList points, vertical_points;
    r->get_absolute_bar_positions(points, g->width, g->height);
    add_bars(r->bars, points, g->width, g->height);
    r->get_vertical_bar_positions(vertical_points, g->width, g->height);
    vertical(vertical_points, r->vertical_material_id);
    stirrups(r->stirrup_material_id, r->stirrup_branches, r->stirrup_area);
    return;
  }
}
