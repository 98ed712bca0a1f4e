// Numbers as text: reading the number at the front of a text, and writing a number out.
#pragma once

#include <string>
#include <string_view>

namespace folimar {

// Spaces, tabs and line feeds anywhere are ignored; reads sign, digits, point, exponent
// (E or D) or the prefixes &H and &O, and stops at the first character that does not fit.
// No digits give 0.
double valnum(std::u16string_view text);
// The same; whole tells whether the number took the whole text, so that "1,200", "１２００" or an
// empty text, which read as 1, 0 and 0, can be told from a number.
double valnum(std::u16string_view text, bool& whole);

// A sign position (space or "-"), then at most 15 significant digits, no zero before the
// point (" .5"); exponent form below 1E-04 and from 1E+15 on (" 1E+16", " 1E-05").
std::u16string numtext(double value);

// numtext with the space of a sign position trimmed off: a minus sign stays ("-8", "8", ".5").
std::u16string numtextTrimmed(double value);

// The whole number nearest to value, halves to the even neighbour.
double roundHalfEven(double value);

}  // namespace folimar
