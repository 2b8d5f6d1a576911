#include "platform/fltk/wrap_text.h"

#include <vector>

#include "text/utf8.h"

namespace {

const char kCutMark[] = "\u2026";

// Where the character at text[start] ends (a byte that is no part of a
// well-formed one is a character of its own).
size_t EndOfCharacterAt(const std::string& text, size_t start) {
    size_t end = start;
    char32_t c;
    return DecodeUtf8(text, end, c) ? end : start + 1;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

class Lines {
public:
    Lines(int maxWidth, size_t maxLines, const LineWidth& width)
        : maxWidth_(maxWidth), maxLines_(maxLines), width_(width) {}

    bool Fits(const std::string& line) const { return width_(line) <= maxWidth_; }

    // False once the lines are full: the text is cut.
    bool Add(const std::string& line) {
        if (lines_.size() == maxLines_) {
            cut_ = true;
            return false;
        }
        lines_.push_back(line);
        return true;
    }

    // Adds the lines of a word wider than a line and leaves in `word` what
    // is left of it, which fits; false when the lines are full. Measures
    // only as far as a line goes, however long the word.
    bool AddPiecesOf(std::string& word) {
        while (!word.empty()) {
            // At least one character a line, however narrow the line.
            size_t end = EndOfCharacterAt(word, 0);
            for (size_t next; end < word.size() && Fits(word.substr(0, next = EndOfCharacterAt(word, end)));)
                end = next;
            if (end == word.size()) return true;  // fits, or is one character
            if (!Add(word.substr(0, end))) return false;
            word.erase(0, end);
        }
        return true;
    }

    std::string Joined() {
        if (cut_ && !lines_.empty()) {
            std::string& last = lines_.back();
            while (!last.empty() && !Fits(last + kCutMark))
                last.erase(LengthOfFirstCharacters(last, CharacterCount(last) - 1));
            last += kCutMark;
        }
        std::string text;
        for (size_t i = 0; i < lines_.size(); ++i) text += (i ? "\n" : "") + lines_[i];
        return text;
    }

private:
    int maxWidth_;
    size_t maxLines_;
    const LineWidth& width_;
    std::vector<std::string> lines_;
    bool cut_ = false;
};

// The lines of one paragraph (a line of the text); false when they are full.
bool AddParagraph(Lines& lines, const std::string& paragraph) {
    std::string line;
    bool started = false;  // a line of nothing but spaces is a line too
    for (std::string word : Split(paragraph, ' ')) {
        if (started && lines.Fits(line + " " + word)) {
            line += " " + word;
            continue;
        }
        if (started && word.empty()) continue;  // a space where the line breaks goes
        if (started && !lines.Add(line)) return false;
        if (!lines.AddPiecesOf(word)) return false;
        line = word;
        started = true;
    }
    return lines.Add(line);
}

}  // namespace

std::string WrapText(const std::string& text, int maxWidth, size_t maxLines, const LineWidth& width) {
    Lines lines(maxWidth, maxLines, width);
    for (const std::string& paragraph : Split(text, '\n'))
        if (!AddParagraph(lines, paragraph)) break;
    return lines.Joined();
}
