// What the engineer reads on the mesh: spheres, numbers and values at the drawn nodes,
// cones of supported and loaded dofs, element labels and local axes, dashed rigid-body
// links, spring cones, frustums and the point grid of the grid plane.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKObjectLabel.h"
#include "ZKIdsMap/ZKIdsObjectMapUM.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"
#include "ZKSupport/ZKMasterSlaveDeps.h"

namespace {

// The axis of dof j: x for 1 and 4, y for 2 and 5, z otherwise.
void dof_axis(int j, double axis[3]) {
  axis[0] = axis[1] = axis[2] = 0.0;
  axis[j == 1 || j == 4 ? 0 : j == 2 || j == 5 ? 1 : 2] = 1.0;
}

// Looks the pair up under the key (node, dof); an id above 0 means that it is listed.
bool in_list(ZKFixedComplexSlavesMap* map, int node, int dof) {
  AB_UM<int, int> key;
  key.SetSize(2, -1);
  key(1) = node, key(2) = dof;
  return map->get_id(key) > 0;
}

}  // namespace

// Draws the symbol in a local frame whose z follows the dof's axis, with its size taken from the
// node sphere radius r. Kind 0 is the support colouring and any other kind the load colouring,
// with rotations in a different shade from translations. Nothing is drawn without the quadric.
void ZKPostProcess::draw_dof_symbol(const double p[3], int j, int kind, bool translated) {
  if (vmesh_post_process == nullptr || vmesh_post_process->quadric == nullptr) return;
  GLUquadric* q = vmesh_post_process->quadric;
  const double r = vmesh_post_process->size;
  const int slices = vmesh_post_process->slices, stacks = vmesh_post_process->stacks;
  const bool rotation = j >= 4 && j <= 6;
  if (kind == 0)
    rotation ? glColor3d(1, 0.5, 0) : glColor3d(1, 0, 0);
  else
    rotation ? glColor3d(0, 0.5, 1) : glColor3d(0, 0, 1);
  double axis[3], frame[16];
  dof_axis(j, axis);
  axis_frame_matrix(axis[0], axis[1], axis[2], frame);
  glPushMatrix();
  glTranslated(p[0], p[1], p[2]);
  glMultMatrixd(frame);
  if (j >= 1 && j <= 3) {
    // The cone has its wide end at -3r and its tip at 0, so it points at the node from behind.
    glTranslated(0, 0, -3 * r);
    gluCylinder(q, r, 0.0, 3 * r, slices, stacks);
  } else if (rotation) {
    // A rotation is a double cone, from -4r to 0. When the translation along the same axis is
    // drawn too, its cone fills -3r to 0, so the pair moves back to -7r to -3r and both stay
    // visible.
    glTranslated(0, 0, translated ? -5 * r : -2 * r);
    gluCylinder(q, 0.7 * r, 0.0, 2 * r, slices, stacks);
    glTranslated(0, 0, -2 * r);
    gluCylinder(q, 0.7 * r, 0.0, 2 * r, slices, stacks);
  } else {
    // Dofs outside 1 to 6 have no direction of their own, so they get a line with the dof number
    // at its middle.
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, -3 * r);
    glEnd();
    char text[16];
    std::snprintf(text, sizeof text, "%d", j);
    print_text_3d(font_list_base, text, 0, 0, -1.5 * r);
  }
  glPopMatrix();
}

// Works from the flag words of nodes and elements: bit 1 says that the item was marked for
// annotation and the other bits say what to draw. The marks are used up here, so they have to be
// set again before the next call, and whatever depends on them, such as draw_rigid_links, has to
// run earlier.
void ZKPostProcess::draw_annotations(ZKFEModel* model) {
  if ((draw_flags & 1) == 0 || model == nullptr) return;
  const int N = std::min(model->reference_nodes.GetSize(), model->nodes.GetSize());
  // The step displacements are used only when no displacement quantity is chosen; node_position
  // receives null otherwise.
  ZKGlobalVector* displacements = displacement_attr_id <= 0 ? running_step_displacements(model) : nullptr;
  ZKData_COMPACT_EXTERNAL_FORCES forces;
  ZKMasterSlaveDeps deps;
  ZKFixedComplexSlavesMap* slaves = nullptr;
  // The slave list is built once, before the node loop; with no supports it stays null.
  if (model->supports.GetSize() > 0)
    deps.assemble_dependence_list(model->supports, model->global_data_heap, model->constraint_heap, slaves);
  set_text_colour();
  const bool depth_on = glIsEnabled(GL_DEPTH_TEST) != 0;
  if (depth_on && (annotations_on_top != 0 || surface_mode != 0)) glDisable(GL_DEPTH_TEST);
  const int kept_key = location_key.GetSize();
  AB_UM<int, int> key;
  key.SetSize(1, -1);
  const double r = vmesh_post_process != nullptr ? vmesh_post_process->size : 0.0;
  for (int i = 1; i <= N && i <= node_flags.GetSize(); ++i) {
    unsigned& flags = node_flags(i);
    if ((flags & 1u) == 0) continue;
    const bool own_depth = (flags & 0x1000000u) != 0 && depth_on && annotations_on_top == 0;
    if (own_depth) glDisable(GL_DEPTH_TEST);
    // Clearing the mark means a node shared by many elements is annotated once.
    flags &= ~1u;
    double p[3];
    node_position(model, displacements, i, p);
    if ((flags & (4u | 0x20u)) != 0 && vmesh_post_process != nullptr && vmesh_post_process->quadric != nullptr) {
      if ((flags & 0x20u) != 0) glColor3d(0.84, 0.2, 0.3);
      glPushMatrix();
      glTranslated(p[0], p[1], p[2]);
      gluSphere(vmesh_post_process->quadric, r, vmesh_post_process->slices, vmesh_post_process->stacks);
      glPopMatrix();
      // The sphere may have changed the current colour, and the texts that follow must not inherit
      // it.
      set_text_colour();
    }
    // A value takes the place of the node number. Once this branch is entered, a node without a
    // stored value gets no text at all, not its number.
    if ((flags & 0x100u) != 0 && data_attr_id > 0 && data_item > 0 && location_type == 1) {
      double v = 0.0;
      location_key.SetSize(1, -1);
      location_key(1) = i;
      ZKDataAttr* a = current_data_attr;
      unsigned int depth = 0;
      if (a != nullptr && a->set_location(location_key, depth) == 2 && read_location_value(v) != 0) {
        char text[48];
        std::snprintf(text, sizeof text, "%8.3g", v);
        print_text_3d(font_list_base, text, p[0], p[1], p[2]);
      }
    } else if ((flags & 2u) != 0) {
      print_text_3d(font_list_base, zk_user_id_text<ZKNode>(model, i).GetString(), p[0], p[1], p[2]);
    }
    const ZKNode& node = model->nodes(i);
    if ((flags & 0x40u) != 0) {
      bool translated[4] = {false, false, false, false};
      for (int j = 1; j <= node.dofs.GetSize(); ++j) {
        // A negative entry marks an eliminated dof, and its absolute value is the record in
        // supports: -7 refers to supports(7). Dofs that are not active at this node are passed
        // over.
        if ((node.active_dofs & (1u << (j - 1))) == 0 || node.dofs(j) >= 0) continue;
        const int record = -node.dofs(j);
        if (record <= model->supports.GetSize()) {
          const ZKLhsBC& bc = model->supports(record);
          // A record with masters and practically no prescribed value ties the dof to other dofs,
          // so it is not shown as a support.
          if (bc.number_of_masters() > 0 && std::fabs(bc.value) <= 1e-10) continue;
        }
        // Without a list of dependent slaves every eliminated dof is a support of its own.
        if (slaves != nullptr && in_list(slaves, i, j)) continue;
        // Rotation j turns about the axis of translation j - 3: for j = 5 the entry is
        // translated[2], the y translation. This relies on j rising, so that translations are
        // drawn and noted before rotations are reached.
        draw_dof_symbol(p, j, 0, j >= 4 && j <= 6 && translated[j - 3]);
        if (j <= 3) translated[j] = true;
      }
      set_text_colour();
    }
    if ((flags & 0x80u) != 0) {
      key(1) = i;
      unsigned int depth = 0;
      if (forces.set_location(key, depth) == 2) {
        // Loads keep their own record of drawn translations, so a support cone does not move a
        // moment symbol.
        bool translated[4] = {false, false, false, false};
        for (int j = 1; j <= node.dofs.GetSize(); ++j) {
          // A null item means that dof j of this node carries no load, and no symbol is drawn.
          if (forces.item_ptr(j) == nullptr) continue;
          draw_dof_symbol(p, j, 1, j >= 4 && j <= 6 && translated[j - 3]);
          if (j <= 3) translated[j] = true;
        }
      }
      set_text_colour();
    }
    flags &= ~0x1000000u;
    if (own_depth) glEnable(GL_DEPTH_TEST);
  }
  if (depth_on) glEnable(GL_DEPTH_TEST);

  if (depth_on && annotations_on_top == 0) glDisable(GL_DEPTH_TEST);
  const int axes_id = model->output_register.find_data_attr("LOCAL_COORDS_SYSTEM", "ELEMENTS", -1, 0);
  ZKDataAttr* axes = axes_id > 0 ? model->output_register.data_attr(axes_id) : nullptr;
  // The local axes quantity may be registered without its database, which has to be created before
  // the elements read from it.
  if (axes != nullptr && axes->is_created_data_attr_database() == 0) axes->create_data_attr_database();
  for (int g = 1; g <= model->element_groups.GetSize() && g <= element_flags.GetSize(); ++g) {
    if (zk_model_access::is_active_elem_group(model, g) == 0) continue;
    for (int e = 1; e <= element_flags(g).GetSize(); ++e) {
      if (zk_model_access::is_active_element(model, g, e) == 0) continue;
      unsigned& flags = element_flags(g)(e);
      const bool own_depth = (flags & 0x1000000u) != 0 && depth_on && annotations_on_top == 0;
      if (own_depth) glDisable(GL_DEPTH_TEST);
      if ((flags & 1u) != 0 && (flags & (2u | 0x200u)) != 0) {
        // The mark is cleared only when a label or axes are wanted; elements without either keep
        // it.
        flags &= ~1u;
        // The label joins the group's and the element's own ids, for example 2.15, and not the
        // internal indices g and e.
        char label[48];
        std::snprintf(label, sizeof label, "%d.%d", zk_model_access::element_group_own_id(model, g),
                      zk_model_access::element_own_id(model, g, e));
        double c[3] = {0, 0, 0};
        const int n = zk_model_access::number_of_element_nodes(model, g, e);
        for (int k = 1; k <= n; ++k) {
          double p[3];
          node_position(model, displacements, element_node(model, g, e, k), p);
          // Adding p / n for each node gives the mean position, where both the axes and the label
          // go.
          for (int m = 0; m < 3; ++m) c[m] += p[m] / n;
        }
        if ((flags & 0x200u) != 0) draw_local_coordinate_system(model, g, e, axes, c[0], c[1], c[2]);
        if ((flags & 2u) != 0) print_text_3d(font_list_base, label, c[0], c[1], c[2]);
      }
      flags &= ~0x1000000u;
      if (own_depth) glEnable(GL_DEPTH_TEST);
    }
  }
  if (depth_on) glEnable(GL_DEPTH_TEST);
  location_key.SetSize(kept_key, -1);
}

void ZKPostProcess::draw_rigid_links(ZKFEModel* model, int inverse, ZKGlobalVector* displacements) {
  const int N = std::min(model->nodes.GetSize(), node_flags.GetSize());
  // Draws one line from the master to each marked node of the list. The master comes as a node
  // index, while list entries go through nodes_smart_ids_map first.
  const auto link = [&](int master, const AB_UM<int, int>& list) {
    if (master < 1 || master > N) return;
    double m[3];
    node_position(model, displacements, master, m);
    for (int k = 1; k <= list.GetSize(); ++k) {
      const int s = model->nodes_smart_ids_map.get_id(list(k), -1, 1);
      // Only slaves whose mark is set are linked, so the links must be drawn before
      // draw_annotations clears the marks.
      if (s < 1 || s > N || (node_flags(s) & 1u) == 0) continue;
      double p[3];
      node_position(model, displacements, s, p);
      glBegin(GL_LINES);
      glVertex3dv(p);
      glVertex3dv(m);
      glEnd();
      // A master may belong to no drawn element; marking it lets draw_annotations treat it like
      // the other drawn nodes.
      node_flags(master) |= 1u;
    }
  };
  // An inverse body without its node list is passed over; a rigid body's ends the load case.
  zk_for_each_rigid_body(model, inverse, link, inverse != 0);
}

void ZKPostProcess::draw_rigid_body_links(ZKFEModel* model) {
  if ((draw_flags & 1) == 0 || model == nullptr) return;
  set_text_colour();
  // The pattern draws eight pixels and skips eight.
  glLineStipple(1, 0x00FF);
  glEnable(GL_LINE_STIPPLE);
  // Lighting would override the plain line colour, so it is off for the links and comes back only
  // if it was on before.
  const bool lit = glIsEnabled(GL_LIGHTING) != 0;
  if (lit) glDisable(GL_LIGHTING);
  draw_rigid_links(model, 0, displacement_attr_id <= 0 ? running_step_displacements(model) : nullptr);
  if (lit) glEnable(GL_LIGHTING);
  glDisable(GL_LINE_STIPPLE);
}

void ZKPostProcess::draw_spring_symbol(const double direction[3], const double* value) {
  if (vmesh_post_process == nullptr || vmesh_post_process->quadric == nullptr) return;
  // The symbol's position is expected in location_values, which the caller fills beforehand;
  // missing coordinates count as 0.
  const double p[3] = {location_values.GetSize() >= 1 ? location_values(1) : 0.0,
                       location_values.GetSize() >= 2 ? location_values(2) : 0.0,
                       location_values.GetSize() >= 3 ? location_values(3) : 0.0};
  const int kept = vertex_save.recording;
  // Recording is switched off just for the colour call and its earlier setting put back, so the
  // colour change is kept out of vertex_save.
  vertex_save.recording = 0;
  set_value_colour(value, 1);
  vertex_save.recording = kept;
  const double r = vmesh_post_process->size;
  double frame[16];
  axis_frame_matrix(direction[0], direction[1], is_3d != 0 ? direction[2] : 0.0, frame);
  glPushMatrix();
  glTranslated(p[0], p[1], p[2]);
  glMultMatrixd(frame);
  // As with a translation symbol, the cone ends with its tip on the point.
  glTranslated(0, 0, -3 * r);
  gluCylinder(vmesh_post_process->quadric, r, 0.0, 3 * r, vmesh_post_process->slices, vmesh_post_process->stacks);
  glPopMatrix();
}

// Draws the side from a with radius ra to b with radius rb and closes it with a disc at each end,
// since gluCylinder leaves both ends open. In 2D the z difference is ignored.
void ZKPostProcess::draw_frustum(const double a[3], const double b[3], double ra, double rb) {
  if (vmesh_post_process == nullptr || vmesh_post_process->quadric == nullptr) return;
  const double d[3] = {b[0] - a[0], b[1] - a[1], is_3d != 0 ? b[2] - a[2] : 0.0};
  const double h = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  GLUquadric* q = vmesh_post_process->quadric;
  const int slices = vmesh_post_process->slices, stacks = vmesh_post_process->stacks;
  double frame[16];
  axis_frame_matrix(d[0], d[1], d[2], frame);
  glPushMatrix();
  glTranslated(a[0], a[1], a[2]);
  glMultMatrixd(frame);
  gluCylinder(q, ra, rb, h, slices, stacks);
  // The disc at a faces away from b.
  glPushMatrix();
  glRotated(180.0, 1, 0, 0);
  gluDisk(q, 0.0, ra, slices, 1);
  glPopMatrix();
  // The inner pop returned to the frame at a, so moving h along local z reaches b.
  glTranslated(0, 0, h);
  gluDisk(q, 0.0, rb, slices, 1);
  glPopMatrix();
}

void draw_plane_grid(ZKPostProcess& pp) {
  // Colour and point size are read first because they are put back at the end.
  GLfloat colour[4], size = 1.0f;
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glGetFloatv(GL_POINT_SIZE, &size);
  glColor3d(0.2, 0.8, 0.3);
  glPointSize(2.0f);
  const double* box = pp.model_box;
  double lo[3], hi[3];
  int from[3], to[3];
  for (int k = 0; k < 3; ++k) {
    const double length = box[2 * k + 1] - box[2 * k];
    // The grid reaches one box length beyond the model on both sides: a box from 0 to 10 gives -10
    // to 20.
    lo[k] = box[2 * k] - length, hi[k] = box[2 * k + 1] + length;
    const double step = pp.grid_spacing[k];
    // Truncation goes towards zero, so the extra step on each side keeps the range covered. With
    // origin 0 and spacing 4, -10 gives trunc(-3.5) = -3 and 20 gives 6, that is points from -12
    // to 24. The spacing is a divisor and must not be zero.
    from[k] = static_cast<int>(std::trunc((lo[k] - pp.grid_origin[k]) / step - 1));
    to[k] = static_cast<int>(std::trunc((hi[k] - pp.grid_origin[k]) / step + 1));
  }
  const double* plane = pp.grid_plane;
  constexpr double kTiny = 2.2250738585072014e-303;
  // Visits the grid of axes u and v and solves the plane for axis w.
  auto visit = [&](int u, int v, int w) {
    glBegin(GL_POINTS);
    for (int i = from[u]; i <= to[u]; ++i)
      for (int j = from[v]; j <= to[v]; ++j) {
        double p[3] = {0, 0, 0};
        p[u] = pp.grid_origin[u] + i * pp.grid_spacing[u];
        p[v] = pp.grid_origin[v] + j * pp.grid_spacing[v];
        // Solves the plane equation for the third coordinate: (0, 0, 1, -5) gives z = 5. A plane
        // parallel to axis w has no single solution, so 0 is used.
        p[w] = std::fabs(plane[w]) <= kTiny ? 0.0 : -(plane[u] * p[u] + plane[v] * p[v] + plane[3]) / plane[w];
        glVertex3dv(p);
      }
    glEnd();
  };
  // The choice should suit a plane that is not parallel to the solved axis: 1 solves for z, 2 for
  // x, 3 for y. Other values draw no points.
  if (pp.grid_shown == 1)
    visit(0, 1, 2);
  else if (pp.grid_shown == 2)
    visit(1, 2, 0);
  else if (pp.grid_shown == 3)
    visit(0, 2, 1);
  glPointSize(size);
  glColor4fv(colour);
}
