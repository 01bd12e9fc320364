// Expression evaluator: operators, precedence, functions, variables and error texts.
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKTLSPointer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "ZKUtils/ZKInpFExc.h"

namespace {

// The parser's result text after an evaluation that must fail; "no error" when it did not.
std::string error_text(EvalParser& parser, const char* expr) {
  try {
    parser.evaluate(expr, 0);
  } catch (ZKInpFExc* e) {
    EXPECT_EQ(e->get_exception_id(), 528);
    e->Delete();
    return parser.result_str();
  }
  return "no error";
}

struct ValueCase {
  const char* expr;
  double expected;
};

// Expected values are hand calculations.
const ValueCase value_cases[] = {
    {"2 + 3 * 4", 14},  // * before +
    {"(2 + 3) * 4", 20},
    {"2 - 3 - 4", -5},  // left-associative
    {"12 / 3 / 2", 2},
    {"2 ^ 3 ^ 2", 64},  // (2^3)^2: ^ is left-associative
    {"- 2 ^ 2", 4},     // prefix minus binds tighter than ^
    {"-2 * 3", -6},
    {"2 - -3", 5},
    {"2 ^ -1", 0.5},
    {"7 % 3", 1},
    {"7.9 % 3", 1},  // operands truncated
    {"-7 % 3", -1},  // sign of the left operand
    {"5 || 3", 6},   // exclusive or
    {"6 & 3", 2},
    {"6 | 3", 7},
    {"1 << 4", 16},
    {"1 << 33", 2},    // shift count modulo 32
    {"-16 >> 2", -4},  // keeps the sign
    {"2 & 3 = 2", 0},  // comparisons before bit operators: 2 & (3 = 2)
    {"2 < 3 + 1", 1},  // sums before comparisons
    {"3 !", 6},
    {"0 !", 1},
    {"2.5 !", 6},     // rounded to 3 first
    {"-3 !", -3},     // negative n gives n
    {"3 ! ^ 2", 36},  // ! before ^
    {"factorial(4)", 24},
    {"2 = 2", 1},
    {"2 <> 2", 0},
    {"1 < 2", 1},
    {"2 <= 2", 1},
    {"3 >= 4", 0},
    {"3 > 4", 0},
    {"(1 + 2", 3},  // closing parenthesis implied at the end
    {"2 * (3 + 4", 14},
    {"1.5e3", 1500},
    {"2.5E-1", 0.25},
    {"   ", 0},  // blanks only
    {"pi", 3.141592653589793},
    {"E", 2.718281828459045},
    {"abs(-3)", 3},
    {"SQRT(16)", 4},
    {"pow(2, 10)", 1024},
    {"pow(2, sqrt(9))", 8},
    {"atan2(1, 1)", 0.7853981633974483},
    {"sign(-0.2)", -1},
    {"sign(0)", 0},
    {"log10(1000)", 3},
    {"exp(0)", 1},
    {"-sqrt(4)", -2},
    {"switch_ge(1, 1 + 1e-14, 10, 20)", 10},  // equal within the relative tolerance
    {"switch_gt(1, 1 + 1e-14, 10, 20)", 20},  // exact comparison
    {"switch_le(3, 2, 10, 20)", 20},
    {"switch_lt(1, 2, 10, 20)", 10},
    {"switch_eq(1, 1 + 1e-14, 10, 20)", 10},
    {"switch_ne(1, 1, 10, 20)", 20},
    {"solve_quardatic_eqn(1, -3, 2)", 1},  // roots 1 and 2: the smaller
    {"srand(3)", 0},
    {"erfinv(erf(0.5))", 0.5},              // the inverse takes Newton steps on erf itself
    {"solve_cubic_eqn(1, -6, 11, -6)", 1},  // roots 1, 2, 3: the smallest
};

TEST(Evaluator, ValueTable) {
  for (const ValueCase& c : value_cases) {
    EvalParser parser;
    EXPECT_DOUBLE_EQ(parser.evaluate(c.expr, 0), c.expected) << c.expr;
    EXPECT_EQ(parser.failed(), 0) << c.expr;
  }
}

struct ErrorCase {
  const char* expr;
  const char* text;
};

// Columns are counted by hand from 1 at the first character of the expression.
const ErrorCase error_cases[] = {
    {"2 3", "Unexpected part \"3\" (col 3)"},
    {"(1 + 2))", "Unknown operator ) (col 8)"},
    {"2 ** 3", "Unknown operator ** (col 3)"},
    {"pow(2)", "Unknown function pow (col 7)"},    // two-argument function with one
    {"sqrt(4, 5)", "Unknown operator , (col 7)"},  // surplus argument
    {"\t", "Empty expression (col 2)"},
    {"foo + 1", "Unknown variable foo (col 1)"},
    {"1 + $ 2", "Syntax error in part \"$ 2\" (col 5)"},
    {"2 *", "Unexpected end of expression (col 4)"},
    {"2 * )", "Value expected (col 5)"},
    {"--2", "Value expected (col 2)"},
    {"(1 2)", "Parenthesis ) missing (col 4)"},
    {"7 % 0.5", "Division by zero in operator % (col 8)"},  // divisor truncates to 0
    {"7 % 0", "Division by zero in operator % (col 6)"},
    {"node_coord(1, 2)", "No current model for function node_coord (col 17)"},
    {"a234567890123456789012345678901 + 1",
     "Syntax error in part \"a234567890123456789012345678901\" (col 1)"},                               // 31 characters
    {"a23456789012345678901234567890 + 1", "Unknown variable a23456789012345678901234567890 (col 1)"},  // 30 fit
    {"2 * 1234567890123456789012345678901", "Syntax error in part \"1234567890123456789012345678901\" (col 5)"},
};

TEST(Evaluator, ErrorTable) {
  for (const ErrorCase& c : error_cases) {
    EvalParser parser;
    EXPECT_EQ(error_text(parser, c.expr), c.text) << c.expr;
    EXPECT_EQ(parser.failed(), 1) << c.expr;
  }
}

TEST(Evaluator, ExpressionLengthLimit) {
  EvalParser parser;
  std::string expr(254, ' ');
  expr += "7";  // 255 characters: evaluated whole
  EXPECT_DOUBLE_EQ(parser.evaluate(expr.c_str(), 0), 7);
  expr = std::string(255, ' ') + "7";
  EXPECT_EQ(error_text(parser, expr.c_str()), "Too long expression, maximum number of characters exceeded (col 256)");
}

TEST(Evaluator, LongErrorTextKeepsItsColumn) {
  EvalParser parser;
  const std::string expr = "1+" + std::string(253, '$');  // error 1 quotes 253 characters
  const std::string text = error_text(parser, expr.c_str());
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(text.rfind("Syntax error in part \"$$$", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 8), " (col 3)");
}

TEST(Evaluator, VariablesPersistAndIgnoreCase) {
  EvalParser parser;
  EXPECT_DOUBLE_EQ(parser.evaluate("a = 2", 0), 2);
  EXPECT_DOUBLE_EQ(parser.evaluate("a * 3", 0), 6);
  EXPECT_DOUBLE_EQ(parser.evaluate("A * 3", 0), 6);
  EXPECT_DOUBLE_EQ(parser.evaluate("A = 5", 0), 5);  // overwrites a
  EXPECT_DOUBLE_EQ(parser.evaluate("a", 0), 5);
  EXPECT_DOUBLE_EQ(parser.evaluate("2 = a", 0), 0);  // comparison, not assignment
  EXPECT_DOUBLE_EQ(parser.evaluate("ans + 1", 0), 1);
  EXPECT_STREQ(parser.result_str(), "Ans = 1");

  EvalParser copy(parser);
  EXPECT_DOUBLE_EQ(copy.evaluate("a", 0), 5);
}

TEST(Evaluator, ErrorLeavesResultZeroAndVariables) {
  EvalParser parser;
  parser.evaluate("b = 4", 0);
  EXPECT_EQ(error_text(parser, "b +"), "Unexpected end of expression (col 4)");
  EXPECT_EQ(parser.failed(), 1);
  EXPECT_DOUBLE_EQ(parser.evaluate("b + ans", 0), 8);  // Ans still 4
  EXPECT_EQ(parser.failed(), 0);
}

TEST(Evaluator, ArgumentVariables) {
  EvalParser parser;
  EXPECT_DOUBLE_EQ(parser.evaluate("X + y * 2", 2, "x", 1.0, "Y", 3.0), 7);
  parser.evaluate("x = 50", 0);
  EXPECT_DOUBLE_EQ(parser.evaluate("x + 1", 1, "x", 2.0), 3);  // arguments before definitions
  EXPECT_DOUBLE_EQ(parser.evaluate("x", 0), 50);               // arguments last one evaluation

  // One argument: answered without parsing, Ans unchanged.
  parser.evaluate("7", 0);
  EXPECT_DOUBLE_EQ(parser.evaluate("log10(x)", 1, "x", 100.0), 2);
  EXPECT_DOUBLE_EQ(parser.evaluate("-x", 1, "x", 100.0), -100);
  EXPECT_DOUBLE_EQ(parser.evaluate("log(y)", 1, "y", 1.0), 0);
  EXPECT_STREQ(parser.result_str(), "Ans = 7");
}

TEST(Evaluator, RandomNumbersFollowTheSeed) {
  EvalParser parser;
  parser.evaluate("srand(-7)", 0);
  const double first = parser.evaluate("rand(10, 20)", 0);
  EXPECT_GE(first, 10);
  EXPECT_LE(first, 20);
  parser.evaluate("srand(7)", 0);  // the absolute value seeds
  EXPECT_DOUBLE_EQ(parser.evaluate("rand(10, 20)", 0), first);
}

}  // namespace
