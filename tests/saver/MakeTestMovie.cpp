// saver_test_movie OUT.swf WIDTH HEIGHT RRGGBB [SIZE]: writes the tests' solid-stage movie,
// padded with random bytes to SIZE bytes when given (for start-up measurements).
#include "TestMovie.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: saver_test_movie OUT.swf WIDTH HEIGHT RRGGBB [SIZE]\n");
        return 2;
    }
    QByteArray movie = TestMovie::SolidStage(std::atoi(argv[2]), std::atoi(argv[3]),
                                             static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 16)));
    if (argc > 5)
        movie = TestMovie::PaddedTo(movie, std::atoi(argv[5]), true);
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(movie) != movie.size()) {
        std::fprintf(stderr, "saver_test_movie: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
