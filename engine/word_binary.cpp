/*
 * Tells whether an OLE compound file is encrypted by reading, with pread, only its header, its
 * FAT, its directory and the first 64 bytes of one stream. CompoundFile::readHeader must succeed
 * first, because it sets the sector size, the directory's first sector and the FAT that
 * findStream, readStreamStart and rootEntry follow from sector to sector.
 * IsPasswordProtectedCompoundFile first looks for the two encryption streams, and otherwise reads
 * the flags at the start of WordDocument. A file that does not open, or that any of these steps
 * cannot read, counts as not encrypted.
 */
#include "engine/word_binary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace folivane::engine {
namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// In the FAT, a sector's entry holds the number of the next sector in its chain.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
// Every loop here stops at a sector number above this value, so any end, free or reserved marker
// ends a chain.
constexpr std::uint32_t kMaxRegular = 0xFFFFFFFAu;
constexpr std::uint16_t kFibEncrypted = 0x0100;
// A stream of exactly 4096 bytes already takes the sector path in readStreamStart.
constexpr std::uint64_t kMiniStreamCutoff = 4096;

class CompoundFile {
public:
    explicit CompoundFile(int fd) : m_fd(fd) {}

    bool readHeader()
    {
        unsigned char h[512];
        if (!readAt(0, h, sizeof h) || std::memcmp(h, kSignature, sizeof kSignature) != 0)
            return false;
        // The shift gives the sector size: 9 gives 512 bytes and 12 gives 4096; any other value
        // refuses the file.
        const std::uint16_t shift = u16(h + 0x1E);
        if (shift != 9 && shift != 12)
            return false;
        m_sectorSize = 1u << shift;
        const std::uint32_t fatSectors = u32(h + 0x2C);
        m_firstDirectory = u32(h + 0x30);
        std::uint32_t difat = u32(h + 0x44);
        std::vector<std::uint32_t> fatList;
        // The header itself holds the first 109 FAT sector numbers, and the list never takes more
        // than fatSectors of them.
        for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i)
            fatList.push_back(u32(h + 0x4C + 4 * i));
        // Further FAT sector numbers stand in a chain of DIFAT sectors.
        std::vector<unsigned char> sector(m_sectorSize);
        // Each DIFAT sector holds per sector numbers and then the number of the next DIFAT sector
        // in its last word. With 512-byte sectors that is 127 numbers, with the next link at byte
        // 508. The guard ends a chain that loops back on itself.
        for (int guard = 0; difat <= kMaxRegular && fatList.size() < fatSectors && guard < 100000; ++guard) {
            if (!readSector(difat, sector.data()))
                return false;
            const std::size_t per = m_sectorSize / 4 - 1;
            for (std::size_t i = 0; i < per && fatList.size() < fatSectors; ++i)
                fatList.push_back(u32(sector.data() + 4 * i));
            difat = u32(sector.data() + 4 * per);
        }
        // The header may claim a huge FAT, so more than 1,048,576 FAT sectors is refused before
        // any of them is read.
        if (fatList.size() > (1u << 20))
            return false;
        m_fat.clear();
        for (std::uint32_t s : fatList) {
            if (!readSector(s, sector.data()))
                return false;
            for (std::size_t i = 0; i < m_sectorSize / 4; ++i)
                m_fat.push_back(u32(sector.data() + 4 * i));
        }
        return true;
    }

    // Start sector and size of the top-level stream with this (ASCII) name.
    bool findStream(const char *name, std::uint32_t &start, std::uint64_t &size)
    {
        std::vector<unsigned char> sector(m_sectorSize);
        std::uint32_t s = m_firstDirectory;
        // Follows the directory's chain through the FAT. A sector number past the end of the FAT
        // ends the walk, and so does the guard.
        for (int guard = 0; s <= kMaxRegular && guard < 100000; ++guard) {
            if (!readSector(s, sector.data()))
                return false;
            for (std::size_t off = 0; off + 128 <= m_sectorSize; off += 128) {
                const unsigned char *e = sector.data() + off;
                const std::uint16_t nameBytes = u16(e + 0x40);
                // Each directory entry is 128 bytes. Only entries with type byte 2 (a stream) and
                // a name length between 2 and 64 bytes are looked at.
                if (e[0x42] != 2 || nameBytes < 2 || nameBytes > 64)
                    continue;
                // The name length counts UTF-16 bytes including the terminator, so "WordDocument"
                // stores 26 bytes and 26 / 2 - 1 gives 12 characters.
                const std::size_t chars = nameBytes / 2 - 1;
                if (chars != std::strlen(name))
                    continue;
                bool same = true;
                for (std::size_t i = 0; i < chars && same; ++i)
                    same = e[2 * i] == static_cast<unsigned char>(name[i]) && e[2 * i + 1] == 0;
                if (same) {
                    start = u32(e + 0x74);
                    // The first matching entry wins, and only the low 32 bits of the size are
                    // read.
                    size = u32(e + 0x78);
                    return true;
                }
            }
            s = s < m_fat.size() ? m_fat[s] : kEndOfChain;
        }
        return false;
    }

    bool readSector(std::uint32_t sector, unsigned char *out)
    {
        // Sector n starts one sector size after n × size, because the header takes the first slot:
        // with 512-byte sectors, sector 3 is at byte 2048.
        return readAt((static_cast<std::uint64_t>(sector) + 1) * m_sectorSize, out, m_sectorSize);
    }

    // The first 64 bytes of a stream: in a sector of its own, or, for a stream under 4096 bytes, in
    // the mini stream (64-byte sectors in the chain the root entry starts).
    bool readStreamStart(std::uint32_t start, std::uint64_t size, unsigned char out[64])
    {
        std::vector<unsigned char> sector(m_sectorSize);
        if (size >= kMiniStreamCutoff) {
            if (!readSector(start, sector.data()))
                return false;
            std::memcpy(out, sector.data(), 64);
            return true;
        }
        std::uint32_t container = 0;
        std::uint64_t containerSize = 0;
        // A mini sector whose 64 bytes would run past the container's recorded size is refused.
        if (!rootEntry(container, containerSize) || (static_cast<std::uint64_t>(start) + 1) * 64 > containerSize)
            return false;
        const std::uint64_t offset = static_cast<std::uint64_t>(start) * 64;
        std::uint32_t s = container;
        // Skips offset / sectorSize links down the container's chain. Mini sector 10 with 512-byte
        // sectors is at offset 640, so the walk skips one link and copies from byte 128. Because
        // both sector sizes are multiples of 64, the 64 bytes never straddle two sectors.
        for (std::uint64_t k = offset / m_sectorSize; k > 0 && s <= kMaxRegular; --k)
            s = s < m_fat.size() ? m_fat[s] : kEndOfChain;
        if (s > kMaxRegular || !readSector(s, sector.data()))
            return false;
        std::memcpy(out, sector.data() + offset % m_sectorSize, 64);
        return true;
    }

private:
    // Start and size of the mini stream's container: the root entry, the directory's first.
    bool rootEntry(std::uint32_t &start, std::uint64_t &size)
    {
        std::vector<unsigned char> sector(m_sectorSize);
        // The root entry must have type byte 5, or the mini stream cannot be found.
        if (m_firstDirectory > kMaxRegular || !readSector(m_firstDirectory, sector.data()) || sector[0x42] != 5)
            return false;
        start = u32(sector.data() + 0x74);
        size = u32(sector.data() + 0x78);
        return true;
    }

    bool readAt(std::uint64_t offset, unsigned char *out, std::size_t n)
    {
        // A short read counts as failure, so a truncated file never yields partly filled buffers.
        return ::pread(m_fd, out, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
    }
    static std::uint16_t u16(const unsigned char *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
    static std::uint32_t u32(const unsigned char *p)
    {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }

    int m_fd;
    std::uint32_t m_sectorSize = 512;
    std::uint32_t m_firstDirectory = kEndOfChain;
    std::vector<std::uint32_t> m_fat;
};

} // namespace

bool IsPasswordProtectedCompoundFile(const std::string &path)
{
    // From here on, every path closes the descriptor before it returns.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool encrypted = false;
    CompoundFile file(fd);
    std::uint32_t start = 0;
    std::uint64_t size = 0;
    if (file.readHeader()) {
        // A .docx (or any Office Open XML file) with a password to open is no zip package but a
        // compound file holding the encrypted package and how it is encrypted.
        if (file.findStream("EncryptedPackage", start, size) && file.findStream("EncryptionInfo", start, size)) {
            encrypted = true;
        } else if (file.findStream("WordDocument", start, size) && start <= kMaxRegular) {
            // The File Information Block opens the stream; its flags stand at 0x0A.
            unsigned char fib[64];
            // A stream too short or out of range leaves encrypted false.
            if (file.readStreamStart(start, size, fib)) {
                const std::uint16_t flags = static_cast<std::uint16_t>(fib[0x0A] | (fib[0x0B] << 8));
                encrypted = (flags & kFibEncrypted) != 0;
            }
        }
    }
    ::close(fd);
    return encrypted;
}

} // namespace folivane::engine
