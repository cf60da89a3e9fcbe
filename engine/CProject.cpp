// CProject: the project record and project file — reset, load, save, movie and pictures.
#include "CProject.h"

#include "CFileReplacement.h"
#include "ProjectRecordCodec.h"
#include "RecordText.h"
#include "RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char kMagic[] = "GlowEd400";     // first bytes of every project file, no terminator
constexpr std::size_t kMagicSize = 9;
static_assert(sizeof(kMagic) - 1 == kMagicSize);
static_assert(kMagicSize + kRecordSize == kProjectFileMinSize);
constexpr std::size_t kMaxExtensionChars = sizeof(ProjectRecord::backgroundExtension) - 1;  // 9

// Closes a stdio file when it goes out of scope.
struct FileCloser {
    std::FILE* f;
    ~FileCloser()
    {
        if (f)
            std::fclose(f);
    }
};

// The file name: the text after the last slash.
std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of the file name: from its last dot, dot included; empty without a dot.
std::string ExtensionOf(const std::string& path)
{
    const std::string file = FileNameOf(path);
    const std::size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? std::string() : file.substr(dot);
}

// The file name without its extension ("Party" for "/desks/Party.glw").
std::string FileTitleOf(const std::string& path)
{
    const std::string file = FileNameOf(path);
    return file.substr(0, file.size() - ExtensionOf(path).size());
}

// Opens a regular file for reading and reports its length; nullptr otherwise.
std::FILE* OpenRegularFile(const std::string& path, std::uint64_t& length)
{
    const int fd = RegularFile::Open(path, O_RDONLY);
    std::FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!f) {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || st.st_size < 0) {
        std::fclose(f);
        return nullptr;
    }
    length = static_cast<std::uint64_t>(st.st_size);
    return f;
}

// Why a file could not be opened for reading: the system's reason, or "not a regular file".
void SetOpenError(CGlowError& error)
{
    const int reason = errno;
    error.Set(reason == 0 ? GlowErr::kNotRegular : GlowErr::kOpen, reason);
}

// Replaces blob with size zero-filled bytes read from f; false (and why) on allocation or read failure.
bool ReadBlob(std::FILE* f, std::vector<std::uint8_t>& blob, std::size_t size, CGlowError& error)
{
    try {
        blob.assign(size, 0);
    } catch (const std::bad_alloc&) {
        blob = {};
        error.Set(GlowErr::kMemory);
        return false;
    } catch (const std::length_error&) {
        blob = {};
        error.Set(GlowErr::kMemory);
        return false;
    }
    if (std::fread(blob.data(), 1, size, f) != size) {
        error.Set(GlowErr::kRead, std::ferror(f) ? errno : 0);
        blob = {};
        return false;
    }
    return true;
}

// Writes a blob of the size the record gives; a buffer shorter than that (never the case
// for blobs the engine loaded) is completed with zeros so the file stays consistent.
bool WriteBlob(CFileReplacement& file, const std::vector<std::uint8_t>& blob, std::int32_t size)
{
    if (size <= 0)
        return true;
    const std::size_t want = static_cast<std::size_t>(size);
    const std::size_t have = blob.size() < want ? blob.size() : want;
    if (!file.Write(blob.data(), have))
        return false;
    static const std::uint8_t zeros[4096] = {};
    for (std::size_t left = want - have; left > 0;) {
        const std::size_t n = left < sizeof zeros ? left : sizeof zeros;
        if (!file.Write(zeros, n))
            return false;
        left -= n;
    }
    return true;
}

}  // namespace

CProject::CProject() = default;

CProject::~CProject()
{
    Reset();
    m_strPath.clear();
}

void CProject::Reset()
{
    m_movie = {};
    m_background = {};
    m_preview = {};
    m_page = {};
    m_record = ProjectRecord{};
}

// Sets the record's name from a path's file title. File names are at most 255 bytes on
// the file systems we run on, so the name always fits; a longer one would be cut.
static void SetNameFromPath(ProjectRecord& record, const std::string& path)
{
    std::string title = FileTitleOf(path);
    if (title.size() > FieldCapacity(record.name))
        title.resize(FieldCapacity(record.name));
    SetFieldText(record.name, title);
}

int CProject::Load(const std::string& path)
{
    Reset();
    if (!path.empty())
        m_strPath = path;
    if (!m_strPath.empty())
        SetNameFromPath(m_record, m_strPath);

    // Until the record has been read, a failure keeps the name taken from the file name.
    std::uint64_t length = 0;
    std::FILE* f = OpenRegularFile(m_strPath, length);
    if (!f) {
        SetOpenError(m_error);
        return 0;
    }
    FileCloser closer{f};
    char magic[kMagicSize];
    if (length <= static_cast<std::uint64_t>(kRecordSize) || std::fread(magic, 1, kMagicSize, f) != kMagicSize ||
        std::memcmp(magic, kMagic, kMagicSize) != 0) {
        m_error.Set(std::ferror(f) ? GlowErr::kRead : GlowErr::kNotProject, std::ferror(f) ? errno : 0);
        return 0;
    }

    // From here on a failure resets the project again: only the path remains.
    std::uint8_t bytes[kRecordSize];
    if (std::fread(bytes, 1, kRecordSize, f) != kRecordSize ||
        !ProjectRecordCodec::Decode(bytes, sizeof bytes, m_record)) {
        m_error.Set(std::ferror(f) ? GlowErr::kRead : GlowErr::kDamaged, std::ferror(f) ? errno : 0);
        Reset();
        return 0;
    }
    for (std::uint32_t& slot : m_record.bufferSlots)
        slot = 0;

    // The blobs must lie inside the file; negative sizes count as 0 (the blob is absent).
    auto positive = [](std::int32_t size) { return size > 0 ? static_cast<std::uint64_t>(size) : 0; };
    const std::uint64_t needed = kProjectFileMinSize + positive(m_record.movieSize) +
                                 positive(m_record.backgroundSize) + positive(m_record.previewSize);
    if (needed > length) {
        m_error.Set(GlowErr::kDamaged);
        Reset();
        return 0;
    }
    const struct {
        std::vector<std::uint8_t>& blob;
        std::int32_t size;
    } blobs[] = {{m_movie, m_record.movieSize},
                 {m_background, m_record.backgroundSize},
                 {m_preview, m_record.previewSize}};
    for (const auto& b : blobs) {
        if (b.size > 0 && !ReadBlob(f, b.blob, static_cast<std::size_t>(b.size), m_error)) {
            Reset();
            return 0;
        }
    }
    return 1;
}

int CProject::Save(const std::string& path)
{
    if (!path.empty())
        m_strPath = path;
    if (m_strPath.empty()) {
        m_error.Set(GlowErr::kOpen, ENOENT);
        return 0;
    }
    SetNameFromPath(m_record, m_strPath);

    // Written beside the target and renamed into place: the previous file survives any failure.
    const ProjectRecordCodec::Bytes record = ProjectRecordCodec::Encode(m_record);
    CFileReplacement file(m_strPath);
    const bool ok = file.Begin() && file.Write(kMagic, kMagicSize) && file.Write(record.data(), record.size()) &&
                    WriteBlob(file, m_movie, m_record.movieSize) &&
                    WriteBlob(file, m_background, m_record.backgroundSize) &&
                    WriteBlob(file, m_preview, m_record.previewSize) && file.Commit();
    if (!ok) {
        m_error.Set(GlowErr::kWrite, file.Error());
        return 0;
    }
    return 1;
}

// The common steps of the movie and picture loaders: an unreadable or empty file leaves
// the blob as it was; once the old blob is freed, a failure leaves it absent.
static int LoadBlobFile(const std::string& path, std::vector<std::uint8_t>& blob, std::int32_t& size,
                        CGlowError& error)
{
    std::uint64_t length = 0;
    std::FILE* f = OpenRegularFile(path, length);
    if (!f) {
        SetOpenError(error);
        return 0;
    }
    FileCloser closer{f};
    // The size field is a signed 32-bit number: a larger file cannot be held.
    if (length == 0 || length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        error.Set(length == 0 ? GlowErr::kEmpty : GlowErr::kTooLarge);
        return 0;
    }
    blob = {};
    size = 0;
    if (!ReadBlob(f, blob, static_cast<std::size_t>(length), error))
        return 0;
    size = static_cast<std::int32_t>(length);
    return 1;
}

int CProject::LoadMovie(const std::string& path)
{
    return LoadBlobFile(path, m_movie, m_record.movieSize, m_error);
}

// An extension longer than the 9 characters its field holds is refused before anything
// changes: cutting it would name the exported picture file wrongly.
template <std::size_t N>
static int LoadPicture(const std::string& path, std::vector<std::uint8_t>& blob, std::int32_t& size,
                       char (&extensionField)[N], CGlowError& error)
{
    const std::string extension = ExtensionOf(path);
    if (extension.size() > N - 1 || extension.find('\0') != std::string::npos) {
        error.Set(GlowErr::kBadExtension);
        return 0;
    }
    if (!LoadBlobFile(path, blob, size, error))
        return 0;
    SetFieldText(extensionField, "");
    SetFieldText(extensionField, extension);
    return 1;
}

int CProject::LoadBackgroundPicture(const std::string& path)
{
    static_assert(sizeof(m_record.backgroundExtension) - 1 == kMaxExtensionChars);
    return LoadPicture(path, m_background, m_record.backgroundSize, m_record.backgroundExtension, m_error);
}

int CProject::LoadPreviewPicture(const std::string& path)
{
    return LoadPicture(path, m_preview, m_record.previewSize, m_record.previewExtension, m_error);
}

bool CProject::HasMovie() const { return m_record.movieSize > 0 && !m_movie.empty(); }
bool CProject::HasBackgroundPicture() const { return m_record.backgroundSize > 0 && !m_background.empty(); }
bool CProject::HasPreviewPicture() const { return m_record.previewSize > 0 && !m_preview.empty(); }

void CProject::RestoreContent(const ProjectRecord& record, std::vector<std::uint8_t> movie,
                              std::vector<std::uint8_t> background, std::vector<std::uint8_t> preview)
{
    m_record = record;
    m_movie = std::move(movie);
    m_background = std::move(background);
    m_preview = std::move(preview);
    m_page = {};
}

void CProject::RemoveMovie()
{
    m_movie = {};
    m_record.movieSize = 0;
}

void CProject::RemoveBackgroundPicture()
{
    m_background = {};
    m_record.backgroundSize = 0;
}

std::string CProject::GetPage() const
{
    if (m_page.empty() || m_record.pageLength <= 0)
        return {};
    // The buffer always holds a terminator, so the page never runs past it.
    const std::size_t capacity = m_page.size() - 1;
    const std::size_t length = static_cast<std::size_t>(m_record.pageLength);
    return std::string(m_page.data(), length < capacity ? length : capacity);
}

void SetNewProjectDefaults(CProject& project, const std::string& appFolder, int logPixelsY)
{
    project.Reset();
    project.SetPath("Glowpane.glw");
    ProjectRecord& r = project.Record();
    SetFieldText(r.name, kDefaultProjectName);
    r.backgroundColour = 0x770000;
    r.textColour = 0xFFFFFF;
    r.textPosition = kTextTop;
    r.position = kPositionFullScreen;
    r.font.height = -(logPixelsY * 90 / 720);  // 9 points for the screen
    r.font.charSet = 1;                       // DEFAULT_CHARSET
    SetFieldText(r.font.faceName, "Verdana");
    SetFieldText(r.customLeft, "0");
    SetFieldText(r.customTop, "0");
    SetFieldText(r.customWidth, "100%");
    SetFieldText(r.customHeight, "100%");
    if (!appFolder.empty())
        project.LoadMovie(appFolder + "/Glowpane.swf");
}
