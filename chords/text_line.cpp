#include "chords/text_line.h"

#include <cstring>

int ReadTextLine(std::FILE* file, char* buffer, int size)
{
    if (!file || !buffer || size < 2)
        return -1;
    if (!std::fgets(buffer, size, file))
        return -1;
    std::size_t n = std::strlen(buffer);
    bool line_end = false;
    if (n > 0 && buffer[n - 1] == '\n') {
        buffer[--n] = '\0';
        line_end = true;
    }
    if (!line_end) {
        // A piece that filled the buffer: is the line end (or the file's end) next?
        const int c = std::fgetc(file);
        if (c == '\n' && n > 0 && buffer[n - 1] == '\r')
            line_end = true;   // a CRLF split between two reads
        else if (c == EOF)
            line_end = true;
        else
            std::ungetc(c, file);
    }
    // A CRLF file read on a system whose text mode keeps the CR.
    if (line_end && n > 0 && buffer[n - 1] == '\r')
        buffer[--n] = '\0';
    return static_cast<int>(n);
}

bool ReadWholeTextLine(std::FILE* file, std::string& line)
{
    line.clear();
    if (!file)
        return false;
    int c = std::fgetc(file);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n') {
        line += static_cast<char>(c);
        c = std::fgetc(file);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}
