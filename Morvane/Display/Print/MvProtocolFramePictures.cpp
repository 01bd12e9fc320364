// The protocol's pictures of the equivalent frame, drawn from the mesh itself: the frame
// in an oblique view with its members by kind, the rigid links, the supports and the
// master nodes, and a plan of each storey with the ids of its walls and openings.
#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "Print/MvProtocolPictures.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvMesh.h"
#include "Project/MvTopology.h"
#include "Protocol/MvProtocolWriting.h"

namespace {

// Canvas size and margins in pixels, shared by every picture here. The Fit calls pass kLegend + 20
// = 64 as the top strip kept for title and legend, which leaves 1200 x 696 pixels to draw in.
constexpr int kWidth = 1280, kHeight = 840, kMargin = 40, kLegend = 44;
// Shown at half their pixels: 640 x 420 points fill the upright page's width.
constexpr int kShownWidth = 9600;

// Starts inverted, so the first point taken sets all four edges. A box around a single point has
// x1 == x0 and does not count as empty; testing x is enough because take always updates both axes.
struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void take(double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  bool empty() const { return x1 < x0; }
};

// The scale and offsets that fit the box into the drawing area, y upwards.
struct Fit {
  // Maps model coordinates to pixels: x' = ox + x * scale, y' = oy - y * scale, the minus because
  // pixel rows grow downwards.
  double scale = 1.0, ox = 0.0, oy = 0.0;
  Fit(const Box& b, int top) {
    // The lower bound avoids dividing by zero when all points share one x or one y; the other
    // direction then decides the scale.
    const double w = std::max(b.x1 - b.x0, 1e-6), h = std::max(b.y1 - b.y0, 1e-6);
    // The smaller ratio wins, so both directions fit undistorted. A box 12 wide and 6 high with
    // top 64 gives min(1200 / 12, 696 / 6) = 100.
    scale = std::min((kWidth - 2.0 * kMargin) / w, (kHeight - top - 2.0 * kMargin) / h);
    ox = (kWidth - w * scale) / 2.0 - b.x0 * scale;
    // Centres the box below the top strip. For the same 12 x 6 box with y0 = 0, oy = 64 + (776 +
    // 600) / 2 = 752: y = 0 lands on row 752 and y = 6 on row 152, 88 pixels free on either side.
    oy = top + (kHeight - top + h * scale) / 2.0 + b.y0 * scale;
  }
  QPointF at(double x, double y) const { return {ox + x * scale, oy - y * scale}; }
};

// The oblique view: x to the right, y into the depth at 30 degrees, z upwards.
QPointF oblique(const Mv_Mesh_Node& n) {
  // Depth is halved before it is projected, so y adds about 0.433 y to the right and 0.25 y
  // upwards: node (4, 2, 3) goes to about (4.87, 3.5).
  return {n.x + 0.5 * n.y * std::cos(M_PI / 6.0), n.z + 0.5 * n.y * std::sin(M_PI / 6.0)};
}

// Matches by prefix, so longer kind names keep their colour. Every other kind, "spandrel"
// included, gets the last one, orange. The frame's legend calls this too, which keeps it in step
// with the members.
QColor kind_colour(const std::string& kind) {
  if (kind.rfind("pier", 0) == 0) return QColor(20, 70, 200);
  if (kind.rfind("lintel", 0) == 0) return QColor(200, 30, 30);
  if (kind.rfind("ring", 0) == 0) return QColor(0, 140, 60);
  return QColor(230, 130, 0);
}

// Leaves its own font and pen in the painter, so it is called last. Entries run in one row without
// wrapping, so their texts together must fit the width.
void legend(QPainter& p, const std::vector<std::pair<QColor, QString>>& entries, const QString& title) {
  QFont f = p.font();
  f.setPixelSize(22);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QRectF(kMargin, 6, kWidth - 2 * kMargin, 30), Qt::AlignLeft | Qt::AlignVCenter, title);
  f.setBold(false);
  f.setPixelSize(18);
  p.setFont(f);
  double x = kMargin;
  for (const auto& [colour, text] : entries) {
    p.setPen(QPen(colour, 6));
    p.drawLine(QPointF(x, 50), QPointF(x + 30, 50));
    p.setPen(Qt::black);
    const double w = p.fontMetrics().horizontalAdvance(text);
    p.drawText(QPointF(x + 38, 56), text);
    // Next entry: 38 pixels for the stroke and its gap, the text, then 28 more. A text 60 pixels
    // wide moves x from 40 to 166.
    x += 38 + w + 28;
  }
}

QImage blank() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  // A newly made QImage has uninitialised pixels, so the fill is needed before anything is drawn.
  image.fill(Qt::white);
  return image;
}

// Returns a null image when the mesh has no nodes. The node pointers in the map belong to the
// document and are only used during this call.
QImage frame_image(const CDorsellDoc& doc) {
  std::map<int, const Mv_Mesh_Node*> nodes;
  Box box;
  for (int i = 0; i < doc.mesh_nodes.GetSize(); ++i)
    if (const auto* n = mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, i)) {
      nodes[n->id] = n;
      const QPointF q = oblique(*n);
      // The box is taken in projected coordinates, the same ones the lambda below hands to fit;
      // raw node coordinates would give the wrong scale.
      box.take(q.x(), q.y());
    }
  if (box.empty()) return QImage();
  QImage image = blank();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const Fit fit(box, kLegend + 20);
  auto at = [&](const Mv_Mesh_Node& n) {
    const QPointF q = oblique(n);
    return fit.at(q.x(), q.y());
  };
  // The links first, thin, then the members over them.
  p.setPen(QPen(QColor(150, 150, 150), 1.5, Qt::DashLine));
  for (int i = 0; i < doc.mesh_rigid_links.GetSize(); ++i)
    if (const auto* l = mv_list_at<Mv_Mesh_RigidLink>(doc.mesh_rigid_links, i); l != nullptr && l->nodes.GetSize() > 1) {
      // The first id of a link is its master, and a line goes from it to each other node. Ids that
      // are not in the mesh are skipped.
      const auto master = nodes.find(l->nodes[0]);
      if (master == nodes.end()) continue;
      for (int k = 1; k < l->nodes.GetSize(); ++k)
        if (const auto n = nodes.find(l->nodes[k]); n != nodes.end()) p.drawLine(at(*master->second), at(*n->second));
    }
  const std::vector<std::vector<std::string>> members = mv_protocol_frame_members(doc);
  QFont f = p.font();
  f.setPixelSize(15);
  p.setFont(f);
  for (const auto& row : members) {
    // Member rows are text: 0 is the label, 1 the kind, 3 and 4 the end node ids. Text that is no
    // number becomes id 0, and the row is skipped unless such a node exists.
    const auto a = nodes.find(std::atoi(row[3].c_str())), b = nodes.find(std::atoi(row[4].c_str()));
    if (a == nodes.end() || b == nodes.end()) continue;
    p.setPen(QPen(kind_colour(row[1]), 4));
    const QPointF pa = at(*a->second), pb = at(*b->second);
    p.drawLine(pa, pb);
    p.setPen(Qt::black);
    p.drawText((pa + pb) / 2.0 + QPointF(4, -4), QString::fromStdString(row[0]));
  }
  // Supports as triangles, master nodes (the storeys' centres of mass) as discs.
  const Mv_ObjectList& pattern = doc.node_loads[MV_LOADS_PATTERN_1];
  // Runs after the members so that the symbols lie on top of them. The triangle's tip is the node
  // itself and its base lies 14 pixels below.
  for (const auto& [id, n] : nodes) {
    const QPointF q = at(*n);
    if (n->support != 0) {
      QPainterPath triangle;
      triangle.moveTo(q);
      triangle.lineTo(q + QPointF(-8, 14));
      triangle.lineTo(q + QPointF(8, 14));
      triangle.closeSubpath();
      p.fillPath(triangle, QColor(60, 60, 60));
    }
    // A node counts as a master when the first load pattern has a load on it. Several loads on one
    // node just repeat the same disc and label.
    for (int i = 0; i < pattern.GetSize(); ++i)
      if (const auto* l = mv_list_at<Mv_Mesh_NodeLoad>(pattern, i); l != nullptr && l->node_id == id) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(q, 7, 7);
        p.setPen(Qt::black);
        p.drawText(q + QPointF(10, 16), QString("M%1").arg(id));
      }
  }
  legend(p,
         {{kind_colour("pier"), "pier"},
          {kind_colour("spandrel"), "spandrel"},
          {kind_colour("lintel"), "lintel"},
          {kind_colour("ring beam"), "ring beam"},
          {QColor(150, 150, 150), "rigid link"}},
         "Equivalent frame with its member ids; M: master node of a storey; triangles: supports");
  return image;
}

// The plan corners of a wall or an opening: its axis through (xg, yg) at its rotation,
// its length along it and its thickness across.
std::vector<QPointF> corners(double xg, double yg, double length, double thickness, double rotation) {
  // Rotation is in degrees, and (xg, yg) is the middle of the rectangle. With length 4, thickness
  // 0.3 and rotation 90 at the origin, the first corner (-2, -0.15) turns to (0.15, -2). The
  // corners follow the outline in order, as drawPolygon needs.
  const double a = rotation * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  const double l = length / 2.0, t = thickness / 2.0;
  std::vector<QPointF> out;
  for (const auto& [u, v] : {std::pair{-l, -t}, {l, -t}, {l, t}, {-l, t}})
    out.emplace_back(xg + u * c - v * s, yg + u * s + v * c);
  return out;
}

// Draws the walls and openings whose z0 is within 0.01 of level. Only walls enlarge the box, so a
// level without walls gives a null image even if it has openings.
QImage plan_image(const CDorsellDoc& doc, double level) {
  std::vector<const Mv_Topology_Wall*> walls;
  std::vector<const Mv_Topology_Window*> openings;
  Box box;
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i); w != nullptr && std::fabs(w->z0 - level) < 0.01) {
      walls.push_back(w);
      for (const QPointF& q : corners(w->xg, w->yg, w->length, w->thickness, w->rotation)) box.take(q.x(), q.y());
    }
  for (int i = 0; i < doc.windows.GetSize(); ++i)
    if (const auto* o = mv_list_at<Mv_Topology_Window>(doc.windows, i); o != nullptr && std::fabs(o->z0 - level) < 0.01)
      openings.push_back(o);
  if (box.empty()) return QImage();
  QImage image = blank();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const Fit fit(box, kLegend + 20);
  auto outline = [&](const std::vector<QPointF>& c) {
    QPolygonF polygon;
    for (const QPointF& q : c) polygon << fit.at(q.x(), q.y());
    return polygon;
  };
  QFont f = p.font();
  f.setPixelSize(18);
  f.setBold(true);
  p.setFont(f);
  const QColor opening_colour(0, 110, 200);
  for (const Mv_Topology_Wall* w : walls) {
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(200, 200, 200));
    p.drawPolygon(outline(corners(w->xg, w->yg, w->length, w->thickness, w->rotation)));
  }
  for (const Mv_Topology_Window* o : openings) {
    p.setPen(QPen(opening_colour, 1.5));
    p.setBrush(QColor(190, 225, 255));
    // The minimum thickness of 0.05 keeps an opening stored with none visible as a rectangle.
    p.drawPolygon(outline(corners(o->xg, o->yg, o->length, std::max(o->thickness, 0.05), o->rotation)));
  }
  // The ids beside their axes, across from each other: walls on one side, openings on the other.
  auto label = [&](double xg, double yg, double rotation, double offset, const QString& text, const QColor& colour) {
    const double a = rotation * M_PI / 180.0;
    // The offset is in pixels, so the distance does not depend on the scale. The direction is the
    // axis normal with y flipped for the screen: at rotation 0 an offset of 20 moves the text up,
    // at 90 to the left, and -20 does the opposite.
    const QPointF q = fit.at(xg, yg) + QPointF(-std::sin(a), -std::cos(a)) * offset;
    const QRectF r(q.x() - 40, q.y() - 12, 80, 24);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
  };
  for (const Mv_Topology_Wall* w : walls) label(w->xg, w->yg, w->rotation, 20, QString::number(w->id), Qt::black);
  for (const Mv_Topology_Window* o : openings)
    label(o->xg, o->yg, o->rotation, -20, QString::number(o->id), opening_colour);
  char title[96];
  std::snprintf(title, sizeof title, "Plan of the walls from z = %.3f m, with the ids of the walls and openings", level);
  legend(p, {{QColor(160, 160, 160), "wall id"}, {opening_colour, "opening id"}}, title);
  return image;
}

Mv_RtfPicture shown(const QImage& image) {
  Mv_RtfPicture picture = mv_picture_of(image);
  picture.shown_width = kShownWidth;
  // Keeps the aspect ratio: 9600 * 840 / 1280 = 6300. The multiplication must come first, since
  // kHeight / kWidth is 0 in integers.
  picture.shown_height = kShownWidth * kHeight / kWidth;
  return picture;
}

}  // namespace

// The frame comes first, then the plans; a picture whose png is empty is left out, so the result
// may be empty.
std::vector<Mv_RtfPicture> mv_protocol_frame_pictures(const CDorsellDoc& doc) {
  std::vector<Mv_RtfPicture> pictures;
  if (Mv_RtfPicture frame = shown(frame_image(doc)); !frame.png.empty()) pictures.push_back(frame);
  // A plan for each level at which walls begin, lowest first.
  std::vector<double> levels;
  // Walls starting within 0.01 of a level already listed share its plan: z0 of 0, 0.005 and 3 give
  // the levels 0 and 3. The tolerance must stay equal to the one in plan_image, or walls could
  // drop out of every plan.
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i))
      if (std::none_of(levels.begin(), levels.end(), [&](double z) { return std::fabs(z - w->z0) < 0.01; }))
        levels.push_back(w->z0);
  std::sort(levels.begin(), levels.end());
  for (double z : levels)
    if (Mv_RtfPicture plan = shown(plan_image(doc, z)); !plan.png.empty()) pictures.push_back(plan);
  return pictures;
}
