// The register's selection patterns: the plain ones answered by text comparisons agree
// with std::regex_search on every note, and the others are left to it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ZKOutputRegister/ZKNotePattern.h"

namespace {

// One pattern with the route it is expected to take; is_plain() is checked against the flag, so a
// pattern that changes route fails even if its answers stay right.
struct PatternCase {
  const char* pattern;
  bool plain;
};

// Lookaheads, anchors, escapes and trailing wildcards of the plain form; alternations,
// classes, groups, quantifiers and inner wildcards that go to the regular expression.
const PatternCase kPatterns[] = {
    {"(?!MONITOR_SET_2_CONVERGENCEMONITORINSTEP)MONITOR_SET_2.*", true},
    {"^(?!MONITOR_SET_2_C)MONITOR_SET_2", true},
    {"(?=MONITOR_SET_1)MONITOR", true},
    {"(?=SET)MON", true},
    {"MONITOR_SET_2", true},
    {"^DISP", true},
    {"STRESS$", true},
    {"^STRESS$", true},
    {"A(?!B)", true},
    {"X(?=Y)", true},
    {"(?!X)", true},
    {"(?=)A", true},
    {"MONITOR_SET_2\\.", true},
    {"\\(X\\)", true},
    {"A\\.5$", true},
    {"a", true},
    {"monitor_set_2", true},
    {"", true},
    {"^", true},
    {"$", true},
    {".*", true},
    {".*?", true},
    {"^.*", true},
    {"X.*?", true},
    {"(?!MONITOR_SET_2_CONVERGENCEMONITORINSTEP)MONITOR_SET_2.*_X$", false},
    {"(?!PRINCIPAL)S.*S$", false},
    {"S.*S$", false},
    {".*$", false},
    {"MONITOR_SET_(1|2)_", false},
    {"^(DISP|STRESS)", false},
    {"A|B", false},
    {"[XY]$", false},
    {"[^_]+_2", false},
    {"MONITOR_SET_\\d", false},
    {"\\bSET", false},
    {"A.5", false},
    {"AB?", false},
    {"AB*", false},
    {"AB+", false},
    {"A{2}", false},
    {"(AB)", false},
    {"(?:AB)", false},
    {"(?=A)B?", false},
    {"A$B", false},
    {"A^", false},
};

// Every pattern meets every note, so near misses matter as much as hits. In the second note a
// lookahead that refuses MONITOR_SET_2_CONVERGENCEMONITORINSTEP fails at the start, yet the search
// still succeeds at the MONITOR_SET_2 that ends it. "A5" beside "A.5" tells an escaped dot or a
// one-character wildcard from no character at all.
const char* const kNotes[] = {
    "MONITOR_SET_2_CONVERGENCEMONITORINSTEP",
    "MONITOR_SET_2_CONVERGENCEMONITORINSTEPMONITOR_SET_2",
    "MONITOR_SET_2_LD_DIAGRAM_VALUE_X",
    "MONITOR_SET_2_LD_DIAGRAM_VALUE_Y",
    "MONITOR_SET_1_DISPLACEMENTS",
    "XMONITOR_SET_2",
    "MONITOR_SET_2",
    "MONITOR_SET_2.",
    "monitor_set_2_x",
    "DISPLACEMENTS",
    "PRINCIPAL_STRESS",
    "STRESS",
    "S",
    "",
    "A",
    "AA",
    "AB",
    "ABA",
    "BA",
    "X",
    "XY",
    "YX",
    "A.5",
    "A5",
    "(X)",
    "SET",
};

TEST(NotePatternTest, AnswersAsTheRegularExpressionSearchDoes) {
  for (const PatternCase& c : kPatterns) {
    const ZKNotePattern pattern(c.pattern);
    EXPECT_EQ(pattern.is_plain(), c.plain) << c.pattern;
    // The library's own search gives the expected answer, so no table of matches has to be kept
    // when a pattern or note is added.
    const std::regex re(c.pattern, std::regex::ECMAScript);
    for (const char* note : kNotes)
      EXPECT_EQ(pattern.found_in(note), std::regex_search(note, re)) << '"' << c.pattern << "\" in \"" << note << '"';
  }
}

TEST(NotePatternTest, BadPatternsAreRefusedAsTheRegularExpressionRefusesThem) {
  // The last entry is a single backslash with nothing to escape; "(?=A)?B" puts a quantifier on a
  // lookahead.
  for (const char* bad : {"(DISP", "(?!DISP", "[A", "A)", "*A", "(?=A)?B", "\\"}) {
    EXPECT_THROW(std::regex(bad, std::regex::ECMAScript), std::regex_error) << bad;
    // The braces matter: ZKNotePattern(bad) as a statement would declare a new variable called bad
    // instead of building a pattern from the text.
    EXPECT_THROW(ZKNotePattern{bad}, std::regex_error) << bad;
  }
}

}  // namespace
