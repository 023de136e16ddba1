#include "app/statedump.h"
#include "app/texts.h"
#include "app/tform1.h"
#include "platform/clock.h"
#include "platform/posixfilesystem.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

int main(int argc, char* argv[]) {
    // Without a display Qt would abort with a terse message; say what to do.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool headlessPlatform =
        platform != nullptr &&
        (std::string_view(platform) == "offscreen" || std::string_view(platform) == "minimal");
    if (!headlessPlatform && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::fprintf(stderr,
                     "namwandel: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it on a desktop, or under a virtual display:\n"
                     "    xvfb-run -a ./build/app/namwandel\n");
        return 2;
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(nw::texts::kAppTitleShort);
    // The layout is measured for these faces; Liberation has their metrics.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Courier")});

    nw::PosixFileSystem fs;
    nw::Clock clock;
    nw::TForm1 form(nw::Services{&fs, &clock, QLocale::system(), true});
    // The window opens centred on the desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
    form.show();
    // For tests that drive the real window from outside: where to keep a
    // picture of its state. Unset in normal use.
    std::unique_ptr<nw::StateDump> dump;
    if (const char* path = std::getenv("NAMWANDEL_STATE_DUMP"); path != nullptr && *path != 0) {
        dump = std::make_unique<nw::StateDump>(form, QString::fromLocal8Bit(path));
    }
    return app.exec();
}
