#pragma once

// The conversation between the automation client (convert/) and the document-engine worker
// (folivane-engine). Plain C++ on both sides: the worker links neither Qt nor LibreOffice.
//
// Every message is a frame: a 4-byte length in the machine's own byte order (both ends always
// run on one machine), then that many bytes. A request starts with its operation byte; a reply
// starts with a status byte. The worker's first frame, unasked, is the start-up handshake: Ready
// with LibreOffice's version, or Failed with the reason it could not start. A Failed reply holds
// the sentence the user sees, then one byte: 1 when the worker should be replaced before the
// next document (LibreOfficeKit gave up on a load).

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace folivane::engine {

// The worker reads requests on this descriptor and writes responses on the next one.
inline constexpr int kRequestFd = 3;
inline constexpr int kResponseFd = 4;
// The worker's exit status when its memory passed the limit it was given (--max-memory).
inline constexpr int kExitOverMemory = 86;
// A frame larger than this is a broken conversation, not a page.
inline constexpr std::uint32_t kMaxFrame = 512u * 1024u * 1024u;

enum class Op : std::uint8_t {
    Open = 1,          // text path -> [i32 n, n x text, text]: linked pictures not loaded, read warning (WriteOpenReply)
    PageCount = 2,     // -> i32 printed pages (the layout brought up to date to its end, not printed), [f64 *]
    Paragraphs = 4,    // -> i32 n, then n x (f64 left, f64 right) in points
    SetIndent = 5,     // i32 paragraph, u8 side (0 left, 1 right), f64 points -> nothing
    GetPageFit = 6,    // -> i32
    SetPageFit = 7,    // i32 -> nothing
    PageText = 8,      // i32 first page, i32 last page (1-based, inclusive) -> text
    RenderPage = 9,    // i32 page (1-based), i32 dpi -> i32 width, i32 height, bytes RGB rows, [f64 *]
    CloseDocument = 10,// -> nothing (changes discarded)
    RenderPath = 12,   // -> u8 (1 printed pages, 0 tiles), text why: the open document's way of drawing
    WantPages = 13,    // text pages ("1-3,7,10-"; empty: all) -> nothing: only these will be drawn
    PageSize = 14,     // i32 page (1-based) -> f64 width, f64 height: in points, as the page is drawn
    RenderEncoded = 16,// i32 page, i32 dpi, i32 threads -> bytes PNG file, i32 width, i32 height, [f64 *, f64 encode,
                       // f64 filter, f64 deflate]: the page drawn and encoded here, on up to `threads` threads
    // Only honoured when the worker runs with FOLIVANE_ENGINE_TEST_HOOKS=1.
    TestHangNext = 200, // the next request never gets an answer
    TestCrashNext = 201,// the worker dies on the next request
};
// *: the CPU seconds of the PDF export the request needed, for the speed benchmark; a reply
// without it reads as none. RenderEncoded's encode, filter and deflate are the page's encoding
// CPU seconds, on whichever thread it was encoded.

// Working: sent, with no body, while the worker is making progress on a request that takes long
// (loading, laying out, printing); the request's own reply still follows. A worker that sends
// nothing, not even this, is silent.
enum class Status : std::uint8_t { Ok = 0, Failed = 1, Ready = 2, Working = 3 };

enum class Side : std::uint8_t { Left = 0, Right = 1 };

// Builds a message.
class Writer {
public:
    Writer &u8(std::uint8_t v) { m_buf.push_back(static_cast<char>(v)); return *this; }
    Writer &i32(std::int32_t v) { return raw(&v, sizeof v); }
    Writer &f64(double v) { return raw(&v, sizeof v); }
    Writer &text(std::string_view s) { u32(static_cast<std::uint32_t>(s.size())); return raw(s.data(), s.size()); }
    Writer &op(Op o) { return u8(static_cast<std::uint8_t>(o)); }
    Writer &status(Status s) { return u8(static_cast<std::uint8_t>(s)); }
    const std::string &data() const { return m_buf; }
    std::string &data() { return m_buf; }
    // Empty again, its storage kept for the next message.
    void clear()
    {
        m_buf.clear();
        m_open = 0;
    }
    // Gives back storage a large message (a page's pixels) left, beyond what a page file needs.
    void trim()
    {
        if (m_buf.capacity() > (std::size_t(64) << 20))
            std::string().swap(m_buf);
    }
    // A bytes field whose content is appended to the returned string, until closeBytes().
    std::string &openBytes()
    {
        u32(0);
        m_open = m_buf.size();
        return m_buf;
    }
    Writer &closeBytes()
    {
        const std::uint32_t n = static_cast<std::uint32_t>(m_buf.size() - m_open);
        std::memcpy(m_buf.data() + m_open - sizeof n, &n, sizeof n);
        return *this;
    }
    // Room for a large payload written in place (pixels): returns its start.
    char *reserveBytes(std::size_t n)
    {
        u32(static_cast<std::uint32_t>(n));
        const std::size_t at = m_buf.size();
        m_buf.resize(at + n);
        return m_buf.data() + at;
    }

private:
    Writer &u32(std::uint32_t v) { return raw(&v, sizeof v); }
    Writer &raw(const void *p, std::size_t n)
    {
        m_buf.append(static_cast<const char *>(p), n);
        return *this;
    }
    std::string m_buf;
    std::size_t m_open = 0; // where the open bytes field starts
};

// Reads a message; throws std::runtime_error when it is shorter than its fields.
class Reader {
public:
    explicit Reader(std::string_view data) : m_data(data) {}
    std::uint8_t u8() { std::uint8_t v; raw(&v, 1); return v; }
    std::int32_t i32() { std::int32_t v; raw(&v, sizeof v); return v; }
    double f64() { double v; raw(&v, sizeof v); return v; }
    std::string text() { const std::string_view v = view(); return std::string(v); }
    // A view into the message (text or bytes field).
    std::string_view view()
    {
        std::uint32_t n;
        raw(&n, sizeof n);
        if (n > m_data.size() - m_pos)
            throw std::runtime_error("short message");
        const std::string_view v = m_data.substr(m_pos, n);
        m_pos += n;
        return v;
    }
    Op op() { return static_cast<Op>(u8()); }
    bool more() const { return m_pos < m_data.size(); }
    Status status() { return static_cast<Status>(u8()); }

private:
    void raw(void *p, std::size_t n)
    {
        if (n > m_data.size() - m_pos)
            throw std::runtime_error("short message");
        std::memcpy(p, m_data.data() + m_pos, n);
        m_pos += n;
    }
    std::string_view m_data;
    std::size_t m_pos = 0;
};

// A frame as it travels: the length, then the payload.
inline std::string EncodeFrame(std::string_view payload)
{
    const std::uint32_t n = static_cast<std::uint32_t>(payload.size());
    std::string frame(reinterpret_cast<const char *>(&n), sizeof n);
    frame.append(payload);
    return frame;
}

// Collects one frame from the bytes as they arrive, so that a reader with a deadline can read in
// pieces. A length of 0 or above kMaxFrame is a broken conversation.
class FrameCollector {
public:
    enum class State { Incomplete, Complete, BadLength };

    FrameCollector() : m_buffer(4, '\0') {}

    // How many bytes to read next; never more than this frame needs.
    std::size_t wanted() const { return (m_haveLength ? m_length + 4 : 4) - m_filled; }
    // Where those bytes go: the frame's own storage, so a reader can receive into it directly.
    char *space() { return m_buffer.data() + m_filled; }

    // n bytes (at most wanted()) were written at space().
    State received(std::size_t n)
    {
        m_filled += std::min(n, wanted());
        if (!m_haveLength && m_filled == 4) {
            std::memcpy(&m_length, m_buffer.data(), 4);
            if (m_length == 0 || m_length > kMaxFrame)
                return State::BadLength;
            m_haveLength = true;
            m_buffer.resize(std::size_t(m_length) + 4);
        }
        return state();
    }

    // Copies bytes in; what a frame does not need is left.
    State add(const char *p, std::size_t n)
    {
        n = std::min(n, wanted());
        std::memcpy(space(), p, n);
        return received(n);
    }

    State state() const
    {
        if (!m_haveLength)
            return m_filled == 4 ? State::BadLength : State::Incomplete;
        return m_filled == m_length + 4 ? State::Complete : State::Incomplete;
    }

    std::string_view payload() const { return std::string_view(m_buffer).substr(4, m_filled - 4); }
    // The whole frame's storage, payload after the 4 length bytes; moved out to avoid a copy.
    std::string take() { return std::move(m_buffer); }

private:
    std::string m_buffer;
    std::size_t m_filled = 0;
    std::uint32_t m_length = 0;
    bool m_haveLength = false;
};

// A reply taken apart: Ok/Ready with its body, or Failed with its sentence.
struct Reply {
    Status status = Status::Failed;
    std::string_view body;   // after the status byte (Ok, Ready)
    std::string description; // Failed
    bool retire = false;     // Failed: replace the worker before the next document
};

inline Reply ParseReply(std::string_view payload)
{
    Reply reply;
    Reader in(payload);
    reply.status = in.status();
    if (reply.status == Status::Failed) {
        reply.description = in.text();
        reply.retire = in.more() && in.u8() == 1;
    } else {
        reply.body = payload.substr(1);
    }
    return reply;
}

inline Writer FailedReply(const std::string &description, bool retire)
{
    Writer w;
    w.status(Status::Failed).text(description).u8(retire ? 1 : 0);
    return w;
}

inline Writer WorkingReply()
{
    Writer w;
    w.status(Status::Working);
    return w;
}

// What Open's reply says of the document besides its failure: not a failure either.
struct OpenReply {
    std::vector<std::string> linksLeftOut; // linked pictures not loaded
    std::string readWarning;               // LibreOffice warned of a read error, and read it all the same
};

// Open's reply body lists the pictures the document links to that were not loaded, then the read
// warning; a worker that knows of neither sends an empty body, read as none.
inline void WriteOpenReply(Writer &out, const std::vector<std::string> &links, const std::string &readWarning)
{
    out.i32(static_cast<std::int32_t>(links.size()));
    for (const std::string &link : links)
        out.text(link);
    out.text(readWarning);
}

inline OpenReply ReadOpenReply(std::string_view body)
{
    OpenReply reply;
    Reader in(body);
    for (std::int32_t n = in.more() ? in.i32() : 0; n > 0; --n)
        reply.linksLeftOut.push_back(in.text());
    if (in.more())
        reply.readWarning = in.text();
    return reply;
}

// Ready's body: LibreOffice's version, then why the worker cannot be confined to what a
// conversion needs (empty when it can); an older worker sends the version alone.
inline Writer ReadyReply(const std::string &version, const std::string &unconfined)
{
    Writer w;
    w.status(Status::Ready).text(version).text(unconfined);
    return w;
}

// Blocking frame I/O, for the worker side (the client reads with a deadline, through
// FrameCollector).
inline bool WriteAll(int fd, const char *p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

inline bool ReadAll(int fd, char *p, std::size_t n)
{
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

inline bool WriteFrame(int fd, std::string_view payload)
{
    const std::uint32_t n = static_cast<std::uint32_t>(payload.size());
    return WriteAll(fd, reinterpret_cast<const char *>(&n), sizeof n) && WriteAll(fd, payload.data(), payload.size());
}

inline bool ReadFrame(int fd, std::string &payload)
{
    std::uint32_t n = 0;
    if (!ReadAll(fd, reinterpret_cast<char *>(&n), sizeof n) || n == 0 || n > kMaxFrame)
        return false;
    payload.resize(n);
    return ReadAll(fd, payload.data(), n);
}

} // namespace folivane::engine
