// The object root: class protocol, the schema-number block of archives and the reader
// of a model archive's class name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKArchiveBytes.h"

// A (schema 5) derives from ZKObject; B (schema 3) and C (schema 7) derive from A.
// B has one field, `value`, and a second one, `added`, that came with schema 3.
class TestSchemaA : public ZKObject {
  ZK_DECLARE_OBJECT(TestSchemaA, ZKObject)
 public:
  TestSchemaA() = default;
  TestSchemaA(const TestSchemaA&) = default;
  TestSchemaA& operator=(const TestSchemaA&) = default;
};

class TestSchemaB : public TestSchemaA {
  ZK_DECLARE_OBJECT(TestSchemaB, TestSchemaA)
 public:
  TestSchemaB() = default;
  TestSchemaB(const TestSchemaB&) = default;
  TestSchemaB& operator=(const TestSchemaB&) = default;
  void Serialize(CArchive& ar) override {
    TestSchemaA::Serialize(ar);
    if (ar.IsStoring()) {
      ar << value << added;
      return;
    }
    const int archive_version_id = get_archive_version_id(RUNTIME_CLASS(TestSchemaB));
    if (archive_version_id <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
    ar >> value;
    if (archive_version_id >= 3)
      ar >> added;
    else
      added = 42;
  }
  int value = 0;
  int added = 0;
};

class TestSchemaC : public TestSchemaA {
  ZK_DECLARE_OBJECT(TestSchemaC, TestSchemaA)
 public:
  TestSchemaC() = default;
  TestSchemaC(const TestSchemaC&) = default;
  TestSchemaC& operator=(const TestSchemaC&) = default;
};

// An array class below a template instance (its base is given in parentheses).
class TestDerivedArray : public AB_UM<int, int> {
  ZK_DECLARE_OBJECT(TestDerivedArray, (AB_UM<int, int>))
 public:
  TestDerivedArray() = default;
  TestDerivedArray(const TestDerivedArray&) = default;
};

ZK_IMPLEMENT_OBJECT(TestDerivedArray, (AB_UM<int, int>), 4)
ZK_IMPLEMENT_OBJECT(TestSchemaA, ZKObject, 5)
ZK_IMPLEMENT_OBJECT(TestSchemaB, TestSchemaA, 3)
ZK_IMPLEMENT_OBJECT(TestSchemaC, TestSchemaA, 7)

namespace {

using namespace zk_test;

// Stores the objects into one archive (maps emptied first) and answers the bytes.
Bytes store(std::initializer_list<ZKObject*> objects) {
  return store_bytes([&](CArchive& ar) {
    for (ZKObject* o : objects) o->Serialize(ar);
  });
}

// Loads the objects, in this order, from the bytes (maps emptied first).
void load(const Bytes& bytes, std::initializer_list<ZKObject*> objects) {
  load_bytes(bytes, [&](CArchive& ar) {
    for (ZKObject* o : objects) o->Serialize(ar);
  });
}

}  // namespace

TEST(ZKObjectSchema, BBCWritesTheNumbersOncePerClassLevel) {
  TestSchemaB b1, b2;
  TestSchemaC c;
  b1.value = 0x11;
  b1.added = 0x12;
  b2.value = 0x21;
  b2.added = 0x22;
  // First B: B 3, A 5, ZKObject 2, then its fields; second B: fields only; C: 7 alone.
  const Bytes expected = cat({u32(3), u32(5), u32(2), u32(0x11), u32(0x12), u32(0x21), u32(0x22), u32(7)});
  EXPECT_EQ(store({&b1, &b2, &c}), expected);
}

TEST(ZKObjectSchema, SameObjectTwiceAndASecondArchive) {
  TestSchemaC c;
  EXPECT_EQ(store({&c, &c}), cat({u32(7), u32(5), u32(2)}));
  // The next archive empties the maps, so the numbers are written again.
  EXPECT_EQ(store({&c}), cat({u32(7), u32(5), u32(2)}));
}

TEST(ZKObjectSchema, ArrayLevelsComeFromTheDynamicClass) {
  TestDerivedArray d;
  d.Add(6);
  AB_UM<int, int> plain;
  plain.Add(8);
  // The derived array's levels 4, 1, 2 with it; the plain array after it, nothing.
  EXPECT_EQ(store({&d, &plain}), cat({u32(4), u32(1), u32(2), {1, 0}, u32(6), {1, 0}, u32(8)}));
  EXPECT_EQ(RUNTIME_CLASS(TestDerivedArray)->m_pfnGetBaseClass(), RUNTIME_CLASS_T(AB_UM<int, int>));
}

TEST(ZKObjectSchema, LoadingRecordsTheStoredNumbers) {
  TestSchemaB b;
  TestSchemaC c;
  load(cat({u32(3), u32(5), u32(2), u32(9), u32(10), u32(7)}), {&b, &c});
  EXPECT_EQ(b.value, 9);
  EXPECT_EQ(b.added, 10);
  EXPECT_EQ(ZKObject::get_archive_version_id(RUNTIME_CLASS(TestSchemaB)), 3);
  EXPECT_EQ(ZKObject::get_archive_version_id(RUNTIME_CLASS(TestSchemaA)), 5);
  EXPECT_EQ(ZKObject::get_archive_version_id(RUNTIME_CLASS(ZKObject)), 2);
  EXPECT_EQ(ZKObject::get_archive_version_id(RUNTIME_CLASS(TestSchemaC)), 7);
  EXPECT_EQ(ZKObject::get_archive_version_id(RUNTIME_CLASS(CObject)), -1);
}

TEST(ZKObjectSchema, OldSchemaGivesTheDefaultOfTheNewerField) {
  TestSchemaB b;
  b.added = 7;
  // Written by schema 1 of B: only `value` follows the numbers.
  load(cat({u32(1), u32(5), u32(2), u32(9)}), {&b});
  EXPECT_EQ(b.value, 9);
  EXPECT_EQ(b.added, 42);
  // The stored number is kept, not the class's current one.
  EXPECT_EQ(ZKObject::get_archive_version_id(RUNTIME_CLASS(TestSchemaB)), 1);
}

// Each archive starts its maps empty, so classes met in another order stand elsewhere in
// them: the numbers and the versions follow the archive at hand every time.
TEST(ZKObjectSchema, ClassesMetInAnotherOrderInTheNextArchive) {
  TestSchemaB b;
  TestSchemaC c;
  b.value = 1;
  b.added = 2;
  EXPECT_EQ(store({&b, &c}), cat({u32(3), u32(5), u32(2), u32(1), u32(2), u32(7)}));
  EXPECT_EQ(store({&c, &b}), cat({u32(7), u32(5), u32(2), u32(3), u32(1), u32(2)}));
  EXPECT_EQ(store({&b, &b, &c}), cat({u32(3), u32(5), u32(2), u32(1), u32(2), u32(1), u32(2), u32(7)}));
  load(cat({u32(1), u32(5), u32(2), u32(9)}), {&b});
  EXPECT_EQ(ZKObject::get_archive_version_id(RUNTIME_CLASS(TestSchemaB)), 1);
  load(cat({u32(7), u32(5), u32(2), u32(3), u32(9), u32(10)}), {&c, &b});
  EXPECT_EQ(ZKObject::get_archive_version_id(RUNTIME_CLASS(TestSchemaB)), 3);
  EXPECT_EQ(ZKObject::get_archive_version_id(RUNTIME_CLASS(TestSchemaC)), 7);
  load(cat({u32(7), u32(5), u32(2)}), {&c});
  EXPECT_EQ(ZKObject::get_archive_version_id(RUNTIME_CLASS(TestSchemaB)), -1);
  EXPECT_EQ(ZKObject::get_archive_version_id(RUNTIME_CLASS(TestSchemaC)), 7);
}

TEST(ZKObjectSchema, ClassAbsentFromTheArchiveHasNoVersion) {
  TestSchemaC c;
  load(cat({u32(7), u32(5), u32(2)}), {&c});
  EXPECT_EQ(ZKObject::get_archive_version_id(RUNTIME_CLASS(TestSchemaB)), -1);
}

TEST(ZKObjectSchema, StoredNumberZeroIsAnAssertionError) {
  TestSchemaB b;
  try {
    load(cat({u32(0), u32(5), u32(2), u32(9)}), {&b});
    FAIL() << "no exception";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    EXPECT_NE(std::string(e->get_full_exception_msg().GetString()).find("archive_version_id > 0"),
              std::string::npos);
    e->Delete();
  }
}

TEST(ZKObjectProtocol, ClassRecords) {
  EXPECT_STREQ(RUNTIME_CLASS(ZKObject)->m_lpszClassName, "ZKObject");
  EXPECT_EQ(RUNTIME_CLASS(ZKObject)->m_wSchema, 2u);
  EXPECT_EQ(RUNTIME_CLASS(ZKObject)->m_pfnGetBaseClass(), RUNTIME_CLASS(CObject));
  EXPECT_EQ(CRuntimeClass::FromName("ZKObject"), RUNTIME_CLASS(ZKObject));
  EXPECT_EQ(CRuntimeClass::FromName("TestSchemaB"), RUNTIME_CLASS(TestSchemaB));

  TestSchemaB b;
  EXPECT_STREQ(b.ClassName(), "TestSchemaB");
  EXPECT_STREQ(b.BaseClassName(), "TestSchemaA");
  EXPECT_EQ(b.GetBaseRuntimeClass(), RUNTIME_CLASS(TestSchemaA));
  EXPECT_EQ(ZKObject::ClassName(nullptr), nullptr);
  EXPECT_EQ(ZKObject::ClassSize(nullptr), 0);
  EXPECT_EQ(ZKObject::ClassSize(RUNTIME_CLASS(TestSchemaB)), static_cast<int>(sizeof(TestSchemaB)));
}

TEST(ZKObjectProtocol, ComprisesClassComparesEightCharacters) {
  const TestSchemaB b;
  struct Case {
    const char* name;
    int expected;
  } cases[] = {
      {"TestSchemaB", 1},   // own class
      {"TestSchemaA", 1},   // base (and the first 8 characters agree anyway)
      {"TestSche", 1},      // first 8 characters
      {"TestSchemaZZZ", 1}, // differs only after 8 characters
      {"ZKObject", 1},      // root
      {"TestSch", 0},       // the shorter name's end counts as a character
      {"CObject", 1},       // the walk ends at the class library's root
      {"ZKData", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(b.comprises_class(c.name), c.expected) << c.name;
}

TEST(ZKObjectProtocol, FactoriesAndAssignments) {
  CObject* created = RUNTIME_CLASS(TestSchemaB)->m_pfnCreateObject();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetRuntimeClass(), RUNTIME_CLASS(TestSchemaB));
  delete created;

  TestSchemaB b;
  b.value = 5;
  b.added = 6;
  const ZKObject& as_object = b;
  // The copy factory that the object hands out copies its dynamic class.
  ZKObject* copy = as_object.get_copy_constructor_ptr()(as_object);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetRuntimeClass(), RUNTIME_CLASS(TestSchemaB));
  EXPECT_EQ(static_cast<TestSchemaB*>(copy)->value, 5);
  EXPECT_EQ(static_cast<TestSchemaB*>(copy)->added, 6);

  TestSchemaB target;
  ZKObject& target_object = target;
  target_object = as_object;
  EXPECT_EQ(target.value, 5);

  TestSchemaC other;
  EXPECT_THROW(target_object = other, std::bad_cast);
  EXPECT_EQ(target.value, 5);
  delete copy;
}

namespace {

struct TempFile {
  std::string path;
  TempFile() {
    char name[] = "/tmp/zkobject_test_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
  }
  ~TempFile() { std::remove(path.c_str()); }
};

void write_model_archive(const std::string& path, const char* header, const char* version, const char* name) {
  CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
  CArchive ar(&file, CArchive::store);
  ar << CString(header) << CString(version);
  const BYTE analysis_id[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ar.Write(analysis_id, sizeof(analysis_id));
  ar << CString(name);
  ar.Close();
}

}  // namespace

TEST(ZKObjectArchiveType, HeaderAndVersionDecide) {
  struct Case {
    const char* header;
    const char* version;
    const char* expected;
  } cases[] = {
      {"OTHER ARCHIVE", "2.1.2", ""},
      {"ZELTO ARCHIVE VERSION", "1.9.9", ""},
      {"ZELTO ARCHIVE VERSION", "2.1.0", ""},
      {"ZELTO ARCHIVE VERSION", "2.1.1", ""},
      {"ZELTO ARCHIVE VERSION", "2.1.2", "ZKStructures"},
      {"ZELTO ARCHIVE VERSION", "2.2", "ZKStructures"},
      {"ZELTO ARCHIVE VERSION", "2.1.10", "ZKStructures"},  // longer than 5 characters
      {"ZELTO ARCHIVE VERSION", "1.0.0.0", "ZKStructures"},
  };
  for (const Case& c : cases) {
    TempFile f;
    write_model_archive(f.path, c.header, c.version, "ZKStructures");
    EXPECT_STREQ(get_archive_module_type(f.path.c_str()).GetString(), c.expected) << c.header << " " << c.version;
  }
}

TEST(ZKObjectArchiveType, EmptyNameAndMissingFile) {
  EXPECT_STREQ(get_archive_module_type("").GetString(), "");
  try {
    get_archive_module_type("/tmp/zkobject_test_no_such_file");
    FAIL() << "no exception";
  } catch (CFileException* e) {
    e->Delete();
  }
}
