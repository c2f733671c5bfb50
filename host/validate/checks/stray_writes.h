// What a check's Output calls wrote besides their colour (shader/
// guarded_output.h): the first such write, with the samples line of the
// call that made it, kept from whichever of the check's threads saw it, and
// taken once the check's body has returned, to fail the check. A process
// runs one check at a time, so one keeper serves them all.
#ifndef ORVANE_HOST_VALIDATE_STRAY_WRITES_H
#define ORVANE_HOST_VALIDATE_STRAY_WRITES_H

#include "samples/sample_lines.h"
#include "shader/guarded_output.h"
#include "validate/model/check.h"

namespace orvane {

// Keeps stray, made by the Output call of the sample as_run (with the index
// and invert switch the node held), unless a write is kept already. Any
// thread may call it; it allocates nothing.
void KeepStrayWrite(const StrayWrite &stray, const SampleLine &as_run);

// The write kept since the last call, as a check's fault ("Output to leave
// the records it is handed as they were and write only its colour", "it
// wrote into the volume data it was handed, at bumpn.z (bytes 64 to 71),
// for the samples line '…'"), or nothing; either way nothing is kept after
// it.
Verdict TakeStrayWrite();

} // namespace orvane

#endif
