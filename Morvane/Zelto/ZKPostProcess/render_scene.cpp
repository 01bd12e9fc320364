// The post-processor's picture: limits and fitted view brought up to date, the panned
// orthographic projection with room for the legend, the accumulated rotations, clip
// planes, then the output data of both configurations, the legend and the axes.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

extern int64_t analysis_running;

int32_t ZKPostProcess::output_draw_mode = ZKPostProcess::AUTOMATIC;
int32_t ZKPostProcess::in_progress_report = 0;

// A running analysis blocks drawing unless in_progress_report is set.
bool ZKPostProcess::drawing_allowed() { return analysis_running == 0 || in_progress_report != 0; }

namespace {

constexpr double kAbs = 2.2250738585072014e-303, kRel = 2.220446049250313e-13;

// The box holds minimum and maximum in turn for x, y and z. For {0, 4, 0, 2, 0, 9} the answer is
// 9, or 4 when z is left out.
double largest_extent(const double box[6], int with_z) {
  double e = -1e20;
  for (int k = 0; k < (with_z != 0 ? 3 : 2); ++k) e = std::max(e, box[2 * k + 1] - box[2 * k]);
  return e;
}

double largest_scale(const double s[3]) { return std::max(s[0], std::max(s[1], s[2])); }

// The look-at and axis swap that turn model coordinates into the projection's frame.
void look_along(const double direction[3], const double up[3]) {
  // The eye is at the origin, so this only turns. OpenGL applies the last call to a point first:
  // (x, y) is turned to (y, -x) and then mirrored to (y, x), which swaps the two axes before the
  // look-at acts.
  gluLookAt(0.0, 0.0, 0.0, -direction[0], -direction[1], -direction[2], up[0], up[1], up[2]);
  glScaled(1.0, -1.0, 1.0);
  glRotated(-90.0, 0.0, 0.0, 1.0);
}

// The matrix is given room for 16 values first, since OpenGL writes that many.
void read_matrix(GLenum which, RM& m) {
  if (m.rows() != 4 || m.columns() != 4) m.resize(4, 4);
  glGetDoublev(which, m.get_data());
}

// Inverse of a 4 x 4 matrix by elimination with partial pivoting; false when singular.
bool invert4(const RM& a, RM& inverse) {
  // The matrix is set beside an identity and each column is cleared above and below its pivot, so
  // the right half ends as the inverse with no back substitution. The output is not touched when a
  // pivot is too small.
  double m[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) m[i][j] = j < 4 ? a(i + 1, j + 1) : (j - 4 == i ? 1.0 : 0.0);
  for (int c = 0; c < 4; ++c) {
    int p = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
    if (std::fabs(m[p][c]) < 1e-300) return false;
    for (int j = 0; j < 8; ++j) std::swap(m[c][j], m[p][j]);
    const double d = m[c][c];
    for (int j = 0; j < 8; ++j) m[c][j] /= d;
    for (int r = 0; r < 4; ++r)
      if (r != c) {
        const double f = m[r][c];
        for (int j = 0; j < 8; ++j) m[r][j] -= f * m[c][j];
      }
  }
  inverse.resize(4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) inverse(i + 1, j + 1) = m[i][j + 4];
  return true;
}

void identity4(RM& m) {
  m.resize(4, 4);
  m.zero();
  for (int i = 1; i <= 4; ++i) m(i, i) = 1.0;
}

}  // namespace

// Fills the free values evenly between the fixed ones: 0 and 6 fixed at points 1 and 4 give 0, 2,
// 4, 6. A missing flag counts as free. Returns 0, with v and levels unchanged, when the fixed
// values from the second point on descend beyond the tolerance.
int interpolate_scale_values(AB_UM<double, double>& v, const AB_UM<int, int>& fixed, int s,
                             AB_UM<double, double>* levels) {
  const int n = v.GetSize();
  auto is_fixed = [&](int i) { return i <= fixed.GetSize() && fixed(i) != 0; };
  if (n >= 2) {
    int previous = 0;
    for (int i = 2; i <= n; ++i) {
      if (!is_fixed(i)) continue;
      if (previous != 0 && v(i) < v(previous) && !is_equal(v(i), v(previous), kAbs, kRel)) return 0;
      previous = i;
    }
  }
  int a = 1;
  for (int i = 2; i <= n; ++i) {
    if (!is_fixed(i)) continue;
    const double step = std::max(v(i) - v(a), 0.0) / (i - a);
    // Down to the previous fixed point itself: a fixed value below a free start pulls
    // the start down with it, so the scale keeps ascending.
    for (int j = i - 1; j >= a; --j) v(j) = v(j + 1) - step;
    a = i;
  }
  // After the last fixed point a, or from the first point if none is fixed, the rest runs up to
  // v(n). With v(3) = 4 fixed and v(5) = 8, point 4 becomes 6; an end below v(a) makes the rest
  // flat.
  if (n > a) {
    const double step = (std::max(v(n), v(a)) - v(a)) / (n - a);
    for (int j = a + 1; j <= n; ++j) v(j) = v(j - 1) + step;
  }
  if (levels != nullptr && n >= 1 && s >= 1) {
    // Each interval gives its start and s - 1 inner levels, and the last value is added once at
    // the end, so shared ends do not appear twice. The values 0, 2, 4, 6 with s = 2 give the seven
    // levels 0 to 6.
    levels->SetSize(s * (n - 1) + 1, -1);
    int k = 0;
    for (int i = 1; i < n; ++i)
      for (int t = 0; t < s; ++t) (*levels)(++k) = v(i) + t * (v(i + 1) - v(i)) / s;
    (*levels)(k + 1) = v(n);
  }
  return 1;
}

// Brings limits, deformation scale and view up to date, in that order, since each uses the one
// before. changed is set even on an early return, whereas limits_ran is set only once the work
// goes ahead.
void ZKPostProcess::fit_limits_and_view(ZKFEModel* model, int& changed, bool& limits_ran) {
  changed = element_layout_changed(model);
  const bool model_changed = limits_dirty != 0 || changed != 0 || model->current_step_id != cached_step ||
                             model->current_iteration != cached_iteration ||
                             !is_equal(model->current_time, cached_time, kAbs, kRel);
  limits_dirty = 0;
  const bool data_changed = data_attr_id != cached_data_attr_id || data_item != cached_data_item;
  // Holding Ctrl forces the pass although nothing differs.
  if (!model_changed && !data_changed && ctrl_down == 0) return;
  limits_ran = true;
  if (data_attr_id > 0 && ctrl_down != 0)
    if (ZKDataAttr* a = model->output_register.data_attr(data_attr_id))
      a->clear_data_stamps_for_cached_data();
  // The stored ids are reset first and filled only if the limits are really drawn. While a running
  // analysis prevents that they stay 0, so a later call with non-zero ids goes through again.
  cached_step = cached_iteration = cached_data_attr_id = cached_data_item = 0;
  if ((draw_mode & 1) != 0 && (analysis_running == 0 || in_progress_report != 0)) {
    double old_box[6];
    std::copy(model_box, model_box + 6, old_box);
    draw_limits(model);
    interpolate_scale_values(scale_values, scale_fixed, iso_subdivisions, &iso_levels);
    cached_step = model->current_step_id, cached_iteration = model->current_iteration;
    cached_time = model->current_time;
    cached_data_attr_id = data_attr_id, cached_data_item = data_item;
    // With further bits set in draw_mode, the box is joined with the one held before draw_limits,
    // so this step can only widen it.
    if (draw_mode > 1)
      for (int k = 0; k < 3; ++k)
        model_box[2 * k] = std::min(model_box[2 * k], old_box[2 * k]),
                      model_box[2 * k + 1] = std::max(model_box[2 * k + 1], old_box[2 * k + 1]);
  }
  model_extent = largest_extent(model_box, is_3d);
  displacement_extent = largest_extent(displacement_box, is_3d);
  // A vanishing displacement would be divided by below, so it gives scale 0, as does a picture
  // with no deformed state. In relative mode, model extent 10, displacement extent 0.02 and factor
  // 0.1 give 0.1 * 500 = 50.
  if (std::fabs(displacement_extent) <= 1e-10 || (draw_deformed == 0 && deformed_mesh_mode == 0))
    deformation_scale = 0.0;
  else
    deformation_scale = deformation_factor * (relative_deformation != 0 ? model_extent / displacement_extent : 1.0);
  // A fixed view is kept from here on, unless the element layout changed.
  if (fix_view != 0 && changed == 0) return;
  double box[6];
  // Even entries are minima and odd ones maxima, so the box encloses the model and its box moved
  // by the scaled displacements: minimum 0 moved by -0.02 at scale 50 becomes -1.
  for (int k = 0; k < 6; ++k) {
    const double moved = model_box[k] + deformation_scale * displacement_box[k];
    box[k] = k % 2 == 0 ? std::min(model_box[k], moved) : std::max(model_box[k], moved);
  }
  if (fix_centre == 0)
    for (int k = 0; k < 3; ++k) view_centre[k] = 0.5 * (box[2 * k] + box[2 * k + 1]);
  // The request for the standard view stays pending until there are nodes to look at; its bit is
  // cleared only after it has been served.
  if ((redraw_flags & 8) != 0 && model->nodes.GetSize() > 0) {
    if (is_3d == 0) {
      view_direction[0] = 0, view_direction[1] = 0, view_direction[2] = -1;
      view_up[0] = 1, view_up[1] = 0, view_up[2] = 0;
    } else {
      view_direction[0] = view_direction[1] = view_direction[2] = -1;
      view_up[0] = 0, view_up[1] = 0, view_up[2] = 1;
      const GLfloat p[4] = {light_position[0], light_position[1], light_position[2], 0.0f};
      glLightfv(GL_LIGHT0, GL_POSITION, p);
      lighting_on = depth_test = 1;
    }
    redraw_flags &= ~8;
  }
  const double dx = box[1] - box[0], dy = box[3] - box[2], dz = box[5] - box[4];
  // Half the box diagonal, so sides 3, 4 and 12 give 6.5. The lower bound keeps the projection
  // from having zero width when all nodes coincide.
  view_radius = std::max(0.5 * std::sqrt(dx * dx + dy * dy + dz * dz), 0.5e-10);
}

// Needs the radius and directions already fitted. OpenGL multiplies on the right, so the zoom
// matrix and the legend shift act after the orthographic projection, and look_along acts before
// it.
void ZKPostProcess::set_projection(const int vp[4]) {
  glMatrixMode(GL_PROJECTION);
  if (zoom_projection.rows() == 4 && zoom_projection.columns() == 4)
    glLoadMatrixd(zoom_projection.get_data());
  else
    glLoadIdentity();
  const double R = view_radius, S = largest_scale(scale_xyz);
  const double* f = ortho_factors;
  // A pan of 50 means no shift. With R = 10, S = 1 and factors -1 and 1, pan_x = 40 gives 0.1 *
  // -20 = -2, so the range moves from -10..10 to -12..8.
  const double px = (50.0 - pan_x) * S / 100.0 * (R * f[0] - R * f[1]);
  const double py = (50.0 - pan_y) * S / 100.0 * (R * f[2] - R * f[3]);
  double left = R * f[0] + px, right = R * f[1] + px, bottom = R * f[3] + py, top = R * f[2] + py;
  const int vw = vp[2], vh = vp[3];
  if (free_aspect == 0) {
    if (legend_shown != 0 && vw != 0) {
      // The legend takes 90 pixels at font size 12. In a window 900 wide J is 0.9, which maps
      // -1..1 to -1..0.8 and leaves the right tenth free.
      const double J = (vw - font_size * 90.0 / 12.0) / vw;
      glTranslated(-(1.0 - J), 0.0, 0.0);
      glScaled(J, J, J);
    }
    if (vw != 0 && vh != 0) {
      // One direction is widened to match the window and neither is narrowed, so nothing is cut
      // off: a 20 by 20 range in an 800 by 400 window becomes 40 by 20.
      if (vw * (top - bottom) > vh * (right - left)) {
        const double c = 0.5 * (left + right), h = (top - bottom) / 2.0 * vw / vh;
        left = c - h, right = c + h;
      } else {
        const double c = 0.5 * (bottom + top), h = (right - left) / 2.0 * vh / vw;
        bottom = c - h, top = c + h;
      }
    }
  }
  glOrtho(left, right, bottom, top, -R * f[4], -R * f[5]);
  // The viewing direction goes into the projection matrix, so the modelview matrix carries only
  // the model's own shift, rotation and scale.
  look_along(view_direction, view_up);
}

// The modelview matrix must be current. A point is scaled first, then turned by work_matrix and
// then shifted. No entry of scale_xyz may be 0, as the shift is divided by it.
void ZKPostProcess::apply_model_transformation() {
  glLoadIdentity();
  glTranslated(translation[0] / scale_xyz[0], translation[1] / scale_xyz[1], translation[2] / scale_xyz[2]);
  // The shift is saved on the stack while the same matrix serves as a scratch pad for the new
  // rotation; glPopMatrix brings it back.
  glPushMatrix();
  glLoadIdentity();
  // On first use this reads the identity just loaded, so the accumulated rotation starts from no
  // rotation.
  if (work_matrix.columns() < 2) read_matrix(GL_MODELVIEW_MATRIX, work_matrix);
  RCV* axes[3] = {&axis_x, &axis_y, &axis_z};
  bool rotated = false;
  for (int i = 0; i < 3; ++i) {
    if (is_equal(rotation[i], applied_rotation[i], kAbs, kRel)) continue;
    RCV& axis = *axes[i];
    if (axis.rows() < 3) {
      axis.resize(3);
      axis.zero();
      axis(i + 1) = 1.0;
    }
    // Only the difference from the angle already applied is turned: going from 20 to 30 degrees
    // adds 10. Recording the angle stops it from being applied again at the next redraw.
    glRotated(rotation[i] - applied_rotation[i], axis(1), axis(2), axis(3));
    applied_rotation[i] = rotation[i];
    rotated = true;
  }
  if (rotated) {
    // saved_projection is only borrowed for the increment here; compute_window_to_model overwrites
    // it later in the same redraw.
    read_matrix(GL_MODELVIEW_MATRIX, saved_projection);
    RM product(4, 4);
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 4; ++c) {
        double sum = 0.0;
        for (int k = 1; k <= 4; ++k) sum += saved_projection(r, k) * work_matrix(k, c);
        product(r, c) = sum;
      }
    // The increment stands on the left of the product, so it acts after the earlier rotations. The
    // new columns become the three axes, and the next rotation goes about the axes as they now
    // stand.
    work_matrix = product;
    for (int i = 0; i < 3; ++i) {
      axes[i]->resize(3);
      for (int r = 1; r <= 3; ++r) (*axes[i])(r) = work_matrix(r, i + 1);
    }
  }
  glPopMatrix();
  glMultMatrixd(work_matrix.get_data());
  glScaled(scale_xyz[0], scale_xyz[1], scale_xyz[2]);
  if (work_matrix.rows() == 4 && work_matrix.columns() == 4) {
    GLfloat p[4] = {0, 0, 0, 0};
    for (int r = 0; r < 3; ++r)
      p[r] = static_cast<GLfloat>(work_matrix(r + 1, 1) * light_position[0] + work_matrix(r + 1, 2) * light_position[1] +
                                  work_matrix(r + 1, 3) * light_position[2]);
    glLightfv(GL_LIGHT0, GL_POSITION, p);
  }
}

void ZKPostProcess::draw_axes_lines() {
  glLineWidth(1.0f);
  if (depth_test == 1)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  if (axes_mode == 1) {
    // Long enough to run well past the fitted view. The caller draws this before shifting by
    // view_centre, so the lines start at the point about which the model turns.
    const double L = 1000.0 * view_radius;
    glBegin(GL_LINES);
    glColor3d(1, 0, 0), glVertex3d(0, 0, 0), glVertex3d(L, 0, 0);
    glColor3d(0, 1, 0), glVertex3d(0, 0, 0), glVertex3d(0, L, 0);
    glColor3d(0, 0, 1), glVertex3d(0, 0, 0), glVertex3d(0, 0, L);
    glEnd();
  }
  if (depth_test != 0) glEnable(GL_DEPTH_TEST);
  glLineWidth(line_width);
}

// Must run while the scene's matrices are still loaded, so before the corner axes replace the
// projection. It leaves the map from model to window in rotation_matrix_2 and its inverse in
// rotation_matrix.
void ZKPostProcess::compute_window_to_model(const int vp[4]) {
  read_matrix(GL_PROJECTION_MATRIX, saved_projection);
  read_matrix(GL_MODELVIEW_MATRIX, saved_modelview);
  RM& m = rotation_matrix_2;
  m.resize(4, 4);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) {
      double sum = 0.0;
      for (int k = 1; k <= 4; ++k) sum += saved_projection(r, k) * saved_modelview(k, c);
      m(r, c) = sum;
    }
  // Rows 1 and 2 become window pixels, with y counted from the top: in an 800 by 600 window, clip
  // position (0.5, 0.5) gives 600 and 150. Depth gives way to the grid plane's equation, so the
  // inverse of (x, y, 0, 1) is the point of that plane under the pixel.
  for (int c = 1; c <= 4; ++c) {
    const double r1 = m(1, c), r2 = m(2, c), r4 = m(4, c);
    m(1, c) = (r4 + r1) * vp[2] / 2.0;
    m(2, c) = (r4 - r2) * vp[3] / 2.0;
    m(3, c) = grid_plane[c - 1];
    m(4, c) = c == 4 ? 1.0 : 0.0;
  }
  // There is no such single point when the plane is seen edge-on; both matrices then fall back to
  // the identity.
  if (!invert4(m, rotation_matrix)) {
    identity4(rotation_matrix);
    identity4(rotation_matrix_2);
  }
}

void ZKPostProcess::render_scene() {
  if (ZKDataAttr::data_attr_locations.GetSize() < 11) return;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  int vp[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, vp);

  int changed = 0;
  bool limits_step = false, limits_ran = false;
  const bool may_update = !(analysis_running != 0 && in_progress_report == 0) &&
                          (output_draw_mode == AUTOMATIC || output_draw_mode == DIRECT);
  if (may_update) {
    limits_step = true;
    // Comes before set_projection, which uses the radius, centre direction and scale decided here.
    fit_limits_and_view(model, changed, limits_ran);
  }
  set_projection(vp);
  glMatrixMode(GL_MODELVIEW);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // The model is drawn unlit; the light is only positioned.
  lighting_on = 0;
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  glDisable(GL_COLOR_MATERIAL);
  if ((redraw_flags & 2) != 0) {
    const GLfloat p[4] = {light_position[0], light_position[1], light_position[2], 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, p);
    redraw_flags &= ~2;
  }
  glLineWidth(line_width);
  glPointSize(4.0f * line_width);
  if (vmesh_post_process != nullptr) {
    const double norm = std::sqrt(scale_xyz[0] * scale_xyz[0] + scale_xyz[1] * scale_xyz[1] + scale_xyz[2] * scale_xyz[2]);
    vmesh_post_process->size =
        zoom * view_radius / (vmesh_post_process->size > 0.0 ? 700.0 : 1400.0) * font_size_2 / norm;
  }
  if (background == 2)
    glColor3d(0, 0, 0);
  else
    glColor3d(1, 1, 1);

  // Only the lowest bit is cleared; the other marks survive a redraw.
  for (int i = 1; i <= node_flags.GetSize(); ++i) node_flags(i) &= ~1u;
  for (int g = 1; g <= element_flags.GetSize(); ++g)
    for (int e = 1; e <= element_flags(g).GetSize(); ++e) element_flags(g)(e) &= ~1u;
  // Marks of nodes and elements new to the arrays start clear.
  const auto resize_marks = [](AB_UM<unsigned, unsigned>& marks, int n) {
    const int kept = marks.GetSize();
    marks.SetSize(n, -1);
    for (int i = kept + 1; i <= n; ++i) marks(i) = 0u;
  };
  resize_marks(node_flags, model->nodes.GetSize());
  const int groups = model->element_groups.GetSize();
  element_flags.SetSize(groups, -1);
  for (int g = 1; g <= groups; ++g) resize_marks(element_flags(g), model->element_groups(g).elements.GetSize());

  apply_model_transformation();
  // The model scale would change the length of normals, so OpenGL is asked to bring them back to
  // unit length.
  glEnable(GL_NORMALIZE);
  if (axes_shown != 0) draw_axes_lines();
  // Saved before the shift to the view centre, so that the corner axes are later drawn without it.
  // The matching pop tests the same axes_mode.
  if (axes_mode == 2) glPushMatrix();
  glTranslated(-view_centre[0], -view_centre[1], -view_centre[2]);
  int enabled_planes = 0;
  if (clip_plane_mask != 0)
    for (int k = 0; k < clip_plane_count && k < 6; ++k) {
      if ((clip_plane_mask & (1 << k)) != 0 && clip_planes.columns() > k && clip_planes.rows() >= 4) {
        const double eq[4] = {clip_planes(1, k + 1), clip_planes(2, k + 1), clip_planes(3, k + 1),
                              clip_planes(4, k + 1)};
        // OpenGL converts the plane with the modelview matrix of this moment, so setting it after
        // the shift lets the equation be given in model coordinates.
        glClipPlane(GL_CLIP_PLANE0 + k, eq);
        glEnable(GL_CLIP_PLANE0 + k);
        enabled_planes |= 1 << k;
      } else {
        glDisable(GL_CLIP_PLANE0 + k);
      }
    }

  auto depth_by_option = [&]() {
    if (depth_test == 1)
      glEnable(GL_DEPTH_TEST);
    else
      glDisable(GL_DEPTH_TEST);
  };
  if (grid_shown != 0) {
    depth_by_option();
    draw_plane_grid(*this);
    if (depth_test != 0) glEnable(GL_DEPTH_TEST);
  }
  if ((draw_mode & ~1) != 0) depth_by_option();
  if ((draw_mode & 1) != 0) {
    if (depth_test != 0 && (draw_undeformed != 0 || draw_deformed != 0))
      glEnable(GL_DEPTH_TEST);
    else
      glDisable(GL_DEPTH_TEST);
    if (limits_step && changed != 0) prepare_all_output_data(model);
    if ((draw_undeformed != 0 || draw_deformed != 0) && (undeformed_mesh_mode != 0 || deformed_mesh_mode != 0)) {
      // Filled faces are pushed slightly back in depth, so mesh lines lying on them are not
      // swallowed.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.0f, 1.0f);
    } else {
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if (draw_deformed != 0)
      extras_flags = deformed_mesh_mode != 0 ? 3 : 11;
    else if (deformed_mesh_mode != 0)
      extras_flags = 3;
    else if (draw_undeformed != 0)
      extras_flags = undeformed_mesh_mode != 0 ? 1 : 9;
    else
      extras_flags = undeformed_mesh_mode != 0 ? 1 : 0;
    // The undeformed state is drawn first with flag 1, then the deformed one with 3, so bit 2
    // tells draw_output_data which state is meant.
    draw_flags = 0;
    if (draw_undeformed != 0 || undeformed_mesh_mode != 0) {
      draw_flags = 1;
      draw_output_data(model);
    }
    if (draw_deformed != 0 || deformed_mesh_mode != 0) {
      draw_flags = 3;
      draw_output_data(model);
    }
  }
  (void)limits_ran;
  if ((redraw_flags & 16) != 0) draw_marked_points();
  // The planes are switched off before the legend and corner axes, which must not be cut.
  for (int k = 0; k < 6; ++k)
    if ((enabled_planes & (1 << k)) != 0) glDisable(GL_CLIP_PLANE0 + k);
  if (legend_shown != 0) draw_legend(view);

  compute_window_to_model(vp);
  if (axes_mode == 2) {
    glPopMatrix();
    // Without the old depth values the corner axes cannot be hidden behind the model.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Units are now pixels from the lower left corner, which puts the axes at (60, 60) whatever
    // the zoom. The same look_along keeps them parallel to the model's.
    glOrtho(0, vp[2], 0, vp[3], 100, -100);
    glTranslated(60, 60, -40);
    look_along(view_direction, view_up);
    glMatrixMode(GL_MODELVIEW);
    draw_axes_triad();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
}
