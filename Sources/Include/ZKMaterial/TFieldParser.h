// The records of the random-field file reader of the elastic materials: the parser
// object with the coordinates of the data lines, the categories of fields, the
// temporary column record of one value column and the line tokenizer. Each record
// starts empty and frees what it owns; the reading itself fills them.
#pragma once

#include <cstdint>

#include "ClassLib/CArray.h"
#include "ClassLib/ClassLib.h"

// A CArray of pointers that owns the records it points to: freed from the last to the
// first when the array goes.
template <class T>
class CSmartPointerArray : public CArray<T*, T*> {
 public:
  CSmartPointerArray() = default;
  ~CSmartPointerArray() override { DeleteAll(); }
  void DeleteAll() {
    for (INT_PTR i = this->GetSize() - 1; i >= 0; --i) {
      delete this->ElementAt(i);
      this->ElementAt(i) = nullptr;
    }
    this->RemoveAll();
  }
};

class TFieldParser {
 public:
  // The coordinates of one data line and its indices (-1 unset).
  template <int N, int M>
  struct TCoordinates {
    double x = 0.0, y = 0.0, z = 0.0;
    int32_t index[M] = {-1, -1, -1};
    TCoordinates() = default;
    TCoordinates(const double point[N], const int32_t indices[M]) {
      x = point[0], y = point[1], z = point[2];
      for (int i = 0; i < M; ++i) index[i] = indices[i];
    }
  };
  static_assert(sizeof(TCoordinates<3, 3>) > 0);

  // One field of a category, with its three arrays.
  struct tagField {
    CArray<double, double> values;
    CArray<double, double> weights;
    CArray<int32_t, int32_t> columns;
    char* name = nullptr;  // the field's name and unit (owned)
    char* unit = nullptr;
    tagField() = default;
    tagField(const tagField&) = delete;
    tagField& operator=(const tagField&) = delete;
    ~tagField();
  };

  struct tagCategory {
    char* name = nullptr;
    char* text = nullptr;  // the category's second text from the header
    CSmartPointerArray<tagField> fields;
    tagCategory() = default;
    tagCategory(const tagCategory&) = delete;
    tagCategory& operator=(const tagCategory&) = delete;
    ~tagCategory();
  };

  // The temporary record of one value column while a file is read.
  struct TColumn {
    char* category = nullptr;
    char* field = nullptr;
    char* category_text = nullptr;
    char* field_text = nullptr;
    CArray<double, double> values;
    TColumn() = default;
    TColumn(const TColumn&) = delete;
    TColumn& operator=(const TColumn&) = delete;
    ~TColumn();
  };

  explicit TFieldParser(TFieldParser** owner);
  TFieldParser(const TFieldParser&) = delete;
  TFieldParser& operator=(const TFieldParser&) = delete;
  ~TFieldParser();

  TFieldParser** owner;  // the owner's field that refers to this parser
  CArray<TCoordinates<3, 3>, const TCoordinates<3, 3>&> coordinates;
  double* values = nullptr;  // owned block
  CSmartPointerArray<tagCategory> categories;
  int32_t subtype_flag = 0, subtype = 0;
  CString version;
  int32_t status = 0;
  int32_t widths[6] = {20, 20, 20, 20, 20, 20};
  int32_t first_skipped_line = 0;  // 1-based line of the first data line skipped, 0 when none

  // Status of a load.
  enum { READ_OK = 0, WRONG_SUBTYPE = 1, LINES_SKIPPED = 2, BAD_HEADER = 10, BAD_FILE_TYPE = 11, CANNOT_OPEN = 12 };

  // Reads the file for a model of dimension 2 or 3; the status above.
  int load(const char* file_name, int dimension);
  int get_field_count(const char* category) const;
  // Copies the name of field index (0-based) into name; 0 when there is none.
  int get_field_name(const char* category, int index, CString& name) const;
  // Copies the field's value at every point into values (room for one per point).
  int get_field_values(const char* category, const char* field, double* values) const;
  // x, y, z of every point in turn, built on the first call; null after a failed load.
  const double* get_coordinates();
  bool has_category(const char* category) const;
  int number_of_points() const { return static_cast<int>(coordinates.GetSize()); }

 private:
  const tagCategory* find_category(const char* category) const;
};

// Splits one line into tokens at blanks and tabs outside double quotes.
class TFieldTokenizer {
 public:
  explicit TFieldTokenizer(const char* line);
  TFieldTokenizer(const TFieldTokenizer&) = delete;
  TFieldTokenizer& operator=(const TFieldTokenizer&) = delete;
  ~TFieldTokenizer();

  // The next token into buffer (at least as long as the line), null at the end.
  char* next_token(char* buffer);
  int number_of_tokens() const { return count; }

 private:
  char* text = nullptr;
  char* cursor = nullptr;
  int count = 0;
};
