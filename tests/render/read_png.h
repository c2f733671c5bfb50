// PNG files read back as greys, for the tests that look at the pictures the
// host writes.
#ifndef ORVANE_TESTS_READ_PNG_H
#define ORVANE_TESTS_READ_PNG_H

#include <string>

#include "render/png_file.h"

namespace orvane::test {

// The PNG file at path as 8-bit greys, whatever its colour type; HostError
// naming the file when it cannot be read.
GreyImage ReadPng(const std::string &path);

} // namespace orvane::test

#endif
