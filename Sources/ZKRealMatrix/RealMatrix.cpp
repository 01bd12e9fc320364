// Storage, access, filling, comparison and blocks of the dense matrix.

#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

#include "RMErrors.h"
#include "ZKUtils/utility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <utility>

// Keeps a dense matrix column by column in one allocation, headed by a table of column pointers
// that serves the 1-based access. Constructors, assignments and resizes all obtain storage through
// create, and it goes back through free_storage; a null table marks an empty matrix. Because the
// entries are contiguous, filling, adding, scaling and comparing run over one flat block, whereas
// products, sub-blocks and the transpose address entries by row and column.
RMB::~RMB() = default;

RM::RM() : number_of_rows(0), number_of_columns(0), column_table(nullptr) {}

RM::RM(int rows, int columns)
    : number_of_rows(rows), number_of_columns(columns), column_table(nullptr)
{
    create();
    zero();
}

RM::RM(int rows, int columns, const double* values)
    : number_of_rows(rows), number_of_columns(columns), column_table(nullptr)
{
    create();
    // values is read in column order and must supply rows times columns numbers: 1, 2, 3, 4 for a
    // 2 x 2 matrix makes 1, 2 the first column.
    if (column_table)
        std::memcpy(get_data(), values, sizeof(double) * element_count());
}

RM::RM(ZKMatrixType type, const char* keyword, int n)
    : number_of_rows(0), number_of_columns(0), column_table(nullptr)
{
    // A wrong type or keyword raises no exception; the matrix just stays empty.
    if ((type != UNIT_MATRIX && type != SQUARE_MATRIX) || !keyword ||
        std::strcmp(keyword, "DIMENSION") != 0)
        return;
    number_of_rows = number_of_columns = n;
    create();
    zero();
    if (type == UNIT_MATRIX)
        for (int i = 1; i <= n; ++i)
            (*this)(i, i) = 1.0;
}

RM::RM(ZKMatrixType type, const char* rows_keyword, int rows, const char* columns_keyword,
       int columns)
    : number_of_rows(0), number_of_columns(0), column_table(nullptr)
{
    if (type != GENERAL_MATRIX || !rows_keyword || !columns_keyword ||
        std::strcmp(rows_keyword, "ROWS") != 0 || std::strcmp(columns_keyword, "COLUMNS") != 0)
        return;
    number_of_rows = rows;
    number_of_columns = columns;
    create();
    zero();
}

RM::RM(const RM& src)
    : RMB(src), number_of_rows(src.number_of_rows), number_of_columns(src.number_of_columns),
      column_table(nullptr)
{
    create();
    if (column_table && src.column_table)
        std::memcpy(get_data(), src.get_data(), sizeof(double) * element_count());
}

RM::RM(RM&& src) noexcept
    : number_of_rows(src.number_of_rows), number_of_columns(src.number_of_columns),
      column_table(src.column_table)
{
    // The source must give up the table, or both destructors would release the same storage.
    src.number_of_rows = src.number_of_columns = 0;
    src.column_table = nullptr;
}

RM::~RM()
{
    free_storage();
}

// The table has one unused entry before column 1 and the block one unused element before
// (1, 1), so the 1-based offsets never point outside an allocation. Table and block share
// one allocation, so that a small matrix's table and entries lie in one or two cache lines
// and reading an entry waits for one miss, not two; the table takes an even number of
// slots, so that the entries keep the alignment a block of their own would have (their
// pairs and lines split as before).
namespace {

size_t table_slots(int columns)
{
    // Rounds columns + 1 up to an even number: 3 columns need 4 slots and get 4, while 4 columns
    // need 5 and get 6.
    return (static_cast<size_t>(columns) + 2) & ~static_cast<size_t>(1);
}

}  // namespace

// Allocates for the counts already set and leaves the entries unset, so callers zero or copy
// afterwards. It drops the old pointer without releasing it; existing storage has to be freed or
// moved away first.
void RM::create()
{
    column_table = nullptr;
    if (number_of_rows <= 0 || number_of_columns <= 0)
        return;
    // One factor is widened before the product, so that it is not formed in int.
    const long count = static_cast<long>(number_of_rows) * number_of_columns;
    const size_t slots = table_slots(number_of_columns);
    // A size beyond what can be counted in bytes is refused as a failed allocation.
    const size_t most = std::numeric_limits<size_t>::max() / sizeof(double) - slots - 1;
    // An oversized request and a failed allocation both give null here, so a single test below
    // reports them.
    void* storage = static_cast<size_t>(count) <= most
                        ? ::operator new(sizeof(double*) * slots + sizeof(double) * (count + 1), std::nothrow)
                        : nullptr;
    if (!storage)
        throw_zk(ZKAllocExc, 401);
    double** table = static_cast<double**>(storage);
    double* block = reinterpret_cast<double*>(table + slots);
    table[0] = nullptr;
    // With 3 rows, column 2 starts at block + 3; the last entry of a column is followed directly
    // by the first of the next.
    for (int j = 1; j <= number_of_columns; ++j)
        table[j] = block + static_cast<long>(j - 1) * number_of_rows;
    column_table = table;
}

// Releases table and entries together, as they are one allocation. The row and column counts are
// left alone, so each caller sets them or is done with the object.
void RM::free_storage()
{
    if (!column_table)
        return;
    ::operator delete(column_table);
    column_table = nullptr;
}

RM& RM::operator=(const RM& src)
{
    if (this == &src)
        return *this;
    // With equal shapes the storage is reused, which saves an allocation and keeps pointers into
    // the matrix valid.
    if (number_of_rows != src.number_of_rows || number_of_columns != src.number_of_columns)
        resize(src.number_of_rows, src.number_of_columns);
    if (column_table && src.column_table)
        std::memcpy(get_data(), src.get_data(), sizeof(double) * element_count());
    return *this;
}

RM& RM::operator=(RM&& src) noexcept
{
    if (this == &src)
        return *this;
    free_storage();
    number_of_rows = src.number_of_rows;
    number_of_columns = src.number_of_columns;
    column_table = src.column_table;
    src.number_of_rows = src.number_of_columns = 0;
    src.column_table = nullptr;
    return *this;
}

RM& RM::operator=(double value)
{
    std::fill(begin(), end(), value);
    return *this;
}

// The old entries are lost and the new ones are unset, unless the shape is unchanged, in which
// case nothing is touched. Use resize_copy to keep values.
RM& RM::resize(int rows, int columns)
{
    if (rows == number_of_rows && columns == number_of_columns)
        return *this;
    free_storage();
    number_of_rows = rows;
    number_of_columns = columns;
    create();
    return *this;
}

RM& RM::resize_copy(int rows, int columns)
{
    if (rows == number_of_rows && columns == number_of_columns)
        return *this;
    // The old storage is parked here, not freed, so that it can be moved back if create throws;
    // the caller then still has the matrix as it was.
    RM old(std::move(*this));
    number_of_rows = rows;
    number_of_columns = columns;
    try {
        create();
    } catch (...) {
        *this = std::move(old);
        throw;
    }
    // Clears the entries that have no counterpart in the old matrix. Going from 2 x 3 to 3 x 2
    // keeps the leading 2 x 2 block, and row 3 is zero.
    zero();
    if (column_table && old.column_table) {
        const int keep_rows = std::min(rows, old.number_of_rows);
        const int keep_columns = std::min(columns, old.number_of_columns);
        for (int j = 1; j <= keep_columns; ++j)
            std::memcpy(&(*this)(1, j), &old(1, j), sizeof(double) * keep_rows);
    }
    return *this;
}

RM& RM::zero()
{
    // The entries are one block; all bits clear is +0.0, what the filling loop wrote one
    // entry at a time.
    if (column_table)
        std::memset(get_data(), 0, sizeof(double) * static_cast<size_t>(element_count()));
    return *this;
}

RM& RM::add(double a)
{
    for (double& x : *this)
        x += a;
    return *this;
}

RM& RM::multiply_by(double a)
{
    for (double& x : *this)
        x *= a;
    return *this;
}

RM& RM::add(const RM& b)
{
    // The count comes from this matrix alone, so b must have at least as many elements; no shape
    // is checked.
    const long n = element_count();
    double* x = get_data();
    const double* y = b.get_data();
    for (long k = 0; k < n; ++k)
        x[k] += y[k];
    return *this;
}

RM& RM::subtract(const RM& b)
{
    const long n = element_count();
    double* x = get_data();
    const double* y = b.get_data();
    for (long k = 0; k < n; ++k)
        x[k] -= y[k];
    return *this;
}

RM& RM::multiply_by(const RM& b)
{
    // The product is formed apart because the factors are still being read, which also allows b to
    // be this matrix. The constructor zeroes it, as the += below requires. b needs at least as
    // many rows as this matrix has columns.
    RM product(number_of_rows, b.number_of_columns);
    for (int j = 1; j <= b.number_of_columns; ++j)
        for (int k = 1; k <= number_of_columns; ++k) {
            const double bkj = b(k, j);
            for (int i = 1; i <= number_of_rows; ++i)
                product(i, j) += (*this)(i, k) * bkj;
        }
    *this = std::move(product);
    return *this;
}

// The shape of out decides how large a block is copied, so it must be sized beforehand, and the
// block must lie inside this matrix. out has to be a different matrix, since memcpy does not allow
// overlap.
const RM& RM::extract(int row, int column, RM& out) const
{
    for (int j = 1; j <= out.number_of_columns; ++j)
        std::memcpy(&out(1, j), &(*this)(row, column + j - 1),
                    sizeof(double) * std::max(out.number_of_rows, 0));
    return *this;
}

RM& RM::insert(const RM& src, int row, int column)
{
    return insert(src, 1, 1, row, column, src.number_of_rows, src.number_of_columns);
}

RM& RM::insert(const RM& src, int src_row, int src_column, int row, int column, int n_rows,
               int n_columns)
{
    if (n_rows <= 0)
        return *this;
    // memmove allows the source and target rows of one column to overlap when src is this matrix.
    for (int j = 0; j < n_columns; ++j)
        std::memmove(&(*this)(row, column + j), &src(src_row, src_column + j),
                     sizeof(double) * n_rows);
    return *this;
}

double RM::two_norm() const
{
    return lane_two_norm(get_data(), element_count());
}

const double& RM::min_val() const
{
    // The result is a reference to an entry, and an empty matrix has none to refer to.
    if (!column_table)
        throw_zk(ZKException, 303, "0");
    const double* best = begin();
    for (const double* p = best + 1; p != end(); ++p)
        if (*p < *best)
            best = p;
    return *best;
}

const double& RM::max_val() const
{
    if (!column_table)
        throw_zk(ZKException, 303, "0");
    const double* best = begin();
    // The strict comparison keeps the first of several equal maxima in column order.
    for (const double* p = best + 1; p != end(); ++p)
        if (*p > *best)
            best = p;
    return *best;
}

namespace {

// Position of the first pair of elements that differ, or -1; pairs run over the shorter block.
long first_difference(const RM& a, const RM& b)
{
    const long n = std::min(a.end() - a.begin(), b.end() - b.begin());
    const double* x = a.begin();
    const double* y = b.begin();
    for (long k = 0; k < n; ++k)
        if (!is_equal(x[k], y[k], ZK_TINY_VALUE, ZK_RELATIVE_FLOOR))
            return k;
    return -1;
}

}  // namespace

bool RM::operator==(const RM& b) const
{
    // Equality is within the tolerances of is_equal and looks at the element sequence, not at the
    // row and column counts.
    return first_difference(*this, b) < 0;
}

bool RM::operator<(const RM& b) const
{
    const long k = first_difference(*this, b);
    // The first differing pair decides: for 1, 5 against 1, 3 that is the second, so the left
    // matrix is greater. k is tested first because -1, meaning no difference, is not a valid
    // index.
    return k >= 0 && begin()[k] < b.begin()[k];
}

bool RM::operator>(const RM& b) const
{
    const long k = first_difference(*this, b);
    return k >= 0 && begin()[k] > b.begin()[k];
}

RM& RM::transpose()
{
    if (number_of_rows != number_of_columns) {
        zk::rm::error_stream() << "\nError: ZKRealMatrix::transpose(),\n"
                               << "Cannot transpose non-square matrix in place.\n";
        throw_zk(ZKException, 303, "0");
    }
    // j starts right of the diagonal so that each pair is swapped once; a full range would swap it
    // back.
    for (int i = 1; i <= number_of_rows; ++i)
        for (int j = i + 1; j <= number_of_columns; ++j)
            std::swap((*this)(i, j), (*this)(j, i));
    return *this;
}
