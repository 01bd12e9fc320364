// Error reporting shared by the dense-matrix sources.

#include "RMErrors.h"

#include <iostream>

namespace zk::rm {

std::ostream& error_stream()
{
  std::ostream* os = zk_error_stream();
  return os ? *os : std::cerr;
}

void discard_current_exception()
{
    try {
        throw;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}

}  // namespace zk::rm
