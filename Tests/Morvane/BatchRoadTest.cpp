// The batch road of "/execute" and "/batch_execute": the application sends the Mesh page
// Generate mesh (which keeps a mesh the project holds), the Calculate page Erase analyses
// and Run analyses, and with "/batch_execute" exits; the pages here run a test project
// with the calculate panel's test engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/CDorsellApp.h"
#include "CalculateTestSupport.h"

namespace {

// Records every command that reaches a page.
class LoggedPage : public Mv_CommandTarget {
 public:
  LoggedPage(int tree_id, Mv_CommandTarget* page, std::vector<std::string>& log)
      : tree_id(tree_id), page(page), log(log) {}
  bool on_command(int id) override {
    log.push_back(std::to_string(tree_id) + ":" + std::to_string(id));
    return page->on_command(id);
  }
  int tree_id;
  Mv_CommandTarget* page;
  std::vector<std::string>& log;
};

class BatchApp : public CDorsellApp {
 public:
  Mv_CommandTarget* find_page(int tree_id) override {
    if (tree_id == 30017 && with_mesh_page) return &mesh;
    if (tree_id == 30020 && with_calculate_page) return &calculate;
    return nullptr;
  }
  void select_tree_page(int tree_id) override { log.push_back("select " + std::to_string(tree_id)); }
  void exit_command() override { log.push_back("exit"); }

  std::unique_ptr<mv_test::BatchPages> pages = mv_test::make_batch_pages();
  std::vector<std::string> log;
  LoggedPage mesh{30017, pages->page(30017), log};
  LoggedPage calculate{30020, pages->page(30020), log};
  bool with_mesh_page = true, with_calculate_page = true;
};

class BatchRoad : public ::testing::Test {
 protected:
  void TearDown() override { app.ExitInstance(); }
  BatchApp app;
};

using Log = std::vector<std::string>;

TEST_F(BatchRoad, BatchExecuteKeepsTheMeshRunsEverythingAndExits) {
  ASSERT_EQ(app.pages->computed_analyses(), 2);
  app.batch_execute_mode = 1;
  app.run_batch_road();
  EXPECT_EQ(app.log, (Log{"30017:1157", "select 30020", "30020:1626", "30020:1624", "exit"}));
  // The project's mesh stays; Erase analyses left no results, and the run computed the
  // three switched-on analyses on that mesh.
  EXPECT_EQ(app.pages->mesh_derivations(), 0);
  EXPECT_EQ(app.pages->listed_analyses(), 3);
  EXPECT_EQ(app.pages->computed_analyses(), 3);
  EXPECT_TRUE(app.pages->modified());
  EXPECT_EQ(app.exit_code, 0);
}

TEST_F(BatchRoad, ExecuteStaysOpen) {
  app.execute_mode = 1;
  app.run_batch_road();
  EXPECT_EQ(app.log, (Log{"30017:1157", "select 30020", "30020:1626", "30020:1624"}));
  EXPECT_EQ(app.pages->computed_analyses(), 3);
}

TEST_F(BatchRoad, AProjectWithoutMeshIsDerivedOnce) {
  app.pages->page(30017)->on_command(1149);  // Erase mesh
  app.batch_execute_mode = 1;
  app.run_batch_road();
  EXPECT_EQ(app.pages->mesh_derivations(), 1);
  EXPECT_EQ(app.pages->computed_analyses(), 3);
}

TEST_F(BatchRoad, MissingPagesSkipTheirSteps) {
  app.batch_execute_mode = 1;
  app.with_mesh_page = false;
  app.run_batch_road();
  EXPECT_EQ(app.log, (Log{"select 30020", "30020:1626", "30020:1624", "exit"}));
  // With the mesh kept the run needs no derivation.
  EXPECT_EQ(app.pages->mesh_derivations(), 0);
  EXPECT_EQ(app.pages->computed_analyses(), 3);

  app.log.clear();
  app.with_mesh_page = true;
  app.with_calculate_page = false;
  app.run_batch_road();
  EXPECT_EQ(app.log, (Log{"30017:1157"}));
}

}  // namespace
