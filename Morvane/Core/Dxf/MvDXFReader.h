// The reader of a DXF text drawing: the layer table and the entities POINT, LINE,
// POLYLINE (with its VERTEX entities) and LWPOLYLINE; everything else is skipped. Every
// line, name and count it reads is bounded, and a damaged drawing (one that ends before
// its EOF marker, a group code or coordinate that is no number, a count or line beyond
// the bounds) is refused with a text that says where, leaving the lists as they were.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ClassLib/ClassLib.h"
#include "Dxf/MvDXFEntities.h"
#include "Project/MvProjectDocument.h"

class Mv_DXF_Reader {
 public:
  static constexpr int MAX_LINE_LENGTH = 4096;
  static constexpr int MAX_NAME_LENGTH = 255;
  static constexpr int MAX_LAYERS = 10000;
  static constexpr int MAX_ENTITIES = 1000000;
  static constexpr int MAX_VERTICES = 100000;
  static constexpr int MAX_ALL_VERTICES = 2000000;
  // The largest magnitude of a number of the drawing (coordinates in its units): a
  // building's drawing lies well within it, also in millimetres and placed in a national
  // grid, and the joins of walls drawn further out would lose their digits.
  static constexpr long long MAX_NUMBER_MAGNITUDE = 10000000000LL;

  Mv_DXF_Reader() = default;
  Mv_DXF_Reader(const Mv_DXF_Reader&) = delete;
  Mv_DXF_Reader& operator=(const Mv_DXF_Reader&) = delete;
  ~Mv_DXF_Reader();

  Mv_ObjectList points;     // Mv_DXF_Entity_Point
  Mv_ObjectList lines;      // Mv_DXF_Entity_Line
  Mv_ObjectList polylines;  // Mv_DXF_Entity_PolyLine
  Mv_ObjectList layers;     // Mv_DXF_Entity_Layer
  CString path;             // the drawing the engineer chose
  int32_t layer_counter = 1;
  int32_t entity_counter = 1;
  int32_t group_code = 0;
  CString group_value;
  // Why the last reading failed ("" after one that succeeded).
  CString error;

  // Opens the file to read (the temporary copy); false when it cannot be opened.
  bool open(const CString& file_name);
  // Reads the open file to its end and closes it; false (error set, the four lists and
  // the counters as before) for a damaged drawing or when no file is open.
  bool read();
  void read_group(int32_t& code, CString& value);
  void read_point(Mv_DXF_Entity_Point& point);
  void read_line(Mv_DXF_Entity_Line& line);
  void read_polyline(Mv_DXF_Entity_PolyLine& polyline);
  void read_lwpolyline(Mv_DXF_Entity_PolyLine& polyline);
  // The first layer of that exact name, none when there is none.
  Mv_DXF_Entity_Layer* find_layer(const CString& name) const;
  CString get_current_value() const { return group_value; }
  // Deletes the file that was read; false when that fails.
  bool delete_file();

 private:
  void next_group() { read_group(group_code, group_value); }
  void read_layer_table();
  int32_t layer_of(const CString& name) const;
  double number_value() const;
  int64_t count_value(int64_t limit) const;
  bool read_line_text(CString& text);
  void close();
  void take_entity(Mv_DXF_Entity_Object& entity);
  void add_vertex(Mv_DXF_Entity_PolyLine& polyline, double x, double y, double z);

  std::FILE* file = nullptr;
  CString file_name;
  int line_number = 0;
  int32_t entity_total = 0;
  int32_t vertex_total = 0;
  // Set when read_group met the end of the file instead of a group.
  bool at_end = false;
};
