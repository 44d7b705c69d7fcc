#include <filesystem>
#include <fstream>
#include <string>

#include <QLabel>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "GuiTestSupport.h"

namespace kb::gui {
namespace {

namespace fs = std::filesystem;

// A picture that cannot be saved: its name lies in a folder that does not exist.
void saveIntoAMissingFolder() {
    QLabel label("Größe");
    label.resize(80, 20);
    EXPECT_TRUE(test::saveScreenshot(&label, "no-such-folder/shot").empty());
}

TEST(Screenshot, AFailedSaveFailsTheTestAndLeavesNoStalePicture) {
    EXPECT_NONFATAL_FAILURE(saveIntoAMissingFolder(), "could not be saved");

    // A saved picture replaces the one of an earlier run; a widget with nothing to grab
    // (zero size) fails and leaves no earlier picture behind.
    const std::string stale = std::string(KB_TEST_BIN_DIR) + "/gui-screenshot-check.png";
    std::ofstream(stale) << "an earlier run";
    QLabel label("Größe");
    label.resize(80, 20);
    EXPECT_EQ(test::saveScreenshot(&label, "gui-screenshot-check"), stale);
    EXPECT_GT(fs::file_size(stale), std::string("an earlier run").size());
    std::ofstream(stale) << "an earlier run";
    EXPECT_NONFATAL_FAILURE(
        {
            QLabel empty;
            empty.resize(0, 0);
            EXPECT_TRUE(test::saveScreenshot(&empty, "gui-screenshot-check").empty());
        },
        "could not be saved");
    EXPECT_FALSE(fs::exists(stale));
}

}  // namespace
}  // namespace kb::gui
