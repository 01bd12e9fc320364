// The entries of the model's generator hook table, filled by this library when it
// starts and emptied when it goes.
#pragma once

void zk_fill_fe_model_generator_hooks();
void zk_clear_fe_model_generator_hooks();
