#include "simulator/description.h"

#include <optional>
#include <string>

namespace tav::sim {
namespace {

constexpr std::wstring_view blanks = L" \t\r\n";

bool is_blank(wchar_t c) { return blanks.find(c) != std::wstring_view::npos; }

// A piece of the description and where it starts (from 0).
struct piece {
    std::wstring_view text;
    size_t at;
};

piece trimmed(piece p) {
    const size_t begin = p.text.find_first_not_of(blanks);
    if (begin == std::wstring_view::npos) return {{}, p.at + p.text.size()};
    const size_t end = p.text.find_last_not_of(blanks) + 1;
    return {p.text.substr(begin, end - begin), p.at + begin};
}

// The blank-separated tokens of a clause.
std::vector<piece> tokens_of(piece clause) {
    std::vector<piece> tokens;
    size_t i = 0;
    while (i < clause.text.size()) {
        if (is_blank(clause.text[i])) {
            ++i;
            continue;
        }
        const size_t begin = i;
        while (i < clause.text.size() && !is_blank(clause.text[i])) ++i;
        tokens.push_back({clause.text.substr(begin, i - begin), clause.at + begin});
    }
    return tokens;
}

// A token as a message quotes it: a long one cut short.
std::wstring quoted(std::wstring_view token) {
    constexpr size_t longest = 40;
    if (token.size() <= longest) return L"\"" + std::wstring(token) + L"\"";
    return L"\"" + std::wstring(token.substr(0, longest)) + L"...\"";
}

std::optional<long> whole_number(std::wstring_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + (c - L'0');
    }
    return value;
}

class reader {
public:
    reader(description& out, description_error& error) : out_(out), error_(error) {}

    bool clause(piece whole) {
        const piece c = trimmed(whole);
        const std::vector<piece> tokens = tokens_of(c);
        if (tokens[0].text == L"readers") return readers(c, tokens[0]);
        if (tokens[0].text == L"pause") return pause(tokens);
        return operation(tokens);
    }

    // A pause sets what the operations after it wait: one must follow.
    bool finish() {
        if (pause_at_ && !operation_since_pause_)
            return wrong(*pause_at_, L"a pause sets the pause of the operations after it, and none follows");
        return true;
    }

    bool wrong(size_t at, std::wstring what) {
        error_ = {at + 1, std::move(what)};
        return false;
    }

private:
    bool readers(piece clause, piece keyword) {
        if (readers_seen_) return wrong(keyword.at, L"a second readers clause (name every serial in one)");
        readers_seen_ = true;
        const size_t after = keyword.at + keyword.text.size() - clause.at;
        const piece list{clause.text.substr(after), clause.at + after};
        if (trimmed(list).text.empty()) return wrong(keyword.at, L"readers names no serial (readers S1,S2,...)");
        size_t start = 0;
        for (;;) {
            const size_t comma = list.text.find(L',', start);
            const size_t end = comma == std::wstring_view::npos ? list.text.size() : comma;
            const piece serial = trimmed({list.text.substr(start, end - start), list.at + start});
            if (serial.text.empty()) return wrong(serial.at, L"an empty serial (serials are separated by one comma)");
            for (size_t i = 0; i < serial.text.size(); ++i) {
                if (is_blank(serial.text[i]))
                    return wrong(serial.at + i, L"a blank inside a serial (serials are separated by commas)");
            }
            out_.readers.emplace_back(serial.text);
            if (comma == std::wstring_view::npos) return true;
            start = comma + 1;
        }
    }

    bool pause(const std::vector<piece>& tokens) {
        if (tokens.size() < 2) return wrong(tokens[0].at, L"pause needs a number of milliseconds (pause MS)");
        if (tokens.size() > 2) return wrong(tokens[2].at, L"pause takes one number; a ';' ends the clause");
        const auto ms = whole_number(tokens[1].text);
        if (!ms) return wrong(tokens[1].at, quoted(tokens[1].text) + L" is no number of milliseconds");
        if (*ms > longest_pause_ms) return wrong(tokens[1].at, L"the pause lies between 0 and 60000 ms");
        pause_ms_ = *ms;
        pause_at_ = tokens[0].at;
        operation_since_pause_ = false;
        return true;
    }

    bool operation(const std::vector<piece>& tokens) {
        described_operation op{{}, pause_ms_, {}};
        for (const piece& token : tokens) {
            op.text += (op.text.empty() ? L"" : L" ") + std::wstring(token.text);
            if (!read_script_token(token.text, op.steps))
                return wrong(token.at, L"cannot read " + quoted(token.text) +
                                           L" (a clause is readers S1,S2,..., pause MS, or events: qN, sample, "
                                           L"done:F, error:C)");
        }
        out_.operations.push_back(std::move(op));
        operation_since_pause_ = true;
        return true;
    }

    description& out_;
    description_error& error_;
    bool readers_seen_ = false;
    long pause_ms_ = default_pause_ms;
    std::optional<size_t> pause_at_;
    bool operation_since_pause_ = false;
};

}  // namespace

bool read_description(std::wstring_view text, description& out, description_error& error) {
    description made;
    reader read(made, error);
    if (trimmed({text, 0}).text.empty()) return read.wrong(0, L"the description is empty (tavsim stop removes one)");
    size_t start = 0;
    for (;;) {
        const size_t semicolon = text.find(L';', start);
        const size_t end = semicolon == std::wstring_view::npos ? text.size() : semicolon;
        const piece clause{text.substr(start, end - start), start};
        const bool last = semicolon == std::wstring_view::npos;
        if (trimmed(clause).text.empty()) {
            // One ';' may end the description; elsewhere an empty clause is a slip.
            if (!last || start == 0) return read.wrong(last ? start : semicolon, L"an empty clause");
        } else if (!read.clause(clause)) {
            return false;
        }
        if (last) break;
        start = semicolon + 1;
    }
    if (!read.finish()) return false;
    out = std::move(made);
    return true;
}

}  // namespace tav::sim
