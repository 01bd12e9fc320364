// The mesher's count of the pools and item blocks it holds.
#pragma once

// The pools and item blocks alive now, whichever run made them; unlike the run's memory
// counters this is never reset, so a teardown that forgets a pool shows here.
struct vmesh_held_pools_rec {
  long pools = 0, blocks = 0;
};
vmesh_held_pools_rec vmesh_get_held_pools();
