#include "render/preview.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <thread>

#include "render/degrees.h"
#include "render/ior_label.h"
#include "render/label_font.h"
#include "runtime/shader_node.h"
#include "samples/sample_records.h"
#include "shader/fresnel_shader.h"
#include "support/splitmix.h"
#include "support/thread_group.h"
#include "support/vec3.h"

namespace orvane {

namespace {

constexpr int kTile = 32;
constexpr double kBackground = 0.18; // linear mid-grey
constexpr uint8_t kLabelGrey = 235;  // sRGB, light over the background
constexpr double kLeastLabelEm = 8;  // pixels: below it a label does not read

// A row in layout units: each sphere of radius 5 in a cell 12 wide (2
// between neighbours), 12 high, and below them 3 more for the labels, the
// baseline at 13.25 and the label's em 1.6 at most, as wide as 11 at most.
constexpr double kRadius = 5, kCell = 12, kRowHeight = 12, kLabelledHeight = 15;
constexpr double kBaseline = 13.25, kLabelEm = 1.6, kLabelWidth = 11;
// The least sphere in pixels across its radius: alone, and beside others
// (10 across, so that the 2 between neighbours are 2 pixels).
constexpr int kLeastRadiusAlone = 3, kLeastRadiusInARow = 5;

struct Sphere {
  OrvLVector centre;
  double radius;
  const ShaderNode *node;
};

// Where a scene's camera is and what it sees. A row is seen along -z by
// parallel rays, one pixel being 1/unit of the scene's units, the scene's
// origin at pixel origin_x, origin_y; the inside by a pinhole at eye.
struct Scene {
  bool parallel = false;
  double unit = 1, origin_x = 0, origin_y = 0;
  OrvLVector eye{0, 0, 0};
  double tan_half_height = 1; // of the pinhole's vertical field of view
  std::vector<Sphere> spheres;
};

struct Ray {
  OrvLVector origin, direction;
};

// The nearest t > 0 at which ray.origin + t·ray.direction meets the sphere,
// or a negative.
double Hit(const Sphere &s, const Ray &ray) {
  const OrvLVector o = Sub(ray.origin, s.centre), d = ray.direction;
  const double a = Dot(d, d), b = Dot(d, o), c = Dot(o, o) - s.radius * s.radius;
  const double discriminant = b * b - a * c;
  if (discriminant < 0.0) return -1.0;
  const double root = std::sqrt(discriminant);
  const double near = (-b - root) / a;
  return near > 1e-9 ? near : (-b + root) / a;
}

// The grey one ray sees: the shader's on the nearest sphere, else the
// background. The spheres are smooth, so the shading normal is the
// geometric one, from the centre to the hit, not normalised; the point is
// the hit, and the ray the camera's.
double Trace(const Scene &scene, const Ray &ray, bool flip) {
  const Sphere *nearest = nullptr;
  double best = INFINITY;
  for (const Sphere &s : scene.spheres) {
    const double t = Hit(s, ray);
    if (t > 0.0 && t < best) {
      best = t;
      nearest = &s;
    }
  }
  if (nearest == nullptr) return kBackground;
  SurfaceHit hit;
  hit.point = Add(ray.origin, Scale(ray.direction, best));
  const OrvLVector normal = Sub(hit.point, nearest->centre);
  hit.geometric_normal = hit.shading_normal = flip ? Scale(normal, -1.0) : normal;
  hit.ray_origin = ray.origin;
  hit.direction = ray.direction;
  const SampleRecords sample(hit);
  return nearest->node->Output(sample.channel).x;
}

// The camera's ray through the point (x, y) of the image, in pixels from its
// top-left corner.
Ray CameraRay(const Scene &scene, const PreviewOptions &options, double x, double y) {
  if (scene.parallel)
    return Ray{OrvLVector{(x - scene.origin_x) / scene.unit, (scene.origin_y - y) / scene.unit, 2 * kRadius},
               OrvLVector{0.0, 0.0, -1.0}};
  const double aspect = static_cast<double>(options.width) / options.height;
  const double u = (x / options.width * 2.0 - 1.0) * aspect * scene.tan_half_height;
  const double v = (1.0 - y / options.height * 2.0) * scene.tan_half_height;
  return Ray{scene.eye, OrvLVector{u, v, -1.0}};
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

size_t SphereCount(const PreviewOptions &options) {
  return options.iors.empty() || options.scene == PreviewScene::Inside ? 1 : options.iors.size();
}

// Each sphere's label: the index its node holds.
std::string LabelOf(const ShaderNode &node, int32_t ior) { return IorLabel(node.GetReal(ior, 0.0f)); }

// How a row sits in the image: pixels per layout unit, and the labels' em in
// pixels, 0 for none.
struct RowLayout {
  double unit = 1, em = 0;
};

// The labels' em at that unit: kLabelEm units, less where the widest label
// would pass kLabelWidth units; below kLeastLabelEm where even that is too
// wide.
double LabelEmAt(double unit, const std::vector<std::string> &labels) {
  double em = kLabelEm * unit;
  for (const std::string &label : labels)
    while (em >= kLeastLabelEm && MeasureLabel(label, em).width > kLabelWidth * unit) em *= 0.95;
  return em;
}

// The row scaled to fit the image whichever way is tighter, with the room
// for the labels below when there they read, else without it.
RowLayout LayOutRow(const PreviewOptions &options, const std::vector<std::string> &labels) {
  const double across = options.width / (kCell * static_cast<double>(labels.size()));
  RowLayout layout;
  layout.unit = std::min(across, options.height / kLabelledHeight);
  layout.em = LabelEmAt(layout.unit, labels);
  if (layout.em >= kLeastLabelEm) return layout;
  layout.unit = std::min(across, options.height / kRowHeight);
  layout.em = 0;
  return layout;
}

// The spheres side by side along x, centred on the image, their centres at
// the height of the block's sphere cells.
Scene MakeRow(const PreviewOptions &options, const RowLayout &layout,
              const std::vector<std::shared_ptr<ShaderNode>> &nodes) {
  Scene scene;
  scene.parallel = true;
  scene.unit = layout.unit;
  const double height = (layout.em > 0 ? kLabelledHeight : kRowHeight) * layout.unit;
  scene.origin_x = options.width / 2.0;
  scene.origin_y = (options.height - height) / 2.0 + kRowHeight / 2 * layout.unit;
  const double count = static_cast<double>(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const double x = (static_cast<double>(i) - (count - 1.0) / 2.0) * kCell;
    scene.spheres.push_back(Sphere{OrvLVector{x, 0, 0}, kRadius, nodes[i].get()});
  }
  return scene;
}

// Near the wall and looking along it, so the angles at which the rays meet
// the inside run from head-on to grazing across the picture.
Scene MakeInside(const std::vector<std::shared_ptr<ShaderNode>> &nodes) {
  Scene scene;
  scene.eye = OrvLVector{9.5, 0.0, 0.0};
  scene.tan_half_height = TanDegrees(35.0);
  scene.spheres.push_back(Sphere{OrvLVector{0, 0, 0}, 10.0, nodes.front().get()});
  return scene;
}

// One node per sphere, with the options' index and invert switch, ready to
// render.
std::vector<std::shared_ptr<ShaderNode>> RenderingNodes(Module &module, const PreviewOptions &options) {
  const RegisteredShader &shader = module.FirstShader();
  const FresnelParameters parameters = FresnelParametersOf(shader);
  std::vector<std::shared_ptr<ShaderNode>> nodes;
  for (size_t i = 0; i < SphereCount(options); ++i) {
    std::shared_ptr<ShaderNode> node = module.NewNode(shader.id);
    if (!options.iors.empty()) node->SetReal(parameters.ior, options.iors[i]);
    if (options.invert) node->SetBool(parameters.invert, 1);
    node->InitRender(&RenderSetup());
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// The grey of one pixel: its samples' rays traced, their mean encoded.
uint8_t RenderPixel(const Scene &scene, const PreviewOptions &options, int px, int py,
                    std::vector<double> &xs, std::vector<double> &ys) {
  PixelSamples(px, py, options.samples, xs, ys);
  double sum = 0.0;
  for (int i = 0; i < options.samples; ++i) {
    const Ray ray =
        CameraRay(scene, options, px + xs[static_cast<size_t>(i)], py + ys[static_cast<size_t>(i)]);
    sum += Trace(scene, ray, options.flip_normals);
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

// Each sphere of a row labelled under it, centred on it, on a whole pixel
// so that equal labels are equal pixels.
void LabelRow(const Scene &scene, const RowLayout &layout, const std::vector<std::string> &labels,
              GreyImage &image) {
  const int baseline =
      static_cast<int>(std::lround(scene.origin_y + (kBaseline - kRowHeight / 2) * layout.unit));
  for (size_t i = 0; i < labels.size(); ++i) {
    const double centre = scene.origin_x + scene.spheres[i].centre.x * layout.unit;
    const double width = MeasureLabel(labels[i], layout.em).width;
    DrawLabel(image, static_cast<int>(std::lround(centre - width / 2)), baseline, layout.em, labels[i],
              kLabelGrey);
  }
}

// The inside scene's one label at its bottom left, on a plate of the
// background's grey so that it reads over any part of the picture; none
// where it would not read.
void LabelInside(const std::string &label, GreyImage &image) {
  double em = std::min(image.height / 12.0, image.width / 8.0);
  while (em >= kLeastLabelEm && MeasureLabel(label, em).width > image.width * 0.8) em *= 0.95;
  if (em < kLeastLabelEm) return;
  const LabelExtent extent = MeasureLabel(label, em);
  const int margin = static_cast<int>(std::lround(em * 0.5)), pad = static_cast<int>(std::lround(em * 0.3));
  const int baseline = image.height - margin - pad - static_cast<int>(std::ceil(extent.below));
  const int top = baseline - static_cast<int>(std::ceil(extent.above)) - pad;
  const int right = margin + 2 * pad + static_cast<int>(std::ceil(extent.width));
  const uint8_t plate = EncodeSrgb(kBackground);
  for (int y = std::max(top, 0); y < image.height - margin; ++y)
    for (int x = margin; x < std::min(right, image.width); ++x)
      image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] =
          plate;
  DrawLabel(image, margin + pad, baseline, em, label, kLabelGrey);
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

std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  for (const auto &entry : kScenes) names.push_back(entry.name);
  return names;
}

PreviewSize LeastPreviewSize(const PreviewOptions &options) {
  if (options.scene == PreviewScene::Inside) return PreviewSize{1, 1};
  const size_t count = SphereCount(options);
  const int radius = count > 1 ? kLeastRadiusInARow : kLeastRadiusAlone;
  // The row's kCell·count by kRowHeight units, kRadius units being radius
  // pixels, rounded up to whole pixels (the layout's units are whole).
  const auto pixels = [radius](double units) {
    const long long scaled = static_cast<long long>(units) * radius, per = static_cast<long long>(kRadius);
    return static_cast<int>(std::min<long long>((scaled + per - 1) / per, 1 << 30));
  };
  return PreviewSize{pixels(kCell * static_cast<double>(count)), pixels(kRowHeight)};
}

size_t MostSpheresInARow() {
  // The least width, kCell units a sphere at kLeastRadiusInARow pixels to
  // kRadius units, rounded up: at most the widest image exactly when the
  // unrounded width is.
  return static_cast<size_t>(std::floor(kMostPreviewSide * kRadius / (kCell * kLeastRadiusInARow)));
}

std::optional<std::string> PreviewSizeProblem(const PreviewOptions &options) {
  const PreviewSize least = LeastPreviewSize(options);
  if (options.width >= least.width && options.height >= least.height) return std::nullopt;
  const size_t count = SphereCount(options);
  std::string problem = std::to_string(options.width) + "x" + std::to_string(options.height) +
                        " cannot hold " + std::to_string(count) +
                        (count == 1 ? " sphere round" : " spheres round and apart");
  if (least.width > kMostPreviewSide || least.height > kMostPreviewSide) {
    const std::string most = std::to_string(kMostPreviewSide);
    return problem + ", nor can any size up to " + most + "x" + most + ": a row holds at most " +
           std::to_string(MostSpheresInARow());
  }
  return problem + "; the least is " + std::to_string(least.width) + "x" + std::to_string(least.height);
}

GreyImage RenderPreview(Module &module, const PreviewOptions &options) {
  if (const auto problem = PreviewSizeProblem(options)) throw std::invalid_argument(*problem);
  const std::vector<std::shared_ptr<ShaderNode>> nodes = RenderingNodes(module, options);
  const int32_t ior = FresnelIorOf(module.FirstShader());
  std::vector<std::string> labels;
  for (const auto &node : nodes) labels.push_back(LabelOf(*node, ior));
  const RowLayout layout = LayOutRow(options, labels);
  const Scene scene =
      options.scene == PreviewScene::Inside ? MakeInside(nodes) : MakeRow(options, layout, nodes);
  GreyImage image;
  image.width = options.width;
  image.height = options.height;
  image.pixels.assign(static_cast<size_t>(options.width) * static_cast<size_t>(options.height), 0);
  RenderTiles(scene, options, image);
  if (options.scene == PreviewScene::Inside)
    LabelInside(labels.front(), image);
  else if (layout.em > 0)
    LabelRow(scene, layout, labels, image);
  for (const auto &node : nodes) node->FreeRender();
  return image;
}

} // namespace orvane
