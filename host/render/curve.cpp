/*
 * Samples a shader's grey over angle and index into a CurveTable, then turns that table into CSV
 * text or an SVG or PNG file. Only the sampling touches the module; the writers work from the
 * table alone, so one table can serve several outputs. CurveCsv relies on rows of greys that
 * follow the order of iors and are as long as angles.
 */
#include "render/curve.h"

#include "render/curve_svg.h"
#include "render/degrees.h"
#include "runtime/shader_node.h"
#include "samples/sample_records.h"
#include "shader/fresnel_shader.h"
#include "support/numbers.h"
#include "support/output_file.h"
#ifdef ORVANE_WITH_CAIRO
#include "render/curve_cairo.h"
#endif

namespace orvane {

std::vector<float> DefaultCurveIors() { return {1.0f, 1.33f, 1.5f, 1.6f, 2.42f}; }

CurveTable SampleCurves(Module &module, const std::vector<float> &iors) {
  const RegisteredShader &shader = module.FirstShader();
  const int32_t ior_id = FresnelIorOf(shader);
  CurveTable table;
  table.iors = iors;
  // Counting in whole halves gives 181 exact angles, with no rounding error built up and 90 itself
  // included.
  for (int half = 0; half <= 180; ++half) table.angles.push_back(half * 0.5);
  for (const float ior : iors) {
    const std::shared_ptr<ShaderNode> node = module.NewNode(shader.id);
    node->SetReal(ior_id, ior);
    node->InitRender(&RenderSetup());
    std::vector<float> greys;
    for (const double angle : table.angles) {
      const SinCos theta = SinCosDegrees(angle);
      // The direction has unit length and runs against the normal: (0, 0, -1) at 0 degrees, (1, 0,
      // 0) at 90.
      greys.push_back(
          ShadeSample(*node, VolumeSample(ior, 0, OrvLVector{0, 0, 1}, OrvLVector{theta.sin, 0, -theta.cos}))
              .x);
    }
    node->FreeRender();
    table.greys.push_back(std::move(greys));
  }
  return table;
}

std::string CurveCsv(const CurveTable &table) {
  std::string csv = "angle";
  for (const float ior : table.iors) csv += ",n=" + FormatFloat(ior);
  csv += '\n';
  for (size_t k = 0; k < table.angles.size(); ++k) {
    csv += FormatNumber(table.angles[k]);
    for (const std::vector<float> &greys : table.greys) csv += "," + FormatFloat(greys[k]);
    csv += '\n';
  }
  return csv;
}

void WriteCurveSvg(const CurveTable &table, const CurveSize &size, const std::string &path) {
  WriteOutputFile(path, CurveSvg(table, size));
}

void WriteCurvePng(const CurveTable &table, const CurveSize &size, const std::string &path) {
#ifdef ORVANE_WITH_CAIRO
  // The plot is made in memory, then written whole or not at all.
  std::string bytes;
  try {
    bytes = CurvePng(table, size);
  } catch (const HostError &error) {
    // Rethrown to add the path, which CurvePng is never given.
    throw HostError("cannot write " + path + ": " + error.what());
  }
  WriteOutputFile(path, bytes);
#else
  (void)table;
  (void)size;
  (void)path;
  throw HostError("curve writes PNG only where cairo is available; use .svg");
#endif
}

} // namespace orvane
