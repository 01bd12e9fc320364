// The drawing of the building's objects in the building view: the colours and sizes of
// walls, windows, ceilings and the mesh, the four textures, and
// the OpenGL geometry of walls (boxes), windows (parapet, wall above and lintel around
// the opening) and ceilings (prisms over their loading areas, tessellated). Mode 0 draws,
// mode 1 draws every object in its pick colour. Everything runs with a current
// compatibility-profile context.
#pragma once

// Qt's OpenGL header first: it includes the system one in the order its extensions need.
#include <qopengl.h>
#include <GL/glu.h>

#include <cstdint>
#include <vector>

#include "Project/MvProjectDocument.h"
#include "Project/MvVector3D.h"

class Mv_Mesh_Element;
class Mv_Mesh_Node;
class Mv_Mesh_RigidLink;
class Mv_Results_Analysis;
class Mv_Results_Element;
class Mv_Topology_Wall;
class Mv_Topology_Window;
class Mv_Topology_Ceiling;
class Mv_Material_ReinforcedConcrete;
class Mv_Material_Masonry_Reinf;

struct Mv_Color3 {
  float r, g, b;
};

// A texture image: RGBA bytes, rows from the top.
struct Mv_TextureImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// The picture as a texture of at most max_size pixels a side: a larger picture is sampled
// at every k-th pixel of every k-th row, k = its width / max(texture width, 128).
void load_texture_image(const Mv_TextureImage& picture, Mv_TextureImage& image, int max_size);

class Mv_OpenGL_DrawObjects {
 public:
  Mv_OpenGL_DrawObjects();
  ~Mv_OpenGL_DrawObjects();
  Mv_OpenGL_DrawObjects(const Mv_OpenGL_DrawObjects&) = delete;
  Mv_OpenGL_DrawObjects& operator=(const Mv_OpenGL_DrawObjects&) = delete;

  // The user's colours, radii and width back to their defaults.
  void set_default_colors();
  // The four texture pictures: brick bond, concrete, glass, dark brick bond.
  void make_texture_images();

  // Draws every object of the list that is a wall, window or ceiling.
  void draw_objects(const Mv_ObjectList& list, int mode, int textures, int reinforcement, int mesh_shown,
                    int topology_shown, int wireframe);
  int draw_wall(const Mv_Topology_Wall& wall, int mode, int wireframe, int textures, int reinforcement, int pointer,
                const Mv_Material_ReinforcedConcrete* concrete, const Mv_Material_Masonry_Reinf* masonry);
  int draw_wall_part(const Mv_Topology_Wall& wall, const double base[3], double hx, double hy, double height,
                     int mode, int wireframe, int textures, int reinforcement, int pointer,
                     const Mv_Material_ReinforcedConcrete* concrete, const Mv_Material_Masonry_Reinf* masonry);
  // With results, one piece per member derived from the wall, in the member's colour;
  // the number drawn (0: the wall is drawn whole).
  int draw_wall_pieces(const Mv_Topology_Wall& wall, int wireframe, int textures, int reinforcement, int pointer,
                       const Mv_Material_ReinforcedConcrete* concrete, const Mv_Material_Masonry_Reinf* masonry);
  int draw_window(const Mv_Topology_Window& window, int mode, int wireframe, int textures, int reinforcement,
                  int pointer);
  // The result colour of the first member whose node i lies strictly between the levels
  // (grey when none has, or without results).
  void set_window_part_color(const Mv_ObjectList& members, double low, double high);
  int draw_ceiling(const Mv_Topology_Ceiling& ceiling, int mode, int wireframe, int textures, int pointer);
  // ---- the equivalent-frame mesh (1 when drawn, 0 when skipped) ----
  int draw_node(const Mv_Mesh_Node* node, int mode, int deformed, int undeformed, int pointer, double scale);
  int draw_element(const Mv_Mesh_Element* element, int mode, int deformed, int undeformed, int results_on,
                   int reinforcement, int pointer, double scale);
  int draw_rigid_link(const Mv_Mesh_RigidLink* link, int mode, int deformed, int undeformed, int pointer,
                      double scale);
  void draw_cylinder(const Mv_Vector3D& start, const Mv_Vector3D& end, double radius);
  // The bars of the member's material between its (displaced) ends.
  void draw_element_bars(const Mv_Mesh_Element& element, const Mv_Mesh_Node& a, const Mv_Mesh_Node& b,
                         const Mv_Vector3D& from, const Mv_Vector3D& to, int deformed, double scale);
  // The bars of one member from start to end: positions in the section's a x b (-1..1),
  // flag 1 for piers (laid out in plan, turned by angle degrees about z and by the end
  // rotations), flag 0 for lintels and ring beams (along the member).
  void draw_bars(const Mv_ObjectList& positions, double a, double b, double angle, const Mv_Vector3D& start,
                 const Mv_Vector3D& end, const Mv_Vector3D& rot_i, const Mv_Vector3D& rot_j, int flag);
  // Between the nodes' undeformed positions; 0 when either is missing or both are one.
  int draw_node_cylinder(const Mv_Mesh_Node* a, const Mv_Mesh_Node* b, double radius);
  // The current colour of a value on the five-stop scale.
  void set_scale_color(double value);
  // The current colour of an element from its results (grey without); only with results shown.
  void set_result_color(const Mv_Results_Element* result);

  static void draw_box(GLenum primitive, double hx, double hy, double z1, double z0);
  void draw_eccentricity_arrows(double in_plane, double out_of_plane);
  // Four lines from the window's corners to the current origin; nothing when flag is 0.
  void draw_pointer_lines(int flag);
  // The pick colour of an object id: red id / 255, green id % 255, blue 255.
  static void set_pick_color(int id);

  int show_deformed = 0;
  int show_undeformed = 0;
  int show_pointer = 0;
  int show_results = 0;
  int result_quantity = 10;
  double deformation_scale = 250.0;  // the scene's, copied every frame
  // Stop values: maximum, (middle + maximum)/2, middle, (middle + minimum)/2, minimum.
  double color_scale_values[5] = {0, 0, 0, 0, 0};
  double color_scale_red[5] = {51 / 256.0, 51 / 256.0, 12 / 256.0, 238 / 256.0, 237 / 256.0};
  double color_scale_green[5] = {51 / 256.0, 186 / 256.0, 197 / 256.0, 250 / 256.0, 15 / 256.0};
  double color_scale_blue[5] = {254 / 256.0, 193 / 256.0, 7 / 256.0, 9 / 256.0, 3 / 256.0};
  uint8_t damage_filter = 0;
  Mv_TextureImage textures[4];
  // Texture names of the current context, from glGenTextures; 0 while none are made.
  GLuint texture_names[4] = {0, 0, 0, 0};
  int no_textures = 0;  // the program runs with "/notextures"

  Mv_Color3 wall_color, window_color, ceiling_color;
  Mv_Color3 reinforcement_color{0.0f, 0.0f, 1.0f};
  Mv_Color3 wall_textured_color{0.6f, 0.6f, 0.6f};
  Mv_Color3 reinforced_textured_color{1.0f, 1.0f, 1.0f};
  Mv_Color3 window_textured_color{0.8f, 0.8f, 0.8f};
  Mv_Color3 ceiling_textured_color{1.0f, 1.0f, 1.0f};
  Mv_Color3 selected_color;
  Mv_Color3 node_color, element_color, rigid_link_color, selected_mesh_color;
  Mv_Color3 supported_node_color{211.0f / 255, 69.0f / 255, 198.0f / 255};
  Mv_Color3 undeformed_color;
  double element_radius = 0.03, selected_element_radius = 0.03, node_radius = 0.04, selected_node_radius = 0.06;
  float rigid_link_width = 1.0f;

 private:
  // Pick mode (1) draws unlit in the object's pick colour (true); drawing is lit.
  bool begin_object(int mode, int id);
  void bind_texture(int index);
  void draw_bars(const Mv_ObjectList& positions, double length, double thickness, double height);

  GLUtesselator* tessellator = nullptr;
  GLUquadric* quadric = nullptr;
};

void mv_gl_color(const Mv_Color3& c);
// The element series of a colour-scale quantity 0..8 (forces, moments, damage); -1 for others.
int mv_result_series_index(int quantity);
// The results of the mesh element with the id, null when there are none.
const Mv_Results_Element* mv_find_element_results(const Mv_Results_Analysis& results, int element_id);
