// The shader node through the real module, as the host drives it: defaults,
// the render snapshot, missing containers, and Output per sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "api_vector.h"
#include "c4d_api.h"
#include "reflectance.h"
#include "runtime/host_table.h"
#include "shader/fresnel_shader.h"
#include "test_support.h"

// The tests' own copy of the api's entry (orvane_hosted).
extern "C" int32_t ORV_CALL c4d_main(int32_t action, void *arg1, void *arg2, void *arg3);

namespace orvane::test {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Show(float x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g (%a)", static_cast<double>(x), static_cast<double>(x));
  return text;
}

// All three components are `expected`, bit for bit.
void ExpectGrey(float expected, const OrvVector &colour) {
  for (const float component : {colour.x, colour.y, colour.z})
    EXPECT_EQ(Bits(expected), Bits(component))
        << "expected a grey of " << Show(expected) << ", saw " << Show(component);
}

// The reflectance at normal incidence for an index as the node squares it.
float NormalIncidence(float ior) {
  const float square = ior * ior;
  return static_cast<float>(Fresnel(LVector{0, 0, 1}, LVector{0, 0, 1}, static_cast<double>(square)));
}

class ShaderNodeTest : public ::testing::Test {
protected:
  std::unique_ptr<Module> module = StartedModule();
};

// A node object of the module's shader driven through the shader's record
// directly, in whatever order the test calls, where the host's nodes refuse
// a call out of the contract's order: how a test holds the module to what
// it does there. Its calls are handed the handle of a node the host made,
// and so that node's container, since the module's calls back into the host
// are checked against the host's live nodes.
class OutOfOrderNode {
public:
  explicit OutOfOrderNode(const ShaderNode &lender)
      : record_(lender.shader().record), object_(record_.alloc(record_.allocator)), handle_(Handle(lender)) {}
  ~OutOfOrderNode() {
    if (object_ != nullptr) record_.destructor(object_);
  }
  OutOfOrderNode(const OutOfOrderNode &) = delete;
  OutOfOrderNode &operator=(const OutOfOrderNode &) = delete;

  bool allocated() const { return object_ != nullptr; }
  // From now on the calls are handed the handle of lender instead.
  void Lend(const ShaderNode &lender) { handle_ = Handle(lender); }

  int32_t Init() { return record_.init(object_, handle_); }
  int32_t InitRender() { return record_.init_render(object_, handle_, nullptr); }
  void FreeRender() { record_.free_render(object_, handle_); }
  OrvVector Shade(const OrvLVector &normal, const OrvLVector &direction) const {
    const SampleRecords records = RecordsOf(VolumeSample(0.0f, 0, normal, direction));
    OrvVector colour{};
    record_.output(object_, handle_, &records.channel, &colour);
    return colour;
  }

private:
  static OrvNode *Handle(const ShaderNode &node) { return const_cast<OrvNode *>(node.handle()); }

  OrvShaderPlugin record_;
  OrvNodeObject *object_;
  OrvNode *handle_;
};

TEST_F(ShaderNodeTest, InitWritesTheDefaults) {
  const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
  EXPECT_TRUE(node->initialised());
  EXPECT_EQ(0x3FCCCCCDu, Bits(node->GetReal(kIorId, 0.0f)));
  EXPECT_TRUE(node->Holds(kInvertId));
  EXPECT_EQ(0, node->GetInteger(kInvertId, 7));
}

TEST_F(ShaderNodeTest, InitOverwritesWhatTheContainerHeld) {
  const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
  OutOfOrderNode raw(*node);
  ASSERT_TRUE(raw.allocated());
  node->SetReal(kIorId, 3.0f);
  node->SetBool(kInvertId, 1);
  EXPECT_EQ(1, raw.Init());
  EXPECT_EQ(0x3FCCCCCDu, Bits(node->GetReal(kIorId, 0.0f)));
  EXPECT_EQ(0, node->GetInteger(kInvertId, 7));
}

TEST_F(ShaderNodeTest, OutputGivesTheGreyOfEachSample) {
  const float plain = NormalIncidence(1.6f);
  const float inverted =
      static_cast<float>(1.0 - Fresnel(LVector{0, 0, 1}, LVector{0, 0, 1}, static_cast<double>(1.6f * 1.6f)));
  const struct {
    const char *what;
    float ior;
    int32_t invert;
    OrvLVector normal, direction;
    float expected;
  } cases[] = {
      {"default index, normal incidence", 1.6f, 0, {0, 0, 1}, {0, 0, -1}, plain},
      {"inverted", 1.6f, 1, {0, 0, 1}, {0, 0, -1}, inverted},
      {"back face: the normal reversed", 1.6f, 0, {0, 0, -1}, {0, 0, -1}, plain},
      {"back face, inverted", 1.6f, 1, {0, 0, -1}, {0, 0, -1}, inverted},
      {"unnormalised vectors", 1.6f, 0, {0, 0, 5}, {0, 0, -3}, plain},
      {"a negative index squares like a positive one", -1.6f, 0, {0, 0, 1}, {0, 0, -1}, plain},
      {"any nonzero invert value means on", 1.6f, -5, {0, 0, 1}, {0, 0, -1}, inverted},
      {"n 1.5: the table's 0.04", 1.5f, 0, {0, 0, 1}, {0, 0, -1}, 0.04f},
      {"n 2: the table's 1/9", 2.0f, 0, {0, 0, 1}, {0, 0, -1}, static_cast<float>(1.0 / 9.0)},
      {"normal perpendicular to the ray", 1.6f, 0, {1, 0, 0}, {0, 0, -1}, 1.0f},
      {"perpendicular, inverted", 1.6f, 1, {1, 0, 0}, {0, 0, -1}, 0.0f},
      {"zero normal", 1.6f, 0, {0, 0, 0}, {0, 0, -1}, 1.0f},
      {"zero ray direction", 1.6f, 0, {0, 0, 1}, {0, 0, 0}, 1.0f},
      {"zero normal, inverted", 1.6f, 1, {0, 0, 0}, {0, 0, -1}, 0.0f},
      {"matched media, perpendicular: no boundary, no reflection", 1.0f, 0, {1, 0, 0}, {0, 0, -1}, 0.0f},
      {"matched media, zero normal, inverted", 1.0f, 1, {0, 0, 0}, {0, 0, -1}, 1.0f},
      {"index 0 at normal incidence: everything reflects", 0.0f, 0, {0, 0, 1}, {0, 0, -1}, 1.0f},
      {"total internal reflection", 0.75f, 0, {0.0, 1.0, 0.1}, {0, 0, -1}, 1.0f},
      {"non-finite normal: black", 1.6f, 0, {kNaN, 0, 1}, {0, 0, -1}, 0.0f},
      {"non-finite normal, inverted: still black", 1.6f, 1, {0, kInf, 1}, {0, 0, -1}, 0.0f},
      {"non-finite direction: black", 1.6f, 1, {0, 0, 1}, {0, 0, -kInf}, 0.0f},
      {"NaN index: black", static_cast<float>(kNaN), 1, {0, 0, 1}, {0, 0, -1}, 0.0f},
      {"an index whose square overflows: a mirror", 1e20f, 0, {0, 0, 1}, {0, 0, -1}, 1.0f},
      {"the mirror inverted", -1e20f, 1, {0, 0, 1}, {0, 0, -1}, 0.0f},
      {"infinite index: a mirror", static_cast<float>(kInf), 0, {0, 1, 1}, {0, 0, -1}, 1.0f},
      {"a normal whose square overflows", 1.6f, 0, {0, 0, 1e155}, {0, 0, -1}, plain},
      {"a direction whose square underflows", 1.6f, 0, {0, 0, 1}, {0, 0, -1e-170}, plain},
      {"a subnormal normal", 1.6f, 0, {0, 0, 0x1p-1074}, {0, 0, -1}, plain},
      {"both extreme, the normal along the ray", 1.6f, 1, {0, 0, -3e-200}, {0, 0, 7e200}, inverted},
      {"huge components that overflow only squared",
       1.6f,
       0,
       {1e300, 0, 1e300},
       {-1e-300, 0, -1e-300},
       plain},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
    node->SetReal(kIorId, c.ior);
    node->SetBool(kInvertId, c.invert);
    EXPECT_EQ(0, node->InitRender());
    ExpectGrey(c.expected, Shade(*node, c.normal, c.direction));
    node->FreeRender();
  }
}

TEST_F(ShaderNodeTest, SamplesWithoutASurfaceOrRayAreBlack) {
  for (const int32_t invert : {0, 1}) {
    const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
    node->SetBool(kInvertId, invert);
    node->InitRender();
    ExpectGrey(0.0f, ShadeSample(*node, SampleLine{}));
    ExpectGrey(0.0f, ShadeSample(*node, RaylessSample(1.6f, invert, OrvLVector{0, 0, 1})));
  }
}

TEST_F(ShaderNodeTest, TheGreyIsClampedIntoZeroToOne) {
  // Near grazing incidence: the re-normalised normal leaves a cosine of
  // -2^-54, where the reflectance is 1.0000000000000004 and one minus it
  // -4.4e-16.
  const OrvLVector normal{0x1.a5a52e8137c64p-2, -0x1.a1554a6cc83bcp-2, -0x1.82f8caca14cf4p-2};
  const OrvLVector direction{-0x1.c871bdce31021p-2, -0x1.633c1da61e79cp-2, -0x1.c8f221b41918dp-4};
  const LVector d = Normalize(ApiVector(direction));
  const double unclamped = Fresnel(Negate(d), Normalize(FaceForward(Normalize(ApiVector(normal)), d)),
                                   static_cast<double>(1.6f * 1.6f));
  ASSERT_GT(unclamped, 1.0);
  for (const int32_t invert : {0, 1}) {
    const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
    node->SetBool(kInvertId, invert);
    node->InitRender();
    ExpectGrey(invert ? 0.0f : 1.0f, Shade(*node, normal, direction));
  }
}

TEST(UnitGrey, IsFiniteInZeroToOneWithEqualComponents) {
  const struct {
    const char *what;
    OrvVector colour;
    bool grey;
  } cases[] = {
      {"black", {0, 0, 0}, true},
      {"white", {1, 1, 1}, true},
      {"a grey", {0.25f, 0.25f, 0.25f}, true},
      {"above one", {1.0000001f, 1.0000001f, 1.0000001f}, false},
      {"below zero", {-0x1p-149f, -0x1p-149f, -0x1p-149f}, false},
      {"NaN", {static_cast<float>(kNaN), static_cast<float>(kNaN), static_cast<float>(kNaN)}, false},
      {"infinite", {static_cast<float>(kInf), static_cast<float>(kInf), static_cast<float>(kInf)}, false},
      {"unequal components", {0.5f, 0.5f, 0.50000006f}, false},
      {"zeros of two signs", {0.0f, -0.0f, 0.0f}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.grey, IsUnitGrey(c.colour));
  }
}

TEST_F(ShaderNodeTest, OutputSeesParameterChangesOnlyAfterInitRender) {
  const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
  OutOfOrderNode raw(*node);
  ASSERT_TRUE(raw.allocated());
  raw.Init();
  node->SetReal(kIorId, 1.5f);
  raw.InitRender();
  node->SetReal(kIorId, 2.0f);
  node->SetBool(kInvertId, 1);
  ExpectGrey(0.04f, raw.Shade({0, 0, 1}, {0, 0, -1}));
  raw.FreeRender();
  ExpectGrey(0.04f, raw.Shade({0, 0, 1}, {0, 0, -1}));
  raw.InitRender();
  ExpectGrey(static_cast<float>(1.0 - 1.0 / 9.0), raw.Shade({0, 0, 1}, {0, 0, -1}));
  raw.FreeRender();
}

TEST_F(ShaderNodeTest, BeforeTheFirstInitRenderOutputUsesTheDefaults) {
  const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
  OutOfOrderNode raw(*node);
  ASSERT_TRUE(raw.allocated());
  raw.Init();
  node->SetReal(kIorId, 2.0f);
  ExpectGrey(NormalIncidence(1.6f), raw.Shade({0, 0, 1}, {0, 0, -1}));
}

TEST_F(ShaderNodeTest, ANodeWithoutAContainerIsLeftAlone) {
  const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId, /*with_container=*/false);
  EXPECT_FALSE(node->initialised());
  EXPECT_EQ(0, node->InitRender());
  ExpectGrey(NormalIncidence(1.6f), Shade(*node, {0, 0, 1}, {0, 0, -1}));
}

TEST_F(ShaderNodeTest, InitRenderWithoutAContainerKeepsTheLastSnapshot) {
  const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
  const std::shared_ptr<ShaderNode> bare = module->NewNode(kFresnelId, /*with_container=*/false);
  OutOfOrderNode raw(*node);
  ASSERT_TRUE(raw.allocated());
  raw.Init();
  node->SetReal(kIorId, 1.5f);
  node->SetBool(kInvertId, 1);
  raw.InitRender();
  // The same object, now handed a node that has no container.
  raw.Lend(*bare);
  EXPECT_EQ(0, raw.InitRender());
  ExpectGrey(0.96f, raw.Shade({0, 0, 1}, {0, 0, -1}));
  raw.FreeRender();
}

TEST_F(ShaderNodeTest, TheIndexIsSquaredInSinglePrecision) {
  // 1.6f squared in single precision is 2.5600001811981201; squared exactly it
  // would be 2.5600000762939459, a different reflectance.
  const double single = static_cast<double>(1.6f * 1.6f);
  const double exact = static_cast<double>(1.6f) * static_cast<double>(1.6f);
  ASSERT_NE(Bits(single), Bits(exact));
  const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
  node->InitRender();
  const OrvLVector n{0.3, 0.4, 1.0}, d{0.1, -0.2, -1.0};
  const LVector unit_n = Normalize(ApiVector(n)), unit_d = Normalize(ApiVector(d));
  const float expected = static_cast<float>(Fresnel(Negate(unit_d), Normalize(unit_n), single));
  ExpectGrey(expected, Shade(*node, n, d));
}

TEST_F(ShaderNodeTest, NodesAreReleasedThroughTheHost) {
  const size_t before = module->accounting().live_allocations();
  {
    const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
    EXPECT_EQ(before + 1, module->accounting().live_allocations());
  }
  EXPECT_EQ(before, module->accounting().live_allocations());
}

// While it lives, the table the module was given answers every mem_alloc
// with null, as a host out of memory does; then it is as it was.
class HostOutOfMemory {
public:
  explicit HostOutOfMemory(const Module &module)
      : table_(const_cast<OrvHostTable &>(*module.table())), kept_(table_.mem_alloc) {
    table_.mem_alloc = NoMemory;
  }
  ~HostOutOfMemory() { table_.mem_alloc = kept_; }
  HostOutOfMemory(const HostOutOfMemory &) = delete;
  HostOutOfMemory &operator=(const HostOutOfMemory &) = delete;

private:
  static void *ORV_CALL NoMemory(const OrvHostTable *, uintptr_t, const char *, int32_t) { return nullptr; }

  OrvHostTable &table_;
  decltype(OrvHostTable::mem_alloc) kept_;
};

TEST_F(ShaderNodeTest, AllocReturnsNullWhenTheHostHasNoMemory) {
  {
    const HostOutOfMemory exhausted(*module);
    EXPECT_EQ("the allocator of shader " + std::to_string(kFresnelId) + " returned null",
              ErrorOf<HostError>([&] { module->NewNode(kFresnelId); }));
  }
  // Nothing was left half made: the next node is whole, and the end finds
  // nothing held.
  EXPECT_TRUE(module->NewNode(kFresnelId)->initialised());
  EXPECT_TRUE(module->Shutdown().empty());
}

// Without a host (before system init, after the end) a container's reads
// answer their presets and its writes do nothing, as GetDataInstance and
// String already do, instead of calling through a null table.
// The host keeps a node's calls in the contract's order: one out of it is
// refused before it reaches the module, whose fixture traps on any, and a
// node disposed of while it renders ends the render first.
TEST(CallOrder, TheHostRefusesACallOutOfOrder) {
  const std::unique_ptr<Module> module = StartedModule(Fixture("render_table"));
  const int32_t id = module->FirstShader().id;
  const auto output = [](ShaderNode &node) { Shade(node, {0, 0, 1}, {0, 0, -1}); };
  const auto nothing = [](ShaderNode &) {};
  const std::string order = ", out of the contract's order";
  const struct {
    const char *what;
    std::function<void(ShaderNode &)> before, refused;
    std::string error;
  } cases[] = {
      {"Init again", nothing, [](ShaderNode &n) { n.Init(); },
       "the host called Init on a node between renders" + order},
      {"Output before a render", nothing, output, "the host called Output on a node between renders" + order},
      {"FreeRender before a render", nothing, [](ShaderNode &n) { n.FreeRender(); },
       "the host called FreeRender on a node between renders" + order},
      {"InitRender during a render", [](ShaderNode &n) { n.InitRender(); },
       [](ShaderNode &n) { n.InitRender(); }, "the host called InitRender on a node during a render" + order},
      {"Output after the render",
       [](ShaderNode &n) {
         n.InitRender();
         n.FreeRender();
       },
       output, "the host called Output on a node between renders" + order},
      {"InitRender after the destructor", [](ShaderNode &n) { n.Dispose(); },
       [](ShaderNode &n) { n.InitRender(); },
       "the host called InitRender on a node after the destructor" + order},
      {"Output after the destructor", [](ShaderNode &n) { n.Dispose(); }, output,
       "the host called Output on a node after the destructor" + order},
  };
  const size_t before = module->accounting().live_allocations();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::shared_ptr<ShaderNode> node = module->NewNode(id);
    c.before(*node);
    EXPECT_EQ(c.error, ErrorOf<CallOrderError>([&] { c.refused(*node); }));
  }
  {
    // Allocated and never initialised: no render begins.
    ShaderNode allocated(module->FirstShader(), /*with_container=*/true);
    EXPECT_EQ("the host called Output on a node before Init" + order,
              ErrorOf<CallOrderError>([&] { output(allocated); }));
    EXPECT_EQ("the host called InitRender on a node before Init" + order,
              ErrorOf<CallOrderError>([&] { allocated.InitRender(); }));
  }
  // Disposed of while rendering: FreeRender first gives the render's table
  // back, and the module sees no destructor during a render.
  const std::shared_ptr<ShaderNode> node = module->NewNode(id);
  EXPECT_EQ(ORV_RENDER_OK, node->InitRender());
  output(*node);
  node->Dispose();
  EXPECT_FALSE(node->rendering());
  EXPECT_EQ(before, module->accounting().live_allocations());
  EXPECT_TRUE(module->accounting().diagnostics().empty());
}

TEST(ApiContainer, WithoutAHostReadsAnswerThePreset) {
  ASSERT_EQ(nullptr, ApiHost()) << "the tests' own copy of the api is never started";
  OrvContainer storage;
  BaseContainer *container = reinterpret_cast<BaseContainer *>(&storage);
  container->SetReal(kIorId, 2.0f);
  container->SetBool(kInvertId, TRUE);
  EXPECT_EQ(1.5f, container->GetReal(kIorId, 1.5f));
  EXPECT_EQ(FALSE, container->GetBool(kInvertId, FALSE));
}

// A String that outlives the module's end (one kept in a static, say) is
// copied into and measured without a host as one the host could not create:
// nothing happens, and its length is 0.
TEST(ApiString, AfterTheEndCopiesAndLengthsDoNothing) {
  ASSERT_EQ(nullptr, ApiHost()) << "the tests' own copy of the api is never started";
  HostServices services;
  services.main_thread = std::this_thread::get_id();
  HostContext context;
  InitHostTable(context, services);
  services.state = TableState::Open;
  ASSERT_EQ(ORV_ANSWER_OK, c4d_main(ORV_ACTION_SYSTEM_INIT, &context.table, nullptr,
                                    const_cast<char *>("plugin/orvane.so")));
  String kept("kept"), copy;
  copy = kept;
  EXPECT_EQ(4, copy.GetLength());
  ASSERT_EQ(ORV_ANSWER_OK, c4d_main(ORV_ACTION_END, nullptr, nullptr, nullptr));
  ASSERT_EQ(nullptr, ApiHost());
  const uint64_t calls = services.calls;
  copy = kept;
  EXPECT_EQ(0, copy.GetLength());
  EXPECT_EQ(calls, services.calls.load()) << "the table was called after the end";
}

} // namespace
} // namespace orvane::test
