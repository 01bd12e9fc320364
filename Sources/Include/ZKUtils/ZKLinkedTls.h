// Thread-local variables of a library that every program is linked with (none opens it
// later): they can sit in the static thread-local block, so that a read is one load from
// the thread pointer, not a call into the loader. Only small variables take it: a library
// opened later would find no more than the loader's small reserve for them.
#pragma once

#define ZK_LINKED_TLS __attribute__((tls_model("initial-exec")))
