// The load stages: ceiling loads and self-weights of the walls, self-weights of the
// windows, and the two lateral load patterns from the pushover vertical loads.
#include <cmath>

#include "Mesh/MvMeshGenerator.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"

namespace {

// Null when the id is not in the list; add_wall_loads then leaves the slab's force at 0.
const Mv_CeilingLoad* find_ceiling_load(const CDorsellDoc& doc, int id) {
  for (int i = 0; i < doc.Mv_ProjectDocument::ceiling_loads.GetSize(); ++i) {
    const Mv_CeilingLoad* l = mv_list_at<Mv_CeilingLoad>(doc.Mv_ProjectDocument::ceiling_loads, i);
    if (l != nullptr && l->id == id) return l;
  }
  return nullptr;
}

const Mv_CeilingGeometryObject* find_area(const Mv_Topology_Ceiling* c, int id) {
  for (int i = 0; i < c->loading_areas.GetSize(); ++i) {
    const Mv_CeilingGeometryObject* a = c->area_at(i);
    if (a != nullptr && a->id == id) return a;
  }
  return nullptr;
}

// The vertical-load list of a combination and its two moment lists.
int vertical_list(int k) { return k == MV_COMBINATION_PUSHOVER ? MV_LOADS_VERTICAL_PUSHOVER : MV_LOADS_VERTICAL_STATIC; }
int moment_x_list(int k) { return k == MV_COMBINATION_PUSHOVER ? MV_LOADS_MOMENT_X_PUSHOVER : MV_LOADS_MOMENT_X_STATIC; }
int moment_y_list(int k) { return k == MV_COMBINATION_PUSHOVER ? MV_LOADS_MOMENT_Y_PUSHOVER : MV_LOADS_MOMENT_Y_STATIC; }

}  // namespace

// Splits the loading area among the walls under it in proportion to their cross-sections. For an
// area of 20 and walls of 1.2 and 0.8 the shares are 12 and 8. A wall whose loading area is not in
// this slab gets 0.
double Mv_Mesh_Generator::get_tributary_share(const Mv_Topology_Wall* w, const Mv_Topology_Ceiling* c) const {
  const Mv_CeilingGeometryObject* area = find_area(c, w->loading_area_id);
  if (area == nullptr) return 0.0;
  const double level = ceiling_level(c);
  double s = 0.0;
  for (int i = 0; i < doc.walls.GetSize(); ++i) {
    const Mv_Topology_Wall* x = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
    // Counts walls whose top meets the slab's underside and that name the same loading area, so
    // walls of other storeys do not dilute the shares.
    if (x != nullptr && std::fabs(x->z0 + x->height - level) < 0.1 - MV_MESH_EPS && x->loading_area_id == area->id)
      s += x->length * x->thickness;
  }
  if (s <= 0.0) return 0.0;
  return w->length * w->thickness / s * std::fabs(area->area);
}

// Half of a structural wall's weight goes to its top along with the slab force, and half to its
// base; an infill wall puts its whole weight on one node. False means that a wall has no usable
// material weight, and loads added up to then stay in the lists.
bool Mv_Mesh_Generator::add_wall_loads(int k, double t) {
  const double gamma = self_weight_factor(k);
  for (int i = 0; i < structural_walls.GetSize(); ++i) {
    Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
    if (w == nullptr) continue;
    Mv_Topology_Ceiling* c = find_ceiling_at(w->z0 + w->height, t);
    double f = 0.0;
    if (c != nullptr) {
      const double h = ceiling_thickness(c);
      double a = 0.0;
      if (w->part_wall_ids.GetSize() == 0) {
        a = get_tributary_share(w, c);
      } else {
        // A wall merged from parts collects the shares of its source walls. A source that went
        // into several composite walls is divided evenly among them: 12 spread over two gives 6 to
        // each.
        for (int s = 0; s < w->part_wall_ids.GetSize(); ++s) {
          const Mv_Topology_Wall* source = doc.find_wall(w->part_wall_ids[s]);
          if (source != nullptr && source->composite_wall_ids.GetSize() > 0)
            a += get_tributary_share(source, c) / source->composite_wall_ids.GetSize();
        }
      }
      // A ceiling without its load carries nothing.
      if (const Mv_CeilingLoad* load = find_ceiling_load(doc, c->ceiling_load_id)) {
        // The pushover combination takes live and snow load with their psi_2 factors, the static
        // one takes live load in full and snow with psi_0s. Static example without snow: 1.35 * (3
        // + 2) + 1.5 * 2 = 9.75, which on an area of 12 gives f = 117.
        const double q =
            k == MV_COMBINATION_PUSHOVER
                ? load->gamma_gp * (load->dead_load + load->permanent_load) +
                      load->phi_l * load->live_load * load->psi_2l + load->phi_s * load->snow_load * load->psi_2s
                : load->gamma_gs * (load->dead_load + load->permanent_load) + load->gamma_ql * load->live_load +
                      load->gamma_qs * load->snow_load * load->psi_0s;
        f = q * a;
      }
      // Turns the eccentricity moments from the wall's own axes into the global ones. At rotation
      // 0, f = 100, e1 = 0.1 and e2 = 0.02 give mx = -2 and my = 10.
      const double r = w->rotation * 0.0174532925;
      const double e1 = w->in_plane_eccentricity, e2 = w->out_of_plane_eccentricity;
      const double mx = -std::sin(r) * f * e1 - std::cos(r) * f * e2;
      const double my = -std::sin(r) * f * e2 + std::cos(r) * f * e1;
      if (const Mv_Mesh_Node* n = find_node(w->xg, w->yg, w->z0 + w->height + h / 2.0, 0.01)) {
        mv_list_append(loads(moment_x_list(k)), new Mv_Mesh_NodeLoad(n->id, mx, 4));
        mv_list_append(loads(moment_y_list(k)), new Mv_Mesh_NodeLoad(n->id, my, 5));
      }
    }
    if (w->material_id == -1) {
      CString message;
      message.Format("%s%d", text(30725).GetString(), w->id);
      report(message, 16);
      return false;
    }
    Mv_Material_Object* m = doc.find_material(w->material_id);
    if (m == nullptr) continue;
    const double weight = m->get_weight();
    if (weight == -1.0) return false;
    // This is half the wall's weight, hence the 0.5. A wall of 0.3 x 4 x 3 with a material weight
    // of 1800 gives 3.6 * 0.5 * 1800 * 9.81 / 1000 = 31.78.
    const double g = w->thickness * w->length * w->height * 0.5 * weight * 9.81 / 1000.0;
    if (c != nullptr)
      if (const Mv_Mesh_Node* top = find_node(w->xg, w->yg, w->z0 + w->height, 0.01))
        add_vertical_load(vertical_list(k), top->id, -f - g * gamma);
    if (const Mv_Mesh_Node* b = find_node(w->xg, w->yg, w->z0, 0.01)) {
      // With no slab on top, nothing was put on the upper node, so the factor 2 brings the whole
      // weight down to the base.
      const double amount = -g * gamma * (c == nullptr ? 2.0 : 1.0);
      const Mv_Topology_Ceiling* below = find_ceiling_at(w->z0, t);
      // A base resting on a slab passes its load to the slab's mid-plane node, the one
      // link_wall_to_support ties to the storey below. A supported base, or one without a slab,
      // takes the load directly.
      if (b->support != 0 || below == nullptr) {
        add_vertical_load(vertical_list(k), b->id, amount);
      } else if (const Mv_Mesh_Node* cn =
                     find_node(w->xg, w->yg, w->z0 - ceiling_thickness(below) / 2.0, 0.01)) {
        add_vertical_load(vertical_list(k), cn->id, amount);
      }
    }
  }

  CString unsupported;
  for (int i = 0; i < infill_walls.GetSize(); ++i) {
    Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(infill_walls, i);
    if (w == nullptr) continue;
    Mv_Topology_Ceiling* below = find_ceiling_at(w->z0, t);
    const double z = below != nullptr ? w->z0 - ceiling_thickness(below) / 2.0 : w->z0;
    if (w->material_id == -1) {
      CString message;
      message.Format("%s%d", text(30725).GetString(), w->id);
      report(message, 16);
      return false;
    }
    Mv_Mesh_Node* n = find_node(w->xg, w->yg, z, 0.01);
    if (n != nullptr) {
      bool known = false;
      for (int j = 0; j < w->mesh_ids.GetSize() && !known; ++j) known = w->mesh_ids[j] == n->id;
      if (!known) w->mesh_ids.Add(n->id);
    } else {
      n = new_node(w->xg, w->yg, z);
      w->mesh_ids.Add(n->id);
      if (below != nullptr) {
        below->mesh_ids.Add(n->id);
      } else {
        // With no slab beneath, the new node becomes a support. A wall that is not at the lowest
        // base is also named in the warning below, but the run goes on.
        n->support = 1;
        if (!mv_within(w->z0 - lowest_wall_base, t)) unsupported.AppendFormat("%d,  ", w->id);
      }
    }
    // An infill wall whose material is not found still gets a load entry, with the value 0.
    Mv_Material_Object* m = doc.find_material(w->material_id);
    const double weight = m != nullptr ? m->get_weight() : 0.0;
    add_vertical_load(vertical_list(k), n->id,
                      -w->thickness * w->length * w->height * weight * 9.81 / 1000.0 * gamma);
  }
  if (!unsupported.IsEmpty())
    report("Warning: There is no wall or ceiling under these walls and they are not at the bottom of the "
           "construction :" +
               unsupported,
           16);
  return true;
}

std::vector<std::pair<double, double>> Mv_Mesh_Generator::storey_zones() const {
  std::vector<std::pair<double, double>> zones;
  if (master_nodes.GetSize() == 0) return zones;
  const Mv_Mesh_Node* first = node_by_id(master_nodes[0]);
  const double z1 = first != nullptr ? first->z : 0.0;
  int n = 0;
  double hs = 0.0;
  for (int i = 0; i < structural_walls.GetSize(); ++i) {
    const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
    if (w != nullptr && w->z0 < z1) {
      ++n;
      hs += w->height;
    }
  }
  // Without walls below the first master node the first zone starts at the lowest wall base.
  double b = n > 0 ? z1 - hs / (2.0 * n) : lowest_wall_base;
  for (int j = 0; j < master_nodes.GetSize(); ++j) {
    const Mv_Mesh_Node* mj = node_by_id(master_nodes[j]);
    if (mj == nullptr) {
      // An empty zone keeps the indexes in step with master_nodes, which the callers rely on when
      // they read zones[j].
      zones.emplace_back(b, b);
      continue;
    }
    const Mv_Mesh_Node* next = j + 1 < master_nodes.GetSize() ? node_by_id(master_nodes[j + 1]) : nullptr;
    const double u = next != nullptr ? (mj->z + next->z) / 2.0 : mj->z + 9999999.0;
    zones.emplace_back(b, u);
    b = u;
  }
  return zones;
}

// EN 1998-1 4.3.2 measures the accidental eccentricity from the centre of mass; the
// storey's masses are those of its lateral pattern (the pushover vertical loads of its
// zone), each at its node's plan position.
void Mv_Mesh_Generator::place_master_nodes_at_mass_centres() {
  // The pushover vertical loads must be in place first, as without them no storey has mass and
  // nothing moves. The zones stay valid throughout, because a master node is shifted or replaced
  // at its own height.
  const std::vector<std::pair<double, double>> zones = storey_zones();
  const Mv_ObjectList& vertical = loads(MV_LOADS_VERTICAL_PUSHOVER);
  for (int j = 0; j < master_nodes.GetSize() && j < static_cast<int>(zones.size()); ++j) {
    Mv_Mesh_Node* master = node_by_id(master_nodes[j]);
    if (master == nullptr) continue;
    double mass = 0.0, mx = 0.0, my = 0.0;
    for (int i = 0; i < vertical.GetSize(); ++i) {
      const Mv_Mesh_NodeLoad* l = mv_list_at<Mv_Mesh_NodeLoad>(vertical, i);
      const Mv_Mesh_Node* node = l != nullptr ? node_by_id(l->node_id) : nullptr;
      if (node == nullptr || !(zones[j].first <= node->z && node->z < zones[j].second)) continue;
      const double m = std::fabs(l->value);
      mass += m;
      mx += m * node->x;
      my += m * node->y;
    }
    // A storey without mass keeps its master node at the slab's centroid.
    if (mass <= 0.0) continue;
    const double cx = mx / mass, cy = my / mass;
    if (std::fabs(cx - master->x) <= 1e-9 && std::fabs(cy - master->y) <= 1e-9) continue;
    Mv_Topology_Ceiling* ceiling = nullptr;
    Mv_Mesh_RigidLink* diaphragm = nullptr;
    for (int i = 0; i < doc.Mv_ProjectDocument::ceilings.GetSize() && diaphragm == nullptr; ++i) {
      Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, i);
      if (c == nullptr) continue;
      for (int k = 0; k < links().GetSize(); ++k) {
        Mv_Mesh_RigidLink* r = mv_list_at<Mv_Mesh_RigidLink>(links(), k);
        // The slab's diaphragm is recognised by the link id stored in the ceiling and by having
        // the master as its first node.
        if (r != nullptr && r->id == c->mesh_link_id && r->nodes.GetSize() > 0 && r->nodes[0] == master->id) {
          ceiling = c;
          diaphragm = r;
          break;
        }
      }
    }
    // Shared: a member ends at the node, or a link other than the diaphragm holds it.
    bool shared = false;
    for (int i = 0; i < members().GetSize() && !shared; ++i)
      if (const Mv_Mesh_Element* e = mv_list_at<Mv_Mesh_Element>(members(), i))
        shared = e->node_i == master->id || e->node_j == master->id;
    for (int i = 0; i < links().GetSize() && !shared; ++i) {
      const Mv_Mesh_RigidLink* r = mv_list_at<Mv_Mesh_RigidLink>(links(), i);
      if (r == nullptr || r == diaphragm) continue;
      for (int k = 0; k < r->nodes.GetSize() && !shared; ++k) shared = r->nodes[k] == master->id;
    }
    // An unshared node can simply be moved. Moving a shared one would drag along the members or
    // links attached to it, so it stays put, and without a diaphragm no replacement is made
    // either.
    if (!shared || diaphragm == nullptr) {
      if (!shared) {
        master->x = cx;
        master->y = cy;
      }
      continue;
    }
    Mv_Mesh_Node* centre = new_node(cx, cy, master->z);
    if (ceiling != nullptr) ceiling->mesh_ids.Add(centre->id);
    // Goes in at index 0, the place where a diaphragm's master is looked for. The old master stays
    // in the link as one of its other nodes.
    diaphragm->nodes.InsertAt(0, centre->id);
    // Entries for the old node must follow to the new one, since build_lateral_pattern finds them
    // by the id held in master_nodes.
    Mv_ObjectList& pattern = loads(MV_LOADS_PATTERN_2);
    for (int i = 0; i < pattern.GetSize(); ++i)
      if (Mv_Mesh_NodeLoad* l = mv_list_at<Mv_Mesh_NodeLoad>(pattern, i))
        if (l->node_id == master->id) l->node_id = centre->id;
    master_nodes[j] = centre->id;
  }
}

// Fills entries already in the target list and creates none. Each storey's mass is the sum of its
// vertical loads; pattern 1 also scales it by height, and the largest value becomes 1. Masses of
// 800 and 600 at z = 3 and 6 give 400 and 600, so 0.667 and 1, in pattern 1, and 1 and 0.75 in
// pattern 2.
void Mv_Mesh_Generator::build_lateral_pattern(int pattern) {
  Mv_ObjectList& target = loads(pattern == 1 ? MV_LOADS_PATTERN_1 : MV_LOADS_PATTERN_2);
  if (master_nodes.GetSize() == 0) return;
  const std::vector<std::pair<double, double>> zones = storey_zones();
  double zmax = 0.0;
  const Mv_ObjectList& vertical = loads(MV_LOADS_VERTICAL_PUSHOVER);
  for (int j = 0; j < master_nodes.GetSize(); ++j) {
    const Mv_Mesh_Node* mj = node_by_id(master_nodes[j]);
    if (mj == nullptr) continue;
    const double b = zones[j].first, u = zones[j].second;
    double mass = 0.0;
    for (int i = 0; i < vertical.GetSize(); ++i) {
      const Mv_Mesh_NodeLoad* l = mv_list_at<Mv_Mesh_NodeLoad>(vertical, i);
      const Mv_Mesh_Node* node = l != nullptr ? node_by_id(l->node_id) : nullptr;
      if (node != nullptr && b <= node->z && node->z < u) mass += std::fabs(l->value);
    }
    for (int i = 0; i < target.GetSize(); ++i)
      if (Mv_Mesh_NodeLoad* l = mv_list_at<Mv_Mesh_NodeLoad>(target, i))
        if (l->node_id == mj->id) l->value = mass;
    if (j == 0 || mj->z > zmax) zmax = mj->z;
  }
  // zmax has to be complete before this scaling, so it runs after the storey loop.
  if (pattern == 1 && zmax != 0.0)
    for (int i = 0; i < target.GetSize(); ++i)
      if (Mv_Mesh_NodeLoad* l = mv_list_at<Mv_Mesh_NodeLoad>(target, i))
        if (const Mv_Mesh_Node* node = node_by_id(l->node_id)) l->value *= node->z / zmax;
  double largest = 0.0;
  for (int i = 0; i < target.GetSize(); ++i)
    if (const Mv_Mesh_NodeLoad* l = mv_list_at<Mv_Mesh_NodeLoad>(target, i))
      if (i == 0 || l->value > largest) largest = l->value;
  // Without any vertical load the pattern stays at 0.
  if (largest != 0.0)
    for (int i = 0; i < target.GetSize(); ++i)
      if (Mv_Mesh_NodeLoad* l = mv_list_at<Mv_Mesh_NodeLoad>(target, i)) l->value /= largest;
}

bool Mv_Mesh_Generator::add_window_self_weight(int k, double t) {
  // Holds the 0.5 that shares each part of the window between its two ends, so the forces below
  // are per end.
  const double q = 0.5 * 0.00981 * self_weight_factor(k);
  Mv_ObjectList& list = loads(vertical_list(k));
  for (int i = 0; i < doc.windows.GetSize(); ++i) {
    const Mv_Topology_Window* o = mv_list_at<Mv_Topology_Window>(doc.windows, i);
    if (o == nullptr) continue;
    double x1, y1, x2, y2;
    mv_axis_ends(o, x1, y1, x2, y2);
    Mv_Material_Object* material = doc.find_material(o->material_id);
    const double w = material != nullptr ? material->get_weight() : 0.0;
    const double L = o->length, T = o->thickness, H = o->height, hp = o->parapet_height, ho = o->opening_height;
    auto append = [&](const Mv_Mesh_Node* n, double force) {
      mv_list_append(list, new Mv_Mesh_NodeLoad(n->id, force, 3));
    };
    auto missing_neighbour = [&]() {
      CString message;
      message.Format("%s%ld", text(32903).GetString(), static_cast<long>(o->id));
      report(message, 16);
      return false;
    };

    double fp = 0.0;
    if (find_ceiling_at(o->z0 + H, t) != nullptr) {
      if (o->material_id == -1) {
        CString message;
        message.Format("%s. Window ID %ld", text(30612).GetString(), static_cast<long>(o->id));
        report(message, 16);
        return false;
      }
      fp = -T * hp * L * w * q;
    }
    // A parapet above 0.1 must have a node at mid-height on both sides, and a missing one stops
    // the method with a message. Missing nodes at the lintel or the strip above are skipped
    // silently.
    if (hp > 0.1) {
      const Mv_Mesh_Node* n1 = find_node(x1, y1, o->z0 + hp / 2.0, 0.01);
      if (n1 == nullptr || material == nullptr) return missing_neighbour();
      append(n1, fp);
      const Mv_Mesh_Node* n2 = find_node(x2, y2, o->z0 + hp / 2.0, 0.01);
      if (n2 == nullptr) return missing_neighbour();
      append(n2, fp);
    }
    const Mv_Material_Lintel* lintel = nullptr;
    for (int j = 0; j < doc.lintels.GetSize() && lintel == nullptr && o->lintel_material_id != -1; ++j) {
      const Mv_Material_Lintel* l = mv_list_at<Mv_Material_Lintel>(doc.lintels, j);
      if (l != nullptr && l->id == o->lintel_material_id) lintel = l;
    }
    if (lintel != nullptr) {
      const Mv_Material_Concrete* concrete = doc.find_concrete(lintel->concrete_id);
      const double fl =
          concrete != nullptr ? -lintel->b * lintel->h * L * const_cast<Mv_Material_Concrete*>(concrete)->get_weight() * q
                              : 0.0;
      // Mid-height of the lintel, the same level at which link_wall_to_lintels looks for the
      // lintel member.
      const double zl = o->z0 + hp + ho + lintel->h / 2.0;
      if (const Mv_Mesh_Node* n1 = find_node(x1, y1, zl, 0.01)) append(n1, fl);
      if (const Mv_Mesh_Node* n2 = find_node(x2, y2, zl, 0.01))
        if (concrete != nullptr) append(n2, fl);
      // The strip of wall left above the lintel: 2.8 - (1.3 + 0.9 + 0.2) = 0.4, loaded at its
      // mid-height, z0 + 2.6. With T = 0.3, L = 1.2, w = 1800 and a factor of 1, each end takes
      // about -1.27.
      const double j = H - (ho + hp + lintel->h);
      if (j >= 0.00999988079071045) {
        const double fm = -j * T * L * w * q;
        if (const Mv_Mesh_Node* n1 = find_node(x1, y1, o->z0 + H - j / 2.0, 0.01)) append(n1, fm);
        if (const Mv_Mesh_Node* n2 = find_node(x2, y2, o->z0 + H - j / 2.0, 0.01)) append(n2, fm);
      }
    } else {
      // Without a lintel the strip reaches down to the top of the opening, and no minimum height
      // applies.
      const double j = H - hp - ho;
      const double fm = -j * T * L * w * q;
      if (const Mv_Mesh_Node* n1 = find_node(x1, y1, o->z0 + H - j / 2.0, 0.01)) append(n1, fm);
      if (const Mv_Mesh_Node* n2 = find_node(x2, y2, o->z0 + H - j / 2.0, 0.01)) append(n2, fm);
    }
  }
  return true;
}
