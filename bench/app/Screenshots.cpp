// Grabs the windows of the program, headless, to PNG files for a look at the layout.
//   app_screenshots OUTPUT_DIR [SCENARIO_FILE]
// Runs camsim with the demo segment (or the given scenario) and the program against it, with
// recording services so no message box or browser ever opens.

#include "CamsimProcess.h"
#include "app/FrmMain.h"
#include "app/FrmSysAbout.h"
#include "app/Program.h"
#include "camera/CameraClient.h"
#include "camera/ClientSettings.h"
#include "forms/RecordingServices.h"
#include "wizard/Windows.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: app_screenshots OUTPUT_DIR [SCENARIO_FILE]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const QString scenario = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(LUMEN_DEMO_SCENARIO);
    lumen::bench::CamsimProcess camsim(LUMEN_CAMSIM, scenario);
    const auto settings = *lumen::camera::ClientSettings::fromSegmentArgument(camsim.endpoint());

    lumen::forms::RecordingServices recorders;
    lumen::app::Program program(
        recorders.bundle([settings] { return std::make_unique<lumen::camera::CameraClient>(settings); }),
        lumen::wizard::registerWindows);
    program.start();
    auto& main = program.forms.form<lumen::app::FrmMain>();
    main.List->selectRow(1);
    auto save = [&](QWidget& window, const QString& name) {
        QCoreApplication::processEvents();
        const QString path = out.filePath(name + ".png");
        if (!window.grab().save(path))
            std::fprintf(stderr, "app_screenshots: cannot write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
    };
    save(main, "FrmMain");
    main.CmdAbout->click();
    save(program.forms.form<lumen::app::FrmSysAbout>(), "FrmSysAbout");
    return 0;
}
