// Geometry, topology and shape quality of the mesh records: areas, volumes, normals and
// side tests; the edge, face or base quad of an element among parallel edges; quality
// measures on which the ideal element scores 1.
#pragma once

#include "Vmesh/vmesh_mesh.h"

// Measures. Normals are unit vectors; a degenerate face gets the zero vector and 0.
double vmesh_get_face_area(const vmesh_face_rec* face);
double vmesh_get_face_normal(const vmesh_face_rec* face, double normal[3]);
// The same for the triangle (a, b, c) given by its points.
double vmesh_get_triangle_normal(const double a[3], const double b[3], const double c[3], double normal[3]);
double vmesh_get_face_opposite_normal(const vmesh_face_rec* face, double normal[3]);
double vmesh_get_quad_normal(const vmesh_quad_rec* quad, double normal[3]);
double vmesh_get_quad_opposite_normal(const vmesh_quad_rec* quad, double normal[3]);
double vmesh_get_quad_area(const vmesh_quad_rec* quad);
double vmesh_get_tetra_volume(const vmesh_tetra_rec* tetra);
double vmesh_get_pyram_volume(const vmesh_pyram_rec* pyram);
// 1 when the point lies inside the face or quad seen along the surface normal at (u, v).
int vmesh_check_point_face_enclosure(const vmesh_face_rec* face, const double point[3], double u, double v);
int vmesh_check_point_quad_enclosure(const vmesh_quad_rec* quad, const double point[3], double u, double v);
// 1 when the segment node1-node2 lies on the region's side of a face around the edge.
int vmesh_check_duplicated_edge_region(vmesh_edge_rec* edge, vmesh_node_rec* node1, vmesh_node_rec* node2,
                                       vmesh_region_rec* region, int use_direction);

// Unit normal of the surface at (u, v): 1, or 0 and the zero vector where a derivative
// vanishes or the normal is undefined on the edge of the parameter square; inside the
// square an undefined normal ends the run (3643).
int vmesh_get_surface_normal(const vmesh_surface_rec* surface, double u, double v, double normal[3]);

// 1 when the node is joined by edges to node1 and node2 and to node3 or node4, directly or
// through further nodes joined to node1 and node2 (edges of other regions do not count).
int vmesh_search_edge_connection(vmesh_node_rec* node, vmesh_region_rec* region, vmesh_node_rec* node1,
                                 vmesh_node_rec* node2, vmesh_node_rec* node3, vmesh_node_rec* node4);

// Topology: the edge, face or quad of an element between given nodes.
vmesh_edge_rec* vmesh_get_face_edge(const vmesh_face_rec* face, vmesh_node_rec* node1, vmesh_node_rec* node2);
vmesh_edge_rec* vmesh_get_quad_edge(const vmesh_quad_rec* quad, vmesh_node_rec* node1, vmesh_node_rec* node2);
vmesh_edge_rec* vmesh_get_region_elem_edge(vmesh_region_rec* region, vmesh_node_rec* node1, vmesh_node_rec* node2);
vmesh_edge_rec* vmesh_get_pyram_edge(const vmesh_pyram_rec* pyram, vmesh_node_rec* node1, vmesh_node_rec* node2);
vmesh_edge_rec* vmesh_get_hexa_edge(const vmesh_hexa_rec* hexa, vmesh_node_rec* node1, vmesh_node_rec* node2);
vmesh_edge_rec* vmesh_get_wedge_edge(const vmesh_wedge_rec* wedge, vmesh_node_rec* node1, vmesh_node_rec* node2);
vmesh_edge_rec* vmesh_get_tetra_edge(const vmesh_tetra_rec* tetra, vmesh_node_rec* node1, vmesh_node_rec* node2);
vmesh_face_rec* vmesh_get_tetra_face(const vmesh_tetra_rec* tetra, vmesh_node_rec* node1, vmesh_node_rec* node2,
                                     vmesh_node_rec* node3, vmesh_edge_rec* edge23, vmesh_edge_rec* edge31,
                                     vmesh_edge_rec* edge12);
vmesh_face_rec* vmesh_get_common_face_tetra(vmesh_node_rec* node1, vmesh_node_rec* node2, vmesh_node_rec* node3,
                                            vmesh_edge_rec* edge23, vmesh_edge_rec* edge31, vmesh_edge_rec* edge12,
                                            vmesh_region_rec* region, vmesh_node_rec* node4);
vmesh_quad_rec* vmesh_get_pyram_quad(const vmesh_pyram_rec* pyram);
// The entity's unit normal at the face or quad: a normal stored in the entity, or the
// output filled in; null when none can be given.
const double* vmesh_get_face_entity_normal(const vmesh_face_rec* face, double normal[3]);
const double* vmesh_get_quad_entity_normal(const vmesh_quad_rec* quad, double normal[3]);

// Quality measures (1 for the ideal element, 0 degenerate, -1 folded where stated).
double vmesh_get_face_quality(const vmesh_face_rec* face, double* area);
double vmesh_get_face_oriented_quality(const vmesh_face_rec* face, const double* normal, double* area);
double vmesh_get_face_angle_quality(const vmesh_face_rec* face, double* smallest, double* largest, double angles[3]);
double vmesh_get_quad_quality(const vmesh_quad_rec* quad);
double vmesh_get_quad_oriented_quality(const vmesh_quad_rec* quad, const double* normal);
double vmesh_get_convex_quad_face_boundary_quality(const vmesh_quad_rec* quad, double* mean_doubled_area);
double vmesh_get_quad_map_shape(const vmesh_quad_rec* quad, double* smallest, double* largest, double angles[4]);
double vmesh_get_convex_quad_map_quality(const vmesh_quad_rec* quad);
double vmesh_get_quad_map_quality(const vmesh_quad_rec* quad);
double vmesh_get_tetra_quality(const vmesh_tetra_rec* tetra, double* volume);
double vmesh_get_tetra_shape_quality(const vmesh_tetra_rec* tetra, double* volume);
double vmesh_get_tetra_angle_quality(const vmesh_tetra_rec* tetra, double* smallest, double* largest, double angles[6]);
double vmesh_get_tetra_edge_ratio(const vmesh_tetra_rec* tetra);
double vmesh_get_pyram_quality(const vmesh_pyram_rec* pyram, double* volume);
double vmesh_get_pyram_shape_quality(const vmesh_pyram_rec* pyram, double* volume);
double vmesh_get_hexa_extrude_quality(vmesh_node_rec* const node[8]);
double vmesh_get_hexa_map_quality(vmesh_node_rec* const node[8]);
