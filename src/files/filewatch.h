// Whether files a run keeps in memory have changed on disk, or their names now reach other files,
// for all of them at the cost of one read of an inotify descriptor, where asking each name's
// status would cost a stat apiece. Where the kernel can signal the thread that made the watch
// when events wait, that thread reads only after a signal, so a page costs no system call here
// while nothing changes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "files/descriptor.h"
#include "files/filestamp.h"

namespace folimar {

class FileWatch {
public:
  // A name being watched for one reader of it: every folder entry that finding the file by the
  // name passes through, links included, and the file itself. None when marks is empty.
  struct Watch {
    std::vector<std::pair<int, std::string>> marks;  // watch descriptor, entry ("" for itself)
    std::uint64_t since = 0;
    FileStamp reached;  // the file the name reached when the watch was added
  };

  FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Starts watching what path reaches now. None when it cannot be watched.
  Watch add(const std::string& path);
  // Every add needs its remove: two readers may watch one file or one folder.
  void remove(Watch& watch);

  // Takes in what changed since the last call. KeptLines asks for it before each look at its file;
  // within a Round only the first ask reads the kernel's events, and on the thread that made the
  // watch only once a signal said that events wait.
  void refresh();

  // One record's reads of kept files, taken in at one moment: a run that reads a template and
  // replacement-text files for each page asks the kernel once per page, not once per file.
  // Without a Round every refresh reads.
  class Round {
  public:
    explicit Round(FileWatch& watch) : watch_(watch) { ++watch_.rounds_; }
    ~Round() {
      if (--watch_.rounds_ == 0) watch_.refreshedInRound_ = false;
    }
    Round(const Round&) = delete;
    Round& operator=(const Round&) = delete;

  private:
    FileWatch& watch_;
  };
  // Whether, in what refresh took in since the watch was added, the file has changed (written,
  // truncated, replaced, moved, deleted, its attributes changed) or a folder entry on the way to
  // it was made, removed, renamed or replaced, or a folder on the way moved. Always true for none.
  bool changed(const Watch& watch) const;

private:
  using Mark = std::pair<int, std::string>;
  bool mark(int fd, std::uint32_t mask, const std::string& entry, Watch& watch);

  Descriptor fd_;
  std::map<int, int> uses_;                   // watch descriptor, how many marks hold it
  std::map<Mark, int> marks_;                 // mark, how many readers hold it
  std::map<Mark, std::uint64_t> lastChange_;  // mark, refresh that saw it change
  std::uint64_t refreshes_ = 0;
  bool lost_ = false;  // the kernel dropped events: no watched file can be trusted any more
  int rounds_ = 0;     // Rounds open
  bool refreshedInRound_ = false;
  bool signalled_ = false;         // the kernel signals the making thread when events wait
  std::uint64_t thread_ = 0;       // the thread that made the watch
  std::uint64_t signalsRead_ = 0;  // signals counted when the events were last read
};

}  // namespace folimar
