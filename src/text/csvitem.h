// The database item reader: items are separated by commas and line ends alike.
#pragma once

#include <string>

namespace folimar {

class TextReader;

// Reads the next item. Leading spaces and tabs are skipped; a quoted item runs to its closing
// quote across commas and line ends, "" standing for one quote, and what follows it up to the
// separator is skipped; an unquoted item loses its trailing spaces. CR LF, CR and LF all end
// an item, and the separator is consumed. Reading at the end of the file is a Failure.
std::u16string csvitem(TextReader& file);
// What ended an item: a comma, or a line end (the end of the file counts as one).
enum class ItemEnd { Comma, LineEnd };

// The same, giving the item's bytes as the file holds them.
ItemEnd csvitem(TextReader& file, std::string& bytes);

}  // namespace folimar
