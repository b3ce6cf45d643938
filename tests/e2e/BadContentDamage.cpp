#include "BadContentDamage.h"

#include <optional>
#include <vector>

namespace badcontent {

namespace {

// A JSON object found in the text: [begin, end) covers its braces.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The end of the string literal that starts at `at` (the opening quote): one past its quote.
std::size_t StringEnd(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

std::size_t SkipSpace(std::string_view text, std::size_t i) {
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t'))
        ++i;
    return i;
}

// The first object within [from, to) that has a member "name": "<name>", outermost first.
std::optional<Span> FindNamed(std::string_view text, std::string_view name, Span within) {
    std::vector<std::size_t> open;  // positions of the '{' and '[' around the scan
    const std::string quotedKey = "\"name\"";
    const std::string quotedName = "\"" + std::string(name) + "\"";
    for (std::size_t i = within.begin; i < within.end; ++i) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            open.push_back(i);
        } else if (c == '}' || c == ']') {
            if (!open.empty())
                open.pop_back();
        } else if (c == '"') {
            const std::size_t end = StringEnd(text, i);
            const bool isNameKey = text.substr(i, end - i) == quotedKey;
            const std::size_t colon = SkipSpace(text, end);
            if (isNameKey && !open.empty() && text[open.back()] == '{' && colon < text.size() &&
                text[colon] == ':') {
                const std::size_t value = SkipSpace(text, colon + 1);
                if (text.substr(value, quotedName.size()) == quotedName) {
                    // The object holding this member: scan on to its closing brace.
                    const std::size_t begin = open.back();
                    int depth = 0;
                    for (std::size_t j = begin; j < text.size(); ++j) {
                        if (text[j] == '"') {
                            j = StringEnd(text, j) - 1;
                        } else if (text[j] == '{' || text[j] == '[') {
                            ++depth;
                        } else if ((text[j] == '}' || text[j] == ']') && --depth == 0) {
                            return Span{begin, j + 1};
                        }
                    }
                    return std::nullopt;
                }
            }
            i = end - 1;
        }
    }
    return std::nullopt;
}

}  // namespace

bool RemoveObject(std::string& text, std::string_view path) {
    Span within{0, text.size()};
    std::optional<Span> found;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        // Inside the object found so far, skip its own name member.
        const Span search = found ? Span{found->begin + 1, found->end} : within;
        found = FindNamed(text, part, search);
        if (!found)
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    if (found->begin == SkipSpace(text, 0))
        return false;  // the root: that is removing the file
    std::size_t begin = found->begin;
    std::size_t end = found->end;
    const std::size_t after = SkipSpace(text, end);
    if (after < text.size() && text[after] == ',') {
        end = after + 1;
    } else {
        std::size_t before = begin;
        while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\n' ||
                              text[before - 1] == '\r' || text[before - 1] == '\t'))
            --before;
        if (before > 0 && text[before - 1] == ',')
            begin = before - 1;
    }
    text.erase(begin, end - begin);
    return true;
}

void CopyContent(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

}  // namespace badcontent
