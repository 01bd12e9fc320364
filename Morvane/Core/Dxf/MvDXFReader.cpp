/*
 * Turns the text of a DXF drawing into lists of layers, points, lines and polylines. The text is
 * taken as pairs of lines, a group code and its value, and the readers share the current pair in
 * group_code and group_value. An entity reader starts on the group that names its entity and
 * leaves the next group with code 0 for the loop in read. Damage found at any depth is thrown and
 * caught in read, which restores the lists and counters. Layer names are resolved while entities
 * are read, so the layer table must precede them.
 */
#include "Dxf/MvDXFReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "Project/MvTextFormat.h"

namespace {

// What read() catches: the damage and where it is.
struct Mv_DXF_Damage {
  CString text;
};

// The arguments always go in the order line, text, number. A message that needs only the number
// therefore has "%s%lld" and passes an empty text.
[[noreturn]] void damaged(const char* format, int line, const char* what = "", long long number = 0) {
  char buffer[640];
  std::snprintf(buffer, sizeof buffer, format, line, what, number);
  throw Mv_DXF_Damage{CString("The DXF file is damaged: ") + buffer};
}

[[noreturn]] void too_many(const char* what, long long limit) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "The DXF file is damaged: it holds more than %lld %s.", limit, what);
  throw Mv_DXF_Damage{buffer};
}

// A shortened copy of a text for a message.
std::string quoted(const CString& text) {
  std::string s = text.GetString();
  if (s.size() > 40) s = s.substr(0, 40) + "...";
  return s;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

Mv_DXF_Reader::~Mv_DXF_Reader() { close(); }

// Binary mode leaves carriage returns in the data; read_line_text strips them.
bool Mv_DXF_Reader::open(const CString& name) {
  close();
  file = std::fopen(name.GetString(), "rb");
  if (file == nullptr) return false;
  file_name = name;
  line_number = 0;
  at_end = false;
  return true;
}

void Mv_DXF_Reader::close() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
}

// The name outlives close, so the file can still be deleted after read has closed it.
bool Mv_DXF_Reader::delete_file() {
  close();
  return !file_name.IsEmpty() && std::remove(file_name.GetString()) == 0;
}

// One line without its line end; false at the end of the file.
bool Mv_DXF_Reader::read_line_text(CString& text) {
  std::string line;
  int c = std::fgetc(file);
  if (c == EOF) return false;
  ++line_number;
  for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
    // Checked before the character is stored, so memory stays bounded even in a file without line
    // ends. A carriage return counts towards the limit.
    if (static_cast<int>(line.size()) >= MAX_LINE_LENGTH)
      damaged("line %d is longer than %s%lld characters.", line_number, "", MAX_LINE_LENGTH);
    line.push_back(static_cast<char>(c));
  }
  // A last line without a line feed is still returned; an empty line gives an empty text and true.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A byte-order mark before the first group code.
  if (line_number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  text = line.c_str();
  return true;
}

// At the end of the file it delivers code 0 with "EOF", which ends the loops that wait for code 0.
// The flag at_end tells this substitute from a real marker, and once it is set no more is read.
void Mv_DXF_Reader::read_group(int32_t& code, CString& value) {
  CString code_text;
  if (at_end || file == nullptr || !read_line_text(code_text)) {
    at_end = true;
    code = 0;
    value = "EOF";
    return;
  }
  const char* s = code_text.GetString();
  while (is_blank(*s)) ++s;
  char* stop = nullptr;
  errno = 0;
  const long parsed = std::strtol(s, &stop, 10);
  const char* rest = stop;
  while (is_blank(*rest)) ++rest;
  // The whole line must be one integer, blanks aside: " 10 " gives 10, while "1x", an empty line
  // or a number too large for long is damage. errno is cleared beforehand because strtol sets it
  // only on failure.
  if (stop == s || *rest != '\0' || errno != 0)
    damaged("line %d: the group code \"%s\" is no number.", line_number, quoted(code_text).c_str());
  if (parsed < -5 || parsed > 1071)
    damaged("line %d: %s%lld is no DXF group code.", line_number, "", parsed);
  if (!read_line_text(value))
    damaged("the file ends at line %d, after a group code without its value.", line_number);
  code = static_cast<int32_t>(parsed);
}

// A lone "-" counts as 0. The decimal separator is adapted in a copy, so messages quote the value
// as it stands in the file.
double Mv_DXF_Reader::number_value() const {
  if (group_value == "-") return 0.0;
  CString text = group_value;
  adapt_decimal_separator(text);
  const char* s = text.GetString();
  while (is_blank(*s)) ++s;
  char* stop = nullptr;
  const double v = std::strtod(s, &stop);
  const char* rest = stop;
  while (is_blank(*rest)) ++rest;
  // strtod also accepts "inf" and "nan" and returns infinity on overflow; the finite test refuses
  // them all.
  if (stop == s || *rest != '\0' || !std::isfinite(v))
    damaged("line %d: the value \"%s\" is no number.", line_number, quoted(group_value).c_str());
  // Lengths, areas and moments of walls drawn with larger coordinates are no longer finite.
  if (std::fabs(v) > static_cast<double>(MAX_NUMBER_MAGNITUDE))
    damaged("line %d: the value %s is beyond the limit of %lld.", line_number, quoted(group_value).c_str(),
            MAX_NUMBER_MAGNITUDE);
  return v;
}

// A count of the drawing's own (a table's entries, a polyline's vertices), refused when
// it is negative or beyond the limit.
int64_t Mv_DXF_Reader::count_value(int64_t limit) const {
  const char* s = group_value.GetString();
  while (is_blank(*s)) ++s;
  char* stop = nullptr;
  errno = 0;
  const long long n = std::strtoll(s, &stop, 10);
  const char* rest = stop;
  while (is_blank(*rest)) ++rest;
  if (stop == s || *rest != '\0')
    damaged("line %d: the count \"%s\" is no number.", line_number, quoted(group_value).c_str());
  if (errno != 0 || n < 0 || n > limit)
    damaged("line %d: the count %s is beyond the limit of %lld.", line_number, quoted(group_value).c_str(), limit);
  return n;
}

Mv_DXF_Entity_Layer* Mv_DXF_Reader::find_layer(const CString& name) const {
  for (int i = 0; i < layers.GetSize(); ++i)
    if (auto* layer = mv_list_at<Mv_DXF_Entity_Layer>(layers, i); layer != nullptr && layer->name == name) return layer;
  return nullptr;
}

// An entity on a layer that the table did not list gets -1.
int32_t Mv_DXF_Reader::layer_of(const CString& name) const {
  const Mv_DXF_Entity_Layer* layer = find_layer(name);
  return layer != nullptr ? layer->serial : -1;
}

// The total limits one reading and restarts with it, whereas the counter runs on, so serials do
// not repeat across successful readings.
void Mv_DXF_Reader::take_entity(Mv_DXF_Entity_Object& entity) {
  if (++entity_total > MAX_ENTITIES) too_many("entities", MAX_ENTITIES);
  entity.serial = entity_counter++;
}

// Both limits, for this polyline and for the whole drawing, are tested before the vertex is
// allocated.
void Mv_DXF_Reader::add_vertex(Mv_DXF_Entity_PolyLine& polyline, double x, double y, double z) {
  if (polyline.vertices.GetSize() >= MAX_VERTICES) too_many("vertices in one polyline", MAX_VERTICES);
  if (++vertex_total > MAX_ALL_VERTICES) too_many("polyline vertices", MAX_ALL_VERTICES);
  mv_list_append(polyline.vertices, new Mv_Point3D(x, y, z, 0.01));
}

// Coordinates the drawing leaves out keep their default of 0.
void Mv_DXF_Reader::read_point(Mv_DXF_Entity_Point& point) {
  for (next_group(); group_code != 0; next_group()) {
    switch (group_code) {
      case 8: point.layer = layer_of(group_value); break;
      case 10: point.position.x = number_value(); break;
      case 20: point.position.y = number_value(); break;
      case 30: point.position.z = number_value(); break;
      default: break;
    }
  }
}

void Mv_DXF_Reader::read_line(Mv_DXF_Entity_Line& line) {
  for (next_group(); group_code != 0; next_group()) {
    switch (group_code) {
      case 8: line.layer = layer_of(group_value); break;
      case 10: line.start.x = number_value(); break;
      case 20: line.start.y = number_value(); break;
      case 30: line.start.z = number_value(); break;
      case 11: line.end.x = number_value(); break;
      case 21: line.end.y = number_value(); break;
      case 31: line.end.z = number_value(); break;
      default: break;
    }
  }
}

void Mv_DXF_Reader::read_polyline(Mv_DXF_Entity_PolyLine& polyline) {
  // The polyline's own coordinates are ignored; only its layer is taken before the vertices.
  for (next_group(); group_code != 0; next_group())
    if (group_code == 8) polyline.layer = layer_of(group_value);
  // Each inner loop stops on the next entity name, so a run of VERTEX entities continues here and
  // any other name goes back to read.
  while (group_value == "VERTEX") {
    double x = 0.0, y = 0.0, z = 0.0;
    for (next_group(); group_code != 0; next_group()) {
      if (group_code == 10) x = number_value();
      if (group_code == 20) y = number_value();
      if (group_code == 30) z = number_value();
    }
    add_vertex(polyline, x, y, z);
  }
}

void Mv_DXF_Reader::read_lwpolyline(Mv_DXF_Entity_PolyLine& polyline) {
  next_group();
  while (group_code != 0) {
    if (group_code == 8) polyline.layer = layer_of(group_value);
    // The announced count is only checked against the limit; add_vertex counts the vertices that
    // really come.
    if (group_code == 90) count_value(MAX_VERTICES);
    if (group_code == 10) {
      const double x = number_value();
      // The group after an x is taken as it comes: only a y completes the vertex, and any
      // other group, one with code 0 too, is passed over.
      next_group();
      if (group_code == 20) add_vertex(polyline, x, number_value(), 0.0);
      if (at_end) return;
    }
    next_group();
  }
}

void Mv_DXF_Reader::read_layer_table() {
  // Steps past the table's own name, which is also "LAYER" and would otherwise be taken for an
  // entry.
  next_group();
  // The at_end test is needed because the substitute "EOF" is not "ENDTAB" and would keep the loop
  // running forever.
  while (group_value != "ENDTAB" && !at_end) {
    if (group_code == 70 && layers.GetSize() == 0) count_value(MAX_LAYERS);
    if (group_value != "LAYER") {
      next_group();
      continue;
    }
    if (layers.GetSize() >= MAX_LAYERS) too_many("layers", MAX_LAYERS);
    auto* layer = new Mv_DXF_Entity_Layer;
    mv_list_append(layers, layer);
    // Stops on the code 0 group of the next entry or of ENDTAB, which the outer loop examines
    // without reading on.
    for (next_group(); group_code != 0; next_group()) {
      if (group_code != 2) continue;
      if (group_value.GetLength() > MAX_NAME_LENGTH)
        damaged("line %d: a layer name is longer than %s%lld characters.", line_number, "", MAX_NAME_LENGTH);
      layer->name = group_value;
    }
    layer->serial = layer_counter++;
  }
}

bool Mv_DXF_Reader::read() {
  error = "";
  if (file == nullptr) {
    error = "No DXF file is open.";
    return false;
  }
  // Kept to be put back when the drawing turns out damaged.
  Mv_ObjectList saved[4] = {std::move(points), std::move(lines), std::move(polylines), std::move(layers)};
  const int32_t saved_layer_counter = layer_counter, saved_entity_counter = entity_counter;
  Mv_ObjectList* lists[4] = {&points, &lines, &polylines, &layers};
  for (Mv_ObjectList* list : lists) list->RemoveAll();
  // The totals restart here, but layer_counter and entity_counter go on from the last reading.
  entity_total = vertex_total = 0;
  at_end = false;
  try {
    next_group();
    while (group_value != "EOF") {
      if (group_value == "POINT") {
        // Appended before it is read, so the list already holds the object when a damaged value
        // throws.
        auto* point = mv_list_append(points, new Mv_DXF_Entity_Point);
        read_point(*point);
        take_entity(*point);
      } else if (group_value == "LINE") {
        auto* line = mv_list_append(lines, new Mv_DXF_Entity_Line);
        read_line(*line);
        take_entity(*line);
      } else if (group_value == "POLYLINE" || group_value == "LWPOLYLINE") {
        const bool lightweight = group_value == "LWPOLYLINE";
        auto* polyline = mv_list_append(polylines, new Mv_DXF_Entity_PolyLine);
        if (lightweight)
          read_lwpolyline(*polyline);
        else
          read_polyline(*polyline);
        take_entity(*polyline);
      } else {
        // Noted before the next group overwrites the value. This branch has to advance by itself,
        // unlike the entity branches, whose readers already end on the next name.
        const bool table = group_value == "TABLE";
        next_group();
        if (table && group_value == "LAYER") read_layer_table();
      }
    }
    // The end of the file is no EOF marker: the drawing was cut off.
    if (at_end) damaged("the file ends at line %d before its EOF marker.", line_number);
  } catch (const Mv_DXF_Damage& damage) {
    error = damage.text;
    // Relies on saved and lists naming the four lists in the same order.
    for (int i = 0; i < 4; ++i) *lists[i] = std::move(saved[i]);
    layer_counter = saved_layer_counter;
    entity_counter = saved_entity_counter;
    close();
    return false;
  }
  close();
  return true;
}
