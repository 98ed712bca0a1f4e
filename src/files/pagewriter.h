// A page written whole: into a temporary file in the page's own folder, put in its place by
// commit(), so that no reader, no other run and no failure ever sees half a page.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/descriptor.h"
#include "files/pagetemporary.h"
#include "files/textwriter.h"

namespace folimar {

class Folder;

// What a listing of the page's folder, read a moment ago, showed at the page's name.
enum class Listed {
  Unknown,  // no listing, or an entry of a type the listing did not tell
  Free,     // no entry
  File,     // a regular file
};

class PageWriter {
public:
  // Makes the folders of name that are missing. check sees the file that the name reaches now, if
  // any, before a byte is written, and may refuse it by throwing. A regular file whose bytes are
  // the page's already is left as it is, untouched; another regular file, or nothing, is replaced,
  // keeping the old file's permission bits (and its owner, where the system allows); a device, a
  // pipe, a socket, or a name whose last part is a link, is written in place, and so is a regular
  // file the run may write in a folder that takes no new file from it (no write permission, or
  // sticky and the file another user's). A regular file that another process holds locked, as a
  // run holds its log, is refused rather than replaced.
  // listed Free puts the page in place only while the name is still free, and otherwise as above,
  // check and all, before what the name holds now is touched; listed File opens the file to
  // compare without a look at the name first.
  PageWriter(Folder& folder, std::u16string_view name, const std::function<void(const FileStamp&)>& check = {},
             Listed listed = Listed::Unknown);
  // Without commit(), a temporary file is removed and the old page, or none, stays.
  ~PageWriter();
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;

  TextWriter& text() { return *writer_; }
  // Writes out the page and puts it in its place; a Failure leaves the old page. A regular file
  // that holds the page's bytes already stays as it is: its time, inode and links unchanged.
  void commit();

  // Gives the page's bytes to take, in order, in as many pieces as they are kept in; called
  // again, it gives the same bytes.
  using Pieces = std::function<void(const std::function<void(std::string_view)>& take)>;
  // commit() for a page whose bytes are pieces kept elsewhere, such as a list page's blocks, and
  // not written to text(): they are compared with the file at the name and written from where
  // they are, never gathered into one more copy of the page.
  void commit(const Pieces& pieces);

private:
  // Opens the regular file at the name, to compare the page with; false when there is none.
  // Without a listing that showed a regular file, the name is looked at first, so that no device
  // or pipe is ever opened for reading.
  bool openExisting(bool listedFile);
  // Whether the file opened by openExisting holds exactly the bytes of page, given in pieces.
  bool existingHolds(const Pieces& page) const;
  // With a file opened by openExisting: true when it holds page already and is left as it is;
  // otherwise the page's way is taken, its text so far written, and commit goes on.
  bool keptOrReplacing(const Pieces& page);
  // For a file opened by openExisting whose bytes differ from the page's: looks at it as the
  // name's check and the replacement need, a folder failing; false when it is no regular file.
  bool lookAtDiffering();
  // The page's bytes written in place into what now stands at the name.
  void writeIntoNewcomer();
  // Replaces the file opened by openExisting with the page's bytes.
  void replaceExisting();
  // What commit() does once the page's bytes are written where they go.
  void putWritten();
  // Looks at what the name holds before a page goes there: check, write permission; false when
  // the page must be written in place.
  bool replaceable(struct stat& old, bool& found);
  // A private temporary file beside the page; false with errno when the folder takes none.
  bool openTemporary();
  // Into the regular file at the name, emptied first.
  void writeInPlace();
  // A file without a name in the page's folder, linked to the page's name by commit(); false
  // where the file system or the kernel has none.
  bool openUnnamed();
  // The unnamed file's bytes in a named temporary file, for where it cannot be linked in place.
  void nameUnnamed();
  // To the temporary file open as file.
  void giveAttributes(int file);
  // The temporary file takes the page's name; where the folder forbids that, its bytes are
  // written into the page.
  void putInPlace();
  void copyFrom(int from);
  // The page written into a file that appeared at the name after the listing said it was free.
  void commitOverNewcomer();
  [[noreturn]] void fail(int error) const;

  Folder& folder_in_;
  std::function<void(const FileStamp&)> check_;
  bool absent_ = false;
  std::u16string name_;
  Descriptor folder_;               // the folder the page is in
  std::string last_;                // the page's name in it
  std::string temporary_;           // empty when the page is written in place or into an unnamed file
  std::optional<struct stat> old_;  // the page the temporary file replaces, if any
  std::optional<mode_t> newMode_;   // for a page that replaces nothing, when known before commit
  bool unnamed_ = false;            // writer_ writes a file without a name, to be linked in place
  Descriptor existing_;             // the regular file at the name, compared with the page at commit()
  Descriptor replaced_;             // the same, once it differs: closed late, its blocks freed off the run's way
  std::string page_;                // the page's bytes, while they are compared with existing_
  std::optional<TextWriter> writer_;
};

}  // namespace folimar
