#pragma once
// "Search Addresses…": finds cameras that the main window's search cannot reach, behind routers and
// on other VLANs, by asking every address of the ranges the user gives. The search runs on the
// window's runner (forms/WindowWork.h) with progress and Cancel; the devices that answer join the main
// window's list (each once by MAC). Closing the dialog cancels a search still running. The ranges of the last
// search are remembered between runs (the settings service) and typed in when the dialog opens.

#include "app/WizardState.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"
#include "forms/WindowWork.h"

#include <QProgressBar>
#include <memory>

namespace lumen::app {

class FrmSearchAddresses final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmSearchAddresses";
    FrmSearchAddresses(forms::FormApplication& app, WizardState& state);

    void CloseBox_Click() override { CmdClose_Click(); }
    // Closing ends a search still running: its results no longer join the list.
    void Form_Unload() override { run_.abandon(); }

    // The ranges typed, split at spaces, commas and semicolons.
    static QStringList rangeTexts(const QString& typed);

    forms::Label* Label1;
    forms::TextBox* TxtRanges;
    QProgressBar* PrgSearch;
    forms::Label* LblProgress;
    forms::CommandButton* CmdSearch;
    forms::CommandButton* CmdCancel;
    forms::CommandButton* CmdClose;

    bool searching() const { return run_.running(); }

private:
    void CmdSearch_Click();
    void CmdCancel_Click();
    void CmdClose_Click();
    void showProgress(const camera::RangeProgress& progress);
    // Every device that answered, in order; cancelled when Cancel stopped the search.
    void finished(const std::vector<camera::FoundDevice>& devices, bool cancelled);
    void failed(std::exception_ptr failure);
    void setSearching(bool searching);
    void reject(const QString& message);

    WizardState& state_;
    forms::WindowWork run_{*this};
};

} // namespace lumen::app
