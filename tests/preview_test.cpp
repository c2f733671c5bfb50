// Preview renders and reflectance curves: what the pictures hold, that they do
// not depend on the threads, and how the commands fail.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "render/curve.h"
#include "render/curve_svg.h"
#include "render/degrees.h"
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

// The table's thresholds are where the encoding, worked out with the C
// library's pow, crosses each half level.
TEST(Srgb, ThresholdsAreWhereTheEncodingRoundsUp) {
  const auto levels = [](double linear) {
    const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return encoded * 255.0;
  };
  for (int level = 1; level <= 255; ++level) {
    SCOPED_TRACE(level);
    const double threshold = SrgbThreshold(level);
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
  PreviewOptions options;
  options.scene = PreviewScene::Inside;
  options.width = 160;
  options.height = 100;
  options.samples = 2;
  const GreyImage back = RenderPreview(*module, options);
  options.flip_normals = true;
  const GreyImage front = RenderPreview(*module, options);
  EXPECT_EQ(back.pixels, front.pixels);
  // And the picture is no flat grey: the angles vary across it.
  EXPECT_LT(Pixel(back, 0, 50) + 20, Pixel(back, 80, 50));
}

// The pixels of a label: its light grey wherever the plain and the inverted
// render agree (a sphere's own pixels never do at that grey).
struct LabelPixels {
  int count = 0, top = 1 << 30, left = 1 << 30, right = -1;
};

LabelPixels LabelPixelsIn(const GreyImage &plain, const GreyImage &inverted, int x0, int x1) {
  LabelPixels found;
  for (int y = 0; y < plain.height; ++y)
    for (int x = x0; x < x1; ++x)
      if (Pixel(plain, x, y) == 235 && Pixel(inverted, x, y) == 235) {
        ++found.count;
        found.top = std::min(found.top, y);
        found.left = std::min(found.left, x);
        found.right = std::max(found.right, x);
      }
  return found;
}

TEST_F(PreviewRender, ARowLabelsEachSphereWithItsIndexUnderIt) {
  PreviewOptions options;
  options.iors = {1.5f, 2.42f};
  options.width = 320;
  options.height = 160;
  options.samples = 1;
  const GreyImage plain = RenderPreview(*module, options);
  options.invert = true;
  const GreyImage inverted = RenderPreview(*module, options);
  const LabelPixels left = LabelPixelsIn(plain, inverted, 0, 160),
                    right = LabelPixelsIn(plain, inverted, 160, 320);
  ASSERT_GT(left.count, 0);
  ASSERT_GT(right.count, 0);
  EXPECT_GT(left.top, 120) << "under the spheres";
  EXPECT_GT(right.top, 120) << "under the spheres";
  EXPECT_LT(left.right - left.left, right.right - right.left) << "1.5 is narrower than 2.42";
  // The camera inside a sphere has no row to label.
  options.scene = PreviewScene::Inside;
  options.iors = {1.5f};
  const GreyImage inside = RenderPreview(*module, options);
  options.invert = false;
  EXPECT_EQ(0, LabelPixelsIn(RenderPreview(*module, options), inside, 0, 320).count);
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
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_GT(bytes.size(), 1000u);
    if (std::string(name).find(".png") != std::string::npos)
      EXPECT_EQ(0u, bytes.find("\x89PNG"));
    else
      EXPECT_NE(std::string::npos, bytes.find("<svg"));
    std::filesystem::remove(file);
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
      },
      "orvane-host: ");
}

} // namespace
} // namespace orvane::test
