// The project document: look-ups, material usage, new materials, the edit guard,
// results, the model extent, the new-project reset, open and save with their names,
// the change log, the start-up settings, the code-annex names and the locale tables.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "DocumentTestSupport.h"
#include "Project/MvResults.h"

using namespace mv_test;

namespace {

// Answers the material dialog without a window: the result is fixed at construction, and the name
// the material carries on opening is kept for the test to look at.
class Dialog : public Mv_MaterialDialog {
 public:
  explicit Dialog(bool ok) : ok_(ok) {}
  bool do_modal(Mv_Material_Object* material) override {
    // Taken before the answer is returned, so the proposed name can be checked after a cancelled
    // dialog too.
    shown_name = material->name.GetString();
    return ok_;
  }
  std::string shown_name;

 private:
  bool ok_;
};

// A folder of its own under the temporary folder, removed with its files.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the generated name over the X characters, so the pattern has to be a writable
    // array and not a literal.
    char pattern[] = "/tmp/mv_doc_XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// F_OK asks whether the path exists, not whether it can be read or written.
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string read_all(const std::string& path) {
  // Binary mode keeps the bytes as they are, since the result is compared with and cut from saved
  // project files.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Id 4 is shared by a brick and a concrete, and the name "Same" by a brick and a ring, so the
// results show which list is searched first. The order differs between the two searches: by id a
// concrete wins over a brick, by name the brick wins over the ring.
TEST(MvDocumentLookups, MaterialsByIdAndName) {
  TestDorsellDoc doc;
  auto* brick = add<Mv_Material_Brick>(doc.bricks, 4, "Same");
  auto* concrete = add<Mv_Material_Concrete>(doc.concretes, 4, "C20");
  add<Mv_Material_Concrete>(doc.concretes, -1, "None");
  // The stored name holds a token that is replaced for display: "M MV_NAME_DRYFIX" is shown as "M
  // Dry-fix". Look-ups by name must be given the displayed form.
  auto* mortar = add<Mv_Material_Mortar>(doc.mortars, 5, "M MV_NAME_DRYFIX");
  auto* ring = add<Mv_Material_RCRing>(doc.rc_rings, 6, "Same");
  add<Mv_Material_Reinforcement>(doc.reinforcements, 7, "S500");

  EXPECT_EQ(doc.find_material(4), concrete);  // concretes before bricks
  EXPECT_EQ(doc.find_material(-1), nullptr);  // even though a concrete has id -1
  EXPECT_EQ(doc.find_material(6), ring);
  EXPECT_EQ(doc.find_material(99), nullptr);
  // The typed look-up stays in its own list, so id 4 gives the brick here although find_material
  // gives the concrete.
  EXPECT_EQ(doc.find_brick(4), brick);
  EXPECT_EQ(doc.find_brick(-1), nullptr);
  EXPECT_EQ(doc.find_reinforcement(7)->name, "S500");
  EXPECT_EQ(doc.find_reinforcement_material(7), doc.find_reinforcement(7));

  EXPECT_EQ(doc.find_mortar_by_name("M Dry-fix"), mortar);  // by its display name
  EXPECT_EQ(doc.find_mortar_by_name("M MV_NAME_DRYFIX"), nullptr);
  EXPECT_EQ(doc.find_material_by_name("Same"), brick);  // bricks first
  EXPECT_EQ(doc.find_rc_ring_by_name("Same"), ring);
  EXPECT_EQ(doc.find_material_by_name("s500"), nullptr);  // case-sensitive
  EXPECT_EQ(doc.get_material_id("S500"), 7);
  EXPECT_EQ(doc.get_material_id("nothing"), -1);
  // No material has an empty name yet, so nothing is found; the lintel added next changes that.
  EXPECT_EQ(doc.find_material_by_name(""), nullptr);
  add<Mv_Material_Lintel>(doc.lintels, 8, "");
  EXPECT_EQ(doc.get_material_id(""), 8);  // an empty name is searched like any other
}

TEST(MvDocumentLookups, AnalysesAndResults) {
  TestDorsellDoc doc;
  auto* a = mv_list_append(doc.analyses, new Mv_Analysis_Information);
  a->direction = 2;
  a->eccentricity = -4;
  a->load_pattern = 1;
  mv_list_append(doc.analyses, new Mv_Analysis_Information)->is_static = 1;
  // The index counts from 1, and 0 means that no analysis matches. The arguments are direction,
  // eccentricity, load pattern and the static flag; all four have to agree.
  EXPECT_EQ(doc.find_analysis_index(2, -4, 1, 0), 1);
  // The second analysis sets nothing but its static flag, so it is found by the default values 1,
  // 4 and 2. The same values with flag 0 match neither entry.
  EXPECT_EQ(doc.find_analysis_index(1, 4, 2, 1), 2);
  EXPECT_EQ(doc.find_analysis_index(1, 4, 2, 0), 0);
  mv_list_append(doc.analysis_results, new Mv_Results_Analysis)->kind = 11;
  EXPECT_EQ(doc.find_results(11), mv_list_at<Mv_Results_Analysis>(doc.analysis_results, 0));
  EXPECT_EQ(doc.find_results(3), nullptr);
}

TEST(MvDocumentLookups, SelectedAnalysisAndStep) {
  // Overrides the hooks to the user interface: the view can be switched on and off, and the calls
  // that would redraw it are counted or recorded.
  struct ViewDoc : TestDorsellDoc {
    bool view = false;
    double marked_x = 0, marked_y = 0;
    int colour_updates = 0;
    bool has_building_view() const override { return view; }
    void update_view_color_scale() override { ++colour_updates; }
    void mark_load_displacement_step(double x, double y) override {
      marked_x = x;
      marked_y = y;
    }
  } doc;
  for (int kind : {9, 5}) {
    auto* r = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
    r->kind = kind;
    // Each kind has one negative series: the force for kind 9, the displacement for kind 5. Both
    // must mark the same point, which shows that the sign is dropped from each value separately.
    const double d = kind == 9 ? 0.002 : -0.002, f = kind == 9 ? -150.0 : 150.0;
    r->ld_displacement.Add(0.0);
    r->ld_displacement.Add(d);
    r->ld_force.Add(0.0);
    r->ld_force.Add(f);
  }
  // Without a building view the selection is refused with 0 and the current kind stays at -1, so
  // there are no current results for a step either.
  EXPECT_EQ(doc.select_analysis(9), 0);  // no building view
  EXPECT_EQ(doc.current_analysis_kind, -1);
  EXPECT_EQ(doc.select_result_step(1), -1);  // no current results
  doc.view = true;
  EXPECT_EQ(doc.select_analysis(9), 9);
  // One update in all: the refused call before the view was there did not trigger one.
  EXPECT_EQ(doc.colour_updates, 1);
  EXPECT_EQ(doc.get_current_results()->kind, 9);
  // Kind 9 at displacement 0.002 and force -150 marks (2, 150); kind 5 at -0.002, 150 too.
  EXPECT_EQ(doc.select_result_step(1), 1);
  // The displacement is marked a thousand times larger, 0.002 becoming 2, while the force keeps
  // its scale.
  EXPECT_DOUBLE_EQ(doc.marked_x, 2.0);
  EXPECT_DOUBLE_EQ(doc.marked_y, 150.0);
  EXPECT_EQ(doc.get_current_results()->current_step, 1);
  doc.select_analysis(5);
  EXPECT_EQ(doc.select_result_step(1), 1);
  EXPECT_DOUBLE_EQ(doc.marked_x, 2.0);
  EXPECT_DOUBLE_EQ(doc.marked_y, 150.0);
  // The series has points 0 and 1. Step 7 is still accepted and returned, but has no point to
  // mark.
  EXPECT_EQ(doc.select_result_step(7), 7);  // beyond the series: the origin
  EXPECT_EQ(doc.marked_x, 0.0);
  // A negative step is stored as -1, the value that stands for no step, and not as the -3 passed
  // in.
  EXPECT_EQ(doc.select_result_step(-3), -1);
  EXPECT_EQ(doc.get_current_results()->current_step, -1);
}

// The text has one line per reference, not per object: the reinforced masonry appears twice, for
// its brick and its bar, and the window twice, for its material and its lintel. Materials come
// before walls and windows.
TEST(MvDocumentLookups, MaterialUsage) {
  TestDorsellDoc doc;
  EXPECT_STREQ(doc.describe_material_usage(7), "");
  auto* plain = add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 10, "Plain");
  plain->mortar_id = 7;
  auto* reinf = add<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, 11, "Reinf");
  reinf->brick_id = 7;
  // The third argument is the material id of the bar, so bars count as uses of a material as well.
  mv_list_append(reinf->bars, new Mv_Topology_Reinforcement(0.1, 0.1, 7, nullptr));
  auto* lintel = add<Mv_Material_Lintel>(doc.lintels, 12, "L");
  mv_list_append(lintel->bars, new Mv_Topology_Reinforcement(0.1, 0.1, 7, nullptr));
  add<Mv_Material_RCRing>(doc.rc_rings, 13, "R")->concrete_id = 8;  // another id
  add<Mv_Topology_Wall>(doc.walls, 20)->material_id = 7;
  auto* window = add<Mv_Topology_Window>(doc.windows, 21);
  window->material_id = 7;
  window->lintel_material_id = 7;
  EXPECT_STREQ(doc.describe_material_usage(7),
               "\nMaterial ID #7 is used in material #10 : Plain"
               "\nMaterial ID #7 is used in material #11 : Reinf"
               "\nMaterial ID #7 is used in material #11 : Reinf"
               "\nMaterial ID #7 is used in material #12 : L"
               "\nMaterial ID #7 is used in wall ID #20."
               "\nMaterial ID #7 is used in window ID #21."
               "\nMaterial ID #7 is used in window ID #21.");
}

TEST(MvDocumentEdits, NewMaterialThroughItsDialog) {
  TestDorsellDoc doc;
  // The catalogue's own ids 100 to 103 are not taken over: the new project copies the four mortars
  // and numbers them 1 to 4, which leaves 5 as the next id.
  for (int i = 0; i < 4; ++i) add<Mv_Material_Mortar>(doc.catalogue_mortars, 100 + i, "M");
  ASSERT_TRUE(doc.OnNewDocument());
  ASSERT_EQ(doc.mortars.GetSize(), 4);
  EXPECT_EQ(mv_list_at<Mv_Material_Mortar>(doc.mortars, 3)->id, 4);
  EXPECT_EQ(doc.next_material_id, 5);

  Dialog cancel(false);
  // The name is proposed from the next id, but the id is used up only on OK. Cancelling returns
  // null and leaves the counter and the modified flag as they were.
  EXPECT_EQ(doc.add_material_by_dialog(cancel, new Mv_Material_Masonry_Plain, doc.plain_masonry, 30395), nullptr);
  EXPECT_EQ(cancel.shown_name, "Masonry 5");
  EXPECT_EQ(doc.next_material_id, 5);
  EXPECT_FALSE(doc.modified);

  Dialog ok(true);
  Mv_Material_Object* m = doc.add_material_by_dialog(ok, new Mv_Material_Masonry_Plain, doc.plain_masonry, 30395);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name, "Masonry 5");
  // The id that was proposed and cancelled above is given out now, so cancelling leaves no gap in
  // the numbering.
  EXPECT_EQ(m->id, 5);
  EXPECT_EQ(doc.next_material_id, 6);
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(doc.plain_masonry.GetSize(), 1);

  // The launchers name each kind and put it in its own list.
  EXPECT_STREQ(doc.new_reinforced_masonry(ok)->name, "Reinforced masonry 6");
  EXPECT_STREQ(doc.new_reinforced_concrete(ok)->name, "Reinforced concrete 7");
  EXPECT_STREQ(doc.new_lintel(ok)->name, "Lintels 8");
  EXPECT_STREQ(doc.new_rc_ring(ok)->name, "RC Ring 9");
  // This cancelled call takes no number: the four accepted ones used 6 to 9, so the counter ends
  // at 10.
  EXPECT_EQ(doc.new_plain_masonry(cancel), nullptr);
  EXPECT_EQ(doc.rc_rings.GetSize(), 1);
  EXPECT_EQ(mv_list_at<Mv_Material_RCRing>(doc.rc_rings, 0)->id, 9);
  EXPECT_EQ(doc.next_material_id, 10);
}

TEST(MvDocumentEdits, InputChangeConfirmation) {
  const std::string results_question =
      "Data are changing ... It is necessary to delete all analyses. Do you really want it?\n"
      "Undo brings back the input, not the analyses: they are run again.";
  const std::string mesh_question =
      "Data are changing ... It is necessary to delete mesh and all analyses. Do you really want it?\n"
      "Undo brings back the input, not the mesh and the analyses: they are derived and run again.";
  // The question depends on what would be lost and on the kind of edit. With neither mesh nor
  // results there is nothing to ask; with results, a results-only edit asks about the analyses,
  // and another edit asks about the mesh too, even where none exists, as in the third row.
  const struct {
    bool mesh, results;
    int results_only;
    int answer;
    const char* question;  // null: none asked
    bool accepted;
  } cases[] = {
      {false, false, 0, MV_IDYES, nullptr, true},
      {false, true, 1, MV_IDYES, results_question.c_str(), true},
      {false, true, 0, MV_IDYES, mesh_question.c_str(), true},
      {true, false, 0, MV_IDNO, mesh_question.c_str(), false},
      {true, false, 1, MV_IDYES, nullptr, true},  // a mesh without results stays for a results-only edit
  };
  for (const auto& c : cases) {
    TestDorsellDoc doc;
    // A mesh is set up as a result of 1 together with a node, so that its removal can be seen in
    // the list.
    if (c.mesh) {
      doc.mesh_result = 1;
      mv_list_append(doc.mesh_nodes, new Mv_Point2D);
    }
    if (c.results) mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
    // Present in each case: the first and the last row show that a listed analysis without results
    // or a full edit raises no question.
    mv_list_append(doc.analyses, new Mv_Analysis_Information);
    // The answer is laid out before the call; in the rows without a question it goes unused.
    doc.answers = {c.answer};
    EXPECT_EQ(doc.confirm_input_change(c.results_only), c.accepted);
    if (c.question == nullptr) {
      EXPECT_TRUE(doc.messages.empty());
    } else {
      ASSERT_EQ(doc.messages.size(), 1u);
      EXPECT_EQ(doc.messages[0].first, c.question);
      EXPECT_EQ(doc.messages[0].second, MV_MB_YESNO_EXCLAMATION);
    }
    // An accepted edit takes one undo snapshot even if nothing was asked, and a refused one takes
    // none.
    EXPECT_EQ(doc.snapshots, c.accepted ? 1 : 0);
    if (c.accepted && c.question != nullptr) {
      EXPECT_EQ(doc.analysis_results.GetSize(), 0);
      EXPECT_EQ(doc.analyses.GetSize(), 0);
      // The rows that get here have no mesh, so 0 nodes are expected. For a row with a mesh, the
      // expression would expect the node to survive a results-only edit.
      EXPECT_EQ(doc.mesh_nodes.GetSize(), c.mesh && c.results_only ? 1 : 0);
    }
    if (!c.accepted) {
      EXPECT_EQ(doc.mesh_nodes.GetSize(), 1);  // nothing deleted
      EXPECT_EQ(doc.analyses.GetSize(), 1);
    }
  }
  TestDorsellDoc doc;
  // A running analysis refuses the edit outright: the one message is a notice, not one of the two
  // questions, and the results stay.
  doc.running = true;
  mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
  EXPECT_FALSE(doc.confirm_input_change(0));
  ASSERT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(doc.messages[0].first,
            "Execution in progress ... It is necessary to stop all analyses and redo the current operation.");
  EXPECT_EQ(doc.analysis_results.GetSize(), 1);
}

TEST(MvDocumentEdits, ResultsAndMeshAreDiscarded) {
  TestDorsellDoc doc;
  for (int kind : {3, 17}) {
    auto* r = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
    r->kind = kind;
    // A current step of -1 marks results that were never computed. Kind 3 is therefore removed
    // with its analysis, and kind 17, at step 4, stays.
    r->current_step = kind == 3 ? -1 : 4;
    mv_list_append(doc.analyses, new Mv_Analysis_Information)->kind = kind;
  }
  doc.current_analysis_kind = 17;
  doc.remove_uncomputed_results();
  ASSERT_EQ(doc.analysis_results.GetSize(), 1);
  EXPECT_EQ(mv_list_at<Mv_Results_Analysis>(doc.analysis_results, 0)->kind, 17);
  EXPECT_EQ(mv_list_at<Mv_Analysis_Information>(doc.analyses, 0)->kind, 17);
  EXPECT_EQ(doc.removed_items, std::vector<int>{3});
  // The selection is cleared even though the results of the selected kind 17 are still there.
  EXPECT_EQ(doc.current_analysis_kind, -1);

  // The call returns false while mesh_result is 0, so a caller can tell whether there was
  // something to discard.
  EXPECT_FALSE(doc.discard_mesh());  // no mesh
  doc.mesh_result = 1;
  mv_list_append(doc.mesh_elements, new Mv_Point2D);
  // The node loads are an array of lists; filling one in the middle shows that the clearing goes
  // beyond the first.
  mv_list_append(doc.node_loads[9], new Mv_Point2D);
  auto* wall = add<Mv_Topology_Wall>(doc.walls, 1);
  wall->link_flag_1 = wall->link_flag_2 = 1;
  EXPECT_TRUE(doc.discard_mesh());
  EXPECT_EQ(doc.mesh_result, 0);
  EXPECT_EQ(doc.mesh_elements.GetSize(), 0);
  EXPECT_EQ(doc.node_loads[9].GetSize(), 0);
  // The link flags of the walls belong to the mesh derivation, so they are reset with it while the
  // wall itself stays.
  EXPECT_EQ(wall->link_flag_1, 0);
  EXPECT_EQ(wall->link_flag_2, 0);
  // The results of kind 17 that survived above go now, since they rest on the mesh.
  EXPECT_EQ(doc.analysis_results.GetSize(), 0);
  EXPECT_TRUE(doc.modified);
  // One item was removed above, and discarding removes the items of all 17 kinds, including those
  // that had no results.
  EXPECT_EQ(doc.removed_items.size(), 1u + 17u);  // every kind's tree item
}

TEST(MvDocumentEdits, ModelExtent) {
  TestDorsellDoc doc;
  double x0, y0, z0, x1, y1, z1;
  doc.get_model_extent(x0, y0, z0, x1, y1, z1);
  // A model without walls leaves the limits inverted, the minimum at the largest double and the
  // maximum at its negative. Callers have to expect this before they compute a size from them.
  EXPECT_EQ(x0, 1.7976931348623157e308);
  EXPECT_EQ(z1, -1.7976931348623157e308);
  auto* a = add<Mv_Topology_Wall>(doc.walls, 1);
  a->length = 10.0;
  a->height = 3.0;
  auto* b = add<Mv_Topology_Wall>(doc.walls, 2);
  // Wall 2 sets the plan limits: half its length is 50, so x runs from 1 - 50 = -49 to 1 + 50 = 51
  // and y from -50 to 50. Wall 1 reaches only 5 from the origin and stays inside.
  b->length = 100.0;
  b->xg = 1.0;
  b->rotation = 90.0;  // the square of its length whatever its rotation
  b->z0 = 3.0;
  b->height = 2.5;
  doc.get_model_extent(x0, y0, z0, x1, y1, z1);
  EXPECT_EQ(x0, -49.0);
  EXPECT_EQ(x1, 51.0);
  EXPECT_EQ(y0, -50.0);
  EXPECT_EQ(y1, 50.0);
  EXPECT_EQ(z0, 0.0);
  // The top is that of the upper wall: base 3.0 plus height 2.5.
  EXPECT_EQ(z1, 5.5);
  EXPECT_EQ(doc.get_model_top(), 5.5);
}

TEST(MvDocumentLife, NewProjectAfterAProject) {
  TestDorsellDoc doc;
  doc.general_info.description = "House";
  doc.general_info.company = "Firm";
  // Zeroed so that the check at the end shows the date being set anew.
  doc.general_info.date = 0;
  add<Mv_Topology_Wall>(doc.walls, 1);
  add<Mv_Material_Brick>(doc.bricks, 2);
  mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
  mv_list_append(doc.mesh_nodes, new Mv_Point2D);
  doc.mesh_result = 1;
  // Every value from here on differs from what a new project has, so a field that the reset
  // forgets shows up in the checks.
  doc.next_object_id = doc.next_material_id = doc.next_ceiling_load_id = doc.next_ceiling_number = 9;
  doc.storey_height = 3.1;
  doc.current_analysis_kind = 4;
  doc.analyses_settings.maximum_steps = 5;
  doc.analysis_types.flags[16] = 1;
  // The catalogue has to be filled before the reset: it outlives the old project, and its mortars
  // are copied into the new one.
  add<Mv_Material_Mortar>(doc.catalogue_mortars, 50, "Cat");
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(doc.walls.GetSize(), 0);
  EXPECT_EQ(doc.bricks.GetSize(), 0);
  EXPECT_EQ(doc.mesh_nodes.GetSize(), 0);
  EXPECT_EQ(doc.mesh_result, 0);
  EXPECT_EQ(doc.analysis_results.GetSize(), 0);
  EXPECT_EQ(doc.next_object_id, 1);
  EXPECT_EQ(doc.next_ceiling_load_id, 1);
  EXPECT_EQ(doc.next_ceiling_number, 1);
  EXPECT_EQ(doc.next_material_id, 2);  // after the catalogue's mortar, which took 1
  ASSERT_EQ(doc.mortars.GetSize(), 1);
  EXPECT_STREQ(mv_list_at<Mv_Material_Mortar>(doc.mortars, 0)->name, "Cat");
  EXPECT_EQ(mv_list_at<Mv_Material_Mortar>(doc.mortars, 0)->id, 1);
  EXPECT_EQ(doc.storey_height, 2.7);
  EXPECT_EQ(doc.current_analysis_kind, -1);
  EXPECT_EQ(doc.analyses_settings.maximum_steps, 2000);
  EXPECT_EQ(doc.vertical_load_steps, 1);
  EXPECT_EQ(doc.maximum_relative_step_length, 5.0);
  EXPECT_EQ(doc.minimum_relative_step_length, 0.1);
  // A new project starts with the flags 0, 2, 8 and 10 set. Flag 16, switched on above, must be
  // off again.
  const int enabled[17] = {1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(doc.analysis_types.flags[i], enabled[i]) << i;
  // The description and the company carry over to the new project, unlike the date.
  EXPECT_STREQ(doc.general_info.description, "House");
  EXPECT_STREQ(doc.general_info.company, "Firm");
  EXPECT_NE(doc.general_info.date, 0);
}

TEST(MvDocumentLife, FileTitle) {
  // The title ends at the last dot, so "a.b.mrv" keeps "a.b". The next case has no extension and
  // gives an empty title, so a name needs its extension before it is passed here.
  EXPECT_STREQ(get_file_title("C:\\P\\a.b.mrv"), "a.b");
  EXPECT_STREQ(get_file_title("C:\\P\\House"), "");
  EXPECT_STREQ(get_file_title("/home/p/House.mrv"), "House");
  EXPECT_STREQ(get_file_title("House.mrv"), "House");
}

TEST(MvDocumentLife, SaveNamesKeepOneExtension) {
  TempFolder folder;
  const struct {
    const char* given;
    const char* written;
  } cases[] = {{"House", "House.mrv"}, {"House.mrv", "House.mrv"}, {"House.MRV", "House.MRV"}};
  // The first two rows write the same file, one with the extension added and one with it given.
  // The third shows that an extension in capitals is recognised and kept.
  for (const auto& c : cases) {
    TestDorsellDoc doc;
    ASSERT_TRUE(doc.DoSave(folder.file(c.given).c_str(), 1)) << c.given;
    EXPECT_TRUE(exists(folder.file(c.written))) << c.given;
    EXPECT_STREQ(doc.path_name, folder.file(c.written).c_str());
    // The title is built with a lower-case extension even if the file has another: House.MRV is
    // shown as House.mrv. The written name is used because "House" alone would give an empty
    // title.
    EXPECT_EQ(std::string(doc.title.GetString()), get_file_title(c.written).GetString() + std::string(".mrv"));
    EXPECT_FALSE(exists(folder.file(std::string(c.written) + ".mrv")));
  }
  EXPECT_FALSE(exists(folder.file("House.mrv.mrv")));
  // Without a path the name is asked for; cancelling writes nothing.
  TestDorsellDoc doc;
  EXPECT_FALSE(doc.DoSave("", 1));
  // A save that fails is reported and leaves the document's file alone.
  EXPECT_FALSE(doc.save_document(folder.file("missing/x.mrv").c_str(), 1));
  // The one message comes from the failed save; the cancelled one before it adds none.
  EXPECT_EQ(doc.messages.size(), 1u);
  EXPECT_STREQ(doc.path_name, "");
}

TEST(MvDocumentLife, OpenReplacesTheProject) {
  TempFolder folder;
  const std::string path = folder.file("Good.mrv");
  {
    TestDorsellDoc doc;
    doc.general_info.description = "Good";
    add<Mv_Topology_Wall>(doc.walls, 5)->length = 4.5;
    ASSERT_TRUE(doc.save_document(path.c_str(), 1));
  }
  TestDorsellDoc doc;
  // The window, the brick and the counter are leftovers that the file does not contain. They must
  // be gone after opening, which shows that the project is replaced and not merged.
  add<Mv_Topology_Window>(doc.windows, 1);
  add<Mv_Material_Brick>(doc.bricks, 1);
  doc.next_material_id = 7;
  doc.current_analysis_kind = 3;
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << (doc.messages.empty() ? "" : doc.messages[0].first);
  EXPECT_STREQ(doc.general_info.description, "Good");
  ASSERT_EQ(doc.walls.GetSize(), 1);
  EXPECT_EQ(mv_list_at<Mv_Topology_Wall>(doc.walls, 0)->length, 4.5);
  EXPECT_EQ(doc.windows.GetSize(), 0);
  EXPECT_EQ(doc.bricks.GetSize(), 0);
  EXPECT_EQ(doc.next_material_id, 1);
  EXPECT_EQ(doc.current_analysis_kind, -1);
  EXPECT_STREQ(doc.path_name, path.c_str());
  EXPECT_STREQ(doc.title, "Good.mrv");

  // Unsaved changes: Cancel keeps the project, No drops the changes and opens.
  doc.set_modified();
  // The answer 2 is Cancel. The open returns false and the wall is still there.
  doc.answers = {2};
  EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
  EXPECT_EQ(doc.walls.GetSize(), 1);
  doc.answers = {MV_IDNO};
  EXPECT_TRUE(doc.OnOpenDocument(path.c_str()));
  // Opening clears the modified flag, as the document now equals its file.
  EXPECT_FALSE(doc.modified);
  // Never during an analysis.
  doc.running = true;
  EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
  EXPECT_EQ(doc.messages.back().first,
            "Execution in progress ... It is necessary to stop all analyses and redo the current operation.");
}

// Mend: a file that fails to load leaves an untitled empty project, so that a later
// save cannot write the half-read project over the previous project's file.
TEST(MvDocumentLife, FailedLoadLeavesAnUntitledEmptyProject) {
  TempFolder folder;
  const std::string good = folder.file("Good.mrv");
  const std::string bad = folder.file("Bad.mrv");
  // Supplies the catalogue directly, so the test can see that it is loaded again after the failed
  // open without needing catalogue files.
  struct CatalogueDoc : TestDorsellDoc {
    void load_catalogues(const CString&, const CString&) override {
      add<Mv_Material_Mortar>(catalogue_mortars, 1, "Catalogue mortar");
    }
  } doc;
  doc.general_info.description = "Good";
  add<Mv_Topology_Wall>(doc.walls, 5);
  add<Mv_Topology_Wall>(doc.walls, 6);
  ASSERT_TRUE(doc.save_document(good.c_str(), 1));
  const std::string good_bytes = read_all(good);
  // A file whose wall list stops inside its second wall.
  {
    std::ofstream out(bad, std::ios::binary);
    // Cutting at the end leaves the beginning intact, so reading fails only after part of the
    // project has already been taken in.
    out << good_bytes.substr(0, good_bytes.size() - 20);
  }
  // The good file is opened first so that the document carries its path: this is the path that a
  // save after the failed open must no longer use.
  ASSERT_TRUE(doc.OnOpenDocument(good.c_str()));
  EXPECT_FALSE(doc.OnOpenDocument(bad.c_str()));
  EXPECT_EQ(doc.walls.GetSize(), 0);
  EXPECT_STREQ(doc.path_name, "");
  EXPECT_STREQ(doc.title, "Untitled");
  EXPECT_FALSE(doc.messages.empty());
  // The new project has the country's catalogue again, and its mortars.
  ASSERT_EQ(doc.mortars.GetSize(), 1);
  EXPECT_STREQ(mv_list_at<Mv_Material_Mortar>(doc.mortars, 0)->name, "Catalogue mortar");
  // The save asks for a name (here cancelled) instead of overwriting Good.mrv.
  doc.save_command();
  EXPECT_EQ(read_all(good), good_bytes);
  // A file that does not exist must also leave the good file's bytes untouched.
  EXPECT_FALSE(doc.OnOpenDocument(folder.file("none.mrv").c_str()));
  EXPECT_EQ(read_all(good), good_bytes);
}

TEST(MvDocumentLife, ChangeLog) {
  TestDorsellDoc doc;
  // Equal values are no change: the returned text is empty and nothing is logged.
  EXPECT_STREQ(doc.log_value_change("ag", 2.5, 2.5, "Seismic"), "");
  EXPECT_TRUE(doc.log.empty());
  EXPECT_STREQ(doc.log_value_change("ag", 0.25, 0.3, "Seismic"), "Seismic: ag: 0.25 -> 0.3");
  EXPECT_STREQ(doc.log_value_change("fk", 1.0, 2.0, ""), "fk: 1 -> 2");
  // NaN never compares equal to itself, so a pair of them counts as a change and is logged.
  EXPECT_STREQ(doc.log_value_change("x", NAN, NAN, ""), "x: nan -> nan");
  ASSERT_EQ(doc.log.size(), 3u);
  // The log entry ends with a line break that the returned text lacks.
  EXPECT_EQ(doc.log[0], "Seismic: ag: 0.25 -> 0.3\n");
  // Line breaks inside the text are removed and one is put at the end, so an entry stays on one
  // line.
  EXPECT_STREQ(doc.log_change("a\nb"), "ab\n");
}

TEST(MvDocumentLife, StartUpSettings) {
  {
    // First start: the country and the language are written.
    TestDorsellDoc doc;
    // The folder is stored with quotes and a trailing slash; both are stripped, as the expected
    // value shows.
    doc.folder = "\"/opt/morvane/\"";
    doc.settings["InstallerLanguage"] = "1043";
    ASSERT_TRUE(doc.initialize());
    EXPECT_STREQ(doc.installation_folder, "/opt/morvane");
    EXPECT_STREQ(doc.country, "Austria");
    EXPECT_EQ(doc.settings["MorvaneCountry"], "Austria");
    EXPECT_EQ(doc.language, 19);
    EXPECT_EQ(doc.int_settings["MorvaneLanguage"], 19);
    EXPECT_STREQ(doc.interface_font, "Tahoma");
  }
  {
    TestDorsellDoc doc;
    // An older country name is mapped to the present one, and a stored language is used without an
    // installer language.
    doc.settings["MorvaneCountry"] = "Romania CR6+P100";
    doc.int_settings["MorvaneLanguage"] = 1032;
    ASSERT_TRUE(doc.initialize());
    EXPECT_STREQ(doc.country, "Romania CR6+P100 2006");
    EXPECT_EQ(doc.language, 1032);
    EXPECT_STREQ(doc.interface_font, "Tahoma Greek");
  }
  // The C locale belongs to the whole process. It is put back so that a language's decimal comma
  // cannot change how later tests read or print numbers.
  std::setlocale(LC_ALL, "C");
  const struct {
    const char* text;
    int language;
  } installer[] = {{"1043", 19}, {"1026", 1026}, {"1031", 1031}, {"1033", 2057}, {"", 2057}, {"10430", 2057}};
  // The whole text has to match: "10430" starts like the Dutch code but gets the default 2057, as
  // does an empty text.
  for (const auto& c : installer) EXPECT_EQ(map_installer_language(c.text), c.language) << c.text;
}

// A stored value of the wrong type is the user's: the start uses the built-in value and
// leaves the stored one as it is; only a missing value gets the default written.
TEST(MvDocumentLife, StartUpKeepsSettingsOfAnotherType) {
  // The settings are given and expected as two maps, one per stored type, so a name can be present
  // with the wrong type.
  struct Case {
    const char* name;
    std::map<std::string, std::string> texts;
    std::map<std::string, int> numbers;
    const char* country;
    int language;
    std::map<std::string, std::string> texts_after;
    std::map<std::string, int> numbers_after;
  };
  // The first row keeps the number 5 and runs with Austria. In the second the text "German" is
  // passed over for the installer's 1031, which is used but not stored. In the third the numeric
  // installer value is not read, and the two missing settings get their defaults written.
  const Case cases[] = {
      {"country stored as a number", {}, {{"MorvaneCountry", 5}, {"MorvaneLanguage", 1040}}, "Austria", 1040,
       {}, {{"MorvaneCountry", 5}, {"MorvaneLanguage", 1040}}},
      {"language stored as a text",
       {{"MorvaneCountry", "Italy"}, {"MorvaneLanguage", "German"}, {"InstallerLanguage", "1031"}},
       {},
       "Italy",
       1031,
       {{"MorvaneCountry", "Italy"}, {"MorvaneLanguage", "German"}, {"InstallerLanguage", "1031"}},
       {}},
      {"installer language stored as a number", {}, {{"InstallerLanguage", 1031}}, "Austria", 2057,
       {{"MorvaneCountry", "Austria"}}, {{"InstallerLanguage", 1031}, {"MorvaneLanguage", 2057}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDorsellDoc doc;
    doc.settings = c.texts;
    doc.int_settings = c.numbers;
    ASSERT_TRUE(doc.initialize());
    EXPECT_STREQ(doc.country, c.country);
    EXPECT_EQ(doc.language, c.language);
    // The maps are compared whole, so a default written where a value of another type exists fails
    // the test.
    EXPECT_EQ(doc.settings, c.texts_after);
    EXPECT_EQ(doc.int_settings, c.numbers_after);
  }
  std::setlocale(LC_ALL, "C");
}

TEST(MvDocumentLife, LocaleTables) {
  // Locale and character set are looked up separately: 1033 and 2074 share the locale "English"
  // but have the character sets 0 and 238.
  const struct {
    int language;
    const char* locale;
    int charset;
  } cases[] = {{19, "Dutch", 0},         {1026, "Bulgarian", 204},
               {1029, "Czech", 238},     {1032, "Greek", 161},
               {1050, "Croatian", 238},  {6170, "Croatian", 238},
               {2057, "English_United Kingdom", 0}, {3079, "German_Austria", 0},
               {1033, "English", 0},     {2074, "English", 238}};
  for (const auto& c : cases) {
    // The call also changes the locale of the process, hence the reset after the loop.
    EXPECT_STREQ(set_c_locale_for_language(c.language), c.locale) << c.language;
    EXPECT_EQ(get_rtf_charset(c.language), c.charset) << c.language;
  }
  std::setlocale(LC_ALL, "C");
}

TEST(MvDocumentLife, CodeAnnexNames) {
  TempFolder folder;
  TestDorsellDoc doc;
  doc.installation_folder = folder.path.c_str();
  // A missing file gives an empty list. That result must not be kept, as the same document finds
  // the names once the file is there.
  EXPECT_TRUE(read_code_annex_names(doc).empty());
  std::system(("mkdir -p '" + folder.file("Database") + "'").c_str());
  {
    std::ofstream out(folder.file("Database/building_standards.csv"));
    // The country names start in the fourth column of the header line. That line ends in a
    // carriage return, which must not become part of "Germany".
    out << "key;description;;Austria;Germany\r\ngamma;x;1;2\n";
  }
  const std::vector<CString>& names = read_code_annex_names(doc);
  ASSERT_EQ(names.size(), 2u);
  // The last column comes first in the list.
  EXPECT_STREQ(names[0], "Germany");
  EXPECT_STREQ(names[1], "Austria");
  // Covers both calls, so the missing file was not reported either.
  EXPECT_TRUE(doc.messages.empty());
}
