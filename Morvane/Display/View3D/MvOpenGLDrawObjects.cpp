/*
 * Walls, windows and ceilings become immediate-mode OpenGL geometry, and the texture pictures are
 * computed in memory. draw_objects finds the type of each list entry and hands it to the matching
 * draw method, with a wall's material looked up on the way. The wall, window and ceiling methods
 * first ask begin_object whether they are picking, then set colour and texture, and then emit
 * boxes, or prisms whose caps pass through the GLU tessellator. They all work on the current
 * OpenGL colour, texture, lighting switch and matrix, so a colour has to be set before the
 * geometry it is meant for, and each matrix push needs its pop.
 */
#include "View3D/MvOpenGLDrawObjects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvMesh.h"
#include "Project/MvTopology.h"

void mv_gl_color(const Mv_Color3& c) { glColor3f(c.r, c.g, c.b); }

namespace {

// GLU calls these three functions itself, so they need its calling convention, GLAPIENTRY, and
// cannot be member functions.
void GLAPIENTRY tess_begin(GLenum type) { glBegin(type); }
void GLAPIENTRY tess_end() { glEnd(); }
// data is the last argument given to gluTessVertex, here the corner's own three doubles. The plan
// position doubles as the texture position, so neighbouring loading areas continue the same
// pattern.
void GLAPIENTRY tess_vertex(void* data) {
  const auto* v = static_cast<const GLdouble*>(data);
  // The ceiling texture repeats every 4 m.
  glTexCoord2d(v[0] / 4.0, v[1] / 4.0);
  glVertex3dv(v);
}

// The shown, valid objects are drawn; the document's selection marks the current one.
bool is_drawn(const Mv_Topology_Object& object) { return object.shown != 0 && object.is_valid(); }

// The selected flag alone is not enough: several objects may carry it, but the document names a
// single id. Without a document no object is current.
bool is_current(const Mv_Topology_Object& object) {
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  return object.selected != 0 && doc != nullptr && doc->selected_topology_id == object.id;
}

// A pseudo-random byte of a pixel, so the pictures have some grain without a generator.
uint8_t grain(int x, int y, int seed) {
  // The arithmetic is unsigned, so overflow wraps in a defined way, and the same x, y and seed
  // give the same byte on every run.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  // The shifts fold high bits into the low ones, because only the lowest eight bits are returned.
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<uint8_t>((h ^ (h >> 16)) & 0xFF);
}

// A picture of four bricks by sixteen courses. For size 512 a brick takes 128 by 32 pixels, joints
// included. A size from 1 to 15 would make brick_h zero and the division by it invalid.
Mv_TextureImage brick_bond(int size, int red, int green, int blue, int mortar) {
  Mv_TextureImage image;
  image.width = image.height = size;
  image.pixels.resize(static_cast<std::size_t>(size) * size * 4);
  const int brick_w = size / 4, brick_h = size / 16;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int row = y / brick_h;
      // Odd courses move by half a brick, 64 pixels at size 512. The number of courses is even, so
      // the bond continues when the picture is repeated upwards.
      const int shifted = x + (row % 2) * brick_w / 2;
      // The first three pixels of each course and of each brick are mortar.
      const bool joint = y % brick_h < 3 || shifted % brick_w < 3;
      // The remainder 0 to 31 becomes an offset from -16 to 15, the same for all three channels,
      // so only the brightness varies and not the hue.
      const int g = grain(x, y, 1) % 32 - 16;
      uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      if (joint) {
        // Nothing is clamped here: g / 2 runs from -8 to 7, so mortar has to lie between 8 and 248
        // to stay within a byte.
        p[0] = p[1] = p[2] = static_cast<uint8_t>(mortar + g / 2);
      } else {
        p[0] = static_cast<uint8_t>(std::clamp(red + g, 0, 255));
        p[1] = static_cast<uint8_t>(std::clamp(green + g, 0, 255));
        p[2] = static_cast<uint8_t>(std::clamp(blue + g, 0, 255));
      }
      p[3] = 255;
    }
  return image;
}

// A single colour with grain: a spread of 40 gives offsets from -20 to 19.
Mv_TextureImage plain(int size, int red, int green, int blue, int spread) {
  Mv_TextureImage image;
  image.width = image.height = size;
  image.pixels.resize(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The test for a zero spread also prevents a remainder by zero.
      const int g = spread > 0 ? grain(x, y, 2) % spread - spread / 2 : 0;
      uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = static_cast<uint8_t>(std::clamp(red + g, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(green + g, 0, 255));
      // Blue rises from the first row to the last by 0 to 31; at size 256, row 128 adds 16.
      p[2] = static_cast<uint8_t>(std::clamp(blue + g + y * 32 / size, 0, 255));
      p[3] = 255;
    }
  return image;
}

}  // namespace

Mv_OpenGL_DrawObjects::Mv_OpenGL_DrawObjects() {
  quadric = gluNewQuadric();
  tessellator = gluNewTess();
  gluTessCallback(tessellator, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(tess_begin));
  gluTessCallback(tessellator, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(tess_vertex));
  gluTessCallback(tessellator, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(tess_end));
  // Several colours, such as wall_color and node_color, have no initialiser in the class and get
  // their first values from this call.
  set_default_colors();
}

Mv_OpenGL_DrawObjects::~Mv_OpenGL_DrawObjects() {
  gluDeleteTess(tessellator);
  gluDeleteQuadric(quadric);
}

// More than colours is reset: result display is switched off too, so a caller that wants results
// shown has to set show_results and result_quantity again afterwards. The textured and
// reinforcement colours are left as they are.
void Mv_OpenGL_DrawObjects::set_default_colors() {
  wall_color = {0.9f, 0.36f, 0.16f};
  window_color = {0.14f, 0.94f, 0.86f};
  ceiling_color = {0.53f, 0.33f, 0.07f};
  selected_color = {1.0f, 0.54f, 0.4f};
  node_color = {0.5f, 0.5f, 0.5f};
  element_color = {1.0f, 0.0f, 0.0f};
  rigid_link_color = {0.2f, 0.2f, 0.2f};
  selected_mesh_color = {0.0f, 0.6f, 1.0f};
  undeformed_color = {0.6f, 0.6f, 0.6f};
  element_radius = selected_element_radius = 0.03;
  node_radius = 0.04;
  selected_node_radius = 0.06;
  rigid_link_width = 1.0f;
  show_results = 0;
  // 10 is the value at which draw_wall and draw_window leave out result colours.
  result_quantity = 10;
}

// The order is fixed by the bind_texture calls: 0 is for ordinary walls, 1 for concrete walls,
// lintels and ceilings, 3 for reinforced masonry. Only the pictures are filled here; texture_names
// stays unchanged.
void Mv_OpenGL_DrawObjects::make_texture_images() {
  textures[0] = brick_bond(512, 178, 58, 36, 200);
  textures[1] = plain(256, 160, 160, 156, 40);
  textures[2] = plain(256, 120, 170, 230, 0);
  textures[3] = brick_bond(512, 90, 90, 92, 170);
}

void load_texture_image(const Mv_TextureImage& picture, Mv_TextureImage& image, int max_size) {
  const int width = std::min(picture.width, max_size), height = std::min(picture.height, max_size);
  // For a picture 512 wide and a max_size of 256 the step is 512 / 256 = 2. For one 64 wide the
  // division 64 / 128 gives 0, which is raised to 1 so that the loops advance.
  const int step = std::max(1, picture.width / std::max(width, 128));
  // The result is built apart and moved at the end, so picture and image may be the same object.
  Mv_TextureImage fitted;
  fitted.width = std::max(width, 0);
  fitted.height = std::max(height, 0);
  fitted.pixels.assign(static_cast<std::size_t>(fitted.width) * fitted.height * 4, 0);
  // The second condition of each loop keeps the reads inside the picture; pixels that are not
  // reached keep the zeros assigned above.
  for (int row = 0; row < fitted.height && row * step < picture.height; ++row)
    for (int n = 0; n < fitted.width && n * step < picture.width; ++n) {
      const uint8_t* from = &picture.pixels[(static_cast<std::size_t>(row) * step * picture.width + n * step) * 4];
      uint8_t* to = &fitted.pixels[(static_cast<std::size_t>(row) * fitted.width + n) * 4];
      to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 255;
    }
  image = std::move(fitted);
}

void Mv_OpenGL_DrawObjects::set_pick_color(int id) {
  // Id 1000 gives red 3 and green 235, and 3 * 255 + 235 leads back to it. Red fits into its byte
  // for ids from 0 to 65279.
  glColor3ub(static_cast<GLubyte>(id / 255), static_cast<GLubyte>(id % 255), 255);
}

// Lighting would shade the pick colour and change the id read from it, so it goes off for picking.
// On true the caller must not set another colour for its object, and has to switch lighting on
// again when done.
bool Mv_OpenGL_DrawObjects::begin_object(int mode, int id) {
  if (mode == 1) {
    glDisable(GL_LIGHTING);
    set_pick_color(id);
    return true;
  }
  glEnable(GL_LIGHTING);
  return false;
}

// Texturing stays enabled afterwards, so the caller has to disable it once its textured parts are
// drawn. The index must be 0 to 3.
void Mv_OpenGL_DrawObjects::bind_texture(int index) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture_names[index]);
}

void Mv_OpenGL_DrawObjects::draw_objects(const Mv_ObjectList& list, int mode, int textures_on, int reinforcement,
                                         int mesh_shown, int topology_shown, int wireframe) {
  // The first texture name stands for the whole set: while it is 0, everything is drawn
  // untextured.
  const int textured = no_textures != 0 || texture_names[0] == 0 ? 0 : textures_on;
  // Bars show only inside wireframe walls, or when neither the model nor the mesh is shown.
  if (mesh_shown != 0 || (topology_shown != 0 && wireframe == 0)) reinforcement = 0;
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  for (int i = 0; i < list.GetSize(); ++i) {
    if (const auto* wall = mv_list_at<Mv_Topology_Wall>(list, i)) {
      const Mv_Material_ReinforcedConcrete* concrete = nullptr;
      const Mv_Material_Masonry_Reinf* masonry = nullptr;
      // The two materials only affect colour and texture, so picking does without the search. Both
      // stay null when no material has the wall's id; if several in a list share it, the last one
      // counts.
      if (mode == 0 && doc != nullptr && wall->material_id != -1) {
        for (int k = 0; k < doc->reinforced_concrete.GetSize(); ++k)
          if (const auto* m = mv_list_at<Mv_Material_ReinforcedConcrete>(doc->reinforced_concrete, k))
            if (m->id == wall->material_id) concrete = m;
        for (int k = 0; k < doc->reinforced_masonry.GetSize(); ++k)
          if (const auto* m = mv_list_at<Mv_Material_Masonry_Reinf>(doc->reinforced_masonry, k))
            if (m->id == wall->material_id) masonry = m;
      }
      draw_wall(*wall, mode, wireframe, textured, reinforcement, show_pointer, concrete, masonry);
    } else if (const auto* window = mv_list_at<Mv_Topology_Window>(list, i)) {
      draw_window(*window, mode, wireframe, textured, reinforcement, show_pointer);
    } else if (const auto* ceiling = mv_list_at<Mv_Topology_Ceiling>(list, i)) {
      draw_ceiling(*ceiling, mode, wireframe, textured, show_pointer);
    } else if (const auto* node = mv_list_at<Mv_Mesh_Node>(list, i)) {
      draw_node(node, mode, show_deformed, show_undeformed, show_pointer, deformation_scale);
    } else if (const auto* element = mv_list_at<Mv_Mesh_Element>(list, i)) {
      draw_element(element, mode, show_deformed, show_undeformed, show_results, reinforcement, show_pointer,
                   deformation_scale);
    } else if (const auto* link = mv_list_at<Mv_Mesh_RigidLink>(list, i)) {
      draw_rigid_link(link, mode, show_deformed, show_undeformed, show_pointer, deformation_scale);
    }
  }
}

void Mv_OpenGL_DrawObjects::draw_box(GLenum primitive, double hx, double hy, double z1, double z0) {
  const double t = (z1 - z0) / 4.0;
  struct Face {
    double n[3];
    double v[4][5];  // x, y, z, s, t
  };
  const Face faces[6] = {
      {{0, 0, -1}, {{-hx, hy, z0, hx / 2, hy / 2}, {hx, hy, z0, 0, hy / 2}, {hx, -hy, z0, 0, 0}, {-hx, -hy, z0, hx / 2, 0}}},
      {{0, 0, 1}, {{-hx, hy, z1, hx / 2, 0}, {hx, hy, z1, 0, 0}, {hx, -hy, z1, 0, hy / 2}, {-hx, -hy, z1, hx / 2, hy / 2}}},
      {{0, 1, 0}, {{-hx, hy, z0, hx / 2, t}, {hx, hy, z0, 0, t}, {hx, hy, z1, 0, 0}, {-hx, hy, z1, hx / 2, 0}}},
      {{0, -1, 0}, {{-hx, -hy, z0, 0, t}, {hx, -hy, z0, hx / 2, t}, {hx, -hy, z1, hx / 2, 0}, {-hx, -hy, z1, 0, 0}}},
      {{1, 0, 0}, {{hx, hy, z0, hy / 2, t}, {hx, -hy, z0, 0, t}, {hx, -hy, z1, 0, 0}, {hx, hy, z1, hy / 2, 0}}},
      {{-1, 0, 0}, {{-hx, hy, z0, 0, t}, {-hx, -hy, z0, hy / 2, t}, {-hx, -hy, z1, hy / 2, 0}, {-hx, hy, z1, 0, 0}}},
  };
  for (const Face& f : faces) {
    // Each face has its own glBegin and glEnd, because GL_LINE_LOOP would otherwise join all faces
    // into one line.
    glBegin(primitive);
    glNormal3dv(f.n);
    for (const auto& v : f.v) {
      glTexCoord2d(v[3], v[4]);
      glVertex3d(v[0], v[1], v[2]);
    }
    glEnd();
  }
}

// Both arrows start at the local origin: green along y for the out-of-plane value, red along x for
// the in-plane one. The current colour is grey afterwards, so whatever is drawn next needs its own
// colour.
void Mv_OpenGL_DrawObjects::draw_eccentricity_arrows(double in_plane, double out_of_plane) {
  glPushMatrix();
  glEnable(GL_LIGHTING);
  // Half a turn about x reverses y but not x, and half a turn about y reverses x but not y, so
  // each sign turns only its own arrow.
  if (out_of_plane < 0) glRotated(180, 1, 0, 0);
  if (in_plane < 0) glRotated(180, 0, 1, 0);
  auto arrow = [&](double e) {
    // The head takes the last 0.1 of the length: 0.35 gives a shaft of 0.25 and a tip at 0.35.
    // Below 0.1 the shaft vanishes and the head alone remains, even for 0.
    gluCylinder(quadric, 0.01, 0.01, std::max(std::fabs(e) - 0.1, 0.0), 20, 20);
    glTranslated(0, 0, std::max(std::fabs(e) - 0.1, 0.0));
    gluCylinder(quadric, 0.025, 0.0, 0.1, 20, 20);
  };
  glColor3f(0, 1, 0);
  glPushMatrix();
  // gluCylinder builds along z, so the axis is turned onto y here and onto x for the second arrow.
  glRotated(-90, 1, 0, 0);
  arrow(out_of_plane);
  glPopMatrix();
  glColor3f(1, 0, 0);
  glPushMatrix();
  glRotated(90, 0, 1, 0);
  arrow(in_plane);
  glPopMatrix();
  glColor3f(0.3f, 0.3f, 0.3f);
  gluSphere(quadric, 0.03, 20, 20);
  glPopMatrix();
}

void Mv_OpenGL_DrawObjects::draw_pointer_lines(int flag) {
  GLdouble model[16], projection[16];
  GLint viewport[4];
  // The matrix already contains the caller's translation and rotation, so the unprojected corners
  // come out in the caller's coordinates and 0, 0, 0 is the caller's origin.
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (flag == 0) return;
  // The viewport's own x and y are not added, so the corners fit a viewport that begins at 0, 0.
  const double corners[4][2] = {{0, 0}, {double(viewport[2]), 0}, {0, double(viewport[3])},
                                {double(viewport[2]), double(viewport[3])}};
  glBegin(GL_LINES);
  for (const auto& c : corners) {
    GLdouble x, y, z;
    // Depth 0 is the near plane. A matrix that cannot be inverted yields no point, and that line
    // is skipped. The call is pure arithmetic, so it may stand between glBegin and glEnd.
    if (gluUnProject(c[0], c[1], 0.0, model, projection, viewport, &x, &y, &z) != GL_TRUE) continue;
    glVertex3d(x, y, z);
    glVertex3d(0, 0, 0);
  }
  glEnd();
}

// Positions are fractions of the half sizes, measured from the wall's axis: with a length of 6, an
// x of 0.5 puts the bar 1.5 from the middle. Bars rise from the current z = 0.
void Mv_OpenGL_DrawObjects::draw_bars(const Mv_ObjectList& positions, double length, double thickness,
                                      double height) {
  for (int i = 0; i < positions.GetSize(); ++i)
    if (const auto* p = mv_list_at<Mv_Point2D>(positions, i)) {
      glPushMatrix();
      glTranslated(length * p->x / 2, thickness * p->y / 2, 0);
      gluCylinder(quadric, 0.01, 0.01, height, 20, 20);
      glPopMatrix();
    }
}

int Mv_OpenGL_DrawObjects::draw_wall(const Mv_Topology_Wall& wall, int mode, int wireframe, int textures_on,
                                     int reinforcement, int pointer, const Mv_Material_ReinforcedConcrete* concrete,
                                     const Mv_Material_Masonry_Reinf* masonry) {
  if (!is_drawn(wall)) return 0;
  const int textured = textures_on != 0 && wireframe == 0 && mode == 0;
  if (!begin_object(mode, wall.id)) {
    // Selection outranks material. Textured objects get light, neutral colours, since the texture
    // supplies the hue.
    if (wall.selected != 0)
      mv_gl_color(selected_color);
    else if (masonry != nullptr)
      textured ? mv_gl_color(reinforced_textured_color) : glColor3f(0.3f, 0.3f, 0.3f);
    else
      mv_gl_color(textured ? wall_textured_color : wall_color);
  }
  const bool result_colours = result_quantity != 10 && mode == 0 && wall.selected == 0;
  // When draw_wall_pieces returns 0 it has not touched the colour, so the whole wall appears in
  // the one chosen above.
  if (!result_colours || draw_wall_pieces(wall, wireframe, textured, reinforcement, pointer, concrete, masonry) == 0) {
    const double base[3] = {wall.xg, wall.yg, wall.z0};
    draw_wall_part(wall, base, wall.length / 2, wall.thickness / 2, wall.height, mode, wireframe, textured,
                   reinforcement, pointer, concrete, masonry);
  }
  if (mode == 1) glEnable(GL_LIGHTING);
  return 1;
}

int Mv_OpenGL_DrawObjects::draw_wall_pieces(const Mv_Topology_Wall& wall, int wireframe, int textures_on,
                                            int reinforcement, int pointer,
                                            const Mv_Material_ReinforcedConcrete* concrete,
                                            const Mv_Material_Masonry_Reinf* masonry) {
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  const Mv_Results_Analysis* results = doc != nullptr ? doc->get_current_results() : nullptr;
  if (results == nullptr) return 0;
  // A wall that became part of a composite wall was meshed as that one.
  const int source = wall.composite_wall_ids.GetSize() > 0 ? wall.composite_wall_ids[0] : wall.id;
  Mv_ObjectList members;
  doc->get_mesh_elements_of(source, members);
  int drawn = 0;
  // A piece keeps the wall's full length and thickness and takes only its level and height from
  // the member's nodes: levels 3.0 and 1.2 give a base at 1.2 and a height of 1.8, whichever node
  // comes first. Members lacking a node are passed over.
  for (int i = 0; i < members.GetSize(); ++i) {
    auto* member = mv_list_at<Mv_Mesh_Element>(members, i);
    const Mv_Mesh_Node* a = member != nullptr ? member->get_node_i() : nullptr;
    const Mv_Mesh_Node* b = member != nullptr ? member->get_node_j() : nullptr;
    if (a == nullptr || b == nullptr) continue;
    set_result_color(mv_find_element_results(*results, member->id));
    const double base[3] = {wall.xg, wall.yg, std::min(a->z, b->z)};
    drawn += draw_wall_part(wall, base, wall.length / 2, wall.thickness / 2, std::fabs(a->z - b->z), 0, wireframe,
                            textures_on, reinforcement, pointer, concrete, masonry);
  }
  return drawn;
}

void Mv_OpenGL_DrawObjects::set_window_part_color(const Mv_ObjectList& members, double low, double high) {
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  const Mv_Results_Analysis* results = doc != nullptr ? doc->get_current_results() : nullptr;
  for (int i = 0; results != nullptr && i < members.GetSize(); ++i) {
    auto* member = mv_list_at<Mv_Mesh_Element>(members, i);
    const Mv_Mesh_Node* a = member != nullptr ? member->get_node_i() : nullptr;
    // Both comparisons are strict, so a node exactly on the border between two parts counts for
    // neither.
    if (a != nullptr && a->z > low && a->z < high) {
      set_result_color(mv_find_element_results(*results, member->id));
      return;
    }
  }
  set_result_color(nullptr);
}

// base is the middle of the part's underside in building coordinates. The wall's rotation, in
// degrees about z, is applied after the move, so the part turns about its own axis. The colour is
// the caller's business.
int Mv_OpenGL_DrawObjects::draw_wall_part(const Mv_Topology_Wall& wall, const double base[3], double hx, double hy,
                                          double height, int mode, int wireframe, int textures_on, int reinforcement,
                                          int pointer, const Mv_Material_ReinforcedConcrete* concrete,
                                          const Mv_Material_Masonry_Reinf* masonry) {
  glPushMatrix();
  if (textures_on != 0) bind_texture(masonry != nullptr ? 3 : concrete != nullptr ? 1 : 0);
  glTranslated(base[0], base[1], base[2]);
  glRotated(wall.rotation, 0, 0, 1);
  glPushMatrix();
  glTranslated(0, 0, wall.height / 2);
  draw_pointer_lines(mode == 0 && pointer != 0 && is_current(wall) ? 1 : 0);
  glPopMatrix();
  draw_box(wireframe != 0 ? GL_LINE_LOOP : GL_QUADS, hx, hy, height, 0);
  if (wireframe != 0) {
    glPushMatrix();
    glTranslated(0, 0, height);
    draw_eccentricity_arrows(wall.in_plane_eccentricity, wall.out_of_plane_eccentricity);
    glPopMatrix();
  }
  if (textures_on != 0) glDisable(GL_TEXTURE_2D);
  if (reinforcement != 0) {
    mv_gl_color(reinforcement_color);
    const CDorsellDoc* doc = CDorsellDoc::get_document();
    // concrete and masonry only choose the texture; the bars come from the material found by the
    // wall's id.
    const Mv_Material_Object* material = doc != nullptr ? doc->find_material(wall.material_id) : nullptr;
    Mv_ObjectList positions;
    // One pass for each of the material's two sets of bars. For a null material or one of another
    // type both casts give null, and the loop ends at once.
    for (int pass = 0; pass < 2; ++pass) {
      if (const auto* m = dynamic_cast<const Mv_Material_Masonry_Reinf*>(material))
        pass == 0 ? m->get_vertical_bar_positions(positions, wall.thickness, wall.length)
                  : m->get_absolute_bar_positions(positions, wall.thickness, wall.length);
      else if (const auto* c = dynamic_cast<const Mv_Material_ReinforcedConcrete*>(material))
        pass == 0 ? c->get_vertical_bar_positions(positions, wall.thickness, wall.length)
                  : c->get_absolute_bar_positions(positions, wall.thickness, wall.length);
      else
        break;
      draw_bars(positions, wall.length, wall.thickness, height);
    }
  }
  glPopMatrix();
  return 1;
}

int Mv_OpenGL_DrawObjects::draw_window(const Mv_Topology_Window& window, int mode, int wireframe, int textures_on,
                                       int reinforcement, int pointer) {
  if (!is_drawn(window)) return 0;
  const int textured = textures_on != 0 && wireframe == 0 && mode == 0;
  const GLenum primitive = wireframe != 0 ? GL_LINE_LOOP : GL_QUADS;
  if (!begin_object(mode, window.id)) {
    if (window.selected != 0)
      mv_gl_color(selected_color);
    else
      mv_gl_color(textured ? window_textured_color : window_color);
  }
  // Heights count from the window's z0. With H = 3, g = 0.9, h = 1.3 and a lintel of r = 0.2, the
  // parapet fills 0 to 0.9, the opening ends at 2.2, the lintel reaches 2.4 and the wall above
  // goes on to 3.
  const double H = window.height, g = window.parapet_height, h = window.opening_height;
  const double hx = window.length / 2, hy = window.thickness / 2;
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  const Mv_Material_Lintel* lintel = nullptr;
  if (doc != nullptr && window.lintel_material_id != -1)
    for (int k = 0; k < doc->lintels.GetSize(); ++k)
      if (const auto* m = mv_list_at<Mv_Material_Lintel>(doc->lintels, k))
        if (m->id == window.lintel_material_id) lintel = m;
  // Without a lintel material r is 0, and the wall above begins directly at the opening.
  const double r = lintel != nullptr ? lintel->h : 0.0;
  // With result colours each part takes the colour of the member derived from it.
  const bool result_colours = result_quantity != 10 && mode == 0 && window.selected == 0;
  Mv_ObjectList members;
  if (result_colours && doc != nullptr) doc->get_mesh_elements_of(window.id, members);
  const double z0 = window.z0;
  glPushMatrix();
  if (textured != 0) bind_texture(0);
  glTranslated(window.xg, window.yg, window.z0);
  glRotated(window.rotation, 0, 0, 1);
  // The members' nodes have absolute levels, hence z0 is added here, while draw_box takes heights
  // relative to the window. Each colour call has to come right before the box it belongs to.
  if (result_colours) set_window_part_color(members, z0, z0 + g);
  // A parapet with practically no height is left out.
  if (std::fabs(g) >= 9.988079071044922e-05) draw_box(primitive, hx, hy, g, 0);
  if (result_colours) set_window_part_color(members, z0 + g + h + r, z0 + H);
  draw_box(primitive, hx, hy, H, g + h + r);
  if (textured != 0) {
    bind_texture(1);
    if (window.selected == 0) mv_gl_color(reinforced_textured_color);
  }
  glPushMatrix();
  glTranslated(0, 0, H / 2);
  draw_pointer_lines(mode == 0 && pointer != 0 && is_current(window) ? 1 : 0);
  glPopMatrix();
  // This comes after the texture's neutral colour has been set, so a result colour replaces it on
  // the lintel.
  if (result_colours) set_window_part_color(members, z0 + g + h, z0 + g + h + r);
  draw_box(primitive, hx, hy, g + h + r, g + h);
  if (textured != 0) glDisable(GL_TEXTURE_2D);
  if (reinforcement != 0 && lintel != nullptr) {
    mv_gl_color(reinforcement_color);
    Mv_ObjectList positions;
    lintel->get_bar_positions(positions);
    glPushMatrix();
    // After the two turns the local z axis runs along the window from +hx to -hx, so a cylinder of
    // window.length spans it. Local x points across the thickness, reversed, and local y points
    // up.
    glTranslated(hx, 0, g + h + r / 2);
    glRotated(90, 1, 0, 0);
    glRotated(-90, 0, 1, 0);
    for (int i = 0; i < positions.GetSize(); ++i)
      if (const auto* p = mv_list_at<Mv_Point2D>(positions, i)) {
        glPushMatrix();
        // p->x is the position over the lintel's height and p->y the one across its width, both
        // from -1 to 1; the minus sign undoes the reversed axis. For h = 0.2, an x of 0.8 lies
        // 0.08 above the lintel's middle.
        glTranslated(-p->y * lintel->b / 2, p->x * lintel->h / 2, 0);
        gluCylinder(quadric, 0.01, 0.01, window.length, 20, 20);
        glPopMatrix();
      }
    glPopMatrix();
  }
  glPopMatrix();
  if (mode == 1) glEnable(GL_LIGHTING);
  return 1;
}

int Mv_OpenGL_DrawObjects::draw_ceiling(const Mv_Topology_Ceiling& ceiling, int mode, int wireframe, int textures_on,
                                        int pointer) {
  // A ceiling belongs to the storey it closes.
  if (!is_drawn(ceiling)) return 0;
  const int textured = textures_on != 0 && wireframe == 0 && mode == 0;
  const GLenum primitive = wireframe != 0 ? GL_LINE_LOOP : GL_QUADS;
  const bool picking = begin_object(mode, ceiling.id);
  glPushMatrix();
  if (!picking) {
    mv_gl_color(ceiling.selected != 0 ? selected_color : textured != 0 ? ceiling_textured_color : ceiling_color);
    if (textured != 0) bind_texture(1);
  }
  const double t = ceiling.height, zb = ceiling.level;
  // The vertices are used as building coordinates, without a move or rotation. Holes and areas
  // with fewer than three vertices are left out.
  for (int a = 0; a < ceiling.loading_areas.GetSize(); ++a) {
    const Mv_CeilingGeometryObject* area = ceiling.area_at(a);
    if (area == nullptr || area->is_hole != 0 || area->vertex_count() < 3) continue;
    const int n = area->vertex_count();
    for (int j = 0; j < n; ++j) {
      const Mv_Point2D* p = area->vertex(j);
      const Mv_Point2D* q = area->vertex((j + 1) % n);
      if (p == nullptr || q == nullptr) continue;
      // Textured sides use metres as texture coordinates: the edge's length one way and the
      // ceiling's thickness the other.
      const double L = textured != 0 ? std::hypot(q->x - p->x, q->y - p->y) : 1.0, s = textured != 0 ? t : 1.0;
      glBegin(primitive);
      // The normal points outwards when the vertices run counter-clockwise: the edge from 0, 0 to
      // 4, 0 with t = 0.3 gives 0, -2.4, 0. Its length is not 1, so correct shading depends on
      // GL_NORMALIZE.
      glNormal3d(2 * t * (q->y - p->y), -2 * t * (q->x - p->x), 0);
      glTexCoord2d(s, L);
      glVertex3d(p->x, p->y, zb + t);
      glTexCoord2d(0, L);
      glVertex3d(p->x, p->y, zb);
      glTexCoord2d(0, 0);
      glVertex3d(q->x, q->y, zb);
      glTexCoord2d(s, 0);
      glVertex3d(q->x, q->y, zb + t);
      glEnd();
    }
    for (const double z : {zb, zb + t}) {
      // The tessellator callbacks set no normal, so this one holds for the entire cap.
      glNormal3d(0, 0, z == zb ? -1 : 1);
      // GLU keeps the corner addresses until gluTessEndPolygon and passes them to tess_vertex. The
      // list must therefore be complete before the first address is handed over, and must outlive
      // that call.
      std::vector<std::array<GLdouble, 3>> corners;
      corners.reserve(static_cast<std::size_t>(n));
      for (int j = n - 1; j >= 0; --j)
        if (const Mv_Point2D* p = area->vertex(j)) corners.push_back({p->x, p->y, z});
      if (wireframe != 0) {
        glBegin(GL_LINE_LOOP);
        for (const auto& c : corners) glVertex3dv(c.data());
        glEnd();
        continue;
      }
      // An area may be concave, which a plain GL_POLYGON does not handle; the tessellator splits
      // it into primitives that OpenGL can fill.
      gluTessBeginPolygon(tessellator, nullptr);
      gluTessBeginContour(tessellator);
      for (auto& c : corners) gluTessVertex(tessellator, c.data(), c.data());
      gluTessEndContour(tessellator);
      gluTessEndPolygon(tessellator);
    }
  }
  if (textured != 0) glDisable(GL_TEXTURE_2D);
  glPushMatrix();
  // The pointer lines meet at the centroid, halfway through the thickness.
  glTranslated(ceiling.centroid.x, ceiling.centroid.y, zb + t / 2);
  draw_pointer_lines(mode == 0 && pointer != 0 && is_current(ceiling) ? 1 : 0);
  glPopMatrix();
  glPopMatrix();
  if (mode == 1) glEnable(GL_LIGHTING);
  return 1;
}
