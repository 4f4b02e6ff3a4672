// The double-line box characters of the console display, in code page 437,
// and their translation for a UTF-8 console.
#pragma once

#include <string>
#include <string_view>

namespace box {
inline constexpr char top_left = '\xC9';      // ╔
inline constexpr char horizontal = '\xCD';    // ═
inline constexpr char top_right = '\xBB';     // ╗
inline constexpr char vertical = '\xBA';      // ║
inline constexpr char bottom_left = '\xC8';   // ╚
inline constexpr char bottom_right = '\xBC';  // ╝
inline constexpr char left_tee = '\xCC';      // ╠
inline constexpr char up_tee = '\xCA';        // ╩
inline constexpr char down_tee = '\xD1';      // ╤
inline constexpr char up_tee_single = '\xCF'; // ╧
inline constexpr char single_vertical = '\xB3';  // │
}  // namespace box

// The box text as the console must receive it: the code page 437 bytes as
// they are, or each box character as UTF-8 when the console is UTF-8.
// Only the box characters above are translated; pass only the program's
// own box drawing here, never names or other texts.
std::string box_text(std::string_view cp437);

// n copies of one box character, already translated.
std::string box_run(char cp437, int n);

// The closing line of a file box: "\n╚", 59 × "═", "╝\n".
std::string closing_line();
