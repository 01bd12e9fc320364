// Picking in the building view by colour: every pickable object is drawn in a colour
// made from its id into the back buffer, the pixel under the pointer names it. And the
// information table with the results of the mesh node or element picked last.
#include <cmath>
#include <cstdlib>

#include "App/LocalizedStrings.h"
#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "Project/MvResults.h"
#include "Project/MvTextFormat.h"
#include "Project/MvTopology.h"
#include "View3D/MvOpenGLScene.h"

namespace {

QString text_of(int id) { return QString::fromStdString(load_localized_string(static_cast<unsigned>(id))); }

// Red must hold id / 255 and green id % 255; blue is not compared. Id 600 answers to red 2, green
// 90. Ids 0 to 65279 give distinct pairs, and a green of 255, as in a white background, matches no
// id because the remainder ends at 254.
bool matches(int id, const uint8_t pixel[3]) {
  return id >= 0 && static_cast<uint8_t>(id / 255) == pixel[0] && static_cast<uint8_t>(id % 255) == pixel[1];
}

// The first match in list order wins and row gets its 1-based place. On a miss row keeps its old
// value, so it means something only beside a non-null result.
template <class T>
T* find_by_color(const Mv_ObjectList& list, const uint8_t pixel[3], int& row) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (auto* o = mv_list_at<T>(list, i); o != nullptr && matches(o->id, pixel)) {
      row = i + 1;
      return o;
    }
  return nullptr;
}

}  // namespace

// Elements are asked first, then nodes, then links; where ids of two lists coincide, this order
// decides. Null without a document or a match.
Mv_Mesh_Object* Mv_OpenGL_Scene::find_mesh_object_by_color(const uint8_t pixel[3]) {
  CDorsellDoc* doc = CDorsellDoc::get_document();
  if (doc == nullptr) return nullptr;
  int row = 0;
  if (auto* e = find_by_color<Mv_Mesh_Element>(doc->mesh_elements, pixel, row)) return e;
  if (auto* n = find_by_color<Mv_Mesh_Node>(doc->mesh_nodes, pixel, row)) return n;
  return find_by_color<Mv_Mesh_RigidLink>(doc->mesh_rigid_links, pixel, row);
}

// Draws the shown objects once more with the camera of the last frame, reads one pixel back and
// toggles the selection of the object whose id it encodes. The depth test leaves the frontmost
// object in that pixel. Without a document or context the result stays at page 0.
Mv_Pick Mv_OpenGL_Scene::pick(int x, int y) {
  Mv_Pick result;
  CDorsellDoc* doc = CDorsellDoc::get_document();
  if (doc == nullptr || gl_context == nullptr) return result;
  // Dithering, light, texture or blending would change the drawn colour, and the pixel would then
  // name another id or none.
  glDisable(GL_DITHER);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glClearColor(background_color[0], background_color[1], background_color[2], background_color[3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // render leaves the size of its last frame in viewport. The same size here puts the objects on
  // the same pixels as on the screen; the 1 keeps a window of no height from dividing by zero.
  const int w = viewport.width(), h = viewport.height() > 0 ? viewport.height() : 1;
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Projection, zoom and centring have to match render's, or the click would meet an object beside
  // the one seen under the pointer.
  glOrtho(-double(w) / h, double(w) / h, -1, 1, 100, -100);
  glMatrixMode(GL_MODELVIEW);
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  doc->get_model_extent(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  glPushMatrix();
  glLoadMatrixd(model_view);
  glScaled(zoom, zoom, zoom);
  glTranslated(-(lo[0] + hi[0]) / 2, -(lo[1] + hi[1]) / 2, -(lo[2] + hi[2]) / 2);
  // The mesh is picked where it is drawn, so the draw objects need the current scale before they
  // run.
  draw_objects.deformation_scale = deformation_scale;
  if (show_mesh != 0) {
    // The 1 asks for the id colours, where render passes 0; textures and reinforcement are off.
    // Just the kind of object on show is drawn, and just that kind is searched below.
    for (const Mv_ObjectList* list : {&doc->mesh_nodes, &doc->mesh_elements, &doc->mesh_rigid_links})
      draw_objects.draw_objects(*list, 1, 0, 0, show_mesh, show_topology, wireframe);
  } else {
    for (const Mv_ObjectList* list : {&doc->walls, &doc->windows, &doc->ceilings})
      draw_objects.draw_objects(*list, 1, 0, 0, show_mesh, show_topology, wireframe);
  }
  glFinish();
  // The row the user clicked: window rows run from the top, the buffer's from the bottom.
  uint8_t pixel[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glPopMatrix();
  glEnable(GL_DITHER);
  glEnable(GL_LIGHTING);
  // Cleared before the search, so a click that hits nothing also takes the information table away.
  picked_object_id = -1;
  picked_object_kind = 0;
  if (show_mesh != 0)
    pick_mesh_object(*doc, pixel, x, y, result);
  else
    pick_topology_objects(*doc, pixel, result);
  return result;
}

// Toggles the flag of the mesh object hit; the lists are tried in the order nodes, elements, links
// until one matches. The flags of other objects are not touched, while the document's selected id
// follows the latest click.
void Mv_OpenGL_Scene::pick_mesh_object(CDorsellDoc& doc, const uint8_t pixel[3], int x, int y, Mv_Pick& result) {
  int row = 0, page = 0, kind = 0;
  Mv_Mesh_Object* object = nullptr;
  if ((object = find_by_color<Mv_Mesh_Node>(doc.mesh_nodes, pixel, row)) != nullptr) {
    page = 30018;
    kind = MV_PICKED_NODE;
  } else if ((object = find_by_color<Mv_Mesh_Element>(doc.mesh_elements, pixel, row)) != nullptr) {
    page = 30025;
    kind = MV_PICKED_ELEMENT;
  } else if ((object = find_by_color<Mv_Mesh_RigidLink>(doc.mesh_rigid_links, pixel, row)) != nullptr) {
    page = 30019;
    kind = MV_PICKED_LINK;
  }
  if (object == nullptr) return;
  // Recorded before the flag is toggled: a second click on the same object clears its selection
  // but still shows its table at the new point.
  if (show_info_table != 0) {
    pick_x = x;
    pick_y = y;
    // Kept by id and kind: the mesh may be made anew before the table is drawn.
    picked_object_id = object->id;
    picked_object_kind = kind;
  }
  const bool was_selected = object->flag != 0;
  object->flag = was_selected ? 0 : 1;
  if (was_selected) {
    doc.selected_mesh_id = -1;
    return;
  }
  doc.selected_mesh_id = object->id;
  // A mesh selection and a topology selection exclude each other in the document, so setting one
  // id resets the other.
  doc.selected_topology_id = -1;
  result.page = page;
  result.row = row;
  // With the table on, the results appear at the pointer and the list page need not come forward.
  result.switch_page = show_info_table == 0;
}

// Toggles the building object hit. All three lists are searched, without stopping at the first
// hit, and a later selection overwrites page and row in the result.
void Mv_OpenGL_Scene::pick_topology_objects(CDorsellDoc& doc, const uint8_t pixel[3], Mv_Pick& result) {
  int row = 0;
  // row is captured by reference. The search runs as an argument of the call, before this body, so
  // the row read here is the one just found.
  auto select = [&](Mv_Topology_Object* o, int page) {
    if (o == nullptr) return;
    const bool was_selected = o->selected != 0;
    o->selected = was_selected ? 0 : 1;
    if (was_selected) {
      doc.selected_topology_id = -1;
      return;
    }
    doc.selected_mesh_id = -1;
    doc.selected_topology_id = o->id;
    result.page = page;
    result.row = row;
    result.switch_page = true;
  };
  select(find_by_color<Mv_Topology_Wall>(doc.walls, pixel, row), 30011);
  select(find_by_color<Mv_Topology_Window>(doc.windows, pixel, row), 30012);
  Mv_Topology_Ceiling* ceiling = find_by_color<Mv_Topology_Ceiling>(doc.ceilings, pixel, row);
  select(ceiling, 30013);
  if (ceiling == nullptr) return;
  // Only the ceiling's own load goes with it.
  for (int i = 0; i < doc.ceiling_loads.GetSize(); ++i)
    if (auto* load = mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, i); load != nullptr && load->ceiling_id == ceiling->id) {
      // Copied after the toggle, so the load is switched on and off together with its ceiling. The
      // result keeps the ceiling's page.
      load->selected = ceiling->selected;
      break;
    }
}

// ---- the information table ----

namespace {

// A linear search; null when the analysis holds nothing for the node.
const Mv_Results_Node* find_node_results(const Mv_Results_Analysis& r, int id) {
  for (int i = 0; i < r.node_results.GetSize(); ++i)
    if (const auto* n = mv_list_at<Mv_Results_Node>(r.node_results, i); n != nullptr && n->node_id == id) return n;
  return nullptr;
}

// A series may be shorter than the current step or empty, so each reading of a step is tested with
// this first.
bool has_step(const Mv_RealSeries& s, int i) { return i >= 0 && i < s.GetSize(); }

}  // namespace

// The failure modes of a failure word, comma-separated.
QString mv_failure_modes(long word) {
  struct Mode {
    long bits;
    const char* name;
  };
  // The names come out in table order, each once, however many of its bits are set: 0x480 holds
  // 0x80 and 0x400 and gives "Vy,My". Bits outside the table are ignored and a word of 0 gives an
  // empty text.
  static const Mode modes[8] = {{0x40, "Nx"},  {0x80, "Vy"},   {0x100, "Vz"},  {0x200, "T"},
                                {0x10 | 0x400 | 0x100000, "My"}, {0x20 | 0x800 | 0x200000, "Mz"},
                                {0x4000, "SD"}, {0x8000, "FD"}};
  QString text;
  for (const Mode& m : modes)
    if ((word & m.bits) != 0) text += (text.isEmpty() ? "" : ",") + QString(m.name);
  return text;
}

// Moves y down by step before drawing, and the caller sees the new y. A step of 0 stays on the
// line, which is how an ultimate value gets beside its result.
void Mv_OpenGL_Scene::draw_info_row(double value, const QString& label, double& x, double& y, double column,
                                    double step) {
  y -= step;
  draw_text(x, y, label);
  draw_text(x + column, y, QString::fromUtf8(format_number(value, 3, 1).GetString()));
}

// Collects the table's content without drawing. The switches in info_rows are: 0 the ultimate
// column, 1 and 2 the titles of node and element, 3 to 8 the node rows, 9 to 17 the element
// values, 18 the failure modes.
Mv_InfoTable Mv_OpenGL_Scene::info_table_rows() const {
  Mv_InfoTable table;
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  const Mv_Results_Analysis* results = doc != nullptr ? doc->get_current_results() : nullptr;
  // Kind stays 0 here, and also for a picked rigid link, which has no branch below;
  // draw_info_table then draws nothing.
  if (results == nullptr || picked_object_id < 0) return table;
  const int i = results->current_step;
  auto add = [&](const QString& label, double value, bool red = false, bool has_ultimate = false,
                 double ultimate = 0.0) {
    table.rows.push_back({label, value, red, has_ultimate, ultimate});
  };
  if (picked_object_kind == MV_PICKED_NODE) {
    table.kind = MV_PICKED_NODE;
    table.title = text_of(30568) + " " + QString::number(picked_object_id);
    table.show_title = info_rows[1] != 0;
    const Mv_Results_Node* r = find_node_results(*results, picked_object_id);
    table.found = r != nullptr;
    // The kind is already set, so an object without results still gets a table with just its
    // title.
    if (r == nullptr) return table;
    for (int k = 3; k <= 8; ++k) table.switched_rows += info_rows[k] != 0 ? 1 : 0;
    for (int k = 0; k < 6; ++k) {
      if (info_rows[3 + k] == 0) continue;
      // Series 6 to 8 are the displacements that label_position adds to the coordinates; they are
      // shown times 1000, so 0.0025 reads 2.5. A missing step gives a row of 0, whereas the
      // element rows below are left out.
      const Mv_RealSeries& s = r->series[6 + k];
      add(text_of(30560 + k), has_step(s, i) ? s[i] * (k < 3 ? 1000.0 : 1.0) : 0.0);
    }
  } else if (picked_object_kind == MV_PICKED_ELEMENT) {
    table.kind = MV_PICKED_ELEMENT;
    table.title = text_of(30567) + " " + QString::number(picked_object_id);
    table.show_title = info_rows[2] != 0;
    table.ultimate_column = info_rows[0] != 0;
    const Mv_Results_Element* r = mv_find_element_results(*results, picked_object_id);
    table.found = r != nullptr;
    if (r == nullptr) return table;
    for (int k = 9; k <= 18; ++k) table.switched_rows += info_rows[k] != 0 ? 1 : 0;
    const Mv_RealSeries& udcor = r->series[Mv_Results_Element::FAILURE_WORD];
    // The word is stored as a real number. Rounding keeps a 63.9999999 at 64, where cutting off
    // would lose the bit 0x40.
    const long word = has_step(udcor, i) ? std::lround(udcor[i]) : 0;
    // Both tables run by row k: row 0 shows series 0, turns red on bit 0x40 and has its ultimate
    // value in series 8.
    static const long red_bits[8] = {0x40, 0x80, 0x100, 0x200, 0x100000, 0x200000, 0x400, 0x800};
    static const int ultimate_index[8] = {8, 9, 10, 11, 12, 13, 18, 19};
    for (int k = 0; k < 8; ++k) {
      if (info_rows[9 + k] == 0 || !has_step(r->series[k], i)) continue;
      bool has_ultimate = has_step(r->series[ultimate_index[k]], i);
      double ultimate = has_ultimate ? r->series[ultimate_index[k]][i] : 0.0;
      if (k == 1 || k == 2) {
        // Shear: the smallest in magnitude of the two ends and the midpoint.
        const int candidates[3] = {8 + k, 14 + k, 24 + k};
        has_ultimate = true;
        for (int c : candidates) has_ultimate = has_ultimate && has_step(r->series[c], i);
        if (has_ultimate) {
          ultimate = r->series[candidates[0]][i];
          // Magnitudes are compared but the sign is kept: of 45, -30 and 50 the table shows -30.
          for (int c : candidates)
            if (std::fabs(r->series[c][i]) < std::fabs(ultimate)) ultimate = r->series[c][i];
        }
      }
      add(text_of(30518 + k), r->series[k][i], (word & red_bits[k]) != 0, has_ultimate, ultimate);
    }
    if (info_rows[17] != 0 && has_step(r->series[20], i)) add(text_of(30526), r->series[20][i]);
    if (info_rows[18] != 0) table.failure_modes = mv_failure_modes(word);
    table.show_failure_modes = info_rows[18] != 0;
  }
  return table;
}

void Mv_OpenGL_Scene::draw_info_table(const QRect& rect) {
  const Mv_InfoTable table = info_table_rows();
  if (table.kind == 0) return;
  const bool element = table.kind == MV_PICKED_ELEMENT;
  int n = table.show_title ? 1 : 0;
  // The height counts the rows switched on, not those with a value, and an element has one more
  // line for the column headings. A node with title and six rows gives n = 7 and H = 133.
  if (table.found) n += table.switched_rows + (element ? 1 : 0);
  const double H = 19.0 * n;
  const double bottom = rect.bottom() + 1, right = rect.right() + 1;
  double x0 = pick_x, top = bottom - pick_y;
  // The table hangs below and to the right of the click unless there is no room. In a window 600
  // high a click at y = 500 gives top = 100; with H = 133 it moves up to 233, its lower edge at
  // the click.
  if (top - H < 0) top += H;
  const double W = element && table.ultimate_column ? 340 : 240;
  if (right < x0 + W) x0 -= W;
  begin_window_drawing();
  glColor3f(1, 1, 1);
  glRectd(x0, top - H, x0 + W, top);
  glColor3f(0, 0, 0);
  glLineWidth(2.0f);
  glBegin(GL_LINE_LOOP);
  glVertex2d(x0, top);
  glVertex2d(x0 + W, top);
  glVertex2d(x0 + W, top - H);
  glVertex2d(x0, top - H);
  glEnd();
  glLineWidth(1.0f);
  glBegin(GL_LINES);
  glVertex2d(x0 + 140, top - 19);
  glVertex2d(x0 + 140, top - H);
  if (element && table.ultimate_column) {
    glVertex2d(x0 + 240, top - 19);
    // The lowest line stays undivided; with all rows filled, the failure modes stand there and may
    // run across both columns.
    glVertex2d(x0 + 240, top - H + 19);
  }
  glEnd();
  for (int k = 1; k < n; ++k) {
    // OpenGL does not allow the line width to change between glBegin and glEnd, so each rule has
    // its own pair.
    glLineWidth(k == 1 ? 2.0f : 1.0f);
    glBegin(GL_LINES);
    glVertex2d(x0, top - 19 * k);
    glVertex2d(x0 + W, top - 19 * k);
    glEnd();
  }
  glLineWidth(1.0f);
  double x = x0 + 5, y = top;
  if (table.show_title) {
    // The first baseline lies 12 below the top and the next ones 19 lower each, so the second, at
    // 31, falls inside its line from 19 to 38.
    y -= 12;
    draw_text(x + 46, y, table.title);
  }
  if (table.found) {
    if (element) {
      y -= 19;
      draw_text(x + 140, y, text_of(30289));
      if (table.ultimate_column) draw_text(x + 240, y, text_of(30540));
    }
    for (const Mv_InfoRow& row : table.rows) {
      if (row.red) glColor3f(1, 0, 0);
      draw_info_row(row.value, row.label, x, y, 140, 19);
      // Back to black, so that red marks neither the ultimate value nor the rows that follow.
      glColor3f(0, 0, 0);
      if (element && table.ultimate_column && row.has_ultimate) draw_info_row(row.ultimate, row.label, x, y, 240, 0);
    }
    if (table.show_failure_modes) {
      draw_text(x, y - 19, text_of(30527));
      draw_text(x + 140, y - 19, table.failure_modes);
    }
  }
  end_window_drawing();
}

// ---- the mesh labels ----

namespace {

// A node's drawn place: displaced by the current step when the deformation is shown.
bool label_position(const Mv_Mesh_Node& n, const Mv_Results_Analysis* results, bool deformed, double scale,
                    double p[3]) {
  p[0] = n.x;
  p[1] = n.y;
  p[2] = n.z;
  if (!deformed) return true;
  // Without results there is no displaced place, and the caller leaves the label out. A node that
  // merely lacks results of its own keeps its undisplaced place.
  if (results == nullptr) return false;
  if (const Mv_Results_Node* r = find_node_results(*results, n.id)) {
    const int i = results->current_step;
    for (int k = 0; k < 3; ++k)
      if (has_step(r->series[6 + k], i)) p[k] += scale * r->series[6 + k][i];
  }
  return true;
}

const Mv_Mesh_Node* node_by_id(const CDorsellDoc& doc, int id) { return doc.find_mesh_node(id); }

}  // namespace

// Works in model coordinates, so it has to run while render's zoom and centring are on the matrix
// stack.
void Mv_OpenGL_Scene::draw_node_labels() {
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  if (doc == nullptr) return;
  const Mv_Results_Analysis* results = doc->get_current_results();
  // The raster position takes its colour at the moment it is set, so light and colour are settled
  // before the loop.
  glDisable(GL_LIGHTING);
  glColor3f(0, 0, 0);
  for (int i = 0; i < doc->mesh_nodes.GetSize(); ++i) {
    const auto* n = mv_list_at<Mv_Mesh_Node>(doc->mesh_nodes, i);
    double p[3];
    if (n == nullptr || n->visible == 0 || !label_position(*n, results, show_deformed != 0, deformation_scale, p))
      continue;
    glRasterPos3d(p[0] + 0.1, p[1] + 0.1, p[2]);
    draw_raster_text(QString::number(n->id));
  }
  glEnable(GL_LIGHTING);
}

void Mv_OpenGL_Scene::draw_element_labels() {
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  if (doc == nullptr) return;
  const Mv_Results_Analysis* results = doc->get_current_results();
  glDisable(GL_LIGHTING);
  glColor3f(0, 0, 0.8f);
  for (int i = 0; i < doc->mesh_elements.GetSize(); ++i) {
    const auto* e = mv_list_at<Mv_Mesh_Element>(doc->mesh_elements, i);
    if (e == nullptr || e->visible == 0) continue;
    // An element is labelled midway between its two end nodes as drawn; if either is missing or
    // has no drawn place, the label is skipped.
    const Mv_Mesh_Node *a = node_by_id(*doc, e->node_i), *b = node_by_id(*doc, e->node_j);
    double pa[3], pb[3];
    if (a == nullptr || b == nullptr || !label_position(*a, results, show_deformed != 0, deformation_scale, pa) ||
        !label_position(*b, results, show_deformed != 0, deformation_scale, pb))
      continue;
    glRasterPos3d((pa[0] + pb[0]) / 2 + 0.1, (pa[1] + pb[1]) / 2 + 0.1, (pa[2] + pb[2]) / 2);
    draw_raster_text(QString::number(e->id));
  }
  glEnable(GL_LIGHTING);
}
