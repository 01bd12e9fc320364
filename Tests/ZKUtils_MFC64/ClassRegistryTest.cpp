/*
 * Checks how classes are found by name across this program and a loaded plug-in, and how objects
 * are made from the records found. The fixture registers the host and loads the plug-in before
 * each test, so lookups can be made with or without a module name. Further tests cover old names,
 * container type names, walking a linked class list and listing a library's exports. The last test
 * exercises the position guess alone, with a small map of its own, and needs no fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MFC/ZKClassRegistry.h"
#include "MFC/ZKModuleStateData.h"
#include "Platform/Process.h"
#include "RegistryTestSupport.h"
#include "ZKUtils/ZKClassPositionGuess.h"
#include "ZKUtils/ZKData.h"

namespace {

class ClassRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    zk_test::register_test_host();
    // Runs before every test of the fixture, so repeated loading must also return a module. A
    // failed assertion here keeps the test body from running.
    ASSERT_NE(ZKModuleStateData::load_zelto_dll("ZKTestPlugin", nullptr, 1, 0), nullptr);
  }
};

TEST_F(ClassRegistry, PluginClassIsCreatedByItsRegisteredName) {
  ZKObject* object = ZKObject::create_default_object("ZKTestPluginItem", nullptr);
  ASSERT_NE(object, nullptr);
  EXPECT_STREQ(object->ClassName(), "ZKTestPluginItem");
  auto* data = dynamic_cast<ZKData*>(object);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->number_of_items(), 3);
  delete object;

  // With a module name the search is limited to that module: the plug-in finds its class, while
  // the same name asked of ZKUtils_MFC gives null.
  ZKObject* in_module = ZKObject::create_default_object("ZKTestPluginItem", "ZKTestPlugin");
  ASSERT_NE(in_module, nullptr);
  delete in_module;
  EXPECT_EQ(ZKObject::create_default_object("ZKTestPluginItem", "ZKUtils_MFC"), nullptr);
}

TEST_F(ClassRegistry, UnknownNameWritesTheErrorOnceOrStaysQuiet) {
  zk_test::CapturedStreams streams;
  // The last argument 0 lets a failed lookup write the error, and 1 keeps it quiet; the result is
  // null either way.
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("ZKNoSuchClass", 0), nullptr);
  EXPECT_EQ(streams.err(), "\n\n ***Error - class not IMPLEMENTed SERIAL: ZKNoSuchClass\n\n");
  streams.clear();
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("ZKNoSuchClass", 1), nullptr);
  EXPECT_EQ(streams.err(), "");
  // Creation by name looks the class up itself, so the count guards against the message being
  // written twice on the way.
  EXPECT_EQ(ZKObject::create_default_object("ZKNoSuchClass", nullptr), nullptr);
  EXPECT_EQ(zk_test::count_of(streams.err(), "***Error"), 1);
  streams.clear();
  // An unknown module gives nothing, silently.
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("ZKData", "ZKNoSuchModule"), nullptr);
  EXPECT_EQ(streams.err(), "");
}

TEST_F(ClassRegistry, OldNamesResolveThroughTheAliasTables) {
  // The record under the current name serves as reference: old names must lead to this same
  // record, not to an equal copy, as pointers are compared.
  CRuntimeClass* truss = ZKObject::get_CRuntimeClass_ptr("IsoTruss2_2D", 1);
  ASSERT_NE(truss, nullptr);
  struct Case {
    const char* old_name;
    CRuntimeClass* expected;
  };
  const std::vector<Case> cases = {
      {"IsoTrusses2_Asym", truss},
      {"IsoLongitudinalTrusses2_ASym", truss},
      // Its current name "ZKIsoLongitudinalTruss2_ASym" is not registered anywhere.
      {"ZKIsoTruss2_ASym", nullptr},
      // The renamed array of owning pointers names the current class without the
      // 64-bit qualifiers, which no instance is registered under.
      {"class AOp<class Op<class ZKObject *>,class Op<class ZKObject *> &>", nullptr},
      {"class AO_UM<class AB_UM<unsigned int,unsigned int>,class AB_UM<unsigned int,unsigned int> &>",
       RUNTIME_CLASS_T(AO_UM<AB_UM<unsigned int, unsigned int>, AB_UM<unsigned int, unsigned int>&>)},
      {"class Op_UM<class ZKObject *>", RUNTIME_CLASS_T(Op_UM<ZKObject*>)},
      {"class AOp_UM<class Op_UM<class ZKModuleStateData *>,class Op_UM<class ZKModuleStateData *> &>",
       RUNTIME_CLASS_T(AOp_UM<Op_UM<ZKModuleStateData*>, Op_UM<ZKModuleStateData*>&>)},
  };
  // Looked up quietly, because some rows expect null and would otherwise write errors.
  for (const Case& c : cases) EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr(c.old_name, 1), c.expected) << c.old_name;
}

TEST_F(ClassRegistry, ContainerInstancesCarryTheirTypeNames) {
  struct Case {
    CRuntimeClass* record;
    const char* name;
  };
  const std::vector<Case> cases = {
      {RUNTIME_CLASS_T(Op_UM<ZKObject*>), "class Op_UM<class ZKObject * __ptr64>"},
      {RUNTIME_CLASS_T(AOp_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&>),
       "class AOp_UM<class Op_UM<class ZKObject * __ptr64>,class Op_UM<class ZKObject * __ptr64> & __ptr64>"},
      {RUNTIME_CLASS_T(AO_UM<CString, CString&>),
       "class AO_UM<class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > >,class "
       "ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > & __ptr64>"},
  };
  for (const Case& c : cases) {
    // Checked in both directions: the record carries the full type name, and looking that name up
    // returns the same record.
    EXPECT_STREQ(c.record->m_lpszClassName, c.name);
    EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr(c.name, 1), c.record) << c.name;
  }
  // Instances not named keep the generic text.
  EXPECT_STREQ(RUNTIME_CLASS_T(AO_UM<ZKData, ZKData&>)->m_lpszClassName,
               "ZKArrayObjectUM<TYPE, ARG_TYPE>::classZKArrayObjectUM");
}

TEST_F(ClassRegistry, TheModuleRegisteredFirstWins) {
  CRuntimeClass* plugins = ZKObject::get_CRuntimeClass_ptr("ZKData", "ZKTestPlugin");
  ASSERT_NE(plugins, nullptr);
  // Plug-in and program each have their own record named "ZKData", so a name alone does not
  // identify a record. Without a module name the program's record is found.
  EXPECT_NE(plugins, RUNTIME_CLASS(ZKData));
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("ZKData", 0), RUNTIME_CLASS(ZKData));
}

TEST_F(ClassRegistry, CreationFromARecord) {
  ZKException* error = nullptr;
  try {
    // The cast selects the overload that takes a record. A null record is an error that throws,
    // unlike an unknown name, which gives a null object.
    ZKObject::create_default_object(static_cast<CRuntimeClass*>(nullptr));
  } catch (ZKException* e) {
    error = e;
  }
  // The pointer is kept outside the try block so that a call that does not throw fails here
  // instead of passing unnoticed.
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->get_exception_id(), 301);
  error->Delete();
  ZKObject* data = ZKObject::create_default_object(RUNTIME_CLASS(ZKData));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetRuntimeClass(), RUNTIME_CLASS(ZKData));
  delete data;
}

TEST_F(ClassRegistry, CatalogueOfAClassList) {
  // Built from the tail, since each record stores the address of its successor. The chain reads A,
  // B, the record with an empty name, C.
  CRuntimeClass third{"C", 0, 1, nullptr, nullptr, nullptr, nullptr};
  CRuntimeClass stop{"", 0, 1, nullptr, nullptr, &third, nullptr};
  CRuntimeClass second{"B", 0, 1, nullptr, nullptr, &stop, nullptr};
  CRuntimeClass first{"A", 0, 1, nullptr, nullptr, &second, nullptr};
  AB_UM<CRuntimeClass*, CRuntimeClass*> catalogue;
  // An entry left from earlier use: the size 2 below shows that the catalogue is emptied before it
  // is filled.
  catalogue.Add(&third);
  // The walk ends at the empty name, so C behind it is not collected.
  assemble_registered_class_catalogue(&first, catalogue);
  ASSERT_EQ(catalogue.GetSize(), 2);
  EXPECT_EQ(catalogue[0], &first);
  EXPECT_EQ(catalogue[1], &second);
  EXPECT_EQ(catalogue.GetMaxSize(), 30);  // a first block of the growth step 30
  // Starting at the end mark collects nothing, yet the two old entries must still go.
  assemble_registered_class_catalogue(&stop, catalogue);
  EXPECT_EQ(catalogue.GetSize(), 0);
}

TEST_F(ClassRegistry, ExportedFunctionsOfALibraryFile) {
  AO_UM<CString, CString&> names;
  ListDLLFunctions((zk::platform::program_folder() + "libZKTestPlugin64.so").c_str(), names);
  std::vector<std::string> found;
  for (const CString& n : names) found.emplace_back(n.GetString());
  EXPECT_NE(std::find(found.begin(), found.end(), "zk_test_plugin_start_flags"), found.end());
  // The array still holds the names from the first call; a file that cannot be opened must leave
  // it empty, not stale.
  ListDLLFunctions("/no/such/file.so", names);
  EXPECT_EQ(names.GetSize(), 0);
}

// Records of one set of the guess (addresses 4 KiB apart) are both remembered, so that
// two classes asked for in turn are both known; a third pushes out the older one.
TEST(ClassPositionGuess, RecordsOfOneSetAreBothKnown) {
  struct Map {
    std::vector<const CRuntimeClass*> entries;
    int GetSize() const { return static_cast<int>(entries.size()); }
    // Positions count from 1, which leaves 0 free to mean "not known". There is no range check, so
    // the guess has to compare a position with GetSize before it asks.
    const CRuntimeClass* GetAtF(int i) const { return entries[static_cast<size_t>(i) - 1]; }
  };
  // Only the addresses count: the guess never reads a record.
  alignas(4096) static unsigned char room[3 * 4096];
  const auto* a = reinterpret_cast<const CRuntimeClass*>(room);
  const auto* b = reinterpret_cast<const CRuntimeClass*>(room + 4096);
  const auto* c = reinterpret_cast<const CRuntimeClass*>(room + 2 * 4096);
  const Map map{{a, b, c}};
  auto known = [&](const ZKClassPositionGuess& g, const CRuntimeClass* r) {
    return g.known(r, map, [r](const CRuntimeClass* e) { return e == r; });
  };
  ZKClassPositionGuess guess;
  guess.remember(a, 1);
  guess.remember(b, 2);
  // Alternating lookups must not push either record out; one round alone would not show that the
  // answers stay stable.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(known(guess, a), 1);
    EXPECT_EQ(known(guess, b), 2);
  }
  // The set holds two records, so c takes the place of a, which was remembered before b.
  guess.remember(c, 3);
  EXPECT_EQ(known(guess, c), 3);
  EXPECT_EQ(known(guess, b), 2);
  EXPECT_EQ(known(guess, a), 0);
  // A guess that no longer holds answers 0, also past the map's end.
  guess.remember(a, 3);
  EXPECT_EQ(known(guess, a), 0);
  // Position 9 lies beyond the three entries, so the answer must come from the size check and not
  // from reading the map.
  guess.remember(a, 9);
  EXPECT_EQ(known(guess, a), 0);
}

}  // namespace
