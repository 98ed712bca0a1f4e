// Whether the files a run writes can be made where their names put them, asked before a byte is
// written and without making anything: a folder missing on the way to the log, a file where a
// folder must be, a folder that forbids a new file, a part of a name longer than a system allows.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "files/descriptor.h"
#include "files/filestamp.h"

namespace folimar {

class Folder;

// Where a file that is not there yet would be made: the folder it goes in and its last part.
struct Place {
  FileStamp folder;
  std::string last;

  bool operator==(const Place& other) const { return folder.sameFile(other.folder) && last == other.last; }
};

// The log is opened as typed and no folder is made for it: the message opening it for writing
// would fail with (the same words as the conversion's), or empty when it would open.
std::string logRefusal(std::u16string_view name);

// Where a file that is not there yet would be made by writing name, a link to nothing followed to
// its target; empty when a file is there, or the folder is not.
std::optional<Place> placeOfMissing(std::u16string_view name);

// Why pages of a folder are written in place rather than replaced whole.
enum class InPlace {
  NoNewFile,  // the folder forbids a new file
  OthersFile  // a sticky folder keeps another user's file from being replaced
};

// The warning for pages of folder, one of them page, that are written in place: they can be read
// half written.
std::string inPlaceWarning(std::u16string_view folder, std::u16string_view page, InPlace why);

// What a page's name meets, for a run of pages in one folder at the cost of one look at it.
class PagePlaces {
public:
  struct Look {
    // Where the page goes, when its folder is there already.
    std::optional<Place> place;
    // The page is there and can only be written in place: the folder's name, told once per
    // folder, and why.
    std::optional<std::u16string> inPlaceFolder;
    InPlace why = InPlace::NoNewFile;
  };

  // A Failure, in the words writing the page would use, when it could not be written: a name
  // that ends in a folder ("x/", "x/."), a part of its name too long, a file where a folder must be, a folder that cannot be made, a folder that
  // forbids a new file and no page there to write in place. mayExist false says a listing of the
  // folder showed no such name. A check also asks whether a page that is there forbids writing, and
  // where each page goes; a conversion finds those as it writes.
  explicit PagePlaces(bool checking) : checking_(checking) {}
  Look look(Folder& folder, std::u16string_view name, bool mayExist);

private:
  struct FolderState {
    Descriptor fd;             // the folder, when it is there
    FileStamp stamp;           // of fd
    int forbids = 0;           // why no new file may be made in it; 0 when one may
    int unreachable = 0;       // why the folder cannot be reached or made
    bool makeFails = false;    // unreachable names a folder on the way that cannot be made
    bool keepsOthers = false;  // sticky, and this user is neither root nor its owner
  };
  void lookAtFolder(Folder& folder, std::u16string_view parent);
  void tellInPlace(Look& look, std::u16string_view parent, InPlace why);

  bool checking_;
  std::u16string parent_;
  bool haveParent_ = false;
  FolderState state_;
  std::set<std::u16string> toldInPlace_;
};

}  // namespace folimar
