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
