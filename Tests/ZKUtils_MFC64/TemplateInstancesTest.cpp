// The library's template instances: registered names, schema numbers, base records and
// creation by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "MFC/ZKModuleStateData.h"
#include "MFC/ZKTemplateInstances.h"
#include "ZKUtils/ZKObject.h"

namespace {

// ---- the registered-name rule, applied to the C++ type ----

template <class T>
struct rule;  // rule<T>::text(): the name the 64-bit platform's type information gives

// Leaf types get their text from a literal, not from the compiler running the test, so int64_t
// gives "__int64" everywhere. A type with neither an entry here nor a matching pattern below has
// no rule<T>::text() and does not compile.
#define RULE_TEXT(type, spelling) \
  template <>                     \
  struct rule<type> {             \
    static std::string text() { return spelling; } \
  };
RULE_TEXT(char, "char")
RULE_TEXT(int, "int")
RULE_TEXT(unsigned int, "unsigned int")
RULE_TEXT(int64_t, "__int64")
RULE_TEXT(uint64_t, "unsigned __int64")
RULE_TEXT(float, "float")
RULE_TEXT(double, "double")
RULE_TEXT(long double, "long double")
RULE_TEXT(void, "void")
RULE_TEXT(CRuntimeClass, "struct CRuntimeClass")
RULE_TEXT(CString, "class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > >")
RULE_TEXT(ZKObject, "class ZKObject")
RULE_TEXT(ZKModuleStateData, "class ZKModuleStateData")
RULE_TEXT(ZKComplex, "class ZKComplex")
RULE_TEXT(ZKPoint2D, "class ZKPoint2D")
RULE_TEXT(ZKPoint3D, "class ZKPoint3D")
#undef RULE_TEXT

template <class T>
struct rule<T*> {
  // Recursion on the pointee puts the outermost qualifier last: void* gives "void * __ptr64".
  static std::string text() { return rule<T>::text() + " * __ptr64"; }
};
// More specialized than the T* pattern, so const char* lands here and gives "char const *
// __ptr64". Without it the T* pattern would look for rule<const char>, which has no definition.
template <class T>
struct rule<const T*> {
  static std::string text() { return rule<T>::text() + " const * __ptr64"; }
};
template <class T>
struct rule<T&> {
  static std::string text() { return rule<T>::text() + " & __ptr64"; }
};

// Two closing brackets are kept apart by a space: "int,int" becomes "int,int>", while "class
// AB_UM<int,int>" becomes "class AB_UM<int,int> >". A reference argument ends in "__ptr64" and
// needs no space. args must not be empty, since back() reads its last character.
std::string close(const std::string& args) { return args + (args.back() == '>' ? " >" : ">"); }

// Declared without a body, so a template that lacks a RULE_TEMPLATE line breaks the build instead
// of yielding a wrong name.
template <template <class...> class TT>
const char* template_name();
// Takes templates with type parameters only. AB_F_UM and ZKIdsMapFixedUM also have an int
// parameter, which a class... pack cannot match, so they have their own rules below.
#define RULE_TEMPLATE(tt) \
  template <>             \
  const char* template_name<tt>() { return #tt; }
RULE_TEMPLATE(AB_UM)
RULE_TEMPLATE(LAB_UM)
RULE_TEMPLATE(AO_UM)
RULE_TEMPLATE(AOp_UM)
RULE_TEMPLATE(Op_UM)
RULE_TEMPLATE(ZKIdsMapUM)
RULE_TEMPLATE(ZKIdsObjectMapUM)
RULE_TEMPLATE(ZKMasterSlavePair)
RULE_TEMPLATE(ZKMasterMasterPair)
RULE_TEMPLATE(ZKInterval)
RULE_TEMPLATE(ZKIntervalHeap)
RULE_TEMPLATE(ZKArrayIntervalHeap)
RULE_TEMPLATE(ZKSmartIdInterval)
RULE_TEMPLATE(ZKSmartIdIntervalHeap)
RULE_TEMPLATE(ZKArraySmartIdIntervalHeap)
RULE_TEMPLATE(ZKSmartIdBase)
RULE_TEMPLATE(SIdC)
RULE_TEMPLATE(SIdM)
#undef RULE_TEMPLATE

template <template <class...> class TT, class... A>
struct rule<TT<A...>> {
  static std::string text() {
    // The fold over the comma operator runs left to right. args is empty only for the first
    // argument, so commas fall between arguments and not before the first: "int", then
    // "int,double".
    std::string args;
    ((args += (args.empty() ? "" : ",") + rule<A>::text()), ...);
    return "class " + std::string(template_name<TT>()) + "<" + close(args);
  }
};
// The slot count comes last, so the text before the closing bracket always ends in a digit and
// close() is not needed.
template <class T, class A, int N>
struct rule<AB_F_UM<T, A, N>> {
  static std::string text() {
    return "class AB_F_UM<" + rule<T>::text() + "," + rule<A>::text() + "," + std::to_string(N) + ">";
  }
};
template <class T, class A, int N>
struct rule<ZKIdsMapFixedUM<T, A, N>> {
  static std::string text() {
    return "class ZKIdsMapFixedUM<" + rule<T>::text() + "," + rule<A>::text() + "," + std::to_string(N) + ">";
  }
};

// ---- the family table: schema and the record of the base ----

template <class T>
struct expected_base;
// The primary template has no definition: an instance whose family lacks an entry here fails to
// compile in INSTANCE. The type named is the one whose record m_pfnGetBaseClass must return, one
// step up and not the root.
template <class T, class A>
struct expected_base<AB_UM<T, A>> {
  typedef ZKObject type;
};
// The slot count is dropped on the way up: AB_F_UM<int, int, 3> and AB_F_UM<int, int, 5> share the
// base record of AB_UM<int, int>.
template <class T, class A, int N>
struct expected_base<AB_F_UM<T, A, N>> {
  typedef AB_UM<T, A> type;
};
template <class T, class A>
struct expected_base<LAB_UM<T, A>> {
  typedef ZKObject type;
};
template <class T, class A>
struct expected_base<AO_UM<T, A>> {
  typedef ZKObject type;
};
// Matches pointer arguments only, so an Op_UM over a non-pointer type would have no entry.
template <class T>
struct expected_base<Op_UM<T*>> {
  typedef ZKObject type;
};
template <class T, class A>
struct expected_base<AOp_UM<T, A>> {
  typedef AO_UM<T, A> type;
};
template <class T, class A>
struct expected_base<ZKIdsMapUM<T, A>> {
  typedef AB_UM<T, A> type;
};
// The longest chain of the plain arrays: fixed map, fixed array with the same slot count, AB_UM,
// ZKObject.
template <class T, class A, int N>
struct expected_base<ZKIdsMapFixedUM<T, A, N>> {
  typedef AB_F_UM<T, A, N> type;
};
template <class T, class A>
struct expected_base<ZKIdsObjectMapUM<T, A>> {
  typedef AO_UM<T, A> type;
};
template <class T>
struct expected_base<ZKInterval<T>> {
  typedef ZKObject type;
};
// A heap is an object array of its intervals, with the reference to the element as second
// argument. The array of heaps below repeats the pattern one level up.
template <class T>
struct expected_base<ZKIntervalHeap<T>> {
  typedef AO_UM<ZKInterval<T>, ZKInterval<T>&> type;
};
template <class T>
struct expected_base<ZKArrayIntervalHeap<T>> {
  typedef AO_UM<ZKIntervalHeap<T>, ZKIntervalHeap<T>&> type;
};
template <class T, class A>
struct expected_base<ZKSmartIdBase<T, A>> {
  typedef ZKObject type;
};
template <class T>
struct expected_base<ZKSmartIdInterval<T>> {
  typedef ZKObject type;
};
template <class T>
struct expected_base<ZKSmartIdIntervalHeap<T>> {
  typedef AO_UM<ZKSmartIdInterval<T>, ZKSmartIdInterval<T>&> type;
};
template <class T>
struct expected_base<ZKArraySmartIdIntervalHeap<T>> {
  typedef AO_UM<ZKSmartIdIntervalHeap<T>, ZKSmartIdIntervalHeap<T>&> type;
};
template <class T, class A>
struct expected_base<SIdC<T, A>> {
  typedef ZKObject type;
};
// The base is an object map whose elements are SIdC cells built from the same T and A, so the cell
// type has to be worked out here, not passed through.
template <class T, class A>
struct expected_base<SIdM<T, A>> {
  typedef ZKIdsObjectMapUM<SIdC<T, A>, SIdC<T, A>&> type;
};

// One instance as the test sees it.
struct Instance {
  // Records are compared by address throughout: two records with equal names would still be
  // different classes.
  CRuntimeClass* record;
  CRuntimeClass* base;
  std::string rule_name;  // by the rule, from the type
  const char* listed_name;
  UINT listed_schema;
  // Tested against 0 and also summed for the total of registered instances, so it has to be 1, not
  // just non-zero, for a registered one.
  int registered;
};

struct Family {
  const char* title;
  UINT schema;  // family table
  std::size_t count;  // instances the catalogue lists
  std::vector<Instance> instances;
};

// The type comes last and as __VA_ARGS__ because its template arguments contain commas that would
// otherwise split it into several macro arguments. The macro appends to whatever variable named f
// is in scope, and its parameter order has to match the way the catalogue macros call it.
#define INSTANCE(registered, schema, name, ...)                                                        \
  f.instances.push_back({RUNTIME_CLASS_T(__VA_ARGS__), RUNTIME_CLASS_T(expected_base<__VA_ARGS__>::type), \
                         rule<__VA_ARGS__>::text(), name, schema, registered});

// Builds the lists anew on each call; the record pointers in them stay the same. The order of the
// blocks matters, as the exported table is compared with it position by position.
std::vector<Family> families() {
  std::vector<Family> all;
  // The returned reference points into the vector, and the next push_back may move the elements.
  // Each block therefore finishes with its f before the following add.
  auto add = [&all](const char* title, UINT schema, std::size_t count) -> Family& {
    all.push_back({title, schema, count, {}});
    return all.back();
  };
  {
    Family& f = add("AB_UM", 1, 32);
    ZK_TEMPLATE_INSTANCES_AB_UM(INSTANCE)
  }
  {
    Family& f = add("AB_F_UM", 1, 9);
    ZK_TEMPLATE_INSTANCES_AB_F_UM(INSTANCE)
  }
  {
    Family& f = add("LAB_UM", 1, 14);
    ZK_TEMPLATE_INSTANCES_LAB_UM(INSTANCE)
  }
  {
    Family& f = add("AO_UM", 1, 26);
    ZK_TEMPLATE_INSTANCES_AO_UM(INSTANCE)
  }
  {
    Family& f = add("Op_UM", 2, 6);
    ZK_TEMPLATE_INSTANCES_Op_UM(INSTANCE)
  }
  {
    Family& f = add("AOp_UM", 1, 2);
    ZK_TEMPLATE_INSTANCES_AOp_UM(INSTANCE)
  }
  {
    Family& f = add("ZKIdsMapUM", 3, 20);
    ZK_TEMPLATE_INSTANCES_IDS_MAP(INSTANCE)
  }
  {
    Family& f = add("ZKIdsMapFixedUM", 3, 2);
    ZK_TEMPLATE_INSTANCES_IDS_MAP_FIXED(INSTANCE)
  }
  {
    Family& f = add("ZKIdsObjectMapUM", 3, 4);
    ZK_TEMPLATE_INSTANCES_IDS_OBJECT_MAP(INSTANCE)
  }
  {
    // Seven families of one or two instances, all of schema 1.
    Family& f = add("intervals", 1, 7);
    ZK_TEMPLATE_INSTANCES_INTERVAL(INSTANCE)
  }
  {
    Family& f = add("ZKSmartIdBase, SIdC", 1, 2);
    ZK_TEMPLATE_INSTANCES_SMART_ID_CELL(INSTANCE)
  }
  {
    // The schema is not inherited: SIdM has 1 although its base, a ZKIdsObjectMapUM, has 3.
    Family& f = add("SIdM", 1, 1);
    ZK_TEMPLATE_INSTANCES_SMART_IDS_MAP(INSTANCE)
  }
  return all;
}
#undef INSTANCE

TEST(TemplateInstances, TheCatalogueHoldsEveryInstanceOnce) {
  const std::vector<Family> all = families();
  std::size_t total = 0, registered = 0;
  for (const Family& f : all) {
    EXPECT_EQ(f.instances.size(), f.count) << f.title;
    total += f.instances.size();
    for (const Instance& i : f.instances) registered += i.registered;
  }
  // The sum of the family counts, 32 + 9 + 14 + 26 + 6 + 2 + 20 + 2 + 4 + 7 + 2 + 1. The five left
  // over from the registered total are listed in the test of unregistered instances.
  EXPECT_EQ(total, 125u);
  EXPECT_EQ(registered, 120u);

  // The table the library exports is the same list, and no record appears twice.
  const std::span<const ZKTemplateInstance> table = zk_template_instances();
  // Stops the test on a size mismatch, because table[k] below is indexed by the position in the
  // family lists.
  ASSERT_EQ(table.size(), total);
  std::size_t k = 0;
  for (const Family& f : all)
    for (const Instance& i : f.instances) {
      EXPECT_EQ(table[k].record(), i.record) << i.rule_name;
      // Looks only at the k entries before this one, which still covers each pair once over the
      // whole run.
      for (std::size_t j = 0; j < k; ++j) EXPECT_NE(table[j].record(), i.record) << i.rule_name;
      ++k;
    }
}

TEST(TemplateInstances, RegisteredNamesFollowThePlatformRule) {
  for (const Family& f : families())
    for (const Instance& i : f.instances) {
      if (i.registered == 0) continue;
      // The std::string operand makes this a comparison of text. It sets the catalogue's name
      // against the rule, and the next line sets the record's name against the catalogue.
      EXPECT_EQ(i.listed_name, i.rule_name) << f.title;
      EXPECT_STREQ(i.record->m_lpszClassName, i.listed_name);
    }
}

TEST(TemplateInstances, SchemaNumbersAndBaseRecordsAreThoseOfTheFamily) {
  for (const Family& f : families())
    for (const Instance& i : f.instances) {
      EXPECT_EQ(i.listed_schema, f.schema) << i.rule_name;
      EXPECT_EQ(i.record->m_wSchema, f.schema) << i.rule_name;
      // An assertion, as the next line calls through the pointer. Unregistered instances are
      // checked here too.
      ASSERT_NE(i.record->m_pfnGetBaseClass, nullptr) << i.rule_name;
      EXPECT_EQ(i.record->m_pfnGetBaseClass(), i.base) << i.rule_name;
    }
}

TEST(TemplateInstances, EveryRegisteredInstanceIsFoundAndCreatedByName) {
  for (const Family& f : families())
    for (const Instance& i : f.instances) {
      if (i.registered == 0) continue;
      EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr(i.listed_name, 1), i.record) << i.listed_name;
      // The caller owns the new object and deletes it through ZKObject. Its own record and
      // ClassName() are checked so that a lookup that succeeds but builds another class is
      // noticed.
      ZKObject* object = ZKObject::create_default_object(i.listed_name, nullptr);
      ASSERT_NE(object, nullptr) << i.listed_name;
      EXPECT_EQ(object->GetRuntimeClass(), i.record) << i.listed_name;
      EXPECT_STREQ(object->ClassName(), i.listed_name);
      delete object;
    }
}

TEST(TemplateInstances, UnregisteredInstancesKeepTheGenericTextAndAreNotFound) {
  std::vector<std::pair<std::string, std::string>> unregistered;
  for (const Family& f : families())
    for (const Instance& i : f.instances) {
      if (i.registered != 0) continue;
      // Collected in catalogue order, which the comparison with the expected list below depends
      // on.
      unregistered.push_back({i.rule_name, i.record->m_lpszClassName});
      EXPECT_STREQ(i.record->m_lpszClassName, i.listed_name);
      EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr(i.rule_name.c_str(), 1), nullptr) << i.rule_name;
      // The generic text is looked up as well: several instances share it, so a hit could not tell
      // which of them was meant.
      EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr(i.listed_name, 1), nullptr) << i.rule_name;
    }
  // Shared by both five-slot arrays, as it holds neither the element type nor the size.
  const char* const fixed = "ZKArrayBasicFixedUM<TYPE, ARG_TYPE, MAX_SIZE>::classZKArrayBasicFixedUM";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"class AB_F_UM<int,int,5>", fixed},
      {"class AB_F_UM<double,double,5>", fixed},
      {"class ZKInterval<int>", "ZKInterval<TYPE>::classZKInterval"},
      {"class ZKInterval<double>", "ZKInterval<TYPE>::classZKInterval"},
      {"class ZKSmartIdInterval<int>", "ZKSmartIdInterval<TYPE>::classZKSmartIdInterval"},
  };
  EXPECT_EQ(unregistered, expected);
  // Shows that the failure to be found belongs to the instance, not to the template: three slots
  // are registered, five are not.
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("class AB_F_UM<int,int,3>", 1), RUNTIME_CLASS_T(AB_F_UM<int, int, 3>));
}

TEST(TemplateInstances, ExamplesOfTheNames) {
  struct Case {
    CRuntimeClass* record;
    const char* name;
  };
  // Written out as literals, so an error that rule<> and the catalogue had in common would still
  // show up here. The cases cover the space between closing brackets, const pointers, references,
  // 64-bit integers and slot counts.
  const std::vector<Case> cases = {
      {RUNTIME_CLASS_T(AB_UM<int, int>), "class AB_UM<int,int>"},
      {RUNTIME_CLASS_T(AO_UM<AB_UM<int, int>, AB_UM<int, int>&>),
       "class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64>"},
      {RUNTIME_CLASS_T(ZKIdsMapUM<ZKMasterSlavePair<int, double>, ZKMasterSlavePair<int, double>>),
       "class ZKIdsMapUM<class ZKMasterSlavePair<int,double>,class ZKMasterSlavePair<int,double> >"},
      {RUNTIME_CLASS_T(AB_UM<ZKMasterSlavePair<const char*, void*>, ZKMasterSlavePair<const char*, void*>>),
       "class AB_UM<class ZKMasterSlavePair<char const * __ptr64,void * __ptr64>,class ZKMasterSlavePair<char const "
       "* __ptr64,void * __ptr64> >"},
      {RUNTIME_CLASS_T(LAB_UM<uint64_t, uint64_t>), "class LAB_UM<unsigned __int64,unsigned __int64>"},
      {RUNTIME_CLASS_T(AB_F_UM<void*, void*, 64>), "class AB_F_UM<void * __ptr64,void * __ptr64,64>"},
      {RUNTIME_CLASS_T(ZKIdsMapFixedUM<double, double, 5>), "class ZKIdsMapFixedUM<double,double,5>"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.record->m_lpszClassName, c.name);
}

TEST(TemplateInstances, CreatedByNameArraysAreEmpty) {
  ZKObject* object = ZKObject::create_default_object("class AB_UM<int,int>", nullptr);
  ASSERT_NE(object, nullptr);
  // The cast confirms the C++ type behind the name, which the record alone does not prove.
  auto* array = dynamic_cast<AB_UM<int, int>*>(object);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->GetSize(), 0);
  // No storage is allocated for an empty array, so the pointer is null.
  EXPECT_EQ(array->GetData(), nullptr);
  delete object;
  // The fixed map's record: schema 3, based on the five-slot array's record.
  CRuntimeClass* fixed = RUNTIME_CLASS_T(ZKIdsMapFixedUM<int, int, 5>);
  EXPECT_EQ(fixed->m_wSchema, 3u);
  EXPECT_EQ(fixed->m_pfnGetBaseClass(), RUNTIME_CLASS_T(AB_F_UM<int, int, 5>));
}

}  // namespace
