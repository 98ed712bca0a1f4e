/*
 * Keeps the files a conversion reads, by device and inode, and refuses any file about to be
 * written that is one of them, with a Failure naming both. add and addName record inputs. refuse
 * and refuseName check a file before it is written. The name forms look the file up at the moment
 * they are called.
 */
#include "convert/inputfiles.h"

#include "text/failure.h"
#include "text/shown.h"

namespace folimar {

std::string sameFileRefusal(std::string_view what, std::u16string_view name, std::string_view inputWhat,
                            std::u16string_view inputName) {
  return std::string(what) + quotedName(name) + " は、この変換が読む" + std::string(inputWhat) + quotedName(inputName) +
         " と同じファイルです（上書きすると元の内容が失われるため、書き込みませんでした）";
}

void InputFiles::add(std::string_view what, std::u16string_view name, const FileStamp& stamp) {
  if (!stamp.regular) return;
  // try_emplace keeps the first name given for a file, so a later hard link to the same file
  // leaves the message naming the first.
  inputs_.try_emplace({stamp.device, stamp.inode}, Input{std::string(what), std::u16string(name)});
}

void InputFiles::addName(std::string_view what, std::u16string_view name) {
  if (name.empty()) return;
  if (std::optional<FileStamp> stamp = stampOfName(name)) add(what, name, *stamp);
}

void InputFiles::refuse(std::string_view what, std::u16string_view name, const FileStamp& stamp) const {
  if (!stamp.regular) return;
  auto found = inputs_.find({stamp.device, stamp.inode});
  if (found == inputs_.end()) return;
  const Input& input = found->second;
  throw Failure(sameFileRefusal(what, name, input.what, input.name));
}

void InputFiles::refuseName(std::string_view what, std::u16string_view name) const {
  // With no inputs recorded, the name is not even looked up.
  if (inputs_.empty() || name.empty()) return;
  if (std::optional<FileStamp> stamp = stampOfName(name)) refuse(what, name, *stamp);
}

}  // namespace folimar
