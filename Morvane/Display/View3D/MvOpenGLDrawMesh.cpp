// The equivalent-frame mesh in the building view: nodes as spheres, members as
// cylinders, rigid links as lines, displaced by the current step's results and coloured
// by the chosen result on the five-stop colour scale.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvMesh.h"
#include "Project/MvResults.h"
#include "View3D/MvOpenGLDrawObjects.h"
#include "ZKUtils/utility.h"

namespace {

// Draws nodes, members and rigid links from the document's mesh, either in their display colours
// or, with mode 1, in a colour made from their id for picking. Positions are the mesh coordinates
// plus the scaled displacements that the current results hold for the current step. Colour is
// OpenGL state, so each method sets it before the geometry; a member's result colour comes through
// set_result_color and, for the continuous quantities, set_scale_color, which reads the five stops
// that must have been filled before. Picking runs without lighting, and each method that switches
// lighting off turns it on again before it returns.
constexpr int SLICES = 20, STACKS = 20;

struct Point {
  double x = 0, y = 0, z = 0;
};

Point operator+(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Point position(const Mv_Mesh_Node& n) { return {n.x, n.y, n.z}; }

double length_of(const Mv_Vector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Several objects may carry the flag and show as selected; the pointer lines go only to the one
// whose id the document also holds as selected.
bool is_current_mesh_object(const Mv_Mesh_Object& object) {
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  return object.flag != 0 && doc != nullptr && doc->selected_mesh_id == object.id;
}

// Searches the list from its start and returns the first match, null when the node has no results;
// the record still belongs to the results.
const Mv_Results_Node* node_results(const Mv_Results_Analysis& results, int id) {
  for (int i = 0; i < results.node_results.GetSize(); ++i)
    if (const auto* r = mv_list_at<Mv_Results_Node>(results.node_results, i))
      if (r->node_id == id) return r;
  return nullptr;
}

// The node's displacement at the current step times the scale; zero without results or
// while the deformed shape is off.
Point displacement(const Mv_Mesh_Node& node, int deformed, double scale) {
  // With the deformed shape off, results stays null and the search is skipped, which leads to the
  // zero return below.
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  const Mv_Results_Analysis* results = deformed != 0 && doc != nullptr ? doc->get_current_results() : nullptr;
  const Mv_Results_Node* r = results != nullptr ? node_results(*results, node.id) : nullptr;
  if (r == nullptr) return {};
  const int s = results->current_step;
  // All three series are checked before one is read, so a step missing from one of them gives no
  // shift at all and not a partial one. With a scale of 100, a value of 0.002 moves the node by
  // 0.2.
  for (int k = 6; k < 9; ++k)
    if (s < 0 || s >= r->series[k].GetSize()) return {};
  return {scale * r->series[6][s], scale * r->series[7][s], scale * r->series[8][s]};
}

// The node's rotations (about x, y and z) at the current step times the scale, as the
// displacement; the member's bars turn with them.
Mv_Vector3D rotation(const Mv_Mesh_Node& node, int deformed, double scale) {
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  const Mv_Results_Analysis* results = deformed != 0 && doc != nullptr ? doc->get_current_results() : nullptr;
  const Mv_Results_Node* r = results != nullptr ? node_results(*results, node.id) : nullptr;
  if (r == nullptr) return Mv_Vector3D(0, 0, 0);
  const int s = results->current_step;
  // The same all-or-nothing check for the three rotation series. The angles end up in the rotate
  // calls of draw_bars, which work in radians.
  for (int k = 9; k < 12; ++k)
    if (s < 0 || s >= r->series[k].GetSize()) return Mv_Vector3D(0, 0, 0);
  return Mv_Vector3D(scale * r->series[9][s], scale * r->series[10][s], scale * r->series[11][s]);
}

const Mv_Mesh_Geometry* find_geometry(const CDorsellDoc& doc, int id) {
  for (int i = 0; i < doc.mesh_geometries.GetSize(); ++i)
    if (const auto* g = mv_list_at<Mv_Mesh_Geometry>(doc.mesh_geometries, i))
      if (g->id == id) return g;
  return nullptr;
}

// Null without a document or for an unknown id, so callers must test the result before they use
// it.
const Mv_Mesh_Node* find_node(int id) {
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  return doc != nullptr ? doc->find_mesh_node(id) : nullptr;
}

// With mode 1 lighting goes off, since shading would change the colour that stands for the id, and
// the caller has to switch it on again. In the other modes no colour is set here; that is left to
// the caller.
void begin_mesh_object(int mode, int id) {
  if (mode == 1) {
    glDisable(GL_LIGHTING);
    Mv_OpenGL_DrawObjects::set_pick_color(id);
  } else {
    glEnable(GL_LIGHTING);
  }
}

}  // namespace

// Returns 0 for a missing or hidden node and 1 once it is drawn.
int Mv_OpenGL_DrawObjects::draw_node(const Mv_Mesh_Node* node, int mode, int deformed, int undeformed, int pointer,
                                     double scale) {
  if (node == nullptr || node->visible == 0) return 0;
  const bool selected = node->flag != 0;
  begin_mesh_object(mode, node->id);
  // Being selected outranks being supported. In pick mode this is skipped, or it would overwrite
  // the id colour.
  if (mode == 0)
    mv_gl_color(selected ? selected_mesh_color : (node->support != 0 ? supported_node_color : node_color));
  const double radius = selected ? selected_node_radius : node_radius;
  const Point p = position(*node) + displacement(*node, deformed, scale);
  glPushMatrix();
  glTranslated(p.x, p.y, p.z);
  draw_pointer_lines(mode == 0 && pointer != 0 && is_current_mesh_object(*node) ? 1 : 0);
  gluSphere(quadric, radius, SLICES, STACKS);
  glPopMatrix();
  // The undeformed shape is left out of picking, so a click finds the node only where it is drawn
  // displaced.
  if (mode == 1) {
    glEnable(GL_LIGHTING);
  } else if (deformed != 0 && undeformed != 0) {
    mv_gl_color(selected ? selected_mesh_color : undeformed_color);
    glPushMatrix();
    glTranslated(node->x, node->y, node->z);
    // The sphere is slightly smaller than the displaced one, so a node that did not move normally
    // hides it: 0.10 becomes 0.09. The lower limit keeps the radius positive.
    gluSphere(quadric, std::max(radius - 0.01, 0.01), SLICES, STACKS);
    glPopMatrix();
  }
  return 1;
}

// Returns 0 when the member is missing, hidden or lacks one of its end nodes.
int Mv_OpenGL_DrawObjects::draw_element(const Mv_Mesh_Element* element, int mode, int deformed, int undeformed,
                                        int results_on, int reinforcement, int pointer, double scale) {
  if (element == nullptr || element->visible == 0) return 0;
  const bool selected = element->flag != 0;
  begin_mesh_object(mode, element->id);
  const double radius = selected ? selected_element_radius : element_radius;
  if (mode == 0) {
    // The plain colour comes first because set_result_color may return without setting one, for
    // example when the series does not reach the current step; the member then keeps this colour.
    // A selected member never takes a result colour.
    mv_gl_color(selected ? selected_mesh_color : element_color);
    const CDorsellDoc* doc = CDorsellDoc::get_document();
    const Mv_Results_Analysis* results = doc != nullptr ? doc->get_current_results() : nullptr;
    if (!selected && results_on != 0 && result_quantity != 10 && results != nullptr)
      set_result_color(mv_find_element_results(*results, element->id));
  }
  const Mv_Mesh_Node* a = find_node(element->node_i);
  const Mv_Mesh_Node* b = find_node(element->node_j);
  if (a == nullptr || b == nullptr) {
    // The early return must undo what begin_mesh_object did for picking.
    if (mode == 1) glEnable(GL_LIGHTING);
    return 0;
  }
  // A node without results does not move, and then neither end does.
  Point da = displacement(*a, deformed, scale), db = displacement(*b, deformed, scale);
  const Point start = position(*a) + da, end = position(*b) + db;
  glPushMatrix();
  glPushMatrix();
  // The pointer lines are placed at the middle of the displaced member; the inner matrix pair
  // keeps that shift from the cylinder.
  glTranslated((start.x + end.x) / 2, (start.y + end.y) / 2, (start.z + end.z) / 2);
  draw_pointer_lines(mode == 0 && pointer != 0 && is_current_mesh_object(*element) ? 1 : 0);
  glPopMatrix();
  draw_cylinder(Mv_Vector3D(start.x, start.y, start.z), Mv_Vector3D(end.x, end.y, end.z), radius);
  if (reinforcement != 0)
    draw_element_bars(*element, *a, *b, Mv_Vector3D(start.x, start.y, start.z), Mv_Vector3D(end.x, end.y, end.z),
                      deformed, scale);
  glPopMatrix();
  if (mode == 1) {
    glEnable(GL_LIGHTING);
  } else if (deformed != 0 && undeformed != 0) {
    mv_gl_color(selected ? selected_mesh_color : undeformed_color);
    glPushMatrix();
    draw_node_cylinder(a, b, std::max(radius - 0.01, 0.01));
    glPopMatrix();
  }
  return 1;
}

// Picks the bar layout by the type of the member's material. Materials without bars draw nothing.
void Mv_OpenGL_DrawObjects::draw_element_bars(const Mv_Mesh_Element& element, const Mv_Mesh_Node& a,
                                              const Mv_Mesh_Node& b, const Mv_Vector3D& from,
                                              const Mv_Vector3D& to, int deformed, double scale) {
  CDorsellDoc* doc = CDorsellDoc::get_document();
  if (doc == nullptr) return;
  mv_gl_color(reinforcement_color);
  // Both ends turn, or neither.
  Mv_Vector3D ri = rotation(a, deformed, scale), rj = rotation(b, deformed, scale);
  if (length_of(ri) == 0.0 || length_of(rj) == 0.0) ri = rj = Mv_Vector3D(0, 0, 0);
  Mv_ObjectList points;
  Mv_Material_Object* material = doc->find_material(element.reference);
  if (const auto* beam = dynamic_cast<const Mv_BeamSection*>(material)) {
    beam->get_bar_positions(points);
    // The positions are fractions of half the section: x = 0.8 with h = 0.5 lies 0.2 from the
    // axis. h goes first because x points upwards in the beam's frame. With flag 0, draw_bars does
    // not use the angle or the end rotations.
    draw_bars(points, beam->h, beam->b, 0, from, to, ri, rj, 0);
    return;
  }
  const auto* masonry = dynamic_cast<const Mv_Material_Masonry_Reinf*>(material);
  const auto* concrete = dynamic_cast<const Mv_Material_ReinforcedConcrete*>(material);
  const Mv_Mesh_Geometry* g = find_geometry(*doc, element.geometry_id);
  // An unknown reference also ends here, since a cast of a null pointer gives null.
  if ((masonry == nullptr && concrete == nullptr) || g == nullptr) return;
  // A pier's section: its thickness across, its length along the wall.
  const double t = g->width, L = g->height;
  if (masonry != nullptr) masonry->get_vertical_bar_positions(points, t, L);
  if (concrete != nullptr) concrete->get_vertical_bar_positions(points, t, L);
  // draw_bars scales x by its first size and y by its second, so the length goes before the
  // thickness, the reverse of the order the position getters take. Flag 1 turns the layout by the
  // geometry's rotation, in degrees, and then each end by its own node's rotations.
  draw_bars(points, L, t, g->rotation, from, to, ri, rj, 1);
  if (masonry != nullptr) masonry->get_absolute_bar_positions(points, t, L);
  if (concrete != nullptr) concrete->get_absolute_bar_positions(points, t, L);
  draw_bars(points, L, t, g->rotation, from, to, ri, rj, 1);
}

int Mv_OpenGL_DrawObjects::draw_rigid_link(const Mv_Mesh_RigidLink* link, int mode, int deformed, int undeformed,
                                           int pointer, double scale) {
  if (link == nullptr || link->visible == 0) return 0;
  const bool selected = link->flag != 0;
  // Lines carry no normals, so links are drawn unlit in both modes; begin_mesh_object would switch
  // lighting on for the display mode.
  glDisable(GL_LIGHTING);
  if (mode == 1)
    set_pick_color(link->id);
  else
    mv_gl_color(selected ? selected_mesh_color : rigid_link_color);
  // The first id in the list is the master and the others are tied to it. Without a master nothing
  // is drawn, yet the link still returns 1.
  const Mv_Mesh_Node* master = link->nodes.GetSize() > 0 ? find_node(link->nodes[0]) : nullptr;
  if (master == nullptr) {
    glEnable(GL_LIGHTING);
    return 1;
  }
  const Point m = position(*master) + displacement(*master, deformed, scale);
  if (mode == 0 && pointer != 0 && is_current_mesh_object(*link)) {
    glPushMatrix();
    glTranslated(m.x, m.y, m.z);
    draw_pointer_lines(1);
    glPopMatrix();
  }
  std::vector<const Mv_Mesh_Node*> slaves;
  // Ids that the document does not know are passed over, and the remaining links are still drawn.
  for (int k = 1; k < link->nodes.GetSize(); ++k)
    if (const Mv_Mesh_Node* n = find_node(link->nodes[k])) slaves.push_back(n);
  for (const Mv_Mesh_Node* n : slaves) {
    const Point s = position(*n) + displacement(*n, deformed, scale);
    glPushMatrix();
    // Picking widens the line by 2 so that a thin link is easier to hit. The width has to be set
    // outside glBegin and glEnd.
    glLineWidth(rigid_link_width + (mode == 1 ? 2.0f : 0.0f));
    glBegin(GL_LINES);
    glVertex3d(m.x, m.y, m.z);
    glVertex3d(s.x, s.y, s.z);
    glEnd();
    glLineWidth(1.0f);
    glPopMatrix();
  }
  if (mode == 0 && deformed != 0 && undeformed != 0) {
    mv_gl_color(selected ? selected_mesh_color : undeformed_color);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    for (const Mv_Mesh_Node* n : slaves) {
      glVertex3d(master->x, master->y, master->z);
      glVertex3d(n->x, n->y, n->z);
    }
    glEnd();
    glLineWidth(1.0f);
  }
  glEnable(GL_LIGHTING);
  return 1;
}

// gluCylinder builds its shape along +z from the origin, so the z axis is turned onto the member's
// direction and moved to its start. A member of no length is skipped, which also avoids the
// division by zero below.
void Mv_OpenGL_DrawObjects::draw_cylinder(const Mv_Vector3D& start, const Mv_Vector3D& end, double radius) {
  const double dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (length == 0.0) return;
  // The axis d x (0, 0, 1) vanishes for a vertical member; one pointing down turns half
  // a revolution about x instead.
  double ax = dy, ay = -dx;
  if (std::hypot(ax, ay) < 1e-12 * length) {
    ax = 1.0;
    ay = 0.0;
  }
  // The angle is negative because the axis is d x z and not z x d. For d = (1, 0, 0) the axis is
  // (0, -1, 0) and the angle -90, which takes z to x. The clamp keeps a ratio that rounding pushed
  // past 1 from making acos return NaN.
  const double angle = -std::acos(std::clamp(dz / length, -1.0, 1.0)) * 180.0 / M_PI;
  glPushMatrix();
  glTranslated(start.x, start.y, start.z);
  glRotated(angle, ax, ay, 0.0);
  gluCylinder(quadric, radius, radius, length, SLICES, STACKS);
  glPopMatrix();
}

// Joins the nodes' own coordinates without displacement, which is why draw_element uses it for the
// undeformed shape.
int Mv_OpenGL_DrawObjects::draw_node_cylinder(const Mv_Mesh_Node* a, const Mv_Mesh_Node* b, double radius) {
  if (a == nullptr || b == nullptr || a == b) return 0;
  draw_cylinder(Mv_Vector3D(a->x, a->y, a->z), Mv_Vector3D(b->x, b->y, b->z), radius);
  return 1;
}

// Blends between the two stops around x. The stops run from high to low but the colours from low
// to high, so colour k belongs to v[4 - k].
void Mv_OpenGL_DrawObjects::set_scale_color(double x) {
  const double* v = color_scale_values;
  auto near = [](double a, double b) { return is_equal(a, b, 0.0, 0.001); };
  // A range of practically no width has nothing to blend, so everything turns black.
  if (near(v[0], v[4])) {
    glColor3f(0, 0, 0);
    return;
  }
  auto within = [&](double low, double high) { return near(x, low) || near(x, high) || (low < x && x < high); };
  // The search goes up from the lowest segment and a value on a shared stop takes the lower one.
  // The top segment needs no test: whatever fits none of the three below it is put there.
  int k = 3;
  for (int s = 0; s < 3; ++s)
    if (within(v[4 - s], v[3 - s])) {
      k = s;
      break;
    }
  const double low = v[4 - k], high = v[3 - k];
  // Dividing by a segment of almost no width would make the weight meaningless, so the mean of its
  // two colours is used.
  if (near(low, high)) {
    glColor3f(static_cast<float>((color_scale_red[k] + color_scale_red[k + 1]) / 2),
              static_cast<float>((color_scale_green[k] + color_scale_green[k + 1]) / 2),
              static_cast<float>((color_scale_blue[k] + color_scale_blue[k + 1]) / 2));
    return;
  }
  // With stops 100, 75, 50, 25, 0 and x = 60, k is 2, low is 50 and high is 75, so w = 0.4: six
  // tenths of colour 2 and four tenths of colour 3.
  const double w = (x - low) / (high - low);
  glColor3f(static_cast<float>((1 - w) * color_scale_red[k] + w * color_scale_red[k + 1]),
            static_cast<float>((1 - w) * color_scale_green[k] + w * color_scale_green[k + 1]),
            static_cast<float>((1 - w) * color_scale_blue[k] + w * color_scale_blue[k + 1]));
}

const Mv_Results_Element* mv_find_element_results(const Mv_Results_Analysis& results, int element_id) {
  for (int i = 0; i < results.element_results.GetSize(); ++i)
    if (const auto* r = mv_list_at<Mv_Results_Element>(results.element_results, i))
      if (r->element_id == element_id) return r;
  return nullptr;
}

// Quantities 0 to 7 are their own series and 8 reads series 20. The -1 for others is no valid
// index, so callers check the quantity first.
int mv_result_series_index(int quantity) {
  static const int index[9] = {0, 1, 2, 3, 4, 5, 6, 7, 20};
  return quantity >= 0 && quantity < 9 ? index[quantity] : -1;
}

// Sets only the current colour. Several paths return without touching it, so the caller should
// have set a default before.
void Mv_OpenGL_DrawObjects::set_result_color(const Mv_Results_Element* result) {
  if (show_results == 0) return;
  glEnable(GL_LIGHTING);
  if (result == nullptr) {
    glColor3ub(200, 200, 200);
    return;
  }
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  const Mv_Results_Analysis* results = doc != nullptr ? doc->get_current_results() : nullptr;
  if (results == nullptr || result_quantity < 0 || result_quantity > 9) return;
  const int s = results->current_step;
  if (result_quantity < 9) {
    const Mv_RealSeries& series = result->series[mv_result_series_index(result_quantity)];
    if (s >= 0 && s < series.GetSize()) set_scale_color(series[s]);
    return;
  }
  // Quantity 9 is the damage status, a word of bits stored as a real number and rounded back to an
  // integer.
  const Mv_RealSeries& status = result->series[Mv_Results_Element::FAILURE_WORD];
  if (s < 0 || s >= status.GetSize()) return;
  const long n = std::lround(status[s]);
  // Bits count from 1 at the lowest: 5 has bits 1 and 3 set, and 4096 is bit 13 alone.
  auto bit = [n](int b) { return ((n >> (b - 1)) & 1) != 0; };
  // The bits of these three groups repeat at offsets of 6 and 16: 1, 7, 17, then 2, 8, 18, and so
  // on.
  const bool a = bit(1) || bit(7) || bit(17);
  const bool b = bit(2) || bit(8) || bit(18) || bit(3) || bit(9) || bit(19);
  const bool d = bit(5) || bit(11) || bit(21) || bit(6) || bit(12) || bit(22);
  const bool sd = bit(13) || bit(15), fd = bit(14) || bit(16);
  // The first class that is both present and switched on in the filter wins, so the order matters.
  // A word of 4098 (bits 13 and 2) is red; with 0x10 off and 0x02 on it falls through to green.
  // What matches no class gets the same grey as a member without results.
  if ((damage_filter & 0x10) != 0 && sd)
    glColor3ub(255, 0, 0);
  else if ((damage_filter & 0x08) != 0 && fd)
    glColor3ub(255, 104, 31);
  else if ((damage_filter & 0x04) != 0 && b && (d || a))
    glColor3ub(0, 0, 255);
  else if ((damage_filter & 0x02) != 0 && b)
    glColor3ub(0, 255, 0);
  else if ((damage_filter & 0x01) != 0 && (d || a))
    glColor3ub(255, 255, 0);
  else
    glColor3ub(200, 200, 200);
}
