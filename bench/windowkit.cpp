/*
 * Sets the stage for window benchmarks and supplies plain counterparts to measure against. An
 * application without a screen is created first, then folders or trees of empty files are written
 * and flushed, and the working directory can be switched for a scope. A paint watcher records when
 * a list is drawn with its expected row count, and a waiting loop keeps events flowing until such
 * a condition holds. The remaining functions sort texts or read directories with direct ICU and
 * POSIX calls.
 */
#include "windowkit.h"

#include "platform/heap.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/ucol.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace nw::bench {

QLocale germanLocale() {
    return QLocale(QLocale::German, QLocale::Germany);
}

// The order matters: Qt picks its platform plugin while QApplication is constructed, so the
// variable must be set before, and the message handler must be in place to drop start-up notes
// too. The handler is process-wide and stays installed after this object is gone.
OffscreenApp::OffscreenApp() {
    shareOneHeap();  // as the program starts
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // QApplication keeps referring to argc and argv, so both are members, declared before app and
    // therefore destroyed after it.
    app = std::make_unique<QApplication>(argc, argv);
}

// Defined here because unique_ptr needs the complete QApplication to delete it, and the header
// only declares the class.
OffscreenApp::~OffscreenApp() = default;

FileFolder::FileFolder(int files, const std::function<QByteArray(int)>& name) {
    host = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
    const int dir = ::open(host.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < files; ++i) {
        // Without O_EXCL a repeated name just opens the existing file, so name must give distinct
        // results for the folder to hold the full number of files.
        const int fd = ::openat(dir, name(i).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    if (dir >= 0)
        ::close(dir);
    // Both sides start on a file system that has written its journal, not
    // on one still busy with the creations.
    ::sync();
}

// The file number runs on across the whole tree. With 2 outer folders, 3 inner and 4 files,
// "Ordner 001/Teil 001" gets name(16) to name(19).
FileTree::FileTree(int outer, int inner, int files, const std::function<QByteArray(int)>& name) {
    host = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
    const int root = ::open(host.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int number = 0;
    char folder[32];
    for (int o = 0; o < outer; ++o) {
        std::snprintf(folder, sizeof folder, "Ordner %03d", o);
        ::mkdirat(root, folder, 0755);
        const int top = ::openat(root, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < inner; ++i) {
            // The buffer can be reused, since the outer folder is reached through its descriptor
            // from here on.
            std::snprintf(folder, sizeof folder, "Teil %03d", i);
            ::mkdirat(top, folder, 0755);
            const int dir = ::openat(top, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (int f = 0; f < files; ++f) {
                const int fd =
                    ::openat(dir, name(number++).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                if (fd >= 0)
                    ::close(fd);
            }
            if (dir >= 0)
                ::close(dir);
        }
        if (top >= 0)
            ::close(top);
    }
    if (root >= 0)
        ::close(root);
    ::sync();
}

// The working directory belongs to the whole process, so nested objects must end in reverse order
// to restore it. A failed change is only reported, and the run goes on in the old folder.
InFolder::InFolder(const QByteArray& dir) {
    before = QFile::encodeName(QDir::currentPath());
    if (::chdir(dir.constData()) != 0)
        std::perror("chdir");
}

InFolder::~InFolder() {
    if (::chdir(before.constData()) != 0)
        std::perror("chdir");
}

bool waitUntil(const std::function<bool()>& done, double seconds) {
    // A condition that already holds returns at once, without running any events.
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start();
    deadline.start(int(seconds * 1000));
    loop.exec();
    // Asked again, so a condition that came true just as the deadline ended the loop still counts.
    return done();
}

ListPainted::ListPainted(QAbstractItemView* view, int rows) : view_(view), rows_(rows) {
    // An item view draws its rows on its viewport, so the paint events arrive there and not at the
    // view itself.
    view->viewport()->installEventFilter(this);
}

bool ListPainted::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::Paint &&
        view_->model() != nullptr && view_->model()->rowCount() == rows_)
        done_ = true;
    // False passes the event on; true would swallow the paint and the list would stay undrawn.
    return false;
}

QStringList sortByIcuKeys(const QStringList& texts) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("de_DE", &status);
    if (U_FAILURE(status))
        return {};
    ucol_setStrength(collator, UCOL_SECONDARY);
    std::vector<std::string> keys(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const auto* chars = reinterpret_cast<const UChar*>(texts[i].utf16());
        const auto length = int32_t(texts[i].size());
        std::string& key = keys[size_t(i)];
        // A first guess that spares most texts a second call: 10 UTF-16 units get 36 bytes. ICU
        // returns the length it needs, and if that is larger the key is made again in a buffer of
        // that size.
        key.resize(size_t(length) * 2 + 16);
        auto* out = reinterpret_cast<uint8_t*>(key.data());
        int32_t needed = ucol_getSortKey(collator, chars, length, out, int32_t(key.size()));
        if (size_t(needed) > key.size()) {
            key.resize(size_t(needed));
            out = reinterpret_cast<uint8_t*>(key.data());
            needed = ucol_getSortKey(collator, chars, length, out, needed);
        }
        key.resize(size_t(needed));
    }
    ucol_close(collator);
    // Indices are sorted instead of the texts, so keys and texts stay matched by position. "A" and
    // "a" have equal keys, and std::sort leaves the order of such equals open.
    std::vector<qsizetype> order(size_t(texts.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // std::string compares its bytes as unsigned, as ICU's keys are meant.
    std::sort(order.begin(), order.end(),
              [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
    QStringList sorted;
    sorted.reserve(texts.size());
    for (qsizetype i : order)
        sorted.append(texts[i]);
    return sorted;
}

QStringList readNames(const QByteArray& dir) {
    QStringList names;
    DIR* d = ::opendir(dir.constData());
    if (d == nullptr)
        return names;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.append(QFile::decodeName(e->d_name));
    }
    ::closedir(d);
    return names;
}

namespace {

// Subfolders are collected first and entered after the folder has been read. Its handle stays open
// meanwhile as the starting point for openat, so one descriptor is held per level of depth.
void readTreeAt(int parent, const char* name, const QString& path, QStringList& out) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* d = ::fdopendir(fd);
    // On success the stream owns the descriptor and closedir closes it; only on failure must it be
    // closed here.
    if (d == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> folders;
    while (const dirent* e = ::readdir(d)) {
        // This skips files with a leading full stop as well, and "." and "..", which would
        // otherwise send the recursion round in circles.
        if (e->d_name[0] == '.')
            continue;
        if (e->d_type == DT_DIR)
            folders.emplace_back(e->d_name);
        else
            out.append(path + QFile::decodeName(e->d_name));
    }
    for (const std::string& folder : folders)
        readTreeAt(::dirfd(d), folder.c_str(),
                   path + QFile::decodeName(folder.c_str()) + QLatin1Char('/'), out);
    ::closedir(d);
}

}  // namespace

QStringList readTreePaths(const QByteArray& dir) {
    QStringList paths;
    // AT_FDCWD lets a relative dir start from the working directory. An unreadable dir gives an
    // empty list.
    readTreeAt(AT_FDCWD, dir.constData(), QFile::decodeName(dir) + QLatin1Char('/'), paths);
    return paths;
}

}  // namespace nw::bench
