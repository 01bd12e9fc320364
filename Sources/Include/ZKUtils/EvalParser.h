// Expression evaluator of the input language: numbers written as expressions, user
// functions in x or y, variables assigned inside expressions.
#pragma once

#include <vector>

// Recursive-descent evaluator over ten precedence levels. One evaluation at a time may
// run on a parser; defined variables (and "Ans") persist between evaluations.
// The parser holds no pointer into itself (the read position is an offset), so arrays
// that relocate their elements as raw bytes may keep it.
class EvalParser {
 public:
  enum { EXPR_LEN_MAX = 255, NAME_LEN_MAX = 30 };
  enum TokenType { TT_NONE = -1, TT_DELIMITER = 0, TT_NUMBER = 1, TT_VARIABLE = 2, TT_FUNCTION = 3, TT_UNKNOWN = 4 };

  constexpr EvalParser() = default;
  EvalParser(const EvalParser& src);
  EvalParser& operator=(const EvalParser& src);
  ~EvalParser();

  // Evaluates expr with n argument variables given as n pairs (const char* name, double value).
  // Errors raise ZKInpFExc 528 with the error text and its column.
  double evaluate(const char* expr, int n, ...);
  const char* result_str() const { return ans_str; }
  int failed() const { return m_failed; }

  // (Node coordinates come from the model services, ZKFEModelServices.h; names the parser
  // does not know, from the Python bridge, zk_python_real_for_evaluator.)

  struct Error;

 private:
  enum NodeCoordKind { NODE_COORD = 0, REFNODE_COORD = 1, MNODE_COORD = 2 };
  struct Variable {
    char name[32];
    double value;
  };
  struct Argument {
    const char* name;
    double value;
  };

  char expr[EXPR_LEN_MAX + 1]{};  // copy of the expression being evaluated
  int pos = 0;                    // offset of the next character in expr
  int token_pos = 0;              // offset of the current token, for error columns
  char token[32]{};
  int token_type = TT_NONE;
  double ans = 0.0;
  char ans_str[256]{};
  std::vector<Variable> user_var;
  std::vector<Argument> arg_var;
  int m_failed = 0;

  double evaluate_list(const char* expr_text);  // with arg_var set
  int direct_answer(const char* expr_text, double& value) const;

  void getToken();
  double parse_level1();
  double parse_level2();
  double parse_level3();
  double parse_level4();
  double parse_level5();
  double parse_level6();
  double parse_level7();
  double parse_level8();
  double parse_level9();
  double parse_level10();
  double parse_number();
  static int get_operator_id(const char* op_name);
  double eval_operator(int op_id, double lhs, double rhs);
  double eval_function(const char* fn_name, double a);
  double eval_function(const char* fn_name, double a, double b);
  double eval_function(const char* fn_name, double a, double b, double c);
  double eval_function(const char* fn_name, double a, double b, double c, double d);
  double eval_variable(const char* var_name);
  static int number_funct_params(const char* fn_name);
  double node_coordinate(const char* fn_name, int kind, double id, double coord);
  void define_variable(const char* name, double value);
  int col() const { return token_pos + 1; }
  Error error(int code, int column, const char* arg = nullptr);
};

// The evaluator of the input's expressions, shared by every input stream and reader.
extern EvalParser zkinp_eval_parser;

// The Python bridge's real of a name the evaluator does not know: 1.7976931348623155e308
// or more when it is unknown, when no Python parser runs or on another thread.
double zk_python_real_for_evaluator(const char* name);
