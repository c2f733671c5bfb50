// The standard descriptors: those the host was started without, and which is
// a terminal. Each closed one is opened on /dev/null, so that nothing the host
// opens later (a check's result pipe, a report) takes its number and is read
// or written as standard input, output or error; it is opened the wrong way
// round, so that what a command reads from or writes to it fails as it would
// on the closed descriptor.
#ifndef ORVANE_HOST_PROCESS_STANDARD_DESCRIPTORS_H
#define ORVANE_HOST_PROCESS_STANDARD_DESCRIPTORS_H

namespace orvane {

// Opens /dev/null on each of 0, 1 and 2 that is closed: write-only on 0,
// read-only on 1 and 2. False when /dev/null cannot be opened. Does nothing
// on Windows, whose standard handles no pipe of the host can take.
bool OpenClosedStandardDescriptors();

// Whether descriptor (0, 1 or 2) was closed when the host started.
bool StandardDescriptorWasClosed(int descriptor);

// Whether the descriptor (0, 1 or 2) is a terminal.
bool OnTerminal(int descriptor);

} // namespace orvane

#endif
