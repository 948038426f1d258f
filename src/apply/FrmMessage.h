#pragma once
// The address-repair prompt: the wizard start shows it when the selected camera's address is shared
// or the camera does not answer. Yes leads to the login check, No closes it.

#include "forms/Form.h"
#include "forms/SimpleControls.h"

namespace lumen::apply {

class FrmMessage final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmMessage";
    explicit FrmMessage(forms::FormApplication& app);

    void CloseBox_Click() override { CmdNo_Click(); }

    // The prompt as one word-wrapped caption; the run of spaces puts the question on a line of its own.
    static QString prompt();

    forms::Frame* Frame1;
    forms::Label* Label2;
    forms::CommandButton* CmdYes;
    forms::CommandButton* CmdNo;

private:
    void CmdYes_Click();
    void CmdNo_Click();
};

} // namespace lumen::apply
