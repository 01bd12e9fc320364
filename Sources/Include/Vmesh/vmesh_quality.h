// Shape quality, angle and node-valency statistics of a finished mesh, gathered per
// entity and element category, and the quality report printed at the end of a run.
#pragma once

#include <cstdint>
#include <vector>

#include "Vmesh/vmesh_mesh.h"

// Bits of the quality report type (option -q).
enum {
  VMESH_QUALITY_ELEMENTS = 1,
  VMESH_QUALITY_ANGLES = 2,
  VMESH_QUALITY_VALENCY = 4,
  VMESH_QUALITY_HISTOGRAMS = 8,
  VMESH_QUALITY_NO_FACES = 16,
  VMESH_QUALITY_NO_CELLS = 32,
  VMESH_QUALITY_ALL_ENTITIES = 64,
  VMESH_QUALITY_ENTITY_LINES = 128,
};

// Quality categories, angle categories and valency families.
enum {
  VMESH_Q_TRIA, VMESH_Q_QUAD, VMESH_Q_QUAD_MAP, VMESH_Q_TETRA, VMESH_Q_PYRAM, VMESH_Q_WEDGE,
  VMESH_Q_HEXA_EXTRUDE, VMESH_Q_HEXA_MAP, VMESH_Q_CATEGORIES
};
enum { VMESH_A_TRIA, VMESH_A_QUAD, VMESH_A_QUAD_MAP, VMESH_A_TETRA, VMESH_A_CATEGORIES };
enum { VMESH_V_TRIA, VMESH_V_QUAD, VMESH_V_TETRA, VMESH_V_FAMILIES };

constexpr int VMESH_QUALITY_BINS = 20;
constexpr int VMESH_ANGLE_BINS = 17;
constexpr int VMESH_VALENCY_LIMIT = 30;

struct vmesh_quality_stats {
  int32_t count = 0, good = 0, fair = 0, poor = 0;
  double sum = 0.0, reciprocal_sum = 0.0;
  double worst = 1.0;
  int32_t worst_id = 0;  // 0: no worst element
  int32_t histogram[VMESH_QUALITY_BINS] = {};
};

struct vmesh_angle_stats {
  int32_t small = 0, normal = 0, large = 0;
  double min = 3.14159265358979323846, max = 0.0;
  double sum = 0.0;
  int32_t histogram[VMESH_ANGLE_BINS] = {};
};

struct vmesh_valency_stats {
  int32_t count = 0, low = 0, normal = 0, high = 0;
  double sum = 0.0;
  int32_t min = 1000, max = 0;
  int32_t histogram[VMESH_VALENCY_LIMIT + 1] = {};  // by valency, 1 up to the family's limit
};

// Everything gathered by one calculation, read by the report of the same run.
struct vmesh_quality_state_rec {
  int32_t type = 0;
  vmesh_quality_stats quality[VMESH_Q_CATEGORIES];
  vmesh_angle_stats angles[VMESH_A_CATEGORIES];
  vmesh_valency_stats valency[VMESH_V_FAMILIES];
  int32_t iso_trias = 0, iso_quads = 0, iso_hexas = 0, non_iso_hexas = 0;
};
extern vmesh_quality_state_rec vmesh_quality_state;

// The facts of one surface, patch, shell or region that the calculation reads, with its
// listings (pools of record pointers, null when empty) and counts.
struct vmesh_quality_entity_rec {
  int32_t kind = 0;  // VMESH_SURFACE, VMESH_PATCH, VMESH_SHELL or VMESH_REGION
  int32_t id = 0;
  int32_t is_virtual = 0, hole = 0, hidden = 0;
  int32_t output_elements = 1;
  int32_t mirrored = 0;             // has a mirror source
  int32_t unstructured_quads = 0;   // asks for an unstructured quad mesh
  int32_t mapped = 0;               // asks for a mapped mesh (regions: hexa mapping)
  const double* normal = nullptr;   // the constant normal, null when none
  int32_t extruded = 0, hexa_request = 0;  // regions
  vmesh_pool_rec *nodes = nullptr, *faces = nullptr, *quads = nullptr, *tetras = nullptr, *pyrams = nullptr,
                 *wedges = nullptr, *hexas = nullptr;
  int32_t node_count = 0, face_count = 0, quad_count = 0, tetra_count = 0, pyram_count = 0, wedge_count = 0,
          hexa_count = 0;
  int32_t iso_faces = 0, iso_quads = 0, iso_hexas = 0;
};

// Entities that the next calculation reads in place of the model's surfaces, patches,
// shells and regions (an empty list withdraws them); the calculation otherwise builds
// the list from the model itself.
void vmesh_set_quality_entities(std::vector<vmesh_quality_entity_rec> entities);

// Clears and fills vmesh_quality_state from the report type of the settings; a zero
// quality element or an inconsistent mesh ends the run.
int vmesh_calculate_quality();
// Prints the report of the gathered statistics on the output stream.
void vmesh_report_quality();

// Histogram bin of a quality; qualities above 1 count into the top bin.
int vmesh_quality_bin(double q);
