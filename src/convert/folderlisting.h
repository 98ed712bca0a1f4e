// Which names a folder holds, and which files they are, read once for a whole run of names in it:
// a pass over a database of a hundred thousand pages then asks the file system nothing per page,
// whether the pages are new or there from the last run.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "files/folder.h"
#include "files/pagewriter.h"

namespace folimar {

class FolderListings {
public:
  // A file by device and inode.
  using FileKey = std::pair<std::uint64_t, std::uint64_t>;

  // What the folder of name, opened in folder as the run opens it, held at its last part when the
  // folder was first asked about; Unknown where it could not be listed. A folder reached by
  // leaving a confining one is a Failure.
  Listed look(Folder& folder, std::u16string_view name);
  // The same, and for a regular file on a file system whose listings give the inode that stat
  // gives, file is set to that file without asking the file system, and record (1 up) is kept
  // for named() when it is the first to name the file. file stays empty where it must be asked.
  Listed look(Folder& folder, std::u16string_view name, std::optional<FileStamp>& file, std::uint64_t record);

  struct Named {
    std::uint64_t record;
    std::u16string name;  // the folder spelled as the name of that record spelled it
  };
  // Of the files that look() set, those that are one of files, with the first record that named each.
  std::map<FileKey, Named> named(const std::set<FileKey>& files) const;
  // From now on, a folder listed loses the temporary files that killed runs left in it: for a
  // run that writes pages there, not for a check that only looks.
  void removeAbandonedTemporaries() { tidy_ = true; }

private:
  struct Entry {
    std::uint64_t inode;
    std::uint32_t name;    // where the name begins in Listing::names
    std::uint32_t record;  // the first record that named it, 0 for none
  };

  // A folder's entries, a few bytes each: a hundred thousand pages take about three megabytes.
  struct Listing {
    bool listed = false;     // false: it could not be read, and any name may be in it
    bool inodes = false;     // the entries' inodes are those stat gives, on device
    bool confirmed = false;  // one entry's inode has been held against stat's
    std::uint64_t device = 0;
    std::u16string parent;       // "" or "pages/": the folder as the names spell it
    std::string names;           // each entry's type (as readdir gives it), length and name
    std::vector<Entry> entries;  // sorted by name
    std::size_t next = 0;        // the entry after the one found last

    std::string_view nameOf(const Entry& entry) const {
      return {names.data() + entry.name, static_cast<unsigned char>(names[entry.name - 1])};
    }
    unsigned char typeOf(const Entry& entry) const { return static_cast<unsigned char>(names[entry.name - 2]); }
    Entry* find(std::string_view name);
  };

  void list(Folder& folder, std::u16string_view name, Listing& listing) const;
  Listing& listingOf(Folder& folder, std::u16string_view name, std::u16string_view parent);
  Listed look(Folder& folder, std::u16string_view name, std::optional<FileStamp>* file, std::uint64_t record);

  // By the folder as the names spell it, with "." after it ("pages/.").
  std::unordered_map<std::u16string, Listing> folders_;
  // Pages come in runs in one folder: the folder last asked about.
  Listing* last_ = nullptr;
  bool tidy_ = false;
};

}  // namespace folimar
