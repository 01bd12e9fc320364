/*
 * Gives a matrix of one column or one row a single 1-based index while it remains an RM for the
 * matrix functions. Neither class adds data: elements are reached through the base's column_table,
 * indexed by column and then row, and lengths come from the base's dimensions. The two classes
 * mirror each other with row and column swapped.
 */
#pragma once
// Column and row vectors: matrices with one column or one row and 1-based single-index access.

#include "ZKRealMatrix/ZKRealMatrix.h"

// n x 1 matrix.
class RCV : public RM {
public:
    RCV();
    explicit RCV(int n);
    RCV(int n, const double* values);
    RCV(const RCV& src);
    // Not explicit, so an RM passed where a const RCV& is expected converts through a temporary.
    RCV(const RM& m);  // m must have exactly one column
    RCV(RM&& m) noexcept;
    RCV(RCV&& src) noexcept;
    ~RCV() override;

    RCV& operator=(const RCV& src);
    RCV& operator=(const RM& m);
    RCV& operator=(RM&& m) noexcept;
    RCV& operator=(RCV&& src) noexcept;
    RCV& operator=(double value);

    using RM::operator();
    // No range check: i must lie in 1..size(). The using line keeps the base's own forms visible,
    // which these overloads would otherwise hide.
    double& operator()(int i) { return column_table[1][i]; }
    const double& operator()(int i) const { return column_table[1][i]; }
    using RM::value;
    const double& value(int i) const { return column_table[1][i]; }
    int size() const { return number_of_rows; }
    int length() const { return number_of_rows; }
    int GetSize() const { return number_of_rows; }

    using RM::resize;
    using RM::resize_copy;
    RCV& resize(int n);
    RCV& resize_copy(int n);

    using RM::extract;
    using RM::insert;
    const RCV& extract(int i, RCV& out) const;
    RCV& insert(const RCV& src, int i);
    RCV& insert(const RCV& src, int src_i, int i, int n);
};

// 1 x n matrix.
class RRV : public RM {
public:
    RRV();
    explicit RRV(int n);
    RRV(int n, const double* values);
    RRV(const RRV& src);
    RRV(const RM& m);  // m must have exactly one row
    RRV(RM&& m) noexcept;
    RRV(RRV&& src) noexcept;
    ~RRV() override;

    RRV& operator=(const RRV& src);
    RRV& operator=(const RM& m);
    RRV& operator=(RM&& m) noexcept;
    RRV& operator=(RRV&& src) noexcept;
    RRV& operator=(double value);

    using RM::operator();
    // Each element is row 1 of its own column, so v(3) reads column_table[3][1].
    double& operator()(int i) { return column_table[i][1]; }
    const double& operator()(int i) const { return column_table[i][1]; }
    using RM::value;
    const double& value(int i) const { return column_table[i][1]; }
    // A 1 x 6 row has size 6; number_of_rows would give 1.
    int size() const { return number_of_columns; }
    int length() const { return number_of_columns; }
    int GetSize() const { return number_of_columns; }

    using RM::resize;
    using RM::resize_copy;
    RRV& resize(int n);
    RRV& resize_copy(int n);

    using RM::extract;
    using RM::insert;
    const RRV& extract(int i, RRV& out) const;
    RRV& insert(const RRV& src, int i);
    RRV& insert(const RRV& src, int src_i, int i, int n);
};
