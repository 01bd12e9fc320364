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
// The try holds back the failures of the members that reach their drift limits until it
// finds its equilibrium with their resistance, then releases their shear and bending at
// the step's control displacement in equal parts, each part in equilibrium: the collapse
// a storey's failure brings is then followed from one balanced state to the next.
inline constexpr unsigned kArcLengthHeldFailures = 0x400000u;
// Set by a try in which a member reached its drift limit: only such a step is taken once
// more holding back its members' failures.
inline constexpr unsigned kArcLengthMembersFailed = 0x800000u;
