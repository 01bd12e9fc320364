#pragma once
// Error reporting shared by the dense-matrix sources: the engine's error stream and the
// release of an exception that a catch-all handler swallows.

#include "ZKRealMatrix/ZKRMExc.h"
#include "ZKUtils/ZKException.h"

#include <iosfwd>

namespace zk::rm {

// The engine's error stream (zkerr).
std::ostream& error_stream();

// Inside a catch-all handler: releases the exception being handled when it is one of the
// class library's heap exceptions.
void discard_current_exception();

}  // namespace zk::rm
