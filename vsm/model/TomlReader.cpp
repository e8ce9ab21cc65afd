// The line-oriented document reader: comments, headers, key lines and array
// values that continue over several lines.
#include "vsm/model/Toml.h"
#include "vsm/model/TomlScanner.h"

namespace vsm {

namespace {

class LineSource {
public:
    explicit LineSource(const std::string& text) : text_(text) {}

    // A final line feed does not start a further line.
    bool next(std::string& line) {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string::npos) end = text_.size();
        line.assign(text_, pos_, end - pos_);
        pos_ = end + 1;
        ++number_;
        return true;
    }
    int number() const { return number_; }

private:
    const std::string& text_;
    size_t pos_ = 0;
    int number_ = 0;
};

std::string stripComment(const std::string& line) {
    TomlScanner scanner;
    for (size_t i = 0; i < line.size(); ++i)
        if (scanner.feed(line[i]) && line[i] == '#') return line.substr(0, i);
    return line;
}

// Counts brackets outside strings across the pieces of one value text.
class BracketCounter {
public:
    void feed(const std::string& text) {
        for (char c : text) {
            if (!scanner_.feed(c)) continue;
            if (c == '[') ++depth_;
            else if (c == ']') --depth_;
        }
    }
    bool open() const { return depth_ > 0; }

private:
    TomlScanner scanner_;
    long depth_ = 0;
};

bool fail(std::string* error, int line, const std::string& rest) {
    if (error) *error = "Line " + std::to_string(line) + rest;
    return false;
}

class DocumentReader {
public:
    DocumentReader(const std::string& text, std::string* error) : lines_(text), error_(error) {}

    bool read() {
        std::string line;
        while (lines_.next(line)) {
            std::string trimmed = trim(stripComment(line));
            if (trimmed.empty()) continue;
            if (!readLine(trimmed)) return false;
        }
        return true;
    }

    TomlValue takeRoot() { return std::move(root_); }

private:
    bool readLine(const std::string& line) {
        if (line.size() > 1) {
            if (line.size() >= 4 && line.compare(0, 2, "[[") == 0 && line.compare(line.size() - 2, 2, "]]") == 0)
                return arrayOfTablesHeader(trim(line.substr(2, line.size() - 4)));
            if (line.front() == '[' && line.back() == ']') return tableHeader(line);
        }
        return keyLine(line);
    }

    bool arrayOfTablesHeader(const std::string& name) {
        TomlTable& root = root_.asTable();
        auto it = root.find(name);
        if (it == root.end()) it = root.emplace(name, TomlValue(TomlArray())).first;
        if (!it->second.isArray())
            return fail(error_, lines_.number(), ": Expected array of tables for " + name);
        TomlArray& array = it->second.asArray();
        array.emplace_back(TomlTable());
        current_ = &array.back();
        return true;
    }

    bool tableHeader(const std::string& line) {
        std::string name = trim(line.substr(1, line.size() - 2));
        current_ = &root_;
        std::vector<std::string> parts;
        std::string part;
        for (char c : name + ".") {
            if (c != '.') {
                part += c;
                continue;
            }
            if (!part.empty()) parts.push_back(trim(part));
            part.clear();
        }
        if (parts.size() > static_cast<size_t>(TomlValue::MAX_DEPTH))
            return fail(error_, lines_.number(), ": Table header nests too deeply: " + line);
        for (const std::string& key : parts) {
            if (current_->isTable()) {
                TomlTable& table = current_->asTable();
                auto it = table.find(key);
                if (it != table.end()) {
                    current_ = &it->second;
                    continue;
                }
            }
            current_ = &current_->set(key, TomlValue(TomlTable()));
        }
        return true;
    }

    bool keyLine(const std::string& line) {
        int keyLineNumber = lines_.number();
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            return fail(error_, keyLineNumber, ": Expected '=' in statement: " + line);
        std::string key = trim(line.substr(0, equals));
        std::string valueText = trim(line.substr(equals + 1));

        if (!valueText.empty() && valueText.front() == '[') {
            BracketCounter counter;
            counter.feed(valueText);
            std::string next;
            while (counter.open() && lines_.next(next)) {
                std::string piece = trim(stripComment(next));
                if (piece.empty()) continue;
                counter.feed(" ");
                counter.feed(piece);
                valueText += ' ';
                valueText += piece;
            }
        }

        auto value = parseValue(valueText);
        if (!value)
            return fail(error_, keyLineNumber, ": Failed to parse value for key '" + key + "': " + valueText);
        current_->set(key, std::move(*value));
        return true;
    }

    LineSource lines_;
    std::string* error_;
    TomlValue root_{TomlTable()};
    TomlValue* current_ = &root_;
};

}  // namespace

std::optional<TomlValue> TomlValue::parse(const std::string& text, std::string* error) {
    DocumentReader reader(text, error);
    if (!reader.read()) return std::nullopt;
    return reader.takeRoot();
}

}  // namespace vsm
