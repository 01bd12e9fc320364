// Cracks of smeared-crack results over the mesh: crack sections through element
// centroids, crack discs at integration points and crack bands where a slab of the
// crack's width meets the element's outer faces.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

// Crack records are read through ZKCrackRecords, which sees whatever location its attribute was
// last set to, so set_location has to come before each group of reads. Element cracks are placed
// at the reference centroid, and the others at integration points found by trying keys in turn.
// Flat sections and discs show cracks inside the element, while bands are cut out of its faces by
// a slab around the crack plane. Cutting is done on reference coordinates, and the ratios found
// there are carried over to the displaced shape. The shared location_key is put back to its
// earlier length after drawing.
constexpr double kTiny = 2.2250738585072014e-303;

typedef std::array<double, 3> Point;

ZKDataAttr* find_attr(ZKFEModel* model, const char* label, const char* location) {
  // Ids start at 1, so a smaller answer means that the quantity is not there and null is returned.
  const int id = model->output_register.find_data_attr(label, location, -1, 0);
  return id >= 1 ? model->output_register.data_attr(id) : nullptr;
}

// The crack quantity of the mode and, at integration points, the two coordinate
// quantities; false when one is missing.
bool crack_attrs(ZKFEModel* model, int mode, ZKDataAttr*& cracks, ZKDataAttr*& current, ZKDataAttr*& reference) {
  current = reference = nullptr;
  cracks = find_attr(model, "CRACK_ATTRIBUTES", mode == 1 ? "ELEMENTS" : "ELEMENT_IPS");
  if (cracks == nullptr) return false;
  // Element cracks need no coordinate quantities, so the two pointers stay null in this mode.
  if (mode == 1) return true;
  current = find_attr(model, "IP_COORDINATES", "ELEMENT_IPS");
  reference = find_attr(model, "REFERENCE_IP_COORDINATES", "ELEMENT_IPS");
  return current != nullptr && reference != nullptr;
}

// Items 1 to 3 of the attribute at the key; false when the key is not found.
bool point_of(ZKDataAttr* a, AB_UM<int, int>& key, Point& p) {
  unsigned int depth = 0;
  // On failure p is left untouched, which is why callers start from a zero point.
  if (a->set_location(key, depth) != 2) return false;
  const ZKCrackRecords items(a);
  for (int k = 0; k < 3; ++k) p[k] = items.item(k + 1);
  return true;
}

// The reference centroid of the element's nodes (z only in 3D).
Point element_centroid(ZKFEModel* model, int group, int element, int is_3d) {
  Point c{0, 0, 0};
  const int n = zk_model_access::number_of_element_nodes(model, group, element);
  for (int k = 1; k <= n; ++k) {
    const int node = zk_model_access::element_node(model, group, element, k);
    const RCV& x = node <= model->reference_nodes.GetSize() ? model->reference_nodes(node).coords
                                                            : model->nodes(node).coords;
    // Each coordinate is divided by n as it is added, so c ends as the mean without a separate
    // step.
    for (int m = 0; m < 3; ++m) c[m] += (m < x.rows() && (m < 2 || is_3d != 0) ? x(m + 1) : 0.0) / n;
  }
  return c;
}

// An attribute that keeps answering "not here" must not hold the drawing for ever.
int ip_bound(ZKFEModel* model, int group, int element) {
  const int n = zk_model_access::number_of_integ_points(model, group, element);
  return n > 0 ? n : 1000;
}

// Calls visit(key) with the key of every integration point of the element that holds
// cracks; a point the quantity does not know is passed over, any other answer ends it.
template <class Visit>
void for_each_cracked_ip(ZKFEModel* model, int group, int element, ZKDataAttr* cracks, int max_cracks,
                         const Visit& visit) {
  // One key is reused for all points; only its third entry, the integration point, changes.
  AB_UM<int, int> key;
  key.SetSize(3, -1);
  key(1) = group, key(2) = element;
  const ZKCrackRecords records(cracks);
  for (int ip = 1; ip <= ip_bound(model, group, element); ++ip) {
    key(3) = ip;
    unsigned int depth = 0;
    const unsigned answer = cracks->set_location(key, depth);
    if (answer == 1) continue;
    if (answer != 2) break;
    // The attribute is still at this key when visit runs, so visit can read the records directly.
    if (std::min(records.count(), max_cracks) >= 1) visit(key);
  }
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Reads item k at the attribute's present location as a number. A missing item, or one that is
// neither double nor integer, reads as 0.
double ZKCrackRecords::item(int k) const {
  const void* p = a != nullptr ? a->item_ptr(k) : nullptr;
  if (p == nullptr) return 0.0;
  int type = a->type_of_items();
  if (type == 7) type = a->item_type(k);
  return type == 5 ? *static_cast<const double*>(p) : type == 3 ? *static_cast<const int32_t*>(p) : 0.0;
}

int ZKCrackRecords::dimension() const {
  const int d = static_cast<int>(item(2));
  // Item 2 holds the number of normal components; anything outside 1 to 3 is taken as 3.
  return d >= 1 && d <= 3 ? d : 3;
}

void ZKCrackRecords::crack(int k, double normal[3], double& size, double& opening) const {
  // A record is as long as its normal plus five values, whatever item 3 says.
  const int d = dimension(), base = 3 + (k - 1) * (d + 5);
  // With d = 3 a record is 8 items long: crack 1 has its normal in items 4 to 6, size in 7 and
  // opening in 8, and crack 2 starts with its normal at 12. Components beyond d are set to 0.
  for (int c = 0; c < 3; ++c) normal[c] = c < d ? item(base + 1 + c) : 0.0;
  size = item(base + d + 1);
  opening = item(base + d + 2);
}

// Finds the part of segment AB inside the slab of the given thickness centred on the plane through
// G. The results are the end points X0 and X1 and their ratios w0 <= w1 along AB. N must have unit
// length, or the thickness is measured wrongly.
int intersect_segment_with_slab(const double A[3], const double B[3], const double G[3], const double N[3],
                                double thickness, double X0[3], double X1[3], double& w0, double& w1) {
  const double d[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  auto miss = [&]() {
    for (int k = 0; k < 3; ++k) X0[k] = X1[k] = 0.0;
    w0 = w1 = 0.0;
    return 0;
  };
  const double w = dot(d, N);
  // An edge parallel to the slab is reported as a miss, even if it runs inside it.
  if (std::fabs(w) <= kTiny) return miss();
  const double g[3] = {G[0] - A[0], G[1] - A[1], G[2] - A[2]};
  const double t = dot(g, N) / w;
  const double L = std::sqrt(dot(d, d));
  const double c = w / L;
  double D = 1.0;
  // D is half the thickness as a ratio of the edge, stretched by the slant c. For an edge from x =
  // 0 to 10, G at 4, N along x and thickness 2, t is 0.4 and D is 0.1, so the ratios are 0.3 and
  // 0.5 and the points 3 and 5.
  if (std::fabs(c) > kTiny) D = L <= kTiny ? 0.0 : std::fabs(thickness / L / c) * 0.5;
  w0 = t - D, w1 = t + D;
  // Both ratios on the same side mean the slab lies wholly beyond one end. Otherwise clamping cuts
  // the part that reaches past an end: -0.1 and 0.2 become 0 and 0.2.
  if ((w0 < 0.0 && w1 < 0.0) || (w0 > 1.0 && w1 > 1.0)) return miss();
  w0 = std::clamp(w0, 0.0, 1.0), w1 = std::clamp(w1, 0.0, 1.0);
  for (int k = 0; k < 3; ++k) X0[k] = A[k] + w0 * d[k], X1[k] = A[k] + w1 * d[k];
  return 1;
}

int intersect_segment_with_slab_2d(const double A[2], const double B[2], const double G[2], const double N[2],
                                   double thickness, double X0[2], double X1[2], double& w0, double& w1) {
  // The 2D case runs through the 3D routine with z = 0 throughout, so both follow the same rules
  // for misses and clamping.
  const double A3[3] = {A[0], A[1], 0}, B3[3] = {B[0], B[1], 0}, G3[3] = {G[0], G[1], 0}, N3[3] = {N[0], N[1], 0};
  double Y0[3], Y1[3];
  const int hit = intersect_segment_with_slab(A3, B3, G3, N3, thickness, Y0, Y1, w0, w1);
  X0[0] = Y0[0], X0[1] = Y0[1], X1[0] = Y1[0], X1[1] = Y1[1];
  return hit;
}

// Returns the cached list itself, not a copy, or null when the element has no valid entry in
// face_data_index or the entry points outside cached_objects.
AO<ZKElementSurfaceData>* ZKPostProcess::face_list(int g, int e) {
  if (g < 1 || g > face_data_index.GetSize() || e < 1 || e > face_data_index(g).GetSize()) return nullptr;
  const int k = face_data_index(g)(e);
  if (k < 1 || k > cached_objects.GetSize()) return nullptr;
  return static_cast<AO<ZKElementSurfaceData>*>(static_cast<ZKObject*>(cached_objects(k)));
}

void ZKPostProcess::draw_cracks(ZKFEModel* model, int group, int element, ZKGlobalVector* solution, int mode) {
  // This entry draws in 3D only; draw_crack_bands has its own 2D branch and can be called
  // directly.
  if (mode <= 0 || is_3d == 0 || model == nullptr) return;
  ZKDataAttr *cracks = nullptr, *current = nullptr, *reference = nullptr;
  if (!crack_attrs(model, mode, cracks, current, reference)) return;
  const float kept_width = line_width;
  const int kept_key = location_key.GetSize();
  ZKVMESHPostProcess* v = vmesh_post_process;
  const int kept_slices = v != nullptr ? v->slices : 0, kept_stacks = v != nullptr ? v->stacks : 0;
  // The discs may be many, so they are drawn with few slices and stacks; the earlier values are
  // put back at the end because other symbols share them.
  if (v != nullptr) v->slices = 10, v->stacks = 4;
  glColor3d(0.8828125, 0.73828125, 0);
  const ZKCrackRecords records(cracks);
  AB_UM<int, int> key;
  if (mode == 1) {
    key.SetSize(2, -1);
    key(1) = group, key(2) = element;
    unsigned int depth = 0;
    const int n = cracks->set_location(key, depth) == 2 ? std::min(records.count(), max_cracks) : 0;
    if (n > 0) {
      const float colour[4] = {static_cast<float>(crack_section_colour[0]), static_cast<float>(crack_section_colour[1]),
                               static_cast<float>(crack_section_colour[2]), 1.0f};
      const Point Q = element_centroid(model, group, element, is_3d);
      AO<ZKElementSurfaceData>* faces = face_list(group, element);
      // The face list may not be built yet, so it is prepared and looked up once more; if it is
      // still missing, the bands are left out and the sections still drawn.
      if (faces == nullptr) prepare_all_output_data(model), faces = face_list(group, element);
      if (faces != nullptr)
        for (int f = 1; f <= faces->GetSize(); ++f) draw_crack_bands((*faces)(f), model, group, element, solution, 1);
      for (int k = 1; k <= n; ++k) {
        double normal[3], size = 0.0, opening = 0.0;
        // Drawing the bands or a section can move the attribute elsewhere, so the location is set
        // again for each crack before its record is read.
        cracks->set_location(key, depth);
        records.crack(k, normal, size, opening);
        if (opening < min_crack_width) continue;
        AB_UM<double, double> x, y, z, none;
        int count = 0;
        // The section goes through the reference centroid because calculate_section_points cuts
        // the reference shape and applies the displacement itself.
        calculate_section_points(model, group, element, solution, Q.data(), normal, count, x, y, z, 0, none);
        // Fewer than three crossings enclose no area.
        if (count > 2) draw_section_polygon(normal, count, x, y, z, 0, colour, none, 1, 0);
      }
    }
  } else {
    for_each_cracked_ip(model, group, element, cracks, max_cracks, [&](AB_UM<int, int>& ip_key) {
      const int n = std::min(records.count(), max_cracks);
      unsigned int depth = 0;
      Point R{}, C{};
      point_of(reference, ip_key, R);
      point_of(current, ip_key, C);
      Point centre = C;
      if ((draw_flags & 2) != 0)
        for (int m = 0; m < 3; ++m) centre[m] = R[m] + (C[m] - R[m]) * deformation_scale;
      cracks->set_location(ip_key, depth);
      for (int k = 1; k <= n; ++k) {
        double normal[3], size = 0.0, opening = 0.0;
        records.crack(k, normal, size, opening);
        if (opening < min_crack_width) continue;
        // The radius is half the crack size, and the scaled opening gives the disc's thickness,
        // limited to that radius. Size 0.2, opening 0.001 and width scale 10 give radius 0.1 and
        // thickness 0.01.
        const double h = size / 2, len = std::min(opening * crack_width_scale, h);
        double a[3], b[3];
        for (int m = 0; m < 3; ++m) a[m] = centre[m] - normal[m] * len / 2, b[m] = centre[m] + normal[m] * len / 2;
        draw_frustum(a, b, h, h);
      }
    });
  }
  location_key.SetSize(kept_key, -1);
  line_width = kept_width;
  if (v != nullptr) v->slices = kept_slices, v->stacks = kept_stacks;
}

// Splits the face into polygons, cuts each with a slab per crack and draws what lies inside as a
// band. Points and displacements are held in X and U under the same index, so anything appended to
// one must be appended to the other.
void ZKPostProcess::draw_crack_bands(ZKElementSurfaceData& face, ZKFEModel* model, int group, int element,
                                     ZKGlobalVector* solution, int mode) {
  const AB_UM<int, int>& corners = face.corner_nodes;
  const AB_UM<int, int>& mids = face.midside_nodes;
  if (mode < 1 || corners.GetSize() < 3 || model == nullptr) return;
  const int kept_key = location_key.GetSize();
  const float kept_width = line_width;
  const int nc = corners.GetSize();
  int real_mids = 0;
  for (int i = 1; i <= mids.GetSize(); ++i) real_mids += mids(i) != 0 ? 1 : 0;
  // One real mid-side node is enough to give every side a slot; with none, the face is treated as
  // straight-sided.
  const int nm = real_mids > 0 ? mids.GetSize() : 0;
  // Face points and their displacements: corners, then mid-side points.
  std::vector<Point> X, U;
  // Reads the displacement through location_key and location_values, so both are overwritten here.
  // It is stored unscaled, and the scale is applied when the band is placed.
  auto node_point = [&](int local) {
    const int node = zk_model_access::element_node(model, group, element, local);
    const RCV& r = node <= model->reference_nodes.GetSize() ? model->reference_nodes(node).coords
                                                            : model->nodes(node).coords;
    Point p{}, u{};
    for (int m = 0; m < 3; ++m) p[m] = m < r.rows() && (m < 2 || is_3d != 0) ? r(m + 1) : 0.0;
    location_key.SetSize(1, -1);
    location_key(1) = node;
    if (location_values.GetSize() < 3) location_values.SetSize(3, -1);
    location_values.SetFill(0.0);
    get_node_displacement(solution, model);
    for (int m = 0; m < (is_3d != 0 ? 3 : 2); ++m) u[m] = location_values(m + 1);
    X.push_back(p), U.push_back(u);
  };
  for (int i = 1; i <= nc; ++i) node_point(corners(i));
  for (int k = 1; k <= nm; ++k) {
    if (mids(k) != 0) {
      node_point(mids(k));
      continue;
    }
    // A side without its own node gets the middle of its two corners. The remainder closes the
    // ring: on a face with four corners, k = 4 joins point 3 to point 0.
    const int a = k - 1, b = k % nc;
    Point p{}, u{};
    for (int m = 0; m < 3; ++m) p[m] = 0.5 * (X[a][m] + X[b][m]), u[m] = 0.5 * (U[a][m] + U[b][m]);
    X.push_back(p), U.push_back(u);
  }
  // Drawing polygons by point index (0-based).
  std::vector<std::vector<int>> polygons;
  // Uses the quadratic centre weights, for displacements as well as positions, so the centre moves
  // with the curved face. It must run after the mid-side points are in place.
  auto add_centre = [&](double corner_weight, double mid_weight) {
    Point p{}, u{};
    for (int m = 0; m < 3; ++m) {
      for (int i = 0; i < nc; ++i) p[m] += corner_weight * X[i][m], u[m] += corner_weight * U[i][m];
      for (int i = nc; i < nc + nm; ++i) p[m] += mid_weight * X[i][m], u[m] += mid_weight * U[i][m];
    }
    X.push_back(p), U.push_back(u);
  };
  if (nm == 3 && nc == 3) {
    add_centre(-1.0 / 9.0, 4.0 / 9.0);
    // The pairs are written with numbers from 1 and reduced by 1 to index X, while 6 is already
    // the index of the centre. The pair {4, 2} gives the triangle 6, 3, 1: centre, first mid-side
    // point, second corner.
    for (const auto& t : {std::array<int, 2>{4, 2}, {2, 5}, {5, 3}, {3, 6}, {6, 1}, {1, 4}})
      polygons.push_back({6, t[0] - 1, t[1] - 1});
  } else if (nm == 4 && nc == 4) {
    add_centre(-0.25, 0.5);
    for (const auto& t : {std::array<int, 2>{5, 2}, {2, 6}, {6, 3}, {3, 7}, {7, 4}, {4, 8}, {8, 1}, {1, 5}})
      polygons.push_back({8, t[0] - 1, t[1] - 1});
  } else {
    std::vector<int> all;
    for (int i = 0; i < nc; ++i) all.push_back(i);
    polygons.push_back(all);
  }
  // Bands are lifted off the face along its normal so that they do not fall in the same depth as
  // the face itself. The largest axis scale divides the lift, as the scaling would enlarge it.
  const double offset = model_extent * crack_offset_factor / std::max(scale_xyz[0], std::max(scale_xyz[1], scale_xyz[2])) * zoom;
  GLdouble modelview[16], projection[16];
  GLint vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, vp);
  ZKDataAttr *cracks = nullptr, *current = nullptr, *reference = nullptr;
  // The key was already changed by node_point, so its length must be put back on this way out too.
  if (!crack_attrs(model, mode, cracks, current, reference)) {
    location_key.SetSize(kept_key, -1);
    return;
  }
  const ZKCrackRecords records(cracks);
  const double s = (draw_flags & 2) != 0 ? deformation_scale : 0.0;
  const bool deformed = (draw_flags & 2) != 0;
  auto draw_planes = [&](const Point& Q, AB_UM<int, int>& key) {
    unsigned int depth = 0;
    const int n = std::min(records.count(), max_cracks);
    for (int k = 1; k <= n; ++k) {
      double N[3], size = 0.0, opening = 0.0;
      cracks->set_location(key, depth);
      records.crack(k, N, size, opening);
      if (opening < min_crack_width) continue;
      // Never thinner than 2 pixels.
      double wx, wy, wz, px, py, pz;
      gluProject(Q[0], Q[1], Q[2], modelview, projection, vp, &wx, &wy, &wz);
      // Moving two pixels in the window at the same depth and projecting back gives the length of
      // two pixels in model units at Q. If that is 0.05 and the scaled opening 0.01, the slab is
      // 0.05 thick.
      gluUnProject(wx, wy + 2.0, wz, modelview, projection, vp, &px, &py, &pz);
      const double pixels = std::sqrt((px - Q[0]) * (px - Q[0]) + (py - Q[1]) * (py - Q[1]) + (pz - Q[2]) * (pz - Q[2]));
      const double thickness = std::max(pixels, opening * crack_width_scale);
      for (const std::vector<int>& polygon : polygons) {
        std::vector<Point> outline;
        // Drops a point that coincides with the one before it, which happens where the band runs
        // across a polygon corner, and stops at ten points. A triangle can give at most six and a
        // quadrilateral eight.
        auto append = [&](const Point& p) {
          if (outline.size() >= 10) return;
          if (!outline.empty()) {
            const Point& l = outline.back();
            const double d2 = (p[0] - l[0]) * (p[0] - l[0]) + (p[1] - l[1]) * (p[1] - l[1]) + (p[2] - l[2]) * (p[2] - l[2]);
            if (d2 <= 1e-20) return;
          }
          outline.push_back(p);
        };
        // Edges are taken in ring order and each gives its nearer point first, so the points
        // follow the boundary and need no sorting.
        for (size_t i = 0; i < polygon.size(); ++i) {
          const int ia = polygon[i], ib = polygon[(i + 1) % polygon.size()];
          const Point &A = X[ia], &B = X[ib];
          double X0[3] = {0, 0, 0}, X1[3] = {0, 0, 0}, w0 = 0, w1 = 0;
          int hit = 0;
          if (is_3d != 0) {
            hit = intersect_segment_with_slab(A.data(), B.data(), Q.data(), N, thickness, X0, X1, w0, w1);
          } else {
            hit = intersect_segment_with_slab_2d(A.data(), B.data(), Q.data(), N, thickness, X0, X1, w0, w1);
            X0[2] = X1[2] = 0.0;
          }
          if (hit == 0) continue;
          if (deformed)
            for (int m = 0; m < 3; ++m) {
              // The ratios from the reference edge are applied to the displaced ends, which keeps
              // the band on the same material of the deformed face.
              const double a = A[m] + U[ia][m] * s, b = B[m] + U[ib][m] * s;
              X0[m] = a + w0 * (b - a), X1[m] = a + w1 * (b - a);
            }
          append({X0[0], X0[1], X0[2]});
          append({X1[0], X1[1], X1[2]});
        }
        // The ring may end where it began, and append compares only neighbours, so the closing
        // duplicate is removed here.
        if (outline.size() > 1) {
          const Point &f = outline.front(), &l = outline.back();
          if ((f[0] - l[0]) * (f[0] - l[0]) + (f[1] - l[1]) * (f[1] - l[1]) + (f[2] - l[2]) * (f[2] - l[2]) <= 1e-20)
            outline.pop_back();
        }
        if (outline.size() <= 1) continue;
        const bool flat = is_3d == 0 && dot(N, N) < 1e-10;
        if (flat) glEnable(GL_BLEND), glDisable(GL_DEPTH_TEST);
        glColor4d(crack_band_colour[0], crack_band_colour[1], crack_band_colour[2], 0.3);
        const bool has_normal = face.normal.rows() == 3;
        if (lighting_on != 0 && has_normal) glNormal3dv(face.normal.get_data());
        // Two points enclose no area and are drawn as a line.
        glBegin(outline.size() > 2 ? GL_POLYGON : GL_LINES);
        for (Point p : outline) {
          if (std::fabs(offset) > 1e-10 && has_normal)
            for (int m = 0; m < 3; ++m) p[m] += offset * face.normal(m + 1);
          if (is_3d != 0)
            glVertex3dv(p.data());
          else
            glVertex2d(p[0], p[1]);
        }
        glEnd();
        if (flat) glEnable(GL_DEPTH_TEST), glDisable(GL_BLEND);
      }
    }
  };
  AB_UM<int, int> key;
  if (mode == 1) {
    key.SetSize(2, -1);
    key(1) = group, key(2) = element;
    unsigned int depth = 0;
    if (cracks->set_location(key, depth) == 2 && std::min(records.count(), max_cracks) > 0)
      draw_planes(element_centroid(model, group, element, is_3d), key);
  } else {
    for_each_cracked_ip(model, group, element, cracks, max_cracks, [&](AB_UM<int, int>& ip_key) {
      Point Q{};
      // The reference position is needed, not the current one, because the face points in X are
      // reference coordinates.
      point_of(reference, ip_key, Q);
      if (is_3d == 0) Q[2] = 0.0;
      draw_planes(Q, ip_key);
    });
  }
  location_key.SetSize(kept_key, -1);
  line_width = kept_width;
}
