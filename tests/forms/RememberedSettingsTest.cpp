/*
 * Tests remembered settings: `QtSettingsStore` keeps values in a file for a later store on the
 * same file, and `FormApplication` keeps window places under settings keys such as
 * "windows/Page/position". Page-sized windows share one place, other sizes keep their own, and a
 * saved place off every screen is ignored.
 */
#include "TestWindows.h"
#include "forms/QtServices.h"
#include "forms/RecordingServices.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lumen::forms::test {
namespace {

TEST(QtSettingsStore, KeepsValuesForTheNextStoreOnTheSameFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("lumenstride.conf");
    {
        // Scoped so this store is destroyed before the next opens the file; its values must have
        // reached the file by then.
        QtSettingsStore first(file);
        EXPECT_FALSE(first.value("windows/Page/position").isValid());
        first.setValue("windows/Page/position", QPoint(12, 34));
        first.setValue("ranges/last", QStringList{"10.20.0.0/22", "10.21.4.0/24"});
        first.setValue("login/lastAdminId", "admin");
        // Removing after setting must leave the key unset (invalid), not empty.
        first.remove("login/lastAdminId");
    }
    QtSettingsStore next(file);
    EXPECT_EQ(next.value("windows/Page/position").toPoint(), QPoint(12, 34));
    EXPECT_EQ(next.value("ranges/last").toStringList(), (QStringList{"10.20.0.0/22", "10.21.4.0/24"}));
    EXPECT_FALSE(next.value("login/lastAdminId").isValid());
}

// One program run after another, sharing the settings as two runs share the user's file.
class RememberedPlaces : public ::testing::Test {
protected:
    // Flushes deferred deletes so forms released with `deleteLater` are destroyed before the
    // recording services are.
    ~RememberedPlaces() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Every run builds a fresh application on the same `RecordingServices`, so settings written in
    // one run are read by the next.
    std::unique_ptr<FormApplication> run() {
        auto app = std::make_unique<FormApplication>(rec.bundle(nullptr));
        app->registerForm<FrmPageOne>();
        app->registerForm<FrmPageTwo>();
        app->registerForm<FrmFirst>();
        return app;
    }
    RecordingServices rec;
};

TEST_F(RememberedPlaces, PagesOpenWhereTheUserLeftThePreviousOneInThisRunAndTheNext) {
    const QPoint moved(31, 47);
    {
        auto app = run();
        app->show("FrmPageOne");
        const QPoint centred = app->form<FrmPageOne>().pos();
        app->form<FrmPageOne>().move(moved);
        app->show("FrmPageTwo");
        // `FrmPageTwo` is shown before `FrmPageOne` is hidden, so it takes the place the user
        // moved the page to.
        app->hide("FrmPageOne");
        EXPECT_EQ(app->form<FrmPageTwo>().pos(), moved);
        EXPECT_NE(centred, moved);
        // A window of another size keeps a place of its own.
        app->show("FrmFirst");
        EXPECT_NE(app->form<FrmFirst>().pos(), moved);
    }
    auto next = run();
    next->show("FrmPageOne");
    EXPECT_EQ(next->form<FrmPageOne>().pos(), moved);
}

TEST_F(RememberedPlaces, APlaceOffEveryScreenIsIgnored) {
    // Written before the application exists; (-5000, -5000) lies on no screen, so showing must
    // fall back inside the primary screen.
    rec.settings->setValue("windows/Page/position", QPoint(-5000, -5000));
    auto app = run();
    app->show("FrmPageOne");
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(app->form<FrmPageOne>().pos()));
}

} // namespace
} // namespace lumen::forms::test
