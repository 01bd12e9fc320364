// The engine input writer: the whole text of the one-storey wall fixture character for
// character, the lines that depend on the analysis (master-node shift, step ranges,
// rigid bodies, lateral loads), the storey masses of the pushover values, the pushover
// analyses that are skipped because their values would be undefined, and a console run
// of a written input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../ZeltoConsole/ConsoleTestSupport.h"
#include "Calculate/MvApplicationEngineServices.h"
#include "Analysis/MvEngineInputWriter.h"
#include "App/CZeltoWinDoc.h"
#include "DocumentTestSupport.h"
#include "Project/MvCeiling.h"
#include "Project/MvMesh.h"
#include "Project/MvTopology.h"

namespace mv_test {
void* start_test_app();
void stop_test_app(void* app);
void set_test_app_backup(void* app, int on, const char* temp_base_name);
}  // namespace mv_test

namespace {

using mv_test::TestDorsellDoc;

std::string read_fixture(const char* name) {
  std::ifstream in(std::string(ZK_TEST_INPUTS) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The one-storey wall of Tests/Inputs/frame_pushover_wall.md: two piers, a spandrel,
// a rigid floor tied to master node 5.
struct WallProject {
  TestDorsellDoc doc;
  Mv_EngineInputSource source;
  Mv_Analysis_Information analysis;

  WallProject() {
    doc.general_info.description = "Frame pushover wall";
    doc.general_info.customer = "Test customer";
    doc.general_info.designer = "Test designer";
    doc.general_info.company = "Test company";
    doc.next_material_id = 2;
    doc.building_standard.name = "Austria";
    auto* m = mv_test::add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 1, "Masonry");
    m->E = 1500.0;
    m->G = 600.0;
    m->weight = 1800.0;
    m->fk = 4.0;
    m->fkh = 2.0;
    m->gamma_M = 2.2;
    m->fvk0 = 0.2;
    m->phi_fvk = 0.4;
    m->ratio_r = 1.0;
    m->fxk1 = 0.1;
    m->fvlt = 1.2;
    m->phi_fvlt = 0.0;
    m->fk_fmean = 0.8;
    m->eps_mu = -0.0035;
    m->eps_m = -0.002;
    m->eta = 0.85;
    m->rho_t = 1.0;
    m->rho_n = 1.0;
    Mv_Analyses_Settings& st = doc.analyses_settings;
    st.energy_tolerance = 0.001;
    st.displacement_tolerance = 0.01;
    st.equilibrium_tolerance = 0.01;
    st.force_tolerance = 0.01;
    st.maximum_iterations = 40;
    st.required_iterations = 10;
    st.use_best_iteration = 0;
    st.stop_criterion = Mv_Analyses_Settings::STOP_ULS_AND_DLS;
    st.failure_force_ratio = 0.8;
    st.step_reduction_allowance = 0;
    st.only_top_master_displacement = 1;
    st.maximum_steps = 100;

    source.document = &doc;
    source.nodes = {{1, 0.75, 0, 0, 1}, {2, 4.25, 0, 0, 1}, {3, 0.75, 0, 3, 0}, {4, 4.25, 0, 3, 0}, {5, 2.5, 0, 3, 0}};
    source.members = {{1, 1, 3, 1, 0}, {2, 2, 4, 1, 0}, {3, 3, 4, 2, 0}};
    Mv_InputGeometry pier;
    pier.id = 1;
    pier.name = "Pier";
    pier.width = 0.3;
    pier.height = 1.5;
    pier.material_id = 1;
    Mv_InputGeometry spandrel = pier;
    spandrel.id = 2;
    spandrel.name = "Spandrel";
    spandrel.height = 1.0;
    spandrel.kind = 1;
    source.geometries = {pier, spandrel};
    Mv_InputRigidLink floor;
    floor.nodes = {5, 3, 4};
    source.rigid_links = {floor};
    Mv_InputCeiling ceiling;
    ceiling.level = 2.9;
    ceiling.thickness = 0.2;
    ceiling.outline_x = {0.0, 5.0, 5.0, 0.0};
    ceiling.outline_y = {-0.15, -0.15, 0.15, 0.15};
    source.ceilings = {ceiling};
    source.master_nodes = {5};
    source.node_loads[MV_LOADS_VERTICAL_PUSHOVER] = {{3, 3, -200.0}, {4, 3, -200.0}};
    source.node_loads[MV_LOADS_PATTERN_2] = {{5, 1, 1.0}};
    source.node_loads[MV_LOADS_PATTERN_1] = {{5, 1, 1.0}};
    source.rigid_short_beams = 0;
    source.change_rigid_link_to_element = 0;
    source.step_length = 0.0005;
    source.minimum_relative_step_length = 0.1;
    source.maximum_relative_step_length = 10.0;
    source.backup_inp_out_files = 1;
    source.csv_file = "frame_pushover_wall.csv";
    source.generated_at = "12/27/2026, 07:30:00";
    Mv_EngineInputParameters& p = source.parameters;
    p.bend_drift_plain = 0.008;
    p.shear_drift_plain = 0.004;
    p.damage_drift_plain = 0.003;
    p.crack_coefficient = 0.5;
    p.p_d = 1.0;
    p.p_f = 1.0;
    p.load_eccentricity = 0.0;
    p.tb = 0.15;
    p.tc = 0.5;
    p.td = 2.0;
    p.beta0 = 2.5;
    p.soil_factor = 1.2;
    p.ag = 2.5;
    p.adg = 1.25;
    p.damping = 5.0;
    set_kind(MV_ANALYSIS_XPOS_EXCPOS_UNI);
  }

  void set_kind(int kind) {
    const Mv_AnalysisKindInfo& k = MV_ANALYSIS_KINDS[kind - 1];
    analysis.kind = kind;
    analysis.direction = k.direction;
    analysis.eccentricity = k.eccentricity;
    analysis.load_pattern = k.load_pattern;
    analysis.is_static = kind == MV_ANALYSIS_STATIC ? 1 : 0;
  }

  std::string write() {
    CZeltoWinDoc input;
    input.append_text("old text");
    EXPECT_TRUE(write_analysis_input(source, analysis, input));
    return input.get_text();
  }
};

// The first line of the text that starts with the prefix, "" when none does.
std::string line_starting(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return line;
  return std::string();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(MvEngineInputWriter, WallFixtureCharacterForCharacter) {
  WallProject p;
  const std::string text = p.write();
  EXPECT_EQ(text, read_fixture("frame_pushover_wall.inp"));
}

// The same wall entered as the document's mesh objects, ceiling and parameters, with the
// generator's master node and options, gives the same text.
TEST(MvEngineInputWriter, DocumentMeshGivesTheFixture) {
  WallProject p;
  CDorsellDoc& doc = p.doc;
  for (const Mv_InputNode& n : p.source.nodes) {
    auto* node = mv_list_append(doc.mesh_nodes, new Mv_Mesh_Node(n.x, n.y, n.z));
    node->id = n.id;
    node->support = n.support;
  }
  for (const Mv_InputMember& m : p.source.members) {
    auto* e = mv_list_append(doc.mesh_elements, new Mv_Mesh_Element);
    e->id = m.id;
    e->node_i = m.node_i;
    e->node_j = m.node_j;
    e->geometry_id = m.geometry_id;
  }
  for (const Mv_InputGeometry& g : p.source.geometries) {
    auto* geometry = mv_list_append(doc.mesh_geometries, new Mv_Mesh_Geometry);
    geometry->id = g.id;
    geometry->name = g.name;
    geometry->width = g.width;
    geometry->height = g.height;
    geometry->material_id = g.material_id;
    geometry->kind = g.kind;
  }
  auto* link = mv_list_append(doc.mesh_rigid_links, new Mv_Mesh_RigidLink);
  for (int id : {5, 3, 4}) link->nodes.Add(id);
  mv_list_append(doc.node_loads[MV_LOADS_VERTICAL_PUSHOVER], new Mv_Mesh_NodeLoad(3, -200.0, 3));
  mv_list_append(doc.node_loads[MV_LOADS_VERTICAL_PUSHOVER], new Mv_Mesh_NodeLoad(4, -200.0, 3));
  mv_list_append(doc.node_loads[MV_LOADS_PATTERN_2], new Mv_Mesh_NodeLoad(5, 1.0, 1));
  auto* ceiling = mv_list_append(doc.ceilings, new Mv_Topology_Ceiling);
  ceiling->level = 2.9;
  ceiling->height = 0.2;
  for (double x : {0.0, 5.0}) {
    auto* point = mv_list_append(ceiling->outline, new Mv_Point3D);
    point->x = x;
    point->z = 2.9;
  }
  Mv_AnalysisParameters& a = doc.analysis_parameters;
  a.masonry_bending_drift = 0.008;
  a.masonry_shear_drift = 0.004;
  a.masonry_damage_drift = 0.003;
  a.crack_coefficient = 0.5;
  a.p_d = a.p_f = 1.0;
  a.load_eccentricity = 0.0;
  Mv_SeismicParameters& s = doc.seismic_parameters;
  s.TB = 0.15;
  s.TC = 0.5;
  s.TD = 2.0;
  s.beta0 = 2.5;
  s.S = 1.2;
  s.ag = 2.5;
  s.adg = 1.25;
  s.damping = 5.0;
  Mv_Mesh_Generator generator(doc);
  generator.master_nodes.Add(5);
  generator.change_rigid_link_to_element = 0;
  generator.step_length = 0.0005;
  generator.minimum_relative_step_length = 0.1;
  generator.maximum_relative_step_length = 10.0;
  Mv_EngineInputSource source;
  mv_fill_engine_input_source(generator, source);
  source.backup_inp_out_files = 1;
  source.csv_file = "frame_pushover_wall.csv";
  source.generated_at = p.source.generated_at;
  CZeltoWinDoc input;
  ASSERT_TRUE(write_analysis_input(source, p.analysis, input));
  EXPECT_EQ(input.get_text(), read_fixture("frame_pushover_wall.inp"));
}

// A mesh derived before the members were named (a project saved so): each group takes the
// name of the wall or window its first member comes from, with the storey of the wall
// bases (0 and 3 m); a window's member is its lintel by the lintel's material, else its
// parapet below the parapet's top and a spandrel above.
TEST(MvEngineInputWriter, AStoredMeshWithoutNamesNamesTheGroupsAfterTheirWallOrWindow) {
  CDorsellDoc doc;
  const struct {
    int id;
    const char* name;
    double z0;
  } walls[] = {{1, " Outer S ", 0.0}, {2, "", 3.0}, {6, "", 3.0}};
  for (const auto& w : walls) {
    auto* wall = mv_list_append(doc.walls, new Mv_Topology_Wall);
    wall->id = w.id, wall->name = w.name, wall->z0 = w.z0;
  }
  auto* window = mv_list_append(doc.windows, new Mv_Topology_Window);
  window->id = 3, window->name = "W1", window->z0 = 3.0, window->parapet_height = 0.9, window->lintel_material_id = 50;
  const struct {
    int source;
    double z;
    int material;
    const char* stored;
    const char* expected;
  } members[] = {{1, 0.0, 8, "", "pier of wall 1 (Outer S), storey 1"},
                 {2, 3.0, 8, "", "pier of wall 2, storey 2"},
                 {3, 3.45, 8, "", "parapet of window 3 (W1), storey 2"},
                 {3, 5.2, 50, "", "lintel of window 3 (W1), storey 2"},
                 {3, 5.6, 8, "", "spandrel of window 3 (W1), storey 2"},
                 {2, 3.0, 8, "kept", "kept"},
                 {99, 3.0, 8, "", ""}};
  int id = 0;
  for (const auto& m : members) {
    ++id;
    auto* node = mv_list_append(doc.mesh_nodes, new Mv_Mesh_Node(0.0, 0.0, m.z));
    node->id = id;
    auto* e = mv_list_append(doc.mesh_elements, new Mv_Mesh_Element);
    e->id = id, e->node_i = id, e->node_j = id, e->geometry_id = id, e->source_id = m.source;
    auto* g = mv_list_append(doc.mesh_geometries, new Mv_Mesh_Geometry);
    g->id = id, g->name = m.stored, g->material_id = m.material;
  }
  Mv_EngineInputSource source;
  mv_fill_engine_input_source(doc, source);
  ASSERT_EQ(source.geometries.size(), std::size(members));
  for (std::size_t i = 0; i < std::size(members); ++i)
    EXPECT_EQ(std::string(source.geometries[i].name.GetString()), members[i].expected) << i;
}

// An engine error about an element of the rigid links names the wall or window the link
// ties: link elements are numbered from 1000000 in the order the input writes them (the
// vertical group first), and the slave node is looked up in the objects' mesh.
TEST(MvEngineInputWriter, AnErrorAboutALinkElementNamesTheObjectItTies) {
  CDorsellDoc doc;
  auto* wall = mv_list_append(doc.walls, new Mv_Topology_Wall);
  wall->id = 12, wall->name = "Outer S", wall->z0 = 0.0;
  for (int id : {1, 2}) wall->mesh_ids.Add(id);
  auto* window = mv_list_append(doc.windows, new Mv_Topology_Window);
  window->id = 7;
  window->mesh_ids.Add(5);
  const double nodes[][4] = {{1, 0, 0, 0}, {2, 0, 0, 3}, {3, 0, 0, 3.1}, {5, 1, 0, 3.1}};
  for (const auto& n : nodes) mv_list_append(doc.mesh_nodes, new Mv_Mesh_Node(n[1], n[2], n[3]))->id = int(n[0]);
  for (int slave : {5, 2}) {
    auto* link = mv_list_append(doc.mesh_rigid_links, new Mv_Mesh_RigidLink);
    for (int id : {3, slave}) link->nodes.Add(id);
  }
  const struct {
    std::string error, expected;
  } cases[] = {
      {"Negative or zero value of element Jacobian: 0.0125\nelement id: 1000000, group id: 1000000, name: vertical\n"
       "more",
       "Negative or zero value of element Jacobian: 0.0125\nelement id: 1000000, group id: 1000000, name: vertical; "
       "element 1000000 is the rigid link of wall 12 (Outer S), storey 1 (from node 3 to node 2)\nmore"},
      {"element id: 1000001, group id: 1000001, name: horizontal",
       "element id: 1000001, group id: 1000001, name: horizontal; element 1000001 is the rigid link of window 7, "
       "storey 1 (from node 3 to node 5)"},
      {"element id: 5, group id: 3, name: pier of wall 12 (Outer S), storey 1",
       "element id: 5, group id: 3, name: pier of wall 12 (Outer S), storey 1"},
      {"element id: 1000009, group id: 1000000, name: vertical", "element id: 1000009, group id: 1000000, name: vertical"},
  };
  for (const auto& c : cases) EXPECT_EQ(mv_engine_error_with_objects(doc, c.error), c.expected);
}

// Master node 5 of a storey whose ceilings span x 0..20 and y 0..12 at eccentricity
// 5 %: e = 12 / 100 x 5 = 0.6 across X, 20 / 100 x 5 = 1.0 across Y.
TEST(MvEngineInputWriter, MasterNodeShiftForEccentricity) {
  const struct {
    int kind;
    int change_link;
    const char* line;
  } cases[] = {
      {MV_ANALYSIS_XPOS_EXCPOS_UNI, 1, "5 NCOORDS 6   2.500 4.600000 3.000 0. 0. 0. "},
      {MV_ANALYSIS_XPOS_EXCNEG_TRI, 1, "5 NCOORDS 6   2.500 3.400000 3.000 0. 0. 0. "},
      {MV_ANALYSIS_XNEG_EXCPOS_UNI, 0, "5 NCOORDS 6   2.500 4.600000 3.000 0. 0. 0. "},
      {MV_ANALYSIS_YPOS_EXCPOS_UNI, 1, "5 NCOORDS 6   3.500000 4.000 3.000 0. 0. 0. "},
      {MV_ANALYSIS_YNEG_EXCNEG_UNI, 1, "5 NCOORDS 6   1.500000 4.000 3.000 0. 0. 0. "},
      {MV_ANALYSIS_STATIC, 0, "5 NCOORDS 6   2.500 4.000 3.000 0. 0. 0. "},
      {MV_ANALYSIS_STATIC, 1, "5 NCOORDS 6   2.5005 4.000 3.000 0. 0. 0. "},
  };
  for (const auto& c : cases) {
    WallProject p;
    p.source.nodes[4].y = 4.0;
    p.source.ceilings[0].outline_x = {0.0, 20.0, 20.0, 0.0};
    p.source.ceilings[0].outline_y = {0.0, 0.0, 12.0, 12.0};
    p.source.parameters.load_eccentricity = 5.0;
    p.source.change_rigid_link_to_element = c.change_link;
    p.set_kind(c.kind);
    const std::string text = p.write();
    EXPECT_EQ(line_starting(text, "5 NCOORDS"), c.line) << "kind " << c.kind;
    // Nodes that are no master nodes keep three decimals.
    EXPECT_EQ(line_starting(text, "3 NCOORDS"), "3 NCOORDS 6   0.750 0.000 3.000 0. 0. 0. ");
  }
}

TEST(MvEngineInputWriter, StepRanges) {
  const struct {
    int kind, vertical_steps, maximum_steps;
    const char* vertical;
    const char* horizontal;
  } cases[] = {
      {MV_ANALYSIS_STATIC, 1, 2000,
       "STEP ID 1 to 2 STATIC NAME \"Excessive Horizontal load\" LOAD CASE  1 * 1.0  2 * 1.0 3 * 0.500000 4 * "
       "0.500000 5 * 0.500000 EXECUTE ",
       nullptr},
      {MV_ANALYSIS_STATIC, 4, 2000,
       "STEP ID 1 to 4 STATIC NAME \"Excessive Horizontal load\" LOAD CASE  1 * 1.0  2 * 1.0 3 * 0.250000 4 * "
       "0.250000 5 * 0.250000 EXECUTE ",
       nullptr},
      {MV_ANALYSIS_XPOS_EXCPOS_UNI, 1, 2000,
       "STEP ID 1 to 1 STATIC NAME \"Vertical load\" LOAD CASE  1 * 1.0  2 * 1.0 3 * 1.000000 EXECUTE ",
       "STEP ID 2 to 2000 STATIC NAME \"Horizontal load\" LOAD CASE  1 * 1.0  2 * 1.0 4 * 1.0 EXECUTE "},
      {MV_ANALYSIS_XPOS_EXCPOS_UNI, 3, 3,
       "STEP ID 1 to 3 STATIC NAME \"Vertical load\" LOAD CASE  1 * 1.0  2 * 1.0 3 * 0.333333 EXECUTE ",
       "STEP ID 4 to 4 STATIC NAME \"Horizontal load\" LOAD CASE  1 * 1.0  2 * 1.0 4 * 1.0 EXECUTE "},
  };
  for (const auto& c : cases) {
    WallProject p;
    p.set_kind(c.kind);
    p.source.vertical_load_steps = c.vertical_steps;
    p.doc.analyses_settings.maximum_steps = c.maximum_steps;
    const std::string text = p.write();
    EXPECT_EQ(line_starting(text, "STEP ID 1 "), c.vertical);
    if (c.horizontal != nullptr) EXPECT_EQ(line_starting(text, "STEP ID " + std::string(c.horizontal).substr(8, 1)), c.horizontal);
    if (c.kind == MV_ANALYSIS_STATIC) {
      EXPECT_FALSE(contains(text, "PUSHOVER_ANALYSIS IS_ACTIVE 1"));
      EXPECT_FALSE(contains(text, "\nPUSHOVER_ANALYSIS\n"));
    }
  }
}

// FIX_DOFS sums 2^(k-1) over the tied dofs: all six 63; 1, 2 and 6 give 1 + 2 + 32 = 35.
// The inverse weights take one blank and " %8.3f" each.
TEST(MvEngineInputWriter, RigidBodiesAndFixDofs) {
  WallProject p;
  Mv_InputRigidLink partial;
  partial.nodes = {4, 3};
  partial.ties[2] = partial.ties[3] = partial.ties[4] = 0;
  Mv_InputRigidLink inverse;
  inverse.nodes = {3, 1, 2};
  inverse.inverse = 1;
  inverse.ties[2] = inverse.ties[3] = inverse.ties[4] = 0;
  inverse.master_weights = {0.25, 0.75};
  Mv_InputRigidLink single;
  single.nodes = {2};
  p.source.rigid_links = {p.source.rigid_links[0], single, partial, inverse};
  std::string text = p.write();
  EXPECT_TRUE(contains(text, "\nSELECTION \"BC_1_Master_5\" LIST 3 4  ; \nSELECTION \"BC_3_Master_4\" LIST 3  ; "
                             "\nSELECTION \"BC_4_Slave_3\" LIST 1 2  ; \n"));
  EXPECT_TRUE(contains(text,
                       "\nLOAD CASE ID 2 NAME \"RIGID BODY BCS\""
                       "\nRIGID_BODY MASTER_ID 5 SLAVE_SELECTION \"BC_1_Master_5\" FIX_DOFS 63"
                       "\nRIGID_BODY MASTER_ID 4 SLAVE_SELECTION \"BC_3_Master_4\" FIX_DOFS 35"
                       "\nINVERSE_RIGID_BODY SLAVE_ID 3 MASTER_SELECTION \"BC_4_Slave_3\" FIX_DOFS 35 MASTER_WEIGHT "
                       "     0.250     0.750\n ; \n"));

  // With links written as elements a link that ties dof 3 has neither selection nor body.
  p.source.change_rigid_link_to_element = 1;
  text = p.write();
  EXPECT_FALSE(contains(text, "BC_1_Master_5"));
  EXPECT_TRUE(contains(text, "BC_3_Master_4"));
  EXPECT_TRUE(contains(text, "BC_4_Slave_3"));
  // The elastic-link groups: link 1 (5 at x 2.5 to 3 and 4 at the same level) is
  // horizontal with ties 3-5 -> group 1; link 3 (4 to 3, same level) ties none of 3-5;
  // link 4 (3 at z 3 over 1 and 2 at z 0): 3-1 is plumb -> group 0, 3-2 -> group 3.
  EXPECT_TRUE(contains(text,
                       "\nELEMENT GROUP ID 1000000 NAME \"vertical\" TYPE 3 MATERIAL 1000000 GEOMETRY 1000001\nELEMENT "
                       "INCIDENCES\n 1000000 3 1\n ; \n\n"
                       "\nELEMENT GROUP ID 1000001 NAME \"horizontal\" TYPE 3 MATERIAL 1000000 GEOMETRY 1000000\nELEMENT "
                       "INCIDENCES\n 1000001 5 3\n 1000002 5 4\n ; \n\n"
                       "\nELEMENT GROUP ID 1000002 NAME \"horizontal ceiling\" TYPE 2 MATERIAL 1000000 GEOMETRY "
                       "1000000\nELEMENT INCIDENCES\n ; \n\n"
                       "\nELEMENT GROUP ID 1000003 NAME \"vertical\" TYPE 3 MATERIAL 1000000 GEOMETRY 1000001\nELEMENT "
                       "INCIDENCES\n 1000003 3 2\n ; \n\n"));
}

TEST(MvEngineInputWriter, ShortBeamsAndStaticLoadDisplacementSelection) {
  WallProject p;
  p.source.members[2].short_beam = 1;
  // Rigid short beams clear: the short beam is in no group.
  std::string text = p.write();
  EXPECT_FALSE(contains(text, "\n 3    4  3"));
  EXPECT_FALSE(contains(text, "ShortBeamElements"));
  // Set: it goes to the short-beam group written after the member groups, without terminator,
  // with the elastic-link material, geometries and element types before it.
  p.source.rigid_short_beams = 1;
  text = p.write();
  EXPECT_TRUE(contains(text, "\nELEMENT GROUP ID 2 NAME \"Spandrel\" TYPE 1 MATERIAL 11 GEOMETRY 2\nELEMENT INCIDENCES\n ; \n"
                             "\n\nELEMENT GROUP ID 1000005 NAME \"ShortBeamElements\" TYPE 3 MATERIAL 1000000 GEOMETRY "
                             "1000001\nELEMENT INCIDENCES\n 3    4  3\n ; \n"));
  EXPECT_TRUE(contains(text, "MATERIAL ID 1000000 NAME \"\" TYPE \"ZK3DElastIsotropic\" \n   E 1e+09 \n   MU 0.0 \n"));
  EXPECT_TRUE(contains(text, "\t\t  VT_X_EQN \"1.\"\n\t\t  VT_Y_EQN \"1.2\"\n\t\t  VT_Z_EQN \"0.\"\n"));
  EXPECT_TRUE(contains(text, "\nELEMENT TYPE ID 3 NAME \"BEAMS\" TYPE \"ZKIsoBeamBar<xx>\" LINEAR ;\n"));
  // Static: the LD_X selection holds the further nodes of the links on the top master node 5.
  p.set_kind(MV_ANALYSIS_STATIC);
  text = p.write();
  EXPECT_TRUE(contains(text, "\nSELECTION \"LD_X\" LIST 3 4  ;\n\nOUTPUT MONITOR_2 NAME \"LD_DIAGRAM_VALUE_X\" EACH STEP\n "
                             "AVERAGE LOCATION NODES NODES AT SELECTION \"LD_X\" DATA LIST \"DISPLACEMENTS\" END ITEM AT 3 "
                             "TRACK ; "));
  EXPECT_TRUE(contains(text, "DATA LIST \"REACTIONS\" ITEM AT 3 END TRACK ; "));
  p.source.rigid_links[0].nodes = {4, 3, 5};
  text = p.write();
  EXPECT_TRUE(contains(text, "\nSELECTION \"LD_X\" LIST  ;\n"));
}

// Each member goes to the group of its own geometry, found by the geometry's id: ids that
// are not the geometries' positions (a mesher counter read from the file) still place the
// piers 1 and 2 under the pier and the spandrel 3 under the spandrel.
TEST(MvEngineInputWriter, MembersGoToTheGroupOfTheirGeometryId) {
  WallProject p;
  p.source.geometries[0].id = 73;
  p.source.geometries[1].id = 74;
  for (Mv_InputMember& m : p.source.members) m.geometry_id += 72;
  const std::string text = p.write();
  EXPECT_TRUE(contains(text, "\nELEMENT GROUP ID 1 NAME \"Pier\" TYPE 1 MATERIAL 1 GEOMETRY 73\nELEMENT INCIDENCES"
                             "\n 1    3  1\n 2    4  2\n ; \n"))
      << text;
  EXPECT_TRUE(
      contains(text, "\nELEMENT GROUP ID 2 NAME \"Spandrel\" TYPE 1 MATERIAL 11 GEOMETRY 74\nELEMENT INCIDENCES\n 3    4  3\n ; \n"));
}

// "Only top master displ." clear: the step length times the number of nodes; -1 takes
// the default step length (0.002 x 250 = 0.5).
TEST(MvEngineInputWriter, StepLengthOverAllNodes) {
  WallProject p;
  p.doc.analyses_settings.only_top_master_displacement = 0;
  p.source.step_length = -1.0;
  p.source.default_step_length = 0.002;
  for (int id = 6; id <= 250; ++id) p.source.nodes.push_back({id, 0.0, 0.0, 0.0, 0});
  const std::string text = p.write();
  EXPECT_TRUE(contains(text, "\n/* STEP_LENGTH_ONCE 250 * 0.002000 = 0.500000 */\nSET ARC-LENGTH_AND_LINE-SEARCH "
                             "\nSTEP_LENGTH_ONCE 0.500000\n MIN_REL_REF_STEP_LENGTH 0.100000 MAX_REL_REF_STEP_LENGTH "
                             "10.000000\nSTEP ID 2 to 100 "));
  EXPECT_EQ(count(text, "ARC-LENGTH"), 1u);
  EXPECT_FALSE(contains(text, "\n LOCATION \nNODE AT"));
}

// "Only top master displ." set: the arc length holds the top master's one dof within a
// step, so the lateral steps are written without the line search (weighed over that dof
// it would see only rounding); the vertical steps and the line-search settings stay.
TEST(MvEngineInputWriter, TopMasterControlWritesArcLengthWithoutLineSearch) {
  WallProject p;
  for (const auto& [kind, dof] : {std::pair{MV_ANALYSIS_XPOS_EXCPOS_UNI, 1}, std::pair{MV_ANALYSIS_YNEG_EXCPOS_TRI, 2}}) {
    SCOPED_TRACE(kind);
    p.set_kind(kind);
    const std::string text = p.write();
    EXPECT_TRUE(contains(text, "PUSHOVER_ANALYSIS IS_ACTIVE 1\n\nSET Residual error "));
    EXPECT_TRUE(contains(text, "\nSET ARC-LENGTH \nSTEP_LENGTH_ONCE 0.000500\n MIN_REL_REF_STEP_LENGTH 0.100000 "
                               "MAX_REL_REF_STEP_LENGTH 10.000000\n LOCATION \nNODE AT 5 DOF AT " +
                                   std::to_string(dof) + " COEFF 1.000 \n\nSTEP ID 2 to 100 STATIC NAME \"Horizontal load\""));
    EXPECT_EQ(count(text, "ARC-LENGTH"), 1u);
    EXPECT_EQ(count(text, "SET NEWTON-RAPHSON_AND_LINE-SEARCH \n ;"), 1u);
    EXPECT_LT(text.find("SET NEWTON-RAPHSON_AND_LINE-SEARCH"), text.find("STEP ID 1 to 1 STATIC NAME \"Vertical load\""));
    EXPECT_TRUE(contains(text, "\nSET LINE-SEARCH\nSET LINE_SEARCH_WITH_ITERATIONS\n"));
  }
}

// The engine numbers the equations in Sloan's node order (a small skyline profile) from
// the first step on, in a pushover and in the static analysis alike.
TEST(MvEngineInputWriter, NodeOrderRequestedAheadOfTheSteps) {
  WallProject p;
  for (const int kind : {MV_ANALYSIS_YNEG_EXCPOS_TRI, MV_ANALYSIS_STATIC}) {
    SCOPED_TRACE(kind);
    p.set_kind(kind);
    const std::string text = p.write();
    EXPECT_EQ(count(text, "\nSET OPTIMIZE SLOAN\n ;\n"), 1u);
    EXPECT_LT(text.find("SET OPTIMIZE"), text.find("\nSTEP ID "));
  }
}

TEST(MvEngineInputWriter, NegativeYWritesDofTwoNegated) {
  WallProject p;
  p.set_kind(MV_ANALYSIS_YNEG_EXCPOS_TRI);
  p.source.node_loads[MV_LOADS_PATTERN_1] = {{5, 1, 0.75}};
  const std::string text = p.write();
  EXPECT_TRUE(contains(text, "\nLOAD CASE ID 4 NAME \"HORIZONTAL LOADS\"\nLOAD SIMPLE NODE 5 DOF 2 VALUE -0.75\n ; \n"));
  EXPECT_TRUE(contains(text, "LOCATION NODES Node AT 5 DATA LIST \"DISPLACEMENTS\" END ITEM AT 2 TRACK ; "));
  EXPECT_TRUE(contains(text, "DATA LIST \"REACTIONS\" ITEM AT 2 END TRACK ; "));
  EXPECT_TRUE(contains(text, "\nHORIZONTAL_AXIS_ID 2\n"));
  EXPECT_TRUE(contains(text, "NODE AT 5 DOF AT 2 COEFF 1.000 "));
}

TEST(MvEngineInputWriter, MaterialsByAnalysisAndStandard) {
  WallProject p;
  auto* concrete = mv_test::add<Mv_Material_Concrete>(p.doc.concretes, 3, "C25");
  concrete->E = 31000.0;
  concrete->weight = 2500.0;
  concrete->fck = 25.0;
  concrete->gamma_C = 1.5;
  concrete->fcvk = 0.5;
  concrete->fcvk_fcvm = 0.5;
  concrete->eps_cu3 = -0.0035;
  concrete->eps_c3 = -1.75;  // per mille, as the building standard gives it
  concrete->eta = 1.0;
  mv_test::add<Mv_Material_Lintel>(p.doc.lintels, 2, "L")->concrete_id = 3;
  auto* rm = mv_test::add<Mv_Material_Masonry_Reinf>(p.doc.reinforced_masonry, 4, "RM");
  rm->is_confined = 1;
  rm->v_rsc_mean = 7.0;
  rm->v_rsc_design = 5.0;
  rm->fb = 10.0;
  rm->fk_fmean = 1.0;
  p.doc.next_material_id = 5;
  p.doc.building_standard.name = "Romania CR6+P100 2013";
  // Pushover: F_CK = -(25 + 8) x 1000, F_CVK = 0.5 x 1000 / 0.5.
  std::string text = p.write();
  EXPECT_TRUE(contains(text, "// CONCRETE plain \nMATERIAL ID 3 NAME \"C25\" TYPE \"ZKBeamRCMaterial\"\n   E 3.1e+07 \n"
                             "   MU 0.3 \n   RHO 2500 \n   F_CK -33000 \n   GAMMA_M 1 \n   F_CVK 1000 \n"));
  // The engine takes strains: the lintel's concrete as well as the plain one.
  EXPECT_TRUE(contains(text, "// LINTELS \nMATERIAL ID 2 NAME \"L\" TYPE \"ZKBeamRCMaterial\"\n   E 3.1e+07 \n"));
  EXPECT_EQ(count(text, "   EPS_CU -0.0035 \n   EPS_C -0.00175 \n   ETA 1 \n"), 2u);
  EXPECT_TRUE(contains(text, "   F_B -10000 \n   IS_CONFINED 1 \n   V_RSC 7 \n   COEFF_LAMBDA_C 0.4 \n"));
  EXPECT_TRUE(contains(text, "MATERIAL ID 14 NAME \"RM_H\""));
  EXPECT_TRUE(contains(text, "SET BUILDING_CODE ROMANIAN_CR6_P100_2013 \n ;"));
  p.set_kind(MV_ANALYSIS_STATIC);
  p.doc.building_standard.name = "Austria";
  text = p.write();
  EXPECT_TRUE(contains(text, "   F_CK -25000 \n   GAMMA_M 1.5 \n   F_CVK 500 \n"));
  EXPECT_FALSE(contains(text, "F_B "));
  EXPECT_FALSE(contains(text, "IS_CONFINED"));
}

TEST(MvEngineInputWriter, HorizontalMaterialOffset) {
  const struct {
    int next, offset;
  } cases[] = {{0, 1}, {1, 1}, {2, 10}, {7, 10}, {10, 10}, {11, 100}, {100, 100}, {101, 1000},
               // The largest power of ten an int holds, however large the next id (10^10 would wrap).
               {1000000000, 1000000000}, {1000000001, 1000000000}, {2147483647, 1000000000}};
  for (const auto& c : cases) EXPECT_EQ(mv_horizontal_material_offset(c.next), c.offset) << c.next;
}

TEST(MvEngineInputWriter, BarsKeptDroppedAndSmart) {
  WallProject p;
  auto* bar = mv_test::add<Mv_Material_Reinforcement>(p.doc.reinforcements, 6, "B500");
  auto* smart = mv_test::add<Mv_Material_Reinforcement>(p.doc.reinforcements, 7, "B500 smart");
  smart->option_flag = 1;
  smart->linked_id = 6;
  (void)bar;
  Mv_InputGeometry& pier = p.source.geometries[0];  // rotation 0: s = 0, c = 1
  pier.bar_material_ids = {6.0, -1.0, 99.0, 7.0};
  pier.bar_areas = {1e-4, 1e-4, 1e-4, 2e-4};
  pier.bar_local_y = {0.1, 0.1, 0.1, 0.2};
  pier.bar_local_z = {0.5, 0.5, 0.5, -0.5};
  Mv_InputGeometry& spandrel = p.source.geometries[1];
  spandrel.bar_material_ids = {-1.0};
  spandrel.bar_areas = spandrel.bar_local_y = spandrel.bar_local_z = {0.0};
  // +X: the smart bar of a member along x goes out as its linked bar with twice the area.
  std::string text = p.write();
  EXPECT_TRUE(contains(text, "\nBars number 2\nmaterial 6 bar_area 0.0001 bar_local_y 0.1 bar_local_z 0.5"
                             "\nmaterial 6 bar_area 0.0004 bar_local_y 0.2 bar_local_z -0.5\n"));
  EXPECT_TRUE(contains(text, "UPDATE_BEAM_DIR RO_N 1.000000 \n \nBars number 0\n"));
  // +Y: the same bar is dropped; the static analysis keeps it as it is.
  p.set_kind(MV_ANALYSIS_YPOS_EXCPOS_UNI);
  text = p.write();
  EXPECT_TRUE(contains(text, "\nBars number 1\nmaterial 6 bar_area 0.0001 bar_local_y 0.1 bar_local_z 0.5\n"));
  p.set_kind(MV_ANALYSIS_STATIC);
  text = p.write();
  EXPECT_TRUE(contains(text, "\nBars number 2\nmaterial 6 bar_area 0.0001 bar_local_y 0.1 bar_local_z 0.5"
                             "\nmaterial 7 bar_area 0.0002 bar_local_y 0.2 bar_local_z -0.5\n"));
}

// Storeys at 3 m and 6 m: bands 1.5 < z <= 4.5 and 4.5 < z <= 6; the foundation load
// (z = 0) and the load at 1.5 m belong to none.
//   m1 = (98.1 + 49.05) / 9.81 = 15, m2 = (19.62 + 29.43) / 9.81 = 5
//   pattern F1 = 0.5, F2 = 1: shape Phi = F / m normalised at the top:
//   Phi1 = (0.5 / 15) / (1 / 5) = 1/6, Phi2 = 1
//   M = 20, A = 15 / 6 + 5 = 7.5, B = 15 / 36 + 5 = 5.416667; A / B = 1.384615..., mass norm 7.5
//   Romanian: F = A^2 / (B M) = 56.25 / 108.3333 = 0.519231..., mass norm = B = 5.416667
//   eta = sqrt(10 / (5 + 15)) = 0.7071067...
TEST(MvEngineInputWriter, StoreyBandsGiveThePushoverValues) {
  WallProject p;
  p.source.nodes = {{1, 0, 0, 0, 1}, {2, 0, 0, 1.5, 0}, {3, 0, 0, 3, 0}, {4, 0, 0, 4.5, 0},
                    {5, 0, 0, 5, 0}, {6, 0, 0, 6, 0}};
  p.source.node_loads[MV_LOADS_VERTICAL_PUSHOVER] = {
      {1, 3, -500.0}, {2, 3, -77.0}, {3, 3, -98.1}, {4, 3, -49.05}, {5, 3, -19.62}, {6, 3, -29.43}};
  p.source.node_loads[MV_LOADS_PATTERN_2] = {{3, 1, 0.5}, {6, 1, 1.0}};
  p.source.parameters.damping = 15.0;
  const double A = 7.5, B = 15.0 / 36.0 + 5.0;
  for (const char* standard : {"Austria", "Romania CR6+P100 2006", "Romania CR6+P100 2013"}) {
    p.doc.building_standard.name = standard;
    compute_pushover_parameters(p.source, p.analysis);
    const Mv_PushOver_Parameters& r = p.analysis.pushover_parameters;
    const bool romanian = std::string(standard) != "Austria";
    EXPECT_NEAR(r.total_mass, 20.0, 1e-12) << standard;
    EXPECT_NEAR(r.displacement_factor, A / B, 1e-12);
    EXPECT_NEAR(r.force_factor, romanian ? A * A / (B * 20.0) : A / B, 1e-12);
    EXPECT_NEAR(r.normalised_mass, romanian ? B : A, 1e-12);
    EXPECT_NEAR(r.damping_factor, std::sqrt(0.5), 1e-15);
  }
  // A negative direction negates F and so Phi at every storey, the top too: nothing changes.
  p.doc.building_standard.name = "Austria";
  p.set_kind(MV_ANALYSIS_XNEG_EXCPOS_UNI);
  compute_pushover_parameters(p.source, p.analysis);
  EXPECT_NEAR(p.analysis.pushover_parameters.normalised_mass, A, 1e-12);
  EXPECT_NEAR(p.analysis.pushover_parameters.displacement_factor, A / B, 1e-12);
  // 5 % damping: eta 1.
  p.source.parameters.damping = 5.0;
  compute_pushover_parameters(p.source, p.analysis);
  EXPECT_DOUBLE_EQ(p.analysis.pushover_parameters.damping_factor, 1.0);
}

// Gamma and m* of EN 1998-1 Annex B for unequal storey masses, by hand. Three storeys at
// 3, 6 and 9 m with the masses 40, 30 and 20 t (vertical loads of 392.4, 294.3, 196.2 kN),
// each pattern as the mesh builds it (largest entry 1):
// - uniform, F ~ m: F = 1, 0.75, 0.5; Phi = F / m normalised at the top = 1, 1, 1;
//   m* = sum m Phi = 90, sum m Phi^2 = 90, Gamma = 1.
// - triangular, F ~ m z: m z = 120, 180, 180, F = 2/3, 1, 1; Phi = z / 9 = 1/3, 2/3, 1;
//   m* = 40/3 + 20 + 20 = 53.333, sum m Phi^2 = 40/9 + 120/9 + 20 = 37.778,
//   Gamma = 53.333 / 37.778 = 1.411765.
// - a pattern without the mass in it, F = 1/3, 2/3, 1 (the heights alone): Phi = F / m
//   = (1/120, 1/45, 1/20) / (1/20) = 1/6, 4/9, 1; m* = 40/6 + 30 * 4/9 + 20 = 40,
//   sum m Phi^2 = 40/36 + 30 * 16/81 + 20 = 27.037, Gamma = 1.479452.
// Romanian: Gamma_F = m*^2 / (sum m Phi^2 * M) and mass norm = sum m Phi^2.
// (The force pattern taken as the shape gave Gamma 1.172 and m* 72.5 t for the uniform,
// 1.131 and 76.7 t for the triangular pattern here.)
TEST(MvEngineInputWriter, GammaAndEquivalentMassFollowTheDisplacementShape) {
  struct Case {
    const char* name;
    int pattern;
    double F1, F2, F3;
    double m_star, sum_m_phi2;
  } const cases[] = {
      {"uniform", 2, 1.0, 0.75, 0.5, 90.0, 90.0},
      {"triangular", 1, 2.0 / 3.0, 1.0, 1.0, 40.0 / 3.0 + 40.0, 40.0 / 9.0 + 120.0 / 9.0 + 20.0},
      {"heights only", 1, 1.0 / 3.0, 2.0 / 3.0, 1.0, 40.0, 40.0 / 36.0 + 30.0 * 16.0 / 81.0 + 20.0},
  };
  for (const Case& c : cases) {
    for (const char* standard : {"Austria", "Romania CR6+P100 2013"}) {
      SCOPED_TRACE(std::string(c.name) + " " + standard);
      WallProject p;
      p.doc.building_standard.name = standard;
      p.source.nodes = {{1, 0, 0, 0, 1}, {2, 0, 0, 3, 0}, {3, 0, 0, 6, 0}, {4, 0, 0, 9, 0}};
      p.source.node_loads[MV_LOADS_VERTICAL_PUSHOVER] = {{2, 3, -392.4}, {3, 3, -294.3}, {4, 3, -196.2}};
      p.source.node_loads[c.pattern == 1 ? MV_LOADS_PATTERN_1 : MV_LOADS_PATTERN_2] = {
          {2, 1, c.F1}, {3, 1, c.F2}, {4, 1, c.F3}};
      p.analysis.load_pattern = c.pattern;
      compute_pushover_parameters(p.source, p.analysis);
      const Mv_PushOver_Parameters& r = p.analysis.pushover_parameters;
      const bool romanian = std::string(standard) != "Austria";
      EXPECT_NEAR(r.total_mass, 90.0, 1e-9);
      EXPECT_NEAR(r.displacement_factor, c.m_star / c.sum_m_phi2, 1e-9);
      EXPECT_NEAR(r.force_factor, romanian ? c.m_star * c.m_star / (c.sum_m_phi2 * 90.0) : c.m_star / c.sum_m_phi2,
                  1e-9);
      EXPECT_NEAR(r.normalised_mass, romanian ? c.sum_m_phi2 : c.m_star, 1e-9);
    }
  }
  // The hand values in figures: uniform Gamma 1 and m* 90 t; triangular 1.411765 and 53.333 t.
  WallProject p;
  p.source.nodes = {{1, 0, 0, 0, 1}, {2, 0, 0, 3, 0}, {3, 0, 0, 6, 0}, {4, 0, 0, 9, 0}};
  p.source.node_loads[MV_LOADS_VERTICAL_PUSHOVER] = {{2, 3, -392.4}, {3, 3, -294.3}, {4, 3, -196.2}};
  p.source.node_loads[MV_LOADS_PATTERN_1] = {{2, 1, 2.0 / 3.0}, {3, 1, 1.0}, {4, 1, 1.0}};
  p.analysis.load_pattern = 1;
  compute_pushover_parameters(p.source, p.analysis);
  EXPECT_NEAR(p.analysis.pushover_parameters.displacement_factor, 1.411765, 1e-6);
  EXPECT_NEAR(p.analysis.pushover_parameters.normalised_mass, 53.3333, 1e-4);
}

// A source that names no project writes nothing, whatever the analysis, and reports to
// nobody.
TEST(MvEngineInputWriter, WithoutADocumentNothingIsWritten) {
  const struct {
    const char* name;
    int kind;
    bool spoiled;
  } cases[] = {
      {"pushover", MV_ANALYSIS_XPOS_EXCPOS_UNI, false},
      {"undefined pushover", MV_ANALYSIS_XPOS_EXCPOS_UNI, true},
      {"static", MV_ANALYSIS_STATIC, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WallProject p;
    p.set_kind(c.kind);
    if (c.spoiled) p.source.node_loads[MV_LOADS_PATTERN_2].clear();
    p.source.document = nullptr;
    CZeltoWinDoc input;
    input.append_text("old text");
    EXPECT_FALSE(write_analysis_input(p.source, p.analysis, input));
    EXPECT_EQ(input.get_text(), "");
    EXPECT_TRUE(p.doc.messages.empty());
  }
}

TEST(MvEngineInputWriter, UndefinedPushoverIsReportedAndSkipped) {
  const struct {
    const char* name;
    void (*spoil)(WallProject&);
    const char* reason;
  } cases[] = {
      {"no pattern", [](WallProject& p) { p.source.node_loads[MV_LOADS_PATTERN_2].clear(); },
       "no lateral load pattern"},
      {"zero base", [](WallProject& p) { p.source.node_loads[MV_LOADS_VERTICAL_PUSHOVER].clear(); },
       "no finite pushover factors"},
      {"damping -5 %", [](WallProject& p) { p.source.parameters.damping = -5.0; }, "-5 % or less"},
      {"master off level", [](WallProject& p) { p.source.ceilings[0].level = 5.0; }, "master node 5 lies at no ceiling"},
  };
  for (const auto& c : cases) {
    WallProject p;
    p.doc.batch = false;
    c.spoil(p);
    CZeltoWinDoc input;
    input.append_text("old text");
    EXPECT_FALSE(write_analysis_input(p.source, p.analysis, input)) << c.name;
    EXPECT_EQ(input.get_text(), "") << c.name;
    ASSERT_EQ(p.doc.messages.size(), 1u) << c.name;
    EXPECT_TRUE(contains(p.doc.messages[0].first, c.reason)) << p.doc.messages[0].first;
    EXPECT_TRUE(contains(p.doc.messages[0].first, "X+, exc. pos, uni")) << p.doc.messages[0].first;
  }
  // The static analysis has no pushover values and is always written.
  WallProject p;
  p.source.node_loads[MV_LOADS_PATTERN_2].clear();
  p.set_kind(MV_ANALYSIS_STATIC);
  EXPECT_FALSE(p.write().empty());
}

TEST(MvEngineInputWriter, MissingMaterialIsReportedAndWrittenAsMinusOne) {
  WallProject p;
  p.doc.batch = false;
  p.source.geometries[1].material_id = -1;
  const std::string text = p.write();
  EXPECT_TRUE(contains(text, "\nELEMENT GROUP ID 2 NAME \"Spandrel\" TYPE 1 MATERIAL -1 GEOMETRY 2\n"));
  ASSERT_EQ(p.doc.messages.size(), 1u);
  EXPECT_EQ(p.doc.messages[0].first, "Some elements have no material assigned. Element group ID 2");
}

// The run of the analysis list: an analysis with results is left alone, one without is
// written, run and collected, and runs again next time while it has none (the engine's
// section materials do not read their input here, so no run gives results yet).
TEST(MvAnalysisRun, RunsTheAnalysesWithoutResults) {
  void* app = mv_test::start_test_app();
  ASSERT_NE(app, nullptr);
  {
    WallProject p;
    p.doc.analysis_engine = &mv_application_engine_services();
    p.doc.analysis_types.flags[0] = p.doc.analysis_types.flags[2] = p.doc.analysis_types.flags[3] = 1;
    p.doc.build_analyses_list();
    ASSERT_EQ(p.doc.analyses.GetSize(), 2);
    p.source.node_loads[MV_LOADS_PATTERN_1] = {{5, 1, 0.5}};
    p.doc.find_results(MV_ANALYSIS_XPOS_EXCPOS_UNI)->current_step = 0;
    EXPECT_EQ(p.doc.run_pending_analyses(p.source), 1);
    EXPECT_TRUE(contains(mv_application_engine_services().engine_document(0)->get_text(),
                         "\nLOAD SIMPLE NODE 5 DOF 1 VALUE 0.5\n"));
    Mv_Results_Analysis* tri = p.doc.find_results(MV_ANALYSIS_XPOS_EXCPOS_TRI);
    EXPECT_EQ(tri->current_step, -1);
    EXPECT_EQ(p.doc.run_pending_analyses(p.source), 1);
    EXPECT_EQ(p.doc.find_results(MV_ANALYSIS_XPOS_EXCPOS_UNI)->current_step, 0);
    // Its pattern gone, the triangular analysis is reported and not run.
    p.doc.batch = false;
    p.source.node_loads[MV_LOADS_PATTERN_1].clear();
    EXPECT_EQ(p.doc.run_pending_analyses(p.source), 0);
    ASSERT_EQ(p.doc.messages.size(), 1u);
    EXPECT_TRUE(contains(p.doc.messages[0].first, "X+, exc. pos, tri"));
  }
  mv_test::stop_test_app(app);
}

// "/backupinpoutfiles": the four engine texts and the CSV file of analysis 5 of
// <folder>/house.mrv go to <folder>/house/house_05.*; an untitled project saves none.
TEST(MvAnalysisRun, BackupOfTheEngineFiles) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("mv_backup_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  void* app = mv_test::start_test_app();
  ASSERT_NE(app, nullptr);
  const std::string temp_base = (folder / "mrvtemp").string();
  std::ofstream(temp_base + ".csv") << "a;b\n";
  mv_test::set_test_app_backup(app, 1, temp_base.c_str());
  {
    WallProject p;
    p.doc.analysis_engine = &mv_application_engine_services();
    p.doc.analysis_types.flags[4] = p.doc.analysis_types.flags[7] = 1;  // -X positive, uniform: kind 5
    p.doc.build_analyses_list();
    const Mv_Analysis_Information analysis = *mv_list_at<Mv_Analysis_Information>(p.doc.analyses, 0);
    ASSERT_EQ(analysis.kind, 5);
    mv_application_engine_services().engine_document(0)->set_text("INPUT TEXT");
    p.doc.path_name = (folder / "house.mrv").string().c_str();
    p.doc.collect_analysis_results(analysis);
    for (const char* name : {"house_05.inp", "house_05.out", "house_05.msg", "house_05.err", "house_05.csv"})
      EXPECT_TRUE(fs::exists(folder / "house" / name)) << name;
    EXPECT_EQ(read_text_file((folder / "house" / "house_05.inp").string()), "INPUT TEXT");
    EXPECT_EQ(mv_application_engine_services().engine_document(0)->GetPathName(),
              (folder / "house" / "house_05.inp").string());
    p.doc.path_name = "";
    fs::remove_all(folder / "house");
    p.doc.collect_analysis_results(analysis);
    EXPECT_FALSE(fs::exists(folder / "house"));
  }
  mv_test::stop_test_app(app);
  fs::remove_all(folder);
}

class MvEngineInputConsole : public zk_console_test::ConsoleJobTest {};

// The written input of the wall, read by the engine through the console host with the
// real libraries. The section materials of the engine do not read their input here yet,
// so the whole text stops at the first MATERIAL; without the model sections (materials
// to element groups) the engine reads every later command, supports to steps, and starts
// the first load step, which then finds no degrees of freedom for the loads.
TEST_F(MvEngineInputConsole, WrittenInputReadsWithoutSyntaxError) {
  for (int kind : {MV_ANALYSIS_XPOS_EXCPOS_UNI, MV_ANALYSIS_YNEG_EXCNEG_TRI, MV_ANALYSIS_STATIC}) {
    WallProject p;
    p.set_kind(kind);
    p.source.backup_inp_out_files = 0;
    p.source.change_rigid_link_to_element = kind == MV_ANALYSIS_STATIC ? 1 : 0;
    const std::string text = p.write();
    run(text);
    std::string messages = job_file("job.msg") + job_file("job.err");
    EXPECT_EQ(messages.find("Syntax error"), std::string::npos) << messages;

    const std::size_t model = text.find("\n// PLAIN MASONRY");
    const std::size_t supports = text.find("\nLOAD CASE ID 1 NAME \"SUPPORTS\"");
    ASSERT_NE(model, std::string::npos);
    ASSERT_NE(supports, std::string::npos);
    run(text.substr(0, model) + text.substr(supports));
    messages = job_file("job.msg") + job_file("job.err");
    EXPECT_EQ(messages.find("Syntax error"), std::string::npos) << messages;
    EXPECT_NE(job_file("job.msg").find("Job: Step 1(1)"), std::string::npos) << messages;
  }
}

// Project texts in the engine input: the task's name (the description) and its title
// (customer, designer, company) are read back by the engine, stored in its archive, as
// the writer gave them, and nothing of them becomes a command of its own. The engine's
// quoted word has no escape: a double quote is written as a single quote, a line end or
// tab as a blank, comment markers are split, a ";" gets the blank the engine gives it.
TEST_F(MvEngineInputConsole, ProjectTextsReachTheEngineUnchangedAndAddNoCommand) {
  const std::string long_word(300, 'w');
  const struct {
    const char* name;
    std::string text, engine;  // as typed, as the engine holds it
  } cases[] = {
      {"plain", "House Mueller, 2 storeys", "House Mueller, 2 storeys"},
      {"quote", "The \"old\" house", "The 'old' house"},
      {"keyword after a quote", "A\" TITLE \"injected", "A' TITLE 'injected"},
      {"quote, semicolon, command", "x\" ; TERMINATE ;", "x' ; TERMINATE ;"},
      {"backslash", "C:\\houses\\a\\", "C:\\houses\\a\\"},
      {"semicolon", "one;two", "one ;two"},
      {"line break and command", "first\nTERMINATE\r\nlast", "first TERMINATE last"},
      {"tab and blanks", "a\t b   c", "a b c"},
      {"comments", "a // b /* c */ d", "a / / b / * c * / d"},
      {"a word longer than the engine's", long_word, long_word.substr(0, 250) + " " + long_word.substr(250)},
  };
  // The archive's text: a length byte, or 0xff and two bytes for 255 and more.
  auto archived = [](const std::string& t) {
    std::string b;
    if (t.size() < 255) {
      b += static_cast<char>(t.size());
    } else {
      b += '\xff';
      b += static_cast<char>(t.size() & 0xff);
      b += static_cast<char>(t.size() >> 8);
    }
    return b + t;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mv_engine_quoted_text(c.text.c_str()), c.engine);
    WallProject p;
    p.doc.general_info.description = c.text.c_str();
    p.doc.general_info.customer = c.text.c_str();
    p.doc.general_info.designer = "d";
    p.doc.general_info.company = "c";
    const std::string text = p.write();
    // The task and its title as the writer gives them, then the model is stored.
    const std::size_t units = text.find("\nUNITS");
    ASSERT_NE(units, std::string::npos);
    const std::filesystem::path archive_file = folder / "texts.arch";
    ASSERT_EQ(run(text.substr(0, units) + "\nSTORE TO \"" + archive_file.string() + "\"\n"), 0) << output;
    EXPECT_EQ(job_file("job.err").find("rror"), std::string::npos) << job_file("job.err");
    const std::string archive = read_text_file(archive_file.string());
    EXPECT_NE(archive.find(archived(c.engine)), std::string::npos) << "name";
    EXPECT_NE(archive.find(archived(c.engine + ", d, c")), std::string::npos) << "title";
  }
}

}  // namespace
