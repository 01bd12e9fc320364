// The G-code import of a print track with variable thickness (the layer beneath every
// point looked for along the track laid before it): a wavy wall of 2,500 to 20,000 points
// printed as one flat layer and as ten layers, with the layer spacing 0 (as the track
// command passes it) and 10 mm (as a macro element passes its thickness). Prints the
// time of each import and the time per point: a search that grows with the track shows
// as a time per point that grows with the points.
//
// Usage: Bench_GCodeTrackImport [largest point count (default 20000)]
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "MFC/ZKModuleStateData.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

using Point = ZKDigitalConcrete::Point;

// points positions in mm along a wave 20 mm high, split into `layers` layers 10 mm apart.
std::string wall(int points, int layers) {
  std::string g;
  const int per_layer = points / layers;
  char word[120];
  for (int layer = 1; layer <= layers; ++layer) {
    std::snprintf(word, sizeof word, "M41 G00 X0 Y0 Z%d\nM40", 10 * layer);
    g += word;
    for (int i = 1; i < per_layer; ++i) {
      std::snprintf(word, sizeof word, " G01 X%.3f Y%.3f Z%d\n", 2.0 * i, 20.0 * std::sin(0.05 * i), 10 * layer);
      g += word;
    }
  }
  return g;
}

double import_seconds(const std::string& file, double spacing) {
  zk_test::TextInput io;
  auto model = std::make_unique<ZKFEModel>();
  FE_Model_Ptr.set(model.get());
  io.set("TASK DIMENSION 3\nUNITS LENGTH \"m\" FORCE \"N\" MASS \"kg\" ;\n");
  model->process_zelto_format();
  (void)model->get_generator_ptr(1);
  const auto start = std::chrono::steady_clock::now();
  ZKDigitalConcrete::import_gcode_track_points(file.c_str(), "t", spacing, 0.05, -1.0, -1.0, 0.5, Point{0, 0, 1}, 2,
                                               0.707, 0.5, 1.5);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  model.reset();
  FE_Model_Ptr.set(nullptr);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  zk_register_calling_module("ZKBenchGCodeTrackImport");
  const int largest = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string file = "/tmp/bench_gcode_track_" + std::to_string(::getpid()) + ".gcode";
  std::printf("%8s %7s %8s %10s %14s\n", "points", "layers", "spacing", "seconds", "us per point");
  for (int points = 2500; points <= largest; points *= 2) {
    for (int layers : {1, 10}) {
      std::ofstream(file) << wall(points, layers);
      for (double spacing : {0.0, 0.01}) {
        const double s = import_seconds(file, spacing);
        std::printf("%8d %7d %8.3f %10.3f %14.2f\n", points, layers, spacing, s, 1e6 * s / points);
        std::fflush(stdout);
      }
    }
  }
  std::remove(file.c_str());
  return 0;
}
