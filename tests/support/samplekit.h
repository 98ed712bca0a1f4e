// The sample kit of examples/: copied into the working folder, and checked there against the
// files that converting it must give.
#pragma once

namespace folimar::test {

// Copies every file of the kit into the working folder.
void copySampleKit();

// The working folder holds the kit and the expected pages, log and settings file, and nothing
// else; each expected file byte for byte, the log's two clock lines checked for form and masked.
void expectSampleKitConverted();

}  // namespace folimar::test
