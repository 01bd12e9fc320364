// The format descriptions of the help words -F, -Fin, -Fout, -Fbgm, -Fbnd and -Felx:
// the input language, the output file as the current settings shape it, the background
// mesh file, the boundary files and the Scribe commands.
#include <cstdio>
#include <string>
#include <vector>

#include "Vmesh/zelto_glue.h"

namespace {

// The text goes in as the argument of "%s", so a percent sign in it prints as it stands. Each call
// is one message, cut at 1023 characters, and bit 2 of vmesh_run.silence keeps it from the notices
// but not from the log.
void out(const char* text) { vmesh_output_message(stdout, "%s", text); }

// The texts bring their own line ends, unlike the rows of block(). The count has to be passed
// because the array arrives here as a bare pointer.
void lines(const char* const* texts, int count) {
  for (int k = 0; k < count; ++k) out(texts[k]);
}

// A grammar line of the input description: padded to 78 columns and, while the statement
// goes on, ended by the line break sign of the language.
void grammar(const char* text, bool more) {
  // The padding puts the break sign in column 79 of each continued row. "%-78s" pads but never
  // cuts, so a text longer than 78 characters would push the sign out of line. The last row of a
  // statement gets a blank line instead of the sign.
  vmesh_output_message(stdout, more ? "%-78s\\\n" : "%-78s\n\n", text);
}

// N is deduced from the array, so rows can be added to a table without touching a count. For the
// three rows of kCurvePolygon, k + 1 < N holds for k = 0 and 1, which get the break sign, and
// fails for k = 2, which closes the statement.
template <int N>
void block(const char* const (&texts)[N]) {
  for (int k = 0; k < N; ++k) grammar(texts[k], k + 1 < N);
}

// Each string is one printed row, and several may share a source line. The commas matter: without
// one, the compiler joins two neighbouring strings into a single row and the table still compiles.
// The fixed alternative runs over the first three rows, so these have to stay together and in
// order.
constexpr const char* kVertex[] = {
    "Vertex # {xyz # # # || (fixed {vertex # |", "                               curve # [{t | t_rel | t_abs} #] |",
    "                               surface # [{uv | uv_rel | uv_abs} # #]})}",
    "         [size {# | def | uni | ver | cur | sur} [* #]]", "         [weight #]", "         [factor #]",
    "         [property #]", "         [virtual]", "         [hidden]", "         [output {yes | no}]",
    "         [coincide vertex (#)]", "         [slave | master]", "         [noslave]", "         [nomaster]",
    "         [nodeprop @]"};
// The nested brackets opened by degree and order close only five rows further down, after the
// fixed alternative. A row put in between becomes part of that group in the printed grammar.
constexpr const char* kCurve[] = {"Curve # {vertex # #}",
                                  "        [[[degree # | order #]",
                                  "          [[spans #]",
                                  "           [knots (#)] [multiplicity (#)]] |",
                                  "          [knotvector (#)]] ||",
                                  "         fixed {curve | surface} # [keep_param]]",
                                  "        [reparam # #]",
                                  "        [size {# | def | uni | cur | sur} [* #]",
                                  "        [density {# | def} [* #]]",
                                  "        [factor #]",
                                  "        [rate {# | def} [* #]]",
                                  "        [nosplit #]",
                                  "        [property #]",
                                  "        [virtual]",
                                  "        [hidden]",
                                  "        [polysize ([* #] {# | def | uni})]",
                                  "        [count #]",
                                  "        [output [elem | node ] {yes | no}]",
                                  "        [coincide curve (#)]",
                                  "        [bassoc {yes | no}]",
                                  "        [swap {yes | no} [angle #]]",
                                  "        [smear {yes | no} [angle #]]",
                                  "        [mirror # [weak | simple] [octree {yes | no}]]",
                                  "        [duplicate #]",
                                  "        [equidistant]",
                                  "        [transition {# | def} {# | def}]",
                                  "        [slave | master]",
                                  "        [noslave]",
                                  "        [nomaster]",
                                  "        [nodeprop @]",
                                  "        [elemprop @]",
                                  "        [elemgroup #]"};
// Printed through polygon() directly after the curve statement. A control point of a curve takes
// one index, that of a surface two.
constexpr const char* kCurvePolygon[] = {"Polygon # {xyz # # # | poly #}", "          [size {# | def | uni | cur} [* #]]",
                                         "          [weight #]"};
// Most of what a curve states once is stated here for two directions, as number pairs or as
// separate u and v words. The mirror row takes 76 of the 78 columns, so little can be added to it
// before the break sign moves.
constexpr const char* kSurface[] = {"Surface # {curve # # # #}",
                                    "          [[[degree # # | order # #]",
                                    "            [[spans # #]",
                                    "             [knots_u (#)] [knots_v (#)]",
                                    "             [multiplicity_u (#)] [multiplicity_v (#)]] |",
                                    "            [[knotvector_u (#)] [knotvector_v (#)]]] ||",
                                    "           fixed surface # [keep_param]]",
                                    "          [reparam_u # #] [reparam_v # #]",
                                    "          [size {# | def | uni | sur} [* #]]",
                                    "          [factor #]",
                                    "          [rate {# | def} [* #]]",
                                    "          [property #]",
                                    "          [virtual]",
                                    "          [hidden]",
                                    "          [hole]",
                                    "          [output [elem | node] {yes | no}]",
                                    "          [polysize ([* #] {# | def | uni})]",
                                    "          [(coincide {surface | patch | shell} (#))]",
                                    "          [bassoc {yes | no}]",
                                    "          [quad]",
                                    "          [map {yes | no}]",
                                    "          [lcs # #]",
                                    "          [diagonal {none | positive | negative | point # # #}]",
                                    "          [equidistant]",
                                    "          [mirror # [weak | simple] [octree {yes | no}] [smooth {yes | no}]]",
                                    "          [duplicate #]",
                                    "          [attract # {all | vertex (#) | curve (#)}]",
                                    "          [slave | master]",
                                    "          [noslave]",
                                    "          [nomaster]",
                                    "          [nodeprop @]",
                                    "          [elemprop @]",
                                    "          [elemgroup # #]"};
// The same shape as the curve polygon but with two indices, both for the point itself and for the
// poly reference to another one.
constexpr const char* kSurfacePolygon[] = {"Polygon # # {xyz # # # | poly # #}",
                                           "            [size {# | def | uni | sur} [* #]]", "            [weight #]"};
// Many option rows are the same as in kShell, but the tables are separate: an option common to
// both has to be entered in both. The iso, origin and epsilon rows stand only here.
constexpr const char* kPatch[] = {"Patch # {normal # # # | ref # # #}",
                                  "        {(boundary curve (#))}",
                                  "        [(subpatch (#))]",
                                  "        [(fixed {vertex | curve} (#))]",
                                  "        [property #]",
                                  "        [virtual]",
                                  "        [size {# | def | uni} [* #]]",
                                  "        [hidden]",
                                  "        [factor #]",
                                  "        [hole]",
                                  "        [output [elem | node] {yes | no}]",
                                  "        [(coincide {surface | patch | shell} (#))]",
                                  "        [bassoc {yes | no}]",
                                  "        [quad]",
                                  "        [map {yes | no}]",
                                  "        [lcs # #]",
                                  "        [diagonal {none | positive | negative | point # # #}",
                                  "        [equidistant]",
                                  "        [mirror # [weak | simple] [octree {yes | no}] [smooth {yes | no}]]",
                                  "        [duplicate #]",
                                  "        [attract # {all | vertex (#) | curve (#)}]",
                                  "        [slave | master]",
                                  "        [noslave]",
                                  "        [nomaster]",
                                  "        [iso [tria | quad] {yes | no} [dir # # #]]",
                                  "        [origin # # #]",
                                  "        [epsilon #]",
                                  "        [nodeprop @]",
                                  "        [elemprop @]",
                                  "        [elemgroup # #]"};
// In place of the normal or ref of a patch a shell names a bgsurface, and it has a rate row that
// kPatch lacks.
constexpr const char* kShell[] = {"Shell # {bgsurface #}",
                                  "        {(boundary curve (#))}",
                                  "        [(subshell (#))]",
                                  "        [(fixed {vertex | curve} (#))]",
                                  "        [property #]",
                                  "        [virtual]",
                                  "        [size {# | def | uni} [* #]]",
                                  "        [rate #]",
                                  "        [hidden]",
                                  "        [factor #]",
                                  "        [hole]",
                                  "        [output [elem | node] {yes | no}]",
                                  "        [(coincide {surface | patch | shell} (#))]",
                                  "        [bassoc {yes | no}]",
                                  "        [quad]",
                                  "        [map {yes | no}]",
                                  "        [lcs # #]",
                                  "        [diagonal {none | positive | negative | point # # #}]",
                                  "        [equidistant]",
                                  "        [mirror # [weak | simple] [octree {yes | no}] [smooth {yes | no}]]",
                                  "        [duplicate #]",
                                  "        [attract # {all | vertex (#) | curve (#)}]",
                                  "        [slave | master]",
                                  "        [noslave]",
                                  "        [nomaster]",
                                  "        [nodeprop @]",
                                  "        [elemprop @]",
                                  "        [elemgroup # #]"};
// The extrude option covers two rows and its outer bracket closes on the second, so the two must
// stay next to each other. The elemgroup row takes four numbers here against two for the face
// statements.
constexpr const char* kRegion[] = {"Region # {(boundary {surface | patch | shell} (#))}",
                                   "         [(subregion (#))]",
                                   "         [(fixed {vertex | curve | surface | patch | shell} (#))]",
                                   "         [size {# | def | uni} [* #]]",
                                   "         [factor #]",
                                   "         [property #]",
                                   "         [virtual]",
                                   "         [hole]",
                                   "         [output {yes | no}]",
                                   "         [hexa]",
                                   "         [map {yes | no}]",
                                   "         [equidistant]",
                                   "         [extrude [{surface | patch | shell} # ]",
                                   "                  [weak | simple] [octree {yes | no}]]",
                                   "         [lcs # # #]",
                                   "         [iso {yes | no} [sz {# | def | uni} [* #]] [dir1 # # # dir2 # # #]]",
                                   "         [nodeprop @]",
                                   "         [elemprop @]",
                                   "         [elemgroup # # # #]"};
// The type row takes one entity word and two numbers, so both sides of an interface are of the
// same kind in this grammar.
constexpr const char* kInterface[] = {"Interface # {type {vertex | curve | surface | patch | shell} # #}",
                                      "            [property #]",
                                      "            [virtual]",
                                      "            [mirror [weak | simple] [octree {yes | no}]]",
                                      "            [elemfree]",
                                      "            [output {yes | no}]",
                                      "            [nodeprop @]",
                                      "            [elemprop @]",
                                      "            [elemgroup # [#]]"};

// A polygon block closes with its own statement word.
template <int N>
void polygon(const char* const (&texts)[N]) {
  // The last row of the points ends with a blank line and no break sign, so Polyend follows as a
  // statement of its own.
  block(texts);
  grammar("Polyend", false);
}

// Tests one flag of a sum of flags. With bits = 40, which is 8 + 32, the values 8 and 32 give true
// and 64 gives false. A value with several bits set would give true as soon as one of them
// matches.
bool bit(int bits, int value) { return (bits & value) != 0; }

// The rows of the tables are put together first: the engine's streams show each
// message as a line of its own.
void append(std::string& row, const char* format, const char* text) {
  // The format must hold exactly one %s. A cell is cut at 127 characters, far above the widest
  // column in use, and a width such as "%-15s" pads a shorter text without cutting a longer one.
  char cell[128];
  std::snprintf(cell, sizeof cell, format, text);
  row += cell;
}

// The element kinds of the output file, each with its node list for degrees 1, 2 and 3.
struct Kind {
  const char* name;
  // Set for the kinds that are listed only while the quad_hexa option is on; edge, tria and tetra
  // are always listed.
  bool quad_hexa_only;
  // Indexed by degree - 1.
  const char* nodes[3];
};
// The position in this table is the key that ties the others to it: the entries of Column,
// kRanges, kCompleteRanges, kStarts and kFixed all follow the order edge, tria, quad, tetra,
// pyram, wedge, hexa, and element_data_table() splits it at index 3. A kind moved here has to move
// in all of them. Within one degree the node lists are padded to the same width, 24, 27 or 38
// characters, so that the ent_key column lines up.
constexpr Kind kKinds[] = {
    {"edge", false, {"edge_id   node(1-2)     ", "edge_id   node(1-2, 3)     ", "edge_id   node(1-2, 3)                "}},
    {"tria", false, {"tria_id   node(1-3)     ", "tria_id   node(1-3, 4-6)   ", "tria_id   node(1-3, 4-6, 7)           "}},
    {"quad", true, {"quad_id   node(1-4)     ", "quad_id   node(1-4, 5-8)   ", "quad_id   node(1-4, 5-8, 9)           "}},
    {"tetra",
     false,
     {"tetra_id  node(1-4)     ", "tetra_id  node(1-4, 5-10)  ", "tetra_id  node(1-4, 5-10, 11-14, 15)  "}},
    {"pyram",
     true,
     {"pyram_id  node(1-5)     ", "pyram_id  node(1-5, 6-13)  ", "pyram_id  node(1-5, 6-13, 14-18, 19)  "}},
    {"wedge",
     true,
     {"wedge_id  node(1-6)     ", "wedge_id  node(1-6, 7-15)  ", "wedge_id  node(1-6, 7-15, 16-20, 21)  "}},
    {"hexa", true, {"hexa_id   node(1-8)     ", "hexa_id   node(1-8, 9-20)  ", "hexa_id   node(1-8, 9-20, 21-26, 27)  "}}};

// With quad_hexa off only the edge, tria and tetra rows come out, with it on all seven.
void element_lines(int degree, bool quad_hexa) {
  // A degree outside 1 to 3 falls back to the linear node lists instead of reading past the array:
  // degree 2 gives column 1, degree 0 or 4 gives column 0.
  const int column = degree >= 1 && degree <= 3 ? degree - 1 : 0;
  for (const Kind& kind : kKinds) {
    if (kind.quad_hexa_only && !quad_hexa) continue;
    out((std::string(kind.nodes[column]) + "ent_key  ent_id  prop_id  elem_data\n").c_str());
  }
}

// Flag 256 adds the secondary classification to every row, 1 the coordinates, 2 the tangent and 4
// the normal. Which of the last three a row shows depends on whether it is a curve or a face.
void node_data_table(int spec) {
  const bool secondary = bit(spec, 256), parameters = bit(spec, 1), tangent = bit(spec, 2), normal = bit(spec, 4);
  // Width of the rule under the title. The secondary text takes 50 characters (72 - 22), the
  // tangent column 15 (37 - 22) and the coordinates 10. For spec 3 this gives 37 + 10 = 47, and
  // with the 2 added below 49 dashes; for spec 257 it is 87 + 10 = 97 and 99 dashes.
  int b = secondary ? (parameters || tangent ? 87 : 72) : (parameters || tangent ? 37 : 22);
  if (parameters) b += 10;
  // At the base width of 22 the rule is 33 dashes, as long as the title row itself, rather than
  // the 24 that b + 2 would give.
  out(("    entity  entity_key  node_data\n  " + std::string(b == 22 ? 33 : b + 2, '-') + "\n").c_str());
  struct Row {
    const char* start;
    bool curve, face;
  };
  // The order gives the entity keys, since they are counted up from 1 while the rows are printed:
  // vertex 1, curve 2, surface 3, region 4, patch 5, shell 6. Vertex and region have neither flag,
  // so they can show only the secondary classification.
  static constexpr Row kRows[] = {{"    vertex      %d       ", false, false}, {"    curve       %d       ", true, false},
                                  {"    surface     %d       ", false, true},  {"    region      %d       ", false, false},
                                  {"    patch       %d       ", false, true},  {"    shell       %d       ", false, true}};
  int key = 1;
  for (const Row& row : kRows) {
    char start[64];
    // The key is filled in through the %d of the row. It advances for every row, also for one
    // without data, so the numbers do not depend on the flags.
    std::snprintf(start, sizeof start, row.start, key++);
    std::string text = start;
    // Length before any data is added; if it is unchanged at the end, no flag applied to this
    // entity and the row shows dashes. With spec 1, for instance, the curve row gets coord(t) and
    // the vertex row gets "-----".
    const size_t empty = text.size();
    if (secondary) text += "sec_clasfs [entity  entity_key  prop](sec_clasfs) ";
    // The tangent comes before the parameter, and below the normal before the two parameters. This
    // is the order the description gives for the data on a line.
    if (row.curve && tangent) append(text, "%-15s", "tangent(x y z)");
    if (row.curve && parameters) append(text, "%-10s", "coord(t)");
    if (row.face && normal) append(text, "%-15s", "normal(x y z)");
    if (row.face && parameters) append(text, "%-10s", "coord(u v)");
    text += text.size() == empty ? "-----\n" : " \n";
    out(text.c_str());
  }
  out("\n\n");
}

// One column of the element data table: its title and its entry for each kind.
struct Column {
  bool wide;  // the boundary columns are two wider
  const char* title;
  // Indexed like kKinds, so an entry must be given for all seven kinds, with dashes where a kind
  // has no such data.
  const char* entries[7];  // edge, tria, quad, tetra, pyram, wedge, hexa
};
constexpr Column kIso = {false, "iso_type", {"-----", " type", " type", "-----", "-----", "-----", " type"}};
// One neighbour for each side of the element: three for a tria, four for a quad or tetra, five for
// a pyram or wedge, six for a hexa.
constexpr Column kNeighbours = {false, "ngb_elem", {"-----", "(1-3)", "(1-4)", "(1-4)", "(1-5)", "(1-5)", "(1-6)"}};
// Entries of the boundary columns, again one for each side of the element.
constexpr const char* kRanges[7] = {"-----", "(1-3)", "(1-4)", "(1-4)", "(1-5)", "(1-5)", "(1-6)"};
// One entry for each edge of a volume element, such as 6 for a tetra and 12 for a hexa. The first
// three are dashes because only the volume table takes these columns.
constexpr const char* kCompleteRanges[7] = {"-----", "-----", "-----", "(1-6)", "(1-8)", "(1-9)", "(1-12)"};

// The columns of the surface or the volume kinds, with the width of their title row.
struct Table {
  // Filled through add(), which keeps width in step; a column pushed directly would leave the rule
  // under the title too short.
  std::vector<Column> columns;
  int width = 15;
  void add(const Column& c) {
    columns.push_back(c);
    // These are the cell widths of cell_format() with the leading blank: 1 + 14 = 15 and 1 + 12 =
    // 13. A change there has to be made here as well.
    width += c.wide ? 15 : 13;
  }
  // The entries must point to seven strings. Only the pointers are copied, which is enough for the
  // string literals used here.
  void add_range(const char* title, const char* const* entries) {
    Column c{true, title, {}};
    for (int k = 0; k < 7; ++k) c.entries[k] = entries[k];
    add(c);
  }
};

// The leading blank keeps two cells apart even when a text fills its whole width.
const char* cell_format(const Column& c) { return c.wide ? " %-14s" : " %-12s"; }

// Both first and last are included and are positions in kKinds. The titles and the entries are
// built from the same columns in the same order, so they stay under each other.
void element_table(const Table& table, int first, int last, bool quad_hexa) {
  static constexpr const char* kStarts[7] = {"    edge_data:    ", "    tria_data:    ", "    quad_data:    ",
                                             "    tetra_data:   ", "    pyram_data:   ", "    wedge_data:   ",
                                             "    hexa_data:    "};
  std::string head = "    elem_data    ";
  for (const Column& c : table.columns) append(head, cell_format(c), c.title);
  // The rule is 2 longer than the width. With iso_type and ngb_elem the width is 15 + 13 + 13 =
  // 41, which gives 43 dashes.
  out((head + "\n  " + std::string(table.width + 2, '-') + "\n").c_str());
  for (int k = first; k <= last; ++k) {
    if (kKinds[k].quad_hexa_only && !quad_hexa) continue;
    std::string row = kStarts[k];
    // Edges carry no element data whatever the flags are, so their row gets a single dash entry
    // and a blank line, apart from the tria and quad rows.
    if (k == 0) {
      out((row + "-----\n\n").c_str());
      continue;
    }
    for (const Column& c : table.columns) append(row, cell_format(c), c.entries[k]);
    out((row + "\n").c_str());
  }
}

// Flag 64 adds the iso type, 32 the neighbours and 8 the boundary columns.
void element_data_table(int spec, bool quad_hexa) {
  // Flag 512 is not asked for here because it only extends the boundary columns of flag 8. A spec
  // of 512 alone therefore ends in the fixed list of dashes.
  if (!bit(spec, 8) && !bit(spec, 32) && !bit(spec, 64)) {
    out("    elem_data\n");
    out("  -----------------------------\n");
    static constexpr const char* kFixed[7] = {
        "    edge_data:          -----\n",  "    tria_data:          -----\n", "    quad_data:          -----\n",
        "    tetra_data:         -----\n", "    pyram_data:         -----\n", "    wedge_data:         -----\n",
        "    hexa_data:          -----\n"};
    for (int k = 0; k < 7; ++k)
      if (quad_hexa || !kKinds[k].quad_hexa_only) out(kFixed[k]);
    return;
  }
  // Two tables are needed because the boundary columns differ: the surface kinds refer to curves,
  // the volume kinds to entities with a type of their own. The iso and neighbour columns are
  // common and come first in both.
  Table surface, volume;
  for (Table* table : {&surface, &volume}) {
    if (bit(spec, 64)) table->add(kIso);
    if (bit(spec, 32)) table->add(kNeighbours);
  }
  if (bit(spec, 8)) {
    surface.add_range("bnd_cur_id", kRanges);
    surface.add_range("bnd_cur_prop", kRanges);
    volume.add_range("bnd_ent_id", kRanges);
    volume.add_range("bnd_ent_type", kRanges);
    volume.add_range("bnd_ent_prop", kRanges);
    // With spec 552, which is 8 + 32 + 512, the surface table has a width of 15 + 13 + 2 * 15 =
    // 58, and the volume table, with three range columns and these two, 15 + 13 + 5 * 15 = 103.
    if (bit(spec, 512)) {
      volume.add_range("bnd_cur_id", kCompleteRanges);
      volume.add_range("bnd_cur_prop", kCompleteRanges);
    }
  }
  // Positions 0 to 2 of kKinds are edge, tria and quad, 3 to 6 the volume kinds.
  element_table(surface, 0, 2, quad_hexa);
  element_table(volume, 3, 6, quad_hexa);
}

}  // namespace

// The text does not depend on the settings. Each polygon block has to follow the statement of its
// curve or surface, as it does in the input language.
void vmesh_print_input_format() {
  vmesh_print_version();
  static constexpr const char* kHead[] = {"\n",
                                          "Input file description:\n",
                                          "-----------------------\n\n",
                                          "Notation: [] - optional parameter\n",
                                          "          {} - obligatory parameter\n",
                                          "          () - repeated parameter\n",
                                          "          || - logical OR\n",
                                          "          |  - logical XOR\n",
                                          "          #  - number\n",
                                          "          @  - string (single quoted)\n",
                                          "          \\  - line break\n\n",
                                          "Warning:  Full version of input format is printed,\n",
                                          "          however, some features may not be available\n\n"};
  // The sizeof quotient is right only because kHead is still an array here; inside lines() it
  // would be the size of a pointer.
  lines(kHead, sizeof kHead / sizeof kHead[0]);
  block(kVertex);
  block(kCurve);
  polygon(kCurvePolygon);
  block(kSurface);
  polygon(kSurfacePolygon);
  block(kPatch);
  block(kShell);
  block(kRegion);
  block(kInterface);
  // Printed without the blank line that grammar() would add, so that Eof and End, which both end
  // the input, stand together.
  vmesh_output_message(stdout, "%-80s\n", "Eof      . . . end of input file");
  grammar("End      . . . end of input file", false);
  grammar("Remove ({vertex | curve | surface | patch | shell | region | interface} (#))", false);
  // With its 87 characters this row is too long for the 78 columns of grammar(), so it goes out
  // unpadded.
  out("Output {yes | no} ({vertex | curve | surface | patch | shell | region | interface} (#))\n");
  grammar("Return   . . .  return without meshing", false);
  static constexpr const char* kNotes[] = {
      "\n", "Notes: # - comment in the input file (following text on the line is ignored)\n",
      "       \\ - line break must be the last sign on the line in input file\n",
      "       empty lines in the input file are ignored\n", "\n"};
  lines(kNotes, sizeof kNotes / sizeof kNotes[0]);
}

// Reads vmesh_settings at the time of the call, so options that shape the output file must already
// be set to show up here. Both the node and the element table take their flags from the same
// output_spec.
void vmesh_print_output_format() {
  vmesh_print_version();
  const vmesh_options_rec& o = vmesh_settings.o;
  const bool quad_hexa = o.quad_hexa != 0;
  out("\n");
  out("Output file description:\n");
  out("------------------------\n\n");
  out("mesh_type    elem_degree    renum_type    output_type\n");
  // The row of counts has to name the same kinds as element_lines() prints below, hence the same
  // switch.
  out(quad_hexa ? "nodes  edges  trias  quads  tetras  pyrams  wedges  hexas\n\n"
                : "nodes        edges          trias         tetras\n\n");
  out("node_id   coord(x y z)  ent_key  ent_id  prop_id  node_data\n");
  element_lines(o.degree, quad_hexa);
  out("\n");
  // Flag 16 adds the section that lists the elements of each entity, placed between the element
  // rows and the data tables.
  if (bit(o.output_spec, 16)) {
    out("curves   surfaces   patches   shells\n\n");
    out("entity_key   entity_id   property_id   entity_elems\n");
    out("elems        elem_ids\n");
    out("\n");
  }
  // In the log this leaves a single blank line, because zelto_print() drops a bare line break that
  // follows another one; the notices get both.
  out("\n");
  node_data_table(o.output_spec);
  element_data_table(o.output_spec, quad_hexa);
  out("\n");
}

// Fixed text: all element kinds are listed even when quad_hexa is off. Square brackets mark the
// nodes that may be left out.
void vmesh_print_bg_mesh_format() {
  vmesh_print_version();
  static constexpr const char* kText[] = {"\n",
                                          "Background mesh file description:\n",
                                          "---------------------------------\n\n",
                                          "mesh_type     elem_degree\n",
                                          "nodes  edges  trias  quads  tetras  pyrams  wedges  hexas\n\n",
                                          "node_id   coord(x y z)  size\n\n",
                                          "edge_id   node(1-2 [3])\n",
                                          "tria_id   node(1-3 [4-6])\n",
                                          "quad_id   node(1-4 [5-6])\n",
                                          "tetra_id  node(1-4 [5-10])\n",
                                          "pyram_id  node(1-5 [6-13])\n",
                                          "wedge_id  node(1-6 [7-15])\n",
                                          "hexa_id   node(1-8 [9-20])\n",
                                          "\n",
                                          "Special symbols: # - comment (following text is ignored)\n",
                                          "                 empty lines are ignored\n",
                                          "\n"};
  lines(kText, sizeof kText / sizeof kText[0]);
}

void vmesh_print_boundary_format() {
  vmesh_print_version();
  // These rows already hold their padding and break signs, so they go through lines(); block()
  // would add a second sign to each. A new row has to be padded by hand, and the last row of a
  // statement ends with a blank line in place of the sign.
  static constexpr const char* kText[] = {
      "\n",
      "Boundary input file description:\n",
      "--------------------------------\n\n",
      "Bnd_vertex # {bnd_node #}                                                 \\\n",
      "             [property #]                                                 \\\n",
      "             [output {yes | no}]                                          \\\n",
      "             [coincide vertex (#)]                                        \\\n",
      "             [nodeprop @]                                                 \n\n",
      "Bnd_curve # {bnd_edges # bnd_edge ((#) | (# - #))}                        \\\n",
      "            [property #]                                                  \\\n",
      "            [output {yes | no}]                                           \\\n",
      "            [bassoc {yes | no}]                                           \\\n",
      "            [coincide curve (#)]                                          \\\n",
      "            [nodeprop @]                                                  \\\n",
      "            [elemprop @]                                                  \\\n",
      "            [elemgroup @]                                                 \n\n",
      "Bnd_surface # {bnd_faces # bnd_face ((#) | (# - #)) |                     \\\n",
      "               bnd_quads # bnd_quad ((#) | (# - #))}                      \\\n",
      "              [normal_face # || normal_quad #]                            \\\n",
      "              [property #]                                                \\\n",
      "              [output {yes | no}]                                         \\\n",
      "              [bassoc {yes | no}]                                         \\\n",
      "              [coincide {surface (#) | patch (#) | shell (#)}]            \\\n",
      "              [nodeprop @]                                                \\\n",
      "              [elemprop @]                                                \\\n",
      "              [elemgroup @]                                               \n\n",
      "\n",
      "Boundary mesh file description:\n",
      "-------------------------------\n\n",
      "bnd_nodes  bnd_edges  bnd_trias  bnd_quads\n\n",
      "node_id   coord(x y z)\n\n",
      "edge_id   node(1-2)\n",
      "tria_id   node(1-3)\n",
      "quad_id   node(1-4)\n",
      "\n",
      "Special symbols: # - comment (following text is ignored)\n",
      "                 empty lines are ignored\n",
      "\n"};
  lines(kText, sizeof kText / sizeof kText[0]);
}

void vmesh_print_scribe_format() {
  vmesh_print_version();
  // Command rows of this list have no break signs, so they are printed as they stand. The quotes
  // around string and command are part of the printed syntax.
  static constexpr const char* kText[] = {
      "\n",
      "Scribe input command description:\n",
      "---------------------------------\n\n",
      "view_{setup | model | mesh | demo_model | demo_mesh | anim} command[s]\n\n",
      "Vmesh build-in commands:\n",
      "   layer {layer_name | #} {on | off}\n",
      "   render {wired | normal | hidden | shaded}\n",
      "   render {ambient # | ldir # # #}\n",
      "   select {mesh | model} {all | nothing | active | next | previous | entity #}\n",
      "   iso {smooth | trans | color | contour} {on | off}\n",
      "   iso {width | count | scale | shrink | shift} # | range # # | revert}\n",
      "   view {axes | scale | status | contour | color} {on | off}\n",
      "   view {{zoom | {pan | rot} {x | y | z}} # [* #] | fit | redraw}\n",
      "   view {top | bottom | left | right | front | back | iso | vup # # #}\n",
      "   view {origin # # # | {save | load} file_name | bgcolor color_name}\n",
      "   mclip {{center | normal} # # # | {on | off}}\n",
      "   vclip {{bgdepth | fgdepth} # | {reset | on | off}}\n",
      "   eflag {face | cell} {on | off}\n",
      "   shrink {face | cell} #\n",
      "   dist {vertex # | point # # #} [factor #]\n",
      "   repeat # {previous | next} #\n",
      "   message \"string\"\n",
      "   pause [delay #]\n",
      "   beep [* #]\n",
      "\n",
      "Scribe raw commands:\n",
      "   \"command\" [* #]\n",
      "\n"};
  lines(kText, sizeof kText / sizeof kText[0]);
}
