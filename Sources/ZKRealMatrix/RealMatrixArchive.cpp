// Archive form of the dense matrix: rows and columns as signed 32-bit integers, then the
// elements as doubles in column-major order (none for an empty matrix). No schema number.

#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"

#include "ClassLib/CArchive.h"
#include "ZKUtils/ZKArchiveBytes.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>

namespace {

// The class library moves at most UINT bytes per call.
constexpr uint64_t max_chunk = 1u << 30;

void write_doubles(CArchive& ar, const double* p, uint64_t count)
{
    const char* bytes = reinterpret_cast<const char*>(p);
    for (uint64_t left = count * sizeof(double); left > 0;) {
        const uint64_t n = std::min(left, max_chunk);
        ar.Write(bytes, static_cast<UINT>(n));
        bytes += n;
        left -= n;
    }
}

void read_doubles(CArchive& ar, double* p, uint64_t count)
{
    char* bytes = reinterpret_cast<char*>(p);
    for (uint64_t left = count * sizeof(double); left > 0;) {
        const uint64_t n = std::min(left, max_chunk);
        ar.EnsureRead(bytes, static_cast<UINT>(n));
        bytes += n;
        left -= n;
    }
}

// Rejects archived dimensions that cannot describe a matrix of this archive before any
// storage is allocated for them: negative counts, or more elements than the archive holds.
void check_archived_dimensions(CArchive& ar, int32_t rows, int32_t columns)
{
    if (rows < 0 || columns < 0)
        throw_zk(ZKException, 303, "archive_rows >= 0 && archive_columns >= 0");
    const uint64_t bytes = static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns) *
                           sizeof(double);
    if (!zk_archive_holds(ar, bytes))
        throw_zk(ZKException, 303, "archive_rows * archive_columns * 8 <= archive_bytes_left");
}

// Whether a matrix of the dynamic type is a column or a row vector: a snapshot reads
// many matrices of a few types, and the casts cost more than the numbers.
struct VectorKind {
    const std::type_info* type = nullptr;
    bool column = false;
    bool row = false;
};

VectorKind vector_kind_of(const RM& m)
{
    // The last few types read, on this thread; a type not among them takes the place of
    // the oldest.
    struct Kinds {
        VectorKind kind[4];
        unsigned next = 0;
    };
    thread_local Kinds last;
    const std::type_info* type = &typeid(m);
    for (const VectorKind& k : last.kind)
        if (k.type == type)
            return k;
    const VectorKind kind{type, dynamic_cast<const RCV*>(&m) != nullptr, dynamic_cast<const RRV*>(&m) != nullptr};
    last.kind[last.next++ % 4] = kind;
    return kind;
}

}  // namespace

void RM::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(number_of_rows) << static_cast<int>(number_of_columns);
        if (column_table)
            write_doubles(ar, get_data(), element_count());
        return;
    }
    int rows = 0;
    int columns = 0;
    ar >> rows >> columns;
    check_archived_dimensions(ar, rows, columns);
    // A vector keeps its shape: its accessors index the one column or row.
    const VectorKind kind = vector_kind_of(*this);
    if (kind.column && columns != 1)
        throw_zk(ZKException, 303, "archive_columns == 1");
    if (kind.row && rows != 1)
        throw_zk(ZKException, 303, "archive_rows == 1");
    if (rows != number_of_rows || columns != number_of_columns) {
        free_storage();
        number_of_rows = rows;
        number_of_columns = columns;
        create();
    }
    if (column_table)
        read_doubles(ar, get_data(), element_count());
}
