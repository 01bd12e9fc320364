// Number and text conversions in the engine's output and input forms.
#pragma once

// Nearest integer, halves away from zero; values beyond the int range give its ends, NaN 0.
int zkreal_to_zkint(double x);
