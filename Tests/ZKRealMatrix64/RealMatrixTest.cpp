// Dense matrix: construction, dimensions, filling, comparison and the text form.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "RMTestSupport.h"
#include "ZKRealMatrix/ZKRealMatrix.h"

namespace {

using Elements = std::vector<double>;

TEST(RealMatrix, ConstructorsFillAsDocumented)
{
    const RM zeros(3, 2);
    EXPECT_EQ(zeros.rows(), 3);
    EXPECT_EQ(zeros.columns(), 2);
    EXPECT_EQ(elements(zeros), Elements(6, 0.0));

    const double values[] = {1, 2, 3, 4};  // read column by column
    const RM m(2, 2, values);
    // Indices start at 1, row first: entry (i, j) of this 2 x 2 matrix is values[(j - 1) * 2 + (i
    // - 1)], so (1, 2) reads values[2] = 3.
    EXPECT_EQ(m(1, 1), 1);
    EXPECT_EQ(m(2, 1), 2);
    EXPECT_EQ(m(1, 2), 3);
    EXPECT_EQ(m(2, 2), 4);

    const RM empty;
    // A default matrix holds no block, and its accessors then give null itself rather than an
    // address offset from null.
    EXPECT_EQ(empty.rows(), 0);
    EXPECT_EQ(empty.get_data(), nullptr);
    EXPECT_EQ(empty.begin(), nullptr);
    EXPECT_EQ(empty.rend(), nullptr);
}

TEST(RealMatrix, StorageThatCannotBeHadIsReported)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer stops at oversized allocations";
#endif
    // 8e16 bytes, and a count whose bytes do not fit in a size.
    const int sizes[] = {100000000, 2147483647};
    // For n = 2147483647 the count n * n is about 4.6e18 and its bytes about 3.7e19, above the
    // 1.8e19 a 64-bit size can hold. If that product wrapped, a far smaller block could be
    // requested and the constructor would wrongly succeed.
    for (const int n : sizes) {
        bool raised = false;
        try {
            RM huge(n, n);
        } catch (ZKAllocExc* e) {
            // The exception arrives as a pointer, so its id is read before Delete() releases it;
            // the flag carries the result out of the handler and stays false when nothing is
            // raised.
            raised = e->get_exception_id() == 401;
            e->Delete();
        }
        EXPECT_TRUE(raised) << n;
    }
}

TEST(RealMatrix, KeywordConstructor)
{
    struct Case {
        const char* name;
        RM m;
        int rows, columns;
        Elements values;
    };
    // Keywords must match exactly, in case and in order. A call that does not match raises nothing
    // and leaves a 0 x 0 matrix, as the last three entries show, so a caller notices a misspelt
    // keyword only by the dimensions.
    const Case cases[] = {
        {"unit", RM(UNIT_MATRIX, "DIMENSION", 3), 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"square", RM(SQUARE_MATRIX, "DIMENSION", 3), 3, 3, Elements(9, 0.0)},
        {"general", RM(GENERAL_MATRIX, "ROWS", 2, "COLUMNS", 1), 2, 1, {0, 0}},
        {"lower-case keyword", RM(UNIT_MATRIX, "dimension", 3), 0, 0, {}},
        {"general with DIMENSION", RM(GENERAL_MATRIX, "DIMENSION", 3), 0, 0, {}},
        {"keywords swapped", RM(GENERAL_MATRIX, "COLUMNS", 2, "ROWS", 2), 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.m.rows(), c.rows);
        EXPECT_EQ(c.m.columns(), c.columns);
        EXPECT_EQ(elements(c.m), c.values);
    }
}

TEST(RealMatrix, ResizeKeepsOrDiscardsContents)
{
    const double v[] = {1, 2, 3, 4, 5, 6};
    RM a(2, 3, v);
    a.resize(2, 3);  // same dimensions: contents stay
    EXPECT_EQ(elements(a), Elements(v, v + 6));

    const double w[] = {1, 2, 3, 4};
    RM b(2, 2, w);
    // Growing keeps each entry at its (i, j), not at its storage offset: the second column 3, 4
    // moves from offset 2 to offset 3, and the new row and column are zero. Shrinking afterwards
    // keeps the upper left corner.
    b.resize_copy(3, 3);
    EXPECT_EQ(elements(b), (Elements{1, 2, 0, 3, 4, 0, 0, 0, 0}));
    b.resize_copy(1, 1);
    EXPECT_EQ(elements(b), Elements{1});

    b.RemoveAll();
    EXPECT_EQ(b.rows(), 0);
    EXPECT_EQ(b.get_data(), nullptr);
}

// The column table sits just before the entries: a small vector's table and values share
// their cache lines. The entries keep the address a block of their own would give them
// (their alignment plus the unused element), and writing every entry leaves the table
// intact.
TEST(RealMatrix, TableAndEntriesShareOneBlock)
{
    struct Shape {
        int rows, columns;
    };
    const Shape shapes[] = {{1, 1}, {6, 1}, {1, 6}, {3, 3}, {2, 5}, {12, 12}};
    // ASSERT_NE needs a function returning void and leaves only this lambda when it fails, so the
    // remaining shapes and variants are still checked.
    auto check = [](RM& m, const char* how) {
        SCOPED_TRACE(how);
        const int rows = m.rows(), columns = m.columns();
        double** table = m.get_column_table();
        double* data = m.get_data();
        ASSERT_NE(table, nullptr);
        // The table has columns + 1 pointers because index 0 is counted too, and data - 1 is the
        // unused element in front of the entries.
        const auto table_end = reinterpret_cast<const char*>(table + columns + 1);
        const auto unused = reinterpret_cast<const char*>(data - 1);
        // The gap is either nothing or one pointer, whichever brings the entries to 8 modulo 16.
        // With 1 column the table takes 16 bytes, the unused element sits at 16 and the entries
        // start at 24; with 6 columns it takes 56, so 8 bytes are skipped and the entries start at
        // 72.
        EXPECT_GE(unused - table_end, 0);
        EXPECT_LE(unused - table_end, static_cast<long>(sizeof(double*)));
        // The table starts the allocation; the entries lie where a block of their own
        // would put them against its alignment.
        EXPECT_EQ((reinterpret_cast<const char*>(data) - reinterpret_cast<const char*>(table)) % 16, 8);
        // Each pointer aims one element before its column, so that table[j][i] with i from 1 is
        // entry (i, j). In the 2 x 5 shape table[3] is data - 1 + 4.
        for (int j = 1; j <= columns; ++j) EXPECT_EQ(table[j], data - 1 + static_cast<long>(j - 1) * rows);
        // The values are all nonzero and distinct, so an entry overlapping the table would spoil a
        // pointer, which the repeated loop below detects. The last one written is -rows * columns,
        // for 2 x 5 the -10 expected at m(2, 5).
        for (int k = 0; k < rows * columns; ++k) data[k] = -1.0 - k;
        for (int j = 1; j <= columns; ++j) EXPECT_EQ(table[j], data - 1 + static_cast<long>(j - 1) * rows);
        EXPECT_EQ(m(rows, columns), -static_cast<double>(rows * columns));
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.rows) + " x " + std::to_string(s.columns));
        RM made(s.rows, s.columns);
        check(made, "made");
        RM copy(made);
        check(copy, "copied");
        EXPECT_EQ(elements(copy), elements(made));
        RM moved(std::move(copy));
        check(moved, "moved");
        RM grown(s.rows, s.columns);
        // One more column lengthens the table by one pointer, which reverses whether a gap is
        // needed, so the offset of the entries cannot be carried over from the old block.
        grown.resize_copy(s.rows + 1, s.columns + 1);
        check(grown, "resized");
    }
}

TEST(RealMatrix, AssignmentTakesSourceDimensions)
{
    RM target(2, 2);
    const RM source(UNIT_MATRIX, "DIMENSION", 3);
    target = source;
    EXPECT_EQ(target.rows(), 3);
    EXPECT_EQ(elements(target), elements(source));
    target = RM();
    EXPECT_EQ(target.rows(), 0);
    EXPECT_EQ(target.get_data(), nullptr);

    RM moved_from(UNIT_MATRIX, "DIMENSION", 2);
    RM moved_to(std::move(moved_from));
    // Reading the source after the move is intended: it must be a valid empty matrix, with its
    // dimensions reset along with its pointer.
    EXPECT_EQ(moved_from.rows(), 0);
    EXPECT_EQ(moved_from.columns(), 0);
    EXPECT_EQ(moved_from.get_data(), nullptr);
    EXPECT_EQ(elements(moved_to), (Elements{1, 0, 0, 1}));

    // Assigning a number fills the existing entries and keeps the 2 x 2 shape.
    moved_to = 7.5;
    EXPECT_EQ(elements(moved_to), Elements(4, 7.5));
}

TEST(RealMatrix, InPlaceArithmetic)
{
    const double av[] = {1, 2, 3, 4};  // rows (1, 3) and (2, 4)
    const double bv[] = {0, 1, 1, 0};  // exchange matrix
    RM a(2, 2, av);
    const RM b(2, 2, bv);
    // A scalar is added to every entry, not just to the diagonal.
    a += 1.0;
    EXPECT_EQ(elements(a), (Elements{2, 3, 4, 5}));
    a *= 2.0;
    EXPECT_EQ(elements(a), (Elements{4, 6, 8, 10}));
    a -= b;
    EXPECT_EQ(elements(a), (Elements{4, 5, 7, 10}));
    // This undoes the subtraction, so a is {4, 6, 8, 10} again, with rows (4, 8) and (6, 10). The
    // product then has rows (8, 4) and (10, 6), stored as {8, 10, 4, 6}.
    a += b;
    // a * b exchanges the columns of a, formed before a is overwritten
    a *= b;
    EXPECT_EQ(elements(a), (Elements{8, 10, 4, 6}));
}

TEST(RealMatrix, ZeroClearsEveryEntryToPositiveZero)
{
    // -0.0 and NaN entries too: all of them become +0.0, the sign bit clear; a matrix
    // without storage stays empty.
    const double v[] = {-0.0, 1.5, std::numeric_limits<double>::quiet_NaN(), -2.0, 3.0, -1e-300};
    RM m(3, 2, v);
    // Scaling by 0 would not do: NaN stays NaN and -2.0 * 0.0 is -0.0.
    m.zero();
    ASSERT_EQ(m.rows(), 3);
    ASSERT_EQ(m.columns(), 2);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(m(i, j), 0.0) << i << "," << j;
            // The sign needs its own check because -0.0 == 0.0 holds.
            EXPECT_FALSE(std::signbit(m(i, j))) << i << "," << j;
        }
    RM empty;
    empty.zero();
    EXPECT_EQ(empty.rows(), 0);
}

TEST(RealMatrix, BlocksCopyColumnRuns)
{
    const double v[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // 3 x 3, column-major
    const RM a(3, 3, v);
    RM out(2, 2);
    // The arguments give only the starting row and column; the size of the block comes from out,
    // here rows 2..3 and columns 2..3.
    a.extract(2, 2, out);
    EXPECT_EQ(elements(out), (Elements{5, 6, 8, 9}));

    RM dst(3, 3);
    dst.insert(out, 1, 2);
    EXPECT_EQ(elements(dst), (Elements{0, 0, 0, 5, 6, 0, 8, 9, 0}));
    RM dst2(3, 3);
    // a(3, 1) = 3 lands at (1, 2), storage offset 3, and a(3, 2) = 6 at (1, 3), offset 6; the
    // other entries are not touched.
    dst2.insert(a, 3, 1, 1, 2, 1, 2);  // row 3, columns 1..2 of a to (1, 2)
    EXPECT_EQ(elements(dst2), (Elements{0, 0, 0, 3, 0, 0, 6, 0, 0}));
}

TEST(RealMatrix, ComparisonsWalkStorageWithTolerance)
{
    const double six[] = {1, 2, 3, 4, 5, 6};
    const RM a23(2, 3, six), a32(3, 2, six);
    EXPECT_TRUE(a23 == a32);  // dimensions are not compared

    struct Case {
        const char* name;
        Elements left, right;
        bool eq, lt, gt;
    };
    // The tolerance is relative, yet 1e-305 and -1e-305 also count as equal although they differ
    // by twice their size, so near zero an absolute bound applies. When one operand is longer, its
    // surplus elements are ignored, so equality does not imply equal length.
    const Case cases[] = {
        {"one part in 1e14 is equal", {1.0}, {1.0 + 1e-14}, true, false, false},
        {"one part in 1e12 differs", {1.0}, {1.0 + 1e-12}, false, true, false},
        {"first differing element decides", {1, 2, 3}, {1, 5, 0}, false, true, false},
        {"reversed", {1, 5, 0}, {1, 2, 3}, false, false, true},
        {"itself", {1, 2, 3}, {1, 2, 3}, true, false, false},
        {"longer with same start", {1, 2}, {1, 2, 9}, true, false, false},
        {"tiny values are equal", {1e-305}, {-1e-305}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RM l(static_cast<int>(c.left.size()), 1, c.left.data());
        const RM r(static_cast<int>(c.right.size()), 1, c.right.data());
        // In each case exactly one of ==, < and > holds, so the ordering must use the same
        // tolerance as equality; otherwise 1 and 1 + 1e-14 would be equal and ordered at once.
        EXPECT_EQ(l == r, c.eq);
        EXPECT_EQ(l != r, !c.eq);
        EXPECT_EQ(l < r, c.lt);
        EXPECT_EQ(l > r, c.gt);
    }
}

TEST(RealMatrix, ExtremesKeepFirstOccurrenceAndNormIsFrobenius)
{
    const double v[] = {4, 1, 1};
    const RM a(3, 1, v);
    // Addresses are compared because the result is a reference into the storage; by value the two
    // entries equal to 1 could not be told apart.
    EXPECT_EQ(&a.min_val(), a.get_data() + 1);
    EXPECT_EQ(&a.max_val(), a.get_data());

    const double w[] = {3, 0, 4, 0};  // rows (3, 4) and (0, 0)
    EXPECT_DOUBLE_EQ(RM(2, 2, w).two_norm(), 5.0);
    EXPECT_EQ(RM().two_norm(), 0.0);

    // An empty matrix has no element to refer to, so this raises an assertion, whereas its norm is
    // simply 0.
    EXPECT_TRUE(is_assertion(raised_by([] { (void)RM().min_val(); }), "0"));
}

TEST(RealMatrix, TransposeInPlace)
{
    const double v[] = {1, 2, 3, 4};
    RM a(2, 2, v);
    a.transpose();
    EXPECT_EQ(elements(a), (Elements{1, 3, 2, 4}));

    CapturedErrors errors;
    RM b(2, 3);
    // A nonzero entry off the diagonal shows whether the refused call moved anything: the shape
    // must be checked before the first exchange.
    b(1, 2) = 5;
    const RaisedError r = raised_by([&] { b.transpose(); });
    EXPECT_TRUE(is_assertion(r, "0"));
    EXPECT_EQ(errors.text(), "\nError: ZKRealMatrix::transpose(),\n"
                             "Cannot transpose non-square matrix in place.\n");
    EXPECT_EQ(b(1, 2), 5);
}

// ---- text form ----

TEST(RealMatrixText, OutputFormatsAsDocumented)
{
    struct Case {
        const char* name;
        RM m;
        const char* text;
    };
    // Stored by columns but printed by rows, so the first line shows 1, 0 and 3e-7. Fields are 10
    // characters wide, and -1.00e+100 fills its field, leaving no blank after the comma.
    const double mixed[] = {1, -2.5, 0, 1234.0, 3e-7, -1e100};  // 2 x 3
    const Case cases[] = {
        {"2 x 2 identity", RM(UNIT_MATRIX, "DIMENSION", 2),
         "\n{[2, 2]:\n{  1.00e+00,  0.00e+00}\n{  0.00e+00,  1.00e+00}}\n"},
        {"signs and wide exponent", RM(2, 3, mixed),
         "\n{[2, 3]:\n{  1.00e+00,  0.00e+00,  3.00e-07}\n{ -2.50e+00,  1.23e+03,-1.00e+100}}\n"},
        {"no rows", RM(), "\n{[0, 0]:\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream os;
        EXPECT_EQ(c.m.output(os), 0);
        EXPECT_EQ(os.str(), c.text);
        // the stream is left with precision 6 and without the scientific flag
        os.str("");
        // Clearing the text does not reset the format state. A leftover precision of 2 would print
        // 0.12, and a leftover scientific flag an exponent.
        os << 0.125;
        EXPECT_EQ(os.str(), "0.125");
    }
}

TEST(RealMatrixText, RoundTripKeepsThreeDigits)
{
    const double v[] = {1.234, -5.678e-3, 9.0, 42.0e10, 0.0, -1.0};
    const RM a(3, 2, v);
    std::stringstream text;
    a.output(text);
    RM b;
    ASSERT_EQ(b.input(text), 0);
    // Three significant digits survive the text, so -5.678e-3 returns as -5.68e-3; the order is
    // still by columns although the text runs by rows.
    const double expected[] = {1.23, -5.68e-3, 9.0, 4.20e11, 0.0, -1.0};
    EXPECT_EQ(b.rows(), 3);
    EXPECT_EQ(b.columns(), 2);
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(b.get_data()[k], expected[k]);

    std::stringstream empty_text;
    RM().output(empty_text);
    // The target starts with storage, so reading a 0 x 0 matrix has to release it and not just
    // skip the rows.
    RM c(2, 2);
    ASSERT_EQ(c.input(empty_text), 0);
    EXPECT_EQ(c.rows(), 0);
    EXPECT_EQ(c.columns(), 0);
    EXPECT_EQ(c.get_data(), nullptr);
}

TEST(RealMatrixText, ReaderIsLenientAboutSurplus)
{
    // no "]" after the counts, blanks, and a surplus number in row 1
    std::istringstream text("  { [2 ,2 :{1, 2, 99} {3,4}}");
    RM a;
    ASSERT_EQ(a.input(text), 0);
    // The 99 is passed over up to the closing brace of its row, so row 2 still starts at 3.
    EXPECT_EQ(elements(a), (Elements{1, 3, 2, 4}));
}

TEST(RealMatrixText, ReadErrorsAreReported)
{
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    // The entries follow the order in which the reader meets the parts. Some messages serve two
    // causes: the outer brace and a row's brace share one, and a count of -1 is refused like one
    // that is no number.
    const Case cases[] = {
        {"empty", "", "Missing \"{\" character."},
        {"no bracket", "{ 2, 2 }", "Missing \"[\" character."},
        {"rows not a number", "{[x, 2]:", "Error reading \"number_of_rows\" integer."},
        {"negative rows", "{[-1, 2]:}", "Error reading \"number_of_rows\" integer."},
        {"no separator", "{[2 2]:", "Missing dim. separator \",\" character."},
        {"columns not a number", "{[2, y]:", "Error reading \"number_of_columns\" integer."},
        {"no row brace", "{[2, 2]: 1, 2", "Missing \"{\" character."},
        {"short second row", "{[2, 2]:\n{1, 2}\n{3}}", "Not enough numbers."},
        {"text in place of a number", "{[1, 2]:{1, a}}", "Not enough numbers."},
        {"no closing brace", "{[1, 1]:{5}", "Missing \"}\" character."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedErrors errors;
        std::istringstream text(c.text);
        RM a;
        EXPECT_EQ(a.input(text), 1);
        // The whole captured text is compared, so reading must stop at the first error and report
        // it once.
        EXPECT_EQ(errors.text(),
                  std::string("\nError while reading ZKRealMatrix.\n") + c.message + "\n");
    }
}

}  // namespace
