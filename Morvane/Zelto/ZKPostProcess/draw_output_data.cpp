// The output data of one configuration: drawn afresh into its display list and replayed,
// replayed only, drawn directly, or replaced by a warning line while an engine run holds
// the model; and the direct drawing itself, outline edges first, then the element passes.
#include <GL/gl.h>

#include <QOpenGLContext>

#include <cstring>
#include <string>
#include <vector>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKSpringGeometry.h"
#include "ZKPostProcess/ZKGLServices.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKException.h"

namespace {

const char* const kRedrawnFromCache = "Warning: The graphics windows is redrawn from the cache. It may be not up to time";
const char* const kNotDuringExecution = "Warning: Can't redraw the graphics windows during execution. Try it later.";
const char* const kNoCache =
    "Warning: Can't redraw the graphics windows from the cache. Use drawing mode AUTOMATIC or DIRECT.";

// Looks for the name as a whole word between blanks. A plain substring search would find
// GL_EXT_texture inside GL_EXT_texture3D. The extension string is null without a current context,
// which counts as not supported.
bool has_extension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (all == nullptr) return false;
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(all, name); p != nullptr; p = std::strstr(p + 1, name))
    if ((p == all || p[-1] == ' ') && (p[n] == '\0' || p[n] == ' ')) return true;
  return false;
}

template <class F>
void resolve(F& f, const char* name) {
  // A pointer found earlier is kept. Without a current context it stays null, so a later call can
  // try again.
  if (f != nullptr) return;
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (context != nullptr) f = reinterpret_cast<F>(context->getProcAddress(name));
}

}  // namespace

// Places the text in pixels from the top left corner. Both matrices are saved and restored around
// it, and the modelview mode is left current.
void ZKPostProcess::draw_warning_line(const char* text) {
  int vp[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, vp);
  // An empty viewport counts as one pixel, so the scaling does not divide by zero.
  const double w = vp[2] > 0 ? vp[2] : 1, h = vp[3] > 0 ? vp[3] : 1;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glScaled(2.0 / w, -2.0 / h, 1.0);
  glTranslated(-w / 2.0, -h / 2.0, 0.0);
  if (background == 2)
    glColor3d(0, 0, 0);
  else
    glColor3d(1, 1, 1);
  print_text_3d(font_list_base, text, font_size * 10 / 12, 20, 0);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  check_gl_errors();
}

// Buffered surfaces are drawn outside the display list, so both must be replayed to give the whole
// picture. With surface_mode set they come after the list, so that blended surfaces mix with what
// is already there; otherwise they come first.
void ZKPostProcess::replay_cache(int list, ZKVertexBufferCache& cache) {
  if (surface_mode != 0) {
    glCallList(static_cast<GLuint>(list));
    if (use_vbo != 0) cache.draw(this, surface_mode);
  } else {
    if (use_vbo != 0) cache.draw(this, 0);
    glCallList(static_cast<GLuint>(list));
  }
}

void ZKPostProcess::draw_output_data(ZKFEModel* model) {
  if (output_draw_mode == SUSPENDED) return;
  check_gl_errors();
  // Bit 2 of draw_flags marks the deformed configuration. Each configuration has its own display
  // list and buffer cache, so redrawing one leaves the other valid.
  const bool deformed = (draw_flags & 2) != 0;
  int32_t& list = deformed ? display_list_2 : display_list;
  ZKVertexBufferCache& cache = deformed ? vbo_cache_2 : vbo_cache;
  const bool exists = list != 0 && glIsList(static_cast<GLuint>(list));
  switch (output_draw_mode) {
    case AUTOMATIC:
      if (drawing_allowed()) {
        if (!exists) list = static_cast<int32_t>(glGenLists(1));
        check_gl_errors();
        // glGenLists returns 0 when it cannot provide a list; the picture is then drawn without a
        // cache.
        if (list == 0) {
          draw_output_data_direct(model);
          break;
        }
        // GL_COMPILE records without showing anything, so the replay after glEndList is what makes
        // the picture appear. Compiling into an existing number replaces its old content.
        glNewList(static_cast<GLuint>(list), GL_COMPILE);
        draw_output_data_direct(model);
        glEndList();
        replay_cache(list, cache);
        check_gl_errors();
        check_gl_errors();
      } else if (exists) {
        // The model may not be read now, so the last picture is shown again with a warning that it
        // may be out of date.
        check_gl_errors();
        replay_cache(list, cache);
        check_gl_errors();
        draw_warning_line(kRedrawnFromCache);
      } else {
        draw_warning_line(kNotDuringExecution);
      }
      break;
    case CACHED:
      if (exists) {
        replay_cache(list, cache);
        check_gl_errors();
      } else {
        draw_warning_line(kNoCache);
      }
      break;
    case DIRECT:
      // Direct drawing keeps no cache. Setting the number to 0 makes a later AUTOMATIC draw ask
      // for a new list and a later CACHED draw report that there is none.
      if (exists) glDeleteLists(static_cast<GLuint>(list), 1);
      list = 0;
      if (drawing_allowed()) {
        draw_output_data_direct(model);
        check_gl_errors();
      } else {
        draw_warning_line(kNotDuringExecution);
      }
      break;
    default: throw_zk(ZKException, 303, "0");
  }
}

// Draws the outline from lists that hold, for each node, the partners it shares an edge with. Each
// partner gives a separate line, so a node with 3 partners issues 6 vertices.
void ZKPostProcess::draw_outline_edges(ZKFEModel* model, ZKGlobalVector* displacements) {
  const int mesh_mode = (draw_flags & 2) != 0 ? deformed_mesh_mode : undeformed_mesh_mode;
  auto draw_set = [&](AO<ZKOutlineSurfaceData>& set, bool own_bound) {
    for (int s = 1; s <= set.GetSize(); ++s) {
      ZKOutlineSurfaceData& outline = set(s);
      // The first set is also bounded by the model's node count, so no line starts at a node the
      // model does not have. The second set goes by its own length.
      const int bound = own_bound ? outline.node_edges.GetSize()
                                  : std::min(model->nodes.GetSize(), outline.node_edges.GetSize());
      for (int i = 1; i <= bound; ++i) {
        const auto* edges = static_cast<const ZKOutlineEdgeList*>(outline.node_edges(i));
        // A node without outline edges has a null or empty entry and is passed over.
        if (edges == nullptr || edges->partners.GetSize() == 0) continue;
        glBegin(GL_LINES);
        for (int k = 1; k <= edges->partners.GetSize(); ++k) {
          draw_node_vertex(i, model, displacements);
          draw_node_vertex(edges->partners(k), model, displacements);
        }
        glEnd();
      }
    }
  };
  if (mesh_mode == 2) {
    // The edges are prepared at the first use and kept for later draws until the set is emptied.
    if (outline_surfaces.GetSize() == 0) prepare_output_data(model, 1, 0);
    draw_set(outline_surfaces, false);
  }
  if (draw_both_states != 0) {
    if (outline_surfaces_2.GetSize() == 0) prepare_output_data(model, 1, 1);
    draw_set(outline_surfaces_2, true);
  }
}

// Decides whether surfaces can go through vertex buffers and empties the cache for the coming
// passes. It runs before the first element pass, which ends by uploading what was gathered.
void ZKPostProcess::prepare_vertex_buffers(ZKVertexBufferCache& cache) {
  if (use_vbo != 0 && (cache.gen_buffers == nullptr || cache.bind_buffer == nullptr ||
                       cache.buffer_data == nullptr || cache.delete_buffers == nullptr)) {
    // Without the extension use_vbo is switched off for good, so this and later draws take the
    // immediate path.
    if (!has_extension("GL_ARB_vertex_buffer_object")) {
      cache.clear();
      use_vbo = 0;
    } else {
      resolve(cache.gen_buffers, "glGenBuffers");
      resolve(cache.bind_buffer, "glBindBuffer");
      resolve(cache.buffer_data, "glBufferData");
      resolve(cache.delete_buffers, "glDeleteBuffers");
    }
  }
  if (use_vbo == 0) {
    cache.clear();
    return;
  }
  // The arrays of the last draw are emptied, or the new geometry would be added behind the old.
  cache.uploaded = 0;
  for (ZKVertexBufferCache::Group& group : cache.groups) {
    group.normals.SetSize(0, 0);
    group.vertices.SetSize(0, 0);
    group.colours.SetSize(0, 0);
    group.indices.SetSize(0, 0);
  }
  std::memset(cache.buffer_names, 0, sizeof cache.buffer_names);
}

void ZKPostProcess::draw_all_cut_sections(ZKFEModel* model, ZKGlobalVector* displacements) {
  const int kept_flags = draw_flags;
  draw_flags |= 4;
  // Filled faces are pushed slightly back in depth, so that lines at the same depth stay visible
  // on them.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  // A section plane can be seen from both sides, so its back is lit and coloured like its front.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  // A copy of the iterator is walked, which leaves the position of the shared one prepared by
  // draw_limits alone.
  ZKOutputDataIterator walk(data_iterator);
  walk.reset();
  const int groups = model->element_groups.GetSize();
  for (int found = 0;;) {
    ZKDataAttr* at = walk.get_next(found, nullptr);
    if (found == 0 || at == nullptr) break;
    const int g = at->get_location_id(1), e = at->get_location_id(2);
    // Ids outside the model's current groups and elements are skipped before they are used as
    // indices.
    if (g < 1 || g > groups || e < 1 || e > model->element_groups(g).elements.GetSize()) continue;
    if (is_element_drawn(model, g, e) == 0) continue;
    try {
      draw_cut_sections(model, g, e, displacements);
    } catch (ZKException&) {
      // An element kind without an edge table has no section; the others still get theirs.
    }
  }
  draw_flags = kept_flags;
}

void ZKPostProcess::draw_output_data_direct(ZKFEModel* model) {
  if (crack_mode != 0) {
    find_crack_width_range(model);
    // The widest crack is drawn at one hundredth of the model's extent: extent 10 and a largest
    // width of 0.0002 give a scale of 500, hence a drawn width of 0.1. The test for a positive
    // width also covers a range that met no crack and still holds -1e20.
    if (auto_crack_width_scale != 0 && crack_width_max > 0.0) crack_width_scale = model_extent * 0.01 / crack_width_max;
  }
  ZKGlobalVector* displacements = displacement_attr_id <= 0 ? running_step_displacements(model) : nullptr;
  draw_outline_edges(model, displacements);
  vertex_save.dim_colours = 0;
  vertex_save.start_recording(this, 50, is_3d);
  prepare_vertex_buffers((draw_flags & 2) != 0 ? vbo_cache_2 : vbo_cache);
  // Cut sections appear once: with the deformed configuration where one is shown, and with the
  // undeformed one otherwise.
  if (cut_planes_on != 0 && cut_planes.GetSize() > 0 &&
      ((draw_flags & 2) != 0 || (draw_deformed == 0 && deformed_mesh_mode == 0)))
    draw_all_cut_sections(model, displacements);
  // The number of passes starts at one; element_pass takes i by reference and raises it to 2 when
  // mesh lines need a second pass.
  for (int j = 1, i = 1; j <= i; ++j)
    if (element_pass(model, displacements, j, i) == 0) break;
}

// One element pass; 0 when no element was visited in the first pass.
int ZKPostProcess::element_pass(ZKFEModel* model, ZKGlobalVector* displacements, int j, int& i) {
  const bool deformed = (draw_flags & 2) != 0;
  const int faces_shown = deformed ? draw_deformed : draw_undeformed;
  const int mesh_mode = deformed ? deformed_mesh_mode : undeformed_mesh_mode;
  ZKOutputDataIterator walk(data_iterator);
  walk.reset();
  const int kept_attr = data_attr_id;
  const bool depth_on = glIsEnabled(GL_DEPTH_TEST) != 0;
  // When this holds, the separate crack drawing at the end of the element loop is left out.
  const bool cracks_by_faces =
      surface_mode != 2 && (draw_deformed != 0 || (deformed_mesh_mode == 0 && draw_undeformed != 0));
  // Keeps springs, points, nodes and annotations from being drawn twice. Transparent surfaces take
  // them in pass 1. Otherwise draw_flags must equal extras_flags, plus 8 in a single pass: with
  // extras_flags = 2 that is 10 for one pass, and 2, hence the second pass, when there are two. It
  // reads i when called, so raising i moves the later extras to pass 2.
  auto extras_allowed = [&]() {
    if (surface_mode == 2) return j == 1;
    return draw_flags == extras_flags + (i == 1 ? 8 : 0) || (i > 1 && draw_flags == extras_flags);
  };
  std::vector<std::pair<int, int>> collected;
  const int groups = model->element_groups.GetSize();
  bool visited = false;
  for (int found = 0;;) {
    ZKDataAttr* at = walk.get_next(found, nullptr);
    if (found == 0 || at == nullptr) break;
    const int g = at->get_location_id(1), e = at->get_location_id(2);
    if (g < 1 || g > groups || e < 1 || e > model->element_groups(g).elements.GetSize()) continue;
    if (g <= group_visibility.GetSize() && group_visibility(g) == 0) continue;
    if (is_element_drawn(model, g, e) == 0) continue;
    ZKElementGroup& group = model->element_groups(g);
    ZKElementType* type = group.get_element_type(model);
    const int t = 0;
    if (j == 1)
      draw_flags |= 8, visited = true;
    else
      draw_flags &= ~8;
    if (g <= element_flags.GetSize() && e <= element_flags(g).GetSize()) element_flags(g)(e) |= 1u;
    const unsigned flags = g <= element_flags.GetSize() && e <= element_flags(g).GetSize() ? element_flags(g)(e) : 0u;
    // Integration-point data are shown by draw_element_ips and not on the faces. The attribute is
    // switched off while faces, lines and springs are drawn and put back before the points.
    if (location_type == 4) data_attr_id = 0;
    current_shape = type != nullptr ? type->element_shape : 0;
    if (faces_shown != 0) {
      draw_flags |= 4;
      if (j == 1) {
        // These elements are set aside until the loop is over, because blended volumes and faces
        // drawn without a depth test must come after everything they are laid over. With vertex
        // buffers nothing is set aside.
        const bool collect = use_vbo == 0 && ((surface_mode == 2 && current_shape != 1) ||
                                              (surface_mode == 1 && current_shape == 1));
        if (collect) {
          collected.emplace_back(g, e);
        } else {
          glEnable(GL_POLYGON_OFFSET_FILL);
          glPolygonOffset(1.0f, 1.0f);
          draw_element_faces(g, e, t, model, displacements, 1);
        }
      }
      draw_flags &= ~4;
    }
    if (mesh_mode == 1) {
      // Elements flagged 0x20 have their mesh lines drawn in the second pass and all others in the
      // first.
      const bool in_this_pass = (j == 1 && (flags & 0x20u) == 0) || (j == 2 && (flags & 0x20u) != 0);
      if (faces_shown != 0 && current_shape != 1) {
        i = 2;
        if (in_this_pass) {
          // Lines on top of filled faces are plain grey, since value colours would vanish against
          // the faces. Both settings are put back for the next element. Without faces the lines
          // carry the values themselves.
          const int kept_grey = outline_grey, kept_id = data_attr_id;
          outline_grey = 1, data_attr_id = 0;
          draw_element_faces(g, e, t, model, displacements, 0);
          outline_grey = kept_grey, data_attr_id = kept_id;
        }
      } else if (faces_shown == 0) {
        i = 2;
        if (in_this_pass) draw_element_faces(g, e, t, model, displacements, 1);
      }
    }
    if (type != nullptr && type->is_spring() != 0 && extras_allowed()) {
      const int gi = static_cast<int>(group.geometry);
      auto* spring = gi >= 1 && gi <= model->geometries.GetSize()
                         ? dynamic_cast<ZKSpringGeometry*>(static_cast<ZKGeometry*>(model->geometries(gi)))
                         : nullptr;
      // The symbol needs a direction with three components; a spring without a matching geometry
      // gets none.
      if (spring != nullptr && spring->direction.rows() >= 3) {
        const double direction[3] = {spring->direction(1), spring->direction(2), spring->direction(3)};
        for (int k = 1; k <= drawn_node_count(model, g, e); ++k) {
          double* value = nullptr;
          get_nodal_coords_and_val_ptr(k, model, displacements, g, e, value);
          draw_spring_symbol(direction, value);
        }
      }
    }
    if (location_type == 4) data_attr_id = kept_attr;
    if ((flags & 0x18u) != 0 && extras_allowed()) {
      // Recording is stopped and its vertex count cleared, so the point symbols do not mix with
      // recorded faces; it starts afresh afterwards. Culling is off meanwhile, so the symbols show
      // from both sides.
      vertex_save.recording = 0;
      vertex_save.count = 0;
      if (cull_back_faces != 0) glDisable(GL_CULL_FACE);
      draw_element_ips(g, e, zk_model_access::element_group_own_id(model, g),
                       zk_model_access::element_own_id(model, g, e));
      if (cull_back_faces != 0) glEnable(GL_CULL_FACE);
      vertex_save.start_recording(this, 50, is_3d);
    }
    if (crack_mode != 0 && !cracks_by_faces && extras_allowed()) {
      const bool culled = cull_back_faces != 0;
      if (culled) glDisable(GL_CULL_FACE);
      const int kept_flags = draw_flags;
      draw_flags |= 4;
      vertex_save.dim_colours = 0;
      draw_cracks(model, g, e, displacements, crack_mode);
      draw_flags = kept_flags;
      if (culled) glEnable(GL_CULL_FACE);
    }
  }
  data_attr_id = kept_attr;
  if (!collected.empty() && surface_mode == 2) {
    if (cull_back_faces == 0) glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    draw_flags |= 4;
    // Culling front faces first draws the far sides, and culling back faces then lays the near
    // sides over them. Blending depends on this order from back to front. The cull face ends at
    // GL_BACK, the OpenGL default.
    glCullFace(GL_FRONT);
    for (const auto& [g, e] : collected) draw_element_faces(g, e, 0, model, displacements, 1);
    glCullFace(GL_BACK);
    for (const auto& [g, e] : collected) draw_element_faces(g, e, 0, model, displacements, 0);
    draw_flags &= ~4;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    if (cull_back_faces == 0) glDisable(GL_CULL_FACE);
  } else if (!collected.empty() && surface_mode == 1) {
    // With the depth test off these elements stay visible through surfaces in front of them.
    if (depth_on) glDisable(GL_DEPTH_TEST);
    draw_flags |= 4;
    for (const auto& [g, e] : collected) {
      glPolygonOffset(1.0f, 1.0f);
      draw_element_faces(g, e, 0, model, displacements, 1);
      for (int k = 1; k <= drawn_node_count(model, g, e); ++k) {
        // The nodes of these elements are marked for the node drawing; a number outside node_flags
        // is skipped.
        const int n = element_node(model, g, e, k);
        if (n >= 1 && n <= node_flags.GetSize()) node_flags(n) |= 0x1000000u;
      }
    }
    draw_flags &= ~4;
    if (depth_on) glEnable(GL_DEPTH_TEST);
  }
  if (use_vbo != 0) ((draw_flags & 2) != 0 ? vbo_cache_2 : vbo_cache).upload();
  const bool on_top = depth_on && annotations_on_top != 0;
  // With annotations_on_top set, nodes and rigid bodies are drawn over the model whatever their
  // depth. The test is back on before the annotations themselves.
  if (on_top) glDisable(GL_DEPTH_TEST);
  if (show_nodes != 0 && extras_allowed()) draw_node_points(model);
  if (show_rigid_bodies != 0 && extras_allowed()) {
    draw_rigid_body_links(model);
    draw_inverse_rigid_bodies(model);
  }
  if (on_top) glEnable(GL_DEPTH_TEST);
  if (extras_allowed()) draw_annotations(model);
  // Depth writing must end switched on, because clearing the depth buffer obeys the same mask.
  if (depth_on && surface_mode == 2) glDepthMask(GL_TRUE);
  // Only pass 1 sets visited, so a second pass ends with 0 and stops the loop in
  // draw_output_data_direct. The return of 1 leaves colours dimmed for the pass that may follow.
  if (visited && (draw_flags & 8) != 0) {
    vertex_save.dim_colours = 1;
    draw_flags &= ~8;
    return 1;
  }
  vertex_save.dim_colours = 0;
  draw_flags &= ~8;
  return 0;
}

void ZKPostProcess::find_crack_width_range(ZKFEModel* model) {
  const int id = model->output_register.find_data_attr("CRACK_ATTRIBUTES", "ELEMENTS", -1, 0);
  ZKDataAttr* a = id >= 1 ? model->output_register.data_attr(id) : nullptr;
  if (a == nullptr) {
    // Without crack data both ends are 0, which also keeps the automatic crack scale from being
    // computed.
    crack_width_min = crack_width_max = 0.0;
    return;
  }
  crack_width_max = -1e20, crack_width_min = 1e20;
  const ZKCrackRecords records(a);
  ZKOutputDataIterator walk(data_iterator);
  walk.reset();
  AB_UM<int, int> key;
  key.SetSize(2, -1);
  for (int found = 0;;) {
    ZKDataAttr* at = walk.get_next(found, nullptr);
    if (found == 0 || at == nullptr) break;
    const int g = at->get_location_id(1), e = at->get_location_id(2);
    // Elements that are not drawn do not count, so the range follows visibility and clipping.
    if (is_element_drawn(model, g, e) == 0) continue;
    key(1) = g, key(2) = e;
    unsigned int depth = 0;
    // The location must be set before the records are read, since they read the attribute at its
    // current location. Elements without crack data are skipped.
    if (a->set_location(key, depth) != 2) continue;
    // No more than max_cracks records per element enter the range.
    const int cracks = std::min(records.count(), max_cracks);
    for (int c = 1; c <= cracks; ++c) {
      double normal[3], size = 0.0, w = 0.0;
      records.crack(c, normal, size, w);
      crack_width_max = std::max(crack_width_max, w);
      crack_width_min = std::min(crack_width_min, w);
    }
  }
}
