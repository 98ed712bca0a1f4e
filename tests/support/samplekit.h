// The sample kit of examples/: copied into the working folder, and checked there against the
// files that converting it must give.
#pragma once

namespace folimar::test {

// The kit in code page 932 with CR LF (kit/, expected/), or in UTF-8 as a Linux user has it
// (kit-utf8/, expected-utf8/).
enum class SampleKit { Cp932, Utf8 };

// Copies every file of the kit into the working folder.
void copySampleKit(SampleKit kit = SampleKit::Cp932);

// The working folder holds the kit and the expected pages, log and settings file, and nothing
// else; each expected file byte for byte, the log's two clock lines checked for form and masked.
void expectSampleKitConverted(SampleKit kit = SampleKit::Cp932);

}  // namespace folimar::test
