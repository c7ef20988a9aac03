// Fuzzes the CSV reader: no input may crash it or break its access rules, and whatever rows it reads
// come back unchanged when written out fully quoted and read again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/Csv.h"

namespace {

std::string quoted(const std::vector<CSVParser::Row>& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (size_t j = 0; j < row.size(); ++j) {
            if (j > 0) out += ',';
            out += '"';
            for (char c : row[j]) out += (c == '"') ? std::string("\"\"") : std::string(1, c);
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}

template <class F>
bool throwsOutOfRange(F access) {
    try {
        access();
    } catch (const std::out_of_range&) {
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSVParser::Csv csv;
    csv.parseText(std::string(reinterpret_cast<const char*>(data), size));

    if (!throwsOutOfRange([&] { (void)csv[csv.getRowCount()]; })) std::abort();
    for (const auto& row : csv.rows()) {
        if (row.size() == 0) std::abort();  // every row read holds at least one field
        if (!throwsOutOfRange([&] { (void)row[row.size()]; })) std::abort();
        if (row.header() != csv.getHeader()) std::abort();
    }
    if (!csv.getHeader().empty() && csv.getHeader() != csv[0].values()) std::abort();

    CSVParser::Csv again;
    again.parseText(quoted(csv.rows()));
    if (!again.getErrorMessage().empty() || again.getRowCount() != csv.getRowCount()) std::abort();
    for (size_t i = 0; i < csv.getRowCount(); ++i) {
        if (again[i].values() != csv[i].values()) std::abort();
    }
    return 0;
}
