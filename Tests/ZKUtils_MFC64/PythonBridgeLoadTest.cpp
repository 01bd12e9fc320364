// The Python bridge library and libpython are mapped only once Python is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "Platform/Library.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKPythonBridge.h"
#include "ZKUtils/ZKPythonParser.h"

namespace {

bool loaded(const std::string& part) {
  const std::vector<std::string> files = zk::platform::loaded_libraries();
  return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return f.find(part) != std::string::npos; });
}

TEST(PythonBridgeLoad, FirstUseLoadsBridgeAndInterpreter) {
  // ctest runs each test in a process of its own; run together, an earlier one may have
  // started the interpreter.
  if (ZKPythonParser::python_parser_ptr || loaded("libZKPythonBridge64.so"))
    GTEST_SKIP() << "Python was used earlier in this process";
  EXPECT_FALSE(loaded("libpython"));
  // A name the evaluator does not know, without a parser: no Python behind it.
  EXPECT_EQ(zk_python_real_for_evaluator("no_such_name"), DBL_MAX);
  EXPECT_FALSE(loaded("libZKPythonBridge64.so"));
  EXPECT_FALSE(loaded("libpython"));

  const ZKPythonBridge& bridge = zk_python_bridge();
  EXPECT_EQ(&bridge, &zk_python_bridge());  // loaded once
  EXPECT_TRUE(loaded("libZKPythonBridge64.so"));
  EXPECT_TRUE(loaded("libpython3.11"));
}

}  // namespace
