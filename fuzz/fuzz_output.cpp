// Output over arbitrary bit patterns of the index, the invert flag, the
// normal and the direction: every grey is finite, in [0, 1], the same in all
// three components, and inverted it is one minus the plain grey, unless both
// are black.
#include <cstring>
#include <memory>

#include "fuzz_plugin.h"
#include "runtime/module.h"
#include "runtime/shader_node.h"
#include "samples/sample_records.h"
#include "shader/fresnel_shader.h"

namespace {

using namespace orvane;

struct Fixture {
  std::unique_ptr<Module> module;
  std::shared_ptr<ShaderNode> plain, other;
  int32_t ior = 0, invert = 0; // the parameters, as the description declares them
  Fixture() {
    module = Module::Load(fuzz::PluginFolder());
    module->StartOrThrow();
    const RegisteredShader &shader = module->FirstShader();
    const FresnelParameters parameters = FresnelParametersOf(shader);
    ior = parameters.ior;
    invert = parameters.invert;
    plain = module->NewNode(shader.id);
    other = module->NewNode(shader.id);
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Fixture fixture;
  struct Input {
    float ior;
    int32_t invert;
    OrvLVector normal, direction;
    uint8_t shape; // 0: a sample on a surface, 1: no volume data, 2: no ray
  } in{};
  if (size < sizeof in) return 0;
  std::memcpy(&in.ior, data, 4);
  std::memcpy(&in.invert, data + 4, 4);
  std::memcpy(&in.normal, data + 8, 24);
  std::memcpy(&in.direction, data + 32, 24);
  in.shape = data[56] % 3;

  fixture.plain->SetReal(fixture.ior, in.ior);
  fixture.plain->SetBool(fixture.invert, 0);
  fixture.other->SetReal(fixture.ior, in.ior);
  fixture.other->SetBool(fixture.invert, in.invert);
  fixture.plain->InitRender(&RenderSetup());
  fixture.other->InitRender(nullptr);
  SampleLine line = VolumeSample(in.ior, in.invert, in.normal, in.direction);
  if (in.shape == 1) line = SampleLine{};
  if (in.shape == 2) line = RaylessSample(in.ior, in.invert, in.normal);
  const OrvVector p = ShadeSample(*fixture.plain, line), q = ShadeSample(*fixture.other, line);
  if (!IsUnitGrey(p) || !IsUnitGrey(q)) __builtin_trap();
  if (in.invert == 0) {
    if (std::memcmp(&p, &q, sizeof p) != 0) __builtin_trap();
  } else if (!IsInvertedGrey(q.x, p.x)) {
    __builtin_trap();
  }
  fixture.plain->FreeRender();
  fixture.other->FreeRender();
  return 0;
}
