// What surfaces, patches and shells release alike: their attraction sets and the mesh
// listings of a face entity (kept when the run hands their items on to the output).
#pragma once

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"

inline void vmesh_release_listing(vmesh_pool_rec*& listing, bool release) {
  if (release) vmesh_destroy_pool(listing);
  listing = nullptr;
}

inline void vmesh_free_attraction_list(vmesh_list_rec*& list) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    auto* a = static_cast<vmesh_attraction_rec*>(l->item);
    if (a == nullptr) continue;
    vmesh_destroy_list(a->list);
    delete a;
  }
  list = vmesh_destroy_list(list);
}

// Nodes stay with a run that outputs them (unless slave, or master of an undiscretized
// run), faces and quads when elements are output; edges always go.
template <class Face>
void vmesh_release_face_listings(Face* f) {
  if (f->hole == 0) {
    if (f->discretized != 0) {
      const bool nodes = f->output_nodes == 0 || f->slave == 1 || (f->master == 1 && vmesh_run.discretized == 0);
      vmesh_release_listing(f->node_listing, nodes);
      vmesh_release_listing(f->face_listing, f->output_elems == 0);
      vmesh_release_listing(f->quad_listing, f->output_elems == 0);
    } else {
      vmesh_release_listing(f->node_listing, true);
      vmesh_release_listing(f->face_listing, true);
      vmesh_release_listing(f->quad_listing, true);
    }
    vmesh_release_listing(f->edge_listing, true);
  }
  f->node_listing = f->edge_listing = f->face_listing = f->quad_listing = nullptr;
  f->discretized = 0;
}
