// kwin_native_shot: a screenshot of one KWin output at its device pixels, as a PNG, for the tests.
// KWin's older screenshot call gives the logical size; ScreenShot2 hands the pixels of the
// output's own resolution over a pipe. KWin answers only a program whose desktop entry names the
// interface (X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2).
// usage: kwin_native_shot OUTPUT FILE.png
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QImage>
#include <QVariantMap>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kwin_native_shot OUTPUT FILE.png\n");
        return 2;
    }
    int pipe[2];
    if (::pipe(pipe) != 0)
        return 1;
    QDBusReply<QVariantMap> reply;
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"),
                                                           QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                                           QStringLiteral("org.kde.KWin.ScreenShot2"),
                                                           QStringLiteral("CaptureScreen"));
        call << QString::fromLocal8Bit(argv[1])
             << QVariantMap{{QStringLiteral("native-resolution"), true}, {QStringLiteral("include-cursor"), false}}
             << QVariant::fromValue(QDBusUnixFileDescriptor(pipe[1]));
        ::close(pipe[1]);
        // KWin answers with the picture's size and writes its pixels after.
        reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
    }
    if (!reply.isValid()) {
        std::fprintf(stderr, "kwin_native_shot: %s\n", qPrintable(reply.error().message()));
        return 1;
    }
    const QVariantMap info = reply.value();
    const int width = info.value(QStringLiteral("width")).toInt();
    const int height = info.value(QStringLiteral("height")).toInt();
    const int stride = info.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(info.value(QStringLiteral("format")).toInt());
    const qsizetype size = qsizetype(stride) * height;
    QByteArray data;
    char buffer[65536];
    while (data.size() < size) {
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    ::close(pipe[0]);
    if (width <= 0 || height <= 0 || data.size() < size) {
        std::fprintf(stderr, "kwin_native_shot: %d bytes for %dx%d\n", int(data.size()), width, height);
        return 1;
    }
    const QImage image(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, format);
    return image.convertToFormat(QImage::Format_RGB32).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
