// The engine input writer: the complete engine input text of one analysis of the
// equivalent frame (model, supports, rigid bodies, loads, solution settings, monitors,
// the pushover block, the load steps and the output requests), appended piece by piece
// to the engine's input document, and the storey-mass values that a pushover analysis
// carries into that text. The writer keeps no state; it reads the mesh and the
// generator's options from an Mv_EngineInputSource and the materials, the general
// information, the solver settings and the building standard from the project document.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "Project/MvAnalysisRecords.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvProjectDocument.h"

class CDorsellDoc;
class CZeltoWinDoc;

// The version text of the input's header (two trailing blanks).
inline constexpr const char* MV_INPUT_PROGRAM_VERSION = "Morvane Version 3.11 Build 25648  ";
// Ids of the elastic-link material, geometries and element groups.
inline constexpr int MV_LINK_MATERIAL_ID = 1000000;
inline constexpr double MV_GRAVITY = 9.81;

// The mesh as the writer reads it.
struct Mv_InputNode {
  int id = -1;
  double x = 0.0, y = 0.0, z = 0.0;
  int support = 0;
};
struct Mv_InputMember {
  int id = -1;
  int node_i = 0, node_j = 0;
  int geometry_id = -1;
  int short_beam = 0;
};
struct Mv_InputGeometry {
  int id = -1;
  CString name;
  double width = 0.0, height = 0.0, rotation = 0.0;
  int material_id = -1;
  int kind = 0;  // 0 vertical member, 1 horizontal member
  // Parallel bar arrays; the material id is held as a real.
  std::vector<double> bar_material_ids, bar_areas, bar_local_z, bar_local_y;
};
struct Mv_InputNodeLoad {
  int node_id = -1;
  int dof = 0;
  double value = 0.0;
};
struct Mv_InputRigidLink {
  std::vector<int> nodes;  // the first is the master (the slave of an inverse link)
  int ties[6] = {1, 1, 1, 1, 1, 1};
  int inverse = 0;
  std::vector<double> master_weights;
};
// A ceiling's mid-plane and its outline in plan.
struct Mv_InputCeiling {
  double level = 0.0, thickness = 0.0;
  std::vector<double> outline_x, outline_y;
};

// The assessment and seismic parameters of the project that the text carries.
struct Mv_EngineInputParameters {
  double bend_drift_plain = 0.008, shear_drift_plain = 0.004, damage_drift_plain = 0.005;
  double bend_drift_reinforced = 0.008, shear_drift_reinforced = 0.004;
  double bend_drift_concrete = 0.008, shear_drift_concrete = 0.004;
  double crack_coefficient = 0.5;
  double p_d = 1.5, p_f = 0.8;
  double load_eccentricity = 5.0;  // per cent
  double tb = 0.0, tc = 0.0, td = 0.0, beta0 = 2.5, soil_factor = 0.0, ag = 0.0, adg = 0.0;
  double damping = 5.0;  // per cent
};

struct Mv_EngineInputSource {
  CDorsellDoc* document = nullptr;
  std::vector<Mv_InputNode> nodes;
  std::vector<Mv_InputMember> members;
  std::vector<Mv_InputGeometry> geometries;
  std::vector<Mv_InputRigidLink> rigid_links;
  std::vector<Mv_InputCeiling> ceilings;
  std::vector<int> master_nodes;  // lowest first
  std::vector<Mv_InputNodeLoad> node_loads[MV_NODE_LOAD_LISTS];
  const Mv_ObjectList* infill_walls = nullptr;  // Mv_Topology_Wall copies
  // Generator options.
  int rigid_short_beams = 0;
  int change_rigid_link_to_element = 1;
  int xy_smart_reinforcement = 1;
  double link_modulus = 1000000.0;
  int vertical_load_steps = 1;
  double step_length = 1.0;  // -1: the default step length
  double default_step_length = 1.0;
  double minimum_relative_step_length = 0.1;
  double maximum_relative_step_length = 5.0;
  int in_progress = 0;  // a mesh command runs: messages go to its report
  Mv_EngineInputParameters parameters;
  // The application's "/backupinpoutfiles" switch and CSV file name.
  int backup_inp_out_files = 0;
  std::string csv_file;
  // The header's date text; empty for the current local time.
  std::string generated_at;

  const Mv_InputNode* find_node(int id) const;
  // The highest master node above level 0, -1 when there is none.
  int get_top_master_node() const;

 private:
  // The nodes' places by id (the first node of each id), for the node list they were
  // taken from: the writer looks up every member's and link's nodes.
  mutable std::unordered_map<int, std::size_t> node_places;
  mutable const Mv_InputNode* placed_nodes = nullptr;
  mutable std::size_t placed_count = 0;
};

// Fills the source from the project document: its mesh lists, the ten node-load lists,
// the ceilings, the assessment and seismic parameters, the vertical load steps and the
// relative step lengths, and the application's backup switch. The mesh generator adds
// its options, its master-node list and its infill walls.
void mv_fill_engine_input_source(CDorsellDoc& doc, Mv_EngineInputSource& source);

// The same, then the generator's options, step lengths, master-node list and infill walls.
void mv_fill_engine_input_source(Mv_Mesh_Generator& generator, Mv_EngineInputSource& source);

// An element of the rigid links' groups (change rigid link to element): its id from
// 1000000 in the order the input writes them, its group 0 to 3, its two nodes.
struct Mv_LinkElement {
  int id, group, master, slave;
};
std::vector<Mv_LinkElement> mv_link_elements(const Mv_EngineInputSource& source);

// An engine error that names an element of the rigid links ("element id: 1000000, group
// id: 1000000, name: vertical") with the wall, window or ceiling that link ties: "...;
// element 1000000 is the rigid link from node 3 to node 7 of wall 12, storey 2". Other
// texts come back unchanged (a member's group name says its object already).
std::string mv_engine_error_with_objects(CDorsellDoc& doc, const std::string& error);

// The plan extent of the ceilings whose mid-plane lies at level z, over which the
// accidental eccentricity of the storey is measured; false when none does.
bool mv_storey_extent(const Mv_EngineInputSource& source, double z, double& xmin, double& xmax, double& ymin,
                      double& ymax);

// Storey-mass values of a pushover analysis into its pushover parameters.
void compute_pushover_parameters(const Mv_EngineInputSource& source, Mv_Analysis_Information& analysis);

// Why a pushover analysis cannot be written (its values would be undefined): empty when
// it can. Checked after compute_pushover_parameters.
CString check_pushover_input(const Mv_EngineInputSource& source, const Mv_Analysis_Information& analysis);

// Empties the input document and writes the whole engine input text of the analysis.
void write_engine_input(const Mv_EngineInputSource& source, const Mv_Analysis_Information& analysis,
                        CZeltoWinDoc& input);

// Prepares and writes one analysis: a pushover analysis gets its pushover values first;
// one whose values would be undefined is reported, its input stays empty and the result
// is false, so that it is not run; so is every analysis while the project's materials
// cannot be written (check_material_input). The reason goes into refusal when given.
// A source without a document writes nothing (false).
bool write_analysis_input(const Mv_EngineInputSource& source, Mv_Analysis_Information& analysis,
                          CZeltoWinDoc& input, CString* refusal = nullptr);

// A project text (a description, a name) in the form the engine reads back unchanged
// between the double quotes of a quoted word: no character of it can end the word, start
// a comment or join the next command. Double quotes become single quotes; line ends,
// tabs and other control characters blanks, and runs of blanks one blank (the engine's
// word reading makes them one); a "/" before "/" or "*" and a "*" before "/" are
// followed by a blank (comment markers); a ";" gets the blank in front of it that the
// engine gives it; and a word longer than the engine's word length is cut by a blank.
std::string mv_engine_quoted_text(const char* text);

// Why no analysis can be run with the project's materials: a value the engine cannot
// compute with (an ultimate or elastic strain that is no shortening), or a stirrup steel
// that is no reinforcement of the project; empty when every material can be written.
CString check_material_input(const CDorsellDoc& doc);

// The offset of the horizontal masonry variants for a next material id.
int mv_horizontal_material_offset(int next_material_id);
