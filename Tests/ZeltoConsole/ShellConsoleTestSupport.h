// The flat shells the console tests of the layered Ahmad shells and of the solid shells
// share: the mesh of sixteen-node bricks (two faces of eight nodes) and its brick forms,
// with layers of given materials.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ConsoleTestSupport.h"

namespace zk_shell_test {

using zk_console_test::number;

// A flat shell on [0, lx] x [0, ly], nx x ny elements of sixteen nodes (eight-node faces):
// the top face (z = +h/2) nodes 1 .. na, the bottom face the same + na. Node order of an
// element: corners (+,+), (-,+), (-,-), (+,-) of the top face, then of the bottom face,
// then the top mid-edges 1-2, 2-3, 3-4, 4-1 and those of the bottom face.
struct ShellMesh {
  int nx, ny;
  double lx, ly, h;
  std::vector<int> id;  // grid point -> top-face node (0 none)
  int na = 0;
  ShellMesh(int nx_, int ny_, double lx_, double ly_, double h_) : nx(nx_), ny(ny_), lx(lx_), ly(ly_), h(h_) {
    id.assign((2 * nx + 1) * (2 * ny + 1), 0);
    for (int j = 0; j <= 2 * ny; ++j)
      for (int i = 0; i <= 2 * nx; ++i)
        if (i % 2 == 0 || j % 2 == 0) id[j * (2 * nx + 1) + i] = ++na;
  }
  int top(int i, int j) const { return id[j * (2 * nx + 1) + i]; }
  int bottom(int i, int j) const { return top(i, j) + na; }

  // layers: (material, relative thickness) from the bottom up.
  // With split >= 0 the elements from column split on form a second group of a second
  // element type of the same class.
  std::string model(const char* type, const std::vector<std::pair<int, double>>& layers,
                    const std::string& materials, int split = -1) const {
    std::string text =
        "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
        "JOINT COORDINATES";
    for (int face = 0; face < 2; ++face)
      for (int j = 0; j <= 2 * ny; ++j)
        for (int i = 0; i <= 2 * nx; ++i) {
          if (top(i, j) == 0) continue;
          text += " " + std::to_string(face == 0 ? top(i, j) : bottom(i, j)) + " " + number(lx * i / (2 * nx)) + " " +
                  number(ly * j / (2 * ny)) + " " + number(face == 0 ? 0.5 * h : -0.5 * h);
        }
    text += "\nELEMENT TYPE ID 1 NAME \"SHELL\" TYPE \"" + std::string(type) + "\" LINEAR\n";
    if (split >= 0) text += "ELEMENT TYPE ID 2 NAME \"SHELL2\" TYPE \"" + std::string(type) + "\" LINEAR\n";
    text += "GEOMETRY ID 1 NAME \"layers\" TYPE \"LayeredShell\"";
    for (size_t l = 0; l < layers.size(); ++l)
      text += " SOLID LAYER " + std::to_string(l + 1) + " MATERIAL " + std::to_string(layers[l].first) +
              " THICKNESS " + number(layers[l].second);
    text += " ;\n" + materials;
    std::string groups[2] = {"ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 16",
                             "ELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 16"};
    int e = 0;
    for (int ey = 0; ey < ny; ++ey)
      for (int ex = 0; ex < nx; ++ex) {
        std::string& g = groups[split >= 0 && ex >= split ? 1 : 0];
        const int i = 2 * ex, j = 2 * ey;
        const int corners[4][2] = {{i + 2, j + 2}, {i, j + 2}, {i, j}, {i + 2, j}};
        const int edges[4][2] = {{i + 1, j + 2}, {i, j + 1}, {i + 1, j}, {i + 2, j + 1}};
        g += " " + std::to_string(++e);
        for (const auto& c : corners) g += " " + std::to_string(top(c[0], c[1]));
        for (const auto& c : corners) g += " " + std::to_string(bottom(c[0], c[1]));
        for (const auto& c : edges) g += " " + std::to_string(top(c[0], c[1]));
        for (const auto& c : edges) g += " " + std::to_string(bottom(c[0], c[1]));
      }
    text += groups[0] + "\n";
    if (split >= 0) text += groups[1] + "\n";
    text += "ELEMENT TYPE ID 1 PREPARE_CALCULATION\n";
    if (split >= 0) text += "ELEMENT TYPE ID 2 PREPARE_CALCULATION\n";
    return text;
  }

  // The same shell given as twenty-node bricks whose natural r axis is the thickness:
  // brick node (r, s, t) of the table lies at x = x_c + s dx/2, y = y_c + t dy/2,
  // z = r h/2. The mid-thickness nodes at the element corners get the ids 2 na + their
  // top-face id.
  std::string brick_model(const char* type, const std::vector<std::pair<int, double>>& layers,
                          const std::string& materials, const char* depth) const {
    static const int kNatural[20][3] = {{1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},
                                        {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},
                                        {0, -1, 1},  {1, 0, 1},   {0, 1, -1},  {-1, 0, -1}, {0, -1, -1},
                                        {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0}};
    std::string text = model(type, layers, materials);
    text = text.substr(0, text.find("ELEMENT INCIDENCES"));
    const std::string head = "GEOMETRY ID 1 NAME \"layers\" TYPE \"LayeredShell\"";
    text.replace(text.find(head), head.size(), head + " " + depth);
    std::string joints = "JOINT COORDINATES";
    for (int j = 0; j <= 2 * ny; j += 2)
      for (int i = 0; i <= 2 * nx; i += 2)
        joints += " " + std::to_string(2 * na + top(i, j)) + " " + number(lx * i / (2 * nx)) + " " +
                  number(ly * j / (2 * ny)) + " 0";
    text.insert(text.find("ELEMENT TYPE ID 1"), joints + "\n");
    text += "ELEMENT INCIDENCES NNODES 20";
    int e = 0;
    for (int ey = 0; ey < ny; ++ey)
      for (int ex = 0; ex < nx; ++ex) {
        text += " " + std::to_string(++e);
        for (const auto& k : kNatural) {
          const int i = 2 * ex + 1 + k[1], j = 2 * ey + 1 + k[2];
          const int node = k[0] > 0 ? top(i, j) : k[0] < 0 ? bottom(i, j) : 2 * na + top(i, j);
          text += " " + std::to_string(node);
        }
      }
    text += "\nELEMENT TYPE ID 1 PREPARE_CALCULATION\n";
    return text;
  }

  // The same shell given as twenty-seven-node bricks of the brick numbering (thickness
  // along t): the sixteen face nodes, then the mid-thickness corner nodes 17-20, the top
  // and the bottom face centres 21 and 22, the side-face centres 23-26 and the body
  // centre 27, all new nodes numbered from 2 na + 1 on.
  std::string full_brick_model(const char* type, const std::vector<std::pair<int, double>>& layers,
                               const std::string& materials) const {
    std::string text = model(type, layers, materials);
    const size_t start = text.find("ELEMENT INCIDENCES NNODES 16");
    const size_t end = text.find('\n', start);
    std::string joints = "JOINT COORDINATES", incidences = "ELEMENT INCIDENCES NNODES 27";
    const std::string given = text.substr(start + 28, end - start - 28);
    std::istringstream in(given);
    int next = 2 * na;
    for (int ey = 0; ey < ny; ++ey)
      for (int ex = 0; ex < nx; ++ex) {
        int id = 0;
        in >> id;
        incidences += " " + std::to_string(id);
        for (int k = 0; k < 16; ++k) {
          in >> id;
          incidences += " " + std::to_string(id);
        }
        const double x0 = lx * ex / nx, x1 = lx * (ex + 1) / nx, y0 = ly * ey / ny, y1 = ly * (ey + 1) / ny;
        const double xm = 0.5 * (x0 + x1), ym = 0.5 * (y0 + y1);
        // 17-20 under the corners (+,+), (-,+), (-,-), (+,-); 21, 22 the face centres; 23-26
        // the side centres; 27 the middle.
        const double points[11][3] = {{x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}, {x1, y0, 0}, {xm, ym, 0.5 * h},
                                      {xm, ym, -0.5 * h}, {x1, ym, 0}, {xm, y1, 0}, {x0, ym, 0}, {xm, y0, 0},
                                      {xm, ym, 0}};
        for (const auto& p : points) {
          joints += " " + std::to_string(++next) + " " + number(p[0]) + " " + number(p[1]) + " " + number(p[2]);
          incidences += " " + std::to_string(next);
        }
      }
    text.replace(start, end - start, incidences);
    text.insert(text.find("ELEMENT TYPE ID 1"), joints + "\n");
    return text;
  }

  // Load case 2 "moment" of a strip of one element row: the end x = 0 held (both faces in
  // x and y, the top face also in z) and the moment M at the tip as opposite forces along
  // x on its two faces, shared 1/6, 4/6, 1/6 along the tip edge.
  std::string tip_moment_case(double M) const {
    std::string text = "LOAD CASE 2 NAME \"moment\"\n  SUPPORT SIMPLE";
    for (int j = 0; j <= 2; ++j) {
      const std::string a = std::to_string(top(0, j)), b = std::to_string(bottom(0, j));
      text += " NODE " + a + " DOF 1 VALUE 0 NODE " + a + " DOF 2 VALUE 0 NODE " + a + " DOF 3 VALUE 0";
      text += " NODE " + b + " DOF 1 VALUE 0 NODE " + b + " DOF 2 VALUE 0";
    }
    text += "\n  LOAD SIMPLE";
    const double share[3] = {1.0 / 6, 4.0 / 6, 1.0 / 6};
    for (int j = 0; j <= 2; ++j) {
      const double f = M * share[j] / h;
      text += " NODE " + std::to_string(top(2 * nx, j)) + " DOF 1 VALUE " + number(f);
      text += " NODE " + std::to_string(bottom(2 * nx, j)) + " DOF 1 VALUE " + number(-f);
    }
    return text;
  }

  // The top-face nodes as the selection "top".
  std::string top_selection() const {
    std::string text = "SELECTION \"top\" LIST";
    for (int k = 1; k <= na; ++k) text += " " + std::to_string(k);
    return text + " ;\n";
  }
};

// n layers of one material, each of the relative thickness 2 / n.
inline std::vector<std::pair<int, double>> equal_layers(int n, int material = 1) {
  return std::vector<std::pair<int, double>>(static_cast<size_t>(n), {material, 2.0 / n});
}

// The isotropic elastic material `id`, named "m" followed by its id.
inline std::string elastic(int id, double E, double nu) {
  return "MATERIAL ID " + std::to_string(id) + " NAME \"m" + std::to_string(id) +
         "\" TYPE \"ZK3DElastIsotropic\" E " + number(E) + " MU " + number(nu) + "\n";
}

}  // namespace zk_shell_test
