// The directory listing (F2) of a folder of 100,000 files and 1,000 folders
// against one readdir of the folder, a sort of the names with the same
// collation and joining them.
#include "bench.h"
#include "export/listing.h"
#include "platform/collation.h"
#include "platform/posixfilesystem.h"
#include "selection/texts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace nw::bench {
namespace {

QLocale germanLocale() {
    return QLocale(QLocale::German, QLocale::Germany);
}

// The baseline makes one sort key per name up front, so the sort compares stored keys instead of
// collating the two strings each time. A folder that cannot be opened gives an empty text.
QString plainListing(const QByteArray& dir, const CaseInsensitiveCollation& collation) {
    DIR* d = ::opendir(dir.constData());
    if (d == nullptr)
        return {};
    SortKeyArena keys(collation);
    std::vector<std::pair<SortKeyArena::Handle, QString>> names;
    while (const dirent* e = ::readdir(d)) {
        // Drops "." and "..", and with them every other name that starts with a dot.
        if (e->d_name[0] == '.')
            continue;
        QString name = QFile::decodeName(e->d_name);
        // std::move is only a cast here: the name is moved from inside emplace_back, after
        // keys.add has read it, whichever argument is evaluated first.
        names.emplace_back(keys.add(name), std::move(name));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(),
              [&keys](const auto& a, const auto& b) { return keys.compare(a.first, b.first) < 0; });
    QString text;
    for (const auto& n : names)
        text += n.second + QStringLiteral("\r\n");
    return text;
}

void listing100k() {
    constexpr int kFiles = 100000;
    constexpr int kDirs = 1000;
    QTemporaryDir tmp;
    const QByteArray root = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
    char path[4096];
    for (int i = 0; i < kDirs; ++i) {
        std::snprintf(path, sizeof path, "%s/Ordner %04d", root.constData(), i);
        ::mkdir(path, 0755);
    }
    for (int i = 0; i < kFiles; ++i) {
        // Cycles through three prefixes: 0 gives "Äpfel 000000.jpg" (the escapes are the UTF-8
        // bytes of Ä), 1 "IMG 000001.jpg", 2 "bild 000002.jpg". The collation thus meets umlauts
        // and both cases.
        std::snprintf(path, sizeof path, "%s/%s %06d.jpg", root.constData(),
                      i % 3 == 0 ? "\xc3\x84pfel" : (i % 3 == 1 ? "IMG" : "bild"), i);
        const int fd = ::open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    // Drive D is rooted at the temporary folder, so listing "D:" covers the same entries the
    // baseline reads through root.
    PosixFileSystem fs{DriveTable({{QLatin1Char('D'), DriveType::Fixed, root}})};
    const LocaleFormats locale(germanLocale());
    const CaseInsensitiveCollation collation(germanLocale());
    const QDateTime now = QDateTime::currentDateTime();
    const ListingOptions options{true, kProgramTitle};
    qsizetype projectSize = 0;
    qsizetype baselineSize = 0;
    const auto project = [&] {
        projectSize = directoryListing(fs, QStringLiteral("D:"), options, now, locale)->size();
    };
    const auto baseline = [&] { baselineSize = plainListing(root, collation).size(); };
    project();  // both meet a warm cache
    baseline();
    compareBestOf(
        "listing_100k", [&] { return timeIt(project); }, [&] { return timeIt(baseline); });
    // A plausibility check on the last run of each side; it only prints and leaves the measured
    // times alone.
    if (projectSize < baselineSize)
        std::fprintf(stderr, "listing_100k: listing shorter than the names\n");
}

const Register reg("listing_100k", listing100k);

}  // namespace
}  // namespace nw::bench
