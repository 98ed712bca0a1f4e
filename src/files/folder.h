// Where names are opened: the folder that the first characters of every name give, found as the
// system finds it, and the rest of the name, which a confining folder keeps inside it whatever
// its "..", its links or its spelling.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/descriptor.h"
#include "files/filestamp.h"

namespace folimar {

class Folder {
public:
  // The message of the Failure for a name whose resolution would leave the folder.
  using Outside = std::function<std::string(std::u16string_view name)>;

  // The working folder, where names are opened as the system resolves them.
  Folder() = default;
  // The folder that prefix names (as typed, links followed; empty for the working folder), kept
  // open from its first use on. The rest of every name opened in it may not leave it.
  Folder(std::u16string prefix, Outside outside);
  Folder(Folder&&) noexcept = default;
  Folder& operator=(Folder&&) noexcept = default;

  // The working folder, for names opened as typed.
  static Folder& working();

  // Opens name, which begins with the prefix, with open(2)'s flags and mode; an invalid Descriptor
  // with errno when the system cannot. A name whose resolution would leave a confining folder is
  // refused, not opened: a Failure with the folder's message, as is a stop that ended the wait.
  Descriptor open(std::u16string_view name, int flags, mode_t mode = 0);
  // The file that opening name would reach now, links followed; empty when there is none. A name
  // that would leave a confining folder is a Failure.
  std::optional<FileStamp> stamp(std::u16string_view name);
  // The folder that the last part of name is in, with the folders missing on its way made: the
  // prefix's as typed, the rest's inside the folder, never through a link that leads out. The last
  // part goes to last.
  Descriptor makeParent(std::u16string_view name, std::string& last);
  // When the prefix now names another folder than the one kept open (renamed away, replaced, a
  // link pointed elsewhere), the next use opens it anew.
  void refresh();

private:
  // The folder's descriptor, opened when first needed; -1 with errno when it cannot be opened.
  int descriptor(bool make);
  std::string rest(std::u16string_view name) const;
  Descriptor openRest(int base, const std::string& rest, int flags, mode_t mode) const;
  Descriptor makeFolders(int base, const std::string& folders, std::u16string_view name);

  std::u16string prefix_;
  std::string prefixPath_;
  Outside outside_;
  bool confined_ = false;
  Descriptor fd_;
  FileStamp opened_;
};

}  // namespace folimar
