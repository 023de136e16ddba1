// Makes a small JPEG with a capture time, for the tests that drive the real
// program: makephoto FILE "YYYY:MM:DD hh:mm:ss" [OFFSET like +02:00].
#include "photo/fixtures.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: makephoto FILE \"YYYY:MM:DD hh:mm:ss\" [OFFSET]\n");
        return 2;
    }
    using namespace nw::test;
    const QString path = QString::fromLocal8Bit(argv[1]);
    std::vector<ExifField> fields = {{kDateTimeOriginal, "Photo", argv[2]}};
    if (argc == 4) {
        fields.push_back({kOffsetTimeOriginal, "Photo", argv[3]});
    }
    if (!writeFile(path, jpegBytes()) || !setExif(path, fields)) {
        std::fprintf(stderr, "makephoto: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
