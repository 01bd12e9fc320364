// Texts evaluated as numbers with the input language's expression rule, and the EVAL command.
#include "ZKUtils/ZKConvert.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "ZKConvertCLocale.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

// The evaluator of the current input stream (the shared one while no stream is set up).
EvalParser& current_evaluator() {
  const int level = ZKZeltoStreams::use_zkinp_id;
  if (level >= 1 && level <= ZKZeltoStreams::zkinp_ptr_heap.GetSize()) {
    ZKIStream* stream = ZKZeltoStreams::zkinp_ptr();
    if (stream != nullptr && stream->eval_parser_ptr != nullptr) return *stream->eval_parser_ptr;
  }
  return zkinp_eval_parser;
}

// "=expr" gives expr; "\"expr\"" the text up to the next double quote (or to the end).
bool expression_of(const char* text, std::string& expr) {
  if (text == nullptr || (text[0] != '=' && text[0] != '"')) return false;
  expr = text + 1;
  if (text[0] == '"') {
    const std::size_t quote = expr.find('"');
    if (quote != std::string::npos) expr.resize(quote);
  }
  return true;
}

}  // namespace

int zkinp_evaluate_token_zkreal(const char* text, double& value) {
  std::string expr;
  if (!expression_of(text, expr)) return 0;
  value = current_evaluator().evaluate(expr.c_str(), 0);
  return 1;
}

int zkinp_evaluate_token_zkint(const char* text, long& value) {
  double v;
  if (!zkinp_evaluate_token_zkreal(text, v)) return 0;
  value = zkreal_to_zkint(v);
  return 1;
}

int zkinp_string_to_zkint(const char* text, long& value) {
  if (zkinp_evaluate_token_zkint(text, value)) return 1;
  if (text == nullptr) return 0;
  zk::convert::CLocaleScope c_locale;
  return std::sscanf(text, "%ld", &value) == 1 ? 1 : 0;
}

int zkinp_string_to_zkreal(const char* text, double& value) {
  if (zkinp_evaluate_token_zkreal(text, value)) return 1;
  if (text == nullptr) return 0;
  zk::convert::CLocaleScope c_locale;
  return std::sscanf(text, "%lf", &value) == 1 ? 1 : 0;
}

void evaluate_zkstring(CString& text) {
  double value = 0.0;
  if (!zkinp_evaluate_token_zkreal(text, value)) value = current_evaluator().evaluate(text, 0);
  std::ostream* out = ZKZeltoStreams::zkout_ptr();
  if (out == nullptr) return;
  *out << "\nEvaluate: " << text.GetString() << " -> ";
  if (current_evaluator().failed())
    *out << current_evaluator().result_str();
  else
    *out << value;
  out->flush();
}
