// ZKPostProcess: the state of one post-processor view of the engine model (the shown
// result and its location kind, clipping, colour scale and iso levels, deformation,
// lighting and projection, per-node and per-element marks, caches of faces, outlines,
// display lists and vertex buffers) and the two drawing helpers it owns. The model
// shown is always the thread's current model.
//
// Declared here, beside the engine, because the generator's macro-element drawing
// reaches it; it is built into the main program.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElementSurfaceData.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKIdsMap/ZKIdsObjectMapUM.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKOutputRegister/ZKOutputDataIterator.h"
#include "ZKPostProcess/ZKGLVertexSave.h"
#include "ZKPostProcess/ZKVertexBufferCache.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKObject.h"

class COpenGLView;
class ZKFEModel;
class ZKElementGroup;
class ZKElement;
class ZKGlobalVector;
class ZKVMESHPostProcess;

class ZKPostProcess : public ZKObject {
  DECLARE_SERIAL(ZKPostProcess)

 public:
  static constexpr int32_t RENDER_NORMAL = 7168;  // GL_RENDER; other modes pick
  static constexpr int SCHEMA = 21;


  // How the output data reach the picture (one mode for all views): AUTOMATIC builds the
  // display lists and replays them, CACHED replays them only, DIRECT draws without
  // them, SUSPENDED draws no output data.
  enum { AUTOMATIC = 0, CACHED = 1, DIRECT = 2, SUSPENDED = 3 };
  static int32_t output_draw_mode;
  // The main frame's progress handler is pumping messages during an engine run.
  static int32_t in_progress_report;
  // Drawing from the model is allowed: no engine run, or inside a progress report.
  static bool drawing_allowed();

  typedef AO_UM<AB_UM<double, double>, AB_UM<double, double>&> PointList;
  typedef AO_UM<PointList, PointList&> PointLists;

  // ---- fields, in declared order ----
  AO_UM<AB_UM<double, double>, AB_UM<double, double>&> marked_points;
  COpenGLView* view = nullptr;
  AOp_UM<Op_UM<ZKObject*>> cached_objects;
  AO<ZKOutlineSurfaceData> outline_surfaces;
  AO<ZKOutlineSurfaceData> outline_surfaces_2;
  int32_t draw_undeformed = 0;
  int32_t draw_deformed = 0;
  int32_t draw_mode = 1;
  int32_t data_attr_id = 0;
  int32_t displacement_attr_id = 0;
  int32_t data_item = 0;
  ZKArraySmartIdIntervalHeap<int> element_selection;
  AB_UM<unsigned, unsigned> group_visibility;
  ZKSmartIdIntervalHeap<int> node_selection;
  int32_t clip_x_mode = 0, clip_y_mode = 0, clip_z_mode = 0, clip_value_mode = 0;
  double clip_x_max = 1e20, clip_x_min = -1e20, clip_y_max = 1e20, clip_y_min = -1e20, clip_z_max = 1e20,
         clip_z_min = -1e20;
  double clip_value_min = -1e20, clip_value_max = 1e20;
  int32_t font_size = 12;
  int32_t font_size_2 = 12;
  int32_t deformed_mesh_mode = 0;
  int32_t undeformed_mesh_mode = 0;
  int32_t free_aspect = 0;
  double deformation_factor = 0.1;
  int32_t relative_deformation = 1;
  double model_extent = 0.0;
  double displacement_extent = 0.0;
  int32_t legend_shown = 1;
  int32_t axes_mode = 2;
  int32_t annotations_on_top = 0;
  int32_t lighting_on = 0;
  int32_t depth_test = 0;
  int32_t redraw_flags = 0;
  int32_t render_option = 0;
  int32_t outline_grey = 0;
  double view_direction[3] = {-1.0, -1.0, -1.0};
  float light_position[3] = {100000.0f, 700000.0f, 500000.0f};
  double view_centre[3] = {-1e20, -1e20, 0.0};
  int32_t fix_centre = 0;
  int32_t fix_view = 0;
  double view_up[3] = {0.0, 0.0, 1.0};
  int32_t font_list_base = 0;
  int32_t font_list_base_2 = 0;
  float line_width = 1.0f;
  int32_t thick_lines = 0;
  float thick_line_width = 1.0f;
  int32_t scale_count = 5;
  AB_UM<double, double> scale_red, scale_green, scale_blue;
  double above_scale_colour[3] = {0.0, 1.0, 1.0};
  double below_scale_colour[3] = {0.749, 0.749, 0.749};
  double crack_section_colour[3] = {0.5, 0.5, 0.5};
  double crack_band_colour[3] = {0.1, 0.1, 0.1};
  AB_UM<int, int> scale_fixed;
  int32_t background = -2;
  double pan_x = 50.0, pan_y = 50.0;
  int32_t live_scroll = 1;
  int32_t is_3d = 0;
  ZKArrayIntervalHeap<int> draw_intervals;
  ZKOutputDataIterator data_iterator{0u};
  Op<ZKDataAttr*> current_data_attr;
  int32_t location_type = 1;
  double deformation_scale = 0.0;
  AB_UM<int, int> location_key;
  AB_UM<double, double> location_values;
  double model_box[6] = {0, 0, 0, 0, 0, 0};
  double displacement_box[6] = {0, 0, 0, 0, 0, 0};
  AB_UM<double, double> scale_values;
  double value_min = -1e20, value_max = 1e20;
  AB_UM<double, double> iso_levels;
  double view_radius = 5e-11;
  int32_t cached_step = -1, cached_iteration = -1;
  double cached_time = 0.0;
  int32_t cached_data_attr_id = -1, cached_data_item = -1;
  int32_t cached_active_count = 0;
  double ortho_factors[6] = {-1.0, 1.0, 1.0, -1.0, -100.0, 100.0};
  double rotation[3] = {0.0, 0.0, 0.0};
  double applied_rotation[3] = {0.0, 0.0, 0.0};
  RCV axis_x, axis_y, axis_z;
  RM work_matrix;
  RM saved_projection, saved_modelview;
  RCV work_vector;
  RM zoom_projection;
  double zoom = 1.0;
  double translation[3] = {0.0, 0.0, 0.0};
  double scale_xyz[3] = {1.0, 1.0, 1.0};
  int32_t clip_plane_flag = 0;
  int32_t clip_plane_count = 6;
  int32_t clip_plane_mask = 0;
  RM clip_planes;
  PointLists clip_plane_points;
  int32_t outline_mode = 1;
  int32_t cull_back_faces = 1;
  int32_t cut_planes_on = 1;
  int32_t cut_plane_option = 0;
  PointLists cut_planes;
  PointLists clip_plane_points_2;
  AO_UM<AB_UM<int, int>, AB_UM<int, int>&> face_data_index;
  AB_UM<unsigned, unsigned> node_flags;
  AO_UM<AB_UM<unsigned, unsigned>, AB_UM<unsigned, unsigned>&> element_flags;
  ZKVMESHPostProcess* vmesh_post_process = nullptr;  // owned; always there
  ZKGLVertexSave vertex_save;
  int32_t render_mode = RENDER_NORMAL;
  double grid_plane[4] = {0.0, 0.0, 1.0, 0.0};
  RM rotation_matrix, rotation_matrix_2;
  double grid_origin[3] = {0.0, 0.0, 0.0};
  double grid_spacing[3] = {1.0, 1.0, 1.0};
  int32_t grid_shown = 0;
  int32_t grid_option = 0;
  int32_t discrete_bands = 0;
  int32_t iso_subdivisions = 2;
  double value_tolerance = 1e-10;
  int32_t crack_mode = 0;
  int32_t auto_crack_width_scale = 1;
  double crack_width_max = 0.0, crack_width_min = 0.0;
  double crack_width_scale = 1.0;
  double crack_offset_factor = 0.0;
  int32_t max_cracks = 3;
  double min_crack_width = 0.0;
  int32_t show_nodes = 0;
  int32_t show_rigid_bodies = 0;
  int32_t double_buffer = 1;
  int32_t display_list = 0, display_list_2 = 0;
  int32_t draw_flags = 0;
  int32_t extras_flags = 0;
  int32_t ctrl_down = 0;
  ZKIdsObjectMapUM<CString, CString&> name_ids;
  int32_t legend_width = 12;
  int32_t legend_inner_width = 9;
  int32_t legend_precision = 4;
  int32_t legend_inner_precision = 1;
  int32_t legend_flags = 0;
  int32_t legend_left_align = 0;
  ZKVertexBufferCache vbo_cache, vbo_cache_2;
  int32_t use_vbo = 0;
  int32_t current_shape = 0;
  int32_t surface_mode = 0;
  float transparency = 0.6f;
  int32_t limits_dirty = 1;
  int32_t axes_shown = 1;
  int32_t axes_option = 0;
  int32_t draw_both_states = 0;
  int32_t fill_cut_sections = 1, outline_cut_sections = 1;
  double feature_angle_cos = 0.96592582628906831;
  // The left edge in pixels of the legend last drawn (not kept in the archive).
  double legend_left_edge = 0.0;

  // ---- construction ----
  ZKPostProcess();
  explicit ZKPostProcess(COpenGLView* owner_view);
  ZKPostProcess(const ZKPostProcess&) = delete;
  ZKPostProcess& operator=(const ZKPostProcess&) = delete;
  ~ZKPostProcess() override;

  void Serialize(CArchive& ar) override;

  // Draws the text at (x, y, z) with the 256 glyph lists from list_base; nothing for a
  // zero base or a missing text.
  virtual void print_text_3d(int list_base, const char* text, double x, double y, double z);

  // ---- value access ----
  void get_node_displacement(ZKGlobalVector* displacements, ZKFEModel* model);
  void get_nodal_coords_and_val_ptr(int j, ZKFEModel* model, ZKGlobalVector* displacements, int group, int element,
                                    double*& value);
  // The shown item at location_key on the current attribute: 1 with the value, 0 when
  // the location or the item has none. Texts and characters give their id in name_ids.
  int read_location_value(double& value);
  // The model's "GlobalDispls" when the coordinates lack it, else null.
  static ZKGlobalVector* running_step_displacements(ZKFEModel* model);

  // ---- colours and element nodes ----
  void set_value_colour(const double* value, int immediate);
  void draw_element_node(int j, ZKFEModel* model, ZKGlobalVector* displacements, int group, int element, int a,
                         int b);
  void draw_element_node1(int a, int b, ZKFEModel* model, ZKGlobalVector* displacements, int group, int element);
  void draw_node_points(ZKFEModel* model);
  // The integration points of an element as spheres and labels (marks 8 and 16 of its
  // element_flags), in the configuration being drawn.
  void draw_element_ips(int group, int element, int group_user_id, int element_user_id);
  void integration_point_positions(ZKFEModel* model, int group, int element,
                                   std::vector<std::array<double, 3>>& points);
  // Reference position of a node, moved by its displacement in the deformed drawing.
  void node_position(ZKFEModel* model, ZKGlobalVector* displacements, int node, double p[3]);

  // ---- iso bands ----
  void find_band(double v, double b, double c, int& band, double& band_value);
  void calculate_iso_areas_points(const AB_UM<int, int>& nodes, const AB_UM<int, int>* mid_nodes, ZKFEModel* model,
                                  ZKGlobalVector* displacements, int group, int element, AB_UM<double, double>& values,
                                  AB_UM<int, int>& flags, AB_UM<double, double>& xs, AB_UM<double, double>& ys,
                                  AB_UM<double, double>& zs, double dx, double dy, double dz, double dvalue,
                                  int dflag);
  void calculate_iso_areas_points_2(const AB_UM<double, double>& in_x, const AB_UM<double, double>& in_y,
                                    const AB_UM<double, double>& in_z, const AB_UM<double, double>& in_values,
                                    AB_UM<double, double>& values, AB_UM<int, int>& flags, AB_UM<double, double>& xs,
                                    AB_UM<double, double>& ys, AB_UM<double, double>& zs);
  void refine_iso_outline(AB_UM<double, double>& values, AB_UM<int, int>& flags, AB_UM<double, double>& xs,
                          AB_UM<double, double>& ys, AB_UM<double, double>& zs);

  // ---- iso-band primitives ----
  void draw_banded_polyline(const AB_UM<double, double>& xs, const AB_UM<double, double>& ys,
                            const AB_UM<double, double>& zs, const AB_UM<double, double>& values);
  void draw_banded_element_edge(const AB_UM<int, int>& nodes, const AB_UM<int, int>* mid_nodes, ZKFEModel* model,
                                ZKGlobalVector* displacements, int group, int element);
  void draw_banded_triangle(const AB_UM<double, double>& xs, const AB_UM<double, double>& ys,
                            const AB_UM<double, double>& zs, const AB_UM<double, double>& values);
  void draw_banded_surface_triangle(int node_a, int node_b, ZKFEModel* model, ZKGlobalVector* displacements,
                                    int group, int element, double cx, double cy, double cz, double cvalue,
                                    int cflag);
  // Colour and vertex of one banded point.
  void emit_band_point(double x, double y, double z, double value, int has_value);

  // ---- faces ----
  void calculate_values_at_surf_centre(const AB_UM<int, int>& corners, const AB_UM<int, int>& mid_nodes,
                                       ZKFEModel* model, ZKGlobalVector* displacements, int group, int element,
                                       int shape, double& x, double& y, double& z, double& value, int& valid);
  void calculate_face_normal(int a, int b, int c, int group, int element, ZKFEModel* model, RCV& normal);
  int intersect_segment_with_plane(const double A[3], const double B[3], const double P[3], const double N[3],
                                   double X[3], double& t);

  // ---- legend and text ----
  // The legend and the information lines, in pixels from the viewport's top left.
  void draw_legend(COpenGLView* owner_view);
  // 256 glyph lists of a "Times New Roman" font of the height; a zero list base gets
  // new lists, a failed reservation leaves it 0.
  void create_font_lists(int height, int& list_base);
  double legend_deformation_scale() const;
  // The title whose rows the legend shows: the shown result's, else the view document's.
  CString legend_title(COpenGLView* owner_view) const;
  // Width in pixels of a text in the glyph font of the height.
  static int legend_text_width(int height, const std::string& text);
  static CString legend_time_text(double t);
  // The legend's name row (the title up to its first blank) and item row.
  static void legend_title_rows(const CString& title, CString& name, CString& item);

  // ---- output-data preparation ----
  int element_layout_changed(ZKFEModel* model);
  void prepare_all_output_data(ZKFEModel* model);
  void prepare_output_data(ZKFEModel* model, int outline, int all_elements);

  // ---- filter and limits ----
  int is_element_drawn(ZKFEModel* model, int group, int element);
  // Node i lies in one of the node ranges (first, last, step).
  bool node_selected(int i);
  // The limits of one render over the selected elements, into model_box,
  // displacement_box, value_min, value_max and the free ends of scale_values.
  void draw_limits(ZKFEModel* model);
  // current_data_attr becomes a copy of the shown attribute with its data at hand.
  void take_current_data_attr(ZKFEModel* model);

  // ---- scene render and the drawing passes ----
  // The whole picture into the current context.
  void render_scene();
  // One face in colour bands; 0 when its centre has no value (nothing drawn).
  int render_surface(ZKElementSurfaceData& face, ZKFEModel* model, int group, int element,
                     ZKGlobalVector* displacements);
  // A point surface: one vertex at the element's first node, coloured by its value.
  void render_surface_point(ZKFEModel* model, ZKGlobalVector* displacements, int group, int element);
  // The vertex of one node (marked drawn), in the no-value colour, always immediate.
  void draw_node_vertex(int node, ZKFEModel* model, ZKGlobalVector* displacements);
  // The element's faces (filled, or outlines when draw_flags lacks 4).
  void draw_element_faces(int group, int element, int type_index, ZKFEModel* model,
                          ZKGlobalVector* displacements, int crack_flag);
  // One configuration (draw_flags 1 undeformed, 3 deformed), through its display list.
  void draw_output_data(ZKFEModel* model);
  void draw_output_data_direct(ZKFEModel* model);
  void find_crack_width_range(ZKFEModel* model);

  // ---- annotations of nodes, elements and the scene ----
  // Spheres, numbers or values, support and load cones at the drawn nodes, element
  // labels and local axes; only in the undeformed node pass (draw_flags 1).
  void draw_annotations(ZKFEModel* model);
  // Dashed links from the drawn slaves of rigid bodies to their masters.
  void draw_rigid_body_links(ZKFEModel* model);
  void draw_inverse_rigid_bodies(ZKFEModel* model);
  // A cone of radius r = vmesh size, tip at location_values, along the direction.
  void draw_spring_symbol(const double direction[3], const double* value);
  // A closed frustum from a (radius ra) to b (radius rb).
  void draw_frustum(const double a[3], const double b[3], double ra, double rb);
  // The support (kind 0) or load (kind 1) symbol of dof j at the point; translated
  // says whether the translation symbol of the same axis was drawn.
  void draw_dof_symbol(const double p[3], int j, int kind, bool translated);
  void draw_axes_triad();
  // Black on the white background, else white.
  void set_text_colour() const;
  void draw_local_coordinate_system(ZKFEModel* model, int group, int element, ZKDataAttr* attr, double x, double y,
                                    double z);
  // Red dashed guide lines from the two nearest window corners to every marked point.
  void draw_marked_points();

  // ---- cut planes and section polygons ----
  void draw_cut_sections(ZKFEModel* model, int group, int element, ZKGlobalVector* solution);
  // The points where the plane (point, normal) crosses the element's edges, in the
  // order of its edge table; values of the shown result when asked.
  void calculate_section_points(ZKFEModel* model, int group, int element, ZKGlobalVector* solution,
                                const double point[3], const double normal[3], int& count, AB_UM<double, double>& x,
                                AB_UM<double, double>& y, AB_UM<double, double>& z, int with_values,
                                AB_UM<double, double>& values);
  void edge_point_value(int node_a, int node_b, int group, int element, double t, double& value);
  // One point as a sphere, two as a line, more as a convex polygon around their
  // centroid; 0 when three or more points cannot be ordered.
  int draw_section_polygon(const double normal[3], int count, const AB_UM<double, double>& x,
                           const AB_UM<double, double>& y, const AB_UM<double, double>& z, int with_values,
                           const float* colour, const AB_UM<double, double>& values, int fill, int outline);

  // ---- cracks ----
  void draw_cracks(ZKFEModel* model, int group, int element, ZKGlobalVector* solution, int mode);
  void draw_crack_bands(ZKElementSurfaceData& face, ZKFEModel* model, int group, int element,
                        ZKGlobalVector* solution, int mode);
  // The prepared face list of an element, null when there is none yet.
  AO<ZKElementSurfaceData>* face_list(int group, int element);

  // ---- helpers shared by the passes ----
  // Internal index of the element's j-th node (0 when it has none).
  static int element_node(ZKFEModel* model, int group, int element, int j);
  // Nodes of the element that are drawn.
  static int drawn_node_count(ZKFEModel* model, int group, int element);
  // The location key of element node j by location_type (kinds 1 to 3).
  void set_node_location_key(int group, int element, int j, int node);
  // The title a loaded view's document gets.
  CString document_title() const;

 private:
  void construct_defaults();
  void serialize_scalars(CArchive& ar, int version);
  void serialize_tail(CArchive& ar, int version);
  void fix_up_after_load();
  double value_slot = 0.0;
  void fit_limits_and_view(ZKFEModel* model, int& layout_changed, bool& limits_ran);
  void set_projection(const int viewport[4]);
  void apply_model_transformation();
  void compute_window_to_model(const int viewport[4]);
  void draw_axes_lines();
  void draw_warning_line(const char* text);
  void replay_cache(int list, ZKVertexBufferCache& cache);
  void draw_outline_edges(ZKFEModel* model, ZKGlobalVector* displacements);
  void draw_all_cut_sections(ZKFEModel* model, ZKGlobalVector* displacements);
  // The links of the drawn nodes of the rigid bodies (inverse: of the inverse ones).
  void draw_rigid_links(ZKFEModel* model, int inverse, ZKGlobalVector* displacements);
  void prepare_vertex_buffers(ZKVertexBufferCache& cache);
  void draw_face_record(ZKElementSurfaceData& face, ZKFEModel* model, int group, int element,
                        ZKGlobalVector* displacements);
  int element_pass(ZKFEModel* model, ZKGlobalVector* displacements, int j, int& i);
};

// Completes the colour scale between its fixed values and builds the band boundaries
// (subdivisions per interval) into levels when given; 0 when the fixed values are not
// ascending (nothing changed).
int interpolate_scale_values(AB_UM<double, double>& values, const AB_UM<int, int>& fixed, int subdivisions,
                             AB_UM<double, double>* levels);

// The point grid on grid_plane over three times the model box (grid_shown 1: x-y grid,
// 2: y-z, 3: x-z).
void draw_plane_grid(ZKPostProcess& post_process);

// One ordering record of a section point: its number and its angle about the normal.
struct ZKSectionAngle {
  int point;
  double angle;
};
int compare_section_angles(const ZKSectionAngle& a, const ZKSectionAngle& b);
// Orders count points by their angle about the normal around their centroid: 1 when
// done, 0 with fewer than 2 points or a point at the centroid.
int order_section_points(int count, const AB_UM<double, double>& x, const AB_UM<double, double>& y,
                         const AB_UM<double, double>& z, const double normal[3], std::vector<ZKSectionAngle>& order,
                         double centroid[3]);

// The part of the segment A-B inside the slab of the given thickness about the plane
// through G with the unit normal N: 1 with w0 <= w1 and their points, 0 (all zeros) when
// the segment misses it.
int intersect_segment_with_slab(const double A[3], const double B[3], const double G[3], const double N[3],
                                double thickness, double X0[3], double X1[3], double& w0, double& w1);
int intersect_segment_with_slab_2d(const double A[2], const double B[2], const double G[2], const double N[2],
                                   double thickness, double X0[2], double X1[2], double& w0, double& w1);

// Calls visit(node, list) for every rigid body (inverse 0: its master and slave list;
// 1: the inverse bodies' single node and list) of the load cases of the model's current
// step; a missing node list ends its load case, or only skips its body when
// skip_missing is set (the links of inverse bodies).
void zk_for_each_rigid_body(ZKFEModel* model, int inverse,
                            const std::function<void(int, const AB_UM<int, int>&)>& visit, bool skip_missing = false);

// The crack records of "CRACK_ATTRIBUTES" at the attribute's current location: item 1
// the number of cracks, item 2 the components of a crack normal (Dim), then per crack a
// record of Dim + 5 reals: the normal, the size, the opening and three stresses.
class ZKCrackRecords {
 public:
  explicit ZKCrackRecords(ZKDataAttr* attr) : a(attr) {}
  int count() const { return static_cast<int>(item(1)); }
  // Normal components of a record (3 when the attribute gives none or a wrong one).
  int dimension() const;
  // Crack k (1-based): its normal (components beyond the record's own 0), size and opening.
  void crack(int k, double normal[3], double& size, double& opening) const;
  double item(int k) const;

 private:
  ZKDataAttr* a;
};
