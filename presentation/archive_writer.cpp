/*
 * Builds zip archives with minizip, which writes through an archive stream into a file or a memory
 * block. Creating a writer opens the target and the zip; each added item is prepared as a source,
 * opened in the zip, copied and closed; ending the archive writes the central directory. A failure
 * while an item is written or the archive is ended marks the writer failed, and it then accepts no
 * more items. Results pass through one shared last-result variable, which also explains a null
 * handle from creation.
 */
#include "presentation/archive_writer.h"

#include "platform/win32/posix_path.h"
#include "presentation/archive_entry.h"
#include "presentation/archive_file.h"
#include "presentation/archive_stream.h"
#include "presentation/archive_time.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <new>
#include <string>
#include <vector>

namespace gd {

namespace {

constexpr std::size_t kPieceSize = 16384;
// The high byte 3 names Unix as the creating system, so that readers take the upper half of the
// external attributes as a Unix mode; 20 stands for version 2.0 of the zip format.
constexpr uLong kMadeByUnix = 3u << 8 | 20;
constexpr std::uint32_t kRegularFileMode = S_IFREG | 0644;
constexpr std::uint32_t kFolderMode = S_IFDIR | 0755;

// The zip keeps working through the address of stream, so a writer stays where it was allocated,
// and its zip has to be closed before it is deleted.
struct ArchiveWriter {
    SArchiveStream stream;
    zipFile zip = nullptr;
    bool inMemory = false;
    // Set for good once an item or the ending fails, since the archive may then hold a partial
    // item.
    bool failed = false;
    // Set when the ending begins, whether or not it succeeds; zip is null afterwards.
    bool ended = false;
};

// Where an item's bytes come from: an open file read to its end (or for limit bytes), or a block.
struct SItemSource {
    // Stays -1 for blocks and folders, which is how CopySourceIntoItem tells them from files.
    int descriptor = -1;
    bool ownsDescriptor = false;
    // Bytes still to read from the file; counts down during the copy.
    std::uint64_t limit = UINT64_MAX;
    const std::uint8_t* block = nullptr;
    std::uint64_t length = 0;
    std::uint32_t mode = kRegularFileMode;
    std::time_t modified = 0;
    std::time_t accessed = 0;
    std::time_t created = 0;

    ~SItemSource()
    {
        if (ownsDescriptor) {
            ::close(descriptor);
        }
    }
};

// Shared by all writers, so it holds the result of the latest operation on whichever writer came
// last.
std::uint32_t g_lastResult = kArchiveOk;

std::uint32_t Finish(std::uint32_t code)
{
    g_lastResult = code;
    return code;
}

// On null, refusal holds the code the caller has to return. The cast relies on CreateArchiveWriter
// storing an ArchiveWriter under kArchiveHandleWriter.
ArchiveWriter* WriterOf(SArchiveHandle* handle, std::uint32_t& refusal)
{
    return static_cast<ArchiveWriter*>(ArchiveHandleState(handle, kArchiveHandleWriter, refusal));
}

// Folds ASCII letters alone, whatever the locale: "LEVEL.ZIP" ends with ".zip".
bool EndsWithIgnoringCase(const std::string& text, const char* suffix)
{
    const std::size_t length = std::char_traits<char>::length(suffix);
    // Without this check the index below would wrap around for a text shorter than the suffix.
    if (text.size() < length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const char a = text[text.size() - length + i];
        const char b = suffix[i];
        if ((a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) != (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b)) {
            return false;
        }
    }
    return true;
}

// Data that is compressed already would only grow when deflated again.
bool IsStoredName(const std::string& name)
{
    // The dot is part of each suffix, so ".gz" does not match "a.tgz" and ".tgz" needs its own
    // entry.
    for (const char* suffix : {".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"}) {
        if (EndsWithIgnoringCase(name, suffix)) {
            return true;
        }
    }
    return false;
}

// The name must not be empty, because back() is called on it; AddArchiveItem refuses empty names.
// A folder "a\b" becomes "a/b/", as the closing slash is what marks a folder in a zip.
std::string ItemName(const char* name, bool folder)
{
    std::string result = name;
    for (char& c : result) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (folder && result.back() != '/') {
        result += '/';
    }
    return result;
}

void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The extended-timestamp record: all three times in the local header, the modification time alone in
// the central directory, as zip tools write it.
std::vector<std::uint8_t> TimestampField(const SItemSource& source, bool local)
{
    std::vector<std::uint8_t> field = {'U', 'T'};
    // The size counts what follows it: one flag byte and three 4-byte times make 13, one flag byte
    // and one time make 5.
    PutLittleEndian(field, local ? 13 : 5, 2);
    // Bits 0, 1 and 2 announce the modification, access and creation times. The central record
    // carries the same flags although it holds just the first time.
    field.push_back(7);
    PutLittleEndian(field, static_cast<std::uint32_t>(source.modified), 4);
    if (local) {
        PutLittleEndian(field, static_cast<std::uint32_t>(source.accessed), 4);
        PutLittleEndian(field, static_cast<std::uint32_t>(source.created), 4);
    }
    return field;
}

void TakeFileDetails(SItemSource& source)
{
    struct stat info;
    // On failure the source keeps its default mode and the current time set by PrepareSource.
    if (::fstat(source.descriptor, &info) != 0) {
        return;
    }
    source.mode = info.st_mode;
    source.modified = info.st_mtime;
    source.accessed = info.st_atime;
    // POSIX stat has no creation time, so the modification time stands in for it.
    source.created = info.st_mtime;
}

std::uint32_t PrepareSource(const void* from, std::uint32_t length, std::uint32_t kind, SItemSource& source)
{
    // Blocks and folders keep the current time; for files TakeFileDetails replaces it.
    source.modified = source.accessed = source.created = std::time(nullptr);
    switch (kind) {
    case kArchiveOpenFile:
        // The descriptor still belongs to the caller, so ownsDescriptor stays false and the file
        // is left open.
        source.descriptor = ArchiveFileDescriptor(const_cast<HANDLE>(from));
        if (length > 0) {
            source.limit = length;
        }
        TakeFileDetails(source);
        return kArchiveOk;
    case kArchiveFileName:
        if (!from) {
            return kArchiveArguments;
        }
        source.descriptor = OpenArchiveFileForReading(static_cast<const char*>(from));
        if (source.descriptor < 0) {
            return kArchiveNoFile;
        }
        // From here on the source's destructor closes the file, on failure paths as well.
        source.ownsDescriptor = true;
        TakeFileDetails(source);
        return kArchiveOk;
    case kArchiveMemory:
        if (!from && length > 0) {
            return kArchiveArguments;
        }
        source.block = static_cast<const std::uint8_t*>(from);
        source.length = length;
        return kArchiveOk;
    case kArchiveFolder:
        // With no descriptor and a length of 0, the copy step writes nothing for a folder.
        source.mode = kFolderMode;
        return kArchiveOk;
    default:
        return kArchiveArguments;
    }
}

std::uint32_t WriteFailure(const ArchiveWriter& writer)
{
    // A full memory block is reported apart from other write errors, so a caller can retry with a
    // larger one.
    return writer.stream.overflowed ? kArchiveMemorySize : kArchiveWriteFailed;
}

std::uint32_t CopySourceIntoItem(ArchiveWriter& writer, SItemSource& source)
{
    if (source.descriptor < 0) {
        // An empty block may be null, so the library is not called for it.
        if (source.length == 0 ||
            zipWriteInFileInZip(writer.zip, source.block, static_cast<unsigned>(source.length)) == ZIP_OK) {
            return kArchiveOk;
        }
        return WriteFailure(writer);
    }
    std::vector<char> piece(kPieceSize);
    // A limit of 20000 is read as 16384 and then 3616 bytes if the reads come back full; short
    // reads just take more rounds.
    while (source.limit > 0) {
        const std::size_t want = source.limit < piece.size() ? static_cast<std::size_t>(source.limit) : piece.size();
        const ssize_t got = ::read(source.descriptor, piece.data(), want);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return kArchiveReadFailed;
        }
        // A file that ends before the limit is no error; the item is simply shorter.
        if (got == 0) {
            break;
        }
        if (zipWriteInFileInZip(writer.zip, piece.data(), static_cast<unsigned>(got)) != ZIP_OK) {
            return WriteFailure(writer);
        }
        source.limit -= static_cast<std::uint64_t>(got);
    }
    return kArchiveOk;
}

std::uint32_t WriteItem(ArchiveWriter& writer, const std::string& name, SItemSource& source)
{
    const bool folder = S_ISDIR(source.mode);
    zip_fileinfo info{};
    info.dosDate = UnixTimeToDosDateTime(source.modified);
    // The Unix mode goes into the high 16 bits and the DOS attributes into the low ones. A regular
    // file with mode 0644 has 0x81A4 in the high half.
    info.external_fa = source.mode << 16 | (folder ? kFileAttributeDirectory : kFileAttributeArchive);
    if (!(source.mode & S_IWUSR)) {
        info.external_fa |= kFileAttributeReadOnly;
    }
    const std::vector<std::uint8_t> local = TimestampField(source, true);
    const std::vector<std::uint8_t> central = TimestampField(source, false);
    const bool stored = folder || IsStoredName(name);

    // Negative window bits give raw deflate data without a zlib header, as the zip format
    // requires. The last argument leaves out the zip64 fields, so an item's sizes have to fit into
    // 32 bits.
    if (zipOpenNewFileInZip4_64(writer.zip, name.c_str(), &info, local.data(), static_cast<uInt>(local.size()),
                                central.data(), static_cast<uInt>(central.size()), nullptr, stored ? 0 : Z_DEFLATED,
                                stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, kMadeByUnix, 0, 0) != ZIP_OK) {
        return WriteFailure(writer);
    }
    const std::uint32_t code = CopySourceIntoItem(writer, source);
    // The item is closed even when the copy failed, and the copy's code takes precedence because
    // it names the first cause.
    const bool closed = zipCloseFileInZip(writer.zip) == ZIP_OK;
    if (code != kArchiveOk) {
        return code;
    }
    return closed ? kArchiveOk : WriteFailure(writer);
}

// Callers check failed first, so the early kArchiveOk is reached just for an archive that ended
// well.
std::uint32_t EndArchive(ArchiveWriter& writer)
{
    if (writer.ended) {
        return kArchiveOk;
    }
    // Set before closing because zipClose frees the zip even when it fails, so it must not be
    // called again.
    writer.ended = true;
    const bool closed = zipClose(writer.zip, nullptr) == ZIP_OK;
    writer.zip = nullptr;
    // The stream's own flags count too, so an earlier write error fails the archive even if
    // zipClose reports success.
    if (closed && !writer.stream.ioFailed && !writer.stream.overflowed) {
        return kArchiveOk;
    }
    writer.failed = true;
    return WriteFailure(writer);
}

// Opens the writer's target; kArchiveOk or the code of the failure.
std::uint32_t OpenTarget(ArchiveWriter& writer, void* target, std::uint32_t size, std::uint32_t kind)
{
    switch (kind) {
    case kArchiveOpenFile: {
        // The duplicate is the writer's to close, and the caller still closes its own handle. Both
        // share one file position, so writing the archive moves the caller's too.
        const int descriptor = ::fcntl(ArchiveFileDescriptor(target), F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            return kArchiveDuplicateFailed;
        }
        InitFileArchiveStream(writer.stream, descriptor);
        return kArchiveOk;
    }
    case kArchiveFileName: {
        if (!target) {
            return kArchiveArguments;
        }
        const int descriptor = CreateArchiveFile(win32::ToPosixPath(static_cast<const char*>(target)), false);
        if (descriptor < 0) {
            return kArchiveNoFile;
        }
        InitFileArchiveStream(writer.stream, descriptor);
        return kArchiveOk;
    }
    case kArchiveMemory: {
        if (size == 0) {
            return kArchiveMemorySize;
        }
        auto* block = static_cast<std::uint8_t*>(target);
        if (!block) {
            // The block belongs to the stream and is freed with the writer; a block passed by the
            // caller is not.
            writer.stream.ownedBlock.reset(new (std::nothrow) std::uint8_t[size]);
            block = writer.stream.ownedBlock.get();
            if (!block) {
                return kArchiveNoMemory;
            }
        }
        InitWriteArchiveStream(writer.stream, block, size);
        writer.inMemory = true;
        return kArchiveOk;
    }
    default:
        return kArchiveArguments;
    }
}

}  // namespace

SArchiveHandle* CreateArchiveWriter(void* target, std::uint32_t size, std::uint32_t kind)
{
    auto* writer = new (std::nothrow) ArchiveWriter;
    if (!writer) {
        Finish(kArchiveNoMemory);
        return nullptr;
    }
    std::uint32_t code = OpenTarget(*writer, target, size, kind);
    if (code == kArchiveOk) {
        zlib_filefunc64_def functions = ArchiveStreamFunctions();
        writer->zip = zipOpen2_64(&writer->stream, APPEND_STATUS_CREATE, nullptr, &functions);
        if (!writer->zip) {
            code = WriteFailure(*writer);
        }
    }
    SArchiveHandle* handle =
        code == kArchiveOk ? new (std::nothrow) SArchiveHandle{kArchiveHandleWriter, writer} : nullptr;
    if (code == kArchiveOk && !handle) {
        // The zip writes through the writer's stream while closing, so this comes before the
        // writer is deleted.
        zipClose(writer->zip, nullptr);
        code = kArchiveNoMemory;
    }
    if (!handle) {
        delete writer;
    }
    Finish(code);
    return handle;
}

std::uint32_t AddArchiveItem(SArchiveHandle* handle, const char* name, const void* source, std::uint32_t length,
                             std::uint32_t kind)
{
    std::uint32_t refusal = kArchiveOk;
    ArchiveWriter* writer = WriterOf(handle, refusal);
    if (!writer) {
        return Finish(refusal);
    }
    if (writer->failed) {
        return Finish(kArchivePreviousError);
    }
    if (writer->ended) {
        return Finish(kArchiveEnded);
    }
    if (!name || !*name) {
        return Finish(kArchiveArguments);
    }
    SItemSource itemSource;
    const std::uint32_t prepared = PrepareSource(source, length, kind, itemSource);
    // Nothing has been written yet, so a source that cannot be opened leaves the writer usable for
    // further items.
    if (prepared != kArchiveOk) {
        return Finish(prepared);
    }
    const std::uint32_t code = WriteItem(*writer, ItemName(name, kind == kArchiveFolder), itemSource);
    if (code != kArchiveOk) {
        writer->failed = true;
    }
    return Finish(code);
}

std::uint32_t GetArchiveMemory(SArchiveHandle* handle, void** block, std::uint32_t* length)
{
    std::uint32_t refusal = kArchiveOk;
    ArchiveWriter* writer = WriterOf(handle, refusal);
    if (!writer) {
        return Finish(refusal);
    }
    if (!block || !length) {
        return Finish(kArchiveArguments);
    }
    if (!writer->inMemory) {
        return Finish(kArchiveNotMemoryWriter);
    }
    if (writer->failed) {
        return Finish(kArchivePreviousError);
    }
    // Adding items is refused after this with kArchiveEnded, while a repeated call returns the
    // same block again. The length fits into 32 bits because the capacity came from a 32-bit size.
    const std::uint32_t code = EndArchive(*writer);
    if (code != kArchiveOk) {
        return Finish(code);
    }
    *block = writer->stream.writableBlock;
    *length = static_cast<std::uint32_t>(writer->stream.length);
    return Finish(kArchiveOk);
}

std::uint32_t CloseArchiveWriter(SArchiveHandle* handle)
{
    std::uint32_t refusal = kArchiveOk;
    ArchiveWriter* writer = WriterOf(handle, refusal);
    if (!writer) {
        return Finish(refusal);
    }
    const std::uint32_t code = writer->failed ? kArchivePreviousError : EndArchive(*writer);
    // The zip is still open just when an earlier item failed; closing it frees the library's
    // state, and its result no longer matters. After EndArchive the pointer is null.
    if (writer->zip) {
        zipClose(writer->zip, nullptr);
    }
    // Writer and handle are freed even when the code reports a failure, so the handle must not be
    // used again. A refused handle returns earlier and is left alone.
    delete writer;
    delete handle;
    return Finish(code);
}

std::uint32_t GetArchiveWriterResultText(std::uint32_t code, char* buffer, std::uint32_t size)
{
    // Asking for a text does not change the last result.
    return CopyArchiveResultText(code == kArchiveLastResult ? g_lastResult : code, buffer, size);
}

}  // namespace gd
