#include "convert/folderlisting.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>

#include "files/descriptor.h"
#include "files/filestamp.h"
#include "files/pagetemporary.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar {
namespace {

// File systems whose listings give each entry the inode that stat gives it, on the folder's own
// device. Elsewhere (overlay, network and user-space file systems) a listing's inode may be
// another number, and the file is asked.
bool inodesAsStat(int fd) {
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC: return true;
    default: return false;
  }
}

}  // namespace

void FolderListings::list(Folder& folder, std::u16string_view name, Listing& listing) const {
  Descriptor opened = folder.open(name, O_RDONLY | O_DIRECTORY);
  // A folder that is not there holds nothing; one that cannot be read is asked name by name.
  if (!opened.valid()) {
    listing.listed = errno == ENOENT;
    return;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(opened.get()), ::closedir);
  if (!dir) return;
  int fd = opened.release();
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    listing.device = info.st_dev;
    listing.inodes = inodesAsStat(fd);
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    // A listing cut short by an error says nothing of the names it did not reach.
    if (entry == nullptr && errno != 0) return;
    if (entry == nullptr) break;
    std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    if (tidy_ && looksLikePageTemporary(entry->d_name) && removeAbandonedTemporary(::dirfd(dir.get()), entry->d_name))
      continue;
    // A name longer than a length byte tells is none the system makes: such a folder is asked.
    if (entryName.size() > std::numeric_limits<unsigned char>::max()) return;
    if (listing.names.size() + entryName.size() + 2 > std::numeric_limits<std::uint32_t>::max()) return;
    listing.names += static_cast<char>(entry->d_type);
    listing.names += static_cast<char>(entryName.size());
    listing.entries.push_back({entry->d_ino, static_cast<std::uint32_t>(listing.names.size()), 0});
    listing.names += entryName;
  }
  std::sort(listing.entries.begin(), listing.entries.end(),
            [&](const Entry& a, const Entry& b) { return listing.nameOf(a) < listing.nameOf(b); });
  listing.listed = true;
}

FolderListings::Entry* FolderListings::Listing::find(std::string_view name) {
  // Pages are often named in the order their names sort: the entry after the one found last first.
  if (next < entries.size() && nameOf(entries[next]) == name) return &entries[next++];
  auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                [&](const Entry& entry, std::string_view wanted) { return nameOf(entry) < wanted; });
  next = static_cast<std::size_t>(found - entries.begin());
  if (found == entries.end() || nameOf(*found) != name) return nullptr;
  ++next;
  return &*found;
}

FolderListings::Listing& FolderListings::listingOf(Folder& folder, std::u16string_view name,
                                                   std::u16string_view parent) {
  if (last_ != nullptr && parent == last_->parent) return *last_;
  // "pages/." for "pages/x.html": the folder the name is in, spelled as the name spells it.
  std::u16string dotted(parent);
  dotted += u'.';
  auto [found, added] = folders_.try_emplace(dotted);
  if (added) {
    found->second.parent = parent;
    try {
      list(folder, dotted, found->second);
    } catch (const Failure&) {
      folders_.erase(found);
      last_ = nullptr;
      // The folder leads out of a confining one: said of the whole name, as opening it would.
      folder.stamp(name);
      throw;
    }
  }
  last_ = &found->second;
  return *last_;
}

Listed FolderListings::look(Folder& folder, std::u16string_view name) { return look(folder, name, nullptr, 0); }

Listed FolderListings::look(Folder& folder, std::u16string_view name, std::optional<FileStamp>& file,
                            std::uint64_t record) {
  return look(folder, name, &file, record);
}

Listed FolderListings::look(Folder& folder, std::u16string_view name, std::optional<FileStamp>* file,
                            std::uint64_t record) {
  std::size_t slash = name.rfind(u'/');
  std::u16string_view last = slash == std::u16string_view::npos ? name : name.substr(slash + 1);
  // "." and ".." and an empty last part are not names a listing answers for.
  if (last.empty() || last == u"." || last == u"..") return Listed::Unknown;
  Listing& listing = listingOf(folder, name, name.substr(0, slash == std::u16string_view::npos ? 0 : slash + 1));
  if (!listing.listed) return Listed::Unknown;
  // A folder that is not there yet, or empty, answers without the name's bytes.
  if (listing.entries.empty()) return Listed::Free;
  Entry* entry = listing.find(fileSystemName(last));
  if (entry == nullptr) return Listed::Free;
  if (listing.typeOf(*entry) != DT_REG) return Listed::Unknown;
  if (file == nullptr || !listing.inodes || record > std::numeric_limits<std::uint32_t>::max()) return Listed::File;
  if (!listing.confirmed) {
    // One file per folder is asked, in case something stands between the listing and the files.
    listing.confirmed = true;
    std::optional<FileStamp> asked = folder.stamp(name);
    listing.inodes = asked && asked->device == listing.device && asked->inode == entry->inode;
    if (!listing.inodes) return Listed::File;
  }
  FileStamp stamp;
  stamp.device = listing.device;
  stamp.inode = entry->inode;
  stamp.regular = true;
  *file = stamp;
  if (entry->record == 0) entry->record = static_cast<std::uint32_t>(record);
  return Listed::File;
}

std::map<FolderListings::FileKey, FolderListings::Named> FolderListings::named(const std::set<FileKey>& files) const {
  std::map<FileKey, Named> found;
  if (files.empty()) return found;
  for (const auto& [spelled, listing] : folders_) {
    if (!listing.inodes) continue;
    for (const Entry& entry : listing.entries) {
      if (entry.record == 0 || !files.contains({listing.device, entry.inode})) continue;
      auto [named, added] = found.try_emplace({listing.device, entry.inode});
      if (!added && named->second.record <= entry.record) continue;
      named->second = {entry.record, listing.parent + codepage::fromUtf8(listing.nameOf(entry))};
    }
  }
  return found;
}

}  // namespace folimar
