// A bar of n linear bricks of side h along x for the console host, held on its three
// symmetry planes (x = 0, y = 0, z = 0) and pulled or pushed along x at its far end: the
// joint coordinates, the incidences of element group 1 and load case 1 "pull" with its
// supports, the end moved by `move` (no line end after the supports).
#pragma once

#include <string>

#include "ConsoleTestSupport.h"

namespace zk_console_test {

inline std::string brick_bar(int n, double h, double move) {
  std::string text = "JOINT COORDINATES";
  for (int s = 0; s <= n; ++s) {
    const int b = 4 * s;
    const std::string x = number(s * h), y = number(h);
    text += " " + std::to_string(b + 1) + " " + x + " 0 0 " + std::to_string(b + 2) + " " + x + " " + y + " 0 " +
            std::to_string(b + 3) + " " + x + " 0 " + y + " " + std::to_string(b + 4) + " " + x + " " + y + " " + y;
  }
  text += "\n";
  for (int e = 0; e < n; ++e) {
    const int a = 4 * e, b = a + 4;
    text += "ELEMENT GROUP 1 INCIDENCES NNODES 8 " + std::to_string(e + 1);
    for (int node : {b + 4, a + 4, a + 3, b + 3, b + 2, a + 2, a + 1, b + 1}) text += " " + std::to_string(node);
    text += "\n";
  }
  text += "LOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE";
  auto hold = [&](int node, int dof, double value) {
    text += " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " + number(value);
  };
  for (int node = 1; node <= 4; ++node) hold(node, 1, 0.0);
  for (int s = 0; s <= n; ++s) {
    const int b = 4 * s;
    hold(b + 1, 2, 0.0), hold(b + 1, 3, 0.0), hold(b + 2, 3, 0.0), hold(b + 3, 2, 0.0);
  }
  for (int node = 4 * n + 1; node <= 4 * n + 4; ++node) hold(node, 1, move);
  return text;
}

}  // namespace zk_console_test
