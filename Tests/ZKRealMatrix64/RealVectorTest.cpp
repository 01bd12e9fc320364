// Column and row vectors.

#include <gtest/gtest.h>

#include <vector>

#include "RMTestSupport.h"
#include "ZKRealMatrix/ZKRealVector.h"

namespace {

using Elements = std::vector<double>;

TEST(RealVector, ColumnVectorShapeAndAccess)
{
    const double v[] = {1, 2, 3};
    RCV c(3, v);
    EXPECT_EQ(c(2), 2);
    EXPECT_EQ(c.rows(), 3);
    EXPECT_EQ(c.columns(), 1);
    EXPECT_EQ(c.size(), 3);
    c.resize_copy(5);
    EXPECT_EQ(elements(c), (Elements{1, 2, 3, 0, 0}));

    // The fixed dimension stays 1 even without elements: an empty column vector is 0 x 1, and an
    // empty row vector 1 x 0.
    const RCV empty;
    EXPECT_EQ(empty.rows(), 0);
    EXPECT_EQ(empty.columns(), 1);
    EXPECT_EQ(RCV(2).columns(), 1);
    EXPECT_EQ(elements(RCV(2)), Elements(2, 0.0));
}

TEST(RealVector, RowVectorShapeAndAccess)
{
    RRV r(4);
    EXPECT_EQ(r.size(), 4);
    EXPECT_EQ(r.rows(), 1);
    r(4) = 7;
    // Both forms must reach the same element, not just equal values.
    EXPECT_EQ(&r(4), &r(1, 4));
    EXPECT_EQ(r(1, 4), 7);

    const RRV empty;
    EXPECT_EQ(empty.rows(), 1);
    EXPECT_EQ(empty.columns(), 0);
    r.resize(2);
    EXPECT_EQ(r.columns(), 2);
    EXPECT_EQ(r.rows(), 1);
}

TEST(RealVector, ConstructionFromMatrixChecksShape)
{
    CapturedErrors errors;
    const RM wide(3, 2);
    // The shape is checked against the column count alone, and the message is written as well as
    // the assertion raised.
    EXPECT_TRUE(is_assertion(raised_by([&] { RCV c(wide); }), "0"));
    EXPECT_EQ(errors.text(),
              "\nError: ZKRealColumnVector::ZKRealColumnVector( ZKRealMatrix &m )\n"
              "Column vector cannot be created from matrix with more than one column.\n");

    const double v[] = {4, 5, 6};
    const RCV from_column(RM(3, 1, v));
    EXPECT_EQ(elements(from_column), (Elements{4, 5, 6}));

    // assignment does not check the shape
    RCV assigned(2);
    assigned = wide;
    // A column vector can therefore end up with two columns, so code taking one must not rely on
    // columns() being 1 after an assignment.
    EXPECT_EQ(assigned.rows(), 3);
    EXPECT_EQ(assigned.columns(), 2);
}

TEST(RealVector, RowConstructionFromMatrixChecksShape)
{
    CapturedErrors errors;
    const RM tall(2, 3);
    EXPECT_TRUE(is_assertion(raised_by([&] { RRV r(tall); }), "0"));
    EXPECT_EQ(errors.text(),
              "\nError: ZKRealRowVector::ZKRealRowVector( ZKRealMatrix &m )\n"
              "Row vector cannot be created from matrix with more than one row.\n");
    EXPECT_EQ(RRV(RM(1, 3)).size(), 3);
}

TEST(RealVector, ExtractAndInsertAlongTheVector)
{
    const double v[] = {1, 2, 3, 4, 5};
    const RCV c(5, v);
    RCV part(2);
    // The length comes from part, so this copies c(3) and c(4).
    c.extract(3, part);
    EXPECT_EQ(elements(part), (Elements{3, 4}));

    RCV target(5);
    target.insert(part, 2);
    EXPECT_EQ(elements(target), (Elements{0, 3, 4, 0, 0}));
    // Two elements are taken from c(4) onwards and written from target(1): 4 and 5 replace 0 and
    // 3, while the 4 at position 3 remains from the insertion before.
    target.insert(c, 4, 1, 2);
    EXPECT_EQ(elements(target), (Elements{4, 5, 4, 0, 0}));

    const RRV r(5, v);
    RRV rpart(3);
    // A row vector counts along its columns, so the same single index selects r(1, 2) to r(1, 4).
    r.extract(2, rpart);
    EXPECT_EQ(elements(rpart), (Elements{2, 3, 4}));
    RRV rtarget(4);
    rtarget.insert(rpart, 2);
    EXPECT_EQ(elements(rtarget), (Elements{0, 2, 3, 4}));
}

}  // namespace
