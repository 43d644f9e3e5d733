// The front end of the stand-in Zelk compiler: reads a script's source, reports what a small front
// end can find (brackets, strings, declarations, operands, types of values and call arguments) as
// compiler messages, and turns a clean script into a compiled-program file.
#pragma once

#include <string>
#include <vector>

namespace zelk
{

struct Message {
    int line = 0;         // 1-based source line
    bool warning = false; // a warning; otherwise an error
    int number = 0;
    std::string text;
};

// Checks the source; the messages in line order (at most one per statement).
std::vector<Message> Check(const std::string& source);

// "file(line) : error N: text" (or "warning N"), the form the designer reads.
std::string Format(const std::string& file, const Message& m);

// The compiled program of a clean source: the 8-byte header (size of the whole file, 32-bit
// little-endian; the signature bytes E0 F1; versions 11 and 11), then the program's statements.
std::string Compile(const std::string& source);

} // namespace zelk
