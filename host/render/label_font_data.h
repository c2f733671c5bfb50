// The bytes of the labels' font file (DejaVu Sans, from Debian's
// fonts-dejavu-core), compiled into the host by the build (see
// CMakeLists.txt) so that every host draws with the same face, found or not
// on the machine it runs on. Its licence, the Bitstream Vera terms with the
// DejaVu changes in the public domain, allows copying and distributing it
// with the notice it carries in its own name table.
#ifndef ORVANE_HOST_RENDER_LABEL_FONT_DATA_H
#define ORVANE_HOST_RENDER_LABEL_FONT_DATA_H

#include <cstddef>

namespace orvane {

extern const unsigned char kLabelFontData[];
extern const size_t kLabelFontBytes;

} // namespace orvane

#endif
