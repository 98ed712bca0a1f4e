// Telling the user that the files are in the other encoding than the one chosen. Read as code
// page 932, a UTF-8 file gives mojibake and still "succeeds", so in code page 932 a file that
// starts with a UTF-8 byte-order mark is refused, and a database whose first line reads as UTF-8
// is warned about; in UTF-8 the mark is simply dropped.
#pragma once

#include <string>
#include <string_view>

#include "text/encoding.h"

namespace folimar {

class Platform;
class TextReader;

// The title of the warnings below.
inline constexpr std::u16string_view kEncodingWarningTitle = u"文字コードの確認";

// The advice that ends the refusals and warnings below: the choice the user makes. How it is
// made depends on where the run was started, so each face adds that in its own words.
inline constexpr std::string_view kChooseUtf8 = "文字コードに「UTF-8」を選んでください";

// A Failure naming the file when it is read as code page 932 and starts with a UTF-8
// byte-order mark, which would otherwise become part of its first title, line or marker. what
// says what the file is to the run, for the message ("データベース").
void refuseByteOrderMark(TextReader& file, std::string_view what);

// Whether name is a regular file that starts with a UTF-8 byte-order mark; false when it cannot
// be read, and for a pipe or a device, which are not opened.
bool startsWithByteOrderMark(std::u16string_view name);

// Before a run writes anything: the check above for the database and a template whose name has no
// tags, and the warning (a box, and the run goes on) for a database whose first line is UTF-8 text
// beyond ASCII. A file that cannot be opened is left to the run, which reports it where it reads
// it. Replacement-text files are checked where their markers are read.
void checkInputEncodings(std::u16string_view dbfilename, std::u16string_view templatePattern, Encoding encoding,
                         Platform& platform);

// The warning for a settings file without a byte-order mark, which is read as code page 932
// whatever the run's encoding, whose text reads as UTF-8 beyond ASCII: its names come out
// garbled, and saved they would stay so. Empty when the file has a mark, is ASCII or no UTF-8,
// or is missing or no regular file (a pipe read here would lose its bytes).
std::u16string settingsEncodingWarning();
// The same as a box, and the run goes on; before the run saves anything.
void checkSettingsEncoding(Platform& platform);

}  // namespace folimar
