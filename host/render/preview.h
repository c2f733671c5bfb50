// Preview renders of a shader: spheres shaded by the module, seen through a
// pinhole camera, every shading sample going through the module's Output.
// The host's own arithmetic (rays, jitter, the sRGB encoding) uses no C
// library function that differs between runtimes, so every platform's host
// renders the same pixels from the same module's answers.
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
  Inside, // the camera inside a large sphere: every sample sees a back face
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

// The scene names a user may give, and the scene each names.
std::optional<PreviewScene> SceneNamed(const std::string &name);
const char *SceneName(PreviewScene scene);

// Renders with the first shader the module registered.
GreyImage RenderPreview(Module &module, const PreviewOptions &options);

} // namespace orvane

#endif
