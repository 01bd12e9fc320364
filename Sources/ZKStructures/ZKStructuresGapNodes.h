// The node order of the four-node plane gaps in archives of their first schema.
#pragma once

class ZKFEModel;

// Archives whose class record of "ZKIsoGap4_2D" or "ZKIsoGap4_ASym" carries schema 1 hold
// these elements with their third and fourth nodes the other way round: they are
// exchanged in every element of such groups. Only while the archive is being loaded.
void zk_exchange_old_gap_nodes(ZKFEModel& model);
