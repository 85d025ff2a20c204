#pragma once
// The order in which the pages list names: digit runs by value, letters without case, and
// the forms a Japanese user meets as one: full-width letters and digits as ASCII, half-width
// katakana as full-width, Latin letters with marks as the plain letter. Our own rules, not
// the system's, so that every system lists a folder alike.

#include <string>
#include <string_view>

namespace rukt::generator {

// A text whose byte order is the natural order of `name`: names that differ in nothing but
// the forms above (and leading zeros) have the same key.
std::string NaturalKey(std::string_view name);

// NaturalKey order, then the UTF-8 bytes: "img2" < "img10" < "IMG11" < "ＩＭＧ１２".
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace rukt::generator
