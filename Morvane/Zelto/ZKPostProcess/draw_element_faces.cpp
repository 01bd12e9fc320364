// One element from its prepared face records: filled faces, or their outlines when mesh
// lines are drawn, quadratic faces as fans through their mid-side nodes.
#include <GL/gl.h>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKException.h"

namespace {

bool surface_shape(int shape) { return shape == 1 || shape == 2 || shape == 3 || shape == 10 || shape == 11; }

}  // namespace

void ZKPostProcess::draw_element_faces(int g, int e, int type_index, ZKFEModel* model, ZKGlobalVector* displacements,
                                       int crack_flag) {
  (void)type_index;
  // Face records are made on demand: a missing list triggers one preparation of the output data,
  // and an element that still has none is skipped.
  AO<ZKElementSurfaceData>* faces = face_list(g, e);
  if (faces == nullptr) {
    prepare_all_output_data(model);
    faces = face_list(g, e);
    if (faces == nullptr) return;
  }
  // Crack bands need matching low two bits in draw_flags and extras_flags. A two-dimensional model
  // then qualifies at once, while others also depend on the surface mode and on which
  // configuration is drawn.
  const bool bands = crack_mode != 0 && crack_flag != 0 && (draw_flags & 3) == (extras_flags & 3) &&
                     (model->get_dimension() == 2 ||
                      (surface_mode != 2 && (draw_deformed != 0 || (deformed_mesh_mode == 0 && draw_undeformed != 0))));
  const bool lit = glIsEnabled(GL_LIGHTING) != 0;
  ZKElementType* type = model->element_groups(g).get_element_type(model);
  const int shape = type != nullptr ? type->element_shape : 0;
  bool unlit = false, unculled = false;
  // Lighting is switched off only if it was on, and unlit remembers that, so the end of the method
  // never enables lighting the caller had disabled.
  if (shape == 1 && use_vbo == 0 && lit) {
    glDisable(GL_LIGHTING);
    unlit = true;
  }
  if (surface_shape(shape) && cull_back_faces != 0) {
    glDisable(GL_CULL_FACE);
    unculled = true;
  }
  // Group and element numbers count from 1; beyond the end of either array the element has no
  // flags.
  const unsigned flags =
      g <= element_flags.GetSize() && e <= element_flags(g).GetSize() ? element_flags(g)(e) : 0u;
  ZKGLVertexSave& r = vertex_save;
  for (int f = 1; f <= faces->GetSize(); ++f) {
    ZKElementSurfaceData& face = (*faces)(f);
    if (face.active == 0 || face.corner_nodes.GetSize() < 1) continue;
    r.dim_colours = (flags & 0x20u) != 0 ? 1 : 0;
    const bool thick = thick_lines != 0 && shape == 1;
    if (thick) glLineWidth(thick_line_width), glPointSize(thick_line_width);
    // The tests run left to right, so render_surface is tried only with discrete bands and a
    // chosen data item. If it returns 0 the face is drawn the plain way, so no face is lost or
    // drawn twice.
    const bool banded = discrete_bands != 0 && data_attr_id != 0 && data_item != 0 &&
                        render_surface(face, model, g, e, displacements) != 0;
    if (!banded) draw_face_record(face, model, g, e, displacements);
    if (thick) glLineWidth(line_width), glPointSize(line_width);
    if (bands) {
      const bool culled = glIsEnabled(GL_CULL_FACE) != 0;
      if (culled) glDisable(GL_CULL_FACE);
      // With the fill offset off, the filled polygons of the bands keep their unshifted depth.
      glDisable(GL_POLYGON_OFFSET_FILL);
      draw_crack_bands(face, model, g, e, displacements, crack_mode);
      glEnable(GL_POLYGON_OFFSET_FILL);
      if (culled) glEnable(GL_CULL_FACE);
    }
  }
  if (unculled) glEnable(GL_CULL_FACE);
  if (unlit) glEnable(GL_LIGHTING);
}

void ZKPostProcess::draw_face_record(ZKElementSurfaceData& face, ZKFEModel* model, int g, int e,
                                     ZKGlobalVector* displacements) {
  ZKGLVertexSave& r = vertex_save;
  // Primitive 4 is opened as a fan so that its corners and mid-side nodes, walked in order round
  // the edge, fill the face.
  r.begin_primitive(face.primitive == 4 ? ZKGLVertexSave::TRIANGLE_FAN : face.primitive);
  // glNormal3dv reads three doubles, hence the check on rows. While recording, the normal goes to
  // vertex_save instead of GL.
  if (lighting_on != 0 && face.normal.rows() == 3) {
    if (r.recording != 0)
      r.normal = face.normal.get_data();
    else
      glNormal3dv(face.normal.get_data());
  }
  const AB_UM<int, int>& c = face.corner_nodes;
  const AB_UM<int, int>& m = face.midside_nodes;
  bool has_mids = false;
  // One non-zero entry makes the face quadratic; the sides without a node are then filled in by
  // mid.
  for (int i = 1; i <= m.GetSize(); ++i) has_mids = has_mids || m(i) != 0;
  auto corner = [&](int i) { draw_element_node(c(i), model, displacements, g, e, 0, 0); };
  // A missing mid-side node is the midpoint of its corners.
  auto mid = [&](int k, int a, int b) {
    // A list shorter than the number of sides counts as zeros. Node 0 makes draw_element_node take
    // the midpoint of corners a and b.
    const int node = k <= m.GetSize() ? m(k) : 0;
    if (node != 0)
      draw_element_node(node, model, displacements, g, e, c(a), c(b));
    else
      draw_element_node(0, model, displacements, g, e, c(a), c(b));
  };
  if (!has_mids) {
    r.face_shape = 0;
    for (int i = 1; i <= c.GetSize(); ++i) corner(i);
  } else {
    r.face_shape = face.category;
    switch (face.primitive) {
      case 6:
        if (c.GetSize() < 4) break;
        // The fan starts at a mid-side node: from corner 1 the first triangle would be corner,
        // midpoint, corner, which is flat on a straight side. Eight vertices give six triangles.
        mid(1, 1, 2), corner(2), mid(2, 2, 3), corner(3), mid(3, 3, 4), corner(4), mid(4, 4, 1), corner(1);
        break;
      case 4:
        // For corners 1, 2, 3 the order is mid 1, corner 2, mid 2, corner 3, mid 3, corner 1,
        // which makes four triangles.
        for (int t = 0; t + 3 <= c.GetSize(); t += 3)
          mid(t + 1, t + 1, t + 2), corner(t + 2), mid(t + 2, t + 2, t + 3), corner(t + 3), mid(t + 3, t + 3, t + 1),
              corner(t + 1);
        break;
      case 1:
      case 3:
        if (c.GetSize() < 2) break;
        corner(1), mid(1, 1, 2), corner(2);
        break;
      // Reached only with mid-side nodes; without them the plain loop above accepts any primitive.
      default: throw_zk(ZKException, 303, "0");
    }
  }
  r.end_primitive();
}
