// The model core's exceptions: text layout, class records, catching through the family,
// and the module's string table as the exceptions and the registry read it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKFEModelStrings.h"
#include "ZKUtils/ZKObject.h"

namespace {

// Same layout as __TIMESTAMP__, with a one-digit day padded by a blank.
const char* const kStamp = "Mon Feb  2 16:22:54 2026";
const char* const kFile = "Sources/ZKElement/ZKElement";
// Starts with its own line break, so a case appends it directly to the message. The 57 is repeated
// in make(), and both must change together.
const std::string kTail =
    std::string("\nSource line: 57, file: ") + kFile + ", last modified at: " + kStamp;

std::string full_text(const ZKException& e) { return e.get_full_exception_msg().GetString(); }

struct TextCase {
  const char* name;
  bool stop;       // ZKFEModelStopExc instead of ZKFEModelExc
  bool with_file;  // line 57 of kFile with kStamp, else line 0 and no file
  int number;
  std::vector<const char*> args;
  std::string expected;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// The caller gets a heap object and must release it through Delete(). A case may hold at most
// three arguments: n passes on the full count, but there are just three text slots.
ZKFEModelExc* make(const TextCase& c) {
  const char* file = c.with_file ? kFile : nullptr;
  const char* stamp = c.with_file ? kStamp : nullptr;
  const int line = c.with_file ? 57 : 0;
  // Unused slots stay null and n says how many count: {"singular matrix"} gives n = 1 and the
  // slots text, null, null.
  const char* a[3] = {nullptr, nullptr, nullptr};
  for (size_t i = 0; i < c.args.size() && i < 3; ++i) a[i] = c.args[i];
  const int n = static_cast<int>(c.args.size());
  if (c.stop) return new ZKFEModelStopExc(line, file, stamp, "ZKFEModel", c.number, n, a[0], a[1], a[2]);
  return new ZKFEModelExc(line, file, stamp, "ZKFEModel", c.number, n, a[0], a[1], a[2]);
}

// Prefix, a blank, the module's text with %1.. filled in, then the source block when a
// file is given.
const std::vector<TextCase> kTextCases = {
    {"element_library_error_360", false, true, 360, {"material", "element group 3"},
     "ZKFEModelExc: Invalid material used for element group 3." + kTail},
    {"stop_from_progress_report", true, false, 303, {"2", "4"},
     "ZKFEModelStopExc: The analysis was successfully terminated after step 2, iteration 4."},
    {"stop_with_source_block", true, true, 303, {"12", "1"},
     "ZKFEModelStopExc: The analysis was successfully terminated after step 12, iteration 1." + kTail},
    {"three_arguments", false, true, 301, {"material", "17", "element id: 5"},
     "ZKFEModelExc: Invalid material: 17 specified, in element id: 5" + kTail},
    {"quoted_argument", false, false, 330, {"singular matrix"},
     "ZKFEModelExc: Sparse matrix solver aborts execution due to: \"singular matrix\"."},
    {"text_without_placeholders", false, true, 305, {}, "ZKFEModelExc: FE model" + kTail},
    {"placeholder_kept_without_arguments", false, false, 306, {}, "ZKFEModelExc: node id: %1"},
    {"banner_with_line_breaks", false, false, 1002, {"job1", "a.inp"},
     "ZKFEModelExc: ---------------------------------------------------------------------------\n"
     "Job: job1, Opening input file: a.inp\n"
     "---------------------------------------------------------------------------"},
    {"number_not_in_table", false, true, 999, {"x"}, "ZKFEModelExc: " + kTail},
};

class ModelExcText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ModelExcText, FullTextLayout) {
  const TextCase& c = GetParam();
  ZKFEModelExc* e = make(c);
  EXPECT_EQ(full_text(*e), c.expected);
  EXPECT_EQ(e->get_exception_id(), c.number);
  EXPECT_STREQ(e->get_module_name(), "ZKFEModel");
  // Delete() frees an MFC exception only when this flag is set, so an exception made with new
  // needs it.
  EXPECT_TRUE(e->m_bAutoDelete);
  e->Delete();
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ModelExcText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelExc, RaiseHelperNamesModuleAndSourcePosition) {
  // Declared outside the try block because the handler needs it for the expected text.
  int line = 0;
  try {
    // The + 1 points at the raise on the following line. Nothing, not even a comment, may come
    // between the two lines, or the expected source line is off.
    line = __LINE__ + 1;
    throw_zk(ZKFEModelExc, 360, "geometry", std::string("group id: 2, name: walls"));
  } catch (ZKFEModelExc* e) {
    // The file appears with its path from the source root and without its extension. __TIMESTAMP__
    // is this source file's own modification time, so the expectation follows every edit.
    const std::string expected = "ZKFEModelExc: Invalid geometry used for group id: 2, name: walls.\nSource line: " +
                                 std::to_string(line) +
                                 ", file: Tests/ZKFEModel64/ModelExcTest, last modified at: " + __TIMESTAMP__;
    EXPECT_EQ(full_text(*e), expected);
    // what() gives the raw table text with its placeholders, while the full text has them filled
    // in.
    EXPECT_STREQ(e->what(), "Invalid %1 used for %2.");
    e->Delete();
  }
}

// A stop request travels through handlers of every level of the family.
TEST(ModelExc, StopExceptionIsCaughtByEveryBaseHandler) {
  // A pointer is thrown, so the handlers catch pointers and each one has to call Delete() itself.
  auto raise = [] { throw new ZKFEModelStopExc(0, nullptr, nullptr, "ZKFEModel", 303, 2, "2", "4"); };
  int caught = 0;
  try {
    raise();
  } catch (ZKFEModelExc* e) {
    // The handler's static type is the base, but the object still knows that it is a stop request.
    // Code that catches the base can tell the two apart this way.
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(ZKFEModelStopExc)));
    ++caught;
    e->Delete();
  }
  try {
    raise();
  } catch (ZKException* e) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(full_text(*e).rfind("ZKFEModelStopExc: ", 0), 0u);
    ++caught;
    e->Delete();
  }
  try {
    raise();
  } catch (CException* e) {
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(ZKFEModelExc)));
    ++caught;
    e->Delete();
  }
  // Counts the handlers that ran. A raise that returned normally would skip its handler and leave
  // the count below 3.
  EXPECT_EQ(caught, 3);
}

TEST(ModelExc, ClassRecords) {
  struct RecordCase {
    CRuntimeClass* record;
    const char* name;
    CRuntimeClass* base;
  };
  const RecordCase cases[] = {
      {RUNTIME_CLASS(ZKFEModelExc), "ZKFEModelExc", RUNTIME_CLASS(ZKException)},
      {RUNTIME_CLASS(ZKFEModelStopExc), "ZKFEModelStopExc", RUNTIME_CLASS(ZKFEModelExc)},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.record->m_lpszClassName, c.name);
    // 65535 is the schema MFC gives a class that is declared dynamic but not serializable. The
    // null create function below belongs to the same kind of record: no object can be made from it
    // by name.
    EXPECT_EQ(c.record->m_wSchema, 65535u);
    EXPECT_EQ(c.record->m_pfnCreateObject, nullptr);
    // The base is reached by calling a function, not by reading a pointer, and must be the very
    // record RUNTIME_CLASS gives, not an equal copy.
    EXPECT_EQ(c.record->m_pfnGetBaseClass(), c.base);
  }
  ZKFEModelStopExc stop;
  EXPECT_EQ(stop.GetRuntimeClass(), RUNTIME_CLASS(ZKFEModelStopExc));
  EXPECT_STREQ(stop.get_exception_class_msg(), "ZKFEModelStopExc:");
  ZKFEModelExc plain;
  EXPECT_STREQ(plain.get_exception_class_msg(), "ZKFEModelExc:");
}

TEST(ModelExc, EmptyExceptionsCarryNoText) {
  // The constructor's number is the auto-delete flag, not an exception number: 0 suits an object
  // on the stack, and the id stays 0.
  ZKFEModelExc e(0);
  EXPECT_EQ(e.get_exception_id(), 0);
  EXPECT_TRUE(full_text(e).empty());
  EXPECT_FALSE(e.m_bAutoDelete);
  // The flag is set although the object is on the stack. That works here because Delete() is not
  // called, so the object is destroyed once, at the end of the scope.
  ZKFEModelStopExc s(1);
  EXPECT_TRUE(s.m_bAutoDelete);
}

TEST(ModelExc, CopyAndAssignmentKeepNumberTextsAndModule) {
  ZKFEModelStopExc src(57, kFile, kStamp, "ZKFEModel", 303, 2, "2", "4");
  ZKFEModelStopExc copy(src);
  ZKFEModelStopExc assigned;
  assigned = src;
  // Both ways of copying must give the same result, so one loop checks the copy-constructed and
  // the assigned object.
  for (const ZKFEModelStopExc* e : {&copy, &assigned}) {
    EXPECT_EQ(e->get_exception_id(), 303);
    EXPECT_STREQ(e->get_module_name(), "ZKFEModel");
    EXPECT_EQ(full_text(*e), full_text(src));
    EXPECT_STREQ(e->get_exception_msg().GetString(), src.get_exception_msg().GetString());
  }
  // Copying into the base type drops the derived type but not the text: the copy still starts with
  // "ZKFEModelStopExc:", because its full text must equal the source's.
  ZKFEModelExc base_copy(src);
  EXPECT_EQ(full_text(base_copy), full_text(src));
}

// The table is reachable by module name, as every library's raise of "ZKFEModel" needs.
TEST(ModelStrings, ModuleTextsByName) {
  struct TextByNumber {
    int number;
    const char* text;
  };
  const TextByNumber cases[] = {
      {100, "ZKFEModel"},
      {303, "The analysis was successfully terminated after step %1, iteration %2."},
      {360, "Invalid %1 used for %2."},
      {733, "Warning: Step %1 applied only by %2 % of its original value due to step load reduction."},
      {811, "Error: Superfluous (contradictory) LHS BCs detected for the following u(node_id,dof_id):\n%1;\n"
            "they will be added into the existing constraints."},
      {901, "Error: Virtual method not implemented: %1, please report to program developer."},
      {1021, "The step load increment in the current step applied by %1. Incrementing load by additional %2."},
  };
  // The texts come back unfilled: %1 and %2 stay, and so does the single percent sign in 733.
  for (const TextByNumber& c : cases) {
    SCOPED_TRACE(c.number);
    CString text;
    const int len = ZKObject::load_ResourceString(static_cast<UINT>(c.number), text, "ZKFEModel");
    // The returned length leaves out the terminating zero, so it equals the size of the expected
    // string.
    EXPECT_EQ(len, static_cast<int>(std::string(c.text).size()));
    EXPECT_STREQ(text.GetString(), c.text);
    EXPECT_STREQ(ZKFEModel_text(c.number), c.text);
  }
  CString missing;
  // A number without an entry is no exception here: the loader returns less than 1 and the direct
  // lookup returns null. Callers have to check for both.
  EXPECT_LT(ZKObject::load_ResourceString(320, missing, "ZKFEModel"), 1);
  EXPECT_EQ(ZKFEModel_text(320), nullptr);
}

}  // namespace
