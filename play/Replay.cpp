// The replay file format: a little-endian header, then the frames and checkpoints as zlib data.
#include "play/Replay.h"

#include <cmath>
#include <cstring>

#include "engine/Deflate.h"
#include "engine/FloatBits.h"
#include "store/PlayMode.h"

namespace nubo {

namespace {

// Appends values to a byte string. Every number goes through u8 with its least significant byte
// first, so the file is the same whatever the machine's byte order. Reader mirrors these methods
// one for one, and a change to either side must be made in both.
class Writer {
public:
    void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // Low half first. The shift is done on the unsigned value, so a negative number's sign is not
    // smeared into it.
    void i64(int64_t v) {
        u32(static_cast<uint32_t>(static_cast<uint64_t>(v)));
        u32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
    }
    void f32(float v) { u32(engine::floatBits(v)); }
    // Seven bits a byte, lowest first, with the top bit set on every byte but the last. 300
    // becomes 0xAC 0x02, and anything below 128 takes one byte.
    void var(uint64_t v) {
        while (v >= 0x80) {
            u8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<uint8_t>(v));
    }
    void text(const std::string& s) {
        var(s.size());
        out_ += s;
    }
    void raw(const std::string& s) { out_ += s; }
    const std::string& bytes() const { return out_; }

private:
    std::string out_;
};

// Failure is sticky: a read past the end clears ok_ and yields 0, so callers can read a run of
// fields and test ok() once afterwards. It keeps a reference to the input, which must outlive the
// reader.
class Reader {
public:
    explicit Reader(const std::string& in, size_t at = 0) : in_(in), at_(at) {}
    bool ok() const { return ok_; }
    size_t position() const { return at_; }
    bool atEnd() const { return at_ == in_.size(); }
    uint8_t u8() {
        if (at_ >= in_.size()) {
            ok_ = false;
            return 0;
        }
        return static_cast<uint8_t>(in_[at_++]);
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int64_t i64() {
        const uint64_t low = u32();
        const uint64_t high = u32();
        return static_cast<int64_t>(low | high << 32);
    }
    float f32() { return engine::floatFromBits(u32()); }
    uint64_t var() {
        uint64_t v = 0;
        // Ten bytes at most, enough for 64 bits. If the tenth still announces another, the number
        // is refused. Running out of data ends the loop too, since u8 then returns 0, but with ok_
        // already cleared.
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = u8();
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        ok_ = false;
        return 0;
    }
    std::string text(size_t maxLength) {
        const uint64_t n = var();
        // The length is compared with what remains rather than added to at_, so a huge value
        // cannot overflow the test. Nothing is allocated until it passes.
        if (!ok_ || n > maxLength || n > in_.size() - at_) {
            ok_ = false;
            return {};
        }
        std::string s = in_.substr(at_, n);
        at_ += n;
        return s;
    }

private:
    const std::string& in_;
    size_t at_;
    bool ok_ = true;
};

// Text has to stay the highest input kind: one numbered after it would be refused on reading.
bool isInputKind(uint8_t k) { return k <= static_cast<uint8_t>(engine::InputEvent::Kind::Text); }

// Event kinds on disk: the input kinds first (as InputEvent numbers them), then ours.
constexpr uint8_t kGemsCode = 16;
// These codes must stay above every input kind, because readEvent tests for them first and an
// input kind with the same number would be taken for one of them.
constexpr uint8_t kPauseCode = 17;
constexpr uint8_t kResumeCode = 18;

// One kind byte, then only the fields that kind needs. readEvent relies on this exact order.
void writeEvent(Writer& w, const ReplayEvent& e) {
    switch (e.kind) {
        case ReplayEvent::Kind::Gems:
            w.u8(kGemsCode);
            w.i32(e.gems);
            return;
        case ReplayEvent::Kind::Pause: w.u8(kPauseCode); return;
        case ReplayEvent::Kind::Resume: w.u8(kResumeCode); return;
        case ReplayEvent::Kind::Input: break;
    }
    const engine::InputEvent& in = e.input;
    w.u8(static_cast<uint8_t>(in.kind));
    if (in.isTouch()) {
        w.var(static_cast<uint32_t>(in.id));
        // A cancelled touch is stored without a position, and the reader skips it by the same
        // test.
        if (in.kind != engine::InputEvent::Kind::TouchCancelled) {
            w.f32(in.location.x);
            w.f32(in.location.y);
        }
    } else if (in.kind == engine::InputEvent::Kind::Text) {
        // Cut to the limit readEvent enforces; a longer text would make the whole file unreadable.
        w.text(in.text.substr(0, Replay::kMaxText));
    } else {
        w.var(static_cast<uint32_t>(in.key));
    }
}

// Both bounds are inclusive; NaN and the infinities fail.
bool finiteIn(float v, float low, float high) { return std::isfinite(v) && v >= low && v <= high; }

// Returns false with error still empty when the data merely ran out, and decodeBody then supplies
// the message. error must be empty on entry, as the gem branch takes any text in it for a failure.
bool readEvent(Reader& r, ReplayEvent& e, std::string& error) {
    const uint8_t code = r.u8();
    if (code == kGemsCode) {
        e.kind = ReplayEvent::Kind::Gems;
        e.gems = r.i32();
        if (e.gems < 0) error = "a negative gem balance";
        return r.ok() && error.empty();
    }
    if (code == kPauseCode || code == kResumeCode) {
        e.kind = code == kPauseCode ? ReplayEvent::Kind::Pause : ReplayEvent::Kind::Resume;
        return r.ok();
    }
    if (!isInputKind(code)) {
        error = "an event of unknown kind " + std::to_string(code);
        return false;
    }
    e.kind = ReplayEvent::Kind::Input;
    engine::InputEvent& in = e.input;
    in.kind = static_cast<engine::InputEvent::Kind>(code);
    if (in.isTouch()) {
        const uint64_t id = r.var();
        // Ids 0 to 15 pass. A negative id was written as a large unsigned number, so it is refused
        // here as well.
        if (id > 15) {
            error = "a touch id out of range";
            return false;
        }
        in.id = static_cast<int>(id);
        if (in.kind != engine::InputEvent::Kind::TouchCancelled) {
            // Braces evaluate from left to right, so x is read before y, as written. Function call
            // arguments would not promise that order.
            in.location = {r.f32(), r.f32()};
            if (!finiteIn(in.location.x, -1e5f, 1e5f) || !finiteIn(in.location.y, -1e5f, 1e5f)) {
                error = "a touch outside any screen";
                return false;
            }
        }
    } else if (in.kind == engine::InputEvent::Kind::Text) {
        in.text = r.text(Replay::kMaxText);
    } else {
        const uint64_t key = r.var();
        if (key > 0xffff) {
            error = "a key code out of range";
            return false;
        }
        in.key = static_cast<engine::KeyCode>(key);
    }
    return r.ok();
}

// The frame count is not stored here, as the header carries it, but the checkpoint count is.
std::string encodeBody(const Replay& replay) {
    Writer w;
    for (const ReplayFrame& f : replay.frames) {
        w.f32(f.dt);
        w.var(f.events.size());
        for (const ReplayEvent& e : f.events) writeEvent(w, e);
    }
    w.var(replay.checks.size());
    uint32_t last = 0;
    for (const ReplayCheck& c : replay.checks) {
        // Stored as the distance from the previous checkpoint, which keeps the numbers short:
        // frames 10 and 250 are written as 10 and 240. The checkpoints must therefore be in
        // ascending frame order.
        w.var(c.frame - last);
        last = c.frame;
        w.i32(c.score);
        w.i32(c.tiles);
        // One byte on disk, so only a status from 0 to 255 survives the round trip.
        w.u8(static_cast<uint8_t>(c.status));
        w.i32(c.live);
        w.u32(c.board);
        w.f32(c.timeLeft);
    }
    return w.bytes();
}

// frameCount must already be bounded, since it sizes the vector before any frame is read;
// readHeader holds it to kMaxFrames.
bool decodeBody(const std::string& body, uint32_t frameCount, Replay& replay, std::string& error) {
    Reader r(body);
    replay.frames.resize(frameCount);
    for (uint32_t i = 0; i < frameCount; ++i) {
        ReplayFrame& f = replay.frames[i];
        f.dt = r.f32();
        if (!finiteIn(f.dt, 0.0f, Replay::kLongestFrame)) {
            error = "frame " + std::to_string(i) + " has a frame time out of range";
            return false;
        }
        const uint64_t n = r.var();
        // Also catches a file that ended inside the frame time, which would have read as a valid
        // 0. The count is checked before the resize that depends on it.
        if (!r.ok() || n > Replay::kMaxEventsPerFrame) {
            error = "frame " + std::to_string(i) + " has too many events";
            return false;
        }
        f.events.resize(n);
        for (ReplayEvent& e : f.events) {
            if (!readEvent(r, e, error)) {
                if (error.empty()) error = "frame " + std::to_string(i) + " is cut short";
                return false;
            }
        }
    }
    const uint64_t checks = r.var();
    if (!r.ok() || checks > frameCount + 1u) {
        error = "more checkpoints than frames";
        return false;
    }
    replay.checks.resize(checks);
    uint64_t frame = 0;
    for (ReplayCheck& c : replay.checks) {
        frame += r.var();
        if (frame >= frameCount) {
            error = "a checkpoint after the last frame";
            return false;
        }
        c.frame = static_cast<uint32_t>(frame);
        c.score = r.i32();
        c.tiles = r.i32();
        c.status = r.u8();
        c.live = r.i32();
        c.board = r.u32();
        c.timeLeft = r.f32();
    }
    // Checkpoint fields are not tested one by one: past the end they read as 0, and this check
    // refuses the result. Bytes left over are refused as well.
    if (!r.ok() || !r.atEnd()) {
        error = "the frames do not fill the body";
        return false;
    }
    return true;
}

}  // namespace

// The body is encoded and compressed first because the header states both its sizes. The fields
// must follow the order in which readHeader takes them.
std::string Replay::encode() const {
    const std::string body = encodeBody(*this);
    const std::string packed = engine::deflate::compress(body);
    Writer w;
    // The explicit 8 leaves out the array's terminating zero.
    w.raw(std::string(kMagic, 8));
    w.u8(kFormat);
    w.u8(mode);
    // The reader accepts at most 64 bytes here.
    w.text(gameVersion.substr(0, 64));
    w.i32(level);
    w.i64(seed);
    w.i32(levelType);
    w.i32(gems);
    w.i32(furthestLevel);
    w.i64(day);
    w.f32(designWidth);
    w.f32(designHeight);
    w.i32(finalScore);
    w.u8(static_cast<uint8_t>(outcome));
    w.u32(static_cast<uint32_t>(frames.size()));
    w.u32(static_cast<uint32_t>(body.size()));
    w.u32(static_cast<uint32_t>(packed.size()));
    w.raw(packed);
    return w.bytes();
}

namespace {

// The header's sizes, needed only while decoding: frame count, inflated and compressed body
// lengths, and the offset where the compressed data starts.
struct Sizes {
    uint32_t frames = 0;
    uint32_t body = 0;
    uint32_t packed = 0;
    size_t at = 0;
};

// Reads all the fields, then reports the first one out of range. On failure the replay may be
// partly filled, and both callers drop it. error must be empty on entry, since any text in it
// counts as a failure at the end.
std::optional<Sizes> readHeader(const std::string& bytes, Replay& replay, std::string& error) {
    if (bytes.size() < 8 || bytes.compare(0, 8, Replay::kMagic) != 0) {
        error = "not a replay";
        return std::nullopt;
    }
    Reader r(bytes, 8);
    const uint8_t format = r.u8();
    // The format is judged before the other fields, whose layout depends on it. A file that ends
    // right after the magic skips this message and is reported as cut short below.
    if (r.ok() && format != Replay::kFormat) {
        error = "replay format " + std::to_string(format) + " is not one this game reads";
        return std::nullopt;
    }
    replay.mode = r.u8();
    replay.gameVersion = r.text(64);
    replay.level = r.i32();
    replay.seed = r.i64();
    replay.levelType = r.i32();
    replay.gems = r.i32();
    replay.furthestLevel = r.i32();
    replay.day = r.i64();
    replay.designWidth = r.f32();
    replay.designHeight = r.f32();
    replay.finalScore = r.i32();
    replay.outcome = r.u8();
    Sizes s;
    s.frames = r.u32();
    s.body = r.u32();
    s.packed = r.u32();
    s.at = r.position();
    if (!r.ok()) {
        error = "the header is cut short";
        return std::nullopt;
    }
    if (replay.mode > Replay::kDailyMode) error = "an unknown mode";
    else if (replay.level < 1 || replay.level > 100000) error = "a level out of range";
    else if (replay.gems < 0 || replay.levelType < 1 || replay.levelType > 8) error = "a starting record out of range";
    else if (replay.day < 0 || replay.day > 1000000) error = "a day out of range";
    else if (!finiteIn(replay.designWidth, 100.0f, 10000.0f) || !finiteIn(replay.designHeight, 100.0f, 10000.0f))
        error = "a screen size out of range";
    else if (s.frames == 0 || s.frames > Replay::kMaxFrames) error = "a frame count out of range";
    else if (s.body > Replay::kMaxBody) error = "a body too large";
    else if (s.packed != bytes.size() - s.at) error = "the body is not the size the header gives";
    if (!error.empty()) return std::nullopt;
    return s;
}

}  // namespace

// The compressed length is still checked against the bytes that follow, so the whole file must be
// passed in, not just its beginning.
std::optional<Replay> Replay::decodeHeader(const std::string& bytes, std::string& error) {
    Replay replay;
    if (!readHeader(bytes, replay, error)) return std::nullopt;
    return replay;
}

std::optional<Replay> Replay::decode(const std::string& bytes, std::string& error) {
    Replay replay;
    std::optional<Sizes> s = readHeader(bytes, replay, error);
    if (!s) return std::nullopt;
    // The size given to inflate is the header's, already held to kMaxBody by readHeader.
    std::optional<std::string> body = engine::deflate::inflate(bytes.substr(s->at), s->body);
    // The inflated length must match exactly, or the header and body do not belong together.
    if (!body || body->size() != s->body) {
        error = "the body does not inflate to the size the header gives";
        return std::nullopt;
    }
    if (!decodeBody(*body, s->frames, replay, error)) return std::nullopt;
    return replay;
}

// Mode 2, the daily one, falls to kNormalMode here; only endless keeps its own value.
int Replay::playMode() const { return mode == kEndlessMode ? kEndlessMode : kNormalMode; }

double Replay::seconds() const {
    // Summed in double, because adding up to about four million frame times in float would lose
    // precision as the total grows.
    double total = 0;
    for (const ReplayFrame& f : frames) total += f.dt;
    return total;
}

}  // namespace nubo
