// CXScreenSaverConfig: a reader that keeps, for every character it yields, the bytes it came from,
// so an edit can replace exactly the bytes of one value or one programs entry.
#include "CXScreenSaverConfig.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

// Parses the preferences text into settings, and the programs value into entries, with raw byte
// offsets carried along from the first step. Readers and editing methods alike parse m_text anew
// on every call, so no offset outlives a change to the text. Install, Remove and Select collect
// Edits measured against the unedited text and apply them from the highest offset down; Install
// and Select then append the keys that were missing. An entry is matched by the first shell word
// of its command, not by its name. Nothing here touches the disk: the caller passes the bytes in
// and takes the result from Text().
const char kProgramsKey[] = "programs";
const char kModeKey[] = "mode";
const char kSelectedKey[] = "selected";
const char kModeOne[] = "one";
const char kRootOption[] = " -root";
const char kEntryIndent[] = "\t\t\t\t";
const char kDefaultName[] = "Glowpane";

// What a new file starts with (XScreenSaver's own defaults for these keys).
const char kDefaultFile[] =
    "# XScreenSaver Preferences File\n"
    "# Written by Glowpane; xscreensaver-settings may rewrite it.\n"
    "\n"
    "timeout:\t0:10:00\n"
    "cycle:\t\t0:10:00\n"
    "lock:\t\tFalse\n"
    "\n";

// One character of a logical line and the raw bytes [begin, end) it was read from.
struct Char {
    // The character after unescaping. The two bytes of an escape such as \n become one Char that
    // spans both, and the bytes of a line continuation belong to no Char, so neighbours may leave
    // a gap between end and begin.
    char c;
    int begin;
    int end;
};

// A "key: value" line: the value's characters after stripping, and where the colon ends.
struct Setting {
    // Blanks before the colon stay in the key, so "mode :" does not match "mode".
    QByteArray key;
    // Empty when nothing but blanks follows the colon; front() and back() may be used only after a
    // test for that.
    std::vector<Char> value;
    int afterColon = 0;
    int lineBegin = 0;  // raw offset of the logical line's first physical line
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Splits text into settings in file order, duplicates included. For "selected: 12" at offset 0 the
// colon is byte 8, afterColon is 9 and the value's two characters span bytes 10 to 12, which is
// the range SetValue replaces.
std::vector<Setting> ReadSettings(const QByteArray& text)
{
    std::vector<Setting> settings;
    const int size = text.size();
    int pos = 0;
    while (pos < size) {
        const int lineBegin = pos;
        // Join physical lines that end in a backslash.
        std::vector<Char> joined;
        while (pos < size) {
            int nl = text.indexOf('\n', pos);
            const int lineEnd = nl < 0 ? size : nl + 1;
            // Only the byte before the newline is looked at, so a line ending in two backslashes
            // continues as well. The size test excepts a logical line that is nothing but a
            // backslash and a newline (2 bytes): it ends there and does not swallow the line after
            // it.
            const bool continues = nl > pos && text[nl - 1] == '\\' && joined.size() + (lineEnd - pos) > 2;
            const int keep = continues ? nl - 1 : lineEnd;
            for (int i = pos; i < keep; ++i)
                joined.push_back({text[i], i, i + 1});
            pos = lineEnd;
            if (!continues)
                break;
        }
        // Backslash escapes; a backslash at the very end ends the line.
        std::vector<Char> line;
        for (size_t i = 0; i < joined.size(); ++i) {
            // A NUL byte ends the logical line; whatever follows it on that line is ignored.
            if (joined[i].c == '\0')
                break;
            if (joined[i].c != '\\') {
                line.push_back(joined[i]);
                continue;
            }
            if (i + 1 >= joined.size())
                break;
            char c = joined[i + 1].c;
            c = c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
            // The range runs from the backslash to the end of the escaped character, so replacing
            // this Char takes the whole escape along.
            line.push_back({c, joined[i].begin, joined[i + 1].end});
            ++i;
        }
        size_t first = 0;
        size_t last = line.size();
        while (first < last && IsBlank(line[first].c))
            ++first;
        // Runs after unescaping, so a trailing \n escape is stripped like a real newline. The
        // value therefore ends at the last visible character, and Remove has to look in the raw
        // text for the separator behind the last entry.
        while (last > first && IsBlank(line[last - 1].c))
            --last;
        // Tested on the joined line: a comment that ends in a backslash takes the next physical
        // line with it.
        if (first == last || line[first].c == '#' || line[first].c == '!' || line[first].c == ';')
            continue;
        size_t colon = first;
        while (colon < last && line[colon].c != ':')
            ++colon;
        if (colon == last)
            continue;
        Setting setting;
        setting.lineBegin = lineBegin;
        for (size_t i = first; i < colon; ++i)
            setting.key += line[i].c;
        setting.afterColon = line[colon].end;
        size_t v = colon + 1;
        while (v < last && IsBlank(line[v].c))
            ++v;
        setting.value.assign(line.begin() + static_cast<long>(v), line.begin() + static_cast<long>(last));
        settings.push_back(std::move(setting));
    }
    return settings;
}

// The result points into settings, which must outlive it and stay unchanged. Since the last
// duplicate counts for reading, it is also the one that edits go to.
const Setting* FindLast(const std::vector<Setting>& settings, const char* key)
{
    const Setting* found = nullptr;
    for (const Setting& s : settings)
        if (s.key.compare(key, Qt::CaseInsensitive) == 0)
            found = &s;
    return found;
}

// One entry of the programs value and the raw bytes from its first to its last character.
struct Entry {
    CXScreenSaverConfig::Program program;
    int begin = 0;
    int end = 0;
};

// Reads the optional parts from left to right. From - GL: "Foo" foo -root come enabled false,
// visual GL, name Foo and command foo -root. A name without its closing quote takes the rest of
// the line and leaves the command empty.
CXScreenSaverConfig::Program ParseProgram(const QByteArray& line)
{
    CXScreenSaverConfig::Program p;
    int i = 0;
    const int n = line.size();
    while (i < n && IsSpace(line[i]))
        ++i;
    if (i < n && line[i] == '-') {
        p.enabled = false;
        ++i;
        while (i < n && IsSpace(line[i]))
            ++i;
    }
    int s = i;
    while (i < n && line[i] != ':' && line[i] != '"' && !IsSpace(line[i]))
        ++i;
    if (i < n && line[i] == ':') {
        p.visual = line.mid(s, i - s);
        ++i;
        while (i < n && IsSpace(line[i]))
            ++i;
    } else {
        // The word did not end in a colon, so it was no visual: go back and let it be read as the
        // name or the command. An entry that starts with a quote stops the scan at once, which
        // keeps colons inside a quoted name or a later path out of this test.
        i = s;
    }
    if (i < n && line[i] == '"') {
        s = ++i;
        while (i < n && line[i] != '"')
            ++i;
        p.name = line.mid(s, i - s);
        if (i < n)
            ++i;
        while (i < n && IsSpace(line[i]))
            ++i;
    }
    p.command = line.mid(i).trimmed();
    return p;
}

// Cuts the value at its unescaped newlines. Blank lines yield no entry and use up no index, so
// positions in the result are the numbers that "selected" counts, starting at 0.
std::vector<Entry> SplitPrograms(const std::vector<Char>& value)
{
    std::vector<Entry> entries;
    const size_t n = value.size();
    size_t start = 0;
    while (start < n) {
        while (start < n && (value[start].c == ' ' || value[start].c == '\t' || value[start].c == '\n'))
            ++start;
        size_t end = start;
        while (end < n && value[end].c != '\n')
            ++end;
        size_t last = end;
        while (last > start && IsSpace(value[last - 1].c))
            --last;
        QByteArray line;
        for (size_t i = start; i < end; ++i)
            line += value[i].c;
        // Trailing blanks can carry start to the end of the value, where value[start] does not
        // exist.
        if (start < n) {
            Entry e;
            e.program = ParseProgram(line);
            e.begin = value[start].begin;
            // A line holding only other white space, such as a carriage return, gives an empty
            // range at its start.
            e.end = last > start ? value[last - 1].end : value[start].begin;
            entries.push_back(e);
        }
        start = end + 1;
    }
    return entries;
}

// Text as it must stand in the file so that the reader gives text back.
QByteArray Escaped(const QByteArray& text)
{
    QByteArray out = text;
    out.replace('\\', "\\\\");
    return out;
}

// Drops what the quoted name cannot hold: control bytes, which could break the line, and the
// double quote, since ParseProgram ends the name at the next one and knows no escape for it. The
// cast to unsigned keeps UTF-8 bytes from 0x80 up, which would be negative where char is signed. A
// name with nothing left becomes kDefaultName.
QByteArray CleanName(const QString& name)
{
    QByteArray out;
    for (const char c : name.toUtf8())
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f && c != '"' && c != '\\')
            out += c;
    out = out.trimmed();
    return out.isEmpty() ? QByteArray(kDefaultName) : out;
}

// Replaces length bytes at offset at; length 0 inserts. Offsets refer to the text before any edit
// of the same batch.
struct Edit {
    int at;
    int length;
    QByteArray text;
};

// line may hold several lines and brings its own final newline.
void AppendLine(QByteArray& text, const QByteArray& line)
{
    // Never let an appended line be joined to a last line that ends in a backslash.
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    if (text.endsWith("\\\n"))
        text += '\n';
    text += line;
}

// Replaces a setting's value (or adds the setting at the end).
void SetValue(const std::vector<Setting>& settings, const char* key, const QByteArray& value, std::vector<Edit>& edits,
              QByteArray& appended)
{
    if (const Setting* s = FindLast(settings, key)) {
        // There are no characters to replace, so the value is inserted right behind the colon with
        // a blank before it.
        if (s->value.empty())
            edits.push_back({s->afterColon, 0, " " + value});
        else
            edits.push_back({s->value.front().begin, s->value.back().end - s->value.front().begin, value});
        return;
    }
    // The key is missing: the line goes to appended, and it is up to the caller to add that to the
    // text.
    appended += QByteArray(key) + ":\t\t" + value + "\n";
}

}  // namespace

// A file that exists but is empty stays empty; the default text is used only when exists is false.
CXScreenSaverConfig::CXScreenSaverConfig(const QByteArray& text, bool exists)
    : m_text(exists ? text : QByteArray(kDefaultFile))
{
}

QByteArray CXScreenSaverConfig::ShellQuote(const QByteArray& text)
{
    // Empty text is not plain: it has to become '' or the shell would see no word at all.
    bool plain = !text.isEmpty();
    for (const char c : text) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                          || QByteArray("_./+,:@%=-").contains(c);
        plain = plain && safe;
    }
    if (plain)
        return text;
    QByteArray quoted = text;
    // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

// Undoes ShellQuote and also reads other ways of quoting, so a path matches however it was
// written: '/a'\''b' -root gives /a'b. Variables and ~ are not expanded, and a command that starts
// with exec yields "exec".
QByteArray CXScreenSaverConfig::FirstShellWord(const QByteArray& command)
{
    QByteArray word;
    int i = 0;
    const int n = command.size();
    while (i < n && IsSpace(command[i]))
        ++i;
    for (; i < n && !IsSpace(command[i]); ++i) {
        const char c = command[i];
        if (c == '\'') {
            while (++i < n && command[i] != '\'')
                word += command[i];
        } else if (c == '"') {
            while (++i < n && command[i] != '"') {
                // Within double quotes the shell drops a backslash only before these characters;
                // before others it stays in the word.
                if (command[i] == '\\' && i + 1 < n && QByteArray("$`\"\\\n").contains(command[i + 1]))
                    ++i;
                word += command[i];
            }
        } else if (c == '\\' && i + 1 < n) {
            word += command[++i];
        } else {
            word += c;
        }
    }
    return word;
}

QByteArray CXScreenSaverConfig::Command(const QString& program)
{
    return ShellQuote(QFile::encodeName(program)) + kRootOption;
}

QList<CXScreenSaverConfig::Program> CXScreenSaverConfig::Programs() const
{
    QList<Program> programs;
    const std::vector<Setting> settings = ReadSettings(m_text);
    if (const Setting* s = FindLast(settings, kProgramsKey))
        for (const Entry& e : SplitPrograms(s->value))
            programs << e.program;
    return programs;
}

QByteArray CXScreenSaverConfig::Value(const QByteArray& key) const
{
    QByteArray value;
    const std::vector<Setting> settings = ReadSettings(m_text);
    if (const Setting* s = FindLast(settings, key.constData()))
        for (const Char& c : s->value)
            value += c.c;
    return value;
}

// Returns -1 before anything is changed. Otherwise the text ends up with one edit or addition each
// for the entry, mode and selected.
int CXScreenSaverConfig::Install(const QString& name, const QString& program)
{
    const QByteArray path = QFile::encodeName(program);
    // A newline would split the entry in two, and a NUL would end the logical line for
    // ReadSettings.
    if (!path.startsWith('/') || path.contains('\n') || path.contains('\r') || path.contains('\0'))
        return -1;
    const QByteArray entry = Escaped('"' + CleanName(name) + "\"  " + Command(program));

    const std::vector<Setting> settings = ReadSettings(m_text);
    std::vector<Edit> edits;
    QByteArray appended;
    int index = 0;

    if (const Setting* s = FindLast(settings, kProgramsKey)) {
        const std::vector<Entry> entries = SplitPrograms(s->value);
        auto ours = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return FirstShellWord(e.program.command) == path; });
        if (ours != entries.end()) {
            index = static_cast<int>(ours - entries.begin());
            // The range starts at the entry's first visible character, so a leading '-' is
            // replaced too and a disabled entry is enabled again. Its place in the list stays.
            edits.push_back({ours->begin, ours->end - ours->begin, entry});
        } else {
            // At the head of the list. When the key's line holds nothing but a continuation
            // (XScreenSaver's own layout), the entry gets a line of its own below it.
            const int nl = m_text.indexOf('\n', s->afterColon);
            const QByteArray rest = m_text.mid(s->afterColon, nl < 0 ? -1 : nl + 1 - s->afterColon);
            if (nl >= 0 && rest.trimmed() == "\\" && rest.endsWith("\\\n"))
                edits.push_back({nl + 1, 0, kEntryIndent + entry + " \\n\\\n"});
            else
                edits.push_back({s->afterColon, 0, QByteArray(" \\\n") + kEntryIndent + entry + " \\n\\\n"});
        }
    } else {
        // The blank line at the end stops the entry's last continuation, which would otherwise
        // join whatever is added to the file later.
        appended += QByteArray(kProgramsKey) + ":\t\\\n" + kEntryIndent + entry + " \\n\\\n\n";
    }
    QByteArray modeLines;
    SetValue(settings, kModeKey, kModeOne, edits, modeLines);
    SetValue(settings, kSelectedKey, QByteArray::number(index), edits, modeLines);

    // Working from the back keeps the smaller offsets valid, because each replacement shifts only
    // the bytes behind it.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
    for (const Edit& e : edits)
        m_text.replace(e.at, e.length, e.text);
    if (!modeLines.isEmpty())
        AppendLine(m_text, modeLines);
    if (!appended.isEmpty())
        AppendLine(m_text, appended);
    return index;
}

// Collects the entries to cut, then corrects the selection in the same batch of edits. When
// nothing matches, the text stays untouched.
bool CXScreenSaverConfig::Remove(const QStringList& programs, const QByteArray& mode, const QByteArray& selected)
{
    QList<QByteArray> paths;
    for (const QString& program : programs)
        paths << QFile::encodeName(program);
    const std::vector<Setting> settings = ReadSettings(m_text);
    const Setting* list = FindLast(settings, kProgramsKey);
    if (!list)
        return false;
    const std::vector<Entry> entries = SplitPrograms(list->value);
    std::vector<Edit> edits;
    std::vector<int> removed;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (!paths.contains(FirstShellWord(e.program.command)))
            continue;
        removed.push_back(static_cast<int>(i));
        // The whole physical line when the entry has one to itself, with its "\n\" ending.
        int from = e.begin;
        const int lineStart = m_text.lastIndexOf('\n', e.begin - 1) + 1;
        // Only blanks stand before the entry on its physical line, so the indent goes with it. An
        // entry on the key's own line keeps from at e.begin, which spares the key.
        if (m_text.mid(lineStart, e.begin - lineStart).trimmed().isEmpty())
            from = lineStart;
        // Install's own continuation after the key, when it put the entry at the head.
        if (from == lineStart && lineStart - 3 == list->afterColon && m_text.mid(list->afterColon, 3) == " \\\n")
            from = list->afterColon;
        int to = e.end;
        while (to < m_text.size() && (m_text[to] == ' ' || m_text[to] == '\t'))
            ++to;
        // Four bytes: the \n escape that separates entries, then the backslash and newline that
        // continue the line. With just the escape, another entry follows on the same physical line
        // and only two bytes go. With neither, the blanks skipped above are kept.
        if (m_text.mid(to, 4) == "\\n\\\n")
            to += 4;
        else if (m_text.mid(to, 2) == "\\n")
            to += 2;
        else
            to = e.end;
        edits.push_back({from, to - from, QByteArray()});
    }
    if (removed.empty())
        return false;

    const Setting* chosen = FindLast(settings, kSelectedKey);
    bool isNumber = false;
    const int index = Value(kSelectedKey).trimmed().toInt(&isNumber);
    if (chosen && isNumber && !chosen->value.empty()) {
        // Takes the line SetValue would append for a missing key, and is dropped. "selected"
        // exists at this point, so this concerns only "mode", which then stays missing.
        QByteArray unused;
        if (std::find(removed.begin(), removed.end(), index) != removed.end()) {
            if (!mode.isEmpty())
                SetValue(settings, kModeKey, mode, edits, unused);
            if (!selected.isEmpty())
                SetValue(settings, kSelectedKey, selected, edits, unused);
        } else {
            // Each removed entry ahead of the selected one moves it up by one: with 5 selected and
            // entries 0 and 2 removed, the new value is 3.
            const long before = std::count_if(removed.begin(), removed.end(), [index](int r) { return r < index; });
            if (before > 0)
                SetValue(settings, kSelectedKey, QByteArray::number(index - static_cast<int>(before)), edits, unused);
        }
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
    for (const Edit& e : edits)
        m_text.replace(e.at, e.length, e.text);
    return true;
}

// Picks the first entry that runs program. Only mode and selected are written; a '-' in front of
// the entry stays.
bool CXScreenSaverConfig::Select(const QString& program)
{
    const QByteArray path = QFile::encodeName(program);
    const QList<Program> programs = Programs();
    const auto found = std::find_if(programs.begin(), programs.end(),
                                    [&path](const Program& p) { return FirstShellWord(p.command) == path; });
    if (found == programs.end())
        return false;
    const std::vector<Setting> settings = ReadSettings(m_text);
    std::vector<Edit> edits;
    QByteArray appended;
    SetValue(settings, kModeKey, kModeOne, edits, appended);
    SetValue(settings, kSelectedKey, QByteArray::number(found - programs.begin()), edits, appended);
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
    for (const Edit& e : edits)
        m_text.replace(e.at, e.length, e.text);
    if (!appended.isEmpty())
        AppendLine(m_text, appended);
    return true;
}

// Looks at "selected" alone: "mode" is not consulted, and a disabled entry is returned like any
// other. A missing or non-numeric value, or an index outside the user's own list, gives an empty
// result.
QByteArray CXScreenSaverConfig::SelectedProgram() const
{
    bool isNumber = false;
    const int index = Value(kSelectedKey).trimmed().toInt(&isNumber);
    const QList<Program> programs = Programs();
    if (!isNumber || index < 0 || index >= programs.size())
        return {};
    return FirstShellWord(programs[index].command);
}
