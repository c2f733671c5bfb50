// cairo is opened by name when a curve is drawn as PNG: every function the
// plot calls is looked up and checked, and a library that is missing, or is
// not cairo, is one line naming it and what to do.
#include "test_support.h"

#ifdef ORVANE_WITH_CAIRO
#include "render/cairo_library.h"
#endif

namespace orvane::test {
namespace {

#ifdef ORVANE_WITH_CAIRO
constexpr const char *kRemedy = ", Debian's libcairo2): install it, or write the curve as SVG (-o FILE.svg)";

TEST(CairoLibrary, EveryFunctionOfThePlotIsFound) {
  const CairoLibrary &cairo = Cairo();
#define ORVANE_EXPECT_FOUND(function) EXPECT_NE(nullptr, cairo.function) << "cairo_" #function;
  ORVANE_CAIRO_FUNCTIONS(ORVANE_EXPECT_FOUND)
#undef ORVANE_EXPECT_FOUND
}

TEST(CairoLibrary, AMissingLibraryOrOneWithoutCairoIsOneLineNamingIt) {
  const std::string missing = ErrorOf<HostError>([] { OpenCairoLibrary("libcairo-missing.so.2"); });
  EXPECT_EQ(0u, missing.find("cannot load libcairo-missing.so.2: ")) << missing;
  EXPECT_NE(std::string::npos,
            missing.find("; a curve as PNG needs cairo (libcairo-missing.so.2" + std::string(kRemedy)))
      << missing;
  // The C library is a library, but has none of cairo's functions.
  EXPECT_EQ("libc.so.6 has no function cairo_create; a curve as PNG needs cairo (libc.so.6" +
                std::string(kRemedy),
            ErrorOf<HostError>([] { OpenCairoLibrary("libc.so.6"); }));
  EXPECT_EQ(std::string::npos, missing.find('\n')) << missing;
}
#else
TEST(CairoLibrary, EveryFunctionOfThePlotIsFound) { GTEST_SKIP() << "this build has no cairo headers"; }
#endif

} // namespace
} // namespace orvane::test
