/*
 * Checks that the two coloured example lines stay readable on light and dark backgrounds. The
 * contrast ratio is pinned to known values first, because the later tests measure with it. The
 * shade function is then tried on single backgrounds, and at last the window's labels are read
 * under whole palettes. The palette belongs to the application and is shared by the tests in the
 * process, so those that change it keep the original and set it again at the end.
 */
#include "app/colours.h"
#include "formfixture.h"

#include <QApplication>
#include <QPalette>

namespace nw {
namespace {

using test::control;

// The ratio is the lighter luminance plus 0.05 over the darker plus 0.05: white on black gives
// 1.05 / 0.05 = 21, blue with luminance 0.0722 on white 1.05 / 0.1222 = 8.59. The order of the two
// colours does not matter.
TEST(ColoursTest, ContrastRatioOfKnownPairs) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::blue, Qt::white), 8.59, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::red, Qt::white), 4.0, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0, 1e-9);
}

// On a light background the designed colours stay exactly; on a dark one
// each becomes a lighter shade of its own hue that reads (4.5 at least),
// and no lighter than it needs to be.
TEST(ColoursTest, ExampleLineShades) {
    // On these the hue has to come back unchanged, even below 4.5: red on white reaches just 4.0.
    const QColor light[] = {Qt::white, QColor(0xef, 0xef, 0xef), QColor(0xd4, 0xd0, 0xc8),
                            QColor(0xa0, 0xa0, 0xa0)};
    const QColor dark[] = {Qt::black, QColor(0x2d, 0x2d, 0x2d), QColor(0x35, 0x35, 0x35),
                           QColor(0x20, 0x20, 0x40), QColor(0x60, 0x60, 0x60)};
    for (const QColor hue : {QColor(Qt::blue), QColor(Qt::red)}) {
        for (const QColor& background : light) {
            EXPECT_TRUE(isLightBackground(background)) << background.name().toStdString();
            EXPECT_EQ(readableShade(hue, background), hue) << background.name().toStdString();
        }
        for (const QColor& background : dark) {
            SCOPED_TRACE(hue.name().toStdString() + " on " + background.name().toStdString());
            EXPECT_FALSE(isLightBackground(background));
            const QColor shade = readableShade(hue, background);
            EXPECT_GE(contrastRatio(shade, background), 4.5);
            // Equal hue rules out the easy answer of going to grey or white, for which Qt reports
            // a hue of -1.
            EXPECT_EQ(shade.hue(), hue.hue());
            EXPECT_GE(shade.lightness(), hue.lightness());
            // Red on black already has 0.2626 / 0.05 = 5.25, so the hue itself may be the answer,
            // and then there is no lighter shade to test for being the smallest.
            if (shade != hue) {
                // One step less light would not read.
                const QColor darker(std::max(0, shade.red() - 1), std::max(0, shade.green() - 1),
                                    std::max(0, shade.blue() - 1));
                EXPECT_LT(contrastRatio(darker, background), 4.5);
            }
        }
    }
}

// The window's example lines follow the colour scheme, also one switched
// while the window is open.
TEST(ColoursTest, ExampleLinesReadOnADarkScheme) {
    test::FormEnv env;
    TForm1& f = env.form();
    const QPalette original = QApplication::palette();
    // A new scheme reaches the widgets through posted events.
    const auto setScheme = [](const QPalette& palette) {
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();
    };
    // With designed set, the lines must have exactly the designed colours; otherwise the right hue
    // and enough contrast will do. The background is read from the group box, so the contrast is
    // measured against the colour in effect there.
    const auto check = [&f](const char* scheme, bool designed) {
        SCOPED_TRACE(scheme);
        const QColor background =
            control<QGroupBox>(f, "GroupBox5")->palette().color(QPalette::Window);
        const struct {
            QLabel* line;
            QColor hue;
        } lines[] = {{control<QLabel>(f, "namealt"), QColor(Qt::blue)},
                     {control<QLabel>(f, "nameneu"), QColor(Qt::red)}};
        for (const auto& [line, hue] : lines) {
            const QColor text = line->palette().color(QPalette::WindowText);
            EXPECT_EQ(text.hue(), hue.hue());
            if (designed) {
                EXPECT_EQ(text, hue);
            } else {
                EXPECT_GE(contrastRatio(text, background), 4.5)
                    << text.name().toStdString() << " on " << background.name().toStdString();
            }
        }
    };
    // Starts from the original palette, so the roles not set here keep their values.
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::WindowText, Qt::black);
    setScheme(light);
    check("light", true);

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, Qt::white);
    setScheme(dark);
    check("dark", false);

    // Going back has to give the exact blue and red again, which would fail if a new shade were
    // worked out from the last one instead of from the designed colour.
    setScheme(light);
    check("light again", true);
    setScheme(original);
}

// Started on a dark scheme, the lines read from the first moment.
TEST(ColoursTest, ExampleLinesReadWhenStartedOnADarkScheme) {
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::WindowText, Qt::white);
    // Set before the window exists, so the lines must be right without a change of scheme to
    // trigger them.
    QApplication::setPalette(dark);
    {
        test::FormEnv env;
        TForm1& f = env.form();
        const QColor background =
            control<QGroupBox>(f, "GroupBox5")->palette().color(QPalette::Window);
        // Makes sure the dark colour has reached the group box; measured against a light one, the
        // checks below would say nothing about a dark start.
        ASSERT_EQ(background, QColor(0x2d, 0x2d, 0x2d));
        for (const auto& [line, hue] :
             {std::pair{control<QLabel>(f, "namealt"), QColor(Qt::blue)},
              std::pair{control<QLabel>(f, "nameneu"), QColor(Qt::red)}}) {
            const QColor text = line->palette().color(QPalette::WindowText);
            EXPECT_EQ(text.hue(), hue.hue());
            EXPECT_GE(contrastRatio(text, background), 4.5);
        }
    }
    QApplication::setPalette(original);
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace nw
