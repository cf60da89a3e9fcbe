// glow_mime_query FILE...: prints "FILE<TAB>TYPE" per file as Qt's MIME database sees it (name and content).
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QMimeDatabase database;
    QTextStream out(stdout);
    const QStringList files = QCoreApplication::arguments().mid(1);
    for (const QString& file : files)
        out << file << '\t' << database.mimeTypeForFile(file).name() << '\n';
    return files.isEmpty() ? 2 : 0;
}
