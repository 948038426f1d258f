#pragma once
// The about window: product title, version and legal notice; OK returns to the main window.

#include "forms/Form.h"
#include "forms/SimpleControls.h"

namespace lumen::app {

class FrmSysAbout final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmSysAbout";
    explicit FrmSysAbout(forms::FormApplication& app);

    void CloseBox_Click() override { CmdOk_Click(); }

    // The program's version as major.minor.revision: "1.0.0".
    static QString versionText();

    forms::Label* Label1;
    forms::CommandButton* CmdOk;

private:
    void CmdOk_Click();
};

} // namespace lumen::app
