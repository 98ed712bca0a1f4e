// A pipe's bytes kept in a file of their own, so that a run can read them twice without holding
// them in memory: a file without a name in the temporary folder, readable by this process alone.
#pragma once

#include <string>
#include <string_view>

#include "files/descriptor.h"

namespace folimar {

class TextReader;

// The folder spool files go to: $TMPDIR when it is set and not empty, /tmp otherwise.
std::string temporaryFolder();

// Copies every byte reader has not read yet into a new spool file and gives it back, at its start.
// what says what the reader reads ("データベース"); a Failure names it and the folder when the file
// cannot be made or filled, as on a full disk. A stop while the reader waits is Stopped.
Descriptor spoolRest(TextReader& reader, std::string_view what);

// A descriptor of its own on spool, at the spool's start, for a TextReader to read and close; the
// readers take turns, as they share the offset.
Descriptor readSpoolAgain(const Descriptor& spool);

}  // namespace folimar
