/*
 * Builds a zip archive in memory: add appends each member's local header, name and packed data to
 * m_body at once and keeps an Entry with its CRC, sizes, method and offset; bytes then appends a
 * central directory built from those entries and the end record. Members appear in the order of
 * the add calls, so a member that must come first, such as an ODF mimetype, has to be added first.
 * bytes and save leave the writer unchanged, and more members can still be added afterwards.
 */
#pragma once

// Zip packages written by tests (an .odt or .docx made of the parts a test needs): each member
// deflated, or stored where the format asks for it (an ODF package's mimetype).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zlib.h>

#include <cstdint>

namespace folivane::testing {

class ZipWriter {
public:
    void add(const QString &name, const QByteArray &data, bool store = false)
    {
        // Method 0 stores the data as it is, 8 marks deflate; the CRC and size are always taken
        // from the unpacked data.
        const QByteArray packed = store ? data : Deflated(data);
        const QByteArray fileName = name.toUtf8();
        // offset is m_body's size before this member, where its local header starts: the first
        // member gets 0.
        Entry e{fileName, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), static_cast<uInt>(data.size()))),
                static_cast<std::uint32_t>(packed.size()), static_cast<std::uint32_t>(data.size()), static_cast<std::uint16_t>(store ? 0 : 8),
                static_cast<std::uint32_t>(m_body.size())};
        m_body += header(0x04034b50, e, false) + fileName + packed;
        m_entries.append(e);
    }

    QByteArray bytes() const
    {
        QByteArray directory;
        for (const Entry &e : m_entries)
            directory += header(0x02014b50, e, true) + e.name;
        QByteArray end;
        // End record: both disk numbers 0, the entry count for this disk and in total, the
        // directory's size, its start right after the body, and an empty comment.
        Put32(end, 0x06054b50);
        Put16(end, 0);
        Put16(end, 0);
        Put16(end, static_cast<std::uint16_t>(m_entries.size()));
        Put16(end, static_cast<std::uint16_t>(m_entries.size()));
        Put32(end, static_cast<std::uint32_t>(directory.size()));
        Put32(end, static_cast<std::uint32_t>(m_body.size()));
        Put16(end, 0);
        return m_body + directory + end;
    }

    bool save(const QString &path) const
    {
        QFile f(path);
        const QByteArray all = bytes();
        // Fails when the file cannot be opened or fewer bytes are written than the archive holds.
        return f.open(QIODevice::WriteOnly) && f.write(all) == all.size();
    }

private:
    struct Entry {
        QByteArray name;
        std::uint32_t crc, packedSize, size;
        std::uint16_t method;
        std::uint32_t offset;
    };

    // Zip numbers are little-endian: Put16(0x1234) appends 0x34, then 0x12.
    static void Put16(QByteArray &b, std::uint16_t v) { b.append(char(v & 0xff)).append(char(v >> 8)); }
    static void Put32(QByteArray &b, std::uint32_t v)
    {
        Put16(b, static_cast<std::uint16_t>(v & 0xffff));
        Put16(b, static_cast<std::uint16_t>(v >> 16));
    }

    // The local and central forms share their middle fields; the central one adds the made-by
    // version before them and comment, disk, attribute and offset fields after them.
    static QByteArray header(std::uint32_t signature, const Entry &e, bool central)
    {
        QByteArray h;
        Put32(h, signature);
        if (central)
            Put16(h, 20); // made by
        Put16(h, 20);     // needed to extract
        Put16(h, 0);      // flags
        Put16(h, e.method);
        Put16(h, 0);      // time
        // 0x21 packs day 1 in bits 0 to 4 and month 1 in bits 5 to 8, with a year offset of 0.
        Put16(h, 0x21);   // date: 1980-01-01
        Put32(h, e.crc);
        Put32(h, e.packedSize);
        Put32(h, e.size);
        Put16(h, static_cast<std::uint16_t>(e.name.size()));
        Put16(h, 0); // extra
        if (central) {
            Put16(h, 0); // comment
            Put16(h, 0); // disk
            Put16(h, 0); // internal attributes
            Put32(h, 0); // external attributes
            Put32(h, e.offset);
        }
        return h;
    }

    static QByteArray Deflated(const QByteArray &data)
    {
        z_stream z{};
        // Negative window bits leave out the zlib header and checksum.
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); // raw deflate, as zip holds it
        // deflateBound sizes out so that one Z_FINISH call can hold all the output; total_out then
        // trims it.
        QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))), Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        out.resize(static_cast<qsizetype>(z.total_out));
        deflateEnd(&z);
        return out;
    }

    QByteArray m_body;
    QList<Entry> m_entries;
};

} // namespace folivane::testing
