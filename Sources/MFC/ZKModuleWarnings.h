// Warnings 701-703 of the registry lookups (private to this folder).
#pragma once

// Issues warning number (701, 702 or 703 of "ZKUtils_MFC") with one argument text. A
// warning raised while another one is being issued is dropped: issuing one looks up its
// own text through the registry, which must not warn again.
void zk_registry_warning(int line, int number, const char* argument);
