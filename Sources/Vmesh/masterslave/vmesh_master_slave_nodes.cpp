// Pairing of slave and master nodes through the octree: the nearest acceptable
// candidate within a twentieth of the mean element size, refused when a second one is
// nearly as close, and chains of relations refused.
#include <cmath>
#include <cstdint>

#include "Vmesh/vmesh_master_slave.h"
#include "Vmesh/zelto_glue.h"

// State shared by the pairing calls. The functions below only ever raise largest_distance2, which
// is a squared length, and none of them resets it between runs.
vmesh_master_slave_rec vmesh_master_slave;

namespace {

int no_flags(int, const void*) { return 0; }
// Never null, so flags_of can call it without a check; until a function is set, nothing is
// restricted.
vmesh_master_slave_flags_fn entity_flags = no_flags;

// Kinds that can carry master and slave flags. Nodes on any other kind, such as a region, always
// count as unflagged.
bool geometric(int kind) {
  return kind == VMESH_VERTEX || kind == VMESH_CURVE || kind == VMESH_SURFACE || kind == VMESH_PATCH ||
         kind == VMESH_SHELL;
}
int flags_of(const vmesh_node_rec* n) { return geometric(n->type) ? entity_flags(n->type, n->entity) : 0; }
// Every entity record begins with its id.
int32_t entity_id(const void* entity) { return entity != nullptr ? *static_cast<const int32_t*>(entity) : 0; }

double dist2(const double* a, const double* b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

vmesh_node_rec* other_end(const vmesh_edge_rec* e, const vmesh_node_rec* n) {
  // Relies on n being one of the two ends; otherwise node[0] is returned.
  return e->node[0] == n ? e->node[1] : e->node[0];
}

// Neighbours carry a negated edge count while their node is matched.
void flip_neighbours(const vmesh_node_rec* n) {
  // A second call undoes the first, so the calls come in pairs around a search. A neighbour has at
  // least this one edge, so its flipped count is below 0 and can be recognised.
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    vmesh_node_rec* o = other_end(static_cast<vmesh_edge_rec*>(l->item), n);
    o->num_edges = static_cast<int16_t>(-o->num_edges);
  }
}

// Calls visit for every candidate in the terminal octants at the node's point.
template <class Visit>
void for_each_candidate(vmesh_node_rec* n, Visit visit) {
  vmesh_octant_rec* octants[8] = {};
  // A paired node's octant field holds its master or its slave list.
  const bool paired = n->id < 0 || n->master == n;
  // Only an unpaired node can start from its own octant; the others search down from the root.
  vmesh_octant_rec* start = !paired && n->octant != nullptr ? n->octant : vmesh_mesh.root_octant;
  const int count = vmesh_locate_point_octant(start, octants, n->point, 0.1);
  for (int k = 0; k < count && k < 8; ++k) {
    if (octants[k] == nullptr || octants[k]->links == nullptr) continue;
    const vmesh_octant_link_rec* links = octants[k]->links;
    for (int i = links->node_count - 1; i >= 0; --i) {
      vmesh_node_rec* c = links->nodes[i];
      // Skips the node itself and the neighbours flipped by flip_neighbours, so two ends of one
      // edge are never paired.
      if (c == n || c->num_edges < 0) continue;
      visit(c);
    }
  }
}

bool on_restricted(const vmesh_node_rec* n, const vmesh_node_rec* c) {
  // On the same kind of entity the candidate passes if that entity's id is 0 or negative, or if
  // the kind carries no flags at all.
  if (c->type == n->type) return !geometric(c->type) || entity_id(c->entity) <= 0;
  // A vertex or curve node may also border the wanted entity, which the mesh around it has to
  // show. This relies on the kinds before VMESH_SURFACE having smaller values.
  if ((c->type != VMESH_VERTEX && c->type != VMESH_CURVE) || n->type < VMESH_SURFACE) return false;
  const bool any = n->type != VMESH_SURFACE && n->type != VMESH_PATCH && n->type != VMESH_SHELL;
  auto fits = [&](int type, const void* entity) { return type == n->type && (any || entity_id(entity) <= 0); };
  // One edge, face or quad that fits is enough. For a node on a surface, a curve node passes as
  // soon as something next to it lies on a surface with id 0 or below.
  for (vmesh_record_list_rec* l = c->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (fits(e->type, e->entity)) return true;
    for (vmesh_face_rec* face : vmesh_edge_faces(e)) {
      if (fits(face->type, face->entity)) return true;
    }
    for (vmesh_record_list_rec* q = vmesh_edge_quads(e); q != nullptr; q = q->next) {
      auto* quad = static_cast<vmesh_quad_rec*>(q->item);
      if (fits(quad->type, quad->entity)) return true;
    }
  }
  return false;
}

// Keeps the two smallest squared distances. Starting from 100, the values 4, 1, 2 leave best = 1
// and second = 2. An equal distance goes to second, so a tie shows up as a gap of 0.
struct nearest {
  double best, second;
  vmesh_node_rec* node = nullptr;
  void take(vmesh_node_rec* c, double d) {
    if (d < best) {
      second = best, best = d, node = c;
    } else if (d < second) {
      second = d;
    }
  }
};

// Start value of the searches: a candidate at the root octant's size or farther is not taken.
double root2() { return vmesh_mesh.root_size * vmesh_mesh.root_size; }

// s = the two sizes summed in single precision.
double size_sum(const vmesh_node_rec* a, const vmesh_node_rec* b) { return static_cast<double>(a->size + b->size); }
// Both sides are squared. With sizes 1 and 1 the sum s is 2, so the reach is 0.1 and a best above
// 0.01 is refused.
bool beyond_reach(double best, double s) { return best > 0.05 * 0.05 * s * s; }

// The running minimum comes in as m, which lets calls be chained over several nodes; a node
// without edges returns it unchanged.
double shortest_edge2(double m, const vmesh_node_rec* n) {
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    m = std::fmin(m, dist2(e->node[0]->point, e->node[1]->point));
  }
  return m;
}

bool ambiguous(double best, double second, double s, const vmesh_node_rec* a, const vmesh_node_rec* b) {
  // The gap is measured between real distances, so the roots are needed here.
  const double mean = 0.5 * s, diff = std::sqrt(second) - std::sqrt(best);
  if (!(diff < 0.01 * mean)) return false;
  const double m = shortest_edge2(shortest_edge2(mean * mean, a), b);
  // Two candidates are too close when their gap is also under a tenth of the shortest edge at
  // either node, capped by the mean size. With mean 1 and a gap of 0.005, a shortest edge of 1
  // gives 0.000025 < 0.01 and is refused; one of 0.04 gives a limit of 0.000016 and is accepted.
  return diff * diff < m * (0.1 * 0.1);
}

int kind_offset(int kind) {
  switch (kind) {
    case VMESH_VERTEX: return 0;
    case VMESH_CURVE: return 1;
    case VMESH_SURFACE: return 2;
    case VMESH_PATCH: return 3;
    case VMESH_SHELL: return 4;
    default: return -1;
  }
}

// The number tables are indexed by kind_offset, in the order vertex, curve, surface, patch, shell.
// A node on another kind has no entry and raises 3864.
[[noreturn]] void fail_at(const vmesh_node_rec* n, const int (&numbers)[5], bool with_point) {
  const int k = kind_offset(n->type);
  if (k < 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_master_slave", nullptr);
  const long id = n->id < 0 ? -n->id : n->id;
  if (with_point)
    VMESH_ERROR(VMESH_MANIP_ERROR, numbers[k], "vmesh_master_slave", "%ld %ld %10.3e %10.3e %10.3e", id,
                static_cast<long>(entity_id(n->entity)), n->point[0], n->point[1], n->point[2]);
  VMESH_ERROR(VMESH_MANIP_ERROR, numbers[k], "vmesh_master_slave", "%ld %ld", id,
              static_cast<long>(entity_id(n->entity)));
}

constexpr int kMasterNotFound[5] = {3998, 3999, 4000, 4001, 4002};
constexpr int kSlaveNotFound[5] = {4003, 4004, 4187, 4188, 4189};
constexpr int kAmbiguousMaster[5] = {4205, 4206, 4207, 4208, 4209};
constexpr int kAmbiguousSlave[5] = {4210, 4211, 4212, 4213, 4214};

void raise_distance(const vmesh_node_rec* a, const vmesh_node_rec* b) {
  const double d = dist2(a->point, b->point);
  if (d > vmesh_master_slave.largest_distance2) vmesh_master_slave.largest_distance2 = d;
}

}  // namespace

void vmesh_set_master_slave_flags(vmesh_master_slave_flags_fn flags) {
  entity_flags = flags != nullptr ? flags : no_flags;
}

int vmesh_get_master_slave_flags(int kind, const void* entity) {
  return geometric(kind) ? entity_flags(kind, entity) : 0;
}

void vmesh_set_master_node(vmesh_node_rec* master, vmesh_node_rec* slave) {
  // Must be applied once per slave, as a second call would make the id positive again.
  slave->id = -slave->id;
  // The slave gives up its octant pointer for the master. The master does not learn of the slave
  // here.
  slave->octant = reinterpret_cast<vmesh_octant_rec*>(master);
}

void vmesh_add_slave_node(vmesh_node_rec* master, vmesh_node_rec* slave) {
  vmesh_set_master_node(master, slave);
  if (master->master != master) {
    master->master = master;
    // On the first slave the field still holds an octant, which would otherwise be read as the
    // head of a slave list.
    master->octant = nullptr;
  }
  auto* slaves = reinterpret_cast<vmesh_list_rec*>(master->octant);
  vmesh_add_item_to_head(&slaves, slave);
  master->octant = reinterpret_cast<vmesh_octant_rec*>(slaves);
}

void vmesh_locate_master_node(vmesh_node_rec* n, int restriction) {
  if (n->id == 0) return;
  flip_neighbours(n);
  nearest near{root2(), root2()};
  for_each_candidate(n, [&](vmesh_node_rec* c) {
    if (restriction == 1 && !on_restricted(n, c)) return;
    if ((flags_of(c) & (VMESH_MS_NO_MASTER | VMESH_MS_SLAVE)) != 0) return;
    near.take(c, dist2(n->point, c->point));
  });
  // The edge counts are restored before any of the errors below can leave the function.
  flip_neighbours(n);
  if (near.node == nullptr) fail_at(n, kMasterNotFound, true);
  const double s = size_sum(near.node, n);
  if (beyond_reach(near.best, s)) fail_at(n, kMasterNotFound, true);
  if (ambiguous(near.best, near.second, s, n, near.node)) fail_at(n, kAmbiguousMaster, false);
  // Links one way only; vmesh_mark_master_node later enters the node in the master's slave list.
  vmesh_set_master_node(near.node, n);
  raise_distance(near.node, n);
}

void vmesh_locate_slave_node(vmesh_node_rec* m) {
  if (m->id == 0) return;
  flip_neighbours(m);
  double linked_d = root2();
  vmesh_node_rec* linked = nullptr;
  // Slaves this master already has are kept apart from the other candidates, so that an existing
  // link is recognised instead of being treated as a rival.
  nearest free{root2(), root2()};
  for_each_candidate(m, [&](vmesh_node_rec* c) {
    if ((flags_of(c) & (VMESH_MS_NO_SLAVE | VMESH_MS_MASTER)) != 0) return;
    const double d = dist2(m->point, c->point);
    if (c->id < 0 && vmesh_get_master_of(c) == m) {
      if (d < linked_d) linked_d = d, linked = c;
    } else {
      free.take(c, d);
    }
  });
  flip_neighbours(m);
  vmesh_node_rec* chosen = free.node;
  double best = free.best, second = free.second;
  if (linked != nullptr) {
    if (free.node != nullptr && free.best < linked_d) {
      second = linked_d;
    } else {
      // The existing slave is nearest. It still has to pass the reach test, and then the function
      // returns without linking again.
      chosen = linked, best = linked_d, second = free.node != nullptr ? free.best : root2();
    }
  }
  if (chosen == nullptr) fail_at(m, kSlaveNotFound, true);
  const double s = size_sum(chosen, m);
  if (beyond_reach(best, s)) fail_at(m, kSlaveNotFound, true);
  if (chosen->id < 0) {
    vmesh_node_rec* present = vmesh_get_master_of(chosen);
    // A slave can have one master only, so a nearest node that belongs to another is refused.
    if (present != m)
      VMESH_ERROR(VMESH_MANIP_ERROR, 4221, "vmesh_locate_slave_node", "%ld %ld %ld", static_cast<long>(present->id),
                  static_cast<long>(m->id), static_cast<long>(-chosen->id));
    return;
  }
  // The nearest node has slaves of its own, and making it a slave would create a chain.
  if (chosen->master == chosen)
    VMESH_ERROR(VMESH_MANIP_ERROR, 4225, "vmesh_locate_slave_node", "%ld %ld", static_cast<long>(chosen->id),
                static_cast<long>(m->id));
  // Reached only for a new link, as an existing one has returned above.
  if (ambiguous(best, second, s, chosen, m)) fail_at(m, kAmbiguousSlave, false);
  vmesh_add_slave_node(m, chosen);
  raise_distance(m, chosen);
}

void vmesh_mark_master_node(vmesh_node_rec* s) {
  if (s->id == 0) return;
  vmesh_node_rec* p = vmesh_get_master_of(s);
  // Whether the master has itself become a slave is certain only once all masters have been
  // located, so this step belongs after those searches.
  if (p->id < 0)
    VMESH_ERROR(VMESH_MANIP_ERROR, 4229, "vmesh_mark_master_node", "%ld %ld", static_cast<long>(-p->id),
                static_cast<long>(s->id < 0 ? -s->id : s->id));
  if (p->master != p) {
    p->master = p;
    p->octant = nullptr;
  }
  auto* slaves = vmesh_get_slaves_of(p);
  // Nothing here checks whether s is already listed, so the function is meant to be called once
  // for each slave.
  vmesh_add_item_to_head(&slaves, s);
  p->octant = reinterpret_cast<vmesh_octant_rec*>(slaves);
}
