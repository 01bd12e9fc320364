// The generator's own loop: what it counts, what it hands back, the ";" and DEBUG
// rules, the expansion settings, its archive with the defaults of older schemas, and
// the check, location and step hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKUtils/ZKStream.h"

namespace {

using GeneratorCommandLoopTest = GeneratorTest;

// Whether the next word of the input is `word` (consumed when it is).
bool next_is(const char* word) {
  const char* const table[] = {word};
  return zkinp.read_keyword(1, table) == 0;
}

TEST_F(GeneratorCommandLoopTest, AFirstWordItDoesNotKnowIsLeftAndCountsNothing) {
  ZKFEModelGenerate& g = generator();
  io.set("TASK DIMENSION 2");
  EXPECT_EQ(g.process_zelto_format(), 0);
  EXPECT_TRUE(next_is("TASK"));
}

TEST_F(GeneratorCommandLoopTest, SemicolonGoesBackUnderAnotherTopLevelLoop) {
  ZKFEModelGenerate& g = generator();
  io.set("SELECTION \"A\" LIST 1 ; SELECTION \"B\"");
  EXPECT_EQ(g.process_zelto_format(), 1);
  EXPECT_TRUE(next_is(";"));
  EXPECT_EQ((list<AB_UM<int, int>>("B")), nullptr);
}

TEST_F(GeneratorCommandLoopTest, AfterZkfemodelGenerateTheSemicolonIsCounted) {
  ZKFEModelGenerate& g = generator();
  io.set("ZKFEMODEL_GENERATE SELECTION \"A\" ; SELECTION \"B\" TASK");
  EXPECT_EQ(g.process_zelto_format(), 4);
  EXPECT_EQ(ZKFEModel::top_level_process_zelto_format, ZKFEModelGenerate::GetThisClass());
  EXPECT_NE((list<AB_UM<int, int>>("B")), nullptr);
  EXPECT_TRUE(next_is("TASK"));
}

TEST_F(GeneratorCommandLoopTest, UnderDebugOneCommandRunsAndIsReported) {
  ZKFEModelGenerate& g = generator();
  model->debug_mode = 1;
  io.set("SELECTION \"A\" LIST 1\nSELECTION \"B\"");
  EXPECT_EQ(g.process_zelto_format(), 1);
  EXPECT_NE(io.err.str().find("\n The command: SELECTION has been executed. Next line: 2"), std::string::npos)
      << io.err.str();
  EXPECT_EQ((list<AB_UM<int, int>>("B")), nullptr);
}

TEST_F(GeneratorCommandLoopTest, ExpansionSettingsAreStored) {
  ZKFEModelGenerate& g = generator();
  io.set("VMESH_EXPAND_SELECTIONS POSTPROCESS VMESH_EXPAND_SELECTIONS PROP_GENERATION SEMIAUTOMATIC "
         "EXPAND_SUFFIX \"_x\" GROUP_SUFFIX \"_g\" DEF_CURVE_FMT_FOR_ELEMENTS \"c%i\" "
         "REMOVE_NLIN_NODES_POLICY SKIP_REMOVE_NLIN_NODES VMESH_LINEARIZE_ELEMENT VMESH_DESTROY_MODEL");
  EXPECT_EQ(g.process_zelto_format(), 6);
  EXPECT_EQ(g.prop_generation, 1);
  EXPECT_STREQ(g.expand_suffix.GetString(), "_x");
  EXPECT_STREQ(g.group_suffix.GetString(), "_g");
  EXPECT_STREQ(g.name_formats[FMT_CURVE_ELEMENTS].GetString(), "c%i");
  EXPECT_STREQ(g.name_formats[FMT_CURVE_NODES].GetString(), "$N$C%i");
  EXPECT_EQ(g.linearization_policy, 0);
}

TEST_F(GeneratorCommandLoopTest, DefaultsOfANewGenerator) {
  ZKFEModelGenerate& g = generator();
  EXPECT_STREQ(g.expand_suffix.GetString(), "_&T");
  EXPECT_STREQ(g.group_suffix.GetString(), "_&G");
  EXPECT_STREQ(g.name_formats[FMT_VERTEX_NODES].GetString(), "$N$V%i");
  EXPECT_STREQ(g.name_formats[FMT_BAR_REINF_PRINCIPAL_NODES].GetString(), "$N$PBR%iL%i");
  EXPECT_STREQ(g.name_formats[FMT_BAR_REINF_ELEMENTS].GetString(), "$E$BR%iL%i");
  for (int id : g.data_attr_ids) EXPECT_EQ(id, -1);
  EXPECT_EQ(g.linearization_policy, 0);
}

TEST_F(GeneratorCommandLoopTest, BadWordsAndMissingMachineryAreErrors) {
  struct Case {
    const char* input;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {"VMESH_EXPAND_SELECTIONS PROP_GENERATION MAYBE", 501, "Syntax error reading ZELTO input"},
      {"VMESH_EXPAND_SELECTIONS EXPAND_SUFFIX x", 501, "Syntax error reading ZELTO input"},
      {"VMESH_EXPAND_SELECTIONS CURVE c", 501, "Syntax error reading ZELTO input"},
      {"VMESH_GENERATE options", 501, "Syntax error reading ZELTO input"},
      {"REMOVE_NLIN_NODES_POLICY NONE", 501, "Syntax error reading ZELTO input"},
      {"VMESH_FIT_NURBS CURVE x", 501, "Syntax error reading ZELTO input"},
      {"VMESH_GENERATE \"-q\"", 302, "VMESH generator option error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    fresh_model();
    const auto r = run(c.input);
    EXPECT_EQ(r.number, c.number) << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
}

// ---- archive ----

TEST_F(GeneratorCommandLoopTest, ArchiveKeepsTheSettingsAndSelections) {
  ZKFEModelGenerate& g = generator();
  g.expand_suffix = "_e";
  g.prop_generation = 2;
  g.linearization_policy = 3;
  g.name_formats[FMT_INTERFACE_ELEMENTS] = "i%i";
  ZKSelection s;
  s.name = "walls";
  s.list_index = -2;
  g.selections.SetAtGrowC(0, s);
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { g.Serialize(ar); });
  ZKFEModelGenerate loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_STREQ(loaded.expand_suffix.GetString(), "_e");
  EXPECT_EQ(loaded.prop_generation, 2);
  EXPECT_EQ(loaded.linearization_policy, 3);
  EXPECT_STREQ(loaded.name_formats[FMT_INTERFACE_ELEMENTS].GetString(), "i%i");
  ASSERT_EQ(loaded.selections.GetSize(), 1);
  EXPECT_STREQ(loaded.selections(1).name.GetString(), "walls");
  EXPECT_EQ(loaded.selections(1).list_index, -2);
}

// An archive of an older schema, written field by field as that schema had them: every
// format is stored as "f" and the formats the schema lacks must come back as defaults.
zk_test::Bytes old_archive(ZKFEModelGenerate& g, int schema) {
  return zk_test::store_bytes([&](CArchive& ar) {
    CRuntimeClass* record = ZKFEModelGenerate::GetThisClass();
    const UINT kept = record->m_wSchema;
    record->m_wSchema = static_cast<UINT>(schema);
    g.ZKObject::Serialize(ar);
    record->m_wSchema = kept;
    ar << int32_t(0);
    g.selections.Serialize(ar);
    if (schema > 5) {
      g.linearization_load_case.Serialize(ar);
      ar << int32_t(2);
    }
    g.macro_nodes.Serialize(ar);
    g.macro_nodes_smart_ids_map.Serialize(ar);
    g.macro_nodes_model_nodes.Serialize(ar);
    g.macro_elements.Serialize(ar);
    g.macro_elements_smart_ids_map.Serialize(ar);
    ar << CString("_s") << CString("_h") << int32_t(1);
    const int formats = schema <= 4 ? 11 : schema <= 6 ? 17 : 19;
    for (int k = 0; k < formats; ++k) ar << CString("f");
  });
}

TEST_F(GeneratorCommandLoopTest, OlderArchivesTakeTheDefaultsTheyLack) {
  struct Case {
    int schema;
    int policy;
    const char* mnode_nodes;     // a format of schema 5
    const char* interface_nodes;  // a format of schema 7
  };
  const Case cases[] = {{4, 1, "$N$MN%i", "$N$I%i"}, {5, 1, "f", "$N$I%i"}, {6, 2, "f", "$N$I%i"}, {7, 2, "f", "f"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schema);
    ZKFEModelGenerate& g = generator();
    const zk_test::Bytes bytes = old_archive(g, c.schema);
    ZKFEModelGenerate loaded;
    loaded.linearization_policy = 0;
    zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.linearization_policy, c.policy);
    EXPECT_EQ(static_cast<int>(loaded.linearization_load_case), 0);
    EXPECT_STREQ(loaded.expand_suffix.GetString(), "_s");
    EXPECT_EQ(loaded.prop_generation, 1);
    EXPECT_STREQ(loaded.name_formats[FMT_VERTEX_NODES].GetString(), "f");
    EXPECT_STREQ(loaded.name_formats[FMT_MNODE_NODES].GetString(), c.mnode_nodes);
    EXPECT_STREQ(loaded.name_formats[FMT_MELEMENT_ELEMENTS].GetString(), c.schema <= 4 ? "$E$ME%i" : "f");
    EXPECT_STREQ(loaded.name_formats[FMT_INTERFACE_NODES].GetString(), c.interface_nodes);
    EXPECT_STREQ(loaded.name_formats[FMT_INTERFACE_ELEMENTS].GetString(),
                 c.schema <= 6 ? "$E$I%i" : "f");
    EXPECT_STREQ(loaded.name_formats[FMT_BAR_REINF_ELEMENTS].GetString(), c.schema <= 4 ? "$E$BR%iL%i" : "f");
  }
}

// ---- hooks ----

TEST_F(GeneratorCommandLoopTest, MacroLocationsAreRegisteredOncePerGenerator) {
  ZKFEModelGenerate& g = generator();
  const int at = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "MACRO_NODES", 0);
  ASSERT_GE(at, 1);
  EXPECT_EQ(ZKDataAttr::data_attr_locations(at)->component_classes(1), ZKMacroNodeSmartId::GetThisClass());
  EXPECT_GE(ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "MACRO_ELEMENTS", 0), 1);
  EXPECT_EQ(g.set_data_attr_locations(), 0);
  {
    ZKFEModelGenerate other;
    EXPECT_EQ(ZKDataAttr::current_fe_model_generate_ptr, &other);
    EXPECT_EQ(g.set_data_attr_locations(), 1);
  }
  EXPECT_EQ(ZKDataAttr::current_fe_model_generate_ptr, &g);
  {
    ZKFEModelGenerate other;
  }
  // A generator that goes leaves no map of its own in the locations.
  EXPECT_EQ(ZKDataAttr::current_fe_model_generate_ptr, nullptr);
  EXPECT_EQ(ZKDataAttr::data_attr_locations(at)->component_maps(1), nullptr);
  EXPECT_EQ(g.set_data_attr_locations(), 1);
  EXPECT_EQ(ZKDataAttr::data_attr_locations(at)->component_maps(1), &g.macro_nodes_smart_ids_map);
}

TEST_F(GeneratorCommandLoopTest, StepHookOfAGeneratorWithoutObjectsLeavesTheStepAlone) {
  ZKFEModelGenerate& g = generator();
  ZKStepLoadCases cases;
  ZKStepCoefficients coeffs;
  coeffs.SetAtGrow(0, 0.5);
  EXPECT_EQ(g.execute_model_load_step(nullptr, 2, &cases, &coeffs), 0);
  EXPECT_EQ(cases.GetSize(), 0);
  EXPECT_EQ(coeffs.GetSize(), 1);
  // The model's hook table reaches the same generator.
  ASSERT_NE(zk_fe_model_generator_hooks().execute_model_load_step, nullptr);
  EXPECT_EQ(zk_fe_model_generator_hooks().execute_model_load_step(&g, nullptr, cases, coeffs), 0);
}

TEST_F(GeneratorCommandLoopTest, CheckComparesTheMapsWithTheArrays) {
  ZKFEModelGenerate& g = generator();
  EXPECT_EQ(zk_test::raised_by([&] { model->check(); }).number, -1);
  g.macro_nodes.SetSize(1, -1);
  const auto r = zk_test::raised_by([&] { g.check(); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("ZKFEModelGenerateExc: Invalid mapping of data: global macro_nodes"), std::string::npos)
      << r.text;
  g.macro_nodes.SetSize(0, -1);
}

}  // namespace

namespace {

using MacroSmartIdTest = GeneratorTest;

// The location set-up finds the smart-id classes by name in the generator module.
TEST_F(MacroSmartIdTest, ClassesAreRegisteredByNameWithSchema2) {
  for (const char* name : {"ZKMacroNodeSmartId", "ZKMacroElementSmartId"}) {
    SCOPED_TRACE(name);
    CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(name, "ZKFEModelGenerate");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_wSchema, 2u);
    ZKObject* created = ZKObject::create_object_of_kind(name, ZKSmartIdBase<int, int>::GetThisClass(), 1);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(static_cast<int>(*dynamic_cast<ZKSmartIdBase<int, int>*>(created)), 0);
    delete created;
  }
}

// A node smart id bound to a cell of the generator's map registers there, reports the
// cell's reference id and whether another id shares the cell, and leaves it when it goes.
TEST_F(MacroSmartIdTest, BindingRegistersInTheGeneratorsMap) {
  ZKFEModelGenerate& g = generator();
  int held = 0;
  ASSERT_EQ(g.macro_nodes_smart_ids_map.allocate_id_ptr(12, &held, -1, 1), 1);
  {
    ZKMacroNodeSmartId id;
    id.attach_id(1);
    EXPECT_EQ(static_cast<int>(id), 1);
    EXPECT_EQ(id.get_ref_id(), 12);
    EXPECT_EQ(id.is_referenced(), 1);
    EXPECT_EQ(g.macro_nodes_smart_ids_map(1).number_of_id_ptrs(), 2);
    id.data_not_available();
    EXPECT_EQ(static_cast<int>(id), -1);
    EXPECT_EQ(id.get_ref_id(), 0);  // a placeholder has no reference id yet
    EXPECT_EQ(id.smart_ids_map_ptr(), &g.macro_nodes_smart_ids_map);
    EXPECT_EQ(id.data_heap_ptr(), &g.macro_nodes);
  }
  EXPECT_EQ(g.macro_nodes_smart_ids_map(1).number_of_id_ptrs(), 1);
  g.macro_nodes_smart_ids_map.remove_id_ptr_from_cell(1, &held, 1);
}

// A reference id not known yet: binding creates the cell with one placeholder macro node
// whose own id is marked as not defined; both ids are registered in the cell.
TEST_F(MacroSmartIdTest, BindingANewReferenceIdCreatesOnePlaceholder) {
  ZKFEModelGenerate& g = generator();
  {
    ZKMacroNodeSmartId binding;
    binding.set_ref_id(40, -1);
    ASSERT_EQ(g.macro_nodes.GetSize(), 1);
    EXPECT_EQ(g.macro_nodes_model_nodes.GetSize(), 1);
    EXPECT_EQ(g.macro_nodes_smart_ids_map(1).number_of_id_ptrs(), 2);
    EXPECT_EQ(static_cast<int>(binding), 1);
    EXPECT_EQ(binding.get_ref_id(), 40);
    ZKMacroNodeSmartId& own = g.macro_nodes(1).id;
    EXPECT_EQ(static_cast<int>(own), -1);
    EXPECT_EQ(own.get_ref_id(), 0);
    EXPECT_EQ(own.is_referenced(), 1);
    // Binding the same id again adds no placeholder.
    ZKMacroNodeSmartId again;
    again.set_ref_id(40, -1);
    EXPECT_EQ(g.macro_nodes.GetSize(), 1);
    // An object's own id is never bound to another reference id.
    const auto r = zk_test::raised_by([&] { own.set_ref_id(41, -1); });
    EXPECT_EQ(r.number, 303);
  }
  EXPECT_EQ(g.macro_nodes(1).id.is_referenced(), 0);
  g.macro_nodes.RemoveAll();
  EXPECT_EQ(g.macro_nodes_smart_ids_map.GetSize(), 0);
  EXPECT_EQ(g.macro_nodes_model_nodes.GetSize(), 0);
}

// The next free reference id comes from the generator's map of each kind: restarting
// begins after 1000000, and each map keeps its own count.
TEST_F(MacroSmartIdTest, NextFreeReferenceIdsComeFromEachKindsMap) {
  ZKFEModelGenerate& g = generator();
  ZKMacroNodeSmartId node;
  ZKMacroElementSmartId element;
  EXPECT_EQ(node.generate_next_ref_id(1), 1000001);
  EXPECT_EQ(node.generate_next_ref_id(0), 1000002);
  EXPECT_EQ(g.macro_nodes_smart_ids_map.generate_next_ref_id(0, 1), 1000003);
  EXPECT_EQ(element.generate_next_ref_id(1), 1000001);
  EXPECT_EQ(g.macro_elements_smart_ids_map.generate_next_ref_id(0, 1), 1000002);
}

// A model that has no generator yet gets one when a macro id is bound by reference id:
// the binding makes its placeholder there instead of failing.
TEST_F(MacroSmartIdTest, BindingWithoutAGeneratorYetCreatesIt) {
  ASSERT_EQ(static_cast<ZKObject*>(model->generator), nullptr);
  {
    ZKMacroElementSmartId binding;
    const auto r = zk_test::raised_by([&] { binding.set_ref_id(7, -1); });
    ASSERT_EQ(r.number, -1) << r.text;
    ZKFEModelGenerate* g = dynamic_cast<ZKFEModelGenerate*>(static_cast<ZKObject*>(model->generator));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(static_cast<int>(binding), 1);
    EXPECT_EQ(binding.get_ref_id(), 7);
    ASSERT_EQ(g->macro_elements.GetSize(), 1);
    ZKMacroElement* placeholder = g->macro_elements(1);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(static_cast<int>(placeholder->id), -1);
  }
}

// Removing the macro node at position 3 of 5 unbinds the ids bound to it and moves the
// ids of positions 4 and 5 to 3 and 4.
TEST_F(MacroSmartIdTest, RemovingAnObjectUnbindsItsIdsAndMovesTheLaterOnes) {
  ZKFEModelGenerate& g = generator();
  std::vector<ZKMacroNodeSmartId> ids(5);
  for (int i = 0; i < 5; ++i) ids[static_cast<std::size_t>(i)].set_ref_id(10 * (i + 1), -1);
  ASSERT_EQ(g.macro_nodes.GetSize(), 5);
  g.macro_nodes.RemoveAtC(2, 1);
  EXPECT_EQ(static_cast<int>(ids[2]), 0);
  EXPECT_EQ(static_cast<int>(ids[3]), 3);
  EXPECT_EQ(static_cast<int>(ids[4]), 4);
  EXPECT_EQ(ids[4].get_ref_id(), 50);
  EXPECT_EQ(g.macro_nodes_smart_ids_map.GetSize(), 4);
  EXPECT_EQ(g.macro_nodes_model_nodes.GetSize(), 4);
  EXPECT_EQ(zk_test::raised_by([&] { g.check(); }).number, -1);
  // The model takes the generator with its placeholders when it goes.
  ids.clear();
}

}  // namespace
