#include "batch/rules/duplicatenumber.h"

#include "common/texts.h"

#include <gtest/gtest.h>

namespace nw {
namespace {

using test::u;

// The number goes before the last extension, never into a hidden name's
// leading full stop.
TEST(DuplicateNumber, GoesBeforeTheExtension) {
    const struct {
        const char* name;
        int number;
        const char* expected;
    } cases[] = {
        {"Urlaub.jpg", 2, "Urlaub (2).jpg"},
        {"Urlaub.jpg", 13, "Urlaub (13).jpg"},
        {"README", 2, "README (2)"},
        {"archiv.tar.gz", 2, "archiv.tar (2).gz"},
        {"v1.2.3", 3, "v1.2 (3).3"},
        {".bashrc", 2, ".bashrc (2)"},
        {".config.old", 2, ".config (2).old"},
        {"Datei.", 2, "Datei (2)."},
        {"Bild (2).jpg", 2, "Bild (2) (2).jpg"},
        {"Größe.übung", 4, "Größe (4).übung"},
        {"a b", 2, "a b (2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberedName(u(c.name), c.number), u(c.expected)) << c.name;
}

}  // namespace
}  // namespace nw
