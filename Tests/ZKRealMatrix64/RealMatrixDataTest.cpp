// Data and object variants: class records, item answers, copies, moves and scratch heaps.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "RMTestSupport.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKObject.h"

namespace {

using Elements = std::vector<double>;

TEST(RealMatrixVariants, RegisteredClassesAndDefaultObjects)
{
    struct Case {
        const char* name;
        unsigned schema;
        int rows, columns;
    };
    // Default vectors keep their fixed dimension: a column vector is 0 x 1 and a row vector 1 x 0,
    // while the matrices are 0 x 0. RCVD is the one class here with schema 0.
    const Case cases[] = {
        {"RMD", 1, 0, 0},  {"RCVD", 0, 0, 1}, {"RRVD", 1, 1, 0},
        {"RMO", 1, 0, 0},  {"RCVO", 1, 0, 1}, {"RRVO", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(c.name, 1);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->m_lpszClassName, c.name);
        EXPECT_EQ(record->m_wSchema, c.schema);
        ZKObject* object = ZKObject::create_default_object(record);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->ClassName(), c.name);
        // The object is known only as a ZKObject, so the matrix part is reached by a run-time
        // cast, which gives null if the class has no RM base.
        const RM* payload = dynamic_cast<const RM*>(object);
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(payload->rows(), c.rows);
        EXPECT_EQ(payload->columns(), c.columns);
        // The test owns what create_default_object returns and deletes it through the ZKObject
        // base.
        delete object;
    }
    // The class names of the array templates are plain strings, in which the class keywords, the
    // spacing and __ptr64 all count.
    for (const char* name : {"class AO_RM<class RM,class RM & __ptr64>",
                             "class AO_RM<class RCV,class RCV & __ptr64>"}) {
        SCOPED_TRACE(name);
        CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(name, 1);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_wSchema, 1u);
        ZKObject* array = ZKObject::create_default_object(record);
        ASSERT_NE(array, nullptr);
        EXPECT_STREQ(array->BaseClassName(), "ZKObject");
        delete array;
    }
}

TEST(RealMatrixVariants, DataItemsOfTheMatrix)
{
    RMD m(2, 3);
    EXPECT_EQ(m.description(), CString("ZKRealMatrixData"));
    EXPECT_EQ(m.type_of_items(), 5);
    EXPECT_EQ(m.item_type(4), 5);
    EXPECT_EQ(m.data_format(), 2u);
    EXPECT_EQ(m.number_of_items(), 6);
    // Items count from 1 down the columns. With 2 rows, item 4 has row (4 - 1) % 2 + 1 = 2 and
    // column (4 - 1) / 2 + 1 = 2, and item 5 starts column 3.
    EXPECT_EQ(m.item_label(4), CString("A(2,2)"));
    EXPECT_EQ(m.item_label(5), CString("A(1,3)"));
    EXPECT_EQ(m.item_ptr(4), &m(2, 2));
    EXPECT_EQ(m.item_units(1), CString("None"));
    // Filled with 3 first, so that the zeros checked below can only come from zero().
    m = 3.0;
    m.zero();
    EXPECT_EQ(elements(m), Elements(6, 0.0));
}

TEST(RealMatrixVariants, DataItemsOfTheVectors)
{
    RCVD c(2);
    EXPECT_EQ(c.description(), CString("ZKRealColumnVectorData"));
    EXPECT_EQ(c.number_of_items(), 2);
    EXPECT_EQ(c.item_label(2), CString("V(2)"));
    // The item pointer must lead into the matrix storage itself, not to a copy, so the addresses
    // are compared rather than the values.
    EXPECT_EQ(c.item_ptr(2), &c(2, 1));

    RRVD r(3);
    EXPECT_EQ(r.description(), CString("ZKRealRowVectorData"));
    EXPECT_EQ(r.number_of_items(), 3);
    EXPECT_EQ(r.data_format(), 2u);
    EXPECT_EQ(r.item_label(3), CString("V(3)"));
    EXPECT_EQ(r.item_ptr(3), &r(1, 3));
    r = 4.0;
    r.zero();  // the ZKData default: every real item to 0
    EXPECT_EQ(elements(r), Elements(3, 0.0));
}

TEST(RealMatrixVariants, MovesTakeOrCopyThePayload)
{
    RMO m(2, 2);
    m = 1.0;
    // The source is looked at after the move on purpose: the matrix variant gives up its storage
    // and is left as a valid 0 x 0 matrix.
    RMO taken(std::move(m));
    EXPECT_EQ(m.rows(), 0);
    EXPECT_EQ(m.columns(), 0);
    EXPECT_EQ(elements(taken), Elements(4, 1.0));

    RCVO v(3);
    v = 2.0;
    RCVO copied(std::move(v));
    EXPECT_EQ(elements(v), Elements(3, 2.0));  // the vector variants copy
    EXPECT_EQ(elements(copied), Elements(3, 2.0));

    RMD d(1, 2);
    RMD d2;
    // Move assignment hands over the storage too: d ends with a null data pointer and d2 takes on
    // the 1 x 2 shape.
    d2 = std::move(d);
    EXPECT_EQ(d.get_data(), nullptr);
    EXPECT_EQ(d2.columns(), 2);
}

TEST(RealMatrixVariants, CopyFactoryAndAssignmentThroughZKObject)
{
    RCVD source(2);
    source(1) = 5;
    source(2) = 6;
    const ZKObject& as_object = source;
    // The function obtained from the object copies by its actual class, here RCVD, though the
    // source is seen only as a ZKObject. The caller owns the copy.
    ZKObject* copy = as_object.get_copy_constructor_ptr()(as_object);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->ClassName(), "RCVD");
    EXPECT_EQ(elements(*dynamic_cast<RCVD*>(copy)), (Elements{5, 6}));
    delete copy;

    RCVD target;
    ZKObject& target_object = target;
    // Assignment between ZKObject references must still copy the matrix part: target starts
    // without rows and ends with both elements.
    target_object = as_object;
    EXPECT_EQ(elements(target), (Elements{5, 6}));

    RMO other(1, 1);
    // The object behind target_object is an RCVD, so an RMO source is refused with an exception
    // instead of being copied in part.
    EXPECT_THROW(target_object = other, std::bad_cast);
}

// Entries are found by name and numbered from 1 in the order they were added. The allocating calls
// return 1 when they add an entry and 0 when they find an existing one, and they set both the
// index and the pointer.
TEST(RealMatrixVariants, NamedScratchHeap)
{
    ZKObjectHeap heap;
    int index = -1;
    RMO* k = nullptr;
    EXPECT_EQ(allocate_resize_object_ptr(heap, "K", index, 3, 3, k, -1), 1);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(elements(*k), Elements(9, 0.0));
    (*k)(1, 1) = 7;

    RCVO* f = nullptr;
    int f_index = -1;
    EXPECT_EQ(allocate_resize_object_ptr(heap, "F", f_index, 4, 1, f, -1), 1);
    EXPECT_EQ(f->rows(), 4);
    EXPECT_EQ(f_index, 2);

    RMO* again = nullptr;
    int again_index = -1;
    // The name K exists already, so the same object comes back, enlarged from 3 x 3 to 4 x 4, and
    // pointers taken earlier stay usable.
    EXPECT_EQ(allocate_resize_object_ptr(heap, "K", again_index, 4, 4, again, index), 0);
    EXPECT_EQ(again, k);
    EXPECT_EQ(again->rows(), 4);
    EXPECT_EQ((*again)(1, 1), 7);  // resized keeping the leading block

    RMD* missing = reinterpret_cast<RMD*>(1);
    int missing_index = 0;
    // An unknown name gives null and an index below 1, and adds no entry.
    EXPECT_EQ(get_object_ptr(heap, "none", missing_index, missing, -1, 0), nullptr);
    EXPECT_LT(missing_index, 1);
    RMO* by_position = nullptr;
    EXPECT_EQ(get_object_ptr(heap, 1, by_position), k);

    RMO* resized = nullptr;
    int resized_index = -1;
    // Going from 4 x 4 to 2 x 5 shrinks the rows while the columns grow; element (1, 1) lies in
    // both shapes and must keep its 7.
    EXPECT_EQ(get_resize_object_ptr(heap, "K", resized_index, 2, 5, resized, index), k);
    EXPECT_EQ(k->rows(), 2);
    EXPECT_EQ(k->columns(), 5);
    EXPECT_EQ((*k)(1, 1), 7);

    // arrays of vectors live in the same heaps
    ZKRealColumnVectorArray* points = nullptr;
    int points_index = -1;
    EXPECT_EQ(allocate_object_ptr(heap, "points", points_index, points, -1), 1);
    points->SetSize(2, -1);
    ZKRealColumnVectorArray* found = nullptr;
    EXPECT_EQ(get_object_ptr(heap, "points", points_index, found, -1, 0), points);
    EXPECT_EQ(found->GetSize(), 2);
    // K, F and points: neither the repeated requests for K nor the failed lookup added an entry.
    EXPECT_EQ(heap.GetSize(), 3);
}

}  // namespace
