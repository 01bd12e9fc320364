// The integration points of one element as coloured spheres with their labels, placed
// in the configuration being drawn.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

// The point of an IP coordinate attribute at the key: 1 when found.
int point_at(ZKFEModel* model, const char* label, AB_UM<int, int>& key, double p[3]) {
  // Returns 0 and leaves p untouched if the attribute is unknown or set_location does not answer 2
  // for the key.
  const int id = model->output_register.find_data_attr(label, "ELEMENT_IPS", -1, 0);
  ZKDataAttr* a = id > 0 ? model->output_register.data_attr(id) : nullptr;
  unsigned int depth = 0;
  if (a == nullptr || a->set_location(key, depth) != 2) return 0;
  for (int k = 1; k <= 3; ++k) {
    // Items the attribute lacks read as 0, so one with two coordinates gives a point at z = 0.
    const void* v = k <= a->number_of_items() ? a->item_ptr(k) : nullptr;
    p[k - 1] = v != nullptr ? *static_cast<const double*>(v) : 0.0;
  }
  return 1;
}

}  // namespace

// Two routes to the same positions: reference coordinates plus scaled displacements interpolated
// from the nodes, or, without a nodal displacement attribute, a blend of reference and current
// coordinates. The list is indexed from 0, the point number in the key from 1.
void ZKPostProcess::integration_point_positions(ZKFEModel* model, int group, int element,
                                                std::vector<std::array<double, 3>>& points) {
  points.clear();
  const bool deformed = (draw_flags & 2) != 0;
  AB_UM<int, int> key;
  key.SetSize(3, -1);
  key(1) = group, key(2) = element, key(3) = 1;
  // The cast yields null for an attribute of another kind, which selects the second route.
  ZKNodalDataAttr* nodal = displacement_attr_id > 0
                               ? dynamic_cast<ZKNodalDataAttr*>(model->output_register.data_attr(displacement_attr_id))
                               : nullptr;
  if (nodal != nullptr) {
    AB_UM<int, int> element_key;
    element_key.SetSize(2, -1);
    element_key(1) = group, element_key(2) = element;
    RM nodal_values, ip_values;
    nodal->calculate_IP_values_from_nodes(element_key, nodal_values, ip_values);
    for (int k = 1; k <= ip_values.columns(); ++k) {
      key(3) = k;
      std::array<double, 3> p{};
      point_at(model, "REFERENCE_IP_COORDINATES", key, p.data());
      // Only the rows present are added, so two displacement components leave z as it was.
      // Reference 1.0, displacement 0.2 and scale 10 give 3.0.
      if (deformed)
        for (int c = 1; c <= 3 && c <= ip_values.rows(); ++c) p[c - 1] += deformation_scale * ip_values(c, k);
      points.push_back(p);
    }
    return;
  }
  // No point count is at hand here, so the loop runs until the first point without current
  // coordinates.
  for (int k = 1;; ++k) {
    key(3) = k;
    double current[3];
    if (point_at(model, "IP_COORDINATES", key, current) == 0) break;
    std::array<double, 3> p{};
    point_at(model, "REFERENCE_IP_COORDINATES", key, p.data());
    // Equal to reference + scale * (current - reference): 1.0 and 1.2 at scale 10 give -9 + 12 =
    // 3.0, as the other route does. Scale 1 gives the current position.
    if (deformed)
      for (int c = 0; c < 3; ++c) p[c] = (1.0 - deformation_scale) * p[c] + deformation_scale * current[c];
    points.push_back(p);
  }
}

void ZKPostProcess::draw_element_ips(int group, int element, int group_user_id, int element_user_id) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  const unsigned flags = group <= element_flags.GetSize() && element <= element_flags(group).GetSize()
                             ? element_flags(group)(element)
                             : 0u;
  // dim_colours and the size of location_key are shared with other drawing code, so both are kept
  // here and put back at the end.
  const int kept_dim = vertex_save.dim_colours;
  vertex_save.dim_colours = (flags & 0x20u) != 0 ? 1 : 0;
  const int kept_size = location_key.GetSize();
  std::vector<std::array<double, 3>> points;
  integration_point_positions(model, group, element, points);
  location_key.SetSize(3, -1);
  location_key(1) = group, location_key(2) = element, location_key(3) = 1;
  // The key's point number advances in the loop header, so it stays in step with k even when the
  // body is left by continue.
  for (size_t k = 0; k < points.size(); ++k, ++location_key(3)) {
    // Bit 8 asks for the sphere and bit 16 for the label; either one alone is enough to go on.
    if ((flags & (8u | 16u)) == 0) continue;
    char label[48];
    std::snprintf(label, sizeof label, "%d/%d/%d", group_user_id, element_user_id, static_cast<int>(k + 1));
    double v = 0.0;
    bool has_value = false;
    // A value is read only if location_type is 4; otherwise the point is still drawn, in the
    // neutral colour.
    if (data_attr_id != 0 && data_item != 0 && location_type == 4) {
      has_value = read_location_value(v) != 0;
      if (has_value && discrete_bands != 0) {
        int band = 0;
        find_band(v, scale_values(1), scale_values(scale_count), band, v);
      }
    }
    set_value_colour(has_value ? &v : nullptr, 0);
    const std::array<double, 3>& p = points[k];
    if ((flags & 8u) != 0 && vmesh_post_process != nullptr) {
      GLUquadric* quadric = gluNewQuadric();
      // The matrix is saved per point, otherwise the translations would add up from one sphere to
      // the next.
      glPushMatrix();
      glTranslated(p[0], p[1], p[2]);
      gluSphere(quadric, vmesh_post_process->size, vmesh_post_process->slices, vmesh_post_process->stacks);
      glPopMatrix();
      gluDeleteQuadric(quadric);
    }
    if ((flags & 16u) != 0) print_text_3d(font_list_base, label, p[0], p[1], p[2]);
  }
  // Only the size comes back, not the entries overwritten above, so the next user of location_key
  // must fill it first.
  location_key.SetSize(kept_size, -1);
  vertex_save.dim_colours = kept_dim;
}
