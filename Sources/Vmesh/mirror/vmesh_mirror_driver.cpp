// The copy of a source surface's, patch's or shell's mesh onto its mirror image: the
// boundary nodes of both parameterised (a surface on its square, a patch in its plane's
// frame, a shell on its background surface), the mirror mapping fitted to them when the
// image is no simple mirror, the image's boundary linked to the source's, then the
// interior copied.
#include <unordered_set>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_mirror_mesh.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Being declared noreturn, it lets callers go on without a return of their own, as in the null
// checks that are followed at once by a use of the pointer.
[[noreturn]] void unexpected(const char* routine) { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr); }

// The nodes of a curve from its start: the start vertex's node, then the second node of
// every edge.
template <class Fn>
void each_curve_node(vmesh_curve_rec* c, Fn fn) {
  // Neighbouring edges share a node, so taking the first node once and then each second node gives
  // n + 1 calls for n edges: 3 edges give 4 nodes. An empty listing gives no call, and on a closed
  // curve the start node comes up again at the end.
  vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(c);
  for (int i = 1; i <= edges->count; ++i) {
    auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(edges, i));
    // A record with id 0 is an error inside a curve's listing, whereas the copy of interior nodes
    // and elements just skips such records.
    if (e->id == 0) unexpected("vmesh_build_data_mirror_surface");
    if (i == 1) fn(e->node[0]);
    fn(e->node[1]);
  }
}

// The outline of a surface takes its four sides unchecked and later loops dereference them, so
// this test has to come first.
bool complete(const vmesh_surface_rec* s) {
  for (const vmesh_curve_rec* c : s->curve)
    if (c == nullptr) return false;
  return true;
}

// The curves an entity's mesh is bounded by, in pairing order, and its fixed vertices.
struct outline {
  // The index is the pairing key: curve i of the image belongs to curve i of the source. Both
  // outlines must therefore come from the same builder, and a change of order there changes it for
  // both at once.
  std::vector<vmesh_curve_rec*> curves;
  std::vector<vmesh_vertex_rec*> vertices;
};

template <class T>
void append(std::vector<T*>& to, const vmesh_list_rec* list) {
  for (const vmesh_list_rec* l = list; l != nullptr; l = l->next) to.push_back(static_cast<T*>(l->item));
}

// A surface: its four sides, then the fixed curves; the fixed vertices.
outline outline_of(const vmesh_surface_rec* s) {
  outline o{{s->curve[0], s->curve[1], s->curve[2], s->curve[3]}, {}};
  append(o.curves, s->fixed_curves);
  append(o.vertices, s->fixed_vertices);
  return o;
}

// A patch or shell: both lists of boundary curves, then the fixed curves; the fixed vertices.
template <class E>
outline outline_of(const E* e) {
  // The order positive, negative, fixed is the one in which the chain code ties the boundary
  // curves, so equal positions here name curves that were linked to each other.
  outline o;
  append(o.curves, e->curves_pos);
  append(o.curves, e->curves_neg);
  append(o.curves, e->fixed_curves);
  append(o.vertices, e->fixed_vertices);
  return o;
}

// Curves failing this test are left out of the parameterisation and of the fit.
bool meshed_curve(const vmesh_curve_rec* c) { return c->is_virtual == 0 && c->collapsed == 0; }

// The mapping from the source's square to the image's, fitted to the boundary nodes of
// paired curves and fixed vertices (each node once), with the corrections of the
// source's interior nodes.
void build_mirror_mapping(const outline& image, const outline& source, vmesh_pool_rec* source_nodes, int mapped) {
  if (image.curves.size() != source.curves.size() || image.vertices.size() != source.vertices.size())
    unexpected("vmesh_assemble_least_square_system_mirror_curve");
  // Sums of an earlier fit would otherwise mix into this one; the simple flag survives the
  // clearing.
  vmesh_clear_mirror_system();
  std::unordered_set<vmesh_node_rec*> seen;
  auto pair = [&](vmesh_node_rec* a, vmesh_node_rec* b) {
    // The source node is the key. A corner shared by two curves, or a node shared by two edges,
    // would otherwise enter the sums twice and pull the fit towards itself. Four sides of one edge
    // each offer 8 edge ends but only 4 distinct nodes.
    if (seen.insert(b).second) vmesh_assemble_least_square_system_mirror_node(a, b);
  };
  for (size_t i = 0; i < image.curves.size(); ++i) {
    if (!meshed_curve(image.curves[i])) continue;
    vmesh_pool_rec* a = vmesh_get_curve_edge_listing(image.curves[i]);
    vmesh_pool_rec* b = vmesh_get_curve_edge_listing(source.curves[i]);
    // Edges are matched by position, so unequal counts mean that the two curves weren't meshed
    // alike and no pairing exists.
    if (a->count != b->count) unexpected("vmesh_assemble_least_square_system_mirror_curve");
    for (int k = 1; k <= a->count; ++k) {
      auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(a, k));
      auto* f = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(b, k));
      if (e->id == 0 || f->id == 0) unexpected("vmesh_assemble_least_square_system_mirror_curve");
      // First node goes with first node and second with second, which needs both edge listings to
      // run in the same direction.
      for (int end = 0; end < 2; ++end) pair(e->node[end], f->node[end]);
    }
  }
  for (size_t i = 0; i < image.vertices.size(); ++i)
    if (image.vertices[i]->is_virtual == 0) pair(image.vertices[i]->node, source.vertices[i]->node);
  // The solution must be there before the smoothing, because the corrections are measured against
  // the fitted mapping.
  vmesh_solve_mirror_system();
  vmesh_smooth_mirror_uv_corrections(source_nodes, mapped);
}

// The boundary of the image linked to the source's, position by position.
void link_outlines(const outline& image, const outline& source) {
  if (image.curves.size() != source.curves.size() || image.vertices.size() != source.vertices.size())
    unexpected("vmesh_mirror_data_curve");
  // Collapsed curves are left out here, while virtual ones are turned away inside the call.
  for (size_t i = 0; i < image.curves.size(); ++i)
    if (image.curves[i]->collapsed == 0) vmesh_mirror_data_curve(image.curves[i], source.curves[i]);
  for (size_t i = 0; i < image.vertices.size(); ++i) vmesh_mirror_data_vertex(image.vertices[i], source.vertices[i]);
}

// The boundary nodes of a patch or shell given their parameters by the kind's rule.
template <class E, class Rule>
void parameterise(const E* e, Rule rule) {
  const outline o = outline_of(e);
  std::vector<vmesh_vertex_rec*> vertices;
  append(vertices, e->vertices);
  // A vertex's node can be met again as the end of a curve, so the rule may run more than once for
  // a node and has to give the same result each time.
  vertices.insert(vertices.end(), o.vertices.begin(), o.vertices.end());
  for (vmesh_vertex_rec* v : vertices)
    if (v != nullptr && v->is_virtual == 0 && v->node != nullptr) rule(v->node);
  for (vmesh_curve_rec* c : o.curves) {
    if (!meshed_curve(c)) continue;
    each_curve_node(c, rule);
    c->mark = 0;
  }
}

void set_current(vmesh_surface_rec* s) { vmesh_set_current_surface(s); }
void set_current(vmesh_patch_rec* p) { vmesh_set_current_patch(p); }
void set_current(vmesh_shell_rec* h) { vmesh_set_current_shell(h); }

// For the current image: both boundaries parameterised and the mapping
// fitted when the image is no simple mirror, then the image's boundary linked.
template <class E>
void mirror_sheet_mesh(E* (*source_of)(E*), void (*build)(int), void (*mapping)(), const char* routine) {
  auto* p = static_cast<E*>(vmesh_current.entity);
  E* q = source_of(p);
  if (q == nullptr) unexpected(routine);
  // A weak link is not treated as simple even if its simple flag is set, so it goes through the
  // fitted mapping.
  vmesh_mirror_system.simple = p->mirror_simple != 0 && p->mirror_weak == 0 ? 1 : 0;
  // The mapping serves only interior nodes, so a source without them needs no fit.
  if (vmesh_mirror_system.simple == 0 && q->node_listing != nullptr && q->node_listing->count != 0) {
    // Selecting the source overwrites the shared current entity, so the image's state is kept by
    // value and put back. The image has to be current again for its own build and for the mapping,
    // which takes the current entity as the image.
    const vmesh_current_entity_rec image = vmesh_current;
    set_current(q);
    build(1);
    vmesh_current = image;
    build(1);
    mapping();
  }
  // Done for simple mirrors too: copied edges and elements reach the image's boundary only through
  // these links.
  link_outlines(outline_of(p), outline_of(q));
}

}  // namespace

// The unnamed argument is there so that the routine fits the build pointer shared by the three
// kinds; the mode passed on is fixed at 1.
void vmesh_build_data_mirror_surface(int) {
  auto* s = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
  if (!complete(s)) unexpected("vmesh_build_data_mirror_surface");
  vmesh_build_data_surface_mode(1);
  for (vmesh_curve_rec* c : outline_of(s).curves) c->mark = 0;
}

// The image must be current and its mirror surface set, which the driver checks before it calls
// this.
void vmesh_build_surface_mirror_mapping() {
  auto* p = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
  build_mirror_mapping(outline_of(p), outline_of(p->mirror_surface), p->mirror_surface->node_listing, p->mapped);
}

void vmesh_mirror_data_vertex(vmesh_vertex_rec* image, vmesh_vertex_rec* source) {
  // Comes before the node test, so a virtual vertex without a node is no error.
  if (image->is_virtual != 0) return;
  if (source->node == nullptr || image->node == nullptr) unexpected("vmesh_mirror_data_vertex");
  // The pointer runs from source to image, against the direction of the mirror link, so that the
  // copy can go from a source node straight to its counterpart.
  source->node->master = image->node;
  image->node->renum = 0;
}

void vmesh_mirror_data_curve(vmesh_curve_rec* image, vmesh_curve_rec* source) {
  if (image->is_virtual != 0) return;
  vmesh_pool_rec* a = vmesh_get_curve_edge_listing(image);
  vmesh_pool_rec* b = vmesh_get_curve_edge_listing(source);
  if (a->count != b->count) unexpected("vmesh_mirror_data_curve");
  // The two end nodes are linked through the vertices, which leaves only the inner nodes to the
  // loop.
  vmesh_mirror_data_vertex(image->vertex1, source->vertex1);
  vmesh_mirror_data_vertex(image->vertex2, source->vertex2);
  for (int k = 1; k <= a->count; ++k) {
    auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(a, k));
    auto* f = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(b, k));
    if (e->id == 0 || f->id == 0) unexpected("vmesh_mirror_data_curve");
    // The first node of edge 1 is the start vertex's node and is already linked. With 3 edges the
    // inner nodes are the first nodes of edges 2 and 3.
    if (k > 1) {
      f->node[0]->master = e->node[0];
      e->node[0]->renum = 0;
    }
    // The copy of triangles and quadrilaterals looks up a source edge and follows this link to the
    // image edge, on which it then records the new element.
    vmesh_set_edge_master(f, e);
    e->mark = 0;
    vmesh_new_side_pair(e);
  }
}

void vmesh_mirror_surface_mesh() {
  auto* p = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
  vmesh_surface_rec* q = p->mirror_surface;
  if (q == nullptr) unexpected("vmesh_mirror_surface_mesh");
  // Both surfaces are tested up front because both outlines are read later; the null test on the
  // source has to precede this one.
  if (!complete(p) || !complete(q)) unexpected("vmesh_mirror_surface_mesh");
  mirror_sheet_mesh<vmesh_surface_rec>([](vmesh_surface_rec* s) { return s->mirror_surface; },
                                       vmesh_build_data_mirror_surface, vmesh_build_surface_mirror_mapping,
                                       "vmesh_mirror_surface_mesh");
}

// To be called after vmesh_mirror_surface_mesh with the same image still current, since it uses
// the boundary links and the simple flag set there.
void vmesh_mirror_surface_elements() {
  auto* p = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
  vmesh_surface_rec* q = p->mirror_surface;
  vmesh_mirror_elements(q->node_listing, q->edge_listing, q->face_listing, q->quad_listing);
}

void vmesh_build_data_mirror_patch(int) {
  parameterise(static_cast<vmesh_patch_rec*>(vmesh_current.entity), [](vmesh_node_rec* n) {
    if (n->id == 0) return;
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = n->point[k] - vmesh_current.origin[k];
    vmesh_position_rec* r = vmesh_new_position(n);
    // The parameters are the scalar products of the offset from the origin with the two scaled
    // axes. With origin (1,0,0) and axes (0.5,0,0) and (0,0.5,0), the point (2,1,0) has offset
    // (1,1,0) and gets u = 0.5, v = 0.5.
    r->u = d[0] * vmesh_current.scaled[0][0] + d[1] * vmesh_current.scaled[0][1] + d[2] * vmesh_current.scaled[0][2];
    r->v = d[0] * vmesh_current.scaled[1][0] + d[1] * vmesh_current.scaled[1][1] + d[2] * vmesh_current.scaled[1][2];
  });
}

void vmesh_build_data_mirror_shell(int) {
  auto* h = static_cast<vmesh_shell_rec*>(vmesh_current.entity);
  // A positive tolerance of the run takes precedence over the one in the settings.
  const double eps = vmesh_run.user_eps > 0.0 ? vmesh_run.user_eps : vmesh_settings.o.eps;
  parameterise(h, [&](vmesh_node_rec* n) {
    if (n->id == 0) return;
    vmesh_position_rec* r = vmesh_new_position(n);
    r->flag = 0;
    double uv[2];
    // The distance comes back squared, so it's compared with the squared tolerance: with eps 0.01
    // the limit is 0.0001. Only a node that close to the background surface takes the parameters
    // found.
    if (vmesh_get_shell_point_square_distance(h, n->point, uv) <= eps * eps) {
      r->u = uv[0], r->v = uv[1];
      return;
    }
    // The entity pointer is cast by the node's type below, so any type but vertex or curve has to
    // stop here.
    if (n->type != VMESH_VERTEX && n->type != VMESH_CURVE) unexpected("vmesh_build_data_mirror_shell_node");
    const int id = n->type == VMESH_VERTEX ? static_cast<vmesh_vertex_rec*>(n->entity)->id
                                           : static_cast<vmesh_curve_rec*>(n->entity)->id;
    if (vmesh_model.error_marker_flag == 0) {
      vmesh_add_error_shell(h);
      vmesh_add_error_node(n);
      vmesh_mark_error_point(n->point, 0.0);
    }
    VMESH_ERROR(VMESH_MANIP_ERROR, n->type == VMESH_VERTEX ? 3551 : 3552, "vmesh_build_data_mirror_shell_node",
                "%d %d %d", id, h->id, vmesh_current.surface != nullptr ? vmesh_current.surface->id : 0);
  });
}

void vmesh_build_patch_mirror_mapping() {
  auto* p = static_cast<vmesh_patch_rec*>(vmesh_current.entity);
  build_mirror_mapping(outline_of(p), outline_of(p->mirror_patch), p->mirror_patch->node_listing, p->mapped);
}

void vmesh_build_shell_mirror_mapping() {
  auto* h = static_cast<vmesh_shell_rec*>(vmesh_current.entity);
  build_mirror_mapping(outline_of(h), outline_of(h->mirror_shell), h->mirror_shell->node_listing, h->mapped);
}

void vmesh_mirror_patch_mesh() {
  mirror_sheet_mesh<vmesh_patch_rec>([](vmesh_patch_rec* p) { return p->mirror_patch; }, vmesh_build_data_mirror_patch,
                                     vmesh_build_patch_mirror_mapping, "vmesh_mirror_patch_mesh");
}

void vmesh_mirror_shell_mesh() {
  mirror_sheet_mesh<vmesh_shell_rec>([](vmesh_shell_rec* h) { return h->mirror_shell; }, vmesh_build_data_mirror_shell,
                                     vmesh_build_shell_mirror_mapping, "vmesh_mirror_shell_mesh");
}

void vmesh_mirror_patch_elements() {
  const auto* p = static_cast<vmesh_patch_rec*>(vmesh_current.entity);
  const vmesh_patch_rec* q = p->mirror_patch;
  vmesh_mirror_system_rec& m = vmesh_mirror_system;
  // Only a simple mirror of a patch that isn't planar carries heights off the plane. In the fitted
  // case the image point is taken from the image's surface alone.
  m.offset = m.simple != 0 && p->planar == 0 ? 1 : 0;
  m.orientation = p->mirror_orientation;
  // Height is measured against the source's plane and laid off along the image's normal, hence
  // origin and normal from the source but only the normal from the image.
  for (int k = 0; k < 3; ++k)
    m.source_origin[k] = q->origin[k], m.source_normal[k] = q->normal[k], m.image_normal[k] = p->normal[k];
  vmesh_mirror_elements(q->node_listing, q->edge_listing, q->face_listing, q->quad_listing);
  // The system is shared by the kinds and outlives this call, so the offset is switched off again
  // once the patch is copied.
  m.offset = 0;
}

void vmesh_mirror_shell_elements() {
  const vmesh_shell_rec* q = static_cast<vmesh_shell_rec*>(vmesh_current.entity)->mirror_shell;
  vmesh_mirror_elements(q->node_listing, q->edge_listing, q->face_listing, q->quad_listing);
}
