// ZKElementRequest: the request word of set_finite_element and calculate_element,
// decoded once. The word stays the interface; element code reads the named flags
// (or tests named bits) instead of hexadecimal masks.
#pragma once

namespace zk_request {
// Bits of the request word.
enum : unsigned {
  INTERNAL_FORCES = 0x1,
  STIFFNESS = 0x2,
  MASS = 0x4,
  LOCAL_MATRICES = 0x8,  // stiffness and mass kept in the thread's element matrices only
  END_OF_STEP = 0x10,    // the committing pass: material states are updated
  RECOVERY = 0x20,       // element-internal variables from a displacement increment
  IP_COORDS = 0x40,
  SMOOTHING = 0x80,
  ELEMENT_LOADS = 0x200,
  ELEMENT_STABILITY = 0x400,
  COMMIT_FORCES = 0x800,
  AVERAGE_TRANSFORMATION = 0x4000
};
// Everything that walks the integration points with the material.
inline constexpr unsigned kPointWork = INTERNAL_FORCES | STIFFNESS | MASS | LOCAL_MATRICES | END_OF_STEP;
// Everything that needs the strain-displacement matrices.
inline constexpr unsigned kKinematics = INTERNAL_FORCES | STIFFNESS | LOCAL_MATRICES | END_OF_STEP;
}  // namespace zk_request

struct ZKElementRequest {
  explicit constexpr ZKElementRequest(unsigned request)
      : word(request),
        forces((request & zk_request::INTERNAL_FORCES) != 0),
        stiffness((request & (zk_request::STIFFNESS | zk_request::LOCAL_MATRICES)) != 0),
        mass((request & (zk_request::MASS | zk_request::LOCAL_MATRICES)) != 0),
        deliver_stiffness((request & zk_request::STIFFNESS) != 0),
        deliver_mass((request & zk_request::MASS) != 0),
        commit((request & zk_request::END_OF_STEP) != 0),
        recovery((request & zk_request::RECOVERY) != 0),
        ip_coords((request & zk_request::IP_COORDS) != 0),
        only_ip_coords(request == zk_request::IP_COORDS),
        loads((request & zk_request::ELEMENT_LOADS) != 0),
        average_transformation((request & zk_request::AVERAGE_TRANSFORMATION) != 0),
        kinematics((request & zk_request::kKinematics) != 0),
        point_work((request & zk_request::kPointWork) != 0),
        stress((request & (zk_request::INTERNAL_FORCES | zk_request::END_OF_STEP)) != 0) {}

  // Whether any of the given bits is asked.
  constexpr bool any(unsigned bits) const { return (word & bits) != 0; }

  unsigned word;
  bool forces;             // internal forces
  bool stiffness;          // stiffness computed (delivered or kept locally)
  bool mass;               // mass computed (delivered or kept locally)
  bool deliver_stiffness;  // stiffness handed to the group
  bool deliver_mass;       // mass handed to the group
  bool commit;             // material states committed
  bool recovery;           // internal-variable recovery pass
  bool ip_coords;          // integration-point coordinates
  bool only_ip_coords;     // nothing but the integration-point coordinates
  bool loads;              // element-load set-up
  bool average_transformation;
  bool kinematics;  // strain-displacement matrices needed
  bool point_work;  // the integration points are walked with the material
  bool stress;      // the material response is asked (forces or commit)
};
