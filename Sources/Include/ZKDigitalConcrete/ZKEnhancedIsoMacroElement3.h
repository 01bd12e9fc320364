// ZKEnhancedIsoMacroElement3: a printed track given as a macro element of the generator.
// It holds its own copy of the track parameters, can import a G-code program while it
// reads, and builds the track model (one enhanced macro element per run) when it
// generates; it collects their generated nodes as its own. Schema 6.
#pragma once

#include <cstdint>

#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKMacroElement/ZKMacroElement.h"

class ZKEnhancedIsoMacroElement3 : public ZKMacroElement {
  ZK_DECLARE_OBJECT(ZKEnhancedIsoMacroElement3, ZKMacroElement)

 public:
  int32_t allow_reverse_printing = 0;
  int32_t use_track_nodes_type = 0;
  CString name, gcode_import_file, gcode_export_file;
  ZKDigitalConcrete::Point direction{0.0, 0.0, 1.0};
  double min_rel_height = -1e20, max_rel_height = 1e20;
  double thickness = 0.0, width = 0.0;
  int32_t thickness_mode = 0;
  double min_cos_angle = 0.707, thick_min_coeff = 0.5, thick_max_coeff = 1.5;
  double simplify_vert = -1.0, simplify_horiz = -1.0, simplify_angle = 0.5235987755982988;
  SId<int, int, ZKFunction> deviation_delay_function;
  double velocity = 0.033;  // m/s in the model's units
  int32_t sub_melement_counter = -1;

  ZKEnhancedIsoMacroElement3();
  ZKEnhancedIsoMacroElement3(const ZKEnhancedIsoMacroElement3& src);
  ~ZKEnhancedIsoMacroElement3() override = default;
  ZKEnhancedIsoMacroElement3& operator=(const ZKEnhancedIsoMacroElement3& src);
  void Serialize(CArchive& ar) override;

  int read() override;
  // Builds the track model once; 1 when the element has generated nodes afterwards.
  int generate_elements(ZKFEModel* model) override;
  void check() override {}
  int draw_macro_element(int, ZKVMESHPostProcess*, ZKFEModel*, double (*)[4], int) override { return 1; }

 private:
  void import_pending_gcode();
  void copy_fields(const ZKEnhancedIsoMacroElement3& src);
};
