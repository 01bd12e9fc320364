// FUNCTION: a user function of a class named in the input, stored under an input id; a
// function of the same class stored there before reads its definition again.
#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel_read_definition.h"
#include "ZKFunction/ZKFunction.h"

namespace {

constexpr const char* ZK_FUNCTION_COMMAND_KEYWORDS[] = {"ID", "NAME", "TYPE"};

// The function output request that the function's reader fills.
struct FunctionOutputRequest {
  double min_x = -1e20;
  double max_x = 1e20;
  double incr_x = 1e19;
  int uniform = 0;
  AB_UM<unsigned, unsigned> kinds;
  CString suffix;
};

}  // namespace

void ZKFEModel::read_function() {
  using namespace zk_read_definition;
  SId<int, int, ZKFunction> id;
  int p = 0;
  CString name, type;
  for (bool more = true; more;) {
    switch (zkinp.read_keyword(3, ZK_FUNCTION_COMMAND_KEYWORDS)) {
      case 0: {
        const int ref = read_id();
        if (ref < 1) return;  // defines nothing; the next words are commands
        p = find_or_make(id, ref);
        break;
      }
      case 1: name = read_quoted(); break;
      case 2: type = read_quoted(); break;
      default: more = false; break;
    }
  }
  if (p < 1) syntax_error();
  if (p > functions.GetSize()) functions.SetSize(p, -1);
  ZKFunction* stored = functions(p);
  ZKFunction* function = stored;
  const bool reuse = stored != nullptr && stored->GetRuntimeClass() != ZKFunction::GetThisClass() &&
                     (type.IsEmpty() || type == stored->GetRuntimeClass()->m_lpszClassName);
  std::unique_ptr<ZKFunction> created;
  if (!reuse) {
    created.reset(create_named<ZKFunction>(type));
    function = created.get();
  }
  function->id = id;
  if (!name.IsEmpty()) function->name = name;
  FunctionOutputRequest request;
  function->read(request.min_x, request.max_x, request.incr_x, request.uniform, &request.kinds, &request.suffix);
  if (created) functions(p) = created.release();
  if (request.kinds.GetSize() == 0) return;
  // Sampling that would never end is an input error.
  if (request.uniform != 0 && !ZKFunction::is_bounded_sampling(request.min_x, request.max_x, request.incr_x))
    syntax_error();
  function->outputs(request.min_x, request.max_x, request.incr_x, request.uniform, &request.kinds, &request.suffix);
}
