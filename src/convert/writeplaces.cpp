#include "convert/writeplaces.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/folder.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/shown.h"
#include "text/unicode.h"

namespace folimar {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

std::string cannotCreate(std::u16string_view name, int error) {
  return quotedName(name) + " を作成できません（" + systemReason(error) + "）";
}

// Whether a part of the name, as the file system is given it in UTF-8, is longer than a name in a
// folder may be. A surrogate stands for two of the four bytes of its character.
bool hasTooLongPart(std::u16string_view name) {
  std::size_t bytes = 0;
  for (char16_t unit : name) {
    if (unit == u'/') {
      bytes = 0;
      continue;
    }
    bytes += unit < 0x80 ? 1 : unit < 0x800 || unicode::isSurrogate(unit) ? 2 : 3;
    if (bytes > NAME_MAX) return true;
  }
  return false;
}

// The folder a path is in, as typed: "." for a bare name, "/" for a name just under the root.
std::string parentPath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Why a file could not be made in the folder at path, or 0 when it could.
int forbidsNewFile(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

// The folders missing on the way to path are made from the nearest one that is there: why that
// one forbids it, or 0.
int forbidsMaking(std::string path) {
  for (;;) {
    std::string up = parentPath(path);
    struct stat info {};
    if (::stat(up.c_str(), &info) != 0 && errno == ENOENT && up != path && up != "." && up != "/") {
      path = up;
      continue;
    }
    return forbidsNewFile(up);
  }
}

// The folder a page goes in, as the start of a sentence: "フォルダー「out」 " or "作業フォルダー".
std::string folderPhrase(std::u16string_view parent) {
  if (parent.empty()) return "作業フォルダー";
  return "フォルダー" + quotedName(parent.size() > 1 ? parent.substr(0, parent.size() - 1) : parent) + " ";
}

}  // namespace

std::string inPlaceWarning(std::u16string_view folder, std::u16string_view page, InPlace why) {
  bool noNewFile = why == InPlace::NoNewFile;
  return folderPhrase(folder) +
         (noNewFile
              ? "には新しいファイルを作成できないため、そこにある出力ファイル（"
              : "では他のユーザーのファイルを置き換えられないため（スティッキービット）、他のユーザーの出力ファイル（") +
         quotedName(page) +
         " など）はその場で書き換えます（書き込みの途中に読むと、書きかけのページが見えます）：ページを丸ごと置き換えるには、" +
         (noNewFile ? "フォルダーへの書き込みを許可してください" : "ページをこのユーザーのファイルにしてください");
}

std::string logRefusal(std::u16string_view name) {
  std::string path = fileSystemName(name);
  struct stat info {};
  int error = 0;
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) error = EISDIR;
    else if (::access(path.c_str(), W_OK) != 0) error = errno;
  } else {
    error = errno;
    // A link to nothing is not followed to make a file: opening it fails as the link's target does.
    if (error == ENOENT && ::lstat(path.c_str(), &info) != 0) error = forbidsNewFile(parentPath(path));
  }
  return error == 0 ? std::string() : cannotCreate(name, error);
}

std::optional<Place> placeOfMissing(std::u16string_view name) {
  std::string path = fileSystemName(name);
  // A link to nothing makes its target when written: the place is the target's. As many links as
  // the system follows.
  for (int links = 0; links <= 40; ++links) {
    if (path.empty() || path.back() == '/') return std::nullopt;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
      if (!S_ISLNK(info.st_mode) || ::stat(path.c_str(), &info) == 0) return std::nullopt;
      std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
      ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
      if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
      target.resize(static_cast<std::size_t>(length));
      std::size_t slash = path.rfind('/');
      path = target.front() == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
      continue;
    }
    std::optional<FileStamp> folder = stampOfName(codepage::fromUtf8(parentPath(path)));
    if (!folder || !folder->directory) return std::nullopt;
    std::size_t slash = path.rfind('/');
    return Place{*folder, slash == std::string::npos ? path : path.substr(slash + 1)};
  }
  return std::nullopt;
}

void PagePlaces::lookAtFolder(Folder& folder, std::u16string_view parent) {
  state_ = FolderState{};
  // "pages/." for "pages/x.html": the folder the name is in, spelled as the name spells it.
  std::u16string spelled(parent);
  spelled += u'.';
  // A conversion needs no more of a folder it may write in, and one look is all a folder per page
  // costs it; that the name stays inside its folder was asked of the folder's listing before.
  if (!checking_ && ::faccessat(AT_FDCWD, fileSystemName(spelled).c_str(), W_OK | X_OK, AT_EACCESS) == 0) return;
  state_.fd = Descriptor(folder.open(spelled, kFolderFlags));
  if (state_.fd.valid()) {
    struct stat info {};
    if (::fstat(state_.fd.get(), &info) == 0) state_.stamp = stampFrom(info);
    if (::faccessat(state_.fd.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) state_.forbids = errno;
    uid_t user = ::geteuid();
    state_.keepsOthers = (info.st_mode & S_ISVTX) != 0 && user != 0 && user != info.st_uid;
    return;
  }
  int error = errno;
  if (error != ENOENT) {
    state_.unreachable = error;
    return;
  }
  // The working folder is always there: a missing folder has a name.
  state_.unreachable = forbidsMaking(fileSystemName(parent.substr(0, parent.size() - 1)));
  state_.makeFails = state_.unreachable != 0 && state_.unreachable != ENOTDIR;
}

PagePlaces::Look PagePlaces::look(Folder& folder, std::u16string_view name, bool mayExist) {
  if (hasTooLongPart(name)) throw Failure(cannotCreate(name, ENAMETOOLONG));
  std::size_t slash = name.rfind(u'/');
  std::u16string_view parent = name.substr(0, slash == std::u16string_view::npos ? 0 : slash + 1);
  std::string last = fileSystemName(name.substr(parent.size()));
  // "x/", "x/." and "x/.." name a folder, never a file: opening one for writing always fails.
  if (last.empty() || last == "." || last == "..") throw Failure(cannotCreate(name, EISDIR));
  if (!haveParent_ || parent != parent_) {
    lookAtFolder(folder, parent);
    parent_ = parent;
    haveParent_ = true;
  }
  if (state_.makeFails) {
    std::u16string_view folders = name.substr(0, slash == 0 ? 1 : slash);
    throw Failure("フォルダー" + quotedName(folders) + " を作成できません（" + systemReason(state_.unreachable) + "）");
  }
  if (state_.unreachable != 0) throw Failure(cannotCreate(name, state_.unreachable));
  Look look;
  if (!state_.fd.valid()) return look;
  look.place = Place{state_.stamp, last};
  bool checkPage = mayExist && (checking_ || state_.forbids != 0);
  int pageError = checkPage && ::faccessat(state_.fd.get(), last.c_str(), W_OK, AT_EACCESS) != 0 ? errno : 0;
  bool there = checkPage && pageError != ENOENT;
  if (state_.forbids == 0) {
    if (there && pageError != 0) throw Failure(cannotCreate(name, pageError));
    struct stat page {};
    if (there && state_.keepsOthers && ::fstatat(state_.fd.get(), last.c_str(), &page, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(page.st_mode) && page.st_uid != ::geteuid())
      tellInPlace(look, parent, InPlace::OthersFile);
    return look;
  }
  if (!there || pageError != 0)
    throw Failure(folderPhrase(parent) + "に新しいファイルを作成できないため、出力ファイル" + quotedName(name) +
                  " を書き出せません（" + systemReason(state_.forbids) +
                  "）：フォルダーへの書き込みを許可するか、出力ファイル名のパターンを直してください");
  tellInPlace(look, parent, InPlace::NoNewFile);
  return look;
}

void PagePlaces::tellInPlace(Look& look, std::u16string_view parent, InPlace why) {
  if (!toldInPlace_.insert(std::u16string(parent)).second) return;
  look.inPlaceFolder = std::u16string(parent);
  look.why = why;
}

}  // namespace folimar
