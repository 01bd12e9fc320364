// The box [0, 2] x [0, 1] x [0, 1.5] as an engine input whose mesher run maps it into
// 4 x 2 x 3 bricks of side 0.5 (E 1000, nu 0.25), its boundary entities not output.
#pragma once

#include <string>

// Builds the input text up to vmesh_end, so a caller can append load steps and output requests.
// The options go verbatim between the quotes of VMESH_GENERATE, so they must hold no double quote.
// Only curves 1, 2 and 9 carry a COUNT, one per direction: 2/4, 1/2 and 1.5/3 all give 0.5.
inline std::string vmesh_mapped_box_input(const std::string& mesher_options) {
  const std::string map = " MAP YES\n";
  // Opposite faces list their curves in the same pattern and so are oriented alike; the region
  // therefore takes them with opposite signs, as 1 and -2. Reordering a surface's curves can call
  // for a new sign.
  return "TASK DIMENSION 3\n"
         "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
         "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "VMESH_GENERATE \"" +
         mesher_options +
         "\"\n"
         "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 2 0 0\nVERTEX 3 XYZ 2 1 0\nVERTEX 4 XYZ 0 1 0\n"
         "VERTEX 5 XYZ 0 0 1.5\nVERTEX 6 XYZ 2 0 1.5\nVERTEX 7 XYZ 2 1 1.5\nVERTEX 8 XYZ 0 1 1.5\n"
         "CURVE 1 VERTEX 1 2 COUNT 4\nCURVE 2 VERTEX 2 3 COUNT 2\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
         "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
         "CURVE 9 VERTEX 1 5 COUNT 3\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 3 7\nCURVE 12 VERTEX 4 8\n"
         "SURFACE 1 CURVE 1 4 3 2" +
         map + "SURFACE 2 CURVE 5 8 7 6" + map + "SURFACE 3 CURVE 1 9 5 10" + map + "SURFACE 4 CURVE 3 12 7 11" +
         map + "SURFACE 5 CURVE 4 9 8 12" + map + "SURFACE 6 CURVE 2 10 6 11" + map +
         "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 HEXA MAP YES ELEMGROUP 1 1 1 1\n"
         "OUTPUT NO VERTEX 1 2 3 4 5 6 7 8 CURVE 1 2 3 4 5 6 7 8 9 10 11 12 SURFACE 1 2 3 4 5 6\n"
         "vmesh_end\n";
}
