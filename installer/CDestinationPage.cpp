// CDestinationPage: destination folder with Default, System and Browse, and the folder rule.
#include "CDestinationPage.h"

#include "CInstallWizardDlg.h"
#include "Environment.h"
#include "InstallerControlIds.h"
#include "InstallerStrings.h"
#include "RecordText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// Template 132: 286 x 198 units.
constexpr int kTextHeightUnits = 24;
constexpr int kEditHeightUnits = 14;
constexpr int kButtonWidthUnits = 50;
constexpr int kButtonHeightUnits = 14;
}  // namespace

CDestinationPage::CDestinationPage(CInstallWizardDlg* frame) : CWizardPage(frame, IDD)
{
    auto* text = new QLabel(this);
    SetControlId(text, IDC_PAGE_TEXT);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(Units().Rect(7, 4, 272, kTextHeightUnits));

    auto* group = new QGroupBox(QStringLiteral("Destination Folder"), this);
    SetControlId(group, IDC_GROUP);
    group->setGeometry(Units().Rect(7, 32, 272, 54));

    auto* edit = new QLineEdit(this);
    SetControlId(edit, IDC_FOLDER_EDIT);
    // The limit also cuts text set by the program, such as a long stored folder, not only what is
    // typed.
    edit->setMaxLength(kMaxFolderLength);
    edit->setGeometry(Units().Rect(14, 46, 258, kEditHeightUnits));

    const struct {
        int id;
        const char* text;
        void (CDestinationPage::*slot)();
    } buttons[] = {
        {IDC_DEFAULT_FOLDER, "&Default", &CDestinationPage::OnDefault},
        {IDC_SYSTEM_FOLDER, "&System folder", &CDestinationPage::OnSystem},
        {IDC_BROWSE_FOLDER, "B&rowse...", &CDestinationPage::OnBrowse},
    };
    // Each button is 50 units wide with a gap of 4, so the left edges are 115, 169 and 223.
    int x = 115;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        SetControlId(button, b.id);
        // Push buttons in a dialog are auto-default unless told otherwise: one with the focus
        // would take Enter away from Next.
        button->setAutoDefault(false);
        button->setGeometry(Units().Rect(x, 66, kButtonWidthUnits, kButtonHeightUnits));
        connect(button, &QPushButton::clicked, this, b.slot);
        x += kButtonWidthUnits + 4;
    }

    auto* note = new QLabel(this);
    SetControlId(note, IDC_PAGE_NOTE);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setGeometry(Units().Rect(7, 94, 272, 24));

    m_nTextHeight = Units().Y(kTextHeightUnits);
    m_nEditHeight = Units().Y(kEditHeightUnits);
    m_nButtonWidth = Units().X(kButtonWidthUnits);
    m_nButtonHeight = Units().Y(kButtonHeightUnits);

    // Typing and the three buttons all end in OnChangeFolder, so Next follows the text however it
    // was changed.
    connect(edit, &QLineEdit::textChanged, this, &CDestinationPage::OnChangeFolder);
}

QLineEdit* CDestinationPage::Edit() const { return static_cast<QLineEdit*>(Control(IDC_FOLDER_EDIT)); }

// The frame must have its project loaded by now: the installer name goes into the texts, and
// OnDefault reads the stored folder.
void CDestinationPage::OnInitDialog()
{
    const QString name = Frame()->InstallerName();
    m_strTitle = InstallerStrings::Load(InstallerStrings::kDestinationTitle);
    m_strSubtitle = InstallerStrings::Format(InstallerStrings::kDestinationSubtitle, {name});
    static_cast<QLabel*>(Control(IDC_PAGE_TEXT))
        ->setText(InstallerStrings::Format(InstallerStrings::kDestinationText, {name}));
    static_cast<QLabel*>(Control(IDC_PAGE_NOTE))
        ->setText(InstallerStrings::Format(InstallerStrings::kDestinationNote,
                                           {QString::fromStdString(GetEnvironment().GetSystemFolder())}));
    OnDefault();
}

void CDestinationPage::Layout(int pw, int ph)
{
    const int textHeight = m_nTextHeight;
    const int editHeight = m_nEditHeight;
    const int sw = m_nButtonWidth;
    const int sh = m_nButtonHeight;
    Control(IDC_PAGE_TEXT)->setGeometry(20, 10, pw - 40, textHeight);
    const int y0 = textHeight + 20;
    Control(IDC_GROUP)->setGeometry(20, y0, pw - 40, editHeight + sh + 53);
    Control(IDC_FOLDER_EDIT)->setGeometry(30, y0 + 25, pw - 60, editHeight);
    // The edit box starts 25 pixels below the group's top, so the buttons come 3 pixels under it.
    const int y1 = y0 + editHeight + 28;
    // The row is built from the right with gaps of 5. With pw = 500 and sw = 75, Browse starts at
    // 395, System at 315 and Default at 235.
    Control(IDC_BROWSE_FOLDER)->setGeometry(pw - sw - 30, y1, sw, sh);
    Control(IDC_SYSTEM_FOLDER)->setGeometry(pw - 2 * sw - 35, y1, sw, sh);
    Control(IDC_DEFAULT_FOLDER)->setGeometry(pw - 3 * sw - 40, y1, sw, sh);
    // The group ends 10 pixels above this; the note takes what is left of the page, down to 10
    // pixels from its bottom.
    const int y2 = y0 + editHeight + sh + 63;
    Control(IDC_PAGE_NOTE)->setGeometry(20, y2, pw - 40, ph - y2 - 10);
}

QString CDestinationPage::GetFolder() const { return ExpandHome(Edit()->text()); }

QString CDestinationPage::ExpandHome(const QString& text)
{
    if (text == QLatin1String("~"))
        return QDir::homePath();
    // Only the user's own home is expanded. A text such as "~bob/x" comes back unchanged and is
    // then refused by IsAcceptableFolder as relative.
    if (text.startsWith(QLatin1String("~/"))) {
        QString home = QDir::homePath();
        // The rest of the text keeps its slash, so a home folder of "/" must lose its own: "~/x"
        // becomes "/x", not "//x".
        if (home.endsWith(QLatin1Char('/')))
            home.chop(1);
        return home + text.mid(1);
    }
    return text;
}

bool CDestinationPage::IsAcceptableFolder(const QString& expanded)
{
    if (!expanded.startsWith(QLatin1Char('/')))
        return false;  // relative
    // "/ab" is too short, "/opt" just passes.
    if (expanded.size() < 4)
        return false;
    // One character other than a slash is enough; "////" passes the length test and is refused
    // here.
    for (QChar c : expanded)
        if (c != QLatin1Char('/'))
            return true;
    return false;  // the root, however many slashes spell it
}

void CDestinationPage::OnDefault()
{
    // The stored folder is the author's: "~/..." means this user's home, and a folder this user
    // cannot write (another user's home, say) gives way to this user's own system folder.
    const ProjectRecord& record = Frame()->Project().Record();
    const QString folder = ExpandHome(QString::fromStdString(FieldText(record.installationFolder)));
    // The system folder is used when no folder is stored, when the record asks for it, or when
    // FolderProblem gives a reason against the stored one.
    if (!folder.isEmpty() && record.useWindowsFolder == 0 && FolderProblem(folder).isEmpty())
        SetFolderText(folder);
    else
        OnSystem();
}

QString CDestinationPage::FolderProblem(const QString& expanded)
{
    // The folder itself when it exists, else the nearest folder above it that does.
    QString path = QDir::cleanPath(expanded);
    // For "/opt/a/b" with only "/opt" present, the loop climbs two steps and tests "/opt", where
    // the missing folders would have to be created.
    while (!QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).path();
        // The parent of "/" is "/" and that of "." is ".", so the climb stops there instead of
        // running forever.
        if (parent == path)
            break;
        path = parent;
    }
    const QFileInfo info(path);
    // A plain file in the middle of the path also stops the climb, and nothing can be created
    // below it.
    if (!info.isDir())
        return QStringLiteral("\"%1\" is not a folder").arg(path);
    // Creating an entry in a folder takes both write and search permission. The reason is read
    // from errno straight after the call, before another call can change it.
    if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

// The folder is not tested for writing here; the frame's OnNext does that for whatever text is in
// the box.
void CDestinationPage::OnSystem()
{
    SetFolderText(QString::fromStdString(GetEnvironment().GetWindowsFolder()));
}

void CDestinationPage::OnBrowse()
{
    const QString chosen = QFileDialog::getExistingDirectory(Frame(), QString(), QDir::homePath(),
                                                             QFileDialog::ShowDirsOnly);
    // The dialog returns an empty string when it is cancelled, and the folder then stays as it
    // was.
    if (!chosen.isEmpty())
        SetFolderText(chosen);
}

// QLineEdit emits textChanged only when the text differs, so for an equal text the handler is
// called directly; otherwise Next would not be set again.
void CDestinationPage::SetFolderText(const QString& text)
{
    // Setting the text always counts as a change, also when it stays the same.
    if (Edit()->text() == text)
        OnChangeFolder();
    else
        Edit()->setText(text);
}

// Runs on every edit, so it judges only the form of the text. The disk is looked at later, when
// Next is pressed.
void CDestinationPage::OnChangeFolder() { Frame()->EnableNext(IsAcceptableFolder(GetFolder())); }
