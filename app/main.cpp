#include "app/commandline.h"
#include "app/pictures.h"
#include "app/presets.h"
#include "app/statedump.h"
#include "app/texts.h"
#include "app/tform1.h"
#include "app/translation.h"
#include "platform/clock.h"
#include "platform/heap.h"
#include "platform/posixfilesystem.h"
#include "version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace {

// False when the text could not be written whole (a full disk, a closed pipe).
bool print(std::FILE* stream, const QString& text) {
    errno = 0;
    const bool written = std::fputs(text.toLocal8Bit().constData(), stream) >= 0;
    return std::fflush(stream) == 0 && written && std::ferror(stream) == 0;
}

// What a command prints goes out like any tool's output: when it cannot be
// written, that is a failure the caller must see, even where the work
// itself succeeded.
int printOutcome(const QString& out, const QString& err, int status) {
    const bool written = print(stdout, out);
    const int error = errno;
    print(stderr, err);
    if (written) {
        return status;
    }
    print(stderr, nw::outputFailedMessage(error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                                     : QString()));
    return status == 0 ? 1 : status;
}

// What Qt says while it starts is held back: when it cannot reach the
// display it ends the program, and the user gets our own message instead.
QStringList startMessages;

void holdStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    startMessages << qFormatLogMessage(type, context, message);
    if (type != QtFatalMsg) {
        return;
    }
    const bool displayMissing =
        std::any_of(startMessages.cbegin(), startMessages.cend(), [](const QString& line) {
            return line.contains(QLatin1String("connect to display")) ||
                   line.contains(QLatin1String("wl_display"));
        });
    if (displayMissing) {
        print(stderr, nw::displayUnreachableMessage());
    } else {
        // Some other reason: Qt's own words say which.
        print(stderr, nw::windowSystemFailedMessage() + startMessages.join(u'\n') + u'\n');
    }
    std::_Exit(2);
}

}  // namespace

int main(int argc, char* argv[]) {
    nw::shareOneHeap();
    // The command line is read before anything needs a display: help,
    // version and a wrong folder must work on a bare terminal too.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QByteArray(argv[i]);
    }
    const nw::CommandLine commandLine = nw::parseCommandLine(arguments);
    switch (commandLine.action) {
        case nw::CommandLine::Action::Help:
        case nw::CommandLine::Action::Version:
            return printOutcome(commandLine.text, QString(), 0);
        case nw::CommandLine::Action::Error:
            print(stderr, commandLine.text);
            return 2;
        case nw::CommandLine::Action::Undo: {
            // No window: a core application alone, so that it runs on a bare
            // terminal and from scripts, on the journal store the window uses.
            QCoreApplication core(argc, argv);
            nw::PosixFileSystem fs;
            const nw::JournalStore journal;
            const nw::CommandOutcome outcome = nw::undoLatestBatch(fs, journal);
            return printOutcome(outcome.out, outcome.err, outcome.status);
        }
        case nw::CommandLine::Action::Batch: {
            // The same engine and journal store as the window, no display.
            QCoreApplication core(argc, argv);
            nw::PosixFileSystem fs;
            const nw::JournalStore journal;
            const nw::PresetStore presets;
            const nw::Clock clock;
            const nw::BatchOutcome outcome =
                nw::runBatchLine(fs, commandLine.batch, presets, journal, clock.now());
            return printOutcome(outcome.out, outcome.err, outcome.status);
        }
        case nw::CommandLine::Action::Run:
            break;
    }
    nw::PosixFileSystem fs;
    if (!commandLine.folder.isEmpty()) {
        if (const std::optional<QString> problem = nw::folderProblem(commandLine.folder)) {
            print(stderr, QStringLiteral("namwandel: ") + *problem + u'\n');
            return 2;
        }
        if (!fs.setStartDirectory(nw::absoluteFolder(commandLine.folder))) {
            print(stderr, QStringLiteral("namwandel: ") +
                              nw::folderNotNameable(commandLine.folder) + u'\n');
            return 2;
        }
    }

    // Without a display Qt would abort with a terse message; say what to do.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool headlessPlatform =
        platform != nullptr &&
        (std::string_view(platform) == "offscreen" || std::string_view(platform) == "minimal");
    if (!headlessPlatform && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr) {
        print(stderr, nw::noDisplayMessage());
        return 2;
    }

    const QtMessageHandler previousHandler = qInstallMessageHandler(holdStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const QString& message : std::as_const(startMessages)) {
        print(stderr, message + u'\n');
    }
    startMessages.clear();
    // Standard buttons and menus in German like the rest of the window,
    // whatever the user's locale.
    nw::installQtTranslation(app);
    QCoreApplication::setApplicationName(nw::texts::kAppTitleShort);
    QCoreApplication::setApplicationVersion(QStringLiteral(NAMWANDEL_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("namwandel"));
    QApplication::setWindowIcon(nw::pictures::application());
    // The layout is measured for these faces; Liberation has their metrics.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Courier")});

    nw::Clock clock;
    // Options are remembered in the user's settings; every batch is
    // journaled in the user's state folder so that it can be taken back.
    QSettings settings(QStringLiteral("namwandel"), QStringLiteral("namwandel"));
    const nw::JournalStore journal;
    const nw::PresetStore presets;
    nw::TForm1 form(
        nw::Services{&fs, &clock, QLocale::system(), true, &journal, &settings, &presets});
    // The window opens centred on the desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
    // A folder given to start on is chosen as if the user had chosen it.
    if (!commandLine.folder.isEmpty()) {
        form.chooseDirectory(fs.startDirectory());
    }
    form.show();
    // For tests that drive the real window from outside: where to keep a
    // picture of its state. Unset in normal use.
    std::unique_ptr<nw::StateDump> dump;
    if (const char* path = std::getenv("NAMWANDEL_STATE_DUMP"); path != nullptr && *path != 0) {
        dump = std::make_unique<nw::StateDump>(form, QString::fromLocal8Bit(path));
    }
    // A batch the program never finished (it or the machine died) is
    // offered for undo once the window is up.
    QTimer::singleShot(0, &form, &nw::TForm1::offerUnfinishedUndo);
    return app.exec();
}
