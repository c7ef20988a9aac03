// A strict CSV reader: rows end with CR LF, fields may be quoted, "" inside quotes is one quote.
//
// Fields are byte strings (UTF-8 passes through untouched). A syntax error never throws: the parse
// stops, keeps the rows completed so far and the message. Only out-of-range access throws.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace CSVParser {

class Csv;

class Row {
public:
    // Throws std::out_of_range whose what() is "can't return this value (doesn't exist)".
    const std::string& operator[](size_t column) const;
    size_t size() const { return values_.size(); }
    const std::vector<std::string>& values() const { return values_; }
    // The owning reader's header, once it is set (empty before).
    const std::vector<std::string>& header() const;

private:
    friend class Csv;
    const std::vector<std::string>* header_ = nullptr;  // the owning Csv's header
    std::vector<std::string> values_;
};

class Csv {
public:
    static constexpr const char* kRowMissing = "can't return this row (doesn't exist)";
    static constexpr const char* kValueMissing = "can't return this value (doesn't exist)";

    Csv() = default;
    // Reads and parses the resource (or absolute) file at once.
    explicit Csv(const std::string& path);
    // Rows link to this object's header, so a reader stays where it was made.
    Csv(const Csv&) = delete;
    Csv& operator=(const Csv&) = delete;

    // The whole file through the engine's file utilities; a missing file gives empty text (false).
    static bool Load(const std::string& path, std::string& text);
    // Clears the rows, header and message, then loads and parses the file.
    void Parse(const std::string& path);
    // The same for text already in memory.
    void parseText(const std::string& text);
    // Copies the first row's fields into the header (empty without rows) and links every row to it.
    void setHeader();

    // Row 0 is the header row. Throws std::out_of_range whose what() is
    // "can't return this row (doesn't exist)".
    const Row& operator[](size_t row) const;
    size_t getRowCount() const { return rows_.size(); }
    const std::vector<Row>& rows() const { return rows_; }
    const std::vector<std::string>& getHeader() const { return header_; }
    const std::string& getErrorMessage() const { return errorMessage_; }

private:
    std::vector<Row> rows_;
    std::vector<std::string> header_;
    std::string errorMessage_;
};

}  // namespace CSVParser
