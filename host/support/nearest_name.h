// The name a user most likely meant when they typed one the host does not
// know: a command, an option, a check's id.
#ifndef ORVANE_HOST_SUPPORT_NEAREST_NAME_H
#define ORVANE_HOST_SUPPORT_NEAREST_NAME_H

#include <cstddef>
#include <string>
#include <vector>

namespace orvane {

// How many single-character edits turn a into b: an insertion, a deletion, a
// change, or a swap of two neighbours (optimal string alignment).
size_t EditDistance(const std::string &a, const std::string &b);

// "; did you mean 'NAME'?" for the one name nearest to typed when it is
// close: typed the start of it, or a third of its letters edited at most.
// Names are compared without their leading dashes, so that an option's "--"
// counts for nothing, and with ASCII letters of either case alike. "" when
// none is close, when two are equally near, or when typed is shorter than 2
// or longer than 64 characters.
std::string DidYouMean(const std::string &typed, const std::vector<std::string> &names);

} // namespace orvane

#endif
