// Expression evaluator of the input language (recursive descent over ten levels).
#include "ZKUtils/EvalParser.h"

#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKFEModelServices.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"
#include "ZKUtils/zkimsl.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKConvertCLocale.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

// An evaluator error: where it was found, its code and its formatted text.
struct EvalParser::Error {
  int column;
  int code;
  char text[320];
};

namespace {

// The order is shared with operator_names, because get_operator_id() returns an index into that
// table. The comparisons must also stay together from OP_EQ to OP_GE, as parse_level3() tests them
// as a range.
enum OperatorId {
  OP_AND,
  OP_OR,
  OP_SHL,
  OP_SHR,
  OP_EQ,
  OP_NE,
  OP_LT,
  OP_GT,
  OP_LE,
  OP_GE,
  OP_ADD,
  OP_SUB,
  OP_MUL,
  OP_DIV,
  OP_MOD,
  OP_XOR,
  OP_POW,
  OP_FACTORIAL
};

// Names are compared whole, so "<" never matches "<=". Note that "||" is the exclusive or and "^"
// the power.
const char* const operator_names[] = {
    "&", "|", "<<", ">>", "=", "<>", "<", ">", "<=", ">=", "+", "-", "*", "/", "%", "||", "^", "!"};

// Codes 105 and 106 are this evaluator's own: a remainder by zero and a node coordinate
// asked for on a thread without a current model end the evaluation instead of the process.
const char* error_template(int code) {
  // A template may hold at most one %s, since error() passes exactly one string to snprintf.
  switch (code) {
    case 1:
      return "Syntax error in part \"%s\"";
    case 2:
      return "Syntax error";
    case 3:
      return "Parenthesis ) missing";
    case 4:
      return "Empty expression";
    case 5:
      return "Unexpected part \"%s\"";
    case 6:
      return "Unexpected end of expression";
    case 7:
      return "Value expected";
    case 101:
      return "Unknown operator %s";
    case 102:
      return "Unknown function %s";
    case 103:
      return "Unknown variable %s";
    case 104:
      return "Too many parameters for function %s";
    case 105:
      return "Division by zero in operator %s";
    case 106:
      return "No current model for function %s";
    case 200:
      return "Too long expression, maximum number of characters exceeded";
    case 300:
      return "Defining variable failed";
    case 400:
      return "Integer value expected in function %s";
    case 500:
      return "Too many parameters used";
    default:
      return "Unknown error";
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// strchr also finds the terminating zero, so without the first test the scan in getToken() would
// run past the end of the text. Minus and parentheses are absent because getToken() makes each of
// them a token of its own.
bool is_operator_char(char c) { return c != '\0' && std::strchr("&|<>=+/*%^!,", c) != nullptr; }
bool is_digit_dot(char c) { return c != '\0' && std::strchr("0123456789.", c) != nullptr; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) {
  return c != '\0' &&
         std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", std::toupper(static_cast<unsigned char>(c))) != nullptr;
}
bool same_name(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Truncation to a 32-bit integer; values outside the range give the processor's
// "integer indefinite" value, as the conversion instruction does.
int32_t truncate_int32(double v) {
  // Written as a negation so that NaN, which fails both comparisons, also takes this branch. The
  // lower bound is open at -2147483649 because -2147483648.5 still truncates to a value that fits.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A negative number is returned unchanged, and 0 and 1 give 1. The loop stops once the product is
// infinite, which happens at 171, so a huge argument does not keep it running.
double factorial(double v) {
  const int n = zkreal_to_zkint(v);
  if (n < 0) return n;
  double r = 1.0;
  for (int i = 2; i <= n && !std::isinf(r); ++i) r *= i;
  return r;
}

// The run time's generator of the original platform (values 0 to 32767, per thread), so
// that seeded input gives the same random numbers.
thread_local uint32_t rand_state = 1;
void zk_srand(uint32_t seed) { rand_state = seed; }
// The state wraps modulo 2^32 and the result is its bits 16 to 30. From state 1 the new state is
// 2745024, which gives 41.
int zk_rand() {
  rand_state = rand_state * 214013u + 2531011u;
  return static_cast<int>((rand_state >> 16) & 0x7fff);
}

// Every evaluator error ends as input error 528 at the current input's position.
[[noreturn]] void raise_eval_error(const char* text) { throw_zk(ZKInpFExc, 528, text); }

// Tolerances for the SWITCH functions that accept near equality.
const double TINY = ZK_TINY_VALUE;
const double REL_TOL = ZK_RELATIVE_FLOOR;

}  // namespace

constinit EvalParser zkinp_eval_parser;

EvalParser::EvalParser(const EvalParser& src) = default;
EvalParser& EvalParser::operator=(const EvalParser& src) = default;
EvalParser::~EvalParser() = default;

// Returns the error instead of throwing it, so callers write "throw error(...)". The text is
// formatted into the object at once, so it does not depend on token or expr afterwards.
EvalParser::Error EvalParser::error(int code, int column, const char* arg) {
  ans = 0.0;
  m_failed = 1;
  Error err{column, code, {}};
  std::snprintf(err.text, sizeof err.text, error_template(code), arg ? arg : "");
  return err;
}

// Each of the n arguments is a pair of a const char* name and a double value; an integer literal
// for the value would be read with the wrong type. For example, evaluate("x*2", 1, "x", 3.0) gives
// 6. The position, token and arguments are members, so calls on one object must not overlap.
double EvalParser::evaluate(const char* expr_text, int n, ...) {
  std::vector<Argument> args;
  va_list ap;
  va_start(ap, n);
  for (int i = 0; i < n; ++i) {
    Argument a;
    a.name = va_arg(ap, const char*);
    a.value = va_arg(ap, double);
    args.push_back(a);
  }
  va_end(ap);

  m_failed = 0;
  if (expr_text == nullptr) return 0.0;
  const char* p = expr_text;
  while (*p == ' ') ++p;
  // Null text or text of spaces alone counts as 0 and raises no error.
  if (*p == '\0') return 0.0;

  arg_var.swap(args);
  // Empties arg_var on a normal return and also when an error is thrown, so no argument, whose
  // name is only a pointer to the caller's string, is left for the next evaluation.
  struct ClearArguments {
    std::vector<Argument>& v;
    ~ClearArguments() { v.clear(); }
  } clear_arguments{arg_var};

  try {
    // Has to come before evaluate_list(), whose snprintf into expr would cut a longer text
    // silently. The column reported is the first one past the limit.
    if (std::strlen(expr_text) > EXPR_LEN_MAX) throw error(200, EXPR_LEN_MAX + 1);
    double value;
    if (arg_var.size() == 1 && direct_answer(expr_text, value)) return value;
    return evaluate_list(expr_text);
  } catch (const Error& err) {
    // The text is cut, never the column.
    char suffix[24];
    // The suffix is built first so that its length can be taken off the room for the text. " (col
    // 12)" has 9 characters, and one more is kept for the terminator.
    const int suffix_len = std::snprintf(suffix, sizeof suffix, " (col %i)", err.column);
    std::snprintf(ans_str, sizeof ans_str, "%.*s%s", static_cast<int>(sizeof ans_str) - 1 - suffix_len, err.text,
                  suffix);
    raise_eval_error(ans_str);
  }
  return 0.0;
}

// Answers that need no parsing: [-]name, log10(x), log(x), log10(y), log(y).
int EvalParser::direct_answer(const char* expr_text, double& value) const {
  // Names are compared with case here, unlike in the parser, so "X" for an argument "x" goes on to
  // the full parse. A direct answer leaves ans, ans_str and the variable Ans as they were.
  const Argument& a = arg_var[0];
  if (a.name == nullptr) return 0;
  const bool negate = expr_text[0] == '-';
  const char* rest = expr_text + (negate ? 1 : 0);
  double v;
  if (std::strcmp(rest, a.name) == 0)
    v = a.value;
  else if ((std::strcmp(a.name, "x") == 0 && std::strcmp(rest, "log10(x)") == 0) ||
           (std::strcmp(a.name, "y") == 0 && std::strcmp(rest, "log10(y)") == 0))
    v = std::log10(a.value);
  else if ((std::strcmp(a.name, "x") == 0 && std::strcmp(rest, "log(x)") == 0) ||
           (std::strcmp(a.name, "y") == 0 && std::strcmp(rest, "log(y)") == 0))
    v = std::log(a.value);
  else
    return 0;
  value = negate ? -v : v;
  return 1;
}

double EvalParser::evaluate_list(const char* expr_text) {
  std::snprintf(expr, sizeof expr, "%s", expr_text);
  pos = 0;
  token_pos = 0;
  ans = 0.0;
  // Loads the first token. From here on, each level expects its first token to be loaded already
  // and leaves the first token it cannot use for its caller.
  getToken();
  if (token_type == TT_DELIMITER && token[0] == '\0') throw error(4, col());

  const double value = parse_level1();
  // Whatever is left after a complete expression is an error. "2 3" stops here with "3", while
  // "2)" reaches the next line with ")".
  if (token_type != TT_DELIMITER) throw error(5, col(), token);
  if (token[0] != '\0') throw error(101, col(), token);

  ans = value;
  // Lets a later expression use the result: after "3*4", "Ans+1" gives 13.
  define_variable("Ans", value);
  std::snprintf(ans_str, 255, "Ans = %g", value);
  return value;
}

void EvalParser::getToken() {
  token_type = TT_NONE;
  token[0] = '\0';
  while (is_blank(expr[pos])) ++pos;
  token_pos = pos;
  const char c = expr[pos];

  if (c == '\0') {
    token_type = TT_DELIMITER;
    return;
  }
  // Single-character tokens, so that "2*-3" splits into "*" and "-" and "((" into two parentheses.
  // Other operator characters are taken as one run, which is how "<=" becomes a single token.
  if (c == '(' || c == ')' || c == '-') {
    token_type = TT_DELIMITER;
    token[0] = c;
    token[1] = '\0';
    ++pos;
    return;
  }

  int end = pos;
  if (is_operator_char(c)) {
    token_type = TT_DELIMITER;
    while (is_operator_char(expr[end])) ++end;
  } else if (is_digit_dot(c)) {
    token_type = TT_NUMBER;
    while (is_digit_dot(expr[end])) ++end;
    // The sign belongs to the number only directly after the exponent letter, so "1.5e-3" is one
    // token while "1.5-3" is a difference.
    if (std::toupper(static_cast<unsigned char>(expr[end])) == 'E') {
      ++end;
      if (expr[end] == '+' || expr[end] == '-') ++end;
      while (is_digit(expr[end])) ++end;
    }
  } else if (is_alpha(c)) {
    while (is_alpha(expr[end]) || is_digit(expr[end])) ++end;
    // Looks past blanks without consuming them, so "sin (x)" is still a function call.
    int next = end;
    while (is_blank(expr[next])) ++next;
    token_type = expr[next] == '(' ? TT_FUNCTION : TT_VARIABLE;
  } else {
    token_type = TT_UNKNOWN;
    throw error(1, col(), expr + pos);
  }

  const int len = end - pos;
  if (len > NAME_LEN_MAX) {
    // A token that does not fit the token field is refused, not cut.
    char part[EXPR_LEN_MAX + 1];
    std::snprintf(part, sizeof part, "%.*s", len, expr + pos);
    token_type = TT_UNKNOWN;
    throw error(1, col(), part);
  }
  std::memcpy(token, expr + pos, len);
  token[len] = '\0';
  pos = end;
}

// Assignment: name = value.
double EvalParser::parse_level1() {
  if (token_type == TT_VARIABLE) {
    // One token is not enough to tell an assignment from a value, so the scanner state is saved,
    // the next token is read, and everything is put back when it is not "=". As a result "x=3" at
    // the start assigns, while "3=x" and "(x=3)" compare.
    const int saved_pos = pos, saved_token_pos = token_pos, saved_type = token_type;
    char saved_token[sizeof token];
    std::memcpy(saved_token, token, sizeof token);

    getToken();
    if (token_type == TT_DELIMITER && std::strcmp(token, "=") == 0) {
      getToken();
      const double value = parse_level2();
      define_variable(saved_token, value);
      return value;
    }
    pos = saved_pos;
    token_pos = saved_token_pos;
    token_type = saved_type;
    std::memcpy(token, saved_token, sizeof token);
  }
  return parse_level2();
}

// Bit operators.
double EvalParser::parse_level2() {
  double value = parse_level3();
  // op is taken before getToken() overwrites the token. These operators bind weakest: "1 | 2 = 2"
  // is 1 | (2 = 2), which gives 1.
  for (int op = get_operator_id(token);
       token_type == TT_DELIMITER && (op == OP_AND || op == OP_OR || op == OP_SHL || op == OP_SHR);
       op = get_operator_id(token)) {
    getToken();
    value = eval_operator(op, value, parse_level3());
  }
  return value;
}

// Comparisons.
double EvalParser::parse_level3() {
  double value = parse_level4();
  // Chains run from left to right on 1 and 0, so "3 > 2 > 1" becomes 1 > 1 and gives 0.
  for (int op = get_operator_id(token); token_type == TT_DELIMITER && op >= OP_EQ && op <= OP_GE;
       op = get_operator_id(token)) {
    getToken();
    value = eval_operator(op, value, parse_level4());
  }
  return value;
}

// Sum and difference.
double EvalParser::parse_level4() {
  double value = parse_level5();
  for (int op = get_operator_id(token); token_type == TT_DELIMITER && (op == OP_ADD || op == OP_SUB);
       op = get_operator_id(token)) {
    getToken();
    // Taking the right operand from the next level keeps the chain left-associative: "8 - 3 - 2"
    // is 5 - 2 = 3.
    value = eval_operator(op, value, parse_level5());
  }
  return value;
}

// Product, quotient, remainder, exclusive or.
double EvalParser::parse_level5() {
  double value = parse_level6();
  // The exclusive or ranks with the product, so "1 + 6 || 3" is 1 + 5 = 6.
  for (int op = get_operator_id(token);
       token_type == TT_DELIMITER && (op == OP_MUL || op == OP_DIV || op == OP_MOD || op == OP_XOR);
       op = get_operator_id(token)) {
    getToken();
    value = eval_operator(op, value, parse_level6());
  }
  return value;
}

// Power, left-associative.
double EvalParser::parse_level6() {
  double value = parse_level7();
  // "2^3^2" is 8^2 = 64. The right operand may carry its own minus, so "2^-1" gives 0.5.
  while (token_type == TT_DELIMITER && get_operator_id(token) == OP_POW) {
    getToken();
    value = eval_operator(OP_POW, value, parse_level7());
  }
  return value;
}

// Postfix factorial.
double EvalParser::parse_level7() {
  double value = parse_level8();
  while (token_type == TT_DELIMITER && get_operator_id(token) == OP_FACTORIAL) {
    getToken();
    value = eval_operator(OP_FACTORIAL, value, 0.0);
  }
  return value;
}

// Prefix minus.
double EvalParser::parse_level8() {
  // The minus binds tighter than the power, since parse_level6() receives the value already
  // negated: "-2^2" gives 4. Only one minus is taken; a second one ends as error 7.
  if (token_type == TT_DELIMITER && std::strcmp(token, "-") == 0) {
    getToken();
    return -parse_level9();
  }
  return parse_level9();
}

// Function call with up to four arguments.
double EvalParser::parse_level9() {
  if (token_type != TT_FUNCTION) return parse_level10();

  char fn_name[sizeof token];
  // Copied because reading the arguments overwrites token, possibly with the name of a nested
  // function.
  std::memcpy(fn_name, token, sizeof token);
  getToken();

  const int max_args = number_funct_params(fn_name);
  // Has room for the largest count that number_funct_params() returns, and must grow with it.
  double a[4] = {0.0, 0.0, 0.0, 0.0};
  int n = 0;
  // For "pow(2,3)", the first call consumes "(" and reads 2, stopping at the comma. The loop calls
  // again, the comma now serves as the opening mark, 3 is read and ")" is consumed. The number of
  // arguments found then selects the overload, so "pow(2)" fails there as an unknown function.
  a[n++] = parse_level10();
  while (n < max_args && token_type == TT_DELIMITER && std::strcmp(token, ",") == 0) a[n++] = parse_level10();

  switch (n) {
    case 1:
      return eval_function(fn_name, a[0]);
    case 2:
      return eval_function(fn_name, a[0], a[1]);
    case 3:
      return eval_function(fn_name, a[0], a[1], a[2]);
    default:
      return eval_function(fn_name, a[0], a[1], a[2], a[3]);
  }
}

// Parenthesised part or function argument; a missing ")" at the very end is accepted.
double EvalParser::parse_level10() {
  if (token_type == TT_DELIMITER && (std::strcmp(token, "(") == 0 || std::strcmp(token, ",") == 0)) {
    getToken();
    // Starts at level 2, so an assignment is possible only at the start of the whole expression.
    const double value = parse_level2();
    if (token_type == TT_DELIMITER) {
      // Neither the end nor a comma is consumed: the caller still needs the comma for its next
      // argument. "2*(3+4" ends here and gives 14.
      if (token[0] == '\0' || std::strcmp(token, ",") == 0) return value;
      if (std::strcmp(token, ")") == 0) {
        getToken();
        return value;
      }
    }
    // Reached when another value follows inside the parentheses, as in "(2 3)".
    throw error(3, col());
  }
  return parse_number();
}

double EvalParser::parse_number() {
  double value;
  switch (token_type) {
    case TT_NUMBER:
      value = zk_c_strtod(token);
      getToken();
      return value;
    case TT_VARIABLE:
      value = eval_variable(token);
      getToken();
      return value;
    default:
      // An empty token means that the text has ended, as in "2+"; otherwise something other than a
      // value stands here, as in "2*)".
      if (token[0] == '\0') throw error(6, col());
      throw error(7, col());
  }
}

int EvalParser::get_operator_id(const char* op_name) {
  for (int id = 0; id < static_cast<int>(sizeof operator_names / sizeof operator_names[0]); ++id)
    if (std::strcmp(op_name, operator_names[id]) == 0) return id;
  // No operator has this number, so the loops of the parse levels end on it.
  return -1;
}

double EvalParser::eval_operator(int op_id, double lhs, double rhs) {
  switch (op_id) {
    case OP_AND:
      // Bit operators work on operands truncated to 32 bits: "6.9 & 3.2" is 6 & 3 = 2.
      return truncate_int32(lhs) & truncate_int32(rhs);
    case OP_OR:
      return truncate_int32(lhs) | truncate_int32(rhs);
    case OP_SHL:
      // Shifted as unsigned so that bits can leave the top without a signed overflow. The count
      // keeps its low five bits, so a shift by 33 is a shift by 1.
      return static_cast<int32_t>(static_cast<uint32_t>(truncate_int32(lhs)) << (truncate_int32(rhs) & 31));
    case OP_SHR:
      return truncate_int32(lhs) >> (truncate_int32(rhs) & 31);
    case OP_EQ:
      return lhs == rhs;
    case OP_NE:
      return lhs != rhs;
    case OP_LT:
      return lhs < rhs;
    case OP_GT:
      return lhs > rhs;
    case OP_LE:
      return lhs <= rhs;
    case OP_GE:
      return lhs >= rhs;
    case OP_ADD:
      return lhs + rhs;
    case OP_SUB:
      return lhs - rhs;
    case OP_MUL:
      return lhs * rhs;
    case OP_DIV:
      // Not tested for zero: floating-point division gives infinity or NaN and does not trap as
      // the integer remainder can.
      return lhs / rhs;
    case OP_MOD: {
      const int32_t l = truncate_int32(lhs), r = truncate_int32(rhs);
      if (r == 0) throw error(105, col(), "%");
      if (r == -1)  // also keeps INT32_MIN % -1 from trapping
        return 0.0;
      // The sign follows the left operand: "7.9 % 3" gives 1 and "-7 % 3" gives -1.
      return l % r;
    }
    case OP_XOR:
      return truncate_int32(lhs) ^ truncate_int32(rhs);
    case OP_POW:
      return std::pow(lhs, rhs);
    case OP_FACTORIAL:
      return factorial(lhs);
    default:
      throw error(101, col(), "");
  }
}

// A new function with more than one argument needs its name here as well as in the matching
// eval_function(). Unlisted names count as taking one argument, so an unknown function is reported
// by that overload.
int EvalParser::number_funct_params(const char* fn_name) {
  static const char* const two[] = {"ATAN2", "POW", "RAND", "NODE_COORD", "REFNODE_COORD", "MNODE_COORD"};
  static const char* const four[] = {"SOLVE_CUBIC_EQN", "SWITCH_GE", "SWITCH_LE", "SWITCH_GT",
                                     "SWITCH_LT",       "SWITCH_EQ", "SWITCH_NE"};
  for (const char* name : two)
    if (same_name(fn_name, name)) return 2;
  if (same_name(fn_name, "SOLVE_QUARDATIC_EQN")) return 3;
  for (const char* name : four)
    if (same_name(fn_name, name)) return 4;
  return 1;
}

double EvalParser::eval_function(const char* fn_name, double a) {
  if (same_name(fn_name, "ABS")) return std::fabs(a);
  if (same_name(fn_name, "EXP")) return std::exp(a);
  if (same_name(fn_name, "SIGN")) return a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0);
  if (same_name(fn_name, "SQRT")) return std::sqrt(a);
  // Natural logarithm; LOG10 is the one to base ten.
  if (same_name(fn_name, "LOG")) return std::log(a);
  if (same_name(fn_name, "LOG10")) return std::log10(a);
  if (same_name(fn_name, "SIN")) return std::sin(a);
  if (same_name(fn_name, "COS")) return std::cos(a);
  if (same_name(fn_name, "TAN")) return std::tan(a);
  if (same_name(fn_name, "ASIN")) return std::asin(a);
  if (same_name(fn_name, "ACOS")) return std::acos(a);
  if (same_name(fn_name, "ATAN")) return std::atan(a);
  if (same_name(fn_name, "SRAND")) {
    const int seed = zkreal_to_zkint(a);
    // Uses the magnitude of the seed, so -5 and 5 start the same sequence. Negating in unsigned
    // arithmetic also covers the most negative integer.
    zk_srand(seed < 0 ? 0u - static_cast<uint32_t>(seed) : static_cast<uint32_t>(seed));
    return 0.0;
  }
  if (same_name(fn_name, "FACTORIAL")) return factorial(a);
  if (same_name(fn_name, "ERF")) return my_erf(a);
  if (same_name(fn_name, "ERFINV")) return my_erfinv(a);
  throw error(102, col(), fn_name);
}

double EvalParser::eval_function(const char* fn_name, double a, double b) {
  if (same_name(fn_name, "ATAN2")) return std::atan2(a, b);
  if (same_name(fn_name, "POW")) return std::pow(a, b);
  // Both ends can occur, since zk_rand() runs from 0 to 32767. A draw of 41 between 0 and 10 gives
  // about 0.0125.
  if (same_name(fn_name, "RAND")) return a + (b - a) * zk_rand() / 32767.0;
  if (same_name(fn_name, "NODE_COORD")) return node_coordinate(fn_name, NODE_COORD, a, b);
  if (same_name(fn_name, "REFNODE_COORD")) return node_coordinate(fn_name, REFNODE_COORD, a, b);
  if (same_name(fn_name, "MNODE_COORD")) return node_coordinate(fn_name, MNODE_COORD, a, b);
  throw error(102, col(), fn_name);
}

double EvalParser::eval_function(const char* fn_name, double a, double b, double c) {
  if (same_name(fn_name, "SOLVE_QUARDATIC_EQN")) {
    double root = 0.0;
    // Gives 0 when the solver reports no root, which looks the same as a root at 0.
    return solve_quadratic_eqn(a, b, c, root, -1e20, 1e20, -1) ? root : 0.0;
  }
  throw error(102, col(), fn_name);
}

double EvalParser::eval_function(const char* fn_name, double a, double b, double c, double d) {
  if (same_name(fn_name, "SOLVE_CUBIC_EQN")) {
    double root = 0.0;
    return solve_cubic_eqn(a, b, c, d, root, -1e20, 1e20, -1) ? root : 0.0;
  }
  // Compares the first two arguments and returns the third or the fourth: SWITCH_GE(2,3,10,20)
  // gives 20. GE, LE, EQ and NE accept near equality, while GT and LT compare exactly. Both
  // candidate values have been evaluated by then, so an error in the one not chosen still ends the
  // evaluation.
  if (same_name(fn_name, "SWITCH_GE")) return (a > b || is_equal(a, b, TINY, REL_TOL)) ? c : d;
  if (same_name(fn_name, "SWITCH_LE")) return (a < b || is_equal(a, b, TINY, REL_TOL)) ? c : d;
  if (same_name(fn_name, "SWITCH_GT")) return a > b ? c : d;
  if (same_name(fn_name, "SWITCH_LT")) return a < b ? c : d;
  if (same_name(fn_name, "SWITCH_EQ")) return is_equal(a, b, TINY, REL_TOL) ? c : d;
  if (same_name(fn_name, "SWITCH_NE")) return is_equal(a, b, TINY, REL_TOL) ? d : c;
  throw error(102, col(), fn_name);
}

// Node coordinates need the calling thread's current model.
double EvalParser::node_coordinate(const char* fn_name, int kind, double id, double coord) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw error(106, col(), fn_name);
  const ZKFEModelServices& services = zk_fe_model_services();
  double (*coords)(ZKFEModel*, int, int) = kind == NODE_COORD      ? services.get_node_coords
                                           : kind == REFNODE_COORD ? services.get_node_ref_coords
                                                                   : services.get_mnode_coords;
  if (coords == nullptr)  // the model core is not loaded
    throw error(102, col(), fn_name);
  return coords(model, zkreal_to_zkint(id), zkreal_to_zkint(coord));
}

double EvalParser::eval_variable(const char* var_name) {
  // The order decides which name wins: arguments of this call, then E and PI, then assigned
  // variables, then Python. An argument may therefore hide PI, but after "PI=3" the name still
  // gives the constant.
  for (const Argument& a : arg_var)
    if (a.name != nullptr && same_name(var_name, a.name)) return a.value;
  if (same_name(var_name, "E")) return 2.718281828459045;
  if (same_name(var_name, "PI")) return 3.141592653589793;
  for (const Variable& v : user_var)
    if (same_name(var_name, v.name)) return v.value;
  const double value = zk_python_real_for_evaluator(var_name);
  // A result at or above this limit, just below the largest double, counts as no value, and so
  // does NaN, for which the comparison is false.
  if (value < 1.7976931348623155e308) return value;
  throw error(103, col(), var_name);
}

void EvalParser::define_variable(const char* name, double value) {
  Variable v;
  std::snprintf(v.name, sizeof v.name, "%.*s", static_cast<int>(NAME_LEN_MAX), name);
  v.value = value;
  // Names match without case, so "A=1" followed by "a=2" leaves one variable with the value 2.
  // Variables stay for later evaluations, unlike the arguments.
  for (Variable& existing : user_var)
    if (same_name(existing.name, v.name)) {
      existing = v;
      return;
    }
  user_var.push_back(v);
}
