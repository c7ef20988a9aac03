// UTF-8 text as letters (code points): decoding that drops malformed bytes, encoding, counting.
#pragma once

#include <string>

namespace engine::utf8 {

// The code points of text; malformed or overlong sequences and surrogates are skipped.
std::u32string decode(const std::string& text);
std::string encode(const std::u32string& letters);
void append(std::string& out, char32_t letter);
// Letters in well-formed text.
size_t length(const std::string& text);
// A mark that joins the letter before it (the tone marks of decomposed Vietnamese, for one).
bool isCombiningMark(char32_t letter);

}  // namespace engine::utf8
