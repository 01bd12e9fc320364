// The mesh and parameter pages of the desktop program, driven by keys on a private X
// server: the importance class on the Analysis parameters page, the ground type and agr
// on the Seismic parameters page, the mesh of the bundled house generated on the Mesh
// page, and an element reversed in the Elements table. A batch run of the saved project
// then writes the edited element and the spectrum of EN 1998-1 into the engine input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Project/MvMesh.h"
#include "Platform/RunProgram.h"
#include "Project/MvDorsellDoc.h"
#include "DesktopSession.h"
#include "X11Session.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;
using mv_desktop_test::kExample;
const std::string kProgram = ZK_BIN_DIR "/Morvane";

// What the test reads back from a saved project.
struct Saved {
  bool opened = false;
  std::string soil, importance_class;
  int spectrum = 0, mesh_result = 0, nodes = 0, elements = 0, links = 0;
  int node_count = 0, element_count = 0, link_count = 0;
  double importance_factor = 0, agr = 0, ag = 0, ny = 0, adg = 0;
  int first_element = -1, node_i = -1, node_j = -1;
};

Saved read_project(const fs::path& file) {
  Saved s;
  CDorsellDoc doc;
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  s.opened = doc.OnOpenDocument(file.c_str());
  ZKObject::data_restoring_in_progress = 0;
  if (!s.opened) return s;
  s.soil = doc.seismic_parameters.soil_class.GetString();
  s.spectrum = doc.seismic_parameters.spectrum_type;
  s.importance_class = doc.analysis_parameters.importance_class.GetString();
  s.importance_factor = doc.analysis_parameters.importance_factor;
  s.agr = doc.seismic_parameters.agr;
  s.ag = doc.seismic_parameters.ag;
  s.ny = doc.seismic_parameters.ny;
  s.adg = doc.seismic_parameters.adg;
  s.mesh_result = doc.mesh_result;
  s.nodes = doc.mesh_nodes.GetSize();
  s.elements = doc.mesh_elements.GetSize();
  s.links = doc.mesh_rigid_links.GetSize();
  s.node_count = doc.generator_section.node_count;
  s.element_count = doc.generator_section.member_count;
  s.link_count = doc.generator_section.rigid_link_count;
  if (const auto* e = mv_list_at<Mv_Mesh_Element>(doc.mesh_elements, 0)) {
    s.first_element = e->id;
    s.node_i = e->node_i;
    s.node_j = e->node_j;
  }
  return s;
}

std::string text_of(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MeshAndSeismicPages : public mv_desktop_test::DesktopTest {
 protected:
  void SetUp() override {
    make_folder("mv_mesh_pages_");
    fs::copy_file(kExample, folder / "house.mrv");
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
  }

  // The program on a project of the folder; the keyboard is in the navigation tree.
  Window open(const std::string& name) {
    program = start({(folder / (name + ".mrv")).string()});
    const Window main = user.find_window(name + " - Morvane", 30s);
    if (main != 0) {
      user.focus(main);
      user.pause(500ms);
    }
    return main;
  }
  // Saves under a new name and closes the program.
  void save_and_close(Window main, const std::string& name) {
    save_as(main, name + ".mrv");
    user.close(main);
    EXPECT_EQ(program->wait_for_exit(20s), 0);
  }
  // The change guard's question, when there is one, answered Yes.
  void answer_yes() {
    if (const Window question = user.find_window("Morvane", 1500ms)) {
      user.focus(question);
      user.key("Return");
    }
    user.pause(300ms);
  }

  std::unique_ptr<mv_desktop_test::Program> program;
};

TEST_F(MeshAndSeismicPages, EditsReachTheEngineInputOfTheNextRun) {
  const Saved original = read_project(folder / "house.mrv");
  ASSERT_TRUE(original.opened);
  ASSERT_EQ(original.importance_class, "II");

  // Analysis parameters, Building standard tab: the importance class box, II to III.
  Window main = open("house");
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.key("Down");
  user.keys("Tab", 5);
  user.key("Down");
  answer_yes();
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_analysis_parameters_page.png").string()));
  save_and_close(main, "classed");
  const Saved classed = read_project(folder / "classed.mrv");
  EXPECT_EQ(classed.importance_class, "III");
  EXPECT_DOUBLE_EQ(classed.importance_factor, 1.2);

  // Seismic parameters, Standard tab: the next ground type, then agr 2 m/s2.
  main = open("classed");
  ASSERT_NE(main, 0u);
  user.keys("Down", 2);
  user.keys("Tab", 4);
  user.key("Down");
  answer_yes();
  user.keys("Tab", 3);
  user.key("a", {"Control_L"});
  user.type("2");
  answer_yes();
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_seismic_page.png").string()));
  save_and_close(main, "seismic");
  const Saved seismic = read_project(folder / "seismic.mrv");
  ASSERT_EQ(seismic.spectrum, 1);
  ASSERT_EQ(original.soil, "B");
  EXPECT_EQ(seismic.soil, "C");
  EXPECT_DOUBLE_EQ(seismic.agr, 2.0);
  // ag = Gamma_I x agr = 1.2 x 2; the damage limitation's adg = nu x ag with the
  // recommended nu 0.4 of class III (EN 1998-1 4.4.3.2), 0.4 x 2.4 = 0.96.
  EXPECT_DOUBLE_EQ(seismic.ag, 2.4);
  EXPECT_DOUBLE_EQ(seismic.ny, 0.4);
  EXPECT_NEAR(seismic.adg, 0.96, 1e-12);

  // The Mesh page: Generate mesh derives the frame and shows its counts.
  main = open("seismic");
  ASSERT_NE(main, 0u);
  user.keys("Down", 16);
  user.key("Tab");
  user.key("space");
  user.pause(3s);
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_mesh_page.png").string()));
  save_and_close(main, "meshed");
  const Saved meshed = read_project(folder / "meshed.mrv");
  ASSERT_NE(meshed.mesh_result, 0);
  ASSERT_GT(meshed.nodes, 0);
  ASSERT_GT(meshed.elements, 0);
  ASSERT_GT(meshed.links, 0);
  EXPECT_EQ(meshed.node_count, meshed.nodes);
  EXPECT_EQ(meshed.element_count, meshed.elements);
  EXPECT_EQ(meshed.link_count, meshed.links);

  // The Elements page: the first element reversed, node i and node j exchanged.
  main = open("meshed");
  ASSERT_NE(main, 0u);
  user.keys("Down", 18);
  user.keys("Tab", 3);
  user.key("Home", {"Control_L"});
  user.type(std::to_string(meshed.node_j));
  user.key("Return");
  answer_yes();
  user.key("Right");
  user.type(std::to_string(meshed.node_i));
  user.key("Return");
  answer_yes();
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_elements_page.png").string()));
  save_and_close(main, "edited");
  const Saved edited = read_project(folder / "edited.mrv");
  EXPECT_EQ(edited.elements, meshed.elements);
  EXPECT_EQ(edited.node_i, meshed.node_j);
  EXPECT_EQ(edited.node_j, meshed.node_i);

  // The batch run keeps the edited mesh: the engine input lists the element with its
  // new ends (written as id, node j, node i) and the spectrum of ground type C, type 1
  // spectrum (EN 1998-1 Table 3.2: S 1.15, TB 0.2 s, TC 0.6 s, TD 2 s), ag 2.4 and
  // adg = nu x ag = 0.4 x 2.4 of class III.
  std::string console;
  const int status = zk::platform::run_program(
      kProgram, {(folder / "edited.mrv").string(), "/batch_execute", "/backupinpoutfiles"}, &console);
  EXPECT_EQ(status, 0) << console;
  const std::string input = text_of(folder / "edited" / "edited_01.inp");
  ASSERT_FALSE(input.empty());
  const std::string element = "\n " + std::to_string(meshed.first_element) + "    ";
  EXPECT_NE(input.find(element + std::to_string(meshed.node_i) + "  " + std::to_string(meshed.node_j) + "\n"),
            std::string::npos);
  EXPECT_EQ(input.find(element + std::to_string(meshed.node_j) + "  " + std::to_string(meshed.node_i) + "\n"),
            std::string::npos);
  for (const char* line : {"\nPERIOD_T_B 0.2\n", "\nPERIOD_T_C 0.6\n", "\nPERIOD_T_D 2\n", "\nSOIL_FACTOR 1.15\n",
                           "\nACCEL_GROUND 2.4\n", "\nACCEL_GROUND_D 0.96\n", "\nBETA0 2.5\n"})
    EXPECT_NE(input.find(line), std::string::npos) << line;
  const Saved run = read_project(folder / "edited.mrv");
  EXPECT_EQ(run.node_i, meshed.node_j);
  EXPECT_EQ(run.elements, meshed.elements);
}

}  // namespace
