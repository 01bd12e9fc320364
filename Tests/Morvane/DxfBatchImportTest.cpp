// A floor plan drawn in a CAD program, imported and assessed: the test writes the DXF
// drawing of a one-storey house in centimetres group by group, reads it, converts its
// layers as the import dialog does (walls from outlines and from crossing or lone
// diagonals, a window outline, the slab outline), imports the storey into the bundled
// example's project in place of its building, and runs the batch assessment of the
// program on it.
//
// The house: 6.0 x 4.0 m between the wall axes, walls 0.3 m thick and 3.0 m high of the
// example's masonry (1800 kg/m3); the front has a 2.0 m window (parapet 0.9, opening
// 1.5, the example's lintel 0.2 x 0.3 of 2500 kg/m3 concrete) between two 2.0 m walls;
// the slab, 0.2 thick at 3.0, covers the outer faces: 6.3 x 4.3 = 27.09 m2.
//   walls    18.0 x 0.3 x 3.0 x 17.658  = 286.0596 kN
//   window    2.0 x 1.3 x 0.3 x 17.658  =  13.77324
//   lintel    2.0 x 0.3 x 0.2 x 24.525  =   2.943
//   G                                   = 302.77584 kN
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "BundledExampleSupport.h"
#include "Dxf/MvDXFReader.h"
#include "Dxf/MvDXFTopology.h"
#include "DxfTestSupport.h"
#include "Platform/RunProgram.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTopology.h"

namespace fs = std::filesystem;
using namespace mv_test;

namespace {

const fs::path kExample = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";
constexpr double kStoreyWeight = 302.77584;
constexpr double kSlabArea = 27.09;

// The project document with the project file's own records; it keeps its messages.
struct HouseDoc : CDorsellDoc {
  std::vector<std::string> messages;
  int show_message_box(const CString& text, int) override {
    messages.emplace_back(text.GetString());
    return MV_IDYES;
  }
};

int first_id(const Mv_ObjectList& list) {
  const auto* m = mv_list_at<Mv_Material_Object>(list, 0);
  return m != nullptr ? m->id : -1;
}

class DxfHouse : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_dxf_house_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    if (!std::getenv("MV_KEEP")) fs::remove_all(folder);
  }
  fs::path folder;
};

}  // namespace

TEST_F(DxfHouse, TheImportedPlanIsAssessedInBatchMode) {
  const fs::path project = folder / "DxfHouse.mrv";
  {
    HouseDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(kExample.c_str())) << doc.file_error;
    // The example's materials and settings stay; its building goes.
    doc.discard_mesh();
    doc.erase_all_results();
    for (Mv_ObjectList* list : {&doc.walls, &doc.windows, &doc.ceilings, &doc.ceiling_loads}) list->RemoveAll();

    DxfFile drawing(dxf_house_plan(), "house");
    Mv_DXF_Reader reader;
    ASSERT_TRUE(reader.open(drawing.path.c_str()));
    ASSERT_TRUE(reader.read()) << reader.error;
    Mv_DXF_Topology topology;
    Mv_DXF_ImportDefaults defaults;
    defaults.floor_base = 0.0;
    defaults.floor_height = 3.0;
    defaults.ceiling_height = 0.2;
    defaults.parapet_height = 0.9;
    defaults.window_height = 1.5;
    defaults.walls_material_id = first_id(doc.plain_masonry);
    defaults.parapet_material_id = first_id(doc.plain_masonry);
    defaults.lintel_id = first_id(doc.lintels);
    ASSERT_NE(defaults.walls_material_id, -1);
    ASSERT_NE(defaults.lintel_id, -1);
    std::vector<int> failed;
    for (auto [kind, layer] : {std::pair{MV_DXF_WALLS, "WALLS"}, {MV_DXF_WINDOWS, "WINDOWS"}, {MV_DXF_CEILINGS, "CEILING"}})
      ASSERT_TRUE(mv_dxf_convert_layer(topology, reader, kind, layer, defaults, &failed)) << layer;
    EXPECT_TRUE(failed.empty());
    EXPECT_STREQ(defaults.unit, "cm");
    EXPECT_FALSE(mv_dxf_convert_layer(topology, reader, MV_DXF_WALLS, "walls", defaults));

    // Length, thickness, centre and rotation of each wall, in drawing order.
    struct Expected {
      double length, thickness, xg, yg, rotation;
    } walls[] = {{6.0, 0.3, 3.0, 4.0, 0.0}, {2.0, 0.3, 1.0, 0.0, 0.0}, {4.0, 0.3, 0.0, 2.0, 90.0},
                 {2.0, 0.3, 5.0, 0.0, 0.0}, {4.0, 0.3, 6.0, 2.0, 90.0}};
    ASSERT_EQ(topology.walls.GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE("wall " + std::to_string(i));
      const auto* w = mv_list_at<Mv_Topology_Wall>(topology.walls, i);
      EXPECT_NEAR(w->length, walls[i].length, 1e-12);
      EXPECT_NEAR(w->thickness, walls[i].thickness, 1e-12);
      EXPECT_NEAR(w->xg, walls[i].xg, 1e-12);
      EXPECT_NEAR(w->yg, walls[i].yg, 1e-12);
      EXPECT_DOUBLE_EQ(w->rotation, walls[i].rotation);
      EXPECT_DOUBLE_EQ(w->height, 3.0);
      EXPECT_EQ(w->material_id, defaults.walls_material_id);
    }
    ASSERT_EQ(topology.windows.GetSize(), 1);
    const auto* o = mv_list_at<Mv_Topology_Window>(topology.windows, 0);
    EXPECT_NEAR(o->length, 2.0, 1e-12);
    EXPECT_NEAR(o->xg, 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(o->parapet_height, 0.9);
    EXPECT_EQ(o->lintel_material_id, defaults.lintel_id);
    ASSERT_EQ(topology.ceilings.GetSize(), 1);
    const auto* c = mv_list_at<Mv_Topology_Ceiling>(topology.ceilings, 0);
    EXPECT_NEAR(c->area, kSlabArea, 1e-9);
    EXPECT_DOUBLE_EQ(c->level, 3.0);

    const int next_id = doc.next_object_id;
    ASSERT_EQ(mv_import_dxf_topology(doc, topology, {0.0, 3.0, 0.2, 1}), MV_DXF_IMPORTED);
    for (const auto& m : doc.messages) ADD_FAILURE() << "unexpected message: " << m;
    EXPECT_EQ(doc.walls.GetSize(), 5);
    EXPECT_EQ(doc.windows.GetSize(), 1);
    EXPECT_EQ(doc.ceilings.GetSize(), 1);
    EXPECT_EQ(doc.ceiling_loads.GetSize(), 1);
    EXPECT_EQ(doc.next_object_id, next_id + 7);
    doc.build_analyses_list();
    ASSERT_TRUE(doc.save_document(project.c_str(), 1)) << doc.file_error;
  }

  std::string console;
  const int status = zk::platform::run_program(ZK_BIN_DIR "/Morvane", {project.string(), "/batch_execute"}, &console);
  ASSERT_EQ(status, 0) << console;
  const ExampleProject p = read_example_project(project.string());
  ASSERT_TRUE(p.opened);
  EXPECT_EQ(p.analyses, 17);
  ASSERT_EQ(p.results.size(), 17u);
  const double pushover_gravity =
      kStoreyWeight + (p.gamma_gp * (p.dead + p.permanent) + p.phi_l * p.psi_2l * p.live) * kSlabArea;
  const double static_gravity =
      p.gamma_gs * kStoreyWeight + (p.gamma_gs * (p.dead + p.permanent) + p.gamma_ql * p.live) * kSlabArea;
  for (const ExampleAnalysis& a : p.results) {
    SCOPED_TRACE("kind " + std::to_string(a.kind));
    ASSERT_GE(a.saved_steps, 2);
    ASSERT_FALSE(a.vertical_reactions.empty());
    if (a.kind == 17) {
      EXPECT_NEAR(a.vertical_reactions.back(), static_gravity, 1e-6 * static_gravity);
      continue;
    }
    EXPECT_NEAR(a.vertical_reactions.front(), pushover_gravity, 1e-6 * pushover_gravity);
    // A curve that ended at a step without equilibrium may end before its verdict.
    if (a.unconverged_step == 0) EXPECT_NE(a.uls_dls_status, 0) << "every pushover run to its end reaches a verdict";
  }
}
