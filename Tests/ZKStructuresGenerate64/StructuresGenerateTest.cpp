// The structural generator as the structural model makes it: its command loop in front
// of the model generator's, its step hook and its archive.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "StructuresGenerateFixture.h"
#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"
#include "ZKArchiveBytes.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKStep/ZKStep.h"

namespace {

TEST_F(StructuresGenerateTest, StructuralModelMakesTheStructuralGenerator) {
  ZKObject* g = model->get_generator_ptr(1);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->GetRuntimeClass()->m_lpszClassName, "ZKStructuresGenerate");
  EXPECT_TRUE(g->IsKindOf(ZKFEModelGenerate::GetThisClass()));
  EXPECT_EQ(ZKStructuresGenerate::GetThisClass()->m_wSchema, 1u);
}

struct LoopCase {
  const char* name;
  bool top_level_structures;  // else no top-level loop
  const char* text;
  int result;
  const char* left;  // next word in the input afterwards
  bool generator_top_level;
};

// The word "OTHER" is known to neither loop. ZKSTRUCTURES_GENERATE makes this loop the
// top-level one, which then consumes ";"; otherwise ";" goes on to the next loop and is
// left for the model's loop.
const LoopCase kLoopCases[] = {
    {"TopLevelConsumesSemicolons", true, "ZKSTRUCTURES_GENERATE ; ; REINFORCEMENT ; OTHER", 5, "OTHER", true},
    {"SemicolonHandedOn", true, "; OTHER", 0, ";", false},
    {"EmptyReinforcementLeavesTheWord", true, "REINFORCEMENT OTHER", 1, "OTHER", false},
    {"UnknownWordWithoutTopLevel", false, "REINFORCEMENT REINFORCEMENT OTHER", 0, "OTHER", false},
    {"WordsAreMatchedWithoutCase", true, "zkstructures_generate reinforcement ; OTHER", 3, "OTHER", true},
};

TEST_F(StructuresGenerateTest, CommandLoopHandsOnWhatItDoesNotKnow) {
  for (const LoopCase& c : kLoopCases) {
    SCOPED_TRACE(c.name);
    ZKStructuresGenerate* g = generator();
    ASSERT_NE(g, nullptr);
    ZKFEModel::top_level_process_zelto_format = c.top_level_structures ? ZKStructures::GetThisClass() : nullptr;
    set_input(c.text);
    int result = -1;
    const zk_test::Raised r = zk_test::raised_by([&] { result = g->process_zelto_format(); });
    EXPECT_EQ(r.number, -1) << r.text;
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ZKFEModel::top_level_process_zelto_format == ZKStructuresGenerate::GetThisClass(),
              c.generator_top_level);
    EXPECT_EQ(rest(), c.left);
  }
}

TEST_F(StructuresGenerateTest, DebugFlagReturnsAfterOneCommandAndReportsIt) {
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  model->debug_mode = 1;
  set_input("\n\nREINFORCEMENT ; OTHER");
  EXPECT_EQ(g->process_zelto_format(), 1);
  EXPECT_NE(input.err.str().find("\n The command: REINFORCEMENT has been executed. Next line: 3"), std::string::npos)
      << input.err.str();
  EXPECT_EQ(rest(), ";");
}

// The model's own loop hands its unknown words to the generator, which knows
// ZKSTRUCTURES_GENERATE; from then on ";" is the generator's.
TEST_F(StructuresGenerateTest, ModelLoopReachesTheGenerator) {
  const zk_test::Raised r = run_model("ZKSTRUCTURES_GENERATE ; REINFORCEMENT ;");
  EXPECT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(ZKFEModel::top_level_process_zelto_format, ZKStructuresGenerate::GetThisClass());
}

// GENERATE without a kind makes a bar, PLANE a plane, a known id is replaced in its
// place; DELETE takes any kind away; the word after the last item stays in the input.
TEST_F(StructuresGenerateTest, ReinforcementCommandMakesReplacesAndDeletesMacroElements) {
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  model->debug_mode = 1;
  auto kind_at = [&](int ref) -> CRuntimeClass* {
    const int p = g->macro_elements_smart_ids_map.get_id(ref, -1, 1);
    if (p < 1 || p > g->macro_elements.GetSize()) return nullptr;
    ZKMacroElement* me = g->macro_elements(p);
    return me != nullptr ? me->GetRuntimeClass() : nullptr;
  };
  set_input("REINFORCEMENT GENERATE 5 GENERATE PLANE 7 ; OTHER");
  EXPECT_EQ(g->process_zelto_format(), 1);
  EXPECT_EQ(kind_at(5), ZKDiscreteReinforcementME::GetThisClass());
  EXPECT_EQ(kind_at(7), ZKDiscretePlaneReinforcementME::GetThisClass());
  EXPECT_EQ(rest(), ";");
  set_input("REINFORCEMENT GENERATE BAR 7 DELETE PLANE 5 ; OTHER");
  EXPECT_EQ(g->process_zelto_format(), 1);
  EXPECT_EQ(kind_at(7), ZKDiscreteReinforcementME::GetThisClass());
  EXPECT_EQ(kind_at(5), nullptr);
  EXPECT_EQ(g->macro_elements.GetSize(), 1);
  set_input("REINFORCEMENT DELETE 5");
  const zk_test::Raised r = zk_test::raised_by([&] { g->process_zelto_format(); });
  EXPECT_EQ(r.number, 512);
  EXPECT_NE(r.text.find("DISCRETE REINFORCEMENT 5"), std::string::npos) << r.text;
}

// The generation's critical section is left when an exception passes its scope, so
// another thread can take it at once.
TEST_F(StructuresGenerateTest, ReinforcementCriticalSectionIsReleasedByAnException) {
  try {
    ZKReinforcementCriticalSection section;
    throw std::runtime_error("inside");
  } catch (const std::runtime_error&) {
  }
  bool taken = false;
  std::thread other([&] {
    taken = ZKReinforcementCriticalSection::mutex().try_lock();
    if (taken) ZKReinforcementCriticalSection::mutex().unlock();
  });
  other.join();
  EXPECT_TRUE(taken);
}

// Without reinforcement and with element types that need no load case of their own the
// hook leaves the step's lists as they are.
TEST_F(StructuresGenerateTest, StepHookReturnsZeroAndKeepsTheStepLists) {
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  AO<SId<int, int, ZKLoadCase>> cases;
  AB_UM<double, double> coeffs;
  coeffs.Add(0.5);
  ZKLoadStep step;
  EXPECT_EQ(g->execute_model_load_step(&step, 2, &cases, &coeffs), 0);
  EXPECT_EQ(cases.GetSize(), 0);
  ASSERT_EQ(coeffs.GetSize(), 1);
  EXPECT_EQ(coeffs[0], 0.5);
}

TEST_F(StructuresGenerateTest, ArchiveAddsNothingToTheModelGenerator) {
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  const zk_test::Bytes stored = zk_test::store(*g);
  ZKStructuresGenerate copy;
  CMemFile file;
  file.Write(stored.data(), static_cast<UINT>(stored.size()));
  file.SeekToBegin();
  {
    CArchive ar(&file, CArchive::load);
    zk_test::clear_archive_maps();
    copy.Serialize(ar);
    // The whole record is read back, nothing more.
    EXPECT_EQ(zk_archive_bytes_left(ar), 0u);
  }
  EXPECT_EQ(copy.discrete_reinforcements.GetSize(), 0);
  EXPECT_EQ(copy.discrete_reinforcements_smart_ids_map.GetSize(), 0);
}

}  // namespace
