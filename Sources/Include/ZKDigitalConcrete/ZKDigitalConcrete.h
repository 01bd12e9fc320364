// ZKDigitalConcrete: one printed track of a concrete-printing process in a model: the
// list of its points, the print parameters, the G-code files to import and write, the
// time parameters of the element construction times and the parameters of the
// printability estimate. Track objects live in the model's general-object container
// under "DIGITAL_CONCRETE_FOR_" and the track name, and travel with the model archive
// (registered name "ZKDigitalConcrete", schema 17).
//
// Also the repair of twisted element shapes that the generator uses. A quadrilateral
// face (corners 1-4, and 5-8 of a hexahedron) is proper when it is convex in plan and,
// but for a quadrilateral in a 3D model, turns counter-clockwise in plan (for a
// hexahedron whose first face lies below its second: clockwise). Corner pairs are
// swapped until the faces are proper; a repair that fails restores the node order.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKUtils/ZKObject.h"

class CArchive;
class ZKElement;
class ZKFunction;
class ZKFEModel;
class ZKFEModelGenerate;
class ZKNode;
struct ZKCity;

class ZKDigitalConcrete : public ZKObject {
  ZK_DECLARE_OBJECT(ZKDigitalConcrete, ZKObject)

 public:
  enum FixDestortionResult { FIX_DESTORTION_FAILED = 0, FIX_DESTORTION_NOT_NEEDED = 1, FIX_DESTORTION_DONE = 2 };
  static constexpr double MAX_T_ERROR = 1e-8;

  typedef AO<SId<int, int, ZKNode>> NodeList;
  typedef std::array<double, 3> Point;

  enum UseTrackNodesType { USE_TRACK_NODES_IDS = 0, USE_TRACK_MACRO_NODES_IDS = 1, USE_TRACK_MACRO_NODES_IDS_FULL = 2 };

  // One segment of a printed layer path: track positions (signed as in the resolved
  // track), its length, the time at its end in seconds from the layer start, and
  // whether the nozzle prints along it.
  struct GCodeItem {
    int start_id = 0, end_id = 0;
    double length = 0.0, time = 0.0;
    int printing = 0;
  };

  // The parameters of the printability estimate, in the model's units.
  class LinearBucklingPlasticCollapseEstimate {
   public:
    virtual ~LinearBucklingPlasticCollapseEstimate() = default;
    // Stores or loads the record; schema is the owner's (17 when storing).
    virtual void serialize(CArchive& ar, int schema);

    // The ESTIMATE block of the track command: sets the fields, fetches them from a
    // material and runs the assessment, until a word that is not one of its keywords.
    void read(ZKDigitalConcrete& track);
    // The critical buckling length and the critical length due to material strength of
    // the wall, reported on the engine's output stream.
    void calculate_linear_curing();
    void calculate_exponential_curing();
    // The curing parameters fitted to the time functions of a variable-property material's
    // "E" and "FC" over the model's construction times (material: its internal id).
    void fetch_params_linear_curing(int material, ZKFEModel* model, ZKDigitalConcrete& track);
    void fetch_params_exponential_curing(int material, ZKFEModel* model, ZKDigitalConcrete& track);

    double g = 9.80665, Q = 5.4427e-5, h = 0.055, b = 0.25, v_n = 0.10416666666666667, T_l = 0.25 / 0.10416666666666667;
    double E0 = 48564.0, xi_E = 0.0008953820388216237, nu = 0.3, rho = 2100.0;
    double gamma_E = 5.0, gamma_sigma_p = 5.0;
    int32_t curing = 0, edge_support = 0;
    double K = 0.0, sigma_p0 = 2835.0, xi_sigma_p = 0.001934;
    double phi0 = 0.0, xi_phi = 0.0, c0 = 0.0, xi_c = 0.0;
  };

  // ---- settings, by their input words ----
  int32_t use_track_nodes_type = USE_TRACK_NODES_IDS;
  CString name;               // the track name
  CString gcode_import_file;  // IMPORT_TRACK_GCODE
  CString gcode_export_file;  // EXPORT_TRACK_GCODE
  CString group_name;         // GROUP: a list of element-group ids; empty: every group
  double velocity = 0.0, thickness = 0.0;
  int32_t thickness_mode = 0;  // NONE, VARIABLE, VOLUME
  double min_cos_angle = 0.707, thick_min_coeff = 0.5, thick_max_coeff = 1.5;
  double width = 0.0;
  double simplify_vert = -1.0, simplify_horiz = -1.0, simplify_angle = 0.5235987755982988;
  double min_rel_height = -1e20, max_rel_height = 1e20;
  double start_time = 0.0, time_between_layers = 0.0;
  int32_t allow_reverse_printing = 0;
  double track_offset = 0.0;
  Point direction{0.0, 0.0, 1.0};
  SId<int, int, ZKFunction> deviation_delay_function;
  double track_print_time = 0.0;  // one pass along the track; positive once computed
  int32_t element_shape = 4;      // QUAD 3, HEXA 4
  int32_t sub_melement_counter = -1;
  LinearBucklingPlasticCollapseEstimate estimate;

  // Defaults in the current model's units (the thread must have a current model).
  ZKDigitalConcrete();
  ZKDigitalConcrete(const ZKDigitalConcrete& src);
  ZKDigitalConcrete& operator=(const ZKDigitalConcrete& src);
  void Serialize(CArchive& ar) override;
  // A build direction in the archive as a 3 x 1 vector.
  static void serialize_direction(CArchive& ar, Point& direction);

  // The UPDATE_ELEMENT_CONSTRUCT_TIME command of the generator.
  static void read();
  // The track object of that name in the model, nullptr when there is none.
  static ZKDigitalConcrete* find_track(ZKFEModel* model, const CString& track_name);
  // The deviation delay function of the model, nullptr when none is set or it is missing.
  const ZKFunction* deviation_delay(ZKFEModel* model) const { return function_of(model, deviation_delay_function); }
  static const ZKFunction* function_of(ZKFEModel* model, const SId<int, int, ZKFunction>& id);

  // Gives every element of the groups the earliest time a printed segment of any layer
  // passes over it (relative to its group's time origin; 1e20 when none does). 1 when the
  // times were computed, 0 when there was nothing to do.
  int update_elem_construct_time(int verbose, int recalculate, int append, ZKFEModel* model);
  // The earliest and latest construction time over the model's elements (1e20 and -1e20
  // when no element has one).
  static void get_constr_time_range(ZKFEModel* model, double& min_time, double& max_time);

  // 1 when the faces of the element (shape code 3, 11: quadrilateral; 4, 8: hexahedron)
  // are proper, as they were or after swaps; 0 otherwise (node order unchanged).
  static int fix_distorted_element_shape(ZKElement* element, ZKFEModel* model, int shape);
  // The face of corners 1-4 (up) or 5-8 (bot) with the pair (i, j) to swap; the backup
  // holds the node list as it was before the first swap of the repair (empty before).
  static FixDestortionResult fix_distorted_element_shape_up_ij(int i, int j, ZKElement* element, ZKFEModel* model,
                                                               int shape, int flag, NodeList& backup);
  static FixDestortionResult fix_distorted_element_shape_bot_ij(int i, int j, ZKElement* element, ZKFEModel* model,
                                                                int shape, int flag, NodeList& backup);

  // The time delay of the turn A-B-C: the function's value at the deviation angle in
  // radians (0 without a function or when a leg has no length).
  static double calculate_deviation_time_delay(const Point& a, const Point& b, const Point& c,
                                               const ZKFunction* delay);
  // The turns of the segment A-B followed by C-D (one turn when B and C coincide).
  static double calculate_deviation_time_delay(const Point& a, const Point& b, const Point& c, const Point& d,
                                               const ZKFunction* delay);
  // 2D: 1 when the foot of Q lies on P1-P2 (within the tolerance), with the distance, the
  // length along the segment and the side (1 left of it or on it).
  static int calculate_distances(const Point& p1, const Point& p2, const Point& q, double& distance, double& along,
                                 int& side, double tolerance);
  // 3D: 1 when the foot of Q on the line P1-P2 lies in the segment's box widened by half
  // the smaller of WIDTH and THICKNESS, with the distances across and along the build
  // direction, the length along the segment and whether Q lies above the foot.
  static int calculate_distances(const Point& p1, const Point& p2, const Point& q, const Point& build_direction,
                                 double& distance, double& side_distance, double& height, double& along, int& above,
                                 const ZKDigitalConcrete& track, double tolerance);

  // Reads the G-code file into new macro nodes of the generator and the track list of the
  // name (with its "_time", "_thick" and "_width" lists where the file or the thickness
  // computation gives them). spacing: the layer spacing in, the target spacing out. 1.
  static int import_gcode_track_points(const CString& file, const CString& track_name, double& spacing,
                                       double layer_width, double simplify_vert, double simplify_horiz,
                                       double simplify_angle, const Point& direction, int thickness_mode,
                                       double min_cos_angle, double thick_min_coeff, double thick_max_coeff);
  // The layer thickness at every track point from the layer below it and the width that
  // keeps the nominal cross-section; 1 when some point got a value.
  static int calculate_thick_and_height_at_track_mnodes(const AB_UM<int, int>* track, double spacing,
                                                        double layer_width, const Point& direction, int mode,
                                                        double min_cos, double min_coeff, double max_coeff,
                                                        AB_UM<double, double>& thick, AB_UM<double, double>& widths);

  // One enhanced macro element per run of the macro-node track, through the corners of the
  // filament around each point; each element then reads its parameters from the input and
  // generates its elements. 0 when the track holds no macro nodes or does not exist.
  static int construct_gcode_model(const Point& direction, int use_type, const CString& track_name,
                                   double thickness, double layer_width, double min_rel_height,
                                   double max_rel_height, int shape, int sub_melement_counter);
  // The neighbours across the joint of a run whose ends meet (within 0.2 thickness); 1 when set.
  static int try_close_gcode_segment(int use_type, double thickness, int position, const Point& point,
                                     const AB_UM<int, int>& track, ZKFEModelGenerate& generator, int& previous,
                                     int& next);
  // The half-width offset of a track point across the mean direction of its segments.
  static int generate_dwidth_vector(int use_type, const Point& direction, double layer_width, const Point& point,
                                    int previous, int next, ZKFEModelGenerate& generator, Point& offset);

  // The cities of the track list (printed segments or points, kind 4 or 8) in track order;
  // 0 when there is no list or nothing to order. A negative id is an input error.
  static int assemble_cities(const CString& track_name, std::deque<ZKCity>& cities, int kind, unsigned macro_nodes);
  // OPTIMIZE_TRACK: orders the track list for the shortest layer and reports its length.
  static void optimize_track(const CString& track_name, int city_kind, int use_type, int reverse_printing,
                             int verbose, const ZKFunction* delay, double velocity, int k);
  // Writes the tour back into the track list; a segment travelled backwards ends negated.
  static int disassemble_cities(const std::deque<ZKCity>& tour, const CString& track_name, int kind,
                                unsigned macro_nodes);

  // Writes the layer path of the items for every layer between the relative heights as
  // a G-code program (appending to the file when append is non-zero). Track points are
  // positions in the model's node table or, for macro-node tracks, in the generator's.
  void export_gcode_track_points(const std::deque<GCodeItem>& items, int append, ZKFEModel* model) const;
  // Error 318 unless the layers between the relative heights are finitely many: both
  // heights finite (the defaults are "no limit") and a positive THICKNESS.
  void check_gcode_layer_range() const;
  // Coordinates of the track point at the (1-based) position; zeros when out of range.
  Point get_track_point_coords(int position, ZKFEModel* model) const;
};
