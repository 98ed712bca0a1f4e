// HTML escaping of the values tags put into a page: «&», «<», «>», «"» and «'» written as
// character references, so that a browser shows a value as the text it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace folimar {

// Whether the values that tags put into a page are escaped.
enum class Escape { None, Html };

// The first of the five characters at or after from, or npos. Most values hold none, and the
// look for them is all that escaping costs such a value.
std::size_t firstEscaped(std::u16string_view text, std::size_t from = 0);

// Appends text with each of the five as its reference: &amp; &lt; &gt; &quot; &#39;.
void appendEscaped(std::u16string_view text, std::u16string& out);

}  // namespace folimar
