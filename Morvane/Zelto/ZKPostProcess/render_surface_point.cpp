// Single vertices: the point surface of an element at its first node, coloured by the
// shown value, and the vertex of a node for the node and outline drawing.
#include <GL/gl.h>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKPostProcess/ZKPostProcess.h"

void ZKPostProcess::render_surface_point(ZKFEModel* model, ZKGlobalVector* displacements, int group, int element) {
  const int n = element_node(model, group, element, 1);
  double p[3];
  node_position(model, displacements, n, p);
  // Element node 1, the node itself or the element, by the location kind.
  set_node_location_key(group, element, 1, n);
  double v = 0.0;
  const bool has_value = data_attr_id != 0 && data_item != 0 && read_location_value(v) != 0;
  set_value_colour(has_value ? &v : nullptr, 0);
  vertex_save.set_vertex(p[0], p[1], p[2]);
}

void ZKPostProcess::draw_node_vertex(int node, ZKFEModel* model, ZKGlobalVector* displacements) {
  if (node >= 1 && node <= node_flags.GetSize()) node_flags(node) |= 1u;
  set_value_colour(nullptr, 1);
  double p[3];
  node_position(model, displacements, node, p);
  if (is_3d != 0)
    glVertex3d(p[0], p[1], p[2]);
  else
    glVertex2d(p[0], p[1]);
}
