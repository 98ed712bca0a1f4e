// The settings file: «key = value» lines and comments, read, created when missing, and
// rewritten with its comments, empty lines and key order kept.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "files/filestamp.h"
#include "settings/keys.h"
#include "settings/settings.h"
#include "text/encoding.h"

namespace folimar {

// The settings file of the working folder, which the windows, the command line and a conversion
// read and rewrite.
inline const std::u16string kSettingsFile(keys::INIFILENAME);

// Clears the slot names, then overwrites the values the file sets; creates the file with the
// caller's values when it is missing, as startNewFolder leaves them. A file that starts with a
// UTF-8 byte-order mark is read as UTF-8, any other as code page 932. Never fails: what could not
// be read stays as it was.
void readini(const std::u16string& fileName, Settings& settings);

// The values a folder without a settings file starts with: the escape entry says html unless the
// caller gave one. A check, which creates no file, takes them as the conversion would.
void startNewFolder(Settings& settings);

// The message for a name that would not come back from the file as it was given, naming the
// entry: one holding a CR or LF (it would split its line), one with a space at either end (the
// reader trims it), or one with a character code page 932 cannot hold (stored as "?"), that
// character named; every character can be held in UTF-8. Empty when the value comes back
// unchanged.
std::u16string unstorableValue(std::u16string_view entry, std::u16string_view value,
                               Encoding encoding = Encoding::Cp932);

// Rewrites the existing file with these values; lines with other keys stay as they are, and
// missing keys are appended, the encoding's only when it is not code page 932, the escape's only
// when it escapes. The file is
// written in the encoding settings.encoding names (settings/encodingkey.h). The new text is
// written to "$$$.ini" and put in place in one step, so the file is never missing or
// half-written; a Failure leaves it as it was.
void writeini(const std::u16string& fileName, const Settings& settings);

// What removeStaleRewrite found beside the settings file.
enum class StaleRewrite {
  None,     // no "$$$.ini"
  Removed,  // one a rewrite killed half way left
  InUse,    // one of the caller's files, kept
  Kept      // anything else of that name, kept: a rewrite cannot use the name while it is there
};

// Removes the "$$$.ini" that a rewrite killed half way left beside the file, and nothing else of
// that name: inUse tells the files the caller reads or writes, which are kept whatever they look
// like. Only for a caller that holds the working folder's lock, under which no other rewrite can
// be running.
StaleRewrite removeStaleRewrite(const std::u16string& fileName,
                                const std::function<bool(const FileStamp&)>& inUse = {});

// What to tell the user of a "$$$.ini" that was kept.
std::u16string keptRewriteWarning(const std::u16string& fileName);

}  // namespace folimar
