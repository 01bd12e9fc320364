// The node vectors of layered-shell and nonlinear-beam master elements for the model
// core's master/slave ties: the structures library fills the core's hook when it loads.
#pragma once

void zk_fill_master_slave_hooks();
void zk_clear_master_slave_hooks();
