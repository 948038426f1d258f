// The pace of range searches from the settings file: what is taken, what is refused with a message,
// and (with the executable) that the program reads it at start.
#include "cli/RangePace.h"

#include <gtest/gtest.h>
#include <sstream>

#ifdef LUMENSTRIDE_PATH
#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#endif

using namespace lumen;

TEST(RangePace, AStoredWholeNumberInRangeIsTakenAnythingElseKeepsTheDefaultAndSaysSo) {
    struct Row {
        QVariant stored;
        int pace;
        bool message;
    };
    const Row rows[] = {
        {QVariant(), 2000, false}, // nothing stored
        {QVariant("500"), 500, false},
        {QVariant(" 100000 "), 100000, false}, // as a text file gives it, spaces and all
        {QVariant("1"), 1, false},
        // Out of range, or not a whole number: a typing mistake must not stall or flood a site.
        {QVariant("0"), 2000, true},
        {QVariant("100001"), 2000, true},
        {QVariant("-5"), 2000, true},
        {QVariant("2k"), 2000, true},
        {QVariant("1500.5"), 2000, true},
        {QVariant(""), 2000, true},
    };
    for (const Row& row : rows) {
        camera::ClientSettings settings = camera::ClientSettings::lan();
        std::ostringstream err;
        cli::applyRangePace(row.stored, settings, err);
        EXPECT_EQ(settings.rangeProbesPerSecond, row.pace) << row.stored.toString().toStdString();
        EXPECT_EQ(!err.str().empty(), row.message) << row.stored.toString().toStdString();
    }
}

#ifdef LUMENSTRIDE_PATH
TEST(RangePace, TheProgramReadsItFromTheSettingsFileAtStart) {
    QTemporaryDir config;
    ASSERT_TRUE(QDir(config.path()).mkpath("Lumenstride"));
    QFile file(config.filePath("Lumenstride/lumenstride.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[search]\nrangeProbesPerSecond=fast\n");
    file.close();
    QProcessEnvironment environment = clitest::withoutDisplay();
    environment.insert("XDG_CONFIG_HOME", config.path());
    // Nothing listens there: the search finds nothing, and the setting has been read before it.
    const clitest::Finished result =
        clitest::run(LUMENSTRIDE_PATH, {"list", "--segment", "127.0.0.1:9"}, 20000, environment);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(
        result.err.startsWith("lumenstride: The setting search/rangeProbesPerSecond is \"fast\", not a "
                              "number of probes a second from 1 to 100000; address ranges are "
                              "searched at 2000 a second."))
        << result.err.toStdString();
}
#endif
