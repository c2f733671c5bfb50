// Preview renders of a shader: spheres shaded by the module, every shading
// sample going through the module's Output, each sphere labelled with its
// index. The host's own arithmetic (rays, jitter, the sRGB encoding, the
// labels' rasteriser) uses no C library function that differs between
// runtimes, so every platform's host renders the same pixels from the same
// module's answers.
#ifndef ORVANE_HOST_RENDER_PREVIEW_H
#define ORVANE_HOST_RENDER_PREVIEW_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "render/png_file.h"
#include "render/srgb.h"
#include "runtime/module.h"

namespace orvane {

enum class PreviewScene {
  Row,    // one sphere per index, in a row, over a neutral background
  Inside, // a pinhole camera inside a large sphere: every sample sees a back face
};

struct PreviewOptions {
  std::vector<float> iors; // one sphere each; empty: one with the node's defaults
  bool invert = false;
  PreviewScene scene = PreviewScene::Row;
  int width = 512;
  int height = 320;
  int samples = 16;          // per pixel, stratified; 1 samples the pixel's centre
  int threads = 0;           // 0: all cores
  bool flip_normals = false; // hand the shader the renderer's normals reversed
  // Called now and then, on the thread that called RenderPreview while the
  // render's own threads work, with the share done, 0 to 1.
  std::function<void(double)> progress;
};

// The scene names a user may give, and the scene each names; every name, in
// order, for the help and the errors that list them.
std::optional<PreviewScene> SceneNamed(const std::string &name);
const char *SceneName(PreviewScene scene);
std::vector<std::string> SceneNames();

// The widest and highest image a preview renders.
constexpr int kMostPreviewSide = 16384;

// A row's spheres are drawn seen from straight ahead (a parallel
// projection), so that each outline is a circle, and scaled to fit the image
// whichever way it is tighter. The least image that holds them: every sphere
// at least 6 pixels across, and, for more than one, 10 across with 2 between
// neighbours. The camera inside a sphere fits any size.
struct PreviewSize {
  int width = 0, height = 0;
};
PreviewSize LeastPreviewSize(const PreviewOptions &options);
// The most spheres a row holds at the largest size.
size_t MostSpheresInARow();
// Why the options' size cannot hold the scene ("95x12 cannot hold 8 spheres
// round and apart; the least is 96x12", or for more spheres than
// MostSpheresInARow "…, nor can any size up to 16384x16384: a row holds at
// most 1365"), or nothing when it can.
std::optional<std::string> PreviewSizeProblem(const PreviewOptions &options);

// Renders with the first shader the module registered, each sphere labelled
// with its index ("n = 1.6") where the image has room for a label that reads.
// std::invalid_argument, saying PreviewSizeProblem's words, for a size too
// small.
GreyImage RenderPreview(Module &module, const PreviewOptions &options);

} // namespace orvane

#endif
