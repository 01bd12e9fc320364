// OUTPUT SUPLEMENT: the output requests added after a run written on the model states
// that the run stored in archives; the monitor rows of those states are merged into the
// model's monitors. Reads its arguments from zkinp.
#pragma once

class ZKFEModel;

void zk_output_suplement(ZKFEModel* model);
