// The three-storey terraced end house a first-time user entered through the pages, built
// where the project records are seen (they share names with the application's header).
#include "TerracedEndHouseSupport.h"

#include <string>
#include <vector>

#include "HouseMaterialsSupport.h"
#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"

namespace mv_test {

namespace {

// Storeys stand on the slab below: walls 2.8 m high, slabs 0.2 m thick, pitch 3.0 m.
constexpr double kWallHeight = 2.8, kSlab = 0.2, kPitch = kWallHeight + kSlab;
constexpr double kOuter = 0.36, kInner = 0.25;
constexpr double kLength = 14.0, kDepth = 9.0, kCorridorSouth = 4.0, kCorridorNorth = 5.2;

// Pieces of a wall line from `from` to `to`: openings (centre, width) between walls that
// end at their sides.
struct Opening {
  double centre, width, parapet, height;
};

Mv_Material_Lintel* lintel_of(CDorsellDoc& doc, const char* name, double b, int concrete, int steel,
                              Mv_Material_Reinforcement* bar) {
  Mv_Material_Lintel* lintel = mv_list_append(doc.lintels, new Mv_Material_Lintel);
  lintel->id = doc.next_material_id++;
  lintel->name = name;
  lintel->b = b;
  lintel->h = 0.25;
  lintel->concrete_id = concrete;
  for (const auto& [u, v] : {std::pair{0.04, 0.04}, {b - 0.04, 0.04}, {0.04, 0.21}, {b - 0.04, 0.21}})
    mv_list_append(lintel->bars, new Mv_Topology_Reinforcement(u, v, steel, bar));
  return lintel;
}

}  // namespace

bool enter_terraced_end_house(CDorsellDoc& doc) {
  // Materials: the catalogue's solid clay brick with the general-purpose mortar M10.
  Mv_Material_Masonry_Plain* masonry = enter_catalogue_masonry(doc, "Solid clay brick", 10.0, "Solid clay brick M10");
  if (masonry == nullptr) return false;
  int concrete = -1;
  Mv_Material_Reinforcement* steel = enter_lintel_concrete_and_steel(doc, concrete);
  // Each lintel as wide as the wall it spans, 0.25 m high under the 0.4 m and 0.7 m
  // left above the windows and the doors.
  const int outer_lintel = lintel_of(doc, "Lintel 36/25", kOuter, concrete, steel->id, steel)->id;
  const int inner_lintel = lintel_of(doc, "Lintel 25/25", kInner, concrete, steel->id, steel)->id;

  auto wall = [&](double xg, double yg, double z0, double length, double thickness, double rotation) {
    Mv_Topology_Wall* w = mv_list_append(doc.walls, new Mv_Topology_Wall);
    w->id = doc.next_object_id++;
    w->xg = xg;
    w->yg = yg;
    w->z0 = z0;
    w->length = length;
    w->thickness = thickness;
    w->height = kWallHeight;
    w->rotation = rotation;
    w->material_id = masonry->id;
  };
  auto opening = [&](double xg, double yg, double z0, double thickness, double rotation, const Opening& o) {
    Mv_Topology_Window* w = mv_list_append(doc.windows, new Mv_Topology_Window);
    w->id = doc.next_object_id++;
    w->xg = xg;
    w->yg = yg;
    w->z0 = z0;
    w->length = o.width;
    w->thickness = thickness;
    w->height = kWallHeight;
    w->rotation = rotation;
    w->parapet_height = o.parapet;
    w->opening_height = o.height;
    w->material_id = masonry->id;
    w->lintel_material_id = thickness == kOuter ? outer_lintel : inner_lintel;
  };
  // A wall line along x (rotation 0) at y, or along y (rotation 90) at x.
  auto line = [&](bool along_x, double at, double z0, double thickness, const std::vector<Opening>& openings) {
    const double end = along_x ? kLength : kDepth;
    double from = 0.0;
    auto place = [&](double a, double b, const Opening* o) {
      const double c = (a + b) / 2.0;
      const double x = along_x ? c : at, y = along_x ? at : c, r = along_x ? 0.0 : 90.0;
      if (o != nullptr)
        opening(x, y, z0, thickness, r, *o);
      else
        wall(x, y, z0, b - a, thickness, r);
    };
    for (const Opening& o : openings) {
      place(from, o.centre - o.width / 2.0, nullptr);
      place(o.centre - o.width / 2.0, o.centre + o.width / 2.0, &o);
      from = o.centre + o.width / 2.0;
    }
    place(from, end, nullptr);
  };
  const std::vector<Opening> facade = {
      {1.75, 1.2, 0.9, 1.5}, {4.25, 1.2, 0.9, 1.5}, {7.0, 1.2, 0.9, 1.5}, {9.75, 1.2, 0.9, 1.5}, {12.25, 1.2, 0.9, 1.5}};
  const std::vector<Opening> gable = {{2.0, 1.0, 0.9, 1.5}, {7.0, 1.0, 0.9, 1.5}};
  const std::vector<Opening> corridor = {{7.0, 0.9, 0.0, 2.1}};

  for (int storey = 0; storey < 3; ++storey) {
    const double z0 = kPitch * storey;
    line(true, 0.0, z0, kOuter, facade);            // street front
    line(true, kDepth, z0, kOuter, facade);         // garden front
    line(false, 0.0, z0, kOuter, {});               // party wall to the neighbour
    line(false, kLength, z0, kOuter, gable);        // gable end
    line(true, kCorridorSouth, z0, kInner, corridor);
    line(true, kCorridorNorth, z0, kInner, corridor);

    // The slab on the wall axes, its loading areas split along the corridor walls.
    Mv_CeilingLoad* load = mv_list_append(doc.Mv_ProjectDocument::ceiling_loads, new Mv_CeilingLoad);
    load->id = doc.next_ceiling_load_id++;
    load->dead_load = 4.0;
    load->live_load = 2.0;
    Mv_Topology_Ceiling* ceiling =
        mv_list_append(doc.Mv_ProjectDocument::ceilings, new Mv_Topology_Ceiling(z0 + kWallHeight, kSlab));
    ceiling->id = doc.next_object_id++;
    ceiling->name = std::to_string(storey + 1).c_str();
    ceiling->ceiling_load_id = load->id;
    load->ceiling_id = ceiling->id;
    const double ys[] = {0.0, kCorridorSouth, kCorridorNorth, kDepth};
    for (int k = 0; k < 3; ++k) {
      ceiling->add_line_between(Mv_Point2D(0.0, ys[k]), Mv_Point2D(0.0, ys[k + 1]));
      ceiling->add_line_between(Mv_Point2D(kLength, ys[k]), Mv_Point2D(kLength, ys[k + 1]));
    }
    for (double y : ys) ceiling->add_line_between(Mv_Point2D(0.0, y), Mv_Point2D(kLength, y));
    if (ceiling->build_loading_areas() < 1) return false;
    ceiling->compute_area_and_centroid();
  }

  // Calculate page: every pushover and the static analysis, each run to failure.
  for (int32_t& flag : doc.analysis_types.flags) flag = 1;
  doc.analyses_settings.stop_criterion = Mv_Analyses_Settings::STOP_FAILURE;
  // Seismic page: ground type C, agR 2.45 m/s2.
  enter_ground(doc, "C", 2.45);
  return true;
}

bool add_upper_partitions(CDorsellDoc& doc) {
  constexpr double kPier = 5.625;
  const auto* front = mv_list_at<Mv_Topology_Wall>(doc.walls, 0);
  if (front == nullptr) return false;
  for (int storey = 1; storey < 3; ++storey) {
    auto* ceiling = mv_list_at<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, storey);
    if (ceiling == nullptr) return false;
    Mv_Topology_Wall* w = mv_list_append(doc.walls, new Mv_Topology_Wall);
    w->id = doc.next_object_id++;
    w->xg = kPier;
    w->yg = kCorridorSouth / 2.0;
    w->z0 = kPitch * storey;
    w->length = kCorridorSouth;
    w->thickness = kInner;
    w->height = kWallHeight;
    w->rotation = 90.0;
    w->material_id = front->material_id;
    // The slab's lines anew, the two the partition meets split where it meets them.
    ceiling->points.RemoveAll();
    ceiling->lines.RemoveAll();
    ceiling->loading_areas.RemoveAll();
    ceiling->outline.RemoveAll();
    const double ys[] = {0.0, kCorridorSouth, kCorridorNorth, kDepth};
    for (int k = 0; k < 3; ++k) {
      ceiling->add_line_between(Mv_Point2D(0.0, ys[k]), Mv_Point2D(0.0, ys[k + 1]));
      ceiling->add_line_between(Mv_Point2D(kLength, ys[k]), Mv_Point2D(kLength, ys[k + 1]));
    }
    for (double y : ys) {
      if (y > kCorridorSouth) {
        ceiling->add_line_between(Mv_Point2D(0.0, y), Mv_Point2D(kLength, y));
        continue;
      }
      ceiling->add_line_between(Mv_Point2D(0.0, y), Mv_Point2D(kPier, y));
      ceiling->add_line_between(Mv_Point2D(kPier, y), Mv_Point2D(kLength, y));
    }
    ceiling->add_line_between(Mv_Point2D(kPier, 0.0), Mv_Point2D(kPier, kCorridorSouth));
    if (ceiling->build_loading_areas() < 1) return false;
    ceiling->compute_area_and_centroid();
  }
  return true;
}

TerracedEndHouseHeld terraced_end_house_held(CDorsellDoc& doc) {
  TerracedEndHouseHeld h;
  h.walls = doc.walls.GetSize();
  h.windows = doc.windows.GetSize();
  h.ceilings = doc.Mv_ProjectDocument::ceilings.GetSize();
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i); w != nullptr && w->thickness == kOuter)
      ++h.outer_walls;
  for (int32_t flag : doc.analysis_types.flags) h.analyses_on += flag != 0 ? 1 : 0;
  if (const auto* m = mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, 0)) h.fk = m->fk;
  h.agr = doc.seismic_parameters.agr;
  h.soil = doc.seismic_parameters.soil_class.GetString();
  return h;
}

}  // namespace mv_test
