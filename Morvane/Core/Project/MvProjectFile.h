// The project file's pieces that have no class of their own yet: the mesh generator's
// section (its options, counters and master-node list; the document keeps the result of
// the last derivation, the object id counter, the vertical load steps and the relative
// step lengths itself) and the reading of a project list that accepts one class only.
#pragma once

#include <cstdint>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "Project/MvProjectDocument.h"

struct Mv_MeshGeneratorSection {
  int32_t node_count = 0, member_count = 0, rigid_link_count = 0;
  int32_t next_geometry_id = 1;
  double minimum_overlapping = 0.8;
  int32_t inter_storey_connection = 0;
  int32_t rigid_short_beams = 0;
  int32_t ceiling_without_bending_stiffness = 1;
  int32_t change_pm_and_rc_to_rm = 1;
  int32_t change_rigid_link_to_element = 1;
  int32_t xy_smart_reinforcement = 1;
  double default_step_length = 1.0;
  double step_length = 1.0;
  double le_lf = 0.2;
  double link_modulus = 1000000.0;
  std::vector<int32_t> master_nodes;
};

// The buffer of the archives that carry a project or an analysis's results (files of
// many megabytes, most of it short arrays): a read or a write of the file per megabyte.
constexpr int MV_PROJECT_ARCHIVE_BUFFER = 1 << 20;

// Reads an owning list of the project whose objects must be of class kind (or derived
// from it); a file naming any other class ends the load with the class error.
void mv_load_project_list(CArchive& ar, Mv_ObjectList& list, const CRuntimeClass* kind);
