#pragma once

// Line-based readable sources of the data tools: '#' starts a comment, words
// are separated by blanks, "quoted words" may hold blanks and escapes.
// Errors name the file and line.

#include <stdexcept>
#include <string>
#include <vector>

namespace writer {

class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), m_file(file), m_line(line)
    {}
    const std::string& file() const { return m_file; }
    int line() const { return m_line; }

private:
    std::string m_file;
    int m_line;
};

struct SourceLine {
    int number;
    std::string text;               // without comment and surrounding blanks
    std::vector<std::string> words; // quoted words unescaped
};

// Splits source text into its non-empty lines. Throws SourceError on an
// unterminated quote or a bad escape.
std::vector<SourceLine> readSourceLines(const std::string& text, const std::string& file);

// Escapes: \n \t \\ \" \s (space) \uXXXX (UTF-8 of the code point).
std::string unescape(const std::string& text, const std::string& file, int line);

// Number parsing that reports the file and line.
long long parseInteger(const std::string& word, long long low, long long high, const std::string& file, int line);
double parseNumber(const std::string& word, const std::string& file, int line);

std::string readTextFile(const std::string& path);

} // namespace writer
