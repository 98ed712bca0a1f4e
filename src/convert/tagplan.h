// Tags expanded straight into the run's encoding, for a text whose tags are read once and
// expanded with other values again and again, and for the values of a table.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/tagscanner.h"
#include "convert/tagtable.h"
#include "text/encoding.h"

namespace folimar {

// The values of a table in the run's encoding, each encoded when first asked for, so that a value
// that many tags and the log use is encoded once. forget() whenever the table changes.
class EncodedTable {
public:
  struct Value {
    std::string bytes;
    // Holds no "<" and ends in no high surrogate, so its bytes can stand beside others as they are.
    bool plain = false;
    // Plain, and its escaped text is itself wherever it stands: its bytes are its escaped bytes too.
    bool escapeFree = false;
    unsigned generation = 0;
    // Its characterCount, for padding, counted when first asked for in a generation.
    std::size_t characters = 0;
    unsigned countedIn = 0;
  };

  explicit EncodedTable(const Table& table, Encoding encoding = Encoding::Cp932) : table_(table), encoding_(encoding) {}
  const Value& operator[](std::size_t index);
  // Takes the bytes of a value just put in the table, such as an item as the database holds it:
  // they decode to its text and encode back to themselves, so they need no encoding again.
  void store(std::size_t index, std::string_view bytes);
  // The characters of a value, as a width counts them: a value many padded tags take is counted once.
  std::size_t characters(std::size_t index);
  void forget() { ++generation_; }
  const Table& table() const { return table_; }

private:
  void noteStored(std::size_t index);

  const Table& table_;
  Encoding encoding_;
  unsigned generation_ = 1;
  std::array<Value, kMaxIndex + 1> values_;
};

// A text expanded for one kind of tag again and again with other values, as a template line is
// for every record: its tags are found and read once, and it is expanded straight into the
// encoding. exchangetag is the reference: where a value could bring in a tag, or a line would grow
// large, the plan hands the whole text to it.
class TagPlan {
public:
  TagPlan(std::u16string_view text, std::u16string_view opener, std::u16string_view closer,
          Encoding encoding = Encoding::Cp932, Escape escape = Escape::None);

  // Appends the bytes of exchangetag(text, opener, closer, table, escape), with the same failures.
  void appendEncoded(const Table& table, std::string& out) const;
  void appendEncoded(EncodedTable& values, std::string& out) const;

private:
  void append(const Table& table, EncodedTable* values, std::string& out) const;
  template <bool Escaping>
  bool appendPlanned(const Table& table, EncodedTable* values, std::string& out) const;

  struct Piece {
    std::string before;  // the text in front of the tag, encoded
    TagRequest tag;
    // Its value is written escaped when the run escapes.
    bool escaped = false;
  };

  std::u16string text_, opener_, closer_;
  Encoding encoding_;
  Escape escape_;
  // False when a tag of the text fails or the pieces could not be encoded one by one: then
  // exchangetag does the whole text, failures and all.
  bool planned_ = true;
  bool opensWithTagIn_ = false;
  std::vector<Piece> pieces_;
  std::string tail_;
};

}  // namespace folimar
