// Option bits of the arc-length control that pass between the load-step driver and the
// step solution for one try of a step; the driver clears them after the try.
#pragma once

// The try iterates with the plain corrections of its matrix, without their relaxation:
// slower where the building holds its load on a plateau, but it follows a storey that
// loses its resistance, where the relaxed corrections settle on no state.
inline constexpr unsigned kArcLengthPlainCorrections = 0x100000u;
// Set by a try whose corrections were relaxed (scaled beyond the plain ones): only such a
// step is taken once more with plain corrections.
inline constexpr unsigned kArcLengthRelaxedCorrections = 0x200000u;
