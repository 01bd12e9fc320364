// Column and row vectors.

#include "ZKRealMatrix/ZKRealVector.h"

#include "RMErrors.h"

#include <cstring>
#include <ostream>
#include <utility>

// ---- RCV ----

RCV::RCV()
{
    // Fixes the column count at once, so that a vector without elements already has column shape.
    number_of_columns = 1;
}

RCV::RCV(int n) : RM(n, 1) {}

RCV::RCV(int n, const double* values) : RM(n, 1, values) {}

RCV::RCV(const RCV& src) : RM(src) {}

RCV::RCV(const RM& m)
{
    number_of_columns = 1;
    // The test comes before the assignment, so a matrix of the wrong shape is never copied. A 3 x
    // 1 matrix passes; a 1 x 3 matrix is reported on the error stream and then throws.
    if (m.columns() != 1) {
        zk::rm::error_stream()
            << "\nError: ZKRealColumnVector::ZKRealColumnVector( ZKRealMatrix &m )\n"
               "Column vector cannot be created from matrix with more than one column.\n";
        throw_zk(ZKException, 303, "0");
    }
    RM::operator=(m);
}

RCV::RCV(RM&& m) noexcept : RM(std::move(m)) {}

RCV::RCV(RCV&& src) noexcept : RM(std::move(src)) {}

RCV::~RCV() = default;

RCV& RCV::operator=(const RCV& src)
{
    RM::operator=(src);
    return *this;
}

RCV& RCV::operator=(const RM& m)
{
    RM::operator=(m);
    return *this;
}

RCV& RCV::operator=(RM&& m) noexcept
{
    RM::operator=(std::move(m));
    return *this;
}

RCV& RCV::operator=(RCV&& src) noexcept
{
    RM::operator=(std::move(src));
    return *this;
}

RCV& RCV::operator=(double value)
{
    RM::operator=(value);
    return *this;
}

RCV& RCV::resize(int n)
{
    // The second dimension is pinned to 1, so resizing keeps the column shape.
    RM::resize(n, 1);
    return *this;
}

RCV& RCV::resize_copy(int n)
{
    RM::resize_copy(n, 1);
    return *this;
}

const RCV& RCV::extract(int i, RCV& out) const
{
    // The length of out decides how much is copied: with i = 2 and an out of length 3, elements 2,
    // 3 and 4 are taken. The caller must keep that range inside this vector. The length test
    // avoids forming the address of element 1 of an empty vector.
    if (out.length() > 0)
        std::memcpy(&out(1), &(*this)(i), sizeof(double) * out.length());
    return *this;
}

RCV& RCV::insert(const RCV& src, int i)
{
    return insert(src, 1, i, src.length());
}

RCV& RCV::insert(const RCV& src, int src_i, int i, int n)
{
    // memmove allows src to be this same vector with overlapping ranges, such as shifting elements
    // 1..3 to 2..4. Both ranges must lie inside their vectors, as no bound is tested here.
    if (n > 0)
        std::memmove(&(*this)(i), &src(src_i), sizeof(double) * n);
    return *this;
}

// ---- RRV ----

RRV::RRV()
{
    // The row count is the fixed dimension here, the mirror of the column vector.
    number_of_rows = 1;
}

RRV::RRV(int n) : RM(1, n) {}

RRV::RRV(int n, const double* values) : RM(1, n, values) {}

RRV::RRV(const RRV& src) : RM(src) {}

RRV::RRV(const RM& m)
{
    number_of_rows = 1;
    if (m.rows() != 1) {
        zk::rm::error_stream()
            << "\nError: ZKRealRowVector::ZKRealRowVector( ZKRealMatrix &m )\n"
               "Row vector cannot be created from matrix with more than one row.\n";
        throw_zk(ZKException, 303, "0");
    }
    RM::operator=(m);
}

RRV::RRV(RM&& m) noexcept : RM(std::move(m)) {}

RRV::RRV(RRV&& src) noexcept : RM(std::move(src)) {}

RRV::~RRV() = default;

RRV& RRV::operator=(const RRV& src)
{
    RM::operator=(src);
    return *this;
}

RRV& RRV::operator=(const RM& m)
{
    RM::operator=(m);
    return *this;
}

RRV& RRV::operator=(RM&& m) noexcept
{
    RM::operator=(std::move(m));
    return *this;
}

RRV& RRV::operator=(RRV&& src) noexcept
{
    RM::operator=(std::move(src));
    return *this;
}

RRV& RRV::operator=(double value)
{
    RM::operator=(value);
    return *this;
}

RRV& RRV::resize(int n)
{
    RM::resize(1, n);
    return *this;
}

RRV& RRV::resize_copy(int n)
{
    RM::resize_copy(1, n);
    return *this;
}

const RRV& RRV::extract(int i, RRV& out) const
{
    // One memcpy is enough because a single row has one element per column, which makes its
    // elements contiguous in column-major storage.
    if (out.length() > 0)
        std::memcpy(&out(1), &(*this)(i), sizeof(double) * out.length());
    return *this;
}

RRV& RRV::insert(const RRV& src, int i)
{
    return insert(src, 1, i, src.length());
}

RRV& RRV::insert(const RRV& src, int src_i, int i, int n)
{
    if (n > 0)
        std::memmove(&(*this)(i), &src(src_i), sizeof(double) * n);
    return *this;
}
