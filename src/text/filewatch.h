// Whether files a run keeps in memory have changed on disk, for all of them at the cost of one
// read of an inotify descriptor, where asking each file's status would cost a stat apiece.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace folimar {

class FileWatch {
public:
  // A file being watched for one reader of it; none when wd is -1.
  struct Watch {
    int wd = -1;
    std::uint64_t since = 0;
  };

  FileWatch();
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Starts watching the file that path reaches. Called before the file is read, so that a change
  // made once the reading began shows. None when it cannot be watched.
  Watch add(const std::string& path);
  // Every add needs its remove: two readers may watch one file.
  void remove(Watch& watch);

  // Takes in what changed since the last call.
  void refresh();
  // Whether the file has changed (written, truncated, replaced, moved, deleted, its attributes
  // changed) in what refresh took in since the watch was added. Always true for none.
  bool changed(const Watch& watch) const;

private:
  int fd_ = -1;
  std::map<int, int> uses_;                // watch descriptor, how many readers hold it
  std::map<int, std::uint64_t> lastChange_;  // watch descriptor, refresh that saw it change
  std::uint64_t refreshes_ = 0;
  bool lost_ = false;  // the kernel dropped events: no watched file can be trusted any more
};

}  // namespace folimar
