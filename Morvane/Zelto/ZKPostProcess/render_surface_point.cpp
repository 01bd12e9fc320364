// Single vertices: the point surface of an element at its first node, coloured by the
// shown value, and the vertex of a node for the node and outline drawing.
#include <GL/gl.h>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKException.h"

void ZKPostProcess::render_surface_point(ZKFEModel* model, ZKGlobalVector* displacements, int group, int element) {
  const int n = element_node(model, group, element, 1);
  double p[3];
  node_position(model, displacements, n, p);
  switch (location_type) {
    case 2:
      location_key.SetSize(3, -1);
      location_key(1) = group, location_key(2) = element, location_key(3) = 1;
      break;
    case 1:
      location_key.SetSize(1, -1);
      location_key(1) = n;
      break;
    case 3:
      location_key.SetSize(2, -1);
      location_key(1) = group, location_key(2) = element;
      break;
    default: throw_zk(ZKException, 303, "0");
  }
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
