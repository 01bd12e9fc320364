// A count of the changes to element states made outside their points' responses: a state
// let go, assigned, read from an archive (a step snapshot put back), reset, or given an
// initial field. An element that keeps what its accepted state gives (a linear beam's
// forces at its last commit) keeps it only while the count stays. The element loop makes
// none of these changes, so that the count does not depend on the order of its work.
#pragma once

#include <cstdint>

uint64_t zk_element_state_changes();
void zk_count_element_state_change();
