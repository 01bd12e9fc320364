// The calling thread's pass of section checks.
#include "ZKMaterial/ZKBeamCheckPass.h"

namespace {

thread_local uint64_t last_pass = 0;
thread_local uint64_t open_pass = 0;

}  // namespace

ZKBeamCheckPass::ZKBeamCheckPass() : enclosing(open_pass) { open_pass = ++last_pass; }

// The enclosing pass goes on with a number of its own: what a check kept in this one is
// not taken for it.
ZKBeamCheckPass::~ZKBeamCheckPass() { open_pass = enclosing != 0 ? ++last_pass : 0; }

uint64_t ZKBeamCheckPass::current() { return open_pass; }
