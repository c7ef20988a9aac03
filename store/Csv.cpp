// The CSV reader's state machine.
#include "store/Csv.h"

#include "engine/FileUtils.h"

namespace CSVParser {

namespace {

// The messages say, in order: an empty line; a quote that neither escapes another quote nor ends
// right before a separator; a CR without its LF; a quoted field left open.
const char* const kEmptyLine = "语法错误：有空行";
const char* const kBadEscape = "语法错误： 转义字符 \" 不能完成转义 或 引号字段结尾引号没有紧贴字段分隔符";
const char* const kLoneCr = "语法错误： 行分隔用了回车 \\r。但未使用回车换行 \\r\\n ";
const char* const kUnclosedQuote = "语法错误： 引号字段未闭合";

// Row::header() returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<std::string> kNoHeader;

// FieldStart is entered only at the start of a row; later fields begin in AfterSeparator. That is
// why a line break is an empty line in the first and an empty last field in the second.
enum class State { FieldStart, PlainField, QuotedField, AfterSeparator, QuoteInQuoted, AfterCr, Error };

// The parse as a state machine over single bytes; only comma, double quote, CR and LF mean anything.
struct Machine {
    State state = State::FieldStart;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    std::string message;

    void emitField() { row.push_back(field); }
    void emitEmpty() { row.emplace_back(); }
    // A moved-from vector has no promised content, so row is cleared before the next row fills it.
    void pushRow() { rows.push_back(std::move(row)); row.clear(); }
    void fail(const char* text) { message = text; state = State::Error; }

    // Traced on a,"b""c" CR LF: a is plain, the comma emits it, the quote opens a quoted field,
    // the doubled quote adds one quote, the last quote waits in QuoteInQuoted, CR emits b"c and LF
    // pushes the row of two fields.
    void step(char c) {
        switch (state) {
            case State::FieldStart: fieldStart(c); break;
            case State::PlainField: plainField(c); break;
            case State::QuotedField: quotedField(c); break;
            case State::AfterSeparator: afterSeparator(c); break;
            case State::QuoteInQuoted: quoteInQuoted(c); break;
            case State::AfterCr: afterCr(c); break;
            case State::Error: break;
        }
    }

    void fieldStart(char c) {
        if (c == '"') {
            state = State::QuotedField;
        } else if (c == ',') {
            emitEmpty();
            state = State::AfterSeparator;
        } else if (c == '\r' || c == '\n') {
            fail(kEmptyLine);
        } else {
            field += c;
            state = State::PlainField;
        }
    }

    // A comma or CR closes the field being read; true when c did.
    bool closeField(char c) {
        if (c == ',') {
            emitField();
            field.clear();
            state = State::AfterSeparator;
            return true;
        }
        if (c == '\r') {
            emitField();
            // The emitted text stays in field here; afterCr() clears it once the LF arrives.
            state = State::AfterCr;
            return true;
        }
        return false;
    }

    void plainField(char c) {
        if (!closeField(c)) field += c;  // LF and double quote included
    }

    void quotedField(char c) {
        if (c == '"') {
            state = State::QuoteInQuoted;
        } else {
            field += c;  // comma, CR and LF included
        }
    }

    void afterSeparator(char c) {
        if (c == ',') {
            emitEmpty();
        } else if (c == '"') {
            field.clear();
            state = State::QuotedField;
        } else if (c == '\r') {
            emitEmpty();
            state = State::AfterCr;
        } else {
            // Takes a lone LF too, as plainField() does: only CR starts a row end.
            field += c;
            state = State::PlainField;
        }
    }

    // The quote just read is either the closing one or the first half of an escaped pair; this
    // next byte decides.
    void quoteInQuoted(char c) {
        if (closeField(c)) return;
        if (c == '"') {
            field += '"';
            state = State::QuotedField;
        } else {
            fail(kBadEscape);
        }
    }

    void afterCr(char c) {
        if (c == '\n') {
            pushRow();
            field.clear();
            state = State::FieldStart;
        } else {
            fail(kLoneCr);
        }
    }

    // What the end of the text does in each state.
    void finish() {
        // Lets a last row without CR LF count: "a,b" gives two fields and "a," gives a and an
        // empty one.
        switch (state) {
            case State::PlainField:
            case State::QuoteInQuoted:
                emitField();
                pushRow();
                break;
            case State::AfterSeparator:
                emitEmpty();
                pushRow();
                break;
            case State::QuotedField:
                // The state stays QuotedField, not Error, so parseText() still sets the header
                // from the completed rows.
                message = kUnclosedQuote;  // the unfinished row is dropped
                break;
            default:
                break;  // field start; a last row ended by CR alone is dropped; an error ends nothing
        }
    }
};

}  // namespace

const std::string& Row::operator[](size_t column) const {
    if (column >= values_.size()) throw std::out_of_range(Csv::kValueMissing);
    return values_[column];
}

const std::vector<std::string>& Row::header() const { return header_ ? *header_ : kNoHeader; }

Csv::Csv(const std::string& path) { Parse(path); }

bool Csv::Load(const std::string& path, std::string& text) {
    auto& files = engine::FileUtils::getInstance();
    text = files.getStringFromFile(path);
    // Empty text alone doesn't tell an empty file from a missing one, so the file system is asked.
    return !text.empty() || files.isFileExist(path);
}

void Csv::Parse(const std::string& path) {
    std::string text;
    // The result is dropped: a missing file parses as empty text and leaves no rows and no
    // message.
    Load(path, text);
    parseText(text);
}

void Csv::setHeader() {
    // A copy, so the header row also stays in place as row 0.
    header_ = rows_.empty() ? std::vector<std::string>() : rows_.front().values_;
    // Rows hold the address of this object's header_, so a Row must not be used after its Csv is
    // gone.
    for (Row& row : rows_) row.header_ = &header_;
}

const Row& Csv::operator[](size_t row) const {
    if (row >= rows_.size()) throw std::out_of_range(kRowMissing);
    return rows_[row];
}

void Csv::parseText(const std::string& text) {
    rows_.clear();
    header_.clear();
    errorMessage_.clear();

    Machine machine;
    for (char c : text) {
        machine.step(c);
        if (machine.state == State::Error) break;
    }
    // Runs after an error too, where it changes nothing and the first message stands.
    machine.finish();
    for (auto& values : machine.rows) {
        Row row;
        row.values_ = std::move(values);
        rows_.push_back(std::move(row));
    }
    errorMessage_ = machine.message;
    if (machine.state == State::Error) return;  // the rows so far stay; the header stays unset
    setHeader();
}

}  // namespace CSVParser
