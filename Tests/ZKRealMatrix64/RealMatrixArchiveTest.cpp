// Archive forms: the plain matrix, the data and object variants and the matrix arrays.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "RMTestSupport.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKObject.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;

using Elements = std::vector<double>;

// Shifting an unsigned copy gives the low byte first whatever the host's byte order, and keeps
// negative values well defined: 2 becomes 02 00 00 00 and -1 becomes FF FF FF FF.
Bytes i32(int32_t v)
{
    Bytes b;
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
    return b;
}
// Copies the double's bytes as they lie in memory, so unlike i32 the result follows the host's
// byte order.
Bytes f64(double d)
{
    Bytes b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
}
// Read column by column, these make the 2 x 3 matrix [1 3 5; 2 4 6].
const double six[] = {1, 2, 3, 4, 5, 6};

TEST(RealMatrixArchive, DimensionsThenColumnMajorDoubles)
{
    RM a(2, 3, six);
    const Bytes bytes = store_bytes([&](CArchive& ar) { a.Serialize(ar); });
    // Two 4-byte dimensions and 2 * 3 doubles of 8 bytes make 56 bytes, with no schema number in
    // front: the plain matrix writes its payload alone.
    EXPECT_EQ(bytes.size(), 8u + 48u);
    EXPECT_EQ(bytes, cat({i32(2), i32(3), f64(1), f64(2), f64(3), f64(4), f64(5), f64(6)}));

    // Starts with another shape, so the load has to replace the dimensions as well as the
    // elements.
    RM b(3, 3);
    load_bytes(bytes, [&](CArchive& ar) { b.Serialize(ar); });
    EXPECT_EQ(b.rows(), 2);
    EXPECT_EQ(b.columns(), 3);
    EXPECT_EQ(elements(b), Elements(six, six + 6));

    RM empty;
    EXPECT_EQ(store_bytes([&](CArchive& ar) { empty.Serialize(ar); }), cat({i32(0), i32(0)}));
    // b still holds the 2 x 3 matrix here; loading 0 x 0 must drop that storage, not just set the
    // dimensions.
    load_bytes(cat({i32(0), i32(0)}), [&](CArchive& ar) { b.Serialize(ar); });
    EXPECT_EQ(b.rows(), 0);
    EXPECT_EQ(b.get_data(), nullptr);
}

TEST(RealMatrixArchive, ArchivedDimensionsAreCheckedBeforeAllocating)
{
    struct Case {
        const char* name;
        Bytes bytes;
        const char* expression;
    };
    // The third case announces 10^10 elements, more than a 32-bit int can count, with 8 bytes
    // behind them. The last needs 2 * 1 * 8 = 16 bytes and also has 8, so it sits just beyond the
    // limit.
    const Case cases[] = {
        {"negative rows", cat({i32(-1), i32(2)}), "archive_rows >= 0 && archive_columns >= 0"},
        {"negative columns", cat({i32(2), i32(-5)}), "archive_rows >= 0 && archive_columns >= 0"},
        {"more elements than the archive holds", cat({i32(100000), i32(100000), f64(1)}),
         "archive_rows * archive_columns * 8 <= archive_bytes_left"},
        {"one element short", cat({i32(2), i32(1), f64(1)}),
         "archive_rows * archive_columns * 8 <= archive_bytes_left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh matrix with known contents for each case, so that a load which changed the
        // target before failing would show below.
        RM a(2, 3, six);
        const RaisedError r = raised_by([&] { load_bytes(c.bytes, [&](CArchive& ar) { a.Serialize(ar); }); });
        EXPECT_TRUE(is_assertion(r, c.expression)) << r.text;
        EXPECT_EQ(a.rows(), 2);  // unchanged
        EXPECT_EQ(elements(a), Elements(six, six + 6));
    }
}

TEST(RealMatrixArchive, VariantsWriteTheirBasePartFirst)
{
    // RCVD through its matrix interface: schema numbers RCVD 0, ZKData 1, ZKObject 2,
    // then the payload.
    const double v[] = {7, 8};
    RCVD d(2);
    d = RCV(2, v);
    // Both the RM and the ZKObject reference must reach the variant's own Serialize; the plain
    // matrix form would leave out the three schema numbers.
    RM& as_matrix = d;
    // After the schema numbers come rows 2 and columns 1, then the elements: 5 * 4 + 2 * 8 = 36
    // bytes.
    const Bytes expected = cat({i32(0), i32(1), i32(2), i32(2), i32(1), f64(7), f64(8)});
    EXPECT_EQ(store_bytes([&](CArchive& ar) { as_matrix.Serialize(ar); }), expected);
    ZKObject& as_object = d;
    EXPECT_EQ(store_bytes([&](CArchive& ar) { as_object.Serialize(ar); }), expected);

    RCVD back;
    load_bytes(expected, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(elements(back), (Elements{7, 8}));

    // RMO: RMO 1, ZKObject 2, then the payload
    RMO o(1, 1);
    o(1, 1) = 3;
    EXPECT_EQ(store_bytes([&](CArchive& ar) { o.Serialize(ar); }),
              cat({i32(1), i32(2), i32(1), i32(1), f64(3)}));
}

TEST(RealMatrixArchive, MatrixArrays)
{
    // schema numbers AO_RM 1, ZKObject 2; the count as a WORD; each element as a matrix
    ZKRealMatrixArray array;
    // Only element 1 is assigned afterwards; element 2 stays a default matrix and accounts for the
    // two closing zeros in the expected bytes.
    array.SetSize(2, -1);
    array(1) = RM(2, 3, six);
    const Bytes bytes = store_bytes([&](CArchive& ar) { array.Serialize(ar); });
    EXPECT_EQ(bytes, cat({i32(1), i32(2), u16(2), i32(2), i32(3), f64(1), f64(2), f64(3), f64(4),
                          f64(5), f64(6), i32(0), i32(0)}));

    ZKRealMatrixArray back;
    load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(elements(back(1)), Elements(six, six + 6));
    EXPECT_EQ(back(2).rows(), 0);

    ZKRealColumnVectorArray vectors;
    RCV two(2);
    // Storing at position 3 of an empty array grows it to 3. The skipped positions hold default
    // column vectors, which have one column even without rows.
    vectors.SetAtGrowF(3, two);
    EXPECT_EQ(vectors.GetSize(), 3);
    EXPECT_EQ(vectors(1).columns(), 1);
    EXPECT_EQ(vectors(3).rows(), 2);
}

TEST(RealMatrixArchive, MatrixArrayCountIsChecked)
{
    // a count of 1000 matrices with no data behind it
    ZKRealMatrixArray array;
    // The archive ends right after the count, so the load must fail on the bytes left, before the
    // array is resized; otherwise its size would no longer be 0.
    const RaisedError r = raised_by(
        [&] { load_bytes(cat({i32(1), i32(2), u16(1000)}), [&](CArchive& ar) { array.Serialize(ar); }); });
    EXPECT_TRUE(is_assertion(r, "archive_count * element_size <= archive_bytes_left")) << r.text;
    EXPECT_EQ(array.GetSize(), 0);
}

}  // namespace
