// EditorDialogsTest: the editor's dialogs, their limits and small behaviours; record conversions.
#include "CCaptionTextDlg.h"
#include "CCustomPositionDlg.h"
#include "CEditorDialog.h"
#include "CEditorAboutDlg.h"
#include "CInstallerInfoDlg.h"
#include "EditorTestSupport.h"
#include "CWallpaperScreenDlg.h"
#include "RecordFields.h"
#include "Version.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// Builds each dialog directly, without a main window, finds controls by object name (a number such
// as 1009, or IDOK) and sends them keys and clicks. Members set before show() must appear in the
// controls, and after OK the members are read back, so both directions of the transfer are
// covered. The last slots use no dialog: they check conversions between Qt values and the fixed
// fields of the project record. Each slot makes its own objects; what slots can share is the
// stored settings and the application's dialog provider.
class EditorDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void customPositionRefusesNinthCharacter();
    void customPositionTakesLengthsOnly();
    void captionEnterConfirmsCtrlEnterBreaksLine();
    void captionLimitedTo400Characters();
    void installerInfoFolderFollowsCheckBox();
    void installerInfoComboIndexIsComponentState_data();
    void installerInfoComboIndexIsComponentState();
    void installerInfoTextsAndLimits();
    void wallpaperScreenOffersAllScreensFirst();
    void aboutShowsStoredVersionOrDefault();
    void aboutIconNeedsCtrlAndAlt();
    void dialogGeometryInDialogUnits();
    void fieldTextCutsAtCharacterBoundary();
    void captionLineBreaksAreCrLf();
    void colourRefIsRedInLowByte();
    void logFontRoundTrip();
};

void EditorDialogsTest::customPositionRefusesNinthCharacter()
{
    CCustomPositionDlg dialog;
    dialog.show();
    auto* left = dialog.findChild<QLineEdit*>(QStringLiteral("1009"));
    QVERIFY(left);
    // Emptied first, so that the eight accepted characters are counted from an empty field and not
    // on top of a proposed text.
    left->clear();
    QTest::keyClicks(left, QStringLiteral("123456789"));
    QCOMPARE(left->text(), QStringLiteral("12345678"));
}

void EditorDialogsTest::customPositionTakesLengthsOnly()
{
    ScriptedDialogs messages;
    // From here on refusals arrive in messages.messages, where the loop can compare them, and no
    // message box waits for a person.
    CGlowpaneApp::SetDialogs(&messages);
    CCustomPositionDlg dialog;
    // All four fields start as acceptable lengths, so only the text put into Top can be the reason
    // for a refusal.
    dialog.m_strLeft = QStringLiteral("0");
    dialog.m_strTop = QStringLiteral("0");
    dialog.m_strWidth = QStringLiteral("100%");
    dialog.m_strHeight = QStringLiteral("100%");
    dialog.show();
    // Nothing has been typed yet: this proves that show() carried m_strWidth into control 1011.
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("1011"))->text(), QStringLiteral("100%"));
    auto* width = dialog.findChild<QLineEdit*>(QStringLiteral("1011"));
    auto* top = dialog.findChild<QLineEdit*>(QStringLiteral("1010"));
    width->setText(QStringLiteral("10%"));
    // A text that is no CSS length keeps the dialog open, says why and goes to the field.
    for (const char* refused : {"abc", "10 %", "px", "1e3", ""}) {
        // The refused texts cover a word, a space between number and unit, a unit without a number
        // and an exponent.
        top->setText(QString::fromLatin1(refused));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        QVERIFY2(dialog.isVisible(), refused);
        // value(0) yields an empty string when no message came, so a silent refusal fails this
        // comparison and does not stop on a bad index.
        QCOMPARE(messages.messages.value(0),
                 QStringLiteral("Top: '%1' is not a length such as 120, 120px or 10%.").arg(QLatin1String(refused)));
        // Without this the next round would find the previous message at index 0.
        messages.messages.clear();
    }
    // A sign, a fraction and a unit in capitals are all accepted, and the text is kept as typed:
    // m_strTop below is not turned into lower case.
    top->setText(QStringLiteral("-2.5EM"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.m_strWidth, QStringLiteral("10%"));
    QCOMPARE(dialog.m_strTop, QStringLiteral("-2.5EM"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Custom Flash Position"));
    // The provider is a local variable, so the application has to let go of its address before the
    // slot returns.
    CGlowpaneApp::SetDialogs(nullptr);
}

void EditorDialogsTest::captionEnterConfirmsCtrlEnterBreaksLine()
{
    CCaptionTextDlg dialog;
    dialog.m_strText = QStringLiteral("Hello");
    dialog.show();
    QPlainTextEdit* edit = dialog.Edit();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The break and the new word must follow "Hello", wherever the cursor stood after the text was
    // filled in.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("world"));
    QVERIFY(dialog.isVisible());
    // The same key without Ctrl closes the dialog with Accepted. Only then is m_strText read, and
    // its break is a single line feed.
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.m_strText, QStringLiteral("Hello\nworld"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Specify text information"));
}

void EditorDialogsTest::captionLimitedTo400Characters()
{
    CCaptionTextDlg dialog;
    dialog.m_strText = QString(399, QLatin1Char('a'));
    dialog.show();
    dialog.Edit()->moveCursor(QTextCursor::End);
    // With 399 characters present there is room for one more: b is taken, c and d are dropped.
    QTest::keyClicks(dialog.Edit(), QStringLiteral("bcd"));
    QCOMPARE(dialog.Edit()->toPlainText().size(), 400);
    QVERIFY(dialog.Edit()->toPlainText().endsWith(QLatin1Char('b')));
    // A pasted text is cut as well.
    dialog.Edit()->setPlainText(QString(450, QLatin1Char('x')));
    // setPlainText sends no key events, so the limit has to act on the changed text too and not
    // just on typing: 450 characters become 400.
    QCOMPARE(dialog.Edit()->toPlainText().size(), 400);
    // A line break takes two of the 400 characters, as the record stores it.
    dialog.Edit()->setPlainText(QString(397, QLatin1Char('a')));
    dialog.Edit()->moveCursor(QTextCursor::End);
    QTest::keyClick(dialog.Edit(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(dialog.Edit(), QStringLiteral("bc"));
    // 397 characters and a break counted as two make 399, b makes 400, and c no longer fits.
    QCOMPARE(dialog.Edit()->toPlainText(), QString(397, QLatin1Char('a')) + QStringLiteral("\nb"));
    // Qt holds the break as one character, so the text's own size is 399 here while StoredLength
    // counts 400.
    QCOMPARE(CCaptionTextDlg::StoredLength(dialog.Edit()->toPlainText()), 400);
}

void EditorDialogsTest::installerInfoFolderFollowsCheckBox()
{
    CInstallerInfoDlg dialog;
    dialog.m_bUseWindowsFolder = true;
    dialog.m_strFolder = QStringLiteral("/opt/desk");
    dialog.show();
    QVERIFY(!dialog.FolderEdit()->isEnabled());
    // A check box reacts only on its indicator and text. A point near the left edge hits the
    // indicator, while the centre of a wide box may hit nothing.
    QTest::mouseClick(dialog.WindowsFolderCheck(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!dialog.WindowsFolderCheck()->isChecked());
    QVERIFY(dialog.FolderEdit()->isEnabled());
    QCOMPARE(dialog.FolderEdit()->text(), QStringLiteral("/opt/desk"));
    QTest::mouseClick(dialog.WindowsFolderCheck(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!dialog.FolderEdit()->isEnabled());
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
    // The folder edit is disabled when OK is clicked, yet its text still reaches the member, so
    // switching the box on loses no typed folder.
    QCOMPARE(dialog.m_strFolder, QStringLiteral("/opt/desk"));
    QVERIFY(dialog.m_bUseWindowsFolder);
}

// The position of an item in the combo box is the number that is stored, so reordering or
// inserting items would change the meaning of saved projects.
void EditorDialogsTest::installerInfoComboIndexIsComponentState_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("state");
    QTest::newRow("Enabled") << QStringLiteral("Enabled") << 0;
    QTest::newRow("Unchecked") << QStringLiteral("Unchecked") << 1;
    QTest::newRow("Hidden") << QStringLiteral("Hidden") << 2;
}

void EditorDialogsTest::installerInfoComboIndexIsComponentState()
{
    QFETCH(QString, item);
    QFETCH(int, state);
    CInstallerInfoDlg dialog;
    dialog.show();
    auto* wallpaper = dialog.findChild<QComboBox*>(QStringLiteral("1003"));
    auto* screensaver = dialog.findChild<QComboBox*>(QStringLiteral("1015"));
    QCOMPARE(wallpaper->count(), 3);
    // Chosen by text and compared by number, so a changed item order shows up here. Both boxes
    // must use the same order.
    wallpaper->setCurrentIndex(wallpaper->findText(item));
    screensaver->setCurrentIndex(screensaver->findText(item));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
    QCOMPARE(dialog.m_nWallpaperState, state);
    QCOMPARE(dialog.m_nScreensaverState, state);
}

void EditorDialogsTest::installerInfoTextsAndLimits()
{
    CInstallerInfoDlg dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Specify information for installer"));
    const struct {
        const char* id;
        int limit;
    } limits[] = {{"1009", 100}, {"1010", 100}, {"1011", 599}, {"1012", 49}};
    for (const auto& field : limits) {
        auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(field.id));
        QVERIFY2(edit, field.id);
        QCOMPARE(edit->maxLength(), field.limit);
    }
    QStringList labels;
    // The labels are searched by text among all labels, so the test does not depend on their ids
    // or their order.
    for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    QVERIFY(labels.contains(QStringLiteral("Additional Information:")));
    QVERIFY(labels.contains(QStringLiteral("Default Installation Folder:")));
    QCOMPARE(dialog.WindowsFolderCheck()->text(),
             QStringLiteral("Use the system folder as the default installation folder."));
}

void EditorDialogsTest::wallpaperScreenOffersAllScreensFirst()
{
    CWallpaperScreenDlg dialog(
        {{QStringLiteral("eDP-1"), QSize(1920, 1080)}, {QStringLiteral("HDMI-1"), QSize(1280, 1024)}});
    dialog.show();
    QListWidget* list = dialog.ScreenList();
    // Two screens give three rows, because the entry for all screens stands in front of them.
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QStringLiteral("All screens"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("HDMI-1 (1280 \u00d7 1024)"));
    QCOMPARE(list->currentRow(), 0);
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("IDOK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    // Choosing all screens is reported as an empty name, so callers must not take an empty
    // m_strScreen for a cancelled dialog.
    QCOMPARE(dialog.m_strScreen, QString());
    dialog.show();
    // The same dialog is shown again with row 0 still current; two steps down lead over eDP-1 to
    // row 2, HDMI-1.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Only the screen's name is returned, without the size that the list shows behind it.
    QCOMPARE(dialog.m_strScreen, QStringLiteral("HDMI-1"));
}

void EditorDialogsTest::aboutShowsStoredVersionOrDefault()
{
    g_home->ClearSettings();
    {
        CEditorAboutDlg dialog;
        // The dialog is never shown in this slot, so the label must already be filled by the
        // constructor.
        QCOMPARE(dialog.VersionLabel()->text(), QStringLiteral("Version %1").arg(QLatin1String(kGlowpaneVersion)));
    }
    // The temporary QSettings is destroyed at the end of the statement, which writes the value out
    // before the next dialog is built.
    QSettings(QStringLiteral("Norvane"), QStringLiteral("Glowpane"))
        .setValue(QStringLiteral("Info/InternalVersion"), QStringLiteral("Build 4.0.0.1 (test)"));
    {
        CEditorAboutDlg dialog;
        // A stored text replaces the whole line; it is not put behind the word "Version".
        QCOMPARE(dialog.VersionLabel()->text(), QStringLiteral("Build 4.0.0.1 (test)"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
    }
    g_home->ClearSettings();
}

void EditorDialogsTest::aboutIconNeedsCtrlAndAlt()
{
    ScriptedDialogs dialogs;
    CEditorAboutDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // No modifier, Ctrl alone and Alt alone must all stay silent; only the fourth click, with both
    // keys, brings the message.
    QTest::mouseClick(dialog.IconLabel(), Qt::LeftButton);
    QTest::mouseClick(dialog.IconLabel(), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseClick(dialog.IconLabel(), Qt::LeftButton, Qt::AltModifier);
    QVERIFY(dialogs.messages.isEmpty());
    QTest::mouseClick(dialog.IconLabel(), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages.first().contains(QStringLiteral("Glowpane")));
    QVERIFY(dialogs.messages.first().contains(CEditorAboutDlg::CopyrightLine()));
}

void EditorDialogsTest::dialogGeometryInDialogUnits()
{
    const CDialogUnits units(EditorDialogFont());
    QVERIFY(units.BaseX() > 0);
    QVERIFY(units.BaseY() > 0);
    // Four horizontal units are one average character, eight vertical ones a line.
    QCOMPARE(units.X(4), units.BaseX());
    QCOMPARE(units.Y(8), units.BaseY());
    CCustomPositionDlg dialog;
    // The size follows the dialog font: 167 horizontal units are 41.75 average characters and 116
    // vertical units are 14.5 lines.
    QCOMPARE(dialog.size(), QSize(units.X(167), units.Y(116)));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("IDOK"));
    QCOMPARE(ok->geometry(), units.Rect(65, 94, 44, 14));
    QVERIFY(ok->isDefault());
}

void EditorDialogsTest::fieldTextCutsAtCharacterBoundary()
{
    char field[6];
    // "é" takes two bytes: three of them do not fit five bytes, two do.
    SetFieldTextCut(field, sizeof field, QStringLiteral("ééé"), 100);
    QCOMPARE(FieldQString(field, sizeof field), QStringLiteral("éé"));
    // Two characters fill bytes 0 to 3 and the terminator follows at 4. A cut made by bytes alone
    // would leave half of the third character here.
    QCOMPARE(field[4], '\0');
    // Now the character limit of 3 decides, since five bytes would have fitted.
    SetFieldTextCut(field, sizeof field, QStringLiteral("abcdef"), 3);
    QCOMPARE(FieldQString(field, sizeof field), QStringLiteral("abc"));
    const char full[4] = {'a', 'b', 'c', 'd'};  // no terminator: the whole array
    // The given size bounds the read, so a field filled to its last byte is read whole and no
    // further.
    QCOMPARE(FieldQString(full, sizeof full), QStringLiteral("abcd"));
}

void EditorDialogsTest::captionLineBreaksAreCrLf()
{
    ProjectRecord record;
    SetCaption(record, QStringLiteral("one\ntwo"), 400);
    QCOMPARE(QByteArray(record.caption), QByteArray("one\r\ntwo"));
    QCOMPARE(CaptionFromRecord(record), QStringLiteral("one\ntwo"));
    // Cut at the limit, never between CR and LF.
    SetCaption(record, QStringLiteral("abc\ndef"), 4);
    QCOMPARE(QByteArray(record.caption), QByteArray("abc"));
}

void EditorDialogsTest::colourRefIsRedInLowByte()
{
    // Red 0x12 is the lowest byte, green 0x34 the next and blue 0x56 the third, which reads
    // backwards as 0x563412.
    QCOMPARE(RefFromColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    QCOMPARE(ColorFromRef(0x770000), QColor(0, 0, 0x77));
}

void EditorDialogsTest::logFontRoundTrip()
{
    LogFont logFont;
    // A negative height means the character height in pixels, so -12 becomes a pixel size of 12.
    logFont.height = -12;
    logFont.weight = 700;
    logFont.italic = 1;
    SetFieldTextCut(logFont.faceName, QStringLiteral("Verdana"));
    const QFont font = FontFromLogFont(logFont);
    QCOMPARE(font.pixelSize(), 12);
    QVERIFY(font.bold());
    // The font has a pixel size, so the 96 dots per inch must not scale it: 12 comes back as -12.
    const LogFont back = LogFontFromFont(font, 96);
    QCOMPARE(back.height, -12);
    QCOMPARE(back.weight, 700);
    QCOMPARE(back.italic, std::uint8_t(1));
    QCOMPARE(back.charSet, std::uint8_t(1));
    QCOMPARE(QByteArray(back.faceName), QByteArray("Verdana"));
    // A font chosen by points: 12 points at 96 dots per inch are 16 pixels.
    QFont points(QStringLiteral("Verdana"));
    points.setPointSize(12);
    // 12 * 96 / 72 = 16, with the same negative sign as a font chosen by pixels.
    QCOMPARE(LogFontFromFont(points, 96).height, -16);
}

EDITOR_TEST_MAIN(EditorDialogsTest)
#include "EditorDialogsTest.moc"
