#include "settings/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <vector>

#include "files/descriptor.h"
#include "files/stopwait.h"
#include "files/textreader.h"
#include "files/textwriter.h"
#include "settings/encodingkey.h"
#include "settings/escapekey.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/shown.h"
#include "text/textops.h"
#include "text/unicode.h"

namespace folimar {
namespace {

using namespace keys;

constexpr std::u16string_view kTempName = u"$$$.ini";

// A key of its own with one value of the record: how the value is written and how it is read back.
struct PlainKey {
  std::u16string_view key;
  void (*write)(TextWriter& file, const Settings& s);
  void (*store)(Settings& s, const std::u16string& value);
};

// In the order a new file lists them, and a rewrite appends those the file lacks.
constexpr PlainKey kPlainKeys[] = {
    {TK_DBFILENAME, [](TextWriter& file, const Settings& s) { file.text(s.dbfilename); },
     [](Settings& s, const std::u16string& value) { s.dbfilename = value; }},
    {TK_DBFIELDNUM, [](TextWriter& file, const Settings& s) { file.number(s.dbfieldnum); },
     [](Settings& s, const std::u16string& value) { s.dbfieldnum = valnum(value); }},
    {TK_TEMFILENAME, [](TextWriter& file, const Settings& s) { file.text(s.temfilename); },
     [](Settings& s, const std::u16string& value) { s.temfilename = value; }},
    {TK_OUTFILENAME, [](TextWriter& file, const Settings& s) { file.text(s.outfilename); },
     [](Settings& s, const std::u16string& value) { s.outfilename = value; }},
    {TK_LOGFILENAME, [](TextWriter& file, const Settings& s) { file.text(s.logfilename); },
     [](Settings& s, const std::u16string& value) { s.logfilename = value; }},
};
constexpr std::size_t kPlainKeyCount = std::size(kPlainKeys);

// Keys a new file leaves out and a rewrite appends only once they hold a value.
struct ListKey {
  std::u16string_view key;
  std::u16string ListSettings::*value;
};
constexpr ListKey kListKeys[] = {
    {TK_LSTFILENAME, &ListSettings::lstfilename},
    {TK_LSTOUTFILENAME, &ListSettings::lstoutfilename},
    {TK_LSTSORTNUM, &ListSettings::lstsortnum},
    {TK_LSTSORTORDER, &ListSettings::lstsortorder},
};
constexpr std::size_t kListKeyCount = std::size(kListKeys);

// The row of a list key in kListKeys, or kListKeyCount.
std::size_t listKeyIndex(std::u16string_view key) {
  std::size_t i = 0;
  while (i < kListKeyCount && key != kListKeys[i].key) ++i;
  return i;
}

void writeListEntry(TextWriter& file, const ListKey& row, const Settings& s) {
  file.text(row.key).text(u" = ").text(s.list.*row.value).endLine();
}

bool isComment(std::u16string_view line) {
  return line.empty() || COMMENTCHARS.find(line.front()) != std::u16string_view::npos;
}

// Splits an entry at its first "="; false for comments and lines without one.
bool splitEntry(std::u16string_view line, std::u16string& key, std::u16string& value) {
  if (isComment(line)) return false;
  std::size_t eq = line.find(u'=');
  if (eq == std::u16string_view::npos) return false;
  key = trim(line.substr(0, eq));
  value = trim(line.substr(eq + 1));
  return true;
}

std::u16string slotKey(int k) { return std::u16string(TK_EXTEXTFILE) + u"(" + numtextTrimmed(k) + u")"; }

// The row of a plain key in kPlainKeys, or kPlainKeyCount.
std::size_t plainKeyIndex(std::u16string_view key) {
  std::size_t i = 0;
  while (i < kPlainKeyCount && key != kPlainKeys[i].key) ++i;
  return i;
}

int slotKeyIndex(std::u16string_view key) {
  for (int k = 1; k <= EXTEXTMAX; ++k)
    if (key == slotKey(k)) return k;
  return 0;
}

void writePlainEntry(TextWriter& file, const PlainKey& row, const Settings& s) {
  file.text(row.key).text(u" = ");
  row.write(file, s);
  file.endLine();
}

void writeSlotEntry(TextWriter& file, int k, const Settings& s) {
  file.text(slotKey(k)).text(u" = ").text(s.extextfile[k]).endLine();
}

void writeEncodingEntry(TextWriter& file, const Settings& s) {
  file.text(TK_ENCODING).text(u" = ").text(s.encoding).endLine();
}

void writeEscapeEntry(TextWriter& file, const Settings& s) {
  file.text(TK_ESCAPE).text(u" = ").text(s.escape).endLine();
}

void createInitial(const std::u16string& fileName, const Settings& s) {
  TextWriter file(fileName, TextWriter::Open::New);
  file.text(COMMENTCHARS.substr(0, 1)).text(u"===== FOLIMAR Initial file =====").endLine();
  for (const PlainKey& row : kPlainKeys) writePlainEntry(file, row, s);
  for (int k = 1; k <= EXTEXTMAX; ++k) writeSlotEntry(file, k, s);
  writeEscapeEntry(file, s);
  file.close();
}

void storeValue(const std::u16string& key, const std::u16string& value, Settings& s) {
  if (std::size_t i = plainKeyIndex(key); i < kPlainKeyCount) {
    kPlainKeys[i].store(s, value);
    return;
  }
  if (std::size_t i = listKeyIndex(key); i < kListKeyCount) s.list.*kListKeys[i].value = value;
  if (int k = slotKeyIndex(key)) s.extextfile[k] = value;
  if (key == TK_ENCODING) s.encoding = value;
  if (key == TK_ESCAPE) s.escape = value;
}

std::u16string tempNameBeside(const std::u16string& fileName) {
  std::size_t slash = fileName.rfind(u'/');
  if (slash == std::u16string::npos) return std::u16string(kTempName);
  return fileName.substr(0, slash + 1) + std::u16string(kTempName);
}

// The new text goes to a temporary file that takes the old file's place in one rename.
// A file read as UTF-8 stays UTF-8 whatever the run chose: code page 932 could not hold all it may
// hold, and its mark still says how to read it.
void writeNewText(TextWriter& file, const std::vector<std::u16string>& lines, const Settings& s, bool wasUtf8) {
  startSettingsText(file, wasUtf8 ? Encoding::Utf8 : encodingNamed(s.encoding).value_or(Encoding::Cp932));
  std::array<bool, kPlainKeyCount> plainSeen{};
  std::array<bool, EXTEXTMAX + 1> slotSeen{};
  std::array<bool, kListKeyCount> listSeen{};
  bool encodingSeen = false, escapeSeen = false;
  std::u16string key, value;
  for (const std::u16string& line : lines) {
    if (!splitEntry(line, key, value)) {
      file.line(line);
      continue;
    }
    if (std::size_t i = plainKeyIndex(key); i < kPlainKeyCount) {
      writePlainEntry(file, kPlainKeys[i], s);
      plainSeen[i] = true;
    } else if (std::size_t j = listKeyIndex(key); j < kListKeyCount) {
      writeListEntry(file, kListKeys[j], s);
      listSeen[j] = true;
    } else if (int k = slotKeyIndex(key)) {
      writeSlotEntry(file, k, s);
      slotSeen[k] = true;
    } else if (key == TK_ENCODING) {
      writeEncodingEntry(file, s);
      encodingSeen = true;
    } else if (key == TK_ESCAPE) {
      writeEscapeEntry(file, s);
      escapeSeen = true;
    } else {
      // A key of the user's own, or of a newer version, is none of this program's business.
      file.line(line);
    }
  }
  for (std::size_t i = 0; i < kPlainKeyCount; ++i)
    if (!plainSeen[i]) writePlainEntry(file, kPlainKeys[i], s);
  for (int k = 1; k <= EXTEXTMAX; ++k)
    if (!slotSeen[k]) writeSlotEntry(file, k, s);
  if (!encodingSeen && appendsEncodingEntry(s.encoding)) writeEncodingEntry(file, s);
  if (!escapeSeen && appendsEscapeEntry(s.escape)) writeEscapeEntry(file, s);
  for (std::size_t i = 0; i < kListKeyCount; ++i)
    if (!listSeen[i] && !(s.list.*kListKeys[i].value).empty()) writeListEntry(file, kListKeys[i], s);
  file.close(true);
}

// Gives each line of the file to take, in order. Besides CR and CR LF, a lone LF ends a line
// here, so a file saved by a Linux editor reads as its lines and not as one long line.
// Returns whether the file was read as UTF-8.
template <typename Take>
bool forEachLine(const std::u16string& fileName, Take take) {
  // The mark alone decides: without it, bytes that happen to be valid UTF-8 stay code page 932.
  bool marked = TextReader(fileName).startsWithByteOrderMark();
  TextReader file(fileName, marked ? Encoding::Utf8 : Encoding::Cp932);
  std::u16string line;
  while (!file.eof()) {
    file.readLine(line);
    std::size_t start = 0;
    for (std::size_t lf = line.find(u'\n'); lf != std::u16string::npos; lf = line.find(u'\n', start)) {
      take(std::u16string_view(line).substr(start, lf - start));
      start = lf + 1;
    }
    // A LF right before the CR or the end of the file ended the last line already.
    if (start == 0 || start < line.size()) take(std::u16string_view(line).substr(start));
  }
  return marked;
}

void syncFolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());  // best effort: the rename itself already happened
}

}  // namespace

std::u16string unstorableValue(std::u16string_view entry, std::u16string_view value, Encoding encoding) {
  auto named = [&] { return std::u16string(entry) + u"「" + shownText(value) + u"」"; };
  // Either one ends the line in the file, and the rest of the name would be lost or misread.
  if (value.find_first_of(u"\r\n") != std::u16string_view::npos)
    return named() + u"に改行（CR または LF）があります。設定ファイルの一行に収まらないため、" +
           u"改行のない名前にしてください";
  // The reader trims the value, so it would come back as another name.
  if (!value.empty() && (value.front() == u' ' || value.back() == u' '))
    return named() + u"の先頭か末尾に空白があります。設定ファイルから読み直すと空白が消えて" +
           u"別の名前になるため、空白を取り除いてください";
  // A settings file in UTF-8 holds every character.
  if (encoding == Encoding::Utf8) return {};
  std::size_t at = codepage::firstUnencodable(value);
  if (at == std::u16string_view::npos) return {};
  std::size_t length = at + 1 < value.size() && unicode::isHighSurrogate(value[at]) ? 2 : 1;
  return named() + u"の「" + shownText(value.substr(at, length)) + u"」は、設定ファイル（シフト JIS）に" +
         u"保存できない文字です。この文字を使わない名前にしてください";
}

void startNewFolder(Settings& settings) {
  // A new folder starts with its values escaped, whatever older folders do without the entry.
  if (settings.escape.empty()) settings.escape = escapeName(Escape::Html);
}

void readini(const std::u16string& fileName, Settings& settings) {
  for (int k = 1; k <= EXTEXTMAX; ++k) settings.extextfile[k].clear();
  try {
    struct stat info {};
    if (::stat(fileSystemName(fileName).c_str(), &info) != 0) {
      // Only a missing file is created: one that exists but cannot be read keeps its contents.
      if (errno == ENOENT) {
        startNewFolder(settings);
        createInitial(fileName, settings);
      }
      return;
    }
    std::u16string key, value;
    forEachLine(fileName, [&](std::u16string_view line) {
      if (splitEntry(line, key, value)) storeValue(key, value, settings);
    });
  } catch (const Stopped&) {
    // A stop that ended the wait for a FIFO's bytes is the user's, and ends the command.
    throw;
  } catch (const std::exception&) {
    // The settings are a convenience: what could be read is kept, the rest stays as passed.
  }
}

void writeini(const std::u16string& fileName, const Settings& settings) {
  std::string path = fileSystemName(fileName);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw Failure("設定ファイル" + quotedName(fileName) + " がありません");
  // Root may write anything, so the permission bits are asked as well as access().
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
    throw Failure("設定ファイル" + quotedName(fileName) + " は読み取り専用のため書き換えられません");

  std::vector<std::u16string> lines;
  bool wasUtf8 = forEachLine(fileName, [&](std::u16string_view line) { lines.emplace_back(line); });

  std::u16string tempName = tempNameBeside(fileName);
  struct stat tempInfo {};
  if (::lstat(fileSystemName(tempName).c_str(), &tempInfo) == 0)
    throw Failure("一時ファイル" + quotedName(tempName) + " が既にあるため、設定ファイルを書き換えられません" +
                  "（書き換えの残りとは確かめられないため、消さずに残しました。不要なら削除してください）");
  // Created outside the clean-up below: should a "$$$.ini" appear after the check, the
  // exclusive create fails and that file, which may be the user's, is not removed. No one may
  // read or write it until it is complete: a "$$$.ini" without any permission is how
  // removeStaleRewrite knows a rewrite that was killed.
  Descriptor fd(::open(fileSystemName(tempName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0));
  if (!fd.valid()) {
    int error = errno;
    throw Failure(quotedName(tempName) + " を作成できません（" + systemReason(error) + "）");
  }
  TextWriter file(tempName, std::move(fd));
  try {
    writeNewText(file, lines, settings, wasUtf8);
    std::string tempPath = fileSystemName(tempName);
    if (::chmod(tempPath.c_str(), info.st_mode & 07777) != 0 || ::rename(tempPath.c_str(), path.c_str()) != 0) {
      int error = errno;
      throw Failure("設定ファイル" + quotedName(fileName) + " を置き換えられません（" + systemReason(error) + "）");
    }
  } catch (...) {
    ::unlink(fileSystemName(tempName).c_str());
    throw;
  }
  syncFolderOf(path);
}

StaleRewrite removeStaleRewrite(const std::u16string& fileName, const std::function<bool(const FileStamp&)>& inUse) {
  std::string tempPath = fileSystemName(tempNameBeside(fileName));
  struct stat info {};
  if (::lstat(tempPath.c_str(), &info) != 0) return StaleRewrite::None;
  // A file the caller reads or writes may have no permission too, for root; a folder, a link, a
  // file with another name or owner, or with any permission, is not what a rewrite leaves.
  if (inUse && inUse(stampFrom(info))) return StaleRewrite::InUse;
  bool left = S_ISREG(info.st_mode) && (info.st_mode & 07777) == 0 && info.st_uid == ::geteuid() && info.st_nlink == 1;
  if (left && ::unlink(tempPath.c_str()) == 0) return StaleRewrite::Removed;
  return StaleRewrite::Kept;
}

std::u16string keptRewriteWarning(const std::u16string& fileName) {
  return codepage::fromUtf8(quotedName(tempNameBeside(fileName)) +
                            " は設定ファイルの書き換えが残したものとは確かめられないため、消さずに残しました" +
                            "（この名前のファイルがある間は、設定を保存できません）");
}

}  // namespace folimar
