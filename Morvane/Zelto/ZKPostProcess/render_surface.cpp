// One element face in discrete colour bands: a filled face as triangles meeting at its
// centre, mesh lines as banded edges, each through the mid-side node where there is one.
#include <GL/gl.h>

#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKException.h"

namespace {

void start(ZKGLVertexSave& r, int mode) { r.begin_primitive(mode); }

// While vertices are being recorded the normal goes to vertex_save instead of OpenGL. Without
// lighting, or for a face with no normal, nothing is sent.
void give_normal(ZKPostProcess& pp, ZKElementSurfaceData& face) {
  if (pp.lighting_on == 0 || face.normal.rows() != 3) return;
  if (pp.vertex_save.recording != 0)
    pp.vertex_save.normal = face.normal.get_data();
  else
    glNormal3dv(face.normal.get_data());
}

AB_UM<int, int> nodes_of(std::initializer_list<int> list) {
  AB_UM<int, int> a;
  for (int n : list) a.AddF(n);
  return a;
}

}  // namespace

// Returns 0 when the face centre has no valid value, with nothing of the face drawn, and 1
// otherwise. Each begin_primitive is paired with an end_primitive on both paths.
int ZKPostProcess::render_surface(ZKElementSurfaceData& face, ZKFEModel* model, int group, int element,
                                  ZKGlobalVector* displacements) {
  ZKGLVertexSave& r = vertex_save;
  r.face_shape = 0;
  // A triangle is also drawn as a fan, because it is split about its centre like a four-sided
  // face.
  start(r, face.primitive == 4 ? ZKGLVertexSave::TRIANGLE_FAN : face.primitive);
  switch (face.primitive) {
    case 4:
    case 6: {
      give_normal(*this, face);
      double cx = 0, cy = 0, cz = 0, cv = 0;
      int valid = 0;
      calculate_values_at_surf_centre(face.corner_nodes, face.midside_nodes, model, displacements, group, element,
                                      face.category, cx, cy, cz, cv, valid);
      if (valid == 0) {
        r.end_primitive();
        return 0;
      }
      const int n = face.primitive == 4 ? 3 : 4;
      for (int i = 1; i <= n && i <= face.corner_nodes.GetSize(); ++i) {
        // The last corner joins back to the first, and midside_nodes(i) belongs to this same edge,
        // as prepare_output_data turns both lists together.
        const int a = face.corner_nodes(i), b = face.corner_nodes(i == n ? 1 : i + 1);
        const int m = i <= face.midside_nodes.GetSize() ? face.midside_nodes(i) : 0;
        // Bit 4 asks for a filled face; without it only the edges are drawn.
        if ((draw_flags & 4) != 0) {
          if (m == 0) {
            draw_banded_surface_triangle(a, b, model, displacements, group, element, cx, cy, cz, cv, valid);
          } else {
            // A mid-side node splits the edge in two, each half with its own fan to the centre, so
            // a four-sided face with all its mid-side nodes becomes eight triangles.
            draw_banded_surface_triangle(a, m, model, displacements, group, element, cx, cy, cz, cv, valid);
            r.end_primitive();
            start(r, ZKGLVertexSave::TRIANGLE_FAN);
            draw_banded_surface_triangle(m, b, model, displacements, group, element, cx, cy, cz, cv, valid);
          }
        } else {
          const AB_UM<int, int> edge = m == 0 ? nodes_of({a, b}) : nodes_of({a, m, b});
          draw_banded_element_edge(edge, nullptr, model, displacements, group, element);
        }
        // The next edge needs a fresh primitive; the one for the last edge is closed after the
        // switch.
        if (i < n) {
          r.end_primitive();
          r.face_shape = 0;
          start(r, ZKGLVertexSave::TRIANGLE_FAN);
        }
      }
      break;
    }
    case 1:
    case 3:
      give_normal(*this, face);
      draw_banded_element_edge(face.corner_nodes, &face.midside_nodes, model, displacements, group, element);
      break;
    case 0: render_surface_point(model, displacements, group, element); break;
    default: throw_zk(ZKException, 303, "0");
  }
  r.end_primitive();
  return 1;
}
