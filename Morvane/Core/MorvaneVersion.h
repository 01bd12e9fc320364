#pragma once

// The main program's version text (the project's version).
const char* morvane_version();
