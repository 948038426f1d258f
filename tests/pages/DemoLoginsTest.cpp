// The logins of the shipped simulator scenarios can be typed into the boxes a user logs in with:
// a password longer than its box would lock everyone out of that demo camera.

#include "kit/GuiTest.h"

#include <QDir>
#include <fstream>
#include <nlohmann/json.hpp>

namespace lumen::test {
namespace {

TEST_F(GuiTest, EveryShippedScenarioLoginFitsTheAccountPage) {
    create();
    const QDir scenarios(SCENARIO_DIR);
    const QStringList files = scenarios.entryList({"*.json"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << SCENARIO_DIR;
    for (const QString& file : files) {
        std::ifstream in(scenarios.filePath(file).toStdString());
        const nlohmann::json scenario = nlohmann::json::parse(in);
        for (const nlohmann::json& camera : scenario.at("cameras")) {
            const nlohmann::json admin = camera.value("admin", nlohmann::json::object());
            const QString id = QString::fromStdString(admin.value("id", "admin"));
            const QString password = QString::fromStdString(admin.value("password", "admin"));
            SCOPED_TRACE(file.toStdString() + " " + camera.at("mac").get<std::string>());
            account().TxtOldSysAdminID->userType(id);
            account().TxtOldPassword->userType(password);
            EXPECT_EQ(account().TxtOldSysAdminID->text(), id);
            EXPECT_EQ(account().TxtOldPassword->text(), password);
        }
    }
}

} // namespace
} // namespace lumen::test
