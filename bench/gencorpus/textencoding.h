#pragma once

#include <string>
#include <string_view>

// The generator writes its lines as UTF-8 and turns each into the encoding of the file it
// goes into. Only ASCII and the Greek block occur in the generated text.
namespace textencoding {

// Windows code page 1253 (Greek). Throws std::invalid_argument for a character the code
// page does not hold.
std::string toWindows1253(std::string_view utf8);

// UTF-16 code units in the given byte order.
std::string toUtf16(std::string_view utf8, bool bigEndian);

} // namespace textencoding
