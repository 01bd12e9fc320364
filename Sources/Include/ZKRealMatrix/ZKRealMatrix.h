#pragma once
// Real dense matrix of the engine: column-major storage, 1-based (row, column) access.

#include <cstdint>
#include <iosfwd>

class CArchive;
template <class TYPE, class ARG_TYPE> class AB_UM;

// Kind of matrix made by the keyword constructor.
enum ZKMatrixType { GENERAL_MATRIX = 0, UNIT_MATRIX = 1, SQUARE_MATRIX = 2 };

// Abstract root of the dense matrices.
class RMB {
public:
    virtual ~RMB();
};

// RM owns one block of rows x columns doubles (column j at (j-1)*rows+1 ... j*rows)
// and a table of column pointers offset for 1-based indexing: column_table[j][i] is
// element (i, j). A matrix with a zero dimension has no storage (null table).
// Indices and dimension agreement are never checked.
class RM : public RMB {
public:
    RM();
    RM(int rows, int columns);
    RM(int rows, int columns, const double* values);  // values read column by column
    // UNIT_MATRIX / SQUARE_MATRIX, "DIMENSION", n
    RM(ZKMatrixType type, const char* keyword, int n);
    // GENERAL_MATRIX, "ROWS", rows, "COLUMNS", columns
    RM(ZKMatrixType type, const char* rows_keyword, int rows, const char* columns_keyword,
       int columns);
    RM(const RM& src);
    RM(RM&& src) noexcept;
    ~RM() override;

    RM& operator=(const RM& src);
    RM& operator=(RM&& src) noexcept;
    RM& operator=(double value);

    // Element access, no bounds checks.
    double& operator()(int i, int j) { return column_table[j][i]; }
    const double& operator()(int i, int j) const { return column_table[j][i]; }
    const double& value(int i, int j) const { return column_table[j][i]; }
    int rows() const { return number_of_rows; }
    int columns() const { return number_of_columns; }
    double* get_data() { return column_table ? column_table[1] + 1 : nullptr; }
    const double* get_data() const { return column_table ? column_table[1] + 1 : nullptr; }
    double** get_column_table() { return column_table; }

    // Iteration over the block in storage order; null for an empty matrix.
    double* begin() { return get_data(); }
    const double* begin() const { return get_data(); }
    const double* cbegin() const { return get_data(); }
    double* end() { return column_table ? get_data() + element_count() : nullptr; }
    const double* end() const { return column_table ? get_data() + element_count() : nullptr; }
    const double* cend() const { return end(); }
    double* rbegin() { return column_table ? end() - 1 : nullptr; }
    const double* rbegin() const { return column_table ? end() - 1 : nullptr; }
    const double* crbegin() const { return rbegin(); }
    double* rend() { return column_table ? get_data() - 1 : nullptr; }
    const double* rend() const { return column_table ? get_data() - 1 : nullptr; }
    const double* crend() const { return rend(); }

    // Dimensions.
    virtual int output(std::ostream& os) const;
    virtual int input(std::istream& is);
    virtual RM& resize_copy(int rows, int columns);
    virtual RM& resize(int rows, int columns);
    virtual void Serialize(CArchive& ar);
    RM& SetSize(int rows, int columns) { return resize_copy(rows, columns); }
    RM& RemoveAll() { return resize(0, 0); }

    // Filling and scaling in place.
    RM& zero();
    RM& Zero() { return zero(); }
    RM& add(double a);
    RM& operator+=(double a) { return add(a); }
    RM& multiply_by(double a);
    RM& operator*=(double a) { return multiply_by(a); }
    RM& add(const RM& b);
    RM& operator+=(const RM& b) { return add(b); }
    RM& subtract(const RM& b);
    RM& operator-=(const RM& b) { return subtract(b); }
    RM& multiply_by(const RM& b);  // this = this * b, b square
    RM& operator*=(const RM& b) { return multiply_by(b); }

    // Blocks.
    const RM& extract(int row, int column, RM& out) const;
    RM& insert(const RM& src, int row, int column);
    RM& insert(const RM& src, int src_row, int src_column, int row, int column, int n_rows,
               int n_columns);

    // Queries.
    double two_norm() const;
    const double& min_val() const;
    const double& max_val() const;
    bool operator==(const RM& b) const;
    bool operator!=(const RM& b) const { return !(*this == b); }
    bool operator<(const RM& b) const;
    bool operator>(const RM& b) const;
    double det() const;

    RM& transpose();  // square matrices only

    // Condenses out the listed indices of k into kc (kc already sized n - count).
    static void static_condensation(const RM& k, AB_UM<int, int>& removed, RM& kc);

protected:
    virtual void create();
    void free_storage();
    long element_count() const
    {
        return column_table ? static_cast<long>(number_of_rows) * number_of_columns : 0;
    }

    int32_t number_of_rows;
    int32_t number_of_columns;
    double** column_table;
};
