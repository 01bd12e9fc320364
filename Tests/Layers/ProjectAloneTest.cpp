// The project folder of the main program's core builds and links with the engine alone:
// this program holds the sources of Core/Project and of no other folder of the core. A
// project saved and opened again keeps its walls, its mesh and the engine texts that the
// document's services give and take.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "Project/MvTopology.h"

namespace {

// The document with its engine texts in a map, as the program's document keeps them with
// the application.
class TextsDoc : public CDorsellDoc {
 public:
  std::map<std::pair<int, int>, std::string> texts;
  std::string analysis_text(int kind, int which) const override {
    const auto it = texts.find({kind, which});
    return it != texts.end() ? it->second : std::string();
  }
  void set_analysis_text(int kind, int which, const std::string& text) override {
    if (!text.empty()) texts[{kind, which}] = text;
  }
};

TEST(MvProjectAlone, AProjectKeepsItsWallsMeshAndEngineTextsThroughItsFile) {
  const std::string path = testing::TempDir() + "project_alone_" + std::to_string(getpid()) + ".mrv";
  {
    TextsDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    auto* wall = mv_list_append(doc.walls, new Mv_Topology_Wall);
    wall->id = 1;
    wall->name = "W1";
    wall->length = 5.0;
    auto* node = mv_list_append(doc.mesh_nodes, new Mv_Mesh_Node(0.5, 1.5, 3.0));
    node->id = 7;
    node->support = 1;
    doc.texts[{5, 0}] = "INPUT OF KIND 5";
    doc.texts[{17, 3}] = "ERRORS OF THE STATIC ANALYSIS";
    ASSERT_TRUE(doc.save_document(path.c_str(), 1));
  }
  TextsDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
  std::remove(path.c_str());
  ASSERT_EQ(doc.walls.GetSize(), 1);
  const auto* wall = mv_list_at<Mv_Topology_Wall>(doc.walls, 0);
  ASSERT_NE(wall, nullptr);
  EXPECT_STREQ(wall->name, "W1");
  EXPECT_EQ(wall->length, 5.0);
  const Mv_Mesh_Node* node = doc.find_mesh_node(7);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->z, 3.0);
  EXPECT_EQ(node->support, 1);
  const std::map<std::pair<int, int>, std::string> texts = {{{5, 0}, "INPUT OF KIND 5"},
                                                            {{17, 3}, "ERRORS OF THE STATIC ANALYSIS"}};
  EXPECT_EQ(doc.texts, texts);
  // Without services the document keeps no texts and gives none.
  CDorsellDoc plain;
  EXPECT_EQ(plain.analysis_text(5, 0), "");
}

// The mesh look-ups find every object by its id, in a list ordered by id (with gaps, as
// the generator leaves them) and in one out of order, and find none for an id not there.
TEST(MvProjectAlone, MeshObjectsAreFoundByIdInAnyOrder) {
  const std::vector<std::vector<int>> orders = {{1, 2, 4, 6, 7, 9, 12}, {9, 1, 12, 6, 2, 7, 4}, {5}};
  for (const std::vector<int>& ids : orders) {
    SCOPED_TRACE(testing::PrintToString(ids));
    CDorsellDoc doc;
    for (int id : ids) {
      auto* node = mv_list_append(doc.mesh_nodes, new Mv_Mesh_Node(0.0, 0.0, 0.5 * id));
      node->id = id;
      auto* element = mv_list_append(doc.mesh_elements, new Mv_Mesh_Element);
      element->id = id;
      element->node_i = id;
      element->node_j = id + 100;
    }
    for (int id : ids) {
      double z = -1.0;
      ASSERT_TRUE(doc.get_mesh_node_level(id, z));
      EXPECT_EQ(z, 0.5 * id);
      int i = 0, j = 0, short_beam = -1;
      ASSERT_TRUE(doc.get_mesh_element_nodes(id, i, j, short_beam));
      EXPECT_EQ(i, id);
      EXPECT_EQ(j, id + 100);
      ASSERT_NE(doc.find_mesh_element_selection(id), nullptr);
      EXPECT_EQ(doc.find_mesh_element_selection(id), &doc.find_mesh_element(id)->flag);
    }
    for (int absent : {0, 3, 8, 13, -1}) {
      double z = 0.0;
      EXPECT_FALSE(doc.get_mesh_node_level(absent, z));
      EXPECT_EQ(doc.find_mesh_node(absent), nullptr);
      EXPECT_EQ(doc.find_mesh_node_selection(absent), nullptr);
    }
  }
}

}  // namespace
