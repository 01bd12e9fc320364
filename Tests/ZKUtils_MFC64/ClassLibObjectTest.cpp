/*
 * Checks the records that describe classes at run time and how CArchive uses them to save and
 * restore objects. The macros attach a record with name, schema and base class to each test class,
 * and the serialisable ones enter a list that is searched by name when an archive is loaded. An
 * archive numbers classes and objects in one shared sequence as they appear, so later mentions are
 * short tags and loading must read in the order of storing. The last tests cover the module state
 * and string table that belong to the running program.
 */
#include "ClassLib/ClassLib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Classes of the test program (global names: the macros name records after them).
class CTestPoint : public CObject {
  DECLARE_SERIAL(CTestPoint)

 public:
  // Loading creates an empty object first and lets Serialize fill it, so a serialisable class
  // needs a constructor without arguments.
  CTestPoint() = default;
  void Serialize(CArchive& ar) override {
    CObject::Serialize(ar);
    if (ar.IsStoring())
      ar << m_x;
    else
      ar >> m_x;
  }
  int m_x = 0;
};
// The last argument is the schema number. It is stored with the class, and for this class loading
// rejects data with a different number.
IMPLEMENT_SERIAL(CTestPoint, CObject, 3)

class CTestPoint3 : public CTestPoint {
  DECLARE_SERIAL(CTestPoint3)

 public:
  void Serialize(CArchive& ar) override {
    // The base part comes first in both directions, so m_x precedes m_z in the file. Changing the
    // order on one side would mix up the fields.
    CTestPoint::Serialize(ar);
    if (ar.IsStoring())
      ar << m_z;
    else
      ar >> m_z;
  }
  double m_z = 0;
};
IMPLEMENT_SERIAL(CTestPoint3, CTestPoint, 1)

// Reads older schemas: the stored number is handed to Serialize.
class CTestVersioned : public CObject {
  DECLARE_SERIAL(CTestVersioned)

 public:
  void Serialize(CArchive& ar) override {
    if (ar.IsLoading()) m_loadedSchema = ar.GetObjectSchema();
  }
  // Stays 0 until an object has been loaded, so a test can tell that Serialize ran and which
  // schema it was given.
  UINT m_loadedSchema = 0;
};
// The flag lets data with an older schema through to Serialize, where a plain number such as that
// of CTestPoint leads to badSchema.
IMPLEMENT_SERIAL(CTestVersioned, CObject, VERSIONABLE_SCHEMA | 4)

class CTestDynamicOnly : public CObject {
  // Objects can be created through the record, but the class is neither entered in the name list
  // nor accepted by an archive.
  DECLARE_DYNCREATE(CTestDynamicOnly)
};
IMPLEMENT_DYNCREATE(CTestDynamicOnly, CObject)

// A class template with one record per instance.
template <class TYPE, class ARG_TYPE>
class CTestArray : public CObject {
  DECLARE_SERIAL_T(CTestArray)

 public:
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << m_value;
    else
      ar >> m_value;
  }
  // The braces give a new object a defined value; an int would otherwise start out indeterminate.
  TYPE m_value{};
};
// The inner parentheses keep the commas of the template lists from splitting one macro argument
// into several.
IMPLEMENT_SERIAL_T((template <class TYPE, class ARG_TYPE>), (CTestArray<TYPE, ARG_TYPE>), CTestArray, CObject, 2)

template <class TYPE>
class CTestArrayOf : public CTestArray<TYPE, const TYPE&> {
  DECLARE_DYNCREATE(CTestArrayOf)
};
IMPLEMENT_DYNCREATE_T((template <class TYPE>), (CTestArrayOf<TYPE>), CTestArrayOf, (CTestArray<TYPE, const TYPE&>))

IMPLEMENT_TEMPLATE_CLASS_NAME("class CTestArray<int,int>", CTestArray<int, int>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class CTestArray<double,double>", CTestArray<double, double>)

namespace {

using Bytes = std::vector<BYTE>;

Bytes Chars(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// Leaves the file at its start, which the tag test relies on when it loads from the same file
// without another seek.
Bytes FileBytes(CFile& file) {
  Bytes bytes((size_t)file.GetLength());
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), (UINT)bytes.size());
  file.SeekToBegin();
  return bytes;
}
// Copies the int as it lies in memory, so the result matches the archive's format on a
// little-endian machine.
Bytes Int32(int v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
int ArchiveCause(const std::function<void()>& f) {
  try {
    f();
  } catch (CArchiveException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

TEST(ClassLibObject, RuntimeClassRecords) {
  CTestPoint3 p;
  EXPECT_STREQ(p.GetRuntimeClass()->m_lpszClassName, "CTestPoint3");
  EXPECT_EQ(p.GetRuntimeClass(), RUNTIME_CLASS(CTestPoint3));
  EXPECT_EQ(RUNTIME_CLASS(CTestPoint3)->m_nObjectSize, (int)sizeof(CTestPoint3));
  EXPECT_EQ(RUNTIME_CLASS(CTestPoint3)->m_wSchema, 1u);
  EXPECT_TRUE(p.IsKindOf(RUNTIME_CLASS(CTestPoint)));
  EXPECT_TRUE(p.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(CTestPoint().IsKindOf(RUNTIME_CLASS(CTestPoint3)));
  EXPECT_TRUE(p.IsSerializable());
  EXPECT_FALSE(CTestDynamicOnly().IsSerializable());
  // CObject is the root: it has no function that returns a base class, which is where a walk up
  // the hierarchy ends.
  EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pfnGetBaseClass, nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CTestPoint, &p), &p);
  CTestPoint plain;
  // The cast looks at the object's real class, not the pointer's type, and returns null when the
  // object is not of the class asked for.
  EXPECT_EQ(DYNAMIC_DOWNCAST(CTestPoint3, &plain), nullptr);
}

TEST(ClassLibObject, SerialClassesAreFoundAndCreatedByName) {
  ASSERT_EQ(CRuntimeClass::FromName("CTestPoint3"), RUNTIME_CLASS(CTestPoint3));
  // Deleting through a CObject pointer works for derived classes because the destructor is
  // virtual.
  std::unique_ptr<CObject> pOb(CRuntimeClass::CreateObject("CTestPoint3"));
  ASSERT_NE(pOb, nullptr);
  EXPECT_TRUE(pOb->IsKindOf(RUNTIME_CLASS(CTestPoint3)));
  EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject("NoSuchClass"), nullptr);
  // Only IMPLEMENT_SERIAL enters a class in the list, as in the class library.
  EXPECT_EQ(CRuntimeClass::FromName("CTestDynamicOnly"), nullptr);
  std::unique_ptr<CObject> pDyn(RUNTIME_CLASS(CTestDynamicOnly)->CreateObject());
  EXPECT_NE(pDyn, nullptr);
  // The record of a class without support for dynamic creation returns null instead of an object.
  EXPECT_EQ(RUNTIME_CLASS(CException)->CreateObject(), nullptr);
}

TEST(ClassLibObject, ClassInitIsIdempotent) {
  AFX_MODULE_STATE* pState = AfxGetModuleState();
  int before = 0;
  // The list is linked through the records themselves. Inserting one a second time could drop
  // entries or close the chain into a loop, so the count must be the same after two more calls.
  for (CRuntimeClass* p = pState->m_classList; p != nullptr; p = p->m_pNextClass) ++before;
  AfxClassInit(RUNTIME_CLASS(CTestPoint));
  AfxClassInit(RUNTIME_CLASS(CTestPoint));
  int after = 0;
  for (CRuntimeClass* p = pState->m_classList; p != nullptr; p = p->m_pNextClass) ++after;
  EXPECT_EQ(after, before);
}

TEST(ClassLibObject, TemplateInstancesGetTheirNamesFromTheTable) {
  EXPECT_STREQ(RUNTIME_CLASS_T(CTestArray<int, int>)->m_lpszClassName, "class CTestArray<int,int>");
  EXPECT_EQ(CRuntimeClass::FromName("class CTestArray<int,int>"), RUNTIME_CLASS_T(CTestArray<int, int>));
  EXPECT_EQ(CRuntimeClass::FromName("class CTestArray<double,double>"), RUNTIME_CLASS_T(CTestArray<double, double>));
  // An instance without a name initialiser keeps the placeholder and is in no list.
  EXPECT_STREQ(RUNTIME_CLASS_T(CTestArray<char, char>)->m_lpszClassName,
               "CTestArray<TYPE, ARG_TYPE>::classCTestArray");
  // The placeholder is the same text for every instance, so a lookup by it could not tell them
  // apart.
  EXPECT_EQ(CRuntimeClass::FromName("CTestArray<TYPE, ARG_TYPE>::classCTestArray"), nullptr);
  EXPECT_EQ(RUNTIME_CLASS_T(CTestArray<int, int>)->m_wSchema, 2u);
  EXPECT_EQ(RUNTIME_CLASS_T(CTestArray<int, int>)->m_nObjectSize, (int)sizeof(CTestArray<int, int>));

  std::unique_ptr<CObject> pOb(CRuntimeClass::CreateObject("class CTestArray<int,int>"));
  ASSERT_NE(pOb, nullptr);
  EXPECT_EQ(pOb->GetRuntimeClass(), RUNTIME_CLASS_T(CTestArray<int, int>));
  CTestArrayOf<int> derived;
  // The argument types are part of the class: the base is CTestArray<int, const int&>, whose
  // record differs from that of CTestArray<int, int>.
  EXPECT_TRUE(derived.IsKindOf(RUNTIME_CLASS_T(CTestArray<int, const int&>)));
  EXPECT_FALSE(derived.IsKindOf(RUNTIME_CLASS_T(CTestArray<int, int>)));
}

TEST(ClassLibObject, ObjectTagsByteForByte) {
  CTestPoint a, b;
  a.m_x = 11;
  b.m_x = 22;
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    // Trace: the first object writes the class in full and gets index 2, after the class at 1. The
    // second needs only the class tag 0x8001, stored as 01 80, before its data. The repeated
    // object is the tag 02 00 without data, and null is 00 00.
    ar << &a << &b << &a << (CObject*)nullptr;
  }
  // Map indexes: 1 the class, 2 object a, 3 object b.
  const Bytes expected = Concat({
      {0xFF, 0xFF},                  // new class
      {0x03, 0x00, 0x0A, 0x00},      // schema 3, name length 10
      Chars("CTestPoint"), Int32(11),
      {0x01, 0x80},                  // class index 1 with the class bit
      Int32(22),
      {0x02, 0x00},                  // object a again
      {0x00, 0x00},                  // null
  });
  EXPECT_EQ(FileBytes(file), expected);

  CArchive ar(&file, CArchive::load);
  // pNull starts out pointing at a real object, so the test shows that loading a null tag
  // overwrites the pointer.
  CTestPoint *pA = nullptr, *pB = nullptr, *pA2 = nullptr, *pNull = &a;
  ar >> pA >> pB >> pA2 >> pNull;
  // pA2 must be the same object as pA, so it gets no owner; a third unique_ptr would delete that
  // object twice.
  std::unique_ptr<CTestPoint> ownA(pA), ownB(pB);
  ASSERT_NE(pA, nullptr);
  ASSERT_NE(pB, nullptr);
  EXPECT_EQ(pA->m_x, 11);
  EXPECT_EQ(pB->m_x, 22);
  EXPECT_EQ(pA2, pA);
  EXPECT_EQ(pNull, nullptr);
}

TEST(ClassLibObject, SecondArchiveWritesTheClassAgain) {
  CTestPoint a;
  for (int round = 0; round < 2; ++round) {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      ar << &a;
    }
    Bytes bytes = FileBytes(file);
    // ASSERT protects the two element accesses below, which would run past the end of a shorter
    // vector.
    ASSERT_GE(bytes.size(), 2u);
    // FF FF marks a class written in full. It appears in both rounds because the numbering belongs
    // to one archive and starts over with the next.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
  }
}

TEST(ClassLibObject, DerivedObjectsRoundTripThroughBasePointers) {
  CTestPoint3 p3;
  p3.m_x = 5;
  p3.m_z = 2.5;
  CTestPoint p;
  p.m_x = 7;
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << &p3 << &p;
    // The class already has index 1 from the first object, so a tag is enough. ReadClass must be
    // called at the same point when loading, after both objects.
    ar.WriteClass(RUNTIME_CLASS(CTestPoint3));  // seen: index tag
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  // The class passed in is a minimum: a stored object of a derived class is accepted and created
  // as its real type.
  std::unique_ptr<CObject> r1(ar.ReadObject(RUNTIME_CLASS(CTestPoint)));
  std::unique_ptr<CObject> r2(ar.ReadObject(RUNTIME_CLASS(CTestPoint)));
  auto* q3 = DYNAMIC_DOWNCAST(CTestPoint3, r1.get());
  ASSERT_NE(q3, nullptr);
  EXPECT_EQ(q3->m_x, 5);
  EXPECT_EQ(q3->m_z, 2.5);
  ASSERT_EQ(r2->GetRuntimeClass(), RUNTIME_CLASS(CTestPoint));
  EXPECT_EQ(static_cast<CTestPoint*>(r2.get())->m_x, 7);
  EXPECT_EQ(ar.ReadClass(), RUNTIME_CLASS(CTestPoint3));
}

TEST(ClassLibObject, LoadingRejectsWrongClassesAndSchemas) {
  // Returns the cause of the failure, or -1 when the bytes were accepted. An object that was read
  // is freed at the end of the inner lambda.
  auto load = [](const Bytes& bytes, const CRuntimeClass* pRequested) {
    return ArchiveCause([&] {
      CMemFile file;
      file.Write(bytes.data(), (UINT)bytes.size());
      file.SeekToBegin();
      CArchive ar(&file, CArchive::load);
      std::unique_ptr<CObject> p(ar.ReadObject(pRequested));
    });
  };
  // FF FF announces a new class, 03 00 is the schema and 0A 00 the length of the name. The rows
  // below change one of these parts or the class requested, so each failure has one reason.
  const Bytes point = Concat({{0xFF, 0xFF, 0x03, 0x00, 0x0A, 0x00}, Chars("CTestPoint"), Int32(1)});
  EXPECT_EQ(load(point, RUNTIME_CLASS(CTestPoint)), -1);
  EXPECT_EQ(load(point, RUNTIME_CLASS(CTestPoint3)), CArchiveException::badClass);
  const Bytes otherSchema = Concat({{0xFF, 0xFF, 0x02, 0x00, 0x0A, 0x00}, Chars("CTestPoint"), Int32(1)});
  EXPECT_EQ(load(otherSchema, nullptr), CArchiveException::badSchema);
  const Bytes unknown = Concat({{0xFF, 0xFF, 0x01, 0x00, 0x03, 0x00}, Chars("Zzz")});
  EXPECT_EQ(load(unknown, nullptr), CArchiveException::badClass);
  // Nothing has been read yet, so no index above zero exists. Without the high bit, 5 refers to an
  // object; with it, 0x8001 in the next row refers to a class.
  EXPECT_EQ(load({0x05, 0x00}, nullptr), CArchiveException::badIndex);        // object never read
  EXPECT_EQ(load({0x01, 0x80}, nullptr), CArchiveException::badIndex);        // class never read
  // After the valid object the class holds index 1 and the object index 2. The tag 0x8002 asks for
  // a class at 2 and must be refused. Two reads are needed, so the load helper above does not fit.
  const Bytes classTagOnObject = Concat({point, {0x02, 0x80}});               // index 2 is an object
  EXPECT_EQ(ArchiveCause([&] {
              CMemFile file;
              file.Write(classTagOnObject.data(), (UINT)classTagOnObject.size());
              file.SeekToBegin();
              CArchive ar(&file, CArchive::load);
              std::unique_ptr<CObject> p1(ar.ReadObject(nullptr));
              std::unique_ptr<CObject> p2(ar.ReadObject(nullptr));
            }),
            CArchiveException::badIndex);
}

TEST(ClassLibObject, VersionableClassReadsOlderSchema) {
  // Stored with schema 2; the class is at 4 and versionable.
  Bytes bytes = Concat({{0xFF, 0xFF, 0x02, 0x00, 0x0E, 0x00}, Chars("CTestVersioned"), {0x01, 0x80}});
  CMemFile file;
  file.Write(bytes.data(), (UINT)bytes.size());
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  std::unique_ptr<CObject> p1(ar.ReadObject(nullptr));
  std::unique_ptr<CObject> p2(ar.ReadObject(nullptr));
  EXPECT_EQ(static_cast<CTestVersioned*>(p1.get())->m_loadedSchema, 2u);
  EXPECT_EQ(static_cast<CTestVersioned*>(p2.get())->m_loadedSchema, 2u);
}

TEST(ClassLibObject, NonSerialisableClassCannotBeWritten) {
  CTestDynamicOnly d;
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  bool thrown = false;
  try {
    // The refusal is a CNotSupportedException, not an archive exception, so ArchiveCause would not
    // catch it.
    ar << &d;
  } catch (CNotSupportedException* e) {
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown);
}

TEST(ClassLibObject, ModuleStateOfTheProgram) {
  AFX_MODULE_STATE* pState = AfxGetModuleState();
  ASSERT_NE(pState, nullptr);
  EXPECT_FALSE(pState->m_bDLL);
  // This name is tied to the test executable: renaming the program means changing the text here.
  EXPECT_STREQ(pState->m_strModuleName, "Test_ZKUtils_MFC64");
  bool listed = false;
  for (AFX_MODULE_STATE* p : AfxGetModuleStates()) listed = listed || p == pState;
  EXPECT_TRUE(listed);
  EXPECT_EQ(AfxGetModuleStateOfHandle(pState->m_hCurrentInstanceHandle), pState);
}

TEST(ClassLibObject, StringTableOfTheCallingModule) {
  // Static storage keeps the rows alive for as long as the table may be in use.
  static const AFX_STRING_RESOURCE table[] = {{301, "Attempt to find CRuntimeClass for unregistered class: %1"},
                                              {302, "Cannot load DLL: %1"}};
  AfxSetStringTable(table, 2);
  CString s;
  EXPECT_TRUE(s.LoadString(302));
  EXPECT_STREQ(s, "Cannot load DLL: %1");
  EXPECT_FALSE(s.LoadString(999));
  // A lookup that fails also clears the string, so the text from 302 does not linger as if it were
  // the answer.
  EXPECT_TRUE(s.IsEmpty());
  char buf[8];
  // Eight bytes leave room for seven characters and the terminating zero. The text is cut to fit,
  // and the result counts the characters without the zero.
  EXPECT_EQ(AfxLoadString(301, buf, sizeof(buf)), 7);
  EXPECT_STREQ(buf, "Attempt");
  AfxFormatString1(s, 302, "X64");
  EXPECT_STREQ(s, "Cannot load DLL: X64");
  // Takes the table out of use again, so that later tests do not find its entries.
  AfxSetStringTable(nullptr, 0);
}

}  // namespace
