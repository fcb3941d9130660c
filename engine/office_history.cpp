#include "engine/office_history.h"

#include "engine/office_symbol.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace folivane::engine {

namespace {

// LibreOffice's table of visited addresses (svl's INetURLHistory_Impl): a head, then 1024 hash
// entries and 1024 least-recently-used entries, eight bytes each, and no function to empty it.
// It is only ever restored where every field holds what the table can hold.
constexpr std::uint32_t kTableMagic = 0x484D4849;
constexpr std::size_t kTableEntries = 1024;

struct TableEntry {
    std::uint32_t hash;
    std::uint16_t first;
    std::uint16_t second;
};

struct VisitedTable {
    std::uint32_t magic;
    std::uint16_t next;
    std::uint16_t mustBeZero;
    TableEntry hashes[kTableEntries];
    TableEntry recent[kTableEntries];
};

// Reads without touching memory that may not be there: a bad guess is an error, not a crash.
bool ReadOwnMemory(const void *from, void *to, std::size_t size)
{
    iovec local{to, size};
    iovec remote{const_cast<void *>(from), size};
    return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

bool IsVisitedTable(const VisitedTable &t)
{
    if (t.magic != kTableMagic || t.mustBeZero != 0 || t.next >= kTableEntries)
        return false;
    for (std::size_t i = 0; i < kTableEntries; ++i) {
        if (t.hashes[i].first >= kTableEntries || t.hashes[i].second != 0)
            return false;
        if (t.recent[i].first >= kTableEntries || t.recent[i].second >= kTableEntries)
            return false;
    }
    return true;
}

// The table, found among the first words of the INetURLHistory object that owns it (it is the
// object's one pointer to a block that holds such a table).
void *FindVisitedTable()
{
    using GetOrCreate = void *(*)();
    // INetURLHistory::GetOrCreate()
    auto history = reinterpret_cast<GetOrCreate>(OfficeSymbol("_ZN14INetURLHistory11GetOrCreateEv", "libsvllo.so"));
    if (!history)
        return nullptr;
    void *owner = history();
    if (!owner)
        return nullptr;
    void *words[16];
    if (!ReadOwnMemory(owner, words, sizeof words))
        return nullptr;
    static VisitedTable candidate; // 16 KB: not on the stack
    void *found = nullptr;
    for (void *word : words) {
        if (!word || reinterpret_cast<std::uintptr_t>(word) % alignof(VisitedTable) != 0)
            continue;
        if (ReadOwnMemory(word, &candidate, sizeof candidate) && IsVisitedTable(candidate)) {
            if (found)
                return nullptr; // two: not the layout we know
            found = word;
        }
    }
    return found;
}

void ForgetAuthors()
{
    using GetModule = void *(*)(int);
    using ClearRedlineAuthors = void (*)(void *);
    // SfxApplication::GetModule(SfxToolsModule) and SwModule::ClearRedlineAuthors(); Writer's
    // module is SfxToolsModule::Writer (3), a SwModule whose first base is that SfxModule. Before
    // Writer's first document there is none, and nothing to forget.
    auto module = reinterpret_cast<GetModule>(OfficeSymbol("_ZN14SfxApplication9GetModuleE14SfxToolsModule", "libsfxlo.so"));
    auto clear = reinterpret_cast<ClearRedlineAuthors>(OfficeSymbol("_ZN8SwModule19ClearRedlineAuthorsEv", "libswlo.so"));
    if (!module || !clear)
        return; // a LibreOffice without them: colours may follow earlier documents
    if (void *writer = module(3))
        clear(writer);
}

} // namespace

void OfficeHistory::remember()
{
    m_visited = FindVisitedTable();
    m_visitedFresh.clear();
    if (m_visited) {
        m_visitedFresh.resize(sizeof(VisitedTable));
        std::memcpy(m_visitedFresh.data(), m_visited, sizeof(VisitedTable));
    }
}

void OfficeHistory::forget()
{
    ForgetAuthors();
    if (!m_visited)
        return;
    static VisitedTable now;
    std::memcpy(&now, m_visited, sizeof now);
    if (IsVisitedTable(now))
        std::memcpy(m_visited, m_visitedFresh.data(), sizeof(VisitedTable));
}

} // namespace folivane::engine
