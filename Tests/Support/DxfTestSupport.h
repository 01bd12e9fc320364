// DXF drawings for the import's tests, written group by group as the format lays them
// out: the group code right-aligned in three places on one line, its value on the next.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace mv_test {

using DxfGroups = std::vector<std::pair<int, std::string>>;

inline std::string dxf_text(const DxfGroups& groups, const char* line_end = "\n") {
  std::string out;
  for (const auto& [code, value] : groups) {
    char head[16];
    std::snprintf(head, sizeof head, "%3d", code);
    out += head;
    out += line_end;
    out += value;
    out += line_end;
  }
  return out;
}

// The layer table's section with the layers in this order.
inline DxfGroups dxf_layer_table(const std::vector<std::string>& names) {
  DxfGroups g = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, std::to_string(names.size())}};
  for (const std::string& n : names) g.insert(g.end(), {{0, "LAYER"}, {2, n}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}});
  g.insert(g.end(), {{0, "ENDTAB"}, {0, "ENDSEC"}});
  return g;
}

inline void dxf_append(DxfGroups& to, const DxfGroups& more) { to.insert(to.end(), more.begin(), more.end()); }

inline DxfGroups dxf_line(const std::string& layer, double x1, double y1, double x2, double y2) {
  return {{0, "LINE"}, {8, layer}, {10, std::to_string(x1)}, {20, std::to_string(y1)}, {30, "0.0"},
          {11, std::to_string(x2)}, {21, std::to_string(y2)}, {31, "0.0"}};
}

// A closed lightweight polyline through the points.
inline DxfGroups dxf_lwpolyline(const std::string& layer, const std::vector<std::pair<double, double>>& points) {
  DxfGroups g = {{0, "LWPOLYLINE"}, {8, layer}, {90, std::to_string(points.size())}, {70, "1"}};
  for (const auto& [x, y] : points) g.insert(g.end(), {{10, std::to_string(x)}, {20, std::to_string(y)}});
  return g;
}

// A one-storey house, 6.0 x 4.0 m between the wall axes, drawn in centimetres with the
// origin at the left front corner of the axes: five walls 30 cm thick on "WALLS" (two
// outlines, two pairs of diagonals and a lone diagonal), a 2.0 m window outline in the
// front on "WINDOWS", the slab over the outer faces on "CEILING", and an axis line, a
// dimension line and a text that the import leaves aside.
inline std::string dxf_house_plan() {
  DxfGroups g = {{0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, "5"}, {0, "ENDSEC"}};
  dxf_append(g, dxf_layer_table({"0", "WALLS", "WINDOWS", "CEILING", "DIMENSIONS"}));
  dxf_append(g, {{0, "SECTION"}, {2, "ENTITIES"}});
  // Back wall and left front wall as outlines.
  dxf_append(g, dxf_lwpolyline("WALLS", {{0, 385}, {600, 385}, {600, 415}, {0, 415}}));
  dxf_append(g, dxf_lwpolyline("WALLS", {{0, -15}, {200, -15}, {200, 15}, {0, 15}}));
  // Left wall and right front wall by their two diagonals, right wall by one: a line
  // pairs with the first later line that crosses it within its own length, so the lone
  // diagonal comes after the pair whose extension it crosses.
  dxf_append(g, dxf_line("WALLS", -15, 0, 15, 400));
  dxf_append(g, dxf_line("WALLS", -15, 400, 15, 0));
  dxf_append(g, dxf_line("WALLS", 400, -15, 600, 15));
  dxf_append(g, dxf_line("WALLS", 400, 15, 600, -15));
  dxf_append(g, dxf_line("WALLS", 585, 0, 615, 400));
  // A lone axis line on the walls layer makes nothing; other layers are not looked at.
  dxf_append(g, dxf_line("WALLS", 0, 0, 600, 0));
  dxf_append(g, dxf_line("DIMENSIONS", 0, -100, 600, -90));
  dxf_append(g, {{0, "TEXT"}, {8, "DIMENSIONS"}, {10, "300"}, {20, "-120"}, {40, "10"}, {1, "6.00"}});
  dxf_append(g, dxf_lwpolyline("WINDOWS", {{200, -15}, {400, -15}, {400, 15}, {200, 15}}));
  dxf_append(g, dxf_lwpolyline("CEILING", {{-15, -15}, {615, -15}, {615, 415}, {-15, 415}}));
  dxf_append(g, {{0, "ENDSEC"}, {0, "EOF"}});
  return dxf_text(g, "\r\n");
}

// A file of the test's own, removed with the object.
struct DxfFile {
  std::filesystem::path path;
  explicit DxfFile(const std::string& bytes, const std::string& name = "drawing") {
    static int counter = 0;
    path = std::filesystem::temp_directory_path() /
           ("mv_dxf_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" + name + ".dxf");
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~DxfFile() { std::filesystem::remove(path); }
};

}  // namespace mv_test
