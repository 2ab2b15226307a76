#include "platform/storage/compounddirectory.h"

#include <unordered_set>
#include <vector>

namespace {

// Where the header keeps what the count needs (little-endian fields).
constexpr size_t kHeaderSize = 512;
constexpr size_t kSectorShiftAt = 0x1E;
constexpr size_t kTableSectorCountAt = 0x2C;   // sectors of the allocation table
constexpr size_t kFirstDirectorySectorAt = 0x30;
constexpr size_t kFirstTableListSectorAt = 0x44;   // more table sectors, when the header's list is full
constexpr size_t kTableListAt = 0x4C;
constexpr uint32_t kTableSectorsInHeader = 109;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
// A directory entry: 128 bytes, its kind in byte 0x42, then the indexes of
// its left and right siblings and of its first child (kNoEntry for none).
constexpr size_t kEntrySize = 128;
constexpr size_t kEntryKindAt = 0x42;
constexpr size_t kEntryLeftAt = 0x44;
constexpr size_t kEntryRightAt = 0x48;
constexpr size_t kEntryChildAt = 0x4C;
constexpr uint32_t kNoEntry = 0xFFFFFFFF;
constexpr uint8_t kStorageEntry = 1;
constexpr uint8_t kStreamEntry = 2;

uint32_t Read32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// The sectors of the file: sector n follows the header's own sector.
class Sectors {
public:
    Sectors(const uint8_t* data, size_t size, unsigned shift)
        : m_data(data), m_size(size), m_sectorSize(size_t{1} << shift), m_shift(shift) {}

    size_t Size() const { return m_sectorSize; }
    // How many sectors the bytes hold: no chain is longer.
    uint64_t Count() const { return m_size / m_sectorSize; }
    // Sector `n`, or null when it lies (in part) beyond the bytes.
    const uint8_t* At(uint32_t n) const {
        const uint64_t offset = (static_cast<uint64_t>(n) + 1) << m_shift;
        return offset + m_sectorSize <= m_size ? m_data + offset : nullptr;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_sectorSize;
    unsigned m_shift;
};

}  // namespace

int CountDirectoryEntries(const uint8_t* data, size_t size) {
    if (!data || size < kHeaderSize)
        return -1;
    const unsigned shift = static_cast<unsigned>(data[kSectorShiftAt]) | static_cast<unsigned>(data[kSectorShiftAt + 1]) << 8;
    if (shift < 7 || shift > 20)
        return -1;
    const Sectors sectors(data, size, shift);
    const size_t perSector = sectors.Size() / 4;

    // The sectors of the allocation table: the first in the header, the
    // rest in a chain of list sectors, each ending on the next one's number.
    const uint32_t tableSectors = Read32(data + kTableSectorCountAt);
    if (tableSectors > sectors.Count())
        return -1;
    std::vector<uint32_t> table;
    for (uint32_t i = 0; i < tableSectors && i < kTableSectorsInHeader; ++i)
        table.push_back(Read32(data + kTableListAt + 4 * i));
    uint32_t list = Read32(data + kFirstTableListSectorAt);
    for (uint64_t hops = 0; table.size() < tableSectors; ++hops) {
        const uint8_t* sector = sectors.At(list);
        if (!sector || hops >= sectors.Count())
            return -1;
        for (size_t i = 0; i + 1 < perSector && table.size() < tableSectors; ++i)
            table.push_back(Read32(sector + 4 * i));
        list = Read32(sector + sectors.Size() - 4);
    }

    // The directory's sectors, each taken once: a chain that comes back to
    // one it passed holds nothing more.
    std::vector<const uint8_t*> directory;
    std::unordered_set<uint32_t> passed;
    for (uint32_t at = Read32(data + kFirstDirectorySectorAt); at != kEndOfChain && passed.insert(at).second;) {
        const uint8_t* sector = sectors.At(at);
        if (!sector)
            return -1;
        directory.push_back(sector);
        const uint32_t tableIndex = static_cast<uint32_t>(at / perSector);
        const uint8_t* tableSector = tableIndex < table.size() ? sectors.At(table[tableIndex]) : nullptr;
        if (!tableSector)
            return -1;
        at = Read32(tableSector + 4 * (at % perSector));
    }
    const size_t perSectorEntries = sectors.Size() / kEntrySize;
    const uint64_t entries = uint64_t{directory.size()} * perSectorEntries;
    if (entries == 0)
        return -1;
    const auto entryAt = [&](uint64_t index) {
        return directory[static_cast<size_t>(index / perSectorEntries)] + (index % perSectorEntries) * kEntrySize;
    };

    // The tree from the root's child: every entry it reaches is a storage or
    // a stream inside the directory, and is reached once.
    std::vector<bool> reached(static_cast<size_t>(entries), false);
    std::vector<uint32_t> pending{Read32(entryAt(0) + kEntryChildAt)};
    while (!pending.empty()) {
        const uint32_t index = pending.back();
        pending.pop_back();
        if (index == kNoEntry)
            continue;
        if (index == 0 || index >= entries || reached[index])
            return -1;
        reached[index] = true;
        const uint8_t* entry = entryAt(index);
        const uint8_t kind = entry[kEntryKindAt];
        if (kind != kStorageEntry && kind != kStreamEntry)
            return -1;
        pending.push_back(Read32(entry + kEntryLeftAt));
        pending.push_back(Read32(entry + kEntryRightAt));
        if (kind == kStorageEntry)
            pending.push_back(Read32(entry + kEntryChildAt));
    }

    // Every storage and stream of the directory, reached or not.
    int count = 0;
    for (uint64_t index = 1; index < entries; ++index) {
        const uint8_t kind = entryAt(index)[kEntryKindAt];
        if (kind == kStorageEntry || kind == kStreamEntry)
            ++count;
    }
    return count;
}
