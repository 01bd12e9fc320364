// Links between storeys: the base of every wall that does not stand on the foundation
// is tied to what carries it in the storey below, and the plan-overlap geometry the
// contacts are measured with.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Mesh/MvMeshGenerator.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"

namespace {

bool node_matches(const Mv_Mesh_Node* n, double x, double y, double z) {
  return n != nullptr && std::fabs(n->x - x) <= 0.01 && std::fabs(n->y - y) <= 0.01 && std::fabs(n->z - z) <= 0.01;
}

void plan_quad(const Mv_Topology_Object* o, Mv_PlanQuad& q) {
  const Mv_Quad3D r = get_plan_rectangle(o);
  for (int k = 0; k < 4; ++k) {
    q[k][0] = r.corners[k].x;
    q[k][1] = r.corners[k].y;
  }
}

// Candidates in ascending order of their overlap area, each with its 1-based position.
typedef std::vector<std::pair<double, int>> Candidates;

// Areas serve as distinct sort keys: a second candidate with 0.5 goes in as 0.5000000001, so equal
// areas keep the order in which they were found.
void insert_candidate(Candidates& map, double a, int i) {
  for (;;) {
    bool taken = false;
    for (const auto& e : map) taken = taken || e.first == a;
    if (!taken) break;
    a += 1e-10;
  }
  map.emplace_back(a, i);
  std::sort(map.begin(), map.end());
}

// Positions are stored 1-based, so readers subtract one before indexing the same list. The wall
// itself is passed over.
void find_overlapping(const Mv_Topology_Wall* w, const Mv_ObjectList& list, Candidates& map) {
  map.clear();
  for (int i = 1; i <= list.GetSize(); ++i) {
    const Mv_Topology_Object* b = mv_list_at<Mv_Topology_Object>(list, i - 1);
    if (b == nullptr || b->id == w->id) continue;
    double bx, by, bz;
    mv_get_plan_placement(b, bx, by, bz);
    const double bt = b->get_thickness(), bl = b->get_length();
    const double d2 = (w->xg - bx) * (w->xg - bx) + (w->yg - by) * (w->yg - by);
    if (d2 > bt * bt / 4 + bl * bl / 4 + w->thickness * w->thickness / 4 + w->length * w->length / 4 + 1e-10) continue;
    const double a = footprint_overlap_area(w, b, 1e-10);
    if (std::fabs(a) <= 1e-10) continue;
    insert_candidate(map, a, i);
  }
}


}  // namespace

// Casts a ray from the point towards +x and counts the edges it crosses; an odd count means
// inside. For the unit square, (0.5, 0.5) crosses the edge at x = 1 once, while (-0.5, 0.5)
// crosses two edges and is outside.
bool point_in_quadrilateral(double px, double py, const double (*c)[2], int n) {
  if (n < 2) return false;
  const double e = 1.1754943508222875e-38;
  int count = 0;
  for (int k = 0; k < n; ++k) {
    const double xk = c[k][0], yk = c[k][1], xn = c[(k + 1) % n][0], yn = c[(k + 1) % n][1];
    // Half-open in y: an edge owns its lower end but not its upper one, so a corner between two
    // rising edges is counted once. A horizontal edge meets neither condition, which keeps yn - yk
    // from being zero in the division.
    if ((yk <= py + e && py < yn - e) || (py < yk - e && py + e >= yn)) {
      const double x = xk + (py - yk) / (yn - yk) * (xn - xk);
      if (x > px + e) ++count;
    }
  }
  return count % 2 == 1;
}

// Collects the corners of the common region, orders them by angle around their mean point and sums
// the triangles from that point. This relies on convex shapes, whose common region is convex too.
// Squares 0..1 and 0.5..1.5 on both axes give (1, 0.5), (0.5, 1), (1, 1) and (0.5, 0.5), the mean
// (0.75, 0.75) and four triangles of 0.0625, so 0.25.
double quadrilateral_overlap_area(const Mv_PlanQuad& a, const Mv_PlanQuad& b, double eps) {
  std::vector<std::pair<double, double>> pts;
  for (int k = 0; k < 4; ++k)
    for (int m = 0; m < 4; ++m) {
      double x, y;
      if (segments_intersect(a[k][0], a[k][1], a[(k + 1) % 4][0], a[(k + 1) % 4][1], b[m][0], b[m][1],
                             b[(m + 1) % 4][0], b[(m + 1) % 4][1], x, y))
        pts.emplace_back(x, y);
    }
  // Without the inner corners, a shape lying wholly within the other would have no edge crossings
  // and no area.
  for (int k = 0; k < 4; ++k)
    if (point_in_quadrilateral(a[k][0], a[k][1], b, 4)) pts.emplace_back(a[k][0], a[k][1]);
  for (int k = 0; k < 4; ++k)
    if (point_in_quadrilateral(b[k][0], b[k][1], a, 4)) pts.emplace_back(b[k][0], b[k][1]);
  // Runs backwards so that an erase shifts only points already compared. Repeated points would
  // pull the mean point towards themselves.
  for (int i = static_cast<int>(pts.size()) - 1; i > 0; --i)
    for (int j = 0; j < i; ++j)
      if (std::fabs(pts[i].first - pts[j].first) < eps && std::fabs(pts[i].second - pts[j].second) < eps) {
        pts.erase(pts.begin() + i);
        break;
      }
  if (pts.size() < 3) return 0.0;
  double cx = 0.0, cy = 0.0;
  for (const auto& p : pts) {
    cx += p.first;
    cy += p.second;
  }
  cx /= pts.size();
  cy /= pts.size();
  std::vector<std::pair<double, std::pair<double, double>>> ordered;
  for (const auto& p : pts) {
    double key = std::atan2(p.second - cy, p.first - cx);
    for (;;) {
      bool taken = false;
      for (const auto& o : ordered) taken = taken || o.first == key;
      if (!taken) break;
      key += 1e-10;
    }
    ordered.emplace_back(key, p);
  }
  std::sort(ordered.begin(), ordered.end());
  double area = 0.0;
  for (size_t k = 0; k < ordered.size(); ++k) {
    const auto& p = ordered[k].second;
    const auto& q = ordered[(k + 1) % ordered.size()].second;
    const double sa = std::hypot(p.first - cx, p.second - cy), sb = std::hypot(q.first - cx, q.second - cy),
                 sc = std::hypot(q.first - p.first, q.second - p.second);
    // Heron's formula: hq is the squared triangle area, so triangles of about 1e-5 or less add
    // nothing. The test also keeps a flat triangle, whose hq may round to just below zero, away
    // from the square root.
    const double s = (sa + sb + sc) / 2.0;
    const double hq = s * (s - sa) * (s - sb) * (s - sc);
    if (std::fabs(hq) > 1e-10) area += std::sqrt(hq);
  }
  return area;
}

double footprint_overlap_area(const Mv_Topology_Object* a, const Mv_Topology_Object* b, double eps) {
  Mv_PlanQuad qa, qb;
  plan_quad(a, qa);
  plan_quad(b, qb);
  return quadrilateral_overlap_area(qa, qb, eps);
}

// The new element takes the stretch from the old node_i to p; e keeps its id and the stretch from
// p to node_j. The caller owns the result and must give it an id and list it, as member_candidate
// does.
Mv_Mesh_Element* split_element(Mv_Mesh_Element* e, const Mv_Mesh_Node* p) {
  Mv_Mesh_Element* n = new Mv_Mesh_Element;
  n->node_i = e->node_i;
  n->node_j = p->id;
  n->geometry_id = e->geometry_id;
  n->source_id = e->source_id;
  n->reference = e->reference;
  e->node_i = p->id;
  return n;
}

void Mv_Mesh_Generator::link_walls_to_supports() {
  for (int i = 0; i < structural_walls.GetSize(); ++i)
    if (Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(structural_walls, i)) link_wall_to_support(w);
  for (int i = 0; i < infill_walls.GetSize(); ++i)
    if (Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(infill_walls, i)) link_wall_to_support(w);
  // Drops a later two-node link that joins the same nodes as an earlier one, in either order: (12,
  // 7) repeats (7, 12). Counting down keeps the indexes still to visit valid after a removal.
  for (int i = links().GetSize() - 1; i >= 1; --i) {
    const Mv_Mesh_RigidLink* r = mv_list_at<Mv_Mesh_RigidLink>(links(), i);
    if (r == nullptr || r->nodes.GetSize() != 2) continue;
    for (int j = 0; j < i; ++j) {
      const Mv_Mesh_RigidLink* s = mv_list_at<Mv_Mesh_RigidLink>(links(), j);
      if (s == nullptr || s->nodes.GetSize() != 2) continue;
      if ((s->nodes[0] == r->nodes[0] && s->nodes[1] == r->nodes[1]) ||
          (s->nodes[0] == r->nodes[1] && s->nodes[1] == r->nodes[0])) {
        links().RemoveAtC(i, 1);
        break;
      }
    }
  }
}

// Tries supports in order of preference: lower walls, then lintels and slab beams, then the
// loading area. Nothing is linked when the base node is itself a support, no slab has its upper
// face at the wall base, or that slab has no node under the wall's centre.
void Mv_Mesh_Generator::link_wall_to_support(Mv_Topology_Wall* w) {
  for (int i = 0; i < w->mesh_ids.GetSize(); ++i) {
    const Mv_Mesh_Node* n = node_by_id(w->mesh_ids[i]);
    if (node_matches(n, w->xg, w->yg, w->z0)) {
      if (n->support != 0) return;
      break;
    }
  }
  Mv_Topology_Ceiling* c = nullptr;
  for (int i = 0; i < doc.Mv_ProjectDocument::ceilings.GetSize() && c == nullptr; ++i) {
    Mv_Topology_Ceiling* x = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, i);
    if (x != nullptr && std::fabs(ceiling_level(x) + ceiling_thickness(x) - w->z0) <= 0.1) c = x;
  }
  if (c == nullptr) return;
  const double h = ceiling_thickness(c);
  Mv_Mesh_Node* n = nullptr;
  for (int i = 0; i < c->mesh_ids.GetSize() && n == nullptr; ++i) {
    Mv_Mesh_Node* x = node_by_id(c->mesh_ids[i]);
    // The node sought lies in the slab's mid-plane: for a base at 3.0 and a slab of 0.2 that is z
    // = 2.9.
    if (node_matches(x, w->xg, w->yg, w->z0 - h / 2.0)) n = x;
  }
  if (n == nullptr) return;
  if (link_wall_to_lower_walls(w, c, n)) return;
  // Kept as separate statements, not one || expression, so that beams are still tried after a
  // lintel was linked.
  const bool lintels = link_wall_to_lintels(w, c, n);
  const bool beams = link_wall_to_ceiling_beams(w, c, n);
  if (!lintels && !beams) link_wall_through_loading_area(w, c, n);
}

namespace {

// The current link of one strategy call and the attaching of support nodes to it.
struct Attacher {
  Mv_Mesh_Generator& gen;
  Mv_Mesh_Node* n;
  Mv_IntArray& link_ids;
  // Stays null for direct connections, so further supports get two-node links of their own.
  // Otherwise it is the one link gathering the supports.
  Mv_Mesh_RigidLink* k = nullptr;
  bool found = false;

  void attach(int m, double weight) {
    found = true;
    const bool weighted = gen.inter_storey_connection != MV_CONNECTION_DIRECT;
    if (k != nullptr) {
      for (int i = 0; i < k->nodes.GetSize(); ++i)
        if (k->nodes[i] == m) return;
      k->nodes.Add(m);
      if (weighted) k->master_weights.Add(weight);
      return;
    }
    // The support is the wall's own node, as when a wall stands centred on the one below. No link
    // is needed, but found is already set, so no other strategy is tried.
    if (m == n->id) return;
    Mv_Mesh_RigidLink* r = mv_list_append(gen.links(), new Mv_Mesh_RigidLink);
    r->id = gen.next_object_id++;
    r->nodes.Add(n->id);
    r->nodes.Add(m);
    r->inverse = 1;
    link_ids.Add(r->id);
    if (weighted) {
      r->master_weights.Add(weight);
      k = r;
    } else {
      // Direct links run the other way round, with the support first and n second.
      r->inverse = 0;
      r->nodes[0] = m;
      r->nodes[1] = n->id;
    }
  }
  // Scales the raw areas to a sum of 1: 0.06 and 0.02 become 0.75 and 0.25. Call it after the last
  // attach, since a later area would be mixed with scaled weights.
  bool finish() {
    if (k != nullptr) {
      double sum = 0.0;
      for (int i = 0; i < k->master_weights.GetSize(); ++i) sum += k->master_weights[i];
      if (sum != 0.0)
        for (int i = 0; i < k->master_weights.GetSize(); ++i) k->master_weights[i] /= sum;
    }
    return found;
  }
};

}  // namespace

bool Mv_Mesh_Generator::link_wall_to_lower_walls(Mv_Topology_Wall* w, Mv_Topology_Ceiling* c, Mv_Mesh_Node* n) {
  const double h = ceiling_thickness(c);
  Candidates map;
  find_overlapping(w, structural_walls, map);
  Attacher at{*this, n, c->mesh_ids};
  for (const auto& e : map) {
    const Mv_Topology_Wall* l = mv_list_at<Mv_Topology_Wall>(structural_walls, e.second - 1);
    const double a = e.first;
    if (l == nullptr || std::fabs(l->z0 + l->height + h - w->z0) > 0.1) continue;
    // The overlap is judged against a square on the shortest side of either wall. With a side of
    // 0.25 and a minimum of 0.2, contacts below 0.2 * 0.0625 = 0.0125 are ignored.
    const double m = std::min(std::min(w->thickness, w->length), std::min(l->thickness, l->length));
    if (a < minimum_relative_overlapping * m * m) continue;
    const Mv_Mesh_Node* mn = nullptr;
    for (int i = 0; i < c->mesh_ids.GetSize() && mn == nullptr; ++i) {
      const Mv_Mesh_Node* x = node_by_id(c->mesh_ids[i]);
      if (node_matches(x, l->xg, l->yg, l->z0 + l->height + h / 2.0)) mn = x;
    }
    if (mn != nullptr) at.attach(mn->id, a);
  }
  return at.finish();
}

// The support node on member E for N's plan position; null when E is passed over.
static Mv_Mesh_Node* member_candidate(Mv_Mesh_Generator& gen, Mv_Mesh_Element* e, const Mv_Mesh_Node* n,
                                      Mv_IntArray& split_ids) {
  Mv_Mesh_Node* q1 = e->get_node_i();
  Mv_Mesh_Node* q2 = e->get_node_j();
  if (q1 == nullptr || q2 == nullptr) return nullptr;
  // s runs from 0 at q1 to 1 at q2, measured on the plan axis where the member is longer. A
  // vertical member has no such axis and gives null.
  const double dx = q2->x - q1->x, dy = q2->y - q1->y;
  double s;
  if (std::fabs(dx) > std::fabs(dy) && std::fabs(dx) > 1e-10)
    s = (n->x - q1->x) / dx;
  else if (std::fabs(dy) >= std::fabs(dx) && std::fabs(dy) > 1e-10)
    s = (n->y - q1->y) / dy;
  else
    return nullptr;
  // The margins are a tenth of the member's length. On a member from x = 0 to 5, a wall at 0.4
  // gives s = 0.08 and uses q1, one at 2 gives 0.4 and splits the member, and one at 6 gives 1.2
  // and is passed over.
  if (s <= -0.1 || s >= 1.1) return nullptr;
  if (s < 0.1) return q1;
  if (s > 0.9) return q2;
  Mv_Mesh_Node* p = mv_list_append(gen.nodes(), new Mv_Mesh_Node(q1->x + s * (q2->x - q1->x),
                                                                  q1->y + s * (q2->y - q1->y),
                                                                  q1->z + s * (q2->z - q1->z)));
  p->id = gen.next_object_id++;
  split_ids.Add(p->id);
  Mv_Mesh_Element* part = mv_list_append(gen.members(), split_element(e, p));
  part->id = gen.next_object_id++;
  split_ids.Add(part->id);
  return p;
}

bool Mv_Mesh_Generator::link_wall_to_lintels(Mv_Topology_Wall* w, Mv_Topology_Ceiling* c, Mv_Mesh_Node* n) {
  const double h = ceiling_thickness(c);
  Candidates map;
  find_overlapping(w, doc.windows, map);
  Attacher at{*this, n, w->mesh_ids};
  for (const auto& entry : map) {
    Mv_Topology_Window* o = mv_list_at<Mv_Topology_Window>(doc.windows, entry.second - 1);
    const double a = entry.first;
    if (o == nullptr || std::fabs(o->z0 + o->height + h - w->z0) > 0.1) continue;
    double hl = 0.0;
    for (int j = 0; j < doc.lintels.GetSize() && o->lintel_material_id != -1; ++j) {
      const Mv_Material_Lintel* l = mv_list_at<Mv_Material_Lintel>(doc.lintels, j);
      if (l != nullptr && l->id == o->lintel_material_id) hl = l->h;
    }
    if (std::fabs(hl) <= 0.1 || !(a > w->thickness * minimum_relative_overlapping * o->thickness)) continue;
    // A copy is needed because member_candidate appends the ids of split pieces to o->mesh_ids
    // while the loop runs.
    const Mv_IntArray ids(o->mesh_ids);
    for (int i = 0; i < ids.GetSize(); ++i) {
      Mv_Mesh_Element* e = member_by_id(ids[i]);
      if (e == nullptr) continue;
      const Mv_Mesh_Node* q1 = e->get_node_i();
      const Mv_Mesh_Node* q2 = e->get_node_j();
      if (q1 == nullptr || q2 == nullptr || std::fabs(q2->z - q1->z) > 0.1) continue;
      // Picks the member at the lintel's mid-height: z0 = 0, a parapet of 0.9, an opening of 1.3
      // and hl = 0.2 give 2.3.
      if (!(std::fabs((q1->z + q2->z) / 2.0 - (o->z0 + o->parapet_height + o->opening_height + hl / 2.0)) < 0.1))
        continue;
      if (Mv_Mesh_Node* m = member_candidate(*this, e, n, o->mesh_ids)) at.attach(m->id, a);
    }
  }
  return at.finish();
}

bool Mv_Mesh_Generator::link_wall_to_ceiling_beams(Mv_Topology_Wall* w, Mv_Topology_Ceiling* c, Mv_Mesh_Node* n) {
  const double mid = ceiling_level(c) + ceiling_thickness(c) / 2.0;
  Attacher at{*this, n, w->mesh_ids};
  Mv_PlanQuad wq;
  plan_quad(w, wq);
  const Mv_IntArray ids(c->mesh_ids);
  for (int i = 0; i < ids.GetSize(); ++i) {
    Mv_Mesh_Element* e = member_by_id(ids[i]);
    if (e == nullptr) continue;
    const Mv_Mesh_Node* q1 = e->get_node_i();
    const Mv_Mesh_Node* q2 = e->get_node_j();
    if (q1 == nullptr || q2 == nullptr || std::fabs(q2->z - q1->z) > 0.1) continue;
    if (!(std::fabs((q1->z + q2->z) / 2.0 - mid) < 0.1)) continue;
    const Mv_Mesh_Geometry* g = geometry_by_id(e->geometry_id);
    if (g == nullptr) continue;
    // The beam's footprint: as long as the member, as wide as its section.
    const double len = std::hypot(q2->x - q1->x, q2->y - q1->y);
    if (len <= 0.0) continue;
    const double ux = (q2->x - q1->x) / len, uy = (q2->y - q1->y) / len;
    const double cx = (q1->x + q2->x) / 2.0, cy = (q1->y + q2->y) / 2.0, hw = g->width / 2.0, hl = len / 2.0;
    // The signs walk around the rectangle, so that consecutive corners form its edges.
    const double signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    Mv_PlanQuad bq;
    for (int k = 0; k < 4; ++k) {
      bq[k][0] = cx + signs[k][0] * hl * ux - signs[k][1] * hw * uy;
      bq[k][1] = cy + signs[k][0] * hl * uy + signs[k][1] * hw * ux;
    }
    const double v = quadrilateral_overlap_area(wq, bq, 1e-10);
    if (!(v > w->thickness * minimum_relative_overlapping * g->width)) continue;
    if (Mv_Mesh_Node* m = member_candidate(*this, e, n, c->mesh_ids)) at.attach(m->id, v);
  }
  return at.finish();
}

// Spreads the wall over lower walls in the same loading area, even where no footprints overlap.
// The link is weighted whatever inter_storey_connection says.
bool Mv_Mesh_Generator::link_wall_through_loading_area(Mv_Topology_Wall* w, Mv_Topology_Ceiling* c,
                                                       Mv_Mesh_Node* n) {
  const double h = ceiling_thickness(c);
  std::vector<const Mv_Mesh_Node*> work;
  for (int i = 0; i < c->mesh_ids.GetSize(); ++i)
    if (const Mv_Mesh_Node* x = node_by_id(c->mesh_ids[i])) work.push_back(x);
  Mv_Mesh_RigidLink* link = nullptr;
  const Mv_Point2D at_n(n->x, n->y);
  for (int a = 0; a < c->loading_areas.GetSize(); ++a) {
    const Mv_CeilingGeometryObject* area = c->area_at(a);
    if (area == nullptr || area->is_hole != 0 || !Mv_Topology_Ceiling::is_point_in_polygon(at_n, area->vertices))
      continue;
    for (int i = 0; i < structural_walls.GetSize(); ++i) {
      const Mv_Topology_Wall* l = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
      if (l == nullptr || l == w || l->id == w->id || std::fabs(l->height + l->z0 + h - w->z0) > 0.1) continue;
      if (!Mv_Topology_Ceiling::is_point_in_polygon(Mv_Point2D(l->xg, l->yg), area->vertices)) continue;
      for (const Mv_Mesh_Node* p : work) {
        if (!node_matches(p, l->xg, l->yg, l->z0 + l->height + h / 2.0)) continue;
        if (link == nullptr) {
          link = mv_list_append(links(), new Mv_Mesh_RigidLink);
          link->id = next_object_id++;
          link->inverse = 1;
          link->nodes.Add(n->id);
          link->nodes.Add(p->id);
          c->mesh_ids.Add(link->id);
        } else {
          link->nodes.Add(p->id);
        }
        // The weight is the supporting wall's cross-section, added along with its node to keep
        // both lists in step. Walls of 0.3 x 4 and 0.3 x 2 give 1.2 and 0.6, scaled below to 2/3
        // and 1/3.
        link->master_weights.Add(l->thickness * l->length);
      }
    }
  }
  if (link == nullptr) return false;
  double sum = 0.0;
  for (int i = 0; i < link->master_weights.GetSize(); ++i) sum += link->master_weights[i];
  if (sum != 0.0)
    for (int i = 0; i < link->master_weights.GetSize(); ++i) link->master_weights[i] /= sum;
  return true;
}

// Returns -1 when no master node lies above z = 0. At equal heights the first in the list wins.
int Mv_Mesh_Generator::get_top_master_node() const {
  int best = -1;
  double best_z = 0.0;
  for (int i = 0; i < master_nodes.GetSize(); ++i) {
    const Mv_Mesh_Node* n = node_by_id(master_nodes[i]);
    if (n != nullptr && n->z > 0.0 && (best == -1 || n->z > best_z)) {
      best = n->id;
      best_z = n->z;
    }
  }
  return best;
}
