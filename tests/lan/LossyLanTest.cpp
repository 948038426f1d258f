// Jobs on a bed whose wire loses frames at random (testbed fault loss), run as users run them: the
// `lumenstride` program in the workstation's namespace with its own settings. A job ends as on a
// clean network at 5 % lost each way; at 20 % a batch of twenty still ends with at least 19 cameras
// done, and every camera's line says truly where it is. Each test builds its own bed.

#include "../cli/ProgramRun.h"
#include "camera/Addresses.h"
#include "testbed/EnterNamespace.h"
#include "testbed/LanBed.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumen;
using nlohmann::json;
using testbed::EnterNamespace;
using testbed::LanBed;

namespace {

constexpr int Cameras = 20;

QString macOf(int i) {
    return QStringLiteral("00:05:5D:00:02:%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
}

// Twenty factory-fresh cameras at the factory address, each taking 2 s to restart.
json factoryCameras() {
    json list = json::array();
    for (int i = 0; i < Cameras; ++i)
        list.push_back({{"mac", macOf(i).toStdString()}, {"ip", "192.168.0.20"}, {"reboot_ms", 2000}});
    return {{"cameras", list}};
}

// Checks every camera line of `assign` against the camera itself: "MAC  OLD -> NEW  RESULT" must
// find it at NEW, "MAC  OLD kept (wanted NEW)  RESULT" at OLD, and a line that names where the camera
// answers now ("... answers at IP") at that address. Returns how many lines said "ok".
int checkEveryLine(const QString& out, const QString& control) {
    int ok = 0, lines = 0;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QStringLiteral("  "));
        if (parts.size() < 3 || !camera::parseMac(parts[0]))
            continue;
        ++lines;
        const json view =
            clitest::controlRequest(control, {{"request", "camera"}, {"camera", parts[0].toStdString()}});
        const QString now = view.is_object() && view["camera"].is_object()
                                ? QString::fromStdString(view["camera"].value("ip", ""))
                                : QString();
        const QString change = parts[1], result = parts.mid(2).join(QStringLiteral("  "));
        QString claimed;
        if (const int at = result.indexOf(QStringLiteral("answers at ")); at >= 0)
            claimed =
                result.mid(at + 11).section(QLatin1Char(' '), 0, 0).remove(QRegularExpression("[.,;:]$"));
        else if (change.contains(QStringLiteral(" kept ")))
            claimed = change.section(QLatin1Char(' '), 0, 0);
        else if (change.contains(QStringLiteral(" -> ")))
            claimed = change.section(QStringLiteral(" -> "), 1);
        if (!claimed.isEmpty()) {
            EXPECT_EQ(now.toStdString(), claimed.toStdString()) << line.toStdString();
        }
        ok += result == QStringLiteral("ok");
    }
    EXPECT_EQ(lines, Cameras) << out.toStdString();
    return ok;
}

} // namespace

#define REQUIRE_BED(bed) ASSERT_TRUE((bed).ready()) << (bed).why().toStdString()

// The share lost, and the least number of cameras that must end done. At 5 % a try and its answer
// are lost together about one time in ten, and seven tries make a lost request about one in 10^7: the
// run ends as on a clean network. At 20 % a request is lost about one time in 1,300; a change whose
// answers were all lost is asked about rather than failed, and a camera silent in the middle is looked
// for, so a camera fails about once in a few hundred: 19 of 20 or better nearly always (20 of 20 in
// every run seen). At 30 % only the truth of every line is asked. The bench measures the rates over
// many runs (bench/lan, LossyAssign).
class LossyAssign : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(LossyAssign, TwentyFactoryCamerasGetAddressesAndEveryLineIsTrue) {
    const auto [lossPercent, leastOk] = GetParam();
    LanBed bed(std::vector<json>{factoryCameras()});
    REQUIRE_BED(bed);
    ASSERT_TRUE(bed.fault({"loss", QString::number(lossPercent)})) << bed.faultError().toStdString();
    QTemporaryDir dir;
    QFile password(dir.filePath("password"));
    ASSERT_TRUE(password.open(QIODevice::WriteOnly));
    password.write("admin\n");
    password.close();

    clitest::Finished done;
    {
        EnterNamespace workstation(bed.value("WORKSTATION_NS"));
        done = clitest::run(LUMENSTRIDE_PATH,
                            {"assign", "--from", "10.77.0.100", "--mask", "255.255.255.0", "--login", "admin",
                             "--password-file", password.fileName(), "--only-unassigned", "--wait", "60"},
                            600000);
    }
    // What the cameras hold is read with the wire clean again.
    ASSERT_TRUE(bed.fault({"clear"})) << bed.faultError().toStdString();
    std::printf("%s%s", qPrintable(done.err), qPrintable(done.out));
    EXPECT_TRUE(done.err.contains(QStringLiteral("the search heard %1 cameras").arg(Cameras)))
        << done.err.toStdString();
    const int ok = checkEveryLine(done.out, bed.value("CONTROL_0"));
    EXPECT_GE(ok, leastOk);
    EXPECT_EQ(done.exitCode, ok == Cameras ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Loss, LossyAssign,
                         testing::Values(std::pair{5, Cameras}, std::pair{20, Cameras - 1}, std::pair{30, 0}),
                         [](const auto& info) { return "Percent" + std::to_string(info.param.first); });
