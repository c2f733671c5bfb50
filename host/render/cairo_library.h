// cairo, opened when a curve is first drawn as PNG rather than linked, so
// that every other command runs on a machine without it. Each function the
// plot uses is looked up by its name and checked.
#ifndef ORVANE_HOST_RENDER_CAIRO_LIBRARY_H
#define ORVANE_HOST_RENDER_CAIRO_LIBRARY_H

#include <cairo.h>

namespace orvane {

// The functions of cairo that the PNG plot calls, by their names without
// "cairo_": one list, which the table and its look-up both follow.
#define ORVANE_CAIRO_FUNCTIONS(F)                                                                            \
  F(create)                                                                                                  \
  F(destroy)                                                                                                 \
  F(image_surface_create)                                                                                    \
  F(line_to)                                                                                                 \
  F(move_to)                                                                                                 \
  F(paint)                                                                                                   \
  F(rectangle)                                                                                               \
  F(restore)                                                                                                 \
  F(rotate)                                                                                                  \
  F(save)                                                                                                    \
  F(scale)                                                                                                   \
  F(select_font_face)                                                                                        \
  F(set_dash)                                                                                                \
  F(set_font_size)                                                                                           \
  F(set_line_width)                                                                                          \
  F(set_source_rgb)                                                                                          \
  F(show_text)                                                                                               \
  F(status_to_string)                                                                                        \
  F(stroke)                                                                                                  \
  F(surface_destroy)                                                                                         \
  F(surface_flush)                                                                                           \
  F(surface_status)                                                                                          \
  F(surface_write_to_png_stream)                                                                             \
  F(text_extents)                                                                                            \
  F(translate)

// One pointer of cairo's own type for each function of the list.
struct CairoLibrary {
#define ORVANE_CAIRO_POINTER(name) decltype(&::cairo_##name) name = nullptr;
  ORVANE_CAIRO_FUNCTIONS(ORVANE_CAIRO_POINTER)
#undef ORVANE_CAIRO_POINTER
};

// The file the system's loader is asked for: cairo's name on every Linux
// since cairo 1.0.
constexpr const char *kCairoLibraryName = "libcairo.so.2";

// cairo, opened on first use and kept for the life of the process. HostError
// naming the library and what is wrong when it cannot be opened, or lacks
// one of the functions; the next call tries again.
const CairoLibrary &Cairo();

// The library called name opened and looked up as Cairo() does it, never
// closed; the same HostError. Cairo() is this with kCairoLibraryName.
CairoLibrary OpenCairoLibrary(const char *name);

} // namespace orvane

#endif
