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

}  // namespace
