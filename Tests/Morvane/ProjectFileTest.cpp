// The project file: a project saved, opened and saved again gives the same bytes, with
// every item read back; the integrity sequence, the storey-height and country
// upgrades, the material-id repair of old files; files naming a class that is not the
// project's, or holding damaged counts, are refused without creating anything else.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "Analysis/MvEngineInputWriter.h"
#include "DocumentTestSupport.h"
#include "Project/MvMesh.h"
#include "Project/MvCeiling.h"
#include "Project/MvArchiveText.h"
#include "Project/MvCeilingLoad.h"

namespace {

using mv_test::add;

// The document with the project file's own layout.
class FileDoc : public mv_test::TestDorsellDoc {
 public:
  void Serialize(CArchive& ar) override { CDorsellDoc::Serialize(ar); }
};

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/mv_file_XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void write_all(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A project with something in every list the document holds.
void fill_project(CDorsellDoc& doc) {
  doc.general_info.description = "House";
  doc.general_info.customer = "C";
  doc.general_info.designer = "D";
  doc.general_info.company = "Firm";
  doc.analysis_parameters.standard_name = "Austria";
  doc.building_standard.name = "Austria";
  doc.analysis_parameters.crack_coefficient = 0.5;
  doc.analysis_parameters.load_eccentricity = 5.0;
  doc.seismic_parameters.damping = 5.0;
  doc.seismic_parameters.TC = 0.5;
  add<Mv_Material_Brick>(doc.bricks, 1, "Brick");
  add<Mv_Material_Mortar>(doc.mortars, 2, "Mortar");
  add<Mv_Material_Reinforcement>(doc.reinforcements, 3, "B500");
  add<Mv_Material_Concrete>(doc.concretes, 4, "C25/30");
  auto* masonry = add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 5, "Masonry");
  masonry->brick_id = 1;
  masonry->mortar_id = 2;
  add<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, 6, "RM");
  add<Mv_Material_ReinforcedConcrete>(doc.reinforced_concrete, 7, "RC")->concrete_id = 4;
  add<Mv_Material_Lintel>(doc.lintels, 8, "Lintel")->concrete_id = 4;
  add<Mv_Material_RCRing>(doc.rc_rings, 9, "Ring")->concrete_id = 4;
  doc.next_material_id = 10;
  auto* wall = add<Mv_Topology_Wall>(doc.walls, 1, "W1");
  wall->length = 5.0;
  wall->material_id = 5;
  add<Mv_Topology_Window>(doc.windows, 2, "Win")->material_id = 5;
  auto* ceiling = mv_list_append(doc.ceilings, new Mv_Topology_Ceiling);
  ceiling->id = 3;
  ceiling->level = 2.9;
  auto* load = mv_list_append(doc.ceiling_loads, new Mv_CeilingLoad);
  load->id = 1;
  doc.next_ceiling_number = 2;
  auto* node = mv_list_append(doc.mesh_nodes, new Mv_Mesh_Node(0.5, 1.5, 3.0));
  node->id = 1;
  node->support = 1;
  auto* element = mv_list_append(doc.mesh_elements, new Mv_Mesh_Element);
  element->id = 2;
  element->node_i = 1;
  element->geometry_id = 1;
  auto* geometry = mv_list_append(doc.mesh_geometries, new Mv_Mesh_Geometry);
  geometry->id = 1;
  geometry->width = 0.3;
  geometry->bar_material_ids.Add(3.0);
  geometry->bar_areas.Add(1e-4);
  geometry->bar_z.Add(0.1);
  geometry->bar_y.Add(0.2);
  auto* link = mv_list_append(doc.mesh_rigid_links, new Mv_Mesh_RigidLink);
  link->nodes.Add(1);
  for (int list = 0; list < CDorsellDoc::NODE_LOAD_LIST_COUNT; ++list)
    mv_list_append(doc.node_loads[list], new Mv_Mesh_NodeLoad(1, -10.0 * (list + 1), list % 6 + 1));
  doc.mesh_result = 1;
  doc.generator_section.master_nodes = {1};
  doc.generator_section.link_modulus = 2e6;
  doc.analysis_types.set_new_project_defaults();
  doc.build_analyses_list();
  doc.next_object_id = 4;
  doc.next_ceiling_load_id = 2;
  doc.storey_height = 3.1;
  doc.country = "Austria";
}

// The offset of the ten int32 values 0..9 in the bytes.
std::size_t integrity_offset(const std::string& bytes) {
  std::string pattern;
  for (int32_t i = 0; i < 10; ++i) pattern.append(reinterpret_cast<const char*>(&i), 4);
  return bytes.rfind(pattern);
}

TEST(MvProjectFile, SavedOpenedAndSavedAgainGivesTheSameBytes) {
  TempFolder folder;
  const std::string first = folder.file("house.mrv"), second = folder.file("again.mrv");
  {
    FileDoc doc;
    fill_project(doc);
    ASSERT_TRUE(doc.save_document(first.c_str(), 1));
  }
  FileDoc doc;
  doc.batch = false;
  ASSERT_TRUE(doc.OnOpenDocument(first.c_str())) << (doc.messages.empty() ? "" : doc.messages[0].first);
  EXPECT_TRUE(doc.messages.empty()) << doc.messages[0].first;
  EXPECT_EQ(doc.general_info.version, 119);
  EXPECT_STREQ(doc.general_info.company, "Firm");
  EXPECT_EQ(doc.analysis_parameters.load_eccentricity, 5.0);
  EXPECT_EQ(doc.seismic_parameters.TC, 0.5);
  for (const Mv_ObjectList* list : {&doc.bricks, &doc.mortars, &doc.reinforcements, &doc.concretes,
                                    &doc.plain_masonry, &doc.reinforced_masonry, &doc.reinforced_concrete,
                                    &doc.lintels, &doc.rc_rings, &doc.walls, &doc.windows, &doc.ceilings,
                                    &doc.ceiling_loads, &doc.mesh_nodes, &doc.mesh_elements, &doc.mesh_geometries,
                                    &doc.mesh_rigid_links})
    EXPECT_EQ(list->GetSize(), 1);
  ASSERT_EQ(doc.node_loads[9].GetSize(), 1);
  EXPECT_EQ(mv_list_at<Mv_Mesh_NodeLoad>(doc.node_loads[9], 0)->value, -100.0);
  EXPECT_EQ(mv_list_at<Mv_Mesh_NodeLoad>(doc.node_loads[1], 0)->value, -20.0);
  EXPECT_EQ(mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, 0)->support, 1);
  EXPECT_EQ(doc.analyses.GetSize(), 2);
  EXPECT_EQ(doc.analysis_results.GetSize(), 2);
  EXPECT_EQ(doc.next_material_id, 10);
  EXPECT_EQ(doc.next_object_id, 4);
  EXPECT_EQ(doc.next_ceiling_number, 2);
  EXPECT_EQ(doc.storey_height, 3.1);
  EXPECT_STREQ(doc.country, "Austria");
  EXPECT_EQ(doc.mesh_result, 1);
  EXPECT_EQ(doc.generator_section.link_modulus, 2e6);
  EXPECT_EQ(doc.generator_section.master_nodes, std::vector<int32_t>{1});
  ASSERT_TRUE(doc.save_document(second.c_str(), 1));
  const std::string a = read_all(first), b = read_all(second);
  EXPECT_GT(a.size(), 1000u);
  std::size_t first_difference = 0;
  while (first_difference < a.size() && first_difference < b.size() && a[first_difference] == b[first_difference])
    ++first_difference;
  EXPECT_TRUE(a == b) << a.size() << " / " << b.size() << " bytes, first difference at " << first_difference;
  // The file starts with the general information's schema, the version, then ZKObject's 2.
  ASSERT_GE(a.size(), 8u);
  EXPECT_EQ(std::memcmp(a.data(), "\x77\0\0\0\x02\0\0\0", 8), 0);
}

TEST(MvProjectFile, DamagedIntegritySequenceIsReportedOncePerValue) {
  TempFolder folder;
  const std::string path = folder.file("house.mrv");
  {
    FileDoc doc;
    fill_project(doc);
    ASSERT_TRUE(doc.save_document(path.c_str(), 1));
  }
  std::string bytes = read_all(path);
  const std::size_t at = integrity_offset(bytes);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 8 * 4] = 9;  // 0 1 2 3 4 5 6 7 9 9
  write_all(path, bytes);
  for (bool batch : {false, true}) {
    FileDoc doc;
    doc.batch = batch;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.messages.size(), batch ? 0u : 1u);
    if (!batch) EXPECT_EQ(doc.messages[0].first, "Bad checksum, please contact distributor.");
    EXPECT_EQ(doc.walls.GetSize(), 1);
  }
}

TEST(MvProjectFile, StoreyHeightAndCountryUpgrades) {
  TempFolder folder;
  const std::string path = folder.file("old.mrv");
  {
    FileDoc doc;
    fill_project(doc);
    doc.storey_height = 20000.0;
    doc.country = "Great Britain";
    ASSERT_TRUE(doc.save_document(path.c_str(), 1));
  }
  FileDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
  EXPECT_EQ(doc.storey_height, 2.7);
  EXPECT_STREQ(doc.country, "Austria");
  EXPECT_STREQ(doc.analysis_parameters.standard_name, "Austria");
  EXPECT_STREQ(doc.building_standard.name, "Austria");
}

// Replaces the first stored class name (int32 length, then the name) by another.
std::string rename_class(std::string bytes, const std::string& from, const std::string& to) {
  int32_t length = static_cast<int32_t>(from.size());
  const std::string old_record = std::string(reinterpret_cast<const char*>(&length), 4) + from;
  length = static_cast<int32_t>(to.size());
  const std::string new_record = std::string(reinterpret_cast<const char*>(&length), 4) + to;
  const std::size_t at = bytes.find(old_record);
  if (at != std::string::npos) bytes.replace(at, old_record.size(), new_record);
  return bytes;
}

TEST(MvProjectFile, OnlyTheProjectsClassesAreCreated) {
  TempFolder folder;
  const std::string path = folder.file("house.mrv");
  {
    FileDoc doc;
    fill_project(doc);
    ASSERT_TRUE(doc.save_document(path.c_str(), 1));
  }
  const std::string good = read_all(path);
  const struct {
    const char* from;
    const char* to;
  } cases[] = {
      {"Mv_Topology_Wall", "ZKFEModel"},       // an engine class, registered and creatable
      {"Mv_Topology_Wall", "Mv_Mesh_Node"},    // a project class in another list
      {"Mv_Mesh_Node", "Mv_Topology_Window"},  // the same in a mesh list
      {"Mv_Topology_Wall", "NoSuchClass"},
  };
  for (const auto& c : cases) {
    const std::string bad = rename_class(good, c.from, c.to);
    ASSERT_NE(bad, good) << c.from;
    write_all(path, bad);
    FileDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str())) << c.to;
    EXPECT_EQ(doc.walls.GetSize(), 0) << c.to;
    EXPECT_EQ(doc.mesh_nodes.GetSize(), 0) << c.to;
  }
}

TEST(MvProjectFile, DamagedCountsAndLengthsEndTheLoad) {
  TempFolder folder;
  const std::string path = folder.file("house.mrv");
  {
    FileDoc doc;
    fill_project(doc);
    ASSERT_TRUE(doc.save_document(path.c_str(), 1));
  }
  const std::string good = read_all(path);
  // The company "Firm" as a wide string: 0xFF 0xFFFE, length 4, UTF-16; its length
  // becomes 0xFFFFFFFE characters (32-bit form), far beyond the file.
  const std::string firm("\xFF\xFE\xFF\x04" "F\0i\0r\0m\0", 12);
  std::size_t at = good.find(firm);
  ASSERT_NE(at, std::string::npos);
  std::string bad = good;
  bad.replace(at, 4, std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE\xFF\xFF\xFF", 13));
  write_all(path, bad);
  {
    FileDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
  }
  const int32_t length = 16;
  const std::string wall_name = std::string(reinterpret_cast<const char*>(&length), 4) + "Mv_Topology_Wall";
  at = good.find(wall_name);
  ASSERT_NE(at, std::string::npos);
  // Before the name: the count (16-bit), the holder's empty note (one byte) and the class
  // tag (int32). A count of 0x7FFFFFFF walls (0xFFFF, then 32 bits) is more than the file holds.
  ASSERT_EQ(good.substr(at - 7, 2), std::string("\x01\x00", 2));
  bad = good;
  bad.replace(at - 7, 2, std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6));
  write_all(path, bad);
  {
    FileDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.walls.GetSize(), 0);
  }
  // Truncating the file inside the wall record ends the load too.
  write_all(path, good.substr(0, at + 10));
  {
    FileDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.walls.GetSize(), 0);
  }
}

// A refused file leaves an untitled empty project: neither the texts of the project
// open before nor what was read of the damaged file describe it.
TEST(MvProjectFile, ARefusedOpenLeavesNoProjectTexts) {
  TempFolder folder;
  const std::string good = folder.file("house.mrv"), cut = folder.file("cut.mrv");
  {
    FileDoc doc;
    fill_project(doc);
    ASSERT_TRUE(doc.save_document(good.c_str(), 1));
  }
  const std::string bytes = read_all(good);
  // Cut after the general information, inside the records that follow it.
  const std::size_t firm = bytes.find(std::string("F\0i\0r\0m\0", 8));
  ASSERT_NE(firm, std::string::npos);
  write_all(cut, bytes.substr(0, firm + 40));
  FileDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(good.c_str()));
  ASSERT_EQ(std::string(doc.general_info.customer.GetString()), "C");
  EXPECT_FALSE(doc.OnOpenDocument(cut.c_str()));
  EXPECT_EQ(std::string(doc.title.GetString()), "Untitled");
  EXPECT_TRUE(doc.path_name.IsEmpty());
  for (const CString* text : {&doc.general_info.description, &doc.general_info.customer,
                              &doc.general_info.designer, &doc.general_info.company})
    EXPECT_TRUE(text->IsEmpty()) << text->GetString();
  EXPECT_EQ(doc.general_info.version, MV_PROJECT_FILE_VERSION);
  EXPECT_EQ(doc.walls.GetSize(), 0);
}

// A file of a newer version is refused with its version, and is left as it was.
TEST(MvProjectFile, AFileOfANewerVersionIsRefusedAndKept) {
  TempFolder folder;
  const std::string good = folder.file("house.mrv"), newer = folder.file("newer.mrv");
  {
    FileDoc doc;
    fill_project(doc);
    ASSERT_TRUE(doc.save_document(good.c_str(), 1));
  }
  std::string bytes = read_all(good);
  // The version is the schema of the general information, the first class of the file.
  const std::size_t at = bytes.find(std::string("\x77\0\0\0", 4));
  ASSERT_NE(at, std::string::npos);
  bytes[at] = '\x78';
  write_all(newer, bytes);
  FileDoc doc;
  EXPECT_FALSE(doc.OnOpenDocument(newer.c_str()));
  EXPECT_NE(std::string(doc.file_error.GetString()).find("newer version of the program (project file version 120"),
            std::string::npos)
      << doc.file_error.GetString();
  EXPECT_EQ(std::string(doc.title.GetString()), "Untitled");
  EXPECT_EQ(read_all(newer), bytes);
}

// A file of version 7, written piece by piece in that version's layout: analysis
// parameters without the concrete drifts, P_d and P_F; no seismic parameters, standard,
// reserved list, ceiling number, mesh lists or generator section; the analysis types,
// analyses and results; the counters and the storey height; nothing after them.
TEST(MvProjectFile, VersionSevenHasNoMeshButItsAnalyses) {
  TempFolder folder;
  const std::string path = folder.file("v7.mrv");
  {
    FileDoc doc;
    Mv_ObjectList empty;
    Mv_AnalysisTypes types;
    types.flags[0] = types.flags[2] = 1;
    std::string bytes;
    {
      CFile file;
      ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
      CArchive ar(&file, CArchive::store);
      ZKObject::class_version_heap_ptr->RemoveAll();
      ZKObject::class_name_heap_ptr->RemoveAll();
      doc.general_info.description = "Old";
      doc.general_info.Serialize(ar);  // version 119, patched to 7 below
      mv_serialize_text(ar, doc.analysis_parameters.standard_name = "Austria");
      CString importance = "II";
      mv_serialize_text(ar, importance);
      ar << int32_t(0);
      for (double drift : {0.008, 0.004, 0.005, 0.009, 0.0045, 0.0055}) ar << drift;
      ar << 0.5 << 1.0;  // coefficient of cracks, importance factor
      for (int i = 0; i < 13; ++i) empty.Serialize(ar);  // 9 material lists, walls .. ceiling loads
      Mv_Analyses_Settings settings;
      settings.ZKObject::Serialize(ar);
      ar << int32_t(1) << int32_t(321) << int32_t(45) << int32_t(12) << 0.02 << 0.03 << int32_t(0) << 0.0004
         << 0.05 << int32_t(0);
      types.Serialize(ar);
      empty.Serialize(ar);
      empty.Serialize(ar);
      ar << int32_t(11) << int32_t(12) << int32_t(13) << 3.3;
      ar.Close();
      file.Close();
    }
    bytes = read_all(path);
    ASSERT_EQ(bytes.substr(0, 4), std::string("\x77\0\0\0", 4));
    bytes[0] = 7;
    write_all(path, bytes);
  }
  FileDoc doc;
  doc.batch = false;
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << (doc.messages.empty() ? "" : doc.messages[0].first);
  EXPECT_TRUE(doc.messages.empty());
  EXPECT_EQ(doc.general_info.version, 7);
  EXPECT_STREQ(doc.general_info.description, "Old");
  EXPECT_EQ(doc.analysis_parameters.reinforced_masonry_shear_drift, 0.0045);
  EXPECT_EQ(doc.analysis_parameters.load_eccentricity, 0.05);
  EXPECT_EQ(doc.analyses_settings.maximum_steps, 321);
  EXPECT_EQ(doc.analyses_settings.energy_tolerance, 0.0004);
  EXPECT_EQ(doc.analysis_types.flags[2], 1);
  EXPECT_EQ(doc.next_object_id, 11);
  EXPECT_EQ(doc.next_material_id, 12);
  EXPECT_EQ(doc.next_ceiling_load_id, 13);
  EXPECT_EQ(doc.storey_height, 3.3);
  EXPECT_EQ(doc.next_ceiling_number, 1);  // no ceilings, version <= 82
  EXPECT_EQ(doc.mesh_nodes.GetSize(), 0);
  EXPECT_EQ(doc.calculate_defaults_adjusted, 0);  // no mesh and no results: nothing asked
}

// Files older than version 118 offer to delete the mesh (30747) or, without a mesh, the
// results (30748); No keeps everything and the question comes again at the next open.
TEST(MvProjectFile, CalculateDefaultsOfOldFiles) {
  const std::string remesh = "Warning: Re-mesh the structure prior any calculation or results browsing.";
  const std::string recalculate = "Warning: Re-calculate analyses prior any results browsing.";
  {
    FileDoc doc;
    fill_project(doc);
    doc.general_info.version = 117;
    doc.vertical_load_steps = 4;
    doc.answers = {MV_IDNO};
    EXPECT_EQ(doc.adjust_calculate_defaults(), 1);
    ASSERT_EQ(doc.messages.size(), 1u);
    EXPECT_EQ(doc.messages[0].first.substr(0, remesh.size()), remesh);
    EXPECT_EQ(doc.messages[0].second, 4);
    EXPECT_EQ(doc.mesh_nodes.GetSize(), 1);
    EXPECT_EQ(doc.analysis_results.GetSize(), 2);
    EXPECT_EQ(doc.vertical_load_steps, 4);
    // Once set, the flag answers without asking.
    EXPECT_EQ(doc.adjust_calculate_defaults(), 1);
    EXPECT_EQ(doc.messages.size(), 1u);
    // Yes: mesh and results go, the step settings of a new project come back.
    doc.calculate_defaults_adjusted = 0;
    doc.batch = false;
    doc.answers = {MV_IDYES};
    EXPECT_EQ(doc.adjust_calculate_defaults(), 1);
    EXPECT_EQ(doc.mesh_nodes.GetSize(), 0);
    EXPECT_EQ(doc.analysis_results.GetSize(), 0);
    EXPECT_EQ(doc.vertical_load_steps, 1);
    EXPECT_EQ(doc.maximum_relative_step_length, 5.0);
    ASSERT_EQ(doc.messages.size(), 3u);
    EXPECT_EQ(doc.messages[2].first, "The default calculate values for the analyses were adjusted");
  }
  {
    FileDoc doc;
    fill_project(doc);
    doc.mesh_result = 0;
    doc.answers = {MV_IDYES};
    EXPECT_EQ(doc.adjust_calculate_defaults(), 1);
    ASSERT_EQ(doc.messages.size(), 1u);
    EXPECT_EQ(doc.messages[0].first.substr(0, recalculate.size()), recalculate);
    EXPECT_EQ(doc.analysis_results.GetSize(), 0);
  }
  {
    // No mesh and no results: nothing is asked and the flag stays clear.
    FileDoc doc;
    EXPECT_EQ(doc.adjust_calculate_defaults(), 0);
    EXPECT_TRUE(doc.messages.empty());
    EXPECT_EQ(doc.calculate_defaults_adjusted, 0);
  }
}

TEST(MvProjectFile, MaterialIdsOfOldFilesAreRepaired) {
  FileDoc doc;
  doc.general_info.version = 116;
  add<Mv_Material_Brick>(doc.bricks, 3, "Brick");
  add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 3, "PM3");
  add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 5, "PM5");
  add<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, 5, "RM5");
  add<Mv_Topology_Wall>(doc.walls, 1)->material_id = 3;
  add<Mv_Topology_Wall>(doc.walls, 2)->material_id = 5;
  doc.next_material_id = 2;
  doc.repair_material_ids();
  // m = 5, so the counter starts at 6: the plain masonry 3 moves to 6 with its wall, the
  // reinforced masonry 5 to 7 by plain assignment, the wall on 5 keeps the plain masonry.
  EXPECT_EQ(mv_list_at<Mv_Material_Brick>(doc.bricks, 0)->id, 3);
  EXPECT_EQ(mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, 0)->id, 6);
  EXPECT_EQ(mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, 1)->id, 5);
  EXPECT_EQ(mv_list_at<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, 0)->id, 7);
  EXPECT_EQ(mv_list_at<Mv_Topology_Wall>(doc.walls, 0)->material_id, 6);
  EXPECT_EQ(mv_list_at<Mv_Topology_Wall>(doc.walls, 1)->material_id, 5);
  EXPECT_EQ(doc.next_material_id, 8);
  // Version 117 and later are not touched.
  doc.general_info.version = 117;
  add<Mv_Material_Concrete>(doc.concretes, 5, "C");
  EXPECT_EQ(doc.repair_material_ids(), 0);
  EXPECT_EQ(mv_list_at<Mv_Material_Concrete>(doc.concretes, 0)->id, 5);
}

// A file's next id may be anywhere up to the largest integer: the repair still only
// looks at the ids in use and hands out the next ones.
TEST(MvProjectFile, AHugeNextMaterialIdIsRepairedWithoutWalkingToIt) {
  FileDoc doc;
  doc.general_info.version = 116;
  add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 3, "PM3");
  add<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, 3, "RM3");
  doc.next_material_id = 2000000000;
  EXPECT_EQ(doc.repair_material_ids(), 1);
  EXPECT_EQ(mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, 0)->id, 3);
  EXPECT_EQ(mv_list_at<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, 0)->id, 2000000000);
  EXPECT_EQ(doc.next_material_id, 2000000001);
}

}  // namespace
