// User functions through the console host: a point table listed, an analytic function
// sampled into points and analysed by Fourier, a Python function written into output
// items, and a Python function that does not exist reported at its evaluation.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

using FunctionsConsoleTest = zk_console_test::ConsoleJobTest;

TEST_F(FunctionsConsoleTest, ListingsFourierAndPythonErrors) {
  const char* input =
      "TASK NAME \"f\" DIMENSION 2\n"
      "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 2 YVALUES 0 10 20 PRINT_Y\n"
      "FUNCTION ID 4 TYPE \"ZKMultiLinearFunction\" GENERATE \"ZKAnalyticFunction\" "
      "Y_EQN \"cos(6.283185307179586*x)\" X_MIN 0 X_MAX 1 DX 0.125 FFT N_MAX 2 PRINT_COEFFS\n"
      "PYTHON STRING \"def g(x): return x*x\"\n"
      "FUNCTION ID 2 TYPE \"ZKPythonFunction\" FUNCTION \"g\" OUTPUT_Y OUTPUT_MIN_X 0 OUTPUT_MAX_X 1 OUTPUT_INCR_X 0.5\n"
      "TASK NAME \"g\"\n"
      "FUNCTION ID 3 TYPE \"ZKPythonFunction\" FUNCTION \"nope\" OUTPUT_Y OUTPUT_MIN_X 0 OUTPUT_MAX_X 1 "
      "OUTPUT_INCR_X 0.5\n";
  EXPECT_NE(run(input), 0) << output;
  const std::string out = job_file("job.out");
  EXPECT_NE(out.find("\n\nPoints of the function\n" + std::string(75, '-') +
                     "\n    i       x(i)       y(i) \n    1   0.000000   0.000000\n    2  1.0000000  10.000000\n"
                     "    3  2.0000000  20.000000\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\nFunction 4, (9 points), approximated by 2 base frequencies in interval <0...1>"),
            std::string::npos)
      << out;
  // The cosine of period 1 sampled at 8 steps: its linear interpolation's first cosine
  // coefficient is sinc^2(pi/8) = (sin(pi/8) / (pi/8))^2 = 0.9496412.
  EXPECT_NE(out.find("\n    1  6.2831853  1.0000000"), std::string::npos) << out;
  EXPECT_NE(out.find(" 0.9496412  0.9496412\n"), std::string::npos) << out;
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Python error: Cannot assess function: nope"), std::string::npos) << err;
}

}  // namespace
