#include "render/preview.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "render/degrees.h"
#include "render/label_font.h"
#include "runtime/render_records.h"
#include "runtime/shader_node.h"
#include "shader/fresnel_shader.h"
#include "support/numbers.h"
#include "support/splitmix.h"
#include "support/thread_group.h"
#include "support/vec3.h"

namespace orvane {

namespace {

constexpr int kTile = 32;
constexpr double kBackground = 0.18; // linear mid-grey
constexpr uint8_t kLabelGrey = 235;  // sRGB, light over the background

struct Sphere {
  OrvLVector centre;
  double radius;
  const ShaderNode *node;
};

// Where a scene's camera is and what it sees.
struct Scene {
  OrvLVector eye;
  double tan_half_height; // of the vertical field of view
  std::vector<Sphere> spheres;
};

// The nearest t > 0 at which eye + t·d meets the sphere, or a negative.
double Hit(const Sphere &s, OrvLVector eye, OrvLVector d) {
  const OrvLVector o = Sub(eye, s.centre);
  const double a = Dot(d, d), b = Dot(d, o), c = Dot(o, o) - s.radius * s.radius;
  const double discriminant = b * b - a * c;
  if (discriminant < 0.0) return -1.0;
  const double root = std::sqrt(discriminant);
  const double near = (-b - root) / a;
  return near > 1e-9 ? near : (-b + root) / a;
}

// The grey one ray sees: the shader's on the nearest sphere, else the
// background. The shading normal is the renderer's geometric one, from the
// centre to the hit, not normalised; the direction is the camera ray's.
double Trace(const Scene &scene, OrvLVector d, bool flip) {
  const Sphere *nearest = nullptr;
  double best = INFINITY;
  for (const Sphere &s : scene.spheres) {
    const double t = Hit(s, scene.eye, d);
    if (t > 0.0 && t < best) {
      best = t;
      nearest = &s;
    }
  }
  if (nearest == nullptr) return kBackground;
  const OrvLVector normal = Sub(Add(scene.eye, Scale(d, best)), nearest->centre);
  const SampleRecords sample(flip ? Scale(normal, -1.0) : normal, d);
  return nearest->node->Output(sample.channel).x;
}

// Sample positions inside a pixel: N-rooks, one per row and column of an
// N×N grid, jittered inside its cell, from a seed of the pixel alone so that
// the image does not depend on the threads.
void PixelSamples(int px, int py, int n, std::vector<double> &xs, std::vector<double> &ys) {
  xs.assign(static_cast<size_t>(n), 0.5);
  ys.assign(static_cast<size_t>(n), 0.5);
  if (n == 1) return;
  SplitMix64 random{Mix((static_cast<uint64_t>(px) << 32) ^ static_cast<uint64_t>(py) ^ 0x5EED)};
  auto next = [&random]() { return random.Unit(); };
  std::vector<int> column(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) column[static_cast<size_t>(i)] = i;
  for (int i = n - 1; i > 0; --i) {
    const int j = static_cast<int>(next() * (i + 1));
    std::swap(column[static_cast<size_t>(i)], column[static_cast<size_t>(j)]);
  }
  for (int i = 0; i < n; ++i) {
    xs[static_cast<size_t>(i)] = (i + next()) / n;
    ys[static_cast<size_t>(i)] = (column[static_cast<size_t>(i)] + next()) / n;
  }
}

Scene MakeScene(const PreviewOptions &options, const std::vector<std::shared_ptr<ShaderNode>> &nodes) {
  Scene scene;
  const double aspect = static_cast<double>(options.width) / options.height;
  if (options.scene == PreviewScene::Inside) {
    // Near the wall and looking along it, so the angles at which the rays
    // meet the inside run from head-on to grazing across the picture.
    scene.eye = OrvLVector{9.5, 0.0, 0.0};
    scene.tan_half_height = TanDegrees(35.0);
    scene.spheres.push_back(Sphere{OrvLVector{0, 0, 0}, 10.0, nodes.front().get()});
    return scene;
  }
  const size_t count = nodes.size();
  const double spacing = 2.4;
  for (size_t i = 0; i < count; ++i) {
    const double x = (static_cast<double>(i) - (static_cast<double>(count) - 1.0) / 2.0) * spacing;
    scene.spheres.push_back(Sphere{OrvLVector{x, 0, 0}, 1.0, nodes[i].get()});
  }
  // A long lens, far enough that the row fits across and the spheres fit up
  // and down, so that the spheres at the ends stay round.
  scene.tan_half_height = TanDegrees(8.0);
  const double half_width = (static_cast<double>(count) - 1.0) * spacing / 2.0 + 1.25;
  const double distance =
      std::max(half_width / (scene.tan_half_height * aspect), 1.25 / scene.tan_half_height) + 1.0;
  scene.eye = OrvLVector{0.0, 0.0, distance};
  return scene;
}

// One node per sphere, with the options' index and invert switch, ready to
// render.
std::vector<std::shared_ptr<ShaderNode>> RenderingNodes(Module &module, const PreviewOptions &options) {
  const RegisteredShader &shader = module.FirstShader();
  const FresnelParameters parameters = FresnelParametersOf(shader);
  std::vector<std::shared_ptr<ShaderNode>> nodes;
  const size_t spheres =
      options.iors.empty() || options.scene == PreviewScene::Inside ? 1 : options.iors.size();
  for (size_t i = 0; i < spheres; ++i) {
    std::shared_ptr<ShaderNode> node = module.NewNode(shader.id);
    if (!options.iors.empty()) node->SetReal(parameters.ior, options.iors[i]);
    if (options.invert) node->SetBool(parameters.invert, 1);
    node->InitRender();
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// The grey of one pixel: its samples' rays traced, their mean encoded.
uint8_t RenderPixel(const Scene &scene, const PreviewOptions &options, int px, int py,
                    std::vector<double> &xs, std::vector<double> &ys) {
  const double aspect = static_cast<double>(options.width) / options.height;
  PixelSamples(px, py, options.samples, xs, ys);
  double sum = 0.0;
  for (int i = 0; i < options.samples; ++i) {
    const double u =
        ((px + xs[static_cast<size_t>(i)]) / options.width * 2.0 - 1.0) * aspect * scene.tan_half_height;
    const double v = (1.0 - (py + ys[static_cast<size_t>(i)]) / options.height * 2.0) * scene.tan_half_height;
    sum += Trace(scene, OrvLVector{u, v, -1.0}, options.flip_normals);
  }
  return EncodeSrgb(sum / options.samples);
}

// Every pixel of image, in tiles that the render's threads take in turn,
// reporting the share done to options.progress meanwhile.
void RenderTiles(const Scene &scene, const PreviewOptions &options, GreyImage &image) {
  const int tiles_x = (options.width + kTile - 1) / kTile;
  const int tiles_y = (options.height + kTile - 1) / kTile;
  const int tiles = tiles_x * tiles_y;
  std::atomic<int> next_tile{0}, done_tiles{0};
  auto render_tiles = [&]() {
    std::vector<double> xs, ys;
    for (int tile = next_tile++; tile < tiles; tile = next_tile++) {
      const int x0 = (tile % tiles_x) * kTile, y0 = (tile / tiles_x) * kTile;
      for (int py = y0; py < std::min(y0 + kTile, options.height); ++py)
        for (int px = x0; px < std::min(x0 + kTile, options.width); ++px)
          image.pixels[static_cast<size_t>(py) * static_cast<size_t>(options.width) +
                       static_cast<size_t>(px)] = RenderPixel(scene, options, px, py, xs, ys);
      ++done_tiles;
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int threads = std::clamp(options.threads > 0 ? options.threads : static_cast<int>(cores), 1, tiles);
  ThreadGroup workers(threads, [&](int) { render_tiles(); });
  while (options.progress && done_tiles.load() < tiles) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    options.progress(static_cast<double>(done_tiles.load()) / tiles);
  }
  workers.Join();
}

// Where a sphere of a row lies in the image, in pixels: the row's spheres
// all have their centres on the x axis, and the camera looks down z at it.
struct SphereOutline {
  double centre_x;
  double bottom; // the lowest row its outline reaches
  double radius;
};

SphereOutline OutlineOf(const Scene &scene, const Sphere &sphere, const GreyImage &image) {
  // A screen tangent of 1 is this many pixels, across as up and down.
  const double pixels = image.height / 2.0 / scene.tan_half_height;
  const double depth = scene.eye.z - sphere.centre.z;
  // The outline's radius: the tangent of the half-angle it subtends.
  const double radius = sphere.radius / std::sqrt(depth * depth - sphere.radius * sphere.radius) * pixels;
  return SphereOutline{image.width / 2.0 + (sphere.centre.x - scene.eye.x) / depth * pixels,
                       image.height / 2.0 + radius, radius};
}

// Each sphere of a row labelled with its index, centred under it, in one
// size for all: as large as the room below the spheres and between them
// allows, up to a sixteenth of their radius; no labels where even the
// smallest does not fit.
void LabelSpheres(const Scene &scene, int32_t ior, GreyImage &image) {
  std::vector<std::string> labels;
  for (const Sphere &sphere : scene.spheres) labels.push_back(FormatFloat(sphere.node->GetReal(ior, 0.0f)));
  const SphereOutline first = OutlineOf(scene, scene.spheres.front(), image);
  double across = image.width;
  if (scene.spheres.size() > 1) across = OutlineOf(scene, scene.spheres[1], image).centre_x - first.centre_x;
  const double below = image.height - first.bottom;
  int scale = static_cast<int>(std::min(first.radius / 16.0, below / (kGlyphHeight + 3)));
  for (const std::string &label : labels)
    while (scale > 0 && LabelWidth(label, scale) > across * 0.9) --scale;
  if (scale < 1) return;
  for (size_t i = 0; i < labels.size(); ++i) {
    const SphereOutline outline = OutlineOf(scene, scene.spheres[i], image);
    const int left = static_cast<int>(std::lround(outline.centre_x)) - LabelWidth(labels[i], scale) / 2;
    const int top = static_cast<int>(std::ceil(outline.bottom)) + scale;
    DrawLabel(image, left, top, scale, labels[i], kLabelGrey);
  }
}

// The scene names a user may give, and the scene each names.
const struct {
  const char *name;
  PreviewScene scene;
} kScenes[] = {{"row", PreviewScene::Row}, {"inside", PreviewScene::Inside}};

} // namespace

std::optional<PreviewScene> SceneNamed(const std::string &name) {
  for (const auto &entry : kScenes)
    if (name == entry.name) return entry.scene;
  return std::nullopt;
}

const char *SceneName(PreviewScene scene) {
  for (const auto &entry : kScenes)
    if (scene == entry.scene) return entry.name;
  return "?";
}

GreyImage RenderPreview(Module &module, const PreviewOptions &options) {
  const std::vector<std::shared_ptr<ShaderNode>> nodes = RenderingNodes(module, options);
  const Scene scene = MakeScene(options, nodes);
  GreyImage image;
  image.width = options.width;
  image.height = options.height;
  image.pixels.assign(static_cast<size_t>(options.width) * static_cast<size_t>(options.height), 0);
  RenderTiles(scene, options, image);
  if (options.scene == PreviewScene::Row) LabelSpheres(scene, FresnelIorOf(module.FirstShader()), image);
  for (const auto &node : nodes) node->FreeRender();
  return image;
}

} // namespace orvane
