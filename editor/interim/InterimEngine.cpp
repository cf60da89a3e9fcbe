// Stand-in for the engine's project operations while they are being written elsewhere; the
// build drops this file as soon as the engine library carries its own CProject.
#include "CProject.h"
#include "EditorSettings.h"
#include "Environment.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {
// A file that cannot be opened gives false and leaves out untouched; an empty file gives true and
// an empty buffer.
bool ReadAll(const std::string& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}
bool WriteAll(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return true;
}
// Drops the folder and then the last extension: "/desks/Party.v2.glw" gives "Party.v2". A name
// without a dot comes back whole.
std::string Base(const std::string& path)
{
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
std::string Ext(const std::string& path)
{
    auto dot = path.find_last_of('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}
}  // namespace

CProject::CProject() = default;
CProject::~CProject() = default;
// Clears the record and the buffers together so sizes and contents agree; m_strPath is kept.
void CProject::Reset() { m_record = ProjectRecord{}; m_movie.clear(); m_background.clear(); m_preview.clear(); m_page.clear(); }
int CProject::Load(const std::string& path)
{
    Reset();
    std::vector<std::uint8_t> bytes;
    // The checks run left to right, so the size test guards both the signature comparison and the
    // record copy below. On failure the project stays as Reset left it, with its former path.
    if (!ReadAll(path, bytes) || bytes.size() < 9 + sizeof(ProjectRecord) || std::memcmp(bytes.data(), "GlowEd400", 9) != 0) return 0;
    // The file holds the record exactly as it lies in memory, so changing the layout of
    // ProjectRecord changes the file format.
    std::memcpy(&m_record, bytes.data() + 9, sizeof(ProjectRecord));
    std::size_t at = 9 + sizeof(ProjectRecord);
    // Copies the next n bytes and moves on. With sizes 100, 0 and 50 the movie takes the first 100
    // bytes after the record, the background takes none and the preview takes the next 50. The
    // calls must follow the order in which Save appends the buffers.
    auto take = [&](std::vector<std::uint8_t>& v, std::int32_t n) { if (n > 0 && at + n <= bytes.size()) { v.assign(bytes.begin() + at, bytes.begin() + at + n); at += n; } };
    take(m_movie, m_record.movieSize); take(m_background, m_record.backgroundSize); take(m_preview, m_record.previewSize);
    m_strPath = path;
    return 1;
}
int CProject::Save(const std::string& path)
{
    // Set before the record is copied into the output, so the file carries its new name:
    // "/desks/Party.glw" stores "Party". snprintf cuts a name too long for the field and still
    // terminates it.
    std::snprintf(m_record.name, sizeof m_record.name, "%s", Base(path).c_str());
    std::string out = "GlowEd400";
    out.append(reinterpret_cast<const char*>(&m_record), sizeof m_record);
    out.append(m_movie.begin(), m_movie.end()); out.append(m_background.begin(), m_background.end()); out.append(m_preview.begin(), m_preview.end());
    if (!WriteAll(path, out.data(), out.size())) return 0;
    // The path changes only after WriteAll has succeeded, so a file that could not be opened
    // leaves the old one in place.
    m_strPath = path;
    return 1;
}
int CProject::LoadMovie(const std::string& path) { if (!ReadAll(path, m_movie)) return 0; m_record.movieSize = int(m_movie.size()); return 1; }
int CProject::LoadBackgroundPicture(const std::string& path)
{
    if (!ReadAll(path, m_background)) return 0;
    m_record.backgroundSize = int(m_background.size());
    // The extension is kept because Export names the picture file with it and the page refers to
    // that same name.
    std::snprintf(m_record.backgroundExtension, sizeof m_record.backgroundExtension, "%s", Ext(path).c_str());
    return 1;
}
int CProject::LoadPreviewPicture(const std::string&) { return 0; }
int CProject::BuildPage()
{
    const auto& r = m_record;
    char colour[8];
    // The lowest byte of the colour is red, while HTML wants red first: 0x770000 becomes "000077",
    // a dark blue. Six digits and the terminator fit in the buffer.
    std::snprintf(colour, sizeof colour, "%02x%02x%02x", r.backgroundColour & 0xFF, (r.backgroundColour >> 8) & 0xFF, (r.backgroundColour >> 16) & 0xFF);
    std::ostringstream page;
    page << "<html><body style=\"margin:0;background:#" << colour;
    // This relative address must match the picture's file name in Export, which is the record's
    // name plus the extension.
    if (r.backgroundSize > 0) page << ";background-image:url('" << r.name << r.backgroundExtension << "');background-size:100% 100%";
    page << "\">";
    if (r.caption[0]) page << "<div style=\"color:white;font:20px Verdana\">" << r.caption << "</div>";
    page << "<div>position " << r.position << "</div></body></html>";
    std::string s = page.str();
    m_page.assign(s.begin(), s.end()); m_page.push_back('\0');
    // The terminator pushed above is not counted, so GetPage and Export leave it out.
    m_record.pageLength = int(s.size());
    return 1;
}
int CProject::Export(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return 0;
    // An empty name keeps the one in the record. The files and the page both take the name from
    // the record, so they agree even when a long name is cut.
    if (!name.empty()) std::snprintf(m_record.name, sizeof m_record.name, "%s", name.c_str());
    const std::string base = folder + "/" + m_record.name;
    if (m_record.movieSize > 0 && !WriteAll(base + ".swf", m_movie.data(), m_movie.size())) return 0;
    if (m_record.backgroundSize > 0 && !WriteAll(base + m_record.backgroundExtension, m_background.data(), m_background.size())) return 0;
    // Built after the name is settled, because the page's picture address contains it.
    BuildPage();
    return WriteAll(base + ".htm", m_page.data(), std::size_t(m_record.pageLength)) ? 1 : 0;
}
int CProject::SetAsWallpaper(const std::string&) { return 0; }
int CProject::BuildScreenSaver(const std::string&, const std::string&) { return 0; }
int CProject::InstallScreenSaver(const std::string&, const std::string&) { return 0; }
int CProject::BuildInstaller(const std::string&) { return 0; }
// Presence is judged by the size in the record alone, which is why the remove methods set it to 0
// as well as clearing the buffer.
bool CProject::HasMovie() const { return m_record.movieSize > 0; }
bool CProject::HasBackgroundPicture() const { return m_record.backgroundSize > 0; }
bool CProject::HasPreviewPicture() const { return m_record.previewSize > 0; }
void CProject::RemoveMovie() { m_movie.clear(); m_record.movieSize = 0; }
void CProject::RemoveBackgroundPicture() { m_background.clear(); m_record.backgroundSize = 0; }
std::string CProject::GetPage() const { return std::string(m_page.data(), std::size_t(m_record.pageLength)); }

void SetNewProjectDefaults(CProject& project, const std::string& appFolder, int logPixelsY)
{
    project.Reset();
    project.SetPath("Glowpane.glw");
    ProjectRecord& r = project.Record();
    std::snprintf(r.name, sizeof r.name, "Glowpane");
    std::snprintf(r.customLeft, 10, "0"); std::snprintf(r.customTop, 10, "0");
    // The doubled percent sign is printf's escape; the field receives "100%".
    std::snprintf(r.customWidth, 10, "100%%"); std::snprintf(r.customHeight, 10, "100%%");
    r.backgroundColour = 0x770000; r.textColour = 0xFFFFFF;
    // 90/720 of an inch is 9 points: 96 pixels per inch gives 96 * 90 / 720 = 12, stored as -12.
    // Multiplying first matters, as 90 / 720 alone is 0 in integer arithmetic.
    r.font.height = -(logPixelsY * 90 / 720); r.font.charSet = 1;
    std::snprintf(r.font.faceName, 32, "Verdana");
    // Comes after Reset, which would drop the movie again. If the file cannot be opened, the new
    // project simply starts without one.
    project.LoadMovie(appFolder + "/Glowpane.swf");
}

EditorSettings::EditorSettings() { std::snprintf(defaults.copyright, sizeof defaults.copyright, "Created by <Your name>"); }
std::vector<std::uint8_t> EditorSettings::Encode() const
{
    std::vector<std::uint8_t> out(kEditorSettingsSize, 0);
    // The 28 bytes are copied as they lie in memory, so placement must begin with its seven 32-bit
    // fields in a fixed order.
    std::memcpy(out.data(), &placement, 28);
    std::memcpy(out.data() + 28, defaults.installationFolder, 600);
    // Twelve bytes starting at useWindowsFolder take in the two 32-bit fields after it, so the
    // three must stay adjacent. Decode relies on the same layout.
    std::memcpy(out.data() + 628, &defaults.useWindowsFolder, 12);
    std::memcpy(out.data() + 640, defaults.additionalInfo, 101);
    std::memcpy(out.data() + 741, defaults.copyright, 51);
    return out;
}
bool EditorSettings::Decode(const std::vector<std::uint8_t>& b)
{
    // A record of any other size is refused before the first copy, leaving the settings as they
    // were.
    if (b.size() != kEditorSettingsSize) return false;
    std::memcpy(&placement, b.data(), 28);
    std::memcpy(defaults.installationFolder, b.data() + 28, 600);
    std::memcpy(&defaults.useWindowsFolder, b.data() + 628, 12);
    std::memcpy(defaults.additionalInfo, b.data() + 640, 101);
    std::memcpy(defaults.copyright, b.data() + 741, 51);
    return true;
}
int EditorSettings::Read()
{
    std::vector<std::uint8_t> bytes;
    if (GetEnvironment().ReadBinarySetting("Settings", "Settings", bytes)) Decode(bytes);
    return 1;
}
int EditorSettings::Write() { GetEnvironment().WriteBinarySetting("Settings", "Settings", Encode()); return 1; }
