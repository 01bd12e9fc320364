// ZKFixedSizeRM<T,R,C>: a dense matrix (T = RM) or column vector (T = RCV, RCVO) whose
// column table and R x C entries live inside the object, so that small temporaries of
// element and material code never allocate. The entries are packed column by column
// with the current row count, as in a heap matrix of that shape.
//
// Invariants: rows <= R and columns <= C always; a shape beyond the capacity is refused
// with assertion error 303 and the matrix is left as it was. The table exists only for
// 0 < rows and 0 < columns. Operations of T that would free or steal the storage
// (move assignment, the in-place product, loading) are replaced here by copying forms.
// The object points into itself, so it must never be moved bytewise (never keep it in
// an object array).
#pragma once

#include <algorithm>
#include <cmath>
#include <istream>

#include "ClassLib/CArchive.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKException.h"

template <class T, int R, int C>
class ZKFixedSizeRM : public T {
  static_assert(R > 0 && C > 0, "a fixed-size matrix needs room for one entry");

 public:
  // The vector forms take the row count alone (one column).
  explicit ZKFixedSizeRM(int rows = R, int columns = C) : T() {
    check_capacity(rows, columns);
    std::fill(storage, storage + R * C + 1, 0.0);
    set_shape(rows, columns);
    create();
  }
  ZKFixedSizeRM(const ZKFixedSizeRM& src) : T() {
    std::fill(storage, storage + R * C + 1, 0.0);
    set_shape(src.number_of_rows, src.number_of_columns);
    create();
    std::copy(src.begin(), src.end(), this->begin());
  }
  // The destructor of T must find nothing to free.
  ~ZKFixedSizeRM() override {
    this->number_of_rows = 0;
    this->number_of_columns = 0;
    this->column_table = nullptr;
  }

  ZKFixedSizeRM& operator=(const ZKFixedSizeRM& src) {
    RM::operator=(src);
    return *this;
  }
  // Takes the shape (within the capacity) and the values of any matrix; rvalues are
  // copied too, the storage cannot be handed over.
  ZKFixedSizeRM& operator=(const RM& src) {
    RM::operator=(src);
    return *this;
  }
  ZKFixedSizeRM& operator=(double value) {
    RM::operator=(value);
    return *this;
  }

  // Same shape: nothing. Otherwise the shape is set and the table rebuilt over the same
  // storage; the entries are the old storage read with the new packing.
  RM& resize(int rows, int columns) override {
    if (rows == this->number_of_rows && columns == this->number_of_columns) return *this;
    check_capacity(rows, columns);
    set_shape(rows, columns);
    create();
    return *this;
  }
  // Same shape: nothing. Otherwise the shared block keeps its values at (i, j) under the
  // new packing and the rest of the new shape is zero.
  RM& resize_copy(int rows, int columns) override {
    if (rows == this->number_of_rows && columns == this->number_of_columns) return *this;
    check_capacity(rows, columns);
    const int old_rows = this->number_of_rows;
    const int old_columns = this->number_of_columns;
    const bool had_table = this->column_table != nullptr;
    const int kept_rows = had_table ? std::min(old_rows, rows) : 0;
    const int kept_columns = had_table ? std::min(old_columns, columns) : 0;
    move_kept_entries(old_rows, rows, kept_rows, kept_columns);
    set_shape(rows, columns);
    create();
    if (this->column_table == nullptr) return *this;
    for (int j = 1; j <= columns; ++j)
      for (int i = (j <= kept_columns ? kept_rows : 0) + 1; i <= rows; ++i) (*this)(i, j) = 0.0;
    return *this;
  }
  // The vector forms: the two-argument forms with one column.
  ZKFixedSizeRM& resize(int rows) {
    resize(rows, 1);
    return *this;
  }
  ZKFixedSizeRM& resize_copy(int rows) {
    resize_copy(rows, 1);
    return *this;
  }
  ZKFixedSizeRM& SetSize(int rows, int columns) {
    resize_copy(rows, columns);
    return *this;
  }
  ZKFixedSizeRM& RemoveAll() {
    resize(0, 0);
    return *this;
  }

  // this = this * b (b square), through a heap temporary.
  ZKFixedSizeRM& multiply_by(const RM& b) {
    RM product(*this);
    product.multiply_by(b);
    RM::operator=(product);
    return *this;
  }
  ZKFixedSizeRM& multiply_by(double a) {
    RM::multiply_by(a);
    return *this;
  }
  ZKFixedSizeRM& operator*=(const RM& b) { return multiply_by(b); }
  ZKFixedSizeRM& operator*=(double a) { return multiply_by(a); }

  // Loading goes through a heap copy of T's own form, then takes its shape and values.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      T::Serialize(ar);
      return;
    }
    T loaded;
    loaded.Serialize(ar);
    RM::operator=(static_cast<const RM&>(loaded));
  }
  int input(std::istream& is) override {
    RM read;
    const int result = read.input(is);
    RM::operator=(read);
    return result;
  }

  // Square root of the sum of the squares of all entries; 0 without a table.
  double get_length() const {
    double sum = 0.0;
    for (const double x : *this) sum += x * x;
    return std::sqrt(sum);
  }
  // Every entry divided by the length; the length is returned. A zero vector is the
  // caller's concern (it divides by zero).
  double normalize() {
    const double length = get_length();
    for (double& x : *this) x /= length;
    return length;
  }

  static constexpr int max_rows() { return R; }
  static constexpr int max_columns() { return C; }

 protected:
  void create() override {
    this->column_table = nullptr;
    if (this->number_of_rows <= 0 || this->number_of_columns <= 0) return;
    table[0] = nullptr;
    for (int j = 1; j <= this->number_of_columns; ++j) table[j] = storage + (j - 1) * this->number_of_rows;
    this->column_table = table;
  }

 private:
  static void check_capacity(int rows, int columns) {
    if (rows > R || columns > C) throw_zk(ZKException, 303, "rows <= R && columns <= C");
  }
  void set_shape(int rows, int columns) {
    this->number_of_rows = rows;
    this->number_of_columns = columns;
  }
  // Moves the kept block from the old packing to the new one inside the storage: when
  // the row count grows backwards (last column, last row first), else forwards, so that
  // no entry is overwritten before it has moved.
  void move_kept_entries(int old_rows, int rows, int kept_rows, int kept_columns) {
    auto from = [&](int i, int j) -> double& { return storage[(j - 1) * old_rows + i]; };
    auto to = [&](int i, int j) -> double& { return storage[(j - 1) * rows + i]; };
    if (rows > old_rows) {
      for (int j = kept_columns; j >= 1; --j)
        for (int i = kept_rows; i >= 1; --i) to(i, j) = from(i, j);
    } else {
      for (int j = 1; j <= kept_columns; ++j)
        for (int i = 1; i <= kept_rows; ++i) to(i, j) = from(i, j);
    }
  }

  double* table[C + 1];
  double storage[R * C + 1];  // storage[0] unused: the table is offset for 1-based rows
};
