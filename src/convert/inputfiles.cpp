#include "convert/inputfiles.h"

#include "text/failure.h"

namespace folimar {

void InputFiles::add(std::string_view what, std::u16string_view name, const FileStamp& stamp) {
  if (!stamp.regular) return;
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
  throw Failure(std::string(what) + quotedName(name) + " は、この変換が読む" + input.what +
                quotedName(input.name) + " と同じファイルです（上書きすると元の内容が失われるため、書き込みませんでした）");
}

void InputFiles::refuseName(std::string_view what, std::u16string_view name) const {
  if (inputs_.empty() || name.empty()) return;
  if (std::optional<FileStamp> stamp = stampOfName(name)) refuse(what, name, *stamp);
}

}  // namespace folimar
