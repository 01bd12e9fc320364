/*
 * Models the walls, windows and reinforcement bars a building is drawn from, with copying,
 * archiving and range checks. Derived objects call the base class first when they assign or
 * serialize, so the common fields lead each record. A bar keeps both a material id and a pointer;
 * the id is what gets archived, and the pointer is looked up again in the document. The bar heap
 * places its bars in section coordinates u and v, measured from one corner, and checks them
 * against the section's sides. Storeys are not stored but derived from the base levels of the
 * walls.
 */
#include "Project/MvTopology.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Project/MvArchiveFields.h"
#include "Project/MvArchiveText.h"
#include "Project/MvMaterials.h"

ZK_IMPLEMENT_OBJECT(Mv_Topology_Object, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(Mv_Topology_Wall, Mv_Topology_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_Topology_Window, Mv_Topology_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_Topology_Reinforcement, Mv_Topology_Object, 1)

namespace {

constexpr double kEps = 1.1920928955078125e-07;  // 2^-23

// Both ends are excluded, so a dimension of 0 or 1000 fails, and so does NaN. Levels, tested
// below, include both ends with a small tolerance, because a wall may stand at level 0.
bool within_dimension(double x) { return kEps < x && x < 1000.0 - kEps; }
bool within_level(double z) { return -kEps <= z && z <= 1000.0 + kEps; }

}  // namespace

// ---------------------------------------------------------------------------------
// Mv_Topology_Object

Mv_Topology_Object::Mv_Topology_Object(const Mv_Topology_Object& src)
    : ZKObject(src),
      name(src.name),
      selected(0),
      id(src.id),
      end_neighbour_id(src.end_neighbour_id),
      start_neighbour_id(src.start_neighbour_id),
      material_id(src.material_id),
      mesh_ids(src.mesh_ids),
      shown(src.shown) {}

Mv_Topology_Object& Mv_Topology_Object::operator=(const Mv_Topology_Object& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  name = src.name;
  // A copy starts unselected, as in the copy constructor; selection belongs to the object the user
  // picked.
  selected = 0;
  id = src.id;
  end_neighbour_id = src.end_neighbour_id;
  start_neighbour_id = src.start_neighbour_id;
  material_id = src.material_id;
  mesh_ids = src.mesh_ids;
  shown = src.shown;
  return *this;
}

// One routine serves both directions, so the order of the calls is the file format. The neighbour
// ids are not part of the record.
void Mv_Topology_Object::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  const int32_t v = mv_gate_version(ar);
  mv_serialize_text(ar, name);
  serialize_value(ar, id);
  serialize_value(ar, material_id);
  if (v > 17) mesh_ids.Serialize(ar);
  if (ar.IsLoading()) {
    // Selection and visibility are not archived; a loaded object starts unselected and shown.
    selected = 0;
    shown = 1;
  }
}

// ---------------------------------------------------------------------------------
// Mv_Topology_Wall

Mv_Topology_Wall::Mv_Topology_Wall(const Mv_Point3D* node_1, const Mv_Point3D* node_2) {
  // With a node missing, the members keep their initial values. Nodes at (0, 0) and (3, 4) give
  // length 5, centre (1.5, 2) and a rotation of about 53.13 degrees. Length is measured in plan,
  // so a difference in level affects only z0, the mean of the two.
  if (node_1 == nullptr || node_2 == nullptr) return;
  const double dx = node_2->x - node_1->x;
  const double dy = node_2->y - node_1->y;
  length = std::sqrt(dx * dx + dy * dy);
  xg = (node_1->x + node_2->x) / 2.0;
  yg = (node_1->y + node_2->y) / 2.0;
  z0 = (node_1->z + node_2->z) / 2.0;
  rotation = std::atan2(dy, dx) * 180.0 / 3.141592653589793;
}

Mv_Topology_Wall& Mv_Topology_Wall::operator=(const Mv_Topology_Wall& src) {
  if (&src == this) return *this;
  Mv_Topology_Object::operator=(src);
  length = src.length;
  height = src.height;
  thickness = src.thickness;
  xg = src.xg;
  yg = src.yg;
  z0 = src.z0;
  rotation = src.rotation;
  in_plane_eccentricity = src.in_plane_eccentricity;
  out_of_plane_eccentricity = src.out_of_plane_eccentricity;
  loading_area_id = src.loading_area_id;
  mesh_part_ids = src.mesh_part_ids;
  link_flag_1 = src.link_flag_1;
  link_flag_2 = src.link_flag_2;
  end_column_id = src.end_column_id;
  panel_wall_id = src.panel_wall_id;
  start_column_id = src.start_column_id;
  part_wall_ids = src.part_wall_ids;
  composite_wall_ids = src.composite_wall_ids;
  return *this;
}

// New fields sit behind version gates in the places where they were added, not in order of
// version, so a further field needs its own gate. The loading area, mesh parts and link flags are
// not archived here.
void Mv_Topology_Wall::Serialize(CArchive& ar) {
  Mv_Topology_Object::Serialize(ar);
  const int32_t v = mv_gate_version(ar);
  serialize_value(ar, length);
  serialize_value(ar, height);
  serialize_value(ar, thickness);
  serialize_value(ar, xg);
  serialize_value(ar, yg);
  serialize_value(ar, z0);
  serialize_value(ar, rotation);
  if (v > 43) {
    serialize_value(ar, in_plane_eccentricity);
    serialize_value(ar, out_of_plane_eccentricity);
  }
  if (v > 102) serialize_value(ar, end_column_id);
  if (v > 75) serialize_value(ar, panel_wall_id);
  if (v > 102) serialize_value(ar, start_column_id);
  // Files of these versions hold one more integer at this place. It is read and dropped so that
  // the lists after it start at the right position.
  if (ar.IsLoading() && v >= 102 && v <= 110) {
    int32_t discontinued = 0;
    ar >> discontinued;
  }
  if (v > 102) part_wall_ids.Serialize(ar);
  if (v > 110) composite_wall_ids.Serialize(ar);
}

bool Mv_Topology_Wall::is_valid() const {
  return within_dimension(length) && within_dimension(height) && within_dimension(thickness) && within_level(z0);
}

// ---------------------------------------------------------------------------------
// Mv_Topology_Window

Mv_Topology_Window& Mv_Topology_Window::operator=(const Mv_Topology_Window& src) {
  if (&src == this) return *this;
  Mv_Topology_Object::operator=(src);
  length = src.length;
  height = src.height;
  thickness = src.thickness;
  xg = src.xg;
  yg = src.yg;
  z0 = src.z0;
  rotation = src.rotation;
  parapet_height = src.parapet_height;
  opening_height = src.opening_height;
  lintel_material_id = src.lintel_material_id;
  return *this;
}

void Mv_Topology_Window::Serialize(CArchive& ar) {
  Mv_Topology_Object::Serialize(ar);
  serialize_value(ar, length);
  serialize_value(ar, height);
  serialize_value(ar, thickness);
  serialize_value(ar, xg);
  serialize_value(ar, yg);
  serialize_value(ar, z0);
  serialize_value(ar, rotation);
  serialize_value(ar, parapet_height);
  serialize_value(ar, opening_height);
  serialize_value(ar, lintel_material_id);
}

bool Mv_Topology_Window::is_valid() const {
  const double openings = parapet_height + opening_height;
  // The tolerance keeps rounding in the sum from refusing an opening that reaches exactly to the
  // top, such as 0.9 + 1.6 in a height of 2.5.
  return within_dimension(length) && within_dimension(height) && within_dimension(thickness) && within_level(z0) &&
         -kEps <= openings && openings <= height + kEps;
}

// ---------------------------------------------------------------------------------
// Mv_Topology_Reinforcement

Mv_Topology_Reinforcement::Mv_Topology_Reinforcement(double bar_u, double bar_v, int32_t bar_material_id,
                                                     Mv_Material_Reinforcement* bar_material)
    : u(bar_u), v(bar_v), material(bar_material) {
  // A given material decides the id, whatever id came with it.
  material_id = material != nullptr ? material->id : bar_material_id;
  // An id of -1 means no material. Without a document the pointer stays null while the id is kept.
  if (material == nullptr && material_id != -1) {
    if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document())
      material = doc->find_reinforcement_material(material_id);
  }
}

Mv_Topology_Reinforcement& Mv_Topology_Reinforcement::operator=(const Mv_Topology_Reinforcement& src) {
  if (&src == this) return *this;
  Mv_Topology_Object::operator=(src);
  u = src.u;
  v = src.v;
  // The pointer is copied, not the material, so both bars refer to the same object.
  material = src.material;
  return *this;
}

void Mv_Topology_Reinforcement::Serialize(CArchive& ar) {
  Mv_Topology_Object::Serialize(ar);
  serialize_value(ar, u);
  serialize_value(ar, v);
  if (ar.IsLoading()) {
    // A pointer from before loading would belong to the old id, so it is cleared and looked up
    // again. The document must already hold the reinforcement materials at this point.
    material = nullptr;
    Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
    if (doc != nullptr && material_id != -1) material = doc->find_reinforcement_material(material_id);
  }
}

// ---------------------------------------------------------------------------------
// Mv_Reinforcements_Heap

void Mv_Reinforcements_Heap::place_bars_evenly(double length, double cover, bool along_u) {
  const int n = GetSize();
  // The first and last bars lie one cover from the ends: length 0.5, cover 0.05 and 5 bars give a
  // spacing of 0.1 and positions from 0.05 to 0.45.
  const double s = (length - 2.0 * cover) / (n - 1);
  for (int i = 0; i < n; ++i) {
    Mv_Topology_Reinforcement* b = bar(i);
    if (b == nullptr) continue;
    // With a single bar the spacing divides by zero; the first bar therefore takes the cover
    // directly and never uses it.
    const double along = i == 0 ? cover : cover + i * s;
    b->u = along_u ? along : cover;
    b->v = along_u ? cover : along;
  }
}

// Spreads the bars along the four sides, with the corner bars counted to the longer sides. For a =
// 0.6, b = 0.4, c = 0.05 and 12 bars, d is 0.5 and e is 0.3; left and right get 1 bar each, top
// and bottom 5 each. The rows then have a spacing of 0.125 from u = 0.05 to 0.55, and the side
// bars sit at v = 0.2.
void Mv_Reinforcements_Heap::place_bars_around_section(double a, double b, double c) {
  const int n = GetSize();
  const double d = a - 2.0 * c;
  const double e = b - 2.0 * c;
  const bool wide = a >= b;
  // Negative (and NaN) counts become 0; a degenerate section cannot ask for more bars than there are.
  auto at_least_0 = [n](double x) { return x > 0.0 ? (x < n ? static_cast<int>(std::floor(x)) : n) : 0; };
  int left = 0, right = 0, top = 0, bottom = 0;
  if (wide) {
    left = at_least_0((n - 3) * 0.25 * e / d);
    right = at_least_0((n - 4) * 0.25 * e / d);
    top = (n - left - right) / 2;
    // The last side takes the remainder, so the four counts add up to n even when the rest is odd.
    bottom = n - left - right - top;
  } else {
    bottom = at_least_0(((n - 3) / 4) * a / b);
    top = at_least_0(((n - 4) / 4) * a / b);
    right = (n - top - bottom) / 2;
    left = n - top - bottom - right;
  }
  // Runs on through all four sides and also advances past a null entry, which leaves a gap at that
  // position instead of shifting the later bars.
  int next = 0;
  // A row along u at height v_row; the longer sides' rows carry the corner bars.
  auto place_row = [&](int count, double v_row) {
    // A row with corner bars has count - 1 gaps; a row between corners has count + 1, as it leaves
    // a gap at either end. A corner row of one bar would divide by zero, so its first bar takes c
    // directly.
    const double s = wide ? d / (count - 1) : d / (count + 1);
    for (int i = 0; i < count; ++i, ++next) {
      Mv_Topology_Reinforcement* r = bar(next);
      if (r == nullptr) continue;
      r->u = wide ? (i == 0 ? c : c + i * s) : c + (i + 1) * s;
      r->v = v_row;
    }
  };
  auto place_column = [&](int count, double u_column) {
    const double s = wide ? e / (count + 1) : e / (count - 1);
    for (int i = 0; i < count; ++i, ++next) {
      Mv_Topology_Reinforcement* r = bar(next);
      if (r == nullptr) continue;
      r->u = u_column;
      r->v = wide ? c + (i + 1) * s : (i == 0 ? c : c + i * s);
    }
  };
  // The order of these calls decides which bars of the list go to which side.
  place_row(bottom, c);
  place_row(top, b - c);
  place_column(left, c);
  place_column(right, a - c);
}

// Bars on the section's edge are accepted. The lists hold zero-based indices, so bars 2 and 5
// appear as "2, 5, ".
bool Mv_Reinforcements_Heap::validate_positions(double a, double b, bool report) const {
  CString missing_material, out_of_range;
  for (int i = 0; i < GetSize(); ++i) {
    const Mv_Topology_Reinforcement* r = bar(i);
    if (r == nullptr) continue;
    CString item;
    item.Format("%d, ", i);
    if (r->material_id == -1) missing_material += item;
    if (r->u > a || r->u < 0.0 || r->v > b || r->v < 0.0) out_of_range += item;
  }
  // Missing materials come first: positions out of range are reported only when every bar has a
  // material. Either kind makes the result false, whether or not a message is shown.
  const CString* list = !missing_material.IsEmpty() ? &missing_material : &out_of_range;
  if (list->IsEmpty()) return true;
  if (report) {
    const int text_id = list == &missing_material ? 30928 : 30929;
    const CString text = mv_localized_string(text_id) + " " + *list;
    if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document()) doc->show_message_box(text, MV_MB_ERROR);
  }
  return false;
}

// Counts the distinct base levels more than 0.1 below z. With bases at 0, 0.05, 3 and 6, z = 6
// gives storey 3, since 0 and 0.05 count as one level; with no base below, the result is 1.
int mv_storey_at(const Mv_ObjectList& walls, double z) {
  std::vector<double> below;
  for (int i = 0; i < walls.GetSize(); ++i) {
    const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(walls, i);
    if (w != nullptr && w->z0 < z - 0.1) below.push_back(w->z0);
  }
  // Sorting puts equal levels side by side, which the comparison with the previous entry needs.
  std::sort(below.begin(), below.end());
  int storey = 1;
  for (std::size_t i = 0; i < below.size(); ++i)
    if (i == 0 || below[i] - below[i - 1] > 0.1) ++storey;
  return storey;
}

// The object must not be null. Part "Pier", kind "wall", id 7, name " W1 " and storey 2 give "Pier
// of wall 7 (W1), storey 2". The name is trimmed in a copy, and a blank one leaves out the
// brackets.
CString mv_member_name(const char* part, const char* kind, const Mv_Topology_Object* object, int storey) {
  CString name;
  name.Format("%s of %s %d", part, kind, object->id);
  CString own = object->name;
  own.Trim();
  if (!own.IsEmpty()) name += " (" + own + ")";
  name.AppendFormat(", storey %d", storey);
  return name;
}
