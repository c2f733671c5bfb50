// Preview renders and reflectance curves: what the pictures hold, that they do
// not depend on the threads, and how the commands fail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <utility>

#include "read_png.h"
#include "render/curve.h"
#include "render/curve_svg.h"
#include "render/degrees.h"
#include "render/label_font.h"
#include "render/preview.h"
#include "test_support.h"

namespace orvane::test {
namespace {

uint8_t Pixel(const GreyImage &image, int x, int y) {
  return image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
}

TEST(Srgb, EncodesLinearGreys) {
  const struct {
    double linear;
    int encoded;
  } cases[] = {{0.0, 0}, {1.0, 255}, {0.18, 118}, {0.5, 188}, {0.0031308, 10}, {-1.0, 0}, {2.0, 255}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.linear);
    EXPECT_EQ(c.encoded, EncodeSrgb(c.linear));
  }
}

// Each level starts where the encoding, worked out with the C library's pow,
// crosses its half level: the least grey that encodes to it, found by
// bisection over the doubles from 0 to 1 (whose bits run in their order).
TEST(Srgb, EachLevelStartsWhereTheEncodingRoundsUp) {
  const auto levels = [](double linear) {
    const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return encoded * 255.0;
  };
  const auto grey_of = [](uint64_t bits) {
    double grey;
    std::memcpy(&grey, &bits, sizeof grey);
    return grey;
  };
  const auto least_reaching = [&](int level) {
    // The grey of below encodes under level, that of at to level or more.
    uint64_t below = Bits(0.0), at = Bits(1.0);
    while (at - below > 1) {
      const uint64_t middle = below + (at - below) / 2;
      (EncodeSrgb(grey_of(middle)) < level ? below : at) = middle;
    }
    return grey_of(at);
  };
  for (int level = 1; level <= 255; ++level) {
    SCOPED_TRACE(level);
    const double threshold = least_reaching(level);
    const double below = std::nextafter(threshold, 0.0);
    EXPECT_GE(levels(threshold), level - 0.5 - 1e-12);
    EXPECT_LE(levels(below), level - 0.5 + 1e-12);
    EXPECT_EQ(level, EncodeSrgb(threshold));
    EXPECT_EQ(level - 1, EncodeSrgb(below));
  }
  EXPECT_EQ(0, EncodeSrgb(std::nan("")));
}

// Sines and cosines of whole and half degrees, of IEEE operations alone:
// within an ulp of the true values (the C library's in extended precision),
// and exact at the ends.
TEST(Degrees, SinesAndCosinesAreWithinAnUlp) {
  const auto ulp = [](double x) { return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x); };
  for (int half = 0; half < 180; ++half) { // 90 below: its true cosine is 0
    const double degrees = half * 0.5;
    const long double radians = degrees * 3.141592653589793238462643383279503L / 180.0L;
    SCOPED_TRACE(degrees);
    const SinCos angle = SinCosDegrees(degrees);
    const double sin = static_cast<double>(std::sin(radians)), cos = static_cast<double>(std::cos(radians));
    EXPECT_NEAR(sin, angle.sin, ulp(sin));
    EXPECT_NEAR(cos, angle.cos, ulp(cos));
  }
  EXPECT_EQ(0.0, SinCosDegrees(0).sin);
  EXPECT_EQ(1.0, SinCosDegrees(0).cos);
  EXPECT_EQ(1.0, SinCosDegrees(90).sin);
  EXPECT_EQ(0.0, SinCosDegrees(90).cos);
}

// A PNG file: greyscale, an sRGB chunk right after the header, and the
// pixels back as they went in.
TEST(Png, EncodesGreysMarkedSrgb) {
  GreyImage image;
  image.width = 3;
  image.height = 2;
  image.pixels = {0, 64, 128, 192, 255, 7};
  const std::string bytes = EncodePng(image);
  EXPECT_EQ(0u, bytes.find("\x89PNG\r\n\x1a\n"));
  EXPECT_EQ(std::string("\0\0\0\x01sRGB\0", 9), bytes.substr(33, 9));
  const std::string file = TempFile("round.png");
  WritePng(file, image);
  EXPECT_EQ(image.pixels, ReadPng(file).pixels);
  std::filesystem::remove(file);
}

// The SVG plot keeps its words as text and its curves as polylines.
TEST(CurveSvgFile, HoldsTextAndPolylines) {
  CurveTable table;
  table.iors = {1.33f, 2.42f};
  table.angles = {0, 45, 90};
  table.greys = {{0.02f, 0.03f, 1}, {0.17f, 0.2f, 1}};
  const std::string svg = CurveSvg(table);
  EXPECT_EQ(0u, svg.find("<?xml"));
  for (const char *text :
       {">n = 1.33</text>", ">n = 2.42</text>", ">reflectance</text>", ">angle of incidence (degrees)</text>",
        ">Fresnel reflectance of a dielectric</text>"})
    EXPECT_NE(std::string::npos, svg.find(text)) << text;
  // The plotted range lies inside the frame (72 to 600 across, 44 to 410
  // down), so that a curve at 0 or 1 is not hidden under its line.
  EXPECT_NE(std::string::npos, svg.find("points=\"78.00,396.92 336.00,393.38 594.00,50.00\"")) << svg;
  size_t polylines = 0;
  for (size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1))
    ++polylines;
  EXPECT_EQ(2u, polylines);
}

// The palette's eight colours, then the same colours dashed, then dotted:
// no two curves of a plot look alike.
TEST(CurveSvgFile, CurvesBeyondThePaletteAreDashed) {
  CurveTable table;
  table.angles = {0, 90};
  for (int i = 0; i < 17; ++i) {
    table.iors.push_back(1.0f + 0.1f * static_cast<float>(i));
    table.greys.push_back({0.1f, 1.0f});
  }
  std::vector<std::string> strokes;
  const std::string svg = CurveSvg(table);
  for (size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1))
    strokes.push_back(svg.substr(at, svg.find(" points=", at) - at));
  ASSERT_EQ(17u, strokes.size());
  EXPECT_EQ("<polyline stroke=\"#1f78b5\"", strokes[0]);
  EXPECT_EQ("<polyline stroke=\"#1f78b5\" stroke-dasharray=\"8.00 4.00\"", strokes[8]);
  EXPECT_EQ("<polyline stroke=\"#1f78b5\" stroke-dasharray=\"2.00 3.00\"", strokes[16]);
  for (size_t i = 0; i < strokes.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_NE(strokes[i], strokes[j]) << i << " and " << j;
}

TEST(PreviewCommand, TheCentrePixelIsTheGreyAtNormalIncidence) {
  const std::string file = TempFile("centre.png");
  const CommandResult result = RunCommand(HostCommand() + " preview --size 101x61 --samples 1 -o " + file);
  ASSERT_EQ(0, result.status) << result.err;
  const GreyImage image = ReadPng(file);
  ASSERT_EQ(101, image.width);
  ASSERT_EQ(61, image.height);
  // 0.0532544442, the default index's reflectance head-on, in sRGB.
  EXPECT_EQ(EncodeSrgb(0.0532544442), Pixel(image, 50, 30));
  EXPECT_EQ(65, Pixel(image, 50, 30));
  // The corner shows the background.
  EXPECT_EQ(EncodeSrgb(0.18), Pixel(image, 0, 0));
  std::filesystem::remove(file);
}

// Progress to a file or a pipe comes in whole lines, never a carriage return
// rewriting one: a log keeps what it says.
TEST(PreviewCommand, ProgressElsewhereThanATerminalIsWholeLines) {
  const std::string file = TempFile("progress.png");
  const CommandResult result =
      RunCommand(Host("preview --size 1200x900 --samples 16 --threads 1 -o " + file));
  ASSERT_EQ(0, result.status) << result.err;
  EXPECT_EQ(std::string::npos, result.err.find('\r'));
  size_t start = 0;
  while (start < result.err.size()) {
    const size_t end = result.err.find('\n', start);
    ASSERT_NE(std::string::npos, end) << "a line without its end: " << result.err.substr(start);
    EXPECT_EQ(0u, result.err.find("orvane-host: rendering " + file + ": ", start) - start);
    start = end + 1;
  }
  std::filesystem::remove(file);
}

TEST(PreviewCommand, WritesAnImageOfTheRequestedSize) {
  const std::string file = TempFile("size.png");
  const CommandResult result = RunCommand(
      HostCommand() + " preview --ior 1,1.33,2.42 --invert --size 123x45 --samples 2 --quiet -o " + file);
  ASSERT_EQ(0, result.status) << result.err;
  EXPECT_EQ("", result.err);
  const GreyImage image = ReadPng(file);
  EXPECT_EQ(123, image.width);
  EXPECT_EQ(45, image.height);
  std::filesystem::remove(file);
}

// The camera inside a sphere, in a picture of that size, with that many
// samples a pixel.
PreviewOptions InsideScene(int width, int height, int samples = PreviewOptions().samples) {
  PreviewOptions options;
  options.scene = PreviewScene::Inside;
  options.width = width;
  options.height = height;
  options.samples = samples;
  return options;
}

class PreviewRender : public ::testing::Test {
protected:
  std::unique_ptr<Module> module = StartedModule();
};

TEST_F(PreviewRender, ManyThreadsGiveTheImageOneThreadGives) {
  PreviewOptions options;
  options.iors = {1.0f, 1.33f, 1.6f, 2.42f};
  options.width = 300;
  options.height = 90;
  options.samples = 4;
  options.threads = 1;
  const GreyImage one = RenderPreview(*module, options);
  options.threads = 15;
  const GreyImage many = RenderPreview(*module, options);
  EXPECT_EQ(one.pixels, many.pixels);
}

TEST_F(PreviewRender, BackFacesShadeLikeFrontFaces) {
  // Inside the large sphere every ray meets the inside of the surface, whose
  // normal points away from the camera. Handing the shader the reversed
  // normals makes every sample a front face: the picture must not change.
  PreviewOptions options = InsideScene(160, 100, 2);
  const GreyImage back = RenderPreview(*module, options);
  options.flip_normals = true;
  const GreyImage front = RenderPreview(*module, options);
  EXPECT_EQ(back.pixels, front.pixels);
  // And the picture is no flat grey: the angles vary across it.
  EXPECT_LT(Pixel(back, 0, 50) + 20, Pixel(back, 80, 50));
}

// What a render draws apart from the background: the 4-connected regions
// of pixels where the plain render or the inverted one is not the
// background's grey (a sphere's pixel is never that grey in both), largest
// first. In a row, the largest are the spheres; the rest, the labels' glyphs.
struct Blob {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  size_t pixels = 0;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  void Add(const Blob &other) {
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    pixels += other.pixels;
  }
};

std::vector<Blob> Blobs(const GreyImage &plain, const GreyImage &inverted) {
  const uint8_t background = EncodeSrgb(0.18);
  const auto drawn = [&](int x, int y) {
    return Pixel(plain, x, y) != background || Pixel(inverted, x, y) != background;
  };
  std::vector<char> seen(plain.pixels.size(), 0);
  std::vector<Blob> blobs;
  for (int y0 = 0; y0 < plain.height; ++y0)
    for (int x0 = 0; x0 < plain.width; ++x0) {
      if (seen[static_cast<size_t>(y0 * plain.width + x0)] || !drawn(x0, y0)) continue;
      Blob blob;
      std::vector<std::pair<int, int>> todo{{x0, y0}};
      seen[static_cast<size_t>(y0 * plain.width + x0)] = 1;
      while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        blob.Add(Blob{x, y, x, y, 1});
        for (const auto &[dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= plain.width || ny >= plain.height) continue;
          if (seen[static_cast<size_t>(ny * plain.width + nx)] || !drawn(nx, ny)) continue;
          seen[static_cast<size_t>(ny * plain.width + nx)] = 1;
          todo.push_back({nx, ny});
        }
      }
      blobs.push_back(blob);
    }
  std::stable_sort(blobs.begin(), blobs.end(),
                   [](const Blob &a, const Blob &b) { return a.pixels > b.pixels; });
  return blobs;
}

// The row's spheres, left to right, and under each the box of its label's
// glyphs (empty where it has none) and how many separate marks they make.
struct DrawnRow {
  std::vector<Blob> spheres, labels;
  std::vector<int> marks;
};

DrawnRow RowIn(const GreyImage &plain, const GreyImage &inverted, size_t count) {
  std::vector<Blob> blobs = Blobs(plain, inverted);
  DrawnRow row;
  if (blobs.size() < count) return row;
  row.spheres.assign(blobs.begin(), blobs.begin() + static_cast<std::ptrdiff_t>(count));
  std::sort(row.spheres.begin(), row.spheres.end(),
            [](const Blob &a, const Blob &b) { return a.left < b.left; });
  row.labels.resize(count);
  row.marks.resize(count);
  for (size_t b = count; b < blobs.size(); ++b)
    for (size_t i = 0; i < count; ++i) {
      const Blob &sphere = row.spheres[i];
      const int centre = (blobs[b].left + blobs[b].right) / 2, room = sphere.Width() / 5;
      if (centre >= sphere.left - room && centre <= sphere.right + room) {
        row.labels[i].Add(blobs[b]);
        ++row.marks[i];
      }
    }
  return row;
}

// The pixels of a box of an image.
std::vector<uint8_t> Crop(const GreyImage &image, const Blob &box) {
  std::vector<uint8_t> pixels;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) pixels.push_back(Pixel(image, x, y));
  return pixels;
}

size_t GreyLevels(const std::vector<uint8_t> &pixels) {
  return std::set<uint8_t>(pixels.begin(), pixels.end()).size();
}

class PreviewRow : public PreviewRender {
protected:
  struct Renders {
    GreyImage plain, inverted;
  };
  Renders Render(PreviewOptions options) {
    Renders renders;
    renders.plain = RenderPreview(*module, options);
    options.invert = true;
    renders.inverted = RenderPreview(*module, options);
    return renders;
  }
};

// At every size that holds them, the spheres of a row are round (as wide as
// they are high, measured from the pixels drawn), of one size, in one row,
// at least the least size across, and apart (a column of background between
// neighbours); below the least size, the render is refused naming it.
TEST_F(PreviewRow, SpheresAreRoundAndApartAtEverySizeThatHoldsThem) {
  const struct {
    int width, height;
    size_t count;
  } cases[] = {{1000, 120, 8}, {120, 1000, 8}, {96, 12, 8},   {97, 13, 8},  {8, 8, 1},
               {512, 320, 1},  {2000, 90, 2},  {300, 300, 3}, {640, 64, 5}, {33, 400, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " + std::to_string(c.count));
    PreviewOptions options;
    options.width = c.width;
    options.height = c.height;
    options.samples = 4;
    for (size_t i = 0; i < c.count; ++i) options.iors.push_back(1.0f + 0.25f * static_cast<float>(i));
    if (c.count == 1) options.iors.clear(); // the node's own index
    const Renders renders = Render(options);
    const DrawnRow row = RowIn(renders.plain, renders.inverted, c.count);
    ASSERT_EQ(c.count, row.spheres.size());
    const int least = c.count > 1 ? 10 : 6;
    for (size_t i = 0; i < c.count; ++i) {
      const Blob &sphere = row.spheres[i];
      SCOPED_TRACE("sphere " + std::to_string(i));
      EXPECT_NEAR(sphere.Width(), sphere.Height(), 1) << "round";
      EXPECT_GE(sphere.Width(), least);
      EXPECT_NEAR(row.spheres[0].Width(), sphere.Width(), 1) << "one size";
      EXPECT_NEAR(row.spheres[0].top, sphere.top, 1) << "one row";
      if (i > 0) {
        EXPECT_GT(sphere.left, row.spheres[i - 1].right + 1) << "apart";
      }
    }
  }
  const struct {
    int width, height;
    size_t count;
    const char *refusal;
  } refused[] = {{95, 12, 8, "95x12 cannot hold 8 spheres round and apart; the least is 96x12"},
                 {1000, 11, 2, "1000x11 cannot hold 2 spheres round and apart; the least is 24x12"},
                 {7, 100, 1, "7x100 cannot hold 1 sphere round; the least is 8x8"},
                 // More than the widest image holds: no size would do.
                 {16384, 16384, 1366,
                  "16384x16384 cannot hold 1366 spheres round and apart, nor can any size up to 16384x16384: "
                  "a row holds at most 1365"}};
  for (const auto &c : refused) {
    PreviewOptions options;
    options.width = c.width;
    options.height = c.height;
    options.iors.assign(c.count, 1.5f);
    EXPECT_EQ(c.refusal, PreviewSizeProblem(options).value_or("none"));
    try {
      RenderPreview(*module, options);
      ADD_FAILURE() << "rendered " << c.refusal;
    } catch (const std::invalid_argument &refusal) {
      EXPECT_EQ(c.refusal, std::string(refusal.what()));
    }
  }
  // The most a row holds fit the widest image.
  PreviewOptions most;
  most.iors.assign(MostSpheresInARow(), 1.5f);
  most.width = 16384;
  most.height = 12;
  EXPECT_FALSE(PreviewSizeProblem(most)) << *PreviewSizeProblem(most);
  // The camera inside a sphere fits any size.
  const PreviewOptions inside = InsideScene(1, 1);
  EXPECT_FALSE(PreviewSizeProblem(inside));
  EXPECT_EQ(1u, RenderPreview(*module, inside).pixels.size());
}

// "1,1,...": count indices.
std::string Ones(size_t count) {
  std::string list = "1";
  for (size_t i = 1; i < count; ++i) list += ",1";
  return list;
}

TEST(RenderCommands, ASizeThatCannotHoldTheRowIsRefusedNamingTheLeast) {
  ExpectUsageErrors(
      {
          {"preview --size 95x12 --ior 1,1.2,1.33,1.5,1.6,2,2.42,3 -o x.png",
           "--size 95x12 cannot hold 8 spheres round and apart; the least is 96x12" + HelpHint("preview")},
          {"preview --size 7x8 -o x.png",
           "--size 7x8 cannot hold 1 sphere round; the least is 8x8" + HelpHint("preview")},
          {"preview --size 16384x16384 --ior " + Ones(1366) + " -o x.png",
           "--size 16384x16384 cannot hold 1366 spheres round and apart, nor can any size up to "
           "16384x16384: a row holds at most 1365" +
               HelpHint("preview")},
      },
      "orvane-host: ");
}

// Each sphere of a row is labelled "n = " and its index under it, centred
// on it, in a face drawn with smooth edges: equal indices give equal labels,
// and "n = 1.5" and "n = 1.6" differ only at their end.
TEST_F(PreviewRow, EachSphereIsLabelledWithItsIndexUnderIt) {
  PreviewOptions options;
  options.iors = {1.5f, 1.5f, 1.6f, 2.42f};
  options.width = 900;
  options.height = 200;
  options.samples = 1;
  const Renders renders = Render(options);
  const DrawnRow row = RowIn(renders.plain, renders.inverted, 4);
  ASSERT_EQ(4u, row.spheres.size());
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("sphere " + std::to_string(i));
    const Blob &sphere = row.spheres[i], &label = row.labels[i];
    ASSERT_GT(label.pixels, 0u);
    EXPECT_GT(label.top, sphere.bottom + 1) << "under the sphere";
    EXPECT_NEAR(label.left + label.right, sphere.left + sphere.right, 4) << "centred on it";
    EXPECT_GE(label.Height(), 12) << "large enough to read";
    EXPECT_EQ(Crop(renders.plain, label), Crop(renders.inverted, label)) << "the same whatever the spheres";
    EXPECT_GT(GreyLevels(Crop(renders.plain, label)), 8u) << "smooth edges";
  }
  const std::vector<uint8_t> first = Crop(renders.plain, row.labels[0]);
  ASSERT_EQ(row.labels[0].Width(), row.labels[1].Width());
  ASSERT_EQ(row.labels[0].Height(), row.labels[1].Height());
  EXPECT_EQ(first, Crop(renders.plain, row.labels[1])) << "one index, one label";
  // "n = 1.5" and "n = 1.6": the same "n = 1." on the left, another digit.
  Blob common = row.labels[0], other = row.labels[2];
  common.right = other.right = common.left + common.Width() * 2 / 3;
  other.left = row.labels[2].left;
  other.right = other.left + (common.right - common.left);
  other.top = common.top;
  other.bottom = common.bottom;
  EXPECT_EQ(Crop(renders.plain, common), Crop(renders.plain, other));
  EXPECT_NE(first,
            Crop(renders.plain, Blob{row.labels[2].left, row.labels[0].top,
                                     row.labels[2].left + row.labels[0].Width() - 1, row.labels[0].bottom}));
  EXPECT_GT(row.labels[3].Width(), row.labels[0].Width()) << "n = 2.42 is wider than n = 1.5";
  // The marks of "n = 1.5": n, the two bars of =, 1, the point, 5; "n = 2.42"
  // has one digit more.
  EXPECT_EQ((std::vector<int>{6, 6, 6, 7}), row.marks);
}

// A large picture has large labels, still smooth: many greys at the edges
// of its glyphs, not the two of a scaled bitmap.
TEST_F(PreviewRow, LabelsOfALargePictureAreSmooth) {
  PreviewOptions options;
  options.width = 1500;
  options.height = 1000;
  options.samples = 1;
  const Renders renders = Render(options);
  const DrawnRow row = RowIn(renders.plain, renders.inverted, 1);
  ASSERT_EQ(1u, row.labels.size());
  EXPECT_GT(row.labels[0].Height(), 60);
  EXPECT_GT(GreyLevels(Crop(renders.plain, row.labels[0])), 64u);
}

// The camera inside a sphere carries its index too, at the bottom left, on
// a plate of the background's grey so that it reads over any part.
TEST_F(PreviewRow, TheInsideSceneCarriesItsIndex) {
  PreviewOptions options = InsideScene(400, 250, 1);
  const auto label = [&](float ior) {
    options.iors = {ior};
    const Renders renders = Render(options);
    // The label's ink: what is the same in both renders, neither the plate
    // nor the background grey, in the bottom-left quarter.
    Blob ink;
    for (int y = options.height / 2; y < options.height; ++y)
      for (int x = 0; x < options.width / 2; ++x)
        if (Pixel(renders.plain, x, y) == Pixel(renders.inverted, x, y) &&
            Pixel(renders.plain, x, y) != EncodeSrgb(0.18))
          ink.Add(Blob{x, y, x, y, 1});
    EXPECT_GT(ink.pixels, 50u);
    EXPECT_GT(GreyLevels(Crop(renders.plain, ink)), 8u) << "smooth edges";
    return std::pair{ink, renders.plain};
  };
  const auto [ink15, plain15] = label(1.5f);
  const auto [ink16, plain16] = label(1.6f);
  ASSERT_EQ(ink15.left, ink16.left);
  Blob common = ink15;
  common.right = common.left + common.Width() * 2 / 3;
  EXPECT_EQ(Crop(plain15, common), Crop(plain16, common)) << "the same 'n = 1.'";
  EXPECT_NE(Crop(plain15, ink15), Crop(plain16, ink15)) << "another digit";
}

// The labels' face at any size: its ink where MeasureLabel says, smooth, and
// cut at the image's edges.
TEST(LabelFont, DrawsWhereItMeasuresAndCutsAtTheEdges) {
  GreyImage image;
  image.width = 300;
  image.height = 100;
  image.pixels.assign(300 * 100, 0);
  const LabelExtent extent = MeasureLabel("n = 1.6", 40);
  EXPECT_GT(extent.width, 100);
  EXPECT_LT(extent.width, 200);
  DrawLabel(image, 10, 70, 40, "n = 1.6", 255);
  Blob ink;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (Pixel(image, x, y) != 0) ink.Add(Blob{x, y, x, y, 1});
  EXPECT_NEAR(70 - extent.above, ink.top, 1);
  EXPECT_NEAR(10 + extent.width, ink.right, 4);
  EXPECT_GE(ink.left, 10);
  EXPECT_GT(GreyLevels(image.pixels), 32u);
  // Past every edge: what falls outside is cut.
  for (const auto &[left, baseline] : {std::pair{-60, 20}, {250, 120}, {-1000, -1000}, {100, 2000}})
    DrawLabel(image, left, baseline, 300, "n = 2.42", 200);
}

TEST_F(PreviewRender, CurvesAreSampledThroughTheModule) {
  const CurveTable table = SampleCurves(*module, {1.0f, 1.6f});
  ASSERT_EQ(181u, table.angles.size());
  EXPECT_EQ(0.0, table.angles.front());
  EXPECT_EQ(90.0, table.angles.back());
  EXPECT_EQ(0.0f, table.greys[0][0]) << "matched media reflect nothing head-on";
  const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
  node->InitRender();
  EXPECT_EQ(Bits(Shade(*node, {0, 0, 1}, {0, 0, -1}).x), Bits(table.greys[1][0]));
  EXPECT_EQ(1.0f, table.greys[1].back()) << "grazing incidence reflects everything";
  const std::string csv = CurveCsv(table);
  EXPECT_EQ(0u, csv.find("angle,n=1,n=1.6\n0,0,0.053254444\n0.5,"));
}

// Standard output takes any file: "-" with the format given, or the only one
// preview writes; and the table goes to a file as well as a plot.
TEST(CurveCommand, WritesToStandardOutputAndTheTableToAFile) {
  const CommandResult png = RunCommand(Host("preview --size 8x8 --samples 1 --quiet -o -"));
  EXPECT_EQ(0, png.status) << png.err;
  EXPECT_EQ(0u, png.out.find("\x89PNG"));
  const CommandResult svg = RunCommand(Host("curve --format svg --output -"));
  EXPECT_EQ(0, svg.status) << svg.err;
  EXPECT_EQ(0u, svg.out.find("<?xml"));
  const CommandResult csv = RunCommand(Host("curve --csv"));
  const std::string table = TempFile("table.csv");
  EXPECT_EQ(0, RunCommand(Host("curve --csv -o " + table)).status);
  EXPECT_EQ(csv.out, Slurp(table));
  EXPECT_EQ(0, RunCommand(Host("curve -o " + table)).status) << "the format from the name";
  EXPECT_EQ(csv.out, Slurp(table));
  std::filesystem::remove(table);
}

TEST(CurveCommand, WritesPngAndSvg) {
  for (const char *name : {"curve.png", "curve.svg"}) {
    SCOPED_TRACE(name);
    const std::string file = TempFile(name);
    const CommandResult result = RunCommand(HostCommand() + " curve --ior 1.33,1.5 -o " + file);
    ASSERT_EQ(0, result.status) << result.err;
    const std::string bytes = Slurp(file);
    EXPECT_GT(bytes.size(), 1000u);
    if (std::string(name).find(".png") != std::string::npos)
      EXPECT_EQ(0u, bytes.find("\x89PNG"));
    else
      EXPECT_NE(std::string::npos, bytes.find("<svg"));
    std::filesystem::remove(file);
  }
}

// A PNG's width and height, from its header; 0 by 0 for what is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string &bytes) {
  if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  const auto at = [&bytes](size_t i) {
    uint32_t value = 0;
    for (size_t k = 0; k < 4; ++k) value = value << 8 | static_cast<unsigned char>(bytes[i + k]);
    return value;
  };
  return {at(16), at(20)};
}

// A plot's size is given as a preview's: the page's own by default, the
// same bytes as when it is given; another size holds the page scaled to fit
// whichever way is tighter, centred, as the SVG's view box shows.
TEST(CurveCommand, APlotTakesTheSizeGiven) {
  for (const char *format : {"png", "svg"}) {
    SCOPED_TRACE(format);
    const std::string plain = RunCommand(Host(std::string("curve -o - --format ") + format)).out;
    EXPECT_EQ(plain, RunCommand(Host(std::string("curve -o - --size 760x480 --format ") + format)).out);
  }
  EXPECT_EQ(std::make_pair(760u, 480u), PngSize(RunCommand(Host("curve -o - --format png")).out));
  const struct {
    const char *size;
    uint32_t width, height;
    const char *box; // the SVG's width, height and view box
  } cases[] = {
      {"1520x400", 1520, 400, "width=\"1520.00\" height=\"400.00\" viewBox=\"-532 0 1824.00 480.00\""},
      {"380x480", 380, 480, "width=\"380.00\" height=\"480.00\" viewBox=\"0 -240 760.00 960.00\""},
      {"1x1", 1, 1, "width=\"1.00\" height=\"1.00\" viewBox=\"0 -140 760.00 760.00\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    const CommandResult png = RunCommand(Host(std::string("curve -o - --format png --size ") + c.size));
    EXPECT_EQ(0, png.status) << png.err;
    EXPECT_EQ(std::make_pair(c.width, c.height), PngSize(png.out));
    const CommandResult svg = RunCommand(Host(std::string("curve -o - --size ") + c.size));
    EXPECT_EQ(0, svg.status) << svg.err;
    EXPECT_NE(std::string::npos, svg.out.find(c.box)) << svg.out.substr(0, 300);
  }
}

TEST(RenderCommands, BadArgumentsGiveOneLineAndStatusTwo) {
  ExpectUsageErrors(
      {
          {"preview --scene outside -o x.png",
           "unknown scene 'outside' (row or inside)" + HelpHint("preview")},
          {"preview --size 0x100 -o x.png",
           "--size width 0 is not between 1 and 16384" + HelpHint("preview")},
          {"preview --size 100 -o x.png", "--size expects WxH, found '100'" + HelpHint("preview")},
          {"preview --samples 0 -o x.png", "--samples 0 is not between 1 and 4096" + HelpHint("preview")},
          {"preview --ior 1.5,glass -o x.png", "--ior 'glass' is not a number" + HelpHint("preview")},
          {"preview", "preview needs -o FILE.png" + HelpHint("preview")},
          {"preview -o /nonexistent/dir/x.png",
           "cannot write /nonexistent/dir/x.png: No such file or directory"},
          {"preview --scene inside --ior 1.5,2 -o x.png",
           "--scene inside shows one sphere; give --ior one index, not 2" + HelpHint("preview")},
          {"curve", "curve needs -o FILE.svg, FILE.png or FILE.csv, or --csv" + HelpHint("curve")},
          {"curve --csv -o x.svg", "--csv writes CSV, not 'svg'" + HelpHint("curve")},
          {"curve -o x.pdf", "curve writes SVG, PNG or CSV, not 'pdf'" + HelpHint("curve")},
          {"curve -o plot",
           "cannot tell the format of 'plot' from its name; give --format" + HelpHint("curve")},
          {"curve --format gif -o x", "curve writes SVG, PNG or CSV, not 'gif'" + HelpHint("curve")},
          {"preview -o x.jpg", "preview writes PNG" + HelpHint("preview")},
          {"preview --format svg -o -", "preview writes PNG" + HelpHint("preview")},
          {"preview -o a.png --output b.png", "-o is given twice" + HelpHint("preview")},
          {"curve --csv=1", "--csv takes no value" + HelpHint("curve")},
          {"curve -o x.svg --ior 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1",
           "a plot shows at most 24 curves, not 25; --csv takes any number" + HelpHint("curve")},
          {"curve --csv --size 100x100", "--size sizes a plot; CSV is a table" + HelpHint("curve")},
          {"curve -o x.svg --size 100", "--size expects WxH, found '100'" + HelpHint("curve")},
          {"curve -o x.svg --size 16385x10",
           "--size width 16385 is not between 1 and 16384" + HelpHint("curve")},
      },
      "orvane-host: ");
}

} // namespace
} // namespace orvane::test
