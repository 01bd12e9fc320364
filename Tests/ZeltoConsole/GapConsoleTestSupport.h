// The contact input the console tests of the gap elements in space share: the interface
// law of the test plug-in, face 1 held and face 2 moved as a whole, one Newton step and
// the reactions printed.
#pragma once

#include <string>

#include "ConsoleTestSupport.h"

namespace zk_console_test {

// One gap element of type `type` with `nodes` nodes given by the joint and incidence
// texts (each starting with a blank); the nodes above `face_nodes` (face 2) move by u,
// the others are held. `libraries` holds the DLL lines.
inline std::string gap_contact_job(const std::string& libraries, const std::string& type, int nodes, int face_nodes,
                                   const std::string& joints, const std::string& incidences, const double u[3]) {
  std::string text =
      "TASK DIMENSION 3\n" + libraries +
      "MATERIAL ID 1 NAME \"contact\" TYPE \"ZKTestGap3DMaterial\" K_NN 1000 K_TT 200 K_NN_MIN 1\n"
      "ELEMENT TYPE ID 1 NAME \"gaps\" TYPE \"" +
      type +
      "\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"gap\" TYPE \"3D\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES" +
      joints + "\nELEMENT INCIDENCES NNODES " + std::to_string(nodes) + " 1" + incidences +
      "\nLOAD CASE 1 NAME \"contact\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= nodes; ++n)
    for (int d = 1; d <= 3; ++d)
      text += " NODE " + std::to_string(n) + " DOF " + std::to_string(d) + " VALUE " +
              number(n > face_nodes ? u[d - 1] : 0.0);
  text +=
      "\nSET NEWTON-RAPHSON FULL_NR ITERATION 30\n"
      "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e9 ITER_STOP_RESIDUAL ERROR FACTOR 1e9\n"
      "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e9 ITER_STOP_ENERGY ERROR FACTOR 1e9\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
  return text;
}

}  // namespace zk_console_test
