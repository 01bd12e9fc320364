// The archive form of the post-processor (schema 21): the scalar settings, then the
// selections, axes, matrices, cut planes, marks, the drawing object and the legend
// settings; older versions load with the defaults of the fields they lack.
#include <algorithm>

#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKInterval/ZKSmartIdInterval.h"
#include "ZKPostProcess/COpenGLView.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Archives the post-processor through one field list that serves both directions: each exchange
// writes when storing and reads when loading, so the order of the statements is the file format.
// Serialize fixes the version, runs the scalars and then the tail, and after a load fits the
// result to the current model. Attribute ids hold only within one model, so label and location
// name travel with them and are looked up again on loading. Loads also collect bits in
// redraw_flags where a setting differs from the one in use.
CString location_name(int loc_type) {
  ZKDataAttrLocations& locations = ZKDataAttr::data_attr_locations;
  if (loc_type >= 1 && loc_type <= locations.GetSize() && static_cast<ZKDataAttrLocation*>(locations(loc_type)))
    return static_cast<ZKDataAttrLocation*>(locations(loc_type))->name;
  return CString("");
}

// Label and location name of an attribute of the current model's register.
void store_attr_names(CArchive& ar, int id) {
  ZKFEModel* model = FE_Model_Ptr.get();
  ZKDataAttr* a = model != nullptr ? model->output_register.data_attr(id) : nullptr;
  // Two strings are written even without a model or attribute, since the loader reads two whenever
  // the id before them is positive.
  ar << (a != nullptr ? a->label() : CString("")) << (a != nullptr ? location_name(a->get_loc_type()) : CString(""));
}

// The id under which the current model registers the stored attribute; 0 when none.
int load_attr_id(CArchive& ar) {
  CString label, location;
  // Both strings are read before the model is tested, so the archive stays in step when there is
  // no model.
  ar >> label >> location;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return 0;
  const int id = model->output_register.find_data_attr(label, location, -1, 0);
  // A failed lookup becomes 0, which the callers' tests for a positive id treat as no attribute.
  return id < 0 ? 0 : id;
}

// The first bound of a range names something of the current model.
bool resolves(const ZKSmartIdInterval<int>& range) {
  // The bound is a pointer and may be null; a range without a first bound, or with an id of 0 or
  // less, does not resolve.
  const ZKSmartIdInterval<int>::bound_type* bound = range.from;
  return bound != nullptr && static_cast<int>(*bound) > 0;
}

template <class T>
void exchange(CArchive& ar, T& v) {
  if (ar.IsStoring())
    ar << v;
  else
    ar >> v;
}

template <class T>
void exchange_n(CArchive& ar, T* v, int n) {
  for (int i = 0; i < n; ++i) exchange(ar, v[i]);
}

// Five raw values of an old colour-scale array.
template <class T, class A>
void load_five(CArchive& ar, A& array) {
  // This old form has no element count in the archive, so the size is set here; T must be the
  // stored type, because it decides how many bytes are read.
  array.SetSize(5, -1);
  for (int i = 1; i <= 5; ++i) {
    T v;
    ar >> v;
    array(i) = v;
  }
}

}  // namespace

// Storing uses SCHEMA as its version; loading takes the version from the archive and throws before
// any field of this class is read if it is not positive.
void ZKPostProcess::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  int version = SCHEMA;
  if (!ar.IsStoring()) {
    version = ZKObject::get_archive_version_id(GetThisClass());
    if (version <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  }
  serialize_scalars(ar, version);
  serialize_tail(ar, version);
  if (!ar.IsStoring()) fix_up_after_load();
}

// A gate of the form "storing || version >= n" always writes the field but reads it only from
// archives that contain it. A new field needs a higher schema and such a gate, or older archives
// would be read out of step.
void ZKPostProcess::serialize_scalars(CArchive& ar, int version) {
  const bool storing = ar.IsStoring();
  // Archives before version 7 begin with an extra integer, which must be consumed to reach the
  // first field.
  if (!storing && version < 7) {
    int32_t discarded;
    ar >> discarded;
  }
  exchange(ar, draw_undeformed);
  exchange(ar, draw_deformed);
  exchange(ar, draw_mode);
  exchange(ar, data_attr_id);
  // On loading, the id just read is still the one of the saving model; it only tells that two
  // strings follow, and is then replaced by the id in the current model.
  if (data_attr_id > 0) {
    if (storing)
      store_attr_names(ar, data_attr_id);
    else
      data_attr_id = load_attr_id(ar);
  }
  exchange(ar, data_item);
  exchange(ar, displacement_attr_id);
  if (displacement_attr_id > 0) {
    if (storing)
      store_attr_names(ar, displacement_attr_id);
    else
      displacement_attr_id = load_attr_id(ar);
  }
  exchange(ar, clip_x_mode);
  exchange(ar, clip_y_mode);
  exchange(ar, clip_z_mode);
  exchange(ar, clip_value_mode);
  exchange(ar, clip_x_max);
  exchange(ar, clip_x_min);
  exchange(ar, clip_y_max);
  exchange(ar, clip_y_min);
  exchange(ar, clip_z_max);
  exchange(ar, clip_z_min);
  exchange(ar, clip_value_min);
  exchange(ar, clip_value_max);

  // The size in use is kept before the read overwrites it, so that a changed font size can set bit
  // 4.
  const int32_t current_font_size = font_size;
  exchange(ar, font_size);
  if (!storing && font_size != current_font_size) redraw_flags |= 4;
  exchange(ar, font_size_2);
  exchange(ar, deformed_mesh_mode);
  exchange(ar, undeformed_mesh_mode);
  exchange(ar, free_aspect);
  exchange(ar, deformation_factor);
  exchange(ar, relative_deformation);
  exchange(ar, legend_shown);
  if (storing || version >= 8)
    exchange(ar, axes_mode);
  else
    axes_mode = 1;
  if (storing || version >= 10)
    exchange(ar, annotations_on_top);
  else
    annotations_on_top = 1;
  if (storing) {
    ar << lighting_on;
  } else {
    // The stored value is only compared: a difference sets bit 1, and lighting_on itself keeps its
    // present value here.
    int32_t stored;
    ar >> stored;
    if (stored != lighting_on) redraw_flags |= 1;
  }
  exchange(ar, depth_test);
  exchange(ar, render_option);

  exchange_n(ar, view_direction, 3);
  exchange_n(ar, light_position, 3);
  exchange_n(ar, view_centre, 3);
  exchange(ar, fix_centre);
  exchange_n(ar, view_up, 3);
  // Glyph lists belong to the context that made them: a loaded object keeps its own
  // (none yet in a new view) and has them built for its context.
  if (storing) {
    ar << font_list_base << font_list_base_2;
  } else {
    int32_t stored_base, stored_base_2;
    ar >> stored_base;
    // Before version 20 only one base was stored; reading a second would consume the line width
    // that follows.
    if (version >= 20) ar >> stored_base_2;
    if (font_list_base == 0) redraw_flags |= 4;
  }
  exchange(ar, line_width);

  // From version 18 the arrays archive themselves; older files have five bare values for each
  // array.
  if (storing || version >= 18) {
    scale_red.Serialize(ar);
    scale_green.Serialize(ar);
    scale_blue.Serialize(ar);
    scale_fixed.Serialize(ar);
  } else {
    load_five<double>(ar, scale_red);
    load_five<double>(ar, scale_green);
    load_five<double>(ar, scale_blue);
    load_five<int32_t>(ar, scale_fixed);
  }

  exchange(ar, background);
  if (storing || version >= 4) {
    exchange(ar, pan_x);
    exchange(ar, pan_y);
  } else {
    // Before version 4 two integers stood here: the first becomes pan_x, the second is read only
    // to move past it.
    int32_t x, discarded;
    ar >> x >> discarded;
    pan_x = x;
    pan_y = 1.0;
  }
  exchange(ar, live_scroll);
  exchange(ar, is_3d);
  exchange(ar, location_type);
  exchange(ar, deformation_scale);
  if (storing || version >= 18) {
    scale_values.Serialize(ar);
  } else {
    scale_values.SetSize(scale_count, -1);
    // All five values are read whatever the array's size, to keep the archive in step; those
    // beyond scale_count are dropped.
    for (int i = 1; i <= 5; ++i) {
      double v;
      ar >> v;
      if (i <= scale_values.GetSize()) scale_values(i) = v;
    }
  }

  exchange(ar, value_min);
  exchange(ar, value_max);
  exchange_n(ar, ortho_factors, 6);
  exchange_n(ar, rotation, 3);
  exchange_n(ar, translation, 3);
  exchange_n(ar, scale_xyz, 3);
  exchange(ar, clip_plane_mask);
  // There is no fallback here, so an archive before version 16 leaves the present option
  // unchanged.
  if (storing || version >= 16) exchange(ar, cut_plane_option);
  exchange(ar, outline_mode);
  exchange(ar, cull_back_faces);

  exchange_n(ar, grid_origin, 3);
  exchange_n(ar, grid_spacing, 3);
  exchange(ar, grid_shown);
  exchange(ar, grid_option);
  exchange(ar, discrete_bands);
  exchange(ar, iso_subdivisions);
  exchange(ar, value_tolerance);
  exchange(ar, crack_mode);
  if (storing || version >= 2)
    exchange(ar, crack_width_scale);
  else
    crack_width_scale = 0.0;
  exchange(ar, crack_offset_factor);
  exchange(ar, max_cracks);
  exchange(ar, min_crack_width);
  exchange(ar, show_nodes);
  if (storing || version >= 5)
    exchange(ar, show_rigid_bodies);
  else
    show_rigid_bodies = 0;
  exchange(ar, double_buffer);
  exchange(ar, zoom);

  if (storing || version >= 6)
    exchange(ar, use_vbo);
  else
    use_vbo = 0;
  if (storing || version >= 9) {
    exchange(ar, surface_mode);
    exchange(ar, transparency);
  } else {
    surface_mode = 0;
    transparency = 0.6f;
  }
  if (storing || version >= 11)
    exchange(ar, fix_view);
  else
    fix_view = 0;
  if (storing || version >= 13) {
    exchange(ar, thick_lines);
    exchange(ar, thick_line_width);
  } else {
    thick_lines = 0;
    thick_line_width = 1.0f;
  }
  if (storing || version >= 14)
    exchange(ar, auto_crack_width_scale);
  else
    auto_crack_width_scale = 1;
  if (storing || version >= 15)
    exchange(ar, draw_both_states);
  else
    draw_both_states = 0;
}

// Needs vmesh_post_process to exist, which the constructor ensures; the version is the one
// Serialize determined.
void ZKPostProcess::serialize_tail(CArchive& ar, int version) {
  const bool storing = ar.IsStoring();
  element_selection.Serialize(ar);
  node_selection.Serialize(ar);
  if (storing || version >= 3) group_visibility.Serialize(ar);
  axis_x.Serialize(ar);
  axis_y.Serialize(ar);
  axis_z.Serialize(ar);
  zoom_projection.Serialize(ar);
  clip_planes.Serialize(ar);
  if (storing || version >= 16) cut_planes.Serialize(ar);
  // These two are not archived and are emptied in both directions, so storing clears them as well.
  face_data_index.RemoveAll();
  cached_objects.RemoveAll();
  // On loading, both flag arrays are read to move the archive on; fix_up_after_load then resizes
  // and zeroes them.
  node_flags.Serialize(ar);
  element_flags.Serialize(ar);
  // Calling Serialize directly fills the existing object, so its pointers to this post-processor
  // and to the state block stay as constructed.
  vmesh_post_process->Serialize(ar);
  if (storing || version >= 17)
    exchange(ar, feature_angle_cos);
  else
    feature_angle_cos = 0.96592582628906831;
  if (storing || version >= 19) {
    exchange(ar, legend_width);
    exchange(ar, legend_inner_width);
  } else {
    legend_width = 12;
    legend_inner_width = 8;
  }
  if (storing || version >= 21) {
    exchange(ar, legend_precision);
    exchange(ar, legend_flags);
  } else {
    // Uses the width settled just above, so the order matters: before version 19 this gives 12 - 7
    // = 5, while versions 19 and 20 use the width they stored.
    legend_precision = legend_width - 7;
    legend_flags = 0;
  }
}

// Falls back to "Geometry" when no attribute is chosen or the current model does not know the id;
// an item below 1 reads "unspecified".
CString ZKPostProcess::document_title() const {
  if (data_attr_id < 1) return CString("Geometry");
  ZKFEModel* model = FE_Model_Ptr.get();
  ZKDataAttr* a = model != nullptr ? model->output_register.data_attr(data_attr_id) : nullptr;
  if (a == nullptr) return CString("Geometry");
  CString title = a->label();
  title += " at location: ";
  title += location_name(a->get_loc_type());
  title += " for item: ";
  title += data_item > 0 ? a->item_label(data_item) : CString("unspecified");
  return title;
}

// Runs after everything has been read, because it checks the loaded ids, selections and flags
// against the current model, which may differ from the saved one or be absent.
void ZKPostProcess::fix_up_after_load() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (data_item > 0 && data_attr_id > 0 && model != nullptr) {
    ZKDataAttr* a = model->output_register.data_attr(data_attr_id);
    // The register's entry knows its items without a location.
    const int items = a != nullptr ? std::max(a->global_number_of_items(), a->number_of_items()) : 0;
    // An item of 9 with only 6 available becomes 6; with no known count it stays. This precedes
    // the title, which asks for the item's label.
    if (items > 0) data_item = std::min(data_item, items);
  }
  if (view != nullptr && view->GetDocument() != nullptr) view->GetDocument()->SetTitle(document_title());
  // A positive value is negated, 3 becoming -3; zero and negative values stay.
  if (background > 0) background = -background;

  // Selections of elements or nodes that the current model no longer has are dropped.
  for (int i = element_selection.GetSize(); i >= 1; --i) {
    // The loop runs backwards so that a removal does not shift entries still to be visited.
    // RemoveAtC counts from 0, hence i - 1, and only the first range of a heap is tested.
    ZKSmartIdIntervalHeap<int>& heap = element_selection(i);
    if (heap.GetSize() == 0 || !resolves(heap(1))) element_selection.RemoveAtC(i - 1, 1);
  }
  for (int i = node_selection.GetSize(); i >= 1; --i)
    if (!resolves(node_selection(i))) node_selection.RemoveAtC(i - 1, 1);

  // The flags get the shape of the current model, one per node and one per element of each group,
  // all zero; without a model they become empty.
  const int nodes = model != nullptr ? model->nodes.GetSize() : 0;
  node_flags.SetSize(nodes, -1);
  node_flags.SetFill(0u);
  const int groups = model != nullptr ? model->element_groups.GetSize() : 0;
  element_flags.SetSize(groups, -1);
  for (int g = 1; g <= groups; ++g) {
    element_flags(g).SetSize(model->element_groups(g).elements.GetSize(), -1);
    element_flags(g).SetFill(0u);
  }
}
