/*
 * Reads zip archives through minizip, which fetches its bytes with the callbacks of
 * archive_stream. OpenArchive builds an ArchiveReader over a file or a memory block and wraps it
 * in a handle; later calls unwrap it with ReaderOf and record their result through Finish. The zip
 * library has one current item and at most one open item, so the reader tracks both. CloseOpenItem
 * has to run before the current item changes or its record is read. Unpacking into memory may span
 * several calls, while unpacking into a file is done within one.
 */
#include "presentation/archive_reader.h"

#include "presentation/archive_file.h"
#include "presentation/archive_stream.h"
#include "presentation/archive_time.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace gd {

namespace {

constexpr std::size_t kUnzipPieceSize = 16384;
// unzReadCurrentFile returns the byte count as an int, so one request has to stay below INT32_MAX;
// 1 << 30 does.
constexpr std::uint32_t kLargestMemoryRead = 1u << 30;

// The zip library keeps the address of the stream member as its open file, so a reader must stay
// where it was allocated until unzClose has run.
struct ArchiveReader {
    SArchiveStream stream;
    unzFile zip = nullptr;
    std::int32_t itemCount = 0;
    std::int32_t currentItem = -1;   // the item the zip library points at; -1 unknown
    std::int32_t openItem = -1;      // the item open for reading into memory; -1 none
    std::uint64_t openItemRead = 0;  // bytes of it read so far
    SArchiveEntry cachedEntry;       // the last record produced, index -1 none
    std::string baseFolder;
};

// One value for all readers, not one per handle: kArchiveLastResult gives the text of the latest
// call on whichever reader it was.
std::uint32_t g_lastResult = kArchiveOk;

std::uint32_t Finish(std::uint32_t code)
{
    g_lastResult = code;
    return code;
}

// The reader behind a handle, or null with the code that refuses the handle.
ArchiveReader* ReaderOf(SArchiveHandle* handle, std::uint32_t& refusal)
{
    return static_cast<ArchiveReader*>(ArchiveHandleState(handle, kArchiveHandleReader, refusal));
}

// Abandons an item read only in part. The next memory read of the same item then starts again at
// its first byte.
void CloseOpenItem(ArchiveReader& reader)
{
    if (reader.openItem < 0) {
        return;
    }
    unzCloseCurrentFile(reader.zip);
    reader.openItem = -1;
}

// The library can only step forward or return to the first item: from item 5, item 7 takes two
// steps, while item 3 takes a rewind and three steps. The index is not checked against itemCount
// here, so callers do that first.
bool MoveToItem(ArchiveReader& reader, std::int32_t index)
{
    if (reader.currentItem < 0 || index < reader.currentItem) {
        reader.currentItem = -1;
        if (unzGoToFirstFile(reader.zip) != UNZ_OK) {
            return false;
        }
        reader.currentItem = 0;
    }
    while (reader.currentItem < index) {
        if (unzGoToNextFile(reader.zip) != UNZ_OK) {
            // The library's position is no longer known, and -1 makes the next call begin with a
            // rewind.
            reader.currentItem = -1;
            return false;
        }
        ++reader.currentItem;
    }
    return true;
}

// Entry records hold 32-bit sizes, so an item of 5000000000 bytes is shown as 4294967295 instead
// of a wrapped, much smaller number.
std::uint32_t ClampedSize(ZPOS64_T size)
{
    return size > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(size);
}

// Reads the local extra field of the current item; its "UT" record holds the item's true times.
std::uint32_t ReadLocalExtraField(unzFile zip, std::vector<std::uint8_t>& extra)
{
    // The library gives out a local extra field only while the item is open. The last argument
    // opens it raw, because none of its data is to be inflated.
    if (unzOpenCurrentFile2(zip, nullptr, nullptr, 1) != UNZ_OK) {
        return kArchiveCorrupt;
    }
    std::uint32_t code = kArchiveOk;
    // A null buffer asks for the size alone. Zero means that the item has no such field, and extra
    // stays empty.
    const int size = unzGetLocalExtrafield(zip, nullptr, 0);
    if (size < 0) {
        code = kArchiveReadFailed;
    } else if (size > 0) {
        extra.resize(static_cast<std::size_t>(size));
        if (unzGetLocalExtrafield(zip, extra.data(), static_cast<unsigned>(size)) != size) {
            code = kArchiveReadFailed;
        }
    }
    unzCloseCurrentFile(zip);
    return code;
}

// Collects the record in a local and assigns it at the end, so a failure leaves entry as it was.
// No item may be open on entry, since reading the extra field opens and closes the item itself.
std::uint32_t ReadEntry(ArchiveReader& reader, std::int32_t index, SArchiveEntry& entry)
{
    if (!MoveToItem(reader, index)) {
        return kArchiveCorrupt;
    }
    unz_file_info64 info;
    SArchiveEntry read;
    // The library adds no terminating zero when the name fills the space it is given. It is
    // offered 259 of the 260 bytes, and the last one is set to zero below.
    if (unzGetCurrentFileInfo64(reader.zip, &info, read.name, sizeof(read.name) - 1, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        return kArchiveCorrupt;
    }
    read.name[sizeof(read.name) - 1] = '\0';
    std::vector<std::uint8_t> extra;
    const std::uint32_t code = ReadLocalExtraField(reader.zip, extra);
    if (code != kArchiveOk) {
        return code;
    }

    read.index = index;
    read.attributes = ArchiveEntryAttributes(static_cast<std::uint32_t>(info.external_fa));
    // The DOS time goes into all three fields first, so those that the extended timestamp does not
    // carry still hold a value.
    read.accessTime = read.creationTime = read.modificationTime =
        DosDateTimeToFileTime(static_cast<std::uint32_t>(info.dosDate));
    ApplyExtendedTimestamp(extra.data(), extra.size(), read);
    read.compressedSize = ClampedSize(info.compressed_size);
    read.uncompressedSize = ClampedSize(info.uncompressed_size);
    entry = read;
    return kArchiveOk;
}

// Serves repeated requests for one item from the cached record. A cache hit does not move the
// library's current item, so a caller that goes on to read the item's data must call MoveToItem
// itself.
std::uint32_t EntryOf(ArchiveReader& reader, std::int32_t index, SArchiveEntry& entry)
{
    CloseOpenItem(reader);
    if (reader.cachedEntry.index != index) {
        // Cleared before the read so that a failure leaves the cache empty rather than holding the
        // previous item's record.
        reader.cachedEntry.index = -1;
        const std::uint32_t code = ReadEntry(reader, index, reader.cachedEntry);
        if (code != kArchiveOk) {
            return code;
        }
    }
    entry = reader.cachedEntry;
    return kArchiveOk;
}

bool IsItemIndex(const ArchiveReader& reader, std::int32_t index)
{
    return index >= 0 && index < reader.itemCount;
}

// Folds the ASCII letters alone; other bytes of a name have to match exactly even when case is
// ignored.
char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NamesMatch(const char* wanted, const std::string& name, bool ignoreCase)
{
    // Equal lengths are settled first, which lets the loop index both names without looking for
    // their ends.
    if (std::strlen(wanted) != name.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (ignoreCase ? FoldCase(wanted[i]) != FoldCase(name[i]) : wanted[i] != name[i]) {
            return false;
        }
    }
    return true;
}

// The current item's full name, however long (the entry record keeps only its first characters).
bool CurrentItemName(unzFile zip, std::string& name)
{
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return false;
    }
    // The first call gave the length; the extra byte leaves room for the terminating zero, which
    // the resize below drops again.
    name.assign(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        return false;
    }
    name.resize(info.size_filename);
    return true;
}

// Closes the current item once it has been read to its end. Data shorter than the archive states,
// or that does not match its checksum, is corrupt: a damaged item is never reported complete.
std::uint32_t CloseFinishedItem(unzFile zip, std::uint64_t read)
{
    unz_file_info64 info;
    const bool sized = unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
    const bool checksumMatches = unzCloseCurrentFile(zip) != UNZ_CRCERROR;
    // The library compares the checksum only once all the stated bytes have been read, so shorter
    // data shows up through the size alone. The test of sized comes first because info is not
    // filled when that call fails.
    return sized && checksumMatches && info.uncompressed_size == read ? kArchiveOk : kArchiveCorrupt;
}

// Continues the open item, or starts the wanted one. With an item of 100 bytes and a block of 64,
// the first call stores 64 bytes and the second 36, both giving kArchiveMore; the third finds
// nothing and closes the item with kArchiveOk.
std::uint32_t UnzipIntoMemory(ArchiveReader& reader, std::int32_t index, std::uint8_t* block, std::uint32_t length)
{
    if ((!block && length > 0) || !IsItemIndex(reader, index)) {
        return kArchiveArguments;
    }
    if (index != reader.openItem) {
        CloseOpenItem(reader);
        if (!MoveToItem(reader, index) || unzOpenCurrentFile(reader.zip) != UNZ_OK) {
            return kArchiveCorrupt;
        }
        reader.openItem = index;
        reader.openItemRead = 0;
    }
    std::uint32_t filled = 0;
    while (filled < length) {
        const std::uint32_t want = length - filled < kLargestMemoryRead ? length - filled : kLargestMemoryRead;
        const int got = unzReadCurrentFile(reader.zip, block + filled, want);
        if (got < 0) {
            CloseOpenItem(reader);
            return kArchiveFlateFailed;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::uint32_t>(got);
    }
    reader.openItemRead += filled;
    if (filled > 0) {
        return kArchiveMore;
    }
    // Cleared before the close, so that CloseOpenItem does not close the item a second time and a
    // further call starts it afresh.
    reader.openItem = -1;
    return CloseFinishedItem(reader.zip, reader.openItemRead);
}

// Expects the wanted item to be current and none to be open; once opened, the item is closed again
// on every way out.
std::uint32_t CopyItemToFile(ArchiveReader& reader, int descriptor)
{
    if (unzOpenCurrentFile(reader.zip) != UNZ_OK) {
        return kArchiveCorrupt;
    }
    std::vector<char> piece(kUnzipPieceSize);
    std::uint64_t read = 0;
    for (;;) {
        const int got = unzReadCurrentFile(reader.zip, piece.data(), static_cast<unsigned>(piece.size()));
        if (got == 0) {
            return CloseFinishedItem(reader.zip, read);
        }
        if (got < 0 || !WriteAllToArchiveFile(descriptor, piece.data(), static_cast<std::size_t>(got))) {
            unzCloseCurrentFile(reader.zip);
            return kArchiveWriteFailed;
        }
        read += static_cast<std::uint64_t>(got);
    }
}

std::uint32_t UnzipIntoFile(ArchiveReader& reader, std::int32_t index, void* target, std::uint32_t kind)
{
    CloseOpenItem(reader);
    if (!IsItemIndex(reader, index) || !target) {
        return kArchiveArguments;
    }
    SArchiveEntry entry;
    const std::uint32_t code = EntryOf(reader, index, entry);
    if (code != kArchiveOk) {
        return code;
    }
    // EntryOf may have answered from the cache with the library still at another item.
    if (!MoveToItem(reader, index)) {
        return kArchiveCorrupt;
    }

    const bool folder = entry.attributes & kFileAttributeDirectory;
    std::optional<std::string> path;
    if (kind == kArchiveFileName) {
        // Names may come from the archive itself: none may lead out of the base folder.
        path = ConfinedArchiveTarget(reader.baseFolder, static_cast<const char*>(target), folder);
        if (!path) {
            return kArchiveNoFile;
        }
    }
    // For a folder given by name, ConfinedArchiveTarget has already made the folders; there is no
    // data to write.
    if (folder) {
        return kArchiveOk;
    }
    int descriptor = ArchiveFileDescriptor(static_cast<HANDLE>(target));
    if (kind == kArchiveFileName) {
        descriptor = CreateArchiveFile(*path, entry.attributes & kFileAttributeReadOnly);
        if (descriptor < 0) {
            return kArchiveNoFile;
        }
    }
    std::uint32_t result = CopyItemToFile(reader, descriptor);
    // The times go on after the last write, which would otherwise renew the modification time.
    // Pipes and other descriptors that are not regular files are left out.
    if (result == kArchiveOk && IsDiskFile(descriptor)) {
        SetArchiveFileTimes(descriptor, entry.accessTime, entry.modificationTime);
    }
    // Only a descriptor opened here is closed; one that came in as a HANDLE stays open for the
    // caller.
    if (kind == kArchiveFileName) {
        ::close(descriptor);
    }
    return result;
}

// Takes over the reader and deletes it on each failure. The zip library is closed before the
// delete, because its close callback still uses the stream inside the reader.
SArchiveHandle* OpenReader(ArchiveReader* reader)
{
    zlib_filefunc64_def functions = ArchiveStreamFunctions();
    reader->zip = unzOpen2_64(&reader->stream, &functions);
    unz_global_info64 info;
    if (!reader->zip || unzGetGlobalInfo64(reader->zip, &info) != UNZ_OK) {
        if (reader->zip) {
            unzClose(reader->zip);
        }
        delete reader;
        Finish(kArchiveCorrupt);
        return nullptr;
    }
    reader->itemCount = info.number_entry > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(info.number_entry);
    // A freshly opened archive stands at its first item. In an empty one itemCount is 0, which
    // turns every item index away.
    reader->currentItem = 0;
    auto* handle = new (std::nothrow) SArchiveHandle{kArchiveHandleReader, reader};
    if (!handle) {
        unzClose(reader->zip);
        delete reader;
    }
    Finish(handle ? kArchiveOk : kArchiveNoMemory);
    return handle;
}

}  // namespace

SArchiveHandle* OpenArchive(const void* source, std::uint32_t length, std::uint32_t kind)
{
    // The range test relies on the order of EArchiveLocation: values 1 to 3 pass, and
    // kArchiveFolder is refused.
    if (!source || kind < kArchiveOpenFile || kind > kArchiveMemory) {
        Finish(kArchiveArguments);
        return nullptr;
    }
    int descriptor = -1;
    if (kind == kArchiveOpenFile) {
        const int callerDescriptor = ArchiveFileDescriptor(const_cast<HANDLE>(source));
        if (!IsDiskFile(callerDescriptor)) {
            Finish(kArchiveUnseekable);
            return nullptr;
        }
        // The duplicate shares its file position with the caller's descriptor. The archive is
        // taken to start at that position, and the stream's pread calls do not move it.
        descriptor = ::fcntl(callerDescriptor, F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            Finish(kArchiveDuplicateFailed);
            return nullptr;
        }
    } else if (kind == kArchiveFileName) {
        descriptor = OpenArchiveFileForReading(static_cast<const char*>(source));
        if (descriptor < 0) {
            Finish(kArchiveNoFile);
            return nullptr;
        }
    }
    auto* reader = new (std::nothrow) ArchiveReader;
    if (!reader) {
        // No stream owns the descriptor yet, so it has to be closed by hand here.
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        Finish(kArchiveNoMemory);
        return nullptr;
    }
    reader->baseFolder = CurrentArchiveBaseFolder();
    if (kind == kArchiveMemory) {
        InitReadArchiveStream(reader->stream, source, length);
    } else {
        InitFileArchiveStream(reader->stream, descriptor);
    }
    return OpenReader(reader);
}

std::uint32_t GetArchiveItem(SArchiveHandle* handle, std::int32_t index, SArchiveEntry* entry)
{
    std::uint32_t refusal = kArchiveOk;
    ArchiveReader* reader = ReaderOf(handle, refusal);
    if (!reader) {
        return Finish(refusal);
    }
    if (!entry || index < -1 || index >= reader->itemCount) {
        return Finish(kArchiveArguments);
    }
    // Asking for any record, the item count included, ends an unpacking left unfinished.
    CloseOpenItem(*reader);
    if (index == -1) {
        *entry = SArchiveEntry{};
        entry->index = reader->itemCount;
        return Finish(kArchiveOk);
    }
    return Finish(EntryOf(*reader, index, *entry));
}

std::uint32_t FindArchiveItem(SArchiveHandle* handle, const char* name, bool ignoreCase, std::int32_t* index,
                              SArchiveEntry* entry)
{
    std::uint32_t refusal = kArchiveOk;
    ArchiveReader* reader = ReaderOf(handle, refusal);
    if (!reader) {
        return Finish(refusal);
    }
    if (!name || !index) {
        return Finish(kArchiveArguments);
    }
    CloseOpenItem(*reader);
    *index = -1;
    std::string itemName;
    // Items are tried in archive order, so of several items with the same name the lowest index
    // wins. Each round after the first costs one step forward.
    for (std::int32_t i = 0; i < reader->itemCount; ++i) {
        if (!MoveToItem(*reader, i) || !CurrentItemName(reader->zip, itemName)) {
            return Finish(kArchiveCorrupt);
        }
        if (!NamesMatch(name, itemName, ignoreCase)) {
            continue;
        }
        *index = i;
        return Finish(entry ? EntryOf(*reader, i, *entry) : kArchiveOk);
    }
    if (entry) {
        *entry = SArchiveEntry{};
    }
    return Finish(kArchiveNotFound);
}

std::uint32_t UnzipArchiveItem(SArchiveHandle* handle, std::int32_t index, void* target, std::uint32_t length,
                               std::uint32_t kind)
{
    std::uint32_t refusal = kArchiveOk;
    ArchiveReader* reader = ReaderOf(handle, refusal);
    if (!reader) {
        return Finish(refusal);
    }
    switch (kind) {
    case kArchiveMemory:
        return Finish(UnzipIntoMemory(*reader, index, static_cast<std::uint8_t*>(target), length));
    case kArchiveOpenFile:
    case kArchiveFileName:
        return Finish(UnzipIntoFile(*reader, index, target, kind));
    default:
        return Finish(kArchiveArguments);
    }
}

std::uint32_t CloseArchive(SArchiveHandle* handle)
{
    std::uint32_t refusal = kArchiveOk;
    ArchiveReader* reader = ReaderOf(handle, refusal);
    if (!reader) {
        return Finish(refusal);
    }
    CloseOpenItem(*reader);
    unzClose(reader->zip);
    delete reader;
    delete handle;
    return Finish(kArchiveOk);
}

bool IsArchiveReader(const SArchiveHandle* handle)
{
    return !handle || handle->kind == kArchiveHandleReader;
}

std::uint32_t GetArchiveResultText(std::uint32_t code, char* buffer, std::uint32_t size)
{
    // Does not go through Finish, so asking for a text leaves the last result in place.
    return CopyArchiveResultText(code == kArchiveLastResult ? g_lastResult : code, buffer, size);
}

}  // namespace gd
